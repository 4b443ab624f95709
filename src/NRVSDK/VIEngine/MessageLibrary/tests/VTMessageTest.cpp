/*
 * Checks the message classes byte by byte: limits of the readers and writers, fixed layouts,
 * buffer growth and copying. Small messages have a built-in capacity of 40 bytes, whereas large
 * ones have no buffer until they are filled, and both are used through the VTMessage interface.
 * Two helpers carry most tests: one fills a small message from a list, the other returns the bytes
 * within the message length for comparison. Error text is part of the contract, so an output
 * capture is opened before the calls whose messages, or silence, are compared.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "MessageLibrary/VTMessage.hpp"
#include "TestSupport/OutputCapture.hpp"

namespace {

// Stops at the message length and not at the buffer size, so spare capacity does not enter a
// comparison. A message without a buffer gives an empty vector.
std::vector<std::uint8_t> Bytes(const VTMessage& m)
{
    const std::uint8_t* b = m.GetBuffer();
    return b ? std::vector<std::uint8_t>(b, b + m.GetMessageLength()) : std::vector<std::uint8_t>{};
}

// Takes the bytes by value so that callers can pass a plain list. A failed fill is reported here,
// but the test goes on with the message.
VTSmallMessage Filled(std::vector<std::uint8_t> bytes)
{
    VTSmallMessage m;
    EXPECT_TRUE(m.SetData(bytes.data(), static_cast<std::uint32_t>(bytes.size()), VT_MSG_KIND_ECU_TO_VT));
    return m;
}

TEST(VTMessage, FreshMessages)
{
    VTSmallMessage small;
    EXPECT_EQ(small.GetMessageLength(), 8u);
    EXPECT_EQ(small.GetKind(), 0);
    EXPECT_EQ(small.GetSource(), 256u);
    EXPECT_TRUE(small.IsSmall());
    // The length of 8 is the part in use; the 40 bytes behind it are all readable and start as
    // zeros.
    ASSERT_EQ(small.GetBufferSize(), 40u);
    EXPECT_EQ(std::vector<std::uint8_t>(small.GetBuffer(), small.GetBuffer() + 40), std::vector<std::uint8_t>(40, 0));

    testsupport::OutputCapture capture;
    // One byte over the capacity is refused and the old length stays. The empty capture at the end
    // shows that this refusal prints nothing.
    EXPECT_FALSE(small.SetMessageLength(41));
    EXPECT_EQ(small.GetMessageLength(), 8u);
    EXPECT_TRUE(small.SetMessageLength(40));

    // A large message has no buffer until it is filled: every accessor is quiet.
    VTLargeMessage large;
    EXPECT_FALSE(large.IsSmall());
    EXPECT_EQ(large.GetBuffer(), nullptr);
    EXPECT_EQ(large.GetUSHRT(0), 0);
    large.SetULONG(0, 1);
    EXPECT_EQ(large.GetDataAt(0), nullptr);
    EXPECT_EQ(capture.Text(), "");
}

// The limit is the message length of 8, and a value must fit completely: GetUSHRT(6) uses bytes 6
// and 7, while GetUSHRT(7) would need byte 8 and gives 0 with an error line.
TEST(VTMessage, ReadersCheckTheLength)
{
    const VTSmallMessage m = Filled({0xA8, 0x34, 0x12, 0xFF, 0xD0, 0xC0, 0xB0, 0xA0});
    struct Case {
        const char* name;
        // Results are widened to 32 bits so that one table holds all types. This also exposes the
        // sign: byte 0xA0 read by GetCHAR becomes 0xFFFFFFA0.
        std::function<std::uint32_t()> read;
        std::uint32_t value;
        const char* error;
    };
    const Case cases[] = {
        {"GetUCHAR(7)", [&] { return m.GetUCHAR(7); }, 0xA0, ""},
        {"GetUCHAR(8)", [&] { return m.GetUCHAR(8); }, 0,
         "VT: ERROR - read past end of buffer in VTMessage::GetUCHAR()\n"},
        {"GetCHAR(7)", [&] { return static_cast<std::uint32_t>(m.GetCHAR(7)); }, 0xFFFFFFA0, ""},
        {"GetUSHRT(1)", [&] { return m.GetUSHRT(1); }, 0x1234, ""},
        {"GetUSHRT(6)", [&] { return m.GetUSHRT(6); }, 0xA0B0, ""},
        {"GetUSHRT(7)", [&] { return m.GetUSHRT(7); }, 0,
         "VT: ERROR - read past end of buffer in VTMessage::GetUSHRT()\n"},
        {"GetSHRT(7)", [&] { return static_cast<std::uint32_t>(m.GetSHRT(7)); }, 0,
         "VT: ERROR - read past end of buffer in VTMessage::GetSHRT()\n"},
        {"ReadSHRT(6)", [&] { return static_cast<std::uint32_t>(m.ReadSHRT(6)); }, 0xFFFFA0B0, ""},
        {"GetULONG(4)", [&] { return m.GetULONG(4); }, 0xA0B0C0D0, ""},
        {"GetULONG(5)", [&] { return m.GetULONG(5); }, 0,
         "VT: ERROR - read past end of buffer in VTMessage::GetULONG()\n"},
        {"GetLONG(0xFFFFFFFF)", [&] { return static_cast<std::uint32_t>(m.GetLONG(0xFFFFFFFF)); }, 0,
         "VT: ERROR - read past end of buffer in VTMessage::GetLONG()\n"},
        {"GetFLOAT(5)", [&] { return static_cast<std::uint32_t>(m.GetFLOAT(5)); }, 0,
         "VT: ERROR - read past end of buffer in VTMessage::GetFLOAT()\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture per case keeps the error text of one read out of the next.
        testsupport::OutputCapture capture;
        EXPECT_EQ(c.read(), c.value);
        EXPECT_EQ(capture.Text(), c.error);
    }

    EXPECT_EQ(m.GetCommand(), 0xA8);
    EXPECT_EQ(m.GetObjectId(), 0x1234);
    VTSmallMessage two = Filled({0xA0, 0x55});
    // The id takes bytes 1 and 2. With a length of 2 the second one is missing, and 0xFFFF is
    // returned instead of half an id.
    EXPECT_EQ(two.GetObjectId(), 0xFFFF);
    EXPECT_EQ(two.GetDataAt(1)[0], 0x55);
    // An offset equal to the length is already outside.
    EXPECT_EQ(two.GetDataAt(2), nullptr);

    VTSmallMessage f;
    f.SetFLOAT(0, 1.5f);
    // 1.5f is 0x3F800000 plus 0x00400000, that is 0x3FC00000, so with the low byte first 0x3F is
    // at offset 3.
    EXPECT_EQ(Bytes(f)[3], 0x3F);
    EXPECT_EQ(f.GetFLOAT(0), 1.5f);
}

// The writers test against the length of 8 too, although the buffer has 40 bytes. A rejected write
// leaves no partial result: after SetUSHRT(7) byte 7 is still the 0xBE written before it.
TEST(VTMessage, WritersCheckTheLength)
{
    VTSmallMessage m;
    testsupport::OutputCapture capture;
    m.SetUSHRT(6, 0xBEEF);
    m.SetUSHRT(7, 0x1111);
    m.SetLONG(5, -1);
    m.SetCHAR(8, 1);
    EXPECT_EQ(capture.Text(), "VT: ERROR - write past end of buffer in VTMessage::SetUSHRT()\n"
                              "VT: ERROR - write past end of buffer in VTMessage::SetLONG()\n"
                              "VT: ERROR - write past end of buffer in VTMessage::SetCHAR()\n");
    EXPECT_EQ(Bytes(m), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0xEF, 0xBE}));
}

TEST(VTMessage, FixedLayoutWriters)
{
    struct Case {
        const char* name;
        // A plain function pointer suffices because the lambdas capture nothing. Taking VTMessage&
        // lets the same writer run on a small and a large message.
        void (*write)(VTMessage&);
        std::vector<std::uint8_t> bytes;
        std::int32_t kind;
    };
    const Case cases[] = {
        {"pointing", [](VTMessage& m) { m.SetPointingMessage(0x0102, 0x0304, 1); },
         {0x13, 0x02, 0x01, 0x04, 0x03, 0x01, 0xFF, 0xFF}, 1},
        {"key press", [](VTMessage& m) { m.SetKeyPressMessage(0x11223344, 7); },
         {0x14, 0x44, 0x33, 0x22, 0x11, 0x07, 0xFF, 0xFF}, 1},
        {"key press with destination",
         [](VTMessage& m) {
             m.SetKeyPressMessage(5, 1);
             m.SetKeyPressPrintScreenDest(0x26, 0x80);
         },
         {0x14, 0x05, 0, 0, 0, 0x01, 0x26, 0x80}, 1},
        {"trouble code command", [](VTMessage& m) { m.SetDTCStatusCommand(1); },
         {0x68, 0x01, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}, 1},
        {"trouble code", [](VTMessage& m) { m.SetDTCStatusMessage(2, 0x0007F123, 9); },
         {0x68, 0x02, 0x23, 0xF1, 0x07, 0x00, 0x09, 0xEE}, 1},
        {"change attribute", [](VTMessage& m) { m.SetChangeAttributeMessage(0, 202, 2); },
         {0xAF, 0x00, 0x00, 202, 0x02, 0, 0, 0}, 4},
        {"enable", [](VTMessage& m) { m.SetEnableDisableObjectMessage(0x1234, 1); },
         {0xA1, 0x34, 0x12, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}, 4},
        {"numeric value", [](VTMessage& m) { m.SetChangeNumericValueMessage(0x1234, 0xA0B0C0D0); },
         {0xA8, 0x34, 0x12, 0xFF, 0xD0, 0xC0, 0xB0, 0xA0}, 4},
        {"active mask", [](VTMessage& m) { m.SetChangeActiveMaskMessage(0x0102, 0x0304); },
         {0xAD, 0x02, 0x01, 0x04, 0x03, 0xFF, 0xFF, 0xFF}, 1},
    };
    const std::vector<std::uint8_t> old(20, 0xEE);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A used message: bytes a writer does not name keep their content.
        VTSmallMessage small;
        // Starts with length 20 and kind 3, neither of which is expected afterwards, so a writer
        // that forgot to set its length or kind would be caught.
        ASSERT_TRUE(small.SetData(old.data(), 20, 3));
        c.write(small);
        EXPECT_EQ(Bytes(small), c.bytes);
        EXPECT_EQ(small.GetKind(), c.kind);

        VTLargeMessage large;
        // Filled with 8 bytes on purpose: the buffer is large enough for the layouts, so it need
        // not grow, and growing by length would replace the old 0xEE bytes with zeros.
        ASSERT_TRUE(large.SetData(old.data(), 8, 3));
        c.write(large);
        EXPECT_EQ(Bytes(large), c.bytes);
        EXPECT_EQ(large.GetKind(), c.kind);
    }
}

// Reads back what the layout writers produced, then shows that a reader which fails leaves the
// caller's variables unchanged.
TEST(VTMessage, LayoutReaders)
{
    VTSmallMessage m;
    m.SetPointingMessage(640, 100, 0xFF);
    std::uint16_t x = 0, y = 0;
    // The last value comes back signed, so the stored byte 0xFF is returned as -1.
    EXPECT_EQ(m.GetPointingMessage(x, y), -1);
    EXPECT_EQ(x, 640);
    EXPECT_EQ(y, 100);

    m.SetKeyPressMessage(0x01020304, 6);
    std::uint32_t key = 0;
    std::uint8_t keyByte = 0;
    EXPECT_TRUE(m.GetKeyPressMessage(key));
    EXPECT_TRUE(m.GetKeyPressKey(keyByte));
    EXPECT_EQ(key, 0x01020304u);
    EXPECT_EQ(keyByte, 6);

    m.SetDTCStatusMessage(2, 123456, 31);
    std::uint8_t command = 0, fmi = 0;
    std::uint32_t spn = 0;
    EXPECT_TRUE(m.GetDTCStatusMessage(command, spn, fmi));
    EXPECT_EQ(command, 2);
    EXPECT_EQ(spn, 123456u);
    EXPECT_EQ(fmi, 31);

    testsupport::OutputCapture capture;
    m.SetDTCStatusMessage(5, 0, 0);
    // Reset from the earlier 2, so that the check for 0 below proves the failed read wrote
    // nothing.
    command = 0;
    EXPECT_FALSE(m.GetDTCStatusMessage(command, spn, fmi));
    EXPECT_EQ(command, 0);
    EXPECT_EQ(capture.Text(), "VT: ERROR - invalid cmdId (5) in VTMessage::GetDTCStatusMessage()\n");

    capture.Clear();
    // Five bytes hold both coordinates but not the value at offset 5. The reader returns 0 and
    // leaves x at 9 instead of filling in half the result.
    VTSmallMessage shortOne = Filled({0x13, 1, 2, 3, 4});
    x = y = 9;
    EXPECT_EQ(shortOne.GetPointingMessage(x, y), 0);
    EXPECT_EQ(x, 9);
    std::uint16_t id = 0;
    // This reader needs just bytes 1 and 2 and does not look at the command byte, which is 0x13
    // here.
    EXPECT_TRUE(shortOne.GetSoftKeyPressMessage(id));
    EXPECT_EQ(id, 0x0201);
    std::uint8_t a = 0, b = 0;
    EXPECT_FALSE(shortOne.GetKeyPressPrintScreenDest(a, b));
    EXPECT_EQ(capture.Text(), "VT: ERROR - read past end of buffer in VTMessage::GetPointingMessage()\n"
                              "VT: ERROR - read past end of buffer in VTMessage::GetKeyPressPrintScreenDest()\n");
}

// Two ways to grow behave differently: SetMessageLength starts over with zeros, while WriteBytes
// carries the existing content along.
TEST(VTMessage, LargeBuffersGrowZeroedAndWriteBytesKeepsContent)
{
    VTLargeMessage m;
    const std::uint8_t first[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(m.SetData(first, 8, VT_MSG_KIND_ECU_TO_VT));
    EXPECT_EQ(m.GetBufferSize(), 8u);

    // Growing by length alone drops the old bytes; the new buffer reads as zeros.
    ASSERT_TRUE(m.SetMessageLength(100));
    EXPECT_EQ(m.GetBufferSize(), 100u);
    EXPECT_EQ(Bytes(m), std::vector<std::uint8_t>(100, 0));
    // Shrinking keeps the buffer.
    ASSERT_TRUE(m.SetMessageLength(4));
    EXPECT_EQ(m.GetBufferSize(), 100u);
    m.Clear();
    // Clear gives up the buffer as well as the length, which returns the message to its unfilled
    // state.
    EXPECT_EQ(m.GetBuffer(), nullptr);
    EXPECT_EQ(m.GetMessageLength(), 0u);

    // WriteBytes past the length keeps what the message had and zero-fills the gap.
    const std::uint8_t tail[3] = {0xAA, 0xBB, 0xCC};
    VTLargeMessage grown;
    ASSERT_TRUE(grown.SetData(first, 8, VT_MSG_KIND_ECU_TO_VT));
    // The new length is 200 + 3 = 203; bytes 0 to 7 stay, 8 to 199 become zero and the tail
    // follows.
    grown.WriteBytes(200, tail, 3);
    ASSERT_EQ(grown.GetMessageLength(), 203u);
    std::vector<std::uint8_t> expected(203, 0);
    std::memcpy(expected.data(), first, 8);
    std::memcpy(expected.data() + 200, tail, 3);
    EXPECT_EQ(Bytes(grown), expected);

    VTSmallMessage small = Filled({1, 2, 3});
    // Starts inside the message and runs past its end: byte 2 is overwritten and the length goes
    // from 3 to 5.
    small.WriteBytes(2, tail, 3);
    EXPECT_EQ(Bytes(small), (std::vector<std::uint8_t>{1, 2, 0xAA, 0xBB, 0xCC}));
    small.WriteBytes(39, tail, 2);  // would need 41 bytes
    // Offset plus count wraps to 1 in 32 bits, so a limit check on that sum alone would let this
    // through. The write must have no effect, like the one before and the one after it.
    small.WriteBytes(0xFFFFFFFF, tail, 2);
    small.WriteBytes(0, nullptr, 2);
    EXPECT_EQ(Bytes(small), (std::vector<std::uint8_t>{1, 2, 0xAA, 0xBB, 0xCC}));

    // SetData refuses a null source and keeps the message.
    EXPECT_FALSE(small.SetData(nullptr, 3, 1));
    EXPECT_EQ(Bytes(small), (std::vector<std::uint8_t>{1, 2, 0xAA, 0xBB, 0xCC}));
}

// Both classes are copied with source and bytes set to non-default values, so a field that was
// left out would show its initial value.
TEST(VTMessage, CopiesTakeBytesKindAndSource)
{
    VTSmallMessage small = Filled({0xA8, 1, 2});
    small.SetSource(17);
    VTSmallMessage copy(small);
    EXPECT_EQ(Bytes(copy), Bytes(small));
    EXPECT_EQ(copy.GetSource(), 17u);
    EXPECT_EQ(copy.GetKind(), VT_MSG_KIND_ECU_TO_VT);

    VTLargeMessage large;
    std::vector<std::uint8_t> pool(1000, 0x5A);
    ASSERT_TRUE(large.SetData(pool.data(), 1000, VT_MSG_KIND_ECU_TO_VT));
    large.SetSource(40);
    VTLargeMessage largeCopy(large);
    EXPECT_EQ(Bytes(largeCopy), pool);
    EXPECT_EQ(largeCopy.GetSource(), 40u);
    // Has no buffer before the assignment, so the assignment itself must provide room for the 1000
    // bytes.
    VTLargeMessage assigned;
    assigned = largeCopy;
    EXPECT_EQ(Bytes(assigned), pool);
}

}  // namespace
