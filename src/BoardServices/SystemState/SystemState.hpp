#pragma once

#include <cstdint>

// The board's power logic: follows the ignition (the switch wired to the
// board and the tractor ECU's report) and, once the system manager has
// stopped the applications, suspends the device, powers it off or reboots it.
// The task "SSState" receives its events through "SystemStateEventQ".

enum SystemSleepState : std::uint32_t {
    NORMAL = 0,
    SLEEP_PEND = 1,
    SLEEPING = 2,
};

// Events of "SystemStateEventQ".
enum SystemStateEvent : std::uint32_t {
    SS_EVENT_MAINTAIN_POWER = 0,
    SS_EVENT_IGNITION_ON = 1,
    SS_EVENT_IGNITION_OFF = 2,
    SS_EVENT_QUIT = 3,
};

// Tractor ECU ignition switch states.
constexpr std::uint32_t TECU_IGNITION_UNKNOWN = 0;
constexpr std::uint32_t TECU_IGNITION_ON = 1;
constexpr std::uint32_t TECU_IGNITION_OFF = 2;

// How long SLEEP_PEND waits for a maintain-power event before sleeping.
constexpr std::uint32_t SS_SLEEP_WAIT_MS = 2000;

// 0, or 81 when the queue or the task cannot be set up. Starts the LED
// service too.
std::uint32_t State_Init();
void State_Exit();

bool State_IsSleepRequestActive();
void State_SetAppSleepRequest(bool flag);
void State_SetTECUIgnitionSwitchState(bool on);
bool State_IsTECUStateKnown();
std::uint32_t State_GetSleepState();
void State_MaintainPower();
// The 200 ms step, run by the system manager.
void State_PollIgnition();
// Whether the ignition counts as on (switch on and the ECU not reporting off).
bool State_IgnitionIsOn();
void State_Reboot();
void State_Shutdown();
bool SysIgnSw_IsOn();

// Messages marked with a level print only when the module's level is at
// least that (initially 1).
void State_SetDebugLevel(std::uint32_t level);
// Time the ignition is ignored after a warm boot, in ms.
void State_SetWarmBootIgnoreTime(std::int32_t ms);
// Called after a resume to redraw the splash screen's bar frame; the window
// module installs it.
using StateSplashRedrawHook = void (*)();
void State_SetSplashRedrawHook(StateSplashRedrawHook hook);
// The sleep time-out in seconds the terminal's settings give the system (kept
// for whoever acts on it; default 360).
void SysStateSetSleepTimeout(std::uint32_t seconds);
std::uint32_t SysStateGetSleepTimeout();
// Number of events the task has finished handling (a test and debug aid).
std::uint32_t State_GetHandledEventCount();
