#pragma once

#include "BDC/BDC_JobTaskInterface.hpp"
#include "BDC/BDC_JobTaskSetup.hpp"

class BDC_JobType;

// The work of a job; owned by the job.
class BDC_JobTask : public BDC_JobTaskInterface {
public:
    BDC_JobTask(const std::string& name, const BDC_ERID& erid, BDC_JobType* job);
    ~BDC_JobTask() override;

    OperationResult GetRelatedTask(BDC_ERID& task) const override;
    OperationResult SetRelatedTask(const BDC_ERID& task) override;
    // Stamps (also while loading); 4 without a machine, else 0; the task
    // takes the operations over in every case.
    virtual OperationResult ApplyJobTaskSetup(BDC_JobTaskSetup setup);

    // "JobTask" inside its job's element: "relatedTask", then the body.
    OperationResult WriteXML(QBXMLWRTRElement* jobElement, const BDC_InclusionList* list, bool prefix);

private:
    BDC_ERID m_relatedTask;
};
