#pragma once

#include "MappingEngineProxy/MEPRequest.hpp"
#include "MappingSupport/TrackMapBase.hpp"

class ABLineLayer;

// The AB line and its parallels on "GuidanceABLineLayer".
class StraightTrack : public TrackMapBase {
public:
    using TrackMapBase::TrackMapBase;

    void CreateLayers(MappingEngineProxyAPI* api) override;
    void ModifyLineStyle(std::int32_t width, std::uint32_t pattern, std::int32_t colour) override;
    void SetTrackWidth(double spacing) override;
    // The engine finds the current line itself (SetCurrentLine): it is not
    // told the number.
    bool SetCurrentTrackNumber(std::int32_t track) override;

    void NewABLine(const GPSPosition& a, const GPSPosition& b);
    void SetCurrentLine(const GPSPosition& position, double crossTrackErrorMm);

    ABLineLayer* GetLayer() const { return m_layer; }

private:
    bool SendLine(const MEPLineStyle& current);

    ABLineLayer* m_layer = nullptr;
    MEPPoint m_a{0.0f, 0.0f};
    MEPPoint m_b{0.0f, 1.0f};
};
