/*
 * Links an implement to its type and model and writes it as XML. The constructor links a given
 * type at once; references set later by ERID get their entity when they are resolved.
 * ResolveReferences also enters the implement in its model's list, and the destructor takes it out
 * again. The definition is a member that counts only while m_definitionPresent is set, and that
 * flag steers reading, collecting and writing alike.
 */
#include "BDC/BDC_Implement.hpp"

#include "BDC/BDC_ImplementModel.hpp"
#include "BDC/BDC_ImplementType.hpp"
#include "BDC/BDC_InclusionList.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "OSWrapper/DebugPrint.hpp"

BDC_Implement::BDC_Implement(const std::string& name, const BDC_ERID& erid, BDC_ImplementType* type)
    : BDC_ImplementInterface(name, erid, type)
{
    // With a type at hand the reference gets both ERID and entity, so the type is linked before
    // ResolveReferences has run.
    if (type != nullptr) {
        m_typeRef.SetERID(type->ERID());
        m_typeRef.SetEntity(type);
    }
}

BDC_Implement::~BDC_Implement()
{
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull()) {
        root->UnregisterEntity(this);
        // Model lists are not owning: a destroyed implement leaves every one.
        for (BDC_ImplementModel* model : root->ImplementModels())
            model->RemoveImplement(this);
    }
    // The owner, not whatever the type reference names now: only the owner's
    // list holds this implement.
    if (BDC_EntityReplicationType* type = GetParent())
        type->RemoveImplement(this);
}

OperationResult BDC_Implement::ResolveReferences()
{
    const OperationResult typeResult = m_typeRef.Resolve();
    if (typeResult != BDC_SUCCESS)
        DebugPrintf("Invalid Setup File - imlementTypeRef failed to resolve in Implement \n");
    m_modelRef.Resolve();
    // The cast gives null for an unresolved model and for an entity of another class, and neither
    // lists the implement. AddImplement ignores one already listed, so resolving twice leaves one
    // entry.
    if (auto* model = dynamic_cast<BDC_ImplementModel*>(m_modelRef.Entity()))
        model->AddImplement(this);
    return typeResult;
}

void BDC_Implement::CollectReferences(BDC_InclusionList* list)
{
    if (list == nullptr)
        return;
    list->AddReference(m_typeRef);
    list->AddReference(m_modelRef);
    if (m_definitionPresent)
        m_definition.CollectBoundarySequences(list);
}

OperationResult BDC_Implement::GetImplementType(BDC_ImplementType*& type)
{
    BDC_EntityReplicationType* entity = m_typeRef.Entity();
    // Resolving is tried again while no entity is linked, so a type that joined the setup data
    // later can still be found. GetImplementModel makes no such second attempt.
    if (entity == nullptr && m_typeRef.Resolve() == BDC_SUCCESS)
        entity = m_typeRef.Entity();
    if (entity == nullptr) {
        DebugPrintf("BDC_Implement: Invalid Implement Type \n");
        return BDC_NO_DATA_FOUND;
    }
    type = dynamic_cast<BDC_ImplementType*>(entity);
    return BDC_SUCCESS;
}

OperationResult BDC_Implement::GetImplementModel(BDC_ImplementModel*& model)
{
    BDC_EntityReplicationType* entity = m_modelRef.Entity();
    if (entity == nullptr) {
        DebugPrintf("BDC_Implement: Invalid Implement Model \n");
        return BDC_NO_DATA_FOUND;
    }
    model = dynamic_cast<BDC_ImplementModel*>(entity);
    return BDC_SUCCESS;
}

OperationResult BDC_Implement::GetImplementDefinition(BDC_ImplementDefinition*& definition)
{
    if (!m_definitionPresent) {
        // Null on absence, whereas the type and model getters leave the caller's pointer unchanged
        // when they return 4.
        definition = nullptr;
        return BDC_NO_DATA_FOUND;
    }
    definition = &m_definition;
    return BDC_SUCCESS;
}

OperationResult BDC_Implement::SetImplementDefinition(const BDC_ImplementDefinition& definition)
{
    m_definition = definition;
    m_definitionPresent = true;
    return BDC_SUCCESS;
}

OperationResult BDC_Implement::CreateImplementDefinition(BDC_ImplementDefinition*& definition)
{
    // Old sub-block values survive this: settings created next show their earlier widths and
    // offsets again.
    m_definition.Reset();
    m_definitionPresent = true;
    return GetImplementDefinition(definition);
}

OperationResult BDC_Implement::SetImplementTypeRef(const BDC_ERID& erid)
{
    m_typeRef.SetERID(erid);
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_Implement::SetImplementModelRef(const BDC_ERID& erid)
{
    m_modelRef.SetERID(erid);
    // Records that an ERID was assigned, not that it resolves. WriteXML tests this flag, so a
    // model missing from the setup data keeps its reference in the output.
    m_modelSet = true;
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_Implement::WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix)
{
    BDC_EntityElement element;
    // A false Open ends the write with success, so the result does not tell a skipped implement
    // from a written one.
    if (!element.Open(parent, list, this, "Implement", prefix))
        return BDC_SUCCESS;
    WriteXMLAttributes(element.Get());
    WriteERIDAttribute(element.Get(), "implementTypeRef", m_typeRef.ERID());
    if (m_modelSet)
        WriteERIDAttribute(element.Get(), "implementModelRef", m_modelRef.ERID());
    if (m_definitionPresent)
        WriteBlockElement(element.Get(), "ImplementDefinition", m_definition, prefix);
    element->Close();
    return BDC_SUCCESS;
}
