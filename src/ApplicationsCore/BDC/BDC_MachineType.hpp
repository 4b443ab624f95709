#pragma once

#include <cstdint>
#include <vector>

#include "BDC/BDC_EntityReference.hpp"
#include "BDC/BDC_EquipmentType.hpp"

class BDC_Machine;
class BDC_MachineModel;

using MachineType_E = std::int32_t;

// A kind of machine (the tractor type ...); owns its machines and lists the
// implement types that may be hitched to them.
class BDC_MachineType : public BDC_EquipmentType {
public:
    BDC_MachineType(const std::string& name, const BDC_ERID& erid, BDC_EntityReplicationType* parent);
    ~BDC_MachineType() override;

    OperationResult ResolveReferences() override;
    // Out of this type's list and the root's machine list.
    void RemoveMachine(BDC_EntityReplicationType* machine) override;

    // Appends to this type's and the root's machine lists and registers.
    OperationResult AddMachine(BDC_Machine* machine);
    OperationResult DeleteMachine(const BDC_ERID& erid);
    OperationResult AddImplementTypeRef(const BDC_ERID& implementTypeERID);
    void AddMachineModel(BDC_MachineModel* model);
    void RemoveMachineModel(BDC_MachineModel* model);

    MachineType_E GetTypeValue() const { return m_typeValue; }
    void SetTypeValue(MachineType_E value) { m_typeValue = value; }
    const std::vector<BDC_Machine*>& Machines() const { return m_machines; }
    const std::vector<BDC_MachineModel*>& MachineModels() const { return m_machineModels; }
    const std::vector<BDC_EntityReference*>& ImplementTypeRefs() const { return m_implementTypeRefs; }

private:
    std::vector<BDC_Machine*> m_machines;
    std::vector<BDC_MachineModel*> m_machineModels;
    std::vector<BDC_EntityReference*> m_implementTypeRefs;
    MachineType_E m_typeValue = 0;
};
