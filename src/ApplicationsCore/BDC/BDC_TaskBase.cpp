#include "BDC/BDC_TaskBase.hpp"

BDC_TaskBase::BDC_TaskBase(const std::string& name, const BDC_ERID& erid, BDC_EntityReplicationType* parent)
    : BDC_TaskBaseInterface(name, erid, parent)
{
}

OperationResult BDC_TaskBase::GetComment(std::string& comment) const
{
    comment = m_comment;
    return BDC_SUCCESS;
}

OperationResult BDC_TaskBase::SetComment(const std::string& comment)
{
    m_comment = comment;
    StampModified();
    return BDC_SUCCESS;
}
