#pragma once

#include <cstdint>
#include <string>

#include "ISOTaskData/TableElement.hpp"

// A time log (TLG) of a task: the name, size and kind of a log file that
// belongs to it. The file itself is never opened here.
class TimeLogElement : public TableElement<TimeLogElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_TLG_ELEMENT_TYPE;
    static constexpr char kCode[] = "TLG";
    static constexpr const char* kTable = TASKDATA_TLG_ELEMENT_TABLE;
    static constexpr std::int32_t kLogTypeNotSet = 2;

    TimeLogElement() = default;

    static ElementAttributeTable<TimeLogElement> Attributes();
    void Validate(bool& ok) override;

    void SetFilename(const std::string& value) { Set(m_filename, value); }
    OptionalValue<std::string> GetFilename() const { return m_filename; }
    void SetFileSize(std::uint32_t bytes) { m_fileSize = {bytes, true}; }
    OptionalValue<std::uint32_t> GetFileSize() const { return m_fileSize; }
    void SetLogType(std::int32_t type) { m_logType = type; }
    std::int32_t GetLogType() const { return m_logType; }

private:
    OptionalValue<std::string> m_filename;
    OptionalValue<std::uint32_t> m_fileSize;
    std::int32_t m_logType = kLogTypeNotSet;
};
