#include "GPSDataObject/GPSDataObjectReader.hpp"
#include "GPSDataObject/SystemGPSDataObjectReader.hpp"
#include "GPSDecodeTaskFixture.hpp"

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {


using gpstest::Clock;
using gpstest::TaskConsumer;

const std::string kCycle = "$GPGGA,123520,4807.038,N,01131.000,E,2,08,0.9,545.4,M,46.9,M,1.0,0000*61\r\n"
                           "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\r\n"
                           "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";

class DecodeTask : public gpstest::DecodeTaskTest {
protected:
    void FeedSerial(std::uint32_t port, const std::string& text)
    {
        for (const auto& m : gpstest::DataMessages(port, text))
            Send(m);
    }
};

// The sentence with its checksum.
std::string Sentence(const std::string& body)
{
    std::uint8_t sum = 0;
    for (char c : body)
        sum ^= std::uint8_t(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

// The example cycle with the fix moved north by the given thousandths of a
// minute of latitude.
std::string CycleAt(int thousandths)
{
    char latitude[16];
    std::snprintf(latitude, sizeof latitude, "4807.%03d", thousandths);
    return Sentence(std::string("GPGGA,123520,") + latitude + ",N,01131.000,E,2,08,0.9,545.4,M,46.9,M,1.0,0000") +
           "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\r\n" +
           Sentence(std::string("GPRMC,123519,A,") + latitude + ",N,01131.000,E,022.4,084.4,230394,003.1,W");
}

// The three sentences of the example cycle moved north as in CycleAt, in the
// order a receiver sends them ('G' GGA, 'S' GSA, 'R' RMC).
std::string CycleAt(int thousandths, const std::string& order)
{
    char latitude[16];
    std::snprintf(latitude, sizeof latitude, "4807.%03d", thousandths);
    std::string cycle;
    for (const char sentence : order) {
        if (sentence == 'G')
            cycle +=
                Sentence(std::string("GPGGA,123520,") + latitude + ",N,01131.000,E,2,08,0.9,545.4,M,46.9,M,1.0,0000");
        else if (sentence == 'S')
            cycle += "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\r\n";
        else
            cycle += Sentence(std::string("GPRMC,123519,A,") + latitude + ",N,01131.000,E,022.4,084.4,230394,003.1,W");
    }
    return cycle;
}

GPSPosition PositionOf(const std::vector<std::uint8_t>& m)
{
    GPSPosition p;
    GPSDataObjectReader(m.data()).GetPosition(p, false);
    return p;
}

} // namespace

TEST_F(DecodeTask, WithoutReceiversTheDefaultObjectGoesOutEverySecond)
{
    TaskConsumer machine(MT_GPS_DATA);
    TaskConsumer system(MT_SYSTEM_GPS_DATA);
    Settle();
    for (int second = 0; second < 3; ++second) {
        Clock().Advance(1000);
        const auto m = machine.Next();
        ASSERT_EQ(m.size(), 64u);
        EXPECT_EQ(IPCMessage(m.data(), m.size()).Type(), MT_GPS_DATA);
        {
            // A reader holds the copy's lock: let go before the task needs it.
            GPSDataObjectReader r(m.data());
            EXPECT_TRUE(r.IsCleared());
            EXPECT_EQ(r.GetUpdateRate(), 1);
        }
        const auto s = system.Next();
        ASSERT_EQ(s.size(), 32u);
        EXPECT_EQ(IPCMessage(s.data(), s.size()).Type(), MT_SYSTEM_GPS_DATA);
        SystemGPSDataObjectReader sr(s.data());
        EXPECT_TRUE(sr.IsMachineGPSDataValid());
    }
    Settle();
    EXPECT_TRUE(machine.Empty());
    EXPECT_TRUE(system.Empty());

    gpstest::Consumer reply;
    auto request = IPCMakeMessage<RequestLatestGPSDataMessage>(MT_REQUEST_LATEST_GPS_DATA);
    request.ReplyQueueId = reply.Queue();
    request.RequestedType = MT_GPS_DATA;
    Send(request);
    const auto answer = reply.Next();
    ASSERT_EQ(answer.size(), 64u);
    EXPECT_EQ(IPCMessage(answer.data(), answer.size()).Type(), MT_GPS_DATA);
    EXPECT_TRUE(GPSDataObjectReader(answer.data()).IsCleared());
}

TEST_F(DecodeTask, PortAssignmentAsksForNineteenThousandTwoHundredBaud)
{
    gpstest::Consumer control;
    ASSERT_EQ(MsgQSetName(control.Queue(), "AcRS232ControlQ"), 0);
    RS232PortAssignmentMessage assignment{{MT_RS232_PORT_ASSIGNMENT, 28, 0, 0, 0}, 2, 1};
    Send(assignment);
    std::vector<std::uint8_t> m(64);
    ASSERT_EQ(MsgQReceive(control.Queue(), m.data(), 64, 10000), 48);
    m.resize(48);
    const auto word = [&](std::size_t at) {
        std::uint32_t w;
        std::memcpy(&w, m.data() + at, 4);
        return w;
    };
    EXPECT_EQ(word(0), MT_RS232_PORT_SETTINGS);
    EXPECT_EQ(word(4), 48u);
    EXPECT_EQ(word(12), m_task->GetQueueId());
    EXPECT_EQ(word(16), 0u);
    const std::uint32_t expected[] = {2, 19200, 3, 0, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(word(20 + 4 * i), expected[i]) << "offset " << 20 + 4 * i;
    EXPECT_EQ(std::vector<std::uint8_t>(m.begin() + 44, m.end()), std::vector<std::uint8_t>(4, 0));
    MsgQSetName(control.Queue(), "");

    // A release (flag 0) asks for nothing.
    RS232PortAssignmentMessage release{{MT_RS232_PORT_ASSIGNMENT, 28, 0, 0, 0}, 2, 0};
    Send(release);
    Settle();
    EXPECT_TRUE(control.Empty());
}

// The machine consumers move from the default handler to the serial receiver
// once it has a fix; when it falls silent its last fix is carried forward,
// marked Copied, every 1050 ms for 8 s, then it goes out empty.
TEST_F(DecodeTask, SilentSerialReceiverIsCarriedForwardThenEmpty)
{
    TaskConsumer machine(MT_GPS_DATA);
    TaskConsumer system(MT_SYSTEM_GPS_DATA);
    Settle();
    FeedSerial(1, kCycle);
    const auto first = machine.Next();
    ASSERT_EQ(first.size(), 64u);
    {
        GPSDataObjectReader r(first.data());
        EXPECT_TRUE(r.IsComplete());
        EXPECT_EQ(r.GetCopied(), 0);
    }
    ASSERT_EQ(system.Next().size(), 32u);
    EXPECT_EQ(m_task->GetHighPriorityReceiver(), m_task->GetReceiver(4));

    for (int n = 1; n <= 9; ++n) {
        SCOPED_TRACE(n);
        Clock().Advance(1050);
        const auto m = machine.Next();
        ASSERT_EQ(m.size(), 64u);
        {
            GPSDataObjectReader r(m.data());
            if (n <= 8) {
                EXPECT_EQ(r.GetCopied(), 1);
                EXPECT_TRUE(r.IsComplete());
            } else {
                EXPECT_TRUE(r.IsCleared());
            }
        }
        EXPECT_EQ(PositionOf(m).IsLatLonSet(), n <= 8);
        ASSERT_EQ(system.Next().size(), 32u);
    }
}

// A time-out that falls between the sentences of a fix publishes the last fix
// marked Copied, and the sentences already received stay with their fix: the
// RMC after the time-out completes it with its own position. A receiver that
// sends RMC first has its fix started by the GGA after the RMC and completed
// by the next cycle's RMC; with cycles more than a time-out apart it goes on
// delivering new fixes, none of them the old one again. Fallen silent in the
// middle of a fix, a receiver is carried forward for 8 s as ever, then goes
// out empty.
TEST_F(DecodeTask, AFixInProgressOutlastsATimeOut)
{
    constexpr int kCycles = 5;
    struct Case {
        const char* name;
        const char* order;
        int firstFix;  // the first cycle whose RMC completes a fix
    };
    const Case cases[] = {
        {"GGA first, a time-out before each RMC", "GSR", 0},
        {"RMC first, a time-out between the cycles", "RGS", 1},
    };
    TaskConsumer machine(MT_GPS_DATA);
    Settle();
    // The second receiver follows on the same port once the first has gone
    // out empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cycles and the start of one more, fed up to each RMC and from
        // it, so that a time-out falls before every RMC.
        std::string stream;
        for (int n = 0; n < kCycles; ++n)
            stream += CycleAt(n, c.order);
        stream += CycleAt(kCycles, std::string(c.order).substr(0, std::string(c.order).find('R')));
        std::vector<std::string> pieces;
        for (std::size_t at = 0; at < stream.size();) {
            const std::size_t next = stream.find("$GPRMC", at + 1);
            pieces.push_back(stream.substr(at, next - at));
            at = next == std::string::npos ? stream.size() : next;
        }
        const auto expectAt = [](const std::vector<std::uint8_t>& m, int thousandths, int copied) {
            ASSERT_EQ(m.size(), 64u);
            double latitude = 0.0;
            {
                GPSDataObjectReader r(m.data());
                EXPECT_TRUE(r.IsComplete());
                EXPECT_EQ(r.GetCopied(), copied);
            }
            ASSERT_TRUE(PositionOf(m).GetLatitude(latitude));
            EXPECT_NEAR(((latitude - 48.0) * 60.0 - 7.0) * 1000.0, thousandths, 1e-6);
        };
        int published = -1;
        int rmc = 0;
        for (const std::string& piece : pieces) {
            if (published >= 0) {
                Clock().Advance(1050);
                ASSERT_NO_FATAL_FAILURE(expectAt(machine.Next(), published, 1));
            }
            FeedSerial(1, piece);
            // The whole piece decoded before the clock moves on.
            Settle();
            if (piece.rfind("$GPRMC", 0) != 0)
                continue;
            if (rmc >= c.firstFix) {
                SCOPED_TRACE(rmc);
                ASSERT_NO_FATAL_FAILURE(expectAt(machine.Next(), rmc, 0));
                published = rmc;
            }
            ++rmc;
        }
        ASSERT_EQ(published, kCycles - 1);
        for (int n = 1; n <= 9; ++n) {
            SCOPED_TRACE(n);
            Clock().Advance(1050);
            const auto m = machine.Next();
            if (n <= 8) {
                ASSERT_NO_FATAL_FAILURE(expectAt(m, published, 1));
            } else {
                ASSERT_EQ(m.size(), 64u);
                EXPECT_TRUE(GPSDataObjectReader(m.data()).IsCleared());
            }
        }
        Settle();
        EXPECT_TRUE(machine.Empty());
    }
}

TEST_F(DecodeTask, ConfiguredMachinePicturePlacesTheMachineAndImplementPoints)
{
    TaskConsumer system(MT_SYSTEM_GPS_DATA);
    auto config = IPCMakeMessage<MachineConfigurationMessage>(MT_MACHINE_CONFIGURATION);
    config.Receiver = {100.0, 0.0, 300.0};
    config.Articulation = {0.0, 50.0, 0.0}; // stored with inline 0
    config.Connection = {0.0, 300.0, 0.0};
    config.ConnectionType = 1;
    config.Implements[0].FrontConnection = {0.0, -400.0, 0.0};
    config.Implements[0].FrontEdge = {0.0, -50.0, 0.0};
    config.Implements[0].RearEdge = {0.0, 50.0, 0.0};
    config.Implements[0].RearConnection = {0.0, 100.0, 0.0};
    config.Implements[0].ConnectionType = 0;
    Send(config);
    Settle();
    FeedSerial(1, kCycle);
    const auto m = system.Next();
    ASSERT_EQ(m.size(), 32u);
    SystemGPSDataObjectReader r(m.data());
    ASSERT_TRUE(r.IsMachineGPSDataValid());
    GPSPosition receiver;
    ASSERT_TRUE(GPSDataObjectReader(r.GetMachineGPSDataObject()).GetPosition(receiver, true));
    ASSERT_TRUE(r.GetMachineControlPosition()->IsLatLonSet());
    // 100 cm left of the receiver across a heading of 84.4 degrees.
    EXPECT_NEAR(receiver.GetDistanceTo(*r.GetMachineControlPosition()), 100.0, 1e-3);
    EXPECT_NEAR(receiver.GetHeadingTo(*r.GetMachineControlPosition()), 84.4f - 90.0f + 360.0f, 1e-2);
    EXPECT_NEAR(r.GetMachineControlPosition()->GetDistanceTo(*r.GetMachineConnectionPosition()), 300.0, 1e-3);
    // The implement swings about the hitch: its control point stays 400
    // and its rear edge 450 from it, whatever the predicted angle.
    ASSERT_TRUE(r.GetImplementControlPosition(0)->IsLatLonSet());
    EXPECT_NEAR(r.GetMachineConnectionPosition()->GetDistanceTo(*r.GetImplementControlPosition(0)), 400.0,
                1e-2);
    EXPECT_NEAR(r.GetMachineConnectionPosition()->GetDistanceTo(*r.GetImplementReferencePosition(0)), 450.0,
                1e-2);
    EXPECT_LE(std::abs(r.GetImplementHitchAngle(0)), GPS_HITCH_ANGLE_LIMIT);
}

// The diagnostic stream: the model flag, the yaw-rate cutoff and the eight
// configured points go out as proprietary A frames from the implement-bus
// function's node.
TEST_F(DecodeTask, DiagnosticStreamSendsTheConfigurationOnTheBus)
{
    VirtualCanPeer peer(1);
    auto config = IPCMakeMessage<MachineConfigurationMessage>(MT_MACHINE_CONFIGURATION);
    config.Receiver = {100.0, -25.5, 300.0};
    config.Connection = {0.0, 300.0, 0.0};
    Send(config);
    auto on = IPCMakeMessage<GPSFlagMessage>(MT_IG_CAN_TRACK_ENABLED_STATE);
    on.Value = 1;
    Send(on);
    Settle();
    Passes();
    std::vector<CanWireFrame> frames;
    while (frames.size() < 18) {
        CanWireFrame f;
        ASSERT_TRUE(
            peer.WaitFor([](const CanWireFrame& f) { return (f.id & 0x03FFFF00u) == 0x00EFFE00u; }, &f))
            << frames.size();
        frames.push_back(f);
    }
    for (const auto& f : frames) {
        EXPECT_EQ(f.id, 0x1CEFFE00u | kImplementBusAddress);
        EXPECT_EQ(f.data[0], 0xAD);
        EXPECT_EQ(f.data[1], 0x00);
    }
    const auto value = [](const CanWireFrame& f) {
        return std::uint32_t(f.data[3]) | std::uint32_t(f.data[4]) << 8 | std::uint32_t(f.data[5]) << 16 |
               std::uint32_t(f.data[6]) << 24;
    };
    EXPECT_EQ(frames[0].data[2], 69);
    EXPECT_EQ(value(frames[0]), 0u);
    EXPECT_EQ(frames[1].data[2], 68);
    EXPECT_EQ(value(frames[1]), 50u);
    const int items[] = {1, 2, 6, 7, 11, 12, 16, 17, 21, 22, 26, 27, 41, 42, 46, 47};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(frames[2 + i].data[2], items[i]);
    // Lengths go out as (cm + 10^7) x 100: receiver inline -25.5, lateral 100.
    EXPECT_EQ(value(frames[2]), 999997450u);
    EXPECT_EQ(value(frames[3]), 1000010000u);
    EXPECT_EQ(value(frames[6]), 1000030000u); // connection inline 300
}

// A consumer behind with its updates still reads the copies their messages
// name, under each copy's lock, while the next copy is filled: the serial
// receiver fills the oldest of its copies again for later fixes, the task
// the oldest of the system copies. A copy still at the version its update
// announced must hold that update's fix whole; a copy that moved on is
// cleared or holds one fix whole. ThreadSanitizer sees the writes meet the
// consumer's reads when a copy is filled without the copy's own lock.
class ConsumerBehind : public DecodeTask {
protected:
    // Hands the machine's GPS record of an update, read with the update's
    // own reader (which holds the copy's lock), and whether the copy still
    // stands at the update's version, to the check.
    using Check = std::function<void(bool, const GPSDataObject*)>;
    using Inspect = void (*)(const std::uint8_t*, const Check&);

    void ReadsNoCopyBeingFilled(std::uint32_t type, std::size_t size, Inspect inspect)
    {
        constexpr int kFixes = 60;
        // More than the five copies: the oldest of these updates name
        // copies that are filled again.
        constexpr std::size_t kBehind = 8;
        TaskConsumer consumer(type);
        Settle();
        // The first fix makes the serial receiver the machine's; from then
        // on every fix is one update. Each fix goes out once the update
        // before it is in, as a receiver's fixes come, so the task's queue
        // never overflows and drops one: the next copy is filled while the
        // consumer reads the old ones.
        FeedSerial(1, CycleAt(0));
        std::vector<std::vector<std::uint8_t>> updates{consumer.Next()};
        ASSERT_EQ(updates.front().size(), size);
        std::atomic<std::size_t> received{1};
        std::thread receiver([&] {
            for (int n = 1; n < kFixes; ++n) {
                if (!testsupport::WaitFor([&] { return received.load() >= std::size_t(n); }))
                    return;
                FeedSerial(1, CycleAt(n));
            }
        });
        std::size_t movedOn = 0;
        // Read as the map logging task reads: the fields, whether or not
        // the copy moved on. Answers whether update i's copy still stood at
        // its version.
        const auto read = [&](std::size_t i) {
            bool current = false;
            inspect(updates[i].data(), [&](bool validCopy, const GPSDataObject* record) {
                current = validCopy;
                GPSDataObjectReader machine(record);
                double latitude = 0.0;
                const bool hasLatitude = machine.GetLatitude(latitude);
                const bool complete = machine.IsComplete() && hasLatitude;
                const double thousandths = ((latitude - 48.0) * 60.0 - 7.0) * 1000.0;
                const bool oneFixes = std::abs(thousandths - std::round(thousandths)) < 1e-6 && thousandths > -0.5 &&
                                      thousandths < kFixes - 0.5;
                if (!validCopy) {
                    ++movedOn;
                    // The serial receiver takes the copy's lock for each
                    // sentence, so a copy that moved on may hold the first
                    // sentences of a later fix: never a latitude of this
                    // update's fix or of one before it.
                    const bool laterFixInPart = !complete && !machine.IsCleared() &&
                                                (!hasLatitude || (oneFixes && thousandths > double(i) + 0.5));
                    EXPECT_TRUE(machine.IsCleared() || (complete && oneFixes) || laterFixInPart)
                        << "update " << i << " valid " << std::hex << machine.GetValid() << std::dec << " latitude "
                        << latitude;
                    return;
                }
                EXPECT_TRUE(complete) << "update " << i;
                EXPECT_NEAR(thousandths, double(i), 1e-6) << "update " << i;
            });
            return current;
        };
        while (updates.size() < std::size_t(kFixes)) {
            auto m = consumer.Next();
            if (m.size() != size) {
                received = std::size_t(kFixes);  // the feeder gives up
                receiver.join();
                FAIL() << "no update after " << updates.size();
            }
            updates.push_back(std::move(m));
            received = updates.size();
            const std::size_t last = updates.size() - 1;
            for (std::size_t i = last >= kBehind ? last - kBehind : 0; i <= last; ++i)
                read(i);
        }
        receiver.join();
        EXPECT_GT(movedOn, 0u) << "no update was read after its copy moved on";
        // With no fix after it, the newest update's copy stands.
        EXPECT_TRUE(read(updates.size() - 1));
    }
};

TEST_F(ConsumerBehind, ReadsNoReceiverRecordTheReceiverIsFilling)
{
    ReadsNoCopyBeingFilled(MT_GPS_DATA, 64, [](const std::uint8_t* update, const Check& check) {
        GPSDataObjectReader r(update);
        check(r.IsValidCopy(), r.GetRecord());
    });
}

TEST_F(ConsumerBehind, ReadsNoSystemObjectTheTaskIsFilling)
{
    ReadsNoCopyBeingFilled(MT_SYSTEM_GPS_DATA, 32, [](const std::uint8_t* update, const Check& check) {
        SystemGPSDataObjectReader r(update);
        check(r.IsValidCopy(), r.GetMachineGPSDataObject());
    });
}
