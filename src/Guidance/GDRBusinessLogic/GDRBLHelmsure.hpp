#pragma once

#include <cstdint>

#include "GDRBusinessLogic/GDRBLModeShell.hpp"
#include "TimerService/NRVTimer.hpp"

class IPCMessage;

// The automatic-steering unit's own data and settings on the business
// logic's side: what the unit reports goes to the user interface, the
// operator's steering settings go to the unit, and while the operator works
// at the display the unit is told every 15 s that someone is present.
class GDRBLHelmsure : public GDRBLModeShell {
public:
    static constexpr std::uint32_t TIMER_ACTIVITY = 4;
    static constexpr std::uint32_t TICK_MS = 500;
    static constexpr std::int16_t COUNTDOWN_MS = 15000;
    // Activity older than this does not count as the operator's presence.
    static constexpr std::uint32_t ACTIVE_MS = 10000;

    explicit GDRBLHelmsure(GDRBusinessLogicTask* task)
        : GDRBLModeShell(task, "Business logic Debug Log Helmsure", "Business logic Periodic data Log Helmsure")
    {
    }

    // The timer's expiries come to the task's queue.
    void Initialize();
    void Start() { HandleNoSteeringUnit(); }
    void Stop() { m_activityTimer.Stop(); }
    void HandleNoSteeringUnit();
    void ProcessMessage(const IPCMessage& message);
    void HandleUIEvent(const IPCMessage& message);
    // Whether the expiry was this object's.
    bool HandleTimer(std::uint32_t timerId);

private:
    NRVTimer m_activityTimer;
    std::int16_t m_activityCountdown = 0;
};
