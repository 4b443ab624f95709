// The ISO documentation task, one message at a time as its loop hands them
// on, on a real task data database: which message reaches which handler, the
// report commands, the choices kept across power cycles and what recording
// and ground speed write.
#include "ISODocumentation/ISODocTask.hpp"

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <tuple>
#include <utility>
#include <vector>

#include "ContextData/ComponentContextData.hpp"
#include "ContextData/ContextData.hpp"
#include "DocumentationTestSupport.hpp"
#include "IPC/IPCSerialize.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISODocumentation/TaskConfigDataObject.hpp"
#include "ISODocumentation/TaskDataRunTimeObject.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "RepresentationSystem/VariableNumberIPCHelper.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"
#include "TestSupport/TempDir.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Replies = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

constexpr std::uint32_t kRecordingState = 0x02010040;
constexpr std::uint32_t kGroundSpeed = 0x02010080;
constexpr std::uint32_t kImplementWidth = 0x02010097;
constexpr std::uint32_t kTaskDataStatus = 0x020100B6;
constexpr std::uint32_t kImplementStatus = 0x020100BA;

// The task's operations on the test's thread, as its loop would call them.
class Probe : public ISODocTask {
public:
    using ISODocTask::ISODocTask;
    using ISODocTask::AppsDataIsNotSafeToUse;
    using ISODocTask::AppsDataIsReadyToUse;
    using ISODocTask::ProcessMessage;
};

struct FakeRecord : ReportRecord {
    explicit FakeRecord(int n) : number(n) {}
    int number;
};

// Three report records; what was generated and cleaned up, recorded.
class FakeReporting : public Reporting {
public:
    explicit FakeReporting(std::vector<int>* generated, int* cleanUps) : m_generated(generated), m_cleanUps(cleanUps)
    {
    }
    void GetAllReports(std::vector<std::unique_ptr<ReportRecord>>& records) override
    {
        records.clear();
        for (int n = 1; n <= 3; ++n)
            records.push_back(std::make_unique<FakeRecord>(n));
    }
    void GenerateReport(const ReportRecord& record, BDC_SetupRoot*) override
    {
        m_generated->push_back(static_cast<const FakeRecord&>(record).number);
    }
    void CleanUpAllReports() override { ++*m_cleanUps; }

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
// documentation off always synchronises; command 6 is the reports' settings.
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

    Send(Words(MT_ISODOC_SETUP_STATUS, 6, 0x15));
    EXPECT_EQ(m_task->GetReporting().GetSettings(), 0x15u);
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
    for (std::uint32_t on : {1u, 1u, 0u})
        Send(Words(kRecordingState, on));
    EXPECT_EQ(Count("TASKDATA_TIM_ELEMENT_TABLE", "Type = 2"), "1");
    EXPECT_EQ(Count("TASKDATA_TIM_ELEMENT_TABLE", "Type = 2 AND Stop_Year IS NOT NULL"), "1");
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
    std::uint8_t status[24] = {};
    std::memcpy(status, &kImplementStatus, 4);
    status[4] = 24;
    status[20] = 3;
    status[21] = 1;
    Send(Bytes(status, status + sizeof status));
    Send(Number(kGroundSpeed, Metres(2.5)));
    EXPECT_EQ(cached(area), 1030);
}

// The program's clock set back (GPS time) takes no documented time away.
TEST_F(ISODocTaskTest, AClockSetBackAddsNoTime)
{
    const std::int32_t task = Task("Spraying");
    const std::int32_t time = Time(task, DateTime::Now());
    Logged(time, 116, 0);
    const std::int32_t seconds = Logged(time, 119, 500);
    ConfigureTask(task);
    SetRunTimeTask(task);
    struct HostClockAfterwards {
        ~HostClockAfterwards()
        {
            std::tm local{};
            const std::time_t host = std::time(nullptr);
            localtime_r(&host, &local);
            DateTime(static_cast<std::uint32_t>(host + local.tm_gmtoff)).SetSystemClock(2);
        }
    } restore;
    const DateTime now = DateTime::Now();
    DateTime later = now;
    ASSERT_TRUE(later.AddSeconds(3600));
    ASSERT_TRUE(later.SetSystemClock(2));
    Send(Words(kRecordingState, 1));
    ASSERT_TRUE(now.SetSystemClock(2));
    Send(Number(kGroundSpeed, Metres(1)));
    TaskDataDatabaseAccessor accessor(Database());
    EXPECT_EQ(accessor.GetCachedDataLogValue(seconds), 500);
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
TEST_F(ISODocTaskTest, ClearingTheConfiguredTaskResetsBothRecordsAndLeavesTheTaskAsItWas)
{
    Send(Words(kTaskDataStatus, 1));
    const std::int32_t task = Task("Spraying");
    ConfigureTask(task);
    Send(Words(MT_ISODOC_SETUP_STATUS, 1));
    ASSERT_EQ(RunTimeTask(), task);
    ConfigureTask(0);
    Send(Words(MT_ISODOC_SETUP_STATUS, 1));
    EXPECT_EQ(RunTimeTask(), 0);
    EXPECT_EQ(Count("TASKDATA_TSK_ELEMENT_TABLE", "Status = 2"), "1");
}

// An implement announced while the task data are open has the selections
// documented before its manager takes it; while they are closed only the
// manager hears of it.
TEST_F(ISODocTaskTest, AnImplementAnnouncedWithTheTaskDataOpenDocumentsTheSelectionsFirst)
{
    const std::int32_t task = Task("Spraying");
    const auto announce = [&](std::uint8_t present) {
        std::uint8_t status[24] = {};
        std::memcpy(status, &kImplementStatus, 4);
        status[4] = 24;
        status[20] = 3;
        status[21] = present;
        Send(Bytes(status, status + sizeof status));
    };
    for (std::uint8_t open : {0, 1}) {
        SCOPED_TRACE(int(open));
        ConfigureTask(task);
        Send(Words(kTaskDataStatus, open));
        announce(1);
        EXPECT_EQ(m_task->GetManager().GetWorkingSetNode(), 3);
        EXPECT_EQ(Count("TASKDATA_TSK_ELEMENT_TABLE", "Status = 2"), open ? "1" : "0");
        announce(0);
        EXPECT_EQ(m_task->GetManager().GetWorkingSetNode(), ISODocManager::kNoNode);
    }
}

}  // namespace
