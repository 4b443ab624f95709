#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "DebugHistory/DebugHistory.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceMessages.hpp"
#include "IPC/ClientAssociation.hpp"
#include "IPC/IPCMessage.hpp"
#include "NetworkAccess/NetworkAccessDebugCommands.hpp"
#include "NetworkAccess/NetworkAccessLog.hpp"
#include "NetworkAccess/NetworkAccessMessages.hpp"
#include "NetworkAccess/NetworkAccessTask.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/SystemManagerStandIn.hpp"
#include "TestSupport/TaskThread.hpp"
#include "TestSupport/WaitFor.hpp"

namespace {

constexpr IPCId_T kNetAccessQueueId = 0x04030004;

// Searches the history text as it is now. Call it once the message count shows that the line has
// been written; a call made too early just returns false.
bool Logged(const std::string& line)
{
    return testsupport::HistoryText(NetworkAccessLog()).find(line) != std::string::npos;
}

// The task on its own thread under a stand-in system manager, started, with
// the business logic's sender to its queue.
class NetworkAccessTaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        NetworkAccessLog().ResetAndStart();
        driverThread = std::thread([this] { driver.Run(); });
        ASSERT_TRUE(testsupport::WaitFor([this] { return driver.GetState() >= IPC_TASK_INITIALIZED; }));
        task = std::make_unique<NetworkAccessTask>();
        thread = std::make_unique<testsupport::TaskThread>(*task);
        ASSERT_TRUE(testsupport::WaitFor([this] { return driver.GetSimpleDataConsumerListSize() == 3; }));
        driver.SendSimpleMessage(MT_TASK_START_COMMAND);
        ASSERT_TRUE(testsupport::WaitFor([this] { return task->GetState() == IPC_TASK_RUNNING; }));
    }

    void TearDown() override
    {
        QuitTask();
        driver.End();
        driverThread.join();
        task.reset();
    }

    void QuitTask()
    {
        // A test may already have quit the task, and googletest runs TearDown even when SetUp
        // stopped at a failed assertion, so a missing thread is a normal case here.
        if (!thread)
            return;
        driver.SendSimpleMessage(MT_TASK_QUIT_COMMAND);
        thread->Join();
        thread.reset();
        testsupport::WaitFor([this] { return driver.GetSimpleDataConsumerListSize() == 0; });
    }

    template <typename T>
    std::uint32_t Send(const T& message)
    {
        return businessLogic.SendMessage(&message, -1, 0);
    }

    testsupport::SystemManagerStandIn driver;
    std::thread driverThread;
    std::unique_ptr<NetworkAccessTask> task;
    std::unique_ptr<testsupport::TaskThread> thread;
    // Built with the fixture, before SetUp creates the task, so the queue need not exist until the
    // first send.
    ClientAssociation businessLogic{kNetAccessQueueId};
};

// No guidance sender ever waits on the gateway for long: a burst larger than
// its queue, sent with an endless time-out, goes through.
TEST_F(NetworkAccessTaskTest, ABurstLargerThanTheQueueCompletes)
{
    // At three times the depth the burst cannot fit into the queue, so it completes only if the
    // task keeps draining it. The logged value burst - 1 shows that the end of the burst arrived
    // too.
    const int burst = 3 * task->GetQueueDepth();
    for (int i = 0; i < burst; ++i) {
        auto m = IPCMakeMessage<RVXSettingMessage>(MT_QJU_CURVE_SENSITIVITY);
        m.Value = static_cast<std::uint16_t>(i);
        ASSERT_EQ(Send(m), SC_SUCCESS) << i;
    }
    EXPECT_TRUE(testsupport::WaitFor([&] { return task->GetMessageCount() == static_cast<std::uint32_t>(burst); }));
    EXPECT_TRUE(Logged("Got MT_QJU_CURVE_SENSITIVITY, value " + std::to_string(burst - 1)));
}

TEST_F(NetworkAccessTaskTest, KeepsGainAndDiagnosticSwitchAndCountsTrackData)
{
    auto gain = IPCMakeMessage<RVXSteeringGainMessage>(MT_RVX_SET_STEERING_GAIN);
    gain.Value = 200;
    ASSERT_EQ(Send(gain), SC_SUCCESS);
    auto diagnostics = IPCMakeMessage<DiagnosticSwitchMessage>(MT_ENG_HELMSURE_DIAGNOSTIC_MSG_STATE);
    diagnostics.Value = 1;
    ASSERT_EQ(Send(diagnostics), SC_SUCCESS);
    for (std::uint32_t type : {MT_GUIDANCE_TRACK_DATA, MT_GUIDANCE_TRACK_POSITION,
                               MT_GUIDANCE_ALTERNATE_TRACK_POSITION, MT_GUIDANCE_IG_CONTROL_DATA}) {
        auto update = IPCMakeMessage<IPCDataObjectUpdateMessage>(type);
        ASSERT_EQ(Send(update), SC_SUCCESS);
    }
    auto run = IPCMakeMessage<RunFunctionMessage>(MT_MA_RUN_FUNCTION);
    run.CommandCounter = 7;
    run.FunctionBit = 0x40;
    run.ValueCode = 3;
    run.Gear = -1;
    ASSERT_EQ(Send(run), SC_SUCCESS);

    // Seven sends: the gain, the diagnostic switch, four track updates and the run function.
    ASSERT_TRUE(testsupport::WaitFor([&] { return task->GetMessageCount() == 7; }));
    EXPECT_EQ(task->GetSteeringGain(), 200);
    EXPECT_EQ(task->GetDiagnosticState(), 1u);
    EXPECT_EQ(task->GetTrackDataCount(), 4u);
    EXPECT_TRUE(Logged("Got MT_RVX_SET_STEERING_GAIN, gain 200"));
    EXPECT_TRUE(Logged("diagnostic messages on"));
    EXPECT_TRUE(Logged("Got MT_MA_RUN_FUNCTION, counter 7 function 0x40 value code 3 gear -1"));
    // The per-fix messages are only counted.
    EXPECT_FALSE(Logged("MT_GUIDANCE_TRACK"));
}

// The headland-turn automation's state, which the tractor is to follow.
TEST_F(NetworkAccessTaskTest, LogsTheAutomationsState)
{
    struct StateChange {
        IPCMessageHeader header;
        std::uint32_t state;
        std::uint8_t settingsChanged;
        std::uint8_t pad[3];
    };
    // The 20-byte header, the 4-byte state, the flag byte and three padding bytes add up to 28.
    // The state directly behind the header is the value that the task logs.
    static_assert(sizeof(StateChange) == 28);
    auto state = IPCMakeMessage<StateChange>(MT_MA_STATE_CHANGE);
    state.state = 4;
    ASSERT_EQ(Send(state), SC_SUCCESS);
    ASSERT_TRUE(testsupport::WaitFor([&] { return task->GetMessageCount() == 1; }));
    EXPECT_TRUE(Logged("Got MT_MA_STATE_CHANGE, value 4"));
}

TEST_F(NetworkAccessTaskTest, CalibrationCommandsOpenStepAndCloseTheSession)
{
    // Builds a calibration message by copying the command body into its record. Command 0 is the
    // one that closes the session.
    auto command = [this](std::uint32_t cmd, std::uint8_t argument) {
        auto m = IPCMakeMessage<GuidanceCalibrationCommandMessage>(MT_COMP_QJ_CALIBRATION_COMMAND);
        CalibrationCommandBody body{};
        body.Command = cmd;
        body.Argument = argument;
        std::memcpy(m.Record, &body, sizeof body);
        return Send(m);
    };
    // Reading a history pauses it, so the task's count is what is waited on.
    ASSERT_EQ(command(1, 3), SC_SUCCESS);
    ASSERT_TRUE(testsupport::WaitFor([&] { return task->GetMessageCount() == 1; }));
    // Sequence 1 << 12, argument 3 << 8 and command 1 make 0x1301.
    EXPECT_TRUE(Logged("Calibration: command 1 argument 3 sequence 1, variable 14 = 0x1301"));
    ASSERT_EQ(command(0, 0), SC_SUCCESS);
    ASSERT_TRUE(testsupport::WaitFor([&] { return task->GetMessageCount() == 2; }));
    EXPECT_TRUE(Logged("Calibration: session closed"));
}

// The debug commands reach the task's transmit object while it exists and
// say so plainly when it does not.
TEST_F(NetworkAccessTaskTest, FakeRQMCommandsNeedTheTask)
{
    testsupport::OutputCapture capture;
    EXPECT_EQ(FakeRQMOn(), 0);
    EXPECT_EQ(capture.Text(), "Sending fake RQM messages to RVX is now on.\n\r");
    capture.Clear();
    EXPECT_EQ(FakeRQMOff(), 0);
    EXPECT_EQ(capture.Text(), "Sending fake RQM messages to RVX is now off.\n\r");
    EXPECT_TRUE(Logged("CCDTransmit: fake RQM messages on"));

    // The thread is joined before the task object is destroyed. With the object gone the commands
    // still return 0, and the output alone tells that there is nothing to switch.
    QuitTask();
    task.reset();
    capture.Clear();
    EXPECT_EQ(FakeRQMOn(), 0);
    EXPECT_EQ(FakeRQMOff(), 0);
    EXPECT_EQ(capture.Text(), "CCD transmit object not instantiated.\n\rCCD transmit object not instantiated.\n\r");
    capture.Clear();
    EXPECT_EQ(NAHelp(), 0);
    EXPECT_NE(capture.Text().find("fakeRQMon"), std::string::npos);
    EXPECT_NE(capture.Text().find("fakeRQMoff"), std::string::npos);
    EXPECT_NE(capture.Text().find("NAHelp"), std::string::npos);
}

// Once the task has quit its queue has no name any more: a sender looking it
// up gets "no such queue" at once instead of waiting for room that never comes.
TEST_F(NetworkAccessTaskTest, AfterQuitASendFailsAtOnce)
{
    auto gain = IPCMakeMessage<RVXSteeringGainMessage>(MT_RVX_SET_STEERING_GAIN);
    // This send succeeds while the task runs, so the later error comes from the quit and not from
    // the queue id or the message.
    ASSERT_EQ(Send(gain), SC_SUCCESS);
    QuitTask();
    ClientAssociation late(kNetAccessQueueId);
    EXPECT_EQ(late.SendMessage(&gain, -1, 0), SC_OBJ_NAME_GET_ERROR);
}

}  // namespace
