/*
 * Exercises the task database end to end: loading the two built-in tables, adding rows at run
 * time, spawning threads from rows, the running list, the failure record, and how a task stops
 * after a failed check or an escaping exception. The fixture resets the database around each test
 * and owns a Gate at which spawned tasks park, so a test can inspect live tasks before letting
 * them go. Handles from Spawn are collected and waited for in TearDown, while a test that calls
 * TaskDBSpawnTask directly keeps track of the handle itself. Messages are compared through
 * OutputCapture, so their exact text matters.
 */
#include "OSWrapper/TaskDB.hpp"

#include "TestSupport/OutputCapture.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/MutualExclusionSemaphore.hpp"
#include "TestSupport/WaitFor.hpp"

#include <atomic>
#include <cfenv>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A gate the spawned tasks wait on, so a test decides when they end.
struct Gate {
    std::mutex mutex;
    // Serves both directions, tasks waiting for open and tests waiting for arrived, so changes are
    // announced with notify_all; notify_one could wake a waiter whose condition is still false.
    std::condition_variable cv;
    // Stays true once set, so a task that arrives after Open passes straight through.
    bool open = false;
    int arrived = 0;

    // Counts the caller before blocking it, so WaitForArrivals(n) returning means that n tasks
    // have really started and reached this point.
    void Arrive()
    {
        std::unique_lock<std::mutex> lock(mutex);
        ++arrived;
        cv.notify_all();
        cv.wait(lock, [this] { return open; });
    }
    void WaitForArrivals(int n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait(lock, [&] { return arrived >= n; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> guard(mutex);
        open = true;
        cv.notify_all();
    }
};

void WaitAtGate(void* argument)
{
    static_cast<Gate*>(argument)->Arrive();
}

class TaskDBTest : public ::testing::Test {
protected:
    // Unloads first so that rows left by an earlier test cannot satisfy this one. The poll
    // interval of 0 keeps a spawn from an unloaded group from pausing between its polls.
    void SetUp() override
    {
        OSWrapperInit();
        TaskDBUnloadForTest();
        TaskDBSetLoadPollInterval(0);
    }
    // The order matters: parked tasks can end only once the gate is open, and they must have ended
    // before the database is unloaded, the wrapper released and the gate destroyed with the
    // fixture.
    void TearDown() override
    {
        gate.Open();
        for (ThreadHandle handle : handles)
            EXPECT_EQ(WaitForThreadExit(handle), SC_SUCCESS);
        TaskDBSetLoadPollInterval(100);
        TaskDBUnloadForTest();
        OSWrapperRelease();
    }
    // A failed ASSERT here returns from this helper only; the calling test goes on with its next
    // line.
    void LoadBoth()
    {
        ASSERT_EQ(TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks), SC_SUCCESS);
        ASSERT_EQ(TaskDBLoadTaskParams(TASKDB_GROUP_APPLICATION, TaskDBApplicationTasks), SC_SUCCESS);
    }
    // Starts a task that parks at the fixture's gate. A refused spawn gives null, which is
    // returned but not stored, because waiting for null is an error and would fail TearDown.
    ThreadHandle Spawn(std::uint32_t group, std::uint32_t id, int index = TASKDB_NO_INDEX)
    {
        ThreadHandle handle = TaskDBSpawnTask(group, id, index, &WaitAtGate, 1, &gate);
        if (handle != nullptr)
            handles.push_back(handle);
        return handle;
    }
    // Ignores the status on purpose: for a thread that is not in the running list TaskDBTaskName
    // fails but still writes a text starting with "0x", and some tests look for just that.
    static std::string NameOf(ThreadHandle handle)
    {
        char name[32];
        TaskDBTaskName(handle, name, sizeof name);
        return name;
    }

    // Spawned tasks hold a plain pointer to this member, so they have to be finished before the
    // fixture goes away.
    Gate gate;
    // TearDown waits for whatever is in here. A handle can be waited for successfully once, so a
    // test that waits itself must keep the handle out of this list or clear the list.
    std::vector<ThreadHandle> handles;
};

TEST_F(TaskDBTest, TablesHoldTheProgramsTaskRows)
{
    // The sample rows pin group, name, priority, stack size and floating-point flag; the loops
    // below check the length and order of the whole tables.
    LoadBoth();
    struct Case {
        std::uint32_t group;
        std::uint32_t id;
        const char* name;
        unsigned priority;
        std::uint32_t stack;
        unsigned fp;
    } cases[] = {
        {0, 100, "BezelServ", 0, 8192, 0},     {0, 500, "CCDTX", 153, 1000, 0},
        {0, 3000, "VTInput", 205, 10000, 1},   {0, 5300, "MapMsgHnd", 251, 100000, 1},
        {0, 6600, "ISOFSFIO", 254, 50000, 0},  {0, 7000, "ISOTCESTS", 200, 5000, 0},
        {1, 100, "tNAMain", 195, 10240, 1},    {1, 1600, "tFDSRBL", 215, 170000, 1},
        {1, 2800, "tDispSvc", 225, 102400, 1}, {1, 5100, "tISODocBL", 254, 10240, 1},
    };
    for (const auto& c : cases) {
        TaskDBRow row{};
        ASSERT_EQ(TaskDBGetTaskParams(c.group, c.id, &row), SC_SUCCESS) << c.id;
        EXPECT_EQ(row.group, c.group);
        EXPECT_EQ(row.taskId, c.id);
        EXPECT_STREQ(row.name, c.name);
        EXPECT_EQ(row.priority, c.priority) << c.name;
        EXPECT_EQ(row.stackSize, c.stack) << c.name;
        EXPECT_EQ(row.usesFloatingPoint, c.fp) << c.name;
    }

    // 70 and 52 rows; group 0 in id order except 6600 and 6650 before 6200.
    std::vector<std::uint32_t> ids;
    // A table has no stored length: a row with taskId 0 ends it, so 0 cannot be used as a real id.
    for (const TaskDBRow* row = TaskDBPlatformTasks; row->taskId != 0; ++row)
        ids.push_back(row->taskId);
    ASSERT_EQ(ids.size(), 70u);
    // Gives the position of an id, or ids.size() when it is absent. Together the three checks pin
    // the run 6100, 6600, 6650, 6200.
    auto at = [&](std::uint32_t id) { return std::find(ids.begin(), ids.end(), id) - ids.begin(); };
    EXPECT_EQ(at(6600) + 1, at(6650));
    EXPECT_EQ(at(6650) + 1, at(6200));
    EXPECT_EQ(at(6100) + 1, at(6600));
    int applicationRows = 0;
    std::uint32_t previous = 0;
    for (const TaskDBRow* row = TaskDBApplicationTasks; row->taskId != 0; ++row, ++applicationRows) {
        // Strictly greater, starting from 0, so a duplicate id fails here as well as one out of
        // order.
        EXPECT_GT(row->taskId, previous);
        previous = row->taskId;
    }
    EXPECT_EQ(applicationRows, 52);
}

TEST_F(TaskDBTest, LoadingRefusesBadTablesAndKeepsTheFirst100Rows)
{
    EXPECT_EQ(TaskDBLoadTaskParams(3, TaskDBPlatformTasks), SC_PARAMETER_ERROR);
    EXPECT_EQ(TaskDBLoadTaskParams(0, nullptr), SC_PARAMETER_ERROR);

    std::vector<TaskDBRow> rows;
    // Builds 101 rows and then the closing row with id 0. The load reports an error because of the
    // surplus row, yet ids 1 to 100 can be looked up afterwards and only 101 is missing.
    for (std::uint16_t id = 1; id <= 101; ++id)
        rows.push_back({1, id, "tBig", 200, 4096, 0});
    rows.push_back({1, 0, "", 0, 0, 0});
    EXPECT_EQ(TaskDBLoadTaskParams(1, rows.data()), SC_PARAMETER_ERROR);
    TaskDBRow row{};
    EXPECT_EQ(TaskDBGetTaskParams(1, 100, &row), SC_SUCCESS);
    testsupport::OutputCapture capture;
    EXPECT_EQ(TaskDBGetTaskParams(1, 101, &row), SC_PARAMETER_ERROR);
    EXPECT_TRUE(capture.Contains(
        "TaskDBGetTaskParams: ERROR - Couldn't find task params (taskDBGroup=1, taskDBId=101)\n"));
}

TEST_F(TaskDBTest, RowsAddedAtRunTime)
{
    // Both a null row and a row with id 0 are refused. The rows accepted below can be spawned
    // although neither built-in table is loaded in this test.
    EXPECT_EQ(TaskDBAddTask(nullptr), SC_PARAMETER_ERROR);
    TaskDBRow zero = TaskDBPlowTask;
    zero.taskId = 0;
    EXPECT_EQ(TaskDBAddTask(&zero), SC_PARAMETER_ERROR);
    ASSERT_EQ(TaskDBAddTask(&TaskDBPlowTask), SC_SUCCESS);
    ASSERT_EQ(TaskDBAddTask(&TaskDBHealthRAMTask), SC_SUCCESS);

    ThreadHandle plow = Spawn(TASKDB_GROUP_RUNTIME, 1);
    ThreadHandle health = Spawn(TASKDB_GROUP_RUNTIME, 654);
    ASSERT_NE(plow, nullptr);
    ASSERT_NE(health, nullptr);
    EXPECT_EQ(NameOf(plow), "tPlow");
    EXPECT_EQ(NameOf(health), "healthRAM");

    // Ids 1000 to 1097 are 98 rows, which with the two added above makes 100. The next row finds
    // the group full and gets SC_FAIL, not the SC_PARAMETER_ERROR given for a bad row.
    for (std::uint16_t id = 1000; id < 1098; ++id) {
        TaskDBRow row{2, id, "tMore", 200, 4096, 0};
        ASSERT_EQ(TaskDBAddTask(&row), SC_SUCCESS);
    }
    TaskDBRow extra{2, 2000, "tExtra", 200, 4096, 0};
    EXPECT_EQ(TaskDBAddTask(&extra), SC_FAIL);
}

// Runs as a task entry and stores the rounding mode its own thread started with; the argument
// points to an int in the spawning test.
void RecordRoundingMode(void* argument)
{
    *static_cast<int*>(argument) = std::fegetround();
}

TEST_F(TaskDBTest, SpawnsFromBothGroupsByGroupAndId)
{
    LoadBoth();
    ThreadHandle platform = Spawn(0, 1100);
    ThreadHandle application = Spawn(1, 400);
    // The index is appended to the row's name, so index 3 gives "DeviceMon3". That is exactly ten
    // characters, the longest name that goes through uncut.
    ThreadHandle indexed = Spawn(0, 2850, 3);
    ASSERT_NE(platform, nullptr);
    ASSERT_NE(application, nullptr);
    ASSERT_NE(indexed, nullptr);
    // Waits until all three tasks are parked, so the names, priorities and ids below are read from
    // running threads.
    gate.WaitForArrivals(3);
    EXPECT_EQ(NameOf(platform), "TmrService");
    EXPECT_EQ(NameOf(application), "tGidTED");
    EXPECT_EQ(NameOf(indexed), "DeviceMon3");

    std::uint8_t priority = 0;
    EXPECT_EQ(GetThreadPriorityCE(application, &priority), SC_SUCCESS);
    EXPECT_EQ(priority, 197);
    // Changes the live priority from the table's 197 to 230. The listing checked further down
    // still shows 197, so it reports the row's value and not the thread's current one.
    EXPECT_EQ(SetThreadPriorityCE(application, 230), SC_SUCCESS);
    EXPECT_EQ(GetThreadPriorityCE(application, &priority), SC_SUCCESS);
    EXPECT_EQ(priority, 230);
    EXPECT_NE(GetThreadIdOf(application), 0u);
    EXPECT_NE(GetThreadIdOf(application), GetThreadIdOf(platform));

    testsupport::OutputCapture capture;
    TaskDBShow();
    std::string listing = capture.Text();
    // rfind with position 0 can match only at the start, which makes this a "begins with" test;
    // the rows that follow the heading are searched for separately.
    EXPECT_EQ(listing.rfind("\nTaskDBShow:\n"
                            "      ID:             Name:        Priority:   MaxStack:   Uses FP:\n"
                            "      ----------      ----------   ---------   ---------   --------\n",
                            0),
              0u);
    // Expected lines are built with the thread ids of this run, since those differ from run to
    // run. Names are padded to ten columns, the same width as the name limit.
    char line[128];
    std::snprintf(line, sizeof line, "      0x%08x      %-10s   %-3d         %-6u      %-s\n",
                  GetThreadIdOf(application), "tGidTED", 197, 81920u, "Yes");
    EXPECT_NE(listing.find(line), std::string::npos) << listing;
    std::snprintf(line, sizeof line, "      0x%08x      %-10s   %-3d         %-6u      %-s\n",
                  GetThreadIdOf(indexed), "DeviceMon3", 204, 1024u, "Yes");
    EXPECT_NE(listing.find(line), std::string::npos) << listing;

    // Every task computes with round-toward-zero, whatever its spawner does.
    std::fesetround(FE_TONEAREST);
    // Starts at -1 so that a task that never wrote its result could not pass. The spawner rounds
    // to nearest while it spawns, so a mode merely inherited from it would show up as a mismatch.
    int mode = -1;
    ThreadHandle rounding = TaskDBSpawnTask(0, 6100, TASKDB_NO_INDEX, &RecordRoundingMode, 1, &mode);
    std::fesetround(FE_TOWARDZERO);
    ASSERT_NE(rounding, nullptr);
    // The wait has to come before mode is read: it ensures that the task has written it, and that
    // the pointer to this local is no longer in use.
    EXPECT_EQ(WaitForThreadExit(rounding), SC_SUCCESS);
    EXPECT_EQ(mode, FE_TOWARDZERO);
}

TEST_F(TaskDBTest, LongNamesAreCutToFitTheIndex)
{
    LoadBoth();
    testsupport::OutputCapture capture;
    // "GPSDISORx" with 12 appended would be eleven characters. The base name gives way and not the
    // index, so the result is "GPSDISOR12", and tasks with different indexes stay distinguishable.
    ThreadHandle receiver = Spawn(0, 1400, 12);
    ASSERT_NE(receiver, nullptr);
    EXPECT_EQ(NameOf(receiver), "GPSDISOR12");
    EXPECT_TRUE(capture.Contains("ERROR - Task name GPSDISORx12 is too long!\n"));
    ThreadHandle big = Spawn(0, 1400, 10000); // an index of 9999 or more gives no suffix
    EXPECT_EQ(NameOf(big), "GPSDISORx");
}

TEST_F(TaskDBTest, RefusedSpawns)
{
    testsupport::OutputCapture capture;
    // Nothing is loaded yet, so the spawn polls, printing the waiting message 49 times, and then
    // gives up with an error instead of blocking for good.
    EXPECT_EQ(Spawn(1, 400), nullptr);
    EXPECT_EQ(capture.Count("Waiting for TaskDB init.\n"), 49u);
    EXPECT_TRUE(
        capture.Contains("TaskDBSpawnTask: ERROR - Parameters for task group 1 have not been loaded yet.\n"));

    LoadBoth();
    struct Case {
        std::uint32_t group;
        std::uint32_t id;
        int arguments;
        const char* message;
    } cases[] = {
        {3, 400, 1, "TaskDBSpawnTask: ERROR - Invalid taskDBGroup (taskDBGroup=3, taskDBId=400)\n"},
        {1, 0, 1, "TaskDBSpawnTask: ERROR - Invalid taskDBId (taskDBGroup=1, taskDBId=0)\n"},
        {1, 401, 1, "TaskDBSpawnTask: ERROR - Invalid taskDBId (taskDBGroup=1, taskDBId=401)\n"},
        {1, 400, 2,
         "TaskDBSpawnTask: ERROR - Invalid argument count for this O/S (taskDBGroup=1, taskDBId=400)\n"},
    };
    // Calls TaskDBSpawnTask directly because Spawn fixes the argument count at 1. The output is
    // cleared before each case and compared whole, so a refusal must print its one message and
    // nothing else.
    for (const auto& c : cases) {
        capture.Clear();
        EXPECT_EQ(TaskDBSpawnTask(c.group, c.id, TASKDB_NO_INDEX, &WaitAtGate, c.arguments, &gate), nullptr);
        EXPECT_EQ(capture.Text(), c.message);
    }
}

// The 301st task still runs; it only misses from the running list.
TEST_F(TaskDBTest, TheRunningListHolds300Tasks)
{
    LoadBoth();
    // All tasks come from the same row and differ only in their index, so one row may be running
    // many times over. They stay parked, which keeps their 300 places in the list taken.
    for (int i = 0; i < 300; ++i)
        ASSERT_NE(Spawn(1, 3500, i), nullptr) << i;
    testsupport::OutputCapture capture;
    ThreadHandle extra = Spawn(1, 3500, 300);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(capture.Text(), "TaskDB: ERROR - Running task list full, bump up MAX_RUNNING_TASKS\n");
    // All 301 arrivals are needed to show that the task without a place in the list really runs.
    gate.WaitForArrivals(301);
    // The list is where names are looked up, so the surplus task has only the "0x" fallback text.
    EXPECT_EQ(NameOf(extra).rfind("0x", 0), 0u);

    capture.Clear();
    TaskDBShow();
    std::string listing = capture.Text();
    std::size_t lines = 0;
    for (char ch : listing)
        lines += ch == '\n' ? 1 : 0;
    // The heading takes four line ends: the blank line, the title, the column names and the
    // dashes. The 300 listed tasks add one each.
    EXPECT_EQ(lines, 4u + 300u);
    EXPECT_NE(listing.find(" MapApp299 "), std::string::npos);

    // Once the tasks have ended, a later spawn finds room again.
    gate.Open();
    for (ThreadHandle handle : handles)
        ASSERT_EQ(WaitForThreadExit(handle), SC_SUCCESS);
    // These handles have been used up by the waits above; left in the list, they would be refused
    // in TearDown and fail the test.
    handles.clear();
    capture.Clear();
    ThreadHandle again = Spawn(1, 3500, 7);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(capture.Text(), "");
    EXPECT_EQ(NameOf(again), "MapApp7");
}

// Records the failure before arriving at the gate, so a test that has seen the arrival can read
// the record without a race.
void RecordOwnFailure(void* argument)
{
    TaskDBRecordFailure(GetCurrentThreadIdCE(), 42);
    static_cast<Gate*>(argument)->Arrive();
}

TEST_F(TaskDBTest, FailureRecordNamesTheTask)
{
    LoadBoth();
    int line = -1;
    // With nothing recorded the result is 0, which cannot be confused with a task because no table
    // row has id 0.
    EXPECT_EQ(TaskDBGetFailure(&line), 0u);
    ThreadHandle task = TaskDBSpawnTask(1, 400, TASKDB_NO_INDEX, &RecordOwnFailure, 1, &gate);
    ASSERT_NE(task, nullptr);
    handles.push_back(task);
    gate.WaitForArrivals(1);
    // The failing task is packed as group in the upper 16 bits and id in the lower: group 1 and id
    // 400 give 65536 + 400 = 65936.
    EXPECT_EQ(TaskDBGetFailure(&line), (1u << 16) | 400u);
    EXPECT_EQ(line, 42);

    // The newer record replaces the one of the table task, and the line number is kept even when
    // the thread cannot be matched to a row.
    TaskDBRecordFailure(GetCurrentThreadIdCE(), 7); // the test thread is no table task
    EXPECT_EQ(TaskDBGetFailure(&line), TASKDB_UNKNOWN_TASK);
    EXPECT_EQ(line, 7);
}

// Set by the entries below right after their failed check, so true means that the assertion
// handler returned to a task it should have stopped. Atomic because a task writes it and the test
// thread reads it.
std::atomic<bool> g_passedAssertion{false};

void AssertAndContinue(void* argument)
{
    // Asking for 0 arrivals is satisfied at once, so this does not block the task.
    static_cast<Gate*>(argument)->WaitForArrivals(0);
    AssertionFailed("NULL != SemaphoreId", "BoardServices\\OSWrapper\\Win32\\BinarySemaphore", 77);
    g_passedAssertion = true;
}

// The default handler stops only the asserting task: the failure is recorded,
// the task leaves the running list, and waiting for it (as shut-down does)
// returns instead of hanging.
TEST_F(TaskDBTest, DefaultAssertionHandlerStopsOnlyTheTask)
{
    LoadBoth();
    // The default handler, whatever the test program installed; put back after.
    struct RestoreHandler {
        AssertionHandler previous = SetAssertionHandler(&DefaultAssertionHandler);
        ~RestoreHandler() { SetAssertionHandler(previous); }
    } restore;
    testsupport::OutputCapture capture;
    ThreadHandle survivor = Spawn(0, 6100);
    ThreadHandle failing = TaskDBSpawnTask(1, 1800, TASKDB_NO_INDEX, &AssertAndContinue, 1, &gate);
    ASSERT_NE(failing, nullptr);
    // The handle is waited for here and so was not added to handles. SC_SUCCESS shows that a task
    // stopped by the handler counts as ended, just like one that returned.
    EXPECT_EQ(WaitForThreadExit(failing), SC_SUCCESS);
    EXPECT_FALSE(g_passedAssertion);
    EXPECT_TRUE(capture.Contains("Assertion Failed.  NULL != SemaphoreId  File: "
                                 "BoardServices\\OSWrapper\\Win32\\BinarySemaphore, Line  77\n"));
    int line = 0;
    EXPECT_EQ(TaskDBGetFailure(&line), (1u << 16) | 1800u);
    EXPECT_EQ(line, 77);

    capture.Clear();
    TaskDBShow();
    // The stopped task, row 1800, has left the list, while the survivor from row 6100 is still
    // shown and still answers a priority query.
    EXPECT_EQ(capture.Text().find("tGidSRul"), std::string::npos);
    EXPECT_NE(capture.Text().find("FileSystem"), std::string::npos);
    std::uint8_t priority;
    EXPECT_EQ(GetThreadPriorityCE(survivor, &priority), SC_SUCCESS);

    // The wrapper still shuts down with the stopped task parked.
    gate.Open();
}

// Locked by the task entries below and probed afterwards from another thread; if an entry stopped
// without giving it back, the probe would fail.
std::mutex g_heldMutex;
// Points to a semaphore local to the test that uses it. It is set before the tasks are spawned and
// cleared at the end, so it does not outlive its target.
MutualExclusionSemaphore* g_heldSemaphore = nullptr;

// The lock is released only by the guard's destructor, so it comes free only if stopping the task
// unwinds this stack frame.
void AssertHoldingTheMutex(void*)
{
    std::lock_guard<std::mutex> guard(g_heldMutex);
    AssertionFailed("false", "BoardServices\\OSWrapper\\tests", 10);
    g_passedAssertion = true;
}

void AssertHoldingTheSemaphore(void*)
{
    SemaphoreGuard guard(*g_heldSemaphore);
    AssertionFailed("false", "BoardServices\\OSWrapper\\tests", 11);
    g_passedAssertion = true;
}

// Fails a second check while the thread is already unwinding from the first. A destructor is
// noexcept by default, so the unwind can go on only if AssertionFailed returns normally here.
struct AssertsWhenDestroyed {
    ~AssertsWhenDestroyed() { AssertionFailed("false", "BoardServices\\OSWrapper\\tests", 13); }
};

void AssertWithACheckOnTheWayOut(void*)
{
    std::lock_guard<std::mutex> guard(g_heldMutex);
    // Declared after the guard and therefore destroyed before it: the check on line value 13 fails
    // while the mutex is still held, and the guard must release it afterwards all the same.
    AssertsWhenDestroyed destroyed;
    AssertionFailed("false", "BoardServices\\OSWrapper\\tests", 14);
    g_passedAssertion = true;
}

// An exception cannot leave a noexcept function without std::terminate, so a handler that relied
// on unwinding alone would bring down the whole program here.
void AssertInsideNoexcept() noexcept
{
    AssertionFailed("false", "BoardServices\\OSWrapper\\tests", 12);
    g_passedAssertion = true;
}

// Gives the noexcept function the signature of a task entry and keeps the barrier one call below
// the entry itself.
void AssertThroughNoexcept(void*)
{
    AssertInsideNoexcept();
}

// A task that fails a check while it holds a lock gives the lock back as it
// stops, so the tasks and the shut-down that wait for that lock go on; it
// never returns past the check.
TEST_F(TaskDBTest, AnAssertingTaskReleasesTheLocksItHolds)
{
    LoadBoth();
    struct RestoreHandler {
        AssertionHandler previous = SetAssertionHandler(&DefaultAssertionHandler);
        ~RestoreHandler() { SetAssertionHandler(previous); }
    } restore;
    testsupport::OutputCapture capture;
    MutualExclusionSemaphore semaphore("TaskDBTestHeld");
    g_heldSemaphore = &semaphore;
    // A std::mutex is given back only by the thread that took it.
    const auto mutexTaken = [] {
        bool taken = false;
        std::thread other([&] {
            taken = testsupport::WaitFor([] { return g_heldMutex.try_lock(); });
            if (taken)
                g_heldMutex.unlock();
        });
        other.join();
        return taken;
    };
    struct Case {
        const char* lock;
        TaskEntryFunction entry;
        std::function<bool()> takenByAnother;
        int line;  // the failure the record keeps
    };
    const Case cases[] = {
        {"std::mutex", &AssertHoldingTheMutex, mutexTaken, 10},
        // A check failing again on the way out is reported, and the unwind
        // goes on to give the lock back; the record keeps the first failure.
        {"a second check in a destructor", &AssertWithACheckOnTheWayOut, mutexTaken, 14},
        {"semaphore", &AssertHoldingTheSemaphore,
         [&semaphore] {
             bool taken = false;
             std::thread other([&] {
                 // Take is given the same time limit in place of an endless wait, and the
                 // semaphore is given back so that the next user finds it free.
                 taken = semaphore.Take(std::uint32_t(testsupport::kWaitBound.count())) == SC_SUCCESS;
                 if (taken)
                     semaphore.Give();
             });
             other.join();
             return taken;
         },
         11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lock);
        // Reset for each case, since the flag is shared by all the entries and would otherwise
        // carry a failure into the next case.
        g_passedAssertion = false;
        ThreadHandle failing = TaskDBSpawnTask(1, 1800, TASKDB_NO_INDEX, c.entry, 0);
        ASSERT_NE(failing, nullptr);
        // The task must have ended before the lock is probed; otherwise the probe could run before
        // the task had even taken it.
        EXPECT_EQ(WaitForThreadExit(failing), SC_SUCCESS);
        EXPECT_TRUE(c.takenByAnother());
        EXPECT_FALSE(g_passedAssertion);
        int line = 0;
        EXPECT_EQ(TaskDBGetFailure(&line), (1u << 16) | 1800u);
        // For the entry with two failing checks this expects 14, the first failure, and not 13
        // from the destructor.
        EXPECT_EQ(line, c.line);
    }
    EXPECT_TRUE(capture.Contains("Assertion Failed.  false  File: BoardServices\\OSWrapper\\tests, Line  11\n"));

    // Where the thread cannot be unwound it stops all the same, and the
    // program goes on.
    g_passedAssertion = false;
    ThreadHandle failing = TaskDBSpawnTask(1, 1800, TASKDB_NO_INDEX, &AssertThroughNoexcept, 0);
    ASSERT_NE(failing, nullptr);
    EXPECT_EQ(WaitForThreadExit(failing), SC_SUCCESS);
    EXPECT_FALSE(g_passedAssertion);
    int line = 0;
    EXPECT_EQ(TaskDBGetFailure(&line), (1u << 16) | 1800u);
    EXPECT_EQ(line, 12);
    g_heldSemaphore = nullptr;
}

// Lets an exception leave the entry function. In a bare std::thread that would end the program, so
// whatever runs the entry has to catch it and turn it into a report.
void Crash(void*)
{
    throw 1;
}

TEST_F(TaskDBTest, ACrashingTaskIsReportedAndRecorded)
{
    LoadBoth();
    testsupport::OutputCapture capture;
    ThreadHandle task = TaskDBSpawnTask(1, 1000, TASKDB_NO_INDEX, &Crash, 0);
    ASSERT_NE(task, nullptr);
    // A crash too counts as a normal end for the waiter; the failure shows in the message and in
    // the record, not in the wait's status.
    EXPECT_EQ(WaitForThreadExit(task), SC_SUCCESS);
    EXPECT_TRUE(
        capture.Contains("TaskDB: ERROR - Task 'tImpIntTsk' crashed. Dr Watson crash dump triggered.\n"));
    int line = 0;
    EXPECT_EQ(TaskDBGetFailure(&line), (1u << 16) | 1000u);
    EXPECT_EQ(line, 1);
}

TEST_F(TaskDBTest, ThreadHelpersCheckTheirArguments)
{
    std::uint8_t priority = 0;
    EXPECT_EQ(WaitForThreadExit(nullptr), SC_PARAMETER_ERROR);
    EXPECT_EQ(TerminateTaskThread(nullptr), SC_PARAMETER_ERROR);
    EXPECT_EQ(GetThreadPriorityCE(nullptr, &priority), SC_PARAMETER_ERROR);
    EXPECT_EQ(SetThreadPriorityCE(nullptr, 10), SC_PARAMETER_ERROR);
    char name[16];
    // A null buffer of size 0 is accepted and just gives SC_FAIL. With a real buffer the status is
    // the same, but the text for id 0 is still written.
    EXPECT_EQ(TaskDBTaskName(nullptr, nullptr, 0), SC_FAIL);
    EXPECT_EQ(TaskDBTaskName(nullptr, name, sizeof name), SC_FAIL);
    EXPECT_STREQ(name, "0x00000000");

    // The pseudo handle stands for the calling thread (not the test's main
    // thread: its host priority would stay lowered).
    std::thread other([] {
        ThreadHandle self = GetCurrentThreadHandle();
        std::uint8_t own = 0;
        EXPECT_EQ(GetThreadIdOf(self), GetCurrentThreadIdCE());
        EXPECT_EQ(SetThreadPriorityCE(self, 240), SC_SUCCESS);
        EXPECT_EQ(GetThreadPriorityCE(self, &own), SC_SUCCESS);
        EXPECT_EQ(own, 240);
    });
    other.join();
}

} // namespace

// Returns immediately and ignores its argument. It stands outside the unnamed namespace, so its
// name and signature must stay unique in the test program.
void EndAtOnce(void*)
{
}

TEST_F(TaskDBTest, ATaskThatEndsUnwaitedLeavesNoThreadBehind)
{
    // Tasks that simply return are often never waited for; the host must not
    // keep their threads (and stacks) for the rest of the run.
    LoadBoth();
    ThreadHandle unwaited = TaskDBSpawnTask(TASKDB_GROUP_PLATFORM, 1100, TASKDB_NO_INDEX, &EndAtOnce);
    ASSERT_NE(unwaited, nullptr);
    ThreadHandle waited = TaskDBSpawnTask(TASKDB_GROUP_PLATFORM, 1100, TASKDB_NO_INDEX, &EndAtOnce);
    ASSERT_NE(waited, nullptr);
    std::uint8_t priority = 0;
    // A priority query succeeds while the task runs and stops succeeding after it has ended, so
    // polling it observes the end without using up the handle.
    while (GetThreadPriorityCE(unwaited, &priority) == SC_SUCCESS)
        std::this_thread::yield();
    while (GetThreadPriorityCE(waited, &priority) == SC_SUCCESS)
        std::this_thread::yield();
    // A handle stays open after its task has ended, until it is waited for.
    EXPECT_NE(GetThreadIdOf(waited), 0u);
    EXPECT_EQ(WaitForThreadExit(waited), SC_SUCCESS);
    // The first wait closes the handle, so a second one is refused as a bad parameter.
    EXPECT_EQ(WaitForThreadExit(waited), SC_PARAMETER_ERROR);
}

TEST_F(TaskDBTest, TheEndWaitsForTheTasksSpawnedSinceItsMarkOnly)
{
    // What the services run before the mark goes on; what was spawned since
    // is waited for until it has returned, however late.
    LoadBoth();
    ASSERT_NE(Spawn(0, 1100), nullptr);
    // Divides the tasks: the one spawned above stays parked at the fixture's gate throughout and
    // must not hold up the waits below.
    const std::uint64_t mark = TaskDBSpawnMark();
    // A separate gate, so the task spawned after the mark can be released while the earlier one
    // stays parked. It is local, so that task must be finished before the test returns.
    Gate late;
    ThreadHandle releasing = TaskDBSpawnTask(1, 400, TASKDB_NO_INDEX, &WaitAtGate, 1, &late);
    ASSERT_NE(releasing, nullptr);
    ThreadHandle ended = TaskDBSpawnTask(TASKDB_GROUP_PLATFORM, 1100, TASKDB_NO_INDEX, &EndAtOnce);
    ASSERT_NE(ended, nullptr);
    late.WaitForArrivals(1);
    EXPECT_EQ(WaitForThreadExit(ended), SC_SUCCESS);

    // On timeout the result names the tasks still running. Only "tGidTED" is expected: the ended
    // task is finished, and "TmrService" was spawned before the mark.
    EXPECT_EQ(TaskDBWaitForTasksSpawnedSince(mark, std::chrono::milliseconds(20)),
              std::vector<std::string>{"tGidTED"});
    // Opens the gate from another thread while this one is waiting. The result is then empty,
    // meaning that no task spawned since the mark is left.
    std::thread opener([&] { late.Open(); });
    EXPECT_TRUE(TaskDBWaitForTasksSpawnedSince(mark, std::chrono::seconds(10)).empty());
    opener.join();
    EXPECT_EQ(WaitForThreadExit(releasing), SC_SUCCESS);
    // The service's own task still runs.
    EXPECT_NE(NameOf(handles.front()).rfind("0x", 0), 0u);
}
