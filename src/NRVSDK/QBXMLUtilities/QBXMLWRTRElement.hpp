#pragma once

#include <cstdint>

#include "QBXMLUtilities/IQBByteWriter.hpp"

// One element being written: "<name", attributes, then text and/or child
// elements, then Close. Children are written and closed before their parent
// is closed, which gives the nesting. Misuse of the order returns -2 and
// writes nothing.
class QBXMLWRTRElement {
public:
    QBXMLWRTRElement();
    ~QBXMLWRTRElement();
    QBXMLWRTRElement(const QBXMLWRTRElement&) = delete;
    QBXMLWRTRElement& operator=(const QBXMLWRTRElement&) = delete;

    // Writes "<" and the name. The name is not copied: it must live until
    // the element is closed. Used by QBXMLWriter::CreateRootElement and
    // AddChildElement.
    std::int32_t Open(const char* name, IQBByteWriter* writer);

    std::int32_t AddAttribute(const char* name, const char* value);
    std::int32_t AddIntAttribute(const char* name, std::int32_t value);
    std::int32_t AddUIntAttribute(const char* name, std::uint32_t value);
    // Precision 255 means "%f" (six decimals).
    std::int32_t AddFloatAttribute(const char* name, double value, std::uint8_t precision);
    std::int32_t AddBoolAttribute(const char* name, bool flag);
    std::int32_t AddText(const char* text);
    std::int32_t AddChildElement(const char* name, QBXMLWRTRElement* child);
    std::int32_t Close();

    std::int16_t State() const { return m_state; }
    std::int32_t LastWriteResult() const { return m_lastWrite; }

    static constexpr std::int16_t kStartTagOpen = 0;
    static constexpr std::int16_t kAttributes = 1;
    static constexpr std::int16_t kText = 2;
    static constexpr std::int16_t kChildren = 3;
    static constexpr std::int16_t kClosed = 4;

private:
    bool Put(const char* bytes, std::uint32_t length);
    bool Put(const char* text);
    bool PutEscaped(const char* text, bool inAttribute);
    // Ends the start tag with ">" when it is still open.
    bool EndStartTag();

    std::int16_t m_state = kClosed;
    const char* m_name = nullptr;
    IQBByteWriter* m_writer = nullptr;
    std::int32_t m_lastWrite = 0;
    char m_escape[300];
};
