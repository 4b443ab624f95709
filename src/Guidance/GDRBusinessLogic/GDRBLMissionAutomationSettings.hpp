#pragma once

#include <cstdint>

// The headland-turn automation's machine settings, as far as the task's
// senders reach them so far: the turn sensitivity, which is the steering gain
// while mission automation's gain is in force.
class GDRBLMissionAutomationSettings {
public:
    static constexpr std::uint8_t DEFAULT_TURN_SENSITIVITY = 70;

    virtual ~GDRBLMissionAutomationSettings() = default;
    std::uint8_t GetTurnSensitivity() const { return m_turnSensitivity; }
    void SetTurnSensitivity(std::uint8_t value) { m_turnSensitivity = value; }

private:
    std::uint8_t m_turnSensitivity = DEFAULT_TURN_SENSITIVITY;
};
