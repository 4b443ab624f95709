/*
 * Checks which requests the boundary map layers send to the map engine, and what the engine makes
 * of them. The fixture puts a recording engine behind the proxy queues; its tests call the layers,
 * take the requests with Sent() and sort them by command and layer with Of(). Taking empties the
 * record, so the tests call Sent() once beforehand to drop earlier traffic. Two tests stand
 * outside the fixture: one runs the real engine and reads its stored points, the other has no
 * queues, so no layer can be made. Queues and sender come before the layers, which are destroyed
 * first.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BoundaryRecording/BR_MapLayers.hpp"
#include "BoundaryRings.hpp"
#include "ContextData/ComponentContextData.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "MappingEngine/MELineLayer.hpp"
#include "MappingEngine/MEMapEngine.hpp"
#include "MappingEngineProxy/MEPSender.hpp"
#include "MappingEngineProxy/MappingEngineProxyAPI.hpp"
#include "MappingUtilities/MapCoordinates.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/RecordingMapEngine.hpp"
#include "TestSupport/TempDir.hpp"

namespace {

using namespace brtest;

constexpr std::uint8_t kExterior = BR_Boundary::BOUNDARY_TYPE_EXTERIOR;
constexpr std::uint8_t kExteriorHeadland = BR_Boundary::BOUNDARY_TYPE_EXTERIOR_HEADLAND;
constexpr std::uint8_t kInterior = BR_Boundary::BOUNDARY_TYPE_INTERIOR;
constexpr std::uint8_t kInteriorHeadland = BR_Boundary::BOUNDARY_TYPE_INTERIOR_HEADLAND;

// Every test draws in a field of its own: the map reference is the
// program's.
BDC_ERID NextField()
{
    // The count goes into the second word, so successive calls in one run of the program give
    // different ids.
    static std::uint32_t n = 0;
    return BDC_ERID::FromWords(0x42524D4C, ++n, 7, 7);
}

GPSPosition Position(const Metres& m)
{
    // Tests give places in metres; At() turns them into the longitude and latitude that a position
    // carries.
    const LonLat p = At(m);
    GPSPosition position;
    position.SetLongitude(p.longitude);
    position.SetLatitude(p.latitude);
    return position;
}

class BRMapLayersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The data root is set before anything that may read or write files below it. The named
        // queues exist before the sender is initialised, and the engine is created last.
        FSSetDataRoot(root.Str());
        ContextDataInitialize();
        MapCoordinates::Initialize();
        for (const char* name : {"UIKX3Task", "AcBoundRecordQ", "GdMapSupportQ"}) {
            const std::uint32_t id = MsgQCreate(64, 128);
            MsgQSetName(id, name);
            queues.push_back(id);
        }
        MEPSender::Initialize();
        engine = std::make_unique<testsupport::RecordingMapEngine>();
    }
    void TearDown() override
    {
        // Roughly the reverse of SetUp(): the layers go while the proxy instance still exists, and
        // the queues are deleted after the sender has shut down.
        layers.reset();
        engine.reset();
        MappingEngineProxyAPI::DestroyInstance();
        MEPSender::Shutdown();
        for (std::uint32_t id : queues)
            MsgQDelete(id);
        ContextDataShutdown();
    }
    void Limits(const std::vector<std::pair<const char*, std::uint32_t>>& keys)
    {
        // Writes unsigned values into the settings section that the limits are read from, so it
        // has to run before Create(). An empty list opens and closes the file without setting a
        // key.
        SettingsFile* file = SDCreateSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "KX3Applications",
                                                "GlobalSettings.sdm", 0);
        ASSERT_NE(file, nullptr);
        for (const auto& [key, value] : keys)
            SDSetValue(file, "KX3BHardware", key, SD_TYPE_UNSIGNED, &value, sizeof value);
        SDCloseSharedData(file);
    }
    void Create()
    {
        // Replaces any earlier layers. The null checks matter because the tests use the three
        // pointers without looking again.
        layers = std::make_unique<BR_MapLayers>();
        layers->CreateLayers();
        ASSERT_NE(layers->GetExteriorLayer(), nullptr);
        ASSERT_NE(layers->GetPassableInteriorLayer(), nullptr);
        ASSERT_NE(layers->GetImpassableInteriorLayer(), nullptr);
    }
    // What reached the engine since the last look.
    std::vector<MapEngineRequest> Sent() { return engine->Take(); }
    static std::vector<MapEngineRequest> Of(const std::vector<MapEngineRequest>& all, std::uint32_t command,
                                            std::int32_t layer)
    {
        // Keeps the order of sending, so an index into the result is the place in that order.
        // Creation requests are looked up under layer 0.
        std::vector<MapEngineRequest> out;
        for (const MapEngineRequest& r : all)
            if (r.command == command && r.layerId == layer)
                out.push_back(r);
        return out;
    }
    std::int32_t Id(PolygonLayer* layer) const { return layer->GetLayerId(); }

    // Members are destroyed in reverse order, so the directory goes after the members declared
    // below it.
    testsupport::TempDir root{"brmaplayers"};
    std::vector<std::uint32_t> queues;
    std::unique_ptr<testsupport::RecordingMapEngine> engine;
    std::unique_ptr<BR_MapLayers> layers;
    Collection field;
};

TEST_F(BRMapLayersTest, TheThreeLayersAreMadeWithTheirNamesStylesAndTheSettingsLimits)
{
    struct Case {
        std::vector<std::pair<const char*, std::uint32_t>> keys;
        std::uint32_t intervals;
        std::uint32_t points;
    };
    // The limits are taken as a pair: with 900 points set but no interval count, both stay at
    // 25000, and with 300 and 900 present both apply. Keep the case without keys first, since the
    // cases share one settings file.
    const Case cases[] = {
        {{}, 25000, 25000},
        {{{"MaxNumberOfPointsEB", 900}}, 25000, 25000},
        {{{"MaxNumberOfIntervalsEB", 300}, {"MaxNumberOfPointsEB", 900}}, 300, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.size());
        // The keys have to be in the file before the layers are created, because the limits are
        // compared right after Create().
        Limits(c.keys);
        Create();
        EXPECT_EQ(layers->GetIntervalLimit(), c.intervals);
        EXPECT_EQ(layers->GetPointLimit(), c.points);
        const auto created = Of(Sent(), ME_CMD_CREATE_POLYGON_LAYER, 0);
        ASSERT_EQ(created.size(), 3u);
        // One colour per creation request, in the order the requests were sent.
        const std::int32_t colours[] = {13, 14, 13};
        for (std::size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            // Two style blocks of 12 bytes follow each other: the first has its words at 16, 20
            // and 24, the second at 28, 32 and 36, and the next value starts at 40.
            for (std::uint32_t style : {16u, 28u}) {
                EXPECT_EQ(created[i].I32(style), 3);
                EXPECT_EQ(created[i].U32(style + 4), 0xFFFFFFFFu);
                EXPECT_EQ(created[i].I32(style + 8), colours[i]);
            }
            EXPECT_EQ(created[i].F32(40), 50.0f);
            EXPECT_EQ(created[i].I32(44), 2000);
            EXPECT_EQ(created[i].U32(48), c.intervals);
            EXPECT_EQ(created[i].U32(52), c.points);
            EXPECT_EQ(created[i].U32(56), 2048u);
        }
        EXPECT_EQ(layers->GetExteriorLayer()->GetName(), "ExteriorBoundaryLayer");
        EXPECT_EQ(layers->GetPassableInteriorLayer()->GetName(), "InteriorPassableBoundaryLayer");
        EXPECT_EQ(layers->GetImpassableInteriorLayer()->GetName(), "InteriorImpassableBoundaryLayer");
        // Layers first, then the proxy instance, so that the next case starts with neither left
        // over and its creation requests are again the only three.
        layers.reset();
        MappingEngineProxyAPI::DestroyInstance();
    }
}

TEST_F(BRMapLayersTest, LivePointsGoToTheLayerOfTheRecordedKindAndHeadlandsDrawNone)
{
    Create();
    // Gives the layers a field with nothing in it. The requests this causes are then dropped, so
    // the counts below hold live points alone.
    layers->RedrawField(NextField(), {});
    Sent();
    struct Case {
        std::uint8_t type;
        bool passable;
        PolygonLayer* layer;
    };
    // An interior goes to one of two layers by its passable flag. Both headland kinds select no
    // layer, even with the flag set.
    const Case cases[] = {
        {kExterior, false, layers->GetExteriorLayer()},
        {kInterior, true, layers->GetPassableInteriorLayer()},
        {kInterior, false, layers->GetImpassableInteriorLayer()},
        {kExteriorHeadland, true, nullptr},
        {kInteriorHeadland, true, nullptr},
    };
    for (const Case& c : cases) {
        // Type and flag share one number in the trace: type times ten, plus 1 if passable.
        SCOPED_TRACE(int(c.type) * 10 + int(c.passable));
        layers->SelectLayer(c.type, c.passable);
        EXPECT_EQ(layers->GetPreviewLayer(), c.layer);
        layers->AddPoint(Position({10, 20}));
        layers->MovePoint(Position({15, 20}));
        const auto sent = Sent();
        // With no layer selected, adding and moving a point must send nothing at all, not even to
        // the layer of the case before.
        if (c.layer == nullptr) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].command, ME_CMD_ADD_POINT);
        EXPECT_EQ(sent[1].command, ME_CMD_MOVE_POINT);
        EXPECT_EQ(sent[0].layerId, Id(c.layer));
        EXPECT_EQ(sent[1].layerId, Id(c.layer));
    }
}

TEST_F(BRMapLayersTest, APolygonIsSentPointByPointInTheFieldFrameAndClosed)
{
    Create();
    BR_Boundary* exterior = field.Add(kExterior, Rectangle(0, 0, 200, 300));
    Sent();
    EXPECT_TRUE(layers->RedrawField(NextField(), {exterior}));
    const auto sent = Sent();
    const std::int32_t id = Id(layers->GetExteriorLayer());
    for (PolygonLayer* layer : {layers->GetExteriorLayer(), layers->GetPassableInteriorLayer(),
                                layers->GetImpassableInteriorLayer()})
        EXPECT_EQ(Of(sent, ME_CMD_CLEAR_LAYER, Id(layer)).size(), 1u);
    // Four requests for four corners: the first corner is not sent a second time, and the
    // end-of-line request closes the ring instead.
    const auto points = Of(sent, ME_CMD_ADD_POINT, id);
    ASSERT_EQ(points.size(), 4u);
    // The first point fixes the field's reference: the rest lie where the
    // rectangle's corners are, metres east and north of it.
    const Metres corners[] = {{0, 0}, {200, 0}, {200, 300}, {0, 300}};
    // Bytes 16 and 20 hold metres east and north as floats. Byte 44 repeats the number of points,
    // 4, and byte 48 counts them from 0 to 3.
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(points[i].F32(16), corners[i].east, 0.05);
        EXPECT_NEAR(points[i].F32(20), corners[i].north, 0.05);
        EXPECT_EQ(points[i].I32(44), 4);
        EXPECT_EQ(points[i].I32(48), static_cast<std::int32_t>(i));
    }
    EXPECT_EQ(Of(sent, ME_CMD_END_LINE, id).size(), 1u);
    // Nothing may follow the end of the line, so it has to be the last request of the whole
    // redraw.
    EXPECT_EQ(sent.back().command, ME_CMD_END_LINE);
}

TEST_F(BRMapLayersTest, WhatARedrawDrawsAndReports)
{
    Create();
    BR_Boundary* exterior = field.Add(kExterior, Rectangle(0, 0, 200, 300));
    BR_Boundary* pond = field.Add(kInterior, Rectangle(50, 50, 80, 80), true);
    BR_Boundary* strip = field.Add(kExteriorHeadland, Rectangle(10, 10, 190, 290), true);
    BR_Boundary* ring = field.Add(kInteriorHeadland, Rectangle(45, 45, 85, 85), true);
    // Two points enclose no area. The table below expects this boundary to make the redraw report
    // true while no point is sent.
    BR_Boundary* stub = field.Add(kExterior, {At({0, 0}), At({5, 5})});
    const BDC_ERID fieldId = NextField();
    struct Case {
        const char* name;
        std::vector<BR_Boundary*> list;
        bool drawn;
        std::size_t exteriorPoints;
        std::size_t passablePoints;
        std::size_t impassablePoints;
    };
    // The result says whether the list held a boundary of a drawn kind, not whether points went
    // out. In the last case the headland strip adds nothing to the 4 + 4 points.
    const Case cases[] = {
        {"headlands only", {strip, ring}, false, 0, 0, 0},
        {"nothing", {}, false, 0, 0, 0},
        {"two points count but send nothing", {stub}, true, 0, 0, 0},
        {"exterior and passable pond", {exterior, pond, strip}, true, 4, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what the case before sent, since the counts are per redraw.
        Sent();
        EXPECT_EQ(layers->RedrawField(fieldId, c.list), c.drawn);
        const auto sent = Sent();
        EXPECT_EQ(Of(sent, ME_CMD_ADD_POINT, Id(layers->GetExteriorLayer())).size(), c.exteriorPoints);
        EXPECT_EQ(Of(sent, ME_CMD_ADD_POINT, Id(layers->GetPassableInteriorLayer())).size(), c.passablePoints);
        EXPECT_EQ(Of(sent, ME_CMD_ADD_POINT, Id(layers->GetImpassableInteriorLayer())).size(), c.impassablePoints);
        // The three layers are cleared once even when there is nothing to draw, which removes the
        // outlines of the redraw before.
        for (PolygonLayer* layer : {layers->GetExteriorLayer(), layers->GetPassableInteriorLayer(),
                                    layers->GetImpassableInteriorLayer()})
            EXPECT_EQ(Of(sent, ME_CMD_CLEAR_LAYER, Id(layer)).size(), 1u);
    }
    // A pond that can no longer be driven through moves to the other layer.
    pond->SetPassable(false);
    Sent();
    EXPECT_TRUE(layers->RedrawField(fieldId, {exterior, pond}));
    const auto sent = Sent();
    EXPECT_EQ(Of(sent, ME_CMD_ADD_POINT, Id(layers->GetPassableInteriorLayer())).size(), 0u);
    EXPECT_EQ(Of(sent, ME_CMD_ADD_POINT, Id(layers->GetImpassableInteriorLayer())).size(), 4u);
}

// The map engine itself behind the proxy: the exterior's outline ends on its
// first corner, so the engine draws the side from the last corner back.
TEST(BRMapLayersOnTheEngine, AnExteriorsOutlineIsClosedOnItsFirstCorner)
{
    // The fixture is not used here because it installs the recording engine; the same services are
    // therefore started by hand, with the queues ahead of the sender and the engine.
    testsupport::TempDir root{"brengine"};
    FSSetDataRoot(root.Str());
    ContextDataInitialize();
    MapCoordinates::Initialize();
    std::vector<std::uint32_t> queues;
    for (const char* name : {"UIKX3Task", "AcBoundRecordQ", "GdMapSupportQ"}) {
        queues.push_back(MsgQCreate(64, 128));
        MsgQSetName(queues.back(), name);
    }
    MEPSender::Initialize();
    ASSERT_NE(MEMapEngine::CreateEngine(), nullptr);
    Collection field;
    BR_Boundary* exterior = field.Add(kExterior, Rectangle(0, 0, 200, 300));
    {
        // The inner block ends the layers' life before the engine and the proxy instance are taken
        // down below.
        BR_MapLayers layers;
        layers.CreateLayers();
        ASSERT_NE(layers.GetExteriorLayer(), nullptr);
        EXPECT_TRUE(layers.RedrawField(NextField(), {exterior}));
        // The engine's own layer is looked at only once Synchronize() has returned true, after the
        // redraw's requests were sent.
        ASSERT_TRUE(MappingEngineProxyAPI::GetInstance()->Synchronize());

        const auto* drawn =
            dynamic_cast<const MELineLayer*>(MEMapEngine::GetEngine()->FindLayer(layers.GetExteriorLayer()->GetLayerId()));
        ASSERT_NE(drawn, nullptr);
        EXPECT_TRUE(drawn->IsPolygon());
        const MESegmentCellGrid* grid = drawn->GetGrid();
        ASSERT_NE(grid, nullptr);
        // Four corners were sent and five points are stored. The check has to stop the test on
        // another count, as the loop reads indices 0 to 4.
        ASSERT_EQ(grid->GetPointsUsed(), 5);
        const Metres corners[] = {{0, 0}, {200, 0}, {200, 300}, {0, 300}, {0, 0}};
        for (std::int32_t i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(grid->GetPoint(i).x, corners[i].east, 0.05);
            EXPECT_NEAR(grid->GetPoint(i).y, corners[i].north, 0.05);
        }
        // Exact equality, unlike the 5 cm allowed above: the closing point has to be the first one
        // bit for bit, or the ring would keep a gap.
        EXPECT_EQ(grid->GetPoint(4).x, grid->GetPoint(0).x);
        EXPECT_EQ(grid->GetPoint(4).y, grid->GetPoint(0).y);
    }
    MEMapEngine::DeleteEngine();
    MappingEngineProxyAPI::DestroyInstance();
    MEPSender::Shutdown();
    for (std::uint32_t id : queues)
        MsgQDelete(id);
    ContextDataShutdown();
}

TEST(BRMapLayersWithoutProxy, NothingIsMadeAndEveryCallDoesNothing)
{
    testsupport::TempDir root{"brnoproxy"};
    FSSetDataRoot(root.Str());
    ContextDataInitialize();
    testsupport::OutputCapture output;
    // No proxy queues: the proxy refuses every layer.
    auto layers = std::make_unique<BR_MapLayers>();
    layers->CreateLayers();
    // One message for each of the three layers that could not be made.
    EXPECT_EQ(output.Count("MEPSender::SendMessage MEP_EC_FAILED_TO_CREATE_A_QUEUE appToEngineQueue!!!!!!!!!!!!!!!\n"),
              3u);
    EXPECT_EQ(layers->GetExteriorLayer(), nullptr);
    // Selecting a kind whose layer was never made leaves no preview layer, and the calls that
    // follow have to cope with that null.
    layers->SelectLayer(BR_Boundary::BOUNDARY_TYPE_EXTERIOR, false);
    EXPECT_EQ(layers->GetPreviewLayer(), nullptr);
    layers->AddPoint(Position({1, 1}));
    // The result is false, as for a redraw that found nothing to draw.
    EXPECT_FALSE(layers->RedrawField(NextField(), {}));
    layers.reset();
    MappingEngineProxyAPI::DestroyInstance();
    ContextDataShutdown();
}

}  // namespace
