#pragma once

// The curve code's constants: pi to twelve significant digits (not the full
// double value), so that headings agree with recorded data to the last bit.
namespace curve {

constexpr double kPi = 3.14159265359;
constexpr double kHalfPi = 1.570796326795;
constexpr double kThreeHalfPi = 4.712388980385;
constexpr double kTwoPi = 6.28318530718;
constexpr double kDegreesPerRadian = 57.29577951307855;

}  // namespace curve
