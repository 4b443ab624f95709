#include "FDSR/FDSRCarrierClass.hpp"

#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "FDSR/FDSRMixRates.hpp"
#include "FDSR/FDSRMixTemplate.hpp"
#include "FDSR/FDSRTask.hpp"
#include "FDSR/TabManagerClass.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectWriter.hpp"

namespace {
constexpr char kSource[] = "Documentation\\FDSR\\FDSRCarrierClass";
constexpr const char* kNoName = "-----";
} // namespace

FDSRCarrierClass::FDSRCarrierClass()
    : m_carrierName(kNoName), m_rate(FDSRZeroNumber(FDSR_MIX_PART_RATE_REPRESENTATION, "gal1ac-1", kSource))
{
}

void FDSRCarrierClass::Clear()
{
    m_carrier = BDC_ERID();
    m_carrierName.clear();
    m_rate = FDSRZeroNumber(FDSR_MIX_PART_RATE_REPRESENTATION, "l1ac-1", kSource);
}

void FDSRCarrierClass::LoadFromConfigRecord(std::uint32_t operationId)
{
    Clear();
    const auto op = static_cast<std::int32_t>(operationId);
    {
        FDSRConfigDataObjectWriter writer(FDSRTask::GetCurrentConfiguration());
        writer.GetCarrierTypeERID(op, m_carrier);
        VariableNumber stored;
        if (writer.GetCarrierRate(op, stored))
            m_rate = stored;
        std::uint32_t equipmentType = 0;
        FDSROperationEquipmentType(writer, operationId, equipmentType);
        VariableNumber applied;
        const bool targetKnown = writer.GetOperationValue(op, 0, 2, applied);
        if (!targetKnown)
            writer.GetOperationValue(op, 0, 3, applied);
        if (m_rate.IsValid() && applied.IsValid()) {
            if (!FDSRSameUnitType(m_rate.GetSourceUnitOfMeasure(), applied.GetSourceUnitOfMeasure())) {
                // Equipment that measures the rate decides its kind of
                // quantity; otherwise the mix does and the target follows.
                if (equipmentType != 0) {
                    m_rate.SetValueLike(0.0, applied);
                } else if (targetKnown) {
                    applied.SetValueLike(0.0, m_rate);
                    writer.SetOperationRate(op, 0, applied);
                }
            }
        } else if (applied.IsValid()) {
            m_rate.SetValueLike(0.0, applied);
        }
    }
    if (BDC_SetupRoot* root = FDSRTask::GetSetupRoot()) {
        BDC_SetupRootLock lock(root);
        if (root->GetName(m_carrier, m_carrierName) != BDC_SUCCESS) {
            m_carrier = BDC_ERID();
            m_carrierName = kNoName;
        }
    }
}

bool FDSRCarrierClass::SaveToConfigRecord(std::uint32_t operationId, bool notify)
{
    const auto op = static_cast<std::int32_t>(operationId);
    bool changed = false;
    {
        FDSRConfigDataObjectWriter writer(FDSRTask::GetCurrentConfiguration());
        BDC_ERID stored;
        if (writer.GetCarrierTypeERID(op, stored))
            changed = stored != m_carrier;
        writer.SetCarrierType(op, m_carrier);

        bool unitChanged = false;
        VariableNumber storedRate;
        writer.GetCarrierRate(op, storedRate);
        if (writer.HasProductMix(op)) {
            if (storedRate.IsValid() && m_rate.IsValid()) {
                if (storedRate.GetTargetUnitOfMeasure() == m_rate.GetTargetUnitOfMeasure()) {
                    changed = changed || storedRate.GetSourceValue() != m_rate.GetSourceValue();
                } else {
                    changed = true;
                    unitChanged = true;
                }
            } else {
                changed = changed || m_rate.IsValid();
                unitChanged = m_rate.IsValid();
            }
        }
        writer.SetBaseSolutionRate(op, m_rate);

        // Without equipment that measures it, the operation's rate is the
        // carrier's and takes its unit.
        std::uint32_t equipmentType = 0;
        if (unitChanged && FDSROperationEquipmentType(writer, operationId, equipmentType) && equipmentType == 0)
            writer.SetOperationRate(op, 0, m_rate);
    }
    if (changed && notify)
        RefreshSummaryAndPublish();
    return changed;
}

void FDSRCarrierClass::FillFromMixTemplate(const BDC_ERID& templateId)
{
    Clear();
    FDSRMixTemplate mix;
    if (!FDSRReadMixTemplate(templateId, mix) || !mix.hasCarrier)
        return;
    m_carrier = mix.carrier.product;
    m_carrierName = mix.carrier.productName;
    m_rate = mix.carrierRate;
}
