#include <gtest/gtest.h>

#include "MEEngineTestSupport.hpp"
#include "VTGALTestSupport.hpp"
#include "VTObjects/VTPictureGraphic.hpp"
#include "VTPoolWriter/VTPoolWriterGraphics.hpp"
#include "VTObjects/tests/VTObjectsTestSupport.hpp"

namespace {

namespace pw = vtpoolwriter;
using metest::Dispatch;
using metest::Request;
using metest::WithFloats;

constexpr std::uint16_t kPicture = 20;
constexpr int kWidth = 160;
constexpr int kHeight = 120;

// The terminal as far as a picture graphic sees it: it hands maps to the
// engine.
struct MapServices : vtobjects_test::FakeServices {
    void RenderMap(std::uint16_t mapId, VTGALWin32& surface) override
    {
        MEMapEngine::RenderMap(static_cast<std::int16_t>(mapId), surface);
    }
};

class MapDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(MEMapEngine::CreateEngine(), nullptr);
        map = static_cast<std::int16_t>(Dispatch(Request(ME_CMD_CREATE_MAP)).result);
        // 50 m across the picture; the machine at the origin heading north
        // with a 20 m implement.
        Dispatch(WithFloats(Request(ME_CMD_SET_SCREEN_WIDTH, map), {50.0f}));
        Dispatch(WithFloats(Request(ME_CMD_SET_VEHICLE_POSITION, map), {0.0f, 0.0f, 0.0f, 1.0f, 20.0f}));
        Dispatch(WithFloats(Request(ME_CMD_SET_VEHICLE_LOCATION, map), {0.0f, 0.0f}));
    }
    void TearDown() override { MEMapEngine::DeleteEngine(); }

    // The map drawn through a picture graphic of a proprietary pool, as a
    // client's change of attribute 201 asks for it.
    const VTGALWin32& DrawThroughPicture()
    {
        const pw::Bytes pixels(kWidth * kHeight, 0);
        EXPECT_EQ(vtobjects_test::Load(pool, {pw::PictureGraphic(kPicture).Pixels(kWidth, kHeight, pixels)}), 0u);
        auto* picture = dynamic_cast<VTPictureGraphic*>(pool.FindObject(kPicture));
        EXPECT_NE(picture, nullptr);
        EXPECT_EQ(vtobjects_test::SendBothStages(pool, vtobjects_test::ChangeAttribute(kPicture, 201, map)).second, 0u);
        screen = vtgaltest::Surface(kWidth, kHeight);
        picture->Draw(screen, 0, 0);
        return picture->GetSurface();
    }

    MapServices services;
    VTObjectPool pool{VT_POOL_USER_SETTINGS};
    VTGALWin32 screen;
    std::int16_t map = 0;
};

TEST_F(MapDrawTest, AMapInAPictureGraphicShowsItsBackgroundAndACursorHeadingNorth)
{
    const VTGALWin32& surface = DrawThroughPicture();
    EXPECT_EQ(surface.GetPixel(0, 0), MEMap::kBackgroundColour);
    // The bar: 20 m across, 2.5 m deep ahead of the machine at row 60, and
    // the arrowhead up to 5 m ahead; nothing below the machine. The scale,
    // 160 / 50 rounded toward zero, is a hair under 3.2 px/m.
    const VTRect cursor = vtgaltest::Extent(surface, MEMap::kCursorColour);
    EXPECT_EQ(cursor.GetX(), 80 - 31);
    EXPECT_EQ(cursor.GetRight() - 1, 80 + 31);
    EXPECT_EQ(cursor.GetY(), 60 - 15);
    EXPECT_EQ(cursor.GetBottom() - 1, 60);
    // The screen shows the picture as the map left it.
    EXPECT_EQ(screen.GetPixel(80, 59), surface.GetPixel(80, 59));
    vtgaltest::ExpectMatchesGolden(surface, "map_picture_cursor_north.png");
}

TEST_F(MapDrawTest, APerspectiveMapHasItsSkyBand)
{
    MapEngineRequest mode = Request(ME_CMD_SET_VIEW_MODE, map);
    mode.SetI32(16, 2);
    Dispatch(mode);
    const VTGALWin32& surface = DrawThroughPicture();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(surface.GetPixel(x, y), MEMap::kSkyColour) << x << "," << y;
    EXPECT_EQ(surface.GetPixel(0, kHeight - 1), MEMap::kBackgroundColour);
    vtgaltest::ExpectMatchesGolden(surface, "map_perspective_sky.png");
}

}  // namespace
