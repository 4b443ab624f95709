/*
 * Draws whole scenes through the engine and compares each with a stored picture. BuildFieldMap
 * makes the scene that the flat and the perspective test share; the latter puts a raster behind
 * it. The machine icon test joins three renders with different scales into one picture. The
 * fixture keeps the id of the shared pixel region, so that TearDown can release it after the
 * engine is gone.
 */
#include <gtest/gtest.h>

#include "MELayerTestSupport.hpp"
#include "OSWrapper/SharedMemory.hpp"
#include "VTGALTestSupport.hpp"

#include <cstring>
#include <numbers>
#include <vector>

namespace {

using metest::AddMovingIcon;
using metest::Dispatch;
using metest::Icon;
using metest::MoveIcon;
using metest::Request;
using metest::SetStyle;
using metest::WithFloats;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
// Headings are in radians with north at a quarter turn, not at 0.
constexpr double kNorth = std::numbers::pi / 2;

class LayerGoldenTest : public metest::LayerTest {
protected:
    // The base class deletes the engine first, so no raster layer is left when its pixels are
    // detached and deleted. Tests that make no region leave the id at NULL_REGION_ID and skip the
    // release.
    void TearDown() override
    {
        LayerTest::TearDown();
        if (region != NULL_REGION_ID) {
            SharedData_RegionDetach(SELF_DOMAIN_ID, region);
            SharedData_RegionDelete(region);
        }
    }

    // A grid, an AB line with its parallels, circle tracks, a closed polygon
    // and three flags, 100 m across.
    void BuildFieldMap()
    {
        SetScreenWidth(100.0f);
        HideCursor();
        // Size 20 with the origin at (5, 5) puts the vertical lines at x = -35, -15, 5, 25 and 45
        // in the 100 m view.
        Show(Create(WithFloats(Request(ME_CMD_CREATE_GRID_LAYER), {20.0f, 0.0f, 5.0f, 5.0f})), 1);

        // Six floats fill bytes 16 to 39, so the current line's style starts at 40 and that of the
        // parallels at 52. The line runs from (0, 0) to (1, 2) with parallels 9 m apart.
        MapEngineRequest ab = WithFloats(Request(ME_CMD_CREATE_AB_LINE_LAYER), {0, 0, 1, 2, 1, 9.0f});
        SetStyle(ab, 40, 3, 0xFFFFFFFFu, 12);
        SetStyle(ab, 52, 4, 0xF0F0F0F0u, 4);
        const std::int32_t line = Create(ab);
        // The second value shifts the current line sideways in metres; a negative one moves it to
        // the left of the line's direction.
        Dispatch(WithFloats(Request(ME_CMD_SET_CURRENT_LINE, 0, line), {0.0f, -20.0f, 0.0f}));
        Show(line, 2);

        const MapEngineRequest circle = metest::CircleRequest(25.0f, -15.0f, 12.0f, 4.0f, 40.0f, 9, 7);
        const std::int32_t circles = Create(circle);
        MapEngineRequest select = Request(ME_CMD_SELECT_LINE, 0, circles);
        select.SetI32(16, 1);
        Dispatch(select);
        Show(circles, 3);

        MapEngineRequest polygon = Request(ME_CMD_CREATE_POLYGON_LAYER);
        SetStyle(polygon, 16, 2, 0xFFFFFFFFu, 1);
        SetStyle(polygon, 28, 1, 0xCCCCCCCCu, 14);
        polygon.SetF32(40, 10.0f);
        polygon.SetI32(44, 100);
        polygon.SetI32(48, 100);
        polygon.SetI32(52, 100);
        const std::int32_t outline = Create(polygon);
        // Only the first pair is spelled out, which fixes the element type for the braced ones. No
        // ME_CMD_END_LINE follows, the command that stores the first corner again as a closing
        // point.
        for (const auto& [x, y] : {std::pair{-40.0f, 10.0f}, {-15.0f, 30.0f}, {-5.0f, 15.0f}, {-25.0f, 0.0f}})
            Dispatch(WithFloats(Request(ME_CMD_ADD_POINT, 0, outline), {x, y}));
        Show(outline, 4);

        MapEngineRequest flags = Request(ME_CMD_CREATE_ICON_LAYER);
        // The capacity is exactly the three flags placed below; the layer would refuse a fourth.
        flags.SetI32(16, 3);
        const std::int32_t flagLayer = Create(flags);
        const struct {
            float x, y;
            std::uint8_t colour;
        } placed[] = {{5.0f, 0.0f, 5}, {33.0f, 10.0f, 6}, {-35.0f, -30.0f, 13}};
        for (const auto& f : placed) {
            MapEngineRequest add = Request(ME_CMD_ADD_ICON, 0, flagLayer);
            add.SetU8(20, f.colour);
            add.SetF32(24, f.x);
            add.SetF32(28, f.y);
            Dispatch(add);
        }
        Show(flagLayer, 5);
    }

    // The add request built here carries a position but no heading, so a move to the same place
    // follows to turn the icon. The returned index counts within the layer.
    std::int32_t AddIcon(std::int32_t layer, const MEMovingIconParams& params, float x, float y, double heading)
    {
        const std::int32_t index = Dispatch(AddMovingIcon(layer, params, x, y)).result;
        Dispatch(MoveIcon(layer, index, x, y, heading));
        return index;
    }
    // Both indices refer to icons of the same layer. A failed ASSERT leaves only this helper; the
    // calling test goes on.
    void Attach(std::int32_t layer, std::int32_t index, std::int32_t to)
    {
        MapEngineRequest attach = Request(ME_CMD_ATTACH_MOVING_ICON, 0, layer);
        attach.SetI32(MEMovingIconParams::kIndexOffset, index);
        attach.SetI32(MEMovingIconParams::kAttachIndexOffset, to);
        ASSERT_EQ(Dispatch(attach).status, 0u);
    }

    std::uint32_t region = NULL_REGION_ID;
};

TEST_F(LayerGoldenTest, AFieldWithGuidanceLinesAPolygonAndFlags)
{
    BuildFieldMap();
    vtgaltest::ExpectMatchesGolden(Render(kWidth, kHeight), "layers_field_map.png");
}

TEST_F(LayerGoldenTest, TheMachineIconsAndTheFourVehiclesDetailedAndPlain)
{
    HideCursor();
    // The machine icons as the guidance map makes them: a rear-axle tractor,
    // its draw bar and implement, the guidance triangle and the heading
    // arrow, seen at 8 px/m.
    const std::int32_t vehicleLayer = Create(Request(ME_CMD_CREATE_MOVING_ICON_LAYER));
    Show(vehicleLayer, 1);
    const std::int32_t guidanceLayer = Create(Request(ME_CMD_CREATE_MOVING_ICON_LAYER));
    Show(guidanceLayer, 2);
    MEMovingIconParams tractor = Icon(MEMovingIcon::TRACTOR_BACK_AXLE, 10.0f, 0.5f, 10, 0);
    tractor.hitchDistance = -2.0f;
    MEMovingIconParams implement = Icon(MEMovingIcon::IMPLEMENT, 10.0f, 0.5f, 10, 0);
    implement.hitchDistance = -2.0f;
    implement.hitchSide = 1;
    MEMovingIconParams bar = Icon(MEMovingIcon::DRAW_BAR, 2.0f, 0.5f, 10, 0);
    const std::int32_t barIndex = Dispatch(AddMovingIcon(vehicleLayer, bar)).result;
    const std::int32_t tractorIndex = Dispatch(AddMovingIcon(vehicleLayer, tractor)).result;
    const std::int32_t implementIndex = Dispatch(AddMovingIcon(vehicleLayer, implement)).result;
    Attach(vehicleLayer, tractorIndex, barIndex);
    Attach(vehicleLayer, implementIndex, barIndex);
    // The two stand 4 m apart along the heading, as much as their two 2 m hitch distances
    // together. The bar gets no move request of its own.
    Dispatch(MoveIcon(vehicleLayer, tractorIndex, -4.0f, 1.5f, kNorth));
    Dispatch(MoveIcon(vehicleLayer, implementIndex, -4.0f, -2.5f, kNorth));
    AddIcon(guidanceLayer, Icon(MEMovingIcon::TRIANGLE, 1.0f, 1.0f, 1, 0), 3.0f, 4.0f, kNorth);
    AddIcon(guidanceLayer, Icon(MEMovingIcon::ARROW, 1.0f, 1.0f, 14, 14), 5.0f, 3.0f, kNorth);
    // Larger ones to show their shapes, and a row unit.
    AddIcon(guidanceLayer, Icon(MEMovingIcon::TRIANGLE, 3.0f, 4.0f, 1, 12), 3.5f, 0.0f, kNorth);
    AddIcon(guidanceLayer, Icon(MEMovingIcon::ARROW, 3.0f, 6.0f, 14, 12), 7.5f, -3.0f, kNorth);
    AddIcon(guidanceLayer, Icon(MEMovingIcon::ROW_UNIT, 5.0f, 1.0f, 6, 0), 3.0f, -5.5f, kNorth);
    SetScreenWidth(160.0f / 8.0f);
    VTGALWin32 picture = vtgaltest::Surface(kWidth, kHeight, 0);
    picture.Blit(0, 0, 160, 100, Render(160, 100), 0, 0);

    // The four vehicles plain at 6 px/m, then detailed at 12 px/m; the cane
    // harvester twice as large, as a hitch of 2.794 m makes it.
    Dispatch(Request(ME_CMD_REMOVE_LAYER_FROM_MAP, map, vehicleLayer));
    // Removal takes the layers off the map only; without it they would show among the four
    // vehicles.
    Dispatch(Request(ME_CMD_REMOVE_LAYER_FROM_MAP, map, guidanceLayer));
    const std::int32_t machines = Create(Request(ME_CMD_CREATE_MOVING_ICON_LAYER));
    Show(machines);
    const struct {
        std::int32_t type;
        float x;
        float hitch;
    } vehicles[] = {{MEMovingIcon::TRACTOR_BACK_AXLE, -10.5f, -2.0f},
                    {MEMovingIcon::TRACTOR_FRONT_AXLE, -5.5f, -4.736f},
                    {MEMovingIcon::HARVESTER, 0.0f, 0.0f},
                    {MEMovingIcon::CANE_HARVESTER, 4.5f, 2.794f}};
    for (const auto& v : vehicles) {
        MEMovingIconParams params = Icon(v.type, 1.0f, 1.0f, 11, 0);
        params.hitchDistance = v.hitch;
        AddIcon(machines, params, v.x, 0.0f, kNorth);
    }
    // This width and the next are the same 26.67 m. The scale doubles because the second render is
    // 320 pixels wide instead of 160.
    SetScreenWidth(160.0f / 6.0f);
    picture.Blit(160, 0, 160, 100, Render(160, 100), 0, 0);
    SetScreenWidth(320.0f / 12.0f);
    // The three parts fill the picture: two of 160 x 100 side by side, and this one of 320 x 140
    // below them.
    picture.Blit(0, 100, 320, 140, Render(320, 140), 0, 0);
    vtgaltest::ExpectMatchesGolden(picture, "layers_machine_icons.png");
}

TEST_F(LayerGoldenTest, TheFieldInPerspectiveOverARasterBackground)
{
    // A 32 x 32 checkerboard of 8-pixel squares over 80 x 80 m, with one
    // corner of transparent pixels shown in colour 2.
    std::vector<std::uint8_t> pixels(32 * 32);
    // Pixel (8, 0) gives 1 + 0, odd, so 110; pixel (8, 8) gives 1 + 1, even, so 70. Row 0 is the
    // northern one, which puts the transparent corner in the north-west.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            pixels[static_cast<std::size_t>(y * 32 + x)] =
                x < 8 && y < 8 ? 255 : (((x / 8) + (y / 8)) % 2 == 0 ? 70 : 110);
    // The id goes into the fixture before the ASSERT below, so TearDown releases the region even
    // if the test stops there.
    region = SharedData_RegionCreate("MEPShared", 32 * 32, false, 0, nullptr, nullptr, nullptr);
    void* address = SharedData_RegionAttach(SELF_DOMAIN_ID, region);
    ASSERT_NE(address, nullptr);
    std::memcpy(address, pixels.data(), pixels.size());
    // The three leading zeros cover bytes 16 to 27, so this has to come before the replacement
    // colour at 20 and the size at 22 and 24. They also leave the high bytes of width and height
    // at 0, and 32 needs the low byte only.
    MapEngineRequest raster = WithFloats(Request(ME_CMD_CREATE_RASTER_IMAGE_LAYER), {0, 0, 0, -40, -40, 40, 40});
    raster.SetU8(20, 2);
    raster.body[22 - 16] = 32;
    raster.body[24 - 16] = 32;
    const auto start = reinterpret_cast<std::uintptr_t>(address);
    // The address goes in low byte first, from byte 44 on.
    for (std::size_t i = 0; i < sizeof start; ++i)
        raster.body[44 - 16 + i] = static_cast<std::uint8_t>(start >> (8 * i));
    const std::int32_t background = Create(raster);

    BuildFieldMap();
    // A raster becomes the view's background instead of joining the map's layer list, so showing
    // it last doesn't cover the field.
    Show(background);

    MapEngineRequest perspective = Request(ME_CMD_SET_VIEW_MODE, map);
    perspective.SetI32(16, MEView::VIEW_PERSPECTIVE);
    Dispatch(perspective);
    Dispatch(WithFloats(Request(ME_CMD_SET_VEHICLE_LOCATION, map), {0.0f, -30.0f}));
    Map().SetVehicleHeading(kNorth);
    vtgaltest::ExpectMatchesGolden(Render(kWidth, kHeight), "layers_field_perspective.png");
}

}  // namespace
