#include "VI/CKXD4EmulatorApp.hpp"

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "CANController/CANFrame.hpp"
#include "FileSystem/FSPaths.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISO11783/ISOStack.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/IO_NRV.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemManager/SysMgrStates.hpp"
#include "SystemState/TimeBaseWait.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr std::uint32_t kMainTaskId = 3900;
constexpr std::uint32_t kReceiverTaskId = 2300;
constexpr std::uint32_t kReceiverDepth = 100;
constexpr int kTries = 5;
constexpr std::uint32_t kAnswerWaitMs = 1000;
constexpr std::uint32_t kPowerPollMs = 500;
constexpr std::uint32_t kWakeSettleMs = 2000;

std::atomic<CKXD4EmulatorApp*> g_app{nullptr};
std::atomic<std::uint8_t> g_expectedAddress{CKXD4EmulatorApp::kKXD4Address};
std::atomic<std::uint8_t> g_answerSeen{0};

// The quit reaches every wait of detection at once.
std::atomic<bool> g_quit{false};
std::mutex g_quitLock;
std::condition_variable g_quitChanged;

bool QuitRequested() { return g_quit.load(); }

// The program's stop is asked for before it reaches this task's quit: from
// then on nothing is started and a start cut short is no failure.
bool Stopping() { return g_quit.load() || SyncComponent::IsQuitRequested(); }

const KXD4EPowerSystem kSystemManager{&SysMgrGetPowerState, &SysMgrIsSleepRequestActive};
std::atomic<const KXD4EPowerSystem*> g_power{&kSystemManager};

std::uint32_t PowerState() { return g_power.load()->powerState(); }
bool SleepRequestActive() { return g_power.load()->sleepRequestActive(); }

// Sleeps ms of the time base, or less when the program quits (or, with
// answerEnds, when the answer comes). True unless it quit.
// Detection's wait for the answer until the try's window ends: it wakes on
// the answer, the quit, and a change of the component flags (the system
// manager announces each change of the power state so), not every poll.
// On a hand-stepped clock it returns after each host slice for another look.
void AwaitAnswerOrChange(std::uint64_t seen, std::uint32_t ms, std::uint32_t start)
{
    const std::int32_t left = TimeBaseLeft(ms, start);
    if (left > 0 && g_answerSeen.load() == 0 && !g_quit.load())
        SyncComponent::WaitForChange(seen, TimeBaseHostSlice(static_cast<std::uint32_t>(left)));
}

bool Pause(std::uint32_t ms, bool answerEnds = false)
{
    const std::uint32_t start = TimerServiceGetTimestamp();
    std::unique_lock lock(g_quitLock);
    TimeBaseWaitUntil(g_quitChanged, lock, ms, start,
                      [&] { return g_quit.load() || (answerEnds && g_answerSeen.load() != 0); });
    return !g_quit.load();
}

}  // namespace

CKXD4EmulatorApp::~CKXD4EmulatorApp() = default;

void CKXD4EmulatorApp::OnProprietaryA(const std::uint8_t*, const CANFrame* frame)
{
    if (frame == nullptr || frame->sourceAddress != g_expectedAddress.load())
        return;
    {
        std::lock_guard lock(g_quitLock);
        g_answerSeen = 1;
        g_quitChanged.notify_all();
    }
    SyncComponent::WakeWaiters();
}

std::uint32_t CKXD4EmulatorApp::InitISO()
{
    m_receiver = ISOInitClientMsgReceiver(TASKDB_GROUP_PLATFORM, kReceiverTaskId, TASKDB_NO_INDEX, kReceiverDepth);
    if (m_receiver == nullptr) {
        DebugPrintf("KXD4E: ERROR - ISOInitClientMsgReceiver() failed.\n");
        return 1;
    }
    m_receiverQueue = ISOGetClientMsgQueue(m_receiver);
    return 0;
}

std::int32_t CKXD4EmulatorApp::DetectKXD4()
{
    const std::uint8_t node = NetworkSettingsWaitForAddressUnless(1, true, &QuitRequested);
    if (g_quit.load())
        return -1;
    if (ISORegisterReceivePGN(kProprietaryA, &OnProprietaryA, node, m_receiverQueue) != 0) {
        DebugPrintf("KXD4E: ERROR - ISORegisterRxPGNCallback failed during LCA detection.\n");
        ISOUnregisterReceivePGN(kProprietaryA, &OnProprietaryA, node, m_receiverQueue);
        return 2;
    }
    static constexpr std::uint8_t kRequest[] = {0x2C, 0x01, 0x01, 0xFF};
    std::int32_t result = 0;
    for (;;) {
        DebugPrintf("KXD4E: Detecting legacy KXD4 ...\n");
        g_expectedAddress = kKXD4Address;
        g_answerSeen = 0;
        for (int tries = kTries; tries > 0 && g_answerSeen.load() == 0 && !g_quit.load(); --tries) {
            if (ISOSendPGN(7, kProprietaryA, kKXD4Address, kRequest, sizeof kRequest, node) != 0)
                break;
            const std::uint32_t sent = TimerServiceGetTimestamp();
            while (g_answerSeen.load() == 0 && TimerServiceElapsed(sent) < kAnswerWaitMs && !g_quit.load()) {
                const std::uint64_t seen = SyncComponent::ChangeCount();
                if (SleepRequestActive())
                    tries = kTries;
                if (PowerState() == POWER_STATE_SLEEP_IMMINENT) {
                    DebugPrintf("KXD4E: System sleeping, don't launch the emulator.\n");
                    g_answerSeen = 1;
                }
                AwaitAnswerOrChange(seen, kAnswerWaitMs, sent);
            }
        }
        if (g_quit.load()) {
            result = -1;
            break;
        }
        if (g_answerSeen.load() == 0)
            break;
        DebugPrintf("KXD4E: KXD4 display attached, emulation not needed.\n");
        // The display stays attached until the system has slept; a display
        // removed meanwhile is noticed at the next start of the buses.
        bool ended = false;
        for (std::uint32_t wanted : {std::uint32_t(POWER_STATE_SLEEP_IMMINENT), std::uint32_t(POWER_STATE_NORMAL)}) {
            for (;;) {
                const std::uint32_t state = PowerState();
                if (state == POWER_STATE_SHUTDOWN || g_quit.load()) {
                    ended = true;
                    break;
                }
                if (state == wanted)
                    break;
                Pause(kPowerPollMs);
            }
            if (ended)
                break;
        }
        if (ended || !Pause(kWakeSettleMs)) {
            result = -1;
            break;
        }
    }
    ISOUnregisterReceivePGN(kProprietaryA, &OnProprietaryA, node, m_receiverQueue);
    return result;
}

std::uint32_t CKXD4EmulatorApp::Startup()
{
    char folder[260] = {};
    if (FSGetPath(1, FS_PATH_VERSIONED, "KXD4EmulatorVI", nullptr, folder, sizeof folder) <= 0) {
        DebugPrintf("KXD4E: ERROR - Couldn't determine path for data files\n");
        return 1;
    }
    if (m_client.ConnectVT(m_receiverQueue, m_settings.preferredAddress, m_settings.canChannel, m_settings.sound) !=
        0)
        return 2;
    CKXD4EDisplayPage* page = m_client.Pool().DisplayPage();
    NRVHost host;
    host.render = [](const std::uint8_t* video, std::uint32_t offset, std::uint32_t shown) {
        if (CKXD4EmulatorApp* app = g_app.load(); app != nullptr)
            app->Client().Render(video, offset, shown);
    };
    host.selectMask = [](bool normalPage) {
        if (CKXD4EmulatorApp* app = g_app.load(); app != nullptr)
            app->Client().SelectMask(normalPage, app->Settings().preferredAddress);
    };
    host.messageCenterAlarm = [](bool show, std::uint8_t kind, std::uint16_t value) {
        if (CKXD4EmulatorApp* app = g_app.load(); app != nullptr)
            app->Client().MessageCenterAlarm(show, kind, value);
    };
    NRVSetHost(host);
    const auto& data = m_client.GetLanguageData();
    if (NRVKXD4Init(m_client.GetNode(), folder, "KXD4EEPROM.dat", data ? data->data() : nullptr, "LANGUAGE",
                    page != nullptr ? page->Buffer() : nullptr, m_client.Audio().GetQueue()) != 0) {
        DebugPrintf("KXD4E: ERROR - NRVKXD4Init() failed\n");
        return 3;
    }
    // A quit that came while connecting has nothing left to stop but this.
    if (g_quit.load())
        NRVStopFirmware();
    return 0;
}

void CKXD4EmulatorApp::Run()
{
    FwMain();
    NRVCleanup();
}

void CKXD4EmulatorApp::Shutdown()
{
    m_client.Shutdown();
    if (m_receiver != nullptr)
        ISOCloseClientMsgReceiver(m_receiver);
    m_receiver = nullptr;
}

CKXD4EmulatorApp* KXD4EmulatorTheApp() { return g_app.load(); }

void KXD4EmulatorQuit()
{
    {
        std::lock_guard lock(g_quitLock);
        g_quit = true;
        g_quitChanged.notify_all();
    }
    SyncComponent::WakeWaiters();
    NRVStopFirmware();
}

void KXD4EmulatorReset() { g_quit = false; }

void KXD4EmulatorSetPowerSystem(const KXD4EPowerSystem* system) { g_power = system != nullptr ? system : &kSystemManager; }

void KXD4EmulatorMain(void*)
{
    auto* app = new (std::nothrow) CKXD4EmulatorApp;
    if (app == nullptr) {
        DebugPrintf("KXD4E: ERROR - Cannot create CKXD4EmulatorApp object\n");
        return;
    }
    g_app = app;
    CKXD4EAppSettings& settings = app->Settings();
    settings.Load();
    [&] {
        if (settings.enabledMode == CKXD4EAppSettings::kNeverEmulate) {
            DebugPrintf("KXD4E: Emulation is disabled in Settings file. Exiting.\n");
            return;
        }
        if (const std::uint32_t result = app->InitISO(); result != 0) {
            DebugPrintf("KXD4E: ERROR - InitISO (%X)\n", result);
            return;
        }
        if (settings.enabledMode == CKXD4EAppSettings::kAlwaysEmulate) {
            DebugPrintf("KXD4E: Emulation is set to ENABLED in Settings file. Will always run.\n");
        } else if (const std::int32_t result = app->DetectKXD4(); result == 0) {
            DebugPrintf("KXD4E: No KXD4 found. Starting emulation.\n");
        } else {
            // A quit is no failure of detection.
            if (!Stopping())
                DebugPrintf("KXD4E: ERROR - KXD4 detection failed (%X)\n", static_cast<unsigned>(result));
            return;
        }
        if (Stopping())
            return;
        if (const std::uint32_t result = app->Startup(); result != 0) {
            if (!Stopping())
                DebugPrintf("KXD4E: ERROR - App startup failed (%X)\n", result);
            return;
        }
        app->Run();
    }();
    if (settings.enabledMode != CKXD4EAppSettings::kNeverEmulate)
        app->Shutdown();
    g_app = nullptr;
    delete app;
}

std::uint32_t KXD4EmulatorStartHook()
{
    TaskDBSpawnTask(TASKDB_GROUP_PLATFORM, kMainTaskId, TASKDB_NO_INDEX, &KXD4EmulatorMain, 1, nullptr);
    return 0;
}
