#pragma once

#include <cstdint>

// What the power manager reads of the system manager; the program's own by
// default, a script in tests.
struct VTPowerSystem {
    std::uint32_t (*powerState)();
    bool (*sleepRequestActive)();
    bool (*windingDown)();
};

// Follows the system's power state for the terminal: each change goes to the
// terminal's message thread as the power notice (0x29), so that the
// terminal's reaction never runs on the status thread that polls. While the
// system is about to sleep it asks the network to keep power up, and it takes
// the status component's running flag away only once no other node asked to
// keep power for two seconds.
class VTPowerManager {
public:
    VTPowerManager();
    explicit VTPowerManager(const VTPowerSystem& system) : m_system(system) {}
    virtual ~VTPowerManager() = default;
    VTPowerManager(const VTPowerManager&) = delete;
    VTPowerManager& operator=(const VTPowerManager&) = delete;

    // One poll, every 200 ms on the status thread.
    void Step();
    // A step now when the system's power state moved since the last one, so
    // that the terminal follows a stop or a sleep at once; the periodic
    // polls alone count the quiet time.
    void StepIfStateChanged();

private:
    bool OnSleepPending();
    bool WhileSleepPending();
    bool CheckPowerReset();
    bool PowerRequestsQuiet();
    void PostPowerState(std::uint32_t state, bool powerReset);

    static constexpr std::uint32_t kPollMs = 200;
    static constexpr std::uint32_t kQuietMs = 2000;

    std::uint32_t m_countSeen = 0;
    std::uint32_t m_quietMs = 0;
    std::uint32_t m_previousState = 0;  // POWER_STATE_NORMAL
    bool m_powerResetSeen = false;
    VTPowerSystem m_system;
};
