#pragma once

#include <string>

#include "BDC/BDC_EntityReplicationType.hpp"
#include "NRVUtilities/DateTime.hpp"

class BDC_OperatorInterface;

class BDC_JobNoteTypeInterface : public BDC_EntityReplicationType {
public:
    using BDC_EntityReplicationType::BDC_EntityReplicationType;
    virtual OperationResult GetTimeStamp(DateTime& time) const = 0;
    virtual OperationResult GetContent(std::string& content) const = 0;
    virtual OperationResult GetOperatorERID(BDC_ERID& erid) const = 0;
    // 4 and null when the ERID names no operator.
    virtual OperationResult GetOperator(BDC_OperatorInterface*& anOperator) const = 0;
};
