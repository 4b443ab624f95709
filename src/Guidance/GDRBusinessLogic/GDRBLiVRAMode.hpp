#pragma once

#include <cstdint>

#include "GDRBusinessLogic/GDRBLMissionAutomationSettings.hpp"
#include "GDRBusinessLogic/GDRBLModeShell.hpp"
#include "GuidanceData/GuidanceTypes.hpp"

class IPCMessage;

// Headland-turn automation on the business logic's side. It keeps the
// automation settings of the selected machine and implement; until the rest
// is built it stays in state 0 and reports which tracking modes suit it.
class GDRBLiVRAMode : public GDRBLModeShell {
public:
    explicit GDRBLiVRAMode(GDRBusinessLogicTask* task)
        : GDRBLModeShell(task, "Business logic Debug Log iVRA", "Business logic Periodic data Log iVRA")
    {
    }

    void Initialize() { m_missionAutomationSettings.Initialize(); }
    void Start() {}
    void Stop() {}
    void AppsDataIsReadyToUse() {}
    void AppsDataIsNotSafeToUse() {}
    // The setup data root, the current setup data and the automation
    // settings' page events go to the settings; the rest is not built yet.
    void ProcessMessage(const IPCMessage& message);
    template <typename Message>
    void HandleTrackData(const Message&)
    {
    }
    bool HandleTimer(std::uint32_t) { return false; }
    void UpdateAutomation() {}
    void SetGear(std::uint32_t) {}
    void SteeringStateChanged(std::uint32_t) {}
    void TrackingModeChanged(std::uint32_t) {}
    std::uint32_t GetState() const { return 0; }
    bool ModeSuitsAutomation(std::uint32_t mode) const
    {
        return mode == TRACKING_MODE_STRAIGHT_TRACK || mode == TRACKING_MODE_BOUNDARY_TURN;
    }

    GDRBLMissionAutomationSettings& GetMissionAutomationSettings() { return m_missionAutomationSettings; }
    void SetDefaults() { m_missionAutomationSettings.SetDefaults(); }
    void LoadContext(const GuidanceContextData& context) { m_missionAutomationSettings.LoadContext(context); }
    void SaveContext(GuidanceContextData& context) const { m_missionAutomationSettings.SaveContext(context); }

private:
    GDRBLMissionAutomationSettings m_missionAutomationSettings;
};
