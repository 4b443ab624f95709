#pragma once

#include "BDC/BDC_ERID.hpp"
#include "GDRBusinessLogic/GDRBLModeShell.hpp"
#include "GDRBusinessLogic/GuidanceContextData.hpp"
#include "GuidanceData/ABLineMaster.hpp"

// Straight (AB line) guidance on the business logic's side: its AB line master
// and the line in use, kept across power cycles.
class GDRBLStraightTrackMode : public GDRBLModeShell {
public:
    explicit GDRBLStraightTrackMode(GDRBusinessLogicTask* task)
        : GDRBLModeShell(task, "Business logic Debug Log Straight Mode", "Business logic Periodic data Log Straight Mode")
    {
    }

    void SetDefaults() { abLineId = BDC_ERID(); }
    void LoadContext(const GuidanceContextData& context) { abLineId = context.abLineId; }
    void SaveContext(GuidanceContextData& context) const { context.abLineId = abLineId; }
    void Enter() {}
    void HandleNoGPS() {}
    void HandleTrackData(double, double) {}
    void AppsDataIsNotSafeToUse() {}
    bool IsDefiningLine() const { return false; }
    ABLineMaster& GetMaster() { return master; }

private:
    ABLineMaster master;
    BDC_ERID abLineId;
};
