// The home page against the terminal's record: what its lines show, and
// where its buttons lead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "ISODocumentation/TaskConfigDataObject.hpp"
#include "TaskDataFixture.hpp"

namespace uiapp_test {
namespace {

constexpr std::uint8_t kVariableReference = 6;

// What an output string shows as the terminal was told: "#id" of the
// string variable it refers to, else its own text (the pool's is empty).
std::string ShownIn(const std::vector<Bytes>& sent, std::uint16_t id)
{
    std::uint16_t variable = 0xFFFF;
    std::string text;
    for (const Bytes& c : sent) {
        if (c.size() >= 3 && (c[1] | c[2] << 8) != id)
            continue;
        if (c.size() >= 6 && c[0] == 0xAF && c[3] == kVariableReference)
            variable = std::uint16_t(c[4] | c[5] << 8);
        else if (c.size() >= 5 && c[0] == 0xB3)
            text.assign(c.begin() + 5, c.begin() + 5 + (c[3] | c[4] << 8));
    }
    // A string value of the terminal is padded with spaces to the field's
    // length.
    text.erase(text.find_last_not_of(' ') + 1);
    return variable != 0xFFFF ? "#" + std::to_string(variable) : text;
}

std::string Number(std::uint16_t id) { return "#" + std::to_string(id); }

class MainPage : public SetupWithTaskData {
protected:
    void SetUp() override
    {
        SetupWithTaskData::SetUp();
        SetTask(0);
        ShowMain();
    }
    void TearDown() override
    {
        SetTask(0);
        SetupWithTaskData::TearDown();
    }

    KXCormiraMain& Page() { return Main().GetGeneralCoordinator().GetMainPage(); }
    static void SetTask(std::int32_t id)
    {
        TaskConfigDataObject* config = TaskConfigDataObject::GetInstance();
        ASSERT_NE(config, nullptr);
        TaskConfigDataObjectLock lock(config);
        config->taskId = id;
    }
    void Touch(std::uint16_t button, std::uint8_t code)
    {
        Route({0x01, code, std::uint8_t(button), std::uint8_t(button >> 8), 0xFF, 0xFF, 0x01, 0xFF});
    }
    std::string Shown(std::uint16_t id)
    {
        Pump();
        return ShownIn(sent, id);
    }
    // The page shown on the terminal, the one before it hidden, as the
    // command router reports both.
    void ShowOnTerminal(UIPage& page, UIPage& before)
    {
        page.Show();
        for (const auto& [code, handle] :
             {std::pair{UI_PAGE_HIDDEN, before.GetPageHandle()}, std::pair{UI_PAGE_SHOWN, page.GetPageHandle()}})
            Route({code, std::uint8_t(handle), std::uint8_t(handle >> 8), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    }
    UIPage& PortPage() { return Main().GetGeneralCoordinator().GetPortSettingsPage(); }
    // The main page in front, as the terminal reports it: its buttons' events
    // carry it.
    void ShowMain()
    {
        MaskManagerShowPage("KXCormiraMain");
        const std::uint16_t handle = Page().GetPageHandle();
        Route({UI_PAGE_SHOWN, std::uint8_t(handle), std::uint8_t(handle >> 8), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    }
    void Refresh()
    {
        Page().RequestRefresh(true);
        Pump();
    }
    void SelectFarmAndField(const std::string& farmName, const std::string& fieldName)
    {
        const BDC_ERID client = Coordinator().NewClient("Hill");
        const BDC_ERID farm = Coordinator().NewFarm(client, farmName);
        const BDC_ERID field = Coordinator().NewField(farm, fieldName);
        WriteCurrent([&](CSDRDataObjectWriter& w) {
            w.SetClientERID(client);
            w.SetFarmERID(farm);
            w.SetFieldERID(field);
        });
    }
};

// Every button leads where it says, and only once it is released: pressed
// (code 1) and held (code 2) it leaves the main page in front.
TEST_F(MainPage, EachButtonActsOnlyWhenReleased)
{
    struct Case {
        std::uint16_t button;
        const char* shown;
    };
    const Case cases[] = {
        {KXCormiraMain::kDataManagementButton, "KXDataManagement"},
        {KXCormiraMain::kSetupWizardButton, "KXModeSetup"},
        // The setup is not complete: each quick change says so.
        {KXCormiraMain::kWidthQuickChangeButton, "QuickChangeWidthPopup"},
        {KXCormiraMain::kFieldQuickChangeButton, "QuickChangeFieldPopup"},
        {KXCormiraMain::kGuidanceQuickChangeButton, "QuickChangeGuidancePopup"},
        {KXCormiraMain::kDocumentationQuickChangeButton, "QuickChangeDocPopup"},
        // Nothing is set up: the popup that says so instead of the run page.
        {KXCormiraMain::kRunPageButton, "KXRunPageDisabled"},
        {KXCormiraMain::kGuidanceSettingsButton, "KXGuidanceSettings"},
        // The diagnostics page chosen last.
        {KXCormiraMain::kDiagnosticsButton, "KXRecordingDiagnostics"},
    };
    Main().GetDiagnosticsCoordinator().SetCurrentPage(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        MaskManagerCloseAllPopupsAndWarnings();
        MaskManagerEndWizard();
        ShowMain();
        ASSERT_EQ(Visible(), UIApp::Page("KXCormiraMain"));
        Touch(c.button, 1);
        Touch(c.button, 2);
        EXPECT_EQ(Visible(), UIApp::Page("KXCormiraMain"));
        Touch(c.button, 0);
        EXPECT_EQ(Visible(), UIApp::Page(c.shown));
    }
}

TEST_F(MainPage, DataManagementWhileAnApplicationIsBusyShowsOnlyTheCardInUsePopup)
{
    const Bytes recording = Message(0x02010040, 24, {1});
    Offer(recording);
    ASSERT_TRUE(Main().GetGeneralCoordinator().IsApplicationEnabled());
    MaskManagerCloseAllPopupsAndWarnings();
    ShowMain();
    Touch(KXCormiraMain::kDataManagementButton, 0);
    EXPECT_EQ(Visible(), UIApp::Page("KXCardInUse"));
    EXPECT_FALSE(Main().GetDataManagerCoordinator().IsManagementOpen());
}

// Without setup data, as the guidance coordinator runs before it comes.
using MainPageGuidance = UIApp;

// The notice that data management waits for the recording: its text, its Ok
// and the Ok on key F are told the terminal as the user interface starts.
TEST_F(MainPageGuidance, TheCardInUseNoticeGetsItsTextAndItsOkOnKeyF)
{
    Create();
    const auto has = [this](const Bytes& command) {
        return std::find(created.begin(), created.end(), command) != created.end();
    };
    EXPECT_TRUE(has({0xAF, 0xE4, 0x18, kVariableReference, 0x3B, 0x19, 0, 0})) << "6372 shows 6459";
    EXPECT_TRUE(has({0xA8, 0x0C, 0x18, 0xFF, 0x77, 0x04, 0, 0})) << "6156 points at 1143";
    EXPECT_TRUE(has({0xAF, 0xB7, 0x18, 0xCD, 'F', 0x77, 0x04, 0xFF})) << "1143 on key F of 6327";
}

TEST_F(MainPageGuidance, TheGuidanceLineShowsTheModesTextOrTheTracksName)
{
    struct Case {
        std::int32_t mode;
        bool track;
        std::string shown;
    };
    const Case cases[] = {
        {1, true, Number(1943)},    {3, true, Number(1961)},    {2, false, Number(4592)},   {4, false, Number(4592)},
        {2, true, "East headland"}, {4, true, "East headland"}, {5, true, "East headland"}, {0, true, Number(1933)},
        {6, true, Number(1933)},    {9, true, Number(1933)},
    };
    Create();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.track ? " with a track" : ""));
        Offer(GuidanceUpdate(1, std::uint32_t(c.mode)));
        KXGuidanceDataModel& model = Main().GetGuidanceCoordinator().GetGuidanceDataModel();
        model.SetSelectedTrack(c.track ? BDC_NameIDPair("East headland", BDC_ERID::FromWords(0x71, 0x72, 0x73, 7))
                                       : BDC_NameIDPair());
        Main().GetGeneralCoordinator().GetMainPage().RequestRefresh(true);
        Pump();
        EXPECT_EQ(ShownIn(sent, KXCormiraMain::kGuidanceLine), c.shown);
    }
}

TEST_F(MainPage, TheFarmAndFieldLinesFollowTheSetupAndCutLongNames)
{
    // No farm chosen yet.
    Refresh();
    EXPECT_EQ(Shown(KXCormiraMain::kFarmLine), Number(4426));
    EXPECT_EQ(Shown(KXCormiraMain::kFieldLine), "");

    const std::string farm40 = "Farm of forty characters, all of them ..";
    ASSERT_EQ(farm40.size(), 40u);
    SelectFarmAndField(farm40, "Long acre");
    Refresh();
    EXPECT_EQ(Shown(KXCormiraMain::kFarmLine), farm40.substr(0, 35));
    EXPECT_EQ(Shown(KXCormiraMain::kFieldLine), "Long acre");

    // Shown again after a farm change: the new farm, with no refresh asked.
    ShowOnTerminal(PortPage(), Page());
    SelectFarmAndField("South", "Low meadow");
    ShowOnTerminal(Page(), PortPage());
    EXPECT_EQ(Shown(KXCormiraMain::kFarmLine), "South");
    EXPECT_EQ(Shown(KXCormiraMain::kFieldLine), "Low meadow");

    // The setup data gone: the fixed text and an empty field line.
    Main().SetCSDRSetupData(nullptr);
    Refresh();
    EXPECT_EQ(Shown(KXCormiraMain::kFarmLine), Number(4426));
    EXPECT_EQ(Shown(KXCormiraMain::kFieldLine), "");
}

TEST_F(MainPage, TheTaskLineShowsTheTasksDesignatorOnlyWhileTheTaskDataAreReady)
{
    std::int32_t spraying = 0;
    std::int32_t unnamed = 0;
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        spraying = accessor.NewTask("Spraying", 0, 0, 0);
        unnamed = accessor.NewTask("", 0, 0, 0);
    }
    ASSERT_LT(spraying, 0);
    ASSERT_LT(unnamed, 0);
    const auto ready = [&](std::uint8_t open) { Offer(Message(0x020100B6, 24, {open})); };

    SetTask(spraying);
    ready(0);
    EXPECT_EQ(Shown(KXCormiraMain::kTaskLine), Number(7222));
    ready(1);
    EXPECT_EQ(Shown(KXCormiraMain::kTaskLine), "Spraying");
    ready(0);
    EXPECT_EQ(Shown(KXCormiraMain::kTaskLine), Number(7222));

    struct Case {
        const char* what;
        std::int32_t task;
        std::string shown;
    };
    const Case cases[] = {
        {"a designator set but empty", unnamed, ""},
        {"no task chosen", 0, Number(7222)},
        {"a task the database does not hold", -77, Number(7222)},
        {"the named task", spraying, "Spraying"},
    };
    ready(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetTask(c.task);
        Refresh();
        EXPECT_EQ(Shown(KXCormiraMain::kTaskLine), c.shown);
    }
}

TEST_F(MainPage, TheLayoutPlacesTheLinesAndTheDocumentationButtonOnce)
{
    const auto pointedAt = [&](std::uint16_t pointer) {
        std::uint16_t value = 0xFFFF;
        int times = 0;
        for (const Bytes& c : sent)
            if (c.size() >= 6 && c[0] == 0xA8 && (c[1] | c[2] << 8) == pointer) {
                value = std::uint16_t(c[4] | c[5] << 8);
                ++times;
            }
        return std::pair<std::uint16_t, int>(value, times);
    };
    Refresh();
    Refresh();
    EXPECT_EQ(pointedAt(3488), std::make_pair(std::uint16_t(1295), 1));
    EXPECT_EQ(pointedAt(3489), std::make_pair(std::uint16_t(1296), 1));
    EXPECT_EQ(pointedAt(2730), std::make_pair(std::uint16_t(7214), 1));
}

// A help key on a page without a help page would empty the help region and
// show nothing: it is drawn only where it opens the page's help.
TEST_F(MainPage, TheHelpKeyIsDrawnOnlyOnAPageWithHelpAndThereOpensIt)
{
    KXGeneralCoordinator& general = Main().GetGeneralCoordinator();
    struct Case {
        const char* name;
        UIPage& page;
        std::uint16_t pointer;  // on the page's soft keys
        bool helped;
    };
    const Case cases[] = {
        {"the main page", Page(), 2737, true},
        {"the agreement", general.GetAgreementPage(), 3197, false},
        {"the agreement's confirmation", general.GetAgreementConfirmPage(), 3318, false},
    };
    // Pages are told the working set is active; their help needs it.
    Route({UI_PAGE_WORKING_SET_ACTIVE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowOnTerminal(PortPage(), Page());
        MaskManagerSetLeftRegionVisible(false);
        ShowOnTerminal(c.page, PortPage());
        int pointed = -1;
        for (const std::vector<Bytes>* commands : {&created, &sent})
            for (const Bytes& b : *commands)
                if (b.size() >= 6 && b[0] == 0xA8 && (b[1] | b[2] << 8) == c.pointer)
                    pointed = b[4] | b[5] << 8;
        EXPECT_EQ(pointed, c.helped ? 2177 : 0xFFFF);
        if (!c.helped)
            continue;
        Route({UI_PAGE_HELP, std::uint8_t(c.page.GetPageHandle()), std::uint8_t(c.page.GetPageHandle() >> 8), 0xFF,
               0xFF, 0xFF, 0xFF, 0xFF});
        EXPECT_EQ(MaskManagerGetLeftRegionState(), UIPageManager::kLeftRegionHelp);
        EXPECT_NE(UIApp::Page(c.page.GetHelpPageName()), UIPageRef::kNoHandle);
        EXPECT_EQ(TheUIPageManager().GetLastLeftRegionHandle(), UIApp::Page(c.page.GetHelpPageName()));
    }
    MaskManagerSetLeftRegionVisible(false);
}

TEST_F(MainPage, APendingHelpRequestOpensTheHelpRegionOnlyOnceTheAgreementIsAccepted)
{
    KXUICoordinator& ui = Main().GetUICoordinator();
    KXAppsSettings& settings = Main().GetGeneralCoordinator().GetAppsSettings();
    struct Case {
        bool accepted;
        bool helpShown;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.accepted);
        ShowOnTerminal(PortPage(), Page());
        MaskManagerSetLeftRegionVisible(false);
        settings.SetAgreementAccepted(c.accepted);
        ui.SetHelpPending(true);
        ShowOnTerminal(Page(), PortPage());
        EXPECT_EQ(MaskManagerGetLeftRegionState() != 0, c.helpShown);
        // Hidden, the page forgets the request.
        ShowOnTerminal(PortPage(), Page());
        EXPECT_FALSE(ui.IsHelpPending());
    }
}

}  // namespace
}  // namespace uiapp_test
