#include "ISOTaskData/ValuePresentationElement.hpp"

#include <array>

ElementAttributeTable<ValuePresentationElement> ValuePresentationElement::Attributes()
{
    using Kind = ElementAttributeKind;
    using Element = ValuePresentationElement;
    // The offset's text may carry a fraction, which its reading drops.
    static const std::array<ElementAttribute<Element>, 6> kRows{{
        {.letter = "A", .isoName = "ValuePresentationId", .column = "ElementIdValue", .kind = Kind::XmlId,
         .required = true, .refType = kType, .limit = 0},
        {.letter = "B", .isoName = "Offset", .column = "Offset", .kind = Kind::Int64, .required = true, .refType = 0,
         .limit = 0, .int64 = &Element::m_offset, .minimum = -2147483648.0, .maximum = 2147483647.0},
        {.letter = "C", .isoName = "Scale", .column = "Scale", .kind = Kind::Double, .required = true, .refType = 0,
         .limit = 0, .real = &Element::m_scale, .minimum = 0.000000001, .maximum = 100000000.0},
        {.letter = "D", .isoName = "NumberOfDecimals", .column = "NumberOfDecimals", .kind = Kind::Byte,
         .required = true, .refType = 0, .limit = 0, .byte = &Element::m_numberOfDecimals, .minimum = 0,
         .maximum = 7},
        {.letter = "E", .isoName = "UnitDesignator", .column = "UnitDesignator", .kind = Kind::Text,
         .required = false, .refType = 0, .limit = 32, .text = &Element::m_unitDesignator},
        {.letter = "F", .isoName = "ColourLegendIdRef", .column = "ColourLegendIdRef", .kind = Kind::IdRef,
         .required = false, .refType = TASKDATA_CLD_ELEMENT_TYPE, .limit = 0, .ref = &Element::m_colourLegendIdRef},
    }};
    return kRows;
}
