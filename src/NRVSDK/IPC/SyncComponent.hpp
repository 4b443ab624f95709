#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

// Component bits: bit n of the 64-bit component mask names one component in
// the sync flags and the component registry.
using CompMask_T = std::uint64_t;

constexpr CompMask_T CompBit(unsigned bit) { return CompMask_T(1) << bit; }

constexpr CompMask_T COMP_NONE = 0;
constexpr CompMask_T COMP_GPS_DECODE_MAIN = CompBit(2);
constexpr CompMask_T COMP_SYSTEM_MANAGER = CompBit(4);
constexpr CompMask_T COMP_GUID_MAPPING_SUPPORT = CompBit(5);
constexpr CompMask_T COMP_GUID_TRACKING_TONES = CompBit(6);
constexpr CompMask_T COMP_GUID_DATA_RULES = CompBit(7);
constexpr CompMask_T COMP_GUID_TRACK_AND_ERROR_MAIN = CompBit(9);
constexpr CompMask_T COMP_GUID_NETWORK_ACCESS = CompBit(10);
constexpr CompMask_T COMP_GUID_TURN_PREDICTOR = CompBit(11);
constexpr CompMask_T COMP_FILE_SYSTEM_SERVICE = CompBit(12);
constexpr CompMask_T COMP_GUID_HEADLAND_ALERT = CompBit(13);
constexpr CompMask_T COMP_DISPLAY_SERVICES = CompBit(14);
constexpr CompMask_T COMP_MESSAGE_CENTER = CompBit(15);
constexpr CompMask_T COMP_FIELD_LOCATOR = CompBit(16);
constexpr CompMask_T COMP_PERF_DATA = CompBit(17);
constexpr CompMask_T COMP_BPM_MAIN = CompBit(18);
constexpr CompMask_T COMP_RECORD_SOURCE_MAIN = CompBit(19);
constexpr CompMask_T COMP_KXD4E_MAIN = CompBit(20);
constexpr CompMask_T COMP_PRINTER = CompBit(22);
constexpr CompMask_T COMP_SERIAL_PORT_CONTROL = CompBit(24);
constexpr CompMask_T COMP_BDC_COPY_CARD_UI_TASK = CompBit(25);
constexpr CompMask_T COMP_MAP_LOGGING_TASK = CompBit(26);
constexpr CompMask_T COMP_IMPLEMENT_INTERFACES_MAIN = CompBit(27);
constexpr CompMask_T COMP_IMPLEMENT_INTERFACES_RS232 = CompBit(28);
constexpr CompMask_T COMP_MAP_BASED_CONTROL_MAIN = CompBit(29);
constexpr CompMask_T COMP_BDC_COPY_CARD_TASK = CompBit(30);
constexpr CompMask_T COMP_BDC_SETUP_TASK = CompBit(31);
constexpr CompMask_T COMP_BDC_FLASH_WRITER_TASK = CompBit(32);
constexpr CompMask_T COMP_BDC_MAP_LOGGING = CompBit(33);
constexpr CompMask_T COMP_FDSR_BL_TASK = CompBit(34);
constexpr CompMask_T COMP_APPS_PORT_CONTROL_UI_TASK = CompBit(35);
constexpr CompMask_T COMP_CSDR_BL_TASK = CompBit(36);
constexpr CompMask_T COMP_SPATIAL_LIBRARY_TASK = CompBit(38);
constexpr CompMask_T COMP_SPATIAL_CATALOG_TASK = CompBit(39);
constexpr CompMask_T COMP_BR_BL_TASK = CompBit(40);
constexpr CompMask_T COMP_BR_UI_TASK = CompBit(41);
constexpr CompMask_T COMP_ISOTASKDATA_TASK = CompBit(42);
constexpr CompMask_T COMP_VARIETY_LOCATOR = CompBit(43);
constexpr CompMask_T COMP_JOBS_BL_TASK = CompBit(44);
constexpr CompMask_T COMP_TASK_CONTROLLER_TASK = CompBit(45);
constexpr CompMask_T COMP_FLAGS_BL_TASK = CompBit(46);
constexpr CompMask_T COMP_FLAGS_UI_TASK = CompBit(47);
constexpr CompMask_T COMP_TOTALS_BL_TASK = CompBit(48);
constexpr CompMask_T COMP_TOTALS_UI_TASK = CompBit(49);
constexpr CompMask_T COMP_BITMAP_CONVERSION_TASK = CompBit(50);
constexpr CompMask_T COMP_VT = CompBit(51);
constexpr CompMask_T COMP_VT_STATUS = CompBit(52);
constexpr CompMask_T COMP_BSC = CompBit(53);
constexpr CompMask_T COMP_REPROG_TASK = CompBit(54);
constexpr CompMask_T COMP_PLATFORM_UI = CompBit(55);
constexpr CompMask_T COMP_REPROG_PF_DEVICES = CompBit(56);
constexpr CompMask_T COMP_ISODOC_TASK = CompBit(59);
constexpr CompMask_T COMP_ISO_FS_COMM_TASK = CompBit(60);
constexpr CompMask_T COMP_ISO_FS_FILE_IO_TASK = CompBit(61);
constexpr CompMask_T COMP_TASK_CONTROLLER_STATUS_TASK = CompBit(62);
constexpr CompMask_T COMP_APPCORE_KX_KX3 = CompBit(63);

// The name printed for a bit ("" for bits without a component).
const char* CompBitName(unsigned bit);
// The name of the lowest set bit, "<invalid componentID>" for an empty mask.
const char* CompMaskName(CompMask_T mask);

enum SyncFlag_T : std::uint32_t {
    SYNC_FLAG_ENABLED = 0,
    SYNC_FLAG_INITIALIZED = 1,
    SYNC_FLAG_USES_APPS_DATA = 2,
    SYNC_FLAG_RUNNING = 3,
    SYNC_FLAG_APPS_DATA_IN_USE = 4,
    SYNC_FLAG_EXT_MEDIA_IN_USE = 5,
    SYNC_FLAG_WAIT_FOR_SHUTDOWN = 6,
    SYNC_FLAG_COUNT = 7,
};

constexpr std::uint32_t CompMaskLow(CompMask_T mask) { return std::uint32_t(mask); }
constexpr std::uint32_t CompMaskHigh(CompMask_T mask) { return std::uint32_t(mask >> 32); }

// The seven program-wide masks through which start-up and shut-down are
// coordinated. Set and reset are serialised; reads and waits do not lock, so
// each mask is one atomic word and a waiter never sees a torn value.
class SyncComponent {
public:
    virtual ~SyncComponent() = default;

    static void SetSyncFlag(std::uint32_t maskLow, std::uint32_t maskHigh, std::uint32_t syncFlag);
    static void ResetSyncFlag(std::uint32_t maskLow, std::uint32_t maskHigh, std::uint32_t syncFlag);
    static CompMask_T GetSyncFlag(std::uint32_t syncFlag);
    // Every bit that has been set in the flag at some time, reset or not.
    static CompMask_T GetEverSetFlag(std::uint32_t syncFlag);
    // True once every given bit is set in the flag. The time-out counts whole
    // seconds; -1 waits for ever and 0 tests once. The waiter wakes on each
    // change of the flags, and ends unfulfilled (false) once a quit is
    // requested.
    static bool WaitOnSyncFlag(std::uint32_t maskLow, std::uint32_t maskHigh, std::uint32_t syncFlag,
                               std::int32_t timeoutSeconds);
    static void ShowSyncFlags();
    static void PrintComponentList(const char* text);

    // Every set or reset counts as a change, and wakes whoever waits for one:
    // those who wait for components to report do not poll for them.
    static std::uint64_t ChangeCount();
    // Returns once the count differs from `seen`, or after boundMs.
    static void WaitForChange(std::uint64_t seen, std::uint32_t boundMs);
    // Counts as a change without one: every waiter looks again (a quit
    // request ends waits that the flags alone would not). The observer below
    // is not called.
    static void WakeWaiters();
    // A quit ends every wait for the flags, those under way and those to
    // come, until it is cleared for the next run of the system manager.
    static void SetQuitRequested(bool requested);
    static bool IsQuitRequested();
    // Called on the changing thread after each change (nullptr: none). The
    // system manager wakes its own queue so.
    static void SetChangeObserver(void (*observer)());

    static const char* FlagName(std::uint32_t syncFlag);

private:
    friend SyncComponent* GetSyncComponent();
    SyncComponent() = default;

    std::mutex m_lock;  // serialises set and reset with their log entries
    std::atomic<CompMask_T> m_flags[SYNC_FLAG_COUNT]{};
    std::atomic<CompMask_T> m_everSet[SYNC_FLAG_COUNT]{};
};

// The program's instance, created on first use.
SyncComponent* GetSyncComponent();
// Ends the instance at the end of the shut-down.
void DeleteSyncComponent();
