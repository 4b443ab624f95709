#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FieldTestSupport.hpp"
#include "FileSystem/FSPaths.hpp"
#include "UIAppFixture.hpp"
#include "UISupport/UINumericField.hpp"

using namespace uiapp_test;
using uisupport_test::Attribute;
using uisupport_test::Numeric;
using uisupport_test::ShowHide;

namespace {

constexpr std::uint8_t kVariableReference = 6;

bool Contains(const std::vector<Bytes>& commands, const Bytes& command)
{
    return std::find(commands.begin(), commands.end(), command) != commands.end();
}

class LeftMap : public UIApp {
protected:
    void SetUp() override
    {
        UIApp::SetUp();
        UINumericField::SetGlobalLanguage("en");
        UINumericField::SetGlobalUnitOfMeasureSystem("umsMetric");
        mapSupport = NamedQueue("GdMapSupportQ");
        Drain(mapSupport);
        std::filesystem::remove(SettingsFile());
    }
    void Start()
    {
        Create();
        // The display's own working set is active, so the left region is hidden.
        Route({UI_PAGE_WORKING_SET_ACTIVE, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
        Pump();
        sent.clear();
    }
    KXMappingCoordinator& Mapping() { return Main().GetMappingCoordinator(); }
    KXLeftMapDataMask& Left() { return Mapping().GetLeftMapMask(); }
    void Key(std::uint16_t key, std::uint8_t code)
    {
        Route({0x01, code, std::uint8_t(key), std::uint8_t(key >> 8), 0xFF, 0xFF, 0x01, 0xFF});
        Reported();
    }
    // The shared accept and cancel buttons reach the page in front as page
    // events.
    void Accept() { Event(UI_PAGE_ACCEPT); }
    void Cancel() { Event(UI_PAGE_CANCEL); }
    void Event(std::uint8_t code)
    {
        const std::uint16_t page = Visible();
        Route({code, std::uint8_t(page), std::uint8_t(page >> 8), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
        Reported();
    }
    void Reported()
    {
        Pump();
        const std::uint16_t page = Visible();
        Route({UI_PAGE_SHOWN, std::uint8_t(page), std::uint8_t(page >> 8), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
        Pump();
    }
    void Show(const std::string& page)
    {
        MaskManagerShowPage(page);
        Reported();
    }
    std::vector<Bytes> Commands()
    {
        Pump();
        std::vector<Bytes> out;
        out.swap(sent);
        return out;
    }
    int Redraws(const std::vector<Bytes>& commands)
    {
        int count = 0;
        for (const Bytes& c : commands)
            if (c.size() == 8 && c[0] == 0xAF && Addresses(c, KXLeftMapDataMask::kPicture) && c[3] == 201)
                ++count;
        return count;
    }
    static std::filesystem::path SettingsFile()
    {
        return FSHostPath(FSGetPath(1, 0, "KX3Applications", "GlobalSettings.sdm"));
    }
    static void Write(const std::string& text)
    {
        std::filesystem::create_directories(SettingsFile().parent_path());
        std::ofstream(SettingsFile()) << text;
    }
    std::vector<std::uint32_t> ClearValues()
    {
        std::vector<std::uint32_t> values;
        for (const Bytes& m : Drain(mapSupport)) {
            std::uint32_t type = 0;
            std::memcpy(&type, m.data(), 4);
            std::uint32_t value = 0;
            std::memcpy(&value, m.data() + 20, 4);
            if (type == 0x02010070)
                values.push_back(value);
        }
        return values;
    }
    std::uint32_t mapSupport = 0;
};

TEST_F(LeftMap, TheRecordingStateAndTheTurningViewFollowTheirRules)
{
    Start();
    // Only the perspective view has a turning view.
    Key(6137, 0);
    ASSERT_EQ(Left().GetViewMode(), KXLeftMapDataMask::kMoving);
    Left().SetTurningView(true);
    EXPECT_FALSE(Left().IsTurningViewOn());
    EXPECT_FALSE(AnyAddresses(Commands(), 0xA0, 6133));
    // A press does nothing; the release toggles back.
    Key(6137, 1);
    EXPECT_EQ(Left().GetViewMode(), KXLeftMapDataMask::kMoving);
    Key(6137, 0);
    ASSERT_EQ(Left().GetViewMode(), KXLeftMapDataMask::kPerspective);
    Left().SetTurningView(true);
    EXPECT_TRUE(Left().IsTurningViewOn());
    const std::vector<Bytes> turning = Commands();
    EXPECT_TRUE(Contains(turning, ShowHide(6133, true)));
    EXPECT_TRUE(Contains(turning, ShowHide(6136, false)));
    // The exit button ends the turning view through the coordinator.
    Key(6160, 0);
    EXPECT_FALSE(Left().IsTurningViewOn());
    EXPECT_FALSE(Mapping().IsTurningViewOn());

    // Recording with the message area active: the icon, the text and the
    // timed message.
    Left().SetMessageAreaActive(true);
    Commands();
    Left().SetLeftPageState(1);
    const std::vector<Bytes> recording = Commands();
    EXPECT_TRUE(Contains(recording, Numeric(6149, 6009)));
    EXPECT_TRUE(Contains(recording, ShowHide(6147, true)));
    EXPECT_TRUE(Contains(recording, Attribute(6138, kVariableReference, 6110)));
    KXGuidanceMessageControl& messages = Main().GetGuidanceCoordinator().GetMessageControl();
    EXPECT_TRUE(messages.IsSecondTextTimerRunning());
    EXPECT_NE(Left().GetMapView().GetVisibleMask() & KXMapView::kGuidanceIcon, 0u);
    // The same state again sends nothing; an unknown one is the stopped one.
    Left().SetLeftPageState(1);
    EXPECT_TRUE(Commands().empty());
    Left().SetLeftPageState(5);
    EXPECT_EQ(Left().GetLeftPageState(), 0);
    const std::vector<Bytes> stopped = Commands();
    EXPECT_TRUE(Contains(stopped, Numeric(6149, 6008)));
    EXPECT_TRUE(Contains(stopped, ShowHide(6147, false)));
    Left().SetLeftPageState(5);
    EXPECT_TRUE(Commands().empty());

    // An inactive message area shows the section control text, untimed,
    // and takes the guidance icon off the map.
    Left().SetMessageAreaActive(false);
    EXPECT_TRUE(Contains(Commands(), Attribute(6138, kVariableReference, 1472)));
    EXPECT_FALSE(messages.IsSecondTextTimerRunning());
    EXPECT_EQ(Left().GetMapView().GetVisibleMask() & KXMapView::kGuidanceIcon, 0u);
}

TEST_F(LeftMap, EachGuidanceLineCallLeavesOnlyItsOwnLayers)
{
    Start();
    struct Case {
        const char* what;
        void (KXMappingCoordinator::*call)();
        std::uint32_t left;
    };
    const Case cases[] = {
        {"straight", &KXMappingCoordinator::ShowStraightLineLayers, 0x10},
        {"curves", &KXMappingCoordinator::ShowCurveLineLayers, 0x1C0},
        {"circles", &KXMappingCoordinator::ShowCircleLayers, 0x20},
        {"none", &KXMappingCoordinator::HideGuidanceLineLayers, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Start from every guidance line layer wanted.
        Left().GetMapView().ShowLayers(0x1F0);
        (Mapping().*c.call)();
        EXPECT_EQ(Left().GetMapView().GetVisibleMask() & 0x1F0u, c.left);
        EXPECT_EQ(Mapping().GetMapView().GetVisibleMask() & 0x1F0u, c.left);
    }
}

TEST_F(LeftMap, TicksRedrawOnlyWhileTheSmallMapIsNeeded)
{
    Start();
    Left().ShowDataMask();
    KXRecordingControl& record = Mapping().GetRecordingControl();
    // Recording runs, so every tick of the record button counts.
    Offer(Message(0x02010040, 24, {1}));
    Show("KXMapSettings");
    Commands();
    std::uint32_t ticks = record.GetTickCount();
    Advance(3 * KXLeftMapDataMask::kRefreshMs);
    EXPECT_EQ(Redraws(Commands()), 3);
    EXPECT_GE(record.GetTickCount(), ticks + 3);

    // Another working set in front: the left column stays beside its masks,
    // and the small map is the operator's only one.
    Route({UI_PAGE_WORKING_SET_INACTIVE, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    Pump();
    Commands();
    Advance(2 * KXLeftMapDataMask::kRefreshMs);
    EXPECT_EQ(Redraws(Commands()), 2);
    Route({UI_PAGE_WORKING_SET_ACTIVE, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    Pump();

    // A full map page in front, the left region hidden: the small map
    // would repeat the large one.
    Show("PerspectiveHomePageFull");
    ASSERT_TRUE(Mapping().IsLeftMapPageShown());
    EXPECT_FALSE(Left().IsActive());
    Commands();
    const std::uint32_t pageTicks = 3;
    ticks = record.GetTickCount();
    Advance(pageTicks * KXLeftMapDataMask::kRefreshMs);
    EXPECT_EQ(Redraws(Commands()), 0);
    // Only the map page ticked the record button.
    EXPECT_EQ(record.GetTickCount(), ticks + pageTicks);

    Left().HideDataMask();
    Show("KXMapSettings");
    Commands();
    Advance(2 * KXLeftMapDataMask::kRefreshMs);
    EXPECT_EQ(Redraws(Commands()), 0);
}

TEST_F(LeftMap, TheViewModeAndTheViewsComeBackAfterARestart)
{
    // No file, or one without the view: the perspective view.
    Start();
    EXPECT_EQ(Left().GetViewMode(), KXLeftMapDataMask::kPerspective);
    KXMainCoordinator::Delete();
    Write("[LeftPerspective]\nLeftZoomLevel = 2.5\n");
    Start();
    EXPECT_EQ(Left().GetViewMode(), KXLeftMapDataMask::kPerspective);
    EXPECT_EQ(Left().GetViewState(KXLeftMapDataMask::kPerspectiveView).ZoomLevel, 2.5f);
    KXMainCoordinator::Delete();

    // Values a view cannot use keep what was there.
    Write("[LeftView]\nLeftView = 7\n[LeftMoving]\nLeftZoomLevel = wide\nLeftVisibleWidth = -3\n");
    Start();
    EXPECT_EQ(Left().GetViewMode(), KXLeftMapDataMask::kPerspective);
    EXPECT_EQ(Left().GetViewState(KXLeftMapDataMask::kMovingView).ZoomLevel, 1.0f);
    EXPECT_EQ(Left().GetViewState(KXLeftMapDataMask::kMovingView).VisibleWidth, 60.0f);
    KXMainCoordinator::Delete();

    // Saved with the settings folder gone: the file is made.
    std::filesystem::remove_all(SettingsFile().parent_path());
    Start();
    Key(6137, 0);
    Left().GetViewState(KXLeftMapDataMask::kTurningView).VisibleWidth = 42.5f;
    Left().GetViewState(KXLeftMapDataMask::kTurningView).LeftRight = 7.0f;
    Left().GetViewState(KXLeftMapDataMask::kMovingView).ZoomLevel = 3.0f;
    Main().Stop();
    ASSERT_TRUE(std::filesystem::exists(SettingsFile()));
    KXMainCoordinator::Delete();
    Start();
    EXPECT_EQ(Left().GetViewMode(), KXLeftMapDataMask::kMoving);
    EXPECT_EQ(Left().GetViewState(KXLeftMapDataMask::kTurningView).VisibleWidth, 42.5f);
    // The pan is not kept.
    EXPECT_EQ(Left().GetViewState(KXLeftMapDataMask::kTurningView).LeftRight, 0.0f);
    EXPECT_EQ(Left().GetViewState(KXLeftMapDataMask::kMovingView).ZoomLevel, 3.0f);
}

TEST_F(LeftMap, TheIconsShowTheTrackingModeAndTheSectionControlText)
{
    Start();
    struct Case {
        std::int32_t mode;
        std::uint32_t icon;
    };
    const auto setMode = [&](std::int32_t mode) {
        // The business logic's tracking mode report.
        Bytes update = Message(0x02030008, 40);
        const std::uint32_t event = 1;
        std::memcpy(update.data() + 20, &event, 4);
        std::memcpy(update.data() + 24, &mode, 4);
        Main().ProcessMessage(IPCMessage(update.data(), update.size()));
    };
    for (const Case& c : {Case{3, 6001}, Case{1, 6002}, Case{2, 0xFFFF}}) {
        SCOPED_TRACE(c.mode);
        setMode(c.mode);
        Left().UpdateModeIndicator();
        EXPECT_TRUE(Contains(Commands(), Numeric(6145, c.icon)));
    }
    // The same mode again sends nothing.
    Left().UpdateModeIndicator();
    EXPECT_FALSE(AnyAddresses(Commands(), 0xA8, 6145));

    Left().SetShortcutState(0);
    Commands();
    Left().SetShortcutState(3);
    EXPECT_TRUE(Contains(Commands(), Numeric(6119, 6125)));
    Left().SetShortcutState(3);
    EXPECT_TRUE(Commands().empty());
    Left().SetShortcutState(2);
    const std::vector<Bytes> incomplete = Commands();
    EXPECT_TRUE(Contains(incomplete, Numeric(6119, 6118)));
    EXPECT_TRUE(Contains(incomplete, Numeric(6204, 6200)));
    EXPECT_TRUE(Contains(incomplete, ShowHide(6202, true)));
}

// Clearing maps: the three choices, their confirmations and the warnings
// that lead to the current field's. Each question opens with the focus on
// No.
TEST_F(LeftMap, EveryClearIsConfirmedAndCancellingClearsNothing)
{
    Start();
    Show("KXMapSettings");
    Key(6619, 0);
    ASSERT_EQ(Visible(), Page("ClearCoveragePopup"));
    Key(3631, 1);
    EXPECT_EQ(Visible(), Page("ClearCoveragePopup"));
    Key(3631, 0);
    ASSERT_EQ(Visible(), Page("ClearAllMapsPopup"));
    Cancel();
    EXPECT_EQ(Visible(), Page("KXMapSettings"));
    EXPECT_TRUE(ClearValues().empty());

    struct Case {
        std::uint16_t choice;
        const char* confirmation;
        std::uint32_t value;
    };
    for (const Case& c : {Case{3631, "ClearAllMapsPopup", 1}, Case{3639, "ClearAllMapsExceptCurrentPopup", 2},
                          Case{3635, "KXClearFieldMap", 0}}) {
        SCOPED_TRACE(c.confirmation);
        Key(6619, 0);
        Commands();
        Key(c.choice, 0);
        ASSERT_EQ(Visible(), Page(c.confirmation));
        // The focus goes to No: a stray Enter after the touch clears nothing.
        EXPECT_TRUE(AnyAddresses(Commands(), 0xA2, 4045));
        Accept();
        EXPECT_EQ(Visible(), Page("KXMapSettings"));
        EXPECT_EQ(ClearValues(), std::vector<std::uint32_t>{c.value});
    }
    // The popup's own cancel only closes it.
    Key(6619, 0);
    Cancel();
    EXPECT_EQ(Visible(), Page("KXMapSettings"));
    EXPECT_TRUE(ClearValues().empty());
}

TEST_F(LeftMap, TheFieldMapConfirmationNamesNoFieldAndStillClears)
{
    Start();
    Commands();
    MaskManagerShowPopup("KXClearFieldMap");
    Reported();
    EXPECT_TRUE(Contains(Commands(), uisupport_test::StringValue(4042, "-----")));
    Accept();
    EXPECT_EQ(ClearValues(), std::vector<std::uint32_t>{0});
    EXPECT_GE(Count("KXMappingCoordinator::ClearCurrentFieldMap"), 1u);

    // Both coverage warnings lead there, with their own texts.
    struct Case {
        std::uint32_t message;
        const char* warning;
        std::uint16_t title, text;
    };
    for (const Case& c : {Case{0x0201006D, "FieldCoverageMapAlmostFullAlarm", 1396, 2606},
                          Case{0x0201006E, "FieldCoverageMapFullAlarm", 3702, 3728}}) {
        SCOPED_TRACE(c.warning);
        Offer(Message(c.message, 24));
        Reported();
        ASSERT_EQ(Visible(), Page(c.warning));
        const std::vector<Bytes> shown = Commands();
        EXPECT_TRUE(Contains(shown, Attribute(6739, kVariableReference, c.title)));
        EXPECT_TRUE(Contains(shown, Attribute(6740, kVariableReference, c.text)));
        Key(3635, 1);
        EXPECT_EQ(Visible(), Page(c.warning));
        Key(3635, 0);
        EXPECT_EQ(Visible(), Page("KXClearFieldMap"));
        Cancel();
        EXPECT_TRUE(ClearValues().empty());
    }
}

TEST_F(LeftMap, TheGPSAccuracyIsSentOnlyOnAcceptAndSurvivesARestart)
{
    std::filesystem::remove(FSHostPath(FSGetPath(1, 1, "KX3Applications", "GeneralAppSettings.sdm")));
    Start();
    const auto gai = [&] {
        std::vector<std::uint32_t> values;
        for (const Bytes& m : Drain(mapSupport)) {
            std::uint32_t type = 0;
            std::memcpy(&type, m.data(), 4);
            if (type == 0x02010072)
                values.push_back(m[20]);
        }
        return values;
    };
    gai();
    Show("KXMapSettings");
    Key(6636, 0);
    ASSERT_EQ(Visible(), Page("KXGPSAccuracy"));
    // Toggled and cancelled: nothing.
    Route(uisupport_test::NumberChange(6653, 1));
    Cancel();
    EXPECT_TRUE(gai().empty());
    EXPECT_EQ(Mapping().GetGAIEffect(), 0);
    // Accepted unchanged: the old byte again.
    Key(6636, 0);
    Accept();
    EXPECT_EQ(gai(), std::vector<std::uint32_t>{0});
    // Help, and back.
    Key(6636, 0);
    Key(6651, 0);
    EXPECT_EQ(Visible(), Page("GPSAccuracyHelp"));
    Accept();
    ASSERT_EQ(Visible(), Page("KXGPSAccuracy"));
    Route(uisupport_test::NumberChange(6653, 1));
    Accept();
    EXPECT_EQ(gai(), std::vector<std::uint32_t>{1});
    Main().Stop();
    KXMainCoordinator::Delete();
    Start();
    EXPECT_EQ(Mapping().GetGAIEffect(), 1);
    EXPECT_EQ(gai(), std::vector<std::uint32_t>{1});
}

TEST_F(LeftMap, TheAccuracyLossPopupsOfferTheirWayOut)
{
    Start();
    struct Case {
        const char* popup;
        std::uint16_t button;
        const char* then;
    };
    // The setup is incomplete, so the quick changes explain why not.
    const Case cases[] = {
        {"CoverageAndGuidanceAccuracyLoss", 6782, "QuickChangeFieldPopup"},
        {"CoverageAccuracyLoss", 6768, "KXClearFieldMap"},
        {"GuidanceAccuracyLoss", 6777, "QuickChangeGuidancePopup"},
        {"CoverageAccuracyLoss", 1141, nullptr},
    };
    Show("KXMapSettings");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.popup) + " " + std::to_string(c.button));
        MaskManagerShowPopup(c.popup);
        Reported();
        ASSERT_EQ(Visible(), Page(c.popup));
        Key(c.button, 1);
        EXPECT_EQ(Visible(), Page(c.popup));
        if (c.button == 1141)
            Cancel();
        else
            Key(c.button, 0);
        EXPECT_EQ(Visible(), c.then != nullptr ? Page(c.then) : Page("KXMapSettings"));
        MaskManagerCloseAllPopups();
        Reported();
    }
    EXPECT_TRUE(ClearValues().empty());
}

}  // namespace
