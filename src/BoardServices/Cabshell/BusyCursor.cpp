/*
 * Counts overlapping busy requests and asks the window to show or hide the wait cursor. Requests
 * and enabling can show it; disabling or a later update with a zero count hides it.
 */
#include "Cabshell/BusyCursor.hpp"

#include "Cabshell/WindowServices.hpp"
#include "OSWrapper/MutualExclusionSemaphore.hpp"

#include <atomic>

namespace {

// Built on first use, so callers do not depend on the order of static initialisation.
MutualExclusionSemaphore& Lock()
{
    static MutualExclusionSemaphore lock("VTGALBusyCursorMutex");
    return lock;
}

std::int32_t g_count = 0;           // guarded by Lock()
bool g_enabled = false;             // guarded by Lock()
std::atomic<bool> g_shown{false};  // read without the lock by BusyCursorUpdate's first test

// The caller must hold Lock(), so that the request and g_shown change together.
void Show(bool show)
{
    RequestCursor(show);
    g_shown = show;
}

}  // namespace

void BusyCursorRequest(bool busy)
{
    SemaphoreGuard guard(Lock());
    // A finish without a matching start leaves the count at 0 instead of taking it negative.
    if (busy)
        ++g_count;
    else if (g_count > 0)
        --g_count;
    if (!g_shown.load() && g_enabled && g_count > 0)
        Show(true);
}

void BusyCursorSetEnabled(bool enabled)
{
    SemaphoreGuard guard(Lock());
    g_enabled = enabled;
    // Disabling keeps the count, so enabling again shows the cursor if work is still pending.
    if (!enabled)
        Show(false);
    else if (g_count > 0)
        Show(true);
}

bool BusyCursorIsShown() { return g_shown.load(); }

void BusyCursorUpdate()
{
    // Called on every render pass: the common case takes no lock.
    if (!g_shown.load())
        return;
    SemaphoreGuard guard(Lock());
    // Tested again under the lock, because a new request may have arrived since the first test.
    if (g_shown.load() && g_count == 0)
        Show(false);
}

std::int32_t BusyCursorCount()
{
    SemaphoreGuard guard(Lock());
    return g_count;
}

void BusyCursorReset()
{
    SemaphoreGuard guard(Lock());
    g_count = 0;
    g_enabled = false;
    g_shown = false;
}
