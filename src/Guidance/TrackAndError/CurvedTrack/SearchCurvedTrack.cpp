/*
 * Tries candidate segment ids in five stages and takes the first one that TestSegment accepts, so
 * the answer is the first fit in stage order and not the nearest segment. Two members carry the
 * work from call to call: m_searchRound moves the windows outward after a miss, and
 * m_exhaustiveCursor holds the place of the sweep. The on-track mode decides which distance band
 * TestSegment accepts. After ResetSearch the windows around the last navigated segment stay off
 * until SetLastNavigatedSegment gives a nonzero id.
 */
#include "CurvedTrack/SearchCurvedTrack.hpp"

#include <cmath>

#include "CurvedTrack/CurvedSegmentGeometry.hpp"
#include "CurvedTrack/CurvedTrackLineSegment.hpp"
#include "CurvedTrack/CurvedTrackLogs.hpp"
#include "CurvedTrack/GuidanceRecordedDataRead.hpp"
#include "DebugHistory/DebugHistory.hpp"

namespace {

// Ids below this are left to the first stage, which always looks at them.
constexpr std::uint32_t kFirstWindowEnd = 11;
constexpr std::uint32_t kFirstStageCount = 10;
constexpr std::uint32_t kWindowCount = 20;
constexpr std::uint32_t kSweepCount = 75;
// The sweep restarts this far below the newest point: the newest segments are
// the fourth stage's.
constexpr std::uint32_t kSweepStartBack = 100;
// Stages 2, 3 and 5 only pay off on a long recording.
constexpr std::uint32_t kLongRecording = 111;
constexpr std::uint8_t kLastRound = 4;
constexpr float kLargestHeadingDifference = 45.0f;

}  // namespace

// The reader is borrowed through SetRecordedData, so the pointer is dropped and not deleted.
SearchCurvedTrack::~SearchCurvedTrack() { m_recordedData = nullptr; }

void SearchCurvedTrack::ResetSearch()
{
    m_searchRound = 0;
    m_exhaustiveCursor = 0;
    m_lastNavigatedSegment = 0;
}

void SearchCurvedTrack::SetOnTrackMode(bool onTrack)
{
    if (onTrack != m_onTrackMode)
        DebugHistoryLog(TrackAndErrorCurvedTrackLog(), "DSGCV084, %u", static_cast<unsigned>(onTrack));
    m_onTrackMode = onTrack;
}

bool SearchCurvedTrack::Search(double north, double east, double spacing, float heading, CurvedTrackLineSegment& out)
{
    DebugHistory& perf = TrackAndErrorPerformanceLog();
    DebugHistoryLog(perf, "CrvS , Search 1, Ten segments");
    std::uint32_t n = 0;
    // A failed count read is treated as an empty recording. The return below then leaves round and
    // cursor as they were.
    if (m_recordedData == nullptr || m_recordedData->GetPointCount(n) != 1)
        n = 0;
    if (n < 4)
        return false;

    const std::uint32_t k = m_searchRound;
    const std::uint32_t last = m_lastNavigatedSegment;
    auto test = [&](std::uint32_t id) { return TestSegment(id, north, east, spacing, heading, out); };
    bool found = false;

    // With n at least 4 the unsigned n - 2 cannot wrap; n = 5 tests ids 1 to 3.
    for (std::uint32_t id = 1; id <= kFirstStageCount && id <= n - 2 && !found; ++id)
        found = test(id);

    if (!found && last != 0 && n > kLongRecording) {
        DebugHistoryLog(perf, "CrvS , Search 2, Last navigated segments forward");
        std::uint32_t s = last + kWindowCount * k;
        if (s < kFirstWindowEnd)
            s = kFirstWindowEnd;
        if (s < n)
            for (std::uint32_t id = s; id < s + kWindowCount && id <= n && !found; ++id)
                found = test(id);
    }

    // The comparison also keeps the unsigned subtraction below from wrapping, and is false when no
    // segment was navigated yet.
    if (!found && last > kWindowCount * k && n > kLongRecording) {
        DebugHistoryLog(perf, "CrvS , Search 3, Last navigated backward");
        const std::uint32_t s = last - kWindowCount * k;
        if (s >= kFirstWindowEnd)
            for (std::uint32_t id = s; id + kWindowCount > s && id >= kFirstWindowEnd && !found; --id)
                found = test(id);
    }

    // The condition keeps s at 9 or more. With n = 112 and round 2, s is 70 and ids 70 down to 51
    // are tested.
    if (!found && n > kWindowCount * k + 10) {
        DebugHistoryLog(perf, "CrvS , Search 4, Most recent");
        const std::uint32_t s = n - kWindowCount * k - 2;
        for (std::uint32_t tested = 0; tested < kWindowCount && !found; ++tested) {
            const std::uint32_t id = s - tested;
            found = test(id);
            if (id < kFirstWindowEnd + 1)
                break;
        }
    }

    if (!found && n > kLongRecording) {
        DebugHistoryLog(perf, "CrvS , Search 5, Exhaustive search by 75");
        // A cursor below 11 means a finished or new sweep. With n = 500 it starts at 400, tests
        // down to 326, and the next call goes on at 325.
        if (m_exhaustiveCursor < kFirstWindowEnd)
            m_exhaustiveCursor = n - kSweepStartBack;
        for (std::uint32_t tested = 0; tested < kSweepCount && m_exhaustiveCursor >= kFirstWindowEnd; ++tested) {
            found = test(m_exhaustiveCursor);
            if (found)
                break;
            --m_exhaustiveCursor;
        }
    }

    // The next round is used only if the recording is long enough: n = 60 runs rounds 0, 1 and 2,
    // then starts again because round 3 needs 70 points.
    std::uint8_t round = m_searchRound;
    if (round < kLastRound) {
        ++round;
        if (n < kWindowCount * round + 10)
            round = 0;
    } else {
        round = 0;
    }
    if (found)
        round = 0;
    m_searchRound = round;
    DebugHistoryLog(perf, "CrvS , Search done");
    return found;
}

bool SearchCurvedTrack::TestSegment(std::uint32_t id, double north, double east, double spacing, float heading,
                                    CurvedTrackLineSegment& out)
{
    CurvedTrackLineSegment candidate;
    candidate.SetId(static_cast<std::int32_t>(id));
    if (!CurvedSegmentGeometry::LoadSegmentFromRecordedPoints(candidate, m_recordedData, 1))
        return false;
    double along = 0.0;
    double cross = 0.0;
    if (!candidate.ProjectPoint(north, east, along, cross))
        return false;
    if (along < 0.0 || along > candidate.GetLength())
        return false;
    cross = std::fabs(cross);
    if (cross > 2.0 * spacing || !IsInSearchBand(spacing, cross))
        return false;
    if (std::fabs(LineHeadingDifference(heading, candidate.GetHeading())) > kLargestHeadingDifference)
        return false;
    // Written only after every test has passed, so a miss leaves the caller's segment untouched.
    out = candidate;
    return true;
}

bool SearchCurvedTrack::IsInSearchBand(double spacing, double cross) const
{
    // For a spacing of 6000 the on-track band ends at 3000 inclusive and the other runs from just
    // above 3000 to 9000, so no distance fits both.
    const double c = std::fabs(cross);
    if (m_onTrackMode)
        return c <= 0.5 * spacing;
    return c > 0.5 * spacing && c <= 1.5 * spacing;
}

float SearchCurvedTrack::LineHeadingDifference(float a, float b)
{
    // First the wrap at north is removed, then the direction: 350 against 10 gives 340, then -20;
    // 10 against 190 gives -180, then 0.
    float d = a - b;
    if (a > 270.0f && b < 90.0f)
        d -= 360.0f;
    else if (a < 90.0f && b > 270.0f)
        d += 360.0f;
    if (d < -90.0f)
        d += 180.0f;
    else if (d > 90.0f)
        d -= 180.0f;
    return d;
}
