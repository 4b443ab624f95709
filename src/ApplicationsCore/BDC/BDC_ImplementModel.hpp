#pragma once

#include <vector>

#include "BDC/BDC_EntityReference.hpp"
#include "BDC/BDC_EntityReplicationNamedType.hpp"

class BDC_Implement;

// A make and model of implement; lists the implements that name it (not owned).
class BDC_ImplementModel : public BDC_EntityReplicationNamedType {
public:
    BDC_ImplementModel(const std::string& name, const BDC_ERID& erid, BDC_EntityReplicationType* owner);
    ~BDC_ImplementModel() override;

    // Resolves the type and enters this model in the type's model list.
    OperationResult ResolveReferences() override;
    OperationResult SetImplementTypeRef(const BDC_ERID& erid);
    const BDC_EntityReference& ImplementTypeRef() const { return m_typeRef; }

    void AddImplement(BDC_Implement* item);
    void RemoveImplement(BDC_Implement* item);
    const std::vector<BDC_Implement*>& Implements() const { return m_items; }

private:
    BDC_EntityReference m_typeRef;
    std::vector<BDC_Implement*> m_items;
};
