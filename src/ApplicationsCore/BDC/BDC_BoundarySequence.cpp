/*
 * Keeps two optional references, enter and exit, each paired with a distance, and treats a
 * reference as present only while its ERID finds an entity in the setup root. IsResolving is the
 * gate in front of the getters, the reference collection and the XML output, and it asks the root
 * afresh on each call. Answers can therefore change as entities come and go, without a change to
 * this object.
 */
#include "BDC/BDC_BoundarySequence.hpp"

#include "BDC/BDC_InclusionList.hpp"
#include "BDC/BDC_SequenceDefinition.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"

bool BDC_BoundarySequence::IsResolving(const BDC_EntityReference& reference)
{
    if (reference.ERID().IsUndefined())
        return false;
    BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
    return root != nullptr && root->FindEntity(reference.ERID()) != nullptr;
}

OperationResult BDC_BoundarySequence::GetSequence(BDC_EntityReference& reference, BDC_SequenceDefinition*& sequence)
{
    if (!IsResolving(reference) || reference.Resolve() != BDC_SUCCESS)
        return BDC_NO_DATA_FOUND;
    // The root needs no null test here, because IsResolving has just returned true and that
    // requires a root.
    return BDC_SetupRoot::StaticOrNull()->GetSequence(reference.ERID(), sequence);
}

OperationResult BDC_BoundarySequence::SetEnterSequence(const BDC_SequenceDefinition* sequence)
{
    return m_enter.SetERIDOf(sequence);
}

OperationResult BDC_BoundarySequence::SetExitSequence(const BDC_SequenceDefinition* sequence)
{
    return m_exit.SetERIDOf(sequence);
}

bool BDC_BoundarySequence::BothReferencesFail() const
{
    const auto fails = [](const BDC_EntityReference& reference) {
        // An unset reference does not count as failing, so a dangling enter with an unset exit
        // gives true && false, which is false.
        return !reference.ERID().IsUndefined() && !IsResolving(reference);
    };
    return fails(m_enter) && fails(m_exit);
}

void BDC_BoundarySequence::CollectReferences(BDC_InclusionList* list) const
{
    BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
    for (const BDC_EntityReference* reference : {&m_enter, &m_exit}) {
        if (!IsResolving(*reference))
            continue;
        list->Add(reference->ERID());
        // The root may be null when fetched above, but this line is reached only after IsResolving
        // has found the entity in it. The entity then adds whatever it refers to itself.
        root->FindEntity(reference->ERID())->CollectReferences(list);
    }
}

void BDC_BoundarySequence::WriteXML(QBXMLWRTRElement* element, bool prefix) const
{
    // A distance without a resolving sequence stays in the object but is left out of the XML.
    if (IsResolving(m_enter)) {
        WriteERIDRefElement(element, "EnterSequenceRef", m_enter.ERID(), prefix);
        WriteVariableNumberElement(element, "vrEnterSequenceDistanceOffset", m_enterDistance, prefix);
    }
    if (IsResolving(m_exit)) {
        WriteERIDRefElement(element, "ExitSequenceRef", m_exit.ERID(), prefix);
        WriteVariableNumberElement(element, "vrExitSequenceDistanceOffset", m_exitDistance, prefix);
    }
}
