// The task's 200 ms step: how it finds the field grid's start point, loads
// boundaries and coverage, and moves between running and suspended.
#include <filesystem>

#include "BSCTaskRig.hpp"
#include "SpatialCatalog/SpatialCatalogSystem.hpp"
#include "SpatialLibrary/LocalProjection.hpp"

namespace {

using namespace bsctest;

const std::vector<Metres> kExterior{{0, 0}, {200, 0}, {200, 100}, {0, 100}};

class BSCTaskStates : public BSCTaskTest {
protected:
    BDC_ERID Field() const { return catalog->Field(); }

    // Running on the field with the apps data loaded and automatic control
    // switched on by the operator.
    // Without boundaries the standing machine's fixes give the start point.
    void RunWithControlOn(const Metres& at)
    {
        SetAppsData(ADAS_LOADING);
        SetAppsData(ADAS_DATA_LOADED);
        SelectField(Field());
        AnnounceBoundaries();
        Configure({EquipmentSpec{}}, Field());
        SendByte(MT_WORK_STATUS, 1);
        for (int i = 0; i < 10 && task->GetTaskState() != BSC_STATE_RUNNING; ++i) {
            SendFix(at, true, 0.0f);
            Step();
        }
        ASSERT_EQ(task->GetTaskState(), BSC_STATE_RUNNING);
        Bytes on = Message(MT_BSC_UI_COMMAND, 40);
        Put(on, 20, std::uint32_t(BSC_COMMAND_SECTION_CONTROL));
        on[32] = 1;
        Process(on);
        ASSERT_EQ(task->GetSettings().controlMode, 1);
    }
    // Fixes 100 ms apart, heading north at 8 km/h, from the point on.
    void DriveNorth(Metres& at, int fixes)
    {
        for (int i = 0; i < fixes; ++i) {
            SendFix(at);
            testsupport::SteppedTimerClock().Advance(100);
            ServeOwnQueue();
            at.north += 8.0 / 3.6 * 0.1;
        }
    }
    // The section commands sent since the last call, each as its states.
    std::vector<std::string> Commands()
    {
        std::vector<std::string> out;
        for (const Received& r : Drain(implements, MT_BSC_SECTION_COMMAND)) {
            std::string states;
            for (std::uint8_t i = 0; i < r.bytes.at(BSC_COMMAND_COUNT_AT); ++i)
                states += char('0' + r.bytes.at(BSC_COMMAND_STATES_AT + i));
            out.push_back(states);
        }
        return out;
    }
    // The recording task's part of the stop: it saves and lets go of the
    // field's boundaries, and says so.
    void ReleaseTheCollection()
    {
        collection->GetActiveList().clear();
        collection->SetFieldId(BDC_ERID());
        collection->SetVersion(collection->GetVersion() + 1);
        AnnounceBoundaries();
    }
};

TEST_F(BSCTaskStates, TheStartPointComesFromTheFileTheBoundariesOrTheFirstWorkingFix)
{
    struct Case {
        const char* what;
        bool boundaries;
        const char* file;  // coverage file header, none when null
        std::vector<std::uint32_t> states;
        const char* line;
    };
    const Case cases[] = {
        {"boundaries and no file", true, nullptr, {2, 3, 5, 6, 8},
         "BSC: Reading field start point from boundary file succeeded.\n"},
        {"a v1.3 file wins over boundaries", true, "v1.3\n256\n206\n206\n16\n1000.5\n-2000.25\n44.75\n",
         {2, 5, 6, 8}, "BSC: Loading field start point from bitmap file succeeded.\n"},
        {"128 cells to a group side falls through", true, "v1.3\n128\n206\n206\n16\n1000.5\n-2000.25\n44.75\n",
         {2, 3, 5, 6, 8}, "BSC: Reading field start point from boundary file succeeded.\n"},
        {"a file without its start point falls through", true, "v1.3\n256\n206\n206\n16\n1000.5\n",
         {2, 3, 5, 6, 8}, "BSC: Reading field start point from boundary file succeeded.\n"},
        {"neither file nor boundaries", false, nullptr, {2, 3, 4, 4, 4}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartTask();
        if (c.file != nullptr)
            WriteCoverageHeader(Field(), c.file);
        if (c.boundaries)
            AddBoundary(BR_Boundary::BOUNDARY_TYPE_EXTERIOR, kExterior);
        ASSERT_EQ(task->GetTaskState(), BSC_STATE_INITIAL);
        EXPECT_EQ(Step(), BSC_STATE_WAIT_FOR_FIELD);
        EXPECT_NE(History().find("Initialize state"), std::string::npos);
        EXPECT_EQ(Step(), BSC_STATE_WAIT_FOR_FIELD) << "no field yet";
        SelectField(Field());
        AnnounceBoundaries();
        EXPECT_EQ(Steps(c.states.size()), c.states);
        if (c.line != nullptr) {
            EXPECT_NE(History().find(c.line), std::string::npos);
        }
        if (c.file != nullptr && c.states[1] == BSC_STATE_LOAD_BOUNDARIES) {
            EXPECT_EQ(task->GetGridOrigin()->GetX(), 1000.5);
            EXPECT_EQ(task->GetGridOrigin()->GetY(), -2000.25);
            EXPECT_EQ(task->GetReferenceLatitude(), 44.75);
        }
        EXPECT_EQ(Step(), c.states.back()) << "no equipment: it stays";
        // With a valid model the next step runs.
        if (c.states.back() == BSC_STATE_SUSPENDED) {
            Configure({EquipmentSpec{}}, Field());
            EXPECT_EQ(Step(), BSC_STATE_RUNNING);
        }
    }
}

TEST_F(BSCTaskStates, WithoutFileOrBoundariesThreeFixesWhileWorkingGiveTheStartPoint)
{
    SelectField(Field());
    EXPECT_EQ(Steps(3), (std::vector<std::uint32_t>{2, 3, 4}));
    const Metres here{50, 50};
    SendFix(here);
    SendFix(here);
    SendFix(here);
    EXPECT_EQ(Step(), BSC_STATE_START_FROM_FIX) << "three fixes but the implement is not working";
    SendByte(MT_WORK_STATUS, 1);
    EXPECT_EQ(Step(), BSC_STATE_LOAD_COVERAGE) << "boundaries are not loaded on this path";
    EXPECT_NE(History().find("BSC: Waiting for valid GPS point or implement working status to have a start point.\n"),
              std::string::npos);
    // The fix is the middle of the grid, in a projection around its latitude.
    EXPECT_NEAR(task->GetReferenceLatitude(), Latitude(here), 1e-9);
    LocalProjection local(Latitude(here), "in");
    double x = 0.0;
    double y = 0.0;
    local.FromGeographic(Longitude(here), Latitude(here), x, y);
    EXPECT_NEAR(task->GetGridOrigin()->GetX(), x - 316416.0, 1e-3);
    EXPECT_NEAR(task->GetGridOrigin()->GetY(), y - 316416.0, 1e-3);
}

TEST_F(BSCTaskStates, TwoFixesAreNotEnoughForAStartPoint)
{
    SelectField(Field());
    SendByte(MT_WORK_STATUS, 1);
    SendFix({50, 50});
    SendFix({50, 50});
    EXPECT_EQ(Steps(5), (std::vector<std::uint32_t>{2, 3, 4, 4, 4}));
}

TEST_F(BSCTaskStates, AGPSLossOfThreeSecondsSuspendsAndAGoodFixResumes)
{
    AddBoundary(BR_Boundary::BOUNDARY_TYPE_EXTERIOR, kExterior);
    SelectField(Field());
    AnnounceBoundaries();
    Configure({EquipmentSpec{}}, Field());
    Steps(7);
    ASSERT_EQ(task->GetTaskState(), BSC_STATE_RUNNING);
    SendFix({50, 50}, false);
    EXPECT_EQ(task->GetGPSLossState(), BSC_GPS_MISSING);
    EXPECT_EQ(Step(), BSC_STATE_RUNNING) << "missing for less than the loss time";
    testsupport::SteppedTimerClock().Advance(2990);
    ServeOwnQueue();
    EXPECT_EQ(task->GetGPSLossState(), BSC_GPS_MISSING);
    testsupport::SteppedTimerClock().Advance(20);
    ServeOwnQueue();
    EXPECT_EQ(task->GetGPSLossState(), BSC_GPS_LOST);
    EXPECT_EQ(Step(), BSC_STATE_SUSPENDED);
    SendFix({50, 50});
    EXPECT_EQ(task->GetGPSLossState(), BSC_GPS_FINE);
    EXPECT_EQ(Step(), BSC_STATE_RUNNING);
}

// The task waits for the catalog before it takes the apps data; a quit ends
// that wait, and the task then takes nothing.
TEST_F(BSCTaskStates, AQuitEndsTheWaitForACatalogThatNeverLoads)
{
    catalog->Catalog().ClearCatalog();
    SyncComponent::SetQuitRequested(true);
    SetAppsData(ADAS_LOADING);
    SyncComponent::SetQuitRequested(false);
    const std::string history = History();
    EXPECT_NE(history.find("BSC: CardIsSafeToUse() WaitForCatalogReady - Before.\n"), std::string::npos);
    EXPECT_EQ(history.find("WaitForCatalogReady - After"), std::string::npos);
    EXPECT_EQ(history.find("RegisterForPeriodicMsg()"), std::string::npos);
    catalog->Catalog().SetCatalogReady();
    SetAppsData(ADAS_LOADING);
    EXPECT_NE(History().find("RegisterForPeriodicMsg()"), std::string::npos);
}

// The stop with the machine still moving: the apps data go, and the
// recording task lets go of the boundaries, in either order, while fixes
// already on their way still come in. Whatever the sections were doing, the
// stop never switches one on, and the last command says all off. Outside the
// field and off before the stop, they would otherwise see ground with no
// boundary and nothing covered; inside, uncovered ground ahead.
TEST_F(BSCTaskStates, TheStopNeverSwitchesASectionOn)
{
    struct Case {
        const char* what;
        Metres from;
        const char* before;
        bool collectionFirst;
    };
    const Case cases[] = {
        {"outside the field, the boundaries go first", {100, -40}, "00000", true},
        {"outside the field, the apps data go first", {100, -40}, "00000", false},
        {"inside the field, the boundaries go first", {100, 20}, "11111", true},
        {"inside the field, the apps data go first", {100, 20}, "11111", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartTask();
        AddBoundary(BR_Boundary::BOUNDARY_TYPE_EXTERIOR, kExterior);
        RunWithControlOn(c.from);
        Metres at = c.from;
        DriveNorth(at, 50);
        ASSERT_LT(at.north, c.from.north < 0 ? -14.0 : 40.0) << "still where it started";
        const std::vector<std::string> before = Commands();
        ASSERT_FALSE(before.empty());
        EXPECT_EQ(before.back(), c.before);

        std::vector<std::string> after;
        const auto take = [&] {
            const std::vector<std::string> sent = Commands();
            after.insert(after.end(), sent.begin(), sent.end());
        };
        if (c.collectionFirst) {
            ReleaseTheCollection();
            DriveNorth(at, 5);
            take();
            SetAppsData(ADAS_UNLOADING);
        } else {
            SetAppsData(ADAS_UNLOADING);
            take();
            ReleaseTheCollection();
        }
        DriveNorth(at, 5);
        take();
        SetAppsData(ADAS_NO_DATA_LOADED);
        DriveNorth(at, 3);
        task->Stop();
        take();
        std::string sent;
        for (const std::string& command : after)
            sent += command + " ";
        EXPECT_EQ(sent.find('1'), std::string::npos) << sent;
        if (std::string(c.before) != "00000") {
            ASSERT_FALSE(after.empty()) << "the sections that were on are switched off";
            EXPECT_EQ(after.back(), "00000");
        }
    }
}

// In work, a field the recording task holds no boundaries for is sprayed
// wherever it is not covered.
TEST_F(BSCTaskStates, AFieldWithoutBoundariesIsSprayed)
{
    Metres at{100, 20};
    RunWithControlOn(at);
    DriveNorth(at, 20);
    const std::vector<std::string> commands = Commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back(), "11111");
}

} // namespace
