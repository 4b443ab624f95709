#pragma once

#include <cstdint>

#include "CurvedTrack/CurveTrackSegmentContainer.hpp"

class GPSPosition;
class GuidanceRecordedDataRead;

// Builds, moves, extends, joins and splits segments in the local millimetre
// frame (north, east). Stateless. Headings become radians by dividing by
// 57.29577951307855, as everywhere in the curve code.
class CurvedSegmentGeometry {
public:
    static constexpr std::int32_t ExtensionId = 999998;
    static constexpr std::int32_t MarkedExtensionId = 999997;

    // The twin of CurvedTrackLineSegment::LoadFromRecordedPoints.
    static bool LoadSegmentFromRecordedPoints(CurvedTrackLineSegment& segment, GuidanceRecordedDataRead* reader,
                                              int direction);
    static CurvedTrackLineSegment& MakeSegmentFromPoint(CurvedTrackLineSegment& out, float heading, double startNorth,
                                                        double startEast, double length);
    static void ReverseSegment(CurvedTrackLineSegment& segment);
    // Before the start: a segment of the given length running into the
    // source's start; else one continuing it beyond its end (marked or not).
    static CurvedTrackLineSegment& ExtendSegment(CurvedTrackLineSegment& out, const CurvedTrackLineSegment& source,
                                                 bool beforeStart, double length, bool mark);
    static void MoveSegment(double forward, double right, CurvedTrackLineSegment& segment);
    // Moves every segment and keeps the chain connected.
    static void MoveSegmentChain(double forward, double right, CurveTrackSegmentContainer& chain);
    static CurvedTrackLineSegment& MakeJoinSegment(CurvedTrackLineSegment& out, const CurvedTrackLineSegment& first,
                                                   bool fromStarts, const CurvedTrackLineSegment& second);
    // The bridge from first's end to second's start is at least 1524.0 mm and
    // turns by at most 45 degrees at either end.
    static bool IsSmoothJoin(const CurvedTrackLineSegment& first, const CurvedTrackLineSegment& second,
                             CurvedTrackLineSegment& join);
    // Moves first's end and second's start to one corner point.
    static void JoinAtIntersection(CurvedTrackLineSegment& first, CurvedTrackLineSegment& second);
    static CurveTrackSegmentContainer& SplitSegment(CurveTrackSegmentContainer& out,
                                                    const CurvedTrackLineSegment& segment, std::uint8_t pieces);
    // value times second's length over first's; 0 when first has no length.
    static double ScaleByLengthRatio(double value, const CurvedTrackLineSegment& first,
                                     const CurvedTrackLineSegment& second);
    static bool LocalToGeographic(double north, double east, const GPSPosition& origin, GPSPosition& out);
    // a - b in degrees, folded into -180 to 180: the turn from b to a.
    static double HeadingDifference(float a, float b);
};
