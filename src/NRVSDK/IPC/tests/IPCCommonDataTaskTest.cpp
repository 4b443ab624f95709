#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "IPC/IPCCommonDataObject.hpp"
#include "IPC/IPCDataObjectAccessor.hpp"
#include "IPC/IPCDataObjectFactory.hpp"
#include "IPC/IPCDataObjectManager.hpp"
#include "IPC/IPCTaskBase.hpp"
#include "IPCTestSupport.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/SharedMemory.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TestSupport/WaitFor.hpp"

namespace {

using ipctest::TaskThread;
using ipctest::TestDriver;
using testsupport::WaitFor;

constexpr std::uint32_t MT_TRACK_DATA = 0x02050600;
constexpr std::uint32_t MT_PUBLISH_NOW = 0x02050601;
constexpr std::uint32_t MT_UNSUBSCRIBE = 0x02050602;
constexpr std::uint32_t MT_SUBSCRIBE = 0x02050603;

class TrackData : public IPCCommonDataObject {
public:
    explicit TrackData(IPCDataObjectManager* owner) : IPCCommonDataObject(owner) {}
    std::uint32_t GetMessageType() const override { return MT_TRACK_DATA; }
    std::uint32_t GetObjectSize() const override { return sizeof(TrackData); }
    std::uint32_t GetUpdateSize() const override { return sizeof(value); }
    std::uint32_t value = 0;
};

// Publishes its track data in five rotating copies on request.
class ProducerTask : public IPCTaskBase {
public:
    ProducerTask() : IPCTaskBase(COMP_GUID_TRACK_AND_ERROR_MAIN, 250, 0, "GdTrackErrorQ", -1, 64) {}
    // The managers give their copies back to the factory, a member.
    ~ProducerTask() override { DeleteManagers(); }

    std::uint32_t InitializeTask() override
    {
        std::uint32_t status = IPCTaskBase::InitializeTask();
        SetName("GdTrackErrorRegion");
        m_factory.SetPartition(AddPartition(5, sizeof(TrackData), "GdTrackErrorTrackData"));
        Create();
        m_regionId.store(GetRegionId());
        CreateManager(IPCDataObjectKey(MT_TRACK_DATA), 5, &m_factory);
        return status;
    }
    void ProcessMessage(const IPCMessage& message) override
    {
        if (message.Type() != MT_PUBLISH_NOW) {
            IPCTaskBase::ProcessMessage(message);
            return;
        }
        IPCDataObjectKey key(MT_TRACK_DATA);
        auto* copy = static_cast<TrackData*>(FindManager(&key)->GetCurrentObject());
        {
            IPCDataObjectAccessor writer(copy);
            copy->value = message.Word(20);
        }
        copy->Publish(-1, 0, nullptr);
    }
    std::atomic<std::uint32_t> m_regionId{0};

private:
    IPCDataObjectFactoryT<TrackData> m_factory;
};

class ConsumerTask : public IPCTaskBase {
public:
    ConsumerTask(CompMask_T comp, const char* queueName, std::uint32_t period, bool subscribeAtStart = true)
        : IPCTaskBase(comp, 250, 0, queueName, -1, 64), m_period(period), m_subscribeAtStart(subscribeAtStart)
    {
    }
    std::uint32_t InitializeTask() override
    {
        std::uint32_t status = IPCTaskBase::InitializeTask();
        if (m_subscribeAtStart)
            RegisterForCommonDataUpdates("GdTrackErrorQ", MT_TRACK_DATA, m_period);
        return status;
    }
    void ProcessMessage(const IPCMessage& message) override
    {
        if (message.Type() == MT_SUBSCRIBE) {
            RegisterForCommonDataUpdates("GdTrackErrorQ", MT_TRACK_DATA, m_period);
        } else if (message.Type() == MT_UNSUBSCRIBE) {
            UnregisterFromProducer("GdTrackErrorQ", MT_TRACK_DATA);
        } else if (message.Type() == MT_TRACK_DATA) {
            IPCDataObjectAccessor reader(message.Bytes());
            std::lock_guard<std::mutex> guard(m_lock);
            m_reads.push_back(reader.IsValidCopy() ? static_cast<TrackData*>(reader.GetObject())->value : 0xDEAD);
        } else {
            IPCTaskBase::ProcessMessage(message);
        }
    }
    std::vector<std::uint32_t> Reads()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_reads;
    }

private:
    std::uint32_t m_period;
    bool m_subscribeAtStart;
    std::mutex m_lock;
    std::vector<std::uint32_t> m_reads;
};

void Send(std::uint32_t queue, std::uint32_t type, std::uint32_t value = 0)
{
    auto msg = IPCMakeMessage<IPCUInt32Message>(type);
    msg.Value = value;
    ASSERT_EQ(MsgQSend(queue, &msg, sizeof(msg), MSGQ_WAIT_FOREVER), 0);
}

TEST(IPCCommonDataTask, ConsumersReadPublishedCopiesAndTheProducerWaitsForThemAtQuit)
{
    GetSyncComponent();
    TestDriver driver;
    TaskThread driverThread(driver);
    ASSERT_TRUE(WaitFor([&] { return driver.GetQueueId() != 0; }));
    driver.SendSimpleMessage(MT_TASK_START_COMMAND);

    ProducerTask producer;
    TaskThread pt(producer);
    ASSERT_TRUE(WaitFor([&] { return producer.GetState() == IPC_TASK_RUNNING; }));
    Send(producer.GetQueueId(), MT_PUBLISH_NOW, 111);

    // A consumer that registers after the publication gets the published copy
    // at once. It registers once it runs: an update replayed before its start
    // command would be refused by the start filter.
    ConsumerTask late(COMP_GUID_TRACKING_TONES, "GdTrackTonesQ", 0, false);
    TaskThread lt(late);
    ASSERT_TRUE(WaitFor([&] { return late.GetState() == IPC_TASK_RUNNING; }));
    Send(late.GetQueueId(), MT_SUBSCRIBE);
    ASSERT_TRUE(WaitFor([&] { return late.Reads().size() == 1; }));
    EXPECT_EQ(late.Reads()[0], 111u);
    EXPECT_EQ(SharedData_RegionAttachCount(producer.m_regionId), 2) << "the producer and its consumer";

    Send(producer.GetQueueId(), MT_PUBLISH_NOW, 222);
    ASSERT_TRUE(WaitFor([&] { return late.Reads().size() == 2; }));
    EXPECT_EQ(late.Reads()[1], 222u);

    // Quit the producer alone: it serves until its consumer has unregistered.
    IPCMessageHeader quit{MT_TASK_QUIT_COMMAND, 20, 0, 0, 0};
    ASSERT_EQ(MsgQSend(producer.GetQueueId(), &quit, 20, MSGQ_WAIT_FOREVER), 0);
    ASSERT_TRUE(WaitFor([&] { return producer.GetState() == IPC_TASK_QUIT; }));
    EXPECT_FALSE(pt.Done());
    Send(late.GetQueueId(), MT_UNSUBSCRIBE);
    pt.Join();
    EXPECT_EQ(pt.Result(), SC_SUCCESS);
    EXPECT_EQ(SharedData_RegionAttachCount(producer.m_regionId), 1) << "the consumer's attachment is undone";

    driver.SendSimpleMessage(MT_TASK_QUIT_COMMAND);
    lt.Join();
    ASSERT_TRUE(WaitFor([&] { return driver.GetSimpleDataConsumerListSize() == 0; }));
    driver.End();
}

TEST(IPCCommonDataTask, RegistrationForAnUnknownObjectIsLoggedAndNotCounted)
{
    ipctest::LogCapture log;
    GetSyncComponent();
    TestDriver driver;
    TaskThread driverThread(driver);
    ASSERT_TRUE(WaitFor([&] { return driver.GetQueueId() != 0; }));
    auto reg = IPCMakeMessage<IPCCommonDataRegistrationMessage>(MT_REGISTER_FOR_COMMON_DATA_UPDATES);
    reg.ConsumerQueueId = 1234;
    reg.SubscribedType = MT_TRACK_DATA;
    ASSERT_EQ(MsgQSend(driver.GetQueueId(), &reg, sizeof(reg), MSGQ_WAIT_FOREVER), 0);
    ASSERT_TRUE(WaitFor([&] {
        return log.CountContaining("MT_REGISTER_FOR_COMMON_DATA_UPDATES failed: to Qid = ") == 1 &&
               log.CountContaining("error=36") == 1;
    }));
    driver.End();  // ends at once: nothing was counted
    driverThread.Join();
}

}  // namespace
