#include "OSWrapper/ServiceTask.hpp"

#include "OSWrapper/MsgQ.hpp"

bool ServiceThread::Spawn(std::uint32_t group, std::uint32_t id, int index, TaskEntryFunction entry, void* argument)
{
    if (m_thread != nullptr)
        return false;
    m_thread = TaskDBSpawnTask(group, id, index, entry, argument != nullptr ? 1 : 0, argument);
    return m_thread != nullptr;
}

void ServiceThread::Join()
{
    if (m_thread == nullptr)
        return;
    WaitForThreadExit(m_thread);
    m_thread = nullptr;
}

ServiceTask::StartResult ServiceTask::Start(Row row, Queue queue, TaskEntryFunction entry, void* argument)
{
    if (m_thread.Started())
        return StartResult::NoTask;
    const std::uint32_t id = queue.packedBytes != 0 ? MsgQCreatePacked(queue.depth, queue.messageSize, queue.packedBytes)
                                                    : MsgQCreate(queue.depth, queue.messageSize);
    if (id == 0)
        return StartResult::NoQueue;
    if (queue.name != nullptr)
        MsgQSetName(id, queue.name);
    m_queue = id;
    if (!m_thread.Spawn(row.group, row.id, row.index, entry, argument)) {
        m_queue = 0;
        MsgQDelete(id);
        return StartResult::NoTask;
    }
    return StartResult::Started;
}

bool ServiceTask::Stop(const void* quitMessage, std::uint32_t size)
{
    if (!m_thread.Started())
        return true;
    const std::uint32_t id = m_queue.load();
    const bool posted = MsgQSend(id, quitMessage, size, MSGQ_WAIT_FOREVER) == 0;
    m_thread.Join();
    m_queue = 0;
    MsgQDelete(id);
    return posted;
}
