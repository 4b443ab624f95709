#include "FDSRDataObjects/FDSRLogValue.hpp"

#include <algorithm>

#include "FDSRDataObjects/FDSRRepresentationTags.hpp"

void FDSRLogValue::AddMeter(std::uint32_t meterType, std::uint32_t meterId, bool isVirtual)
{
    m_meters.push_back({meterId, isVirtual, meterType});
}

FDSRLogValue::Meter FDSRLogValue::FindMeterByType(std::uint32_t meterType) const
{
    for (const Meter& meter : m_meters) {
        if (meter.MeterType == meterType)
            return meter;
    }
    return Meter{};
}

FDSRLogValue::Meter FDSRLogValue::FindMeterById(std::uint32_t meterId) const
{
    for (const Meter& meter : m_meters) {
        if (meter.MeterId == meterId)
            return meter;
    }
    return Meter{0, false, 7};
}

void FDSRLogValue::RemoveMeter(std::uint32_t meterId)
{
    auto it =
        std::find_if(m_meters.begin(), m_meters.end(), [meterId](const Meter& m) { return m.MeterId == meterId; });
    if (it != m_meters.end())
        m_meters.erase(it);
}

void FDSRLogValue::RemoveNonVirtualMeters()
{
    std::erase_if(m_meters, [](const Meter& m) { return !m.Virtual; });
}

void FDSRLogValue::RemoveVirtualMeters()
{
    std::erase_if(m_meters, [](const Meter& m) { return m.Virtual; });
}

void FDSRLogValue::GetNonVirtualMeters(MeterList& meters) const
{
    meters.clear();
    std::copy_if(m_meters.begin(), m_meters.end(), std::back_inserter(meters),
                 [](const Meter& m) { return !m.Virtual; });
}

void FDSRLogValue::GetVirtualMeters(MeterList& meters) const
{
    meters.clear();
    std::copy_if(m_meters.begin(), m_meters.end(), std::back_inserter(meters),
                 [](const Meter& m) { return m.Virtual; });
}

FDSRLogPrescription::FDSRLogPrescription()
{
    m_overrideRate.SetValueWithUnitId(FDSR_REP_PRESCRIPTION_RATE, "l1ac-1", 0.0);
}

bool FDSRLogPrescription::GetRxID(BDC_ERID& id) const
{
    id = m_rxId;
    return !m_rxId.IsUndefined();
}

bool FDSRLogPrescription::SetRxID(const BDC_ERID& id)
{
    m_rxId = id;
    return true;
}

bool FDSRLogPrescription::GetRxMultiplier(double& multiplier) const
{
    multiplier = m_multiplier;
    return true;
}

bool FDSRLogPrescription::SetRxMultiplier(double multiplier)
{
    m_multiplier = multiplier;
    return true;
}

bool FDSRLogPrescription::GetRxOverrideRate(VariableNumber& rate) const
{
    rate = m_overrideRate;
    return true;
}

bool FDSRLogPrescription::SetRxOverrideRate(const VariableNumber& rate)
{
    if (!rate.IsValid())
        return false;
    m_overrideRate = rate;
    return true;
}
