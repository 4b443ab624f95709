/*
 * Reads the physical memory figures from /proc/meminfo, or from sysinfo when those are incomplete,
 * and prints them as a summary table. MemShow takes its numbers from OSGetPhysicalMemory; when
 * that fails, both keep their initial 0 and are printed so. Sizes are in bytes throughout.
 */
#include "OSWrapper/MemoryStatus.hpp"

#include <cstdio>
#include <cstring>
#include <sys/sysinfo.h>

#include "OSWrapper/DebugPrint.hpp"

bool OSGetPhysicalMemory(std::uint64_t* total, std::uint64_t* available)
{
    std::uint64_t t = 0, a = 0;
    bool known = false;
    // MemAvailable counts reclaimable caches too, which is what "free for the
    // program" means on this host; fall back to sysinfo's free RAM.
    if (std::FILE* f = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        unsigned long long kb = 0;
        while (std::fgets(line, sizeof line, f) != nullptr) {
            if (std::sscanf(line, "MemTotal: %llu kB", &kb) == 1)
                t = kb * 1024;
            else if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
                a = kb * 1024;
                known = true;
            }
        }
        std::fclose(f);
    }
    // Both figures are replaced even if one was read, so total and available come from the same
    // source.
    if (!known || t == 0) {
        struct sysinfo info{};
        if (::sysinfo(&info) != 0)
            return false;
        // The counts are in units of mem_unit bytes, widened to 64 bits before the multiplication.
        t = static_cast<std::uint64_t>(info.totalram) * info.mem_unit;
        a = static_cast<std::uint64_t>(info.freeram) * info.mem_unit;
    }
    if (total != nullptr)
        *total = t;
    if (available != nullptr)
        *available = a;
    return true;
}

void MemShow(int)
{
    std::uint64_t total = 0, available = 0;
    OSGetPhysicalMemory(&total, &available);
    // With 8000 bytes in total and 2000 available this gives 6000 * 100 / 8000 = 75; a zero total
    // skips the division.
    int load = total != 0 ? static_cast<int>((total - available) * 100 / total) : 0;
    DebugPrintf("\n");
    DebugPrintf("SUMMARY:\n");
    DebugPrintf("  status     bytes     blocks   avg block  max block\n");
    DebugPrintf(" -------- ---------- --------- ---------- ----------\n");
    DebugPrintf("current\n");
    DebugPrintf(" free    %10llu        TBD        TBD        TBD\n", static_cast<unsigned long long>(available));
    DebugPrintf(" alloc   %10llu        TBD        TBD          -\n",
                static_cast<unsigned long long>(total - available));
    DebugPrintf("%% used = %d percent\n", load);
    DebugPrintf("\n");
}
