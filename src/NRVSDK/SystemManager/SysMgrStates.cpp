#include "SystemManager/SysMgrStates.hpp"

#include <iterator>

namespace {

constexpr const char* kStateNames[] = {
    "SYSMGR_STATE_OFF",         "SYSMGR_STATE_OS_LOADED",  "SYSMGR_STATE_OS_INITIALIZED",
    "SYSMGR_STATE_APPS_INITIALIZED", "SYSMGR_STATE_APPS_RUNNING", "SYSMGR_STATE_APPS_DATA_LOADED",
};

constexpr const char* kSubstateNames[ST_COUNT] = {
    "ST_OSLS_START",          "ST_OSLS_DONE",
    "ST_OSIS_START",          "ST_OSIS_DONE",
    "ST_AIS_START",           "ST_AIS_WAIT_NRVSDK",
    "ST_AIS_WAIT_VT",         "ST_AIS_WAIT_APPS_LAUNCH",
    "ST_AIS_WAIT_APPS",       "ST_AIS_DONE",
    "ST_ARS_START",           "ST_ARS_WAIT_MOUNT_FFS",
    "ST_ARS_WAKE_CAN_CCD",    "ST_ARS_WAIT_VT",
    "ST_ARS_WAIT_VIS",        "ST_ARS_WAIT_APPS",
    "ST_ARS_DONE",            "ST_ADLS_START",
    "ST_ADLS_WAIT_VTREND",    "ST_ADLS_WAIT_CARD_READY",
    "ST_ADLS_WAIT_LOAD",      "ST_ADLS_DONE",
    "ST_BARS_START",          "ST_BARS_WAIT_UNLOAD",
    "ST_BARS_WAIT_VTREND",    "ST_BARS_DONE",
    "ST_BAIS_START",          "ST_BIAS_WAIT_FOR_SHUTDOWN",
    "ST_BIAS_BEGIN_SHUTDOWN", "ST_BAIS_WAIT_VTREND",
    "ST_BAIS_WAIT_APPS",      "ST_BAIS_WAIT_VT",
    "ST_BAIS_WAIT_POWER_OFF", "ST_BAIS_DONE",
    "ST_BOIS_START",          "ST_BOIS_WAIT_APPS",
    "ST_BOIS_WAIT_VIS",       "ST_BOIS_WAIT_VT",
    "ST_BOIS_WAIT_NRVSDK",    "ST_BOIS_DONE",
    "ST_BOLS_START",          "ST_BOLS_DONE",
    "ST_BOS_START",           "ST_BOS_DONE",
};

constexpr const char* kPowerNames[] = {
    "POWER_STATE_NORMAL", "POWER_STATE_SLEEP_PEND", "POWER_STATE_SLEEP_IMMINENT",
    "POWER_STATE_SLEEP",  "POWER_STATE_WAKEUP",     "POWER_STATE_SHUTDOWN",
};

struct ProgressRow {
    CompMask_T mask;
    int value;
};

constexpr ProgressRow kColdBootTable[] = {
    {COMP_PERF_DATA, 25},
    {COMP_PLATFORM_UI, 40},
    {COMP_DISPLAY_SERVICES, 55},
    {COMP_APPS_PORT_CONTROL_UI_TASK, 70},
    {COMP_BPM_MAIN, 80},
};

constexpr ProgressRow kRunningTable[] = {
    {COMP_NONE, 0},
    {COMP_VT_STATUS, 50},
    {COMP_VT, 75},
    {COMP_PERF_DATA, 85},
    {COMP_REPROG_TASK, 92},
    {COMP_SYSTEM_MANAGER, 100},
};

template <typename Table>
int Scan(const Table& table, CompMask_T flag)
{
    for (auto row = std::rbegin(table); row != std::rend(table); ++row)
        if (row->mask == 0 || (row->mask & flag) != 0)
            return row->value;
    return 0;
}

}  // namespace

const char* SysMgrStateName(std::uint32_t state)
{
    return state < std::size(kStateNames) ? kStateNames[state] : "[invalid state]";
}

const char* SysMgrSubstateName(std::uint32_t substate)
{
    return substate < ST_COUNT ? kSubstateNames[substate] : "[invalid substate]";
}

const char* SysMgrPowerStateName(std::uint32_t power)
{
    return power < std::size(kPowerNames) ? kPowerNames[power] : "[invalid power state]";
}

std::uint32_t NextPowerState(std::uint32_t from, bool sleepRequest, bool systemSleeping, std::uint32_t substate)
{
    switch (from) {
    case POWER_STATE_NORMAL:
        return sleepRequest && substate >= ST_ARS_DONE ? POWER_STATE_SLEEP_PEND : from;
    case POWER_STATE_SLEEP_PEND:
        return substate >= ST_BAIS_WAIT_VT ? POWER_STATE_SLEEP_IMMINENT : from;
    case POWER_STATE_SLEEP_IMMINENT:
        if (substate >= ST_BOIS_WAIT_VIS)
            return POWER_STATE_SHUTDOWN;
        if (!sleepRequest)
            return POWER_STATE_WAKEUP;
        if (systemSleeping)
            return POWER_STATE_SLEEP;
        return from;
    case POWER_STATE_SLEEP:
        if (!sleepRequest)
            return POWER_STATE_WAKEUP;
        if (substate >= ST_BOIS_WAIT_VIS)
            return POWER_STATE_SHUTDOWN;
        return from;
    case POWER_STATE_WAKEUP:
        return substate >= ST_ARS_WAIT_VIS ? POWER_STATE_NORMAL : from;
    default:
        return from;
    }
}

int BootProgressValue(bool coldBootTable, CompMask_T flag)
{
    return coldBootTable ? Scan(kColdBootTable, flag) : Scan(kRunningTable, flag);
}

const char* AppsDataStateName(std::uint32_t state)
{
    static constexpr const char* kNames[] = {"ADAS_LOADING", "ADAS_DATA_LOADED", "ADAS_UNLOADING",
                                             "ADAS_NO_DATA_LOADED"};
    return state < std::size(kNames) ? kNames[state] : "[invalid availability]";
}
