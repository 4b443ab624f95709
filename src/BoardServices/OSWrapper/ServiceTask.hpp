#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "OSWrapper/TaskDB.hpp"

// One task-table thread owned by a service: spawned once, waited for once.
// Join is safe to call when nothing runs, so a service's stop path needs no
// flags of its own. Moving it out under the service's lock lets the stop wait
// for the thread without holding that lock.
class ServiceThread {
public:
    ServiceThread() = default;
    ~ServiceThread() = default;
    ServiceThread(const ServiceThread&) = delete;
    ServiceThread& operator=(const ServiceThread&) = delete;
    ServiceThread(ServiceThread&& other) noexcept : m_thread(other.m_thread) { other.m_thread = nullptr; }
    ServiceThread& operator=(ServiceThread&& other) noexcept
    {
        if (this != &other) {
            m_thread = other.m_thread;
            other.m_thread = nullptr;
        }
        return *this;
    }

    // False when the row cannot be spawned (or a thread runs already).
    bool Spawn(std::uint32_t group, std::uint32_t id, int index, TaskEntryFunction entry, void* argument = nullptr);
    // Waits until the thread has ended; nothing when none was started.
    void Join();
    bool Started() const { return m_thread != nullptr; }
    ThreadHandle Handle() const { return m_thread; }

private:
    ThreadHandle m_thread = nullptr;
};

// A service task that serves a named queue of fixed-size messages until it
// reads its quit message: the recurring "create the queue, spawn the task,
// serve, send quit, wait, delete the queue" written once. The queue id is
// published before the task starts, so the task may read it at once.
class ServiceTask {
public:
    enum class StartResult { Started, NoQueue, NoTask };

    struct Row {
        std::uint32_t group;
        std::uint32_t id;
        int index = TASKDB_NO_INDEX;  // name suffix of one of several instances
    };
    struct Queue {
        const char* name;  // may be null: unnamed
        std::uint32_t depth;
        std::uint32_t messageSize;  // the largest message
        // Storage for a queue of mostly short messages (see MsgQCreatePacked);
        // 0: room for depth messages of the largest size.
        std::size_t packedBytes = 0;
    };

    ServiceTask() = default;
    ServiceTask(const ServiceTask&) = delete;
    ServiceTask& operator=(const ServiceTask&) = delete;

    // Creates and names the queue, then spawns the row's task. On a failure
    // nothing is left behind; the caller reports it in its own words. A task
    // that runs already is left as it is (NoTask).
    StartResult Start(Row row, Queue queue, TaskEntryFunction entry, void* argument = nullptr);
    // Sends the quit message (waiting for room), waits for the task to end and
    // deletes the queue. Nothing when not started. False when the quit could
    // not be posted (the wait for the task happens all the same).
    bool Stop(const void* quitMessage, std::uint32_t size);

    bool Running() const { return m_thread.Started(); }
    ThreadHandle Handle() const { return m_thread.Handle(); }
    std::uint32_t QueueId() const { return m_queue.load(); }

private:
    std::atomic<std::uint32_t> m_queue{0};
    ServiceThread m_thread;
};
