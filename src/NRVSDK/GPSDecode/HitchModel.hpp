#pragma once

#include "GPSDecode/GPSDecodeMessages.hpp"

#include <cstdint>

// The geometry of one towed implement behind its hitch and the state of its
// hitch-angle estimate.
struct ImplementModel {
    double FixedReceiverAngle = 0.0; // radians
    double PredictedHitchAngle = 0.0;
    double MeasuredHitchAngle = 0.0;
    double HitchLength = 0.0;  // mm, hitch to the axle it swings about
    double TongueLength = 0.0; // mm, hitch to the implement's control point
    double BlendWeight = 1.0;  // 0.1 to 1.0
};

constexpr double GPS_HITCH_ANGLE_LIMIT = 1.3962634015955555; // 80 degrees

// Weight of a new measured hitch angle: an implement receiver ahead of the
// implement's control point swings with the hitch, so the further ahead it
// sits (up to 609.6 cm) the more its measurement is smoothed.
double GpsBlendWeight(double receiverInlineCm);

// The models of the three implements from a configuration.
void GpsComputeImplementModels(const MachineConfigurationMessage& config,
                               ImplementModel (&models)[GPS_CONFIG_IMPLEMENTS]);

// One 0.2 s step of the kinematic hitch-angle prediction: yaw rate in rad/s,
// speed in mm/s (negative in reverse). Restarts at 0 in reverse, where the
// model does not hold; clamped to +-80 degrees.
double GpsPredictHitchAngle(ImplementModel& model, bool reversing, double yawRate, double speedMmPerSecond);
