#include "TrackAndError/Filter.hpp"

namespace {
// 2pi times the 0.2 s sample time over two, the bilinear transform's K per
// hertz of cutoff.
constexpr double kBilinearPerHertz = 0.628318530718;
}  // namespace

double Filter::Step(double x)
{
    const double y = b0 * x + b1 * inputs[index] + a1 * outputs[index];
    Store(x, y);
    return y;
}

double Filter::LowPass(double cutoffHz, double x)
{
    const double k = cutoffHz * kBilinearPerHertz;
    b0 = k / (1.0 + k);
    a1 = -(k - 1.0) / (1.0 + k);
    const double y = b0 * (x + inputs[index]) + a1 * outputs[index];
    Store(x, y);
    return y;
}

void Filter::Store(double x, double y)
{
    index = static_cast<std::uint8_t>((index + 1u) % inputs.size());
    inputs[index] = x;
    outputs[index] = y;
}
