/*
 * Loads, saves and shows what an application operation applies: either a tank mix with carrier and
 * ingredients, or a single product in ingredient slot 0. The stored mix id decides between the two
 * at each load, after checks against the setup data and the equipment's rate unit. The screen
 * methods work on the tab manager's current operation: they load it first and then fit the shown
 * rate to the carrier or product just loaded. The prescription object is loaded along with the
 * operation.
 */
#include "FDSR/FDSRProductApplicationClass.hpp"

#include <algorithm>
#include <vector>

#include "BDC/BDC_NameIDPair.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "FDSR/FDSRControllerClass.hpp"
#include "FDSR/FDSRFixedIds.hpp"
#include "FDSR/FDSRMixRates.hpp"
#include "FDSR/FDSRPrescriptionClass.hpp"
#include "FDSR/FDSRTask.hpp"
#include "FDSR/TabManagerClass.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectWriter.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"

namespace {

constexpr char kSource[] = "Documentation\\FDSR\\FDSRProductApplicationClass";
constexpr std::uint32_t kDepthRepresentation = 52;
constexpr std::uint32_t kRateRepresentation = 51;

// Without setup data no mix can be confirmed, so a load then falls back to a single product unless
// the mix is the fixed one.
bool IsTemplateOfSetupData(const BDC_ERID& mix)
{
    BDC_SetupRoot* root = FDSRTask::GetSetupRoot();
    if (root == nullptr)
        return false;
    BDC_SetupRootLock lock(root);
    std::vector<BDC_NameIDPair> templates;
    root->GetProductMixTemplateList(templates);
    return std::any_of(templates.begin(), templates.end(),
                       [&](const BDC_NameIDPair& entry) { return entry.GetID() == mix; });
}

} // namespace

FDSRProductApplicationClass::FDSRProductApplicationClass(FDSRPrescriptionClass* prescription,
                                                         FDSRControllerClass* controller)
    : FDSROperationClass(FDSR_OP_CATEGORY_PRODUCT_APPLICATION, controller, prescription)
{
    for (std::uint32_t i = 0; i < INGREDIENT_COUNT; ++i)
        m_ingredients[i] = std::make_unique<FDSRIngredientClass>(i);
    m_carrier = std::make_unique<FDSRCarrierClass>();
    Reset();
}

// The mix mode, ingredients and carrier are not touched here; LoadFromConfigRecord sets them on
// both of its paths.
void FDSRProductApplicationClass::Reset()
{
    m_rateBasis.Clear();
    m_rate = FDSRNoValueNumber(kRateRepresentation, "gal1ac-1", kSource);
    m_depth = FDSRNoValueNumber(kDepthRepresentation, "in", kSource);
    m_tankMix = BDC_ERID();
}

// Decides whether a stored tank mix can be kept for the equipment. Type 0 accepts it without
// looking at the rates; an unreadable type refuses it. Otherwise both rates must be valid and the
// carrier rate's source unit must be of the same unit type as the applied rate's target unit, so a
// mix without a carrier rate is refused.
bool FDSRProductApplicationClass::RateUnitFits(std::uint32_t operationId, const VariableNumber& carrierRate) const
{
    const auto op = static_cast<std::int32_t>(operationId);
    FDSRConfigDataObjectReader reader(FDSRTask::GetCurrentConfiguration());
    std::uint32_t equipmentType = 0;
    if (!FDSROperationEquipmentType(reader, operationId, equipmentType))
        return false;
    if (equipmentType == 0)
        return true;
    VariableNumber applied;
    // Value 3 is asked only when value 2 cannot be read.
    if (!reader.GetOperationValue(op, 0, 2, applied))
        reader.GetOperationValue(op, 0, 3, applied);
    return applied.IsValid() && carrierRate.IsValid() &&
           FDSRSameUnitType(carrierRate.GetSourceUnitOfMeasure(), applied.GetTargetUnitOfMeasure());
}

void FDSRProductApplicationClass::LoadFromConfigRecord(std::uint32_t operationId)
{
    Reset();
    if (m_prescription != nullptr)
        m_prescription->LoadFromConfigRecord(operationId);
    const auto op = static_cast<std::int32_t>(operationId);
    BDC_ERID mix;
    VariableNumber carrierRate;
    bool read = false;
    {
        FDSRConfigDataObjectReader reader(FDSRTask::GetCurrentConfiguration());
        read = reader.GetTankMixERID(op, mix);
        reader.GetCarrierRate(op, carrierRate);
    }
    if (!read)
        mix = BDC_ERID();
    // The fixed product mix names no template; any other mix must still be
    // one of the setup data.
    if (!mix.IsUndefined() && mix != FDSRFixedProductMixId() && !IsTemplateOfSetupData(mix))
        mix = BDC_ERID();
    // The fixed product mix has to pass this check as well.
    if (!mix.IsUndefined() && !RateUnitFits(operationId, carrierRate))
        mix = BDC_ERID();
    m_tankMix = mix;
    m_mixMode = mix.IsUndefined() ? SINGLE_PRODUCT : TANK_MIX;
    if (m_mixMode == SINGLE_PRODUCT) {
        m_ingredients[0]->LoadFromConfigRecord(operationId);
        // The objects live on between loads, so the slots a former tank mix filled have to be
        // cleared along with the carrier.
        for (std::uint32_t i = 1; i < INGREDIENT_COUNT; ++i)
            m_ingredients[i]->Clear();
        m_carrier->Clear();
    } else {
        for (const auto& ingredient : m_ingredients)
            ingredient->LoadFromConfigRecord(operationId);
        m_carrier->LoadFromConfigRecord(operationId);
    }
}

bool FDSRProductApplicationClass::SaveToConfigRecord(std::uint32_t operationId, bool publish)
{
    const auto op = static_cast<std::int32_t>(operationId);
    bool changed = false;
    {
        FDSRConfigDataObjectWriter writer(FDSRTask::GetCurrentConfiguration());
        BDC_ERID stored;
        // Compared before SetTankMixName overwrites the stored id. If no id can be read, the save
        // does not count as a change.
        if (writer.GetTankMixERID(op, stored))
            changed = stored != m_tankMix;
        writer.SetTankMixName(op, m_tankMix);
    }
    // The parts are saved with publishing off, which leaves the one Publish below to this method.
    for (const auto& ingredient : m_ingredients)
        ingredient->SaveToConfigRecord(operationId, false);
    m_carrier->SaveToConfigRecord(operationId, false);
    if (changed && publish)
        Publish();
    return changed;
}

void FDSRProductApplicationClass::ReadShownValues()
{
    const auto op = static_cast<std::int32_t>(TabManagerClass::GetCurrentOperationId());
    FDSRConfigDataObjectReader reader(FDSRTask::GetCurrentConfiguration());
    reader.GetOperationValue(op, 0, 1, m_rateBasis);
    VariableNumber depth;
    // Read into a local first, so a failed read leaves the no-value depth from Reset in place.
    if (reader.GetOperationValue(op, 0, 0, depth))
        m_depth = depth;
}

// The summary update has to come first: its Reset clears the rate basis, which ReadShownValues
// then fills. The prescription was already loaded with the operation, but only RefreshPrescription
// also looks it up in the catalog for its name and rate unit.
void FDSRProductApplicationClass::RefreshScreen(const IPCMessage&)
{
    UpdateSummaryScreen(0, FDSRTabRecord{});
    ReadShownValues();
    if (m_controller != nullptr) {
        m_controller->RefreshLists();
        m_controller->ApplyCatalogueDefaults();
    }
    if (m_prescription != nullptr)
        m_prescription->RefreshPrescription();
}

void FDSRProductApplicationClass::UpdateSummaryScreen(std::uint32_t, const FDSRTabRecord&)
{
    Reset();
    LoadFromConfigRecord(TabManagerClass::GetCurrentOperationId());
    // Has to follow the load, because it takes its unit from the rate of the carrier or of
    // ingredient 0.
    UpdateRateUnit();
    const auto op = static_cast<std::int32_t>(TabManagerClass::GetCurrentOperationId());
    VariableNumber depth;
    if (FDSRConfigDataObjectReader(FDSRTask::GetCurrentConfiguration()).GetOperationValue(op, 0, 0, depth))
        m_depth = depth;
}

// Only the rate is renewed between loads; the depth, mix and products stay as last loaded.
void FDSRProductApplicationClass::UpdatePeriodicValues(std::uint32_t, std::uint32_t) { UpdateRateUnit(); }

void FDSRProductApplicationClass::UpdateRateUnit()
{
    const std::uint32_t operationId = TabManagerClass::GetCurrentOperationId();
    const auto op = static_cast<std::int32_t>(operationId);
    FDSRConfigDataObjectReader reader(FDSRTask::GetCurrentConfiguration());
    VariableNumber rate;
    // When no rate can be read, the one shown before stays.
    if (!reader.GetOperationValue(op, 0, 2, rate))
        return;
    m_rate = rate;
    std::uint32_t equipmentType = 0;
    if (!FDSROperationEquipmentType(reader, operationId, equipmentType) || equipmentType != 0)
        return;
    // Without equipment that measures it, the rate is shown like the
    // product's own: the carrier's for a tank mix, else the single product's.
    BDC_ERID mix;
    reader.GetTankMixERID(op, mix);
    const VariableNumber& like = mix.IsUndefined() ? m_ingredients[0]->GetRate() : m_carrier->GetRate();
    // If the rate cannot be shown in the product's unit and the call reports a parameter error,
    // the rate becomes 0.0 in the manner of the product's rate. A product without a valid rate or
    // a target unit leaves the rate in the unit it was read with.
    if (like.IsValid() && like.GetTargetUnitOfMeasure() != nullptr &&
        m_rate.SetTargetUnitOfMeasure(like.GetTargetUnitOfMeasure()) == SC_PARAMETER_ERROR)
        m_rate.SetValueLike(0.0, like);
}
