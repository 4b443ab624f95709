#include "QBXMLUtilities/QBXMLWriter.hpp"

#include <cstring>

#include "FileSystem/FSFiles.hpp"
#include "OSWrapper/Assert.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

namespace {
constexpr char kSource[] = "NRVSDK\\QBXMLUtilities\\QBXMLWriter";

bool EqualsIgnoringCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        const char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a + 32) : *a;
        const char y = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b + 32) : *b;
        if (x != y)
            return false;
    }
    return *a == *b;
}
}  // namespace

QBXMLWriter::QBXMLWriter() = default;

QBXMLWriter::~QBXMLWriter()
{
    if (m_state != kDocClosed)
        AssertionFailed("State == _QBXMLWRITER_STATE_DOC_CLOSED_", kSource, __LINE__);
    if (m_file != nullptr)
        std::fclose(m_file);
}

std::int32_t QBXMLWriter::BeginDoc(const char* path)
{
    if (m_state != kDocClosed)
        return QBXMLWRTR_WRONG_STATE;
    if (path == nullptr)
        return QBXMLWRTR_OPEN_ERROR;
    // "a" creates a missing file without truncating an existing one; "r+"
    // then allows the position checks that "a" would not.
    std::FILE* f = FSOpenFile(path, "a");
    if (f != nullptr)
        std::fclose(f);
    m_file = FSOpenFile(path, "r+");
    if (m_file == nullptr)
        return QBXMLWRTR_OPEN_ERROR;
    if (std::fseek(m_file, 0, SEEK_END) != 0) {
        std::fclose(m_file);
        m_file = nullptr;
        return QBXMLWRTR_SEEK_ERROR;
    }
    m_state = kDocOpen;
    return QBXMLWRTR_OK;
}

std::int32_t QBXMLWriter::BeginMemoryDoc()
{
    if (m_state != kDocClosed)
        return QBXMLWRTR_WRONG_STATE;
    m_inMemory = true;
    m_memory.clear();
    m_state = kDocOpen;
    return QBXMLWRTR_OK;
}

std::int32_t QBXMLWriter::WriteDeclaration(const char* version, const char* encoding)
{
    const std::size_t verLen = version != nullptr ? std::strlen(version) : 0;
    if (version == nullptr) {
        AssertionFailed("versionString != NULL", kSource, __LINE__);
        return QBXMLWRTR_WRONG_STATE;
    }
    if (verLen == 0) {
        AssertionFailed("verLen > 0", kSource, __LINE__);
        return QBXMLWRTR_WRONG_STATE;
    }
    if (m_state != kDocOpen || (m_file == nullptr && !m_inMemory))
        return QBXMLWRTR_WRONG_STATE;
    const long position = m_inMemory ? static_cast<long>(m_memory.size()) : std::ftell(m_file);
    if (position < 0)
        return QBXMLWRTR_TELL_ERROR;
    if (position != 0)
        return QBXMLWRTR_WRONG_STATE;

    auto put = [this](const char* text) { return Write(text, static_cast<std::uint32_t>(std::strlen(text))) == 0; };
    bool ok = true;
    if (encoding != nullptr && EqualsIgnoringCase(encoding, "utf-8"))
        ok = put("\xEF\xBB\xBF");
    ok = ok && put("<?xml version=\"") && put(version) && put("\"");
    if (encoding != nullptr)
        ok = ok && put(" encoding=\"") && put(encoding) && put("\"");
    ok = ok && put("?>");
    return ok ? QBXMLWRTR_OK : QBXMLWRTR_WRITE_ERROR;
}

std::int32_t QBXMLWriter::CreateRootElement(const char* name, QBXMLWRTRElement* element)
{
    if (m_state != kDocOpen || element == nullptr)
        return QBXMLWRTR_WRONG_STATE;
    return element->Open(name, this);
}

std::int32_t QBXMLWriter::CloseRootElement(QBXMLWRTRElement* element)
{
    if (element == nullptr || element->State() == QBXMLWRTRElement::kClosed)
        return QBXMLWRTR_OK;
    // An empty root gets an end tag all the same: readers of some formats
    // look for the root's end tag to know the file is whole.
    if (element->State() == QBXMLWRTRElement::kStartTagOpen || element->State() == QBXMLWRTRElement::kAttributes) {
        const std::int32_t ended = element->AddText("");
        if (ended != QBXMLWRTR_OK)
            return ended;
    }
    return element->Close();
}

std::int32_t QBXMLWriter::EndDoc()
{
    if (m_state != kDocOpen)
        return QBXMLWRTR_WRONG_STATE;
    m_state = kDocClosed;
    if (m_inMemory) {
        m_inMemory = false;
        return QBXMLWRTR_OK;
    }
    // What is still buffered is written out here; a full medium shows up now,
    // and the caller must not take the file for complete.
    const bool flushed = std::fflush(m_file) == 0 && std::ferror(m_file) == 0;
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    return flushed && closed ? QBXMLWRTR_OK : QBXMLWRTR_SHORT_WRITE_AT_END;
}

std::int32_t QBXMLWriter::Write(const void* bytes, std::uint32_t length)
{
    if (m_inMemory && m_state == kDocOpen) {
        m_memory.append(static_cast<const char*>(bytes), length);
        m_lastWrite = 0;
        return m_lastWrite;
    }
    if (m_file == nullptr) {
        m_lastWrite = QBXMLWRTR_SHORT_FILE_WRITE;
        return m_lastWrite;
    }
    const long position = std::ftell(m_file);
    std::size_t written = std::fwrite(bytes, 1, length, m_file);
    if (written < length && position >= 0) {
        std::clearerr(m_file);
        if (std::fseek(m_file, position, SEEK_SET) == 0)
            written = std::fwrite(bytes, 1, length, m_file);
    }
    m_lastWrite = written == length ? 0 : QBXMLWRTR_SHORT_FILE_WRITE;
    return m_lastWrite;
}
