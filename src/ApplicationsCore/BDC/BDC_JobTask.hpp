#pragma once

#include "BDC/BDC_JobTaskInterface.hpp"

class BDC_JobType;

// The work of a job; owned by the job.
class BDC_JobTask : public BDC_JobTaskInterface {
public:
    BDC_JobTask(const std::string& name, const BDC_ERID& erid, BDC_JobType* job);
    ~BDC_JobTask() override;

    OperationResult GetRelatedTask(BDC_ERID& task) const override;
    OperationResult SetRelatedTask(const BDC_ERID& task) override;

private:
    BDC_ERID m_relatedTask;
};
