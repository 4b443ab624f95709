#include "ISOTaskData/ProductAllocationElement.hpp"

#include <array>

#include "ISOTaskData/ElementValidation.hpp"

ElementAttributeTable<ProductAllocationElement> ProductAllocationElement::Attributes()
{
    using Kind = ElementAttributeKind;
    using Element = ProductAllocationElement;
    static const std::array<ElementAttribute<Element>, 6> kRows{{
        {.letter = "A", .isoName = "ProductIdRef", .column = "ProductIdRef", .kind = Kind::IdRef, .required = true,
         .refType = TASKDATA_PDT_ELEMENT_TYPE, .limit = 0, .ref = &Element::m_productIdRef},
        {.letter = "B", .isoName = "QuantityDDI", .column = "AmountDDI", .kind = Kind::Hex, .required = false,
         .refType = 0, .limit = 4, .hex = &Element::m_amountDDI},
        {.letter = "C", .isoName = "QuantityValue", .column = "AmountValue", .kind = Kind::UInt32, .required = false,
         .refType = 0, .limit = 0, .uint32 = &Element::m_amountValue, .minimum = 0, .maximum = 2147483647.0},
        {.letter = "D", .isoName = "TransferMode", .column = "TransferMode", .kind = Kind::Scalar, .required = false,
         .refType = 0, .limit = kTransferModeNotSet, .scalar = &Element::m_transferMode},
        {.letter = "E", .isoName = "DeviceElementIdRef", .column = "DeviceElementIdRef", .kind = Kind::IdRef,
         .required = false, .refType = TASKDATA_DET_ELEMENT_TYPE, .limit = 0, .ref = &Element::m_deviceElementIdRef},
        {.letter = "F", .isoName = "ValuePresentationIdRef", .column = "ValuePresentationIdRef", .kind = Kind::IdRef,
         .required = false, .refType = TASKDATA_VPN_ELEMENT_TYPE, .limit = 0,
         .ref = &Element::m_valuePresentationIdRef},
    }};
    return kRows;
}

void ProductAllocationElement::Validate(bool& ok)
{
    ValidateRequiredReference(m_productIdRef, TASKDATA_PDT_ELEMENT_TYPE, kType, "ProductIdRef attribute isn't valid",
                              ok);
}
