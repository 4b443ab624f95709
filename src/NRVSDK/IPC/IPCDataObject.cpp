#include "IPC/IPCDataObject.hpp"

#include <cstring>

#include "IPC/IPCConsumerParamsList.hpp"
#include "IPC/IPCDataObjectManager.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TimerService/TimerService.hpp"

IPCDataObject::IPCDataObject(IPCDataObjectManager* owner) : m_owner(owner)
{
    std::memset(m_updateMessage, 0, sizeof(m_updateMessage));
    // Not virtual here: a derived object is not constructed yet.
    IPCDataObject::MarkValid();
}

void IPCDataObject::WriteUpdateWord(std::size_t offset, std::uint32_t value)
{
    std::memcpy(m_updateMessage + offset, &value, sizeof(value));
}

void IPCDataObject::WriteUpdateAddress(const void* address)
{
    std::memcpy(m_updateMessage + offsetof(IPCDataObjectUpdateMessage, DataObject), &address, sizeof(address));
}

std::uint32_t IPCDataObject::Publish(std::int32_t timeout, std::uint32_t priority, IPCConsumerParamsList* consumers)
{
    StampUpdateMessage();
    if (consumers != nullptr)
        return consumers->PostToConsumers(this, timeout, priority);
    if (m_owner != nullptr)
        return m_owner->Publish(this, timeout, priority);
    return SC_PARAMETER_ERROR;
}

std::uint32_t IPCDataObject::CheckSize(IPCConsumerParams*)
{
    return GetUpdateSize() <= IPC_UPDATE_MESSAGE_BUFFER_SIZE ? SC_SUCCESS : SC_BUFFER_TOO_SMALL;
}

void IPCDataObject::OnPostFailed(IPCConsumerParams*) {}

std::uint32_t IPCDataObject::SetUpdateMessage(const std::uint8_t* message)
{
    if (message != nullptr)
        std::memcpy(m_updateMessage, message, sizeof(m_updateMessage));
    return SC_SUCCESS;
}

void IPCDataObject::Lock() {}
void IPCDataObject::Unlock() {}
bool IPCDataObject::IsValid() { return true; }
bool IPCDataObject::IsValidCopy(std::uint32_t) { return true; }
void IPCDataObject::MarkValid() {}
void IPCDataObject::MarkInvalid() {}
void IPCDataObject::SetChangeCount(std::uint32_t) {}

void IPCDataObject::PrepareUpdateMessage()
{
    std::memset(m_updateMessage, 0, sizeof(m_updateMessage));
    MarkValid();
}

void IPCDataObject::StampUpdateMessage()
{
    WriteUpdateWord(offsetof(IPCMessageHeader, MessageType), GetMessageType());
    WriteUpdateWord(offsetof(IPCMessageHeader, TimeStamp), TimerServiceGetTimestamp());
}

IPCConsumerParamsList* IPCDataObject::FormatUpdateMessage(IPCConsumerParamsList* consumers)
{
    StampUpdateMessage();
    if (consumers != nullptr)
        return consumers;
    return m_owner != nullptr ? m_owner->Publish(this) : nullptr;
}

const std::uint8_t* IPCDataObject::GetUpdateMessage()
{
    FormatUpdateMessage(nullptr);
    return m_updateMessage;
}
