#pragma once

#include <cstdint>

#include "GDRBusinessLogic/GDRBLModeShell.hpp"
#include "GuidanceData/GuidanceTypes.hpp"

// Headland-turn automation on the business logic's side. Until it is built it
// stays in state 0 and reports which tracking modes suit it.
class GDRBLiVRAMode : public GDRBLModeShell {
public:
    explicit GDRBLiVRAMode(GDRBusinessLogicTask* task)
        : GDRBLModeShell(task, "Business logic Debug Log iVRA", "Business logic Periodic data Log iVRA")
    {
    }

    void Initialize() {}
    void Start() {}
    void Stop() {}
    void AppsDataIsReadyToUse() {}
    void AppsDataIsNotSafeToUse() {}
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
};
