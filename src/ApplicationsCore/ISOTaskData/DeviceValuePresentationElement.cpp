#include "ISOTaskData/DeviceValuePresentationElement.hpp"

#include <array>

ElementAttributeTable<DeviceValuePresentationElement> DeviceValuePresentationElement::Attributes()
{
    using Kind = ElementAttributeKind;
    using Element = DeviceValuePresentationElement;
    static const std::array<ElementAttribute<Element>, 5> kRows{{
        {.letter = "A", .isoName = "DeviceValuePresentationObjectId", .column = "ObjectId", .kind = Kind::UInt16,
         .required = true, .refType = 0, .limit = 0, .uint16 = &Element::m_objectId, .minimum = 1, .maximum = 65534},
        {.letter = "B", .isoName = "Offset", .column = "Offset", .kind = Kind::Int64, .required = true, .refType = 0,
         .limit = 0, .int64 = &Element::m_offset, .minimum = -2147483648.0, .maximum = 2147483647.0},
        {.letter = "C", .isoName = "Scale", .column = "Scale", .kind = Kind::Double, .required = true, .refType = 0,
         .limit = 0, .real = &Element::m_scale, .minimum = 0.000000001, .maximum = 100000000.0},
        {.letter = "D", .isoName = "NumberOfDecimals", .column = "NumberOfDecimals", .kind = Kind::Byte,
         .required = true, .refType = 0, .limit = 0, .byte = &Element::m_numberOfDecimals, .minimum = 0, .maximum = 7},
        {.letter = "E", .isoName = "UnitDesignator", .column = "UnitDesignator", .kind = Kind::Text, .required = false,
         .refType = 0, .limit = 32, .text = &Element::m_unitDesignator},
    }};
    return kRows;
}
