#include "BDC/BDC_JobFieldRefType.hpp"

BDC_JobFieldRefType::BDC_JobFieldRefType(const BDC_ERID& field) { SetERID(field); }

OperationResult BDC_JobFieldRefType::GetStatus(std::int32_t& status) const
{
    status = m_status;
    return BDC_SUCCESS;
}

OperationResult BDC_JobFieldRefType::SetStatus(std::int32_t status)
{
    m_status = status;
    return BDC_SUCCESS;
}
