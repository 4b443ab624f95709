#include "ISOTaskData/PositionElement.hpp"

#include <array>

#include "ISOTaskData/ElementValidation.hpp"

ElementAttributeTable<PositionElement> PositionElement::Attributes()
{
    using Kind = ElementAttributeKind;
    using Element = PositionElement;
    static const std::array<ElementAttribute<Element>, 9> kRows{{
        {.letter = "A", .isoName = "PositionNorth", .column = "North", .kind = Kind::Double, .required = true,
         .refType = 0, .limit = 0, .real = &Element::m_north},
        {.letter = "B", .isoName = "PositionEast", .column = "East", .kind = Kind::Double, .required = true,
         .refType = 0, .limit = 0, .real = &Element::m_east},
        {.letter = "C", .isoName = "PositionUp", .column = "Up", .kind = Kind::Int64, .required = false, .refType = 0,
         .limit = 0, .int64 = &Element::m_up},
        {.letter = "D", .isoName = "PositionStatus", .column = "Status", .kind = Kind::Scalar, .required = true,
         .refType = 0, .limit = kStatusNotSet, .scalar = &Element::m_status},
        {.letter = "E", .isoName = "PDOP", .column = "PDOP", .kind = Kind::Double, .required = false, .refType = 0,
         .limit = 0, .real = &Element::m_pdop},
        {.letter = "F", .isoName = "HDOP", .column = "HDOP", .kind = Kind::Double, .required = false, .refType = 0,
         .limit = 0, .real = &Element::m_hdop},
        {.letter = "G", .isoName = "NumberOfSatellites", .column = "NumberOfSatellites", .kind = Kind::Byte,
         .required = false, .refType = 0, .limit = 0, .byte = &Element::m_satellites},
        {.letter = "H", .isoName = "GpsUtcTime", .column = "GpsUtcTime", .kind = Kind::UInt32, .required = false,
         .refType = 0, .limit = 0, .uint32 = &Element::m_gpsUtcTime},
        {.letter = "I", .isoName = "GpsUtcDate", .column = "GpsUtcDate", .kind = Kind::UInt16, .required = false,
         .refType = 0, .limit = 0, .uint16 = &Element::m_gpsUtcDate},
    }};
    return kRows;
}

void PositionElement::Validate(bool& ok)
{
    ValidateTypeInRange(m_status, 0, 15, kType, ok, "Status attribute isn't valid");
}
