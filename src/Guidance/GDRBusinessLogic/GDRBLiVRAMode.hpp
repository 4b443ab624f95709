#pragma once

#include <cstdint>

#include "GDRBusinessLogic/GDRBLMissionAutomationSettings.hpp"
#include "GDRBusinessLogic/GDRBLModeShell.hpp"
#include "GDRBusinessLogic/SequenceManager.hpp"
#include "GuidanceData/GuidanceTypes.hpp"

class IPCMessage;

// Headland-turn automation on the business logic's side. It keeps the
// automation settings of the selected machine and implement and the headland
// sequences; until the rest is built it stays in state 0 and reports which
// tracking modes suit it.
class GDRBLiVRAMode : public GDRBLModeShell {
public:
    explicit GDRBLiVRAMode(GDRBusinessLogicTask* task)
        : GDRBLModeShell(task, "Business logic Debug Log iVRA", "Business logic Periodic data Log iVRA")
    {
    }

    void Initialize()
    {
        m_missionAutomationSettings.Initialize();
        m_sequenceManager.Initialize();
    }
    void Start() {}
    void Stop() {}
    void AppsDataIsReadyToUse() {}
    void AppsDataIsNotSafeToUse() { m_sequenceManager.AppsDataIsNotSafeToUse(); }
    // The setup data root, the current setup data and the automation
    // settings' page events go to the settings; the setup data root, the
    // sequences' page events, the tractor's reports and the track data to the
    // sequences; the rest is not built yet.
    void ProcessMessage(const IPCMessage& message);
    template <typename Message>
    void HandleTrackData(const Message&)
    {
    }
    bool HandleTimer(std::uint32_t timerId) { return m_sequenceManager.HandleTimer(timerId); }
    void UpdateAutomation() {}
    void SetGear(std::uint32_t gear) { m_sequenceManager.SetGear(gear); }
    void SteeringStateChanged(std::uint32_t) {}
    void TrackingModeChanged(std::uint32_t) {}
    std::uint32_t GetState() const { return 0; }
    bool ModeSuitsAutomation(std::uint32_t mode) const
    {
        return mode == TRACKING_MODE_STRAIGHT_TRACK || mode == TRACKING_MODE_BOUNDARY_TURN;
    }

    GDRBLMissionAutomationSettings& GetMissionAutomationSettings() { return m_missionAutomationSettings; }
    SequenceManager& GetSequenceManager() { return m_sequenceManager; }
    void SetDefaults() { m_missionAutomationSettings.SetDefaults(); }
    void LoadContext(const GuidanceContextData& context) { m_missionAutomationSettings.LoadContext(context); }
    void SaveContext(GuidanceContextData& context) const { m_missionAutomationSettings.SaveContext(context); }

private:
    SequenceManager m_sequenceManager;
    GDRBLMissionAutomationSettings m_missionAutomationSettings;
};
