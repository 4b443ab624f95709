#pragma once

#include "BDC/BDC_EntityReplicationNamedStateType.hpp"

class BDC_TaskBaseInterface : public BDC_EntityReplicationNamedStateType {
public:
    using BDC_EntityReplicationNamedStateType::BDC_EntityReplicationNamedStateType;
    virtual OperationResult GetComment(std::string& comment) const = 0;
    virtual OperationResult SetComment(const std::string& comment) = 0;
};
