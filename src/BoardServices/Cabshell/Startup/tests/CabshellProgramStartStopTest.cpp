// The program's start and stop, its signals, instances and debug commands.
#include "CabshellProgramFixture.hpp"

using namespace programtest;

namespace {

// Sends a command as soon as the program serves its socket (it may still be
// starting); true once the command ran.
bool ShellbridgeWhenServing(const testsupport::TempDir& dir, const std::string& args)
{
    return testsupport::WaitFor([&] { return RunShellbridge(dir, args).status == 0; }, 30s);
}

}  // namespace

TEST(CabshellProgram, BootsAndStopsInOrderOnSigterm)
{
    testsupport::TempDir dir("cabshell");
    // With its card in, as a display normally runs: the working sets' stored
    // versions live there (a start without one is in the versions test).
    std::filesystem::create_directories(dir.Path() / "root/Hard Disk");
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed, Apps Data loaded (warm boot count = 0).\n"))
        << cabshell.Log();
    // Running on: track-and-error judges the steering's readiness at each GPS
    // update, a receiver or not, and reads the terminal's dim state for it.
    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            return RunShellbridge(dir, "HistoryDumpAllToFile").status == 0 &&
                   AllDebugFiles(debugFiles).find("DSGTE006") != std::string::npos;
        },
        30s))
        << cabshell.Log();
    // The recording source and map logging both run: map logging reports its
    // blocks at the start, the recording source logs them.
    EXPECT_TRUE(DumpUntil(dir, debugFiles, [](const std::string& dumps) {
        return dumps.find("BL - Start()") != std::string::npos && dumps.find("QID Block 0x0F") != std::string::npos;
    }, 30s));
    const std::string dumps = AllDebugFiles(debugFiles);
    EXPECT_NE(dumps.find("BL - Start()"), std::string::npos);
    EXPECT_NE(dumps.find("QID Block 0x0F"), std::string::npos);
    // The implement interfaces run: with no implement, the start's forced
    // check reports none and nothing recording.
    const char* const implementLines[] = {
        "STATUS - Initialize() - Implement Interfaces Initialization Complete!",
        ("STATUS - SendAllImplementsOfflineNotification() - MT_IMPLEMENT_CONTROLLER_TYPE successfully sent to "
         "recording source - QB 0 - RS232 - 0"),
        "*** EQUIPMENT CONFIG START ***",
        "**** EQUIPMENT CONFIG END ****",
        "STATUS - PopulateAndSendImplementDataObject() - MT_IMPLEMENT_DATA_OBJECT Successfully Sent",
        "STATUS - UpdateImplementRecordingStatus() - MT_IMPLEMENT_RECORDING_COMMAND - Record Status 0",
    };
    const auto implementsLogged = [&](const std::string& histories) {
        const std::size_t at = histories.find("Implement Interfaces ****");
        for (const char* line : implementLines)
            if (at == std::string::npos || histories.find(line, at) == std::string::npos)
                return false;
        return true;
    };
    EXPECT_TRUE(DumpUntil(dir, debugFiles, implementsLogged, 30s)) << AllDebugFiles(debugFiles);
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    const std::string log = cabshell.Log();
    EXPECT_EQ(log.find("Cabshell starting...\n"), 0u) << log;
    EXPECT_NE(log.find("Exiting ..."), std::string::npos);
    EXPECT_EQ(log.find("still initialised or running at exit"), std::string::npos) << log;
    EXPECT_EQ(WithoutTheReadingsComplaint(log).find("ERROR"), std::string::npos) << log;
    // The terminal itself ran: initialised before the boot completed, and
    // destroyed on the way out.
    EXPECT_LT(log.find("VT::Initialize()\n"), log.find("Boot completed")) << log;
    EXPECT_NE(log.find("VT::Destroy()\n"), std::string::npos) << log;
    // The map engine's threads ended in the terminal's destroy step.
    EXPECT_LT(log.find("Exiting mapping delete task\n"), log.find("VT::Destroy()\n")) << log;
    // A new data root was filled from the shipped content.
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "root/NAND Flash/sys/DATA/StartUp/ComponentSettings.sdm"));
    // The setup data started from the shipped default and were saved on the
    // way out, by this display.
    const std::filesystem::path card = dir.Path() / "root/NAND Flash/apps/NRV";
    const std::string saved = testsupport::ReadFileBytes(card / "setup.fds");
    EXPECT_NE(saved.find("<SourceApp major=\"2\" minor=\"13\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("uuidSourceAppNode=\"{"), std::string::npos) << saved;
    EXPECT_FALSE(std::filesystem::exists(card / "setup.tmp"));
    EXPECT_EQ(testsupport::ReadFileBytes(card / "global.ver").substr(0, 4), std::string("\x05\0\0\0", 4));
}

// The message center starts in place of its placeholder: its tools hear
// initialise, then the application object, the implement-bus node, the
// vehicle-bus node and the CCD flag, in that order (as Network Info's command log
// logs them: tool 1 is the OBD tool, which hears the same calls first); SIGTERM still ends the
// program cleanly, the message center's task after the client engine's stop.
TEST(CabshellProgram, TheMessageCenterTellsItsToolsOfItsStartInOrder)
{
    testsupport::TempDir dir("messagecenter");
    std::filesystem::create_directories(dir.Path() / "root/Hard Disk");
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed, Apps Data loaded (warm boot count = 0).\n"))
        << cabshell.Log();
    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
    const auto toolTwoStart = [](const std::string& dump) {
        // (command, a) of tool 2's commands 0 and 1 in the last dump's history.
        std::vector<std::pair<int, int>> calls;
        const std::size_t at = dump.rfind("Network Info commands *");
        if (at == std::string::npos)
            return calls;
        std::istringstream lines(dump.substr(at, dump.find("History", at + 1) - at));
        for (std::string line; std::getline(lines, line);) {
            int command = -1, a = -1;
            const std::size_t tool = line.find(":: Tool 2 - command ");
            if (tool != std::string::npos &&
                std::sscanf(line.c_str() + tool, ":: Tool 2 - command %d - a %d", &command, &a) == 2 && command <= 1)
                calls.emplace_back(command, a);
        }
        return calls;
    };
    const std::vector<std::pair<int, int>> expected = {{0, 0}, {1, 0}, {1, 2}, {1, 1}, {1, 3}};
    std::vector<std::pair<int, int>> seen;
    EXPECT_TRUE(DumpUntil(dir, debugFiles, [&](const std::string& dumps) {
        seen = toolTwoStart(dumps);
        return seen.size() >= expected.size();
    }, 30s)) << AllDebugFiles(debugFiles);
    EXPECT_EQ(seen, expected);
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    const std::string log = cabshell.Log();
    EXPECT_EQ(log.find("still initialised or running at exit"), std::string::npos) << log;
    EXPECT_EQ(WithoutTheReadingsComplaint(log).find("ERROR"), std::string::npos) << log;
    EXPECT_EQ(log.find("PlatformVI: WARNING"), std::string::npos) << log;
}

// The program on a content folder of the test's own: an installed copy that
// differs from its shipped file is replaced at start.
class CabshellOnContent : public RunningCabshell {
public:
    CabshellOnContent(const testsupport::TempDir& dir, const std::string& root, const std::string& content)
        : RunningCabshell(dir, {}, [&] {
              ::execl(CABSHELL_PROGRAM, "cabshell", "--root", root.c_str(), "--content", content.c_str(), nullptr);
          })
    {
    }
};

// The representation file is read on the system manager's thread during the
// cold boot: a reference to something the unit files do not have is logged and
// skipped, and the boot and the shut-down go on.
TEST(CabshellProgram, ARepresentationFileWithAnUnknownReferenceStillBootsAndStops)
{
    testsupport::TempDir dir("cabshell");
    const std::string relative = "NAND Flash/sys/V_VERSION/KX3Applications/RepresentationSystemBase.xml";
    std::string shipped = testsupport::ReadFileBytes(std::filesystem::path(NRV_CONTENT_DIR) / relative);
    const std::string known = "unitOfMeasureSystem=\"umsMetric\"";
    const auto at = shipped.find(known);
    ASSERT_NE(at, std::string::npos);
    shipped.replace(at, known.size(), "unitOfMeasureSystem=\"umsNowhere\"");
    std::filesystem::copy(NRV_CONTENT_DIR, dir.Path() / "content", std::filesystem::copy_options::recursive);
    testsupport::WriteFileBytes(dir.Path() / "content" / relative, shipped);

    CabshellOnContent cabshell(dir, dir.Str() + "/root", dir.Str() + "/content");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    const std::string log = cabshell.Log();
    EXPECT_NE(log.find("RepresentationManager: ERROR - Load() - NULL != uoms"), std::string::npos) << log;
    EXPECT_EQ(log.find("Assertion Failed"), std::string::npos) << log;
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// Emulation forced on: the emulator never asks the bus, connects its own
// client with its pool, creates its EEPROM image and stops with the program.
TEST(CabshellProgram, TheOlderDisplayEmulatorForcedOnConnectsItsClientAndStopsWithTheProgram)
{
    testsupport::TempDir dir("cabshell");
    ASSERT_TRUE(SetTheEmulatorMode(dir, '1'));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    ASSERT_TRUE(cabshell.WaitFor("KXD4E: pool transfer completed")) << cabshell.Log();
    ASSERT_TRUE(testsupport::WaitFor([&] {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path() / "root"))
            if (entry.path().filename() == "KXD4EEPROM.dat")
                return std::filesystem::file_size(entry.path()) == 1024;
        return false;
    })) << cabshell.Log();
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    const std::string log = cabshell.Log();
    EXPECT_NE(log.find("KXD4E: Emulation is set to ENABLED in Settings file. Will always run.\n"), std::string::npos);
    EXPECT_EQ(log.find("KXD4E: Detecting legacy KXD4"), std::string::npos) << log;
    EXPECT_EQ(log.find("KXD4E: ERROR"), std::string::npos) << log;
}

TEST(CabshellProgram, ApplicationsDisabledInSettingsStartNone)
{
    testsupport::TempDir dir("cabshell");
    testsupport::WriteFileBytes(dir.Path() / "root/NAND Flash/sys/DATA/StartUp/ComponentSettings.sdm",
                                "[QXAApps]\nEnabled = 0\n");
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    EXPECT_NE(cabshell.Log().find("Cormira Apps DISABLED in sdm file.\n"), std::string::npos);
    const ShellRun tasks = RunShellbridge(dir, "i");
    EXPECT_EQ(tasks.status, 0);
    EXPECT_NE(tasks.out.find("TaskDBShow"), std::string::npos) << tasks.out;
    EXPECT_EQ(tasks.out.find("tKXKX3App"), std::string::npos) << "no application task runs";
    EXPECT_NE(tasks.out.find("VTRender"), std::string::npos);
    cabshell.Signal(SIGINT);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

TEST(CabshellProgram, DebugCommandsAnswerWhereTheyWereTyped)
{
    testsupport::TempDir dir("cabshell");
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();

    // Each command's output comes back to the shell; the console still gets it.
    struct Case {
        const char* command;
        int status;
        const char* output;
    } cases[] = {
        {"i", 0, "TaskDBShow:"},
        {"i", 0, "SysMgr       190"},
        {"WhoIsComp 0x00008000 00000000", 0, "   cmdLineParams='0x00008000 00000000'>\n"},
        {"WhoIsComp 0x00008000 00000000", 0, "bit 47: COMP_FLAGS_UI_TASK"},
        {"whoiscomp", 1, "   WhoIsComp <syncFlagString>\n"},
        {"HistoryDumpAllToFile", 0, ""},
        {"memPartitionShow", 0, "Memory Partitions"},
        {"arenaDump", 0, "(SystemManagerQ), depth=500, width=64"},
        {"arenaDump", 0, "semSysMgr"},
        {"arenaDump", 0, "(Proxy2MEQ), depth=50, width=176"},
        {"arenaDump", 0, "(ME2ProxyQ), depth=50, width=32"},
        {"arenaDump", 0, "MEPLockSem"},
        {"arenaDump", 0, "MEPSharedDataSem"},
        {"arenaDump", 0, "MEPLayerNameSem"},
        {"arenaDump", 0, "MapEngineSem"},
        {"GDMappingHelp", 0, ""},
        {"WVON", 0, "WVON: event logging is not available"},
        {"CompRegShow", 0, "  ID: 06, ParentID: 05"},
        {"i", 0, "tNAMain"},
        {"i", 0, "MapMsgHnd"},
        {"i", 0, "MapDelete"},
        {"fakeRQMon", 0, "Sending fake RQM messages to RVX is now on.\n\r"},
        {"fakeRQMoff", 0, "Sending fake RQM messages to RVX is now off.\n\r"},
        {"NAHelp", 0, "   fakeRQMon  - "},
        {"setZoom", 1, "Unrecognized debug command\n"},
        {"Personality 7", 1, "   Personality <ID>\n"},
        {"Personality -1", 1, "   Personality <ID>\n"},
        {"Personality 0", 0, "Display personality is already set to this setting.\n"},
        {"--board ignition sideways", 1, "   board ignition on|off\n"},
        {"nosuchcommand", 1, "unknown command 'nosuchcommand'"},
        {"VTFpsShow", 0, "VT: SHOW frames per second\n"},
        {"VTFpsHide", 0, "VT: HIDE frames per second\n"},
        {"VTSetAutomatedTestMode 1", 0, "VT: Automated Test Mode ENABLED\n"},
        {"VTSetAutomatedTestMode 0", 0, "VT: Automated Test Mode DISABLED\n"},
        {"VTSetAutomatedTestMode", 1, "   VTSetAutomatedTestMode <enabledFlag>\n"},
        {"VTMsgs", 1, "   VTMsgs <mode>\n"},
        {"VTMsgs 0", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const ShellRun run = RunShellbridge(dir, c.command);
        EXPECT_EQ(run.status, c.status) << run.out;
        EXPECT_NE(run.out.find(c.output), std::string::npos) << run.out;
    }
    EXPECT_TRUE(cabshell.WaitFor("DebugHistory: HistoryDumpAllToFile end")) << cabshell.Log();
    EXPECT_NE(cabshell.Log().find("SysMgr       190"), std::string::npos);
    // The map engine's pump makes its deleter's queue once it has found the
    // proxy's queues, and answers the proxy.
    EXPECT_TRUE(testsupport::WaitFor([&] { return RunShellbridge(dir, "arenaDump").out.find("(ME2DeleteQ)") != std::string::npos; }));
    const std::string listing = RunShellbridge(dir, "GDMappingHelp").out;
    EXPECT_EQ(listing.find("no map engine is running"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("no answer from the map engine"), std::string::npos) << listing;
    EXPECT_EQ(cabshell.Log().find("MEPSender::SendMessage"), std::string::npos) << cabshell.Log();
    bool dumped = false;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path() / "root/NAND Flash/apps/DebugFiles"))
        dumped |= entry.path().filename().string().rfind("KXDDBGHSTY_", 0) == 0;
    EXPECT_TRUE(dumped);
    std::string dumps;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path() / "root/NAND Flash/apps/DebugFiles"))
        dumps += testsupport::ReadFileBytes(entry.path());
    EXPECT_NE(dumps.find("BDCSetupTask: AttemptToLoadSetupFile() result: 32"), std::string::npos);

    // The stored object pools go with their folder, whatever is in it.
    const std::filesystem::path versions = dir.Path() / "root/Hard Disk/NRV/Versions";
    testsupport::WriteFileBytes(versions / "1_A000000000000080" / "5645522d616263.iop", "pool");
    const ShellRun deleted = RunShellbridge(dir, "DeleteStoredPools");
    EXPECT_EQ(deleted.status, 0);
    EXPECT_NE(deleted.out.find("Stored Object Pools Deleted\n"), std::string::npos) << deleted.out;
    EXPECT_FALSE(std::filesystem::exists(versions));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "root/Hard Disk/NRV"));
    EXPECT_NE(RunShellbridge(dir, "DeleteStoredPools").out.find("Delete Stored Object Pools Failed!!\n"),
              std::string::npos);

    // A card in the second slot is reported by the health monitor.
    std::filesystem::create_directories(dir.Path() / "root/Hard Disk2");
    EXPECT_TRUE(cabshell.WaitFor("Health Monitor - error 0x00100000 detected.\n")) << cabshell.Log();

    EXPECT_EQ(RunShellbridge(dir, "QUIT").status, 0);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    // Without the program, within a few seconds.
    const auto before = std::chrono::steady_clock::now();
    const ShellRun gone = RunShellbridge(dir, "i");
    EXPECT_EQ(gone.status, 1);
    EXPECT_EQ(gone.out, "Could not find KX3 window.\n");
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
}

TEST(CabshellProgram, KeyOffSleepsAndKeyOnWarmBoots)
{
    testsupport::TempDir dir("cabshell");
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("(warm boot count = 0)")) << cabshell.Log();
    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
    // Times the monitor's history says it runs, in the dump that says it
    // most (the dumps are files in no order).
    const auto monitorRunning = [](std::size_t times) {
        return [times](const std::string& dumps) {
            for (std::size_t at = dumps.find("BasicPerfMonApp ****"); at != std::string::npos;
                 at = dumps.find("BasicPerfMonApp ****", at + 1)) {
                const std::string history = dumps.substr(at, dumps.find("\nHistory ", at) - at);
                std::size_t seen = 0;
                for (std::size_t n = history.find("The BPM is running"); n != std::string::npos;
                     n = history.find("The BPM is running", n + 1))
                    ++seen;
                if (seen >= times)
                    return true;
            }
            return false;
        };
    };
    // The performance monitor is on the terminal before the key goes off,
    // so that the warm boot loads its pool again.
    ASSERT_TRUE(DumpUntil(dir, debugFiles, monitorRunning(1), 90s)) << cabshell.Log();

    const auto keyOff = std::chrono::steady_clock::now();
    EXPECT_EQ(RunShellbridge(dir, "--board ignition off").out, "Board: ignition switched off\n");
    ASSERT_TRUE(cabshell.WaitFor("SystemState: proceed to sleep")) << cabshell.Log();
    // Nothing held the shut-down back (the user interface holds it only
    // during a transfer): the steps did not wait out the 60 s limit.
    EXPECT_LT(std::chrono::steady_clock::now() - keyOff, 30s);
    EXPECT_EQ(cabshell.Log().find("timeout waiting for shutdown"), std::string::npos) << cabshell.Log();
    EXPECT_EQ(RunShellbridge(dir, "--board ignition on").status, 0);
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed, Apps Data loaded (warm boot count = 1).\n"))
        << cabshell.Log();
    // Its pool went to the terminal once more, each object made once.
    ASSERT_TRUE(DumpUntil(dir, debugFiles, monitorRunning(2), 90s)) << cabshell.Log();
    const std::string warm = cabshell.Log().substr(cabshell.Log().find("SystemState: proceed to sleep"));
    EXPECT_EQ(warm.find("WARNING"), std::string::npos) << warm;

    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    // The terminal followed the sleep, the wake-up and the shut-down: the
    // system manager never had to give up waiting for it.
    const std::string log = cabshell.Log();
    EXPECT_NE(log.find("VT: Sleep pending\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("timeout waiting for VT"), std::string::npos) << log;
    EXPECT_EQ(log.find("timeout waiting for apps to stop"), std::string::npos) << log;
}

// The personality takes effect at the next start: the program ends with the
// reboot status, and started again it has the new personality.
TEST(CabshellProgram, PersonalityChangeReboots)
{
    testsupport::TempDir dir("cabshell");
    {
        RunningCabshell cabshell(dir, dir.Str() + "/root");
        ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
        const ShellRun run = RunShellbridge(dir, "Personality 1");
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_NE(run.out.find("The display will reboot now ..."), std::string::npos) << run.out;
        EXPECT_EQ(cabshell.WaitExit(), 75) << cabshell.Log();
    }
    RunningCabshell again(dir, dir.Str() + "/root");
    EXPECT_TRUE(again.WaitFor("Configuring application for 'ZQD-Advanced' personality.")) << again.Log();
    again.Signal(SIGTERM);
    EXPECT_EQ(again.WaitExit(), 0) << again.Log();
}

// A quit ends the program in order at every stage of the boot, awake or with
// the key off (the board then sleeps and must wake for the quit).
struct StopCase {
    const char* name;
    const char* stage;  // what the log shows when the signal is sent
    bool ignitionOff;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class CabshellStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(CabshellStop, SigtermEndsTheProgramInOrder)
{
    const StopCase& c = GetParam();
    testsupport::TempDir dir("cabshell");
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    if (c.ignitionOff) {
        ASSERT_TRUE(ShellbridgeWhenServing(dir, "--board ignition off")) << cabshell.Log();
    }
    ASSERT_TRUE(cabshell.WaitFor(c.stage)) << cabshell.Log();
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    const std::string log = cabshell.Log();
    EXPECT_NE(log.find("Exiting ..."), std::string::npos) << log;
    // Every task quit in time; the sleep's own waits (which a loaded machine
    // may run out) are not what this is about.
    EXPECT_EQ(log.find("to quit ("), std::string::npos) << log;
    EXPECT_EQ(log.find("still initialised or running at exit"), std::string::npos) << log;
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "run/KX3 Display")) << "no stale socket";
}

INSTANTIATE_TEST_SUITE_P(
    BootStages, CabshellStop,
    ::testing::Values(StopCase{"BeforeTheTasks", "Cabshell starting...", false},
                      StopCase{"DuringTheTaskStart", "Initializing Applications ...", false},
                      StopCase{"AfterBoot", "SystemManager: Boot completed", false},
                      StopCase{"BeforeTheTasksKeyOff", "Cabshell starting...", true},
                      StopCase{"DuringTheTaskStartKeyOff", "Initializing Applications ...", true},
                      StopCase{"AfterBootAsleep", "SystemState: proceed to sleep", true}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// A stop asked for while the program is still being loaded, before any of its
// code has run: a library's initialiser signals the process. The program takes
// it as a close once it runs and stops in order with 0, as after its start.
class CabshellEarlyStop : public ::testing::TestWithParam<int> {};

TEST_P(CabshellEarlyStop, ASignalWhileTheLibrariesStartStopsTheProgramInOrder)
{
    testsupport::TempDir dir("cabshell");
    const char* asan = std::getenv("ASAN_OPTIONS");
    // The hook is loaded in front of the sanitizer's run-time, which would
    // otherwise refuse to start.
    RunningCabshell cabshell(dir, dir.Str() + "/root", {},
                             {std::string("LD_PRELOAD=") + EARLY_SIGNAL_HOOK,
                              "NRV_TEST_EARLY_SIGNAL=" + std::to_string(GetParam()),
                              "ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0"});
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    const std::string log = cabshell.Log();
    const std::size_t signalled = log.find("early signal hook: signalling while the libraries start");
    ASSERT_NE(signalled, std::string::npos) << log;
    EXPECT_LT(signalled, log.find("Cabshell starting...")) << log;
    EXPECT_NE(log.find("Exiting ..."), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    EXPECT_EQ(log.find("eboot"), std::string::npos) << log;
    EXPECT_EQ(log.find("to quit ("), std::string::npos) << log;
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "run/KX3 Display")) << "no stale socket";
}

INSTANTIATE_TEST_SUITE_P(Signals, CabshellEarlyStop, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM ? "Sigterm" : "Sigint");
                         });

// One program per run folder and per data root: a second one says why and
// ends, and the first keeps working.
TEST(CabshellProgram, SecondInstanceRefuses)
{
    testsupport::TempDir dir("cabshell");
    RunningCabshell first(dir, dir.Str() + "/root");
    ASSERT_TRUE(first.WaitFor("SystemManager: Boot completed")) << first.Log();

    struct Case {
        const char* name;
        std::string root;
        std::string runDir;
        const char* message;
    } cases[] = {
        {"same run folder", dir.Str() + "/root2", dir.Str() + "/run", "debug-command socket"},
        {"same data root", dir.Str() + "/root", dir.Str() + "/run2", "the data root"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunningCabshell second(dir, c.root, c.runDir);
        EXPECT_EQ(second.WaitExit(), 1) << second.Log();
        const std::string log = second.Log();
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
        EXPECT_NE(log.find("in use by process"), std::string::npos) << log;
        const ShellRun tasks = RunShellbridge(dir, "i");
        EXPECT_EQ(tasks.status, 0) << tasks.out;
        EXPECT_NE(tasks.out.find("TaskDBShow"), std::string::npos);
    }
    first.Signal(SIGTERM);
    EXPECT_EQ(first.WaitExit(), 0) << first.Log();
}

TEST(CabshellProgram, SharedRunFolderIsRefusedAndKeepsItsMode)
{
    testsupport::TempDir dir("cabshell");
    const std::string shared = dir.Str() + "/shared";
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    RunningCabshell cabshell(dir, dir.Str() + "/root", shared);
    EXPECT_EQ(cabshell.WaitExit(), 1) << cabshell.Log();
    EXPECT_NE(cabshell.Log().find("can be written by other users"), std::string::npos) << cabshell.Log();
    struct stat st{};
    ASSERT_EQ(::stat(shared.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 01777u);
}

// An unusable data root is one message and a failed start, before anything
// else is tried.
TEST(CabshellProgram, UnusableDataRootIsOneFatalMessage)
{
    testsupport::TempDir dir("cabshell");
    testsupport::WriteFileBytes(dir.Path() / "a-file", "x");
    for (const std::string& root : {std::string("/proc/x"), dir.Str() + "/a-file"}) {
        SCOPED_TRACE(root);
        RunningCabshell cabshell(dir, root);
        EXPECT_EQ(cabshell.WaitExit(), 1) << cabshell.Log();
        const std::string log = cabshell.Log();
        EXPECT_NE(log.find("Cabshell: ERROR - the data root '" + root + "' cannot be used"), std::string::npos) << log;
        std::size_t lines = 0;
        for (char ch : log)
            lines += ch == '\n';
        EXPECT_EQ(lines, 2u) << log;
    }
}
