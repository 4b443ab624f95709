#include "CurvedTrack/CurvedSegmentGeometry.hpp"

#include <cmath>

#include "CurvedTrack/CurveConstants.hpp"
#include <iterator>

#include "GPSDataObject/GPSPosition.hpp"
#include "NRVUtilities/RangeHelpers.hpp"

namespace {

using namespace curve;

// A bridge shorter than this (five feet) is never a smooth join.
constexpr double kShortestSmoothJoin = 1524.0;
constexpr double kSharpestSmoothTurn = 45.0;

double Radians(float heading) { return static_cast<double>(heading) / kDegreesPerRadian; }

double WrappedDifference(float a, float b)
{
    double d = static_cast<double>(a - b);
    WrapDoubleIntoRange(d, -180.0, 180.0);
    return d;
}

// Between a and b, both included (a corner on an end is kept).
bool Between(double value, double a, double b) { return (value >= a && value <= b) || (value >= b && value <= a); }

}  // namespace

bool CurvedSegmentGeometry::LoadSegmentFromRecordedPoints(CurvedTrackLineSegment& segment,
                                                          GuidanceRecordedDataRead* reader, int direction)
{
    return segment.LoadFromRecordedPoints(reader, direction);
}

CurvedTrackLineSegment& CurvedSegmentGeometry::MakeSegmentFromPoint(CurvedTrackLineSegment& out, float heading,
                                                                    double startNorth, double startEast, double length)
{
    out = CurvedTrackLineSegment();
    out.SetStartNorth(startNorth);
    out.SetStartEast(startEast);
    const double h = Radians(heading);
    out.SetEndNorth(startNorth + length * std::cos(h));
    out.SetEndEast(startEast + length * std::sin(h));
    return out;
}

void CurvedSegmentGeometry::ReverseSegment(CurvedTrackLineSegment& segment)
{
    const double startNorth = segment.GetStartNorth();
    const double startEast = segment.GetStartEast();
    segment.SetStartNorth(segment.GetEndNorth());
    segment.SetStartEast(segment.GetEndEast());
    segment.SetEndNorth(startNorth);
    segment.SetEndEast(startEast);
}

CurvedTrackLineSegment& CurvedSegmentGeometry::ExtendSegment(CurvedTrackLineSegment& out,
                                                             const CurvedTrackLineSegment& source, bool beforeStart,
                                                             double length, bool mark)
{
    if (beforeStart) {
        CurvedTrackLineSegment reversed(source);
        ReverseSegment(reversed);
        MakeSegmentFromPoint(out, reversed.GetHeading(), reversed.GetEndNorth(), reversed.GetEndEast(), length);
        ReverseSegment(out);
        out.SetId(ExtensionId);
    } else {
        MakeSegmentFromPoint(out, source.GetHeading(), source.GetEndNorth(), source.GetEndEast(), length);
        out.SetId(mark ? MarkedExtensionId : ExtensionId);
    }
    return out;
}

void CurvedSegmentGeometry::MoveSegment(double forward, double right, CurvedTrackLineSegment& segment)
{
    const double h = Radians(segment.GetHeading());
    const double north = forward * std::cos(h) - right * std::sin(h);
    const double east = forward * std::sin(h) + right * std::cos(h);
    segment.SetStartNorth(segment.GetStartNorth() + north);
    segment.SetEndNorth(segment.GetEndNorth() + north);
    segment.SetStartEast(segment.GetStartEast() + east);
    segment.SetEndEast(segment.GetEndEast() + east);
}

void CurvedSegmentGeometry::MoveSegmentChain(double forward, double right, CurveTrackSegmentContainer& chain)
{
    if (chain.Size() == 0)
        return;
    auto previous = chain.Begin();
    MoveSegment(forward, right, *previous);
    float heading = previous->GetHeading();
    const auto last = chain.Last();
    for (auto it = chain.Begin(); it != last;) {
        previous = it++;
        MoveSegment(forward, right, *it);
        heading = it->GetHeading();
        JoinAtIntersection(*previous, *it);
    }
    // A join can turn the last segment round; then it points on 1 mm along
    // its heading from before the join.
    CurvedTrackLineSegment& tail = *last;
    double d = std::fabs(static_cast<double>(tail.GetHeading()) - static_cast<double>(heading));
    if (d > 180.0)
        d = 360.0 - d;
    if (d > 90.0) {
        const double h = Radians(heading);
        tail.SetEndEast(tail.GetStartEast() + std::sin(h));
        tail.SetEndNorth(tail.GetStartNorth() + std::cos(h));
    }
}

CurvedTrackLineSegment& CurvedSegmentGeometry::MakeJoinSegment(CurvedTrackLineSegment& out,
                                                               const CurvedTrackLineSegment& first, bool fromStarts,
                                                               const CurvedTrackLineSegment& second)
{
    out = CurvedTrackLineSegment();
    if (fromStarts) {
        out.SetStart(first.GetStartEast(), first.GetStartNorth());
        out.SetEnd(second.GetEndEast(), second.GetEndNorth());
    } else {
        out.SetStart(first.GetEndEast(), first.GetEndNorth());
        out.SetEnd(second.GetStartEast(), second.GetStartNorth());
    }
    out.SetRollCosine(second.GetRollCosine());
    return out;
}

bool CurvedSegmentGeometry::IsSmoothJoin(const CurvedTrackLineSegment& first, const CurvedTrackLineSegment& second,
                                         CurvedTrackLineSegment& join)
{
    MakeJoinSegment(join, first, false, second);
    const double d1 = WrappedDifference(first.GetHeading(), join.GetHeading());
    const double d2 = WrappedDifference(join.GetHeading(), second.GetHeading());
    if (join.GetLength() < kShortestSmoothJoin)
        return false;
    return std::fabs(d1) <= kSharpestSmoothTurn && std::fabs(d2) <= kSharpestSmoothTurn;
}

void CurvedSegmentGeometry::JoinAtIntersection(CurvedTrackLineSegment& first, CurvedTrackLineSegment& second)
{
    const double aStartEast = first.GetStartEast(), aStartNorth = first.GetStartNorth();
    const double aEndEast = first.GetEndEast(), aEndNorth = first.GetEndNorth();
    const double bStartEast = second.GetStartEast(), bStartNorth = second.GetStartNorth();
    const double bEndEast = second.GetEndEast(), bEndNorth = second.GetEndNorth();
    double east = 0.0;
    double north = 0.0;
    if (aStartEast == aEndEast && bStartEast == bEndEast) {
        // Both run due north or south: parallel, like equal slopes below.
        east = aEndEast;
        north = aEndNorth;
    } else if (aStartEast == aEndEast) {
        east = aEndEast;
        const double slopeB = (bEndNorth - bStartNorth) / (bEndEast - bStartEast);
        north = bStartNorth + slopeB * (east - bStartEast);
    } else if (bStartEast == bEndEast) {
        east = bStartEast;
        const double slopeA = (aEndNorth - aStartNorth) / (aEndEast - aStartEast);
        north = aEndNorth + slopeA * (east - aEndEast);
    } else {
        const double slopeA = (aEndNorth - aStartNorth) / (aEndEast - aStartEast);
        const double slopeB = (bEndNorth - bStartNorth) / (bEndEast - bStartEast);
        if (slopeA == slopeB) {
            east = aEndEast;
            north = aEndNorth;
        } else {
            east = (slopeB * bEndEast - slopeA * aEndEast + aEndNorth - bEndNorth) / (slopeB - slopeA);
            north = aEndNorth + slopeA * (east - aEndEast);
        }
    }
    if (!Between(east, aEndEast, bStartEast) || !Between(north, aEndNorth, bStartNorth)) {
        east = (aEndEast + bStartEast) * 0.5;
        north = (aEndNorth + bStartNorth) * 0.5;
    }
    if (east == aStartEast && north == aStartNorth) {
        const double h = Radians(first.GetHeading());
        east += std::sin(h);
        north += std::cos(h);
    }
    first.SetEnd(east, north);
    second.SetStart(east, north);
}

CurveTrackSegmentContainer& CurvedSegmentGeometry::SplitSegment(CurveTrackSegmentContainer& out,
                                                                const CurvedTrackLineSegment& segment,
                                                                std::uint8_t pieces)
{
    out.Clear();
    if (pieces == 0) {
        out.PushBack(segment);
        return out;
    }
    const double length = segment.GetLength() / pieces;
    double north = segment.GetStartNorth();
    double east = segment.GetStartEast();
    for (unsigned i = 0; i < pieces; ++i) {
        CurvedTrackLineSegment piece;
        MakeSegmentFromPoint(piece, segment.GetHeading(), north, east, length);
        out.PushBack(piece);
        north = piece.GetEndNorth();
        east = piece.GetEndEast();
    }
    return out;
}

double CurvedSegmentGeometry::ScaleByLengthRatio(double value, const CurvedTrackLineSegment& first,
                                                 const CurvedTrackLineSegment& second)
{
    if (first.GetLength() == 0.0)
        return 0.0;
    return value * second.GetLength() / first.GetLength();
}

bool CurvedSegmentGeometry::LocalToGeographic(double north, double east, const GPSPosition& origin, GPSPosition& out)
{
    double latitude = 0.0, longitude = 0.0, perLatitude = 0.0, perLongitude = 0.0;
    origin.GetLatitude(latitude);
    origin.GetLongitude(longitude);
    origin.GetDistancePerDegreeLatitude(perLatitude);
    origin.GetDistancePerDegreeLongitude(perLongitude);
    if (perLatitude == 0.0 || perLongitude == 0.0)
        return false;
    out.SetLatitude(north / perLatitude + latitude);
    return out.SetLongitude(east / perLongitude + longitude);
}

double CurvedSegmentGeometry::HeadingDifference(float a, float b) { return WrappedDifference(a, b); }
