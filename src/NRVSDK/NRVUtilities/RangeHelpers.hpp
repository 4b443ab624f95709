#pragma once

#include <cstdint>

// Brings an angle-like value into [low, high] by whole periods (high - low);
// the bounds themselves are kept. low must be below high.
void WrapDoubleIntoRange(double& value, double low, double high);

// Maps value, clamped to [bottom, top], linearly onto [outMin, outMax] (for
// display scales); 0 unless top > bottom and outMin < outMax.
std::uint16_t ScaleToUnsignedRange(double value, double top, double bottom, std::uint16_t outMax,
                                   std::uint16_t outMin);
