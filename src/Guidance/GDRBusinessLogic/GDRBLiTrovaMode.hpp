#pragma once

#include <cstdint>

#include "GDRBusinessLogic/GDRBLModeShell.hpp"
#include "GDRBusinessLogic/GuidanceContextData.hpp"

// Implement guidance on the business logic's side: its settings, kept across
// power cycles, and whether it holds the implement engaged.
class GDRBLiTrovaMode : public GDRBLModeShell {
public:
    explicit GDRBLiTrovaMode(GDRBusinessLogicTask* task)
        : GDRBLModeShell(task, "Business logic Debug Log", "Business logic Periodic data Log")
    {
    }

    void Start() {}
    void SetDefaults() { Copy(GuidanceContextData(), *this); }
    void LoadContext(const GuidanceContextData& context) { Copy(context, *this); }
    void SaveContext(GuidanceContextData& context) const
    {
        context.steerLimitationState = m_steerLimitationState;
        context.steerLimitationValue = m_steerLimitationValue;
        context.slopeCompensationState = m_slopeCompensationState;
        context.slopeCompensationValue = m_slopeCompensationValue;
        context.implementControlIGain = m_iGain;
        context.implementControlPGain = m_pGain;
    }
    void PublishSettings(std::uint32_t) {}
    bool IsEngaged() const { return false; }
    void Disengage() {}

private:
    static void Copy(const GuidanceContextData& from, GDRBLiTrovaMode& to)
    {
        to.m_steerLimitationState = from.steerLimitationState;
        to.m_steerLimitationValue = from.steerLimitationValue;
        to.m_slopeCompensationState = from.slopeCompensationState;
        to.m_slopeCompensationValue = from.slopeCompensationValue;
        to.m_iGain = from.implementControlIGain;
        to.m_pGain = from.implementControlPGain;
    }

    std::uint8_t m_steerLimitationState = 0;
    double m_steerLimitationValue = 101.6;
    std::uint8_t m_slopeCompensationState = 0;
    double m_slopeCompensationValue = 0.0;
    std::uint32_t m_iGain = 20;
    std::uint32_t m_pGain = 0;
};
