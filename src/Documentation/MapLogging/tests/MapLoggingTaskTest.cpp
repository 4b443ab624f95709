#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DebugHistory/DebugHistory.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectWriter.hpp"
#include "FDSRDataObjects/FDSRRunTimeDataObjectReader.hpp"
#include "FileSystemService/FileSystemServiceMessages.hpp"
#include "GPSDataObject/GPSDataObjectWriter.hpp"
#include "GPSDataObject/GPSIds.hpp"
#include "GPSDataObject/SystemGPSDataObject.hpp"
#include "GPSDataObject/SystemGPSDataObjectWriter.hpp"
#include "IPC/IPCDataObjectManager.hpp"
#include "MapLogging/MapLoggingTask.hpp"
#include "MapLoggingDataObjects/MapLoggingPointDataObjectReader.hpp"
#include "MapLoggingDataObjects/MapLoggingRxPointDataObjectReader.hpp"
#include "IPC/IPCSerialize.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "RepresentationSystem/VariableNumberIPCHelper.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "OSWrapper/SharedDataRegion.hpp"
#include "RecordingSource/RecordingSourceMessages.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/SystemManagerStandIn.hpp"
#include "TestSupport/TaskThread.hpp"
#include "TestSupport/WaitFor.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The task's operations called on the test's thread, one message at a time,
// as its loop would call them.
class Probe : public MapLoggingTask {
public:
    using MapLoggingTask::AppsDataIsReadyToUse;
    using MapLoggingTask::InitializeTask;
    using MapLoggingTask::ProcessMessage;
    using MapLoggingTask::Start;
    using MapLoggingTask::Terminate;
    void AddConsumer(std::uint32_t queue, std::uint32_t type) { SimpleDataConsumers().AddConsumer(queue, type, 0); }
};

struct Fix {
    double latitude = 52.0;
    double longitude = 5.0;
    float kmh = 10.0f;
    unsigned differential = 1;
    bool cleared = false;
    bool copied = false;
    bool withTime = true;  // false: an incomplete fix
    std::uint8_t rate = 10;
};

std::uint32_t WordAt(const Bytes& m, std::size_t offset)
{
    std::uint32_t w = 0;
    if (offset + 4 <= m.size())
        std::memcpy(&w, m.data() + offset, 4);
    return w;
}

template <typename T> T* ObjectAt(const Bytes& m)
{
    void* p = nullptr;
    if (m.size() >= 32)
        std::memcpy(&p, m.data() + 24, sizeof p);
    return static_cast<T*>(p);
}

std::uint32_t Member(const DefinedTypeValue& value)
{
    return value.GetEnumerationMember() != nullptr ? value.GetEnumerationMember()->GetDomainTag() : 0;
}

BDC_ERID Id(std::uint32_t n) { return BDC_ERID::FromWords(0, 0, 0, n); }

class MapLoggingTaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MapLoggingLog().ResetAndStart();
        ASSERT_EQ(task.InitializeTask(), 0u);
        ASSERT_NE(task.GetRxManager(), nullptr);
        ASSERT_NE(task.GetPointManager(), nullptr);
        consumer = MsgQCreate(64, 64);
        blocks = MsgQCreate(64, 64);
        Register(MT_RX_POINT_DATA);
        Register(MT_POINT_DATA);
        task.AddConsumer(blocks, MT_RECORD_BLOCK_STATUS);
        region.SetName("FdFDSRTestRegion");
        partition = region.AddPartition(10, 30720, "FdFDSRTestPart");
        ASSERT_EQ(region.Create(), SC_SUCCESS);
        configuration = std::make_unique<FDSRConfigDataObject>(partition);
        runTime = std::make_unique<FDSRRunTimeDataObject>(partition);
        Drain();
    }
    void TearDown() override
    {
        configuration.reset();
        runTime.reset();
        task.Terminate();
        MsgQDelete(consumer);
        MsgQDelete(blocks);
    }

    void Register(std::uint32_t type)
    {
        auto r = IPCMakeMessage<IPCCommonDataRegistrationMessage>(MT_REGISTER_FOR_COMMON_DATA_UPDATES);
        r.ConsumerQueueId = consumer;
        r.SubscribedType = type;
        Process(r);
    }
    template <typename T> void Process(const T& message) { task.ProcessMessage(IPCMessage(&message, sizeof message)); }

    std::vector<Bytes> Drain(std::uint32_t queue = 0)
    {
        std::vector<Bytes> out;
        std::uint8_t buffer[64];
        for (int n; (n = MsgQReceive(queue == 0 ? consumer : queue, buffer, sizeof buffer, 0)) > 0;)
            out.emplace_back(buffer, buffer + n);
        return out;
    }
    std::vector<Bytes> Received(std::uint32_t type)
    {
        std::vector<Bytes> out;
        for (Bytes& m : Drain())
            if (WordAt(m, 0) == type)
                out.push_back(std::move(m));
        return out;
    }

    // Publishes a machine fix as GPS decode does: the receiver's record with
    // its control and implement reference positions.
    void SendFix(const Fix& f)
    {
        GPSDataObject record;
        {
            GPSDataObjectWriter w(&record);
            w.Clear();
            if (!f.cleared) {
                w.SetSource(GPSSource::KIND_SERIAL, 2, nullptr);
                w.SetLatitude(f.latitude);
                w.SetLongitude(f.longitude);
                w.SetCourse(90.0f);
                w.SetSpeed(f.kmh);
                w.SetAltitude(12.0f);
                w.SetPositionMode(3);
                w.SetGPSQuality(2);
                w.SetDifferentialType(f.differential);
                w.SetUpdateRate(f.rate);
                if (f.withTime) {
                    w.SetDate(2026, 12, 18);
                    w.SetTime(4, 30, 0.0f);
                    w.SetValid(GPSValid::SERIAL_COMPLETE);
                } else {
                    w.SetValid(GPSValid::NMEA_GGA);
                }
            }
        }
        // GPS decode's copy of the previous fix when this one came short.
        GPSDataObject copy;
        if (f.copied)
            copy.CopyFromPrevious(record);
        SystemGPSDataObject& system = systems[turn];
        turn ^= 1;
        {
            SystemGPSDataObjectWriter w(&system);
            w.SetMachineGPSData(f.copied ? copy : record);
            GPSPosition p;
            p.SetLatitude(f.latitude);
            p.SetLongitude(f.longitude);
            p.SetHeading(90.0f);
            w.SetMachineControlPosition(p);
            w.SetImplementReferencePosition(p, 0);
        }
        system.SetChangeCount(++changeCount);
        auto update = IPCMakeMessage<IPCDataObjectUpdateMessage>(MT_SYSTEM_GPS_DATA);
        update.Key = changeCount;
        update.DataObject = &system;
        Process(update);
    }

    // Documentation set up to document: a field, a task, one operation and
    // the ready flag.
    void SendConfiguration(bool documenting = true)
    {
        {
            FDSRConfigDataObjectWriter w(configuration.get());
            if (documenting) {
                w.SetField(Id(7));
                w.SetTask(Id(8));
                configuration->GetLogTask().AddLogOperationGroup(8, 0);
                configuration->SetDocumentationReady(true);
            }
            w.IncrementConfigurationNumber();
        }
        configuration->SetChangeCount(++changeCount);
        auto update = IPCMakeMessage<IPCDataObjectUpdateMessage>(MT_FDSR_CONFIGURATION_DATA);
        update.Key = changeCount;
        update.DataObject = configuration.get();
        Process(update);
    }

    // A run-time update with record 2 as given and the validator.
    void SendRunTime(const FDSRRuntimeNavigationInformation& record2, std::int32_t count = 0, std::int32_t rate = 1,
                     bool publishNow = false)
    {
        {
            FDSRRunTimeDataObjectWriter w(runTime.get());
            FDSRRuntimeNavigationSet set;
            for (std::uint32_t i = 0; i < 4; ++i)
                set[i] = record2;
            w.SetNavigationSet(set);
            FDSRFrequencyValidator v;
            v.SetSourceRate(rate);
            v.SetUpdateCount(count);
            w.SetFrequencyValidator(v);
            w.SetPublishNowFlag(publishNow);
        }
        runTime->SetChangeCount(++changeCount);
        auto update = IPCMakeMessage<IPCDataObjectUpdateMessage>(MT_FDSR_RUNTIME_DATA);
        update.Key = changeCount;
        update.DataObject = runTime.get();
        Process(update);
    }

    static FDSRRuntimeNavigationInformation Usable(double latitude, float kmh = 10.0f)
    {
        FDSRRuntimeNavigationInformation r;
        r.Position.SetLatitude(latitude);
        r.Position.SetLongitude(5.0);
        r.PointStatus = FDSRRuntimeNavigationInformation::POINT_STATUS_USABLE;
        r.Degraded = true;
        r.SpeedSource = FDSRRuntimeNavigationInformation::SPEED_SOURCE_GPS;
        r.Speed = kmh;
        return r;
    }

    void SendByte(std::uint32_t type, std::uint8_t value)
    {
        auto m = IPCMakeMessage<IPCUInt8Message>(type);
        m.Value = value;
        Process(m);
    }
    void SendWord(std::uint32_t type, std::uint32_t value)
    {
        auto m = IPCMakeMessage<IPCUInt32Message>(type);
        m.Value = value;
        Process(m);
    }
    void SendCard(std::uint32_t valid, std::uint32_t bytesFree)
    {
        auto m = IPCMakeMessage<FSAppsDataStatisticsMessage>(MT_SYS_MGR_APPSDATA_STATISTICS);
        m.ValidData = valid;
        m.BytesFree = bytesFree;
        Process(m);
    }
    void SetLoaded()
    {
        auto m = IPCMakeMessage<IPCAppsDataAvailabilityMessage>(MT_SYS_MGR_APPSDATA_AVAILABILITY);
        m.State = 1;
        Process(m);
    }

    // The point just published, as the map engine reads it.
    struct Point {
        std::uint8_t flags = 0;
        FDSRRuntimeNavigationSet records;
    };
    std::vector<Point> Points()
    {
        std::vector<Point> out;
        for (const Bytes& m : Received(MT_POINT_DATA)) {
            EXPECT_EQ(m.size(), 64u);
            MapLoggingPointDataObjectReader r(m.data());
            Point p;
            p.flags = r.GetPointObject()->GetFlags();
            FDSRRunTimeDataObjectReader(r.GetRunTimeData()).GetNavigationSet(p.records);
            out.push_back(p);
        }
        return out;
    }

    Probe task;
    std::uint32_t consumer = 0;
    std::uint32_t blocks = 0;
    SystemGPSDataObject systems[2];
    unsigned turn = 0;
    std::uint32_t changeCount = 100;
    SharedDataRegion region;
    MemoryPartition* partition = nullptr;
    std::unique_ptr<FDSRConfigDataObject> configuration;
    std::unique_ptr<FDSRRunTimeDataObject> runTime;
};

TEST_F(MapLoggingTaskTest, EveryGpsUpdateMakesAnRxPoint)
{
    struct Case {
        unsigned differential;
        std::uint32_t member;
    };
    const Case cases[] = {{0, 5125}, {1, 5123}, {2, 5123}, {3, 5127}, {4, 5128},
                          {5, 5129}, {6, 5130}, {7, 5131}, {8, 5123}};
    std::int32_t count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.differential);
        Fix f;
        f.differential = c.differential;
        SendFix(f);
        ++count;
        const std::vector<Bytes> rx = Received(MT_RX_POINT_DATA);
        ASSERT_EQ(rx.size(), 1u);
        MapLoggingRxPointDataObjectReader r(rx[0].data());
        FDSRRuntimeNavigationSet set;
        ASSERT_TRUE(r.GetNavigationSet(set));
        EXPECT_EQ(set[0].PointStatus, 2u);
        EXPECT_TRUE(set[0].Degraded);
        EXPECT_TRUE(set[0].HasGPSData);
        EXPECT_EQ(Member(set[0].DifferentialType), c.member);
        EXPECT_FLOAT_EQ(set[0].Speed, 10.0f);
        EXPECT_FLOAT_EQ(set[0].Elevation, 12.0f);
        EXPECT_EQ(set[0].DeltaDistance, 0.0f);
        // No implement receiver: index 1 has nothing to read.
        EXPECT_FALSE(set[1].HasGPSData);
        EXPECT_FALSE(set[1].Degraded);
        EXPECT_EQ(set[1].PointStatus, 4u);
        EXPECT_EQ(set[1].SpeedSource, 1u);
        EXPECT_FALSE(set[1].Position.IsLatLonSet());
        EXPECT_EQ(Member(set[1].DifferentialType), 5123u);
        EXPECT_EQ(set[2].PointStatus, 2u);
        EXPECT_EQ(set[3].PointStatus, 2u);
        EXPECT_EQ(r.GetFrequencyValidator().GetSourceRate(), 10);
        EXPECT_EQ(r.GetFrequencyValidator().GetUpdateCount(), count);
    }
}

TEST_F(MapLoggingTaskTest, FixStatusFollowsTheRecord)
{
    struct Case {
        const char* what;
        Fix fix;
        std::uint32_t status;
        bool usable;
    };
    Fix cleared;
    cleared.cleared = true;
    Fix copied;
    copied.copied = true;
    Fix incomplete;
    incomplete.withTime = false;
    const Case cases[] = {
        {"complete", Fix{}, 2, true},
        {"cleared", cleared, 0, false},
        {"copied", copied, 1, true},
        {"incomplete", incomplete, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SendFix(c.fix);
        const std::vector<Bytes> rx = Received(MT_RX_POINT_DATA);
        ASSERT_EQ(rx.size(), 1u);
        FDSRRuntimeNavigationSet set;
        MapLoggingRxPointDataObjectReader(rx[0].data()).GetNavigationSet(set);
        EXPECT_EQ(set[0].PointStatus, c.status);
        EXPECT_EQ(set[0].Degraded, c.usable);
    }
    EXPECT_NE(testsupport::HistoryText(MapLoggingLog()).find("ERROR -  HandleGPSMessage() - GPS point data has been copied"),
              std::string::npos);
}

// Documenting without a position: the implement reference point takes the
// machine's own ground speed when the receiver has nothing.
TEST_F(MapLoggingTaskTest, WithoutGpsTheReferencePointTakesTheMachinesSpeed)
{
    SendByte(MT_NO_GPS_DOCUMENTATION, 1);
    Fix cleared;
    cleared.cleared = true;
    auto record2 = [&] {
        const std::vector<Bytes> rx = Received(MT_RX_POINT_DATA);
        FDSRRuntimeNavigationSet set;
        EXPECT_EQ(rx.size(), 1u);
        if (!rx.empty())
            MapLoggingRxPointDataObjectReader(rx[0].data()).GetNavigationSet(set);
        return set[2];
    };
    SendFix(cleared);
    FDSRRuntimeNavigationInformation r = record2();
    EXPECT_EQ(r.SpeedSource, 3u);
    EXPECT_EQ(r.Speed, 0.0f);  // never told a speed

    VariableNumber ground;
    ASSERT_EQ(ground.SetValueWithUnitId(81, "m1sec-1", 2.0), 0u);
    std::vector<std::uint8_t> m(IPC_HEADER_SIZE + 128, 0);
    IPCMessageHeader header{};
    header.MessageType = MT_PERF_DATA_SPEED;
    header.MessageLength = std::uint32_t(m.size());
    std::memcpy(m.data(), &header, sizeof header);
    IPCSerialize body(m.data() + IPC_HEADER_SIZE, 128);
    ASSERT_EQ(VariableNumberIPCHelper::SerializeByPointer(&body, ground), 0u);
    ASSERT_EQ(VariableNumberIPCHelper::SerializeByPointer(&body, VariableNumber()), 0u);
    task.ProcessMessage(IPCMessage(m.data(), m.size()));

    SendFix(cleared);
    r = record2();
    EXPECT_EQ(r.PointStatus, 0u);
    EXPECT_EQ(r.SpeedSource, 3u);
    EXPECT_NEAR(r.Speed, 7.2f, 1e-4);
    EXPECT_EQ(r.Elevation, 0.0f);
    EXPECT_TRUE(r.SpeedOverride);
    // Record 0 keeps its own speed source.
    SendFix(cleared);
    FDSRRuntimeNavigationSet set;
    const std::vector<Bytes> rx = Received(MT_RX_POINT_DATA);
    ASSERT_EQ(rx.size(), 1u);
    MapLoggingRxPointDataObjectReader(rx[0].data()).GetNavigationSet(set);
    EXPECT_EQ(set[0].SpeedSource, 1u);
}

TEST_F(MapLoggingTaskTest, NoPointBeforeTheFirstConfiguration)
{
    SendRunTime(Usable(52.0));
    EXPECT_TRUE(Received(MT_POINT_DATA).empty());
    SendConfiguration();
    EXPECT_TRUE(Received(MT_POINT_DATA).empty());
    SendRunTime(Usable(52.0));
    EXPECT_EQ(Points().size(), 1u);
}

TEST_F(MapLoggingTaskTest, CardSpaceAndSpeedSetTheirBlocks)
{
    struct Case {
        const char* what;
        std::uint32_t valid;
        std::uint32_t bytesFree;
        float kmh;
        std::uint32_t blocks;
    };
    const double kmhPerMph = 1.609344;
    const Case cases[] = {
        {"just enough room, moving", 1, 256000, float(0.4 * kmhPerMph), 0x00},
        {"one byte short", 1, 255999, 10.0f, 0x01},
        {"no card", 0, 5000000, 10.0f, 0x01},
        {"just below 0.4 mph", 1, 1000000, 0.6437f, 0x02},
        {"reversing slowly counts as speed", 1, 1000000, -float(0.4 * kmhPerMph), 0x00},
    };
    SetLoaded();
    SendWord(MT_RECORDING_SOURCE_SELECTION, RECORDING_SOURCE_AUTOMATIC);
    SendByte(MT_NO_GPS_DOCUMENTATION, 0);
    SendConfiguration();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SendCard(c.valid, c.bytesFree);
        SendRunTime(Usable(52.0, c.kmh));
        EXPECT_EQ(task.GetRecordBlockBits(), c.blocks);
        const std::vector<Bytes> sent = Drain(blocks);
        if (!sent.empty()) {
            EXPECT_EQ(sent.back().size(), 24u);
            EXPECT_EQ(WordAt(sent.back(), 20), c.blocks);
        }
    }
    // With manual recording the speed plays no part.
    SendWord(MT_RECORDING_SOURCE_SELECTION, RECORDING_SOURCE_MANUAL);
    SendRunTime(Usable(52.0, 0.0f));
    EXPECT_EQ(task.GetRecordBlockBits() & 0x02, 0u);
}

TEST_F(MapLoggingTaskTest, StartReportsEveryBlockAndWithoutPositionOrAppsDataTheyStay)
{
    task.Start();
    const std::vector<Bytes> sent = Drain(blocks);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(WordAt(sent[0], 0), MT_RECORD_BLOCK_STATUS);
    EXPECT_EQ(WordAt(sent[0], 20), 0x0Fu);
    SendCard(1, 1000000);
    SendConfiguration();
    FDSRRuntimeNavigationInformation none;
    SendRunTime(none);
    EXPECT_EQ(task.GetRecordBlockBits(), 0x0Cu);
}

TEST_F(MapLoggingTaskTest, DeltaDistancesFromPositionsOrSpeed)
{
    SendConfiguration();
    SendRunTime(Usable(52.0));
    Points();
    struct Step {
        const char* what;
        FDSRRuntimeNavigationInformation record;
        float centimetres;
    };
    FDSRRuntimeNavigationInformation copied = Usable(52.0002);
    copied.PointStatus = FDSRRuntimeNavigationInformation::POINT_STATUS_COPIED;
    FDSRRuntimeNavigationInformation incomplete = Usable(52.0003, 18.0f);
    incomplete.PointStatus = FDSRRuntimeNavigationInformation::POINT_STATUS_INCOMPLETE;
    incomplete.Degraded = false;
    // 10 m north of 52.0 on this position's own scale.
    GPSPosition probe;
    probe.SetLatitude(52.0);
    probe.SetLongitude(5.0);
    double perDegree = 0.0;
    ASSERT_TRUE(probe.GetDistancePerDegreeLatitude(perDegree));
    const Step steps[] = {
        {"10 m on", Usable(52.0 + 1000.0 / perDegree), 1000.0f},
        {"a copied fix", copied, 0.0f},
        {"an incomplete fix at 18 km/h", incomplete, 100.0f},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        SendRunTime(s.record);
        const std::vector<Point> points = Points();
        ASSERT_EQ(points.size(), 1u);
        EXPECT_NEAR(points[0].records[2].DeltaDistance, s.centimetres, 0.01);
    }
}

TEST_F(MapLoggingTaskTest, DistancesAddUpUntilADuePointCarriesThem)
{
    SendConfiguration();
    // Rate 10, frequency 1: every tenth update is due.
    FDSRRuntimeNavigationInformation slow = Usable(52.0, 18.0f);
    slow.PointStatus = FDSRRuntimeNavigationInformation::POINT_STATUS_INCOMPLETE;
    slow.Degraded = false;
    for (std::int32_t count = 1; count <= 10; ++count) {
        SendRunTime(slow, count, 10);
        const std::vector<Point> points = Points();
        ASSERT_EQ(points.size(), 1u);
        EXPECT_NEAR(points[0].records[2].DeltaDistance, 100.0f * float(count), 0.01) << count;
    }
    EXPECT_EQ(task.GetAccumulatedDistances()[2], 0.0f);
    SendRunTime(slow, 11, 10);
    EXPECT_NEAR(Points()[0].records[2].DeltaDistance, 100.0f, 0.01);
}

TEST_F(MapLoggingTaskTest, FlagsFollowDocumentationRecordingAndTheValidator)
{
    SetLoaded();
    SendCard(1, 1000000);
    SendConfiguration();
    SendByte(MT_RECORD_STATE, 1);
    struct Step {
        const char* what;
        std::int32_t count;
        std::uint8_t recording;  // 2: unchanged
        bool publishNow;
        std::uint8_t flags;
    };
    const Step steps[] = {
        {"due and recording", 10, 2, false, 0x0F},
        {"not due keeps mapping active", 11, 2, false, 0x04},
        {"the publish-now flag makes it due", 12, 2, true, 0x0F},
        {"recording stops: the off transition is logged", 13, 0, false, 0x0F},
        {"then nothing", 14, 2, false, 0x00},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.recording != 2)
            SendByte(MT_RECORD_STATE, s.recording);
        SendRunTime(Usable(52.0), s.count, 10, s.publishNow);
        const std::vector<Point> points = Points();
        ASSERT_EQ(points.size(), 1u);
        EXPECT_EQ(points[0].flags, s.flags);
    }
    // A second 0 before a point forgets the transition.
    SendByte(MT_RECORD_STATE, 1);
    SendByte(MT_RECORD_STATE, 0);
    EXPECT_EQ(task.IsOffTransitionPending(), 1);
    SendByte(MT_RECORD_STATE, 0);
    EXPECT_EQ(task.IsOffTransitionPending(), 0);
}

TEST_F(MapLoggingTaskTest, EveryHundredthPointLogsItsConditions)
{
    SendConfiguration();
    while (MapLoggingTask::GetPublicationCount() % 100 != 99)
        SendRunTime(Usable(52.0));
    MapLoggingLog().ResetAndStart();
    SendRunTime(Usable(52.0));
    const std::string text = testsupport::HistoryText(MapLoggingLog());
    EXPECT_NE(text.find("STATUS - PublishMapLoggingPoint(" + std::to_string(MapLoggingTask::GetPublicationCount()) +
                        ") - Log 0 - Map 0 - Tots 0 - CFTOPSR 0x3E"),
              std::string::npos)
        << text;
    MapLoggingLog().ResetAndStart();
    SendRunTime(Usable(52.0));
    EXPECT_EQ(testsupport::HistoryText(MapLoggingLog()).find("CFTOPSR"), std::string::npos);
}

// The producer rotates its copies: a remembered configuration that was
// republished since it was announced is not copied.
TEST_F(MapLoggingTaskTest, ARepublishedConfigurationIsNotCopied)
{
    SendConfiguration();
    SendRunTime(Usable(52.0));
    ASSERT_EQ(Points().size(), 1u);
    // The documentation task reuses the copy for a later cycle without
    // announcing it yet.
    {
        FDSRConfigDataObjectWriter w(configuration.get());
        w.IncrementConfigurationNumber();
    }
    configuration->SetChangeCount(++changeCount);
    for (int i = 0; i < 3; ++i)
        SendRunTime(Usable(52.0));
    const std::vector<Point> points = Points();
    EXPECT_EQ(points.size(), 3u);
    const std::string text = testsupport::HistoryText(MapLoggingLog());
    const std::string line = "Configuration copy was republished before it was read";
    const std::size_t first = text.find(line);
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find(line, first + 1), std::string::npos) << "logged once";
}

}  // namespace

namespace {

// Publishes the log medium's statistics under the file system service's
// queue name, as the service does once at its start.
class StatisticsProducer : public IPCTaskBase {
public:
    // Declared before the thread runs, so the test may publish as soon as
    // the queue exists.
    StatisticsProducer() : IPCTaskBase(COMP_FILE_SYSTEM_SERVICE, 250, 1, FILE_SYSTEM_QUEUE_NAME, -1, 1100)
    {
        const std::uint32_t produced[] = {MT_SYS_MGR_APPSDATA_STATISTICS};
        AddSimpleDataMessageTypes(produced, 1);
    }
};

bool Logged(const std::string& line) { return testsupport::HistoryText(MapLoggingLog()).find(line) != std::string::npos; }

}  // namespace

// With more than 4 GB free the service's value never changes, so the copy
// replayed when map logging subscribes is the only one it ever gets. That copy
// reaches map logging's queue before its start command.
TEST(MapLoggingTaskStartup, FreeSpacePublishedBeforeTheStartIsKept)
{
    MapLoggingLog().ResetAndStart();
    testsupport::SystemManagerStandIn systemManager;
    testsupport::TaskThread systemManagerThread(systemManager);
    ASSERT_TRUE(testsupport::WaitFor([&] { return systemManager.GetQueueId() != 0; }));

    StatisticsProducer fileSystem;
    testsupport::TaskThread fileSystemThread(fileSystem);
    ASSERT_TRUE(testsupport::WaitFor([&] { return fileSystem.GetState() == IPC_TASK_INITIALIZED; }));
    auto statistics = IPCMakeMessage<FSAppsDataStatisticsMessage>(MT_SYS_MGR_APPSDATA_STATISTICS);
    statistics.ValidData = 1;
    statistics.BytesFree = 0xFFFFFFFFu;
    statistics.TotalBytes = 0xFFFFFFFFu;
    statistics.PercentFree = 80;
    ASSERT_EQ(fileSystem.PublishSimpleData(&statistics, 0, 0), SC_SUCCESS);

    MapLoggingTask mapLogging;
    testsupport::TaskThread mapLoggingThread(mapLogging);
    // The replay is posted while the consumer is added: once the producer
    // counts it, the statistics wait in map logging's queue ahead of the start.
    ASSERT_TRUE(testsupport::WaitFor([&] { return fileSystem.GetSimpleDataConsumerListSize() == 1; }));
    ASSERT_TRUE(testsupport::WaitFor([&] { return systemManager.GetSimpleDataConsumerListSize() == 7; }));
    EXPECT_EQ(mapLogging.GetState(), IPC_TASK_INITIALIZED);

    // Read the history only once the start is taken, and with it the copy
    // ahead of it: a dump drops what the task logs while it is written, so
    // reading it again and again could lose the very line looked for.
    systemManager.SendSimpleMessage(MT_TASK_START_COMMAND);
    ASSERT_TRUE(testsupport::WaitFor([&] { return mapLogging.GetState() >= IPC_TASK_STARTING; }));
    EXPECT_TRUE(Logged("Log Bytes Free -> 4294967295")) << testsupport::HistoryText(MapLoggingLog());

    systemManager.SendSimpleMessage(MT_TASK_QUIT_COMMAND);
    mapLoggingThread.Join();
    fileSystemThread.Join();
    ASSERT_TRUE(testsupport::WaitFor([&] { return systemManager.GetSimpleDataConsumerListSize() == 0; }));
    systemManager.End();
}
