#pragma once

#include <cstdint>
#include <vector>

#include "BDC/BDC_EntityReference.hpp"
#include "BDC/BDC_EquipmentType.hpp"
#include "BDC/BDC_NameIDPair.hpp"

class BDC_InclusionList;
class BDC_Machine;
class BDC_MachineModel;

// The number the rest of the system knows a machine type by ("refID").
using MachineType_E = std::uint32_t;
enum : MachineType_E {
    // The setup wizard's default machine type.
    MACHINE_TYPE_TRACTOR = 1,
};

// A kind of machine (the tractor type ...); owns its machines and lists the
// implement types that may be hitched to them.
class BDC_MachineType : public BDC_EquipmentType {
public:
    BDC_MachineType(const std::string& name, const BDC_ERID& erid, BDC_EntityReplicationType* parent);
    ~BDC_MachineType() override;

    // Every compatible implement type must resolve (4 otherwise).
    OperationResult ResolveReferences() override;
    // Out of this type's list and the root's machine list.
    void RemoveMachine(BDC_EntityReplicationType* machine) override;

    MachineType_E GetMachineTypeValue(MachineType_E& value) const;
    MachineType_E SetMachineTypeValue(MachineType_E value);

    // Becomes the machine's owner; appends to this type's and the root's
    // machine lists and registers. 5 for null.
    OperationResult AddMachine(BDC_Machine* machine);
    OperationResult NewMachine(const std::string& name, BDC_ERID& erid);
    OperationResult DeleteMachine(const BDC_ERID& erid);
    OperationResult AddMachineModel(BDC_MachineModel* model);
    void RemoveMachineModel(BDC_MachineModel* model);
    // 3 when a reference with this ERID is held already.
    OperationResult AddImplementTypeRef(const BDC_ERID& implementTypeERID);
    // The resolved compatible types in order; 4 without references, else
    // whether the last one is resolved.
    OperationResult GetImplementTypeList(std::vector<BDC_NameIDPair>& list) const;
    OperationResult GetMachineList(std::vector<BDC_NameIDPair>& list) const;
    OperationResult GetMachineModelList(std::vector<BDC_NameIDPair>& list) const;

    OperationResult WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix);

    const std::vector<BDC_Machine*>& Machines() const { return m_machines; }
    const std::vector<BDC_MachineModel*>& MachineModels() const { return m_machineModels; }
    const std::vector<BDC_EntityReference*>& ImplementTypeRefs() const { return m_implementTypeRefs; }

private:
    std::vector<BDC_Machine*> m_machines;
    std::vector<BDC_MachineModel*> m_machineModels;
    std::vector<BDC_EntityReference*> m_implementTypeRefs;
    MachineType_E m_typeValue = 0;
};
