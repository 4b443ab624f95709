#include "IPC/IPCAppsDataStatusTaskBase.hpp"

#include "IPC/IPCLog.hpp"
#include "IPC/IPCObjectNames.hpp"

namespace {
enum : std::int32_t { kLoading = 0, kDataLoaded = 1, kUnloading = 2, kNoDataLoaded = 3 };
}

std::uint32_t IPCAppsDataStatusTaskBase::InitializeTask()
{
    const std::uint32_t status = Initialize(1);
    RegisterForSimpleData(IPCGetObjectName(IPC_SYSTEM_MANAGER_QUEUE_ID), MT_SYS_MGR_APPSDATA_AVAILABILITY, 0);
    const CompMask_T mask = GetComponentMask();
    if (SyncComponent* sync = GetSyncComponent())
        sync->SetSyncFlag(CompMaskLow(mask), CompMaskHigh(mask), SYNC_FLAG_USES_APPS_DATA);
    return status;
}

void IPCAppsDataStatusTaskBase::Quit()
{
    // Withdrawn first, so the system manager no longer waits for this task.
    const CompMask_T mask = GetComponentMask();
    if (SyncComponent* sync = GetSyncComponent())
        sync->ResetSyncFlag(CompMaskLow(mask), CompMaskHigh(mask), SYNC_FLAG_USES_APPS_DATA);
    IPCTaskBase::Quit();
}

bool IPCAppsDataStatusTaskBase::AcceptMessage(const IPCMessage* message)
{
    if (message != nullptr && message->Type() == MT_SYS_MGR_APPSDATA_AVAILABILITY)
        return true;
    return IPCTaskBase::AcceptMessage(message);
}

void IPCAppsDataStatusTaskBase::ProcessMessage(const IPCMessage& message)
{
    if (message.Type() == MT_SYS_MGR_APPSDATA_AVAILABILITY)
        HandleAppsDataAvailableMessage(&message);
    else
        IPCTaskBase::ProcessMessage(message);
}

void IPCAppsDataStatusTaskBase::HandleAppsDataAvailableMessage(const IPCMessage* message)
{
    if (message == nullptr)
        return;
    const auto availability = message->As<IPCAppsDataAvailabilityMessage>();
    const std::int32_t state = std::int32_t(availability.State);
    m_appsDataState.store(state, std::memory_order_release);
    m_reason.store(availability.Reason, std::memory_order_release);
    switch (state) {
    case kLoading:
        AppsDataIsReadyToUse();
        SetAppsDataInUse();
        break;
    case kDataLoaded:
        AppsDataIsLoaded();
        break;
    case kUnloading:
        AppsDataIsNotSafeToUse();
        break;
    case kNoDataLoaded:
        AppsDataNotLoaded();
        break;
    default:
        IPCSevereLog("IPC: ERROR - Invalid state (%d) in HandleAppsDataAvailableMessage.\n", state);
        break;
    }
}

void IPCAppsDataStatusTaskBase::AppsDataIsReadyToUse() {}

void IPCAppsDataStatusTaskBase::SetAppsDataInUse()
{
    const CompMask_T mask = GetComponentMask();
    if (SyncComponent* sync = GetSyncComponent())
        sync->SetSyncFlag(CompMaskLow(mask), CompMaskHigh(mask), SYNC_FLAG_APPS_DATA_IN_USE);
}

void IPCAppsDataStatusTaskBase::AppsDataIsLoaded() {}

void IPCAppsDataStatusTaskBase::AppsDataIsNotSafeToUse()
{
    const CompMask_T mask = GetComponentMask();
    if (SyncComponent* sync = GetSyncComponent())
        sync->ResetSyncFlag(CompMaskLow(mask), CompMaskHigh(mask), SYNC_FLAG_APPS_DATA_IN_USE);
}

void IPCAppsDataStatusTaskBase::AppsDataNotLoaded() {}
