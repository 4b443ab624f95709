#pragma once

#include <cstdint>

#include "IPC/AppsDataAvailability.hpp"
#include "IPC/SyncComponent.hpp"

// The system manager's states, steps, power states and watchdogs. Numbers are
// fixed: they are logged and read by other tasks through the API.

enum SysMgrState : std::uint32_t {
    SYSMGR_STATE_OFF = 0,
    SYSMGR_STATE_OS_LOADED = 1,
    SYSMGR_STATE_OS_INITIALIZED = 2,
    SYSMGR_STATE_APPS_INITIALIZED = 3,
    SYSMGR_STATE_APPS_RUNNING = 4,
    SYSMGR_STATE_APPS_DATA_LOADED = 5,
};

enum SysMgrSubstate : std::uint32_t {
    ST_OSLS_START = 0,
    ST_OSLS_DONE,
    ST_OSIS_START,
    ST_OSIS_DONE,
    ST_AIS_START,
    ST_AIS_WAIT_NRVSDK,
    ST_AIS_WAIT_VT,
    ST_AIS_WAIT_APPS_LAUNCH,
    ST_AIS_WAIT_APPS,
    ST_AIS_DONE,
    ST_ARS_START,  // 10
    ST_ARS_WAIT_MOUNT_FFS,
    ST_ARS_WAKE_CAN_CCD,
    ST_ARS_WAIT_VT,
    ST_ARS_WAIT_VIS,
    ST_ARS_WAIT_APPS,
    ST_ARS_DONE,
    ST_ADLS_START,  // 17
    ST_ADLS_WAIT_VTREND,
    ST_ADLS_WAIT_CARD_READY,
    ST_ADLS_WAIT_LOAD,
    ST_ADLS_DONE,
    ST_BARS_START,  // 22
    ST_BARS_WAIT_UNLOAD,
    ST_BARS_WAIT_VTREND,
    ST_BARS_DONE,
    ST_BAIS_START,  // 26
    ST_BIAS_WAIT_FOR_SHUTDOWN,
    ST_BIAS_BEGIN_SHUTDOWN,
    ST_BAIS_WAIT_VTREND,
    ST_BAIS_WAIT_APPS,
    ST_BAIS_WAIT_VT,
    ST_BAIS_WAIT_POWER_OFF,
    ST_BAIS_DONE,
    ST_BOIS_START,  // 34
    ST_BOIS_WAIT_APPS,
    ST_BOIS_WAIT_VIS,
    ST_BOIS_WAIT_VT,
    ST_BOIS_WAIT_NRVSDK,
    ST_BOIS_DONE,
    ST_BOLS_START,  // 40
    ST_BOLS_DONE,
    ST_BOS_START,
    ST_BOS_DONE,
    ST_COUNT,
};

enum SysMgrPowerState : std::uint32_t {
    POWER_STATE_NORMAL = 0,
    POWER_STATE_SLEEP_PEND = 1,
    POWER_STATE_SLEEP_IMMINENT = 2,
    POWER_STATE_SLEEP = 3,
    POWER_STATE_WAKEUP = 4,
    POWER_STATE_SHUTDOWN = 5,
};

enum SysMgrWatchdog : std::uint32_t {
    SMW_INITIALIZED = 0,
    SMW_RUNNING = 1,
    SMW_DATA_LOAD = 2,
    SMW_DATA_UNLOAD = 3,
    SMW_WAIT_FOR_SLEEP = 4,
    SMW_APPS_SLEEP = 5,
    SMW_VT_SLEEP = 6,
    SMW_COUNT = 7,
};

// Shut-down request levels: only ever raised.
enum SysMgrShutdownLevel : std::uint32_t {
    SYSMGR_SHUTDOWN_NONE = 0,
    SYSMGR_REBOOT_AT_NEXT_KEY_ON = 1,
    SYSMGR_REBOOT_NOW = 2,
};

const char* SysMgrStateName(std::uint32_t state);
const char* SysMgrSubstateName(std::uint32_t substate);
const char* SysMgrPowerStateName(std::uint32_t power);

// The power state that follows `from`, given the sleep request, whether the
// system state reports sleeping and the current substate. An unknown `from`
// is returned unchanged (the caller logs it).
std::uint32_t NextPowerState(std::uint32_t from, bool sleepRequest, bool systemSleeping, std::uint32_t substate);

// The splash progress for the component flags: while the cold boot is on and
// the substate is at most ST_ARS_START the initialised flag is read (table A),
// else the running flag (table B).
int BootProgressValue(bool coldBootTable, CompMask_T flag);

const char* AppsDataStateName(std::uint32_t state);
