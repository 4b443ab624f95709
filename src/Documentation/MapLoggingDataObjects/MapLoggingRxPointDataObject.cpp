#include "MapLoggingDataObjects/MapLoggingRxPointDataObject.hpp"

MapLoggingRxPointDataObject::MapLoggingRxPointDataObject(IPCDataObjectManager* manager)
    : IPCCommonDataObject(manager)
{
    IPCCommonDataObject::PrepareUpdateMessage();
}

void MapLoggingRxPointDataObject::PrepareUpdateMessage()
{
    IPCCommonDataObject::PrepareUpdateMessage();
    m_navigation.ResetAll();
    m_validator.Reset();
}
