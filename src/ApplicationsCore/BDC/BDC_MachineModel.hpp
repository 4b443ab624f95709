#pragma once

#include <cstdint>
#include <vector>

#include "BDC/BDC_EntityReference.hpp"
#include "BDC/BDC_EntityReplicationNamedType.hpp"
#include "BDC/BDC_MachineDefinition.hpp"
#include "BDC/BDC_NameIDPair.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"

class BDC_Machine;
class BDC_MachineType;

// A make and model of machine with its own definition and the function types
// its sequences may use; lists the machines that name it (not owned).
class BDC_MachineModel : public BDC_EntityReplicationNamedType {
public:
    BDC_MachineModel(const std::string& name, const BDC_ERID& erid, BDC_EntityReplicationType* owner);
    ~BDC_MachineModel() override;

    // Resolves the type and enters this model in the type's model list.
    OperationResult ResolveReferences() override;

    bool HasMachineDefinition() const { return m_definitionPresent; }
    // Null and 4 unless present.
    OperationResult GetMachineDefinition(BDC_MachineDefinition*& definition);
    // Clears the block's present flags (values kept) and marks it present.
    OperationResult CreateMachineDefinition(BDC_MachineDefinition*& definition);
    // The definition-present flag stays as it is.
    OperationResult SetMachineDefinition(const BDC_MachineDefinition& definition);

    OperationResult GetMachineType(BDC_MachineType*& type);
    // Stores the type's ERID only; the type is linked by resolution.
    OperationResult SetMachineType(BDC_MachineType* type);
    OperationResult SetMachineTypeRef(const BDC_ERID& erid);
    const BDC_EntityReference& MachineTypeRef() const { return m_typeRef; }
    std::uint16_t GetMachineModelId() const { return m_machineModelId; }
    void SetMachineModelId(std::uint16_t id) { m_machineModelId = id; }

    // 5 for a value without a member; an equal choice is not held twice.
    OperationResult AddFunctionTypeChoice(const DefinedTypeValue& choice);
    bool HasFunctionTypeChoice(const DefinedTypeValue& choice) const;
    OperationResult RemoveFunctionTypeChoice(const DefinedTypeValue& choice);
    // 5 for an index out of range.
    OperationResult GetFunctionTypeChoice(std::uint32_t index, DefinedTypeValue& choice) const;
    std::uint32_t GetFunctionTypeChoiceCount() const { return std::uint32_t(m_functionTypeChoices.size()); }

    OperationResult AddMachine(BDC_Machine* machine);
    // Every entry of the machine.
    void RemoveMachine(BDC_Machine* machine);
    OperationResult GetMachineList(std::vector<BDC_NameIDPair>& list) const;
    const std::vector<BDC_Machine*>& Machines() const { return m_machines; }

    // Attributes and children into the "MachineModel" element the root opened.
    void WriteXML(QBXMLWRTRElement* element, bool prefix);

private:
    // The entity's overload does nothing; through a model only the one that
    // takes the machine out of the list is meant to be called.
    using BDC_EntityReplicationNamedType::RemoveMachine;

    std::vector<BDC_Machine*> m_machines;
    BDC_MachineDefinition m_definition;
    std::vector<DefinedTypeValue> m_functionTypeChoices;
    BDC_EntityReference m_typeRef;
    bool m_definitionPresent = false;
    std::uint16_t m_machineModelId = 0;
};
