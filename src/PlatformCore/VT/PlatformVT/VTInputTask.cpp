#include "PlatformVT/VTInputTask.hpp"

#include <algorithm>
#include <string>

#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/LastError.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTDebug.hpp"
#include "PlatformVT/VTInputEvents.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemState/TimeBaseWait.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr const char* kInputQueueName = "BspUserInputQ";
constexpr std::uint32_t kWaitMs = 50;

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t Le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void ReadLimit(SettingsFile* file, const char* key, std::uint32_t& limit)
{
    std::uint32_t value = 0;
    if (SDGetValue(file, "StuckCounts", key, SD_TYPE_UNSIGNED, &value, sizeof value) != 0)
        limit = value;
}

}  // namespace

VTStuckLimits VTReadStuckLimits()
{
    VTStuckLimits limits;
    ScopedSettingsFile file(SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "PlatformVT", "VTData.sdm", 0, 0));
    if (!file) {
        DebugPrintf("PlatformVT: ERROR - Couldn't open file '%s'\n", "VTData.sdm");
        return limits;
    }
    ReadLimit(file.Get(), "Bezel", limits.bezel);
    ReadLimit(file.Get(), "Touchscreen", limits.touchscreen);
    return limits;
}

void VTInputHandler::Handle(const std::uint8_t* record, std::size_t length)
{
    if (record == nullptr || length < 13)
        return;
    const auto event = static_cast<std::int8_t>(record[4]);
    switch (Le32(record)) {
    case VT_INPUT_KEY:
        OnKey(event, Le32(record + 8), record[12]);
        break;
    case VT_INPUT_POINTER:
        OnPointer(event, Le16(record + 8), Le16(record + 10));
        break;
    case VT_INPUT_LOAD_POOL_FILE:
    case VT_INPUT_REPLAY_RECORDING: {
        // The path runs to its zero byte, or to the record's end.
        const char* path = reinterpret_cast<const char*>(record + kVTInputPathOffset);
        const std::string text(path, std::find(path, path + (length - kVTInputPathOffset), '\0'));
        if (Le32(record) == VT_INPUT_LOAD_POOL_FILE)
            VTLoadPoolFile(text.c_str());
        else
            VTReplayMessageFile(text.c_str());
        break;
    }
    default:
        break;
    }
}

void VTInputHandler::OnKey(std::int8_t event, std::uint32_t keyCode, std::uint8_t keyState)
{
    if (event != 0) {
        VTPostKeyEvent(keyCode, keyState);
        m_keyRepeats = 0;
        return;
    }
    // A repeat report: the arrows repeat their key; escape and enter only
    // count towards the stuck limit.
    if (keyCode == VT_KEY_RIGHT || keyCode == VT_KEY_LEFT) {
        if (++m_keyRepeats < m_limits.bezel)
            VTPostKeyEvent(keyCode, 0);
    } else if (keyCode == VT_KEY_ESCAPE || keyCode == VT_KEY_ENTER) {
        ++m_keyRepeats;
    }
    if (m_keyRepeats == m_limits.bezel) {
        VTPostKeyEvent(VT_KEY_BEZEL_STUCK, 0);
        ++m_keyRepeats;  // once per stuck key
    }
}

void VTInputHandler::OnPointer(std::int8_t event, std::uint16_t x, std::uint16_t y)
{
    if (event != 0) {
        VTPostPointerEvent(static_cast<std::uint8_t>(event), x, y);
        m_touchRepeats = 0;
        return;
    }
    if (++m_touchRepeats == m_limits.touchscreen) {
        VTPostKeyEvent(VT_KEY_TOUCH_STUCK, 0);
        ++m_touchRepeats;
    }
}

void VTInputTask(const std::atomic<bool>& running)
{
    VTInputHandler handler(VTReadStuckLimits());
    std::uint32_t queue = MSGQ_NULL_ID;
    std::uint8_t record[kVTInputRecordSize];
    while (running.load()) {
        const std::uint32_t stamp = TimerServiceGetTimestamp();
        // Until the screen is up there is nothing an input could act on:
        // records wait in the queue.
        if (!TheVT().IsFirstRenderDone()) {
            VTSleepWhileRunning(running, kWaitMs, stamp);
            continue;
        }
        if (queue == MSGQ_NULL_ID) {
            queue = MsgQFindByName(kInputQueueName);
            if (queue == MSGQ_NULL_ID) {
                VTSleepWhileRunning(running, kWaitMs, stamp);
                continue;
            }
        }
        // No time-out: the stop posts a record to end this wait, so an idle
        // terminal does not look at an empty queue twenty times a second.
        const int length = TimeBaseReceive(queue, record, sizeof record, stamp, TIME_BASE_WAIT_FOREVER);
        if (length < 0 && !MsgQIsTimeout(GetLastErrorCE())) {
            // The window took its queue away: look for it again, without
            // spinning on the dead one.
            queue = MSGQ_NULL_ID;
            VTSleepWhileRunning(running, kWaitMs, stamp);
            continue;
        }
        if (length <= 0 || !running.load() || SysMgrIsInSleepCycle())
            continue;
        handler.Handle(record, static_cast<std::size_t>(length));
    }
}
