#pragma once

#include <string>

#include "FileSystem/FSFiles.hpp"

// Writes the whole task data database as TASKDATA.XML in the applications
// medium's persistent folder. The file is replaced only once the whole
// document has been written: a failed or interrupted export leaves the
// previous TASKDATA.XML whole, never a half-written one and never none.
class TaskDataXMLWriter {
public:
    TaskDataXMLWriter();
    virtual ~TaskDataXMLWriter() = default;

    // Must not be called while holding the task data database lock: the root
    // element takes it for each of its reads. True when TASKDATA.XML now holds
    // the export. The hook lets a test stop the replacement at any step.
    bool Write(const FSSafeWriteHook& hook = {});
    // True when TASKDATA.XML was deleted.
    bool DeleteFile();

    const std::string& XmlPath() const { return m_xmlPath; }
    const std::string& TemporaryPath() const { return m_temporaryPath; }

private:
    std::string m_xmlPath;        // empty when the path service failed
    std::string m_temporaryPath;  // TASKDATA.TEMP, beside it
};
