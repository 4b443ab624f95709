#pragma once

#include <cstdint>

#include "ISOTaskData/ImportErrorList.hpp"

// Polygons, line strings, points and grids have no XML id: their only
// validation is their type, reported with id value 0 (they have none yet
// when a file is read).
inline void ValidateGeometryType(std::int32_t type, std::int32_t lowest, std::int32_t highest,
                                 std::int32_t elementType, bool& ok)
{
    if (type < lowest || type > highest) {
        AddImportError(IMPORT_ERROR_VALIDATION, elementType, "Type attribute isn't valid", 0);
        ok = false;
    }
}
