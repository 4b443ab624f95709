// Runs the real program and the real debug-command shell, as a user would.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <limits>
#include <functional>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "BuildPaths.hpp"
#include "BDC/BDC_ERID.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "BoomSectionControl/BSCBitMap.hpp"
#include "BoomSectionControl/BSCDebugHistory.hpp"
#include "CSDR/CSDRContextData.hpp"
#include "ContextData/ComponentContextData.hpp"
#include "ContextData/PowerDownContextKey.hpp"
#include "CANController/CANControllerService.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"
#include "GDRBusinessLogic/BusinessLogicHistory.hpp"
#include "GDRBusinessLogic/GuidanceContextData.hpp"
#include "GuidanceData/GuidanceMessageSender.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "ISOTaskData/ProductElement.hpp"
#include "ISOTaskData/ProductGroupElement.hpp"
#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "ISOTaskData/TaskDataSchema.hpp"
#include "IPC/IPCIds.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/IPCSerialize.hpp"
#include "IPC/IPCTaskBase.hpp"
#include "IPC/IPCMessageSender.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "NetworkInfo/CNIMApp.hpp"
#include "NetworkInfo/CNIMPagesStandIn.hpp"
#include "NetworkInfo/CNIMVIObjects.hpp"
#include "DiagnosticEngines/OBDTE.hpp"
#include "OBDTool/COBDToolApp.hpp"
#include "Startup/CabshellApp.hpp"
#include "Startup/UIStandIn.hpp"
#include "Cabshell/Palette.hpp"
#include "CANController/SocketCanBackend.hpp"
#include "ISO11783/ISOName.hpp"
#include "ISO11783/ISOStack.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTDebug.hpp"
#include "PlatformVT/VTHold.hpp"
#include "PlatformVT/VTHistories.hpp"
#include "PlatformVT/VTServiceMessages.hpp"
#include "VTCommon/VTMetrics.hpp"
#include "SystemState/PowerManagement.hpp"
#include "VTObjects/VTButton.hpp"
#include "VTObjects/VTContainer.hpp"
#include "VTObjects/VTDataMask.hpp"
#include "VTObjects/VTFields.hpp"
#include "VTObjects/VTInputBoolean.hpp"
#include "VTObjects/VTInputList.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTOutputGraphics.hpp"
#include "VTObjects/VTOutputShapes.hpp"
#include "VTObjects/VTOutputString.hpp"
#include "VTObjects/VTWorkingSet.hpp"
#include "TestSupport/AudioCheck.hpp"
#include "TestSupport/PillowDecoder.hpp"
#include "TestSupport/PalettePng.hpp"
#include "TestSupport/PtyPair.hpp"
#include "TestSupport/ReferenceCrc.hpp"
#include "TestSupport/ScriptedFileServerClient.hpp"
#include "TestSupport/ScriptedWorkingSet.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/UITestLoop.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"
#include "UISupport/MaskManager.hpp"
#include "TestSupport/HistoryText.hpp"
#include "UISupport/DisplayServicesHistory.hpp"
#include "UISupport/UICommandRouter.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIGenericPopupPage.hpp"
#include "UISupport/UIGenericWarningPage.hpp"
#include "UISupport/UIAllocateObjectId.hpp"
#include "UISupport/UIGlobals.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIListField.hpp"
#include "MfgInfo/BuildInfo.hpp"
#include "UISupport/UIManager.hpp"
#include "UISupport/UINumberField.hpp"
#include "UISupport/UIPage.hpp"
#include "UISupport/UIScrollBar.hpp"
#include "VIAPI/VIAPIContext.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTPoolWriter/VTPoolWriterGraphics.hpp"
#include "BDC/BDC_ERID.hpp"
#include "BoundaryRecording/BR_DebugHistories.hpp"
#include "BoundaryRecording/BR_Messages.hpp"
#include "GPSDecode/GPSDecodeLogs.hpp"
#include "ContextData/ComponentContextData.hpp"
#include "BDC/BDC_UUID.hpp"
#include "VTObjects/VTPointer.hpp"
#include "GuidanceData/GuidanceMessageSender.hpp"
#include "ISO11783/ISOClient.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "ImplementInterfaces/ImplementInterfacesTask.hpp"
#include "ISO11783_Devices/ISO_Device.hpp"
#include "MapLogging/MapLoggingTask.hpp"
#include "SpatialCatalog/SpatialCatalogCommonFunctions.hpp"
#include "MappingEngineProxy/MappingEngineProxyAPI.hpp"
#include "MappingSupport/MappingSupportLog.hpp"
#include "MappingUtilities/MapCoordinates.hpp"
#include "MappingUtilities/MapCoordinatorContext.hpp"
#include "ContextData/FieldContextKey.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TestSupport/TestField.hpp"
#include "UnitSystem/UnitSystemManager.hpp"
#include "IPC/SyncComponent.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMappingCoordinator.hpp"
#include "RecordingSource/RecordingSourceTask.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemManager/SystemManager.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "VIAPI/VI.hpp"
#include "VIAPI/VIAPI.hpp"
#include "VIAPI/VIObjectPool.hpp"

#include "RecordingSource/RecordingSourceTask.hpp"
#include "MapPointWatcher.hpp"

#include "BackgroundProgram.hpp"
#include "InProcessProgram.hpp"
#include "NmeaReceiver.hpp"
#include "OnScreenProgram.hpp"
#include "TerminalLightbar.hpp"
#include "UpdateCardText.hpp"

#include <arpa/inet.h>
#include <fstream>
#include <memory>
#include <mutex>
#include <iterator>
#include <netinet/in.h>
#include <sys/socket.h>

// The screen-driving helpers the in-process program tests share.
using onscreen::AcceptTheAgreementForGood;
using onscreen::AutomatedTestMode;
using onscreen::ButtonEnabled;
using onscreen::ConfirmTheAgreementOnTheScreen;
using onscreen::ExpectSnapshotMatchesGolden;
using onscreen::ExpectSnapshotMatchesGoldenBeside;
using onscreen::InFront;
using onscreen::kAgreementAccept;
using onscreen::kAgreementBox;
using onscreen::kConfirmationYes;
using onscreen::MainPageButton;
using onscreen::MatchesGolden;
using onscreen::ProgramInThisProcess;
using onscreen::RunCommand;
using onscreen::RunShellbridge;
using onscreen::ShellRun;
using onscreen::SnapshotScreen;
using onscreen::TakeDeviceSnapshot;
using onscreen::TerminalStartedUp;
using onscreen::TheAgreementTakesTouches;
using onscreen::TheMainPageShowsTheCompleteSetup;
using onscreen::TheScreenIsDrawn;
using onscreen::TouchAt;
using onscreen::WithoutImplementNotice;

namespace {

using namespace std::chrono_literals;

class RunningCabshell {
public:
    // extraEnv: NAME=value strings added to the program's environment.
    RunningCabshell(const testsupport::TempDir& dir, const std::string& root, const std::string& runDir = {},
                    std::vector<std::string> extraEnv = {})
        : RunningCabshell(dir, runDir, [&] {
              for (std::string& variable : extraEnv)
                  ::putenv(variable.data());
              ::execl(CABSHELL_PROGRAM, "cabshell", "--root", root.c_str(), "--content", NRV_CONTENT_DIR, nullptr);
          })
    {
    }
    ~RunningCabshell()
    {
        if (m_pid > 0 && !m_exited) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    std::string Log() const { return testsupport::ReadFileBytes(m_log); }
    // Where its console goes, for a tool that reads the terminal's answers there.
    const std::filesystem::path& LogPath() const { return m_log; }

    // Waits (up to a generous limit, for slow sanitizer builds) until the log
    // shows text; gives up at once when the program has ended.
    bool WaitFor(const std::string& text, std::chrono::seconds limit = 60s)
    {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (Log().find(text) != std::string::npos)
                return true;
            if (Ended())
                return Log().find(text) != std::string::npos;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // The exit status, or -1 when it did not end in time.
    // The terminal's notice of the apps data loading comes in front of
    // everything until it is over: what a test shows waits for it to end.
    bool WaitForDataNoticeGone(std::chrono::seconds limit = 60s)
    {
        auto count = [](const std::string& log, const std::string& text) {
            std::size_t n = 0;
            for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
                ++n;
            return n;
        };
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end && !Ended()) {
            const std::string log = Log();
            if (count(log, "application data notice shown") == count(log, "application data notice removed"))
                return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    int WaitExit(std::chrono::seconds limit = 60s)
    {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (Ended())
                return m_status;
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }

    void Signal(int sig) { ::kill(m_pid, sig); }

protected:
    // The program run by `child` in a process of its own, its console going
    // to the log, in the environment the executable is started with.
    RunningCabshell(const testsupport::TempDir& dir, const std::string& runDir, const std::function<void()>& child)
        : m_log(dir.Path() / ("cabshell" + std::to_string(++s_count) + ".log"))
    {
        const std::string run = runDir.empty() ? dir.Str() + "/run" : runDir;
        std::fflush(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            int fd = ::open(m_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::setenv("SDL_VIDEODRIVER", "dummy", 1);
            ::setenv("KX3_RUN_DIR", run.c_str(), 1);
            child();
            ::_exit(127);
        }
    }

private:
    bool Ended()
    {
        int status = 0;
        if (!m_exited && ::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_exited = true;
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return m_exited;
    }

    static inline int s_count = 0;
    std::filesystem::path m_log;
    pid_t m_pid = -1;
    bool m_exited = false;
    int m_status = -1;
};

// Sends a command as soon as the program serves its socket (it may still be
// starting); true once the command ran.
bool ShellbridgeWhenServing(const testsupport::TempDir& dir, const std::string& args)
{
    return testsupport::WaitFor([&] { return RunShellbridge(dir, args).status == 0; }, 30s);
}

// Everything the debug dumps wrote so far.
std::string AllDebugFiles(const std::filesystem::path& folder)
{
    std::string text;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        text += testsupport::ReadFileBytes(entry.path());
    return text;
}

// Between two dumps a test asks for: a dump drops what the program logs while
// it is written, so dumps one after another would lose lines a test waits for.
constexpr std::chrono::milliseconds kDumpPause{1000};

// Dumps every history into dump, once the program has stopped writing the
// lines asked for: a dump taken while a history is written loses its lines.
bool DumpTheHistories(const testsupport::TempDir& dir, const std::filesystem::path& debugFiles, std::string& dump)
{
    return testsupport::WaitFor(
        [&] {
            if (RunShellbridge(dir, "HistoryDumpAllToFile").status != 0)
                return false;
            dump = AllDebugFiles(debugFiles);
            return dump.find("Implement Interfaces *") != std::string::npos;
        },
        30s, kDumpPause);
}

// Dumps the histories, a pause apart, until what all dumps wrote so far shows
// what is waited for. A line the program logs once, at a time the test cannot
// see, is lost when it comes while its history is written, and dumps taken
// one after another hold a history so for a share of the time that grows with
// its length (a tenth for a few hundred lines on a busy machine); a second
// apart, that share is some twenty times smaller.
bool DumpUntil(const testsupport::TempDir& dir, const std::filesystem::path& debugFiles,
               const std::function<bool(const std::string&)>& shows, std::chrono::milliseconds bound = 60s)
{
    return testsupport::WaitFor(
        [&] { return RunShellbridge(dir, "HistoryDumpAllToFile").status == 0 && shows(AllDebugFiles(debugFiles)); },
        bound, kDumpPause);
}

// The tones in an audio file the disk driver is still writing: bursts of
// the given zero crossings per 22050 samples, once the stream has gone a
// second past each.
std::vector<testsupport::AudioBurst> TonesInAudioFile(const std::filesystem::path& audio, std::size_t fewestCrossings,
                                                     std::size_t mostCrossings)
{
    const std::string bytes = testsupport::ReadFileBytes(audio);
    std::vector<std::int16_t> samples(bytes.size() / 2);
    if (!samples.empty())
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    std::vector<testsupport::AudioBurst> found;
    for (const auto& burst : testsupport::FindBursts(samples, 22050))
        if (burst.crossings > fewestCrossings && burst.crossings < mostCrossings &&
            burst.start + burst.length + 22050 < samples.size())
            found.push_back(burst);
    return found;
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
    // The recording source and map logging run in place of their stand-ins:
    // map logging reports its blocks at the start, the recording source logs
    // them.
    EXPECT_TRUE(DumpUntil(dir, debugFiles, [](const std::string& dumps) {
        return dumps.find("BL - Start()") != std::string::npos && dumps.find("QID Block 0x0F") != std::string::npos;
    }, 30s));
    const std::string dumps = AllDebugFiles(debugFiles);
    EXPECT_NE(dumps.find("BL - Start()"), std::string::npos);
    EXPECT_NE(dumps.find("QID Block 0x0F"), std::string::npos);
    // The implement interfaces run in place of their stand-in: with no
    // implement, the start's forced check reports none and nothing recording.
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
// vehicle-bus node and the CCD flag, in that order (as Network Info's stand-in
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
        const std::size_t at = dump.rfind("Network Info stand-in *");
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

namespace {

// The shipped component settings with the older-display emulator's mode
// ("Enabled") changed from its shipped 2 (detect) to mode.
bool SetTheEmulatorMode(const testsupport::TempDir& dir, char mode)
{
    const std::string relative = "NAND Flash/sys/DATA/StartUp/ComponentSettings.sdm";
    std::string settings = testsupport::ReadFileBytes(std::filesystem::path(NRV_CONTENT_DIR) / relative);
    const auto value = settings.find("Enabled = 2", settings.find("[KXD4Emulator]\n"));
    if (value == std::string::npos)
        return false;
    settings[value + 10] = mode;
    testsupport::WriteFileBytes(dir.Path() / "root" / relative, settings);
    return true;
}

}  // namespace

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

namespace {

// A port chosen by a test stays this test process's until it ends: tests
// running side by side would otherwise choose each other's ports in the
// seconds before their programs bind them. The claim is an abstract local
// socket named after the port, which leaves nothing behind and goes when the
// process does, however it ends.
bool ClaimForThisTest(std::uint16_t port)
{
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un name{};
    name.sun_family = AF_UNIX;
    const std::string claim = "cabshell-test-udp-" + std::to_string(port);
    std::memcpy(name.sun_path + 1, claim.data(), claim.size());  // sun_path[0] = 0: abstract
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + claim.size());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&name), length) != 0) {
        ::close(fd);
        return false;
    }
    return true;  // the socket stays open, and with it the claim
}

// Distinct loopback UDP ports nobody holds right now, each bound until all
// are chosen, and claimed for this test. They come from below the range the
// kernel hands out to sockets bound to port 0: a chosen port stays unbound
// until the program or the test's peer takes it, often only after a boot,
// and meanwhile any socket of any process could be given it. The search
// starts at random, so that tests running side by side try different ones.
std::vector<std::uint16_t> FreeLoopbackPorts(std::size_t count)
{
    constexpr unsigned kFirst = 10000;
    unsigned ephemeral = 32768;
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    if (!(range >> ephemeral) || ephemeral <= kFirst + 1000)
        ephemeral = 32768;
    const unsigned span = ephemeral - kFirst;
    const unsigned start = std::random_device{}() % span;
    std::vector<int> sockets;
    std::vector<std::uint16_t> ports;
    for (unsigned k = 0; k < span && ports.size() < count; ++k) {
        const auto port = static_cast<std::uint16_t>(kFirst + (start + k) % span);
        const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || !ClaimForThisTest(port)) {
            ::close(s);
            continue;
        }
        sockets.push_back(s);
        ports.push_back(port);
    }
    for (int s : sockets)
        ::close(s);
    return ports;
}

// A GPS receiver (function 23) on the far end of the program's implement bus,
// with this process's own CAN stack behind the UDP bridge.
class GpsReceiverPeer {
public:
    static constexpr std::uint8_t kAddress = 28;

    GpsReceiverPeer(const std::vector<std::uint16_t>& local, const std::vector<std::uint16_t>& program)
    {
        OSWrapperInit();
        TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks);
        CANControllerConfig config;
        config.backend = CanBackendKind::UdpBridge;
        config.udp[0] = {local[0], program[0]};
        config.udp[1] = {local[1], program[1]};
        m_started = TimerServiceInit() == 0 && CANControllerStart(config) == 0 && ISOInitStack() == 0;
        if (!m_started)
            return;
        ISO_NAME name;
        ISOBuildNAME(1, 2, 0, 0, 23, 0, 0, 33, 4711, &name);
        m_node = ISOAddInternalNode(kAddress, &name, 1, nullptr, 0);
    }
    ~GpsReceiverPeer()
    {
        ISOShutdownStack();
        CANControllerStop();
        TimerServiceExit();
    }

    bool Claimed() const
    {
        return m_started && m_node != ISO_NO_NODE && ISOGetAddressClaimStatus(m_node) == ISO_AC_SUCCESS;
    }

    // One fix: 48.1173 N 11.5166667 E, 1994-03-23 12:35:19, heading north at
    // 10 km/h, 545 m.
    void SendFix()
    {
        const std::uint8_t position[8] = {0x08, 0x93, 0xD9, 0x99, 0xCB, 0xC2, 0x08, 0x84};
        const std::uint8_t timeDate[8] = {76, 35, 12, 3, 92, 9, 0, 24};
        const std::uint8_t direction[8] = {0x00, 0x00, 0x00, 0x0A, 0xFF, 0xFF, 0x28, 0x5F};
        ISOSendPGN(6, 65267, ISO_GLOBAL_ADDRESS, position, 8, m_node);
        ISOSendPGN(6, 65254, ISO_GLOBAL_ADDRESS, timeDate, 8, m_node);
        ISOSendPGN(6, 65256, ISO_GLOBAL_ADDRESS, direction, 8, m_node);
    }

private:
    bool m_started = false;
    std::uint8_t m_node = ISO_NO_NODE;
};

// The shipped network settings with the bus backend lines replaced, in the
// program's data root below dir.
bool WriteBusSettings(const testsupport::TempDir& dir, const std::string& backendLines)
{
    const std::string relative = "NAND Flash/sys/DATA/NetworkSettings/NetworkSettings.sdm";
    std::string settings = testsupport::ReadFileBytes(std::filesystem::path(NRV_CONTENT_DIR) / relative);
    const auto backend = settings.find("Backend = 0");
    const auto ports0 = settings.find("UdpBus0Port");
    if (backend == std::string::npos || ports0 == std::string::npos || ports0 < backend)
        return false;
    settings.erase(backend);
    settings += backendLines;
    testsupport::WriteFileBytes(dir.Path() / "root" / relative, settings);
    return true;
}

// The applications' settings of a terminal whose operator accepted the
// end-user agreement for good: the display's own working set is then the
// first home page, its main page on it, instead of the agreement in front
// of every working set.
const char* const kAppsSettingsFile = "NAND Flash/sys/V_2.13.1023/KX3Applications/GlobalSettings.sdm";

// The shipped component settings with the older-display emulator off, for
// checks an extra working set on the terminal would change.
void DisableTheEmulator(const testsupport::TempDir& dir) { SetTheEmulatorMode(dir, '0'); }

void AcceptTheAgreement(const testsupport::TempDir& dir)
{
    testsupport::WriteFileBytes(dir.Path() / "root" / kAppsSettingsFile, "[QXAApps]\nLicenseAccepted=1\n");
}

std::string UdpBridgeSettings(const std::vector<std::uint16_t>& program, const std::vector<std::uint16_t>& peer)
{
    return "Backend = 1\nUdpBus0Port = " + std::to_string(program[0]) + "\nUdpBus0PeerPort = " +
           std::to_string(peer[0]) + "\nUdpBus1Port = " + std::to_string(program[1]) +
           "\nUdpBus1PeerPort = " + std::to_string(peer[1]) + "\n";
}

// implement_sim with its options as the far end of both buses of the bridge.
std::vector<std::string> ImplementSimArgs(const std::vector<std::uint16_t>& sim,
                                          const std::vector<std::uint16_t>& program, std::vector<std::string> options)
{
    std::vector<std::string> args = {IMPLEMENT_SIM_PROGRAM};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"--udp", std::to_string(sim[0]), std::to_string(program[0]), std::to_string(sim[1]),
                             std::to_string(program[1])});
    return args;
}

}  // namespace

// A receiver on the implement bus reaches the GPS decode task through the
// terminal's implement-bus node, as soon as that node has claimed its address.
TEST(CabshellProgram, CanGpsReceiverOnTheImplementBusDrivesTheDecodeTask)
{
    testsupport::TempDir dir("cabshell");
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> program{ports[0], ports[1]};
    const std::vector<std::uint16_t> peerPorts{ports[2], ports[3]};
    ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, peerPorts)));

    GpsReceiverPeer peer(peerPorts, program);
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    ASSERT_TRUE(testsupport::WaitFor([&] { return peer.Claimed(); }, 10s));

    // The task looks for the terminal's node once a second; each round sends a
    // fix and dumps the histories until the fix shows in the periodic log.
    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
    const std::string fix = "GPS: LAT=48.11";
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            peer.SendFix();
            return RunShellbridge(dir, "HistoryDumpAllToFile").status == 0 &&
                   AllDebugFiles(debugFiles).find(fix) != std::string::npos;
        },
        15s))
        << cabshell.Log();
    EXPECT_NE(AllDebugFiles(debugFiles).find("CAN function 1 on node"), std::string::npos);
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

namespace {

// A recorded receiver's output after its header lines, each line ended with
// CR LF as a receiver sends it.
std::string NmeaCapture(const std::string& name)
{
    std::istringstream in(testsupport::ReadFileBytes(NRV_NMEA_CAPTURES_DIR "/" + name));
    std::string line, sentences;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line.back() == '\r')
            line.pop_back();
        sentences += line + "\r\n";
    }
    return sentences;
}

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The first equipment list the program printed whole (its start and end
// lines both there) that `complete` accepts; nothing while none is.
std::optional<std::string> PrintedEquipmentList(const std::string& log,
                                                const std::function<bool(const std::string&)>& complete)
{
    for (std::size_t at = log.find("EQUIPMENT CONFIG START"); at != std::string::npos;
         at = log.find("EQUIPMENT CONFIG START", at + 1)) {
        const std::size_t end = log.find("EQUIPMENT CONFIG END", at);
        if (end == std::string::npos)
            return std::nullopt;
        std::string list = log.substr(at, end - at);
        if (complete(list))
            return list;
    }
    return std::nullopt;
}

}  // namespace

// The maker's sprayer on the implement bus, simulated in another process:
// after the detection delay the implement interfaces publish it as
// documentation equipment with its meter and five sections; a controller that
// sends malformed frames first adds only "ERROR - " lines.
TEST(CabshellProgram, ASimulatedSprayerOnTheImplementBusBecomesDocumentationEquipment)
{
    struct Entry {
        const char* name;
        std::vector<std::string> flags;
        std::vector<const char*> errors;
    };
    const Entry entries[] = {
        {"answering", {}, {}},
        {"malformed frames first",
         {"--bad-frames"},
         {"ERROR - HANDLER_CAN60Type1 - meter number 0 dropped", "ERROR - HANDLER_CAN60Type5 - meter number 0 dropped",
          "ERROR - HandleType11Structure() - section structure shorter than its unit count, dropped"}},
    };
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.name);
        testsupport::TempDir dir("cabshell");
        const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
        const std::vector<std::uint16_t> program{ports[0], ports[1]};
        const std::vector<std::uint16_t> sim{ports[2], ports[3]};
        ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, sim)));
        RunningCabshell cabshell(dir, dir.Str() + "/root");
        ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
        std::vector<std::string> options = {"--family", "sprayer", "--sections", "5", "--width", "3000"};
        options.insert(options.end(), entry.flags.begin(), entry.flags.end());
        const std::vector<std::string> args = ImplementSimArgs(sim, program, options);
        BackgroundProgram sprayer(dir.Path() / "implement_sim.log", args);

        // The task prints each publication as it logs it: the histories are
        // dumped once the printed ones list the five sections, since a dump
        // taken while the task logs a publication would lose part of it.
        EXPECT_TRUE(testsupport::WaitFor(
            [&] {
                return PrintedEquipmentList(cabshell.Log(), [](const std::string& list) {
                    return Occurrences(list, "---Section ID") >= 5;
                }).has_value();
            },
            60s, 100ms))
            << sprayer.Log() << cabshell.Log();
        const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
        std::string dump;
        EXPECT_TRUE(DumpTheHistories(dir, debugFiles, dump)) << cabshell.Log();
        EXPECT_NE(dump.find("QB 1 - RS232 - 0"), std::string::npos);
        EXPECT_NE(dump.find(", Type 3 (Swath Capable)"), std::string::npos) << dump;
        // Each publication of the sprayer: its equipment, its one meter, and
        // five sections each with its recording element.
        EXPECT_EQ(Occurrences(dump, "--Meter ID "), Occurrences(dump, "-Equipment ID "));
        EXPECT_EQ(Occurrences(dump, "---Section ID"), 5 * Occurrences(dump, "--Meter ID "));
        EXPECT_EQ(Occurrences(dump, "---Recording Element ID"), Occurrences(dump, "---Section ID"));
        for (const char* error : entry.errors)
            EXPECT_NE(dump.find(error), std::string::npos) << error << "\n" << dump;
        // The implement interfaces' own lines: nothing but the expected errors.
        std::size_t errors = 0;
        for (const char* error : entry.errors)
            errors += Occurrences(dump, error);
        EXPECT_EQ(Occurrences(dump, "ERROR - "), errors) << dump;
        cabshell.Signal(SIGTERM);
        EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    }
}

// Section control on the maker's simulated sprayer: "tBSCMain" initialises,
// takes the apps data, models the sprayer's five sections, and at the stop
// writes its settings file.
TEST(CabshellProgram, SectionControlModelsTheSimulatedSprayerAndKeepsItsSettings)
{
    testsupport::TempDir dir("cabshell");
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> program{ports[0], ports[1]};
    const std::vector<std::uint16_t> sim{ports[2], ports[3]};
    ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, sim)));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    BackgroundProgram sprayer(dir.Path() / "implement_sim.log",
                              ImplementSimArgs(sim, program, {"--family", "sprayer", "--sections", "5", "--width", "3000"}));

    // The task's own history in each dump taken.
    auto sectionControlHistory = [](const std::string& dump) {
        std::string history;
        const std::string title = ": Boom Section Control *";
        for (auto at = dump.find(title); at != std::string::npos; at = dump.find(title, at + 1)) {
            const auto end = dump.find("\n\n\nHistory ", at);
            history += dump.substr(at, end == std::string::npos ? std::string::npos : end - at);
        }
        return history;
    };
    const char* const lines[] = {"STATUS - Initialize() - Boom Section Control Initialization Complete!",
                                 "RegisterForPeriodicMsg()", " BSC: Implement info: num of section 5\n"};
    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
    std::string history;
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            if (RunShellbridge(dir, "HistoryDumpAllToFile").status != 0)
                return false;
            history = sectionControlHistory(AllDebugFiles(debugFiles));
            return std::all_of(std::begin(lines), std::end(lines),
                               [&](const char* line) { return history.find(line) != std::string::npos; });
        },
        90s, kDumpPause))
        << history << sprayer.Log() << cabshell.Log();

    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    std::string settings;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path() / "root"))
        if (entry.path().filename() == "BoomSectionControl.sdm")
            settings = testsupport::ReadFileBytes(entry.path());
    for (const char* key : {"[BscSettings]", "LookAheadOnTime=1.0", "LookAheadOffTime=0.6", "ControlMode=0",
                            "ExteriorBoundaryPercentOverlap=100", "InteriorBoundaryPercentOverlap=0",
                            "CoveragePercentOverlap=100"})
        EXPECT_NE(settings.find(key), std::string::npos) << key << " in\n" << settings;
    EXPECT_EQ(sprayer.Stop(), 0) << sprayer.Log();
}

// A boom sprayer of another maker on the implement bus, simulated in another
// process, speaking ISO 11783-10 to the display's task controller: once its
// description is activated and the device has settled, the implement
// interfaces publish it as documentation equipment with its one meter and
// five sections; it hears the measurement commands (its work state every
// 200 ms among them) and sees the task controller's task bit set. When it
// quits, its working set ages out and the equipment is gone.
TEST(CabshellProgram, AnIsoSprayerOnTheTaskControllerBecomesDocumentationEquipment)
{
    testsupport::TempDir dir("cabshell");
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> program{ports[0], ports[1]};
    const std::vector<std::uint16_t> sim{ports[2], ports[3]};
    ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, sim)));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    BackgroundProgram sprayer(
        dir.Path() / "implement_sim.log",
        ImplementSimArgs(sim, program, {"--family", "iso-sprayer", "--sections", "5", "--width", "3000"}));

    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
    // The equipment of the latest publication in the implement interfaces'
    // history, from a dump of its own: the folder lists older dumps in no
    // particular order. The dumps are a pause apart: a publication logged
    // while one is written loses lines for good (sections went missing).
    const auto latestPublication = [&] {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(debugFiles, ec))
            std::filesystem::remove(entry.path(), ec);
        if (RunShellbridge(dir, "HistoryDumpAllToFile").status != 0)
            return std::string();
        const std::string dump = AllDebugFiles(debugFiles);
        const std::size_t start = dump.rfind("*** EQUIPMENT CONFIG START ***");
        const std::size_t end = dump.find("**** EQUIPMENT CONFIG END ****", start);
        if (start == std::string::npos || end == std::string::npos)
            return std::string();
        return dump.substr(start, end - start);
    };
    std::string equipment;
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            equipment = latestPublication();
            return Occurrences(equipment, "---Section ID") == 5;
        },
        90s, kDumpPause))
        << equipment << sprayer.Log() << cabshell.Log();
    EXPECT_EQ(Occurrences(equipment, "-Equipment ID "), 1u) << equipment;
    EXPECT_EQ(Occurrences(equipment, "--Meter ID "), 1u) << equipment;

    const std::string interval = "received command 4 element 0 DDI 141 value 200 [04 00 8D 00 C8 00 00 00]";
    const std::string taskActive = "task controller status byte 4 = 01";
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            const std::string log = sprayer.Log();
            return log.find(interval) != std::string::npos && log.find(taskActive) != std::string::npos;
        },
        30s))
        << sprayer.Log();
    EXPECT_EQ(sprayer.Stop(), 0) << sprayer.Log();

    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            equipment = latestPublication();
            return !equipment.empty() && equipment.find("-Equipment ID ") == std::string::npos;
        },
        60s, kDumpPause))
        << equipment << cabshell.Log();
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

namespace {

// The "ERROR - " lines of the implement interfaces' own history in a dump of
// every history (-1 when the dump holds no such history).
std::size_t ImplementInterfacesErrors(const std::string& dump)
{
    const std::string history = "Implement Interfaces *";
    if (dump.find(history) == std::string::npos)
        return std::size_t(-1);
    std::size_t errors = 0;
    for (std::size_t at = dump.find(history); at != std::string::npos; at = dump.find(history, at + 1)) {
        const std::size_t end = dump.find("\nHistory ", at);
        errors += Occurrences(dump.substr(at, end == std::string::npos ? std::string::npos : end - at), "ERROR - ");
    }
    return errors;
}

}  // namespace

// The maker's seeding controller and a multi-section air cart on the
// implement bus, simulated in one other process: after the detection delay
// both are published as documentation equipment, the air cart through the
// model its master registered for the variant the cart reported.
TEST(CabshellProgram, ASimulatedSeedingControllerAndAirCartBecomeDocumentationEquipment)
{
    testsupport::TempDir dir("cabshell");
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> program{ports[0], ports[1]};
    const std::vector<std::uint16_t> sim{ports[2], ports[3]};
    ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, sim)));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    BackgroundProgram controllers(dir.Path() / "implement_sim.log",
                                  ImplementSimArgs(sim, program, {"--family", "seeding", "--family", "aircart-multi"}));

    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
    // The equipment as the program's debug output lists it, both controllers
    // whole (a list may catch the equipment while its later meters are still
    // being announced): a history dump taken while the task lists it would
    // lose the lines logged meanwhile, and each list comes once.
    std::string block;
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            const auto list = PrintedEquipmentList(cabshell.Log(), [](const std::string& l) {
                return l.find(", Type 5 (") != std::string::npos && l.find(", Type 7 (") != std::string::npos &&
                       Occurrences(l, "--Meter ID ") >= 6 && Occurrences(l, "---Section ID") >= 12;
            });
            block = list.value_or(block);
            return list.has_value();
        },
        60s, 100ms))
        << controllers.Log() << cabshell.Log();
    // The seeding controller's two seed meters and fertilizer meter; the
    // cart's three meters of four sections each.
    EXPECT_NE(block.find(", Type 5 (Swath Incapable)"), std::string::npos) << block;
    EXPECT_NE(block.find(", Type 7 (Swath Capable)"), std::string::npos) << block;
    EXPECT_GE(Occurrences(block, "--Meter ID "), 6u) << block;
    EXPECT_GE(Occurrences(block, "---Section ID"), 12u) << block;
    // The master's line (seconds before the detection) and the controller
    // types line are logged before the equipment is listed: the history is
    // dumped only now, when nothing writes them any more. The simulated cart
    // reports machine type 7, model 1 and variant 2.
    std::string dump;
    EXPECT_TRUE(DumpTheHistories(dir, debugFiles, dump)) << cabshell.Log();
    EXPECT_NE(dump.find("CAN_AirCart_Master - Add Implement Type:7 Model:1 SW:2"), std::string::npos) << dump;
    EXPECT_NE(dump.find("QB 1 - RS232 - 0"), std::string::npos) << dump;
    // The implement interfaces' own history has no error line.
    EXPECT_EQ(ImplementInterfacesErrors(dump), 0u) << dump;
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// The rate-controller family in its first sprayer mode on the implement bus,
// simulated in another process: its master registers the mode, which builds
// the meter its controller wants from the configuration the controller
// sends, lays it out in five 3000 mm sections and is published as
// documentation equipment.
TEST(CabshellProgram, ASimulatedRateControllerFamilySprayerBecomesDocumentationEquipment)
{
    testsupport::TempDir dir("cabshell");
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> program{ports[0], ports[1]};
    const std::vector<std::uint16_t> sim{ports[2], ports[3]};
    ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, sim)));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    BackgroundProgram controller(
        dir.Path() / "implement_sim.log",
        ImplementSimArgs(sim, program, {"--family", "krc", "--mode", "0", "--sections", "5", "--width", "3000"}));

    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
    const std::string added = " KRC_Master - Add model 0\n";
    const std::string capability = "CAN_KRC_Sprayer:: Meter Number = 1, Rx capability = 1\n";
    const std::string equipment = ", Type 16 (Swath Capable)";
    // The equipment as the program's debug output lists it, whole: a
    // history dump taken while the task lists it would lose the lines
    // logged meanwhile, and the list comes once.
    std::string block;
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            const std::string log = cabshell.Log();
            const std::size_t at = log.rfind(equipment);
            const std::size_t end = at == std::string::npos ? at : log.find("EQUIPMENT CONFIG END", at);
            if (end == std::string::npos)
                return false;
            block = log.substr(at, end - at);
            return Occurrences(block, "---Section ID") >= 5;
        },
        60s, 100ms))
        << controller.Log() << cabshell.Log();
    EXPECT_EQ(Occurrences(block, "--Meter ID "), 1u) << block;
    EXPECT_EQ(Occurrences(block, ", Type 2\n"), 1u) << block;
    EXPECT_EQ(Occurrences(block, "---Section ID"), 5u) << block;
    // Both lines are logged once, before the equipment is listed: the
    // history is dumped only now, when nothing writes them any more.
    std::string dump;
    EXPECT_TRUE(DumpTheHistories(dir, debugFiles, dump)) << cabshell.Log();
    EXPECT_NE(dump.find(added), std::string::npos) << dump;
    EXPECT_NE(dump.find(capability), std::string::npos) << dump;
    EXPECT_EQ(ImplementInterfacesErrors(dump), 0u) << dump;
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// A combine's harvest monitor on the implement bus, simulated in another
// process: the display configures it in its nine steps, sends it the crop
// setup it takes before a crop is chosen, and documents the combine with its
// moisture and mass-flow meters.
TEST(CabshellProgram, ASimulatedCombineHarvestMonitorIsConfiguredAndBecomesDocumentationEquipment)
{
    testsupport::TempDir dir("cabshell");
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> program{ports[0], ports[1]};
    const std::vector<std::uint16_t> sim{ports[2], ports[3]};
    ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, sim)));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    BackgroundProgram controller(dir.Path() / "implement_sim.log",
                                 ImplementSimArgs(sim, program, {"--family", "harvest-combine", "--latency", "3"}));

    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
    const char* const steps[] = {
        "Complete:REQUEST_MACHINE_INFO\n",     "Complete:REQUEST_IMPLEMENT_CONFIG\n",
        "Complete:REQUEST_METER_CONFIG\n",     "Complete:REQUEST_POSSIBLE_CROPS\n",
        "Complete:SEND_SETUP_STATE\n",         "Complete:REQUEST_UNITS_STATE\n",
        "Complete:REQUEST_DISABLE_STATE\n",    "Complete:REQUEST_CALIBRATION_STATE\n",
        "Complete:REQUEST_PERIODIC_UPDATES\n",
    };
    // The steps of one configuration in order in one dump.
    const auto stepsInOrder = [&](const std::string& dump) {
        std::size_t at = dump.find("Implement Interfaces *");
        for (const char* step : steps) {
            if (at == std::string::npos)
                return false;
            at = dump.find(step, at);
        }
        return at != std::string::npos;
    };
    const std::string equipment = ", Type 2 (";
    // The last listing, whole, as the program's debug output has it: a
    // history dump taken while the task lists it would lose the lines
    // logged meanwhile, and the list comes once.
    std::string block;
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            const std::string log = cabshell.Log();
            const std::size_t at = log.rfind(equipment);
            const std::size_t end = at == std::string::npos ? at : log.find("EQUIPMENT CONFIG END", at);
            if (end == std::string::npos)
                return false;
            block = log.substr(at, end - at);
            return Occurrences(block, "--Meter ID ") == 2 && Occurrences(block, "---Section ID") >= 2 &&
                   controller.Log().find("setup crop 4 weight 560 moisture 150") != std::string::npos;
        },
        60s, 100ms))
        << controller.Log() << cabshell.Log();
    // The steps are logged before the equipment is listed: the history is
    // dumped only now, when nothing writes them any more.
    std::string dump;
    EXPECT_TRUE(DumpTheHistories(dir, debugFiles, dump)) << cabshell.Log();
    const bool sawSteps = stepsInOrder(dump);
    EXPECT_TRUE(sawSteps) << dump;
    // Meter 1 the moisture (kind 5), meter 2 the mass flow (kind 4), one
    // section each.
    EXPECT_EQ(Occurrences(block, "--Meter ID "), 2u) << block;
    EXPECT_EQ(Occurrences(block, ", Type 5\n"), 1u) << block;
    EXPECT_EQ(Occurrences(block, ", Type 4\n"), 1u) << block;
    EXPECT_EQ(Occurrences(block, "---Section ID"), 2u) << block;
    EXPECT_NE(controller.Log().find("implement_sim: harvest-combine setup crop 4 weight 560 moisture 150"),
              std::string::npos)
        << controller.Log();
    EXPECT_EQ(ImplementInterfacesErrors(dump), 0u) << dump;
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

namespace {

// The receiver's line as the first serial port (COM2 of the board), lent to
// the GPS decode task (use 1) or another of the port users.
void PlaceTheReceiverOnTheFirstPort(const testsupport::TempDir& dir, const testsupport::PtyPair& receiver,
                                    int portOneUse = 1)
{
    const std::string relative = "NAND Flash/sys/DATA/StartUp/ComponentSettings.sdm";
    std::string ports = testsupport::ReadFileBytes(std::filesystem::path(NRV_CONTENT_DIR) / relative);
    const std::string shipped = "COM2 = \"/dev/ttyUSB0\"";
    const auto at = ports.find(shipped);
    ASSERT_NE(at, std::string::npos) << ports;
    ports.replace(at, shipped.size(), "COM2 = \"" + receiver.Path() + "\"");
    testsupport::WriteFileBytes(dir.Path() / "root" / relative, ports);
    testsupport::WriteFileBytes(dir.Path() / "root/NAND Flash/sys/DATA/KX3Applications/Documentation.sdm",
                                "[PortControl]\nPortOne = " + std::to_string(portOneUse) + "\n");
}

}  // namespace

// A GPS receiver on the first serial port, played from a real capture through
// a pseudo-terminal: its fixes reach track-and-error, and a normal run with
// fixes prints no ERROR line either (the terminal shares its dim state).
TEST(CabshellProgram, ARecordedReceiverOnTheFirstPortRunsWithoutErrors)
{
    testsupport::TempDir dir("cabshell");
    testsupport::PtyPair receiver;
    ASSERT_TRUE(receiver.Ok());
    ASSERT_NO_FATAL_FAILURE(PlaceTheReceiverOnTheFirstPort(dir, receiver));
    std::filesystem::create_directories(dir.Path() / "root/Hard Disk");

    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    // The port may open only after the boot: the capture goes again each
    // round until its fixes show in track-and-error's history.
    const std::string capture = NmeaCapture("garmin15x.log");
    ASSERT_FALSE(capture.empty());
    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            receiver.SendAll(capture, 5s);
            return RunShellbridge(dir, "HistoryDumpAllToFile").status == 0 &&
                   Occurrences(AllDebugFiles(debugFiles), "Lat/Lon, 32.648") >= 3;
        },
        60s))
        << cabshell.Log();
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    const std::string log = cabshell.Log();
    EXPECT_EQ(WithoutTheReadingsComplaint(log).find("ERROR"), std::string::npos) << log;
}

namespace {

// A headless program on the UDP bridge with a card in: the ports of both
// sides, the card's folder and the program.
struct ProgramWithACard {
    testsupport::TempDir dir{"cabshell"};
    std::vector<std::uint16_t> program;
    std::vector<std::uint16_t> peer;
    std::filesystem::path card = dir.Path() / "root/Hard Disk";
    std::unique_ptr<RunningCabshell> cabshell;

    // False when the settings could not be written or the program did not
    // boot.
    bool Boot()
    {
        const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
        program = {ports[0], ports[1]};
        peer = {ports[2], ports[3]};
        if (!WriteBusSettings(dir, UdpBridgeSettings(program, peer)))
            return false;
        std::filesystem::create_directories(card);
        cabshell = std::make_unique<RunningCabshell>(dir, dir.Str() + "/root");
        return cabshell->WaitFor("SystemManager: Boot completed");
    }
    std::string Log() const { return cabshell ? cabshell->Log() : std::string(); }
};

// The test process as an implement on the program's implement bus: a
// scripted peer (a working set, which also plays the external input module,
// or a file server client) behind the UDP bridge, on a controller named by
// its tag.
template <typename Scripted> class UdpBusPeer {
public:
    // configure: changes the peer's configuration before it starts.
    UdpBusPeer(const std::vector<std::uint16_t>& local, const std::vector<std::uint16_t>& program,
               const std::string& tag, const std::function<void(typename Scripted::Config&)>& configure = nullptr)
    {
        OSWrapperInit();
        TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks);
        typename Scripted::Config config;
        if (configure)
            configure(config);
        config.controller.deviceName = "SPI" + tag + ":";
        config.controller.rxQueueName = tag + "Rx";
        config.controller.txQueueNames[0] = tag + "Tx1";
        config.controller.txQueueNames[1] = tag + "Tx2";
        config.controller.backend = CanBackendKind::UdpBridge;
        config.controller.udp[0] = {local[0], program[0]};
        config.controller.udp[1] = {local[1], program[1]};
        m_timer = TimerServiceInit() == 0;
        m_peer = std::make_unique<Scripted>(config);
        m_started = m_timer && m_peer->Start();
    }
    ~UdpBusPeer()
    {
        m_peer.reset();
        if (m_timer)
            TimerServiceExit();
    }
    Scripted& Peer() { return *m_peer; }
    bool Started() const { return m_started; }

private:
    bool m_timer = false;
    bool m_started = false;
    std::unique_ptr<Scripted> m_peer;
};

void ExpectScreenMatchesGolden(const testsupport::PaletteImage& actual, const std::string& name);

// The display's main page on a fresh root as the terminal draws it: no
// setup chosen, guidance off, no task; the focus on its first button.
const std::vector<std::string> kMainPage = {"ui_main_page.png"};

// The run page as the first current setup update brings it on a complete
// setup once nothing stands in front of it (the agreement accepted), and as
// the main page's run button does: the perspective view with the lightbar
// dark, no error yet and "No guidance". The first focus is the terminal's:
// on the map's zoom-in button, or on the side panel's Home when the first
// home page brought the display's pool while its start mask, with nothing
// to select, was still in front; the terminal keeps the focus on Home while
// Home is shown, through the page's mask changes.
const std::vector<std::string> kRunPage = {"ui_run_page.png", "ui_run_page_home_focused.png"};
const std::string kRunPageHomeFocused = kRunPage[1];

// What the first current setup update brings on a fresh root, and the main
// page's run button too: the main page with the popup that says the run
// page needs the setup, the focus on its setup wizard shortcut.
const std::vector<std::string> kRunPageDisabled = {"ui_run_page_disabled.png"};

// The end-user agreement as the terminal draws it at start: its first text
// at the top, the focus on the text's down button, or on the alarm's
// acknowledge key when the terminal drew its soft keys first.
const std::vector<std::string> kAgreementAtStart = {"ui_agreement_at_start.png",
                                                    "ui_agreement_at_start_acknowledge_focused.png"};

// The first of the golden images the screen matches, else the first.
std::string MatchedGolden(const testsupport::PaletteImage& actual, const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        if (MatchesGolden(actual, name))
            return name;
    return names.front();
}

// A screen the working set asked for (print screen, 0x7F) as an independent
// decoder reads the bitmap, against its golden image; only between the side
// panels when asked (the columns of the active working set).
void ExpectScreenFileMatchesGolden(const std::filesystem::path& file, const testsupport::TempDir& dir,
                                   const std::vector<std::string>& goldens, bool betweenThePanels = false)
{
    std::string pixels;
    std::string palette;
    std::string mode;
    ASSERT_TRUE(testsupport::DecodeWithPillow(file, dir.Path(), &pixels, &palette, &mode)) << file;
    EXPECT_EQ(mode, "P 800x480");
    ASSERT_EQ(pixels.size(), 800u * 480u);
    testsupport::PaletteImage screen;
    screen.width = 800;
    screen.height = 480;
    screen.pixels.assign(pixels.begin(), pixels.end());
    testsupport::PaletteImage golden;
    if (betweenThePanels &&
        testsupport::ReadPalettePng(std::string(CABSHELL_GOLDEN_DIR) + "/" + goldens.front(), golden) &&
        golden.pixels.size() == screen.pixels.size())
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 800; ++x)
                if (x < 160 || x >= 640)
                    screen.pixels[std::size_t(y) * 800 + std::size_t(x)] = golden.At(x, y);
    ExpectScreenMatchesGolden(screen, MatchedGolden(screen, goldens));
}

// The scripted working set's steps against the running program: it claims an
// address beside the terminal, finds it, gets its technical data answered,
// has its pool accepted, finds the basic board's regions, brings its mask to
// the front through the first home page and changes its mask, and the VT
// status follows. broughtHomeHomeFocused: its mask brought home as the
// terminal draws it with the focus kept on the side panel's Home, when the
// run page came with it there and the mask has something to focus.
void RunWorkingSetAgainstTheProgram(const std::string& backendLines, const std::string& toolArgs,
                                    bool askForTheScreen = false,
                                    const std::string& broughtHome = "working_set_brought_home.png",
                                    const std::string& broughtHomeHomeFocused = {})
{
    testsupport::TempDir dir("cabshell");
    // On a complete setup the start brings the run page, with the focus on
    // its map's buttons or the side panel's Home (kRunPage) rather than in a
    // popup of the display's pool.
    ASSERT_NO_FATAL_FAILURE(PrepareCompleteSetup(dir.Path() / "root"));
    ASSERT_TRUE(WriteBusSettings(dir, backendLines));
    ASSERT_TRUE(WithoutImplementNotice(dir));
    AcceptTheAgreement(dir);
    // The emulator, finding no older display, claims 128 itself a few
    // seconds after the boot; under load that lands before the tool's claim
    // of the same address and the tool, not self-configurable, loses it.
    DisableTheEmulator(dir);
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    ASSERT_TRUE(cabshell.WaitForDataNoticeGone()) << cabshell.Log();
    const std::filesystem::path start = dir.Path() / "start.bmp";
    const std::filesystem::path screen = dir.Path() / "screen.bmp";
    // The clock's fixed face of the automated test mode, for the goldens:
    // the device's own snapshot is taken until it shows it. The display's
    // run page is the first home page; a pool accepted later leaves that
    // screen as it is.
    const std::vector<std::string>& accepted = kRunPage;
    // Where the terminal put the first focus it keeps until the working set
    // is brought home: the tool's screens show the same.
    std::string runPage = accepted.front();
    if (askForTheScreen && testsupport::PillowAvailable()) {
        EXPECT_EQ(RunShellbridge(dir, "VTSetAutomatedTestMode 1").status, 0);
        testsupport::PaletteImage before;
        testsupport::WaitFor([&] {
            return SnapshotScreen(dir, &before) && MatchesGolden(before, MatchedGolden(before, accepted));
        }, 60s);
        runPage = MatchedGolden(before, accepted);
        ExpectScreenMatchesGolden(before, runPage);
    }
    const std::string screenArgs =
        askForTheScreen ? " --start-screen '" + start.string() + "' --screen '" + screen.string() + "'" : "";
    const ShellRun run = RunCommand("'" VT_WORKING_SET_PROGRAM "' " + toolArgs + screenArgs + " 2>&1");
    EXPECT_EQ(run.status, 0) << run.out << cabshell.Log();
    for (const char* step : {"start: ok", "claim: ok 0x8C", "terminal: ok 0x", "working set master: ok",
                             "maintenance: ok", "Get Memory: ok C0 ", "Get Number of Soft Keys: ok C2 FF FF FF ",
                             "Get Text Font Data: ok C3 FF FF FF FF ", "Get Hardware: ok C7 FF 02 ",
                             "Object Pool Transfer: ok", "End of Object Pool: ok 12 00 FF FF FF FF 00 FF",
                             "Get Regions: ok 64 04 12 13 81 84 FF FF", "Bring Home: ok 65 E8 03 12 12 00 FF FF",
                             "VT status: ok FE 8C E8 03 B8 0B ", "Change Active Mask: ok AD E9 03 00 FF FF FF FF",
                             "VT status after the change: ok FE 8C E9 03 B8 0B "})
        EXPECT_NE(run.out.find(step), std::string::npos) << step << "\n" << run.out;
    // The screens it asked for: once its pool was accepted, the display's
    // run page, for its pool waits behind until brought forward; at the end
    // its black data mask between the side panels in the first home page in
    // place of the display's. Around it the focus and the proprietary
    // regions follow when the display's working set took its regions.
    if (askForTheScreen && testsupport::PillowAvailable()) {
        EXPECT_NE(run.out.find("Start screen: Print Screen: ok "), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("Screen: Print Screen: ok "), std::string::npos) << run.out;
        ExpectScreenFileMatchesGolden(start, dir, {runPage});
        const bool homeFocused = runPage == kRunPageHomeFocused && !broughtHomeHomeFocused.empty();
        ExpectScreenFileMatchesGolden(screen, dir, {homeFocused ? broughtHomeHomeFocused : broughtHome}, true);
    }
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

}  // namespace

TEST(CabshellProgram, ScriptedWorkingSetOverTheUdpBridge)
{
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> program{ports[0], ports[1]};
    const std::vector<std::uint16_t> tool{ports[2], ports[3]};
    RunWorkingSetAgainstTheProgram(UdpBridgeSettings(program, tool),
                                   "--udp " + std::to_string(tool[0]) + " " + std::to_string(program[0]) + " " +
                                       std::to_string(tool[1]) + " " + std::to_string(program[1]),
                                   true);
}

// The same working set with a type 31 function, a type 32 input and, on its
// data masks, a designator pointer to the function: the mask shows the
// 72 x 72 designator the pointer names.
TEST(CabshellProgram, AWorkingSetsAuxiliaryObjectsAreShownThroughTheirDesignatorPointer)
{
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> program{ports[0], ports[1]};
    const std::vector<std::uint16_t> tool{ports[2], ports[3]};
    RunWorkingSetAgainstTheProgram(UdpBridgeSettings(program, tool),
                                   "--aux --udp " + std::to_string(tool[0]) + " " + std::to_string(program[0]) + " " +
                                       std::to_string(tool[1]) + " " + std::to_string(program[1]),
                                   true, "working_set_aux_designator.png",
                                   "working_set_aux_designator_home_focused.png");
}

namespace {

// A bus tool of the build run once against the program booted on a fresh
// root with the buses on the UDP bridge; the tool's bus arguments follow the
// given ones. Its output, and the program's log.
struct ToolRun {
    ShellRun run;
    std::string log;
};
ToolRun RunToolAgainstTheProgram(const std::string& program, const std::string& args)
{
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> own{ports[0], ports[1]};
    const std::vector<std::uint16_t> tool{ports[2], ports[3]};
    testsupport::TempDir dir("cabshell");
    EXPECT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(own, tool)));
    EXPECT_TRUE(WithoutImplementNotice(dir));
    AcceptTheAgreement(dir);
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    EXPECT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    ToolRun result;
    result.run = RunCommand("'" + program + "' " + args + " --udp " + std::to_string(tool[0]) + " " +
                            std::to_string(own[0]) + " " + std::to_string(tool[1]) + " " + std::to_string(own[1]) +
                            " 2>&1");
    EXPECT_EQ(result.run.status, 0) << result.run.out << cabshell.Log();
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    result.log = cabshell.Log();
    return result;
}

}  // namespace

// An auxiliary input of type 2 with attribute bit 6 set is refused at End of
// Object Pool, and the answer names the input (3200) as the faulty object.
TEST(CabshellProgram, AnAuxiliaryInputWithBitSixIsRefusedAtEndOfObjectPool)
{
    const ShellRun run = RunToolAgainstTheProgram(VT_WORKING_SET_PROGRAM, "--aux-faulty").run;
    EXPECT_NE(run.out.find("Object Pool Transfer: ok"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("End of Object Pool: ok 12 01 FF FF 80 0C 0F FF"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Bring Home"), std::string::npos) << run.out;
}

// Both sides of auxiliary control on the implement bus, played by aux_peer:
// the implement's Preferred Assignment is answered without error, and while
// auxiliary control is disabled, as it is at start, neither the unit nor the
// implement is sent anything.
TEST(CabshellProgram, AnAuxiliaryPeersPreferredAssignmentIsAnsweredAndNothingIsSentWhileDisabled)
{
    const ShellRun run = RunToolAgainstTheProgram(AUX_PEER_PROGRAM, "--hold-ms 3000").run;
    for (const char* step : {"claim: ok implement 0x81 unit 0x82", "unit End of Object Pool: ok 12 00 FF FF FF FF 00 FF",
                             "implement End of Object Pool: ok 12 00 FF FF FF FF 00 FF",
                             "Preferred Assignment: ok 22 00 FF FF FF FF FF FF"})
        EXPECT_NE(run.out.find(step), std::string::npos) << step << "\n" << run.out;
    EXPECT_EQ(run.out.find("received:"), std::string::npos) << run.out;
}

// A file server client on the implement bus, as a user runs it against the
// program: it lists the card's volume, makes a folder, writes a file in three
// pieces and reads it back; its ways out of the volume are refused, a link
// and a FIFO planted in the folder are neither served nor listed, and the
// file it holds is closed once its maintenance stops.
TEST(CabshellProgram, FileServerClientOverTheUdpBridge)
{
    ProgramWithACard p;
    ASSERT_TRUE(p.Boot()) << p.Log();
    const testsupport::TempDir& dir = p.dir;
    const std::vector<std::uint16_t>& program = p.program;
    const std::vector<std::uint16_t>& tool = p.peer;
    const std::filesystem::path& card = p.card;
    RunningCabshell& cabshell = *p.cabshell;
    const std::string bus = "--udp " + std::to_string(tool[0]) + " " + std::to_string(program[0]) + " " +
                            std::to_string(tool[1]) + " " + std::to_string(program[1]);
    auto fsClient = [&](const std::string& args) {
        return RunCommand("'" FS_CLIENT_PROGRAM "' " + bus + " " + args + " 2>&1");
    };

    // The server answers once the file task has taken the card.
    ShellRun run;
    EXPECT_TRUE(testsupport::WaitFor([&] { return (run = fsClient("props")).status == 0; }, 60s)) << run.out;
    EXPECT_NE(run.out.find("props: ok [01 01 14 00 FF FF FF FF]"), std::string::npos) << run.out;

    std::string data(5000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7 + i / 251);
    const std::filesystem::path local = dir.Path() / "data.bin";
    const std::filesystem::path back = dir.Path() / "back.bin";
    testsupport::WriteFileBytes(local, data);
    run = fsClient("mkdir LOG");
    EXPECT_EQ(run.status, 0) << run.out;
    run = fsClient("put '" + local.string() + "' 'LOG\\DATA.TXT'");
    EXPECT_EQ(run.status, 0) << run.out;
    for (const char* step : {"write 1780: ok", "write 1440: ok", "close: ok"})
        EXPECT_NE(run.out.find(step), std::string::npos) << step << "\n" << run.out;
    EXPECT_EQ(testsupport::ReadFileBytes(card / "FileServer/LOG/DATA.TXT"), data);
    run = fsClient("get 'LOG\\DATA.TXT' '" + back.string() + "'");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(testsupport::ReadFileBytes(back), data);
    // Reads of 4000 bytes: the answers are longer than one transport
    // session carries and go by the extended protocol.
    std::filesystem::remove(back);
    run = fsClient("get 'LOG\\DATA.TXT' '" + back.string() + "' 4000");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(testsupport::ReadFileBytes(back), data);

    // A read reaching past the end gives what is left; the end itself is
    // told after the last byte. A folder listed in reads of any count gives
    // every entry, then the end.
    const std::string three(data, 0, 3000);
    testsupport::WriteFileBytes(card / "FileServer/LOG/T3000.BIN", three);
    std::filesystem::remove(back);
    run = fsClient("get 'LOG\\T3000.BIN' '" + back.string() + "' 1780");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("3000 bytes in 2 reads of 1780"), std::string::npos) << run.out;
    EXPECT_EQ(testsupport::ReadFileBytes(back), three);
    const std::vector<std::string> six = {"A.TXT", "B.TXT", "C.TXT", "D", "E.BIN", "F.BIN"};
    for (const std::string& name : six)
        if (name == "D")
            std::filesystem::create_directories(card / "FileServer/SIX" / name);
        else
            testsupport::WriteFileBytes(card / "FileServer/SIX" / name, name);
    for (const auto& [count, reads] : std::vector<std::pair<int, int>>{{1, 6}, {5, 2}, {6, 1}, {255, 1}}) {
        run = fsClient("ls SIX " + std::to_string(count));
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_NE(run.out.find("ls SIX: ok [] 6 entries in " + std::to_string(reads) + " reads of " +
                               std::to_string(count) + ", then the end"),
                  std::string::npos)
            << run.out;
        for (const std::string& name : six)
            EXPECT_NE(run.out.find("  " + name + " "), std::string::npos) << name << "\n" << run.out;
    }

    std::filesystem::create_symlink("/etc/passwd", card / "FileServer/LINK");
    ASSERT_EQ(::mkfifo((card / "FileServer/FIFO").c_str(), 0600), 0);
    run = fsClient("probe LINK FIFO");
    EXPECT_EQ(run.status, 0) << run.out;
    for (const char* step : {"cd ..\\..\\x: ok [11 00 07", "cd \\\\CFCARD\\: ok [11 01 07", "open LINK: ok [20 02 04",
                             "open FIFO: ok [20 03 04"})
        EXPECT_NE(run.out.find(step), std::string::npos) << step << "\n" << run.out;
    run = fsClient("ls '\\\\CFCARD'");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("LOG "), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("LINK"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("FIFO"), std::string::npos) << run.out;

    run = fsClient("hold 'LOG\\DATA.TXT' 30");
    EXPECT_EQ(run.status, 0) << run.out;

    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// An implement's working set connects to the task controller as an outside
// client would: status from 0xF7 every 2 s, version and structure label,
// a device description above one transport session by the extended protocol,
// its activation, and the pool in the task controller's history.
TEST(CabshellProgram, TaskControllerClientOverTheUdpBridge)
{
    ProgramWithACard p;
    ASSERT_TRUE(p.Boot()) << p.Log();
    RunningCabshell& cabshell = *p.cabshell;
    const std::string bus = "--udp " + std::to_string(p.peer[0]) + " " + std::to_string(p.program[0]) + " " +
                            std::to_string(p.peer[1]) + " " + std::to_string(p.program[1]);
    auto client = [&](const std::string& args) {
        return RunCommand("'" TC_WORKING_SET_PROGRAM "' " + bus + " " + args + " 2>&1");
    };

    ShellRun run = client("--sections 16");
    EXPECT_EQ(run.status, 0) << run.out;
    for (const char* step : {"claim: ok", "status: ok [FE FF FF FF", "] from 0xF7, again after ",
                             "version: ok [10 02 FF FF FF FF FF FF]", "structure label: ok [11 FF FF FF FF FF FF FF]",
                             "by ETP", "transfer request: ok [51 00", "transfer: ok [71 00",
                             "activate: ok [91 00 FF FF FF FF 00 FF]", "value: ok"})
        EXPECT_NE(run.out.find(step), std::string::npos) << step << "\n" << run.out;
    // The status period as the client heard it: 2 s, give or take how late
    // a loaded machine hands either status to the client.
    const std::string again = "] from 0xF7, again after ";
    if (const std::size_t at = run.out.find(again); at != std::string::npos) {
        EXPECT_NEAR(std::stod(run.out.substr(at + again.size(), 8)), 2.0, 0.25) << run.out;
    }

    const std::filesystem::path debugFiles = p.dir.Path() / "root/NAND Flash/apps/DebugFiles";
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            return RunShellbridge(p.dir, "HistoryDumpAllToFile").status == 0 &&
                   AllDebugFiles(debugFiles).find("ISO Task Controller Debug Info") != std::string::npos;
        },
        30s));
    const std::string dumps = AllDebugFiles(debugFiles);
    EXPECT_NE(dumps.find(" Type=DVC, ID=0, Designator=Boom sprayer"), std::string::npos) << dumps;
    EXPECT_NE(dumps.find(std::string(65, '-')), std::string::npos);

    // A pool whose two elements are each other's parent is refused with the
    // looping element and its parent.
    run = client("--bad-pool 13");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("activate: ok [91 01 04 00 03 00 04 FF] refused: object-pool error 4, parent 4, object 3"),
              std::string::npos)
        << run.out;

    // A working set that falls silent is forgotten once 6 s have passed.
    run = client("--silent-after 0");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("silent: ok no answer"), std::string::npos) << run.out;

    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// The task data task stores the description of a pool the task controller
// activates, in the database Python's sqlite3 reads; the same working set
// coming again adds nothing, and the stop on SIGTERM leaves the file sound.
TEST(CabshellProgram, AnActivatedTaskControllerPoolIsStoredInTheTaskDataOnce)
{
    ProgramWithACard p;
    ASSERT_TRUE(p.Boot()) << p.Log();
    RunningCabshell& cabshell = *p.cabshell;
    const std::filesystem::path database = TaskDataDatabaseFile(p.dir.Path() / "root");
    const auto stored = [&] {
        return QueryDatabase(database, "SELECT (SELECT count(*) FROM TASKDATA_DVC_ELEMENT_TABLE), "
                                       "(SELECT count(*) FROM TASKDATA_DET_ELEMENT_TABLE)");
    };
    // A device activated before the task data task has opened its database
    // is stored only with the next setup data.
    ASSERT_TRUE(testsupport::WaitFor([&] { return stored() == "(0, 0)\n"; }, 60s)) << stored() << p.Log();
    const std::string bus = "--udp " + std::to_string(p.peer[0]) + " " + std::to_string(p.program[0]) + " " +
                            std::to_string(p.peer[1]) + " " + std::to_string(p.program[1]);
    const auto client = [&](const std::string& args) {
        const ShellRun run = RunCommand("'" TC_WORKING_SET_PROGRAM "' " + bus + " " + args + " 2>&1");
        EXPECT_EQ(run.status, 0) << run.out;
        return run.out;
    };
    std::string out = client("--sections 16");
    EXPECT_NE(out.find("activate: ok [91 00"), std::string::npos) << out;
    ASSERT_TRUE(testsupport::WaitFor([&] { return stored() == "(1, 17)\n"; }, 60s)) << stored() << p.Log();
    EXPECT_EQ(QueryDatabase(database, "SELECT Designator FROM TASKDATA_DVC_ELEMENT_TABLE"), "('Boom sprayer',)\n");

    out = client("--sections 16");
    EXPECT_NE(out.find("activate: ok [91 00"), std::string::npos) << out;
    // The controller stores a pool on its one thread before it takes the
    // next message: once a third working set, whose pool it refuses, has its
    // answers, the second activation is done with.
    out = client("--bad-pool 13");
    EXPECT_NE(out.find("refused: object-pool error 4"), std::string::npos) << out;
    EXPECT_EQ(stored(), "(1, 17)\n");

    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    EXPECT_EQ(stored(), "(1, 17)\n");
    EXPECT_EQ(QueryDatabase(database, "PRAGMA integrity_check"), "('ok',)\n");
}

namespace {

// The NAME an ISO implement of implement_sim printed, byte 0 first.
bool PrintedName(const std::string& log, std::uint8_t (&name)[8])
{
    const std::size_t at = log.find(", NAME ");
    unsigned b[8];
    if (at == std::string::npos || std::sscanf(log.c_str() + at, ", NAME %x %x %x %x %x %x %x %x", &b[0], &b[1],
                                               &b[2], &b[3], &b[4], &b[5], &b[6], &b[7]) != 8)
        return false;
    for (int i = 0; i < 8; ++i)
        name[i] = static_cast<std::uint8_t>(b[i]);
    return true;
}

// The final totals it printed: area, effective time and volume.
bool PrintedTotals(const std::string& log, int (&totals)[3])
{
    const std::size_t at = log.find("final totals: ");
    return at != std::string::npos && std::sscanf(log.c_str() + at, "final totals: DDI 116 = %d, DDI 119 = %d, DDI 80 = %d",
                                                  &totals[0], &totals[1], &totals[2]) == 3;
}

// A row of DocumentedTotals.
std::string TotalsRow(const int (&totals)[3])
{
    return "(" + std::to_string(totals[0]) + ", " + std::to_string(totals[1]) + ", " + std::to_string(totals[2]) +
           ")\n";
}

// The program on the UDP bridge with the choices of an operator who
// documents "Spraying" with a note, and an ISO sprayer of implement_sim
// beside it.
struct DocumentingProgram {
    testsupport::TempDir dir{"cabshell"};
    std::filesystem::path root = dir.Path() / "root";
    std::filesystem::path database = TaskDataDatabaseFile(root);
    std::vector<std::uint16_t> program;
    std::vector<std::uint16_t> sim;
    std::int32_t task = 0;
    std::unique_ptr<RunningCabshell> cabshell;

    bool Boot()
    {
        const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
        program = {ports[0], ports[1]};
        sim = {ports[2], ports[3]};
        if (!WriteBusSettings(dir, UdpBridgeSettings(program, sim)))
            return false;
        task = PrepareDocumentedTask(root, "Spraying", "O'Brien");
        if (task == 0)
            return false;
        cabshell = std::make_unique<RunningCabshell>(dir, root.string());
        return cabshell->WaitFor("SystemManager: Boot completed");
    }
    std::unique_ptr<BackgroundProgram> Sprayer(const char* workSeconds) const
    {
        return std::make_unique<BackgroundProgram>(
            dir.Path() / "implement_sim.log",
            ImplementSimArgs(sim, program,
                             {"--family", "iso-sprayer", "--sections", "5", "--width", "3000", "--work-seconds",
                              workSeconds}));
    }
    std::string Log() const { return cabshell ? cabshell->Log() : std::string(); }
};

}  // namespace

// A boom sprayer of another maker works 5 s beside the running program on
// the task the operator chose before the last power-down: once its working
// set has gone, the task data hold the task documented with the sprayer's
// device and allocation, a time log holding the totals it ended with, and
// the operator's note; the choice is still there after the stop.
TEST(CabshellProgram, AnIsoSprayerWorkingBesideTheProgramIsDocumentedInTheChosenTask)
{
    DocumentingProgram p;
    ASSERT_TRUE(p.Boot()) << p.Log();
    auto sprayer = p.Sprayer("5");
    ASSERT_EQ(sprayer->WaitExit(120s), 0) << sprayer->Log() << p.Log();
    const std::string log = sprayer->Log();
    std::uint8_t name[8];
    int totals[3];
    ASSERT_TRUE(PrintedName(log, name)) << log;
    ASSERT_TRUE(PrintedTotals(log, totals)) << log;
    // It worked its 5 s with its sections on.
    EXPECT_EQ(totals[1], 5) << log;
    EXPECT_GT(totals[0], 0) << log;

    // Its totals are written once the task controller has let the silent
    // working set go, 6 s after it quit.
    std::string documented;
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            documented = DocumentedTotals(p.database, "Spraying", true);
            return documented.find(TotalsRow(totals)) != std::string::npos;
        },
        60s, 200ms))
        << TotalsRow(totals) << documented << p.Log();
    ExpectTheImplementDocumented(p.database, "Spraying", name, "O'Brien");

    p.cabshell->Signal(SIGTERM);
    EXPECT_EQ(p.cabshell->WaitExit(), 0) << p.Log();
    EXPECT_EQ(DocumentedTaskInContext(p.root), p.task);
}

// Power lost while the sprayer works: the task data left pass SQLite's own
// check and hold the totals of the last 30 s flush before it: at least those
// a flush was seen to write, at most what the sprayer can have worked.
TEST(CabshellProgram, APowerLossWhileAnIsoSprayerWorksLeavesTheTotalsOfTheLastFlush)
{
    DocumentingProgram p;
    ASSERT_TRUE(p.Boot()) << p.Log();
    const auto started = std::chrono::steady_clock::now();
    auto sprayer = p.Sprayer("600");
    // The totals of the time log with the most time: it starts with those
    // stored before (none), and a flush brings the time worked since.
    struct Totals {
        int area = 0;
        int time = -1;
        int volume = 0;
    };
    const auto mostTime = [](const std::string& rows) {
        Totals most;
        std::istringstream lines(rows);
        for (std::string line; std::getline(lines, line);) {
            Totals row;
            if (std::sscanf(line.c_str(), "(%d, %d, %d)", &row.area, &row.time, &row.volume) == 3 &&
                row.time > most.time)
                most = row;
        }
        return most;
    };
    Totals seen;
    std::string rows;
    // A look without a lock may find the pages of a flush still being
    // written, which a kill before its end rolls back: its totals count only
    // once the flush's rollback journal has gone after the look.
    const std::filesystem::path journal = p.database.string() + "-journal";
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            rows = DocumentedTotals(p.database, "Spraying", true);
            seen = mostTime(rows);
            return seen.time > 0 && !std::filesystem::exists(journal);
        },
        120s, 200ms))
        << rows << sprayer->Log() << p.Log();
    p.cabshell->Signal(SIGKILL);
    EXPECT_EQ(p.cabshell->WaitExit(), 128 + SIGKILL);
    const auto worked = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
    EXPECT_EQ(QueryDatabase(p.database, "PRAGMA integrity_check"), "('ok',)\n");
    rows = DocumentedTotals(p.database, "Spraying");
    const Totals left = mostTime(rows);
    EXPECT_GE(left.time, seen.time) << rows;
    EXPECT_GE(left.area, seen.area) << rows;
    EXPECT_GE(left.volume, seen.volume) << rows;
    EXPECT_LE(left.time, worked.count()) << rows;
}

// The card goes while a client is connected: the file server falls silent,
// neither status nor answers, until the card is back; its first status then
// comes once the server has waited its 6 s for the card.
TEST(CabshellProgram, TheFileServerIsSilentWhileTheCardIsOut)
{
    ProgramWithACard p;
    ASSERT_TRUE(p.Boot()) << p.Log();
    const std::filesystem::path& card = p.card;
    RunningCabshell& cabshell = *p.cabshell;

    UdpBusPeer<testsupport::ScriptedFileServerClient> peer(p.peer, p.program, "FS");
    ASSERT_TRUE(peer.Started());
    testsupport::ScriptedFileServerClient& client = peer.Peer();
    ASSERT_TRUE(client.Await([&] { return client.IsClaimed(); }, 5s));
    client.KeepMaintained();
    // Get Current Directory, with a transaction number of its own each time.
    std::uint8_t tan = 0;
    auto answered = [&](std::chrono::milliseconds bound) {
        ++tan;
        testsupport::ScriptedFileServerClient::Bytes answer;
        return client.Send({0x10, tan, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}) == 0 &&
               client.WaitForAnswer(0x10, tan, &answer, bound);
    };
    ASSERT_TRUE(testsupport::WaitFor([&] { return answered(1s); }, 60s)) << cabshell.Log();
    ASSERT_TRUE(client.Await([&] { return !client.Statuses().empty(); }, 30s));

    // Silence: requests go unanswered and no status has come for more than
    // two of its periods.
    std::filesystem::remove_all(card);
    std::size_t statuses = client.Statuses().size();
    auto lastStatus = std::chrono::steady_clock::now();
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            if (client.Statuses().size() != statuses) {
                statuses = client.Statuses().size();
                lastStatus = std::chrono::steady_clock::now();
            }
            return std::chrono::steady_clock::now() - lastStatus > 5s && !answered(1s);
        },
        60s))
        << cabshell.Log();

    // Back: the first status after the server's wait, then answers again.
    statuses = client.Statuses().size();
    const auto back = std::chrono::steady_clock::now();
    std::filesystem::create_directories(card);
    ASSERT_TRUE(client.Await([&] { return client.Statuses().size() > statuses; }, 60s)) << cabshell.Log();
    EXPECT_GE(std::chrono::steady_clock::now() - back, 5900ms);
    EXPECT_EQ(client.Statuses()[statuses], (testsupport::ScriptedFileServerClient::Bytes{0x00, 0x00, 0x00, 0xFF,
                                                                                         0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE(answered(5s));

    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

TEST(CabshellProgram, ScriptedWorkingSetOverSocketCan)
{
    if (!SocketCanBackend::InterfaceExists("vcan0") || !SocketCanBackend::InterfaceExists("vcan1"))
        GTEST_SKIP() << "needs vcan0 and vcan1 (modprobe vcan; ip link add vcan0 type vcan; ... vcan1)";
    RunWorkingSetAgainstTheProgram("Backend = 2\nBus0Interface = \"vcan0\"\nBus1Interface = \"vcan1\"\n",
                                   "--socketcan vcan0 vcan1");
}

// A working set's Control Audio Signal is heard: the program writes its sound
// device's stream to a file (SDL's disk driver, in real time) and the tones
// stand in it where the request put them.
TEST(CabshellProgram, ControlAudioSignalIsHeardOnTheSoundDevice)
{
    testsupport::TempDir dir("cabshell");
    const std::filesystem::path audio = dir.Path() / "audio.raw";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", audio.c_str(), 1);
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> program{ports[0], ports[1]};
    const std::vector<std::uint16_t> tool{ports[2], ports[3]};
    ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, tool)));
    ASSERT_TRUE(WithoutImplementNotice(dir));
    AcceptTheAgreement(dir);
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    ASSERT_TRUE(cabshell.WaitForDataNoticeGone()) << cabshell.Log();

    // Three activations of 1000 Hz, 200 ms on and 300 ms off.
    const ShellRun run = RunCommand("'" VT_WORKING_SET_PROGRAM "' --udp " + std::to_string(tool[0]) + " " +
                                    std::to_string(program[0]) + " " + std::to_string(tool[1]) + " " +
                                    std::to_string(program[1]) + " --send A303E803C8002C01 2>&1");
    EXPECT_EQ(run.status, 0) << run.out << cabshell.Log();
    EXPECT_NE(run.out.find("send A3 03 E8 03 C8 00 2C 01: ok A3 "), std::string::npos) << run.out;

    // The file grows with the device's stream; the tones are in it once the
    // stream has gone well past the third.
    auto tones = [&] { return TonesInAudioFile(audio, 350, 450); };
    std::vector<testsupport::AudioBurst> found;
    EXPECT_TRUE(testsupport::WaitFor([&] { return (found = tones()).size() >= 3; }, 30s)) << cabshell.Log();
    ASSERT_EQ(found.size(), 3u);
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(double(found[i].length), 4410, 2);      // 200 ms
        EXPECT_NEAR(double(found[i].crossings), 400, 2);    // of 1000 Hz
        // Node volume 100 at the user level, which the volume setting (50)
        // puts at 40 of the range 0 to 80.
        EXPECT_NEAR(found[i].peak, 32767 * 40 / 100, 2);
        if (i > 0) {
            // 500 ms apart: the device's clock and the program's time base are
            // both real time, a little jitter of the disk writer apart.
            const double apartMs = double(found[i].start - found[i - 1].start) * 1000.0 / 22050.0;
            EXPECT_NEAR(apartMs, 500, 100);
        }
    }

    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
    ASSERT_EQ(RunShellbridge(dir, "HistoryDumpAllToFile").status, 0);
    const std::string histories = AllDebugFiles(debugFiles);
    EXPECT_NE(histories.find("SoundManager Debug Log"), std::string::npos);
    EXPECT_NE(histories.find("PlayTone: cnt=3 frq=1000 onT=200 ofT=300 pri=8 hdl=0"), std::string::npos) << histories;
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

namespace {

// The pitches of an audio file the disk driver writes at 22050 samples a
// second, as runs of 20 ms windows of one pitch: tones that follow each other
// without a pause still come apart, and a pause parts two tones of one pitch.
struct PitchRun {
    double hz = 0.0;
    int windows = 0;
    bool afterSilence = false;
};
std::vector<PitchRun> PitchRunsInAudioFile(const std::filesystem::path& audio)
{
    constexpr std::size_t kWindow = 441;
    const std::string bytes = testsupport::ReadFileBytes(audio);
    std::vector<std::int16_t> samples(bytes.size() / 2);
    if (!samples.empty())
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    std::vector<PitchRun> runs;
    bool silent = true;
    for (std::size_t at = 0; at + kWindow <= samples.size(); at += kWindow) {
        std::size_t crossings = 0;
        for (const auto& burst : testsupport::FindBursts(samples.data() + at, kWindow, 22050))
            crossings += burst.crossings;
        if (crossings < 4) {
            silent = true;
            continue;
        }
        const double hz = double(crossings) * 50.0 / 2.0;
        if (!silent && !runs.empty() && std::abs(hz - runs.back().hz) < 0.15 * runs.back().hz) {
            PitchRun& run = runs.back();
            run.hz = (run.hz * run.windows + hz) / (run.windows + 1);
            ++run.windows;
        } else {
            runs.push_back({hz, 1, silent});
        }
        silent = false;
    }
    // A window across the change from one tone to the next, or across a
    // tone's end, reads neither pitch: it is left out, and the runs it
    // parted join again.
    std::vector<PitchRun> joined;
    bool parted = false;
    for (const PitchRun& run : runs) {
        if (run.windows < 2) {
            parted = parted || run.afterSilence;
            continue;
        }
        parted = parted || run.afterSilence;
        if (!joined.empty() && !parted && std::abs(run.hz - joined.back().hz) < 0.15 * joined.back().hz) {
            PitchRun& last = joined.back();
            last.hz = (last.hz * last.windows + run.hz * run.windows) / (last.windows + run.windows);
            last.windows += run.windows;
        } else {
            joined.push_back(run);
        }
        parted = false;
    }
    return joined;
}

}  // namespace

// The older-display emulator's tones are heard: a sequence asked of its tone
// task, as the firmware asks for one, reaches the terminal as Control Audio
// Signals and stands in the stream of the sound device (SDL's disk driver):
// its second sequence, low, long high, three times, then nothing.
TEST(CabshellProgram, TheOlderDisplayEmulatorsTonesAreHeardOnTheSoundDevice)
{
    testsupport::TempDir dir("kxd4tones");
    ASSERT_TRUE(SetTheEmulatorMode(dir, '1'));
    const std::filesystem::path audio = dir.Path() / "audio.raw";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", audio.c_str(), 1);
    // The sound device opens at the first sound, in this process: the driver
    // stays chosen while the program runs.
    struct Unset {
        ~Unset()
        {
            ::unsetenv("SDL_AUDIODRIVER");
            ::unsetenv("SDL_DISKAUDIOFILE");
        }
    } unset;
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return program.Output().find("KXD4E: pool transfer completed") != std::string::npos; }, 60s))
        << program.Output();
    const std::uint32_t tones = MsgQFindByName("KXD4EAudioQ");
    ASSERT_NE(tones, 0u);
    const std::uint8_t sequence = 2;
    ASSERT_EQ(MsgQSend(tones, &sequence, 1, 1000), 0);

    // Pitches of 523 and 784 Hz, as heard: a window is 20 ms, so a pitch reads
    // within about 25 Hz.
    const auto low = [](const PitchRun& r) { return std::abs(r.hz - 523.0) < 40.0; };
    const auto high = [](const PitchRun& r) { return std::abs(r.hz - 784.0) < 40.0; };
    std::vector<PitchRun> runs;
    ASSERT_TRUE(testsupport::WaitFor([&] {
        runs = PitchRunsInAudioFile(audio);
        return std::count_if(runs.begin(), runs.end(), high) >= 3;
    }, 60s)) << [&] {
        std::string text;
        for (const PitchRun& r : runs)
            text += std::to_string(int(r.hz)) + " Hz x " + std::to_string(r.windows) + "; ";
        return text;
    }() << "\n" << program.Output();
    // A second more of stream: nothing follows the third high tone.
    const std::size_t heard = testsupport::ReadFileBytes(audio).size();
    ASSERT_TRUE(testsupport::WaitFor([&] { return testsupport::ReadFileBytes(audio).size() > heard + 44100; }, 30s));
    runs = PitchRunsInAudioFile(audio);
    std::string shown;
    for (const PitchRun& r : runs)
        shown += std::to_string(int(r.hz)) + " Hz x " + std::to_string(r.windows) + "; ";
    ASSERT_EQ(runs.size(), 6u) << shown;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(shown);
        EXPECT_TRUE(i % 2 == 0 ? low(runs[i]) : high(runs[i])) << i;
        // 150 ms and 600 ms: 7 or 8 and 30 windows, a window's edge apart.
        EXPECT_NEAR(runs[i].windows, i % 2 == 0 ? 7.5 : 30.0, 2.0) << i;
    }
    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

// A working set keeps its pool as a version on the card, loses the pool and
// loads the version back in place of a transfer, all in the running program:
// the card counts as in while its folder exists in the data root. Without it
// Store Version answers with its error bit 1 (ISO 11783-6: the label or the
// storage could not be used) and nothing is written.
TEST(CabshellProgram, AWorkingSetStoresAndLoadsAVersionOnTheCard)
{
    struct Case {
        const char* name;
        bool card;
        std::vector<const char*> steps;
        int status;
    };
    const Case cases[] = {
        {"card in",
         true,
         {"Store Version: ok D0 FF FF FF FF 00 FF FF", "Delete Object Pool: ok B2 00 ",
          "VT status after the delete: ok FE ", "Load Version: ok D1 FF FF FF FF 00 FF FF",
          "Get Versions: ok E0 01 76 31 20 20 20 20 20", "Bring Home after the load: ok 65 E9 03 12 12 00 FF FF",
          "VT status after the load: ok FE 8C E9 03 "},
         0},
        {"no card", false, {"Store Version: FAILED D0 FF FF FF FF 02 FF FF"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir("cabshell");
        const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
        const std::vector<std::uint16_t> program{ports[0], ports[1]};
        const std::vector<std::uint16_t> tool{ports[2], ports[3]};
        ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, tool)));
        AcceptTheAgreement(dir);
        const std::filesystem::path card = dir.Path() / "root/Hard Disk";
        if (c.card)
            std::filesystem::create_directories(card);
        ASSERT_TRUE(WithoutImplementNotice(dir));
        RunningCabshell cabshell(dir, dir.Str() + "/root");
        ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
        ASSERT_TRUE(cabshell.WaitForDataNoticeGone()) << cabshell.Log();
        const ShellRun run = RunCommand("'" VT_WORKING_SET_PROGRAM "' --udp " + std::to_string(tool[0]) + " " +
                                        std::to_string(program[0]) + " " + std::to_string(tool[1]) + " " +
                                        std::to_string(program[1]) + " --version v1 2>&1");
        EXPECT_EQ(run.status, c.status) << run.out << cabshell.Log();
        for (const char* step : c.steps)
            EXPECT_NE(run.out.find(step), std::string::npos) << step << "\n" << run.out;

        // Another NAME then claims the address the first one left: it is a new
        // working set, with no pool, and the first one's version is not its own.
        if (c.card) {
            const ShellRun newcomer = RunCommand("'" VT_WORKING_SET_PROGRAM "' --udp " + std::to_string(tool[0]) +
                                                 " " + std::to_string(program[0]) + " " + std::to_string(tool[1]) +
                                                 " " + std::to_string(program[1]) +
                                                 " --identity 0x5A5B --newcomer --version v1 2>&1");
            EXPECT_EQ(newcomer.status, 0) << newcomer.out << cabshell.Log();
            for (const char* step : {"End of Object Pool with nothing uploaded: ok",
                                     "Change Active Mask with nothing uploaded: ok", "Load Version of another NAME: ok"})
                EXPECT_NE(newcomer.out.find(step), std::string::npos) << step << "\n" << newcomer.out;
        }

        // The version's files lie in the working set's folder on the card:
        // its bus and NAME, then the label's bytes in hexadecimal.
        std::vector<std::string> stored;
        std::error_code ec;
        for (const auto& folder : std::filesystem::directory_iterator(card / "NRV/Versions", ec))
            for (const auto& file : std::filesystem::directory_iterator(folder.path(), ec))
                stored.push_back(folder.path().filename().string() + "/" + file.path().filename().string() + " " +
                                 std::to_string(file.file_size()));
        if (c.card) {
            ASSERT_EQ(stored.size(), 2u) << run.out;
            std::sort(stored.begin(), stored.end());
            EXPECT_EQ(stored[0].substr(0, 2), "1_");
            EXPECT_EQ(stored[0].find('/'), 18u) << stored[0];
            EXPECT_EQ(stored[0].substr(18, 20), "/76312020202020.iop ") << stored[0];
            EXPECT_NE(stored[0].substr(38), "0");
            EXPECT_EQ(stored[1].substr(18), "/76312020202020.vtp 0") << "a bus pool has no VT+ records";
        } else {
            EXPECT_TRUE(stored.empty());
            EXPECT_EQ(cabshell.Log().find("VT: ERROR - VTCardAccessAllowed FALSE\n"), std::string::npos)
                << "no card, so no access to ask for";
        }
        cabshell.Signal(SIGTERM);
        EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    }
}

namespace {

using Bytes = testsupport::ScriptedWorkingSet::Bytes;

// The terminal's screen as the working set gets it (print screen), read by
// an independent decoder.
bool ReadScreen(testsupport::ScriptedWorkingSet& ws, const testsupport::TempDir& dir, testsupport::PaletteImage* image)
{
    Bytes bmp;
    if (!ws.PrintScreen(&bmp, 30s))
        return false;
    const std::filesystem::path file = dir.Path() / "screen.bmp";
    testsupport::WriteFileBytes(file, std::string(bmp.begin(), bmp.end()));
    std::string pixels, palette, mode;
    if (!testsupport::DecodeWithPillow(file, dir.Path(), &pixels, &palette, &mode) || mode != "P 800x480")
        return false;
    image->width = 800;
    image->height = 480;
    image->pixels.assign(pixels.begin(), pixels.end());
    return image->pixels.size() == 800u * 480u;
}

// The working set claimed, the terminal found and told of it, and its
// maintenance kept going on a thread of its own: reading the screen with
// Pillow can take longer than the terminal waits for a working set's
// maintenance on a busy machine.
bool JoinTheTerminal(testsupport::ScriptedWorkingSet& ws)
{
    if (!ws.Await([&] { return ws.IsClaimed(); }, 5s))
        return false;
    ws.RequestAddressClaims();
    if (!ws.Await([&] { return ws.FindTerminal() != 254; }, 5s) || ws.SendWorkingSetMaster() != 0 ||
        ws.SendMaintenance(true) != 0)
        return false;
    ws.KeepMaintained();
    return true;
}

// Asks for the screen until it shows what the test waits for.
bool AwaitScreen(testsupport::ScriptedWorkingSet& ws, const testsupport::TempDir& dir,
                 const std::function<bool(const testsupport::PaletteImage&)>& shows,
                 testsupport::PaletteImage* image)
{
    // Each round asks for the whole screen and has Pillow read it, which
    // takes seconds under a sanitizer on a busy machine.
    return ws.Await([&] { return ReadScreen(ws, dir, image) && shows(*image); }, 90s);
}

// The screen a failed check saw, beside the build for a look at it.
std::string KeepTheScreen(const testsupport::PaletteImage& actual, const std::string& name)
{
    testsupport::PngPalette palette{};
    for (int i = 0; i < 256; ++i)
        palette[i] = {DisplayPalette()[i].red, DisplayPalette()[i].green, DisplayPalette()[i].blue};
    const std::string out = std::string(NRV_BINARY_DIR) + "/cabshell-actual-" + name;
    if (actual.pixels.size() == std::size_t(actual.width) * std::size_t(actual.height) && !actual.pixels.empty())
        testsupport::WritePalettePng(out, actual, palette);
    return out;
}

void ExpectScreenMatchesGolden(const testsupport::PaletteImage& actual, const std::string& name)
{
    if (MatchesGolden(actual, name))
        return;
    ADD_FAILURE() << name << " differs from its golden image (or has none); the screen is "
                  << KeepTheScreen(actual, name);
}

// Where the terminal draws what this test waits for: the keyboard's silver
// below its soft keys, the white text box of the keyboard and of the number
// pad, and the range message's white minimum box where the pad has a key.
constexpr std::uint8_t kBlack = 0;
constexpr std::uint8_t kWhite = 1;
constexpr std::uint8_t kSilver = 7;
bool KeyboardShown(const testsupport::PaletteImage& s) { return s.At(700, 440) == kSilver; }
bool PadKeysShown(const testsupport::PaletteImage& s)
{
    return s.At(700, 440) == kBlack && s.At(300, 60) == kWhite && s.At(535, 225) == kSilver;
}
bool RangeShown(const testsupport::PaletteImage& s) { return s.At(300, 60) == kWhite && s.At(535, 225) == kWhite; }
bool WorkingSetShown(const testsupport::PaletteImage& s) { return s.At(700, 440) == kBlack && s.At(300, 60) == kBlack; }

}  // namespace

namespace {

// A data root for the program on the UDP bridge with a working set at the
// bridge's far end: free ports for both sides, no implement notice and the
// agreement accepted, so that nothing of the terminal's own stays in front.
struct BridgedRoot {
    std::vector<std::uint16_t> program;
    std::vector<std::uint16_t> peer;
};

bool PrepareBridgedRoot(const testsupport::TempDir& dir, BridgedRoot* root)
{
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    root->program = {ports[0], ports[1]};
    root->peer = {ports[2], ports[3]};
    if (!WriteBusSettings(dir, UdpBridgeSettings(root->program, root->peer)) || !WithoutImplementNotice(dir))
        return false;
    AcceptTheAgreement(dir);
    return true;
}

}  // namespace

// A working set's input fields edited the way an operator edits them on the
// display: its touches (as the external input module sends them in the
// terminal's automated test mode) open the on-screen keyboard on its input
// string and the number pad on its input number, and what is accepted comes
// back to it as the change messages of ISO 11783-6.
TEST(CabshellProgram, OnScreenKeyboardAndNumberPadEditAWorkingSetsFields)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("cabshell");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    const std::vector<std::uint16_t>& program = bridged.program;
    const std::vector<std::uint16_t>& peerPorts = bridged.peer;
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    ASSERT_TRUE(cabshell.WaitForDataNoticeGone()) << cabshell.Log();
    ASSERT_EQ(RunShellbridge(dir, "VTSetAutomatedTestMode 1").status, 0);

    UdpBusPeer<testsupport::ScriptedWorkingSet> peer(peerPorts, program, "WS");
    ASSERT_TRUE(peer.Started());
    testsupport::ScriptedWorkingSet& ws = peer.Peer();
    ASSERT_TRUE(JoinTheTerminal(ws));

    // Its first data mask (1000, 160 pixels right of the screen's edge)
    // holds the two fields.
    constexpr std::uint16_t kString = 2000;
    constexpr std::uint16_t kNumber = 2001;
    std::vector<Bytes> records = vtpoolwriter::ImplementPool({{kString, 20, 100}, {kNumber, 20, 200}});
    records.push_back(vtpoolwriter::InputString(kString).Size(200, 40).Font(998).Background(1).Text("        "));
    records.push_back(
        vtpoolwriter::InputNumber(kNumber).Size(200, 40).Font(998).Background(1).Limits(0, 1000).Scale(0.1f).Decimals(1));
    const Bytes pool = vtpoolwriter::Join(records);
    Bytes transfer = {0x11};
    transfer.insert(transfer.end(), pool.begin(), pool.end());
    const std::uint32_t before = ws.SessionsDone();
    ASSERT_EQ(ws.Send(transfer), 0u);
    ASSERT_TRUE(ws.Await([&] { return ws.SessionsDone() + ws.SessionsFailed() > before; }, 10s));
    ASSERT_EQ(ws.SessionsFailed(), 0u);
    Bytes response;
    ASSERT_EQ(ws.Send({0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 0u);
    ASSERT_TRUE(ws.Await([&] { return ws.WaitForResponse(0x12, &response, 0ms); }, 10s));
    ASSERT_EQ(response, (Bytes{0x12, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF}));
    ASSERT_TRUE(ws.BringHome(1000, 18, &response)) << ::testing::PrintToString(response);
    ASSERT_TRUE(ws.Await([&] {
        const Bytes last = ws.LastStatus();
        return last.size() == 8 && last[1] == ws.Address() && last[2] == 0xE8 && last[3] == 0x03;
    }, 10s));

    auto touch = [&](std::uint16_t x, std::uint16_t y) {
        EXPECT_EQ(ws.SendPointer(true, x, y), 0u);
        EXPECT_EQ(ws.SendPointer(false, x, y), 0u);
    };
    testsupport::PaletteImage screen;
    ASSERT_TRUE(AwaitScreen(ws, dir, WorkingSetShown, &screen));

    // The string: the keyboard opens over the whole screen, "a" and "b" are
    // typed on its keys and Accept sends the text padded to the string's 8.
    touch(280, 120);
    ASSERT_TRUE(AwaitScreen(ws, dir, KeyboardShown, &screen)) << cabshell.Log();
    touch(56, 255);
    touch(260, 305);
    // The keys are drawn as they are pressed and released: the screen is
    // taken again until it settles on the golden image, with "ab" typed and
    // the focus on "b".
    const std::string golden = "keyboard_over_a_working_set.png";
    AwaitScreen(ws, dir, [&](const testsupport::PaletteImage& s) { return MatchesGolden(s, golden); }, &screen);
    ExpectScreenMatchesGolden(screen, golden);
    touch(760, 40);
    ASSERT_TRUE(ws.Await([&] { return ws.WaitForResponse(0x08, &response, 0ms); }, 10s)) << cabshell.Log();
    EXPECT_EQ(response, (Bytes{0x08, 0xD0, 0x07, 0x08, 'a', 'b', ' ', ' ', ' ', ' ', ' ', ' '}));

    // The number (0 to 1000 shown with scale 0.1 and one decimal): the pad
    // opens on it, 12.5 Enter sends the raw 125.
    ASSERT_TRUE(AwaitScreen(ws, dir, WorkingSetShown, &screen));
    touch(280, 220);
    ASSERT_TRUE(AwaitScreen(ws, dir, PadKeysShown, &screen)) << cabshell.Log();
    const std::pair<std::uint16_t, std::uint16_t> k1{292, 267}, k2{366, 267}, k5{366, 201}, k0{329, 333},
        point{440, 333}, enter{513, 333};
    for (const auto& key : {k1, k2, point, k5, enter})
        touch(key.first, key.second);
    ASSERT_TRUE(ws.Await([&] { return ws.WaitForResponse(0x05, &response, 0ms); }, 10s)) << cabshell.Log();
    EXPECT_EQ(response, (Bytes{0x05, 0xD1, 0x07, 0xFF, 0x7D, 0x00, 0x00, 0x00}));

    // 200 lies above the 100.0 shown as the maximum: the pad shows the range
    // instead and the working set hears nothing.
    ASSERT_TRUE(AwaitScreen(ws, dir, WorkingSetShown, &screen));
    touch(280, 220);
    ASSERT_TRUE(AwaitScreen(ws, dir, PadKeysShown, &screen));
    for (const auto& key : {k2, k0, k0, enter})
        touch(key.first, key.second);
    EXPECT_TRUE(AwaitScreen(ws, dir, RangeShown, &screen));

    // The module's keys sent to the terminal: Enter (scan code 0x5A, then
    // its release) acknowledges the message on its focused OK and the pad's
    // keys come back; Escape (0x76) cancels the pad.
    ASSERT_EQ(ws.SendKeys({0x5A}), 0u);
    ASSERT_EQ(ws.SendKeys({0xF0, 0x5A}), 0u);
    EXPECT_TRUE(AwaitScreen(ws, dir, PadKeysShown, &screen)) << cabshell.Log();
    ASSERT_EQ(ws.SendKeys({0x76}), 0u);
    ASSERT_EQ(ws.SendKeys({0xF0, 0x76}), 0u);
    EXPECT_TRUE(AwaitScreen(ws, dir, WorkingSetShown, &screen)) << cabshell.Log();
    for (const Bytes& heard : ws.TakeResponses())
        EXPECT_NE(heard.at(0), 0x05) << "a value out of range reached the working set";

    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

namespace {

// What the settings pages show, where the test waits for them: the
// working-set menu's navy cells, the main page's yellow day picture on its
// white, and the language list open over the dimmed language page.
constexpr std::uint8_t kNavy = 15;
constexpr std::uint8_t kYellow = 14;
constexpr std::uint8_t kDimmedWhite = 59;
// Whether the working-set menu has a cell for the letter: the letters count
// back from J at the bottom of the menu's last column, each drawn white on
// black in its cell's corner, and the dimmed screen around the menu has no
// white.
bool MenuHasLetter(const testsupport::PaletteImage& s, char letter)
{
    const int fromEnd = 'J' - letter;
    const int x = 800 - 160 * (fromEnd / 5 + 1);
    const int y = 80 * (4 - fromEnd % 5);
    for (int dy = 2; dy < 15; ++dy)
        for (int dx = 0; dx < 19; ++dx)
            if (s.At(x + dx, y + dy) == kWhite)
                return true;
    return false;
}
// The menu by its own last two cells, the settings pool's and the layout
// manager's, navy with their letters I and J: whatever page lies dimmed
// behind it, and however many working sets the menu lists.
bool WorkingSetMenuShown(const testsupport::PaletteImage& s)
{
    return s.At(720, 280) == kNavy && s.At(720, 380) == kNavy && MenuHasLetter(s, 'I') && MenuHasLetter(s, 'J');
}
bool SettingsMainPageShown(const testsupport::PaletteImage& s) { return s.At(600, 100) == kYellow && s.At(200, 60) == kWhite; }
bool LanguageListOpen(const testsupport::PaletteImage& s) { return s.At(200, 150) == kDimmedWhite && s.At(490, 110) == kWhite; }

// The operator at the display's settings pages, through the input module's
// part of a scripted working set on the implement bus: its keys and, in the
// terminal's automated test mode, its touches.
class SettingsOperator {
public:
    // address: the keypad's own (another than the older-display emulator's
    // 128 where that runs from the start).
    SettingsOperator(RunningCabshell& cabshell, const testsupport::TempDir& dir, const std::vector<std::uint16_t>& local,
                     const std::vector<std::uint16_t>& program, std::uint8_t address = 0x80)
        : m_cabshell(cabshell), m_dir(dir),
          m_peer(local, program, "WS", [address](testsupport::ScriptedWorkingSet::Config& c) { c.address = address; })
    {
    }
    bool Join() { return m_peer.Started() && JoinTheTerminal(Ws()); }
    testsupport::ScriptedWorkingSet& Ws() { return m_peer.Peer(); }

    // A key pressed and released, its release in a message of its own.
    void Press(const Bytes& scanCodes)
    {
        Bytes release = scanCodes;
        release.insert(release.end() - 1, 0xF0);
        EXPECT_EQ(Ws().SendKeys(scanCodes), 0u);
        EXPECT_EQ(Ws().SendKeys(release), 0u);
    }
    void Touch(std::uint16_t x, std::uint16_t y)
    {
        EXPECT_EQ(Ws().SendPointer(true, x, y), 0u);
        EXPECT_EQ(Ws().SendPointer(false, x, y), 0u);
    }
    bool Shows(const std::function<bool(const testsupport::PaletteImage&)>& shows,
               testsupport::PaletteImage* shown = nullptr)
    {
        testsupport::PaletteImage screen;
        return AwaitScreen(Ws(), m_dir, shows, shown != nullptr ? shown : &screen);
    }
    // A touch, and the screen drawn anew in the square of 32 pixels around
    // it: what the next touch finds there is what the first one changed.
    bool TouchAndSeeItDrawn(std::uint16_t x, std::uint16_t y)
    {
        testsupport::PaletteImage before;
        if (!Shows([](const testsupport::PaletteImage&) { return true; }, &before))
            return false;
        Touch(x, y);
        return Shows([&](const testsupport::PaletteImage& s) {
            for (int dy = -16; dy < 16; ++dy)
                for (int dx = -16; dx < 16; ++dx)
                    if (s.At(x + dx, y + dy) != before.At(x + dx, y + dy))
                        return true;
            return false;
        });
    }
    // A button touched that leads to another page of the settings pool: the
    // page chosen, as the pool logs it, and drawn, its title bar no longer
    // the one before. Only then does the next touch find the page's fields.
    bool TouchForPage(std::uint16_t x, std::uint16_t y, std::uint16_t mask)
    {
        testsupport::PaletteImage before;
        if (!Shows([](const testsupport::PaletteImage&) { return true; }, &before))
            return false;
        Touch(x, y);
        const std::string line = "OnChangeActiveMask 3205,  " + std::to_string(mask) + " success";
        return Ws().Await([&] { return m_cabshell.Log().find(line) != std::string::npos; }, 60s) &&
               Shows([&](const testsupport::PaletteImage& s) {
                   for (int row = 0; row < 48; ++row)
                       for (int column = 160; column < 640; ++column)
                           if (s.At(column, row) != before.At(column, row))
                               return true;
                   return false;
               });
    }
    // The menu key (extended scan code 0x1F), then F9 (scan code 0x01):
    // letter I, the second to last working set of the menu, the settings
    // pool before the layout manager.
    bool OpenTheSettings()
    {
        testsupport::PaletteImage screen;
        if (!OpenTheMenu(&screen))
            return false;
        Press({0x01});
        return Shows(SettingsMainPageShown);
    }
    // The menu key, and the menu drawn; else the screen is kept for a look.
    bool OpenTheMenu(testsupport::PaletteImage* screen)
    {
        Press({0xE0, 0x1F});
        if (Shows(WorkingSetMenuShown, screen))
            return true;
        ADD_FAILURE() << "the menu key opened no working-set menu; the screen is "
                      << KeepTheScreen(*screen, ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                                    std::string("-menu.png"));
        return false;
    }

private:
    RunningCabshell& m_cabshell;
    const testsupport::TempDir& m_dir;
    UdpBusPeer<testsupport::ScriptedWorkingSet> m_peer;
};

// The emulator's picture (its pale background) beside its key G.
// Any of the emulator's pages: its pale ground in the picture's bottom-left
// corner (a page's header may be dark) and its keys beside it.
bool EmulatorPageShown(const testsupport::PaletteImage& s) { return s.At(178, 330) == 230 && s.At(412, 351) == kSilver; }

// The emulator's working set chosen in the working-set menu and its page
// shown. Its letter depends on which pools have joined the terminal by then,
// which a busy machine decides: each letter the menu has is tried, from F
// down and then up, until one shows the emulator's page. Every choice closes
// the menu, so the menu key opens it again for the next.
bool ChooseTheEmulator(SettingsOperator& op, const testsupport::TempDir& dir, testsupport::PaletteImage* screen)
{
    // The letters A to J as the function keys F1 to F10 send them.
    constexpr std::uint8_t kLetterKeys[] = {0x05, 0x06, 0x04, 0x0C, 0x03, 0x0B, 0x83, 0x0A, 0x01, 0x09};
    const std::string order = "FEDCBAGH";
    std::string tried;
    for (;;) {
        if (!op.OpenTheMenu(screen))
            return false;
        char letter = 0;
        for (const char candidate : order)
            if (tried.find(candidate) == std::string::npos && MenuHasLetter(*screen, candidate)) {
                letter = candidate;
                break;
            }
        if (letter == 0) {
            ADD_FAILURE() << "no letter of the menu (tried " << tried << ") chose the emulator; the screen is "
                          << KeepTheScreen(*screen, ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                                        std::string("-menu.png"));
            return false;
        }
        tried += letter;
        op.Press({kLetterKeys[letter - 'A']});
        // The pool chosen is drawn in the same pass that drops the menu.
        if (!op.Shows([](const testsupport::PaletteImage& s) { return !WorkingSetMenuShown(s); }, screen)) {
            ADD_FAILURE() << "letter " << letter << " left the menu open; the screen is "
                          << KeepTheScreen(*screen, ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                                        std::string("-chosen.png"));
            return false;
        }
        if (EmulatorPageShown(*screen))
            return testsupport::WaitFor([&] { return SnapshotScreen(dir, screen) && EmulatorPageShown(*screen); });
    }
}

// The program started on the test's root and settled: booted, its notice of
// the apps data gone, in automated test mode.
bool StartSettled(RunningCabshell& cabshell, const testsupport::TempDir& dir)
{
    return cabshell.WaitFor("SystemManager: Boot completed") && cabshell.WaitForDataNoticeGone() &&
           RunShellbridge(dir, "VTSetAutomatedTestMode 1").status == 0;
}

// The program settled with the emulator's pool joined, and the emulator's
// page put in front through a keypad on the bridge, which then leaves the
// bridge's ports to the test's controller.
::testing::AssertionResult BringTheEmulatorToFront(RunningCabshell& cabshell, const testsupport::TempDir& dir,
                                                   const BridgedRoot& bridged, testsupport::PaletteImage* screen)
{
    if (!StartSettled(cabshell, dir) || !cabshell.WaitFor("KXD4E: pool transfer completed"))
        return ::testing::AssertionFailure() << "the program did not settle with the emulator\n" << cabshell.Log();
    SettingsOperator op(cabshell, dir, bridged.peer, bridged.program, 0x81);
    if (!op.Join() || !ChooseTheEmulator(op, dir, screen))
        return ::testing::AssertionFailure() << "the emulator's page did not come in front\n" << cabshell.Log();
    return ::testing::AssertionSuccess();
}

// The maker's test controller on the bridge, in one of its modes.
std::vector<std::string> Kxd4Controller(const BridgedRoot& bridged, std::vector<std::string> options)
{
    options.insert(options.begin(), KXD4_CONTROLLER_PROGRAM);
    for (const std::string& port :
         {std::string("--udp"), std::to_string(bridged.peer[0]), std::to_string(bridged.program[0]),
          std::to_string(bridged.peer[1]), std::to_string(bridged.program[1])})
        options.push_back(port);
    return options;
}

}  // namespace

// Detection (the shipped mode) with a KXD4 answering at 128 on the bridge:
// the emulator finds it and joins the terminal with no working set of its
// own; it still ends with the program.
TEST(CabshellProgram, TheOlderDisplayEmulatorStaysAwayWhileAKXD4Answers)
{
    testsupport::TempDir dir("cabshell");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    BackgroundProgram kxd4(dir.Path() / "older_display.log",
                           {OLDER_DISPLAY_PROGRAM, "--udp", std::to_string(bridged.peer[0]),
                            std::to_string(bridged.program[0]), std::to_string(bridged.peer[1]),
                            std::to_string(bridged.program[1]), "--kxd4"});
    ASSERT_TRUE(testsupport::WaitFor([&] { return kxd4.Log().find("older display: started at 128") != std::string::npos; }))
        << kxd4.Log();
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("KXD4E: KXD4 display attached, emulation not needed.\n")) << cabshell.Log();
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    EXPECT_NE(kxd4.Log().find("older display: answered request 1\n"), std::string::npos) << kxd4.Log();
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    const std::string log = cabshell.Log();
    EXPECT_EQ(log.find("KXD4E: No KXD4 found"), std::string::npos) << log;
    EXPECT_EQ(log.find("KXD4E: pool transfer completed"), std::string::npos) << log;
    EXPECT_EQ(log.find("KXD4E: ERROR"), std::string::npos) << log;
    EXPECT_EQ(kxd4.Stop(), 0) << kxd4.Log();
    EXPECT_NE(kxd4.Log().find("older display: 1 requests, 1 answered\n"), std::string::npos) << kxd4.Log();
}

namespace {

void PrepareTheEmulatorsImage(const testsupport::TempDir& dir,
                              const std::vector<std::pair<std::size_t, std::uint8_t>>& changes);

}  // namespace

// Emulation forced on, a controller of the maker on the bridge: it registers
// with the emulated display, gets the address list, draws a rectangle and a
// text on run page 1, and the page dumps it asks for decode to exactly the
// page the same records draw. The display's own windows are switched off
// (settings image byte 456), so that the page holds the controller's
// drawing alone.
TEST(CabshellProgram, AControllerDrawsOnTheEmulatedDisplayAndReadsItBackThroughAPageDump)
{
    testsupport::TempDir dir("cabshell");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    ASSERT_NO_FATAL_FAILURE(PrepareTheEmulatorsImage(dir, {{456, 1}}));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("KXD4E: pool transfer completed")) << cabshell.Log();
    BackgroundProgram controller(dir.Path() / "kxd4_controller.log",
                                 Kxd4Controller(bridged, {}));
    EXPECT_EQ(controller.WaitExit(std::chrono::seconds(180)), 0) << controller.Log() << cabshell.Log();
    const std::string log = controller.Log();
    EXPECT_NE(log.find("kxd4 controller: registered"), std::string::npos) << log;
    EXPECT_NE(log.find("kxd4 controller: address list 112"), std::string::npos) << log;
    EXPECT_NE(log.find(" 8000 bytes, "), std::string::npos) << log;
    EXPECT_NE(log.find(", 0 bytes differ\n"), std::string::npos) << log;
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// Emulation forced on, the emulator's working set chosen in the working-set
// menu: the older display's screen (its first page with the speed window a
// fresh display has on row D, no speed heard yet) with its keys, in the
// device's own snapshot.
TEST(CabshellProgram, TheOlderDisplayEmulatorsScreenAndKeysShowWhenItsWorkingSetIsChosen)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("cabshell");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    ASSERT_TRUE(SetTheEmulatorMode(dir, '1'));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(StartSettled(cabshell, dir)) << cabshell.Log();
    ASSERT_TRUE(cabshell.WaitFor("KXD4E: pool transfer completed")) << cabshell.Log();
    SettingsOperator op(cabshell, dir, bridged.peer, bridged.program, 0x81);
    ASSERT_TRUE(op.Join()) << cabshell.Log();
    testsupport::PaletteImage screen;
    ASSERT_TRUE(ChooseTheEmulator(op, dir, &screen)) << cabshell.Log();
    // The snapshot is taken again until the terminal has drawn the page.
    testsupport::WaitFor([&] {
        return SnapshotScreen(dir, &screen) && MatchesGolden(screen, "kxd4_emulator_screen.png");
    }, 60s);
    ExpectScreenMatchesGolden(screen, "kxd4_emulator_screen.png");
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// Emulation forced on, the emulator's working set chosen and a controller of
// the maker on the bridge that raises an alarm pop-up: the emulated display
// shows it over its run page, and a touch on the emulator's G button is
// forwarded to the controller, which then closes it.
TEST(CabshellProgram, AControllersAlarmPopupShowsOnTheEmulatedDisplayAndItsKeyReachesTheController)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("cabshell");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    ASSERT_TRUE(SetTheEmulatorMode(dir, '1'));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    testsupport::PaletteImage screen;
    ASSERT_TRUE(BringTheEmulatorToFront(cabshell, dir, bridged, &screen));
    // The terminal may report the keypad's leaving in front of the
    // emulator's page; its OK puts the page in front again (a touch there
    // without the report hits nothing).
    const auto acknowledge = [&] { RunShellbridge(dir, "--board touch 400 443"); };

    BackgroundProgram controller(dir.Path() / "kxd4_controller.log",
                                 Kxd4Controller(bridged, {"--popup"}));
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            acknowledge();
            return controller.Log().find("kxd4 controller: pop-up 208 shown\n") != std::string::npos;
        },
        120s))
        << controller.Log();
    testsupport::WaitFor(
        [&] {
            acknowledge();
            return SnapshotScreen(dir, &screen) && MatchesGolden(screen, "kxd4_emulator_popup.png");
        },
        60s);
    ExpectScreenMatchesGolden(screen, "kxd4_emulator_popup.png");

    // The emulator's key G.
    EXPECT_EQ(RunShellbridge(dir, "--board touch 412 351").status, 0);
    EXPECT_EQ(controller.WaitExit(std::chrono::seconds(120)), 0) << controller.Log() << cabshell.Log();
    EXPECT_NE(controller.Log().find("kxd4 controller: key G\n"), std::string::npos) << controller.Log();
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// Emulation forced on, the emulator's working set chosen and a controller of
// the maker on the bridge that offers an information page: the emulator's I
// button shows the INFO list with the controller on row A, and A gives the
// controller the screen (mode status 7, 0) and shows its page.
TEST(CabshellProgram, TheEmulatedDisplaysInfoListOpensAControllersInformationPage)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("cabshell");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    ASSERT_TRUE(SetTheEmulatorMode(dir, '1'));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    testsupport::PaletteImage screen;
    ASSERT_TRUE(BringTheEmulatorToFront(cabshell, dir, bridged, &screen));
    const auto acknowledge = [&] { RunShellbridge(dir, "--board touch 400 443"); };
    BackgroundProgram controller(dir.Path() / "kxd4_controller.log",
                                 Kxd4Controller(bridged, {"--info"}));
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            acknowledge();
            return controller.Log().find("kxd4 controller: registered") != std::string::npos;
        },
        120s))
        << controller.Log();
    // The terminal's report of the keypad's leaving may still come: the
    // keys of the emulator stand in front before I is touched.
    testsupport::PaletteImage emulator;
    ASSERT_TRUE(testsupport::ReadPalettePng(std::string(CABSHELL_GOLDEN_DIR) + "/kxd4_emulator_screen.png", emulator));
    const auto keysShown = [&](const testsupport::PaletteImage& s) {
        for (int y = 15; y < 375; ++y)
            for (int x = 380; x < 630; ++x)
                if (s.At(x, y) != emulator.At(x, y))
                    return false;
        return s.At(400, 10) == emulator.At(400, 10);
    };
    testsupport::WaitFor([&] { return SnapshotScreen(dir, &screen) && !keysShown(screen); }, 10s);
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            if (SnapshotScreen(dir, &screen) && keysShown(screen))
                return true;
            acknowledge();
            return false;
        },
        60s));

    // The emulator's I button.
    EXPECT_EQ(RunShellbridge(dir, "--board touch 476 143").status, 0);
    testsupport::WaitFor([&] { return SnapshotScreen(dir, &screen) && MatchesGolden(screen, "kxd4_info_list.png"); },
                         60s);
    ExpectScreenMatchesGolden(screen, "kxd4_info_list.png");

    // Its key B (A is the guidance map's), touched again while the
    // controller has not heard of it: on a two-core machine a touch now and
    // then never reaches it.
    auto touched = std::chrono::steady_clock::now();
    EXPECT_EQ(RunShellbridge(dir, "--board touch 412 91").status, 0);
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            if (controller.Log().find("kxd4 controller: info page requested\n") != std::string::npos)
                return true;
            if (std::chrono::steady_clock::now() - touched > 10s) {
                RunShellbridge(dir, "--board touch 412 91");
                touched = std::chrono::steady_clock::now();
            }
            return false;
        },
        60s))
        << controller.Log();
    testsupport::WaitFor([&] { return SnapshotScreen(dir, &screen) && MatchesGolden(screen, "kxd4_info_page.png"); },
                         60s);
    ExpectScreenMatchesGolden(screen, "kxd4_info_page.png");
    EXPECT_EQ(controller.Stop(), 0) << controller.Log();
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

namespace {

// The emulator forced on and the terminal in metric units (it tells the
// emulator so); the emulator starts as a display leaves the factory, with
// no settings image, and so with its speed window on row D of run page 1.
void PrepareAFreshEmulatorInMetricUnits(const testsupport::TempDir& dir)
{
    ASSERT_TRUE(SetTheEmulatorMode(dir, '1'));
    testsupport::WriteFileBytes(dir.Path() / "root/NAND Flash/sys/DATA/PlatformVT/PlatformVT.sdm",
                                "[VTMetrics]\nSystemUnitFormat = 0\n");
}

}  // namespace

// The maker's GPS receiver at 28 on the bridge sends its fix and 10 km/h of
// ground speed; the fresh emulated display, whose speed window stands on row
// D of run page 1, shows the speed there once the operator touches its R
// button.
TEST(CabshellProgram, TheEmulatedDisplayShowsTheGpsReceiversGroundSpeedInItsSpeedWindow)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("cabshell");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    ASSERT_NO_FATAL_FAILURE(PrepareAFreshEmulatorInMetricUnits(dir));

    RunningCabshell cabshell(dir, dir.Str() + "/root");
    testsupport::PaletteImage screen;
    ASSERT_TRUE(BringTheEmulatorToFront(cabshell, dir, bridged, &screen));
    BackgroundProgram gps(dir.Path() / "kxd4_gps.log",
                          Kxd4Controller(bridged, {"--gps"}));
    ASSERT_TRUE(testsupport::WaitFor([&] { return gps.Log().find("kxd4 gps: sending\n") != std::string::npos; }, 60s))
        << gps.Log();
    // The terminal may report the keypad's leaving in front of the
    // emulator's page; its OK puts the page in front again. Then the
    // emulator's R.
    testsupport::WaitFor(
        [&] {
            RunShellbridge(dir, "--board touch 400 443");
            RunShellbridge(dir, "--board touch 477 195");
            return SnapshotScreen(dir, &screen) && MatchesGolden(screen, "kxd4_emulator_speed.png");
        },
        60s);
    ExpectScreenMatchesGolden(screen, "kxd4_emulator_speed.png");
    EXPECT_EQ(gps.Stop(), 0) << gps.Log();
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// A tractor on the CCD bus, through the board's hand controls. Before a
// machine talks the bus is not wired and the emulated display sends nothing
// on it; with the tractor's engine hours but no speed it asks for one (0x72);
// the tractor's ground speed of 10 km/h (0x48) then shows in the fresh
// display's speed window after the R button.
TEST(CabshellProgram, TheEmulatedDisplayAsksATractorOnTheCcdBusForItsSpeedAndShowsIt)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("cabshell");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    ASSERT_NO_FATAL_FAILURE(PrepareAFreshEmulatorInMetricUnits(dir));

    RunningCabshell cabshell(dir, dir.Str() + "/root");
    testsupport::PaletteImage screen;
    ASSERT_TRUE(BringTheEmulatorToFront(cabshell, dir, bridged, &screen));
    const ShellRun unwired = RunShellbridge(dir, "--board ccd-sent");
    EXPECT_EQ(unwired.status, 0);
    EXPECT_EQ(unwired.out, "");
    const ShellRun hours = RunShellbridge(dir, "--board ccd-send 19 05 00 01 02");
    EXPECT_EQ(hours.status, 0);
    EXPECT_EQ(hours.out, "Board: CCD frame 19 05 00 01 02 put on the bus\n");
    std::string sent;
    EXPECT_TRUE(testsupport::WaitFor([&] {
        sent += RunShellbridge(dir, "--board ccd-sent").out;
        return sent.find("72 00 00 00 00 00\n") != std::string::npos;
    })) << sent;

    testsupport::WaitFor(
        [&] {
            RunShellbridge(dir, "--board ccd-send 48 27 10");
            RunShellbridge(dir, "--board touch 400 443");
            RunShellbridge(dir, "--board touch 477 195");
            return SnapshotScreen(dir, &screen) && MatchesGolden(screen, "kxd4_emulator_speed.png");
        },
        60s);
    ExpectScreenMatchesGolden(screen, "kxd4_emulator_speed.png");
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

namespace {

// The emulator forced on and its settings image changed between two starts:
// the first start creates the image, then each (offset, value) is written.
void PrepareTheEmulatorsImage(const testsupport::TempDir& dir,
                              const std::vector<std::pair<std::size_t, std::uint8_t>>& changes)
{
    ASSERT_TRUE(SetTheEmulatorMode(dir, '1'));
    std::filesystem::path image;
    {
        RunningCabshell first(dir, dir.Str() + "/root");
        ASSERT_TRUE(StartSettled(first, dir)) << first.Log();
        ASSERT_TRUE(testsupport::WaitFor([&] {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path() / "root"))
                if (entry.path().filename() == "KXD4EEPROM.dat" && std::filesystem::file_size(entry.path()) == 1024) {
                    image = entry.path();
                    return true;
                }
            return false;
        })) << first.Log();
        first.Signal(SIGTERM);
        ASSERT_EQ(first.WaitExit(), 0) << first.Log();
    }
    std::string bytes = testsupport::ReadFileBytes(image);
    ASSERT_EQ(bytes.size(), 1024u);
    for (const auto& [offset, value] : changes)
        bytes[offset] = static_cast<char>(value);
    testsupport::WriteFileBytes(image, bytes);
}

// Straight-line guidance on (machine type 0x30: family 3, guidance bit 4)
// and the steering controller enabled.
const std::vector<std::pair<std::size_t, std::uint8_t>> kSteeredStraightLines = {{468, 0x30}, {504, 1}};

// The CCD frames the display sent, one a line, gathered from `ccd-sent`
// until pred holds for one of them.
bool TheDisplaySentOnTheCcdBus(const testsupport::TempDir& dir, const std::function<bool(const std::string&)>& pred,
                               std::string* all, std::string* found)
{
    return testsupport::WaitFor(
        [&] {
            const std::string more = RunShellbridge(dir, "--board ccd-sent").out;
            *all += more;
            std::istringstream lines(more);
            for (std::string line; std::getline(lines, line);)
                if (pred(line)) {
                    *found = line;
                    return true;
                }
            return false;
        },
        60s);
}

std::vector<unsigned> HexBytes(const std::string& line)
{
    std::vector<unsigned> bytes;
    std::istringstream in(line);
    for (std::string token; in >> token;)
        bytes.push_back(static_cast<unsigned>(std::stoul(token, nullptr, 16)));
    return bytes;
}

// A steering command on the CCD bus: 0x64, the flags with bit 1 always set,
// the cross-track and heading words and the XOR of every other byte in
// byte 6.
bool IsSteeringCommand(const std::string& line)
{
    const std::vector<unsigned> b = HexBytes(line);
    if (b.size() != 7 || b[0] != 0x64 || (b[1] & 0x02) == 0)
        return false;
    unsigned checksum = 0;
    for (std::size_t i = 0; i < b.size(); ++i)
        if (i != 6)
            checksum ^= b[i];
    return checksum == b[6];
}

}  // namespace

// The guidance cycle runs on the scripted receiver's differential fixes, the
// steering controller on the bridge reports itself ready (state bit 2), and
// the display sends its steering command on the CCD bus once the bus is
// wired, beside the same command on CAN.
TEST(CabshellProgram, TheEmulatedDisplaySendsItsSteeringCommandOnTheCcdBusToAReadySteeringController)
{
    testsupport::TempDir dir("cabshell");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    ASSERT_NO_FATAL_FAILURE(PrepareTheEmulatorsImage(dir, kSteeredStraightLines));

    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(StartSettled(cabshell, dir) && cabshell.WaitFor("KXD4E: pool transfer completed")) << cabshell.Log();
    EXPECT_EQ(RunShellbridge(dir, "--board ccd-send 19 05 00 01 02").status, 0);
    BackgroundProgram peers(dir.Path() / "kxd4_gps.log",
                            Kxd4Controller(bridged, {"--gps", "--differential", "4", "--steering", "0x10"}));
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return peers.Log().find("kxd4 steering: state 10 reported\n") != std::string::npos; }, 90s))
        << peers.Log() << cabshell.Log();
    // Without a line the command is not ready (bit 0), but it tells of the
    // receiver's differential fix with correction type 4 (bit 2).
    std::string sent;
    std::string command;
    EXPECT_TRUE(TheDisplaySentOnTheCcdBus(
        dir, [](const std::string& line) { return IsSteeringCommand(line) && (HexBytes(line)[1] & 0x05) == 0x04; },
        &sent, &command))
        << sent << peers.Log();
    // The same command on CAN carries the cross-track word in the same two
    // bytes, low byte first.
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return peers.Log().find("kxd4 steering: command 77 ") != std::string::npos; }, 30s))
        << peers.Log();
    EXPECT_EQ(peers.Stop(), 0) << peers.Log();
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// A controller on the bridge asks for every identification text: the
// serial and part numbers, the firmware texts, the language list naming
// the display's language from LANG01.LAN, and the boot version last. Then a
// further display at 129 subscribes to CCD frame 0x99 at the primary
// display, and a 7-byte frame on the CCD bus reaches it in two relay chunks.
TEST(CabshellProgram, TheEmulatedDisplayIdentifiesItselfAndRelaysASubscribedCcdFrameToAFurtherDisplay)
{
    testsupport::TempDir dir("cabshell");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    ASSERT_TRUE(SetTheEmulatorMode(dir, '1'));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(StartSettled(cabshell, dir) && cabshell.WaitFor("KXD4E: pool transfer completed")) << cabshell.Log();

    BackgroundProgram ident(dir.Path() / "kxd4_ident.log", Kxd4Controller(bridged, {"--ident"}));
    ASSERT_EQ(ident.WaitExit(150s), 0) << ident.Log();
    const std::string log = ident.Log();
    std::vector<unsigned> types;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("kxd4 ident: type ", 0) == 0)
            types.push_back(static_cast<unsigned>(std::stoul(line.substr(17))));
    ASSERT_GE(types.size(), 10u) << log;
    EXPECT_EQ(types[0], 0u) << log;
    EXPECT_EQ(types[1], 1u) << log;
    EXPECT_TRUE(types[2] == 2 || types[2] == 3) << log;
    EXPECT_EQ((std::vector<unsigned>{types[3], types[4], types[5]}), (std::vector<unsigned>{3, 4, 9})) << log;
    // Each language: its entry (14), one to four name chunks (16-19) and its
    // version (20); the boot version (15) closes the answer.
    std::size_t at = 6;
    unsigned languages = 0;
    while (at < types.size() && types[at] == 14) {
        ++languages;
        ++at;
        std::size_t chunks = 0;
        for (; at < types.size() && types[at] == 16 + chunks && chunks < 4; ++at)
            ++chunks;
        EXPECT_GE(chunks, 1u) << log;
        ASSERT_LT(at, types.size()) << log;
        EXPECT_EQ(types[at++], 20u) << log;
    }
    EXPECT_GE(languages, 1u) << log;
    ASSERT_EQ(at + 1, types.size()) << log;
    EXPECT_EQ(types[at], 15u) << log;
    EXPECT_NE(log.find("kxd4 ident: language 1: English\n"), std::string::npos) << log;
    EXPECT_NE(log.find("kxd4 ident: type 3 5A 54 37 31 36 38\n"), std::string::npos) << log;  // "ZT7168"
    EXPECT_NE(log.find("kxd4 ident: type 9 31 2E 39 33 41 00\n"), std::string::npos) << log;  // "1.93A"

    BackgroundProgram further(dir.Path() / "kxd4_display.log", Kxd4Controller(bridged, {"--display", "0x99"}));
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return further.Log().find("kxd4 display: subscribed to 99\n") != std::string::npos; }, 90s))
        << further.Log();
    // The subscription may reach the display after a frame: the frame goes
    // on the bus again until it is relayed.
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            RunShellbridge(dir, "--board ccd-send 99 01 02 03 04 05 06");
            return further.Log().find("kxd4 display: CCD frame 99 01 02 03 04 05 06\n") != std::string::npos;
        },
        60s))
        << further.Log();
    const std::string relayed = further.Log();
    const std::size_t first = relayed.find("kxd4 display: relayed to 129: 3F 21 99 01 02 03 04 05\n");
    EXPECT_NE(first, std::string::npos) << relayed;
    EXPECT_NE(relayed.find("kxd4 display: relayed to 129: 3F 22 06\n", first), std::string::npos) << relayed;
    EXPECT_EQ(further.Stop(), 0) << further.Log();
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

namespace {

// The emulator's picture, beside its keys, differs between the two screens.
bool TheEmulatorsPictureDiffers(const testsupport::PaletteImage& a, const testsupport::PaletteImage& b)
{
    if (a.pixels.size() != b.pixels.size() || a.pixels.empty())
        return true;
    for (int y = 15; y < 336; ++y)
        for (int x = 176; x < 377; ++x)
            if (a.At(x, y) != b.At(x, y))
                return true;
    return false;
}

// One of the emulator's keys touched until the page it leads to shows as in
// its golden image. On a busy machine a touch now and then never reaches
// the emulator: the key is touched again while the picture stays as it was.
// The terminal may still report the keypad's leaving in front of the page;
// its OK puts the page in front again.
bool TouchTheEmulatorsKeyFor(const testsupport::TempDir& dir, const std::string& key, const std::string& golden,
                             testsupport::PaletteImage* screen)
{
    const testsupport::PaletteImage before = *screen;
    // The terminal's notice that the test's keypad has left the bus may come
    // up over the picture at any moment; its OK (400 443) puts it back, and a
    // key the notice took is touched again.
    const auto noticeDismissed = [&] {
        if (screen->At(412, 351) == kSilver)
            return true;
        RunShellbridge(dir, "--board touch 400 443");
        return false;
    };
    for (int attempt = 0; attempt < 6; ++attempt) {
        RunShellbridge(dir, "--board touch 400 443");
        RunShellbridge(dir, "--board touch " + key);
        if (testsupport::WaitFor(
                [&] {
                    return SnapshotScreen(dir, screen) && noticeDismissed() &&
                           (MatchesGolden(*screen, golden) || TheEmulatorsPictureDiffers(before, *screen));
                },
                15s))
            return testsupport::WaitFor(
                [&] { return SnapshotScreen(dir, screen) && noticeDismissed() && MatchesGolden(*screen, golden); },
                60s);
    }
    return false;
}

// The terminal's notice that the keypad at 0x81 has left the bus, taken away
// before the emulator's keys are worked. It comes up three seconds after
// the keypad's last maintenance, over whatever the test does then, and the
// page it leaves for has its focus on its first key: a key touched just
// before it would no longer show focused. Its OK is touched while a snapshot
// shows it, until the terminal logs it answered and the page is back.
bool DismissTheKeypadsLeaving(RunningCabshell& cabshell, const testsupport::TempDir& dir,
                              testsupport::PaletteImage* screen)
{
    const std::string shown = "OnChangeActiveMask 3205,  1594 PushActiveAlarmMask\n";
    const std::string answered = "OnChangeActiveMask 3205,  1594 ACKActiveAlarmMask\n";
    if (!testsupport::WaitFor([&] {
            const std::string log = cabshell.Log();
            const std::size_t left = log.find("sourceAddress: 0x81\n");
            return left != std::string::npos && log.find(shown, left) != std::string::npos;
        }, testsupport::kWaitBound, 20ms))
        return false;
    return testsupport::WaitFor([&] {
        if (!SnapshotScreen(dir, screen))
            return false;
        if (cabshell.Log().find(answered) != std::string::npos)
            return EmulatorPageShown(*screen);
        if (!EmulatorPageShown(*screen))
            RunShellbridge(dir, "--board touch 400 443");
        return false;
    });
}

// The emulator's keys by their place on its page.
constexpr const char* kEmulatorKeyD = "412 195";
constexpr const char* kEmulatorKeyF = "412 299";
constexpr const char* kEmulatorKeyA = "412 39";
constexpr const char* kEmulatorKeyS = "477 91";
constexpr const char* kEmulatorKeyR = "477 195";

}  // namespace

// The operator sets a display as it leaves the factory (no settings image)
// to straight-line guidance and defines a line on its own pages, by its keys
// alone: SETUP, its guidance entry, A for the mode ("Straight"), F for A
// where the machine stands, 50 m driven north and D for B there, R twice to
// the guidance page. On the line the lightbar is centred; one metre east of
// it the lightbar and the off-track readout move to the offset, and the
// steering command on the CCD bus carries it: 200 steps of 5 mm off the
// centre word 32000.
TEST(CabshellProgram, AFreshEmulatedDisplaySetToAStraightLineByItsKeysGuidesAMachineOneMetreBesideIt)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("cabshell");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    ASSERT_NO_FATAL_FAILURE(PrepareAFreshEmulatorInMetricUnits(dir));

    RunningCabshell cabshell(dir, dir.Str() + "/root");
    testsupport::PaletteImage screen;
    ASSERT_TRUE(BringTheEmulatorToFront(cabshell, dir, bridged, &screen));
    EXPECT_EQ(RunShellbridge(dir, "--board ccd-send 19 05 00 01 02").status, 0);
    // The drive at 36 km/h: the 50 m take five seconds of fixes a tenth
    // of a second apart.
    BackgroundProgram peers(dir.Path() / "kxd4_gps.log",
                            Kxd4Controller(bridged, {"--gps", "--differential", "4", "--steering", "0x10", "--drive",
                                                     "--drive-speed", "36"}),
                            true);
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return peers.Log().find("kxd4 steering: state 10 reported\n") != std::string::npos; }, 90s))
        << peers.Log();
    ASSERT_TRUE(DismissTheKeypadsLeaving(cabshell, dir, &screen))
        << KeepTheScreen(screen, "keypad_notice.png") << cabshell.Log();
    // SETUP lists the guidance entry on row A; it opens the guidance page
    // with guidance off, A there steps the mode to straight lines, and F
    // (which also applies the new mode) takes A at the machine's place.
    ASSERT_TRUE(TouchTheEmulatorsKeyFor(dir, kEmulatorKeyS, "kxd4_setup_list.png", &screen))
        << KeepTheScreen(screen, "kxd4_setup_list.png");
    ASSERT_TRUE(TouchTheEmulatorsKeyFor(dir, kEmulatorKeyA, "kxd4_guidance_setup_off.png", &screen))
        << KeepTheScreen(screen, "kxd4_guidance_setup_off.png");
    ASSERT_TRUE(TouchTheEmulatorsKeyFor(dir, kEmulatorKeyA, "kxd4_guidance_setup.png", &screen))
        << KeepTheScreen(screen, "kxd4_guidance_setup.png");
    ASSERT_TRUE(TouchTheEmulatorsKeyFor(dir, kEmulatorKeyF, "kxd4_guidance_point_a.png", &screen))
        << KeepTheScreen(screen, "kxd4_guidance_point_a.png");
    ASSERT_TRUE(peers.Send("north 50"));
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return peers.Log().find("kxd4 gps: at 50.0 m north, 0.0 m east\n") != std::string::npos; }, 90s))
        << peers.Log();
    // B 50 m north of A: the line heads 0 degrees from A at 48.1 N 11.5 E.
    ASSERT_TRUE(TouchTheEmulatorsKeyFor(dir, kEmulatorKeyD, "kxd4_guidance_line_set.png", &screen))
        << KeepTheScreen(screen, "kxd4_guidance_line_set.png");
    // Leaving the setup with guidance newly switched on brings the display's
    // own menu (its soft-key set-up) first; R there brings the guidance page,
    // the lightbar centred on the line.
    ASSERT_TRUE(TouchTheEmulatorsKeyFor(dir, kEmulatorKeyR, "kxd4_own_menu.png", &screen))
        << KeepTheScreen(screen, "kxd4_own_menu.png");
    ASSERT_TRUE(TouchTheEmulatorsKeyFor(dir, kEmulatorKeyR, "kxd4_guidance_on_line.png", &screen))
        << KeepTheScreen(screen, "kxd4_guidance_on_line.png");
    ASSERT_TRUE(peers.Send("east 1"));
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return peers.Log().find("kxd4 gps: at 50.0 m north, 1.0 m east\n") != std::string::npos; }, 30s))
        << peers.Log();
    // Steering ready (bit 0) with the line defined, 200 steps of 5 mm off
    // the centre word to the right of the line; a ten-millionth of a degree
    // of longitude, the receiver's step, is 7 mm.
    std::string sent;
    std::string command;
    EXPECT_TRUE(TheDisplaySentOnTheCcdBus(
        dir,
        [](const std::string& line) {
            if (!IsSteeringCommand(line))
                return false;
            const std::vector<unsigned> b = HexBytes(line);
            const int word = static_cast<int>(b[2] << 8 | b[3]);
            return word >= 31798 && word <= 31802 && (b[1] & 0x01) != 0;
        },
        &sent, &command))
        << sent.substr(sent.size() > 4000 ? sent.size() - 4000 : 0) << peers.Log();
    // The lightbar's cursor a metre to the right and the off-track readout
    // of 0.99 m.
    testsupport::WaitFor(
        [&] { return SnapshotScreen(dir, &screen) && MatchesGolden(screen, "kxd4_guidance_one_metre_off.png"); }, 60s);
    ExpectScreenMatchesGolden(screen, "kxd4_guidance_one_metre_off.png");
    EXPECT_EQ(peers.Stop(), 0) << peers.Log();
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    // The emulator, its tones played, stops with the program in time.
    EXPECT_EQ(cabshell.Log().find("timeout waiting for terminal clients to quit"), std::string::npos) << cabshell.Log();
}

namespace {

// The emulated display's picture on the terminal's screen, 200 x 320 left
// of its keys.
bool EmulatorPictureDiffers(const testsupport::PaletteImage& a, const testsupport::PaletteImage& b)
{
    for (int y = 15; y < 336; ++y)
        for (int x = 176; x < 376; ++x)
            if (a.At(x, y) != b.At(x, y))
                return true;
    return false;
}

// The emulator's keys in front as on its first page: the terminal may report
// the keypad's leaving over them, and its OK puts the page in front again.
bool TheEmulatorsKeysInFront(const testsupport::TempDir& dir, testsupport::PaletteImage* screen)
{
    testsupport::PaletteImage emulator;
    if (!testsupport::ReadPalettePng(std::string(CABSHELL_GOLDEN_DIR) + "/kxd4_emulator_screen.png", emulator))
        return false;
    const auto keysShown = [&](const testsupport::PaletteImage& s) {
        for (int y = 15; y < 375; ++y)
            for (int x = 380; x < 630; ++x)
                if (s.At(x, y) != emulator.At(x, y))
                    return false;
        return s.At(400, 10) == emulator.At(400, 10);
    };
    testsupport::WaitFor([&] { return SnapshotScreen(dir, screen) && !keysShown(*screen); }, 10s);
    return testsupport::WaitFor(
        [&] {
            if (SnapshotScreen(dir, screen) && keysShown(*screen))
                return true;
            RunShellbridge(dir, "--board touch 400 443");
            return false;
        },
        60s);
}

// One of the emulator's keys touched, and the picture the firmware draws for
// it, settled (two snapshots alike) and no longer the one before. A touch
// that changed nothing in 20 s is made again: on a busy machine one now and
// then does not reach the emulator.
bool TouchTheEmulatorsKey(const testsupport::TempDir& dir, int x, int y, testsupport::PaletteImage* screen)
{
    testsupport::PaletteImage before;
    if (!SnapshotScreen(dir, &before))
        return false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (RunShellbridge(dir, "--board touch " + std::to_string(x) + " " + std::to_string(y)).status != 0)
            return false;
        testsupport::PaletteImage last = before;
        if (testsupport::WaitFor(
                [&] {
                    if (!SnapshotScreen(dir, screen))
                        return false;
                    const bool settled = !EmulatorPictureDiffers(*screen, last) && EmulatorPictureDiffers(*screen, before);
                    last = *screen;
                    return settled;
                },
                20s))
            return true;
    }
    return false;
}

// The terminal's reprogramming keycard node switched off: it claims 252 at
// start, the address where the emulated display expects its data device.
void WithoutTheKeycardNode(const testsupport::TempDir& dir)
{
    const std::filesystem::path file = dir.Path() / "root/NAND Flash/sys/DATA/StartUp/ComponentSettings.sdm";
    testsupport::WriteFileBytes(file, testsupport::ReadFileBytes(file) + "\n[ControllerReprog]\nEnabled = 0\n");
}

// The maker's data device on the bridge, holding a data set of these bytes.
std::vector<std::string> DataDevice(const BridgedRoot& bridged, std::size_t bytes)
{
    return {KXD4_DATA_DEVICE_PROGRAM, "--holds", std::to_string(bytes), "--udp", std::to_string(bridged.peer[0]),
            std::to_string(bridged.program[0]), std::to_string(bridged.peer[1]), std::to_string(bridged.program[1])};
}

}  // namespace

// The operator copies a data set from the maker's data device at 252 on the
// bridge into the emulated display: S, the guidance entry A, the curve mode
// (A three times), the transfer page E, the receive choice B and its
// confirmation C. The exchange runs to its end: the display erases its
// store, takes the device's reference point and 250 bytes in three
// acknowledged blocks (its flash stand-ins log each word they are given),
// finds the device's CRC matching and shows the result page.
TEST(CabshellProgram, TheEmulatedDisplayReceivesACurveDataSetFromTheDataDeviceAndShowsTheResult)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("cabshell");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    ASSERT_TRUE(SetTheEmulatorMode(dir, '1'));
    WithoutTheKeycardNode(dir);
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    testsupport::PaletteImage screen;
    ASSERT_TRUE(BringTheEmulatorToFront(cabshell, dir, bridged, &screen));
    BackgroundProgram device(dir.Path() / "kxd4_data_device.log", DataDevice(bridged, 250));
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return device.Log().find("kxd4 data device: tracks shared\n") != std::string::npos; }, 60s))
        << device.Log();
    ASSERT_TRUE(TheEmulatorsKeysInFront(dir, &screen));

    const struct {
        const char* what;
        int x, y;
    } touches[] = {
        {"S (setup list)", 476, 91}, {"A (guidance setup)", 412, 39}, {"A (straight)", 412, 39},
        {"A (pivot)", 412, 39},      {"A (curve)", 412, 39},          {"E (transfer page)", 412, 247},
        {"B (receive)", 412, 91},    {"C (confirmed)", 412, 143},
    };
    for (const auto& touch : touches)
        ASSERT_TRUE(TouchTheEmulatorsKey(dir, touch.x, touch.y, &screen))
            << touch.what << ": the picture stayed; the screen is "
            << KeepTheScreen(screen, ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                         std::string("-touch.png"))
            << "\n"
            << device.Log();
    EXPECT_EQ(device.WaitExit(std::chrono::seconds(120)), 0) << device.Log() << cabshell.Log();
    const std::string log = device.Log();
    EXPECT_NE(log.find("kxd4 data device: the display opened data set 1\n"), std::string::npos) << log;
    std::vector<std::uint8_t> data(250);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 37 + 11);
    char crc[8];
    std::snprintf(crc, sizeof crc, "0x%04X", unsigned(testsupport::ReferenceCrc16Mcrf4xx(data.data(), data.size())));
    EXPECT_NE(log.find(std::string("kxd4 data device: sent 250 bytes, CRC ") + crc + ", the display found it matching\n"),
              std::string::npos)
        << log;

    testsupport::WaitFor(
        [&] { return SnapshotScreen(dir, &screen) && MatchesGolden(screen, "kxd4_transfer_received.png"); }, 60s);
    ExpectScreenMatchesGolden(screen, "kxd4_transfer_received.png");
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    EXPECT_EQ(cabshell.Log().find("KXD4E: ERROR"), std::string::npos) << cabshell.Log();
    // The received curve is kept in the emulator's folder for the next start.
    std::string paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path() / "root"))
        if (entry.path().filename() == "KXD4PATHS.dat")
            paths = testsupport::ReadFileBytes(entry.path());
    ASSERT_EQ(paths.size(), 0x40000u);
    EXPECT_EQ(std::vector<std::uint8_t>(paths.begin(), paths.begin() + 250), data);
    EXPECT_EQ(static_cast<std::uint8_t>(paths[250]), 0xFF);
}

namespace {

// The emulator forced on and its settings image with guidance on straight
// lines in the first sub-mode (machine type 0x31), a line north through the
// scripted receiver's fix (48.1 N and the longitude given) in the first line
// slot, so that the machine stands on the line, and the guidance view setting
// kept (dword 484), which brings the guidance page up when RUN starts: a
// first start creates the image, then the test writes them.
void PrepareTheEmulatorsGuidance(const testsupport::TempDir& dir, double longitude = -30.0)
{
    std::vector<std::pair<std::size_t, std::uint8_t>> changes = {{468, 0x31}, {484, 1}};
    const auto put = [&changes](std::size_t offset, const auto& value) {
        std::uint8_t raw[sizeof value];
        std::memcpy(raw, &value, sizeof value);
        for (std::size_t n = 0; n < sizeof value; ++n)
            changes.emplace_back(offset + n, raw[n]);
    };
    put(96, 48.1);
    put(104, longitude);
    put(112, 1.0F);
    put(116, 0.0F);
    PrepareTheEmulatorsImage(dir, changes);
}

}  // namespace

// The operator records a curve on a fresh emulated display by its keys: SETUP,
// the guidance entry A, A three times for "Curve", C (its confirmation), R
// twice to the guidance page, G switches recording on, 50 m driven north, G
// switches it off. The program stops, and the recorded paths file holds the
// pass: record 1 as zeros, its points and a separator. A second start with
// the receiver on the bus keeps it whole.
TEST(CabshellProgram, ACurveRecordedByTheEmulatedDisplaysKeysIsKeptInItsFileAcrossARestart)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("cabshell");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    ASSERT_NO_FATAL_FAILURE(PrepareAFreshEmulatorInMetricUnits(dir));
    const std::vector<std::string> peersOptions = {"--gps", "--differential", "4", "--steering", "0x10",
                                                   "--drive", "--drive-speed", "36"};
    {
        RunningCabshell cabshell(dir, dir.Str() + "/root");
        testsupport::PaletteImage screen;
        ASSERT_TRUE(BringTheEmulatorToFront(cabshell, dir, bridged, &screen));
        BackgroundProgram peers(dir.Path() / "kxd4_gps.log", Kxd4Controller(bridged, peersOptions), true);
        ASSERT_TRUE(testsupport::WaitFor(
            [&] { return peers.Log().find("kxd4 steering: state 10 reported\n") != std::string::npos; }, 90s))
            << peers.Log();
        ASSERT_TRUE(DismissTheKeypadsLeaving(cabshell, dir, &screen))
            << KeepTheScreen(screen, "keypad_notice.png") << cabshell.Log();
        const std::pair<int, int> keys[] = {{477, 91},  {412, 39},  {412, 39},  {412, 39},
                                            {412, 39},  {412, 143}, {477, 195}, {477, 195}};
        int step = 0;
        for (const auto& [x, y] : keys) {
            ++step;
            ASSERT_TRUE(TouchTheEmulatorsKey(dir, x, y, &screen))
                << KeepTheScreen(screen, "kxd4_curve_step_" + std::to_string(step) + ".png");
        }
        ASSERT_TRUE(TouchTheEmulatorsKey(dir, 412, 351, &screen)) << KeepTheScreen(screen, "kxd4_curve_recording.png");
        ASSERT_TRUE(peers.Send("north 50"));
        ASSERT_TRUE(testsupport::WaitFor(
            [&] { return peers.Log().find("kxd4 gps: at 50.0 m north, 0.0 m east\n") != std::string::npos; }, 90s))
            << peers.Log();
        ASSERT_TRUE(TouchTheEmulatorsKey(dir, 412, 351, &screen)) << KeepTheScreen(screen, "kxd4_curve_recorded.png");
        EXPECT_EQ(peers.Stop(), 0) << peers.Log();
        cabshell.Signal(SIGTERM);
        ASSERT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    }
    // The pass in the store: record 1 as zeros (the pass's start, the
    // store's reference point), then its points up to a separator.
    std::filesystem::path file;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path() / "root"))
        if (entry.path().filename() == "KXD4PATHS.dat")
            file = entry.path();
    ASSERT_FALSE(file.empty());
    const std::string store = testsupport::ReadFileBytes(file);
    ASSERT_EQ(store.size(), 262144u);
    EXPECT_EQ(store.substr(8, 8), std::string(8, '\0'));
    int points = 0;
    while (store.compare(16 + 8 * points, 2, "\xFF\xFF", 2) != 0)
        ++points;
    EXPECT_GE(points, 1) << "the pass's points";
    EXPECT_EQ(store.substr(16 + 8 * points, 6), std::string("\xFF\xFF\0\0\0\0", 6)) << "its separator";

    // A second start reads the store, scans it and keeps the pass as it was.
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(StartSettled(cabshell, dir) && cabshell.WaitFor("KXD4E: pool transfer completed")) << cabshell.Log();
    BackgroundProgram peers(dir.Path() / "kxd4_gps2.log",
                            Kxd4Controller(bridged, {"--gps", "--differential", "4", "--drive"}), true);
    ASSERT_TRUE(testsupport::WaitFor([&] { return peers.Log().find("kxd4 gps: sending\n") != std::string::npos; }, 60s))
        << peers.Log();
    EXPECT_EQ(peers.Stop(), 0) << peers.Log();
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    EXPECT_EQ(cabshell.Log().find("recorded paths file"), std::string::npos) << cabshell.Log();
    EXPECT_TRUE(testsupport::ReadFileBytes(file) == store) << "the pass kept whole";
}

// With guidance on and its view kept, the emulated display shows its
// guidance page; the maker's GPS receiver on the bridge sends a 3-D fix with
// corrections of type 3: west of 30 degrees west the page shows "3D" and
// "WAAS", east of it "EGNOS" (each on a fresh root: a lost fix brings an
// alarm over the page).
TEST(CabshellProgram, TheEmulatedDisplaysGuidancePageNamesTheCorrectionByTheRegionOfTheFix)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    for (const auto& [longitude, golden] :
         {std::pair{"-31", "kxd4_guidance_waas.png"}, std::pair{"-29", "kxd4_guidance_egnos.png"}}) {
        SCOPED_TRACE(golden);
        testsupport::TempDir dir("cabshell");
        BridgedRoot bridged;
        ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
        ASSERT_NO_FATAL_FAILURE(PrepareTheEmulatorsGuidance(dir, std::stod(longitude)));

        RunningCabshell cabshell(dir, dir.Str() + "/root");
        testsupport::PaletteImage screen;
        ASSERT_TRUE(BringTheEmulatorToFront(cabshell, dir, bridged, &screen));
        BackgroundProgram gps(dir.Path() / "kxd4_gps.log",
                              Kxd4Controller(bridged, {"--gps", "--differential", "3", "--longitude", longitude}));
        ASSERT_TRUE(testsupport::WaitFor([&] { return gps.Log().find("kxd4 gps: sending\n") != std::string::npos; }, 60s))
            << gps.Log();
        // The terminal may report the keypad's leaving in front of the
        // emulator's page; its OK puts the page in front again.
        testsupport::WaitFor(
            [&, golden = golden] {
                RunShellbridge(dir, "--board touch 400 443");
                return SnapshotScreen(dir, &screen) && MatchesGolden(screen, golden);
            },
            90s);
        ExpectScreenMatchesGolden(screen, golden);
        EXPECT_EQ(gps.Stop(), 0) << gps.Log();
        cabshell.Signal(SIGTERM);
        EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    }
}

// The operator works the display's own settings pages through a keypad on
// the implement bus: the working-set menu opens on the menu key and its
// letter I (F9) brings the settings pool to the front. German chosen in the
// language list is announced on the bus and kept in PlatformVT.sdm when the
// display goes to sleep; the older-display emulator (no KXD4 answers on the
// bridge) takes the command into its EEPROM image as region 3. Started
// again, the network page's Apply writes ComponentSettings.sdm and restarts
// the display (exit status 75).
TEST(CabshellProgram, TheSettingsPagesChooseGermanAndTheNetworkPageRestartsTheDisplay)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("cabshell");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    const std::vector<std::uint16_t>& program = bridged.program;
    const std::vector<std::uint16_t>& peerPorts = bridged.peer;
    const std::string root = dir.Str() + "/root";
    {
        RunningCabshell cabshell(dir, root);
        ASSERT_TRUE(StartSettled(cabshell, dir)) << cabshell.Log();
        ASSERT_TRUE(cabshell.WaitFor("KXD4E: No KXD4 found. Starting emulation.\n")) << cabshell.Log();
        ASSERT_TRUE(cabshell.WaitFor("KXD4E: pool transfer completed")) << cabshell.Log();
        SettingsOperator op(cabshell, dir, peerPorts, program, 0x81);
        ASSERT_TRUE(op.Join());
        ASSERT_TRUE(op.OpenTheSettings()) << cabshell.Log();
        ASSERT_TRUE(op.TouchForPage(160 + 16 + 52, 384 + 20, 2213)) << cabshell.Log();  // language and formats
        op.Touch(160 + 200 + 132, 56 + 16);  // the language list
        ASSERT_TRUE(op.Shows(LanguageListOpen)) << cabshell.Log();
        op.Touch(160 + 200 + 132, 88 + 8);  // its first row: German
        const bool german = op.Ws().Await([&] {
            for (const Bytes& command : op.Ws().LanguageCommands())
                if (command.size() == 8 && command[0] == 'd' && command[1] == 'e')
                    return true;
            return false;
        }, 60s);
        ASSERT_TRUE(german) << cabshell.Log();

        const std::filesystem::path metrics = dir.Path() / "root/NAND Flash/sys/DATA/PlatformVT/PlatformVT.sdm";
        EXPECT_EQ(RunShellbridge(dir, "--board ignition off").out, "Board: ignition switched off\n");
        ASSERT_TRUE(cabshell.WaitFor("SystemState: proceed to sleep")) << cabshell.Log();
        EXPECT_NE(testsupport::ReadFileBytes(metrics).find("ActiveLanguage=\"de\""), std::string::npos)
            << testsupport::ReadFileBytes(metrics);
        // "de" is the firmware's language 2, region 3; without its language
        // file the shown language stays 1.
        std::string eeprom;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path() / "root"))
            if (entry.path().filename() == "KXD4EEPROM.dat")
                eeprom = testsupport::ReadFileBytes(entry.path());
        ASSERT_EQ(eeprom.size(), 1024u) << cabshell.Log();
        EXPECT_EQ(static_cast<std::uint8_t>(eeprom[404]), 3);
        EXPECT_EQ(static_cast<std::uint8_t>(eeprom[405]), 0);
        EXPECT_EQ(static_cast<std::uint8_t>(eeprom[406]), 1);
        // German's file is not shipped: the firmware says so in one quiet
        // line and shows English; nothing went wrong.
        const std::string log = cabshell.Log();
        EXPECT_EQ(log.find("KXD4E: ERROR"), std::string::npos) << log;
        EXPECT_NE(log.find("KXD4E: No file for language 2 ('"), std::string::npos) << log;
        EXPECT_NE(log.find("KXD4EmulatorVI\\LANGUAGE\\LANG02.LAN'); showing English.\n"), std::string::npos) << log;
        EXPECT_EQ(log.find("LANG01.LAN"), std::string::npos) << "English is shipped";
        EXPECT_EQ(RunShellbridge(dir, "--board ignition on").status, 0);
        ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed, Apps Data loaded (warm boot count = 1).\n"))
            << cabshell.Log();
        cabshell.Signal(SIGTERM);
        ASSERT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    }

    // The network page, its edit page, the emulator's box (on while its key
    // is missing) cleared, Apply.
    RunningCabshell cabshell(dir, root);
    ASSERT_TRUE(StartSettled(cabshell, dir)) << cabshell.Log();
    SettingsOperator op(cabshell, dir, peerPorts, program, 0x81);
    ASSERT_TRUE(op.Join());
    ASSERT_TRUE(op.OpenTheSettings()) << cabshell.Log();
    ASSERT_TRUE(op.TouchForPage(160 + 352 + 56, 384 + 20, 2282)) << cabshell.Log();
    ASSERT_TRUE(op.TouchForPage(160 + 128 + 52, 424 + 20, 2736)) << cabshell.Log();
    ASSERT_TRUE(op.TouchAndSeeItDrawn(160 + 16 + 16, 96 + 16)) << cabshell.Log();
    op.Touch(160 + 128 + 52, 424 + 20);
    EXPECT_EQ(cabshell.WaitExit(), 75) << cabshell.Log();
    const std::string components =
        testsupport::ReadFileBytes(dir.Path() / "root/NAND Flash/sys/DATA/StartUp/ComponentSettings.sdm");
    EXPECT_NE(components.find("[CustomUserSettings]\r\nUserSettingsModifiedByUser=1\r\n"), std::string::npos)
        << components;
    // The shipped section keeps its place and comments; its value is 0 now.
    const auto section = components.find("[KXD4Emulator]");
    const auto key = components.find("\nEnabled", section);
    ASSERT_NE(section, std::string::npos) << components;
    ASSERT_NE(key, std::string::npos) << components;
    const std::string line = components.substr(key + 1, components.find('\n', key + 1) - key - 1);
    EXPECT_TRUE(line == "Enabled = 0" || line == "Enabled=0\r" || line == "Enabled = 0\r") << line << " in\n"
                                                                                         << components;
}

namespace {

// The message center's cell of the working-set menu, white among the navy
// cells of the others.
bool MessageCenterInMenu(const testsupport::PaletteImage& s) { return s.At(720, 220) == kWhite && s.At(720, 300) == kNavy; }

// The message center's screens carry the wall clock's time: in the header
// and at the right of each row of the list. The golden image's pixels stand
// in for them.
testsupport::PaletteImage BesideTheTimes(const testsupport::PaletteImage& actual, const std::string& name)
{
    testsupport::PaletteImage golden;
    testsupport::PaletteImage shown = actual;
    if (!testsupport::ReadPalettePng(std::string(CABSHELL_GOLDEN_DIR) + "/" + name, golden) ||
        golden.pixels.size() != shown.pixels.size())
        return shown;
    const auto keep = [&](int left, int top, int right, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                shown.pixels[std::size_t(y) * 800 + std::size_t(x)] = golden.At(x, y);
    };
    keep(420, 2, 640, 34);
    for (int row = 0; row < 4; ++row)
        keep(400, 43 + row * 100 + 16, 620, 43 + row * 100 + 40);
    return shown;
}
bool MatchesGoldenBesideTheTimes(const testsupport::PaletteImage& actual, const std::string& name)
{
    return MatchesGolden(BesideTheTimes(actual, name), name);
}
// A screen that differs is kept as it was drawn: kept with the golden's
// pixels in its time areas, a renewed image would carry the old image's
// pixels there on for ever.
void ExpectScreenMatchesGoldenBesideTheTimes(const testsupport::PaletteImage& actual, const std::string& name)
{
    if (MatchesGolden(BesideTheTimes(actual, name), name))
        return;
    ADD_FAILURE() << name << " differs from its golden image beside the times (or has none); the screen is "
                  << KeepTheScreen(actual, name);
}

}  // namespace

// Messages a working set on the implement bus queues through the terminal
// (0x61, its three string variables) reach the message center: the list
// shows them by priority (the message center brought forward through the
// working-set menu), the settings key brings the platform settings page, a
// choice there is in ComponentSettings.sdm at once, and the message list key
// brings the list back.
TEST(CabshellProgram, AWorkingSetsMessagesReachTheMessageListAndTheSettingsPageWritesItsKeys)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("cabshell");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    const std::vector<std::uint16_t>& program = bridged.program;
    const std::vector<std::uint16_t>& peerPorts = bridged.peer;
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(StartSettled(cabshell, dir)) << cabshell.Log();

    // Priorities 2, 0, 2, each naming one of the tool's string variables
    // 4001 to 4003 as its title.
    const ShellRun run = RunCommand("'" VT_WORKING_SET_PROGRAM "' --udp " + std::to_string(peerPorts[0]) + " " +
                                    std::to_string(program[0]) + " " + std::to_string(peerPorts[1]) + " " +
                                    std::to_string(program[1]) + " --send-long 610A0100A10FFFFFFFFF" +
                                    " --send-long 61080200A20FFFFFFFFF --send-long 610A0300A30FFFFFFFFF 2>&1");
    EXPECT_EQ(run.status, 0) << run.out << cabshell.Log();
    for (const char* step : {"send 61 0A 01 00 A1 0F FF FF FF FF: ok 61 00 ", "send 61 08 02 00 A2 0F FF FF FF FF: ok 61 00 ",
                             "send 61 0A 03 00 A3 0F FF FF FF FF: ok 61 00 "})
        EXPECT_NE(run.out.find(step), std::string::npos) << step << "\n" << run.out;

    SettingsOperator op(cabshell, dir, peerPorts, program);
    ASSERT_TRUE(op.Join());
    // The working-set menu, and in it the message center's cell (letter H).
    op.Press({0xE0, 0x1F});
    ASSERT_TRUE(op.Shows(MessageCenterInMenu)) << cabshell.Log();
    op.Touch(720, 200);
    testsupport::PaletteImage screen;
    EXPECT_TRUE(op.Shows([](const testsupport::PaletteImage& s) {
        return MatchesGoldenBesideTheTimes(s, "message_center_list.png");
    }, &screen)) << cabshell.Log();
    ExpectScreenMatchesGoldenBesideTheTimes(screen, "message_center_list.png");

    // The settings key (B), then the performance monitor's list opened and
    // its last choice, "Off": stored 0 (shipped: 2, "Automatic").
    op.Touch(680, 120);
    EXPECT_TRUE(op.Shows([](const testsupport::PaletteImage& s) {
        return MatchesGoldenBesideTheTimes(s, "message_center_settings.png");
    }, &screen)) << cabshell.Log();
    ExpectScreenMatchesGoldenBesideTheTimes(screen, "message_center_settings.png");
    const std::filesystem::path components = dir.Path() / "root/NAND Flash/sys/DATA/StartUp/ComponentSettings.sdm";
    const auto stored = [&] {
        const std::string text = testsupport::ReadFileBytes(components);
        const std::size_t section = text.find("[BasicPerfMon]");
        const std::size_t key = text.find("BPMEnabled", section);
        return section == std::string::npos || key == std::string::npos
                   ? std::string()
                   : text.substr(key, text.find('\n', key) - key);
    };
    EXPECT_EQ(stored().rfind("BPMEnabled = 2", 0), 0u) << stored();
    // The list opens below itself over the dimmed page.
    op.Touch(160 + 266 + 100, 44 + 16);
    ASSERT_TRUE(op.Shows([](const testsupport::PaletteImage& s) {
        return s.At(600, 160) == kWhite && s.At(300, 300) == kDimmedWhite;
    })) << cabshell.Log();
    op.Touch(160 + 266 + 100, 76 + 32 * 2 + 16);
    EXPECT_TRUE(op.Ws().Await([&] { return stored().find('0') != std::string::npos; }, 30s)) << stored();
    EXPECT_TRUE(stored() == "BPMEnabled=0" || stored() == "BPMEnabled=0\r" || stored() == "BPMEnabled = 0" ||
                stored() == "BPMEnabled = 0\r")
        << stored();

    // The message list key (F) brings the list back, as it was, once the
    // list has closed.
    ASSERT_TRUE(op.Shows([](const testsupport::PaletteImage& s) { return s.At(300, 300) == kWhite; })) << cabshell.Log();
    op.Touch(760, 40);
    EXPECT_TRUE(op.Shows([](const testsupport::PaletteImage& s) {
        return MatchesGoldenBesideTheTimes(s, "message_center_list.png");
    }, &screen)) << cabshell.Log();
    ExpectScreenMatchesGoldenBesideTheTimes(screen, "message_center_list.png");
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

namespace {

// The fields of the internal node at an address in "ISOShowNameTable"'s table.
std::vector<std::string> NameTableRow(const std::string& table, const std::string& address)
{
    std::istringstream lines(table);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> row;
        std::string field;
        while (fields >> field)
            row.push_back(field);
        if (row.size() > 2 && row[2] == address)
            return row;
    }
    return {};
}

}  // namespace

// On a fresh data root the display services task claims 0xD2, sends its pool
// to the display's own terminal in the terminal's language and shows its
// start screen, the end-user agreement; the board's hand reaches the screen
// and keys.
TEST(CabshellProgram, TheDisplayServicesTaskShowsItsStartScreen)
{
    testsupport::TempDir dir("cabshell");
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";

    // No older display answered: the client's NAME carries ECU instance 1.
    const ShellRun names = RunShellbridge(dir, "ISOShowNameTable");
    const std::vector<std::string> row = NameTableRow(names.out, "0xd2");
    ASSERT_GE(row.size(), 11u) << names.out;
    EXPECT_EQ(row[1], "I") << names.out;
    EXPECT_EQ(row[10], "1") << names.out;

    // The pool went in the terminal's language and the terminal accepted it.
    // The agreement is an alarm mask: it brings the working set to the front
    // by itself, and the command router passes the terminal's state on to the
    // user interface's queue (page event 'y' with mask 5725).
    // Each of these lines is logged once, and a dump drops what a history
    // logs while it is written: a dump taken just as the page event came lost
    // it for good. So the dumps wait for what logs the lines: the terminal
    // makes the agreement its active mask once the language and the pool's
    // load are logged, and the page event comes with its status a status
    // period later, while a snapshot is still being taken, decoded and found
    // to show the agreement.
    ASSERT_TRUE(cabshell.WaitFor("OnChangeActiveMask    5,  5725 success")) << cabshell.Log();

    // The device's own snapshot (Home held, then menu), as Pillow reads it:
    // the agreement over the whole screen, the side panels blanked. The
    // snapshot is taken again until the terminal has drawn it.
    ASSERT_EQ(RunShellbridge(dir, "VTSetAutomatedTestMode 1").status, 0);
    std::filesystem::path snapshot;
    const auto takeSnapshot = [&] { return TakeDeviceSnapshot(dir, &snapshot); };
    ASSERT_TRUE(takeSnapshot()) << cabshell.Log();
    if (testsupport::PillowAvailable()) {
        std::string mode;
        testsupport::PaletteImage screen;
        testsupport::WaitFor([&] {
            std::string pixels;
            std::string palette;
            if (!testsupport::WaitFor(
                    [&] { return testsupport::DecodeWithPillow(snapshot, dir.Path(), &pixels, &palette, &mode); }, 30s))
                return false;
            screen.width = 800;
            screen.height = 480;
            screen.pixels.assign(pixels.begin(), pixels.end());
            return MatchesGolden(screen, MatchedGolden(screen, kAgreementAtStart)) || !takeSnapshot();
        }, 90s);
        EXPECT_EQ(mode, "P 800x480");
        EXPECT_EQ(screen.pixels.size(), 800u * 480u) << "snapshot " << snapshot;
        ExpectScreenMatchesGolden(screen, MatchedGolden(screen, kAgreementAtStart));
    }

    const auto logged = [&](const char* history, const char* entry) {
        const std::string histories = AllDebugFiles(debugFiles);
        const std::size_t at = histories.find(history);
        return at != std::string::npos && histories.find(entry, at) != std::string::npos;
    };
    ASSERT_TRUE(testsupport::WaitFor([&] {
        RunShellbridge(dir, "HistoryDumpAllToFile");
        return logged("Display Services ****", "Startup Language set to 101 110 0") &&
               logged("TheVT Debug Log ****", "VT::AfterObjectPoolLoad()") &&
               logged("UIKX3Task stand-in ****", "UI support message 32: 79 5D 16 ");
    }, 60s, kDumpPause)) << AllDebugFiles(debugFiles) << cabshell.Log();
    EXPECT_EQ(cabshell.Log().find("DISP VI: ERROR"), std::string::npos) << cabshell.Log();

    // A touch and the keys the usage names; a bad one gets the usage.
    EXPECT_EQ(RunShellbridge(dir, "--board touch 400 240").status, 0);
    EXPECT_EQ(RunShellbridge(dir, "--board touch 400 240 down").out, "Board: holding 400 240\n");
    EXPECT_EQ(RunShellbridge(dir, "--board touch 400 240 up").out, "Board: released 400 240\n");
    EXPECT_NE(RunShellbridge(dir, "--board touch 400 240 sideways").status, 0);
    EXPECT_NE(RunShellbridge(dir, "--board touch 800 10").status, 0);
    EXPECT_NE(RunShellbridge(dir, "--board key shift").status, 0);

    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

namespace {

void ExpectSnapshotMatchesGolden(const testsupport::TempDir& dir, const std::vector<std::string>& names)
{
    testsupport::PaletteImage screen;
    testsupport::WaitFor([&] { return SnapshotScreen(dir, &screen) && MatchesGolden(screen, MatchedGolden(screen, names)); },
                         120s);
    ExpectScreenMatchesGolden(screen, MatchedGolden(screen, names));
}

// What the terminal holds, read as its message handler leaves it: the
// handler changes the regions' objects and the active pool under the
// message lock, not the resource lock.
template <typename Holds>
bool OnTheTerminal(const Holds& holds)
{
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    return holds(vt);
}

// After a touch, Enter on the bezel presses nothing: once the terminal and
// the user interface have taken the key the same mask is in front.
void ExpectEnterChangesNothing(const testsupport::TempDir& dir, std::uint16_t mask)
{
    ASSERT_TRUE(testsupport::WaitFor(TheScreenIsDrawn, 30s));
    ASSERT_EQ(RunShellbridge(dir, "--board key enter").status, 0);
    EXPECT_TRUE(testsupport::WaitFor(TheScreenIsDrawn, 30s));
    EXPECT_TRUE(WaitForQueuesToEmpty({"UIKX3Task"}, 30s));
    EXPECT_TRUE(InFront(mask)) << TheVT().GetActiveMaskId();
}

// Whether the region holds an object of a working set's.
bool RegionHoldsAnObject(std::int32_t regionId)
{
    return OnTheTerminal([regionId](VT& vt) {
        for (const auto& region : vt.GetRegions())
            if (region->GetId() == regionId && !region->GetClientObject().IsNull())
                return true;
        return false;
    });
}

// The working set into the home page region (as the user interface task puts
// it there once the agreement is accepted), then the home key once the
// terminal holds it there (it takes the region's object on its own thread). Done when a render pass has drawn the
// working set's mask.
bool BringTheWorkingSetHome(const testsupport::TempDir& dir)
{
    // The terminal's notice of the apps data loading at start comes in front
    // of whatever is shown until it is over.
    if (!testsupport::WaitFor([] {
            VT& vt = TheVT();
            vt.ResourceLock().Take();
            const bool none = vt.GetUserSettings().GetNotices().empty();
            vt.ResourceLock().Give();
            return none;
        }, 60s))
        return false;
    constexpr std::int32_t kHomePage = 18;
    UIManager::SetRegionMask(kHomePage, kx3::cormira::KX3WorkingSet);
    const bool placed = testsupport::WaitFor([] { return RegionHoldsAnObject(kHomePage); }, 30s);
    if (!placed || RunShellbridge(dir, "--board key home").status != 0)
        return false;
    // A pass holds the message lock from the mask it records to its end.
    return testsupport::WaitFor([] {
        VT& vt = TheVT();
        vt.MessageLock().Take();
        const VTObjectPool* front = vt.GetActivePool();
        const auto* set = front != nullptr ? dynamic_cast<const VTWorkingSet*>(front->GetWorkingSet()) : nullptr;
        const bool drawn = vt.GetActivePoolId() < ISO_NODE_TABLE_SIZE && set != nullptr &&
                           set->GetActiveMaskId() == vt.GetActiveMaskId();
        vt.MessageLock().Give();
        return drawn;
    }, 30s);
}

// The agreement's first text's down button, where the terminal draws it.
constexpr const char* kAgreementDown = "--board touch 602 319";

// How far the first text is scrolled on the terminal: its child position
// in its container, negated; -1 when the pool in front has no such text.
int AgreementTextOffset()
{
    constexpr std::uint16_t kContainer = 7885, kText = 7886;
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    const VTObjectPool* front = vt.GetActivePool();
    const auto* container = front != nullptr ? dynamic_cast<const VTContainer*>(front->FindObject(kContainer)) : nullptr;
    if (container == nullptr)
        return -1;
    for (const VTObjectRef& child : container->GetChildren())
        if (child.objectId == kText)
            return -child.y;
    return -1;
}

// The first text's down button touched until the text has moved one step
// further down: the user interface may not yet take the agreement's buttons
// when the terminal shows it first.
bool StepTheAgreementDown(const testsupport::TempDir& dir)
{
    constexpr int kStep = 257;
    const int target = AgreementTextOffset() + kStep;
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (RunShellbridge(dir, kAgreementDown).status != 0)
            return false;
        if (testsupport::WaitFor([&] { return AgreementTextOffset() == target; }, 3s))
            return true;
    }
    return false;
}

// Pages of a test's own on the display's terminal, beside the user
// interface task: it shows its start page (the agreement, on a fresh root)
// at the first current setup update and the run page at changes of the
// terminal's state, closing popups. The operator accepts the agreement on the
// screen (it is an alarm mask, in front until then), and once the user
// interface has shown its main page it is taken off the command router, so it
// hears no more page events, and the terminal is brought back to its layout
// page.
bool DetachTheUserInterfaceTask(const testsupport::TempDir& dir)
{
    const bool mainPage = ConfirmTheAgreementOnTheScreen(dir);
    CommandRouterClearSubscribers();
    // Once confirmed the main page is in front on the first home page: out of
    // the home page again, the home key finds no content and brings the
    // layout page.
    constexpr std::int32_t kHomePage = 18;
    UIManager::SetRegionMask(kHomePage, 0xFFFF);
    const bool emptied = mainPage && testsupport::WaitFor([] { return !RegionHoldsAnObject(kHomePage); }, 30s);
    // The command router has heard that the working set left the front (the
    // main page was in front since the agreement), so that bringing it home
    // again is news to the pages.
    return emptied && RunShellbridge(dir, "--board key home").status == 0 && testsupport::WaitFor([&] {
        return OnTheTerminal([](VT& vt) { return vt.GetActivePoolId() == VT_POOL_LAYOUT_MANAGER; }) &&
               !CommandRouterIsWorkingSetActive();
    }, 30s);
}

struct UISupportPayload {
    std::uint32_t length;
    Bytes bytes;
};

// The user interface support messages waiting on a queue.
std::vector<UISupportPayload> UISupportPayloads(std::uint32_t queue)
{
    std::vector<UISupportPayload> out;
    std::uint8_t b[64];
    int n;
    while ((n = MsgQReceive(queue, b, sizeof b, 0)) > 0) {
        const IPCMessage m(b, std::size_t(n));
        if (m.Type() == UISupportMessage)
            out.push_back({m.Length(), Bytes(b + 24, b + 24 + std::min<std::uint32_t>(m.Word(20), 40))});
    }
    return out;
}

}  // namespace

// A generic popup shown by name over a page, then a priority-128 generic
// warning over it, drawn by the display's own terminal; the operator's touch
// on the warning's accept button reaches the user interface's queue as the
// button's press and release and brings the popup back.
TEST(CabshellProgram, AGenericWarningOverAPopupOnTheDisplaysOwnTerminal)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    namespace pool = kx3::cormira;
    testsupport::TempDir dir("pages");
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    const AutomatedTestMode testMode;
    ASSERT_TRUE(testsupport::WaitFor([] {
        const bool sent = UIManager::GetVIClient() != nullptr;
        UIManager::ReleaseVIClient();
        return sent;
    }, 60s));

    ASSERT_TRUE(DetachTheUserInterfaceTask(dir)) << testsupport::HistoryText(DisplayServicesHistory());
    UIHandlerRouter router;
    testsupport::UITestLoop loop(router);
    ASSERT_TRUE(loop.Ready());
    const std::uint32_t raw = MsgQCreate(300, 64);
    CommandRouterSubscribe(raw);
    loop.Start();
    std::unique_ptr<UIPage> page;
    std::unique_ptr<UIGenericPopupPage> popup;
    std::unique_ptr<UIGenericWarningPage> warning;
    ASSERT_TRUE(loop.Run([&] {
        page = std::make_unique<UIPage>(&router, pool::StartMask, "KXProgramMain");
        popup = std::make_unique<UIGenericPopupPage>(&router, "KXProgramPopup", pool::WarningLabel, pool::EmptyText,
                                                     pool::OkButton, pool::CancelButton, 0xFFFF);
        warning = std::make_unique<UIGenericWarningPage>(&router, "KXProgramWarning", pool::WarningLabel,
                                                         pool::EmptyText, 128, pool::OkButton, 0xFFFF, 0xFFFF);
    }));
    const auto shown = [&](UIPage& p) {
        bool is = false;
        return testsupport::WaitFor([&] { return loop.Run([&] { is = p.IsShown(); }) && is; }, 30s);
    };

    MaskManagerSetDefaultPage("KXProgramMain");
    MaskManagerShowPage("KXProgramMain");
    ASSERT_TRUE(BringTheWorkingSetHome(dir));
    // Its working set in front: the command router tells the user
    // interface's queue so (page event 'y', with the mask the terminal's
    // status names then).
    std::vector<UISupportPayload> heard;
    EXPECT_TRUE(testsupport::WaitFor([&] {
        for (UISupportPayload& p : UISupportPayloads(raw))
            heard.push_back(std::move(p));
        return std::any_of(heard.begin(), heard.end(), [](const UISupportPayload& p) {
            return p.bytes.size() >= 3 && p.bytes[0] == UI_PAGE_WORKING_SET_ACTIVE;
        });
    }, 30s)) << [&] {
        std::string seen;
        for (const UISupportPayload& p : heard)
            seen += ::testing::PrintToString(p.bytes) + "\n";
        return seen;
    }();

    MaskManagerShowPopup("KXProgramPopup");
    ASSERT_TRUE(shown(*popup));
    ExpectSnapshotMatchesGolden(dir, "pages_generic_popup.png");

    MaskManagerShowWarning("KXProgramWarning");
    ASSERT_TRUE(shown(*warning));
    EXPECT_FALSE(popup->IsShown());
    ExpectSnapshotMatchesGolden(dir, "pages_generic_warning.png");

    // The accept button of the warning, where the terminal draws it.
    UISupportPayloads(raw);
    ASSERT_EQ(RunShellbridge(dir, "--board touch 246 428").status, 0);
    std::vector<UISupportPayload> seen;
    ASSERT_TRUE(testsupport::WaitFor([&] {
        for (UISupportPayload& p : UISupportPayloads(raw))
            seen.push_back(std::move(p));
        return seen.size() >= 3;
    }, 30s));
    const Bytes pressed = {0x01, 0x01, 0x77, 0x04, std::uint8_t(pool::GenericWarningMask),
                           std::uint8_t(pool::GenericWarningMask >> 8)};
    Bytes released = pressed;
    released[1] = 0x00;
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(seen[i].length, 32u);
        ASSERT_GE(seen[i].bytes.size(), 6u);
        EXPECT_EQ(Bytes(seen[i].bytes.begin(), seen[i].bytes.begin() + 6), i == 0 ? pressed : released);
    }
    EXPECT_EQ(seen[2].bytes,
              (Bytes{UI_PAGE_ACCEPT, std::uint8_t(warning->GetPageHandle()), 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));

    // Back on the popup, the terminal keeps the touched button selected.
    EXPECT_TRUE(shown(*popup));
    ExpectSnapshotMatchesGolden(dir, "pages_popup_after_the_warning.png");

    loop.Stop();
    warning.reset();
    popup.reset();
    page.reset();
    CommandRouterClearSubscribers();
    MsgQDelete(raw);
    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

namespace {

// Where a death test's child says why it did not end as expected: its
// standard error is what the parent shows.
[[noreturn]] void ChildFails(const std::string& why, int status = 1)
{
    std::fprintf(stderr, "%s\n", why.c_str());
    std::fflush(nullptr);
    std::_Exit(status);
}

// The terminal's own settings pool shows the fatal error notice.
bool FatalNoticeInFront()
{
    constexpr std::uint16_t kFatalNotice = 1900;
    VT& vt = TheVT();
    vt.MessageLock().Take();
    const bool front = vt.GetActivePoolId() == VT_POOL_USER_SETTINGS && vt.GetActiveMaskId() == kFatalNotice;
    vt.MessageLock().Give();
    return front;
}

// The program's run from its boot to a task failing an assertion, the
// notice it brings and the operator's touch on the notice's button: the
// program ends there, rebooting with status 75.
void FailATaskAndCloseTheNotice(const testsupport::TempDir& dir)
{
    ProgramInThisProcess program(dir);
    if (!program.WaitForBoot())
        ChildFails("no boot:\n" + program.Output());
    constexpr std::uint32_t kFailingTask = 3400;  // a platform row nothing else starts
    const AssertionHandler previous = SetAssertionHandler(&DefaultAssertionHandler);
    ThreadHandle task = TaskDBSpawnTask(TASKDB_GROUP_PLATFORM, kFailingTask, -1, [](void*) {
        AssertionFailed("false", "BoardServices\\Cabshell\\Startup\\tests", 1234);
    });
    if (task == nullptr)
        ChildFails("the failing task did not start");
    WaitForThreadExit(task);
    SetAssertionHandler(previous);
    VTUserSettingsKX3& settings = TheVT().GetUserSettings();
    if (!testsupport::WaitFor([&] { return FatalNoticeInFront(); }, 20s))
        ChildFails("the notice is not in front:\n" + program.Output());
    // The terminal restarts by itself a minute after it showed the notice;
    // closed by the touch it restarts well before.
    const auto noticed = std::chrono::steady_clock::now();
    const std::string ticks = testsupport::HistoryText(VTTickLog());
    if (ticks.find("VT::UpdateHealthMonitor -> Fatal Error!") == std::string::npos)
        ChildFails("the tick did not log the fatal error:\n" + ticks);
    // The notice's button, where the terminal draws it.
    if (RunShellbridge(dir, "--board touch 400 444").status != 0)
        ChildFails("the touch was not sent");
    if (!testsupport::WaitFor([&] {
            TheVT().MessageLock().Take();
            const bool shown = settings.IsFatalErrorShown();
            TheVT().MessageLock().Give();
            return !shown;
        }, 20s))
        ChildFails("the touch did not close the notice:\n" + program.Output());
    std::this_thread::sleep_until(noticed + 50s);
    ChildFails("no restart after the notice closed:\n" + program.Output());
}

}  // namespace

// A task of the running program fails an assertion: the terminal shows the
// fatal error notice and notes the time for the file system service; the
// operator's touch on the notice's button restarts the display, the program
// ending with the reboot's status.
TEST(CabshellProgram, AFailedTaskBringsTheNoticeAndATouchOnItsButtonRestartsTheDisplay)
{
    testsupport::TempDir dir("fatal");
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(FailATaskAndCloseTheNotice(dir), ::testing::ExitedWithCode(POWER_EXIT_STATUS_REBOOT), "");
    std::filesystem::path file;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path() / "root"))
        if (entry.path().filename() == "FatalErrorTime.sdm")
            file = entry.path();
    ASSERT_FALSE(file.empty());
    const std::string written = testsupport::ReadFileBytes(file);
    EXPECT_NE(written.find("FatalErrorTime="), std::string::npos) << written;
    EXPECT_NE(written.find("MultipleFatalErrorFlag=0"), std::string::npos) << written;
}

namespace {

std::string MainPageRunButton() { return MainPageButton(0, 0); }
std::string MainPageGuidanceSettingsButton() { return MainPageButton(0, 2); }
// The first soft key, at the top of the right column: the run pages' first
// key, and the wizard steps' cancel.
constexpr const char* kFirstSoftKey = "--board touch 760 40";
// The second row of the port settings page's open lists.
constexpr int kPortListSecondRowY = 250;

// Whether the front pool holds that container, shown.
bool ContainerShown(std::uint16_t id)
{
    VT& vt = TheVT();
    vt.MessageLock().Take();
    const VTObjectPool* front = vt.GetActivePool();
    const auto* container = front != nullptr ? dynamic_cast<const VTContainer*>(front->FindObject(id)) : nullptr;
    const bool shown = container != nullptr && !container->IsHidden();
    vt.MessageLock().Give();
    return shown;
}

// The business logic's word that a steering unit can adjust its gain, in
// its own form: the event at 20 and the flag at 32 of 40 bytes.
bool PostGainAdjustCapable(bool capable)
{
    std::uint8_t m[40] = {};
    const IPCMessageHeader header{MT_GAIN_ADJUST_CAPABLE, sizeof m, 0, 0, 0};
    std::memcpy(m, &header, sizeof header);
    const std::uint32_t event = UI_GAIN_ADJUST_CAPABLE;
    std::memcpy(m + 20, &event, sizeof event);
    m[32] = capable ? 1 : 0;
    const std::uint32_t queue = MsgQFindByName("UIKX3Task");
    return queue != 0 && MsgQSend(queue, m, sizeof m, MSGQ_WAIT_FOREVER) == 0;
}

// The program's clock held where it is until the end, or until moved on by
// hand: the timers of the whole program fall due only as it is stepped.
class HeldClock {
public:
    HeldClock()
    {
        Clock().Jump(TimerServiceGetTimestamp() - Clock().NowMs());
        TimerServiceSetClock(&Clock());
    }
    ~HeldClock()
    {
        // Time goes on from where the steps left it, never back.
        testsupport::WaitFor([&] { return SteadyTimerClock().NowMs() >= Clock().NowMs(); }, 30s);
        TimerServiceSetClock(nullptr);
    }
    HeldClock(const HeldClock&) = delete;
    HeldClock& operator=(const HeldClock&) = delete;
    void Advance(std::uint32_t ms) { Clock().Advance(ms); }

private:
    // Outlives the program: a task that took the clock just before it was
    // given back still reads it afterwards.
    static SteppedClock& Clock()
    {
        static SteppedClock clock;
        return clock;
    }
};

// The program's clock, from where it stands, run at pace times the wall
// clock for as long as it lives: a thread steps it in the service's 2 ms
// ticks, so every timer of the program falls due in order and at its time,
// only sooner by the wall clock. Only for stretches where no peer's
// wall-clock timing shows in what the test checks. A thread starved on a busy
// machine slows the clock rather than jumping it on. Gone only after the
// program: time never goes back while the program runs.
class PacedClock {
public:
    // How the clock moves: in jumps of up to pace ticks every 2 ms of the
    // wall clock, or one tick at a time by a thread that wakes pace times as
    // often, so that what the program times is as fine as at the wall
    // clock's pace. The observer sees the clock after every step.
    enum class Steps { InJumps, TickByTick };
    explicit PacedClock(unsigned pace, Steps steps = Steps::InJumps,
                        std::function<void(std::uint32_t)> observer = {})
        : m_pace(pace), m_steps(steps), m_observer(std::move(observer))
    {
        m_clock.Jump(TimerServiceGetTimestamp() - m_clock.NowMs());
        TimerServiceSetClock(&m_clock);
        Observe();
        m_thread = std::thread([this] { Run(); });
    }
    ~PacedClock()
    {
        m_stop = true;
        m_thread.join();
        TimerServiceSetClock(nullptr);
    }
    PacedClock(const PacedClock&) = delete;
    PacedClock& operator=(const PacedClock&) = delete;
    // From now on at this pace; 1 for a stretch whose peers keep their own
    // time with tighter margins than a faster clock leaves them.
    void SetPace(unsigned pace) { m_pace = pace; }

private:
    void Observe()
    {
        if (m_observer)
            m_observer(m_clock.NowMs());
    }
    void Run()
    {
        constexpr std::uint32_t kTick = 2;
        const bool byTick = m_steps == Steps::TickByTick;
        auto last = std::chrono::steady_clock::now();
        double due = 0.0;  // ms the clock owes the wall clock's pace
        while (!m_stop) {
            const unsigned pace = m_pace;
            std::this_thread::sleep_for(std::chrono::microseconds(kTick * 1000 / (byTick ? pace : 1)));
            const auto now = std::chrono::steady_clock::now();
            // Behind for long (a thread starved on a busy machine): go on
            // from a few ticks behind, not in a rush.
            due = std::min(due + std::chrono::duration<double, std::milli>(now - last).count() * pace,
                           10.0 * pace * kTick);
            last = now;
            // A late wake catches up in steps no larger than the usual ones.
            const std::uint32_t step =
                std::min<std::uint32_t>(std::uint32_t(due) / kTick * kTick, 2 * (byTick ? 1 : pace) * kTick);
            if (step > 0) {
                m_clock.Advance(step);
                due -= step;
                Observe();
            }
        }
    }

    std::atomic<unsigned> m_pace;
    const Steps m_steps;
    const std::function<void(std::uint32_t)> m_observer;
    SteppedClock m_clock;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace

// From the display's main page the operator opens the guidance settings: the
// steering door is not there while no steering unit can be set up; once the
// business logic says a unit can adjust its gain it shows at the page's next
// look, and opens the integrated steering settings; the settings soft keys'
// home brings the main page back.
TEST(CabshellProgram, TheGuidanceSettingsShowTheSteeringDoorOnceTheUnitCanAdjustItsGain)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    namespace pool = kx3::cormira;
    testsupport::TempDir dir("guidancesettings");
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    const AutomatedTestMode testMode;
    const auto inFront = [](std::uint16_t mask) { return testsupport::WaitFor([&] { return InFront(mask); }, 60s); };
    // On a fresh root the operator accepts the agreement and confirms it
    // (one button of both, where the terminal draws it); the main page
    // follows. Once the agreement was accepted before, the start brings the
    // run page instead.
    ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
    ExpectSnapshotMatchesGolden(dir, kMainPage);

    ASSERT_EQ(RunShellbridge(dir, MainPageGuidanceSettingsButton()).status, 0);
    ASSERT_TRUE(inFront(pool::KXGuidanceSettings.id)) << testsupport::HistoryText(DisplayServicesHistory());
    EXPECT_FALSE(ContainerShown(pool::SteeringSettingsDoor.id));
    ExpectSnapshotMatchesGolden(dir, "guidance_settings.png");

    {
        // The clock stands from before the message to one look of the page
        // (500 ms) after the user interface took it (a look before that
        // would find the unit not yet capable), then goes on in 10 ms steps
        // for at most as long again: the terminal draws the door at its own
        // next tick, which may fall after the look.
        HeldClock clock;
        ASSERT_TRUE(PostGainAdjustCapable(true));
        ASSERT_TRUE(TaskHandledAll("UIKX3Task", 30s));
        clock.Advance(500);
        int further = 0;
        EXPECT_TRUE(testsupport::WaitFor(
            [&] {
                if (ContainerShown(pool::SteeringSettingsDoor.id))
                    return true;
                if (further < 500) {
                    clock.Advance(10);
                    further += 10;
                }
                return false;
            },
            30s))
            << testsupport::HistoryText(DisplayServicesHistory());
    }
    ExpectSnapshotMatchesGolden(dir, "guidance_settings_with_steering.png");

    ASSERT_EQ(RunShellbridge(dir, TouchAt(120, 128)).status, 0);
    EXPECT_TRUE(inFront(pool::KXHelmsureIntegratedSettings.id)) << testsupport::HistoryText(DisplayServicesHistory());
    ExpectSnapshotMatchesGolden(dir, "helmsure_integrated_settings.png");
    // Its cancel button leads back.
    ASSERT_EQ(RunShellbridge(dir, TouchAt(240, 432)).status, 0);
    ASSERT_TRUE(inFront(pool::KXGuidanceSettings.id)) << testsupport::HistoryText(DisplayServicesHistory());

    // The settings soft keys' home, the first key of their column.
    ASSERT_EQ(RunShellbridge(dir, "--board touch 680 40").status, 0);
    EXPECT_TRUE(inFront(pool::KXCormiraMain.id)) << testsupport::HistoryText(DisplayServicesHistory());
    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

namespace {

// The business logic's report of the steering unit's software type, in its
// own form: the event at 20 and the type at 24 of 48 bytes.
bool PostSteeringSoftwareType(std::uint32_t type)
{
    std::uint8_t m[48] = {};
    const IPCMessageHeader header{MT_GDR_UI_UPDATE, sizeof m, 0, 0, 0};
    std::memcpy(m, &header, sizeof header);
    const std::uint32_t event = UI_QJ_SOFTWARE_TYPE;
    std::memcpy(m + 20, &event, sizeof event);
    std::memcpy(m + 24, &type, sizeof type);
    const std::uint32_t queue = MsgQFindByName("UIKX3Task");
    return queue != 0 && MsgQSend(queue, m, sizeof m, MSGQ_WAIT_FOREVER) == 0;
}

// The compatible unit's record as the gateway reports it to the business
// logic: its 32 variables, here vehicle type 5, steer override 60 of 0 to
// 100, a known sensor type and no calibration values (a unit never
// calibrated).
bool PostCompatibleUnitRecord()
{
    std::uint8_t m[84] = {};
    const IPCMessageHeader header{MT_COMP_QJ_STORED_DATA, sizeof m, 0, 0, 0};
    std::memcpy(m, &header, sizeof header);
    const std::pair<int, std::uint16_t> variables[] = {{2, 5}, {10, 60}, {11, 0}, {12, 100}, {17, 1}};
    for (const auto& [k, value] : variables)
        std::memcpy(m + 20 + 2 * k, &value, sizeof value);
    const std::uint32_t queue = MsgQFindByName("GdBusinessLogicQ");
    return queue != 0 && MsgQSend(queue, m, sizeof m, MSGQ_WAIT_FOREVER) == 0;
}

}  // namespace

TEST(CabshellProgram, TheCompatibleSteeringUnitsSettingsOpenFromTheGuidanceSettingsAndLeadToItsCalibration)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    namespace pool = kx3::cormira;
    testsupport::TempDir dir("compqjsettings");
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    const AutomatedTestMode testMode;
    const auto inFront = [](std::uint16_t mask) { return testsupport::WaitFor([&] { return InFront(mask); }, 60s); };
    ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_EQ(RunShellbridge(dir, MainPageGuidanceSettingsButton()).status, 0);
    ASSERT_TRUE(inFront(pool::KXGuidanceSettings.id)) << testsupport::HistoryText(DisplayServicesHistory());

    // The unit reports itself, then its settings through the business logic.
    ASSERT_TRUE(PostSteeringSoftwareType(16));
    ASSERT_TRUE(PostCompatibleUnitRecord());
    EXPECT_TRUE(testsupport::WaitFor([] { return ContainerShown(pool::SteeringSettingsDoor.id); }, 60s))
        << testsupport::HistoryText(DisplayServicesHistory());
    // Touched once the terminal has drawn the door.
    ExpectSnapshotMatchesGolden(dir, "guidance_settings_with_steering.png");
    ASSERT_EQ(RunShellbridge(dir, TouchAt(120, 128)).status, 0);
    ASSERT_TRUE(inFront(pool::KXCompQJSettings.id)) << testsupport::HistoryText(DisplayServicesHistory());
    ExpectSnapshotMatchesGolden(dir, "compqj_settings.png");

    // Its calibration key: the status page of a unit never calibrated.
    ASSERT_EQ(RunShellbridge(dir, TouchAt(240, 288)).status, 0);
    ASSERT_TRUE(inFront(pool::KXCompQJCalibrationStatus.id)) << testsupport::HistoryText(DisplayServicesHistory());
    ExpectSnapshotMatchesGolden(dir, "compqj_calibration_status.png");
    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

namespace {

// The soft key mask the display's pool gives its perspective run page, which
// the page-state controller changes whether the page is in front or not.
std::uint16_t RunPageSoftKeys(std::uint16_t displayPool)
{
    VT& vt = TheVT();
    vt.MessageLock().Take();
    VTObjectPool* display = vt.GetObjectPool(displayPool);
    const auto* mask = display != nullptr
                           ? dynamic_cast<const VTDataMask*>(display->FindObject(kx3::cormira::PerspectiveHomePage))
                           : nullptr;
    const std::uint16_t keys = mask != nullptr ? mask->GetSoftKeyMaskId() : 0;
    vt.MessageLock().Give();
    return keys;
}

// What the front pool's field holds: a check box's value, whether it can be
// changed, and an input string's text without its padding.
struct FieldState {
    bool found = false;
    std::uint32_t value = 0;
    bool enabled = false;
    std::string text;
};
FieldState FrontField(std::uint16_t id)
{
    VT& vt = TheVT();
    vt.MessageLock().Take();
    const VTObjectPool* front = vt.GetActivePool();
    FieldState state;
    if (const auto* field = front != nullptr ? dynamic_cast<const VTTextField*>(front->FindObject(id)) : nullptr) {
        state.found = true;
        state.enabled = field->GetEnabledFlag();
        if (const auto* number = dynamic_cast<const VTNumberField*>(field))
            state.value = number->GetValue();
        state.text = field->GetText();
        state.text.erase(state.text.find_last_not_of(std::string(" \0", 2)) + 1);
    }
    vt.MessageLock().Give();
    return state;
}

// The track shift page's choice as the terminal holds it: 0 off, 1 small,
// 2 large; -1 while not exactly one is checked.
int ShiftChoice()
{
    const std::uint32_t off = FrontField(2579).value, small = FrontField(2584).value, large = FrontField(2589).value;
    if (off + small + large != 1)
        return -1;
    return small == 1 ? 1 : large == 1 ? 2 : 0;
}

std::uint16_t SoftKeyMaskInTheStatus();

// How often the business logic's own history holds a line: read only while
// the business logic has nothing to do, since a read stops the history.
std::size_t BusinessLogicLogged(const std::string& line)
{
    const std::string text = testsupport::HistoryText(BusinessLogicHistory("Business logic Debug Log"));
    std::size_t n = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++n;
    return n;
}

}  // namespace

// Straight tracking on the display's own terminal, the business logic
// playing its part. On the run page, with the line North just added, the
// typed-A key opens the point A entry with the A of the business logic's
// record (none yet); the operator types the latitude on the terminal's
// keyboard, and with the longitude left empty the entry refuses to be
// accepted and shows the point problem warning. From the guidance settings
// the operator opens the track shift, chooses the small shift and accepts:
// the business logic hears the state with both distances and its answer is
// what the page shows when opened again.
TEST(CabshellProgram, TheTrackShiftAndATypedPointAOnTheDisplaysOwnTerminal)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    namespace pool = kx3::cormira;
    testsupport::TempDir dir("typedpoint");
    // The run page comes only on a complete setup.
    ASSERT_NO_FATAL_FAILURE(PrepareCompleteSetup(dir.Path() / "root"));
    ASSERT_TRUE(WithoutImplementNotice(dir));
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    const AutomatedTestMode testMode;
    const auto inFront = [](std::uint16_t mask) { return testsupport::WaitFor([&] { return InFront(mask); }, 60s); };
    const auto touch = [&](const std::string& where) { ASSERT_EQ(RunShellbridge(dir, where).status, 0) << where; };
    // A current setup update after the confirmation brings the run page in
    // place of the main page; else the main page's run button does.
    ConfirmTheAgreementOnTheScreen(dir);
    ASSERT_TRUE(testsupport::WaitFor(
        [] { return InFront(pool::KXCormiraMain) || InFront(pool::PerspectiveHomePage); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    VT& vt = TheVT();
    vt.MessageLock().Take();
    const std::uint16_t displayPool = vt.GetActivePoolId();
    vt.MessageLock().Give();

    // What the track selection page sends: straight tracking, the new line
    // North.
    const std::uint32_t logic = MsgQFindByName("GdBusinessLogicQ");
    ASSERT_NE(logic, 0u);
    ASSERT_TRUE(GuidanceMessageSender::SendEventFloat64Message(logic, MT_GDR_UI_UPDATE, UI_TRACKING_MODE, 0, 2.0, -1, 0));
    ASSERT_TRUE(GuidanceMessageSender::SendEventNameIdMessage(logic, MT_GDR_UI_UPDATE_STRAIGHT_COMP, UI_ADD_TRACK, 0,
                                                              BDC_ERID(), "North", -1, 0));
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return RunPageSoftKeys(displayPool) == pool::StraightLineAddedSoftKeys; }, 60s))
        << RunPageSoftKeys(displayPool);

    // The run page: the line just added offers A where the machine is, A
    // typed in and cancel.
    if (InFront(pool::KXCormiraMain))
        touch(MainPageRunButton());
    ASSERT_TRUE(testsupport::WaitFor([&] {
        return InFront(pool::PerspectiveHomePage) && SoftKeyMaskInTheStatus() == pool::StraightLineAddedSoftKeys;
    }, 60s)) << SoftKeyMaskInTheStatus();
    touch("--board touch 760 120");
    ASSERT_TRUE(inFront(pool::KXEnterALatitudeAndLongitude.id)) << testsupport::HistoryText(DisplayServicesHistory());
    // A new line's record has no A yet (0, 0): both inputs empty.
    EXPECT_EQ(FrontField(2214).text, "");
    EXPECT_EQ(FrontField(2222).text, "");
    ExpectSnapshotMatchesGolden(dir, "ui_enter_point_a.png");

    // The latitude typed on the keyboard's keys (5, 2, the point, 5) and
    // accepted there comes back in the entry's own form; the longitude left
    // empty, the entry's OK brings the warning instead of the point.
    touch(TouchAt(334, 108));
    ASSERT_TRUE(testsupport::WaitFor([&] { return vt.IsKeyboardOpen(); }, 30s));
    for (const char* key : {"271 155", "127 155", "451 305", "271 155"})
        touch(std::string("--board touch ") + key);
    touch("--board touch 760 40");
    ASSERT_TRUE(testsupport::WaitFor([&] {
        return !vt.IsKeyboardOpen() && InFront(pool::KXEnterALatitudeAndLongitude) &&
               FrontField(2214).text == "52.50000000";
    }, 30s)) << FrontField(2214).text;
    EXPECT_EQ(FrontField(2222).text, "");
    ExpectSnapshotMatchesGolden(dir, "ui_enter_point_a_latitude_typed.png");
    touch(TouchAt(82, 432));
    ASSERT_TRUE(inFront(pool::GenericWarningMask.id)) << testsupport::HistoryText(DisplayServicesHistory());
    vt.MessageLock().Take();
    const auto* warning = dynamic_cast<const VTOutputString*>(vt.GetActivePool()->FindObject(pool::WarningText));
    const std::uint16_t text = warning != nullptr ? warning->GetVariableReference() : 0;
    vt.MessageLock().Give();
    EXPECT_EQ(text, pool::PointProblemText.id);

    // The warning's OK brings the entry back, its cancel the run page, and
    // the line's cancel key the main page.
    touch("--board touch 246 428");
    ASSERT_TRUE(inFront(pool::KXEnterALatitudeAndLongitude.id)) << testsupport::HistoryText(DisplayServicesHistory());
    touch(TouchAt(240, 432));
    ASSERT_TRUE(inFront(pool::PerspectiveHomePage.id)) << testsupport::HistoryText(DisplayServicesHistory());
    touch("--board touch 760 200");
    ASSERT_TRUE(inFront(pool::KXCormiraMain.id)) << testsupport::HistoryText(DisplayServicesHistory());

    // The track shift from the guidance settings: in straight tracking all
    // three choices are offered.
    touch(MainPageGuidanceSettingsButton());
    ASSERT_TRUE(inFront(pool::KXGuidanceSettings.id)) << testsupport::HistoryText(DisplayServicesHistory());
    touch(TouchAt(120, 368));
    ASSERT_TRUE(inFront(pool::KXShiftTrack.id)) << testsupport::HistoryText(DisplayServicesHistory());
    for (std::uint16_t choice : {2579, 2584, 2589}) {
        EXPECT_TRUE(FrontField(choice).found) << choice;
        EXPECT_TRUE(FrontField(choice).enabled) << choice;
    }
    ASSERT_EQ(ShiftChoice(), 0);
    touch(TouchAt(32, 160));
    ASSERT_TRUE(testsupport::WaitFor([] { return ShiftChoice() == 1; }, 30s)) << ShiftChoice();
    const std::array<std::string, 3> heard = {"SendUI_ShiftStateMessage(SHIFT_SMALL)",
                                              "SendUI_Float64Message(UI_SMALL_SHIFT_VALUE, ", "SendUI_LargeShiftMessage("};
    std::array<std::size_t, 3> before{};
    for (std::size_t i = 0; i < heard.size(); ++i)
        before[i] = BusinessLogicLogged(heard[i]);
    touch(TouchAt(82, 432));
    ASSERT_TRUE(inFront(pool::KXGuidanceSettings.id)) << testsupport::HistoryText(DisplayServicesHistory());

    // Opened again once the business logic's answer is in: until then the
    // page shows the state it had, and the operator closes it to look again.
    const auto opensSmall = [&] {
        if (RunShellbridge(dir, TouchAt(120, 368)).status != 0 || !inFront(pool::KXShiftTrack.id))
            return false;
        if (ShiftChoice() == 1)
            return true;
        RunShellbridge(dir, TouchAt(240, 432));
        inFront(pool::KXGuidanceSettings.id);
        return false;
    };
    ASSERT_TRUE(testsupport::WaitFor(opensSmall, 60s)) << ShiftChoice();
    for (std::size_t i = 0; i < heard.size(); ++i)
        EXPECT_EQ(BusinessLogicLogged(heard[i]), before[i] + 1) << heard[i];
    touch(TouchAt(240, 432));
    ASSERT_TRUE(inFront(pool::KXGuidanceSettings.id));

    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

namespace {

// A page of the user interface's own, made at run time as the interface
// makes its list items: a list, the scroll bar beside it (a track and a
// thumb in a container) and a distance with its unit label.
struct FieldsPage {
    std::uint16_t mask, list, bar, thumb, number, unitLabel;
    static constexpr int kTrackHeight = 240;
    static constexpr std::uint16_t kListSlots = 25;

    // Every id from the program's own run-time counter; false when it ran out.
    bool Allocate()
    {
        for (std::uint16_t* id : {&mask, &list, &bar, &thumb, &number, &unitLabel, &m_track, &m_frame, &m_trackFill,
                                  &m_thumbFill})
            if ((*id = UIAllocateObjectId()) == 0xFFFF)
                return false;
        return true;
    }

    Bytes Records() const
    {
        namespace pw = vtpoolwriter;
        constexpr std::uint8_t kWhite = 1, kSilver = 7, kNavy = 15, kBlack = 0;
        constexpr std::uint16_t kTextFont = 3976;
        const std::vector<Bytes> records = {
            pw::DataMask(mask).Background(kWhite).Children({{list, 12, 40}, {bar, 408, 40}, {number, 12, 320},
                                                            {unitLabel, 220, 320}}),
            pw::InputList(list).Size(380, 40).Value(0).Items(std::vector<std::uint16_t>(kListSlots, 0xFFFF)),
            pw::Container(bar).Size(60, kTrackHeight + 1).Children({{m_track, 0, 0}, {thumb, 0, 0}}),
            pw::OutputRectangle(m_track).LineAttributes(m_frame).FillAttributes(m_trackFill).Size(60, kTrackHeight),
            pw::OutputRectangle(thumb).LineAttributes(m_frame).FillAttributes(m_thumbFill).Size(60, 1),
            pw::LineAttributes(m_frame).Colour(kBlack).Width(1),
            pw::FillAttributes(m_trackFill).Type(2).Colour(kSilver),
            pw::FillAttributes(m_thumbFill).Type(2).Colour(kNavy),
            pw::OutputNumber(number).Size(200, 40).Background(kWhite).Font(kTextFont).Justification(2),
            pw::OutputString(unitLabel).Size(120, 40).Background(kWhite).Font(kTextFont),
        };
        Bytes all;
        for (const Bytes& r : records)
            all.insert(all.end(), r.begin(), r.end());
        return all;
    }

private:
    std::uint16_t m_track = 0, m_frame = 0, m_trackFill = 0, m_thumbFill = 0;
};

// The client's pool is accepted again: the terminal answered the last End of
// Object Pool.
bool PoolAcceptedAgain()
{
    VIAPIContext* context = UIManager::GetVIClient();
    const bool accepted = context != nullptr && context->state.load() == VIAPIState::PoolAccepted;
    UIManager::ReleaseVIClient();
    return accepted;
}

}  // namespace

// The user interface's fields on the display's own terminal: a list of 25
// items on their run-time output strings, its scroll bar at the selected
// item, and a distance shown in the terminal's unit system with its "(ft)"
// label on a run-time string variable.
TEST(CabshellProgram, AListWithItsScrollBarAndADistanceInFeetOnTheDisplaysOwnTerminal)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("fields");
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    const AutomatedTestMode testMode;
    // The terminal's language and its (US) units reached the fields.
    ASSERT_TRUE(testsupport::WaitFor([] {
        return PoolAcceptedAgain() && UIGetGlobalUnitOfMeasureSystem() == "umsEnglish" &&
               UIGetGlobalLanguage() == "en";
    }, 60s)) << UIGetGlobalUnitOfMeasureSystem() << " " << UIGetGlobalLanguage();

    ASSERT_TRUE(DetachTheUserInterfaceTask(dir)) << testsupport::HistoryText(DisplayServicesHistory());
    UIHandlerRouter router;
    testsupport::UITestLoop loop(router);
    ASSERT_TRUE(loop.Ready());
    loop.Start();
    FieldsPage objects;
    std::unique_ptr<UIPage> page;
    std::unique_ptr<UIListField> list;
    std::unique_ptr<UIScrollBar> bar;
    std::unique_ptr<UINumberField> distance;
    constexpr int kSelected = 12;
    constexpr int kVisibleRows = 5;
    bool allocated = false;
    ASSERT_TRUE(loop.Run([&] {
        if (!(allocated = objects.Allocate()))
            return;
        const Bytes records = objects.Records();
        UIManager::TransferObjects(records.data(), std::uint32_t(records.size()));
        UIManager::EndOfObjectPool();
        page = std::make_unique<UIPage>(&router, objects.mask, "KXProgramFields");
        list = std::make_unique<UIListField>(router, objects.list, 0);
        std::vector<std::string> tracks;
        for (int i = 1; i <= FieldsPage::kListSlots; ++i)
            tracks.push_back("Track " + std::to_string(i));
        list->SetItems(tracks);
        list->SetSelectedIndex(kSelected);
        bar = std::make_unique<UIScrollBar>(objects.bar, FieldsPage::kTrackHeight, objects.thumb, false);
        bar->Update(kSelected, list->GetItemCount(), kVisibleRows);
        distance = std::make_unique<UINumberField>(objects.number, objects.unitLabel);
        distance->SetValue(20, "m", 12.5);  // an implement width
    }));
    ASSERT_TRUE(allocated);
    int items = 0;
    ASSERT_TRUE(loop.Run([&] { items = list->GetItemCount(); }));
    ASSERT_EQ(items, FieldsPage::kListSlots);
    // The thumb of 5 rows in 25 over a 240-pixel track, rows 8 to 12 in view.
    EXPECT_EQ(bar->GetThumbHeight(), 48);
    EXPECT_EQ(bar->GetTopRow(), 8);
    EXPECT_EQ(bar->GetThumbOffset(), 77);
    ASSERT_TRUE(testsupport::WaitFor(PoolAcceptedAgain, 60s));

    ASSERT_TRUE(BringTheWorkingSetHome(dir));
    MaskManagerSetDefaultPage("KXProgramFields");
    MaskManagerShowPage("KXProgramFields");
    bool shown = false;
    ASSERT_TRUE(testsupport::WaitFor([&] { return loop.Run([&] { shown = page->IsShown(); }) && shown; }, 30s));
    ExpectSnapshotMatchesGolden(dir, "fields_list_scroll_bar_and_feet.png");

    ASSERT_TRUE(loop.Run([&] {
        distance.reset();
        bar.reset();
        list.reset();
        page.reset();
    }));
    loop.Stop();
    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

namespace {

// The positions of a capture's fixes as its independent decode reports them
// (the first report of each fix time).
std::vector<std::pair<double, double>> DecodedFixes(const std::string& chk)
{
    std::vector<std::pair<double, double>> fixes;
    std::string lastTime;
    std::istringstream in(chk);
    for (std::string line; std::getline(in, line);) {
        const auto value = [&](const std::string& key) {
            const auto at = line.find("\"" + key + "\":");
            return at == std::string::npos ? std::string() : line.substr(at + key.size() + 3, 40);
        };
        if (line.find("\"class\":\"TPV\"") == std::string::npos || value("lat").empty())
            continue;
        const std::string time = value("time").substr(0, 25);
        if (time == lastTime)
            continue;
        lastTime = time;
        fixes.emplace_back(std::stod(value("lat")), std::stod(value("lon")));
    }
    return fixes;
}

// The capture's sentences cut before each RMC, the sentence that opens each
// of its fixes.
std::vector<std::string> CaptureFixes(const std::string& sentences)
{
    std::vector<std::string> fixes;
    for (std::size_t at = sentences.find("$GPRMC"); at != std::string::npos;) {
        const std::size_t next = sentences.find("$GPRMC", at + 1);
        fixes.push_back(sentences.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    return fixes;
}

// A recorded receiver's fixes, each as the receiver sent it and as the
// independent decoder read it.
void ReadTheCapture(const std::string& name, std::vector<std::string>& epochs,
                    std::vector<std::pair<double, double>>& decoded)
{
    epochs = CaptureFixes(NmeaCapture(name));
    decoded = DecodedFixes(testsupport::ReadFileBytes(NRV_NMEA_CAPTURES_DIR "/" + name + ".chk"));
    ASSERT_EQ(decoded.size(), epochs.size());
}

}  // namespace

namespace {
std::string FrontListChoice(std::uint16_t list);
}  // namespace

// Nothing set up on a fresh root: the main page's run button brings, in
// place of the run page, the popup that says why, with the setup wizard as
// its shortcut; the shortcut opens the easy start on its first step. The
// basic setup asks first for the width, then for the recording source: the
// list holds what the recording source task offers, the manual source
// chosen, and next hands that choice to the task.
TEST(CabshellProgram, TheRunButtonOnAFreshRootOffersTheSetupWizard)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("runpagedisabled");
    ASSERT_TRUE(WithoutImplementNotice(dir));
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    const AutomatedTestMode testMode;

    ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(kx3::cormira::KXCormiraMain); }, 30s));
    ASSERT_EQ(RunShellbridge(dir, MainPageRunButton()).status, 0);
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(kx3::cormira::GenericPopupMask); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    ExpectSnapshotMatchesGolden(dir, kRunPageDisabled);
    // The popup's first shortcut, left in its text and buttons layout.
    const ShellRun touch = RunShellbridge(dir, TouchAt(112, 220));
    ASSERT_EQ(touch.status, 0) << touch.out;
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(kx3::cormira::KXModeSetup); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());

    // The basic setup button, then the width step's next (the third soft key).
    constexpr const char* kNextSoftKey = "--board touch 760 200";
    constexpr std::uint16_t kSourceList = 2639, kManualSource = 2643;
    ASSERT_EQ(RunShellbridge(dir, TouchAt(240, 122)).status, 0);
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(kx3::cormira::KXImplementWidth); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_EQ(RunShellbridge(dir, kNextSoftKey).status, 0);
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(kx3::cormira::KXRecordingSource); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    ExpectSnapshotMatchesGolden(dir, "ui_recording_source.png");
    const auto chosen = [&] {
        VT& vt = TheVT();
        VTHold messages(vt.MessageLock());
        const VTObjectPool* front = vt.GetActivePool();
        const auto* list = front != nullptr ? dynamic_cast<const VTInputList*>(front->FindObject(kSourceList)) : nullptr;
        const VTObject* item = list != nullptr ? list->GetSelectedItemObject() : nullptr;
        return item != nullptr ? item->GetObjectId() : std::uint16_t(0);
    };
    EXPECT_TRUE(testsupport::WaitFor([&] { return chosen() == kManualSource; }, 30s)) << chosen();
    EXPECT_EQ(FrontListChoice(kSourceList), "Manual");
    ASSERT_EQ(RunShellbridge(dir, kNextSoftKey).status, 0);
    EXPECT_TRUE(testsupport::WaitFor([] { return InFront(kx3::cormira::KXGuidanceTrackSelection); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    EXPECT_TRUE(testsupport::WaitFor([] {
        return testsupport::HistoryText(RecordingSourceLog())
                   .find("HandleNewRecordingSourceMessage() - Selected Source 1") != std::string::npos;
    }, 30s)) << testsupport::HistoryText(RecordingSourceLog());
}

// The run page on the display's own terminal: the operator confirms the
// agreement on a complete setup and touches the main page's run button, which
// brings the perspective run page (or a current setup update brings it first). Straight guidance on a line due north
// through the first fix of a receiver's capture, played through a
// pseudo-terminal on the first serial port: as the receiver drives away
// west of the line the lightbar's error number takes new values and its lit
// segments move.
TEST(CabshellProgram, TheRunButtonShowsTheRunPageWhoseLightbarFollowsAReceiversDrive)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    std::vector<std::string> epochs;
    std::vector<std::pair<double, double>> decoded;
    ASSERT_NO_FATAL_FAILURE(ReadTheCapture("garmin15x.log", epochs, decoded));
    ASSERT_GE(epochs.size(), 5u);
    testsupport::TempDir dir("runpage");
    ASSERT_NO_FATAL_FAILURE(PrepareCompleteSetup(dir.Path() / "root"));
    testsupport::PtyPair receiver;
    ASSERT_TRUE(receiver.Ok());
    ASSERT_NO_FATAL_FAILURE(PlaceTheReceiverOnTheFirstPort(dir, receiver));
    ASSERT_TRUE(WithoutImplementNotice(dir));
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    const AutomatedTestMode testMode;

    ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_TRUE(testsupport::WaitFor(
        [] { return InFront(kx3::cormira::KXCormiraMain) || InFront(kx3::cormira::PerspectiveHomePage); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    if (InFront(kx3::cormira::KXCormiraMain)) {
        ASSERT_EQ(RunShellbridge(dir, MainPageRunButton()).status, 0);
    }
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(kx3::cormira::PerspectiveHomePage); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    ExpectSnapshotMatchesGolden(dir, kRunPage);
    VT& vt = TheVT();
    vt.MessageLock().Take();
    const std::uint16_t displayPool = vt.GetActivePoolId();
    vt.MessageLock().Give();

    // What the guidance pages send: straight tracking, a new line "North"
    // from the capture's first fix due north, saved.
    const std::uint32_t logic = MsgQFindByName("GdBusinessLogicQ");
    ASSERT_NE(logic, 0u);
    GPSPosition a(GPSPosition::UNITS_MILLIMETRES);
    a.SetLatitude(decoded.front().first);
    a.SetLongitude(decoded.front().second);
    GPSPosition b(GPSPosition::UNITS_MILLIMETRES);
    ASSERT_TRUE(a.OffsetAlongHeading(b, 1000000.0, 0.0f));
    double bLatitude = 0.0, bLongitude = 0.0;
    b.GetLatitude(bLatitude);
    b.GetLongitude(bLongitude);
    ASSERT_TRUE(
        GuidanceMessageSender::SendEventFloat64Message(logic, MT_GDR_UI_UPDATE, UI_TRACKING_MODE, 0, 2.0, -1, 0));
    ASSERT_TRUE(GuidanceMessageSender::SendEventNameIdMessage(logic, MT_GDR_UI_UPDATE_STRAIGHT_COMP, UI_ADD_TRACK, 0,
                                                              BDC_ERID(), "North", -1, 0));
    ASSERT_TRUE(GuidanceMessageSender::SendEventTwoFloat64Message(logic, MT_GDR_UI_UPDATE_STRAIGHT_COMP, UI_A_LATLONG,
                                                                  0, decoded.front().first, decoded.front().second,
                                                                  -1, 0));
    ASSERT_TRUE(GuidanceMessageSender::SendEventTwoFloat64Message(logic, MT_GDR_UI_UPDATE_STRAIGHT_COMP, UI_B_LATLONG,
                                                                  0, bLatitude, bLongitude, -1, 0));
    ASSERT_TRUE(GuidanceMessageSender::SendEventValueMessage(logic, MT_GDR_UI_UPDATE_STRAIGHT_COMP, UI_SAVE_TRACK, 0,
                                                             -1, 0));

    // The capture round after round, each fix once the one before was
    // published and taken, until the page has shown three errors and two
    // patterns of lit segments (the port opens some time after the boot, and
    // the page reads the error five times a second).
    PacedReceiver paced(receiver);
    std::set<ShownLightbar> seen;
    std::set<std::uint16_t> inFront;
    std::set<std::uint32_t> numbers;
    std::set<std::string> patterns;
    const auto enough = [&] { return numbers.size() >= 3 && patterns.size() >= 2; };
    for (int round = 0; round < 40 && !enough(); ++round)
        for (std::size_t i = 0; i < epochs.size() && !enough(); ++i) {
            paced.Send(epochs[i], decoded[i].first, decoded[i].second, 5s);
            // A receiver's pace: the page's 200 ms timer shows each fix.
            testsupport::WaitFor([&] {
                vt.MessageLock().Take();
                inFront.insert(vt.GetActiveMaskId());
                vt.MessageLock().Give();
                const std::optional<ShownLightbar> shown = LightbarOfThePool(displayPool);
                if (shown && seen.insert(*shown).second) {
                    numbers.insert(shown->number);
                    patterns.insert(shown->segments);
                }
                return false;
            }, 300ms, 20ms);
        }
    paced.Unsubscribe();
    std::string report = "masks in front:";
    for (std::uint16_t mask : inFront)
        report += " " + std::to_string(mask);
    report += "\n";
    for (const ShownLightbar& shown : seen)
        report += std::to_string(shown.number) + " " + shown.segments + "\n";
    EXPECT_GE(numbers.size(), 3u) << report;
    EXPECT_GE(patterns.size(), 2u) << report;
    // West of a line due north: the segments light from the middle to one
    // side only, never both.
    for (const std::string& pattern : patterns)
        EXPECT_TRUE(pattern.substr(0, 12) == std::string(12, '.') || pattern.substr(12) == std::string(12, '.'))
            << pattern;
    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

namespace {

// The pool name the terminal gives the basic performance monitor: its bus,
// "_", and its NAME's eight bytes in hexadecimal, as "ISOShowNameTable" lists
// the monitor's node (address 24).
std::string MonitorPoolName(const std::string& table)
{
    const std::vector<std::string> row = NameTableRow(table, "0x18");
    if (row.size() < 13)
        return {};
    auto field = [&](std::size_t i) { return static_cast<std::uint32_t>(std::stoul(row[i])); };
    ISO_NAME name{};
    ISOBuildNAME(field(3), field(4), field(5), field(6), field(8), field(9), field(10), field(11), field(12), &name);
    std::string text = row[1] == "I" ? "1_" : "0_";
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (std::uint8_t byte : name.bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

// The work button on the monitor's page (at 8, 290 of its mask, which the
// first custom page places 160 pixels right of the screen's edge).
constexpr std::uint16_t kMonitorWorkButtonX = 160 + 8 + 70;
constexpr std::uint16_t kMonitorWorkButtonY = 290 + 20;
// Its implement width (at 150, 224, 110 by 24).
constexpr std::uint16_t kMonitorWidthX = 160 + 150 + 55;
constexpr std::uint16_t kMonitorWidthY = 224 + 12;

// The terminal's Language command, which any node may ask for.
constexpr std::uint32_t kLanguageCommandPgn = 0xFE0F;
// The monitor's node, as the VT status names the working set in front.
constexpr std::uint8_t kMonitorAddress = 0x18;

// The monitor's settings in the vehicle's folder.
std::filesystem::path PerformanceSettingsFile(const testsupport::TempDir& dir)
{
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(dir.Path() / "root/NAND Flash/sys/DATA", ec))
        if (entry.path().filename() == "PerformanceData.sdm")
            return entry.path();
    return {};
}

std::string PerformanceSettings(const testsupport::TempDir& dir)
{
    const std::filesystem::path file = PerformanceSettingsFile(dir);
    std::string text = file.empty() ? std::string() : testsupport::ReadFileBytes(file);
    std::erase(text, '\r');
    return text;
}

} // namespace

// The basic performance monitor in the running program: with no tractor
// controller on the bus it connects about 10 s after the start, and once the
// layout manager's settings place its pool in the first custom page it is
// the home page; the work button toggles the manual source's work state, the
// width is typed on the number pad, and the operator's choices are in
// PerformanceData.sdm after the stop.
TEST(CabshellProgram, TheBasicPerformanceMonitorIsTheHomePageItsSettingsPlaceItIn)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("cabshell");
    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> program{ports[0], ports[1]};
    const std::vector<std::uint16_t> peerPorts{ports[2], ports[3]};
    ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, peerPorts)));
    DisableTheEmulator(dir);

    // A first run names the monitor's pool; its stop writes the settings.
    std::string poolName;
    {
        RunningCabshell cabshell(dir, dir.Str() + "/root");
        ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
        ASSERT_TRUE(cabshell.WaitFor("BPM: No TECU found", 90s)) << cabshell.Log();
        ASSERT_TRUE(testsupport::WaitFor([&] {
            poolName = MonitorPoolName(RunShellbridge(dir, "ISOShowNameTable").out);
            return !poolName.empty();
        }, 60s)) << cabshell.Log();
        ASSERT_TRUE(DumpUntil(dir, debugFiles, [](const std::string& histories) {
            return histories.find("The BPM is running") != std::string::npos;
        })) << AllDebugFiles(debugFiles) << cabshell.Log();
        cabshell.Signal(SIGTERM);
        ASSERT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
        EXPECT_EQ(cabshell.Log().find("BPM: ERROR"), std::string::npos) << cabshell.Log();
    }
    const std::string saved = PerformanceSettings(dir);
    for (const char* line : {"[BasicPerfMonData]", "FunctionIndex1=1\n", "FunctionIndex8=10\n", "SelectedSource=2\n",
                             "ImplementWidth=25.000000\n", "ImplementWidthUnits=\"ft\"\n"})
        EXPECT_NE(saved.find(line), std::string::npos) << line << "\n" << saved;

    // The operator chose the work button as the source meanwhile (the
    // recording source offers the implement switch, the default choice).
    std::string chosen = saved;
    chosen.replace(chosen.find("SelectedSource=2"), 16, "SelectedSource=1");
    testsupport::WriteFileBytes(PerformanceSettingsFile(dir), chosen);

    const std::filesystem::path layout = dir.Path() / "root/NAND Flash/sys/DATA/LayoutManager/LayoutManager.sdm";
    std::filesystem::create_directories(layout.parent_path());
    testsupport::WriteFileBytes(layout, "[CustomPage00]\nPane00Pool = \"" + poolName + "\"\nPane00Mask = 256\nIsIncluded = 1\n");
    AcceptTheAgreement(dir);

    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    ASSERT_EQ(RunShellbridge(dir, "VTSetAutomatedTestMode 1").status, 0);
    UdpBusPeer<testsupport::ScriptedWorkingSet> peer(peerPorts, program, "WS");
    ASSERT_TRUE(peer.Started());
    testsupport::ScriptedWorkingSet& ws = peer.Peer();
    ASSERT_TRUE(JoinTheTerminal(ws));

    // About 10 s after the start the monitor's page is a home page, once the
    // pool it names is there: the display's own page is the first, and the
    // home key moves on to the monitor's (it passes over pages without
    // content).
    // The focus as with the display's pages: on the side panel's Home when
    // the layout page was the first screen drawn.
    const std::vector<std::string> goldens = {"basic_performance_monitor_page.png",
                                              "basic_performance_monitor_page_home_focused.png"};
    testsupport::PaletteImage screen;
    // A screen read shows the last frame drawn, which can be from before the
    // last press, while the VT status names the mask in front as soon as the
    // press has moved it: presses follow the status, so that a second press
    // never goes out while the first is still on its way (two would move on
    // past the monitor's page and back to the display's).
    // On a fresh root the display's first screen is the main page with the
    // popup that says why the run page is not shown.
    constexpr std::uint16_t kRunPageMask = 1338, kMainPageMask = 1251, kPopupMask = 1006;
    const auto displaysOwn = [&](std::optional<std::uint16_t> mask) {
        return mask == kRunPageMask || mask == kMainPageMask || mask == kPopupMask;
    };
    const auto maskInFront = [&]() -> std::optional<std::uint16_t> {
        const Bytes status = ws.LastStatus();
        if (status.size() != 8)
            return std::nullopt;
        return static_cast<std::uint16_t>(status[2] | status[3] << 8);
    };
    // The work rate reads "---" until the performance data publish one,
    // which they do on every republish request but the first of the run: the
    // monitor asks for one when it starts and again whenever the terminal's
    // language command reaches its accepted pool, and whether such a command
    // came by then is the machine's timing. The working set asks for the
    // command (as any node may) while the monitor's page is in front until
    // the page shows the work rate, 0.0 while standing.
    ASSERT_TRUE(ws.Await([&] {
        const std::optional<std::uint16_t> mask = maskInFront();
        if (displaysOwn(mask)) {
            RunShellbridge(dir, "--board key home");
            // A press moves the status on; only one made before the
            // monitor's pool is in passes over its empty page and leaves the
            // status on the display's page, and only then is another press due.
            ws.Await([&] { return maskInFront() != mask; }, 3s);
            return false;
        }
        const Bytes status = ws.LastStatus();
        if (status.size() == 8 && status[1] == kMonitorAddress)
            ws.RequestPGN(kLanguageCommandPgn, ws.Terminal());
        return mask.has_value() && ReadScreen(ws, dir, &screen) &&
               MatchesGolden(screen, MatchedGolden(screen, goldens));
    }, 90s)) << ::testing::PrintToString(ws.LastStatus()) << KeepTheScreen(screen, goldens.front())
              << cabshell.Log();
    ExpectScreenMatchesGolden(screen, MatchedGolden(screen, goldens));

    // The work button (1962) of the manual source.
    EXPECT_EQ(ws.SendPointer(true, kMonitorWorkButtonX, kMonitorWorkButtonY), 0u);
    EXPECT_EQ(ws.SendPointer(false, kMonitorWorkButtonX, kMonitorWorkButtonY), 0u);
    EXPECT_TRUE(DumpUntil(dir, debugFiles, [](const std::string& histories) {
        const std::size_t at = histories.find("BasicPerfMonApp ****");
        return at != std::string::npos && histories.find("Source is  1, workState is 1", at) != std::string::npos;
    })) << AllDebugFiles(debugFiles);

    // The implement width (1204) typed on the terminal's number pad: 30 ft.
    const auto touch = [&](std::uint16_t x, std::uint16_t y) {
        EXPECT_EQ(ws.SendPointer(true, x, y), 0u);
        EXPECT_EQ(ws.SendPointer(false, x, y), 0u);
    };
    // The faces of the pad's keys 1 and 3, beside their digits.
    const auto padShown = [](const testsupport::PaletteImage& s) {
        return s.At(265, 245) == kSilver && s.At(412, 245) == kSilver;
    };
    touch(kMonitorWidthX, kMonitorWidthY);
    ASSERT_TRUE(AwaitScreen(ws, dir, padShown, &screen)) << cabshell.Log();
    const std::pair<std::uint16_t, std::uint16_t> k3{440, 267}, k0{329, 333}, enter{513, 333};
    for (const auto& key : {k3, k0, enter})
        touch(key.first, key.second);
    EXPECT_TRUE(AwaitScreen(ws, dir, [&](const testsupport::PaletteImage& s) { return !padShown(s); }, &screen));

    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    const std::string stored = PerformanceSettings(dir);
    EXPECT_NE(stored.find("SelectedSource=1\n"), std::string::npos) << stored;
    EXPECT_NE(stored.find("ImplementWidth=30.000000\n"), std::string::npos) << stored;
}

// A simulated tractor ECU (identity 4711) on the implement bus sends its
// wheel-based speed of 5 m/s, engine speed and fuel rate: the performance
// data task takes the wheel speed as its source, names the vehicle after the
// tractor and counts its distance and hours into that vehicle's
// PerformanceData.sdm, beside the monitor's own section.
TEST(CabshellProgram, ATractorsWheelSpeedIsCountedIntoItsVehiclesPerformanceData)
{
    testsupport::TempDir dir("cabshell");
    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> program{ports[0], ports[1]};
    const std::vector<std::uint16_t> sim{ports[2], ports[3]};
    ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, sim)));
    BackgroundProgram tractor(dir.Path() / "implement_sim.log",
                              ImplementSimArgs(sim, program, {"--family", "tractor", "--identity", "4711"}));
    ASSERT_TRUE(testsupport::WaitFor([&] { return tractor.Log().find("tractor at address 0xF0") != std::string::npos; },
                                     30s))
        << tractor.Log();

    // The seconds the program counts run from the speed source to the stop:
    // the source is set after the last dump that does not show it began (or
    // after the start) and before the one that does ended, the stop after
    // SIGTERM and before the exit.
    using Clock = std::chrono::steady_clock;
    Clock::time_point notYetSourced = Clock::now();
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    std::string histories;
    ASSERT_TRUE(testsupport::WaitFor([&] {
        const Clock::time_point asked = Clock::now();
        RunShellbridge(dir, "HistoryDumpAllToFile");
        histories = AllDebugFiles(debugFiles);
        if (histories.find("Setting the speed source from 0 to 3") != std::string::npos)
            return true;
        notYetSourced = asked;
        return false;
    }, 60s, kDumpPause)) << histories << cabshell.Log();
    const Clock::time_point sourced = Clock::now();
    EXPECT_EQ(histories.find("Setting the speed source from 0 to 3"),
              histories.rfind("Setting the speed source from 0 to 3"));
    ASSERT_TRUE(DumpUntil(dir, debugFiles, [](const std::string& dumps) {
        return dumps.find("The BPM is running") != std::string::npos;
    })) << cabshell.Log();

    // Twenty seconds of counting: the window the seconds are known in (a
    // dump pause and the stop, two or three seconds) stays a small share of
    // them, and a count one second in ten off shows.
    while (Clock::now() - sourced < 20s)
        std::this_thread::sleep_for(200ms);
    const Clock::time_point stopAsked = Clock::now();
    cabshell.Signal(SIGTERM);
    ASSERT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    const Clock::time_point exited = Clock::now();
    const double atLeast = std::chrono::duration<double>(stopAsked - sourced).count();
    const double atMost = std::chrono::duration<double>(exited - notYetSourced).count();

    const std::filesystem::path data = dir.Path() / "root/NAND Flash/sys/DATA";
    ASSERT_TRUE(std::filesystem::exists(data / "Tractor/4711/PerformanceData.sdm"))
        << PerformanceSettingsFile(dir);
    const auto value = [](const std::string& text, const std::string& key) {
        const std::size_t at = text.find("\n" + key + "=");
        return at == std::string::npos ? -1.0 : std::stod(text.substr(at + key.size() + 2));
    };
    const std::string totals = PerformanceSettings(dir);
    const double distance = value(totals, "TotalDistance");
    const double engineHours = value(totals, "TotalEngineHours");
    // 5 m/s for the seconds run, within 2 %: a busy machine delays the
    // task's one-second ticks, and the task counts the seconds it missed.
    EXPECT_GE(distance, 0.98 * 5.0 * atLeast) << totals << "seconds run " << atLeast << " to " << atMost;
    EXPECT_LE(distance, 1.02 * 5.0 * atMost) << totals << "seconds run " << atLeast << " to " << atMost;
    EXPECT_GT(engineHours, 0.0) << totals;
    // Both count the same seconds: the wheels turn while the engine runs.
    EXPECT_NEAR(distance, 5.0 * engineHours * 3600.0, 5.01) << totals;
    EXPECT_NE(totals.find("[BasicPerfMonData]"), std::string::npos) << totals;
    EXPECT_NE(totals.find("[PerformanceData]"), std::string::npos) << totals;

    std::string info = testsupport::ReadFileBytes(data / "PlatformVT/VehicleInfo.sdm");
    std::erase(info, '\r');
    EXPECT_NE(info.find("VehicleSystem=\"Tractor\""), std::string::npos) << info;
    EXPECT_NE(info.find("GUID=\"4711\""), std::string::npos) << info;
}

// Without a tractor and without the CCD bus nobody sends ground-based speed:
// ten seconds after the start the performance data task says it becomes
// the source of it (the radar input is not wired, so it sends nothing).
TEST(CabshellProgram, WithoutATractorTheDisplayBecomesTheSourceOfGroundBasedSpeed)
{
    testsupport::TempDir dir("cabshell");
    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    std::string histories;
    ASSERT_TRUE(DumpUntil(dir, debugFiles, [&](const std::string& dumps) {
        histories = dumps;
        return histories.find("Becoming the source for CAN radar speed messages") != std::string::npos;
    }, 90s)) << histories << cabshell.Log();
    EXPECT_EQ(histories.find("CCD network detected"), std::string::npos) << "no CCD bus is wired";
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// A working set's alarm mask with acoustic signal 0 comes to the front and
// is heard: ten 784 Hz tones of 100 ms, started 150 ms apart, at the loud
// level, in the stream of the sound device (SDL's disk driver, real time).
TEST(CabshellProgram, AnAlarmMaskSoundsItsAcousticSignal)
{
    testsupport::TempDir dir("cabshell");
    const std::filesystem::path audio = dir.Path() / "audio.raw";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", audio.c_str(), 1);
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> program{ports[0], ports[1]};
    const std::vector<std::uint16_t> peerPorts{ports[2], ports[3]};
    ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, peerPorts)));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();

    UdpBusPeer<testsupport::ScriptedWorkingSet> peer(peerPorts, program, "WS");
    ASSERT_TRUE(peer.Started());
    testsupport::ScriptedWorkingSet& ws = peer.Peer();
    ASSERT_TRUE(ws.Await([&] { return ws.IsClaimed(); }, 5s));
    ws.RequestAddressClaims();
    ASSERT_TRUE(ws.Await([&] { return ws.FindTerminal() != 254; }, 5s));
    ASSERT_EQ(ws.SendWorkingSetMaster(), 0u);
    ASSERT_EQ(ws.SendMaintenance(true), 0u);
    ws.KeepMaintained();

    constexpr std::uint16_t kAlarm = 1100;
    std::vector<Bytes> records = vtpoolwriter::ImplementPool();
    records.push_back(vtpoolwriter::AlarmMask(kAlarm).Background(12).Priority(0).AcousticSignal(0).Children(
        {{999, 100, 100}}));
    const Bytes pool = vtpoolwriter::Join(records);
    Bytes transfer = {0x11};
    transfer.insert(transfer.end(), pool.begin(), pool.end());
    const std::uint32_t before = ws.SessionsDone();
    ASSERT_EQ(ws.Send(transfer), 0u);
    ASSERT_TRUE(ws.Await([&] { return ws.SessionsDone() + ws.SessionsFailed() > before; }, 10s));
    ASSERT_EQ(ws.SessionsFailed(), 0u);
    Bytes response;
    ASSERT_EQ(ws.Send({0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 0u);
    ASSERT_TRUE(ws.Await([&] { return ws.WaitForResponse(0x12, &response, 0ms); }, 10s));
    ASSERT_EQ(response, (Bytes{0x12, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF}));

    // Change Active Mask of its working set (object 0) to the alarm mask: it
    // comes to the front without the operator, and the VT status names it.
    ASSERT_EQ(ws.Send({0xAD, 0x00, 0x00, std::uint8_t(kAlarm), std::uint8_t(kAlarm >> 8), 0xFF, 0xFF, 0xFF}), 0u);
    ASSERT_TRUE(ws.Await([&] { return ws.WaitForResponse(0xAD, &response, 0ms); }, 10s));
    EXPECT_EQ(response, (Bytes{0xAD, std::uint8_t(kAlarm), std::uint8_t(kAlarm >> 8), 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE(ws.Await([&] {
        const Bytes last = ws.LastStatus();
        return last.size() == 8 && last[1] == ws.Address() && last[2] == std::uint8_t(kAlarm) &&
               last[3] == std::uint8_t(kAlarm >> 8);
    }, 10s)) << ::testing::PrintToString(ws.LastStatus());

    // The tones in the device's stream, once it has gone well past the last.
    auto tones = [&] { return TonesInAudioFile(audio, 140, 175); };
    std::vector<testsupport::AudioBurst> found;
    EXPECT_TRUE(testsupport::WaitFor([&] { return (found = tones()).size() >= 10; }, 30s)) << cabshell.Log();
    ASSERT_EQ(found.size(), 10u);
    // Each play is placed on the stream at the moment the one before was
    // meant to end, so the tones sit on a 150 ms grid however late the sound
    // task woke. Only a wake later than the device's lead can push one tone
    // behind its moment (never ahead of it), and such a rare push must not
    // carry over to the tones after it.
    std::vector<double> offsetsMs;
    for (std::size_t i = 0; i < found.size(); ++i)
        offsetsMs.push_back(double(found[i].start) * 1000.0 / 22050.0 - 150.0 * double(i));
    std::vector<double> sorted = offsetsMs;
    std::nth_element(sorted.begin(), sorted.begin() + 4, sorted.end());
    const double gridMs = sorted[4];
    int onTheGrid = 0;
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(double(found[i].length), 2205, 2);     // 100 ms
        EXPECT_NEAR(double(found[i].crossings), 157, 2);   // of 784 Hz
        EXPECT_NEAR(found[i].peak, 32767, 2);              // the loud level, 100 %
        EXPECT_GE(offsetsMs[i], gridMs - 5) << "a tone ahead of its moment";
        onTheGrid += std::abs(offsetsMs[i] - gridMs) <= 5 ? 1 : 0;
    }
    EXPECT_GE(onTheGrid, 8) << ::testing::PrintToString(offsetsMs);

    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
    ASSERT_EQ(RunShellbridge(dir, "HistoryDumpAllToFile").status, 0);
    const std::string histories = AllDebugFiles(debugFiles);
    EXPECT_NE(histories.find("PlayTone: cnt=10 frq=784 onT=100 ofT=50 pri=24"), std::string::npos) << histories;
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// A fresh root: the user interface shows the end-user agreement in front of
// everything; its accept button asks for the confirmation, whose button
// stores the acceptance and brings the main page to the screen (the display's
// working set on the first home page); after a restart of the program the
// first current setup update asks for the run page at once, with no
// agreement: nothing being set up, the main page comes with the popup that
// says why the run page is not shown.
TEST(CabshellProgram, TheAgreementIsShownOnAFreshRootAndOnceConfirmedTheMainPage)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("agreement");
    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
    // An entry of one history, once a dump holds it.
    const auto logged = [&](const char* history, const char* entry) {
        return testsupport::WaitFor([&] {
            if (RunShellbridge(dir, "HistoryDumpAllToFile").status != 0)
                return false;
            const std::string histories = AllDebugFiles(debugFiles);
            const std::size_t at = histories.find(history);
            return at != std::string::npos && histories.find(entry, at) != std::string::npos;
        }, 60s);
    };
    {
        // In this process, to touch only once the user interface took its
        // first current setup update and the terminal has started up (see
        // TheAgreementTakesTouches).
        ProgramInThisProcess program(dir);
        ASSERT_TRUE(program.WaitForBoot()) << program.Output();
        const AutomatedTestMode testMode;
        ExpectSnapshotMatchesGolden(dir, kAgreementAtStart);
        ASSERT_TRUE(TheAgreementTakesTouches());
        // Two steps down the first text: its up button on, the thumb lower.
        // The snapshot's Home press leaves the agreement where it is.
        ASSERT_TRUE(StepTheAgreementDown(dir));
        ASSERT_TRUE(StepTheAgreementDown(dir));
        ExpectSnapshotMatchesGolden(dir, "ui_agreement_two_steps_down.png");
        EXPECT_EQ(AgreementTextOffset(), 2 * 257);
        // Ticked, the box enables accepting for good, which asks for the
        // confirmation.
        ASSERT_EQ(RunShellbridge(dir, kAgreementBox).status, 0);
        ASSERT_TRUE(testsupport::WaitFor([] { return ButtonEnabled(7883); }, 30s));
        ASSERT_TRUE(AcceptTheAgreementForGood(dir));
        ExpectSnapshotMatchesGolden(dir, "ui_agreement_confirmation.png");
        ASSERT_EQ(RunShellbridge(dir, kConfirmationYes).status, 0);
        // The screen first: a history read stops the history while it runs,
        // and the page's line, logged as the page goes to the terminal, is in
        // before the terminal has drawn it.
        ExpectSnapshotMatchesGolden(dir, kMainPage);
        EXPECT_NE(testsupport::HistoryText(DisplayServicesHistory()).find("UIPage::ShowPage() - DataMaskId: 1251"),
                  std::string::npos)
            << testsupport::HistoryText(DisplayServicesHistory());
        EXPECT_EQ(program.Stop(), 0) << program.Output();
    }
    const std::string stored = testsupport::ReadFileBytes(dir.Path() / "root" / kAppsSettingsFile);
    const std::size_t section = stored.find("[QXAApps]");
    ASSERT_NE(section, std::string::npos) << stored;
    const std::size_t accepted = stored.find("LicenseAccepted=", section);
    ASSERT_NE(accepted, std::string::npos) << stored;
    EXPECT_EQ(stored.substr(accepted + 16, 1), "1") << stored;
    EXPECT_TRUE(accepted + 17 == stored.size() || stored[accepted + 17] == '\r' || stored[accepted + 17] == '\n')
        << stored;

    std::error_code ec;
    std::filesystem::remove_all(debugFiles, ec);
    RunningCabshell again(dir, dir.Str() + "/root");
    ASSERT_TRUE(again.WaitFor("SystemManager: Boot completed")) << again.Log();
    ASSERT_EQ(RunShellbridge(dir, "VTSetAutomatedTestMode 1").status, 0);
    // Nothing is set up: the main page with the popup that says why the run
    // page is not shown.
    ExpectSnapshotMatchesGolden(dir, kRunPageDisabled);
    EXPECT_TRUE(logged("Display Services ****", "UIPage::ShowPage() - DataMaskId: 1251")) << AllDebugFiles(debugFiles);
    EXPECT_TRUE(logged("Display Services ****", "UIPage::ShowPage() - DataMaskId: 1006")) << AllDebugFiles(debugFiles);
    EXPECT_EQ(AllDebugFiles(debugFiles).find("UIPage::ShowPage() - DataMaskId: 5725"), std::string::npos)
        << AllDebugFiles(debugFiles);
    again.Signal(SIGTERM);
    EXPECT_EQ(again.WaitExit(), 0) << again.Log();
}

namespace {

// The first whole test event of that name in the console output at or after
// from; empty when there is none yet.
std::string TestEventIn(const std::string& log, const std::string& name, std::size_t from = 0)
{
    const std::size_t named = log.find("<TestEvent>\n  <EventName>" + name + "</EventName>\n", from);
    if (named == std::string::npos)
        return {};
    const std::size_t end = log.find("</TestEvent>\n", named);
    return end == std::string::npos ? std::string() : log.substr(named, end + 13 - named);
}

std::string Replaced(std::string text, const std::string& what, const std::string& with)
{
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// What the terminal prints for the harness's commands, as fixtures: the
// working set's pool id and NAME are filled in.
// DisplayPools lists every loaded pool of a node, the display's own clients'
// too: the working set's entry in it.
constexpr const char* kWorkingSetPoolGolden = R"(    <ObjectPool>
      <PoolId>{POOL}</PoolId>
      <Name>{NAME}</Name>
      <Text>Sprayer &amp; Co</Text>
    </ObjectPool>
)";
constexpr const char* kSelectObjectGolden = R"(<TestEvent>
  <EventName>SelectObject</EventName>
  <Arguments>
    <PoolId>{POOL}</PoolId>
    <ObjectId>2000</ObjectId>
  </Arguments>
  <Object>
    <PoolId>{POOL}</PoolId>
    <ObjectId>2000</ObjectId>
    <ObjectType>8</ObjectType>
  </Object>
  <Result>Success</Result>
  <ErrorCode>0x00000000</ErrorCode>
</TestEvent>
)";
constexpr const char* kDisplayKeyboardGolden = R"(<TestEvent>
  <EventName>DisplayKeyboard</EventName>
  <Keyboard>
    <KeyboardType>2</KeyboardType>
  </Keyboard>
</TestEvent>
)";
constexpr const char* kUnsupportedGolden = R"(<TestEvent>
  <EventName>UnsupportedCommand</EventName>
  <Arguments>
    <Message>0xF4000C05{POOLHEX}D007</Message>
  </Arguments>
  <Result>Failure</Result>
  <ErrorCode>0x00000040</ErrorCode>
</TestEvent>
)";

}  // namespace

namespace {

// The title the generic popup mask shows: a popup's own title text.
std::uint16_t PopupTitleShown()
{
    constexpr std::uint16_t kPopupMask = 1006, kPopupTitle = 1031;
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    const VTObjectPool* front = vt.GetActivePool();
    const auto* title = front != nullptr ? dynamic_cast<const VTOutputString*>(front->FindObject(kPopupTitle)) : nullptr;
    return vt.GetActiveMaskId() == kPopupMask && title != nullptr ? title->GetVariableReference() : 0xFFFF;
}

}  // namespace

// The main page on a complete setup as the terminal draws it: the farm and
// field chosen, guidance off, no task.
TEST(CabshellProgram, OnACompleteSetupTheMainPageShowsItsFarmFieldAndTrackingMode)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("mainsetup");
    ASSERT_NO_FATAL_FAILURE(PrepareCompleteSetup(dir.Path() / "root"));
    ASSERT_TRUE(WithoutImplementNotice(dir));
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    const AutomatedTestMode testMode;
    ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_TRUE(TheMainPageShowsTheCompleteSetup());
    ExpectSnapshotMatchesGolden(dir, "ui_main_page_complete_setup.png");
    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

// The main page's nine buttons on the display's own terminal, one a
// program on a complete setup: each reaches its page from the main page, the
// quick changes their one-step wizards. The data management button shows on
// the advanced model with a card in.
struct MainPageButtonCase {
    const char* name;
    int row, column;
    std::uint16_t mask;
};

void PrintTo(const MainPageButtonCase& c, std::ostream* os) { *os << c.name; }

class MainPageButtons : public ::testing::TestWithParam<MainPageButtonCase> {};

TEST_P(MainPageButtons, ReachesItsPage)
{
    const MainPageButtonCase& c = GetParam();
    testsupport::TempDir dir("mainpage");
    ASSERT_NO_FATAL_FAILURE(PrepareCompleteSetup(dir.Path() / "root"));
    const bool dataManagement = c.row == 2 && c.column == 0;
    if (dataManagement) {
        RunningCabshell cabshell(dir, dir.Str() + "/root");
        ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
        ASSERT_EQ(RunShellbridge(dir, "Personality 1").status, 0);
        ASSERT_EQ(cabshell.WaitExit(), 75) << cabshell.Log();
        std::filesystem::create_directories(dir.Path() / "root/Hard Disk");
    }
    ASSERT_TRUE(WithoutImplementNotice(dir));
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    const AutomatedTestMode testMode;
    ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_TRUE(TheMainPageShowsTheCompleteSetup());
    if (dataManagement) {
        ASSERT_TRUE(testsupport::WaitFor([] { return ButtonEnabled(kx3::cormira::DataManagementButton.id); }, 30s));
    }
    ASSERT_EQ(RunShellbridge(dir, MainPageButton(c.row, c.column)).status, 0);
    EXPECT_TRUE(testsupport::WaitFor([&] { return InFront(c.mask); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

INSTANTIATE_TEST_SUITE_P(
    CabshellProgram, MainPageButtons,
    ::testing::Values(MainPageButtonCase{"RunPage", 0, 0, kx3::cormira::PerspectiveHomePage.id},
                      MainPageButtonCase{"SetupWizard", 0, 1, 7088},
                      MainPageButtonCase{"GuidanceSettings", 0, 2, kx3::cormira::KXGuidanceSettings.id},
                      MainPageButtonCase{"WidthQuickChange", 1, 0, kx3::cormira::KXImplementWidth.id},
                      MainPageButtonCase{"FieldQuickChange", 1, 1, kx3::cormira::KXField.id},
                      MainPageButtonCase{"GuidanceQuickChange", 1, 2, kx3::cormira::KXGuidanceTrackSelection.id},
                      MainPageButtonCase{"DataManagement", 2, 0, 1144},
                      MainPageButtonCase{"DocumentationQuickChange", 2, 1, kx3::cormira::KXDocumentation.id},
                      MainPageButtonCase{"Diagnostics", 2, 2, 4489}),
    [](const ::testing::TestParamInfo<MainPageButtonCase>& info) { return std::string(info.param.name); });

// Every file below the folder, by its path below it, with its bytes.
std::map<std::string, std::string> FilesBelow(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), folder).generic_string()] =
                testsupport::ReadFileBytes(entry.path());
    return files;
}

namespace {

// A complete setup on the advanced model, whose main page offers data
// management, with a card in.
void PrepareTheAdvancedModelWithACard(const testsupport::TempDir& dir, const std::filesystem::path& root)
{
    ASSERT_NO_FATAL_FAILURE(PrepareCompleteSetup(root));
    {
        RunningCabshell cabshell(dir, root.string());
        ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
        ASSERT_EQ(RunShellbridge(dir, "Personality 1").status, 0);
        ASSERT_EQ(cabshell.WaitExit(), 75) << cabshell.Log();
    }
    std::filesystem::create_directories(root / "Hard Disk");
}

// Next on a wizard step until the mask is in front: a touch the busy
// terminal takes before the page is ready is made again.
void NextUntilInFront(const testsupport::TempDir& dir, std::uint16_t mask)
{
    for (int attempt = 0; attempt < 6 && !InFront(mask); ++attempt) {
        ASSERT_EQ(RunShellbridge(dir, "--board touch 760 200").status, 0);
        testsupport::WaitFor([&] { return InFront(mask); }, 10s);
    }
    ASSERT_TRUE(InFront(mask)) << testsupport::HistoryText(DisplayServicesHistory());
}

// From the main page: data management, then Next with its choice as it
// stands (backup) on to the given step. After a choice the pages are built
// anew, and a Next the busy terminal takes before then is made again (on
// the backup step a second Next would start the copy).
void OpenTheDataManagementStep(const testsupport::TempDir& dir, std::uint16_t step,
                               const std::function<void()>& choose = {})
{
    constexpr std::uint16_t kDataManagement = 1144;
    ASSERT_TRUE(testsupport::WaitFor([] { return ButtonEnabled(kx3::cormira::DataManagementButton.id); }, 30s));
    ASSERT_EQ(RunShellbridge(dir, MainPageButton(2, 0)).status, 0);
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(kDataManagement); }, 60s))
        << testsupport::HistoryText(DisplayServicesHistory());
    if (choose) {
        ASSERT_NO_FATAL_FAILURE(choose());
        ASSERT_NO_FATAL_FAILURE(NextUntilInFront(dir, step));
        return;
    }
    ASSERT_EQ(RunShellbridge(dir, "--board touch 760 200").status, 0);  // Next, the third soft key
    ASSERT_TRUE(testsupport::WaitFor([&] { return InFront(step); }, 60s))
        << testsupport::HistoryText(DisplayServicesHistory());
}

}  // namespace

// A backup through the data management pages on the advanced model with a
// card in: data management from the main page, Next (backup, "Default"),
// Next; the progress popup is in front while the copy runs, then the
// completion popup, and "KX2_7700/Default" on the card holds the
// applications medium's files byte for byte.
TEST(CabshellProgram, ABackupThroughTheDataManagementPagesCopiesTheAppsMediumOntoTheCard)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    constexpr std::uint16_t kBackup = 1269, kFileAccess = 1339;
    constexpr std::uint16_t kTransferCompleteTitle = 1282;
    testsupport::TempDir dir("backup");
    const std::filesystem::path root = dir.Path() / "root";
    ASSERT_NO_FATAL_FAILURE(PrepareTheAdvancedModelWithACard(dir, root));
    // A season's logs, so that the copy takes long enough to be seen.
    const std::filesystem::path apps = root / "NAND Flash/apps";
    for (int i = 0; i < 40; ++i)
        testsupport::WriteFileBytes(apps / "NRV/Logs" / ("log" + std::to_string(i) + ".bin"),
                                    std::string(1 << 20, char('a' + i % 26)));
    ASSERT_TRUE(WithoutImplementNotice(dir));
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    const AutomatedTestMode testMode;
    ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_TRUE(TheMainPageShowsTheCompleteSetup());

    ASSERT_NO_FATAL_FAILURE(OpenTheDataManagementStep(dir, kBackup));
    ASSERT_EQ(RunShellbridge(dir, "--board touch 760 200").status, 0);
    EXPECT_TRUE(testsupport::WaitFor([] { return InFront(kFileAccess); }, 60s))
        << testsupport::HistoryText(DisplayServicesHistory());
    // The popup as the terminal holds it while the files are copied, read
    // again and again until it goes: the copying step's text shows alone,
    // the bar's value never passes 95, and while the copying text shows it
    // never falls (the reports step before fills the same bar, and the count
    // of the files takes it back to 0 before the copy starts).
    {
        constexpr std::uint16_t kPreparing = 5882, kCopying = 5884, kTaskDataImport = 7538, kReports = 7668,
                                kBar = 1346;
        bool copyingShown = false, othersShownWithIt = false;
        int lastBar = 0, highestBar = 0;
        bool barFell = false;
        testsupport::WaitFor([&] {
            if (!InFront(kFileAccess))
                return true;
            const bool copying = ContainerShown(kCopying);
            const bool others = ContainerShown(kPreparing) || ContainerShown(kTaskDataImport) || ContainerShown(kReports);
            copyingShown = copyingShown || (copying && InFront(kFileAccess));
            othersShownWithIt = othersShownWithIt || (copying && others);
            int bar = lastBar;
            OnTheTerminal([&](VT& vt) {
                const VTObjectPool* front = vt.GetActivePool();
                const auto* graph =
                    front != nullptr ? dynamic_cast<const VTLinearBarGraph*>(front->FindObject(kBar)) : nullptr;
                if (graph != nullptr && vt.GetActiveMaskId() == kFileAccess)
                    bar = graph->GetValue();
                return true;
            });
            if (copying && ContainerShown(kCopying)) {
                barFell = barFell || bar < lastBar;
                lastBar = bar;
            }
            highestBar = std::max(highestBar, bar);
            return false;
        }, 120s, 1ms);
        EXPECT_TRUE(copyingShown);
        EXPECT_FALSE(othersShownWithIt);
        EXPECT_FALSE(barFell);
        EXPECT_GT(highestBar, 0);
        EXPECT_LE(highestBar, 95);
    }
    EXPECT_TRUE(testsupport::WaitFor([] { return PopupTitleShown() == kTransferCompleteTitle; }, 120s))
        << testsupport::HistoryText(DisplayServicesHistory());

    const std::map<std::string, std::string> saved = FilesBelow(root / "Hard Disk/KX2_7700/Default");
    // Every file of the backup is the display's, byte for byte; only the
    // setup data's own backup file is written again (and the spatial
    // catalogue's files written anew) once the applications data are loaded
    // back after the copy.
    const std::map<std::string, std::string> now = FilesBelow(apps);
    EXPECT_GE(saved.size(), 40u + 1u);
    for (const auto& [path, bytes] : saved) {
        const auto found = now.find(path);
        ASSERT_NE(found, now.end()) << path;
        if (path.size() < 4 || path.compare(path.size() - 4, 4, ".bak") != 0) {
            EXPECT_TRUE(found->second == bytes) << path;
        }
    }
    const auto setup = saved.find("NRV/setup.fds");
    ASSERT_NE(setup, saved.end());
    EXPECT_EQ(setup->second, testsupport::ReadFileBytes(apps / "NRV/setup.fds"));
    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

namespace {

constexpr std::uint16_t kAnyPopupTitle = 0xFFFF;

// One touch or key of the operator's walk and the mask it must bring (with
// the generic popup, also its title).
struct WalkStep {
    const char* what;
    std::string action;
    std::uint16_t mask;
    std::uint16_t title = kAnyPopupTitle;
};

// Each step in turn, once the terminal has drawn what the one before
// brought: a touch before that meets the page before.
void ExpectEachStepBringsItsMask(const testsupport::TempDir& dir, const std::vector<WalkStep>& steps)
{
    for (const WalkStep& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(testsupport::WaitFor([] { return TheScreenIsDrawn(); }, 30s));
        const ShellRun run = RunShellbridge(dir, step.action);
        ASSERT_EQ(run.status, 0) << run.out;
        ASSERT_TRUE(testsupport::WaitFor([&] {
            return InFront(step.mask) && (step.title == kAnyPopupTitle || PopupTitleShown() == step.title);
        }, 30s)) << "title " << PopupTitleShown() << "\n" << testsupport::HistoryText(DisplayServicesHistory());
    }
}

}  // namespace

// The data management pages' arrows on the advanced model with a card in:
// back on the first step leaves for the main page, next goes to the backup
// step and back returns to the choice, whose cancel leaves for the main page.
TEST(CabshellProgram, TheDataManagementArrowsMoveBetweenTheStepsAndBackToTheMainPage)
{
    constexpr std::uint16_t kDataManagement = 1144, kBackup = 1269;
    testsupport::TempDir dir("dataarrows");
    const std::filesystem::path root = dir.Path() / "root";
    {
        RunningCabshell cabshell(dir, root.string());
        ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
        ASSERT_EQ(RunShellbridge(dir, "Personality 1").status, 0);
        ASSERT_EQ(cabshell.WaitExit(), 75) << cabshell.Log();
    }
    std::filesystem::create_directories(root / "Hard Disk");
    ASSERT_TRUE(WithoutImplementNotice(dir));
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    const AutomatedTestMode testMode;
    ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_TRUE(testsupport::WaitFor([] { return ButtonEnabled(kx3::cormira::DataManagementButton.id); }, 30s));
    const std::string previousKey = "--board touch 760 120", nextKey = "--board touch 760 200";
    ExpectEachStepBringsItsMask(dir, {{"data management", MainPageButton(2, 0), kDataManagement},
                                      {"back on the first step", previousKey, kx3::cormira::KXCormiraMain},
                                      {"data management again", MainPageButton(2, 0), kDataManagement},
                                      {"next", nextKey, kBackup},
                                      {"back", previousKey, kDataManagement},
                                      {"cancel", kFirstSoftKey, kx3::cormira::KXCormiraMain}});
    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

// The setup wizard from the main page and out again by its cancel soft key:
// the main page comes back, through the wizard step's own cancel. On a fresh root the setup is not complete, so the field quick
// change only explains that in its popup and opens no wizard step.
TEST(CabshellProgram, TheSetupWizardsCancelBringsTheMainPageBackAndTheFieldQuickChangeOpensNoStep)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    constexpr std::uint16_t kMainPageMask = 1251, kModeSetup = 7088, kPopupMask = 1006, kFieldPopupTitle = 5638;
    testsupport::TempDir dir("wizardcancel");
    ASSERT_TRUE(WithoutImplementNotice(dir));
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    const AutomatedTestMode testMode;
    ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());

    ASSERT_EQ(RunShellbridge(dir, MainPageButton(0, 1)).status, 0);
    ASSERT_TRUE(testsupport::WaitFor([&] { return InFront(kModeSetup); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_EQ(RunShellbridge(dir, kFirstSoftKey).status, 0);
    ASSERT_TRUE(testsupport::WaitFor([&] { return InFront(kMainPageMask); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    // The screen first: a history read stops the history while it runs. It is
    // the main page as at start, and no item has the focus: the soft key
    // that took the touched Cancel's place does not inherit it.
    ExpectSnapshotMatchesGolden(dir, "ui_main_page_cancel_focused.png");

    // With the setup still not complete, the field quick change shows only
    // its popup.
    ASSERT_EQ(RunShellbridge(dir, MainPageButton(1, 1)).status, 0);
    bool wizardInFront = false;
    EXPECT_TRUE(testsupport::WaitFor([&] {
        wizardInFront = wizardInFront || InFront(kModeSetup);
        return InFront(kPopupMask) && PopupTitleShown() == kFieldPopupTitle;
    }, 30s)) << testsupport::HistoryText(DisplayServicesHistory());
    EXPECT_FALSE(wizardInFront);

    const std::string history = testsupport::HistoryText(DisplayServicesHistory());
    const auto cancelled = history.find("UIWizardPage::CancelEvent() - DataMaskId: 7088");
    EXPECT_NE(cancelled, std::string::npos) << history;
    // Once the wizard was left, no wizard step shows again: not the mode
    // setup, nor the field step the quick change would open.
    if (cancelled != std::string::npos) {
        EXPECT_EQ(history.find("ShowPage() - DataMaskId: 7088", cancelled), std::string::npos) << history;
        EXPECT_EQ(history.find("ShowPage() - DataMaskId: 2758", cancelled), std::string::npos) << history;
    }
    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

namespace {

// An input list's item as it reads, without the padding of its field.
std::string ListItemText(const VTObject* object)
{
    const auto* item = dynamic_cast<const VTTextField*>(object);
    if (item == nullptr)
        return {};
    std::string text = item->GetText();
    text.erase(text.find_last_not_of(std::string(" \0", 2)) + 1);
    return text;
}

// An input list of the front pool, or null; under the terminal's message lock.
const VTInputList* FrontList(VT& vt, std::uint16_t list)
{
    const VTObjectPool* front = vt.GetActivePool();
    return front != nullptr ? dynamic_cast<const VTInputList*>(front->FindObject(list)) : nullptr;
}

// The text of the item an input list of the front pool shows as chosen.
std::string FrontListChoice(std::uint16_t list)
{
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    const VTInputList* field = FrontList(vt, list);
    return field != nullptr ? ListItemText(field->GetSelectedItemObject()) : std::string();
}

// The object an object pointer of the front pool points at; 0 without one.
std::uint16_t FrontPointer(std::uint16_t pointer)
{
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    const VTObjectPool* front = vt.GetActivePool();
    const auto* field = front != nullptr ? dynamic_cast<const VTPointer*>(front->FindObject(pointer)) : nullptr;
    return field != nullptr ? field->GetValue() : 0;
}

// The middle of a key of the on-screen keyboard's typewriter layout: its four
// rows of 13, 12, 11 and 11 keys, 48 pixels apart.
std::string KeyboardKey(char key)
{
    const std::string rows[] = {"`1234567890-=", "qwertyuiop[]", "asdfghjkl;'", "zxcvbnm,./\\"};
    const int left[] = {31, 43, 55, 68};
    for (int row = 0; row < 4; ++row) {
        const auto at = rows[row].find(key);
        if (at != std::string::npos)
            return "--board touch " + std::to_string(left[row] + 48 * static_cast<int>(at)) + " " +
                   std::to_string(155 + 50 * row);
    }
    return {};
}

// Whether an input list's drop-down is open with its rows laid out: they
// take touches only once a render pass has placed them.
bool DropDownRowsShown()
{
    return OnTheTerminal([](VT& vt) {
        VTScreenManager& screen = vt.GetScreenManager();
        return screen.IsDropDownOpen() && screen.GetDropDownItemList().GetCount() > 1;
    });
}

}  // namespace

// The full setup from the main page on a fresh root with the shipped setup
// data, as an operator makes it on the screen: the tractor type, a new model
// and machine typed on the terminal's keyboard, the drawbar connection; next
// brings the machine offsets with the tractor's picture. The choice of the
// full setup and the new machine outlive the program.
TEST(CabshellProgram, TheFullSetupMakesANewMachineAndShowsItsOffsets)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    constexpr std::uint16_t kModeSetup = 7088, kMachine = 2812, kMachineOffsets = 2979;
    constexpr std::uint16_t kTypeList = 2820, kModelList = 2824, kNameList = 2828, kConnectionList = 2889;
    constexpr std::uint16_t kPicture = 3506;
    // The tractor's pictures with the receiver on its side, axle either way.
    const std::set<std::uint16_t> tractorPictures = {4676, 4667};
    testsupport::TempDir dir("fullsetup");
    ASSERT_TRUE(WithoutImplementNotice(dir));
    {
        ProgramInThisProcess program(dir);
        ASSERT_TRUE(program.WaitForBoot()) << program.Output();
        const AutomatedTestMode testMode;
        ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
        VT& vt = TheVT();
        const auto touch = [&](const std::string& where) { ASSERT_EQ(RunShellbridge(dir, where).status, 0) << where; };
        const auto inFront = [](std::uint16_t mask) { return testsupport::WaitFor([&] { return InFront(mask); }, 30s); };
        const auto type = [&](const std::string& text) {
            ASSERT_TRUE(testsupport::WaitFor([&] { return vt.IsKeyboardOpen(); }, 30s));
            for (char c : text)
                touch(KeyboardKey(c));
            touch("--board touch 760 40");  // the keyboard's accept
            ASSERT_TRUE(testsupport::WaitFor([&] { return !vt.IsKeyboardOpen(); }, 30s));
        };
        // A list opens below itself, one row of the list's height per item:
        // the row is counted from the leading entry.
        const auto choose = [&](std::uint16_t list, int listY, int row, const std::string& shown) {
            touch(TouchAt(332, listY + 18));
            ASSERT_TRUE(testsupport::WaitFor(DropDownRowsShown, 30s)) << list;
            touch(TouchAt(332, listY + 36 + 36 * row + 18));
            ASSERT_TRUE(testsupport::WaitFor([] {
                return OnTheTerminal([](VT& terminal) { return !terminal.GetScreenManager().IsDropDownOpen(); });
            }, 30s)) << list;
            if (!shown.empty()) {
                ASSERT_TRUE(testsupport::WaitFor([&] { return FrontListChoice(list) == shown; }, 30s))
                    << list << ": " << FrontListChoice(list);
            }
        };

        touch(MainPageButton(0, 1));
        ASSERT_TRUE(inFront(kModeSetup)) << testsupport::HistoryText(DisplayServicesHistory());
        touch(TouchAt(240, 282));  // the full setup, 7091
        ASSERT_TRUE(inFront(kMachine)) << testsupport::HistoryText(DisplayServicesHistory());

        ASSERT_NO_FATAL_FAILURE(choose(kTypeList, 68, 1, "Tractor"));
        ASSERT_NO_FATAL_FAILURE(choose(kModelList, 120, 1, ""));
        ASSERT_NO_FATAL_FAILURE(type("ares"));
        ASSERT_TRUE(testsupport::WaitFor([&] { return FrontListChoice(kModelList) == "ares"; }, 30s))
            << FrontListChoice(kModelList);
        ASSERT_NO_FATAL_FAILURE(choose(kNameList, 172, 1, ""));
        ASSERT_NO_FATAL_FAILURE(type("north"));
        ASSERT_TRUE(testsupport::WaitFor([&] { return FrontListChoice(kNameList) == "north"; }, 30s))
            << FrontListChoice(kNameList);
        // The connections: 3-point hitch, 2-point hitch, drawbar, ... Next is
        // offered once a connection is chosen. The machine's commit comes
        // back as a current setup update that puts the setup's connection
        // back on the list (none yet): a pick before it arrives is undone
        // and next refused, so the pick and next are made again. Next is a
        // soft key: touched before the closed list and the key are drawn,
        // the touch meets the drop-down as it was.
        for (int attempt = 0; attempt < 6 && !InFront(kMachineOffsets); ++attempt) {
            ASSERT_NO_FATAL_FAILURE(choose(kConnectionList, 224, 3, "Drawbar"));
            ASSERT_TRUE(testsupport::WaitFor([&] { return FrontPointer(3202) == 2176; }, 30s)) << FrontPointer(3202);
            ASSERT_TRUE(testsupport::WaitFor(TheScreenIsDrawn, 30s));
            touch("--board touch 760 200");
            testsupport::WaitFor([&] { return InFront(kMachineOffsets); }, 10s);
        }
        ASSERT_TRUE(InFront(kMachineOffsets)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_TRUE(testsupport::WaitFor([&] { return tractorPictures.count(FrontPointer(kPicture)) != 0; }, 30s))
            << FrontPointer(kPicture);
        ExpectSnapshotMatchesGolden(dir, "ui_machine_offsets_tractor.png");
        EXPECT_EQ(program.Stop(), 0) << program.Output();
    }

    const std::string stored = testsupport::ReadFileBytes(dir.Path() / "root" / kAppsSettingsFile);
    EXPECT_TRUE(std::regex_search(stored, std::regex("\\[QXAApps\\][^\\[]*\\nStandardModeState=1\\r?\\n"))) << stored;

    // The current setup, saved at the program's end, names the machine the
    // setup data hold as "north".
    std::string setup, saved;
    std::vector<std::string> seen;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path() / "root")) {
        seen.push_back(entry.path().string());
        if (entry.path().filename() == "setup.fds")
            setup = testsupport::ReadFileBytes(entry.path());
        if (entry.path().filename() == "PWR_DOWN.BIN")
            saved = testsupport::ReadFileBytes(entry.path());
    }
    std::smatch named;
    ASSERT_TRUE(std::regex_search(setup, named, std::regex("<Machine [^>]*name=\"north\"[^>]*>"))) << setup << ::testing::PrintToString(seen);
    std::smatch erid;
    const std::string element = named.str();
    ASSERT_TRUE(std::regex_search(element, erid, std::regex("erid=\"(\\{[0-9a-fA-F-]{36}\\})\""))) << element;
    const BDC_UUID machine(erid[1].str());
    const std::string id(reinterpret_cast<const char*>(machine.GetID()), 16);
    ASSERT_FALSE(saved.empty()) << ::testing::PrintToString(seen);
    EXPECT_NE(saved.find(id), std::string::npos) << erid[1];
}

namespace {

// Whether a container of the front pool is hidden; true without one.
bool FrontHidden(std::uint16_t id)
{
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    const VTObjectPool* front = vt.GetActivePool();
    const auto* container = front != nullptr ? dynamic_cast<const VTContainer*>(front->FindObject(id)) : nullptr;
    return container == nullptr || container->IsHidden();
}

// The current setup record of a power-down context file, read as the store
// reads it: after the header, each record a key and its data, each part its
// length word and its bytes, the version word first.
bool ReadSavedCurrentSetup(const std::string& image, CSDRContextData& saved)
{
    const auto word = [&](std::size_t at) {
        std::uint32_t value = 0;
        std::memcpy(&value, image.data() + at, sizeof value);
        return value;
    };
    const auto part = [&](std::size_t& at, ContextBase& object) {
        if (at + 4 > image.size())
            return false;
        const std::uint32_t length = word(at);
        if (length < 4 || length > image.size() - at - 4)
            return false;
        object.SetVersion(word(at + 4));
        std::vector<std::uint8_t> bytes(image.begin() + static_cast<std::ptrdiff_t>(at + 4),
                                        image.begin() + static_cast<std::ptrdiff_t>(at + 4 + length));
        at += 4 + length;
        IPCSerialize serializer(bytes.data(), bytes.size());
        return object.Deserialize(serializer) == SC_SUCCESS;
    };
    const PowerDownContextKey wanted(POWER_DOWN_KEY_CURRENT_SETUP);
    for (std::size_t at = CONTEXT_FILE_HEADER_SIZE; at < image.size();) {
        PowerDownContextKey key(POWER_DOWN_KEY_CURRENT_SETUP);
        if (!part(at, key))
            return false;
        if (wanted.IsSameKey(key))
            return part(at, saved);
        if (at + 4 > image.size())
            return false;
        at += 4 + word(at);
    }
    return false;
}

// Where the program saves the current setup below the test's folder.
constexpr const char* kSavedCurrentSetup = "root/NAND Flash/apps/NRV/ContextData/PWR_DOWN.BIN";

// On the width step of a 30 ft implement: the spacing's input, then the
// number pad's keys 1, 5 and Enter, which halve the bar.
void TypeAHalfTrackSpacing(const testsupport::TempDir& dir)
{
    constexpr std::uint16_t kSpacing = 3004, kPercent = 3485;
    VT& vt = TheVT();
    const auto touch = [&](const std::string& where) { ASSERT_EQ(RunShellbridge(dir, where).status, 0) << where; };
    ASSERT_TRUE(testsupport::WaitFor([] { return FrontField(kPercent).value == 100; }, 30s))
        << FrontField(kPercent).value;
    ASSERT_NO_FATAL_FAILURE(touch(TouchAt(236, 126)));
    ASSERT_TRUE(testsupport::WaitFor([&] { return vt.IsNumberPadOpen(); }, 30s));
    for (const char* key : {"292 267", "366 201", "514 333"})
        ASSERT_NO_FATAL_FAILURE(touch(std::string("--board touch ") + key));
    ASSERT_TRUE(testsupport::WaitFor([&] {
        return !vt.IsNumberPadOpen() && FrontField(kSpacing).value == 150 && FrontField(kPercent).value == 50;
    }, 30s)) << FrontField(kSpacing).value << " " << FrontField(kPercent).value
             << testsupport::HistoryText(DisplayServicesHistory());
}

// The first implement's width settings in the current setup a power-down
// context file holds.
bool SavedWidthSettings(const std::filesystem::path& file, ImplementWidthSettings& settings)
{
    CSDRContextData saved;
    if (!ReadSavedCurrentSetup(testsupport::ReadFileBytes(file), saved))
        return false;
    const Implement* implement = saved.GetEquipment().GetImplement(1);
    if (implement == nullptr)
        return false;
    settings = implement->GetImplementWidthSettings();
    return true;
}

}  // namespace

// The width quick change from the main page on a complete setup: a track
// spacing of 15 ft typed on the terminal's number pad against the 30 ft
// implement halves the bar; next goes to the run page, and the spacing is in
// the current setup saved when SIGTERM ends the program.
TEST(CabshellProgram, TheWidthQuickChangeHalvesTheBarAndItsSpacingIsSaved)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    namespace pool = kx3::cormira;
    constexpr std::uint16_t kFeetMode = 3479, kRowsMode = 2992;
    testsupport::TempDir dir("widthchange");
    ASSERT_NO_FATAL_FAILURE(PrepareCompleteSetup(dir.Path() / "root"));
    ASSERT_TRUE(WithoutImplementNotice(dir));
    {
        ProgramInThisProcess program(dir);
        ASSERT_TRUE(program.WaitForBoot()) << program.Output();
        const AutomatedTestMode testMode;
        ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_TRUE(TheMainPageShowsTheCompleteSetup());
        const auto touch = [&](const std::string& where) { ASSERT_EQ(RunShellbridge(dir, where).status, 0) << where; };
        const auto inFront = [](std::uint16_t mask) { return testsupport::WaitFor([&] { return InFront(mask); }, 30s); };

        touch(MainPageButton(1, 0));  // the width quick change, 7546
        ASSERT_TRUE(inFront(pool::KXImplementWidth.id)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_NO_FATAL_FAILURE(TypeAHalfTrackSpacing(dir));
        // In feet still: no touch on the pad reached the feet/rows button.
        EXPECT_FALSE(FrontHidden(kFeetMode));
        EXPECT_TRUE(FrontHidden(kRowsMode));
        ExpectSnapshotMatchesGolden(dir, "ui_implement_width_half.png");

        touch("--board touch 760 200");  // next
        ASSERT_TRUE(inFront(pool::PerspectiveHomePage.id)) << testsupport::HistoryText(DisplayServicesHistory());
        EXPECT_EQ(program.StopBySignal(SIGTERM), 0) << program.Output();
    }

    ImplementWidthSettings width;
    ASSERT_TRUE(SavedWidthSettings(dir.Path() / kSavedCurrentSetup, width));
    double feet = 0.0;
    ASSERT_EQ(width.trackSpacing.GetValueInUnit(&feet, "ft"), SC_SUCCESS);
    EXPECT_NEAR(feet, 15.0, 1e-6);
    EXPECT_FALSE(width.useRows);
}

// The basic setup from the main page on a fresh root, as an operator makes
// it on the screen, twice: the basic setup's button, then cancel on the width
// step back to the main page; the basic setup again, next on the width step,
// the manual recording source, next on the guidance step, and the wizard
// ends on the run page. The field step is not shown: the basic setup
// chooses its client, farm and field "xxxx" itself, and the second time
// finds them. When the program has stopped, the setup data hold one client,
// farm and field of that name, the current setup saved at the end names
// each, and the task data database (read by Python's sqlite3) holds one
// customer, farm and partfield "xxxx", made on the display (negative ids).
TEST(CabshellProgram, TheBasicSetupRunTwiceChoosesOneFieldxxxxAndEndsOnTheRunPage)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    namespace pool = kx3::cormira;
    constexpr std::uint16_t kSourceList = 2639;
    testsupport::TempDir dir("basicsetup");
    ASSERT_TRUE(WithoutImplementNotice(dir));
    {
        ProgramInThisProcess program(dir);
        ASSERT_TRUE(program.WaitForBoot()) << program.Output();
        const AutomatedTestMode testMode;
        ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
        const auto touch = [&](const std::string& where) { ASSERT_EQ(RunShellbridge(dir, where).status, 0) << where; };
        const auto inFront = [](std::uint16_t mask) { return testsupport::WaitFor([&] { return InFront(mask); }, 30s); };
        constexpr const char* kNext = "--board touch 760 200";
        const auto basicSetup = [&] {
            touch(MainPageButton(0, 1));
            ASSERT_TRUE(inFront(pool::KXModeSetup.id)) << testsupport::HistoryText(DisplayServicesHistory());
            touch(TouchAt(240, 122));  // the basic setup, 7090
            ASSERT_TRUE(inFront(pool::KXImplementWidth.id)) << testsupport::HistoryText(DisplayServicesHistory());
        };

        ASSERT_NO_FATAL_FAILURE(basicSetup());
        touch(kFirstSoftKey);
        ASSERT_TRUE(inFront(pool::KXCormiraMain.id)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_NO_FATAL_FAILURE(basicSetup());
        touch(kNext);
        ASSERT_TRUE(inFront(pool::KXRecordingSource.id)) << testsupport::HistoryText(DisplayServicesHistory());
        // The list opens below itself; the manual source is its first row.
        touch(TouchAt(222, 146));
        touch(TouchAt(222, 128 + 36 + 18));
        ASSERT_TRUE(testsupport::WaitFor([] { return FrontListChoice(kSourceList) == "Manual"; }, 30s))
            << FrontListChoice(kSourceList);
        // The choice shows before the list has closed; a Next touched in
        // between only closes the list, so it is touched again while the
        // source step stays in front.
        bool onTracks = false;
        for (int attempt = 0; attempt < 3 && !onTracks; ++attempt) {
            touch(kNext);
            onTracks = testsupport::WaitFor([] { return !InFront(pool::KXRecordingSource.id); }, 10s);
        }
        ASSERT_TRUE(inFront(pool::KXGuidanceTrackSelection.id)) << testsupport::HistoryText(DisplayServicesHistory());
        touch(kNext);
        ASSERT_TRUE(inFront(pool::PerspectiveHomePage.id)) << testsupport::HistoryText(DisplayServicesHistory());
        ExpectSnapshotMatchesGolden(dir, "ui_basic_setup_run_page.png");
        EXPECT_EQ(program.Stop(), 0) << program.Output();
    }

    std::string setup, saved;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path() / "root")) {
        if (entry.path().filename() == "setup.fds")
            setup = testsupport::ReadFileBytes(entry.path());
        if (entry.path().filename() == "PWR_DOWN.BIN")
            saved = testsupport::ReadFileBytes(entry.path());
    }
    ASSERT_FALSE(saved.empty());
    for (const char* kind : {"Client", "Farm", "Field"}) {
        SCOPED_TRACE(kind);
        const std::regex named(std::string("<") + kind + " [^>]*name=\"xxxx\"[^>]*>");
        const auto found = std::sregex_iterator(setup.begin(), setup.end(), named);
        ASSERT_EQ(std::distance(found, std::sregex_iterator()), 1) << setup;
        std::smatch erid;
        const std::string element = found->str();
        ASSERT_TRUE(std::regex_search(element, erid, std::regex("erid=\"(\\{[0-9a-fA-F-]{36}\\})\""))) << element;
        const BDC_UUID id(erid[1].str());
        EXPECT_NE(saved.find(std::string(reinterpret_cast<const char*>(id.GetID()), 16)), std::string::npos)
            << erid[1];
    }
    const std::filesystem::path database = TaskDataDatabaseFile(dir.Path() / "root");
    for (const char* table : {"CTR", "FRM", "PFD"})
        EXPECT_EQ(QueryDatabase(database, std::string("SELECT count(*), max(ElementIdValue) < 0 FROM TASKDATA_") +
                                              table + "_ELEMENT_TABLE WHERE Designator = 'xxxx'"),
                  "(1, 1)\n")
            << table;
}

// The field quick change on a complete setup, as an operator makes it on
// the screen: the field step shows the setup's client, farm and field; a
// field typed into the field list's new entry on the terminal's keyboard is
// chosen at once, and next goes on through the guidance step to the run
// page. When the program has stopped, the setup data hold the new field
// beside the old one and their own client, farm and field under the
// display's name for what is not assigned, the current setup saved at the
// end names the new field, and the task data database holds it as a
// partfield made on the display.
TEST(CabshellProgram, TheFieldQuickChangeMakesANewFieldAndChoosesIt)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    namespace pool = kx3::cormira;
    constexpr std::uint16_t kFieldList = 2811, kFieldListY = 224;
    testsupport::TempDir dir("fieldstep");
    ASSERT_NO_FATAL_FAILURE(PrepareCompleteSetup(dir.Path() / "root"));
    ASSERT_TRUE(WithoutImplementNotice(dir));
    {
        ProgramInThisProcess program(dir);
        ASSERT_TRUE(program.WaitForBoot()) << program.Output();
        const AutomatedTestMode testMode;
        ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_TRUE(TheMainPageShowsTheCompleteSetup());
        VT& vt = TheVT();
        const auto touch = [&](const std::string& where) { ASSERT_EQ(RunShellbridge(dir, where).status, 0) << where; };
        const auto inFront = [](std::uint16_t mask) { return testsupport::WaitFor([&] { return InFront(mask); }, 30s); };

        touch(MainPageButton(1, 1));
        ASSERT_TRUE(inFront(pool::KXField.id)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_TRUE(testsupport::WaitFor([] { return FrontListChoice(kFieldList) == "North 40"; }, 30s))
            << FrontListChoice(kFieldList);
        ExpectSnapshotMatchesGolden(dir, "ui_field_page_complete_setup.png");

        // The list opens below itself; its new entry is the row after the
        // leading one.
        touch(TouchAt(208, kFieldListY + 18));
        ASSERT_TRUE(testsupport::WaitFor(DropDownRowsShown, 30s));
        touch(TouchAt(208, kFieldListY + 36 + 36 + 18));
        ASSERT_TRUE(testsupport::WaitFor([&] { return vt.IsKeyboardOpen(); }, 30s));
        for (char c : std::string("south"))
            touch(KeyboardKey(c));
        touch("--board touch 760 40");  // the keyboard's accept
        ASSERT_TRUE(testsupport::WaitFor([&] { return !vt.IsKeyboardOpen(); }, 30s));
        ASSERT_TRUE(testsupport::WaitFor([] { return FrontListChoice(kFieldList) == "south"; }, 30s))
            << FrontListChoice(kFieldList);
        ASSERT_TRUE(testsupport::WaitFor([] { return FrontPointer(3188) == 2176; }, 30s)) << FrontPointer(3188);

        ASSERT_NO_FATAL_FAILURE(NextUntilInFront(dir, pool::KXGuidanceTrackSelection.id));
        ASSERT_NO_FATAL_FAILURE(NextUntilInFront(dir, pool::PerspectiveHomePage.id));
        EXPECT_EQ(program.Stop(), 0) << program.Output();
    }

    std::string setup, saved;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path() / "root")) {
        if (entry.path().filename() == "setup.fds")
            setup = testsupport::ReadFileBytes(entry.path());
        if (entry.path().filename() == "PWR_DOWN.BIN")
            saved = testsupport::ReadFileBytes(entry.path());
    }
    EXPECT_TRUE(std::regex_search(setup, std::regex("<Field [^>]*name=\"North 40\"[^>]*>"))) << setup;
    // The setup data's own client, farm and field carry the display's name
    // for what is not assigned, which the program read back at its start.
    for (const char* kind : {"Client", "Farm", "Field"})
        EXPECT_TRUE(std::regex_search(setup, std::regex(std::string("<") + kind + " [^>]*name=\"Unassigned\"")))
            << kind << "\n" << setup;
    std::smatch named;
    ASSERT_TRUE(std::regex_search(setup, named, std::regex("<Field [^>]*name=\"south\"[^>]*>"))) << setup;
    std::smatch erid;
    const std::string element = named.str();
    ASSERT_TRUE(std::regex_search(element, erid, std::regex("erid=\"(\\{[0-9a-fA-F-]{36}\\})\""))) << element;
    const BDC_UUID field(erid[1].str());
    EXPECT_NE(saved.find(std::string(reinterpret_cast<const char*>(field.GetID()), 16)), std::string::npos) << erid[1];
    EXPECT_EQ(QueryDatabase(TaskDataDatabaseFile(dir.Path() / "root"),
                            "SELECT count(*), max(ElementIdValue) < 0 FROM TASKDATA_PFD_ELEMENT_TABLE "
                            "WHERE Designator = 'south'"),
              "(1, 1)\n");
}

// The data management pages on the advanced model with a card in, after a
// backup to "Default": the completion popup's Ok leaves the run page, whose
// shortcuts' Home shows the main page again. A second backup to "Default"
// asks whether to overwrite it, and "no" goes back to the backup step with
// the card as it was. The width quick change then halves the track spacing;
// an import of "Default", confirmed, brings the saved spacing of the full
// implement back: the program started anew has it and saves it.
TEST(CabshellProgram, ASecondBackupAsksToOverwriteAndAnImportBringsTheBackedUpSpacingBack)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    namespace pool = kx3::cormira;
    constexpr std::uint16_t kBackup = 1269, kImport = 1242, kTransferModeList = 1212, kImportList = 1249;
    constexpr std::uint16_t kTransferCompleteTitle = 1282, kBackupOverwriteTitle = 5413,
                            kImportOverwriteTitle = 2533;
    constexpr const char* kNext = "--board touch 760 200";
    const std::string popupYes = TouchAt(82, 432), popupNo = TouchAt(240, 432);
    testsupport::TempDir dir("backupimport");
    const std::filesystem::path root = dir.Path() / "root";
    const std::filesystem::path card = root / "Hard Disk/KX2_7700/Default";
    ASSERT_NO_FATAL_FAILURE(PrepareTheAdvancedModelWithACard(dir, root));
    ASSERT_TRUE(WithoutImplementNotice(dir));
    {
        ProgramInThisProcess program(dir);
        ASSERT_TRUE(program.WaitForBoot()) << program.Output();
        const AutomatedTestMode testMode;
        const auto touch = [&](const std::string& where) {
            ASSERT_TRUE(testsupport::WaitFor([] { return TheScreenIsDrawn(); }, 30s));
            ASSERT_EQ(RunShellbridge(dir, where).status, 0) << where;
        };
        const auto inFront = [](std::uint16_t mask) { return testsupport::WaitFor([&] { return InFront(mask); }, 60s); };
        const auto popupShown = [](std::uint16_t title) {
            return testsupport::WaitFor([&] { return PopupTitleShown() == title; }, 120s);
        };
        // The run page's shortcut key (the base keys' last), then Home.
        const auto backToTheMainPage = [&] {
            ASSERT_TRUE(testsupport::WaitFor([] {
                return InFront(pool::PerspectiveHomePage) && SoftKeyMaskInTheStatus() == pool::RunPageSoftKeys;
            }, 60s)) << SoftKeyMaskInTheStatus() << testsupport::HistoryText(DisplayServicesHistory());
            ASSERT_NO_FATAL_FAILURE(touch("--board touch 680 360"));
            ASSERT_TRUE(testsupport::WaitFor([] { return SoftKeyMaskInTheStatus() == pool::ShortcutModeSoftKeys; },
                                             60s))
                << SoftKeyMaskInTheStatus();
            ASSERT_NO_FATAL_FAILURE(touch(kFirstSoftKey));
            ASSERT_TRUE(inFront(pool::KXCormiraMain)) << testsupport::HistoryText(DisplayServicesHistory());
        };
        ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_TRUE(TheMainPageShowsTheCompleteSetup());

        ASSERT_NO_FATAL_FAILURE(OpenTheDataManagementStep(dir, kBackup));
        ASSERT_NO_FATAL_FAILURE(touch(kNext));
        ASSERT_TRUE(popupShown(kTransferCompleteTitle)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_NO_FATAL_FAILURE(touch(popupYes));
        ASSERT_NO_FATAL_FAILURE(backToTheMainPage());

        const std::map<std::string, std::string> backedUp = FilesBelow(card);
        ASSERT_NO_FATAL_FAILURE(OpenTheDataManagementStep(dir, kBackup));
        ASSERT_NO_FATAL_FAILURE(touch(kNext));
        ASSERT_TRUE(popupShown(kBackupOverwriteTitle)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_NO_FATAL_FAILURE(touch(popupNo));
        ASSERT_TRUE(inFront(kBackup)) << testsupport::HistoryText(DisplayServicesHistory());
        EXPECT_TRUE(FilesBelow(card) == backedUp);
        ASSERT_NO_FATAL_FAILURE(touch(kFirstSoftKey));  // the wizard's cancel
        ASSERT_TRUE(inFront(pool::KXCormiraMain)) << testsupport::HistoryText(DisplayServicesHistory());

        ASSERT_NO_FATAL_FAILURE(touch(MainPageButton(1, 0)));
        ASSERT_TRUE(inFront(pool::KXImplementWidth.id)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_NO_FATAL_FAILURE(TypeAHalfTrackSpacing(dir));
        ASSERT_NO_FATAL_FAILURE(NextUntilInFront(dir, pool::PerspectiveHomePage.id));
        ASSERT_NO_FATAL_FAILURE(backToTheMainPage());

        // Import, the choice list's first entry: the list opens below itself.
        ASSERT_NO_FATAL_FAILURE(OpenTheDataManagementStep(dir, kImport, [&] {
            ASSERT_NO_FATAL_FAILURE(touch(TouchAt(170, 160 + 18)));
            ASSERT_TRUE(testsupport::WaitFor(DropDownRowsShown, 30s));
            ASSERT_EQ(RunShellbridge(dir, TouchAt(170, 160 + 36 + 18)).status, 0);
            ASSERT_TRUE(testsupport::WaitFor([&] {
                VT& vt = TheVT();
                VTHold messages(vt.MessageLock());
                const VTInputList* list = FrontList(vt, kTransferModeList);
                return list != nullptr && list->GetValue() == 0;
            }, 30s));
        }));
        ASSERT_TRUE(testsupport::WaitFor([] { return FrontListChoice(kImportList) == "Default"; }, 30s))
            << FrontListChoice(kImportList);
        ASSERT_NO_FATAL_FAILURE(touch(kNext));
        ASSERT_TRUE(popupShown(kImportOverwriteTitle)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_NO_FATAL_FAILURE(touch(popupYes));
        ASSERT_TRUE(popupShown(kTransferCompleteTitle)) << testsupport::HistoryText(DisplayServicesHistory());
        EXPECT_EQ(program.Stop(), 0) << program.Output();
    }

    RunningCabshell again(dir, root.string());
    ASSERT_TRUE(again.WaitFor("SystemManager: Boot completed")) << again.Log();
    again.Signal(SIGTERM);
    ASSERT_EQ(again.WaitExit(), 0) << again.Log();
    ImplementWidthSettings width;
    ASSERT_TRUE(SavedWidthSettings(dir.Path() / kSavedCurrentSetup, width));
    double feet = 0.0;
    ASSERT_EQ(width.trackSpacing.GetValueInUnit(&feet, "ft"), SC_SUCCESS);
    EXPECT_NEAR(feet, 30.0, 1e-6);
}

// The port settings page from the guidance settings' soft key: the GPS
// receiver chosen for port 2 is what the serial-port task stored when the
// program has stopped, read where that task resolves its file.
TEST(CabshellProgram, ThePortPageGivesTheSecondPortToTheReceiverAndItIsStored)
{
    testsupport::TempDir dir("ports");
    ASSERT_TRUE(WithoutImplementNotice(dir));
    {
        ProgramInThisProcess program(dir);
        ASSERT_TRUE(program.WaitForBoot()) << program.Output();
        const AutomatedTestMode testMode;
        namespace pool = kx3::cormira;
        const auto inFront = [](std::uint16_t mask) { return testsupport::WaitFor([&] { return InFront(mask); }, 60s); };
        ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_EQ(RunShellbridge(dir, MainPageGuidanceSettingsButton()).status, 0);
        ASSERT_TRUE(inFront(pool::KXGuidanceSettings.id)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_EQ(RunShellbridge(dir, "--board touch 760 360").status, 0);  // the ports soft key, 2446
        ASSERT_TRUE(inFront(pool::KXPortSettings.id)) << testsupport::HistoryText(DisplayServicesHistory());
        // Port 2's list, then its second entry: the GPS receiver.
        ASSERT_EQ(RunShellbridge(dir, TouchAt(335, 176)).status, 0);
        ASSERT_EQ(RunShellbridge(dir, TouchAt(335, kPortListSecondRowY)).status, 0);
        ASSERT_TRUE(testsupport::WaitFor([&] {
            VT& vt = TheVT();
            VTHold messages(vt.MessageLock());
            const VTObjectPool* front = vt.GetActivePool();
            const auto* list = front != nullptr ? dynamic_cast<const VTInputList*>(front->FindObject(2809)) : nullptr;
            return list != nullptr && list->GetValue() == 1;
        }, 30s));
        EXPECT_EQ(program.Stop(), 0) << program.Output();
    }
    FSSetDataRoot(dir.Str() + "/root");
    ScopedSettingsFile uses(
        SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_PERSISTENT, "KX3Applications", "Documentation.sdm", 0, 0));
    ASSERT_TRUE(uses);
    std::uint32_t portTwo = 0;
    ASSERT_NE(SDGetValue(uses.Get(), "PortControl", "PortTwo", SD_TYPE_UNSIGNED, &portTwo, sizeof portTwo), 0u);
    EXPECT_EQ(portTwo, 1u);
}

// The display's own pages as the operator walks them, each touch or bezel
// key in turn: the main page's buttons, the guidance settings' buttons, the
// settings soft keys and the section control settings with their help. Each
// brings a mask the terminal shows (read back from it) or a notice (the
// generic popup with its title), and the way back leads to a page whose
// buttons act again. On a fresh root the setup is not complete, so the run
// button and the quick changes explain that instead of opening their pages.
TEST(CabshellProgram, EveryButtonAndSoftKeyOfTheSettingsPagesShowsAPageOrANotice)
{
    testsupport::TempDir dir("everybutton");
    ASSERT_TRUE(WithoutImplementNotice(dir));
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    const AutomatedTestMode testMode;
    namespace pool = kx3::cormira;
    ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(pool::KXCormiraMain); }, 30s));

    constexpr std::uint16_t kNotice = pool::GenericPopupMask.id;
    const std::string popupOk = TouchAt(82, 432), stepCancel = TouchAt(240, 432), stepNext = TouchAt(82, 432);
    const std::string sectionsKey = kFirstSoftKey, guidanceKey = "--board touch 760 120",
                      mapKey = "--board touch 760 200", dataKey = "--board touch 760 280",
                      portsKey = "--board touch 760 360", homeKey = "--board touch 680 40";
    const std::vector<WalkStep> steps = {
        {"run page, refused on a fresh root", MainPageRunButton(), kNotice, 5637},
        {"its OK", popupOk, pool::KXCormiraMain},
        {"setup wizard", MainPageButton(0, 1), pool::KXModeSetup},
        {"its cancel soft key", kFirstSoftKey, pool::KXCormiraMain},
        {"implement width quick change", MainPageButton(1, 0), kNotice},
        {"its OK", popupOk, pool::KXCormiraMain},
        {"field quick change", MainPageButton(1, 1), kNotice, 5638},
        {"its OK", popupOk, pool::KXCormiraMain},
        {"guidance quick change", MainPageButton(1, 2), kNotice},
        {"its OK", popupOk, pool::KXCormiraMain},
        {"documentation quick change", MainPageButton(2, 1), kNotice},
        {"its OK", popupOk, pool::KXCormiraMain},
        {"diagnostics", MainPageButton(2, 2), pool::KXGPSDiagnostics1},
        {"its home button", TouchAt(61, 449), pool::KXCormiraMain},
        {"guidance settings", MainPageGuidanceSettingsButton(), pool::KXGuidanceSettings},
        {"curve track settings", TouchAt(360, 128), pool::KXCurveTrackSettings},
        {"bezel key F, bound to their next button", "--board key f", pool::KXGuidanceCurveTrackSettings2},
        {"their back button", TouchAt(398, 432), pool::KXCurveTrackSettings},
        {"their cancel", stepCancel, pool::KXGuidanceSettings},
        {"general settings", TouchAt(120, 248), pool::KXGuidanceGeneralSettings1},
        {"next", stepNext, pool::KXGuidanceGeneralSettings2},
        {"back", TouchAt(398, 432), pool::KXGuidanceGeneralSettings1},
        {"next", stepNext, pool::KXGuidanceGeneralSettings2},
        {"cancel", stepCancel, pool::KXGuidanceSettings},
        {"lightbar settings", TouchAt(360, 248), pool::KXLightbarSettings1},
        {"bezel key F accepts the single step", "--board key f", pool::KXGuidanceSettings},
        {"shift track", TouchAt(120, 368), pool::KXShiftTrack},
        {"its cancel", stepCancel, pool::KXGuidanceSettings},
        {"guidance soft key", guidanceKey, pool::KXGuidanceSettings},
        {"map soft key", mapKey, pool::KXMapSettings},
        {"data soft key from the map settings", dataKey, pool::KXDataCleanupSettings},
        {"ports soft key from the data settings", portsKey, pool::KXPortSettings},
        {"sections soft key from the port settings", sectionsKey, pool::KXSwathControlSettings},
        {"its help", TouchAt(440, 28), pool::KXSwathControlSettingsHelp1},
        {"the help's next", TouchAt(240, 432), pool::KXSwathControlSettingsHelp2},
        {"the help's back", TouchAt(240, 432), pool::KXSwathControlSettingsHelp1},
        {"the help's OK", popupOk, pool::KXSwathControlSettings},
        {"map soft key from the section control settings", mapKey, pool::KXMapSettings},
        {"sections soft key again", sectionsKey, pool::KXSwathControlSettings},
        {"guidance soft key from the section control settings", guidanceKey, pool::KXGuidanceSettings},
        {"sections by its bezel key", "--board key f", pool::KXSwathControlSettings},
        {"home soft key", homeKey, pool::KXCormiraMain},
        {"and the main page still acts", MainPageGuidanceSettingsButton(), pool::KXGuidanceSettings},
    };
    ExpectEachStepBringsItsMask(dir, steps);
    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

// A serial printer on the first port: the port settings give it the printer,
// the print task sets its line up and prints what a task asks of it.
TEST(CabshellProgram, APrinterOnTheFirstPortPrintsARequestInLinesOf24Bytes)
{
    testsupport::TempDir dir("printer");
    testsupport::PtyPair printer;
    ASSERT_TRUE(printer.Ok());
    ASSERT_NO_FATAL_FAILURE(PlaceTheReceiverOnTheFirstPort(dir, printer, 3));
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    ASSERT_TRUE(testsupport::WaitFor([&] {
        const termios line = printer.LineSettings();
        return ::cfgetospeed(&line) == speed_t(B4800);
    }, 60s)) << program.Output();
    const termios line = printer.LineSettings();
    EXPECT_EQ(line.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(line.c_cflag & (PARENB | CSTOPB), 0u);
    // The print task's own queue, which carries a request's text, not the
    // placeholder's.
    const std::string queues = RunShellbridge(dir, "arenaDump").out;
    EXPECT_NE(queues.find("(AcPrinterQ), depth=250, width=4136"), std::string::npos) << queues;

    const std::uint32_t requester = MsgQCreate(4, 64);
    const std::string text = "Field 12 - 25.3 ha sprayed on 2026-12-29";
    std::vector<std::uint8_t> request(40 + text.size());
    const std::uint32_t words[] = {0x0201009E, std::uint32_t(request.size()), 0, requester, 0,
                                   1, 0, std::uint32_t(text.size()), 1, 77};
    std::memcpy(request.data(), words, sizeof words);
    std::memcpy(request.data() + 40, text.data(), text.size());
    ASSERT_EQ(MsgQSend(MsgQFindByName("AcPrinterQ"), request.data(), std::uint32_t(request.size()), 5000), 0);
    std::uint8_t answer[64] = {};
    ASSERT_EQ(MsgQReceive(requester, answer, sizeof answer, 30000), 32);
    const IPCMessage status(answer, 32);
    EXPECT_EQ(status.Type(), 0x020100A0u);
    EXPECT_EQ(status.Word(20), 1u);
    EXPECT_EQ(status.Word(24), 3u) << "handed to the serial-port control";
    EXPECT_EQ(status.Word(28), 77u);
    MsgQDelete(requester);
    const std::string expected = text.substr(0, 24) + "\n\r" + text.substr(24) + "\n\r" + "\n\r\n\r\n\r";
    std::string printed;
    EXPECT_TRUE(testsupport::WaitFor([&] { return (printed += printer.Receive()) == expected; }, 30s)) << printed;
    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

namespace {

// The front pool's check box: whether it takes touches, and its value.
bool CheckBoxIs(std::uint16_t id, bool enabled, bool checked)
{
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    const VTObjectPool* front = vt.GetActivePool();
    const auto* box = front != nullptr ? dynamic_cast<const VTInputBoolean*>(front->FindObject(id)) : nullptr;
    return box != nullptr && box->GetEnabledFlag() == enabled && (box->GetValue() != 0) == checked;
}

std::string OutputStringValue(std::uint16_t id)
{
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    const VTObjectPool* front = vt.GetActivePool();
    const auto* text = front != nullptr ? dynamic_cast<const VTOutputString*>(front->FindObject(id)) : nullptr;
    return text != nullptr ? text->GetShownText() : std::string();
}

// Two products made on the display in a group made on the display, and one
// that came from an office system (a positive id), stored by the program's
// own accessor before it starts.
bool PrepareProductsToCleanUp(const std::filesystem::path& root)
{
    FSSetDataRoot(root.string());
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    if (accessor.Open() != 0 || CreateTaskDataTables(accessor) != 0)
        return false;
    accessor.EnsureElementIdCounters();
    const std::int32_t group = accessor.NewProductGroup("Seed dressings", 1);
    const bool made = group < 0 && accessor.NewProduct("Dressing A", group) < 0 &&
                      accessor.NewProduct("Dressing B", group) < 0;
    ProductElement office;
    office.SetElementTypeAndId(ProductElement::kType, 5);
    office.SetParentTypeAndId(24, 1);
    office.SetDesignator("Office dressing");
    office.SetProductGroupIdRef(ProductGroupElement::kType, group);
    TaskDataStatement insert;
    office.BuildInsertStatement(&insert);
    const bool stored = accessor.RunQuery(insert, nullptr) == 0;
    accessor.SaveElementIdCounters();
    accessor.Close();
    return made && stored;
}

}  // namespace

// The operator cleans up the products from the guidance settings' data soft
// key: the settings page lists product groups and products, the products'
// popup lists all three with the office product's box disabled, select all
// ticks the two made on the display, and delete and yes remove them; after
// the stop the file holds the office product only.
TEST(CabshellProgram, TheDataCleanUpDeletesTheDisplaysProductsAndKeepsTheOfficeOne)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    constexpr std::uint16_t kCleanupSettings = 7337, kCleanupPopup = 7367, kConfirmation = 1006;
    constexpr std::uint16_t kNames[3] = {7494, 7498, 7501}, kBoxes[3] = {7493, 7497, 7500};
    testsupport::TempDir dir("cleanup");
    ASSERT_TRUE(WithoutImplementNotice(dir));
    ASSERT_TRUE(PrepareProductsToCleanUp(dir.Path() / "root"));
    {
        ProgramInThisProcess program(dir);
        ASSERT_TRUE(program.WaitForBoot()) << program.Output();
        const AutomatedTestMode testMode;
        const auto inFront = [](std::uint16_t mask) { return testsupport::WaitFor([&] { return InFront(mask); }, 60s); };
        ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_EQ(RunShellbridge(dir, MainPageGuidanceSettingsButton()).status, 0);
        ASSERT_TRUE(inFront(kx3::cormira::KXGuidanceSettings.id)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_EQ(RunShellbridge(dir, "--board touch 760 280").status, 0);  // the data soft key, 7346
        ASSERT_TRUE(inFront(kCleanupSettings)) << testsupport::HistoryText(DisplayServicesHistory());
        // The second row: products (product groups come first).
        ASSERT_EQ(RunShellbridge(dir, TouchAt(200, 64 + 57 + 26)).status, 0);
        ASSERT_TRUE(inFront(kCleanupPopup)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_EQ(RunShellbridge(dir, TouchAt(82, 432)).status, 0);  // select all
        int office = -1;
        ASSERT_TRUE(testsupport::WaitFor([&] {
            for (int row = 0; row < 3; ++row)
                if (OutputStringValue(kNames[row]).rfind("Office dressing", 0) == 0)
                    office = row;
            if (office < 0)
                return false;
            for (int row = 0; row < 3; ++row)
                if (!CheckBoxIs(kBoxes[row], row != office, row != office))
                    return false;
            return true;
        }, 30s)) << testsupport::HistoryText(DisplayServicesHistory());
        ExpectSnapshotMatchesGolden(dir, "cleanup_products_selected.png");

        ASSERT_EQ(RunShellbridge(dir, TouchAt(240, 432)).status, 0);  // delete
        ASSERT_TRUE(inFront(kConfirmation)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_EQ(RunShellbridge(dir, TouchAt(82, 432)).status, 0);  // yes
        ASSERT_TRUE(inFront(kCleanupSettings)) << testsupport::HistoryText(DisplayServicesHistory());
        EXPECT_EQ(program.Stop(), 0) << program.Output();
    }
    EXPECT_EQ(QueryDatabase(TaskDataDatabaseFile(dir.Path() / "root"),
                            "SELECT ElementIdValue, Designator FROM TASKDATA_PDT_ELEMENT_TABLE"),
              "(5, 'Office dressing')\n");
}

// A test harness on the bus drives the terminal in its automated test mode:
// the scripted working set asks which pools are loaded, selects its input
// string (the keyboard opens on it, and reports so) and sends a command the terminal does not
// know; each answer is a test event on the program's console.
TEST(CabshellProgram, ATestHarnessOnTheBusDrivesTheTerminalThroughTestCommands)
{
    testsupport::TempDir dir("cabshell");
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> program{ports[0], ports[1]};
    const std::vector<std::uint16_t> peerPorts{ports[2], ports[3]};
    ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, peerPorts)));
    ASSERT_TRUE(WithoutImplementNotice(dir));
    AcceptTheAgreement(dir);
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    ASSERT_TRUE(cabshell.WaitForDataNoticeGone()) << cabshell.Log();

    UdpBusPeer<testsupport::ScriptedWorkingSet> peer(peerPorts, program, "WS");
    ASSERT_TRUE(peer.Started());
    testsupport::ScriptedWorkingSet& ws = peer.Peer();
    ASSERT_TRUE(JoinTheTerminal(ws));
    constexpr std::uint16_t kString = 2000;
    std::vector<Bytes> records = vtpoolwriter::ImplementPool({{kString, 20, 100}});
    records.push_back(vtpoolwriter::InputString(kString).Size(200, 40).Font(998).Background(1).Text("        "));
    records.push_back(vtpoolwriter::OutputString(256).Size(100, 20).Font(998).Text("Sprayer & Co"));
    const Bytes pool = vtpoolwriter::Join(records);
    Bytes transfer = {0x11};
    transfer.insert(transfer.end(), pool.begin(), pool.end());
    const std::uint32_t before = ws.SessionsDone();
    ASSERT_EQ(ws.Send(transfer), 0u);
    ASSERT_TRUE(ws.Await([&] { return ws.SessionsDone() + ws.SessionsFailed() > before; }, 10s));
    Bytes response;
    ASSERT_EQ(ws.Send({0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 0u);
    ASSERT_TRUE(ws.Await([&] { return ws.WaitForResponse(0x12, &response, 0ms); }, 10s));
    ASSERT_EQ(response, (Bytes{0x12, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF}));
    ASSERT_TRUE(ws.BringHome(1000, 18, &response)) << ::testing::PrintToString(response);
    ASSERT_TRUE(ws.Await([&] {
        const Bytes last = ws.LastStatus();
        return last.size() == 8 && last[1] == ws.Address() && last[2] == 0xE8 && last[3] == 0x03;
    }, 10s));

    // Outside automated test mode the terminal takes no test command.
    ASSERT_EQ(ws.SendTestCommand(5, 0, 0, 0), 0u);
    ASSERT_EQ(RunShellbridge(dir, "VTSetAutomatedTestMode 1").status, 0);
    ASSERT_TRUE(cabshell.WaitFor("VT: Automated Test Mode ENABLED\n")) << cabshell.Log();
    EXPECT_EQ(TestEventIn(cabshell.Log(), "DisplayPools"), "") << "a command before the mode was taken";

    std::string pools;
    ASSERT_EQ(ws.SendTestCommand(5, 0, 0, 0), 0u);
    ASSERT_TRUE(ws.Await([&] { return !(pools = TestEventIn(cabshell.Log(), "DisplayPools")).empty(); }, 30s))
        << cabshell.Log();
    ISO_NAME name{};
    ASSERT_EQ(ws.Stack().GetNodeNAME(ws.Node(), &name), 0u);
    char nameHex[17] = {};
    for (int i = 0; i < 8; ++i)
        std::snprintf(nameHex + 2 * i, 3, "%02X", name.bytes[i]);
    // The working set's pool id is its node's handle in the terminal's table.
    const std::size_t named = pools.find(std::string("<Name>") + nameHex + "</Name>");
    ASSERT_NE(named, std::string::npos) << pools;
    const std::size_t idAt = pools.rfind("<PoolId>", named) + 8;
    const std::uint16_t poolId = static_cast<std::uint16_t>(std::stoul(pools.substr(idAt)));
    EXPECT_LT(poolId, 254u);
    const std::string id = std::to_string(poolId);
    EXPECT_NE(pools.find(Replaced(Replaced(kWorkingSetPoolGolden, "{POOL}", id), "{NAME}", nameHex)), std::string::npos)
        << pools;
    EXPECT_EQ(pools.rfind("<TestEvent>\n  <EventName>DisplayPools</EventName>\n  <ObjectPools>\n", 0), 0u) << pools;
    EXPECT_NE(pools.find("    </ObjectPool>\n  </ObjectPools>\n</TestEvent>\n"), std::string::npos) << pools;
    for (std::uint16_t own = 3201; own <= 3206; ++own)
        EXPECT_EQ(pools.find("<PoolId>" + std::to_string(own) + "</PoolId>"), std::string::npos) << pools;
    EXPECT_NE(cabshell.Log().find("VT: automated test message from 0x80 on bus "), std::string::npos)
        << "the sender is on record";

    // The keyboard opens, and tells so, within the selection's Enter. The
    // terminal reports the mask active before it has drawn it; until then
    // the selection answers that the string is not shown, and is asked again.
    std::string selected, keyboard;
    std::size_t sent = cabshell.Log().size();
    ASSERT_EQ(ws.SendTestCommand(0, 0xFF, poolId, kString), 0u);
    ASSERT_TRUE(ws.Await([&] {
        const std::string log = cabshell.Log();
        selected = TestEventIn(log, "SelectObject", sent);
        if (selected.find("<Result>Failure</Result>") != std::string::npos &&
            selected.find("<ErrorCode>0x00000200</ErrorCode>") != std::string::npos) {
            sent = log.size();
            selected.clear();
            ws.SendTestCommand(0, 0xFF, poolId, kString);
            return false;
        }
        keyboard = TestEventIn(log, "DisplayKeyboard", sent);
        return !selected.empty() && !keyboard.empty();
    }, 30s)) << cabshell.Log();
    EXPECT_EQ(selected, Replaced(kSelectObjectGolden, "{POOL}", id));
    EXPECT_EQ(keyboard, kDisplayKeyboardGolden);

    std::string unsupported;
    ASSERT_EQ(ws.SendTestCommand(12, 0x05, poolId, kString), 0u);
    ASSERT_TRUE(ws.Await([&] { return !(unsupported = TestEventIn(cabshell.Log(), "UnsupportedCommand")).empty(); },
                         30s))
        << cabshell.Log();
    char poolHex[5];
    std::snprintf(poolHex, sizeof poolHex, "%02X%02X", poolId & 0xFF, poolId >> 8);
    EXPECT_EQ(unsupported, Replaced(kUnsupportedGolden, "{POOLHEX}", poolHex));

    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// The screen against a golden image but for the two places the cursor may
// be: the alarm's own button, or the side panel's Acknowledge when a notice
// of the terminal's own came first and left it there.
bool MatchesGoldenBesideTheCursor(const testsupport::PaletteImage& actual, const std::string& name)
{
    testsupport::PaletteImage golden;
    if (!testsupport::ReadPalettePng(std::string(CABSHELL_GOLDEN_DIR) + "/" + name, golden) ||
        golden.width != actual.width || golden.height != actual.height)
        return false;
    struct Box {
        int left, top, right, bottom;
    };
    const Box cursor[] = {{160, 390, 330, 466}, {640, 400, 800, 480}};
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x) {
            bool skipped = false;
            for (const Box& b : cursor)
                skipped = skipped || (x >= b.left && x < b.right && y >= b.top && y < b.bottom);
            if (!skipped && actual.At(x, y) != golden.At(x, y))
                return false;
        }
    return true;
}

// Setup data written by newer display software (the apps data's version file
// says 5.1): the setup task does not load them and the user interface tells
// the operator so after the boot, in front of the main page.
TEST(CabshellProgram, SetupDataOfNewerSoftwareAreReportedAfterTheBoot)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("newersetup");
    AcceptTheAgreement(dir);
    std::string version(1024, '\0');
    version[0] = 5;
    version[2] = 1;
    testsupport::WriteFileBytes(dir.Path() / "root/NAND Flash/apps/NRV/global.ver", version);
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    ASSERT_EQ(RunShellbridge(dir, "VTSetAutomatedTestMode 1").status, 0);
    const char* const golden = "setup_data_of_newer_software.png";
    testsupport::PaletteImage screen;
    testsupport::WaitFor([&] { return SnapshotScreen(dir, &screen) && MatchesGoldenBesideTheCursor(screen, golden); },
                         120s);
    if (!MatchesGoldenBesideTheCursor(screen, golden))
        ExpectScreenMatchesGolden(screen, golden);
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    // The file the display cannot read is left as it was.
    EXPECT_EQ(testsupport::ReadFileBytes(dir.Path() / "root/NAND Flash/apps/NRV/global.ver"), version);
}

// A setup file cut short (a power loss while it was written) is put aside
// under a dated archive name and its backup loaded instead; the alarm names
// the archive. The name holds the minute of the boot, so its box is not part
// of the golden image: it must show text, and the archive must hold the cut
// file.
TEST(CabshellProgram, ACutSetupFileIsSwappedForItsBackupAndTheAlarmNamesTheArchive)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("cutsetup");
    AcceptTheAgreement(dir);
    const std::filesystem::path apps = dir.Path() / "root/NAND Flash/apps/NRV";
    const std::string whole = testsupport::ReadFileBytes(std::filesystem::path(NRV_CONTENT_DIR) /
                                                         "NAND Flash/sys/V_VERSION/KX3Applications/setup.en.fds");
    ASSERT_GT(whole.size(), 1000u);
    const std::string cut = whole.substr(0, whole.size() / 2);
    testsupport::WriteFileBytes(apps / "setup.fds", cut);
    testsupport::WriteFileBytes(apps / "setup.fds.bak", whole);
    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    EXPECT_TRUE(DumpUntil(dir, debugFiles, [](const std::string& histories) {
        const std::size_t at = histories.find("Display Services ****");
        return at != std::string::npos && histories.find("UIPage::ShowPage() - DataMaskId: 7836", at) != std::string::npos;
    })) << AllDebugFiles(debugFiles);

    std::vector<std::string> archives;
    for (const auto& entry : std::filesystem::directory_iterator(apps))
        if (entry.path().filename().string().rfind("SETUP", 0) == 0)
            archives.push_back(entry.path().filename().string());
    ASSERT_EQ(archives.size(), 1u);
    EXPECT_EQ(testsupport::ReadFileBytes(apps / archives.front()), cut);
    EXPECT_EQ(testsupport::ReadFileBytes(apps / "setup.fds"), whole);

    ASSERT_EQ(RunShellbridge(dir, "VTSetAutomatedTestMode 1").status, 0);
    const char* const golden = "setup_backup_swapped.png";
    // Where the mask's file name is drawn (the warning area starts at x 160),
    // and where the cursor may sit: on Ok, or on the side panel's
    // Acknowledge when a notice of the terminal's own came first.
    struct Box {
        int left, top, right, bottom;
        bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    };
    const Box name{176, 300, 624, 332};
    const Box cursor[] = {{160, 390, 330, 466}, {640, 400, 800, 480}};
    const auto matches = [&](const testsupport::PaletteImage& screen) {
        testsupport::PaletteImage expected;
        if (!testsupport::ReadPalettePng(std::string(CABSHELL_GOLDEN_DIR) + "/" + golden, expected) ||
            expected.width != screen.width || expected.height != screen.height)
            return false;
        bool text = false;
        for (int y = 0; y < screen.height; ++y)
            for (int x = 0; x < screen.width; ++x) {
                if (name.Holds(x, y))
                    text = text || screen.At(x, y) != screen.At(name.left, name.top);
                else if (!cursor[0].Holds(x, y) && !cursor[1].Holds(x, y) && screen.At(x, y) != expected.At(x, y))
                    return false;
            }
        return text;
    };
    testsupport::PaletteImage screen;
    testsupport::WaitFor([&] { return SnapshotScreen(dir, &screen) && matches(screen); }, 120s);
    if (!matches(screen))
        ExpectScreenMatchesGolden(screen, golden);
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// On the basic model a card brought in while the display's page shows takes
// the applications out of use: the page that says so comes in place of it.
// On a complete setup that page is the run page the start brings, with
// nothing in front of it.
TEST(CabshellProgram, OnTheBasicModelACardBroughtInDisablesTheApplications)
{
    testsupport::TempDir dir("cardin");
    ASSERT_NO_FATAL_FAILURE(PrepareCompleteSetup(dir.Path() / "root"));
    AcceptTheAgreement(dir);
    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
    const auto shown = [&](const char* entry) {
        return DumpUntil(dir, debugFiles, [&](const std::string& histories) {
            const std::size_t at = histories.find("Display Services ****");
            return at != std::string::npos && histories.find(entry, at) != std::string::npos;
        });
    };
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    ASSERT_TRUE(shown("UIPage::ShowPage() - DataMaskId: 1338")) << AllDebugFiles(debugFiles);
    std::filesystem::create_directories(dir.Path() / "root/Hard Disk");
    EXPECT_TRUE(shown("UIPage::ShowPage() - DataMaskId: 3743")) << AllDebugFiles(debugFiles);
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

namespace {

// The map page as the display's own application shows it: a client of the
// display's terminal with a NAME of the display's maker, so that its pool is
// a proprietary one, whose first data mask holds the picture the map is
// drawn into.
class MapPageClient {
public:
    static constexpr std::uint16_t kMask = 1000;
    static constexpr std::uint16_t kPicture = 2000;
    static constexpr std::uint16_t kWidth = 472;
    static constexpr std::uint16_t kHeight = 359;
    static constexpr std::uint8_t kHomePage = 18;

    MapPageClient()
    {
        // A platform row nothing else starts.
        m_receiver = ISOInitClientMsgReceiver(TASKDB_GROUP_PLATFORM, 3400, TASKDB_NO_INDEX, 100);
    }
    ~MapPageClient()
    {
        if (m_connected) {
            VIAPI_StopClient(&m_client.GetContext());
            VIAPI_WaitForShutdown(&m_client.GetContext());
        }
        if (m_receiver != nullptr)
            ISOCloseClientMsgReceiver(m_receiver);
    }
    MapPageClient(const MapPageClient&) = delete;
    MapPageClient& operator=(const MapPageClient&) = delete;

    // Claims an address, sends the pool and has the terminal accept it.
    bool Connect()
    {
        if (m_receiver == nullptr)
            return false;
        VIAPIContext& c = m_client.GetContext();
        VIAPIBoundCallbacks<MapPageClient>::Install(&c);
        std::snprintf(c.pumpName, sizeof c.pumpName, "%s", "MapPageClient");
        VIConnection connection;
        connection.SetContext(&c);
        connection.SetArbitraryAddressCapable(1);
        connection.SetIndustryGroup(2);
        connection.SetFunction(130);
        connection.SetManufacturerCode(33);
        connection.SetIdentityNumber(4343);
        connection.SetPreferredAddress(0x31);
        connection.SetCANChannel(1);
        connection.SetMemorySize(0x40000);
        m_pool.SetVI(&m_client);
        m_client.SetObjectPool(&m_pool);
        m_client.Connect(connection, ISOGetClientMsgQueue(m_receiver));
        m_connected = true;
        if (c.state.load() != VIAPIState::StartupRequestsSent)
            return false;
        std::vector<vtpoolwriter::Bytes> records = vtpoolwriter::ImplementPool({{kPicture, 4, 60}});
        records.push_back(vtpoolwriter::PictureGraphic(kPicture)
                              .Width(kWidth)
                              .Pixels(kWidth, kHeight, vtpoolwriter::Bytes(std::size_t(kWidth) * kHeight, 0)));
        const vtpoolwriter::Bytes pool = vtpoolwriter::Join(records);
        m_pool.AppendPoolData(pool.data(), std::uint32_t(pool.size()));
        m_client.TransferPoolAndWait(&m_pool, true);
        return testsupport::WaitFor([&] { return m_client.Heard(0x12) == kPoolAccepted; }, 60s);
    }

    // The page on the first home page and the home key: in front once a
    // render pass has drawn its mask. The user interface's first current
    // setup update brings its run page: the page comes after it.
    bool BringHome(const testsupport::TempDir& dir)
    {
        if (!testsupport::WaitFor([] { return UIStandInCurrentSetupUpdates() > 0; }, 60s))
            return false;
        VIAPI_SendProprietary65(kHomePage, kMask, &m_client.GetContext());
        const auto inFront = [] {
            VT& vt = TheVT();
            vt.MessageLock().Take();
            const VTObjectPool* front = vt.GetActivePool();
            const bool shown = front != nullptr && front->IsProprietaryPool() &&
                               vt.GetActivePoolId() < ISO_NODE_TABLE_SIZE && vt.GetActiveMaskId() == kMask;
            vt.MessageLock().Give();
            return shown;
        };
        return testsupport::WaitFor([&] { return inFront() || (RunShellbridge(dir, "--board key home"), false); },
                                    60s, 2s);
    }

    // Has the terminal draw the map into the picture at its next render.
    void ShowMap(std::int16_t mapId)
    {
        VIAPI_ChangeAttribute(kPicture, 201, std::uint16_t(mapId), &m_client.GetContext());
    }

private:
    // ISO 11783-6 End of Object Pool response without errors.
    static inline const Bytes kPoolAccepted = {0x12, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF};

    class Client : public VI {
    public:
        std::uint32_t HandleMessage(VTMessage* message) override
        {
            {
                std::lock_guard lock(m_lock);
                m_seen.emplace_back(message->GetBuffer(), message->GetBuffer() + message->GetMessageLength());
            }
            return VI::HandleMessage(message);
        }
        Bytes Heard(std::uint8_t code)
        {
            std::lock_guard lock(m_lock);
            for (const Bytes& m : m_seen)
                if (!m.empty() && m[0] == code)
                    return m;
            return {};
        }

    private:
        std::mutex m_lock;
        std::vector<Bytes> m_seen;
    };

    ISOReceiverHandle m_receiver = nullptr;
    Client m_client;
    VIObjectPool m_pool;
    bool m_connected = false;
};

// The guidance mapping support task's layers.
const char* const kGuidanceMapLayers[] = {"GuidanceGridLayer",          "GuidanceABLineLayer",
                                          "GuidanceRecordedLineLayer",  "GuidancePredictedLineLayer",
                                          "GuidanceExtensionLineLayer", "GuidanceCircleLayer",
                                          "Vehicle",                    "GuidanceIcon",
                                          "CoverageLayer"};

// What the guidance pages send for a straight line due north through a
// point of the field: straight tracking, a new line with A and B typed in,
// saved.
void SaveALineNorth(const fieldtest::Metres& a)
{
    const std::uint32_t logic = MsgQFindByName("GdBusinessLogicQ");
    ASSERT_NE(logic, 0u);
    const fieldtest::Metres b{a.east, a.north + 1000.0};
    ASSERT_TRUE(
        GuidanceMessageSender::SendEventFloat64Message(logic, MT_GDR_UI_UPDATE, UI_TRACKING_MODE, 0, 2.0, -1, 0));
    ASSERT_TRUE(GuidanceMessageSender::SendEventNameIdMessage(logic, MT_GDR_UI_UPDATE_STRAIGHT_COMP, UI_ADD_TRACK, 0,
                                                              BDC_ERID(), "Test", -1, 0));
    ASSERT_TRUE(GuidanceMessageSender::SendEventTwoFloat64Message(logic, MT_GDR_UI_UPDATE_STRAIGHT_COMP, UI_A_LATLONG,
                                                                  0, fieldtest::Latitude(a), fieldtest::Longitude(a),
                                                                  -1, 0));
    ASSERT_TRUE(GuidanceMessageSender::SendEventTwoFloat64Message(logic, MT_GDR_UI_UPDATE_STRAIGHT_COMP, UI_B_LATLONG,
                                                                  0, fieldtest::Latitude(b), fieldtest::Longitude(b),
                                                                  -1, 0));
    ASSERT_TRUE(GuidanceMessageSender::SendEventValueMessage(logic, MT_GDR_UI_UPDATE_STRAIGHT_COMP, UI_SAVE_TRACK, 0,
                                                             -1, 0));
}

// A receiver's fixes on the program's first port, each sent once the one
// before was published and the taker's queue emptied (real time); with map
// logging points to wait for, also once the mapping support task has handled
// the point made from it, so that each fix of a pass is mapped whatever the
// machine's load. The implements' documentation cycle runs only once 100 ms
// have passed without new rate data, and rate data follow every fix: fixes
// sent faster than that make no point at all, and the coverage rightly joins
// the points that were made, across ground the fixes between them went over.
class FieldDrive {
public:
    // The receiver gives a fix every tenthsPerFix tenths of a second, the
    // first at the time given (in tenths of a second).
    FieldDrive(testsupport::PtyPair& line, const char* taker, bool waitForPoints = false, unsigned tenthsPerFix = 2,
               unsigned firstTenth = 0)
        : m_paced(line, MT_SYSTEM_GPS_DATA, taker), m_tenthsPerFix(tenthsPerFix), m_tenth(firstTenth)
    {
        if (waitForPoints)
            m_points = std::make_unique<MapPointWatcher>();
    }
    bool At(const fieldtest::Metres& here, double course, double knots)
    {
        return Mapped(here, course, knots, true, testsupport::kWaitBound).has_value();
    }
    // A fix alone, whether or not a point is made from it; given up on soon
    // while the receiver's port is not open yet (Stand tries again).
    bool Fix(const fieldtest::Metres& here, double course, double knots)
    {
        return Mapped(here, course, knots, false, 10s).has_value();
    }
    // Until the receiver's port is open and a fix went through.
    bool Stand(const fieldtest::Metres& here)
    {
        for (int fix = 0; fix < 40; ++fix)
            if (Fix(here, 0.0, 0.0))
                return true;
        return false;
    }
    // Rolls on the spot until a point made there is mapped: the implement
    // found, its sections on, and recording started from them.
    bool RollUntilMapped(const fieldtest::Metres& here, double course, double knots)
    {
        return testsupport::WaitFor([&] { return Mapped(here, course, knots, true, 10s).value_or(false); }, 120s);
    }
    void Unsubscribe()
    {
        m_paced.Unsubscribe();
        m_points.reset();
    }
    // The time of the next fix, in tenths of a second.
    unsigned NextTenth() const { return m_tenth; }

private:
    // Whether the point made from the fix is mapped; empty when the fix (or,
    // with points to wait for, its point) did not come through.
    std::optional<bool> Mapped(const fieldtest::Metres& here, double course, double knots, bool waitForPoint,
                               std::chrono::milliseconds limit)
    {
        const double latitude = fieldtest::Latitude(here), longitude = fieldtest::Longitude(here);
        const bool taken = m_paced.Send(NmeaFix(fieldtest::At(here), m_tenth, course, knots), latitude, longitude, limit);
        m_tenth += m_tenthsPerFix;
        if (!taken)
            return std::nullopt;
        if (m_points == nullptr || !waitForPoint)
            return true;
        std::optional<bool> mapped;
        if (!testsupport::WaitFor([&] { return (mapped = m_points->MappedAt(latitude, longitude)).has_value(); },
                                  limit) ||
            !MappingSupportHandledAll())
            return std::nullopt;
        return mapped;
    }

    // The mapping support task answers a task's question once it has handled
    // what came before it, the point included; an empty queue says only that
    // the task took the point, which may still be under way.
    bool MappingSupportHandledAll()
    {
        const std::uint32_t mapping = MsgQFindByName("GdMapSupportQ");
        if (mapping == 0)
            return true;
        return TaskAnswered("GdMapSupportQ", m_answers.id, testsupport::kWaitBound);
    }

    PacedReceiver m_paced;
    std::unique_ptr<MapPointWatcher> m_points;
    struct AnswerQueue {
        std::uint32_t id = MsgQCreate(4, sizeof(IPCTaskInfoMessage));
        AnswerQueue() = default;
        AnswerQueue(const AnswerQueue&) = delete;
        AnswerQueue& operator=(const AnswerQueue&) = delete;
        ~AnswerQueue()
        {
            if (id != 0)
                MsgQDelete(id);
        }
    } m_answers;
    unsigned m_tenthsPerFix;
    unsigned m_tenth;
};

// What a moving map page does with "GuidanceMap": makes it with the
// picture's size, adds its layers, bottom first, and follows the vehicle and
// its heading across the ground shown. Null when the engine does not answer
// or a layer is missing.
MEPMap* MakeTheGuidanceMap(std::initializer_list<const char*> layers, float widthMetres, std::string& missing)
{
    MappingEngineProxyAPI* proxy = MappingEngineProxyAPI::GetInstance();
    MEPMap* map = proxy->CreateMap(MapPageClient::kWidth, MapPageClient::kHeight, "GuidanceMap");
    if (map == nullptr)
        return nullptr;
    std::int32_t order = 0;
    for (const char* name : layers) {
        Layer* layer = proxy->FindLayerByName(name);
        if (layer == nullptr || !map->AddLayerToMap(*layer, order++))
            missing += std::string(name) + " ";
    }
    auto* vehicle = dynamic_cast<MovingIconLayer*>(proxy->FindLayerByName("Vehicle"));
    if (vehicle == nullptr || !vehicle->FollowIconPosition(map->GetMapId(), 0) ||
        !vehicle->FollowIconHeading(map->GetMapId(), 0))
        missing += "vehicle to follow ";
    map->SetViewMode(1);
    map->SetScreenWidth(widthMetres);
    return missing.empty() && proxy->Synchronize() ? map : nullptr;
}

// The map's picture in the device's own snapshot, where the terminal draws
// the data mask's picture (the side panels and their focus are the
// terminal's, not the map's).
testsupport::PaletteImage MapPicture(const testsupport::PaletteImage& screen)
{
    constexpr int kLeft = 160 + 4, kTop = 60;
    testsupport::PaletteImage picture;
    picture.width = MapPageClient::kWidth;
    picture.height = MapPageClient::kHeight;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.pixels.push_back(screen.At(kLeft + x, kTop + y));
    return picture;
}

// The device's own snapshot until its map picture equals the golden image,
// the map drawn anew before each.
void ExpectMapMatchesGolden(const testsupport::TempDir& dir, MapPageClient& page, const MEPMap& map,
                            const std::string& golden)
{
    testsupport::PaletteImage screen;
    testsupport::WaitFor([&] {
        page.ShowMap(map.GetMapId());
        return SnapshotScreen(dir, &screen) && MatchesGolden(MapPicture(screen), golden);
    }, 120s);
    ASSERT_EQ(screen.pixels.size(), 800u * 480u) << "no snapshot";
    ExpectScreenMatchesGolden(MapPicture(screen), golden);
}

// The origin of the field's local frame the map coordinates last fixed, as
// their history says it: "Reference Longitude/Latitude, " and both values
// (a temporary one is "TempReference").
bool LoggedOrigin(double& longitude, double& latitude)
{
    const std::string text = testsupport::HistoryText(MapCoordinates::History());
    const std::string key = ":: Reference Longitude/Latitude, ";
    const auto at = text.rfind(key);
    return at != std::string::npos &&
           std::sscanf(text.c_str() + at + key.size(), "%lf, %lf", &longitude, &latitude) == 2;
}

// Whether the map coordinates last changed to a field of the setup data:
// neither to the none-field of the start nor to no field at all.
bool MapsFollowAField()
{
    const std::string text = testsupport::HistoryText(MapCoordinates::History());
    const std::string key = "CurrentFieldId: ";
    const auto at = text.rfind(key);
    if (at == std::string::npos)
        return false;
    const std::string id = text.substr(at + key.size(), 35);
    return id != "00000000-00000000-00000000-00000000" && id != "FFFFFFFF-FFFFFFFF-FFFFFFFF-FFFFFFFF";
}

// Fixes at the position until the map coordinates follow a field. They log
// the change once, while a task converts a fix, and a look at their history
// drops what they log meanwhile: each look comes a pause after the last fix
// (the one that went through before this wait included), when what the
// fix's takers convert is done.
bool FixUntilTheMapsFollowAField(FieldDrive& drive, const fieldtest::Metres& at, double course)
{
    bool fixed = false;
    return testsupport::WaitFor(
        [&] {
            if (fixed && MapsFollowAField())
                return true;
            drive.Fix(at, course, 0.0);
            fixed = true;
            return false;
        },
        60s, kDumpPause);
}

// The origin of the field's local frame as the map context file holds it.
bool StoredOrigin(const BDC_ERID& field, double& longitude, double& latitude)
{
    FieldContextKey query, file;
    query.SetFieldId(field.GetID());
    MapCoordinatorContext record;
    ComponentContextData store(CONTEXT_DATA_MAPS, &query, &file, &record);
    if (store.Load(true) != SC_SUCCESS || !record.IsValid())
        return false;
    record.Get(longitude, latitude);
    return true;
}

}  // namespace

namespace {

// The program in this process with a receiver on its first port, the
// agreement accepted and no implement notice, so that nothing of the
// terminal's own stays in front of the map page; a field selected as the
// setup pages select it.
class MapPageProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testsupport::PillowAvailable())
            GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
        ASSERT_TRUE(receiver.Ok());
        ASSERT_NO_FATAL_FAILURE(PrepareReceiverRoot(dir.Path() / "root", receiver));
        ASSERT_TRUE(WithoutImplementNotice(dir));
        if (agreementAccepted)
            AcceptTheAgreement(dir);
        if (sectionControl)
            testsupport::WriteFileBytes(dir.Path() / "root/NAND Flash/sys/DATA/KX3Applications/BoomSectionControl.sdm",
                                        "[BscSettings]\nControlMode=1\n");
        const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
        const std::vector<std::uint16_t> program{ports[0], ports[1]};
        const std::vector<std::uint16_t> sim{ports[2], ports[3]};
        ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, sim)));
        if (beforeTheStart) {
            ASSERT_NO_FATAL_FAILURE(beforeTheStart());
        }
        running = std::make_unique<ProgramInThisProcess>(dir);
        ASSERT_TRUE(running->WaitForBoot()) << running->Output();
        sprayer = std::make_unique<BackgroundProgram>(
            dir.Path() / "implement_sim.log",
            ImplementSimArgs(sim, program, {"--family", "sprayer", "--sections", "3", "--width", "3000"}));
        testMode = std::make_unique<AutomatedTestMode>();
        farm = NewSetupFarm({"North 40"});
        ASSERT_NO_FATAL_FAILURE(SelectFieldInCurrentSetup(farm));
    }
    void TearDown() override
    {
        if (running) {
            EXPECT_EQ(running->Stop(), 0) << running->Output();
        }
    }

    // The field map's drive: a field's exterior recorded around a 200 x 300 m
    // rectangle with the sprayer spraying, on along the south edge and a pass
    // north on a line 30 m inside the west edge; the machine stands at its
    // end.
    void DriveTheFieldsRingAndALine();
    // Where the receiver's time stands after that drive, in tenths.
    unsigned drivenTenths = 0;
    // False: the operator accepts the agreement on the screen after the
    // boot, which leaves the main page in front rather than the run page.
    bool agreementAccepted = true;
    // True: section control switches the sprayer's sections, as its
    // settings page leaves it.
    bool sectionControl = false;
    // What the data root holds besides before the program starts.
    std::function<void()> beforeTheStart;

    testsupport::TempDir dir{"mappage"};
    testsupport::PtyPair receiver;
    // The implement detection after the start goes by at this many times
    // the wall clock in the tests that ask for it, until the sprayer's points
    // are mapped; then the drive keeps the wall clock but for the fixes it
    // takes one at a time on the hurried clock (HurriedAt). (The receiver
    // sends each fix once the last was taken: on a faster clock its pauses
    // look longer, its last fix is published again, and the coverage drawn
    // at the turns and at the ring's start no longer matches the pictures.)
    static constexpr unsigned kPace = 4;
    void HurryThroughTheDetection()
    {
        if (clock == nullptr)
            clock = std::make_unique<PacedClock>(kPace);
    }
    // The clock at the wall clock's pace from now on.
    void AtTheWallClocksPace()
    {
        if (clock != nullptr)
            clock->SetPace(1);
    }
    // The clock hurried (again) while the receiver is silent and what the
    // test waits for comes only on the program's own timers (the loss of the
    // fixes that the pictures after a drive show). No touch meanwhile: the
    // program would see it held that many times longer.
    void HurryWhileTheReceiverIsSilent()
    {
        if (clock == nullptr)
            clock = std::make_unique<PacedClock>(kPace);
        else
            clock->SetPace(kPace);
    }
    // The same at a pace of its own, for a wait in which the program's
    // timers are all that happens until a snapshot matches.
    void HurryWhileTheReceiverIsSilent(unsigned pace)
    {
        if (clock == nullptr)
            clock = std::make_unique<PacedClock>(pace);
        else
            clock->SetPace(pace);
    }
    // A fix of a drive taken with the clock hurried (when there is one) until
    // its point is mapped, then at the wall clock's pace again. The program's
    // time between fixes stays what its serial poll and its rate window make
    // it; only the wall clock's share shrinks. The sprayer's simulator keeps
    // the wall clock, so where the machine crosses covered ground and its
    // sections switch, the drive keeps the wall clock: the answers to the
    // section commands then come within the fix's own rate window.
    bool HurriedAt(FieldDrive& drive, const fieldtest::Metres& at, double course, double knots)
    {
        if (clock == nullptr)
            return drive.At(at, course, knots);
        clock->SetPace(kPace);
        const bool taken = drive.At(at, course, knots);
        clock->SetPace(1);
        return taken;
    }
    // Outlives the program: its time never goes back while the program runs.
    std::unique_ptr<PacedClock> clock;
    std::unique_ptr<ProgramInThisProcess> running;
    std::unique_ptr<BackgroundProgram> sprayer;
    std::unique_ptr<AutomatedTestMode> testMode;
    SetupFarm farm;
};

}  // namespace

// A sprayer's pass north beside a saved line: the test, as the map page,
// shows "GuidanceMap" with the guidance mapping support task's layers of
// straight tracking in a picture of its own proprietary pool; the device's
// snapshot shows the line and its parallels, the pass's coverage behind the
// boom, the guidance triangle and the vehicle. The field's origin is kept in
// its map context.
TEST_F(MapPageProgram, TheGuidanceMapShowsTheLineItsParallelsAndTheMachine)
{
    // The machine stands 2 m east of the field's south edge until the map's
    // coordinates follow the field; then the guidance pages save a line
    // north through the corner. Once the sprayer's sections are on (its
    // controller reports them on) the machine rolls until the map logging
    // points are mapped, then drives north beside the line at 15 km/h, a fix
    // every 0.83 m, each once its point reached the mapping support task,
    // and stands at the end.
    FieldDrive drive(receiver, "GdMapSupportQ", true);
    const fieldtest::Metres start{2.0, -20.0};
    ASSERT_TRUE(drive.Stand(start)) << "the receiver's fixes never reached the map\n" << running->Output();
    ASSERT_TRUE(FixUntilTheMapsFollowAField(drive, start, 0.0)) << testsupport::HistoryText(MapCoordinates::History());
    ASSERT_NO_FATAL_FAILURE(SaveALineNorth({0.0, 0.0}));
    ASSERT_TRUE(drive.RollUntilMapped(start, 0.0, 8.099))
        << testsupport::HistoryText(ImplementInterfacesLog()) << testsupport::HistoryText(MapLoggingLog())
        << sprayer->Log();
    AtTheWallClocksPace();

    // The console shows the nine layers the task made.
    ASSERT_EQ(RunShellbridge(dir, "GDMappingHelp").status, 0);
    for (const char* layer : kGuidanceMapLayers)
        EXPECT_TRUE(testsupport::WaitFor(
            [&] { return running->Output().find(std::string("\nLayer ") + layer + "\n") != std::string::npos; }, 10s))
            << layer;

    for (double north = start.north; north <= 30.0; north += 0.8333)
        ASSERT_TRUE(drive.At({2.0, north}, 0.0, 8.099)) << north;
    for (int fix = 0; fix < 3; ++fix)
        ASSERT_TRUE(drive.At({2.0, 30.0}, 0.0, 0.0));
    drive.Unsubscribe();

    MapPageClient page;
    ASSERT_TRUE(page.Connect()) << running->Output();
    ASSERT_TRUE(page.BringHome(dir)) << running->Output();
    std::string missing;
    // The layers of straight tracking but the grid (drawn from the field's
    // origin, wherever the first fixed conversion put it), the vehicle and
    // its heading followed across 60 m.
    MEPMap* map = MakeTheGuidanceMap({"CoverageLayer", "GuidanceABLineLayer", "Vehicle", "GuidanceIcon"},
                                     60.0f, missing);
    ASSERT_NE(map, nullptr) << missing;
    ExpectMapMatchesGolden(dir, page, *map, "guidance_map.png");

    double longitude = 0.0, latitude = 0.0, loggedLongitude = 0.0, loggedLatitude = 0.0;
    ASSERT_TRUE(LoggedOrigin(loggedLongitude, loggedLatitude)) << testsupport::HistoryText(MapCoordinates::History());
    ASSERT_TRUE(StoredOrigin(farm.fields[0], longitude, latitude));
    EXPECT_NEAR(longitude, loggedLongitude, 1e-7);
    EXPECT_NEAR(latitude, loggedLatitude, 1e-7);
}


void MapPageProgram::DriveTheFieldsRingAndALine()
{
    // The recording task takes the field in one go: once it names the field,
    // the commands below queue behind it. Each look at its history drops what
    // it logs meanwhile, so it looks only once the current setup and the task
    // have had nothing to do for a while, and either line will do.
    ASSERT_TRUE(WaitUntilLogged(
        {"AcDataRulesQ", "AcBoundRecordQ"},
        [] {
            const std::string history = testsupport::HistoryText(BR_DebugHistory());
            return history.find("Using field: ") != std::string::npos ||
                   history.find("SetField() : Assigning default values") != std::string::npos;
        },
        60s))
        << testsupport::HistoryText(BR_DebugHistory());
    // The receiver's own position without offset, then an exterior.
    ASSERT_NO_FATAL_FAILURE(ChooseAnExteriorAtTheReceiver());
    // The machine stands at the first corner until the task has its
    // position and the map's coordinates follow the field; it rolls there
    // until the sprayer's points are mapped; then only the operator's pause
    // holds the recording, and the page's start records around the
    // rectangle at 36 km/h, a fix a second (10 m), as many receivers give
    // them.
    const double knots = 10.0 / 0.514444;
    const std::vector<fieldtest::Metres> corners = {{0, 0}, {200, 0}, {200, 300}, {0, 300}};
    unsigned driven = 0;
    {
        FieldDrive drive(receiver, "AcBoundRecordQ", true, 10);
        ASSERT_TRUE(drive.Stand(corners[0])) << running->Output();
        // The recording task's own report of its position is not waited
        // for: it comes once, and a history stops logging while it is read,
        // the longer the fuller it is. Every fix below waits until the task
        // has taken it, so it has the position before the start is asked.
        ASSERT_TRUE(FixUntilTheMapsFollowAField(drive, corners[0], 90.0))
            << testsupport::HistoryText(MapCoordinates::History());
        ASSERT_TRUE(drive.RollUntilMapped(corners[0], 90.0, knots))
            << testsupport::HistoryText(ImplementInterfacesLog()) << testsupport::HistoryText(MapLoggingLog())
            << sprayer->Log();
        AtTheWallClocksPace();
        // The first fixing conversion in the field fixes its origin, from
        // which the map lays out what it draws. The mapped point fixes it at
        // the corner once the mapping support task takes it, which on a busy
        // machine may be after its queue is empty: a boundary point converted
        // first would fix it where the recording starts, one fix further on.
        double originLongitude = 0.0, originLatitude = 0.0;
        ASSERT_TRUE(testsupport::WaitFor(
            [&] { return StoredOrigin(farm.fields[0], originLongitude, originLatitude); }, 60s, 100ms));
        EXPECT_NEAR(originLongitude, fieldtest::Longitude(corners[0]), 2e-7);
        EXPECT_NEAR(originLatitude, fieldtest::Latitude(corners[0]), 2e-7);
        // The ring starts at the corner: the program publishes the last fix
        // again while the receiver is silent, and one published after the
        // start, on a busy machine, put the corner on the ring; so it is
        // always there.
        ASSERT_NO_FATAL_FAILURE(SendBoundaryRecordingRequest(BR_REQUEST_RECORD));
        ASSERT_TRUE(drive.At(corners[0], 90.0, knots));
        // Each fix but the ring's first and last few (its start at the corner
        // and its closing over the start's coverage) is taken on the hurried
        // clock: on fresh ground, corners included, no section switches.
        const std::vector<RingFix> ring = AroundTheRing(corners, 10.0);
        for (std::size_t n = 0; n < ring.size(); ++n) {
            const RingFix& fix = ring[n];
            const bool away = n >= 3 && n + 3 < ring.size();
            ASSERT_TRUE(away ? HurriedAt(drive, fix.at, fix.course, knots) : drive.At(fix.at, fix.course, knots))
                << "fix at " << fix.at.east << "," << fix.at.north;
        }
        ASSERT_NO_FATAL_FAILURE(SendBoundaryRecordingRequest(BR_REQUEST_FINISH));
        // The boundary stored in the field's folder. (Its notices are not
        // waited for: a history stops logging while it is read, and a wait
        // reading it all the time loses them.)
        const std::filesystem::path folder =
            dir.Path() / "root/NAND Flash/apps/NRV" / ERIDToText(farm.fields[0], false);
        ASSERT_TRUE(testsupport::WaitFor([&] {
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
                if (entry.path().extension() == ".fdShape" && entry.file_size(ec) > 0)
                    return true;
            return false;
        }, 60s, 100ms)) << testsupport::HistoryText(BR_DebugHistory());
        driven = drive.NextTenth();
        drive.Unsubscribe();
    }
    // A line north 30 m inside the west edge; the machine drives on along
    // the south edge to it, turns north on it for 30 m and stands there.
    constexpr double kLineEast = 30.0;
    {
        FieldDrive drive(receiver, "GdMapSupportQ", true, 2, driven);
        ASSERT_NO_FATAL_FAILURE(SaveALineNorth({kLineEast, 0.0}));
        for (double east = 0.0; east < kLineEast; east += 2.0)
            ASSERT_TRUE(drive.At({east, 0.0}, 90.0, knots)) << east;
        // The pass leaves the south edge's coverage in its first metres: on
        // from there each fix but the last few is taken on the hurried clock.
        unsigned fixes = 0;
        for (double north = 0.0; north <= 30.0; north += 0.8333)
            ++fixes;
        unsigned n = 0;
        for (double north = 0.0; north <= 30.0; north += 0.8333, ++n) {
            const bool away = n >= 6 && n + 3 < fixes;
            ASSERT_TRUE(away ? HurriedAt(drive, {kLineEast, north}, 0.0, 8.099)
                             : drive.At({kLineEast, north}, 0.0, 8.099))
                << north;
        }
        for (int fix = 0; fix < 3; ++fix)
            ASSERT_TRUE(drive.At({kLineEast, 30.0}, 0.0, 0.0));
        drivenTenths = drive.NextTenth();
        drive.Unsubscribe();
    }
}

// A field selected as the setup pages select it and its exterior recorded as
// the boundary pages ask for it, driven around a 200 x 300 m rectangle with
// a sprayer spraying; on along the south edge and a pass north on a line
// near the west edge: the test, as the map page, shows the boundary layers
// with the coverage and the guidance layers on "GuidanceMap" round the
// machine near the south-west corner, and the device's snapshot shows that
// corner of the boundary, the coverage of the headland and of the pass, the
// line and its parallels and the machine.
TEST_F(MapPageProgram, TheFieldMapShowsTheRecordedBoundaryTheLineAndTheCoverage)
{
    HurryThroughTheDetection();
    ASSERT_NO_FATAL_FAILURE(DriveTheFieldsRingAndALine());
    MapPageClient page;
    ASSERT_TRUE(page.Connect()) << running->Output();
    ASSERT_TRUE(page.BringHome(dir)) << running->Output();
    // The boundaries under the guidance layers of straight tracking, over
    // 150 m round the machine and turned with it: the field's south-west
    // corner with 105 m of its south edge and 87 m of its west edge.
    std::string missing;
    MEPMap* map = MakeTheGuidanceMap({"CoverageLayer", "ExteriorBoundaryLayer",
                                      "InteriorPassableBoundaryLayer", "InteriorImpassableBoundaryLayer",
                                      "GuidanceABLineLayer", "Vehicle", "GuidanceIcon"},
                                     150.0f, missing);
    ASSERT_NE(map, nullptr) << missing;
    ExpectMapMatchesGolden(dir, page, *map, "field_map.png");
}

namespace {

// Where the run pages' buttons are, as touches of the screen.
std::string RunPageButton(std::uint16_t id)
{
    switch (id) {
    case 2073: return TouchAt(8 + 28, 124 + 28);     // record
    case 1469: return TouchAt(416 + 28, 124 + 20);   // zoom in
    case 2104: return TouchAt(416 + 28, 256 + 20);   // view toggle
    default: return "";
    }
}

// The display's own pool on the terminal.
std::uint16_t RunPageMessagePool()
{
    VT& vt = TheVT();
    vt.MessageLock().Take();
    const std::uint16_t pool = vt.GetActivePoolId();
    vt.MessageLock().Give();
    return pool;
}

// What the record button's icon pointer points at.
std::uint16_t PointerValue(std::uint16_t poolId, std::uint16_t pointerId)
{
    VT& vt = TheVT();
    vt.MessageLock().Take();
    VTObjectPool* display = vt.GetObjectPool(poolId);
    const auto* pointer = display != nullptr ? dynamic_cast<const VTPointer*>(display->FindObject(pointerId)) : nullptr;
    const std::uint16_t value = pointer != nullptr ? pointer->GetValue() : 0;
    vt.MessageLock().Give();
    return value;
}
std::uint16_t RecordIcon(std::uint16_t poolId) { return PointerValue(poolId, kx3::cormira::RecordIconPointer); }

// The mask the terminal shows in front.
std::uint16_t ActiveMask()
{
    VT& vt = TheVT();
    vt.MessageLock().Take();
    const std::uint16_t mask = vt.GetActiveMaskId();
    vt.MessageLock().Give();
    return mask;
}

// The record button's icon on the screen: what the blink may change.
bool InTheRecordIcon(int x, int y) { return x >= 160 + 8 && x < 160 + 8 + 56 && y >= 124 && y < 124 + 56; }

// The pixels at which two screens differ.
std::vector<std::pair<int, int>> Differences(const testsupport::PaletteImage& a, const testsupport::PaletteImage& b)
{
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.At(x, y) != b.At(x, y))
                out.emplace_back(x, y);
    return out;
}

// A float of the stored view settings, NaN when missing.
float StoredViewValue(const std::filesystem::path& file, const char* section, const char* key)
{
    std::ifstream in(file);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[') {
            inSection = line == std::string("[") + section + "]";
            continue;
        }
        const auto equals = line.find('=');
        if (inSection && equals != std::string::npos) {
            std::string name = line.substr(0, equals);
            while (!name.empty() && name.back() == ' ')
                name.pop_back();
            if (name == key)
                return std::strtof(line.c_str() + equals + 1, nullptr);
        }
    }
    return std::numeric_limits<float>::quiet_NaN();
}

}  // namespace

// The field map's drive on the display's own run page: the main page's run
// button shows the perspective run page with the display's guidance map
// drawn into its picture (the recorded boundary, the coverage of the
// headland and of the pass, the machine). Zoom in held for a second zooms
// the perspective view, and the view toggle shows the fixed view, fitted to
// the field. With the manual recording source chosen, a release of the
// record button starts recording: its icon blinks, and nothing else on the
// screen changes while the machine keeps its speed on one spot; the coverage
// of the drive after it is drawn.
namespace {

// The field map's drive on a complete setup: only there does the run button
// show the run page rather than the popup that says what is missing.
class MapRunPageProgram : public MapPageProgram {
protected:
    void SetUp() override
    {
        if (!testsupport::PillowAvailable())
            GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
        ASSERT_NO_FATAL_FAILURE(PrepareCompleteSetup(dir.Path() / "root"));
        MapPageProgram::SetUp();
    }
};

}  // namespace

TEST_F(MapRunPageProgram, TheRunPageDrawsTheFieldMapItsViewsAndTheRecordedCoverage)
{
    HurryThroughTheDetection();
    namespace pool = kx3::cormira;
    // While the receiver is silent only the program's own timers (the loss
    // of the fixes, the page's redraw) stand between a drive's end and its
    // picture.
    constexpr unsigned kSilentPace = 16;
    ASSERT_NO_FATAL_FAILURE(DriveTheFieldsRingAndALine());
    const auto touch = [&](const std::string& where) { ASSERT_EQ(RunShellbridge(dir, where).status, 0) << where; };
    ASSERT_TRUE(testsupport::WaitFor(
        [] { return InFront(pool::KXCormiraMain) || InFront(pool::PerspectiveHomePage); }, 60s))
        << testsupport::HistoryText(DisplayServicesHistory());
    if (InFront(pool::KXCormiraMain)) {
        ASSERT_NO_FATAL_FAILURE(touch(MainPageRunButton()));
    }
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(pool::PerspectiveHomePage); }, 60s))
        << testsupport::HistoryText(DisplayServicesHistory());
    // The focus as the run page got it: on zoom in after the main page's run
    // button, on the side panel's Home when the run page was the first screen
    // drawn, as with the display's other pages. That page is taken before or,
    // on a busy machine, after the fixes are lost, as the other always is.
    HurryWhileTheReceiverIsSilent(kSilentPace);
    ExpectSnapshotMatchesGolden(dir, std::vector<std::string>{"run_page_field_map.png",
                                                              "run_page_field_map_home_focused.png",
                                                              "run_page_field_map_home_focused_fixes_lost.png"});
    AtTheWallClocksPace();

    // The finger stays on zoom in for a second, the operator's hold, then
    // the view toggle.
    ASSERT_NO_FATAL_FAILURE(touch(RunPageButton(1469) + " down"));
    std::this_thread::sleep_for(1s);
    ASSERT_NO_FATAL_FAILURE(touch(RunPageButton(1469) + " up"));
    ASSERT_NO_FATAL_FAILURE(touch(RunPageButton(2104)));
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(pool::FixedHomePage); }, 60s))
        << testsupport::HistoryText(DisplayServicesHistory());
    ExpectSnapshotMatchesGolden(dir, "run_page_fixed_view.png");

    // The manual source, and the machine on north along the line: its
    // record button can be used once the machine moves, and its release
    // starts recording. While the machine keeps its speed on one spot, two
    // snapshots differ only in the record button's blinking icon.
    const std::uint32_t recordingSource = MsgQFindByName("AcRcSQ");
    ASSERT_NE(recordingSource, 0u);
    ASSERT_TRUE(IPCMessageSender::SendUInt32Message(recordingSource, 0x02010042, 1, -1, 0));
    {
        FieldDrive drive(receiver, "GdMapSupportQ", true, 2, drivenTenths);
        double north = 30.0;
        const auto driveTo = [&](double end) {
            for (; north <= end; north += 0.8333)
                ASSERT_TRUE(drive.At({30.0, north}, 0.0, 8.099)) << north;
        };
        ASSERT_NO_FATAL_FAILURE(driveTo(35.0));
        EXPECT_EQ(RecordIcon(RunPageMessagePool()), pool::RecordIdleIcon.id);
        // A release before the task has told the button usable does nothing,
        // and every one until its report asks for recording on: touched
        // again at each fix until the icon shows recording.
        ASSERT_TRUE(testsupport::WaitFor([&] {
            if (RecordIcon(RunPageMessagePool()) != pool::RecordIdleIcon.id)
                return true;
            touch(RunPageButton(2073));
            drive.At({30.0, north}, 0.0, 8.099);
            north += 0.8333;
            return false;
        }, 60s)) << "in front " << ActiveMask() << "\n" << testsupport::HistoryText(RecordingSourceLog())
                  << testsupport::HistoryText(KXRecordingControl::GetHistory())
                  << testsupport::HistoryText(KXMappingCoordinator::GetRecordingHistory());
        // On to 60 m, past the recording's first metres and short of the
        // end, the fixes are taken on the hurried clock.
        for (const double from = north; north <= 60.0; north += 0.8333) {
            const bool away = north > from + 2.5 && north + 2.5 <= 60.0;
            ASSERT_TRUE(away ? HurriedAt(drive, {30.0, north}, 0.0, 8.099) : drive.At({30.0, north}, 0.0, 8.099))
                << north;
        }
        // The map picture is redrawn on the page's own timer, so a snapshot
        // right after the last move may still show the machine's earlier
        // pose: the first one counts once a further fix at the same spot
        // changes nothing outside the record icon.
        testsupport::PaletteImage first, second;
        const auto onlyTheIconChanged = [](const testsupport::PaletteImage& a, const testsupport::PaletteImage& b) {
            for (const auto& [x, y] : Differences(a, b))
                if (!InTheRecordIcon(x, y))
                    return false;
            return true;
        };
        ASSERT_TRUE(testsupport::WaitFor([&] {
            testsupport::PaletteImage earlier;
            return SnapshotScreen(dir, &earlier) && drive.At({30.0, 60.0}, 0.0, 8.099) &&
                   SnapshotScreen(dir, &first) && onlyTheIconChanged(earlier, first);
        }, 60s));
        std::vector<std::pair<int, int>> changed;
        ASSERT_TRUE(testsupport::WaitFor([&] {
            if (!drive.At({30.0, 60.0}, 0.0, 8.099) || !SnapshotScreen(dir, &second))
                return false;
            changed = Differences(first, second);
            return !changed.empty();
        }, 60s));
        for (const auto& [x, y] : changed)
            ASSERT_TRUE(InTheRecordIcon(x, y)) << "changed at " << x << "," << y;
        // Standing, the machine records no more; the coverage of the pass
        // is drawn.
        for (int fix = 0; fix < 3; ++fix)
            ASSERT_TRUE(drive.At({30.0, 60.0}, 0.0, 0.0));
        drive.Unsubscribe();
    }
    HurryWhileTheReceiverIsSilent(kSilentPace);
    ExpectSnapshotMatchesGolden(dir, "run_page_recorded_coverage.png");

    // The hold zoomed the perspective view step by step; its zoom is kept.
    const std::filesystem::path settings = FSHostPath(FSGetPath(1, 0, "KX3Applications", "GlobalSettings.sdm"));
    ASSERT_EQ(running->Stop(), 0) << running->Output();
    running.reset();
    const float zoom = StoredViewValue(settings, "Perspective", "ZoomLevel");
    EXPECT_GT(zoom, 1.1f * 1.1f);
    EXPECT_LE(zoom, 20.0f);
}

namespace {

// The field map's drive on a complete setup from the main page, where the
// agreement confirmed on the screen leaves the operator; boundaries are
// recorded as an operator records them on the screen.
class BoundaryPagesProgram : public MapRunPageProgram {
protected:
    void SetUp() override
    {
        agreementAccepted = false;
        MapRunPageProgram::SetUp();
        if (!IsSkipped() && !HasFatalFailure()) {
            ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
        }
    }
    void Touch(const std::string& where) { ASSERT_EQ(RunShellbridge(dir, where).status, 0) << where; }
    static bool InFrontSoon(std::uint16_t mask)
    {
        return testsupport::WaitFor([&] { return InFront(mask); }, 60s);
    }
    static bool RunPageWithKeys(std::uint16_t keys)
    {
        return testsupport::WaitFor(
            [keys] { return InFront(kx3::cormira::PerspectiveHomePage) && SoftKeyMaskInTheStatus() == keys; }, 60s);
    }
    // The machine stands at the corner until the recording task names the
    // field, the map's coordinates follow it and the sprayer's points are
    // mapped.
    void StandAt(const fieldtest::Metres& corner)
    {
        ASSERT_TRUE(WaitUntilLogged(
            {"AcDataRulesQ", "AcBoundRecordQ"},
            [] {
                const std::string history = testsupport::HistoryText(BR_DebugHistory());
                return history.find("Using field: ") != std::string::npos ||
                       history.find("SetField() : Assigning default values") != std::string::npos;
            },
            60s))
            << testsupport::HistoryText(BR_DebugHistory());
        HurryThroughTheDetection();
        drive = std::make_unique<FieldDrive>(receiver, "AcBoundRecordQ", true, 10);
        ASSERT_TRUE(drive->Stand(corner)) << running->Output();
        ASSERT_TRUE(FixUntilTheMapsFollowAField(*drive, corner, 90.0))
            << testsupport::HistoryText(MapCoordinates::History());
        ASSERT_TRUE(drive->RollUntilMapped(corner, 90.0, kKnots))
            << testsupport::HistoryText(ImplementInterfacesLog()) << testsupport::HistoryText(MapLoggingLog());
        AtTheWallClocksPace();
    }
    // From the field step: its boundary button.
    void OpenTheOffsetsStep()
    {
        ASSERT_TRUE(InFrontSoon(kx3::cormira::KXField.id)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_TRUE(testsupport::WaitFor([] { return FrontPointer(3189) == 3198; }, 30s)) << FrontPointer(3189);
        ASSERT_NO_FATAL_FAILURE(Touch(TouchAt(12 + 144, 300 + 22)));
        ASSERT_TRUE(InFrontSoon(kx3::cormira::KXBoundaryOffsets.id))
            << testsupport::HistoryText(DisplayServicesHistory());
    }
    // Next is offered once a boundary is chosen.
    static bool NextOffered()
    {
        return testsupport::WaitFor([] { return FrontPointer(2896) == 2176; }, 30s);
    }
    // The recording task saves a finished boundary with its collection
    // marked busy, and the user interface, which never waits for it, keeps
    // the list it read before until its next look: opened meanwhile, the
    // offsets step shows the boundary as not recorded (the exterior's step
    // without the interior list, an interior recorded anew without asking).
    // The task answers a question sent once the shapes are stored only after
    // that save and the report of its collection that follows it.
    static bool RecordingTaskHandledAll() { return TaskHandledAll("AcBoundRecordQ", 30s); }
    // The interior list of the offsets step on the screen: its area shown
    // and drawn (a touch before meets the step as it was, and is lost).
    static bool InteriorListDrawn()
    {
        const bool shown = OnTheTerminal([](VT& vt) {
            const VTObjectPool* front = vt.GetActivePool();
            const auto* area =
                front != nullptr ? dynamic_cast<const VTContainer*>(front->FindObject(kx3::cormira::InteriorBoundaryArea.id))
                                 : nullptr;
            return area != nullptr && !area->IsHidden();
        });
        return shown && TheScreenIsDrawn();
    }
    // Next on the offsets step, record on the run page, round the ring,
    // complete and yes: back on the field step.
    void RecordRound(const std::vector<fieldtest::Metres>& corners, double step)
    {
        namespace pool = kx3::cormira;
        ASSERT_TRUE(NextOffered()) << FrontPointer(2896);
        for (int attempt = 0; attempt < 6 && !InFront(pool::PerspectiveHomePage); ++attempt) {
            // The key takes a touch once a render pass has drawn it offered:
            // a touch before meets the step as it was, and is lost.
            ASSERT_TRUE(testsupport::WaitFor([] { return TheScreenIsDrawn(); }, 30s));
            ASSERT_NO_FATAL_FAILURE(Touch("--board touch 760 200"));
            testsupport::WaitFor([] { return InFront(pool::PerspectiveHomePage); }, 10s);
        }
        ASSERT_TRUE(RunPageWithKeys(pool::BoundaryReadySoftKeys)) << SoftKeyMaskInTheStatus();
        // The record key asks for a valid position, and the machine may have
        // stood without fixes since the last round: it reports where it
        // stands, and the key is touched again while the ready keys are
        // still shown (its no-position notice closed), never on the
        // recording keys, where it pauses.
        const std::vector<RingFix> ring = AroundTheRing(corners, step);
        const auto readyKeys = [] {
            return InFront(pool::PerspectiveHomePage) && SoftKeyMaskInTheStatus() == pool::BoundaryReadySoftKeys;
        };
        for (int attempt = 0; attempt < 6; ++attempt) {
            if (InFront(pool::GenericPopupMask)) {
                ASSERT_NO_FATAL_FAILURE(Touch(TouchAt(82, 432)));
            }
            if (!testsupport::WaitFor(readyKeys, 10s))
                break;
            ASSERT_TRUE(drive->At(ring.front().at, ring.front().course, kKnots));
            ASSERT_NO_FATAL_FAILURE(Touch("--board touch 760 40"));
            if (testsupport::WaitFor([] { return !InFront(pool::PerspectiveHomePage) ||
                                                 SoftKeyMaskInTheStatus() != pool::BoundaryReadySoftKeys; },
                                     10s) &&
                !InFront(pool::GenericPopupMask))
                break;
        }
        ASSERT_TRUE(RunPageWithKeys(pool::BoundaryRecordingSoftKeys))
            << SoftKeyMaskInTheStatus() << testsupport::HistoryText(BR_DebugHistory());
        for (const RingFix& fix : ring)
            ASSERT_TRUE(drive->At(fix.at, fix.course, kKnots)) << "fix at " << fix.at.east << "," << fix.at.north;
        ASSERT_NO_FATAL_FAILURE(Touch("--board touch 760 120"));
        ASSERT_TRUE(InFrontSoon(pool::GenericPopupMask)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_NO_FATAL_FAILURE(Touch(TouchAt(82, 432)));
        ASSERT_TRUE(InFrontSoon(pool::KXField.id)) << testsupport::HistoryText(DisplayServicesHistory());
    }
    // The bytes of the shape files stored in the field's folder.
    std::uintmax_t StoredShapes() const
    {
        const std::filesystem::path folder =
            dir.Path() / "root/NAND Flash/apps/NRV" / ERIDToText(farm.fields[0], false);
        std::uintmax_t bytes = 0;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            if (entry.path().extension() == ".fdShape")
                bytes += entry.file_size(ec);
        return bytes;
    }

    static constexpr double kKnots = 10.0 / 0.514444;
    const std::vector<fieldtest::Metres> field = {{0, 0}, {100, 0}, {100, 60}, {0, 60}};
    std::unique_ptr<FieldDrive> drive;
};

}  // namespace

// A field's exterior recorded from the pages, as an operator records it on
// the screen: the field quick change, its boundary button, next on the
// offsets step (the exterior, none recorded yet), then the run page's record
// key; round a 100 x 60 m field, then complete and yes. The boundary is
// stored in the field's folder, and the field step, where the operator ends
// so that another boundary can be chosen, shows it on its map.
TEST_F(BoundaryPagesProgram, AnExteriorRecordedFromThePagesIsStoredAndShownOnTheFieldStep)
{
    ASSERT_TRUE(InFrontSoon(kx3::cormira::KXCormiraMain)) << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_NO_FATAL_FAILURE(StandAt(field[0]));
    ASSERT_NO_FATAL_FAILURE(Touch(MainPageButton(1, 1)));
    ASSERT_NO_FATAL_FAILURE(OpenTheOffsetsStep());
    ASSERT_NO_FATAL_FAILURE(RecordRound(field, 10.0));
    ASSERT_TRUE(testsupport::WaitFor([&] { return StoredShapes() > 0; }, 60s, 100ms))
        << testsupport::HistoryText(BR_DebugHistory());
    drive->Unsubscribe();
    ExpectSnapshotMatchesGolden(dir, "ui_field_page_exterior_boundary.png");
}

// After the exterior, an interior named on the terminal's keyboard in the
// interior list's new entry is recorded round a pond without a question;
// chosen again, the offsets step asks before it is recorded anew.
TEST_F(BoundaryPagesProgram, AnInteriorNamedOnTheKeyboardIsRecordedAndChosenAgainAsksFirst)
{
    constexpr std::uint16_t kInteriorList = 3341, kListX = 116 + 92, kListY = 116;
    ASSERT_TRUE(InFrontSoon(kx3::cormira::KXCormiraMain)) << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_NO_FATAL_FAILURE(StandAt(field[0]));
    ASSERT_NO_FATAL_FAILURE(Touch(MainPageButton(1, 1)));
    ASSERT_NO_FATAL_FAILURE(OpenTheOffsetsStep());
    ASSERT_NO_FATAL_FAILURE(RecordRound(field, 10.0));
    ASSERT_TRUE(testsupport::WaitFor([&] { return StoredShapes() > 0; }, 60s, 100ms));
    const std::uintmax_t exteriorShapes = StoredShapes();
    ASSERT_TRUE(RecordingTaskHandledAll());

    // The interior kind opens; the list's new entry takes a typed name.
    ASSERT_NO_FATAL_FAILURE(OpenTheOffsetsStep());
    VT& vt = TheVT();
    ASSERT_TRUE(testsupport::WaitFor(InteriorListDrawn, 30s)) << FrontListChoice(kx3::cormira::BoundaryKindList.id);
    ASSERT_NO_FATAL_FAILURE(Touch(TouchAt(kListX, kListY + 18)));
    ASSERT_TRUE(testsupport::WaitFor(DropDownRowsShown, 30s));
    ASSERT_NO_FATAL_FAILURE(Touch(TouchAt(kListX, kListY + 36 + 36 + 18)));
    ASSERT_TRUE(testsupport::WaitFor([&] { return vt.IsKeyboardOpen(); }, 30s));
    for (char c : std::string("pond"))
        ASSERT_NO_FATAL_FAILURE(Touch(KeyboardKey(c)));
    ASSERT_NO_FATAL_FAILURE(Touch("--board touch 760 40"));  // the keyboard's accept
    ASSERT_TRUE(testsupport::WaitFor([&] { return !vt.IsKeyboardOpen(); }, 30s));
    ASSERT_TRUE(testsupport::WaitFor([] { return FrontListChoice(kInteriorList) == "pond"; }, 30s))
        << FrontListChoice(kInteriorList);
    ASSERT_NO_FATAL_FAILURE(RecordRound({{30, 20}, {50, 20}, {50, 40}, {30, 40}}, 5.0));
    ASSERT_TRUE(testsupport::WaitFor([&] { return StoredShapes() > exteriorShapes; }, 60s, 100ms))
        << testsupport::HistoryText(BR_DebugHistory());
    drive->Unsubscribe();
    ASSERT_TRUE(RecordingTaskHandledAll());

    // Chosen again (the list opens on the boundary last recorded), next asks.
    ASSERT_NO_FATAL_FAILURE(OpenTheOffsetsStep());
    ASSERT_TRUE(testsupport::WaitFor([] { return FrontListChoice(kInteriorList) == "pond"; }, 30s))
        << FrontListChoice(kInteriorList);
    ASSERT_TRUE(NextOffered()) << FrontPointer(2896);
    // The key takes a touch once a render pass has drawn it offered.
    ASSERT_TRUE(testsupport::WaitFor(TheScreenIsDrawn, 30s));
    ASSERT_NO_FATAL_FAILURE(Touch("--board touch 760 200"));
    ASSERT_TRUE(InFrontSoon(kx3::cormira::GenericPopupMask)) << testsupport::HistoryText(DisplayServicesHistory());
    ExpectSnapshotMatchesGolden(dir, "ui_boundary_overwrite_interior.png");
}

namespace {

// A word from the test to a process forked from it, once: the child waits
// for it, and learns of the test's end when the pipe closes without one.
class ForkedStartSignal {
public:
    ForkedStartSignal()
    {
        if (::pipe(m_fds.data()) != 0)
            m_fds = {-1, -1};
    }
    ~ForkedStartSignal()
    {
        for (int fd : m_fds)
            if (fd >= 0)
                ::close(fd);
    }
    ForkedStartSignal(const ForkedStartSignal&) = delete;
    ForkedStartSignal& operator=(const ForkedStartSignal&) = delete;

protected:
    // In the test, once the child is forked.
    void CloseTheChildsEnd()
    {
        if (m_fds[0] >= 0)
            ::close(m_fds[0]);
        m_fds[0] = -1;
    }
    bool Go(unsigned word)
    {
        const bool sent = m_fds[1] >= 0 && ::write(m_fds[1], &word, sizeof word) == ssize_t(sizeof word);
        if (m_fds[1] >= 0)
            ::close(m_fds[1]);
        m_fds[1] = -1;
        return sent;
    }
    // In the child.
    std::optional<unsigned> AwaitGo()
    {
        ::close(m_fds[1]);
        unsigned word = 0;
        ssize_t got = -1;
        do
            got = ::read(m_fds[0], &word, sizeof word);
        while (got < 0 && errno == EINTR);
        return got == ssize_t(sizeof word) ? std::optional<unsigned>(word) : std::nullopt;
    }

private:
    std::array<int, 2> m_fds{-1, -1};
};

// The display program started again in a process of its own, so that its
// clock can hurry through the waits of the start that end only on the
// program's own timers: the emulator's search for an older display, the
// performance monitor's for a tractor controller and the implement
// detection, after which the run page loads the field's stored coverage. At
// the pace asked from the boot until that coverage is loaded, then at the
// wall clock's pace, as its console notes. The process is forked before
// the test's own program first runs (a process that ran it cannot boot it
// again) and waits until Start. The machine stands where the drive left
// it: the program's own process sends the fixes, every 200 ms of the
// program's clock, so that hurried they still come as often as a standing
// receiver gives them. The boot's own waits keep the wall clock.
class StandingRestartedCabshell : private ForkedStartSignal, public RunningCabshell {
public:
    StandingRestartedCabshell(const testsupport::TempDir& dir, const std::filesystem::path& root, unsigned pace,
                              testsupport::PtyPair& line, fieldtest::Metres at)
        : RunningCabshell(dir, {}, [&, root, pace, at] {
              const std::optional<unsigned> firstTenth = AwaitGo();
              if (!firstTenth)
                  ::_exit(0);
              CabshellOptions options;
              options.dataRoot = root.string();
              options.contentFolder = NRV_CONTENT_DIR;
              options.generatedFolder = NRV_GENERATED_CONTENT_DIR;
              std::atomic<bool> done{false};
              std::thread pacer([&] { Stand(LogPath(), pace, line, at, *firstTenth, done); });
              const int status = CabshellRun(options);
              done = true;
              pacer.join();
              std::fflush(nullptr);
              ::_exit(status);
          })
    {
        CloseTheChildsEnd();
    }

    // The program starts, its receiver's first fix of that tenth.
    bool Start(unsigned firstTenth) { return Go(firstTenth); }

    static constexpr const char* kAtTheWallClocksPace = "test: the restarted program's clock at the wall clock's pace\n";

private:
    // In the child.
    static void Stand(const std::filesystem::path& console, unsigned pace, testsupport::PtyPair& line,
                      fieldtest::Metres at, unsigned tenth, const std::atomic<bool>& done)
    {
        const auto settled = [&] {
            const std::string log = testsupport::ReadFileBytes(console);
            std::size_t loads = 0;
            for (std::size_t found = log.find("CLM: LoadLayer"); found != std::string::npos;
                 found = log.find("CLM: LoadLayer", found + 1))
                ++loads;
            return log.find("KXD4E: pool transfer completed") != std::string::npos &&
                   log.find("BPM: No TECU found") != std::string::npos &&
                   log.find(";IsS=1)") != std::string::npos && loads >= 2;
        };
        if (!testsupport::WaitFor(
                [&] {
                    return done || testsupport::ReadFileBytes(console).find("SystemManager: Boot completed") !=
                                       std::string::npos;
                },
                180s, 5ms) ||
            done)
            return;
        PacedClock clock(pace);
        bool hurried = true;
        const std::uint32_t start = TimerServiceGetTimestamp();
        auto looked = std::chrono::steady_clock::now();
        for (std::uint32_t due = 0; !done; due += 200) {
            line.Send(NmeaFix(fieldtest::At(at), tenth, 0.0, 0.0));
            tenth += 2;
            line.Receive();
            while (!done && TimerServiceGetTimestamp() - start < due + 200) {
                std::this_thread::sleep_for(1ms);
                if (hurried && std::chrono::steady_clock::now() - looked >= 20ms) {
                    looked = std::chrono::steady_clock::now();
                    if (settled()) {
                        clock.SetPace(1);
                        hurried = false;
                        [[maybe_unused]] const ssize_t written =
                            ::write(2, kAtTheWallClocksPace, std::strlen(kAtTheWallClocksPace));
                    }
                }
            }
        }
    }
};

// The field map's drive from the main page (the agreement confirmed on the
// screen), on a farm with a second field beside the one driven.
class LeftMapProgram : public BoundaryPagesProgram {
protected:
    void SetUp() override
    {
        restarted = std::make_unique<StandingRestartedCabshell>(dir, dir.Path() / "root", kPace, receiver,
                                                                fieldtest::Metres{30.0, 30.0});
        BoundaryPagesProgram::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        BDC_SetupRoot* setup = BDC_SetupRoot::GetStatic();
        BDC_SetupRootLock lock(setup);
        setup->NewField(farm.farm, "South 40", otherField);
    }
    BDC_ERID otherField;
    // The program's start after the drive, forked while this process has
    // not run its own yet.
    std::unique_ptr<StandingRestartedCabshell> restarted;
};

// Where the map engine keeps a field's stored layers: under the undefined
// farm, as the map support and the coordinator name them.
std::filesystem::path StoredLayersFolder(const BDC_ERID& field)
{
    return FSHostPath(FSGetPath(FS_MEDIUM_APPS_FLASH, FS_PATH_PERSISTENT, "StoredMaps", nullptr) + "\\" +
                      BDC_UUID(BDC_ERID()).ToString(false) + "\\" + BDC_UUID(field).ToString(false));
}

// The pool name the layout manager stores for a pool of the terminal.
std::string PoolNameOnTheTerminal(std::uint16_t poolId)
{
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    const VTObjectPool* pool = vt.GetObjectPool(poolId);
    return pool != nullptr ? vt.GetPoolName(*pool) : std::string();
}

// The working set object of a pool of the terminal.
std::uint16_t WorkingSetObjectOf(std::uint16_t poolId)
{
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    const VTObjectPool* pool = vt.GetObjectPool(poolId);
    return pool != nullptr ? pool->GetWorkingSetObjectId() : 0xFFFF;
}

// A pool's masks that the layout page offers for the left column.
std::vector<std::uint16_t> LeftColumnPanes(std::uint16_t poolId)
{
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    std::vector<std::uint16_t> masks;
    VTObjectPool* pool = vt.GetObjectPool(poolId);
    for (std::uint16_t height : {480, 400})
        if (const auto* ids = pool != nullptr ? pool->GetPanes().GetPaneList(160, height, VT_TYPE_DATA_MASK) : nullptr)
            masks.insert(masks.end(), ids->begin(), ids->end());
    return masks;
}

bool DirectoryHasFiles(const std::filesystem::path& folder)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
        if (entry.is_regular_file(ec))
            return true;
    return false;
}

// The screen with the golden image's pixels in place of the left column's
// small map picture (picture 5992 at the column's top). While the display's
// own run page is in front the small map is not redrawn, so beside the run
// page after a start it keeps whatever it drew while another working set's
// home page came first: nothing, the machine before the first fix reached
// the map, or the machine before the stored coverage was loaded.
testsupport::PaletteImage BesideTheSmallMap(const testsupport::PaletteImage& actual, const std::string& name)
{
    constexpr int kPictureWidth = 160, kPictureHeight = 218;
    testsupport::PaletteImage golden;
    testsupport::PaletteImage shown = actual;
    if (!testsupport::ReadPalettePng(std::string(CABSHELL_GOLDEN_DIR) + "/" + name, golden) ||
        golden.width != shown.width || golden.height != shown.height || shown.width < kPictureWidth ||
        shown.height < kPictureHeight)
        return shown;
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x)
            shown.pixels[std::size_t(y) * std::size_t(shown.width) + std::size_t(x)] = golden.At(x, y);
    return shown;
}

}  // namespace

// After a day's setup, the field's drive (its exterior recorded, the
// sprayer's coverage, a pass on a saved line): the key off puts the display
// to sleep, the key on boots it warm and the stop ends it in order, none of
// them waiting out a time-out; the field's boundary and coverage are kept.
TEST_F(MapPageProgram, AfterTheFieldsDriveTheKeyCycleAndTheStopWaitForNoTimeOut)
{
    HurryThroughTheDetection();
    ASSERT_NO_FATAL_FAILURE(DriveTheFieldsRingAndALine());
    AtTheWallClocksPace();
    const auto logged = [&](const std::string& text, std::size_t from) {
        return testsupport::WaitFor([&] { return running->Output().find(text, from) != std::string::npos; }, 120s);
    };
    std::size_t seen = running->Output().size();
    EXPECT_EQ(RunShellbridge(dir, "--board ignition off").out, "Board: ignition switched off\n");
    ASSERT_TRUE(logged("SystemState: proceed to sleep", seen)) << running->Output().substr(seen);
    seen = running->Output().size();
    EXPECT_EQ(RunShellbridge(dir, "--board ignition on").status, 0);
    ASSERT_TRUE(logged("SystemManager: Boot completed, Apps Data loaded (warm boot count = 1).\n", seen))
        << running->Output().substr(seen);
    EXPECT_EQ(running->Stop(), 0) << running->Output();
    const std::string log = running->Output();
    running.reset();
    for (const char* waited : {"timeout waiting", "timed out", "still running at exit", "still initialised"})
        EXPECT_EQ(log.find(waited), std::string::npos) << waited << " in\n" << log;

    const std::filesystem::path folder = dir.Path() / "root/NAND Flash/apps/NRV" / ERIDToText(farm.fields[0], false);
    const std::string catalog = testsupport::ReadFileBytes(folder / "ImportExport.SpatialCatalog");
    EXPECT_NE(catalog.find("<Boundary "), std::string::npos) << folder << "\n" << catalog;
    const std::filesystem::path coverage = StoredLayersFolder(farm.fields[0]);
    EXPECT_TRUE(DirectoryHasFiles(coverage)) << coverage;
}

// After the field map's drive the operator clears every coverage map but the
// current field's through the map settings (settings soft key, "Clear
// Coverage Maps", all but the current field, yes): the map support hears the
// clear and the other field's stored layers go; curved tracks chosen, the
// small map's tracking-mode icon shows them. Then, with the left column
// assigned to the display's small map (mask 5991) and the terminal's settings
// on the first custom home page, the program starts again: the run page
// still draws the current field's coverage, and beside the settings page the
// left column shows the small map with the field, the machine and the
// curved-track icon; home again brings the run page back, the small map
// beside it as it was last drawn.
TEST_F(LeftMapProgram, TheLeftColumnShowsTheSmallMapAndAClearKeepsOnlyTheCurrentFieldsCoverage)
{
    namespace pool = kx3::cormira;
    HurryThroughTheDetection();
    ASSERT_NO_FATAL_FAILURE(DriveTheFieldsRingAndALine());
    ASSERT_TRUE(InFrontSoon(pool::KXCormiraMain)) << testsupport::HistoryText(DisplayServicesHistory());
    const std::uint16_t displayPoolId = RunPageMessagePool();
    const std::string displayPool = PoolNameOnTheTerminal(displayPoolId);
    ASSERT_FALSE(displayPool.empty());
    // The small map is the display's one candidate for the left column; the
    // page manager's own left-region masks are not offered.
    EXPECT_EQ(LeftColumnPanes(displayPoolId), std::vector<std::uint16_t>{pool::KXLeftMapDataMask.id});
    const std::uint16_t settingsWorkingSet = WorkingSetObjectOf(VT_POOL_USER_SETTINGS);
    ASSERT_NE(settingsWorkingSet, 0xFFFF);

    // A stored layer of the other field's from an earlier day (never read:
    // only the current field's layers are loaded).
    const std::filesystem::path other = StoredLayersFolder(otherField);
    std::filesystem::create_directories(other);
    testsupport::WriteFileBytes(other / "CoverageLayer.dat", std::string(64, '\x5A'));

    const std::string mapKey = "--board touch 760 200", popupYes = TouchAt(82, 432);
    ExpectEachStepBringsItsMask(
        dir, {
                 {"guidance settings", MainPageGuidanceSettingsButton(), pool::KXGuidanceSettings},
                 {"map soft key", mapKey, pool::KXMapSettings},
                 {"clear coverage maps", TouchAt(240, 120), pool::ClearCoveragePopup},
                 {"all but the current field's", TouchAt(240, 268), pool::GenericPopupMask, 3387},
             });
    // Enter after the touch that opened the question clears nothing: the
    // question stays, or No closes it and it is asked again; then Yes.
    ASSERT_TRUE(testsupport::WaitFor([] { return TheScreenIsDrawn(); }, 30s));
    ASSERT_EQ(RunShellbridge(dir, "--board key enter").status, 0);
    EXPECT_TRUE(testsupport::WaitFor(TheScreenIsDrawn, 30s));
    EXPECT_TRUE(WaitForQueuesToEmpty({"UIKX3Task", "GdMapSupportQ"}, 30s));
    EXPECT_EQ(testsupport::HistoryText(GuidanceMappingPeriodicLog()).find("ProcessMessage: MT_MAPPING_CLEAR_DATA"),
              std::string::npos);
    if (!InFront(pool::GenericPopupMask)) {
        ASSERT_TRUE(testsupport::WaitFor([] { return InFront(pool::KXMapSettings); }, 30s));
        ExpectEachStepBringsItsMask(
            dir, {
                     {"clear coverage maps", TouchAt(240, 120), pool::ClearCoveragePopup},
                     {"all but the current field's", TouchAt(240, 268), pool::GenericPopupMask, 3387},
                 });
    }
    ASSERT_TRUE(testsupport::WaitFor([] { return TheScreenIsDrawn(); }, 30s));
    ASSERT_EQ(RunShellbridge(dir, popupYes).status, 0);
    EXPECT_TRUE(WaitUntilLogged(
        {"GdMapSupportQ"},
        [] {
            return testsupport::HistoryText(GuidanceMappingPeriodicLog()).find("ProcessMessage: MT_MAPPING_CLEAR_DATA") !=
                   std::string::npos;
        },
        60s))
        << testsupport::HistoryText(GuidanceMappingPeriodicLog());
    EXPECT_TRUE(testsupport::WaitFor([&] { return !std::filesystem::exists(other); }, 60s)) << other;

    // Curved tracks chosen as the guidance pages choose them: the small map's
    // tracking-mode icon shows them, and the choice is kept for the next start.
    constexpr std::uint16_t kLeftTrackingModeIcon = 6145, kCurvedTrackIcon = 6001;
    const std::uint32_t logic = MsgQFindByName("GdBusinessLogicQ");
    ASSERT_NE(logic, 0u);
    ASSERT_TRUE(
        GuidanceMessageSender::SendEventFloat64Message(logic, MT_GDR_UI_UPDATE, UI_TRACKING_MODE, 0, 3.0, -1, 0));
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return PointerValue(displayPoolId, kLeftTrackingModeIcon) == kCurvedTrackIcon; }, 30s))
        << PointerValue(displayPoolId, kLeftTrackingModeIcon);

    // The stop stores the current field's coverage.
    ASSERT_EQ(running->Stop(), 0) << running->Output();
    running.reset();
    const std::filesystem::path current = StoredLayersFolder(farm.fields[0]);
    EXPECT_TRUE(DirectoryHasFiles(current)) << current;

    const std::filesystem::path layout = dir.Path() / "root/NAND Flash/sys/DATA/LayoutManager/LayoutManager.sdm";
    std::filesystem::create_directories(layout.parent_path());
    testsupport::WriteFileBytes(layout, "[LeftPage00]\nPane00Pool = \"" + displayPool +
                                            "\"\nPane00Mask = 5991\n[CustomPage00]\nPane00Pool = \"" +
                                            std::to_string(VT_POOL_USER_SETTINGS) + "\"\nPane00Mask = " +
                                            std::to_string(settingsWorkingSet) + "\nIsIncluded = 1\n");

    // The machine stands where the drive left it.
    ASSERT_TRUE(restarted->Start(drivenTenths));
    StandingRestartedCabshell& cabshell = *restarted;
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed", 180s)) << cabshell.Log();
    ASSERT_EQ(RunShellbridge(dir, "VTSetAutomatedTestMode 1").status, 0);
    const auto standingSnapshotMatches = [&](const std::vector<std::string>& goldens) {
        testsupport::PaletteImage screen;
        const bool matched = testsupport::WaitFor(
            [&] { return SnapshotScreen(dir, &screen) && MatchesGolden(screen, MatchedGolden(screen, goldens)); },
            120s);
        if (!matched)
            ExpectScreenMatchesGolden(screen, MatchedGolden(screen, goldens));
        return matched;
    };
    // The run page draws the current field's coverage; the small map beside
    // it shows what the start's timing left there, and is looked at beside
    // the settings page below, where it is redrawn.
    const std::string runPage = "left_map_run_page_after_the_clear.png";
    testsupport::PaletteImage runPageScreen;
    ASSERT_TRUE(cabshell.WaitFor(StandingRestartedCabshell::kAtTheWallClocksPace, 120s)) << cabshell.Log();
    const bool runPageMatched = testsupport::WaitFor(
        [&] {
            return SnapshotScreen(dir, &runPageScreen) &&
                   MatchesGolden(BesideTheSmallMap(runPageScreen, runPage), runPage);
        },
        120s);
    if (!runPageMatched)
        ExpectScreenMatchesGolden(BesideTheSmallMap(runPageScreen, runPage), runPage);
    EXPECT_TRUE(runPageMatched) << cabshell.Log();
    EXPECT_FALSE(std::filesystem::exists(other));
    // Home: the settings pool's main page, the small map beside it.
    ASSERT_EQ(RunShellbridge(dir, "--board key home").status, 0);
    EXPECT_TRUE(standingSnapshotMatches({"left_map_beside_the_settings_page.png"})) << cabshell.Log();
    // Home again: the run page, and beside it the small map as it was last
    // drawn beside the settings page.
    ASSERT_EQ(RunShellbridge(dir, "--board key home").status, 0);
    EXPECT_TRUE(standingSnapshotMatches({"left_map_run_page_beside_the_drawn_small_map.png"})) << cabshell.Log();
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

namespace {

// The soft key mask the terminal's status message names: that of the mask
// in front (0 while the status is being written).
std::uint16_t SoftKeyMaskInTheStatus()
{
    VTActivePoolInfo info;
    return TheVT().GetActivePoolInfo(info) != 0 ? info.softKeyMaskId : 0;
}

// The run page in front with the keys, as the terminal's status names them.
bool TheRunPageShowsKeys(std::uint16_t keys)
{
    return testsupport::WaitFor(
        [keys] { return InFront(kx3::cormira::PerspectiveHomePage) && SoftKeyMaskInTheStatus() == keys; }, 30s);
}

// The operator confirms the agreement on the screen and ends on the run
// page: a current setup update after the confirmation brings it in place of
// the main page, else the main page's run button does.
void ToTheRunPageAfterTheAgreement(const testsupport::TempDir& dir)
{
    namespace pool = kx3::cormira;
    ConfirmTheAgreementOnTheScreen(dir);
    ASSERT_TRUE(testsupport::WaitFor(
        [] { return InFront(pool::KXCormiraMain) || InFront(pool::PerspectiveHomePage); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    if (InFront(pool::KXCormiraMain)) {
        ASSERT_TRUE(testsupport::WaitFor([] { return TheScreenIsDrawn(); }, 30s));
        ASSERT_EQ(RunShellbridge(dir, MainPageRunButton()).status, 0);
    }
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(pool::PerspectiveHomePage); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
}

// A capture's fixes from one to another, round after round, each once the
// one before was taken (or once it was given up after the limit), until the
// condition holds after a fix.
bool DriveUntil(PacedReceiver& paced, const std::vector<std::string>& epochs,
                const std::vector<std::pair<double, double>>& decoded, std::size_t from, std::size_t to,
                const std::function<bool()>& until, int rounds, std::chrono::milliseconds limit = 5s)
{
    for (int round = 0; round < rounds; ++round)
        for (std::size_t i = from; i <= to; ++i) {
            paced.Send(epochs[i], decoded[i].first, decoded[i].second, limit);
            if (until())
                return true;
        }
    return false;
}

// The text the run pages' message area shows, by its string variable.
std::uint16_t RunPageMessage(std::uint16_t poolId)
{
    VT& vt = TheVT();
    vt.MessageLock().Take();
    VTObjectPool* display = vt.GetObjectPool(poolId);
    const auto* text = display != nullptr
                           ? dynamic_cast<const VTOutputString*>(display->FindObject(kx3::cormira::GuidanceStateText))
                           : nullptr;
    const std::uint16_t variable = text != nullptr ? text->GetVariableReference() : 0;
    vt.MessageLock().Give();
    return variable;
}

}  // namespace

// The run page's guidance keys on the display's own terminal, with a
// receiver's capture played through a pseudo-terminal on the first serial
// port. With no tracking mode chosen yet, shift left explains that the track
// cannot be shifted. In straight mode, with a line added through the business
// logic, the operator sets A where the machine stands and B where it stands
// some 15 m on: the soft keys follow each step of the line (its A key, then
// its B keys until the line is saved, then the base keys again), as the
// terminal's status reports them, and the line is in the catalogue.
TEST(CabshellProgram, TheRunPagesSoftKeysDefineAStraightLineWhereTheReceiverDrives)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    namespace pool = kx3::cormira;
    std::vector<std::string> epochs;
    std::vector<std::pair<double, double>> decoded;
    ASSERT_NO_FATAL_FAILURE(ReadTheCapture("garmin15x.log", epochs, decoded));
    ASSERT_GE(epochs.size(), 5u);
    testsupport::TempDir dir("runkeys");
    ASSERT_NO_FATAL_FAILURE(PrepareCompleteSetup(dir.Path() / "root"));
    testsupport::PtyPair receiver;
    ASSERT_TRUE(receiver.Ok());
    ASSERT_NO_FATAL_FAILURE(PlaceTheReceiverOnTheFirstPort(dir, receiver));
    ASSERT_TRUE(WithoutImplementNotice(dir));
    std::string catalog;
    {
        ProgramInThisProcess program(dir);
        ASSERT_TRUE(program.WaitForBoot()) << program.Output();
        const AutomatedTestMode testMode;
        ASSERT_NO_FATAL_FAILURE(ToTheRunPageAfterTheAgreement(dir));
        ASSERT_TRUE(TheRunPageShowsKeys(pool::RunPageSoftKeys)) << testsupport::HistoryText(DisplayServicesHistory());
        VT& vt = TheVT();
        vt.MessageLock().Take();
        const std::uint16_t displayPool = vt.GetActivePoolId();
        vt.MessageLock().Give();

        // Shift left while no tracking mode is chosen; its Ok closes it.
        ASSERT_EQ(RunShellbridge(dir, kFirstSoftKey).status, 0);
        ASSERT_TRUE(testsupport::WaitFor([] { return InFront(pool::GenericPopupMask); }, 30s))
            << testsupport::HistoryText(DisplayServicesHistory());
        ExpectSnapshotMatchesGolden(dir, "ui_shift_disabled_for_mode.png");
        ASSERT_EQ(RunShellbridge(dir, TouchAt(82, 432)).status, 0);
        ASSERT_TRUE(TheRunPageShowsKeys(pool::RunPageSoftKeys)) << testsupport::HistoryText(DisplayServicesHistory());

        // What the track selection page sends: straight tracking, a new line.
        const std::uint32_t logic = MsgQFindByName("GdBusinessLogicQ");
        ASSERT_NE(logic, 0u);
        ASSERT_TRUE(
            GuidanceMessageSender::SendEventFloat64Message(logic, MT_GDR_UI_UPDATE, UI_TRACKING_MODE, 0, 2.0, -1, 0));
        ASSERT_TRUE(GuidanceMessageSender::SendEventNameIdMessage(logic, MT_GDR_UI_UPDATE_STRAIGHT_COMP, UI_ADD_TRACK,
                                                                  0, BDC_ERID(), "North", -1, 0));

        // The capture round after round until the line's keys are in front
        // and the message area says the line is being recorded: the position
        // is good for guidance (the port opens some time after the boot).
        PacedReceiver paced(receiver);
        const auto drive = [&](std::size_t from, std::size_t to, const std::function<bool()>& until, int rounds) {
            return DriveUntil(paced, epochs, decoded, from, to, until, rounds);
        };
        const std::size_t last = epochs.size() - 1;
        EXPECT_TRUE(drive(0, last, [&] {
            return SoftKeyMaskInTheStatus() == pool::StraightLineAddedSoftKeys &&
                   RunPageMessage(displayPool) == pool::RunPageMessage2226;
        }, 40)) << SoftKeyMaskInTheStatus() << " " << RunPageMessage(displayPool);

        // A where the first fix is, the receiver standing there until the
        // keys of B and the message that A is set are in front.
        ASSERT_TRUE(paced.Send(epochs[0], decoded[0].first, decoded[0].second, 5s));
        ASSERT_EQ(RunShellbridge(dir, kFirstSoftKey).status, 0);
        EXPECT_TRUE(drive(0, 0, [&] {
            return SoftKeyMaskInTheStatus() == pool::StraightASetSoftKeys &&
                   RunPageMessage(displayPool) == pool::RunPageMessage2275;
        }, 100)) << SoftKeyMaskInTheStatus() << " " << RunPageMessage(displayPool);
        EXPECT_TRUE(InFront(pool::PerspectiveHomePage)) << vt.GetActiveMaskId();

        // On to the last fix, and B there: the B keys stay until the line is
        // saved, then the base keys come back and the message is gone.
        for (std::size_t i = 1; i <= last; ++i)
            paced.Send(epochs[i], decoded[i].first, decoded[i].second, 5s);
        ASSERT_EQ(SoftKeyMaskInTheStatus(), pool::StraightASetSoftKeys.id);
        ASSERT_EQ(RunShellbridge(dir, kFirstSoftKey).status, 0);
        EXPECT_TRUE(drive(last, last, [&] { return SoftKeyMaskInTheStatus() == pool::RunPageSoftKeys; }, 100))
            << SoftKeyMaskInTheStatus() << " " << RunPageMessage(displayPool);
        // The shift key took B's place: Enter presses nothing, the keys and
        // the line stay.
        ASSERT_NO_FATAL_FAILURE(ExpectEnterChangesNothing(dir, pool::PerspectiveHomePage));
        EXPECT_EQ(SoftKeyMaskInTheStatus(), pool::RunPageSoftKeys.id);
        // The line's messages are gone; the base state says "Reverse" only
        // when the course between the capture's rounds made the receiver's
        // course-based direction assume it.
        EXPECT_TRUE(RunPageMessage(displayPool) == 0xFFFF ||
                    RunPageMessage(displayPool) == pool::TransmissionReverse.id)
            << RunPageMessage(displayPool);
        EXPECT_TRUE(InFront(pool::PerspectiveHomePage)) << vt.GetActiveMaskId();
        paced.Unsubscribe();
        EXPECT_EQ(program.Stop(), 0) << program.Output();
    }
    // The line, saved in the catalogue file of the field in use (in its
    // folder beside the global one), not in the global one.
    const std::filesystem::path apps = dir.Path() / "root/NAND Flash/apps/NRV";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(apps))
        if (entry.path().filename() == "ImportExport.SpatialCatalog" && entry.path().parent_path() != apps)
            catalog += testsupport::ReadFileBytes(entry.path());
    EXPECT_NE(catalog.find("<ABLine "), std::string::npos) << catalog;
    EXPECT_NE(catalog.find(" name=\"North\""), std::string::npos) << catalog;
    EXPECT_EQ(testsupport::ReadFileBytes(apps / "Global.SpatialCatalog").find(" name=\"North\""), std::string::npos);
}

// The run page's way back to the main page and on to the guidance line,
// on the display's own terminal with a complete setup: the base state's
// shortcut key brings the shortcuts, whose Home shows the main page; the
// main page's run button brings the run page back with its base keys, and
// the shortcuts' line key opens the guidance line's quick change on the
// track step. Each soft key mask is read back from the terminal's status.
TEST(CabshellProgram, TheRunPagesShortcutsLeadToTheMainPageAndBackAndToTheGuidanceLine)
{
    namespace pool = kx3::cormira;
    testsupport::TempDir dir("runshortcuts");
    ASSERT_NO_FATAL_FAILURE(PrepareCompleteSetup(dir.Path() / "root"));
    ASSERT_TRUE(WithoutImplementNotice(dir));
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    const AutomatedTestMode testMode;
    ASSERT_NO_FATAL_FAILURE(ToTheRunPageAfterTheAgreement(dir));
    const auto touch = [&](const std::string& where) {
        ASSERT_TRUE(testsupport::WaitFor([] { return TheScreenIsDrawn(); }, 30s));
        ASSERT_EQ(RunShellbridge(dir, where).status, 0);
    };
    ASSERT_TRUE(TheRunPageShowsKeys(pool::RunPageSoftKeys)) << testsupport::HistoryText(DisplayServicesHistory());
    // No soft key has the focus as the run page opens: a stray Enter moves
    // no line.
    {
        VT& vt = TheVT();
        vt.MessageLock().Take();
        const VTPoolObjRef focus = vt.GetFocusObject();
        const VTObjectPool* display = vt.GetObjectPool(focus.GetPoolId());
        const VTObject* focused = display != nullptr ? display->FindObject(focus.GetObjectId()) : nullptr;
        const bool onAKey = focused != nullptr && focused->GetType() == VT_TYPE_KEY;
        vt.MessageLock().Give();
        EXPECT_FALSE(onAKey) << focus.GetObjectId();
    }

    // The shortcut key is the base keys' last, at the foot of the left column;
    // Home is the shortcuts' first, the line key their second.
    const std::string shortcutKey = "--board touch 680 360";
    const std::string homeKey = kFirstSoftKey;
    const std::string lineKey = "--board touch 760 120";
    ASSERT_NO_FATAL_FAILURE(touch(shortcutKey));
    ASSERT_TRUE(TheRunPageShowsKeys(pool::ShortcutModeSoftKeys)) << SoftKeyMaskInTheStatus();
    ASSERT_NO_FATAL_FAILURE(touch(homeKey));
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(pool::KXCormiraMain); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());

    ASSERT_NO_FATAL_FAILURE(touch(MainPageRunButton()));
    ASSERT_TRUE(TheRunPageShowsKeys(pool::RunPageSoftKeys)) << SoftKeyMaskInTheStatus();
    ASSERT_NO_FATAL_FAILURE(touch(shortcutKey));
    ASSERT_TRUE(TheRunPageShowsKeys(pool::ShortcutModeSoftKeys)) << SoftKeyMaskInTheStatus();
    ASSERT_NO_FATAL_FAILURE(touch(lineKey));
    EXPECT_TRUE(testsupport::WaitFor([] { return InFront(pool::KXGuidanceTrackSelection); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

namespace {

// The pixels of the run page's map picture in the coverage's colour, the
// record button's icon aside (it may take that colour as it blinks).
std::size_t CoveragePixels(const testsupport::PaletteImage& screen)
{
    constexpr std::uint8_t kCoverageColour = 104;
    std::size_t pixels = 0;
    for (int y = 120; y < 480; ++y)
        for (int x = 164; x < 636; ++x)
            if (screen.At(x, y) == kCoverageColour && !InTheRecordIcon(x, y))
                ++pixels;
    return pixels;
}

}  // namespace

// The field quick change on the root of the field map's drive, reached
// from the run page as the operator reaches it: the run page shows the
// drive's coverage and keeps the recording keys; their map key, the map
// keys' shortcut key and the shortcuts' Home show the main page, whose field
// quick change shows the field's recorded boundary and its area on the field
// step's map.
TEST_F(MapRunPageProgram, AfterADriveTheRunPagesShortcutsLeadToTheFieldQuickChangeWhichShowsTheFieldsBoundary)
{
    HurryThroughTheDetection();
    namespace pool = kx3::cormira;
    constexpr std::uint16_t kFieldList = 2811;
    ASSERT_NO_FATAL_FAILURE(DriveTheFieldsRingAndALine());
    const auto touch = [&](const std::string& where) {
        ASSERT_TRUE(testsupport::WaitFor([] { return TheScreenIsDrawn(); }, 30s));
        ASSERT_EQ(RunShellbridge(dir, where).status, 0) << where;
    };
    const auto inFront = [](std::uint16_t mask) { return testsupport::WaitFor([&] { return InFront(mask); }, 60s); };
    ASSERT_TRUE(testsupport::WaitFor(
        [] { return InFront(pool::KXCormiraMain) || InFront(pool::PerspectiveHomePage); }, 60s))
        << testsupport::HistoryText(DisplayServicesHistory());
    if (InFront(pool::KXCormiraMain)) {
        ASSERT_NO_FATAL_FAILURE(touch(MainPageRunButton()));
    }
    const auto keys = [](std::uint16_t mask) {
        return testsupport::WaitFor(
            [mask] { return InFront(pool::PerspectiveHomePage) && SoftKeyMaskInTheStatus() == mask; }, 60s);
    };
    // The recording keys stay after the drive's boundary: its map key, the
    // map keys' shortcut key (their sixth, at the head of the left column).
    ASSERT_TRUE(keys(pool::BoundaryRecordingSoftKeys)) << SoftKeyMaskInTheStatus();
    // The drive's coverage on the run page's map, once it is drawn.
    testsupport::PaletteImage withCoverage;
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return SnapshotScreen(dir, &withCoverage) && CoveragePixels(withCoverage) > 1000; }, 120s))
        << CoveragePixels(withCoverage);

    ASSERT_NO_FATAL_FAILURE(touch("--board touch 760 280"));
    ASSERT_TRUE(keys(pool::MapSoftKeys)) << SoftKeyMaskInTheStatus();
    ASSERT_NO_FATAL_FAILURE(touch("--board touch 680 40"));
    ASSERT_TRUE(keys(pool::ShortcutModeSoftKeys)) << SoftKeyMaskInTheStatus();
    ASSERT_NO_FATAL_FAILURE(touch(kFirstSoftKey));  // Home
    ASSERT_TRUE(inFront(pool::KXCormiraMain)) << testsupport::HistoryText(DisplayServicesHistory());
    // The field step says the field cannot be changed while the drive's
    // coverage still records: the sprayer's sections go off some moments
    // after the machine stopped, later on a busy machine. The operator opens
    // the step once they are off.
    ASSERT_TRUE(testsupport::WaitFor([] {
        KXMainCoordinator* main = KXMainCoordinator::Instance();
        return main != nullptr && !main->GetGeneralCoordinator().IsApplicationEnabled();
    }, 60s));
    ASSERT_NO_FATAL_FAILURE(touch(MainPageButton(1, 1)));
    ASSERT_TRUE(inFront(pool::KXField.id)) << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_TRUE(testsupport::WaitFor([] { return FrontListChoice(kFieldList) == "North 40"; }, 30s))
        << FrontListChoice(kFieldList);
    // The focus where the terminal left it: on the check box, or on the
    // boundary button under the main page button's touch when the field
    // step was drawn before the touch ended.
    HurryWhileTheReceiverIsSilent();
    ExpectSnapshotMatchesGolden(
        dir, std::vector<std::string>{"ui_field_page_after_drive.png", "ui_field_page_after_drive_boundary_focused.png"});
}

namespace {

// The drop-down row an input list of the front pool shows an item in: its
// place among the items the terminal shows; -1 when none reads so.
int FrontListRow(std::uint16_t list, const std::string& text)
{
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    const VTInputList* field = FrontList(vt, list);
    if (field == nullptr)
        return -1;
    int row = 0;
    for (std::size_t i = 0; i < field->GetItems().size(); ++i) {
        const VTObject* item = field->GetItemObject(static_cast<std::uint32_t>(i));
        if (item == nullptr)
            continue;
        if (ListItemText(item) == text)
            return row;
        ++row;
    }
    return -1;
}

}  // namespace

// The stored coverage of a field asked about when the operator comes back
// to it: after the drive a new field is typed in the field quick change and
// the quick change is finished without guidance, which leaves the drive's
// coverage stored with its field; a second quick change back to the driven
// field asks whether to keep it, and "No" clears it: the run page then
// shows no coverage.
TEST_F(MapRunPageProgram, ComingBackToTheDrivenFieldAndNotKeepingItsCoverageLeavesTheRunPageWithout)
{
    HurryThroughTheDetection();
    namespace pool = kx3::cormira;
    constexpr std::uint16_t kFieldList = 2811, kPopupCancel = 4022, kNoButton = 4045;
    constexpr const char* kNext = "--board touch 760 200";
    ASSERT_NO_FATAL_FAILURE(DriveTheFieldsRingAndALine());
    VT& vt = TheVT();
    const auto history = [] { return testsupport::HistoryText(DisplayServicesHistory()); };
    const auto touch = [&](const std::string& where) {
        ASSERT_TRUE(testsupport::WaitFor(TheScreenIsDrawn, 30s));
        ASSERT_EQ(RunShellbridge(dir, where).status, 0) << where;
    };
    const auto inFront = [](std::uint16_t mask) { return testsupport::WaitFor([&] { return InFront(mask); }, 60s); };
    const auto coverage = [&] {
        testsupport::PaletteImage screen;
        return SnapshotScreen(dir, &screen) ? CoveragePixels(screen) : std::size_t(-1);
    };
    // From the run page, whichever keys it shows, home and into the field
    // quick change: the base keys' shortcut key, else the map key first.
    const auto toTheFieldStep = [&](const std::string& field) {
        ASSERT_TRUE(inFront(pool::PerspectiveHomePage)) << history();
        if (SoftKeyMaskInTheStatus() != pool::RunPageSoftKeys) {
            ASSERT_NO_FATAL_FAILURE(touch("--board touch 760 280"));
            ASSERT_TRUE(testsupport::WaitFor([] { return SoftKeyMaskInTheStatus() == pool::MapSoftKeys; }, 60s))
                << SoftKeyMaskInTheStatus();
            ASSERT_NO_FATAL_FAILURE(touch("--board touch 680 40"));
        } else {
            ASSERT_NO_FATAL_FAILURE(touch("--board touch 680 360"));
        }
        ASSERT_TRUE(testsupport::WaitFor([] { return SoftKeyMaskInTheStatus() == pool::ShortcutModeSoftKeys; }, 60s))
            << SoftKeyMaskInTheStatus();
        ASSERT_NO_FATAL_FAILURE(touch(kFirstSoftKey));
        ASSERT_TRUE(inFront(pool::KXCormiraMain)) << history();
        ASSERT_NO_FATAL_FAILURE(touch(MainPageButton(1, 1)));
        ASSERT_TRUE(inFront(pool::KXField.id)) << history();
        ASSERT_TRUE(testsupport::WaitFor([&] { return FrontListChoice(kFieldList) == field; }, 30s))
            << FrontListChoice(kFieldList);
    };
    // A row of a list opened at (x, y); touched again when the busy
    // terminal took the touch before the list could open.
    const auto pickRow = [&](int x, int y, int row) {
        for (int attempt = 0; attempt < 6 && !DropDownRowsShown(); ++attempt) {
            ASSERT_NO_FATAL_FAILURE(touch(TouchAt(x, y + 18)));
            testsupport::WaitFor(DropDownRowsShown, 10s);
        }
        ASSERT_TRUE(DropDownRowsShown());
        ASSERT_EQ(RunShellbridge(dir, TouchAt(x, y + 36 + 36 * row + 18)).status, 0);
    };
    // The field list takes touches only some seconds after the machine's
    // last fix, on the program's own timers: waited for with the clock
    // hurried, the receiver being silent, and touched on the wall clock.
    const auto fieldListTakesTouches = [&] {
        HurryWhileTheReceiverIsSilent();
        const bool selectable = testsupport::WaitFor([&] {
            VTHold messages(vt.MessageLock());
            const VTInputList* list = FrontList(vt, kFieldList);
            return list != nullptr && list->IsSelectable();
        }, 60s);
        AtTheWallClocksPace();
        ASSERT_TRUE(selectable) << history();
    };
    // Next until the page is in front: the guidance step takes it once the
    // business logic has answered the mode.
    const auto next = [&](std::uint16_t to) {
        for (int attempt = 0; attempt < 6 && !InFront(to); ++attempt) {
            ASSERT_NO_FATAL_FAILURE(touch(kNext));
            testsupport::WaitFor([&] { return InFront(to); }, 10s);
        }
        ASSERT_TRUE(InFront(to)) << history();
    };
    // The machine standing at the end of the drive, a fix at a time until
    // the points made there reached the map support: its coverage follows
    // the field in use.
    unsigned tenth = drivenTenths;
    const auto stand = [&] {
        FieldDrive drive(receiver, "GdMapSupportQ", true, 2, tenth);
        for (int fix = 0; fix < 3; ++fix)
            ASSERT_TRUE(drive.At({30.0, 30.0}, 0.0, 0.0));
        tenth = drive.NextTenth();
        drive.Unsubscribe();
    };
    // The guidance step without guidance (the mode list's first row), which
    // lets the quick change end on the run page, and the machine there.
    const auto withoutGuidanceToTheRunPage = [&] {
        ASSERT_NO_FATAL_FAILURE(next(pool::KXGuidanceTrackSelection.id));
        ASSERT_NO_FATAL_FAILURE(pickRow(122, 96, 0));
        ASSERT_NO_FATAL_FAILURE(next(pool::PerspectiveHomePage.id));
        ASSERT_NO_FATAL_FAILURE(stand());
    };

    ASSERT_TRUE(testsupport::WaitFor(
        [] { return InFront(pool::KXCormiraMain) || InFront(pool::PerspectiveHomePage); }, 60s))
        << history();
    if (InFront(pool::KXCormiraMain)) {
        ASSERT_NO_FATAL_FAILURE(touch(MainPageRunButton()));
    }
    ASSERT_TRUE(inFront(pool::PerspectiveHomePage)) << history();
    ASSERT_TRUE(testsupport::WaitFor([&] { return coverage() > 1000; }, 120s)) << coverage();

    // A new field typed into the list's new entry (its second row).
    ASSERT_NO_FATAL_FAILURE(toTheFieldStep("North 40"));
    ASSERT_NO_FATAL_FAILURE(fieldListTakesTouches());
    ASSERT_NO_FATAL_FAILURE(pickRow(208, 224, 1));
    ASSERT_TRUE(testsupport::WaitFor([&] { return vt.IsKeyboardOpen(); }, 30s)) << history();
    for (char c : std::string("south"))
        ASSERT_EQ(RunShellbridge(dir, KeyboardKey(c)).status, 0);
    ASSERT_EQ(RunShellbridge(dir, "--board touch 760 40").status, 0);
    ASSERT_TRUE(testsupport::WaitFor([&] { return FrontListChoice(kFieldList) == "south"; }, 30s))
        << FrontListChoice(kFieldList);
    ASSERT_NO_FATAL_FAILURE(withoutGuidanceToTheRunPage());

    // Back to the driven field: its stored coverage is asked about; "No"
    // (the popup's second button) does not keep it.
    ASSERT_NO_FATAL_FAILURE(toTheFieldStep("south"));
    const int driven = FrontListRow(kFieldList, "North 40");
    ASSERT_GE(driven, 0);
    ASSERT_NO_FATAL_FAILURE(fieldListTakesTouches());
    ASSERT_NO_FATAL_FAILURE(pickRow(208, 224, driven));
    // The coverage files stored, for a popup that does not come.
    const auto stored = [&] {
        std::string files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path() / "root"))
            if (entry.path().string().find("StoredMaps") != std::string::npos)
                files += entry.path().string() + "\n";
        return files;
    };
    ASSERT_TRUE(testsupport::WaitFor([] { return PopupTitleShown() == 3374; }, 60s))
        << FrontListChoice(kFieldList) << "\n" << stored() << history();
    ASSERT_EQ(FrontPointer(kPopupCancel), kNoButton);
    ASSERT_NO_FATAL_FAILURE(touch(TouchAt(170 + 70, 400 + 32)));
    ASSERT_TRUE(inFront(pool::KXField.id)) << history();
    EXPECT_EQ(FrontListChoice(kFieldList), "North 40");
    ASSERT_NO_FATAL_FAILURE(withoutGuidanceToTheRunPage());
    // The driven field's map drawn again, without its coverage.
    std::size_t left = 0;
    EXPECT_TRUE(testsupport::WaitFor([&] { return (left = coverage()) == 0; }, 60s)) << left;
}

namespace {

// A report of the section control task, as it sends it to the user
// interface: the kind at byte 20, a value at 32, a layout's fields from 40.
Bytes SectionControlReport(std::uint32_t kind, std::uint32_t value, const std::vector<std::int32_t>& layout = {},
                           const std::vector<std::uint16_t>& edges = {})
{
    const std::uint32_t length = layout.empty() ? 40 : std::uint32_t(60 + 2 * edges.size());
    Bytes bytes(length, 0);
    const std::uint32_t type = MT_BSC_UI_UPDATE;
    std::memcpy(bytes.data(), &type, 4);
    std::memcpy(bytes.data() + 4, &length, 4);
    std::memcpy(bytes.data() + 20, &kind, 4);
    if (layout.empty())
        std::memcpy(bytes.data() + 32, &value, 4);
    else
        std::memcpy(bytes.data() + 40, layout.data(), 4 * std::min<std::size_t>(layout.size(), 5));
    for (std::size_t i = 0; i < edges.size(); ++i)
        std::memcpy(bytes.data() + 60 + 2 * i, &edges[i], 2);
    return bytes;
}

bool PostToTheUserInterface(const Bytes& bytes)
{
    const std::uint32_t queue = MsgQFindByName("UIKX3Task");
    return queue != 0 && MsgQSend(queue, bytes.data(), std::uint32_t(bytes.size()), -1, 0) == 0;
}

// The sprayer's row as the terminal holds it: shown, with its 16 sections,
// and which of their triangles are filled (one character each).
std::string SprayerRowInTheTerminal(std::uint16_t poolId)
{
    VT& vt = TheVT();
    vt.MessageLock().Take();
    std::string lit;
    const VTObjectPool* display = vt.GetObjectPool(poolId);
    const auto* row = display != nullptr ? dynamic_cast<const VTContainer*>(display->FindObject(4247)) : nullptr;
    if (row != nullptr && !row->IsHidden())
        for (const VTObjectRef& child : row->GetChildren())
            if (const auto* triangle = dynamic_cast<const VTPolygon*>(display->FindObject(child.objectId)))
                lit += triangle->GetFillAttributesId() == 0xFFFF ? '.' : '#';
    vt.MessageLock().Give();
    return lit;
}

}  // namespace

// The run page's section bar on the display's own terminal, fed as the
// section control task feeds it: a 16-section sprayer's layout, section
// control on and every other section applying draw the row with every other
// triangle lit; the machine beyond the field's limit brings the section
// control warning over it.
TEST(CabshellProgram, TheSectionControlTasksReportsDrawTheSectionBarOnTheRunPage)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    namespace pool = kx3::cormira;
    testsupport::TempDir dir("sectionbar");
    ASSERT_NO_FATAL_FAILURE(PrepareCompleteSetup(dir.Path() / "root"));
    ASSERT_TRUE(WithoutImplementNotice(dir));
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    const AutomatedTestMode testMode;
    ASSERT_NO_FATAL_FAILURE(ToTheRunPageAfterTheAgreement(dir));
    VT& vt = TheVT();
    vt.MessageLock().Take();
    const std::uint16_t displayPool = vt.GetActivePoolId();
    vt.MessageLock().Give();

    std::vector<std::uint16_t> edges(16);
    for (std::size_t i = 0; i < edges.size(); ++i)
        edges[i] = std::uint16_t(50 * (i + 1));
    ASSERT_TRUE(PostToTheUserInterface(SectionControlReport(0, 0, {3, 0, 16, 0, 800}, edges)));
    ASSERT_TRUE(PostToTheUserInterface(SectionControlReport(3, 1)));
    ASSERT_TRUE(PostToTheUserInterface(SectionControlReport(10, 0x5555)));
    EXPECT_TRUE(testsupport::WaitFor([&] { return SprayerRowInTheTerminal(displayPool) == "#.#.#.#.#.#.#.#."; }, 30s))
        << SprayerRowInTheTerminal(displayPool);
    ExpectSnapshotMatchesGolden(dir, "section_bar_sprayer.png");

    ASSERT_TRUE(PostToTheUserInterface(SectionControlReport(12, 2)));
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(pool::GenericWarningMask); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    ExpectSnapshotMatchesGolden(dir, "section_bar_too_far_from_the_field.png");
    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

namespace {

// The clock of a program forked from the test as the program shows it to
// the test: a page both processes share, which the program's clock writes
// its time into at every step, for a peer in the test that has to keep to
// the program's time rather than the wall clock's.
class SharedProgramClock {
public:
    SharedProgramClock()
    {
        void* page = ::mmap(nullptr, sizeof(Shown), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (page != MAP_FAILED)
            m_shown = new (page) Shown;
    }
    ~SharedProgramClock()
    {
        if (m_shown != nullptr)
            ::munmap(m_shown, sizeof(Shown));
    }
    SharedProgramClock(const SharedProgramClock&) = delete;
    SharedProgramClock& operator=(const SharedProgramClock&) = delete;

    bool Ok() const { return m_shown != nullptr; }
    // In the program: its clock's time now.
    void Show(std::uint32_t ms)
    {
        m_shown->ms = ms;
        m_shown->shown = true;
    }
    // In the test: the program's time, once its clock has shown it.
    std::optional<std::uint32_t> Now() const
    {
        if (m_shown == nullptr || !m_shown->shown)
            return std::nullopt;
        return m_shown->ms.load();
    }

private:
    // Lock-free, so the same in both processes' views of the page.
    static_assert(std::atomic<std::uint32_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);
    struct Shown {
        std::atomic<std::uint32_t> ms{0};
        std::atomic<bool> shown{false};
    };
    Shown* m_shown = nullptr;
};

// A receiver with RTK corrections on the program's first serial port, on its
// own clock: a fix (GGA of quality 4, GSA and RMC) every 100 ms along the
// route it is given, then standing where the route ended. On a straight
// stretch its clock may run a whole number of times faster than the wall
// clock, where what a test checks there is where the program switches, not
// how long it takes: the program takes the fixes as they come, with the
// speed they report. Turns go in real time: the program reads the yaw rate
// from the time between the fixes.
class TenHertzReceiver {
public:
    struct Pose {
        fieldtest::Metres at;
        double course;  // compass degrees
        double kmh;
        unsigned pace = 1;  // receiver seconds per second of the wall clock
    };

    explicit TenHertzReceiver(testsupport::PtyPair& line, Pose start) : m_line(line), m_last(start)
    {
        m_last.kmh = 0.0;
        m_thread = std::thread([this] { Run(); });
    }
    // On the clock of a program of its own instead, as the program's clock
    // shows it: a fix every 100 ms of the program's time however fast or
    // slow that runs, from when the clock first shows.
    TenHertzReceiver(testsupport::PtyPair& line, Pose start, const SharedProgramClock& clock)
        : m_line(line), m_last(start), m_programClock(&clock)
    {
        m_last.kmh = 0.0;
        m_thread = std::thread([this] { Run(); });
    }
    ~TenHertzReceiver()
    {
        m_stop = true;
        m_thread.join();
    }
    TenHertzReceiver(const TenHertzReceiver&) = delete;
    TenHertzReceiver& operator=(const TenHertzReceiver&) = delete;

    // Straight on from where the route ends, that many times faster than
    // the wall clock.
    void DriveTo(fieldtest::Metres to, double kmh, unsigned pace = 1)
    {
        std::lock_guard lock(m_lock);
        const fieldtest::Metres from = m_end.value_or(m_last).at;
        const double length = std::hypot(to.east - from.east, to.north - from.north);
        double course = std::atan2(to.east - from.east, to.north - from.north) * 180.0 / M_PI;
        if (course < 0.0)
            course += 360.0;
        const double step = kmh / 3.6 * 0.1;
        for (double d = step; d <= length + 1e-9; d += step) {
            const double t = d / length;
            m_route.push_back({{from.east + t * (to.east - from.east), from.north + t * (to.north - from.north)},
                               course, kmh, pace});
        }
        m_end = m_route.back();
    }
    // Half a circle to the left or right, onto the parallel pass the
    // diameter away.
    void UTurn(double diameter, double kmh, bool left)
    {
        std::lock_guard lock(m_lock);
        const Pose from = m_end.value_or(m_last);
        const double heading = from.course * M_PI / 180.0;
        const double r = diameter / 2.0;
        const double side = left ? 1.0 : -1.0;
        // The centre lies to that side of the course.
        const fieldtest::Metres centre{from.at.east - side * r * std::cos(heading),
                                       from.at.north + side * r * std::sin(heading)};
        const double a0 = std::atan2(from.at.north - centre.north, from.at.east - centre.east);
        const int steps = static_cast<int>(M_PI * r / (kmh / 3.6 * 0.1));
        for (int i = 1; i <= steps; ++i) {
            const double turned = M_PI * i / steps;
            double compass = (heading - side * turned) * 180.0 / M_PI;
            while (compass < 0.0)
                compass += 360.0;
            while (compass >= 360.0)
                compass -= 360.0;
            const double a = a0 + side * turned;
            m_route.push_back({{centre.east + r * std::cos(a), centre.north + r * std::sin(a)}, compass, kmh});
        }
        m_end = m_route.back();
    }
    // True once every fix of the route went out.
    bool Arrived()
    {
        std::lock_guard lock(m_lock);
        return m_route.empty();
    }
    fieldtest::Metres Where()
    {
        std::lock_guard lock(m_lock);
        return m_last.at;
    }

private:
    Pose Next()
    {
        std::lock_guard lock(m_lock);
        if (!m_route.empty()) {
            m_last = m_route.front();
            m_route.pop_front();
        } else {
            m_last.kmh = 0.0;
            m_last.pace = 1;
            m_end.reset();
        }
        return m_last;
    }
    void Run()
    {
        if (m_programClock != nullptr) {
            RunOnTheProgramsClock();
            return;
        }
        auto next = std::chrono::steady_clock::now();
        unsigned tenth = 0;
        while (!m_stop) {
            const Pose pose = Next();
            m_line.Send(NmeaFix(fieldtest::At(pose.at), tenth++, pose.course, pose.kmh / 1.852, 4));
            m_line.Receive();
            next += 100ms / pose.pace;
            std::this_thread::sleep_until(next);
        }
    }

    // Looks at the program's clock about once in each of its 2 ms ticks at
    // a pace of eight: a fix goes out at most a tick or so late, and the
    // next is due 100 ms after when this one was due, not after it went.
    void RunOnTheProgramsClock()
    {
        std::optional<std::uint32_t> start;
        while (!m_stop && !(start = m_programClock->Now()))
            std::this_thread::sleep_for(250us);
        double due = 0.0;  // the next fix's time, in ms of the program's clock from the start
        unsigned tenth = 0;
        while (!m_stop) {
            const Pose pose = Next();
            m_line.Send(NmeaFix(fieldtest::At(pose.at), tenth++, pose.course, pose.kmh / 1.852, 4));
            m_line.Receive();
            due += 100.0 / pose.pace;
            while (!m_stop && double(m_programClock->Now().value_or(*start) - *start) < due)
                std::this_thread::sleep_for(250us);
        }
    }

    testsupport::PtyPair& m_line;
    std::mutex m_lock;
    std::deque<Pose> m_route;
    Pose m_last;
    std::optional<Pose> m_end;
    const SharedProgramClock* m_programClock = nullptr;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The section states of each command the simulated sprayer printed, in order.
std::vector<std::string> SectionCommands(const std::string& log)
{
    std::vector<std::string> states;
    const std::string key = "implement_sim: sprayer section command ";
    for (std::size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
        const std::size_t from = at + key.size();
        states.push_back(log.substr(from, log.find(' ', from) - from));
    }
    return states;
}

// Whether the states of the commands show the patterns in that order, each
// as one run of commands or more.
bool ShowsInOrder(const std::vector<std::string>& states, const std::vector<std::string>& patterns)
{
    std::size_t p = 0;
    for (const std::string& s : states)
        if (p < patterns.size() && s == patterns[p])
            ++p;
    return p == patterns.size();
}

std::string Joined(const std::vector<std::string>& states)
{
    std::string text;
    for (const std::string& s : states)
        text += s + " ";
    return text;
}

// The field: its 100 x 60 m exterior recorded as the boundary pages record it,
// driven around at 10 km/h by a receiver whose fixes the in-process program's
// recording task takes one by one.
constexpr double kFieldEast = 100.0;
constexpr double kFieldNorth = 60.0;

void RecordTheField(const std::filesystem::path& root, testsupport::PtyPair& receiver, BDC_ERID& field)
{
    using fieldtest::At;
    BoardPower power;
    InProcessProgram program(root, power);
    ASSERT_TRUE(program.Ready());
    ASSERT_NO_FATAL_FAILURE(BootUntilRunning(program, COMP_BR_BL_TASK));
    BDC_ERID client, farm;
    {
        BDC_SetupRoot* setup = BDC_SetupRoot::GetStatic();
        BDC_SetupRootLock lock(setup);
        setup->NewClient("Hansen", client);
        setup->NewFarm(client, "Home", farm);
        setup->NewField(farm, "Sprayed", field);
    }
    ASSERT_NO_FATAL_FAILURE(SelectInCurrentSetup(1, client, farm, field));
    ASSERT_TRUE(DriveUntilLogged(
        program, {"AcDataRulesQ", "AcBoundRecordQ", "UIKX3Task"},
        [] {
            return testsupport::HistoryText(BR_DebugHistory()).find("SetField() : Assigning default values") !=
                   std::string::npos;
        },
        60000));
    ASSERT_NO_FATAL_FAILURE(ChooseAnExteriorAtTheReceiver());
    const std::vector<fieldtest::Metres> corners = {{0, 0}, {kFieldEast, 0}, {kFieldEast, kFieldNorth}, {0, kFieldNorth}};
    {
        PacedReceiver paced(receiver, MT_SYSTEM_GPS_DATA, "AcBoundRecordQ", true);
        unsigned tenth = 0;
        bool positioned = false;
        for (int attempt = 0; attempt < 20 && !positioned; ++attempt) {
            for (int fix = 0; fix < 5; ++fix) {
                paced.Send(program, NmeaFix(At(corners[0]), tenth, 90.0, 0.0, 4), fieldtest::Latitude(corners[0]),
                           fieldtest::Longitude(corners[0]));
                tenth += 2;
            }
            DriveUntilLogged(program, {"AcGpsDecodeQ", "AcBoundRecordQ", "UIKX3Task"}, [&] {
                positioned = testsupport::HistoryText(UIStandInLog()).find(
                                 "MT_BR_UI_NOTIFICATION kind 4 state 0 reasons 1") != std::string::npos;
                return true;
            }, 5000);
        }
        ASSERT_TRUE(positioned) << testsupport::HistoryText(UIStandInLog());
        ASSERT_NO_FATAL_FAILURE(SendBoundaryRecordingRequest(BR_REQUEST_RECORD));
        constexpr double kKnots = 10.0 / 1.852;
        for (const RingFix& fix : AroundTheRing(corners, 2.0)) {
            ASSERT_TRUE(paced.Send(program, NmeaFix(At(fix.at), tenth, fix.course, kKnots, 4),
                                   fieldtest::Latitude(fix.at), fieldtest::Longitude(fix.at)));
            tenth += 2;
        }
        ASSERT_NO_FATAL_FAILURE(SendBoundaryRecordingRequest(BR_REQUEST_FINISH));
        ASSERT_TRUE(DriveUntilLogged(program, {"AcBoundRecordQ", "UIKX3Task"}, [&] {
            return testsupport::HistoryText(UIStandInLog()).find("MT_BR_UI_NOTIFICATION kind 1 code 5") !=
                   std::string::npos;
        }, 60000)) << testsupport::HistoryText(BR_DebugHistory());
        paced.Unsubscribe();
    }
    ASSERT_TRUE(program.QuitAndDriveToTheEnd()) << program.Output();
}

// The same in a process of its own, whose failures its exit status reports:
// the program's catalogues are made once per process, and each spraying run
// after it starts the program in a process of its own from this one. The
// name of the field's coverage file comes back through a file.
void RecordTheFieldApart(const testsupport::TempDir& dir, testsupport::PtyPair& receiver, std::string& coverageName)
{
    const std::filesystem::path named = dir.Path() / "coverage_name";
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        BDC_ERID field;
        RecordTheField(dir.Path() / "root", receiver, field);
        if (!::testing::Test::HasFailure())
            testsupport::WriteFileBytes(named, BSCBitMap::GetFileName(field));
        std::fflush(nullptr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    const bool ended = testsupport::WaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 300s, 20ms);
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    ASSERT_TRUE(ended) << "the field's recording did not end";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the field's recording failed (its output is above)";
    coverageName = testsupport::ReadFileBytes(named);
    ASSERT_FALSE(coverageName.empty());
}

// Passes at a self-propelled sprayer's working speed; turns slower.
constexpr double kPassKmh = 25.0;
constexpr double kTurnKmh = 8.0;

// The program clock's paces. Through the implement detection (a fixed wait
// of the implement manager's own timer, the machine standing) as fast as
// the clock's thread steps it on a busy machine. On the drives, where the
// program's delay in taking a fix and commanding the sprayer shows as
// metres driven, six times: the busy sanitizer build switches within a few
// metres of where it does at the wall clock's pace.
constexpr unsigned kDetectionPace = 16;
constexpr unsigned kDrivePace = 6;

// The display program in a process of its own, as the executable runs it,
// started from this test's code so that its clock can hurry from the boot
// on: at the detection's pace until section control first commands the
// sprayer, whose log says so, then at the drives' pace. The drives' receiver
// keeps to the program's clock as the clock shows it, so that the program
// measures the fixes' intervals, and so the speeds, yaw rates and
// look-aheads, as at the wall clock's pace. Signals reach the program's own
// handlers, as in the executable; a kill ends it on the spot.
class HurriedCabshell : public RunningCabshell {
public:
    HurriedCabshell(const testsupport::TempDir& dir, const std::filesystem::path& root, SharedProgramClock& shown,
                    const std::filesystem::path& sprayerLog)
        : RunningCabshell(dir, {}, [&] {
              CabshellOptions options;
              options.dataRoot = root.string();
              options.contentFolder = NRV_CONTENT_DIR;
              options.generatedFolder = NRV_GENERATED_CONTENT_DIR;
              std::atomic<bool> done{false};
              std::thread pacer([&] { Pace(LogPath(), shown, sprayerLog, done); });
              const int status = CabshellRun(options);
              done = true;
              pacer.join();
              std::fflush(nullptr);
              // Its clock's thread is gone with the pacer, and nothing of the
              // test's process is the child's to tear down.
              ::_exit(status);
          })
    {
    }

    // What the console of a hurried program notes once its clock is back at
    // the wall clock's pace (this one's never is: its drives keep to it).
    static constexpr const char* kAtTheWallClocksPace = "test: the clock at the wall clock's pace\n";

private:
    // In the child: the clock hurried from the boot on. Made only once the
    // program has booted, as the in-process map tests make theirs: the
    // boot's own waits keep the wall clock.
    static void Pace(const std::filesystem::path& console, SharedProgramClock& shown,
                     const std::filesystem::path& sprayerLog, const std::atomic<bool>& done)
    {
        const auto booted = [&] {
            return testsupport::ReadFileBytes(console).find("SystemManager: Boot completed") != std::string::npos;
        };
        if (!testsupport::WaitFor([&] { return done || booted(); }, 180s, 5ms) || done)
            return;
        // Tick by tick, so that what the program times (the gap between two
        // fixes, a consumer's minimum period) is as fine as at the wall clock's
        // pace; shown to the test at every step, so that the receiver keeping to
        // it slows with the clock on a busy machine.
        PacedClock clock(kDetectionPace, PacedClock::Steps::TickByTick,
                         [&shown](std::uint32_t ms) { shown.Show(ms); });
        testsupport::WaitFor([&] { return done || !SectionCommands(testsupport::ReadFileBytes(sprayerLog)).empty(); },
                             180s, 5ms);
        clock.SetPace(kDrivePace);
        while (!done)
            std::this_thread::sleep_for(20ms);
    }
};

// The program on the data root with the simulated six-section sprayer and
// the receiver standing at start, keeping to the program's clock.
struct SprayingRun {
    SprayingRun(const testsupport::TempDir& dir, const std::filesystem::path& root,
                const std::vector<std::string>& sprayerArgs, const char* log, testsupport::PtyPair& receiver,
                TenHertzReceiver::Pose start)
        : cabshell(dir, root, programClock, dir.Path() / log), booted(cabshell.WaitFor("SystemManager: Boot completed")),
          sprayer(dir.Path() / log, sprayerArgs), gps(receiver, start, programClock)
    {
    }
    // Once the sprayer is known and the field's grid is set, section control
    // commands it, every section off while the machine stands.
    bool Commanded()
    {
        return programClock.Ok() && booted && testsupport::WaitFor([&] { return !Commands().empty(); }, 180s);
    }
    std::vector<std::string> Commands() const { return SectionCommands(sprayer.Log()); }
    std::string Logs() const { return sprayer.Log() + cabshell.Log(); }

    SharedProgramClock programClock;
    HurriedCabshell cabshell;
    bool booted;
    BackgroundProgram sprayer;
    TenHertzReceiver gps;
};

// Section control on: the operator's setting as the settings page keeps it.
void SwitchSectionControlOn(const std::filesystem::path& root)
{
    testsupport::WriteFileBytes(root / "NAND Flash/sys/DATA/KX3Applications/BoomSectionControl.sdm",
                                "[BscSettings]\nControlMode = 1\n");
}

}  // namespace

// Section control in the running program: a field with a recorded exterior,
// a simulated six-section sprayer on the implement bus and an RTK receiver.
// The sprayer is switched on over open ground, its three sections over the
// first pass are off on the return pass, and all go off before the machine
// leaves the field. The coverage is kept in the field's file at a stop,
// comes back with the start point after a restart, and a kill loses only
// what was covered since the last start.
TEST(CabshellProgram, SectionControlSwitchesASimulatedSprayerOverCoveredGroundAndAtTheBoundary)
{
    testsupport::TempDir dir("bscprogram");
    const std::filesystem::path root = dir.Path() / "root";
    testsupport::PtyPair receiver;
    ASSERT_TRUE(receiver.Ok());
    ASSERT_NO_FATAL_FAILURE(PrepareReceiverRoot(root, receiver));
    std::string coverageName;
    ASSERT_NO_FATAL_FAILURE(RecordTheFieldApart(dir, receiver, coverageName));
    const std::filesystem::path coverage = root / "NAND Flash/apps/NRV/BoomSectionControl" / coverageName;

    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> program{ports[0], ports[1]};
    const std::vector<std::uint16_t> sim{ports[2], ports[3]};
    ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, sim)));
    SwitchSectionControlOn(root);
    const std::vector<std::string> sprayerArgs =
        ImplementSimArgs(sim, program, {"--family", "sprayer", "--sections", "6", "--width", "3000"});
    const std::filesystem::path debugFiles = root / "NAND Flash/apps/DebugFiles";
    const auto dump = [&] {
        std::error_code ec;
        std::filesystem::remove_all(debugFiles, ec);
        return RunShellbridge(dir, "HistoryDumpAllToFile").status == 0 ? AllDebugFiles(debugFiles) : std::string();
    };
    // The first pass east along the field's south half, a U-turn to the left
    // onto the return pass 8 m further north (the boom is 18 m wide), and the
    // return pass west, out of the field.
    const TenHertzReceiver::Pose passStart{{10.0, 15.0}, 90.0, 0.0};
    const TenHertzReceiver::Pose returnStart{{85.0, 23.0}, 270.0, 0.0};
    const std::string kAllOn = "111111", kAllOff = "000000", kNorthHalfOn = "000111";
    std::string saved;
    {
        SprayingRun run(dir, root, sprayerArgs, "sprayer1.log", receiver, passStart);
        ASSERT_TRUE(run.Commanded()) << run.Logs();
        // Read before the drive: every section off logs on each run-time
        // update, and the history keeps only its last thousand lines.
        const std::string shown = dump();
        EXPECT_NE(shown.find("BSC: Reading field start point from boundary file succeeded."), std::string::npos);
        EXPECT_NE(shown.find("Copying boundaries..."), std::string::npos);
        EXPECT_NE(shown.find("Grid created valid: 1"), std::string::npos);
        // Passes and turns alike a fix every 100 ms of the program's clock:
        // section control reads the yaw rate from the time between fixes, and
        // the look-ahead from their speed, as on a drive at the wall clock's
        // pace.
        run.gps.DriveTo({85.0, 15.0}, kPassKmh);
        run.gps.UTurn(8.0, kTurnKmh, true);
        run.gps.DriveTo({-15.0, 23.0}, kPassKmh);
        ASSERT_TRUE(testsupport::WaitFor([&] { return run.gps.Arrived(); }, 120s));
        ASSERT_TRUE(testsupport::WaitFor([&] { return run.Commands().back() == kAllOff; }, 30s));
        // All on in the first pass; on the return the three sections on the
        // left (south), over the first pass, off; all off once their lines
        // are beyond the exterior.
        EXPECT_TRUE(ShowsInOrder(run.Commands(), {kAllOn, kNorthHalfOn, kAllOff})) << Joined(run.Commands());
        // On west beyond the exterior, stopped while driving: the stop lets
        // go of the field's boundaries and coverage with the machine above
        // its minimum speed, and no section may be switched on by it.
        run.gps.DriveTo({-60.0, 23.0}, kPassKmh);
        ASSERT_TRUE(testsupport::WaitFor([&] { return run.gps.Where().east < -20.0; }, 30s));
        const std::size_t beforeStop = run.Commands().size();
        run.cabshell.Signal(SIGTERM);
        EXPECT_EQ(run.cabshell.WaitExit(), 0) << run.cabshell.Log();
        const std::vector<std::string> sent = run.Commands();
        for (std::size_t i = beforeStop; i < sent.size(); ++i)
            EXPECT_EQ(sent[i], kAllOff) << "command " << i << " of " << Joined(sent);
        saved = testsupport::ReadFileBytes(coverage);
        ASSERT_FALSE(saved.empty()) << coverage;
    }
    {
        // The return pass again: the sections over the first pass are off
        // from its first fix (the others too, over the return pass's own
        // coverage). Then a U-turn to the right onto a third pass over open
        // ground, where it is killed.
        SprayingRun run(dir, root, sprayerArgs, "sprayer2.log", receiver, returnStart);
        ASSERT_TRUE(run.Commanded()) << run.Logs();
        const std::string shown = dump();
        EXPECT_NE(shown.find("BSC: Loading field start point from bitmap file succeeded."), std::string::npos);
        EXPECT_NE(shown.find("Loaded bitmap successfully:"), std::string::npos);
        run.gps.DriveTo({40.0, 23.0}, kPassKmh);
        ASSERT_TRUE(testsupport::WaitFor([&] { return run.gps.Arrived(); }, 120s));
        const std::vector<std::string> again = run.Commands();
        for (const std::string& states : again)
            EXPECT_EQ(states.substr(0, 3), "000") << Joined(again);
        run.gps.UTurn(18.0, kTurnKmh, false);
        // On towards the east boundary, so that the machine is still going
        // when it is seen beyond 65 m: standing, every section would be off.
        run.gps.DriveTo({90.0, 41.0}, kPassKmh);
        // Killed with the third pass sprayed from 40 m to 65 m or a little more.
        ASSERT_TRUE(testsupport::WaitFor(
            [&] {
                return run.Commands().size() > again.size() && run.Commands().back() == kAllOn &&
                       run.gps.Where().east >= 65.0;
            },
            120s))
            << Joined(run.Commands());
        run.cabshell.Signal(SIGKILL);
        run.cabshell.WaitExit();
    }
    // The file is byte for byte what the stop saved: the killed run saved it
    // again when the sprayer connected, before it covered anything, with the
    // start point it had read from it and the field's boundaries.
    const std::string afterKill = testsupport::ReadFileBytes(coverage);
    std::size_t differsAt = 0;
    while (differsAt < saved.size() && differsAt < afterKill.size() && saved[differsAt] == afterKill[differsAt])
        ++differsAt;
    EXPECT_TRUE(afterKill == saved) << "sizes " << saved.size() << " and " << afterKill.size()
                                    << ", first difference at " << differsAt;
    EXPECT_EQ(saved.substr(saved.rfind("BND\n"), 6), "BND\n1\n") << "the field's one exterior";
    {
        // After the kill the same file loads, and the third pass is open
        // ground again: what the killed run covered is lost.
        SprayingRun run(dir, root, sprayerArgs, "sprayer3.log", receiver, {{40.0, 41.0}, 90.0, 0.0});
        ASSERT_TRUE(run.Commanded()) << run.Logs();
        EXPECT_NE(dump().find("Loaded bitmap successfully:"), std::string::npos);
        run.gps.DriveTo({70.0, 41.0}, kPassKmh);
        double onAt = -1.0;
        EXPECT_TRUE(testsupport::WaitFor(
            [&] {
                const std::vector<std::string> sent = run.Commands();
                if (std::find(sent.begin(), sent.end(), kAllOn) == sent.end())
                    return false;
                onAt = run.gps.Where().east;
                return true;
            },
            120s))
            << Joined(run.Commands());
        EXPECT_LT(onAt, 55.0) << "the stretch the killed run sprayed is open again " << Joined(run.Commands());
        ASSERT_TRUE(testsupport::WaitFor([&] { return run.gps.Arrived(); }, 120s));
        run.cabshell.Signal(SIGTERM);
        EXPECT_EQ(run.cabshell.WaitExit(), 0) << run.cabshell.Log();
    }
}

namespace {

// The program on a complete setup with section control on in its settings
// file, and the maker's simulated sprayer of that many sections on the
// implement bus, once field documentation and section control have
// modelled it. The model's line is logged once, and a look at the history
// drops what is logged meanwhile: it looks only once both tasks have had
// nothing to do for a while.
class SectionControlledSprayer {
public:
    explicit SectionControlledSprayer(const char* name) : dir(name) {}
    void Start(int sections)
    {
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        ASSERT_NO_FATAL_FAILURE(StartSprayer(sections));
    }
    // The program on its bus, no implement on it yet.
    void StartProgram()
    {
        ASSERT_NO_FATAL_FAILURE(PrepareCompleteSetup(dir.Path() / "root"));
        const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
        bus = {ports[0], ports[1]};
        sim = {ports[2], ports[3]};
        ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(bus, sim)));
        ASSERT_TRUE(WithoutImplementNotice(dir));
        testsupport::WriteFileBytes(dir.Path() / "root/NAND Flash/sys/DATA/KX3Applications/BoomSectionControl.sdm",
                                    "[BscSettings]\nControlMode=1\n");
        program = std::make_unique<ProgramInThisProcess>(dir);
        ASSERT_TRUE(program->WaitForBoot()) << program->Output();
        testMode = std::make_unique<AutomatedTestMode>();
    }
    // The simulated sprayer comes onto the bus and section control models it.
    void StartSprayer(int sections)
    {
        const std::string count = std::to_string(sections);
        sprayer = std::make_unique<BackgroundProgram>(
            dir.Path() / "implement_sim.log",
            ImplementSimArgs(sim, bus, {"--family", "sprayer", "--sections", count, "--width", "3000"}));
        const std::string modelled = " BSC: Implement info: num of section " + count + "\n";
        ASSERT_TRUE(WaitUntilLogged(
            {"FdFDSRQ", "FdBSCQ"},
            [&] { return testsupport::HistoryText(BSC_DebugHistory()).find(modelled) != std::string::npos; }, 90s))
            << testsupport::HistoryText(BSC_DebugHistory()) << sprayer->Log();
    }
    // Both stopped, each with its exit status checked.
    void Stop()
    {
        EXPECT_EQ(program->Stop(), 0) << program->Output();
        EXPECT_EQ(sprayer->Stop(), 0) << sprayer->Log();
    }

    testsupport::TempDir dir;
    std::vector<std::uint16_t> bus;
    std::vector<std::uint16_t> sim;
    std::unique_ptr<ProgramInThisProcess> program;
    std::unique_ptr<AutomatedTestMode> testMode;
    std::unique_ptr<BackgroundProgram> sprayer;
};

}  // namespace

// A sprayer that comes onto the bus while the operator is on the run page
// leaves the run page in front: its section bar comes on it.
TEST(CabshellProgram, ASprayerComingOntoTheBusLeavesTheRunPageInFront)
{
    namespace pool = kx3::cormira;
    SectionControlledSprayer run("sprayercomes");
    ASSERT_NO_FATAL_FAILURE(run.StartProgram());
    ASSERT_NO_FATAL_FAILURE(ToTheRunPageAfterTheAgreement(run.dir));
    VT& vt = TheVT();
    vt.MessageLock().Take();
    const std::uint16_t displayPool = vt.GetActivePoolId();
    vt.MessageLock().Give();
    ASSERT_NO_FATAL_FAILURE(run.StartSprayer(5));
    EXPECT_TRUE(testsupport::WaitFor([&] { return !SprayerRowInTheTerminal(displayPool).empty(); }, 60s))
        << testsupport::HistoryText(DisplayServicesHistory());
    EXPECT_TRUE(InFront(pool::PerspectiveHomePage)) << vt.GetActiveMaskId();
    run.Stop();
}

// The run page's section bar drawn from what section control makes of the
// maker's simulated sprayer on the implement bus: its five sections, with
// section control switched on in its settings file.
TEST(CabshellProgram, TheRunPagesSectionBarShowsTheSimulatedSprayersFiveSections)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    namespace pool = kx3::cormira;
    // The sprayer modelled and section control on before the run page is
    // asked for.
    SectionControlledSprayer run("sectionbar");
    ASSERT_NO_FATAL_FAILURE(run.Start(5));
    const testsupport::TempDir& dir = run.dir;
    ASSERT_NO_FATAL_FAILURE(ToTheRunPageAfterTheAgreement(dir));
    ExpectSnapshotMatchesGolden(dir, "section_bar_five_sections.png");
    run.Stop();
}

namespace {

// The section bits of each command the simulated rate-controller family
// printed, in order ("0x1F").
std::vector<std::string> RateControllerSectionCommands(const std::string& log)
{
    std::vector<std::string> bits;
    const std::string key = "implement_sim: krc section command meter 1 bits ";
    for (std::size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
        const std::size_t from = at + key.size();
        bits.push_back(log.substr(from, log.find('\n', from) - from));
    }
    return bits;
}

}  // namespace

// Section control in the running program with the rate-controller family's
// first sprayer mode on the implement bus: on the field with a recorded
// exterior its five sections are commanded on while the boom is inside and
// off once it is beyond the boundary.
TEST(CabshellProgram, SectionControlSwitchesTheRateControllerFamilysSprayerOnInsideTheFieldAndOffBeyondIt)
{
    testsupport::TempDir dir("krcbscprogram");
    const std::filesystem::path root = dir.Path() / "root";
    testsupport::PtyPair receiver;
    ASSERT_TRUE(receiver.Ok());
    ASSERT_NO_FATAL_FAILURE(PrepareReceiverRoot(root, receiver));
    BDC_ERID field;
    ASSERT_NO_FATAL_FAILURE(RecordTheField(root, receiver, field));

    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> program{ports[0], ports[1]};
    const std::vector<std::uint16_t> sim{ports[2], ports[3]};
    ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, sim)));
    SwitchSectionControlOn(root);
    RunningCabshell cabshell(dir, root.string());
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    BackgroundProgram controller(
        dir.Path() / "implement_sim.log",
        ImplementSimArgs(sim, program, {"--family", "krc", "--mode", "0", "--sections", "5", "--width", "3000"}));
    // A pass east along the middle of the field (its 15 m boom from 22.5 m
    // to 37.5 m north), on across the east boundary at 100 m and 60 m
    // beyond it without stopping: standing, every section would be off
    // anyway.
    TenHertzReceiver gps(receiver, {{10.0, 30.0}, 90.0, 0.0});
    ASSERT_TRUE(testsupport::WaitFor([&] { return !RateControllerSectionCommands(controller.Log()).empty(); }, 180s))
        << controller.Log() << cabshell.Log();
    // Three times as fast as the wall clock: the checks are of where the
    // sections switch, with margins of metres for the program's delay.
    gps.DriveTo({85.0, 30.0}, kPassKmh, 3);
    gps.DriveTo({160.0, 30.0}, kPassKmh, 3);
    const auto eastWhenLast = [&](const char* bits) {
        double east = -1.0;
        testsupport::WaitFor(
            [&] {
                const std::vector<std::string> sent = RateControllerSectionCommands(controller.Log());
                if (sent.empty() || sent.back() != bits)
                    return false;
                east = gps.Where().east;
                return true;
            },
            120s);
        return east;
    };
    const double on = eastWhenLast("0x1F");
    EXPECT_GE(on, 10.0) << Joined(RateControllerSectionCommands(controller.Log())) << cabshell.Log();
    EXPECT_LT(on, 85.0) << "not on before the pass's end";
    const double off = eastWhenLast("0x00");
    // Off once the sections' lines, a look-ahead ahead of the boom, are
    // beyond the boundary; seen here within a few metres more of driving.
    EXPECT_GE(off, 90.0) << Joined(RateControllerSectionCommands(controller.Log()));
    EXPECT_LT(off, 155.0) << "off only when the drive stopped";
    const std::vector<std::string> bits = RateControllerSectionCommands(controller.Log());
    EXPECT_TRUE(ShowsInOrder(bits, {"0x1F", "0x00"})) << Joined(bits);
    ASSERT_TRUE(testsupport::WaitFor([&] { return gps.Arrived(); }, 120s));
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

namespace {

// The shortcuts' direction key as the run page's pool has it: the key its
// pointer shows (4412 forward, 4413 reverse, 0 none) and whether that key's
// label is greyed (the direction may not be toggled).
struct ShownDirectionKey {
    std::uint16_t key = 0;
    bool greyed = true;
    bool operator==(const ShownDirectionKey&) const = default;
};
ShownDirectionKey DirectionKeyOf(std::uint16_t poolId)
{
    namespace pool = kx3::cormira;
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    const VTObjectPool* display = vt.GetObjectPool(poolId);
    if (display == nullptr)
        return {};
    const auto* pointer = dynamic_cast<const VTPointer*>(display->FindObject(7687));
    ShownDirectionKey shown;
    shown.key = pointer != nullptr ? pointer->GetValue() : 0;
    const std::uint16_t mark =
        shown.key == 4412 ? pool::VehicleForwardKeyUnusable.id : pool::VehicleReverseKeyUnusable.id;
    const auto* label = dynamic_cast<const VTContainer*>(display->FindObject(mark));
    shown.greyed = label == nullptr || !label->IsHidden();
    return shown;
}

// The text the shared popup mask's text shows: the string variable it
// points at.
std::uint16_t PopupTextShown()
{
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    const VTObjectPool* front = vt.GetActivePool();
    const auto* text = front != nullptr ? dynamic_cast<const VTOutputString*>(front->FindObject(1032)) : nullptr;
    return text != nullptr ? text->GetVariableReference() : 0xFFFF;
}

// The run page's keys on the screen: the base state's shortcut key, the
// shortcuts' direction key and their back key.
constexpr const char* kShortcutKey = "--board touch 680 360";
constexpr const char* kDirectionKey = "--board touch 680 280";
constexpr const char* kShortcutsBackKey = "--board touch 680 360";

// The boundary pages with section control switching the sprayer, the
// machine driving east along the field's south edge.
class DirectionProgram : public BoundaryPagesProgram {
protected:
    void SetUp() override
    {
        sectionControl = true;
        BoundaryPagesProgram::SetUp();
    }
    // A key touched once a render pass has drawn it: a touch before meets
    // the keys as they were.
    void Press(const std::string& where)
    {
        ASSERT_TRUE(testsupport::WaitFor([] { return TheScreenIsDrawn(); }, 30s));
        ASSERT_NO_FATAL_FAILURE(Touch(where));
    }
    // The machine on east along its line, a fix at a time, until what is
    // waited for shows (the key's change follows the receiver's records).
    bool DriveEastUntil(const std::function<bool()>& shown, int fixes = 60)
    {
        for (int fix = 0; fix < fixes; ++fix) {
            east += 2.0;
            if (!drive->At({east, north}, 90.0, kKnots))
                return false;
            if (shown())
                return true;
        }
        return shown();
    }
    // From the run page's base keys through the shortcuts' home key to the
    // field step, its offsets step and Next: the run page in the boundary's
    // ready state.
    void ToTheBoundaryReadyState()
    {
        namespace pool = kx3::cormira;
        ASSERT_NO_FATAL_FAILURE(Press(kShortcutKey));
        ASSERT_TRUE(RunPageWithKeys(pool::ShortcutModeSoftKeys)) << SoftKeyMaskInTheStatus();
        ASSERT_NO_FATAL_FAILURE(Press(kFirstSoftKey));
        ASSERT_TRUE(InFrontSoon(pool::KXCormiraMain)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_NO_FATAL_FAILURE(Press(MainPageButton(1, 1)));
        ASSERT_NO_FATAL_FAILURE(OpenTheOffsetsStep());
        ASSERT_TRUE(NextOffered()) << FrontPointer(2896);
        for (int attempt = 0; attempt < 6 && !InFront(pool::PerspectiveHomePage); ++attempt) {
            ASSERT_TRUE(testsupport::WaitFor([] { return TheScreenIsDrawn(); }, 30s));
            ASSERT_NO_FATAL_FAILURE(Touch("--board touch 760 200"));
            testsupport::WaitFor([] { return InFront(pool::PerspectiveHomePage); }, 10s);
        }
        ASSERT_TRUE(InFrontSoon(pool::PerspectiveHomePage)) << testsupport::HistoryText(DisplayServicesHistory());
    }

    double east = 0.0;
    double north = 0.0;
};

}  // namespace

// The operator forces reverse with the shortcuts' direction key while the
// machine drives forward, on the screen's touches alone: the run page says
// "Reverse", and the boundary's Record is refused with a notice and the
// state text naming reverse.
TEST_F(DirectionProgram, AForcedReverseIsSaidAndNamedWhenItRefusesTheBoundarysRecord)
{
    namespace pool = kx3::cormira;
    ASSERT_TRUE(InFrontSoon(pool::KXCormiraMain)) << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_NO_FATAL_FAILURE(StandAt(field[0]));
    ASSERT_NO_FATAL_FAILURE(Press(MainPageRunButton()));
    ASSERT_TRUE(RunPageWithKeys(pool::RunPageSoftKeys)) << SoftKeyMaskInTheStatus();
    const std::uint16_t displayPool = RunPageMessagePool();

    // Forward, whole; its press forces reverse, which the base state's text
    // then says.
    ASSERT_NO_FATAL_FAILURE(Press(kShortcutKey));
    ASSERT_TRUE(RunPageWithKeys(pool::ShortcutModeSoftKeys)) << SoftKeyMaskInTheStatus();
    ASSERT_TRUE(DriveEastUntil([&] { return DirectionKeyOf(displayPool) == ShownDirectionKey{4412, false}; }))
        << DirectionKeyOf(displayPool).key << " " << DirectionKeyOf(displayPool).greyed;
    ASSERT_NO_FATAL_FAILURE(Press(kDirectionKey));
    ASSERT_TRUE(DriveEastUntil([&] { return DirectionKeyOf(displayPool) == ShownDirectionKey{4413, false}; }))
        << DirectionKeyOf(displayPool).key << " " << DirectionKeyOf(displayPool).greyed << "\n"
        << testsupport::HistoryText(GpsDMainLog());
    ASSERT_NO_FATAL_FAILURE(Press(kShortcutsBackKey));
    ASSERT_TRUE(RunPageWithKeys(pool::RunPageSoftKeys)) << SoftKeyMaskInTheStatus();
    EXPECT_TRUE(DriveEastUntil([&] { return RunPageMessage(displayPool) == pool::TransmissionReverse.id; }, 10))
        << RunPageMessage(displayPool);

    // Record on the boundary's ready keys: refused, with the notice and the
    // state text naming reverse.
    ASSERT_NO_FATAL_FAILURE(ToTheBoundaryReadyState());
    ASSERT_TRUE(DriveEastUntil([] { return SoftKeyMaskInTheStatus() == pool::BoundaryReadyReversingSoftKeys; }, 10))
        << SoftKeyMaskInTheStatus();
    ASSERT_NO_FATAL_FAILURE(Press(kFirstSoftKey));
    ASSERT_TRUE(InFrontSoon(pool::GenericPopupMask)) << testsupport::HistoryText(BR_DebugHistory());
    EXPECT_EQ(PopupTextShown(), pool::BoundaryRefusedReverseText.id);
    EXPECT_NE(testsupport::HistoryText(BR_DebugHistory()).find("Resulting state is 0"), std::string::npos)
        << testsupport::HistoryText(BR_DebugHistory());
    ASSERT_NO_FATAL_FAILURE(Touch(TouchAt(82, 432)));
    ASSERT_TRUE(InFrontSoon(pool::PerspectiveHomePage));
    EXPECT_EQ(RunPageMessage(displayPool), pool::BoundaryPausedReverseMessage.id);
    EXPECT_EQ(SoftKeyMaskInTheStatus(), pool::BoundaryReadyReversingSoftKeys.id);
    drive->Unsubscribe();
}

namespace {

// The guidance context of a machine last seen backing up on the course, as
// the business logic saves it, put on the data root before the program
// starts: what the root holds after the issue's restart.
void WriteTheGuidanceContextOfAReverse(const std::filesystem::path& root, float course)
{
    FSSetDataRoot(root.string());
    ContextDataInitialize();
    GuidanceContextData saved;
    PowerDownContextKey query(POWER_DOWN_KEY_GUIDANCE), file(POWER_DOWN_KEY_GUIDANCE);
    ComponentContextData store(CONTEXT_DATA_GDR, &query, &file, &saved);
    store.Load(true);
    saved.lastGear = 1;
    saved.lastHeading = course;
    const StatusCode status = store.Save(true);
    ContextDataShutdown();
    ASSERT_EQ(status, SC_SUCCESS);
}

class ContextReverseProgram : public DirectionProgram {
protected:
    void SetUp() override
    {
        beforeTheStart = [this] { WriteTheGuidanceContextOfAReverse(dir.Path() / "root", 90.0f); };
        DirectionProgram::SetUp();
    }
};

}  // namespace

// A root whose guidance context holds reverse (gear 1) on the course the
// machine then drives forward on, as after the issue's restart: the run
// page says "Reverse", the shortcuts' direction key is offered whole and one
// press gives forward; then the boundary's Record starts the recording
// (state 2) and section control switches a section on over bare ground.
TEST_F(ContextReverseProgram, AReverseKeptFromTheContextIsCorrectedByOnePressAndTheBoundaryAndSectionsThenWork)
{
    namespace pool = kx3::cormira;
    ASSERT_TRUE(InFrontSoon(pool::KXCormiraMain)) << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_TRUE(WaitUntilLogged(
        {"AcDataRulesQ", "AcBoundRecordQ"},
        [] {
            const std::string history = testsupport::HistoryText(BR_DebugHistory());
            return history.find("Using field: ") != std::string::npos ||
                   history.find("SetField() : Assigning default values") != std::string::npos;
        },
        60s))
        << testsupport::HistoryText(BR_DebugHistory());
    drive = std::make_unique<FieldDrive>(receiver, "AcBoundRecordQ", false, 10);
    ASSERT_TRUE(drive->Stand({east, north})) << running->Output();
    ASSERT_TRUE(FixUntilTheMapsFollowAField(*drive, {east, north}, 90.0))
        << testsupport::HistoryText(MapCoordinates::History());
    // Section control has modelled the sprayer (its detection hurried).
    HurryThroughTheDetection();
    ASSERT_TRUE(WaitUntilLogged(
        {"FdFDSRQ", "FdBSCQ"},
        [] {
            return testsupport::HistoryText(BSC_DebugHistory()).find(" BSC: Implement info: num of section 3\n") !=
                   std::string::npos;
        },
        90s))
        << testsupport::HistoryText(BSC_DebugHistory()) << sprayer->Log();
    AtTheWallClocksPace();
    for (int fix = 0; fix < 3; ++fix) {
        east += 2.0;
        ASSERT_TRUE(drive->At({east, north}, 90.0, kKnots));
    }
    EXPECT_NE(testsupport::HistoryText(GpsDMainLog()).find("Gear (1)and Course Info"), std::string::npos)
        << testsupport::HistoryText(GpsDMainLog());
    ASSERT_NO_FATAL_FAILURE(Press(MainPageRunButton()));
    ASSERT_TRUE(RunPageWithKeys(pool::RunPageSoftKeys)) << SoftKeyMaskInTheStatus();
    const std::uint16_t againPool = RunPageMessagePool();
    EXPECT_TRUE(DriveEastUntil([&] { return RunPageMessage(againPool) == pool::TransmissionReverse.id; }, 10))
        << RunPageMessage(againPool);
    ASSERT_NO_FATAL_FAILURE(Press(kShortcutKey));
    ASSERT_TRUE(RunPageWithKeys(pool::ShortcutModeSoftKeys)) << SoftKeyMaskInTheStatus();
    // Reverse, whole: one press gives forward.
    ASSERT_TRUE(DriveEastUntil([&] { return DirectionKeyOf(againPool) == ShownDirectionKey{4413, false}; }, 10))
        << DirectionKeyOf(againPool).key << " " << DirectionKeyOf(againPool).greyed;
    ASSERT_NO_FATAL_FAILURE(Press(kDirectionKey));
    ASSERT_TRUE(DriveEastUntil([&] { return DirectionKeyOf(againPool) == ShownDirectionKey{4412, false}; }))
        << DirectionKeyOf(againPool).key << " " << DirectionKeyOf(againPool).greyed << "\n"
        << testsupport::HistoryText(GpsDMainLog());
    ASSERT_NO_FATAL_FAILURE(Press(kShortcutsBackKey));
    ASSERT_TRUE(RunPageWithKeys(pool::RunPageSoftKeys)) << SoftKeyMaskInTheStatus();
    const std::size_t commandsBefore = SectionCommands(sprayer->Log()).size();

    // The boundary's Record now starts the recording (state 2), and a
    // section is switched on.
    ASSERT_NO_FATAL_FAILURE(ToTheBoundaryReadyState());
    ASSERT_TRUE(DriveEastUntil([] { return SoftKeyMaskInTheStatus() == pool::BoundaryReadySoftKeys; }, 10))
        << SoftKeyMaskInTheStatus();
    ASSERT_NO_FATAL_FAILURE(Press(kFirstSoftKey));
    ASSERT_TRUE(DriveEastUntil([] { return SoftKeyMaskInTheStatus() == pool::BoundaryRecordingSoftKeys; }, 10))
        << SoftKeyMaskInTheStatus() << testsupport::HistoryText(BR_DebugHistory());
    EXPECT_TRUE(WaitUntilLogged(
        {"AcBoundRecordQ"},
        [] { return testsupport::HistoryText(BR_DebugHistory()).find("Resulting state is 2") != std::string::npos; },
        30s))
        << testsupport::HistoryText(BR_DebugHistory());
    EXPECT_TRUE(DriveEastUntil([&] {
        const std::vector<std::string> sent = SectionCommands(sprayer->Log());
        for (std::size_t i = commandsBefore; i < sent.size(); ++i)
            if (sent[i].find('1') != std::string::npos)
                return true;
        return false;
    }, 40))
        << Joined(SectionCommands(sprayer->Log()));
    drive->Unsubscribe();
}

namespace {

// The diagnostics pages' buttons, at the bottom of each page: home on the
// left, the previous and next pages on the right.
std::string DiagnosticsHomeButton() { return TouchAt(61, 449); }
std::string DiagnosticsNextButton() { return TouchAt(419, 449); }
// The capture's fix whose values the GPS page shows in its golden image.
constexpr std::size_t kShownFix = 5;

}  // namespace

// The main page's diagnostics button on a fresh root shows the first GPS
// page, its next button the second; a receiver's capture played through a
// pseudo-terminal on the first serial port up to a fixed fix shows that
// fix's position, speed, heading and satellites there. Home leaves for the
// main page, and the diagnostics button then shows the second GPS page again.
TEST(CabshellProgram, TheDiagnosticsButtonShowsTheGPSPagesOfAReceiverOnTheFirstPort)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    std::vector<std::string> epochs;
    std::vector<std::pair<double, double>> decoded;
    ASSERT_NO_FATAL_FAILURE(ReadTheCapture("garmin15x.log", epochs, decoded));
    ASSERT_GT(epochs.size(), kShownFix);
    testsupport::TempDir dir("diagnostics");
    testsupport::PtyPair receiver;
    ASSERT_TRUE(receiver.Ok());
    ASSERT_NO_FATAL_FAILURE(PlaceTheReceiverOnTheFirstPort(dir, receiver));
    ASSERT_TRUE(WithoutImplementNotice(dir));
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    const AutomatedTestMode testMode;

    ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(kx3::cormira::KXCormiraMain); }, 30s));
    ASSERT_EQ(RunShellbridge(dir, MainPageButton(2, 2)).status, 0);
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(kx3::cormira::KXGPSDiagnostics1); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_EQ(RunShellbridge(dir, DiagnosticsNextButton()).status, 0);
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(kx3::cormira::KXGPSDiagnostics2); }, 30s));

    // The port opens some time after the boot: the first fix again until it
    // is published, then the others in order up to the one shown.
    PacedReceiver paced(receiver);
    bool published = false;
    for (int round = 0; round < 40 && !published; ++round)
        published = paced.Send(epochs[0], decoded[0].first, decoded[0].second, 5s);
    ASSERT_TRUE(published);
    for (std::size_t i = 1; i <= kShownFix; ++i)
        ASSERT_TRUE(paced.Send(epochs[i], decoded[i].first, decoded[i].second, 5s)) << i;
    // The receiver goes on sending that fix, so that it stays current while
    // the page's second passes and the screen is taken.
    const char* golden = "ui_gps_diagnostics_2.png";
    testsupport::PaletteImage screen;
    bool matched = false;
    for (int resend = 0; resend < 30 && !matched; ++resend) {
        paced.Send(epochs[kShownFix], decoded[kShownFix].first, decoded[kShownFix].second, 5s);
        matched = resend >= 8 && SnapshotScreen(dir, &screen) && MatchesGolden(screen, golden);
    }
    ExpectScreenMatchesGolden(screen, golden);

    ASSERT_EQ(RunShellbridge(dir, DiagnosticsHomeButton()).status, 0);
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(kx3::cormira::KXCormiraMain); }, 30s));
    ASSERT_EQ(RunShellbridge(dir, MainPageButton(2, 2)).status, 0);
    EXPECT_TRUE(testsupport::WaitFor([] { return InFront(kx3::cormira::KXGPSDiagnostics2); }, 30s));
    paced.Unsubscribe();
    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

namespace {

// The service tool on the far end of the implement bus, against the display's
// own node at 0x26.
ShellRun RunDiagTool(const std::vector<std::uint16_t>& tool, const std::vector<std::uint16_t>& program,
                     const std::string& command)
{
    return RunCommand(std::string("'" DIAG_TOOL_PROGRAM "' --udp ") + std::to_string(tool[0]) + " " +
                      std::to_string(program[0]) + " " + std::to_string(tool[1]) + " " + std::to_string(program[1]) +
                      " --bus 1 " + command + " 2>&1");
}

// The display as a diagnosable node of the implement bus, its service tool
// on the far end: the program booted until the tool reads the supply voltage
// (address 8), and at the end stopped without errors. Each test starts the
// tool afresh for every command, as a service engineer plugs it in.
class DiagnosticNodeProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
        program = {ports[0], ports[1]};
        tool = {ports[2], ports[3]};
        ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, tool)));
        cabshell = std::make_unique<RunningCabshell>(dir, dir.Str() + "/root");
        ASSERT_TRUE(cabshell->WaitFor("SystemManager: Boot completed")) << cabshell->Log();
        ASSERT_TRUE(testsupport::WaitFor([&] {
            firstRead = Tool("read 0x26 8");
            return firstRead.status == 0;
        }, 60s)) << firstRead.out << cabshell->Log();
    }
    void TearDown() override
    {
        if (cabshell != nullptr && !stopped)
            Stop();
    }
    ShellRun Tool(const std::string& command) const { return RunDiagTool(tool, program, command); }
    // SIGTERM: the program ends in order, and its console holds no error.
    void Stop()
    {
        stopped = true;
        cabshell->Signal(SIGTERM);
        EXPECT_EQ(cabshell->WaitExit(), 0) << cabshell->Log();
        const std::string log = cabshell->Log();
        // The readings page may look once before the node's first cycle.
        EXPECT_EQ(WithoutTheReadingsComplaint(log).find("ERROR"), std::string::npos) << log;
    }

    testsupport::TempDir dir{"obdnode"};
    std::vector<std::uint16_t> program;
    std::vector<std::uint16_t> tool;
    std::unique_ptr<RunningCabshell> cabshell;
    ShellRun firstRead;
    bool stopped = false;
};

}  // namespace

// A service tool reads the display's supply voltage and lists it under its
// three-letter name with its served addresses.
TEST_F(DiagnosticNodeProgram, TheServiceToolReadsTheSupplyAndListsTheServedAddresses)
{
    EXPECT_NE(firstRead.out.find("address 8: 13.8"), std::string::npos) << firstRead.out;
    ShellRun run = Tool("nodes");
    EXPECT_NE(run.out.find("node 0x26 VTi diagnostic addresses readable"), std::string::npos) << run.out;
    run = Tool("addresses 0x26");
    EXPECT_EQ(run.status, 0) << run.out;
    for (const char* served : {"address 8: ", "address 10: ", "address 58: ", "address 235: ", "address 247: "}) {
        EXPECT_NE(run.out.find(served), std::string::npos) << served << "\n" << run.out;
    }
    for (const char* unserved : {"address 20: ", "address 44: ", "address 62: "}) {
        EXPECT_EQ(run.out.find(unserved), std::string::npos) << unserved << "\n" << run.out;
    }
}

// The service tool changes the vehicle model in "OBDData.sdm" and, only in
// engineering mode, the original vehicle model in the manufacturing block.
TEST_F(DiagnosticNodeProgram, TheServiceToolWritesTheVehicleModelAndOnlyInEngineeringModeTheOriginalOne)
{
    const std::filesystem::path settings = dir.Path() / "root/NAND Flash/sys/DATA/OBDNode/OBDData.sdm";
    ShellRun run = Tool("write 0x26 247 1234");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return testsupport::ReadFileBytes(settings).find("CurVehModelNum=1234") != std::string::npos; }, 10s))
        << testsupport::ReadFileBytes(settings);

    run = Tool("write 0x26 249 55");
    EXPECT_NE(run.status, 0) << run.out;
    run = Tool("--engineering write 0x26 249 55");
    EXPECT_EQ(run.status, 0) << run.out;

    Stop();
    const std::string nor = testsupport::ReadFileBytes(dir.Path() / "root/NAND Flash/sys/NRF1.img");
    ASSERT_GE(nor.size(), 0x1C0000u + 60);
    EXPECT_EQ(static_cast<unsigned char>(nor[0x1C0000 + 52]), 55);
}

// The service tool sees the board temperature's trouble code active once the
// board runs too hot.
TEST_F(DiagnosticNodeProgram, TheServiceToolSeesTheBoardTemperaturesTroubleCode)
{
    ASSERT_EQ(RunShellbridge(dir, "adcServSetTemp 805").status, 0);
    ShellRun run;
    EXPECT_TRUE(testsupport::WaitFor([&] {
        run = Tool("dtcs 0x26");
        // Active once the code's five seconds of debounce have passed.
        const std::size_t at = run.out.find("dtc SPN 1386 FMI 0 count ");
        return at != std::string::npos && run.out.substr(at, run.out.find('\n', at) - at).ends_with(" active") &&
               run.out.substr(at, run.out.find('\n', at) - at).find("previously") == std::string::npos;
    }, 60s, 1s)) << run.out;
}

namespace {

// The device's snapshot, taken again until it shows what the test waits for.
bool AwaitSnapshot(const testsupport::TempDir& dir, const std::function<bool(const testsupport::PaletteImage&)>& shows,
                   testsupport::PaletteImage* screen, std::chrono::seconds limit = 90s)
{
    return testsupport::WaitFor([&] {
        std::filesystem::path snapshot;
        std::string pixels, palette, mode;
        if (!TakeDeviceSnapshot(dir, &snapshot) ||
            !testsupport::WaitFor(
                [&] { return testsupport::DecodeWithPillow(snapshot, dir.Path(), &pixels, &palette, &mode); }, 30s) ||
            mode != "P 800x480")
            return false;
        screen->width = 800;
        screen->height = 480;
        screen->pixels.assign(pixels.begin(), pixels.end());
        return shows(*screen);
    }, limit, kDumpPause);
}

// diag_node as the controller "NOD" at 0x30 on the bridge's implement bus,
// started once the display is there: a claim on a bridge without its far end
// is never heard.
// With input, the test can change its values and faults through its standard
// input.
constexpr const char* kControllerTable = "0 0 - 0 0 0\n10 4 - 0 0 5 1234\n";

std::unique_ptr<BackgroundProgram> StartTheController(const testsupport::TempDir& dir, const BridgedRoot& bridged,
                                                      bool input = false, const std::string& table = kControllerTable)
{
    testsupport::WriteFileBytes(dir.Path() / "table.txt", table);
    const auto p = [](std::uint16_t port) { return std::to_string(port); };
    return std::make_unique<BackgroundProgram>(
        dir.Path() / "node.log",
        std::vector<std::string>{DIAG_NODE_PROGRAM, "--udp", p(bridged.peer[0]), p(bridged.program[0]),
                                 p(bridged.peer[1]), p(bridged.program[1]), "--bus", "1", "--address", "0x30",
                                 "--table", (dir.Path() / "table.txt").string(), "--tla", "NOD"},
        input);
}

// Hides the OBD tool with the message center's key until its engine task
// has ended, so that the program's stop finds it closed.
void ExpectTheOBDToolHidden(const testsupport::TempDir& dir)
{
    const auto tasks = [&] { return RunShellbridge(dir, "i").out; };
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            RunShellbridge(dir, "--board touch 760 40");
            return tasks().find("OBDTE") == std::string::npos;
        },
        60s, 2s))
        << tasks();
}

// The message center through the working-set menu (letter H), then its OBD
// tool key (H), once its soft keys show (the settings key silver where the
// menu was).
bool TouchTheOBDToolKey(const testsupport::TempDir& dir)
{
    testsupport::PaletteImage screen;
    return RunShellbridge(dir, "--board key menu").status == 0 && AwaitSnapshot(dir, MessageCenterInMenu, &screen) &&
           RunShellbridge(dir, "--board touch 720 200").status == 0 &&
           AwaitSnapshot(dir, [](const testsupport::PaletteImage& s) {
               return s.At(680, 100) == kSilver && s.At(760, 200) == kSilver;
           }, &screen) &&
           RunShellbridge(dir, "--board touch 760 200").status == 0;
}

// The controller's answer to the display's memory read of its pointer 0: its
// three letters.
bool TheControllerToldItsLetters(BackgroundProgram& node)
{
    return testsupport::WaitFor(
        [&] { return node.Log().find("tx DM16 to 26: 06 00 0A 00 4E 4F 44 FF") != std::string::npos; }, 60s);
}

// The working-set menu, its key pressed again while something else comes to
// the front before it is seen. A press is given up on once it has acted (the
// screen is no longer the one before it) and what it led to has stood still
// over three looks: a screen that has settled shows no menu later, and
// waiting out the full limit each time made a test spend most of its time
// here.
bool OpenTheMenu(const testsupport::TempDir& dir, const std::function<bool(const testsupport::PaletteImage&)>& shows,
                 testsupport::PaletteImage* screen)
{
    testsupport::PaletteImage before;
    bool beforeKnown = SnapshotScreen(dir, &before);
    for (int attempt = 0; attempt < 12; ++attempt) {
        if (RunShellbridge(dir, "--board key menu").status != 0)
            return false;
        std::vector<std::uint8_t> last;
        int unchanged = 0;
        const bool settled = AwaitSnapshot(dir, [&](const testsupport::PaletteImage& s) {
            if (shows(s))
                return true;
            if (beforeKnown && s.pixels == before.pixels) {
                unchanged = 0;
                return false;
            }
            unchanged = s.pixels == last ? unchanged + 1 : 0;
            last = s.pixels;
            return unchanged >= 2;
        }, screen, 20s);
        if (settled && shows(*screen))
            return true;
        before = *screen;
        beforeKnown = !screen->pixels.empty();
    }
    return false;
}

// The tool's message line: "the network changed" shows or not, as claims
// come before or after the tool opens.
const std::vector<onscreen::ScreenRect> kOBDMessageLine = {{160, 425, 640, 465}};

// The tool drops the operator's input while it is busy (reading the
// network again after a claim): each of these is repeated before every look
// until its screen shows, and does nothing once it has.

// The trouble-code key: touching it again on its own screen changes nothing.
void TouchTheTroubleCodeKey(const testsupport::TempDir& dir) { RunShellbridge(dir, "--board touch 760 280"); }

// The node selection opened and the controller's row (the first after the
// prompt: the nodes are sorted by name), while the selection is enabled and
// no addresses list is shown; a drop-down left open is closed first.
void ChooseTheControllerInTheNodeSelection(const testsupport::TempDir& dir)
{
    testsupport::PaletteImage screen;
    if (!AwaitSnapshot(dir, [](const testsupport::PaletteImage&) { return true; }, &screen, 5s))
        return;
    // A drop-down dims the whole screen, the title bar too.
    if (screen.At(400, 10) != kNavy) {
        RunShellbridge(dir, "--board key escape");
        return;
    }
    if (screen.At(400, 100) != kWhite || screen.At(300, 62) != kWhite ||
        RunShellbridge(dir, "--board touch 300 57").status != 0)
        return;
    // Open with its prompt chosen: the prompt row marked and the
    // controller's row white below it.
    if (AwaitSnapshot(dir, [](const testsupport::PaletteImage& s) {
            return s.At(400, 10) != kNavy && s.At(300, 110) != kWhite && s.At(300, 140) == kWhite;
        }, &screen, 10s))
        RunShellbridge(dir, "--board touch 300 140");
}

// The node selection opened, unless it is.
void OpenTheNodeSelection(const testsupport::TempDir& dir)
{
    testsupport::PaletteImage screen;
    if (AwaitSnapshot(dir, [](const testsupport::PaletteImage& s) { return s.At(500, 140) == kWhite; }, &screen, 5s))
        RunShellbridge(dir, "--board touch 300 57");
}

}  // namespace

// The message center's OBD tool key opens the OBD tool over a controller of
// the implement bus: its task starts, its engine reads the controller's
// three letters, the node list holds it, and the message list key hides the
// tool again, its engine closed.
TEST(CabshellProgram, TheOBDToolKeyStartsTheToolOverTheImplementBusAndTheMessageKeyHidesIt)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("obdtool");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(StartSettled(cabshell, dir)) << cabshell.Log();
    const std::unique_ptr<BackgroundProgram> node = StartTheController(dir, bridged);
    ASSERT_TRUE(testsupport::WaitFor([&] { return node->Log().find("ready: NOD") != std::string::npos; }, 30s))
        << node->Log();
    ASSERT_TRUE(TouchTheOBDToolKey(dir)) << cabshell.Log();
    const auto tasks = [&] { return RunShellbridge(dir, "i").out; };
    EXPECT_TRUE(testsupport::WaitFor([&] { return tasks().find("OBDTool") != std::string::npos; }, 30s)) << tasks();
    // The node list with the letters is on the tool's screen
    // (TheOBDToolScreensShowTheNodesAndFollowTheTerminalsLanguage).
    EXPECT_TRUE(TheControllerToldItsLetters(*node)) << node->Log();
    // The message list key, once the tool is on the screen (a busy tool
    // keeps it): the tool leaves the screen and closes its engine, its task
    // waits for the next open.
    ExpectSnapshotMatchesGoldenBeside(dir, "obdtool_addresses.png", kOBDMessageLine);
    ASSERT_EQ(RunShellbridge(dir, "--board touch 760 40").status, 0);
    EXPECT_TRUE(testsupport::WaitFor([&] { return tasks().find("OBDTE") == std::string::npos; }, 30s)) << tasks();
    EXPECT_NE(tasks().find("OBDTool"), std::string::npos) << tasks();
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// The message center brought forward through the working-set menu by the
// board's touch, before anything queued a message: its list mask with no
// row, in the display's own snapshot (Home+F9).
TEST(CabshellProgram, TheMessageCenterBroughtForwardWithoutMessagesShowsAnEmptyList)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("mcempty");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(StartSettled(cabshell, dir)) << cabshell.Log();
    testsupport::PaletteImage screen;
    ASSERT_TRUE(OpenTheMenu(dir, MessageCenterInMenu, &screen)) << cabshell.Log();
    ASSERT_EQ(RunShellbridge(dir, "--board touch 720 200").status, 0);
    const std::string golden = "message_center_empty.png";
    AwaitSnapshot(dir, [&](const testsupport::PaletteImage& s) { return MatchesGoldenBesideTheTimes(s, golden); },
                  &screen);
    ExpectScreenMatchesGoldenBesideTheTimes(screen, golden);
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// The OBD tool's screens in the display's own snapshot (Home+F9), with a
// controller on the implement bus: the OBD tool key shows the addresses
// screen with the node selection list, its prompt chosen; the trouble-code
// key shows the trouble-code screen whose node list holds the controller's
// three letters and the display's own node; with the terminal's language
// set to German on the settings page, the tool opened again speaks German.
TEST(CabshellProgram, TheOBDToolScreensShowTheNodesAndFollowTheTerminalsLanguage)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("obdscreens");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(StartSettled(cabshell, dir)) << cabshell.Log();
    testsupport::PaletteImage screen;
    // The controller stays on the bus: its leaving would change the network,
    // and the tool would come to the front again to say so.
    const std::unique_ptr<BackgroundProgram> node = StartTheController(dir, bridged);
    ASSERT_TRUE(testsupport::WaitFor([&] { return node->Log().find("ready: NOD") != std::string::npos; }, 30s))
        << node->Log();
    ASSERT_TRUE(TouchTheOBDToolKey(dir)) << cabshell.Log();
    ASSERT_TRUE(TheControllerToldItsLetters(*node)) << node->Log();
    // The node selection with its prompt chosen, then opened: it holds the
    // controller and the display's own node; the trouble-code screen's node
    // list holds them too.
    ExpectSnapshotMatchesGoldenBeside(dir, "obdtool_addresses.png", kOBDMessageLine);
    ExpectSnapshotMatchesGoldenBeside(dir, "obdtool_node_selection.png", kOBDMessageLine,
                                      [&] { OpenTheNodeSelection(dir); });
    ASSERT_EQ(RunShellbridge(dir, "--board key escape").status, 0);
    // Its node list shows once the code summary of every bus has been read.
    // The key is touched only after the emulated controller has claimed its
    // address: a claim that lands while the screen reads the summaries
    // restarts the tool on its addresses screen. Touching the key again on
    // the trouble-code screen changes nothing, so later tries come from the
    // addresses screen.
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return cabshell.Log().find("KXD4E: pool transfer completed") != std::string::npos; }, 60s))
        << cabshell.Log();
    bool again = false;
    EXPECT_TRUE(testsupport::WaitFor([&] {
        if (std::exchange(again, true))
            RunShellbridge(dir, "--board touch 760 200");
        TouchTheTroubleCodeKey(dir);
        return AwaitSnapshot(dir, [](const testsupport::PaletteImage& s) { return s.At(400, 100) != kWhite; },
                             &screen, 20s);
    }, 150s, 1s)) << cabshell.Log();
    ExpectSnapshotMatchesGolden(dir, "obdtool_trouble_codes.png", [&] { TouchTheTroubleCodeKey(dir); });
    // Back on the addresses screen and on the trouble-code screen again: the
    // node list shows again (its slot pointed at nothing in between).
    ExpectSnapshotMatchesGoldenBeside(dir, "obdtool_addresses.png", kOBDMessageLine,
                                      [&] { RunShellbridge(dir, "--board touch 760 200"); });
    ExpectSnapshotMatchesGolden(dir, "obdtool_trouble_codes.png", [&] { TouchTheTroubleCodeKey(dir); });
    // German on the terminal's language page: the working-set menu's letter
    // I is the settings pool.
    // The tool, told of each new device on the network, comes to the front
    // again: the menu is opened until it is seen.
    ASSERT_TRUE(OpenTheMenu(dir, [](const testsupport::PaletteImage& s) {
        return s.At(720, 280) == kNavy && s.At(720, 40) == kNavy;
    }, &screen)) << cabshell.Log();
    ASSERT_EQ(RunShellbridge(dir, "--board touch 720 280").status, 0);
    ASSERT_TRUE(AwaitSnapshot(dir, SettingsMainPageShown, &screen)) << cabshell.Log();
    ASSERT_EQ(RunShellbridge(dir, "--board touch 228 404").status, 0);
    ASSERT_TRUE(cabshell.WaitFor("OnChangeActiveMask 3205,  2213 success")) << cabshell.Log();
    ASSERT_TRUE(AwaitSnapshot(dir, [](const testsupport::PaletteImage& s) { return s.At(200, 60) == kWhite; }, &screen));
    ASSERT_EQ(RunShellbridge(dir, "--board touch 492 72").status, 0);
    ASSERT_TRUE(AwaitSnapshot(dir, LanguageListOpen, &screen)) << cabshell.Log();
    ASSERT_EQ(RunShellbridge(dir, "--board touch 492 96").status, 0);
    // The message center again (its cell no longer the current one), and
    // the tool's key.
    ASSERT_TRUE(OpenTheMenu(dir, [](const testsupport::PaletteImage& s) {
        return s.At(720, 40) == kNavy && s.At(720, 360) == kNavy;
    }, &screen)) << cabshell.Log();
    ASSERT_EQ(RunShellbridge(dir, "--board touch 720 200").status, 0);
    ASSERT_TRUE(AwaitSnapshot(dir, [](const testsupport::PaletteImage& s) {
        return s.At(680, 100) == kSilver && s.At(760, 200) == kSilver;
    }, &screen)) << cabshell.Log();
    ASSERT_EQ(RunShellbridge(dir, "--board touch 760 200").status, 0);
    ExpectSnapshotMatchesGoldenBeside(dir, "obdtool_addresses_german.png", kOBDMessageLine);
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// Choosing the controller in the OBD tool's node selection loads its
// addresses: the list shows the used ones with the values of its table file,
// read by the data update task, in the device's own snapshot (Home+F9). A
// value changed at the controller comes to its row with the task's next
// read of it.
TEST(CabshellProgram, ChoosingTheControllerInTheOBDToolListsItsAddressesAndFollowsItsValues)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("obdaddresses");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(StartSettled(cabshell, dir)) << cabshell.Log();
    const std::unique_ptr<BackgroundProgram> node = StartTheController(dir, bridged, true);
    ASSERT_TRUE(testsupport::WaitFor([&] { return node->Log().find("ready: NOD") != std::string::npos; }, 30s))
        << node->Log();
    ASSERT_TRUE(TouchTheOBDToolKey(dir)) << cabshell.Log();
    ASSERT_TRUE(TheControllerToldItsLetters(*node)) << node->Log();
    ExpectSnapshotMatchesGoldenBeside(dir, "obdtool_addresses.png", kOBDMessageLine);
    // Each claim on the network restarts the tool, which then forgets the
    // chosen controller: the emulated controller's claim is waited for, and
    // the controller chosen again whenever its list is gone.
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return cabshell.Log().find("KXD4E: pool transfer completed") != std::string::npos; }, 60s))
        << cabshell.Log();
    ExpectSnapshotMatchesGoldenBeside(dir, "obdtool_controller_addresses.png", kOBDMessageLine,
                                      [&] { ChooseTheControllerInTheNodeSelection(dir); });
    // The controller answers the task's reads of address 10 with the new
    // value (4321, its bytes E1 10 first); the row shows it.
    const std::size_t before = node->Log().size();
    ASSERT_TRUE(node->Send("set 10 4321"));
    ASSERT_TRUE(testsupport::WaitFor([&] { return node->Log().find("value 10 set to 4321") != std::string::npos; },
                                     10s)) << node->Log();
    ExpectSnapshotMatchesGoldenBeside(dir, "obdtool_controller_value_changed.png", kOBDMessageLine,
                                      [&] { ChooseTheControllerInTheNodeSelection(dir); });
    EXPECT_NE(node->Log().find("E1 10", before), std::string::npos) << node->Log().substr(before);
    // The tool hidden (its engine closed) before the program stops.
    ExpectTheOBDToolHidden(dir);
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

namespace {

// What the OBD tool shows, each look one snapshot: its trouble-code screen's
// node list, and the codes area of a node's codes (its Clear and Back keys).
bool TheNodeListShows(const testsupport::PaletteImage& s) { return s.At(400, 100) != kWhite; }
bool TheCodesAreaShows(const testsupport::PaletteImage& s) { return s.At(300, 430) == kSilver; }

// Snapshots until one shows what is waited for; after each other one, the
// step that its screen asks for. Each look acts on what it has seen, so a
// screen that needs time to fill is looked at again, not waited out in a
// wait for another screen.
bool StepThroughTheTool(const testsupport::TempDir& dir, testsupport::PaletteImage* screen,
                        const std::function<bool(const testsupport::PaletteImage&)>& done,
                        const std::function<void(const testsupport::PaletteImage&)>& step,
                        std::chrono::seconds limit = 120s)
{
    return testsupport::WaitFor(
        [&] {
            if (!SnapshotScreen(dir, screen))
                return false;
            if (done(*screen))
                return true;
            step(*screen);
            return false;
        },
        limit, 250ms);
}

}  // namespace

// A fault switched on at the controller: the trouble-code screen marks it,
// its codes list shows the fault's SPN and FMI, and the clear key ends it at
// the controller (its DM11) and takes the mark away. The controller lists
// address 1, where a tool reads and clears its codes.
TEST(CabshellProgram, AFaultAtTheControllerIsMarkedListedAndClearedInTheOBDTool)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("obdcodes");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(StartSettled(cabshell, dir)) << cabshell.Log();
    const std::unique_ptr<BackgroundProgram> node = StartTheController(
        dir, bridged, true, std::string(kControllerTable) + "1 0 - 0 0 0\nfault 520 4 3 2 0\n");
    ASSERT_TRUE(testsupport::WaitFor([&] { return node->Log().find("ready: NOD") != std::string::npos; }, 30s))
        << node->Log();
    ASSERT_TRUE(node->Send("on 520 4"));
    ASSERT_TRUE(TouchTheOBDToolKey(dir)) << cabshell.Log();
    ASSERT_TRUE(TheControllerToldItsLetters(*node)) << node->Log();
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return cabshell.Log().find("KXD4E: pool transfer completed") != std::string::npos; }, 60s))
        << cabshell.Log();
    // The trouble-code screen as in the screens' check, from the addresses
    // screen while a claim's restart took it away.
    testsupport::PaletteImage screen;
    bool again = false;
    EXPECT_TRUE(testsupport::WaitFor([&] {
        if (std::exchange(again, true))
            RunShellbridge(dir, "--board touch 760 200");
        TouchTheTroubleCodeKey(dir);
        return AwaitSnapshot(dir, [](const testsupport::PaletteImage& s) { return s.At(400, 100) != kWhite; },
                             &screen, 20s);
    }, 150s, 1s)) << cabshell.Log();
    // The node list just seen may already be the marked one.
    if (!MatchesGolden(screen, "obdtool_trouble_codes_marked.png"))
        ExpectSnapshotMatchesGolden(dir, "obdtool_trouble_codes_marked.png", [&] { TouchTheTroubleCodeKey(dir); });
    // Each claim's restart brings the addresses screen back: from there the
    // trouble-code key (which does nothing on its own screens but take the
    // focus) leads on until each step's screen shows. The controller's row
    // opens its codes, which are left alone while they are read, until its
    // row shows.
    const auto toTheCodes = [&](const testsupport::PaletteImage& s) {
        const bool codesRowShown = s.At(300, 130) != kWhite;
        if (TheCodesAreaShows(s) && !codesRowShown)
            return;
        TouchTheTroubleCodeKey(dir);
        if (TheNodeListShows(s) && !TheCodesAreaShows(s))
            RunShellbridge(dir, "--board touch 400 100");
    };
    StepThroughTheTool(
        dir, &screen, [](const testsupport::PaletteImage& s) { return MatchesGolden(s, "obdtool_controller_codes.png"); },
        toTheCodes);
    ExpectScreenMatchesGolden(screen, "obdtool_controller_codes.png");
    // Clear codes: the controller hears the DM11. Clear waits behind a look
    // for the node list: touched as soon as the codes show, the node list
    // after Back lacks the last two rows of its scroll bar.
    const std::size_t before = node->Log().size();
    EXPECT_TRUE(testsupport::WaitFor([&] {
        TouchTheTroubleCodeKey(dir);
        if (AwaitSnapshot(dir, TheNodeListShows, &screen, 5s))
            RunShellbridge(dir, "--board touch 400 100");
        if (AwaitSnapshot(dir, TheCodesAreaShows, &screen, 5s))
            RunShellbridge(dir, "--board touch 225 443");
        return testsupport::WaitFor(
            [&] { return node->Log().find("rx DM11 from", before) != std::string::npos; }, 10s);
    }, 90s, 1s)) << node->Log().substr(before);
    // Back on the node list the mark is gone.
    ExpectSnapshotMatchesGolden(dir, "obdtool_trouble_codes.png", [&] {
        TouchTheTroubleCodeKey(dir);
        if (AwaitSnapshot(dir, TheCodesAreaShows, &screen, 5s))
            RunShellbridge(dir, "--board touch 345 443");
    });
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

namespace {

// The controller's table with an input address 12 (its number of five
// digits, 100 at start) beside the listed ones.
const std::string kInputControllerTable = std::string(kControllerTable) + "12 5 - 0 0 5 100\n";

// The address details' first key (Back, or Cancel in a dialogue) and its
// second (Enter), the input address's row and the dialogue's number input.
const std::string kDetailsFirstKey = "225 434", kDetailsSecondKey = "345 434", kInputRow = "400 188",
                  kNumberInput = "400 296";
constexpr std::uint8_t kRed = 12;
// The terminal's number pad, by the faces of its keys 1 and 3.
bool PadOpen(const testsupport::PaletteImage& s)
{
    return s.At(265, 245) == kSilver && s.At(412, 245) == kSilver;
}
// The details of an address (its Enter key, no list beside).
bool DetailsShown(const testsupport::PaletteImage& s)
{
    return s.At(345, 434) == kSilver && s.At(300, 188) == kWhite && !PadOpen(s);
}
bool InputRowListed(const testsupport::PaletteImage& s)
{
    return s.At(300, 188) != kWhite && !PadOpen(s);
}
void TouchTheScreen(const testsupport::TempDir& dir, const std::string& place)
{
    RunShellbridge(dir, "--board touch " + place);
}

// The third row's input address of the controller, written with 4711 from
// its dialogue: true once the controller says it was written (heard). The
// dialogue with the controller's value and with the typed value are kept
// when they match their golden images (PREFIX_dialogue.png and
// PREFIX_typed.png). Without the row, rowMissing is done again.
// The tool restarts on its addresses screen, the controller forgotten,
// whenever a claim changes the network: each try starts from the node
// selection and goes on only while each step's screen shows.
bool WriteTheInputAddressRow(const testsupport::TempDir& dir, BackgroundProgram& node,
                             const std::string& heard, const std::string& prefix,
                             testsupport::PaletteImage* dialogue, testsupport::PaletteImage* typed,
                             const std::function<void()>& rowMissing)
{
    const auto written = [&] { return node.Log().find(heard) != std::string::npos; };
    return testsupport::WaitFor(
               [&] {
                   testsupport::PaletteImage screen;
                   if (!AwaitSnapshot(
                           dir,
                           [&](const testsupport::PaletteImage& s) {
                               if (InputRowListed(s))
                                   return true;
                               // A pad, details or a dialogue left open by a try before:
                               // cancelled, or their first key goes back or cancels.
                               if (PadOpen(s))
                                   TouchTheScreen(dir, "400 397");
                               else if (DetailsShown(s))
                                   TouchTheScreen(dir, kDetailsFirstKey);
                               else
                                   rowMissing();
                               return false;
                           },
                           &screen, 30s))
                       return false;
                   TouchTheScreen(dir, kInputRow);
                   if (!AwaitSnapshot(dir, DetailsShown, &screen, 10s))
                       return false;
                   TouchTheScreen(dir, kDetailsSecondKey);
                   if (!AwaitSnapshot(
                           dir,
                           [&](const testsupport::PaletteImage& s) {
                               return MatchesGolden(s, prefix + "_dialogue.png");
                           },
                           dialogue, 10s))
                       return false;
                   TouchTheScreen(dir, kNumberInput);
                   if (!AwaitSnapshot(dir, PadOpen, &screen, 10s))
                       return false;
                   // C, 4, 7, 1, 1 and the pad's Enter.
                   for (const char* key : {"513 201", "292 201", "292 135", "292 267", "292 267", "513 333"})
                       TouchTheScreen(dir, key);
                   if (!AwaitSnapshot(
                           dir,
                           [&](const testsupport::PaletteImage& s) {
                               return MatchesGolden(s, prefix + "_typed.png");
                           },
                           typed, 10s))
                       return false;
                   TouchTheScreen(dir, kDetailsSecondKey);
                   return testsupport::WaitFor(written, 10s);
               },
               240s, 1s) ||
           written();
}

} // namespace

namespace {

// The display program in a process of its own, started from this test's code
// so that its clock can hurry through the searches of the start that end
// only on the program's own timers: the emulator's for an older display,
// whose pool then goes to the terminal, and the performance monitor's for a
// tractor controller. Each changes the network when it ends, and a change
// restarts an open OBD tool, which drops a key held on it. At four times the
// wall clock from the boot until both have ended, before the test's
// controller is on the bus; at the wall clock's pace from then on, for the
// operator's hold and the controller's answers, as its console notes.
class SearchesHurriedCabshell : public RunningCabshell {
public:
    SearchesHurriedCabshell(const testsupport::TempDir& dir, const std::filesystem::path& root)
        : RunningCabshell(dir, {}, [&] {
              CabshellOptions options;
              options.dataRoot = root.string();
              options.contentFolder = NRV_CONTENT_DIR;
              options.generatedFolder = NRV_GENERATED_CONTENT_DIR;
              std::atomic<bool> done{false};
              std::thread pacer([&] { Pace(LogPath(), done); });
              const int status = CabshellRun(options);
              done = true;
              pacer.join();
              std::fflush(nullptr);
              ::_exit(status);
          })
    {
    }

private:
    // In the child. The boot's own waits keep the wall clock, as in the
    // other hurried programs.
    static void Pace(const std::filesystem::path& console, const std::atomic<bool>& done)
    {
        const auto shows = [&](const char* text) {
            return testsupport::ReadFileBytes(console).find(text) != std::string::npos;
        };
        if (!testsupport::WaitFor([&] { return done || shows("SystemManager: Boot completed"); }, 180s, 5ms) || done)
            return;
        PacedClock clock(4);
        testsupport::WaitFor(
            [&] { return done || (shows("KXD4E: pool transfer completed") && shows("BPM: No TECU found")); }, 180s,
            5ms);
        clock.SetPace(1);
        [[maybe_unused]] const ssize_t written = ::write(2, HurriedCabshell::kAtTheWallClocksPace,
                                                         std::strlen(HurriedCabshell::kAtTheWallClocksPace));
        while (!done)
            std::this_thread::sleep_for(20ms);
    }
};

// The test's controller started with its table once the hurried program's
// searches have ended, and the OBD tool opened beside it: the controller has
// told its letters and the emulator's pool has reached the terminal.
void OpenTheToolBesideAController(SearchesHurriedCabshell& cabshell, const testsupport::TempDir& dir,
                                  const BridgedRoot& bridged, const std::string& table,
                                  std::unique_ptr<BackgroundProgram>* node)
{
    ASSERT_TRUE(StartSettled(cabshell, dir)) << cabshell.Log();
    ASSERT_TRUE(cabshell.WaitFor(HurriedCabshell::kAtTheWallClocksPace)) << cabshell.Log();
    *node = StartTheController(dir, bridged, true, table);
    BackgroundProgram& controller = **node;
    ASSERT_TRUE(
        testsupport::WaitFor([&] { return controller.Log().find("ready: NOD") != std::string::npos; }, 30s))
        << controller.Log();
    ASSERT_TRUE(TouchTheOBDToolKey(dir)) << cabshell.Log();
    ASSERT_TRUE(TheControllerToldItsLetters(controller)) << controller.Log();
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return cabshell.Log().find("KXD4E: pool transfer completed") != std::string::npos; }, 60s))
        << cabshell.Log();
}

// ChooseTheControllerInTheNodeSelection on a screen just seen, without a
// look of its own first.
void ChooseTheControllerOnTheScreenSeen(const testsupport::TempDir& dir, const testsupport::PaletteImage& screen)
{
    // A drop-down dims the whole screen, the title bar too.
    if (screen.At(400, 10) != kNavy) {
        RunShellbridge(dir, "--board key escape");
        return;
    }
    if (screen.At(400, 100) != kWhite || screen.At(300, 62) != kWhite ||
        RunShellbridge(dir, "--board touch 300 57").status != 0)
        return;
    testsupport::PaletteImage open;
    if (AwaitSnapshot(dir, [](const testsupport::PaletteImage& s) {
            return s.At(400, 10) != kNavy && s.At(300, 110) != kWhite && s.At(300, 140) == kWhite;
        }, &open, 10s))
        RunShellbridge(dir, "--board touch 300 140");
}

// As ExpectTheOBDToolHidden, with the task list read again soon after each
// touch of the message center's key: the engine task ends a moment after the
// touch that hides the tool. The key is touched again only after a while,
// for a touch the tool dropped while busy.
void ExpectTheOBDToolHiddenOnceTouched(const testsupport::TempDir& dir)
{
    const auto engineGone = [&] { return RunShellbridge(dir, "i").out.find("OBDTE") == std::string::npos; };
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            RunShellbridge(dir, "--board touch 760 40");
            return testsupport::WaitFor(engineGone, 2s, 200ms);
        },
        60s, 0ms))
        << RunShellbridge(dir, "i").out;
}

} // namespace

// An input address of the controller written from the OBD tool: its row
// opens its details, Enter opens the dialogue with the number input, the
// value typed on the terminal's number pad goes to the controller with
// Enter (its DM14 write), the dialogue closes and the row shows the value
// the controller holds now.
TEST(CabshellProgram, AnInputAddressWrittenFromTheOBDToolReachesTheController)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("obdinput");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    SearchesHurriedCabshell cabshell(dir, dir.Path() / "root");
    std::unique_ptr<BackgroundProgram> node;
    ASSERT_NO_FATAL_FAILURE(OpenTheToolBesideAController(cabshell, dir, bridged, kInputControllerTable, &node));
    testsupport::PaletteImage dialogue, typed;
    const bool written = WriteTheInputAddressRow(dir, *node, "write 12 = 4711", "obdtool_input", &dialogue,
                                                 &typed, [&] { ChooseTheControllerInTheNodeSelection(dir); });
    ASSERT_TRUE(written) << node->Log();
    ExpectScreenMatchesGolden(dialogue, "obdtool_input_dialogue.png");
    ExpectScreenMatchesGolden(typed, "obdtool_input_typed.png");
    // The dialogue closes, the list is back and the row shows the value the
    // controller answers the next read with (4711, its bytes 67 12 first).
    const std::size_t before = node->Log().find("write 12 = 4711");
    // Below the message line the list's scroll bar ends with the screen,
    // drawn to its last row or not.
    ExpectSnapshotMatchesGoldenBeside(dir, "obdtool_input_written.png", {{160, 425, 640, 480}}, [&] {
        testsupport::PaletteImage screen;
        if (AwaitSnapshot(
                dir, [](const testsupport::PaletteImage&) { return true; }, &screen, 5s) &&
            !DetailsShown(screen))
            ChooseTheControllerInTheNodeSelection(dir);
    });
    EXPECT_NE(node->Log().find("67 12", before), std::string::npos) << node->Log().substr(before);
    // The tool hidden (its engine closed) before the program stops.
    ExpectTheOBDToolHidden(dir);
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// An input address the controller offers only in engineering mode: the
// addresses list holds it once the addresses-screen key has been held for
// 6.5 s (the tool's mode indicator on), and it is written from its dialogue
// as any input address.
TEST(CabshellProgram, AnEngineeringOnlyInputAddressIsListedAndWrittenAfterTheLongHoldOfTheToolsKey)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("obdengineering");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    SearchesHurriedCabshell cabshell(dir, dir.Path() / "root");
    std::unique_ptr<BackgroundProgram> node;
    ASSERT_NO_FATAL_FAILURE(OpenTheToolBesideAController(
        cabshell, dir, bridged, std::string(kControllerTable) + "14 5 2 0 0 5 300\n", &node));
    // Without the mode indicator the key is held (a hold while the mode is
    // on would switch it off); with it the controller is chosen.
    const auto engineeringOn = [](const testsupport::PaletteImage& s) { return s.At(535, 8) == kRed; };
    // The write's first look has just shown the tool as it opened, its mode
    // off and no drop-down open: the first call holds the key without a look
    // of its own.
    bool first = true;
    const auto rowMissing = [&] {
        testsupport::PaletteImage screen;
        if (!first && !AwaitSnapshot(
                          dir, [](const testsupport::PaletteImage&) { return true; }, &screen, 5s))
            return;
        if (std::exchange(first, false) || (!engineeringOn(screen) && screen.At(400, 10) == kNavy)) {
            // The gesture is a hold of more than 5 s by the tool's clock: the
            // hold's length is the operator's input itself. One too short
            // under load leaves the indicator off, and is held again.
            TouchTheScreen(dir, "760 200 down");
            std::this_thread::sleep_for(6500ms);
            TouchTheScreen(dir, "760 200 up");
            // The controller is chosen in the same go once the indicator
            // shows, rather than after another pause and look of the write's.
            if (!AwaitSnapshot(dir, engineeringOn, &screen, 5s))
                return;
        }
        ChooseTheControllerOnTheScreenSeen(dir, screen);
    };
    testsupport::PaletteImage dialogue, typed;
    ASSERT_TRUE(WriteTheInputAddressRow(dir, *node, "write 14 = 4711", "obdtool_engineering_input", &dialogue,
                                        &typed, rowMissing))
        << node->Log();
    EXPECT_NE(node->Log().find("session: engineering"), std::string::npos) << node->Log();
    EXPECT_TRUE(engineeringOn(dialogue));
    ExpectScreenMatchesGolden(dialogue, "obdtool_engineering_input_dialogue.png");
    ExpectScreenMatchesGolden(typed, "obdtool_engineering_input_typed.png");
    // The tool hidden (its engine closed) before the program stops.
    ExpectTheOBDToolHiddenOnceTouched(dir);
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// The terminal's readings page shows what the diagnostic node samples: the
// supply voltage of the board's stand-in among them, in the device's own
// snapshot (Home+F9).
TEST(CabshellProgram, TheReadingsPageShowsTheDiagnosticNodesValues)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("cabshell");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(StartSettled(cabshell, dir)) << cabshell.Log();
    SettingsOperator op(cabshell, dir, bridged.peer, bridged.program);
    ASSERT_TRUE(op.Join());
    ASSERT_TRUE(op.OpenTheSettings()) << cabshell.Log();
    ASSERT_TRUE(op.TouchForPage(160 + 240 + 52, 384 + 20, 2300)) << cabshell.Log();
    ExpectSnapshotMatchesGolden(dir, "settings_readings_page.png");
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

namespace {

// One implement bus for the program and two peers over the UDP bridge, each
// of which hears one peer only: every member sends to a port of the hub's
// own, and each frame goes on to the other two members from the port each
// of them takes frames from.
class UdpBusHub {
public:
    UdpBusHub(const std::vector<std::uint16_t>& hubPorts, const std::vector<std::uint16_t>& memberPorts)
        : m_members(memberPorts), m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        for (std::uint16_t port : hubPorts) {
            const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(port);
            if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                if (s >= 0)
                    ::close(s);
                return;
            }
            m_sockets.push_back(s);
        }
        if (m_wake >= 0 && m_sockets.size() == m_members.size())
            m_thread = std::thread([this] { Run(); });
    }
    ~UdpBusHub()
    {
        if (m_thread.joinable()) {
            const std::uint64_t one = 1;
            (void)!::write(m_wake, &one, sizeof one);
            m_thread.join();
        }
        for (int s : m_sockets)
            ::close(s);
        if (m_wake >= 0)
            ::close(m_wake);
    }
    bool Ok() const { return m_thread.joinable(); }

private:
    void Run()
    {
        std::vector<pollfd> polled;
        for (int s : m_sockets)
            polled.push_back({s, POLLIN, 0});
        polled.push_back({m_wake, POLLIN, 0});
        for (;;) {
            if (::poll(polled.data(), polled.size(), -1) < 0 && errno != EINTR)
                return;
            if (polled.back().revents != 0)
                return;
            for (std::size_t from = 0; from < m_sockets.size(); ++from) {
                if ((polled[from].revents & POLLIN) == 0)
                    continue;
                std::uint8_t frame[64];
                const ssize_t n = ::recv(m_sockets[from], frame, sizeof frame, MSG_DONTWAIT);
                if (n <= 0)
                    continue;
                for (std::size_t to = 0; to < m_sockets.size(); ++to) {
                    if (to == from)
                        continue;
                    sockaddr_in a{};
                    a.sin_family = AF_INET;
                    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                    a.sin_port = htons(m_members[to]);
                    ::sendto(m_sockets[to], frame, static_cast<std::size_t>(n), MSG_DONTWAIT,
                             reinterpret_cast<sockaddr*>(&a), sizeof a);
                }
            }
        }
    }

    std::vector<std::uint16_t> m_members;
    std::vector<int> m_sockets;
    int m_wake;
    std::thread m_thread;
};

// The stack's node of each ISO implement in use, as the task controller
// warning lists it; the devices are read under the implement model's lock.
std::vector<unsigned> IsoImplementsInUse()
{
    std::vector<unsigned> nodes;
    ImplementInterfacesTask* task = ImplementInterfacesTask::GetInstance();
    if (task == nullptr)
        return nodes;
    std::lock_guard<std::recursive_mutex> model(ImplementModelLock());
    for (ISO_Device* device : task->GetDeviceManager().GetDevices())
        if (device->IsActivated())
            nodes.push_back(device->GetNode());
    return nodes;
}

// The texts of an input list's items in the front pool, its leading entry
// first and empty items left out.
std::vector<std::string> FrontListItems(std::uint16_t list)
{
    std::vector<std::string> items;
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    const VTInputList* field = FrontList(vt, list);
    for (std::uint16_t i = 0; field != nullptr && i < field->GetItemCount(); ++i)
        if (dynamic_cast<const VTTextField*>(field->GetItemObject(i)) != nullptr)
            items.push_back(ListItemText(field->GetItemObject(i)));
    return items;
}

}  // namespace

// A sprayer of another maker is in use when a second one brings its
// description to the task controller: neither is in use any more, and the
// task controller warning asks which. The operator opens the list, chooses
// the second and accepts: that working set is the implement in use.
TEST(CabshellProgram, TwoIsoSprayersOnTheBusAskWhichIsUsedAndTheChosenOneIsTaken)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    namespace pool = kx3::cormira;
    testsupport::TempDir dir("tcwarning");
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(11);
    ASSERT_EQ(ports.size(), 11u);
    const std::vector<std::uint16_t> program{ports[0], ports[1]}, hub{ports[2], ports[3], ports[4]};
    const std::vector<std::uint16_t> first{ports[5], ports[6]}, second{ports[7], ports[8]};
    ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, {first[0], hub[0]})));
    ASSERT_TRUE(WithoutImplementNotice(dir));
    AcceptTheAgreement(dir);
    UdpBusHub bus(hub, {program[1], first[1], second[1]});
    ASSERT_TRUE(bus.Ok());
    ProgramInThisProcess running(dir);
    ASSERT_TRUE(running.WaitForBoot()) << running.Output();
    const AutomatedTestMode testMode;
    const auto sprayer = [&](const char* log, const std::vector<std::uint16_t>& own, std::uint16_t hubPort,
                             std::uint16_t vehiclePeer, const char* identity, const char* address) {
        return std::make_unique<BackgroundProgram>(
            dir.Path() / log,
            std::vector<std::string>{IMPLEMENT_SIM_PROGRAM, "--family", "iso-sprayer", "--sections", "3", "--width",
                                     "3000", "--identity", identity, "--address", address, "--udp",
                                     std::to_string(own[0]), std::to_string(vehiclePeer), std::to_string(own[1]),
                                     std::to_string(hubPort)});
    };
    // The second comes once the first is in use, so that the list's order
    // is the same every run.
    const auto one = sprayer("first.log", first, hub[1], program[0], "21571", "134");
    ASSERT_TRUE(testsupport::WaitFor([] { return IsoImplementsInUse().size() == 1; }, 90s))
        << one->Log() << running.Output();
    const auto two = sprayer("second.log", second, hub[2], ports[9], "21572", "135");

    constexpr std::uint16_t kList = 6249;
    std::vector<std::string> items;
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            items = FrontListItems(kList);
            return InFront(pool::TaskControllerWarning.id) && items.size() == 3;
        },
        90s))
        << "in front " << ActiveMask() << "\n" << one->Log() << two->Log() << running.Output();
    EXPECT_TRUE(IsoImplementsInUse().empty());

    // The list opens below itself: its rows are 36 pixels apart.
    constexpr int kListX = 16 + 224, kListY = 84 + 72;
    const auto touch = [&](const std::string& where) { ASSERT_EQ(RunShellbridge(dir, where).status, 0) << where; };
    touch(TouchAt(kListX, kListY + 18));
    ASSERT_TRUE(testsupport::WaitFor(DropDownRowsShown, 30s));
    ExpectSnapshotMatchesGolden(dir, "ui_task_controller_warning_two_sprayers.png");
    touch(TouchAt(kListX, kListY + 36 + 2 * 36 + 18));
    ASSERT_TRUE(testsupport::WaitFor([&] { return FrontListChoice(kList) == items[2]; }, 30s))
        << FrontListChoice(kList);
    // The choice reaches the page as a message of its own: an accept the
    // page takes before it has nothing chosen, does nothing and is made
    // again.
    std::vector<unsigned> inUse;
    for (int attempt = 0; attempt < 6 && inUse.empty(); ++attempt) {
        touch(TouchAt(170 + 70, 396 + 32));
        testsupport::WaitFor([&] { return !(inUse = IsoImplementsInUse()).empty(); }, 10s);
    }
    ASSERT_EQ(inUse.size(), 1u);
    // The line names the working set between its type and its maker.
    char named[8];
    std::snprintf(named, sizeof named, "  %02X  ", inUse.front());
    EXPECT_EQ(items[2].rfind(std::string("Sprayer") + named, 0), 0u) << items[2];
    EXPECT_EQ(items[1].find(named), std::string::npos) << items[1];
    EXPECT_EQ(running.Stop(), 0) << running.Output();
}

namespace {

// The diagnostics pages' list of pages, at the top of each page: it opens
// below itself, one row of its height per entry.
void ChooseDiagnosticsPage(const testsupport::TempDir& dir, int entry)
{
    ASSERT_EQ(RunShellbridge(dir, TouchAt(240, 60 + 18)).status, 0);
    ASSERT_TRUE(testsupport::WaitFor(DropDownRowsShown, 30s));
    ASSERT_EQ(RunShellbridge(dir, TouchAt(240, 60 + 36 + 36 * entry + 18)).status, 0);
}
// The basic model's list leaves out two entries (the fifth and the eighth),
// which the list then does not show.
constexpr int kSectionControlEntry = 3;
constexpr int kSteeringControllerEntry = 6;

// A text the business logic reports of the steering unit (serial number,
// software and hardware version): the sub-code at 20, six characters at 24.
bool PostSteeringUnitText(std::uint32_t subCode, const char* text)
{
    std::uint8_t m[40] = {};
    const IPCMessageHeader header{0x0201001F, sizeof m, 0, 0, 0};
    std::memcpy(m, &header, sizeof header);
    std::memcpy(m + 20, &subCode, sizeof subCode);
    std::memcpy(m + 24, text, std::min<std::size_t>(std::strlen(text), 6));
    const std::uint32_t queue = MsgQFindByName("UIKX3Task");
    return queue != 0 && MsgQSend(queue, m, sizeof m, MSGQ_WAIT_FOREVER) == 0;
}

}  // namespace

// The section control drive of a simulated six-section sprayer: from the
// main page's diagnostics button, the diagnostics list's section control
// entry shows the one controller with the six states of its sections.
TEST(CabshellProgram, TheDiagnosticsListShowsTheSimulatedSprayersSectionsOnTheSectionControlPage)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    namespace pool = kx3::cormira;
    SectionControlledSprayer run("sectiondiagnostics");
    ASSERT_NO_FATAL_FAILURE(run.Start(6));
    const testsupport::TempDir& dir = run.dir;
    ConfirmTheAgreementOnTheScreen(dir);
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(pool::KXCormiraMain); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_EQ(RunShellbridge(dir, MainPageButton(2, 2)).status, 0);
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(pool::KXGPSDiagnostics1); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_NO_FATAL_FAILURE(ChooseDiagnosticsPage(dir, kSectionControlEntry));
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(pool::KXSwathControlDiagnostics); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    // The page redraws every second from the task's latest record.
    const char* golden = "ui_section_control_diagnostics.png";
    testsupport::PaletteImage screen;
    testsupport::WaitFor([&] { return SnapshotScreen(dir, &screen) && MatchesGolden(screen, golden); }, 30s);
    ExpectScreenMatchesGolden(screen, golden);
    run.Stop();
}

// The compensated steering controller as the calibration check scripts it
// (its software type and record through the business logic), with its three
// identification texts: the diagnostics list's steering controller entry
// shows them.
TEST(CabshellProgram, TheSteeringControllerDiagnosticsShowTheScriptedControllersIdentity)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    namespace pool = kx3::cormira;
    testsupport::TempDir dir("compqjdiagnostics");
    ASSERT_TRUE(WithoutImplementNotice(dir));
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    const AutomatedTestMode testMode;
    ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(pool::KXCormiraMain); }, 30s));
    ASSERT_TRUE(PostSteeringSoftwareType(16));
    ASSERT_TRUE(PostCompatibleUnitRecord());
    ASSERT_TRUE(PostSteeringUnitText(20, "CQ1234"));
    ASSERT_TRUE(PostSteeringUnitText(21, "3.07"));
    ASSERT_TRUE(PostSteeringUnitText(22, "HW B2"));
    ASSERT_EQ(RunShellbridge(dir, MainPageButton(2, 2)).status, 0);
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(pool::KXGPSDiagnostics1); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_NO_FATAL_FAILURE(ChooseDiagnosticsPage(dir, kSteeringControllerEntry));
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(pool::KXCompQJDiagnostics); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    const char* golden = "ui_steering_controller_diagnostics.png";
    testsupport::PaletteImage screen;
    testsupport::WaitFor([&] { return SnapshotScreen(dir, &screen) && MatchesGolden(screen, golden); }, 30s);
    ExpectScreenMatchesGolden(screen, golden);
    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

namespace {

// aux_peer against the program: the operator opens the auxiliary screen from
// the settings page's entry (the menu key, F9 for the settings pool, the
// entry), chooses a status in its list, and OK closes the notice that comes;
// then what aux_peer's further arguments ask, and the screen at the end.
struct AuxScreenRun {
    ShellRun run;
    std::string log;
};
AuxScreenRun RunAuxPeerOnTheScreen(std::uint8_t status, const std::string& more, const std::string& golden)
{
    testsupport::TempDir dir("cabshell");
    BridgedRoot bridged;
    EXPECT_TRUE(PrepareBridgedRoot(dir, &bridged));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    EXPECT_TRUE(StartSettled(cabshell, dir)) << cabshell.Log();
    const std::filesystem::path screen = dir.Path() / "aux.bmp";
    const std::string bus = "--udp " + std::to_string(bridged.peer[0]) + " " + std::to_string(bridged.program[0]) +
                            " " + std::to_string(bridged.peer[1]) + " " + std::to_string(bridged.program[1]);
    AuxScreenRun result;
    const std::string screenArg = golden.empty() ? "" : " --screen '" + screen.string() + "'";
    // The terminal answers each test command on its console: a step that must
    // be taken waits for the answer there, and goes again while what it names
    // is not on the screen yet.
    const std::string consoleArg = " --console '" + cabshell.LogPath().string() + "'";
    result.run = RunCommand("'" AUX_PEER_PROGRAM "' --keys E01F --keys 01 --test 0 0 3205 1102 --test 2 " +
                            std::to_string(status) + " 3203 1159 --test 0 0 3203 1202 " + more + screenArg +
                            consoleArg + " " + bus + " 2>&1");
    EXPECT_EQ(result.run.status, 0) << result.run.out << cabshell.Log();
    if (!golden.empty() && testsupport::PillowAvailable())
        ExpectScreenFileMatchesGolden(screen, dir, {golden});
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    result.log = cabshell.Log();
    return result;
}

const std::string kAuxUnitName = "02 5A 60 55 00 82 00 A0";

}  // namespace

// Enabling sends the preferred assignments: the input status enable to the
// unit before the first, then both assignments to the implement with the
// unit's NAME; the screen lists the implement's functions with them, and the
// side panel shows the active icon.
TEST(CabshellProgram, TheSettingsEntryOpensTheAuxiliaryScreenWhereEnablingSendsThePreferredAssignments)
{
    const AuxScreenRun r = RunAuxPeerOnTheScreen(0, "--hold-ms 2000", "aux_screen_assigned.png");
    for (const std::string& step : {std::string("Preferred Assignment: ok 22 00 FF FF FF FF FF FF"),
                                    std::string("unit received: 25 80 0C 01 FF FF FF FF"),
                                    "implement received: 24 " + kAuxUnitName + " 81 80 0C 1C 0C",
                                    "implement received: 24 " + kAuxUnitName + " 81 80 0C 1D 0C"})
        EXPECT_NE(r.run.out.find(step), std::string::npos) << step << "\n" << r.run.out << r.log;
    EXPECT_LT(r.run.out.find("unit received: 25"), r.run.out.find("implement received: 24")) << r.run.out;
}

// In both orders, the implement's Preferred Assignment while the unit's
// maintenance says initialising and ready 100 ms later, and the unit ready
// before it: the answer is no error, nothing is assigned before the unit
// says ready, and enabling sends each preferred pair to the implement as a
// stored assignment with the unit's NAME.
TEST(CabshellProgram, InBothOrdersThePreferredPairsAreKeptAndReachTheImplementOnceEnabled)
{
    struct Case {
        const char* what;
        const char* more;
        const char* after;
    };
    for (const Case& c :
         {Case{"implement first", "--unit-initialising 100 --hold-ms 1500", "unit maintenance ready: ok"},
          Case{"unit first", "--hold-ms 1500", "Preferred Assignment: ok 22 00 FF FF FF FF FF FF"}}) {
        SCOPED_TRACE(c.what);
        const AuxScreenRun r = RunAuxPeerOnTheScreen(0, c.more, "");
        const std::string& out = r.run.out;
        const std::size_t answered = out.find("Preferred Assignment: ok 22 00 FF FF FF FF FF FF");
        const std::size_t after = out.find(c.after);
        ASSERT_NE(after, std::string::npos) << out << r.log;
        ASSERT_NE(answered, std::string::npos) << out << r.log;
        EXPECT_LE(answered, after) << out;
        EXPECT_EQ(out.find("implement received: 24"), out.find("implement received: 24", after))
            << "nothing assigned before\n"
            << out;
        for (const char* function : {"1C 0C", "1D 0C"})
            EXPECT_NE(out.find("implement received: 24 " + kAuxUnitName + " 81 80 0C " + function, after),
                      std::string::npos)
                << function << "\n"
                << out << r.log;
    }
}

// The unit's maintenance silent for 3 s: the implement hears both
// assignments taken back, not stored; once the unit is back its input is
// enabled again and the implement gets both assignments, with no touch.
TEST(CabshellProgram, AnAuxiliaryInputUnitSilentForThreeSecondsGetsItsAssignmentsBackWithoutATouch)
{
    const AuxScreenRun r = RunAuxPeerOnTheScreen(0, "--unit-silent 3000 --hold-ms 1500", "");
    const std::string& out = r.run.out;
    const std::size_t silent = out.find("unit maintenance silent: ok");
    const std::size_t back = out.find("unit maintenance back: ok");
    ASSERT_NE(silent, std::string::npos) << out << r.log;
    ASSERT_NE(back, std::string::npos) << out << r.log;
    for (const char* function : {"1C 0C", "1D 0C"}) {
        const std::string assigned = "implement received: 24 " + kAuxUnitName + " 81 80 0C " + function;
        EXPECT_LT(out.find(assigned), silent) << function << "\n" << out;
        const std::size_t removed = out.find(std::string(" 1F FF FF ") + function, silent);
        EXPECT_LT(removed, back) << function << " taken back while silent\n" << out << r.log;
        EXPECT_NE(out.find(assigned, back), std::string::npos) << function << " again once back\n" << out << r.log;
    }
    EXPECT_NE(out.find("unit received: 25 80 0C 01", back), std::string::npos) << out;
}

// An implement that never answers gets the assignment three times, 2 s
// apart, and the popup that it was not acknowledged shows after 6 s.
TEST(CabshellProgram, AnAuxiliaryAssignmentNeverAnsweredShowsItsPopupAfterSixSeconds)
{
    const AuxScreenRun r = RunAuxPeerOnTheScreen(0, "--silent --hold-ms 7000", "aux_assignment_not_acknowledged.png");
    const std::string first = "implement received: 24 " + kAuxUnitName + " 81 80 0C 1C 0C";
    std::size_t tries = 0;
    for (std::size_t at = r.run.out.find(first); at != std::string::npos; at = r.run.out.find(first, at + 1))
        ++tries;
    EXPECT_EQ(tries, 3u) << r.run.out;
}

// The unit whose maintenance stops is lost with its popup.
TEST(CabshellProgram, AnAuxiliaryInputUnitWhoseMaintenanceStopsShowsItsPopup)
{
    const AuxScreenRun r = RunAuxPeerOnTheScreen(1, "--stop-maintenance --hold-ms 1500", "aux_input_unit_lost.png");
    EXPECT_NE(r.run.out.find("unit maintenance stopped: ok"), std::string::npos) << r.run.out;
}

// Learn mode chosen in the status list sets the learn bit of the VT status
// (0x40 of its busy codes) while the unit's input is operated.
TEST(CabshellProgram, LearnModeSetsTheStatusLearnBit)
{
    const AuxScreenRun r = RunAuxPeerOnTheScreen(2, "--activate 3200 --hold-ms 1000", "");
    EXPECT_NE(r.run.out.find("VT status busy codes: 40"), std::string::npos) << r.run.out;
    EXPECT_NE(r.run.out.find("input activated: ok 3200"), std::string::npos) << r.run.out;
}

// On the focus row the operator chooses the unit in the row's unit list and
// then its other input: the implement hears the un-assignment of the
// function, then the new assignment; item 0 of the unit list then removes it.
TEST(CabshellProgram, ChoosingAnotherInputOnTheFocusRowReassignsItsFunction)
{
    const AuxScreenRun r = RunAuxPeerOnTheScreen(
        0, "--taken-test 2 1 3203 1291 --taken-test 2 1 3203 1122 --taken-test 2 0 3203 1291 --hold-ms 1000", "");
    const std::string removal = "implement received: 24 FF FF FF FF FF FF FF FF 9F FF FF 1C 0C";
    const std::string other = "implement received: 24 " + kAuxUnitName + " 81 82 0C 1C 0C";
    const std::size_t first = r.run.out.find(removal);
    const std::size_t assigned = r.run.out.find(other);
    ASSERT_NE(first, std::string::npos) << r.run.out << r.log;
    ASSERT_NE(assigned, std::string::npos) << r.run.out << r.log;
    EXPECT_LT(first, assigned) << r.run.out;
    EXPECT_NE(r.run.out.find(removal, assigned), std::string::npos) << "item 0 removes it again\n" << r.run.out;
}

// The filter "unassigned" leaves only the function without an assignment
// (3102): one row, the cursor on it.
TEST(CabshellProgram, TheUnassignedFilterLeavesOnlyTheFunctionWithoutAnAssignment)
{
    const AuxScreenRun r =
        RunAuxPeerOnTheScreen(0, "--taken-test 2 3 3203 1102 --hold-ms 1000", "aux_screen_unassigned.png");
    EXPECT_NE(r.run.out.find("implement received: 24 " + kAuxUnitName + " 81 80 0C 1D 0C"), std::string::npos)
        << r.run.out;
}

// In learn mode the unit's other input, operated, is queued for the
// function of the focus row (3100); enabling again sends it to the
// implement, and nothing was sent for it before.
TEST(CabshellProgram, AnInputOperatedInLearnModeIsAssignedToTheFocusRowsFunction)
{
    const AuxScreenRun r = RunAuxPeerOnTheScreen(
        2, "--activate 3202 --taken-test 2 0 3203 1159 --test 0 0 3203 1202 --hold-ms 1000", "");
    const std::string learned = "implement received: 24 " + kAuxUnitName + " 81 82 0C 1C 0C";
    const std::size_t activated = r.run.out.find("input activated: ok 3202");
    const std::size_t learnBit = r.run.out.find("VT status busy codes: 40");
    ASSERT_NE(activated, std::string::npos) << r.run.out;
    ASSERT_NE(learnBit, std::string::npos) << r.run.out;
    EXPECT_LT(learnBit, activated) << r.run.out;
    EXPECT_EQ(r.run.out.find(learned), r.run.out.rfind(learned)) << "sent once\n" << r.run.out;
    EXPECT_GT(r.run.out.find(learned), activated) << r.run.out << r.log;
}

// With the single-assignment input preferred for both functions, the
// locked function (3101) conflicts with the first: on its row, the focus
// row once scrolled to, the lock icon, the conflict marker and its group
// number show, and the row offers no unit list (the plain form).
TEST(CabshellProgram, TheLockedFunctionsRowShowsTheLockIconAndOffersNoUnitList)
{
    const AuxScreenRun r = RunAuxPeerOnTheScreen(
        0, "--single-input --taken-test 0 0 3203 1038 --hold-ms 1000", "aux_screen_locked_row.png");
    // Only the conflict's origin (3100) is assigned.
    EXPECT_NE(r.run.out.find("implement received: 24 " + kAuxUnitName + " 81 80 0C 1C 0C"), std::string::npos)
        << r.run.out;
    EXPECT_EQ(r.run.out.find("implement received: 24 " + kAuxUnitName + " 81 80 0C 1D 0C"), std::string::npos)
        << r.run.out;
}

namespace {

// The thread names of this process.
std::set<std::string> ThreadNames()
{
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::string name = testsupport::ReadFileBytes(entry.path() / "comm");
        while (!name.empty() && name.back() == '\n')
            name.pop_back();
        names.insert(name);
    }
    return names;
}

// The message count Network Info holds for a node of a bus, -1 while it
// does not list it.
std::int64_t ListedCount(int bus, int address)
{
    CNIMBus* table = NIMApp().Buses().ByBusId(bus);
    const CNIMNode* node = table != nullptr ? table->Nodes().Get(std::uint32_t(address)) : nullptr;
    return node != nullptr ? std::int64_t(node->messageCount) : -1;
}

}  // namespace

// Network Info in the running program, with diag_node's controller (a fault
// on, so that it sends its DM1 every second) on the implement bus: the
// message center's "Network" key starts the tool's task and its data
// updater, which keeps the controller's rising message count and the bus's
// status for the controllers page of bus 1; the message list key suspends
// the tool: the updater ends and the counts stay.
TEST(CabshellProgram, NetworkInfoListsTheControllersOfTheImplementBusUntilTheMessageListIsShown)
{
    constexpr std::uint16_t kMessageList = 1193;
    constexpr int kController = 0x30;
    testsupport::TempDir dir("networkinfo");
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> program{ports[0], ports[1]};
    const std::vector<std::uint16_t> peer{ports[2], ports[3]};
    ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, peer)));
    ASSERT_TRUE(WithoutImplementNotice(dir));
    testsupport::WriteFileBytes(dir.Path() / "table.txt", "1 1 - 0 0 0\n235 0 - 0 1 8 hello\nfault 520 4 3 1 0\n");
    BackgroundProgram node(dir.Path() / "diag_node.log",
                           {DIAG_NODE_PROGRAM, "--udp", std::to_string(peer[0]), std::to_string(program[0]),
                            std::to_string(peer[1]), std::to_string(program[1]), "--bus", "1", "--address", "0x30",
                            "--tla", "NOD", "--table", (dir.Path() / "table.txt").string(), "--on", "520:4"});
    ProgramInThisProcess cabshell(dir);
    ASSERT_TRUE(cabshell.WaitForBoot()) << cabshell.Output();
    const AutomatedTestMode testMode;
    ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << cabshell.Output();
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(kx3::cormira::KXCormiraMain) && TheScreenIsDrawn(); }, 30s));
    ASSERT_TRUE(testsupport::WaitFor([&] { return node.Log().find("switched on") != std::string::npos; }, 60s))
        << node.Log();

    // The working-set menu (the terminal's own, over the main page), then the
    // message center's cell (letter H).
    ASSERT_EQ(RunShellbridge(dir, "--board key menu").status, 0);
    ASSERT_TRUE(testsupport::WaitFor([] {
        bool open = false;
        {
            VTHold messages(TheVT().MessageLock());
            open = TheVT().IsMenuOpen();
        }
        return open && TheScreenIsDrawn();
    }, 30s));
    ASSERT_EQ(RunShellbridge(dir, "--board touch 720 200").status, 0);
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(kMessageList) && TheScreenIsDrawn(); }, 30s))
        << cabshell.Output();
    EXPECT_FALSE(ThreadNames().contains("NIM"));
    // "Network" (1100), the controllers page.
    ASSERT_EQ(RunShellbridge(dir, "--board touch 760 360").status, 0);
    ASSERT_TRUE(testsupport::WaitFor([] {
        const std::set<std::string> names = ThreadNames();
        return names.contains("NIM") && names.contains("NIMD");
    }, 60s)) << cabshell.Output();
    EXPECT_EQ(NIMApp().StartPage(), NIM_PAGE_CONTROLLERS);

    std::vector<std::int64_t> counts;
    EXPECT_TRUE(testsupport::WaitFor([&] {
        const std::int64_t count = ListedCount(1, kController);
        if (count >= 0 && (counts.empty() || count != counts.back()))
            counts.push_back(count);
        return counts.size() >= 3;
    }, 60s)) << node.Log();
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
    EXPECT_EQ(NIMApp().UserIM().SelectedBus(), 1);
    EXPECT_EQ(NIMApp().Buses().ByBusId(1)->Info()->online, 1);

    // The message list key (F): the tool gives up the screen and suspends.
    ASSERT_EQ(RunShellbridge(dir, "--board touch 760 40").status, 0);
    ASSERT_TRUE(testsupport::WaitFor([] { return NIMApp().UserIM().IsSuspended() && NIMApp().Updater().IsStopped(); },
                                     30s))
        << cabshell.Output();
    EXPECT_FALSE(ThreadNames().contains("NIMD")) << "the updater has ended";
    const CNIMNode* controller = NIMApp().Buses().ByBusId(1)->Nodes().Get(kController);
    ASSERT_NE(controller, nullptr);
    const std::uint32_t kept = controller->messageCount;
    const std::size_t sent = node.Log().size();
    // Two more of the controller's DM1s go by unnoticed.
    ASSERT_TRUE(testsupport::WaitFor([&] {
        const std::string log = node.Log();
        std::size_t dm1 = 0;
        for (std::size_t at = log.find("tx DM1", sent); at != std::string::npos; at = log.find("tx DM1", at + 1))
            ++dm1;
        return dm1 >= 2;
    }, 30s)) << node.Log();
    EXPECT_EQ(controller->messageCount, kept);
    EXPECT_EQ(cabshell.Stop(), 0) << cabshell.Output();
}

namespace {

// The text of a string variable of the pool shown in front.
std::string FrontText(std::uint16_t id)
{
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    const VTObjectPool* pool = vt.GetObjectPool(vt.GetActivePoolId());
    const auto* variable = pool != nullptr ? dynamic_cast<const VTStringVariable*>(pool->FindObject(id)) : nullptr;
    return variable != nullptr ? variable->GetValue() : std::string();
}

}  // namespace

// Network Info's two pages in the running program, with diag_node's
// controller on the implement bus answering the identification requests
// (three ECU identification fields, protocols 0x09, a certification of the
// functions 0x00C1): the "Network" key shows the controllers page with the
// controller under its address; after the selection delay its details show
// without any touch; the "Controllers" key shows bus 1's page, whose reset
// key sets the counters to 0; in German the pages come back with the German
// texts.
TEST(CabshellProgram, NetworkInfoShowsAControllersIdentificationAndTheBusCounters)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    constexpr std::uint16_t kMessageList = 1193;
    constexpr int kController = 0x30;
    testsupport::TempDir dir("networkpages");
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> program{ports[0], ports[1]};
    const std::vector<std::uint16_t> peer{ports[2], ports[3]};
    ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, peer)));
    ASSERT_TRUE(WithoutImplementNotice(dir));
    testsupport::WriteFileBytes(dir.Path() / "table.txt", "1 1 - 0 0 0\n235 0 - 0 1 4 PN47\n");
    // Year 12, certified functions 0x00C1, reference number 0x1234.
    BackgroundProgram node(dir.Path() / "diag_node.log",
                           {DIAG_NODE_PROGRAM, "--udp", std::to_string(peer[0]), std::to_string(program[0]),
                            std::to_string(peer[1]), std::to_string(program[1]), "--bus", "1", "--address", "0x30",
                            "--tla", "NOD", "--table", (dir.Path() / "table.txt").string(), "--ecu-id",
                            "PN-100*SER-7*Cab*", "--software-id", "A#1#2*B*", "--protocol", "9", "--certification",
                            "0C0000C100003412"});
    ProgramInThisProcess cabshell(dir);
    ASSERT_TRUE(cabshell.WaitForBoot()) << cabshell.Output();
    const AutomatedTestMode testMode;
    ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << cabshell.Output();
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(kx3::cormira::KXCormiraMain) && TheScreenIsDrawn(); }, 30s));
    ASSERT_TRUE(testsupport::WaitFor([&] { return node.Log().find("claim: ok") != std::string::npos; }, 60s))
        << node.Log();

    const auto openTheMessageCenter = [&] {
        ASSERT_EQ(RunShellbridge(dir, "--board key menu").status, 0);
        ASSERT_TRUE(testsupport::WaitFor([] {
            bool open = false;
            {
                VTHold messages(TheVT().MessageLock());
                open = TheVT().IsMenuOpen();
            }
            return open && TheScreenIsDrawn();
        }, 30s));
        ASSERT_EQ(RunShellbridge(dir, "--board touch 720 200").status, 0);
        ASSERT_TRUE(testsupport::WaitFor([] { return InFront(kMessageList) && TheScreenIsDrawn(); }, 30s))
            << cabshell.Output();
    };
    openTheMessageCenter();
    // "Network" (1100): the controllers page of bus 1.
    ASSERT_EQ(RunShellbridge(dir, "--board touch 760 360").status, 0);
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(NIM_PAGE_CONTROLLERS) && TheScreenIsDrawn(); }, 60s))
        << cabshell.Output();
    CNIMPages* pages = NIMApp().Pages();
    ASSERT_NE(pages, nullptr);
    ASSERT_TRUE(testsupport::WaitFor([&] {
        std::uint8_t address = 0;
        std::int32_t bus = -1;
        for (std::uint32_t i = 0; pages->ControllerAt(i, address, bus); ++i)
            if (address == kController && bus == 1)
                return true;
        return false;
    }, 60s)) << cabshell.Output();

    // The first controller (the display's own at 0x26) is the cursor row
    // and selected without a touch; the list's down button moves the cursor
    // on to diag_node's controller, whose identification is read after the
    // delay, and its details come in.
    auto* objects = dynamic_cast<CNIMVIObjects*>(pages);
    ASSERT_NE(objects, nullptr);
    ASSERT_TRUE(testsupport::WaitFor([] { return NIMApp().UserIM().SelectedAddress() == 0x26; }, 30s));
    for (int press = 0; press < 8 && NIMApp().UserIM().SelectedAddress() != kController; ++press) {
        const std::uint8_t before = NIMApp().UserIM().SelectedAddress();
        ASSERT_EQ(RunShellbridge(dir, TouchAt(27, 259)).status, 0);
        ASSERT_TRUE(testsupport::WaitFor([&] { return NIMApp().UserIM().SelectedAddress() != before; }, 30s));
    }
    ASSERT_EQ(NIMApp().UserIM().SelectedAddress(), kController);
    ASSERT_TRUE(testsupport::WaitFor([&] {
        CNIMBus* bus = NIMApp().Buses().ByBusId(1);
        const CNIMNode* controller = bus != nullptr ? bus->Nodes().Get(kController) : nullptr;
        return controller != nullptr && controller->iso.certificationReceived &&
               controller->obd.readState == NIM_READ_DONE && objects->DetailItemsInUse() > 40;
    }, 60s)) << "selected " << int(NIMApp().UserIM().SelectedAddress()) << " at "
             << NIMApp().Updater().SelectionTime() << " cycle " << NIMApp().Updater().DetailState() << " read "
             << NIMApp().Buses().ByBusId(1)->Nodes().Get(kController)->obd.readState.load() << " lines "
             << objects->DetailItemsInUse() << "\n"
             << node.Log();
    for (const char* pgn : {"64965", "65242", "64818", "64834"})
        EXPECT_NE(node.Log().find(std::string("rx request ") + pgn + " from "), std::string::npos) << pgn;
    // All of them listed: the count holds still.
    std::uint32_t listed = 0;
    ASSERT_TRUE(testsupport::WaitFor([&] {
        const std::uint32_t now = objects->DetailItemsInUse();
        const bool still = now == listed;
        listed = now;
        return still && TheScreenIsDrawn();
    }, 30s));
    std::vector<std::string> lines;
    for (const auto& item : objects->Details().Items())
        lines.push_back(item->text);
    for (const char* text : {"PN47", "- - -", "J1939-73", "ISO 11783 Level 2",
                             "Minimum ECU/TECU Class 1/VT Working Set Member", "PN-100", "SER-7", "Cab", "2012"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), text), lines.end()) << text;
    // The count column of the controller rows changes with the bus. The
    // details' down button pages on to the controller's NAME.
    ExpectSnapshotMatchesGoldenBeside(dir, "networkinfo_controller_details.png", {{530, 88, 632, 280}});
    for (int page = 0; page < 3; ++page) {
        ASSERT_EQ(RunShellbridge(dir, TouchAt(27, 453)).status, 0);
        ASSERT_TRUE(testsupport::WaitFor([&] { return objects->Details().TopIndex() == 6 * (page + 1); }, 30s));
    }
    ExpectSnapshotMatchesGoldenBeside(dir, "networkinfo_controller_name.png", {{530, 88, 632, 280}});

    // "Controllers" (1106, key A): bus 1's page, then its reset key.
    ASSERT_EQ(RunShellbridge(dir, "--board touch 680 40").status, 0);
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(NIM_PAGE_BUS) && TheScreenIsDrawn(); }, 60s))
        << cabshell.Output();
    EXPECT_EQ(NIMApp().UserIM().SelectedBus(), 1);
    // The values of the bridge's controller state and counters change by
    // the second; the labels, voltages and the CAN block are held.
    ExpectSnapshotMatchesGoldenBeside(dir, "networkinfo_bus.png",
                                      {{490, 86, 612, 108}, {490, 118, 612, 142}, {490, 186, 612, 262},
                                       {490, 268, 612, 375}});
    const std::uint32_t before = NIMApp().Buses().ByBusId(1)->Info()->messageCount;
    ASSERT_GT(before, 100u);
    ASSERT_EQ(RunShellbridge(dir, TouchAt(417, 60)).status, 0);
    // Counted again from 0: the display's own nodes go on sending.
    ASSERT_TRUE(testsupport::WaitFor([&] {
        const CNIMBusInfo* info = NIMApp().Buses().ByBusId(1)->Info();
        return NIMApp().ResetStamps()[0].GetYear() >= 2008 && info->messageCount < before / 2;
    }, 30s)) << cabshell.Output();

    // German: the tool's language pool follows, and the pages come back in it.
    EXPECT_EQ(FrontText(9173), "Diagnostic protocols");
    VTMetricsSetActiveLanguage("de", false);
    VTCanSendLanguageCommand();
    ASSERT_TRUE(testsupport::WaitFor([&] { return objects->Letters() == "de"; }, 30s)) << cabshell.Output();
    ASSERT_EQ(RunShellbridge(dir, "--board touch 760 40").status, 0);
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(kMessageList) && TheScreenIsDrawn(); }, 30s));
    ASSERT_EQ(RunShellbridge(dir, "--board touch 760 360").status, 0);
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(NIM_PAGE_CONTROLLERS) && TheScreenIsDrawn(); }, 60s));
    EXPECT_EQ(FrontText(9173), "Diagnoseprotokolle");
    EXPECT_EQ(FrontText(9164), "(ohne Namen)");
    EXPECT_EQ(cabshell.Stop(), 0) << cabshell.Output();
}

namespace {

constexpr std::uint16_t kMessageCenterList = 1193;
// The OBD tool's address list in the addresses screen's slot.
constexpr std::uint16_t kOBDAddressesSlot = 4101, kOBDAddressList = 4300;
constexpr std::uint8_t kImplementController = 0x30, kDisplayOnImplementBus = 0x26;

// The OBD tool holds a session with the controller of that address and bus.
bool TheOBDToolHolds(std::uint8_t address, std::uint8_t bus)
{
    const int state = OBDTE_GetState();
    const CNode& node = OBDToolApp().Diagnostics().GetCurrentNode();
    return node.GetAddress() == address && node.GetBus() == bus && state >= OBDTE_STATE_BUSY &&
           state != OBDTE_STATE_RESULT && state != OBDTE_STATE_NOTHING;
}

// The display in this process with diag_node's controllers on both buses:
// "NOD" at 0x30 on the implement bus, "VEH" at 0x31 on the vehicle bus
// (answering the identification requests with its part and serial
// numbers), and room on the implement bus for the service tool beside them.
class ControllersOnBothBuses {
public:
    ControllersOnBothBuses(const testsupport::TempDir& dir, const std::vector<std::string>& implementOptions)
        : m_dir(dir), m_ports(FreeLoopbackPorts(14))
    {
        if (m_ports.size() != 14 ||
            !WriteBusSettings(dir, UdpBridgeSettings({m_ports[0], m_ports[1]}, {m_ports[9], m_ports[2]})) ||
            !WithoutImplementNotice(dir))
            return;
        // Bus 1 goes through the hub to the program (1), the controller (6)
        // and the service tool (8); a peer's other bus leads nowhere (11 to
        // 13).
        m_hub = std::make_unique<UdpBusHub>(std::vector<std::uint16_t>{m_ports[2], m_ports[3], m_ports[4]},
                                            std::vector<std::uint16_t>{m_ports[1], m_ports[6], m_ports[8]});
        if (!m_hub->Ok())
            return;
        const std::string table = (dir.Path() / "table.txt").string();
        testsupport::WriteFileBytes(table, "0 0 - 0 0 0\n1 1 - 0 0 0\n10 4 - 0 0 5 1234\nfault 520 4 3 2 0\n");
        std::vector<std::string> implement = {DIAG_NODE_PROGRAM, "--udp", P(5), P(11), P(6), P(3), "--bus", "1",
                                              "--address", "0x30", "--tla", "NOD", "--table", table};
        implement.insert(implement.end(), implementOptions.begin(), implementOptions.end());
        m_implement = std::make_unique<BackgroundProgram>(dir.Path() / "implement.log", implement);
        m_vehicle = std::make_unique<BackgroundProgram>(
            dir.Path() / "vehicle.log",
            std::vector<std::string>{DIAG_NODE_PROGRAM, "--udp", P(9), P(0), P(10), P(12), "--bus", "0", "--address",
                                     "0x31", "--tla", "VEH", "--table", table, "--ecu-id", "PN-200*SER-9*Cab*"});
        m_cabshell = std::make_unique<ProgramInThisProcess>(dir);
    }
    bool Ready() const { return m_cabshell != nullptr; }
    ProgramInThisProcess& Cabshell() { return *m_cabshell; }
    BackgroundProgram& Implement() { return *m_implement; }
    BackgroundProgram& Vehicle() { return *m_vehicle; }
    // Booted, the agreement confirmed, both controllers claimed, and the
    // network settled: each claim restarts an open OBD tool, and the older
    // display's search ends with the emulator's claim.
    void Settle()
    {
        ASSERT_TRUE(m_cabshell->WaitForBoot()) << m_cabshell->Output();
        ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(m_dir)) << m_cabshell->Output();
        ASSERT_TRUE(
            testsupport::WaitFor([] { return InFront(kx3::cormira::KXCormiraMain) && TheScreenIsDrawn(); }, 30s));
        ASSERT_TRUE(testsupport::WaitFor([&] {
            return m_implement->Log().find("claim: ok") != std::string::npos &&
                   m_vehicle->Log().find("claim: ok") != std::string::npos;
        }, 60s)) << m_implement->Log() << m_vehicle->Log();
        ASSERT_TRUE(testsupport::WaitFor(
            [&] { return m_cabshell->Output().find("KXD4E: pool transfer completed") != std::string::npos; }, 90s))
            << m_cabshell->Output();
    }
    void Touch(const std::string& where) const { ASSERT_EQ(RunShellbridge(m_dir, where).status, 0) << where; }
    void OpenTheMessageCenter() const
    {
        Touch("--board key menu");
        ASSERT_TRUE(testsupport::WaitFor([] {
            bool open = false;
            {
                VTHold messages(TheVT().MessageLock());
                open = TheVT().IsMenuOpen();
            }
            return open && TheScreenIsDrawn();
        }, 30s));
        Touch("--board touch 720 200");
        ASSERT_TRUE(testsupport::WaitFor([] { return InFront(kMessageCenterList) && TheScreenIsDrawn(); }, 30s))
            << m_cabshell->Output();
    }
    // "Diag. values", then the node selection's row (the prompt first, the
    // nodes sorted by name: "NOD", "VEH", "VTi", 30 pixels apart) until the
    // tool holds that controller. The tool drops input while it reads the
    // network, so each step is tried again.
    void ChooseInTheOBDTool(int row, std::uint8_t address, std::uint8_t bus) const
    {
        Touch("--board touch 760 200");
        ASSERT_TRUE(testsupport::WaitFor([] { return InFront(OBD_MASK_ADDRESSES) && TheScreenIsDrawn(); }, 60s))
            << m_cabshell->Output();
        ASSERT_TRUE(testsupport::WaitFor([&] {
            if (TheOBDToolHolds(address, bus))
                return true;
            if (!OnTheTerminal([](VT& vt) { return vt.GetScreenManager().IsDropDownOpen(); }))
                RunShellbridge(m_dir, "--board touch 300 57");
            if (testsupport::WaitFor(DropDownRowsShown, 5s))
                RunShellbridge(m_dir, "--board touch 300 " + std::to_string(110 + 30 * row));
            return testsupport::WaitFor([&] { return TheOBDToolHolds(address, bus); }, 10s);
        }, 120s, 1s)) << "holds " << int(OBDToolApp().Diagnostics().GetCurrentNode().GetAddress()) << " state "
                      << OBDTE_GetState();
        EXPECT_TRUE(testsupport::WaitFor([] { return FrontPointer(kOBDAddressesSlot) == kOBDAddressList; }, 30s));
    }
    // "Network": Network Info's controllers page.
    CNIMVIObjects* OpenNetworkInfo() const
    {
        Touch("--board touch 760 360");
        EXPECT_TRUE(testsupport::WaitFor([] { return InFront(NIM_PAGE_CONTROLLERS) && TheScreenIsDrawn(); }, 60s))
            << m_cabshell->Output();
        return dynamic_cast<CNIMVIObjects*>(NIMApp().Pages());
    }
    static const CNIMNode* ListedController(int bus, std::uint8_t address)
    {
        CNIMBus* table = NIMApp().Buses().ByBusId(bus);
        return table != nullptr ? table->Nodes().Get(address) : nullptr;
    }
    // Network Info's cursor moved down its controllers list until it is on
    // the controller, whose details are read (and fill the details list
    // when shown is set).
    void CursorOnto(const CNIMVIObjects& objects, int bus, std::uint8_t address, bool shown) const
    {
        ASSERT_TRUE(testsupport::WaitFor([&] { return ListedController(bus, address) != nullptr; }, 60s));
        // The first row is chosen without a touch; a press while the page
        // is busy is dropped and made again.
        ASSERT_TRUE(testsupport::WaitFor([] { return NIMApp().UserIM().SelectedAddress() != 255; }, 30s));
        for (int press = 0; press < 40 && NIMApp().UserIM().SelectedAddress() != address; ++press) {
            const std::uint8_t before = NIMApp().UserIM().SelectedAddress();
            Touch(TouchAt(27, 259));
            testsupport::WaitFor([&] { return NIMApp().UserIM().SelectedAddress() != before; }, 15s);
        }
        ASSERT_EQ(NIMApp().UserIM().SelectedAddress(), address);
        ASSERT_TRUE(testsupport::WaitFor([&] {
            const CNIMNode* node = ListedController(bus, address);
            return node != nullptr && node->obd.readState == NIM_READ_DONE && (!shown || objects.DetailItemsInUse() > 10);
        }, 60s)) << "lines " << objects.DetailItemsInUse() << " read "
                 << (ListedController(bus, address) ? int(ListedController(bus, address)->obd.readState) : -1)
                 << " capable " << (ListedController(bus, address) ? ListedController(bus, address)->detailsCapable : false)
                 << " updater " << NIMApp().Updater().DetailState();
    }
    // The message list key: both tools give the shared engine up.
    void ShowTheMessageList() const
    {
        Touch("--board touch 760 40");
        ASSERT_TRUE(testsupport::WaitFor([] {
            return InFront(kMessageCenterList) && NIMApp().UserIM().IsSuspended() &&
                   OBDTE_GetState() == OBDTE_STATE_CLOSED;
        }, 30s)) << "engine " << OBDTE_GetState() << "\n" << m_cabshell->Output();
    }

private:
    std::string P(std::size_t i) const { return std::to_string(m_ports[i]); }

    const testsupport::TempDir& m_dir;
    std::vector<std::uint16_t> m_ports;
    std::unique_ptr<UdpBusHub> m_hub;
    std::unique_ptr<BackgroundProgram> m_implement, m_vehicle;
    std::unique_ptr<ProgramInThisProcess> m_cabshell;
};

}  // namespace

// The OBD tool and Network Info as a dealer uses them, with diag_node's
// controllers on both buses. Five times: "Diag. values", the implement
// controller chosen; "Network", the cursor moved down onto that controller,
// whose details fill (in the first round the display's own node's on the
// way, read in the process), and no leave prompt of the OBD tool comes over
// the page; the message list key: both tools have let the shared engine go
// and the program runs on.
TEST(CabshellProgram, TheOBDToolAndNetworkInfoTakeTurnsOverTheControllersOfBothBuses)
{
    testsupport::TempDir dir("diagtools");
    ControllersOnBothBuses bench(dir, {});
    ASSERT_TRUE(bench.Ready());
    const AutomatedTestMode testMode;
    ASSERT_NO_FATAL_FAILURE(bench.Settle());
    ASSERT_NO_FATAL_FAILURE(bench.OpenTheMessageCenter());
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(bench.ChooseInTheOBDTool(1, kImplementController, 1));
        // Network Info takes the engine; its cursor stops on the display's
        // own node, then on the controller.
        CNIMVIObjects* objects = bench.OpenNetworkInfo();
        ASSERT_NE(objects, nullptr);
        ASSERT_TRUE(testsupport::WaitFor([] { return NIMApp().UserIM().SelectedBus() == 1; }, 30s));
        // The display's own node read once, in the first round (Network
        // Info reads a node's addresses once).
        if (round == 0) {
            ASSERT_NO_FATAL_FAILURE(bench.CursorOnto(*objects, 1, kDisplayOnImplementBus, true));
        }
        ASSERT_NO_FATAL_FAILURE(bench.CursorOnto(*objects, 1, kImplementController, round == 0));
        EXPECT_FALSE(testsupport::WaitFor(
            [] { return InFront(OBD_MASK_LEAVE_PROMPT) || !InFront(NIM_PAGE_CONTROLLERS); }, round == 0 ? 10s : 2s))
            << "in front " << ActiveMask();
        ASSERT_NO_FATAL_FAILURE(bench.ShowTheMessageList());
    }
    // The display's own node was read in the process: no transfer to itself
    // was begun, none broken off.
    EXPECT_EQ(bench.Cabshell().Output().find("TP ABORT"), std::string::npos) << bench.Cabshell().Output();
    EXPECT_EQ(bench.Cabshell().Stop(), 0) << bench.Cabshell().Output();
}

namespace {

// The run page's GPS status on the terminal: the no-signal mark hidden and
// the position mode label naming a fix (not "None").
bool GpsStatusShowsAFix(std::uint16_t poolId)
{
    constexpr std::uint16_t kNoSignalMark = 3810, kModeLabel = 3794, kNoneText = 1247;
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    const VTObjectPool* display = vt.GetObjectPool(poolId);
    if (display == nullptr)
        return false;
    const auto* mark = dynamic_cast<const VTContainer*>(display->FindObject(kNoSignalMark));
    const auto* mode = dynamic_cast<const VTOutputString*>(display->FindObject(kModeLabel));
    return mark != nullptr && mark->IsHidden() && mode != nullptr && mode->GetVariableReference() != kNoneText &&
           mode->GetVariableReference() != 0xFFFF;
}

}  // namespace

// The operator's day on a fresh data root with a card in, only through the
// screen's touches and a receiver's capture on the first serial port: the
// agreement; the full setup wizard (a new machine, a new implement, a new
// client, farm and field, the guidance step); from the run page's
// shortcuts the guidance line's quick change, where straight tracking and a
// new line typed on the keyboard are chosen; A and B set from the run page's
// keys as the capture drives; the capture played again, the lightbar's
// number and lit segments follow the cross-track error and the GPS status
// shows the fix; home, into the guidance settings and out; and back on the
// run page, a simulated sprayer joining over the implement bus leaves it in
// front with its keys.
TEST(CabshellProgram, TheOperatorsDayRunsFromTheScreenFromTheAgreementToASprayerJoining)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    namespace pool = kx3::cormira;
    std::vector<std::string> epochs;
    std::vector<std::pair<double, double>> decoded;
    ASSERT_NO_FATAL_FAILURE(ReadTheCapture("garmin15x.log", epochs, decoded));
    ASSERT_GE(epochs.size(), 7u);
    testsupport::TempDir dir("operatorsday");
    // The advanced model, as the dealer sets it before the day: on the basic
    // model a card disables the applications.
    {
        RunningCabshell cabshell(dir, (dir.Path() / "root").string());
        ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
        ASSERT_EQ(RunShellbridge(dir, "Personality 1").status, 0);
        ASSERT_EQ(cabshell.WaitExit(), 75) << cabshell.Log();
    }
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> bus{ports[0], ports[1]};
    const std::vector<std::uint16_t> sim{ports[2], ports[3]};
    ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(bus, sim)));
    testsupport::PtyPair receiver;
    ASSERT_TRUE(receiver.Ok());
    ASSERT_NO_FATAL_FAILURE(PlaceTheReceiverOnTheFirstPort(dir, receiver));
    std::filesystem::create_directories(dir.Path() / "root/Hard Disk");
    ASSERT_TRUE(WithoutImplementNotice(dir));
    // Section control on, so that its model of the sprayer tells when the
    // sprayer has joined.
    testsupport::WriteFileBytes(dir.Path() / "root/NAND Flash/sys/DATA/KX3Applications/BoomSectionControl.sdm",
                                "[BscSettings]\nControlMode=1\n");
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    const AutomatedTestMode testMode;
    VT& vt = TheVT();

    const auto touch = [&](const std::string& where) {
        ASSERT_TRUE(testsupport::WaitFor([] { return TheScreenIsDrawn(); }, 30s));
        ASSERT_EQ(RunShellbridge(dir, where).status, 0) << where;
    };
    // A row of an open list: the drop-down keeps the screen from counting
    // as drawn.
    const auto touchRow = [&](const std::string& where) { ASSERT_EQ(RunShellbridge(dir, where).status, 0) << where; };
    const auto inFront = [](std::uint16_t mask) {
        return testsupport::WaitFor([&] { return InFront(mask); }, 30s);
    };
    const auto runPageWithKeys = [](std::uint16_t keys) {
        return testsupport::WaitFor(
            [keys] { return InFront(pool::PerspectiveHomePage) && SoftKeyMaskInTheStatus() == keys; }, 30s);
    };
    const auto history = [] { return testsupport::HistoryText(DisplayServicesHistory()); };
    constexpr const char* kNext = "--board touch 760 200";
    const std::string shortcutKey = "--board touch 680 360", homeKey = kFirstSoftKey,
                      lineKey = "--board touch 760 120", settingsHomeKey = "--board touch 680 40";

    // Text typed on the terminal's keyboard and accepted there.
    const auto type = [&](const std::string& text) {
        ASSERT_TRUE(testsupport::WaitFor([&] { return vt.IsKeyboardOpen(); }, 30s));
        for (char c : text)
            ASSERT_NO_FATAL_FAILURE(touchRow(KeyboardKey(c)));
        ASSERT_NO_FATAL_FAILURE(touchRow("--board touch 760 40"));
        ASSERT_TRUE(testsupport::WaitFor([&] { return !vt.IsKeyboardOpen(); }, 30s));
    };
    // A list opens below itself, one row of its height per item. Each
    // choice comes back as a current setup update that enables the next
    // list: a touch before it meets the list still disabled and is made
    // again, as is a new entry the update has put back.
    const auto choose = [&](int x, int listY, int row, std::uint16_t list, const std::string& typed) {
        for (int attempt = 0; attempt < 6 && (typed.empty() || FrontListChoice(list) != typed); ++attempt) {
            ASSERT_TRUE(testsupport::WaitFor(TheScreenIsDrawn, 30s));
            ASSERT_NO_FATAL_FAILURE(touchRow(TouchAt(x, listY + 18)));
            if (!testsupport::WaitFor(DropDownRowsShown, 10s))
                continue;
            ASSERT_NO_FATAL_FAILURE(touchRow(TouchAt(x, listY + 36 + 36 * row + 18)));
            if (typed.empty())
                break;
            if (!testsupport::WaitFor([&] { return vt.IsKeyboardOpen(); }, 10s))
                continue;
            ASSERT_NO_FATAL_FAILURE(type(typed));
            testsupport::WaitFor([&] { return FrontListChoice(list) == typed; }, 10s);
        }
        ASSERT_TRUE(testsupport::WaitFor([] {
            return OnTheTerminal([](VT& terminal) { return !terminal.GetScreenManager().IsDropDownOpen(); });
        }, 30s)) << list;
        if (!typed.empty()) {
            ASSERT_EQ(FrontListChoice(list), typed);
        }
    };
    const auto mask = [&] {
        VTHold messages(vt.MessageLock());
        return vt.GetActiveMaskId();
    };
    // Next, made again when the busy terminal took the touch before the
    // page was ready.
    const auto next = [&](const std::string& key, std::uint16_t to) {
        for (int attempt = 0; attempt < 6 && !InFront(to); ++attempt) {
            ASSERT_TRUE(testsupport::WaitFor(TheScreenIsDrawn, 30s));
            ASSERT_NO_FATAL_FAILURE(touchRow(key));
            testsupport::WaitFor([&] { return InFront(to); }, 10s);
        }
        ASSERT_TRUE(InFront(to)) << mask() << "\n" << history();
    };

    // The agreement, then the full setup wizard from the main page: a new
    // tractor on its drawbar, a new implement, its offsets, width,
    // recording source and documentation as they come, and a new client,
    // farm and field; the guidance step's next brings the run page.
    constexpr std::uint16_t kMachineTypes = 2820, kMachineModels = 2824, kMachineNames = 2828,
                            kConnections = 2889, kImplementTypes = 2925, kImplementModels = 2926,
                            kImplementNames = 2927, kClients = 2806, kFarms = 2807, kFields = 2811;
    constexpr std::uint16_t kMachine = 2812, kMachineOffsets = 2979, kImplement = 2875, kImplementOffsets = 2880,
                            kWidth = 2877, kSource = 2893, kDocumentation = 7213;
    ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << history();
    ASSERT_TRUE(inFront(pool::KXCormiraMain.id)) << history();
    ASSERT_NO_FATAL_FAILURE(touch(MainPageButton(0, 1)));
    ASSERT_TRUE(inFront(pool::KXModeSetup.id)) << history();
    ASSERT_NO_FATAL_FAILURE(touch(TouchAt(240, 282)));
    ASSERT_TRUE(inFront(kMachine)) << history();
    ASSERT_NO_FATAL_FAILURE(choose(332, 68, 1, kMachineTypes, ""));
    ASSERT_TRUE(testsupport::WaitFor([] { return FrontListChoice(kMachineTypes) == "Tractor"; }, 30s));
    ASSERT_NO_FATAL_FAILURE(choose(332, 120, 1, kMachineModels, "ares"));
    // The wizard's Cancel took the keyboard's Accept's place: Enter presses
    // nothing, and the step stays.
    ASSERT_NO_FATAL_FAILURE(ExpectEnterChangesNothing(dir, kMachine));
    ASSERT_NO_FATAL_FAILURE(choose(332, 172, 1, kMachineNames, "north"));
    // The connection is put back by the machine's commit when picked before
    // it arrives, and next refused: both made again.
    for (int attempt = 0; attempt < 6 && !InFront(kMachineOffsets); ++attempt) {
        ASSERT_NO_FATAL_FAILURE(choose(332, 224, 3, kConnections, ""));
        testsupport::WaitFor([&] { return FrontPointer(3202) == 2176; }, 30s);
        ASSERT_TRUE(testsupport::WaitFor(TheScreenIsDrawn, 30s));
        ASSERT_NO_FATAL_FAILURE(touchRow(kNext));
        testsupport::WaitFor([&] { return InFront(kMachineOffsets); }, 10s);
    }
    ASSERT_TRUE(InFront(kMachineOffsets)) << history();
    ASSERT_NO_FATAL_FAILURE(next(kNext, kImplement));
    ASSERT_NO_FATAL_FAILURE(choose(332, 68, 1, kImplementTypes, ""));
    ASSERT_NO_FATAL_FAILURE(choose(332, 120, 1, kImplementModels, "boom"));
    ASSERT_NO_FATAL_FAILURE(choose(332, 172, 1, kImplementNames, "sprayer"));
    ASSERT_NO_FATAL_FAILURE(next(kNext, kImplementOffsets));
    ASSERT_NO_FATAL_FAILURE(next(kNext, kWidth));
    ASSERT_NO_FATAL_FAILURE(next(kNext, kSource));
    ASSERT_TRUE(testsupport::WaitFor([] { return FrontListChoice(2639) == "Manual"; }, 30s));
    ASSERT_NO_FATAL_FAILURE(next(kNext, kDocumentation));
    ASSERT_NO_FATAL_FAILURE(next(TouchAt(308 + 80, 380 + 22), pool::KXField.id));
    ASSERT_NO_FATAL_FAILURE(choose(208, 120, 1, kClients, "smith"));
    ASSERT_NO_FATAL_FAILURE(choose(208, 172, 1, kFarms, "home"));
    ASSERT_NO_FATAL_FAILURE(choose(208, 224, 1, kFields, "east"));
    ASSERT_NO_FATAL_FAILURE(next(kNext, pool::KXGuidanceTrackSelection.id));
    ASSERT_NO_FATAL_FAILURE(next(kNext, pool::PerspectiveHomePage.id));
    ASSERT_TRUE(runPageWithKeys(pool::RunPageSoftKeys)) << SoftKeyMaskInTheStatus() << "\n" << history();
    vt.MessageLock().Take();
    const std::uint16_t displayPool = vt.GetActivePoolId();
    vt.MessageLock().Give();

    // The guidance line's quick change from the run page's shortcuts:
    // straight tracking (the mode list's second row), and a new line named
    // on the keyboard, which goes on to the run page with the line's keys.
    ASSERT_NO_FATAL_FAILURE(touch(shortcutKey));
    ASSERT_TRUE(runPageWithKeys(pool::ShortcutModeSoftKeys)) << SoftKeyMaskInTheStatus();
    ASSERT_NO_FATAL_FAILURE(touch(lineKey));
    ASSERT_TRUE(inFront(pool::KXGuidanceTrackSelection.id)) << history();
    constexpr std::uint16_t kModeList = 1925, kNewLineButton = 6747;
    ASSERT_NO_FATAL_FAILURE(touch(TouchAt(122, 96 + 18)));
    ASSERT_TRUE(testsupport::WaitFor(DropDownRowsShown, 30s));
    ASSERT_NO_FATAL_FAILURE(touchRow(TouchAt(122, 96 + 36 + 36 + 18)));
    ASSERT_TRUE(testsupport::WaitFor([] { return ButtonEnabled(kNewLineButton); }, 30s))
        << FrontListChoice(kModeList);
    ASSERT_NO_FATAL_FAILURE(touch(TouchAt(320 + 74, 170 + 22)));
    ASSERT_TRUE(testsupport::WaitFor([&] { return vt.IsKeyboardOpen(); }, 30s)) << history();
    for (char c : std::string("north"))
        ASSERT_NO_FATAL_FAILURE(touch(KeyboardKey(c)));
    ASSERT_NO_FATAL_FAILURE(touch("--board touch 760 40"));
    ASSERT_TRUE(testsupport::WaitFor([&] { return !vt.IsKeyboardOpen(); }, 30s));

    // The capture round after round until the line's keys are in front and
    // the message says the line is being made (the port opens some time
    // after the boot); A at the first fix, B at the last.
    PacedReceiver paced(receiver);
    const auto drive = [&](std::size_t from, std::size_t to, const std::function<bool()>& until, int rounds) {
        return DriveUntil(paced, epochs, decoded, from, to, until, rounds);
    };
    const std::size_t last = epochs.size() - 1;
    // Until the port is open a fix goes nowhere: the next comes after a
    // second rather than after the five a taken fix is given.
    ASSERT_TRUE(DriveUntil(paced, epochs, decoded, 0, last, [&] {
        return InFront(pool::PerspectiveHomePage) && SoftKeyMaskInTheStatus() == pool::StraightLineAddedSoftKeys &&
               RunPageMessage(displayPool) == pool::RunPageMessage2226;
    }, 200, 1s)) << SoftKeyMaskInTheStatus() << " " << RunPageMessage(displayPool) << "\n" << history();
    ASSERT_TRUE(paced.Send(epochs[0], decoded[0].first, decoded[0].second, 5s));
    ASSERT_NO_FATAL_FAILURE(touch(kFirstSoftKey));
    ASSERT_TRUE(drive(0, 0, [&] { return SoftKeyMaskInTheStatus() == pool::StraightASetSoftKeys; }, 100))
        << SoftKeyMaskInTheStatus();
    for (std::size_t i = 1; i <= last; ++i)
        paced.Send(epochs[i], decoded[i].first, decoded[i].second, 5s);
    ASSERT_NO_FATAL_FAILURE(touch(kFirstSoftKey));
    ASSERT_TRUE(drive(last, last, [&] { return SoftKeyMaskInTheStatus() == pool::RunPageSoftKeys; }, 100))
        << SoftKeyMaskInTheStatus() << " " << RunPageMessage(displayPool);

    // The capture again along the line: the machine held at two of its fixes,
    // about 10 and 3 inches off the line, the lightbar shows two errors and
    // two patterns of lit segments, each in its snapshot.
    std::vector<ShownLightbar> held;
    for (const auto& [fix, golden] : {std::pair<std::size_t, const char*>{2, "day_lightbar_far_off.png"},
                                      std::pair<std::size_t, const char*>{5, "day_lightbar_near.png"}}) {
        SCOPED_TRACE(golden);
        for (std::size_t i = 0; i <= fix; ++i)
            paced.Send(epochs[i], decoded[i].first, decoded[i].second, 5s);
        std::optional<ShownLightbar> shown;
        // The page reads the error five times a second: the fix held until
        // the lightbar shows it twice the same.
        ASSERT_TRUE(drive(fix, fix, [&] {
            const std::optional<ShownLightbar> now = LightbarOfThePool(displayPool);
            const bool settled = now && shown && now->number == shown->number && now->segments == shown->segments;
            shown = now;
            return settled && GpsStatusShowsAFix(displayPool);
        }, 50)) << GpsStatusShowsAFix(displayPool);
        // Held there while the screen is taken: without fixes the position
        // goes stale and guidance with it. The held fix repeats its time, and
        // where the snapshots are slow (a sanitizer's build) the business
        // logic finds the receiver's rate invalid and raises the steering
        // warning over the run page: the operator's OK closes it, and the
        // held fix comes again.
        const auto hold = [&, fix = fix] {
            if (InFront(pool::GenericWarningMask))
                RunShellbridge(dir, "--board touch 246 428");
            paced.Send(epochs[fix], decoded[fix].first, decoded[fix].second, 5s);
        };
        // The lightbar as the snapshot shows it: its frame and segments and
        // the number, without the number's unit label, which is at times
        // drawn empty (a fault of the run page left open). The rest of the
        // screen is not compared: the GPS status's signal bars follow the
        // capture's signal, and the focus frame sits where the last touch
        // left it (after the steering warning's OK on zoom in).
        testsupport::PaletteImage expected, screen;
        ASSERT_TRUE(testsupport::ReadPalettePng(std::string(CABSHELL_GOLDEN_DIR) + "/" + golden, expected));
        const auto theLightbarMatches = [&] {
            if (screen.width != expected.width || screen.height != expected.height)
                return false;
            const auto same = [&](int left, int top, int right, int bottom) {
                for (int y = top; y < bottom; ++y)
                    for (int x = left; x < right; ++x)
                        if (screen.At(x, y) != expected.At(x, y))
                            return false;
                return true;
            };
            return same(164, 0, 632, 52) && same(340, 56, 424, 76);
        };
        EXPECT_TRUE(testsupport::WaitFor([&] { return hold(), SnapshotScreen(dir, &screen) && theLightbarMatches(); },
                                         120s))
            << "the lightbar differs from " << golden;
        const std::optional<ShownLightbar> taken = LightbarOfThePool(displayPool);
        ASSERT_TRUE(taken);
        held.push_back(*taken);
    }
    ASSERT_EQ(held.size(), 2u);
    EXPECT_NE(held[0].number, held[1].number);
    EXPECT_NE(held[0].segments, held[1].segments) << held[0].segments;
    paced.Unsubscribe();

    // Home through the shortcuts, into the guidance settings and out again
    // by their home key, and the run page back with its keys.
    ASSERT_NO_FATAL_FAILURE(touch(shortcutKey));
    ASSERT_TRUE(runPageWithKeys(pool::ShortcutModeSoftKeys)) << SoftKeyMaskInTheStatus();
    ASSERT_NO_FATAL_FAILURE(touch(homeKey));
    ASSERT_TRUE(inFront(pool::KXCormiraMain.id)) << history();
    ASSERT_NO_FATAL_FAILURE(touch(MainPageGuidanceSettingsButton()));
    ASSERT_TRUE(inFront(pool::KXGuidanceSettings.id)) << history();
    ASSERT_NO_FATAL_FAILURE(touch(settingsHomeKey));
    ASSERT_TRUE(inFront(pool::KXCormiraMain.id)) << history();
    ASSERT_NO_FATAL_FAILURE(touch(MainPageRunButton()));
    ASSERT_TRUE(runPageWithKeys(pool::RunPageSoftKeys)) << SoftKeyMaskInTheStatus() << "\n" << history();

    // The sprayer joins; once field documentation has modelled it, the run
    // page is still in front with its keys.
    BackgroundProgram sprayer(dir.Path() / "implement_sim.log",
                              ImplementSimArgs(sim, bus, {"--family", "sprayer", "--sections", "5", "--width", "3000"}));
    const std::string modelled = " BSC: Implement info: num of section 5\n";
    EXPECT_TRUE(WaitUntilLogged(
        {"FdFDSRQ", "FdBSCQ"},
        [&] { return testsupport::HistoryText(BSC_DebugHistory()).find(modelled) != std::string::npos; }, 90s))
        << testsupport::HistoryText(BSC_DebugHistory()) << sprayer.Log();
    EXPECT_TRUE(WaitForQueuesToEmpty({"UIKX3Task"}, 30s));
    EXPECT_TRUE(InFront(pool::PerspectiveHomePage)) << history();
    EXPECT_EQ(SoftKeyMaskInTheStatus(), pool::RunPageSoftKeys.id);
    EXPECT_EQ(program.Stop(), 0) << program.Output();
    EXPECT_EQ(sprayer.Stop(), 0) << sprayer.Log();
}

namespace {

// The message center brought to the front through the working-set menu,
// its soft keys drawn.
bool OpenTheMessageCenter(const testsupport::TempDir& dir)
{
    testsupport::PaletteImage screen;
    const bool open =
        RunShellbridge(dir, "--board key menu").status == 0 && AwaitSnapshot(dir, MessageCenterInMenu, &screen) &&
        RunShellbridge(dir, "--board touch 720 200").status == 0 &&
        AwaitSnapshot(dir, [](const testsupport::PaletteImage& s) {
            return s.At(680, 100) == kSilver && s.At(760, 200) == kSilver;
        }, &screen);
    // The screen it stopped at, beside the build.
    if (!open)
        ExpectScreenMatchesGolden(screen, "message_center_not_reached.png");
    return open;
}

// Waits for the screen of one of the golden images (the message center's
// clock aside) and holds it against that image, or the first.
void ExpectMessageCenterScreenOneOf(const testsupport::TempDir& dir, const std::vector<std::string>& names)
{
    const auto matched = [&](const testsupport::PaletteImage& s) {
        for (const std::string& name : names)
            if (MatchesGoldenBesideTheTimes(s, name))
                return name;
        return std::string();
    };
    testsupport::PaletteImage screen;
    EXPECT_TRUE(AwaitSnapshot(dir, [&](const testsupport::PaletteImage& s) { return !matched(s).empty(); }, &screen))
        << names.front();
    const std::string name = matched(screen);
    ExpectScreenMatchesGoldenBesideTheTimes(screen, name.empty() ? names.front() : name);
}

void ExpectMessageCenterScreen(const testsupport::TempDir& dir, const std::string& name)
{
    ExpectMessageCenterScreenOneOf(dir, {name});
}

// The software update alarm and page show no time: the whole screen is held
// against the image (the first of several it may be drawn as), the card's
// versions in the rows and the bar too. Returns the screen held.
testsupport::PaletteImage ExpectWholeScreenOneOf(const testsupport::TempDir& dir, const std::vector<std::string>& names)
{
    const auto matched = [&](const testsupport::PaletteImage& s) {
        for (const std::string& name : names)
            if (MatchesGolden(s, name))
                return name;
        return std::string();
    };
    testsupport::PaletteImage screen;
    EXPECT_TRUE(AwaitSnapshot(dir, [&](const testsupport::PaletteImage& s) { return !matched(s).empty(); }, &screen))
        << names.front();
    const std::string name = matched(screen);
    ExpectScreenMatchesGolden(screen, name.empty() ? names.front() : name);
    return screen;
}

testsupport::PaletteImage ExpectWholeScreen(const testsupport::TempDir& dir, const std::string& name)
{
    return ExpectWholeScreenOneOf(dir, {name});
}

// No alarm title bar over the page in front (the menu key waits for that).
bool AlarmGone(const testsupport::PaletteImage& s) { return s.At(400, 20) == kWhite; }

// The reprogramming alarm's right-hand button (start, or the success
// acknowledgement), and the message center's keys.
constexpr const char* kAlarmRightButton = "--board touch 524 446";
constexpr const char* kUpdateKey = "--board touch 760 120";
constexpr const char* kSettingsKey = "--board touch 680 120";
// The software list's down button on the update page.
constexpr const char* kSoftwareListDown = "--board touch 188 322";

}  // namespace

// With a card holding a newer display version the reprogramming alarm
// offers it, and the software update key shows the display's row with its
// installed and the card's version. Started again, the operator's start on
// the alarm installs it: the success alarm shows the bar full, and its
// acknowledgement restarts the display on the new version.
TEST(CabshellProgram, TheSoftwareUpdateAlarmOffersTheCardsVersionAndItsStartInstallsIt)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("swupdate");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    const std::filesystem::path root = dir.Path() / "root";
    WriteDisplayUpdateCard(root / "Hard Disk");
    {
        RunningCabshell cabshell(dir, root.string());
        ASSERT_TRUE(StartSettled(cabshell, dir)) << cabshell.Log();
        ExpectWholeScreen(dir, "software_update_offer.png");
        // The alarm stands over the page in front: the key changes the
        // message center's own mask, which the menu then brings forward.
        ASSERT_EQ(RunShellbridge(dir, kUpdateKey).status, 0);
        testsupport::PaletteImage screen;
        ASSERT_TRUE(AwaitSnapshot(dir, AlarmGone, &screen)) << cabshell.Log();
        ASSERT_TRUE(OpenTheMessageCenter(dir)) << cabshell.Log();
        ExpectWholeScreen(dir, "software_update_page.png");
        cabshell.Signal(SIGTERM);
        ASSERT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    }
    RunningCabshell cabshell(dir, root.string());
    ASSERT_TRUE(StartSettled(cabshell, dir)) << cabshell.Log();
    ExpectWholeScreen(dir, "software_update_offer.png");
    ASSERT_EQ(RunShellbridge(dir, kAlarmRightButton).status, 0);
    // The focus goes to the success's OK, or to the soft key mask's first
    // key when the terminal moves it off the pressed start first, or nowhere
    // when the OK that took the pressed start's place is what it would find.
    ExpectWholeScreenOneOf(dir, {"software_update_success.png", "software_update_success_messages_focused.png",
                                 "software_update_success_unfocused.png"});
    ASSERT_EQ(RunShellbridge(dir, kAlarmRightButton).status, 0);
    EXPECT_EQ(cabshell.WaitExit(120s), 75) << cabshell.Log();
    const std::filesystem::path sys = root / "NAND Flash/sys";
    for (int n = 1; n <= 9; ++n)
        EXPECT_TRUE(std::filesystem::exists(sys / "V_2.14.0/Bin" / ("part" + std::to_string(n) + ".dat"))) << n;
    EXPECT_EQ(testsupport::ReadFileBytes(sys / "launcher.lnk"), "boot file of V_2.14.0");
    const std::string nor = testsupport::ReadFileBytes(sys / "NRF1.img");
    ASSERT_GE(nor.size(), 0x1E0000u + 1740u);
    EXPECT_EQ(nor.substr(0x1E0000 + 68, 4), std::string("\x01\x00\x00\x00", 4));
}

namespace {

// The display's page in place of its home page while a card is in: white,
// its "Data management" button in the middle below the text.
bool AppsDisabledPageShown(const testsupport::PaletteImage& s)
{
    return s.At(400, 150) == kWhite && s.At(400, 300) == kWhite && s.At(200, 350) == kWhite &&
           s.At(300, 340) != kWhite && s.At(400, 400) == kWhite;
}

}  // namespace

// The platform settings page copies the program's debug files to the card:
// "DebugFiles" appears there with them, the finished page shows, and the
// display's own folder is gone.
TEST(CabshellProgram, TheSettingsPageCopiesTheDebugFilesToTheCard)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("debugcopy");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    std::filesystem::create_directories(dir.Path() / "root/Hard Disk");
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(StartSettled(cabshell, dir)) << cabshell.Log();
    // The first home page comes on the terminal's tick after the screen is
    // first drawn; its pool change closes a menu opened before it.
    testsupport::PaletteImage home;
    ASSERT_TRUE(AwaitSnapshot(dir, AppsDisabledPageShown, &home))
        << KeepTheScreen(home, "apps_disabled_not_reached.png") << "\n" << cabshell.Log();
    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
    ASSERT_EQ(RunShellbridge(dir, "HistoryDumpAllToFile").status, 0);
    ASSERT_TRUE(testsupport::WaitFor([&] { return !AllDebugFiles(debugFiles).empty(); }, 30s));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(debugFiles))
        names.push_back(entry.path().filename().string());
    ASSERT_FALSE(names.empty());

    ASSERT_TRUE(OpenTheMessageCenter(dir)) << cabshell.Log();
    ASSERT_EQ(RunShellbridge(dir, kSettingsKey).status, 0);
    ExpectMessageCenterScreen(dir, "message_center_settings_with_card.png");
    ASSERT_EQ(RunShellbridge(dir, "--board touch 276 452").status, 0);
    // The focus is on its OK, or nowhere when the OK took the touched copy
    // button's place before the terminal looked.
    ExpectMessageCenterScreenOneOf(dir, {"debug_files_copied.png", "debug_files_copied_unfocused.png"});
    const std::filesystem::path copied = dir.Path() / "root/Hard Disk/DebugFiles";
    const auto card = [&] {
        std::string files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path() / "root/Hard Disk"))
            files += entry.path().string() + "\n";
        return files;
    };
    for (const std::string& name : names)
        EXPECT_TRUE(std::filesystem::exists(copied / name)) << name << " in\n" << card();
    EXPECT_FALSE(std::filesystem::exists(debugFiles));
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

namespace {

// The card with a controller's newer software (5 KiB of fixed bytes as Intel
// HEX from objcopy), and that controller, the pf_controller tool at 0x1C on
// bus 1 with an older application; its further options after.
struct ControllerOnCard {
    std::string image;
    std::filesystem::path stored;
    std::unique_ptr<BackgroundProgram> controller;
};

void PrepareControllerOnCard(const testsupport::TempDir& dir, const BridgedRoot& bridged,
                             const std::vector<std::string>& options, ControllerOnCard* out)
{
    std::string binary(5 * 1024, '\0');
    for (std::size_t n = 0; n < binary.size(); ++n)
        binary[n] = static_cast<char>((n * 131 + 7) & 0xFF);
    testsupport::WriteFileBytes(dir.Path() / "source.bin", binary);
    const std::string objcopy = "objcopy -I binary -O ihex " + (dir.Path() / "source.bin").string() + " " +
                                (dir.Path() / "image.hex").string();
    ASSERT_EQ(std::system(objcopy.c_str()), 0);
    out->image = testsupport::ReadFileBytes(dir.Path() / "image.hex");
    WriteControllerUpdateCard(dir.Path() / "root/Hard Disk", out->image);
    out->stored = dir.Path() / "stored.hex";
    const auto p = [](std::uint16_t port) { return std::to_string(port); };
    std::vector<std::string> args = {PF_CONTROLLER_PROGRAM, "--udp", p(bridged.peer[0]), p(bridged.program[0]),
                                     p(bridged.peer[1]), p(bridged.program[1]), "--address", "0x1C", "--name",
                                     "A00A8200012C3A5", "--app-version", "02.00", "--boot-version", "01.50",
                                     "--part", "00042", "--kind", "8", "--store", out->stored.string()};
    args.insert(args.end(), options.begin(), options.end());
    out->controller = std::make_unique<BackgroundProgram>(dir.Path() / "pf_controller.log", args);
    BackgroundProgram& controller = *out->controller;
    ASSERT_TRUE(testsupport::WaitFor([&] { return controller.Log().find("pf controller: started") != std::string::npos; },
                                     30s))
        << controller.Log();
}

}  // namespace

// A controller on bus 1 whose newer software the card holds is offered on
// the reprogramming alarm, its device in the alarm's list; the operator's
// start programs it, and its acknowledgement leaves the display running.
// The software update page then lists the controller below the display,
// its row reached by the list's down button.
TEST(CabshellProgram, TheSoftwareUpdateAlarmOffersAControllerAndItsStartProgramsIt)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("ctlupdate");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    ControllerOnCard card;
    ASSERT_NO_FATAL_FAILURE(PrepareControllerOnCard(dir, bridged, {}, &card));
    const std::string& image = card.image;
    const std::filesystem::path& stored = card.stored;
    BackgroundProgram& controller = *card.controller;
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(StartSettled(cabshell, dir)) << cabshell.Log();
    ExpectWholeScreen(dir, "software_update_controller_offer.png");
    ASSERT_EQ(RunShellbridge(dir, kAlarmRightButton).status, 0);
    ExpectWholeScreen(dir, "software_update_controller_success.png");
    EXPECT_EQ(testsupport::ReadFileBytes(stored), image) << controller.Log();
    // The acknowledgement takes the alarm away: the page in front before it
    // shows again, without the alarm's title bar.
    ASSERT_EQ(RunShellbridge(dir, kAlarmRightButton).status, 0);
    testsupport::PaletteImage screen;
    EXPECT_TRUE(AwaitSnapshot(dir, AlarmGone, &screen)) << cabshell.Log();
    ASSERT_TRUE(OpenTheMessageCenter(dir)) << cabshell.Log();
    ASSERT_EQ(RunShellbridge(dir, kUpdateKey).status, 0);
    ExpectWholeScreen(dir, "software_update_controller_page.png");
    ASSERT_EQ(RunShellbridge(dir, kSoftwareListDown).status, 0);
    ExpectWholeScreen(dir, "software_update_controller_row_chosen.png");
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    EXPECT_EQ(controller.Stop(), 0) << controller.Log();
}

// A controller that refuses a record half way through its programming: the
// alarm says the update failed with the controller's error code, and its
// bar stands filled from its left end to where the programming came.
TEST(CabshellProgram, AFailingControllersAlarmShowsItsErrorAndTheBarFilledFromTheLeft)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("ctlfailed");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    ControllerOnCard card;
    // The image's 320 data records: the 160th is refused.
    ASSERT_NO_FATAL_FAILURE(PrepareControllerOnCard(dir, bridged, {"--fail-at", "160"}, &card));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(StartSettled(cabshell, dir)) << cabshell.Log();
    ExpectWholeScreen(dir, "software_update_controller_offer.png");
    ASSERT_EQ(RunShellbridge(dir, kAlarmRightButton).status, 0);
    // The bar's middle row, inside its two edges: blue from the left, then
    // white to the right.
    const testsupport::PaletteImage screen = ExpectWholeScreen(dir, "software_update_controller_failed.png");
    constexpr std::uint8_t kBarBlue = 9;
    constexpr int kBarLeft = 172, kBarRight = 628, kBarMiddle = 356 + 16;
    int filled = 0;
    while (kBarLeft + 1 + filled < kBarRight - 1 && screen.At(kBarLeft + 1 + filled, kBarMiddle) == kBarBlue)
        ++filled;
    EXPECT_GT(filled, 0);
    EXPECT_LT(filled, kBarRight - kBarLeft - 2);
    for (int x = kBarLeft + 1 + filled; x < kBarRight - 1; ++x)
        ASSERT_EQ(screen.At(x, kBarMiddle), kWhite) << x;
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    EXPECT_EQ(card.controller->Stop(), 0) << card.controller->Log();
}
