// The offset tracks of the AB curves mode and the checks every track passes
// before it is kept.
#include "TrackAndError/ABCurvesTask.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "CurvedTrack/CurvedSegmentGeometry.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "SpatialLibrary/ILayerFactory.hpp"
#include "SpatialLibrary/IPoint.hpp"
#include "SpatialLibrary/LineSegment.hpp"
#include "SpatialLibrary/LocalProjection.hpp"
#include "SpatialLibrary/SpatialLibraryManager.hpp"
#include "TrackAndError/TrackAndErrorLogs.hpp"

namespace {

// Counts points from the start of a track. With 5 points FindHeadingJump compares segment 2 with 1
// and segment 3 with 2, so a sharp turn farther along is left for the other checks.
constexpr std::uint32_t kHookWindow = 5;
constexpr double kHookAngle = 135.0;
constexpr double kTightTurnAngle = 90.0;
constexpr double kTurnedBackAngle = 100.0;

DebugHistory& Log() { return ABCurvesLog(); }

// a - b taken in single precision, then into [-180, 180).
double Wrap(float a, float b)
{
    // The difference is rounded to float before it is widened. Headings 10 and 350 give -340,
    // which wraps to 20, and exactly 180 becomes -180, so callers compare the absolute value.
    double d = static_cast<float>(a - b);
    while (d >= 180.0)
        d -= 360.0;
    while (d < -180.0)
        d += 360.0;
    return d;
}

struct Point {
    double east = 0.0;
    double north = 0.0;
};

// Four library points for the crossing tests, made once per check.
class CrossingPoints {
public:
    CrossingPoints() : m_projection(0.0, "mm"), m_library(SpatialLibraryManager::GetInstance())
    {
        // The library fills in the pointer. One that stays null marks a failed creation, which
        // Complete reports and the destructor skips.
        for (IPoint*& point : m_points)
            m_library->CreatePoint(0.0, 0.0, &m_projection, point);
    }
    ~CrossingPoints()
    {
        for (IPoint* point : m_points)
            if (point != nullptr)
                m_library->DeletePoint(point);
    }
    // A copy would hold the same four pointers and delete the points a second time.
    CrossingPoints(const CrossingPoints&) = delete;
    CrossingPoints& operator=(const CrossingPoints&) = delete;

    bool Complete() const
    {
        return std::all_of(std::begin(m_points), std::end(m_points), [](IPoint* p) { return p != nullptr; });
    }
    bool Cross(const Point& a1, const Point& a2, const Point& b1, const Point& b2)
    {
        // The pointers are used without a null test, so Complete must have returned true first.
        // The four points are overwritten on each call, which spares creating library points for
        // every pair of segments.
        m_points[0]->SetXY(a1.east, a1.north);
        m_points[1]->SetXY(a2.east, a2.north);
        m_points[2]->SetXY(b1.east, b1.north);
        m_points[3]->SetXY(b2.east, b2.north);
        return SegmentsCross(m_points[0], m_points[1], m_points[2], m_points[3]);
    }

private:
    LocalProjection m_projection;
    ILayerFactory* m_library;
    IPoint* m_points[4] = {};
};

// Points 0 to count - 1 of the selected track; fewer when one cannot be read.
std::vector<Point> ReadPoints(ABCurvesRecordedDataInterface& data, std::uint32_t count)
{
    std::vector<Point> points;
    points.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        Point p;
        float rollCosine = 0.0f;
        // Stopping here, rather than skipping the point, keeps an index in the vector equal to the
        // point's number in the track.
        if (data.ReadPoint(i, p.east, p.north, rollCosine) != 1)
            break;
        points.push_back(p);
    }
    return points;
}

bool LoadSegment(ABCurvesRecordedDataInterface& data, std::uint32_t id, CurvedTrackLineSegment& segment)
{
    segment.SetId(static_cast<std::int32_t>(id));
    return CurvedSegmentGeometry::LoadSegmentFromRecordedPoints(segment, &data, 1);
}

}  // namespace

// ---- Generation ---------------------------------------------------------------

void ABCurvesTask::GenerateTracks()
{
    // Each call does one step: it starts a track when one of the two request flags is set, and
    // otherwise carries on the track in progress. The flag is cleared as it is taken, so the calls
    // that follow go to the last branch until that track is done.
    std::int32_t reference = 0;
    std::int32_t track = 0;
    if (m_generateTracks) {
        m_generateTracks = false;
        m_generating = true;
        const auto left = static_cast<std::int32_t>(m_recordedData.GetLeftTrackCount());
        const auto right = static_cast<std::int32_t>(m_recordedData.GetRightTrackCount());
        std::int32_t side = 0;
        std::int32_t m = 0;
        // Left tracks have positive numbers and right tracks negative ones. Off track 0 the
        // vehicle's own side grows. On track 0 the left side is filled to kInitialTracks first,
        // then the right, and a side already bounded at 5 or nearer is passed over. With neither
        // chosen, side stays 0 and the request is refused below.
        if (m_currentTrack < 0) {
            side = -1;
            m = right;
        } else if (m_currentTrack > 0 || (left < static_cast<std::int32_t>(kInitialTracks) && m_positiveLimit > 5)) {
            side = 1;
            m = left;
        } else if (right < static_cast<std::int32_t>(kInitialTracks) && m_negativeLimit < -5) {
            side = -1;
            m = right;
        }
        // The limits are exclusive, because a limit is the number of a track that failed. If track
        // 4 failed, three left tracks give 3 + 1 < 4, which is false, so track 4 is not tried
        // again.
        const bool allowed = (side > 0 && m + 1 < m_positiveLimit) || (side < 0 && -(m + 1) > m_negativeLimit);
        if (!allowed) {
            DebugHistoryLog(Log(), "DSGAB006");
            m_generating = false;
            SendBooleanMessage(CLIENT_BUSINESS_LOGIC, MT_AB_CURVE_GENERATING_PATH, false);
            return;
        }
        reference = side * m;
        // The count may point at a track that is not there, so the walk goes inward to the nearest
        // existing one, with track 0 as the last resort. With m = 3 and track 3 missing, track 2
        // becomes the reference and track 3 is built.
        while (reference != 0 && !m_recordedData.TrackExists(reference))
            reference -= side;
        track = reference + side;
    } else if (m_extendFromCurrent) {
        m_extendFromCurrent = false;
        m_generating = true;
        const std::int32_t c = m_currentTrack;
        // Here the new track lies directly beyond the current one, whatever the counts say: from
        // -3 it is -4. Track 0 has no outward side, so it is refused.
        const bool allowed = (c < 0 && c - 1 > m_negativeLimit) || (c > 0 && c + 1 < m_positiveLimit);
        if (!allowed) {
            DebugHistoryLog(Log(), "DSGAB006");
            m_generating = false;
            SendBooleanMessage(CLIENT_BUSINESS_LOGIC, MT_AB_CURVE_GENERATING_PATH, false);
            return;
        }
        reference = c;
        track = c < 0 ? c - 1 : c + 1;
    } else {
        // A true result means the track needs more calls, so the checks below wait until it is
        // complete.
        m_generating = m_navigator.GenerateTrack(m_trackSpacing, m_vehicleNorth, m_vehicleEast);
        if (m_generating)
            return;
        // Asks for the next track ahead of the checks; a failed check withdraws the request. The
        // count rises as tracks are started, so the run ends once it reaches kBurst.
        if (m_generationCount < kBurst)
            m_generateTracks = true;
        const std::int32_t written = m_recordedData.GetWriteTrack();
        // During generation the reference track is the selected one. The checks read the selected
        // track, so the new one must be selected first.
        m_recordedData.SelectTrack(written);
        if (ValidateTrack(true, true, true)) {
            m_curveUsable = true;
            DebugHistoryLog(Log(), "DSGAB021, %d", static_cast<int>(written));
        } else {
            // A failed track bounds its side until the tracks are made anew.
            if (written < 0) {
                m_negativeLimit = written;
                DebugHistoryLog(Log(), "DSGAB023, %d", static_cast<int>(written));
            } else {
                m_positiveLimit = written;
                DebugHistoryLog(Log(), "DSGAB022, %d", static_cast<int>(written));
            }
            if (!m_recordedData.DeleteTrack(written))
                DebugHistoryLog(Log(), "DSGAB019, %d", static_cast<int>(written));
            m_generateTracks = false;
        }
        // Saving and the message that generation has ended wait for the end of the run, not for
        // each track.
        if (!m_generateTracks) {
            SaveABCurvesToFlash();
            SendBooleanMessage(CLIENT_BUSINESS_LOGIC, MT_AB_CURVE_GENERATING_PATH, false);
        }
        PublishPredictedSegments(false);
        return;
    }

    if (!m_recordedData.SelectTrack(reference)) {
        DebugHistoryLog(Log(), "DSGAB005, %d", static_cast<int>(reference));
        return;
    }
    if (!m_recordedData.BeginTrack(track)) {
        DebugHistoryLog(Log(), "DSGAB004, %d", static_cast<int>(track));
        return;
    }
    DebugHistoryLog(Log(), "DSGAB003, %d", static_cast<int>(track));
    double east = 0.0, north = 0.0;
    // The start point comes back as east then north, while GenerateTrack takes north first. The
    // first step starts from this point, the later ones from the vehicle's position.
    m_navigator.GetTrackStartPoint(east, north, track);
    m_generating = m_navigator.GenerateTrack(m_trackSpacing, north, east);
    ++m_generationCount;
    if (!m_generating)
        PublishPredictedSegments(false);
    else
        SendBooleanMessage(CLIENT_BUSINESS_LOGIC, MT_AB_CURVE_GENERATING_PATH, true);
}

// ---- Checks -------------------------------------------------------------------

bool ABCurvesTask::ValidateTrack(bool selfCrossingCheck, bool tightInsideCheck, bool removeHooks)
{
    DebugHistoryLog(Log(), "DSGAB008");
    DebugHistoryLog(Log(), "DSGAB009");
    std::uint32_t count = 0;
    // The checks read the selected track but RemoveHook deletes from the write track, so both must
    // be the same track when removeHooks is set.
    m_recordedData.GetPointCount(count);
    bool valid = true;
    if (count <= 3) {
        DebugHistoryLog(Log(), "DSGAB013");
        valid = false;
    } else {
        DebugHistoryLog(Log(), "DSGAB010");
        // Point 0 is left out here, as it is in the heading and crossing scans.
        for (std::uint32_t i = 1; i < count; ++i) {
            double east = 0.0, north = 0.0;
            float rollCosine = 0.0f;
            std::uint8_t unusable = 0;
            if (m_recordedData.ReadPointWithEndTest(i, east, north, rollCosine, unusable) == 1 && unusable != 0) {
                DebugHistoryLog(Log(), "DSGAB014");
                valid = false;
                break;
            }
        }
    }
    // This shortens the track itself, so the checks below must use the returned count.
    if (removeHooks)
        count = RemoveHook(count);
    if (!valid)
        return false;
    bool result = true;
    if (selfCrossingCheck) {
        DebugHistoryLog(Log(), "DSGAB011");
        result = CheckSelfCrossing(count);
    }
    // tightInsideCheck also switches on the comparison with the neighbouring track, which runs
    // last and only if the tight-turn check passes.
    if (!tightInsideCheck || !result)
        return result;
    DebugHistoryLog(Log(), "DSGAB012");
    return CheckTooTightInside(count) && CheckCrossingPreviousTrack(count);
}

bool ABCurvesTask::FindHeadingJump(std::uint32_t count, double threshold, std::uint32_t& index)
{
    CurvedTrackLineSegment segment;
    if (count <= 3 || !LoadSegment(m_recordedData, 1, segment))
        return false;
    float previous = segment.GetHeading();
    // Each segment is compared with the one just before it, so a bend spread over several segments
    // is no jump: three steps of 50 degrees stay under a threshold of 90. For 6 points, segments 2
    // to 4 are tested. The index is left unchanged when false is returned.
    for (std::uint32_t i = 2; i + 2 <= count; ++i) {
        if (!LoadSegment(m_recordedData, i, segment))
            return false;
        if (std::fabs(Wrap(previous, segment.GetHeading())) > threshold) {
            DebugHistoryLog(Log(), "DSGAB016, %d", static_cast<int>(i));
            index = i;
            return true;
        }
        previous = segment.GetHeading();
    }
    return false;
}

std::uint32_t ABCurvesTask::RemoveHook(std::uint32_t count)
{
    // A hook is looked for twice: cutting one may leave a second behind it.
    for (int pass = 0; pass < 2; ++pass) {
        std::uint32_t turn = 0;
        if (!FindHeadingJump(std::min(count, kHookWindow), kHookAngle, turn))
            continue;
        DebugHistoryLog(Log(), "Hook found in track number and index number, %d, %d",
                        static_cast<int>(m_recordedData.GetWriteTrack()), static_cast<int>(turn));
        // Point 1 is deleted repeatedly because the later points move down. With turn = 3, points
        // 1 and 2 go, the old point 3 becomes point 1, and point 0 stays.
        for (std::uint32_t k = 1; k < turn; ++k) {
            if (!m_recordedData.DeleteWritePoint(1))
                break;
            --count;
        }
    }
    return count;
}

bool ABCurvesTask::CheckSelfCrossing(std::uint32_t count)
{
    if (count <= 2)
        return true;
    CrossingPoints points;
    // Without all four library points the test cannot run, and the track counts as passing.
    if (!points.Complete())
        return true;
    const std::vector<Point> track = ReadPoints(m_recordedData, count);
    const std::uint32_t n = static_cast<std::uint32_t>(track.size());
    for (std::uint32_t i = 1; i + 3 <= n; ++i) {
        // Neighbouring segments share a point and would count as crossing, so the scan starts two
        // further on. With 5 points the one pair tested is 1-2 against 3-4.
        for (std::uint32_t j = i + 2; j + 2 <= n; ++j) {
            if (points.Cross(track[i], track[i + 1], track[j], track[j + 1])) {
                DebugHistoryLog(Log(), "DSGAB015");
                return false;
            }
        }
    }
    return true;
}

bool ABCurvesTask::CheckCrossingPreviousTrack(std::uint32_t count)
{
    const std::int32_t track = m_recordedData.GetSelectedTrack();
    // The neighbour on the side of track 0: 3 is compared with 2, and -3 with -2.
    const std::int32_t previous = track >= 0 ? track - 1 : track + 1;
    // Must be read before the selection moves to the neighbour. Both ways out of the selection
    // step put the original track back for the caller.
    const std::vector<Point> own = ReadPoints(m_recordedData, count);
    if (!m_recordedData.SelectTrack(previous)) {
        m_recordedData.SelectTrack(track);
        return true;
    }
    std::uint32_t previousCount = 0;
    m_recordedData.GetPointCount(previousCount);
    const std::vector<Point> other = ReadPoints(m_recordedData, previousCount);
    m_recordedData.SelectTrack(track);
    CrossingPoints points;
    if (!points.Complete())
        return true;
    // The two tracks share no points, so all pairs are tested, with no gap as in the self-crossing
    // check.
    for (std::size_t i = 1; i + 1 < own.size(); ++i) {
        for (std::size_t j = 1; j + 1 < other.size(); ++j) {
            if (points.Cross(own[i], own[i + 1], other[j], other[j + 1])) {
                DebugHistoryLog(Log(), "DSGAB015 previous track");
                return false;
            }
        }
    }
    return true;
}

bool ABCurvesTask::CheckTooTightInside(std::uint32_t count)
{
    std::uint32_t turn = 0;
    // A cheap filter: without one turn sharper than 90 degrees between neighbouring segments, the
    // longer search is skipped.
    if (count < 3 || !FindHeadingJump(count, kTightTurnAngle, turn))
        return true;
    for (std::uint32_t i = 1; i + 1 < count; ++i) {
        CurvedTrackLineSegment segment;
        if (!LoadSegment(m_recordedData, i, segment))
            return true;
        std::uint32_t beside = 0;
        double cross = 0.0;
        // Searches from the end of the track for the last point that lies abreast of segment i.
        // The bound is at least 4, so the unsigned j cannot wrap below zero and 0 can stand for
        // none found.
        for (std::uint32_t j = count - 1; j >= i + 3; --j) {
            double east = 0.0, north = 0.0, along = 0.0, c = 0.0;
            float rollCosine = 0.0f;
            if (m_recordedData.ReadPoint(j, east, north, rollCosine) != 1)
                break;
            if (segment.ProjectPoint(north, east, along, c) && along >= 0.0 && along <= segment.GetLength()) {
                beside = j;
                cross = c;
                break;
            }
        }
        if (beside == 0)
            continue;
        CurvedTrackLineSegment later;
        if (!LoadSegment(m_recordedData, beside - 1, later))
            return true;
        // Both conditions must hold: the track has turned back and runs closer than one spacing.
        // With a spacing of 6000, headings 10 and 170 with a cross distance of 3000 fail, while
        // 7000 passes.
        if (std::fabs(Wrap(segment.GetHeading(), later.GetHeading())) > kTurnedBackAngle &&
            std::fabs(cross) < m_trackSpacing) {
            DebugHistoryLog(Log(), "FOUND TOO TIGHT INSIDE TRACK");
            return false;
        }
    }
    return true;
}
