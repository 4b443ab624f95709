#pragma once

#include <cstdint>

#include "TrackAndError/Filter.hpp"

class GPSPosition;

// The rig of a towed implement (GPS receiver, hitch, implement control point)
// as the implement guidance mode sees it once per fix: the machine's yaw rate
// from successive headings, the steady-state articulation angle and the
// implement's position, how far the implement runs inside or outside the
// machine's path on a curve, and a proportional-integral controller with five
// states that turns the machine's errors into a steering correction for the
// implement. Lengths in millimetres, speeds in millimetres per second,
// headings compass degrees. Runs in the track-and-error thread only; logs go
// to "T&E Periodic".
class ImplementOffset {
public:
    ImplementOffset() = default;
    virtual ~ImplementOffset() = default;

    // The machine's inline connection-point and receiver offsets.
    void SetMachineOffsets(double connectionOffset, double receiverOffset);
    // The implement's inline and lateral control-point offsets; a lateral
    // offset of type 2 lies on the other side and is negated.
    void SetImplementOffsets(double inlineOffset, double lateralOffset, std::uint8_t lateralType);
    void SetImplementReceiverOffsets(double inlineOffset, double lateralOffset, std::uint8_t lateralType);
    // Kept for the mode; nothing here uses them.
    void SetMachineYawRate(double value) { m_machineYawRate = value; }
    void SetSlopeCompensationValue(double value) { m_slopeCompensation = value; }
    void SetProportionalGain(std::uint32_t gain) { m_pGainSetting = gain; }
    void SetIntegralGain(std::uint32_t gain) { m_iGainSetting = gain; }
    // 1 when the controller is to act.
    void SetControllerEnabled(std::uint8_t enabled) { m_controllerEnabled = enabled; }

    float GetIntegratorValue() const { return static_cast<float>(m_integrator); }
    std::uint8_t GetControllerState() const { return m_controllerState; }
    std::uint8_t GetProportionalGain() const { return static_cast<std::uint8_t>(m_pGain); }
    std::uint8_t GetIntegralGain() const { return static_cast<std::uint8_t>(m_iGain); }
    bool IsSaturated() const { return m_saturated; }
    void ResetIntegrator() { m_integrator = 0.0; }

    double GetArticulationAngle() const { return m_articulationAngle; }  // radians
    double GetFilteredYawRate() const { return m_filteredYawRate; }      // degrees per second
    double GetLateralOffset() const { return m_lateralOffset; }
    bool IsOffsetSettled() const { return m_offsetSettled; }
    double GetHitchInlineOffset() const { return m_hitchInlineOffset; }
    // As set, after the side of the machine was applied.
    double GetImplementLateralOffset() const { return m_implementLateralOffset; }
    double GetImplementReceiverLateralOffset() const { return m_implementReceiverLateral; }

    // Once per fix: yaw rate, articulation (above 138.9 mm/s) and the
    // implement's position with its heading. False, and "Failed to Calculate
    // Implement Position" logged, when the machine position lacks what the
    // hitch point needs or the implement point cannot be formed.
    bool CalculateImplementPosition(const GPSPosition& machine, float heading, double speed, GPSPosition& implement);
    // Degrees per second. A jump of 20 degrees or more between two fixes is
    // not a turn and leaves the filters alone.
    double UpdateYawRate(float heading);
    // Solves R sin u = ICP + MCP cos u for the articulation u and smooths it
    // over the distance travelled. False for a radius or implement arm of 0.
    bool EstimateArticulationAngle(double radius, double speed);

    // The correction for the implement's cross-track error; see the source
    // for the five states.
    void RunSteeringController(double crossTrackError, double& correction, double speed, double lowerLimit,
                               double upperLimit, double headingError, double curveValue,
                               double implementHeadingError, double implementCrossTrackError);

    // Moves the implement receiver's position to the implement's control
    // point. False when the machine position or the receiver position is not
    // set.
    bool ComputeImplementFromReceiver(const GPSPosition& machine, GPSPosition& receiver);

    bool ComputeSteadyStateOffset(double radius, double& angle);
    bool ComputeGeometricOffset(double radius);
    void FilterOffset(double distance, float heading, double& east, double& north, double gain);
    void ResetOffset();
    void ComputeImplementVector(float heading, double angle, double& east, double& north) const;
    void ComputeRigVector(float heading, double& east, double& north) const;
    // Points to insert over the distance, one per half implement arm, at
    // most 10; 0 when the quotient is negative or not finite.
    std::uint32_t GetInsertPointCount(double distance) const;

private:
    bool HitchPoint(const GPSPosition& machine, double heading, GPSPosition& hitch) const;

    double m_machineConnectionOffset = 0.0;  // MCP
    double m_implementArm = 0.0;             // ICP
    double m_solverRadius = 0.0;
    double m_lateralOffset = 0.0;
    double m_radius = 0.0;
    double m_machineReceiverOffset = 0.0;   // MRI
    double m_implementLateralOffset = 0.0;  // LCP
    bool m_offsetSettled = false;

    double m_previousHeading = 0.0;  // continuous: never wrapped
    double m_yawRate = 0.0;          // radians per second
    double m_filteredYawRate = 0.0;  // degrees per second

    double m_implementReceiverInline = 0.0;
    double m_implementReceiverLateral = 0.0;

    std::uint32_t m_pGainSetting = 0;
    std::uint32_t m_iGainSetting = 0;
    double m_integrator = 0.0;
    bool m_saturated = false;
    double m_machineYawRate = 0.0;
    double m_slopeCompensation = 0.0;

    double m_articulationAngle = 0.0;  // radians
    std::uint8_t m_controllerEnabled = 0;
    bool m_wasEnabled = false;
    bool m_integratorActive = false;

    Filter m_headingRateFilter;
    Filter m_yawRateFilter;

    std::uint32_t m_pGain = 0;
    std::uint32_t m_iGain = 0;
    bool m_holdIntegrator = false;
    double m_filteredOffset = 0.0;
    double m_previousOffset = 0.0;
    double m_smoothedArticulation = 0.0;

    std::uint8_t m_controllerState = 0;
    bool m_acquiring = true;
    bool m_integratorActivated = false;
    std::uint8_t m_settleCounter = 0;

    double m_hitchInlineOffset = 0.0;
};
