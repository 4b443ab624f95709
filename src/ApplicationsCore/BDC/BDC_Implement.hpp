#pragma once

#include "BDC/BDC_EntityReference.hpp"
#include "BDC/BDC_ImplementInterface.hpp"

class BDC_ImplementType;

// One implement of the farm; owned by its implement type, listed by the model
// it names.
class BDC_Implement : public BDC_ImplementInterface {
public:
    BDC_Implement(const std::string& name, const BDC_ERID& erid, BDC_ImplementType* type);
    ~BDC_Implement() override;

    // Resolves the model and enters this implement in the model's list.
    OperationResult ResolveReferences() override;
    OperationResult SetImplementModelRef(const BDC_ERID& erid);
    const BDC_EntityReference& ImplementModelRef() const { return m_modelRef; }

private:
    BDC_EntityReference m_modelRef;
};
