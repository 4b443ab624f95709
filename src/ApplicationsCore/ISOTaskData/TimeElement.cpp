#include "ISOTaskData/TimeElement.hpp"

#include "ISOTaskData/ElementValidation.hpp"

void TimeElement::Validate(bool& ok)
{
    // Version 4 dropped preparation (3) and added powered down (8).
    if (ImportVersionMajor() >= 4 && m_type == 3) {
        AddImportError(IMPORT_ERROR_VALIDATION, kType, "Type attribute isn't valid", 0);
        ok = false;
        return;
    }
    ValidateTypeInRange(m_type, 1, HighestOfVersion(7, 8), kType, ok);
}
