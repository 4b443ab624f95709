#include "GPSDecode/LowPassFilter.hpp"

#include <cmath>

double LowPassFilter::Filter(double cutoffHz, double x)
{
    if (cutoffHz != m_cutoff) {
        m_cutoff = cutoffHz;
        // pi x cutoff x 0.2 s
        const double t = std::tan(0.628318530718 * cutoffHz);
        m_a = (1.0 - t) / (1.0 + t);
        m_k = t / (1.0 + t);
    }
    const double y = m_k * (m_previousInput + x) + m_a * m_previousOutput;
    m_previousOutput = y;
    m_previousInput = x;
    return y;
}

void LowPassFilter::Reset()
{
    m_previousInput = 0.0;
    m_previousOutput = 0.0;
}
