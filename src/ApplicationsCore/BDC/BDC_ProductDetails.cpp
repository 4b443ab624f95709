/*
 * Holds a product type, a seed type, a variable number and a boolean, and writes at most one of
 * the two types and one of the two values. Being unset is a state of each value: IsValid is false,
 * or the boolean equals kBooleanNone. Getters then answer BDC_NO_DATA_FOUND and leave the output
 * alone. Setters do not accept an unset value, so what has been set can be replaced but not
 * cleared.
 */
#include "BDC/BDC_ProductDetails.hpp"

#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

BDC_ProductDetails::BDC_ProductDetails(const std::string& name, const BDC_ERID& erid)
    : BDC_ProductDetailsInterface(name, erid, nullptr)
{
}

BDC_ProductDetails::~BDC_ProductDetails()
{
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull()) {
        root->RemoveProductDetails(this);
        root->UnregisterEntity(this);
    }
}

OperationResult BDC_ProductDetails::GetProductDetailsProductType(DefinedTypeValue& value) const
{
    if (!m_productType.IsValid())
        return BDC_NO_DATA_FOUND;
    value = m_productType;
    return BDC_SUCCESS;
}

OperationResult BDC_ProductDetails::GetProductDetailsSeedType(DefinedTypeValue& value) const
{
    if (!m_seedType.IsValid())
        return BDC_NO_DATA_FOUND;
    value = m_seedType;
    return BDC_SUCCESS;
}

OperationResult BDC_ProductDetails::GetVariableValue(VariableNumber& value) const
{
    if (!m_variableValue.IsValid())
        return BDC_NO_DATA_FOUND;
    value = m_variableValue;
    return BDC_SUCCESS;
}

OperationResult BDC_ProductDetails::GetBooleanValue(bool& value) const
{
    // The field has three states, 0 for false, 1 for true and 2 for not set, so an unset boolean
    // is not mistaken for false.
    if (m_booleanValue == kBooleanNone)
        return BDC_NO_DATA_FOUND;
    value = m_booleanValue == 1;
    return BDC_SUCCESS;
}

OperationResult BDC_ProductDetails::SetProductDetailsProductType(const DefinedTypeValue& value)
{
    if (!value.IsValid())
        return BDC_INVALID_ARGS;
    m_productType = value;
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_ProductDetails::SetProductDetailsSeedType(const DefinedTypeValue& value)
{
    if (!value.IsValid())
        return BDC_INVALID_ARGS;
    m_seedType = value;
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_ProductDetails::SetVariableValue(const VariableNumber& value)
{
    if (!value.IsValid())
        return BDC_INVALID_ARGS;
    m_variableValue = value;
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_ProductDetails::SetBooleanValue(std::uint8_t value)
{
    // With 1 stored, passing 7 leaves it true. Passing 2 is ignored as well, although it equals
    // kBooleanNone, so a caller cannot return to the unset state.
    if (value == 0 || value == 1)
        m_booleanValue = value;
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_ProductDetails::WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix)
{
    BDC_EntityElement element;
    if (!element.Open(parent, list, this, "ProductDetails", prefix))
        return BDC_SUCCESS;
    WriteXMLAttributes(element.Get());
    // The product type has precedence: when both are valid, the seed type stays in memory but is
    // not written.
    if (m_productType.IsValid())
        WriteDefinedTypeValueElement(element.Get(), "productDetailsProductType", m_productType, prefix);
    else if (m_seedType.IsValid())
        WriteDefinedTypeValueElement(element.Get(), "productDetailsSeedType", m_seedType, prefix);
    // The boolean decides which value is written, even if a valid variable value is held. After
    // SetVariableValue and then SetBooleanValue(0), the output has "BooleanValue" with the text
    // "false" and no "VariableValue".
    if (m_booleanValue == kBooleanNone) {
        WriteVariableNumberElement(element.Get(), "VariableValue", m_variableValue, prefix);
    } else {
        QBXMLWRTRElement boolean;
        const std::string name = MakeElementName("BooleanValue", prefix);
        // AddChildElement answers 0 on success. On failure only this child is missing, and the
        // outer element is still closed below.
        if (element->AddChildElement(name.c_str(), &boolean) == 0) {
            boolean.AddText(m_booleanValue == 1 ? "true" : "false");
            boolean.Close();
        }
    }
    element->Close();
    return BDC_SUCCESS;
}
