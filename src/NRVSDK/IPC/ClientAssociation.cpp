/*
 * Sends messages to one client's queue and reports each result as a status code. The typed senders
 * build a stamped message, pass it to SendMessage and then log the outcome in the caller's
 * history. SendMessage finds the queue through Resolve, takes the length from the message's own
 * header and limits how often failures are printed. The queue id and the failure count are kept
 * between calls.
 */
#include "IPC/ClientAssociation.hpp"

#include <cstring>

#include "DebugHistory/DebugHistory.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/LastError.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TimerService/TimerService.hpp"

namespace {

// The logs name neither message types nor queues: there is no lookup for them.
constexpr const char* kTypeName = "Message Type Not Found";
constexpr const char* kClientName = "Client Queue Not Found";

// Anything but SC_SUCCESS reads as failed, so a timeout and a queue not yet found look the same in
// the history.
const char* Outcome(std::uint32_t status) { return status == SC_SUCCESS ? "succeeded" : "failed"; }

// The stamp has to be set before sending: SendMessage reads it from the header as its clock for
// spacing failure prints.
template <typename T>
T Stamped(std::uint32_t messageType)
{
    T msg = IPCMakeMessage<T>(messageType);
    msg.BasicMessage.Header.TimeStamp = TimerServiceGetTimestamp();
    return msg;
}

}  // namespace

ClientAssociation::ClientAssociation(IPCId_T clientId) : m_clientId(clientId) {}

// An id of 0 means not found yet. Name and id are kept separately, so a retry after the name is
// known repeats only the queue lookup. Only the name's pointer is stored, so the string must stay
// valid until then. A client id of 0 never gets a name, and its sends all fail.
bool ClientAssociation::Resolve()
{
    if (m_queueId != 0)
        return true;
    if (m_queueName == nullptr && m_clientId != 0)
        m_queueName = IPCGetObjectName(m_clientId);
    if (m_queueName != nullptr)
        m_queueId = MsgQFindByName(m_queueName);
    return m_queueId != 0;
}

// The message must begin with an IPCMessageHeader whose MessageLength covers all the bytes to
// send. A null message or an unresolved queue returns early and is not counted as a send failure.
std::uint32_t ClientAssociation::SendMessage(const void* message, std::int32_t timeout, std::uint32_t priority)
{
    if (message == nullptr)
        return SC_PARAMETER_ERROR;
    if (!Resolve())
        return SC_OBJ_NAME_GET_ERROR;
    IPCMessageHeader header;
    std::memcpy(&header, message, sizeof(header));
    // Any negative timeout waits without limit; the typed senders all pass -1.
    const std::uint32_t queueTimeout = timeout < 0 ? MSGQ_WAIT_FOREVER : std::uint32_t(timeout);
    if (MsgQSend(m_queueId, message, header.MessageLength, queueTimeout, priority) == 0)
        return SC_SUCCESS;

    // Read before anything else runs, since a later call such as the print could replace the last
    // error.
    const std::uint32_t error = GetLastErrorCE();
    // A stamp before the last logged one (the clock restarted) also logs.
    const std::int32_t sinceLast = TimestampDiff(header.TimeStamp, m_lastLoggedFailure);
    // Both conditions must hold at the same failure. If the count is 20 but the stamp is only 400
    // past the last logged one, nothing prints, and the next chance comes at count 40.
    if ((sinceLast < 0 || sinceLast > 1000) && m_failureCount % 20 == 0) {
        m_lastLoggedFailure = header.TimeStamp;
        DebugPrintf("ClientAssoc: queue send fail (queueId=%p(%u), MessageType=0x%08x, timeout=%d, priority=%d, "
                    "errno=0x%08x, cnt=%u)\n",
                    reinterpret_cast<void*>(std::uintptr_t(m_queueId)), m_queueId, header.MessageType, timeout,
                    int(priority), error, m_failureCount);
    }
    // Counted after the print, so the printed cnt is the number of earlier failures. A successful
    // send does not reset it.
    ++m_failureCount;
    return MsgQIsTimeout(error) ? SC_IPC_TIMEOUT_STATUS : SC_QUEUE_SEND_ERROR;
}

std::uint32_t ClientAssociation::SendFloat64Message(const std::uint32_t& messageType, const double& value,
                                                    DebugHistory* history)
{
    auto msg = Stamped<IPCFloat64Message>(messageType);
    msg.Value = value;
    const std::uint32_t status = SendMessage(&msg, -1, 0);
    DebugHistoryLog(history, "SendFloat64Message(%s, %f) to %s %s", kTypeName, value, kClientName, Outcome(status));
    return status;
}

std::uint32_t ClientAssociation::SendFloat32Message(const std::uint32_t& messageType, const float& value,
                                                    DebugHistory* history)
{
    auto msg = Stamped<IPCFloat32Message>(messageType);
    msg.Value = value;
    const std::uint32_t status = SendMessage(&msg, -1, 0);
    DebugHistoryLog(history, "SendFloat32Message(%s, %f) to %s %s", kTypeName, double(value), kClientName,
                    Outcome(status));
    return status;
}

std::uint32_t ClientAssociation::SendUInt32Message(const std::uint32_t& messageType, const std::uint32_t& value,
                                                   DebugHistory* history)
{
    auto msg = Stamped<IPCUInt32Message>(messageType);
    msg.Value = value;
    const std::uint32_t status = SendMessage(&msg, -1, 0);
    DebugHistoryLog(history, "SendUInt32Message(%s, %d) to %s %s", kTypeName, value, kClientName, Outcome(status));
    return status;
}

std::uint32_t ClientAssociation::SendUInt16Message(const std::uint32_t& messageType, const std::uint16_t& value,
                                                   DebugHistory* history)
{
    auto msg = Stamped<IPCUInt16Message>(messageType);
    msg.Value = value;
    const std::uint32_t status = SendMessage(&msg, -1, 0);
    DebugHistoryLog(history, "SendUInt16Message(%s, %d) to %s %s", kTypeName, int(value), kClientName,
                    Outcome(status));
    return status;
}

std::uint32_t ClientAssociation::SendUInt8Message(const std::uint32_t& messageType, const std::uint8_t& value,
                                                  DebugHistory* history)
{
    auto msg = Stamped<IPCUInt8Message>(messageType);
    msg.Value = value;
    const std::uint32_t status = SendMessage(&msg, -1, 0);
    DebugHistoryLog(history, "SendUInt8Message(%s, %d) to %s %s", kTypeName, int(value), kClientName,
                    Outcome(status));
    return status;
}

// Travels as an IPCUInt8Message holding 1 or 0, so the receiver can tell it from a plain 8-bit
// value only by the message type.
std::uint32_t ClientAssociation::SendBoolMessage(const std::uint32_t& messageType, const bool& value,
                                                 DebugHistory* history)
{
    auto msg = Stamped<IPCUInt8Message>(messageType);
    msg.Value = value ? 1 : 0;
    const std::uint32_t status = SendMessage(&msg, -1, 0);
    DebugHistoryLog(history, "SendBoolMessage(%s, %d) to %s %s", kTypeName, int(value), kClientName, Outcome(status));
    return status;
}

// No value is set here; the message type itself is what the client learns.
std::uint32_t ClientAssociation::SendEventMessage(const std::uint32_t& messageType, DebugHistory* history)
{
    auto msg = Stamped<IPCEventMessage>(messageType);
    const std::uint32_t status = SendMessage(&msg, -1, 0);
    DebugHistoryLog(history, "SendEventMessage(%s) to %s %s", kTypeName, kClientName, Outcome(status));
    return status;
}
