/*
 * Runs tasks derived from IPCTaskBase against a driver task that broadcasts the start, stop and
 * quit commands as simple data. Tasks subscribe to the driver, become initialized, run after the
 * start command and, on quit, withdraw their subscriptions before their threads end. Most tests
 * use real threads and therefore wait for a state, flag, list size or log line before checking
 * what follows from it. SteppedTask has no thread, so a test can take its loop one step at a time.
 * A driver that served tasks is ended after its consumer list is empty, because it has to take
 * their unregistrations.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "IPC/IPCMessageSender.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "IPC/IPCTaskBase.hpp"
#include "IPC/SyncComponent.hpp"
#include "IPCTestSupport.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TestSupport/AssertionRecorder.hpp"
#include "TestSupport/WaitFor.hpp"

namespace {

using ipctest::LogCapture;
using ipctest::TestDriver;
using ipctest::TaskThread;
using testsupport::WaitFor;

// AppTask records messages of the first two types. The other two make it drop or take up its
// subscription from within its own thread.
constexpr std::uint32_t MT_TEST_APP = 0x02050200;
constexpr std::uint32_t MT_TEST_DATA = 0x02050201;
constexpr std::uint32_t MT_TEST_UNSUBSCRIBE = 0x02050202;
constexpr std::uint32_t MT_TEST_SUBSCRIBE = 0x02050203;

// An application task that records what it handled and can subscribe to a
// producer's simple data.
class AppTask : public IPCTaskBase {
public:
    AppTask(CompMask_T comp, const char* queueName, const char* producer = nullptr, std::uint32_t producedType = 0,
            std::int32_t depth = 20, bool subscribeAtStart = true)
        : IPCTaskBase(comp, depth, 1, queueName, -1, 1100), m_producer(producer), m_producedType(producedType),
          m_subscribeAtStart(subscribeAtStart)
    {
    }

    // Declares MT_TEST_DATA, so that its last message is kept for late subscribers, and subscribes
    // to the producer if one was given. A producer that does not exist yet is no error here: the
    // subscription stays pending and the loop retries it.
    std::uint32_t InitializeTask() override
    {
        std::uint32_t status = IPCTaskBase::InitializeTask();
        const std::uint32_t declared[] = {MT_TEST_DATA};
        AddSimpleDataMessageTypes(declared, 1);
        if (m_producer != nullptr && m_subscribeAtStart)
            RegisterForSimpleData(m_producer, m_producedType, 0);
        return status;
    }
    // Runs on the task's thread for messages that passed the base class's start filter, so what is
    // recorded shows what got through.
    void ProcessMessage(const IPCMessage& message) override
    {
        switch (message.Type()) {
        case MT_TEST_APP:
        case MT_TEST_DATA: {
            // The test thread reads the record while the task is running, hence the lock.
            std::lock_guard<std::mutex> guard(m_lock);
            m_handled.emplace_back(message.Bytes(), message.Bytes() + message.Size());
            break;
        }
        case MT_TEST_UNSUBSCRIBE:
            // Done here and not by the test, so that the subscription list is changed by the
            // thread that works with it.
            UnregisterFromSimpleData(m_producer, m_producedType);
            break;
        case MT_TEST_SUBSCRIBE:
            RegisterForSimpleData(m_producer, m_producedType, 0);
            break;
        default:
            // Types not handled above belong to the base class and would be lost without this
            // call.
            IPCTaskBase::ProcessMessage(message);
        }
    }
    void OnReceiveTimeout() override { ++m_timeouts; }
    void OnTaskInfoResponse(const IPCMessage& message) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_infoResponses.push_back(message.As<IPCTaskInfoMessage>());
    }
    // Counts after the base class has done the removal, so a test that sees the new count knows
    // the consumer is already gone from the list.
    std::uint32_t RemoveSimpleDataConsumer(const IPCMessage& message) override
    {
        std::uint32_t status = IPCTaskBase::RemoveSimpleDataConsumer(message);
        ++m_removals;
        return status;
    }

    std::vector<std::vector<std::uint8_t>> Handled()
    {
        // Hands out a copy made under the lock, so the caller can look through it while the task
        // goes on recording.
        std::lock_guard<std::mutex> guard(m_lock);
        return m_handled;
    }
    std::vector<IPCTaskInfoMessage> InfoResponses()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_infoResponses;
    }
    // Atomic because the task's thread counts while the test's thread polls.
    std::atomic<int> m_timeouts{0};
    std::atomic<int> m_removals{0};

private:
    // Just the pointer is kept, so the name must outlive the task. The tests pass string literals.
    const char* m_producer;
    std::uint32_t m_producedType;
    bool m_subscribeAtStart;
    std::mutex m_lock;
    std::vector<std::vector<std::uint8_t>> m_handled;
    std::vector<IPCTaskInfoMessage> m_infoResponses;
};

// Sends a bare header with sender 0, which is why the rejection lines say "from 0". A failed
// ASSERT leaves this helper, not the test that called it.
void SendApp(std::uint32_t queue, std::uint32_t type = MT_TEST_APP)
{
    IPCMessageHeader h{type, 20, 0, 0, 0};
    ASSERT_EQ(MsgQSend(queue, &h, 20, MSGQ_WAIT_FOREVER), 0);
}

CompMask_T Flag(std::uint32_t flag) { return SyncComponent::GetSyncFlag(flag); }

class IPCTaskBaseTest : public ::testing::Test {
protected:
    void SetUp() override { GetSyncComponent(); }
};

// Follows one task through its whole life: initialized, running, stopped and quit. An application
// message is sent before the start, while running and after the stop, and the middle one alone may
// be handled.
TEST_F(IPCTaskBaseTest, ApplicationMessagesWaitForStartAndTheTaskFollowsStopAndQuit)
{
    LogCapture log;
    TestDriver driver;
    TaskThread driverThread(driver);
    // The id stays zero until the driver has its queue, which the task needs to find for its
    // subscriptions.
    ASSERT_TRUE(WaitFor([&] { return driver.GetQueueId() != 0; }));

    AppTask app(COMP_FIELD_LOCATOR, "AcFieldLocateQ");
    TaskThread appThread(app);
    ASSERT_TRUE(WaitFor([&] { return (Flag(SYNC_FLAG_INITIALIZED) & COMP_FIELD_LOCATOR) != 0; }));
    // Read as soon as the flag is seen, so the task must set its state no later than the flag.
    EXPECT_EQ(app.GetState(), IPC_TASK_INITIALIZED);
    ASSERT_TRUE(WaitFor([&] { return driver.GetSimpleDataConsumerListSize() == 3; }))
        << "the task subscribes to start, stop and quit";

    // Before the start command an application message is dropped and logged.
    SendApp(app.GetQueueId());
    const std::string rejected = "IPC Debug|WARNING - Message 0x02050200 from 0 rejected";
    ASSERT_TRUE(WaitFor([&] { return log.Contains(rejected); }));
    // The log line just awaited proves that the message was taken from the queue. Without that
    // wait an empty record could simply mean that it had not been looked at yet.
    EXPECT_TRUE(app.Handled().empty());

    driver.SendSimpleMessage(MT_TASK_START_COMMAND);
    ASSERT_TRUE(WaitFor([&] { return app.GetState() == IPC_TASK_RUNNING; }));
    // Starting has the opposite order from stopping: the flag must already be up when the state
    // reads running.
    EXPECT_NE(Flag(SYNC_FLAG_RUNNING) & COMP_FIELD_LOCATOR, 0u);
    SendApp(app.GetQueueId());
    ASSERT_TRUE(WaitFor([&] { return app.Handled().size() == 1; }));

    // The task's own thread takes the state first and clears the flag after
    // (anyone who waits for the flag then finds the task stopped): wait for
    // the later of the two.
    driver.SendSimpleMessage(MT_TASK_STOP_COMMAND);
    ASSERT_TRUE(WaitFor([&] { return (Flag(SYNC_FLAG_RUNNING) & COMP_FIELD_LOCATOR) == 0; }));
    EXPECT_EQ(app.GetState(), IPC_TASK_STOPPED);
    SendApp(app.GetQueueId());
    // The count includes the rejection before the start, so the second line belongs to the message
    // sent after the stop.
    ASSERT_TRUE(WaitFor([&] { return log.CountContaining("0x02050200 from 0 rejected") == 2; }));

    driver.SendSimpleMessage(MT_TASK_QUIT_COMMAND);
    appThread.Join();
    EXPECT_EQ(appThread.Result(), SC_SUCCESS);
    EXPECT_EQ(app.GetState(), IPC_TASK_QUIT);
    EXPECT_EQ(Flag(SYNC_FLAG_INITIALIZED) & COMP_FIELD_LOCATOR, 0u);
    EXPECT_EQ(MsgQFindByName("AcFieldLocateQ"), 0u) << "the queue is deleted";
    // Neither of the two rejected messages found its way into the record.
    EXPECT_EQ(app.Handled().size(), 1u);

    // Quitting unregistered the task from the driver's commands.
    ASSERT_TRUE(WaitFor([&] { return driver.GetSimpleDataConsumerListSize() == 0; }));
    // Ends the driver last, since the list above could not have emptied without it.
    driver.End();
    driverThread.Join();
    EXPECT_EQ(driverThread.Result(), SC_SUCCESS);
}

TEST_F(IPCTaskBaseTest, TaskStartedAfterTheStartCommandStartsAtOnce)
{
    TestDriver driver;
    TaskThread driverThread(driver);
    ASSERT_TRUE(WaitFor([&] { return driver.GetQueueId() != 0; }));
    driver.SendSimpleMessage(MT_TASK_START_COMMAND);  // nobody subscribed yet

    AppTask app(COMP_FLAGS_BL_TASK, "FlagsBLQ");
    // The task subscribes after the command went out, so it can start only from the replay of the
    // driver's last command.
    TaskThread appThread(app);
    ASSERT_TRUE(WaitFor([&] { return app.GetState() == IPC_TASK_RUNNING; }));

    driver.SendSimpleMessage(MT_TASK_QUIT_COMMAND);
    appThread.Join();
    ASSERT_TRUE(WaitFor([&] { return driver.GetSimpleDataConsumerListSize() == 0; }));
    driver.End();
}

TEST_F(IPCTaskBaseTest, AQuitProducerServesUntilItsConsumersHaveUnregistered)
{
    TestDriver driver;
    TaskThread driverThread(driver);
    ASSERT_TRUE(WaitFor([&] { return driver.GetQueueId() != 0; }));

    // The producer has no producer of its own, while the two consumers subscribe to it by the name
    // of its queue.
    AppTask producer(COMP_TOTALS_BL_TASK, "AcTotalsBLQ");
    AppTask c1(COMP_TOTALS_UI_TASK, "AcTotalsUIQ", "AcTotalsBLQ", MT_TEST_DATA);
    AppTask c2(CompBit(58), "AcJobsUIQ", "AcTotalsBLQ", MT_TEST_DATA);
    // The three may come up in any order, because a consumer that finds no producer keeps its
    // subscription pending.
    TaskThread pt(producer), t1(c1), t2(c2);
    driver.SendSimpleMessage(MT_TASK_START_COMMAND);
    // Waits for both registrations as well as for the states. If the producer were told to quit
    // earlier, it could turn a late registration away and the count of two would never be reached.
    ASSERT_TRUE(WaitFor([&] {
        return producer.GetState() == IPC_TASK_RUNNING && c1.GetState() == IPC_TASK_RUNNING &&
               c2.GetState() == IPC_TASK_RUNNING && producer.GetSimpleDataConsumerListSize() == 2;
    }));

    // Quit only the producer.
    IPCMessageHeader quit{MT_TASK_QUIT_COMMAND, 20, 0, 0, 0};
    // Goes straight into the producer's queue, since a command sent by the driver would reach the
    // consumers too.
    ASSERT_EQ(MsgQSend(producer.GetQueueId(), &quit, 20, MSGQ_WAIT_FOREVER), 0);
    ASSERT_TRUE(WaitFor([&] { return producer.GetState() == IPC_TASK_QUIT; }));

    // After quit only unregistrations pass: an application message is refused.
    SendApp(producer.GetQueueId());
    // Asks the consumer to unregister. Its message arrives behind the application message sent
    // just before, so once the removal is counted that one has been dealt with as well.
    SendApp(c1.GetQueueId(), MT_TEST_UNSUBSCRIBE);
    ASSERT_TRUE(WaitFor([&] { return producer.m_removals == 1; }));
    // One of two consumers is left, so the thread, the queue name and the initialized flag must
    // all still be there.
    EXPECT_FALSE(pt.Done());
    EXPECT_NE(MsgQFindByName("AcTotalsBLQ"), 0u) << "still serving its last consumer";
    EXPECT_NE(Flag(SYNC_FLAG_INITIALIZED) & COMP_TOTALS_BL_TASK, 0u);

    SendApp(c2.GetQueueId(), MT_TEST_UNSUBSCRIBE);
    // The second removal empties the list, and with that the thread ends.
    pt.Join();
    EXPECT_EQ(producer.m_removals, 2);
    // The application message sent after the quit was refused and not merely delayed.
    EXPECT_TRUE(producer.Handled().empty());
    EXPECT_EQ(MsgQFindByName("AcTotalsBLQ"), 0u);
    EXPECT_EQ(Flag(SYNC_FLAG_INITIALIZED) & COMP_TOTALS_BL_TASK, 0u);

    // The consumers are still subscribed to the driver, so the broadcast now ends these two.
    driver.SendSimpleMessage(MT_TASK_QUIT_COMMAND);
    t1.Join();
    t2.Join();
    ASSERT_TRUE(WaitFor([&] { return driver.GetSimpleDataConsumerListSize() == 0; }));
    driver.End();
}

TEST_F(IPCTaskBaseTest, LateSubscriberGetsTheProducersLastSimpleDataAtOnce)
{
    TestDriver driver;
    TaskThread driverThread(driver);
    ASSERT_TRUE(WaitFor([&] { return driver.GetQueueId() != 0; }));
    driver.SendSimpleMessage(MT_TASK_START_COMMAND);

    AppTask producer(COMP_GUID_DATA_RULES, "GdBusinessLogicQ");
    TaskThread pt(producer);
    ASSERT_TRUE(WaitFor([&] { return producer.GetState() == IPC_TASK_RUNNING; }));

    // A 64-byte message published before anybody listens.
    std::uint8_t msg[64] = {};
    IPCMessageHeader h{MT_TEST_DATA, 64, 0, 0, 0};
    std::memcpy(msg, &h, sizeof(h));
    // Marks the last byte, so that a message cut short on its way would be noticed.
    msg[63] = 0x7E;
    ASSERT_EQ(producer.PublishSimpleData(msg, 0, 0), SC_SUCCESS);

    // The consumer registers once it runs: a message replayed before its start
    // command would be refused by the start filter.
    AppTask consumer(COMP_GUID_TRACKING_TONES, "GdTrackTonesQ", "GdBusinessLogicQ", MT_TEST_DATA, 20, false);
    TaskThread ct(consumer);
    ASSERT_TRUE(WaitFor([&] { return consumer.GetState() == IPC_TASK_RUNNING; }));
    // The request is handled on the consumer's thread, and the registration it makes brings the
    // stored message back.
    SendApp(consumer.GetQueueId(), MT_TEST_SUBSCRIBE);
    ASSERT_TRUE(WaitFor([&] { return consumer.Handled().size() == 1; }));
    const auto got = consumer.Handled()[0];
    ASSERT_EQ(got.size(), 64u);
    EXPECT_EQ(got[63], 0x7E);
    IPCMessageHeader gotHeader;
    std::memcpy(&gotHeader, got.data(), sizeof(gotHeader));
    // The message was published with sender 0, so the id found here was filled in by the producer.
    EXPECT_EQ(gotHeader.SenderQueueId, producer.GetQueueId());

    driver.SendSimpleMessage(MT_TASK_QUIT_COMMAND);
    ct.Join();
    pt.Join();
    ASSERT_TRUE(WaitFor([&] { return driver.GetSimpleDataConsumerListSize() == 0; }));
    driver.End();
}

TEST_F(IPCTaskBaseTest, PendingSubscriptionIsRetriedUntilTheProducerExists)
{
    TestDriver driver;
    TaskThread driverThread(driver);
    ASSERT_TRUE(WaitFor([&] { return driver.GetQueueId() != 0; }));
    driver.SendSimpleMessage(MT_TASK_START_COMMAND);

    AppTask consumer(COMP_GUID_TURN_PREDICTOR, "GdTurnPredictQ", "GdMapSupportQ", MT_TEST_DATA);
    TaskThread ct(consumer);
    // Started, but the subscription cannot be sent: the loop wakes on the
    // 200 ms retry (seen as receive time-outs) and stays starting.
    ASSERT_TRUE(WaitFor([&] { return consumer.m_timeouts >= 2; }));
    // The start command has arrived, but a task does not count as running while one of its
    // subscriptions is still waiting.
    EXPECT_EQ(consumer.GetState(), IPC_TASK_STARTING);

    AppTask producer(COMP_GUID_MAPPING_SUPPORT, "GdMapSupportQ");
    TaskThread pt(producer);
    ASSERT_TRUE(WaitFor([&] { return consumer.GetState() == IPC_TASK_RUNNING; }));
    // The consumer runs once it has sent the registration. The producer takes it on another
    // thread, so its list needs a wait of its own.
    ASSERT_TRUE(WaitFor([&] { return producer.GetSimpleDataConsumerListSize() == 1; }));

    driver.SendSimpleMessage(MT_TASK_QUIT_COMMAND);
    ct.Join();
    pt.Join();
    ASSERT_TRUE(WaitFor([&] { return driver.GetSimpleDataConsumerListSize() == 0; }));
    driver.End();
}

// A task whose loop the test steps on its own thread, so that what lies in
// its queue between two steps can be looked at.
class SteppedTask : public IPCTaskBase {
public:
    SteppedTask(CompMask_T comp, const char* queueName) : IPCTaskBase(comp, 20, 1, queueName, -1, 1100) {}
    // The tests call Initialize themselves and start no thread, so the matching Terminate is left
    // to the destructor.
    ~SteppedTask() override { Terminate(); }
    using IPCTaskBase::Initialize;
    using IPCTaskBase::ProcessPendingSubscriptions;
    using IPCTaskBase::WaitForNotification;
    using IPCTaskBase::SetCurrentTimeout;
    using IPCTaskBase::GetCurrentTimeout;
    // Records the type and does not call the base class: an entry means that the loop passed a
    // message on to the task.
    void ProcessMessage(const IPCMessage& message) override { handed.push_back(message.Type()); }
    std::vector<std::uint32_t> handed;
};

TEST_F(IPCTaskBaseTest, ASubscriptionWaitingForItsProducerLooksAgainWhenAQueueIsNamed)
{
    SteppedTask consumer(COMP_GUID_TURN_PREDICTOR, "GdTurnPredictQ");
    ASSERT_EQ(consumer.Initialize(0), SC_SUCCESS);
    const std::uint32_t own = consumer.GetQueueId();
    ASSERT_NE(own, 0u);
    consumer.RegisterForSimpleData("GdMapSupportQ", MT_TEST_DATA, 0);
    consumer.ProcessPendingSubscriptions();
    // Nothing is in the queue yet. The pass that found no producer has only left the task waiting
    // for a name to appear.
    EXPECT_EQ(MsgQGetCount(own), 0);

    // The producer's queue appears: one notice, however many queues are
    // named before the task takes it.
    const std::uint32_t producer = MsgQCreate(20, 64);
    // Giving the queue its name sends the notice, as a producer is looked up by name.
    ASSERT_EQ(MsgQSetName(producer, "GdMapSupportQ"), 0);
    EXPECT_EQ(MsgQGetCount(own), 1);
    const std::uint32_t other = MsgQCreate(2, 64);
    ASSERT_EQ(MsgQSetName(other, "GdTrackTonesQ"), 0);
    // The first notice has not been taken yet, so naming a second queue adds none.
    EXPECT_EQ(MsgQGetCount(own), 1);

    // The notice wakes the loop and goes no further; the next pass sends the
    // registration.
    consumer.WaitForNotification(0);
    // The message was consumed by the loop itself, and the task's own handler never saw it.
    EXPECT_TRUE(consumer.handed.empty());
    EXPECT_EQ(MsgQGetCount(own), 0);
    consumer.ProcessPendingSubscriptions();
    std::uint8_t received[64];
    // The pass ran on this thread, so the registration is already in the queue and the receive
    // need not wait.
    ASSERT_EQ(MsgQReceive(producer, received, sizeof received, 0), static_cast<int>(sizeof(IPCDataRegistrationMessage)));
    IPCDataRegistrationMessage registration;
    std::memcpy(&registration, received, sizeof registration);
    EXPECT_EQ(registration.BasicMessage.Header.MessageType, MT_REGISTER_FOR_SIMPLE_DATA);
    EXPECT_EQ(registration.ConsumerQueueId, own);
    EXPECT_EQ(registration.SubscribedType, MT_TEST_DATA);

    // Nothing waits any more: later names bring nothing.
    ASSERT_EQ(MsgQAddName(other, "GdNetAccessQ"), 0);
    EXPECT_EQ(MsgQGetCount(own), 0);

    ASSERT_EQ(MsgQDelete(other), 0);
    // Withdraws while the producer's queue still exists, and before the destructor terminates the
    // task.
    consumer.UnregisterFromSimpleData("GdMapSupportQ", MT_TEST_DATA);
    ASSERT_EQ(MsgQDelete(producer), 0);
}

// A producer that does not come may never come: each retry that still finds
// it missing waits twice as long, up to a few seconds, and the wait is noted
// once. A new subscription, or a pass with nothing missing, starts again at
// the short retry.
TEST_F(IPCTaskBaseTest, ARegistrationWhoseProducerNeverComesIsRetriedEverLessOften)
{
    LogCapture log;
    SteppedTask consumer(COMP_GUID_TURN_PREDICTOR, "GdTurnPredictQ");
    ASSERT_EQ(consumer.Initialize(0), SC_SUCCESS);
    consumer.RegisterForSimpleData("GdMapSupportQ", MT_TEST_DATA, 0);
    // One pass of the loop's retry logic. The time-out is first set to -1, so the value returned
    // is the one this pass chose, and -1 means that it asked for no retry.
    auto pass = [&consumer] {
        consumer.SetCurrentTimeout(-1);
        consumer.ProcessPendingSubscriptions();
        return consumer.GetCurrentTimeout();
    };
    std::vector<std::int32_t> retries;
    for (int i = 0; i < 7; ++i)
        retries.push_back(pass());
    // The wait doubles from 200 ms and stays at 3200 once it gets there.
    EXPECT_EQ(retries, (std::vector<std::int32_t>{200, 400, 800, 1600, 3200, 3200, 3200}));
    // Seven passes found the producer missing, but the wait is noted once.
    EXPECT_EQ(log.CountContaining("registrations waiting for their producers"), 1u);

    consumer.RegisterForSimpleData("GdTrackTonesQ", MT_TEST_DATA, 0);
    // The first producer is still missing and had reached 3200. The new subscription brings both
    // back to the short retry.
    EXPECT_EQ(pass(), 200);

    // A queue's own shorter time-out is kept.
    consumer.SetCurrentTimeout(50);
    // This pass would wait 400 ms, but a retry time must not lengthen the shorter time-out that is
    // already set.
    consumer.ProcessPendingSubscriptions();
    EXPECT_EQ(consumer.GetCurrentTimeout(), 50);

    consumer.UnregisterFromSimpleData("GdMapSupportQ", MT_TEST_DATA);
    consumer.UnregisterFromSimpleData("GdTrackTonesQ", MT_TEST_DATA);
    EXPECT_EQ(pass(), -1) << "nothing left to wait for";
}

TEST_F(IPCTaskBaseTest, TaskInformationAnswers)
{
    TestDriver driver;
    TaskThread driverThread(driver);
    ASSERT_TRUE(WaitFor([&] { return driver.GetQueueId() != 0; }));
    AppTask target(COMP_PRINTER, "AcPrinterQ", nullptr, 0, 20);
    AppTask asker(COMP_PERF_DATA, "AcPerfDataQ", nullptr, 0, 500);
    // Read before the thread starts: the depth is settled by the constructor. A depth above 250 is
    // kept as given.
    EXPECT_EQ(target.GetQueueDepth(), 250) << "a depth of 20 is raised to 250";
    EXPECT_EQ(asker.GetQueueDepth(), 500);
    TaskThread tt(target), ta(asker);
    driver.SendSimpleMessage(MT_TASK_START_COMMAND);
    // The target must be running before the requests go out, because one of the expected answers
    // is that very state.
    ASSERT_TRUE(WaitFor([&] { return target.GetState() == IPC_TASK_RUNNING && asker.GetState() == IPC_TASK_RUNNING; }));

    // Requests are sent as the asker would: item at 20, its queue at 24.
    struct Case {
        std::uint32_t item, expectItem, expectValue;
    } cases[] = {{4, 4, 250}, {1, 1, IPC_TASK_RUNNING}, {5, 5, 1}, {6, 6, 0xFFFFFFFF}, {9, 0, 0}};
    // The table holds the item asked for, then the item and value of the answer. Item 4 gives the
    // depth of 250 and item 1 the state, while the unknown item 9 is answered with item 0 and
    // value 0. 0xFFFFFFFF is -1 as an unsigned word.
    for (const Case& c : cases) {
        auto req = IPCMakeMessage<IPCTaskInfoMessage>(MT_TASK_INFO_REQUEST);
        req.Item = c.item;
        // The answer is sent to the queue named in the request, not to the sender in the header.
        req.QueueId = asker.GetQueueId();
        ASSERT_EQ(MsgQSend(target.GetQueueId(), &req, 32, MSGQ_WAIT_FOREVER), 0);
    }
    // A request without a requester queue is not answered.
    auto anonymous = IPCMakeMessage<IPCTaskInfoMessage>(MT_TASK_INFO_REQUEST);
    // The queue id stays zero, as the builder cleared it.
    anonymous.Item = 4;
    ASSERT_EQ(MsgQSend(target.GetQueueId(), &anonymous, 32, MSGQ_WAIT_FOREVER), 0);
    ASSERT_TRUE(WaitFor([&] { return asker.InfoResponses().size() == std::size(cases); }));
    // This request went out last, so its error status shows that the target has dealt with all of
    // them. The number of answers can then be checked for good at the end.
    ASSERT_TRUE(WaitFor([&] { return target.GetStatus() == SC_OBJ_NAME_GET_ERROR; }));
    const auto responses = asker.InfoResponses();
    // Requests and answers each pass through one queue and are handled by one thread, so the
    // answers come in the order of the cases.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(responses[i].Item, cases[i].expectItem) << i;
        EXPECT_EQ(responses[i].QueueId, target.GetQueueId()) << i;
        EXPECT_EQ(responses[i].Value, cases[i].expectValue) << i;
    }
    EXPECT_EQ(asker.InfoResponses().size(), std::size(cases));

    driver.SendSimpleMessage(MT_TASK_QUIT_COMMAND);
    tt.Join();
    ta.Join();
    ASSERT_TRUE(WaitFor([&] { return driver.GetSimpleDataConsumerListSize() == 0; }));
    driver.End();
}

TEST_F(IPCTaskBaseTest, UnregistrationBeyondTheCountIsExecutedAndWarned)
{
    LogCapture log;
    TestDriver driver;
    TaskThread driverThread(driver);
    ASSERT_TRUE(WaitFor([&] { return driver.GetQueueId() != 0; }));
    // Enters the consumer without a registration message, so the driver's count of registrations
    // stays at zero while the list has an entry.
    driver.AddConsumerDirectly(4242, MT_TEST_DATA);
    auto unreg = IPCMakeMessage<IPCDataRegistrationMessage>(MT_UNREGISTER_FOR_SIMPLE_DATA);
    unreg.ConsumerQueueId = 4242;
    unreg.SubscribedType = MT_TEST_DATA;
    // The first message removes the entry but exceeds the count, which gives the warning. The
    // second finds nothing to remove and gives the error. 4242 is the 0x1092 in both lines.
    ASSERT_EQ(MsgQSend(driver.GetQueueId(), &unreg, 44, MSGQ_WAIT_FOREVER), 0);
    ASSERT_EQ(MsgQSend(driver.GetQueueId(), &unreg, 44, MSGQ_WAIT_FOREVER), 0);

    char tooMany[200];
    std::snprintf(tooMany, sizeof(tooMany),
                  "Severe Log|IPC: WARNING - Too many MT_UNREGISTER_FOR_SIMPLE_DATA received: to Qid = 0x%x, from "
                  "Qid = 0x1092, msg = 0x02050201\n",
                  driver.GetQueueId());
    char failed[200];
    std::snprintf(failed, sizeof(failed),
                  "Severe Log|IPC: ERROR - MT_UNREGISTER_FOR_SIMPLE_DATA failed: to Qid = 0x%x, from Qid = 0x1092, "
                  "msg = 0x02050201, error=34\n",
                  driver.GetQueueId());
    // The error belongs to the second message, so once it is logged the warning of the first must
    // be there too.
    ASSERT_TRUE(WaitFor([&] { return log.Contains(failed); }));
    EXPECT_TRUE(log.Contains(tooMany)) << "executed although the count was zero";
    EXPECT_EQ(driver.GetSimpleDataConsumerListSize(), 0u);
    driver.End();
    driverThread.Join();
}

// Once the program quits, a producer that turned a registration away (it had
// quit) or never made its data objects (it ended its start-up early) cannot
// serve those consumers: their registrations and unregistrations fail, which
// is the quit's order and no error for the severe log.
TEST_F(IPCTaskBaseTest, RegistrationsAQuitLeavesUnservedAreNoErrors)
{
    LogCapture log;
    TestDriver driver;
    TaskThread driverThread(driver);
    ASSERT_TRUE(WaitFor([&] { return driver.GetQueueId() != 0; }));
    // A setting shared by the whole process, which has to be taken back before the test can end.
    SyncComponent::SetQuitRequested(true);
    // The driver has never heard of this consumer, so the removal must fail.
    auto unknown = IPCMakeMessage<IPCDataRegistrationMessage>(MT_UNREGISTER_FOR_SIMPLE_DATA);
    unknown.ConsumerQueueId = 4242;
    unknown.SubscribedType = MT_TEST_DATA;
    // The driver has no data objects to offer, so a registration for common data must fail as
    // well.
    auto noManager = IPCMakeMessage<IPCCommonDataRegistrationMessage>(MT_REGISTER_FOR_COMMON_DATA_UPDATES);
    noManager.ConsumerQueueId = 4243;
    noManager.SubscribedType = MT_TEST_DATA;
    ASSERT_EQ(MsgQSend(driver.GetQueueId(), &unknown, 44, MSGQ_WAIT_FOREVER), 0);
    ASSERT_EQ(MsgQSend(driver.GetQueueId(), &noManager, 36, MSGQ_WAIT_FOREVER), 0);
    // The result is kept and checked later, because an ASSERT here would leave the test with the
    // quit request still set and disturb the tests after it.
    const bool taken = WaitFor([&] { return log.CountContaining("not served while quitting") == 2; });
    SyncComponent::SetQuitRequested(false);
    EXPECT_TRUE(taken);
    EXPECT_EQ(log.CountContaining("Severe Log|"), 0u);
    driver.End();
    driverThread.Join();
}

TEST_F(IPCTaskBaseTest, RunningOutOfQueuesEndsTheTaskWithAClearError)
{
    // Queue ids are never reused; a program that keeps creating queues runs
    // out. Use a fresh queue set so the other tests keep theirs.
    OSWrapperRelease();
    OSWrapperInit();
    // Creates the smallest queues until the id zero reports that none are left.
    while (MsgQCreate(1, 4) != 0) {
    }
    {
        // The inner block destroys the task and its thread object before the queue set they were
        // using is released.
        LogCapture log;
        AppTask task(COMP_PRINTER, "AcPrinterQ");
        TaskThread thread(task);
        // No driver exists and no quit is sent, so the join returns only because the task gives up
        // by itself.
        thread.Join();
        EXPECT_EQ(thread.Result(), SC_QUEUE_CREATE_ERROR);
        EXPECT_EQ(task.GetQueueId(), 0u);
        EXPECT_EQ(Flag(SYNC_FLAG_INITIALIZED) & COMP_PRINTER, 0u) << "never reported as initialised";
        EXPECT_TRUE(log.Contains("Severe Log|IPC: ERROR - task AcPrinterQ has no queue (out of message queues?), "
                                 "status=64; the task ends\n"));
    }
    OSWrapperRelease();
    // Gives the following tests a queue set with free ids again.
    OSWrapperInit();
}

// Keeps every core busy while alive, so that a thread may lose its processor
// between any two steps of a start-up.
class CpuLoad {
public:
    CpuLoad()
    {
        // hardware_concurrency may return 0 when the number is not known, so at least two threads
        // are started.
        const unsigned n = std::max(2u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < n; ++i)
            m_threads.emplace_back([this] {
                // Burns processor time on purpose. Relaxed order is enough, as no other data
                // depends on the flag.
                while (!m_stop.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~CpuLoad()
    {
        // The flag must be set before the joins, or the loops would never end.
        m_stop = true;
        for (auto& t : m_threads)
            t.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

// The driver broadcasts its start command the moment its queue appears, in
// the middle of its own initialisation, while the tasks that need the command
// are still coming up: each must get it, live or replayed, and run.
TEST_F(IPCTaskBaseTest, EveryTaskStartsWhenTheStartIsBroadcastWhileTheDriverComesUp)
{
    static const char* const kNames[] = {"RaceTask0Q", "RaceTask1Q", "RaceTask2Q", "RaceTask3Q",
                                         "RaceTask4Q", "RaceTask5Q", "RaceTask6Q", "RaceTask7Q"};
    // Pairs with the names by index: eight bits for eight tasks, so that each task has a component
    // of its own.
    const CompMask_T kBits[] = {COMP_GUID_MAPPING_SUPPORT, COMP_GUID_TRACKING_TONES, COMP_GUID_DATA_RULES,
                                COMP_GUID_TRACK_AND_ERROR_MAIN, COMP_GUID_NETWORK_ACCESS, COMP_GUID_TURN_PREDICTOR,
                                COMP_GUID_HEADLAND_ALERT, COMP_FIELD_LOCATOR};
    // Lives until the end of the test and so loads the processor through all the rounds.
    CpuLoad load;
    // Queue ids are never reused: the rounds stay well inside one queue set.
    for (int round = 0; round < 40; ++round) {
        TestDriver driver;
        // Starts the driver without waiting for its initialized flag; the loop below watches just
        // for the queue id.
        TaskThread driverThread(driver);
        // Spins rather than sleeps: the point is to act inside the window.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Gives up after ten seconds, so a driver that never gets a queue fails the test and does
        // not hang it.
        while (driver.GetQueueId() == 0 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
        ASSERT_NE(driver.GetQueueId(), 0u);
        // Sent from the test's thread while the driver's own thread may still be initializing.
        driver.SendSimpleMessage(MT_TASK_START_COMMAND);

        std::vector<std::unique_ptr<AppTask>> tasks;
        // Declared after the tasks and therefore destroyed before them, also when an ASSERT leaves
        // the round early. The threads refer to the tasks and must not outlive them.
        std::vector<std::unique_ptr<TaskThread>> threads;
        for (std::size_t i = 0; i < std::size(kNames); ++i) {
            // Held by pointer, because a thread keeps a reference to its task and the task must
            // not move when the vector grows.
            tasks.push_back(std::make_unique<AppTask>(kBits[i], kNames[i]));
            threads.push_back(std::make_unique<TaskThread>(*tasks.back()));
        }
        for (std::size_t i = 0; i < tasks.size(); ++i)
            ASSERT_TRUE(WaitFor([&] { return tasks[i]->GetState() == IPC_TASK_RUNNING; }))
                << "round " << round << ", " << kNames[i] << " in state " << tasks[i]->GetState();

        driver.SendSimpleMessage(MT_TASK_QUIT_COMMAND);
        threads.clear();
        // All eight tasks must have withdrawn their subscriptions before this round's driver is
        // ended and the next round starts a new one.
        ASSERT_TRUE(WaitFor([&] { return driver.GetSimpleDataConsumerListSize() == 0; }));
        driver.End();
    }
}

TEST_F(IPCTaskBaseTest, ZeroComponentMaskIsReported)
{
    // Must exist before the task is constructed, because the constructor is what raises the
    // assertion. No thread is started here.
    testsupport::AssertionRecorder asserts;
    AppTask task(COMP_NONE, nullptr);
    const auto reports = asserts.Expressions();
    // Exactly one report is expected, so the missing queue name must not raise another.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "SyncCompId != COMP_NONE");
}

}  // namespace
