#pragma once

#include <cstdint>

#include "IPC/IPCTaskBase.hpp"

// Base of every task that uses the apps data. It follows the system
// manager's availability broadcast (accepted in every task state, so a task
// not yet started still hears it), turns each announced state into one call,
// and keeps the task's bits in SYNC_FLAG_USES_APPS_DATA and
// SYNC_FLAG_APPS_DATA_IN_USE, which the system manager waits on.
// States and reasons are the numbers of MT_SYS_MGR_APPSDATA_AVAILABILITY:
// 0 loading, 1 loaded, 2 unloading, 3 nothing loaded.
class IPCAppsDataStatusTaskBase : public IPCTaskBase {
public:
    using IPCTaskBase::IPCTaskBase;

    std::int32_t GetAppsDataState() const { return m_appsDataState.load(std::memory_order_acquire); }
    std::uint32_t GetAppsDataReason() const { return m_reason.load(std::memory_order_acquire); }

protected:
    std::uint32_t InitializeTask() override;
    void Quit() override;
    bool AcceptMessage(const IPCMessage* message) override;
    void ProcessMessage(const IPCMessage& message) override;

    virtual void AppsDataIsReadyToUse();
    virtual void SetAppsDataInUse();
    virtual void AppsDataIsLoaded();
    virtual void AppsDataIsNotSafeToUse();
    virtual void AppsDataNotLoaded();

    void HandleAppsDataAvailableMessage(const IPCMessage* message);

private:
    // Written by the task's thread only; atomic so that others may look.
    std::atomic<std::int32_t> m_appsDataState{3};
    std::atomic<std::uint32_t> m_reason{0};
};
