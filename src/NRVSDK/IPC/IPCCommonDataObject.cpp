#include "IPC/IPCCommonDataObject.hpp"

#include "OSWrapper/StatusCodes.hpp"

IPCCommonDataObject::IPCCommonDataObject(IPCDataObjectManager* owner) : IPCDataObject(owner) {}

std::uint32_t IPCCommonDataObject::CheckSize(IPCConsumerParams*)
{
    WriteUpdateWord(offsetof(IPCDataObjectUpdateMessage, Key), m_changeCount);
    return SC_SUCCESS;
}

void IPCCommonDataObject::Lock() { m_lock.Take(SEMAPHORE_WAIT_FOREVER); }
void IPCCommonDataObject::Unlock() { m_lock.Give(); }
bool IPCCommonDataObject::IsValid() { return !m_invalid; }
bool IPCCommonDataObject::IsValidCopy(std::uint32_t key) { return key == m_changeCount; }
void IPCCommonDataObject::MarkValid() { m_invalid = false; }
void IPCCommonDataObject::MarkInvalid() { m_invalid = true; }

void IPCCommonDataObject::SetChangeCount(std::uint32_t value)
{
    m_changeCount = value;
    WriteUpdateWord(offsetof(IPCDataObjectUpdateMessage, Key), value);
}

void IPCCommonDataObject::PrepareUpdateMessage()
{
    IPCDataObject::PrepareUpdateMessage();
    WriteUpdateWord(offsetof(IPCMessageHeader, MessageLength), sizeof(IPCDataObjectUpdateMessage));
    WriteUpdateWord(offsetof(IPCDataObjectUpdateMessage, Key), m_changeCount);
    WriteUpdateAddress(this);
}

const std::uint8_t* IPCCommonDataObject::GetUpdateMessage()
{
    const std::uint8_t* message = IPCDataObject::GetUpdateMessage();
    WriteUpdateWord(offsetof(IPCDataObjectUpdateMessage, Key), m_changeCount);
    return message;
}
