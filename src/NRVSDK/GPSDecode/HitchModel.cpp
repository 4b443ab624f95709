#include "GPSDecode/HitchModel.hpp"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kBlendFloorPercent = 10.0;
constexpr double kBlendDistanceMm = 6096.0;
constexpr double kStepSeconds = 0.2;

double Length(const GPSConfigPoint& p)
{
    return 10.0 * std::sqrt(p.Lateral * p.Lateral + p.Inline * p.Inline);
}
} // namespace

double GpsBlendWeight(double receiverInlineCm)
{
    double w = 1.0;
    const double ahead = -receiverInlineCm;
    const double span = kBlendDistanceMm * 0.1;
    if (ahead > 0.0 && ahead <= span)
        w = ahead / span;
    else if (ahead <= 0.0)
        w = 0.0;
    const double floor = kBlendFloorPercent * 0.01;
    return floor + (1.0 - floor) * (1.0 - w);
}

void GpsComputeImplementModels(const MachineConfigurationMessage& config,
                               ImplementModel (&models)[GPS_CONFIG_IMPLEMENTS])
{
    models[0].HitchLength = Length(config.Connection);
    for (std::uint32_t i = 1; i < GPS_CONFIG_IMPLEMENTS; ++i)
        models[i].HitchLength = Length(config.Implements[i - 1].RearConnection);
    for (std::uint32_t i = 0; i < GPS_CONFIG_IMPLEMENTS; ++i) {
        const GPSImplementConfiguration& c = config.Implements[i];
        ImplementModel& m = models[i];
        m.TongueLength = Length(c.FrontConnection);
        const double denominator = c.FrontConnection.Inline - c.Receiver.Inline;
        m.FixedReceiverAngle = denominator != 0.0
                                   ? std::atan((c.FrontConnection.Lateral - c.Receiver.Lateral) / denominator)
                                   : 0.0;
        m.BlendWeight = GpsBlendWeight(c.Receiver.Inline);
    }
}

double GpsPredictHitchAngle(ImplementModel& model, bool reversing, double yawRate, double speedMmPerSecond)
{
    double& theta = model.PredictedHitchAngle;
    if (reversing) {
        theta = 0.0;
        return theta;
    }
    const double l1 = model.HitchLength;
    const double l2 = model.TongueLength;
    if (l2 > 0.0)
        theta += kStepSeconds *
                 (yawRate * (1.0 + l1 * std::cos(theta) / l2) - speedMmPerSecond * std::sin(theta) / l2);
    theta = std::clamp(theta, -GPS_HITCH_ANGLE_LIMIT, GPS_HITCH_ANGLE_LIMIT);
    return theta;
}
