/*
 * Exercises the binary semaphore, the recursive mutex, the scope guard that takes either of them,
 * and the list that finds lock objects by name. The wrapper is brought up before a test body and
 * released after it. Blocking is proved with real threads: one thread sleeps in a take while the
 * test thread gives. The list is checked through its return values and the text it prints, so a
 * capture has to exist before the call whose message is compared.
 */
#include "OSWrapper/BinarySemaphore.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/MutualExclusionSemaphore.hpp"
#include "OSWrapper/SyncObjectList.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/ThreadState.hpp"
#include "TestSupport/WaitFor.hpp"

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

class SemaphoreTest : public ::testing::Test {
protected:
    // Locals of a test body are destroyed before TearDown runs, so the semaphores in these tests
    // go while the wrapper is still up.
    void SetUp() override { OSWrapperInit(); }
    void TearDown() override { OSWrapperRelease(); }
};

TEST_F(SemaphoreTest, BinarySemaphoreCountsToOne)
{
    // The first argument makes the semaphore start signalled, so the first take succeeds with no
    // give before it.
    BinarySemaphore semaphore(true, "SignalledOnce");
    EXPECT_EQ(semaphore.Take(0), SC_SUCCESS);
    EXPECT_EQ(semaphore.Take(0), SC_SEMA_TIMEOUT_STATUS);
    EXPECT_EQ(semaphore.Take(5), SC_SEMA_TIMEOUT_STATUS);
    EXPECT_EQ(semaphore.Give(), SC_SUCCESS);
    // A give on a semaphore that is already full is refused, not counted: after two gives there is
    // still just one take to be had.
    EXPECT_EQ(semaphore.Give(), SC_SEMA_GIVE_ERROR);
    EXPECT_EQ(semaphore.Take(0), SC_SUCCESS);
}

// A take that may not wait only tests the semaphore: a loop testing it on
// every pass does not sleep (each sleep of a thread is a voluntary switch).
TEST_F(SemaphoreTest, ATakeThatMayNotWaitDoesNotPutTheThreadToSleep)
{
    BinarySemaphore semaphore;
    const auto switches = [] {
        // RUSAGE_THREAD counts the calling thread alone, so switches of other threads in the
        // process do not disturb the figure.
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_nvcsw;
    };
    constexpr int kTakes = 1000;
    const long before = switches();
    for (int i = 0; i < kTakes; ++i)
        ASSERT_EQ(semaphore.Take(0), SC_SEMA_TIMEOUT_STATUS);
    // The limit is 1000 / 20 = 50 switches. That leaves room for a few unrelated ones, while a
    // take that slept would add about one per pass, near 1000.
    EXPECT_LT(switches() - before, kTakes / 20);
    ASSERT_EQ(semaphore.Give(), SC_SUCCESS);
    EXPECT_EQ(semaphore.Take(0), SC_SUCCESS);
}

TEST_F(SemaphoreTest, GiveFromAnotherTaskWakesTheTaker)
{
    BinarySemaphore semaphore;
    // Either thread may come first. If the give wins, the semaphore stays signalled and the take
    // returns at once; otherwise the take sleeps until the give.
    std::thread giver([&] { EXPECT_EQ(semaphore.Give(), SC_SUCCESS); });
    EXPECT_EQ(semaphore.Take(SEMAPHORE_WAIT_FOREVER), SC_SUCCESS);
    giver.join();
}

// Default-constructed semaphores used to share one named object, so a give
// meant for one task woke another.
TEST_F(SemaphoreTest, DefaultConstructedSemaphoresAreIndependent)
{
    BinarySemaphore first;
    BinarySemaphore second;
    EXPECT_EQ(first.Give(), SC_SUCCESS);
    // The give went to the first semaphore, so the second must still be empty. Later both are full
    // at the same time, which one shared binary object could not satisfy with two takes.
    EXPECT_EQ(second.Take(0), SC_SEMA_TIMEOUT_STATUS);
    EXPECT_EQ(second.Give(), SC_SUCCESS);
    EXPECT_EQ(first.Take(0), SC_SUCCESS);
    EXPECT_EQ(second.Take(0), SC_SUCCESS);
    EXPECT_EQ(SyncObjectListFind("Unknown"), SYNC_OBJECT_NOT_FOUND);
}

TEST_F(SemaphoreTest, SemaphoresOfOneNameShareTheirObject)
{
    // Capturing begins before both constructors, and the exact comparison shows that the first use
    // of the name prints nothing and the second prints one message.
    testsupport::OutputCapture capture;
    BinarySemaphore producer(false, "DataReady");
    BinarySemaphore consumer(false, "DataReady");
    EXPECT_EQ(capture.Text(), "DESIGN ERROR: Object name DataReady is a duplicate entry.\n");
    EXPECT_EQ(producer.Give(), SC_SUCCESS);
    // The producer's give has already filled the object both names refer to, so this give finds it
    // full. The take through the consumer then uses up the producer's give.
    EXPECT_EQ(consumer.Give(), SC_SEMA_GIVE_ERROR);
    EXPECT_EQ(consumer.Take(0), SC_SUCCESS);
}

TEST_F(SemaphoreTest, UnsupportedOperations)
{
    BinarySemaphore binary;
    MutualExclusionSemaphore mutex;
    // The casts give both list elements one type; without them the braced list of two different
    // pointer types would not compile.
    for (SemaphoreBase* lock : {static_cast<SemaphoreBase*>(&binary), static_cast<SemaphoreBase*>(&mutex)}) {
        EXPECT_EQ(lock->Flush(), SC_UNSUPPORTED_OPERATION_ERROR);
        EXPECT_EQ(lock->GiveForce(), SC_UNSUPPORTED_OPERATION_ERROR);
        EXPECT_EQ(lock->SetName("x"), SC_UNSUPPORTED_OPERATION_ERROR);
    }
}

TEST_F(SemaphoreTest, MutexIsRecursiveAndIgnoresTheTimeout)
{
    MutualExclusionSemaphore mutex("RecursiveLock");
    ASSERT_EQ(mutex.Take(0), SC_SUCCESS);
    // The owner takes the mutex a second time without blocking. Its hold count is now 2, so it
    // needs two gives before another thread gets in.
    ASSERT_EQ(mutex.Take(0), SC_SUCCESS);

    std::atomic<bool> acquired{false};
    std::atomic<pid_t> contenderId{0};
    std::thread contender([&] {
        // The id is published before the take, because the test thread needs it to watch this
        // thread fall asleep inside that take.
        contenderId = testsupport::CurrentThreadId();
        EXPECT_EQ(mutex.Take(0), SC_SUCCESS);
        acquired = true;
        EXPECT_EQ(mutex.Give(), SC_SUCCESS);
    });
    ASSERT_TRUE(testsupport::WaitFor([&] { return contenderId.load() != 0; }));
    // The contender ran and sleeps in its Take: a time-out of 0 does not fail it.
    EXPECT_TRUE(testsupport::WaitUntilBlocked(contenderId));
    EXPECT_FALSE(acquired);
    EXPECT_EQ(mutex.Give(), SC_SUCCESS);
    // Still held once: the contender stays asleep.
    EXPECT_TRUE(testsupport::WaitUntilBlocked(contenderId));
    EXPECT_FALSE(acquired);
    // The second give brings the hold count from 1 to 0, which lets the contender's take return
    // and the join finish.
    EXPECT_EQ(mutex.Give(), SC_SUCCESS);
    contender.join();
    EXPECT_TRUE(acquired);
}

TEST_F(SemaphoreTest, GuardHoldsForItsScope)
{
    MutualExclusionSemaphore mutex;
    int shared = 0;
    auto work = [&] {
        for (int i = 0; i < 1000; ++i) {
            SemaphoreGuard guard(mutex);
            ASSERT_TRUE(guard.Owns());
            // The counter is a plain int, so just the guard keeps the two threads apart. Two
            // threads of 1000 passes must give exactly 2000; a lost update would leave less.
            ++shared;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(shared, 2000);

    BinarySemaphore empty;
    {
        // The guard's take fails at once on the empty semaphore, so its destructor must not give.
        // If it did, the semaphore would be full and the give after this block would return
        // SC_SEMA_GIVE_ERROR.
        SemaphoreGuard guard(empty, 0);
        EXPECT_EQ(guard.Status(), SC_SEMA_TIMEOUT_STATUS);
    }
    EXPECT_EQ(empty.Give(), SC_SUCCESS); // the failed guard gave nothing back
}

TEST_F(SemaphoreTest, ObjectListRegistersAndRemovesLocks)
{
    SyncObjectHandle handle;
    {
        MutualExclusionSemaphore lock("RuntimeRegistryMut");
        handle = SyncObjectListFind("RuntimeRegistryMut");
        EXPECT_NE(handle, SYNC_OBJECT_NOT_FOUND);
        // This name and the next are not registered by the test itself; they are in the list once
        // the wrapper is up.
        EXPECT_NE(SyncObjectListFind("MessageQueueSetLock"), SYNC_OBJECT_NOT_FOUND);
        EXPECT_NE(SyncObjectListFind("SyncObjectsMutex"), SYNC_OBJECT_NOT_FOUND);
    }
    // The lock's destructor took its entry out of the list, so the handle saved above no longer
    // belongs to a listed object.
    EXPECT_EQ(SyncObjectListFind("RuntimeRegistryMut"), SYNC_OBJECT_NOT_FOUND);
    EXPECT_EQ(SyncObjectListFind(nullptr), SYNC_OBJECT_NOT_FOUND);
}

TEST_F(SemaphoreTest, ObjectListEdgeCases)
{
    // The integers are never used as locks. Their addresses serve as three distinct handles.
    int objects[3] = {};
    SyncObjectHandle a = SyncObjectHandleOf(&objects[0]);
    SyncObjectHandle b = SyncObjectHandleOf(&objects[1]);
    SyncObjectHandle c = SyncObjectHandleOf(&objects[2]);
    const std::string longName(60, 'L');
    testsupport::OutputCapture capture;
    SyncObjectListAdd(a, "Twin");
    SyncObjectListAdd(b, "Twin");
    SyncObjectListAdd(c, longName.c_str());
    // A handle of 0 is dropped without a message, as the captured text below holds nothing but the
    // duplicate report.
    SyncObjectListAdd(0, "Ignored");
    EXPECT_EQ(capture.Text(), "DESIGN ERROR: Object name Twin is a duplicate entry.\n");
    // A duplicate name is reported but still stored. Look-up answers with the entry added first,
    // here a.
    EXPECT_EQ(SyncObjectListFind("Twin"), a);
    // Names are cut to 49 characters when stored: of the 60 letters the list keeps 49, and a
    // search for those 49 finds the entry.
    EXPECT_EQ(SyncObjectListFind(longName.substr(0, 49).c_str()), c);
    EXPECT_EQ(SyncObjectListFind("Ignored"), SYNC_OBJECT_NOT_FOUND);

    capture.Clear();
    SyncObjectListShow();
    std::string listing = capture.Text();
    EXPECT_EQ(listing.rfind("Synchronization Objects (Mutexes, Semaphores, Events): \n", 0), 0u);
    char line[128];
    // The handle is printed twice, in hexadecimal padded to eight digits and in decimal: a handle
    // of 0x1234 would show as 0x00001234(4660).
    std::snprintf(line, sizeof line, "   ID:0x%08zx(%zu), Twin\n", static_cast<std::size_t>(b),
                  static_cast<std::size_t>(b));
    EXPECT_NE(listing.find(line), std::string::npos);
    EXPECT_NE(listing.find(", " + longName.substr(0, 49) + "\n"), std::string::npos);
    EXPECT_EQ(listing.find(longName.substr(0, 50)), std::string::npos);

    capture.Clear();
    // Removal answers non-zero when the handle was listed and 0, with a message, when it was not.
    EXPECT_NE(SyncObjectListRemove(a), 0);
    // With a gone, the same name now leads to b, which shows that the second entry was kept all
    // along.
    EXPECT_EQ(SyncObjectListFind("Twin"), b);
    EXPECT_EQ(SyncObjectListRemove(a), 0);
    char notFound[80];
    std::snprintf(notFound, sizeof notFound, "DESIGN ERROR: Object handle 0x%zx not found.\n",
                  static_cast<std::size_t>(a));
    EXPECT_EQ(capture.Text(), notFound);
    SyncObjectListRemove(b);
    SyncObjectListRemove(c);
}

TEST_F(SemaphoreTest, UnnamedObjectsAreListedByHandle)
{
    MutualExclusionSemaphore unnamed;
    // Capturing starts after the mutex is built, so the text holds the listing alone.
    testsupport::OutputCapture capture;
    SyncObjectListShow();
    EXPECT_NE(capture.Text().find(", Unnamed0x"), std::string::npos);
}

} // namespace
