#pragma once

#include <cstdint>

// The firmware's integer geometry: positions in inches (north first, east
// second), headings in 1/128 degree (46080 a turn, 0 north, clockwise),
// angles for the sine table in tenths of a degree, sine and cosine scaled
// by 1024.

inline constexpr std::int32_t kGeoFullTurn = 46080;
inline constexpr std::int32_t kGeoHalfTurn = 23040;

std::uint32_t GeoDistance(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
// 0 (north) for two equal points, so callers with a degenerate line go on.
std::int32_t GeoHeading(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
// which 0 sine, 1 cosine.
std::int16_t GeoSinCos(std::int32_t angle, int which);
std::int16_t GeoWrapDiff(std::int32_t a, std::int32_t b, std::int32_t half);
void GeoHeadingChange(std::int32_t from, std::int32_t to, std::int32_t* change);
std::int32_t GeoMulQ31(std::int32_t value, std::int32_t fraction);
void GeoSetLatitudeScales(double latitude);

// Set by GeoSetLatitudeScales; never negative.
extern double gInchesPerDegLat;
extern double gInchesPerDegLon;
