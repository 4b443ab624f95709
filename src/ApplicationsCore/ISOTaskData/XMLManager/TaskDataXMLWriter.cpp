#include "ISOTaskData/XMLManager/TaskDataXMLWriter.hpp"

#include "FileSystem/FSPaths.hpp"
#include "ISOTaskData/TaskDataElement.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"
#include "QBXMLUtilities/QBXMLWriter.hpp"

TaskDataXMLWriter::TaskDataXMLWriter()
    : m_xmlPath(FSGetPath(FS_MEDIUM_APPS_FLASH, FS_PATH_PERSISTENT, "", "TASKDATA.XML")),
      m_temporaryPath(FSGetPath(FS_MEDIUM_APPS_FLASH, FS_PATH_PERSISTENT, "", "TASKDATA.TEMP"))
{
}

bool TaskDataXMLWriter::Write(const FSSafeWriteHook& hook)
{
    if (m_xmlPath.empty() || m_temporaryPath.empty())
        return false;
    // The document is made whole before any file is touched, so that a
    // failure while reading the database changes nothing on the medium; the
    // safe write then flushes TASKDATA.TEMP, renames it over TASKDATA.XML and
    // flushes the folder, so that a power loss leaves the old file or the new.
    QBXMLWriter writer;
    QBXMLWRTRElement root;
    std::int32_t failed = writer.BeginMemoryDoc();
    failed |= writer.WriteDeclaration("1.0", "ISO-8859-1");
    failed |= writer.CreateRootElement("ISO11783_TaskData", &root);
    TaskDataElement().WriteXML(&root);
    // The root always ends with "</ISO11783_TaskData>", which is what tells
    // an importer that the file is whole.
    failed |= writer.CloseRootElement(&root);
    failed |= writer.EndDoc();
    if (failed != 0)
        return false;
    FSCreateDirectoryTree(m_xmlPath.c_str(), true);
    const std::string& bytes = writer.Bytes();
    return FSWriteFileSafely(m_xmlPath.c_str(), m_temporaryPath.c_str(), bytes.data(), bytes.size(), hook) ==
           FSSafeWriteResult::Written;
}

bool TaskDataXMLWriter::DeleteFile()
{
    return !m_xmlPath.empty() && FSDeleteFile(m_xmlPath.c_str());
}
