/*
 * Checks the message classes of both sets against literal frame bytes. The outgoing cases fill a
 * message through its setters and compare the resulting bytes and length; the received cases build
 * a frame, hand it to the class and compare the decoded fields and the validity. Further cases
 * cover the assertion raised for a frame of the wrong set or type, and the display rate, whose raw
 * number, scale and unit code are combined into a number with a unit and a representation.
 */
#include "CAN_Messages/CAN_60Type136_RequestMessages_T.hpp"
#include "CAN_Messages/CAN_60Type137_RequestPeriodicMessages_T.hpp"
#include "CAN_Messages/CAN_60Type1_TargetRate_T.hpp"
#include "CAN_Messages/CAN_60Type20_DisplayRate_T.hpp"
#include "CAN_Messages/CAN_60Type4_MeterRate_T.hpp"
#include "CAN_Messages/CAN_60Type5_AverageActualRate_T.hpp"
#include "CAN_Messages/CAN_60Type6_MeterMode_T.hpp"
#include "CAN_Messages/CAN_60Type7_MapRate_T.hpp"
#include "CAN_Messages/CAN_60Type8_SpeedDistance_T.hpp"
#include "CAN_Messages/CAN_61Type129_RequestMachineInfo_T.hpp"
#include "CAN_Messages/CAN_61Type130_RequestImplementConfig_T.hpp"
#include "CAN_Messages/CAN_61Type131_RequestImplementWidth_T.hpp"
#include "CAN_Messages/CAN_61Type132_RequestMeterConfig_T.hpp"
#include "CAN_Messages/CAN_61Type133_RequestMaterialId_T.hpp"
#include "CAN_Messages/CAN_61Type134_RequestMessages_T.hpp"
#include "CAN_Messages/CAN_61Type1_MachineInfo_T.hpp"
#include "CAN_Messages/CAN_61Type2_ImplementConfig_T.hpp"
#include "CAN_Messages/CAN_61Type3_ImplementWidth_T.hpp"
#include "CAN_Messages/CAN_61Type4_MeterConfig_T.hpp"
#include "CAN_Messages/CAN_61Type5_MaterialId_T.hpp"
#include "CAN_Messages/CAN_61Type6_MeterConfigExt_T.hpp"
#include "Frames.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "RepresentationSystem/Representation.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "TestSupport/AssertionRecorder.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

#include <gtest/gtest.h>

namespace {

using ByteVector = std::vector<std::uint8_t>;

TEST(CANOutgoingMessages, RequestsGoOutWithTheirTypeAndLength)
{
    struct Case {
        const char* name;
        // Held as the base class by value, so only the frame part of each message is kept. That is
        // all the checks below need, and it lets different classes share one table.
        CAN_MessageBase message;
        ByteVector bytes;
    };
    CAN_61Type132_RequestMeterConfig_T meterConfig;
    meterConfig.SetMeterNumber(2);
    CAN_61Type133_RequestMaterialId_T material;
    material.SetMeterNumber(3);
    CAN_60Type6_MeterMode_T mode;
    mode.SetMeterNumber(1);
    mode.SetCommandedState(1);
    CAN_60Type7_MapRate_T rate;
    rate.SetMeterNumber(2);
    // 123456 is 0x01E240 and goes out low byte first, as 0x40, 0xE2, 0x01 in bytes 3 to 5 of the
    // map rate row. The 0xD2 at the end of that row is not set by this test; it equals the source
    // address expected below.
    rate.SetRate(0x01E240); // 123456
    rate.SetUnitCode(2);
    const Case cases[] = {
        {"machine info", CAN_61Type129_RequestMachineInfo_T(), {0x4B, 129}},
        {"implement config", CAN_61Type130_RequestImplementConfig_T(), {0x4B, 130}},
        {"implement width", CAN_61Type131_RequestImplementWidth_T(), {0x4B, 131}},
        {"meter config", meterConfig, {0x4B, 132, 2}},
        {"material", material, {0x4B, 133, 3}},
        {"meter mode", mode, {0x4F, 6, 1, 1, 0, 0, 0, 0}},
        {"map rate", rate, {0x4F, 7, 2, 0x40, 0xE2, 0x01, 2, 0xD2}},
        {"target rate", CAN_60Type1_TargetRate_T(), {0x4F, 1, 0, 0, 0, 0, 0, 0}},
        {"meter rate", CAN_60Type4_MeterRate_T(), {0x4F, 4, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Bytes is compared as a whole vector, so a frame of the wrong length fails too: the plain
        // requests have two bytes, those with a meter number three, and the rate and mode messages
        // eight.
        EXPECT_EQ(Bytes(c.message), c.bytes);
        EXPECT_EQ(c.message.GetPriority(), 4);
        EXPECT_EQ(c.message.GetPDUFormat(), 0xEF);
        EXPECT_EQ(c.message.GetSourceAddress(), 0xD2);
        EXPECT_EQ(c.message.GetPGN(), 0xEF00u);
    }
}

TEST(CANOutgoingMessages, RequestMessagesFillTheFreeBytesInOrder)
{
    CAN_61Type134_RequestMessages_T empty;
    empty.SetTarget(CAN_REQUEST_ALL);
    // The request frame keeps its full eight bytes even when empty; unused places are 0. The
    // periodic request further down ends after its last entry instead.
    EXPECT_EQ(Bytes(empty), (ByteVector{0x4B, 134, 254, 0, 0, 0, 0, 0}));

    CAN_60Type136_RequestMessages_T five;
    // Bytes 3 to 7 take one type each in the order of the calls, so five fit. The byte check after
    // the refused sixth shows that the refusal changed nothing.
    for (std::uint8_t type : {5, 1, 6, 20, 4})
        EXPECT_TRUE(five.AddRequest(type));
    EXPECT_FALSE(five.AddRequest(8)) << "a sixth type has no room";
    EXPECT_EQ(Bytes(five), (ByteVector{0x4F, 136, 0, 5, 1, 6, 20, 4}));

    // The structure pair goes into the first two free bytes side by side.
    CAN_60Type136_RequestMessages_T pair;
    pair.SetTarget(CAN_REQUEST_ALL);
    ASSERT_TRUE(pair.AddRequest(5));
    ASSERT_TRUE(pair.AddStructureRequest(2));
    ASSERT_TRUE(pair.AddRequest(1));
    // Type 5 takes byte 3, the pair 11 and 2 takes bytes 4 and 5, and type 1 takes byte 6. Byte 7
    // is left, which is one short of another pair.
    EXPECT_EQ(Bytes(pair), (ByteVector{0x4F, 136, 254, 5, 11, 2, 1, 0}));
    EXPECT_FALSE(pair.AddStructureRequest(6)) << "one free byte is no room for a pair";

    CAN_61Type134_RequestMessages_T structures;
    EXPECT_TRUE(structures.AddStructureRequest(1));
    EXPECT_TRUE(structures.AddStructureRequest(6));
    // Two pairs fill bytes 3 to 6, so a third finds one free byte. The 0 at the end of the
    // expected bytes shows that no half pair was written.
    EXPECT_FALSE(structures.AddStructureRequest(3));
    EXPECT_EQ(Bytes(structures), (ByteVector{0x4B, 134, 0, 11, 1, 11, 6, 0}));
}

TEST(CANOutgoingMessages, PeriodicRequestsEndTheFrameAfterTheLastEntry)
{
    CAN_60Type137_RequestPeriodicMessages_T request;
    request.SetTarget(CAN_REQUEST_ALL);
    // With no entries the frame is three bytes long: set, type and target.
    EXPECT_EQ(Bytes(request), (ByteVector{0x4F, 137, 254}));
    EXPECT_TRUE(request.AddPeriodicRequest(20, 100));
    EXPECT_TRUE(request.AddPeriodicRequest(6, 100));
    EXPECT_EQ(Bytes(request), (ByteVector{0x4F, 137, 254, 20, 100, 6, 100}));
    EXPECT_EQ(request.GetLength(), 7);
    // Each entry is a type and a period, so two entries bring the length to 7. The one remaining
    // byte cannot hold a third, and the length must stay as it was.
    EXPECT_FALSE(request.AddPeriodicRequest(5, 100));
    EXPECT_EQ(request.GetLength(), 7);

    CAN_60Type137_RequestPeriodicMessages_T totals;
    totals.SetTarget(1);
    EXPECT_TRUE(totals.AddPeriodicStructureRequest(1, 100));
    EXPECT_EQ(Bytes(totals), (ByteVector{0x4F, 137, 1, 11, 1, 100}));
    // A structure entry takes three bytes: 11, the structure id and the period. After the first
    // the length is 6, so a second would need 9 bytes, while the two-byte entry that follows fits
    // exactly.
    EXPECT_FALSE(totals.AddPeriodicStructureRequest(2, 100));
    EXPECT_TRUE(totals.AddPeriodicRequest(5, 100));
    EXPECT_EQ(Bytes(totals), (ByteVector{0x4F, 137, 1, 11, 1, 100, 5, 100}));

    // A period of 0 still holds its byte: the next entry goes after it.
    CAN_60Type137_RequestPeriodicMessages_T zero;
    EXPECT_TRUE(zero.AddPeriodicRequest(5, 0));
    EXPECT_TRUE(zero.AddPeriodicRequest(1, 100));
    EXPECT_EQ(Bytes(zero), (ByteVector{0x4F, 137, 0, 5, 0, 1, 100}));
}

// The word in bytes 6 and 7 is the offset plus 32128, so 32127 stands for -1 and 64255 for 32127.
// A word of 0 means that no offset is given and is still valid. From 64256 on the configuration is
// invalid and the offset reads as 0, although HasLateralOffset stays true.
TEST(CANReceivedMessages, LateralOffsetOfTheMeterConfiguration)
{
    struct Case {
        std::uint16_t word;
        bool valid;
        bool hasOffset;
        std::int16_t mm;
    };
    const Case cases[] = {
        {0, true, false, 0},      {32128, true, true, 0},     {32127, true, true, -1},
        {1, true, true, -32127},  {64255, true, true, 32127}, {64256, false, true, 0},
        {0xFFFF, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const CAN_61Type4_MeterConfig_T config(
            Frame(0xC4, {0x4B, 4, 1, 0x21, 0x10, 0x27, std::uint8_t(c.word), std::uint8_t(c.word >> 8)}));
        EXPECT_EQ(config.IsValid(), c.valid);
        EXPECT_EQ(config.HasLateralOffset(), c.hasOffset);
        EXPECT_EQ(config.GetLateralOffset(), c.mm);
        EXPECT_EQ(config.GetMeterNumber(), 1);
        // Byte 3 holds two codes: 0x21 gives 2 from the high half and 1 from the low half.
        EXPECT_EQ(config.GetFirstCode(), 2);
        EXPECT_EQ(config.GetSecondCode(), 1);
        EXPECT_EQ(config.GetMeterWidth(), 10000);
    }
}

// The same bytes mean different things depending on the source address, so each row names its
// sender and the values expected from every getter. Fields that a sender does not supply read as
// 0, or as 255 for the index and its high bits.
TEST(CANReceivedMessages, ImplementConfigurationDependsOnItsSender)
{
    struct Case {
        std::uint8_t source;
        std::uint8_t byte2;
        std::uint8_t byte3;
        std::uint8_t firstCount;
        std::uint8_t secondCount;
        bool flag;
        std::uint8_t index;
        std::uint8_t highBits;
        std::uint8_t mask;
        std::uint8_t lastIndex;
        bool valid;
    };
    // For 0xC0, byte 2 = 0x13 gives a first count of 3 from the low half and the flag from bit 4,
    // and byte 3 is the second count. For 0xCE, byte 2 is the second count, and the 9 in byte 3
    // has no effect. For 0xC4, 0xC5 splits into index 5 and high bits 3, byte 3 is the mask, and
    // the last index 7 comes from byte 5. The row for 0x99 shows a sender without a layout of its
    // own: no counts, but still valid.
    const Case cases[] = {
        {0xC0, 0x13, 2, 3, 2, true, 255, 255, 0, 0, true},
        {0xC0, 0x03, 4, 3, 4, false, 255, 255, 0, 0, false},
        {0xCE, 2, 9, 0, 2, true, 255, 255, 0, 0, true},
        {0xCE, 3, 9, 0, 3, true, 255, 255, 0, 0, false},
        {0xCE, 0, 9, 0, 0, true, 255, 255, 0, 0, false},
        {0xC4, 0xC5, 0x0B, 0, 0, false, 5, 3, 0x0B, 7, true},
        {0x99, 0xC5, 0x0B, 0, 0, false, 255, 255, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.source) << " " << int(c.byte2));
        const CAN_61Type2_ImplementConfig_T config(Frame(c.source, {0x4B, 2, c.byte2, c.byte3, 0, 7, 0, 0}));
        EXPECT_EQ(config.GetFirstMeterCount(), c.firstCount);
        EXPECT_EQ(config.GetSecondMeterCount(), c.secondCount);
        EXPECT_EQ(config.GetFlag(), c.flag);
        EXPECT_EQ(config.GetMessageIndex(), c.index);
        EXPECT_EQ(config.GetIndexHighBits(), c.highBits);
        EXPECT_EQ(config.GetMeterMask(), c.mask);
        EXPECT_EQ(config.GetLastMessageIndex(), c.lastIndex);
        EXPECT_EQ(config.IsValid(), c.valid);
    }

    // From this sender, bytes 2 to 7 are three pairs of id and value: (1, 3), (2, 5) and (1, 9).
    // An id that is not there gives 0.
    const CAN_61Type2_ImplementConfig_T pairs(Frame(0xCC, {0x4B, 2, 1, 3, 2, 5, 1, 9}));
    EXPECT_EQ(pairs.GetPairValue(1), 9) << "the last pair with the id wins";
    EXPECT_EQ(pairs.GetPairValue(2), 5);
    EXPECT_EQ(pairs.GetPairValue(4), 0);
}

// Validity is separate from decoding: a unit or control code above 2 makes the frame invalid, but
// the getters still return what the frame holds. Callers therefore have to ask IsValid themselves.
TEST(CANReceivedMessages, RangesThatMakeAFrameInvalid)
{
    for (std::uint8_t unit : {0, 1, 2, 3, 255}) {
        const CAN_61Type3_ImplementWidth_T width(Frame(0xC0, {0x4B, 3, 0x10, 0x27, 0x20, 0x03, 0, unit}));
        EXPECT_EQ(width.IsValid(), unit <= 2) << int(unit);
        // Checked for the invalid units as well. The bytes 0x10, 0x27 give 0x2710 = 10000, and
        // 0x20, 0x03 give 0x0320 = 800.
        EXPECT_EQ(width.GetWidth(), 10000);
        EXPECT_EQ(width.GetSecondWidth(), 800);
    }
    EXPECT_STREQ(CAN_61Type3_ImplementWidth_T(Frame(0xC0, {0x4B, 3, 0, 0, 0, 0, 0, 1})).GetWidthUnitId(),
                 "cm");
    for (std::uint8_t control : {0, 1, 2, 3, 200}) {
        const CAN_61Type6_MeterConfigExt_T ext(Frame(0xC4, {0x4B, 6, 2, control, 0, 0, 0, 0}));
        EXPECT_EQ(ext.IsValid(), control <= 2) << int(control);
        EXPECT_EQ(ext.GetMapControlCapable(), control);
    }
}

TEST(CANReceivedMessages, FieldsOfTheReportedMessages)
{
    // In the mask byte 0xFB the low half is 0x0B, with bits 0, 1 and 3 set, which makes three
    // meters. The high half is filled on purpose to show that it is dropped.
    const CAN_61Type1_MachineInfo_T info(Frame(0xCC, {0x4B, 1, 10, 3, 0x55, 0x01, 0xFB, 2}));
    EXPECT_EQ(info.GetMachineType(), 10);
    EXPECT_EQ(info.GetModel(), 3);
    EXPECT_EQ(info.GetMeterMask(), 0x0B);
    EXPECT_EQ(info.GetMeterCount(), 3) << "only bits 0 to 3 count";
    EXPECT_EQ(info.GetVariant(), 2);

    const CAN_60Type1_TargetRate_T target(Frame(0xC4, {0x4F, 1, 2, 0x56, 0x34, 0x12, 7, 0xD2}));
    EXPECT_EQ(target.GetMeterNumber(), 2);
    EXPECT_EQ(target.GetTargetRate(), 0x123456u);
    EXPECT_EQ(target.GetTargetSource(), 0xD2);

    // The largest 24-bit rate comes back as a plain unsigned number, without sign extension.
    const CAN_60Type4_MeterRate_T metered(Frame(0xC4, {0x4F, 4, 1, 0xFF, 0xFF, 0xFF, 1, 2}));
    EXPECT_EQ(metered.GetMeterRate(), 0xFFFFFFu);
    EXPECT_EQ(metered.GetSecondStatus(), 2);

    const CAN_60Type5_AverageActualRate_T actual(Frame(0xCE, {0x4F, 5, 1, 0x10, 0x27, 0, 2, 0}));
    EXPECT_EQ(actual.GetRate(), 10000u);

    const CAN_60Type8_SpeedDistance_T speed(Frame(0xC0, {0x4F, 8, 0x00, 0x0A, 0x34, 0x12, 0, 0}));
    EXPECT_EQ(speed.GetSpeed(), 0x0A00) << "10 km/h in 1/256";
    EXPECT_EQ(speed.GetDistance(), 0x1234);

    // Two 16-bit numbers follow the meter number, low byte first: 0x01, 0x02 is 0x0201.
    const CAN_61Type5_MaterialId_T material(Frame(0xC0, {0x4B, 5, 1, 0x01, 0x02, 0x03, 0x04, 0}));
    EXPECT_EQ(material.GetFirstMaterial(), 0x0201);
    EXPECT_EQ(material.GetSecondMaterial(), 0x0403);
}

TEST(CANReceivedMessages, AFrameOfAnotherSetOrTypeIsReportedWithTheClassCheck)
{
    // The check runs while the message is constructed, so the recorder has to exist before the
    // first one.
    testsupport::AssertionRecorder assertions;
    const CAN_61Type1_MachineInfo_T wrongType(Frame(0xCC, {0x4B, 2, 10, 0, 0, 0, 0, 0}));
    EXPECT_EQ(assertions.Expressions(),
              (std::vector<std::string>{"CAN_61_MACHINE_INFO == Payload[CAN_TYPE]"}));
    // Each wrong frame breaks one condition and keeps the other right, so exactly one expression
    // is expected. Clearing in between keeps the first out of the second comparison.
    assertions.Clear();
    const CAN_60Type20_DisplayRate_T wrongSet(Frame(0xCC, {0x4B, 20, 1, 0, 0, 0, 34, 0}));
    EXPECT_EQ(assertions.Expressions(), (std::vector<std::string>{"CAN_60_ID == Payload[CAN_COMMAND]"}));
    assertions.Clear();
    const CAN_60Type5_AverageActualRate_T right(Frame(0xCC, {0x4F, 5, 1, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(assertions.Empty());
}

class CANDisplayRateTest : public ::testing::Test {
protected:
    // The refusal test searches this log, so it is restarted to hold the lines of the current
    // test.
    void SetUp() override { ImplementInterfacesLog().ResetAndStart(); }
};

// The top three bits of the last byte are the number of decimal places and the unit code picks
// unit and representation. The raw rate 10000 with scale 2 and code 34 becomes 100.00 in l1ha-1;
// with scale 1 and code 2 it becomes 1000.0 in g1ha-1.
TEST_F(CANDisplayRateTest, RateScaleAndUnitMakeTheValue)
{
    struct Case {
        std::uint8_t rate[3];
        // The row with (3 << 5) | 9 also sets low bits. They must not leak into the scale: 10000 /
        // 1000 is still 10.0.
        std::uint8_t scaleAndKind;
        std::uint8_t unitCode;
        double value;
        const char* unit;
        std::uint32_t representation;
    };
    const Case cases[] = {
        {{0x10, 0x27, 0x00}, 2 << 5, 34, 100.00, "l1ha-1", 49},
        {{0x10, 0x27, 0x00}, 1 << 5, 2, 1000.0, "g1ha-1", 45},
        {{0x10, 0x27, 0x00}, (3 << 5) | 9, 26, 10.0, "kg1ha-1", 41},
        {{0x10, 0x27, 0x00}, 4 << 5, 1, 10000.0, "seeds1ha-1", 59},
        {{0xA0, 0x86, 0x01}, 0, 32, 100000.0, "gal1ac-1", 49},
        {{0x05, 0x00, 0x00}, 0, 15, 5.0, "cwt1ac-1", 41},
        {{0x05, 0x00, 0x00}, 0, 28, 5.0, "ton1ha-1", 41},
        {{0x19, 0x00, 0x00}, 1 << 5, 20, 2.5, "bale1ac-1", 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        const CAN_60Type20_DisplayRate_T message(
            Frame(0xCE, {0x4F, 20, 1, c.rate[0], c.rate[1], c.rate[2], c.unitCode, c.scaleAndKind}));
        VariableNumber value;
        // The fatal form of the check matters here and for the two pointers below, which are
        // dereferenced right after they are tested.
        ASSERT_TRUE(message.GetVariableNumber(value));
        ASSERT_NE(value.GetSourceUnitOfMeasure(), nullptr);
        EXPECT_EQ(value.GetSourceUnitOfMeasure()->GetDomainId(), c.unit);
        EXPECT_NEAR(value.GetSourceValue(), c.value, 1e-9);
        ASSERT_NE(value.GetRepresentation(), nullptr);
        // Different units can share a representation: the kg, cwt and ton rows all expect 41, and
        // both the litre and the gallon row expect 49.
        EXPECT_EQ(value.GetRepresentation()->GetDomainTag(), c.representation);
    }
}

TEST_F(CANDisplayRateTest, AnUnknownUnitCodeIsRefusedWithALine)
{
    // Rate and scale are the same as in the first row of the table above, so the unit code 4 is
    // the reason for the refusal.
    const CAN_60Type20_DisplayRate_T message(Frame(0xCE, {0x4F, 20, 1, 0x10, 0x27, 0x00, 4, 2 << 5}));
    VariableNumber value;
    EXPECT_FALSE(message.GetVariableNumber(value));
    EXPECT_FALSE(value.IsValid());
    // The numbers in the line are the raw rate, the scale and the unit code, in that order: 10000,
    // 2 and 4.
    EXPECT_NE(testsupport::HistoryText(ImplementInterfacesLog())
                  .find("ERROR - CAN_60Type20_DisplayRate_T::GetVariableNumber failed (10000:2:4)"),
              std::string::npos)
        << testsupport::HistoryText(ImplementInterfacesLog());
}

} // namespace
