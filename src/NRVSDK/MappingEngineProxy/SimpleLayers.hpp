#pragma once

#include "MappingEngineProxy/Layer.hpp"

// The handles of the layer kinds with only a few operations each.

class GridLayer : public Layer {
public:
    std::int32_t GetLayerType() const override { return 4; }
    bool ModifyGrid(float gridSize, float second, float originX, float originY);
};

class RasterImageLayer : public Layer {
public:
    std::int32_t GetLayerType() const override { return 5; }
};

class IconLayer : public Layer {
public:
    static constexpr std::int32_t kNoIcon = -1;

    std::int32_t GetLayerType() const override { return 3; }
    // The new icon's index, kNoIcon when the call failed.
    std::int32_t AddIcon(std::uint32_t icon, std::uint8_t colour, float x, float y, std::uint8_t iconByte);
    bool UpdateIcon(std::int32_t index, float x, float y, std::uint32_t icon, std::uint8_t colour,
                    std::uint8_t iconByte);
    bool MoveIcon(std::int32_t index, float x, float y);
};

struct MEPABLine {
    MEPPoint a;
    MEPPoint b;
    float kept = 0.0f;  // stored by the engine, not drawn
    float spacing = 0.0f;
    MEPLineStyle main;
    MEPLineStyle others;
};

// The twelve values of a create or a full modify, from offset 16 on.
void MEPSetABLine(MapEngineRequest& request, const MEPABLine& line);

class ABLineLayer : public Layer {
public:
    std::int32_t GetLayerType() const override { return 6; }
    bool ModifyABLineLayer(const MEPABLine& line);
    bool ModifyABLinePoints(MEPPoint a, MEPPoint b, float spacing);
    bool SelectLine(std::int32_t line);
    bool SetCurrentLine(float x, float y, float offset);
};

struct MEPCircle {
    MEPPoint a;  // centre
    MEPPoint b;
    std::uint8_t kept = 0;  // sent as a float, not used by the engine
    float spacing = 0.0f;
    float innerRadius = 0.0f;
    float outerRadius = 0.0f;
    MEPLineStyle selected;
    MEPLineStyle others;
    float xFactor = 1.0f;
    float yFactor = 1.0f;
};

class CircleLayer : public Layer {
public:
    std::int32_t GetLayerType() const override { return 8; }
    bool ModifyCircleLayer(const MEPCircle& circle);
    bool SelectLine(std::int32_t line);
};
