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
    void SetMachineYawRate(double value) { machineYawRate = value; }
    void SetSlopeCompensationValue(double value) { slopeCompensation = value; }
    void SetProportionalGain(std::uint32_t gain) { pGainSetting = gain; }
    void SetIntegralGain(std::uint32_t gain) { iGainSetting = gain; }
    // 1 when the controller is to act.
    void SetControllerEnabled(std::uint8_t enabled) { controllerEnabled = enabled; }

    float GetIntegratorValue() const { return static_cast<float>(integrator); }
    std::uint8_t GetControllerState() const { return controllerState; }
    std::uint8_t GetProportionalGain() const { return static_cast<std::uint8_t>(pGain); }
    std::uint8_t GetIntegralGain() const { return static_cast<std::uint8_t>(iGain); }
    bool IsSaturated() const { return saturated; }
    void ResetIntegrator() { integrator = 0.0; }

    double GetArticulationAngle() const { return articulationAngle; }  // radians
    double GetFilteredYawRate() const { return filteredYawRate; }      // degrees per second
    double GetLateralOffset() const { return lateralOffset; }
    bool IsOffsetSettled() const { return offsetSettled; }
    double GetHitchInlineOffset() const { return hitchInlineOffset; }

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

    double machineConnectionOffset = 0.0;  // MCP
    double implementArm = 0.0;             // ICP
    double solverRadius = 0.0;
    double lateralOffset = 0.0;
    double radius = 0.0;
    double machineReceiverOffset = 0.0;   // MRI
    double implementLateralOffset = 0.0;  // LCP
    bool offsetSettled = false;

    double previousHeading = 0.0;  // continuous: never wrapped
    double yawRate = 0.0;          // radians per second
    double filteredYawRate = 0.0;  // degrees per second

    double implementReceiverInline = 0.0;
    double implementReceiverLateral = 0.0;

    std::uint32_t pGainSetting = 0;
    std::uint32_t iGainSetting = 0;
    double integrator = 0.0;
    bool saturated = false;
    double machineYawRate = 0.0;
    double slopeCompensation = 0.0;

    double articulationAngle = 0.0;  // radians
    std::uint8_t controllerEnabled = 0;
    bool wasEnabled = false;
    bool integratorActive = false;

    Filter headingRateFilter;
    Filter yawRateFilter;

    std::uint32_t pGain = 0;
    std::uint32_t iGain = 0;
    bool holdIntegrator = false;
    double filteredOffset = 0.0;
    double previousOffset = 0.0;
    double smoothedArticulation = 0.0;

    std::uint8_t controllerState = 0;
    bool acquiring = true;
    bool integratorActivated = false;
    std::uint8_t settleCounter = 0;

    double hitchInlineOffset = 0.0;
};
