/*
 * Runs service tasks, each a thread with its own message queue, through start, work and stop.
 * Start creates the queue and runs the given function, which receives until it sees its quit
 * message; Stop sends that message and ends the task. The task functions write their results to
 * plain global vectors, which the test reads after Stop and not earlier. A row in the task
 * database has to be added before the start that names it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/ServiceTask.hpp"
#include "OSWrapper/TaskDB.hpp"

namespace {

// Zero ends the loop in ServeNumbers, so it cannot be used as a number to serve.
constexpr std::uint32_t kQuit = 0;

ServiceTask g_service;
std::atomic<std::uint32_t> g_queueSeenByTask{0};
std::vector<std::uint32_t> g_served;  // written by the task, read after Stop

// Serves numbers until the quit message; the queue id is there from the first line.
void ServeNumbers(void*)
{
    const std::uint32_t queue = g_service.QueueId();
    // The id is kept so that the test can compare it with its own after Stop has reset QueueId to
    // 0.
    g_queueSeenByTask = queue;
    for (;;) {
        std::uint32_t value = 0;
        // An error or a message of another length does not end the task; it goes back to waiting.
        // Just a full four-byte zero stops it.
        if (MsgQReceive(queue, &value, sizeof value, MSGQ_WAIT_FOREVER) != static_cast<int>(sizeof value))
            continue;
        if (value == kQuit)
            return;
        g_served.push_back(value);
    }
}

}  // namespace

TEST(ServiceTask, ServesItsNamedQueueUntilStoppedAndLeavesNothingBehind)
{
    OSWrapperInit();
    // The first two values, 2 and 4321, are the pair Start is given below to pick this row.
    const TaskDBRow row{2, 4321, "tSvcTest", 200, 4096, 0};
    ASSERT_EQ(TaskDBAddTask(&row), SC_SUCCESS);

    g_service.Stop(&kQuit, sizeof kQuit);  // nothing started: nothing happens
    EXPECT_FALSE(g_service.Running());

    ASSERT_EQ(g_service.Start({2, 4321}, {"SvcTestQ", 4, sizeof(std::uint32_t)}, &ServeNumbers),
              ServiceTask::StartResult::Started);
    EXPECT_TRUE(g_service.Running());
    const std::uint32_t queue = g_service.QueueId();
    ASSERT_NE(queue, 0u);
    EXPECT_EQ(MsgQFindByName("SvcTestQ"), queue);
    for (std::uint32_t value : {7u, 8u, 9u})
        ASSERT_EQ(MsgQSend(queue, &value, sizeof value, MSGQ_WAIT_FOREVER), 0);

    // The quit message queues up behind 7, 8 and 9, so the task reaches it after serving all
    // three. Once Stop returns the task no longer writes, and g_served can be read without a lock.
    g_service.Stop(&kQuit, sizeof kQuit);
    EXPECT_FALSE(g_service.Running());
    EXPECT_EQ(g_service.QueueId(), 0u);
    EXPECT_EQ(g_queueSeenByTask.load(), queue);
    EXPECT_EQ(g_served, (std::vector<std::uint32_t>{7, 8, 9})) << "everything before the quit is served";
    EXPECT_EQ(MsgQFindByName("SvcTestQ"), MSGQ_NULL_ID) << "the queue is gone";
}

namespace {

ServiceTask g_packed;
std::vector<std::uint32_t> g_lengths;  // written by the task, read after Stop

// Records the length of each message until a one-byte one.
void RecordLengths(void* argument)
{
    // The service comes in through the argument, which Start was given as the address of g_packed,
    // so this function is not tied to one global.
    const std::uint32_t queue = static_cast<const ServiceTask*>(argument)->QueueId();
    std::uint8_t buffer[256];
    for (;;) {
        const int n = MsgQReceive(queue, buffer, sizeof buffer, MSGQ_WAIT_FOREVER);
        // One byte is the quit signal whatever its value. Results of 0 or less are not recorded,
        // and the loop waits again.
        if (n == 1)
            return;
        if (n > 0)
            g_lengths.push_back(static_cast<std::uint32_t>(n));
    }
}

}  // namespace

TEST(ServiceTask, APackedQueueKeepsEachMessagesLengthAndASecondStartLeavesTheTaskAlone)
{
    OSWrapperInit();
    const TaskDBRow row{2, 4322, "tSvcPacked", 200, 4096, 0};
    ASSERT_EQ(TaskDBAddTask(&row), SC_SUCCESS);

    // The queue has no name here, so the test reaches it by the id alone.
    ASSERT_EQ(g_packed.Start({2, 4322}, {nullptr, 8, 256, 512}, &RecordLengths, &g_packed),
              ServiceTask::StartResult::Started);
    const std::uint32_t queue = g_packed.QueueId();
    const ThreadHandle handle = g_packed.Handle();
    ASSERT_NE(handle, nullptr);

    // This start asks for a different queue name, so the look-up below can tell whether the
    // refused call left a queue behind.
    EXPECT_EQ(g_packed.Start({2, 4322}, {"SvcPackedQ", 8, 256}, &RecordLengths, &g_packed),
              ServiceTask::StartResult::NoTask);
    EXPECT_EQ(g_packed.QueueId(), queue) << "the running task keeps its queue";
    EXPECT_EQ(g_packed.Handle(), handle);
    EXPECT_EQ(MsgQFindByName("SvcPackedQ"), MSGQ_NULL_ID) << "no second queue is left behind";

    // 512 bytes hold a few long messages, yet they are not rounded up to 256.
    const std::uint8_t bytes[256] = {};
    // The lengths 3, 200 and 17 add up to 220 bytes, well inside 512. Rounded up to 256 each, they
    // would need 768.
    for (std::uint32_t length : {3u, 200u, 17u})
        ASSERT_EQ(MsgQSend(queue, bytes, length, MSGQ_WAIT_FOREVER), 0);
    EXPECT_TRUE(g_packed.Stop(bytes, 1));
    EXPECT_FALSE(g_packed.Running());
    EXPECT_EQ(g_packed.Handle(), nullptr);
    EXPECT_EQ(g_lengths, (std::vector<std::uint32_t>{3, 200, 17}));
}
