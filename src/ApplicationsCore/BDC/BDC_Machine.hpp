#pragma once

#include "BDC/BDC_EntityReference.hpp"
#include "BDC/BDC_MachineDefinition.hpp"
#include "BDC/BDC_MachineInterface.hpp"

class BDC_InclusionList;

// One machine of the farm; owned by its machine type (its parent), listed by
// the model it names.
class BDC_Machine : public BDC_MachineInterface {
public:
    BDC_Machine(const std::string& name, const BDC_ERID& erid, BDC_MachineType* type);
    ~BDC_Machine() override;

    // The type must resolve (4 otherwise); the model need not, and the
    // machine joins the model's list when it does.
    OperationResult ResolveReferences() override;
    void CollectReferences(BDC_InclusionList* list) override;

    // 4 (with a console line) when no machine type has the type ERID; the
    // setup data stay as they are.
    OperationResult GetMachineType(BDC_MachineType*& type) override;
    OperationResult GetMachineDefinition(BDC_MachineDefinition*& definition) override;
    // 4 without a model; 4 with a console line when the model is not in the
    // setup data.
    OperationResult GetMachineModel(BDC_MachineModel*& model) override;
    OperationResult SetMachineModelRef(const BDC_ERID& erid) override;
    // Marks the definition present; its contents stay.
    OperationResult CreateMachineDefinition(BDC_MachineDefinition*& definition) override;
    OperationResult SetMachineDefinition(const BDC_MachineDefinition& definition) override;
    bool HasMachineDefinition() const override { return m_definitionPresent; }

    OperationResult SetMachineTypeRef(const BDC_ERID& erid);
    OperationResult GetMachineModelRef(BDC_ERID& erid) const;
    bool HasMachineModel() const { return m_modelSet; }
    const BDC_EntityReference& MachineTypeRef() const { return m_typeRef; }
    const BDC_EntityReference& MachineModelRef() const { return m_modelRef; }

    OperationResult WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix);

private:
    BDC_EntityReference m_typeRef;
    BDC_EntityReference m_modelRef;
    BDC_MachineDefinition m_definition;
    bool m_definitionPresent = false;
    bool m_modelSet = false;
};
