#include "FileServer/ISOFSMessages.hpp"

#include <atomic>

namespace {
std::atomic<std::uint32_t> g_commQueue{0};
std::atomic<std::uint32_t> g_fileIOQueue{0};
}  // namespace

void ISOFSSetCommQueueId(std::uint32_t queueId) { g_commQueue.store(queueId, std::memory_order_release); }
std::uint32_t ISOFSGetCommQueueId() { return g_commQueue.load(std::memory_order_acquire); }
void ISOFSSetFileIOQueueId(std::uint32_t queueId) { g_fileIOQueue.store(queueId, std::memory_order_release); }
std::uint32_t ISOFSGetFileIOQueueId() { return g_fileIOQueue.load(std::memory_order_acquire); }
