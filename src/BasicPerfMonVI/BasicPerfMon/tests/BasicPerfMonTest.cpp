/*
 * Tests the performance monitor task from both of its sides: the commands its client sends to the
 * terminal, and the messages it exchanges with other tasks. Most tests build an IPC message by
 * hand, pass it straight to ProcessMessage on the test's own thread, and then compare the recorded
 * terminal commands and the messages on a consumer queue with exact bytes. Connected comes first
 * in most of them: it sets the units, completes the initialization and discards the start-up
 * traffic, so that a test sees just what its own input causes. A second fixture runs the real task
 * entry on its own thread with a clock the test moves, for connecting, stopping and quitting.
 * Settings are ordinary files, written before the initialization that reads them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BuildPaths.hpp"
#include "BasicPerfMon/BPMPool.hpp"
#include "BasicPerfMon/BasicPerfMonApp.hpp"
#include "BasicPerfMon/BasicPerfMonMessages.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "IPC/IPCSerialize.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISO11783/ISOName.hpp"
#include "ISO11783/ISOStack.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "PerformanceData/PerformanceDataMessages.hpp"
#include "RepresentationSystem/VariableNumberIPCHelper.hpp"
#include "TestSupport/HistoryEnvironment.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TestSupport/RecordingClient.hpp"
#include "TestSupport/RepresentationEnvironment.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/ThreadState.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TimerService/TimerService.hpp"
#include "VIAPI/VIAPI.hpp"

namespace {

// Registered while static objects are initialized, so before any test runs. GoogleTest owns the
// environments, sets them up in the order of registration, which is the order of these three
// lines, and tears them down in reverse.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);
const auto* const g_histories = ::testing::AddGlobalTestEnvironment(new testsupport::HistoryEnvironment);
const auto* const g_catalogues =
    ::testing::AddGlobalTestEnvironment(new testsupport::RepresentationEnvironment(NRV_CONTENT_DIR));

namespace bpm = kx3::bpm;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The terminal's answer to nothing: a command the tests send after the ones
// they look at, so that "nothing more was sent" can be seen.
const Bytes kMarker = {0xC7, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Builds the expected command that sets a numeric value. The object ID and the value go low byte
// first, so 300 (0x12C) ends in 2C 01 00 00.
Bytes NumericValue(std::uint16_t id, std::uint32_t value)
{
    return {0xA8, std::uint8_t(id), std::uint8_t(id >> 8), 0xFF, std::uint8_t(value), std::uint8_t(value >> 8),
            std::uint8_t(value >> 16), std::uint8_t(value >> 24)};
}
// The same layout with the attribute's number in the fourth byte. The value is raw 32 bits: a
// float attribute is passed as its bit pattern, as the width test does with bit_cast.
Bytes Attribute(std::uint16_t id, std::uint8_t attribute, std::uint32_t value)
{
    return {0xAF, std::uint8_t(id), std::uint8_t(id >> 8), attribute, std::uint8_t(value), std::uint8_t(value >> 8),
            std::uint8_t(value >> 16), std::uint8_t(value >> 24)};
}
Bytes Shown(std::uint16_t id, bool shown)
{
    return {0xA0, std::uint8_t(id), std::uint8_t(id >> 8), std::uint8_t(shown ? 1 : 0), 0xFF, 0xFF, 0xFF, 0xFF};
}
// A pointer's new target goes out with the same command code as a number. The target is a 16-bit
// object ID, so the upper two bytes are 0 and not the 0xFF filler of the other commands.
Bytes Pointer(std::uint16_t id, std::uint16_t to)
{
    return {0xA8, std::uint8_t(id), std::uint8_t(id >> 8), 0xFF, std::uint8_t(to), std::uint8_t(to >> 8), 0, 0};
}
// Expects an item at a place of the source list. An item of 0xFFFF empties that place; the index
// of the other items does not move.
Bytes ListItem(std::uint8_t index, std::uint16_t item)
{
    return {0xB1, std::uint8_t(bpm::SourceList.id), std::uint8_t(bpm::SourceList.id >> 8), index,
            std::uint8_t(item), std::uint8_t(item >> 8), 0xFF, 0xFF};
}

// The task's operations on the test's thread, one message at a time, as its
// loop would call them; the connection is the test's.
class Probe : public BasicPerfMonApp {
public:
    using BasicPerfMonApp::BasicPerfMonApp;
    using BasicPerfMonApp::CompleteInitialization;
    using BasicPerfMonApp::ProcessMessage;
    using BasicPerfMonApp::Start;
    using BasicPerfMonApp::Stop;
    // Registers a queue for one message type directly with the app's data consumers, so that what
    // the app publishes can be read back in the test.
    void AddConsumer(std::uint32_t queue, std::uint32_t type) { SimpleDataConsumers().AddConsumer(queue, type, 0); }
    std::size_t Subscriptions() const { return GetSubscriptionCount(); }
    int connections = 0;

protected:
    // Counts the request and does nothing else. The outcome of a connection is supplied by the
    // test, which calls CompleteInitialization itself.
    void StartConnecting() override { ++connections; }
};

// Holds one app whose client is wired to a recorder, and one queue that receives what the app
// publishes.
class BasicPerfMonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(recorder.Ready());
        // The vehicle's folder is chosen before a test asks for a settings path or completes an
        // initialization, both of which depend on it.
        FSSetVehiclePath("system", "BPMTEST");
        recorder.Attach(app.Client(), app.Client().Pool());
        consumer = MsgQCreate(100, 80);
        // These are the types that can reach the queue. A test that looks for another published
        // type has to add it here first, or Published returns nothing for it.
        for (std::uint32_t type : {MT_PD_IMPLEMENT_WIDTH, MT_PD_RESET_SERVICE_HOURS, 0x02010098u, MT_PD_REPUBLISH,
                                   MT_PD_SERVICE_INTERVAL_SET, 0x02010041u, MT_PD_RADAR_OUTPUT})
            app.AddConsumer(consumer, type);
    }
    void TearDown() override { MsgQDelete(consumer); }

    // The commands the client sent since the last look, up to the marker.
    std::vector<Bytes> Sent()
    {
        // The marker goes through the client's own context, so it lines up behind all that the
        // client has sent so far. What is taken before it is therefore complete.
        VIAPI_SendMessage(kMarker.data(), &app.Client().GetContext());
        std::vector<Bytes> out;
        for (;;) {
            const std::vector<Bytes> taken = recorder.Take(1);
            // A take that brings nothing also ends the loop, so a lost marker leads to a failed
            // comparison and not to an endless wait.
            if (taken.empty())
                return out;
            for (const Bytes& m : taken) {
                if (m == kMarker)
                    return out;
                out.push_back(m);
            }
        }
    }

    // The task running as after a connection, with the units of a language
    // command: metric unless said.
    void Connected(std::int32_t area = 0, std::int32_t distance = 0, std::int32_t volume = 0)
    {
        // The units are set before the initialization, which sends the displays in those units.
        // The start-up commands and messages are then thrown away; a test that wants to check them
        // has to make these two calls itself.
        app.Client().SetUnits(area, distance, volume);
        app.CompleteInitialization(true);
        Drain();
    }
    void Drain()
    {
        Sent();
        std::uint8_t buffer[128];
        // A timeout of 0 makes the receive return at once. It gives the message's length, or a
        // negative number when the queue is empty.
        while (MsgQReceive(consumer, buffer, sizeof buffer, 0) > 0) {
        }
    }

    std::vector<Bytes> Published(std::uint32_t type)
    {
        // Empties the whole queue and keeps the messages of one type. Those of other types are
        // lost, so a second call for another type finds just what was published after the first.
        std::vector<Bytes> out;
        std::uint8_t buffer[128];
        int n;
        while ((n = MsgQReceive(consumer, buffer, sizeof buffer, 0)) > 0)
            if (IPCMessage(buffer, std::size_t(n)).Type() == type)
                out.emplace_back(buffer, buffer + n);
        return out;
    }

    void Word(std::uint32_t type, std::uint32_t value, std::uint32_t word24 = 0)
    {
        // The payload begins behind the 20-byte header: the value at offset 20 and a second word
        // at 24. Messages that use one word are sent with the second left at 0.
        std::uint8_t m[28] = {};
        const IPCMessageHeader header{type, sizeof m, 0, 0, 0};
        std::memcpy(m, &header, sizeof header);
        std::memcpy(m + 20, &value, 4);
        std::memcpy(m + 24, &word24, 4);
        app.ProcessMessage(IPCMessage(m, sizeof m));
    }

    void Number(std::uint32_t type, std::uint32_t representation, const char* unit, double value)
    {
        // Builds a message that carries a number with its representation and unit, serialized as
        // the app expects to read it. The assertion leaves this helper, not the test that called
        // it.
        VariableNumber number;
        number.SetValueWithUnitId(representation, unit, value);
        ASSERT_TRUE(number.IsValid()) << unit;
        std::uint8_t m[PD_SPEED_MESSAGE_SIZE] = {};
        // Speeds travel in a longer message than the other quantities. The buffer has the speed's
        // size, and the header's length decides how much of it is handed over.
        const IPCMessageHeader header{type,
                                      type == MT_PD_GROUND_SPEED || type == MT_PERF_DATA_SPEED
                                          ? PD_SPEED_MESSAGE_SIZE
                                          : std::uint32_t(sizeof(PerformanceNumberMessage)),
                                      0, 0, 0};
        std::memcpy(m, &header, sizeof header);
        IPCSerialize serialize(m + 20, sizeof m - 20);
        VariableNumberIPCHelper::SerializeByPointer(&serialize, number);
        app.ProcessMessage(IPCMessage(m, header.MessageLength));
    }
    void Speed(std::uint32_t type, double kmh) { Number(type, 81, "km1hr-1", kmh); }

    void UserEvent(std::uint16_t id, std::uint8_t value8, std::uint32_t value32 = 0)
    {
        // Plays the operator's input as the controls would post it. Lists and booleans carry their
        // index or state in value8, number inputs use value32, and buttons need just the object
        // ID.
        BPMUserEvent event{};
        event.header.MessageType = MT_BPM_USER_EVENT;
        event.header.MessageLength = sizeof event;
        event.objectId = id;
        event.value8 = value8;
        event.value32 = value32;
        app.ProcessMessage(IPCMessage(&event, sizeof event));
    }

    fs::path SettingsPath(const char* folder, const char* file, std::int32_t kind)
    {
        char path[kFSMaxPath];
        // An expectation and not an assertion, because ASSERT macros return without a value and
        // cannot be used in a function that returns one.
        EXPECT_NE(FSGetPath(FS_MEDIUM_SYS_FLASH, kind, folder, file, path, sizeof path), 0);
        return FSHostPath(path);
    }

    // The order of these members matters: the recorder is built on the folder's path, and
    // destruction runs in reverse, so the app goes first, then the recorder it is attached to, and
    // the folder last.
    testsupport::TempDir root{"bpm"};
    testsupport::RecordingClient recorder{root.Str().c_str()};
    Probe app;
    std::uint32_t consumer = 0;
};

// --- Start ---

TEST_F(BasicPerfMonTest, TheEnabledValueIsTheLowByteOfBPMEnabledAndTwoWithoutIt)
{
    struct Case {
        const char* file;  // nullptr: no file
        std::uint8_t enabled;
    };
    // Just the low byte counts: 258 is 0x102 and gives 2, 256 is 0x100 and gives 0. The key in
    // another section is as good as no key, which gives 2.
    const Case cases[] = {
        {nullptr, 2},
        {"[Other]\nBPMEnabled = 0\n", 2},
        {"[BasicPerfMon]\nBPMEnabled = 0\n", 0},
        {"[BasicPerfMon]\nBPMEnabled = 1\n", 1},
        {"[BasicPerfMon]\nBPMEnabled = 258\n", 2},
        {"[BasicPerfMon]\nBPMEnabled = 256\n", 0},
    };
    const fs::path path = SettingsPath("StartUp", "ComponentSettings.sdm", FS_PATH_PERSISTENT);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file != nullptr ? c.file : "no file");
        // Each case starts without the previous case's file. Removing a file that is not there is
        // no error.
        fs::remove(path);
        if (c.file != nullptr) {
            fs::create_directories(path.parent_path());
            testsupport::WriteFileBytes(path, c.file);
        }
        EXPECT_EQ(IsBPMEnabled(), c.enabled);
        // The flag is cleared first, so that its absence after StartBasicPerfMon says something
        // about this call. A monitor disabled with 0 reports success and leaves its enabled flag
        // unset.
        SyncComponent::ResetSyncFlag(CompMaskLow(COMP_BPM_MAIN), CompMaskHigh(COMP_BPM_MAIN), SYNC_FLAG_ENABLED);
        if (c.enabled == 0) {
            EXPECT_EQ(StartBasicPerfMon(), 0u);
            EXPECT_EQ(SyncComponent::GetSyncFlag(SYNC_FLAG_ENABLED) & COMP_BPM_MAIN, 0u);
        }
    }
}

// The search for a tractor controller: a node of function 0x86 stops the
// monitor only while the terminal marks it as a working set with a pool.
TEST_F(BasicPerfMonTest, ATractorControllerWithItsPoolOnTheDisplayKeepsTheMonitorIdle)
{
    struct Case {
        const char* name;
        std::uint8_t enabled;
        bool controller;
        bool poolMark;
        std::uint32_t steps;  // timer expiries until the search ends
        bool connects;
    };
    // The first case has to stay first, because the node added for a later case remains on the bus
    // for the rest of the loop. With enabled 1 the first expiry connects even though the node is
    // there and marked; with 2 the marked node ends the search at once without a connection.
    const Case cases[] = {
        {"no controller", 2, false, false, BasicPerfMonApp::kDetectAttempts, true},
        {"enabled with 1: no search", 1, true, true, 1, true},
        {"a controller without a pool", 2, true, false, BasicPerfMonApp::kDetectAttempts, true},
        {"a controller with its pool", 2, true, true, 1, false},
    };
    std::uint8_t node = ISO_NO_NODE;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The node is added once, for the first case that needs it, and later cases change just
        // its flag.
        if (c.controller && node == ISO_NO_NODE) {
            ISO_NAME name;
            ISOBuildNAME(1, 2, 0, 1, 0x86, 0, 0, 99, 7, &name);
            node = ISOAddInternalNode(0xF0, &name, 1, nullptr, 0);
            ASSERT_NE(node, ISO_NO_NODE);
        }
        if (node != ISO_NO_NODE)
            ISOSetNodeFlags(node, 2, c.poolMark ? 1 : 0);
        // A new task for each case, so that neither its attempts nor its count of connections
        // carries over.
        Probe task(c.enabled);
        task.Start();
        EXPECT_FALSE(task.IsDetectionDone());
        std::uint32_t steps = 0;
        // The bound of 100 turns a search that never ends into a wrong count of steps instead of a
        // hanging test.
        while (!task.IsDetectionDone() && steps < 100) {
            ++steps;
            std::uint8_t m[24] = {};
            const IPCMessageHeader header{MT_TIMER_EXPIRED, sizeof m, 0, 0, 0};
            std::memcpy(m, &header, sizeof header);
            // The expiry names its timer at offset 20, the first word behind the header.
            const std::uint32_t id = BasicPerfMonApp::kDetectTimerId;
            std::memcpy(m + 20, &id, 4);
            task.ProcessMessage(IPCMessage(m, sizeof m));
        }
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(task.connections, c.connects ? 1 : 0);
        // Whether or not a connection was asked for, the task has subscribed to nothing and is not
        // running: both wait for the connection's outcome, which this test never gives.
        EXPECT_EQ(task.Subscriptions(), 0u);
        EXPECT_FALSE(task.IsRunning());
    }
}

// The task on its own thread, as the program runs it, on a bus where no
// terminal ever answers: neither the connection's wait nor the task's stop
// may hang on it.
class BasicPerfMonThread : public BasicPerfMonTest {
protected:
    static void Entry(void* self)
    {
        // The thread's body. The pointer argument carries the value 1 as the enabled setting,
        // which ends the search for a tractor controller at its first look. The flag is set after
        // the task's entry has returned, and is atomic because the test's thread polls it.
        auto* test = static_cast<BasicPerfMonThread*>(self);
        BasicPerfMonTaskEntry(reinterpret_cast<void*>(std::uintptr_t{1}));
        test->ended = true;
    }
    void StartTask()
    {
        // The timer service is up before the task that needs it for its search.
        ASSERT_EQ(TimerServiceInit(), 0u);
        thread = TaskDBSpawnTask(TASKDB_GROUP_PLATFORM, 4200, TASKDB_NO_INDEX, &Entry, 1, this);
        ASSERT_NE(thread, nullptr);
        // Command finds the task by its queue's name, so nothing can be sent until the task has
        // created and named that queue.
        ASSERT_TRUE(testsupport::WaitFor([] { return MsgQFindByName("AcBPMQ") != MSGQ_NULL_ID; }));
        Command(MT_TASK_START_COMMAND);
        // The first look for a tractor controller comes a second after the
        // start; with BPMEnabled 1 it ends the search.
        ASSERT_TRUE(Advancing(20, [&] { return output.Contains("BPM: No TECU found"); }));
    }
    // The task's timers run on the recorder's clock, which moves by `stepMs`
    // between looks.
    template <typename Pred>
    bool Advancing(std::uint32_t stepMs, Pred pred, std::chrono::milliseconds bound = std::chrono::seconds(10))
    {
        // The clock moves before each look, and `bound` is real time. At 20 ms a step, one second
        // of the task's time takes 50 looks; at 500 ms, the 60000 ms of the connection's wait take
        // 120.
        return testsupport::WaitFor([&] {
            recorder.Clock().Advance(stepMs);
            return pred();
        }, bound);
    }
    void Command(std::uint32_t type)
    {
        auto command = IPCMakeMessage<IPCTaskCommandMessage>(type);
        ASSERT_EQ(MsgQSend(MsgQFindByName("AcBPMQ"), &command, sizeof command, 1000, 0), 0);
    }
    // A wheel speed on the task's queue, as the performance data send it.
    void QueueWheelSpeed(double kmh)
    {
        // Goes through the queue and not through ProcessMessage, since here the task handles its
        // messages on its own thread.
        VariableNumber number;
        number.SetValueWithUnitId(81, "km1hr-1", kmh);
        std::uint8_t m[PD_SPEED_MESSAGE_SIZE] = {};
        const IPCMessageHeader header{MT_PERF_DATA_SPEED, PD_SPEED_MESSAGE_SIZE, 0, 0, 0};
        std::memcpy(m, &header, sizeof header);
        IPCSerialize serialize(m + 20, sizeof m - 20);
        VariableNumberIPCHelper::SerializeByPointer(&serialize, number);
        ASSERT_EQ(MsgQSend(MsgQFindByName("AcBPMQ"), m, sizeof m, 1000, 0), 0);
    }
    // The task ends after its quit once the client's engine let it go.
    void QuitAndJoin()
    {
        Command(MT_TASK_QUIT_COMMAND);
        // The clock has to keep moving while the task ends. Joining is tried just when the flag is
        // set, so a stuck task fails this expectation and does not block the whole run.
        EXPECT_TRUE(Advancing(20, [&] { return ended.load(); }));
        if (ended)
            WaitForThreadExit(thread);
        // Comes after the join, since a task that is still ending may have timers.
        TimerServiceExit();
    }

    testsupport::OutputCapture output;
    ThreadHandle thread = nullptr;
    std::atomic<bool> ended{false};
};

TEST_F(BasicPerfMonThread, TheEnginesStopEndsTheConnectionWaitAndTheTaskQuits)
{
    // The wrapper is needed because an ASSERT inside StartTask leaves just StartTask; without it
    // the test would go on with no running task.
    ASSERT_NO_FATAL_FAILURE(StartTask());
    VIAPI_StopAll();
    // The client may still be claiming its address, which the clock ends.
    EXPECT_TRUE(Advancing(20, [&] { return output.Contains("BPM: ERROR - couldn't connect to VT."); }))
        << output.Text();
    QuitAndJoin();
}

TEST_F(BasicPerfMonThread, AConnectionThatNeverComesIsGivenUpAndTheTaskStaysIdle)
{
    ASSERT_NO_FATAL_FAILURE(StartTask());
    // Steps of 500 ms carry the clock over the 60000 ms in about 120 looks. The real bound is
    // raised to 30 seconds to leave room for them.
    EXPECT_TRUE(Advancing(500, [&] {
        return output.Contains("no connection to the VT within 60000 ms; the monitor stays idle");
    }, std::chrono::seconds(30))) << output.Text();
    // From here on the clock stands still: the failure's report must follow the timeout without
    // any further timer.
    EXPECT_TRUE(testsupport::WaitFor([&] { return output.Contains("BPM: ERROR - couldn't connect to VT."); }));
    // The connection's thread prints its failure before it queues it, and a
    // stopped task no longer takes it: stop only once that thread has ended,
    // with its outcome ahead of the stop in the task's queue.
    EXPECT_TRUE(testsupport::WaitFor([] { return !testsupport::ThreadNamed("BPMApp1"); }));
    // A stop and a quit are taken at once: nothing waits for a terminal.
    Command(MT_TASK_STOP_COMMAND);
    QuitAndJoin();
    // The task has ended: one read of its history holds all it logged.
    const std::string history = testsupport::HistoryText(BasicPerfMonLog());
    EXPECT_NE(history.find("The client did not connect: the monitor stays idle"), std::string::npos) << history;
}

// The client connects once per task: a later start after a connection that
// was given up reconnects it (and reloads its pool) instead of connecting it
// anew under the threads the first connection left.
TEST_F(BasicPerfMonThread, AStartAfterAGivenUpConnectionReconnectsTheClient)
{
    ASSERT_NO_FATAL_FAILURE(StartTask());
    ASSERT_TRUE(Advancing(500, [&] { return output.Contains("BPM: ERROR - couldn't connect to VT."); },
                          std::chrono::seconds(30)))
        << output.Text();
    // Taken after the first connection was given up, so the client's node is already counted. An
    // unchanged number at the end shows that the restart used that node again.
    const std::uint32_t nodes = ISOGetNumNodes();
    Command(MT_TASK_STOP_COMMAND);
    // The first start has already printed both the search's result and the connection's failure.
    // Without clearing them, the waits below would be satisfied by the old text.
    output.Clear();
    Command(MT_TASK_START_COMMAND);
    ASSERT_TRUE(Advancing(20, [&] { return output.Contains("BPM: No TECU found"); })) << output.Text();
    // The task goes on showing speeds in its units while its connecting
    // thread reconnects.
    QueueWheelSpeed(12.5);
    // Either the reclaim or the pool's reload fails without a terminal.
    const bool ended = Advancing(500, [&] {
        return output.Contains("couldn't connect to VT.") || output.Contains("couldn't reconnect to VT.") ||
               output.Contains("couldn't reload object pool to VT.");
    }, std::chrono::seconds(30));
    EXPECT_TRUE(ended) << output.Text();
    // The wait above accepts this text as well, so that a wrong path ends quickly. It is the
    // message of a first connection, and seeing it here means that the client did not take the
    // reconnecting path.
    EXPECT_FALSE(output.Contains("couldn't connect to VT.")) << output.Text();
    EXPECT_EQ(ISOGetNumNodes(), nodes) << "a second node of the client";
    QuitAndJoin();
}

// --- Counter and limit ---

TEST_F(BasicPerfMonTest, TheLimitWarningComesOnceUntilTheNextStart)
{
    Connected();
    // The limit goes to two objects, its input and a plain display, and with no count yet there is
    // nothing to warn of.
    Word(MT_PD_SERVICE_INTERVAL, 100);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{NumericValue(bpm::CounterLimit, 100), NumericValue(bpm::LimitShown, 100)}));

    // 100 - 85 leaves 15, which is under 20, so the warning's text is set to 1477 and then its
    // mask is made the active one. The text goes first, so the mask appears with the right
    // message.
    Word(MT_PD_HOURS_SINCE_SERVICE, 85);
    const Bytes activeMask = {0xAD, 0x00, 0x01, std::uint8_t(bpm::ServiceWarningMask.id),
                              std::uint8_t(bpm::ServiceWarningMask.id >> 8), 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(Sent(), (std::vector<Bytes>{NumericValue(bpm::Counter, 85), Attribute(bpm::ServiceWarning, 6, 1477),
                                          activeMask}));
    // Beyond the limit now, but warned already; a repeated count sends nothing.
    Word(MT_PD_HOURS_SINCE_SERVICE, 100);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{NumericValue(bpm::Counter, 100)}));
    Word(MT_PD_HOURS_SINCE_SERVICE, 100);
    EXPECT_TRUE(Sent().empty());

    // A warm start re-checks the counter at once: due now (1519).
    app.Stop();
    Drain();
    // Start alone does not connect here, since the probe just counts the request; the next line
    // supplies the successful outcome.
    app.Start();
    app.CompleteInitialization(true);
    const std::vector<Bytes> after = Sent();
    EXPECT_NE(std::find(after.begin(), after.end(), Attribute(bpm::ServiceWarning, 6, 1519)), after.end());
    EXPECT_NE(std::find(after.begin(), after.end(), activeMask), after.end());
}

// The difference is taken in 64 bits with signs: counts near 2^32 do not
// wrap into a warning, a count above the limit warns.
TEST_F(BasicPerfMonTest, TheCounterIsComparedWithTheLimitWithSignsAndWithoutWrapping)
{
    struct Case {
        std::uint32_t limit;
        std::uint32_t counter;
        int variable;  // 0: no warning
    };
    // What is left decides: 20 or more gives no warning, 1 to 19 gives 1477, 0 or less gives 1519.
    // So 100 - 80 = 20 is silent and 100 - 81 = 19 warns. For 4294967295 and 5, signed 32-bit
    // numbers would give -1 - 5 = -6 and a false 1519; for 100 and 4294967295 they would give 101
    // and hide a true one. A limit of 0 means that no limit is checked.
    const Case cases[] = {
        {100, 80, 0},          {100, 81, 1477},      {100, 100, 1519},     {100, 4294967295u, 1519},
        {4294967295u, 5, 0},   {4294967295u, 4294967276u, 1477},           {0, 4294967295u, 0},
        {20, 0, 0},            {19, 0, 1477},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.limit) + " " + std::to_string(c.counter));
        // The warning is given once per start, so each case needs a task that has not warned yet.
        Probe task;
        recorder.Attach(task.Client(), task.Client().Pool());
        task.CompleteInitialization(true);
        Sent();
        std::uint8_t limit[24] = {}, counter[24] = {};
        const IPCMessageHeader l{MT_PD_SERVICE_INTERVAL, 24, 0, 0, 0}, k{MT_PD_HOURS_SINCE_SERVICE, 24, 0, 0, 0};
        std::memcpy(limit, &l, sizeof l);
        std::memcpy(limit + 20, &c.limit, 4);
        std::memcpy(counter, &k, sizeof k);
        std::memcpy(counter + 20, &c.counter, 4);
        // The count comes before the limit, so the comparison has to run when a new limit arrives
        // and not just on a new count.
        task.ProcessMessage(IPCMessage(counter, 24));
        task.ProcessMessage(IPCMessage(limit, 24));
        const std::vector<Bytes> sent = Sent();
        const bool warned = std::find(sent.begin(), sent.end(), Attribute(bpm::ServiceWarning, 6, 1477)) != sent.end();
        const bool due = std::find(sent.begin(), sent.end(), Attribute(bpm::ServiceWarning, 6, 1519)) != sent.end();
        EXPECT_EQ(warned, c.variable == 1477);
        EXPECT_EQ(due, c.variable == 1519);
        EXPECT_EQ(task.LimitWarned(), c.variable != 0);
    }
    // The loop's tasks are gone by now; the recorder returns to the fixture's own client.
    recorder.Attach(app.Client(), app.Client().Pool());
}

// --- Sources ---

TEST_F(BasicPerfMonTest, OnlyAnAvailableSourceIsTakenAndTheStoredOneWhenItComes)
{
    const fs::path path = SettingsPath("", "PerformanceData.sdm", FS_PATH_VEHICLE);
    fs::create_directories(path.parent_path());
    // Written before Connected, because the settings are read while the initialization completes,
    // not when the app is constructed.
    testsupport::WriteFileBytes(path, "[BasicPerfMonData]\nSelectedSource = 4\n");
    Connected();
    // Two values are kept apart: the source the operator selected, which is remembered although it
    // is not available, and the one in use, which stays the work button (1) until then.
    EXPECT_EQ(app.SelectedSource(), 4u);
    EXPECT_EQ(app.CurrentSource(), 1u);

    // Rear PTO (index 2) is not available: nothing changes, nothing is stored.
    UserEvent(bpm::SourceList, 2);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(app.CurrentSource(), 1u);
    // Index 3 (front PTO) neither.
    UserEvent(bpm::SourceList, 3);
    EXPECT_EQ(app.SelectedSource(), 4u);

    // The performance data task reports the rear PTO: its item appears and
    // the stored selection becomes current (the work button goes).
    Word(MT_IMPLEMENT_CAN_OR_CCD_STATUS, 0x4, 0x4);
    EXPECT_EQ(app.CurrentSource(), 4u);
    EXPECT_TRUE(app.IsWorking());
    const std::vector<Bytes> sent = Sent();
    ASSERT_FALSE(sent.empty());
    // The list's item comes first, so that the list never points to an empty place, and the lamp
    // comes last, when the new source's state is known. The order of the commands between them is
    // left open.
    EXPECT_EQ(sent.front(), ListItem(2, bpm::SourceRearPTO));
    EXPECT_NE(std::find(sent.begin(), sent.end(),
                        Bytes{0xA1, std::uint8_t(bpm::WorkButton.id), std::uint8_t(bpm::WorkButton.id >> 8), 0, 0xFF,
                              0xFF, 0xFF, 0xFF}),
              sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(),
                        Bytes{0xA8, std::uint8_t(bpm::SourceList.id), std::uint8_t(bpm::SourceList.id >> 8), 0xFF, 2, 0,
                              0, 0}),
              sent.end());
    EXPECT_EQ(sent.back(), Attribute(bpm::WorkLamp, 7, bpm::LampOn));
    // Changing the source and its state together publishes the work state once, not once for each
    // change.
    EXPECT_EQ(Published(0x02010098).size(), 1u);
}

// Each bit of the available sources has a fixed place in the list, but not always its own number:
// 0x4 is bit 2 at index 2, while 0x2000 is bit 13 at index 17.
TEST_F(BasicPerfMonTest, SourceListItemsChangeOnlyForChangedBits)
{
    Connected();
    // 0x61 shown: the work button, the work signal and its inverse.
    Word(MT_IMPLEMENT_CAN_OR_CCD_STATUS, 0x61 | 0x4 | 0x2000, 0);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{ListItem(2, bpm::SourceRearPTO), ListItem(17, bpm::SourceImplementInWork)}));
    // The performance data task's bits only: 0x40 stays, 0x4 goes.
    Word(MT_IMPLEMENT_CAN_OR_CCD_STATUS, 0x2000, 0);
    // The emptied place is the single command: 0x2000 is unchanged, and the 0x61 bits do not
    // disappear although this message lacks them.
    EXPECT_EQ(Sent(), (std::vector<Bytes>{ListItem(2, 0xFFFF)}));
    EXPECT_EQ(app.AvailableSources(), 0x61u | 0x2000u);
}

// With the manual source, one button event is one change of state. Each change switches the lamp
// and publishes the new state, which is the byte at offset 20.
TEST_F(BasicPerfMonTest, TheWorkButtonTogglesTheManualSourcesWorkStateAndTheLamp)
{
    Connected();
    UserEvent(bpm::WorkButton, 0);
    EXPECT_TRUE(app.IsWorking());
    EXPECT_EQ(Sent(), (std::vector<Bytes>{Attribute(bpm::WorkLamp, 7, bpm::LampOn)}));
    UserEvent(bpm::WorkButton, 0);
    EXPECT_FALSE(app.IsWorking());
    EXPECT_EQ(Sent(), (std::vector<Bytes>{Attribute(bpm::WorkLamp, 7, bpm::LampOff)}));
    const std::vector<Bytes> working = Published(0x02010098);
    ASSERT_EQ(working.size(), 2u);
    EXPECT_EQ(working[0][20], 1);
    EXPECT_EQ(working[1][20], 0);
    const std::string history = testsupport::HistoryText(BasicPerfMonLog());
    EXPECT_NE(history.find("Source is  1, workState is 1"), std::string::npos) << history;
}

// --- Displays ---

TEST_F(BasicPerfMonTest, SpeedsAreShownTenfoldAndAHundredfoldBelowTheLowSpeed)
{
    Connected();
    // 12.34 times 10 is rounded to 123. The pointer is switched to the number with the first speed
    // and is not sent again after that.
    Speed(MT_PD_GROUND_SPEED, 12.34);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{Pointer(bpm::GroundSpeedPointer, bpm::GroundSpeedShown),
                                          NumericValue(bpm::GroundSpeed, 123)}));
    // The change of scale takes effect one update later: 0.25 still goes out tenfold, as 2.5
    // rounded to 3, and then the low-speed view is shown. The next 0.25 goes out hundredfold, as
    // 25.
    Speed(MT_PD_GROUND_SPEED, 0.25);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{NumericValue(bpm::GroundSpeed, 3), Shown(bpm::GroundLowSpeed, true)}));
    EXPECT_TRUE(app.Client().GetLowSpeedFlag(1));
    Speed(MT_PD_GROUND_SPEED, 0.25);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{NumericValue(bpm::GroundSpeed, 25)}));
    // 1.0 or more clears the flag after the value went with the old factor.
    Speed(MT_PD_GROUND_SPEED, 1.0);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{NumericValue(bpm::GroundSpeed, 100), Shown(bpm::GroundLowSpeed, false)}));
}

// The wheel slip is calibrated between 7 and 9 km/h of ground speed: its
// button follows the speed, and only its changes are sent.
TEST_F(BasicPerfMonTest, TheWheelSlipCalibrationButtonIsEnabledBetweenSevenAndNineKmh)
{
    Connected();
    const Bytes enable = {0xA1, std::uint8_t(bpm::WheelSlipCalibrationButton.id),
                          std::uint8_t(bpm::WheelSlipCalibrationButton.id >> 8), 1, 0xFF, 0xFF, 0xFF, 0xFF};
    // Differs from the enabling command in the fourth byte alone.
    Bytes disable = enable;
    disable[3] = 0;
    struct Case {
        double kmh;
        int sent;  // 1 enabled, 0 disabled, -1 nothing
    };
    // The order of the cases matters, since -1 means that the button stays as the case before left
    // it. After the start it is disabled, so 8.0 enables it. At 9.0 it is still enabled and 9.5
    // disables it; at 7.0 it is still disabled and 7.5 enables it again.
    const Case cases[] = {{8.0, 1}, {8.5, -1}, {9.0, -1}, {9.5, 0}, {7.0, -1}, {7.5, 1}, {6.9, 0}, {3.0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kmh);
        Speed(MT_PD_GROUND_SPEED, c.kmh);
        const std::vector<Bytes> sent = Sent();
        // Searched for and not compared as a whole, because the speed's own display commands are
        // in the same list.
        const bool enabled = std::find(sent.begin(), sent.end(), enable) != sent.end();
        const bool disabled = std::find(sent.begin(), sent.end(), disable) != sent.end();
        EXPECT_EQ(enabled, c.sent == 1);
        EXPECT_EQ(disabled, c.sent == 0);
    }
}

// The GPS speed as given: below 0.3 km/h the low-speed view appears, and a
// position without a valid speed shows 0 and takes it away.
TEST_F(BasicPerfMonTest, AGPSUpdateWithoutASpeedShowsNoughtAndHidesTheLowSpeedView)
{
    Connected();
    // 0.2 goes out tenfold as 2 before the view appears, in the same order as for the ground
    // speed. Flag 0 belongs to the GPS speed, flag 1 to the ground speed.
    app.Client().ShowGPSSpeed(true, 0.2f);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{Pointer(bpm::GPSSpeedPointer, bpm::GPSSpeedShown),
                                          NumericValue(bpm::GPSSpeed, 2), Shown(bpm::GPSLowSpeed, true)}));
    app.Client().ShowGPSSpeed(false, 0.0f);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{NumericValue(bpm::GPSSpeed, 0), Shown(bpm::GPSLowSpeed, false)}));
    EXPECT_FALSE(app.Client().GetLowSpeedFlag(0));
}

// The second word of this message is the machine type. Type 4 shows the articulated picture and
// raises the wheel speed by 5 percent, so 10.0 km/h is shown as 105 tenths; type 2 brings back the
// tractor picture and the plain 100.
TEST_F(BasicPerfMonTest, MachineTypeFourCorrectsTheWheelSpeedUntilAnotherType)
{
    Connected();
    Word(0x02020021, 1, 4);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{Pointer(bpm::MachinePictureShown, bpm::ArticulatedPicture)}));
    Speed(MT_PERF_DATA_SPEED, 10.0);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{Pointer(bpm::WheelSpeedPointer, bpm::WheelSpeedShown),
                                          NumericValue(bpm::WheelSpeed, 105)}));
    // Nothing is taken between the two messages, so the comparison also checks that the picture
    // comes before the speed. The correction has ended without a restart.
    Word(0x02020021, 1, 2);
    Speed(MT_PERF_DATA_SPEED, 10.0);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{Pointer(bpm::MachinePictureShown, bpm::TractorPicture),
                                          NumericValue(bpm::WheelSpeed, 100)}));
}

// Areas are shown in hundredths, so 12.5 ha is 1250. The first 0 must be sent too: the comparison
// with the last value may not treat a display that was never set as one that shows 0.
TEST_F(BasicPerfMonTest, AreaTotalsAreSentOncePerValueFromTheFirstZeroOn)
{
    Connected();
    Number(MT_PD_CURRENT_AREA, 67, "ha", 0.0);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{NumericValue(bpm::AreaTotal, 0)}));
    Number(MT_PD_CURRENT_AREA, 67, "ha", 12.5);
    Number(MT_PD_CURRENT_AREA, 67, "ha", 12.5);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{NumericValue(bpm::AreaTotal, 1250)}));
}

// 10 ha/h is 24.71 ac/h and is shown as 247 tenths. With area units 2 the rate stays in acres: 20
// ha/h is 49.42 ac/h, shown as 494, where hectares would give 200.
TEST_F(BasicPerfMonTest, AreaUnitsTwoLeaveTheUnitOfTheAreaRatesAsItWas)
{
    Connected(1, 1, 2);
    Number(MT_PD_PRODUCTIVITY, 133, "ha1hr-1", 10.0);
    const std::vector<Bytes> acres = Sent();
    ASSERT_EQ(acres.size(), 2u);
    EXPECT_EQ(acres[1], NumericValue(bpm::WorkRate, 247));  // 24.71 ac/h
    app.Client().SetUnits(2, 1, 2);
    // Setting the units stores them, and this call applies them as a language command would. The
    // commands it causes are discarded, so that the next look holds just the rate.
    app.Client().UpdateLanguageAndUnits("en", true);
    Sent();
    Number(MT_PD_PRODUCTIVITY, 133, "ha1hr-1", 20.0);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{NumericValue(bpm::WorkRate, 494)}));
}

TEST_F(BasicPerfMonTest, AnImperialWidthOfThirtyFeetIsShownInTenthsOfAFoot)
{
    auto contains = [](const std::vector<Bytes>& sent, const Bytes& m) {
        return std::find(sent.begin(), sent.end(), m) != sent.end();
    };
    // Connected would throw away the start-up commands that are checked here, so its two calls are
    // made directly.
    app.Client().SetUnits(1, 1, 2);
    app.CompleteInitialization(true);
    const std::vector<Bytes> start = Sent();
    EXPECT_TRUE(contains(start, Attribute(bpm::ImplementWidth, 11, 1)));
    // The scale is a float sent as its bit pattern. With 0.1 the raw 250 below reads as 25.0 feet,
    // the default width.
    EXPECT_TRUE(contains(start, Attribute(bpm::ImplementWidth, 10, std::bit_cast<std::uint32_t>(0.1f))));
    EXPECT_TRUE(contains(start, NumericValue(bpm::ImplementWidth, 250)));
    Drain();

    // Typed on the number pad as 300 tenths of a foot: shown and published.
    UserEvent(bpm::ImplementWidth, 0, 300);
    const std::vector<Bytes> typed = Sent();
    ASSERT_FALSE(typed.empty());
    EXPECT_EQ(typed.front(), NumericValue(bpm::ImplementWidth, 300));
    const std::vector<Bytes> published = Published(MT_PD_IMPLEMENT_WIDTH);
    ASSERT_EQ(published.size(), 1u);
    VariableNumber sentWidth;
    // Skips the 20-byte header. The cast is needed because the serializer takes a pointer to
    // writable bytes, though here it just reads.
    IPCSerialize read(const_cast<std::uint8_t*>(published[0].data()) + 20, published[0].size() - 20);
    ASSERT_EQ(VariableNumberIPCHelper::DeserializeByPointer(&read, &sentWidth), 0u);
    double feet = 0;
    ASSERT_EQ(sentWidth.GetValueInUnit(&feet, "ft"), 0u);
    EXPECT_DOUBLE_EQ(feet, 30.0);
}

// The display goes to 0 at once, without waiting for the producer to report a new count; the
// producer is asked to reset through a message of one word whose value is 1.
TEST_F(BasicPerfMonTest, ResetButtonsZeroTheirDisplaysAndAskTheProducer)
{
    Connected();
    Word(MT_PD_HOURS_SINCE_SERVICE, 7);
    Sent();
    UserEvent(bpm::CounterResetButton, 0);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{NumericValue(bpm::Counter, 0)}));
    const std::vector<Bytes> reset = Published(MT_PD_RESET_SERVICE_HOURS);
    ASSERT_EQ(reset.size(), 1u);
    EXPECT_EQ(reset[0].size(), 24u);
    EXPECT_EQ(reset[0][20], 1);

    // Captures from here on, for an event whose object ID belongs to none of the controls: it is
    // reported by number.
    testsupport::OutputCapture output;
    UserEvent(4321, 0);
    EXPECT_NE(output.Text().find("BPMApp: Received invalid user event message, ID= 4321"), std::string::npos);
}

// The connection ends with the pool's state: the calibration buttons
// disabled and the eight function lists at their indexes.
TEST_F(BasicPerfMonTest, TheConnectionSendsTheFunctionListsAndDisablesTheCalibrationButtons)
{
    // Metric units, and again not through Connected, since the start-up commands are what this
    // test looks at.
    app.Client().SetUnits(0, 0, 0);
    app.CompleteInitialization(true);
    const std::vector<Bytes> sent = Sent();
    auto contains = [&](const Bytes& m) { return std::find(sent.begin(), sent.end(), m) != sent.end(); };
    const std::uint16_t lists[] = {bpm::FunctionList1, bpm::FunctionList2, bpm::FunctionList3, bpm::FunctionList4,
                                   bpm::FunctionList5, bpm::FunctionList6, bpm::FunctionList7, bpm::FunctionList8};
    // The indexes the lists have with no stored choices. They skip 3 and 4, so they cannot be
    // computed from the list's number.
    const std::uint8_t indexes[] = {1, 2, 5, 6, 7, 8, 9, 10};
    for (std::size_t n = 0; n < 8; ++n)
        EXPECT_TRUE(contains({0xA8, std::uint8_t(lists[n]), std::uint8_t(lists[n] >> 8), 0xFF, indexes[n], 0, 0, 0}))
            << n;
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (std::uint16_t id : {std::uint16_t(bpm::RadarOutputButton), std::uint16_t(bpm::TractorRadarButton),
                             std::uint16_t(bpm::WheelSlipCalibrationButton)})
        EXPECT_TRUE(contains({0xA1, std::uint8_t(id), std::uint8_t(id >> 8), 0, 0xFF, 0xFF, 0xFF, 0xFF})) << id;
    // The radar output is switched on for the performance data task.
    const std::vector<Bytes> radar = Published(MT_PD_RADAR_OUTPUT);
    ASSERT_EQ(radar.size(), 1u);
    EXPECT_EQ(radar[0][20], 1);
}

// --- Input objects ---

// The controls' hooks only post the operator's input to "AcBPMQ": numbers
// with their 32-bit value, booleans and lists with one byte, buttons on
// their release only.
TEST_F(BasicPerfMonTest, TheControlsPostTheOperatorsInputToTheTasksQueue)
{
    // Takes the place of the task's queue, under the name the hooks post to. It exists before the
    // controls and their hooks are created.
    const std::uint32_t queue = MsgQCreate(20, BPM_MAX_MESSAGE_SIZE);
    MsgQSetName(queue, "AcBPMQ");
    ASSERT_EQ(app.Client().CreateDynamicObjects(), 0u);
    struct Case {
        const char* name;
        Bytes terminal;       // what the terminal sends
        std::uint32_t length;  // of the event posted, 0 for none
        std::uint16_t id;
        std::uint8_t value8;
        std::uint32_t value32;
    };
    const std::uint16_t work = bpm::WorkButton, width = bpm::ImplementWidth, list = bpm::SourceList,
                        radar = bpm::RadarConnected;
    // The lengths differ with the input: 24 bytes end behind value8, 28 include value32, and a
    // button's event has 64. The number's bytes 2C 01 are 0x12C, so 300; the press posts nothing.
    const Case cases[] = {
        {"a press", {0x01, 1, std::uint8_t(work), std::uint8_t(work >> 8), 0x10, 0x0C, 0, 0xFF}, 0, 0, 0, 0},
        {"a release", {0x01, 0, std::uint8_t(work), std::uint8_t(work >> 8), 0x10, 0x0C, 0, 0xFF}, 64, work, 0, 0},
        {"a number", {0x05, std::uint8_t(width), std::uint8_t(width >> 8), 0xFF, 0x2C, 0x01, 0, 0}, 28, width, 0, 300},
        {"a list", {0x05, std::uint8_t(list), std::uint8_t(list >> 8), 0xFF, 3, 0, 0, 0}, 24, list, 3, 0},
        {"a boolean", {0x05, std::uint8_t(radar), std::uint8_t(radar >> 8), 0xFF, 1, 0, 0, 0}, 24, radar, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.Inject(app.Client(), c.terminal);
        std::uint8_t buffer[BPM_MAX_MESSAGE_SIZE] = {};
        const int n = MsgQReceive(queue, buffer, sizeof buffer, 0);
        if (c.length == 0) {
            // A negative result is an empty queue, which shows that the press was not posted.
            EXPECT_LT(n, 0);
            continue;
        }
        ASSERT_EQ(n, int(c.length));
        const auto event = IPCMessage(buffer, std::size_t(n)).As<BPMUserEvent>();
        EXPECT_EQ(event.header.MessageType, MT_BPM_USER_EVENT);
        EXPECT_EQ(event.header.MessageLength, c.length);
        EXPECT_EQ(event.objectId, c.id);
        EXPECT_EQ(event.value8, c.value8);
        // A list's or boolean's event ends before this field, which is then expected to read as 0.
        EXPECT_EQ(event.value32, c.value32);
    }
    // StartTask waits for a queue of this name, so one left behind could be mistaken for the
    // task's own.
    MsgQDelete(queue);
}

// --- Settings ---

TEST_F(BasicPerfMonTest, TheChoicesAreWrittenAtStopAndReadAtTheNextStart)
{
    // In imperial units the typed 415 stands for 41.5 feet, and the width is stored with that
    // unit.
    Connected(1, 1, 2);
    UserEvent(bpm::FunctionList3, 9);
    UserEvent(bpm::ImplementWidth, 0, 415);
    // The file is written here, so it must not be read before this call.
    app.Stop();
    const fs::path path = SettingsPath("", "PerformanceData.sdm", FS_PATH_VEHICLE);
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Takes out the carriage returns, so that the lines below can be searched for with a plain
    // line feed.
    std::erase(text, '\r');
    // The line feed at the end keeps FunctionIndex1=1 from matching a value such as 10. The width
    // has none, because further decimals may follow 41.5.
    for (const char* line : {"[BasicPerfMonData]", "FunctionIndex1=1\n", "FunctionIndex3=9\n", "FunctionIndex8=10\n",
                             "SelectedSource=2\n", "ImplementWidth=41.5", "ImplementWidthUnits=\"ft\"\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

    // A second task reads what the first one wrote. It gets no units from the test, so the width's
    // unit has to come from the file.
    Probe next;
    recorder.Attach(next.Client(), next.Client().Pool());
    next.CompleteInitialization(true);
    // The index counts from 0, so 2 is the list stored as FunctionIndex3.
    EXPECT_EQ(next.FunctionIndex(2), 9);
    double feet = 0;
    ASSERT_EQ(next.OperatorWidth().GetValueInUnit(&feet, "ft"), 0u);
    // A tolerance is needed because the width went through its decimal text in the file.
    EXPECT_NEAR(feet, 41.5, 1e-4);
    // `next` is destroyed at the end of this test, before the fixture's recorder, which must not
    // stay attached to its client.
    recorder.Attach(app.Client(), app.Client().Pool());
}

// A number without a usable unit has no meaning, so the stored 12.5 is dropped together with the
// unit and the default of 25 feet stays.
TEST_F(BasicPerfMonTest, AWidthUnitThatNamesNoUnitLeavesTheDefaultWidth)
{
    const fs::path path = SettingsPath("", "PerformanceData.sdm", FS_PATH_VEHICLE);
    fs::create_directories(path.parent_path());
    testsupport::WriteFileBytes(path, "[BasicPerfMonData]\nImplementWidth = 12.5\nImplementWidthUnits = \"furlong\"\n");
    // In place before Connected, since the settings are read there and the complaint is printed
    // while reading.
    testsupport::OutputCapture output;
    Connected();
    double feet = 0;
    ASSERT_EQ(app.OperatorWidth().GetValueInUnit(&feet, "ft"), 0u);
    EXPECT_DOUBLE_EQ(feet, 25.0);
    EXPECT_NE(output.Text().find("ImplementWidthUnits \"furlong\" names no known unit"), std::string::npos)
        << output.Text();
}

}  // namespace
