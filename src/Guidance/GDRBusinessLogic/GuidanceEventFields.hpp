#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "BDC/BDC_ERID.hpp"
#include "GuidanceData/GuidanceMessages.hpp"
#include "IPC/IPCMessage.hpp"

// The fields the guidance pages' line events share (the name-and-id layout):
// a line's tag, 16 bytes at 32 after four unset bytes, and its name in a
// 25-byte slot at 48.
namespace GuidanceEventFields {

constexpr std::size_t TAG_OFFSET = offsetof(GuidanceEventNameIdMessage, Id);
constexpr std::size_t NAME_OFFSET = offsetof(GuidanceEventNameIdMessage, Name);
constexpr std::size_t NAME_SLOT = GUIDANCE_NAME_LENGTH + 1;

// All zero (no line) when the message is too short to hold a tag.
inline BDC_ERID TagOf(const IPCMessage& m)
{
    std::uint8_t id[16] = {};
    if (m.Bytes() != nullptr && TAG_OFFSET + sizeof id <= m.Size())
        std::memcpy(id, m.Bytes() + TAG_OFFSET, sizeof id);
    return BDC_ERID(id);
}

// Up to the slot's first zero byte, never past its end nor the message's.
inline std::string NameOf(const IPCMessage& m)
{
    if (m.Bytes() == nullptr || m.Size() <= NAME_OFFSET)
        return {};
    const std::size_t available = m.Size() - NAME_OFFSET;
    const char* text = reinterpret_cast<const char*>(m.Bytes() + NAME_OFFSET);
    return std::string(text, strnlen(text, available < NAME_SLOT ? available : NAME_SLOT));
}

}  // namespace GuidanceEventFields
