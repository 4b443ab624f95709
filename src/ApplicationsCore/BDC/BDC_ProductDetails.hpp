#pragma once

#include "BDC/BDC_ProductDetailsInterface.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

class BDC_InclusionList;
class QBXMLWRTRElement;

// Further facts about a product or variety, in the root's list. Once a
// boolean value is set it stands in for the variable value.
class BDC_ProductDetails : public BDC_ProductDetailsInterface {
public:
    BDC_ProductDetails(const std::string& name, const BDC_ERID& erid);
    ~BDC_ProductDetails() override;

    OperationResult GetProductDetailsProductType(DefinedTypeValue& value) const override;
    OperationResult GetProductDetailsSeedType(DefinedTypeValue& value) const override;
    OperationResult GetVariableValue(VariableNumber& value) const override;
    OperationResult GetBooleanValue(bool& value) const override;
    OperationResult SetProductDetailsProductType(const DefinedTypeValue& value) override;
    OperationResult SetProductDetailsSeedType(const DefinedTypeValue& value) override;
    OperationResult SetVariableValue(const VariableNumber& value) override;
    OperationResult SetBooleanValue(std::uint8_t value) override;

    // "ProductDetails" below "Setup".
    OperationResult WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix);

private:
    static constexpr std::int32_t kBooleanNone = 2;

    VariableNumber m_variableValue;
    DefinedTypeValue m_seedType;
    DefinedTypeValue m_productType;
    std::int32_t m_booleanValue = kBooleanNone;
};
