#pragma once

#include <cstdint>

#include "GDRBusinessLogic/GuidanceContextData.hpp"

// The headland-turn automation's machine settings, as far as they are built:
// the turn radius and the turn sensitivity (the steering gain while mission
// automation's gain is in force), kept across power cycles.
class GDRBLMissionAutomationSettings {
public:
    static constexpr std::uint8_t DEFAULT_TURN_SENSITIVITY = 70;
    static constexpr double DEFAULT_TURN_RADIUS = 6705.6;

    virtual ~GDRBLMissionAutomationSettings() = default;
    std::uint8_t GetTurnSensitivity() const { return m_turnSensitivity; }
    void SetTurnSensitivity(std::uint8_t value) { m_turnSensitivity = value; }
    double GetTurnRadius() const { return m_turnRadius; }

    void SetDefaults()
    {
        m_turnRadius = DEFAULT_TURN_RADIUS;
        m_turnSensitivity = DEFAULT_TURN_SENSITIVITY;
    }
    void LoadContext(const GuidanceContextData& context)
    {
        m_turnRadius = context.machineTurnRadius;
        m_turnSensitivity = context.machineTurnSensitivity;
    }
    void SaveContext(GuidanceContextData& context) const
    {
        context.machineTurnRadius = m_turnRadius;
        context.machineTurnSensitivity = m_turnSensitivity;
    }

private:
    double m_turnRadius = DEFAULT_TURN_RADIUS;
    std::uint8_t m_turnSensitivity = DEFAULT_TURN_SENSITIVITY;
};
