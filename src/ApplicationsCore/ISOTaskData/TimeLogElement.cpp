#include "ISOTaskData/TimeLogElement.hpp"

#include <array>

ElementAttributeTable<TimeLogElement> TimeLogElement::Attributes()
{
    using Kind = ElementAttributeKind;
    using Element = TimeLogElement;
    static const std::array<ElementAttribute<Element>, 3> kRows{{
        {.letter = "A", .isoName = "Filename", .column = "Filename", .kind = Kind::Text, .required = true,
         .refType = 0, .limit = kUnlimitedLength, .text = &Element::m_filename},
        {.letter = "B", .isoName = "Filelength", .column = "FileSize", .kind = Kind::UInt32, .required = false,
         .refType = 0, .limit = 0, .uint32 = &Element::m_fileSize},
        {.letter = "C", .isoName = "TimeLogType", .column = "LogType", .kind = Kind::Scalar, .required = true,
         .refType = 0, .limit = kLogTypeNotSet, .scalar = &Element::m_logType},
    }};
    return kRows;
}

// Both checks are made, the name first.
void TimeLogElement::Validate(bool& ok)
{
    if (m_filename.value.empty()) {
        AddImportError(IMPORT_ERROR_VALIDATION, kType, "Filename attribute is empty", 0);
        ok = false;
    }
    if (m_logType != 1) {
        AddImportError(IMPORT_ERROR_VALIDATION, kType, "LogType attribute isn't valid", 0);
        ok = false;
    }
}
