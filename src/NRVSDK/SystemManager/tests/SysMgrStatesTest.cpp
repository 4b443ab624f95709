/*
 * Checks the pure lookup and transition functions behind the system manager against tables of
 * inputs and expected results. No task, clock or platform is started: each row is passed straight
 * to the function under test, so the rows are independent and their order does not matter. A
 * change to a transition, a progress value or a substate number has to be made in these tables
 * too.
 */
#include <gtest/gtest.h>

#include "SystemManager/SysMgrStates.hpp"

// The substate decides several rows that otherwise have equal inputs. With a sleep request, NORMAL
// stays put at ST_ARS_WAIT_APPS but moves to SLEEP_PEND at ST_ARS_DONE. From SLEEP at
// ST_BOIS_WAIT_VIS, a withdrawn request gives WAKEUP and a standing one SHUTDOWN. SHUTDOWN is
// expected to hold even with no request, and the unknown state 9 to come back unchanged.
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
    // A failed expectation does not end the loop, so one run reports every wrong row; the streamed
    // state and substate tell which row it was.
    for (const auto& c : cases)
        EXPECT_EQ(NextPowerState(c.from, c.sleepRequest, c.sleeping, c.substate), c.to)
            << SysMgrPowerStateName(c.from) << " substate " << c.substate;
}

// Progress is the value of one matching row, not a sum: on a cold boot COMP_PERF_DATA alone gives
// 25, and adding COMP_DISPLAY_SERVICES gives 55. A flag without a row of its own leaves it at 0,
// as COMP_GPS_DECODE_MAIN does. Warm boots use different values.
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

// The log names the substates by number as the design numbers them.
TEST(SysMgrStates, SubstateNumbersHaveTheirLogNames)
{
    // The numbers are written as literals, so inserting or reordering a substate fails here
    // instead of silently shifting the numbers in the log.
    struct Case {
        std::uint32_t substate;
        const char* name;
    } cases[] = {
        {0, "ST_OSLS_START"},
        {1, "ST_OSLS_DONE"},
        {2, "ST_OSIS_START"},
        {3, "ST_OSIS_DONE"},
        {4, "ST_AIS_START"},
        {5, "ST_AIS_WAIT_NRVSDK"},
        {6, "ST_AIS_WAIT_VT"},
        {7, "ST_AIS_WAIT_APPS_LAUNCH"},
        {8, "ST_AIS_WAIT_APPS"},
        {9, "ST_AIS_DONE"},
        {10, "ST_ARS_START"},
        {11, "ST_ARS_WAIT_MOUNT_FFS"},
        {12, "ST_ARS_WAKE_CAN_CCD"},
        {13, "ST_ARS_WAIT_VT"},
        {14, "ST_ARS_WAIT_VIS"},
        {15, "ST_ARS_WAIT_APPS"},
        {16, "ST_ARS_DONE"},
        {17, "ST_ADLS_START"},
        {18, "ST_ADLS_WAIT_VTREND"},
        {19, "ST_ADLS_WAIT_CARD_READY"},
        {20, "ST_ADLS_WAIT_LOAD"},
        {21, "ST_ADLS_DONE"},
        {22, "ST_BARS_START"},
        {23, "ST_BARS_WAIT_UNLOAD"},
        {24, "ST_BARS_WAIT_VTREND"},
        {25, "ST_BARS_DONE"},
        {26, "ST_BAIS_START"},
        {27, "ST_BIAS_WAIT_FOR_SHUTDOWN"},
        {28, "ST_BIAS_BEGIN_SHUTDOWN"},
        {29, "ST_BAIS_WAIT_VTREND"},
        {30, "ST_BAIS_WAIT_APPS"},
        {31, "ST_BAIS_WAIT_VT"},
        {32, "ST_BAIS_WAIT_POWER_OFF"},
        {33, "ST_BAIS_DONE"},
        {34, "ST_BOIS_START"},
        {35, "ST_BOIS_WAIT_APPS"},
        {36, "ST_BOIS_WAIT_VIS"},
        {37, "ST_BOIS_WAIT_VT"},
        {38, "ST_BOIS_WAIT_NRVSDK"},
        {39, "ST_BOIS_DONE"},
        {40, "ST_BOLS_START"},
        {41, "ST_BOLS_DONE"},
        {42, "ST_BOS_START"},
        {43, "ST_BOS_DONE"},
    };
    // Compares the characters, not the pointers, so the ST_BIAS_ spelling of 27 and 28 must match
    // exactly.
    for (const auto& c : cases)
        EXPECT_STREQ(SysMgrSubstateName(c.substate), c.name) << c.substate;
    EXPECT_STREQ(SysMgrStateName(5), "SYSMGR_STATE_APPS_DATA_LOADED");
    EXPECT_STREQ(SysMgrPowerStateName(4), "POWER_STATE_WAKEUP");
}
