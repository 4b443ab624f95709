#include "Startup/CSDRStandIn.hpp"

#include <memory>

#include "CSDR/CSDRIds.hpp"
#include "IPC/ClientAssociation.hpp"
#include "IPC/IPCAppsDataStatusTaskBase.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "SpatialCatalog/SpatialCatalogTask.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr std::uint32_t kSpatialCatalogQueue = 0x04010017;  // "AcSpatialCatalogQ"
constexpr std::int32_t kSendTimeoutMs = 1000;
constexpr std::int32_t kMaxMessageSize = 128;

class CSDRStandInTask final : public IPCAppsDataStatusTaskBase {
public:
    CSDRStandInTask()
        : IPCAppsDataStatusTaskBase(COMP_CSDR_BL_TASK, MIN_QUEUE_DEPTH, 0, "AcDataRulesQ", -1, kMaxMessageSize),
          m_catalog(kSpatialCatalogQueue)
    {
    }

protected:
    // Sent at loading, not once loaded: the guidance tasks wait for the
    // catalog before they report the apps data in use, and the system
    // manager announces them loaded only after that.
    void AppsDataIsReadyToUse() override
    {
        SpatialCatalogFieldMessage change{};
        change.header = {MT_SPATIAL_CATALOG_LOAD_FIELD, sizeof change, TimerServiceGetTimestamp(), GetQueueId(), 0};
        m_catalog.SendMessage(&change, kSendTimeoutMs, 0);
    }

    void ProcessMessage(const IPCMessage& message) override
    {
        if (message.Type() == MT_SPATIAL_CATALOG_FIELD_LOADED)
            return;
        IPCAppsDataStatusTaskBase::ProcessMessage(message);
    }

    // The guidance subscribes to the current setup data object, which the
    // stand-in does not make: the subscription is taken and nothing is ever
    // published, as while no such task existed.
    std::uint32_t AddDataConsumer(const IPCMessage& message) override
    {
        if (message.Size() >= 28 && message.Word(24) == MT_COMMON_SETUP_DATA_OBJECT)
            return SC_SUCCESS;
        return IPCAppsDataStatusTaskBase::AddDataConsumer(message);
    }
    std::uint32_t RemoveDataConsumer(const IPCMessage& message) override
    {
        if (message.Size() >= 28 && message.Word(24) == MT_COMMON_SETUP_DATA_OBJECT)
            return SC_SUCCESS;
        return IPCAppsDataStatusTaskBase::RemoveDataConsumer(message);
    }

private:
    ClientAssociation m_catalog;
};

void CSDRStandInBody(void*)
{
    auto task = std::make_unique<CSDRStandInTask>();
    task->Run();
}

}  // namespace

std::uint32_t CSDRStandInStart()
{
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_CSDR_BL_TASK), CompMaskHigh(COMP_CSDR_BL_TASK), SYNC_FLAG_ENABLED);
    return TaskDBSpawnTask(TASKDB_GROUP_APPLICATION, 1500, TASKDB_NO_INDEX, &CSDRStandInBody, 1, nullptr) != nullptr
               ? SC_SUCCESS
               : SC_FAIL;
}
