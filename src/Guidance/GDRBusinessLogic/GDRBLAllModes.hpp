#pragma once

#include <cstdint>

// The logic common to every tracking mode, as far as the task's senders reach
// it so far: the steering gain the steering unit last reported.
class GDRBLAllModes {
public:
    static constexpr std::uint32_t NO_STEERING_GAIN = 0xFFFF;

    virtual ~GDRBLAllModes() = default;
    std::uint32_t GetSteeringGain() const { return m_steeringGain; }
    void SetSteeringGain(std::uint32_t gain) { m_steeringGain = gain; }

private:
    std::uint32_t m_steeringGain = NO_STEERING_GAIN;
};
