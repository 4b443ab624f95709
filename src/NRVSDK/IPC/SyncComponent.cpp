/*
 * Holds one 64-bit component mask per sync flag and lets threads set, reset, read and wait on
 * them. A set or reset updates the mask and its log entry under the instance's lock, then raises a
 * program-wide change count, wakes the waiters and calls the observer. Waiters take the count
 * first, test the mask, and sleep only while the count is unchanged, so a change between test and
 * sleep is not lost. The count and the quit request live outside the instance and outlast it.
 * GetSyncComponent has to run before flags can be set or waited on.
 */
#include "IPC/SyncComponent.hpp"

#include <algorithm>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <new>
#include <string>

#include "DebugHistory/DebugHistory.hpp"
#include "OSWrapper/DebugPrint.hpp"

namespace {

// Indexed by bit number, so the order must match the COMP_ constants. A new component replaces the
// empty entry at its index; inserting one would shift every name after it.
const char* const kCompBitNames[64] = {
    "", "", "COMP_GPS_DECODE_MAIN", "", "COMP_SYSTEM_MANAGER", "COMP_GUID_MAPPING_SUPPORT",
    "COMP_GUID_TRACKING_TONES", "COMP_GUID_DATA_RULES", "", "COMP_GUID_TRACK_AND_ERROR_MAIN",
    "COMP_GUID_NETWORK_ACCESS", "COMP_GUID_TURN_PREDICTOR", "COMP_FILE_SYSTEM_SERVICE",
    "COMP_GUID_HEADLAND_ALERT", "COMP_DISPLAY_SERVICES", "COMP_MESSAGE_CENTER", "COMP_FIELD_LOCATOR",
    "COMP_PERF_DATA", "COMP_BPM_MAIN", "COMP_RECORD_SOURCE_MAIN", "COMP_KXD4E_MAIN", "", "COMP_PRINTER", "",
    "COMP_SERIAL_PORT_CONTROL", "COMP_BDC_COPY_CARD_UI_TASK", "COMP_MAP_LOGGING_TASK",
    "COMP_IMPLEMENT_INTERFACES_MAIN", "COMP_IMPLEMENT_INTERFACES_RS232", "COMP_MAP_BASED_CONTROL_MAIN",
    "COMP_BDC_COPY_CARD_TASK", "COMP_BDC_SETUP_TASK", "COMP_BDC_FLASH_WRITER_TASK", "COMP_BDC_MAP_LOGGING",
    "COMP_FDSR_BL_TASK", "COMP_APPS_PORT_CONTROL_UI_TASK", "COMP_CSDR_BL_TASK", "", "COMP_SPATIAL_LIBRARY_TASK",
    "COMP_SPATIAL_CATALOG_TASK", "COMP_BR_BL_TASK", "COMP_BR_UI_TASK", "COMP_ISOTASKDATA_TASK",
    "COMP_VARIETY_LOCATOR", "COMP_JOBS_BL_TASK", "COMP_TASK_CONTROLLER_TASK", "COMP_FLAGS_BL_TASK",
    "COMP_FLAGS_UI_TASK", "COMP_TOTALS_BL_TASK", "COMP_TOTALS_UI_TASK", "COMP_BITMAP_CONVERSION_TASK", "COMP_VT",
    "COMP_VT_STATUS", "COMP_BSC", "COMP_REPROG_TASK", "COMP_PLATFORM_UI", "COMP_REPROG_PF_DEVICES", "", "",
    "COMP_ISODOC_TASK", "COMP_ISO_FS_COMM_TASK", "COMP_ISO_FS_FILE_IO_TASK", "COMP_TASK_CONTROLLER_STATUS_TASK",
    "COMP_APPCORE_KX_KX3",
};

// Indexed by SyncFlag_T, in the order of its values.
const char* const kFlagNames[SYNC_FLAG_COUNT] = {
    "SYNC_FLAG_ENABLED",        "SYNC_FLAG_INITIALIZED",      "SYNC_FLAG_USES_APPS_DATA",
    "SYNC_FLAG_RUNNING",        "SYNC_FLAG_APPS_DATA_IN_USE", "SYNC_FLAG_EXT_MEDIA_IN_USE",
    "SYNC_FLAG_WAIT_FOR_SHUTDOWN",
};

std::atomic<SyncComponent*> g_instance{nullptr};
std::mutex g_createLock;

// Task threads may still change flags while the program exits, so the
// change notification is never destroyed.
struct FlagChanges {
    std::mutex lock;
    std::condition_variable changed;
    // Only ever goes up while the program runs. Waiters compare it for inequality with the value
    // they saw, so several changes in a row count as one reason to look again.
    std::uint64_t count = 0;
    bool quitRequested = false;
};
FlagChanges& Changes()
{
    static auto* changes = new FlagChanges;
    return *changes;
}
std::atomic<void (*)()> g_changeObserver{nullptr};

void WakeAll()
{
    // The count changes under the lock that waiters hold while they test it, so a wake-up cannot
    // fall between a waiter's test and its sleep.
    std::lock_guard<std::mutex> guard(Changes().lock);
    ++Changes().count;
    Changes().changed.notify_all();
}

void NoteChange()
{
    WakeAll();
    // Called with neither the change lock nor the instance's lock held, so the observer can read
    // the flags and the count without blocking itself. The count has already gone up by then.
    if (auto observer = g_changeObserver.load(std::memory_order_acquire))
        observer();
}

DebugHistory& SyncLog()
{
    static DebugHistory history("SyncComponentLog Debug Log", 512, false, true);
    return history;
}

// The high word is widened before the shift, since shifting a 32-bit value by 32 is undefined.
// Join(0x10, 0x4) gives 0x400000010, which is bits 4 and 34.
constexpr CompMask_T Join(std::uint32_t low, std::uint32_t high) { return (CompMask_T(high) << 32) | low; }

void PrintBits(CompMask_T bits)
{
    if (bits == 0)
        DebugPrintf("                           = NONE\n");
    else
        DebugPrintf("                           = 0x%08x %08x\n", CompMaskHigh(bits), CompMaskLow(bits));
}

}  // namespace

const char* CompBitName(unsigned bit) { return bit < 64 ? kCompBitNames[bit] : ""; }

const char* CompMaskName(CompMask_T mask)
{
    if (mask == 0)
        return "<invalid componentID>";
    // A mask of several bits is named after its lowest: 0x30 has bits 4 and 5 and gives
    // COMP_SYSTEM_MANAGER. The test above matters because countr_zero of 0 is 64, one past the
    // table.
    return kCompBitNames[std::countr_zero(mask)];
}

const char* SyncComponent::FlagName(std::uint32_t syncFlag)
{
    return syncFlag < SYNC_FLAG_COUNT ? kFlagNames[syncFlag] : "";
}

SyncComponent* GetSyncComponent()
{
    // The usual path takes no lock; the acquire pairs with the release store below, so a thread
    // that sees the pointer also sees the finished object.
    SyncComponent* instance = g_instance.load(std::memory_order_acquire);
    if (instance != nullptr)
        return instance;
    std::lock_guard<std::mutex> guard(g_createLock);
    // Looked at again under the lock, as another thread may have created the instance since the
    // first look. Relaxed is enough here because the mutex gives the ordering.
    instance = g_instance.load(std::memory_order_relaxed);
    if (instance == nullptr) {
        instance = new (std::nothrow) SyncComponent();
        if (instance == nullptr) {
            DebugPrintf("SyncComponent: DESIGN ERROR - couldn't allocate SyncComponent.\n");
            return nullptr;
        }
        DebugHistoryRegister(&SyncLog());
        // Published last, so the log is registered before a flag change can get past its null test
        // and write to it.
        g_instance.store(instance, std::memory_order_release);
    }
    return instance;
}

void DeleteSyncComponent()
{
    {
        std::lock_guard<std::mutex> guard(g_createLock);
        // The pointer is cleared before the object is destroyed, so calls that start later find
        // null and return early. With no instance this deletes null, which does nothing.
        delete g_instance.exchange(nullptr);
    }
    // The next instance starts without the quit of this one.
    SyncComponent::SetQuitRequested(false);
}

void SyncComponent::SetSyncFlag(std::uint32_t maskLow, std::uint32_t maskHigh, std::uint32_t syncFlag)
{
    SyncComponent* self = g_instance.load(std::memory_order_acquire);
    if (self == nullptr) {
        DebugPrintf("SyncComponent: DESIGN ERROR - SetSyncFlag called before SyncComponent initialized\n");
        return;
    }
    if (syncFlag >= SYNC_FLAG_COUNT) {
        DebugPrintf("SyncComponent: DESIGN ERROR - SetSyncFlag called with invalid syncFlag\n");
        return;
    }
    {
        std::lock_guard<std::mutex> guard(self->m_lock);
        // Recorded before the flag itself, so whoever sees a bit in the flag also finds it in the
        // ever-set mask.
        self->m_everSet[syncFlag].fetch_or(Join(maskLow, maskHigh));
        // fetch_or returns the mask from before the change, so the bits are added again to get the
        // new one for the log: 0x10 with 0x04 set gives 0x14.
        CompMask_T now = self->m_flags[syncFlag].fetch_or(Join(maskLow, maskHigh)) | Join(maskLow, maskHigh);
        // Logged while the lock is held, so the entries stand in the order of the changes. The
        // name covers only the lowest bit given, while the hex words show the whole resulting
        // mask.
        DebugHistoryLog(SyncLog(), "SET %s, bit %s (0x%08x %08x)\n", kFlagNames[syncFlag],
                        CompMaskName(Join(maskLow, maskHigh)), CompMaskHigh(now), CompMaskLow(now));
    }
    // Runs even if the bits were already set, so waiters and the observer must not take a wake-up
    // as proof of a new value.
    NoteChange();
}

void SyncComponent::ResetSyncFlag(std::uint32_t maskLow, std::uint32_t maskHigh, std::uint32_t syncFlag)
{
    SyncComponent* self = g_instance.load(std::memory_order_acquire);
    if (self == nullptr) {
        DebugPrintf("SyncComponent: DESIGN ERROR - ResetSyncFlag called before SyncComponent initialized\n");
        return;
    }
    if (syncFlag >= SYNC_FLAG_COUNT) {
        DebugPrintf("SyncComponent: DESIGN ERROR - ResetSyncFlag called with invalid syncFlag\n");
        return;
    }
    {
        std::lock_guard<std::mutex> guard(self->m_lock);
        // fetch_and also returns the old mask, hence the second masking: 0x14 with 0x04 reset
        // gives 0x10. The ever-set mask is left alone, which is how a bit that came and went can
        // still be noticed.
        CompMask_T now = self->m_flags[syncFlag].fetch_and(~Join(maskLow, maskHigh)) & ~Join(maskLow, maskHigh);
        DebugHistoryLog(SyncLog(), "RESET %s, bit %s (0x%08x %08x)\n", kFlagNames[syncFlag],
                        CompMaskName(Join(maskLow, maskHigh)), CompMaskHigh(now), CompMaskLow(now));
    }
    NoteChange();
}

CompMask_T SyncComponent::GetEverSetFlag(std::uint32_t syncFlag)
{
    SyncComponent* self = g_instance.load(std::memory_order_acquire);
    // A missing instance or an unknown flag reads as an empty mask, so the caller cannot tell it
    // from a flag nobody has set.
    if (self == nullptr || syncFlag >= SYNC_FLAG_COUNT)
        return 0;
    return self->m_everSet[syncFlag].load(std::memory_order_acquire);
}

std::uint64_t SyncComponent::ChangeCount()
{
    std::lock_guard<std::mutex> guard(Changes().lock);
    return Changes().count;
}

void SyncComponent::WaitForChange(std::uint64_t seen, std::uint32_t boundMs)
{
    FlagChanges& changes = Changes();
    std::unique_lock<std::mutex> guard(changes.lock);
    // Returns at once if the count has already moved: with seen 7, a set made before this call
    // brings it to 8 and there is no sleep. The result does not tell a change from a time-out, so
    // callers test their condition again.
    changes.changed.wait_for(guard, std::chrono::milliseconds(boundMs), [&] { return changes.count != seen; });
}

void SyncComponent::WakeWaiters() { WakeAll(); }

void SyncComponent::SetQuitRequested(bool requested)
{
    FlagChanges& changes = Changes();
    {
        std::lock_guard<std::mutex> guard(changes.lock);
        // The request and the count change under one hold of the lock, so a waiter woken by the
        // new count also sees the request. Clearing it counts as a change too.
        changes.quitRequested = requested;
        ++changes.count;
    }
    changes.changed.notify_all();
}

bool SyncComponent::IsQuitRequested()
{
    std::lock_guard<std::mutex> guard(Changes().lock);
    return Changes().quitRequested;
}

void SyncComponent::SetChangeObserver(void (*observer)())
{
    // A changing thread that has already loaded the old pointer may still call it once after this
    // returns.
    g_changeObserver.store(observer, std::memory_order_release);
}

CompMask_T SyncComponent::GetSyncFlag(std::uint32_t syncFlag)
{
    SyncComponent* self = g_instance.load(std::memory_order_acquire);
    // Takes no lock, and answers 0 for a missing instance or an unknown flag, as GetEverSetFlag
    // does.
    if (self == nullptr || syncFlag >= SYNC_FLAG_COUNT)
        return 0;
    return self->m_flags[syncFlag].load(std::memory_order_acquire);
}

bool SyncComponent::WaitOnSyncFlag(std::uint32_t maskLow, std::uint32_t maskHigh, std::uint32_t syncFlag,
                                   std::int32_t timeoutSeconds)
{
    SyncComponent* self = g_instance.load(std::memory_order_acquire);
    if (self == nullptr) {
        DebugPrintf("SyncComponent: DESIGN ERROR - WaitOnSyncFlag called before SyncComponent initialized\n");
        return false;
    }
    if (syncFlag >= SYNC_FLAG_COUNT) {
        DebugPrintf("SyncComponent: DESIGN ERROR - WaitOnSyncFlag called with invalid syncFlag\n");
        return false;
    }
    // The waiter looks again at each change of the flags rather than every
    // 100 ms; the time-out and the reminder every ten seconds keep the times
    // the polls gave them.
    using Clock = std::chrono::steady_clock;
    constexpr auto kReminder = std::chrono::seconds(10);
    const CompMask_T wanted = Join(maskLow, maskHigh);
    const Clock::time_point start = Clock::now();
    // Used only for a positive time-out. With any negative value the loop ends only on the bits or
    // on a quit.
    const Clock::time_point deadline = start + std::chrono::seconds(timeoutSeconds > 0 ? timeoutSeconds : 0);
    Clock::time_point reminder = start + kReminder;
    for (;;) {
        // The count must be taken before the mask. Read the other way round, a change between the
        // two would already be in the count, and the waiter would sleep through it until the next
        // reminder or deadline.
        const std::uint64_t seen = ChangeCount();
        const CompMask_T have = self->m_flags[syncFlag].load(std::memory_order_acquire);
        // Tested before the quit and the time-out, so a wait whose bits are there succeeds even
        // then. All wanted bits must be set together in one reading, and an empty mask succeeds at
        // once.
        if ((have & wanted) == wanted)
            return true;
        // What is waited for may never come once the program quits (a task
        // not started, one that stopped again before this one looked): the
        // waiter goes on to take the quit.
        if (IsQuitRequested())
            return false;
        const Clock::time_point now = Clock::now();
        if (timeoutSeconds == 0 || (timeoutSeconds > 0 && now >= deadline))
            return false;
        if (now >= reminder) {
            // Only the bits still outstanding are reported: wanted 0x30 with 0x10 present prints
            // 0x20.
            const CompMask_T missing = wanted & ~have;
            DebugPrintf("Still waiting on %s bit(s) %08x %08x\n\n", kFlagNames[syncFlag], CompMaskHigh(missing),
                        CompMaskLow(missing));
            reminder += kReminder;
        }
        // Sleeps to whichever comes first. With a time-out of 25 seconds, reminders fall at about
        // 10 and 20 seconds and the last sleep ends at 25.
        const Clock::time_point until = timeoutSeconds > 0 ? std::min(reminder, deadline) : reminder;
        // Rounded up, because a remainder of 0.4 ms cut down to 0 would make the loop spin until
        // the time is reached.
        WaitForChange(seen, static_cast<std::uint32_t>(
                                std::chrono::ceil<std::chrono::milliseconds>(until - now).count()));
    }
}

void SyncComponent::ShowSyncFlags()
{
    const char* rule = "----------------------------------------------\n";
    DebugPrintf("%s", rule);
    DebugPrintf("Sync Flags:\n");
    for (std::uint32_t f = 0; f < SYNC_FLAG_COUNT; ++f) {
        // Each mask is read on its own, here and again below, so flags that change during the
        // printout can make its parts differ.
        CompMask_T m = GetSyncFlag(f);
        DebugPrintf("  %-22s = 0x%08x %08x\n", kFlagNames[f], CompMaskHigh(m), CompMaskLow(m));
    }
    DebugPrintf("%s", rule);
    DebugPrintf("Status (if booting):\n");
    DebugPrintf("  Still running cold boot initializations: (bits set in ENABLED but not in INITIALIZED)\n");
    PrintBits(GetSyncFlag(SYNC_FLAG_ENABLED) ^ GetSyncFlag(SYNC_FLAG_INITIALIZED));
    DebugPrintf("  Still running warm boot initializations: (bits set in INITIALIZED but not in RUNNING)\n");
    PrintBits(GetSyncFlag(SYNC_FLAG_INITIALIZED) ^ GetSyncFlag(SYNC_FLAG_RUNNING));
    DebugPrintf("  Still loading data: (bits set in USES_CARD but not in DATA_LOADED)\n");
    PrintBits(GetSyncFlag(SYNC_FLAG_USES_APPS_DATA) ^ GetSyncFlag(SYNC_FLAG_APPS_DATA_IN_USE));
    DebugPrintf("%s", rule);
    DebugPrintf("Status (if shutting down):\n");
    DebugPrintf("  Still saving data: (bits not cleared in DATA_LOADED)\n");
    PrintBits(GetSyncFlag(SYNC_FLAG_APPS_DATA_IN_USE));
    DebugPrintf("  External media is currently in use.\n");
    PrintBits(GetSyncFlag(SYNC_FLAG_EXT_MEDIA_IN_USE));
    DebugPrintf("  Waiting for shutdown to begin.\n");
    PrintBits(GetSyncFlag(SYNC_FLAG_WAIT_FOR_SHUTDOWN));
    DebugPrintf("  Still in running state: (bits not cleared in RUNNING)\n");
    PrintBits(GetSyncFlag(SYNC_FLAG_RUNNING));
}

void SyncComponent::PrintComponentList(const char* text)
{
    std::string digits;
    for (const char* p = text ? text : ""; *p != '\0'; ++p) {
        char c = *p;
        if (c == 'x' || c == 'X') {
            // Skips a "0x" prefix in front of any group of digits.
            digits.clear();
            continue;
        }
        if (c >= 'a' && c <= 'f')
            c = char(c - 'a' + 'A');
        bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
        // Sixteen digits fill the 64-bit mask; further ones are dropped. Other characters are
        // passed over, so a high and a low word separated by a space join into one number.
        if (hex && digits.size() < 16)
            digits.push_back(c);
    }
    DebugPrintf("Component list \"0x%s\" = \n", digits.c_str());
    const unsigned n = unsigned(digits.size());
    for (unsigned i = 0; i < n; ++i) {
        char c = digits[i];
        // Lower case was folded above, so anything beyond '9' is 'A' to 'F'.
        unsigned v = (c <= '9') ? unsigned(c - '0') : unsigned(c - 'A' + 10);
        for (int b = 3; b >= 0; --b) {
            if (v & (1u << b)) {
                // The first digit is the most significant and each stands for four bits. In
                // "00000004 00000010" the 4 is at index 7 of 16, giving (16 - 1 - 7) * 4 + 2 = bit
                // 34, and the 1 at index 14 gives bit 4. The limit of sixteen digits keeps the
                // result at 63 or below.
                unsigned bit = (n - 1 - i) * 4 + unsigned(b);
                DebugPrintf("   bit %02d: %s\n", bit, CompBitName(bit));
            }
        }
    }
}
