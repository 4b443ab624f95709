#include "MapPointWatcher.hpp"

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "FDSRDataObjects/FDSRRunTimeDataObjectReader.hpp"
#include "FDSRDataObjects/FDSRRuntimeNavigationInformation.hpp"
#include "IPC/IPCIds.hpp"
#include "IPC/IPCMessage.hpp"
#include "MapLoggingDataObjects/MapLoggingIds.hpp"
#include "MapLoggingDataObjects/MapLoggingPointDataObject.hpp"
#include "MapLoggingDataObjects/MapLoggingPointDataObjectReader.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/SharedMemory.hpp"

namespace {

bool Registration(std::uint32_t type, std::uint32_t queue)
{
    const std::uint32_t logging = MsgQFindByName("FdMapLoggingQ");
    if (logging == 0)
        return false;
    auto r = IPCMakeMessage<IPCCommonDataRegistrationMessage>(type);
    r.ConsumerQueueId = queue;
    r.SubscribedType = MT_POINT_DATA;
    r.DomainId = static_cast<std::int32_t>(SELF_DOMAIN_ID);
    return MsgQSend(logging, &r, sizeof r, 1000) == 0;
}

}  // namespace

MapPointWatcher::MapPointWatcher()
{
    m_queue = MsgQCreate(256, IPC_UPDATE_MESSAGE_BUFFER_SIZE);
    m_subscribed = m_queue != 0 && Registration(MT_REGISTER_FOR_COMMON_DATA_UPDATES, m_queue);
    EXPECT_TRUE(m_subscribed) << "no map logging task to subscribe at";
}

MapPointWatcher::~MapPointWatcher()
{
    if (m_subscribed)
        Registration(MT_UNREGISTER_FOR_COMMON_DATA_UPDATES, m_queue);
    if (m_queue != 0)
        MsgQDelete(m_queue);
}

std::optional<bool> MapPointWatcher::MappedAt(double latitude, double longitude)
{
    std::optional<bool> mapped;
    std::uint8_t m[IPC_UPDATE_MESSAGE_BUFFER_SIZE];
    for (int n; (n = MsgQReceive(m_queue, m, sizeof m, 0)) > 0;) {
        std::uint32_t type = 0;
        std::memcpy(&type, m, sizeof type);
        if (type != MT_POINT_DATA)
            continue;
        // Read at once: the task makes later points in the same copies.
        const MapLoggingPointDataObjectReader point(m);
        if (point.GetPointObject() == nullptr || !point.IsValidCopy())
            continue;
        FDSRRuntimeNavigationSet navigation;
        double lat = 0.0, lon = 0.0;
        const FDSRRunTimeDataObjectReader runTime(point.GetRunTimeData());
        if (!runTime.GetNavigationSet(navigation) || !navigation[0].Position.GetLatitude(lat) ||
            !navigation[0].Position.GetLongitude(lon))
            continue;
        if (std::fabs(lat - latitude) < 2e-7 && std::fabs(lon - longitude) < 2e-7)
            mapped = (point.GetPointObject()->GetFlags() & MAP_LOGGING_POINT_MAPPING_ACTIVE) != 0;
    }
    return mapped;
}
