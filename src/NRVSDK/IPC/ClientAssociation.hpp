#pragma once

#include <cstdint>

#include "IPC/IClientAssociation.hpp"
#include "IPC/IPCIds.hpp"

// Sends to the queue of one task, given by the IPC id of that queue. The
// queue is looked up on first use and kept; until it exists every send
// answers SC_OBJ_NAME_GET_ERROR and the next one looks again. Repeated send
// failures print at most one line per 20 failures and per second. Used from
// the holding task's thread only.
class ClientAssociation : public IClientAssociation {
public:
    explicit ClientAssociation(IPCId_T clientId);

    std::uint32_t SendMessage(const void* message, std::int32_t timeout, std::uint32_t priority) override;
    std::uint32_t SendFloat64Message(const std::uint32_t& messageType, const double& value,
                                     DebugHistory* history) override;
    std::uint32_t SendFloat32Message(const std::uint32_t& messageType, const float& value,
                                     DebugHistory* history) override;
    std::uint32_t SendUInt32Message(const std::uint32_t& messageType, const std::uint32_t& value,
                                    DebugHistory* history) override;
    std::uint32_t SendUInt16Message(const std::uint32_t& messageType, const std::uint16_t& value,
                                    DebugHistory* history) override;
    std::uint32_t SendUInt8Message(const std::uint32_t& messageType, const std::uint8_t& value,
                                   DebugHistory* history) override;
    std::uint32_t SendBoolMessage(const std::uint32_t& messageType, const bool& value, DebugHistory* history) override;
    std::uint32_t SendEventMessage(const std::uint32_t& messageType, DebugHistory* history) override;

    std::uint32_t GetQueueId() const { return m_queueId; }
    IPCId_T GetClientId() const { return m_clientId; }
    std::uint32_t GetFailureCount() const { return m_failureCount; }

private:
    bool Resolve();

    std::uint32_t m_queueId = 0;
    IPCId_T m_clientId;
    const char* m_queueName = nullptr;
    std::uint32_t m_lastLoggedFailure = 0;
    std::uint32_t m_failureCount = 0;
};
