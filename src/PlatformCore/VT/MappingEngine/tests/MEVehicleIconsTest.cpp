/*
 * Checks the vehicle icons of a moving icon layer: how their geometry scales with the hitch
 * distance, where a tractor's hitch bar and an attached draw bar lie, and how many quads are drawn
 * near and far. Vehicles are added, moved and changed through engine requests, then looked up in
 * the layer's list and read directly. The layer is made anew in SetUp for each test.
 */
#include <gtest/gtest.h>

#include "MELayerTestSupport.hpp"
#include "MappingEngine/MEMovingIconDrawBar.hpp"
#include "MappingEngine/MEMovingIconLayer.hpp"
#include "MappingEngine/MEMovingIconVehicle.hpp"

namespace {

using metest::AddMovingIcon;
using metest::Dispatch;
using metest::Icon;
using metest::MoveIcon;
using metest::Request;

class VehicleIconsTest : public metest::LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        layer = Create(Request(ME_CMD_CREATE_MOVING_ICON_LAYER));
    }
    MEMovingIconVehicle* AddVehicle(std::int32_t type, float hitch)
    {
        MEMovingIconParams p = Icon(type);
        p.hitchDistance = hitch;
        // An index of -1 leaves the vehicle attached to nothing.
        p.attachIndex = -1;
        const std::int32_t index = Dispatch(AddMovingIcon(layer, p)).result;
        // The reply's result is the icon's index in the layer. The cast gives null when the icon
        // there is not a vehicle, which the first test asserts against.
        return dynamic_cast<MEMovingIconVehicle*>(Find<MEMovingIconLayer>(layer)->GetList().Get(index));
    }
    // Changes the hitch of a vehicle already on the layer, found by its index, without sending a
    // new position.
    void SetHitch(const MEMovingIconVehicle& vehicle, float hitch)
    {
        MapEngineRequest offsets = Request(ME_CMD_SET_MOVING_ICON_OFFSETS, 0, layer);
        offsets.SetI32(MEMovingIconParams::kIndexOffset, vehicle.GetIndex());
        offsets.SetF32(64, hitch);
        Dispatch(offsets);
    }

    std::int32_t layer = 0;
};

TEST_F(VehicleIconsTest, TheGeometryScalesToTheHitchDistance)
{
    struct Case {
        std::int32_t type;
        float hitch;
        float scale;
        float bodyFront;  // at that scale
    };
    // The scale is the hitch distance over the type's built-in one: -6.096 / -3.048 = 2 for the
    // harvester. The front axle tractor has two built-in distances, picked by the sign: 4.248 /
    // 2.124 = 2 ahead and -9.472 / -4.736 = 2 behind. A hitch of 0 means the built-in size.
    const Case cases[] = {
        {MEMovingIcon::HARVESTER, -3.048f, 1.0f, 2.5908f},
        {MEMovingIcon::HARVESTER, -6.096f, 2.0f, 2 * 2.5908f},
        {MEMovingIcon::HARVESTER, 0.0f, 1.0f, 2.5908f},
        {MEMovingIcon::CANE_HARVESTER, 2.794f, 2.0f, 2 * 2.4638f},
        {MEMovingIcon::TRACTOR_BACK_AXLE, -8.0f, 1.0f, 1.551f},  // never scales
        {MEMovingIcon::TRACTOR_FRONT_AXLE, 4.248f, 2.0f, 2 * -0.416f},
        {MEMovingIcon::TRACTOR_FRONT_AXLE, -9.472f, 2.0f, 2 * -0.416f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " at " << c.hitch);
        MEMovingIconVehicle* vehicle = AddVehicle(c.type, c.hitch);
        ASSERT_NE(vehicle, nullptr);
        EXPECT_FLOAT_EQ(vehicle->GetScale(), c.scale);
        EXPECT_FLOAT_EQ(vehicle->GetBody().front, c.bodyFront);
        // Back to 0: the built-in size again.
        SetHitch(*vehicle, 0.0f);
        EXPECT_EQ(vehicle->GetScale(), 1.0f);
        EXPECT_NEAR(vehicle->GetBody().front, c.type == MEMovingIcon::TRACTOR_FRONT_AXLE ? -0.416f : c.bodyFront / c.scale,
                    1e-5);
    }
    // The harvester's own values scale too.
    MEMovingIconVehicle* harvester = AddVehicle(MEMovingIcon::HARVESTER, -6.096f);
    EXPECT_FLOAT_EQ(harvester->GetHood().rear, 2 * -4.572f);
    EXPECT_FLOAT_EQ(harvester->GetExtra(0), 2 * -1.9812f);
    EXPECT_FLOAT_EQ(harvester->GetWheel(3).rear, 2 * -3.9624f);
}

TEST_F(VehicleIconsTest, TractorsPlaceTheirHitchBarAndTheDrawBarStart)
{
    struct Case {
        std::int32_t type;
        float hitch;
        float front;
        float rear;
    };
    // The bar's rear is the hitch distance itself, while its front is a fixed point of the tractor
    // that depends on the type and on the side the hitch is on. At 2.124 both ends coincide and
    // the bar has no length; at -4.736 it is 0.411 m long.
    const Case cases[] = {
        {MEMovingIcon::TRACTOR_FRONT_AXLE, 2.124f, 2.124f, 2.124f},
        {MEMovingIcon::TRACTOR_FRONT_AXLE, -4.736f, -4.325f, -4.736f},
        {MEMovingIcon::TRACTOR_BACK_AXLE, -2.0f, -0.379f, -2.0f},
        {MEMovingIcon::TRACTOR_BACK_AXLE, 5.0f, 3.742f, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " at " << c.hitch);
        const MEMovingIconVehicle* tractor = AddVehicle(c.type, c.hitch);
        EXPECT_EQ(tractor->GetScale(), 1.0f);
        EXPECT_FLOAT_EQ(tractor->GetHitchBar().front, c.front);
        EXPECT_FLOAT_EQ(tractor->GetHitchBar().rear, c.rear);
    }
    // An attached draw bar starts at the hitch, 2 m behind the reference
    // point of a tractor heading north.
    const MEMovingIconVehicle* tractor = AddVehicle(MEMovingIcon::TRACTOR_BACK_AXLE, -2.0f);
    MEMovingIconParams barParams = Icon(MEMovingIcon::DRAW_BAR);
    // The bar is added on its own and tied to the tractor by the attach request, before the move
    // that places both.
    const std::int32_t bar = Dispatch(AddMovingIcon(layer, barParams)).result;
    MapEngineRequest attach = Request(ME_CMD_ATTACH_MOVING_ICON, 0, layer);
    attach.SetI32(MEMovingIconParams::kIndexOffset, tractor->GetIndex());
    attach.SetI32(MEMovingIconParams::kAttachIndexOffset, bar);
    ASSERT_EQ(Dispatch(attach).status, 0u);
    Dispatch(MoveIcon(layer, tractor->GetIndex(), 5.0f, 10.0f, std::numbers::pi / 2));
    // A static cast will do, since the icon at this index was added as a draw bar above.
    const auto* drawBar = static_cast<const MEMovingIconDrawBar*>(Find<MEMovingIconLayer>(layer)->GetList().Get(bar));
    EXPECT_NEAR(drawBar->GetStart().x, 5.0f, 1e-5);
    EXPECT_NEAR(drawBar->GetStart().y, 8.0f, 1e-5);
    // A new hitch distance moves the start at once, at the same position.
    SetHitch(*tractor, -3.0f);
    EXPECT_NEAR(drawBar->GetStart().y, 7.0f, 1e-5);
}

TEST_F(VehicleIconsTest, FarAwayMachinesAreDrawnPlain)
{
    // The harvester's hood rear corners lie 2.7432 m apart: 8 px/m puts them
    // 21 px apart (plain), 10 px/m 27 px (detailed). The tractors measure
    // 1.7 m, 0.85 m each side of the heading, each side truncated: 8 px/m
    // gives 12 px (plain), 9 px/m 14 px (detailed).
    struct Case {
        std::int32_t type;
        float pixelsPerMetre;
        bool detailed;
        int quads;
    };
    // The sums count the quads part by part: a plain harvester takes 10 and a detailed one 20, a
    // plain back axle tractor 7 and a detailed one 18.
    const Case cases[] = {
        {MEMovingIcon::HARVESTER, 8.0f, false, 4 + 1 + 1 + 1 + 3},
        {MEMovingIcon::HARVESTER, 10.0f, true, 2 * 3 + 2 + 3 + 3 + 3 + 3},
        {MEMovingIcon::CANE_HARVESTER, 8.0f, false, 2 + 1 + 1 + 1 + 1},
        {MEMovingIcon::CANE_HARVESTER, 40.0f, true, 2 + 3 + 1 + 1 + 2},
        {MEMovingIcon::TRACTOR_BACK_AXLE, 8.0f, false, 4 + 1 + 1 + 1},
        {MEMovingIcon::TRACTOR_BACK_AXLE, 9.0f, true, 4 * 3 + 3 + 2 + 1},
        {MEMovingIcon::TRACTOR_FRONT_AXLE, 8.0f, false, 4 + 1 + 1 + 1 + 2},
        {MEMovingIcon::TRACTOR_FRONT_AXLE, 9.0f, true, 4 * 3 + 3 + 3 + 1 + 2},
    };
    HideCursor();
    Show(layer);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " at " << c.pixelsPerMetre << " px/m");
        // Clears the previous case's vehicle away, so each picture holds a single one.
        Dispatch(Request(ME_CMD_CLEAR_LAYER, 0, layer));
        // A hitch of 0 keeps the built-in size, on which the pixel distances above rely.
        MEMovingIconVehicle* vehicle = AddVehicle(c.type, 0.0f);
        // The picture is 200 pixels wide, so 200 / 8 = 25 m of screen width gives 8 pixels to the
        // metre.
        SetScreenWidth(200.0f / c.pixelsPerMetre);
        Render(200, 200);
        // Asked after the render, when the view has the size and scale the vehicle was drawn with.
        EXPECT_EQ(vehicle->IsDetailed(View()), c.detailed);
        EXPECT_EQ(vehicle->GetQuadsDrawn(), c.quads);
    }
}

}  // namespace
