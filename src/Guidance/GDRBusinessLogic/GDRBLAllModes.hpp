#pragma once

#include <cstdint>

#include "GDRBusinessLogic/GDRBLModeShell.hpp"
#include "GDRBusinessLogic/GuidanceContextData.hpp"

// The logic common to every tracking mode, as far as it is built: the steering
// gain the steering unit last reported, the turn predictor state and the
// settings it keeps across power cycles.
class GDRBLAllModes : public GDRBLModeShell {
public:
    static constexpr std::uint32_t NO_STEERING_GAIN = 0xFFFF;

    explicit GDRBLAllModes(GDRBusinessLogicTask* task = nullptr)
        : GDRBLModeShell(task, "Business logic Debug Common Log", "Business logic Common Periodic data Log")
    {
    }

    std::uint32_t GetSteeringGain() const { return m_steeringGain; }
    void SetSteeringGain(std::uint32_t gain) { m_steeringGain = gain; }

    void Start() {}
    void Stop() {}
    void HandleNoSteeringUnit() {}
    void ClearFaultLatches() {}
    void UpdateSteeringFaults() {}
    std::uint32_t GetShiftState() const { return m_settings.shiftState; }
    void SetShiftState(std::uint32_t state) { m_settings.shiftState = state; }
    bool IsHeadlandAlertOn() const { return false; }
    bool HasSteeringCapabilities() const { return false; }
    bool IsTurnPredictorEnabled() const { return m_settings.turnPredictorEnabled != 0; }
    void SetTurnPredictorEnabledState(std::uint8_t state) { m_settings.turnPredictorEnabled = state; }
    void RestoreTurnPredictorState(std::uint8_t) {}
    void PublishSettings() {}

    // The fields of the context record it owns.
    void SetDefaults() { Copy(GuidanceContextData(), m_settings); }
    void LoadContext(const GuidanceContextData& context) { Copy(context, m_settings); }
    void SaveContext(GuidanceContextData& context) const { Copy(m_settings, context); }

private:
    static void Copy(const GuidanceContextData& from, GuidanceContextData& to)
    {
        to.smallShiftValue = from.smallShiftValue;
        to.largeShiftValue = from.largeShiftValue;
        to.largeShiftFlag = from.largeShiftFlag;
        to.shiftState = from.shiftState;
        to.turningViewEnabled = from.turningViewEnabled;
        to.zoomLevel = from.zoomLevel;
        to.trackingTonesEnabled = from.trackingTonesEnabled;
        to.trackingTonesMinimum = from.trackingTonesMinimum;
        to.trackingTonesMaximum = from.trackingTonesMaximum;
        to.leadCompensation = from.leadCompensation;
        to.deactivationMessageEnabled = from.deactivationMessageEnabled;
        to.turnPredictorEnabled = from.turnPredictorEnabled;
        to.smoothTightTurns = from.smoothTightTurns;
        to.turnRadius = from.turnRadius;
        to.headingArrowEnabled = from.headingArrowEnabled;
    }

    std::uint32_t m_steeringGain = NO_STEERING_GAIN;
    // Only its own fields are used.
    GuidanceContextData m_settings;
};
