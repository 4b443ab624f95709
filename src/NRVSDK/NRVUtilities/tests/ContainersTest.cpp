#include "NRVUtilities/AllocatorFactory.hpp"
#include "NRVUtilities/CircularBuffer.hpp"
#include "NRVUtilities/ISONameRef.hpp"
#include "NRVUtilities/MovingAverage.hpp"
#include "NRVUtilities/RangeHelpers.hpp"
#include "NRVUtilities/StaticBuffer.hpp"
#include "NRVUtilities/Win32Allocator.hpp"
#include "OSWrapper/Assert.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

std::vector<double> Logical(const StaticBuffer& b)
{
    std::vector<double> v;
    for (std::uint32_t i = 0; i < b.GetCount(); ++i) {
        double x = 0.0;
        EXPECT_EQ(b.GetAt(i, x), 1);
        v.push_back(x);
    }
    return v;
}

TEST(StaticBuffer, FixedCapacityAndRemoval)
{
    StaticBuffer b(3);
    EXPECT_EQ(b.Add(1), 1);
    EXPECT_EQ(b.Add(2), 1);
    EXPECT_EQ(b.Add(2), 1);
    EXPECT_EQ(b.Add(4), 0) << "fourth add must be refused";
    EXPECT_EQ(b.RemoveValue(2), 1);
    EXPECT_EQ(Logical(b), std::vector<double>{1});
    EXPECT_EQ(b.RemoveValue(7), 0);
    EXPECT_EQ(b.RemoveAt(1), 0);
    double x = 0;
    EXPECT_EQ(b.GetSlot(2, x), 1) << "slots are bounded by capacity, not count";
    EXPECT_EQ(b.GetSlot(3, x), 0);

    StaticBuffer empty;
    EXPECT_EQ(empty.Add(1), 0);
    EXPECT_EQ(empty.Clear(), 0);
    empty.SetWindowSize(2);
    EXPECT_EQ(empty.Add(1), 1);
}

TEST(CircularBuffer, KeepsTheLatestSamplesInOrder)
{
    CircularBuffer b(3);
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(b.Add(i), 1);
    EXPECT_EQ(Logical(b), (std::vector<double>{5, 6, 7}));
    double x = -1;
    EXPECT_EQ(b.GetAt(0, x), 1);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(b.GetAt(3, x), 0);

    EXPECT_EQ(b.SetAt(1, 60), 1);
    EXPECT_EQ(Logical(b), (std::vector<double>{5, 60, 7}));

    EXPECT_EQ(b.Clear(), 1);
    EXPECT_EQ(b.Add(9), 1);
    EXPECT_EQ(b.GetAt(0, x), 1);
    EXPECT_EQ(x, 9);
    EXPECT_EQ(b.GetCount(), 1u);

    CircularBuffer none;
    EXPECT_EQ(none.Add(1), 0);
}

TEST(CircularBuffer, RemoveAtBeforeWrapping)
{
    CircularBuffer b(4);
    b.Add(1), b.Add(2), b.Add(3);
    EXPECT_EQ(b.RemoveAt(0), 1);
    EXPECT_EQ(Logical(b), (std::vector<double>{2, 3}));
    EXPECT_EQ(b.RemoveAt(2), 0);
    b.Add(4), b.Add(5), b.Add(6);
    EXPECT_EQ(Logical(b), (std::vector<double>{3, 4, 5, 6}));
}

TEST(MovingAverage, SumAverageAndExtremesFollowTheWindow)
{
    MovingAverage m(5);
    EXPECT_EQ(m.Average(), 0.0);
    EXPECT_EQ(m.Minimum(), 0.0);
    for (int i = 1; i <= 7; ++i)
        m.Add(i);
    EXPECT_DOUBLE_EQ(m.Average(), 5.0);
    EXPECT_DOUBLE_EQ(m.Sum(), 25.0);
    EXPECT_EQ(m.Minimum(), 3.0);
    EXPECT_EQ(m.Maximum(), 7.0);

    EXPECT_EQ(m.Replace(0, 13), 1);  // 3 -> 13
    EXPECT_DOUBLE_EQ(m.Sum(), 35.0);
    EXPECT_EQ(m.Maximum(), 13.0);
    EXPECT_EQ(m.Replace(5, 1), 0);

    m.Clear();
    EXPECT_EQ(m.Sum(), 0.0);
    m.Add(2), m.Add(4), m.Add(6);
    EXPECT_EQ(m.RemoveAt(1), 1);
    EXPECT_DOUBLE_EQ(m.Sum(), 8.0);
    EXPECT_DOUBLE_EQ(m.Average(), 4.0);
}

TEST(MovingAverage, AverageAngleUsesUnitVectors)
{
    struct Case {
        std::vector<double> angles;
        float expected;
    };
    const Case cases[] = {
        {{350, 10}, 0.0f},
        {{90, 180}, 135.0f},
        {{270, 300, 330}, 300.0f},
        {{-30, -10}, 340.0f},
    };
    for (const auto& c : cases) {
        MovingAverage m(4);
        for (double a : c.angles)
            m.Add(a);
        float r = m.AverageAngle();
        float diff = std::fabs(r - c.expected);
        EXPECT_LT(std::min(diff, 360.0f - diff), 1e-3f) << r;
        EXPECT_GE(r, 0.0f);
        EXPECT_LT(r, 360.0f);
    }
}

TEST(RangeHelpers, WrapDoubleIntoRange)
{
    struct Case {
        double value, low, high, expected;
    };
    const Case cases[] = {
        {190, -180, 180, -170}, {-540, -180, 180, -180}, {180, -180, 180, 180},
        {-180, -180, 180, -180}, {725, 0, 360, 5},        {-1, 0, 360, 359},
        {1e12 + 30, 0, 360, std::fmod(1e12 + 30, 360)},
    };
    for (const auto& c : cases) {
        double v = c.value;
        WrapDoubleIntoRange(v, c.low, c.high);
        EXPECT_NEAR(v, c.expected, 1e-6) << c.value;
    }
    // Must return rather than loop for ever.
    double inf = std::numeric_limits<double>::infinity();
    WrapDoubleIntoRange(inf, -180, 180);
    double huge = 1e300;
    WrapDoubleIntoRange(huge, -180, 180);
    EXPECT_GE(huge, -180);
    EXPECT_LE(huge, 180);
}

TEST(RangeHelpers, ScaleToUnsignedRange)
{
    struct Case {
        double value, top, bottom;
        std::uint16_t outMax, outMin, expected;
    };
    const Case cases[] = {
        {0, 3, -3, 60, 0, 30},  {1.5, 3, -3, 60, 0, 45}, {-7, 3, -3, 60, 0, 0},
        {9, 3, -3, 60, 0, 60},  {0, -3, 3, 60, 0, 0},    {0, 3, -3, 10, 10, 0},
        {0.25, 1, 0, 11, 10, 10}, {0.5, 1, 0, 11, 10, 11},  // half rounds up
        {1, 1, 0, 65535, 0, 65535},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScaleToUnsignedRange(c.value, c.top, c.bottom, c.outMax, c.outMin), c.expected)
            << c.value << " " << c.top << " " << c.bottom;
}

std::string g_lastAssert;
void RecordAssert(const char* expression, const char* file, int)
{
    g_lastAssert = std::string(expression) + " @ " + file;
}

TEST(AllocatorFactory, HandsOutTheHeapAllocator)
{
    Win32Allocator* a = AllocatorFactory::CreateAllocator(0);
    ASSERT_NE(a, nullptr);
    void* block = a->Allocate(100);
    ASSERT_NE(block, nullptr);
    a->Free(block);
    delete a;

    AssertionHandler previous = SetAssertionHandler(RecordAssert);
    Win32Allocator* b = AllocatorFactory::CreateAllocator(1);
    SetAssertionHandler(previous);
    EXPECT_EQ(g_lastAssert, "0 == AllocSpecifierReserved @ NRVSDK\\NRVUtilities\\MemoryAllocator\\AllocatorFactory");
    delete b;
}

TEST(ISONameRef, DefaultsCopiesAndNameOrder)
{
    ISONameRef none;
    EXPECT_EQ(none.GetBus(), 2u);
    EXPECT_EQ(none.GetNodeHandle(), 0xFFFF);
    EXPECT_EQ(none.GetObject(), nullptr);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(none.GetNAME()[i], 0xFF);

    std::uint8_t name[8] = {1, 2, 3, 4, 5, 6, 7, 0x80};
    int object = 0;
    ISONameRef full(1, name, true, std::uint16_t{17}, &object);
    ISONameRef copy(none);
    copy = full;
    EXPECT_EQ(copy.GetBus(), 1u);
    EXPECT_EQ(copy.GetNodeHandle(), 17);
    EXPECT_TRUE(copy.IsExternal());
    EXPECT_EQ(copy.GetObject(), &object);
    EXPECT_EQ(copy.GetNAME()[7], 0x80);
    EXPECT_EQ(ISONameRef(0, name, std::uint16_t{3}).GetNodeHandle(), 3);

    // Byte 7 is the most significant: it decides before byte 0.
    std::uint8_t low[8] = {0xFF, 0, 0, 0, 0, 0, 0, 0x10};
    std::uint8_t high[8] = {0x00, 0, 0, 0, 0, 0, 0, 0x11};
    EXPECT_EQ(ISONameRef::CompareNAME(high, low), 1);
    EXPECT_EQ(ISONameRef::CompareNAME(low, high), -1);
    EXPECT_EQ(ISONameRef::CompareNAME(low, low), 0);
}

}  // namespace
