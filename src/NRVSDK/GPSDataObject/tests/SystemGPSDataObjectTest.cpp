/*
 * Exercises GPS records from the writer to the consumer, and the geometry that places machine and
 * implement points around a fix. The first test builds the whole chain of shared memory partition,
 * factory, manager and message queue; the others use local objects. Writers and readers are thin
 * views on an object they are given, so values set through one are checked through another.
 * Expected positions are north and east offsets from the starting fix, in the same unit as the
 * configured offsets.
 */
#include "GPSDataObject/GPSDataObjectFactory.hpp"
#include "GPSDataObject/GPSDataObjectKey.hpp"
#include "GPSDataObject/GPSDataObjectWriter.hpp"
#include "GPSDataObject/SystemGPSDataObjectWriter.hpp"
#include "IPC/IPCDataObjectManager.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/SharedDataRegion.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "PositionSupport.hpp"
#include "TestSupport/PlatformEnvironment.hpp"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Initialising a namespace-scope variable registers the environment before the tests run. The test
// framework takes ownership of the object, so nothing here deletes it.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);

// Fatal assertions need a function returning void, hence the results by reference. A failure
// leaves this helper only: the calling test goes on with north and east as they were.
void NorthEast(const GPSPosition& from, const GPSPosition* to, double& north, double& east)
{
    ASSERT_NE(to, nullptr);
    ASSERT_TRUE(from.GetNorthEastOffsetTo(*to, north, east));
}

} // namespace

// A producer fills the current copy of its five, publishes it, and a consumer
// reads the values on the message it receives; the sixth publication lands in
// the first copy again, cleared first.
TEST(GPSDataObjectPublication, ConsumerReadsWhatTheWriterFilled)
{
    SharedDataRegion region;
    region.SetName("GPSTestRegion");
    // The partition is added before the region is created, and its five blocks match the five
    // copies the manager is asked for below.
    MemoryPartition* partition = region.AddPartition(5, sizeof(GPSDataObject), "GPSTestPart");
    ASSERT_NE(partition, nullptr);
    ASSERT_EQ(region.Create(), SC_SUCCESS);
    GPSDataObjectFactory factory(partition);
    IPCDataObjectManager manager(GPSDataObjectKey(GPSSource::KIND_SERIAL, 1, nullptr), 5, &factory, false);
    ASSERT_EQ(manager.GetCopyCount(), 5);

    // The 64 matches the size of the message received below and of the buffer it is read into.
    const std::uint32_t queue = MsgQCreate(16, 64);
    ASSERT_NE(queue, 0u);
    // The registration ties the queue to the GPS data type; it has to be in place before the first
    // Publish for that record to arrive.
    auto reg = IPCMakeMessage<IPCCommonDataRegistrationMessage>(MT_REGISTER_FOR_COMMON_DATA_UPDATES);
    reg.ConsumerQueueId = queue;
    reg.SubscribedType = MT_GPS_DATA;
    reg.DomainId = std::int32_t(SELF_DOMAIN_ID);
    ASSERT_EQ(manager.AddCommonDataConsumer(IPCMessage(&reg, sizeof(reg))), SC_SUCCESS);

    IPCDataObject* first = manager.GetCurrentObject();
    // One round more than there are copies: rounds 1 to 5 use each copy once, and round 6 must get
    // the first pointer back.
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        auto* record = static_cast<GPSDataObject*>(manager.GetCurrentObject());
        ASSERT_NE(record, nullptr);
        if (n == 6) {
            EXPECT_EQ(record, first);
        }
        {
            // The writer lives in its own block and is gone before the record is published.
            // Cleared must hold in round 6 too, where the copy still carried the values of round
            // 1.
            GPSDataObjectWriter w(record);
            EXPECT_TRUE(w.IsCleared());
            w.SetSource(GPSSource::KIND_SERIAL, 1, nullptr);
            // Latitude and speed change with n, so a message left over from an earlier round would
            // fail the comparisons below. Round 3 writes 48.003 and speed 3.
            w.SetLatitude(48.0 + n * 0.001);
            w.SetLongitude(11.5);
            w.SetCourse(84.4f);
            w.SetSpeed(float(n));
            w.SetValid(GPSValid::SERIAL_COMPLETE);
        }
        ASSERT_EQ(record->Publish(-1, 0, nullptr), SC_SUCCESS);

        // A fresh zeroed buffer per round, so nothing from the previous message can satisfy the
        // checks.
        std::uint8_t message[64] = {};
        ASSERT_EQ(MsgQReceive(queue, message, sizeof(message), 5000), 64);
        IPCMessage received(message, sizeof(message));
        EXPECT_EQ(received.Type(), MT_GPS_DATA);
        EXPECT_EQ(received.Length(), 64u);
        GPSDataObjectReader reader(message);
        EXPECT_TRUE(reader.IsValidCopy());
        EXPECT_TRUE(reader.IsComplete());
        float speed = 0.0f;
        ASSERT_TRUE(reader.GetSpeed(speed, false));
        EXPECT_EQ(speed, float(n));
        GPSPosition p;
        ASSERT_TRUE(reader.GetPosition(p, false));
        double latitude = 0.0;
        p.GetLatitude(latitude);
        // Exact equality is fair here: both sides come from the same expression, and the value
        // must pass through unchanged.
        EXPECT_EQ(latitude, 48.0 + n * 0.001);
    }
    MsgQDelete(queue);
}

TEST(SystemGPSDataObjectWriter, MachinePointsFromTheReceiverOffsets)
{
    SystemGPSDataObject system;
    SystemGPSDataObjectWriter w(&system);
    const GPSPosition receiver = Fix(45.0, 10.0, 0.0f);
    // Computed once, as the cases share one place and differ in heading, on which the degree
    // distances do not depend.
    const DegreeDistances perDegree = DistancesPerDegree(receiver);

    struct Case {
        const char* name;
        float heading;
        GPSOffsetPair receiverOffset;
        GPSOffsetPair connection;
        double controlNorth, controlEast, hitchNorth, hitchEast;
    };
    // Offsets are lateral, positive to the right, then inline, positive rearward. The control
    // point is the fix minus the receiver offset, and the hitch is the control point plus the
    // connection offset. In the second row the receiver sits 100 ahead, so control is at north
    // -100 and the hitch, 300 further back, at -400. In the third, heading east, right is south:
    // control lies 50 north and the hitch 200 west.
    const Case cases[] = {
        {"receiver 100 right, heading north", 0.0f, {100.0, 0.0}, {0.0, 0.0}, 0.0, -100.0, 0.0, -100.0},
        {"receiver 100 ahead, hitch 300 behind", 0.0f, {0.0, -100.0}, {0.0, 300.0}, -100.0, 0.0, -400.0, 0.0},
        {"receiver 50 right, heading east", 90.0f, {50.0, 0.0}, {0.0, 200.0}, 50.0, 0.0, 50.0, -200.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MachineOffsets offsets;
        offsets.Receiver = c.receiverOffset;
        offsets.Connection = c.connection;
        const GPSPosition fix = Fix(45.0, 10.0, c.heading);
        w.ComputeMachinePositions(offsets, fix, perDegree.latitude, perDegree.longitude);
        double north = 0.0;
        double east = 0.0;
        NorthEast(fix, w.GetMachineControlPosition(), north, east);
        EXPECT_NEAR(north, c.controlNorth, 1e-6);
        EXPECT_NEAR(east, c.controlEast, 1e-6);
        // No articulation offset is given, so this point must fall on the control point.
        NorthEast(fix, w.GetMachineArticulationPosition(), north, east);
        EXPECT_NEAR(north, c.controlNorth, 1e-6);
        EXPECT_NEAR(east, c.controlEast, 1e-6);
        NorthEast(fix, w.GetMachineConnectionPosition(), north, east);
        EXPECT_NEAR(north, c.hitchNorth, 1e-6);
        EXPECT_NEAR(east, c.hitchEast, 1e-6);
    }
}

TEST(SystemGPSDataObjectWriter, ImplementPointsFromTheHitch)
{
    SystemGPSDataObject system;
    SystemGPSDataObjectWriter w(&system);
    const GPSPosition hitch = Fix(45.0, 10.0, 0.0f);
    const DegreeDistances perDegree = DistancesPerDegree(hitch);
    ImplementOffsets offsets;
    offsets.FrontConnection = {0.0, -400.0}; // the hitch sits 400 ahead of the control point
    offsets.FrontEdge = {0.0, -50.0};
    offsets.RearEdge = {-300.0, 50.0};
    offsets.RearConnection = {0.0, 100.0};
    // The chain runs backwards from the hitch: the front connection offset is taken off to find
    // the control point, and the other offsets are then added to it.
    w.ComputeImplementPositions(offsets, 1, hitch, 0.0f, perDegree.latitude, perDegree.longitude);

    struct Point {
        const char* name;
        const GPSPosition* p;
        double north, east;
    };
    // Control is 400 behind the hitch. The front edge, 50 ahead of control, lands at -350; the
    // rear edge, 50 behind and 300 to the left, at -450 and east -300; the rear connection, 100
    // behind, at -500.
    const Point points[] = {
        {"control", w.GetImplementControlPosition(1), -400.0, 0.0},
        {"front edge", w.GetImplementFrontEdgePosition(1), -350.0, 0.0},
        {"rear edge", w.GetImplementReferencePosition(1), -450.0, -300.0},
        {"rear connection", w.GetImplementRearConnectionPosition(1), -500.0, 0.0},
    };
    for (const Point& pt : points) {
        SCOPED_TRACE(pt.name);
        double north = 0.0;
        double east = 0.0;
        NorthEast(hitch, pt.p, north, east);
        EXPECT_NEAR(north, pt.north, 1e-6);
        EXPECT_NEAR(east, pt.east, 1e-6);
    }
    // Computing slot 1 must leave its neighbour untouched.
    EXPECT_FALSE(w.GetImplementControlPosition(0)->IsLatLonSet());
}

TEST(SystemGPSDataObject, SlotsPastTheLastAreIgnored)
{
    SystemGPSDataObject system;
    SystemGPSDataObjectWriter w(&system);
    GPSDataObject record;
    GPSDataObjectWriter(&record).SetSpeed(3.0f);
    // Valid slots are 0 to 2. Writing to slot 3 must neither fail loudly nor spill into a real
    // slot, which the loop checks.
    w.SetImplementGPSData(record, 3);
    w.SetImplementControlPosition(Fix(45.0, 10.0, 0.0f), 3);
    for (std::uint32_t slot = 0; slot < 3; ++slot) {
        EXPECT_FALSE(w.IsImplementGPSDataValid(slot));
        EXPECT_FALSE(w.GetImplementControlPosition(slot)->IsLatLonSet());
    }
    // Getters answer null past the last slot, so callers with an unchecked index must test the
    // pointer.
    EXPECT_EQ(w.GetImplementGPSDataObject(3), nullptr);
    EXPECT_EQ(w.GetImplementControlPosition(3), nullptr);

    // The same record is accepted in the last real slot, which shows that the slot number, not the
    // record, made the first attempt a no-op.
    w.SetImplementGPSData(record, 2);
    EXPECT_TRUE(w.IsImplementGPSDataValid(2));
    float speed = 0.0f;
    EXPECT_TRUE(GPSDataObjectReader(w.GetImplementGPSDataObject(2)).GetSpeed(speed, false));
    EXPECT_EQ(speed, 3.0f);
}

// A consumer's private copy of a picture: the records inside are marked as
// carried forward, so nobody mistakes them for a fresh fix.
TEST(SystemGPSDataObject, CopyFromAnUpdateMessageMarksRecordsCopied)
{
    SystemGPSDataObject system;
    {
        SystemGPSDataObjectWriter w(&system);
        GPSDataObject record;
        GPSDataObjectWriter rw(&record);
        rw.SetLatitude(45.0);
        rw.SetLongitude(10.0);
        rw.SetValid(GPSValid::SERIAL_COMPLETE);
        w.SetMachineGPSData(record);
        w.SetMachineControlPosition(Fix(45.0, 10.0, 5.0f));
        w.SetImplementGPSData(record, 0);
    }
    // The copy is built from the message bytes alone, the way a consumer would get it.
    SystemGPSDataObject copy(system.UpdateMessageBytes());
    SystemGPSDataObjectReader r(&copy);
    ASSERT_TRUE(r.IsMachineGPSDataValid());
    EXPECT_TRUE(r.IsImplementGPSDataValid(0));
    EXPECT_FALSE(r.IsImplementGPSDataValid(1));
    GPSDataObjectReader machine(r.GetMachineGPSDataObject());
    EXPECT_EQ(machine.GetCopied(), 1);
    // The mask is compared as a whole, so the copy may neither lose nor add a bit. It holds the
    // bits for the two coordinates as well as the one passed to SetValid afterwards.
    EXPECT_EQ(machine.GetValid(),
              GPSValid::CLEARED | GPSValid::SERIAL_COMPLETE | GPSValid::LATITUDE | GPSValid::LONGITUDE);
    float heading = 0.0f;
    ASSERT_TRUE(r.GetMachineControlPosition()->GetHeading(heading));
    EXPECT_EQ(heading, 5.0f);
}
