#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IPC/IPCAppsDataStatusTaskBase.hpp"
#include "IPC/SyncComponent.hpp"
#include "IPCTestSupport.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TestSupport/WaitFor.hpp"

namespace {

using ipctest::LogCapture;
using ipctest::TaskThread;
using ipctest::TestDriver;
using testsupport::WaitFor;

constexpr std::uint32_t MT_TEST_APP = 0x02050500;

class AppsDataTask : public IPCAppsDataStatusTaskBase {
public:
    AppsDataTask() : IPCAppsDataStatusTaskBase(COMP_CSDR_BL_TASK, 50, 0, "AcCsdrUiQ", -1, 128) {}

    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_calls;
    }

protected:
    void AppsDataIsReadyToUse() override { Record("ready"); }
    void AppsDataIsLoaded() override { Record("loaded"); }
    void AppsDataIsNotSafeToUse() override
    {
        Record("notSafe");
        IPCAppsDataStatusTaskBase::AppsDataIsNotSafeToUse();
    }
    void AppsDataNotLoaded() override { Record("notLoaded"); }
    void ProcessMessage(const IPCMessage& message) override
    {
        if (message.Type() == MT_TEST_APP)
            Record("app");
        else
            IPCAppsDataStatusTaskBase::ProcessMessage(message);
    }

private:
    void Record(const char* what)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_calls.emplace_back(std::string(what) + "/" + std::to_string(GetAppsDataState()) + "/" +
                             std::to_string(GetAppsDataReason()));
    }
    std::mutex m_lock;
    std::vector<std::string> m_calls;
};

CompMask_T Flag(std::uint32_t flag) { return SyncComponent::GetSyncFlag(flag); }

void Announce(TestDriver& driver, std::uint32_t state, std::uint32_t reason)
{
    auto msg = IPCMakeMessage<IPCAppsDataAvailabilityMessage>(MT_SYS_MGR_APPSDATA_AVAILABILITY);
    msg.State = state;
    msg.Reason = reason;
    ASSERT_EQ(driver.PublishSimpleData(&msg, 3000, 0), SC_SUCCESS);
}

TEST(IPCAppsDataStatusTaskBase, FollowsTheAvailabilityBroadcastAndReportsItsUse)
{
    GetSyncComponent();
    LogCapture log;
    TestDriver driver;
    TaskThread driverThread(driver);
    ASSERT_TRUE(WaitFor([&] { return driver.GetQueueId() != 0; }));

    AppsDataTask task;
    TaskThread taskThread(task);
    // Three task commands and the availability.
    ASSERT_TRUE(WaitFor([&] { return driver.GetSimpleDataConsumerListSize() == 4; }));
    // The flag follows the last registration on the task's own thread.
    EXPECT_TRUE(WaitFor([] { return (Flag(SYNC_FLAG_USES_APPS_DATA) & COMP_CSDR_BL_TASK) != 0; }));
    EXPECT_EQ(task.GetAppsDataState(), 3) << "nothing loaded until told";

    // Not started yet: the availability is handled, an application message is not.
    IPCMessageHeader app{MT_TEST_APP, 20, 0, 0, 0};
    ASSERT_EQ(MsgQSend(task.GetQueueId(), &app, 20, MSGQ_WAIT_FOREVER), 0);
    Announce(driver, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return (Flag(SYNC_FLAG_APPS_DATA_IN_USE) & COMP_CSDR_BL_TASK) != 0; }));
    EXPECT_EQ(task.Calls(), std::vector<std::string>{"ready/0/0"});
    EXPECT_EQ(log.CountContaining("0x02050500 from 0 rejected"), 1u);

    driver.SendSimpleMessage(MT_TASK_START_COMMAND);
    ASSERT_TRUE(WaitFor([&] { return task.GetState() == IPC_TASK_RUNNING; }));
    Announce(driver, 1, 0);
    Announce(driver, 2, 5);  // forced unload
    Announce(driver, 3, 6);  // ignition off
    Announce(driver, 7, 2);
    const std::string invalid = "Severe Log|IPC: ERROR - Invalid state (7) in HandleAppsDataAvailableMessage.\n";
    ASSERT_TRUE(WaitFor([&] { return log.Contains(invalid); }));
    EXPECT_EQ(task.Calls(), (std::vector<std::string>{"ready/0/0", "loaded/1/0", "notSafe/2/5", "notLoaded/3/6"}));
    EXPECT_EQ(Flag(SYNC_FLAG_APPS_DATA_IN_USE) & COMP_CSDR_BL_TASK, 0u) << "cleared on unloading";
    EXPECT_EQ(task.GetAppsDataState(), 7);
    EXPECT_EQ(task.GetAppsDataReason(), 2u);

    driver.SendSimpleMessage(MT_TASK_QUIT_COMMAND);
    taskThread.Join();
    EXPECT_EQ(Flag(SYNC_FLAG_USES_APPS_DATA) & COMP_CSDR_BL_TASK, 0u);
    ASSERT_TRUE(WaitFor([&] { return driver.GetSimpleDataConsumerListSize() == 0; }));
    driver.End();
}

}  // namespace
