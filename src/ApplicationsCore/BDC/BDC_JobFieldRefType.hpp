#pragma once

#include <cstdint>

#include "BDC/BDC_EntityReference.hpp"

// A reference to a field with the field's status in a job.
class BDC_JobFieldRefType : public BDC_EntityReference {
public:
    explicit BDC_JobFieldRefType(const BDC_ERID& field);
    virtual ~BDC_JobFieldRefType() = default;

    OperationResult GetStatus(std::int32_t& status) const;
    OperationResult SetStatus(std::int32_t status);

private:
    std::int32_t m_status = 0;
};
