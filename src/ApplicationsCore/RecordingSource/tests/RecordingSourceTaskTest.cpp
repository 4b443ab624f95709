#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ContextData/ComponentContextData.hpp"
#include "ContextData/PowerDownContextKey.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/IPCSerialize.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "RecordingSource/RecordingSourceContextData.hpp"
#include "RecordingSource/RecordingSourceMessages.hpp"
#include "RecordingSource/RecordingSourceTask.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/TempDir.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The task's operations called on the test's thread, one message at a time,
// as its loop would call them.
class Probe : public RecordingSourceTask {
public:
    using RecordingSourceTask::AppsDataIsNotSafeToUse;
    using RecordingSourceTask::AppsDataIsReadyToUse;
    using RecordingSourceTask::ProcessMessage;
    using RecordingSourceTask::Start;
    void AddConsumer(std::uint32_t queue, std::uint32_t type) { SimpleDataConsumers().AddConsumer(queue, type, 0); }
};

constexpr std::uint32_t kPublished[] = {
    MT_RECORDING_ENABLED,        MT_DOCUMENTATION_READY,  MT_RECORDING_GPS_PRESENT,
    MT_NO_GPS_DOCUMENTATION,     MT_RECORD_BLOCK_STATUS,  MT_RECORDING_SOURCE_AVAILABILITY,
    MT_RECORDING_SOURCE_SELECTION_ENABLED, MT_RECORDING_SOURCE_SELECTION, MT_MANUAL_BUTTON_ENABLED,
    MT_WORK_STATUS,              MT_RECORD_STATE,         MT_RECORDING_SOURCE_ALARM,
};

std::uint32_t WordAt(const Bytes& m, std::size_t offset)
{
    std::uint32_t w = 0;
    if (offset + 4 <= m.size())
        std::memcpy(&w, m.data() + offset, 4);
    return w;
}

// One message as a producer sends it: its sender's queue and two words.
void Deliver(Probe& task, std::uint32_t type, std::uint32_t word20, std::uint32_t word24 = 0,
             std::uint32_t sender = 0)
{
    IPCMessageHeader header{};
    header.MessageType = type;
    header.MessageLength = 28;
    header.SenderQueueId = sender;
    Bytes m(28, 0);
    std::memcpy(m.data(), &header, sizeof header);
    std::memcpy(m.data() + 20, &word20, 4);
    std::memcpy(m.data() + 24, &word24, 4);
    task.ProcessMessage(IPCMessage(m.data(), m.size()));
}

class RecordingSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RecordingSourceLog().ResetAndStart();
        consumer = MakeQueue(nullptr);
        mapLogging = MakeQueue("FdMapLoggingQ");
        documentation = MakeQueue("FdFDSRQ");
        diagnostics = MakeQueue("FdDiagnosticsQ");
        stranger = MakeQueue("FdBSCQ");
        for (std::uint32_t type : kPublished)
            task.AddConsumer(consumer, type);
    }
    void TearDown() override
    {
        for (std::uint32_t q : queues)
            MsgQDelete(q);
    }

    std::uint32_t MakeQueue(const char* name)
    {
        const std::uint32_t q = MsgQCreate(256, 64);
        EXPECT_NE(q, MSGQ_NULL_ID);
        if (name != nullptr) {
            EXPECT_EQ(MsgQSetName(q, name), 0);
        }
        queues.push_back(q);
        return q;
    }

    static std::vector<Bytes> Drain(std::uint32_t queue)
    {
        std::vector<Bytes> out;
        std::uint8_t buffer[64];
        for (int n; (n = MsgQReceive(queue, buffer, sizeof buffer, 0)) > 0;)
            out.emplace_back(buffer, buffer + n);
        return out;
    }
    std::vector<std::uint32_t> PublishedTypes()
    {
        std::vector<std::uint32_t> types;
        for (const Bytes& m : Drain(consumer))
            types.push_back(WordAt(m, 0));
        return types;
    }

    void Send(std::uint32_t type, std::uint32_t word20, std::uint32_t word24 = 0, std::uint32_t sender = 0)
    {
        Deliver(task, type, word20, word24, sender);
    }
    void Blocks(std::uint32_t mask)
    {
        Send(MT_RECORD_BLOCK_STATUS, mask & RECORD_BLOCK_MAP_LOGGING, 0, mapLogging);
        Send(MT_RECORD_BLOCK_STATUS, mask & RECORD_BLOCK_DOCUMENTATION, 0, documentation);
    }
    void ColdStart()
    {
        task.Start();
        Drain(consumer);
        Drain(diagnostics);
    }
    const RecordingSourceStatus& Status() const { return task.GetCurrentStatus(); }

    // The context files live in a data root of the test's own, set up before
    // the task builds its store and taken down after it.
    struct ContextFiles {
        testsupport::TempDir root;
        ContextFiles()
        {
            FSSetDataRoot(root.Str());
            ContextDataInitialize();
        }
        ~ContextFiles() { ContextDataShutdown(); }
    } files;
    Probe task;
    std::vector<std::uint32_t> queues;
    std::uint32_t consumer = 0, mapLogging = 0, documentation = 0, diagnostics = 0, stranger = 0;
};

TEST_F(RecordingSourceTest, ColdStartPublishesEachValueOnceAndTheAvailability)
{
    task.Start();
    const std::vector<Bytes> sent = Drain(consumer);
    std::vector<std::uint32_t> types;
    for (const Bytes& m : sent)
        types.push_back(WordAt(m, 0));
    const std::vector<std::uint32_t> expected = {
        MT_RECORDING_ENABLED,        MT_DOCUMENTATION_READY,     MT_RECORDING_GPS_PRESENT,
        MT_NO_GPS_DOCUMENTATION,     MT_RECORD_BLOCK_STATUS,     MT_RECORDING_SOURCE_AVAILABILITY,
        MT_RECORDING_SOURCE_SELECTION_ENABLED, MT_RECORDING_SOURCE_SELECTION, MT_MANUAL_BUTTON_ENABLED,
        MT_WORK_STATUS,              MT_RECORD_STATE};
    EXPECT_EQ(types, expected);
    for (const Bytes& m : sent) {
        if (WordAt(m, 0) == MT_RECORDING_SOURCE_AVAILABILITY) {
            EXPECT_EQ(m.size(), 28u);
            EXPECT_EQ(WordAt(m, 20), 0x61u);
        } else {
            EXPECT_EQ(m.size(), 24u) << std::hex << WordAt(m, 0);
        }
        if (WordAt(m, 0) == MT_RECORDING_SOURCE_SELECTION) {
            EXPECT_EQ(WordAt(m, 20), RECORDING_SOURCE_MANUAL);
        }
    }
    // Not recording: the diagnostics flag says so.
    const std::vector<Bytes> flags = Drain(diagnostics);
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0].size(), 28u);
    EXPECT_EQ(WordAt(flags[0], 0), MT_DIAGNOSTIC_STATUS_FLAG);
    EXPECT_EQ(WordAt(flags[0], 20), 8u);
    EXPECT_EQ(flags[0][24], 1);
    EXPECT_NE(testsupport::HistoryText(RecordingSourceLog()).find("BL - Start()"), std::string::npos);
}

// A working manual source under each block mask.
TEST_F(RecordingSourceTest, BlockMasksDecideRecordingAndTheAlarm)
{
    struct Case {
        std::uint32_t mask;
        std::uint8_t noGPSMode;
        bool records;
        bool alarm;
    };
    const Case cases[] = {
        {0x0040, 0, true, false},  {0x0044, 0, false, true}, {0x0044, 1, true, false},
        {0x0010, 0, true, false},  {0x0030, 0, true, false}, {0x0042, 0, false, false},
        {0x0082, 0, false, true},  {0x0000, 0, false, true}, {0x0014, 0, false, false},
        {0x0018, 0, false, false}, {0x0011, 0, true, false}, {0x0041, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask 0x" << std::hex << c.mask << " mode " << int(c.noGPSMode));
        Probe fresh;
        fresh.AddConsumer(consumer, MT_RECORD_STATE);
        fresh.Start();
        auto send = [&](std::uint32_t type, std::uint32_t value, std::uint32_t sender) {
            Deliver(fresh, type, value, 0, sender);
        };
        send(MT_WORK_STATUS, 1, 0);
        send(MT_RECORD_BLOCK_STATUS, c.mask & RECORD_BLOCK_MAP_LOGGING, mapLogging);
        send(MT_RECORD_BLOCK_STATUS, c.mask & RECORD_BLOCK_DOCUMENTATION, documentation);
        send(MT_NO_GPS_MONITOR_MODE_SELECTION, c.noGPSMode, 0);
        EXPECT_EQ(fresh.GetCurrentStatus().OverallBlockMask, c.mask);
        EXPECT_EQ(fresh.GetCurrentStatus().RecordState, c.records ? 1 : 0);
        EXPECT_EQ(fresh.GetCurrentStatus().Alarm, c.alarm ? 1u : 0u);
        EXPECT_EQ(fresh.GetCurrentStatus().GPSPresent, (c.mask & 0x4) == 0 ? 1 : 0);
        Drain(consumer);
        Drain(diagnostics);
    }
}

TEST_F(RecordingSourceTest, AlarmIsRaisedAndClearedWhenTheConditionEnds)
{
    ColdStart();
    Blocks(0x0082);
    Send(MT_WORK_STATUS, 1);
    std::vector<Bytes> alarms;
    for (const Bytes& m : Drain(consumer))
        if (WordAt(m, 0) == MT_RECORDING_SOURCE_ALARM)
            alarms.push_back(m);
    ASSERT_EQ(alarms.size(), 1u);
    EXPECT_EQ(alarms[0].size(), 28u);
    EXPECT_EQ(WordAt(alarms[0], 20), 1u);
    EXPECT_EQ(alarms[0][24], 1);

    Blocks(0x0040);
    alarms.clear();
    for (const Bytes& m : Drain(consumer))
        if (WordAt(m, 0) == MT_RECORDING_SOURCE_ALARM)
            alarms.push_back(m);
    ASSERT_EQ(alarms.size(), 1u);
    EXPECT_EQ(WordAt(alarms[0], 20), 1u);
    EXPECT_EQ(alarms[0][24], 0);
    EXPECT_EQ(Status().RecordState, 1);
    const std::vector<Bytes> flags = Drain(diagnostics);
    ASSERT_FALSE(flags.empty());
    EXPECT_EQ(flags.back()[24], 0);  // recording now
}

TEST_F(RecordingSourceTest, ControllersTakeOverAndGiveBackTheSource)
{
    struct Step {
        const char* what;
        std::uint32_t select;  // 0: none
        std::uint8_t qbcan, rs232;
        std::uint32_t selected;
        std::uint8_t selectionEnabled;
        bool automaticAvailable;
    };
    const Step steps[] = {
        {"QB CAN forces the automatic source", 0, 1, 0, 0x2, 0, true},
        {"losing it returns to manual", 0, 0, 0, 0x1, 1, false},
        {"RS232 takes over from manual", 0, 0, 1, 0x2, 1, true},
        {"losing it returns to manual", 0, 0, 0, 0x1, 1, false},
        {"RS232 leaves the implement switch", 0x20, 0, 1, 0x20, 1, true},
        {"QB CAN overrides the implement switch", 0, 1, 0, 0x2, 0, true},
        {"losing both returns to manual", 0, 0, 0, 0x1, 1, false},
    };
    ColdStart();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.select != 0)
            Send(MT_RECORDING_SOURCE_SELECTION, s.select);
        // Byte 20 the QB CAN controller, byte 21 the RS232 one.
        Send(MT_IMPLEMENT_CONTROLLER_TYPE, std::uint32_t(s.qbcan) | std::uint32_t(s.rs232) << 8);
        EXPECT_EQ(Status().SelectedSource, s.selected);
        EXPECT_EQ(Status().SourceSelectionEnabled, s.selectionEnabled);
        EXPECT_EQ((Status().SourceAvailability & 0x2) != 0, s.automaticAvailable);
        EXPECT_EQ(Status().SourceStates & 0x2, 0u);
    }
}

TEST_F(RecordingSourceTest, SelectingTheSelectedSourcePublishesNothing)
{
    ColdStart();
    Send(MT_RECORDING_SOURCE_SELECTION, RECORDING_SOURCE_MANUAL);
    EXPECT_TRUE(PublishedTypes().empty());
    // Selecting manual again after another source stops manual recording.
    Send(MT_WORK_STATUS, 1);
    Send(MT_RECORDING_SOURCE_SELECTION, 0x20);
    Send(MT_RECORDING_SOURCE_SELECTION, RECORDING_SOURCE_MANUAL);
    EXPECT_EQ(Status().SourceStates & RECORDING_SOURCE_MANUAL, 0u);
}

TEST_F(RecordingSourceTest, BlocksFromAThirdQueueChangeNoBits)
{
    ColdStart();
    Blocks(0x0032);
    Send(MT_RECORD_BLOCK_STATUS, 0x3FFF, 0, stranger);
    Send(MT_RECORD_BLOCK_STATUS, 0x3FFF, 0, 0);
    EXPECT_EQ(Status().OverallBlockMask, 0x0032u);
    // Each producer replaces its own bits only.
    Send(MT_RECORD_BLOCK_STATUS, 0x0040, 0, documentation);
    Send(MT_RECORD_BLOCK_STATUS, 0x0004, 0, mapLogging);
    EXPECT_EQ(Status().OverallBlockMask, 0x0044u);
    EXPECT_EQ(Status().DocumentationReady, 1);
}

TEST_F(RecordingSourceTest, CanOrCcdSignalsTouchOnlyTheirBits)
{
    ColdStart();
    Send(MT_IMPLEMENT_CAN_OR_CCD_STATUS, 0xFFFFFFFF, 0x00004);
    EXPECT_EQ(Status().SourceAvailability, 0x61u | 0x3FF9Cu);
    EXPECT_EQ(Status().SourceStates, 0x4u);
    Send(MT_RECORDING_SOURCE_SELECTION, 0x4);
    Blocks(0x0040);
    EXPECT_EQ(Status().RecordState, 1);
    // The switch sets one of its two bits, whichever way it stands.
    Send(MT_IMPLEMENT_SWITCH_STATE, 0);
    EXPECT_EQ(Status().SourceStates & 0x60, 0x40u);
    Send(MT_IMPLEMENT_SWITCH_STATE, 1);
    EXPECT_EQ(Status().SourceStates & 0x60, 0x20u);
}

TEST(RecordingSourceContextDataTest, SerialisesNineBytesAndReadsOlderVersions)
{
    RecordingSourceContextData record;
    ASSERT_TRUE(record.SetSource(0x20));
    record.SetNoGPSMonitorMode(1);
    EXPECT_EQ(record.GetSerializedSize(), 9u);
    std::uint8_t buffer[16] = {};
    IPCSerialize out(buffer, sizeof buffer);
    ASSERT_EQ(record.Serialize(out), 0u);
    const std::uint8_t expected[9] = {0x03, 0, 0, 0, 0x20, 0, 0, 0, 0x01};
    EXPECT_EQ(0, std::memcmp(buffer, expected, sizeof expected));

    struct Case {
        Bytes stored;
        std::uint32_t source;
        std::uint8_t mode;
    };
    const Case cases[] = {
        {{0x03, 0, 0, 0, 0x40, 0, 0, 0, 0x01}, 0x40, 1},
        {{0x02, 0, 0, 0, 0x40, 0, 0, 0}, 0x40, 7},  // the mode keeps its value
        {{0x01, 0, 0, 0, 0x40, 0, 0, 0}, 0x1, 7},
        {{0x00, 0, 0, 0}, 0x1, 7},
    };
    for (const Case& c : cases) {
        RecordingSourceContextData in;
        in.SetNoGPSMonitorMode(7);
        ASSERT_TRUE(in.SetSource(0x2000));
        Bytes copy = c.stored;
        IPCSerialize reader(copy.data(), copy.size());
        EXPECT_EQ(in.Deserialize(reader), 0u);
        EXPECT_EQ(in.GetSource(), c.source);
        EXPECT_EQ(in.GetNoGPSMonitorMode(), c.mode);
    }
    EXPECT_FALSE(record.SetSource(0x40000));
    EXPECT_EQ(record.GetSource(), 0x20u);
    EXPECT_TRUE(record.SetSource(0x3FFFF));
}

TEST_F(RecordingSourceTest, StoredSourceIsAppliedAtAppsDataReady)
{
    auto store = [](std::uint32_t source, std::uint8_t mode) {
        RecordingSourceContextData data;
        ASSERT_TRUE(data.SetSource(source));
        data.SetNoGPSMonitorMode(mode);
        PowerDownContextKey q(POWER_DOWN_KEY_RECORDING_SOURCE), k(POWER_DOWN_KEY_RECORDING_SOURCE);
        ComponentContextData file(CONTEXT_DATA_POWER_DOWN, &q, &k, &data);
        ASSERT_EQ(file.Save(true), 0u);
    };
    // The implement switch is there since the cold start: applied at once.
    store(0x20, 0);
    ColdStart();
    task.AppsDataIsReadyToUse();
    EXPECT_EQ(Status().SelectedSource, 0x20u);
    EXPECT_FALSE(task.IsStoredSourcePending());

    // The automatic source waits, and is thrown away once a controller
    // shows up (which selects it by itself).
    store(0x2, 1);
    Probe second;
    second.Start();
    Deliver(second, MT_RECORD_BLOCK_STATUS, RECORD_BLOCK_NO_POSITION, 0, mapLogging);
    second.AppsDataIsReadyToUse();
    EXPECT_EQ(second.GetCurrentStatus().SelectedSource, RECORDING_SOURCE_MANUAL);
    EXPECT_TRUE(second.IsStoredSourcePending());
    // The map logging task's no-position bit brings back the stored mode.
    EXPECT_EQ(second.GetCurrentStatus().NoGPSMonitorMode, 1);
    Deliver(second, MT_IMPLEMENT_CONTROLLER_TYPE, 0x0100);  // an RS232 controller
    EXPECT_FALSE(second.IsStoredSourcePending());
    EXPECT_NE(testsupport::HistoryText(RecordingSourceLog()).find("AUTO source detected - throwing away context"),
              std::string::npos);
}

TEST_F(RecordingSourceTest, SourceAndModeAreSavedWhenAppsDataGoAway)
{
    ColdStart();
    task.AppsDataIsReadyToUse();
    Send(MT_RECORDING_SOURCE_SELECTION, 0x40);
    Send(MT_NO_GPS_MONITOR_MODE_SELECTION, 1);
    task.AppsDataIsNotSafeToUse();

    RecordingSourceContextData read;
    PowerDownContextKey q(POWER_DOWN_KEY_RECORDING_SOURCE), k(POWER_DOWN_KEY_RECORDING_SOURCE);
    ComponentContextData file(CONTEXT_DATA_POWER_DOWN, &q, &k, &read);
    ASSERT_EQ(file.Load(true), 0u);
    EXPECT_EQ(read.GetSource(), 0x40u);
    EXPECT_EQ(read.GetNoGPSMonitorMode(), 1);

    // A source beyond the known bits is used but never stored.
    Send(MT_RECORDING_SOURCE_SELECTION, 0x40000);
    task.AppsDataIsNotSafeToUse();
    ASSERT_EQ(file.Load(true), 0u);
    EXPECT_EQ(read.GetSource(), 0x40u);
}

}  // namespace
