#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "CANController/VirtualCanBus.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISO11783/ISOStack.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTCanNodes.hpp"
#include "PlatformVT/VTPowerManager.hpp"
#include "PlatformVT/VTServiceMessages.hpp"
#include "SystemManager/SysMgrStates.hpp"
#include "VTCanFixture.hpp"
#include "VTPumpTap.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kVtAddress = 38;
constexpr std::uint8_t kTractor = 0x25;
constexpr std::uint32_t kMaintainPowerFromVt = 0x18FE4700u | kVtAddress;  // priority 6, PGN 65095

// The system manager as the test scripts it.
std::atomic<std::uint32_t> g_state{POWER_STATE_NORMAL};
std::atomic<bool> g_sleepRequest{false};
std::atomic<bool> g_windingDown{false};

const VTPowerSystem kScript{[] { return g_state.load(); }, [] { return g_sleepRequest.load(); },
                            [] { return g_windingDown.load(); }};

bool StatusRunning() { return (SyncComponent::GetSyncFlag(SYNC_FLAG_RUNNING) & COMP_VT_STATUS) != 0; }

// The terminal's nodes on the stack, its first stage read by a recorder, a
// tractor on the implement bus, and a power manager polled by hand.
class PowerManagerTest : public VTCanFixture {
protected:
    void SetUp() override
    {
        VTCanFixture::SetUp();
        Settings(kVTCanSettings);
        ASSERT_TRUE(TheVT().GetHandConnection().Initialize("VTHandConPower", 64, 8));
        recorder = std::make_unique<VTPumpTap>(TheVT().GetHandConnection());
        Init();
        peer->Send(0x18EEFF00u | kTractor, {0x01, 0x00, 0x60, 0x55, 0x00, 0x82, 0x00, 0xA0});
        StackPasses();
        ASSERT_NE(ISOFindNodeByAddress(kTractor, 1, 0), ISO_NO_NODE);
        g_state = POWER_STATE_NORMAL;
        g_sleepRequest = false;
        g_windingDown = false;
        GetSyncComponent();
        SyncComponent::SetSyncFlag(CompMaskLow(COMP_VT_STATUS), CompMaskHigh(COMP_VT_STATUS), SYNC_FLAG_RUNNING);
        peer->TakeAll();
        // The count of requests heard lives as long as the program: earlier
        // tests may have left it above 0.
        countBefore = VTCanGetMaintainPowerCount();
    }
    void TearDown() override
    {
        SyncComponent::ResetSyncFlag(CompMaskLow(COMP_VT_STATUS), CompMaskHigh(COMP_VT_STATUS), SYNC_FLAG_RUNNING);
        peer.reset();
        recorder.reset();
        VTCanFixture::TearDown();
        TheVT().GetHandConnection().Close();
    }

    // One poll; the notices it posted as {state, power reset}, and how many
    // Maintain Power requests it sent.
    struct Poll {
        std::vector<std::pair<int, int>> notices;
        std::size_t maintainPower = 0;
    };
    // onChange: the step the status thread takes when woken between polls.
    Poll Step(bool onChange = false)
    {
        if (onChange)
            manager.StepIfStateChanged();
        else
            manager.Step();
        StackPasses();
        Poll poll;
        for (const std::unique_ptr<VTMessage>& message : recorder->TakeAll()) {
            if (message == nullptr) {
                ADD_FAILURE() << "the marker never came";
                break;
            }
            const VTPumpTap::Posted posted = VTPumpTap::Copy(*message);
            EXPECT_EQ(posted.bytes.size(), 8u);
            EXPECT_EQ(posted.bytes[0], 0x29);
            EXPECT_EQ(posted.kind, VT_MSG_KIND_PROPRIETARY);
            poll.notices.emplace_back(posted.bytes[1], posted.bytes[2]);
        }
        for (const CanWireFrame& f : peer->TakeAll())
            if (f.id == kMaintainPowerFromVt) {
                EXPECT_EQ(Bytes(f.data.begin(), f.data.begin() + f.length),
                          (Bytes{0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
                ++poll.maintainPower;
            }
        return poll;
    }
    using Notices = std::vector<std::pair<int, int>>;

    // Entering sleep pending forgets the count seen, so a count left from
    // requests heard before reads as a new request at the first poll; that
    // poll is not quiet.
    void FirstPollAfterEntry(bool onChange = false)
    {
        if (countBefore == 0)
            return;
        if (onChange) {
            EXPECT_TRUE(Step(true).notices.empty());
        }
        const Poll first = Step();
        EXPECT_TRUE(first.notices.empty());
        ASSERT_TRUE(StatusRunning());
    }

    void TractorKeepsPower()
    {
        // ISO 11783-9 Maintain Power, byte 1 bits 8-7 = 01: keep ECU power.
        peer->Send(0x18FE4700u | kTractor, {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
        StackPasses();
    }

    std::uint32_t countBefore = 0;
    std::unique_ptr<VTPumpTap> recorder;
    std::unique_ptr<VirtualCanPeer> peer = std::make_unique<VirtualCanPeer>(1);
    VTPowerManager manager{kScript};
};

// Woken between its polls, the manager follows a change of the power state
// at once, and only a change: such steps neither post again nor count
// towards the quiet time, which only the polls measure.
TEST_F(PowerManagerTest, AChangeIsFollowedAtOnceAndOnlyPollsCountTheQuiet)
{
    EXPECT_TRUE(Step(true).notices.empty());
    g_state = POWER_STATE_SLEEP_PEND;
    g_windingDown = true;
    const Poll entry = Step(true);
    EXPECT_EQ(entry.notices, (Notices{{1, 0}}));
    EXPECT_EQ(entry.maintainPower, 1u);
    FirstPollAfterEntry(true);
    for (int poll = 1; poll <= 9; ++poll) {
        SCOPED_TRACE(poll);
        const Poll between = Step(true);
        EXPECT_TRUE(between.notices.empty());
        EXPECT_EQ(between.maintainPower, 0u);
        EXPECT_TRUE(Step().notices.empty());
        ASSERT_TRUE(StatusRunning());
    }
    EXPECT_TRUE(Step(true).notices.empty());
    ASSERT_TRUE(StatusRunning()) << "a step between polls counted as quiet time";
    Step();
    EXPECT_FALSE(StatusRunning()) << "the tenth quiet poll";

    g_state = POWER_STATE_NORMAL;
    EXPECT_EQ(Step(true).notices, (Notices{{0, 0}}));
    EXPECT_TRUE(StatusRunning());
}

TEST_F(PowerManagerTest, SleepPendingAsksForPowerAndLetsGoWhenTheBusIsQuiet)
{
    EXPECT_TRUE(Step().notices.empty());

    // The key goes off; the system manager winds down.
    g_state = POWER_STATE_SLEEP_PEND;
    g_windingDown = true;
    Poll entry = Step();
    EXPECT_EQ(entry.notices, (Notices{{1, 0}}));
    EXPECT_EQ(entry.maintainPower, 1u);
    EXPECT_TRUE(quiet.Contains("VT: Sleep pending\n"));
    FirstPollAfterEntry();
    for (int poll = 1; poll <= 9; ++poll) {
        SCOPED_TRACE(poll);
        const Poll p = Step();
        EXPECT_TRUE(p.notices.empty());
        EXPECT_EQ(p.maintainPower, 1u);
        ASSERT_TRUE(StatusRunning());
    }
    EXPECT_EQ(Step().maintainPower, 1u);
    EXPECT_FALSE(StatusRunning()) << "the tenth quiet poll";
    g_windingDown = false;
    EXPECT_EQ(Step().maintainPower, 0u);

    // The sleep request comes late: one notice saying so, and only one.
    g_sleepRequest = true;
    EXPECT_EQ(Step().notices, (Notices{{1, 1}}));
    EXPECT_TRUE(Step().notices.empty());

    // Called off: running again. A new sleep-pending period without a sleep
    // in between reports no second power reset.
    g_state = POWER_STATE_NORMAL;
    EXPECT_EQ(Step().notices, (Notices{{0, 0}}));
    EXPECT_TRUE(StatusRunning());
    g_state = POWER_STATE_SLEEP_PEND;
    EXPECT_EQ(Step().notices, (Notices{{1, 0}}));

    // Sleep and wake-up: running again, and the next period may report a
    // power reset once more.
    g_state = POWER_STATE_SLEEP_IMMINENT;
    EXPECT_EQ(Step().notices, (Notices{{2, 0}}));
    g_state = POWER_STATE_SLEEP;
    EXPECT_EQ(Step().notices, (Notices{{3, 0}}));
    SyncComponent::ResetSyncFlag(CompMaskLow(COMP_VT_STATUS), CompMaskHigh(COMP_VT_STATUS), SYNC_FLAG_RUNNING);
    g_state = POWER_STATE_WAKEUP;
    EXPECT_EQ(Step().notices, (Notices{{4, 0}}));
    EXPECT_TRUE(StatusRunning());
    g_state = POWER_STATE_SLEEP_PEND;
    EXPECT_EQ(Step().notices, (Notices{{1, 1}}));
    EXPECT_EQ(VTCanGetMaintainPowerCount(), countBefore) << "its own requests are not counted";
}

TEST_F(PowerManagerTest, AnotherNodesRequestsKeepTheStatusRunning)
{
    g_state = POWER_STATE_SLEEP_PEND;
    EXPECT_EQ(Step().notices, (Notices{{1, 0}}));
    // The tractor asks once a second (every fifth poll) for half a minute.
    for (int poll = 1; poll <= 150; ++poll) {
        if (poll % 5 == 0)
            TractorKeepsPower();
        Step();
        ASSERT_TRUE(StatusRunning()) << poll;
    }
    // Then it stops: ten polls later the flag goes.
    for (int poll = 1; poll <= 9; ++poll) {
        Step();
        ASSERT_TRUE(StatusRunning()) << poll;
    }
    Step();
    EXPECT_FALSE(StatusRunning());
    EXPECT_EQ(VTCanGetMaintainPowerCount() - countBefore, 30u);
}

// A quit from sleep can bring a wake-up notice while the buses stay asleep
// for good; the terminal being stopped must still finish its message.
TEST_F(PowerManagerTest, AWakeUpWhileTheTerminalStopsDoesNotWaitForTheStack)
{
    ASSERT_FALSE(VTIsRunning());
    ISOSleep();
    std::atomic<bool> done{false};
    std::thread handler([&] {
        VT& vt = TheVT();
        vt.ResourceLock().Take();
        vt.OnPowerStateChanged(POWER_STATE_WAKEUP, false);
        vt.ResourceLock().Give();
        done = true;
    });
    const bool finished = testsupport::WaitFor([&] {
        clock.Advance(50);
        return done.load();
    });
    // A handler still waiting ends once the stack is back and time moves.
    ISOWake();
    testsupport::WaitFor([&] {
        clock.Advance(50);
        StackPasses();
        return done.load();
    }, std::chrono::seconds(60));
    handler.join();
    EXPECT_TRUE(finished);
}

}  // namespace
