/*
 * Tests the mapping coordinator through the whole application: its stored view settings, the
 * turning view, recording reports, the left map mode and the clearing of field maps. A test
 * creates the main coordinator, feeds it messages, page events or settings files, and then reads
 * its state or the queues it writes to. Settings files have to be written before the application
 * is created, because they are read then. Setup data is handed over as pointers to objects local
 * to a test, so it is detached again before those objects go.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "CSDR/CSDRDataObject.hpp"
#include "CSDR/CSDRDataObjectWriter.hpp"
#include "FileSystem/FSPaths.hpp"
#include "MappingEngineProxy/MEPSender.hpp"
#include "MappingEngineProxy/MappingEngineProxyAPI.hpp"
#include "OSWrapper/SharedDataRegion.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "TestSupport/RecordingMapEngine.hpp"
#include "UIAppFixture.hpp"

using namespace uiapp_test;

namespace {

class Mapping : public UIApp {
protected:
    void SetUp() override
    {
        UIApp::SetUp();
        mapSupport = NamedQueue("GdMapSupportQ");
        recordingSource = NamedQueue("AcRcSQ");
        // Messages left in the queues would otherwise be taken for output of the test.
        Drain(mapSupport);
        Drain(recordingSource);
    }
    KXMappingCoordinator& Coordinator() { return Main().GetMappingCoordinator(); }
    // Hands the message straight to the main coordinator, so its effect can be checked as soon as
    // this returns.
    void Post(std::uint32_t type, std::uint8_t value)
    {
        const Bytes bytes = Message(type, 24, {value});
        Main().ProcessMessage(IPCMessage(bytes.data(), bytes.size()));
    }
    static std::filesystem::path File(std::int32_t kind, const char* name)
    {
        return FSHostPath(FSGetPath(1, kind, "KX3Applications", name));
    }
    static void Write(const std::filesystem::path& path, const std::string& text)
    {
        // An output stream does not create missing directories. The stream below is a temporary,
        // so the file is closed and complete when this function returns.
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    static VariableNumber Metres(double value)
    {
        VariableNumber n;
        n.SetValueWithUnitId(20, "m", value);
        return n;
    }
    std::uint32_t mapSupport = 0;
    std::uint32_t recordingSource = 0;
};

TEST_F(Mapping, WithoutSettingsFilesThePerspectiveViewStartsWithItsDefaults)
{
    Create();
    EXPECT_EQ(Coordinator().GetCurrentView(), KXMappingCoordinator::kPerspective);
    EXPECT_FALSE(Coordinator().IsFullPage());
    // The four settings are shared by eight pages: the small and the full page of a view use the
    // same one.
    for (auto which : {KXMappingCoordinator::kPerspectiveSettings, KXMappingCoordinator::kFixedSettings,
                       KXMappingCoordinator::kMovingSettings, KXMappingCoordinator::kTurningSettings}) {
        const MapViewState& s = Coordinator().GetViewSettings(which);
        EXPECT_EQ(s.ZoomLevel, 1.0f);
        EXPECT_EQ(s.LeftRight, 0.0f);
        EXPECT_EQ(s.UpDown, 0.0f);
        EXPECT_EQ(s.VisibleWidth, 60.0f);
    }
    EXPECT_EQ(Coordinator().CurrentMapPage().GetName(), "PerspectiveHomePage");
    EXPECT_EQ(Coordinator().GetMapView().GetVisibleMask(), 0x320Fu);
    EXPECT_EQ(Coordinator().GetMapView().GetWantedLayers(), 0x33FFu);  // previews mean their base layers
    // The eight pages as the run screen has them.
    struct Row {
        KXMappingCoordinator::Page page;
        std::uint16_t mask;
        const char* name;
        std::uint16_t picture, width;
        const char* next;
        const char* other;
    };
    // The toggle goes from perspective to fixed to moving and back to perspective, and stays
    // within the small or the full pages. The turning pages have no toggle target, hence the empty
    // name.
    const Row rows[] = {
        {KXMappingCoordinator::kPerspectivePage, 1338, "PerspectiveHomePage", 1433, 472, "FixedHomePage",
         "PerspectiveHomePageFull"},
        {KXMappingCoordinator::kFixedPageFull, 4123, "FixedHomePageFull", 4190, 472, "MovingHomePageFull",
         "FixedHomePage"},
        {KXMappingCoordinator::kMovingPage, 2077, "MovingHomePage", 1433, 472, "PerspectiveHomePage",
         "MovingHomePageFull"},
        {KXMappingCoordinator::kTurningPageFull, 4237, "TurningViewPageFull", 4190, 472, "", "TurningViewPage"},
    };
    for (const Row& r : rows) {
        KXMapPage& page = Coordinator().GetMapPage(r.page);
        EXPECT_EQ(page.GetDataMaskId(), r.mask) << r.name;
        EXPECT_EQ(page.GetName(), r.name);
        EXPECT_EQ(page.GetPicture(), r.picture) << r.name;
        EXPECT_EQ(page.GetWidth(), r.width) << r.name;
        EXPECT_NEAR(page.GetMapControl().GetAspect(), r.width / 359.0, 1e-6);
        EXPECT_EQ(page.GetTogglePage(), r.next);
        EXPECT_EQ(page.GetFullPage(), r.other);
    }
}

TEST_F(Mapping, TheViewSettingsSavedAtStopComeBackAfterARestart)
{
    Create();
    MapViewState& fixed = Coordinator().GetMapPage(KXMappingCoordinator::kFixedPage).GetViewState();
    // These values have an exact binary form, so they can be compared for equality after the trip
    // through the file.
    fixed.ZoomLevel = 2.5f;
    fixed.LeftRight = -12.25f;
    fixed.UpDown = 3.5f;
    fixed.VisibleWidth = 120.0f;
    // Showing the full fixed page makes fixed the current view. After the restart the view is
    // still fixed, but the page is the small one.
    Coordinator().NoteMapPageShown(Coordinator().GetMapPage(KXMappingCoordinator::kFixedPageFull).GetPageHandle());
    EXPECT_EQ(Coordinator().CurrentMapPage().GetName(), "FixedHomePageFull");
    Coordinator().SetGaiEffect(2);
    // The settings are written by Stop, so the files are checked before the coordinator is deleted
    // and made anew.
    Main().Stop();
    ASSERT_TRUE(std::filesystem::exists(File(0, "GlobalSettings.sdm")));
    ASSERT_TRUE(std::filesystem::exists(File(1, "GeneralAppSettings.sdm")));
    KXMainCoordinator::Delete();
    // Emptied here so that what is found in the queue later was sent by the second start.
    Drain(mapSupport);

    Create();
    const MapViewState& back = Coordinator().GetViewSettings(KXMappingCoordinator::kFixedSettings);
    EXPECT_EQ(back.ZoomLevel, 2.5f);
    EXPECT_EQ(back.LeftRight, -12.25f);
    EXPECT_EQ(back.UpDown, 3.5f);
    EXPECT_EQ(back.VisibleWidth, 120.0f);
    EXPECT_EQ(Coordinator().GetViewSettings(KXMappingCoordinator::kMovingSettings).VisibleWidth, 60.0f);
    EXPECT_EQ(Coordinator().GetCurrentView(), KXMappingCoordinator::kFixed);
    // The size is not kept: the small page comes first.
    EXPECT_EQ(Coordinator().CurrentMapPage().GetName(), "FixedHomePage");
    EXPECT_EQ(Coordinator().GetGaiEffect(), 2);
    // The stored effect went to the map support task at the start.
    const std::vector<Bytes> sent = Drain(mapSupport);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), Message(0x02010072, 24, {2}));
}

TEST_F(Mapping, StoredViewValuesAViewCannotUseKeepTheirDefaults)
{
    // Each value is judged by itself: in the first section the zoom 0 and the width -5 are refused
    // while the pan 2.5 beside them is taken. Zoom and width must be finite and above zero, and
    // 0.001 is still accepted. A number followed by other text, such as "3 m", is refused as a
    // whole and not read as 3. View 7 names no view, so perspective stays.
    Write(File(0, "GlobalSettings.sdm"), "[Perspective]\nZoomLevel = 0\nVisibleWidth = -5\nLeftRight = 2.5\n"
                                         "[Fixed]\nZoomLevel = nan\nVisibleWidth = inf\nUpDown = -inf\n"
                                         "[Moving]\nZoomLevel = 0.5\nVisibleWidth = 0.001\n"
                                         "[Turning]\nZoomLevel = fast\nLeftRight = 3 m\nUpDown =\n"
                                         "[View]\nView = 7\n");
    Create();
    const MapViewState& perspective = Coordinator().GetViewSettings(KXMappingCoordinator::kPerspectiveSettings);
    EXPECT_EQ(perspective.ZoomLevel, 1.0f);
    EXPECT_EQ(perspective.VisibleWidth, 60.0f);
    EXPECT_EQ(perspective.LeftRight, 2.5f);
    const MapViewState& fixed = Coordinator().GetViewSettings(KXMappingCoordinator::kFixedSettings);
    EXPECT_EQ(fixed.ZoomLevel, 1.0f);
    EXPECT_EQ(fixed.VisibleWidth, 60.0f);
    EXPECT_EQ(fixed.UpDown, 0.0f);
    const MapViewState& moving = Coordinator().GetViewSettings(KXMappingCoordinator::kMovingSettings);
    EXPECT_EQ(moving.ZoomLevel, 0.5f);
    EXPECT_EQ(moving.VisibleWidth, 0.001f);
    // Words and empty values are no numbers; a missing key keeps its
    // default too.
    const MapViewState& turning = Coordinator().GetViewSettings(KXMappingCoordinator::kTurningSettings);
    EXPECT_EQ(turning.ZoomLevel, 1.0f);
    EXPECT_EQ(turning.LeftRight, 0.0f);
    EXPECT_EQ(turning.UpDown, 0.0f);
    EXPECT_EQ(turning.VisibleWidth, 60.0f);
    EXPECT_EQ(Coordinator().GetCurrentView(), KXMappingCoordinator::kPerspective);
}

TEST_F(Mapping, TheTurningViewShowsTheMachinesTurnAtTheLargeMapsAspect)
{
    Create();
    // Without current setup data the turning settings stay as they are.
    Coordinator().EnableTurningView();
    EXPECT_EQ(Count("KXMappingCoordinator::GetTurningViewOffset ERROR!"), 1u);
    EXPECT_EQ(Coordinator().GetViewSettings(KXMappingCoordinator::kTurningSettings).VisibleWidth, 60.0f);
    EXPECT_TRUE(Coordinator().IsTurningViewOn());
    EXPECT_EQ(Coordinator().CurrentMapPage().GetName(), "TurningViewPage");
    EXPECT_TRUE(Coordinator().GetLeftMapMask().IsTurningViewOn());
    Coordinator().ExitTurningView();
    EXPECT_EQ(Coordinator().CurrentMapPage().GetName(), "PerspectiveHomePage");

    struct Case {
        double width, front, length, visible;
    };
    // The visible width fits the larger of three implement widths and six times the aspect times
    // an offset of 4.5 plus front offset plus length. Width 10 gives 30 against 47.53, so the
    // offset rules. Width 50 gives 150, so the width rules. With 1.5 and 4.0 added the offset is
    // 10 and the result about 105.63.
    const Case cases[] = {
        {10.0, 0.0, 0.0, 3 * 2 * 1.7604456824512535 * 4.5},  // 47.53
        {50.0, 0.0, 0.0, 150.0},
        {10.0, 1.5, 4.0, 3 * 2 * 1.7604456824512535 * 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        CSDRDataObject setup;
        {
            CSDRDataObjectWriter writer(&setup);
            ImplementWidthSettings widths;
            // The stored record is read first and one field replaced, so the other fields go back
            // as they were.
            writer.GetImplementWidthSettings(widths, 1);
            widths.implementWidth = Metres(c.width);
            ASSERT_TRUE(writer.SetImplementWidthSettings(widths, 1));
            ImplementOffsetSettings offsets;
            writer.GetImplementOffsetSettings(offsets, 1);
            offsets.frontOffset = Metres(c.front);
            offsets.implementLength = Metres(c.length);
            ASSERT_TRUE(writer.SetImplementOffsetSettings(offsets, 1));
        }
        Main().SetCSDRSetupData(&setup);
        Coordinator().EnableTurningView();
        const MapViewState& turning = Coordinator().GetViewSettings(KXMappingCoordinator::kTurningSettings);
        EXPECT_NEAR(turning.VisibleWidth, c.visible, 1e-4);
        EXPECT_EQ(turning.ZoomLevel, 1.0f);
        Coordinator().ExitTurningView();
        // The setup object ends with this pass of the loop, so the main coordinator must let go of
        // it first.
        Main().SetCSDRSetupData(nullptr);
    }
    // Ties the aspect written out in the table to the coordinator's own constant. The 472 by 359
    // picture's aspect, about 1.31, would give about 35.5 instead.
    EXPECT_NEAR(3 * 2 * KXMappingCoordinator::kLargeMapAspect * 4.5, 47.53, 0.005);
}

TEST_F(Mapping, OnlyAChangedRecordingReportIsLogged)
{
    Create();
    DebugHistory& history = KXMappingCoordinator::GetRecordingHistory();
    // The history is reached through a static function and not through one coordinator, so it is
    // restarted to begin empty.
    history.ResetAndStart();
    Post(0x02010040, 1);
    EXPECT_TRUE(Coordinator().IsCoverageRecording());
    EXPECT_TRUE(Coordinator().GetRecordingControl().IsRecording());
    const std::string once = testsupport::HistoryText(history);
    EXPECT_NE(once.find(">>>CoverageRecordingControl.StartRecording"), std::string::npos);
    // The same report a second time must leave the logged text exactly as it was.
    Post(0x02010040, 1);
    EXPECT_EQ(testsupport::HistoryText(history), once);
    Post(0x02010040, 0);
    EXPECT_FALSE(Coordinator().GetRecordingControl().IsRecording());
    EXPECT_NE(testsupport::HistoryText(history).find(">>>CoverageRecordingControl.StopRecording"), std::string::npos);

    Post(0x02010043, 1);
    EXPECT_TRUE(Coordinator().GetRecordingControl().IsEnabled());
    // A request goes out as a message to the recording task, with 1 for start.
    Coordinator().RequestRecordingStateChange(true);
    EXPECT_EQ(Drain(recordingSource), (std::vector<Bytes>{Message(0x02010041, 24, {1})}));
}

TEST_F(Mapping, TheLeftMapModeTakesTheFirstRuleThatApplies)
{
    KXMainCoordinator& main = Create();
    KXAppsSettings& settings = main.GetGeneralCoordinator().GetAppsSettings();
    KXDataManagerCoordinator& data = main.GetDataManagerCoordinator();
    struct Case {
        const char* what;
        bool accepted, easyStart, mapShown, disabled;
        std::int32_t mode;
    };
    // No row supplies setup data, so the last rule, mode 2, would fit all of them; the rows above
    // it show which conditions come before it. Easy start gives mode 3 on a map page but mode 1
    // elsewhere.
    const Case cases[] = {
        {"no agreement", false, false, false, false, 3},       {"easy start on a map page", true, true, true, false, 3},
        {"easy start elsewhere", true, true, false, false, 1}, {"applications disabled", true, false, false, true, 1},
        {"setup incomplete", true, false, false, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.SetAgreementAccepted(c.accepted);
        // The rows run on one coordinator, so each starts by undoing what the row before may have
        // left on: the transfer here and the wizard just below.
        data.SetTransferInProgress(false);
        if (c.easyStart)
            main.GetUICoordinator().OpenSetupWizard();
        else
            main.GetUICoordinator().LeaveEasyStart();
        Pump();  // the wizard's own page events first
        // A transfer disables the applications.
        data.SetTransferInProgress(c.disabled);
        const std::uint16_t page = c.mapShown
                                       ? Coordinator().GetMapPage(KXMappingCoordinator::kMovingPage).GetPageHandle()
                                       : Page("KXCormiraMain");
        // The page number travels low byte first. The event comes last, when the other conditions
        // of the row are already in place.
        Route({UI_PAGE_SHOWN, std::uint8_t(page), std::uint8_t(page >> 8), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
        EXPECT_EQ(Coordinator().IsLeftMapPageShown(), c.mapShown);
        EXPECT_EQ(Coordinator().GetLeftMapMask().GetShortcutState(), c.mode);
    }
}

TEST_F(Mapping, ClearingSendsTheKindAndTheFieldsIdText)
{
    Create();
    const std::uint8_t raw[16] = {0x78, 0x56, 0x34, 0x12, 0xBC, 0x9A, 0xF0, 0xDE, 1, 2, 3, 4, 5, 6, 7, 8};
    const BDC_ERID field(raw);
    const std::string text = KXMappingCoordinator::IdText(field);
    ASSERT_EQ(text.size(), 36u);
    EXPECT_EQ(text[8], '-');
    Coordinator().ClearThisFieldMap(field);
    Coordinator().ClearCurrentFieldMap();
    Coordinator().ClearAllFieldMaps();
    // The id text is copied in at byte 24 without a terminator; its 36 characters end at byte 60
    // of the 64.
    Bytes specific = Message(0x0201006F, 64, {40});
    std::memcpy(specific.data() + 24, text.data(), text.size());
    // The two general requests share one message type and differ in their value: 0 clears the
    // current field and 1 clears all.
    EXPECT_EQ(Drain(mapSupport),
              (std::vector<Bytes>{specific, Message(0x02010070, 24, {0}), Message(0x02010070, 24, {1})}));
    EXPECT_EQ(Count("KXMappingCoordinator::ClearThisFieldMap"), 1u);
    EXPECT_EQ(Count("KXMappingCoordinator::ClearAllFieldMaps"), 1u);
}

TEST_F(Mapping, ClearingAllButTheCurrentFieldWithNoFieldSelectedClearsEveryField)
{
    // The sender and the engine are set up before the application is created, so that the clearing
    // requests can be recorded.
    MEPSender::Initialize();
    auto engine = std::make_unique<testsupport::RecordingMapEngine>();
    // The program's one setup root, which files every entity made under it.
    SharedDataRegion region;
    region.SetName("AcBdcRegion");
    MemoryPartition* partition = region.AddPartition(1, sizeof(BDC_SetupRoot), "AcBdcPart1");
    ASSERT_EQ(region.Create(), SC_SUCCESS);
    // The root is built inside the region's partition, so the region has to be created first and
    // has to outlive the root.
    BDC_SetupRoot& root = *BDC_SetupRoot::CreateStatic(nullptr, partition);
    root.Initialize();
    std::set<std::string> fields;
    BDC_ERID client, farm;
    ASSERT_EQ(root.NewClient("Grower", client), BDC_SUCCESS);
    // Two farms with two fields each give four ids, so the test also shows that the clearing goes
    // beyond a single farm.
    for (const char* farmName : {"North", "South"}) {
        ASSERT_EQ(root.NewFarm(client, farmName, farm), BDC_SUCCESS);
        for (const char* fieldName : {"A", "B"}) {
            BDC_ERID id;
            ASSERT_EQ(root.NewField(farm, std::string(farmName) + fieldName, id), BDC_SUCCESS);
            fields.insert(KXMappingCoordinator::IdText(id));
        }
    }
    CSDRDataObject setup;  // no field selected: the undefined id
    Create();
    Main().SetBDCSetupData(&root);
    Main().SetCSDRSetupData(&setup);
    Coordinator().ClearAllMapsExceptCurrent();
    std::set<std::string> cleared;
    for (const MapEngineRequest& r : engine->Sent())
        if (r.command == ME_CMD_DELETE_ALL_STORED_LAYERS) {
            std::string tag;
            // The tag is a fixed field from byte 80 that ends at the first zero byte or at its
            // full length, whichever comes first.
            for (std::uint32_t i = 0; i < MAP_ENGINE_TAG_LENGTH && r.U8(80 + i) != 0; ++i)
                tag.push_back(char(r.U8(80 + i)));
            cleared.insert(tag);
        }
    // Comparing sets leaves the order of the deletions open but catches a field that was left out
    // or an id that belongs to none.
    EXPECT_EQ(cleared, fields);
    // The value 2 tells the map support task to clear all but the current field; it is sent even
    // though no field is selected.
    EXPECT_EQ(Drain(mapSupport), (std::vector<Bytes>{Message(0x02010070, 24, {2})}));
    Main().SetCSDRSetupData(nullptr);
    Main().SetBDCSetupData(nullptr);
    // The views let go of their maps before the proxy goes.
    KXMainCoordinator::Delete();
    engine.reset();
    MappingEngineProxyAPI::DestroyInstance();
    MEPSender::Shutdown();
    root.Initialize();
    BDC_SetupRoot::DestroyStatic();
}

}  // namespace
