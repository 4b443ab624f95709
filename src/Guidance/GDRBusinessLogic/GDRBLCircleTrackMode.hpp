#pragma once

#include "BDC/BDC_ERID.hpp"
#include "GDRBusinessLogic/GDRBLModeShell.hpp"
#include "GDRBusinessLogic/GuidanceContextData.hpp"
#include "GuidanceData/CircleMaster.hpp"

// Circle guidance on the business logic's side: its circle master and the
// circle in use, kept across power cycles.
class GDRBLCircleTrackMode : public GDRBLModeShell {
public:
    explicit GDRBLCircleTrackMode(GDRBusinessLogicTask* task)
        : GDRBLModeShell(task, "Business logic Debug Log Circle Mode", "Business logic Periodic data Log Circle Mode")
    {
    }

    void SetDefaults() { circleId = BDC_ERID(); }
    void LoadContext(const GuidanceContextData& context) { circleId = context.circleId; }
    void SaveContext(GuidanceContextData& context) const { context.circleId = circleId; }
    void Enter() {}
    void HandleNoGPS() {}
    void AppsDataIsNotSafeToUse() {}
    bool IsDefiningCircle() const { return false; }
    CircleMaster& GetMaster() { return master; }

private:
    CircleMaster master;
    BDC_ERID circleId;
};
