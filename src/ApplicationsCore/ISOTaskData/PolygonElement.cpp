#include "ISOTaskData/PolygonElement.hpp"

#include <array>

#include "ISOTaskData/ElementValidation.hpp"

ElementAttributeTable<PolygonElement> PolygonElement::Attributes()
{
    using Kind = ElementAttributeKind;
    using Element = PolygonElement;
    static const std::array<ElementAttribute<Element>, 4> kRows{{
        {.letter = "A", .isoName = "PolygonType", .column = "Type", .kind = Kind::Scalar, .required = true,
         .refType = 0, .limit = kTypeNotSet, .scalar = &Element::m_polygonType},
        {.letter = "B", .isoName = "PolygonDesignator", .column = "Designator", .kind = Kind::Text, .required = false,
         .refType = 0, .limit = kUnlimitedLength, .text = &Element::m_designator},
        {.letter = "C", .isoName = "PolygonArea", .column = "Area", .kind = Kind::UInt32, .required = false,
         .refType = 0, .limit = 0, .uint32 = &Element::m_area},
        {.letter = "D", .isoName = "PolygonColour", .column = "Colour", .kind = Kind::Byte, .required = false,
         .refType = 0, .limit = 0, .byte = &Element::m_colour},
    }};
    return kRows;
}

void PolygonElement::Validate(bool& ok)
{
    // Main field, headland, buffer zone and windbreak (9 to 12) came with
    // version 4.
    ValidateTypeInRange(m_polygonType, 1, HighestOfVersion(8, 12), kType, ok);
}
