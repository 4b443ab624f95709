/*
 * Fills, resolves and writes an operation's private copy of a product mix. CopyTemplateComponents
 * finds a template through the setup root and passes one temporary component per source to
 * AddComponent, which stores a heap copy owned by this object. ResolveReferences links the
 * template reference that GetProductMixTemplate reads, then does the same for each component until
 * one fails. WriteXML needs the template's ERID alone, so it does not depend on that linking.
 */
#include "BDC/BDC_OperationProductMix.hpp"

#include <new>

#include "BDC/BDC_InclusionList.hpp"
#include "BDC/BDC_ListUtility.hpp"
#include "BDC/BDC_OperationProductMixComponent.hpp"
#include "BDC/BDC_ProductMixComponent.hpp"
#include "BDC/BDC_ProductMixTemplate.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "OSWrapper/DebugPrint.hpp"

// Frees the copies made by AddComponent; a pointer to one of them held elsewhere dangles
// afterwards.
BDC_OperationProductMix::~BDC_OperationProductMix()
{
    for (BDC_OperationProductMixComponent* component : m_components)
        delete component;
}

OperationResult BDC_OperationProductMix::GetProductMixTemplate(BDC_ProductMixTemplateInterface*& mixTemplate) const
{
    // The cast also yields null for an entity of another class. The output is assigned only after
    // this check, so on failure the caller's pointer keeps its old value.
    auto* found = dynamic_cast<BDC_ProductMixTemplateInterface*>(m_productMixTemplateRef.Entity());
    if (found == nullptr)
        return BDC_NO_DATA_FOUND;
    mixTemplate = found;
    return BDC_SUCCESS;
}

OperationResult BDC_OperationProductMix::SetProductMixTemplateERID(const BDC_ERID& erid)
{
    return m_productMixTemplateRef.SetERID(erid);
}

OperationResult BDC_OperationProductMix::GetSolutionRate(VariableNumber& value) const
{
    value = m_solutionRate;
    return BDC_SUCCESS;
}

OperationResult BDC_OperationProductMix::SetSolutionRate(const VariableNumber& value)
{
    m_solutionRate = value;
    return BDC_SUCCESS;
}

OperationResult BDC_OperationProductMix::GetMaterialClassification(std::int32_t& classification) const
{
    classification = m_materialClassification;
    return BDC_SUCCESS;
}

OperationResult BDC_OperationProductMix::SetMaterialClassification(std::int32_t classification)
{
    m_materialClassification = classification;
    return BDC_SUCCESS;
}

OperationResult BDC_OperationProductMix::IsLocked(bool& locked) const
{
    locked = m_locked;
    return BDC_SUCCESS;
}

OperationResult BDC_OperationProductMix::SetLocked(bool locked)
{
    m_locked = locked;
    return BDC_SUCCESS;
}

OperationResult BDC_OperationProductMix::AddComponent(const BDC_OperationProductMixComponent* component)
{
    if (component == nullptr)
        return BDC_INVALID_ARGS;
    // The heap copy is what lets CopyTemplateComponents pass a local object that is gone after
    // each pass of its loop. A failed allocation returns the same code as a null argument.
    auto* copy = new (std::nothrow) BDC_OperationProductMixComponent(*component);
    if (copy == nullptr)
        return BDC_INVALID_ARGS;
    m_components.push_back(copy);
    return BDC_SUCCESS;
}

OperationResult BDC_OperationProductMix::GetComponents(std::vector<BDC_OperationProductMixComponent*>& list) const
{
    return BDC_AppendAll(m_components, list);
}

OperationResult BDC_OperationProductMix::GetComponent(std::size_t index,
                                                      BDC_OperationProductMixComponent*& component) const
{
    return BDC_GetAt(m_components, index, component);
}

OperationResult BDC_OperationProductMix::RemoveComponent(std::size_t index)
{
    return BDC_DestroyAt(m_components, index);
}

OperationResult BDC_OperationProductMix::CopyTemplateComponents(const BDC_ERID& templateERID)
{
    // With no setup root, an unknown ERID or an entity of another class, mixTemplate ends up null
    // and the mix stays unchanged.
    BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
    auto* mixTemplate = root != nullptr ? dynamic_cast<BDC_ProductMixTemplate*>(root->FindEntity(templateERID))
                                        : nullptr;
    if (mixTemplate == nullptr)
        return BDC_NO_DATA_FOUND;
    // This value survives when the loop body never runs, which is how a template without
    // components reports no data.
    OperationResult result = BDC_NO_DATA_FOUND;
    // Components already in the mix are kept: copying a template of three into a mix that holds
    // two leaves five.
    for (const BDC_ProductMixComponent* source : mixTemplate->Components()) {
        BDC_ERID erid;
        source->GetCropInputComponentRef(erid);
        VariableNumber rate;
        source->GetSolutionRate(rate);
        const BDC_OperationProductMixComponent component(erid, rate, source->IsCarrier());
        result = AddComponent(&component);
    }
    return result;
}

OperationResult BDC_OperationProductMix::ResolveReferences()
{
    // The loop tests failed before each step, so an unresolved template leaves the components
    // untried, and a failure at the second of four leaves the last two untried.
    bool failed = m_productMixTemplateRef.Resolve() != BDC_SUCCESS;
    for (auto it = m_components.begin(); !failed && it != m_components.end(); ++it)
        failed = (*it)->ResolveReferences() != BDC_SUCCESS;
    if (!failed)
        return BDC_SUCCESS;
    // Printed for a failed component as well as for the template; the component has then already
    // printed its own line.
    DebugPrintf("Invalid Setup File - productMixTemplateRef failed to resolve in Operation Product Mix \n");
    return BDC_NO_DATA_FOUND;
}

void BDC_OperationProductMix::CollectReferences(BDC_InclusionList* list) const
{
    if (list == nullptr)
        return;
    list->AddReference(m_productMixTemplateRef);
    for (const BDC_OperationProductMixComponent* component : m_components)
        component->CollectReferences(list);
}

OperationResult BDC_OperationProductMix::WriteXML(QBXMLWRTRElement* element) const
{
    WriteERIDAttribute(element, "eridRef", m_productMixTemplateRef.ERID());
    return BDC_SUCCESS;
}
