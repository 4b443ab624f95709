// The section cycle of the section control task on a stepped clock: fixes
// built here go through the task's GPS update as the decode task publishes
// them, and what the task sends is read from queues of the names it sends to.
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <GeographicLib/Geodesic.hpp>
#include <gtest/gtest.h>

#include "BoomSectionControl/BSCBitMap.hpp"
#include "BoomSectionControl/BSCTask.hpp"
#include "BoomSectionControl/BndSpatialInterface.hpp"
#include "BoundaryRecording/BR_BoundaryCollection.hpp"
#include "BoundaryRecording/BoundaryCollectionHandle.hpp"
#include "BscTestSupport.hpp"
#include "FDSRDataObjects/FDSRMeter.hpp"
#include "GPSDataObject/GPSDataObject.hpp"
#include "GPSDataObject/GPSDataObjectWriter.hpp"
#include "GPSDataObject/SystemGPSDataObject.hpp"
#include "GPSDataObject/SystemGPSDataObjectWriter.hpp"
#include "IPC/IPCDataObject.hpp"
#include "IPC/IPCMessage.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "RecordingSource/RecordingSourceMessages.hpp"
#include "SpatialLibrary/IPoint.hpp"
#include "SpatialLibrary/LocalProjection.hpp"
#include "SpatialLibrary/SpatialLibraryManager.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr double kStartLatitude = 45.0;
constexpr double kStartLongitude = -93.0;
constexpr double kStartInGrid = 316416.0;
constexpr double kMphToKmh = 1.0 / 0.621;
constexpr std::uint32_t kMeterId = 9;

// The task with what the cycle works on in reach, set up as the step state
// machine leaves it running: a start point, a field without boundaries, an
// empty coverage and a sprayer of three 120 in sections on one meter, left to
// right, automatic control on with look-ahead times of 1.0 s on and 0.5 s off.
class CycleTask : public BSCTask {
public:
    using BSCTask::m_accelerationFilter;
    using BSCTask::m_available;
    using BSCTask::m_diagnostics;
    using BSCTask::m_headingFilter;
    using BSCTask::m_recordingState;
    using BSCTask::m_settings;
    using BSCTask::m_speedFilter;
    using BSCTask::m_straightLineHeading;
    using BSCTask::m_turnRadius;
    using BSCTask::m_yawRateFilter;

    CycleTask(std::uint32_t timerQueue, BoundaryCollectionHandle* holder)
    {
        BSCSetGroupCounts();
        m_localProjection = std::make_unique<LocalProjection>(kStartLatitude, "in");
        SpatialLibraryManager* library = SpatialLibraryManager::GetInstance();
        library->CreatePoint(0.0, 0.0, m_localProjection.get(), m_gridOrigin);
        library->CreatePoint(0.0, 0.0, m_localProjection.get(), m_currentLocal);
        library->CreatePoint(0.0, 0.0, &m_geographicProjection, m_currentGeographic);
        double x = 0.0;
        double y = 0.0;
        m_localProjection->FromGeographic(kStartLongitude, kStartLatitude, x, y);
        m_gridOrigin->SetXY(x - kStartInGrid, y - kStartInGrid);
        m_boundaryInterface = std::make_unique<BndSpatialInterface>();
        m_bitMap = std::make_unique<BSCBitMap>();
        m_model = std::make_unique<BSCDataObject>();
        m_boundaryHolder = holder;
        m_gpsLossTimer.SetOwnerQueue(timerQueue);
        m_stepTimer.SetOwnerQueue(timerQueue);
        m_settings.lookAheadOnTime.SetValueWithUnitId(kTimeTag, "sec", 1.0);
        m_settings.lookAheadOffTime.SetValueWithUnitId(kTimeTag, "sec", 0.5);
        m_state = BSC_STATE_RUNNING;
        UseSprayer(3, {-120.0, 0.0, 120.0});
        // Control is on, as the operator switched it on, and the pages know.
        m_settings.controlMode = 1;
        m_settings.equipmentCapable = 1;
        SendAvailability(1, 1);
    }
    ~CycleTask() override { m_model->meters.clear(); }

    // A sprayer of the equipment type with 120 in sections at the locations.
    void UseSprayer(std::uint32_t equipmentType, const std::vector<double>& locations)
    {
        DeleteSections();
        m_model->Clear();
        m_meter.MeterId = kMeterId;
        m_meter.SectionIds.clear();
        for (std::size_t i = 0; i < locations.size(); ++i) {
            auto* section = new BscSection;
            section->sectionId = static_cast<std::uint32_t>(i + 1);
            section->location = locations[i];
            section->width = 120.0;
            m_model->AddSection(section);
            m_meter.SectionIds.push_back(section->sectionId);
        }
        m_model->meters = {&m_meter};
        m_model->equipmentType = equipmentType;
        m_model->minimumSpeed = equipmentType == 5 || equipmentType == 7 || equipmentType == 12 ? 0.0 : 0.5;
        m_model->resendPeriod = equipmentType == 7 || equipmentType == 12 || equipmentType == 13 ? 980 : 180;
        m_model->valid = 1;
        m_available = 1;
        m_firstPosition = true;
    }
    BscSection& Section(std::size_t i) const { return *m_model->sections.at(i); }
    // A grid position in the task's projection, as longitude and latitude.
    void ToGeographic(double gridX, double gridY, double& longitude, double& latitude) const
    {
        m_localProjection->ToGeographic(gridX + m_gridOrigin->GetX(), gridY + m_gridOrigin->GetY(), longitude,
                                        latitude);
    }
    void SetState(std::uint32_t state) { m_state = state; }
    void SetRecording(std::uint32_t state, std::uint32_t side)
    {
        std::memcpy(m_recordingState.data() + 20, &state, 4);
        std::memcpy(m_recordingState.data() + 24, &side, 4);
    }

    static constexpr std::uint32_t kTimeTag = 72;
    FDSRMeter m_meter;
};

// One message a queue got, with the stepped clock when it was taken.
struct Sent {
    std::uint32_t at;
    std::vector<std::uint8_t> bytes;
    std::uint32_t Word(std::size_t at) const
    {
        std::uint32_t w = 0;
        std::memcpy(&w, bytes.data() + at, 4);
        return w;
    }
};

// The machine as a fix describes it: where (grid inches), which way it faces
// (compass degrees), how fast and in which gear.
struct Fix {
    double x = kStartInGrid;
    double y = kStartInGrid;
    float heading = 90.0f;
    double mph = 10.0;
    bool reverse = false;
    bool position = true;
};

class SectionCycle : public ::testing::Test {
protected:
    void SetUp() override
    {
        BSC_DebugHistory().ResetAndStart();
        m_commands.clear();
        m_items.clear();
        m_implementQueue = Named("FdImplementInterfacesQ");
        m_uiQueue = Named("UIKX3Task");
        m_mbcQueue = Named("FdMapBasedControlQ");
        m_timerQueue = MsgQCreate(16, 64);
        m_collection.CreateLayer(&m_geographic);
        m_task = std::make_unique<CycleTask>(m_timerQueue, &m_holder);
        Drain(m_uiQueue);
    }
    void TearDown() override
    {
        m_task.reset();
        for (std::uint32_t q : {m_implementQueue, m_uiQueue, m_mbcQueue, m_timerQueue})
            MsgQDelete(q);
    }
    static std::uint32_t Named(const char* name)
    {
        const std::uint32_t q = MsgQCreate(512, 255);
        MsgQSetName(q, name);
        return q;
    }
    static std::uint32_t Now() { return testsupport::SteppedTimerClock().NowMs(); }

    // The fix goes to the task as the decode task's update; then the clock
    // moves on, and the timers that fell due are handed to the task as its
    // loop would.
    void Drive(const Fix& fix, std::uint32_t stepMs = 100)
    {
        double longitude = 0.0;
        double latitude = 0.0;
        if (fix.position)
            m_task->ToGeographic(fix.x, fix.y, longitude, latitude);
        DriveAt(latitude, longitude, fix, stepMs);
    }
    // A fix where the ellipsoid puts it (0, 0 for none).
    void DriveAt(double latitude, double longitude, const Fix& fix, std::uint32_t stepMs = 100)
    {
        GPSDataObject record;
        GPSPosition reference;
        {
            GPSDataObjectWriter w(&record);
            if (fix.position) {
                w.SetLatitude(latitude);
                w.SetLongitude(longitude);
                w.SetCourse(fix.heading);
                reference.SetLatitude(latitude);
                reference.SetLongitude(longitude);
                reference.SetHeading(fix.heading);
            }
            w.SetSpeed(static_cast<float>(fix.mph * kMphToKmh));
            w.SetValid(w.GetValid() | GPSValid::NMEA_GGA);
            w.SetIntGear(fix.reverse ? GPS_DIRECTION_REVERSE : GPS_DIRECTION_FORWARD);
        }
        {
            SystemGPSDataObjectWriter w(&m_system);
            w.SetMachineGPSData(record);
            w.SetImplementReferencePosition(reference, 0);
        }
        auto update = IPCMakeMessage<IPCDataObjectUpdateMessage>(MT_SYSTEM_GPS_DATA);
        update.DataObject = &m_system;
        m_task->ProcessMessage(IPCMessage(&update, sizeof update));
        Take();
        Step(stepMs);
    }
    // Straight east along the row of the start point, a fix every 100 ms.
    void DriveEast(int fixes, double& x, double mph = 10.0)
    {
        for (int i = 0; i < fixes; ++i) {
            Drive({.x = x, .heading = 90.0f, .mph = mph});
            x += mph * 17.6;  // inches in 100 ms
        }
    }
    void Step(std::uint32_t ms)
    {
        testsupport::SteppedTimerClock().Advance(ms);
        std::uint8_t message[64];
        for (int n; (n = MsgQReceive(m_timerQueue, message, sizeof message, 0)) > 0;) {
            m_task->ProcessMessage(IPCMessage(message, static_cast<std::size_t>(n)));
            Take();
        }
    }
    // The task's 200 ms step, as its timer would deliver it.
    void StepMessage()
    {
        std::uint8_t message[24] = {};
        const IPCMessageHeader header{MT_TIMER_EXPIRED, sizeof message, Now(), 0, 0};
        std::memcpy(message, &header, sizeof header);
        const std::uint32_t id = BSCTask::STEP_TIMER_ID;
        std::memcpy(message + 20, &id, 4);
        m_task->ProcessMessage(IPCMessage(message, sizeof message));
        Take();
    }
    // What the task sent meanwhile, stamped with the clock.
    void Take()
    {
        for (auto [queue, into] : {std::pair{m_implementQueue, &m_commands}, std::pair{m_uiQueue, &m_items}}) {
            std::uint8_t message[256];
            for (int n; (n = MsgQReceive(queue, message, sizeof message, 0)) > 0;)
                into->push_back({Now(), std::vector<std::uint8_t>(message, message + n)});
        }
    }
    static void Drain(std::uint32_t queue)
    {
        std::uint8_t message[256];
        while (MsgQReceive(queue, message, sizeof message, 0) > 0) {
        }
    }
    // The section commands taken, each as its state bytes ("110").
    std::vector<std::string> Commands() const
    {
        std::vector<std::string> out;
        for (const Sent& s : m_commands)
            if (s.Word(0) == MT_BSC_SECTION_COMMAND) {
                std::string states;
                for (std::uint8_t i = 0; i < s.bytes.at(BSC_COMMAND_COUNT_AT); ++i)
                    states += char('0' + s.bytes.at(BSC_COMMAND_STATES_AT + i));
                out.push_back(states);
            }
        return out;
    }
    // The user interface items of a kind, each as its byte at 32.
    std::vector<int> Items(std::uint32_t kind) const
    {
        std::vector<int> out;
        for (const Sent& s : m_items)
            if (s.Word(0) == MT_BSC_UI_UPDATE && s.Word(BSC_UI_KIND_AT) == kind)
                out.push_back(s.bytes.at(BSC_UI_VALUE_AT));
        return out;
    }
    std::string Commanded() const
    {
        std::string out;
        for (std::size_t i = 0; i < 3; ++i)
            out += char('0' + m_task->Section(i).commanded);
        return out;
    }

    GeographicProjection m_geographic;
    BR_BoundaryCollection m_collection;
    BoundaryCollectionHandle m_holder{&m_collection};
    SystemGPSDataObject m_system;
    std::unique_ptr<CycleTask> m_task;
    std::uint32_t m_implementQueue = 0;
    std::uint32_t m_uiQueue = 0;
    std::uint32_t m_mbcQueue = 0;
    std::uint32_t m_timerQueue = 0;
    std::vector<Sent> m_commands;
    std::vector<Sent> m_items;
};

} // namespace

namespace {

// Standing still (not above 0.5 mph) the heading, yaw rate and radius keep
// what driving gave them, the acceleration is forgotten and the look-ahead
// times are the settings; the sprayer's sections (minimum speed 0.5 mph) are
// all decided off, a spreader's (minimum speed 0) still on uncovered ground.
TEST_F(SectionCycle, StandingStill)
{
    struct Case {
        std::uint32_t equipmentType;
        const char* commandedWhileStanding;
    };
    for (const Case c : {Case{3, "000"}, Case{5, "111"}}) {
        SCOPED_TRACE(c.equipmentType);
        TearDown();
        SetUp();
        m_task->UseSprayer(c.equipmentType, {-120.0, 0.0, 120.0});
        double x = kStartInGrid;
        // Accelerating while turning gently to the left.
        for (int i = 0; i < 10; ++i) {
            Drive({.x = x, .y = kStartInGrid, .heading = 90.0f - i, .mph = 5.0 + i * 0.2});
            x += 100.0;
        }
        EXPECT_EQ(Commanded(), "111");
        EXPECT_EQ(m_task->m_accelerationFilter.GetCount(), 3u);
        EXPECT_LT(m_task->m_turnRadius, 500.0);
        // Once the speed's average is down too, nothing moves the motion.
        for (int i = 0; i < 3; ++i)
            Drive({.x = x, .y = kStartInGrid, .heading = 81.0f, .mph = 0.0});
        EXPECT_EQ(m_task->m_accelerationFilter.GetCount(), 0u);
        const double heading = m_task->m_headingFilter.Average();
        const double yaw = m_task->m_yawRateFilter.Average();
        const double radius = m_task->m_turnRadius;
        for (int i = 0; i < 3; ++i)
            Drive({.x = x, .y = kStartInGrid, .heading = 45.0f, .mph = 0.4});
        EXPECT_DOUBLE_EQ(m_task->m_headingFilter.Average(), heading);
        EXPECT_DOUBLE_EQ(m_task->m_yawRateFilter.Average(), yaw);
        EXPECT_DOUBLE_EQ(m_task->m_turnRadius, radius);
        EXPECT_EQ(m_task->m_accelerationFilter.GetCount(), 0u);
        EXPECT_DOUBLE_EQ(m_task->GetLookAheadOnTime(), 1.0 + 0.2);
        EXPECT_DOUBLE_EQ(m_task->GetLookAheadOffTime(), 0.5);
        EXPECT_EQ(Commanded(), c.commandedWhileStanding);
    }
}

// At a steady 10 mph straight on, a section that is off looks 1.2 s ahead
// (its on time and the valve's 0.2 s): 10 x 1.2 x 63360 / 3600 = 211.2 in;
// one that applies looks its off time ahead, 0.5 s: 88 in.
TEST_F(SectionCycle, StraightAtTenMilesAnHour)
{
    m_task->UseSprayer(3, {-120.0, 0.0, 120.0});
    double x = kStartInGrid;
    DriveEast(5, x);
    m_task->Section(2).applying = 1;
    DriveEast(1, x);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const BscSection& s = m_task->Section(i);
        const double ahead = i == 2 ? 88.0 : 211.2;
        EXPECT_NEAR(s.lookAheadLeft.x - s.currentLeft.x, ahead, 1e-4);
        EXPECT_NEAR(s.lookAheadRight.x - s.currentRight.x, ahead, 1e-4);
        EXPECT_NEAR(s.lookAheadLeft.y - s.currentLeft.y, 0.0, 1e-6);
    }
    // Facing east, the machine's right is south: the first section's left
    // end is the northernmost, 180 in north of the machine.
    EXPECT_NEAR(m_task->Section(0).currentLeft.y, kStartInGrid + 180.0, 1e-6);
    EXPECT_NEAR(m_task->Section(2).currentRight.y, kStartInGrid - 180.0, 1e-6);
}

// Acceleration samples (mph per second) are held to 5 in magnitude; none is
// taken without time between two fixes, and standing still empties the filter.
TEST_F(SectionCycle, AccelerationSamples)
{
    struct Case {
        const char* name;
        double from;
        double to;
        std::int32_t elapsedMs;
        std::uint32_t result;
        std::vector<double> samples;
    };
    const Case cases[] = {
        {"slowing at 7", 10.0, 9.3, 100, 0, {-5.0}},
        {"speeding up at 7", 10.0, 10.7, 100, 0, {5.0}},
        {"slowing at 3", 10.0, 9.7, 100, 0, {-3.0}},
        {"no time between", 10.0, 9.0, 0, 0, {}},
        {"standing", 10.0, 0.5, 100, 81, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_task->m_accelerationFilter.Clear();
        m_task->UpdateAcceleration(c.from, 100);
        m_task->m_accelerationFilter.Clear();
        EXPECT_EQ(m_task->UpdateAcceleration(c.to, c.elapsedMs), c.result);
        ASSERT_EQ(m_task->m_accelerationFilter.GetCount(), c.samples.size());
        for (std::uint32_t i = 0; i < c.samples.size(); ++i) {
            double sample = 0.0;
            m_task->m_accelerationFilter.GetAt(i, sample);
            EXPECT_NEAR(sample, c.samples[i], 1e-9);
        }
    }
}

// An end that would lie outside the grid is not stored: the section keeps
// the end it had, and the task says when a point left the grid and when one
// came back.
TEST_F(SectionCycle, ALineAcrossTheGridEdgeKeepsItsOldEnd)
{
    m_task->UseSprayer(3, {0.0});
    // Facing north, the section's right end 60 in east of the machine.
    const double inside = BSC_LARGEST_COORDINATE - 100.0;
    Drive({.x = inside, .heading = 0.0f});
    const BscPoint right = m_task->Section(0).currentRight;
    EXPECT_NEAR(right.x, inside + 60.0, 1e-6);
    Drive({.x = BSC_LARGEST_COORDINATE - 30.0, .y = kStartInGrid + 200.0, .heading = 0.0f});
    const BscSection& s = m_task->Section(0);
    EXPECT_NEAR(s.currentLeft.x, BSC_LARGEST_COORDINATE - 90.0, 1e-6);
    EXPECT_NEAR(s.currentLeft.y, kStartInGrid + 200.0, 1e-6);
    EXPECT_EQ(s.currentRight.x, right.x);
    EXPECT_EQ(s.currentRight.y, right.y);
    Drive({.x = inside, .y = kStartInGrid + 400.0, .heading = 0.0f});
    EXPECT_NEAR(m_task->Section(0).currentRight.y, kStartInGrid + 400.0, 1e-6);
    const std::string history = bsctest::History();
    EXPECT_NE(history.find("BSC: Position outside maximum boundary."), std::string::npos) << history;
    EXPECT_NE(history.find("BSC: Position back inside maximum boundary."), std::string::npos) << history;
}

// 290000 in from the start point the page is warned once; beyond 300960 in
// automatic control goes off, the page is told (warning 2, control state 0)
// and nothing more is judged; switched on again, the next fix says the
// warning again even when it has not changed.
TEST_F(SectionCycle, DistanceFromTheStartPoint)
{
    Drive({.x = kStartInGrid + 290000.0});
    Drive({.x = kStartInGrid + 290100.0});
    EXPECT_EQ(Items(BSC_ITEM_DISTANCE_WARNING), (std::vector<int>{1}));
    Drive({.x = kStartInGrid + 301000.0});
    EXPECT_EQ(m_task->m_settings.controlMode, 0);
    EXPECT_EQ(Items(BSC_ITEM_DISTANCE_WARNING), (std::vector<int>{1, 2}));
    EXPECT_EQ(Items(BSC_ITEM_SECTION_CONTROL_STATE), (std::vector<int>{0}));
    EXPECT_TRUE(bsctest::History().find("BSC: Too far from field. disFromFieldCenter: 301000.00") !=
                std::string::npos)
        << bsctest::History();
    Drive({.x = kStartInGrid + 290000.0});
    Drive({.x = kStartInGrid + 301100.0});
    EXPECT_EQ(Items(BSC_ITEM_DISTANCE_WARNING), (std::vector<int>{1, 2}));
    m_task->SetSectionControlOn(1);
    Drive({.x = kStartInGrid + 301200.0});
    EXPECT_EQ(Items(BSC_ITEM_DISTANCE_WARNING), (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(m_task->m_settings.controlMode, 0);
    m_task->SetSectionControlOn(1);
    Drive({.x = kStartInGrid + 1000.0});
    EXPECT_EQ(Items(BSC_ITEM_DISTANCE_WARNING), (std::vector<int>{1, 2, 2, 0}));
    EXPECT_EQ(m_task->m_settings.controlMode, 1);
}

// Backing up, the fix faces the way the machine faces and its travel is the
// other way: sections stay where the machine's right and left are, and the
// look-ahead lines lie behind it, where it goes.
TEST_F(SectionCycle, ReverseKeepsPositiveLocationsOnTheMachinesRight)
{
    m_task->UseSprayer(3, {-120.0, 0.0, 120.0});
    double y = kStartInGrid;
    for (int i = 0; i < 5; ++i) {
        Drive({.x = kStartInGrid, .y = y, .heading = 0.0f, .mph = 3.0, .reverse = true});
        y -= 3.0 * 17.6;
    }
    const BscSection& right = m_task->Section(2);
    const BscSection& left = m_task->Section(0);
    EXPECT_NEAR(right.currentRight.x, kStartInGrid + 180.0, 1e-6);
    EXPECT_NEAR(left.currentLeft.x, kStartInGrid - 180.0, 1e-6);
    EXPECT_LT(right.lookAheadRight.y, right.currentRight.y - 12.0);
    EXPECT_NEAR(right.lookAheadRight.x, kStartInGrid + 180.0, 1e-6);
}

// Turning, a section looks ahead along the chord of the arc it drives in its
// look-ahead time; its line turns with the machine, but never more than
// 3.5 rad away from the heading of the last straight line.
TEST_F(SectionCycle, ATurnLooksAlongTheChord)
{
    m_task->UseSprayer(3, {0.0});
    // A steady left turn of 10 degrees a second at 10 mph: a radius of
    // 176 in/s over 0.17453 rad/s.
    double heading = 90.0;
    double x = kStartInGrid;
    double y = kStartInGrid;
    const double radius = 176.0 / (10.0 * M_PI / 180.0);
    for (int i = 0; i < 10; ++i) {
        Drive({.x = x, .y = y, .heading = static_cast<float>(heading)});
        const double a = (90.0 - heading) * M_PI / 180.0;
        x += 17.6 * std::cos(a + 0.5 * M_PI / 180.0);
        y += 17.6 * std::sin(a + 0.5 * M_PI / 180.0);
        heading -= 1.0;
    }
    EXPECT_NEAR(m_task->m_turnRadius * 12.0, radius, radius * 1e-3);
    const BscSection& s = m_task->Section(0);
    // The filter holds the last three headings: their middle one.
    const double mathHeading = (90.0 - (heading + 2.0)) * M_PI / 180.0;
    const double turn = 1.2 * 10.0 * M_PI / 180.0;
    const double chord = 2.0 * radius * std::sin(turn / 2.0);
    const double cx = (s.currentLeft.x + s.currentRight.x) / 2.0;
    const double cy = (s.currentLeft.y + s.currentRight.y) / 2.0;
    const double lx = (s.lookAheadLeft.x + s.lookAheadRight.x) / 2.0;
    const double ly = (s.lookAheadLeft.y + s.lookAheadRight.y) / 2.0;
    EXPECT_NEAR(std::hypot(lx - cx, ly - cy), chord, chord * 2e-3);
    EXPECT_NEAR(std::atan2(ly - cy, lx - cx), mathHeading + turn / 2.0, 2e-3);
    // The look-ahead line is square to where the machine will head.
    EXPECT_NEAR(std::atan2(s.lookAheadRight.y - s.lookAheadLeft.y, s.lookAheadRight.x - s.lookAheadLeft.x),
                mathHeading + turn - M_PI / 2.0, 2e-3);

    struct Case {
        const char* name;
        double heading;      // radians, the filter's average
        double straight;     // the last straight line's heading
        double expectedEnd;  // the end heading the line is square to
    };
    const double yawTurn = 1.2 * 90.0 * M_PI / 180.0;  // 90 degrees a second
    const Case cases[] = {
        {"within the limit", 1.0, 0.0, 1.0 + yawTurn},
        {"held at the limit", 3.0, 0.0, 3.5},
        {"beyond the limit", 3.6, 0.0, 3.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (MovingAverage* f : {&m_task->m_headingFilter, &m_task->m_yawRateFilter})
            f->Clear();
        m_task->m_headingFilter.Add(c.heading * 180.0 / M_PI);
        m_task->m_yawRateFilter.Add(90.0);
        m_task->m_turnRadius = 100.0;
        m_task->m_straightLineHeading = c.straight;
        double dx = 0.0, dy = 0.0, angle = 0.0;
        m_task->CalculateLookAheadOffset(1.2, GPS_DIRECTION_FORWARD, dx, dy, angle);
        EXPECT_NEAR(angle, c.expectedEnd - M_PI / 2.0, 1e-9);
        EXPECT_NEAR(std::hypot(dx, dy), std::fabs(24.0 * 100.0 * std::sin(yawTurn / 2.0)), 1e-9);
    }
}

// While a boundary is recorded on the left (side 0) the first section's left
// end reaches 28.779024 in further out; on the right (side 2) the last
// section's right end.
TEST_F(SectionCycle, RecordingABoundaryExtendsTheEdgeSection)
{
    struct Case {
        std::uint32_t side;
        std::size_t section;
        bool left;
        double north;  // where the end moves to, facing east
    };
    for (const Case c : {Case{0, 0, true, 180.0 + 28.779024}, Case{2, 2, false, -180.0 - 28.779024}}) {
        SCOPED_TRACE(c.side);
        TearDown();
        SetUp();
        m_task->SetRecording(2, c.side);
        double x = kStartInGrid;
        DriveEast(3, x);
        const BscSection& s = m_task->Section(c.section);
        const BscPoint& end = c.left ? s.currentLeft : s.currentRight;
        EXPECT_NEAR(end.y, kStartInGrid + c.north, 1e-6);
        // The boom's other edge stays where it is.
        const BscSection& other = m_task->Section(2 - c.section);
        EXPECT_NEAR((c.left ? other.currentRight : other.currentLeft).y, kStartInGrid + (c.left ? -180.0 : 180.0),
                    1e-6);
    }
}

// A change of a section's state goes out with the fix that made it; without
// one the last commands are repeated once the resend period (180 ms, 980 ms
// for equipment types 7, 12 and 13) has passed since the last send.
TEST_F(SectionCycle, CommandsGoOutOnAChangeAndAgainEveryResendPeriod)
{
    struct Case {
        std::uint32_t equipmentType;
        std::uint32_t periodMs;
    };
    for (const Case c : {Case{3, 180}, Case{7, 980}}) {
        SCOPED_TRACE(c.equipmentType);
        TearDown();
        SetUp();
        m_task->UseSprayer(c.equipmentType, {-120.0, 0.0, 120.0});
        double x = kStartInGrid;
        // Fixes every 20 ms, so that the resend falls on a fix.
        for (int i = 0; i < 150; ++i) {
            Drive({.x = x}, 20);
            x += 3.52;
            if (i == 100)
                m_task->Section(1).enabled = 0;
        }
        std::vector<std::uint32_t> times;
        for (const Sent& s : m_commands)
            if (s.Word(0) == MT_BSC_SECTION_COMMAND)
                times.push_back(s.at);
        ASSERT_GE(times.size(), 3u);
        const std::vector<std::string> commands = Commands();
        const auto change = std::find(commands.begin(), commands.end(), "101") - commands.begin();
        ASSERT_LT(change, static_cast<long>(commands.size()));
        for (std::size_t i = 1; i < times.size(); ++i) {
            SCOPED_TRACE(i);
            if (static_cast<long>(i) == change) {
                EXPECT_LT(times[i] - times[i - 1], c.periodMs) << "a change waits for nothing";
            } else {
                EXPECT_EQ(times[i] - times[i - 1], c.periodMs);
            }
            EXPECT_EQ(commands[i], static_cast<long>(i) < change ? "111" : "101");
        }
        // The command: equipment, meter, count, control mode, states.
        const Sent& last = m_commands.back();
        EXPECT_EQ(last.bytes.size(), BSC_SECTION_COMMAND_SIZE);
        EXPECT_EQ(last.Word(BSC_COMMAND_METER_AT), kMeterId);
        EXPECT_EQ(last.bytes[BSC_COMMAND_COUNT_AT], 3);
        EXPECT_EQ(last.bytes[BSC_COMMAND_MODE_AT], 1);
    }
}

// Without a usable fix for less than 3 s nothing is decided or marked, but
// the commands are still repeated; after 3 s none goes out, and the next
// step suspends the task, which holds every section off. The first usable fix
// ends the loss.
TEST_F(SectionCycle, MissingFixesThenLostThenBack)
{
    for (std::size_t i = 0; i < 3; ++i)
        m_task->Section(i).applying = 1;
    double x = kStartInGrid;
    DriveEast(10, x);
    ASSERT_EQ(Commanded(), "111");
    ASSERT_FALSE(m_task->GetBitMap()->IsEmpty());
    m_task->GetBitMap()->ClearBitMap();
    // Judged, the section would go off.
    m_task->Section(1).enabled = 0;
    m_commands.clear();
    const std::uint32_t lostAt = Now();
    for (int i = 0; i < 29; ++i)
        Drive({.position = false});
    EXPECT_EQ(m_task->GetGPSLossState(), BSC_GPS_MISSING);
    EXPECT_EQ(Commanded(), "111");
    EXPECT_TRUE(m_task->GetBitMap()->IsEmpty()) << "nothing is marked without a fix";
    // A fix every 100 ms: the 180 ms period passes every other fix.
    const std::vector<std::string> repeats = Commands();
    EXPECT_GE(repeats.size(), 14u);
    EXPECT_EQ(std::count(repeats.begin(), repeats.end(), "111"), static_cast<long>(repeats.size()));
    Drive({.position = false});
    Drive({.position = false});
    EXPECT_EQ(m_task->GetGPSLossState(), BSC_GPS_LOST);
    EXPECT_GE(Now() - lostAt, 3000u);
    const std::size_t repeated = Commands().size();
    for (int i = 0; i < 10; ++i)
        Drive({.position = false});
    StepMessage();
    EXPECT_EQ(m_task->GetTaskState(), BSC_STATE_SUSPENDED);
    EXPECT_EQ(Commanded(), "000");
    EXPECT_EQ(Commands().size(), repeated) << "no commands once the fix is lost";
    Drive({.x = x});
    EXPECT_EQ(m_task->GetGPSLossState(), BSC_GPS_FINE);
    StepMessage();
    EXPECT_EQ(m_task->GetTaskState(), BSC_STATE_RUNNING);
}

// Suspended, every section is held off and the commands say so every resend
// period; with the no-GPS-documentation flag set the running task sends
// nothing, whatever it decides.
TEST_F(SectionCycle, SuspendedAllOffAndTheNoGPSDocumentationFlagStopsSends)
{
    double x = kStartInGrid;
    DriveEast(5, x);
    ASSERT_EQ(Commanded(), "111");
    m_task->SetState(BSC_STATE_SUSPENDED);
    m_commands.clear();
    for (int i = 0; i < 10; ++i) {
        m_task->SuspendSections();
        Take();
        Step(100);
    }
    EXPECT_EQ(Commanded(), "000");
    const std::vector<std::string> commands = Commands();
    EXPECT_GE(commands.size(), 4u);
    EXPECT_LE(commands.size(), 5u);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "000"), static_cast<long>(commands.size()));

    m_task->SetState(BSC_STATE_RUNNING);
    // The recording source says the documentation goes on without GPS.
    auto flag = IPCMakeMessage<IPCUInt8Message>(MT_NO_GPS_DOCUMENTATION);
    flag.Value = 1;
    m_task->ProcessMessage(IPCMessage(&flag, sizeof flag));
    m_commands.clear();
    DriveEast(10, x);
    EXPECT_EQ(Commanded(), "111");
    EXPECT_TRUE(Commands().empty());
}

// Fixes placed on the ellipsoid along a 150 m pass heading 30 degrees (the
// direct geodesic problem) move the sections' ends 150 m = 5905.5 in in the
// grid, within 0.1 %, and in the direction of the pass.
TEST_F(SectionCycle, TheGridAgreesWithTheEllipsoid)
{
    const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
    const auto fixAt = [&](double metres) {
        double latitude = 0.0;
        double longitude = 0.0;
        wgs84.Direct(kStartLatitude, kStartLongitude, 30.0, metres, latitude, longitude);
        DriveAt(latitude, longitude, {.heading = 30.0f});
    };
    for (double m = -2.0; m <= 0.0; m += 1.0)
        fixAt(m);
    const BscSection first = m_task->Section(0);
    for (double m = 1.0; m <= 150.0; m += 1.0)
        fixAt(m);
    const BscSection& last = m_task->Section(0);
    for (const auto& [from, to] : {std::pair{first.currentLeft, last.currentLeft},
                                   std::pair{first.currentRight, last.currentRight}}) {
        const double moved = std::hypot(to.x - from.x, to.y - from.y);
        EXPECT_NEAR(moved, 5905.5, 5.9055);
        EXPECT_NEAR(std::atan2(to.x - from.x, to.y - from.y) * 180.0 / M_PI, 30.0, 0.06);
    }
}

} // namespace
