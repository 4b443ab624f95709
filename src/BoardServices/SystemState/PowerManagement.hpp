#pragma once

#include <cstdint>

// The device's power management, which the program's main supplies: the
// system state asks it to suspend, power off or reboot. Nothing here touches
// the host's own power.

// Exit statuses of the program: power-off ends it with 0, a reboot with its
// own status so that the run command starts it again.
constexpr int POWER_EXIT_STATUS_OFF = 0;
constexpr int POWER_EXIT_STATUS_REBOOT = 75;

class IPowerManager {
public:
    virtual ~IPowerManager() = default;
    // "suspend": returns when the device wakes; the wake reason is then read
    // from the ignition controller.
    virtual void Suspend() = 0;
    // "off": ends the program with POWER_EXIT_STATUS_OFF.
    virtual void PowerOff() = 0;
    // forced "Reboot": ends the program with POWER_EXIT_STATUS_REBOOT.
    virtual void Reboot() = 0;
};

// Installs the power management (nullptr: none; requests are then logged
// and ignored). Returns the previous one.
IPowerManager* State_SetPowerManager(IPowerManager* manager);
