/*
 * Keeps an implement model linked in two directions: to its type through an ERID reference, and to
 * the implements that name it through a list of plain pointers. Resolving enters the model in its
 * type's list, and implements enter themselves here from their own ResolveReferences. Neither list
 * owns its entries, so a destroyed model or implement has to take itself out.
 */
#include "BDC/BDC_ImplementModel.hpp"

#include <algorithm>

#include "BDC/BDC_Implement.hpp"
#include "BDC/BDC_ImplementType.hpp"
#include "BDC/BDC_InclusionList.hpp"
#include "BDC/BDC_ListUtility.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"

BDC_ImplementModel::BDC_ImplementModel(const std::string& name, const BDC_ERID& erid,
                                       BDC_EntityReplicationType* owner)
    : BDC_EntityReplicationNamedType(name, erid, owner)
{
}

// Every type is asked, not just the one m_typeRef names now, since SetImplementTypeRef may have
// changed the reference after the model was listed.
BDC_ImplementModel::~BDC_ImplementModel()
{
    // The types' model lists are not owning: a destroyed model leaves them.
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        for (BDC_ImplementType* type : root->ImplementTypes())
            type->RemoveImplementModel(this);
}

OperationResult BDC_ImplementModel::ResolveReferences()
{
    const OperationResult result = m_typeRef.Resolve();
    // Null covers an unresolved reference as well as an entity of another class. The value
    // returned is that of the resolution alone.
    if (auto* type = dynamic_cast<BDC_ImplementType*>(m_typeRef.Entity()))
        type->AddImplementModel(this);
    return result;
}

void BDC_ImplementModel::CollectReferences(BDC_InclusionList* list)
{
    if (list == nullptr)
        return;
    list->AddReference(m_typeRef);
    if (m_definitionPresent)
        m_definition.CollectBoundarySequences(list);
}

OperationResult BDC_ImplementModel::GetImplementDefinition(BDC_ImplementDefinition*& definition)
{
    definition = m_definitionPresent ? &m_definition : nullptr;
    return m_definitionPresent ? BDC_SUCCESS : BDC_NO_DATA_FOUND;
}

OperationResult BDC_ImplementModel::CreateImplementDefinition(BDC_ImplementDefinition*& definition)
{
    // Clears the sub-block flags first, so a definition created over an existing one starts with
    // neither sub-block present.
    m_definition.Reset();
    m_definitionPresent = true;
    return GetImplementDefinition(definition);
}

OperationResult BDC_ImplementModel::SetImplementDefinition(const BDC_ImplementDefinition& definition)
{
    m_definition = definition;
    m_definitionPresent = true;
    return BDC_SUCCESS;
}

OperationResult BDC_ImplementModel::GetImplementType(BDC_ImplementType*& type) { return m_typeRef.ResolveAs(type); }

OperationResult BDC_ImplementModel::SetImplementType(BDC_ImplementType* type) { return m_typeRef.SetERIDOf(type); }

OperationResult BDC_ImplementModel::SetImplementTypeRef(const BDC_ERID& erid)
{
    m_typeRef.SetERID(erid);
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_ImplementModel::AddImplement(BDC_Implement* implement)
{
    // Null and already listed implements are ignored and still give success: adding A, B, A leaves
    // A, B.
    if (implement != nullptr &&
        std::find(m_implements.begin(), m_implements.end(), implement) == m_implements.end())
        m_implements.push_back(implement);
    return BDC_SUCCESS;
}

void BDC_ImplementModel::RemoveImplement(BDC_Implement* implement)
{
    // The kept pointers move forward and the tail is cut off, so A, B, A without A becomes B. An
    // implement that is not listed changes nothing, which lets its destructor call this on every
    // model.
    m_implements.erase(std::remove(m_implements.begin(), m_implements.end(), implement), m_implements.end());
}

OperationResult BDC_ImplementModel::GetImplementList(std::vector<BDC_NameIDPair>& list) const
{
    BDC_AppendNames(list, m_implements);
    return BDC_SUCCESS;
}

void BDC_ImplementModel::WriteXML(QBXMLWRTRElement* element, bool prefix)
{
    if (element == nullptr)
        return;
    WriteXMLAttributes(element);
    element->AddUIntAttribute("implementModelId", m_implementModelId);
    WriteERIDAttributeAlways(element, "implementTypeRef", m_typeRef.ERID());
    // Written without a test of m_definitionPresent. The block's own flags still decide its
    // content, so a model that never had a definition adds no sub-blocks.
    WriteBlockElement(element, "ImplementDefinition", m_definition, prefix);
}
