/*
 * Holds one ingredient slot in memory and moves it between the current configuration, the setup
 * data and mix templates. Loading reads ids and rate from the configuration first, then resolves
 * the names under the setup root's lock and drops ids that do not resolve. Saving compares the
 * stored values with the slot's before overwriting them, and publishes only after the writer has
 * gone out of scope. Filling from a template changes only the object, so a save has to follow
 * before the configuration holds the result.
 */
#include "FDSR/FDSRIngredientClass.hpp"

#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "FDSR/FDSRMixRates.hpp"
#include "FDSR/FDSRMixTemplate.hpp"
#include "FDSR/FDSRTask.hpp"
#include "FDSR/TabManagerClass.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectWriter.hpp"

namespace {
constexpr char kSource[] = "Documentation\\FDSR\\FDSRIngredientClass";
constexpr const char* kNoName = "-----";
} // namespace

FDSRIngredientClass::FDSRIngredientClass(std::uint32_t index)
    : m_typeName(kNoName), m_productName(kNoName),
      m_rate(FDSRZeroNumber(FDSR_MIX_PART_RATE_REPRESENTATION, "gal1ac-1", kSource)), m_index(index)
{
}

void FDSRIngredientClass::Clear()
{
    m_type = BDC_ERID();
    m_product = BDC_ERID();
    m_typeName.clear();
    m_productName.clear();
    m_rate = FDSRZeroNumber(FDSR_MIX_PART_RATE_REPRESENTATION, "gal1ac-1", kSource);
}

void FDSRIngredientClass::LoadFromConfigRecord(std::uint32_t operationId)
{
    // Clearing first means that a value the configuration does not supply ends up undefined or
    // zero instead of keeping the previous operation's.
    Clear();
    const auto op = static_cast<std::int32_t>(operationId);
    {
        FDSRConfigDataObjectReader reader(FDSRTask::GetCurrentConfiguration());
        reader.GetIngredientProductTypeERID(op, m_index, m_type);
        reader.GetIngredientProductERID(op, m_index, m_product);
        BDC_ERID mix;
        reader.GetTankMixERID(op, mix);
        VariableNumber rate;
        if (mix.IsUndefined()) {
            // A single product is applied at the operation's rate.
            if (reader.GetOperationValue(op, 0, 2, rate) && rate.IsValid())
                m_rate = rate;
        } else if (reader.GetIngredientRate(op, m_index, rate)) {
            m_rate = rate;
        }
    }
    BDC_SetupRoot* root = FDSRTask::GetSetupRoot();
    // Without setup data the ids and the rate just read are kept, and both names stay empty.
    if (root == nullptr)
        return;
    BDC_SetupRootLock lock(root);
    // The product depends on its type: a type without a name drops both, while a product without a
    // name leaves the type in place.
    if (root->GetName(m_type, m_typeName) != BDC_SUCCESS) {
        m_type = BDC_ERID();
        m_typeName = kNoName;
        m_product = BDC_ERID();
        m_productName = kNoName;
    } else if (root->GetName(m_product, m_productName) != BDC_SUCCESS) {
        m_product = BDC_ERID();
        m_productName = kNoName;
    }
}

bool FDSRIngredientClass::SaveToConfigRecord(std::uint32_t operationId, bool notify)
{
    const auto op = static_cast<std::int32_t>(operationId);
    bool changed = false;
    {
        FDSRConfigDataObjectWriter writer(FDSRTask::GetCurrentConfiguration());
        BDC_ERID stored;
        // The stored id is read before its setter runs, as afterwards the slot would be compared
        // with itself. Once changed is true the remaining comparisons are skipped, but the setters
        // still run.
        if (writer.GetIngredientProductTypeERID(op, m_index, stored))
            changed = stored != m_type;
        writer.SetProductType(op, m_index, m_type);
        if (!changed && writer.GetIngredientProductERID(op, m_index, stored))
            changed = stored != m_product;
        writer.SetProductName(op, m_index, m_product);

        BDC_ERID mix;
        writer.GetTankMixERID(op, mix);
        VariableNumber applied;
        // Only slot 0 without a tank mix touches the operation's rate. With 10 gal/ac stored and a
        // slot rate of the same unit type shown in L/ha, the amount stays and the target unit
        // becomes L/ha; with a slot rate in mass per area, the operation restarts at 0 in that
        // unit.
        if (m_rate.IsValid() && mix.IsUndefined() && m_index == 0 && writer.GetOperationValue(op, 0, 2, applied)) {
            // The single product's rate is the operation's: it is shown in
            // the unit chosen here, or restarts at 0 in a unit of this kind.
            if (FDSRSameUnitType(applied.GetSourceUnitOfMeasure(), m_rate.GetSourceUnitOfMeasure()) &&
                m_rate.GetTargetUnitOfMeasure() != nullptr) {
                applied.SetTargetUnitOfMeasure(m_rate.GetTargetUnitOfMeasure());
                writer.SetOperationRate(op, 0, applied);
            } else {
                m_rate.SetValueInUnit(m_rate.GetSourceUnitOfMeasure(), 0.0);
                writer.SetOperationRate(op, 0, m_rate);
            }
        }

        VariableNumber storedRate;
        // Without a mix only the target unit counts, since the amount belongs to the operation; in
        // a mix the source value counts too. When either number is invalid, the result is whether
        // the slot's own rate is valid.
        if (!changed && writer.GetIngredientRate(op, m_index, storedRate)) {
            if (!storedRate.IsValid() || !m_rate.IsValid())
                changed = m_rate.IsValid();
            else if (mix.IsUndefined())
                changed = storedRate.GetTargetUnitOfMeasure() != m_rate.GetTargetUnitOfMeasure();
            else
                changed = storedRate.GetSourceValue() != m_rate.GetSourceValue() ||
                          storedRate.GetTargetUnitOfMeasure() != m_rate.GetTargetUnitOfMeasure();
        }
        writer.SetIngredientRate(op, m_index, m_rate);
    }
    if (changed && notify)
        RefreshSummaryAndPublish();
    return changed;
}

void FDSRIngredientClass::FillFromMixTemplate(const BDC_ERID& templateId)
{
    Clear();
    FDSRMixTemplate mix;
    if (!FDSRReadMixTemplate(templateId, mix) || m_index >= mix.ingredients.size())
        return;
    const FDSRMixTemplate::Component& ingredient = mix.ingredients[m_index];
    m_type = ingredient.type;
    m_typeName = ingredient.typeName;
    m_product = ingredient.product;
    m_productName = ingredient.productName;
    m_rate = ingredient.rate;
}
