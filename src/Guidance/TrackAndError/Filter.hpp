#pragma once

#include <array>
#include <cstdint>

// A first-order recursive filter y[n] = b0 x[n] + b1 x[n-1] + a1 y[n-1], for
// the 0.2 s sample time of the fixes. As constructed it is a differentiator
// with a first-order roll-off: at low frequencies it gives the rate of change
// of its input per second.
class Filter {
public:
    Filter() = default;
    virtual ~Filter() = default;

    double Step(double x);
    // The bilinear-transform low-pass of the cutoff (without frequency
    // pre-warping); its coefficients replace b0 and a1, b1 stays.
    double LowPass(double cutoffHz, double x);

    double GetB0() const { return m_b0; }
    double GetB1() const { return m_b1; }
    double GetA1() const { return m_a1; }

private:
    void Store(double x, double y);

    double m_b0 = 5.714285714285714;
    double m_b1 = -5.714285714285714;
    double m_a1 = -0.14285714285714285;
    std::array<double, 4> m_inputs{};
    std::array<double, 4> m_outputs{};
    // The slot of the latest sample.
    std::uint8_t m_index = 0;
};
