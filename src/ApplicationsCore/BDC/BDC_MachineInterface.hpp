#pragma once

#include "BDC/BDC_Equipment.hpp"

class BDC_MachineDefinition;
class BDC_MachineModel;
class BDC_MachineType;

// What other subsystems see of a machine.
class BDC_MachineInterface : public BDC_Equipment {
public:
    using BDC_Equipment::BDC_Equipment;

    virtual OperationResult GetMachineType(BDC_MachineType*& type) = 0;
    virtual OperationResult GetMachineDefinition(BDC_MachineDefinition*& definition) = 0;
    virtual OperationResult GetMachineModel(BDC_MachineModel*& model) = 0;
    virtual OperationResult SetMachineModelRef(const BDC_ERID& erid) = 0;
    virtual OperationResult CreateMachineDefinition(BDC_MachineDefinition*& definition) = 0;
    virtual OperationResult SetMachineDefinition(const BDC_MachineDefinition& definition) = 0;
    virtual bool HasMachineDefinition() const = 0;
};
