#include "TrackAndError/Filter.hpp"

namespace {
// 2pi times the 0.2 s sample time over two, the bilinear transform's K per
// hertz of cutoff.
constexpr double kBilinearPerHertz = 0.628318530718;
}  // namespace

double Filter::Step(double x)
{
    const double y = m_b0 * x + m_b1 * m_inputs[m_index] + m_a1 * m_outputs[m_index];
    Store(x, y);
    return y;
}

double Filter::LowPass(double cutoffHz, double x)
{
    const double k = cutoffHz * kBilinearPerHertz;
    m_b0 = k / (1.0 + k);
    m_a1 = -(k - 1.0) / (1.0 + k);
    const double y = m_b0 * (x + m_inputs[m_index]) + m_a1 * m_outputs[m_index];
    Store(x, y);
    return y;
}

void Filter::Store(double x, double y)
{
    m_index = static_cast<std::uint8_t>((m_index + 1u) % m_inputs.size());
    m_inputs[m_index] = x;
    m_outputs[m_index] = y;
}
