#include "BDC/BDC_JobType.hpp"

#include "BDC/BDC_SetupRoot.hpp"

BDC_JobType::BDC_JobType(const std::string& name, const BDC_ERID& erid)
    : BDC_JobTypeInterface(name, erid, nullptr)
{
}

BDC_JobType::~BDC_JobType()
{
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull()) {
        root->RemoveJobType(this);
        root->UnregisterEntity(this);
    }
}

OperationResult BDC_JobType::GetStatus(std::int32_t& status) const
{
    status = m_status;
    return BDC_SUCCESS;
}

OperationResult BDC_JobType::SetStatus(std::int32_t status)
{
    m_status = status;
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_JobType::GetJobSequence(std::uint32_t& sequence) const
{
    sequence = m_jobSequence;
    return BDC_SUCCESS;
}

OperationResult BDC_JobType::SetJobSequence(std::uint32_t sequence)
{
    m_jobSequence = sequence;
    StampModified();
    return BDC_SUCCESS;
}
