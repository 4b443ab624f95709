/*
 * Checks the shared memory layer at two levels: the plain calls that create, attach, allocate and
 * delete by id, and the region and partition classes built on them. A region is created first,
 * partitions are tied to it by its address or token, and blocks are charged against a partition's
 * byte budget. Taking down runs the other way: free the blocks, delete the partitions, detach,
 * then delete the region. Much of the behaviour shows as printed messages and recorded assertion
 * texts, and these are compared exactly, order included.
 */
#include "OSWrapper/SharedMemory.hpp"
#include "OSWrapper/SharedRegionLock.hpp"

#include "OSWrapper/MemoryPartition.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/PlacementOperators.hpp"
#include "OSWrapper/SharedDataRegion.hpp"
#include "TestSupport/AssertionRecorder.hpp"
#include "TestSupport/OutputCapture.hpp"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::AssertionRecorder;
using Expressions = std::vector<std::string>;

class SharedMemoryTest : public ::testing::Test {
protected:
    void SetUp() override { OSWrapperInit(); }
    void TearDown() override { OSWrapperRelease(); }

    // A failed look-up is flagged as a test failure, yet a zeroed structure is returned so that
    // the caller's comparisons can go on.
    static SharedDataPartitionInfo Info(std::uint32_t partitionId)
    {
        SharedDataPartitionInfo info{};
        EXPECT_EQ(SharedData_PartitionGetInfo(partitionId, &info), SHARED_MEM_STATUS_OK);
        return info;
    }

    // As a member it is built before SetUp and destroyed after TearDown, so it is in place for the
    // whole time the wrapper is up. Taking its records also empties it, so a later take sees new
    // failures only.
    AssertionRecorder assertions;
};

TEST(MemoryPartitionSize, FollowsTheFormula)
{
    // The rows fit 328 + count * (size rounded up to a multiple of 8, plus 8). For 2 objects of 10
    // bytes that is 328 + 2 * (16 + 8) = 376.
    struct Case {
        std::uint32_t count;
        std::uint32_t size;
        std::uint32_t bytes;
    } cases[] = {
        {25, 62464, 1562128},
        {2, 10, 376},
        {1, 1, 344},
        {3, 16, 400},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MemoryPartition::SizeFor(c.count, c.size), c.bytes) << c.count << " x " << c.size;
}

TEST_F(SharedMemoryTest, RegionAttachAndDetachCount)
{
    static const char name[] = "GPSDataRegion";
    // With size 0 and the flag true the region has no storage; attaching yields its id cast to a
    // pointer, which must not be dereferenced.
    std::uint32_t region = SharedData_RegionCreate(name, 0, true, 0, nullptr, nullptr, nullptr);
    ASSERT_NE(region, NULL_REGION_ID);
    EXPECT_EQ(SharedData_RegionFind("GPSDataRegion"), region);
    EXPECT_EQ(SharedData_RegionFind("Other"), NULL_REGION_ID);

    void* first = SharedData_RegionAttach(SELF_DOMAIN_ID, region);
    // A second attach by the same domain returns the same token but still raises the count, so it
    // needs a detach of its own.
    void* second = SharedData_RegionAttach(SELF_DOMAIN_ID, region);
    EXPECT_EQ(first, reinterpret_cast<void*>(static_cast<std::uintptr_t>(region))); // the id as token
    EXPECT_EQ(second, first);
    EXPECT_EQ(SharedData_RegionAttachCount(region), 2);
    EXPECT_EQ(SharedData_RegionSize(region), 0u); // a token is nothing to read
    EXPECT_EQ(SharedData_RegionDetach(SELF_DOMAIN_ID, region), SHARED_MEM_STATUS_OK);
    EXPECT_EQ(SharedData_RegionAttachCount(region), 1);

    testsupport::OutputCapture capture;
    // One attach is still open, so the delete is refused and the region stays usable.
    EXPECT_EQ(SharedData_RegionDelete(region), SHARED_MEM_STATUS_ERROR);
    EXPECT_EQ(capture.Text(), "SharedData_RegionDelete: ERROR - attach count non-zero, regionId=" +
                                 std::to_string(region) + ", attach count=1\n");
    capture.Clear();
    // Domain 5 never attached. The call prints a message but answers OK, and it must leave the
    // count at 1 for the detach that follows.
    EXPECT_EQ(SharedData_RegionDetach(5, region), SHARED_MEM_STATUS_OK);
    EXPECT_EQ(capture.Text(), "SMRegion::FindDomain: ERROR - domain 5 not found\n");
    EXPECT_EQ(SharedData_RegionDetach(SELF_DOMAIN_ID, region), SHARED_MEM_STATUS_OK);
    EXPECT_EQ(SharedData_RegionDelete(region), SHARED_MEM_STATUS_OK);
    // The id is unknown from here on, so both a second delete and a further detach fail.
    EXPECT_EQ(SharedData_RegionDelete(region), SHARED_MEM_STATUS_ERROR);
    EXPECT_EQ(SharedData_RegionDetach(SELF_DOMAIN_ID, region), SHARED_MEM_STATUS_ERROR);

    capture.Clear();
    EXPECT_EQ(SharedData_RegionAttach(SELF_DOMAIN_ID, 999), nullptr);
    EXPECT_EQ(capture.Text(), "SharedData_RegionAttach: ERROR - region 999 address invalid\n");
}

TEST_F(SharedMemoryTest, RegionWithStorageOwnsIt)
{
    std::uint32_t region = SharedData_RegionCreate("Blob", 64, false, 0, nullptr, nullptr, nullptr);
    auto* bytes = static_cast<unsigned char*>(SharedData_RegionAttach(1, region));
    ASSERT_NE(bytes, nullptr);
    // Index 63 is the last byte of the 64 asked for.
    bytes[63] = 0xA5; // the storage is real
    EXPECT_EQ(SharedData_RegionSize(region), 64u);
    EXPECT_EQ(SharedData_RegionDetach(1, region), SHARED_MEM_STATUS_OK);
    EXPECT_EQ(SharedData_RegionDelete(region), SHARED_MEM_STATUS_OK);
    EXPECT_EQ(SharedData_RegionSize(region), 0u);

    unsigned char given[8];
    // A buffer passed in by the caller becomes the region's memory: attach returns that same
    // address instead of new storage.
    std::uint32_t mapped = SharedData_RegionCreate("Given", 8, false, 0, nullptr, given, nullptr);
    EXPECT_EQ(SharedData_RegionAttach(1, mapped), given);
    EXPECT_EQ(SharedData_RegionSize(mapped), 8u);
}

// The lock a filler and a copier of one region share: the same for every
// look-up of that region, another for another region, none for an unknown
// one; a holder keeps a usable lock when the region goes meanwhile.
TEST_F(SharedMemoryTest, RegionContentLockIsOneARegionAndOutlivesItsRegion)
{
    const std::uint32_t first = SharedData_RegionCreate("PictureA", 16, false, 0, nullptr, nullptr, nullptr);
    const std::uint32_t second = SharedData_RegionCreate("PictureB", 16, false, 0, nullptr, nullptr, nullptr);
    // The shared pointer is held as a copy, which keeps the mutex alive after the region that
    // handed it out is deleted.
    const std::shared_ptr<std::mutex> lock = SharedData_RegionContentLock(first);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(SharedData_RegionContentLock(first), lock);
    ASSERT_NE(SharedData_RegionContentLock(second), nullptr);
    EXPECT_NE(SharedData_RegionContentLock(second), lock);
    EXPECT_EQ(SharedData_RegionContentLock(999), nullptr);
    {
        std::lock_guard hold(*lock);
        // The delete runs while this same thread holds the content lock. It must not try to take
        // that lock itself, since std::mutex is not recursive.
        EXPECT_EQ(SharedData_RegionDelete(first), SHARED_MEM_STATUS_OK);
        EXPECT_EQ(SharedData_RegionContentLock(first), nullptr);
    }
    EXPECT_TRUE(lock->try_lock());
    lock->unlock();
}

TEST_F(SharedMemoryTest, PartitionBudgetAndLowWaterMark)
{
    std::uint32_t region = SharedData_RegionCreate("R", 0, true, 0, nullptr, nullptr, nullptr);
    // This is the same token an attach would return; the partition works out its region from it,
    // as the regionId check below shows.
    void* token = reinterpret_cast<void*>(static_cast<std::uintptr_t>(region));
    // SizeFor(2, 10) gives 376 bytes. The size allows for overhead per object, but an allocation
    // is charged for its rounded size alone, so far more than two small blocks fit.
    std::uint32_t partition = SharedData_PartitionCreate(token, MemoryPartition::SizeFor(2, 10));
    ASSERT_NE(partition, NULL_PARTITION_ID);
    static const char name[] = "SmallObjects";
    EXPECT_NE(SharedData_PartitionSetName(partition, name), nullptr);
    EXPECT_EQ(Info(partition).poolSize, 376u);
    EXPECT_EQ(Info(partition).regionId, region);

    // Each 10-byte block is charged 16 bytes: 23 fit into 376, the 24th not.
    std::vector<void*> blocks;
    for (int i = 0; i < 23; ++i) {
        void* block = SharedData_Alloc(partition, 10);
        ASSERT_NE(block, nullptr) << i;
        std::memset(block, 0xEE, 10);
        blocks.push_back(block);
    }
    // 23 blocks at 16 bytes use 368 of the 376, which leaves 8.
    EXPECT_EQ(Info(partition).bytesFree, 8u);
    EXPECT_EQ(Info(partition).lowestFree, 8u);
    EXPECT_EQ(SharedData_Free(partition, blocks.back()), SHARED_MEM_STATUS_OK);
    blocks.pop_back();
    EXPECT_EQ(Info(partition).bytesFree, 24u);
    // Freeing a block lifts the free count from 8 to 24, but the low mark remembers the smallest
    // value reached and stays at 8.
    EXPECT_EQ(Info(partition).lowestFree, 8u);

    testsupport::OutputCapture capture;
    blocks.push_back(SharedData_Alloc(partition, 20)); // 24 bytes charged: exactly fits
    EXPECT_NE(blocks.back(), nullptr);
    EXPECT_EQ(Info(partition).bytesFree, 0u);
    EXPECT_EQ(SharedData_Alloc(partition, 1), nullptr);
    EXPECT_EQ(capture.Text(), "ERROR: Can't allocate 1 bytes from partition SmallObjects.\n");
    EXPECT_EQ(Info(partition).lowestFree, 0u);
    // An unknown partition id yields null as well. The text was compared before this call, so
    // whatever it prints is cleared below.
    EXPECT_EQ(SharedData_Alloc(999, 1), nullptr);

    capture.Clear();
    EXPECT_EQ(SharedData_Free(999, blocks.front()), SHARED_MEM_STATUS_ERROR);
    // Freeing null is an error here, unlike with the C library's free, and it has a message
    // different from the one for an unknown partition.
    EXPECT_EQ(SharedData_Free(partition, nullptr), SHARED_MEM_STATUS_ERROR);
    EXPECT_EQ(capture.Text(),
              "ERROR: SharedData_Free failed, partitionId=999\nERROR: SMPartition::Free failed\n");
    for (void* block : blocks)
        SharedData_Free(partition, block);
}

// A request that fits the free count but not its 8-byte rounded charge is
// refused rather than wrapping the free count round.
TEST_F(SharedMemoryTest, FreeCountNeverWraps)
{
    std::uint32_t region = SharedData_RegionCreate("R", 0, true, 0, nullptr, nullptr, nullptr);
    std::uint32_t partition =
        SharedData_PartitionCreate(reinterpret_cast<void*>(static_cast<std::uintptr_t>(region)), 20);
    void* first = SharedData_Alloc(partition, 16);
    ASSERT_NE(first, nullptr);
    testsupport::OutputCapture capture;
    // Comparing the bare 3 with the 4 free bytes would let this through, so the check has to use
    // the rounded size.
    EXPECT_EQ(SharedData_Alloc(partition, 3), nullptr); // 4 free, 8 needed
    EXPECT_EQ(Info(partition).bytesFree, 4u);
    SharedData_Free(partition, first);
    // The refused request was charged nothing: returning the first block's 16 bytes brings 4 back
    // to the full 20.
    EXPECT_EQ(Info(partition).bytesFree, 20u);
}

TEST_F(SharedMemoryTest, PartitionDeletion)
{
    EXPECT_EQ(SharedData_PartitionCreate(nullptr, 100), NULL_PARTITION_ID);
    int somewhere = 0;
    // An address that belongs to no region is accepted, unlike null, and gives a partition without
    // a region.
    std::uint32_t loose = SharedData_PartitionCreate(&somewhere, 100);
    ASSERT_NE(loose, NULL_PARTITION_ID);
    EXPECT_EQ(Info(loose).regionId, NULL_REGION_ID);
    EXPECT_EQ(SharedData_PartitionDelete(loose), SHARED_MEM_STATUS_ERROR); // belongs to no region

    std::uint32_t region = SharedData_RegionCreate("R", 0, true, 0, nullptr, nullptr, nullptr);
    std::uint32_t partition =
        SharedData_PartitionCreate(reinterpret_cast<void*>(static_cast<std::uintptr_t>(region)), 100);
    // This block is left allocated on purpose. Deleting the partition then prints an error and
    // records an assertion, but still succeeds.
    void* outstanding = SharedData_Alloc(partition, 8);
    testsupport::OutputCapture capture;
    EXPECT_EQ(SharedData_PartitionDelete(partition), SHARED_MEM_STATUS_OK);
    EXPECT_EQ(capture.Text(), "ERROR - Attempt to delete SMPartition before all blocks freed.\n");
    EXPECT_EQ(assertions.TakeWithSource(),
              (Expressions{"BytesFree == PoolSize @ BoardServices\\OSWrapper\\Win32\\win32SharedMemory"}));
    SharedDataPartitionInfo info{};
    EXPECT_EQ(SharedData_PartitionGetInfo(partition, &info), SHARED_MEM_STATUS_ERROR);
    // Allocation hands out a pointer 16 bytes past the start of the heap block, so the start has
    // to be worked out before calling free. This line depends on that header size and breaks if
    // the layout changes.
    std::free(static_cast<unsigned char*>(outstanding) - 16); // the block outlived its partition
}

TEST_F(SharedMemoryTest, PartitionListing)
{
    std::uint32_t region = SharedData_RegionCreate("R", 0, true, 0, nullptr, nullptr, nullptr);
    void* token = reinterpret_cast<void*>(static_cast<std::uintptr_t>(region));
    std::uint32_t ids[7];
    for (auto& id : ids)
        id = SharedData_PartitionCreate(token, 1000);
    // Ids run upwards from 1 in a freshly started wrapper. The listing checks below rely on the
    // seventh being 7.
    ASSERT_EQ(ids[6], 7u);
    static const char name[] = "VTObjects";
    SharedData_PartitionSetName(ids[0], name);
    // 248 is already a multiple of 8, so 1000 - 248 = 752 bytes stay free, or 75.2 percent, shown
    // as 75.
    void* block = SharedData_Alloc(ids[0], 248);
    std::vector<void*> filler;
    testsupport::OutputCapture capture;
    // Two blocks of 496 use 992 bytes and leave 8, so the third request fails and ends the loop.
    // The partition was never named, hence the (null) in the message.
    while (void* b = SharedData_Alloc(ids[6], 496))
        filler.push_back(b);
    EXPECT_EQ(capture.Text(), "ERROR: Can't allocate 496 bytes from partition (null).\n");

    capture.Clear();
    SharedData_PartitionShow();
    std::string listing = capture.Text();
    EXPECT_EQ(listing.rfind("\nMemory Partitions\n", 0), 0u);
    EXPECT_NE(listing.find("VTObjects:      1000 total bytes\n"
                           "        752 bytes free ( 75%),      752 bytes at lowest point ( 75%)\n"),
              std::string::npos)
        << listing;
    // An unnamed partition is listed by its id. Its low mark is 0 although 8 bytes are free,
    // because a refused request drops the mark to 0. The 8 bytes are 0.8 percent, cut to 0.
    EXPECT_NE(listing.find("0x00000007:      1000 total bytes\n"
                           "          8 bytes free (  0%),        0 bytes at lowest point (  0%)\n"),
              std::string::npos)
        << listing;
    SharedData_Free(ids[0], block);
    for (void* b : filler)
        SharedData_Free(ids[6], b);
}

// The lists keep their own copies of names: callers pass texts of objects
// that are renamed or gone before the region or partition is.
TEST_F(SharedMemoryTest, NamesAreKeptByTheLists)
{
    std::string regionName = "Temporary";
    std::uint32_t region = SharedData_RegionCreate(regionName.c_str(), 0, true, 0, nullptr, nullptr, nullptr);
    std::uint32_t partition =
        SharedData_PartitionCreate(reinterpret_cast<void*>(static_cast<std::uintptr_t>(region)), 400);
    {
        std::string name = "ShortLived";
        SharedData_PartitionSetName(partition, name.c_str());
    }
    // The caller's text is overwritten while the region still exists; finding the old name
    // afterwards shows that the list does not point into this string.
    regionName.assign(100, 'x');
    EXPECT_EQ(SharedData_RegionFind("Temporary"), region);
    testsupport::OutputCapture capture;
    SharedData_PartitionShow();
    EXPECT_TRUE(capture.Contains("ShortLived:       400 total bytes\n"));
}

// A plain TEST without the fixture, so OSWrapperInit is not called here. The expected failures
// need the wrapper to be down, when the list locks do not exist.
TEST(SharedMemoryOutsideWrapper, CallsReportAndFail)
{
    AssertionRecorder assertions;
    testsupport::OutputCapture capture;
    EXPECT_EQ(SharedData_RegionCreate("R", 0, true, 0, nullptr, nullptr, nullptr), NULL_REGION_ID);
    EXPECT_EQ(SharedData_RegionDelete(1), SHARED_MEM_STATUS_ERROR);
    EXPECT_EQ(SharedData_Alloc(1, 8), nullptr);
    EXPECT_EQ(SharedData_PartitionDelete(1), SHARED_MEM_STATUS_ERROR);
    EXPECT_EQ(capture.Text(), "ERROR - Creating SMRegion before Init or after Close.\n"
                             "ERROR - Deleting SMRegion after Close.\n"
                             "ERROR - Accessing SMPartition after Close.\n"
                             "ERROR - Deleting SMPartition after Close.\n");
    const std::string source = " @ BoardServices\\OSWrapper\\Win32\\win32SharedMemory";
    // Each of the four calls records one failed check, in call order: two against the region list,
    // then two against the partition list.
    EXPECT_EQ(assertions.TakeWithSource(),
              (Expressions{"RegionListLock != NULL" + source, "RegionListLock != NULL" + source,
                           "PartitionListLock != NULL" + source, "PartitionListLock != NULL" + source}));
}

// The payload brings the object to 104 bytes with a four-byte int. The constructor sets value and
// leaves payload uninitialised, so tests should read value alone.
struct Sample {
    explicit Sample(int v) : value(v) {}
    int value;
    char payload[100];
};

TEST_F(SharedMemoryTest, RegionWithPartitionsPlacesObjects)
{
    SharedDataRegion region;
    region.SetName("GdTrackRegion");
    // Partitions are declared before Create, which needs their total size and then makes the
    // region and its partitions together.
    MemoryPartition* small = region.AddPartition(2, sizeof(Sample), "Samples");
    MemoryPartition* big = region.AddPartition(25, 62464, "BigObjects");
    ASSERT_NE(small, nullptr);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->GetSize(), 1562128u);
    EXPECT_EQ(region.GetTotalPartitionSizes(), small->GetSize() + 1562128u);
    ASSERT_EQ(region.Create(), SC_SUCCESS);
    EXPECT_NE(region.GetRegionId(), NULL_REGION_ID);
    EXPECT_EQ(SharedData_RegionFind("GdTrackRegion"), region.GetRegionId());
    // Create leaves the region attached once, which is why the count is 1 without an attach in
    // this test.
    EXPECT_EQ(SharedData_RegionAttachCount(region.GetRegionId()), 1);
    EXPECT_EQ(small->GetRegionId(), region.GetRegionId());
    EXPECT_EQ(Info(big->GetPartitionId()).regionId, region.GetRegionId());

    // Placement new takes its memory from the partition and runs the constructor there. An
    // ordinary delete would hand the memory to the wrong heap, so the destructor is called by hand
    // and the block goes back through Free.
    Sample* sample = new (*small) Sample(41);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->value, 41);
    sample->~Sample();
    EXPECT_EQ(small->Free(sample), SC_SUCCESS);

    // 25 objects fit in the partition; the 26th is refused and reported.
    std::vector<void*> objects;
    // 25 blocks take 25 * 62464 = 1561600 bytes. Of the 1562128 in the pool 528 are left, too few
    // for another.
    for (int i = 0; i < 25; ++i) {
        objects.push_back(big->Alloc(62464));
        ASSERT_NE(objects.back(), nullptr) << i;
    }
    testsupport::OutputCapture capture;
    EXPECT_EQ(big->Alloc(62464), nullptr);
    EXPECT_EQ(capture.Text(), "ERROR: Can't allocate 62464 bytes from partition BigObjects.\n");
    EXPECT_EQ(assertions.TakeWithSource(),
              (Expressions{"NULL != pointer @ BoardServices\\OSWrapper\\MemoryPartition"}));
    // Blocks still out when Destroy deletes the partitions would record an assertion, and the
    // final check for an empty record would fail.
    for (void* object : objects)
        EXPECT_EQ(big->Free(object), SC_SUCCESS);

    EXPECT_EQ(region.Destroy(), SC_SUCCESS);
    EXPECT_EQ(SharedData_RegionFind("GdTrackRegion"), NULL_REGION_ID);
    EXPECT_TRUE(assertions.TakeWithSource().empty());
}

TEST_F(SharedMemoryTest, RegionWithoutPartitionsIsNotCreated)
{
    SharedDataRegion region;
    // Without partitions the total size is 0, so Create stops at its own check and no region comes
    // into being.
    EXPECT_EQ(region.Create(), SC_SD_CREATE_ERROR);
    EXPECT_EQ(assertions.TakeWithSource(),
              (Expressions{"TotalPartitionSizes > 0 @ BoardServices\\OSWrapper\\SharedDataRegion"}));
    // A region that never existed is destroyed quietly.
    EXPECT_EQ(region.Destroy(), SC_SUCCESS);
    EXPECT_TRUE(assertions.TakeWithSource().empty());
}

TEST_F(SharedMemoryTest, PartitionChecks)
{
    // Constructing the object stores its figures but makes no partition. All three calls below
    // fail, yet just two of them record an assertion.
    MemoryPartition notCreated(1, 8, "Idle");
    EXPECT_EQ(notCreated.Alloc(8), nullptr);
    EXPECT_EQ(notCreated.Free(nullptr), SC_MEM_PART_FREE_ERROR);
    EXPECT_EQ(notCreated.Delete(), SC_MEM_PART_DELETE_ERROR);
    const std::string source = " @ BoardServices\\OSWrapper\\MemoryPartition";
    EXPECT_EQ(assertions.TakeWithSource(), (Expressions{"NULL_PARTITION_ID != PartitionId" + source,
                                                      "NULL_PARTITION_ID != PartitionId" + source}));

    // The constructor goes on after the first failed check, so a zero count and a zero size are
    // both recorded, in that order.
    MemoryPartition zero(0, 0, nullptr);
    EXPECT_EQ(assertions.TakeWithSource(),
              (Expressions{"objectCount > 0" + source, "objectSize > 0" + source}));

    // Created by attaching to its region; created twice is refused.
    std::uint32_t region = SharedData_RegionCreate("R", 0, true, 0, nullptr, nullptr, nullptr);
    MemoryPartition attached(1, 8, nullptr);
    // Domain and region are set by hand because no SharedDataRegion owns this partition. Create
    // with a null address then does the attach itself, taking the count from 0 to 1.
    attached.SetDomainId(SELF_DOMAIN_ID);
    attached.SetRegionId(region);
    EXPECT_EQ(attached.Create(nullptr), SC_SUCCESS);
    EXPECT_EQ(SharedData_RegionAttachCount(region), 1);
    // The refused second create leaves the existing partition in place, so the delete below still
    // succeeds.
    EXPECT_EQ(attached.Create(nullptr), SC_MEM_PART_CREATE_ERROR);
    EXPECT_EQ(assertions.TakeWithSource(), (Expressions{"NULL_PARTITION_ID == PartitionId" + source}));
    EXPECT_EQ(attached.Delete(), SC_SUCCESS);
}

// Objects of one partition are placed and freed from several tasks at once.
TEST_F(SharedMemoryTest, ConcurrentAllocationsKeepTheCount)
{
    SharedDataRegion region;
    MemoryPartition* partition = region.AddPartition(64, 32, "Shared");
    ASSERT_EQ(region.Create(), SC_SUCCESS);
    std::vector<std::thread> tasks;
    for (int t = 0; t < 4; ++t) {
        tasks.emplace_back([partition] {
            for (int i = 0; i < 500; ++i) {
                // A thread holds at most one block at a time, so four threads never have more than
                // four blocks out together, and 64 objects' worth of space cannot run short.
                void* block = partition->Alloc(32);
                ASSERT_NE(block, nullptr);
                std::memset(block, i, 32);
                ASSERT_EQ(partition->Free(block), SC_SUCCESS);
            }
        });
    }
    for (auto& task : tasks)
        task.join();
    SharedDataPartitionInfo info = Info(partition->GetPartitionId());
    // Every block was returned, so the free count must equal the pool size again; an unguarded
    // update of the count could leave it off.
    EXPECT_EQ(info.bytesFree, info.poolSize);
    // Four blocks of 32 bytes are 128 at most. With a pool of 328 + 64 * 40 = 2888 bytes the low
    // mark cannot fall below 2760.
    EXPECT_GE(info.lowestFree, info.poolSize - 4 * 32);
}

TEST_F(SharedMemoryTest, ProtectionDomainsAndModuleLog)
{
    // The table holds 32 domains, numbered from 1; a full table answers 0.
    testing::internal::CaptureStdout();
    // The loop ends at the first 0, when the table is full. On a repeated run in one process the
    // table is still full, so the first call already answers 0 and nothing is printed.
    for (int i = 0; i < 40; ++i)
        if (ProtectionDomainCreate(("Domain" + std::to_string(i)).c_str(), 1, 2, 3, 4, "a", "b") == 0)
            break;
    std::string created = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ProtectionDomainCreate("Extra", 0, 0, 0, 0, nullptr, nullptr), 0u);
    EXPECT_EQ(ProtectionDomainFind("Domain0"), 1u);
    EXPECT_EQ(ProtectionDomainFind("Domain31"), 32u);
    EXPECT_EQ(ProtectionDomainFind("Extra"), 0u);
    if (!created.empty()) { // only the first run in this program creates them
        EXPECT_EQ(created.rfind("protection domain Domain0 created, Id = 1\n", 0), 0u);
        EXPECT_NE(created.find("protection domain Domain31 created, Id = 32\n"), std::string::npos);
    }

    testing::internal::CaptureStdout();
    EXPECT_EQ(ModuleLoad("nav"), 0);
    EXPECT_EQ(ModuleLoadAndRun("gps"), 0);
    // Starting a module answers 1 on success here, while the load and unload calls answer 0.
    EXPECT_EQ(ModuleStart(3), 1);
    EXPECT_EQ(ModuleUnload(3), 0);
    // Level 0 silences the log but not the call: loading quiet still returns 0, and no line for it
    // appears in the expected text.
    SetModuleLog(0);
    EXPECT_EQ(ModuleLoad("quiet"), 0);
    SetModuleLog(2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "module nav loaded\nmodule gps loaded / run\nmodule 3 started\nmodule 3 unloaded\n");
}

} // namespace
