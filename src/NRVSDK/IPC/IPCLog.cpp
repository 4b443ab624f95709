#include "IPC/IPCLog.hpp"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "OSWrapper/DebugPrint.hpp"

namespace {

std::mutex g_observerLock;
IPCLogObserver g_observer;

void Notify(std::string_view history, const char* format, va_list args)
{
    std::lock_guard<std::mutex> guard(g_observerLock);
    if (!g_observer)
        return;
    char line[512];
    std::vsnprintf(line, sizeof(line), format, args);
    g_observer(history, line);
}

}  // namespace

void IPCDebugLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Notify("IPC Debug", format, args);
    va_end(args);
}

void IPCSevereLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    Notify("Severe Log", format, args);
    char line[512];
    std::vsnprintf(line, sizeof(line), format, copy);
    va_end(copy);
    va_end(args);
    DebugPrintf("MESSAGE ADDED TO SEVERE LOG\n   %s\n", line);
}

IPCLogObserver IPCSetLogObserver(IPCLogObserver observer)
{
    std::lock_guard<std::mutex> guard(g_observerLock);
    IPCLogObserver previous = std::move(g_observer);
    g_observer = std::move(observer);
    return previous;
}
