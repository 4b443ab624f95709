#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "CANController/CANControllerService.hpp"
#include "CANController/VirtualCanBus.hpp"
#include "FileSystem/FSPaths.hpp"
#include "ISO11783/ISOName.hpp"
#include "ISO11783/ISOStack.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "PlatformVI/CToolTask.hpp"
#include "PlatformVI/PlatformVIApp.hpp"
#include "PlatformVI/PlatformVIKX3.hpp"
#include "PlatformVI/PlatformVISettings.hpp"
#include "SystemManager/SysMgrStates.hpp"
#include "TimerService/TimerService.hpp"
#include "VIAPI/VIAPIContext.hpp"
#include "Board/BoardSim.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"

#include "RecordingTools.hpp"

namespace {

using platformvi_test::Call;
using platformvi_test::RecordingTools;

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);

class PlatformVISettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSSetDataRoot(root.Str());
        NetworkSettingsReset();
    }
    void TearDown() override { NetworkSettingsReset(); }
    // The installed copy and the persistent one (the function instances).
    void Install(const std::string& installed, const std::string& persistent)
    {
        for (const auto& [kind, text] : {std::pair{FS_PATH_VERSIONED, installed}, {FS_PATH_PERSISTENT, persistent}}) {
            const std::string path =
                FSHostPath(FSGetPath(FS_MEDIUM_SYS_FLASH, kind, "NetworkSettings", "NetworkSettings.sdm"));
            ASSERT_FALSE(path.empty());
            testsupport::WriteFileBytes(path, text);
        }
        testsupport::OutputCapture quiet;  // the keys the file leaves out are reported
        ASSERT_EQ(NetworkSettingsInit(), 1u);
    }
    testsupport::TempDir root{"platformvi"};
};

std::uint32_t FunctionInstance(std::uint64_t name) { return ISODecodeNAME(ISONameFromU64(name)).functionInstance; }

}  // namespace

// The vehicle-bus node goes on the other bus with the implement-bus node's
// address and NAME, the NAME taking the function instance of its own bus.
TEST_F(PlatformVISettingsTest, TheVehicleNodeTakesTheOtherBusAndItsFunctionInstance)
{
    struct Case {
        int implementBus;
        const char* vehNetEnabled;  // null: key absent
        std::uint8_t vehicleBus;
        std::uint32_t vehicleInstance;
        std::uint8_t vehEnabled;
    };
    const Case cases[] = {
        {1, nullptr, 0, 4, 1},
        {0, "1", 1, 3, 1},
        {5, "1", 1, 3, 1},
        {1, "0", 0, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "implement bus " << c.implementBus);
        NetworkSettingsReset();
        std::string text = "[PlatformVIAuxCombine]\nSelfConfigurable = 1\nIndustryGroup = 2\nFunction = 29\n"
                           "ManufacturerCode = 33\nCanAddress = 40\nCanNode = " +
                           std::to_string(c.implementBus) + "\n[PlatformVIBusConfig]\nCCDNetEnabled = 0\n";
        if (c.vehNetEnabled != nullptr)
            text += std::string("VehNetEnabled = ") + c.vehNetEnabled + "\n";
        ASSERT_NO_FATAL_FAILURE(Install(text, "[Common]\nFunctionInstanceNode0 = 4\nFunctionInstanceNode1 = 3\n"));
        PlatformVISettings settings;
        settings.vehNode = settings.impNode = 7;
        PlatformVIFillSettings(settings);
        EXPECT_EQ(settings.vehEnabled, c.vehEnabled);
        EXPECT_EQ(settings.ccdEnabled, 0);
        EXPECT_EQ(settings.impAddress, 40);
        EXPECT_EQ(settings.vehAddress, 40);
        EXPECT_EQ(settings.vehBus, c.vehicleBus);
        EXPECT_EQ(FunctionInstance(settings.vehName), c.vehicleInstance);
        ISO_NAME implementName{};
        NetworkSettingsGetCANName(&implementName, NS_PLATFORM_VI_AUX_COMBINE);
        EXPECT_EQ(settings.impName, ISONameToU64(implementName));
        EXPECT_EQ(settings.vehName & ~(std::uint64_t{0x1F} << 35), settings.impName & ~(std::uint64_t{0x1F} << 35))
            << "only the function instance differs";
        EXPECT_EQ(settings.vehNode, PlatformVISettings::kNoNode);
        EXPECT_EQ(settings.impNode, PlatformVISettings::kNoNode);
    }
}

// The power states reach the tools as suspend, resume and close; a wake-up
// without a sleep before it resumes nothing. A VT status is passed on even
// when it repeats the last.
TEST(PlatformVIKX3Test, PowerChangesAndVTStatusReachBothTools)
{
    RecordingTools tools;
    PlatformVIResetState();
    PlatformVIKX3 app;
    testsupport::OutputCapture quiet;  // the unconnected client's sends fail

    const struct {
        std::uint8_t state;
        std::vector<std::uint32_t> commands;
    } steps[] = {
        {POWER_STATE_NORMAL, {}},
        // The message list comes to the front: the tools are asked to leave.
        {POWER_STATE_SLEEP_PEND, {TOOL_CMD_SUSPEND, TOOL_CMD_RELEASE_SCREEN}},
        {POWER_STATE_SLEEP_IMMINENT, {}},
        {POWER_STATE_NORMAL, {TOOL_CMD_RESUME}},
        {POWER_STATE_NORMAL, {}},
        {POWER_STATE_SHUTDOWN, {TOOL_CMD_CLOSE}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "power state " << int(step.state));
        EXPECT_EQ(app.OnPowerChange(step.state), 0u);
        EXPECT_EQ(tools.ToolOneCommands(), step.commands);
    }
    EXPECT_FALSE(app.IsAsleep());

    for (int repeat = 0; repeat < 2; ++repeat) {
        app.OnVTStatusMessage(0x26, 1193, 1004, 0, 0xFE);
        EXPECT_EQ(tools.Take(), (std::vector<Call>{{TOOL_ID_OBD, TOOL_CMD_VT_STATUS, 0x26, 1193},
                                                   {TOOL_ID_NETWORK_INFO, TOOL_CMD_VT_STATUS, 0x26, 1193}}));
    }
    EXPECT_EQ(PlatformVILastVTStatus(), (0x26u << 16) | 1193u);
}

namespace {

// The program's stack on the virtual bus with one internal node on bus 0
// standing for the message center's vehicle-bus node.
class VehicleNodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoardSimReset();
        ASSERT_EQ(CANControllerStart(), 0u);
        ASSERT_EQ(ISOInitStack(), 0u);
        ISOBuildNAME(1, 2, 0, 0, 29, 4, 0, 33, 77, &name);
        node = ISOAddInternalNode(kAddress, &name, 0, nullptr, 0);
        ASSERT_NE(node, ISO_NO_NODE);
        ASSERT_TRUE(testsupport::WaitFor([this] { return ISOGetAddressClaimStatus(node) == ISO_AC_SUCCESS; }));
        saved = g_PlatformVISettings;
        g_PlatformVISettings.vehName = ISONameToU64(name);
        g_PlatformVISettings.vehBus = 0;
        g_PlatformVISettings.vehAddress = kAddress;
        g_PlatformVISettings.vehNode = node;
    }
    void TearDown() override
    {
        g_PlatformVISettings = saved;
        ISOShutdownStack();
        CANControllerStop();
    }

    static constexpr std::uint8_t kAddress = 0x26;
    ISO_NAME name{};
    std::uint8_t node = ISO_NO_NODE;
    PlatformVISettings saved;
};

}  // namespace

// Claimed: both tools hear command 4 with 0 and the node asks everyone on
// its bus for their claims. Lost: the node takes the next free address, claims
// it with its NAME and the tools hear command 3 with it.
TEST_F(VehicleNodeTest, AddressEventsReachTheToolsAndAClaimAsksForTheOthers)
{
    RecordingTools tools;
    VirtualCanPeer bus(0);

    PlatformVIOnVehicleAddressClaim(0x02);
    EXPECT_EQ(tools.Take(), (std::vector<Call>{{TOOL_ID_OBD, TOOL_CMD_ADDRESS_CLAIMED, node, 0},
                                               {TOOL_ID_NETWORK_INFO, TOOL_CMD_ADDRESS_CLAIMED, node, 0}}));
    CanWireFrame request;
    ASSERT_TRUE(bus.WaitFor([](const CanWireFrame& f) { return (f.id & 0x03FFFF00u) == 0x00EAFF00u; }, &request));
    EXPECT_EQ(request.id, 0x18EAFF00u | kAddress) << "priority 6, request to 255 from the node";
    ASSERT_EQ(request.length, 3);
    EXPECT_EQ(request.data[0], 0x00);
    EXPECT_EQ(request.data[1], 0xEE);
    EXPECT_EQ(request.data[2], 0x00);

    PlatformVIOnVehicleAddressClaim(0x04);
    const std::uint8_t moved = g_PlatformVISettings.vehAddress;
    EXPECT_NE(moved, kAddress);
    EXPECT_GE(moved, 128);
    EXPECT_LE(moved, 247);
    EXPECT_EQ(tools.Take(), (std::vector<Call>{{TOOL_ID_OBD, TOOL_CMD_ADDRESS_LOST, node, moved},
                                               {TOOL_ID_NETWORK_INFO, TOOL_CMD_ADDRESS_LOST, node, moved}}));
    CanWireFrame claim;
    EXPECT_TRUE(bus.WaitFor([&](const CanWireFrame& f) { return f.id == (0x18EEFF00u | moved); }, &claim))
        << "the node claims its new address";
    EXPECT_TRUE(PlatformVIWaitForVehicleClaim(node));
    EXPECT_EQ(ISOGetNodeAddress(node), moved);

    // Without a node the events change nothing.
    g_PlatformVISettings.vehNode = PlatformVISettings::kNoNode;
    PlatformVIOnVehicleAddressClaim(0x02 | 0x04);
    EXPECT_TRUE(tools.Take().empty());
}

// The wait for a node's claim gives up after 50 polls 20 ms apart with the
// warning line, and at once, with no warning, when the client engine stops.
TEST_F(VehicleNodeTest, TheClaimWaitTimesOutWithAWarningAndEndsWhenTheEngineStops)
{
    const auto silent = static_cast<std::uint8_t>(node + 1);  // no node behind it: it never claims
    ASSERT_EQ(ISOGetAddressClaimStatus(silent) & ISO_AC_SUCCESS, 0u);
    {
        testsupport::OutputCapture output;
        const std::uint32_t start = TimerServiceGetTimestamp();
        EXPECT_FALSE(PlatformVIWaitForVehicleClaim(silent));
        EXPECT_GE(TimerServiceGetTimestamp() - start, 50u * 20u);
        EXPECT_EQ(output.Count("PlatformVI: WARNING - veh bus address claim timeout"), 1u);
    }
    testsupport::OutputCapture output;
    std::atomic<bool> ended{false};
    std::atomic<bool> claimed{true};
    std::atomic<std::uint32_t> took{0};
    std::thread waiter([&] {
        const std::uint32_t start = TimerServiceGetTimestamp();
        claimed = PlatformVIWaitForVehicleClaim(silent);
        took = TimerServiceGetTimestamp() - start;
        ended = true;
    });
    VIAPI_StopAll();
    EXPECT_TRUE(testsupport::WaitFor([&] { return ended.load(); }));
    waiter.join();
    VIAPI_StartRun();
    EXPECT_FALSE(claimed.load());
    EXPECT_LT(took.load(), 50u * 20u) << "the wait ended before its bound";
    EXPECT_FALSE(output.Contains("WARNING")) << "a stop is no time-out";
}

namespace {

// Tool 1 with a task of its own that draws through the application object it
// was handed, held in the middle of a restart until its end wait releases it
// (or, without one, until the test does after the message center has ended).
class HeldToolTask {
public:
    HeldToolTask()
    {
        Instance() = this;
        CToolTaskSetCommandEntry(TOOL_ID_OBD, &Entry);
        CToolTaskSetEndWait(TOOL_ID_OBD, &EndWait);
    }
    ~HeldToolTask()
    {
        Release();
        if (m_task.joinable())
            m_task.join();
        CToolTaskSetCommandEntry(TOOL_ID_OBD, nullptr);
        CToolTaskSetEndWait(TOOL_ID_OBD, nullptr);
        Instance() = nullptr;
    }
    void Release()
    {
        std::lock_guard guard(m_lock);
        m_released = true;
        m_signal.notify_all();
    }
    void Join()
    {
        if (m_task.joinable())
            m_task.join();
    }
    std::vector<std::string> Steps()
    {
        std::lock_guard guard(m_lock);
        return m_steps;
    }

private:
    static HeldToolTask*& Instance()
    {
        static HeldToolTask* instance = nullptr;
        return instance;
    }
    void Record(std::string step)
    {
        std::lock_guard guard(m_lock);
        m_steps.push_back(std::move(step));
    }
    static std::uint32_t Entry(std::uint32_t command, std::intptr_t a, std::intptr_t b)
    {
        HeldToolTask& self = *Instance();
        if (command == TOOL_CMD_SET_ATTRIBUTE && a == TOOL_ATTR_VI_OBJECT)
            self.m_task = std::thread(&HeldToolTask::Body, &self, reinterpret_cast<PlatformVIKX3*>(b));
        if (command == TOOL_CMD_CLOSE)
            self.Record("close");
        return 1;
    }
    static bool EndWait(std::uint32_t timeoutMs)
    {
        HeldToolTask& self = *Instance();
        self.Record("end wait");
        self.Release();
        std::unique_lock lock(self.m_lock);
        return self.m_signal.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return self.m_ended; });
    }
    void Body(PlatformVIKX3* app)
    {
        {
            std::unique_lock lock(m_lock);
            m_signal.wait(lock, [this] { return m_released; });
        }
        // What a restarting tool does: it reaches into the application's
        // client. Freed, this is the use after free the sanitizer reports.
        const bool live = PlatformVIApp() == app;
        static_cast<void>(app->GetContext().runFlag.load());
        Record(live ? "drew through the live application" : "drew through a released application");
        std::lock_guard guard(m_lock);
        m_ended = true;
        m_signal.notify_all();
    }

    std::mutex m_lock;
    std::condition_variable m_signal;
    bool m_released = false;
    bool m_ended = false;
    std::vector<std::string> m_steps;
    std::thread m_task;
};

}  // namespace

// The message center stops while its tool's task is still busy restarting:
// it tells the tool to close and waits for that task before the application
// object, with its pool and client, is released.
TEST(PlatformVITaskTest, TheApplicationOutlivesAToolTaskCaughtMidRestart)
{
    const PlatformVISettings saved = g_PlatformVISettings;
    testsupport::OutputCapture output;
    HeldToolTask tool;
    // A stopped engine: the task comes to its end without a terminal.
    VIAPI_StopAll();
    std::thread messageCenter([] { PlatformVITaskEntry(nullptr); });
    messageCenter.join();
    EXPECT_EQ(PlatformVIApp(), nullptr);
    tool.Release();
    tool.Join();
    VIAPI_StartRun();
    g_PlatformVISettings = saved;
    EXPECT_EQ(tool.Steps(), (std::vector<std::string>{"close", "end wait", "drew through the live application"}));
    EXPECT_FALSE(output.Contains("did not end")) << output.Text();
}
