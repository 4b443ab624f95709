#pragma once

// First-order low-pass for a signal sampled every 0.2 s (bilinear rule); the
// coefficients follow the cutoff given at each call.
class LowPassFilter {
public:
    virtual ~LowPassFilter() = default;
    double Filter(double cutoffHz, double x);
    void Reset();

private:
    double m_cutoff = -1.0;
    double m_a = 1.0;
    double m_k = 1.0;
    double m_previousInput = 0.0;
    double m_previousOutput = 0.0;
};
