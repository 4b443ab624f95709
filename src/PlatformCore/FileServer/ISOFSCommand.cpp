#include "FileServer/ISOFSCommand.hpp"

#include "ISOBUSHandler/ISOProcessDataMessage.hpp"

#include <cstring>

namespace {
// Every request that fits one CAN frame arrives as exactly this many bytes.
constexpr std::size_t kSingleFrame = 8;
constexpr std::uint32_t kErrorResponseLength = 8;
}  // namespace

void ISOFSPutU16(std::uint8_t* at, std::uint16_t value)
{
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void ISOFSPutU32(std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint8_t ISOFSCommand::RequestByte(const ISOProcessDataMessage& request, std::size_t offset)
{
    return offset < request.dataLength && request.GetData() != nullptr ? request.GetData()[offset] : 0;
}

std::uint16_t ISOFSCommand::RequestU16(const ISOProcessDataMessage& request, std::size_t offset)
{
    return static_cast<std::uint16_t>(RequestByte(request, offset) | (RequestByte(request, offset + 1) << 8));
}

std::uint32_t ISOFSCommand::RequestU32(const ISOProcessDataMessage& request, std::size_t offset)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= std::uint32_t(RequestByte(request, offset + i)) << (8 * i);
    return value;
}

std::string ISOFSCommand::TakeField(const ISOProcessDataMessage& request, std::size_t header,
                                    std::uint16_t declared)
{
    const std::size_t length = request.GetData() != nullptr ? request.dataLength : 0;
    if (length <= header)
        return {};
    const char* after = reinterpret_cast<const char*>(request.GetData()) + header;
    if (length == kSingleFrame && declared <= kSingleFrame - header)
        return std::string(after, declared);
    return std::string(after, length - header);
}

std::uint8_t* ISOFSCommand::StartResponse(ISOProcessDataMessage& response, std::uint32_t length) const
{
    if (response.SetDataLength(length) == 0)
        return nullptr;
    std::uint8_t* data = response.GetData();
    std::memset(data, 0xFF, length);
    data[0] = static_cast<std::uint8_t>(m_functionCode);
    data[1] = m_tan;
    data[2] = static_cast<std::uint8_t>(m_errorCode);
    return data;
}

bool ISOFSCommand::BuildErrorResponse(ISOProcessDataMessage& response) const
{
    return StartResponse(response, kErrorResponseLength) != nullptr;
}

void ISOFSPathCommand::SetPath(const std::string& resolved)
{
    m_path = resolved;
    m_declaredLength = static_cast<std::uint16_t>(resolved.size());
}

bool ISOFSPathCommand::IsRequestValid() const
{
    return m_declaredLength != 0 && m_path.size() == m_declaredLength;
}

void ISOFSPathCommand::TakePath(const ISOProcessDataMessage& request, std::size_t header, std::size_t lengthOffset)
{
    m_declaredLength = RequestU16(request, lengthOffset);
    m_path = TakeField(request, header, m_declaredLength);
}
