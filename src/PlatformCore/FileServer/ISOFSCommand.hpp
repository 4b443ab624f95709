#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class ISOFSClient;
class ISOProcessDataMessage;

// Function codes of the requests that become command objects.
enum : std::int32_t {
    ISOFS_FC_GET_CURRENT_DIRECTORY = 0x10,
    ISOFS_FC_CHANGE_CURRENT_DIRECTORY = 0x11,
    ISOFS_FC_OPEN_FILE = 0x20,
    ISOFS_FC_SEEK_FILE = 0x21,
    ISOFS_FC_READ_FILE = 0x22,
    ISOFS_FC_WRITE_FILE = 0x23,
    ISOFS_FC_CLOSE_FILE = 0x24,
    ISOFS_FC_MOVE_FILE = 0x30,
    ISOFS_FC_DELETE_FILE = 0x31,
    ISOFS_FC_GET_FILE_ATTRIBUTES = 0x32,
    ISOFS_FC_SET_FILE_ATTRIBUTES = 0x33,
    ISOFS_FC_GET_FILE_DATE_AND_TIME = 0x34,
    ISOFS_FC_INITIALIZE_VOLUME = 0x40,
};

// ISO 11783-13 error codes the server answers with.
enum : std::int32_t {
    ISOFS_SUCCESS = 0,
    ISOFS_ACCESS_DENIED = 1,
    ISOFS_TOO_MANY_FILES_OPEN = 3,
    ISOFS_NOT_FOUND = 4,
    ISOFS_INVALID_HANDLE = 5,
    ISOFS_INVALID_SOURCE_NAME = 6,
    ISOFS_INVALID_DESTINATION_NAME = 7,
    ISOFS_WRITE_FAILURE = 9,
    ISOFS_READ_FAILURE = 11,
    ISOFS_NOT_SUPPORTED = 12,
    ISOFS_INVALID_REQUEST_LENGTH = 42,
    ISOFS_OUT_OF_MEMORY = 43,
    ISOFS_OTHER_ERROR = 44,
    ISOFS_END_OF_FILE = 45,
    // A request under the transaction number of the client's last one that
    // is not the same request.
    ISOFS_TAN_ERROR = 46,
};

// Attribute bytes of opens, attribute reads and directory entries: a volume
// that supports long file names (bit 5), is removable (bit 6 clear) and, as
// every lookup ignores case, is not case-sensitive (bit 7 clear); plus
// directory (bit 4), plus volume (bit 3).
constexpr std::uint8_t ISOFS_ATTR_FILE = 0x20;
constexpr std::uint8_t ISOFS_ATTR_DIRECTORY = 0x30;
constexpr std::uint8_t ISOFS_ATTR_VOLUME_ROOT = 0x38;

// One client request with its result on its way through the server: built by
// the communication task from the request, checked there, carried out by the
// file task, then asked for its response. One thread holds it at a time; the
// IPC message that carries the pointer is the hand-over.
class ISOFSCommand {
public:
    virtual ~ISOFSCommand() = default;
    ISOFSCommand(const ISOFSCommand&) = delete;
    ISOFSCommand& operator=(const ISOFSCommand&) = delete;

    // The request's own fields agree (declared lengths match what arrived,
    // enumerated values in range).
    virtual bool IsRequestValid() const = 0;
    // The response to the request: the command's own when the error code is
    // 0, else the 8-byte error response. False, with no data, when the
    // response's buffer cannot be had.
    virtual bool BuildResponse(ISOProcessDataMessage& response) const = 0;
    bool BuildErrorResponse(ISOProcessDataMessage& response) const;

    std::int32_t GetFunctionCode() const { return m_functionCode; }
    std::uint8_t GetTAN() const { return m_tan; }
    ISOFSClient* GetClient() const { return m_client; }
    std::int32_t GetErrorCode() const { return m_errorCode; }
    void SetErrorCode(std::int32_t errorCode) { m_errorCode = errorCode; }
    bool IsResponseSent() const { return m_responseSent; }
    void SetResponseSent(bool sent) { m_responseSent = sent; }

protected:
    ISOFSCommand(std::int32_t functionCode, std::uint8_t tan, ISOFSClient* client)
        : m_functionCode(functionCode), m_tan(tan), m_client(client)
    {
    }

    // Request fields; bytes past the end of the request read as 0.
    static std::uint8_t RequestByte(const ISOProcessDataMessage& request, std::size_t offset);
    static std::uint16_t RequestU16(const ISOProcessDataMessage& request, std::size_t offset);
    static std::uint32_t RequestU32(const ISOProcessDataMessage& request, std::size_t offset);
    // A variable-length field after a header of `header` bytes: a single-frame
    // request (8 bytes) gives the declared length when it fits, anything else
    // gives every byte after the header, whatever was declared; the caller's
    // IsRequestValid compares. Bytes are kept as they came.
    static std::string TakeField(const ISOProcessDataMessage& request, std::size_t header, std::uint16_t declared);
    // Sizes the response, writes function code, TAN and error code and fills
    // the rest with 0xFF; null when the buffer cannot be had.
    std::uint8_t* StartResponse(ISOProcessDataMessage& response, std::uint32_t length) const;

private:
    std::int32_t m_functionCode;
    std::uint8_t m_tan;
    ISOFSClient* m_client;
    std::int32_t m_errorCode = ISOFS_SUCCESS;
    bool m_responseSent = false;
};

// A command whose request carries one path: the communication task resolves
// it against the client's current directory and puts the resolved path in its
// place.
class ISOFSPathCommand : public ISOFSCommand {
public:
    const std::string& GetPath() const { return m_path; }
    std::uint16_t GetDeclaredPathLength() const { return m_declaredLength; }
    // Replaces the path by the resolved one; the declared length follows.
    void SetPath(const std::string& resolved);
    // The path taken equals the declared length, which is not 0.
    bool IsRequestValid() const override;

protected:
    using ISOFSCommand::ISOFSCommand;
    void TakePath(const ISOProcessDataMessage& request, std::size_t header, std::size_t lengthOffset);

    std::string m_path;
    std::uint16_t m_declaredLength = 0;
};

// Little-endian field writers for responses.
void ISOFSPutU16(std::uint8_t* at, std::uint16_t value);
void ISOFSPutU32(std::uint8_t* at, std::uint32_t value);
