#pragma once

#include "MappingEngineProxy/Layer.hpp"

#include <vector>

// A coverage path of one swath (the engine's path layer).
class PathLayer : public Layer {
public:
    struct ValuePoint {
        float x = 0.0f;
        float y = 0.0f;
        float value = 0.0f;
    };

    std::int32_t GetLayerType() const override { return 2; }

    bool EndLine();
    bool SetSingleColourMode(bool on);
    bool SetPathWidth(float width);
    bool AddPoint(float x, float y);
    bool AddPointWithValue(float x, float y, float value);
    // One single-value series per point; stops at the first failed send.
    bool AddPoints(const std::vector<ValuePoint>& points);
    bool MovePoint(float x, float y);
    bool MovePointWithDirection(float x, float y, float headingX, float headingY);
    // One request per entry; an empty list succeeds at once.
    bool SetLegend(const std::vector<MEPLegendEntry>& entries);
    bool StoreLayer(const char* farmTag, const char* fieldTag);
    // True only when the engine found a stored file.
    bool StoredLayerExists(const char* farmTag, const char* fieldTag);
    bool LoadLayer(const char* farmTag, const char* fieldTag);
    // 0 when the call failed.
    std::int32_t GetFillPercentage();

protected:
    struct PointRequest {
        float x = 0.0f, y = 0.0f, headingX = 0.0f, headingY = 0.0f;
        bool headingGiven = false;
        float width = 0.0f;
        float value = 0.0f;
        std::int32_t seriesCount = 0;
        std::int32_t seriesIndex = 0;
        std::uint32_t mark = 0;
    };
    MapEngineRequest MakePoint(const PointRequest& point) const;
    bool SendTagged(std::uint32_t command, const char* farmTag, const char* fieldTag, MapEngineReply& reply);
};

// A coverage path whose swath is split into up to 16 sections.
class SectionalPathLayer : public PathLayer {
public:
    static constexpr std::uint32_t kMaxSections = 16;

    std::int32_t GetLayerType() const override { return 7; }

    // One request per section value; sends nothing and fails for 0 or more
    // than 16 values. The result is that of the last request. A width of 0
    // keeps the width.
    bool AddSectionPoint(float x, float y, float headingX, float headingY, const std::vector<float>& values,
                         std::uint32_t mark, float width);
    bool AddSectionPointNoDirection(float x, float y, const std::vector<float>& values);
    // More than 16 sections are cut to 16, with a log line.
    bool ChangeSections(float width, std::uint32_t count, const MEPSectionOffset* offsets);
    bool SetShowMarks(bool on);

private:
    bool SendSeries(PointRequest point, const std::vector<float>& values);
};
