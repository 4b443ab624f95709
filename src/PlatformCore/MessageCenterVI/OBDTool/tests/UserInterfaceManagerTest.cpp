#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "OBDTool/CUserInterfaceManager.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"
#include "TestSupport/WaitFor.hpp"
#include "ToolFixture.hpp"

namespace {

using obdtest::Tool;

void Advance(std::uint32_t ms) { testsupport::SteppedTimerClock().Advance(ms); }

TEST(UserInterfaceManager, FirstResumeBuildsTheSortedNodeTableAndShowsTheChosenScreen)
{
    for (const std::uint16_t mask : {OBD_MASK_ADDRESSES, OBD_MASK_CODES}) {
        Tool tool;
        ASSERT_EQ(tool.Initialize(mask), 0u);
        EXPECT_FALSE(tool.Ui().IsSuspended());
        EXPECT_FALSE(tool.Ui().IsBusy());
        ASSERT_NE(tool.Ui().CurrentHandler(), nullptr);
        EXPECT_EQ(tool.Ui().CurrentHandler()->GetId(), mask == OBD_MASK_ADDRESSES ? 0u : 1u);
        const auto lines = tool.screens.Lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "FillNodeSelection ECU NOD"), lines.end());
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Initialize en"), lines.end());
        EXPECT_EQ(tool.screens.Count("SetBusy 1"), tool.screens.Count("SetBusy 0")) << "the busy cursor is let go";
        EXPECT_TRUE(tool.app->Events().IsOpen());
        ASSERT_EQ(tool.app->Nodes().Size(), 2u);
        EXPECT_EQ(tool.Node("NOD")->GetBus(), 1);
        EXPECT_EQ(tool.Node("ECU")->GetBus(), 0);
    }
}

// The engineering-mode gesture, fed with the addresses key (press and
// release) and the addresses list's long up press; each posted mode is
// handed back to the manager as the loop would.
TEST(UserInterfaceManager, EngineeringGesture)
{
    enum Kind { Press, Release, UpLong, Wait };
    struct Step {
        Kind kind;
        std::uint32_t ms;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::uint32_t> modes;
    } cases[] = {
        {"6 s first posts 2, then 4 s posts 0",
         {{Press, 0}, {Wait, 6000}, {Release, 0}, {Press, 0}, {Wait, 4000}, {Release, 0}},
         {2, 0}},
        {"4 s first does nothing and starts over",
         {{Press, 0}, {Wait, 4000}, {Release, 0}, {Press, 0}, {Wait, 5002}, {Release, 0}},
         {2}},
        {"exactly 5000 ms is not enough", {{Press, 0}, {Wait, 5000}, {Release, 0}}, {}},
        {"long up press while armed posts 1", {{Press, 0}, {Wait, 6000}, {Release, 0}, {UpLong, 0}}, {2, 1}},
        {"long up press unarmed does nothing", {{UpLong, 0}}, {}},
        {"a short hold while armed keeps it armed",
         {{Press, 0}, {Wait, 6000}, {Release, 0}, {Press, 0}, {Wait, 2000}, {Release, 0}, {UpLong, 0}},
         {2, 1}},
    };
    for (const Case& c : cases) {
        Tool tool;
        ASSERT_EQ(tool.Initialize(OBD_MASK_ADDRESSES), 0u);
        tool.Drain();  // the engine's reports of the first resume
        std::vector<std::uint32_t> modes;
        for (const Step& s : c.steps) {
            if (s.kind == Wait)
                Advance(s.ms);
            else if (s.kind == UpLong)
                tool.Ui().ProcessUserInterfaceEvents(Tool::Event(OBD_SOURCE_USER_INTERFACE, OBD_UI_UP_LONG_PRESS));
            else
                tool.Ui().ProcessMessageCenterEvents(
                    Tool::Event(OBD_SOURCE_MESSAGE_CENTER, OBD_MC_ADDRESSES_KEY, s.kind == Press ? 1 : 0));
            for (const OBDEvent_T& e : tool.Drain()) {
                ASSERT_EQ(e.source, std::uint32_t(OBD_SOURCE_USER_INTERFACE)) << c.name;
                ASSERT_EQ(e.code, OBD_UI_ENGINEERING_MODE) << c.name;
                modes.push_back(e.param1);
                tool.Ui().ProcessUserInterfaceEvents(e);
            }
        }
        EXPECT_EQ(modes, c.modes) << c.name;
        if (!c.modes.empty()) {
            EXPECT_EQ(tool.app->Diagnostics().GetEngineeringFlag(), c.modes.back() != 0) << c.name;
        }
    }
}

TEST(UserInterfaceManager, LeavePromptShowsOnceAndNotAgainFor120Seconds)
{
    Tool tool;
    ASSERT_EQ(tool.Initialize(OBD_MASK_ADDRESSES), 0u);
    auto status = [&](std::uint32_t master, std::uint32_t mask) {
        tool.Ui().ProcessMessageCenterEvents(Tool::Event(OBD_SOURCE_MESSAGE_CENTER, OBD_MC_VT_STATUS, master, mask));
    };
    const auto prompts = [&] { return tool.screens.Count("ShowLeavePrompt"); };

    status(0x90, 1000);
    EXPECT_EQ(prompts(), 0u) << "nothing to leave without a connection";
    ASSERT_EQ(tool.app->Diagnostics().SelectBus(1), 0u);
    ASSERT_EQ(tool.app->Diagnostics().ConnectNode(tool.Node("NOD")), 0u);
    status(0x81, OBD_MASK_ADDRESSES);
    EXPECT_EQ(prompts(), 0u) << "the tool's own mask";
    status(0x81, 1000);
    EXPECT_EQ(prompts(), 1u) << "the message center's working set on another mask";
    status(0x90, 1000);
    EXPECT_EQ(prompts(), 1u) << "shown once";
    tool.screens.Clear();
    tool.Ui().ProcessUserInterfaceEvents(Tool::Event(OBD_SOURCE_USER_INTERFACE, OBD_UI_STAY_CONNECTED));
    EXPECT_EQ(tool.screens.Count("ShowCurrentMask"), 1u);
    EXPECT_FALSE(tool.Ui().LeavePromptShown());
    Advance(119000);
    status(0x90, 1000);
    EXPECT_EQ(prompts(), 0u);
    Advance(1002);
    status(0x90, 1000);
    EXPECT_EQ(prompts(), 1u) << "120 s after staying";
}

// The prompt is about this tool's own connection: not while it has no
// controller, nor once it is hidden and Network Info holds the shared
// engine with a node of its own; an answer to a prompt left over from
// before the hiding does not bring the tool back.
TEST(UserInterfaceManager, NoLeavePromptForTheEngineOfAnotherToolOrWhileHidden)
{
    Tool tool;
    ASSERT_EQ(tool.Initialize(OBD_MASK_ADDRESSES), 0u);
    auto status = [&](std::uint32_t master, std::uint32_t mask) {
        tool.Ui().ProcessMessageCenterEvents(Tool::Event(OBD_SOURCE_MESSAGE_CENTER, OBD_MC_VT_STATUS, master, mask));
    };
    const auto prompts = [&] { return tool.screens.Count("ShowLeavePrompt"); };
    ASSERT_EQ(tool.app->Diagnostics().SelectBus(1), 0u);
    tool.port.state = OBDTE_STATE_ADDRESS_VIEW;
    status(0x90, 1000);
    EXPECT_EQ(prompts(), 0u) << "the engine is busy but the tool holds no controller";

    ASSERT_EQ(tool.app->Diagnostics().ConnectNode(tool.Node("NOD")), 0u);
    status(0x81, OBD_MASK_ADDRESSES);
    EXPECT_EQ(prompts(), 0u);
    ASSERT_EQ(tool.Ui().ProcessMessageCenterEvents(Tool::Event(OBD_SOURCE_MESSAGE_CENTER, OBD_MC_SUSPEND)), 0u);
    ASSERT_TRUE(tool.Ui().IsSuspended());
    tool.port.state = OBDTE_STATE_ADDRESS_VIEW;  // Network Info's own session
    tool.screens.Clear();
    for (const std::uint32_t mask : {1000u, 2000u, 0xFFFFu})
        for (const std::uint32_t master : {0x81u, 0x90u})
            status(master, mask);
    EXPECT_EQ(prompts(), 0u);
    for (const std::uint32_t code : {OBD_UI_STAY_CONNECTED, OBD_UI_END_CONNECTION}) {
        tool.Ui().ProcessUserInterfaceEvents(Tool::Event(OBD_SOURCE_USER_INTERFACE, code));
        EXPECT_EQ(tool.screens.Count("ShowCurrentMask"), 0u) << code;
        EXPECT_EQ(tool.Ui().CurrentHandler(), nullptr) << code;
        EXPECT_TRUE(tool.Ui().IsSuspended()) << code;
    }
}

TEST(UserInterfaceManager, EndingTheConnectionFromThePromptReturnsToTheAddresses)
{
    Tool tool;
    ASSERT_EQ(tool.Initialize(OBD_MASK_CODES), 0u);
    ASSERT_EQ(tool.app->Diagnostics().SelectBus(1), 0u);
    ASSERT_EQ(tool.app->Diagnostics().ConnectNode(tool.Node("NOD")), 0u);
    tool.Ui().ProcessMessageCenterEvents(Tool::Event(OBD_SOURCE_MESSAGE_CENTER, OBD_MC_VT_STATUS, 0x90, 1000));
    ASSERT_TRUE(tool.Ui().LeavePromptShown());
    tool.screens.Clear();
    tool.Ui().ProcessUserInterfaceEvents(Tool::Event(OBD_SOURCE_USER_INTERFACE, OBD_UI_END_CONNECTION));
    EXPECT_FALSE(tool.Ui().LeavePromptShown());
    ASSERT_NE(tool.Ui().CurrentHandler(), nullptr);
    EXPECT_EQ(tool.Ui().CurrentHandler()->GetId(), 0u);
    // The trouble-code handler takes its node list away; the addresses
    // handler, activated again, resets the node selection, and on entering
    // shows its mask without a list and offers the node selection.
    EXPECT_EQ(tool.screens.Lines(),
              (std::vector<std::string>{"EnableNodeSelection 0", "SetBusy 1", "CloseCodeDetails",
                                        "EnableAllCodesButton 0", "ShowNodeList 0", "EnableNodeSelection 0",
                                        "ResetNodeSelection", "ShowModeIndicator 0", "ShowAddressList 0",
                                        "ShowCurrentMask", "EnableNodeSelection 1", "EnableNodeSelection 1",
                                        "SetBusy 0"}));
}

TEST(UserInterfaceManager, AddressClaimReturnsToTheAddressesScreenOutsideTheSubMenus)
{
    for (const int state : {OBDTE_STATE_ADDRESS_VIEW, OBDTE_STATE_READ_ONLY_SUBMENU, OBDTE_STATE_EDITABLE}) {
        Tool tool;
        ASSERT_EQ(tool.Initialize(OBD_MASK_CODES), 0u);
        ASSERT_EQ(tool.app->Diagnostics().SelectBus(1), 0u);
        ASSERT_EQ(tool.app->Diagnostics().ConnectNode(tool.Node("NOD")), 0u);
        tool.port.Report(state);
        tool.Drain();
        tool.screens.Clear();
        tool.Ui().ProcessMessageCenterEvents(Tool::Event(OBD_SOURCE_MESSAGE_CENTER, OBD_MC_ADDRESS_CLAIMED, 1));
        const bool inSubMenu = state != OBDTE_STATE_ADDRESS_VIEW;
        EXPECT_EQ(tool.screens.Count("ShowRestartMessage 1"), inSubMenu ? 0u : 1u) << state;
        EXPECT_EQ(tool.Ui().RestartRequested(), inSubMenu) << state;
        if (inSubMenu) {
            // The next state report outside the sub-menus does it.
            tool.port.Report(OBDTE_STATE_ADDRESS_VIEW);
            EXPECT_EQ(tool.Ui().ProcessEngineEvents(Tool::State(OBDTE_STATE_ADDRESS_VIEW)), 0u);
            EXPECT_EQ(tool.screens.Count("ShowRestartMessage 1"), 1u) << state;
        }
        EXPECT_EQ(tool.app->GetCurrentMask(), OBD_MASK_ADDRESSES);
        ASSERT_NE(tool.Ui().CurrentHandler(), nullptr);
        EXPECT_EQ(tool.Ui().CurrentHandler()->GetId(), 0u);
        EXPECT_FALSE(tool.Ui().IsSuspended());
        EXPECT_FALSE(tool.app->Diagnostics().NodeSelected()) << "the connection is ended";
    }
}

TEST(UserInterfaceManager, EngineStoppedUnderTheToolIsAFailure)
{
    Tool tool;
    ASSERT_EQ(tool.Initialize(OBD_MASK_ADDRESSES), 0u);
    EXPECT_EQ(tool.Ui().ProcessEngineEvents(Tool::State(OBDTE_STATE_FAILED)), OBD_ERR_ENGINE);
    EXPECT_EQ(tool.Ui().ProcessEngineEvents(Tool::State(OBDTE_STATE_NODE_LIST)), 0u);
}

// The node whose address was lost is the engine's own when it belongs to
// the selected bus: the engine takes the new address.
TEST(UserInterfaceManager, AddressLossOfTheSelectedBusNodeReachesTheEngine)
{
    struct Case {
        std::uint32_t node;
        bool passed;
    } cases[] = {{1, true}, {0, false}};
    for (const Case& c : cases) {
        Tool tool;
        ASSERT_EQ(tool.Initialize(OBD_MASK_ADDRESSES), 0u);
        ASSERT_EQ(tool.app->Diagnostics().GetSelectedBus(), 1);
        tool.Ui().ProcessMessageCenterEvents(
            Tool::Event(OBD_SOURCE_MESSAGE_CENTER, OBD_MC_ADDRESS_LOST, c.node, 0x9A));
        const auto calls = tool.port.Calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "SetSourceAddress 154"), c.passed ? 1 : 0) << c.node;
    }
}

TEST(UserInterfaceManager, QuitEndsTheLoopAndLaterEventsStayUnread)
{
    Tool tool;
    CQueue<OBDEvent_T>& q = tool.app->Events();
    ASSERT_TRUE(q.Create(100));
    q.SetOpen(true);
    ASSERT_TRUE(q.Post(Tool::Event(OBD_SOURCE_MESSAGE_CENTER, OBD_MC_REBUILD_TABLES)));
    ASSERT_TRUE(q.Post(Tool::Event(OBD_SOURCE_MESSAGE_CENTER, OBD_MC_QUIT)));
    ASSERT_TRUE(q.Post(Tool::Event(OBD_SOURCE_MESSAGE_CENTER, OBD_MC_LANGUAGE, 'd', 'e')));
    EXPECT_EQ(tool.Ui().Run(), 0u);
    EXPECT_TRUE(tool.Ui().RebuildRequested()) << "events before the quit are handled";
    EXPECT_FALSE(q.IsOpen());
    OBDEvent_T left;
    ASSERT_TRUE(q.Receive(left, false));
    EXPECT_EQ(left.code, std::uint32_t(OBD_MC_LANGUAGE));
}

// A queue gone (as at the program's end, when the OS wrapper lets go of
// its queues) ends the loop instead of failing its wait over and over.
TEST(UserInterfaceManager, ALostQueueEndsTheLoop)
{
    Tool tool;
    std::atomic<bool> ended{false};
    std::thread loop([&] {
        tool.Ui().Run();
        ended = true;
    });
    const bool returned = testsupport::WaitFor([&] { return ended.load(); });
    EXPECT_TRUE(returned);
    if (returned)
        loop.join();
    else
        loop.detach();
}

}  // namespace
