#pragma once

#include "BDC/BDC_TaskBaseInterface.hpp"

// What root tasks, plan tasks and job tasks share.
class BDC_TaskBase : public BDC_TaskBaseInterface {
public:
    BDC_TaskBase(const std::string& name, const BDC_ERID& erid, BDC_EntityReplicationType* parent);
    ~BDC_TaskBase() override = default;

    OperationResult GetComment(std::string& comment) const override;
    OperationResult SetComment(const std::string& comment) override;

private:
    std::string m_comment;
};
