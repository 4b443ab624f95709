#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <cstdint>
#include <optional>
#include <string>

#include "BuildPaths.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTHistories.hpp"
#include "SystemManager/HealthMonitor.hpp"
#include "SystemManager/SysMgrPlatform.hpp"
#include "SystemManager/SystemManager.hpp"
#include "TestSupport/DisplayUnit.hpp"
#include "TestSupport/HistoryEnvironment.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"
#include "VTCommon/VTMetrics.hpp"

namespace {

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);
// The restart dumps the list of all histories.
const auto* const g_histories = ::testing::AddGlobalTestEnvironment(new testsupport::HistoryEnvironment);

// Shown in hexadecimal on the notice: 3400 is 0xD48, which gives the 000D48 checked below.
constexpr std::uint32_t kFailingTask = 3400;  // a platform row nothing else starts
constexpr int kFailingLine = 1234;

// The system manager's side of a reboot request.
class RebootRecorder : public SysMgrPlatform {
public:
    // Counts only requests that switch sleep on; a call with false leaves the count alone.
    void SetAppSleepRequest(bool on) override
    {
        if (on)
            ++requests;
    }
    std::atomic<int> requests{0};
};

// The task's lambda captures nothing, so the line number reaches it through this global, set
// before the task is spawned.
std::atomic<int> g_line{0};
// Read by a lambda that captures nothing, so the dump folder has to be process-wide. It is a copy
// of the path and does not depend on the fixture's lifetime.
std::string g_dumpRoot;

// A task of the table that fails an assertion under the program's own
// handler, which records it and stops the task.
void FailAnAssertionInATask(int line)
{
    g_line = line;
    const AssertionHandler previous = SetAssertionHandler(&DefaultAssertionHandler);
    ThreadHandle task = TaskDBSpawnTask(TASKDB_GROUP_PLATFORM, kFailingTask, -1,
                                        [](void*) { AssertionFailed("false", "PlatformVT\\tests", g_line.load()); });
    ASSERT_NE(task, nullptr);
    // The handler may go back only after the task has ended; restored earlier, the assertion could
    // meet the previous handler and leave no failure record.
    WaitForThreadExit(task);
    SetAssertionHandler(previous);
    int recorded = 0;
    // The record must hold this task and this line before a test ticks the terminal, or a missing
    // notice could not be told from a failure that was never recorded.
    ASSERT_EQ(TaskDBGetFailure(&recorded), kFailingTask);
    ASSERT_EQ(recorded, line);
}

// The failure record, the health word and the quit the restart asked for are
// the process's: the next test starts without them (a client connecting
// later would take the quit as its own and give up). Declared first, it ends
// last.
struct ProcessHealthReset {
    ~ProcessHealthReset()
    {
        TaskDBUnloadForTest();
        // Unloading takes the table's rows along with the failure, so the platform rows are loaded
        // again for the next test to spawn from.
        TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks);
        HealthMonResetErrors();
        SysMgrForgetQuitRequest();
    }
};

// Yields nullopt when the file does not open or the key does not give a full four bytes. A missing
// value therefore differs from a stored 0, and comparing the result with 0u also proves that the
// key was written.
std::optional<std::uint32_t> FatalErrorValue(const char* key)
{
    ScopedSettingsFile file(SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "PlatformVT",
                                             "FatalErrorTime.sdm", 0, 0));
    std::uint32_t value = 0;
    if (!file || SDGetValue(file.Get(), "VT", key, SD_TYPE_UNSIGNED, &value, sizeof value) != sizeof value)
        return std::nullopt;
    return value;
}

// Writes the time alone and no MultipleFatalErrorFlag, so a flag read afterwards was put there by
// the terminal under test.
void WriteFatalErrorTime(std::uint32_t seconds)
{
    ScopedSettingsFile file(SDCreateSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "PlatformVT",
                                               "FatalErrorTime.sdm", 0));
    ASSERT_TRUE(file);
    ASSERT_NE(SDSetValue(file.Get(), "VT", "FatalErrorTime", SD_TYPE_UNSIGNED, &seconds, sizeof seconds), 0u);
}

// Whole seconds, rounded down: 12999 ms gives 12. Two readings a moment apart can thus differ by
// one, which the checks allow for with a tolerance of 2.
std::uint32_t LocalNow() { return static_cast<std::uint32_t>(DateTime::SystemLocalMilliseconds() / 1000); }

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
std::size_t CountIn(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Counts over the whole tick log, which may already hold lines. Tests take a count first and
// compare the growth.
std::size_t TickLogCount(const std::string& line) { return CountIn(testsupport::HistoryText(VTTickLog()), line); }

// A terminal of the test's own with its internal pools loaded from the
// shipped and generated content, ticked by the test.
class HealthMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The data root comes first, because both installs below write their content beneath it.
        FSSetDataRoot(root.Str());
        ASSERT_TRUE(FSInstallContent(NRV_CONTENT_DIR));
        ASSERT_TRUE(FSInstallGeneratedContent(NRV_GENERATED_CONTENT_DIR));
        SysMgrSetPlatform(&recorder);
        g_dumpRoot = root.Str();
        DebugHistorySetRootFolderFunction([] { return g_dumpRoot; });
    }
    // Kept apart from SetUp so that a test can write settings or an earlier error time before the
    // terminal comes up.
    void Start()
    {
        vt.Initialize();
        ASSERT_EQ(vt.LoadInternalPools(), 1);
        started = true;
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp failed, and then there is no started terminal to destroy.
        if (started)
            vt.Destroy();
        // The recorder is a member of the fixture and ends with it, so the process must let go of
        // its address here.
        SysMgrSetPlatform(nullptr);
        DebugHistorySetRootFolderFunction(nullptr);
        VTMetricsReset();
    }
    void Ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            vt.Tick();
    }
    static void WindViewSettings(std::uint8_t enabled, std::uint8_t stopOnWarning)
    {
        ScopedSettingsFile file(SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "KX3Applications",
                                                 "GlobalSettings.sdm", 1, 0));
        // Created only when the open above gave nothing; otherwise this wrapper stays empty. The
        // raw handle below borrows from whichever holds the file and must not outlive this
        // function.
        ScopedSettingsFile created(file ? nullptr
                                        : SDCreateSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED,
                                                             "KX3Applications", "GlobalSettings.sdm", 0));
        SettingsFile* handle = file ? file.Get() : created.Get();
        ASSERT_NE(handle, nullptr);
        SDSetValue(handle, "WindView", "Enabled", SD_TYPE_UNSIGNED, &enabled, 1);
        SDSetValue(handle, "WindView", "WindViewStopOnHealthWarn", SD_TYPE_UNSIGNED, &stopOnWarning, 1);
    }

    ProcessHealthReset reset;
    testsupport::OutputCapture output;
    testsupport::DisplayUnit unit{false};
    testsupport::TempDir root{"vthealth"};
    // Declared before the terminal, and so destroyed after it.
    RebootRecorder recorder;
    VT vt;
    bool started = false;
};

TEST_F(HealthMonitorTest, AFailedTaskShowsTheNoticeAndRestartsOnTheThreeHundredthTick)
{
    Start();
    Ticks(5);
    EXPECT_EQ(vt.GetRebootCountdown(), VT::kRebootTicks) << "no fatal error yet";

    // Taken before the failure, so the check after the tick sees exactly one new line.
    const std::size_t logged = TickLogCount("VT::UpdateHealthMonitor -> Fatal Error!\n");
    FailAnAssertionInATask(kFailingLine);
    vt.Tick();
    EXPECT_EQ(TickLogCount("VT::UpdateHealthMonitor -> Fatal Error!\n"), logged + 1);
    VTUserSettingsKX3& settings = vt.GetUserSettings();
    EXPECT_TRUE(settings.IsFatalErrorShown());
    EXPECT_EQ(settings.GetShownText(3006), "000D48.01234");
    EXPECT_EQ(settings.GetShownText(3008), "02.13.1023");
    EXPECT_EQ(settings.GetShownText(1916), settings.GetShownText(1918)) << "a first fatal error";
    EXPECT_EQ(FatalErrorValue("MultipleFatalErrorFlag"), 0u);
    // A missing time becomes 0, which is far from now and fails the check.
    EXPECT_NEAR(double(FatalErrorValue("FatalErrorTime").value_or(0)), double(LocalNow()), 2.0);

    // The tick that raised the notice is the first of the 300, so 298 more make 299. The five
    // ticks before the failure left the countdown untouched.
    Ticks(298);
    EXPECT_EQ(recorder.requests.load(), 0) << "299 ticks with the notice up";
    vt.Tick();
    EXPECT_EQ(recorder.requests.load(), 1) << "the 300th tick";
    EXPECT_EQ(vt.GetRebootCountdown(), 0);
    Ticks(20);
    EXPECT_EQ(recorder.requests.load(), 1) << "asked once; the restart is the system manager's";
    EXPECT_EQ(TickLogCount("VT::UpdateHealthMonitor -> Fatal Error!\n"), logged + 1);
}

TEST_F(HealthMonitorTest, ClosingTheNoticeRestartsAtTheNextTickWithTheSettingsSavedAndTheHistoriesDumped)
{
    Start();
    FailAnAssertionInATask(kFailingLine);
    Ticks(10);
    ASSERT_EQ(recorder.requests.load(), 0);
    ASSERT_TRUE(vt.GetUserSettings().IsFatalErrorShown());

    // Only ten of the 300 ticks have passed, so the request on the next tick comes from closing
    // the notice and not from the countdown running out.
    vt.GetUserSettings().OnObjectActivated(1919);
    EXPECT_FALSE(vt.GetUserSettings().IsFatalErrorShown());
    EXPECT_EQ(recorder.requests.load(), 0) << "the tick restarts, not the button";
    vt.Tick();
    EXPECT_EQ(recorder.requests.load(), 1);
    EXPECT_EQ(vt.GetRebootCountdown(), 0);
    const std::filesystem::path dumps = root.Path() / "DebugFiles";
    bool dumped = false;
    // A match at position 0 means the name starts with the prefix, and one such file is enough. A
    // missing folder makes the iterator throw, which also fails the test.
    for (const auto& entry : std::filesystem::directory_iterator(dumps))
        dumped |= entry.path().filename().string().rfind("KXDDBGHSTY_", 0) == 0;
    EXPECT_TRUE(dumped) << dumps;
}

// FatalErrorTime.sdm as the run before the restart left it: its fatal error
// that many seconds before this one, or no file at all.
struct Earlier {
    std::optional<std::uint32_t> secondsBefore;
    std::uint32_t flag;
};

class FatalErrorTimeTest : public HealthMonitorTest, public ::testing::WithParamInterface<Earlier> {};

TEST_P(FatalErrorTimeTest, TwoFatalErrorsWithinFiveMinutesAcrossARestartAreFlaggedForRecovery)
{
    const Earlier earlier = GetParam();
    // With 299 the file names a time 299 s ago and the flag must become 1; with 3600 it must be 0.
    // With nullopt no file is written, and the terminal has to make its own.
    if (earlier.secondsBefore)
        WriteFatalErrorTime(LocalNow() - *earlier.secondsBefore);
    Start();
    FailAnAssertionInATask(kFailingLine);
    vt.Tick();
    EXPECT_EQ(FatalErrorValue("MultipleFatalErrorFlag"), earlier.flag);
    EXPECT_NEAR(double(FatalErrorValue("FatalErrorTime").value_or(0)), double(LocalNow()), 2.0);
    VTUserSettingsKX3& settings = vt.GetUserSettings();
    if (earlier.flag == 1)
        EXPECT_NE(settings.GetShownText(1916), settings.GetShownText(1918)) << "the consecutive error's own text";
    else
        EXPECT_EQ(settings.GetShownText(1916), settings.GetShownText(1918));
}

// 299 s may read 300 when a second boundary passes: still within; 301 may
// read 302: still beyond.
INSTANTIATE_TEST_SUITE_P(Apart, FatalErrorTimeTest,
                         ::testing::Values(Earlier{299, 1}, Earlier{301, 0}, Earlier{3600, 0},
                                           Earlier{std::nullopt, 0}));

TEST_F(HealthMonitorTest, AnUnwritableFileStillShowsTheNoticeAndRestarts)
{
    // A folder where the file should be: it can be neither read nor made.
    Start();
    const std::filesystem::path folder =
        FSHostPath(FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "PlatformVT", "FatalErrorTime.sdm"));
    // Must stand before the tick that sees the failure, as that tick is the one that tries the
    // file.
    std::filesystem::create_directories(folder);
    FailAnAssertionInATask(kFailingLine);
    const std::size_t failed = TickLogCount("VT::UpdateHealthMonitor -> Failed to create FatalErrorTime file\n");
    vt.Tick();
    EXPECT_EQ(TickLogCount("VT::UpdateHealthMonitor -> Failed to create FatalErrorTime file\n"), failed + 1);
    EXPECT_TRUE(vt.GetUserSettings().IsFatalErrorShown());
    // With the tick above this makes 300, so the failed write neither delays nor shortens the
    // countdown.
    Ticks(299);
    EXPECT_EQ(recorder.requests.load(), 1);
}

struct WarningCase {
    std::uint8_t enabled;
    std::uint8_t stopOnWarning;
    // How many flush lines the three warning ticks may add to the log.
    std::size_t flushes;
};

class HealthWarningTest : public HealthMonitorTest, public ::testing::WithParamInterface<WarningCase> {};

TEST_P(HealthWarningTest, RepeatedWarningsFlushTheEventLogAtMostOnceAndOnlyWhenBothSettingsAreOne)
{
    const WarningCase c = GetParam();
    WindViewSettings(c.enabled, c.stopOnWarning);
    Start();
    // The terminal logs this line where a flush is due, so counting it counts the flushes.
    const std::string flush = "VT::UpdateHealthMonitor -> event logging is not available on this platform\n";
    const std::size_t flushed = TickLogCount(flush);
    const std::size_t warned = TickLogCount("VT::UpdateHealthMonitor -> Warning!\n");
    HealthMonSetError(HEALTH_ERROR_SECOND_CARD);
    Ticks(3);
    // The error stays set, so each of the three ticks warns again, while the flush is limited to
    // one.
    EXPECT_EQ(TickLogCount("VT::UpdateHealthMonitor -> Warning!\n"), warned + 3);
    EXPECT_EQ(TickLogCount(flush), flushed + c.flushes);
    EXPECT_EQ(recorder.requests.load(), 0) << "a warning restarts nothing";
    EXPECT_FALSE(vt.GetUserSettings().IsFatalErrorShown());
}

// The last row shows that a setting of 2 does not pass for on; the value has to be exactly 1.
INSTANTIATE_TEST_SUITE_P(Settings, HealthWarningTest,
                         ::testing::Values(WarningCase{1, 1, 1}, WarningCase{1, 0, 0}, WarningCase{0, 1, 0},
                                           WarningCase{2, 1, 0}));

}  // namespace
