#include "CAN_Messages/CAN_61Type4_MeterConfig_T.hpp"
#include "CAN_Messages/CAN_Meter.hpp"
#include "CAN_Messages/T11_ID0x01_SectionConfig_T.hpp"
#include "CAN_Messages/T11_ID0x01_SprayerStructuredData_T.hpp"
#include "CAN_Messages/T11_ID0x01_SprayerTotals_T.hpp"
#include "CAN_Messages/T11_ID0x01_VRFTotals_T.hpp"
#include "CAN_Messages/T11_ID0x01_ZKVRTotals_T.hpp"
#include "CAN_Messages/T11_ID0x03_KRC_SectionCommand_T.hpp"
#include "CAN_Messages/T11_ID0x03_Sprayer_BSC_T.hpp"
#include "CAN_Messages/T11_ID0x06_SectionStatus_T.hpp"
#include "Frames.hpp"
#include "Structures.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "TestSupport/AssertionRecorder.hpp"

#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(T11SectionStatus, TwoBitsPerSectionSixteenPerFrame)
{
    struct Case {
        std::uint32_t section;
        std::uint32_t dataByte;
        std::uint32_t frame;
        std::uint32_t payloadByte;
        std::uint32_t bit;
    };
    const Case cases[] = {
        {1, 4, 2, 4, 0},  {4, 4, 2, 4, 6},  {5, 5, 2, 5, 0},
        {16, 7, 2, 7, 6}, {17, 8, 3, 4, 0}, {32, 11, 3, 7, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        EXPECT_EQ(T11_ID0x06_SectionStatus_T::DataByteOfSection(c.section), c.dataByte);
        EXPECT_EQ(T11_ID0x06_SectionStatus_T::FrameOfSection(c.section), c.frame);
        EXPECT_EQ(T11_ID0x06_SectionStatus_T::PayloadByteOfSection(c.section), c.payloadByte);
        EXPECT_EQ(T11_ID0x06_SectionStatus_T::BitOfSection(c.section), c.bit);
        // The data byte is where the frame and payload byte say.
        EXPECT_EQ(c.dataByte / 4 + 1, c.frame);
        EXPECT_EQ(4 + c.dataByte % 4, c.payloadByte);
    }

    // 18 sections of meter 2: 1 on, 4 fault, 17 on, 18 fault, the rest off.
    const Type11Sequence_T sequence =
        Received(0xC4, CAN_60_ID, 6, {6, 1, 2, 18, 0b11000001, 0, 0, 0, 0b00001101});
    const T11_ID0x06_SectionStatus_T status(sequence);
    ASSERT_TRUE(status.IsValid());
    EXPECT_EQ(status.GetMeterNumber(), 2);
    EXPECT_EQ(status.GetSectionCount(), 18);
    EXPECT_EQ(sequence.GetFrame(3).GetByte(4), 0b00001101) << "section 17 is in payload byte 4 of frame 3";
    const std::uint8_t expected[] = {1, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3};
    for (std::uint32_t s = 1; s <= 18; ++s)
        EXPECT_EQ(status.GetSectionStatus(s), expected[s - 1]) << s;
    EXPECT_EQ(status.GetSectionStatus(0), T11_ID0x06_SectionStatus_T::STATUS_NONE);
    EXPECT_EQ(status.GetSectionStatus(19), T11_ID0x06_SectionStatus_T::STATUS_NONE);

    // A count beyond what the frames carry is not to be used.
    const T11_ID0x06_SectionStatus_T overstated(Received(0xC4, CAN_60_ID, 6, {6, 1, 2, 40, 0xFF}));
    EXPECT_FALSE(overstated.IsValid());
    EXPECT_EQ(overstated.GetSectionStatus(17), T11_ID0x06_SectionStatus_T::STATUS_NONE);
}

TEST(T11SprayerSectionCommand, OneDataFramePerSection)
{
    T11_ID0x03_Sprayer_BSC_T command(0xE1, 2);
    const std::uint8_t states[] = {1, 0};
    ASSERT_TRUE(command.SetSections(states, 2));
    EXPECT_EQ(command.GetSequence().GetFrameCount(), 5);
    EXPECT_EQ(DataBytes(command.GetSequence()), (ByteVector{3, 1, 0, 2, 1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(command.GetSectionCount(), 2);

    // Only exactly 1 is on.
    T11_ID0x03_Sprayer_BSC_T three(0xE1, 3);
    const std::uint8_t odd[] = {2, 1, 255};
    ASSERT_TRUE(three.SetSections(odd, 3));
    EXPECT_EQ(DataBytes(three.GetSequence()), (ByteVector{3, 1, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(three.SetSections(odd, 2)) << "not the count it was built for";

    std::uint8_t many[64] = {};
    T11_ID0x03_Sprayer_BSC_T largest(0xE1, 32);
    EXPECT_TRUE(largest.SetSections(many, 32));
    EXPECT_EQ(largest.GetSequence().GetFrameCount(), 35);
    T11_ID0x03_Sprayer_BSC_T tooMany(0xE1, 33);
    EXPECT_FALSE(tooMany.IsValid());
    EXPECT_FALSE(tooMany.SetSections(many, 33));
    EXPECT_FALSE(tooMany.GetSequence().IsActive()) << "nothing to send";
}

TEST(T11RateControllerSectionCommand, SectionsAsAMaskOfSixteen)
{
    std::uint8_t states[20] = {1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1};
    const T11_ID0x03_KRC_SectionCommand_T command(0xC4, 2, states, 20);
    const Type11Sequence_T& sequence = command.GetSequence();
    EXPECT_EQ(sequence.GetFrameCount(), 4);
    EXPECT_EQ(DataBytes(sequence), (ByteVector{3, 2, 2, 20, 0x0D, 0x80, 0, 0}));
    EXPECT_EQ(sequence.GetFrame(0).GetDestinationAddress(), 0xC4);
    EXPECT_EQ(command.GetSectionMask(), 0x800D) << "sections beyond the 16th are left out";
}

TEST(T11StructuredData, RecordsOfTenBytesAfterSix)
{
    // R = 3: configuration words 0x0101, 0x0202, 0x0303; state words 0, 5, 0x0A0B.
    ByteVector data(36, 0);
    data[0] = 1;
    data[1] = 1;
    data[2] = 4;
    data[3] = 1;
    data[4] = 3;
    for (std::uint8_t i = 0; i < 3; ++i) {
        data[6 + 10 * i] = data[7 + 10 * i] = std::uint8_t(i + 1);
    }
    data[24] = 5;
    data[34] = 0x0B;
    data[35] = 0x0A;
    const T11_ID0x01_SprayerStructuredData_T structure(Received(0xCC, CAN_60_ID, 1, data));
    EXPECT_EQ(structure.GetRequiredLength(), 36u);
    EXPECT_TRUE(structure.IsValid());
    EXPECT_EQ(structure.GetMode(), 4);
    EXPECT_EQ(structure.GetRecordCount(), 3);
    EXPECT_EQ(structure.GetConfigurationWord(2), 0x0303);
    EXPECT_EQ(structure.GetStateWord(2), 0x0A0B) << "data bytes 34-35";
    EXPECT_FALSE(structure.IsUnitOn(0));
    EXPECT_TRUE(structure.IsUnitOn(1));
    EXPECT_EQ(structure.GetStateWord(3), 0) << "beyond the count";

    // A headerless structure from the sprayer has exactly this length.
    Type11Sequence_T headerless;
    for (std::uint8_t f = 1; f <= 9; ++f) {
        const std::uint8_t* d = &data[4u * (f - 1)];
        const CAN_MessageBase frame = Frame(0xE1, {0x4F, 11, 1, f, d[0], d[1], d[2], d[3]});
        if (f == 1)
            headerless.Begin(frame);
        else
            EXPECT_TRUE(headerless.AddFrame(frame));
    }
    ASSERT_TRUE(headerless.IsComplete());
    const T11_ID0x01_SprayerStructuredData_T fromSprayer(headerless);
    EXPECT_TRUE(fromSprayer.IsValid());
    EXPECT_EQ(fromSprayer.GetStateWord(2), 0x0A0B);

    // A record count larger than the frames carry.
    data[4] = 30;
    EXPECT_FALSE(T11_ID0x01_SprayerStructuredData_T(Received(0xCC, CAN_60_ID, 1, data)).IsValid());
}

TEST(T11Totals, ThreeTotalsLittleEndianAfterIdAndVersion)
{
    T11_ID0x01_SprayerTotals_T start(0xE1, 1, 1);
    start.SetFirstTotal(0);
    EXPECT_EQ(start.GetSequence().GetFrameCount(), 6);
    EXPECT_EQ(DataBytes(start.GetSequence()), ByteVector({1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    T11_ID0x01_ZKVRTotals_T seeding(0xC0, 2, 3);
    seeding.SetFirstTotal(0x01020304);
    seeding.SetSecondTotal(-2);
    seeding.SetThirdTotal(7);
    EXPECT_EQ(DataBytes(seeding.GetSequence()),
              ByteVector({2, 3, 4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0, 0, 0}));

    const T11_ID0x01_ZKVRTotals_T back(
        Received(0xC0, CAN_60_ID, 2, {2, 3, 4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(back.IsValid());
    EXPECT_EQ(back.GetFirstTotal(), 0x01020304);
    EXPECT_EQ(back.GetSecondTotal(), -2);
    EXPECT_EQ(back.GetThirdTotal(), 7);

    const T11_ID0x01_VRFTotals_T fertilizer(0xCE, 1);
    EXPECT_EQ(fertilizer.GetStructId(), 1);
    EXPECT_EQ(fertilizer.GetSequence().GetFrame(0).GetDestinationAddress(), 0xCE);
}

TEST(T11Totals, AStructureIdTheClassDoesNotReadIsReported)
{
    testsupport::AssertionRecorder assertions;
    for (std::uint8_t id : {1, 2})
        T11_ID0x01_ZKVRTotals_T(Received(0xC0, CAN_60_ID, id, ByteVector(16, 0)));
    EXPECT_TRUE(assertions.Empty());
    T11_ID0x01_ZKVRTotals_T(Received(0xC0, CAN_60_ID, 3, ByteVector(16, 0)));
    T11_ID0x01_SprayerTotals_T(Received(0xE1, CAN_60_ID, 2, ByteVector(16, 0)));
    EXPECT_EQ(assertions.Expressions(),
              (std::vector<std::string>{"( CAN60_TYPE11_ZKVR_SEED_TOTALS == sequence->GetStructId() ) || ( "
                                        "CAN60_TYPE11_ZKVR_FERTILIZER_TOTALS == sequence->GetStructId() )",
                                        "CAN60_TYPE11_SPRAYER_TOTALS == sequence->GetStructId()"}));
}

TEST(T11SectionConfig, FourValuesPerSectionFromDataByteFour)
{
    // Meter 1 with 2 sections of 3000 and 4500 mm.
    const T11_ID0x01_SectionConfig_T config(Received(
        0xC4, CAN_61_ID, 1, {1, 1, 1, 2, 0xB8, 0x0B, 1, 0, 2, 0, 3, 0, 0x94, 0x11, 0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(config.IsValid());
    EXPECT_EQ(config.GetMeterNumber(), 1);
    EXPECT_EQ(config.GetSectionCount(), 2);
    EXPECT_EQ(config.GetSectionWidth(0), 3000);
    EXPECT_EQ(config.GetSectionValue(0, 3), 3);
    EXPECT_EQ(config.GetSectionWidth(1), 4500);
    EXPECT_EQ(config.GetSectionWidth(2), 0);

    const T11_ID0x01_SectionConfig_T overstated(Received(0xC4, CAN_61_ID, 1, {1, 1, 1, 8, 0xB8, 0x0B}));
    EXPECT_FALSE(overstated.IsValid());
}

TEST(CANMeter, CodesWaitForTheMeterConfiguration)
{
    ImplementBase::MeterVector meters;
    auto* first = new CAN_Meter(1, 0, IMPLEMENT_BUS_CAN, 56, "g1ha-1", 2);
    meters.emplace_back(first);
    EXPECT_EQ(first->GetFirstCode(), 15);
    EXPECT_EQ(first->GetSecondCode(), 15);
    EXPECT_EQ(first->GetRateCode(), 2);
    EXPECT_EQ(first->GetBusMeterNumber(), 1);
    EXPECT_FALSE(CAN_Meter::AreMetersConfigured(meters));

    first->SetConfigurationCodes(CAN_61Type4_MeterConfig_T(Frame(0xC4, {0x4B, 4, 1, 0x21, 0, 0, 0, 0})));
    EXPECT_EQ(first->GetFirstCode(), 2);
    EXPECT_EQ(first->GetSecondCode(), 1);
    EXPECT_TRUE(CAN_Meter::AreMetersConfigured(meters));

    // A second meter not yet reported holds the implement back again; one
    // whose second code is still 15 does not.
    auto* second = new CAN_Meter(2, 0, IMPLEMENT_BUS_CAN, 56, "g1ha-1", 2);
    meters.emplace_back(second);
    EXPECT_FALSE(CAN_Meter::AreMetersConfigured(meters));
    second->SetConfigurationCodes(CAN_61Type4_MeterConfig_T(Frame(0xC4, {0x4B, 4, 2, 0x3F, 0, 0, 0, 0})));
    EXPECT_TRUE(CAN_Meter::AreMetersConfigured(meters));
}

} // namespace
