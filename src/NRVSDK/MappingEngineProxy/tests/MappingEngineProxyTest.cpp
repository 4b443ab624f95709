/*
 * Checks the proxy from the caller's side: handles are made and used through
 * MappingEngineProxyAPI, and the requests that result are read back from a RecordingMapEngine by
 * byte offset. The fixture sets up the sender and the API but no engine, so a test must call
 * StartEngine before it expects an answer. Sent gives the requests in the order of the calls,
 * which is why tests index it or take its last element. The limits, the mirrored icon data and the
 * replies are checked the same way, by what was sent or what the handle gives back.
 */
#include <gtest/gtest.h>

#include "MappingEngineProxy/MEPSender.hpp"
#include "MappingEngineProxy/MappingEngineProxyAPI.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/SyncObjectList.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TestSupport/RecordingMapEngine.hpp"
#include "TestSupport/WaitFor.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Registration happens during static initialisation, before main runs the tests. GoogleTest takes
// ownership of the environment, so it is not deleted here.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);

// The engine is left out of SetUp because some tests need the state before one is running.
class ProxyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MEPSender::Initialize();
        api = MappingEngineProxyAPI::GetInstance();
        ASSERT_NE(api, nullptr);
    }
    void TearDown() override
    {
        // The order is the reverse of the setup: the engine goes while the queues still exist,
        // then the API instance, then the sender's shared objects.
        engine.reset();
        MappingEngineProxyAPI::DestroyInstance();
        MEPSender::Shutdown();
    }
    void StartEngine() { engine = std::make_unique<testsupport::RecordingMapEngine>(); }
    std::vector<MapEngineRequest> Sent() { return engine->Sent(); }

    // Owned by MappingEngineProxyAPI. The pointer is stale after DestroyInstance and must be
    // fetched again.
    MappingEngineProxyAPI* api = nullptr;
    std::unique_ptr<testsupport::RecordingMapEngine> engine;
};

// A plain TEST, not the fixture, because MEPSender::Initialize must not have run here.
TEST(ProxyWithoutQueues, EveryRequestFailsWithTheQueueLogAndNoHandleIsMade)
{
    testsupport::OutputCapture output;
    MappingEngineProxyAPI* api = MappingEngineProxyAPI::GetInstance();
    ASSERT_NE(api, nullptr);
    EXPECT_EQ(api->CreateMap(640, 480, "Run"), nullptr);
    EXPECT_EQ(api->CreateIconLayer("Icons", 4), nullptr);
    EXPECT_EQ(api->CreateSectionalPathLayer("Cov", MEPPathParameters{}, 2, nullptr), nullptr);
    EXPECT_FALSE(api->DumpLayers());
    EXPECT_FALSE(api->Synchronize());
    // Three creates, DumpLayers and Synchronize make five requests with one log line each. A
    // create that went on to send a layer name after its failure would raise the count.
    EXPECT_EQ(output.Count("MEPSender::SendMessage MEP_EC_FAILED_TO_CREATE_A_QUEUE appToEngineQueue!!!!!!!!!!!!!!!\n"),
              5u);
    MappingEngineProxyAPI::DestroyInstance();
}

TEST_F(ProxyTest, TheLayerListingDoesNotWaitForAnEngineThatIsNotThere)
{
    testsupport::OutputCapture output;
    GDMappingHelp();
    EXPECT_TRUE(output.Contains("GDMappingHelp: no map engine is running\n"));
    StartEngine();
    // Without this the message from the first call would still be in the capture, and the check
    // for empty output would fail.
    output.Clear();
    GDMappingHelp();
    EXPECT_EQ(output.Text(), "");
    const auto sent = Sent();
    // Exactly one request also shows that the call made before the engine started left nothing
    // behind in the queue.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, ME_CMD_DUMP_LAYERS);
}

TEST_F(ProxyTest, MakesTheSharedObjectsUnderTheirNamesAndReleasesThem)
{
    for (const char* name : {MEPSender::kLockName, MEPSender::kSharedDataLockName, MEPSender::kLayerNameLockName})
        EXPECT_NE(SyncObjectListFind(name), SYNC_OBJECT_NOT_FOUND) << name;
    EXPECT_NE(MsgQFindByName(MEPSender::kRequestQueue), MSGQ_NULL_ID);
    EXPECT_NE(MsgQFindByName(MEPSender::kReplyQueue), MSGQ_NULL_ID);
    ASSERT_NE(MEPSender::SharedData(), nullptr);
    // The whole area is usable.
    std::memset(MEPSender::SharedData(), 0xAB, MEPSender::kSharedRegionSize);

    // The test does the teardown itself, because the fixture's own comes too late to look at the
    // result.
    MappingEngineProxyAPI::DestroyInstance();
    MEPSender::Shutdown();
    for (const char* name : {MEPSender::kLockName, MEPSender::kSharedDataLockName, MEPSender::kLayerNameLockName})
        EXPECT_EQ(SyncObjectListFind(name), SYNC_OBJECT_NOT_FOUND) << name;
    EXPECT_EQ(MsgQFindByName(MEPSender::kRequestQueue), MSGQ_NULL_ID);
    EXPECT_EQ(MEPSender::SharedData(), nullptr);
    // Everything is set up again so that TearDown finds the state it expects, and api no longer
    // points to the destroyed instance.
    MEPSender::Initialize();
    api = MappingEngineProxyAPI::GetInstance();
}

TEST_F(ProxyTest, CreatedHandlesCarryTheEnginesIdsAndAreFoundByName)
{
    StartEngine();
    MEPMap* map = api->CreateMap(640, 480, "Run");
    ASSERT_NE(map, nullptr);
    IconLayer* icons = api->CreateIconLayer("Flags", 12);
    ASSERT_NE(icons, nullptr);
    // The recording engine hands out ids from 101, in one series for maps and layers: the map gets
    // 101 and the layer created next 102.
    EXPECT_EQ(map->GetMapId(), 101);
    EXPECT_EQ(icons->GetLayerId(), 102);
    EXPECT_EQ(icons->GetName(), "Flags");
    EXPECT_EQ(api->FindLayerByName("Flags"), icons);
    EXPECT_EQ(api->FindLayerById(102), icons);
    EXPECT_EQ(api->FindMapByName("Run"), map);
    EXPECT_EQ(api->FindMapByName(""), nullptr);

    const auto sent = Sent();
    // Creating the map takes one request and creating the layer two, since the layer's name
    // follows in a request of its own, addressed by the id from the reply.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1].command, ME_CMD_CREATE_ICON_LAYER);
    EXPECT_EQ(sent[1].I32(16), 12);
    EXPECT_EQ(sent[2].command, ME_CMD_SET_LAYER_NAME);
    EXPECT_EQ(sent[2].layerId, 102);
    // Room for the longest name of 64 characters and its terminator.
    char name[65];
    sent[2].Text(16, 64, name);
    EXPECT_STREQ(name, "Flags");
}

TEST_F(ProxyTest, ANameOutsideOneTo64CharactersIsSentAsInvalidLayerName)
{
    StartEngine();
    // 64 and 65 lie on either side of the upper limit, "A" and the empty name on either side of
    // the lower one.
    const std::string longest(64, 'n');
    const std::string tooLong(65, 'n');
    struct Case {
        std::string given;
        std::string sent;
    } cases[] = {{longest, longest}, {tooLong, "InvalidLayerName"}, {"", "InvalidLayerName"}, {"A", "A"}};
    for (const Case& c : cases) {
        LineLayer* layer = api->CreateLineLayer(MEPLineStyle{}, c.given.c_str(), MEPGridCapacities{});
        // Two of the cases end up with the same substitute name, so a repeated name must not stop
        // a layer from being made.
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->GetName(), c.sent);
        // The naming request is the last one a create sends, so it is at the back.
        const MapEngineRequest named = Sent().back();
        char text[65];
        named.Text(16, 64, text);
        EXPECT_EQ(std::string(text), c.sent) << c.given.size();
    }
}

TEST_F(ProxyTest, TwentySectionsAreCutTo16WithTheLog)
{
    StartEngine();
    MEPSectionOffset offsets[20];
    // Section i runs from i to i + 1, so each value tells which section it came from.
    for (int i = 0; i < 20; ++i)
        offsets[i] = {static_cast<float>(i), static_cast<float>(i + 1)};
    testsupport::OutputCapture output;
    SectionalPathLayer* layer = api->CreateSectionalPathLayer("Cov", MEPPathParameters{20.0f}, 20, offsets);
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(output.Contains("MappingEngineProxyAPI:  Maximum number of supported sections exceeded (20 > 16)\n"));
    EXPECT_TRUE(layer->ChangeSections(20.0f, 20, offsets));
    EXPECT_TRUE(output.Contains("SectionalPathLayer:  Maximum number of supported sections exceeded (20 > 16)\n"));

    const auto sent = Sent();
    // The first request is the create and the last the ChangeSections. Both hold the count at
    // offset 20 and then pairs of 8 bytes from offset 24, so the last section kept, number 15, has
    // its values at 144 and 148.
    for (const MapEngineRequest& request : {sent[0], sent.back()}) {
        EXPECT_EQ(request.U32(20), 16u);
        EXPECT_EQ(request.F32(24 + 8 * 15), 15.0f);
        EXPECT_EQ(request.F32(28 + 8 * 15), 16.0f);
    }
}

TEST_F(ProxyTest, SeriesAndMirrorLimitsSendNothing)
{
    StartEngine();
    SectionalPathLayer* path = api->CreateSectionalPathLayer("Cov", MEPPathParameters{12.0f}, 4, nullptr);
    MovingIconLayer* icons = api->CreateMovingIconLayer("Icons", 2);
    ASSERT_NE(path, nullptr);
    ASSERT_NE(icons, nullptr);
    // Taken after both creates, so that their own requests do not count.
    const std::size_t before = Sent().size();
    EXPECT_FALSE(path->AddSectionPoint(1, 2, 0, 1, {}, 0, 0));
    // 17 values are one more than the 16 sections a path can have.
    EXPECT_FALSE(path->AddSectionPoint(1, 2, 0, 1, std::vector<float>(17, 1.0f), 0, 0));
    EXPECT_FALSE(path->AddSectionPointNoDirection(1, 2, {}));
    // With a capacity of 2 the valid indexes are 0 and 1, so 2 is the first one refused.
    EXPECT_FALSE(icons->MoveMovingIcon(2));
    // SetIconPose reports nothing, so the getters show that the pose was not stored: the type
    // reads as unknown and x as 0, not 5.
    icons->SetIconPose(2, {5, 5}, 1.0);
    EXPECT_EQ(icons->GetIconType(2), MovingIconLayer::kUnknownType);
    EXPECT_EQ(icons->GetIconPosition(2).x, 0.0f);
    EXPECT_EQ(Sent().size(), before);

    // A series of three values: one request per section, the series fields
    // in each, the heading given.
    EXPECT_TRUE(path->AddSectionPoint(10, 20, 0.6f, 0.8f, {1, 2, 3}, 7, 12.5f));
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), before + 3);
    for (int i = 0; i < 3; ++i) {
        const MapEngineRequest& r = sent[before + i];
        EXPECT_EQ(r.command, ME_CMD_ADD_POINT);
        EXPECT_EQ(r.F32(16), 10.0f);
        EXPECT_EQ(r.F32(20), 20.0f);
        EXPECT_EQ(r.F32(24), 0.6f);
        EXPECT_EQ(r.F32(28), 0.8f);
        EXPECT_EQ(r.U8(32), 1);
        EXPECT_EQ(r.F32(36), 12.5f);
        // The second request, for example, carries the value 2 with series length 3 and section
        // index 1. The floats are passed on without arithmetic, so exact comparison holds.
        EXPECT_EQ(r.F32(40), static_cast<float>(i + 1));
        EXPECT_EQ(r.I32(44), 3);
        EXPECT_EQ(r.I32(48), i);
        EXPECT_EQ(r.U32(52), 7u);
    }
}

TEST_F(ProxyTest, MovingIconsAreMirroredAndMovedFromTheMirror)
{
    StartEngine();
    MovingIconLayer* icons = api->CreateMovingIconLayer("Icons", 200);
    ASSERT_NE(icons, nullptr);
    MEPMovingIcon icon;
    icon.type = 4;
    icon.position = {3, 4};
    icon.heading = 1.25;
    icon.attachIndex = 9;
    const std::uint32_t index = icons->AddMovingIcon(icon);
    // Which slot is used is left open; it only has to lie within the capacity.
    ASSERT_LT(index, 200u);
    EXPECT_EQ(icons->GetIconType(index), 4u);
    EXPECT_TRUE(icons->UpdateIconPose(index, {7, 8}, 0.5));
    // UpdateIconPose both changes the mirror and sends the move, so its request is the last one.
    const MapEngineRequest move = Sent().back();
    EXPECT_EQ(move.command, ME_CMD_MOVE_MOVING_ICON);
    EXPECT_EQ(move.U32(72), index);
    EXPECT_EQ(move.F32(20), 7.0f);
    EXPECT_EQ(move.F32(24), 8.0f);
    double heading;
    // Offsets count from the start of the message, while body begins at MAP_ENGINE_BODY_OFFSET, so
    // that much is taken off. Copying the bytes avoids reading a double through a pointer that may
    // not be aligned for it.
    std::memcpy(&heading, move.body + (32 - MAP_ENGINE_BODY_OFFSET), sizeof heading);
    EXPECT_EQ(heading, 0.5);
}

TEST_F(ProxyTest, AStaleReplyIsDroppedAndTheCallerGetsItsOwn)
{
    StartEngine();
    engine->SendStaleFirst();
    testsupport::OutputCapture output;
    IconLayer* icons = api->CreateIconLayer("Flags", 1);
    ASSERT_NE(icons, nullptr);
    // The stale reply carried -5; the caller's own the next id.
    EXPECT_EQ(icons->GetLayerId(), 101);
    EXPECT_TRUE(output.Contains("MEPSender::SendMessage dropped a stale reply"));
}

TEST_F(ProxyTest, ACallerWaitingWhenTheEngineStopsGetsFalse)
{
    StartEngine();
    engine->Hang(true);
    // CreateMap blocks until it is answered or the engine stops, so it needs a thread of its own.
    auto waiting = std::async(std::launch::async, [this] { return api->CreateMap(640, 480, "Run"); });
    // The request must have arrived before the stop is reported; otherwise the test could pass
    // without a caller ever having waited.
    ASSERT_TRUE(testsupport::WaitFor([this] { return engine->Arrived().size() == 1; }));
    MEPSender::EngineStopped();
    // get also waits for the thread, so the lookup below cannot run while CreateMap is still at
    // work.
    EXPECT_EQ(waiting.get(), nullptr);
    EXPECT_EQ(api->FindMapByName("Run"), nullptr);
    // Once gone, a new request is not left waiting either.
    EXPECT_FALSE(api->Synchronize());
}

}  // namespace
