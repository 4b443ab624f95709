#pragma once

#include "MappingEngineProxy/Layer.hpp"

#include <vector>

// Lines drawn through a segment grid: recorded lines, boundaries.
class LineLayer : public Layer {
public:
    std::int32_t GetLayerType() const override { return 1; }

    // which: bit 0 the line style, bit 1 the closing style.
    bool ChangeLineStyle(const MEPLineStyle& line, const MEPLineStyle& closing, std::uint32_t which);
    // Changes the line style only.
    bool ChangeLineStyle(const MEPLineStyle& style);
    bool AddPoint(float x, float y);
    // One request per point with the list's count and the point's index.
    bool AddPoints(const std::vector<MEPPoint>& points);
    bool MovePoint(float x, float y);
    bool EndLine();
    // Clear, then the points when the clear was sent.
    bool ReplaceLine(const std::vector<MEPPoint>& points);
};

class PolygonLayer : public LineLayer {
public:
    std::int32_t GetLayerType() const override { return 0; }

    bool ChangePolygonStyle(const MEPLineStyle& line, const MEPLineStyle& closing);
    bool EndPolygon() { return EndLine(); }
};
