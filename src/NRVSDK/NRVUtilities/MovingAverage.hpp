#pragma once

#include "NRVUtilities/CircularBuffer.hpp"

// The latest samples with their running sum.
class MovingAverage : public CircularBuffer {
public:
    MovingAverage() = default;
    explicit MovingAverage(std::uint32_t capacity) : CircularBuffer(capacity) {}
    ~MovingAverage() override = default;

    int Add(double sample) override;
    int RemoveAt(std::uint32_t index) override;
    int Clear() override;

    virtual int Replace(std::uint32_t index, double sample);
    virtual double Average() const;
    // The samples are directions in degrees: the direction of the sum of their
    // unit vectors, 0 to 360, so that 350 and 10 average to 0 and not 180.
    virtual float AverageAngle() const;
    virtual double Minimum() const;
    virtual double Maximum() const;
    virtual double Sum() const { return m_sum; }

private:
    double m_sum = 0.0;
};
