#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// A frame as it travels on a bus backend: 29-bit identifier, up to 8 bytes.
struct CanWireFrame {
    std::uint32_t id = 0;
    std::uint8_t length = 0;
    std::array<std::uint8_t, 8> data{};
};

// The Linux struct can_frame layout used on the UDP bridge: can_id (32-bit,
// little-endian here, flag bit 31 for an extended identifier), length, three
// padding bytes, eight data bytes.
constexpr std::size_t LINUX_CAN_FRAME_SIZE = 16;
constexpr std::uint32_t LINUX_CAN_EFF_FLAG = 0x80000000u;
constexpr std::uint32_t LINUX_CAN_RTR_FLAG = 0x40000000u;
constexpr std::uint32_t LINUX_CAN_ERR_FLAG = 0x20000000u;

std::array<std::uint8_t, LINUX_CAN_FRAME_SIZE> EncodeLinuxCanFrame(const CanWireFrame& frame);
// Only a well-formed extended data frame is accepted: anything else a peer
// sends (wrong size, length above 8, standard, remote or error frames) is
// refused so that nothing after this point has to distrust it.
std::optional<CanWireFrame> DecodeLinuxCanFrame(std::span<const std::uint8_t> bytes);
