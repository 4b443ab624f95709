// The ISO documentation manager against a recording engine and a real task
// data database: the connected implement's device allocation, its time log
// with the totals, the setpoint rate and its changes, and the values the
// implement sends.
#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DocumentationTestSupport.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "ISODocumentation/ISODocDebugHistory.hpp"
#include "ISODocumentation/ISODocManager.hpp"
#include "ISODocumentation/ISODocTask.hpp"
#include "ISODocumentation/TaskConfigDataObject.hpp"
#include "ISODocumentation/TaskDataRunTimeObject.hpp"
#include "ISOTaskData/DCDStorage.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "RecordingEngine.hpp"
#include "TaskController/TCE_DeviceConfigurationDescription.hpp"
#include "TaskController/TCE_Interface.hpp"
#include "TestSupport/DdopWriter.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using namespace documentationtest;

constexpr std::uint8_t kNode = 5;

std::string Hex(std::uint64_t number)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIX64, number);
    return text;
}

std::uint64_t NameNumber(const DdopWriter::Name& name)
{
    std::uint64_t number = 0;
    for (int index = 7; index >= 0; --index)
        number = (number << 8) | name[static_cast<std::size_t>(index)];
    return number;
}

// Totals of area (116, with the time trigger), time (119, total only) and
// the never-logged 0xDFFF, and a process data that is no total.
const std::vector<DdopWriter::ProcessData> kTotals = {
    {.ddi = 116, .triggers = kTotalTrigger | kTimeTrigger},
    {.ddi = 119, .triggers = kTotalTrigger},
    {.ddi = 0xDFFF, .triggers = kTotalTrigger},
    {.ddi = 141, .triggers = kTimeTrigger},
};

class ISODocManagerTest : public DocumentationTest {
protected:
    // The poll timer runs on a clock the tests never step; only these tests
    // run the timer service, so the other tests' child processes start none.
    static void SetUpTestSuite() { s_timers.SetUp(); }
    static void TearDownTestSuite() { s_timers.TearDown(); }
    static inline testsupport::SteppedTimerEnvironment s_timers;

    void SetUp() override
    {
        DocumentationTest::SetUp();
        m_uiQueue = MsgQCreate(16, 64);
        ASSERT_EQ(0, MsgQSetName(m_uiQueue, "UIKX3Task"));
        m_pollQueue = MsgQCreate(16, 64);
        ResetRecords();
        m_manager.SetEngine(&m_engine);
        m_manager.SetPollTimerQueue(m_pollQueue);
        m_manager.SetTaskDataOpen(true);
    }
    void TearDown() override
    {
        m_manager.Reset();
        m_manager.OnWorkingSetConnection(false);
        MsgQDelete(m_pollQueue);
        MsgQDelete(m_uiQueue);
        ResetRecords();
        DocumentationTest::TearDown();
    }

    static void ResetRecords()
    {
        TaskDataRunTimeObject* runTime = TaskDataRunTimeObject::GetInstance();
        {
            TaskDataRunTimeObjectLock lock(runTime);
            runTime->Reset();
            runTime->rate = TaskDataDisplayRecord();
        }
        TaskConfigDataObject* config = TaskConfigDataObject::GetInstance();
        TaskConfigDataObjectLock lock(config);
        config->Reset();
    }

    static void SetRunTimeTask(std::int32_t taskId, std::int32_t productId = 0)
    {
        TaskDataRunTimeObject* runTime = TaskDataRunTimeObject::GetInstance();
        TaskDataRunTimeObjectLock lock(runTime);
        runTime->taskId = taskId;
        runTime->productId = productId;
        runTime->machineType = BDC_ERID::FromWords(0, 0, 0, 7);
        runTime->implement = BDC_ERID::FromWords(0, 0, 0, 8);
    }

    // The pool activated and stored as the task data task's storage stores it.
    void Store(const Pool& pool)
    {
        m_storage.StorePool(pool);
        m_engine.SetPool(pool);
    }

    void Connect(bool present = true)
    {
        std::uint8_t status[28] = {};
        status[20] = kNode;
        status[21] = present ? 1 : 0;
        m_manager.OnImplementStatus(status, sizeof status);
    }

    // The values of the notifications that reached "UIKX3Task".
    std::vector<std::uint32_t> Notifications()
    {
        std::vector<std::uint32_t> values;
        std::uint8_t message[64];
        int length;
        while ((length = MsgQReceive(m_uiQueue, message, sizeof message, 0)) > 0) {
            std::uint32_t words[7];
            std::memcpy(words, message, sizeof words);
            EXPECT_EQ(28, length);
            EXPECT_EQ(MT_ISODOC_SETUP_STATUS, words[0]);
            EXPECT_EQ(0u, words[6]);
            values.push_back(words[5]);
        }
        return values;
    }

    std::int32_t DeviceId() { return std::stoi(QueryCell("SELECT ElementIdValue FROM TASKDATA_DVC_ELEMENT_TABLE;")); }

    RecordingEngine m_engine;
    DCDStorage m_storage;
    ISODocManager m_manager;
    std::uint32_t m_uiQueue = 0;
    std::uint32_t m_pollQueue = 0;
};

struct RateCase {
    const char* name;
    std::uint8_t deviceClass;
    std::vector<DdopWriter::ProcessData> processData;
    std::uint16_t ddi;
    std::string label;
    double scale;
    std::uint8_t decimals;
    std::int32_t domain;
    std::string unitId;
    Calls request;  // what the engine is asked for the setpoint
    bool polled;
};

TEST_F(ISODocManagerTest, TheSetpointIsTheFirstDDIOfTheDeviceClassListThatTheDeviceOffers)
{
    const RateCase cases[] = {
        {"sprayer on change", 6, {{.ddi = 1, .triggers = kOnChangeTrigger}}, 1, "l/ha", 0.0001, 2, 31, "l1ha-1",
         {"SetChangeThreshold 5 0 1 1"}, false},
        {"seeder in list order", 4, {{.ddi = 11, .triggers = kOnChangeTrigger}, {.ddi = 6, .triggers = kTimeTrigger}},
         6, "kg/ha", 0.01, 2, 32, "kg1ha-1", {"SetTimeInterval 5 0 6 1000"}, false},
        {"sprayer without trigger", 6, {{.ddi = 1, .triggers = 0}}, 1, "l/ha", 0.0001, 2, 31, "l1ha-1", {}, true},
        {"seeder counts", 4, {{.ddi = 11, .triggers = kOnChangeTrigger}}, 11, "count/ha", 10.0, 0, 309,
         "count1ha-1", {"SetChangeThreshold 5 0 11 1"}, false},
    };
    std::uint32_t identity = 1;
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRecords();
        const std::int32_t task = Task(c.name);
        SetRunTimeTask(task);
        Store(ActivatedPool(NameOfClass(c.deviceClass, identity++), c.processData));
        Connect();
        m_engine.Take();
        Notifications();

        m_manager.SetupRateMeasurement();
        EXPECT_EQ(c.ddi, m_manager.GetSetpointDDI());
        EXPECT_EQ(0, m_manager.GetSetpointElement());
        EXPECT_EQ(c.request, m_engine.Take());
        EXPECT_EQ(std::vector<std::uint32_t>{5}, Notifications());
        {
            TaskDataRunTimeObject* runTime = TaskDataRunTimeObject::GetInstance();
            TaskDataRunTimeObjectLock lock(runTime);
            EXPECT_EQ(c.label, runTime->rate.label);
            EXPECT_DOUBLE_EQ(c.scale, runTime->rate.scale);
            EXPECT_EQ(c.decimals, runTime->rate.decimals);
            EXPECT_EQ(c.domain, runTime->rate.representationTag);
            ASSERT_NE(nullptr, runTime->rate.unitId);
            EXPECT_EQ(c.unitId, runTime->rate.unitId);
            EXPECT_EQ(1u, runTime->rate.lastWord);
        }
        EXPECT_EQ("1", Count("TASKDATA_VPN_ELEMENT_TABLE", "UnitDesignator = '" + c.label + "' AND NumberOfDecimals = '" +
                                                              std::to_string(c.decimals) + "'"));

        EXPECT_EQ(!c.polled, m_manager.IsSetpointMeasured());
        m_manager.OnPollTimer();
        const Calls polls = m_engine.Take();
        const std::string setpointPoll = "RequestValue 5 0 " + std::to_string(c.ddi);
        EXPECT_EQ(c.polled, std::find(polls.begin(), polls.end(), setpointPoll) != polls.end());
        Connect(false);
    }
}

TEST_F(ISODocManagerTest, ADeviceOfAClassWithoutSetpointsOrWithoutItsDDIsHasNoSetpoint)
{
    const std::pair<std::uint8_t, std::uint16_t> cases[] = {{9, 1}, {6, 6}};
    for (const auto& [deviceClass, ddi] : cases) {
        SetRunTimeTask(Task("none"));
        Store(ActivatedPool(NameOfClass(deviceClass, ddi), {{.ddi = ddi, .triggers = kOnChangeTrigger}}));
        Connect();
        m_engine.Take();
        m_manager.SetupRateMeasurement();
        EXPECT_EQ(0, m_manager.GetSetpointDDI());
        EXPECT_FALSE(m_manager.IsSetpointActive());
        EXPECT_EQ(Calls{}, m_engine.Take());
        EXPECT_EQ(std::vector<std::uint32_t>{5}, Notifications());
        Connect(false);
    }
}

TEST_F(ISODocManagerTest, AConnectedDeviceIsAllocatedWithATimeLogOfItsTotalsCarriedOverAndRestoredToTheImplement)
{
    const std::int32_t task = Task("Field 1");
    const DateTime earlier = At(2024, 5, 1, 8, 0, 0);
    Store(ActivatedPool(NameOfClass(6), kTotals));
    const std::int32_t device = DeviceId();
    const std::int32_t element =
        std::stoi(QueryCell("SELECT ElementIdValue FROM TASKDATA_DET_ELEMENT_TABLE WHERE ElementNumber = '0';"));
    const std::int32_t oldTime = Time(task, earlier);
    Logged(oldTime, 116, 4200, element);
    Logged(oldTime, 119, 360, element);
    SetRunTimeTask(task);

    Connect();
    EXPECT_EQ(kNode, m_manager.GetWorkingSetNode());
    EXPECT_EQ(6u, m_manager.GetDeviceClass());
    EXPECT_EQ(device, m_manager.GetDeviceId());

    EXPECT_EQ(std::to_string(device) + "|" + Hex(NameNumber(NameOfClass(6))) + "|1\n",
              Rows("SELECT DeviceIdRef_ID_VALUE, WorkingSetNAMEValue, "
                   "(SELECT COUNT(*) FROM TASKDATA_ASP_ELEMENT_TABLE s WHERE s.ParentIdValue = d.ElementIdValue "
                   "AND s.ParentType = 16 AND s.Stop_Year = '_QB_DB_N_D_') "
                   "FROM TASKDATA_DAN_ELEMENT_TABLE d;"));
    EXPECT_EQ("2", Count("TASKDATA_TIM_ELEMENT_TABLE", "Type = '4'"));
    const std::string latest =
        QueryCell("SELECT ElementIdValue FROM TASKDATA_TIM_ELEMENT_TABLE ORDER BY ElementIdValue LIMIT 1;");
    EXPECT_EQ("0000000000000074|4200|" + std::to_string(element) + "\n0000000000000077|360|" +
                  std::to_string(element) + "\n",
              Rows("SELECT ProcessDataDDI, Value, DeviceElementIdRef_ID_VALUE FROM TASKDATA_DLV_ELEMENT_TABLE "
                   "WHERE ParentIdValue = " + latest + " ORDER BY ProcessDataDDI;"));

    const std::vector<ISODocTotalEntry> totals = m_manager.GetTotals();
    ASSERT_EQ(2u, totals.size());
    EXPECT_EQ(Calls({"AddDataUpdateHandler 5", "SetValue 5 0 116 4200", "SetTimeInterval 5 0 116 1000",
                     "SetValue 5 0 119 360"}),
              m_engine.Take());
    EXPECT_TRUE(m_manager.IsPolling());
    EXPECT_EQ(std::vector<std::uint32_t>{}, Notifications());

    for (int second = 0; second < 2; ++second) {
        m_manager.OnPollTimer();
        Calls polls = m_engine.Take();
        std::sort(polls.begin(), polls.end());
        EXPECT_EQ(Calls({"RequestValue 5 0 116", "RequestValue 5 0 119"}), polls);
    }
}

// Two structures of one implement (its NAME unchanged, its pool changed)
// are two devices of the task data: the one the implement has now is
// allocated.
TEST_F(ISODocManagerTest, TheDeviceIsFoundByTheImplementsNameAndStructureLabel)
{
    const std::int32_t task = Task("Restructured");
    Store(ActivatedPool(NameOfClass(6), kTotals, {'S', 'T', 'R', 'U', 'C', 'T', '1'}));
    Store(ActivatedPool(NameOfClass(6), kTotals, {'S', 'T', 'R', 'U', 'C', 'T', '2'}));
    ASSERT_EQ("2", Count("TASKDATA_DVC_ELEMENT_TABLE"));
    const std::string second = QueryCell(
        "SELECT ElementIdValue FROM TASKDATA_DVC_ELEMENT_TABLE WHERE StructureLabel LIKE '0032%';");
    SetRunTimeTask(task);

    Connect();
    EXPECT_EQ(second, std::to_string(m_manager.GetDeviceId()));
    EXPECT_EQ(second + "\n", Rows("SELECT DeviceIdRef_ID_VALUE FROM TASKDATA_DAN_ELEMENT_TABLE;"));
    EXPECT_EQ(2u, m_manager.GetTotals().size());
}

TEST_F(ISODocManagerTest, ClientNamesThatDifferOnlyInTheReservedBitAreTheSameDevice)
{
    const std::int32_t task = Task("Same device");
    Store(ActivatedPool(NameOfClass(6), kTotals));
    {
        const std::int32_t device = DeviceId();
        TaskDataDatabaseAccessor accessor(Database());
        ASSERT_TRUE(accessor.NewDeviceAllocation(device, task, At(2024, 5, 1, 8, 0, 0), true));
    }
    Run("UPDATE TASKDATA_DAN_ELEMENT_TABLE SET WorkingSetNAMEValue = '" +
        Hex(NameNumber(NameOfClass(6)) | (std::uint64_t{1} << 48)) + "';");
    SetRunTimeTask(task);

    Connect();
    EXPECT_EQ("2", Count("TASKDATA_DAN_ELEMENT_TABLE"));
    // The earlier allocation is closed, the new one open.
    EXPECT_EQ("1", Count("TASKDATA_ASP_ELEMENT_TABLE", "ParentType = 16 AND Stop_Year = '_QB_DB_N_D_'"));
    EXPECT_EQ(2u, m_manager.GetTotals().size());
    EXPECT_EQ(std::vector<std::uint32_t>{}, Notifications());
}

TEST_F(ISODocManagerTest, ATaskFirstAllocatedToAnotherDeviceClassIsDroppedAndTheOperatorTold)
{
    const std::int32_t task = Task("Seeded");
    Store(ActivatedPool(NameOfClass(4, 1), kTotals, {'S', 'E', 'E', 'D', 'E', 'R', '1'}));
    {
        const std::int32_t device = DeviceId();
        TaskDataDatabaseAccessor accessor(Database());
        ASSERT_TRUE(accessor.NewDeviceAllocation(device, task, At(2024, 5, 1, 8, 0, 0), true));
    }
    Store(ActivatedPool(NameOfClass(6, 2), kTotals));
    SetRunTimeTask(task, 12);
    {
        TaskConfigDataObject* config = TaskConfigDataObject::GetInstance();
        TaskConfigDataObjectLock lock(config);
        config->taskId = task;
    }

    Connect();
    EXPECT_EQ("1", Count("TASKDATA_DAN_ELEMENT_TABLE"));
    EXPECT_EQ("0", Count("TASKDATA_TIM_ELEMENT_TABLE"));
    EXPECT_EQ(std::vector<std::uint32_t>{3}, Notifications());
    EXPECT_TRUE(m_manager.GetTotals().empty());
    EXPECT_FALSE(m_manager.IsPolling());
    {
        TaskDataRunTimeObject* runTime = TaskDataRunTimeObject::GetInstance();
        TaskDataRunTimeObjectLock lock(runTime);
        EXPECT_EQ(0, runTime->taskId);
        EXPECT_EQ(0, runTime->productId);
    }
    TaskConfigDataObject* config = TaskConfigDataObject::GetInstance();
    TaskConfigDataObjectLock lock(config);
    EXPECT_EQ(0, config->taskId);
}

TEST_F(ISODocManagerTest, WithoutTaskEngineOrPoolBothRecordsAreResetWithoutAMessage)
{
    enum Missing { kTask, kEngine, kPool };
    for (const Missing missing : {kTask, kEngine, kPool}) {
        SCOPED_TRACE(missing);
        Store(ActivatedPool(NameOfClass(6, 10 + missing), kTotals));
        const std::int32_t task = Task("Missing");
        SetRunTimeTask(missing == kTask ? 0 : task, 3);
        {
            TaskConfigDataObject* config = TaskConfigDataObject::GetInstance();
            TaskConfigDataObjectLock lock(config);
            config->workerId = 4;
        }
        if (missing == kEngine)
            m_manager.SetEngine(nullptr);
        if (missing == kPool)
            m_engine.SetPool(nullptr, TCE_RESULT_POOL_NOT_ACTIVE);

        Connect();
        EXPECT_EQ("0", Count("TASKDATA_DAN_ELEMENT_TABLE"));
        EXPECT_EQ(std::vector<std::uint32_t>{}, Notifications());
        {
            TaskDataRunTimeObject* runTime = TaskDataRunTimeObject::GetInstance();
            TaskDataRunTimeObjectLock lock(runTime);
            EXPECT_EQ(0, runTime->taskId);
            EXPECT_EQ(0, runTime->productId);
        }
        {
            TaskConfigDataObject* config = TaskConfigDataObject::GetInstance();
            TaskConfigDataObjectLock lock(config);
            EXPECT_EQ(0, config->workerId);
        }
        Connect(false);
        m_manager.SetEngine(&m_engine);
        m_engine.Take();
    }
}

TEST_F(ISODocManagerTest, AStoredTotalWithoutProcessDataIsStillRestoredAndTheMissingDataLogged)
{
    ISODocLog().Clear();
    const std::int32_t task = Task("Stored");
    Store(ActivatedPool(NameOfClass(6), kTotals));
    const std::int32_t element =
        std::stoi(QueryCell("SELECT ElementIdValue FROM TASKDATA_DET_ELEMENT_TABLE WHERE ElementNumber = '0';"));
    const std::int32_t time = Time(task, At(2024, 5, 1, 8, 0, 0));
    Logged(time, 300, 55, element);
    Logged(time, 119, 66, element);

    m_manager.SetTaskDataOpen(false);
    Connect();
    m_manager.RequestSupportedTotalsForISODecice(task);
    Calls calls = m_engine.Take();
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(Calls({"SetValue 5 0 119 66", "SetValue 5 0 300 55"}), calls);
    EXPECT_NE(std::string::npos, testsupport::HistoryText(ISODocLog()).find("ISODocManager::RequestSupportedTotalsForISODecice(): Error. No "
                                                      "related DPD element was found"));
    EXPECT_TRUE(m_manager.IsPolling());
}

// The program's local clock set to a given time for the test, the host's
// time given back at the end.
class LocalClockAt {
public:
    explicit LocalClockAt(const DateTime& at) { Set(at); }
    ~LocalClockAt()
    {
        std::tm local{};
        const std::time_t host = std::time(nullptr);
        localtime_r(&host, &local);
        DateTime(static_cast<std::uint32_t>(host + local.tm_gmtoff)).SetSystemClock(2);
    }
    static void Set(const DateTime& at) { EXPECT_TRUE(at.SetSystemClock(2)); }
};

TEST_F(ISODocManagerTest, ARateChangeStopsTheTimeLogAllocatesTheProductAndOpensANewTimeLog)
{
    LocalClockAt clock(At(2024, 6, 1, 10, 0, 0));
    const std::int32_t task = Task("Fertilize");
    Store(ActivatedPool(NameOfClass(5), {{.ddi = 6, .triggers = kOnChangeTrigger},
                                          {.ddi = 116, .triggers = kTotalTrigger}}));
    std::int32_t productId = 0;
    {
        TaskDataDatabaseAccessor accessor(Database());
        productId = accessor.NewProduct("Urea", 0);
    }
    SetRunTimeTask(task, productId);
    Connect();
    m_manager.SetupRateMeasurement();
    ASSERT_EQ(6, m_manager.GetSetpointDDI());
    const std::string connectionTime =
        QueryCell("SELECT ElementIdValue FROM TASKDATA_TIM_ELEMENT_TABLE WHERE Type = '4';");
    Notifications();

    // The implement reports its setpoint on an element of its own.
    LocalClockAt::Set(At(2024, 6, 1, 10, 0, 5));
    m_manager.GetDataUpdateHandler().OnValue(7, 6, 1500);
    {
        TaskDataRunTimeObject* runTime = TaskDataRunTimeObject::GetInstance();
        TaskDataRunTimeObjectLock lock(runTime);
        EXPECT_DOUBLE_EQ(15.0, runTime->rate.value);
    }
    EXPECT_EQ(std::to_string(productId) + "|1500|0000000000000006\n",
              Rows("SELECT ProductIdRef_ID_VALUE, AmountValue, AmountDDI FROM TASKDATA_PAN_ELEMENT_TABLE;"));
    // The connection's time log held no product allocation: it is gone, and
    // the new one logs the totals.
    EXPECT_EQ("0", Count("TASKDATA_TIM_ELEMENT_TABLE", "ElementIdValue = " + connectionTime));
    EXPECT_EQ("1", Count("TASKDATA_TIM_ELEMENT_TABLE", "Type = '4'"));
    const std::string rateTime = QueryCell("SELECT ElementIdValue FROM TASKDATA_TIM_ELEMENT_TABLE;");
    EXPECT_EQ("1", Count("TASKDATA_DLV_ELEMENT_TABLE", "ParentIdValue = " + rateTime));
    ASSERT_EQ(1u, m_manager.GetTotals().size());
    const std::string loggedQuery = "SELECT ElementIdValue FROM TASKDATA_DLV_ELEMENT_TABLE WHERE ParentIdValue = " +
                                    rateTime + ";";
    EXPECT_EQ(std::stoi(QueryCell(loggedQuery.c_str())),
              m_manager.GetTotals().front().dataLogValueId);
    EXPECT_EQ(std::vector<std::uint32_t>{5}, Notifications());

    const std::string before = Rows("SELECT * FROM TASKDATA_TIM_ELEMENT_TABLE;") +
                               Rows("SELECT * FROM TASKDATA_PAN_ELEMENT_TABLE;") +
                               Rows("SELECT * FROM TASKDATA_DLV_ELEMENT_TABLE;");
    m_manager.OnRateValue(1500);
    EXPECT_EQ(before, Rows("SELECT * FROM TASKDATA_TIM_ELEMENT_TABLE;") +
                          Rows("SELECT * FROM TASKDATA_PAN_ELEMENT_TABLE;") +
                          Rows("SELECT * FROM TASKDATA_DLV_ELEMENT_TABLE;"));
    EXPECT_EQ(std::vector<std::uint32_t>{}, Notifications());

    // A new rate later on: the time log of the first rate, which holds its
    // product allocation, is stopped and kept.
    LocalClockAt::Set(At(2024, 6, 1, 10, 0, 20));
    m_manager.OnRateValue(1600);
    EXPECT_EQ("1500|10:00:05\n1600|10:00:20\n",
              Rows("SELECT p.AmountValue, printf('%02d:%02d:%02d', s.Start_Hour, s.Start_Minute, s.Start_Second) "
                   "FROM TASKDATA_PAN_ELEMENT_TABLE p JOIN TASKDATA_ASP_ELEMENT_TABLE s "
                   "ON s.ParentIdValue = p.ElementIdValue AND s.ParentType = 35 ORDER BY p.AmountValue;"));
    EXPECT_EQ(rateTime + "|10:00:05|10:00:20\n",
              Rows("SELECT ElementIdValue, printf('%02d:%02d:%02d', Start_Hour, Start_Minute, Start_Second), "
                   "printf('%02d:%02d:%02d', Stop_Hour, Stop_Minute, Stop_Second) FROM TASKDATA_TIM_ELEMENT_TABLE "
                   "WHERE Stop_Year != '_QB_DB_N_D_';"));
    EXPECT_EQ("2", Count("TASKDATA_TIM_ELEMENT_TABLE", "Type = '4'"));
    EXPECT_EQ("1", Count("TASKDATA_TIM_ELEMENT_TABLE", "Stop_Year = '_QB_DB_N_D_' AND Start_Second = '20'"));
    EXPECT_EQ(std::vector<std::uint32_t>{5}, Notifications());
}

TEST_F(ISODocManagerTest, TheImplementsTotalsGoToTheCacheAndAreWrittenWhenItDisconnects)
{
    const std::int32_t task = Task("Totals");
    // Two process data of one DDI on one element: both data log values take
    // the implement's value.
    Store(ActivatedPool(NameOfClass(6), {{.ddi = 116, .triggers = kTotalTrigger},
                                          {.ddi = 116, .triggers = kTotalTrigger},
                                          {.ddi = 119, .triggers = kTotalTrigger}}));
    SetRunTimeTask(task);
    Connect();
    const std::vector<ISODocTotalEntry> totals = m_manager.GetTotals();
    ASSERT_EQ(3u, totals.size());
    m_engine.Take();

    ISODocDataUpdateHandler& handler = m_manager.GetDataUpdateHandler();
    handler.OnValue(0, 116, 4321);
    handler.OnValue(0, 119, 99);
    handler.OnValue(3, 119, 1);    // no such element
    handler.OnValue(0, 141, 1);    // no such total
    Connect(false);

    EXPECT_EQ(Calls{"RemoveDataUpdateHandler 5"}, m_engine.Take());
    EXPECT_EQ(ISODocManager::kNoNode, m_manager.GetWorkingSetNode());
    EXPECT_FALSE(m_manager.IsPolling());
    EXPECT_TRUE(m_manager.GetTotals().empty());
    const std::string values = RunPython(
        "import sqlite3, sys\n"
        "db = sqlite3.connect(sys.argv[1])\n"
        "for ddi, value in db.execute('SELECT ProcessDataDDI, Value FROM TASKDATA_DLV_ELEMENT_TABLE "
        "ORDER BY ProcessDataDDI, ElementIdValue'):\n"
        "    print(int(ddi, 16), value)\n",
        "'" + HostDatabasePath() + "'");
    EXPECT_EQ("116 4321\n116 4321\n119 99\n", values);
    TaskDataRunTimeObject* runTime = TaskDataRunTimeObject::GetInstance();
    TaskDataRunTimeObjectLock lock(runTime);
    EXPECT_TRUE(runTime->machineType.IsUndefined());
    EXPECT_TRUE(runTime->machine.IsUndefined());
    EXPECT_TRUE(runTime->implementType.IsUndefined());
    EXPECT_TRUE(runTime->implement.IsUndefined());
    EXPECT_EQ(task, runTime->taskId);
}

TEST_F(ISODocManagerTest, AGoneImplementLeavesNoNodeEvenWhileTheTaskDataAreClosed)
{
    Store(ActivatedPool(NameOfClass(6), kTotals));
    m_manager.SetTaskDataOpen(false);
    Connect();
    EXPECT_EQ(kNode, m_manager.GetWorkingSetNode());
    Connect(false);
    EXPECT_EQ(ISODocManager::kNoNode, m_manager.GetWorkingSetNode());
    EXPECT_EQ(Calls{}, m_engine.Take());
}

TEST_F(ISODocManagerTest, ValuesFromTheTaskControllerThreadMeetTotalsRebuiltOnTheDocumentationThread)
{
    const std::int32_t task = Task("Race");
    Store(ActivatedPool(NameOfClass(6), kTotals));
    SetRunTimeTask(task);
    Connect();
    const std::int32_t device = DeviceId();

    std::atomic<bool> stop{false};
    std::thread controller([&] {
        ISODocDataUpdateHandler& handler = m_manager.GetDataUpdateHandler();
        for (std::int32_t value = 0; value < 2000 && !stop; ++value) {
            handler.OnValue(0, 116, value);
            handler.OnValue(0, 119, value);
        }
    });
    const DateTime now = DateTime::Now();
    for (int round = 0; round < 20; ++round) {
        m_manager.StartTimeLog(task, device, now, true);
        m_manager.ClearTotals();
        m_manager.OnPollTimer();
    }
    stop = true;
    controller.join();
    m_manager.StartTimeLog(task, device, now, true);
    EXPECT_EQ(2u, m_manager.GetTotals().size());
}

}  // namespace
