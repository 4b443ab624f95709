#pragma once

#include <string>

#include "ISOTaskData/TableElement.hpp"

// A reference (XFR) under the root to a file that holds more of the task
// data. The reader of TASKDATA.XML reads the file it names in its place and
// stores no reference; a reference stored otherwise is kept and written
// back as it is.
class ExternalFileReferenceElement : public TableElement<ExternalFileReferenceElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_XFR_ELEMENT_TYPE;
    static constexpr char kCode[] = "XFR";
    static constexpr const char* kTable = TASKDATA_XFR_ELEMENT_TABLE;
    // The file type of a reference nobody gave one; it is never written.
    static constexpr std::int32_t kFileTypeNotSet = 2;

    ExternalFileReferenceElement() = default;

    static ElementAttributeTable<ExternalFileReferenceElement> Attributes();
    // A named XML file, nothing else; the reference has no id of its own in
    // a file, so none is checked.
    void Validate(bool& ok) override;

    void SetFilename(const std::string& value) { Set(m_filename, value); }
    OptionalValue<std::string> GetFilename() const { return m_filename; }
    void SetFileType(std::int32_t type) { m_fileType = type; }
    std::int32_t GetFileType() const { return m_fileType; }

private:
    OptionalValue<std::string> m_filename;
    std::int32_t m_fileType = kFileTypeNotSet;
};
