#include "IPC/IPCDataObjectAccessor.hpp"

#include <cstring>

#include "IPC/IPCDataObject.hpp"
#include "IPC/IPCMessage.hpp"

IPCDataObjectAccessor::IPCDataObjectAccessor(IPCDataObject* object) : m_object(object)
{
    if (m_object != nullptr)
        m_object->Lock();
}

IPCDataObjectAccessor::IPCDataObjectAccessor(const std::uint8_t* updateMessage)
{
    if (updateMessage == nullptr)
        return;
    std::memcpy(&m_key, updateMessage + offsetof(IPCDataObjectUpdateMessage, Key), sizeof(m_key));
    std::memcpy(&m_object, updateMessage + offsetof(IPCDataObjectUpdateMessage, DataObject), sizeof(m_object));
    if (m_object != nullptr)
        m_object->Lock();
}

IPCDataObjectAccessor::~IPCDataObjectAccessor()
{
    Release();
}

void IPCDataObjectAccessor::Release()
{
    if (m_object != nullptr)
        m_object->Unlock();
    m_object = nullptr;
}

bool IPCDataObjectAccessor::IsValid() const { return m_object == nullptr || m_object->IsValid(); }

bool IPCDataObjectAccessor::IsValidCopy() const { return m_object != nullptr && m_object->IsValidCopy(m_key); }
