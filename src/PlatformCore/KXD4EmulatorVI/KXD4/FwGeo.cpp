#include "KXD4/FwGeo.hpp"

#include <array>
#include <cmath>
#include <cstdlib>

double gInchesPerDegLat = 0.0;
double gInchesPerDegLon = 0.0;

namespace {

// 1024 sin(i degrees), i = 0..90, and a guard entry for interpolation at 90.
constexpr std::array<std::int16_t, 92> kSine = {
    0,    18,   36,   54,   71,   89,   107,  125,  143,  160,  178,  195,  213,  230,  248,  265,
    282,  299,  316,  333,  350,  367,  384,  400,  416,  433,  449,  465,  481,  496,  512,  527,
    543,  558,  573,  587,  602,  616,  630,  644,  658,  672,  685,  698,  711,  724,  737,  749,
    761,  773,  784,  796,  807,  818,  828,  839,  849,  859,  868,  878,  887,  896,  904,  912,
    920,  928,  935,  943,  949,  956,  962,  968,  974,  979,  984,  989,  994,  998,  1002, 1005,
    1008, 1011, 1014, 1016, 1018, 1020, 1022, 1023, 1023, 1024, 1024, 1024};

// 128 (90 - atan(i / 128) degrees), i = 0..128.
constexpr std::array<std::int16_t, 129> kArcTan = {
    11520, 11463, 11405, 11348, 11291, 11234, 11176, 11119, 11062, 11005, 10948, 10891, 10834, 10778, 10721, 10664,
    10608, 10552, 10495, 10439, 10383, 10327, 10272, 10216, 10161, 10105, 10050, 9995, 9941, 9886, 9832, 9777,
    9723, 9670, 9616, 9562, 9509, 9456, 9404, 9351, 9299, 9247, 9195, 9143, 9092, 9041, 8990, 8939,
    8889, 8839, 8789, 8739, 8690, 8641, 8592, 8544, 8495, 8447, 8400, 8352, 8305, 8258, 8212, 8166,
    8120, 8074, 8029, 7983, 7939, 7894, 7850, 7806, 7762, 7719, 7676, 7633, 7590, 7548, 7506, 7465,
    7423, 7382, 7341, 7301, 7261, 7221, 7181, 7142, 7103, 7064, 7026, 6987, 6950, 6912, 6875, 6837,
    6801, 6764, 6728, 6692, 6656, 6621, 6586, 6551, 6516, 6482, 6447, 6414, 6380, 6347, 6314, 6281,
    6248, 6216, 6184, 6152, 6120, 6089, 6058, 6027, 5996, 5966, 5936, 5906, 5876, 5847, 5818, 5789,
    5760};

}  // namespace

std::uint32_t GeoDistance(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
    if (x1 == x2 && y1 == y2)
        return 0;
    std::uint32_t a = static_cast<std::uint32_t>(std::abs(static_cast<std::int64_t>(x1) - x2));
    std::uint32_t b = static_cast<std::uint32_t>(std::abs(static_cast<std::int64_t>(y1) - y2));
    std::uint32_t s = a + b;
    std::uint32_t scale = 1;
    while (s > 60000) {
        a >>= 1;
        b >>= 1;
        s >>= 1;
        scale *= 2;
    }
    const std::uint32_t squares = a * a + b * b;
    for (int step = 0; step < 3; ++step)
        s = (s + squares / s) >> 1;
    return s * scale;
}

std::int32_t GeoHeading(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
    const std::int32_t dx = x2 - x1;
    const std::int32_t dy = y2 - y1;
    if (dx == 0 && dy == 0)
        return 0;
    const std::int32_t ax = std::abs(dx);
    const std::int32_t ay = std::abs(dy);
    const int octant = (dx >= 0 ? 1 : 0) + (dy >= 0 ? 2 : 0) + (ax >= ay ? 4 : 0);
    const std::int32_t minor = ax < ay ? ax : ay;
    const std::int32_t major = ax < ay ? ay : ax;
    std::int32_t q = (50 * major + 12800 * minor) / major;
    if (q > 12800)
        q = 12800;
    const std::int32_t i = q / 100;
    const std::int32_t f = q % 100;
    const std::int32_t t = i < 128 ? kArcTan[i] + (kArcTan[i + 1] - kArcTan[i]) * f / 100 : kArcTan[128];
    switch (octant) {
    case 0: return 23040 + t;
    case 1: return 46080 - t;
    case 2: return 23040 - t;
    case 3: return t;
    case 4: return 34560 - t;
    case 5: return 34560 + t;
    case 6: return 11520 + t;
    default: return 11520 - t;
    }
}

std::int16_t GeoSinCos(std::int32_t angle, int which)
{
    if (which == 1)
        angle += 900;
    std::int32_t a = angle % 3600;
    if (a < 0)
        a += 3600;
    const bool negative = a > 1800;
    if (negative)
        a -= 1800;
    if (a > 900)
        a = 1800 - a;
    const std::int32_t d = a / 10;
    const std::int32_t f = a - 10 * d;
    const std::int32_t v = kSine[d] + ((kSine[d + 1] - kSine[d]) * f + 5) / 10;
    return static_cast<std::int16_t>(negative ? -v : v);
}

std::int16_t GeoWrapDiff(std::int32_t a, std::int32_t b, std::int32_t half)
{
    const std::int32_t d = static_cast<std::int16_t>(a - b);
    if (d > half)
        return static_cast<std::int16_t>(d - 2 * half);
    if (d < -half)
        return static_cast<std::int16_t>(d + 2 * half);
    return static_cast<std::int16_t>(d);
}

void GeoHeadingChange(std::int32_t from, std::int32_t to, std::int32_t* change)
{
    const std::int32_t c = from < 0 ? from + kGeoFullTurn : from;
    const std::int32_t d = to < 0 ? to + kGeoFullTurn : to;
    std::int32_t result = 0;
    if (c >= 0 && c <= kGeoHalfTurn)
        result = d > c + kGeoHalfTurn ? d - c - kGeoFullTurn : d - c;
    else if (c > kGeoHalfTurn && c <= kGeoFullTurn)
        result = d < c - kGeoHalfTurn ? d - c + kGeoFullTurn : d - c;
    *change = result;
}

std::int32_t GeoMulQ31(std::int32_t value, std::int32_t fraction)
{
    const bool negative = (value < 0) != (fraction < 0);
    const std::uint64_t m = static_cast<std::uint64_t>(std::llabs(value)) * static_cast<std::uint64_t>(std::llabs(fraction));
    const std::int64_t r = static_cast<std::int64_t>((m + (1ULL << 30)) >> 31);
    return static_cast<std::int32_t>(negative ? -r : r);
}

void GeoSetLatitudeScales(double latitude)
{
    constexpr double kA = 6378137.0;
    constexpr double kE2 = 0.00669437999014;
    constexpr double kInchFactor = 0.6871375007852;
    const double phi = latitude * 0.01745329251994;
    const double s = std::sin(phi);
    const double w = std::sqrt(1.0 - kE2 * s * s);
    const double n = std::fabs(s) < 0.0001 ? (1.0 + 0.0033471899950706587 * s * s) * kA : kA / w;
    const double m = 6335439.3272928195 / (w * w * w);
    gInchesPerDegLat = std::fabs(m * kInchFactor);
    gInchesPerDegLon = std::fabs(std::cos(phi) * n * kInchFactor);
}
