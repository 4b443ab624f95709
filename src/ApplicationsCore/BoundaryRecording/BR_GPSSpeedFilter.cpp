/*
 * Queues moving fixes in arrival order, and puts the fix held from standstill ahead of the first
 * moving one.
 */
#include "BoundaryRecording/BR_GPSSpeedFilter.hpp"

namespace {

// Anything above the receiver's single-precision "zero" counts as moving.
constexpr double kStandingSpeed = double(1e-6f);

}  // namespace

BR_GPSSpeedFilter::BR_GPSSpeedFilter() { held.Invalidate(); }

BR_GPSSpeedFilter::~BR_GPSSpeedFilter() = default;

void BR_GPSSpeedFilter::Reset() { armed = true; }

void BR_GPSSpeedFilter::AddPosition(const GPSPosition& position, double speed)
{
    if (!position.IsLatLonSet())
        return;
    if (speed > kStandingSpeed) {
        if (held.IsValidFlag()) {
            float heading = 0.0f;
            if (!position.GetHeading(heading))
                heading = 0.0f;
            // The held fix was taken at a standstill, so it gets the first moving fix's heading,
            // or 0 when that has none.
            held.SetHeading(heading);
            queue.push_back(held);
            held.Invalidate();
        }
        queue.push_back(position);
    } else if (armed) {
        held = position;
    }
    // Any fix with a position disarms, moving or not.
    armed = false;
}

GPSPosition BR_GPSSpeedFilter::PopFront()
{
    GPSPosition front;
    front.Invalidate();
    if (queue.empty())
        return front;
    front = queue.front();
    queue.pop_front();
    return front;
}
