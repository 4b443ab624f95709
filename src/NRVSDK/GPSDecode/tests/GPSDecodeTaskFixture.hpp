#pragma once

#include "CANController/CANControllerService.hpp"
#include "CANController/VirtualCanBus.hpp"
#include "GPSDecode/GPSDecodeTask.hpp"
#include "GPSDecodeTestSupport.hpp"
#include "ISO11783/ISOStack.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/SystemManagerStandIn.hpp"
#include "TestSupport/WaitFor.hpp"

#include <memory>
#include <thread>

namespace gpstest {

// A consumer registered at the running task for one data object; it leaves
// again before the task is told to quit, as a task that ends would.
class TaskConsumer : public Consumer {
public:
    explicit TaskConsumer(std::uint32_t type) : m_type(type)
    {
        const auto reg = Registration(type);
        MsgQSend(MsgQFindByName("AcGpsDecodeQ"), &reg, sizeof reg, MSGQ_WAIT_FOREVER);
    }
    ~TaskConsumer()
    {
        const auto reg = Registration(m_type, MT_UNREGISTER_FOR_COMMON_DATA_UPDATES);
        MsgQSend(MsgQFindByName("AcGpsDecodeQ"), &reg, sizeof reg, MSGQ_WAIT_FOREVER);
    }

private:
    std::uint32_t m_type;
};

// The program's CAN stack on the virtual bus with the display's two internal
// functions claimed (the implement-bus one on bus 1, the platform one on bus
// 0), and the decode task running under a stand-in system manager.
class DecodeTaskTest : public ::testing::Test {
protected:
    static constexpr std::uint8_t kPlatformAddress = 0x27;
    static constexpr std::uint8_t kImplementBusAddress = 0x26;

    void SetUp() override
    {
        ASSERT_EQ(CANControllerStart(), 0u);
        ASSERT_EQ(ISOInitStack(), 0u);
        ISO_NAME name;
        ISOBuildNAME(1, 2, 0, 0, 29, 0, 0, 33, 1, &name);
        m_platformNode = ISOAddInternalNode(kPlatformAddress, &name, 0, nullptr, 0);
        ISOBuildNAME(1, 2, 0, 0, 29, 1, 0, 33, 2, &name);
        m_implementNode = ISOAddInternalNode(kImplementBusAddress, &name, 1, nullptr, 0);
        Passes();
        Clock().Advance(ISO_CLAIM_WAIT_MS + 2);
        Passes();
        ASSERT_EQ(ISOGetAddressClaimStatus(m_platformNode), ISO_AC_SUCCESS);
        ASSERT_EQ(ISOGetAddressClaimStatus(m_implementNode), ISO_AC_SUCCESS);
        NetworkSettingsSetClaimedAddress(NS_PLATFORM_VI, m_platformNode);
        NetworkSettingsSetClaimedAddress(NS_VT_AUX_COMBINE, m_implementNode);

        m_driverThread = std::thread([this] {
            std::fesetround(FE_TOWARDZERO);
            m_driver.Run();
        });
        ASSERT_TRUE(testsupport::WaitFor([this] { return m_driver.GetState() >= IPC_TASK_INITIALIZED; }));
        m_taskThread = std::thread([] {
            std::fesetround(FE_TOWARDZERO);
            GPSDecodeMain(nullptr);
        });
        ASSERT_TRUE(testsupport::WaitFor([] {
            GPSDecodeTask* t = GPSDecodeTask::Instance();
            return t != nullptr && t->GetState() == IPC_TASK_INITIALIZED;
        }));
        m_task = GPSDecodeTask::Instance();
        ASSERT_TRUE(testsupport::WaitFor([this] { return m_driver.GetSimpleDataConsumerListSize() == 3; }));
        BeforeStart();
        if (HasFatalFailure())
            return;
        m_driver.SendSimpleMessage(MT_TASK_START_COMMAND);
        ASSERT_TRUE(testsupport::WaitFor([this] { return m_task->GetState() == IPC_TASK_RUNNING; }));
    }

    void TearDown() override
    {
        if (m_taskThread.joinable()) {
            m_driver.SendSimpleMessage(MT_TASK_QUIT_COMMAND);
            m_taskThread.join();
        }
        testsupport::WaitFor([this] { return m_driver.GetSimpleDataConsumerListSize() == 0; });
        if (m_driverThread.joinable()) {
            m_driver.End();
            m_driverThread.join();
        }
        NetworkSettingsSetClaimedAddress(NS_PLATFORM_VI, ISO_NO_NODE);
        NetworkSettingsSetClaimedAddress(NS_VT_AUX_COMBINE, ISO_NO_NODE);
        ISOShutdownStack();
        CANControllerStop();
    }

    // Another task to run beside the decode task starts its initialization
    // here, so that the one start command reaches both.
    virtual void BeforeStart() {}

    void Passes()
    {
        ASSERT_TRUE(ISOTheStack().WaitForPasses(2));
        CANControllerSettle();
    }

    void Send(const void* message, std::uint32_t length)
    {
        ASSERT_EQ(MsgQSend(MsgQFindByName("AcGpsDecodeQ"), message, length, MSGQ_WAIT_FOREVER), 0);
    }
    template <typename T> void Send(const T& message) { Send(&message, sizeof(T)); }
    // Waits until the task has handled everything sent before: its answer to
    // a request comes after them.
    void Settle()
    {
        Consumer reply;
        auto request = IPCMakeMessage<RequestLatestGPSDataMessage>(MT_REQUEST_LATEST_GPS_DATA);
        request.ReplyQueueId = reply.Queue();
        request.RequestedType = MT_GPS_DATA;
        Send(request);
        ASSERT_EQ(reply.Next().size(), 64u);
    }

    testsupport::OutputCapture m_quiet;
    testsupport::SystemManagerStandIn m_driver;
    std::thread m_driverThread;
    std::thread m_taskThread;
    GPSDecodeTask* m_task = nullptr;
    std::uint8_t m_platformNode = ISO_NO_NODE;
    std::uint8_t m_implementNode = ISO_NO_NODE;
};

} // namespace gpstest
