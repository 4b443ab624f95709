/*
 * Checks four pieces of FDSRDataObjects against fixed tables and hand-made sequences: operation
 * categories, unique ids, update frequency and function objects. The id test depends on
 * process-wide state, so its work sits in a helper that runs in a child process and reports
 * through its exit code. The other tests build their objects locally and run in the test process
 * itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

#include "FDSRDataObjects/FDSRFrequencyValidator.hpp"
#include "FDSRDataObjects/FDSRFunction.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "OSWrapper/SyncObjectList.hpp"

namespace {

// The operations sit on both sides of the category edges: 3 is still tillage and 4 is seeding, 11
// is application and 12 harvest, 19 is other and 20 none. The largest unsigned value must give
// none as well.
TEST(FDSRUtilities, OperationCategories)
{
    struct Case {
        std::uint32_t operation;
        std::int32_t category;
    };
    const Case cases[] = {
        {0, FDSR_OP_CATEGORY_TILLAGE},  {3, FDSR_OP_CATEGORY_TILLAGE},
        {4, FDSR_OP_CATEGORY_SEEDING},  {11, FDSR_OP_CATEGORY_PRODUCT_APPLICATION},
        {12, FDSR_OP_CATEGORY_HARVEST}, {15, FDSR_OP_CATEGORY_HARVEST},
        {19, FDSR_OP_CATEGORY_OTHER},   {20, FDSR_OP_CATEGORY_NONE},
        {255, FDSR_OP_CATEGORY_NONE},   {0xFFFFFFFFu, FDSR_OP_CATEGORY_NONE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FDSRGetOperationCategory(c.operation), c.category) << c.operation;
}

// The implement interfaces take ids before the documentation task names the
// lock; naming it afterwards must not hand the same ids out again. Run in a
// fresh process of its own, where no other test took ids before.
int TakeIdsWhileTheLockIsNamed()
{
    constexpr int kThreads = 8;
    constexpr int kPerThread = 500;
    // The outer vector gets its full size before a thread starts, and thread t appends to taken[t]
    // alone, so the test needs no lock of its own.
    std::vector<std::vector<std::uint32_t>> taken(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&taken, t] {
            for (int i = 0; i < kPerThread; ++i)
                taken[t].push_back(FDSRGetNextUniqueID());
        });
    }
    // Called while the eight threads may still be taking ids, so the naming can fall in the middle
    // of the sequence.
    const SyncObjectHandle handle = FDSRCreateUtilityMutex();
    for (std::thread& thread : threads)
        thread.join();

    std::set<std::uint32_t> all;
    // Within one thread the ids must not go down. The sort check lets equal neighbours pass; the
    // size of the set catches those, as well as an id given to two threads.
    for (const auto& ids : taken) {
        if (!std::is_sorted(ids.begin(), ids.end()))
            return 1;
        all.insert(ids.begin(), ids.end());
    }
    if (all.size() != static_cast<std::size_t>(kThreads * kPerThread))
        return 2;
    // Eight threads with 500 ids each take 4000, from 4 to 4003. As they are already known to be
    // distinct, matching ends mean there is no gap.
    if (*all.begin() != 4u || *all.rbegin() != 3u + kThreads * kPerThread)
        return 3;
    if (handle == 0 || FDSRCreateUtilityMutex() != handle || SyncObjectListFind("FDSRUtilityMutext") != handle)
        return 4;
    if (FDSRGetNextUniqueID() != 4u + kThreads * kPerThread)
        return 5;
    return 0;
}

TEST(FDSRUtilities, IdsFromConcurrentTasksAreDistinctAndNamingResetsNothing)
{
    // The threadsafe style starts the test binary anew for the child, so ids taken by earlier
    // tests don't shift the expected first id of 4.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The helper's result becomes the exit code, so a failing run shows which check returned it.
    // _Exit ends the child without running static destructors.
    EXPECT_EXIT(std::_Exit(TakeIdsWhileTheLockIsNamed()), ::testing::ExitedWithCode(0), "");
}

TEST(FDSRFrequencyValidator, IsDue)
{
    struct Case {
        std::int32_t rate;
        std::int32_t frequency;
        std::vector<std::int32_t> dueCounts;
        std::vector<std::int32_t> notDueCounts;
    };
    // The expected step is rate / frequency in whole numbers, at least 1: 5 / 2 is due at every
    // 2nd count, 10 / 3 at every 3rd, so 9 is due and 10 isn't. A frequency above the rate is due
    // at each count, zero or below at none.
    const Case cases[] = {
        {5, 1, {0, 5, 10, 15}, {1, 4, 6, 11}},
        {5, 2, {0, 2, 4, 6, 10}, {1, 3, 5, 7}},
        {5, 10, {0, 1, 2, 3, 7}, {}},
        {5, 0, {}, {0, 5, 10}},
        {5, -1, {}, {0, 5, 10}},
        {10, 3, {0, 3, 6, 9}, {10, 1}},
        {1, 1, {0, 1, 2, 3}, {}},
    };
    for (const Case& c : cases) {
        FDSRFrequencyValidator validator;
        validator.SetSourceRate(c.rate);
        for (std::int32_t count : c.dueCounts) {
            validator.SetUpdateCount(count);
            EXPECT_TRUE(validator.IsDue(c.frequency)) << c.rate << "/" << c.frequency << " at " << count;
        }
        for (std::int32_t count : c.notDueCounts) {
            validator.SetUpdateCount(count);
            EXPECT_FALSE(validator.IsDue(c.frequency)) << c.rate << "/" << c.frequency << " at " << count;
        }
    }
    FDSRFrequencyValidator validator;
    validator.SetSourceRate(7);
    validator.SetUpdateCount(9);
    validator.Reset();
    EXPECT_EQ(validator.GetSourceRate(), 1);
    EXPECT_EQ(validator.GetUpdateCount(), 0);
}

TEST(FDSRFunction, IdsAreOwnAndCopiesKeepTheirSource)
{
    FDSRFunction first(7);
    FDSRFunction second("ISO_DeviceFunction", 2, 7, 0);
    EXPECT_NE(first.GetFunctionId(), second.GetFunctionId());
    EXPECT_EQ(second.GetName(), "ISO_DeviceFunction");
    EXPECT_EQ(second.GetProductForm(), 2);

    // Adding 42 twice must leave one entry, with the order of first insertion kept.
    second.AddToList(1, 42);
    second.AddToList(1, 42);
    second.AddToList(1, 43);
    EXPECT_EQ(second.GetList(1), (FDSRFunction::IdList{42, 43}));

    // Two constructed functions differ in id, but a copy or an assignment takes over the id of its
    // source along with the lists.
    FDSRFunction copy(second);
    EXPECT_EQ(copy.GetFunctionId(), second.GetFunctionId());
    EXPECT_EQ(copy.GetList(1), second.GetList(1));
    first = second;
    EXPECT_EQ(first.GetFunctionId(), second.GetFunctionId());
    first.RemoveFromList(1, 42);
    first.RemoveFromList(1, 99);
    EXPECT_EQ(first.GetList(1), (FDSRFunction::IdList{43}));
    first.ClearList(1);
    EXPECT_TRUE(first.GetList(1).empty());
}

}  // namespace
