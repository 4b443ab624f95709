#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KXD4/FwGeo.hpp"
#include "SetupKeys.hpp"

namespace {


class GuidancePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetupPagesReset();
        Fw().mode = 2;
        Fw().setupState = 7;
        eeImage[kEeGuidanceMode] = 0x30;  // straight
        eeImage[kEeTrackSlot] = 1;
        eeImage[kEeTrackNumber] = 1;
        SetupScreens().liveMode = 0x30;
        Gps().fix.quality = '2';
        Gps().fix.latitude = 52.0;
        Gps().fix.longitude = 5.0;
    }

    static void Page(std::uint8_t key)
    {
        if (SetupScreens().screen == 0)
            SetupScreenStep();
        ASSERT_EQ(SetupScreens().screen, 2);
        KeyIs(key);
        SetupScreenStep();
    }
};

TEST_F(GuidancePageTest, AModeChosenWithAWaitsForKeysCToF)
{
    Page(kKeyA);  // pivot
    Page(kKeyA);  // curve
    Page(kKeyA);  // circle
    EXPECT_EQ(SetupScreens().liveMode >> 5, 4);
    EXPECT_TRUE(GuidancePage().modeChangePending);
    Page(kKeyG);
    EXPECT_EQ(Fw().setupState, 0);
    EXPECT_EQ(eeImage[kEeGuidanceMode], 0x30);  // unchanged on leaving
    // Back on the page, D does not apply it; C does.
    Fw().setupState = 7;
    SetupScreens().screen = 0;
    Page(kKeyD);
    EXPECT_EQ(eeImage[kEeGuidanceMode], 0x30);
    Page(kKeyC);
    EXPECT_EQ(eeImage[kEeGuidanceMode], 0x90);
    EXPECT_FALSE(GuidancePage().modeChangePending);
    // Stepping on to "none" clears guidance on; the list wraps.
    SetupScreens().screen = 0;
    Page(kKeyA);
    EXPECT_EQ(SetupScreens().liveMode & 0xF0, 0x00);
    SetupScreens().screen = 0;
    Page(kKeyA);
    EXPECT_EQ(SetupScreens().liveMode & 0xF0, 0x30);
}

// Guidance switched on from the page greets the next three displays
// ([3][0x61][1][0] to each); a change between guidance modes does not.
TEST_F(GuidancePageTest, GuidanceSwitchedOnGreetsTheOtherDisplays)
{
    RingsResetAll();
    Rings().addressClaimed = true;
    Fw().ownAddress = 129;
    eeImage[kEeGuidanceMode] = 0x00;
    SetupScreens().liveMode = 0x00;
    auto hellos = [] {
        std::vector<int> to;
        while (const std::uint8_t* r = TxPeek()) {
            const std::uint32_t id =
                (std::uint32_t(r[1]) << 24 | std::uint32_t(r[2]) << 16 | std::uint32_t(r[3]) << 8 | r[4]) >> 3;
            if ((r[5] >> 4) == 3 && r[6] == 0x61 && r[7] == 1 && r[8] == 0 && ((id >> 16) & 0xFF) == 0xEF)
                to.push_back(static_cast<int>((id >> 8) & 0xFF));
            TxPop();
        }
        return to;
    };
    Page(kKeyA);  // straight
    EXPECT_TRUE(hellos().empty()) << "chosen, not yet applied";
    Page(kKeyF);  // applies it
    EXPECT_EQ(eeImage[kEeGuidanceMode], 0x30);
    EXPECT_EQ(hellos(), (std::vector<int>{130, 131, 128}));
    SetupScreens().screen = 0;
    Page(kKeyA);  // pivot
    Page(kKeyC);
    EXPECT_EQ(eeImage[kEeGuidanceMode], 0x50);
    EXPECT_TRUE(hellos().empty()) << "guidance was on already";
}

TEST_F(GuidancePageTest, SharedTracksAbove5GoToTheOtherDisplayAndAreNeverStoredHere)
{
    struct Case {
        const char* track;
        std::uint8_t sent;   // 0: stored in its slot
        std::size_t slot;
    };
    static const Case kCases[] = {{"6", 6, 0}, {"250", 250, 0}, {"4", 0, 4}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.track);
        SetUp();
        Track().sharingLevel = 16;
        Page(kKeyC);
        ASSERT_EQ(SetupScreens().screen, 17);
        Type(c.track, SetupScreenStep);
        KeyIs(kKeyF);  // ends the entry and is handed in again: set A
        SetupScreenStep();
        ASSERT_EQ(Fw().setupKeySaved, kKeyF);
        Fw().setupKeySaved = 0;
        Page(kKeyF);
        ASSERT_EQ(Track().defineState, 1);
        GeoSetLatitudeScales(52.0);
        Gps().fix.latitude = 52.0 + 500.0 / gInchesPerDegLat;
        Page(kKeyD);
        EXPECT_EQ(Track().defineState, 0);
        EXPECT_EQ(Track().sentTrack, c.sent);
        for (std::size_t slot = 1; slot <= 5; ++slot) {
            SCOPED_TRACE(slot);
            EXPECT_NEAR(ReferenceRead(72 + 24 * slot).a, slot == c.slot ? 500.0F : 0.0F, 1e-2F);
        }
        if (c.sent != 0) {
            EXPECT_NEAR(Track().sharedReference.a, 500.0F, 1e-2F);
        }
        EXPECT_EQ(eeImage[kEeTrackNumber], std::stoi(c.track));
    }
}

TEST_F(GuidancePageTest, CoordinatesShowEightDecimalsAndTheDegreeSymbol)
{
    struct Case {
        double degrees;
        const char* shown;
    };
    static const Case kCases[] = {
        {52.0, "52.00000000\x1A"},
        {-4.0, "-4.00000000\x1A"},
        {5.123456789, "5.12345679\x1A"},
        {179.999999999, "180.00000000\x1A"},
        {0.000000004, "0.00000000\x1A"},
    };
    for (const Case& c : kCases) {
        char text[24];
        CentreText(c.degrees, text, sizeof text);
        EXPECT_STREQ(text, c.shown) << c.degrees;
    }
    char heading[24];
    HeadingText(1000000.0F, 0.0F, heading, sizeof heading);
    EXPECT_STREQ(heading, "0.0000\x1A");
    HeadingText(-1.0F, -1.0F, heading, sizeof heading);
    EXPECT_STREQ(heading, "225.0000\x1A");
}

TEST_F(GuidancePageTest, TheWidthKeyOpensTheWidthEntry)
{
    Page(kKeyB);
    EXPECT_EQ(SetupScreens().screen, 4);
    Type("12", SetupScreenStep);
    KeyIs(kKeyC);
    SetupScreenStep();
    EXPECT_EQ(EeGet32(436), 12u * 12 * 1270);
    EXPECT_EQ(SetupScreens().screen, 2);
    EXPECT_EQ(Fw().setupKeySaved, kKeyC);
}

}  // namespace
