/*
 * Exercises a store of named byte blocks at its limits: how many items it takes, how long a name
 * and its data may be, and whether threads working at once read back unmixed data. The fixture
 * sets the registry up before a test and shuts it down afterwards. The item-count test relies on
 * starting with ten free places.
 */
#include <cfenv>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "IPC/RuntimeRegistry.hpp"
#include "OSWrapper/SharedMemory.hpp"

namespace {

class RuntimeRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(RuntimeRegistryInit()); }
    void TearDown() override { RuntimeRegistryExit(); }
};

TEST_F(RuntimeRegistryTest, TenItemsAndNoMore)
{
    EXPECT_NE(SharedData_RegionFind("NRVRuntimeRegistry"), 0u);
    for (std::uint32_t i = 0; i < 10; ++i) {
        const std::string name = "Item" + std::to_string(i);
        EXPECT_TRUE(RuntimeRegistrySet(name.c_str(), &i, sizeof(i))) << name;
    }
    const std::uint32_t v = 11;
    EXPECT_FALSE(RuntimeRegistrySet("Item10", &v, sizeof(v))) << "the 11th name is refused";
    // With ten items stored, an update still succeeds because it reuses the item's own place.
    EXPECT_TRUE(RuntimeRegistrySet("Item3", &v, sizeof(v))) << "existing names can still be updated";
    std::uint32_t back = 0, length = 0;
    ASSERT_TRUE(RuntimeRegistryGet("Item3", &back, sizeof(back), &length));
    EXPECT_EQ(back, 11u);
    EXPECT_EQ(length, 4u);
    EXPECT_FALSE(RuntimeRegistryGet("Item10", &back, sizeof(back), &length));
}

TEST_F(RuntimeRegistryTest, NamesAndSizes)
{
    // One byte more than the largest accepted length, so the refused 4097-byte write still points
    // at real data.
    const std::uint8_t data[4097] = {1, 2, 3};
    struct Case {
        std::string name;
        std::uint32_t length;
        bool ok;
    } cases[] = {{std::string(49, 'n'), 3, true}, {std::string(50, 'n'), 3, false}, {"", 3, false},
                 {"DimModeState", 4096, true},   {"DimModeState", 4097, false}};
    // Order matters: the 4096-byte value is stored first, and the refused 4097-byte write must
    // leave it as it was, since the reads below expect 4096.
    for (const Case& c : cases)
        EXPECT_EQ(RuntimeRegistrySet(c.name.c_str(), data, c.length), c.ok) << c.name.size() << " " << c.length;
    EXPECT_FALSE(RuntimeRegistrySet(nullptr, data, 1));
    EXPECT_FALSE(RuntimeRegistrySet("x", nullptr, 1));

    // One byte too small: false, but the stored length is reported.
    std::vector<std::uint8_t> buf(4095);
    std::uint32_t length = 0;
    EXPECT_FALSE(RuntimeRegistryGet("DimModeState", buf.data(), 4095, &length));
    EXPECT_EQ(length, 4096u);
    buf.resize(4096);
    EXPECT_TRUE(RuntimeRegistryGet("DimModeState", buf.data(), 4096, &length));
    EXPECT_EQ(buf[2], 3);
}

TEST_F(RuntimeRegistryTest, ConcurrentWritersAndReadersOfDifferentItems)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            std::fesetround(FE_TOWARDZERO);
            const std::string name = "Task" + std::to_string(t);
            for (std::uint32_t i = 0; i < 200; ++i) {
                std::uint32_t words[8];
                for (auto& w : words)
                    w = i;
                RuntimeRegistrySet(name.c_str(), words, sizeof(words));
                std::uint32_t back[8] = {}, length = 0;
                if (RuntimeRegistryGet(name.c_str(), back, sizeof(back), &length)) {
                    // A round writes one number to all eight words, so a block mixing rounds 4 and
                    // 5 would differ from its first word.
                    for (auto w : back)
                        EXPECT_EQ(w, back[0]);
                }
            }
        });
    }
    for (auto& th : threads)
        th.join();
}

}  // namespace
