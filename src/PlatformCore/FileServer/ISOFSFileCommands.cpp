#include "FileServer/ISOFSFileCommands.hpp"

#include "ISOBUSHandler/ISOProcessDataMessage.hpp"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
constexpr std::size_t kOpenHeader = 5;
constexpr std::size_t kWriteHeader = 5;
}  // namespace

ISOFSCmdOpenFile::ISOFSCmdOpenFile(ISOFSClient* client, const ISOProcessDataMessage& request)
    : ISOFSPathCommand(ISOFS_FC_OPEN_FILE, RequestByte(request, 1), client), m_openFlags(RequestByte(request, 2))
{
    TakePath(request, kOpenHeader, 3);
}

bool ISOFSCmdOpenFile::BuildResponse(ISOProcessDataMessage& response) const
{
    if (GetErrorCode() != ISOFS_SUCCESS)
        return BuildErrorResponse(response);
    std::uint8_t* data = StartResponse(response, 8);
    if (data == nullptr)
        return false;
    data[3] = m_newHandle;
    data[4] = m_attributes;
    return true;
}

ISOFSHandleCommand::ISOFSHandleCommand(std::int32_t functionCode, ISOFSClient* client,
                                       const ISOProcessDataMessage& request)
    : ISOFSCommand(functionCode, RequestByte(request, 1), client), m_handle(RequestByte(request, 2))
{
}

ISOFSCmdSeekFile::ISOFSCmdSeekFile(ISOFSClient* client, const ISOProcessDataMessage& request)
    : ISOFSHandleCommand(ISOFS_FC_SEEK_FILE, client, request),
      m_positionMode(RequestByte(request, 3)),
      m_offset(static_cast<std::int32_t>(RequestU32(request, 4)))
{
}

bool ISOFSCmdSeekFile::BuildResponse(ISOProcessDataMessage& response) const
{
    if (GetErrorCode() != ISOFS_SUCCESS)
        return BuildErrorResponse(response);
    std::uint8_t* data = StartResponse(response, 8);
    if (data == nullptr)
        return false;
    ISOFSPutU32(data + 4, m_position);
    return true;
}

ISOFSCmdReadFile::ISOFSCmdReadFile(ISOFSClient* client, const ISOProcessDataMessage& request)
    : ISOFSHandleCommand(ISOFS_FC_READ_FILE, client, request),
      m_count(RequestU16(request, 3)),
      m_reportHidden(RequestByte(request, 5))
{
}

bool ISOFSCmdReadFile::IsRequestValid() const
{
    return m_reportHidden == 0 || m_reportHidden == 1 || m_reportHidden == 0xFF;
}

void ISOFSCmdReadFile::SetData(std::unique_ptr<std::uint8_t[]> data, std::uint16_t count)
{
    m_data = std::move(data);
    m_count = count;
}

bool ISOFSCmdReadFile::BuildResponse(ISOProcessDataMessage& response) const
{
    if (GetErrorCode() != ISOFS_SUCCESS)
        return BuildErrorResponse(response);
    // A message of the bus carries 8 bytes at least; a short read is padded
    // with 0xFF like every other unused byte.
    std::uint8_t* data = StartResponse(response, std::max(8u, 5u + m_count));
    if (data == nullptr)
        return false;
    ISOFSPutU16(data + 3, m_count);
    if (m_count != 0 && m_data != nullptr)
        std::memcpy(data + 5, m_data.get(), m_count);
    return true;
}

ISOFSCmdWriteFile::ISOFSCmdWriteFile(ISOFSClient* client, const ISOProcessDataMessage& request)
    : ISOFSHandleCommand(ISOFS_FC_WRITE_FILE, client, request), m_count(RequestU16(request, 3))
{
    const std::string bytes = TakeField(request, kWriteHeader, m_count);
    m_receivedLength = bytes.size();
    if (bytes.empty() || bytes.size() != m_count)
        return;
    m_data.reset(new (std::nothrow) std::uint8_t[bytes.size()]);
    if (m_data != nullptr)
        std::memcpy(m_data.get(), bytes.data(), bytes.size());
}

bool ISOFSCmdWriteFile::BuildResponse(ISOProcessDataMessage& response) const
{
    if (GetErrorCode() != ISOFS_SUCCESS)
        return BuildErrorResponse(response);
    std::uint8_t* data = StartResponse(response, 8);
    if (data == nullptr)
        return false;
    ISOFSPutU16(data + 3, m_count);
    return true;
}

ISOFSCmdCloseFile::ISOFSCmdCloseFile(ISOFSClient* client, const ISOProcessDataMessage& request)
    : ISOFSHandleCommand(ISOFS_FC_CLOSE_FILE, client, request)
{
}

bool ISOFSCmdCloseFile::BuildResponse(ISOProcessDataMessage& response) const
{
    if (GetErrorCode() != ISOFS_SUCCESS)
        return BuildErrorResponse(response);
    return StartResponse(response, 8) != nullptr;
}
