#pragma once

#include <cstdint>
#include <vector>

#include "BDC/BDC_EntityReplicationNamedStateType.hpp"

class BDC_CropInterface;
class BDC_EntityReference;
class BDC_MachineInterface;
class BDC_OperationInterface;
class BDC_OperatorInterface;
class BDC_OtherTransportInterface;
class BDC_ProductTransportInterface;
class DefinedTypeValue;

class BDC_TaskBaseInterface : public BDC_EntityReplicationNamedStateType {
public:
    using BDC_EntityReplicationNamedStateType::BDC_EntityReplicationNamedStateType;
    virtual OperationResult GetComment(std::string& comment) const = 0;
    virtual OperationResult SetComment(const std::string& comment) = 0;
    // 4 while unresolved or of another kind.
    virtual OperationResult GetCrop(BDC_CropInterface*& crop) const = 0;
    virtual OperationResult GetMachine(BDC_MachineInterface*& machine) const = 0;
    virtual OperationResult GetOperator(BDC_OperatorInterface*& anOperator) const = 0;
    // 0xFFFFFFFF when the task names no crop.
    virtual OperationResult GetCropRef(std::uint32_t& cropId) const = 0;
    virtual OperationResult GetMachineRef(BDC_ERID& erid) const = 0;
    virtual OperationResult GetOperatorRef(BDC_ERID& erid) const = 0;
    // 4 and null when the task has none.
    virtual OperationResult GetProductTransport(BDC_ProductTransportInterface*& transport) const = 0;
    virtual OperationResult GetOtherTransport(BDC_OtherTransportInterface*& transport) const = 0;
    virtual bool HasTransport() const = 0;
    // 4 (the list untouched) without operations.
    virtual OperationResult GetOperations(std::vector<BDC_OperationInterface*>& list) const = 0;
    // An operation of the class whose id and group id no live operation
    // carries; 1 when it cannot be made.
    virtual OperationResult NewOperation(const DefinedTypeValue& operationClass,
                                         BDC_OperationInterface*& operation) = 0;
    // 4 (the list untouched) without implements; the task keeps them.
    virtual OperationResult GetImplementRefs(std::vector<BDC_EntityReference*>& list) const = 0;
    // The first with the id; 4 when none has it.
    virtual OperationResult DeleteOperation(std::int32_t id) = 0;
    virtual bool HasAssignments() const = 0;
    virtual bool IsJobTask() const = 0;
};
