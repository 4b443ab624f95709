#include <gtest/gtest.h>

#include "MappingEngine/MEMapEngine.hpp"
#include "MappingEngineProxy/MEPSender.hpp"
#include "MappingEngineProxy/MappingEngineProxyAPI.hpp"
#include "OSWrapper/BinarySemaphore.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TestSupport/HistoryEnvironment.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"
#include "FileSystem/FSPaths.hpp"

#include <future>

namespace {

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);
const auto* const g_histories = ::testing::AddGlobalTestEnvironment(new testsupport::HistoryEnvironment);

// The proxy as the system manager makes it, and a running engine behind it.
class ProxyEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSSetDataRoot(root.Str());
        MEPSenderInit(nullptr);
        api = MappingEngineProxyAPI::GetInstance();
        ASSERT_NE(api, nullptr);
        ASSERT_NE(MEMapEngine::CreateEngine(), nullptr);
    }
    void TearDown() override
    {
        MEMapEngine::DeleteEngine();
        MappingEngineProxyAPI::Release();
        MEPSenderExit();
    }

    testsupport::TempDir root{"meproxy"};
    MappingEngineProxyAPI* api = nullptr;
};

TEST_F(ProxyEngineTest, HandlesCarryTheEnginesIdsAndNames)
{
    MEPMap* map = api->CreateMap(640, 480, "Run");
    ASSERT_NE(map, nullptr);
    IconLayer* flags = api->CreateIconLayer("Flags", 8);
    MovingIconLayer* icons = api->CreateMovingIconLayer("Machine", 4);
    ASSERT_NE(flags, nullptr);
    ASSERT_NE(icons, nullptr);
    EXPECT_TRUE(map->AddLayerToMap(*flags, 1));
    EXPECT_EQ(flags->AddIcon(0, 3, 10.0f, 20.0f, 0), 0);
    LineLayer* line = api->CreateLineLayer(MEPLineStyle{}, "Line", MEPGridCapacities{50.0f, 100, 100, 100});
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(map->AddLayerToMap(*line, 2));
    EXPECT_TRUE(line->AddPoints({{10.0f, 20.0f}, {30.0f, 25.0f}}));
    ASSERT_TRUE(api->Synchronize());

    MEMapEngine* engine = MEMapEngine::GetEngine();
    ASSERT_NE(engine->FindMap(map->GetMapId()), nullptr);
    for (Layer* layer : {static_cast<Layer*>(flags), static_cast<Layer*>(icons)}) {
        const MELayer* own = engine->FindLayer(layer->GetLayerId());
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(layer->GetName(), own->GetName());
        EXPECT_EQ(api->FindLayerByName(own->GetName()), layer);
    }
    EXPECT_EQ(engine->FindMap(map->GetMapId())->GetLayerRefs().size(), 2u);
    const MEPExtent extent = map->GetMapExtent();
    EXPECT_EQ(extent.minX, 10.0f);
    EXPECT_EQ(extent.maxY, 25.0f);

    const std::int32_t flagsId = flags->GetLayerId();
    EXPECT_TRUE(map->RemoveLayerFromMap(*flags));
    EXPECT_TRUE(api->DeleteLayer(flags));
    ASSERT_TRUE(api->Synchronize());
    EXPECT_EQ(api->FindLayerByName("Flags"), nullptr);
    EXPECT_EQ(engine->FindLayer(flagsId), nullptr);
}

TEST_F(ProxyEngineTest, TheLayerListingReachesTheEngine)
{
    ASSERT_NE(api->CreateIconLayer("Flags", 8), nullptr);
    testsupport::OutputCapture output;
    GDMappingHelp();
    EXPECT_TRUE(output.Contains("\nLayer Flags\n")) << output.Text();
    EXPECT_FALSE(output.Contains("no answer"));
}

TEST_F(ProxyEngineTest, ACallerWaitingWhenTheEngineIsDestroyedGetsFalse)
{
    MEPMap* map = api->CreateMap(640, 480, "Run");
    ASSERT_NE(map, nullptr);
    // The pump is held inside a request without a reply, so the extent
    // request behind it is never read.
    BinarySemaphore engineLock(true, MEMapEngine::kSemaphore);
    ASSERT_EQ(engineLock.Take(), SC_SUCCESS);
    ASSERT_TRUE(map->SetZoom(2.0f));
    const std::uint32_t requests = MsgQFindByName(MEPSender::kRequestQueue);
    ASSERT_TRUE(testsupport::WaitFor([&] { return MsgQGetCount(requests) == 0; }));
    auto waiting = std::async(std::launch::async, [map] { return map->GetMapExtent(); });
    ASSERT_TRUE(testsupport::WaitFor([&] { return MsgQGetCount(requests) == 1; }));
    auto deleting = std::async(std::launch::async, [] { MEMapEngine::DeleteEngine(); });
    // The stop's wake request queues behind the extent request.
    ASSERT_TRUE(testsupport::WaitFor([&] { return MsgQGetCount(requests) == 2; }));
    engineLock.Give();
    deleting.get();
    const MEPExtent extent = waiting.get();
    EXPECT_EQ(extent.minX, 9999999.0f);
    EXPECT_EQ(extent.maxX, -9999999.0f);
}

}  // namespace
