/*
 * Creates a two-copy record manager and publishes a record on request, writing only an update rate
 * of 1 and the two gear directions itself. Both steps run under the receiver lock.
 */
#include "GPSDecode/GpsDefaultHandler.hpp"

#include "GPSDataObject/GPSDataObjectWriter.hpp"
#include "GPSDecode/GPSDecodeLogs.hpp"
#include "IPC/IPCDataObjectAccessor.hpp"
#include "TimerService/TimerService.hpp"

void GpsDefaultHandler::Initialize()
{
    m_lock.Take();
    CreateManager(2);
    m_lock.Give();
}

void GpsDefaultHandler::PublishDefault()
{
    m_lock.Take();
    if (GPSDataObject* object = GetWorkingObjectPointer()) {
        IPCDataObjectAccessor filling(object);
        GPSDataObjectWriter writer(object);
        writer.SetUpdateRate(1);
        writer.SetIntGear(m_direction.GetInternalDirection());
        writer.SetRVXGear(m_direction.GetTransmissionDirection());
        object->Log(&GpsDPeriodicLog());
        m_publishPending = false;
        // Released before Publish, as in PublishObject, so two copies are not locked at once.
        filling.Release();
        object->Publish(0, 0, nullptr);
        m_lastPublication = TimerServiceGetTimestamp();
    }
    m_lock.Give();
}
