/*
 * Builds the request blocks for the layer tests and provides a fixture with one engine and one map
 * per test. Create sends a request and returns the layer's id, Show puts that layer on the map,
 * and Render draws the map into a surface of its own. ToScreen and PixelAt go through the map's
 * current view, so use them after a Render and before the view changes.
 */
#pragma once

#include <gtest/gtest.h>

#include "MEEngineTestSupport.hpp"
#include "MappingEngine/MEMap.hpp"
#include "MappingEngine/MEMovingIcon.hpp"
#include "MappingEngine/MESegmentCellGrid.hpp"

namespace metest {

// A style takes 12 bytes, so a second one starts 12 after the first, as at 48 and 60 in
// CircleRequest.
inline void SetStyle(MapEngineRequest& request, std::uint32_t offset, std::int32_t width, std::uint32_t pattern,
                     std::int32_t colour)
{
    request.SetI32(offset, width);
    request.SetU32(offset + 4, pattern);
    request.SetI32(offset + 8, colour);
}

// Circle tracks around (x, y) from inner to outer, 10 m cells; the selected
// track 2 px wide.
inline MapEngineRequest CircleRequest(float x, float y, float spacing, float inner, float outer,
                                      std::int32_t selectedColour, std::int32_t otherColour)
{
    // Eight floats fill bytes 16 to 47; the two styles follow up to 71 and the remaining values
    // start at 72.
    MapEngineRequest request = WithFloats(Request(ME_CMD_CREATE_CIRCLE_LAYER),
                                          {x, y, x + 10.0f, y, 1.0f, spacing, inner, outer});
    SetStyle(request, 48, 2, 0xFFFFFFFFu, selectedColour);
    SetStyle(request, 60, 1, 0xFFFFFFFFu, otherColour);
    request.SetF32(72, 1.0f);
    request.SetF32(76, 1.0f);
    request.SetF32(80, 10.0f);
    request.SetI32(84, 4000);
    request.SetI32(88, 8000);
    request.SetI32(92, 20000);
    return request;
}

// An add request for a moving icon; the block's index is the list's to set.
inline MapEngineRequest AddMovingIcon(std::int32_t layer, const MEMovingIconParams& params, float x = 0.0f,
                                      float y = 0.0f, std::uint8_t visible = 1)
{
    MapEngineRequest request = Request(ME_CMD_ADD_MOVING_ICON, 0, layer);
    params.ToRequest(request);
    request.SetU8(16, visible);
    request.SetF32(20, x);
    request.SetF32(24, y);
    return request;
}

inline MEMovingIconParams Icon(std::int32_t type, float width = 2.0f, float length = 4.0f, std::uint8_t colour1 = 1,
                               std::uint8_t colour2 = 2)
{
    MEMovingIconParams p;
    p.type = type;
    p.width = width;
    p.length = length;
    p.colour1 = colour1;
    p.colour2 = colour2;
    return p;
}

// The position uses the same bytes 20 and 24 as in AddMovingIcon; the heading is a double at 32.
inline MapEngineRequest MoveIcon(std::int32_t layer, std::int32_t index, float x, float y, double heading)
{
    MapEngineRequest request = Request(ME_CMD_MOVE_MOVING_ICON, 0, layer);
    request.SetI32(MEMovingIconParams::kIndexOffset, index);
    request.SetF32(20, x);
    request.SetF32(24, y);
    MESetRequestDouble(request, 32, heading);
    return request;
}

// An engine with one map, a fixed aerial view of the origin, and a way to
// draw it.
class LayerTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, but TearDown still does.
    void SetUp() override
    {
        ASSERT_NE(MEMapEngine::CreateEngine(), nullptr);
        map = static_cast<std::int16_t>(Dispatch(Request(ME_CMD_CREATE_MAP)).result);
    }
    // A derived fixture that overrides this has to call it, or the engine outlives the test.
    void TearDown() override { MEMapEngine::DeleteEngine(); }

    // The id is returned even when the status is an error, since the engine can keep a layer whose
    // creation it reports as failed.
    std::int32_t Create(const MapEngineRequest& request, std::uint32_t status = 0)
    {
        const MapEngineReply reply = Dispatch(request);
        EXPECT_EQ(reply.status, status) << "create command " << request.command;
        return reply.result;
    }
    void Show(std::int32_t layer, std::int32_t order = 0)
    {
        MapEngineRequest add = Request(ME_CMD_ADD_LAYER_TO_MAP, map, layer);
        add.SetI32(16, order);
        EXPECT_EQ(Dispatch(add).status, 0u);
    }
    void SetScreenWidth(float metres) { Dispatch(WithFloats(Request(ME_CMD_SET_SCREEN_WIDTH, map), {metres})); }
    // The body stays as Request made it, which means not visible.
    void HideCursor()
    {
        MapEngineRequest cursor = Request(ME_CMD_SET_CURSOR_VISIBILITY, map);
        Dispatch(cursor);
    }
    // Each call returns a new surface, so a test can keep an earlier picture while it draws the
    // next.
    VTGALWin32 Render(int width, int height)
    {
        VTGALWin32 surface;
        EXPECT_TRUE(surface.Create(width, height));
        MEMapEngine::RenderMap(map, surface);
        return surface;
    }
    // The reference belongs to the engine and ends with it; the map from SetUp must still exist.
    MEView& View() { return MEMapEngine::GetEngine()->FindMap(map)->GetView(); }
    MEMap& Map() { return *MEMapEngine::GetEngine()->FindMap(map); }
    VTPoint ToScreen(float x, float y)
    {
        VTPoint p{};
        View().WorldToScreen(MEPoint{x, y}, p);
        return p;
    }
    std::uint8_t PixelAt(const VTGALWin32& surface, float x, float y)
    {
        const VTPoint p = ToScreen(x, y);
        return surface.GetPixel(p.x, p.y);
    }
    // Gives null for an unknown id as well as for a layer of another kind, so a non-null result
    // also confirms the type.
    template <typename Layer>
    Layer* Find(std::int32_t id)
    {
        return dynamic_cast<Layer*>(MEMapEngine::GetEngine()->FindLayer(id));
    }

    std::int16_t map = 0;
};

}  // namespace metest
