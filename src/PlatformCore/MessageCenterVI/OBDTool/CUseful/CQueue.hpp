#pragma once

#include <atomic>
#include <cstdint>
#include "OSWrapper/DebugPrint.hpp"

#include "OSWrapper/MsgQ.hpp"

// A typed first-in-first-out queue of fixed-size records over one OS-wrapper
// message queue: any thread posts, the owner's task receives. Posting never
// waits, because the posters are receive threads that must not stall on the
// owner; a post to a closed or full queue is dropped. Each tool names its
// queue, its failure line and its source file through Names.
struct CQueueOBDNames {
    static constexpr const char* kQueueName = "OBDToolCmdQ";
    static constexpr const char* kCreateFailed = "OBD Tool: ERROR - couldn't create queue with depth %d.\n";
    static constexpr const char* kFile = "CUseful/CQueue";
};

template <typename T, typename Names = CQueueOBDNames> class CQueue {
public:
    CQueue() = default;
    virtual ~CQueue()
    {
        Flush();
        if (m_queueId != 0)
            MsgQDelete(m_queueId, kFile, __LINE__);
    }
    CQueue(const CQueue&) = delete;
    CQueue& operator=(const CQueue&) = delete;

    bool Create(std::uint32_t depth)
    {
        m_queueId = MsgQCreate(depth, sizeof(T), kFile, __LINE__);
        const bool created = m_queueId != 0;
        if (!created)
            DebugPrintf(Names::kCreateFailed, int(depth));
        SetName(Names::kQueueName);
        return created;
    }
    void SetName(const char* name)
    {
        if (m_queueId != 0)
            MsgQSetName(m_queueId, name, kFile, __LINE__);
    }

    bool Post(const T& element)
    {
        if (!m_open.load(std::memory_order_acquire) || m_queueId == 0)
            return false;
        return MsgQSend(m_queueId, &element, sizeof(T), 0, 0) == 0;
    }
    bool Receive(T& element, bool wait)
    {
        if (m_queueId == 0)
            return false;
        return MsgQReceive(m_queueId, &element, sizeof(T), wait ? MSGQ_WAIT_FOREVER : 0) > 0;
    }
    void Flush()
    {
        if (m_queueId == 0)
            return;
        T scratch{};
        while (Receive(scratch, false)) {
        }
    }

    void SetOpen(bool open) { m_open.store(open, std::memory_order_release); }
    bool IsOpen() const { return m_open.load(std::memory_order_acquire); }
    bool Exists() const { return m_queueId != 0; }
    std::uint32_t Id() const { return m_queueId; }

private:
    static constexpr const char* kFile = Names::kFile;
    std::uint32_t m_queueId = 0;
    std::atomic<bool> m_open{false};
};
