#include "IPC/IPCLog.hpp"

#include <mutex>

namespace {
std::mutex g_observerLock;
IPCLogObserver g_observer;
}  // namespace

namespace ipclog_detail {

std::atomic<bool> g_observed{false};

void Notify(std::string_view history, const char* line)
{
    std::lock_guard<std::mutex> guard(g_observerLock);
    if (g_observer)
        g_observer(history, line);
}

}  // namespace ipclog_detail

IPCLogObserver IPCSetLogObserver(IPCLogObserver observer)
{
    std::lock_guard<std::mutex> guard(g_observerLock);
    IPCLogObserver previous = std::move(g_observer);
    g_observer = std::move(observer);
    ipclog_detail::g_observed.store(static_cast<bool>(g_observer), std::memory_order_release);
    return previous;
}
