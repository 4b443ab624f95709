#include "MappingSupport/TrackMapBase.hpp"

#include "GPSDataObject/GPSPosition.hpp"

void TrackMapBase::CreateLayers(MappingEngineProxyAPI*) {}

void TrackMapBase::SetFieldTag(const BDC_ERID& field) { m_shared.fieldId = field; }

void TrackMapBase::ComputeScaleFactors(const GPSPosition& position, float& xFactor, float& yFactor)
{
    double latitude = 0.0;
    position.GetLatitude(latitude);
    double perDegreeLongitude = 1.0;
    double perDegreeLatitude = 1.0;
    const GPSPosition centimetres(GPSPosition::UNITS_CENTIMETRES);
    centimetres.ComputeDistancePerDegree(latitude, perDegreeLongitude, perDegreeLatitude);
    xFactor = perDegreeLongitude != 0.0 ? static_cast<float>(MapCoordinates::GetEastScaleCm() / perDegreeLongitude)
                                        : 1.0f;
    yFactor = perDegreeLatitude != 0.0 ? static_cast<float>(MapCoordinates::GetNorthScaleCm() / perDegreeLatitude)
                                       : 1.0f;
}

void TrackMapBase::ModifyLineStyle(std::int32_t, std::uint32_t, std::int32_t) {}

void TrackMapBase::SetTrackWidth(double spacing) { m_shared.trackSpacing = static_cast<float>(spacing); }

bool TrackMapBase::SetCurrentTrackNumber(std::int32_t) { return false; }

MapCoordinates::Point TrackMapBase::Convert(const GPSPosition& position, bool fix)
{
    MapCoordinates::Point point;
    m_shared.converter.ConvertPoint(m_shared.fieldId, position, point, fix);
    return point;
}

MapCoordinates::Point TrackMapBase::ConvertLatLon(double latitude, double longitude, bool fix)
{
    MapCoordinates::Point point;
    m_shared.converter.ConvertLonLat(m_shared.fieldId, longitude, latitude, point, fix);
    return point;
}
