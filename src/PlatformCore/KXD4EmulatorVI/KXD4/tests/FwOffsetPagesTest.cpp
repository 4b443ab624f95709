#include <gtest/gtest.h>

#include <string>

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwFrame.hpp"
#include "KXD4/FwGps.hpp"
#include "KXD4/FwGuidance.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwSpeed.hpp"
#include "KXD4/FwTransferPages.hpp"
#include "KXD4/FwOffsetPages.hpp"
#include "SetupKeys.hpp"

namespace {

constexpr std::size_t kEeDecimalComma = 491;

class OffsetPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetupPagesReset();
        Fw().mode = 2;
        Fw().setupState = 7;  // the screens run
        EePut32(436, 30 * 12 * 1270);  // 30 ft
    }

    static void Units(bool metric, bool comma)
    {
        eeImage[EE_METRIC] = metric ? 1 : 0;
        eeImage[kEeDecimalComma] = comma ? 1 : 0;
    }

    // Opens the entry with startKey on the offsets page, types text and
    // ends the entry with endKey.
    template <class Handler>
    static void Enter(std::uint8_t startKey, const std::string& text, Handler handler, std::uint8_t endKey)
    {
        KeyIs(startKey);
        OffsetsPageKey();
        Type(text, handler);
        KeyIs(endKey);
        handler();
    }

    // A number entry opened by hand at the state its page sets.
    template <class Handler>
    static void EnterValue(std::uint8_t digits, std::uint8_t decimals, const std::string& text, Handler handler,
                           std::uint8_t endKey)
    {
        EntryStart({0, 0, 10, 10}, digits, decimals, 99);
        Type(text, handler);
        KeyIs(endKey);
        handler();
    }
};

TEST_F(OffsetPagesTest, Offset2IsLimitedTo100InchesOr254CentimetresAndItsErrorShowsTheRange)
{
    struct Case {
        bool metric;
        bool comma;
        const char* typed;
        std::uint32_t stored;  // 0 when refused
        const char* range;
    };
    static const Case kCases[] = {
        {false, false, "100.0", 10000, ""},
        {false, false, "100.1", 0, "0.0 - 100.0"},
        {false, true, "101", 0, "0,0 - 100,0"},
        {true, false, "254.0", 10000, ""},
        {true, false, "254.1", 0, "0.0 - 254.0"},
        {true, true, "254.1", 0, "0,0 - 254,0"},
        {true, true, "12.7", 500, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.typed << (c.metric ? " cm" : " in") << (c.comma ? " comma" : ""));
        SetUp();
        Units(c.metric, c.comma);
        EePut32(kEeOffset2, 0);
        Enter(kKeyC, c.typed, Offset2Entry, kKeyC);
        EXPECT_EQ(EeGet32(kEeOffset2), c.stored);
        EXPECT_STREQ(SetupEntry().rangeText, c.range);
        if (c.stored == 0) {
            EXPECT_EQ(SetupEntry().errorText, kTextOffset2Range);
            EXPECT_EQ(SetupScreens().screen, 19);  // still open
        } else {
            EXPECT_EQ(SetupEntry().errorText, kNoEntryError);
            EXPECT_EQ(SetupScreens().screen, 14);
            EXPECT_EQ(Fw().setupKeySaved, 0);  // its own key
        }
    }
}

TEST_F(OffsetPagesTest, Offset1IsLimitedToHalfTheWidth)
{
    struct Case {
        bool metric;
        const char* typed;
        bool accepted;
        std::uint32_t stored;
    };
    // 30 ft: half is 180 in, 457.2 cm.
    static const Case kCases[] = {
        {false, "180.0", true, 18000}, {false, "180.1", false, 0},
        {true, "457.2", true, 18000},  {true, "457.3", false, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.typed);
        SetUp();
        Units(c.metric, false);
        Enter(kKeyA, c.typed, Offset1Entry, kKeyB);
        EXPECT_EQ(EeGet32(kEeOffset1), c.stored);
        EXPECT_EQ(SetupEntry().errorText, c.accepted ? kNoEntryError : kTextOffset1Range);
        if (c.accepted) {
            EXPECT_EQ(SetupScreens().screen, 14);
            EXPECT_EQ(Fw().setupKeySaved, kKeyB);  // handed in again
        }
    }
}

TEST_F(OffsetPagesTest, SidesCycleOnlyWhileTheirOffsetIsSet)
{
    KeyIs(kKeyB);
    OffsetsPageKey();
    EXPECT_EQ(eeImage[kEeOffset1Side], 0);
    EePut32(kEeOffset1, 500);
    for (const std::uint8_t side : {1, 2, 1, 2}) {
        OffsetsPageKey();
        EXPECT_EQ(eeImage[kEeOffset1Side], side);
    }
    EePut32(kEeOffset2, 500);
    KeyIs(kKeyD);
    OffsetsPageKey();
    EXPECT_EQ(eeImage[kEeOffset2Side], 1);
    // An offset typed as 0 takes its side with it.
    Enter(kKeyC, "0", Offset2Entry, kKeyG);
    EXPECT_EQ(EeGet32(kEeOffset2), 0u);
    EXPECT_EQ(eeImage[kEeOffset2Side], 0);
    EXPECT_EQ(eeImage[kEeOffset1Side], 2);
    EXPECT_EQ(Fw().setupState, 0);  // G leaves setup
}

TEST_F(OffsetPagesTest, TheWidthIsTakenIn1270thsOfAnInchWithinItsRange)
{
    struct Case {
        bool metric;
        bool comma;
        const char* typed;
        std::uint32_t stored;  // 0 when refused
        std::uint16_t error;
    };
    static const Case kCases[] = {
        {false, false, "2.000", 30480, kNoEntryError},
        {false, false, "1.999", 0, kTextWidthImperial},
        {false, true, "1.999", 0, kTextWidthImperialComma},
        {false, false, "300", 4572000, kNoEntryError},
        {false, false, "300.001", 0, kTextWidthImperial},
        {true, false, "0.6096", 30480, kNoEntryError},
        {true, false, "0.6095", 0, kTextWidthMetric},
        {true, true, "90.0001", 0, kTextWidthMetricComma},
        {true, false, "90", 4500000, kNoEntryError},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.typed);
        SetUp();
        Units(c.metric, c.comma);
        EnterValue(3, 4, c.typed, WidthEntry, kKeyB);
        EXPECT_EQ(SetupEntry().errorText, c.error);
        EXPECT_EQ(EeGet32(436), c.stored != 0 ? c.stored : 30 * 12 * 1270u);
        if (c.stored != 0) {
            EXPECT_EQ(Fw().implementWidthInches, c.stored / 1270);
            EXPECT_EQ(SetupScreens().screen, 2);
        }
    }
}

TEST_F(OffsetPagesTest, ANarrowerWidthClearsAnOffset1BeyondItsHalf)
{
    struct Case {
        const char* feet;
        std::uint16_t text;
        std::uint32_t offset1;
    };
    // Offset 1 is 60 in: 10 ft leaves half of 60, 9 ft half of 54.
    static const Case kCases[] = {{"10", kNoEntryError, 6000}, {"9", kTextOffset1Cleared, 0}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.feet);
        SetUp();
        EePut32(kEeOffset1, 6000);
        EnterValue(3, 3, c.feet, WidthEntry, kKeyB);
        EXPECT_EQ(EeGet32(kEeOffset1), c.offset1);
        EXPECT_EQ(SetupEntry().errorText, c.text);
        EXPECT_EQ(SetupScreens().screen, 2);  // the width itself was taken
    }
}

TEST_F(OffsetPagesTest, ValueEntriesRefuseWhatTheirSettingCannotHold)
{
    struct Case {
        void (*handler)();
        std::size_t offset;
        std::size_t bytes;
        bool metric;
        const char* typed;
        std::uint32_t stored;  // the setting afterwards
        std::uint16_t error;
        const char* range = "";
    };
    static const Case kCases[] = {
        // The curve value's error has no text of its own, only its range.
        {CurveValueEntry, kEeCurveValue, 1, false, "300", 7, kNoText, "0 - 255"},
        {CurveValueEntry, kEeCurveValue, 1, false, "256", 7, kNoText, "0 - 255"},
        {CurveValueEntry, kEeCurveValue, 1, false, "255", 255, kNoEntryError},
        {Row65Entry, kEeRow65Value, 2, false, "100", 254, kNoEntryError},
        {Row65Entry, kEeRow65Value, 2, false, "101", 7, kTextRow65Imperial},
        {Row65Entry, kEeRow65Value, 2, true, "250", 250, kNoEntryError},
        {Row65Entry, kEeRow65Value, 2, true, "251", 7, kTextRow65Metric},
        {DataSetEntry, kEeDataSet, 1, false, "250", 250, kNoEntryError},
        {DataSetEntry, kEeDataSet, 1, false, "251", 7, kTextDataSetRange},
        {DataSetEntry, kEeDataSet, 1, false, "0", 7, kTextDataSetRange},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.offset << " " << c.typed);
        SetUp();
        Units(c.metric, false);
        eeImage[c.offset] = 7;
        EnterValue(3, 0, c.typed, c.handler, kKeyA);
        std::uint32_t stored = eeImage[c.offset];
        if (c.bytes == 2)
            stored |= eeImage[c.offset + 1] << 8u;
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(SetupEntry().errorText, c.error);
        EXPECT_STREQ(SetupEntry().rangeText, c.range);
        if (c.stored == 7) {  // refused: the setting kept its value
            EXPECT_EQ(SetupScreens().screen, 99);  // the entry stays open
        }
    }
}

TEST_F(OffsetPagesTest, TheOffsetsPageOpensItsKeysAndShowsBothValues)
{
    OffsetsPageBuild();
    EXPECT_EQ(SetupScreens().screen, 14);
    KeyIs(kKeyA);
    OffsetsPageKey();
    EXPECT_EQ(SetupScreens().screen, 16);
    SetupScreens().screen = 14;
    KeyIs(kKeyG);
    OffsetsPageKey();
    EXPECT_EQ(SetupScreens().screen, 1);
}

TEST_F(OffsetPagesTest, ANewSteeringValueRefreshesTheOutputPercentAtOnce)
{
    struct Case {
        bool metric;
        const char* typed;
        std::uint8_t percent;
    };
    for (const Case c : {Case{false, "100", 100}, Case{true, "127", 50}}) {
        SCOPED_TRACE(c.typed);
        SetUp();
        GpsReset();
        Units(c.metric, false);
        Fw().machineType = 0x30;
        Spd().groundSpeed = 3218;
        SteerState() = 0;
        EnterValue(3, 0, c.typed, Row65Entry, kKeyA);
        EXPECT_EQ(Gps().outputPercent, c.percent);
    }
    Spd().groundSpeed = 0;
}

TEST_F(OffsetPagesTest, ANewWidthAndTheInfoPageWithASteeringControllerHoldTheSteeringReadiness)
{
    GuidanceReset();
    Units(false, false);
    EnterValue(3, 3, "40.000", WidthEntry, kKeyB);
    EXPECT_EQ(Guidance().steerHoldOff, 5) << "the hold the guidance counts down";

    for (const std::uint8_t status : {std::uint8_t{0x04}, std::uint8_t{0x0B}}) {
        SCOPED_TRACE(int(status));
        GuidanceReset();
        SteerState() = status;
        InfoPageBuild();
        EXPECT_EQ(Guidance().steerHoldOff, (status & 0x04) != 0 ? 5 : 0);
    }
    SteerState() = 0;
}

}  // namespace
