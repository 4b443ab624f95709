#include <cstdio>
#include <string>
#include <vector>

#include "IPC/SyncComponent.hpp"
#include "ISO11783/ISOClaimChanges.hpp"
#include "ISO11783/ISOName.hpp"
#include "ISO11783/ISOStack.hpp"
#include "MfgInfo/MfgInfo.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "SoundManager/SoundManager.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTCanNodes.hpp"
#include "PlatformVT/VTHistories.hpp"
#include "PlatformVT/VTInputEvents.hpp"
#include "PlatformVT/VTResponseMaker.hpp"
#include "SystemManager/SysMgrStates.hpp"
#include "SystemManager/SystemManager.hpp"
#include "TimerService/TimerService.hpp"
#include "VTCommon/VTMetrics.hpp"

// When a working set's pool exists on the terminal, when it is accepted and
// shown, and when it is unloaded or deleted. Every operation here runs with
// sResBsy held, so the registry does not change under a render pass.

namespace {

constexpr std::uint8_t kBusyTransfer = 0x04;
constexpr std::uint32_t kNoSourcePool = 0x01;
constexpr std::uint32_t kNotEnoughMemory = 0x02;
constexpr std::uint16_t kNoMask = 0xFFFF;
constexpr std::uint32_t kReasonTerminal = 15;
constexpr std::uint8_t kMemberFlag = 2;
constexpr std::uint32_t kAlarmConnectionLost = 0;
constexpr std::uint32_t kAlarmPoolError = 1;
constexpr std::uint8_t kPowerStateAttribute = 202;

// Pools of the implements on the buses, as against the display's own
// clients (node handles below the internal nodes) and internal pools.
bool IsExternalPool(std::uint16_t poolId) { return poolId >= ISO_MAX_INTERNAL_NODES && poolId < ISO_NULL_ADDRESS; }

// A flag already so is left alone: each change counts as progress for the
// system manager's waits.
void SetComponentFlag(std::uint32_t flag, bool set)
{
    if (((SyncComponent::GetSyncFlag(flag) & COMP_VT) != 0) == set)
        return;
    if (set)
        SyncComponent::SetSyncFlag(CompMaskLow(COMP_VT), CompMaskHigh(COMP_VT), flag);
    else
        SyncComponent::ResetSyncFlag(CompMaskLow(COMP_VT), CompMaskHigh(COMP_VT), flag);
}

std::uint64_t NodeName(std::uint16_t poolId)
{
    ISO_NAME name{};
    if (poolId >= ISO_NODE_TABLE_SIZE || ISOGetNodeNAME(static_cast<std::uint8_t>(poolId), &name) != 0)
        return 0;
    return ISONameToU64(name);
}

void ShowNodeNotice(VTUserSettingsKX3& settings, std::uint32_t kind, std::uint64_t name, std::uint8_t address)
{
    settings.ShowWorkingSetNotice(static_cast<std::uint32_t>(name), static_cast<std::uint32_t>(name >> 32), address, kind);
}

std::uint8_t NodeAddress(std::uint16_t poolId)
{
    return poolId < ISO_NODE_TABLE_SIZE ? ISOGetNodeAddress(static_cast<std::uint8_t>(poolId)) : ISO_NULL_ADDRESS;
}

}  // namespace

VTObjectPool* VT::CreatePool(std::uint32_t source)
{
    const auto id = static_cast<std::uint16_t>(source);
    auto* pool = new VTObjectPool(id);
    pool->Initialize();
    RegisterWorkingSetMember(id, id);
    m_userSettings.OnPoolAdded(id);
    // The pump records a maintenance message as it passes, before the stage
    // that makes the pool for the working set master sent ahead of it: a
    // time recorded here may be that message's own. It starts again with
    // the pool rather than going, or a working set that went silent after
    // it would never expire and its pool would stay for good.
    VTResponseMaker::RestartMaintenance(source);
    AddPool(pool);
    if (IsExternalPool(id))
        m_poolNames[id] = NodeName(id);
    return GetObjectPool(id);
}

void VT::ForgetPoolsOfReplacedNodes()
{
    std::vector<std::uint16_t> replaced;
    for (const auto& [id, name] : m_poolNames)
        if (NodeName(id) != name)
            replaced.push_back(id);
    for (std::uint16_t id : replaced) {
        DebugHistoryLog(VTDebugLog(), "VT: pool %u left by a node whose row now has another NAME\n", unsigned(id));
        m_poolNames.erase(id);
        if (GetObjectPool(id) != nullptr)
            OnDeleteObjectPool(id, true);
    }
}

std::uint32_t VT::OnObjectPoolTransfer(std::uint32_t source, const std::uint8_t* data, std::uint32_t length)
{
    DebugHistoryLog(VTDebugLog(), "VT::OnObjectPoolTransfer(): source= %u\n", source);
    VTGALWin32::BusyCursor(true);
    m_busyFlags.fetch_or(kBusyTransfer);
    const auto id = static_cast<std::uint16_t>(source);
    VTObjectPool* pool = GetObjectPool(id);
    if (pool == nullptr)
        pool = CreatePool(source);
    std::uint32_t result = 0;
    if (pool != nullptr) {
        if (pool->GetWorkingSet() == nullptr && !pool->IsInTransfer())
            m_userSettings.OnPoolAdded(id);
        if (!pool->IsInTransfer()) {
            // A new upload: what the last one's checks found is history, and
            // a pool that could never lose its findings could never be stored.
            pool->ClearErrors();
            m_transferBytes[id] = 0;
            m_transferTooLarge.erase(id);
        }
        pool->SetTransferFlag(true);
        std::size_t& bytes = m_transferBytes[id];
        if (m_transferTooLarge.count(id) != 0 || bytes + length > kMaxTransferBytes) {
            DebugPrintf("VT: WARNING - pool %u sent more than %u bytes before End of Object Pool; not parsed\n",
                        unsigned(id), unsigned(kMaxTransferBytes));
            m_transferTooLarge.insert(id);
            result = VT_RESULT_NO_MEMORY;
        } else {
            bytes += length;
            result = pool->ParseObjects(data, length);
        }
    }
    m_busyFlags.fetch_and(std::uint8_t(~kBusyTransfer));
    VTGALWin32::BusyCursor(false);
    Invalidate(0x01);
    return result;
}

std::uint32_t VT::OnEndOfObjectPool(std::uint32_t source, std::uint16_t* faultyObject)
{
    std::uint16_t faulty = 0xFFFF;
    DebugHistoryLog(VTDebugLog(), "VT::OnEndOfObjectPool(): source= %u\n", source);
    m_busyFlags.fetch_or(kBusyTransfer);
    const auto id = static_cast<std::uint16_t>(source);
    VTObjectPool* pool = GetObjectPool(id);
    std::uint32_t result = 0;
    if (pool == nullptr) {
        result = kNoSourcePool;
    } else if (!pool->IsInTransfer() && pool->GetWorkingSet() == nullptr) {
        // A working set that sent its master message but no pool (or whose pool
        // was deleted) has nothing that could be accepted: answering with the
        // stored result of a fresh record would report an empty pool as loaded.
        result = kNoSourcePool;
    } else if (!pool->IsInTransfer()) {
        result = pool->GetEndOfPoolResult();
        faulty = pool->GetEndOfPoolFaultyObject();
    } else {
        VTGALWin32::BusyCursor(true);
        if (IsExternalPool(id))
            result = pool->RunEndOfPoolChecks();
        const bool tooLarge = m_transferTooLarge.count(id) != 0;
        m_transferTooLarge.erase(id);
        m_transferBytes.erase(id);
        pool->SetTransferFlag(false);
        if (tooLarge) {
            result = kNotEnoughMemory;
            RejectPool(*pool);
        } else if (pool->AcceptsEndOfPoolResult(result)) {
            result = 0;
            pool->SetTimedOut(false);
            if (VTAvailableMemory() >= kMinFreeMemory) {
                Invalidate(0x40);
                AfterObjectPoolLoad(*pool);
            } else {
                result |= kNotEnoughMemory;
            }
        } else {
            faulty = pool->FirstFaultyObject();
            RejectPool(*pool);
        }
        pool = GetObjectPool(id);
        if (pool != nullptr) {
            pool->SetEndOfPoolResult(result);
            pool->SetEndOfPoolFaultyObject(faulty);
        }
        VTGALWin32::BusyCursor(false);
        Invalidate(0x01);
    }
    m_busyFlags.fetch_and(std::uint8_t(~kBusyTransfer));
    if (faultyObject != nullptr)
        *faultyObject = result != 0 ? faulty : 0xFFFF;
    return result;
}

void VT::RejectPool(VTObjectPool& pool)
{
    const std::uint16_t id = pool.GetPoolIdValue();
    m_userSettings.ShowPoolDetails(id);
    ShowNodeNotice(m_userSettings, kAlarmPoolError, NodeName(id), NodeAddress(id));
    OnDeleteObjectPool(id, false);
}

void VT::AfterObjectPoolLoad(VTObjectPool& pool)
{
    const std::uint16_t id = pool.GetPoolIdValue();
    m_userSettings.OnPoolLoaded(id);
    if (m_layoutManager.IsEnabled())
        m_layoutManager.OnPoolLoaded(pool);
    if (IsApplicationPool(id)) {
        DebugHistoryLog(VTDebugLog(), "VT::AfterObjectPoolLoad() - INFO: Calling AuxControls.RebuildView()\n");
        m_auxControls.RebuildView();
    }
    if (pool.IsProprietaryPool())
        return;
    if (pool.DoHideImplWarningVIVI()) {
        DebugHistoryLog(VTDebugLog(), "[VIVI]VT::AfterObjectPoolLoad()-Implement detected warning hidden.\n");
        return;
    }
    if ((VTMetricsGetLegalMask() & 1) != 0 && !m_implementWarningShown) {
        m_implementWarningShown = true;
        m_userSettings.ShowImplementDetected(true, std::string());
        DebugHistoryLog(VTDebugLog(), "[VIVI]VT::AfterObjectPoolLoad()-Implement detected warning shown.\n");
    }
}

std::uint32_t VT::OnWorkingSetMaster(std::uint8_t source, std::uint8_t)
{
    if (source == 255)
        return VT_RESULT_INVALID_OBJECT;
    if (VTObjectPool* pool = GetObjectPool(source))
        pool->SetTimedOut(false);
    else
        CreatePool(source);
    return 0;
}

std::uint32_t VT::OnDeleteObjectPool(std::uint32_t poolId, bool erase)
{
    DebugHistoryLog(VTDebugLog(), "VT::OnDeleteObjectPool(): source= %u\n", poolId);
    const auto id = static_cast<std::uint16_t>(poolId);
    if (id == m_activePoolId) {
        HideKeyboard();
        ClosePad();
        VTObjectPool* previous = m_previousPoolId != id ? GetObjectPool(m_previousPoolId) : nullptr;
        if (previous != nullptr) {
            ChangeActivePool(kReasonTerminal, m_previousPoolId, kNoMask);
        } else {
            // The registry's first pool; when that is the one going away, the
            // layout manager's pages (the user settings when it is off).
            std::uint16_t next = m_pools.empty() ? id : m_pools.begin()->first;
            if (next == id)
                next = m_layoutManager.IsEnabled() ? VT_POOL_LAYOUT_MANAGER : VT_POOL_USER_SETTINGS;
            ChangeActivePool(kReasonTerminal, next, kNoMask);
        }
    }
    VTObjectPool* pool = GetObjectPool(id);
    if (pool == nullptr || pool->GetPoolIdValue() != id)
        return 0;
    if (id < ISO_NODE_TABLE_SIZE)
        ISOSetNodeFlags(static_cast<std::uint8_t>(id), kMemberFlag, 0);
    // Every alarm the pool raised goes, or the manager would keep bringing a
    // pool that is gone to the front.
    while (AckActiveAlarmMask(id) != kNoMask) {
    }
    if (erase)
        RemoveWorkingSetMembers(id);
    VTResponseMaker::ClearMaintenance(id);
    m_handCon.ForgetAuxInputUnit(id);
    m_auxControls.NotifyPoolIsDeleting(true);
    pool->Reset();
    m_auxControls.NotifyPoolIsDeleting(false);
    if (IsApplicationPool(id)) {
        DebugHistoryLog(VTDebugLog(), "VT::OnDeleteObjectPool() - INFO: Calling AuxControls.RebuildView()\n");
        m_auxControls.RebuildView();
    }
    if (erase && !IsInternalPoolId(id)) {
        RemovePool(id);
        m_deferredBytes.erase(id);
        m_transferBytes.erase(id);
        m_transferTooLarge.erase(id);
        m_poolNames.erase(id);
        delete pool;
    }
    Invalidate(0x40);
    return 0;
}

void VT::CheckMaintenanceTimeouts()
{
    if (VTMetricsGetDetectVITimeout() != 1)
        return;
    std::vector<std::uint16_t> ids;
    for (const auto& [id, pool] : m_pools)
        ids.push_back(id);
    for (std::uint16_t id : ids) {
        VTObjectPool* pool = GetObjectPool(id);
        if (pool == nullptr)
            continue;
        if (IsExternalPool(id) && !pool->IsTimedOut() && VTResponseMaker::IsMaintenanceExpired(id)) {
            if (m_powerState == POWER_STATE_NORMAL)
                ShowNodeNotice(m_userSettings, kAlarmConnectionLost, NodeName(id), NodeAddress(id));
            pool->SetTimedOut(true);
            OnDeleteObjectPool(id, false);
            return;
        }
        if (id < 256)
            pool->CountMaintenancePeriod();
    }
}

std::uint32_t VT::OnPowerStateChanged(std::uint8_t state, bool powerReset)
{
    DebugHistoryLog(VTTaskLog(), "VT::OnPowerStateChanged(): powerState= %d, power reset - %d\n", int(state),
                    powerReset ? 1 : 0);
    std::uint32_t result = 0;
    switch (state) {
    case POWER_STATE_SLEEP_PEND:
        result = OnSleepPending(powerReset);
        break;
    case POWER_STATE_SLEEP_IMMINENT:
        result = OnSleep();
        break;
    case POWER_STATE_WAKEUP:
        result = OnWakeUp();
        break;
    default:
        break;
    }
    if (state != m_powerState) {
        m_powerState = state;
        NotifyPowerState();
    }
    return result;
}

std::uint32_t VT::OnSleepPending(bool powerReset)
{
    SetComponentFlag(SYNC_FLAG_APPS_DATA_IN_USE, false);
    if (m_statusActive.load() && powerReset)
        StopStatusMessage();
    DebugHistoryLog(VTDebugLog(), "VT: Exit dim mode immediately (on sleep pending)\n");
    m_userSettings.GetBrightness().SetDimMode(false, true);
    m_userSettings.SaveHighlightId();
    m_userSettings.SaveDefaultDateTime();
    VTMetricsSaveAll();
    return 0;
}

std::uint32_t VT::OnSleep()
{
    SetComponentFlag(SYNC_FLAG_RUNNING, false);
    StopStatusMessage();
    NotifyAllPools(true);
    // What working sets and the operator placed in the regions goes; the
    // layout manager restores the operator's choices when pools load again.
    // The terminal's own defaults and background masks stay.
    for (const auto& region : m_regions) {
        region->SetClientObject(VTPoolObjRef());
        region->SetLayoutObject(VTPoolObjRef());
    }
    m_implementWarningShown = false;
    std::vector<std::uint16_t> external;
    for (const auto& [id, pool] : m_pools)
        if (IsExternalPool(id))
            external.push_back(id);
    for (std::uint16_t id : external) {
        DebugHistoryLog(VTDebugLog(), "VT: Removing %d\n", int(id));
        OnDeleteObjectPool(id, true);
    }
    return 0;
}

std::uint32_t VT::OnWakeUp()
{
    PlayStartUpTone();
    SetComponentFlag(SYNC_FLAG_APPS_DATA_IN_USE, true);
    m_pendingInvalidation = 0;
    Invalidate(0x01);
    // A quit from sleep may wake the system while the stack stays asleep
    // for good: a terminal that is being stopped does not wait for it.
    for (;;) {
        const std::uint64_t seen = ISOClaimChangeCount();
        if (!ISOIsStackUnavailable())
            break;
        if (!VTIsRunning())
            return 0;
        // The stack's wake-up and the terminal's stop both end this.
        ISOWaitForClaimChange(seen, ISO_CLAIM_WAIT_FOREVER);
    }
    // The claims are confirmed on the stack's receiver thread, whose claim
    // callbacks take the resource lock: held here, the second node's
    // confirmation would wait behind the first's and the reclaim would run
    // into its time-out on every wake-up.
    m_resBusy.Give();
    ReClaimVTAddress();
    m_resBusy.Take();
    ResetBusNodeVolumes();
    UIMReset();
    ResumeStatusMessage();
    NotifyAllPools(false);
    if (!m_layoutManager.IsEnabled())
        ChangeActivePool(kReasonTerminal, VT_POOL_USER_SETTINGS, kNoMask);
    VTReportRunning();
    m_wakeTime = TimerServiceGetTimestamp();
    return 0;
}

void VT::NotifyAllPools(bool sleeping)
{
    for (const auto& [id, pool] : m_pools)
        pool->OnSleep(sleeping);
}

void VT::NotifyPowerState()
{
    for (const auto& [id, pool] : m_pools) {
        if (id >= ISO_MAX_INTERNAL_NODES)
            continue;
        const std::uint16_t workingSet = pool->GetWorkingSetObjectId();
        const std::uint8_t bytes[8] = {0xAF, std::uint8_t(workingSet), std::uint8_t(workingSet >> 8), kPowerStateAttribute,
                                       std::uint8_t(m_powerState), 0xFF, 0xFF, 0xFF};
        VTSmallMessage notice;
        notice.SetData(bytes, sizeof bytes, VT_MSG_KIND_VT_TO_ECU);
        notice.SetSource(id);
        SendMessage(notice);
    }
    if (m_powerState != POWER_STATE_NORMAL)
        for (const auto& [id, pool] : m_pools) {
            VTResponseMaker::ClearMaintenance(id);
            m_handCon.ForgetAuxInputUnit(id);
        }
}
