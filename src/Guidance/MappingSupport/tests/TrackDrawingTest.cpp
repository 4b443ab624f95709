#include <gtest/gtest.h>

#include "MappingEngineProxy/MappingEngineProxyAPI.hpp"
#include "MappingSupportTestRig.hpp"
#include "MappingSupport/CircleTrack.hpp"
#include "MappingSupport/CurvedTrack.hpp"

using namespace mstest;

namespace {

constexpr double kLat = 52.1;
constexpr double kLon = 5.2;

GPSPosition At(double latitude, double longitude)
{
    GPSPosition p;
    p.SetLatitude(latitude);
    p.SetLongitude(longitude);
    return p;
}

struct Drawing : ::testing::Test {
    Rig rig;
    CircleTrack& circle = rig.task->GetCircleTrack();
    CurvedTrack& curved = rig.task->GetCurvedTrack();
};

TEST_F(Drawing, TheCircleGrowsByFiftyRingsWhenTheVehicleNearsTheOutermost)
{
    struct Case {
        std::int32_t track;
        std::int32_t rings;
    };
    const Case cases[] = {{50, 100}, {79, 100}, {80, 150}, {81, 150}, {200, 250}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.track);
        circle.NewCircle(At(kLat, kLon), 0.0, 0.0f, true);
        rig.Requests();
        circle.SetCurrentTrackNumber(c.track);
        EXPECT_EQ(circle.GetNumberOfTracks(), c.rings);
        const auto modify = Only(rig.Requests(), ME_CMD_MODIFY_CIRCLE_LAYER);
        ASSERT_EQ(modify.size(), 1u);
        // The outer radius: rings times the spacing (offset 0).
        EXPECT_FLOAT_EQ(modify[0].F32(40), static_cast<float>(c.rings * 9.144f));
    }
}

TEST_F(Drawing, ACircleTrackNumberSelectsTheLineBelowItOnceAndNoTrackDoesNotGrowTheCircle)
{
    circle.NewCircle(At(kLat, kLon), 0.0, 0.0f, true);
    rig.Requests();
    EXPECT_TRUE(circle.SetCurrentTrackNumber(5));
    auto sent = rig.Requests();
    const auto select = Only(sent, ME_CMD_SELECT_LINE);
    ASSERT_EQ(select.size(), 1u);
    EXPECT_EQ(select[0].I32(16), 4);
    EXPECT_EQ(Only(sent, ME_CMD_MODIFY_CIRCLE_LAYER).size(), 1u);

    EXPECT_FALSE(circle.SetCurrentTrackNumber(5));
    EXPECT_TRUE(rig.Requests().empty());

    circle.SetCurrentTrackNumber(TrackMapBase::kNoTrack);
    EXPECT_EQ(circle.GetNumberOfTracks(), CircleTrack::kInitialTracks);
}

TEST_F(Drawing, ACachedGapEndsTheLineBetweenTwoPointLists)
{
    const LatLon cache[5] = {{kLat, kLon}, {kLat + 0.0001, kLon}, {0.0, 0.0}, {kLat + 0.0003, kLon}, {kLat + 0.0004, kLon}};
    curved.SendCachedPoints(cache, 5, false);
    std::vector<std::uint32_t> commands;
    std::vector<std::int32_t> counts;
    for (const auto& r : rig.Requests()) {
        commands.push_back(r.command);
        if (r.command == ME_CMD_ADD_POINT)
            counts.push_back(r.I32(44));
    }
    const std::vector<std::uint32_t> expected{ME_CMD_ADD_POINT, ME_CMD_ADD_POINT, ME_CMD_END_LINE, ME_CMD_ADD_POINT,
                                              ME_CMD_ADD_POINT};
    EXPECT_EQ(commands, expected);
    EXPECT_EQ(counts, (std::vector<std::int32_t>{2, 2, 2, 2}));
    EXPECT_FALSE(curved.IsRecordedLineEnded());
}

TEST_F(Drawing, ARecordedPointAtLatitudeZeroEndsTheLineOnce)
{
    curved.AddOrMovePoint(kLat, kLon, false, true);
    curved.AddOrMovePoint(0.0, kLon, false, true);
    curved.AddOrMovePoint(0.0, kLon, false, true);
    const auto sent = rig.Requests();
    EXPECT_EQ(Only(sent, ME_CMD_ADD_POINT).size(), 1u);
    EXPECT_EQ(Only(sent, ME_CMD_END_LINE).size(), 1u);
    EXPECT_TRUE(curved.IsRecordedLineEnded());
}

TEST_F(Drawing, APredictedPointWithoutLongitudeIsSentAsTheOrigin)
{
    const LatLon path[3] = {{kLat, kLon}, {kLat + 0.0001, 0.0}, {kLat + 0.0002, kLon}};
    curved.ReplacePredictedPath(path, 3);
    const auto sent = rig.Requests();
    ASSERT_EQ(Only(sent, ME_CMD_CLEAR_LAYER).size(), 1u);
    const auto points = Only(sent, ME_CMD_ADD_POINT);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[1].F32(16), 0.0f);
    EXPECT_EQ(points[1].F32(20), 0.0f);
    EXPECT_GT(points[2].F32(20), points[0].F32(20));
}

TEST_F(Drawing, ALineStyleHoldsUntilTheNextNewLine)
{
    StraightTrack& straight = rig.task->GetStraightTrack();
    straight.ModifyLineStyle(2, 0xFFFFFFFFu, 5);
    straight.NewABLine(At(kLat, kLon), At(kLat + 0.001, kLon));
    const auto modify = Only(rig.Requests(), ME_CMD_MODIFY_AB_LINE_LAYER);
    ASSERT_EQ(modify.size(), 2u);
    // The current line's style follows the two points, spacing and kept value.
    EXPECT_EQ(modify[0].I32(40), 2);
    EXPECT_EQ(modify[0].I32(48), 5);
    EXPECT_EQ(modify[1].I32(40), 3);
    EXPECT_EQ(modify[1].I32(48), 1);
}

}  // namespace
