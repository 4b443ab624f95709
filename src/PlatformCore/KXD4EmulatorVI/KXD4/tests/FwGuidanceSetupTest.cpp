#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwCurve.hpp"
#include "KXD4/FwDiag.hpp"
#include "KXD4/FwGeo.hpp"
#include "KXD4/FwGps.hpp"
#include "KXD4/FwGuidance.hpp"
#include "KXD4/FwGuidanceSetup.hpp"
#include "KXD4/FwLightbar.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwOffsetPages.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/FwRunQueue.hpp"
#include "KXD4/FwSpeed.hpp"
#include "KXD4/FwTrack.hpp"
#include "KXD4/IO_NRV.hpp"
#include "OSWrapper/MsgQ.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

class GuidanceSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OSWrapperInit();
        eeImage.fill(0);
        NRVReset();
        FwReset();
        RingsResetAll();
        GpsReset();
        SpeedReset();
        RunQueueReset();
        LightbarReset();
        GuidanceReset();
        TrackReset();
        Rings().addressClaimed = true;
        Mode(0x30);
        Width(120);
        // Slot 1: a line running north; the circle record at 520.
        ReferenceWrite(72 + 24, ReferenceRecord{52.0, 10.0, 1.0F, 0.0F});
        ReferenceWrite(kEeCircleRecord, ReferenceRecord{52.001, 10.001, 0.0F, 0.0F});
        // The pivot's point with its heading.
        ReferenceWrite(216, ReferenceRecord{52.002, 10.0, 0.0F, 1.0F});
        GeoSetLatitudeScales(52.0);
    }
    static void Mode(std::uint8_t mode)
    {
        eeImage[EE_MACHINE_TYPE] = mode;
        Fw().machineType = mode;
    }
    static void Width(std::uint32_t inches) { EePut32(EE_IMPLEMENT_WIDTH, inches * 1270); }
    static std::vector<Bytes> Sent()
    {
        std::vector<Bytes> frames;
        while (const std::uint8_t* r = TxPeek()) {
            const std::uint32_t id =
                (std::uint32_t(r[1]) << 24 | std::uint32_t(r[2]) << 16 | std::uint32_t(r[3]) << 8 | r[4]) >> 3;
            Bytes f{static_cast<std::uint8_t>(id >> 26), static_cast<std::uint8_t>(id >> 16),
                    static_cast<std::uint8_t>(id >> 8)};
            f.insert(f.end(), r + 6, r + 6 + (r[5] >> 4));
            frames.push_back(f);
            TxPop();
        }
        return frames;
    }
};

TEST_F(GuidanceSetupTest, AStateResetStartsTheGuidanceAgainOnTheAppliedModesReference)
{
    struct Case {
        const char* name;
        std::uint8_t mode;
        std::uint8_t curvature;
        bool lostCleared;
    };
    const Case cases[] = {
        {"straight", 0x30, 255, true},
        {"pivot", 0x50, 255, false},
        {"curve", 0x70, 128, false},
        {"circle", 0x90, 128, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Mode(c.mode);
        GuidanceState& g = Guidance();
        g.recentreRequest = g.shiftRequest = true;
        g.gOffset = 40;
        g.trackOffsetFiltered = 160;
        g.filterTrack = 3;
        g.steerCross = 99;
        g.gSegCounter = 3;
        g.gCurvatureByte = 7;
        g.lineValid = false;
        RunQueue().in.curveMapActive = RunQueue().in.curveAlarm0 = RunQueue().in.curveAlarm1 = true;
        Track().circleLost = true;
        Lightbar().in.guidanceLost = true;

        GuidanceStateReset();
        EXPECT_FALSE(g.recentreRequest);
        EXPECT_FALSE(g.shiftRequest);
        EXPECT_EQ(g.gOffset, 0);
        EXPECT_EQ(g.trackOffsetFiltered, 0);
        EXPECT_EQ(g.filterTrack, 0);
        EXPECT_EQ(g.steerCross, 0);
        EXPECT_EQ(g.gSegCounter, 0);
        EXPECT_EQ(g.gCurvatureByte, c.curvature);
        EXPECT_FALSE(RunQueue().in.curveMapActive);
        EXPECT_FALSE(RunQueue().in.curveAlarm0);
        EXPECT_FALSE(RunQueue().in.curveAlarm1);
        EXPECT_FALSE(Track().circleLost);
        EXPECT_EQ(Lightbar().in.guidanceLost, !c.lostCleared);
        EXPECT_TRUE(g.lineValid) << "the mode's reference is loaded";
        EXPECT_EQ(g.widthInches, 120u);
    }
}

TEST_F(GuidanceSetupTest, ANewWidthRenumbersTheTracksAtOnce)
{
    GuidanceReference();
    ASSERT_TRUE(Guidance().lineValid);
    // 310 inches west of a line running north: right of it by 310.
    Gps().north = 500;
    Gps().east = -310;
    for (const std::uint32_t width : {120u, 100u, 600u}) {
        SCOPED_TRACE(width);
        Width(width);
        GuidanceWidthRefresh();
        EXPECT_EQ(Guidance().widthInches, width);
        EXPECT_EQ(Fw().implementWidthInches, width);
        const double cross = Guidance().gCrossTrack;
        EXPECT_EQ(std::abs(cross), 310.0);
        const long track = std::lround(cross / width);
        EXPECT_EQ(std::abs(Guidance().trackNumberSigned), std::abs(track));
        EXPECT_EQ(std::abs(Guidance().gOffset), std::lround(std::abs(cross - double(track) * width)));
    }

    // Without a line only the width is taken.
    Guidance().lineValid = false;
    Guidance().trackNumberSigned = 77;
    Width(200);
    GuidanceWidthRefresh();
    EXPECT_EQ(Guidance().widthInches, 200u);
    EXPECT_EQ(Guidance().trackNumberSigned, 77);
}

TEST_F(GuidanceSetupTest, ATrackOfTheOtherDisplayIsAskedOfTheGuidancePartner)
{
    Fw().ownAddress = 129;
    ShareTrackRequest(40, false);
    ShareTrackRequest(250, true);
    const auto frames = Sent();
    ASSERT_EQ(frames.size(), 2u);
    // Priority 4, PDU format 0xEF to 252: [0x4F][15][track][circle].
    EXPECT_EQ(frames[0], (Bytes{4, 0xEF, 252, 0x4F, 15, 40, 0}));
    EXPECT_EQ(frames[1], (Bytes{4, 0xEF, 252, 0x4F, 15, 250, 1}));
}

TEST_F(GuidanceSetupTest, TheCurvesCurrentSegmentIsTheCurveValueOfTheReadouts)
{
    Mode(0x70);
    gCurSegIndex = 12;
    GuidanceCycle();
    EXPECT_EQ(Lightbar().in.curveValue, 12);
    Mode(0x30);
    GuidanceCycle();
    EXPECT_EQ(Lightbar().in.curveValue, 0) << "outside curve mode there is none";
    gCurSegIndex = 0;
}

} // namespace
