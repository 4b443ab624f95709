#pragma once

#include <cstddef>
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

// A TASKDATA.XML of about 100,000 elements, as a farm office sends a season:
// a device with elements and process data, partfields with long boundaries
// (PFD, PLN, LSG, PNT) and tasks with many times, each with its position and
// logged values (TSK, TIM, PTN, DLV). elements counts them all, the root too.
struct GeneratedTaskData {
    std::string xml;
    std::size_t elements = 0;
};
GeneratedTaskData GenerateTaskDataXml();

// Writes the database as TASKDATA.XML at the device path through the root,
// as the export does; the file's bytes, or "" when it could not be written.
std::string ExportTaskDataXml(const std::string& devicePath);

}  // namespace testsupport
