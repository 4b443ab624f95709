/*
 * Stands in for the destinations of a business logic task and journals what the task sends them.
 * The constructor puts one recorder per client into the task's table. Each send, typed or raw,
 * ends in the recorder's SendMessage, which copies the message into the bench's shared journal
 * under its mutex and returns the configured answer. Tests set answers first, run the task, then
 * read copies of the journal.
 */
#include "BusinessLogicBench.hpp"

#include <cstring>

#include "IPC/IPCMessage.hpp"
#include "OSWrapper/StatusCodes.hpp"

namespace gdrbltest {

class BusinessLogicBench::Recorder : public IClientAssociation {
public:
    Recorder(BusinessLogicBench& bench, std::uint32_t client) : m_bench(bench), m_client(client) {}

    void SetAnswer(std::uint32_t status) { m_answer = status; }

    std::uint32_t SendMessage(const void* message, std::int32_t timeout, std::uint32_t) override
    {
        // The message carries its type in bytes 0 to 3 and its length in bytes 4 to 7. The length
        // counts from the start of the message, so it must cover these fields too; ValueAt(record,
        // 4) then yields the length again.
        SentRecord record;
        record.client = m_client;
        std::memcpy(&record.type, message, 4);
        std::memcpy(&record.length, static_cast<const std::uint8_t*>(message) + 4, 4);
        const auto* bytes = static_cast<const std::uint8_t*>(message);
        record.bytes.assign(bytes, bytes + record.length);
        record.timeout = timeout;
        record.accepted = m_answer == SC_SUCCESS;
        // Taken only once the record is complete, so the lock covers just the append. A refused
        // message is appended too, with accepted false.
        std::lock_guard<std::mutex> guard(m_bench.m_lock);
        m_bench.m_sent.push_back(std::move(record));
        return m_answer;
    }

    // The typed senders of the interface, for callers that use them.
    std::uint32_t SendFloat64Message(const std::uint32_t& type, const double& value, DebugHistory*) override
    {
        auto m = IPCMakeMessage<IPCFloat64Message>(type);
        m.Value = value;
        return SendMessage(&m, -1, 0);
    }
    std::uint32_t SendFloat32Message(const std::uint32_t& type, const float& value, DebugHistory*) override
    {
        return SendValue<IPCFloat32Message>(type, value);
    }
    std::uint32_t SendUInt32Message(const std::uint32_t& type, const std::uint32_t& value, DebugHistory*) override
    {
        return SendValue<IPCUInt32Message>(type, value);
    }
    std::uint32_t SendUInt16Message(const std::uint32_t& type, const std::uint16_t& value, DebugHistory*) override
    {
        return SendValue<IPCUInt16Message>(type, value);
    }
    std::uint32_t SendUInt8Message(const std::uint32_t& type, const std::uint8_t& value, DebugHistory*) override
    {
        return SendValue<IPCUInt8Message>(type, value);
    }
    std::uint32_t SendBoolMessage(const std::uint32_t& type, const bool& value, DebugHistory*) override
    {
        // Journalled as a one-byte value message holding 1 or 0, just as SendUInt8Message would
        // send it.
        return SendValue<IPCUInt8Message>(type, std::uint8_t(value ? 1 : 0));
    }
    std::uint32_t SendEventMessage(const std::uint32_t& type, DebugHistory*) override
    {
        auto m = IPCMakeMessage<IPCEventMessage>(type);
        return SendMessage(&m, -1, 0);
    }

private:
    template <typename M, typename V>
    std::uint32_t SendValue(std::uint32_t type, V value)
    {
        auto m = IPCMakeMessage<M>(type);
        m.Value = value;
        return SendMessage(&m, -1, 0);
    }

    BusinessLogicBench& m_bench;
    std::uint32_t m_client;
    std::uint32_t m_answer = SC_SUCCESS;
};

BusinessLogicBench::BusinessLogicBench(GDRBusinessLogicTask& task) : m_task(task)
{
    for (std::uint32_t client = 0; client < GDRBusinessLogicTask::CLIENT_COUNT; ++client) {
        // This slot keeps a null recorder, which Answer has to check for.
        if (client == GDRBusinessLogicTask::CLIENT_NONE)
            continue;
        m_recorders[client] = std::make_unique<Recorder>(*this, client);
        m_task.SetClient(client, m_recorders[client].get());
    }
}

BusinessLogicBench::~BusinessLogicBench()
{
    // The table holds raw pointers, and m_recorders is destroyed after this body, so they must be
    // replaced first.
    for (std::uint32_t client = 0; client < GDRBusinessLogicTask::CLIENT_COUNT; ++client)
        m_task.SetClient(client, nullptr);
}

std::vector<SentRecord> BusinessLogicBench::Sent() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_sent;
}

std::vector<SentRecord> BusinessLogicBench::SentTo(std::uint32_t client) const
{
    std::vector<SentRecord> out;
    // Sent() locks and returns a copy; holding m_lock here as well would deadlock, as the mutex is
    // not recursive.
    for (const SentRecord& r : Sent())
        if (r.client == client && r.accepted)
            out.push_back(r);
    return out;
}

void BusinessLogicBench::Clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Configured answers survive; only the journal is emptied.
    m_sent.clear();
}

void BusinessLogicBench::Answer(std::uint32_t client, std::uint32_t status)
{
    // An out-of-range client or the empty slot is ignored silently.
    if (client < m_recorders.size() && m_recorders[client])
        m_recorders[client]->SetAnswer(status);
}

}  // namespace gdrbltest
