#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "QBXMLUtilities/IQBByteWriter.hpp"

class QBXMLWRTRElement;

// Result codes of the writer and its elements.
enum QBXMLWriterResult : std::int32_t {
    QBXMLWRTR_OK = 0,
    QBXMLWRTR_WRONG_STATE = -2,
    QBXMLWRTR_WRITE_ERROR = -3,        // a write failed, or no writer
    QBXMLWRTR_FORMAT_ERROR = -4,       // a number could not be formatted
    QBXMLWRTR_OPEN_ERROR = -5,         // the file cannot be opened
    QBXMLWRTR_SHORT_WRITE_AT_END = -6, // the rest of the document could not be written out
    QBXMLWRTR_SEEK_ERROR = -8,         // the file cannot be positioned
    QBXMLWRTR_TELL_ERROR = -9,         // the file position cannot be read
    QBXMLWRTR_CLOSE_ERROR = -999,      // a write failed, or no writer, while closing an element
};
// The sink's own result for a short file write.
constexpr std::int32_t QBXMLWRTR_SHORT_FILE_WRITE = 250;

// Owns the output file (or memory) of one XML document at a time. The document is written
// in order, straight to the file: no tree is held, and nothing is indented.
class QBXMLWriter : public IQBByteWriter {
public:
    QBXMLWriter();
    ~QBXMLWriter() override;
    QBXMLWriter(const QBXMLWriter&) = delete;
    QBXMLWriter& operator=(const QBXMLWriter&) = delete;

    // Opens the file and positions at its end: new content is appended to
    // whatever the file holds, so callers delete or truncate it first.
    std::int32_t BeginDoc(const char* path);
    // Starts a document kept in memory, for a caller that puts the whole
    // file in place in one safe write; Bytes() holds it after EndDoc.
    std::int32_t BeginMemoryDoc();
    const std::string& Bytes() const { return m_memory; }
    // Only at file position 0. A UTF-8 document gets the byte-order mark.
    std::int32_t WriteDeclaration(const char* version, const char* encoding);
    std::int32_t CreateRootElement(const char* name, QBXMLWRTRElement* element);
    // Closes a root that is still open with an end tag, also when it holds
    // nothing ("<R></R>", never "<R />"); a root already closed with its own
    // Close is left as it is.
    std::int32_t CloseRootElement(QBXMLWRTRElement* element);
    std::int32_t EndDoc();

    // Writes with one retry from the same file position; 0, or 250 for a short write.
    std::int32_t Write(const void* bytes, std::uint32_t length) override;

    std::int32_t LastWriteResult() const { return m_lastWrite; }

private:
    static constexpr std::int16_t kDocClosed = 0;
    static constexpr std::int16_t kDocOpen = 1;

    std::int16_t m_state = kDocClosed;
    std::FILE* m_file = nullptr;
    bool m_inMemory = false;
    std::string m_memory;
    std::int32_t m_lastWrite = 0;
};
