#pragma once

#include <cstdint>

#include "GDRBusinessLogic/GDRBLModeShell.hpp"
#include "GDRBusinessLogic/GuidanceContextData.hpp"

// The business logic's side of the external lightbar, as far as it is built:
// the error filter that a track change resets and the settings it keeps
// across power cycles.
class GDRBLLightBar : public GDRBLModeShell {
public:
    explicit GDRBLLightBar(GDRBusinessLogicTask* task = nullptr)
        : GDRBLModeShell(task, "Business logic Debug Log", "Business logic Periodic data Log")
    {
    }

    // The next error is taken unfiltered.
    void ResetFilter() { m_filterReset = 1; }
    bool IsFilterResetPending() const { return m_filterReset != 0; }
    void HandleTrackData(double, bool) {}
    void SendAllSettings() {}

    void SetDefaults() { Copy(GuidanceContextData(), m_settings); }
    void LoadContext(const GuidanceContextData& context) { Copy(context, m_settings); }
    void SaveContext(GuidanceContextData& context) const { Copy(m_settings, context); }

private:
    static void Copy(const GuidanceContextData& from, GuidanceContextData& to)
    {
        to.accuracyBarStepSize = from.accuracyBarStepSize;
        to.lightbarSteerStyle = from.lightbarSteerStyle;
        to.lightbarDayBalance = from.lightbarDayBalance;
        to.lightbarNightBalance = from.lightbarNightBalance;
        to.lightbarEnabled = from.lightbarEnabled;
        to.lightbarOrientation = from.lightbarOrientation;
    }

    std::uint8_t m_filterReset = 0;
    GuidanceContextData m_settings;
};
