#include "FDSRDataObjects/FDSRTillageContext.hpp"

#include "FDSRDataObjects/FDSRRepresentationTags.hpp"

using namespace FDSRContextFields;

FDSRTillageContext::FDSRTillageContext() { m_depth.SetValueWithUnitId(FDSR_REP_TILLAGE_DEPTH, "in", 0.0); }

bool FDSRTillageContext::GetTillageType(BDC_ERID& id) const
{
    id = m_tillageType;
    return true;
}

bool FDSRTillageContext::SetTillageType(const BDC_ERID& id)
{
    m_tillageType = id;
    return true;
}

bool FDSRTillageContext::GetDepth(VariableNumber* depth) const { return CopyNumber(m_depth, depth, true); }

bool FDSRTillageContext::SetDepth(const VariableNumber& depth) { return StoreValidNumber(m_depth, depth); }

void FDSRTillageContext::Serialize(Writer& out) const
{
    out.Number(m_depth);
    out.Id(m_tillageType);
}

void FDSRTillageContext::Deserialize(Reader& in)
{
    in.ValidNumber(m_depth);
    in.Id(m_tillageType);
}
