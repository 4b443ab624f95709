#pragma once

#include <cstdint>

// What every other task may read from, and ask of, the system manager.
// Readers take its lock; requests travel as messages to "SystemManagerQ".

// 0, or 81 when the queue does not exist or the send failed (logged).
std::uint32_t SysMgrSendAPIMsg(const void* message, std::int32_t timeoutMs);
std::uint32_t SysMgrSendQuit();
std::uint32_t SysMgrRequestReboot();
void SysMgrRequestRebootAtNextKeyOn();
std::uint32_t SysMgrForceUnload(std::uint8_t flag, std::uint32_t reason);
std::uint32_t SysMgrSetDataErrorFlag(std::uint32_t flag);
std::uint32_t SysMgrSetIgnoreLockedState(std::uint32_t value);
void SysMgrResetWatchdog(std::uint32_t watchdogId);
void SysMgrSetWarmBootMaximum(std::uint32_t count);

std::uint32_t SysMgrGetPowerState();
bool SysMgrIsInSleepCycle();
bool SysMgrIsSleepRequestActive();
bool SysMgrIsStoppingApps();
std::uint32_t SysMgrGetState();
std::uint32_t SysMgrGetWarmBootTime();
// The time base when the applications were last being brought up; without a
// running system manager, now.
std::uint32_t SysMgrGetStartTime();
std::uint32_t SysMgrGetWarmBootCount();
bool SysMgrIsColdBoot();
bool SysMgrIsExtMediaPresent();
std::uint32_t SysMgrGetExtMediaState();
std::uint32_t SysMgrGetIgnoreLockedState();

struct SysMgrAppsDataAvailability {
    std::uint32_t state;
    std::uint32_t reason;
};
void SysMgrGetAppsDataAvailability(SysMgrAppsDataAvailability* out);
std::uint32_t SysMgrGetAppsDataState();
std::uint32_t SysMgrGetDataErrorFlag();
std::uint32_t SysMgrGetShutdownLevel();
