#pragma once

#include <string>

namespace testsupport {

// What importing a TASKDATA.XML text gave.
struct TaskDataImport {
    bool parsed = false;      // read to its end, every element stored
    bool referencesOk = false;  // every stored element's references found
};

// Reads a whole TASKDATA.XML text into the open task data database as the
// task data reader does, element by element, for the element classes built
// so far (anything else is kept as an unknown element), then commits and
// checks the references.
TaskDataImport ImportTaskDataXml(const std::string& text);

// Writes the database as TASKDATA.XML at the device path through the root,
// as the export does; the file's bytes, or "" when it could not be written.
std::string ExportTaskDataXml(const std::string& devicePath);

}  // namespace testsupport
