#include "SystemManager/SysMgrAPI.hpp"

#include <cstring>

#include "DebugHistory/DebugHistory.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "OSWrapper/LastError.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/SemaphoreBase.hpp"
#include "SystemManager/SysMgrPlatform.hpp"
#include "SystemManager/SystemManager.hpp"
#include "TimerService/TimerService.hpp"

namespace {

struct ForceUnloadMessage {
    IPCBasicMessage BasicMessage;
    std::uint8_t ForceUnload;
    std::uint8_t Pad[3];
    std::uint32_t Reason;
    std::uint8_t Unused[36];
};
static_assert(sizeof(ForceUnloadMessage) == 64);
static_assert(offsetof(ForceUnloadMessage, Reason) == 24);

std::uint32_t SendWord(std::uint32_t type, std::uint32_t value)
{
    auto msg = IPCMakeMessage<IPCValueMessage<std::uint32_t>>(type, 24);
    msg.BasicMessage.Header.TimeStamp = TimerServiceGetTimestamp();
    msg.Value = value;
    return SysMgrSendAPIMsg(&msg, -1);
}

// Runs a read of the system manager under its lock; a default when it does
// not exist (before start-up or after shut-down).
template <typename T, typename F>
T Read(F read, T fallback)
{
    SystemManager* sm = SysMgrInstance();
    if (sm == nullptr)
        return fallback;
    SemaphoreGuard guard(sm->Lock());
    return read(*sm);
}

}  // namespace

std::uint32_t SysMgrSendAPIMsg(const void* message, std::int32_t timeoutMs)
{
    const std::uint32_t queue = MsgQFindByName(IPCGetObjectName(IPC_SYSTEM_MANAGER_QUEUE_ID));
    if (queue == MSGQ_NULL_ID) {
        DebugHistoryLog(DebugHistorySevereLog(), "SysMgrSendAPIMsg: ERROR - couldn't get queue name.\n");
        return 81;
    }
    IPCMessageHeader header;
    std::memcpy(&header, message, sizeof header);
    const std::uint32_t timeout = timeoutMs < 0 ? MSGQ_WAIT_FOREVER : static_cast<std::uint32_t>(timeoutMs);
    if (MsgQSend(queue, message, header.MessageLength, timeout) != 0) {
        DebugHistoryLog(DebugHistorySevereLog(),
                        "SysMgrSendAPIMsg: ERROR - queue send failed (queueId=%p(%u), MessageType=0x%08x, "
                        "timeout=%d, errno=0x%08x)\n",
                        reinterpret_cast<void*>(static_cast<std::uintptr_t>(queue)), queue, header.MessageType,
                        timeoutMs, GetLastErrorCE());
        return 81;
    }
    return 0;
}

std::uint32_t SysMgrSendQuit()
{
    SysMgrNoteQuitRequest();
    auto msg = IPCMakeMessage<IPCTaskCommandMessage>(MT_TASK_QUIT_COMMAND);
    msg.BasicMessage.Header.TimeStamp = TimerServiceGetTimestamp();
    return SysMgrSendAPIMsg(&msg, -1);
}

std::uint32_t SysMgrRequestReboot()
{
    if (SystemManager* sm = SysMgrInstance()) {
        SemaphoreGuard guard(sm->Lock());
        sm->RaiseShutdownLevel(SYSMGR_REBOOT_NOW);
    }
    SysMgrGetPlatform().SetAppSleepRequest(true);
    return SysMgrSendQuit();
}

void SysMgrRequestRebootAtNextKeyOn()
{
    if (SystemManager* sm = SysMgrInstance()) {
        SemaphoreGuard guard(sm->Lock());
        sm->RaiseShutdownLevel(SYSMGR_REBOOT_AT_NEXT_KEY_ON);
    }
}

std::uint32_t SysMgrForceUnload(std::uint8_t flag, std::uint32_t reason)
{
    auto msg = IPCMakeMessage<ForceUnloadMessage>(MT_SYS_MGR_FORCE_UNLOAD);
    msg.BasicMessage.Header.TimeStamp = TimerServiceGetTimestamp();
    msg.ForceUnload = flag;
    msg.Reason = reason;
    return SysMgrSendAPIMsg(&msg, -1);
}

std::uint32_t SysMgrSetDataErrorFlag(std::uint32_t flag) { return SendWord(MT_SYS_MGR_DATA_ERROR, flag); }

std::uint32_t SysMgrSetIgnoreLockedState(std::uint32_t value) { return SendWord(MT_SYS_MGR_IGNORE_LOCKED_STATE, value); }

void SysMgrResetWatchdog(std::uint32_t watchdogId)
{
    if (watchdogId >= SMW_COUNT) {
        DebugHistoryLog(DebugHistorySevereLog(),
                        "SystemManager: DESIGN ERROR: Invalid watchdogId (%d) in HandleResetWatchdog\n",
                        static_cast<int>(watchdogId));
        return;
    }
    if (SystemManager* sm = SysMgrInstance()) {
        SemaphoreGuard guard(sm->Lock());
        sm->ResetWatchdog(watchdogId);
    }
}

void SysMgrSetWarmBootMaximum(std::uint32_t count)
{
    if (SystemManager* sm = SysMgrInstance()) {
        SemaphoreGuard guard(sm->Lock());
        sm->SetWarmBootMaximum(count);
    }
}

std::uint32_t SysMgrGetPowerState()
{
    return Read([](SystemManager& sm) { return sm.PowerState(); }, std::uint32_t(POWER_STATE_NORMAL));
}

bool SysMgrIsInSleepCycle()
{
    std::uint32_t p = SysMgrGetPowerState();
    return p == POWER_STATE_SLEEP_IMMINENT || p == POWER_STATE_SLEEP || p == POWER_STATE_WAKEUP;
}

bool SysMgrIsSleepRequestActive() { return SysMgrGetPlatform().IsSleepRequestActive(); }

// The stop steps also run from "apps initialised", for the tasks of a start
// round given up by a quit or a key off: the substates alone say it.
bool SysMgrIsStoppingApps()
{
    return Read([](SystemManager& sm) { return sm.Substate() >= ST_BARS_START && sm.Substate() <= ST_BAIS_WAIT_VT; },
                false);
}

std::uint32_t SysMgrGetState()
{
    return Read([](SystemManager& sm) { return sm.State(); }, std::uint32_t(SYSMGR_STATE_OFF));
}

std::uint32_t SysMgrGetWarmBootTime()
{
    return Read([](SystemManager& sm) { return sm.WarmBootTime(); }, std::uint32_t(0));
}

std::uint32_t SysMgrGetStartTime()
{
    return Read([](SystemManager& sm) { return sm.StartTime(); }, TimerServiceGetTimestamp());
}

std::uint32_t SysMgrGetWarmBootCount()
{
    return Read([](SystemManager& sm) { return sm.WarmBootCount(); }, std::uint32_t(0));
}

bool SysMgrIsColdBoot()
{
    return Read([](SystemManager& sm) { return sm.IsColdBoot(); }, true);
}

bool SysMgrIsExtMediaPresent() { return SysMgrGetPlatform().IsCardPresent(); }

std::uint32_t SysMgrGetExtMediaState() { return SysMgrIsExtMediaPresent() ? 3 : 0; }

std::uint32_t SysMgrGetIgnoreLockedState()
{
    return Read([](SystemManager& sm) { return std::uint32_t(sm.IgnoreLockedState()); }, std::uint32_t(0));
}

void SysMgrGetAppsDataAvailability(SysMgrAppsDataAvailability* out)
{
    if (out == nullptr)
        return;
    *out = Read([](SystemManager& sm) { return SysMgrAppsDataAvailability{sm.AvailabilityState(), sm.AvailabilityReason()}; },
                SysMgrAppsDataAvailability{ADAS_NO_DATA_LOADED, ADNLRC_NULL});
}

std::uint32_t SysMgrGetAppsDataState()
{
    return Read([](SystemManager& sm) { return sm.AvailabilityState(); }, std::uint32_t(ADAS_NO_DATA_LOADED));
}

std::uint32_t SysMgrGetDataErrorFlag()
{
    return Read([](SystemManager& sm) { return std::uint32_t(sm.DataErrorFlag()); }, std::uint32_t(0));
}

std::uint32_t SysMgrGetShutdownLevel()
{
    return Read([](SystemManager& sm) { return sm.ShutdownLevel(); }, std::uint32_t(0));
}
