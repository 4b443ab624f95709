/*
 * Checks the coverage thumbnail at two levels. The first tests drive a bare METhumbnail: positions
 * go in through ReportPosition, Draw lets the window follow the bounds, and Store and Load carry
 * the state through a 48-byte record. ThumbnailMapTest then goes through the map engine's
 * requests: it records coverage on a layer, stores it, replaces the whole engine, loads the file
 * into a fresh layer and renders from far out. The file lands in a temporary data root, which has
 * to be set before the layers store or load.
 */
#include <gtest/gtest.h>

#include "MELayerTestSupport.hpp"
#include "MappingEngine/MEPathLayer.hpp"
#include "MappingEngine/METhumbnail.hpp"
#include "FileSystem/FSPaths.hpp"
#include "TestSupport/TempDir.hpp"
#include "VTGALTestSupport.hpp"

#include <cstring>

namespace {

using metest::Dispatch;
using metest::Request;

// Installed as the path layer's file work pause, so storing and loading in these tests do not
// wait.
void NoPause(std::uint32_t) {}

// A view whose point of interest the thumbnail fits itself to.
struct Looking {
    MEView view;
    VTGALWin32 target;
    explicit Looking(float x, float y, float width = 100.0f)
    {
        // The target and the view's surface have to agree in size, as the thumbnail is drawn
        // through the one into the other.
        target.Create(80, 48);
        view.SetSurfaceSize(80, 48);
        view.SetScreenWidth(width);
        view.SetPointOfInterest(x, y);
        view.SetCenter(x, y);
        view.SetHeading(1.57079632675);
        view.Update();
    }
};

TEST(Thumbnail, TheFirstPositionCentresTheWindowOnIt)
{
    METhumbnail thumbnail;
    thumbnail.ReportPosition(0, 10.0f, 20.0f);
    // The first window is 900 m wide and its location is the upper left corner with y pointing up:
    // 10 - 450 = -440 and 20 + 450 = 470. The scale is 1024 / 900. The bounds reach 40 m to each
    // side of the position, hence 10 - 40 = -30 and 20 + 40 = 60.
    EXPECT_EQ(thumbnail.GetLocation().x, -440.0f);
    EXPECT_EQ(thumbnail.GetLocation().y, 470.0f);
    EXPECT_EQ(thumbnail.GetOrigin().x, 10.0f);
    EXPECT_EQ(thumbnail.GetOrigin().y, 20.0f);
    EXPECT_EQ(thumbnail.GetSurfaceSize(), 900.0f);
    EXPECT_NEAR(thumbnail.GetScale(), 1.1377778f, 1e-6f);
    EXPECT_EQ(thumbnail.GetMin().x, -30.0f);
    EXPECT_EQ(thumbnail.GetMax().y, 60.0f);
}

TEST(Thumbnail, TheWindowFollowsTheCoverageAndCollapsesAroundTheMachine)
{
    // The bounds add 40 m at both ends of the coverage, so 300 m gives 380 m. With 410 m the
    // bounds end at 450, just on the edge of the first window, which still holds. Beyond that the
    // window is 1.25 times the bounds: 4080 * 1.25 = 5100, and 5000 * 1.25 = 6250 once the bounds
    // have collapsed.
    struct Case {
        const char* what;
        float lastX;         // coverage from x = 0 to here along y = 0, machine at the end
        float boundsWidth;   // Max x - Min x after the draw
        float window;        // SurfaceSize after the draw
    } cases[] = {
        {"within the first window", 300.0f, 380.0f, 900.0f},
        {"up to the window minus the margin", 410.0f, 490.0f, 900.0f},
        {"4000 m of coverage", 4000.0f, 4080.0f, 5100.0f},
        {"past 5000 m the bounds collapse", 6000.0f, 5000.0f, 6250.0f},
    };
    for (const Case& c : cases) {
        METhumbnail thumbnail;
        MESectionCellGrid::Sections sections;
        sections.swathWidth = 10.0f;
        sections.right[0] = 1.0f;
        MESectionCellGrid grid(sections, 9, 50.0f, 1000, 1000, 100);
        Looking eye(0.0f, 0.0f);
        thumbnail.ReportPosition(0, 0.0f, 0.0f);
        thumbnail.Draw(eye.view, eye.target, &grid);
        // Taken after the first draw and before the second position, so the comparison below shows
        // a window that moved, not one that was still being set up.
        const MEPoint first = thumbnail.GetLocation();
        thumbnail.ReportPosition(1, c.lastX, 0.0f);
        Looking there(c.lastX, 0.0f);
        thumbnail.Draw(there.view, there.target, &grid);
        EXPECT_FLOAT_EQ(thumbnail.GetMax().x - thumbnail.GetMin().x, c.boundsWidth) << c.what;
        EXPECT_FLOAT_EQ(thumbnail.GetSurfaceSize(), c.window) << c.what;
        if (c.window == 900.0f) {
            EXPECT_EQ(thumbnail.GetLocation().x, first.x) << c.what << ": the window did not move";
        }
        if (c.lastX > 5000.0f) {
            // Collapsed bounds are a 5000 m square around the machine, 2500 m to each side, so the
            // start of the coverage at x = 0 falls outside them.
            EXPECT_FLOAT_EQ(thumbnail.GetMin().x, c.lastX - 2500.0f) << c.what;
            EXPECT_FLOAT_EQ(thumbnail.GetMin().y, -2500.0f) << c.what;
        }
    }
}

TEST(Thumbnail, AShortOrUnusableRecordLeavesItEmpty)
{
    METhumbnail stored;
    stored.ReportPosition(0, 10.0f, 20.0f);
    MEMemorySink sink;
    ASSERT_TRUE(stored.Store(sink));
    // The copy below reads 48 bytes, so the size must be established first; a failure here ends
    // the test.
    ASSERT_EQ(sink.Bytes().size(), METhumbnail::kRecordSize);
    float fields[12];
    std::memcpy(fields, sink.Bytes().data(), sizeof fields);
    const float expected[12] = {-440, 470, 10, 20, 900, 1024.0f / 900, -30, -20, 50, 60, 0, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(fields[i], expected[i]) << i;

    std::vector<std::uint8_t> zeroWindow = sink.Bytes();
    // Byte 16 is the fifth float, the window size of 900 m. The record keeps its full length, so
    // it is the value that gets it rejected.
    std::memset(zeroWindow.data() + 16, 0, 4);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool loads;
    } cases[] = {
        {"whole", sink.Bytes(), true},
        {"47 bytes", std::vector<std::uint8_t>(sink.Bytes().begin(), sink.Bytes().end() - 1), false},
        {"a window of 0 m", zeroWindow, false},
    };
    for (const Case& c : cases) {
        METhumbnail loaded;
        MEByteSource source(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(loaded.Load(source), c.loads) << c.what;
        EXPECT_EQ(loaded.IsEmpty(), !c.loads) << c.what;
    }
}

// A field of coverage stored, then loaded into a new engine's map: the whole
// field shows from the thumbnail before any position arrives.
class ThumbnailMapTest : public metest::LayerTest {
protected:
    void SetUp() override
    {
        // The data root and the pause are in place before the base fixture starts; TearDown goes
        // the other way round.
        FSSetDataRoot(root.Str());
        MEPathLayer::SetFileWorkPause(&NoPause);
        metest::LayerTest::SetUp();
    }
    void TearDown() override
    {
        metest::LayerTest::TearDown();
        MEPathLayer::SetFileWorkPause(nullptr);
    }
    // Used for the layer that is stored and for the one that is loaded, so both are created with
    // the same parameters.
    std::int32_t PathLayer()
    {
        MapEngineRequest request = Request(ME_CMD_CREATE_SECTIONAL_PATH_LAYER);
        request.SetF32(16, 12.0f);
        request.SetI32(20, 2);
        request.SetF32(24, 0.0f);
        request.SetF32(28, 6.0f);
        request.SetF32(32, 6.0f);
        request.SetF32(36, 12.0f);
        request.SetU8(152, 9);
        request.SetF32(156, 50.0f);
        request.SetI32(160, 1000);
        request.SetI32(164, 20000);
        request.SetI32(168, 5000);
        const std::int32_t id = Create(request);
        MapEngineRequest name = Request(ME_CMD_SET_LAYER_NAME, 0, id);
        name.SetU8(16, 'C');
        Dispatch(name);
        return id;
    }
    // Store and load go through here with the same two tags, which is how the load finds the file
    // just written.
    MapEngineReply Tagged(std::uint32_t command, std::int32_t layer)
    {
        MapEngineRequest request = Request(command, 0, layer);
        request.SetU8(16, 'F');
        request.SetU8(80, 'N');
        return Dispatch(request);
    }

    static constexpr std::uint8_t kCoverage = 30;
    testsupport::TempDir root{"thumbmap"};
};

TEST_F(ThumbnailMapTest, ALoadedFileShowsItsCoverageBeforeTheMachineMoves)
{
    const std::int32_t layer = PathLayer();
    MapEngineRequest legend = metest::WithFloats(Request(ME_CMD_SET_LEGEND, 0, layer), {0.0f, 0.0f, 0.5f, 2.0f});
    legend.SetI32(16, 0);
    legend.SetI32(20, 1);
    legend.SetU8(32, kCoverage);
    ASSERT_EQ(Dispatch(legend).status, 0u);
    // Passes up and down a 300 m field, the right half of each pass off on
    // the way back.
    for (int pass = 0; pass < 8; ++pass) {
        const float x = 100.0f + 12.0f * pass;
        for (int k = 0; k <= 30; ++k) {
            // Even passes run from y = 0 to 300 and odd ones from 300 back to 0, in steps of 10 m.
            const float y = pass % 2 == 0 ? 10.0f * k : 300.0f - 10.0f * k;
            for (int section = 0; section < 2; ++section) {
                MapEngineRequest point = metest::WithFloats(Request(ME_CMD_ADD_POINT, 0, layer), {x, y});
                point.SetF32(40, pass % 2 == 1 && section == 1 ? 0.0f : 1.0f);
                point.SetI32(44, 2);
                point.SetI32(48, section);
                Dispatch(point);
            }
        }
        Dispatch(Request(ME_CMD_END_LINE, 0, layer));
    }
    ASSERT_EQ(Tagged(ME_CMD_STORE_LAYER, layer).status, 0u);
    MEMapEngine::DeleteEngine();
    ASSERT_NE(MEMapEngine::CreateEngine(), nullptr);
    // The old map went with the deleted engine, so the fixture's number must name the new one
    // before further requests are made.
    map = static_cast<std::int16_t>(Dispatch(Request(ME_CMD_CREATE_MAP)).result);

    // This layer is sent no legend and no points: what it shows comes from the load.
    const std::int32_t loaded = PathLayer();
    ASSERT_EQ(Tagged(ME_CMD_LOAD_LAYER, loaded).status, 0u);
    Show(loaded);
    HideCursor();
    Dispatch(Request(ME_CMD_SET_SINGLE_COLOUR_MODE, 0, loaded));
    // A view far wider than shapes are drawn for: the thumbnail draws it.
    SetScreenWidth(1200.0f);
    Dispatch(Request(ME_CMD_CENTER_ON_MAP_EXTENT, map));
    // 1200 m across 160 pixels is 7.5 m to the pixel, so a 300 m pass is about 40 pixels long.
    const VTGALWin32 picture = Render(160, 96);
    EXPECT_FALSE(View().GetDoPolygonRender());
    EXPECT_GT(vtgaltest::Count(picture, kCoverage), 200);
    vtgaltest::ExpectMatchesGolden(picture, "thumbnail_loaded_field.png");
}

}  // namespace
