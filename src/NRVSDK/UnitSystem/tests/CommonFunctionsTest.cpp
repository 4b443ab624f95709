#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "UnitSystem/CommonFunctions.hpp"

TEST(TrimSpaces, RemovesOnlyBlanksAtBothEnds)
{
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"  a b  ", "a b"},
        {"   ", ""},
        {"", ""},
        {"\ta b\t", "\ta b\t"},
        {" \nx", "\nx"},
        {std::string("ab \0cd", 6), "ab"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrimSpaces(c.in), c.out) << "input [" << c.in << "]";
}

TEST(RoundHalfToOdd, TiesGoToTheOddNeighbourSymmetricallyAboutZero)
{
    struct Case {
        double in;
        int out;
    } cases[] = {
        {0.4, 0},    {0.6, 1},    {2.5, 3},    {3.5, 3},   {1.5, 1},    {0.5, 1},   {4.0, 4},
        {-0.4, 0},   {-0.6, -1},  {-1.6, -2},  {-2.4, -2}, {-2.5, -3},  {-3.5, -3}, {-0.5, -1},
        {-4.0, -4},  {0.0, 0},    {32767.0, 32767},        {-32768.0, -32768},
        // Outside the 16-bit range the result is the nearest end, not wrapped.
        {1e9, 32767}, {-1e9, -32768}, {std::numeric_limits<double>::infinity(), 32767},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfToOdd(c.in), c.out) << "input " << c.in;
    EXPECT_EQ(RoundHalfToOdd(std::nan("")), 0);
}

TEST(RoundHalfToOdd, NegativeIsTheMirrorOfPositive)
{
    for (int i = -400; i <= 400; ++i) {
        const double x = i * 0.125;
        EXPECT_EQ(RoundHalfToOdd(-x), -RoundHalfToOdd(x)) << x;
    }
}
