/*
 * Lists the two attributes a colour legend has of its own, its id and an optional default colour;
 * the ranges are child elements and so have no row here.
 */
#include "ISOTaskData/ColourLegendElement.hpp"

#include <array>

ElementAttributeTable<ColourLegendElement> ColourLegendElement::Attributes()
{
    using Kind = ElementAttributeKind;
    using Element = ColourLegendElement;
    static const std::array<ElementAttribute<Element>, 2> kRows{{
        {.letter = "A", .isoName = "ColourLegendId", .column = "ElementIdValue", .kind = Kind::XmlId,
         .required = true, .refType = kType, .limit = 0},
        {.letter = "B", .isoName = "DefaultColor", .column = "DefaultColour", .kind = Kind::Byte, .required = false,
         .refType = 0, .limit = 0, .byte = &Element::m_defaultColour},
    }};
    return kRows;
}
