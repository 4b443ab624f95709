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
        context.steerLimitationState = steerLimitationState;
        context.steerLimitationValue = steerLimitationValue;
        context.slopeCompensationState = slopeCompensationState;
        context.slopeCompensationValue = slopeCompensationValue;
        context.implementControlIGain = iGain;
        context.implementControlPGain = pGain;
    }
    void PublishSettings(std::uint32_t) {}
    bool IsEngaged() const { return false; }
    void Disengage() {}

private:
    static void Copy(const GuidanceContextData& from, GDRBLiTrovaMode& to)
    {
        to.steerLimitationState = from.steerLimitationState;
        to.steerLimitationValue = from.steerLimitationValue;
        to.slopeCompensationState = from.slopeCompensationState;
        to.slopeCompensationValue = from.slopeCompensationValue;
        to.iGain = from.implementControlIGain;
        to.pGain = from.implementControlPGain;
    }

    std::uint8_t steerLimitationState = 0;
    double steerLimitationValue = 101.6;
    std::uint8_t slopeCompensationState = 0;
    double slopeCompensationValue = 0.0;
    std::uint32_t iGain = 20;
    std::uint32_t pGain = 0;
};
