#include "IPC/IPCSimpleDataConsumerParamsList.hpp"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

#include "IPC/IPCMessage.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TimerService/TimerService.hpp"

namespace {
constexpr const char* kSource = "NRVSDK\\IPC\\IPCSimpleDataConsumerParamsList";
}

void IPCSimpleDataConsumerParamsList::SetQueueId(std::uint32_t queueId)
{
    SemaphoreGuard guard(m_lock);
    m_queueId = queueId;
}

std::uint32_t IPCSimpleDataConsumerParamsList::GetQueueId() const
{
    SemaphoreGuard guard(m_lock);
    return m_queueId;
}

void IPCSimpleDataConsumerParamsList::AddMessageTypes(const std::uint32_t* types, std::uint32_t count)
{
    if (types == nullptr)
        return;
    SemaphoreGuard guard(m_lock);
    for (std::uint32_t i = 0; i < count; ++i)
        m_lastMessages.try_emplace(types[i]);
}

std::uint32_t IPCSimpleDataConsumerParamsList::AddConsumer(std::uint32_t queueId, std::uint32_t messageType,
                                                           std::uint32_t minimumPeriod)
{
    SemaphoreGuard guard(m_lock);
    auto matches = [&](const std::unique_ptr<IPCSimpleDataConsumerParams>& c) {
        return c && c->Matches(queueId, messageType);
    };
    auto it = std::find_if(m_consumers.begin(), m_consumers.end(), matches);
    if (it == m_consumers.end()) {
        auto* params = new (std::nothrow) IPCSimpleDataConsumerParams(queueId, messageType, minimumPeriod);
        if (params == nullptr) {
            AssertionFailed("NULL != params", kSource, __LINE__);
            return SC_MALLOC_ERROR;
        }
        m_consumers.emplace_back(params);
        it = std::prev(m_consumers.end());
    }

    // Replay the last message of the type to the new (or re-registered)
    // consumer. Without waiting: a full consumer queue must not hold up the
    // producer; the registration stands and the next publish reaches it.
    auto last = m_lastMessages.find(messageType);
    if (last != m_lastMessages.end() && last->second.buf) {
        // The stored buffer holds the message and one more byte.
        if (last->second.length == 0)
            AssertionFailed("iter->second.length > 0", kSource, __LINE__);
        else if (last->second.length > TOO_LONG_A_MESSAGE)
            AssertionFailed("SInt32_T(iter->second.length) < SInt32_T(TOO_LONG_A_MESSAGE)", kSource, __LINE__);
        else
            (*it)->PostToQueue(last->second.buf.get(), 0, 0);
    }
    return SC_SUCCESS;
}

std::uint32_t IPCSimpleDataConsumerParamsList::RemoveConsumer(std::uint32_t queueId, std::uint32_t messageType,
                                                              bool deleteIt)
{
    SemaphoreGuard guard(m_lock);
    auto it = std::find_if(m_consumers.begin(), m_consumers.end(),
                           [&](const auto& c) { return c && c->Matches(queueId, messageType); });
    if (it == m_consumers.end())
        return SC_OBJECT_NOT_FOUND;
    // The list owns its consumers and hands none out: a consumer taken off is
    // freed whatever deleteIt says. Order is not kept: the last consumer
    // takes the freed place.
    (void)deleteIt;
    *it = std::move(m_consumers.back());
    m_consumers.pop_back();
    return SC_SUCCESS;
}

std::uint32_t IPCSimpleDataConsumerParamsList::SendToConsumers(void* message, std::int32_t timeout,
                                                               std::uint32_t priority)
{
    if (message == nullptr)
        return SC_PARAMETER_ERROR;
    SemaphoreGuard guard(m_lock);
    IPCMessageHeader header;
    std::memcpy(&header, message, sizeof(header));
    header.SenderQueueId = m_queueId;
    header.TimeStamp = TimerServiceGetTimestamp();
    std::memcpy(message, &header, sizeof(header));

    std::uint32_t status = SC_SUCCESS;
    for (auto& consumer : m_consumers) {
        if (consumer && consumer->GetMessageType() == header.MessageType)
            status = consumer->PostToQueue(message, timeout, priority);
    }
    StoreLastMessage(message);
    return status;
}

void IPCSimpleDataConsumerParamsList::StoreLastMessage(const void* message)
{
    if (message == nullptr) {
        AssertionFailed("NULL != simpleMessage", kSource, __LINE__);
        return;
    }
    IPCMessageHeader header;
    std::memcpy(&header, message, sizeof(header));
    auto it = m_lastMessages.find(header.MessageType);
    if (it == m_lastMessages.end())
        return;  // only declared types are kept
    if (header.MessageLength >= TOO_LONG_A_MESSAGE) {
        AssertionFailed("SInt32_T(simpleMessage->BasicMessage.Header.MessageLength) < SInt32_T(TOO_LONG_A_MESSAGE)",
                        kSource, __LINE__);
        return;
    }
    if (header.MessageLength < sizeof(IPCMessageHeader))
        return;  // not a message: nothing worth replaying
    LastMessage& last = it->second;
    if (last.buf && header.MessageLength >= last.length) {
        last.buf.reset();
        last.length = 0;
    }
    if (!last.buf) {
        last.buf.reset(new (std::nothrow) std::uint8_t[header.MessageLength + 1]);
        if (!last.buf) {
            AssertionFailed("NULL != msgBuf.buf", kSource, __LINE__);
            return;
        }
        last.length = header.MessageLength + 1;
    }
    std::memset(last.buf.get(), 0, last.length);
    std::memcpy(last.buf.get(), message, header.MessageLength);
}

std::size_t IPCSimpleDataConsumerParamsList::ConsumerCount() const
{
    SemaphoreGuard guard(m_lock);
    return m_consumers.size();
}

std::uint32_t IPCSimpleDataConsumerParamsList::LastMessageBufferSize(std::uint32_t messageType) const
{
    SemaphoreGuard guard(m_lock);
    auto it = m_lastMessages.find(messageType);
    return (it == m_lastMessages.end() || !it->second.buf) ? 0 : it->second.length;
}
