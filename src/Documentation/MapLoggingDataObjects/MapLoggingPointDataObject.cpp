#include "MapLoggingDataObjects/MapLoggingPointDataObject.hpp"

#include <cstddef>

#include "FDSRDataObjects/FDSRPlacement.hpp"

MapLoggingPointDataObject::MapLoggingPointDataObject(IPCDataObjectManager* manager, MemoryPartition* partition)
    : IPCCommonDataObject(manager), m_configuration(partition), m_runTime(partition)
{
    IPCCommonDataObject::PrepareUpdateMessage();
    PrepareOwnMembers();
}

void MapLoggingPointDataObject::PrepareUpdateMessage()
{
    IPCCommonDataObject::PrepareUpdateMessage();
    PrepareOwnMembers();
}

void MapLoggingPointDataObject::PrepareOwnMembers()
{
    WriteUpdateWord(offsetof(IPCMessageHeader, MessageLength), MAP_LOGGING_POINT_UPDATE_LENGTH);
    m_hasRunTime = 0;
    m_flags = 0;
}

IPCDataObject* MapLoggingPointDataObjectFactory::Create(IPCDataObjectManager* manager)
{
    if (m_partition == nullptr)
        return nullptr;
    return new (*m_partition) MapLoggingPointDataObject(manager, m_partition);
}

void MapLoggingPointDataObjectFactory::Destroy(IPCDataObject* copy)
{
    if (m_partition == nullptr || copy == nullptr)
        return;
    FDSRPlacementDelete(copy, m_partition);
}
