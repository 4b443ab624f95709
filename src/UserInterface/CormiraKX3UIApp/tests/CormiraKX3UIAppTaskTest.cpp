#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CormiraKX3UIApp/CormiraKX3UIAppTask.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXTaskDataAccess.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "RecordedTerminal.hpp"
#include "TestSupport/HistoryEnvironment.hpp"
#include "TimerService/TimerService.hpp"
#include "CormiraKX3UIApp/Coordinators/KXSetupCoordinator.hpp"
#include "UISupport/UICommandRouter.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIPageManager.hpp"

namespace {

const auto* const g_histories = ::testing::AddGlobalTestEnvironment(new testsupport::HistoryEnvironment);

using Bytes = std::vector<std::uint8_t>;

// The task driven by hand on the test's thread, as its loop would drive it.
class DrivenTask : public CormiraKX3UIAppTask {
public:
    using CormiraKX3UIAppTask::AppsDataIsNotSafeToUse;
    using CormiraKX3UIAppTask::AppsDataIsReadyToUse;
    using CormiraKX3UIAppTask::CormiraKX3UIAppTask;
    using CormiraKX3UIAppTask::InitializeTask;
    using CormiraKX3UIAppTask::Quit;
    using CormiraKX3UIAppTask::Start;

    // Whatever waits on the queue, each message as the loop hands it on.
    std::vector<Bytes> Serve()
    {
        std::vector<Bytes> taken;
        std::uint8_t buffer[kLargestMessage];
        int n = 0;
        while ((n = MsgQReceive(GetQueueId(), buffer, sizeof buffer, 0)) >= 0) {
            taken.emplace_back(buffer, buffer + n);
            const IPCMessage message(buffer, std::size_t(n));
            if (AcceptMessage(&message))
                ProcessMessage(message);
        }
        return taken;
    }
};

std::vector<Bytes> g_traced;
void Trace(const IPCMessage& message) { g_traced.emplace_back(message.Bytes(), message.Bytes() + message.Size()); }

void SetFlag(CompMask_T bits, std::uint32_t flag)
{
    SyncComponent::SetSyncFlag(CompMaskLow(bits), CompMaskHigh(bits), flag);
}

class UIAppTask : public ::testing::Test {
protected:
    static constexpr CompMask_T kAwaited = COMP_DISPLAY_SERVICES | COMP_BDC_SETUP_TASK | COMP_CSDR_BL_TASK;

    void SetUp() override
    {
        ASSERT_TRUE(terminal.Ready());
        ASSERT_EQ(TimerServiceInit(), 0u);
        GetSyncComponent();
        SetFlag(kAwaited, SYNC_FLAG_INITIALIZED);
        g_traced.clear();
        KXGeneralCoordinator::SetStatisticsSource([] { return FSMediaStats{1, 500u << 20, 1000u << 20, 50}; });
        task.InitializeTask();
        ASSERT_NE(task.GetQueueId(), 0u);
    }
    void TearDown() override
    {
        task.Quit();
        KXGeneralCoordinator::SetStatisticsSource(nullptr);
        CommandRouterClearSubscribers();
        TimerServiceExit();
    }
    void Start()
    {
        SetFlag(kAwaited, SYNC_FLAG_RUNNING);
        task.Start();
    }
    void Advance(std::uint32_t ms) { terminal.Clock().Advance(ms); }

    uisupport_test::RecordedTerminal terminal;
    UIHandlerRouter router;
    DrivenTask task{router, &Trace};
};

TEST_F(UIAppTask, AUISupportMessageBeforeTheStartComesBackEvery50msAndIsRoutedAfterIt)
{
    TheUICommandRouter().SendPageEvent(UI_PAGE_WORKING_SET_ACTIVE, 256);
    const std::vector<Bytes> first = task.Serve();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(IPCMessage(first[0].data(), first[0].size()).Type(), UISupportMessage);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Advance(48);
        EXPECT_TRUE(task.Serve().empty());
        Advance(2);
        // The timer's expiry, then the message again.
        const std::vector<Bytes> again = task.Serve();
        ASSERT_EQ(again.size(), 2u);
        EXPECT_EQ(again[1], first[0]);
    }
    EXPECT_TRUE(g_traced.empty());
    ASSERT_EQ(KXMainCoordinator::Instance(), nullptr);

    Start();
    ASSERT_NE(KXMainCoordinator::Instance(), nullptr);
    EXPECT_FALSE(KXMainCoordinator::Instance()->GetUICoordinator().IsOwnWorkingSetActive());
    const std::vector<Bytes> routed = task.Serve();
    ASSERT_FALSE(routed.empty());
    EXPECT_EQ(routed[0], first[0]);
    EXPECT_TRUE(KXMainCoordinator::Instance()->GetUICoordinator().IsOwnWorkingSetActive());
    ASSERT_FALSE(g_traced.empty());
    EXPECT_EQ(g_traced[0], first[0]);
    // Nothing comes back once it was routed.
    Advance(100);
    for (const Bytes& bytes : task.Serve())
        EXPECT_NE(IPCMessage(bytes.data(), bytes.size()).Type(), UISupportMessage);
}

TEST_F(UIAppTask, AFailedSetupLoadReportedBeforeTheStartIsShownAfterIt)
{
    Bytes report(92, 0);
    const std::uint32_t type = 0x020100B5, length = 92, bits = 1, status = 35;
    std::memcpy(report.data(), &type, 4);
    std::memcpy(report.data() + 4, &length, 4);
    std::memcpy(report.data() + 20, &bits, 4);
    std::memcpy(report.data() + 24, &status, 4);
    ASSERT_EQ(MsgQSend(task.GetQueueId(), report.data(), length, 0), 0);
    task.Serve();
    Advance(50);
    task.Serve();
    EXPECT_TRUE(g_traced.empty());
    Start();
    task.Serve();
    ASSERT_FALSE(g_traced.empty());
    EXPECT_EQ(g_traced[0], report);
    EXPECT_EQ(TheUIPageManager().GetVisiblePage(), MaskManagerFindPage("NoSetupDataOldNRVSoftwareAlarm"));
}

// The recording source task hands its last source to the task the moment it
// registers, before the start, and sends it again only when it changes: kept
// until the start, it still completes the setup.
TEST_F(UIAppTask, ARecordingSourceReportedBeforeTheStartReachesTheSetupCoordinatorAfterIt)
{
    Bytes report(24, 0);
    const std::uint32_t type = 0x02010042, length = 24, manual = 1;
    std::memcpy(report.data(), &type, 4);
    std::memcpy(report.data() + 4, &length, 4);
    std::memcpy(report.data() + 20, &manual, 4);
    ASSERT_EQ(MsgQSend(task.GetQueueId(), report.data(), length, 0), 0);
    task.Serve();
    Advance(50);
    task.Serve();
    EXPECT_TRUE(g_traced.empty());
    Start();
    task.Serve();
    ASSERT_FALSE(g_traced.empty());
    EXPECT_EQ(g_traced[0], report);
    EXPECT_EQ(KXMainCoordinator::Instance()->GetSetupCoordinator().GetRecordingSourceA(), manual);
}

TEST_F(UIAppTask, WhatTheRouterTakesNeverReachesTheCoordinators)
{
    Start();
    KXMainCoordinator& main = *KXMainCoordinator::Instance();
    std::vector<KXMember> offered;
    main.SetDispatchObserver([&](KXMember member, const IPCMessage&) { offered.push_back(member); });
    TheUICommandRouter().SendPageEvent(UI_PAGE_WORKING_SET_INACTIVE, 256);
    task.Serve();
    EXPECT_TRUE(offered.empty());
    EXPECT_FALSE(main.GetUICoordinator().IsOwnWorkingSetActive());
}

TEST_F(UIAppTask, TheGuidancePagesQueueIsTheTasksOwnAndItsMessagesReachTheGuidanceCoordinator)
{
    EXPECT_EQ(MsgQFindByName("GdUILogicQ"), task.GetQueueId());
    EXPECT_EQ(MsgQFindByName("UIKX3Task"), task.GetQueueId());
    Start();
    std::vector<KXMember> offered;
    KXMainCoordinator::Instance()->SetDispatchObserver(
        [&](KXMember member, const IPCMessage&) { offered.push_back(member); });
    // A headland sequence record, longer than anything "UIKX3Task" gets.
    Bytes update(688, 0);
    const std::uint32_t header[] = {0x02030008, 688};
    std::memcpy(update.data(), header, sizeof header);
    ASSERT_EQ(MsgQSend(MsgQFindByName("GdUILogicQ"), update.data(), std::uint32_t(update.size()), 0), 0);
    task.Serve();
    EXPECT_EQ(offered, std::vector<KXMember>{KXMember::Guidance});
    ASSERT_EQ(g_traced.size(), 1u);
    EXPECT_EQ(g_traced[0], update);
}

TEST_F(UIAppTask, TheGpsDataSubscriptionLastsWhileTheAppsDataAreInUse)
{
    std::uint32_t gps = MsgQFindByName("AcGpsDecodeQ");
    if (gps == 0) {
        gps = MsgQCreate(50, 64);
        MsgQSetName(gps, "AcGpsDecodeQ");
    }
    Start();
    const auto next = [&] {
        IPCDataRegistrationMessage reg{};
        EXPECT_GT(MsgQReceive(gps, &reg, sizeof reg, 0), 0);
        return reg;
    };
    task.AppsDataIsReadyToUse();
    const IPCDataRegistrationMessage registered = next();
    EXPECT_EQ(registered.BasicMessage.Header.MessageType, MT_REGISTER_FOR_COMMON_DATA_UPDATES);
    EXPECT_EQ(registered.ConsumerQueueId, task.GetQueueId());
    EXPECT_EQ(registered.SubscribedType, 0x020100ADu);
    EXPECT_EQ(registered.MinimumPeriod, 900u);

    KXMainCoordinator::Instance()->GetGeneralCoordinator().GetMainPage().SetTaskDataReady(true);
    task.AppsDataIsNotSafeToUse();
    const IPCDataRegistrationMessage unregistered = next();
    EXPECT_EQ(unregistered.BasicMessage.Header.MessageType, MT_UNREGISTER_FOR_COMMON_DATA_UPDATES);
    EXPECT_EQ(unregistered.SubscribedType, 0x020100ADu);
    EXPECT_FALSE(KXMainCoordinator::Instance()->GetGeneralCoordinator().GetMainPage().IsTaskDataReady());
}

TEST_F(UIAppTask, TheTaskDataDatabaseServesTheCoordinatorsFromTheStartUntilTheQuit)
{
    EXPECT_NE(&KXTaskDataAccess::Get(), &KXTaskDataAccess::Database());
    Start();
    EXPECT_EQ(&KXTaskDataAccess::Get(), &KXTaskDataAccess::Database());
    task.Quit();
    EXPECT_NE(&KXTaskDataAccess::Get(), &KXTaskDataAccess::Database());
    // The unavailable one: nothing is stored.
    EXPECT_FALSE(KXTaskDataAccess::Get().NewCustomer("Hill", BDC_ERID::FromWords(0, 0, 0, 9)));
}

TEST_F(UIAppTask, QuitBeforeTheStartDeletesNothing)
{
    task.Quit();
    EXPECT_EQ(KXMainCoordinator::Instance(), nullptr);
    EXPECT_EQ(task.GetState(), IPC_TASK_QUIT);
}

}  // namespace
