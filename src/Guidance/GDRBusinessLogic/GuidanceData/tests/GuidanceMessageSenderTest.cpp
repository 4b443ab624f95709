/*
 * Sends guidance messages through a queue and compares the bytes that come out with images built
 * field by field at fixed offsets, so a shifted, resized or stray field shows up. The fixture
 * creates the queue before each test, the tests call GuidanceMessageSender's static functions on
 * it, and Receive takes the message back in the same thread. Expected bytes come from Expect or
 * from a zeroed buffer. The remaining tests check how a name fills its slot and when a send
 * answers false.
 */
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BDC/BDC_ERID.hpp"
#include "GuidanceData/GuidanceMessageSender.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "OSWrapper/MsgQ.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Receive(std::uint32_t queue)
{
    Bytes buffer(256);
    const int n = MsgQReceive(queue, buffer.data(), std::uint32_t(buffer.size()), 0);
    // The sign is tested before the cast, since size_t(-1) would ask resize for an enormous
    // vector. A failed receive thus becomes an empty result, which no expected message equals. The
    // 256 bytes exceed the longest message sent here, 96, so the length compared is the sender's
    // own.
    buffer.resize(n < 0 ? 0 : std::size_t(n));
    return buffer;
}

// The message a receiver must see: zeros everywhere but the header's type and
// length and the listed fields.
class Expect {
public:
    // Starting from zeros is what lets the comparison catch writes into padding or unused fields.
    // The length must be at least 8 to hold the two header words.
    Expect(std::uint32_t type, std::uint32_t length) : m_bytes(length, 0)
    {
        Put(0, type);
        Put(4, length);
    }
    // The width written is that of T, so callers name it: Put<std::uint8_t>(32, 0xAB) sets one
    // byte and leaves 33 to 35 at zero, while a bare literal would be an int and write four.
    // Nothing checks the range, so offset plus size must stay within the length given to the
    // constructor.
    template <typename T>
    Expect& Put(std::size_t offset, T value)
    {
        std::memcpy(m_bytes.data() + offset, &value, sizeof(T));
        return *this;
    }
    Expect& PutBytes(std::size_t offset, const void* data, std::size_t size)
    {
        std::memcpy(m_bytes.data() + offset, data, size);
        return *this;
    }
    const Bytes& bytes() const { return m_bytes; }

private:
    Bytes m_bytes;
};

// Consecutive values make a record copied from the wrong place or cut short visible: Pattern(56,
// 0x80) runs from 0x80 to 0xB7 with no byte repeated.
std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t first)
{
    std::vector<std::uint8_t> out(size);
    for (std::size_t i = 0; i < size; ++i)
        out[i] = std::uint8_t(first + i);
    return out;
}

class GuidanceMessageSenderTest : public ::testing::Test {
protected:
    // The capacity of four messages is what the full-queue test counts on. A new queue per test
    // keeps one test's leftovers out of the next.
    void SetUp() override { m_queue = MsgQCreate(4, 128); }
    std::uint32_t m_queue = 0;
};

TEST_F(GuidanceMessageSenderTest, EachSenderWritesItsLayoutAndNothingElse)
{
    using S = GuidanceMessageSender;
    const auto rec16 = Pattern(16, 0x10);
    const auto rec32 = Pattern(32, 0x40);
    const auto rec56 = Pattern(56, 0x80);
    const std::uint8_t idBytes[16] = {0x74, 0x30, 0x64, 0xCC, 0x98, 0xB3, 0xE1, 0x4B,
                                      0x90, 0xBA, 0x64, 0x76, 0xD7, 0x42, 0xFE, 0xC6};
    const BDC_ERID id(idBytes);
    const std::uint32_t q = m_queue;
    const std::uint32_t T = MT_GDR_UI_UPDATE;
    // The sends are stored as functions and run one at a time in the loop below; the 14 messages
    // would not fit together in a queue of four.
    struct Case {
        const char* sender;
        std::function<bool()> send;
        Expect expect;
    } cases[] = {
        {"UInt32", [&] { return S::SendUInt32Message(q, T, UI_HELMSURE_ENGAGE, -1, 0); },
         Expect(T, 24).Put<std::uint32_t>(20, 12)},
        {"EventUInt32", [&] { return S::SendEventUInt32Message(q, T, UI_SHIFT_STATE, 0, 0xA1B2C3D4, -1, 0); },
         Expect(T, 40).Put<std::uint32_t>(20, 7).Put<std::uint32_t>(32, 0xA1B2C3D4)},
        {"EventUInt16", [&] { return S::SendEventUInt16Message(q, T, UI_STEER_VALUE, 3, 0xBEEF, -1, 0); },
         Expect(T, 40).Put<std::uint32_t>(20, 14).Put<std::uint32_t>(24, 3).Put<std::uint16_t>(32, 0xBEEF)},
        {"EventUInt8", [&] { return S::SendEventUInt8Message(q, T, UI_SMOOTH_TIGHT_TURNS_STATE, 1, 0xAB, -1, 0); },
         Expect(T, 40).Put<std::uint32_t>(20, 62).Put<std::uint32_t>(24, 1).Put<std::uint8_t>(32, 0xAB)},
        {"EventBool", [&] { return S::SendEventBoolMessage(q, T, UI_TURN_PREDICTOR_ENABLE, 0, true, -1, 0); },
         Expect(T, 40).Put<std::uint32_t>(20, 21).Put<std::uint8_t>(32, 1)},
        {"EventFloat64", [&] { return S::SendEventFloat64Message(q, T, UI_TURN_RADIUS_VALUE, 2, -1.5, -1, 0); },
         Expect(T, 40).Put<std::uint32_t>(20, 63).Put<std::uint32_t>(24, 2).Put<double>(32, -1.5)},
        {"EventTwoFloat64",
         [&] {
             // Two doubles take 32 to 47, which makes the length 48 where the single-value events
             // have 40.
             return S::SendEventTwoFloat64Message(q, MT_GDR_UI_UPDATE_STRAIGHT_COMP, UI_A_LATLONG, 0, 48.1173,
                                                  11.5166667, -1, 0);
         },
         Expect(MT_GDR_UI_UPDATE_STRAIGHT_COMP, 48)
             .Put<std::uint32_t>(20, 141)
             .Put<double>(32, 48.1173)
             .Put<double>(40, 11.5166667)},
        {"EventUInt32UInt8",
         [&] { return S::SendEventUInt32UInt8Message(q, T, UI_QJ_ADV_SETTINGS_CHANGED, 256, 0x7F, -1, 0); },
         Expect(T, 48).Put<std::uint32_t>(20, 139).Put<std::uint32_t>(24, 256).Put<std::uint8_t>(28, 0x7F)},
        {"EventValue",
         [&] {
             // The value itself travels in the word at 24, so the expected image keeps 28 to 47 at
             // zero although the message is 48 long.
             return S::SendEventValueMessage(q, MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP, UI_CURVED_TRACK_RECORDING_MODE,
                                             CT_RECORDING_MODE_QJ, -1, 0);
         },
         Expect(MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP, 48).Put<std::uint32_t>(20, 134).Put<std::uint32_t>(24, 1)},
        {"EventNameId", [&] { return S::SendEventNameIdMessage(q, T, UI_DELETE_TRACK, 3, id, "North", -1, 0); },
         Expect(T, 76).Put<std::uint32_t>(20, 148).Put<std::uint32_t>(24, 3).PutBytes(32, idBytes, 16).PutBytes(48, "North",
                                                                                                           5)},
        {"EventRecordUInt32",
         [&] { return S::SendEventRecordUInt32Message(q, T, UI_MA_SEQUENCE_LIST, 4, rec32.data(), 0x01020304, -1, 0); },
         Expect(T, 80)
             .Put<std::uint32_t>(20, 100)
             .Put<std::uint32_t>(24, 4)
             .PutBytes(32, rec32.data(), 32)
             .Put<std::uint32_t>(64, 0x01020304)},
        {"EventRecordUInt8",
         [&] { return S::SendEventRecordUInt8Message(q, T, UI_MA_UPDATE_SEQUENCE, 5, rec32.data(), 0xEE, -1, 0); },
         Expect(T, 80)
             .Put<std::uint32_t>(20, 101)
             .Put<std::uint32_t>(24, 5)
             .PutBytes(32, rec32.data(), 32)
             .Put<std::uint8_t>(64, 0xEE)},
        {"EventLargeRecord",
         [&] {
             // The 56-byte record ends at 88, so the two words follow it without a gap and bring
             // the length to 96.
             return S::SendEventLargeRecordMessage(q, T, UI_MA_COLLISION_DETECTION_DETAILS, 6, rec56.data(), 7, 8, -1,
                                                   0);
         },
         Expect(T, 96)
             .Put<std::uint32_t>(20, 107)
             .Put<std::uint32_t>(24, 6)
             .PutBytes(32, rec56.data(), 56)
             .Put<std::uint32_t>(88, 7)
             .Put<std::uint32_t>(92, 8)},
        {"CalibrationCommand",
         [&] { return S::SendCalibrationCommandMessage(q, MT_COMP_QJ_CALIBRATION_COMMAND, rec16.data(), -1, 0); },
         Expect(MT_COMP_QJ_CALIBRATION_COMMAND, 36).PutBytes(20, rec16.data(), 16)},
    };
    // A refused send ends the test, because there would be no message for Receive to take. The
    // trace names the failing case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sender);
        ASSERT_TRUE(c.send());
        EXPECT_EQ(Receive(m_queue), c.expect.bytes());
    }
}

TEST_F(GuidanceMessageSenderTest, NamesAreCutAtTwentyFourCharactersAndZeroFilled)
{
    struct Case {
        std::string name;
        std::string sent;
    } cases[] = {
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", "ABCDEFGHIJKLMNOPQRSTUVWX"},
        {"Fives", "Fives"},
        {"", ""},
    };
    // The 30-letter name must arrive as its first 24 letters, A to X.
    for (const Case& c : cases) {
        ASSERT_TRUE(GuidanceMessageSender::SendEventNameIdMessage(m_queue, MT_GDR_UI_UPDATE, UI_SAVE_TRACK, 0,
                                                                  BDC_ERID(), c.name.c_str(), -1, 0));
        const Bytes got = Receive(m_queue);
        // The size is asserted first because the iterators below reach offset 73.
        ASSERT_EQ(got.size(), 76u);
        // The slot covers 48 to 72, 24 characters and a closing zero. Comparing all 25 bytes also
        // checks the fill: "Fives" must be followed by 20 zeros.
        Bytes name(got.begin() + 48, got.begin() + 73);
        Bytes expect(25, 0);
        std::memcpy(expect.data(), c.sent.data(), c.sent.size());
        EXPECT_EQ(name, expect) << c.name;
        EXPECT_EQ(Bytes(got.begin() + 32, got.begin() + 48), Bytes(16, 0)) << "the empty id travels as zeros";
    }
}

TEST_F(GuidanceMessageSenderTest, NullHandleAndFullQueueAnswerFalse)
{
    const std::uint8_t record[16] = {};
    EXPECT_FALSE(GuidanceMessageSender::SendUInt32Message(MSGQ_NULL_ID, MT_GDR_UI_UPDATE, 12, -1, 0));
    EXPECT_FALSE(GuidanceMessageSender::SendEventNameIdMessage(0, MT_GDR_UI_UPDATE, 148, 0, BDC_ERID(), "x", -1, 0));
    EXPECT_FALSE(GuidanceMessageSender::SendCalibrationCommandMessage(0, MT_COMP_QJ_CALIBRATION_COMMAND, record, -1, 0));
    // Four sends take up the whole queue, so the fifth has no place left.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(GuidanceMessageSender::SendEventValueMessage(m_queue, MT_GDR_UI_UPDATE, 1, 0, 0, 0));
    EXPECT_FALSE(GuidanceMessageSender::SendEventValueMessage(m_queue, MT_GDR_UI_UPDATE, 1, 0, 0, 0));
    // The count shows that the refused message neither entered the queue nor pushed out an earlier
    // one.
    EXPECT_EQ(MsgQGetCount(m_queue), 4);
}

}  // namespace
