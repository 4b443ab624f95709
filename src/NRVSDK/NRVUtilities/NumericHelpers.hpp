#pragma once

#include <cstdint>

// Rounding and tolerant comparisons of floating-point values, and integer
// trigonometry for code that works in tenths of a degree.

// Nearest integer, halves away from zero.
double RoundDouble(double x);
// x toward zero as a 32-bit integer; beyond the range its nearest limit, and
// 0 for a NaN, where a plain conversion is undefined (the device's ARM
// conversion saturates the same way).
std::int32_t SaturatedInt32(double x);
// Rounds x in place to digits decimals (0 to 8) through its decimal text, as
// the value will be shown; 0 and x unchanged for other digits or x >= 1e6.
int RoundToDecimals(double& x, int digits);

bool DoubleEqualsWithin(double a, double b, double tolerance);
bool DoubleLessOrEqualWithin(double a, double b, double tolerance);
bool DoubleGreaterOrEqualWithin(double a, double b, double tolerance);
// Equal, or at most 5 representable values apart. A NaN equals nothing.
bool FloatEquals(float a, float b);
bool DoubleEquals(double a, double b);
// Mixed-precision comparisons are logged: they usually mean a caller lost
// precision by accident.
bool FloatEqualsDouble(float a, double b);
bool DoubleEqualsFloat(double a, float b);

// Sine (cosine when cosine is 1) of an angle in tenths of a degree, times 1024.
std::int32_t IntSinCos(std::int32_t angle, int cosine);
// The same table under the name the map engine's tessellation uses: kind 1
// cosine, any other kind sine.
inline std::int32_t SinCosTenthDegree(std::int32_t angle, int kind) { return IntSinCos(angle, kind == 1 ? 1 : 0); }
// Rotates (x, y) by an angle in tenths of a degree.
void IntRotate(std::int32_t x, std::int32_t y, std::int32_t angle, std::int32_t& xOut, std::int32_t& yOut);
// Bearing from (x1, y1) to (x2, y2) in tenths of a degree, clockwise from +y,
// 0 to 3599; 0 for one and the same point.
std::int32_t IntAtan2(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
// Floor of the square root; 0xFFFF above 0xFFFE0000.
std::uint32_t IntSqrt(std::uint32_t n);

void ByteSwap32(std::uint32_t& word);
