#include "CANController/CanWireFrame.hpp"

std::array<std::uint8_t, LINUX_CAN_FRAME_SIZE> EncodeLinuxCanFrame(const CanWireFrame& frame)
{
    std::array<std::uint8_t, LINUX_CAN_FRAME_SIZE> out{};
    std::uint32_t id = (frame.id & 0x1FFFFFFFu) | LINUX_CAN_EFF_FLAG;
    for (int i = 0; i < 4; ++i)
        out[i] = std::uint8_t(id >> (8 * i));
    std::uint8_t len = frame.length > 8 ? 8 : frame.length;
    out[4] = len;
    for (std::size_t i = 0; i < len; ++i)
        out[8 + i] = frame.data[i];
    return out;
}

std::optional<CanWireFrame> DecodeLinuxCanFrame(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() != LINUX_CAN_FRAME_SIZE)
        return std::nullopt;
    std::uint32_t id = 0;
    for (int i = 0; i < 4; ++i)
        id |= std::uint32_t(bytes[i]) << (8 * i);
    if (!(id & LINUX_CAN_EFF_FLAG) || (id & (LINUX_CAN_RTR_FLAG | LINUX_CAN_ERR_FLAG)))
        return std::nullopt;
    if (bytes[4] > 8)
        return std::nullopt;
    CanWireFrame f;
    f.id = id & 0x1FFFFFFFu;
    f.length = bytes[4];
    for (std::size_t i = 0; i < f.length; ++i)
        f.data[i] = bytes[8 + i];
    return f;
}
