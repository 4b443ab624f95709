#include "PlatformVT/VTButtonEventManager.hpp"

#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <shared_mutex>

#include "OSWrapper/BinarySemaphore.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/LastError.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTCanNodes.hpp"
#include "PlatformVT/VTTestAutomation.hpp"
#include "TimerService/TimerService.hpp"
#include "VTObjects/VTButton.hpp"
#include "VTObjects/VTObjectTypes.hpp"

namespace {

constexpr std::uint32_t kQueueDepth = 20;
constexpr std::uint32_t kHeldTimerId = 1;
// A post waits for room in slices of this length so that it gives up once the
// manager has ended instead of waiting on a queue nobody reads any more.
constexpr std::uint32_t kPostSliceMs = 100;

constexpr std::uint8_t kSoftKeyActivation = 0x00;
constexpr std::uint8_t kButtonActivation = 0x01;
constexpr std::uint8_t kPointingEvent = 0x02;

enum PressState : std::uint32_t {
    BEM_IDLE = 0,
    BEM_PRESSED = 1,
    BEM_HELD = 2,  // a non-latchable key or button: the still-held code repeats
};

using RegionList = std::array<BEMRegion, BEM_MAX_REGIONS>;

// Everything but the ready flag, the queue id and the event is the manager
// thread's alone.
struct ManagerState {
    std::atomic<bool> ready{false};
    std::atomic<std::uint32_t> queueId{MSGQ_NULL_ID};
    bool quit = false;

    RegionList lists[2] = {};
    std::uint32_t counts[2] = {0, 0};
    std::uint32_t front = 0;

    BEMRegion pressed = {};
    std::uint32_t pressState = BEM_IDLE;
    BEMRegion focused = {};
    bool heldTimerRunning = false;
    std::uint32_t pressTime = 0;
    bool markHeldPending = false;
};

ManagerState g_bem;

// The event lives only while the manager runs; a poster gives it under the
// shared lock so that the manager never closes it under a poster's hands.
std::shared_mutex g_eventLock;
std::optional<BinarySemaphore> g_event;

// BEM_Terminate waits here for the queue to be gone.
std::mutex g_endLock;
std::condition_variable g_ended;

BEMRegion NoRecord()
{
    BEMRegion record{};
    record.poolAddress = BEM_NO_ID;
    record.objectId = BEM_NO_ID;
    return record;
}

TimerTarget EventTarget()
{
    return reinterpret_cast<TimerTarget>(static_cast<SemaphoreBase*>(&*g_event));
}

bool Contains(const BEMRegion& r, std::int32_t x, std::int32_t y)
{
    return x >= r.x && y >= r.y && std::int64_t{x} < std::int64_t{r.x} + r.width &&
           std::int64_t{y} < std::int64_t{r.y} + r.height;
}

bool IsSameObject(const BEMRegion& a, const BEMRegion& b)
{
    return a.poolAddress == b.poolAddress && a.objectId == b.objectId;
}

const BEMRegion* FindInFront(const BEMRegion& object)
{
    const RegionList& list = g_bem.lists[g_bem.front];
    for (std::uint32_t i = 0; i < g_bem.counts[g_bem.front]; ++i)
        if (IsSameObject(list[i], object))
            return &list[i];
    return nullptr;
}

bool IsActivatable(const BEMRegion& r)
{
    return r.objectType == VT_TYPE_KEY || r.objectType == VT_TYPE_BUTTON;
}

std::uint32_t SendActivation(std::uint8_t code)
{
    const BEMRegion& r = g_bem.pressed;
    const std::uint8_t message[8] = {
        r.objectType == VT_TYPE_KEY ? kSoftKeyActivation : kButtonActivation,
        code,
        static_cast<std::uint8_t>(r.objectId & 0xFF),
        static_cast<std::uint8_t>(r.objectId >> 8),
        static_cast<std::uint8_t>(r.parentId & 0xFF),
        static_cast<std::uint8_t>(r.parentId >> 8),
        r.keyCode,
        0xFF,
    };
    return VTCanSendMessage(r.poolAddress, sizeof message, message);
}

void StopHeldTimer()
{
    TimerServiceRemoveTimer(kHeldTimerId, TIMER_REPORT_EVENT, EventTarget());
    g_bem.heldTimerRunning = false;
}

// A press the render has not shown yet: the next press of the same object
// must report the other latch state, whether or not a render came between.
void RecordLatchState()
{
    for (std::uint32_t list = 0; list < 2; ++list)
        for (std::uint32_t i = 0; i < g_bem.counts[list]; ++i)
            if (IsSameObject(g_bem.lists[list][i], g_bem.pressed))
                g_bem.lists[list][i].latchState = g_bem.pressed.latchState;
    if (IsSameObject(g_bem.focused, g_bem.pressed))
        g_bem.focused.latchState = g_bem.pressed.latchState;
}

void BEM_OnPress()
{
    g_bem.pressState = BEM_PRESSED;
    BEMRegion& r = g_bem.pressed;
    if (!IsActivatable(r))
        return;
    if (r.objectId == BEM_NO_ID) {
        DebugPrintf("VT: WARNING - BEM_OnPress Focus is NULL_OBJ_ID\n");
        return;
    }
    if (r.latchable != 0) {
        r.latchState = r.latchState == 0 ? 1 : 0;
        RecordLatchState();
    } else {
        r.latchState = 1;
        g_bem.pressState = BEM_HELD;
        g_bem.pressTime = TimerServiceGetTimestamp();
        if (TimerServiceAddTimer(kHeldTimerId, TIMER_REPORT_EVENT, EventTarget(), TIMER_PERIODIC,
                                 BEM_HELD_PERIOD_MS) != 0)
            DebugPrintf("VT: ERROR - Button Event Manager TimerServiceAddTimer Failed.\n");
        else
            g_bem.heldTimerRunning = true;
    }
    if (SendActivation(static_cast<std::uint8_t>(r.latchState)) != 0)
        DebugPrintf("VT: WARNING - BEM_OnPress SendCANMsg Failed\n");
}

void BEM_OnStillPressed()
{
    if (!(g_bem.heldTimerRunning && g_bem.pressState == BEM_HELD)) {
        StopHeldTimer();
        return;
    }
    // One message per run: after a late wake-up the press time catches up on
    // the following runs, each 200 ms step reported once.
    if (TimestampDiff(TimerServiceGetTimestamp(), g_bem.pressTime) < static_cast<std::int32_t>(BEM_HELD_PERIOD_MS))
        return;
    g_bem.pressTime += BEM_HELD_PERIOD_MS;
    if (SendActivation(VT_BUTTON_HELD) != 0)
        DebugPrintf("VT: WARNING - BEM_OnStillPressed SendCANMsg Failed\n");
    g_bem.markHeldPending = true;
}

// The pressed-button record belongs to the object model and its lock, the
// message lock, under which the screen presses and releases buttons and the
// render reads the record. A thread holding that lock may be waiting for room
// on our queue (a render listing its regions), so the manager never waits
// for it: when it is busy the mark is tried again on the next run.
void MarkHeld()
{
    if (!g_bem.markHeldPending)
        return;
    if (g_bem.pressState != BEM_HELD) {
        g_bem.markHeldPending = false;
        return;
    }
    BinarySemaphore& lock = TheVT().MessageLock();
    if (lock.Take(0) != SC_SUCCESS)
        return;
    VTButton::MarkButtonHeld();
    lock.Give();
    g_bem.markHeldPending = false;
}

void BEM_OnRelease()
{
    if (g_bem.pressState == BEM_IDLE)
        return;
    g_bem.pressState = BEM_IDLE;
    BEMRegion& r = g_bem.pressed;
    if (!IsActivatable(r))
        return;
    if (r.objectId == BEM_NO_ID) {
        DebugPrintf("VT: WARNING - BEM_OnRelease focus is NULL_OBJ_ID\n");
        return;
    }
    if (r.latchable != 0)
        return;  // a latchable button reports its presses only
    r.latchState = 0;
    if (SendActivation(VT_BUTTON_RELEASED) != 0)
        DebugPrintf("VT: WARNING - BEM_OnRelease SendCANMsg Failed\n");
}

// Ends a press without a message for the maker's own pools.
void BEM_ReleaseIfPressed()
{
    if (g_bem.pressState != BEM_IDLE && g_bem.pressed.proprietaryPool == 0)
        BEM_OnRelease();
    g_bem.pressState = BEM_IDLE;
}

void SendPointingEvent(std::int32_t x, std::int32_t y)
{
    const std::uint16_t pool = g_bem.pressed.poolAddress;
    if (pool == BEM_NO_ID)
        return;  // nobody has pressed anything yet: no pool to tell
    const std::uint8_t message[8] = {
        kPointingEvent,
        static_cast<std::uint8_t>(x & 0xFF),
        static_cast<std::uint8_t>((x >> 8) & 0xFF),
        static_cast<std::uint8_t>(y & 0xFF),
        static_cast<std::uint8_t>((y >> 8) & 0xFF),
        0xFF,
        0xFF,
        0xFF,
    };
    if (VTCanSendMessage(pool, sizeof message, message) != 0)
        DebugPrintf("VT: WARNING - BEM_OnTouch SendCANMsg Failed\n");
}

void BEM_OnTouch(std::int32_t x, std::int32_t y)
{
    const RegionList& list = g_bem.lists[g_bem.front];
    const BEMRegion* hit = nullptr;
    // Searched backwards: the record added last is drawn on top.
    for (std::uint32_t i = g_bem.counts[g_bem.front]; i-- > 0;)
        if (Contains(list[i], x, y)) {
            hit = &list[i];
            break;
        }
    if (hit != nullptr) {
        if (g_bem.pressState == BEM_IDLE) {
            g_bem.pressed = *hit;
            BEM_OnPress();
        }
        if (hit->objectType == VT_TYPE_BUTTON)
            return;
    }
    SendPointingEvent(x, y);
}

void BEM_OnTouchRelease(std::int32_t x, std::int32_t y)
{
    bool releaseWanted = false;
    if (g_bem.pressState != BEM_IDLE) {
        if (g_bem.pressed.proprietaryPool == 0) {
            releaseWanted = true;
        } else {
            const BEMRegion* listed = FindInFront(g_bem.pressed);
            releaseWanted = listed != nullptr && Contains(*listed, x, y);
            if (!releaseWanted)
                BEM_ReleaseIfPressed();
        }
    }
    if (VT::IsAutomatedTestMode())
        VTTestPostOnSelectObject(x, y, releaseWanted ? g_bem.pressed.poolAddress : 0xFFFF,
                                 releaseWanted ? g_bem.pressed.objectId : 0xFFFF);
    if (releaseWanted)
        BEM_OnRelease();
}

void PressSoftKey(std::uint8_t letter)
{
    BEM_ReleaseIfPressed();
    const RegionList& list = g_bem.lists[g_bem.front];
    for (std::uint32_t i = 0; i < g_bem.counts[g_bem.front]; ++i)
        if (list[i].softKeyLetter == letter) {
            g_bem.pressed = list[i];
            BEM_OnPress();
            return;
        }
}

void EndRegions()
{
    g_bem.front ^= 1;
    if (g_bem.pressState != BEM_IDLE && FindInFront(g_bem.pressed) == nullptr)
        BEM_ReleaseIfPressed();
}

void AddRegion(const BEMRegion& region)
{
    const std::uint32_t back = g_bem.front ^ 1;
    if (g_bem.counts[back] + 1 < BEM_MAX_REGIONS)
        g_bem.lists[back][g_bem.counts[back]++] = region;
}

void RunCommand(const BEMRegion& message)
{
    switch (message.command) {
    case BEM_CMD_SET_FOCUSED_REGION: g_bem.focused = message; break;
    case BEM_CMD_BEGIN_REGIONS: g_bem.counts[g_bem.front ^ 1] = 0; break;
    case BEM_CMD_END_REGIONS: EndRegions(); break;
    case BEM_CMD_ADD_REGION: AddRegion(message); break;
    case BEM_CMD_PRESS_FOCUSED:
        BEM_ReleaseIfPressed();
        g_bem.pressed = g_bem.focused;
        BEM_OnPress();
        break;
    case BEM_CMD_RELEASE_KEY: BEM_OnRelease(); break;
    case BEM_CMD_PRESS_SOFT_KEY: PressSoftKey(message.softKeyLetter); break;
    case BEM_CMD_TOUCH_DOWN:
        BEM_ReleaseIfPressed();
        BEM_OnTouch(message.x, message.y);
        break;
    case BEM_CMD_TOUCH_UP: BEM_OnTouchRelease(message.x, message.y); break;
    case BEM_CMD_RELEASE_HELD_BUTTON: BEM_ReleaseIfPressed(); break;
    case BEM_CMD_TERMINATE:
        g_bem.quit = true;
        g_bem.pressState = BEM_IDLE;
        break;
    default: DebugPrintf("VT: WARNING - Invalid Button Event Manager Command.\n"); break;
    }
}

bool BEM_Initialize()
{
    g_bem.counts[0] = 0;
    g_bem.counts[1] = 0;
    g_bem.front = 0;
    g_bem.pressed = NoRecord();
    g_bem.pressState = BEM_IDLE;
    g_bem.focused = NoRecord();
    g_bem.heldTimerRunning = false;
    g_bem.markHeldPending = false;
    {
        std::unique_lock lock(g_eventLock);
        g_event.emplace(false, "VTBtnHeldEv");
    }
    const std::uint32_t queue = MsgQCreate(kQueueDepth, sizeof(BEMRegion));
    if (queue == MSGQ_NULL_ID) {
        DebugPrintf("VT: ERROR - Button Event Manager CREATE_MSG_Q Failed.\n");
        return false;
    }
    MsgQSetName(queue, "qBEM");
    g_bem.queueId = queue;
    g_bem.ready = true;
    return true;
}

void BEM_End()
{
    g_bem.ready = false;
    if (const std::uint32_t queue = g_bem.queueId.load(); queue != MSGQ_NULL_ID)
        MsgQDelete(queue);
    {
        std::unique_lock lock(g_eventLock);
        g_event.reset();
    }
    std::lock_guard lock(g_endLock);
    g_bem.queueId = MSGQ_NULL_ID;
    g_ended.notify_all();
}

BEMRegion Command(BEMCommand code)
{
    BEMRegion message{};
    message.command = code;
    return message;
}

BEMRegion Command(BEMCommand code, const BEMRegion& record)
{
    BEMRegion message = record;
    message.command = code;
    return message;
}

BEMRegion Touch(BEMCommand code, std::int32_t x, std::int32_t y)
{
    BEMRegion message = Command(code);
    message.x = x;
    message.y = y;
    return message;
}

}  // namespace

bool BEM_PostCommand(const BEMRegion& message)
{
    for (;;) {
        if (!g_bem.ready.load())
            return false;
        const std::uint32_t queue = g_bem.queueId.load();
        if (MsgQSend(queue, &message, sizeof message, kPostSliceMs) == 0)
            break;
        if (!MsgQIsTimeout(GetLastErrorCE()))
            return false;
    }
    std::shared_lock lock(g_eventLock);
    if (g_event)
        g_event->Give();
    return true;
}

bool BEM_SetFocusedRegion(const BEMRegion& region)
{
    return BEM_PostCommand(Command(BEM_CMD_SET_FOCUSED_REGION, region));
}
bool BEM_BeginRegions() { return BEM_PostCommand(Command(BEM_CMD_BEGIN_REGIONS)); }
bool BEM_EndRegions() { return BEM_PostCommand(Command(BEM_CMD_END_REGIONS)); }
bool BEM_AddRegion(const BEMRegion& region) { return BEM_PostCommand(Command(BEM_CMD_ADD_REGION, region)); }
bool BEM_PressFocused() { return BEM_PostCommand(Command(BEM_CMD_PRESS_FOCUSED)); }
bool BEM_ReleaseKey() { return BEM_PostCommand(Command(BEM_CMD_RELEASE_KEY)); }
bool BEM_PressSoftKey(std::uint8_t letter)
{
    BEMRegion message = Command(BEM_CMD_PRESS_SOFT_KEY);
    message.softKeyLetter = letter;
    return BEM_PostCommand(message);
}
bool BEM_TouchDown(std::int32_t x, std::int32_t y) { return BEM_PostCommand(Touch(BEM_CMD_TOUCH_DOWN, x, y)); }
bool BEM_TouchUp(std::int32_t x, std::int32_t y) { return BEM_PostCommand(Touch(BEM_CMD_TOUCH_UP, x, y)); }
bool BEM_ReleaseHeldButton() { return BEM_PostCommand(Command(BEM_CMD_RELEASE_HELD_BUTTON)); }

bool BEM_Terminate()
{
    if (g_bem.queueId.load() == MSGQ_NULL_ID)
        return false;
    if (!BEM_PostCommand(Command(BEM_CMD_TERMINATE)))
        return false;
    std::unique_lock lock(g_endLock);
    g_ended.wait(lock, [] { return g_bem.queueId.load() == MSGQ_NULL_ID; });
    return true;
}

void BEM_Task(void*)
{
    if (!BEM_Initialize()) {
        DebugPrintf("VT: ERROR - BEM_Initialize Failed.\n");
        BEM_End();
        return;
    }
    g_bem.quit = false;
    for (;;) {
        BEMRegion message;
        const bool received =
            MsgQReceive(g_bem.queueId.load(), &message, sizeof message, 0) == static_cast<int>(sizeof message);
        if (received) {
            RunCommand(message);
            BEM_OnStillPressed();
            MarkHeld();
            if (!g_bem.quit)
                continue;  // the queue is drained before waiting
        } else if (!g_bem.quit) {
            g_event->Take();
        }
        BEM_OnStillPressed();
        MarkHeld();
        if (g_bem.quit)
            break;
    }
    BEM_End();
}
