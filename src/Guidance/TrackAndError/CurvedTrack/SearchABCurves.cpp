/*
 * Finds the qualifying segment of a curve, recorded or extended, that lies nearest the vehicle,
 * scanning a limited number of segments per call. SearchTrack scans the recorded segments from a
 * cursor that survives between calls; once the cursor reaches the end, it tests the two
 * extensions, picks the nearest match and clears the scan. SearchExtensive does this for a series
 * of candidate tracks. NextExtensiveCandidate has to choose the track before each scan, and it
 * moves on only when m_scanInProgress shows that no scan is under way.
 */
#include "CurvedTrack/SearchABCurves.hpp"

#include <cmath>

#include "CurvedTrack/CurvedSegmentGeometry.hpp"
#include "CurvedTrack/CurvedTrackLogs.hpp"
#include "CurvedTrack/GuidanceRecordedDataRead.hpp"
#include "DebugHistory/DebugHistory.hpp"

namespace {

DebugHistory& Perf() { return TrackAndErrorPerformanceLog(); }

bool Load(GuidanceRecordedDataRead* reader, std::uint32_t id, CurvedTrackLineSegment& segment)
{
    segment.SetId(static_cast<std::int32_t>(id));
    return CurvedSegmentGeometry::LoadSegmentFromRecordedPoints(segment, reader, 1);
}

}  // namespace

SearchABCurves::SearchABCurves() { SetOnTrackMode(true); }

bool SearchABCurves::SearchTrack(std::uint32_t pointCount, double north, double east, double spacing,
                                 CurvedTrackLineSegment& out, std::uint8_t extensionCount, bool alongTrackTest)
{
    // Below three points the scan has no segment to visit, and the unsigned pointCount - 2 further
    // down would wrap for 0 or 1.
    if (pointCount < 3)
        return false;
    const bool spacingTest = !alongTrackTest;
    if (spacingTest)
        m_scanInProgress = true;
    const bool real = ScanRealSegments(north, east, spacing, alongTrackTest, spacingTest);
    bool result = false;
    // With 10 points the cursor ends at 8. Until then the call returns false even when a segment
    // already qualifies, because a nearer one may follow.
    if (GetExhaustiveCursor() >= pointCount - 2) {
        DebugHistoryLog(Perf(), "CrvSab , Search on real segments done %d", real ? 1 : 0);
        if (spacingTest)
            m_scanInProgress = false;
        ScanVirtualSegments(north, east, spacing, spacingTest, extensionCount);
        DebugHistoryLog(Perf(), "CrvSab , Search on virtual segments done %d", real ? 1 : 0);
        result = ChooseBestSegment(out);
        ClearScan();
    }
    DebugHistoryLog(Perf(), "CrvSab , Search done %d, %d", result ? 1 : 0, static_cast<int>(out.GetId()));
    return result;
}

bool SearchABCurves::ScanRealSegments(double north, double east, double spacing, bool signChangeTest,
                                      bool spacingTest)
{
    GuidanceRecordedDataRead* reader = GetRecordedData();
    std::uint32_t count = 0;
    if (reader == nullptr || reader->GetPointCount(count) != 1 || count == 0)
        return false;
    bool result = false;
    for (std::uint32_t i = 0; i < kSegmentsPerCall && GetExhaustiveCursor() + 2 < count; ++i) {
        const std::uint32_t cursor = GetExhaustiveCursor() + 1;
        SetExhaustiveCursor(cursor);
        CurvedTrackLineSegment segment;
        double along = 0.0, cross = 0.0;
        // The cursor has already moved, so a segment that fails to load or project ends this call,
        // and the next call goes on behind it.
        if (!Load(reader, cursor, segment) || !segment.ProjectPoint(north, east, along, cross))
            break;
        // At a corner the vehicle can be beyond the end of one segment and still before the start
        // of the next. With along at 5200 on a segment of length 5000 and at -300 on the following
        // one, neither range holds, but the change of sign makes the second qualify in the
        // along-track search.
        bool qualifies = false;
        if (along >= 0.0 && along <= segment.GetLength())
            qualifies = !spacingTest || IsInSearchBand(spacing, cross);
        else if (signChangeTest)
            qualifies = (along > 0.0 && m_previousAlong < 0.0) || (along < 0.0 && m_previousAlong > 0.0);
        // Kept across calls, so a change of sign also shows between the last segment of one call
        // and the first of the next. It starts at 0, which no change of sign can match.
        m_previousAlong = along;
        // Without the test of m_realFound nothing could be chosen: the best cross starts at 0.0,
        // and no distance is smaller. Of equal distances the earlier segment stays.
        if (qualifies && (!m_realFound || std::fabs(cross) < std::fabs(m_bestRealCross))) {
            m_bestReal = segment;
            m_bestRealCross = cross;
        }
        if (qualifies) {
            m_realFound = true;
            result = true;
        }
    }
    return result;
}

bool SearchABCurves::ScanVirtualSegments(double north, double east, double spacing, bool spacingTest,
                                         std::uint8_t extensionCount)
{
    GuidanceRecordedDataRead* reader = GetRecordedData();
    std::uint32_t count = 0;
    CurvedTrackLineSegment first;
    if (reader == nullptr || reader->GetPointCount(count) != 1 || count == 0 || !Load(reader, 1, first))
        return false;
    const double length = extensionCount * kExtensionUnit;
    // Both limits are exclusive, unlike those of a recorded segment, so a vehicle exactly at the
    // joint does not count as on the extension.
    const auto test = [&](const CurvedTrackLineSegment& extension, double& cross) {
        double along = 0.0;
        return extension.ProjectPoint(north, east, along, cross) && along > 0.0 && along < extension.GetLength() &&
               (!spacingTest || IsInSearchBand(spacing, cross));
    };
    CurvedTrackLineSegment start;
    CurvedSegmentGeometry::ExtendSegment(start, first, true, length, true);
    start.SetId(CurvedSegmentGeometry::ExtensionId);
    double startCross = 0.0;
    const bool startQualifies = test(start, startCross);

    CurvedTrackLineSegment last;
    CurvedTrackLineSegment end;
    double endCross = 0.0;
    bool endQualifies = false;
    if (count >= 3 && Load(reader, count - 2, last)) {
        CurvedSegmentGeometry::ExtendSegment(end, last, false, length, true);
        end.SetId(CurvedSegmentGeometry::MarkedExtensionId);
        endQualifies = test(end, endCross);
    }
    if (startQualifies && (!endQualifies || std::fabs(startCross) <= std::fabs(endCross))) {
        m_bestVirtual = start;
        m_bestVirtualCross = startCross;
    } else if (endQualifies) {
        m_bestVirtual = end;
        m_bestVirtualCross = endCross;
    }
    m_virtualFound = startQualifies || endQualifies;
    return m_virtualFound;
}

bool SearchABCurves::ChooseBestSegment(CurvedTrackLineSegment& out) const
{
    // Only the size of the cross distance counts: -400 on a recorded segment loses to 250 on an
    // extension, and a tie goes to the recorded one. Without a match, out is left alone.
    if (m_realFound && (!m_virtualFound || std::fabs(m_bestRealCross) <= std::fabs(m_bestVirtualCross)))
        out = m_bestReal;
    else if (m_virtualFound)
        out = m_bestVirtual;
    else
        return false;
    return true;
}

bool SearchABCurves::SearchExtensive(std::uint32_t pointCount, double north, double east, double spacing,
                                     CurvedTrackLineSegment& out, std::int32_t& track, std::uint8_t extensionCount)
{
    const bool result = SearchTrack(pointCount, north, east, spacing, out, extensionCount, false);
    if (m_scanInProgress)
        return result;
    // After a miss, a phase or step other than 0 means that candidates are left, so the request
    // stands. After the tenth candidate (2 + 3 + 3 + 2) both have wrapped to 0, and the round ends
    // without a track.
    if (result)
        track = m_candidateTrack;
    else if (m_candidatePhase != 0 || m_candidateStep != 0)
        return false;
    m_extensiveRequested = false;
    m_candidatePhase = 0;
    m_candidateStep = 0;
    return result;
}

bool SearchABCurves::NextExtensiveCandidate(std::int32_t current, std::int32_t lastFound,
                                            std::int32_t negativeTracks, std::int32_t positiveTracks,
                                            std::int32_t& out)
{
    // A scan can take several calls, and they must all test the same track, so the old candidate
    // is given again.
    if (m_scanInProgress) {
        out = m_candidateTrack;
        return false;
    }
    // The neighbours first, then where the vehicle was found last, then the
    // recorded curve, then the outermost tracks.
    const std::int32_t table[4][3] = {{current - 1, current + 1, 0},
                                      {lastFound, lastFound - 1, lastFound + 1},
                                      {0, -1, 1},
                                      {-negativeTracks, positiveTracks, 0}};
    // These counts keep the filler zeros in the first and last rows from being tried. With current
    // 2 and negativeTracks 5, the first row gives 1 and 3, and the last begins at -5.
    const std::uint8_t steps[4] = {2, 3, 3, 2};
    m_candidateTrack = table[m_candidatePhase][m_candidateStep];
    if (++m_candidateStep >= steps[m_candidatePhase]) {
        m_candidateStep = 0;
        m_candidatePhase = static_cast<std::uint8_t>((m_candidatePhase + 1) % 4);
    }
    out = m_candidateTrack;
    return true;
}

// Leaves the candidate phase and step alone, so that an extensive search can go on to its next
// track after a scan.
void SearchABCurves::ClearScan()
{
    m_bestReal.Reset();
    m_bestVirtual.Reset();
    m_bestRealCross = 0.0;
    m_bestVirtualCross = 0.0;
    m_previousAlong = 0.0;
    m_realFound = false;
    m_virtualFound = false;
    m_scanInProgress = false;
    SetExhaustiveCursor(0);
}

void SearchABCurves::ClearExtensiveSearch()
{
    m_extensiveRequested = false;
    m_candidatePhase = 0;
    m_candidateStep = 0;
    m_candidateTrack = 0;
}
