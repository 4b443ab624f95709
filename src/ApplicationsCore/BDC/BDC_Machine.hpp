#pragma once

#include "BDC/BDC_EntityReference.hpp"
#include "BDC/BDC_MachineInterface.hpp"

class BDC_MachineType;

// One machine of the farm; owned by its machine type, listed by the model
// it names.
class BDC_Machine : public BDC_MachineInterface {
public:
    BDC_Machine(const std::string& name, const BDC_ERID& erid, BDC_MachineType* type);
    ~BDC_Machine() override;

    // Resolves the model and enters this machine in the model's list.
    OperationResult ResolveReferences() override;
    OperationResult SetMachineModelRef(const BDC_ERID& erid);
    const BDC_EntityReference& MachineModelRef() const { return m_modelRef; }

private:
    BDC_EntityReference m_modelRef;
};
