#include "GPSDataObject/SystemGPSDataObject.hpp"

#include <cstring>

SystemGPSDataObject::SystemGPSDataObject() : IPCCommonDataObject(nullptr)
{
    SystemGPSDataObject::ResetToDefault();
}

SystemGPSDataObject::SystemGPSDataObject(IPCDataObjectManager* owner) : IPCCommonDataObject(owner)
{
    SystemGPSDataObject::ResetToDefault();
}

SystemGPSDataObject::SystemGPSDataObject(const std::uint8_t* updateMessage) : IPCCommonDataObject(nullptr)
{
    SystemGPSDataObject::ResetToDefault();
    if (updateMessage == nullptr)
        return;
    IPCDataObject* object = nullptr;
    std::memcpy(&object, updateMessage + offsetof(IPCDataObjectUpdateMessage, DataObject), sizeof(object));
    const auto* other = dynamic_cast<const SystemGPSDataObject*>(object);
    if (other == nullptr)
        return;
    m_machine = other->m_machine;
    for (std::uint32_t i = 0; i < GPS_IMPLEMENT_SLOTS; ++i)
        m_implements[i] = other->m_implements[i];
}

void SystemGPSDataObject::ResetToDefault()
{
    IPCCommonDataObject::PrepareUpdateMessage();
    WriteUpdateAddress(this);
    m_machine.Reset();
    for (auto& slot : m_implements)
        slot.Reset();
}
