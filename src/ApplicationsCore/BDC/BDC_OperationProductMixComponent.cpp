/*
 * Ties a crop input component, kept as an ERID reference, to a solution rate and a carrier flag.
 * The reference can be set from an ERID or from an entity, and ResolveReferences links it.
 * GetCropInputComponent does not use that link: it passes the ERID to a lookup on each call.
 */
#include "BDC/BDC_OperationProductMixComponent.hpp"

#include "BDC/BDC_CropInputComponent.hpp"
#include "BDC/BDC_InclusionList.hpp"
#include "BDC/BDC_ProductMixComponent.hpp"
#include "OSWrapper/DebugPrint.hpp"

BDC_OperationProductMixComponent::BDC_OperationProductMixComponent(const BDC_ERID& cropInputComponent,
                                                                   const VariableNumber& solutionRate, bool carrier)
    : m_solutionRate(solutionRate), m_carrier(carrier)
{
    m_cropInputComponentRef.SetERID(cropInputComponent);
}

// Sets the new reference from the ERID alone, so an entity linked in the original is not handed
// over. BDC_OperationProductMix::AddComponent stores components made by this constructor, and the
// mix's ResolveReferences links them.
BDC_OperationProductMixComponent::BDC_OperationProductMixComponent(const BDC_OperationProductMixComponent& other)
    : m_solutionRate(other.m_solutionRate), m_carrier(other.m_carrier)
{
    m_cropInputComponentRef.SetERID(other.m_cropInputComponentRef.ERID());
}

void BDC_OperationProductMixComponent::SetCropInputComponentERID(const BDC_ERID& erid, bool carrier)
{
    m_cropInputComponentRef.SetERID(erid);
    m_carrier = carrier;
}

OperationResult BDC_OperationProductMixComponent::SetCropInputComponent(BDC_CropInputComponent* component,
                                                                        bool carrier)
{
    // Tested before either write, so a null leaves the carrier flag as it was, along with the
    // reference.
    if (component == nullptr)
        return BDC_INVALID_ARGS;
    m_cropInputComponentRef.SetEntity(component);
    m_carrier = carrier;
    return BDC_SUCCESS;
}

OperationResult BDC_OperationProductMixComponent::GetCropInputComponentERID(BDC_ERID& erid) const
{
    return m_cropInputComponentRef.GetERID(erid);
}

OperationResult BDC_OperationProductMixComponent::GetCropInputComponent(BDC_CropInputComponent*& component) const
{
    // The lookup reports through result, while the caller's pointer changes only when a component
    // was found. A caller must check the code before using the pointer.
    OperationResult result = BDC_SUCCESS;
    BDC_CropInputComponent* found = BDC_FindCropInputComponent(
        m_cropInputComponentRef.ERID(), "BDC_OperationProductMixComponent: Invalid crop Input component \n", result);
    if (found != nullptr)
        component = found;
    return result;
}

OperationResult BDC_OperationProductMixComponent::GetSolutionRate(VariableNumber& value) const
{
    value = m_solutionRate;
    return BDC_SUCCESS;
}

OperationResult BDC_OperationProductMixComponent::SetSolutionRate(const VariableNumber& value)
{
    m_solutionRate = value;
    return BDC_SUCCESS;
}

OperationResult BDC_OperationProductMixComponent::SetCarrier(bool carrier)
{
    m_carrier = carrier;
    return BDC_SUCCESS;
}

OperationResult BDC_OperationProductMixComponent::ResolveReferences()
{
    // The code from Resolve is passed on unchanged after the print; BDC_OperationProductMix turns
    // any failure into its own no-data code.
    const OperationResult result = m_cropInputComponentRef.Resolve();
    if (result != BDC_SUCCESS)
        DebugPrintf(
            "Invalid Setup File - CropInputComponentRef failed to resolve in Operation Product Mix Component \n");
    return result;
}

void BDC_OperationProductMixComponent::CollectReferences(BDC_InclusionList* list) const
{
    if (list != nullptr)
        list->AddReference(m_cropInputComponentRef);
}

OperationResult BDC_OperationProductMixComponent::WriteXML(QBXMLWRTRElement* parent, bool prefix) const
{
    // Nothing from the helper reaches the caller, so success here does not tell whether an element
    // was written.
    BDC_WriteMixComponentElement(parent, prefix, m_carrier, m_cropInputComponentRef.ERID(), false, m_solutionRate);
    return BDC_SUCCESS;
}
