#include "NRVUtilities/NumericHelpers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;

TEST(NumericHelpers, RoundingHelpers)
{
    EXPECT_EQ(RoundDouble(-2.5), -3.0);
    EXPECT_EQ(RoundDouble(2.5), 3.0);
    EXPECT_EQ(RoundDouble(-2.4), -2.0);

    constexpr double kInf = std::numeric_limits<double>::infinity();
    const struct {
        double x;
        std::int32_t saturated;
    } conversions[] = {
        {-2.9, -2},        {2147483646.9, 2147483646}, {2147483647.5, INT32_MAX}, {-2147483648.9, INT32_MIN},
        {1e20, INT32_MAX}, {-kInf, INT32_MIN},         {kInf, INT32_MAX},         {std::nan(""), 0},
    };
    for (const auto& c : conversions)
        EXPECT_EQ(SaturatedInt32(c.x), c.saturated) << c.x;

    double x = 1234567.891;
    EXPECT_EQ(RoundToDecimals(x, 2), 0);
    EXPECT_EQ(x, 1234567.891);
    x = 2.346;
    EXPECT_EQ(RoundToDecimals(x, 2), 1);
    EXPECT_DOUBLE_EQ(x, 2.35);
    x = 1.0;
    EXPECT_EQ(RoundToDecimals(x, 9), 0);
    x = -1e308;  // far below the limit: must not overrun the text buffer
    EXPECT_EQ(RoundToDecimals(x, 8), 1);
    EXPECT_EQ(x, -1e308);
}

TEST(NumericHelpers, TolerantComparisons)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(DoubleEqualsWithin(1.0, 1.05, 0.05 + 1e-12));
    EXPECT_FALSE(DoubleEqualsWithin(1.0, 1.2, 0.1));
    EXPECT_FALSE(DoubleEqualsWithin(nan, nan, 1.0));
    EXPECT_TRUE(DoubleLessOrEqualWithin(1.05, 1.0, 0.1));
    EXPECT_FALSE(DoubleLessOrEqualWithin(1.5, 1.0, 0.1));
    EXPECT_TRUE(DoubleGreaterOrEqualWithin(0.95, 1.0, 0.1));

    float f = 1.0f;
    float f5 = f, f6 = f;
    for (int i = 0; i < 5; ++i)
        f5 = std::nextafter(f5, 2.0f);
    f6 = std::nextafter(f5, 2.0f);
    EXPECT_TRUE(FloatEquals(f, f5));
    EXPECT_FALSE(FloatEquals(f, f6));
    // Across zero the distance counts the steps on both sides.
    float tinyPos = std::nextafter(0.0f, 1.0f);
    float tinyNeg = -tinyPos;
    EXPECT_TRUE(FloatEquals(tinyPos, tinyNeg));
    EXPECT_TRUE(FloatEquals(0.0f, -0.0f));
    EXPECT_FALSE(FloatEquals(std::nanf(""), std::nanf("")));
    EXPECT_FALSE(FloatEquals(-1.0f, 1.0f));

    double d5 = 1.0;
    for (int i = 0; i < 5; ++i)
        d5 = std::nextafter(d5, 2.0);
    EXPECT_TRUE(DoubleEquals(1.0, d5));
    EXPECT_FALSE(DoubleEquals(1.0, std::nextafter(d5, 2.0)));
    EXPECT_FALSE(DoubleEquals(-std::numeric_limits<double>::max(), std::numeric_limits<double>::max()));
    EXPECT_TRUE(FloatEqualsDouble(0.1f, 0.1));
    EXPECT_TRUE(DoubleEqualsFloat(0.1, 0.1f));

    std::uint32_t w = 0x11223344;
    ByteSwap32(w);
    EXPECT_EQ(w, 0x44332211u);
}

TEST(NumericHelpers, IntSinCosSweptAgainstLibm)
{
    EXPECT_EQ(IntSinCos(900, 0), 1024);
    EXPECT_EQ(IntSinCos(1800, 0), 0);
    EXPECT_EQ(IntSinCos(-900, 0), -1024);
    EXPECT_EQ(IntSinCos(0, 1), 1024);
    EXPECT_EQ(IntSinCos(1800, 1), -1024);

    // Each table entry is within 0.5 of the true value, linear interpolation
    // adds at most 1024 (pi/180)^2 / 8 < 0.04 and its rounding another 0.5.
    const double bound = 0.5 + 0.04 + 0.5;
    double worst = 0;
    for (std::int32_t a = -7300; a <= 7300; ++a) {
        for (int cosine = 0; cosine <= 1; ++cosine) {
            double exact = 1024.0 * (cosine ? std::cos(a / 10.0 * kDegToRad) : std::sin(a / 10.0 * kDegToRad));
            double err = std::fabs(IntSinCos(a, cosine) - exact);
            worst = std::max(worst, err);
            ASSERT_LE(err, bound) << a << " cos " << cosine;
        }
    }
    EXPECT_GT(worst, 0.3) << "the sweep should meet table rounding";
    // Angles near the ends of the 32-bit range must not overflow.
    EXPECT_EQ(IntSinCos(std::numeric_limits<std::int32_t>::max(), 1),
              IntSinCos(std::numeric_limits<std::int32_t>::max() % 3600 + 900, 0));
}

TEST(NumericHelpers, IntRotate)
{
    std::int32_t x = 0, y = 0;
    IntRotate(1000, 0, 900, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 1000);
    IntRotate(1000, 0, 1800, x, y);
    EXPECT_EQ(x, -1000);
    EXPECT_EQ(y, 0);
    IntRotate(1000, 1000, 450, x, y);
    EXPECT_NEAR(x, 0, 1);
    EXPECT_NEAR(y, 1414, 2);
}

double BearingTenths(double dx, double dy)
{
    double b = std::atan2(dx, dy) / kDegToRad * 10.0;
    return b < 0 ? b + 3600.0 : b;
}

TEST(NumericHelpers, IntAtan2SweptAgainstLibm)
{
    struct Case {
        std::int32_t dx, dy, expected;
    };
    const Case axes[] = {{0, 5, 0}, {5, 0, 900}, {0, -5, 1800}, {-5, 0, 2700}, {5, 5, 450}, {-5, 5, 3150}};
    for (const auto& c : axes)
        EXPECT_EQ(IntAtan2(10, 20, 10 + c.dx, 20 + c.dy), c.expected) << c.dx << "," << c.dy;
    EXPECT_EQ(IntAtan2(3, 3, 3, 3), 0);

    // Quantising the ratio to 1/128 moves the angle by at most half a step of
    // atan (0.224 degree), the table adds 1/256 degree, and the result is then
    // cut to tenths (up to 0.1 degree down).
    const double below = 2.24 + 0.04 + 1.0;
    const double above = 2.24 + 0.04;
    auto check = [&](std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
        std::int32_t r = IntAtan2(x1, y1, x2, y2);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 3600);
        double exact = BearingTenths(static_cast<double>(x2) - x1, static_cast<double>(y2) - y1);
        double diff = r - exact;
        if (diff > 1800)
            diff -= 3600;
        if (diff < -1800)
            diff += 3600;
        ASSERT_LE(diff, above) << x1 << "," << y1 << " -> " << x2 << "," << y2;
        ASSERT_GE(diff, -below) << x1 << "," << y1 << " -> " << x2 << "," << y2;
    };
    for (int tenth = 0; tenth < 3600; ++tenth) {
        double a = tenth / 10.0 * kDegToRad;
        check(0, 0, static_cast<std::int32_t>(std::lround(1e6 * std::sin(a))),
              static_cast<std::int32_t>(std::lround(1e6 * std::cos(a))));
    }
    for (std::int32_t dx = -40; dx <= 40; ++dx)
        for (std::int32_t dy = -40; dy <= 40; ++dy)
            if (dx != 0 || dy != 0)
                check(7, -3, 7 + dx, -3 + dy);
    std::mt19937 rng(5);
    std::uniform_int_distribution<std::int32_t> any(std::numeric_limits<std::int32_t>::min(),
                                                   std::numeric_limits<std::int32_t>::max());
    for (int i = 0; i < 100000; ++i) {
        std::int32_t x1 = any(rng), y1 = any(rng), x2 = any(rng), y2 = any(rng);
        if (x1 != x2 || y1 != y2)
            check(x1, y1, x2, y2);
    }
}

TEST(NumericHelpers, IntSqrtIsTheFloorOfTheRoot)
{
    auto check = [](std::uint32_t n) {
        std::uint32_t r = IntSqrt(n);
        ASSERT_EQ(r, static_cast<std::uint32_t>(std::floor(std::sqrt(static_cast<double>(n))))) << n;
        ASSERT_LE(static_cast<std::uint64_t>(r) * r, n) << n;
        ASSERT_GT(static_cast<std::uint64_t>(r + 1) * (r + 1), n) << n;
    };
    for (std::uint32_t n = 0; n < (1u << 20); ++n)
        check(n);
    for (std::uint64_t k = 1; k < 65536; ++k) {
        std::uint32_t sq = static_cast<std::uint32_t>(k * k);
        check(sq - 1);
        check(sq);
        check(sq + 1);
    }
    std::mt19937 rng(9);
    for (int i = 0; i < 200000; ++i) {
        std::uint32_t n = rng() % 0xFFFE0001u;
        check(n);
    }
    check(0xFFFE0000u);
    EXPECT_EQ(IntSqrt(0xFFFE0001u), 0xFFFFu);
    EXPECT_EQ(IntSqrt(0xFFFFFFFFu), 0xFFFFu);
}

}  // namespace
