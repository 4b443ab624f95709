#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include "ISODocumentation/TaskConfigDataObject.hpp"
#include "ISODocumentation/TaskDataRunTimeObject.hpp"
#include "OSWrapper/BinarySemaphore.hpp"
#include "OSWrapper/SyncObjectList.hpp"

namespace {

const BDC_ERID kSomeone = BDC_ERID::FromWords(1, 2, 3, 4);

// The record's semaphore, reached by its name as another task would reach
// it: whether it is free now (given straight back when it is). The record
// must exist, or the probe makes the semaphore; the object list reports the
// second holder of the name as a duplicate entry.
bool IsFree(const char* semaphoreName)
{
    BinarySemaphore probe(false, semaphoreName);
    if (probe.Take(0) != SC_SUCCESS)
        return false;
    probe.Give();
    return true;
}

TEST(TaskDocumentationRecords, ARunTimeResetClearsTheSelectionsAndKeepsTheRate)
{
    TaskDataRunTimeObject* record = TaskDataRunTimeObject::GetInstance();
    ASSERT_NE(nullptr, record);
    TaskDataRunTimeObjectLock lock(record);
    record->taskId = -3;
    for (BDC_ERID* erid : {&record->client, &record->farm, &record->field, &record->machineType, &record->machine,
                           &record->implementType, &record->implement})
        *erid = kSomeone;
    record->workerId = record->productGroupId = record->productId = record->cropTypeId = record->cropProductId = 7;
    record->rate.label = "L/ha";
    record->rate.decimals = 1;
    record->rate.value = 12.5;
    record->rate.flag = 1;
    record->note = "wet corner";

    record->Reset();

    EXPECT_EQ(0, record->taskId);
    for (const BDC_ERID* erid : {&record->client, &record->farm, &record->field, &record->machineType,
                                 &record->machine, &record->implementType, &record->implement})
        EXPECT_TRUE(erid->IsUndefined());
    for (const std::int32_t id : {record->workerId, record->productGroupId, record->productId, record->cropTypeId,
                                  record->cropProductId})
        EXPECT_EQ(0, id);
    EXPECT_EQ("", record->note);
    EXPECT_EQ("L/ha", record->rate.label);
    EXPECT_EQ(1, record->rate.decimals);
    EXPECT_EQ(12.5, record->rate.value);
    EXPECT_EQ(1, record->rate.flag);
}

TEST(TaskDocumentationRecords, AConfigurationResetShowsThePlaceholderRateAndKeepsTheRestOfTheRate)
{
    TaskConfigDataObject* record = TaskConfigDataObject::GetInstance();
    ASSERT_NE(nullptr, record);
    TaskConfigDataObjectLock lock(record);
    record->taskId = record->workerId = record->productGroupId = record->productId = -2;
    record->cropTypeId = record->cropProductId = -2;
    record->rate.label = "kg/ha";
    record->rate.decimals = 0;
    record->rate.value = 180.0;
    record->rate.flag = 0xFF;
    record->rate.representationTag = 5;
    record->rate.lastWord = 1;
    record->note = "O'Brien's";

    record->Reset();

    for (const std::int32_t id : {record->taskId, record->workerId, record->productGroupId, record->productId,
                                  record->cropTypeId, record->cropProductId})
        EXPECT_EQ(0, id);
    EXPECT_EQ("", record->note);
    EXPECT_EQ("-----", record->rate.label);
    EXPECT_EQ(2, record->rate.decimals);
    EXPECT_EQ(0.0, record->rate.value);
    EXPECT_EQ(0, record->rate.flag);
    // The page's presentation of the rate is not the reset's to change.
    EXPECT_EQ(5, record->rate.representationTag);
    EXPECT_EQ(1u, record->rate.lastWord);
}

// In a process of its own, where neither record exists yet: two threads
// released together both ask for each record.
TEST(TaskDocumentationRecordsDeathTest, TwoThreadsAskingFirstTogetherGetOneRecord)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto firstCallsTogether = [] {
        TaskConfigDataObject* configs[2] = {};
        TaskDataRunTimeObject* runTimes[2] = {};
        std::latch start(2);
        auto ask = [&](int i) {
            start.arrive_and_wait();
            configs[i] = TaskConfigDataObject::GetInstance();
            runTimes[i] = TaskDataRunTimeObject::GetInstance();
        };
        std::thread a(ask, 0);
        std::thread b(ask, 1);
        a.join();
        b.join();
        const bool one = configs[0] != nullptr && configs[0] == configs[1] && runTimes[0] != nullptr &&
                         runTimes[0] == runTimes[1];
        std::exit(one ? 0 : 1);
    };
    EXPECT_EXIT(firstCallsTogether(), ::testing::ExitedWithCode(0), "");
}

TEST(TaskDocumentationRecords, EachRecordsSemaphoreIsListedByItsName)
{
    ASSERT_NE(nullptr, TaskConfigDataObject::GetInstance());
    ASSERT_NE(nullptr, TaskDataRunTimeObject::GetInstance());
    EXPECT_NE(SYNC_OBJECT_NOT_FOUND, SyncObjectListFind("TaskConfigDataObjectSemaphore"));
    EXPECT_NE(SYNC_OBJECT_NOT_FOUND, SyncObjectListFind("TaskDataRunTimeObjectSemaphore"));
}

TEST(TaskDocumentationRecords, ALockHoldsItsRecordsSemaphoreUntilItEnds)
{
    TaskConfigDataObject* config = TaskConfigDataObject::GetInstance();
    TaskDataRunTimeObject* runTime = TaskDataRunTimeObject::GetInstance();
    ASSERT_TRUE(IsFree("TaskConfigDataObjectSemaphore"));
    ASSERT_TRUE(IsFree("TaskDataRunTimeObjectSemaphore"));
    {
        TaskConfigDataObjectLock configLock(config);
        EXPECT_FALSE(IsFree("TaskConfigDataObjectSemaphore"));
        EXPECT_TRUE(IsFree("TaskDataRunTimeObjectSemaphore"));
        TaskDataRunTimeObjectLock runTimeLock(runTime);
        EXPECT_FALSE(IsFree("TaskDataRunTimeObjectSemaphore"));
    }
    EXPECT_TRUE(IsFree("TaskConfigDataObjectSemaphore"));
    EXPECT_TRUE(IsFree("TaskDataRunTimeObjectSemaphore"));
}

// Built while the record's lock is held elsewhere, a lock on a null record
// would hang if it waited, and ending it would free the record if it
// released.
TEST(TaskDocumentationRecords, ALockOnANullRecordNeitherWaitsNorReleases)
{
    TaskConfigDataObjectLock heldConfig(TaskConfigDataObject::GetInstance());
    TaskDataRunTimeObjectLock heldRunTime(TaskDataRunTimeObject::GetInstance());
    {
        TaskConfigDataObjectLock nullConfig(nullptr);
        TaskDataRunTimeObjectLock nullRunTime(nullptr);
    }
    EXPECT_FALSE(IsFree("TaskConfigDataObjectSemaphore"));
    EXPECT_FALSE(IsFree("TaskDataRunTimeObjectSemaphore"));
}

TEST(TaskDocumentationRecords, ASecondTaskWaitsForTheLockUntilTheFirstLetsGo)
{
    TaskConfigDataObject* record = TaskConfigDataObject::GetInstance();
    std::atomic<bool> released{false};
    std::atomic<bool> sawReleased{false};
    std::thread second;
    {
        TaskConfigDataObjectLock lock(record);
        record->note = "first";
        second = std::thread([&] {
            TaskConfigDataObjectLock waiting(record);
            sawReleased = released.load();
            record->note = "second";
        });
        // The second task cannot be seen waiting; a second that did not wait
        // would find released still false.
        std::this_thread::yield();
        released = true;
    }
    second.join();
    EXPECT_TRUE(sawReleased);
    TaskConfigDataObjectLock lock(record);
    EXPECT_EQ("second", record->note);
}

}  // namespace
