/*
 * Checks what a map view and a map control send to the map engine, with a recording engine behind
 * the mapping proxy. A test makes the named layers, drives a view or a control, and reads the
 * requests back by byte offset. Taking the records empties the recorder, so tests take them once
 * before the step under test to drop earlier traffic. The view creates the map and keeps the layer
 * masks; the control finds that map by name and writes to a view state which the test holds and
 * inspects.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CormiraKX3UIApp/Pages/Map/KXMapControl.hpp"
#include "CormiraKX3UIApp/Pages/Map/KXMapView.hpp"
#include "MappingEngineProxy/MEPSender.hpp"
#include "MappingEngineProxy/MappingEngineProxyAPI.hpp"
#include "TestSupport/RecordingMapEngine.hpp"

namespace {

// A name's position is its bit in the view's masks: entry 5, GuidanceCircleLayer, is 0x0020 and
// entry 10, ExteriorBoundaryPreviewLayer, is 0x0400. The visible mask 0x320F used below thus means
// entries 0 to 3, 9, 12 and 13.
const char* const kLayerNames[] = {"GuidanceGridLayer",
                                   "ExteriorBoundaryLayer",
                                   "InteriorPassableBoundaryLayer",
                                   "CoverageLayer",
                                   "GuidanceABLineLayer",
                                   "GuidanceCircleLayer",
                                   "GuidanceRecordedLineLayer",
                                   "GuidancePredictedLineLayer",
                                   "GuidanceExtensionLineLayer",
                                   "Vehicle",
                                   "ExteriorBoundaryPreviewLayer",
                                   "InteriorPassableBoundaryPreviewLayer",
                                   "GuidanceIcon",
                                   "InteriorImpassableBoundaryLayer",
                                   "InteriorImpassableBoundaryPreviewLayer"};

// The proxy on a recording engine, with layers of the standard names made
// as a guidance task would make them.
class MapEngineFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        MEPSender::Initialize();
        engine = std::make_unique<testsupport::RecordingMapEngine>();
        proxy = MappingEngineProxyAPI::GetInstance();
    }
    void TearDown() override
    {
        // Views and controls local to a test body are already destroyed here, since the body ends
        // before TearDown runs. A fixture that holds a view itself has to drop it before calling
        // this.
        engine.reset();
        MappingEngineProxyAPI::DestroyInstance();
        MEPSender::Shutdown();
    }
    // Every standard layer but those named, each with its engine id.
    void MakeLayers(const std::vector<std::string>& without = {})
    {
        for (const char* name : kLayerNames) {
            if (std::find(without.begin(), without.end(), name) != without.end())
                continue;
            Layer* layer = std::string(name) == "Vehicle" ? static_cast<Layer*>(proxy->CreateMovingIconLayer(name, 2))
                                                          : static_cast<Layer*>(proxy->CreateIconLayer(name, 1));
            // A failed assertion returns from this helper alone; the calling test carries on with
            // the layers made so far.
            ASSERT_NE(layer, nullptr) << name;
            // Requests carry an engine id, not a name, so this map is what lets the tests compare
            // names. A test that makes a layer itself has to enter it here too.
            ids[layer->GetLayerId()] = name;
        }
        engine->Take();
    }
    // Takes everything recorded so far and keeps one kind, so requests of other kinds are lost. A
    // test that needs two kinds from the same step must take the list once and filter it itself.
    std::vector<MapEngineRequest> Of(std::uint32_t command)
    {
        std::vector<MapEngineRequest> out;
        for (const MapEngineRequest& r : engine->Take())
            if (r.command == command)
                out.push_back(r);
        return out;
    }
    // The layer-visibility requests as (layer name, on).
    std::vector<std::pair<std::string, int>> Shown(const std::vector<MapEngineRequest>& requests)
    {
        std::vector<std::pair<std::string, int>> out;
        // The first argument of a request sits at byte 16. A layer id that was not entered in the
        // map comes out with an empty name and so fails the comparison.
        for (const MapEngineRequest& r : requests)
            if (r.command == ME_CMD_SET_LAYER_ACTIVE)
                out.emplace_back(ids[r.layerId], r.U8(16));
        return out;
    }

    std::unique_ptr<testsupport::RecordingMapEngine> engine;
    MappingEngineProxyAPI* proxy = nullptr;
    std::map<std::int32_t, std::string> ids;
};

using MapView = MapEngineFixture;

TEST_F(MapView, AViewWithoutAMapIgnoresEveryUpdate)
{
    MakeLayers();
    // The engine fails just while the view is constructed, which leaves the view without a map. It
    // answers again before the updates, so the silence checked below comes from the missing map
    // and not from a failing engine.
    engine->Fail(true);
    KXMapView view("GuidanceMap", 0x320F, 0x7FFF);
    engine->Fail(false);
    EXPECT_EQ(view.GetMap(), nullptr);
    engine->Take();
    view.ShowLayers(0x0010);
    view.HideLayers(0x0001);
    view.Update();
    EXPECT_TRUE(engine->Take().empty());
    EXPECT_EQ(view.GetCreatedLayers(), 0u);
}

TEST_F(MapView, LayersAreAddedInBitOrderWithTheirArgumentsAndOnlyWhenWanted)
{
    MakeLayers();
    // The first mask is what is visible, the second what is wanted on the map. Here all fifteen
    // bits are wanted, but the lines, bits 4 to 8, are not visible.
    KXMapView view("GuidanceMap", 0x320F, 0x7FFF);
    ASSERT_NE(view.GetMap(), nullptr);
    const std::vector<MapEngineRequest> made = engine->Take();
    ASSERT_GE(made.size(), 2u);
    EXPECT_EQ(made[0].command, ME_CMD_CREATE_MAP);
    EXPECT_EQ(made[0].I32(16), 640);
    EXPECT_EQ(made[0].I32(20), 480);
    // The map's cursors go off at once.
    EXPECT_EQ(made[1].command, ME_CMD_SET_CURSOR_VISIBILITY);
    EXPECT_EQ(made[1].U8(16), 0);
    EXPECT_EQ(made[1].U8(17), 0);
    // A wanted preview means its base layer.
    EXPECT_EQ(view.GetWantedLayers(), 0x33FFu);

    view.Update();
    const std::vector<MapEngineRequest> sent = engine->Take();
    std::vector<std::pair<std::string, std::int32_t>> added;
    for (const MapEngineRequest& r : sent)
        if (r.command == ME_CMD_ADD_LAYER_TO_MAP) {
            EXPECT_EQ(r.mapId, view.GetMapId());
            added.emplace_back(ids[r.layerId], r.I32(16));
        }
    // The number beside each name is the argument sent with the add request. The impassable
    // boundary has bit 13 but is added next to the other boundaries, before the coverage, so the
    // sequence is not purely numeric.
    const std::vector<std::pair<std::string, std::int32_t>> expected = {{"GuidanceGridLayer", 3},
                                                                        {"ExteriorBoundaryLayer", 7},
                                                                        {"InteriorPassableBoundaryLayer", 7},
                                                                        {"InteriorImpassableBoundaryLayer", 7},
                                                                        {"CoverageLayer", 0},
                                                                        {"GuidanceABLineLayer", 4},
                                                                        {"GuidanceCircleLayer", 4},
                                                                        {"GuidanceRecordedLineLayer", 5},
                                                                        {"GuidancePredictedLineLayer", 6},
                                                                        {"GuidanceExtensionLineLayer", 4},
                                                                        {"Vehicle", 10},
                                                                        {"GuidanceIcon", 10}};
    EXPECT_EQ(added, expected);
    // Added layers count as shown; those not visible are hidden at once.
    const std::vector<std::pair<std::string, int>> hidden = {{"GuidanceABLineLayer", 0},
                                                             {"GuidanceCircleLayer", 0},
                                                             {"GuidanceRecordedLineLayer", 0},
                                                             {"GuidancePredictedLineLayer", 0},
                                                             {"GuidanceExtensionLineLayer", 0}};
    EXPECT_EQ(Shown(sent), hidden);

    // Agreeing masks cost nothing; a layer outside the wanted mask is never
    // added whatever is shown.
    KXMapView only("FieldSelectionMap", 0x4C00, 0x4C00);
    only.Update();
    engine->Take();
    only.ShowLayers(0x0010 | 0x0008);
    for (const MapEngineRequest& r : engine->Take())
        EXPECT_NE(r.command, ME_CMD_ADD_LAYER_TO_MAP);
    EXPECT_EQ(only.GetCreatedLayers(), 0x2006u);
    view.Update();
    EXPECT_TRUE(engine->Take().empty());
}

TEST_F(MapView, ABoundaryAndItsPreviewActAsOneSwitch)
{
    MakeLayers();
    // Nothing is visible and just the exterior boundary is wanted, so the first update both adds
    // the layer and switches it off.
    KXMapView view("GuidanceMap", 0x0000, 0x0002);
    view.Update();
    // Created, and hidden as not visible.
    EXPECT_EQ(view.GetCreatedLayers(), 0x0002u);
    EXPECT_EQ(Shown(engine->Take()), (std::vector<std::pair<std::string, int>>{{"ExteriorBoundaryLayer", 0}}));

    // Showing the preview bit 0x0400 switches the base layer on and sets both bits, 0x0402. Hiding
    // the base bit 0x0002 then clears both again, so either bit works the pair.
    view.ShowLayers(0x0400);
    EXPECT_EQ(Shown(engine->Take()), (std::vector<std::pair<std::string, int>>{{"ExteriorBoundaryLayer", 1}}));
    EXPECT_EQ(view.GetVisibleMask() & 0x0402u, 0x0402u);

    view.HideLayers(0x0002);
    EXPECT_EQ(Shown(engine->Take()), (std::vector<std::pair<std::string, int>>{{"ExteriorBoundaryLayer", 0}}));
    EXPECT_EQ(view.GetVisibleMask() & 0x0402u, 0u);
    // The preview layer itself never goes on the map.
    EXPECT_EQ(view.GetCreatedLayers() & 0x0400u, 0u);
}

TEST_F(MapView, AMissingLayerIsTriedAgainAndTheVehicleIsFollowedOnce)
{
    MakeLayers({"GuidanceIcon", "Vehicle"});
    KXMapView view("GuidanceMap", 0x1201, 0x1201);
    // The update adds the grid and passes over the two layers it cannot find. The view does not
    // count as positioned while the vehicle is not on the map.
    view.Update();
    EXPECT_EQ(view.GetCreatedLayers(), 0x0001u);
    EXPECT_FALSE(view.IsPositioned());
    engine->Take();

    // The guidance task makes the missing layers later.
    for (const char* name : {"GuidanceIcon", "Vehicle"}) {
        Layer* layer = std::string(name) == "Vehicle" ? static_cast<Layer*>(proxy->CreateMovingIconLayer(name, 2))
                                                      : static_cast<Layer*>(proxy->CreateIconLayer(name, 1));
        ids[layer->GetLayerId()] = name;
    }
    engine->Take();
    // The first of these updates finds the new layers and adds them. The second must not send the
    // follow requests again, which the exact list below would show.
    view.Update();
    view.Update();
    std::vector<std::uint32_t> follow;
    for (const MapEngineRequest& r : engine->Take())
        if (r.command == ME_CMD_FOLLOW_ICON_POSITION || r.command == ME_CMD_FOLLOW_ICON_HEADING) {
            EXPECT_EQ(ids[r.layerId], "Vehicle");
            EXPECT_EQ(r.mapId, view.GetMapId());
            follow.push_back(r.command);
            follow.push_back(r.U32(16));
        }
    // The list holds command and argument in turn: command 63 with argument 1, then command 64
    // with argument 0.
    EXPECT_EQ(follow, (std::vector<std::uint32_t>{63, 1, 64, 0}));
    EXPECT_EQ(view.GetCreatedLayers(), 0x1201u);
    EXPECT_TRUE(view.IsPositioned());
}

TEST_F(MapView, AShownLayerThatCannotBeFoundKeepsItsAppliedBitAndIsShownOnceMade)
{
    MakeLayers({"GuidanceCircleLayer"});
    // With an empty wanted mask the view adds no layer to the map, yet showing and hiding still
    // act on a layer that can be found by name.
    KXMapView view("GuidanceMap", 0x0000, 0x0000);
    view.Update();
    engine->Take();
    view.ShowLayers(0x0020);
    EXPECT_TRUE(Shown(engine->Take()).empty());
    EXPECT_EQ(view.GetAppliedMask() & 0x0020u, 0u);

    Layer* circle = proxy->CreateIconLayer("GuidanceCircleLayer", 1);
    ASSERT_NE(circle, nullptr);
    ids[circle->GetLayerId()] = "GuidanceCircleLayer";
    engine->Take();
    // The visible bit was set by the earlier call while the applied bit stayed clear. That
    // difference makes this update look for the layer again; once both bits agree, the next update
    // sends nothing.
    view.Update();
    EXPECT_EQ(Shown(engine->Take()), (std::vector<std::pair<std::string, int>>{{"GuidanceCircleLayer", 1}}));
    EXPECT_EQ(view.GetAppliedMask() & 0x0020u, 0x0020u);
    view.Update();
    EXPECT_TRUE(engine->Take().empty());
}

// A control on a 472 x 359 picture with no page, so no handlers.
class MapControl : public MapEngineFixture {
protected:
    void SetUp() override
    {
        MapEngineFixture::SetUp();
        // This view creates the map that the controls look up under the name "GuidanceMap", so it
        // has to exist before a control is made.
        view = std::make_unique<KXMapView>("GuidanceMap", 0x320F, 0x7FFF);
    }
    void TearDown() override
    {
        view.reset();
        MapEngineFixture::TearDown();
    }
    // The control works on the fixture's own state, so a test can set values before or after this
    // call and read the results there. Requests sent during construction are dropped.
    std::unique_ptr<KXMapControl> Control(std::int32_t mode, const char* map = "GuidanceMap")
    {
        auto control =
            std::make_unique<KXMapControl>(nullptr, KXMapControl::kNoPage, map, state, 1433, 472, 359, mode, "", "");
        engine->Take();
        return control;
    }

    MapViewState state;
    std::unique_ptr<KXMapView> view;
};

TEST_F(MapControl, ZoomStopsAtItsBoundsAndCarriesThePanAlong)
{
    auto control = Control(KXMapControl::kFixedView);
    // One step multiplies the zoom by 1.1, as the 2.0 to 2.2 below shows, so a hundred steps run
    // far past the upper bound and the zoom has to stop exactly on it.
    for (int i = 0; i < 100; ++i)
        control->ZoomIn();
    EXPECT_FLOAT_EQ(state.ZoomLevel, 20.0f);
    for (int i = 0; i < 200; ++i)
        control->ZoomOut();
    EXPECT_FLOAT_EQ(state.ZoomLevel, 0.01f);

    control->SetZoom(2.0f);
    control->SetPan(10.0f, -20.0f);
    // The pan grows by the same factor as the zoom: 10 becomes 11 and -20 becomes -22.
    control->ZoomIn();
    EXPECT_NEAR(state.ZoomLevel, 2.2f, 1e-6);
    EXPECT_NEAR(state.LeftRight, 11.0f, 1e-5);
    EXPECT_NEAR(state.UpDown, -22.0f, 1e-5);
    const std::vector<MapEngineRequest> zooms = Of(ME_CMD_SET_ZOOM);
    ASSERT_FALSE(zooms.empty());
    EXPECT_NEAR(zooms.back().F32(16), 2.2f, 1e-6);
}

TEST_F(MapControl, FitUsesTheDataExtentOnlyInTheFixedAndFitModes)
{
    struct Case {
        const char* what;
        std::int32_t mode;
        bool data;
        float width, height;
        float zoom;
    };
    // The zoom is 60 divided by one and a half times the larger of the width and the height scaled
    // by 472/359. Data 300 by 100 gives 60/450, about 0.133. Data 100 by 200 counts as about 263
    // wide and gives about 0.152. Data 40 wide gives 60/60, which is 1. An extent whose minimum
    // lies above its maximum stands for no data and also gives 1.
    const Case cases[] = {
        {"wide data", KXMapControl::kFixedView, true, 300.0f, 100.0f, 60.0f / 450.0f},
        {"tall data scaled by the aspect", KXMapControl::kFitView, true, 100.0f, 200.0f,
         60.0f / (200.0f * (472.0f / 359.0f) * 1.5f)},
        {"data narrower than the width", KXMapControl::kFixedView, true, 40.0f, 20.0f, 1.0f},
        {"no data", KXMapControl::kFixedView, false, 0.0f, 0.0f, 1.0f},
        {"moving view", KXMapControl::kMovingView, true, 300.0f, 100.0f, 1.0f},
    };
    for (const Case& c : cases) {
        state = MapViewState{};
        state.LeftRight = 5.0f;
        if (c.data)
            engine->AnswerExtent(1000.0f, 2000.0f, 1000.0f + c.width, 2000.0f + c.height);
        else
            engine->AnswerExtent(9999999.0f, 9999999.0f, -9999999.0f, -9999999.0f);
        auto control = Control(c.mode);
        control->FitToExtents();
        EXPECT_NEAR(state.ZoomLevel, c.zoom, 1e-5) << c.what;
        EXPECT_EQ(state.LeftRight, 0.0f) << c.what;
        std::vector<std::uint32_t> commands;
        for (const MapEngineRequest& r : engine->Take())
            commands.push_back(r.command);
        // The pan is reset first in both lists. A moving view does not ask for the extent but is
        // still centred on it.
        const std::vector<std::uint32_t> fixed = {ME_CMD_SET_OFFSETS, ME_CMD_GET_MAP_EXTENT, ME_CMD_SET_ZOOM,
                                                  ME_CMD_CENTER_ON_MAP_EXTENT};
        const std::vector<std::uint32_t> moving = {ME_CMD_SET_OFFSETS, ME_CMD_SET_ZOOM, ME_CMD_CENTER_ON_MAP_EXTENT};
        EXPECT_EQ(commands, c.mode == KXMapControl::kMovingView ? moving : fixed) << c.what;
    }
}

TEST_F(MapControl, ApplyViewSendsModeZoomPanAndWidthOrFitsOnce)
{
    state.ZoomLevel = 3.0f;
    state.LeftRight = 4.0f;
    state.UpDown = 5.0f;
    state.VisibleWidth = 80.0f;
    auto control = Control(KXMapControl::kPerspectiveView);
    control->ApplyView();
    const std::vector<MapEngineRequest> sent = engine->Take();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].command, ME_CMD_SET_VIEW_MODE);
    EXPECT_EQ(sent[0].I32(16), 2);
    EXPECT_EQ(sent[1].command, ME_CMD_SET_ZOOM);
    EXPECT_EQ(sent[1].F32(16), 3.0f);
    EXPECT_EQ(sent[2].command, ME_CMD_SET_OFFSETS);
    EXPECT_EQ(sent[2].F32(16), 4.0f);
    EXPECT_EQ(sent[2].F32(20), 5.0f);
    EXPECT_EQ(sent[3].command, ME_CMD_SET_SCREEN_WIDTH);
    EXPECT_EQ(sent[3].F32(16), 80.0f);

    // The pending flag turns the next apply into a fit and is cleared by it, so the apply after
    // that no longer centres the map and leaves the user's placing alone.
    state.FitPending = 1;
    control->ApplyView();
    EXPECT_EQ(state.FitPending, 0);
    EXPECT_EQ(Of(ME_CMD_CENTER_ON_MAP_EXTENT).size(), 1u);
    control->ApplyView();
    EXPECT_TRUE(Of(ME_CMD_CENTER_ON_MAP_EXTENT).empty());
}

TEST_F(MapControl, ARedrawWaitsUntilTheEngineHasAppliedTheViewRequestsBeforeIt)
{
    auto control = Control(KXMapControl::kPerspectiveView);
    control->SetZoom(2.0f);
    control->SetPan(3.0f, 4.0f);
    control->Redraw();
    // What reached the engine by the time the redraw was asked for, without
    // the test's own wait: the view requests, then the wait for them.
    std::vector<std::uint32_t> arrived;
    for (const MapEngineRequest& r : engine->Arrived())
        arrived.push_back(r.command);
    // Guards the call to back() below, which must not be made on an empty list.
    ASSERT_GE(arrived.size(), 3u);
    EXPECT_EQ(arrived.back(), ME_CMD_SYNCHRONIZE);
    EXPECT_NE(std::find(arrived.begin(), arrived.end(), ME_CMD_SET_ZOOM), arrived.end());
    EXPECT_NE(std::find(arrived.begin(), arrived.end(), ME_CMD_SET_OFFSETS), arrived.end());
}

TEST_F(MapControl, WithoutTheMapTheViewStateStillFollowsAndNothingIsSent)
{
    auto control = Control(KXMapControl::kFixedView, "NoSuchMap");
    EXPECT_EQ(control->GetMap(), nullptr);
    control->SetZoom(2.0f);
    control->SetPan(1.0f, 2.0f);
    // On a real map a fit would put the pan back to 0. Without one it leaves the state alone, so
    // the values set above are still there at the end.
    control->FitToExtents();
    control->ApplyView();
    EXPECT_EQ(state.ZoomLevel, 2.0f);
    EXPECT_EQ(state.UpDown, 2.0f);
    EXPECT_TRUE(engine->Take().empty());
}

}  // namespace
