#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "IPC/IPCObjectNames.hpp"

namespace {

struct NameCase {
    IPCId_T id;
    const char* name;  // nullptr: no entry
};

TEST(IPCObjectNames, ResolvesRegistryEntriesAndRefusesOthers)
{
    const NameCase cases[] = {
        {0x04030001, "GdBusinessLogicQ"},  // the guidance business logic's queue
        {0x04040007, "SystemManagerQ"},
        {0x0401002C, "UIKX3Task"},
        {0x06010000, "AcSemas"},
        {0x05010001, "AcBdcRegion"},
        {0x05010013, "AcBdcRegion"},  // two regions share this name
        {0x0401000F, "AcRS323Q"},     // created and found by these spellings
        {0x04010016, "AcSpatialLibaryQ"},
        {0x01010002, "GpsdDomain"},
        {0x03010015, "AcBdcPart2"},
        {0x03020009, "FdISODocPart"},
        {0x05020007, "FdISODocRegion"},
        {0x0303000A, "GdTurnPredictPart1"},
        {0x06030000, "GdSemas"},
        {0x0404000D, "TaskControllerStatusQ"},
        {0x06040000, "PlatformSemas"},
        {0x03050001, "Test1Partition"},
        {0x04050005, "TestIsoLayerQ"},
        {0x05050001, "Test1region"},
        {0x06050001, "Test1Semaphore"},
        // Kind and domain match a list, index absent.
        {0x04010015, nullptr},
        {0x03010002, nullptr},
        {0x06050000, nullptr},  // the test domain's set has index 1
        // Message types have no list; nor do the platform's partitions and regions.
        {0x02040001, nullptr},
        {0x02030001, nullptr},
        {0x03040001, nullptr},
        {0x05040001, nullptr},
        // No such kind or domain.
        {0x07010001, nullptr},
        {0x04060001, nullptr},
        {0x00000000, nullptr},
    };
    for (const NameCase& c : cases) {
        const char* got = IPCGetObjectName(c.id);
        if (c.name == nullptr) {
            EXPECT_EQ(got, nullptr) << std::hex << c.id << " -> " << (got ? got : "");
        } else {
            ASSERT_NE(got, nullptr) << std::hex << c.id;
            EXPECT_STREQ(got, c.name) << std::hex << c.id;
        }
    }
}

TEST(IPCObjectNames, EveryQueueOfEachDomainHasADistinctName)
{
    // Queue names are what tasks find each other by; a duplicate would send
    // one task's messages to another.
    const struct {
        std::uint8_t domain;
        std::uint16_t lastIndex;
        unsigned expectedCount;
    } domains[] = {{1, 0x2D, 44}, {2, 9, 9}, {3, 7, 7}, {4, 0xD, 9}, {5, 5, 5}};
    for (const auto& d : domains) {
        unsigned found = 0;
        std::set<std::string> seen;
        for (unsigned i = 0; i <= d.lastIndex + 4u; ++i) {
            const char* n = IPCGetObjectName(MakeIPCId(IPC_KIND_QUEUE, d.domain, std::uint16_t(i)));
            if (n == nullptr)
                continue;
            ++found;
            EXPECT_TRUE(seen.insert(n).second) << n;
        }
        EXPECT_EQ(found, d.expectedCount) << int(d.domain);
    }
}

}  // namespace
