#include "BDC/BDC_JobTask.hpp"

#include "BDC/BDC_JobType.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

BDC_JobTask::BDC_JobTask(const std::string& name, const BDC_ERID& erid, BDC_JobType* job)
    : BDC_JobTaskInterface(name, erid, job)
{
    SetJobTask();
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

OperationResult BDC_JobTask::ApplyJobTaskSetup(BDC_JobTaskSetup setup)
{
    MarkModified();
    SetModified(true);
    OperationResult result = BDC_NO_DATA_FOUND;
    if (!setup.machine.IsUndefined()) {
        SetMachineRef(setup.machine);
        result = BDC_SUCCESS;
    }
    if (!setup.implement.IsUndefined())
        AddImplementRef(setup.implement);
    if (!setup.anOperator.IsUndefined())
        SetOperatorRef(setup.anOperator);
    for (BDC_OperationInterface* operation : setup.operations)
        AddOperation(operation);
    return result;
}

OperationResult BDC_JobTask::WriteXML(QBXMLWRTRElement* jobElement, const BDC_InclusionList* list, bool prefix)
{
    BDC_EntityElement element;
    if (!element.Open(jobElement, list, this, "JobTask", prefix))
        return BDC_SUCCESS;
    WriteERIDAttribute(element.Get(), "relatedTask", m_relatedTask);
    WriteTaskBody(element.Get(), list, prefix);
    element->Close();
    return BDC_SUCCESS;
}
