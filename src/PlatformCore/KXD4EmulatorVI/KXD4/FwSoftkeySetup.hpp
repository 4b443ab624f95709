#pragma once

#include <array>
#include <cstdint>

// The soft-key set-up: every client that takes part asks for its soft keys
// again, cycle by cycle, and the display places the requests of one cycle
// together so that the keys end up without conflicts.

constexpr std::uint8_t kSetupCycles = 32;
constexpr std::uint8_t kCollectSteps = 8;
constexpr std::uint8_t kQuietSteps = 16;
constexpr std::uint8_t kSetupAlarm = 179;

struct SoftkeySetupState {
    std::uint8_t state = 0;
    // Participants in ascending address order.
    std::array<std::uint8_t, 8> participants{};
    std::uint8_t count = 0;
    std::uint8_t expected = 0;
    std::uint8_t outstanding = 0;
    std::uint8_t cycle = 0;
    std::uint8_t window = 0;
    // One slot a participant: the request record's first 8 bytes (source 0:
    // nothing asked for this cycle).
    std::array<std::array<std::uint8_t, 10>, 8> table{};
    bool permitted = false;
    bool running = false;
};
SoftkeySetupState& SoftkeySetup();
void SoftkeySetupReset();

// Run by the SETUP mode in its operator state 6.
void SoftkeySetupStep();
void SetupCycleStart();
// Command 0x22 while the set-up collects requests.
void SoftkeyCollect();
