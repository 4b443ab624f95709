/*
 * Runs the map engine's commands in two ways: Dispatch hands over a request and returns its reply
 * directly, while Send and Receive pass raw bytes through the two named queues that the engine's
 * pump thread serves. The fixture builds a new engine, queues and data root for each test.
 * Deleting stored maps passes from the test to the pump, which renames a folder, and on to a
 * deleter thread, which removes it. A replaceable remover can hold that last thread, and its state
 * is global, guarded by g_holdLock. Tests that delete the engine make another before they end.
 */
#include <gtest/gtest.h>

#include "MEEngineTestSupport.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TestSupport/HistoryEnvironment.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using metest::Dispatch;
using metest::Request;
using metest::WithFloats;

// GoogleTest takes ownership of both environments and sets them up in the order they are
// registered, so the platform is there before the histories; tear-down runs in reverse.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);
const auto* const g_histories = ::testing::AddGlobalTestEnvironment(new testsupport::HistoryEnvironment);

// The longest a queue call or Synchronize waits, in milliseconds. A passing run normally returns
// much earlier, so the length matters mainly when something hangs.
constexpr std::uint32_t kWaitMs = 10000;

// A deleter that can be held in its removal.
std::mutex g_holdLock;
// Signalled when g_held turns false; HeldRemover sleeps on it with g_holdLock.
std::condition_variable g_holdChanged;
// Guarded by g_holdLock. StartRemover sets it before it installs HeldRemover, so no removal acts
// on this initial value.
bool g_held = true;
// Guarded by g_holdLock. Paths in the order their removals were let through, each entered before
// its folder is removed, so an entry doesn't prove that the folder is gone.
std::vector<std::string> g_removed;

// Runs on the engine's deleter thread in place of its own remover. It blocks while g_held is set,
// then records the path and does the real removal, whose result it passes back to the engine.
bool HeldRemover(const char* path)
{
    std::unique_lock<std::mutex> lock(g_holdLock);
    g_holdChanged.wait(lock, [] { return !g_held; });
    g_removed.emplace_back(path);
    // The lock is dropped before the file work, so a test polling Removed() is not stopped for as
    // long as a removal takes.
    lock.unlock();
    return FSRemoveDirectory(path, false);
}

// Forgets what was removed; the deleter waits in its next removal while
// held.
void StartRemover(bool held)
{
    // The flag and the list are set under the lock before the remover is installed, so its first
    // call already finds the state of this test.
    std::lock_guard<std::mutex> guard(g_holdLock);
    g_held = held;
    g_removed.clear();
    MEMapEngine::SetFolderRemover(&HeldRemover);
}

// Ends the hold for the waiting removal and for later ones, until StartRemover(true) sets it
// again. Calling it with nothing held does no harm, which TearDown relies on.
void LetTheDeleterGo()
{
    {
        // The flag changes under the lock so that the deleter can't miss the notification between
        // testing the flag and going to sleep.
        std::lock_guard<std::mutex> guard(g_holdLock);
        g_held = false;
    }
    g_holdChanged.notify_all();
}

// Returns a copy, so a test can index the result while the deleter thread goes on appending to the
// list.
std::vector<std::string> Removed()
{
    std::lock_guard<std::mutex> guard(g_holdLock);
    return g_removed;
}



// The proxy's two queues made by the test, an engine reading them and a
// data root of its own.
class MapEngineTest : public ::testing::Test {
protected:
    // The queues get their names before the engine is made because the engine finds them by name,
    // and the data root comes first so that its folders lie in this test's own directory.
    // GoogleTest still calls TearDown when an assertion here fails.
    void SetUp() override
    {
        FSSetDataRoot(root.Str());
        requests = MsgQCreate(16, MAP_ENGINE_REQUEST_SIZE);
        replies = MsgQCreate(16, MAP_ENGINE_REPLY_SIZE);
        ASSERT_NE(requests, MSGQ_NULL_ID);
        ASSERT_NE(replies, MSGQ_NULL_ID);
        MsgQSetName(requests, MEMapEngine::kRequestQueue);
        MsgQSetName(replies, MEMapEngine::kReplyQueue);
        metest::RegisterSquares();
        ASSERT_NE(MEMapEngine::CreateEngine(), nullptr);
    }
    // The deleter is released first: DeleteEngine waits for the engine's threads, and one blocked
    // in HeldRemover would never end. The remover and the queues go after the engine because its
    // threads use them until then.
    void TearDown() override
    {
        LetTheDeleterGo();
        MEMapEngine::DeleteEngine();
        metest::UnregisterSquares();
        MEMapEngine::SetFolderRemover(nullptr);
        MsgQDelete(requests);
        MsgQDelete(replies);
    }

    // Takes the request by value in order to number it, and returns the number so that the caller
    // can match the reply. A size other than the default sends a cut message, and with a full
    // queue the call waits for room.
    std::uint32_t Send(MapEngineRequest request, std::uint32_t size = MAP_ENGINE_REQUEST_SIZE)
    {
        request.messageNumber = ++messageNumber;
        std::uint8_t bytes[MAP_ENGINE_REQUEST_SIZE];
        MapEngineRequestToBytes(request, bytes);
        EXPECT_EQ(MsgQSend(requests, bytes, size, kWaitMs), 0);
        return messageNumber;
    }
    // Gives nullopt when no reply comes in time and also when the message has another length than
    // a reply, so a caller's has_value check covers both.
    std::optional<MapEngineReply> Receive()
    {
        std::uint8_t bytes[64];
        const int n = MsgQReceive(replies, bytes, sizeof bytes, kWaitMs);
        if (n != static_cast<int>(MAP_ENGINE_REPLY_SIZE))
            return std::nullopt;
        return MapEngineReplyFromBytes(bytes);
    }
    // Waits until every request sent so far has run.
    void Synchronize()
    {
        // This is a barrier because the pump answers requests in order. The next reply must be
        // this one: a test that sent commands with replies has to receive those first, or the
        // number check fails on the older reply.
        const std::uint32_t number = Send(Request(ME_CMD_SYNCHRONIZE));
        const auto reply = Receive();
        ASSERT_TRUE(reply.has_value());
        ASSERT_EQ(reply->messageNumber, number);
    }
    // Builds the path as the engine does and turns it into one that std::filesystem can open on
    // the host.
    std::string MapsPath(const char* folder) const
    {
        return FSHostPath(FSGetPath(FS_MEDIUM_APPS_FLASH, FS_PATH_PERSISTENT, folder, nullptr));
    }
    // Makes StoredMaps/farm/field with one small file in it, so that a test can tell a moved
    // folder from one that kept its contents.
    void StoreMapFile(const std::string& farm, const std::string& field)
    {
        const fs::path folder = fs::path(MapsPath("StoredMaps")) / farm / field;
        fs::create_directories(folder);
        std::ofstream(folder / "Coverage_Sec4.pth") << "path";
    }
    // The farm name starts at byte 0 of the body and the field name at byte 64, so a farm must
    // stay shorter than 64 characters. The terminators are not copied; the bytes after each name
    // stay as Request left them. "*" stands for every farm or field.
    static MapEngineRequest DeleteStored(const char* farm, const char* field)
    {
        MapEngineRequest request = Request(ME_CMD_DELETE_ALL_STORED_LAYERS);
        std::memcpy(request.body, farm, std::strlen(farm));
        std::memcpy(request.body + 64, field, std::strlen(field));
        return request;
    }

    // GoogleTest builds a new fixture for each test, so no stored maps carry over from one to the
    // next. As a member it also outlives TearDown, and with it the engine that works in it.
    testsupport::TempDir root{"mapengine"};
    std::uint32_t requests = MSGQ_NULL_ID;
    std::uint32_t replies = MSGQ_NULL_ID;
    // Send increments before use, so the first request of a test carries 101.
    std::uint32_t messageNumber = 100;
};

// The ids in the replies also show which requests used one up. The failed layer and the 175-byte
// message take none, so the maps get 1 to 5 and the grid layer 6.
TEST_F(MapEngineTest, RawRequestsOnTheQueuesAnswerAsATable)
{
    // One request and its expected answer. A result of -1 means that the result is not compared;
    // replied is false where no answer may come, and then status and result are unused.
    struct Step {
        const char* what;
        MapEngineRequest request;
        std::uint32_t size;
        bool replied;
        std::uint32_t status;
        std::int32_t result;
    };
    // The map id is the low 16 bits of that word. Read as a whole it would be 65541, which no map
    // has; the low half is 5, the map made just before this step, so the status is 0.
    MapEngineRequest mapFiveWide = Request(ME_CMD_GET_MAP_EXTENT);
    mapFiveWide.mapId = 5;
    mapFiveWide.notRead[0] = 1;  // the word at 12 reads 0x00010005
    const Step steps[] = {
        {"CreateMap", Request(ME_CMD_CREATE_MAP), 176, true, 0, 1},
        {"CreateMap again", Request(ME_CMD_CREATE_MAP), 176, true, 0, 2},
        {"a create whose layer cannot be made", Request(ME_CMD_CREATE_PATH_LAYER), 176, true, MEP_EC_FAILED, -1},
        {"CreateMap after it", Request(ME_CMD_CREATE_MAP), 176, true, 0, 3},
        {"Synchronize", Request(ME_CMD_SYNCHRONIZE), 176, true, 0, -1},
        {"a missing map", Request(ME_CMD_GET_MAP_EXTENT, 99), 176, true, MEP_EC_NOT_FOUND, -1},
        {"a missing layer", Request(ME_CMD_STORE_LAYER, 0, 77), 176, true, MEP_EC_NOT_FOUND, -1},
        {"a 175-byte CreateMap", Request(ME_CMD_CREATE_MAP), 175, false, 0, -1},
        {"a command without reply", Request(ME_CMD_SET_ZOOM, 1), 176, false, 0, -1},
        {"CreateMap", Request(ME_CMD_CREATE_MAP), 176, true, 0, 4},
        {"CreateMap", Request(ME_CMD_CREATE_MAP), 176, true, 0, 5},
        {"map 0x00010005", mapFiveWide, 176, true, 0, -1},
        {"a layer", Request(ME_CMD_CREATE_GRID_LAYER), 176, true, 0, 6},
        {"StoreLayer of a kind without it", Request(ME_CMD_STORE_LAYER, 0, 6), 176, true, MEP_EC_UNKNOWN_COMMAND, -1},
    };
    // A factory that returns an empty pointer makes the path layer step fail. It has to be in
    // place before the first Send, since the pump starts on the requests at once.
    MEMapEngine::SetLayerFactory(ME_CMD_CREATE_PATH_LAYER, [] { return std::unique_ptr<MELayer>(); });
    // Everything is sent before a reply is read. The 14 requests and their 12 replies fit in
    // queues of 16, so neither side waits for room.
    for (const Step& step : steps)
        Send(step.request, step.size);
    for (const Step& step : steps) {
        if (!step.replied)
            continue;
        SCOPED_TRACE(step.what);
        const auto reply = Receive();
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->command, step.request.command);
        EXPECT_EQ(reply->status, step.status);
        if (step.result >= 0) {
            EXPECT_EQ(reply->result, step.result);
        }
        // Map 5 has no layers, so its extent is the empty one: minimum x and y at the large
        // positive value, maximum x and y at the negative one. The bounds are inverted so that the
        // first layer taken in replaces them.
        if (step.request.command == ME_CMD_GET_MAP_EXTENT && step.status == 0) {
            EXPECT_EQ(reply->extent[0], 9999999.0f);
            EXPECT_EQ(reply->extent[1], 9999999.0f);
            EXPECT_EQ(reply->extent[2], -9999999.0f);
            EXPECT_EQ(reply->extent[3], -9999999.0f);
        }
    }
    // Replies came in order, one per replied request, and nothing else.
    std::uint8_t extra[64];
    EXPECT_EQ(MsgQReceive(replies, extra, sizeof extra, 0), -1);
    MEMapEngine::SetLayerFactory(ME_CMD_CREATE_PATH_LAYER, nullptr);
}

TEST_F(MapEngineTest, MapAndLayerCommandsReportThroughTheirStatus)
{
    const std::int16_t map = static_cast<std::int16_t>(Dispatch(Request(ME_CMD_CREATE_MAP)).result);
    const std::int32_t layer = Dispatch(Request(ME_CMD_CREATE_GRID_LAYER)).result;
    MapEngineRequest add = Request(ME_CMD_ADD_LAYER_TO_MAP, map, layer);
    struct Case {
        const char* what;
        MapEngineRequest request;
        std::uint32_t status;
    };
    // The order of the rows matters, as each builds on the state the earlier ones left. The layer
    // can't be deleted while the map holds it, goes once it is removed, and is then not found.
    // Deleting a missing map has a status of its own, unlike other commands for a missing map.
    const Case cases[] = {
        {"add", add, 0},
        {"add again", add, MEP_EC_ALREADY_IN_MAP},
        {"add a missing layer", Request(ME_CMD_ADD_LAYER_TO_MAP, map, 999), MEP_EC_NOT_FOUND},
        {"a map command for no map", Request(ME_CMD_PAN, 42), MEP_EC_NOT_FOUND},
        {"delete a layer in a map", Request(ME_CMD_DELETE_LAYER, 0, layer), MEP_EC_LAYER_IN_USE},
        {"command 32 reaches the layer", Request(32, 0, layer), MEP_EC_UNKNOWN_COMMAND},
        {"command 39 for no layer", Request(39, 0, 999), MEP_EC_NOT_FOUND},
        {"ClearLayer of a kind without it", Request(ME_CMD_CLEAR_LAYER, 0, layer), MEP_EC_UNKNOWN_COMMAND},
        {"remove it from the map", Request(ME_CMD_REMOVE_LAYER_FROM_MAP, map, layer), 0},
        {"now it can go", Request(ME_CMD_DELETE_LAYER, 0, layer), 0},
        {"and is gone", Request(ME_CMD_DELETE_LAYER, 0, layer), MEP_EC_NOT_FOUND},
        {"delete the map", Request(ME_CMD_DELETE_MAP, map), 0},
        {"delete it again", Request(ME_CMD_DELETE_MAP, map), MEP_EC_MAP_NOT_FOUND},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Dispatch(c.request).status, c.status) << c.what;

    // An unknown command that reaches a map.
    MEMap loose;
    MapEngineReply reply;
    // ADD_POINT is addressed to a layer when it is dispatched, so the map is handed it directly to
    // get the map's own answer to a command it doesn't know.
    loose.HandleMessage(Request(ME_CMD_ADD_POINT), reply);
    EXPECT_EQ(reply.status, MEP_EC_UNKNOWN_COMMAND);
}

// The layer outlives its map and only loses the reference. Had the count stayed at 1, the last
// deletion would answer MEP_EC_LAYER_IN_USE.
TEST_F(MapEngineTest, DeletingAMapLetsGoOfItsLayers)
{
    const auto map = static_cast<std::int16_t>(Dispatch(Request(ME_CMD_CREATE_MAP)).result);
    const std::int32_t layer = Dispatch(Request(ME_CMD_CREATE_GRID_LAYER)).result;
    Dispatch(Request(ME_CMD_ADD_LAYER_TO_MAP, map, layer));
    EXPECT_EQ(MEMapEngine::GetEngine()->FindLayer(layer)->GetReferenceCount(), 1);
    Dispatch(Request(ME_CMD_DELETE_MAP, map));
    EXPECT_EQ(MEMapEngine::GetEngine()->FindLayer(layer)->GetReferenceCount(), 0);
    EXPECT_EQ(Dispatch(Request(ME_CMD_DELETE_LAYER, 0, layer)).status, 0u);
}

TEST_F(MapEngineTest, MapsAndLayersShareOneCounterThatSkipsZeroAndLiveIds)
{
    EXPECT_EQ(Dispatch(Request(ME_CMD_CREATE_MAP)).result, 1);
    EXPECT_EQ(Dispatch(Request(ME_CMD_CREATE_GRID_LAYER)).result, 2);
    EXPECT_EQ(Dispatch(Request(ME_CMD_CREATE_MAP)).result, 3);
    // Through the whole 16-bit range: past 32767 into the negative ids,
    // never 0, never an id still in use.
    std::vector<bool> seen(65536, false);
    seen[1] = seen[2] = seen[3] = true;
    // Three ids are taken already and the loop makes 65532 more, together the 65535 values that 16
    // bits hold besides 0.
    for (int i = 3; i < 65535; ++i) {
        const MapEngineReply reply = Dispatch(Request(ME_CMD_CREATE_MAP));
        ASSERT_EQ(reply.status, 0u) << i;
        ASSERT_NE(reply.result, 0);
        // Maps a negative id to its place in the upper half of the table; -5 becomes 65531.
        const auto slot = static_cast<std::uint16_t>(reply.result);
        ASSERT_FALSE(seen[slot]) << reply.result;
        seen[slot] = true;
    }
    // With every id in use, creation must fail for maps and layers alike instead of searching
    // forever or handing out a live id.
    EXPECT_EQ(Dispatch(Request(ME_CMD_CREATE_MAP)).status, MEP_EC_FAILED);
    EXPECT_EQ(Dispatch(Request(ME_CMD_CREATE_GRID_LAYER)).status, MEP_EC_FAILED);
    // Frees two ids for the full counter to find. Searching upward from the end of the range it
    // meets 7 first and then -5, which is 65531 unsigned.
    Dispatch(Request(ME_CMD_DELETE_MAP, 7));
    Dispatch(Request(ME_CMD_DELETE_MAP, -5));
    EXPECT_EQ(Dispatch(Request(ME_CMD_CREATE_MAP)).result, 7);
    EXPECT_EQ(Dispatch(Request(ME_CMD_CREATE_GRID_LAYER)).result, -5);
}

TEST_F(MapEngineTest, ExtentTakesActiveLayersThatCoverAnArea)
{
    const auto map = static_cast<std::int16_t>(Dispatch(Request(ME_CMD_CREATE_MAP)).result);
    // Makes a test layer covering the rectangle with corner (x, y), width w and height h, adds it
    // to the map and returns its id.
    auto layerAt = [&](float x, float y, float w, float h) {
        const std::int32_t id = Dispatch(Request(ME_CMD_CREATE_GRID_LAYER)).result;
        Dispatch(WithFloats(Request(ME_CMD_ADD_POINT, 0, id), {x, y, w, h}));
        Dispatch(Request(ME_CMD_ADD_LAYER_TO_MAP, map, id));
        return id;
    };
    auto extent = [&] {
        const MapEngineReply reply = Dispatch(Request(ME_CMD_GET_MAP_EXTENT, map));
        return std::vector<float>(reply.extent, reply.extent + 4);
    };
    EXPECT_EQ(extent(), (std::vector<float>{9999999.0f, 9999999.0f, -9999999.0f, -9999999.0f}));
    Dispatch(WithFloats(Request(ME_CMD_SET_VEHICLE_LOCATION, map), {7.0f, 8.0f}));
    // An empty extent has no centre, so the view must stay at the location set just before, x = 7.
    Dispatch(Request(ME_CMD_CENTER_ON_MAP_EXTENT, map));
    MEMap* m = MEMapEngine::GetEngine()->FindMap(map);
    EXPECT_EQ(m->GetView().GetParams().anchor.x, 7.0f);

    layerAt(0.0f, 0.0f, 10.0f, 4.0f);
    layerAt(100.0f, 100.0f, 0.0f, 0.0f);  // a single point covers no area
    const std::int32_t far = layerAt(-50.0f, 20.0f, 2.0f, 2.0f);
    // Joins (0, 0)..(10, 4) with (-50, 20)..(-48, 22). Had the point at (100, 100) counted, both
    // maxima would be 100.
    EXPECT_EQ(extent(), (std::vector<float>{-50.0f, 0.0f, 10.0f, 22.0f}));
    MapEngineRequest off = Request(ME_CMD_SET_LAYER_ACTIVE, map, far);
    off.SetU8(16, 0);
    Dispatch(off);
    EXPECT_EQ(extent(), (std::vector<float>{0.0f, 0.0f, 10.0f, 4.0f}));
    // The middle of the remaining (0, 0)..(10, 4) is (5, 2), so centring follows the same active
    // layers as the extent.
    Dispatch(Request(ME_CMD_CENTER_ON_MAP_EXTENT, map));
    EXPECT_EQ(m->GetView().GetParams().anchor.x, 5.0f);
    EXPECT_EQ(m->GetView().GetParams().anchor.y, 2.0f);
}

TEST_F(MapEngineTest, LayersDrawInOrderAndTheOrderHoldsUntilTheNextAdd)
{
    const auto map = static_cast<std::int16_t>(Dispatch(Request(ME_CMD_CREATE_MAP)).result);
    Dispatch(WithFloats(Request(ME_CMD_SET_SCREEN_WIDTH, map), {40.0f}));
    Dispatch(Request(ME_CMD_SET_VIEW_MODE, map));
    const std::int32_t grid = Dispatch(Request(ME_CMD_CREATE_GRID_LAYER)).result;  // colour 3
    const std::int32_t path = Dispatch(Request(ME_CMD_CREATE_AB_LINE_LAYER)).result;  // colour 4
    MapEngineRequest addGrid = Request(ME_CMD_ADD_LAYER_TO_MAP, map, grid);
    MapEngineRequest addPath = Request(ME_CMD_ADD_LAYER_TO_MAP, map, path);
    // Both get the same order, so the first check rests on the sequence of adding alone.
    addGrid.SetI32(16, 5);
    addPath.SetI32(16, 5);
    Dispatch(addGrid);
    Dispatch(addPath);
    auto centre = [&] {
        VTGALWin32 surface;
        surface.Create(40, 40);
        MEMapEngine::RenderMap(map, surface);
        // 40 m across 40 pixels is one pixel per metre. Pixel (25, 15) lies 5 right of and 5 above
        // the centre (20, 20), which is the point (5, 5). The colour there is that of the layer
        // drawn last.
        return surface.GetPixel(25, 15);  // inside both squares at (0, 0)..(10, 10)
    };
    EXPECT_EQ(centre(), 4);  // equal orders: the one added first underneath
    MapEngineRequest lower = Request(ME_CMD_SET_LAYER_ORDER, map, path);
    lower.SetI32(16, 1);
    Dispatch(lower);
    EXPECT_EQ(centre(), 4);  // not sorted yet
    const std::int32_t other = Dispatch(Request(ME_CMD_CREATE_GRID_LAYER)).result;
    MapEngineRequest addOther = Request(ME_CMD_ADD_LAYER_TO_MAP, map, other);
    addOther.SetI32(16, -1);
    Dispatch(addOther);
    // Adding a layer sorts them: the new one at -1, the path at 1, the first grid at 5. The grid
    // now draws last, so its colour 3 shows.
    EXPECT_EQ(centre(), 3);
}

TEST_F(MapEngineTest, TheLastActivePathLayerOfEveryMapIsItsActiveOne)
{
    const auto first = static_cast<std::int16_t>(Dispatch(Request(ME_CMD_CREATE_MAP)).result);
    const auto second = static_cast<std::int16_t>(Dispatch(Request(ME_CMD_CREATE_MAP)).result);
    const std::int32_t a = Dispatch(Request(ME_CMD_CREATE_AB_LINE_LAYER)).result;
    const std::int32_t b = Dispatch(Request(ME_CMD_CREATE_AB_LINE_LAYER)).result;
    MEMapEngine* engine = MEMapEngine::GetEngine();
    Dispatch(Request(ME_CMD_ADD_LAYER_TO_MAP, first, a));
    Dispatch(Request(ME_CMD_ADD_LAYER_TO_MAP, first, b));
    Dispatch(Request(ME_CMD_ADD_LAYER_TO_MAP, second, a));
    EXPECT_EQ(engine->FindMap(first)->GetView().GetActivePathLayer(), b);
    EXPECT_EQ(engine->FindMap(second)->GetView().GetActivePathLayer(), a);
    // The cast holds because RegisterSquares in SetUp made SquareLayer the class behind the layer
    // commands used here.
    EXPECT_GT(static_cast<metest::SquareLayer*>(engine->FindLayer(a))->thumbnailsInvalidated, 0);
    // No flag is written, and the body as Request leaves it reads as inactive. With b off, the
    // first map falls back to a, the path layer still active in it.
    MapEngineRequest off = Request(ME_CMD_SET_LAYER_ACTIVE, first, b);
    Dispatch(off);
    EXPECT_EQ(engine->FindMap(first)->GetView().GetActivePathLayer(), a);
    Dispatch(Request(ME_CMD_REMOVE_LAYER_FROM_MAP, second, a));
    // 0 means no active path layer. It can't be mistaken for a layer, since ids skip 0.
    EXPECT_EQ(engine->FindMap(second)->GetView().GetActivePathLayer(), 0);
}

// Adding a raster layer succeeds without entering it in the map's list or counting a reference.
// Its id is kept in MEView's static background instead, which explains the single draw although
// the map has no layers, and why making another map resets it to 0.
TEST_F(MapEngineTest, ARasterLayerBecomesTheBackgroundUntilAnotherMapIsMade)
{
    const auto map = static_cast<std::int16_t>(Dispatch(Request(ME_CMD_CREATE_MAP)).result);
    const std::int32_t raster = Dispatch(Request(ME_CMD_CREATE_RASTER_IMAGE_LAYER)).result;
    EXPECT_EQ(Dispatch(Request(ME_CMD_ADD_LAYER_TO_MAP, map, raster)).status, 0u);
    EXPECT_EQ(MEView::GetBackgroundRasterLayer(), raster);
    EXPECT_TRUE(MEMapEngine::GetEngine()->FindMap(map)->GetLayerRefs().empty());
    EXPECT_EQ(MEMapEngine::GetEngine()->FindLayer(raster)->GetReferenceCount(), 0);
    VTGALWin32 surface;
    surface.Create(8, 8);
    MEMapEngine::RenderMap(map, surface);
    EXPECT_EQ(static_cast<metest::SquareLayer*>(MEMapEngine::GetEngine()->FindLayer(raster))->draws, 1);
    Dispatch(Request(ME_CMD_CREATE_MAP));
    EXPECT_EQ(MEView::GetBackgroundRasterLayer(), 0);
}

TEST_F(MapEngineTest, SecondEngineIsNotMadeAndALaterRenderDrawsNothing)
{
    EXPECT_EQ(MEMapEngine::CreateEngine(), nullptr);
    const auto map = static_cast<std::int16_t>(Dispatch(Request(ME_CMD_CREATE_MAP)).result);
    VTGALWin32 surface;
    surface.Create(8, 8);
    // Colour 7 marks the surface: where it is still there after RenderMap, nothing was drawn.
    surface.FillRect(7, 0, 0, 8, 8);
    MEMapEngine::RenderMap(-3, surface);  // no such map
    EXPECT_EQ(surface.GetPixel(0, 0), 7);
    MEMapEngine::RenderMap(map, surface);
    EXPECT_EQ(surface.GetPixel(0, 0), MEMap::kBackgroundColour);
    MEMapEngine::DeleteEngine();
    EXPECT_EQ(MEMapEngine::GetEngine(), nullptr);
    surface.FillRect(7, 0, 0, 8, 8);
    MEMapEngine::RenderMap(map, surface);
    EXPECT_EQ(surface.GetPixel(0, 0), 7);
    ASSERT_NE(MEMapEngine::CreateEngine(), nullptr);  // for the tear-down
}

// The engine goes while the render thread draws and the pump works: the
// tables are freed only after both threads ended, under the semaphore.
TEST_F(MapEngineTest, DeletionWaitsForTheRenderAndThePump)
{
    const auto map = static_cast<std::int16_t>(Dispatch(Request(ME_CMD_CREATE_MAP)).result);
    // Shared with the render thread, hence atomic. The thread goes on calling RenderMap during and
    // after the deletion, until stop is set.
    std::atomic<bool> stop{false};
    std::atomic<int> renders{0};
    std::thread render([&] {
        VTGALWin32 surface;
        surface.Create(64, 48);
        while (!stop.load()) {
            MEMapEngine::RenderMap(map, surface);
            ++renders;
        }
    });
    testsupport::OutputCapture quiet;
    for (int i = 0; i < 10; ++i)
        Send(Request(ME_CMD_PAN, map));
    // The reply queue is left full, so the pump is waiting to answer when the
    // engine goes.
    for (int i = 0; i < 20; ++i)
        Send(Request(ME_CMD_CREATE_GRID_LAYER));
    // The 20 creations bring more replies than the 16 places, so the pump blocks on the 17th while
    // the requests behind it still fit in their own queue. Waiting for more than three renders
    // makes sure that the other thread is really drawing.
    ASSERT_TRUE(testsupport::WaitFor([&] { return MsgQGetCount(replies) == 16 && renders.load() > 3; }));
    MEMapEngine::DeleteEngine();
    EXPECT_EQ(MEMapEngine::GetEngine(), nullptr);
    // Set only after the engine is gone, so the thread also renders with no engine, where
    // RenderMap must return without drawing.
    stop = true;
    render.join();
    ASSERT_NE(MEMapEngine::CreateEngine(), nullptr);
}

TEST_F(MapEngineTest, QuitEndsBothThreadsWithoutTheProxysQueues)
{
    // The fixture's engine and queues are taken down first, so the new engine starts while neither
    // queue name can be found.
    MEMapEngine::DeleteEngine();
    MsgQDelete(requests);
    MsgQDelete(replies);
    testsupport::OutputCapture output;
    ASSERT_NE(MEMapEngine::CreateEngine(), nullptr);
    MEMapEngine::DeleteEngine();
    EXPECT_TRUE(output.Contains("Exiting mapping delete task\n"));
    // Puts back what SetUp made, in the same order, because TearDown deletes an engine and both
    // queues.
    requests = MsgQCreate(16, MAP_ENGINE_REQUEST_SIZE);
    replies = MsgQCreate(16, MAP_ENGINE_REPLY_SIZE);
    MsgQSetName(requests, MEMapEngine::kRequestQueue);
    MsgQSetName(replies, MEMapEngine::kReplyQueue);
    ASSERT_NE(MEMapEngine::CreateEngine(), nullptr);
}

// The pump waits for requests without a time-out: its stop must reach the
// queue it reads even after the proxy deleted that queue, when the name no
// longer finds it.
TEST_F(MapEngineTest, QuitEndsBothThreadsAfterTheProxyDeletedTheQueueThePumpReads)
{
    Synchronize();  // the pump reads the request queue
    MsgQDelete(requests);
    ASSERT_EQ(MsgQFindByName(MEMapEngine::kRequestQueue), MSGQ_NULL_ID);
    testsupport::OutputCapture output;
    MEMapEngine::DeleteEngine();
    EXPECT_EQ(MEMapEngine::GetEngine(), nullptr);
    EXPECT_TRUE(output.Contains("Exiting mapping delete task\n"));
    // The reply queue was never deleted, so only this one is made anew. The Synchronize at the end
    // shows that the new engine's pump found it under the old name.
    requests = MsgQCreate(16, MAP_ENGINE_REQUEST_SIZE);
    MsgQSetName(requests, MEMapEngine::kRequestQueue);
    ASSERT_NE(MEMapEngine::CreateEngine(), nullptr);
    Synchronize();
}

TEST_F(MapEngineTest, TheDeleterIgnoresUnknownFoldersAndEndsOnItsStopFlag)
{
    StartRemover(false);
    testsupport::OutputCapture output;
    Synchronize();  // the pump has made the delete queue
    const std::uint32_t deletes = MsgQFindByName(MEMapEngine::kDeleteQueue);
    ASSERT_NE(deletes, MSGQ_NULL_ID);
    // Writes straight to the delete queue, as the pump does, so a test can send an index or a stop
    // flag of its choice.
    auto post = [&](std::uint32_t index, std::uint8_t stop) {
        MapEngineDeleteMessage message;
        message.trashIndex = index;
        message.stop = stop;
        std::uint8_t bytes[MAP_ENGINE_DELETE_MESSAGE_SIZE];
        MapEngineDeleteMessageToBytes(message, bytes);
        ASSERT_EQ(MsgQSend(deletes, bytes, sizeof bytes, kWaitMs), 0);
    };
    // There are ten trash folders, counted from 0, so 12 names none and 3 is DeleteMaps4. The
    // messages are taken in order, so a single recorded removal shows that 12 was passed over.
    post(12, 0);
    post(3, 0);
    ASSERT_TRUE(testsupport::WaitFor([] { return Removed().size() == 1; }));
    EXPECT_EQ(Removed()[0], FSGetPath(FS_MEDIUM_APPS_FLASH, FS_PATH_PERSISTENT, "DeleteMaps4", nullptr));
    // The stop flag counts even with an index that names no folder.
    post(12, 1);
    ASSERT_TRUE(testsupport::WaitFor([&] { return output.Contains("Exiting mapping delete task\n"); }));
}

TEST_F(MapEngineTest, DumpNamesTheViewModeFixedAfterPerspectiveUnknown)
{
    const auto map = static_cast<std::int16_t>(Dispatch(Request(ME_CMD_CREATE_MAP)).result);
    MapEngineRequest mode = Request(ME_CMD_SET_VIEW_MODE, map);
    mode.SetI32(16, 2);
    Dispatch(mode);
    testsupport::OutputCapture output;
    Dispatch(Request(ME_CMD_DUMP_LAYERS));
    EXPECT_TRUE(output.Contains("   ViewMode VIEW_PERSPECTIVE\n")) << output.Text();
    mode.SetI32(16, 0);
    Dispatch(mode);
    // Drops the first dump, so the checks below can't be met by its text.
    output.Clear();
    Dispatch(Request(ME_CMD_DUMP_LAYERS));
    EXPECT_TRUE(output.Contains("\nMap\n-----------------------------\nShowVehicleCursor True\n")) << output.Text();
    EXPECT_TRUE(output.Contains("   ViewMode UNKNOWN\n")) << output.Text();
}

// The pump moves the whole folder by renaming it, so StoredMaps is gone as soon as Synchronize
// returns. The removal itself happens later on the deleter thread and has to be waited for.
TEST_F(MapEngineTest, DeletingEveryStoredMapEmptiesStoredMapsThroughTheFirstTrashFolder)
{
    StoreMapFile("Farm A", "North");
    StoreMapFile("Farm B", "South");
    StartRemover(false);
    Send(DeleteStored("*", "*"));
    Synchronize();
    EXPECT_FALSE(fs::exists(MapsPath("StoredMaps")));
    // The trash index is the program's: DeleteMaps1 in a program of its own,
    // the folder after the last deletion's when other tests deleted before.
    ASSERT_TRUE(testsupport::WaitFor([] { return Removed().size() == 1; }));
    const std::string trash = Removed()[0];
    const std::string first = FSGetPath(FS_MEDIUM_APPS_FLASH, FS_PATH_PERSISTENT, "DeleteMaps1", nullptr);
    // Compares everything but the last character, the number of the trash folder, so DeleteMaps4
    // passes as well as DeleteMaps1.
    EXPECT_EQ(trash.substr(0, first.size() - 1), first.substr(0, first.size() - 1)) << trash;
    // The path is recorded before the folder is removed, so its disappearance needs a wait of its
    // own.
    EXPECT_TRUE(testsupport::WaitFor([&] { return !fs::exists(FSHostPath(trash)); })) << trash;
}

TEST_F(MapEngineTest, DeletingByFarmAndByFieldTakesOnlyThatFolder)
{
    StoreMapFile("Farm A", "North");
    StoreMapFile("Farm A", "South");
    StoreMapFile("Farm B", "South");
    testsupport::OutputCapture output;
    struct Case {
        const char* farm;
        const char* field;
        const char* gone;  // relative to StoredMaps; null: nothing moves
        bool message;
    };
    // The rows share one set of stored maps: the first two take Farm A/North and Farm B, and the
    // rest must leave Farm A/South alone.
    const Case cases[] = {
        {"Farm A", "North", "Farm A/North", false},
        {"Farm B", "*", "Farm B", false},
        {"*", "South", nullptr, true},   // no folder: the rename fails
        {"..", "*", nullptr, false},     // not a name: ignored
        {"Farm A", "x/y", nullptr, false},
        {"Farm A", "", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.farm) + "/" + c.field);
        output.Clear();
        Send(DeleteStored(c.farm, c.field));
        Synchronize();
        if (c.gone != nullptr) {
            EXPECT_FALSE(fs::exists(fs::path(MapsPath("StoredMaps")) / c.gone));
        }
        // The two spaces enclose an empty source name, which is what a field without a farm gives.
        // The rows that are ignored print no such message, as no rename is tried.
        EXPECT_EQ(output.Contains("Could not rename directory  to "), c.message) << output.Text();
    }
    EXPECT_TRUE(fs::exists(fs::path(MapsPath("StoredMaps")) / "Farm A" / "South" / "Coverage_Sec4.pth"));
}

TEST_F(MapEngineTest, WithTheDeleterHeldTheEleventhDeletionKeepsItsFilesAndTheIndexWraps)
{
    // Held before the first request, so the deleter stops in its first removal and that trash
    // folder stays in place.
    StartRemover(true);
    testsupport::OutputCapture output;
    for (int i = 0; i < 11; ++i) {
        const std::string farm = "Farm " + std::to_string(i);
        StoreMapFile(farm, "Field");
        Send(DeleteStored(farm.c_str(), "*"));
    }
    Synchronize();
    // Ten trash folders wait for the deleter; the eleventh rename finds the
    // first of them still there.
    for (int k = 1; k <= 10; ++k)
        EXPECT_TRUE(fs::exists(MapsPath(("DeleteMaps" + std::to_string(k)).c_str()))) << k;
    EXPECT_TRUE(fs::exists(fs::path(MapsPath("StoredMaps")) / "Farm 10" / "Field" / "Coverage_Sec4.pth"));

    LetTheDeleterGo();
    // The deleter works one folder at a time, so the tenth entry shows that the first nine
    // removals have returned, among them that of the folder the failed rename wanted.
    ASSERT_TRUE(testsupport::WaitFor([] { return Removed().size() == 10; }));
    const std::vector<std::string> removed = Removed();
    // The message shows the engine's own paths with backslashes, so the expected text is built
    // from FSGetPath and not from the host path.
    const std::string storedTenth =
        FSGetPath(FS_MEDIUM_APPS_FLASH, FS_PATH_PERSISTENT, "StoredMaps", nullptr) + "\\Farm 10";
    EXPECT_TRUE(output.Contains("Could not rename directory " + storedTenth + " to " + removed[0] + "\n"))
        << output.Text();
    // The trash index goes round the ten folders (from DeleteMaps1 in a
    // program of its own) and wraps from DeleteMaps10 to DeleteMaps1.
    const int start = std::stoi(removed[0].substr(removed[0].rfind("DeleteMaps") + 10)) - 1;
    // If the first path ends in DeleteMaps4, start is 3: k = 0 gives 4, k = 6 gives 10 and k = 7
    // wraps to 1.
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(removed[k], FSGetPath(FS_MEDIUM_APPS_FLASH, FS_PATH_PERSISTENT,
                                        ("DeleteMaps" + std::to_string((start + k) % 10 + 1)).c_str(), nullptr));
    Send(DeleteStored("Farm 10", "*"));
    Synchronize();
    EXPECT_FALSE(fs::exists(fs::path(MapsPath("StoredMaps")) / "Farm 10"));
    ASSERT_TRUE(testsupport::WaitFor([] { return Removed().size() == 11; }));
    // The failed rename did not move the index on. The retry uses the same folder, the first of
    // the ten, and not the one after it.
    EXPECT_EQ(Removed()[10], removed[0]);
}

}  // namespace
