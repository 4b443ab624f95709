#include "GDRBusinessLogic/GDRBusinessLogicTask.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "GDRBusinessLogic/BusinessLogicHistory.hpp"
#include "IPC/SyncComponent.hpp"

namespace {

// The destinations of the association table by IPC id; the empty entry is 0.
constexpr IPCId_T kClientIds[GDRBusinessLogicTask::CLIENT_COUNT] = {
    0x04010004,  // "AcDataRulesQ"
    0x04010014,  // "AcTimerSvcQ"
    0x04030003,  // "GdMapSupportQ"
    0x04030004,  // "GdNetAccessQ"
    0x04030005,  // "GdTrackErrorQ"
    0x04030006,  // "GdTrackTonesQ"
    0x04030007,  // "GdTurnPredictQ"
    0x0401002C,  // "UIKX3Task"
    0,           // none
    0x04010008,  // "AcGpsDecodeQ"
    0x0401002C,  // "UIKX3Task", second association
    0x04010026,  // "AcMapplicationQ"
};

// Their queues' names, for the history where the guidance domain's own
// table of queue names has none.
constexpr const char* kClientQueueNames[GDRBusinessLogicTask::CLIENT_COUNT] = {
    "AcDataRulesQ", "AcTimerSvcQ", "GdMapSupportQ", "GdNetAccessQ", "GdTrackErrorQ",  "GdTrackTonesQ",
    "GdTurnPredictQ", "UIKX3Task", "none",         "AcGpsDecodeQ", "UIKX3Task", "AcMapplicationQ",
};

// The task's own associations skip the empty entry.
constexpr std::size_t OwnIndex(std::size_t index) { return index < 8 ? index : index - 1; }

constexpr std::uint32_t kQueueDepth = 30;
constexpr std::int32_t kMaxMessageSize = 688;

}  // namespace

DebugHistory& BusinessLogicDebugLog() { return BusinessLogicHistory("Business logic Debug Log"); }

DebugHistory& BusinessLogicPeriodicLog() { return BusinessLogicHistory("Business logic Periodic data Log"); }

GDRBusinessLogicTask::GDRBusinessLogicTask()
    : IPCAppsDataStatusTaskBase(COMP_GUID_DATA_RULES, kQueueDepth, 0, "GdBusinessLogicQ", -1, kMaxMessageSize),
      m_ownClients{ClientAssociation(kClientIds[0]), ClientAssociation(kClientIds[1]), ClientAssociation(kClientIds[2]),
                 ClientAssociation(kClientIds[3]), ClientAssociation(kClientIds[4]), ClientAssociation(kClientIds[5]),
                 ClientAssociation(kClientIds[6]), ClientAssociation(kClientIds[7]), ClientAssociation(kClientIds[9]),
                 ClientAssociation(kClientIds[10]), ClientAssociation(kClientIds[11])}
{
    BusinessLogicDebugLog();
    BusinessLogicPeriodicLog();
    // The table is filled last.
    for (std::uint32_t index = 0; index < CLIENT_COUNT; ++index)
        SetClient(index, nullptr);
}

GDRBusinessLogicTask::~GDRBusinessLogicTask() = default;

IPCId_T GDRBusinessLogicTask::GetClientId(std::uint32_t index)
{
    return index < CLIENT_COUNT ? kClientIds[index] : 0;
}

const char* GDRBusinessLogicTask::GetClientQueueName(std::uint32_t index)
{
    return index < CLIENT_COUNT ? kClientQueueNames[index] : "none";
}

IClientAssociation* GDRBusinessLogicTask::GetClient(std::uint32_t index) const
{
    return index < CLIENT_COUNT ? m_clients[index] : nullptr;
}

void GDRBusinessLogicTask::SetClient(std::uint32_t index, IClientAssociation* client)
{
    if (index >= CLIENT_COUNT || index == CLIENT_NONE)
        return;
    m_clients[index] = client != nullptr ? client : &m_ownClients[OwnIndex(index)];
}
