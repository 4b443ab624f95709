/*
 * Checks the engine's built-in layer kinds by sending requests and looking at statuses, layer
 * state and single pixels of rendered maps. The local request builders give each kind of line a
 * colour of its own, so counting a colour shows which lines were drawn and how wide. Most tests
 * create a layer, show it on the fixture's map, render and then read pixels by world position.
 * Raster tests also need a SharedRegion that holds the pixels whose address the request carries.
 */
#include <gtest/gtest.h>

#include "MELayerTestSupport.hpp"
#include "MappingEngine/MEABLineLayer.hpp"
#include "MappingEngine/MECircleLayer.hpp"
#include "MappingEngine/MEGridLayer.hpp"
#include "MappingEngine/MEIconLayer.hpp"
#include "MappingEngine/MELineLayer.hpp"
#include "MappingEngine/MERasterImageLayer.hpp"
#include "OSWrapper/SharedMemory.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "VTGALTestSupport.hpp"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using metest::Dispatch;
using metest::Request;
using metest::SetStyle;
using metest::WithFloats;

// The pixels a proxy would hand over: the "MEPShared" region, made and
// removed by the test.
class SharedRegion {
public:
    explicit SharedRegion(const std::vector<std::uint8_t>& bytes)
    {
        // The region is exactly as large as the pixels, which matters because the layer refuses a
        // raster that reaches past its end.
        id = SharedData_RegionCreate(MERasterImageLayer::kSharedRegion, static_cast<std::uint32_t>(bytes.size()),
                                     false, 0, nullptr, nullptr, nullptr);
        address = SharedData_RegionAttach(SELF_DOMAIN_ID, id);
        // A failed attach leaves the address null and copies nothing; a test that needs the pixels
        // checks the address itself.
        if (address != nullptr)
            std::memcpy(address, bytes.data(), bytes.size());
    }
    // Detaches before deleting. As a local of the test body it goes before TearDown deletes the
    // engine, so the raster layer is still there when the pixels go.
    ~SharedRegion()
    {
        SharedData_RegionDetach(SELF_DOMAIN_ID, id);
        SharedData_RegionDelete(id);
    }
    std::uint32_t id = 0;
    void* address = nullptr;
};

// The body begins at request byte 16, hence the subtraction in each index. Width and height are 16
// bits, low byte first: a width of 300 is stored as 44 and 1. The replacement is the colour shown
// for pixels of value 255.
MapEngineRequest RasterRequest(std::uintptr_t address, std::int16_t width, std::int16_t height, float west,
                               float south, float east, float north, std::uint8_t replacement = 3)
{
    MapEngineRequest request = Request(ME_CMD_CREATE_RASTER_IMAGE_LAYER);
    request.SetU8(20, replacement);
    request.body[22 - 16] = static_cast<std::uint8_t>(width);
    request.body[23 - 16] = static_cast<std::uint8_t>(width >> 8);
    request.body[24 - 16] = static_cast<std::uint8_t>(height);
    request.body[25 - 16] = static_cast<std::uint8_t>(height >> 8);
    request.SetF32(28, west);
    request.SetF32(32, south);
    request.SetF32(36, east);
    request.SetF32(40, north);
    for (std::size_t i = 0; i < sizeof address; ++i)
        request.body[44 - 16 + i] = static_cast<std::uint8_t>(address >> (8 * i));
    return request;
}

// The size goes to byte 16 and the origin to 24 and 28.
MapEngineRequest GridRequest(float size, float originX, float originY)
{
    return WithFloats(Request(ME_CMD_CREATE_GRID_LAYER), {size, 1.0f, originX, originY});
}

// The current line is 3 pixels wide in colour 30. The parallels ask for 5 pixels in colour 31,
// though the layer may draw them thinner.
MapEngineRequest ABLineRequest(float ax, float ay, float bx, float by, float spacing)
{
    MapEngineRequest request = WithFloats(Request(ME_CMD_CREATE_AB_LINE_LAYER), {ax, ay, bx, by, 1.0f, spacing});
    SetStyle(request, 40, 3, 0xFFFFFFFFu, 30);
    SetStyle(request, 52, 5, 0xFFFFFFFFu, 31);
    return request;
}

// Circles around the origin: the selected one in colour 40, the others in 41. The shared helper
// takes the spacing before the two radii, here it comes last.
MapEngineRequest CircleRequest(float inner, float outer, float spacing)
{
    return metest::CircleRequest(0.0f, 0.0f, spacing, inner, outer, 40, 41);
}

using LayersTest = metest::LayerTest;

TEST_F(LayersTest, TheEngineMakesEveryBuiltInKindAndKeepsItsRulesOnMaps)
{
    // The fixture's map is 1.
    EXPECT_EQ(map, 1);
    // Maps and layers draw their ids from one sequence: the fixture's map is 1, this grid 2 and
    // the second map 3. The six kinds below therefore get 4 to 9 in the order of the table.
    const std::int32_t grid = Create(GridRequest(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(grid, 2);
    EXPECT_EQ(Dispatch(Request(ME_CMD_CREATE_MAP)).result, 3);

    struct Kind {
        std::uint32_t command;
        std::int32_t type;
    };
    // The line request holds its four values from byte 28 on. The polygon's are the same 12 bytes
    // further on, behind a second style.
    MapEngineRequest line = Request(ME_CMD_CREATE_LINE_LAYER);
    line.SetF32(28, 10.0f);
    line.SetI32(32, 10);
    line.SetI32(36, 10);
    line.SetI32(40, 10);
    MapEngineRequest polygon = Request(ME_CMD_CREATE_POLYGON_LAYER);
    polygon.SetF32(40, 10.0f);
    polygon.SetI32(44, 10);
    polygon.SetI32(48, 10);
    polygon.SetI32(52, 10);
    MapEngineRequest icons = Request(ME_CMD_CREATE_ICON_LAYER);
    icons.SetI32(16, 4);
    const std::pair<MapEngineRequest, std::int32_t> kinds[] = {
        {line, ME_LAYER_LINE},
        {polygon, ME_LAYER_LINE},
        {ABLineRequest(0, 0, 0, 10, 5), ME_LAYER_AB_LINE},
        {CircleRequest(5, 20, 5), ME_LAYER_CIRCLE},
        {icons, ME_LAYER_ICON},
        {Request(ME_CMD_CREATE_MOVING_ICON_LAYER), ME_LAYER_MOVING_ICON},
    };
    // A polygon reports the same type as a line, so only IsPolygon tells them apart.
    for (const auto& [request, type] : kinds) {
        const std::int32_t id = Create(request);
        ASSERT_NE(MEMapEngine::GetEngine()->FindLayer(id), nullptr);
        EXPECT_EQ(MEMapEngine::GetEngine()->FindLayer(id)->GetLayerType(), type) << request.command;
    }
    // By the order of the table the line is 4 and the polygon 5; a new entry before them would
    // shift these ids.
    EXPECT_TRUE(Find<MELineLayer>(5)->IsPolygon());
    EXPECT_FALSE(Find<MELineLayer>(4)->IsPolygon());

    Show(grid);
    // Adding the layer a second time is refused, and so is deleting it while it is on a map. The
    // last check shows that the refused delete left it in place.
    MapEngineRequest add = Request(ME_CMD_ADD_LAYER_TO_MAP, map, grid);
    EXPECT_EQ(Dispatch(add).status, MEP_EC_ALREADY_IN_MAP);
    EXPECT_EQ(Dispatch(Request(ME_CMD_DELETE_LAYER, 0, grid)).status, MEP_EC_LAYER_IN_USE);
    EXPECT_NE(Find<MEGridLayer>(grid), nullptr);
}

TEST_F(LayersTest, ARasterLayerIsTheBackgroundUntilTheNextMapAndNeedsItsPixels)
{
    // Two rows of four pixels, the northern row first.
    const std::vector<std::uint8_t> pixels = {1, 2, 255, 4, 5, 6, 7, 8};
    SharedRegion region(pixels);
    ASSERT_NE(region.address, nullptr);
    const auto address = reinterpret_cast<std::uintptr_t>(region.address);

    // 40 m over 80 pixels is 2 pixels per metre, and the 40 rows cover 20 m, so the raster fills
    // the view exactly.
    SetScreenWidth(40.0f);
    HideCursor();
    const std::int32_t raster = Create(RasterRequest(address, 4, 2, -20.0f, -10.0f, 20.0f, 10.0f));
    Show(raster);
    EXPECT_EQ(MEView::GetBackgroundRasterLayer(), raster);
    // The background is kept by the view, so the map's own list stays empty.
    EXPECT_EQ(Map().GetLayerRefs().size(), 0u);
    const VTGALWin32 surface = Render(80, 40);
    // Each source pixel covers 10 x 10 m; the northern row is on top and
    // 255 became the replacement colour 3.
    EXPECT_EQ(PixelAt(surface, -15.0f, 5.0f), 1);
    EXPECT_EQ(PixelAt(surface, -5.0f, 5.0f), 2);
    EXPECT_EQ(PixelAt(surface, 5.0f, 5.0f), 3);
    // The last pixel of the southern row, which shows that neither rows nor columns are mirrored.
    EXPECT_EQ(PixelAt(surface, 15.0f, -5.0f), 8);
    // A raster doesn't take its corners into the layer's extent.
    EXPECT_EQ(Find<MERasterImageLayer>(raster)->GetExtent().minX, MEExtent::kEmpty);

    // The new map clears the background although the map that showed it still exists.
    Dispatch(Request(ME_CMD_CREATE_MAP));
    EXPECT_EQ(MEView::GetBackgroundRasterLayer(), 0);

    // Without pixels the layer is still made and keeps its id.
    const MapEngineReply none = Dispatch(RasterRequest(0, 4, 2, -20.0f, -10.0f, 20.0f, 10.0f));
    // A null address has a status of its own; other unusable addresses give MEP_EC_FAILED. The
    // reply still carries the id of the layer that was made.
    EXPECT_EQ(none.status, MEP_EC_NO_IMAGE_DATA);
    EXPECT_NE(MEMapEngine::GetEngine()->FindLayer(none.result), nullptr);
}

TEST_F(LayersTest, GridLinesLieAtTheOriginPlusWholeSizes)
{
    struct Case {
        const char* what;
        float size;
        float originX;
        std::vector<float> lines;
        std::vector<float> gaps;
    };
    // With size 10 and origin 3 the lines lie at 3 - 20 = -17, then -7, 3 and 13. The gaps include
    // 0 and 10, where lines would show if the origin were ignored, and for origin -3 they include
    // 3, which catches a wrong sign. Size 0 has to draw nothing at all.
    const Case cases[] = {
        {"origin 3", 10.0f, 3.0f, {-17.0f, -7.0f, 3.0f, 13.0f}, {-12.0f, -2.0f, 0.0f, 8.0f, 10.0f}},
        {"origin -3", 10.0f, -3.0f, {-13.0f, -3.0f, 7.0f, 17.0f}, {-8.0f, 0.0f, 3.0f, 10.0f}},
        {"origin 0", 10.0f, 0.0f, {-20.0f, -10.0f, 0.0f, 10.0f, 20.0f}, {-5.0f, 5.0f}},
        {"size 0", 0.0f, 3.0f, {}, {-7.0f, 3.0f, 0.0f}},
    };
    // 50 m over 200 pixels is 4 pixels per metre; the 100 rows cover 25 m, so y = 5 is in view.
    SetScreenWidth(50.0f);
    HideCursor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int32_t layer = Create(GridRequest(c.size, c.originX, 0.0f));
        Show(layer);
        const VTGALWin32 surface = Render(200, 100);
        // Between two horizontal lines (at y = 0 and 10).
        for (float x : c.lines)
            EXPECT_EQ(PixelAt(surface, x, 5.0f), MEGridLayer::kLineColour) << x;
        for (float x : c.gaps)
            EXPECT_EQ(PixelAt(surface, x, 5.0f), MEMap::kBackgroundColour) << x;
        if (c.size == 0.0f) {
            EXPECT_EQ(vtgaltest::Count(surface, MEGridLayer::kLineColour), 0);
        }
        // Takes the grid off again, or its lines would show in the gaps of the next case.
        Dispatch(Request(ME_CMD_REMOVE_LAYER_FROM_MAP, map, layer));
    }
    // 50 lines or more across the view: none at all.
    const std::int32_t dense = Create(GridRequest(1.0f, 0.0f, 0.0f));
    // 50 m at a size of 1 m reaches the limit of 50 exactly.
    Show(dense);
    EXPECT_EQ(vtgaltest::Count(Render(200, 100), MEGridLayer::kLineColour), 0);
}

TEST_F(LayersTest, ABLineKeepsItsDirectionDrawsThinParallelsAndAtMostFiftyASide)
{
    // A and B coincide from the start, so there is no direction to compute and the layer points
    // north.
    const std::int32_t fresh = Create(ABLineRequest(0, 0, 0, 0, 1.2f));
    EXPECT_EQ(Find<MEABLineLayer>(fresh)->GetUnitVector().x, 0.0f);
    EXPECT_EQ(Find<MEABLineLayer>(fresh)->GetUnitVector().y, 1.0f);

    // From (0, 0) to (3, 4) is 5 m, so the unit vector is (0.6, 0.8).
    const std::int32_t layer = Create(ABLineRequest(0, 0, 3, 4, 1.2f));
    EXPECT_FLOAT_EQ(Find<MEABLineLayer>(layer)->GetUnitVector().x, 0.6f);
    {
        // The block limits the capture to this one request. Equal points are reported, and the
        // earlier direction stays instead of falling back to north.
        testsupport::OutputCapture output;
        MapEngineRequest same = WithFloats(Request(ME_CMD_MODIFY_AB_LINE_LAYER, 0, layer), {5.0f, 5.0f, 5.0f, 5.0f});
        // The mask at byte 64 names the values to take over. The others, such as the spacing of
        // 1.2 m, stay as they were although the request holds nothing for them.
        same.SetU32(64, MEABLineLayer::CHANGE_A | MEABLineLayer::CHANGE_B);
        Dispatch(same);
        EXPECT_EQ(output.Text(), "MEABLineLayer::UpdateUnitVector() A & B Points are the same\n");
        EXPECT_FLOAT_EQ(Find<MEABLineLayer>(layer)->GetUnitVector().x, 0.6f);
    }
    // A north-south line; the current line far left of the view, so that
    // only the last parallel to its right can show.
    MapEngineRequest north = WithFloats(Request(ME_CMD_MODIFY_AB_LINE_LAYER, 0, layer), {0.0f, 0.0f, 0.0f, 10.0f});
    north.SetU32(64, MEABLineLayer::CHANGE_A | MEABLineLayer::CHANGE_B);
    Dispatch(north);
    // The request asked for 5 pixels; at this spacing the layer uses 1.
    EXPECT_EQ(Find<MEABLineLayer>(layer)->GetParallelWidth(), 1);
    // The 50th parallel lies at -89.4 + 60 = -29.4, just inside the view that begins at -30. The
    // 49th, at -30.6, is still outside, so one parallel shows only if the count reaches 50.
    Dispatch(WithFloats(Request(ME_CMD_SET_CURRENT_LINE, 0, layer), {0.0f, -89.4f, 0.0f}));
    SetScreenWidth(60.0f);
    HideCursor();
    Show(layer);
    const VTGALWin32 surface = Render(600, 100);
    // 60 m / 1.2 m, a hair under 50, gives n = 49: parallels k = 1 to 50 on
    // each side, the 50th at -29.4, each 1 pixel wide.
    EXPECT_EQ(PixelAt(surface, -89.4f + 50 * 1.2f, 0.0f), 31);
    // One line of 1 pixel over 100 rows; a second parallel or a wider one would add to it. The
    // current line at -89.4 is out of view.
    EXPECT_EQ(vtgaltest::Count(surface, 31), 100);
    EXPECT_EQ(vtgaltest::Count(surface, 30), 0);
    EXPECT_EQ(Find<MEABLineLayer>(layer)->GetParallelsPerSide(), 50);
    // In perspective the top edge of the view is far wider than its bottom:
    // still 50 a side.
    MapEngineRequest perspective = Request(ME_CMD_SET_VIEW_MODE, map);
    perspective.SetI32(16, MEView::VIEW_PERSPECTIVE);
    Dispatch(perspective);
    // The corners read below depend on this render in perspective.
    Render(800, 480);
    MEPoint corners[4];
    View().GetVisibleCorners(corners);
    // The top edge is wider than 51 spacings, so the 50 checked next comes from the limit and not
    // from the width of the view.
    EXPECT_GT(std::hypot(corners[1].x - corners[0].x, corners[1].y - corners[0].y), 51 * 1.2f);
    EXPECT_EQ(Find<MEABLineLayer>(layer)->GetParallelsPerSide(), 50);
    // The next part needs the flat view again, where one scale holds for the whole picture.
    perspective.SetI32(16, MEView::VIEW_AERIAL_FIXED);
    Dispatch(perspective);

    // With more than 50 spacings in view only the current line is drawn.
    Dispatch(WithFloats(Request(ME_CMD_SET_CURRENT_LINE, 0, layer), {0.0f, 0.0f, 0.0f}));
    // 61 / 1.2 is 50.8, above the limit. The current line alone remains: 3 pixels over 100 rows
    // make 300.
    SetScreenWidth(61.0f);
    const VTGALWin32 wide = Render(600, 100);
    EXPECT_EQ(vtgaltest::Count(wide, 31), 0);
    EXPECT_EQ(vtgaltest::Count(wide, 30), 300);
}

TEST_F(LayersTest, CircleTracksAreTessellatedLazilyAroundTheSelectedOne)
{
    // The step is in tenths of a degree and shrinks as the radius grows: 1800 is half a turn for
    // 0.1 m, 114 is 11.4 degrees for 10 m, and 7 is the smallest step.
    EXPECT_EQ(MECircleLayer::StepFor(0.1f), 1800);
    EXPECT_EQ(MECircleLayer::StepFor(0.0f), 7);    // undefined below 0.1
    EXPECT_EQ(MECircleLayer::StepFor(0.05f), 7);
    EXPECT_EQ(MECircleLayer::StepFor(100.0f), 36);
    EXPECT_EQ(MECircleLayer::StepFor(5000.0f), 7);  // never finer than 0.7 degrees
    EXPECT_EQ(MECircleLayer::StepFor(10.0f), 114);

    // A radius of 0.1: two points and the closing one.
    const std::int32_t tiny = Create(CircleRequest(0.1f, 0.1f, 1.0f));
    // With a step of 180 degrees the points lie at 0.1 and -0.1.
    const MESegmentCellGrid* selected = Find<MECircleLayer>(tiny)->GetSelectedGrid();
    ASSERT_NE(selected, nullptr);
    ASSERT_EQ(selected->GetPointsUsed(), 3);
    EXPECT_FLOAT_EQ(selected->GetPoint(0).x, 0.1f);
    EXPECT_FLOAT_EQ(selected->GetPoint(1).x, -0.1f);
    // Compared exactly, since the closing point has to equal the first one for the circle to have
    // no gap.
    EXPECT_EQ(selected->GetPoint(2).x, selected->GetPoint(0).x);
    EXPECT_EQ(selected->GetPoint(2).y, selected->GetPoint(0).y);

    // Lines 0 to 20 (radius 5 to 105 m); each frame adds four each way.
    const std::int32_t layer = Create(CircleRequest(5.0f, 100.0f, 5.0f));
    MECircleLayer* circles = Find<MECircleLayer>(layer);
    EXPECT_EQ(circles->GetLastLine(), 20);
    // Creating the layer builds only the selected line; the grid of all lines fills while frames
    // are drawn.
    EXPECT_EQ(circles->GetAllLinesGrid()->GetPointsUsed(), 0);
    SetScreenWidth(40.0f);
    Show(layer);
    Render(100, 100);
    EXPECT_EQ(circles->GetNextInward(), -1);
    EXPECT_EQ(circles->GetNextOutward(), 5);
    Render(100, 100);
    EXPECT_EQ(circles->GetNextOutward(), 9);
    const std::int32_t built = circles->GetAllLinesGrid()->GetPointsUsed();
    EXPECT_GT(built, 0);

    MapEngineRequest select = Request(ME_CMD_SELECT_LINE, 0, layer);
    select.SetI32(16, 7);
    Dispatch(select);
    EXPECT_EQ(circles->GetAllLinesGrid()->GetPointsUsed(), built);
    EXPECT_EQ(circles->GetNextOutward(), 9);
    select.SetI32(16, 15);
    Dispatch(select);
    EXPECT_EQ(circles->GetAllLinesGrid()->GetPointsUsed(), 0);
    EXPECT_EQ(circles->GetNextInward(), 15);
    // The selected line has a grid of its own that is filled at once, without waiting for a frame.
    EXPECT_EQ(circles->GetNextOutward(), 16);
    // The selected grid holds line 15 (radius 80).
    EXPECT_FLOAT_EQ(circles->GetSelectedGrid()->GetPoint(0).x, 80.0f);
}

TEST_F(LayersTest, BadInputIsRefusedWithItsStatus)
{
    MapEngineRequest icons = Request(ME_CMD_CREATE_ICON_LAYER);
    // A capacity of 1 that the first add uses up, so the same request meets a full layer when the
    // table sends it again.
    icons.SetI32(16, 1);
    const std::int32_t flags = Create(icons);
    MapEngineRequest add = Request(ME_CMD_ADD_ICON, 0, flags);
    EXPECT_EQ(Dispatch(add).status, 0u);
    // The layer can't get an array of this capacity. It still gets an id, which the table uses to
    // add an icon to it.
    icons.SetI32(16, 214748365);
    const MapEngineReply huge = Dispatch(icons);
    const std::int32_t moving = Create(Request(ME_CMD_CREATE_MOVING_ICON_LAYER));
    // Gives the moving icon layer its single icon, so that -1 and 9 are both outside the list.
    Dispatch(metest::AddMovingIcon(moving, metest::Icon(MEMovingIcon::TRIANGLE)));

    MapEngineRequest updateMinusOne = Request(ME_CMD_UPDATE_ICON, 0, flags);
    updateMinusOne.SetI32(16, -1);
    MapEngineRequest iconMinusOne = Request(ME_CMD_SET_MOVING_ICON_VISIBLE, 0, moving);
    iconMinusOne.SetI32(72, -1);
    MapEngineRequest negative = Request(ME_CMD_CREATE_ICON_LAYER);
    negative.SetI32(16, -1);
    MapEngineRequest longName = Request(ME_CMD_SET_LAYER_NAME, 0, flags);
    // Fills the whole body and leaves no terminating zero, so the layer has to limit the length
    // itself.
    std::memset(longName.body, 'N', sizeof longName.body);
    // Four bytes hold a 2 x 2 raster exactly; 3 x 2 needs six and is refused. A single pixel at
    // the second byte is refused too, although it lies inside, because a raster has to begin where
    // the region does.
    const std::vector<std::uint8_t> few(4, 1);
    SharedRegion region(few);
    const auto start = reinterpret_cast<std::uintptr_t>(region.address);
    MapEngineRequest attachMissing = Request(ME_CMD_ATTACH_MOVING_ICON, 0, moving);
    attachMissing.SetI32(76, 9);

    struct Case {
        const char* what;
        MapEngineRequest request;
        std::uint32_t status;
    };
    // The table copies the requests and sends them in this order after the setup above. An
    // over-long name counts as success.
    const Case cases[] = {
        {"UpdateIcon -1", updateMinusOne, MEP_EC_BAD_INDEX},
        {"moving icon -1", iconMinusOne, MEP_EC_BAD_INDEX},
        {"AddIcon on a full layer", add, MEP_EC_FAILED},
        {"AddIcon on a layer without an array", Request(ME_CMD_ADD_ICON, 0, huge.result), MEP_EC_FAILED},
        {"capacity -1", negative, MEP_EC_FAILED},
        {"a name 160 bytes long", longName, 0},
        {"a raster inside the region", RasterRequest(start, 2, 2, 0, 0, 1, 1), 0},
        {"a raster larger than the region", RasterRequest(start, 3, 2, 0, 0, 1, 1), MEP_EC_FAILED},
        {"a raster not at the region's start", RasterRequest(start + 1, 1, 1, 0, 0, 1, 1), MEP_EC_FAILED},
        {"a raster anywhere else", RasterRequest(reinterpret_cast<std::uintptr_t>(&icons), 1, 1, 0, 0, 1, 1),
         MEP_EC_FAILED},
        {"a raster of no size", RasterRequest(start, 0, 2, 0, 0, 1, 1), MEP_EC_FAILED},
        {"attach to a missing icon", attachMissing, MEP_EC_FAILED},
    };
    EXPECT_EQ(huge.status, MEP_EC_FAILED);
    EXPECT_FALSE(Find<MEIconLayer>(huge.result)->IsMade());
    for (const Case& c : cases)
        EXPECT_EQ(Dispatch(c.request).status, c.status) << c.what;
    // The name was cut to 67 characters.
    EXPECT_EQ(std::string(MEMapEngine::GetEngine()->FindLayer(flags)->GetName()), std::string(67, 'N'));

    MapEngineRequest noGrid = Request(ME_CMD_CREATE_LINE_LAYER);
    noGrid.SetF32(28, 10.0f);
    // The negative value keeps the line layer from getting its grid, yet the layer stays in the
    // engine under its id.
    noGrid.SetI32(40, -1);
    const MapEngineReply lineReply = Dispatch(noGrid);
    EXPECT_EQ(lineReply.status, MEP_EC_FAILED);
    // Commands that need the grid fail on such a layer; ending a line is still accepted and does
    // nothing harmful to the status.
    for (std::uint32_t command : {ME_CMD_ADD_POINT, ME_CMD_MOVE_POINT, ME_CMD_CHANGE_LINE_STYLE, ME_CMD_CLEAR_LAYER})
        EXPECT_EQ(Dispatch(Request(command, 0, lineReply.result)).status, MEP_EC_FAILED) << command;
    EXPECT_EQ(Dispatch(Request(ME_CMD_END_LINE, 0, lineReply.result)).status, 0u);
}

TEST_F(LayersTest, APolygonClosesItsOutlineOnEndLine)
{
    MapEngineRequest polygon = Request(ME_CMD_CREATE_POLYGON_LAYER);
    SetStyle(polygon, 16, 1, 0xFFFFFFFFu, 50);
    SetStyle(polygon, 28, 1, 0xFFFFFFFFu, 51);
    polygon.SetF32(40, 10.0f);
    polygon.SetI32(44, 100);
    polygon.SetI32(48, 100);
    polygon.SetI32(52, 100);
    const std::int32_t layer = Create(polygon);
    // Three corners only; the fourth point checked below comes from ME_CMD_END_LINE, which repeats
    // the first corner.
    for (const auto& [x, y] : {std::pair{-20.0f, -20.0f}, {20.0f, -20.0f}, {20.0f, 20.0f}})
        EXPECT_EQ(Dispatch(WithFloats(Request(ME_CMD_ADD_POINT, 0, layer), {x, y})).status, 0u);
    EXPECT_EQ(Dispatch(Request(ME_CMD_END_LINE, 0, layer)).status, 0u);
    // The pointer is used until the end of the test, so clearing has to empty this grid and not
    // replace it.
    const MESegmentCellGrid* grid = Find<MELineLayer>(layer)->GetGrid();
    ASSERT_EQ(grid->GetPointsUsed(), 4);
    EXPECT_EQ(grid->GetPoint(3).x, -20.0f);
    EXPECT_EQ(grid->GetPoint(3).y, -20.0f);
    const MEExtent& extent = Find<MELineLayer>(layer)->GetExtent();
    EXPECT_EQ(extent.minX, -20.0f);
    EXPECT_EQ(extent.maxY, 20.0f);
    // The next point starts a part of its own.
    Dispatch(WithFloats(Request(ME_CMD_ADD_POINT, 0, layer), {30.0f, 30.0f}));
    Dispatch(WithFloats(Request(ME_CMD_ADD_POINT, 0, layer), {40.0f, 30.0f}));
    // The first point is now that of the new part, not of the closed outline.
    EXPECT_EQ(grid->GetFirstPoint().x, 30.0f);
    EXPECT_EQ(Dispatch(Request(ME_CMD_CLEAR_LAYER, 0, layer)).status, 0u);
    EXPECT_EQ(grid->GetPointsUsed(), 0);
    // Clearing also resets the extent, so the old outline no longer counts towards it.
    EXPECT_EQ(Find<MELineLayer>(layer)->GetExtent().minX, MEExtent::kEmpty);
    // An empty outline adds no stray closing point.
    EXPECT_EQ(Dispatch(Request(ME_CMD_END_LINE, 0, layer)).status, 0u);
    EXPECT_EQ(grid->GetPointsUsed(), 0);
}

TEST_F(LayersTest, FlagsStandOnTheirPointAndNotOnTheSkyRow)
{
    MapEngineRequest icons = Request(ME_CMD_CREATE_ICON_LAYER);
    icons.SetI32(16, 4);
    const std::int32_t layer = Create(icons);
    MapEngineRequest flag = Request(ME_CMD_ADD_ICON, 0, layer);
    // The position is left at the origin; only the colour is set.
    flag.SetU8(20, 60);
    EXPECT_EQ(Dispatch(flag).result, 0);
    // Reuses the request with a new place and colour. The flag is stored under index 1 but not
    // drawn, because its point falls on the top row.
    flag.SetF32(28, 50.0f);  // the top row of a 100 m view
    flag.SetU8(20, 61);
    EXPECT_EQ(Dispatch(flag).result, 1);
    // 100 m over 100 pixels, so metres and pixels can be compared directly.
    SetScreenWidth(100.0f);
    HideCursor();
    Show(layer);
    const VTGALWin32 surface = Render(100, 100);
    // 1 px/m: a flag 20 px high above its point, its pole 2 px wide, two
    // squares of 7 px.
    const VTPoint at = ToScreen(0.0f, 0.0f);
    // The box around all pixels of colour 60 is the first flag alone, since the second has colour
    // 61.
    const VTRect box = vtgaltest::Extent(surface, 60);
    EXPECT_EQ(box.GetX(), at.x);
    EXPECT_EQ(box.GetBottom(), at.y);
    EXPECT_EQ(box.GetY(), at.y - 20);
    // The two squares side by side reach 14 pixels to the right of the point; the pole lies within
    // them at the left edge.
    EXPECT_EQ(box.GetRight(), at.x + 7 + 7);
    EXPECT_EQ(vtgaltest::Count(surface, 61), 0);
    testsupport::OutputCapture output;
    Dispatch(Request(ME_CMD_DUMP_LAYERS));
    // Counts stored icons, so the flag that wasn't drawn is included: 2 of 4 is 50%.
    EXPECT_TRUE(output.Contains("Icons 2 of 4 50%\n"));
}

}  // namespace
