/*
 * Ties a crop input component to a solution rate and a carrier flag. The link is the reference's
 * ERID: GetCropInputComponent passes it to BDC_FindCropInputComponent, which searches the root on
 * every call, and WriteXML passes it to BDC_WriteMixComponentElement. These two free functions
 * take plain values and not this class, so code that holds the same data in another form can call
 * them too.
 */
#include "BDC/BDC_ProductMixComponent.hpp"

#include <string>

#include "BDC/BDC_CropInputComponent.hpp"
#include "BDC/BDC_InclusionList.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

BDC_ProductMixComponent::BDC_ProductMixComponent(const BDC_ERID& cropInputComponent,
                                                 const VariableNumber& solutionRate, bool carrier)
    : BDC_EntityReplicationType(cropInputComponent, nullptr), m_solutionRate(solutionRate), m_carrier(carrier)
{
    // The base class has already received this ERID as the entity's own identity; here it also
    // becomes the link to the component.
    m_cropInputComponentRef.SetERID(cropInputComponent);
}

void BDC_ProductMixComponent::CollectReferences(BDC_InclusionList* list)
{
    if (list != nullptr)
        list->AddReference(m_cropInputComponentRef);
}

OperationResult BDC_ProductMixComponent::ResolveReferences()
{
    const OperationResult result = m_cropInputComponentRef.Resolve();
    if (result != BDC_SUCCESS)
        DebugPrintf("Invalid Setup File - CropInputComponentRef failed to resolve in Product Mix Component \n");
    return result;
}

OperationResult BDC_ProductMixComponent::GetCropInputComponentRef(BDC_ERID& erid) const
{
    return m_cropInputComponentRef.GetERID(erid);
}

OperationResult BDC_ProductMixComponent::GetCropInputComponent(BDC_CropInputComponent*& component) const
{
    OperationResult result = BDC_SUCCESS;
    BDC_CropInputComponent* found = BDC_FindCropInputComponent(
        m_cropInputComponentRef.ERID(), "BDC_ProductMixComponent: Invalid Crop Input Component \n", result);
    // The caller's pointer is written only when a component was found. After a failure it keeps
    // its old value, so the result must be tested before the pointer is used.
    if (found != nullptr)
        component = found;
    return result;
}

OperationResult BDC_ProductMixComponent::SetCropInputComponent(BDC_CropInputComponent* component, bool carrier)
{
    // Null is refused before anything changes, so the reference and the carrier flag are either
    // both updated or both kept.
    if (component == nullptr)
        return BDC_INVALID_ARGS;
    m_cropInputComponentRef.SetEntity(component);
    m_carrier = carrier;
    return BDC_SUCCESS;
}

OperationResult BDC_ProductMixComponent::GetSolutionRate(VariableNumber& value) const
{
    value = m_solutionRate;
    return BDC_SUCCESS;
}

OperationResult BDC_ProductMixComponent::SetSolutionRate(const VariableNumber& value)
{
    m_solutionRate = value;
    return BDC_SUCCESS;
}

OperationResult BDC_ProductMixComponent::WriteXML(QBXMLWRTRElement* parent, bool prefix) const
{
    // The literal true asks for the reference attribute even when the ERID is undefined.
    BDC_WriteMixComponentElement(parent, prefix, m_carrier, m_cropInputComponentRef.ERID(), true, m_solutionRate);
    return BDC_SUCCESS;
}

void BDC_WriteMixComponentElement(QBXMLWRTRElement* parent, bool prefix, bool carrier, const BDC_ERID& component,
                                  bool alwaysWriteRef, const VariableNumber& solutionRate)
{
    // The flag decides the element name alone: true gives "Carrier", false gives
    // "ProductMixComponent", and the content is built the same way for both.
    const std::string name = MakeElementName(carrier ? "Carrier" : "ProductMixComponent", prefix);
    QBXMLWRTRElement element;
    // This function has no result, so a caller is not told that nothing was written;
    // BDC_ProductMixComponent::WriteXML answers success in this case too.
    if (parent == nullptr || parent->AddChildElement(name.c_str(), &element) != 0)
        return;
    if (alwaysWriteRef)
        WriteERIDAttributeAlways(&element, "cropInputComponentRef", component);
    else
        WriteERIDAttribute(&element, "cropInputComponentRef", component);
    WriteVariableNumberElement(&element, "SolutionRate", solutionRate, prefix);
    element.Close();
}

BDC_CropInputComponent* BDC_FindCropInputComponent(const BDC_ERID& erid, const char* invalidText,
                                                   OperationResult& result)
{
    // Looked up by ERID, never through a kept pointer: a component whose
    // input is gone answers 4 and leaves the rest of the setup data alone.
    BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
    BDC_EntityReplicationType* entity = root != nullptr ? root->FindEntity(erid) : nullptr;
    if (entity == nullptr) {
        // The text is passed as an argument and not as the format, so a percent sign in it is
        // printed as it stands.
        DebugPrintf("%s", invalidText);
        result = BDC_NO_DATA_FOUND;
        return nullptr;
    }
    auto* component = dynamic_cast<BDC_CropInputComponent*>(entity);
    // An entity of another kind ends in BDC_NO_DATA_FOUND as well, but without a log line. The
    // result is set on every path, and it is success exactly when the returned pointer is not
    // null, so callers may test either one.
    result = component != nullptr ? BDC_SUCCESS : BDC_NO_DATA_FOUND;
    return component;
}
