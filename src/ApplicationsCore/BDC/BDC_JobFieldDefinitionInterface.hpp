#pragma once

#include <cstdint>
#include <string>

#include "BDC/BDC_JobFieldRefType.hpp"

class BDC_PrescriptionLayerRef;
class VariableNumber;

class BDC_JobFieldDefinitionInterface : public BDC_JobFieldRefType {
public:
    using BDC_JobFieldRefType::BDC_JobFieldRefType;
    virtual OperationResult GetFieldSequence(std::uint32_t& sequence) const = 0;
    // 4 when none is held or it is not valid.
    virtual OperationResult GetPlannedFieldArea(VariableNumber*& area) const = 0;
    virtual OperationResult GetProcessedFieldArea(VariableNumber*& area) const = 0;
    virtual OperationResult GetNotes(std::string& notes) const = 0;
    virtual OperationResult GetPrescriptionLayerRef(BDC_PrescriptionLayerRef*& layer) const = 0;
    virtual OperationResult SetFieldSequence(std::uint16_t sequence) = 0;
    // Setters of owned values take them over, freeing the one held before.
    virtual OperationResult SetPlannedFieldArea(VariableNumber* area) = 0;
    virtual OperationResult SetProcessedFieldArea(VariableNumber* area) = 0;
    virtual OperationResult SetNotes(const std::string& notes) = 0;
    virtual OperationResult SetPrescriptionLayerRef(BDC_PrescriptionLayerRef* layer) = 0;
};
