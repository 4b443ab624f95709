#include "TrackAndError/PathStraight.hpp"

#include <cmath>

void PathStraight::Reset()
{
    ResetBase();
    m_heading = 0.0f;
    m_forward = true;
    m_startModified = m_endModified = true;
    m_startDistance = m_endDistance = PATH_UNSET_DISTANCE;
    m_pointA.Invalidate();
    m_pointB.Invalidate();
    m_startPosition.Invalidate();
    m_endPosition.Invalidate();
}

void PathStraight::ClearChangeFlags()
{
    ClearBaseChangeFlags();
    m_startModified = m_endModified = false;
}

double PathStraight::GetLength() const
{
    if (!m_startPosition.IsLatLonSet() || !m_endPosition.IsLatLonSet())
        return -1.0;
    return std::fabs(m_endDistance - m_startDistance);
}

bool PathStraight::IsValid() const
{
    return IsBaseValid() && m_pointA.IsLatLonSet() && m_pointB.IsLatLonSet();
}

double PathStraight::GetDistanceFromStart(double distance, int) const
{
    return IsUnsetDistance(distance) ? PATH_UNSET_DISTANCE : m_startDistance - distance;
}

double PathStraight::GetDistanceToEnd(double distance, int) const
{
    return IsUnsetDistance(distance) ? PATH_UNSET_DISTANCE : m_endDistance - distance;
}

double PathStraight::GetCurrentDistanceFromStart() const { return m_startDistance - GetAlongDistance(); }

double PathStraight::GetCurrentDistanceToEnd() const { return m_endDistance - GetAlongDistance(); }

bool PathStraight::SetLine(const GPSPosition& a, const GPSPosition& b, bool isForward, float lineHeading,
                           std::int32_t track)
{
    if (!a.IsLatLonSet() || !b.IsLatLonSet() || !(lineHeading >= 0.0f && lineHeading < 360.0f) || track == NO_TRACK)
        return false;
    m_pointA = a;
    m_pointB = b;
    m_modified = true;
    m_forward = isForward;
    m_heading = lineHeading;
    m_trackNumber = track;
    return true;
}

double PathStraight::GetAlongDistanceOf(const GPSPosition& position) const
{
    double latitude = 0.0, longitude = 0.0, aLatitude = 0.0, aLongitude = 0.0;
    double perDegreeLatitude = 0.0, perDegreeLongitude = 0.0;
    if (!position.GetLatitude(latitude) || !position.GetLongitude(longitude) || !m_pointA.GetLatitude(aLatitude) ||
        !m_pointA.GetLongitude(aLongitude) || !GetDistancePerDegreeLatitude(perDegreeLatitude) ||
        !GetDistancePerDegreeLongitude(perDegreeLongitude))
        return 0.0;
    const double north = (latitude - aLatitude) * perDegreeLatitude;
    const double east = (longitude - aLongitude) * perDegreeLongitude;
    const double h = m_heading / GPSPosition::DEGREES_PER_RADIAN;
    return east * std::sin(h) + north * std::cos(h);
}

bool PathStraight::SetStart(const GPSPosition& position)
{
    if (!position.IsLatLonSet())
        return false;
    const double d = GetAlongDistanceOf(position);
    if (m_endPosition.IsLatLonSet() && !(m_forward ? m_endDistance > d : m_endDistance < d))
        return false;
    m_startPosition = position;
    m_startDistance = d;
    m_startModified = true;
    m_modified = true;
    return true;
}

bool PathStraight::SetEnd(const GPSPosition& position)
{
    if (!position.IsLatLonSet())
        return false;
    const double d = GetAlongDistanceOf(position);
    if (m_startPosition.IsLatLonSet() && !(m_forward ? d > m_startDistance : d < m_startDistance))
        return false;
    m_endPosition = position;
    m_endDistance = d;
    m_endModified = true;
    m_modified = true;
    return true;
}

void PathStraight::ClearEnd()
{
    m_endDistance = PATH_UNSET_DISTANCE;
    m_endPosition.Invalidate();
    m_endModified = true;
    m_modified = true;
}

bool PathStraight::GetOffset(const GPSPosition& position, double* east, double* north) const
{
    return east != nullptr && north != nullptr && GetOffsetFromReference(position, *north, *east);
}

bool PathStraight::GetPointAOffset(double* east, double* north) const { return GetOffset(m_pointA, east, north); }
bool PathStraight::GetPointBOffset(double* east, double* north) const { return GetOffset(m_pointB, east, north); }
bool PathStraight::GetStartOffset(double* east, double* north) const { return GetOffset(m_startPosition, east, north); }
bool PathStraight::GetEndOffset(double* east, double* north) const { return GetOffset(m_endPosition, east, north); }
