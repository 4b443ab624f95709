#pragma once

#include <cstdint>

#include "BDC/BDC_ERID.hpp"
#include "MappingUtilities/MapCoordinates.hpp"

class GPSPosition;
class MappingEngineProxyAPI;

// What the track map objects of one mapping task share: one converter, the
// field every conversion is made in and the spacing of parallel tracks.
struct TrackMapShared {
    MapCoordinates converter;
    BDC_ERID fieldId;
    float trackSpacing = 9.144f;
};

// Base of the objects that draw one kind of guidance line (and of the machine
// icon). Positions arrive as latitude and longitude and are converted into
// the field's map frame before they reach the engine.
class TrackMapBase {
public:
    static constexpr std::int32_t kNoTrack = 0x7fffffff;

    explicit TrackMapBase(TrackMapShared& shared) : m_shared(shared) {}
    virtual ~TrackMapBase() = default;
    TrackMapBase(const TrackMapBase&) = delete;
    TrackMapBase& operator=(const TrackMapBase&) = delete;

    // Without an API no layer is made and every later operation is skipped.
    virtual void CreateLayers(MappingEngineProxyAPI* api);
    virtual void SetFieldTag(const BDC_ERID& field);
    virtual void ComputeScaleFactors(const GPSPosition& position, float& xFactor, float& yFactor);
    virtual void ModifyLineStyle(std::int32_t width, std::uint32_t pattern, std::int32_t colour);
    virtual void SetTrackWidth(double spacing);
    // True when the layer was told about a new current track.
    virtual bool SetCurrentTrackNumber(std::int32_t track);

    std::int32_t GetCurrentTrackNumber() const { return m_currentTrackNumber; }
    TrackMapShared& Shared() { return m_shared; }

protected:
    MapCoordinates::Point Convert(const GPSPosition& position, bool fix);
    MapCoordinates::Point ConvertLatLon(double latitude, double longitude, bool fix);

    TrackMapShared& m_shared;
    std::int32_t m_currentTrackNumber = kNoTrack;
};
