#include <array>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GPSDataObject/GPSDataObjectReader.hpp"
#include "GPSDataObject/SystemGPSDataObjectReader.hpp"
#include "GPSDecode/GPSDecodeLogs.hpp"
#include "GPSDecodeTaskFixture.hpp"

namespace {

using gpstest::Clock;
using gpstest::TaskConsumer;

constexpr std::uint32_t kOtherMaker = 33;

// Frames built from the ISO 11783-7 / J1939-71 scalings:
// 65267 latitude and longitude 1e-7 degree per bit, offset -210 degrees;
// 65254 seconds 0.25 s, minutes, hours, month, day 0.25 day, year offset 1985,
// local minute and hour (offset -24 h); 65256 compass bearing 1/128 degree,
// speed 1/256 km/h, pitch, altitude 0.125 m offset -2500 m.
std::vector<std::uint8_t> LE32(std::uint32_t a, std::uint32_t b)
{
    return {std::uint8_t(a), std::uint8_t(a >> 8), std::uint8_t(a >> 16), std::uint8_t(a >> 24),
            std::uint8_t(b), std::uint8_t(b >> 8), std::uint8_t(b >> 16), std::uint8_t(b >> 24)};
}
std::vector<std::uint8_t> DirectionSpeed(std::uint16_t course, std::uint16_t speed, std::uint16_t altitude)
{
    return {std::uint8_t(course), std::uint8_t(course >> 8), std::uint8_t(speed), std::uint8_t(speed >> 8),
            0xFF,                 0xFF,                      std::uint8_t(altitude), std::uint8_t(altitude >> 8)};
}
const std::vector<std::uint8_t> kPosition = LE32(2581173000u, 2215166667u);
const std::vector<std::uint8_t> kTimeDate = {76, 35, 12, 3, 92, 9, 24, 0};
const std::vector<std::uint8_t> kDirectionSpeed = DirectionSpeed(10803, 10619, 24363);

// The course, speed and altitude that kDirectionSpeed carries, as a fix reads them.
void ExpectDirectionSpeed(const GPSDataObjectReader& fix)
{
    float f = 0.0f;
    ASSERT_TRUE(fix.GetCourse(f, false));
    EXPECT_EQ(f, 84.3984375f);
    ASSERT_TRUE(fix.GetSpeed(f, false));
    EXPECT_EQ(f, 41.48046875f);
    ASSERT_TRUE(fix.GetAltitude(f));
    EXPECT_EQ(f, 545.375f);
}

// A GPS receiver on the virtual bus: it claims its address with its NAME, so
// the stack knows who sends, and sends PGNs as a receiver does.
class Receiver {
public:
    Receiver(std::uint8_t bus, std::uint8_t address, std::uint32_t deviceClass, std::uint32_t maker,
             std::uint32_t function = GPS_RECEIVER_FUNCTION, std::uint32_t identity = 7)
        : m_peer(bus), m_address(address)
    {
        ISOBuildNAME(1, 2, 0, deviceClass, function, 0, 0, maker, identity, &m_name);
        Claim(address);
    }
    void Claim(std::uint8_t address)
    {
        m_address = address;
        m_peer.Send(0x18EEFF00u | address, std::span<const std::uint8_t>(m_name.bytes, 8));
    }
    void Send(std::uint32_t pgn, const std::vector<std::uint8_t>& data, std::uint8_t from = 0)
    {
        const std::uint8_t sa = from != 0 ? from : m_address;
        m_peer.Send((6u << 26) | (pgn << 8) | sa, std::span<const std::uint8_t>(data.data(), data.size()));
    }
    VirtualCanPeer& Peer() { return m_peer; }

private:
    VirtualCanPeer m_peer;
    std::uint8_t m_address;
    ISO_NAME m_name{};
};

class CanReceiver : public gpstest::DecodeTaskTest {
protected:
    // Lets the stack and the client receiver thread handle what was sent:
    // each pass waits until every client receiver has handled what it posted.
    void Deliver()
    {
        Passes();
        Passes();
    }
    std::vector<std::uint8_t> Fix(TaskConsumer& consumer)
    {
        Deliver();
        return consumer.Next();
    }
    // A new start forgets every receiver and role.
    void Restart()
    {
        m_driver.SendSimpleMessage(MT_TASK_STOP_COMMAND);
        m_driver.SendSimpleMessage(MT_TASK_START_COMMAND);
        Settle();
    }
    void SendFix(Receiver& r, const std::vector<std::uint8_t>& direction = kDirectionSpeed)
    {
        r.Send(PGN_VEHICLE_POSITION, kPosition);
        r.Send(PGN_TIME_DATE, kTimeDate);
        r.Send(PGN_VEHICLE_DIRECTION_SPEED, direction);
    }
};

}  // namespace

TEST_F(CanReceiver, StandardMessagesMakeOneFixPerDirectionSpeed)
{
    TaskConsumer machine(MT_GPS_DATA);
    Settle();
    Receiver r(0, 0x1C, 0, kOtherMaker);
    Deliver();
    SendFix(r);
    const auto m = Fix(machine);
    ASSERT_EQ(m.size(), 64u);
    GPSDataObjectReader fix(m.data());
    EXPECT_TRUE(fix.IsComplete());
    EXPECT_EQ(fix.GetValid() & 0xFFE, 0xEu);
    double v = 0.0;
    ASSERT_TRUE(fix.GetLatitude(v));
    EXPECT_NEAR(v, 48.1173, 1e-9);
    ASSERT_TRUE(fix.GetLongitude(v));
    EXPECT_NEAR(v, 11.5166667, 1e-9);
    DateTime t;
    ASSERT_TRUE(fix.GetDateTime(t));
    EXPECT_EQ(t.GetSeconds(), 764426119u);  // 1994-03-23 12:35:19
    ExpectDirectionSpeed(fix);
    std::int8_t hours = 1;
    ASSERT_TRUE(fix.GetLocalHourOffset(hours));
    EXPECT_EQ(hours, 0);
    GPSSource source;
    fix.GetSource(source);
    EXPECT_EQ(source.GetKind(), GPSSource::KIND_CAN);
    EXPECT_EQ(source.GetNumber(), 1);  // the vehicle bus
}

// Values at and past the availability limits, and frames shorter than eight
// bytes, as a table; each row is one fix of a fresh receiver.
TEST_F(CanReceiver, NotAvailableValuesAndShortFrames)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> position;
        const char* log;
        bool latitude;
        bool longitude;
    };
    const Case cases[] = {
        {"latitude 0xFAFFFFFF passes the test but is out of range", LE32(0xFAFFFFFFu, 2215166667u),
         "**Lat Invalid 211.1081215", false, true},
        {"latitude 0xFB000000 is not available", LE32(0xFB000000u, 2215166667u), "**Lat Data Invalid", false, true},
        {"four bytes carry no longitude", {0x08, 0x0F, 0xDA, 0x99}, "**Lon Data Invalid", true, false},
    };
    std::uint32_t identity = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskConsumer machine(MT_GPS_DATA);
        GpsDCANLog().ResetAndStart();
        Receiver r(0, 0x1C, 0, kOtherMaker, GPS_RECEIVER_FUNCTION, ++identity);
        Deliver();
        // A full position first, so a short frame could borrow its bytes.
        r.Send(PGN_VEHICLE_POSITION, kPosition);
        r.Send(PGN_VEHICLE_POSITION, c.position);
        r.Send(PGN_TIME_DATE, kTimeDate);
        r.Send(PGN_VEHICLE_DIRECTION_SPEED, kDirectionSpeed);
        Deliver();
        const auto m = machine.Next();
        ASSERT_EQ(m.size(), 64u);
        EXPECT_TRUE(gpstest::HistoryHas(GpsDCANLog(), c.log)) << testsupport::HistoryText(GpsDCANLog());
        {
            // A reader holds the fix's lock, which the task may still need
            // for this fix: let go before waiting for the task.
            GPSDataObjectReader fix(m.data());
            double v = 0.0;
            EXPECT_EQ(fix.GetLatitude(v), c.latitude);
            EXPECT_EQ(fix.GetLongitude(v), c.longitude);
        }
        Restart();
    }
}

TEST_F(CanReceiver, TwoFrameDirectionSpeedIsJoined)
{
    TaskConsumer machine(MT_GPS_DATA);
    Settle();
    Receiver r(0, 0x1C, 0, kOtherMaker);
    Deliver();
    r.Send(PGN_VEHICLE_POSITION, kPosition);
    r.Send(PGN_TIME_DATE, kTimeDate);
    // A second frame alone is ignored.
    r.Send(PGN_DIRECTION_SPEED_TWO_FRAMES, {0x21, 0x11, 0x22, 0x33, 0x44, 0xFF, 0xFF, 0xFF});
    Deliver();
    EXPECT_TRUE(machine.Empty());
    r.Send(PGN_DIRECTION_SPEED_TWO_FRAMES,
           {0x20, kDirectionSpeed[0], kDirectionSpeed[1], kDirectionSpeed[2], kDirectionSpeed[3], 0xFF, 0xFF, 0xFF});
    r.Send(PGN_DIRECTION_SPEED_TWO_FRAMES,
           {0x21, kDirectionSpeed[4], kDirectionSpeed[5], kDirectionSpeed[6], kDirectionSpeed[7], 0xFF, 0xFF, 0xFF});
    const auto m = Fix(machine);
    ASSERT_EQ(m.size(), 64u);
    GPSDataObjectReader fix(m.data());
    ExpectDirectionSpeed(fix);
}

// At 0.5 km/h or less the receiver's course wanders: each fix carries the
// last course accepted while moving.
TEST_F(CanReceiver, StandingStillHoldsTheCourse)
{
    TaskConsumer machine(MT_GPS_DATA);
    Settle();
    Receiver r(0, 0x1C, 0, kOtherMaker);
    Deliver();
    struct Step {
        std::uint16_t course;  // 1/128 degree
        std::uint16_t speed;   // 1/256 km/h
        float expected;
    };
    const Step steps[] = {{128 * 10, 128, 10.0f}, {128 * 200, 128, 10.0f}, {128 * 30, 256 * 5, 30.0f},
                          {128 * 300, 100, 30.0f}};
    for (const Step& s : steps) {
        r.Send(PGN_VEHICLE_POSITION, kPosition);
        r.Send(PGN_TIME_DATE, kTimeDate);
        r.Send(PGN_VEHICLE_DIRECTION_SPEED, DirectionSpeed(s.course, s.speed, 24363));
        const auto m = Fix(machine);
        ASSERT_EQ(m.size(), 64u);
        float course = -1.0f;
        ASSERT_TRUE(GPSDataObjectReader(m.data()).GetCourse(course, false));
        EXPECT_EQ(course, s.expected) << s.course / 128;
    }
}

// The maker's receiver publishes on its info message (or, once it sent one,
// on each roll/yaw message); its info message also picks the day convention.
TEST_F(CanReceiver, MakersReceiverPublishesOnInfoAndRollYaw)
{
    TaskConsumer machine(MT_GPS_DATA);
    Settle();
    Receiver r(0, 0x1C, 0, GPS_RECEIVER_MAKER_CODE);
    Deliver();
    const std::vector<std::uint8_t> status = {0x51, 3, 2, 8, 25, 13, 21, 1};
    const std::vector<std::uint8_t> sats = {0x52, 0x18, 0x0B, 0x80, 0x00, 0, 0, 0};
    const std::vector<std::uint8_t> diff = {0x53, 0, 40, 0x59, 0, 0, 0, 0};
    const auto info = [](std::uint8_t byte7) { return std::vector<std::uint8_t>{0x54, 0, 0, 12, 34, 0x45, 0x23, byte7}; };
    const auto fix = [&](std::uint8_t dayByte, const std::vector<std::uint8_t>& last) {
        r.Send(PGN_VEHICLE_POSITION, kPosition);
        r.Send(PGN_TIME_DATE, {76, 35, 12, 3, dayByte, 9, 24, 0});
        r.Send(PGN_VEHICLE_DIRECTION_SPEED, kDirectionSpeed);
        r.Send(PGN_GPS_PROPRIETARY, status);
        r.Send(PGN_GPS_PROPRIETARY, sats);
        r.Send(PGN_GPS_PROPRIETARY, diff);
        r.Send(PGN_GPS_PROPRIETARY, last);
    };
    const auto day = [](const std::vector<std::uint8_t>& m) {
        DateTime t;
        GPSDataObjectReader(m.data()).GetDateTime(t);
        return int(t.GetDay());
    };

    // ISO convention until the info message says otherwise: day byte 5 is day 2.
    fix(5, info(0xF1));
    auto m = Fix(machine);
    ASSERT_EQ(m.size(), 64u);
    EXPECT_TRUE(GPSDataObjectReader(m.data()).IsComplete());
    EXPECT_EQ(day(m), 2);
    std::uint32_t serial = 0;
    ASSERT_TRUE(GPSDataObjectReader(m.data()).GetSerialNumber(serial));
    EXPECT_EQ(serial, 0x12345u);
    // Byte 7 with 0 in its top bits: the maker's convention, day byte 5 is day 1.
    fix(5, info(0x01));
    ASSERT_EQ(Fix(machine).size(), 64u);
    fix(5, info(0x01));
    m = Fix(machine);
    ASSERT_EQ(m.size(), 64u);
    EXPECT_EQ(day(m), 1);

    // The first roll/yaw message publishes nothing, every later one does, and
    // the info message no longer does.
    const std::vector<std::uint8_t> rollYaw = {0x7D, 200, 0x00, 0x64, 0x80, 0x64, 0xFF, 3};
    fix(5, rollYaw);
    Deliver();
    EXPECT_TRUE(machine.Empty());
    fix(5, info(0x01));
    Deliver();
    EXPECT_TRUE(machine.Empty());
    fix(5, rollYaw);
    m = Fix(machine);
    ASSERT_EQ(m.size(), 64u);
    double roll = 0.0;
    ASSERT_TRUE(GPSDataObjectReader(m.data()).GetRoll(roll));
    EXPECT_EQ(roll, 0x6400 / 128.0 - 200.0);

    // The roll/yaw sensor at 146 speaks for the receiver at 28.
    r.Send(PGN_VEHICLE_POSITION, kPosition);
    r.Send(PGN_TIME_DATE, kTimeDate);
    r.Send(PGN_VEHICLE_DIRECTION_SPEED, kDirectionSpeed);
    r.Send(PGN_GPS_PROPRIETARY, status);
    r.Send(PGN_GPS_PROPRIETARY, sats);
    r.Send(PGN_GPS_PROPRIETARY, diff);
    r.Send(PGN_GPS_PROPRIETARY, info(0x01));
    r.Send(PGN_GPS_PROPRIETARY, {0xE1, 200, 0x80, 0x64, 0x80, 0x64, 0xFF, 3}, 0x92);
    m = Fix(machine);
    ASSERT_EQ(m.size(), 64u);
    ASSERT_TRUE(GPSDataObjectReader(m.data()).GetRoll(roll));
    EXPECT_EQ(roll, 0x6480 / 128.0 - 200.0);
}

TEST_F(CanReceiver, OnlyFourReceiversOfFunctionTwentyThree)
{
    TaskConsumer machine(MT_GPS_DATA);
    TaskConsumer implement(MT_IMPLEMENT_GPS_DATA);
    Settle();
    GpsDCANLog().ResetAndStart();
    Receiver other(0, 0x40, 0, kOtherMaker, 25);
    Deliver();
    SendFix(other);
    Deliver();
    EXPECT_TRUE(machine.Empty());
    EXPECT_EQ(GpsDCANLog().GetCount(), 0u);

    std::vector<std::unique_ptr<Receiver>> receivers;
    for (std::uint8_t i = 0; i < 5; ++i)
        receivers.push_back(std::make_unique<Receiver>(0, std::uint8_t(0x50 + i), 0, kOtherMaker,
                                                       GPS_RECEIVER_FUNCTION, 200u + i));
    Deliver();
    for (auto& r : receivers)
        SendFix(*r);
    Deliver();
    Settle();
    int bound = 0;
    for (std::uint32_t slot = 0; slot < GPS_CAN_RECEIVERS; ++slot)
        bound += m_task->GetReceiver(slot)->IsActive() ? 1 : 0;
    EXPECT_EQ(bound, 4);
}

TEST_F(CanReceiver, RolesFollowTheReceivers)
{
    TaskConsumer machine(MT_GPS_DATA);
    TaskConsumer system(MT_SYSTEM_GPS_DATA);
    Settle();
    // An implement-class receiver alone: implement slot 0, no machine role.
    Receiver trailer(1, 0x9C, 2, kOtherMaker, GPS_RECEIVER_FUNCTION, 300);
    Deliver();
    SendFix(trailer);
    Deliver();
    Settle();
    EXPECT_EQ(m_task->GetHighPriorityReceiver(), nullptr);
    ASSERT_NE(m_task->GetSecondPriorityReceiver(), nullptr);
    SendFix(trailer);
    {
        const auto s = Fix(system);
        ASSERT_EQ(s.size(), 32u);
        SystemGPSDataObjectReader picture(s.data());
        EXPECT_TRUE(picture.IsImplementGPSDataValid(0));
        EXPECT_FALSE(picture.IsMachineGPSDataValid());
    }
    Restart();

    // Two receivers: the one at 28 with the maker's code stands for the machine.
    Receiver plain(0, 0x80, 0, kOtherMaker, GPS_RECEIVER_FUNCTION, 301);
    Receiver makers(0, 0x1C, 0, GPS_RECEIVER_MAKER_CODE, GPS_RECEIVER_FUNCTION, 302);
    Deliver();
    SendFix(plain);
    Deliver();
    Settle();
    // The maker's receiver completes its fix with the info message.
    SendFix(makers);
    makers.Send(PGN_GPS_PROPRIETARY, {0x51, 3, 2, 8, 25, 13, 21, 1});
    makers.Send(PGN_GPS_PROPRIETARY, {0x52, 0, 0, 0, 0, 0, 0, 0});
    makers.Send(PGN_GPS_PROPRIETARY, {0x53, 0, 40, 0x59, 0, 0, 0, 0});
    makers.Send(PGN_GPS_PROPRIETARY, {0x54, 0, 0, 12, 34, 0x45, 0x23, 0xF1});
    Deliver();
    Settle();
    GpsReceiverBase* high = m_task->GetHighPriorityReceiver();
    ASSERT_NE(high, nullptr);
    EXPECT_EQ(static_cast<GpsCanHandler*>(high)->GetSourceAddress(), 0x1C);

    // Silent: republished every 250 ms, keeping its role.
    while (!machine.Empty()) {
    }
    for (int n = 0; n < 3; ++n) {
        Clock().Advance(250);
        const auto m = machine.Next();
        ASSERT_EQ(m.size(), 64u);
        EXPECT_EQ(GPSDataObjectReader(m.data()).GetCopied(), 1);
    }
    EXPECT_EQ(m_task->GetHighPriorityReceiver(), high);
}

// Each key-off and key-on stops and starts the running task. Nothing it holds
// may be used up by that: more cycles than the wrapper has queues, with a
// consumer registering and leaving in each, and it still decodes a receiver.
TEST_F(CanReceiver, StopsAndStartsLeaveNothingBehind)
{
    gpstest::Consumer reply;
    auto request = IPCMakeMessage<RequestLatestGPSDataMessage>(MT_REQUEST_LATEST_GPS_DATA);
    request.ReplyQueueId = reply.Queue();
    request.RequestedType = MT_GPS_DATA;
    for (std::uint32_t cycle = 0; cycle < MAX_WIN32_MESSAGE_QUEUES + 100; ++cycle) {
        SCOPED_TRACE(cycle);
        m_driver.SendSimpleMessage(MT_TASK_STOP_COMMAND);
        m_driver.SendSimpleMessage(MT_TASK_START_COMMAND);
        Send(reply.Registration(MT_SYSTEM_GPS_DATA));
        Send(reply.Registration(MT_SYSTEM_GPS_DATA, MT_UNREGISTER_FOR_COMMON_DATA_UPDATES));
        Send(request);
        ASSERT_EQ(reply.Next().size(), 64u);
        ASSERT_EQ(m_task->GetState(), IPC_TASK_RUNNING);
    }
    TaskConsumer machine(MT_GPS_DATA);
    Settle();
    Receiver r(0, 0x1C, 0, kOtherMaker);
    Deliver();
    SendFix(r);
    const auto m = Fix(machine);
    ASSERT_EQ(m.size(), 64u);
    EXPECT_TRUE(GPSDataObjectReader(m.data()).IsComplete());
    ExpectDirectionSpeed(GPSDataObjectReader(m.data()));
}
