#include "NRVUtilities/NumericHelpers.hpp"

#include "NRVUtilities/ScopedRoundToNearest.hpp"
#include "OSWrapper/DebugPrint.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// round(1024 sin k degrees), k = 0 to 90.
constexpr std::int32_t kSinTable[91] = {
    0,   18,  36,  54,  71,  89,  107, 125, 143, 160, 178, 195, 213, 230, 248,  265,  282,  299,  316,
    333, 350, 367, 384, 400, 416, 433, 449, 465, 481, 496, 512, 527, 543, 558,  573,  587,  602,  616,
    630, 644, 658, 672, 685, 698, 711, 724, 737, 749, 761, 773, 784, 796, 807,  818,  828,  839,  849,
    859, 868, 878, 887, 896, 904, 912, 920, 928, 935, 943, 949, 956, 962, 968,  974,  979,  984,  989,
    994, 998, 1002, 1005, 1008, 1011, 1014, 1016, 1018, 1020, 1022, 1023, 1023, 1024, 1024};

// round(128 (90 - atan(k / 128))) in degrees, k = 0 to 128.
constexpr std::int32_t kAtanTable[129] = {
    11520, 11463, 11405, 11348, 11291, 11234, 11176, 11119, 11062, 11005, 10948, 10891, 10834, 10778,
    10721, 10664, 10608, 10552, 10495, 10439, 10383, 10327, 10272, 10216, 10161, 10105, 10050, 9995,
    9941,  9886,  9832,  9777,  9723,  9670,  9616,  9562,  9509,  9456,  9404,  9351,  9299,  9247,
    9195,  9143,  9092,  9041,  8990,  8939,  8889,  8839,  8789,  8739,  8690,  8641,  8592,  8544,
    8495,  8447,  8400,  8352,  8305,  8258,  8212,  8166,  8120,  8074,  8029,  7983,  7939,  7894,
    7850,  7806,  7762,  7719,  7676,  7633,  7590,  7548,  7506,  7465,  7423,  7382,  7341,  7301,
    7261,  7221,  7181,  7142,  7103,  7064,  7026,  6987,  6950,  6912,  6875,  6837,  6801,  6764,
    6728,  6692,  6656,  6621,  6586,  6551,  6516,  6482,  6447,  6414,  6380,  6347,  6314,  6281,
    6248,  6216,  6184,  6152,  6120,  6089,  6058,  6027,  5996,  5966,  5936,  5906,  5876,  5847,
    5818,  5789,  5760};

// ceil(16 sqrt(i + 1)): an estimate of the root from the top byte that is never
// below the true root, so Newton steps from it only go down.
constexpr std::array<std::uint32_t, 256> kSqrtTable = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t r = 0;
        while (r * r < 256 * (i + 1))
            ++r;
        t[i] = r;
    }
    return t;
}();

constexpr std::int32_t kBase0 = 0;
constexpr std::int32_t kBase90 = 90 * 128;
constexpr std::int32_t kBase180 = 180 * 128;
constexpr std::int32_t kBase270 = 270 * 128;
constexpr std::int32_t kBase360 = 360 * 128;

// Sign-magnitude bit patterns mapped onto a line where neighbouring values
// differ by one.
std::int64_t OrderedBits(float f)
{
    std::int32_t i;
    std::memcpy(&i, &f, sizeof i);
    return i < 0 ? static_cast<std::int64_t>(INT32_MIN) - i : i;
}

__int128 OrderedBits(double d)
{
    std::int64_t i;
    std::memcpy(&i, &d, sizeof i);
    return i < 0 ? static_cast<__int128>(INT64_MIN) - i : static_cast<__int128>(i);
}

}  // namespace

double RoundDouble(double x)
{
    return std::trunc(x < 0.0 ? x - 0.5 : x + 0.5);
}

std::int32_t SaturatedInt32(double x)
{
    if (std::isnan(x))
        return 0;
    if (x <= double(INT32_MIN))
        return INT32_MIN;
    if (x >= double(INT32_MAX))
        return INT32_MAX;
    return static_cast<std::int32_t>(x);
}

int RoundToDecimals(double& x, int digits)
{
    if (digits < 0 || digits > 8 || !(x < 1000000.0))
        return 0;
    // Room for the most negative double written out in full.
    char text[400];
    ScopedRoundToNearest nearest;
    std::snprintf(text, sizeof text, "%.*f", digits, x);
    x = std::strtod(text, nullptr);
    return 1;
}

bool DoubleEqualsWithin(double a, double b, double tolerance)
{
    double diff = std::fabs(a - b);
    return !std::isnan(diff) && diff <= tolerance;
}

bool DoubleLessOrEqualWithin(double a, double b, double tolerance)
{
    return a <= b || DoubleEqualsWithin(a, b, tolerance);
}

bool DoubleGreaterOrEqualWithin(double a, double b, double tolerance)
{
    return a >= b || DoubleEqualsWithin(a, b, tolerance);
}

bool FloatEquals(float a, float b)
{
    if (a == b)
        return true;
    if (std::isnan(a) || std::isnan(b))
        return false;
    std::int64_t d = OrderedBits(a) - OrderedBits(b);
    return (d < 0 ? -d : d) <= 5;
}

bool DoubleEquals(double a, double b)
{
    if (a == b)
        return true;
    if (std::isnan(a) || std::isnan(b))
        return false;
    __int128 d = OrderedBits(a) - OrderedBits(b);
    return (d < 0 ? -d : d) <= 5;
}

bool FloatEqualsDouble(float a, double b)
{
    DebugPrintf("Float equals between 32-bit and 64-bit values was called\n");
    return FloatEquals(a, static_cast<float>(b));
}

bool DoubleEqualsFloat(double a, float b)
{
    DebugPrintf("Float equals between 64-bit and 32-bit values was called\n");
    return FloatEquals(static_cast<float>(a), b);
}

std::int32_t IntSinCos(std::int32_t angle, int cosine)
{
    std::int64_t a = static_cast<std::int64_t>(angle) + (cosine == 1 ? 900 : 0);
    a %= 3600;
    if (a < 0)
        a += 3600;
    std::int32_t sign = 1;
    if (a >= 1800) {
        a -= 1800;
        sign = -1;
    }
    if (a > 900)
        a = 1800 - a;
    std::int32_t whole = static_cast<std::int32_t>(a / 10);
    std::int32_t tenths = static_cast<std::int32_t>(a % 10);
    std::int32_t value = kSinTable[whole];
    if (tenths != 0)
        value += ((kSinTable[whole + 1] - kSinTable[whole]) * tenths + 5) / 10;
    return sign * value;
}

void IntRotate(std::int32_t x, std::int32_t y, std::int32_t angle, std::int32_t& xOut, std::int32_t& yOut)
{
    const std::int64_t s = IntSinCos(angle, 0);
    const std::int64_t c = IntSinCos(angle, 1);
    xOut = static_cast<std::int32_t>((x * c - y * s) >> 10);
    yOut = static_cast<std::int32_t>((x * s + y * c) >> 10);
}

std::int32_t IntAtan2(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
    const std::int64_t dx = static_cast<std::int64_t>(x2) - x1;
    const std::int64_t dy = static_cast<std::int64_t>(y2) - y1;
    const std::int64_t ax = dx < 0 ? -dx : dx;
    const std::int64_t ay = dy < 0 ? -dy : dy;
    // The table divides by the larger difference: one and the same point has
    // no bearing, and 0 is what callers can live with.
    if (ax == 0 && ay == 0)
        return 0;
    const bool steep = ax <= ay;  // nearer the y axis
    const std::int64_t smaller = steep ? ax : ay;
    const std::int64_t larger = steep ? ay : ax;
    const std::int32_t t = kAtanTable[(smaller * 128 + larger / 2) / larger];

    // The table holds 90 minus the angle to the axis of the larger difference;
    // each octant adds or subtracts it from its base direction.
    std::int32_t angle128;
    if (dx >= 0 && dy >= 0)
        angle128 = steep ? kBase90 - t : kBase0 + t;
    else if (dx >= 0)
        angle128 = steep ? kBase90 + t : kBase180 - t;
    else if (dy < 0)
        angle128 = steep ? kBase270 - t : kBase180 + t;
    else
        angle128 = steep ? kBase270 + t : kBase360 - t;
    std::int32_t tenths = (angle128 * 10) >> 7;
    return tenths >= 3600 ? tenths - 3600 : tenths;
}

std::uint32_t IntSqrt(std::uint32_t n)
{
    if (n > 0xFFFE0000u)
        return 0xFFFF;
    if (n == 0)
        return 0;
    int shift = 0;
    while ((n >> shift) > 0xFF)
        shift += 2;
    std::uint32_t x = ((kSqrtTable[n >> shift] << (shift / 2)) + 15) >> 4;
    for (;;) {
        std::uint32_t y = (x + n / x) / 2;
        if (y >= x)
            return x;
        x = y;
    }
}

void ByteSwap32(std::uint32_t& word)
{
    word = ((word & 0x000000FFu) << 24) | ((word & 0x0000FF00u) << 8) | ((word & 0x00FF0000u) >> 8) |
           ((word & 0xFF000000u) >> 24);
}
