#include "ISOTaskData/TreatmentZoneElement.hpp"

#include <array>

ElementAttributeTable<TreatmentZoneElement> TreatmentZoneElement::Attributes()
{
    using Kind = ElementAttributeKind;
    using Element = TreatmentZoneElement;
    static const std::array<ElementAttribute<Element>, 3> kRows{{
        {.letter = "A", .isoName = "TreatmentZoneCode", .column = "Code", .kind = Kind::Byte, .required = true,
         .refType = 0, .limit = 0, .byte = &Element::m_code, .minimum = 0, .maximum = 254},
        {.letter = "B", .isoName = "TreatmentZoneDesignator", .column = "Designator", .kind = Kind::Text,
         .required = false, .refType = 0, .limit = 32, .text = &Element::m_designator},
        {.letter = "C", .isoName = "TreatmentZoneColour", .column = "Colour", .kind = Kind::Byte, .required = false,
         .refType = 0, .limit = 0, .byte = &Element::m_colour, .minimum = 0, .maximum = 254},
    }};
    return kRows;
}
