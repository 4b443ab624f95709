#include "BDC/BDC_JobTask.hpp"

#include "BDC/BDC_JobType.hpp"
#include "BDC/BDC_SetupRoot.hpp"

BDC_JobTask::BDC_JobTask(const std::string& name, const BDC_ERID& erid, BDC_JobType* job)
    : BDC_JobTaskInterface(name, erid, job)
{
}

BDC_JobTask::~BDC_JobTask()
{
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        root->UnregisterEntity(this);
    // Deleted on its own (by its ERID), it must not stay the job's task.
    if (auto* job = dynamic_cast<BDC_JobType*>(GetParent()))
        job->ForgetJobTask(this);
}

OperationResult BDC_JobTask::GetRelatedTask(BDC_ERID& task) const
{
    task = m_relatedTask;
    return BDC_SUCCESS;
}

OperationResult BDC_JobTask::SetRelatedTask(const BDC_ERID& task)
{
    m_relatedTask = task;
    StampModified();
    return BDC_SUCCESS;
}
