#include "ISOTaskData/TimeElement.hpp"

#include <array>

#include "ISOTaskData/ElementValidation.hpp"

ElementAttributeTable<TimeElement> TimeElement::Attributes()
{
    using Kind = ElementAttributeKind;
    using Element = TimeElement;
    static const std::array<ElementAttribute<Element>, 4> kRows{{
        {.letter = "A", .isoName = "Start", .column = "Start", .kind = Kind::DateTime, .required = false,
         .refType = 0, .limit = 0, .dateTime = &Element::m_start},
        {.letter = "B", .isoName = "Stop", .column = "Stop", .kind = Kind::DateTime, .required = false, .refType = 0,
         .limit = 0, .dateTime = &Element::m_stop},
        {.letter = "C", .isoName = "Duration", .column = "Duration", .kind = Kind::UInt32, .required = false,
         .refType = 0, .limit = 0, .uint32 = &Element::m_duration, .minimum = 0, .maximum = 4294967294.0},
        {.letter = "D", .isoName = "TimeType", .column = "Type", .kind = Kind::Scalar, .required = true, .refType = 0,
         .limit = kTypeNotSet, .scalar = &Element::m_timeType},
    }};
    return kRows;
}

void TimeElement::Validate(bool& ok)
{
    ValidateTypeInRange(m_timeType, 1, 7, kType, ok);
}
