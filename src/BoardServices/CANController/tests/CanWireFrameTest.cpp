/*
 * Checks the conversion between CanWireFrame and the UDP bridge's datagram in both directions. The
 * first test encodes a frame, reads the bytes as the kernel's struct and then decodes them again.
 * The second feeds hand-built datagrams to the decoder, which must return a value for well-formed
 * extended data frames and an empty optional for the rest.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <linux/can.h>

#include "CANController/CanWireFrame.hpp"

// The kernel's own struct can_frame is the independent reference for the
// datagram layout of the UDP bridge.
TEST(CanWireFrame, EncodesTheKernelCanFrameLayout)
{
    CanWireFrame f;
    f.id = 0x18EEFF80;
    f.length = 8;
    f.data = {1, 2, 3, 4, 5, 6, 7, 8};
    auto bytes = EncodeLinuxCanFrame(f);
    // Keeps the memcpy below within the encoded bytes: both sides must be the same size.
    static_assert(sizeof(can_frame) == LINUX_CAN_FRAME_SIZE);
    can_frame k;
    std::memcpy(&k, bytes.data(), sizeof k);
    // The frame holds the bare 29-bit identifier and the encoder adds the extended flag, so
    // 0x18EEFF80 travels as 0x98EEFF80.
    EXPECT_EQ(k.can_id, 0x18EEFF80u | CAN_EFF_FLAG);
    EXPECT_EQ(k.len, 8);
    EXPECT_EQ(0, std::memcmp(k.data, f.data.data(), 8));

    auto back = DecodeLinuxCanFrame(bytes);
    ASSERT_TRUE(back);
    // Decoding must strip the flag again, or the round trip would not give back the same id.
    EXPECT_EQ(back->id, f.id);
    EXPECT_EQ(back->length, 8);
    EXPECT_EQ(back->data, f.data);
}

TEST(CanWireFrame, RefusesMalformedDatagrams)
{
    // The struct starts zeroed, so a case differs from a good frame just in its id and length.
    auto kernelFrame = [](std::uint32_t id, std::uint8_t len) {
        can_frame k{};
        k.can_id = id;
        k.len = len;
        std::vector<std::uint8_t> v(sizeof k);
        std::memcpy(v.data(), &k, sizeof k);
        return v;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool accepted;
    };
    // The sizes 15 and 17 bracket the accepted 16 bytes, and lengths 8 and 9 bracket the payload
    // limit.
    std::vector<Case> cases = {
        {"good extended frame", kernelFrame(0x0CF00400 | CAN_EFF_FLAG, 8), true},
        {"zero-length frame", kernelFrame(0x0CF00400 | CAN_EFF_FLAG, 0), true},
        {"length 9", kernelFrame(0x0CF00400 | CAN_EFF_FLAG, 9), false},
        {"length 255", kernelFrame(0x0CF00400 | CAN_EFF_FLAG, 255), false},
        {"standard identifier", kernelFrame(0x123, 8), false},
        {"remote frame", kernelFrame(0x0CF00400 | CAN_EFF_FLAG | CAN_RTR_FLAG, 0), false},
        {"error frame", kernelFrame(0x0CF00400 | CAN_EFF_FLAG | CAN_ERR_FLAG, 8), false},
        {"short datagram", std::vector<std::uint8_t>(15, 0), false},
        {"long datagram", std::vector<std::uint8_t>(17, 0), false},
        {"CAN FD sized datagram", std::vector<std::uint8_t>(72, 0), false},
        {"empty datagram", {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeLinuxCanFrame(c.bytes).has_value(), c.accepted) << c.what;
}
