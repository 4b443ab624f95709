#pragma once

// What the program tests of every area share: the program run in a process
// of its own, the peers on its buses and ports, the cards and roots it runs on.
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
#include "Startup/NetworkInfoInstall.hpp"
#include "NetworkInfo/CNIMVIObjects.hpp"
#include "DiagnosticEngines/OBDTE.hpp"
#include "OBDTool/COBDToolApp.hpp"
#include "Startup/CabshellApp.hpp"
#include "Startup/UIMessageTrace.hpp"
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
#include "TestSupport/LoopbackPorts.hpp"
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

namespace programtest {

using namespace std::chrono_literals;

using onscreen::AutomatedTestMode;

using onscreen::ButtonEnabled;

using onscreen::ConfirmTheAgreementOnTheScreen;

using onscreen::ExpectSnapshotMatchesGolden;

using onscreen::InFront;

using onscreen::kAgreementAccept;

using onscreen::MainPageButton;

using onscreen::MatchesGolden;

using onscreen::ProgramInThisProcess;

using onscreen::RunCommand;

using onscreen::RunShellbridge;

using onscreen::ShellRun;

using onscreen::SnapshotScreen;

using onscreen::TakeDeviceSnapshot;

using onscreen::TerminalStartedUp;

using onscreen::TheScreenIsDrawn;

using onscreen::TouchAt;

using onscreen::WithoutImplementNotice;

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

// Everything the debug dumps wrote so far.
std::string AllDebugFiles(const std::filesystem::path& folder);

// Between two dumps a test asks for: a dump drops what the program logs while
// it is written, so dumps one after another would lose lines a test waits for.
inline constexpr std::chrono::milliseconds kDumpPause{1000};

// Dumps the histories, a pause apart, until what all dumps wrote so far shows
// what is waited for. A line the program logs once, at a time the test cannot
// see, is lost when it comes while its history is written, and dumps taken
// one after another hold a history so for a share of the time that grows with
// its length (a tenth for a few hundred lines on a busy machine); a second
// apart, that share is some twenty times smaller.
inline bool DumpUntil(const testsupport::TempDir& dir, const std::filesystem::path& debugFiles,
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
                                                     std::size_t mostCrossings);


// The shipped component settings with the older-display emulator's mode
// ("Enabled") changed from its shipped 2 (detect) to mode.
bool SetTheEmulatorMode(const testsupport::TempDir& dir, char mode);


using testsupport::FreeLoopbackPorts;

// The shipped network settings with the bus backend lines replaced, in the
// program's data root below dir.
bool WriteBusSettings(const testsupport::TempDir& dir, const std::string& backendLines);

// The applications' settings of a terminal whose operator accepted the
// end-user agreement for good: the display's own working set is then the
// first home page, its main page on it, instead of the agreement in front
// of every working set.
inline const char* const kAppsSettingsFile = "NAND Flash/sys/V_2.13.1023/KX3Applications/GlobalSettings.sdm";

// The shipped component settings with the older-display emulator off, for
// checks an extra working set on the terminal would change.
void DisableTheEmulator(const testsupport::TempDir& dir);

void AcceptTheAgreement(const testsupport::TempDir& dir);

std::string UdpBridgeSettings(const std::vector<std::uint16_t>& program, const std::vector<std::uint16_t>& peer);

// implement_sim with its options as the far end of both buses of the bridge.
std::vector<std::string> ImplementSimArgs(const std::vector<std::uint16_t>& sim,
                                          const std::vector<std::uint16_t>& program, std::vector<std::string> options);


// A recorded receiver's output after its header lines, each line ended with
// CR LF as a receiver sends it.
std::string NmeaCapture(const std::string& name);


// The receiver's line as the first serial port (COM2 of the board), lent to
// the GPS decode task (use 1) or another of the port users.
inline void PlaceTheReceiverOnTheFirstPort(const testsupport::TempDir& dir, const testsupport::PtyPair& receiver,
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

// The test process as an implement on the program's implement bus: a
// scripted peer (a working set, which also plays the external input module,
// or a file server client) behind the UDP bridge, on a controller named by
// its tag.
// The address of the tests' own working sets. Not 128, the older-display
// emulator's: with the shipped settings the emulator claims it once it has
// found no older display, which on a slow start is after the working set has
// joined, and the working set then loses it in the middle of the test.
inline constexpr std::uint8_t kTestWorkingSetAddress = 0x81;
inline void AtTheTestAddress(testsupport::ScriptedWorkingSet::Config& c) { c.address = kTestWorkingSetAddress; }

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
inline const std::vector<std::string> kMainPage = {"ui_main_page.png"};

// The run page as the first current setup update brings it on a complete
// setup once nothing stands in front of it (the agreement accepted), and as
// the main page's run button does: the perspective view with the lightbar
// dark, no error yet and "No guidance". The first focus is the terminal's:
// on the map's zoom-in button, or on the side panel's Home when the first
// home page brought the display's pool while its start mask, with nothing
// to select, was still in front; the terminal keeps the focus on Home while
// Home is shown, through the page's mask changes.
inline const std::vector<std::string> kRunPage = {"ui_run_page.png", "ui_run_page_home_focused.png"};

// What the first current setup update brings on a fresh root, and the main
// page's run button too: the main page with the popup that says the run
// page needs the setup, the focus on its setup wizard shortcut, or on the OK
// the popup asks the focus for when the terminal takes that request.
inline const std::vector<std::string> kRunPageDisabled = {"ui_run_page_disabled.png",
                                                          "ui_run_page_disabled_ok_focused.png"};

// The end-user agreement as the terminal draws it at start: its first text
// at the top, the focus on the text's down button.
inline const std::vector<std::string> kAgreementAtStart = {"ui_agreement_at_start.png"};

// The first of the golden images the screen matches, else the first.
std::string MatchedGolden(const testsupport::PaletteImage& actual, const std::vector<std::string>& names);

// A screen the working set asked for (print screen, 0x7F) as an independent
// decoder reads the bitmap, against its golden image; only between the side
// panels when asked (the columns of the active working set).
inline void ExpectScreenFileMatchesGolden(const std::filesystem::path& file, const testsupport::TempDir& dir,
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


using Bytes = testsupport::ScriptedWorkingSet::Bytes;

// The terminal's screen as the working set gets it (print screen), read by
// an independent decoder.
bool ReadScreen(testsupport::ScriptedWorkingSet& ws, const testsupport::TempDir& dir, testsupport::PaletteImage* image);

// The working set claimed, the terminal found and told of it, and its
// maintenance kept going on a thread of its own: reading the screen with
// Pillow can take longer than the terminal waits for a working set's
// maintenance on a busy machine.
bool JoinTheTerminal(testsupport::ScriptedWorkingSet& ws);

// Asks for the screen until it shows what the test waits for.
bool AwaitScreen(testsupport::ScriptedWorkingSet& ws, const testsupport::TempDir& dir,
                 const std::function<bool(const testsupport::PaletteImage&)>& shows,
                 testsupport::PaletteImage* image);

// The screen a failed check saw, beside the build for a look at it.
std::string KeepTheScreen(const testsupport::PaletteImage& actual, const std::string& name);

void ExpectScreenMatchesGolden(const testsupport::PaletteImage& actual, const std::string& name);

// Where the terminal draws what this test waits for: the keyboard's silver
// below its soft keys, the white text box of the keyboard and of the number
// pad, and the range message's white minimum box where the pad has a key.
inline constexpr std::uint8_t kBlack = 0;

inline constexpr std::uint8_t kWhite = 1;

inline constexpr std::uint8_t kSilver = 7;


// A data root for the program on the UDP bridge with a working set at the
// bridge's far end: free ports for both sides, no implement notice and the
// agreement accepted, so that nothing of the terminal's own stays in front.
struct BridgedRoot {
    std::vector<std::uint16_t> program;
    std::vector<std::uint16_t> peer;
};

bool PrepareBridgedRoot(const testsupport::TempDir& dir, BridgedRoot* root);


// What the settings pages show, where the test waits for them: the
// working-set menu's navy cells, the main page's yellow day picture on its
// white, and the language list open over the dimmed language page.
inline constexpr std::uint8_t kNavy = 15;

inline constexpr std::uint8_t kYellow = 14;

inline constexpr std::uint8_t kDimmedWhite = 59;

// Whether the working-set menu has a cell for the letter: the letters count
// back from J at the bottom of the menu's last column, each drawn white on
// black in its cell's corner, and the dimmed screen around the menu has no
// white.
bool MenuHasLetter(const testsupport::PaletteImage& s, char letter);

// The menu by its own last two cells, the settings pool's and the layout
// manager's, navy with their letters I and J: whatever page lies dimmed
// behind it, and however many working sets the menu lists.
bool WorkingSetMenuShown(const testsupport::PaletteImage& s);

bool SettingsMainPageShown(const testsupport::PaletteImage& s);

bool LanguageListOpen(const testsupport::PaletteImage& s);

// The operator at the display's settings pages, through the input module's
// part of a scripted working set on the implement bus: its keys and, in the
// terminal's automated test mode, its touches.
class SettingsOperator {
public:
    // address: the keypad's own.
    SettingsOperator(RunningCabshell& cabshell, const testsupport::TempDir& dir,
                     const std::vector<std::uint16_t>& local, const std::vector<std::uint16_t>& program,
                     std::uint8_t address = kTestWorkingSetAddress)
        : m_cabshell(cabshell),
          m_dir(dir),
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

// The program started on the test's root and settled: booted, its notice of
// the apps data gone, in automated test mode.
bool StartSettled(RunningCabshell& cabshell, const testsupport::TempDir& dir);


// The message center's cell of the working-set menu, white among the navy
// cells of the others.
bool MessageCenterInMenu(const testsupport::PaletteImage& s);

// The message center's screens carry the wall clock's time: in the header
// and at the right of each row of the list. The golden image's pixels stand
// in for them.
testsupport::PaletteImage BesideTheTimes(const testsupport::PaletteImage& actual, const std::string& name);

bool MatchesGoldenBesideTheTimes(const testsupport::PaletteImage& actual, const std::string& name);

// A screen that differs is kept as it was drawn: kept with the golden's
// pixels in its time areas, a renewed image would carry the old image's
// pixels there on for ever.
void ExpectScreenMatchesGoldenBesideTheTimes(const testsupport::PaletteImage& actual, const std::string& name);


void ExpectSnapshotMatchesGolden(const testsupport::TempDir& dir, const std::vector<std::string>& names);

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
void ExpectEnterChangesNothing(const testsupport::TempDir& dir, std::uint16_t mask);


std::string MainPageRunButton();

std::string MainPageGuidanceSettingsButton();

// The first soft key, at the top of the right column: the run pages' first
// key, and the wizard steps' cancel.
inline constexpr const char* kFirstSoftKey = "--board touch 760 40";

// Whether the front pool holds that container, shown.
bool ContainerShown(std::uint16_t id);

// The full setup wizard from the main page, on the screen's touches and the
// terminal's keyboard alone: a new tractor (model "ares", named "north") on
// its drawbar, a new implement (model "boom", named "sprayer") with its
// offsets, width, manual recording source and documentation as they come,
// and a new client "smith", farm "home" and field "east"; the guidance
// step's next brings the run page with its keys.
void MakeTheFullSetupOnTheScreen(const testsupport::TempDir& dir);

// From the run page's base keys, the guidance line's quick change: straight
// tracking (the mode list's second row) and a new line named on the
// keyboard, which leads back to the run page.
void ChooseANewStraightLineOnTheScreen(const testsupport::TempDir& dir, const std::string& name);

// The run page's keys on the screen: the base state's shortcut key, the
// shortcuts' direction key and their back key.
inline constexpr const char* kShortcutKey = "--board touch 680 360";
inline constexpr const char* kDirectionKey = "--board touch 680 280";
inline constexpr const char* kShortcutsBackKey = "--board touch 680 360";

// The shortcuts' direction key as the run page's pool has it: the key its
// pointer shows (4412 forward, 4413 reverse, 0 none) and whether that key's
// label is greyed (the direction may not be toggled).
struct ShownDirectionKey {
    std::uint16_t key = 0;
    bool greyed = true;
    bool operator==(const ShownDirectionKey&) const = default;
};
ShownDirectionKey DirectionKeyOf(std::uint16_t poolId);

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


// The business logic's report of the steering unit's software type, in its
// own form: the event at 20 and the type at 24 of 48 bytes.
bool PostSteeringSoftwareType(std::uint32_t type);

// The compatible unit's record as the gateway reports it to the business
// logic: its 32 variables, here vehicle type 5, steer override 60 of 0 to
// 100, a known sensor type and no calibration values (a unit never
// calibrated).
bool PostCompatibleUnitRecord();


// The soft key mask the display's pool gives its perspective run page, which
// the page-state controller changes whether the page is in front or not.
std::uint16_t RunPageSoftKeys(std::uint16_t displayPool);

// What the front pool's field holds: a check box's value, whether it can be
// changed, and an input string's text without its padding.
struct FieldState {
    bool found = false;
    std::uint32_t value = 0;
    bool enabled = false;
    std::string text;
};

FieldState FrontField(std::uint16_t id);

std::uint16_t SoftKeyMaskInTheStatus();


// The positions of a capture's fixes as its independent decode reports them
// (the first report of each fix time).
std::vector<std::pair<double, double>> DecodedFixes(const std::string& chk);

// The capture's sentences cut before each RMC, the sentence that opens each
// of its fixes.
std::vector<std::string> CaptureFixes(const std::string& sentences);

// A recorded receiver's fixes, each as the receiver sent it and as the
// independent decoder read it.
void ReadTheCapture(const std::string& name, std::vector<std::string>& epochs,
                    std::vector<std::pair<double, double>>& decoded);

std::string FrontListChoice(std::uint16_t list);


// The title the generic popup mask shows: a popup's own title text.
std::uint16_t PopupTitleShown();


inline constexpr std::uint16_t kAnyPopupTitle = 0xFFFF;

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
void ExpectEachStepBringsItsMask(const testsupport::TempDir& dir, const std::vector<WalkStep>& steps);


// An input list's item as it reads, without the padding of its field.
std::string ListItemText(const VTObject* object);

// An input list of the front pool, or null; under the terminal's message lock.
const VTInputList* FrontList(VT& vt, std::uint16_t list);

// The text of the item an input list of the front pool shows as chosen.
std::string FrontListChoice(std::uint16_t list);

// The object an object pointer of the front pool points at; 0 without one.
std::uint16_t FrontPointer(std::uint16_t pointer);

// The middle of a key of the on-screen keyboard's typewriter layout: its four
// rows of 13, 12, 11 and 11 keys, 48 pixels apart.
std::string KeyboardKey(char key);

// Whether an input list's drop-down is open with its rows laid out: they
// take touches only once a render pass has placed them.
bool DropDownRowsShown();

// What the guidance pages send for a straight line due north through a
// point of the field: straight tracking, a new line with A and B typed in,
// saved.
void SaveALineNorth(const fieldtest::Metres& a);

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

// Whether the map coordinates last changed to a field of the setup data:
// neither to the none-field of the start nor to no field at all.
bool MapsFollowAField();

// Fixes at the position until the map coordinates follow a field. They log
// the change once, while a task converts a fix, and a look at their history
// drops what they log meanwhile: each look comes a pause after the last fix
// (the one that went through before this wait included), when what the
// fix's takers convert is done.
bool FixUntilTheMapsFollowAField(FieldDrive& drive, const fieldtest::Metres& at, double course);

// The origin of the field's local frame as the map context file holds it.
bool StoredOrigin(const BDC_ERID& field, double& longitude, double& latitude);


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


inline void MapPageProgram::DriveTheFieldsRingAndALine()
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

// The display's own pool on the terminal.
std::uint16_t RunPageMessagePool();

// The mask the terminal shows in front.
std::uint16_t ActiveMask();

// The field map's drive on the display's own run page: the main page's run
// button shows the perspective run page with the display's guidance map
// drawn into its picture (the recorded boundary, the coverage of the
// headland and of the pass, the machine). Zoom in held for a second zooms
// the perspective view, and the view toggle shows the fixed view, fitted to
// the field. With the manual recording source chosen, a release of the
// record button starts recording: its icon blinks, and nothing else on the
// screen changes while the machine keeps its speed on one spot; the coverage
// of the drive after it is drawn.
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


// From the field step: its boundary button brings the boundary's offsets
// step.
void OpenTheBoundaryOffsetsStep(const testsupport::TempDir& dir);
// Next on the offsets step, record on the run page, round the ring at the
// speed given, complete and yes: back on the field step.
void RecordABoundaryRound(const testsupport::TempDir& dir, FieldDrive& drive,
                          const std::vector<fieldtest::Metres>& corners, double step, double knots);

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
    void OpenTheOffsetsStep() { ASSERT_NO_FATAL_FAILURE(OpenTheBoundaryOffsetsStep(dir)); }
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
        ASSERT_NO_FATAL_FAILURE(RecordABoundaryRound(dir, *drive, corners, step, kKnots));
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


// The soft key mask the terminal's status message names: that of the mask
// in front (0 while the status is being written).
std::uint16_t SoftKeyMaskInTheStatus();

// The operator confirms the agreement on the screen and ends on the run
// page: a current setup update after the confirmation brings it in place of
// the main page, else the main page's run button does.
void ToTheRunPageAfterTheAgreement(const testsupport::TempDir& dir);

// A capture's fixes from one to another, round after round, each once the
// one before was taken (or once it was given up after the limit), until the
// condition holds after a fix.
inline bool DriveUntil(PacedReceiver& paced, const std::vector<std::string>& epochs,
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
std::uint16_t RunPageMessage(std::uint16_t poolId);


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

// The section states of each command the simulated sprayer printed, in order.
std::vector<std::string> SectionCommands(const std::string& log);

// The program clock's paces. Through the implement detection (a fixed wait
// of the implement manager's own timer, the machine standing) as fast as
// the clock's thread steps it on a busy machine. On the drives, where the
// program's delay in taking a fix and commanding the sprayer shows as
// metres driven, six times: the busy sanitizer build switches within a few
// metres of where it does at the wall clock's pace.
inline constexpr unsigned kDetectionPace = 16;

inline constexpr unsigned kDrivePace = 6;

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


// The device's snapshot, taken again until it shows what the test waits for.
inline bool AwaitSnapshot(const testsupport::TempDir& dir, const std::function<bool(const testsupport::PaletteImage&)>& shows,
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

// The working-set menu, its key pressed again while something else comes to
// the front before it is seen. A press is given up on once it has acted (the
// screen is no longer the one before it) and what it led to has stood still
// over three looks: a screen that has settled shows no menu later, and
// waiting out the full limit each time made a test spend most of its time
// here.
bool OpenTheMenu(const testsupport::TempDir& dir, const std::function<bool(const testsupport::PaletteImage&)>& shows,
                 testsupport::PaletteImage* screen);


// The message center brought to the front through the working-set menu,
// its soft keys drawn.
bool OpenTheMessageCenter(const testsupport::TempDir& dir);

}  // namespace programtest
