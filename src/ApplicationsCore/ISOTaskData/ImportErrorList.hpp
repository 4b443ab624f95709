#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What went wrong while task data were read from TASKDATA.XML, checked or
// loaded: one process-wide list that several tasks append to, written to the
// import error log after a failed import.
enum ImportErrorKind : std::uint32_t {
    IMPORT_ERROR_XML_ATTRIBUTE = 0,  // missing, too long, out of range, bad hex or date, duplicated id
    IMPORT_ERROR_VALIDATION = 2,     // invalid id, value or reference
    IMPORT_ERROR_ALLOCATION = 3,     // an element object could not be made
    IMPORT_ERROR_DATABASE = 4,       // "Unable to open Taskdata database"
};

struct ImportErrorEntry {
    std::uint32_t kind;
    std::int32_t elementType;
    std::string description;
    std::int32_t elementId;
};

// The list keeps its first entries up to this count and only counts the rest.
inline constexpr std::size_t kImportErrorListLimit = 1000;

void AddImportError(std::uint32_t kind, std::int32_t elementType, const char* description, std::int32_t elementId);
// Writes the list to the file at the (device or host) path and empties it;
// false, keeping the list, when the file cannot be created. The header says
// whether the task data there were are kept or default task data were made.
bool WriteImportErrorLog(const char* path, bool taskDataKept = false);
// How many entries were added since the list was last emptied.
std::size_t ImportErrorCount();
// The entries kept so far, and the list emptied.
std::vector<ImportErrorEntry> TakeImportErrors();
// The first entry of the last log written, as its line in the log names it
// ("TSK1  <description>"); empty when that log had none.
std::string LastImportErrorLogFirstReason();
