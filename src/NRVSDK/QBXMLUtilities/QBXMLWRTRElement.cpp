#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

#include <cstdio>
#include <cstring>

#include "OSWrapper/Assert.hpp"
#include "QBXMLUtilities/QBXMLWriter.hpp"

namespace {
constexpr char kSource[] = "NRVSDK\\QBXMLUtilities\\QBXMLWRTRElement";

// In an attribute value a reader turns a raw TAB, LF or CR into a blank;
// only a character reference keeps it.
const char* Entity(char c, bool inAttribute)
{
    if (inAttribute) {
        switch (c) {
        case '\t':
            return "&#9;";
        case '\n':
            return "&#10;";
        case '\r':
            return "&#13;";
        default:
            break;
        }
    }
    switch (c) {
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '&':
        return "&amp;";
    case '\'':
        return "&apos;";
    case '"':
        return "&quot;";
    default:
        return nullptr;
    }
}
}  // namespace

QBXMLWRTRElement::QBXMLWRTRElement() = default;

QBXMLWRTRElement::~QBXMLWRTRElement()
{
    if (m_state != kClosed)
        AssertionFailed("State == _QBXMLWRTR_ELEMENT_STATE_CLOSED_", kSource, __LINE__);
}

bool QBXMLWRTRElement::Put(const char* bytes, std::uint32_t length)
{
    if (m_writer == nullptr) {
        m_lastWrite = QBXMLWRTR_WRITE_ERROR;
        return false;
    }
    m_lastWrite = m_writer->Write(bytes, length);
    return m_lastWrite == 0;
}

bool QBXMLWRTRElement::Put(const char* text)
{
    return Put(text, static_cast<std::uint32_t>(std::strlen(text)));
}

bool QBXMLWRTRElement::PutEscaped(const char* text, bool inAttribute)
{
    if (text == nullptr)
        return true;
    std::uint32_t used = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        const char* entity = Entity(*p, inAttribute);
        const std::uint32_t n = entity != nullptr ? static_cast<std::uint32_t>(std::strlen(entity)) : 1;
        if (used + n > sizeof(m_escape)) {
            if (!Put(m_escape, used))
                return false;
            used = 0;
        }
        if (entity != nullptr)
            std::memcpy(m_escape + used, entity, n);
        else
            m_escape[used] = *p;
        used += n;
    }
    return used == 0 || Put(m_escape, used);
}

bool QBXMLWRTRElement::EndStartTag()
{
    if (m_state != kStartTagOpen && m_state != kAttributes)
        return true;
    if (!Put(">"))
        return false;
    // The start tag is closed now, whatever fails later: Close must write an
    // end tag, not " />".
    m_state = kText;
    return true;
}

std::int32_t QBXMLWRTRElement::Open(const char* name, IQBByteWriter* writer)
{
    if (m_state != kClosed)
        return QBXMLWRTR_WRONG_STATE;
    m_name = name;
    m_writer = writer;
    if (writer == nullptr || name == nullptr || !Put("<") || !Put(name))
        return QBXMLWRTR_WRITE_ERROR;
    m_state = kStartTagOpen;
    return QBXMLWRTR_OK;
}

std::int32_t QBXMLWRTRElement::AddAttribute(const char* name, const char* value)
{
    if (m_state != kStartTagOpen && m_state != kAttributes)
        return QBXMLWRTR_WRONG_STATE;
    if (name == nullptr || !Put(" ") || !Put(name) || !Put("=\"") || !PutEscaped(value, true) || !Put("\""))
        return QBXMLWRTR_WRITE_ERROR;
    m_state = kAttributes;
    return QBXMLWRTR_OK;
}

std::int32_t QBXMLWRTRElement::AddIntAttribute(const char* name, std::int32_t value)
{
    char text[32];
    const int n = std::snprintf(text, sizeof(text), "%d", value);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof(text))
        return QBXMLWRTR_FORMAT_ERROR;
    return AddAttribute(name, text);
}

std::int32_t QBXMLWRTRElement::AddUIntAttribute(const char* name, std::uint32_t value)
{
    char text[32];
    const int n = std::snprintf(text, sizeof(text), "%u", value);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof(text))
        return QBXMLWRTR_FORMAT_ERROR;
    return AddAttribute(name, text);
}

std::int32_t QBXMLWRTRElement::AddFloatAttribute(const char* name, double value, std::uint8_t precision)
{
    // Room for the widest "%f" of a double (309 digits and six decimals).
    char text[400];
    const int n = precision == 255 ? std::snprintf(text, sizeof(text), "%f", value)
                                   : std::snprintf(text, sizeof(text), "%.*f", static_cast<int>(precision), value);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof(text))
        return QBXMLWRTR_FORMAT_ERROR;
    return AddAttribute(name, text);
}

std::int32_t QBXMLWRTRElement::AddBoolAttribute(const char* name, bool flag)
{
    return AddAttribute(name, flag ? "true" : "false");
}

std::int32_t QBXMLWRTRElement::AddText(const char* text)
{
    if (m_state == kChildren || m_state == kClosed)
        return QBXMLWRTR_WRONG_STATE;
    if (!EndStartTag() || !PutEscaped(text, false))
        return QBXMLWRTR_WRITE_ERROR;
    m_state = kText;
    return QBXMLWRTR_OK;
}

std::int32_t QBXMLWRTRElement::AddChildElement(const char* name, QBXMLWRTRElement* child)
{
    if (m_state == kClosed || child == nullptr || child->m_state != kClosed)
        return QBXMLWRTR_WRONG_STATE;
    if (!EndStartTag())
        return QBXMLWRTR_WRITE_ERROR;
    const std::int32_t result = child->Open(name, m_writer);
    if (result != QBXMLWRTR_OK)
        return result;
    m_state = kChildren;
    return QBXMLWRTR_OK;
}

std::int32_t QBXMLWRTRElement::Close()
{
    if (m_state == kClosed)
        return QBXMLWRTR_WRONG_STATE;
    bool ok;
    if (m_state == kStartTagOpen || m_state == kAttributes)
        ok = Put(" />");
    else
        ok = Put("</") && Put(m_name) && Put(">");
    if (!ok)
        return QBXMLWRTR_CLOSE_ERROR;
    m_state = kClosed;
    return QBXMLWRTR_OK;
}
