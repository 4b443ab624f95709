/*
 * Holds a product mix in memory: an owned list of components plus a rate, a classification and a
 * lock flag. Collecting and resolving references and writing XML all walk that list, so its order
 * is also the order of the components in the written file. The template takes ownership in
 * AddComponent and gives it up in RemoveComponent or the destructor, which also takes the template
 * out of the setup root.
 */
#include "BDC/BDC_ProductMixTemplate.hpp"

#include "BDC/BDC_CropInputComponent.hpp"
#include "BDC/BDC_ListUtility.hpp"
#include "BDC/BDC_ProductMixComponent.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

BDC_ProductMixTemplate::BDC_ProductMixTemplate(const std::string& name, const BDC_ERID& erid)
    : BDC_ProductMixTemplateInterface(name, erid, nullptr)
{
}

BDC_ProductMixTemplate::~BDC_ProductMixTemplate()
{
    for (BDC_ProductMixComponent* component : m_components)
        delete component;
    // Emptied before the root is called, so that nothing reached from there can meet a deleted
    // component.
    m_components.clear();
    // The root may already be gone, in which case there is nothing to be removed from.
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull()) {
        root->RemoveProductMixTemplate(this);
        root->UnregisterEntity(this);
    }
}

void BDC_ProductMixTemplate::CollectReferences(BDC_InclusionList* list)
{
    for (BDC_ProductMixComponent* component : m_components)
        component->CollectReferences(list);
}

OperationResult BDC_ProductMixTemplate::ResolveReferences()
{
    // Failures are remembered and the loop goes on: if the second of three components fails, the
    // third is still resolved and the result is BDC_NO_DATA_FOUND.
    bool failed = false;
    for (BDC_ProductMixComponent* component : m_components)
        if (component->ResolveReferences() != BDC_SUCCESS)
            failed = true;
    if (!failed)
        return BDC_SUCCESS;
    DebugPrintf("Invalid Setup File - productMixComponentRef failed to resolve in Product Mix Template \n");
    return BDC_NO_DATA_FOUND;
}

OperationResult BDC_ProductMixTemplate::AddComponent(BDC_ProductMixComponent* component)
{
    // On this refusal the list is unchanged. Duplicates are not checked, and adding one pointer
    // twice would make the destructor delete it twice.
    if (component == nullptr)
        return BDC_INVALID_ARGS;
    m_components.push_back(component);
    return BDC_SUCCESS;
}

// The component is destroyed, so pointers to it obtained earlier through GetComponents or
// Components() must no longer be used.
OperationResult BDC_ProductMixTemplate::RemoveComponent(std::size_t index)
{
    return BDC_DestroyAt(m_components, index);
}

// The caller receives plain pointers that the template still owns and must not delete them.
OperationResult BDC_ProductMixTemplate::GetComponents(std::vector<BDC_ProductMixComponent*>& list) const
{
    return BDC_AppendAll(m_components, list);
}

OperationResult BDC_ProductMixTemplate::GetComponent(std::size_t index, BDC_ProductMixComponent*& component) const
{
    return BDC_GetAt(m_components, index, component);
}

OperationResult BDC_ProductMixTemplate::GetSolutionRate(VariableNumber& value) const
{
    value = m_solutionRate;
    return BDC_SUCCESS;
}

OperationResult BDC_ProductMixTemplate::SetSolutionRate(const VariableNumber& value)
{
    m_solutionRate = value;
    return BDC_SUCCESS;
}

OperationResult BDC_ProductMixTemplate::GetMaterialClassification(std::int32_t& classification) const
{
    classification = m_materialClassification;
    return BDC_SUCCESS;
}

// Any number is stored without a range check; WriteXML leaves the attribute out when the number
// has no text.
OperationResult BDC_ProductMixTemplate::SetMaterialClassification(std::int32_t classification)
{
    m_materialClassification = classification;
    return BDC_SUCCESS;
}

OperationResult BDC_ProductMixTemplate::GetLocked(bool& locked) const
{
    locked = m_locked;
    return BDC_SUCCESS;
}

OperationResult BDC_ProductMixTemplate::SetLocked(bool locked)
{
    m_locked = locked;
    return BDC_SUCCESS;
}

OperationResult BDC_ProductMixTemplate::WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix)
{
    BDC_EntityElement element;
    // When Open returns false nothing is written, and that counts as success.
    if (!element.Open(parent, list, this, "ProductMix", prefix))
        return BDC_SUCCESS;
    WriteXMLAttributes(element.Get());
    // If the attribute is left out, a later load keeps the initial classification, 1.
    if (const char* text = BDC_MaterialClassificationText(m_materialClassification))
        WriteStringAttribute(element.Get(), "materialClassification", text);
    element->AddAttribute("locked", m_locked ? "true" : "false");
    for (const BDC_ProductMixComponent* component : m_components)
        component->WriteXML(element.Get(), prefix);
    WriteVariableNumberElement(element.Get(), "SolutionRate", m_solutionRate, prefix);
    element->Close();
    return BDC_SUCCESS;
}
