#include "CurvedTrack/CurvedTrackLineSegment.hpp"

#include <cmath>

#include "CurvedTrack/CurveConstants.hpp"

#include "CurvedTrack/GuidanceRecordedDataRead.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "GuidanceData/ABLine.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "SpatialLibrary/IPoint.hpp"
#include "SpatialLibrary/LineSegment.hpp"
#include "SpatialLibrary/LocalProjection.hpp"
#include "SpatialLibrary/SpatialLibraryManager.hpp"
#include "SpatialLibrary/Vector.hpp"

namespace {

using namespace curve;

// Ends of two segments this close (mm) still meet.
constexpr double kIntersectTolerance = 0.001;

float ClampedCosine(float cosine) { return (cosine > 1.0f || cosine <= 0.0f) ? 1.0f : cosine; }

}  // namespace

CurvedTrackLineSegment::CurvedTrackLineSegment(const CurvedTrackLineSegment& other) { *this = other; }

CurvedTrackLineSegment& CurvedTrackLineSegment::operator=(const CurvedTrackLineSegment& other)
{
    m_id = other.m_id;
    m_sequenceNumber = other.m_sequenceNumber;
    m_startNorth = other.m_startNorth;
    m_startEast = other.m_startEast;
    m_endNorth = other.m_endNorth;
    m_endEast = other.m_endEast;
    m_rollCosine = other.m_rollCosine;
    Recompute();
    return *this;
}

void CurvedTrackLineSegment::Reset()
{
    m_id = NoSegmentId;
    m_sequenceNumber = NoSequenceNumber;
    m_startNorth = m_startEast = m_endNorth = m_endEast = 0.0;
    m_rollCosine = 0.0f;
    Recompute();
}

void CurvedTrackLineSegment::SetStartNorth(double north)
{
    m_startNorth = north;
    Recompute();
}

void CurvedTrackLineSegment::SetStartEast(double east)
{
    m_startEast = east;
    Recompute();
}

void CurvedTrackLineSegment::SetEndNorth(double north)
{
    m_endNorth = north;
    Recompute();
}

void CurvedTrackLineSegment::SetEndEast(double east)
{
    m_endEast = east;
    Recompute();
}

void CurvedTrackLineSegment::SetStart(double east, double north)
{
    SetStartEast(east);
    SetStartNorth(north);
}

void CurvedTrackLineSegment::SetEnd(double east, double north)
{
    SetEndEast(east);
    SetEndNorth(north);
}

void CurvedTrackLineSegment::Recompute()
{
    const double dN = m_endNorth - m_startNorth;
    const double dE = m_endEast - m_startEast;
    m_length = std::sqrt(dN * dN + dE * dE);
    double a = 0.0;
    if (dE == 0.0) {
        a = (dN > 0.0 || !(dN < 0.0)) ? kHalfPi : kThreeHalfPi;
    } else {
        a = std::atan(dN / dE);
        if (dE < 0.0)
            a += kPi;
        if (a < 0.0)
            a += kTwoPi;
    }
    float heading = static_cast<float>(90.0 - a * kDegreesPerRadian);
    if (heading < 0.0f)
        heading += 360.0f;
    else if (heading >= 360.0f)
        heading -= 360.0f;
    m_heading = heading;
}

bool CurvedTrackLineSegment::ProjectPoint(double north, double east, double& along, double& cross) const
{
    if (m_length == 0.0)
        return false;
    const double pN = static_cast<double>(static_cast<float>(north)) - m_startNorth;
    const double pE = static_cast<double>(static_cast<float>(east)) - m_startEast;
    const double dN = m_endNorth - m_startNorth;
    const double dE = m_endEast - m_startEast;
    along = (pN * dN + pE * dE) / m_length;
    cross = (pN * dE - pE * dN) / m_length;
    return true;
}

bool CurvedTrackLineSegment::ToABLine(ABLine& line, const GPSPosition& reference) const
{
    GPSPosition point(GPSPosition::UNITS_MILLIMETRES);
    reference.OffsetBy(point, m_startNorth, m_startEast);
    if (line.SetAPoint(point) != ABLINE_SAVE_SUCCESS)
        return false;
    GPSPosition end(GPSPosition::UNITS_MILLIMETRES);
    reference.OffsetBy(end, m_endNorth, m_endEast);
    if (line.SetBPoint(end) != ABLINE_SAVE_SUCCESS)
        return false;
    line.SetHeading(m_heading);
    return true;
}

bool CurvedTrackLineSegment::IntersectWith(const CurvedTrackLineSegment& other, double& east, double& north) const
{
    const LocalProjection mm(0.0, "mm");
    ILayerFactory* library = SpatialLibraryManager::GetInstance();
    IPoint* otherStart = nullptr;
    IPoint* otherEnd = nullptr;
    IPoint* thisStart = nullptr;
    IPoint* thisEnd = nullptr;
    IPoint* crossing = nullptr;
    library->CreatePoint(other.m_startEast, other.m_startNorth, &mm, otherStart);
    library->CreatePoint(other.m_endEast, other.m_endNorth, &mm, otherEnd);
    library->CreatePoint(m_startEast, m_startNorth, &mm, thisStart);
    library->CreatePoint(m_endEast, m_endNorth, &mm, thisEnd);
    library->CreatePoint(0.0, 0.0, &mm, crossing);
    const LineSegment otherLine(otherStart, otherEnd);
    const LineSegment thisLine(thisStart, thisEnd);
    const bool found = thisLine.Intersect(otherLine, &mm, crossing, false, kIntersectTolerance);
    if (found) {
        east = crossing->GetX();
        north = crossing->GetY();
    } else {
        east = m_endEast;
        north = m_endNorth;
    }
    for (IPoint* point : {otherStart, otherEnd, thisStart, thisEnd, crossing})
        library->DeletePoint(point);
    return found;
}

bool CurvedTrackLineSegment::LoadFromRecordedPoints(GuidanceRecordedDataRead* source, int direction)
{
    if (source == nullptr)
        return false;
    const auto first = static_cast<std::uint32_t>(m_id);
    const std::uint32_t startIndex = direction == 1 ? first : first + 1;
    const std::uint32_t endIndex = direction == 1 ? first + 1 : first;
    double startEast = 0.0, startNorth = 0.0, endEast = 0.0, endNorth = 0.0;
    float startCosine = 0.0f, endCosine = 0.0f;
    std::uint8_t unusable = 0;
    if (source->ReadPointWithEndTest(startIndex, startEast, startNorth, startCosine, unusable) != 1 || unusable != 0)
        return false;
    if (source->ReadPointWithEndTest(endIndex, endEast, endNorth, endCosine, unusable) != 1 || unusable != 0)
        return false;
    // A damaged point (NaN or infinity) would poison every heading, crossing
    // and total built on it: it ends the line like a marker does.
    if (!std::isfinite(startEast) || !std::isfinite(startNorth) || !std::isfinite(endEast) || !std::isfinite(endNorth))
        return false;
    SetStartEast(startEast);
    SetStartNorth(startNorth);
    m_rollCosine = (ClampedCosine(startCosine) + ClampedCosine(endCosine)) * 0.5f;
    SetEndEast(endEast);
    SetEndNorth(endNorth);
    return true;
}

void CurvedTrackLineSegment::MakeOffsetCopy(const CurvedTrackLineSegment& source, const BaseNumber& angle,
                                            double distance, CurvedTrackLineSegment& out)
{
    Vector v(source.m_endEast - source.m_startEast, source.m_endNorth - source.m_startNorth);
    v.Rotate(angle);
    v.SetLength(distance);
    out.SetStartEast(source.m_startEast + v.GetX());
    out.SetStartNorth(source.m_startNorth + v.GetY());
    out.SetEndEast(source.m_endEast + v.GetX());
    out.SetEndNorth(source.m_endNorth + v.GetY());
    out.m_id = source.m_id;
    out.m_rollCosine = source.m_rollCosine;
}
