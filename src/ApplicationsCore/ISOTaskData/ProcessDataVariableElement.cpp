#include "ISOTaskData/ProcessDataVariableElement.hpp"

#include <array>

ElementAttributeTable<ProcessDataVariableElement> ProcessDataVariableElement::Attributes()
{
    using Kind = ElementAttributeKind;
    using Element = ProcessDataVariableElement;
    static const std::array<ElementAttribute<Element>, 5> kRows{{
        {.letter = "A", .isoName = "ProcessDataDDI", .column = "ProcessDataDDI", .kind = Kind::Hex, .required = true,
         .refType = 0, .limit = 4, .hex = &Element::m_ddi},
        {.letter = "B", .isoName = "ProcessDataValue", .column = "Value", .kind = Kind::Int64, .required = true,
         .refType = 0, .limit = 0, .int64 = &Element::m_value, .minimum = -2147483648.0, .maximum = 2147483647.0},
        {.letter = "C", .isoName = "ProductIdRef", .column = "ProductIdRef", .kind = Kind::IdRef, .required = false,
         .refType = TASKDATA_PDT_ELEMENT_TYPE, .limit = 0, .ref = &Element::m_productIdRef},
        {.letter = "D", .isoName = "DeviceElementIdRef", .column = "DeviceElementIdRef_1", .kind = Kind::IdRef,
         .required = false, .refType = TASKDATA_DET_ELEMENT_TYPE, .limit = 0, .ref = &Element::m_deviceElementIdRef},
        {.letter = "E", .isoName = "ValuePresentationIdRef", .column = "ValuePresentationIdRef", .kind = Kind::IdRef,
         .required = false, .refType = TASKDATA_VPN_ELEMENT_TYPE, .limit = 0,
         .ref = &Element::m_valuePresentationIdRef},
    }};
    return kRows;
}
