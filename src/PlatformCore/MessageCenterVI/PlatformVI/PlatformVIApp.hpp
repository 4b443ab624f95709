#pragma once

#include <cstdint>

struct VIAPIContext;
class PlatformVIKX3;

// The tasks the message center starts after it connected, and the OBD node it
// tells of its addresses and power changes. The message center links none of
// them: whoever starts the program installs them, each entry may be null.
struct PlatformVICompanions {
    // "RpgMain" and "RpgPF", with the application object.
    void (*startReprogramming)(PlatformVIKX3* app) = nullptr;
    // "PlatformUI", with the application object.
    void (*startPlatformUI)(PlatformVIKX3* app) = nullptr;
    void (*startOBDNode)(VIAPIContext* context, std::uint32_t vehicleNode, std::uint32_t implementNode) = nullptr;
    // The client's address: lost (claimed false, the new address) or claimed.
    void (*obdNodeAddress)(std::uint8_t address, bool claimed) = nullptr;
    void (*obdNodePower)(std::uint8_t powerState) = nullptr;
    // The language code ("PlReprog" when it changed, "PlatformUI" each time).
    void (*language)(const char* code, bool changed) = nullptr;
    // The terminal made another mask active.
    void (*activeMask)(std::uint16_t newMask, std::uint16_t previousMask) = nullptr;
    // The reprogramming functions' claims, begun at the task's start so that
    // their bus time passes beside the terminal's; ended when the task does
    // not get to start the reprogramming task that takes them up.
    void (*beginReprogrammingClaims)() = nullptr;
    void (*endReprogrammingClaims)() = nullptr;
};

// Kept by pointer: the object must outlive the program's tasks.
void PlatformVISetCompanions(const PlatformVICompanions* companions);

// The system manager's start hook: sets ENABLED for the message center and
// its companions and spawns "PlatVIInit". Always 0.
std::uint32_t PlatformVIStart();
// "PlatVIInit": start-up, then the wait for the client's shut-down.
void PlatformVITaskEntry(void* argument);
// The application object while the task runs, else null.
PlatformVIKX3* PlatformVIApp();

// Polls the vehicle-bus node's claim up to 50 times 20 ms apart (ended by
// the engine's stop); true when it claimed. Logs the timeout.
bool PlatformVIWaitForVehicleClaim(std::uint8_t node);
// At wake-up: the vehicle-bus node, unless it shares its address, claims its
// address again (the wait above).
void PlatformVIReclaimVehicleNode();
// The address-claim events of the two nodes (the stack's and the client
// engine's callbacks).
void PlatformVIOnVehicleAddressClaim(std::uint32_t flags);
void PlatformVIOnImplementAddressClaim(std::uint32_t flags);

// For the application's handlers.
void PlatformVINotifyLanguage(const char* code, bool changed);
void PlatformVINotifyPower(std::uint8_t powerState);
void PlatformVINotifyActiveMask(std::uint16_t newMask, std::uint16_t previousMask);
