/*
 * Maps the three attributes of a colour range to their columns and members.
 */
#include "ISOTaskData/ColourRangeElement.hpp"

#include <array>

ElementAttributeTable<ColourRangeElement> ColourRangeElement::Attributes()
{
    using Kind = ElementAttributeKind;
    using Element = ColourRangeElement;
    // Each row sets only the member pointer that fits its kind, integer or byte. Designators must
    // keep the order in which ElementAttribute declares its fields.
    static const std::array<ElementAttribute<Element>, 3> kRows{{
        {.letter = "A", .isoName = "MinimumValue", .column = "Minimum", .kind = Kind::Integer, .required = true,
         .refType = 0, .limit = 0, .integer = &Element::m_minimum},
        {.letter = "B", .isoName = "MaximumValue", .column = "Maximum", .kind = Kind::Integer, .required = true,
         .refType = 0, .limit = 0, .integer = &Element::m_maximum},
        {.letter = "C", .isoName = "Colour", .column = "Colour", .kind = Kind::Byte, .required = true, .refType = 0,
         .limit = 0, .byte = &Element::m_colour},
    }};
    return kRows;
}
