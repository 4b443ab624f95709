#include "FDSRDataObjects/FDSROtherContext.hpp"

using namespace FDSRContextFields;

bool FDSROtherContext::GetOtherOperationName(BDC_ERID& id) const
{
    id = m_otherOperationName;
    return true;
}

bool FDSROtherContext::SetOtherOperationName(const BDC_ERID& id)
{
    m_otherOperationName = id;
    return true;
}

void FDSROtherContext::Serialize(Writer& out) const { out.Id(m_otherOperationName); }

void FDSROtherContext::Deserialize(Reader& in) { in.Id(m_otherOperationName); }
