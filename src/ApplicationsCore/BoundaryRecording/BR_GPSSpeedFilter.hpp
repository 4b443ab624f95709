#pragma once

#include <deque>

#include "GPSDataObject/GPSPosition.hpp"

// Drops the fixes a standing machine gives, which would only scatter points
// around one place, but keeps the first fix after Reset: the recording
// starts where the machine stood, with the heading it drives off in.
class BR_GPSSpeedFilter {
public:
    BR_GPSSpeedFilter();
    virtual ~BR_GPSSpeedFilter();

    // Arms the filter; positions already queued stay.
    void Reset();
    // speed: the receiver's ground speed.
    void AddPosition(const GPSPosition& position, double speed);
    bool HasPositions() const { return !queue.empty(); }
    // The oldest queued position; not valid when there is none.
    GPSPosition PopFront();

private:
    std::deque<GPSPosition> queue;
    GPSPosition held;
    bool armed = false;
};
