#pragma once

#include <cstdint>

#include "ISOTaskData/BaseDataElement.hpp"
#include "ISOTaskData/ImportErrorList.hpp"

// The VersionMajor of the root of the file being read on this thread: the
// enumerations an element may carry grew from one version of ISO 11783-10
// to the next, and a file is held to the values of the version it claims.
// An element read outside a file is held to those of the display's own
// version 2 (that of its default root).
inline thread_local std::uint8_t tImportVersionMajor = 2;

inline std::uint8_t ImportVersionMajor()
{
    return tImportVersionMajor;
}

// Sets the version for the elements that follow, until the scope ends.
class TaskDataImportVersionScope {
public:
    TaskDataImportVersionScope() : m_previous(tImportVersionMajor) {}
    explicit TaskDataImportVersionScope(std::uint8_t versionMajor) : m_previous(tImportVersionMajor)
    {
        tImportVersionMajor = versionMajor;
    }
    ~TaskDataImportVersionScope() { tImportVersionMajor = m_previous; }
    TaskDataImportVersionScope(const TaskDataImportVersionScope&) = delete;
    TaskDataImportVersionScope& operator=(const TaskDataImportVersionScope&) = delete;

    static void Set(std::uint8_t versionMajor) { tImportVersionMajor = versionMajor; }

private:
    std::uint8_t m_previous;
};

// The highest value of an enumeration that runs from a fixed first value
// and grew in version 4.
inline std::int32_t HighestOfVersion(std::int32_t upToVersion3, std::int32_t fromVersion4)
{
    return ImportVersionMajor() >= 4 ? fromVersion4 : upToVersion3;
}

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
