#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "VTPoolWriter/VTPoolWriterGraphics.hpp"
#include "VTGALTestSupport.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTObjectsTestSupport.hpp"

namespace vtobjects_test {

constexpr std::uint16_t kBusPool = 40;
constexpr std::uint16_t kProprietaryPool = VT_POOL_USER_SETTINGS;

inline std::vector<std::uint8_t> ChangeSize(std::uint16_t id, std::uint16_t width, std::uint16_t height)
{
    return {0xA6,
            static_cast<std::uint8_t>(id),
            static_cast<std::uint8_t>(id >> 8),
            static_cast<std::uint8_t>(width),
            static_cast<std::uint8_t>(width >> 8),
            static_cast<std::uint8_t>(height),
            static_cast<std::uint8_t>(height >> 8),
            0xFF};
}

// An object's record as its Emit writes it, id and type first.
inline vtpoolwriter::Bytes Record(VTObject& object)
{
    vtpoolwriter::Bytes bytes(object.GetSerializedSize());
    if (bytes.size() < 3)
        return {};
    bytes[0] = static_cast<std::uint8_t>(object.GetObjectId());
    bytes[1] = static_cast<std::uint8_t>(object.GetObjectId() >> 8);
    bytes[2] = object.GetType();
    const std::uint32_t written = object.Emit(bytes.data() + 3);
    EXPECT_EQ(written + 3, bytes.size()) << "object " << object.GetObjectId();
    return bytes;
}

} // namespace vtobjects_test
