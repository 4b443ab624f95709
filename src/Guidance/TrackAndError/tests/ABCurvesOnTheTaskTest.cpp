// The AB curves mode in the running task: a curve stored in the field's real
// catalog item, selected and driven as the business logic and the decode
// task drive it, and steer-ready read from the track data.
#include "TrackAndErrorTaskFixture.hpp"

#include "CurvedTrack/ABCurvesRecordedDataInterface.hpp"
#include "FileSystem/FSPaths.hpp"
#include "IPC/AppsDataAvailability.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "SpatialCatalog/SpatialCatalogManager.hpp"
#include "TestSupport/CatalogRoot.hpp"

namespace {

class ABCurvesOnTheTaskTest : public TrackAndErrorTaskTest {
protected:
    ABCurvesOnTheTaskTest() { testModes = false; }

    static void SetUpTestSuite()
    {
        TrackAndErrorTaskTest::SetUpTestSuite();
        // The save looks up the task's row for its priority.
        TaskDBLoadTaskParams(TASKDB_GROUP_APPLICATION, TaskDBApplicationTasks);
    }

    void SetUp() override
    {
        catalog = std::make_unique<testsupport::CatalogRoot>();
        ABCurvesLog().ResetAndStart();
        TrackAndErrorTaskTest::SetUp();
        driver.SendAppsDataAvailability(ADAS_LOADING);
        ASSERT_EQ(Registration(kDecode), MT_GPS_DATA);
    }

    void TearDown() override
    {
        TrackAndErrorTaskTest::TearDown();
        catalog.reset();
        FSSetDataRoot(previousRoot);
        TrackingModeTask::AppsDataNotSafeFlag = 1;
    }

    Bytes WithId(std::uint32_t type, const BDC_ERID& id)
    {
        Bytes m = Command(type, 20, std::uint32_t{0});
        std::memcpy(m.data() + 20, id.GetID(), 16);
        return m;
    }

    std::string previousRoot = FSGetDataRoot();
    std::unique_ptr<testsupport::CatalogRoot> catalog;
};

// Steer-ready in mode 4 waits for the curve to be found good: a stored
// curve is not ready until the first of its tracks has passed its checks.
TEST_F(ABCurvesOnTheTaskTest, SteerReadyFollowsTheCurve)
{
    const BDC_ERID field = catalog->Field();
    BDC_ERID curve;
    ASSERT_EQ(SpatialCatalogManager::GetInstance().AddABCurve(field, &curve), 1u);
    {
        ABCurvesRecordedDataInterface stored;
        ASSERT_TRUE(stored.Initialize(field, curve, 1000));
        ASSERT_TRUE(stored.SetAPoint(kLatitudeA, kLongitudeA));
        ASSERT_TRUE(stored.BeginTrack(0));
        ASSERT_TRUE(stored.AppendEndMarker());
        for (double north = 0.0; north <= 300000.0; north += 20000.0)
            ASSERT_TRUE(stored.AppendPoint(0.0, north, 1.0f));
        ASSERT_TRUE(stored.SaveField());
        stored.Release();
    }
    Send(Command(MT_TRACK_SPACING, 24, 3000.0));
    Send(Command(MT_GUIDANCE_TRACKING_MODE, 20, std::uint32_t{4}));
    Send(WithId(MT_FIELD_TAGID, field));
    Send(WithId(MT_AB_CURVE_TAG_ID, curve));

    std::vector<std::uint8_t> ready;
    for (int i = 0; i < 40; ++i) {
        Fix f;
        f.north = 50000.0 + i * 2000.0;
        f.east = 300.0;
        const Bytes m = Cycle(f);
        ASSERT_FALSE(m.empty());
        const std::uint8_t steerReady = GuidanceTrackDataReader(m.data()).GetSteerReady();
        // Ready from the fix on which the first track passed its checks (the
        // decision follows the mode's work of the same fix); the first fix
        // after the mode change never is.
        const bool generated = testsupport::HistoryText(ABCurvesLog()).find("DSGAB021") != std::string::npos;
        if (i > 0) {
            EXPECT_EQ(steerReady, generated ? 1 : 0) << i;
        }
        ready.push_back(steerReady);
    }
    EXPECT_EQ(ready.front(), 0);
    EXPECT_EQ(ready.back(), 1);
}

}  // namespace
