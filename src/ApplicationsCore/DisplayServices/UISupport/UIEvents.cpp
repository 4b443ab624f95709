#include "UISupport/UIEvents.hpp"

namespace {

constexpr std::int32_t kTerminalMessageSize = 8;

std::uint16_t U16(const std::uint8_t* b, int at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); }

std::uint32_t U32(const std::uint8_t* b, int at)
{
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

void Put16(std::uint8_t* b, int at, std::uint16_t v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* b, int at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

bool IsTerminalMessage(const std::uint8_t* bytes, std::int32_t length)
{
    return bytes != nullptr && length == kTerminalMessageSize;
}

// The announced text when all of it follows the header, else empty: a cut
// text would be shown as if it were the operator's whole entry.
std::string TextAfter(const std::uint8_t* bytes, std::int32_t length, std::int32_t header, std::uint32_t announced)
{
    if (static_cast<std::uint32_t>(length - header) < announced)
        return {};
    return std::string(reinterpret_cast<const char*>(bytes + header), announced);
}

}  // namespace

UIButtonActivationEvent::UIButtonActivationEvent(const std::uint8_t* bytes, std::int32_t length)
{
    if (!IsTerminalMessage(bytes, length))
        return;
    m_code = bytes[0];
    m_activation = bytes[1];
    m_objectId = U16(bytes, 2);
    m_parentId = U16(bytes, 4);
    m_keyNumber = bytes[6];
}

UINumberChangeEvent::UINumberChangeEvent(const std::uint8_t* bytes, std::int32_t length)
{
    if (!IsTerminalMessage(bytes, length))
        return;
    m_code = bytes[0];
    m_objectId = U16(bytes, 1);
    m_value = U32(bytes, 4);
}

void UINumberChangeEvent::Encode(std::uint16_t objectId, std::uint32_t value, std::uint8_t* buffer,
                                 std::int32_t length)
{
    if (!IsTerminalMessage(buffer, length))
        return;
    buffer[0] = 0x05;
    Put16(buffer, 1, objectId);
    buffer[3] = 0xFF;
    Put32(buffer, 4, value);
}

UIStringChangeEvent::UIStringChangeEvent(const std::uint8_t* bytes, std::int32_t length)
{
    if (bytes == nullptr || length < 4)
        return;
    m_code = bytes[0];
    m_objectId = U16(bytes, 1);
    m_text = TextAfter(bytes, length, 4, bytes[3]);
}

UIStringValueEvent::UIStringValueEvent(const std::uint8_t* bytes, std::int32_t length)
{
    if (bytes == nullptr || length < 5)
        return;
    m_code = bytes[0];
    m_objectId = U16(bytes, 1);
    m_text = TextAfter(bytes, length, 5, U16(bytes, 3));
}

UIESCEvent::UIESCEvent(const std::uint8_t* bytes, std::int32_t length)
{
    if (!IsTerminalMessage(bytes, length))
        return;
    m_code = bytes[0];
    m_objectId = U16(bytes, 1);
    m_errorCode = bytes[3];
}

UIEnableDisableResponseEvent::UIEnableDisableResponseEvent(const std::uint8_t* bytes, std::int32_t length)
{
    if (!IsTerminalMessage(bytes, length))
        return;
    m_code = bytes[0];
    m_objectId = U16(bytes, 1);
    m_state = bytes[3];
    m_errorCodes = bytes[4];
}

void UIEnableDisableResponseEvent::Encode(std::uint16_t objectId, std::uint8_t state, std::uint8_t errorCodes,
                                          std::uint8_t* buffer, std::int32_t length)
{
    if (!IsTerminalMessage(buffer, length))
        return;
    buffer[0] = 0xA1;
    Put16(buffer, 1, objectId);
    buffer[3] = state;
    buffer[4] = errorCodes;
    buffer[5] = buffer[6] = buffer[7] = 0xFF;
}

UINumberChangeResponseEvent::UINumberChangeResponseEvent(const std::uint8_t* bytes, std::int32_t length)
{
    if (!IsTerminalMessage(bytes, length))
        return;
    m_code = bytes[0];
    m_objectId = U16(bytes, 1);
    m_errorCodes = bytes[3];
    m_value = U32(bytes, 4);
}

void UINumberChangeResponseEvent::Encode(std::uint16_t objectId, std::uint8_t errorCodes, std::uint32_t value,
                                         std::uint8_t* buffer, std::int32_t length)
{
    if (!IsTerminalMessage(buffer, length))
        return;
    buffer[0] = 0xA8;
    Put16(buffer, 1, objectId);
    buffer[3] = errorCodes;
    Put32(buffer, 4, value);
}

UIContainerEvent::UIContainerEvent(const std::uint8_t* bytes, std::int32_t length)
{
    if (!IsTerminalMessage(bytes, length))
        return;
    m_code = bytes[0];
    m_objectId = U16(bytes, 1);
    m_attributeId = bytes[3];
    m_value = bytes[4];
}

UITimerEvent::UITimerEvent(const std::uint8_t* bytes, std::int32_t length)
{
    if (!IsTerminalMessage(bytes, length))
        return;
    m_timerId = U32(bytes, 0);
    m_time = U32(bytes, 4);
}
