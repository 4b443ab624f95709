#include "IPC/IPCProducerParams.hpp"

#include "IPC/IPCIds.hpp"
#include "IPC/IPCLog.hpp"
#include "IPC/IPCMessage.hpp"
#include "OSWrapper/LastError.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TimerService/TimerService.hpp"

IPCProducerParams::IPCProducerParams(std::uint32_t consumerQueueId, const char* producerQueueName,
                                     std::uint32_t messageType, std::uint32_t minimumPeriod, std::int32_t domainId,
                                     std::uint32_t regionId, std::uint32_t partitionId, std::uint32_t furtherWord,
                                     std::uint32_t registerType, std::uint32_t unregisterType)
    : m_consumerQueueId(consumerQueueId),
      m_producerQueueName(producerQueueName ? producerQueueName : ""),
      m_messageType(messageType),
      m_minimumPeriod(minimumPeriod),
      m_domainId(domainId),
      m_regionId(regionId),
      m_partitionId(partitionId),
      m_furtherWord(furtherWord),
      m_registerType(registerType),
      m_unregisterType(unregisterType)
{
}

IPCProducerParams::~IPCProducerParams()
{
    if (m_state == STATE_REGISTERED || m_state == STATE_UNREGISTER_PENDING)
        SendUnregistration();
}

bool IPCProducerParams::IsEqual(const IPCProducerParams& other) const
{
    return m_producerQueueName == other.m_producerQueueName && m_consumerQueueId == other.m_consumerQueueId &&
           m_messageType == other.m_messageType && m_registerType == other.m_registerType &&
           m_unregisterType == other.m_unregisterType;
}

std::uint32_t IPCProducerParams::FormatAndSendMessage(std::uint32_t messageType)
{
    auto msg = IPCMakeMessage<IPCDataRegistrationMessage>(messageType);
    msg.BasicMessage.Header.TimeStamp = TimerServiceGetTimestamp();
    msg.ConsumerQueueId = m_consumerQueueId;
    msg.SubscribedType = m_messageType;
    msg.MinimumPeriod = m_minimumPeriod;
    switch (messageType) {
    case MT_REGISTER_FOR_COMMON_DATA_UPDATES:
    case MT_UNREGISTER_FOR_COMMON_DATA_UPDATES:
        msg.RegionId = static_cast<std::uint32_t>(m_domainId);  // the domain word of the 36-byte layout
        msg.BasicMessage.Header.MessageLength = sizeof(IPCCommonDataRegistrationMessage);
        break;
    case MT_REGISTER_FOR_DATA_UPDATES:
    case MT_UNREGISTER_FOR_DATA_UPDATES:
    case MT_REGISTER_FOR_SIMPLE_DATA:
    case MT_UNREGISTER_FOR_SIMPLE_DATA:
        msg.RegionId = m_regionId;
        msg.PartitionId = m_partitionId;
        msg.FurtherWord = m_furtherWord;
        break;
    default:
        return SC_PARAMETER_ERROR;
    }
    static_assert(offsetof(IPCCommonDataRegistrationMessage, DomainId) == offsetof(IPCDataRegistrationMessage, RegionId));

    if (MsgQSend(m_producerQueueId, &msg, msg.BasicMessage.Header.MessageLength, MSGQ_WAIT_FOREVER, 0) != 0) {
        IPCSevereLog("IPC: ERROR - queue send failed in IPCProducerParams::FormatAndSendMessage (queueId=0x%x(%d), "
                     "MessageType=0x%08x, timeout=%d, priority=%d, errno=0x%08x)\n",
                     m_producerQueueId, int(m_producerQueueId), messageType, -1, 0, GetLastErrorCE());
        return SC_QUEUE_SEND_ERROR;
    }
    return SC_SUCCESS;
}

std::uint32_t IPCProducerParams::FindProducer()
{
    if (m_producerQueueId == 0)
        m_producerQueueId = MsgQFindByName(m_producerQueueName.c_str());
    return m_producerQueueId == 0 ? std::uint32_t(SC_OBJ_NAME_GET_ERROR) : std::uint32_t(SC_SUCCESS);
}

std::uint32_t IPCProducerParams::SendRegistration()
{
    if (m_consumerQueueId == 0)
        return SC_PARAMETER_ERROR;
    if (std::uint32_t status = FindProducer(); status != SC_SUCCESS)
        return status;
    if (m_state != STATE_NEW && m_state != STATE_UNREGISTERED)
        return SC_SUCCESS;
    std::uint32_t status = FormatAndSendMessage(m_registerType);
    m_state = status == SC_SUCCESS ? STATE_REGISTERED : STATE_NEW;
    return status;
}

std::uint32_t IPCProducerParams::SendUnregistration()
{
    if (std::uint32_t status = FindProducer(); status != SC_SUCCESS)
        return status;
    if (m_state != STATE_REGISTERED && m_state != STATE_UNREGISTER_PENDING)
        return SC_SUCCESS;
    std::uint32_t status = FormatAndSendMessage(m_unregisterType);
    m_state = status == SC_SUCCESS ? STATE_UNREGISTERED : STATE_UNREGISTER_PENDING;
    return status;
}

std::uint32_t IPCProducerParams::ProcessPending()
{
    switch (m_state) {
    case STATE_NEW:
        return SendRegistration();
    case STATE_UNREGISTER_PENDING:
        return SendUnregistration();
    default:
        return SC_SUCCESS;
    }
}
