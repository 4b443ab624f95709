#pragma once

#include "BDC/BDC_ERID.hpp"
#include "GDRBusinessLogic/GDRBLModeShell.hpp"
#include "GDRBusinessLogic/GuidanceContextData.hpp"

// AB-curve guidance on the business logic's side: the curve in use, kept
// across power cycles.
class GDRBLABCurvesMode : public GDRBLModeShell {
public:
    explicit GDRBLABCurvesMode(GDRBusinessLogicTask* task)
        : GDRBLModeShell(task, "Business logic Debug Log ABCurves", "Business logic Periodic data Log ABCurves")
    {
    }

    void SetDefaults() { m_abCurveId = BDC_ERID(); }
    void LoadContext(const GuidanceContextData& context) { m_abCurveId = context.abCurveId; }
    void SaveContext(GuidanceContextData& context) const { context.abCurveId = m_abCurveId; }
    void Enter() {}
    void HandleNoGPS() {}
    void AppsDataIsNotSafeToUse() {}
    void UpdateTrackSpacing(double) {}
    bool IsRecordingCurve() const { return false; }
    // The current curve: complete and its reference heading (degrees).
    bool IsCurveComplete() const { return false; }
    float GetReferenceHeading() const { return 0.0f; }

private:
    BDC_ERID m_abCurveId;
};
