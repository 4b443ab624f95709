#pragma once

#include <cstdint>

#include "GDRBusinessLogic/GDRBLModeShell.hpp"
#include "GDRBusinessLogic/GuidanceContextData.hpp"

class IPCMessage;

// Implement guidance on the business logic's side: the operator's settings
// of the implement's own steering, kept across power cycles and passed to
// track and error, and switching implement guidance off when the implement
// selection goes or the implement's receiver appears (later, while the
// steering is engaged).
class GDRBLiTrovaMode : public GDRBLModeShell {
public:
    explicit GDRBLiTrovaMode(GDRBusinessLogicTask* task)
        : GDRBLModeShell(task, "Business logic Debug Log iTrova", "Business logic Periodic data Log iTrova")
    {
    }

    void Start();
    void HandleUIEvent(const IPCMessage& message);
    void ProcessMessage(const IPCMessage& message);
    // The six settings to track and error and to the pages.
    void SendAllSettings();
    void PublishSettings(std::uint32_t) { SendAllSettings(); }
    void SetDefaults();
    void LoadContext(const GuidanceContextData& context);
    void SaveContext(GuidanceContextData& context) const;
    // Whether a switch-off waits for the steering to leave the engaged state.
    bool IsSwitchOffDeferred() const { return m_switchOffDeferred != 0; }
    void HandleSelectionRemoved();

    std::uint8_t GetSteerLimitationState() const { return m_steerLimitationState; }
    double GetSteerLimitationValue() const { return m_steerLimitationValue; }
    std::uint8_t GetSlopeCompensationState() const { return m_slopeCompensationState; }
    double GetSlopeCompensationValue() const { return m_slopeCompensationValue; }
    std::uint32_t GetIGain() const { return m_iGain; }
    std::uint32_t GetPGain() const { return m_pGain; }

private:
    void TurnImplementGuidanceOff();
    void HandleReceiverAvailability(std::uint8_t available);
    // A double of the page that is a number; others are refused and logged.
    bool TakeDouble(const IPCMessage& message, const char* what, double& into);

    std::uint8_t m_steerLimitationState = 0;
    double m_steerLimitationValue = 101.6;
    std::uint8_t m_slopeCompensationState = 1;
    double m_slopeCompensationValue = 0.0;
    std::uint32_t m_iGain = 20;
    std::uint32_t m_pGain = 0;
    std::uint32_t m_implementGuidanceState = 0;
    std::uint8_t m_receiverAvailable = 0;
    std::uint8_t m_switchOffDeferred = 0;
};
