#pragma once

#include <vector>

#include "BDC/BDC_EntityReference.hpp"
#include "BDC/BDC_EntityReplicationNamedType.hpp"

class BDC_Machine;

// A make and model of machine; lists the machines that name it (not owned).
class BDC_MachineModel : public BDC_EntityReplicationNamedType {
public:
    BDC_MachineModel(const std::string& name, const BDC_ERID& erid, BDC_EntityReplicationType* owner);
    ~BDC_MachineModel() override;

    // Resolves the type and enters this model in the type's model list.
    OperationResult ResolveReferences() override;
    OperationResult SetMachineTypeRef(const BDC_ERID& erid);
    const BDC_EntityReference& MachineTypeRef() const { return m_typeRef; }

    void AddMachine(BDC_Machine* item);
    void RemoveMachine(BDC_Machine* item);
    const std::vector<BDC_Machine*>& Machines() const { return m_items; }

private:
    BDC_EntityReference m_typeRef;
    std::vector<BDC_Machine*> m_items;
};
