#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cfenv>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "DebugHistory/DebugHistory.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "IPC/IPCTaskBase.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "RS232PortControl/RS232Messages.hpp"
#include "RS232PortControl/SerialPortControlTask.hpp"
#include "TestSupport/AssertionRecorder.hpp"
#include "TestSupport/SystemManagerStandIn.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"

namespace {

SteppedClock* g_clock = nullptr;

class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        OSWrapperInit();
        DebugHistoryInit();
        TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks);
        g_clock = new SteppedClock(10000);
        TimerServiceSetClock(g_clock);
        ASSERT_EQ(TimerServiceInit(), 0u);
        GetSyncComponent();
        const CompMask_T gps = COMP_GPS_DECODE_MAIN;
        SyncComponent::SetSyncFlag(CompMaskLow(gps), CompMaskHigh(gps), SYNC_FLAG_INITIALIZED);
        SyncComponent::SetSyncFlag(CompMaskLow(gps), CompMaskHigh(gps), SYNC_FLAG_RUNNING);
    }
    void TearDown() override
    {
        TimerServiceExit();
        TimerServiceSetClock(nullptr);
        delete g_clock;
    }
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new Environment);

using testsupport::WaitFor;

// A kernel pseudo-terminal: the port control opens the slave by its path, the
// test is the device at the other end of the line.
class PtyPair {
public:
    PtyPair()
    {
        char name[256] = {};
        EXPECT_EQ(::openpty(&m_master, &m_slave, name, nullptr, nullptr), 0);
        m_path = name;
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    }
    ~PtyPair()
    {
        ::close(m_master);
        ::close(m_slave);
    }
    const char* Path() const { return m_path.c_str(); }
    termios LineSettings() const
    {
        termios t{};
        ::tcgetattr(m_slave, &t);
        return t;
    }
    std::string Received()
    {
        char buf[512];
        for (;;) {
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n <= 0)
                break;
            m_received.append(buf, static_cast<std::size_t>(n));
        }
        return m_received;
    }
    void Send(const std::string& bytes) { ASSERT_EQ(::write(m_master, bytes.data(), bytes.size()), ssize_t(bytes.size())); }

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_path;
    std::string m_received;
};

// A client task's queue.
class Client {
public:
    Client() : m_queue(MsgQCreate(50, 316)) {}
    std::uint32_t Queue() const { return m_queue; }

    void Send(const void* message, std::uint32_t length)
    {
        ASSERT_EQ(MsgQSend(MsgQFindByName("AcRS232ControlQ"), message, length, MSGQ_WAIT_FOREVER), 0);
    }
    void Request(std::uint32_t port, std::uint32_t type = MT_RS232_REQUEST_PORT)
    {
        RS232ComPortRequestMessage m{{type, sizeof m, 0, m_queue, 0}, m_queue, port};
        Send(&m, sizeof m);
    }
    void Release(std::uint32_t port) { Request(port, MT_RS232_RELEASE_PORT); }
    void Settings(std::uint32_t port, std::uint32_t baud, std::uint32_t dataBits, std::uint32_t parity,
                  std::uint32_t stopBits, std::uint32_t flow, std::uint8_t delay)
    {
        RS232PortSettingsMessage m{};
        m.Header = {MT_RS232_PORT_SETTINGS, sizeof m, 0, m_queue, 0};
        m.PortSettings = {port, baud, dataBits, parity, stopBits, flow, delay};
        Send(&m, sizeof m);
    }
    void Data(std::uint32_t port, const std::string& bytes)
    {
        RS232DataMessage m{};
        m.Header = {MT_RS232_DATA, sizeof m, 0, m_queue, 0};
        m.PortNumber = port;
        m.ByteCount = static_cast<std::uint16_t>(bytes.size());
        std::memcpy(m.Data, bytes.data(), bytes.size());
        Send(&m, sizeof m);
    }
    // The next message for this client (the task answers in order, so an
    // answer also tells that every earlier message was handled).
    std::vector<std::uint8_t> Next()
    {
        std::vector<std::uint8_t> buf(512);
        const int n = MsgQReceive(m_queue, buf.data(), std::uint32_t(buf.size()), 10000);
        buf.resize(n < 0 ? 0 : std::size_t(n));
        return buf;
    }
    // The assignment answer: {port, status}.
    std::pair<std::uint32_t, std::uint32_t> Assignment()
    {
        const std::vector<std::uint8_t> m = Next();
        EXPECT_EQ(m.size(), 28u);
        if (m.size() != 28)
            return {0, 99};
        IPCMessage message(m.data(), m.size());
        EXPECT_EQ(message.Type(), MT_RS232_PORT_ASSIGNMENT);
        return {message.Word(20), message.Word(24)};
    }

private:
    std::uint32_t m_queue;
};

class SerialPortControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SerialPortControlSetDevicePaths(FirstPortPath(), SecondPortPath());
        m_driverThread = std::thread([this] {
            std::fesetround(FE_TOWARDZERO);
            m_driver.Run();
        });
        // The task subscribes to the driver's commands; with the clock
        // stepped by hand a subscription retry would never come, so the
        // driver's queue must exist first.
        ASSERT_TRUE(WaitFor([this] { return m_driver.GetState() >= IPC_TASK_INITIALIZED; }));
        m_task = std::make_unique<SerialPortControlTask>();
        m_taskThread = std::thread([this] {
            std::fesetround(FE_TOWARDZERO);
            m_task->Run();
        });
        ASSERT_TRUE(WaitFor([this] { return m_task->GetState() == IPC_TASK_INITIALIZED; }));
        ASSERT_TRUE(WaitFor([this] { return m_driver.GetSimpleDataConsumerListSize() == 3; }));
        m_driver.SendSimpleMessage(MT_TASK_START_COMMAND);
        ASSERT_TRUE(WaitFor([this] { return m_task->GetState() == IPC_TASK_RUNNING; }));
    }
    void TearDown() override
    {
        m_driver.SendSimpleMessage(MT_TASK_QUIT_COMMAND);
        m_taskThread.join();
        m_task.reset();
        WaitFor([this] { return m_driver.GetSimpleDataConsumerListSize() == 0; });
        m_driver.End();
        m_driverThread.join();
    }
    // One 50 ms poll of the task, handled before this returns.
    void Tick(Client& sync)
    {
        g_clock->Advance(SerialPortControlTask::POLL_PERIOD_MS);
        // The expiry is queued now; an answered request behind it shows it was handled.
        sync.Request(2);
        sync.Assignment();
    }

    virtual const char* FirstPortPath() const { return m_pty[0].Path(); }
    virtual const char* SecondPortPath() const { return m_pty[1].Path(); }

    PtyPair m_pty[2];
    testsupport::SystemManagerStandIn m_driver;
    std::thread m_driverThread;
    std::unique_ptr<SerialPortControlTask> m_task;
    std::thread m_taskThread;
};

// The second port's device is missing.
class SerialPortControlMissingDeviceTest : public SerialPortControlTest {
protected:
    const char* SecondPortPath() const override { return "/nonexistent/ttyUSB1"; }
};

// Neither port's device is there.
class SerialPortControlNoDeviceTest : public SerialPortControlTest {
protected:
    const char* FirstPortPath() const override { return "/nonexistent/ttyUSB0"; }
    const char* SecondPortPath() const override { return "/nonexistent/ttyUSB1"; }
};

}  // namespace

TEST_F(SerialPortControlTest, PortsOpenWithTheDefaultLineSettings)
{
    for (PtyPair& pty : m_pty) {
        const termios t = pty.LineSettings();
        EXPECT_EQ(::cfgetospeed(&t), speed_t(B19200));
        EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
        EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
    }
    EXPECT_TRUE(m_task->Polling());
}

TEST_F(SerialPortControlTest, OwnerConfiguresTheLineAndItsBytesGoBothWays)
{
    Client gps;
    gps.Request(1);
    EXPECT_EQ(gps.Assignment(), std::make_pair(1u, 1u));

    // Data before the owner's settings is not written.
    gps.Data(1, "early");
    gps.Request(1);  // answered after the data was handled
    EXPECT_EQ(gps.Assignment(), std::make_pair(1u, 1u));
    EXPECT_EQ(m_pty[0].Received(), "");

    gps.Settings(1, 9600, 3, 0, 2, 1, 0);  // 9600 8N2, unpaced
    gps.Data(1, "$PQTMVER*58\r\n");
    ASSERT_TRUE(WaitFor([&] { return m_pty[0].Received() == "$PQTMVER*58\r\n"; })) << m_pty[0].Received();
    const termios t = m_pty[0].LineSettings();
    EXPECT_EQ(::cfgetospeed(&t), speed_t(B9600));
    // A pseudo-terminal keeps 8 bits without parity whatever it is asked
    // (the kernel forces them), so the framing shown here is the stop bits.
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), tcflag_t(CSTOPB));
    EXPECT_EQ(m_pty[1].Received(), "");

    // Bytes from the line reach the owner at the next poll.
    m_pty[0].Send("$GPGGA,123519,4807.038,N*47\r\n");
    g_clock->Advance(SerialPortControlTask::POLL_PERIOD_MS);
    const std::vector<std::uint8_t> m = gps.Next();
    ASSERT_EQ(m.size(), 284u);
    IPCMessage message(m.data(), m.size());
    EXPECT_EQ(message.Type(), MT_RS232_DATA);
    EXPECT_EQ(message.Length(), 284u);
    EXPECT_EQ(message.SenderQueueId(), m_task->GetQueueId());
    EXPECT_EQ(message.Word(20), 1u);
    const std::uint16_t count = static_cast<std::uint16_t>(m[24] | (m[25] << 8));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.data() + 26), count), "$GPGGA,123519,4807.038,N*47\r\n");
}

TEST_F(SerialPortControlTest, PacedBytesLeaveOnePerPoll)
{
    Client printer;
    printer.Request(1);
    ASSERT_EQ(printer.Assignment().second, 1u);
    printer.Settings(1, 19200, 3, 0, 0, 0, 20);
    printer.Data(1, "0123456789");
    ASSERT_TRUE(WaitFor([&] { return m_pty[0].Received() == "0"; }));
    Client sync;
    for (int i = 1; i < 10; ++i) {
        Tick(sync);
        EXPECT_EQ(m_pty[0].Received(), std::string("0123456789").substr(0, i + 1));
    }
    Tick(sync);
    EXPECT_EQ(m_pty[0].Received(), "0123456789");
}

TEST_F(SerialPortControlTest, ByteBeyondTheTransmitBufferIsDropped)
{
    Client printer;
    printer.Request(1);
    ASSERT_EQ(printer.Assignment().second, 1u);
    printer.Settings(1, 19200, 3, 0, 0, 0, 40);
    std::string first(256, 'a');
    first[0] = 'S';
    printer.Data(1, first);     // one leaves at once, 255 wait
    printer.Data(1, "BZ");      // B fills the buffer, Z does not fit
    ASSERT_TRUE(WaitFor([&] { return m_pty[0].Received() == "S"; }));
    Client sync;
    for (int i = 0; i < 260; ++i)
        Tick(sync);
    EXPECT_EQ(m_pty[0].Received(), "S" + std::string(255, 'a') + "B");
}

TEST_F(SerialPortControlTest, APortIsLentToOneClientAtATime)
{
    Client gps, implement;
    gps.Request(2);
    EXPECT_EQ(gps.Assignment(), std::make_pair(2u, 1u));
    implement.Request(2);
    EXPECT_EQ(implement.Assignment(), std::make_pair(2u, 0u));

    // The owner keeps the port: the other client's settings and data are ignored.
    implement.Settings(2, 4800, 3, 0, 0, 1, 0);
    implement.Data(2, "not mine");
    gps.Settings(2, 38400, 3, 0, 0, 1, 0);
    gps.Data(2, "mine");
    ASSERT_TRUE(WaitFor([&] { return m_pty[1].Received() == "mine"; }));
    const termios t = m_pty[1].LineSettings();
    EXPECT_EQ(::cfgetospeed(&t), speed_t(B38400));

    // A release by someone else answers 0 and changes nothing.
    implement.Release(2);
    EXPECT_EQ(implement.Assignment(), std::make_pair(2u, 0u));
    gps.Release(2);
    EXPECT_EQ(gps.Assignment(), std::make_pair(2u, 0u));
    implement.Request(2);
    EXPECT_EQ(implement.Assignment(), std::make_pair(2u, 1u));
    // The new owner must send its settings before it can transmit.
    implement.Data(2, "too soon");
    implement.Request(2);
    implement.Assignment();
    EXPECT_EQ(m_pty[1].Received(), "mine");
}

TEST_F(SerialPortControlTest, PortNumbersOutsideOneAndTwoAreAssertionFailures)
{
    std::vector<std::string> assertions;
    {
        testsupport::AssertionRecorder recorder;
        Client client;
        client.Request(3);
        client.Settings(0, 9600, 3, 0, 0, 0, 0);
        client.Data(7, "x");
        client.Request(1);
        EXPECT_EQ(client.Assignment(), std::make_pair(1u, 1u));  // the bad request got no answer
        assertions = recorder.Expressions();
    }
    ASSERT_EQ(assertions.size(), 3u);
    EXPECT_EQ(assertions[0], "(rs232ComPortRequestMessage->PortNumber >= RS232_PORT_NUMBER_1) && "
                             "(rs232ComPortRequestMessage->PortNumber <= RS232_PORT_NUMBER_2)");
    EXPECT_EQ(assertions[1], "(portSettingsMsg->PortSettings.PortNumber >= RS232_PORT_NUMBER_1) && "
                             "(portSettingsMsg->PortSettings.PortNumber <= RS232_PORT_NUMBER_2)");
    EXPECT_EQ(assertions[2], "(rs232DataMessage->PortNumber >= RS232_PORT_NUMBER_1) && "
                             "(rs232DataMessage->PortNumber <= RS232_PORT_NUMBER_2)");
}

// A pseudo-terminal has no modem signals: once open it counts as ready.
TEST_F(SerialPortControlMissingDeviceTest, ADeviceIsReadyOnlyOnAnOpenPortOneOrTwo)
{
    struct Case {
        std::uint32_t port;
        std::uint32_t answer;
        std::uint8_t ready;
    };
    const Case cases[] = {{0, 0, 0xAA}, {1, 1, 1}, {2, 1, 0}, {3, 0, 0xAA}};
    for (const Case& c : cases) {
        std::uint8_t ready = 0xAA;
        EXPECT_EQ(IsPortDeviceReady(c.port, &ready), c.answer) << "port " << c.port;
        EXPECT_EQ(ready, c.ready) << "port " << c.port;
    }
    EXPECT_EQ(IsPortDeviceReady(1, nullptr), 0u);
    EXPECT_TRUE(m_task->Polling()) << "one open port is polled";
}

// Without a port to read the idle task does not poll, and it still serves
// its clients.
TEST_F(SerialPortControlNoDeviceTest, WithoutAnOpenPortTheTaskDoesNotPoll)
{
    EXPECT_FALSE(m_task->Polling());
    Client gps;
    gps.Request(1);
    EXPECT_EQ(gps.Assignment(), std::make_pair(1u, 1u));
    gps.Settings(1, 19200, 3, 0, 0, 0, 20);
    gps.Data(1, "0123");
    gps.Request(2);
    EXPECT_EQ(gps.Assignment(), std::make_pair(2u, 1u));
    EXPECT_FALSE(m_task->Polling());
}
