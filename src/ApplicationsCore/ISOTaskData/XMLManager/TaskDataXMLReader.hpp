#pragma once

#include <cstdint>
#include <string>

#include "ISOTaskData/DataConverter.hpp"

class BaseDataElement;
class XMLPatternNode;

// Results of TaskDataXMLReader::Load.
enum TaskDataXMLLoadResult : std::int32_t {
    TASKDATA_XML_NO_FILE = 0,
    TASKDATA_XML_NOT_READ = 3,        // unreadable, malformed, or an element refused
    TASKDATA_XML_BAD_REFERENCE = 5,   // read whole, but a reference names no element
    TASKDATA_XML_LOADED = 6,
};

// Imports TASKDATA.XML from the applications medium's persistent folder into
// the open task data database, in one pass over the file and one
// transaction: a file that is refused, a failed write or a crash leaves the
// task data that were there before whole. What went wrong is in the import
// error list.
class TaskDataXMLReader {
public:
    TaskDataXMLReader();
    virtual ~TaskDataXMLReader() = default;
    TaskDataXMLReader(const TaskDataXMLReader&) = delete;
    TaskDataXMLReader& operator=(const TaskDataXMLReader&) = delete;

    // With the database open and its id counters loaded, and without
    // holding the database lock: each step takes it itself.
    std::int32_t Load();

    // Marks the node with the stored element's id and type, replacing what
    // the node carried, so that its children take the element as parent.
    // False when either is missing or memory ran out.
    static bool AddDatabaseIdAttributes(XMLPatternNode* node, const BaseDataElement* element);

    const std::string& XmlPath() const { return m_path; }

    // A file larger than this is refused as one that cannot be allocated.
    static constexpr long kMaxFileBytes = 256L * 1024L * 1024L;
    // Longest element name, attribute name or value taken from the file; a
    // longer one refuses the file rather than being stored cut.
    static constexpr std::size_t kMaxValueCharacters = 254;

private:
    std::string m_path;  // empty when the path service failed
    DataConverter m_converter;
};
