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

} // namespace
