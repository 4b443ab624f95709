#include "BoundaryRecording/BR_MinimumBoundingRectangle.hpp"

#include <initializer_list>

namespace {

// Widens one corner towards (x, y); a corner that is not set takes the point.
template <typename Beyond>
void Widen(GPSPosition& corner, double x, double y, Beyond beyond)
{
    double latitude = 0.0;
    double longitude = 0.0;
    if (corner.GetLatitude(latitude) && corner.GetLongitude(longitude)) {
        if (beyond(y, latitude))
            corner.SetLatitude(y);
        if (beyond(x, longitude))
            corner.SetLongitude(x);
        return;
    }
    corner.SetLongitude(x);
    corner.SetLatitude(y);
}

}  // namespace

BR_MinimumBoundingRectangle::BR_MinimumBoundingRectangle() { Reset(); }

BR_MinimumBoundingRectangle::BR_MinimumBoundingRectangle(const BR_MinimumBoundingRectangle& other)
{
    southWest = other.southWest;
    northEast = other.northEast;
}

BR_MinimumBoundingRectangle& BR_MinimumBoundingRectangle::operator=(const BR_MinimumBoundingRectangle& other)
{
    southWest = other.southWest;
    northEast = other.northEast;
    return *this;
}

void BR_MinimumBoundingRectangle::Reset()
{
    for (GPSPosition* corner : {&southWest, &northEast}) {
        corner->SetLongitude(0.0);
        corner->SetLatitude(0.0);
    }
}

void BR_MinimumBoundingRectangle::IncludePoint(double longitude, double latitude)
{
    Widen(southWest, longitude, latitude, [](double v, double edge) { return v < edge; });
    Widen(northEast, longitude, latitude, [](double v, double edge) { return v > edge; });
}

void BR_MinimumBoundingRectangle::IncludePosition(const GPSPosition& position)
{
    double latitude = 0.0;
    double longitude = 0.0;
    if (position.GetLatitude(latitude) && position.GetLongitude(longitude))
        IncludePoint(longitude, latitude);
}

void BR_MinimumBoundingRectangle::Include(const BR_MinimumBoundingRectangle& other)
{
    IncludePosition(other.northEast);
    IncludePosition(other.southWest);
}

GPSPosition BR_MinimumBoundingRectangle::GetCenter() const
{
    double north = 0.0;
    double south = 0.0;
    double east = 0.0;
    double west = 0.0;
    if (!northEast.GetLatitude(north) || !northEast.GetLongitude(east) || !southWest.GetLatitude(south) ||
        !southWest.GetLongitude(west))
        return GPSPosition();
    GPSPosition center;
    center.SetLongitude((east + west) * 0.5);
    center.SetLatitude((north + south) * 0.5);
    return center;
}
