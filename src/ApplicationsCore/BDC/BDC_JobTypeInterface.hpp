#pragma once

#include <cstdint>

#include "BDC/BDC_EntityReplicationNamedType.hpp"

class BDC_JobTypeInterface : public BDC_EntityReplicationNamedType {
public:
    using BDC_EntityReplicationNamedType::BDC_EntityReplicationNamedType;
    virtual OperationResult GetStatus(std::int32_t& status) const = 0;
    virtual OperationResult SetStatus(std::int32_t status) = 0;
    virtual OperationResult GetJobSequence(std::uint32_t& sequence) const = 0;
    virtual OperationResult SetJobSequence(std::uint32_t sequence) = 0;
};
