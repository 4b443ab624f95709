#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "Board/BoardSim.hpp"
#include "DebugDump/DebugDump.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "ScreenCapture/ScreenCapture.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/TempDir.hpp"

namespace {

namespace fs = std::filesystem;

// Pauses are recorded instead of slept; a snapshot's closing 200 ms pause can
// be held until the test opens the gate.
struct PauseRecorder {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::uint32_t> pauses;
    int snapshots = 0;  // 200 ms pauses: one per snapshot taken
    bool gateOpen = true;

    void Pause(std::uint32_t ms)
    {
        std::unique_lock<std::mutex> guard(lock);
        pauses.push_back(ms);
        if (ms == 200) {
            ++snapshots;
            changed.notify_all();
            changed.wait(guard, [this] { return gateOpen; });
        }
    }
    void WaitForSnapshots(int count)
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return snapshots >= count; });
    }
    void SetGate(bool open)
    {
        std::lock_guard<std::mutex> guard(lock);
        gateOpen = open;
        changed.notify_all();
    }
};

PauseRecorder* g_recorder = nullptr;
std::atomic<std::uint64_t> g_freeBytes{0};
std::atomic<bool> g_automatedTestMode{false};

void RecordPause(std::uint32_t ms)
{
    g_recorder->Pause(ms);
}

bool TestFreeSpace(std::uint64_t* bytes)
{
    *bytes = g_freeBytes.load();
    return true;
}

class DebugDumpTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        OSWrapperInit();
        TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks);
        DebugHistoryInit();
    }

    void SetUp() override
    {
        FSSetDataRoot(m_root.Str());
        g_recorder = &m_recorder;
        DebugDumpSetPauseFunction(RecordPause);
        DebugDumpSetFreeSpaceFunction(TestFreeSpace);
        g_freeBytes = 10'000'000;
        DebugDumpHooks hooks;
        hooks.isAutomatedTestMode = [] { return g_automatedTestMode.load(); };
        DebugDumpSetHooks(hooks);

        for (std::size_t i = 0; i < m_pixels.size(); ++i)
            m_pixels[i] = static_cast<std::uint8_t>((i / 800) % 7 == 0 ? i % 251 : (i / 800) % 256);
        for (int i = 0; i < 256; ++i)
            m_palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i / 2), 9, 0};
        ASSERT_EQ(CaptureScreenInit(m_pixels.data(), 800, 800, 480, m_palette.data()), SC_SUCCESS);

        BoardSimReset();
        BoardSimSetIgnition(false);
        BoardSimSetIgnition(true);
        m_ignitionLog = BoardSimGetIgnitionLog();
    }

    void TearDown() override
    {
        m_recorder.SetGate(true);
        ScreenSnapshotShutdown();
        DebugDumpSetPauseFunction(nullptr);
        DebugDumpSetFreeSpaceFunction(nullptr);
        DebugDumpSetHooks({});
        CaptureScreenReset();
        g_automatedTestMode = false;
        g_recorder = nullptr;
    }

    fs::path DebugFiles() const { return m_root.Path() / "NAND Flash" / "apps" / "DebugFiles"; }

    // The files of the debug folder by name.
    std::map<std::string, std::string> Files() const
    {
        std::map<std::string, std::string> files;
        if (fs::exists(DebugFiles()))
            for (const auto& entry : fs::directory_iterator(DebugFiles()))
                files[entry.path().filename().string()] = testsupport::ReadFileBytes(entry.path());
        return files;
    }

    testsupport::TempDir m_root;
    PauseRecorder m_recorder;
    std::vector<std::uint8_t> m_pixels = std::vector<std::uint8_t>(800 * 480);
    std::vector<ScreenPaletteEntry> m_palette = std::vector<ScreenPaletteEntry>(256);
    std::string m_ignitionLog;
};

const std::regex kStamp("\\d{8}-\\d{6}");

// The time stamp of a file name "<prefix><stamp><extension>", empty when the
// name does not have that form.
std::string StampOf(const std::string& name, const std::string& prefix, const std::string& extension)
{
    if (name.rfind(prefix, 0) != 0 || name.size() != prefix.size() + 15 + extension.size() ||
        name.substr(name.size() - extension.size()) != extension)
        return {};
    const std::string stamp = name.substr(prefix.size(), 15);
    return std::regex_match(stamp, kStamp) ? stamp : std::string();
}

TEST_F(DebugDumpTest, WritesTheLogTheCaptureAndTheHistoriesUnderOneTimeStamp)
{
    static DebugHistory history("Dump Test History", 16, true, true);
    DebugHistoryRegister(&history);
    DebugHistoryLog(history, "marker %d", 4711);
    ASSERT_FALSE(m_ignitionLog.empty());

    testsupport::OutputCapture output;
    DebugDumpToFile();

    const auto files = Files();
    ASSERT_EQ(files.size(), 3u) << output.Text();
    std::string stamp;
    for (const auto& [name, bytes] : files)
        if (stamp.empty())
            stamp = StampOf(name, "KXDDBG_", ".bmp");
    ASSERT_FALSE(stamp.empty());
    ASSERT_EQ(files.count("KXDDBG_" + stamp + ".log"), 1u);
    ASSERT_EQ(files.count("KXDDBGHSTY_" + stamp + ".log"), 1u);

    // The ignition log, the status sections as the console got them, then the
    // capture and history sections.
    const std::string& log = files.at("KXDDBG_" + stamp + ".log");
    const std::string tail = "\n\n---- SCREEN CAPTURE --------------\n"
                             "\n\n---- SAVE APPS DEBUG HISTORY -----\n"
                             "\n\n---- DONE ------------------------\n\n\n";
    ASSERT_GT(log.size(), m_ignitionLog.size() + tail.size());
    EXPECT_EQ(log.substr(0, m_ignitionLog.size()), m_ignitionLog);
    EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
    const std::string status = log.substr(m_ignitionLog.size(), log.size() - m_ignitionLog.size() - tail.size());
    EXPECT_EQ(status.rfind("\n\n---- RUNNING TASKS ---------------\n", 0), 0u) << status;
    EXPECT_NE(output.Text().find(status), std::string::npos) << "the file holds what the console got";
    EXPECT_EQ(BoardSimGetIgnitionLog(), "");  // read, then cleared

    const std::string& bmp = files.at("KXDDBG_" + stamp + ".bmp");
    ASSERT_GT(bmp.size(), 1078u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");

    const std::string& histories = files.at("KXDDBGHSTY_" + stamp + ".log");
    EXPECT_NE(histories.find("History 0: Severe Log"), std::string::npos);
    EXPECT_NE(histories.find("Dump Test History"), std::string::npos);
    EXPECT_NE(histories.find("marker 4711"), std::string::npos);

    const std::vector<std::uint32_t> expectedPauses = {300, 200, 300, 200, 20, 20, 20, 20, 20,
                                                       20,  20,  20,  20,  1500, 20};
    EXPECT_EQ(m_recorder.pauses, expectedPauses);

    const std::string console = output.Text();
    std::size_t at = 0;
    for (const char* title : {"\n\n---- RUNNING TASKS ---------------\n", "\n\n---- MEMORY USAGE ----------------\n\n",
                              "\n\n---- NAME TABLE ------------------\n", "\n\n---- ANALOG INPUTS ---------------\n",
                              "\n\n---- APPS DATA STATS -------------\n", "\n\n---- SYSTEM OBJECT IDS -----------\n",
                              "\n\n---- MANUFACTURING INFO ----------\n", "\n\n---- MAPPING LAYERS ---------------\n"}) {
        const std::size_t found = console.find(title, at);
        EXPECT_NE(found, std::string::npos) << title;
        if (found != std::string::npos)
            at = found;
    }
    EXPECT_NE(console.find("SUMMARY:"), std::string::npos);
    EXPECT_NE(status.find("SUMMARY:"), std::string::npos);
    EXPECT_NE(status.find("---- MAPPING LAYERS"), std::string::npos);
}

TEST_F(DebugDumpTest, BelowTheCaptureMinimumTheDumpStillWritesItsLogs)
{
    struct Case {
        std::uint64_t freeBytes;
        bool captured;
    };
    for (const Case c : {Case{199'999, false}, Case{200'000, true}}) {
        SCOPED_TRACE(c.freeBytes);
        fs::remove_all(DebugFiles());
        g_freeBytes = c.freeBytes;
        DebugDumpToFile();
        const auto files = Files();
        std::string stamp;
        for (const auto& [name, bytes] : files)
            if (stamp.empty())
                stamp = StampOf(name, "KXDDBG_", ".log");
        ASSERT_FALSE(stamp.empty());
        EXPECT_EQ(files.count("KXDDBGHSTY_" + stamp + ".log"), 1u);
        EXPECT_EQ(files.count("KXDDBG_" + stamp + ".bmp"), c.captured ? 1u : 0u);
        const bool saidSo = files.at("KXDDBG_" + stamp + ".log").find(
                                "---- SCREEN CAPTURE --------------\n  Not enough free space to store screen capture\n") !=
                            std::string::npos;
        EXPECT_EQ(saidSo, !c.captured);
    }
}

TEST_F(DebugDumpTest, TheFirstSnapshotRequestStartsTheTaskAndPendingRequestsCountOnce)
{
    m_recorder.SetGate(false);
    RequestScreenSnapshot();
    m_recorder.WaitForSnapshots(1);  // the first one, held at its last step
    RequestScreenSnapshot();
    RequestScreenSnapshot();
    RequestScreenSnapshot();
    m_recorder.SetGate(true);
    m_recorder.WaitForSnapshots(2);
    ScreenSnapshotShutdown();
    EXPECT_EQ(m_recorder.snapshots, 2);

    const auto files = Files();
    ASSERT_GE(files.size(), 1u);
    for (const auto& [name, bytes] : files) {
        EXPECT_FALSE(StampOf(name, "snap_", ".bmp").empty()) << name;
        EXPECT_EQ(bytes.substr(0, 2), "BM");
    }
}

TEST_F(DebugDumpTest, SnapshotsNeedTwoMillionBytesFreeExceptInAutomatedTestMode)
{
    g_freeBytes = 1'999'999;
    testsupport::OutputCapture output;
    RequestScreenSnapshot();
    m_recorder.WaitForSnapshots(1);
    EXPECT_NE(output.Text().find("ERROR - Not enough free space for screenshot.\n"
                                 "ERROR - Can't find media to save screen snapshot to.\n"),
              std::string::npos);
    EXPECT_TRUE(Files().empty());

    g_automatedTestMode = true;
    RequestScreenSnapshot();
    m_recorder.WaitForSnapshots(2);
    EXPECT_TRUE(fs::exists(m_root.Path() / "xyz.bmp"));

    g_automatedTestMode = false;
    g_freeBytes = 2'000'000;
    RequestScreenSnapshot();
    m_recorder.WaitForSnapshots(3);
    ScreenSnapshotShutdown();
    const auto files = Files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_FALSE(StampOf(files.begin()->first, "snap_", ".bmp").empty());
}

TEST_F(DebugDumpTest, ASnapshotAndADumpInOneSecondKeepBothFiles)
{
    RequestScreenSnapshot();
    m_recorder.WaitForSnapshots(1);
    DebugDumpToFile();
    ScreenSnapshotShutdown();
    int snaps = 0, dumps = 0;
    for (const auto& [name, bytes] : Files()) {
        snaps += StampOf(name, "snap_", ".bmp").empty() ? 0 : 1;
        dumps += StampOf(name, "KXDDBG_", ".bmp").empty() ? 0 : 1;
    }
    EXPECT_EQ(snaps, 1);
    EXPECT_EQ(dumps, 1);
}

TEST_F(DebugDumpTest, HasFreeSpaceNeedsKnownStatistics)
{
    EXPECT_TRUE(HasFreeSpace(10'000'000));
    EXPECT_FALSE(HasFreeSpace(10'000'001));
    DebugDumpSetFreeSpaceFunction([](std::uint64_t*) { return false; });
    EXPECT_FALSE(HasFreeSpace(0));
    DebugDumpSetFreeSpaceFunction(nullptr);  // the host's own answer for the data root
    EXPECT_TRUE(HasFreeSpace(1));
}

}  // namespace
