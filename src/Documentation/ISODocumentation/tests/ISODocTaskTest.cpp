// The ISO documentation task, one message at a time as its loop hands them
// on, on a real task data database: which message reaches which handler, the
// report commands, the choices kept across power cycles and what recording
// and ground speed write.
#include "ISODocumentation/ISODocTask.hpp"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <tuple>
#include <utility>
#include <vector>

#include "BDC/BDC_ImplementType.hpp"
#include "BDC/BDC_MachineType.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "CSDR/CSDRDataObject.hpp"
#include "CSDR/CSDRDataObjectWriter.hpp"
#include "ContextData/ComponentContextData.hpp"
#include "ContextData/ContextData.hpp"
#include "DocumentationTestSupport.hpp"
#include "IPC/IPCSerialize.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISODocumentation/TaskConfigDataObject.hpp"
#include "ISODocumentation/TaskDataRunTimeObject.hpp"
#include "ISODocumentation/TaskDocumentationWrites.hpp"
#include "ISOTaskData/DCDStorage.hpp"
#include "ISOTaskData/TaskDataEridMaps.hpp"
#include "ISOTaskData/TaskElement.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "Reporting/ReportTextSource.hpp"
#include "RecordingEngine.hpp"
#include "RepresentationSystem/VariableNumberIPCHelper.hpp"
#include "TestSupport/ProgramSetupRoot.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"
#include "TestSupport/TempDir.hpp"
#include "TimerService/TimerService.hpp"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Replies = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

constexpr std::uint32_t kRecordingState = 0x02010040;
constexpr std::uint32_t kGroundSpeed = 0x02010080;
constexpr std::uint32_t kImplementWidth = 0x02010097;
constexpr std::uint32_t kTaskDataStatus = 0x020100B6;
constexpr std::uint32_t kImplementStatus = 0x020100BA;
constexpr std::uint32_t kTaskDataReady = 0x020100B7;
constexpr std::uint32_t kCurrentSetup = 0x02010009;
constexpr std::uint32_t kImplementChange = 0x02020022;
constexpr std::uint32_t kEngineAvailable = 0x0204003D;

// The task's operations on the test's thread, as its loop would call them.
class Probe : public ISODocTask {
public:
    using ISODocTask::ISODocTask;
    using ISODocTask::AppsDataIsNotSafeToUse;
    using ISODocTask::AppsDataIsReadyToUse;
    using ISODocTask::ProcessMessage;
};

// Three tasks, made here; which were generated and how often the reports
// were cleaned up, recorded.
class FakeReporting : public Reporting {
public:
    explicit FakeReporting(std::vector<int>* generated, int* cleanUps) : m_generated(generated), m_cleanUps(cleanUps)
    {
    }
    int GetAllReports(std::vector<std::unique_ptr<TaskElement>>& tasks) override
    {
        for (int n = 1; n <= 3; ++n) {
            tasks.push_back(std::make_unique<TaskElement>());
            tasks.back()->SetElementTypeAndId(TaskElement::kType, n);
        }
        return 0;
    }
    int GenerateReport(TaskElement* task, BDC_SetupRoot*) override
    {
        m_generated->push_back(task->GetElementId().id);
        return 0;
    }
    int CleanUpAllReports() override
    {
        ++*m_cleanUps;
        return 0;
    }

private:
    std::vector<int>* m_generated;
    int* m_cleanUps;
};

Bytes Message(std::uint32_t type, std::uint32_t length)
{
    Bytes m(length, 0);
    std::memcpy(m.data(), &type, 4);
    std::memcpy(m.data() + 4, &length, 4);
    return m;
}

Bytes Words(std::uint32_t type, std::uint32_t word20, std::uint32_t word24 = 0)
{
    Bytes m = Message(type, 28);
    std::memcpy(m.data() + 20, &word20, 4);
    std::memcpy(m.data() + 24, &word24, 4);
    return m;
}

// A common data update: the object's pointer in the word at byte 24.
Bytes Update(std::uint32_t type, IPCCommonDataObject* object)
{
    Bytes m = Message(type, 24 + sizeof object);
    std::memcpy(m.data() + 24, &object, sizeof object);
    return m;
}

BDC_SetupRoot* SetupRoot() { return testsupport::ProgramSetupRoot(); }

// A machine of a machine type and an implement of an implement type of the
// setup data, with their type values.
ISODocSelections NewEquipment(MachineType_E machineValue, ImplementType_E implementValue, const std::string& name)
{
    BDC_SetupRoot* root = SetupRoot();
    BDC_SetupRootLock lock(root);
    ISODocSelections e;
    EXPECT_EQ(0u, root->NewMachineType("Tractors " + name, e.machineType));
    BDC_MachineType* machineType = nullptr;
    EXPECT_EQ(0u, root->GetMachineType(e.machineType, machineType));
    machineType->SetMachineTypeValue(machineValue);
    EXPECT_EQ(0u, root->NewMachine(e.machineType, "Tractor " + name, e.machine, BDC_ERID(), ""));
    EXPECT_EQ(0u, root->NewImplementType("Sprayers " + name, e.implementType, e.machineType));
    BDC_ImplementType* implementType = nullptr;
    EXPECT_EQ(0u, root->GetImplementType(e.implementType, implementType));
    implementType->SetImplementTypeValue(implementValue);
    EXPECT_EQ(0u, root->NewImplement(e.implementType, "Boom " + name, e.implement, BDC_ERID()));
    return e;
}

BDC_ERID NewClient(const std::string& name)
{
    BDC_SetupRoot* root = SetupRoot();
    BDC_SetupRootLock lock(root);
    BDC_ERID client;
    EXPECT_EQ(0u, root->NewClient(name, client));
    return client;
}

// A number in pointer form, as the current setup and performance data tasks
// send it.
Bytes Number(std::uint32_t type, const VariableNumber& number)
{
    Bytes m = Message(type, 20 + VariableNumberIPCHelper::kPointerFormSize);
    IPCSerialize serialize(m.data() + 20, VariableNumberIPCHelper::kPointerFormSize);
    EXPECT_EQ(SC_SUCCESS, VariableNumberIPCHelper::SerializeByPointer(&serialize, number));
    return m;
}

VariableNumber Metres(double value)
{
    VariableNumber number;
    EXPECT_EQ(SC_SUCCESS, number.SetValueWithUnitId(78, "m", value));
    return number;
}

class ISODocTaskTest : public DocumentationTest {
protected:
    static void SetUpTestSuite() { s_timers.SetUp(); }
    static void TearDownTestSuite() { s_timers.TearDown(); }
    static inline testsupport::SteppedTimerEnvironment s_timers;

    void SetUp() override
    {
        DocumentationTest::SetUp();
        ContextDataInitialize();
        m_uiQueue = MsgQCreate(32, 64);
        ASSERT_EQ(0, MsgQSetName(m_uiQueue, "UIKX3Task"));
        ResetRecords();
        m_task = std::make_unique<Probe>(std::make_unique<FakeReporting>(&m_generated, &m_cleanUps));
    }
    void TearDown() override
    {
        m_task.reset();
        MsgQDelete(m_uiQueue);
        ResetRecords();
        ContextDataShutdown();
        DocumentationTest::TearDown();
    }

    static void ResetRecords()
    {
        {
            TaskConfigDataObjectLock lock(TaskConfigDataObject::GetInstance());
            TaskConfigDataObject::GetInstance()->Reset();
        }
        TaskDataRunTimeObjectLock lock(TaskDataRunTimeObject::GetInstance());
        TaskDataRunTimeObject::GetInstance()->Reset();
    }

    void Send(const Bytes& message) { m_task->ProcessMessage(IPCMessage(message.data(), message.size())); }

    // The task controller's word on the implement at the node.
    void AnnounceImplement(std::uint8_t node, bool present)
    {
        std::uint8_t status[24] = {};
        std::memcpy(status, &kImplementStatus, 4);
        status[4] = 24;
        status[20] = node;
        status[21] = present ? 1 : 0;
        Send(Bytes(status, status + sizeof status));
    }

    // The task controller's engine as its task publishes it.
    void PublishEngine(TCE_Interface* engine)
    {
        Bytes available = Message(kEngineAvailable, 20 + sizeof engine);
        std::memcpy(available.data() + 20, &engine, sizeof engine);
        Send(available);
    }
    // An implement's pool: a sprayer whose one element counts area and time.
    static documentationtest::Pool SprayerWithTwoTotals()
    {
        return documentationtest::ActivatedPool(documentationtest::NameOfClass(6),
                                                {{.ddi = 116, .triggers = documentationtest::kTotalTrigger},
                                                 {.ddi = 119, .triggers = documentationtest::kTotalTrigger}});
    }

    // What reached "UIKX3Task" of the type: (word 20, word 24) each.
    Replies Sent(std::uint32_t type)
    {
        Replies replies;
        std::uint8_t message[64];
        for (int length; (length = MsgQReceive(m_uiQueue, message, sizeof message, 0)) > 0;) {
            std::uint32_t words[7];
            std::memcpy(words, message, sizeof words);
            EXPECT_EQ(28, length);
            if (words[0] == type)
                replies.emplace_back(words[5], words[6]);
        }
        return replies;
    }

    static void ConfigureTask(std::int32_t taskId)
    {
        TaskConfigDataObjectLock lock(TaskConfigDataObject::GetInstance());
        TaskConfigDataObject::GetInstance()->taskId = taskId;
    }
    static void SetRunTimeTask(std::int32_t taskId)
    {
        TaskDataRunTimeObjectLock lock(TaskDataRunTimeObject::GetInstance());
        TaskDataRunTimeObject::GetInstance()->taskId = taskId;
    }
    static std::int32_t RunTimeTask()
    {
        TaskDataRunTimeObjectLock lock(TaskDataRunTimeObject::GetInstance());
        return TaskDataRunTimeObject::GetInstance()->taskId;
    }

    std::filesystem::path ContextFile() const
    {
        return m_root.Path() / "NAND Flash/apps/NRV/ContextData/CD_ISODOC.BIN";
    }

    // The setup data and the current setup as their tasks publish them.
    void PublishSetup()
    {
        Send(Update(MT_BDC_SETUP_DATA, SetupRoot()));
        Send(Update(kCurrentSetup, &m_currentSetup));
    }
    void Select(const ISODocSelections& s)
    {
        CSDRDataObjectWriter w(&m_currentSetup);
        w.SetClientERID(s.client);
        w.SetFarmERID(s.farm);
        w.SetFieldERID(s.field);
        w.SetMachineTypeERID(s.machineType);
        w.SetMachineNameERID(s.machine);
        w.SetImplementTypeERID(s.implementType, 1);
        w.SetImplementNameERID(s.implement, 1);
    }

    CSDRDataObject m_currentSetup;
    std::uint32_t m_uiQueue = 0;
    std::vector<int> m_generated;
    int m_cleanUps = 0;
    std::unique_ptr<Probe> m_task;
};

TEST_F(ISODocTaskTest, ReportCommandsGenerateTheRecordsOneByOneAndAnswerTheirProgress)
{
    struct Step {
        std::uint32_t command;
        Replies replies;
        std::vector<int> generated;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"three records",
         {{0, {{1, 3}}, {}}, {2, {{3, 1}}, {1}}, {4, {{5, 2}}, {1, 2}}, {4, {{6, 3}}, {1, 2, 3}},
          {4, {{6, 0}}, {1, 2, 3}}}},
        {"none fetched", {{2, {{6, 0}}, {}}, {4, {{6, 0}}, {}}}},
        {"clean-up and unknown", {{7, {{8, 0}}, {}}, {9, {}, {}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_task = std::make_unique<Probe>(std::make_unique<FakeReporting>(&m_generated, &m_cleanUps));
        m_generated.clear();
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.command);
            Send(Words(MT_ISODOC_REPORTS, step.command));
            EXPECT_EQ(Sent(MT_ISODOC_REPORTS), step.replies);
            EXPECT_EQ(m_generated, step.generated);
        }
    }
    EXPECT_EQ(m_cleanUps, 1);
}

TEST_F(ISODocTaskTest, ReportCommandEightResetsBothRecordsWithoutAnAnswer)
{
    ConfigureTask(-5);
    SetRunTimeTask(-5);
    Send(Words(MT_ISODOC_REPORTS, 8));
    EXPECT_TRUE(Sent(MT_ISODOC_REPORTS).empty());
    EXPECT_EQ(RunTimeTask(), 0);
    TaskConfigDataObjectLock lock(TaskConfigDataObject::GetInstance());
    EXPECT_EQ(TaskConfigDataObject::GetInstance()->taskId, 0);
}

// Setup complete documents only with an implement on the task controller;
// documentation off always synchronises.
TEST_F(ISODocTaskTest, SetupCommandsSynchroniseOnlyUnderTheirConditions)
{
    Send(Words(kTaskDataStatus, 1));
    const std::int32_t task = Task("Spraying");
    ConfigureTask(task);

    Send(Words(MT_ISODOC_SETUP_STATUS, 2));
    EXPECT_EQ(RunTimeTask(), 0);
    EXPECT_EQ(Count("TASKDATA_TSK_ELEMENT_TABLE", "Status = 2"), "0");

    Send(Words(MT_ISODOC_SETUP_STATUS, 1));
    EXPECT_NE(RunTimeTask(), 0);
    EXPECT_EQ(Count("TASKDATA_TSK_ELEMENT_TABLE", "Status = 2"), "1");

}

// Command 6 hands over the user interface's text table, pointer-wide.
TEST_F(ISODocTaskTest, SetupCommandSixGivesTheReportsTheirTextTable)
{
    struct Texts : ReportTextSource {
        std::shared_ptr<const Map> Snapshot() const override { return nullptr; }
    } texts;
    const ReportTextSource* pointer = &texts;
    Bytes message = Message(MT_ISODOC_SETUP_STATUS, 24 + sizeof pointer);
    const std::uint32_t command = 6;
    std::memcpy(message.data() + 20, &command, 4);
    std::memcpy(message.data() + 24, &pointer, sizeof pointer);
    Send(message);
    EXPECT_EQ(m_task->GetReporting().GetReportTextSource(), pointer);
}

// The real generator over three reportable tasks: one report per command,
// and the folder they went to removed by the clean-up.
TEST_F(ISODocTaskTest, ReportCommandsRunTheReportGeneratorOverTheDatabasesTasks)
{
    Send(Words(kTaskDataStatus, 1));
    for (const char* name : {"Spraying", "Seeding", "Rolling"})
        Time(Task(name), DateTime::Now(), 2);
    m_task = std::make_unique<Probe>();
    Send(Words(MT_ISODOC_REPORTS, 0));
    EXPECT_EQ(Sent(MT_ISODOC_REPORTS), (Replies{{1, 3}}));
    Send(Words(MT_ISODOC_REPORTS, 2));
    EXPECT_EQ(Sent(MT_ISODOC_REPORTS), (Replies{{3, 1}}));
    const std::filesystem::path folder = m_root.Path() / "NAND Flash/apps/Reporting";
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    Send(Words(MT_ISODOC_REPORTS, 4));
    EXPECT_EQ(Sent(MT_ISODOC_REPORTS), (Replies{{5, 2}}));
    Send(Words(MT_ISODOC_REPORTS, 4));
    EXPECT_EQ(Sent(MT_ISODOC_REPORTS), (Replies{{6, 3}}));
    Send(Words(MT_ISODOC_REPORTS, 7));
    EXPECT_EQ(Sent(MT_ISODOC_REPORTS), (Replies{{8, 0}}));
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(ISODocTaskTest, ChoicesAreRestoredAtTheStartAndSavedWhenTheDataBecomeUnsafe)
{
    const auto configured = [] {
        TaskConfigDataObjectLock lock(TaskConfigDataObject::GetInstance());
        const TaskConfigDataObject& c = *TaskConfigDataObject::GetInstance();
        return std::make_tuple(c.taskId, c.workerId, c.productId, c.rate.label, c.rate.decimals, c.note);
    };
    for (const char* damage : {"", "not a context file"}) {
        SCOPED_TRACE(damage);
        std::filesystem::remove(ContextFile());
        if (*damage != '\0') {
            std::filesystem::create_directories(ContextFile().parent_path());
            std::ofstream(ContextFile(), std::ios::binary) << damage;
        }
        {
            TaskConfigDataObjectLock lock(TaskConfigDataObject::GetInstance());
            TaskConfigDataObject::GetInstance()->taskId = -9;
            TaskConfigDataObject::GetInstance()->note = "stale";
        }
        m_task->AppsDataIsReadyToUse();
        EXPECT_EQ(configured(), std::make_tuple(0, 0, 0, std::string("-----"), std::uint8_t(2), std::string()));
        EXPECT_EQ(Sent(MT_ISODOC_SETUP_STATUS), (Replies{{4, 0}}));
    }

    {
        TaskConfigDataObjectLock lock(TaskConfigDataObject::GetInstance());
        TaskConfigDataObject& c = *TaskConfigDataObject::GetInstance();
        c.taskId = -3;
        c.workerId = -4;
        c.productId = -6;
        c.rate.label = "l/ha";
        c.note = "O'Brien";
    }
    m_task->AppsDataIsNotSafeToUse();
    TaskContextData stored;
    PowerDownContextKey query(POWER_DOWN_KEY_ISO_DOCUMENTATION), fileKey(POWER_DOWN_KEY_ISO_DOCUMENTATION);
    ComponentContextData store(CONTEXT_DATA_ISODOC, &query, &fileKey, &stored);
    ASSERT_EQ(SC_SUCCESS, store.Load(true));
    EXPECT_EQ(stored.taskId, -3);
    EXPECT_EQ(stored.workerId, -4);
    EXPECT_EQ(stored.productId, -6);
    EXPECT_EQ(stored.rate.label, "l/ha");
    EXPECT_EQ(stored.note, "O'Brien");

    // The next start brings them back.
    ResetRecords();
    Probe next(std::make_unique<FakeReporting>(&m_generated, &m_cleanUps));
    next.AppsDataIsReadyToUse();
    EXPECT_EQ(configured(), std::make_tuple(-3, -4, -6, std::string("l/ha"), std::uint8_t(2), std::string("O'Brien")));
}

TEST_F(ISODocTaskTest, RecordingTwiceOpensOneRecordingTimeLogAndStoppingEndsIt)
{
    Send(Words(kTaskDataStatus, 1));
    const std::int32_t task = Task("Spraying");
    ConfigureTask(task);
    SetRunTimeTask(task);
    const auto open = [&] { return Count("TASKDATA_TIM_ELEMENT_TABLE", "Type = 2 AND Stop_Year = '_QB_DB_N_D_'"); };
    for (std::uint32_t on : {1u, 1u}) {
        Send(Words(kRecordingState, on));
        EXPECT_EQ(Count("TASKDATA_TIM_ELEMENT_TABLE", "Type = 2"), "1");
        EXPECT_EQ(open(), "1");
    }
    Send(Words(kRecordingState, 0));
    EXPECT_EQ(Count("TASKDATA_TIM_ELEMENT_TABLE", "Type = 2"), "1");
    EXPECT_EQ(open(), "0");
}

// Ground speed adds area and time to the task's latest time log while
// recording runs and no implement is on the task controller.
TEST_F(ISODocTaskTest, GroundSpeedAddsAreaAndTimeOfImplementsNotOnTheTaskController)
{
    const std::int32_t task = Task("Spraying");
    const std::int32_t time = Time(task, DateTime::Now());
    const std::int32_t area = Logged(time, 116, 1000);
    const std::int32_t seconds = Logged(time, 119, 50);
    SetRunTimeTask(task);
    ConfigureTask(task);
    const auto cached = [&](std::int32_t id) {
        TaskDataDatabaseAccessor accessor(Database());
        return accessor.GetCachedDataLogValue(id);
    };

    // Not recording: nothing.
    Send(Number(kImplementWidth, Metres(12)));
    Send(Number(kGroundSpeed, Metres(2.5)));
    EXPECT_EQ(cached(area), 1000);

    Send(Words(kRecordingState, 1));
    Send(Number(kGroundSpeed, Metres(2.5)));
    EXPECT_EQ(cached(area), 1030);
    EXPECT_GE(cached(seconds), 50);

    // A width without a value adds no area.
    Send(Number(kImplementWidth, VariableNumber()));
    Send(Number(kGroundSpeed, Metres(2.5)));
    EXPECT_EQ(cached(area), 1030);

    // An implement on the task controller documents itself.
    Send(Number(kImplementWidth, Metres(12)));
    AnnounceImplement(3, true);
    Send(Number(kGroundSpeed, Metres(2.5)));
    EXPECT_EQ(cached(area), 1030);
}

// The effective time grows by the seconds the program's clock moved on
// since the last update; a clock set back (GPS time) takes no documented
// time away.
TEST_F(ISODocTaskTest, GroundSpeedAddsTheSecondsTheClockMovedOnAndNoneWhenItWasSetBack)
{
    struct HostClockAfterwards {
        ~HostClockAfterwards()
        {
            std::tm local{};
            const std::time_t host = std::time(nullptr);
            localtime_r(&host, &local);
            DateTime(static_cast<std::uint32_t>(host + local.tm_gmtoff)).SetSystemClock(2);
        }
    } restore;
    const struct {
        const char* name;
        std::uint32_t recordingAt;  // seconds after the start of the case
        std::uint32_t speedAt;
        std::int32_t added;
    } cases[] = {
        {"clock moved on", 0, 3600, 3600},
        {"clock set back", 3600, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int32_t task = Task(c.name);
        const std::int32_t time = Time(task, DateTime::Now());
        Logged(time, 116, 0);
        const std::int32_t seconds = Logged(time, 119, 500);
        ConfigureTask(task);
        SetRunTimeTask(task);
        const DateTime start = DateTime::Now();
        const auto setClock = [&](std::uint32_t after) {
            DateTime at = start;
            ASSERT_TRUE(at.AddSeconds(after));
            ASSERT_TRUE(at.SetSystemClock(2));
        };
        setClock(c.recordingAt);
        Send(Words(kRecordingState, 1));
        setClock(c.speedAt);
        Send(Number(kGroundSpeed, Metres(1)));
        Send(Words(kRecordingState, 0));
        TaskDataDatabaseAccessor accessor(Database());
        // The clock, set to a whole second, may pass one more before it is read.
        EXPECT_NEAR(accessor.GetCachedDataLogValue(seconds), 500 + c.added, c.added != 0 ? 1 : 0);
    }
}

// On the documented task only the rate differs from what was documented.
TEST_F(ISODocTaskTest, ARateChangeAllocatesTheProductAndANewUnitAlsoStartsATimeLog)
{
    Send(Words(kTaskDataStatus, 1));
    const struct {
        const char* name;
        double value;
        const char* label;
        const char* allocations;
        const char* times;
    } cases[] = {
        {"value beyond 1e-9", 100.5, "l/ha", "1", "0"},
        {"new unit", 100.0, "kg/ha", "1", "1"},
        {"value within 1e-9", 100.0 + 1e-10, "l/ha", "0", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRecords();
        const std::int32_t task = Task(c.name);
        TaskDataDisplayRecord documented;
        documented.label = "l/ha";
        documented.value = 100.0;
        {
            TaskConfigDataObjectLock configLock(TaskConfigDataObject::GetInstance());
            TaskDataRunTimeObjectLock runTimeLock(TaskDataRunTimeObject::GetInstance());
            TaskConfigDataObject& config = *TaskConfigDataObject::GetInstance();
            config.taskId = task;
            config.rate = documented;
            config.rate.value = c.value;
            config.rate.label = c.label;
            TaskDataRunTimeObject& runTime = *TaskDataRunTimeObject::GetInstance();
            runTime.taskId = task;
            runTime.rate = documented;
        }
        const std::string where = "ParentIdValue = " + std::to_string(task);
        Send(Words(MT_ISODOC_SETUP_STATUS, 1));
        EXPECT_EQ(Count("TASKDATA_PAN_ELEMENT_TABLE", where), c.allocations);
        EXPECT_EQ(Count("TASKDATA_TIM_ELEMENT_TABLE", where), c.times);
        EXPECT_EQ(Count("TASKDATA_TSK_ELEMENT_TABLE", "Status = 2 AND ElementIdValue = " + std::to_string(task)), "1");
    }
}

// Documentation off: the task keeps its status and both records start again.
// A connected implement is left without a task: what it counted so far is
// written to the task data, it is not allocated again nor sent totals, and
// the operator, who switched documentation off, hears nothing of a dropped
// task. Without an implement the engine and the cached totals are left alone.
TEST_F(ISODocTaskTest, ClearingTheConfiguredTaskResetsBothRecordsAndDropsTheTaskOnTheManager)
{
    constexpr std::uint8_t kNode = 5;
    constexpr std::int32_t kReportedArea = 4321;
    Send(Words(kTaskDataStatus, 1));
    documentationtest::RecordingEngine engine;
    PublishEngine(&engine);
    DCDStorage storage;
    for (const bool implement : {false, true}) {
        SCOPED_TRACE(implement ? "implement on the task controller" : "no implement");
        const std::int32_t task = Task(implement ? "Spraying" : "Mowing");
        if (implement) {
            const documentationtest::Pool pool = SprayerWithTwoTotals();
            storage.StorePool(pool);
            engine.SetPool(pool);
            AnnounceImplement(kNode, true);
            ASSERT_EQ(m_task->GetManager().GetWorkingSetNode(), kNode);
        }
        {
            TaskConfigDataObjectLock lock(TaskConfigDataObject::GetInstance());
            TaskConfigDataObject::GetInstance()->taskId = task;
            TaskConfigDataObject::GetInstance()->note = "O'Brien";
        }
        Send(Words(MT_ISODOC_SETUP_STATUS, 1));
        ASSERT_EQ(RunTimeTask(), task);
        const std::string area =
            QueryCell(("SELECT l.ElementIdValue FROM TASKDATA_DLV_ELEMENT_TABLE l JOIN TASKDATA_TIM_ELEMENT_TABLE t "
                       "ON t.ElementIdValue = l.ParentIdValue WHERE t.Type = 4 AND l.ProcessDataDDI = "
                       "'0000000000000074' AND t.ParentIdValue = " +
                       std::to_string(task) + ";")
                          .c_str());
        ASSERT_FALSE(area.empty());
        if (implement) {
            m_task->GetManager().GetDataUpdateHandler().OnValue(0, 116, kReportedArea);
        } else {
            TaskDataDatabaseAccessor accessor(Database());
            accessor.SetCachedDataLogValue(std::stoi(area), kReportedArea);
        }
        const std::string allocations = Count("TASKDATA_DAN_ELEMENT_TABLE");
        engine.Take();
        engine.TakeDescriptionNodes();
        Sent(MT_ISODOC_SETUP_STATUS);

        ConfigureTask(0);
        Send(Words(MT_ISODOC_SETUP_STATUS, 1));
        {
            TaskConfigDataObjectLock configLock(TaskConfigDataObject::GetInstance());
            TaskDataRunTimeObjectLock runTimeLock(TaskDataRunTimeObject::GetInstance());
            EXPECT_EQ(TaskConfigDataObject::GetInstance()->note, "");
            EXPECT_EQ(TaskDataRunTimeObject::GetInstance()->taskId, 0);
            EXPECT_EQ(TaskDataRunTimeObject::GetInstance()->note, "");
        }
        EXPECT_EQ(Count("TASKDATA_TSK_ELEMENT_TABLE", "Status = 2 AND ElementIdValue = " + std::to_string(task)), "1");
        const std::vector<std::uint8_t> asked =
            implement ? std::vector<std::uint8_t>{kNode} : std::vector<std::uint8_t>{};
        EXPECT_EQ(engine.TakeDescriptionNodes(), asked);
        EXPECT_EQ(Rows("SELECT Value FROM TASKDATA_DLV_ELEMENT_TABLE WHERE ElementIdValue = " + area + ";"),
                  (implement ? std::to_string(kReportedArea) : "0") + "\n");
        EXPECT_EQ(engine.Take(), documentationtest::Calls{});
        EXPECT_EQ(Count("TASKDATA_DAN_ELEMENT_TABLE"), allocations);
        EXPECT_TRUE(Sent(MT_ISODOC_SETUP_STATUS).empty());
        if (implement)
            AnnounceImplement(kNode, false);
    }
}

// An implement already on the task controller when the task data open: their
// being ready hands it to its manager, which allocates it to the configured
// task and gives it back its totals, and documents the task; then setup
// complete synchronises the operator's choices and other commands do not,
// and the manager's poll timer asks the implement for its totals.
TEST_F(ISODocTaskTest, AnImplementOnTheTaskControllerIsDocumentedOnceTheTaskDataAreReady)
{
    constexpr std::uint8_t kNode = 5;
    documentationtest::RecordingEngine engine;
    PublishEngine(&engine);
    DCDStorage storage;
    const documentationtest::Pool pool = SprayerWithTwoTotals();
    storage.StorePool(pool);
    engine.SetPool(pool);
    const std::int32_t task = Task("Spraying");
    ConfigureTask(task);

    AnnounceImplement(kNode, true);
    EXPECT_EQ(engine.Take(), documentationtest::Calls{});
    Send(Words(kTaskDataStatus, 1));
    Send(Message(kTaskDataReady, 24));
    EXPECT_EQ(engine.Take(),
              (documentationtest::Calls{"AddDataUpdateHandler 5", "SetValue 5 0 116 0", "SetValue 5 0 119 0"}));
    EXPECT_EQ(RunTimeTask(), task);
    EXPECT_EQ(Count("TASKDATA_TSK_ELEMENT_TABLE", "Status = 2 AND ElementIdValue = " + std::to_string(task)), "1");
    const std::string device = std::to_string(m_task->GetManager().GetDeviceId());
    EXPECT_EQ(Count("TASKDATA_DAN_ELEMENT_TABLE",
                    "ParentIdValue = " + std::to_string(task) + " AND DeviceIdRef_ID_VALUE = " + device),
              "1");

    {
        TaskConfigDataObjectLock lock(TaskConfigDataObject::GetInstance());
        TaskConfigDataObject::GetInstance()->note = "O'Brien";
    }
    const std::string comments = "SELECT FreeCommentText FROM TASKDATA_CAN_ELEMENT_TABLE WHERE ParentIdValue = " +
                                 std::to_string(task) + ";";
    Send(Words(MT_ISODOC_SETUP_STATUS, 5));
    EXPECT_EQ(Rows(comments), "");
    Send(Words(MT_ISODOC_SETUP_STATUS, 2));
    EXPECT_EQ(Rows(comments), "O'Brien\n");

    engine.Take();
    Send(Message(MT_TIMER_EXPIRED, 28));
    documentationtest::Calls polls = engine.Take();
    std::sort(polls.begin(), polls.end());
    EXPECT_EQ(polls, (documentationtest::Calls{"RequestValue 5 0 116", "RequestValue 5 0 119"}));
    AnnounceImplement(kNode, false);
}

// An implement announced while the task data are open has the selections
// documented before its manager takes it; while they are closed only the
// manager hears of it.
TEST_F(ISODocTaskTest, AnImplementAnnouncedWithTheTaskDataOpenDocumentsTheSelectionsFirst)
{
    const std::int32_t task = Task("Spraying");
    for (std::uint8_t open : {0, 1}) {
        SCOPED_TRACE(int(open));
        ConfigureTask(task);
        Send(Words(kTaskDataStatus, open));
        AnnounceImplement(3, true);
        EXPECT_EQ(m_task->GetManager().GetWorkingSetNode(), 3);
        EXPECT_EQ(Count("TASKDATA_TSK_ELEMENT_TABLE", "Status = 2"), open ? "1" : "0");
        AnnounceImplement(3, false);
        EXPECT_EQ(m_task->GetManager().GetWorkingSetNode(), ISODocManager::kNoNode);
    }
}

// Which product pair the selected machine and implement types leave in the
// run-time record when an implement comes or goes, so that the next
// synchronisation allocates the configured product again.
TEST_F(ISODocTaskTest, AnImplementChangeClearsTheProductPairTheSelectedTypesDoNotUse)
{
    PublishSetup();
    const struct {
        MachineType_E machine;
        ImplementType_E implement;
        std::uint8_t change;
        bool cropKept;
        bool productKept;
    } cases[] = {
        {1, 1, 1, true, false},  {1, 19, 2, true, false}, {1, 4, 1, false, true}, {1, 18, 3, false, true},
        {1, 7, 1, true, true},   {2, 4, 1, false, true},  {2, 22, 2, false, true}, {3, 4, 1, true, false},
        {10, 1, 1, true, false}, {7, 4, 1, true, true},
        // Only the further flag: neither implement came or went.
        {2, 4, 4, true, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "machine " << c.machine << " implement " << c.implement << " change "
                                        << int(c.change));
        Select(NewEquipment(c.machine, c.implement, std::to_string(++n)));
        {
            TaskDataRunTimeObjectLock lock(TaskDataRunTimeObject::GetInstance());
            TaskDataRunTimeObject& r = *TaskDataRunTimeObject::GetInstance();
            r.cropTypeId = -11;
            r.cropProductId = -12;
            r.productGroupId = -13;
            r.productId = -14;
        }
        Send(Words(kImplementChange, c.change));
        // The rate measurement set up again for the new implement tells the
        // documentation page.
        EXPECT_EQ(Sent(MT_ISODOC_SETUP_STATUS), (c.change & 0x03) != 0 ? Replies({{5, 0}}) : Replies());
        TaskDataRunTimeObjectLock lock(TaskDataRunTimeObject::GetInstance());
        const TaskDataRunTimeObject& r = *TaskDataRunTimeObject::GetInstance();
        EXPECT_EQ(std::make_pair(r.cropTypeId, r.cropProductId),
                  c.cropKept ? std::make_pair(-11, -12) : std::make_pair(0, 0));
        EXPECT_EQ(std::make_pair(r.productGroupId, r.productId),
                  c.productKept ? std::make_pair(-13, -14) : std::make_pair(0, 0));
    }
}

// Without an implement on the task controller the selected machine and
// implement are documented as pseudo-devices allocated to the task, with a
// time log of the implement's two totals; other equipment closes that time
// log and opens one for the new devices.
TEST_F(ISODocTaskTest, TheSelectedEquipmentBecomesMachineAndImplementDevicesWithATotalsTimeLog)
{
    Send(Words(kTaskDataStatus, 1));
    PublishSetup();
    Select(NewEquipment(1, 4, "A"));
    const std::int32_t task = Task("Spraying");
    ConfigureTask(task);
    Send(Words(MT_ISODOC_SETUP_STATUS, 1));

    EXPECT_EQ("IMPLEMENT TYPE|Sprayers A|0000000000000004|Boom A\n"
              "MACHINE TYPE|Tractors A|0000000000000001|Tractor A\n",
              Rows("SELECT v.Designator, v.SerialNumber, v.StructureLabel, e.Designator "
                   "FROM TASKDATA_DVC_ELEMENT_TABLE v JOIN TASKDATA_DET_ELEMENT_TABLE e "
                   "ON e.ParentIdValue = v.ElementIdValue ORDER BY v.Designator;"));
    EXPECT_EQ("IMPLEMENT TYPE\nMACHINE TYPE\n",
              Rows("SELECT v.Designator FROM TASKDATA_DAN_ELEMENT_TABLE a JOIN TASKDATA_DVC_ELEMENT_TABLE v "
                   "ON v.ElementIdValue = a.DeviceIdRef_ID_VALUE WHERE a.ParentIdValue = " +
                   std::to_string(task) + " ORDER BY v.Designator;"));
    const std::string totals = "SELECT t.Stop_Year = '_QB_DB_N_D_', l.ProcessDataDDI, l.Value FROM TASKDATA_TIM_ELEMENT_TABLE t "
                               "JOIN TASKDATA_DLV_ELEMENT_TABLE l ON l.ParentIdValue = t.ElementIdValue "
                               "WHERE t.Type = 4 AND t.ParentIdValue = " +
                               std::to_string(task) + " ORDER BY t.ElementIdValue DESC, l.ProcessDataDDI;";
    // Ids the display makes count down: the older time log comes first.
    EXPECT_EQ("1|0000000000000074|0\n1|0000000000000077|0\n", Rows(totals));

    // What ground speed adds goes to that time log's totals.
    Send(Number(kImplementWidth, Metres(12)));
    Send(Words(kRecordingState, 1));
    Send(Number(kGroundSpeed, Metres(2.5)));
    {
        const std::int32_t area = std::stoi(
            QueryCell("SELECT ElementIdValue FROM TASKDATA_DLV_ELEMENT_TABLE WHERE ProcessDataDDI = '0000000000000074';"));
        TaskDataDatabaseAccessor accessor(Database());
        EXPECT_EQ(30, accessor.GetCachedDataLogValue(area));
    }
    Send(Words(kRecordingState, 0));

    Select(NewEquipment(1, 4, "B"));
    Send(Words(MT_ISODOC_SETUP_STATUS, 1));
    EXPECT_EQ("4", Count("TASKDATA_DVC_ELEMENT_TABLE"));
    EXPECT_EQ("0|0000000000000074|0\n0|0000000000000077|0\n1|0000000000000074|0\n1|0000000000000077|0\n",
              Rows(totals));
}

// A new client on the documented task: the task of the same designator
// under that client is documented from now on, and the one left behind gets
// status 4 with its time log stopped.
TEST_F(ISODocTaskTest, ANewClientMovesTheDocumentationToItsTaskOfTheSameDesignator)
{
    Send(Words(kTaskDataStatus, 1));
    PublishSetup();
    ISODocSelections place = NewEquipment(1, 4, "A");
    place.client = NewClient("Jones");
    const BDC_ERID brown = NewClient("Brown");
    MapCustomerErid(place.client, -71);
    MapCustomerErid(brown, -72);
    const std::int32_t jones = Task("Spraying", -71);
    const std::int32_t brownsOther = Task("Mowing", -72);
    const std::int32_t browns = Task("Spraying", -72);
    Select(place);
    ConfigureTask(jones);
    Send(Words(MT_ISODOC_SETUP_STATUS, 1));
    ASSERT_EQ(RunTimeTask(), jones);
    ASSERT_EQ("1", Count("TASKDATA_TIM_ELEMENT_TABLE", "Stop_Year = '_QB_DB_N_D_' AND ParentIdValue = " + std::to_string(jones)));

    place.client = brown;
    Select(place);
    Send(Words(MT_ISODOC_SETUP_STATUS, 1));
    EXPECT_EQ(RunTimeTask(), browns);
    {
        TaskConfigDataObjectLock lock(TaskConfigDataObject::GetInstance());
        EXPECT_EQ(TaskConfigDataObject::GetInstance()->taskId, browns);
    }
    EXPECT_EQ(std::to_string(jones) + "|4\n" + std::to_string(brownsOther) + "|1\n" + std::to_string(browns) +
                  "|2\n",
              Rows("SELECT ElementIdValue, Status FROM TASKDATA_TSK_ELEMENT_TABLE ORDER BY ElementIdValue DESC;"));
    EXPECT_EQ("0", Count("TASKDATA_TIM_ELEMENT_TABLE", "Stop_Year = '_QB_DB_N_D_' AND ParentIdValue = " + std::to_string(jones)));
    EXPECT_EQ("1", Count("TASKDATA_TIM_ELEMENT_TABLE", "Stop_Year = '_QB_DB_N_D_' AND ParentIdValue = " + std::to_string(browns)));
}

// Each time the task data are ready the run-time record starts again from
// the configured task's latest documentation: its rate, its product as a crop
// or as a product by its group's type, its note and its worker; with the task
// data closed only the task is known.
TEST_F(ISODocTaskTest, TaskDataReadyRestoresTheRunTimeRecordFromTheTasksLatestDocumentation)
{
    const struct {
        const char* name;
        std::int32_t groupType;
        std::uint8_t open;
    } cases[] = {
        {"crop", 1, 1},
        {"product", 2, 1},
        {"task data closed", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRecords();
        m_task = std::make_unique<Probe>(std::make_unique<FakeReporting>(&m_generated, &m_cleanUps));
        const std::int32_t task = Task(c.name);
        std::int32_t group = 0, product = 0, worker = 0;
        {
            TaskDataDatabaseAccessor accessor(Database());
            group = accessor.NewProductGroup("Group", c.groupType);
            product = accessor.NewProduct("Product", group);
            worker = accessor.NewWorker("Smith");
        }
        TaskDataDisplayRecord rate;
        rate.label = "l/ha";
        rate.decimals = 1;
        rate.value = 150.0;
        AllocateProduct(product, rate, task, DateTime::Now(), 0);
        AddCommentAllocation("O'Brien", task);
        AddWorkerAllocation(worker, task);
        ConfigureTask(task);
        {
            TaskDataRunTimeObjectLock lock(TaskDataRunTimeObject::GetInstance());
            TaskDataRunTimeObject& r = *TaskDataRunTimeObject::GetInstance();
            r.taskId = -99;
            r.productId = -5;
            r.note = "stale";
        }
        Send(Words(kTaskDataStatus, c.open));
        Send(Message(kTaskDataReady, 24));

        TaskDataRunTimeObjectLock lock(TaskDataRunTimeObject::GetInstance());
        const TaskDataRunTimeObject& r = *TaskDataRunTimeObject::GetInstance();
        EXPECT_EQ(r.taskId, task);
        const bool crop = c.open && c.groupType == 1;
        const bool other = c.open && c.groupType != 1;
        EXPECT_EQ(std::make_pair(r.cropTypeId, r.cropProductId), crop ? std::make_pair(group, product) : std::make_pair(0, 0));
        EXPECT_EQ(std::make_pair(r.productGroupId, r.productId),
                  other ? std::make_pair(group, product) : std::make_pair(0, 0));
        EXPECT_EQ(r.note, c.open ? "O'Brien" : "");
        EXPECT_EQ(r.workerId, c.open ? worker : 0);
        if (c.open) {
            EXPECT_EQ(r.rate.label, "l/ha");
            EXPECT_DOUBLE_EQ(r.rate.value, 150.0);
        }
        // Without an implement nothing is documented yet.
        EXPECT_EQ(Count("TASKDATA_TSK_ELEMENT_TABLE", "Status = 2"), "0");
    }
}

}  // namespace
