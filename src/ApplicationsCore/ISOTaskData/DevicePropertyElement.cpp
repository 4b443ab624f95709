#include "ISOTaskData/DevicePropertyElement.hpp"

#include <array>

ElementAttributeTable<DevicePropertyElement> DevicePropertyElement::Attributes()
{
    using Kind = ElementAttributeKind;
    using Element = DevicePropertyElement;
    // Files give the value in 33 signed bits: a 32-bit value of either sign.
    static const std::array<ElementAttribute<Element>, 5> kRows{{
        {.letter = "A", .isoName = "DevicePropertyObjectId", .column = "ObjectId", .kind = Kind::UInt16,
         .required = true, .refType = 0, .limit = 0, .uint16 = &Element::m_objectId, .minimum = 1, .maximum = 65534},
        {.letter = "B", .isoName = "DevicePropertyDDI", .column = "PropertyDDI", .kind = Kind::Hex, .required = true,
         .refType = 0, .limit = 4, .hex = &Element::m_propertyDDI},
        {.letter = "C", .isoName = "DevicePropertyValue", .column = "Value", .kind = Kind::Int64, .required = true,
         .refType = 0, .limit = 0, .int64 = &Element::m_value, .minimum = -4294967296.0, .maximum = 4294967295.0},
        {.letter = "D", .isoName = "DevicePropertyDesignator", .column = "Designator", .kind = Kind::Text,
         .required = false, .refType = 0, .limit = 32, .text = &Element::m_designator},
        {.letter = "E", .isoName = "DeviceValuePresentationObjectId", .column = "PresentationObjectId",
         .kind = Kind::UInt16, .required = false, .refType = 0, .limit = 0, .uint16 = &Element::m_presentationObjectId,
         .minimum = 1, .maximum = 65534},
    }};
    return kRows;
}
