#include "SystemState/LCDServ.hpp"

#include <atomic>
#include <mutex>
#include <optional>

#include "OSWrapper/ServiceTask.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/LastError.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "SystemState/BacklightWinCEKX3.hpp"
#include "SystemState/TimeBaseWait.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr std::uint32_t kTaskGroup = 0;
constexpr std::uint32_t kTaskId = 1600;
constexpr std::uint32_t kQueueDepth = 10;
constexpr std::uint32_t kRampStepPercent = 5;
constexpr std::uint32_t kRampStepMs = 50;
// The panel needs its backlight supply up before a level means anything.
constexpr std::uint32_t kBacklightSettleMs = 300;

enum LcdCommand : std::uint32_t {
    LCD_CMD_QUIT = 0,
    LCD_CMD_SET_BRIGHTNESS = 1,
    LCD_CMD_BACKLIGHT_ON = 2,
    LCD_CMD_BACKLIGHT_OFF = 3,
};

struct LcdMessage {
    std::uint32_t command;
    std::uint32_t percent;
    std::uint32_t immediate;
};
static_assert(sizeof(LcdMessage) == 12);

std::mutex g_lifeLock;
BacklightWinCEKX3 g_backlight;
std::atomic<bool> g_initialised{false};
std::atomic<std::uint32_t> g_currentPercent{0};
std::atomic<bool> g_settled{true};
ServiceTask g_service;

// One step toward the target; true when it is reached. stepTime receives the
// time the step took effect, from which the next one is counted.
bool BrightnessStep(std::uint32_t target, bool immediate, std::uint32_t* stepTime)
{
    const std::uint32_t current = g_currentPercent.load();
    std::uint32_t next = target;
    if (!immediate) {
        if (target > current)
            next = target - current > kRampStepPercent ? current + kRampStepPercent : target;
        else
            next = current - target > kRampStepPercent ? current - kRampStepPercent : target;
    }
    if (current == 0 && next > 0) {
        const std::uint32_t on = TimerServiceGetTimestamp();
        g_backlight.On();
        TimeBaseSleep(kBacklightSettleMs, on);
    }
    g_backlight.SetLevel(next);
    if (current > 0 && next == 0)
        g_backlight.Off();
    // Stamped before the new percent shows, so whoever sees it also sees a
    // time base no later than the stamp.
    *stepTime = TimerServiceGetTimestamp();
    g_currentPercent = next;
    return next == target;
}

void LcdTask(void*)
{
    const std::uint32_t queue = g_service.QueueId();
    std::optional<std::uint32_t> pendingTarget;
    std::uint32_t lastStep = TimerServiceGetTimestamp();
    bool receiveFailureShown = false;
    for (;;) {
        const std::uint32_t timeout = pendingTarget ? kRampStepMs : TIME_BASE_WAIT_FOREVER;
        LcdMessage m{};
        const int n = TimeBaseReceive(queue, &m, sizeof m, lastStep, timeout);
        if (n == static_cast<int>(sizeof m)) {
            receiveFailureShown = false;
            switch (m.command) {
            case LCD_CMD_QUIT:
                return;
            case LCD_CMD_SET_BRIGHTNESS: {
                pendingTarget.reset();
                if (m.percent != g_currentPercent.load()) {
                    g_settled = false;
                    if (!BrightnessStep(m.percent, m.immediate != 0, &lastStep))
                        pendingTarget = m.percent;
                }
                break;
            }
            case LCD_CMD_BACKLIGHT_ON:
                g_backlight.On();
                break;
            case LCD_CMD_BACKLIGHT_OFF:
                g_backlight.Off();
                break;
            default:
                DebugPrintf("LCDServ: ERROR - invalid message (cmd=%d).\n", static_cast<int>(m.command));
                break;
            }
            if (!pendingTarget)
                g_settled = true;
        } else if (n >= 0) {
            DebugPrintf("LCDServ: ERROR - queue receive failed (length=%d).\n", n);
        } else if (MsgQIsTimeout(GetLastErrorCE())) {
            if (pendingTarget) {
                if (BrightnessStep(*pendingTarget, false, &lastStep)) {
                    pendingTarget.reset();
                    g_settled = true;
                }
            }
        } else {
            if (!receiveFailureShown)
                DebugPrintf("LCDServ: ERROR - queue receive failed (%d).\n", static_cast<int>(GetLastErrorCE()));
            receiveFailureShown = true;
            TimeBaseSleep(100);
        }
    }
}

std::uint32_t Send(const LcdMessage& m, const char* function)
{
    if (MsgQSend(g_service.QueueId(), &m, sizeof m, MSGQ_WAIT_FOREVER) != 0) {
        DebugPrintf("LCDServ: ERROR - queue send failed in %s().\n", function);
        return 3;
    }
    return 0;
}

}  // namespace

std::uint32_t LCD_Init()
{
    std::lock_guard<std::mutex> life(g_lifeLock);
    if (g_initialised) {
        g_currentPercent = g_backlight.GetPercent();
        return 0;
    }
    if (!g_backlight.Open()) {
        DebugPrintf("LCDServ: ERROR - couldn't open LCD device\n");
        return 1;
    }
    g_currentPercent = g_backlight.GetPercent();
    g_settled = true;
    switch (g_service.Start({kTaskGroup, kTaskId}, {"LCDServQ", kQueueDepth, sizeof(LcdMessage)}, &LcdTask)) {
    case ServiceTask::StartResult::Started:
        break;
    case ServiceTask::StartResult::NoQueue:
        DebugPrintf("LCDServ: ERROR - couldn't create message queue.\n");
        g_backlight.Close();
        return 1;
    case ServiceTask::StartResult::NoTask:
        DebugPrintf("LCDServ: ERROR - couldn't spawn LCDServ task.\n");
        g_backlight.Close();
        return 1;
    }
    g_initialised = true;
    return 0;
}

void LCD_Exit()
{
    std::lock_guard<std::mutex> life(g_lifeLock);
    if (!g_initialised)
        return;
    g_initialised = false;
    const LcdMessage quit{LCD_CMD_QUIT, 0, 0};
    g_service.Stop(&quit, sizeof quit);
    g_backlight.Close();
}

std::uint32_t LCD_SetBrightness(std::uint32_t percent, bool immediate)
{
    if (!g_initialised) {
        DebugPrintf("LCDServ: ERROR - LCD_SetBrightness() called before LCD_Init().\n");
        return 1;
    }
    if (percent > 100) {
        DebugPrintf("LCDServ: ERROR - LCD_SetBrightness() called with invalid percent (%d).\n",
                    static_cast<int>(percent));
        return 2;
    }
    return Send({LCD_CMD_SET_BRIGHTNESS, percent, immediate ? 1u : 0u}, "LCD_SetBrightness");
}

std::uint32_t LCD_SetOnOff(std::uint32_t onFlag)
{
    if (!g_initialised) {
        DebugPrintf("LCDServ: ERROR - LCD_SetOnOff() called before LCD_Init().\n");
        return 1;
    }
    if (onFlag > 1) {
        DebugPrintf("LCDServ: ERROR - LCD_SetOnOff() called with invalid onFlag (%d).\n", static_cast<int>(onFlag));
        return 2;
    }
    return Send({onFlag ? LCD_CMD_BACKLIGHT_ON : LCD_CMD_BACKLIGHT_OFF, 0, 0}, "LCD_SetOnOff");
}

std::uint32_t LCD_GetBrightness()
{
    return g_currentPercent.load();
}

bool LCD_IsBrightnessSettled()
{
    return g_settled.load();
}

std::uint32_t LCD_BacklightOn()
{
    return g_backlight.On();
}

std::uint32_t LCD_BacklightOff()
{
    return g_backlight.Off();
}
