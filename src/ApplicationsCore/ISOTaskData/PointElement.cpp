#include "ISOTaskData/PointElement.hpp"

#include <array>

#include "ISOTaskData/ElementValidation.hpp"

ElementAttributeTable<PointElement> PointElement::Attributes()
{
    using Kind = ElementAttributeKind;
    using Element = PointElement;
    static const std::array<ElementAttribute<Element>, 6> kRows{{
        {.letter = "A", .isoName = "PointType", .column = "Type", .kind = Kind::Scalar, .required = true,
         .refType = 0, .limit = kTypeNotSet, .scalar = &Element::m_pointType},
        {.letter = "B", .isoName = "PointDesignator", .column = "Designator", .kind = Kind::Text, .required = false,
         .refType = 0, .limit = kUnlimitedLength, .text = &Element::m_designator},
        {.letter = "C", .isoName = "PointNorth", .column = "North", .kind = Kind::Double, .required = true,
         .refType = 0, .limit = 0, .real = &Element::m_north},
        {.letter = "D", .isoName = "PointEast", .column = "East", .kind = Kind::Double, .required = true,
         .refType = 0, .limit = 0, .real = &Element::m_east},
        {.letter = "E", .isoName = "PointUp", .column = "Up", .kind = Kind::Int64, .required = false, .refType = 0,
         .limit = 0, .int64 = &Element::m_up},
        {.letter = "F", .isoName = "PointColour", .column = "Colour", .kind = Kind::Byte, .required = false,
         .refType = 0, .limit = 0, .byte = &Element::m_colour},
    }};
    return kRows;
}

void PointElement::Validate(bool& ok)
{
    // Field access, storage, obstacle, guidance and reference points and the
    // home base (3 to 11) came with version 4.
    ValidateTypeInRange(m_pointType, 1, HighestOfVersion(2, 11), kType, ok);
}
