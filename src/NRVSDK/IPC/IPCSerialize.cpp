#include "IPC/IPCSerialize.hpp"

#include <cstring>

#include "OSWrapper/StatusCodes.hpp"

IPCSerialize::IPCSerialize(void* buffer, std::size_t size)
    : m_start(static_cast<std::uint8_t*>(buffer)),
      m_cursor(m_start),
      m_remaining(buffer ? size : 0)
{
}

std::uint32_t IPCSerialize::WriteBytes(const void* source, std::size_t length)
{
    if (length > m_remaining || (length > 0 && source == nullptr))
        return SC_BUFFER_TOO_SMALL;
    if (length > 0)
        std::memcpy(m_cursor, source, length);
    m_cursor += length;
    m_remaining -= length;
    return SC_SUCCESS;
}

std::uint32_t IPCSerialize::ReadBytes(void* destination, std::size_t length, bool advance)
{
    if (length > m_remaining || (length > 0 && destination == nullptr))
        return SC_BUFFER_TOO_SMALL;
    if (length > 0)
        std::memcpy(destination, m_cursor, length);
    if (advance) {
        m_cursor += length;
        m_remaining -= length;
    }
    return SC_SUCCESS;
}

std::uint32_t IPCSerialize::WriteUInt32(std::uint32_t value) { return WriteBytes(&value, 4); }
std::uint32_t IPCSerialize::ReadUInt32(std::uint32_t* destination) { return ReadBytes(destination, 4); }
std::uint32_t IPCSerialize::ReadUInt8(std::uint8_t* destination) { return ReadBytes(destination, 1); }

std::uint32_t IPCSerialize::WriteString(const std::string& text)
{
    // Readers of the records take at most 100 characters: a longer text is
    // refused whole rather than stored cut, which would read back as success.
    if (text.size() > MAX_STRING_LENGTH)
        return SC_PARAMETER_ERROR;
    const auto length = static_cast<std::uint32_t>(text.size());
    if (std::uint32_t status = WriteUInt32(length); status != SC_SUCCESS)
        return status;
    return WriteBytes(text.data(), length);
}

std::uint32_t IPCSerialize::ReadString(std::string& text)
{
    std::uint32_t length = 0;
    if (std::uint32_t status = ReadUInt32(&length); status != SC_SUCCESS)
        return status;
    // A length the buffer cannot hold is cut to what remains, so a damaged
    // length word cannot make a huge text.
    text.assign(length > m_remaining ? m_remaining : length, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint8_t c = 0;
        if (std::uint32_t status = ReadUInt8(&c); status != SC_SUCCESS)
            return status;
        text[i] = char(c);
    }
    return length > text.size() ? std::uint32_t(SC_BUFFER_TOO_SMALL) : std::uint32_t(SC_SUCCESS);
}
