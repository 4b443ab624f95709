#include "SystemState/SysLED.hpp"

#include <atomic>
#include <cstring>
#include <mutex>

#include "Board/BoardDevice.hpp"
#include "Board/BoardIoctl.hpp"
#include "OSWrapper/ServiceTask.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/LastError.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "SystemState/TimeBaseWait.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr std::uint32_t kTaskGroup = 0;
constexpr std::uint32_t kTaskId = 1025;
constexpr std::uint32_t kQueueDepth = 10;

enum LedCommand : std::uint32_t {
    LED_CMD_QUIT = 0,
    LED_CMD_SET_COLOR = 1,
    LED_CMD_SET_BLINK = 2,
    LED_CMD_ON = 3,
    LED_CMD_OFF = 4,
};

struct LedMessage {
    std::uint32_t command;
    std::uint32_t value;
    std::uint32_t unused;
};
static_assert(sizeof(LedMessage) == 12);

// Touched by the LED task only once it runs (SysLED_Init applies it before
// the task starts and SysLED_Exit reads nothing after the task ended).
struct LedState {
    bool on = true;
    std::uint32_t colour = LED_COLOR_A;
    std::uint32_t blinkPeriod = 0;
    bool phaseOn = true;
    std::uint32_t phaseStart = 0;
};

std::mutex g_lifeLock;
LedState g_led;
BoardDevice g_pio;
ServiceTask g_service;

void WriteOutputs(bool a, bool b)
{
    std::uint32_t va = a ? 1 : 0;
    std::uint32_t vb = b ? 1 : 0;
    g_pio.IoControl(IOCTL_PIO_SET_OUTPUT_A, &va, sizeof va, nullptr, 0);
    g_pio.IoControl(IOCTL_PIO_SET_OUTPUT_B, &vb, sizeof vb, nullptr, 0);
}

void Light()
{
    WriteOutputs(g_led.colour != LED_COLOR_B, g_led.colour != LED_COLOR_A);
}

void Apply()
{
    if (g_led.on && (g_led.blinkPeriod == 0 || g_led.phaseOn))
        Light();
    else
        WriteOutputs(false, false);
}

void StartBlinkPhase()
{
    g_led.phaseOn = true;
    g_led.phaseStart = TimerServiceGetTimestamp();
}

void HandleCommand(const LedMessage& m)
{
    switch (m.command) {
    case LED_CMD_SET_COLOR:
        g_led.colour = m.value;
        if (g_led.on)
            Apply();
        break;
    case LED_CMD_SET_BLINK:
        g_led.blinkPeriod = m.value;
        if (m.value != 0) {
            StartBlinkPhase();
            Light();
        } else {
            Apply();
        }
        break;
    case LED_CMD_ON:
        g_led.on = true;
        if (g_led.blinkPeriod != 0)
            StartBlinkPhase();
        Apply();
        break;
    case LED_CMD_OFF:
        g_led.on = false;
        WriteOutputs(false, false);
        break;
    default:
        DebugPrintf("SystemState: ERROR - invalid message (cmd=%d).\n", static_cast<int>(m.command));
        break;
    }
}

void LedTask(void*)
{
    const std::uint32_t queue = g_service.QueueId();
    bool receiveFailureShown = false;
    for (;;) {
        std::uint32_t timeout = TIME_BASE_WAIT_FOREVER;
        std::uint32_t start = TimerServiceGetTimestamp();
        if (g_led.blinkPeriod != 0) {
            // The phase flips once more than one period has passed.
            const std::int32_t elapsed = TimestampDiff(start, g_led.phaseStart);
            const std::int32_t left = static_cast<std::int32_t>(g_led.blinkPeriod) + 1 - elapsed;
            timeout = left > 0 ? static_cast<std::uint32_t>(left) : 0;
        }
        LedMessage m{};
        const int n = TimeBaseReceive(queue, &m, sizeof m, start, timeout);
        if (n == static_cast<int>(sizeof m)) {
            receiveFailureShown = false;
            if (m.command == LED_CMD_QUIT)
                return;
            HandleCommand(m);
        } else if (n >= 0) {
            DebugPrintf("SystemState: ERROR - queue receive failed (length=%d).\n", n);
        } else if (!MsgQIsTimeout(GetLastErrorCE())) {
            if (!receiveFailureShown)
                DebugPrintf("SystemState: ERROR - queue receive failed (%d).\n", static_cast<int>(GetLastErrorCE()));
            receiveFailureShown = true;
            TimeBaseSleep(100);
        }
        if (g_led.blinkPeriod != 0) {
            const std::uint32_t now = TimerServiceGetTimestamp();
            if (TimestampDiff(now, g_led.phaseStart) > static_cast<std::int32_t>(g_led.blinkPeriod)) {
                g_led.phaseOn = !g_led.phaseOn;
                g_led.phaseStart = now;
                if (g_led.on)
                    Apply();
            }
        }
    }
}

std::uint32_t Post(std::uint32_t command, std::uint32_t value, const char* function)
{
    const std::uint32_t queue = g_service.QueueId();
    if (queue == 0) {
        DebugPrintf("SystemState: ERROR - %s() called before SysLED_Init().\n", function);
        return SC_FAIL;
    }
    const LedMessage m{command, value, 0};
    if (MsgQSend(queue, &m, sizeof m, MSGQ_WAIT_FOREVER) != 0) {
        DebugPrintf("SystemState: ERROR - queue send failed in %s().\n", function);
        return SC_FAIL;
    }
    return SC_SUCCESS;
}

}  // namespace

std::uint32_t SysLED_Init()
{
    std::lock_guard<std::mutex> life(g_lifeLock);
    if (g_service.Running())
        return SC_SUCCESS;
    if (!g_pio.Open("PIO1:")) {
        DebugPrintf("SystemState: ERROR - LEDServOpenDriver() failed.\n");
        return SC_FAIL;
    }
    Apply();
    switch (g_service.Start({kTaskGroup, kTaskId}, {"LEDServQ", kQueueDepth, sizeof(LedMessage)}, &LedTask)) {
    case ServiceTask::StartResult::Started:
        break;
    case ServiceTask::StartResult::NoQueue:
        DebugPrintf("SystemState: ERROR - couldn't create message queue.\n");
        g_pio.Close();
        return SC_FAIL;
    case ServiceTask::StartResult::NoTask:
        DebugPrintf("SystemState: ERROR - couldn't spawn LEDServ task.\n");
        g_pio.Close();
        return SC_FAIL;
    }
    return SC_SUCCESS;
}

void SysLED_Exit()
{
    std::lock_guard<std::mutex> life(g_lifeLock);
    if (!g_service.Running())
        return;
    const LedMessage quit{LED_CMD_QUIT, 0, 0};
    g_service.Stop(&quit, sizeof quit);
    g_pio.Close();
    // The next start begins from the power-on state of the LED.
    g_led = LedState{};
}

std::uint32_t SysLED_SetOnOff(bool on)
{
    return Post(on ? LED_CMD_ON : LED_CMD_OFF, 0, "SysLED_SetOnOff");
}

std::uint32_t SysLED_SetColor(std::uint32_t colour)
{
    if (g_service.QueueId() != 0 && colour > LED_COLOR_BOTH) {
        DebugPrintf("SystemState: ERROR - Invalid color (%d) in SysLED_SetColor().\n", static_cast<int>(colour));
        return SC_FAIL;
    }
    return Post(LED_CMD_SET_COLOR, colour, "SysLED_SetColor");
}

std::uint32_t SysLED_SetBlink(std::uint32_t periodMs)
{
    return Post(LED_CMD_SET_BLINK, periodMs, "SysLED_SetBlink");
}
