#pragma once

#include <cstdint>
#include <vector>

#include "MappingEngineProxy/MEPRequest.hpp"
#include "MappingSupport/TrackMapBase.hpp"

class LineLayer;

// One latitude/longitude pair of the curved-track work areas; (0, 0) marks a
// gap in a line.
struct LatLon {
    double latitude = 0.0;
    double longitude = 0.0;
};

// The curved track: the recorded curve on "GuidanceRecordedLineLayer", the
// predicted path ahead on "GuidancePredictedLineLayer" and the extension
// segments beyond the curve's ends on "GuidanceExtensionLineLayer".
class CurvedTrack : public TrackMapBase {
public:
    static constexpr std::uint32_t kCacheSize = 50;
    static constexpr std::uint32_t kPredictedSize = 99;

    using TrackMapBase::TrackMapBase;

    void CreateLayers(MappingEngineProxyAPI* api) override;
    void ModifyLineStyle(std::int32_t width, std::uint32_t pattern, std::int32_t colour) override;

    void ClearRecordedPath();
    void AddOrMovePoint(double latitude, double longitude, bool forcedMove, bool add);
    // cache holds count entries; a (0, 0) entry is a gap that ends the line.
    void SendCachedPoints(const LatLon* cache, std::uint32_t count, bool forcedMove);
    void EndRecordedLine();
    void ReplacePredictedPath(const LatLon* path, std::uint32_t count);
    void ClearPredictedPath();
    void ClearExtensionPath();
    // segments holds two points per segment.
    void DrawExtensionPath(const LatLon (*segments)[2], std::uint32_t count);

    bool IsRecordedLineEnded() const { return m_recordedLineEnded; }
    LineLayer* GetRecordedLayer() const { return m_recorded; }
    LineLayer* GetPredictedLayer() const { return m_predicted; }
    LineLayer* GetExtensionLayer() const { return m_extension; }

private:
    void SendCollected(std::vector<MEPPoint>& points, bool forcedMove, const char* forcedText);

    LineLayer* m_recorded = nullptr;
    LineLayer* m_predicted = nullptr;
    LineLayer* m_extension = nullptr;
    bool m_predictedPathCleared = false;
    bool m_recordedLineEnded = true;
};
