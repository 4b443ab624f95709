#pragma once

#include "GPSDataObject/GPSPosition.hpp"
#include "MappingEngineProxy/MEPRequest.hpp"
#include "MappingSupport/TrackMapBase.hpp"

#include "MappingEngineProxy/SimpleLayers.hpp"

// Concentric circle tracks round a centre on "GuidanceCircleLayer". The circle
// starts with 100 rings and grows by 50 whenever the vehicle comes within 20
// rings of the outermost, so it never has to be drawn unbounded.
class CircleTrack : public TrackMapBase {
public:
    static constexpr std::int32_t kInitialTracks = 100;

    explicit CircleTrack(TrackMapShared& shared);

    void CreateLayers(MappingEngineProxyAPI* api) override;
    void SetTrackWidth(double spacing) override;
    bool SetCurrentTrackNumber(std::int32_t track) override;

    void NewCircle(const GPSPosition& centre, double radiusOffset, float radialHeading, bool newCircle);

    std::int32_t GetNumberOfTracks() const { return m_numberOfTracks; }
    float GetOuterRadius() const { return m_outerRadius; }
    CircleLayer* GetLayer() const { return m_layer; }

private:
    MEPCircle Circle() const;
    void ComputeRadii();

    CircleLayer* m_layer = nullptr;
    std::int32_t m_numberOfTracks = kInitialTracks;
    double m_radiusOffset = 0.0;
    float m_radialHeading = 0.0f;
    float m_innerRadius;
    float m_outerRadius;
    float m_xFactor = 1.0f;
    float m_yFactor = 1.0f;
    bool m_modified = false;
    MEPPoint m_centre;
    GPSPosition m_centrePosition;
};
