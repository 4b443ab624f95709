/*
 * Gives the engine's tests a simple layer kind and short helpers for building and sending
 * requests. RegisterSquares ties the three create commands to SquareLayer factories, so a create
 * request yields a square whose type and colour depend on the command. A request is built by
 * Request, filled by WithFloats and sent by Dispatch, which needs an engine to exist already. The
 * factories are set through a static function, so UnregisterSquares is the counterpart that clears
 * them again.
 */
#pragma once

#include <gtest/gtest.h>

#include "MappingEngine/MELayer.hpp"
#include "MappingEngine/MEMapEngine.hpp"
#include "MappingEngine/MEView.hpp"
#include "VTGAL/VTGALWin32.hpp"

#include <cstring>
#include <memory>

namespace metest {

// A layer kind of the tests' own: a filled 10 m square at a point given by
// AddPoint (31), which also grows its extent. Its type and colour come from
// the factory that made it.
class SquareLayer : public MELayer {
public:
    SquareLayer(std::int32_t type, std::uint8_t colour) : m_type(type), m_colour(colour) {}

    void HandleMessage(const MapEngineRequest& request, MapEngineReply& reply) override
    {
        // The constructor has already set type and colour, so a create request changes nothing
        // here and leaves the reply as it came.
        if (request.command == ME_CMD_CREATE_GRID_LAYER || request.command == ME_CMD_CREATE_AB_LINE_LAYER ||
            request.command == ME_CMD_CREATE_RASTER_IMAGE_LAYER)
            return;
        if (request.command != ME_CMD_ADD_POINT) {
            MELayer::HandleMessage(request, reply);
            return;
        }
        // A new point replaces the old square, but the extent keeps growing. It grows by the size
        // in the request, while Draw uses 10 m: {5, 5, 20, 20} gives an extent from 5 to 25 and a
        // square from 5 to 15.
        m_at = {request.F32(16), request.F32(20)};
        m_extent.TakeIn(m_at.x, m_at.y);
        m_extent.TakeIn(m_at.x + request.F32(24), m_at.y + request.F32(28));
    }
    void Draw(MEView& view, VTGALWin32& surface) override
    {
        // The corners go row by row, not around the outline.
        const MEPoint quad[4] = {{m_at.x, m_at.y}, {m_at.x + 10, m_at.y}, {m_at.x, m_at.y + 10}, {m_at.x + 10, m_at.y + 10}};
        VTPoint screen[5];
        const int n = view.QuadToScreen(quad, screen);
        surface.FillOrAlphaBlendTriangle(m_colour, n, screen);
        // Counts calls, even when no corner reaches the screen.
        ++draws;
    }
    std::int32_t GetLayerType() const override { return m_type; }
    void InvalidateThumbnail() override { ++thumbnailsInvalidated; }

    int draws = 0;
    int thumbnailsInvalidated = 0;

private:
    std::int32_t m_type;
    std::uint8_t m_colour;
    MEPoint m_at;
};

// Create command 2 makes a grid-typed square in colour 3, 7 a path-typed one
// in colour 4, 9 a raster-typed one in colour 5.
inline std::unique_ptr<MELayer> MakeGridSquare() { return std::make_unique<SquareLayer>(ME_LAYER_GRID, 3); }
inline std::unique_ptr<MELayer> MakePathSquare() { return std::make_unique<SquareLayer>(ME_LAYER_PATH, 4); }
inline std::unique_ptr<MELayer> MakeRasterSquare() { return std::make_unique<SquareLayer>(ME_LAYER_RASTER_IMAGE, 5); }

inline void RegisterSquares()
{
    MEMapEngine::SetLayerFactory(ME_CMD_CREATE_GRID_LAYER, &MakeGridSquare);
    MEMapEngine::SetLayerFactory(ME_CMD_CREATE_AB_LINE_LAYER, &MakePathSquare);
    MEMapEngine::SetLayerFactory(ME_CMD_CREATE_RASTER_IMAGE_LAYER, &MakeRasterSquare);
}

inline void UnregisterSquares()
{
    for (std::uint32_t command : {ME_CMD_CREATE_GRID_LAYER, ME_CMD_CREATE_AB_LINE_LAYER, ME_CMD_CREATE_RASTER_IMAGE_LAYER})
        MEMapEngine::SetLayerFactory(command, nullptr);
}

inline MapEngineRequest Request(std::uint32_t command, std::int16_t mapId = 0, std::int32_t layerId = 0)
{
    MapEngineRequest request;
    request.command = command;
    request.mapId = mapId;
    request.layerId = layerId;
    return request;
}

inline MapEngineRequest WithFloats(MapEngineRequest request, std::initializer_list<float> values)
{
    // Values lie 4 bytes apart from byte 16: four of them fill 16, 20, 24 and 28.
    std::uint32_t offset = 16;
    for (float v : values) {
        request.SetF32(offset, v);
        offset += 4;
    }
    return request;
}

inline MapEngineReply Dispatch(const MapEngineRequest& request)
{
    MapEngineReply reply;
    MEMapEngine::GetEngine()->DispatchRequest(request, reply);
    return reply;
}

}  // namespace metest
