#include "Startup/CabshellApp.hpp"

#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTDebug.hpp"
#include "PlatformVT/VTInputEvents.hpp"
#include "PlatformVT/VTInternalPools.hpp"

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <signal.h>
#include <system_error>
#include <thread>

#include "ADCServ/ADCServ.hpp"
#include "Board/Board.hpp"
#include "CANController/CANControllerService.hpp"
#include "Cabshell/BspInput.hpp"
#include "Cabshell/FrameBuffer.hpp"
#include "Cabshell/WindowServices.hpp"
#include "Cabshell/KeyMonitor.hpp"
#include "Cabshell/Palette.hpp"
#include "Cabshell/Splash.hpp"
#include "CopyDataChannel/CopyDataChannel.hpp"
#include "DebugDump/DebugDump.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistoryViewer/DebugHistoryList.hpp"
#include "DebugHistoryViewer/DebugHistoryViewer.hpp"
#include "DisplayWindow/DisplayWindow.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISO11783/ISOStack.hpp"
#include "MfgInfo/BuildInfo.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "MfgInfo/MfgInfo.hpp"
#include "OSWrapper/HostFile.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/HostLockFile.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "Startup/CabshellPlatform.hpp"
#include "Startup/DebugCommands.hpp"
#include "ScreenCapture/ScreenCapture.hpp"
#include "SystemManager/HealthMonitor.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemManager/SystemManager.hpp"
#include "SystemState/PowerManagement.hpp"
#include "SystemState/SysLED.hpp"
#include "SystemState/SystemState.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr std::uint32_t kWindowTimerMs = 200;

// With a display SDL waits for input; debug commands are looked for this often.
constexpr int kDisplayPumpMs = 20;

std::atomic<bool> g_closeRequested{false};
std::atomic<DisplayWindow*> g_window{nullptr};
// A stop asked for before the program's own handler was in place; the handler
// that records it must run before the C++ run-time exists, so it only notes it.
volatile std::sig_atomic_t g_earlyStop = 0;

void OnEarlySignal(int) { g_earlyStop = 1; }

void OnSignal(int)
{
    g_closeRequested = true;
    if (DisplayWindow* window = g_window.load())
        window->WakeFromSignal();
}

// The window signals and the system manager's end may wake, for as long as
// the guard lives.
struct WindowWakeGuard {
    explicit WindowWakeGuard(DisplayWindow& window) { g_window = &window; }
    ~WindowWakeGuard() { g_window = nullptr; }
};

void WakeWindow()
{
    if (DisplayWindow* window = g_window.load())
        window->Wake();
}

// Power requests end the program: off with 0, reboot with its own status so
// the run command starts it again. A suspend waits for the ignition.
class ProgramPower final : public IPowerManager {
public:
    void Suspend() override { BoardSuspendUntilWake(); }
    void PowerOff() override
    {
        DebugPrintf("Cabshell: power off\n");
        std::fflush(nullptr);
        std::_Exit(POWER_EXIT_STATUS_OFF);
    }
    void Reboot() override
    {
        DebugPrintf("Cabshell: reboot\n");
        std::fflush(nullptr);
        std::_Exit(POWER_EXIT_STATUS_REBOOT);
    }
};

class KeyActions final : public KeyMonitorActions {
public:
    void Reboot() override
    {
        SysLED_SetColor(0);
        SysLED_SetOnOff(true);
        SysMgrRequestReboot();
    }
    void DebugDump() override { DebugDumpToFile(); }
    void ScreenSnapshot() override { RequestScreenSnapshot(); }
    void EnterDimMode() override { VTBrightnessSetDimMode(true, false); }
    void MenuKeyHeld(int seconds) override { VTMenuKeyHeld(static_cast<std::int16_t>(seconds)); }
};

class Cabshell final : public DisplayWindow::Events, public BoardInput {
public:
    explicit Cabshell(const CabshellOptions& options) : m_options(options) {}
    int Run();

    void OnClose() override;
    void OnKeyDown(std::uint32_t vk, bool repeat) override { m_input.KeyDown(vk, repeat); }
    void OnKeyUp(std::uint32_t vk) override { m_input.KeyUp(vk); }
    void OnLeftButton(bool pressed, int x, int y) override { m_input.LeftButton(pressed, x, y); }
    void OnRightButton(bool pressed) override { m_input.RightButton(pressed); }
    void OnMiddleButton(bool pressed) override { m_input.MiddleButton(pressed); }
    void OnWheel(int delta) override { m_input.Wheel(delta); }

    // The board commands' hand on the screen and keys: the mouse's and the
    // keyboard's path.
    void Touch(int x, int y) override
    {
        m_input.LeftButton(true, x, y);
        m_input.LeftButton(false, x, y);
    }
    void Hold(int x, int y, bool down) override { m_input.LeftButton(down, x, y); }
    void Key(std::uint32_t virtualKey, bool down) override
    {
        if (down)
            m_input.KeyDown(virtualKey, false);
        else
            m_input.KeyUp(virtualKey);
    }

private:
    static void SendInput(const BspInputMessage& m, void* self)
    {
        auto* app = static_cast<Cabshell*>(self);
        if (app->m_inputQueue != MSGQ_NULL_ID)
            MsgQSend(app->m_inputQueue, &m, sizeof m, 0);
    }

    bool ClaimDataRoot();
    void InitializeBSP();
    void SendQuit();
    void WindowTimer();
    void CheckCard();
    void CheckSecondCard();
    void Shutdown();
    void RunLoop();
    void OnFault();

    CabshellOptions m_options;
    std::unique_ptr<FrameBuffer> m_frame = std::make_unique<FrameBuffer>();
    Splash m_splash{*m_frame};
    DisplayWindow m_window;
    CopyDataServer m_commands;
    KeyActions m_keyActions;
    KeyMonitor m_keyMonitor{m_keyActions};
    BspInputTranslator m_input{&m_keyMonitor, &SendInput, this, &TimerServiceGetTimestamp};
    CabshellPlatform m_platform;
    ProgramPower m_power;
    std::uint32_t m_inputQueue = MSGQ_NULL_ID;
    HostLockFile m_rootLock;
    bool m_secondCardPresent = false;
    bool m_exiting = false;
    bool m_quitSent = false;
    bool m_boardUp = false;
    bool m_done = false;
    std::uint64_t m_servicesTasks = 0; // the services' own tasks, spawned before the system manager
};

// Snapshots and the debug dump capture the window's frame buffer.
void InitScreenCapture(const FrameBuffer& frame)
{
    ScreenPaletteEntry palette[256];
    const auto& colours = DisplayPalette();
    for (int i = 0; i < 256; ++i)
        palette[i] = {colours[i].red, colours[i].green, colours[i].blue, 0};
    CaptureScreenInit(frame.Pixels(), FrameBuffer::kWidth, FrameBuffer::kStride, FrameBuffer::kHeight, palette);
}

void Cabshell::InitializeBSP()
{
    SplashSetProgress(1, 0, "Initializing BSP ...");
    m_window.Paint();
    // Until "Boot completed" the tasks' new settings files hold only their
    // defaults (see docs/running.md).
    HostStartWritesOpen();
    OSWrapperInit();
    if (TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks) != SC_SUCCESS)
        DebugPrintf("\n\nERROR: Couldn't load Platform Core task parameters.\n\n");
    DebugPrintf("Platform Core task parameters loaded successfully.\n");
    TimerServiceInit();
    // The CAN co-processor service also carries the analogue inputs. Its bus
    // backend (virtual bus, UDP bridge or SocketCAN) is a network setting.
    CANControllerConfig canConfig;
    NetworkSettingsGetCANControllerConfig(&canConfig);
    CANControllerStart(canConfig);
    MfgInfoInit();
    ISOInitStack();
    ADC_Init();
    State_SetPowerManager(&m_power);
    State_Init();
    m_platform.cardPresent = false;
    KeyMonitorInstall(&m_keyMonitor, &TimerServiceGetTimestamp);
    DebugPrintf("\nCabshell: Configuring application for '%s' personality.\n\n",
                MfgInfoIsAdvancedPersonality() ? "ZQD-Advanced" : "KX3-Basic");
    m_inputQueue = MsgQCreate(kBspUserInputQueueDepth, sizeof(BspInputMessage));
    if (m_inputQueue != MSGQ_NULL_ID)
        MsgQSetName(m_inputQueue, kBspUserInputQueueName);
    // The window serves touch and keys at the priority of the terminal's
    // input task.
    TaskDBRow inputRow{};
    if (TaskDBGetTaskParams(TASKDB_GROUP_PLATFORM, 3000, &inputRow) == SC_SUCCESS)
        SetThreadPriorityCE(GetCurrentThreadHandle(), inputRow.priority);
    SplashSetProgress(1, 100);
    m_window.Paint();
    DebugHistorySetVersion({GetVersionMajor(), GetVersionMinor(), GetVersionBuild(), GetVersionLabel(),
                            GetBuildDateTime()});
    // The IPC layer registers its history as the first task starts, before
    // the system manager's cold boot would set the list up.
    DebugHistoryInit();
    SysMgrSetPlatform(&m_platform);
    SysMgrSetEndObserver(&WakeWindow);
    m_servicesTasks = TaskDBSpawnMark();
    SysMgrSpawn();
    m_boardUp = true;
}

void Cabshell::OnClose()
{
    if (m_exiting)
        return;
    m_exiting = true;
    HostStartWritesClose();
    PlowStop();
    SplashResetProgress();
    SplashSetProgress(4, 0, "Exiting ...");
    if (!m_boardUp) {
        m_done = true;
        return;
    }
    State_SetAppSleepRequest(true);
    // A board asleep for the ignition wakes for the quit, so every task stops
    // in order instead of waiting for the key.
    BoardWakeForQuit();
    SendQuit();
}

// The system manager may not have its queue yet when the close comes early in
// the boot; the window timer tries again until the quit is on its way.
void Cabshell::SendQuit()
{
    SysMgrNoteQuitRequest();
    if (!m_quitSent && SysMgrAcceptsRequests())
        m_quitSent = SysMgrSendQuit() == 0;
}

void Cabshell::CheckCard()
{
    std::error_code ec;
    const bool present = std::filesystem::is_directory(FSHostPath("\\Hard Disk"), ec);
    if (present == m_platform.cardPresent.load())
        return;
    m_platform.cardPresent = present;
    if (present && std::filesystem::exists(FSHostPath("\\Hard Disk\\Startup.exe"), ec))
        DebugPrintf("Cabshell: the card's Startup.exe is not run on this platform\n");
}

// The second card slot is the folder "Hard Disk2" beside the card's. Nothing
// reads it; the health monitor reports it while present.
void Cabshell::CheckSecondCard()
{
    std::error_code ec;
    const bool present = std::filesystem::is_directory(FSHostPath("\\Hard Disk2"), ec);
    if (present == m_secondCardPresent)
        return;
    m_secondCardPresent = present;
    if (present)
        HealthMonSetError(HEALTH_ERROR_SECOND_CARD);
    else
        HealthMonClearError(HEALTH_ERROR_SECOND_CARD);
}

void Cabshell::WindowTimer()
{
    m_keyMonitor.Tick(TimerServiceGetTimestamp());
    CheckCard();
    if (m_boardUp)
        CheckSecondCard();
    if (m_exiting && !m_quitSent && SysMgrIsRunning())
        SendQuit();
}

void Cabshell::Shutdown()
{
    KeyMonitorInstall(nullptr, nullptr);
    if (m_inputQueue != MSGQ_NULL_ID)
        MsgQDelete(m_inputQueue);
    m_inputQueue = MSGQ_NULL_ID;
    ScreenSnapshotShutdown();
    // A task that has reported its end may still be releasing its shared
    // memory, timers and receivers: the services go only once it has ended.
    for (const std::string& name : TaskDBWaitForTasksSpawnedSince(m_servicesTasks, std::chrono::seconds(5)))
        DebugPrintf("Cabshell: ERROR - task %s still running at exit\n", name.c_str());
    const CompMask_T left = SyncComponent::GetSyncFlag(SYNC_FLAG_INITIALIZED) | SyncComponent::GetSyncFlag(SYNC_FLAG_RUNNING);
    if (left != 0)
        DebugPrintf("Cabshell: ERROR - components still initialised or running at exit: 0x%08x %08x\n",
                    CompMaskHigh(left), CompMaskLow(left));
    State_Exit();
    ADC_Exit();
    ISOShutdownStack();
    MfgInfoExit();
    CANControllerStop();
    TimerServiceExit();
    OSWrapperRelease();
    m_boardUp = false;
    m_done = true;
}

// The data root must be a folder this program can write, and only one program
// may use it: two would share one flash image and one set of settings. Each
// failure is one message and the program ends before touching anything.
bool Cabshell::ClaimDataRoot()
{
    const std::string& root = m_options.dataRoot;
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    if (!std::filesystem::is_directory(root, ec)) {
        DebugPrintf("Cabshell: ERROR - the data root '%s' cannot be used: %s\n", root.c_str(),
                    ec ? ec.message().c_str() : "it is not a folder");
        return false;
    }
    std::string error;
    if (!m_rootLock.Acquire((std::filesystem::path(root) / "cabshell.lock").string(), error)) {
        DebugPrintf("Cabshell: ERROR - the data root '%s' cannot be used: %s\n", root.c_str(), error.c_str());
        return false;
    }
    return true;
}

int Cabshell::Run()
{
    // A close asked for at any moment from here on is acted on once the loop
    // runs, before or after the board is up.
    WindowWakeGuard wakeGuard(m_window);
    std::signal(SIGINT, &OnSignal);
    std::signal(SIGTERM, &OnSignal);
    // Looked at only once the handler is in place: a signal before it was
    // noted early, one after it comes to the handler itself.
    if (g_earlyStop != 0)
        g_closeRequested = true;
    DebugPrintf("Cabshell starting...\n");
    std::fesetround(FE_TOWARDZERO);

    if (!ClaimDataRoot())
        return 1;
    std::string socketError;
    if (!m_commands.Open(CopyDataSocketPath(), &socketError)) {
        DebugPrintf("Cabshell: ERROR - %s\n", socketError.c_str());
        return 1;
    }

    FSSetDataRoot(m_options.dataRoot);
    FSSetVersionNumbers(GetVersionMajor(), GetVersionMinor(), GetVersionBuild());
    DebugHistoryViewerSetListAccess(&DebugHistoryWithListOfAll);
    DebugHistorySetRootFolderFunction([] { return FSHostPath("\\NAND Flash\\apps"); });
    // The shipped content, the board's flash image and the window are set up
    // side by side: none needs another, and on a fresh data root the content
    // and the image write their files first.
    std::thread media([this] {
        std::fesetround(FE_TOWARDZERO);
        const auto folder = [](const std::string& name) { return name.empty() ? nullptr : name.c_str(); };
        FSInstallContentAndGenerated(folder(m_options.contentFolder), folder(m_options.generatedFolder));
    });
    std::thread board([] {
        std::fesetround(FE_TOWARDZERO);
        BoardInit(std::filesystem::path(FSHostPath("\\NAND Flash\\sys")));
    });
    SplashInstall(&m_splash);
    m_splash.Redraw(true);
    const bool windowOpen = m_window.Open(*m_frame);
    media.join();
    board.join();
    if (!windowOpen) {
        SplashInstall(nullptr);
        return 3;
    }
    InitScreenCapture(*m_frame);
    RegisterWindowFrameBuffer(m_frame.get());
    DebugCommandsSetBoardInput(this);
    // The window is the panel: dark while the backlight is off (asleep, or
    // the display protecting itself) and as bright as its level says.
    BoardSetPanelObserver([this](BoardPanelLight light) { m_window.SetBacklight(light.on, light.level); });
    const BoardPanelLight light = BoardGetPanelLight();
    m_window.SetBacklight(light.on, light.level);

    RunLoop();

    DebugCommandsSetBoardInput(nullptr);
    m_commands.Close();
    RegisterWindowFrameBuffer(nullptr);
    SysMgrSetEndObserver(nullptr);
    BoardSetPanelObserver(nullptr);
    m_window.Close();
    SplashInstall(nullptr);
    BoardRelease();
    return 0;
}

// A fault in the loop asks the system manager for the reboot and lets it take
// the program down in order; without it running there is nothing to stop and
// the display reboots at once.
void Cabshell::OnFault()
{
    DebugPrintf("Cabshell: ERROR - fault in the window loop; rebooting\n");
    if (SysMgrIsRunning()) {
        SysMgrRequestReboot();
        while (SysMgrIsRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    SysLED_SetOnOff(false);
    m_power.Reboot();
}

void Cabshell::RunLoop()
{
    try {
        const auto runCommand = [](const CopyDataCommand& c) { return CabshellRunCopyData(c); };
        bool firstPaint = true;
        auto lastTimer = std::chrono::steady_clock::now();
        while (!m_done) {
            if (g_closeRequested.exchange(false))
                OnClose();
            if (firstPaint && !m_exiting) {
                m_window.Paint();
                InitializeBSP();
                firstPaint = false;
            }
            auto now = std::chrono::steady_clock::now();
            if (now - lastTimer >= std::chrono::milliseconds(kWindowTimerMs)) {
                lastTimer = now;
                WindowTimer();
            }
            // The board is released as soon as the system manager has ended:
            // its end wakes this loop.
            if (m_exiting && m_boardUp && !SysMgrIsRunning()) {
                SysMgrDelete();
                Shutdown();
            }
            m_window.Paint();
            if (m_done)
                break;
            // Then sleep until something happens or the window timer is due.
            const auto sinceTimer =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - lastTimer);
            const int untilTimer = std::max(0, static_cast<int>(kWindowTimerMs - sinceTimer.count()));
            if (m_window.Headless()) {
                m_window.PumpEvents(*this, 0);
                m_commands.ServeOne(runCommand, untilTimer, m_window.WakeDescriptor());
                m_window.TakeWake();
            } else {
                m_window.PumpEvents(*this, std::min(untilTimer, kDisplayPumpMs));
                m_commands.ServeOne(runCommand);
            }
        }
    } catch (...) {
        OnFault();
    }
}

}  // namespace

bool CabshellParseArguments(int argc, char** argv, CabshellOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options.showHelp = true;
        } else if (arg == "--root" || arg == "--content") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                error = arg + " needs a folder";
                return false;
            }
            (arg == "--root" ? options.dataRoot : options.contentFolder) = argv[++i];
        } else {
            error = "unknown argument '" + arg + "'";
            return false;
        }
    }
    return true;
}

std::string CabshellUsage()
{
    return "usage: cabshell [--root DIR] [--content DIR] [--help]\n"
           "  --root DIR     data root holding the three media (default ./var)\n"
           "  --content DIR  shipped content copied into a new data root (default: the\n"
           "                 content installed beside the program, else the checkout's)\n"
           "The object pools the build generates are installed after the content;\n"
           "a rebuilt pool replaces its installed copy.\n"
           "Without DISPLAY or WAYLAND_DISPLAY the program runs headless.\n"
           "SIGINT and SIGTERM close it like the window's close button. A reboot ends\n"
           "the program with status 75, power-off with 0.\n"
           "Debug commands (shellbridge) reach it through the socket \"KX3 Display\" in the\n"
           "run folder $KX3_RUN_DIR (default /tmp/kx3-display-<uid>), which must be a\n"
           "folder only this user can write. One program runs per run folder and per\n"
           "data root.\n\n" +
           DisplayWindow::KeyTableText() +
           "\nService key combinations (Home held down throughout):\n"
           "  Home+Return+Escape  reboot (the program ends with status 75)\n"
           "  Home+F9             screen snapshot into <root>/NAND Flash/apps/DebugFiles\n"
           "  Home+F9 F9          (F9 again within 0.6 s) full debug dump into the same folder\n"
           "  Home held 4 s       the terminal's dim mode (the next key or touch ends it)\n"
           "Without Home:\n"
           "  F9 held 5 s         the terminal asks the implements to hold back their alarms\n";
}

int CabshellRun(const CabshellOptions& options)
{
    Cabshell app(options);
    return app.Run();
}

void CabshellRequestClose() { g_closeRequested = true; }

void CabshellNoteEarlyStops()
{
    struct sigaction action {};
    action.sa_handler = &OnEarlySignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}
