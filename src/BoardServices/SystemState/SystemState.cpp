#include "SystemState/SystemState.hpp"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "ADCServ/ADCServ.hpp"
#include "Board/BoardDevice.hpp"
#include "Board/BoardIoctl.hpp"
#include "OSWrapper/ServiceTask.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/LastError.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "SystemState/BacklightWinCEKX3.hpp"
#include "SystemState/LCDServ.hpp"
#include "SystemState/PowerManagement.hpp"
#include "SystemState/SysLED.hpp"
#include "SystemState/TimeBaseWait.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr std::uint32_t kTaskGroup = 0;
constexpr std::uint32_t kTaskId = 1050;
constexpr std::uint32_t kQueueDepth = 10;
constexpr std::uint32_t kPollPeriodMs = 200;
constexpr std::int32_t kResumeIgnoreMs = 1000;
constexpr std::uint32_t kResumeBrightness = 60;
// 5.00 V on the switched supply, in hundredths of a volt: at or below it the
// ignition is off whatever the switch input says.
constexpr std::int16_t kSwitchedPowerOffLimit = 500;
constexpr std::uint32_t kRebootBlinkMs = 250;

std::mutex g_lifeLock;
std::atomic<bool> g_running{false};
ServiceTask g_service;

std::atomic<bool> g_switchOn{true};
std::atomic<std::uint32_t> g_tecuState{TECU_IGNITION_UNKNOWN};
std::atomic<std::uint32_t> g_sleepState{NORMAL};
std::atomic<bool> g_appSleepRequest{false};
std::atomic<bool> g_pollingEnabled{true};
std::atomic<std::int32_t> g_warmBootIgnoreMs{0};
std::atomic<std::uint32_t> g_lastEventSent{SS_EVENT_IGNITION_ON};
std::atomic<std::uint32_t> g_debugLevel{1};
std::atomic<std::uint32_t> g_wakeSourceMask{IGN_WAKE_SOURCE_IGNITION};
std::atomic<std::uint32_t> g_handled{0};
std::atomic<std::uint32_t> g_sleepTimeoutSeconds{360};

std::atomic<IPowerManager*> g_powerManager{nullptr};
std::atomic<StateSplashRedrawHook> g_splashRedraw{nullptr};

std::mutex g_switchLock;
BoardDevice g_switchDriver;  // opened once and kept

// Only its power switching is used here; no level changes, so no Open.
BacklightWinCEKX3 g_backlight;

void Log(std::uint32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Log(std::uint32_t level, const char* format, ...)
{
    if (g_debugLevel.load() < level)
        return;
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    DebugPrintf("%s", text);
}

bool Post(std::uint32_t event)
{
    const std::uint32_t queue = g_service.QueueId();
    return queue != 0 && MsgQSend(queue, &event, sizeof event, 0) == 0;
}

IPowerManager* PowerManager(const char* request)
{
    IPowerManager* manager = g_powerManager.load();
    if (manager == nullptr)
        DebugPrintf("SystemState: ERROR - no power management for %s.\n", request);
    return manager;
}

bool IgnitionControl(std::uint32_t code, const void* in, std::uint32_t inSize, void* out, std::uint32_t outSize)
{
    BoardDevice ign;
    return ign.Open("IGN1:") && ign.IoControl(code, in, inSize, out, outSize);
}

void Resume()
{
    g_sleepState = NORMAL;
    SysLED_SetColor(LED_COLOR_A);
    SysLED_SetOnOff(true);
    if (StateSplashRedrawHook hook = g_splashRedraw.load())
        hook();
    LCD_SetBrightness(kResumeBrightness, true);
    g_backlight.On();
    DebugPrintf("SystemState: Enable ignition notification\n");
    g_warmBootIgnoreMs = kResumeIgnoreMs;
    // The last reading, taken before the sleep, said off; while the ignition
    // is ignored it must not read as a key-off, or the system manager gives
    // up the warm boot whose tasks start within that time.
    g_switchOn = true;
    g_pollingEnabled = true;
}

void SleepProcedure()
{
    DebugPrintf("SystemState: Begin sleep procedure\n");
    const std::uint32_t start = TimerServiceGetTimestamp();
    g_sleepState = SLEEPING;
    g_pollingEnabled = false;
    Log(2, "IgnSwitchPollingEnabled = FALSE\n");
    SysLED_SetBlink(0);
    TimeBaseSleep(200, start);
    g_backlight.Off();
    DebugPrintf("SystemState: proceed to sleep\n");
    g_tecuState = TECU_IGNITION_UNKNOWN;
    g_appSleepRequest = false;

    SysLED_SetOnOff(false);
    const std::uint32_t mask = g_wakeSourceMask.load();
    IgnitionControl(IOCTL_IGN_SET_WAKE_SOURCES, &mask, sizeof mask, nullptr, 0);
    if (IPowerManager* manager = PowerManager("suspend"))
        manager->Suspend();
    std::uint32_t reason = IGN_WAKE_REASON_NONE;
    IgnitionControl(IOCTL_IGN_GET_WAKE_REASON, nullptr, 0, &reason, sizeof reason);

    if (reason == IGN_WAKE_REASON_POWER_OFF) {
        SysLED_SetColor(LED_COLOR_BOTH);
        SysLED_SetOnOff(true);
        State_Shutdown();
        return;
    }
    Resume();
}

// No event within the limit while sleep was pending.
void HandleSleepWaitOver()
{
    const std::uint32_t state = g_sleepState.load();
    if (state != SLEEP_PEND) {
        DebugPrintf("SystemState: ERROR - attempt to sleep from invalid state (%d).\n", static_cast<int>(state));
        return;
    }
    if (!State_IsSleepRequestActive()) {
        DebugPrintf("SystemState: Ignition switch is on, do not transition to standby mode\n");
        g_sleepState = NORMAL;
        // Back to the running colour: the ignition-on event that would set
        // it finds the state NORMAL already and does nothing.
        SysLED_SetColor(LED_COLOR_A);
        return;
    }
    SleepProcedure();
}

void StateTask(void*)
{
    const std::uint32_t queue = g_service.QueueId();
    std::uint32_t limit = TIME_BASE_WAIT_FOREVER;
    std::uint32_t start = TimerServiceGetTimestamp();
    bool receiveFailureShown = false;
    for (;;) {
        std::uint32_t event = 0;
        const int n = TimeBaseReceive(queue, &event, sizeof event, start, limit);
        if (n < 0 && !MsgQIsTimeout(GetLastErrorCE())) {
            if (!receiveFailureShown)
                DebugPrintf("SystemState: ERROR - event queue receive failed (%d).\n",
                            static_cast<int>(GetLastErrorCE()));
            receiveFailureShown = true;
            TimeBaseSleep(100);
            continue;
        }
        receiveFailureShown = false;
        // Every event starts the wait again; stamped before anything the
        // event changes can be seen.
        start = TimerServiceGetTimestamp();
        if (n < 0) {
            HandleSleepWaitOver();
            limit = TIME_BASE_WAIT_FOREVER;
            start = TimerServiceGetTimestamp();
        } else if (n != static_cast<int>(sizeof event)) {
            DebugPrintf("SystemState: Undefined message\n");
        } else {
            switch (event) {
            case SS_EVENT_IGNITION_ON:
                Log(2, "SystemState: Ignition on msg\n");
                if (g_sleepState.load() == SLEEP_PEND) {
                    DebugPrintf("SystemState: State SLEEP_PEND, go to NORMAL\n");
                    g_pollingEnabled = true;
                    SysLED_SetColor(LED_COLOR_A);
                    g_sleepState = NORMAL;
                    limit = TIME_BASE_WAIT_FOREVER;
                }
                break;
            case SS_EVENT_IGNITION_OFF:
                DebugPrintf("SystemState: Ignition off msg\n");
                if (g_sleepState.load() == NORMAL) {
                    DebugPrintf("SystemState: State NORMAL, go to SLEEP_PEND\n");
                    SysLED_SetColor(LED_COLOR_BOTH);
                    limit = SS_SLEEP_WAIT_MS;
                    g_sleepState = SLEEP_PEND;
                }
                break;
            case SS_EVENT_MAINTAIN_POWER:
                Log(2, "SystemState: Maintain power message\n");
                break;
            case SS_EVENT_QUIT:
                return;
            default:
                DebugPrintf("SystemState: Undefined message\n");
                break;
            }
        }
        g_handled.fetch_add(1);
    }
}

}  // namespace

IPowerManager* State_SetPowerManager(IPowerManager* manager)
{
    return g_powerManager.exchange(manager);
}

std::uint32_t State_Init()
{
    std::lock_guard<std::mutex> life(g_lifeLock);
    if (g_running)
        return SC_SUCCESS;
    g_switchOn = true;
    g_tecuState = TECU_IGNITION_UNKNOWN;
    g_sleepState = NORMAL;
    g_appSleepRequest = false;
    g_pollingEnabled = true;
    g_warmBootIgnoreMs = 0;
    g_lastEventSent = SS_EVENT_IGNITION_ON;

    SysLED_Init();
    switch (g_service.Start({kTaskGroup, kTaskId}, {"SystemStateEventQ", kQueueDepth, sizeof(std::uint32_t)},
                            &StateTask)) {
    case ServiceTask::StartResult::Started:
        break;
    case ServiceTask::StartResult::NoQueue:
        DebugPrintf("SystemState: ERROR - couldn't create event queue.\n");
        SysLED_Exit();
        return SC_FAIL;
    case ServiceTask::StartResult::NoTask:
        DebugPrintf("SystemState: ERROR - couldn't start SSState task.\n");
        SysLED_Exit();
        return SC_FAIL;
    }
    g_running = true;
    return SC_SUCCESS;
}

void State_Exit()
{
    std::lock_guard<std::mutex> life(g_lifeLock);
    if (!g_running)
        return;
    g_running = false;
    const std::uint32_t quit = SS_EVENT_QUIT;
    g_service.Stop(&quit, sizeof quit);
    SysLED_Exit();
    std::lock_guard<std::mutex> guard(g_switchLock);
    g_switchDriver.Close();
}

bool State_IgnitionIsOn()
{
    bool on = true;
    if (!g_switchOn.load()) {
        Log(3, "SystemState: Ignition OFF at CPLD\n");
        on = false;
    }
    if (g_tecuState.load() == TECU_IGNITION_OFF) {
        Log(3, "SystemState: Ignition OFF at TECU\n");
        on = false;
    }
    return on;
}

bool State_IsSleepRequestActive()
{
    if (!g_running)
        return false;
    if (!g_pollingEnabled)
        return g_sleepState.load() != NORMAL;
    if (!State_IgnitionIsOn()) {
        Log(3, "SystemState: State_IsSleepRequestActive - TRUE (ignition OFF at CPLD or TECU)\n");
        return true;
    }
    if (g_appSleepRequest) {
        Log(3, "SystemState: State_IsSleepRequestActive - TRUE (app request active)\n");
        return true;
    }
    Log(3, "SystemState: State_IsSleepRequestActive - FALSE\n");
    return false;
}

void State_SetAppSleepRequest(bool flag)
{
    g_appSleepRequest = flag;
}

void State_SetTECUIgnitionSwitchState(bool on)
{
    Log(2, "SystemState: State_SetTECUIgnitionSwitchState - ignSwIsOn=%d\n", on ? 1 : 0);
    g_tecuState = on ? TECU_IGNITION_ON : TECU_IGNITION_OFF;
}

bool State_IsTECUStateKnown()
{
    return g_tecuState.load() != TECU_IGNITION_UNKNOWN;
}

std::uint32_t State_GetSleepState()
{
    return g_sleepState.load();
}

void State_MaintainPower()
{
    if (g_running && g_sleepState.load() == SLEEP_PEND)
        Post(SS_EVENT_MAINTAIN_POWER);
}

void State_PollIgnition()
{
    const std::int32_t ignore = g_warmBootIgnoreMs.load();
    if (ignore > 0) {
        Log(2, "SystemState: Ignore ignition state on warm boot for %d more msec\n", static_cast<int>(ignore));
        const std::int32_t left = ignore - static_cast<std::int32_t>(kPollPeriodMs);
        g_warmBootIgnoreMs = left;
        if (left <= static_cast<std::int32_t>(kPollPeriodMs)) {
            g_pollingEnabled = true;
            g_lastEventSent = SS_EVENT_IGNITION_ON;
        }
        return;
    }
    if (!g_running || !g_pollingEnabled)
        return;
    const bool on = SysIgnSw_IsOn();
    if (!on)
        g_tecuState = TECU_IGNITION_UNKNOWN;
    g_switchOn = on;
    const bool active = State_IsSleepRequestActive();
    const std::uint32_t last = g_lastEventSent.load();
    // An event that cannot be posted is not remembered, so the next poll
    // tries again.
    if (active && last == SS_EVENT_IGNITION_ON) {
        if (Post(SS_EVENT_IGNITION_OFF))
            g_lastEventSent = SS_EVENT_IGNITION_OFF;
    } else if (!active && last == SS_EVENT_IGNITION_OFF) {
        if (Post(SS_EVENT_IGNITION_ON))
            g_lastEventSent = SS_EVENT_IGNITION_ON;
    }
}

void State_Reboot()
{
    DebugPrintf("SystemState: Starting reboot in State_Reboot()\n");
    SysLED_SetColor(LED_COLOR_A);
    SysLED_SetBlink(kRebootBlinkMs);
    SysLED_SetOnOff(true);
    State_MaintainPower();
    SysLED_SetOnOff(false);
    if (IPowerManager* manager = PowerManager("reboot"))
        manager->Reboot();
}

void State_Shutdown()
{
    DebugPrintf("SystemState: Starting shutdown in State_Shutdown()\n");
    State_MaintainPower();
    SysLED_SetOnOff(false);
    if (IPowerManager* manager = PowerManager("power off"))
        manager->PowerOff();
}

bool SysIgnSw_IsOn()
{
    std::uint32_t reading = 0;
    {
        std::lock_guard<std::mutex> guard(g_switchLock);
        if (!g_switchDriver.IsOpen() && !g_switchDriver.Open("PIO1:"))
            return false;
        if (!g_switchDriver.IoControl(IOCTL_PIO_GET_IGNITION, nullptr, 0, &reading, sizeof reading))
            return false;
    }
    if (reading == 1) {
        Log(2, "SystemState: Ignition OFF at driver in SysIgnSw_IsOn())\n");
        return false;
    }
    Log(2, "SystemState: Ignition ON at driver in SysIgnSw_IsOn())\n");
    std::int16_t volts = 0;
    if (ADC_ReadInput(ADCIN_PWR_SWITCHED, &volts) != SC_SUCCESS) {
        Log(2, "SystemState: ADC_ReadInput() failed in SysIgnSw_IsOn)\n");
        return true;
    }
    if (volts <= kSwitchedPowerOffLimit) {
        Log(2, "SystemState: Ignition OFF (%d V) at ADC in SysIgnSw_IsOn())\n", volts);
        return false;
    }
    Log(2, "SystemState: Ignition ON (%d V) at ADC in SysIgnSw_IsOn())\n", volts);
    return true;
}

void State_SetDebugLevel(std::uint32_t level)
{
    g_debugLevel = level;
}

void State_SetWarmBootIgnoreTime(std::int32_t ms)
{
    g_warmBootIgnoreMs = ms;
}

void State_SetSplashRedrawHook(StateSplashRedrawHook hook)
{
    g_splashRedraw = hook;
}

std::uint32_t State_GetHandledEventCount()
{
    return g_handled.load();
}

void SysStateSetSleepTimeout(std::uint32_t seconds) { g_sleepTimeoutSeconds = seconds; }

std::uint32_t SysStateGetSleepTimeout() { return g_sleepTimeoutSeconds.load(); }
