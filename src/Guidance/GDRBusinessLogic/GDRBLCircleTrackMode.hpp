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

    void SetDefaults() { m_circleId = BDC_ERID(); }
    void LoadContext(const GuidanceContextData& context) { m_circleId = context.circleId; }
    void SaveContext(GuidanceContextData& context) const { context.circleId = m_circleId; }
    void Enter() {}
    void HandleNoGPS() {}
    void AppsDataIsNotSafeToUse() {}
    bool IsDefiningCircle() const { return false; }
    CircleMaster& GetMaster() { return m_master; }

private:
    CircleMaster m_master;
    BDC_ERID m_circleId;
};
