#include "ISOTaskData/AllocationStampElement.hpp"

void AllocationStampElement::Validate(bool& ok)
{
    // Planned (1) and effective (4) are the only kinds of stamp.
    if (m_type != 1 && m_type != 4) {
        AddImportError(IMPORT_ERROR_VALIDATION, kType, "Type attribute isn't valid", 0);
        ok = false;
    }
}
