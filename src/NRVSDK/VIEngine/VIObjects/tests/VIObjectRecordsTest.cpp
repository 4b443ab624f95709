#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "VIAPI/VIObjectPool.hpp"
#include "VIObjects/VIContainer.hpp"
#include "VIObjects/VILineAttribute.hpp"
#include "VIObjects/VIOutputString.hpp"
#include "VIObjects/VIPictureGraphic.hpp"
#include "VIObjects/VIStringVariable.hpp"
#include "VIObjects/VIWorkingSet.hpp"
#include "VIObjects/VIInputList.hpp"

// The records the creating constructors append, read back from the pool
// data the client would transfer.

namespace {

using Bytes = std::vector<std::uint8_t>;

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);

Bytes PoolData(const VIObjectPool& pool)
{
    if (pool.GetPoolDataSize() == 0)
        return {};
    // Past the Object Pool Transfer code.
    return Bytes(pool.GetPoolData() + 1, pool.GetPoolData() + 1 + pool.GetPoolDataSize());
}

std::uint16_t U16(const Bytes& b, std::size_t at) { return std::uint16_t(b[at] | b[at + 1] << 8); }

TEST(VIObjectRecords, ContainerWithTwoChildrenAndAMacro)
{
    VIObjectPool pool;
    new VIContainer(&pool, 300, 120, 40, 1, {{301, 5, -2}, {302, 0, 20}}, {{7, 9}});
    EXPECT_EQ(PoolData(pool), (Bytes{0x2C, 0x01, 3, 120, 0, 40, 0, 1, 2, 1,
                                     0x2D, 0x01, 5, 0, 0xFE, 0xFF,
                                     0x2E, 0x01, 0, 0, 20, 0,
                                     7, 9}));
}

TEST(VIObjectRecords, OutputStringCarriesItsTextUnterminated)
{
    VIObjectPool pool;
    new VIOutputString(&pool, 11, 80, 20, 1, 12, 0, 0xFFFF, 2, 3, "abc");
    const Bytes data = PoolData(pool);
    ASSERT_EQ(data.size(), 20u);
    EXPECT_EQ(U16(data, 14), 3u);
    EXPECT_EQ(std::string(data.begin() + 16, data.begin() + 19), "abc");
    // The macro count follows the text at once.
    EXPECT_EQ(data[19], 0);
}

TEST(VIObjectRecords, WorkingSetTakesWholeLanguageCodesOnly)
{
    VIObjectPool pool;
    new VIWorkingSet(&pool, 0, 1, 1, 1000, {}, {}, "enfrd");
    EXPECT_EQ(PoolData(pool), (Bytes{0, 0, 0, 1, 1, 0xE8, 0x03, 0, 0, 2, 'e', 'n', 'f', 'r'}));
}

TEST(VIObjectRecords, PictureGraphicPutsItsMacrosAfterTheData)
{
    VIObjectPool pool;
    Bytes raw(100);
    for (std::size_t i = 0; i < raw.size(); ++i)
        raw[i] = std::uint8_t(i);
    new VIPictureGraphic(&pool, 40, 0, 10, 10, 2, 0, 1, std::uint32_t(raw.size()), raw.data(), {{1, 2}});
    const Bytes data = PoolData(pool);
    ASSERT_EQ(data.size(), 119u);
    // A width of 0 stays 0.
    EXPECT_EQ(U16(data, 3), 0u);
    EXPECT_EQ(data[12] | data[13] << 8 | data[14] << 16 | data[15] << 24, 100);
    EXPECT_EQ(data[16], 1);
    EXPECT_EQ(Bytes(data.begin() + 17, data.begin() + 117), raw);
    EXPECT_EQ(data[117], 1);
    EXPECT_EQ(data[118], 2);
}

TEST(VIObjectRecords, LineAttributeTakesTheWidthFirstAndWritesTheColourFirst)
{
    VIObjectPool pool;
    new VILineAttribute(&pool, 50, /*width*/ 3, /*colour*/ 12, 0xF0F0);
    EXPECT_EQ(PoolData(pool), (Bytes{50, 0, 24, 12, 3, 0xF0, 0xF0, 0}));
}

// A record never says more than its one-byte counts and 16-bit lengths can
// hold, and never holds more than it says.
TEST(VIObjectRecords, LongListsAndTextsAreCutToTheirFields)
{
    testsupport::OutputCapture log;
    VIChildList children;
    for (int i = 0; i < 300; ++i)
        children.push_back({std::int16_t(1000 + i), 0, 0});
    std::vector<VIMacroRef> macros(256, VIMacroRef(1, 2));

    VIObjectPool containers;
    new VIContainer(&containers, 1, 10, 10, 0, children, macros);
    Bytes data = PoolData(containers);
    EXPECT_EQ(data[8], 255);
    EXPECT_EQ(data[9], 255);
    EXPECT_EQ(data.size(), 10u + 6 * 255 + 2 * 255);

    VIObjectPool lists;
    new VIInputList(&lists, 2, 10, 10, 0xFFFF, 0, 1, children);
    data = PoolData(lists);
    EXPECT_EQ(data[10], 255);
    EXPECT_EQ(data.size(), 13u + 2 * 255);

    const std::string text(70000, 'x');
    VIObjectPool strings;
    new VIStringVariable(&strings, 3, std::uint32_t(text.size()), text.c_str());
    data = PoolData(strings);
    EXPECT_EQ(U16(data, 3), 0xFFFF);
    EXPECT_EQ(data.size(), 5u + 0xFFFF);
    EXPECT_NE(log.Text().find("only the first 255"), std::string::npos);
}

// Wrapping and free-standing objects append nothing.
TEST(VIObjectRecords, WrappersAndFreeObjectsAppendNothing)
{
    VIObjectPool pool;
    new VIContainer(&pool, 5);
    EXPECT_EQ(pool.GetPoolDataSize(), 0u);
    VIContainer alone(nullptr, 0xFFFF, 10, 10, 0, {});
    EXPECT_EQ(alone.GetObjectId(), 0xFFFF);
    EXPECT_EQ(pool.GetObjectMap().size(), 1u);
}

} // namespace
