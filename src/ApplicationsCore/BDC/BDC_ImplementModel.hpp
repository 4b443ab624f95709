#pragma once

#include <cstdint>
#include <vector>

#include "BDC/BDC_EntityReference.hpp"
#include "BDC/BDC_EntityReplicationNamedType.hpp"
#include "BDC/BDC_ImplementDefinition.hpp"
#include "BDC/BDC_NameIDPair.hpp"

class BDC_Implement;
class BDC_ImplementType;

// A make and model of implement with its own definition; lists the
// implements that name it (not owned).
class BDC_ImplementModel : public BDC_EntityReplicationNamedType {
public:
    BDC_ImplementModel(const std::string& name, const BDC_ERID& erid, BDC_EntityReplicationType* owner);
    ~BDC_ImplementModel() override;

    // Resolves the type and enters this model in the type's model list.
    OperationResult ResolveReferences() override;
    // The type, then the sequences of the definition's boundary sequences.
    void CollectReferences(BDC_InclusionList* list) override;

    bool HasImplementDefinition() const { return m_definitionPresent; }
    // Null and 4 unless present.
    OperationResult GetImplementDefinition(BDC_ImplementDefinition*& definition);
    // Clears the block's present flags (values kept) and marks it present.
    OperationResult CreateImplementDefinition(BDC_ImplementDefinition*& definition);
    // Marks the definition present.
    OperationResult SetImplementDefinition(const BDC_ImplementDefinition& definition);

    OperationResult GetImplementType(BDC_ImplementType*& type);
    // Stores the type's ERID only; the type is linked by resolution.
    OperationResult SetImplementType(BDC_ImplementType* type);
    OperationResult SetImplementTypeRef(const BDC_ERID& erid);
    const BDC_EntityReference& ImplementTypeRef() const { return m_typeRef; }
    std::uint16_t GetImplementModelId() const { return m_implementModelId; }
    void SetImplementModelId(std::uint16_t id) { m_implementModelId = id; }

    OperationResult AddImplement(BDC_Implement* implement);
    // Every entry of the implement.
    void RemoveImplement(BDC_Implement* implement);
    OperationResult GetImplementList(std::vector<BDC_NameIDPair>& list) const;
    const std::vector<BDC_Implement*>& Implements() const { return m_implements; }

    // Attributes and children into the "ImplementModel" element the root opened.
    void WriteXML(QBXMLWRTRElement* element, bool prefix);

private:
    // The entity's overload does nothing; through a model only the one that
    // takes the implement out of the list is meant to be called.
    using BDC_EntityReplicationNamedType::RemoveImplement;

    std::vector<BDC_Implement*> m_implements;
    BDC_ImplementDefinition m_definition;
    BDC_EntityReference m_typeRef;
    std::uint16_t m_implementModelId = 0;
    bool m_definitionPresent = false;
};
