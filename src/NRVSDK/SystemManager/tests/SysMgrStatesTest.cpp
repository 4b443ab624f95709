#include <gtest/gtest.h>

#include "SystemManager/SysMgrStates.hpp"

TEST(SysMgrStates, PowerStateTransitions)
{
    struct Case {
        std::uint32_t from;
        bool sleepRequest, sleeping;
        std::uint32_t substate;
        std::uint32_t to;
    } cases[] = {
        {POWER_STATE_NORMAL, true, false, ST_ARS_WAIT_APPS, POWER_STATE_NORMAL},  // still starting
        {POWER_STATE_NORMAL, true, false, ST_ARS_DONE, POWER_STATE_SLEEP_PEND},
        {POWER_STATE_NORMAL, false, false, ST_ADLS_DONE, POWER_STATE_NORMAL},
        {POWER_STATE_SLEEP_PEND, true, false, ST_BAIS_WAIT_APPS, POWER_STATE_SLEEP_PEND},
        {POWER_STATE_SLEEP_PEND, false, false, ST_BAIS_WAIT_VT, POWER_STATE_SLEEP_IMMINENT},
        {POWER_STATE_SLEEP_IMMINENT, true, true, ST_BOIS_WAIT_VIS, POWER_STATE_SHUTDOWN},
        {POWER_STATE_SLEEP_IMMINENT, false, true, ST_BAIS_DONE, POWER_STATE_WAKEUP},
        {POWER_STATE_SLEEP_IMMINENT, true, true, ST_BAIS_DONE, POWER_STATE_SLEEP},
        {POWER_STATE_SLEEP_IMMINENT, true, false, ST_BAIS_DONE, POWER_STATE_SLEEP_IMMINENT},
        {POWER_STATE_SLEEP, false, true, ST_BOIS_WAIT_VIS, POWER_STATE_WAKEUP},
        {POWER_STATE_SLEEP, true, true, ST_BOIS_WAIT_VIS, POWER_STATE_SHUTDOWN},
        {POWER_STATE_SLEEP, true, true, ST_BAIS_DONE, POWER_STATE_SLEEP},
        {POWER_STATE_WAKEUP, false, false, ST_ARS_WAIT_VT, POWER_STATE_WAKEUP},
        {POWER_STATE_WAKEUP, false, false, ST_ARS_WAIT_VIS, POWER_STATE_NORMAL},
        {POWER_STATE_SHUTDOWN, false, false, ST_ARS_START, POWER_STATE_SHUTDOWN},
        {9, false, false, 0, 9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextPowerState(c.from, c.sleepRequest, c.sleeping, c.substate), c.to)
            << SysMgrPowerStateName(c.from) << " substate " << c.substate;
}

TEST(SysMgrStates, BootProgressScansFromTheLastRow)
{
    struct Case {
        bool coldBoot;
        CompMask_T flag;
        int value;
    } cases[] = {
        {true, COMP_PERF_DATA, 25},
        {true, COMP_PERF_DATA | COMP_DISPLAY_SERVICES, 55},
        {true, COMP_BPM_MAIN | COMP_PERF_DATA, 80},
        {true, COMP_GPS_DECODE_MAIN, 0},
        {false, COMP_NONE, 0},
        {false, COMP_VT_STATUS, 50},
        {false, COMP_VT | COMP_VT_STATUS, 75},
        {false, COMP_SYSTEM_MANAGER | COMP_VT, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BootProgressValue(c.coldBoot, c.flag), c.value) << c.coldBoot << " " << std::hex << c.flag;
}

TEST(SysMgrStates, NamesOfStatesAndSubstates)
{
    EXPECT_STREQ(SysMgrStateName(SYSMGR_STATE_APPS_DATA_LOADED), "SYSMGR_STATE_APPS_DATA_LOADED");
    EXPECT_STREQ(SysMgrSubstateName(ST_ARS_START), "ST_ARS_START");
    EXPECT_STREQ(SysMgrSubstateName(ST_BIAS_WAIT_FOR_SHUTDOWN), "ST_BIAS_WAIT_FOR_SHUTDOWN");
    EXPECT_STREQ(SysMgrSubstateName(ST_BOS_DONE), "ST_BOS_DONE");
    EXPECT_STREQ(SysMgrPowerStateName(POWER_STATE_WAKEUP), "POWER_STATE_WAKEUP");
}
