#pragma once

#include "BDC/BDC_TaskBase.hpp"

class BDC_JobTaskInterface : public BDC_TaskBase {
public:
    using BDC_TaskBase::BDC_TaskBase;
    virtual OperationResult GetRelatedTask(BDC_ERID& task) const = 0;
    virtual OperationResult SetRelatedTask(const BDC_ERID& task) = 0;
};
