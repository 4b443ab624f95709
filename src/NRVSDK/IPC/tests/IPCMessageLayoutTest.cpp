/*
 * Compares the raw memory of IPC message structs with byte vectors built word by word, so that a
 * moved field, a dirty filler byte or a wrong length fails a test. BytesOf takes the image of a
 * struct, while Header and Append build the expected one, low byte first, starting from the five
 * header words. The update message carries a pointer, so its size is computed and its fields are
 * copied out singly. The last test reads a message through an IPCMessage view instead. The tests
 * share no state.
 */
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "IPC/IPCMessage.hpp"

namespace {

template <typename T>
std::vector<std::uint8_t> BytesOf(const T& msg)
{
    // The copy takes filler bytes along with the fields, so a comparison succeeds only if the
    // builder cleared those too.
    std::vector<std::uint8_t> out(sizeof(T));
    std::memcpy(out.data(), &msg, sizeof(T));
    return out;
}

// Yields 20 bytes whatever length says: length is just the value of the second word. Callers
// append words or resize to reach the full message. The fifth word is fixed at zero.
std::vector<std::uint8_t> Header(std::uint32_t type, std::uint32_t length, std::uint32_t stamp = 0,
                                 std::uint32_t sender = 0)
{
    std::vector<std::uint8_t> b;
    for (std::uint32_t w : {type, length, stamp, sender, 0u})
        for (int i = 0; i < 4; ++i)
            b.push_back(std::uint8_t(w >> (8 * i)));
    return b;
}

// Stores the low byte first on any host, so 0x0000BEEF becomes EF BE 00 00.
void Append(std::vector<std::uint8_t>& b, std::uint32_t w)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(std::uint8_t(w >> (8 * i)));
}

TEST(IPCMessageLayout, HeaderWordsAreLittleEndianAtTheirOffsets)
{
    // The braces clear the fifth header word, which is not set below but is expected to be zero.
    IPCMessageHeader h{};
    h.MessageType = 0x02040001;
    h.MessageLength = 20;
    h.TimeStamp = 0xA1B2C3D4;
    h.SenderQueueId = 1003;
    EXPECT_EQ(BytesOf(h), Header(0x02040001, 20, 0xA1B2C3D4, 1003));
}

TEST(IPCMessageLayout, BuildersClearTheWholeMessage)
{
    auto m = IPCMakeMessage<IPCLongDataMessage>(0x02010029);
    std::vector<std::uint8_t> expect = Header(0x02010029, 64);
    // Grows the 20 header bytes to 64 with zeros, so the 44 bytes behind the header must all have
    // been cleared.
    expect.resize(64, 0);
    EXPECT_EQ(BytesOf(m), expect);
}

TEST(IPCMessageLayout, ValueMessagesPutTheValueAtByte20AndZeroTheRestOfTheWord)
{
    auto u8 = IPCMakeMessage<IPCUInt8Message>(0x0201006D);
    u8.Value = 1;
    auto expect = Header(0x0201006D, 24);
    // The byte lands at offset 20, and offsets 21 to 23 must read zero, which makes a full word of
    // value 1.
    Append(expect, 0x00000001);
    EXPECT_EQ(BytesOf(u8), expect);

    auto u16 = IPCMakeMessage<IPCUInt16Message>(0x02030010);
    u16.Value = 0xBEEF;
    expect = Header(0x02030010, 24);
    Append(expect, 0x0000BEEF);
    EXPECT_EQ(BytesOf(u16), expect);

    auto i32 = IPCMakeMessage<IPCInt32Message>(0x02030011);
    i32.Value = -2;
    expect = Header(0x02030011, 24);
    // -2 in 32-bit two's complement.
    Append(expect, 0xFFFFFFFE);
    EXPECT_EQ(BytesOf(i32), expect);

    auto f32 = IPCMakeMessage<IPCFloat32Message>(0x02030012);
    f32.Value = 1.5f;  // IEEE 754 single 0x3FC00000
    expect = Header(0x02030012, 24);
    Append(expect, 0x3FC00000);
    EXPECT_EQ(BytesOf(f32), expect);
}

TEST(IPCMessageLayout, Float64ValueIsAtByte24WithByte20Zero)
{
    auto m = IPCMakeMessage<IPCFloat64Message>(0x02030013);
    m.Value = -2.0;  // IEEE 754 double 0xC000000000000000
    auto expect = Header(0x02030013, 32);
    // The value starts at offset 24, a multiple of eight, so the word at 20 is filler and the
    // length is 24 + 8 = 32. The double follows with its low word first.
    Append(expect, 0);
    Append(expect, 0x00000000);
    Append(expect, 0xC0000000);
    EXPECT_EQ(BytesOf(m), expect);
}

TEST(IPCMessageLayout, RegistrationMessages)
{
    auto common = IPCMakeMessage<IPCCommonDataRegistrationMessage>(0x02040004);
    common.BasicMessage.Header.TimeStamp = 77;
    common.ConsumerQueueId = 1001;
    common.SubscribedType = 0x02030020;
    common.MinimumPeriod = 100;
    // A negative domain travels as its two's complement word: -16 is 0xFFFFFFF0 below.
    common.DomainId = -16;
    auto expect = Header(0x02040004, 36, 77);
    for (std::uint32_t w : {1001u, 0x02030020u, 100u, 0xFFFFFFF0u})
        Append(expect, w);
    EXPECT_EQ(BytesOf(common), expect);

    auto simple = IPCMakeMessage<IPCDataRegistrationMessage>(0x02040008);
    simple.ConsumerQueueId = 1002;
    simple.SubscribedType = 0x02040001;
    // Six words follow the header, 20 + 6 * 4 = 44. The last four are not set here and must stay
    // as the builder cleared them.
    expect = Header(0x02040008, 44);
    for (std::uint32_t w : {1002u, 0x02040001u, 0u, 0u, 0u, 0u})
        Append(expect, w);
    EXPECT_EQ(BytesOf(simple), expect);
}

TEST(IPCMessageLayout, TaskInfoAndAvailability)
{
    auto info = IPCMakeMessage<IPCTaskInfoMessage>(MT_TASK_INFO_RESPONSE);
    info.Item = 4;
    info.QueueId = 1007;
    info.Value = 250;
    // The literal type also pins the number behind the constant, since both sides of the link must
    // agree on it.
    auto expect = Header(0x02050006, 32);
    for (std::uint32_t w : {4u, 1007u, 250u})
        Append(expect, w);
    EXPECT_EQ(BytesOf(info), expect);

    auto avail = IPCMakeMessage<IPCAppsDataAvailabilityMessage>(MT_SYS_MGR_APPSDATA_AVAILABILITY);
    avail.State = 3;
    avail.Reason = 6;
    expect = Header(0x02040026, 64);
    Append(expect, 3);
    Append(expect, 6);
    expect.resize(64, 0);
    EXPECT_EQ(BytesOf(avail), expect);

    EXPECT_EQ(BytesOf(IPCMakeMessage<IPCEventMessage>(0x02010050)),
              [] {
                  auto e = Header(0x02010050, 44);
                  e.resize(44, 0);
                  return e;
              }());
}

TEST(IPCMessageLayout, UpdateMessageKeepsKeyAtByte20AndAPointerFromByte24)
{
    int object = 0;
    auto m = IPCMakeMessage<IPCDataObjectUpdateMessage>(0x02030020);
    m.Key = 0x02030020;
    m.DataObject = &object;
    auto bytes = BytesOf(m);
    // The size is 28 with 4-byte pointers and 32 with 8-byte ones. It is asserted because the
    // copies below read up to that end.
    ASSERT_EQ(bytes.size(), 24 + sizeof(void*));
    EXPECT_EQ(m.BasicMessage.Header.MessageLength, 24 + sizeof(void*));
    std::uint32_t key;
    std::memcpy(&key, bytes.data() + 20, 4);
    EXPECT_EQ(key, 0x02030020u);
    void* p;
    std::memcpy(&p, bytes.data() + 24, sizeof(p));
    EXPECT_EQ(p, &object);
}

TEST(IPCMessageView, ReadsPastTheEndOfAShortMessageAsZero)
{
    auto msg = IPCMakeMessage<IPCUInt32Message>(0x02030001);
    msg.Value = 0x11223344;
    // The second argument is the number of bytes received, and it bounds what the view may read.
    IPCMessage view(&msg, 24);
    EXPECT_EQ(view.Type(), 0x02030001u);
    EXPECT_EQ(view.Length(), 24u);
    EXPECT_EQ(view.Word(20), 0x11223344u);
    EXPECT_EQ(view.Word(24), 0u);  // beyond the 24 bytes that arrived
    // The task info message is 32 bytes long but 24 arrived: Item overlays the value at byte 20,
    // and the two words behind it are filled with zero.
    auto asLong = view.As<IPCTaskInfoMessage>();
    EXPECT_EQ(asLong.Item, 0x11223344u);
    EXPECT_EQ(asLong.QueueId, 0u);
    EXPECT_EQ(asLong.Value, 0u);
}

}  // namespace
