#include "ISOTaskData/LineStringElement.hpp"

#include <array>

#include "ISOTaskData/ElementValidation.hpp"

ElementAttributeTable<LineStringElement> LineStringElement::Attributes()
{
    using Kind = ElementAttributeKind;
    using Element = LineStringElement;
    static const std::array<ElementAttribute<Element>, 5> kRows{{
        {.letter = "A", .isoName = "LineStringType", .column = "Type", .kind = Kind::Scalar, .required = true,
         .refType = 0, .limit = kTypeNotSet, .scalar = &Element::m_lineStringType},
        {.letter = "B", .isoName = "LineStringDesignator", .column = "Designator", .kind = Kind::Text,
         .required = false, .refType = 0, .limit = kUnlimitedLength, .text = &Element::m_designator},
        {.letter = "C", .isoName = "LineStringWidth", .column = "Width", .kind = Kind::UInt32, .required = false,
         .refType = 0, .limit = 0, .uint32 = &Element::m_width},
        {.letter = "D", .isoName = "LineStringLength", .column = "Length", .kind = Kind::UInt32, .required = false,
         .refType = 0, .limit = 0, .uint32 = &Element::m_length},
        {.letter = "E", .isoName = "LineStringColour", .column = "Colour", .kind = Kind::Byte, .required = false,
         .refType = 0, .limit = 0, .byte = &Element::m_colour},
    }};
    return kRows;
}

void LineStringElement::Validate(bool& ok)
{
    // Obstacle (9) came with version 4.
    ValidateTypeInRange(m_lineStringType, 1, HighestOfVersion(8, 9), kType, ok);
}
