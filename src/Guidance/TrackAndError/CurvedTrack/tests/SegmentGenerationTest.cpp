/*
 * Checks how NavigateCurvedTrack builds its list of segments: loading from a recording, extending
 * the list, shifting it sideways to the next pass, and tidying the result by merging short pieces,
 * straightening wiggles and cutting loops. Simple cases use chains built by hand and compare exact
 * ids and coordinates. Random curves are instead judged by Boost.Geometry, which measures
 * distances and self-crossings independently of the navigator. Angles are compass headings, with 0
 * north and 90 east, and lengths are millimetres. The tests share one log, so those that look for
 * an entry clear it first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>

#include "CurvedTrack/CurvedTrackLogs.hpp"
#include "Chains.hpp"
#include "CurvedTrack/NavigateCurvedTrack.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "RepresentationSystem/BaseNumber.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/RecordedTrack.hpp"

namespace {

namespace bg = boost::geometry;
using BoostPoint = bg::model::d2::point_xy<double>;
using BoostLine = bg::model::linestring<BoostPoint>;
using testsupport::RecordedTrack;

constexpr double kRadiansPerDegree = 1.0 / 57.29577951307855;

// A chain of segments from (0, 0) with the given compass headings and
// lengths, ids 1, 2, ...
CurveTrackSegmentContainer Chain(const std::vector<std::pair<double, double>>& headingsAndLengths)
{
    // Each segment starts from the very doubles the previous one ended with, so the chain has no
    // rounding gaps at its joints.
    CurveTrackSegmentContainer chain;
    double east = 0.0, north = 0.0;
    std::int32_t id = 1;
    for (const auto& [heading, length] : headingsAndLengths) {
        // For a compass heading the sine gives east and the cosine north: heading 90 moves the end
        // purely east.
        const double endEast = east + length * std::sin(heading * kRadiansPerDegree);
        const double endNorth = north + length * std::cos(heading * kRadiansPerDegree);
        chain.PushBack(Segment(east, north, endEast, endNorth, id++));
        east = endEast;
        north = endNorth;
    }
    return chain;
}

// Rounds to whole millimetres so that lengths computed through sines and square roots can be
// compared with == against round numbers.
std::vector<double> Lengths(const CurveTrackSegmentContainer& chain)
{
    std::vector<double> lengths;
    for (const auto& segment : chain.Items())
        lengths.push_back(std::round(segment.GetLength()));
    return lengths;
}

std::string Log() { return testsupport::HistoryText(TrackAndErrorCurvedTrackLog()); }

TEST(SegmentGeneration, ExtendingAsksForFewerSegmentsAsTheListNears15)
{
    struct Case {
        std::uint32_t held;
        std::uint32_t asked;
    };
    // Up to 15 held, the request is the room left below 15, capped at 5: 12 held asks for 3, 9
    // asks for 5 rather than 6. Above 15 there is no room to count, and 16 held asks for 5 again.
    const Case cases[] = {{12, 3}, {15, 0}, {9, 5}, {16, 5}, {10, 5}, {14, 1}};
    for (const Case& c : cases) {
        RecordedTrack track = RecordedTrack::NorthLine(100, 3000.0);
        NavigateCurvedTrack navigator;
        navigator.SetRecordedData(&track);
        CurveTrackSegmentContainer& current = navigator.GetCurrentSegments();
        for (std::uint32_t id = 1; id <= c.held; ++id) {
            CurvedTrackLineSegment segment;
            segment.SetId(static_cast<std::int32_t>(id));
            ASSERT_TRUE(segment.LoadFromRecordedPoints(&track, 1));
            current.PushBack(segment);
        }
        // The navigator's count is separate from the container's size. The segments were pushed
        // straight into the container, so the count has to be brought into line before extending.
        navigator.SetSegmentCount(c.held);
        // Generation resumes at the id after the last one held, and reports false when nothing is
        // asked for, as with 15 held.
        EXPECT_EQ(navigator.GenerateSegments(false, c.held + 1, false), c.asked > 0) << c.held;
        EXPECT_EQ(current.Size(), c.held + c.asked) << c.held;
        EXPECT_EQ(navigator.GetSegmentCount(), c.held + c.asked) << c.held;
        EXPECT_EQ(current.BackId(), static_cast<std::int32_t>(c.held + c.asked)) << c.held;
        EXPECT_TRUE(Connected(current));
    }
}

TEST(SegmentGeneration, TheLineIsExtendedBeforeItsStart)
{
    RecordedTrack track = RecordedTrack::NorthLine(10, 3000.0);
    NavigateCurvedTrack navigator;
    navigator.SetRecordedData(&track);
    CurveTrackSegmentContainer out;
    // The extension counts towards the four segments requested, which leaves room for recorded
    // segments 1 to 3.
    ASSERT_EQ(navigator.LoadSegments(NavigateCurvedTrack::StartExtensionSegmentId, out, 4, false, false), 4u);
    EXPECT_EQ(out.IdAt(0), 999998);
    // 91440 mm is 300 feet.
    EXPECT_NEAR(out.LengthAt(0), 91440.0, 1e-6);
    EXPECT_DOUBLE_EQ(out.At(0).GetEndNorth(), 0.0);  // ends at point 1
    EXPECT_DOUBLE_EQ(out.At(0).GetEndEast(), 0.0);
    EXPECT_NEAR(out.HeadingAt(0), 0.0f, 1e-3);
    EXPECT_EQ(out.IdAt(1), 1);
    EXPECT_EQ(out.IdAt(2), 2);
    EXPECT_EQ(out.IdAt(3), 3);

    // Against the recording the extension leaves point 1 backwards, and
    // nothing lies beyond it.
    navigator.SetDirection(-1);
    // The same container is passed again, and its index 0 must now hold the new extension, not the
    // one loaded before.
    ASSERT_EQ(navigator.LoadSegments(NavigateCurvedTrack::StartExtensionSegmentId, out, 4, false, false), 1u);
    EXPECT_DOUBLE_EQ(out.At(0).GetStartNorth(), 0.0);
    EXPECT_FLOAT_EQ(out.HeadingAt(0), 180.0f);

    // Beyond the end needs three points.
    RecordedTrack two = RecordedTrack::NorthLine(2, 3000.0);
    navigator.SetRecordedData(&two);
    navigator.SetDirection(1);
    EXPECT_EQ(navigator.LoadSegments(NavigateCurvedTrack::EndExtensionSegmentId, out, 4, false, false), 0u);
}

// A corner turning 60 degrees right, translated by a spacing.
TEST(SegmentGeneration, ACornerIsCutInsideAndBridgedOutside)
{
    // The joint lies at east 0, north 20000. Shifting by 90 goes to the inside of this right turn,
    // shifting by 270 to the outside.
    const CurveTrackSegmentContainer corner = Chain({{0.0, 20000.0}, {60.0, 20000.0}});
    NavigateCurvedTrack navigator;
    {
        CurveTrackSegmentContainer inside;
        ASSERT_EQ(navigator.TranslateSegments(corner, inside, nullptr, 3000.0, 90.0), 2u);
        // The two offset lines cross at east 3000, north 20000 - 3000 tan 30.
        EXPECT_NEAR(inside.At(0).GetEndEast(), 3000.0, 1e-3);
        // Each inner line loses 3000 tan 30, about 1732 mm, so the crossing lies near north 18268.
        EXPECT_NEAR(inside.At(0).GetEndNorth(), 20000.0 - 3000.0 * std::tan(30.0 * kRadiansPerDegree), 1e-3);
        EXPECT_TRUE(Connected(inside));
    }
    {
        CurveTrackSegmentContainer outside;
        ASSERT_EQ(navigator.TranslateSegments(corner, outside, nullptr, 3000.0, 270.0), 3u);
        EXPECT_EQ(outside.IdAt(1), 999995);
        // Outside, the first line ends at (-3000, 20000) and the second starts at (-1500, 22598).
        // The gap is 2 * 3000 * sin 30 = 3000 mm long and points along 30 degrees, halfway between
        // the two headings.
        EXPECT_NEAR(outside.LengthAt(1), 3000.0, 1e-3);
        EXPECT_NEAR(outside.HeadingAt(1), 30.0f, 1e-3);
        EXPECT_NEAR(outside.At(0).GetEndNorth(), 20000.0, 1e-6);
        EXPECT_TRUE(Connected(outside));
    }
    {
        CurveTrackSegmentContainer near;
        // At 1000 mm the same corner leaves a gap of only 1000 mm. It gets no segment of its own;
        // the second segment is made to start where the first ends.
        ASSERT_EQ(navigator.TranslateSegments(corner, near, nullptr, 1000.0, 270.0), 2u);
        EXPECT_TRUE(Connected(near));
        EXPECT_NEAR(near.At(1).GetStartEast(), -1000.0, 1e-6);
        EXPECT_NEAR(near.At(1).GetStartNorth(), 20000.0, 1e-6);
    }
}

TEST(SegmentGeneration, ShortSegmentsAreMergedIntoTheirNeighbours)
{
    struct Case {
        std::vector<double> lengths;
        std::vector<double> merged;
        std::int32_t lastId;
    };
    // A 1000 mm piece is short and 2000 mm is long enough. In the fourth case the first two pieces
    // join to 2000, and the third goes into the 10000 that follows. A short piece at the end joins
    // the one before it, and a lone piece has no neighbour and stays. A merged segment carries the
    // id of its last piece.
    const Case cases[] = {
        {{10000, 1000, 1000}, {10000, 2000}, 3},
        {{10000, 1000}, {11000}, 2},
        {{10000, 2000}, {10000, 2000}, 2},
        {{1000, 1000, 1000, 10000}, {2000, 11000}, 4},
        {{1000}, {1000}, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<double, double>> steps;
        for (double length : c.lengths)
            steps.emplace_back(0.0, length);
        CurveTrackSegmentContainer chain = Chain(steps);
        NavigateCurvedTrack navigator;
        EXPECT_EQ(navigator.MergeShortSegments(chain), c.merged.size());
        EXPECT_EQ(Lengths(chain), c.merged);
        EXPECT_EQ(chain.BackId(), c.lastId);
        // Merging must not move the start of the chain, even when the first piece is one of those
        // merged.
        EXPECT_DOUBLE_EQ(chain.Front().GetStartNorth(), 0.0);
        EXPECT_TRUE(Connected(chain));
    }
}

TEST(SegmentGeneration, OnlyAGentleShortWiggleIsStraightened)
{
    // The log outlives each navigator, so entries from an earlier test could otherwise satisfy the
    // searches below.
    TrackAndErrorCurvedTrackLog().Clear();
    // Left-right-left: the middle turn between the two 3000 mm pieces.
    CurveTrackSegmentContainer gentle = Chain({{0.0, 10000.0}, {2.5, 3000.0}, {357.5, 3000.0}, {0.0, 10000.0}});
    NavigateCurvedTrack navigator;
    // The turns are 2.5, -5 and 2.5 degrees. The two short pieces become one segment with the id
    // of the second; it starts where the first began and runs straight north for about 5994 mm.
    ASSERT_EQ(navigator.RemoveZigZags(gentle), 3u);
    EXPECT_EQ(gentle.IdAt(1), 3);
    EXPECT_DOUBLE_EQ(gentle.At(1).GetStartNorth(), 10000.0);
    EXPECT_TRUE(Connected(gentle));
    EXPECT_NE(Log().find("DSGCV070,2"), std::string::npos);

    // Same shape with turns of 6, -12 and 6 degrees: too sharp to straighten, so all four segments
    // stay and the log says so.
    CurveTrackSegmentContainer kept = Chain({{0.0, 10000.0}, {6.0, 3000.0}, {354.0, 3000.0}, {0.0, 10000.0}});
    EXPECT_EQ(navigator.RemoveZigZags(kept), 4u);
    EXPECT_NE(Log().find("DSGCV086"), std::string::npos);

    // A turn with no swing back is no zig-zag.
    CurveTrackSegmentContainer bend = Chain({{0.0, 10000.0}, {3.0, 3000.0}, {6.0, 3000.0}, {9.0, 10000.0}});
    EXPECT_EQ(navigator.RemoveZigZags(bend), 4u);
}

// Builds a line north to (0, 10000) that then doubles back sharply. Segment 3 is the hairpin,
// segment 4 the short run east, and segment 5 leads either north past the old end or away to the
// south. The caller picks which, so the two outcomes differ only from point 6 on.
RecordedTrack HairpinRecording(bool comesBack)
{
    RecordedTrack track;
    track.AddMarker();
    track.Add(0.0, 0.0);
    track.Add(0.0, 5000.0);
    track.Add(0.0, 10000.0);
    // Back by 170 degrees, then east.
    const double backEast = 3000.0 * std::sin(170.0 * kRadiansPerDegree);
    const double backNorth = 10000.0 + 3000.0 * std::cos(170.0 * kRadiansPerDegree);
    track.Add(backEast, backNorth);
    track.Add(backEast + 2000.0, backNorth);
    if (comesBack) {
        // North again, past the old end.
        track.Add(backEast + 2000.0, backNorth + 8000.0);
        track.Add(backEast + 2000.0, backNorth + 13000.0);
    } else {
        for (int i = 1; i <= 6; ++i)
            track.Add(backEast + 2000.0, backNorth - 5000.0 * i);
    }
    return track;
}

TEST(SegmentGeneration, AHairpinIsBridgedWhenTheLineComesBack)
{
    RecordedTrack track = HairpinRecording(true);
    NavigateCurvedTrack navigator;
    navigator.SetRecordedData(&track);
    CurveTrackSegmentContainer out;
    // Segments 3 and 4 drop out, yet four segments are still delivered, because skipped ones do
    // not count towards the request.
    ASSERT_EQ(navigator.LoadSegments(1, out, 4, false, false), 4u);
    EXPECT_EQ(out.IdAt(0), 1);
    EXPECT_EQ(out.IdAt(1), 2);
    // The bridge from the old end to the end of segment 5, then segment 6.
    EXPECT_EQ(out.IdAt(2), 5);
    EXPECT_DOUBLE_EQ(out.At(2).GetStartNorth(), 10000.0);
    EXPECT_DOUBLE_EQ(out.At(2).GetStartEast(), 0.0);
    // Segment 5 runs from point 5 to point 6, so its own end is kept while its start is moved to
    // the old end.
    EXPECT_DOUBLE_EQ(out.At(2).GetEndNorth(), track.At(6).north);
    EXPECT_EQ(out.IdAt(3), 6);
    EXPECT_FALSE(navigator.HasUnresolvedHairpin());

    RecordedTrack away = HairpinRecording(false);
    // The navigator reads through this pointer on later loads, so the recording has to outlive
    // them.
    navigator.SetRecordedData(&away);
    TrackAndErrorCurvedTrackLog().Clear();
    // With no way back past the old end, the load stops after the two segments before the hairpin
    // and raises the flag that was false above.
    EXPECT_EQ(navigator.LoadSegments(1, out, 4, false, false), 2u);
    EXPECT_TRUE(navigator.HasUnresolvedHairpin());
    EXPECT_NE(Log().find("DSGCV061"), std::string::npos);
}

// A recorded curve from (0, 0): segment lengths and heading changes drawn at
// random within the given limits.
RecordedTrack RandomCurve(std::mt19937& random, int points, double shortest, double longest, double sharpest)
{
    std::uniform_real_distribution<double> length(shortest, longest);
    std::uniform_real_distribution<double> turn(-sharpest, sharpest);
    std::uniform_real_distribution<double> start(0.0, 360.0);
    RecordedTrack track;
    track.AddMarker();
    double east = 0.0, north = 0.0, heading = start(random);
    for (int i = 0; i < points; ++i) {
        track.Add(east, north);
        const double step = length(random);
        east += step * std::sin(heading * kRadiansPerDegree);
        north += step * std::cos(heading * kRadiansPerDegree);
        // Adding 360 before fmod keeps the heading from going negative: 10 - 50 + 360 gives 320.
        heading = std::fmod(heading + turn(random) + 360.0, 360.0);
    }
    return track;
}

BoostLine Polyline(RecordedTrack& track)
{
    BoostLine line;
    // Index 0 is the marker, not a place on the line, so the points start at 1.
    for (std::size_t i = 1; i < track.Size(); ++i)
        line.emplace_back(track.At(i).east, track.At(i).north);
    return line;
}

// Takes the start of the first segment and then each end, so n segments give n + 1 vertices. The
// chain must not be empty, and a gap between segments would be hidden, which is why connection is
// checked separately.
BoostLine Polyline(const CurveTrackSegmentContainer& chain)
{
    BoostLine line;
    line.emplace_back(chain.Front().GetStartEast(), chain.Front().GetStartNorth());
    for (const auto& segment : chain.Items())
        line.emplace_back(segment.GetEndEast(), segment.GetEndNorth());
    return line;
}

// Right of the recorded line is negative: the cross product of the nearest
// recorded segment's direction with the way to the point.
double Side(const BoostLine& recorded, const BoostPoint& p)
{
    double best = 1e300;
    double side = 0.0;
    for (std::size_t i = 0; i + 1 < recorded.size(); ++i) {
        const BoostLine piece{recorded[i], recorded[i + 1]};
        const double d = bg::distance(p, piece);
        // The distance is to the bounded piece, not to its endless line, so a far piece that
        // merely points towards p cannot win. On a tie the earlier piece is kept.
        if (d < best) {
            best = d;
            const double dx = recorded[i + 1].x() - recorded[i].x();
            const double dy = recorded[i + 1].y() - recorded[i].y();
            // For a piece running 1000 north and a point 4000 to the east this gives 0 - 1000 *
            // 4000, which is negative and so means right.
            side = dx * (p.y() - recorded[i].y()) - dy * (p.x() - recorded[i].x());
        }
    }
    return side;
}

TEST(SegmentGeneration, TheNextPassLiesOneSpacingBesideGentleCurves)
{
    std::mt19937 random(20261218);
    const double spacing = 4000.0;
    for (int trial = 0; trial < 20; ++trial) {
        // Twelve points make the eleven segments loaded below. Turns of at most 8 degrees on
        // pieces of at least 6000 mm are gentle enough for a 4000 mm shift to leave no loops.
        RecordedTrack track = RandomCurve(random, 12, 6000.0, 12000.0, 8.0);
        const BoostLine recorded = Polyline(track);
        const bool right = trial % 2 == 0;
        NavigateCurvedTrack navigator;
        navigator.SetRecordedData(&track);
        CurveTrackSegmentContainer loaded;
        ASSERT_EQ(navigator.LoadSegments(1, loaded, 11, false, false), 11u);
        // The vehicle a spacing beside the middle of segment 1.
        const CurvedTrackLineSegment& first = loaded.Front();
        const double h = (first.GetHeading() + (right ? 90.0 : -90.0)) * kRadiansPerDegree;
        navigator.SetPosition((first.GetStartNorth() + first.GetEndNorth()) / 2.0 + spacing * std::cos(h),
                              (first.GetStartEast() + first.GetEndEast()) / 2.0 + spacing * std::sin(h));
        CurveTrackSegmentContainer next;
        // The angle passed is 0, and the side comes from the vehicle's position, so SetPosition
        // has to come first. The chosen side can be read back as 90 for right or 270 for left.
        navigator.TranslateSegments(loaded, next, nullptr, spacing, 0.0);
        EXPECT_DOUBLE_EQ(navigator.GetSideAngle(), right ? 90.0 : 270.0);
        const BoostLine translated = Polyline(next);
        // The ends of the chain sit beside the ends of the recording, where
        // the nearest recorded point may be an end point; look inside.
        for (std::size_t i = 1; i + 1 < translated.size(); ++i) {
            // The distance is the same for both kinds of corner: an inner vertex is one spacing
            // from both lines that meet there, an outer one is one spacing from the recorded
            // corner itself.
            EXPECT_NEAR(bg::distance(translated[i], recorded), spacing, 1.0) << trial << " vertex " << i;
            EXPECT_EQ(Side(recorded, translated[i]) < 0.0, right) << trial << " vertex " << i;
        }
    }
}

TEST(SegmentGeneration, NoLoopIsLeftInTheNextPass)
{
    std::mt19937 random(1812);
    // Counts the trials in which segments were removed, not the loops. Without it the test could
    // pass on curves that never crossed themselves.
    int cut = 0;
    for (int trial = 0; trial < 40; ++trial) {
        // Between two 50 degree turns the same way, an inner line shifted by 8000 mm loses 2 *
        // 8000 * tan 25, about 7461 mm. That is more than the longest piece of 5000, so it turns
        // back on itself and loops form.
        RecordedTrack track = RandomCurve(random, 16, 1500.0, 5000.0, 50.0);
        NavigateCurvedTrack navigator;
        navigator.SetRecordedData(&track);
        CurveTrackSegmentContainer loaded;
        const std::uint32_t count = navigator.LoadSegments(1, loaded, 15, false, false);
        ASSERT_GT(count, 2u);
        CurveTrackSegmentContainer next;
        navigator.TranslateSegments(loaded, next, nullptr, 8000.0, trial % 2 == 0 ? 90.0 : 270.0);
        const std::size_t before = next.Size();
        // The returned count and the container's size must agree, since the navigator keeps its
        // count apart from the list.
        const std::uint32_t left = navigator.EliminateLoops(next, 0);
        ASSERT_EQ(left, next.Size());
        cut += before != next.Size() ? 1 : 0;
        EXPECT_TRUE(Connected(next)) << trial;
        // A chain needs at least three segments before one can cross another that it does not
        // adjoin.
        if (next.Size() >= 3) {
            EXPECT_TRUE(bg::is_simple(Polyline(next))) << trial;
        }
    }
    // The random curves did make loops to cut.
    EXPECT_GT(cut, 5);
}

}  // namespace
