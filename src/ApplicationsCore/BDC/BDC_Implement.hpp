#pragma once

#include "BDC/BDC_EntityReference.hpp"
#include "BDC/BDC_ImplementDefinition.hpp"
#include "BDC/BDC_ImplementInterface.hpp"

class BDC_InclusionList;

// One implement of the farm; owned by its implement type (its parent), listed
// by the model it names.
class BDC_Implement : public BDC_ImplementInterface {
public:
    BDC_Implement(const std::string& name, const BDC_ERID& erid, BDC_ImplementType* type);
    ~BDC_Implement() override;

    // The type must resolve (4 otherwise); the model need not, and the
    // implement joins the model's list when it does.
    OperationResult ResolveReferences() override;
    // Type, model, then the sequences of the definition's boundary sequences.
    void CollectReferences(BDC_InclusionList* list) override;

    // 4 (with a console line) when no implement type has the type ERID; the
    // setup data stay as they are.
    OperationResult GetImplementType(BDC_ImplementType*& type) override;
    // 4 with a console line when the model is not in the setup data.
    OperationResult GetImplementModel(BDC_ImplementModel*& model) override;
    OperationResult GetImplementDefinition(BDC_ImplementDefinition*& definition) override;
    OperationResult SetImplementDefinition(const BDC_ImplementDefinition& definition) override;
    // Clears the block's present flags (values kept) and marks it present.
    OperationResult CreateImplementDefinition(BDC_ImplementDefinition*& definition) override;
    bool HasImplementDefinition() const override { return m_definitionPresent; }

    OperationResult SetImplementTypeRef(const BDC_ERID& erid);
    OperationResult SetImplementModelRef(const BDC_ERID& erid);
    bool HasImplementModel() const { return m_modelSet; }
    const BDC_EntityReference& ImplementTypeRef() const { return m_typeRef; }
    const BDC_EntityReference& ImplementModelRef() const { return m_modelRef; }

    OperationResult WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix);

private:
    BDC_EntityReference m_typeRef;
    BDC_EntityReference m_modelRef;
    bool m_definitionPresent = false;
    bool m_modelSet = false;
    BDC_ImplementDefinition m_definition;
};
