#pragma once

#include <cstdint>

#include "ISOTaskData/BaseDataElement.hpp"
#include "ISOTaskData/ImportErrorList.hpp"

// The checks of elements without an XML id: reported with id value 0 (they
// have none yet when a file is read).

// A type (or status) that must lie within lowest..highest.
inline void ValidateTypeInRange(std::int32_t type, std::int32_t lowest, std::int32_t highest,
                                std::int32_t elementType, bool& ok, const char* message = "Type attribute isn't valid")
{
    if (type < lowest || type > highest) {
        AddImportError(IMPORT_ERROR_VALIDATION, elementType, message, 0);
        ok = false;
    }
}

// A reference the element cannot do without: a non-zero id of the one type.
inline void ValidateRequiredReference(const ElementRef& reference, std::int32_t referencedType,
                                      std::int32_t elementType, const char* message, bool& ok)
{
    if (reference.id == 0 || reference.type != referencedType) {
        AddImportError(IMPORT_ERROR_VALIDATION, elementType, message, 0);
        ok = false;
    }
}
