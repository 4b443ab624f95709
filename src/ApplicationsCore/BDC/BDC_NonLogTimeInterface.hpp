/*
 * Lets callers read and change a job's non-log period without its concrete class. Values come back
 * through reference parameters, and the OperationResult tells whether there was one.
 */
#pragma once

#include <cstdint>

#include "BDC/BDC_EntityReplicationType.hpp"
#include "BDC/BDC_UUID.hpp"
#include "NRVUtilities/DateTime.hpp"

class VariableNumber;

class BDC_NonLogTimeInterface : public BDC_EntityReplicationType {
public:
    using BDC_EntityReplicationType::BDC_EntityReplicationType;
    // BDC_NonLogTime names 1 as preparation and 2 as travel, and starts at 0.
    virtual OperationResult GetTimeRecordType(std::int32_t& type) const = 0;
    virtual OperationResult GetSessionID(BDC_UUID& id) const = 0;
    virtual OperationResult GetNodeID(BDC_UUID& id) const = 0;
    // The start and end dates are set one by one; the implementation does not compare them.
    virtual OperationResult GetStartDate(DateTime& date) const = 0;
    virtual OperationResult GetEndDate(DateTime& date) const = 0;
    // 4 and null when none is held.
    virtual OperationResult GetNonLogTimeValue(VariableNumber*& value) const = 0;
    // Setters stamp.
    virtual OperationResult SetTimeRecordType(std::int32_t type) = 0;
    virtual OperationResult SetSessionID(const BDC_UUID& id) = 0;
    virtual OperationResult SetNodeID(const BDC_UUID& id) = 0;
    virtual OperationResult SetStartDate(const DateTime& date) = 0;
    virtual OperationResult SetEndDate(const DateTime& date) = 0;
    // Takes the value over, freeing the one held before.
    virtual OperationResult SetNonLogTimeValue(VariableNumber* value) = 0;
};
