#include "Reporting/ReportFile.hpp"

#include <fstream>
#include <iterator>
#include <mutex>

#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "Reporting/ReportingLog.hpp"

namespace {

std::mutex g_hookLock;
FSSafeWriteHook g_hook;

FSSafeWriteHook Hook()
{
    std::lock_guard<std::mutex> guard(g_hookLock);
    return g_hook;
}

void Drop(const std::string& devicePath)
{
    if (FSPathExists(devicePath.c_str()))
        FSDeleteFile(devicePath.c_str());
}

}  // namespace

std::string ReportTemporaryPath(const std::string& devicePath) { return devicePath + ".tmp"; }

bool ReportWriteFile(const std::string& devicePath, const std::string& bytes, bool complete)
{
    const std::string temporary = ReportTemporaryPath(devicePath);
    if (complete) {
        const FSSafeWriteHook hook = Hook();
        bool stopped = false;
        FSSafeWriteHook watched;
        if (hook)
            watched = [&hook, &stopped](FSSafeWriteStep step) { return stopped = hook(step); };
        if (FSWriteFileSafely(devicePath.c_str(), temporary.c_str(), bytes.data(), bytes.size(), watched) ==
            FSSafeWriteResult::Written)
            return true;
        // The power went: nothing after it happens.
        if (stopped)
            return false;
    }
    DebugHistoryLog(&ReportingLog(), "ReportWriteFile : a report could not be written; none is left under its name");
    DebugPrintf("Reporting: ERROR - %s could not be written\n", devicePath.c_str());
    Drop(temporary);
    // An older report under the name would pass for this one.
    Drop(devicePath);
    return false;
}

bool ReportCommitTemporaryFile(const std::string& devicePath, bool complete)
{
    std::string bytes;
    if (complete) {
        std::ifstream in(FSHostPath(ReportTemporaryPath(devicePath)), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
        complete = in.is_open() && !in.bad();
    }
    return ReportWriteFile(devicePath, bytes, complete);
}

void ReportSetWriteHookForTest(FSSafeWriteHook hook)
{
    std::lock_guard<std::mutex> guard(g_hookLock);
    g_hook = std::move(hook);
}
