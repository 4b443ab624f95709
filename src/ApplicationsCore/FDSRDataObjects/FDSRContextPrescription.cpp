#include "FDSRDataObjects/FDSRContextPrescription.hpp"

#include "FDSRDataObjects/FDSRRepresentationTags.hpp"

using namespace FDSRContextFields;

static_assert(FDSRContextPrescription::RESERVED_SIZE == 8 + ID_SIZE + 1 + NUMBER_MAX_SIZE + 4);

FDSRContextPrescription::FDSRContextPrescription()
{
    m_overrideRate.SetValueWithUnitId(FDSR_REP_PRESCRIPTION_RATE, "l1ac-1", 0.0);
}

bool FDSRContextPrescription::GetRxId(BDC_ERID& id) const
{
    id = m_rxId;
    return true;
}

bool FDSRContextPrescription::SetRxId(const BDC_ERID& id)
{
    m_rxId = id;
    return true;
}

bool FDSRContextPrescription::GetMultiplier(double& multiplier) const
{
    multiplier = m_multiplier;
    return true;
}

bool FDSRContextPrescription::SetMultiplier(double multiplier)
{
    m_multiplier = multiplier;
    return true;
}

bool FDSRContextPrescription::GetOverrideRate(VariableNumber* rate) const
{
    return m_overrideFlag && CopyNumber(m_overrideRate, rate, true);
}

bool FDSRContextPrescription::SetOverrideRate(const VariableNumber& rate)
{
    if (!StoreValidNumber(m_overrideRate, rate))
        return false;
    m_overrideFlag = true;
    return true;
}

bool FDSRContextPrescription::GetOverrideFlag(bool& flag) const
{
    flag = m_overrideFlag;
    return true;
}

bool FDSRContextPrescription::SetOverrideFlag(bool flag)
{
    m_overrideFlag = flag;
    return true;
}

bool FDSRContextPrescription::GetLookAheadTime(float& seconds) const
{
    seconds = m_lookAheadTime;
    return true;
}

bool FDSRContextPrescription::SetLookAheadTime(float seconds)
{
    m_lookAheadTime = seconds;
    return true;
}

void FDSRContextPrescription::Serialize(Writer& out) const
{
    out.Double(m_multiplier);
    out.Id(m_rxId);
    out.Flag(m_overrideFlag);
    out.Number(m_overrideFlag ? m_overrideRate : VariableNumber());
    out.Float(m_lookAheadTime);
}

void FDSRContextPrescription::Deserialize(Reader& in)
{
    in.Double(m_multiplier);
    in.Id(m_rxId);
    in.Flag(m_overrideFlag);
    VariableNumber rate;
    in.Number(rate);
    if (in.Ok() && rate.IsValid())
        SetOverrideRate(rate);
    in.Float(m_lookAheadTime);
}
