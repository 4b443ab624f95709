#pragma once

#include <cstdint>
#include <deque>

#include "CurvedTrack/CurveTrackSegmentContainer.hpp"
#include "CurvedTrack/CurvedTrackLineSegment.hpp"
#include "TrackAndError/BoundaryIntersection.hpp"
#include "TrackAndError/PathBase.hpp"

// The geographic ends of one segment.
struct SegmentPositions {
    GPSPosition start{GPSPosition::UNITS_MILLIMETRES};
    GPSPosition end{GPSPosition::UNITS_MILLIMETRES};
};

// A path made of short straight segments (a headland turn, or an extent of
// one). The part already passed is kept apart from the part ahead so that the
// guidance steps from segment to segment and can look back; the look-back is
// bounded, but the passed length keeps counting every segment passed.
//
// Segment index i counts along the whole path in travel order: 0 is the
// oldest passed segment still kept, the passed count is the current segment.
class PathBoundaryTurn : public PathBase {
public:
    static constexpr std::size_t MaxPassedSegments = 100;

    PathBoundaryTurn() : PathBoundaryTurn(PATH_BOUNDARY_TURN) {}

    void Reset() override;
    void ClearChangeFlags() override;
    double GetLength() const override { return m_passedLength + m_aheadLength; }
    bool IsValid() const override { return IsBaseValid() && ListsConsistent(); }
    double GetDistanceFromStart(double distance, int segmentIndex) const override;
    double GetDistanceToEnd(double distance, int segmentIndex) const override;
    double GetCurrentDistanceFromStart() const override { return m_passedLength + GetAlongDistance(); }
    double GetCurrentDistanceToEnd() const override { return m_aheadLength - GetAlongDistance(); }
    virtual void ClearAhead();
    virtual void ClearPassed();

    std::size_t GetAheadCount() const { return m_aheadSegments.size(); }
    std::size_t GetPassedCount() const { return m_passedSegments.size(); }
    double GetAheadLength() const { return m_aheadLength; }
    double GetPassedLength() const { return m_passedLength; }
    std::int32_t GetAppendedCount() const { return m_appendedCount; }
    const BoundaryIntersection& GetTurnStart() const { return m_turnStart; }

    void SetTurnStart(std::int32_t tracks, std::int32_t direction, const BoundaryIntersection& start);
    bool IsDifferentTurn(std::int32_t tracks, std::int32_t direction) const;

    bool SegmentToPositions(const CurvedTrackLineSegment& segment, SegmentPositions& out) const;

    bool GetCurrentSegment(CurvedTrackLineSegment& out) const;
    bool GetNextSegment(CurvedTrackLineSegment& out) const;
    bool GetPreviousSegment(CurvedTrackLineSegment& out) const;
    bool GetLastAheadSegment(CurvedTrackLineSegment& out) const;
    // A reset segment, after a report, when the path has no segment.
    CurvedTrackLineSegment GetFirstSegment() const;
    CurvedTrackLineSegment GetLastSegment() const;
    // From the start of segment i to the start of segment j (negative when j
    // lies before i).
    double GetDistanceBetween(std::uint32_t i, std::uint32_t j) const;
    // The ahead part with runs of segments bending by less than 3 degrees
    // joined into one, for drawing.
    bool GetMergedAheadSegments(CurveTrackSegmentContainer& out) const;
    bool CopyAheadSegments(CurveTrackSegmentContainer& out) const;
    bool CopyAheadPositions(std::deque<SegmentPositions>& out) const;
    bool CopyPassedSegments(CurveTrackSegmentContainer& out) const;
    bool CopyPassedPositions(std::deque<SegmentPositions>& out) const;

    bool AppendSegment(const CurvedTrackLineSegment& segment, bool renumber);
    bool AppendSegments(const CurveTrackSegmentContainer& segments, bool renumber);
    // Into the next segment: the current one becomes the newest passed.
    bool Advance();
    // Back into the newest passed segment.
    bool StepBack();
    bool ReplaceLastAheadSegment(const CurvedTrackLineSegment& segment);
    bool ReplaceLastSegment(const CurvedTrackLineSegment& segment);
    bool ReplaceFirstSegment(const CurvedTrackLineSegment& segment);

protected:
    explicit PathBoundaryTurn(PathType type) : PathBase(type) {}

private:
    bool ListsConsistent() const
    {
        return m_aheadSegments.size() == m_aheadPositions.size() && m_passedSegments.size() == m_passedPositions.size();
    }

    std::deque<CurvedTrackLineSegment> m_aheadSegments;
    std::deque<SegmentPositions> m_aheadPositions;
    // Newest first.
    std::deque<CurvedTrackLineSegment> m_passedSegments;
    std::deque<SegmentPositions> m_passedPositions;
    double m_aheadLength = 0.0;
    double m_passedLength = 0.0;
    std::int32_t m_appendedCount = 0;
    std::int32_t m_turnTracks = 0;
    std::int32_t m_turnDirection = 0;
    BoundaryIntersection m_turnStart;
};

// A recorded curve kept as a segment chain; behaves exactly as a turn.
class PathCurved : public PathBoundaryTurn {
public:
    PathCurved() : PathBoundaryTurn(PATH_CURVED) {}
};
