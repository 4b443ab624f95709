/*
 * Joins the firmware's loop to the platform: it paces the loop, carries CAN and CCD messages in
 * and out, and passes pages, keys and sounds between firmware and host. Received CAN data is only
 * stored, as atomics or ring records, and the loop picks it up later; outgoing records wait in a
 * ring that is polled with a minimum gap. NRVKXD4Init prepares memory, settings, language and
 * ticks, and CanRegisterPgns then opens message traffic. Sleep is a handshake through one request
 * value, with the loop parked inside NRVSleepPoll until the host wakes or stops it.
 */
#include "KXD4/IO_NRV.hpp"

#include <algorithm>
#include <condition_variable>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "CANController/CANFrame.hpp"
#include "CCDServ/CCDServ.hpp"
#include "FileSystem/FSFiles.hpp"
#include "ISO11783/ISOClient.hpp"
#include "ISO11783/ISOStack.hpp"
#include "KXD4/Eeprom.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwNumbers.hpp"
#include "KXD4/FwLang.hpp"
#include "KXD4/FwPathStore.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/FwSteps.hpp"
#include "OSWrapper/BinarySemaphore.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemManager/SysMgrStates.hpp"
#include "SystemState/TimeBaseWait.hpp"
#include "TimerService/TimerService.hpp"

std::atomic<std::uint8_t> pendingKey{0};
std::atomic<bool> addressLost{false};
// Every node counts as the maker's until the node scan says otherwise.
std::atomic<bool> makerNodes[256];
namespace {
// The constant exists for its initialiser alone: the comma expression fills makerNodes during
// static initialisation. The array is defined above it in the same source, so it is ready by then.
[[maybe_unused]] const bool kMakerNodesSet = (MakerNodeSetAll(), true);
}  // namespace

namespace {

// Four frames of 33 ms make 132 ms, one more than a tick, so the fourth frame edge can never come
// before its tick is due. The pacing code below has to allow for that millisecond.
constexpr std::uint32_t kTickMs = 131;
constexpr std::uint32_t kFrameMs = 33;
constexpr std::uint32_t kTickTimerId = 1111;
constexpr std::uint32_t kTxGapMs = 10;
constexpr std::uint32_t kBusyMs = 1000;
constexpr std::uint32_t kTickSlackMs = 8;
constexpr std::uint32_t kSleepStepMs = 100;
constexpr std::uint32_t kCcdQueueDepth = 10;
constexpr std::uint32_t kCcdMessageBytes = 24;
constexpr std::uint8_t kPrimaryAddress = 128;
constexpr std::uint8_t kReceiverAddress = 28;

constexpr std::uint32_t kPgns[] = {0xD800, 0xEF00, 0xEFFF, 0xF004, 0xFE0F, 0xFE41, 0xFE45, 0xFE48,
                                   0xFE49, 0xFEE5, 0xFEE6, 0xFEE8, 0xFEF2, 0xFEF3, 0xFFFE, 0xFFFF};

NRVState g_nrv;
// Filled by the CAN receive path and read elsewhere through CanIn(). Fields that belong together
// are published by a flag or count stored last with release order.
CanInputs g_in;
// The host's callbacks. Each may be null and is tested before it is called.
NRVHost g_host;

// --- The program's HAL: the time base, timer 1111 and "KXD4ETickEv" ---

std::unique_ptr<BinarySemaphore> g_tickEvent;

// The timer service takes an opaque target, so the pointer is first converted to the semaphore's
// base class and only then reinterpreted. Adding and removing the timer both go through here and
// so name the same address.
TimerTarget TickTarget() { return reinterpret_cast<TimerTarget>(static_cast<SemaphoreBase*>(g_tickEvent.get())); }

const KXD4Hal kProgramHal{
    [] { return TimerServiceGetTimestamp(); },
    [](std::uint32_t waitMs) { return g_tickEvent != nullptr && g_tickEvent->Take(waitMs) == SC_SUCCESS; },
    []() -> std::uint32_t {
        // Ticks are started again after a sleep, and an event that already exists is then kept.
        // Result 4 means there is no semaphore and 5 that the timer was refused; NRVKXD4Init hands
        // either on to its caller.
        if (g_tickEvent == nullptr) {
            // A named semaphore enters the list of synchronisation objects
            // by itself.
            g_tickEvent.reset(new (std::nothrow) BinarySemaphore(false, "KXD4ETickEv"));
            if (g_tickEvent == nullptr)
                return 4;
        }
        return TimerServiceAddTimer(kTickTimerId, TIMER_REPORT_EVENT, TickTarget(), TIMER_PERIODIC, kTickMs) == 0
                   ? 0
                   : 5;
    },
    [] {
        if (g_tickEvent == nullptr)
            return;
        // The timer goes first, because it holds the semaphore's address and must not signal it
        // once it is destroyed.
        TimerServiceRemoveTimer(kTickTimerId, TIMER_REPORT_EVENT, TickTarget());
        g_tickEvent.reset();
    },
    [](std::uint32_t ms) { TimeBaseSleep(ms); },
    [] { return SysMgrGetPowerState() == POWER_STATE_NORMAL; },
};
std::atomic<const KXD4Hal*> g_hal{&kProgramHal};

std::uint32_t Now() { return g_hal.load()->nowMs(); }

// The parked firmware waits for a wake or a stop; either ends the step it
// is in, so that neither waits for the step's end.
std::mutex g_parkLock;
std::condition_variable g_parkChanged;

bool ParkEnds()
{
    return g_nrv.sleepRequest.load(std::memory_order_acquire) == 2 || !g_nrv.runFlag.load();
}

// Callers change the request or the run flag before calling this. Taking and releasing the lock
// once, with nothing inside, closes the gap between a waiter's test of ParkEnds and its wait;
// without it the notification could fall into that gap and be lost.
void WakeThePark()
{
    { std::lock_guard<std::mutex> guard(g_parkLock); }
    g_parkChanged.notify_all();
}

// One step of the parked wait: the program's waits on the change; a test's
// hal steps its own clock.
void ParkStep(std::uint32_t ms)
{
    if (g_hal.load() != &kProgramHal) {
        g_hal.load()->pause(ms);
        return;
    }
    const std::uint32_t start = TimerServiceGetTimestamp();
    std::unique_lock<std::mutex> lock(g_parkLock);
    TimeBaseWaitUntil(g_parkChanged, lock, ms, start, [] { return ParkEnds(); });
}

void RestartTicks()
{
    g_nrv.frameCounter = 0;
    g_nrv.tickSeen = false;
    g_nrv.tickBase = Now();
    g_nrv.frameBase = g_nrv.frameCounter;
    g_nrv.framePosition = 0;
    // Counts the restart as activity, so the loop polls at its busy rate for the first second.
    g_nrv.lastActivity = g_nrv.tickBase;
}

// --- Receive helpers ---

void CountSource(std::uint8_t source)
{
    // Looks the source up in the table and appends it if it is new. The entry is written before
    // the count is released, so a reader that goes by the count finds it filled in. Once the table
    // is full, further new addresses are not counted.
    const std::uint8_t count = g_in.sourceCount.load();
    for (std::uint8_t i = 0; i < count; ++i)
        if (g_in.sources[i].load() == source) {
            g_in.sourceCounts[i].fetch_add(1);
            return;
        }
    if (count < g_in.sources.size()) {
        g_in.sources[count] = source;
        g_in.sourceCounts[count] = 1;
        g_in.sourceCount.store(static_cast<std::uint8_t>(count + 1), std::memory_order_release);
    }
}

void QueueReceived(std::size_t ring, std::uint8_t source, const std::uint8_t* data, std::uint32_t length)
{
    // The ring record is source, length and first data byte as header, followed by the remaining
    // bytes. The length is the received one, while the caller's buffer is padded to eight bytes,
    // so reading past a short frame's end finds zeros.
    const std::uint8_t header[3] = {source, static_cast<std::uint8_t>(length), data[0]};
    if (RingPut(ring, header, data + 1) != 0)
        return;
    // A zero from RingPut means that the record was not taken. The loss is noted with one bit per
    // ring: 0x20 for ring 0, 0x08 for ring 1 and 0x10 for ring 2.
    static constexpr std::uint8_t kOverflowBits[3] = {0x20, 0x08, 0x10};
    g_in.overflow.fetch_or(kOverflowBits[ring]);
}

// 01 in a two-bit field means on.
bool On(std::uint8_t byte, int shift) { return ((byte >> shift) & 3) == 1; }

void Store8(std::array<std::atomic<std::uint8_t>, 8>& to, const std::uint8_t* data)
{
    for (std::size_t i = 0; i < to.size(); ++i)
        to[i].store(data[i], std::memory_order_relaxed);
}

std::uint16_t Le16(const std::uint8_t* data) { return static_cast<std::uint16_t>(data[0] | data[1] << 8); }

void OnFormat254(std::uint32_t pgn, const std::uint8_t* data, std::uint32_t length)
{
    switch (pgn) {
    case 0xFE0F:
        LangOnCommand(data, length);
        break;
    case 0xFE41: {
        const bool lights = On(data[0], 4) || On(data[0], 6) || On(data[1], 0) || On(data[4], 4) ||
                            On(data[4], 6) || On(data[5], 2) || On(data[5], 4) || On(data[5], 6);
        // The exchange stores the new state and returns the old one in a single step, so a report
        // is asked for on a change only and not for each repeated message.
        if (g_in.lightsOn.exchange(lights) != lights)
            g_in.valueReport = true;
        break;
    }
    case 0xFE45: {
        // Of the two-bit states only 0 and 1 say off or on. 2 and 3 carry no usable state and
        // leave the last one standing.
        const std::uint8_t state = (data[1] >> 6) & 3;
        if (state > 1)
            break;
        if (g_in.inWork.exchange(state == 1) != (state == 1))
            g_in.redraw = true;
        break;
    }
    case 0xFE48:
    case 0xFE49: {
        const std::uint32_t speed = Le16(data);
        // Raw values from 64255 up are not taken as speeds. The rest are in 0.001 m/s and become
        // m/h: 2778 gives 10000, or 10 km/h.
        if (speed < 64255) {
            const bool wheel = pgn == 0xFE48;
            (wheel ? g_in.wheelSpeed : g_in.groundSpeed) = speed * 3600 / 1000;
            g_in.speedReceived.fetch_or(wheel ? CanInputs::kWheelSpeed : CanInputs::kGroundSpeed);
        }
        if (pgn == 0xFE48 && ((data[7] >> 2) & 3) == 0)
            g_in.stopCountDown = 5;
        break;
    }
    case 0xFEE5: {
        // The raw count is in steps of 0.05 h, low byte first. It is cut to whole hours and kept
        // in tenths: 20050 becomes 1002 hours and is stored as 10020.
        const std::uint32_t hours = std::uint32_t(data[0]) | std::uint32_t(data[1]) << 8 |
                                    std::uint32_t(data[2]) << 16 | std::uint32_t(data[3]) << 24;
        if (hours <= 0xFAFFFFFE)
            g_in.engineHours = hours / 20 * 10;
        break;
    }
    case 0xFEF2:
        // Despite its name, gpsStatus holds half the raw value of this message, so 250 is stored
        // as 125. The flag is released after the value, so whoever sees the flag also sees the
        // value that goes with it.
        if (const std::uint16_t value = Le16(data); value < 64255) {
            g_in.gpsStatus = static_cast<std::uint16_t>(value / 2);
            g_in.fuelRateReceived.store(true, std::memory_order_release);
        }
        break;
    default:
        break;
    }
}

}  // namespace

// --- HAL and host hooks ---

void NRVSetHal(const KXD4Hal* hal) { g_hal = hal != nullptr ? hal : &kProgramHal; }

const KXD4Hal& NRVHal() { return *g_hal.load(); }

void NRVSetHost(const NRVHost& host) { g_host = host; }

NRVState& NRV() { return g_nrv; }

CanInputs& CanIn() { return g_in; }

// The video memory is divided into areas of 16384 bytes. Pages 8 to 13 share one area and the
// pages without a case of their own share the first, so drawing one of them overwrites the others
// in its area.
std::uint32_t HalPageOffset(std::uint32_t page)
{
    if (page == 2)
        return 16384;
    if (page == kKXD4AlarmPage)
        return 49152;
    if (page >= 8 && page <= 13)
        return 32768;
    return 0;
}

// --- Offered to the host ---

void NRVReset()
{
    // Puts the plain state back to its start values but releases nothing in the system: the CCD
    // queue handle and its registrations are simply forgotten. After a run, NRVCleanup therefore
    // has to come first, while the handles are still known.
    g_nrv.runFlag = true;
    g_nrv.messageHandling = false;
    g_nrv.asleep = false;
    g_nrv.sleepRequest = 0;
    // 0xFFFF stands for no node; CanUnregisterPgns then has nothing to take back.
    g_nrv.isoNode = 0xFFFF;
    g_nrv.tickSeen = false;
    g_nrv.tickBase = 0;
    g_nrv.framePosition = 0;
    g_nrv.frameCounter = 0;
    g_nrv.frameBase = 0;
    g_nrv.countDown = 0;
    g_nrv.pollCounter = 0;
    g_nrv.timeMark = 0;
    g_nrv.ccdQueue = 0;
    g_nrv.ccdRegistered.fill(false);
    g_nrv.ccdCount = 0;
    g_nrv.ccdTxLength = 0;
    g_nrv.ccdTxPending = false;
    g_nrv.ccdConnected = false;
    g_nrv.audioQueue = 0;
    g_nrv.video.reset();
    g_nrv.pixelBuffer = nullptr;
    g_nrv.shownOffset = kKXD4NoPage;
    g_nrv.languageCommand.fill(0);
    g_nrv.languageAccepted = false;
    g_nrv.languagePending = false;
    g_nrv.remoteFlag = 0;
    g_nrv.soundPattern = 0;
    g_nrv.soundMode = 0;
    g_nrv.ownAddress = 128;
    pendingKey = 0;
    addressLost = false;
    MakerNodeSetAll();
    g_in.sourceCount = 0;
    for (std::size_t i = 0; i < g_in.sources.size(); ++i) {
        g_in.sources[i] = 0;
        g_in.sourceCounts[i] = 0;
    }
    g_in.receiverToPrimary = false;
    g_in.receiveStatus = 0;
    g_in.overflow = 0;
    g_in.tractorAddress = 255;
    for (auto& record : g_in.gps)
        for (auto& byte : record)
            byte = 0;
    g_in.gpsReceived = 0;
    g_in.lightsOn = false;
    g_in.valueReport = false;
    g_in.inWork = false;
    g_in.redraw = false;
    g_in.wheelSpeed = 0;
    g_in.groundSpeed = 0;
    g_in.speedReceived = 0;
    g_in.stopCountDown = 0;
    g_in.engineHours = 0;
    g_in.gpsStatus = 0;
    g_in.fuelRateReceived = false;
    g_in.engineSpeed = 0;
    for (auto& byte : g_in.addressed)
        byte = 0;
    g_in.addressedFull = false;
    g_in.remoteStatus = 0;
    g_in.remoteStatusPrevious = 0;
    g_in.remoteReaction = false;
    g_in.remoteSteps = 0;
}

int NRVKXD4Init(std::uint32_t isoNode, const char* dataFolder, const char* eepromFile,
                const std::uint8_t languageData[8], const char* languageFolder, std::uint8_t* pixelBuffer,
                std::uint32_t audioQueue)
{
    // Results are 0 for success, 1 for no video memory, 2 for a missing path or a settings file
    // that could be neither opened nor created, 3 for the language and 4 or 5 for the ticks.
    // Nothing is undone on a failure, so memory already taken stays until NRVCleanup or the next
    // start.
    if (dataFolder == nullptr || eepromFile == nullptr)
        return 2;
    g_nrv.runFlag = true;
    g_nrv.asleep = false;
    g_nrv.sleepRequest = 0;
    FwReset();
    g_nrv.eepromPath = std::string(dataFolder) + "\\" + eepromFile;
    g_nrv.languagePath =
        std::string(dataFolder) + "\\" + (languageFolder != nullptr ? languageFolder : "LANGUAGE") + "\\";
    g_nrv.video.reset(new (std::nothrow) std::uint8_t[kKXD4VideoBytes]());
    if (g_nrv.video == nullptr)
        return 1;
    g_nrv.pixelBuffer = pixelBuffer;

    EeSetPath(g_nrv.eepromPath.c_str());
    EeSetSoundReset(&SndStop);
    // Opening for update only tests that the file exists and can be written; it is closed again at
    // once. EeInit follows when there is a file to work with.
    if (std::FILE* file = FSOpenFile(g_nrv.eepromPath.c_str(), "rb+"); file != nullptr)
        std::fclose(file);
    else if (EeBulkErase() != 0)
        return 2;
    EeInit();
    PathStoreOpen(dataFolder);

    // The host's language data takes the same way as a command from the bus, but is applied at
    // once. It has to come after EeInit, since it changes the settings image, and before the flush
    // and LangInit, which work with the result.
    if (languageData != nullptr) {
        LangOnCommand(languageData, 8);
        LangApplyCommand();
    }
    while (EeFlush()) {
    }
    if (LangInit() != 0)
        return 3;

    g_nrv.isoNode = isoNode;
    g_nrv.audioQueue = audioQueue;
    g_nrv.timeMark = Now();
    // CAN traffic stays shut in both directions until CanRegisterPgns sets this flag.
    g_nrv.messageHandling = false;
    return static_cast<int>(HalStartTicks());
}

void NRVCleanup()
{
    // The firmware's loop must have ended, because the video memory and the language data it uses
    // are freed here. Ticks stop first, and each CCD byte is unregistered before the queue is
    // deleted, so that no message is delivered to a queue that is gone.
    g_hal.load()->stopTicks();
    PathStoreSave(true);
    for (std::uint32_t byte = 0; byte < g_nrv.ccdRegistered.size(); ++byte)
        if (g_nrv.ccdRegistered[byte]) {
            CCDServRxMsgUnregister(static_cast<std::uint8_t>(byte), g_nrv.ccdQueue);
            g_nrv.ccdRegistered[byte] = false;
        }
    if (g_nrv.ccdQueue != 0)
        MsgQDelete(g_nrv.ccdQueue);
    g_nrv.ccdQueue = 0;
    CanUnregisterPgns();
    LangFree();
    g_nrv.video.reset();
    g_nrv.shownOffset = kKXD4NoPage;
}

bool NRVSleep(bool sleep)
{
    // A request value of 1 asks for sleep, 2 for waking, and 0 means the last request has been
    // dealt with. While one is open a new one is refused with false, and the host has to try
    // again. Asking for the state the display is already in returns true and changes nothing.
    if (g_nrv.sleepRequest.load(std::memory_order_acquire) != 0)
        return false;
    if (sleep && !g_nrv.asleep.load())
        g_nrv.sleepRequest.store(1, std::memory_order_release);
    else if (!sleep && g_nrv.asleep.load())
        g_nrv.sleepRequest.store(2, std::memory_order_release);
    WakeThePark();
    return true;
}

void NRVStopFirmware()
{
    // Message handling is closed before the run flag falls, so no further CAN frames are taken
    // while the loop winds down. A parked loop is woken to see the flag.
    g_nrv.messageHandling = false;
    g_nrv.runFlag = false;
    WakeThePark();
}

bool NRVIsRunning() { return g_nrv.runFlag.load(); }

bool NRVIsAsleep() { return g_nrv.asleep.load(); }

void NRVSetPendingKey(std::uint8_t key, bool pressed)
{
    // Only presses are kept, in a single place: a second press before the next HalReadKey replaces
    // the first.
    if (pressed)
        pendingKey.store(key, std::memory_order_release);
}

void NRVOnAddressLost() { addressLost.store(true, std::memory_order_release); }

std::uint8_t* NRVVideoMemory() { return g_nrv.video.get(); }

std::uint32_t NRVShownOffset() { return g_nrv.shownOffset.load(); }

// --- Pacing ---

std::uint32_t HalStartTicks()
{
    // The counters restart after the timer, so that frame positions are measured from the timer's
    // own start. They restart even when the timer fails, and the caller gets the failure code.
    const std::uint32_t result = g_hal.load()->startTicks();
    RestartTicks();
    return result;
}

namespace {

// The scheduler acts on frame edges and ticks only, so an idle pass sleeps
// until the next edge (the tick event ends the wait early); the transmit gap
// shortens it. While the firmware is busy it passes as it always did (every
// tenth pass waits up to 16 ms for the tick, the others only test it).
std::uint32_t TickWaitMs(std::uint32_t now)
{
    // The flag was left by the pass just ended. Any work found keeps the loop at its busy rate for
    // another second; the unsigned difference stays right when the millisecond clock wraps.
    if (g_nrv.workLeft)
        g_nrv.lastActivity = now;
    if (now - g_nrv.lastActivity < kBusyMs)
        return g_nrv.pollCounter == 0 ? 16 : 0;
    // For example, 40 ms into a tick at frame position 1 the next edge lies at 66 ms, so the wait
    // is 26 + 1 = 27 ms. An edge already passed gives no wait.
    const std::uint32_t intoTick = now - g_nrv.tickBase;
    const std::uint32_t nextEdge = (g_nrv.framePosition + 1u) * kFrameMs;
    // One past the edge: the clock's whole milliseconds may wake a wait
    // just short of it. The fourth frame's edge falls a millisecond after
    // the tick, which ends that frame itself: that wait is for the tick,
    // with room for the timer's lateness, so the loop wakes once there.
    const std::uint32_t slack = g_nrv.framePosition == 3 ? kTickSlackMs : 1;
    std::uint32_t wait = intoTick < nextEdge ? nextEdge - intoTick + slack : 0;
    // A waiting record is due 10 ms after the last send: 4 ms after it the wait is cut to 6 ms,
    // and once the gap is over to nothing.
    if (TxPeek() != nullptr) {
        const std::uint32_t sinceSend = now - g_nrv.timeMark;
        wait = std::min(wait, sinceSend < kTxGapMs ? kTxGapMs - sinceSend : 0);
    }
    return std::min(wait, kFrameMs + kTickSlackMs);
}

}  // namespace

bool HalTick()
{
    const KXD4Hal& hal = *g_hal.load();
    g_nrv.pollCounter = static_cast<std::uint16_t>((g_nrv.pollCounter + 1) % 10);
    if (hal.takeTick(TickWaitMs(hal.nowMs())))
        g_nrv.tickSeen = true;
    g_nrv.workLeft = false;
    const std::uint32_t now = hal.nowMs();
    std::uint16_t position = static_cast<std::uint16_t>((now - g_nrv.tickBase) / kFrameMs);
    // By division alone the fourth edge would come at 132 ms. A tick seen during the last frame
    // closes that frame at once instead.
    if (g_nrv.tickSeen && position == 3)
        position = 4;
    if (position == g_nrv.framePosition)
        return g_nrv.runFlag.load();
    const std::uint32_t advanced = static_cast<std::uint16_t>(position - g_nrv.framePosition);
    // The time-out runs down in whole frames and stops at zero rather than wrapping. A time-out of
    // 100 ms goes 67, 34, 1, 0 and so expires on the fourth frame edge, not after exactly 100 ms.
    g_nrv.countDown = g_nrv.countDown > advanced * kFrameMs ? g_nrv.countDown - advanced * kFrameMs : 0;
    g_nrv.frameCounter = static_cast<std::uint16_t>(g_nrv.frameBase + position);
    if (g_nrv.tickSeen) {
        g_nrv.frameBase = g_nrv.frameCounter;
        g_nrv.tickBase += kTickMs * ((now - g_nrv.tickBase) / kTickMs);
        position = 0;
    }
    g_nrv.framePosition = position;
    return g_nrv.runFlag.load();
}

void HalStartTimeout(std::uint32_t ms) { g_nrv.countDown = ms; }

// Also true when no time-out was ever started.
bool HalTimeoutExpired() { return g_nrv.countDown == 0; }

std::uint16_t HalTimeLow16() { return static_cast<std::uint16_t>(Now()); }

// The signed result stays right across a wrap of the 16-bit time: 5 minus 65530 gives 11. This
// holds for times less than about 32 seconds apart.
std::int16_t Diff16(std::uint16_t a, std::uint16_t b) { return static_cast<std::int16_t>(a - b); }

// --- Screen, keys, sounds ---

void HalShowPage(std::uint32_t page)
{
    if (page >= kKXD4Pages)
        return;
    const std::uint32_t offset = HalPageOffset(page);
    // The offset is recorded before the host draws, since HalRefreshPage compares against it to
    // decide whether a page is on the screen.
    g_nrv.shownOffset = offset;
    if (g_host.render != nullptr && g_nrv.video != nullptr)
        g_host.render(g_nrv.video.get(), offset, offset);
    if (g_host.selectMask != nullptr)
        g_host.selectMask(page != kKXD4AlarmPage);
}

void HalRefreshPage(std::uint32_t page)
{
    // Compares areas, not page numbers: a page that shares its area with the shown one is passed
    // on to the host as well.
    if (page >= kKXD4Pages || HalPageOffset(page) != g_nrv.shownOffset.load())
        return;
    if (g_host.render != nullptr && g_nrv.video != nullptr)
        g_host.render(g_nrv.video.get(), HalPageOffset(page), g_nrv.shownOffset.load());
}

// Reading and clearing are one step, so a key is handed out once and a press arriving at the same
// moment is not wiped out. 0 means no key.
std::uint8_t HalReadKey() { return pendingKey.exchange(0, std::memory_order_acq_rel); }

void HalMessageCenterAlarm(std::uint16_t value, bool kindFlag, bool show)
{
    if (g_host.messageCenterAlarm != nullptr)
        g_host.messageCenterAlarm(show, kindFlag ? 1 : 2, value);
}

void HalAlarmSoundEnded(std::uint16_t id)
{
    if (g_host.alarmSoundEnded != nullptr)
        g_host.alarmSoundEnded(id);
}

void HalClearPage(std::uint32_t page, bool withMargin)
{
    // A page number out of range raises alarm 5 with the number's low byte and clears nothing, so
    // the offsets below are computed for valid pages only.
    if (page >= kKXD4Pages) {
        AlarmRaise(5, static_cast<std::uint8_t>(page), 0);
        return;
    }
    if (g_nrv.video == nullptr)
        return;
    std::uint8_t* at = g_nrv.video.get() + HalPageOffset(page);
    std::memset(at + kKXD4PageHead, 0, kKXD4PageColumns);
    if (withMargin) {
        std::memset(at, 0, kKXD4PageHead);
        // The rows after the page, up to the next page's offset.
        const std::uint32_t end = HalPageOffset(page) + 16384 > kKXD4VideoBytes ? kKXD4VideoBytes
                                                                                : HalPageOffset(page) + 16384;
        const std::uint32_t after = HalPageOffset(page) + kKXD4PageHead + kKXD4PageColumns;
        std::memset(g_nrv.video.get() + after, 0, end - after);
    }
}

void SndPost(std::uint8_t sound)
{
    // The tone task waits for its queue without a time-out while nothing
    // plays: a write that did not wake it would leave the sound unplayed and
    // the queue filling up, and the task's stop would then wait for room.
    // The firmware's loop never waits for room itself.
    if (g_nrv.audioQueue != 0)
        MsgQSend(g_nrv.audioQueue, &sound, 1, 0);
}

void SndStopAll() { SndPost(0); }

void SndPlay(std::uint8_t pattern, std::uint8_t mode)
{
    // Pattern and mode are recorded even if the full queue does not take the sound.
    g_nrv.soundPattern = pattern;
    g_nrv.soundMode = mode;
    SndPost(pattern);
}

// Clears only the record of the sound and posts nothing. SndStopAll does the reverse: it posts the
// stop and leaves the record as it is.
void SndStop()
{
    g_nrv.soundPattern = 0;
    g_nrv.soundMode = 0;
}

// --- CCD ---

void CcdRxStart()
{
    g_nrv.ccdQueue = MsgQCreate(kCcdQueueDepth, kCcdMessageBytes);
    if (g_nrv.ccdQueue == 0 || MsgQSetName(g_nrv.ccdQueue, "KXD4ECCDRxQ") != 0) {
        DebugPrintf("KXD4E: ERROR - couldn't create CCD Rx queue.\n");
        return;
    }
    // Only first bytes that have a handler are registered, so other CCD traffic does not fill the
    // ten places of the queue. A refused byte is reported and the rest are still tried.
    for (std::uint32_t byte = 0; byte < 256; ++byte)
        if (CcdHasHandler(static_cast<std::uint8_t>(byte)))
            CcdRegisterFirstByte(static_cast<std::uint8_t>(byte));
}

bool CcdRegisterFirstByte(std::uint8_t byte)
{
    if (g_nrv.ccdQueue == 0 || CCDServRxMsgRegister(byte, g_nrv.ccdQueue) != 0) {
        DebugPrintf("KXD4E: ERROR - couldn't register handler for CCD %02x\n", byte);
        return false;
    }
    // NRVCleanup goes by this mark, so it takes back just those registrations that succeeded.
    g_nrv.ccdRegistered[byte] = true;
    return true;
}

bool CcdTxBusy()
{
    // A refused buffer is tried again before a sender builds the next one.
    if (g_nrv.ccdTxPending)
        CcdSendPending();
    return g_nrv.ccdTxPending;
}

bool CcdSetTx(const std::uint8_t* data, std::uint32_t length)
{
    // False means that the message was not taken: an earlier one is still waiting, or the length
    // is zero or exceeds the buffer. True means only that the buffer took it; it may still be
    // pending, or be dropped because the bus is not connected.
    if (CcdTxBusy() || length == 0 || length > g_nrv.ccdTx.size())
        return false;
    std::memcpy(g_nrv.ccdTx.data(), data, length);
    g_nrv.ccdTxLength = length;
    CcdSendPending();
    return true;
}

void CcdSendPending()
{
    g_nrv.ccdConnected = CCDServIsBusConnected();
    // Without a bus the message is dropped instead of kept, so an old one is not sent on
    // reconnection and senders do not find the buffer busy for good.
    if (!g_nrv.ccdConnected) {
        g_nrv.ccdTxLength = 0;
        g_nrv.ccdTxPending = false;
        return;
    }
    if (g_nrv.ccdTxLength == 0)
        return;
    if (CCDServTxMsg(g_nrv.ccdTxLength, g_nrv.ccdTx.data()) == 0) {
        g_nrv.ccdTxLength = 0;
        g_nrv.ccdTxPending = false;
    } else {
        g_nrv.ccdTxPending = true;
    }
}

void CcdPoll()
{
    if (g_nrv.ccdQueue == 0)
        return;
    // Takes at most one message per call and does not wait. The message is removed before the
    // sleep test, so one found while asleep is discarded.
    const int count = MsgQReceive(g_nrv.ccdQueue, g_nrv.ccdMessage.data(), kCcdMessageBytes, 0);
    if (count <= 0 || g_nrv.asleep.load())
        return;
    g_nrv.ccdCount = static_cast<std::uint32_t>(count);
    // Tells the next HalTick that there was work, which keeps the loop from taking long waits
    // while messages arrive.
    g_nrv.workLeft = true;
    FwProgress(12);
    CcdHandle(g_nrv.ccdMessage.data(), g_nrv.ccdCount);
    CcdAfterDispatch();
    g_nrv.ccdCount = 0;
}

// --- CAN ---

void CanRegisterPgns()
{
    const std::uint8_t node = static_cast<std::uint8_t>(g_nrv.isoNode);
    // A PGN that cannot be registered is reported, and the others are still served.
    for (std::uint32_t pgn : kPgns)
        if (ISORegisterReceivePGNCallback(pgn, &CanReceive, node) != 0)
            DebugPrintf("KXD4E: ERROR - couldn't register handler for PGN %04x\n", static_cast<unsigned>(pgn));
    // The client's node has its address by now: the firmware may send.
    Rings().addressClaimed = ISOGetAddressClaimStatus(node) == ISO_AC_SUCCESS;
    // Set last: from here on CanReceive accepts frames and CanSendFrame sends them.
    g_nrv.messageHandling = true;
}

void CanUnregisterPgns()
{
    if (g_nrv.isoNode == 0xFFFF)
        return;
    for (std::uint32_t pgn : kPgns)
        ISOUnregisterReceivePGNCallback(pgn, &CanReceive, static_cast<std::uint8_t>(g_nrv.isoNode));
}

void CanReceive(const std::uint8_t* data, const CANFrame* frame)
{
    if (frame == nullptr || data == nullptr)
        return;
    const std::uint8_t source = frame->sourceAddress;
    const std::uint8_t pduFormat = frame->pduFormat;
    // Formats below 0xF0 carry a destination address in the specific byte. In the others that byte
    // is part of the group number, and the message counts as sent to everyone, 255.
    const std::uint8_t destination = pduFormat < 0xF0 ? frame->pduSpecific : 255;
    // Broadcasts bearing the display's own address are ignored, so it does not react to its own
    // messages.
    if (source == g_nrv.ownAddress.load() && destination == 255)
        return;
    if (!g_nrv.messageHandling.load() || g_nrv.asleep.load())
        return;
    const std::uint32_t pgn = frame->pgn & 0x3FFFF;
    // This broadcast is used up here: states 0 and 1 are stored, 2 and 3 are skipped, and neither
    // the source count nor the rings see it.
    if (pgn == 0xFFFF && frame->dataLength >= 3 && data[0] == 39 && data[1] == 250) {
        const std::uint8_t state = data[2] & 3;
        if (state <= 1)
            g_nrv.remoteFlag = state;
        return;
    }
    CanOnMessage(static_cast<std::uint8_t>((frame->priorityPage >> 2) & 7), destination, pduFormat, source, data,
                 frame->dataLength, pgn);
}

void CanOnMessage(std::uint8_t priority, std::uint8_t destination, std::uint8_t pduFormat, std::uint8_t source,
                  const std::uint8_t* data, std::uint32_t length, std::uint32_t pgn)
{
    CountSource(source);
    // Notes that the receiver at 28 still talks to address 128 while the display itself holds
    // another address.
    if (source == kReceiverAddress && destination == kPrimaryAddress && FwOwnAddress() != kPrimaryAddress)
        g_in.receiverToPrimary = true;
    if (length == 0 || length > 8) {
        g_in.receiveStatus.fetch_or(CanInputs::kBadLength);
        return;
    }
    // Short frames read as zeros beyond their length.
    std::uint8_t bytes[8] = {};
    std::memcpy(bytes, data, length);
    const bool maker = MakerNodeTest(source);
    switch (pgn) {
    case 0xEFFF:
    case 0xFFFF:
        if (maker)
            QueueReceived(0, source, bytes, length);
        return;
    // The ring depends on the destination. Messages to 128 go to ring 2 at priority 6 and to ring
    // 1 otherwise; broadcasts go to ring 1, but only from the known tractor address, where 255
    // means none is known; messages to other nodes go to ring 0.
    case 0xEF00:
        if (!maker)
            return;
        if (destination == kPrimaryAddress)
            QueueReceived(priority == 6 ? 2 : 1, source, bytes, length);
        else if (destination == 255) {
            if (g_in.tractorAddress.load() != 255 && g_in.tractorAddress.load() == source)
                QueueReceived(1, source, bytes, length);
        } else {
            QueueReceived(0, source, bytes, length);
        }
        return;
    case 0xFEE6:
    case 0xFEE8:
    case 0xFEF3:
        if (source != kReceiverAddress)
            return;
        {
            // Each of the three groups has its own record and its own bit: 0xFEE6 fills record 1
            // and sets 0x02. The bit is released after the bytes. A newer message overwrites the
            // record whether or not it was read.
            const std::size_t record = pgn == 0xFEF3 ? 0 : pgn == 0xFEE6 ? 1 : 2;
            Store8(g_in.gps[record], bytes);
            g_in.gpsReceived.fetch_or(static_cast<std::uint8_t>(1u << record), std::memory_order_release);
        }
        return;
    case 0xF004:
        // The raw value counts eighths of a revolution per minute: 12000 is stored as 1500.
        if (const std::uint16_t speed = static_cast<std::uint16_t>(bytes[3] | bytes[4] << 8); speed < 64255)
            g_in.engineSpeed = static_cast<std::uint16_t>(speed / 8);
        return;
    case 0xD800:
        // A mailbox for one message. While it is full, further ones are dropped, so the bytes do
        // not change under a reader; the flag is set after the bytes are in place.
        if (destination == FwOwnAddress() && !g_in.addressedFull.load(std::memory_order_acquire)) {
            Store8(g_in.addressed, bytes);
            g_in.addressedFull.store(true, std::memory_order_release);
        }
        return;
    case 0xFFFE:
        if (bytes[0] == 3 && maker) {
            const std::uint8_t status = bytes[1] & 3;
            const std::uint8_t previous = g_in.remoteStatus.exchange(status);
            g_in.remoteStatusPrevious = previous;
            // The reaction starts only when the status goes from 3 to 0 or 1, that is when bit 1
            // falls. Repeats of the new status do not start it again.
            if (previous == 3 && (status & 2) == 0) {
                g_in.remoteReaction = true;
                g_in.remoteSteps = 5;
            }
        }
        return;
    default:
        break;
    }
    if (pduFormat == 254)
        OnFormat254(pgn, bytes, length);
}

bool CanDecodeRecord(const std::uint8_t* record, CanOutgoing& out)
{
    // Byte 0 counts the whole record: six leading bytes plus up to eight of data, hence 6 to 14.
    // Bytes 1 to 4 hold the 29-bit identifier shifted left by three: C7 7C 00 E0 is 18EF801C,
    // which gives priority 6, PGN EF00 and destination 80. The output's data pointer leads into
    // the record, so the record must outlive its use.
    if (record == nullptr || record[0] < 6 || record[0] > 14)
        return false;
    const std::uint32_t identifier = (std::uint32_t(record[1]) << 24 | std::uint32_t(record[2]) << 16 |
                                      std::uint32_t(record[3]) << 8 | record[4]) >>
                                     3;
    const std::uint8_t pduFormat = static_cast<std::uint8_t>(identifier >> 16);
    const std::uint8_t pduSpecific = static_cast<std::uint8_t>(identifier >> 8);
    const bool addressed = pduFormat <= 0xEF;
    out.priority = static_cast<std::uint8_t>((identifier >> 26) & 7);
    out.pgn = addressed ? std::uint32_t(pduFormat) << 8 : std::uint32_t(pduFormat) << 8 | pduSpecific;
    out.destination = addressed ? pduSpecific : 0;
    out.data = record + 6;
    out.length = record[0] - 6u;
    return true;
}

int CanSendFrame(const std::uint8_t* record)
{
    CanOutgoing out;
    if (!g_nrv.messageHandling.load() || !CanDecodeRecord(record, out))
        return 0;
    return ISOSendPGN(out.priority, out.pgn, out.destination, out.data, out.length,
                      static_cast<std::uint8_t>(g_nrv.isoNode)) == 0
               ? 1
               : 0;
}

void CanTxPoll()
{
    const std::uint8_t* record = TxPeek();
    // At most one record leaves per call, and none within 10 ms of the last.
    if (record == nullptr || Now() - g_nrv.timeMark < kTxGapMs)
        return;
    // A record that cannot be sent is dropped, not retried.
    CanSendFrame(record);
    // The record is removed only after the send, which reads its data in place. The time is then
    // marked whether or not the send worked, so the gap also follows a failure.
    TxPop();
    g_nrv.timeMark = Now();
}

// --- Language command ---

std::uint8_t LangNumberOf(char first, char second)
{
    // A language's number is its place in this list, counted from 1: en is 1 and de is 2. The null
    // entry keeps number 13 free, so that cs stays 14. Entries must not be moved, as the numbers
    // are stored in the settings. Unknown codes give 1.
    static constexpr const char* kCodes[] = {"en", "de", "es", "fr", "da", "fi", "it", "pt", "sv", "nl", "hu",
                                             "pl", nullptr, "cs", "no", "ru", "ja", "tr", "iw", "el", "lt", "lv",
                                             "hr", "bg", "ro", "ko", "sr", "zh", "is", "ar", "et", "sk", "sl"};
    for (std::size_t i = 0; i < sizeof kCodes / sizeof kCodes[0]; ++i)
        if (kCodes[i] != nullptr && kCodes[i][0] == first && kCodes[i][1] == second)
            return static_cast<std::uint8_t>(i + 1);
    return 1;
}

void LangOnCommand(const std::uint8_t* data, std::uint32_t length)
{
    if (length != 8) {
        DebugPrintf("KXD4E: ERROR - invalid length for PGN 0xFE0F\n");
        return;
    }
    // Repeats of the accepted command end here without an error. A different command that arrives
    // while one is pending is refused and not remembered, so sending it again later still works.
    if (g_nrv.languageAccepted && std::memcmp(g_nrv.languageCommand.data(), data, 8) == 0)
        return;
    if (g_nrv.languagePending.load(std::memory_order_acquire)) {
        DebugPrintf("KXD4E: ERROR - settings change received too quickly\n");
        return;
    }
    std::memcpy(g_nrv.languageCommand.data(), data, 8);
    g_nrv.languageAccepted = true;
    // Released after the bytes are written; from then on they are left alone until
    // LangApplyCommand clears the flag.
    g_nrv.languagePending.store(true, std::memory_order_release);
}

void LangApplyCommand()
{
    if (!g_nrv.languagePending.load(std::memory_order_acquire))
        return;
    const std::array<std::uint8_t, 8> command = g_nrv.languageCommand;
    const std::uint8_t language = LangNumberOf(static_cast<char>(command[0]), static_cast<char>(command[1]));
    const std::uint8_t units = command[5] & 3;
    // The entries follow the order of kOffsets below. The last two are 0 when their two-bit field
    // is 1, so a command byte of 0x50 clears both.
    const std::uint8_t settings[4] = {
        static_cast<std::uint8_t>(units == 0),
        static_cast<std::uint8_t>(command[3] == 0 || command[3] == 1 || command[3] == 5),
        static_cast<std::uint8_t>(((command[2] >> 4) & 3) != 1),
        static_cast<std::uint8_t>(((command[2] >> 6) & 3) != 1),
    };
    std::uint16_t region = 0;
    // Language 1 has two regions, chosen by the units, which shifts languages 2 to 12 up by one:
    // de becomes 3 and pl 13. 14 and 15 keep their number, and the rest get 0.
    if (language == 1)
        region = units == 1 ? 2 : 1;
    else if (language >= 2 && language <= 12)
        region = static_cast<std::uint16_t>(language + 1);
    else if (language == 14 || language == 15)
        region = language;

    // Read once, so that all steps below decide alike. Before message traffic is open, settings
    // are only stored, with no redraw and no status sent.
    const bool handling = g_nrv.messageHandling.load();
    // The language module stores the language it could select.
    if ((eeImage[EE_LANGUAGE] | eeImage[EE_LANGUAGE + 1] << 8) != language)
        LangSelect(language);
    bool changed = false;
    static constexpr std::size_t kOffsets[4] = {443, 489, 490, 491};
    for (std::size_t i = 0; i < 4; ++i) {
        if (eeImage[kOffsets[i]] == settings[i])
            continue;
        eeImage[kOffsets[i]] = settings[i];
        EeMarkDirty(kOffsets[i], 1);
        changed = true;
        if (handling)
            (i == 0 ? LangUnitsRedraw : SettingsMarkChanged)();
    }
    if ((eeImage[EE_REGION] | eeImage[EE_REGION + 1] << 8) != region) {
        eeImage[EE_REGION] = static_cast<std::uint8_t>(region);
        eeImage[EE_REGION + 1] = static_cast<std::uint8_t>(region >> 8);
        EeMarkDirty(EE_REGION, 2);
        changed = true;
        if (handling)
            SettingsMarkChanged();
    }
    // Status and redraw follow once, after all values are stored, however many of them changed. In
    // mode 3 the run state is sent straight away; otherwise a change to mode 3 is requested.
    if (changed && handling) {
        SettingsStatusSend();
        SettingsRedraw();
        if (Fw().mode == 3)
            RunStateStatusSend();
        else
            Fw().modeRequest = 3;
    }
    g_nrv.languagePending.store(false, std::memory_order_release);
}

// --- Sleep ---

int NRVSleepPoll()
{
    // Returns 1 after a completed sleep and wake, and 0 when no sleep was asked for or the
    // firmware was stopped while asleep.
    if (g_nrv.sleepRequest.load(std::memory_order_acquire) != 1)
        return 0;
    g_nrv.asleep = true;
    SndStopAll();
    // The host may cut the power while the display sleeps: a setting taken
    // in this pass is written now, not after the wake.
    EeFlush();
    PathStoreSave(true);
    // Cleared only now, with asleep already set and the settings written: NRVSleep refuses
    // requests until this point, and a wake sent right after it finds the display asleep and is
    // accepted.
    g_nrv.sleepRequest.store(0, std::memory_order_release);
    // Every wait ends: a stop while asleep ends the firmware.
    while (g_nrv.sleepRequest.load(std::memory_order_acquire) != 2) {
        if (!g_nrv.runFlag.load())
            return 0;
        ParkStep(kSleepStepMs);
    }
    // From here the state is rebuilt much as at a start, since other nodes may have changed
    // meanwhile. The wake request stays open until the end, so the host cannot ask for sleep again
    // halfway through.
    g_nrv.asleep = false;
    Fw().mode = 0;
    Fw().modeRequest = 0;
    g_nrv.timeMark = Now();
    HalShowPage(1);
    WakeStatusQueue();
    Fw().requestTable.fill(255);
    ControllerSlotsRelease();
    NodeFlagsReset();
    MakerNodeSetAll();
    NodeInitOwn();
    Fw().secondStage = 0;
    MachineValuesClear();
    g_nrv.remoteFlag = 0;
    // A key pressed during the sleep is discarded.
    pendingKey = 0;
    // Restarting the frame counting keeps the time spent asleep from being taken as elapsed
    // frames.
    HalStartTicks();
    g_nrv.sleepRequest.store(0, std::memory_order_release);
    return 1;
}
