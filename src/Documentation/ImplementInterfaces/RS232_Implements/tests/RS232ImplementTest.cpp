/*
 * Checks the shared serial base class through a minimal subclass that records what reaches it. The
 * fixture stands in for the serial-port control task by creating a queue under that task's name,
 * so port settings and data can be read back as raw bytes and compared by offset. Sent drains this
 * queue, which means each call returns only what was queued since the previous one. The watchdog
 * test also steps a simulated clock and passes the expiry message on to OnTimer by hand.
 */
#include "DebugHistory/DebugHistory.hpp"
#include "FDSRDataObjects/FDSRConfigChangeCode.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "RS232_Implements/RS232_Implement.hpp"
#include "TestSupport/AssertionRecorder.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"

#include <cstring>
#include <gtest/gtest.h>
#include <numeric>
#include <vector>

namespace {

using ByteVector = std::vector<std::uint8_t>;

// Reads four bytes in the machine's own byte order; copying them avoids an unaligned access. The
// caller makes sure that offset + 4 lies within the vector, so tests assert the size first.
std::uint32_t Word(const ByteVector& bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// A serial family as small as the base allows: it records the data of its
// port and the steps it performs.
class TestSerialImplement : public RS232_Implement {
public:
    using RS232_Implement::AddSerialMeter;
    using RS232_Implement::AppendToReceiveBuffer;
    using RS232_Implement::ApplyReportedWidth;
    using RS232_Implement::SetSectionState;

    explicit TestSerialImplement(const FDSRControllerParameters& parameters) : RS232_Implement(parameters) {}
    bool CreateMeters() override { return AddSerialMeter(56, "g1ha-1") != nullptr; }
    bool CheckConfiguration() override { return true; }
    void SendPrescriptionRate(ImplementMeter*, double) override {}
    // Counts only the steps the base class lets through, which is how the watchdog test sees that
    // a pending RequestedStep blocks one.
    void OnProcessCurrentState() override { ++Steps; }
    void OnCommunicationTimeout(std::uint32_t, std::int32_t busType) override
    {
        TimeoutBuses.push_back(busType);
    }
    // Keeps a copy, so the recorded message does not depend on the lifetime of the caller's.
    void OnPortData(const RS232_MessageBase& message) override { Received.push_back(message); }

    int Steps = 0;
    std::vector<std::int32_t> TimeoutBuses;
    std::vector<RS232_MessageBase> Received;
};

// The default operation is product application, one of the kinds for which a serial meter can be
// built.
FDSRControllerParameters Parameters(std::uint32_t type, std::uint32_t port,
                                    std::uint32_t operation = FDSR_OP_TASK_TYPE_APPLICATION_1)
{
    FDSRControllerParameters parameters;
    parameters.ControllerType = type;
    parameters.ComPort = port;
    parameters.OperationType = operation;
    return parameters;
}

// The serial-port control task's queue as the implements find it.
class RS232ImplementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Eight slots are enough for the few messages a test queues between two calls of Sent, and
        // 512 bytes hold the largest message checked here, 284 bytes.
        m_control = MsgQCreate(8, 512);
        ASSERT_NE(m_control, MSGQ_NULL_ID);
        ASSERT_EQ(MsgQSetName(m_control, "AcRS232ControlQ"), 0);
        m_task = MsgQCreate(8, 64);
        ASSERT_NE(m_task, MSGQ_NULL_ID);
        ImplementModelSetTaskQueue(m_task);
        // Both logs start empty, so text found in them later was written during the running test.
        DebugHistorySevereLog().ResetAndStart();
        ImplementInterfacesLog().ResetAndStart();
    }
    void TearDown() override
    {
        // The model lets go of the queue before it is deleted, so it is not left holding the id of
        // a queue that is gone.
        ImplementModelSetTaskQueue(0);
        MsgQDelete(m_task);
        MsgQDelete(m_control);
    }

    // Every message queued for the control task, as bytes.
    std::vector<ByteVector> Sent()
    {
        std::vector<ByteVector> messages;
        std::uint8_t buffer[512];
        int length;
        // The wait of 0 makes the loop end as soon as the queue is empty.
        while ((length = MsgQReceive(m_control, buffer, sizeof(buffer), 0)) > 0)
            messages.emplace_back(buffer, buffer + length);
        return messages;
    }

    std::uint32_t m_control = MSGQ_NULL_ID;
    std::uint32_t m_task = MSGQ_NULL_ID;
};

TEST_F(RS232ImplementTest, PortSettingsByControllerTypeAsTheControlTaskReadsThem)
{
    struct Case {
        std::uint32_t type;
        std::uint32_t port;
        std::uint32_t baud;
        std::uint8_t delay;
    };
    const Case cases[] = {
        {RS232_CONTROLLER_RAVEN, 1, 9600, 48},       {RS232_CONTROLLER_QUENBY_ZUZ, 2, 9600, 48},
        {RS232_CONTROLLER_GREENSEEKER, 1, 9600, 48}, {RS232_CONTROLLER_AMATRON, 2, 19200, 0},
        {RS232_CONTROLLER_BOGBALLE, 1, 9600, 0},     {RS232_CONTROLLER_DICKEY_JOHN_2, 2, 9600, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TestSerialImplement implement(Parameters(c.type, c.port));
        EXPECT_EQ(implement.ImplementType, static_cast<std::int32_t>(c.type));
        EXPECT_EQ(implement.BusType, static_cast<std::int32_t>(c.port));
        ASSERT_TRUE(implement.SendPortConfiguration());
        const auto sent = Sent();
        ASSERT_EQ(sent.size(), 1u);
        const ByteVector& m = sent[0];
        // Eleven 32-bit words, one delay byte at offset 44 and three zero bytes make up the 48.
        ASSERT_EQ(m.size(), 48u);
        EXPECT_EQ(Word(m, 0), MT_RS232_PORT_SETTINGS);
        EXPECT_EQ(Word(m, 4), 48u);
        EXPECT_EQ(Word(m, 12), m_task) << "the implement interfaces task's queue, to which the port is lent";
        EXPECT_EQ(Word(m, 20), c.port);
        EXPECT_EQ(Word(m, 24), c.baud);
        EXPECT_EQ(Word(m, 28), 3u) << "eight data bits";
        EXPECT_EQ(Word(m, 32), 0u) << "no parity";
        EXPECT_EQ(Word(m, 36), 0u) << "one stop bit";
        EXPECT_EQ(Word(m, 40), 0u) << "no flow control";
        EXPECT_EQ(m[44], c.delay);
        EXPECT_EQ(ByteVector(m.begin() + 45, m.end()), ByteVector(3, 0));
    }
}

TEST_F(RS232ImplementTest, ResetAndRestartSendThePortSettingsOnce)
{
    TestSerialImplement implement(Parameters(RS232_CONTROLLER_RAVEN, 2));
    // Steps other than 0 and different from each other, so the zeros below can only come from the
    // restart.
    implement.ConfigStep = 3;
    implement.RequestedStep = 4;
    implement.RestartConfiguration();
    EXPECT_EQ(implement.ConfigStep, 0);
    EXPECT_EQ(implement.RequestedStep, 0);
    EXPECT_EQ(Sent().size(), 1u);
    implement.Reset();
    // The first message was already drained, so this counts the one sent by Reset alone.
    EXPECT_EQ(Sent().size(), 1u);

    // Without the control task the reset still clears the state, and says why
    // the device will not answer.
    MsgQDelete(m_control);
    // Forgetting the id keeps TearDown from deleting the same queue a second time.
    m_control = MSGQ_NULL_ID;
    implement.Reset();
    EXPECT_FALSE(implement.SendPortConfiguration());
    EXPECT_NE(testsupport::HistoryText(ImplementInterfacesLog())
                  .find("ERROR - Reset() - port settings of COM2 not sent"),
              std::string::npos);
}

TEST_F(RS232ImplementTest, LongMessagesGoOutInPiecesOf256)
{
    TestSerialImplement implement(Parameters(RS232_CONTROLLER_BOGBALLE, 2));
    // 300 bytes split into 256 and 44.
    ByteVector bytes(300);
    // The values wrap after 255, so byte 256 is 0 again and the second piece starts with the same
    // values as the first.
    std::iota(bytes.begin(), bytes.end(), std::uint8_t(0));
    ASSERT_TRUE(implement.SendBytes(bytes.data(), bytes.size()));
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    std::size_t offset = 0;
    for (std::size_t i = 0; i < 2; ++i) {
        const ByteVector& m = sent[i];
        const std::uint16_t count = i == 0 ? 256 : 44;
        // The size is fixed whatever the count: 24 bytes up to the end of the port word, 2 for the
        // count, 256 for data and 2 of padding.
        ASSERT_EQ(m.size(), 284u);
        EXPECT_EQ(Word(m, 0), MT_RS232_DATA);
        EXPECT_EQ(Word(m, 4), 284u);
        EXPECT_EQ(Word(m, 12), m_task);
        EXPECT_EQ(Word(m, 20), 2u);
        // The count is stored low byte first, so 256 arrives as 0, 1 and 44 as 44, 0.
        EXPECT_EQ(m[24] | (m[25] << 8), count);
        EXPECT_EQ(ByteVector(m.begin() + 26, m.begin() + 26 + count),
                  ByteVector(bytes.begin() + offset, bytes.begin() + offset + count));
        // The unused part has to be zero: 2 bytes after the full piece, 214 after the one of 44.
        EXPECT_EQ(ByteVector(m.begin() + 26 + count, m.end()), ByteVector(284 - 26 - count, 0));
        offset += count;
    }

    RS232_MessageBase message;
    EXPECT_FALSE(implement.SendMessage(message)) << "nothing to send";
    EXPECT_TRUE(Sent().empty());
    for (std::uint8_t b : {'R', 'B', '\r'})
        message.Append(b);
    ASSERT_TRUE(implement.SendMessage(message));
    const auto one = Sent();
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(ByteVector(one[0].begin() + 24, one[0].begin() + 29), (ByteVector{3, 0, 'R', 'B', '\r'}));
}

TEST_F(RS232ImplementTest, AFullControlQueueStopsAtTheFirstRefusal)
{
    MsgQDelete(m_control);
    // A depth of one lets the first piece in and refuses the second, as nothing is received in
    // between. The old queue is deleted first, so the name belongs to the new one alone.
    m_control = MsgQCreate(1, 512);
    ASSERT_EQ(MsgQSetName(m_control, "AcRS232ControlQ"), 0);
    TestSerialImplement implement(Parameters(RS232_CONTROLLER_BOGBALLE, 1));
    // Enough for three pieces of 256, 256 and 88 bytes.
    const ByteVector bytes(600, 0x55);
    EXPECT_FALSE(implement.SendBytes(bytes.data(), bytes.size()));
    EXPECT_EQ(Sent().size(), 1u) << "the first piece went, the rest was not tried";
}

TEST_F(RS232ImplementTest, OnlyDataOfItsOwnPortReachesAFamily)
{
    TestSerialImplement onTwo(Parameters(RS232_CONTROLLER_RAVEN, 2));
    RS232_MessageBase fromOne;
    fromOne.SetPort(1);
    fromOne.Append('$');
    onTwo.HandleRS232Message(&fromOne);
    onTwo.HandleRS232Message(nullptr);
    EXPECT_TRUE(onTwo.Received.empty());
    // A copy that differs only in its port, so the port alone decides whether it is delivered.
    RS232_MessageBase fromTwo = fromOne;
    fromTwo.SetPort(2);
    onTwo.HandleRS232Message(&fromTwo);
    ASSERT_EQ(onTwo.Received.size(), 1u);
    EXPECT_EQ(onTwo.Received[0].GetByte(0), '$');
}

TEST_F(RS232ImplementTest, AComPortOtherThanOneOrTwoIsReported)
{
    // Has to exist before the implement, whose constructor makes the assertion. The recorded text
    // is compared literally, so rewording the asserted condition breaks this test.
    testsupport::AssertionRecorder assertions;
    TestSerialImplement implement(Parameters(RS232_CONTROLLER_RAVEN, 3));
    EXPECT_EQ(
        assertions.Expressions(),
        (std::vector<std::string>{"(RS232ControllerConfig.Comport == FDSR::FDSR_BUS_TYPE_COM_PORT_1) || "
                                  "(RS232ControllerConfig.Comport == FDSR::FDSR_BUS_TYPE_COM_PORT_2)"}));
}

TEST_F(RS232ImplementTest, TheWatchdogRunsOutSixSecondsAfterTheLastActingStep)
{
    // A queue of the test's own takes the expiry message. The inner block ends the implement's
    // life before this queue is unset and deleted.
    const std::uint32_t taskQueue = MsgQCreate(8, 64);
    ASSERT_NE(taskQueue, MSGQ_NULL_ID);
    ImplementModelSetTaskQueue(taskQueue);
    {
        SteppedClock& clock = testsupport::SteppedTimerClock();
        TestSerialImplement implement(Parameters(RS232_CONTROLLER_RAVEN, 1));
        implement.ProcessCurrentState();
        EXPECT_EQ(implement.Steps, 1);
        // At 4 s the wait is restarted, so at 8 s only 4 s have passed and nothing has expired,
        // although the first wait would have ended at 6 s.
        clock.Advance(4000);
        // A message decoded meanwhile restarts the wait.
        implement.ProcessCurrentState();
        clock.Advance(4000);
        EXPECT_EQ(MsgQGetCount(taskQueue), 0);
        // While a requested step is still to come, nothing happens.
        implement.RequestedStep = 1;
        implement.ProcessCurrentState();
        EXPECT_EQ(implement.Steps, 2);
        // This reaches 10 s, 6 s after the last acting step. Had the blocked call at 8 s restarted
        // the wait, the timer would not run out before 14 s.
        clock.Advance(2000);
        std::uint8_t expired[64];
        ASSERT_EQ(MsgQReceive(taskQueue, expired, sizeof(expired), 5000), int(TIMER_EXPIRED_MESSAGE_SIZE));
        std::uint32_t timerId = 0;
        std::memcpy(&timerId, expired + TIMER_EXPIRED_TIMER_ID_OFFSET, 4);
        // The watchdog timer carries the implement's own id, which is what OnTimer is given below.
        ASSERT_EQ(timerId, implement.ImplementId);
        // Discards whatever was queued so far, so the count after OnTimer covers the restart
        // alone.
        Sent();
        implement.OnTimer(timerId);
        EXPECT_EQ(implement.TimeoutBuses, (std::vector<std::int32_t>{1}))
            << "reported though never configured";
        EXPECT_EQ(Sent().size(), 1u) << "the restart sends the port settings again";
        // It was set to 1 above, so 0 shows that the restart took place.
        EXPECT_EQ(implement.RequestedStep, 0);
    }
    ImplementModelSetTaskQueue(0);
    MsgQDelete(taskQueue);
}

TEST_F(RS232ImplementTest, OneMeterWhoseKindFollowsTheOperation)
{
    struct Case {
        std::uint32_t operation;
        bool built;
        std::int32_t kind;
    };
    // Seeding and application each get a meter of their own kind; harvest and tillage get none,
    // and the meter list must then stay empty.
    const Case cases[] = {
        {FDSR_OP_TASK_TYPE_SEEDING_1, true, RS232_METER_KIND_SEEDING},
        {FDSR_OP_TASK_TYPE_APPLICATION_3, true, RS232_METER_KIND_PRODUCT_APPLICATION},
        {FDSR_OP_TASK_TYPE_HARVEST_1, false, 0},
        {FDSR_OP_TASK_TYPE_TILLAGE_1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        TestSerialImplement implement(Parameters(RS232_CONTROLLER_BOGBALLE, 2, c.operation));
        EXPECT_EQ(implement.CreateMeters(), c.built);
        if (!c.built) {
            EXPECT_TRUE(implement.GetMeterList().empty());
            continue;
        }
        ASSERT_EQ(implement.GetMeterList().size(), 1u);
        const ImplementMeter& meter = *implement.GetMeterList().front();
        EXPECT_EQ(meter.MeterNumber, 0);
        EXPECT_EQ(meter.Kind, c.kind);
        EXPECT_EQ(meter.BusType, 2);
    }
}

TEST_F(RS232ImplementTest, OnlyALargerReportedWidthReplacesTheFirst)
{
    TestSerialImplement implement(Parameters(RS232_CONTROLLER_AMATRON, 1));
    ASSERT_TRUE(implement.CreateMeters());
    ImplementMeter& meter = *implement.GetMeterList().front();
    auto widthIn = [](const VariableNumber& number, const char* unit) {
        // Starts at a value no width has, so a failed conversion is not mistaken for a width of 0.
        double value = -1.0;
        EXPECT_EQ(number.GetValueInUnit(&value, unit), SC_SUCCESS);
        return value;
    };

    implement.ApplyReportedWidth(0.0, "m");
    EXPECT_TRUE(meter.Sections.empty()) << "a width of 0 is no width";
    EXPECT_FALSE(implement.Configured);

    // The first real width creates the section, centred with both offsets at 0, and completes the
    // configuration.
    implement.ApplyReportedWidth(24.0, "m");
    ASSERT_EQ(meter.Sections.size(), 1u);
    EXPECT_TRUE(implement.Configured);
    EXPECT_DOUBLE_EQ(widthIn(implement.ImplementWidth, "m"), 24.0);
    EXPECT_DOUBLE_EQ(widthIn(meter.Sections[0]->Width, "m"), 24.0);
    EXPECT_DOUBLE_EQ(widthIn(meter.Sections[0]->Offsets.LateralOffset, "m"), 0.0);
    EXPECT_DOUBLE_EQ(widthIn(meter.Sections[0]->Offsets.InlineOffset, "m"), 0.0);
    // Clears what the first width reported, so that the checks below see only changes made by the
    // later ones.
    implement.ClearChangeCode();

    // A smaller width must leave both stored widths alone and report no change.
    implement.ApplyReportedWidth(18.0, "m");
    EXPECT_DOUBLE_EQ(widthIn(implement.ImplementWidth, "m"), 24.0);
    EXPECT_DOUBLE_EQ(widthIn(meter.Sections[0]->Width, "m"), 24.0);
    EXPECT_FALSE(implement.ChangeCode.IsMinorSet(FDSR_MINOR_CHANGE_CODE_SECTION_WIDTH));

    // A larger width updates the existing section instead of adding a second one, and reports the
    // change.
    implement.ApplyReportedWidth(30.0, "m");
    EXPECT_DOUBLE_EQ(widthIn(implement.ImplementWidth, "m"), 30.0);
    EXPECT_DOUBLE_EQ(widthIn(meter.Sections[0]->Width, "m"), 30.0);
    EXPECT_EQ(meter.Sections.size(), 1u);
    EXPECT_TRUE(implement.ChangeCode.IsMinorSet(FDSR_MINOR_CHANGE_CODE_SECTION_WIDTH));

    TestSerialImplement::SetSectionState(*meter.Sections[0], true);
    EXPECT_TRUE(meter.Sections[0]->IsOn());
    TestSerialImplement::SetSectionState(*meter.Sections[0], false);
    EXPECT_FALSE(meter.Sections[0]->IsOn());
}

TEST_F(RS232ImplementTest, ADeviceMessageGrowingBeyond256BytesIsDropped)
{
    TestSerialImplement implement(Parameters(RS232_CONTROLLER_RAVEN, 1));
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(implement.AppendToReceiveBuffer(std::uint8_t(i)));
    // The 257th byte is refused and takes the 256 stored ones with it, so the caller has to wait
    // for the start of a new message.
    EXPECT_FALSE(implement.AppendToReceiveBuffer(0));
    EXPECT_EQ(implement.ReceiveBuffer.GetLength(), 0);
    EXPECT_TRUE(implement.AppendToReceiveBuffer('$')) << "the next message starts afresh";
}

} // namespace
