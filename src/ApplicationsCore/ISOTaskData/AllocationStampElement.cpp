#include "ISOTaskData/AllocationStampElement.hpp"

#include <array>

ElementAttributeTable<AllocationStampElement> AllocationStampElement::Attributes()
{
    using Kind = ElementAttributeKind;
    using Element = AllocationStampElement;
    static const std::array<ElementAttribute<Element>, 4> kRows{{
        {.letter = "A", .isoName = "Start", .column = "Start", .kind = Kind::DateTime, .required = false,
         .refType = 0, .limit = 0, .dateTime = &Element::m_start},
        {.letter = "B", .isoName = "Stop", .column = "Stop", .kind = Kind::DateTime, .required = false, .refType = 0,
         .limit = 0, .dateTime = &Element::m_stop},
        {.letter = "C", .isoName = "Duration", .column = "Duration", .kind = Kind::UInt32, .required = false,
         .refType = 0, .limit = 0, .uint32 = &Element::m_duration, .minimum = 0, .maximum = 4294967294.0},
        {.letter = "D", .isoName = "AllocationStampType", .column = "Type", .kind = Kind::Scalar, .required = true,
         .refType = 0, .limit = kTypeNotSet, .scalar = &Element::m_stampType},
    }};
    return kRows;
}

void AllocationStampElement::Validate(bool& ok)
{
    // Planned (1) and effective (4) are the only kinds of stamp.
    if (m_stampType != 1 && m_stampType != 4) {
        AddImportError(IMPORT_ERROR_VALIDATION, kType, "Type attribute isn't valid", 0);
        ok = false;
    }
}
