#include "FileServer/ISOFSPathCommands.hpp"

#include "ISOBUSHandler/ISOProcessDataMessage.hpp"

#include <cstring>

ISOFSCmdGetCurrentDirectory::ISOFSCmdGetCurrentDirectory(ISOFSClient* client, const ISOProcessDataMessage& request)
    : ISOFSPathCommand(ISOFS_FC_GET_CURRENT_DIRECTORY, RequestByte(request, 1), client)
{
}

bool ISOFSCmdGetCurrentDirectory::BuildResponse(ISOProcessDataMessage& response) const
{
    if (GetErrorCode() != ISOFS_SUCCESS)
        return BuildErrorResponse(response);
    std::uint8_t* data = StartResponse(response, static_cast<std::uint32_t>(13 + m_path.size()));
    if (data == nullptr)
        return false;
    ISOFSPutU32(data + 3, m_totalSpace);
    ISOFSPutU32(data + 7, m_freeSpace);
    ISOFSPutU16(data + 11, static_cast<std::uint16_t>(m_path.size()));
    std::memcpy(data + 13, m_path.data(), m_path.size());
    return true;
}

ISOFSCmdChangeCurrentDirectory::ISOFSCmdChangeCurrentDirectory(ISOFSClient* client,
                                                               const ISOProcessDataMessage& request)
    : ISOFSPathCommand(ISOFS_FC_CHANGE_CURRENT_DIRECTORY, RequestByte(request, 1), client)
{
    TakePath(request, 4, 2);
}

bool ISOFSCmdChangeCurrentDirectory::BuildResponse(ISOProcessDataMessage& response) const
{
    if (GetErrorCode() != ISOFS_SUCCESS)
        return BuildErrorResponse(response);
    return StartResponse(response, 8) != nullptr;
}

ISOFSCmdMoveFile::ISOFSCmdMoveFile(ISOFSClient* client, const ISOProcessDataMessage& request)
    : ISOFSCommand(ISOFS_FC_MOVE_FILE, RequestByte(request, 1), client),
      m_modeFlags(RequestByte(request, 2)),
      m_sourceLength(RequestU16(request, 3)),
      m_destinationLength(RequestU16(request, 5))
{
    const std::size_t length = request.GetData() != nullptr ? request.dataLength : 0;
    const char* bytes = reinterpret_cast<const char*>(request.GetData());
    constexpr std::size_t kHeader = 7;
    if (length < kHeader + m_sourceLength)
        return;
    m_sourcePath.assign(bytes + kHeader, m_sourceLength);
    if (m_destinationLength != 0 && length >= kHeader + m_sourceLength + m_destinationLength)
        m_destinationPath.assign(bytes + kHeader + m_sourceLength, m_destinationLength);
}

bool ISOFSCmdMoveFile::IsRequestValid() const
{
    return m_sourceLength != 0 && m_destinationLength != 0 && m_sourcePath.size() == m_sourceLength &&
           m_destinationPath.size() == m_destinationLength;
}

bool ISOFSCmdMoveFile::BuildResponse(ISOProcessDataMessage& response) const
{
    return BuildErrorResponse(response);
}

void ISOFSCmdMoveFile::SetSourcePath(const std::string& resolved)
{
    m_sourcePath = resolved;
    m_sourceLength = static_cast<std::uint16_t>(resolved.size());
}

void ISOFSCmdMoveFile::SetDestinationPath(const std::string& resolved)
{
    m_destinationPath = resolved;
    m_destinationLength = static_cast<std::uint16_t>(resolved.size());
}

ISOFSCmdDeleteFile::ISOFSCmdDeleteFile(ISOFSClient* client, const ISOProcessDataMessage& request)
    : ISOFSPathCommand(ISOFS_FC_DELETE_FILE, RequestByte(request, 1), client), m_flags(RequestByte(request, 2))
{
    TakePath(request, 5, 3);
}

ISOFSCmdGetFileAttributes::ISOFSCmdGetFileAttributes(ISOFSClient* client, const ISOProcessDataMessage& request)
    : ISOFSPathCommand(ISOFS_FC_GET_FILE_ATTRIBUTES, RequestByte(request, 1), client)
{
    TakePath(request, 4, 2);
}

bool ISOFSCmdGetFileAttributes::BuildResponse(ISOProcessDataMessage& response) const
{
    if (GetErrorCode() != ISOFS_SUCCESS)
        return BuildErrorResponse(response);
    std::uint8_t* data = StartResponse(response, 8);
    if (data == nullptr)
        return false;
    data[3] = static_cast<std::uint8_t>(m_attributes);
    ISOFSPutU32(data + 4, m_size);
    return true;
}

ISOFSCmdSetFileAttributes::ISOFSCmdSetFileAttributes(ISOFSClient* client, const ISOProcessDataMessage& request)
    : ISOFSPathCommand(ISOFS_FC_SET_FILE_ATTRIBUTES, RequestByte(request, 1), client),
      m_attributes(RequestByte(request, 2))
{
    TakePath(request, 5, 3);
}

ISOFSCmdGetFileDateAndTime::ISOFSCmdGetFileDateAndTime(ISOFSClient* client, const ISOProcessDataMessage& request)
    : ISOFSPathCommand(ISOFS_FC_GET_FILE_DATE_AND_TIME, RequestByte(request, 1), client)
{
    TakePath(request, 4, 2);
}

ISOFSCmdInitializeVolume::ISOFSCmdInitializeVolume(ISOFSClient* client, const ISOProcessDataMessage& request)
    : ISOFSPathCommand(ISOFS_FC_INITIALIZE_VOLUME, RequestByte(request, 1), client),
      m_space(RequestU32(request, 2)),
      m_volumeFlags(RequestByte(request, 6))
{
    constexpr std::size_t kHeader = 9;
    const std::size_t length = request.GetData() != nullptr ? request.dataLength : 0;
    if (length < kHeader)
        return;
    m_declaredLength = RequestU16(request, 7);
    m_path.assign(reinterpret_cast<const char*>(request.GetData()) + kHeader, length - kHeader);
}
