#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "FieldTestSupport.hpp"
#include "UIAppFixture.hpp"

using namespace uiapp_test;
using uisupport_test::Attribute;

namespace {

class MapPages : public UIApp {
protected:
    void SetUp() override
    {
        UIApp::SetUp();
        UINumericField::SetGlobalLanguage("en");
        UINumericField::SetGlobalUnitOfMeasureSystem("umsMetric");
        recordingSource = NamedQueue("AcRcSQ");
        Drain(recordingSource);
    }
    void Start()
    {
        Create();
        // The display's own working set is active, so the left region is hidden.
        Route({UI_PAGE_WORKING_SET_ACTIVE, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    }
    KXMappingCoordinator& Mapping() { return Main().GetMappingCoordinator(); }
    KXRecordingControl& Record() { return Mapping().GetRecordingControl(); }
    void Post(std::uint32_t type, std::uint8_t value) { Offer(Message(type, 24, {value})); }
    // A button activation; the terminal then reports whatever page it shows
    // now, as it does after a page change.
    void Key(std::uint16_t key, std::uint8_t code)
    {
        Route({0x01, code, std::uint8_t(key), std::uint8_t(key >> 8), 0xFF, 0xFF, 0x01, 0xFF});
        Reported();
    }
    void Reported()
    {
        const std::uint16_t page = Visible();
        Route({UI_PAGE_SHOWN, std::uint8_t(page), std::uint8_t(page >> 8), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    }
    void Show(const std::string& page)
    {
        MaskManagerShowPage(page);
        Pump();
        Reported();
    }
    // The icons the record button was given since the last look.
    std::vector<std::uint32_t> Icons()
    {
        Pump();
        std::vector<std::uint32_t> icons;
        for (const Bytes& c : sent)
            if (c.size() == 8 && c[0] == 0xA8 && c[1] == 0x29 && c[2] == 0x0A)
                icons.push_back(std::uint32_t(c[4] | c[5] << 8 | c[6] << 16 | c[7] << 24));
        sent.clear();
        return icons;
    }
    // The soft key mask each run-page mask was given since the last look.
    std::map<std::uint16_t, std::uint16_t> SoftKeys()
    {
        Pump();
        std::map<std::uint16_t, std::uint16_t> keys;
        for (const Bytes& c : sent)
            if (c.size() >= 6 && c[0] == 0xAE && c[1] == 1)
                keys[std::uint16_t(c[2] | c[3] << 8)] = std::uint16_t(c[4] | c[5] << 8);
        sent.clear();
        return keys;
    }
    std::uint32_t recordingSource = 0;
};

TEST_F(MapPages, TheRecordIconBlinksEveryFifthTickOfAShownMapPage)
{
    Start();
    Show("PerspectiveHomePage");
    // The first state is applied even though it equals the initial one,
    // and the field page, which shows whether recording runs, is told.
    KXField& field = Main().GetSetupCoordinator().GetFieldPage();
    const int refreshes = field.GetRefreshRequests();
    Record().DisableButton();
    EXPECT_EQ(Icons(), std::vector<std::uint32_t>{2072});
    EXPECT_EQ(field.GetRefreshRequests(), refreshes + 1);
    // The same state again only sets the icon again.
    Record().DisableButton();
    EXPECT_EQ(Icons(), std::vector<std::uint32_t>{2072});
    EXPECT_EQ(field.GetRefreshRequests(), refreshes + 1);

    Post(0x02010040, 1);
    EXPECT_EQ(Icons(), std::vector<std::uint32_t>{5563});
    EXPECT_EQ(field.GetRefreshRequests(), refreshes + 2);
    for (int i = 0; i < 4; ++i)
        Advance(KXMapPage::kRefreshMs);
    EXPECT_EQ(Icons(), std::vector<std::uint32_t>{});
    // A blink is no change of the recording state.
    EXPECT_EQ(field.GetRefreshRequests(), refreshes + 2);
    Advance(KXMapPage::kRefreshMs);
    EXPECT_EQ(Icons(), std::vector<std::uint32_t>{5564});
    for (int i = 0; i < 5; ++i)
        Advance(KXMapPage::kRefreshMs);
    EXPECT_EQ(Icons(), std::vector<std::uint32_t>{5563});

    // Stopped in phase 1 it shows the idle icon; a new start counts afresh.
    Advance(2 * KXMapPage::kRefreshMs);
    Post(0x02010040, 0);
    EXPECT_EQ(Icons(), std::vector<std::uint32_t>{2072});
    Post(0x02010040, 1);
    EXPECT_EQ(Record().GetTickCount(), 0u);
    for (int i = 0; i < 4; ++i)
        Advance(KXMapPage::kRefreshMs);
    EXPECT_EQ(Icons(), std::vector<std::uint32_t>{5563});
    Advance(KXMapPage::kRefreshMs);
    EXPECT_EQ(Icons(), std::vector<std::uint32_t>{5564});
}

TEST_F(MapPages, AShownMapPageRedrawsItsMapOnlyWhileTheDisplaysWorkingSetIsInFront)
{
    Start();
    Show("PerspectiveHomePage");
    const auto redraws = [&] {
        Pump();
        int count = 0;
        for (const Bytes& c : sent)
            if (c.size() == 8 && c[0] == 0xAF && c[1] == std::uint8_t(1433) && c[2] == std::uint8_t(1433 >> 8) &&
                c[3] == 201)
                ++count;
        sent.clear();
        return count;
    };
    redraws();
    for (int i = 0; i < 3; ++i)
        Advance(KXMapPage::kRefreshMs);
    EXPECT_EQ(redraws(), 3);
    // Another working set in front: the map is not drawn, not even by a
    // tick that comes while its report is on its way.
    Route({UI_PAGE_WORKING_SET_INACTIVE, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    Main().GetMappingCoordinator().GetMapPage(KXMappingCoordinator::kPerspectivePage).OnTimer();
    for (int i = 0; i < 5; ++i)
        Advance(KXMapPage::kRefreshMs);
    EXPECT_EQ(redraws(), 0);
    Route({UI_PAGE_WORKING_SET_ACTIVE, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    Advance(KXMapPage::kRefreshMs);
    EXPECT_GE(redraws(), 1);
}

TEST_F(MapPages, TheRecordButtonAsksOnReleaseOrExplainsWhyItCannot)
{
    Start();
    Show("PerspectiveHomePage");
    Post(0x02010043, 1);
    Post(0x02010040, 1);
    Key(KXRecordingControl::kRecordButton, 1);
    Key(KXRecordingControl::kRecordButton, 2);
    EXPECT_TRUE(Drain(recordingSource).empty());
    Key(KXRecordingControl::kRecordButton, 0);
    EXPECT_EQ(Drain(recordingSource), (std::vector<Bytes>{Message(0x02010041, 24, {0})}));
    // The icon waits for the task's report.
    EXPECT_TRUE(Record().IsRecording());

    Post(0x02010043, 0);
    Offer(Message(0x02010042, 24, {1}));
    Key(KXRecordingControl::kRecordButton, 0);
    EXPECT_EQ(Visible(), Page("NotAvailableWithNoGPS"));
    MaskManagerCloseAllPopupsAndWarnings();
    Pump();
    Offer(Message(0x02010042, 24, {2}));
    Key(KXRecordingControl::kRecordButton, 0);
    EXPECT_EQ(Visible(), Page("RecordingDisabledPopup"));
    EXPECT_TRUE(Drain(recordingSource).empty());

    // Another working set in front: the left region explains instead.
    MaskManagerCloseAllPopupsAndWarnings();
    Pump();
    Route({UI_PAGE_WORKING_SET_INACTIVE, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    MaskManagerShowLeftRegionPageById(0xFFFF);
    Key(KXRecordingControl::kRecordButton, 0);
    EXPECT_EQ(TheUIPageManager().GetLastLeftRegionHandle(), Page("LeftRecordingDisabledPopup"));
    Offer(Message(0x02010042, 24, {1}));
    MaskManagerShowLeftRegionPageById(0xFFFF);
    Key(KXRecordingControl::kRecordButton, 0);
    EXPECT_EQ(TheUIPageManager().GetLastLeftRegionHandle(), Page("LeftNotAvailableWithNoGPS"));
    EXPECT_TRUE(Drain(recordingSource).empty());
}

TEST_F(MapPages, TheButtonsZoomPanAndMoveBetweenTheEightPages)
{
    Start();
    Show("PerspectiveHomePage");
    MapViewState& perspective = Mapping().GetMapPage(KXMappingCoordinator::kPerspectivePage).GetViewState();
    for (std::uint8_t code : {1, 2, 2})
        Key(1469, code);
    EXPECT_NEAR(perspective.ZoomLevel, 1.331f, 1e-5);
    Key(1469, 0);
    EXPECT_NEAR(perspective.ZoomLevel, 1.331f, 1e-5);
    for (std::uint8_t code : {1, 2})
        Key(2095, code);
    Key(2087, 1);
    EXPECT_EQ(perspective.UpDown, 20.0f);
    EXPECT_EQ(perspective.LeftRight, 10.0f);

    // Leaving perspective keeps its placing; leaving the fixed view marks it
    // for a new fit.
    Key(2104, 0);
    EXPECT_EQ(Visible(), Page("FixedHomePage"));
    EXPECT_NEAR(perspective.ZoomLevel, 1.331f, 1e-5);
    MapViewState& fixed = Mapping().GetMapPage(KXMappingCoordinator::kFixedPage).GetViewState();
    EXPECT_EQ(fixed.FitPending, 0);
    Key(1483, 0);
    EXPECT_EQ(Visible(), Page("FixedHomePageFull"));
    EXPECT_EQ(fixed.FitPending, 1);
    EXPECT_TRUE(Mapping().IsFullPage());
    Key(2104, 0);
    EXPECT_EQ(Visible(), Page("MovingHomePageFull"));
    EXPECT_EQ(Mapping().GetCurrentView(), KXMappingCoordinator::kMoving);
    Key(5948, 0);
    EXPECT_EQ(Visible(), Page("MovingHomePage"));

    // A turning page has no view to toggle to; its exit shows the current
    // map page, the moving view last used.
    Show("TurningViewPage");
    Key(2104, 0);
    EXPECT_EQ(Visible(), Page("TurningViewPage"));
    Key(1481, 1);
    EXPECT_EQ(Visible(), Page("TurningViewPage"));
    Key(1481, 0);
    EXPECT_EQ(Visible(), Page("MovingHomePage"));
    EXPECT_FALSE(Mapping().IsTurningViewOn());
    Show("TurningViewPage");

    // The soft-key modes, from any page.
    Key(5705, 0);
    EXPECT_EQ(Main().GetPageStateController().GetMode(), 1);
    Key(5675, 0);
    EXPECT_EQ(Main().GetPageStateController().GetMode(), 0);
}

TEST_F(MapPages, TheSoftKeyModesGiveTheEightHomePagesTheirMasks)
{
    Start();
    Show("PerspectiveHomePage");
    const std::map<std::uint16_t, std::uint16_t> base = {{4103, 1336}, {2077, 1336}, {1338, 1336}, {4240, 1336},
                                                         {4123, 1336}, {4231, 1336}, {4234, 1336}, {4237, 1336}};
    struct Case {
        std::uint16_t key;
        std::map<std::uint16_t, std::uint16_t> masks;
    };
    const Case cases[] = {
        {5705,
         {{4103, 5662},
          {2077, 5693},
          {1338, 5693},
          {4240, 6205},
          {4123, 5662},
          {4231, 5693},
          {4234, 5693},
          {4237, 6205}}},
        {7693,
         {{4103, 7685},
          {2077, 7685},
          {1338, 7685},
          {4240, 7685},
          {4123, 7685},
          {4231, 7685},
          {4234, 7685},
          {4237, 7685}}},
        {5675, base},
    };
    for (const Case& c : cases) {
        SoftKeys();
        // Pressed and held does nothing; the release acts, as often as it
        // comes.
        Key(c.key, 1);
        EXPECT_TRUE(SoftKeys().empty()) << c.key;
        Key(c.key, 0);
        EXPECT_EQ(SoftKeys(), c.masks) << c.key;
        Key(c.key, 0);
        EXPECT_EQ(SoftKeys(), c.masks) << c.key;
    }

    // With no tracking mode a track cannot be shifted: the shift mode
    // explains that and keeps the keys.
    Key(5705, 0);
    SoftKeys();
    Key(5702, 0);
    EXPECT_TRUE(SoftKeys().empty());
    EXPECT_EQ(Visible(), Page("ShiftTrackDisabledForModePopup"));
    EXPECT_EQ(Main().GetPageStateController().GetMode(), 1);
}

}  // namespace
