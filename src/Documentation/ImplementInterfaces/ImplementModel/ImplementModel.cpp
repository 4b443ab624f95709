#include "ImplementModel/ImplementModel.hpp"

#include "DebugHistory/DebugHistory.hpp"

#include <atomic>
#include <mutex>

namespace {
// Set by the task before it creates implements and read on the task's
// thread; atomics so that a test or a restarted task may set them again.
std::atomic<std::uint32_t> g_taskQueue{0};
std::atomic<std::uint8_t> g_node{254};
std::atomic<IPCSimpleDataConsumerParamsList*> g_producers{nullptr};
std::atomic<std::uint8_t> g_recordingSourceState{0};
} // namespace

void ImplementModelSetTaskQueue(std::uint32_t queueId)
{
    g_taskQueue = queueId;
}
std::uint32_t ImplementModelGetTaskQueue()
{
    return g_taskQueue;
}

void ImplementModelSetNode(std::uint8_t node)
{
    g_node = node;
}
std::uint8_t ImplementModelGetNode()
{
    return g_node;
}

void ImplementModelSetProducers(IPCSimpleDataConsumerParamsList* producers)
{
    g_producers = producers;
}
IPCSimpleDataConsumerParamsList* ImplementModelGetProducers()
{
    return g_producers;
}

void ImplementModelSetRecordingSourceState(std::uint8_t state)
{
    g_recordingSourceState = state;
}
std::uint8_t ImplementModelGetRecordingSourceState()
{
    return g_recordingSourceState;
}

std::recursive_mutex& ImplementModelLock()
{
    static std::recursive_mutex lock;
    return lock;
}

DebugHistory& ImplementInterfacesLog()
{
    static DebugHistory history("Implement Interfaces", 256, true, true);
    static std::once_flag registered;
    std::call_once(registered, [] { DebugHistoryRegister(&history); });
    return history;
}
