#include "TrackAndError/PathStraight.hpp"

#include <cmath>

void PathStraight::Reset()
{
    ResetBase();
    heading = 0.0f;
    forward = true;
    startModified = endModified = true;
    startDistance = endDistance = PATH_UNSET_DISTANCE;
    pointA.Invalidate();
    pointB.Invalidate();
    startPosition.Invalidate();
    endPosition.Invalidate();
}

void PathStraight::ClearChangeFlags()
{
    ClearBaseChangeFlags();
    startModified = endModified = false;
}

double PathStraight::GetLength() const
{
    if (!startPosition.IsLatLonSet() || !endPosition.IsLatLonSet())
        return -1.0;
    return std::fabs(endDistance - startDistance);
}

bool PathStraight::IsValid() const
{
    return IsBaseValid() && pointA.IsLatLonSet() && pointB.IsLatLonSet();
}

double PathStraight::GetDistanceFromStart(double distance, int) const
{
    return IsUnsetDistance(distance) ? PATH_UNSET_DISTANCE : startDistance - distance;
}

double PathStraight::GetDistanceToEnd(double distance, int) const
{
    return IsUnsetDistance(distance) ? PATH_UNSET_DISTANCE : endDistance - distance;
}

double PathStraight::GetCurrentDistanceFromStart() const { return startDistance - GetAlongDistance(); }

double PathStraight::GetCurrentDistanceToEnd() const { return endDistance - GetAlongDistance(); }

bool PathStraight::SetLine(const GPSPosition& a, const GPSPosition& b, bool isForward, float lineHeading,
                           std::int32_t track)
{
    if (!a.IsLatLonSet() || !b.IsLatLonSet() || !(lineHeading >= 0.0f && lineHeading < 360.0f) || track == NO_TRACK)
        return false;
    pointA = a;
    pointB = b;
    modified = true;
    forward = isForward;
    heading = lineHeading;
    trackNumber = track;
    return true;
}

double PathStraight::GetAlongDistanceOf(const GPSPosition& position) const
{
    double latitude = 0.0, longitude = 0.0, aLatitude = 0.0, aLongitude = 0.0;
    double perDegreeLatitude = 0.0, perDegreeLongitude = 0.0;
    if (!position.GetLatitude(latitude) || !position.GetLongitude(longitude) || !pointA.GetLatitude(aLatitude) ||
        !pointA.GetLongitude(aLongitude) || !GetDistancePerDegreeLatitude(perDegreeLatitude) ||
        !GetDistancePerDegreeLongitude(perDegreeLongitude))
        return 0.0;
    const double north = (latitude - aLatitude) * perDegreeLatitude;
    const double east = (longitude - aLongitude) * perDegreeLongitude;
    const double h = heading / GPSPosition::DEGREES_PER_RADIAN;
    return east * std::sin(h) + north * std::cos(h);
}

bool PathStraight::SetStart(const GPSPosition& position)
{
    if (!position.IsLatLonSet())
        return false;
    const double d = GetAlongDistanceOf(position);
    if (endPosition.IsLatLonSet() && !(forward ? endDistance > d : endDistance < d))
        return false;
    startPosition = position;
    startDistance = d;
    startModified = true;
    modified = true;
    return true;
}

bool PathStraight::SetEnd(const GPSPosition& position)
{
    if (!position.IsLatLonSet())
        return false;
    const double d = GetAlongDistanceOf(position);
    if (startPosition.IsLatLonSet() && !(forward ? d > startDistance : d < startDistance))
        return false;
    endPosition = position;
    endDistance = d;
    endModified = true;
    modified = true;
    return true;
}

void PathStraight::ClearEnd()
{
    endDistance = PATH_UNSET_DISTANCE;
    endPosition.Invalidate();
    endModified = true;
    modified = true;
}

bool PathStraight::GetOffset(const GPSPosition& position, double* east, double* north) const
{
    return east != nullptr && north != nullptr && GetOffsetFromReference(position, *north, *east);
}

bool PathStraight::GetPointAOffset(double* east, double* north) const { return GetOffset(pointA, east, north); }
bool PathStraight::GetPointBOffset(double* east, double* north) const { return GetOffset(pointB, east, north); }
bool PathStraight::GetStartOffset(double* east, double* north) const { return GetOffset(startPosition, east, north); }
bool PathStraight::GetEndOffset(double* east, double* north) const { return GetOffset(endPosition, east, north); }
