#include <gtest/gtest.h>

#include "MELayerTestSupport.hpp"
#include "MappingEngine/MEMovingIconDrawBar.hpp"
#include "MappingEngine/MEMovingIconLayer.hpp"
#include "MappingEngine/MEMovingIconTriangle.hpp"
#include "MappingEngine/MEMovingIconVehicle.hpp"
#include "VTGALTestSupport.hpp"

#include <numbers>

namespace {

using metest::AddMovingIcon;
using metest::Dispatch;
using metest::Icon;
using metest::MoveIcon;
using metest::Request;

constexpr double kNorth = std::numbers::pi / 2;

class MovingIconsTest : public metest::LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        layer = Create(Request(ME_CMD_CREATE_MOVING_ICON_LAYER));
    }
    std::int32_t Add(const MEMovingIconParams& params, float x = 0.0f, float y = 0.0f)
    {
        const MapEngineReply reply = Dispatch(AddMovingIcon(layer, params, x, y));
        EXPECT_EQ(reply.status, 0u);
        return reply.result;
    }
    MEMovingIcon* Get(std::int32_t index) { return Find<MEMovingIconLayer>(layer)->GetList().Get(index); }
    MapEngineRequest ToIcon(std::uint32_t command, std::int32_t index)
    {
        MapEngineRequest request = Request(command, 0, layer);
        request.SetI32(MEMovingIconParams::kIndexOffset, index);
        return request;
    }
    std::uint32_t Attach(std::int32_t index, std::int32_t to)
    {
        MapEngineRequest request = ToIcon(ME_CMD_ATTACH_MOVING_ICON, index);
        request.SetI32(MEMovingIconParams::kAttachIndexOffset, to);
        return Dispatch(request).status;
    }

    std::int32_t layer = 0;
};

TEST_F(MovingIconsTest, ATriangleTurnsAboutItsTip)
{
    const std::int32_t index = Add(Icon(MEMovingIcon::TRIANGLE, 2.0f, 4.0f));
    struct Case {
        double heading;
        MEPoint left;
        MEPoint right;
    };
    const Case cases[] = {
        {0.0, {6.0f, 19.0f}, {6.0f, 21.0f}},
        {kNorth, {11.0f, 16.0f}, {9.0f, 16.0f}},
    };
    for (const Case& c : cases) {
        Dispatch(MoveIcon(layer, index, 10.0f, 20.0f, c.heading));
        MEPoint corners[3];
        static_cast<MEMovingIconTriangle*>(Get(index))->GetCorners(corners);
        EXPECT_FLOAT_EQ(corners[0].x, 10.0f);
        EXPECT_FLOAT_EQ(corners[0].y, 20.0f);
        EXPECT_NEAR(corners[1].x, c.left.x, 1e-5);
        EXPECT_NEAR(corners[1].y, c.left.y, 1e-5);
        EXPECT_NEAR(corners[2].x, c.right.x, 1e-5);
        EXPECT_NEAR(corners[2].y, c.right.y, 1e-5);
    }
}

TEST_F(MovingIconsTest, OffsetsApplyBeforeTheMoveAndFollowersTakeThePosition)
{
    const std::int32_t index = Add(Icon(MEMovingIcon::ARROW));
    struct Case {
        float along;
        float across;
        double heading;
        MEPoint expected;
    };
    const Case cases[] = {
        {1.0f, 0.0f, kNorth, {100.0f, 201.0f}},
        {0.0f, 1.0f, 0.0, {100.0f, 199.0f}},  // right of an east-bound vehicle
        {2.0f, 1.0f, std::numbers::pi, {98.0f, 201.0f}},
    };
    MapEngineRequest follow = Request(ME_CMD_FOLLOW_ICON_POSITION, map, layer);
    follow.SetI32(16, index);
    Dispatch(follow);
    Dispatch(follow);
    MapEngineRequest heading = Request(ME_CMD_FOLLOW_ICON_HEADING, map, layer);
    heading.SetI32(16, index);
    Dispatch(heading);
    // A map that goes away stays a follower and is skipped.
    const auto gone = static_cast<std::int16_t>(Dispatch(Request(ME_CMD_CREATE_MAP)).result);
    follow.mapId = gone;
    Dispatch(follow);
    Dispatch(Request(ME_CMD_DELETE_MAP, gone));
    EXPECT_EQ(Get(index)->GetPositionFollowers(), (std::vector<std::int16_t>{map, gone}));
    // Hidden icons still move their followers.
    Dispatch(ToIcon(ME_CMD_SET_MOVING_ICON_VISIBLE, index));
    for (const Case& c : cases) {
        MapEngineRequest offsets = ToIcon(ME_CMD_SET_MOVING_ICON_OFFSETS, index);
        offsets.SetF32(56, c.along);
        offsets.SetF32(60, c.across);
        Dispatch(offsets);
        Dispatch(MoveIcon(layer, index, 100.0f, 200.0f, c.heading));
        EXPECT_NEAR(Get(index)->GetPosition().x, c.expected.x, 1e-4);
        EXPECT_NEAR(Get(index)->GetPosition().y, c.expected.y, 1e-4);
        EXPECT_EQ(View().GetParams().pointOfInterest.x, Get(index)->GetPosition().x);
        EXPECT_EQ(View().GetParams().pointOfInterest.y, Get(index)->GetPosition().y);
        EXPECT_EQ(View().GetParams().heading, c.heading);
    }
    EXPECT_EQ(Get(index)->GetVisible(), 0);
}

TEST_F(MovingIconsTest, ChangingTheTypeKeepsStateAndEveryLink)
{
    MEMovingIconParams triangle = Icon(MEMovingIcon::TRIANGLE, 3.0f, 5.0f, 7, 8);
    triangle.hitchSide = 1;
    const std::int32_t shape = Add(triangle, 1.0f, 2.0f);
    const std::int32_t bar = Add(Icon(MEMovingIcon::DRAW_BAR));
    const std::int32_t implement = Add(Icon(MEMovingIcon::IMPLEMENT, 6.0f, 2.0f));
    MapEngineRequest follow = Request(ME_CMD_FOLLOW_ICON_POSITION, map, layer);
    follow.SetI32(16, shape);
    Dispatch(follow);
    ASSERT_EQ(Attach(shape, bar), 0u);
    ASSERT_EQ(Attach(implement, shape), 0u);
    Dispatch(MoveIcon(layer, shape, 10.0f, 20.0f, 1.0));
    const MEMovingIcon* old = Get(shape);

    MapEngineRequest change = ToIcon(ME_CMD_CHANGE_MOVING_ICON_TYPE, shape);
    change.SetI32(52, MEMovingIcon::ARROW);
    change.SetF32(40, 99.0f);  // not taken: the old icon's state wins
    EXPECT_EQ(Dispatch(change).status, 0u);
    const MEMovingIcon* arrow = Get(shape);
    ASSERT_NE(arrow, nullptr);
    EXPECT_NE(arrow, old);
    EXPECT_EQ(arrow->GetType(), MEMovingIcon::ARROW);
    EXPECT_EQ(arrow->GetPosition().x, 10.0f);
    EXPECT_EQ(arrow->GetHeading(), 1.0);
    EXPECT_EQ(arrow->GetWidth(), 3.0f);
    EXPECT_EQ(arrow->GetLength(), 5.0f);
    EXPECT_EQ(arrow->GetColour1(), 7);
    EXPECT_EQ(arrow->GetColour2(), 8);
    EXPECT_EQ(arrow->GetVisible(), 1);
    EXPECT_EQ(arrow->GetHitchSide(), 1);
    EXPECT_EQ(arrow->GetIndex(), shape);
    EXPECT_EQ(arrow->GetLinkedIcon(), Get(bar));
    EXPECT_EQ(arrow->GetPositionFollowers(), std::vector<std::int16_t>{map});
    // The implement's link follows the replacement instead of pointing at
    // the destroyed icon.
    EXPECT_EQ(Get(implement)->GetLinkedIcon(), arrow);

    // A type that makes no icon empties the node; links to it are cleared.
    change.SetI32(52, 42);
    EXPECT_EQ(Dispatch(change).status, 0u);
    EXPECT_EQ(Get(shape), nullptr);
    EXPECT_EQ(Get(implement)->GetLinkedIcon(), nullptr);
    EXPECT_EQ(Dispatch(ToIcon(ME_CMD_SET_MOVING_ICON_VISIBLE, shape)).status, MEP_EC_BAD_INDEX);
    Dispatch(MoveIcon(layer, implement, 0.0f, 0.0f, 0.0));
    // An empty node is made from the request itself.
    change.SetI32(52, MEMovingIcon::TRIANGLE);
    change.SetU8(16, 1);
    change.SetF32(20, 4.0f);
    EXPECT_EQ(Dispatch(change).status, 0u);
    EXPECT_EQ(Get(shape)->GetPosition().x, 4.0f);
    EXPECT_EQ(Get(shape)->GetWidth(), 99.0f);
    EXPECT_EQ(Dispatch(ToIcon(ME_CMD_CHANGE_MOVING_ICON_TYPE, 9)).status, MEP_EC_BAD_INDEX);
}

TEST_F(MovingIconsTest, AnImplementPlacesTheFarEndOfItsDrawBar)
{
    const std::int32_t bar = Add(Icon(MEMovingIcon::DRAW_BAR));
    struct Case {
        std::int32_t type;
        std::uint8_t side;
        float expectedX;
    };
    const Case cases[] = {
        {MEMovingIcon::IMPLEMENT, 1, 7.0f},
        {MEMovingIcon::IMPLEMENT, 0, 13.0f},
        {MEMovingIcon::ROW_UNIT, 1, 7.0f},
        {MEMovingIcon::ROW_UNIT, 2, 13.0f},
    };
    for (const Case& c : cases) {
        const std::int32_t index = Add(Icon(c.type, 6.0f, 3.0f));
        ASSERT_EQ(Attach(index, bar), 0u);
        MapEngineRequest side = ToIcon(ME_CMD_SET_MOVING_ICON_HITCH_SIDE, index);
        side.SetU8(68, c.side);
        Dispatch(side);
        Dispatch(MoveIcon(layer, index, 10.0f, 5.0f, 0.0));
        const auto* drawBar = static_cast<const MEMovingIconDrawBar*>(Get(bar));
        EXPECT_FLOAT_EQ(drawBar->GetEnd().x, c.expectedX) << c.type << "/" << int(c.side);
        EXPECT_FLOAT_EQ(drawBar->GetEnd().y, 5.0f);
    }
    // A length change shows at the next move only.
    MapEngineRequest size = ToIcon(ME_CMD_SET_MOVING_ICON_SIZE, 1);
    size.SetF32(40, 6.0f);
    size.SetF32(44, 5.0f);
    Dispatch(size);
    const auto* drawBar = static_cast<const MEMovingIconDrawBar*>(Get(bar));
    EXPECT_FLOAT_EQ(drawBar->GetEnd().x, 13.0f);
    Dispatch(MoveIcon(layer, 1, 10.0f, 5.0f, 0.0));
    EXPECT_FLOAT_EQ(drawBar->GetEnd().x, 5.0f);
}

TEST_F(MovingIconsTest, SwitchTractorIconSwitchesOnlyTractors)
{
    MEMovingIconParams rear = Icon(MEMovingIcon::TRACTOR_BACK_AXLE);
    rear.hitchDistance = -4.736f;
    const std::int32_t tractor = Add(rear);
    const std::int32_t triangle = Add(Icon(MEMovingIcon::TRIANGLE));
    struct Case {
        std::int32_t index;
        std::uint8_t flag;
        std::int32_t type;
    };
    const Case cases[] = {
        {tractor, 1, MEMovingIcon::TRACTOR_BACK_AXLE},   // already a rear-axle one
        {tractor, 0, MEMovingIcon::TRACTOR_FRONT_AXLE},
        {tractor, 0, MEMovingIcon::TRACTOR_FRONT_AXLE},
        {tractor, 1, MEMovingIcon::TRACTOR_BACK_AXLE},
        {triangle, 1, MEMovingIcon::TRIANGLE},
        {triangle, 0, MEMovingIcon::TRIANGLE},
    };
    for (const Case& c : cases) {
        const MEMovingIcon* before = Get(c.index);
        const std::int32_t typeBefore = before->GetType();
        MapEngineRequest swap = ToIcon(ME_CMD_SWITCH_TRACTOR_ICON, c.index);
        swap.SetU8(69, c.flag);
        EXPECT_EQ(Dispatch(swap).status, 0u);
        EXPECT_EQ(Get(c.index)->GetType(), c.type);
        if (c.type == typeBefore) {
            EXPECT_EQ(Get(c.index), before);
        }
    }
    // The front-axle one scaled itself to the kept hitch distance: at
    // -4.736 that is its built-in size, with its bar from -4.325 back.
    MapEngineRequest swap = ToIcon(ME_CMD_SWITCH_TRACTOR_ICON, tractor);
    Dispatch(swap);
    const auto* front = static_cast<const MEMovingIconVehicle*>(Get(tractor));
    EXPECT_EQ(front->GetHitchDistance(), -4.736f);
    EXPECT_EQ(front->GetScale(), 1.0f);
    EXPECT_FLOAT_EQ(front->GetHitchBar().front, -4.325f);
    EXPECT_EQ(Dispatch(ToIcon(ME_CMD_SWITCH_TRACTOR_ICON, 5)).status, MEP_EC_BAD_INDEX);
}

TEST_F(MovingIconsTest, TheLayerAddsAttachesClearsAndDrawsUpToTheFirstGap)
{
    MEMovingIconParams first = Icon(MEMovingIcon::TRIANGLE, 4.0f, 8.0f, 70, 71);
    first.attachIndex = 0;  // itself
    EXPECT_EQ(Add(first, 0.0f, 0.0f), 0);
    EXPECT_EQ(Get(0)->GetLinkedIcon(), Get(0));
    MEMovingIconParams odd = Icon(77);
    const MapEngineReply gap = Dispatch(AddMovingIcon(layer, odd));
    EXPECT_EQ(gap.result, 1);
    EXPECT_EQ(gap.status, MEP_EC_FAILED);  // the attachment found no icon
    EXPECT_EQ(Get(1), nullptr);
    MEMovingIconParams later = Icon(MEMovingIcon::TRIANGLE, 4.0f, 8.0f, 72, 73);
    EXPECT_EQ(Dispatch(AddMovingIcon(layer, later, 10.0f, 0.0f)).result, 2);
    Show(layer);
    SetScreenWidth(40.0f);
    HideCursor();
    const VTGALWin32 surface = Render(100, 100);
    EXPECT_GT(vtgaltest::Count(surface, 70), 0);
    EXPECT_GT(vtgaltest::Count(surface, 71), 0);  // the outline
    EXPECT_EQ(vtgaltest::Count(surface, 72), 0);  // behind the gap
    EXPECT_EQ(Dispatch(Request(ME_CMD_CLEAR_LAYER, 0, layer)).status, 0u);
    EXPECT_TRUE(Find<MEMovingIconLayer>(layer)->GetList().IsEmpty());
    EXPECT_EQ(Dispatch(Request(ME_CMD_CLEAR_LAYER, 0, layer)).status, MEP_EC_FAILED);
    EXPECT_EQ(Attach(0, 0), MEP_EC_FAILED);
}

TEST_F(MovingIconsTest, PolygonsOutsideTheRowsOrOfBadCountsAreNotDrawn)
{
    VTGALWin32 surface = vtgaltest::Surface(20, 20, 0);
    const VTPoint across[4] = {{-5, -3}, {25, -3}, {-5, -1}, {25, -1}};
    EXPECT_FALSE(MEMovingIcon::DrawPolygon(0, surface, across, 15, 4, 5, 6));
    const VTPoint below[3] = {{0, 20}, {19, 20}, {10, 30}};
    EXPECT_FALSE(MEMovingIcon::DrawPolygon(0, surface, below, 7, 3, 5, 6));
    const VTPoint two[2] = {{0, 0}, {10, 10}};
    EXPECT_FALSE(MEMovingIcon::DrawPolygon(0, surface, two, 7, 2, 5, 6));
    VTPoint nine[9] = {};
    EXPECT_FALSE(MEMovingIcon::DrawPolygon(0, surface, nine, 7, 9, 5, 6));
    EXPECT_EQ(vtgaltest::Count(surface, 0), 400);
    // A square with only its top edge outlined (mask 0x1).
    const VTPoint square[4] = {{2, 2}, {12, 2}, {2, 12}, {12, 12}};
    EXPECT_TRUE(MEMovingIcon::DrawPolygon(0, surface, square, 0x1, 4, 5, 6));
    EXPECT_EQ(vtgaltest::RowText(surface, 2, 0, 14, 6), "..###########.");
    EXPECT_EQ(surface.GetPixel(2, 8), 5);
}

}  // namespace
