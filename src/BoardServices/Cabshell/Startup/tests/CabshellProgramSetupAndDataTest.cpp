// The agreement, the main page, the setup wizard and data management.
#include "CabshellProgramFixture.hpp"

using namespace programtest;

// The screen-driving helpers the in-process program tests share.
using onscreen::AcceptTheAgreementForGood;

using onscreen::kAgreementBox;

using onscreen::kConfirmationYes;

using onscreen::TheAgreementTakesTouches;

using onscreen::TheMainPageShowsTheCompleteSetup;

namespace {

// The agreement's first text's down button, where the terminal draws it.
constexpr const char* kAgreementDown = "--board touch 602 319";

// How far the first text is scrolled on the terminal: its child position
// in its container, negated; -1 when the pool in front has no such text.
int AgreementTextOffset()
{
    constexpr std::uint16_t kContainer = 7885, kText = 7886;
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    const VTObjectPool* front = vt.GetActivePool();
    const auto* container = front != nullptr ? dynamic_cast<const VTContainer*>(front->FindObject(kContainer)) : nullptr;
    if (container == nullptr)
        return -1;
    for (const VTObjectRef& child : container->GetChildren())
        if (child.objectId == kText)
            return -child.y;
    return -1;
}

// The first text's down button touched until the text has moved one step
// further down: the user interface may not yet take the agreement's buttons
// when the terminal shows it first.
bool StepTheAgreementDown(const testsupport::TempDir& dir)
{
    constexpr int kStep = 257;
    const int target = AgreementTextOffset() + kStep;
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (RunShellbridge(dir, kAgreementDown).status != 0)
            return false;
        if (testsupport::WaitFor([&] { return AgreementTextOffset() == target; }, 3s))
            return true;
    }
    return false;
}

// The second row of the port settings page's open lists.
constexpr int kPortListSecondRowY = 250;

}  // namespace

// A fresh root: the user interface shows the end-user agreement in front of
// everything; its accept button asks for the confirmation, whose button
// stores the acceptance and brings the main page to the screen (the display's
// working set on the first home page); after a restart of the program the
// first current setup update asks for the run page at once, with no
// agreement: nothing being set up, the main page comes with the popup that
// says why the run page is not shown.
TEST(CabshellProgram, TheAgreementIsShownOnAFreshRootAndOnceConfirmedTheMainPage)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("agreement");
    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
    // An entry of one history, once a dump holds it.
    const auto logged = [&](const char* history, const char* entry) {
        return testsupport::WaitFor([&] {
            if (RunShellbridge(dir, "HistoryDumpAllToFile").status != 0)
                return false;
            const std::string histories = AllDebugFiles(debugFiles);
            const std::size_t at = histories.find(history);
            return at != std::string::npos && histories.find(entry, at) != std::string::npos;
        }, 60s);
    };
    {
        // In this process, to touch only once the user interface took its
        // first current setup update and the terminal has started up (see
        // TheAgreementTakesTouches).
        ProgramInThisProcess program(dir);
        ASSERT_TRUE(program.WaitForBoot()) << program.Output();
        const AutomatedTestMode testMode;
        ExpectSnapshotMatchesGolden(dir, kAgreementAtStart);
        ASSERT_TRUE(TheAgreementTakesTouches());
        // Two steps down the first text: its up button on, the thumb lower.
        // The snapshot's Home press leaves the agreement where it is.
        ASSERT_TRUE(StepTheAgreementDown(dir));
        ASSERT_TRUE(StepTheAgreementDown(dir));
        ExpectSnapshotMatchesGolden(dir, "ui_agreement_two_steps_down.png");
        EXPECT_EQ(AgreementTextOffset(), 2 * 257);
        // Ticked, the box enables accepting for good, which asks for the
        // confirmation.
        ASSERT_EQ(RunShellbridge(dir, kAgreementBox).status, 0);
        ASSERT_TRUE(testsupport::WaitFor([] { return ButtonEnabled(7883); }, 30s));
        ASSERT_TRUE(AcceptTheAgreementForGood(dir));
        ExpectSnapshotMatchesGolden(dir, "ui_agreement_confirmation.png");
        ASSERT_EQ(RunShellbridge(dir, kConfirmationYes).status, 0);
        // The screen first: a history read stops the history while it runs,
        // and the page's line, logged as the page goes to the terminal, is in
        // before the terminal has drawn it.
        ExpectSnapshotMatchesGolden(dir, kMainPage);
        EXPECT_NE(testsupport::HistoryText(DisplayServicesHistory()).find("UIPage::ShowPage() - DataMaskId: 1251"),
                  std::string::npos)
            << testsupport::HistoryText(DisplayServicesHistory());
        EXPECT_EQ(program.Stop(), 0) << program.Output();
    }
    const std::string stored = testsupport::ReadFileBytes(dir.Path() / "root" / kAppsSettingsFile);
    const std::size_t section = stored.find("[QXAApps]");
    ASSERT_NE(section, std::string::npos) << stored;
    const std::size_t accepted = stored.find("LicenseAccepted=", section);
    ASSERT_NE(accepted, std::string::npos) << stored;
    EXPECT_EQ(stored.substr(accepted + 16, 1), "1") << stored;
    EXPECT_TRUE(accepted + 17 == stored.size() || stored[accepted + 17] == '\r' || stored[accepted + 17] == '\n')
        << stored;

    std::error_code ec;
    std::filesystem::remove_all(debugFiles, ec);
    RunningCabshell again(dir, dir.Str() + "/root");
    ASSERT_TRUE(again.WaitFor("SystemManager: Boot completed")) << again.Log();
    ASSERT_EQ(RunShellbridge(dir, "VTSetAutomatedTestMode 1").status, 0);
    // Nothing is set up: the main page with the popup that says why the run
    // page is not shown.
    ExpectSnapshotMatchesGolden(dir, kRunPageDisabled);
    EXPECT_TRUE(logged("Display Services ****", "UIPage::ShowPage() - DataMaskId: 1251")) << AllDebugFiles(debugFiles);
    EXPECT_TRUE(logged("Display Services ****", "UIPage::ShowPage() - DataMaskId: 1006")) << AllDebugFiles(debugFiles);
    EXPECT_EQ(AllDebugFiles(debugFiles).find("UIPage::ShowPage() - DataMaskId: 5725"), std::string::npos)
        << AllDebugFiles(debugFiles);
    again.Signal(SIGTERM);
    EXPECT_EQ(again.WaitExit(), 0) << again.Log();
}

namespace {

// The first whole test event of that name in the console output at or after
// from; empty when there is none yet.
std::string TestEventIn(const std::string& log, const std::string& name, std::size_t from = 0)
{
    const std::size_t named = log.find("<TestEvent>\n  <EventName>" + name + "</EventName>\n", from);
    if (named == std::string::npos)
        return {};
    const std::size_t end = log.find("</TestEvent>\n", named);
    return end == std::string::npos ? std::string() : log.substr(named, end + 13 - named);
}

std::string Replaced(std::string text, const std::string& what, const std::string& with)
{
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// What the terminal prints for the harness's commands, as fixtures: the
// working set's pool id and NAME are filled in.
// DisplayPools lists every loaded pool of a node, the display's own clients'
// too: the working set's entry in it.
constexpr const char* kWorkingSetPoolGolden = R"(    <ObjectPool>
      <PoolId>{POOL}</PoolId>
      <Name>{NAME}</Name>
      <Text>Sprayer &amp; Co</Text>
    </ObjectPool>
)";

constexpr const char* kSelectObjectGolden = R"(<TestEvent>
  <EventName>SelectObject</EventName>
  <Arguments>
    <PoolId>{POOL}</PoolId>
    <ObjectId>2000</ObjectId>
  </Arguments>
  <Object>
    <PoolId>{POOL}</PoolId>
    <ObjectId>2000</ObjectId>
    <ObjectType>8</ObjectType>
  </Object>
  <Result>Success</Result>
  <ErrorCode>0x00000000</ErrorCode>
</TestEvent>
)";

constexpr const char* kDisplayKeyboardGolden = R"(<TestEvent>
  <EventName>DisplayKeyboard</EventName>
  <Keyboard>
    <KeyboardType>2</KeyboardType>
  </Keyboard>
</TestEvent>
)";

constexpr const char* kUnsupportedGolden = R"(<TestEvent>
  <EventName>UnsupportedCommand</EventName>
  <Arguments>
    <Message>0xF4000C05{POOLHEX}D007</Message>
  </Arguments>
  <Result>Failure</Result>
  <ErrorCode>0x00000040</ErrorCode>
</TestEvent>
)";

}  // namespace

// The main page on a complete setup as the terminal draws it: the farm and
// field chosen, guidance off, no task.
TEST(CabshellProgram, OnACompleteSetupTheMainPageShowsItsFarmFieldAndTrackingMode)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("mainsetup");
    ASSERT_NO_FATAL_FAILURE(PrepareCompleteSetup(dir.Path() / "root"));
    ASSERT_TRUE(WithoutImplementNotice(dir));
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    const AutomatedTestMode testMode;
    ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_TRUE(TheMainPageShowsTheCompleteSetup());
    ExpectSnapshotMatchesGolden(dir, "ui_main_page_complete_setup.png");
    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

// The main page's nine buttons on the display's own terminal, one a
// program on a complete setup: each reaches its page from the main page, the
// quick changes their one-step wizards. The data management button shows on
// the advanced model with a card in.
struct MainPageButtonCase {
    const char* name;
    int row, column;
    std::uint16_t mask;
};

void PrintTo(const MainPageButtonCase& c, std::ostream* os) { *os << c.name; }

class MainPageButtons : public ::testing::TestWithParam<MainPageButtonCase> {};

TEST_P(MainPageButtons, ReachesItsPage)
{
    const MainPageButtonCase& c = GetParam();
    testsupport::TempDir dir("mainpage");
    ASSERT_NO_FATAL_FAILURE(PrepareCompleteSetup(dir.Path() / "root"));
    const bool dataManagement = c.row == 2 && c.column == 0;
    if (dataManagement) {
        RunningCabshell cabshell(dir, dir.Str() + "/root");
        ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
        ASSERT_EQ(RunShellbridge(dir, "Personality 1").status, 0);
        ASSERT_EQ(cabshell.WaitExit(), 75) << cabshell.Log();
        std::filesystem::create_directories(dir.Path() / "root/Hard Disk");
    }
    ASSERT_TRUE(WithoutImplementNotice(dir));
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    const AutomatedTestMode testMode;
    ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_TRUE(TheMainPageShowsTheCompleteSetup());
    if (dataManagement) {
        ASSERT_TRUE(testsupport::WaitFor([] { return ButtonEnabled(kx3::cormira::DataManagementButton.id); }, 30s));
    }
    ASSERT_EQ(RunShellbridge(dir, MainPageButton(c.row, c.column)).status, 0);
    EXPECT_TRUE(testsupport::WaitFor([&] { return InFront(c.mask); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

INSTANTIATE_TEST_SUITE_P(
    CabshellProgram, MainPageButtons,
    ::testing::Values(MainPageButtonCase{"RunPage", 0, 0, kx3::cormira::PerspectiveHomePage.id},
                      MainPageButtonCase{"SetupWizard", 0, 1, 7088},
                      MainPageButtonCase{"GuidanceSettings", 0, 2, kx3::cormira::KXGuidanceSettings.id},
                      MainPageButtonCase{"WidthQuickChange", 1, 0, kx3::cormira::KXImplementWidth.id},
                      MainPageButtonCase{"FieldQuickChange", 1, 1, kx3::cormira::KXField.id},
                      MainPageButtonCase{"GuidanceQuickChange", 1, 2, kx3::cormira::KXGuidanceTrackSelection.id},
                      MainPageButtonCase{"DataManagement", 2, 0, 1144},
                      MainPageButtonCase{"DocumentationQuickChange", 2, 1, kx3::cormira::KXDocumentation.id},
                      MainPageButtonCase{"Diagnostics", 2, 2, 4489}),
    [](const ::testing::TestParamInfo<MainPageButtonCase>& info) { return std::string(info.param.name); });

// Every file below the folder, by its path below it, with its bytes.
std::map<std::string, std::string> FilesBelow(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), folder).generic_string()] =
                testsupport::ReadFileBytes(entry.path());
    return files;
}

namespace {

// A complete setup on the advanced model, whose main page offers data
// management, with a card in.
void PrepareTheAdvancedModelWithACard(const testsupport::TempDir& dir, const std::filesystem::path& root)
{
    ASSERT_NO_FATAL_FAILURE(PrepareCompleteSetup(root));
    {
        RunningCabshell cabshell(dir, root.string());
        ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
        ASSERT_EQ(RunShellbridge(dir, "Personality 1").status, 0);
        ASSERT_EQ(cabshell.WaitExit(), 75) << cabshell.Log();
    }
    std::filesystem::create_directories(root / "Hard Disk");
}

// Next on a wizard step until the mask is in front: a touch the busy
// terminal takes before the page is ready is made again.
void NextUntilInFront(const testsupport::TempDir& dir, std::uint16_t mask)
{
    for (int attempt = 0; attempt < 6 && !InFront(mask); ++attempt) {
        ASSERT_EQ(RunShellbridge(dir, "--board touch 760 200").status, 0);
        testsupport::WaitFor([&] { return InFront(mask); }, 10s);
    }
    ASSERT_TRUE(InFront(mask)) << testsupport::HistoryText(DisplayServicesHistory());
}

// From the main page: data management, then Next with its choice as it
// stands (backup) on to the given step. After a choice the pages are built
// anew, and a Next the busy terminal takes before then is made again (on
// the backup step a second Next would start the copy).
void OpenTheDataManagementStep(const testsupport::TempDir& dir, std::uint16_t step,
                               const std::function<void()>& choose = {})
{
    constexpr std::uint16_t kDataManagement = 1144;
    ASSERT_TRUE(testsupport::WaitFor([] { return ButtonEnabled(kx3::cormira::DataManagementButton.id); }, 30s));
    ASSERT_EQ(RunShellbridge(dir, MainPageButton(2, 0)).status, 0);
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(kDataManagement); }, 60s))
        << testsupport::HistoryText(DisplayServicesHistory());
    if (choose) {
        ASSERT_NO_FATAL_FAILURE(choose());
        ASSERT_NO_FATAL_FAILURE(NextUntilInFront(dir, step));
        return;
    }
    ASSERT_EQ(RunShellbridge(dir, "--board touch 760 200").status, 0);  // Next, the third soft key
    ASSERT_TRUE(testsupport::WaitFor([&] { return InFront(step); }, 60s))
        << testsupport::HistoryText(DisplayServicesHistory());
}

}  // namespace

// A backup through the data management pages on the advanced model with a
// card in: data management from the main page, Next (backup, "Default"),
// Next; the progress popup is in front while the copy runs, then the
// completion popup, and "KX2_7700/Default" on the card holds the
// applications medium's files byte for byte.
TEST(CabshellProgram, ABackupThroughTheDataManagementPagesCopiesTheAppsMediumOntoTheCard)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    constexpr std::uint16_t kBackup = 1269, kFileAccess = 1339;
    constexpr std::uint16_t kTransferCompleteTitle = 1282;
    testsupport::TempDir dir("backup");
    const std::filesystem::path root = dir.Path() / "root";
    ASSERT_NO_FATAL_FAILURE(PrepareTheAdvancedModelWithACard(dir, root));
    // A season's logs, so that the copy takes long enough to be seen.
    const std::filesystem::path apps = root / "NAND Flash/apps";
    for (int i = 0; i < 40; ++i)
        testsupport::WriteFileBytes(apps / "NRV/Logs" / ("log" + std::to_string(i) + ".bin"),
                                    std::string(1 << 20, char('a' + i % 26)));
    ASSERT_TRUE(WithoutImplementNotice(dir));
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    const AutomatedTestMode testMode;
    ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_TRUE(TheMainPageShowsTheCompleteSetup());

    ASSERT_NO_FATAL_FAILURE(OpenTheDataManagementStep(dir, kBackup));
    ASSERT_EQ(RunShellbridge(dir, "--board touch 760 200").status, 0);
    EXPECT_TRUE(testsupport::WaitFor([] { return InFront(kFileAccess); }, 60s))
        << testsupport::HistoryText(DisplayServicesHistory());
    // The popup as the terminal holds it while the files are copied, read
    // again and again until it goes: the copying step's text shows alone,
    // the bar's value never passes 95, and while the copying text shows it
    // never falls (the reports step before fills the same bar, and the count
    // of the files takes it back to 0 before the copy starts).
    {
        constexpr std::uint16_t kPreparing = 5882, kCopying = 5884, kTaskDataImport = 7538, kReports = 7668,
                                kBar = 1346;
        bool copyingShown = false, othersShownWithIt = false;
        int lastBar = 0, highestBar = 0;
        bool barFell = false;
        testsupport::WaitFor([&] {
            if (!InFront(kFileAccess))
                return true;
            const bool copying = ContainerShown(kCopying);
            const bool others = ContainerShown(kPreparing) || ContainerShown(kTaskDataImport) || ContainerShown(kReports);
            copyingShown = copyingShown || (copying && InFront(kFileAccess));
            othersShownWithIt = othersShownWithIt || (copying && others);
            int bar = lastBar;
            OnTheTerminal([&](VT& vt) {
                const VTObjectPool* front = vt.GetActivePool();
                const auto* graph =
                    front != nullptr ? dynamic_cast<const VTLinearBarGraph*>(front->FindObject(kBar)) : nullptr;
                if (graph != nullptr && vt.GetActiveMaskId() == kFileAccess)
                    bar = graph->GetValue();
                return true;
            });
            if (copying && ContainerShown(kCopying)) {
                barFell = barFell || bar < lastBar;
                lastBar = bar;
            }
            highestBar = std::max(highestBar, bar);
            return false;
        }, 120s, 1ms);
        EXPECT_TRUE(copyingShown);
        EXPECT_FALSE(othersShownWithIt);
        EXPECT_FALSE(barFell);
        EXPECT_GT(highestBar, 0);
        EXPECT_LE(highestBar, 95);
    }
    EXPECT_TRUE(testsupport::WaitFor([] { return PopupTitleShown() == kTransferCompleteTitle; }, 120s))
        << testsupport::HistoryText(DisplayServicesHistory());

    const std::map<std::string, std::string> saved = FilesBelow(root / "Hard Disk/KX2_7700/Default");
    // Every file of the backup is the display's, byte for byte; only the
    // setup data's own backup file is written again (and the spatial
    // catalogue's files written anew) once the applications data are loaded
    // back after the copy.
    const std::map<std::string, std::string> now = FilesBelow(apps);
    EXPECT_GE(saved.size(), 40u + 1u);
    for (const auto& [path, bytes] : saved) {
        const auto found = now.find(path);
        ASSERT_NE(found, now.end()) << path;
        if (path.size() < 4 || path.compare(path.size() - 4, 4, ".bak") != 0) {
            EXPECT_TRUE(found->second == bytes) << path;
        }
    }
    const auto setup = saved.find("NRV/setup.fds");
    ASSERT_NE(setup, saved.end());
    EXPECT_EQ(setup->second, testsupport::ReadFileBytes(apps / "NRV/setup.fds"));
    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

// The data management pages' arrows on the advanced model with a card in:
// back on the first step leaves for the main page, next goes to the backup
// step and back returns to the choice, whose cancel leaves for the main page.
TEST(CabshellProgram, TheDataManagementArrowsMoveBetweenTheStepsAndBackToTheMainPage)
{
    constexpr std::uint16_t kDataManagement = 1144, kBackup = 1269;
    testsupport::TempDir dir("dataarrows");
    const std::filesystem::path root = dir.Path() / "root";
    {
        RunningCabshell cabshell(dir, root.string());
        ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
        ASSERT_EQ(RunShellbridge(dir, "Personality 1").status, 0);
        ASSERT_EQ(cabshell.WaitExit(), 75) << cabshell.Log();
    }
    std::filesystem::create_directories(root / "Hard Disk");
    ASSERT_TRUE(WithoutImplementNotice(dir));
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    const AutomatedTestMode testMode;
    ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_TRUE(testsupport::WaitFor([] { return ButtonEnabled(kx3::cormira::DataManagementButton.id); }, 30s));
    const std::string previousKey = "--board touch 760 120", nextKey = "--board touch 760 200";
    ExpectEachStepBringsItsMask(dir, {{"data management", MainPageButton(2, 0), kDataManagement},
                                      {"back on the first step", previousKey, kx3::cormira::KXCormiraMain},
                                      {"data management again", MainPageButton(2, 0), kDataManagement},
                                      {"next", nextKey, kBackup},
                                      {"back", previousKey, kDataManagement},
                                      {"cancel", kFirstSoftKey, kx3::cormira::KXCormiraMain}});
    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

// The setup wizard from the main page and out again by its cancel soft key:
// the main page comes back, through the wizard step's own cancel. On a fresh root the setup is not complete, so the field quick
// change only explains that in its popup and opens no wizard step.
TEST(CabshellProgram, TheSetupWizardsCancelBringsTheMainPageBackAndTheFieldQuickChangeOpensNoStep)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    constexpr std::uint16_t kMainPageMask = 1251, kModeSetup = 7088, kPopupMask = 1006, kFieldPopupTitle = 5638;
    testsupport::TempDir dir("wizardcancel");
    ASSERT_TRUE(WithoutImplementNotice(dir));
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    const AutomatedTestMode testMode;
    ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());

    ASSERT_EQ(RunShellbridge(dir, MainPageButton(0, 1)).status, 0);
    ASSERT_TRUE(testsupport::WaitFor([&] { return InFront(kModeSetup); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_EQ(RunShellbridge(dir, kFirstSoftKey).status, 0);
    ASSERT_TRUE(testsupport::WaitFor([&] { return InFront(kMainPageMask); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    // The screen first: a history read stops the history while it runs. It is
    // the main page as at start, and no item has the focus: the soft key
    // that took the touched Cancel's place does not inherit it.
    ExpectSnapshotMatchesGolden(dir, "ui_main_page_cancel_focused.png");

    // With the setup still not complete, the field quick change shows only
    // its popup.
    ASSERT_EQ(RunShellbridge(dir, MainPageButton(1, 1)).status, 0);
    bool wizardInFront = false;
    EXPECT_TRUE(testsupport::WaitFor([&] {
        wizardInFront = wizardInFront || InFront(kModeSetup);
        return InFront(kPopupMask) && PopupTitleShown() == kFieldPopupTitle;
    }, 30s)) << testsupport::HistoryText(DisplayServicesHistory());
    EXPECT_FALSE(wizardInFront);

    const std::string history = testsupport::HistoryText(DisplayServicesHistory());
    const auto cancelled = history.find("UIWizardPage::CancelEvent() - DataMaskId: 7088");
    EXPECT_NE(cancelled, std::string::npos) << history;
    // Once the wizard was left, no wizard step shows again: not the mode
    // setup, nor the field step the quick change would open.
    if (cancelled != std::string::npos) {
        EXPECT_EQ(history.find("ShowPage() - DataMaskId: 7088", cancelled), std::string::npos) << history;
        EXPECT_EQ(history.find("ShowPage() - DataMaskId: 2758", cancelled), std::string::npos) << history;
    }
    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

// The full setup from the main page on a fresh root with the shipped setup
// data, as an operator makes it on the screen: the tractor type, a new model
// and machine typed on the terminal's keyboard, the drawbar connection; next
// brings the machine offsets with the tractor's picture. The choice of the
// full setup and the new machine outlive the program.
TEST(CabshellProgram, TheFullSetupMakesANewMachineAndShowsItsOffsets)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    constexpr std::uint16_t kModeSetup = 7088, kMachine = 2812, kMachineOffsets = 2979;
    constexpr std::uint16_t kTypeList = 2820, kModelList = 2824, kNameList = 2828, kConnectionList = 2889;
    constexpr std::uint16_t kPicture = 3506;
    // The tractor's pictures with the receiver on its side, axle either way.
    const std::set<std::uint16_t> tractorPictures = {4676, 4667};
    testsupport::TempDir dir("fullsetup");
    ASSERT_TRUE(WithoutImplementNotice(dir));
    {
        ProgramInThisProcess program(dir);
        ASSERT_TRUE(program.WaitForBoot()) << program.Output();
        const AutomatedTestMode testMode;
        ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
        VT& vt = TheVT();
        const auto touch = [&](const std::string& where) { ASSERT_EQ(RunShellbridge(dir, where).status, 0) << where; };
        const auto inFront = [](std::uint16_t mask) { return testsupport::WaitFor([&] { return InFront(mask); }, 30s); };
        const auto type = [&](const std::string& text) {
            ASSERT_TRUE(testsupport::WaitFor([&] { return vt.IsKeyboardOpen(); }, 30s));
            for (char c : text)
                touch(KeyboardKey(c));
            touch("--board touch 760 40");  // the keyboard's accept
            ASSERT_TRUE(testsupport::WaitFor([&] { return !vt.IsKeyboardOpen(); }, 30s));
        };
        // A list opens below itself, one row of the list's height per item:
        // the row is counted from the leading entry.
        const auto choose = [&](std::uint16_t list, int listY, int row, const std::string& shown) {
            touch(TouchAt(332, listY + 18));
            ASSERT_TRUE(testsupport::WaitFor(DropDownRowsShown, 30s)) << list;
            touch(TouchAt(332, listY + 36 + 36 * row + 18));
            ASSERT_TRUE(testsupport::WaitFor([] {
                return OnTheTerminal([](VT& terminal) { return !terminal.GetScreenManager().IsDropDownOpen(); });
            }, 30s)) << list;
            if (!shown.empty()) {
                ASSERT_TRUE(testsupport::WaitFor([&] { return FrontListChoice(list) == shown; }, 30s))
                    << list << ": " << FrontListChoice(list);
            }
        };

        touch(MainPageButton(0, 1));
        ASSERT_TRUE(inFront(kModeSetup)) << testsupport::HistoryText(DisplayServicesHistory());
        touch(TouchAt(240, 282));  // the full setup, 7091
        ASSERT_TRUE(inFront(kMachine)) << testsupport::HistoryText(DisplayServicesHistory());

        ASSERT_NO_FATAL_FAILURE(choose(kTypeList, 68, 1, "Tractor"));
        ASSERT_NO_FATAL_FAILURE(choose(kModelList, 120, 1, ""));
        ASSERT_NO_FATAL_FAILURE(type("ares"));
        ASSERT_TRUE(testsupport::WaitFor([&] { return FrontListChoice(kModelList) == "ares"; }, 30s))
            << FrontListChoice(kModelList);
        ASSERT_NO_FATAL_FAILURE(choose(kNameList, 172, 1, ""));
        ASSERT_NO_FATAL_FAILURE(type("north"));
        ASSERT_TRUE(testsupport::WaitFor([&] { return FrontListChoice(kNameList) == "north"; }, 30s))
            << FrontListChoice(kNameList);
        // The connections: 3-point hitch, 2-point hitch, drawbar, ... Next is
        // offered once a connection is chosen. The machine's commit comes
        // back as a current setup update that puts the setup's connection
        // back on the list (none yet): a pick before it arrives is undone
        // and next refused, so the pick and next are made again. Next is a
        // soft key: touched before the closed list and the key are drawn,
        // the touch meets the drop-down as it was.
        for (int attempt = 0; attempt < 6 && !InFront(kMachineOffsets); ++attempt) {
            ASSERT_NO_FATAL_FAILURE(choose(kConnectionList, 224, 3, "Drawbar"));
            ASSERT_TRUE(testsupport::WaitFor([&] { return FrontPointer(3202) == 2176; }, 30s)) << FrontPointer(3202);
            ASSERT_TRUE(testsupport::WaitFor(TheScreenIsDrawn, 30s));
            touch("--board touch 760 200");
            testsupport::WaitFor([&] { return InFront(kMachineOffsets); }, 10s);
        }
        ASSERT_TRUE(InFront(kMachineOffsets)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_TRUE(testsupport::WaitFor([&] { return tractorPictures.count(FrontPointer(kPicture)) != 0; }, 30s))
            << FrontPointer(kPicture);
        ExpectSnapshotMatchesGolden(dir, "ui_machine_offsets_tractor.png");
        EXPECT_EQ(program.Stop(), 0) << program.Output();
    }

    const std::string stored = testsupport::ReadFileBytes(dir.Path() / "root" / kAppsSettingsFile);
    EXPECT_TRUE(std::regex_search(stored, std::regex("\\[QXAApps\\][^\\[]*\\nStandardModeState=1\\r?\\n"))) << stored;

    // The current setup, saved at the program's end, names the machine the
    // setup data hold as "north".
    std::string setup, saved;
    std::vector<std::string> seen;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path() / "root")) {
        seen.push_back(entry.path().string());
        if (entry.path().filename() == "setup.fds")
            setup = testsupport::ReadFileBytes(entry.path());
        if (entry.path().filename() == "PWR_DOWN.BIN")
            saved = testsupport::ReadFileBytes(entry.path());
    }
    std::smatch named;
    ASSERT_TRUE(std::regex_search(setup, named, std::regex("<Machine [^>]*name=\"north\"[^>]*>"))) << setup << ::testing::PrintToString(seen);
    std::smatch erid;
    const std::string element = named.str();
    ASSERT_TRUE(std::regex_search(element, erid, std::regex("erid=\"(\\{[0-9a-fA-F-]{36}\\})\""))) << element;
    const BDC_UUID machine(erid[1].str());
    const std::string id(reinterpret_cast<const char*>(machine.GetID()), 16);
    ASSERT_FALSE(saved.empty()) << ::testing::PrintToString(seen);
    EXPECT_NE(saved.find(id), std::string::npos) << erid[1];
}

namespace {

// Whether a container of the front pool is hidden; true without one.
bool FrontHidden(std::uint16_t id)
{
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    const VTObjectPool* front = vt.GetActivePool();
    const auto* container = front != nullptr ? dynamic_cast<const VTContainer*>(front->FindObject(id)) : nullptr;
    return container == nullptr || container->IsHidden();
}

// The current setup record of a power-down context file, read as the store
// reads it: after the header, each record a key and its data, each part its
// length word and its bytes, the version word first.
bool ReadSavedCurrentSetup(const std::string& image, CSDRContextData& saved)
{
    const auto word = [&](std::size_t at) {
        std::uint32_t value = 0;
        std::memcpy(&value, image.data() + at, sizeof value);
        return value;
    };
    const auto part = [&](std::size_t& at, ContextBase& object) {
        if (at + 4 > image.size())
            return false;
        const std::uint32_t length = word(at);
        if (length < 4 || length > image.size() - at - 4)
            return false;
        object.SetVersion(word(at + 4));
        std::vector<std::uint8_t> bytes(image.begin() + static_cast<std::ptrdiff_t>(at + 4),
                                        image.begin() + static_cast<std::ptrdiff_t>(at + 4 + length));
        at += 4 + length;
        IPCSerialize serializer(bytes.data(), bytes.size());
        return object.Deserialize(serializer) == SC_SUCCESS;
    };
    const PowerDownContextKey wanted(POWER_DOWN_KEY_CURRENT_SETUP);
    for (std::size_t at = CONTEXT_FILE_HEADER_SIZE; at < image.size();) {
        PowerDownContextKey key(POWER_DOWN_KEY_CURRENT_SETUP);
        if (!part(at, key))
            return false;
        if (wanted.IsSameKey(key))
            return part(at, saved);
        if (at + 4 > image.size())
            return false;
        at += 4 + word(at);
    }
    return false;
}

// Where the program saves the current setup below the test's folder.
constexpr const char* kSavedCurrentSetup = "root/NAND Flash/apps/NRV/ContextData/PWR_DOWN.BIN";

// On the width step of a 30 ft implement: the spacing's input, then the
// number pad's keys 1, 5 and Enter, which halve the bar.
void TypeAHalfTrackSpacing(const testsupport::TempDir& dir)
{
    constexpr std::uint16_t kSpacing = 3004, kPercent = 3485;
    VT& vt = TheVT();
    const auto touch = [&](const std::string& where) { ASSERT_EQ(RunShellbridge(dir, where).status, 0) << where; };
    ASSERT_TRUE(testsupport::WaitFor([] { return FrontField(kPercent).value == 100; }, 30s))
        << FrontField(kPercent).value;
    ASSERT_NO_FATAL_FAILURE(touch(TouchAt(236, 126)));
    ASSERT_TRUE(testsupport::WaitFor([&] { return vt.IsNumberPadOpen(); }, 30s));
    for (const char* key : {"292 267", "366 201", "514 333"})
        ASSERT_NO_FATAL_FAILURE(touch(std::string("--board touch ") + key));
    ASSERT_TRUE(testsupport::WaitFor([&] {
        return !vt.IsNumberPadOpen() && FrontField(kSpacing).value == 150 && FrontField(kPercent).value == 50;
    }, 30s)) << FrontField(kSpacing).value << " " << FrontField(kPercent).value
             << testsupport::HistoryText(DisplayServicesHistory());
}

// The first implement's width settings in the current setup a power-down
// context file holds.
bool SavedWidthSettings(const std::filesystem::path& file, ImplementWidthSettings& settings)
{
    CSDRContextData saved;
    if (!ReadSavedCurrentSetup(testsupport::ReadFileBytes(file), saved))
        return false;
    const Implement* implement = saved.GetEquipment().GetImplement(1);
    if (implement == nullptr)
        return false;
    settings = implement->GetImplementWidthSettings();
    return true;
}

}  // namespace

// The width quick change from the main page on a complete setup: a track
// spacing of 15 ft typed on the terminal's number pad against the 30 ft
// implement halves the bar; next goes to the run page, and the spacing is in
// the current setup saved when SIGTERM ends the program.
TEST(CabshellProgram, TheWidthQuickChangeHalvesTheBarAndItsSpacingIsSaved)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    namespace pool = kx3::cormira;
    constexpr std::uint16_t kFeetMode = 3479, kRowsMode = 2992;
    testsupport::TempDir dir("widthchange");
    ASSERT_NO_FATAL_FAILURE(PrepareCompleteSetup(dir.Path() / "root"));
    ASSERT_TRUE(WithoutImplementNotice(dir));
    {
        ProgramInThisProcess program(dir);
        ASSERT_TRUE(program.WaitForBoot()) << program.Output();
        const AutomatedTestMode testMode;
        ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_TRUE(TheMainPageShowsTheCompleteSetup());
        const auto touch = [&](const std::string& where) { ASSERT_EQ(RunShellbridge(dir, where).status, 0) << where; };
        const auto inFront = [](std::uint16_t mask) { return testsupport::WaitFor([&] { return InFront(mask); }, 30s); };

        touch(MainPageButton(1, 0));  // the width quick change, 7546
        ASSERT_TRUE(inFront(pool::KXImplementWidth.id)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_NO_FATAL_FAILURE(TypeAHalfTrackSpacing(dir));
        // In feet still: no touch on the pad reached the feet/rows button.
        EXPECT_FALSE(FrontHidden(kFeetMode));
        EXPECT_TRUE(FrontHidden(kRowsMode));
        ExpectSnapshotMatchesGolden(dir, "ui_implement_width_half.png");

        touch("--board touch 760 200");  // next
        ASSERT_TRUE(inFront(pool::PerspectiveHomePage.id)) << testsupport::HistoryText(DisplayServicesHistory());
        EXPECT_EQ(program.StopBySignal(SIGTERM), 0) << program.Output();
    }

    ImplementWidthSettings width;
    ASSERT_TRUE(SavedWidthSettings(dir.Path() / kSavedCurrentSetup, width));
    double feet = 0.0;
    ASSERT_EQ(width.trackSpacing.GetValueInUnit(&feet, "ft"), SC_SUCCESS);
    EXPECT_NEAR(feet, 15.0, 1e-6);
    EXPECT_FALSE(width.useRows);
}

// The basic setup from the main page on a fresh root, as an operator makes
// it on the screen, twice: the basic setup's button, then cancel on the width
// step back to the main page; the basic setup again, next on the width step,
// the manual recording source, next on the guidance step, and the wizard
// ends on the run page. The field step is not shown: the basic setup
// chooses its client, farm and field "xxxx" itself, and the second time
// finds them. When the program has stopped, the setup data hold one client,
// farm and field of that name, the current setup saved at the end names
// each, and the task data database (read by Python's sqlite3) holds one
// customer, farm and partfield "xxxx", made on the display (negative ids).
TEST(CabshellProgram, TheBasicSetupRunTwiceChoosesOneFieldxxxxAndEndsOnTheRunPage)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    namespace pool = kx3::cormira;
    constexpr std::uint16_t kSourceList = 2639;
    testsupport::TempDir dir("basicsetup");
    ASSERT_TRUE(WithoutImplementNotice(dir));
    {
        ProgramInThisProcess program(dir);
        ASSERT_TRUE(program.WaitForBoot()) << program.Output();
        const AutomatedTestMode testMode;
        ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
        const auto touch = [&](const std::string& where) { ASSERT_EQ(RunShellbridge(dir, where).status, 0) << where; };
        const auto inFront = [](std::uint16_t mask) { return testsupport::WaitFor([&] { return InFront(mask); }, 30s); };
        constexpr const char* kNext = "--board touch 760 200";
        const auto basicSetup = [&] {
            touch(MainPageButton(0, 1));
            ASSERT_TRUE(inFront(pool::KXModeSetup.id)) << testsupport::HistoryText(DisplayServicesHistory());
            touch(TouchAt(240, 122));  // the basic setup, 7090
            ASSERT_TRUE(inFront(pool::KXImplementWidth.id)) << testsupport::HistoryText(DisplayServicesHistory());
        };

        ASSERT_NO_FATAL_FAILURE(basicSetup());
        touch(kFirstSoftKey);
        ASSERT_TRUE(inFront(pool::KXCormiraMain.id)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_NO_FATAL_FAILURE(basicSetup());
        touch(kNext);
        ASSERT_TRUE(inFront(pool::KXRecordingSource.id)) << testsupport::HistoryText(DisplayServicesHistory());
        // The list opens below itself; the manual source is its first row.
        touch(TouchAt(222, 146));
        touch(TouchAt(222, 128 + 36 + 18));
        ASSERT_TRUE(testsupport::WaitFor([] { return FrontListChoice(kSourceList) == "Manual"; }, 30s))
            << FrontListChoice(kSourceList);
        // The choice shows before the list has closed; a Next touched in
        // between only closes the list, so it is touched again while the
        // source step stays in front.
        bool onTracks = false;
        for (int attempt = 0; attempt < 3 && !onTracks; ++attempt) {
            touch(kNext);
            onTracks = testsupport::WaitFor([] { return !InFront(pool::KXRecordingSource.id); }, 10s);
        }
        ASSERT_TRUE(inFront(pool::KXGuidanceTrackSelection.id)) << testsupport::HistoryText(DisplayServicesHistory());
        touch(kNext);
        ASSERT_TRUE(inFront(pool::PerspectiveHomePage.id)) << testsupport::HistoryText(DisplayServicesHistory());
        ExpectSnapshotMatchesGolden(dir, "ui_basic_setup_run_page.png");
        EXPECT_EQ(program.Stop(), 0) << program.Output();
    }

    std::string setup, saved;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path() / "root")) {
        if (entry.path().filename() == "setup.fds")
            setup = testsupport::ReadFileBytes(entry.path());
        if (entry.path().filename() == "PWR_DOWN.BIN")
            saved = testsupport::ReadFileBytes(entry.path());
    }
    ASSERT_FALSE(saved.empty());
    for (const char* kind : {"Client", "Farm", "Field"}) {
        SCOPED_TRACE(kind);
        const std::regex named(std::string("<") + kind + " [^>]*name=\"xxxx\"[^>]*>");
        const auto found = std::sregex_iterator(setup.begin(), setup.end(), named);
        ASSERT_EQ(std::distance(found, std::sregex_iterator()), 1) << setup;
        std::smatch erid;
        const std::string element = found->str();
        ASSERT_TRUE(std::regex_search(element, erid, std::regex("erid=\"(\\{[0-9a-fA-F-]{36}\\})\""))) << element;
        const BDC_UUID id(erid[1].str());
        EXPECT_NE(saved.find(std::string(reinterpret_cast<const char*>(id.GetID()), 16)), std::string::npos)
            << erid[1];
    }
    const std::filesystem::path database = TaskDataDatabaseFile(dir.Path() / "root");
    for (const char* table : {"CTR", "FRM", "PFD"})
        EXPECT_EQ(QueryDatabase(database, std::string("SELECT count(*), max(ElementIdValue) < 0 FROM TASKDATA_") +
                                              table + "_ELEMENT_TABLE WHERE Designator = 'xxxx'"),
                  "(1, 1)\n")
            << table;
}

// The field quick change on a complete setup, as an operator makes it on
// the screen: the field step shows the setup's client, farm and field; a
// field typed into the field list's new entry on the terminal's keyboard is
// chosen at once, and next goes on through the guidance step to the run
// page. When the program has stopped, the setup data hold the new field
// beside the old one and their own client, farm and field under the
// display's name for what is not assigned, the current setup saved at the
// end names the new field, and the task data database holds it as a
// partfield made on the display.
TEST(CabshellProgram, TheFieldQuickChangeMakesANewFieldAndChoosesIt)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    namespace pool = kx3::cormira;
    constexpr std::uint16_t kFieldList = 2811, kFieldListY = 224;
    testsupport::TempDir dir("fieldstep");
    ASSERT_NO_FATAL_FAILURE(PrepareCompleteSetup(dir.Path() / "root"));
    ASSERT_TRUE(WithoutImplementNotice(dir));
    {
        ProgramInThisProcess program(dir);
        ASSERT_TRUE(program.WaitForBoot()) << program.Output();
        const AutomatedTestMode testMode;
        ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_TRUE(TheMainPageShowsTheCompleteSetup());
        VT& vt = TheVT();
        const auto touch = [&](const std::string& where) { ASSERT_EQ(RunShellbridge(dir, where).status, 0) << where; };
        const auto inFront = [](std::uint16_t mask) { return testsupport::WaitFor([&] { return InFront(mask); }, 30s); };

        touch(MainPageButton(1, 1));
        ASSERT_TRUE(inFront(pool::KXField.id)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_TRUE(testsupport::WaitFor([] { return FrontListChoice(kFieldList) == "North 40"; }, 30s))
            << FrontListChoice(kFieldList);
        ExpectSnapshotMatchesGolden(dir, "ui_field_page_complete_setup.png");

        // The list opens below itself; its new entry is the row after the
        // leading one.
        touch(TouchAt(208, kFieldListY + 18));
        ASSERT_TRUE(testsupport::WaitFor(DropDownRowsShown, 30s));
        touch(TouchAt(208, kFieldListY + 36 + 36 + 18));
        ASSERT_TRUE(testsupport::WaitFor([&] { return vt.IsKeyboardOpen(); }, 30s));
        for (char c : std::string("south"))
            touch(KeyboardKey(c));
        touch("--board touch 760 40");  // the keyboard's accept
        ASSERT_TRUE(testsupport::WaitFor([&] { return !vt.IsKeyboardOpen(); }, 30s));
        ASSERT_TRUE(testsupport::WaitFor([] { return FrontListChoice(kFieldList) == "south"; }, 30s))
            << FrontListChoice(kFieldList);
        ASSERT_TRUE(testsupport::WaitFor([] { return FrontPointer(3188) == 2176; }, 30s)) << FrontPointer(3188);

        ASSERT_NO_FATAL_FAILURE(NextUntilInFront(dir, pool::KXGuidanceTrackSelection.id));
        ASSERT_NO_FATAL_FAILURE(NextUntilInFront(dir, pool::PerspectiveHomePage.id));
        EXPECT_EQ(program.Stop(), 0) << program.Output();
    }

    std::string setup, saved;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path() / "root")) {
        if (entry.path().filename() == "setup.fds")
            setup = testsupport::ReadFileBytes(entry.path());
        if (entry.path().filename() == "PWR_DOWN.BIN")
            saved = testsupport::ReadFileBytes(entry.path());
    }
    EXPECT_TRUE(std::regex_search(setup, std::regex("<Field [^>]*name=\"North 40\"[^>]*>"))) << setup;
    // The setup data's own client, farm and field carry the display's name
    // for what is not assigned, which the program read back at its start.
    for (const char* kind : {"Client", "Farm", "Field"})
        EXPECT_TRUE(std::regex_search(setup, std::regex(std::string("<") + kind + " [^>]*name=\"Unassigned\"")))
            << kind << "\n" << setup;
    std::smatch named;
    ASSERT_TRUE(std::regex_search(setup, named, std::regex("<Field [^>]*name=\"south\"[^>]*>"))) << setup;
    std::smatch erid;
    const std::string element = named.str();
    ASSERT_TRUE(std::regex_search(element, erid, std::regex("erid=\"(\\{[0-9a-fA-F-]{36}\\})\""))) << element;
    const BDC_UUID field(erid[1].str());
    EXPECT_NE(saved.find(std::string(reinterpret_cast<const char*>(field.GetID()), 16)), std::string::npos) << erid[1];
    EXPECT_EQ(QueryDatabase(TaskDataDatabaseFile(dir.Path() / "root"),
                            "SELECT count(*), max(ElementIdValue) < 0 FROM TASKDATA_PFD_ELEMENT_TABLE "
                            "WHERE Designator = 'south'"),
              "(1, 1)\n");
}

// The data management pages on the advanced model with a card in, after a
// backup to "Default": the completion popup's Ok leaves the run page, whose
// shortcuts' Home shows the main page again. A second backup to "Default"
// asks whether to overwrite it, and "no" goes back to the backup step with
// the card as it was. The width quick change then halves the track spacing;
// an import of "Default", confirmed, brings the saved spacing of the full
// implement back: the program started anew has it and saves it.
TEST(CabshellProgram, ASecondBackupAsksToOverwriteAndAnImportBringsTheBackedUpSpacingBack)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    namespace pool = kx3::cormira;
    constexpr std::uint16_t kBackup = 1269, kImport = 1242, kTransferModeList = 1212, kImportList = 1249;
    constexpr std::uint16_t kTransferCompleteTitle = 1282, kBackupOverwriteTitle = 5413,
                            kImportOverwriteTitle = 2533;
    constexpr const char* kNext = "--board touch 760 200";
    const std::string popupYes = TouchAt(82, 432), popupNo = TouchAt(240, 432);
    testsupport::TempDir dir("backupimport");
    const std::filesystem::path root = dir.Path() / "root";
    const std::filesystem::path card = root / "Hard Disk/KX2_7700/Default";
    ASSERT_NO_FATAL_FAILURE(PrepareTheAdvancedModelWithACard(dir, root));
    ASSERT_TRUE(WithoutImplementNotice(dir));
    {
        ProgramInThisProcess program(dir);
        ASSERT_TRUE(program.WaitForBoot()) << program.Output();
        const AutomatedTestMode testMode;
        const auto touch = [&](const std::string& where) {
            ASSERT_TRUE(testsupport::WaitFor([] { return TheScreenIsDrawn(); }, 30s));
            ASSERT_EQ(RunShellbridge(dir, where).status, 0) << where;
        };
        const auto inFront = [](std::uint16_t mask) { return testsupport::WaitFor([&] { return InFront(mask); }, 60s); };
        const auto popupShown = [](std::uint16_t title) {
            return testsupport::WaitFor([&] { return PopupTitleShown() == title; }, 120s);
        };
        // The run page's shortcut key (the base keys' last), then Home.
        const auto backToTheMainPage = [&] {
            ASSERT_TRUE(testsupport::WaitFor([] {
                return InFront(pool::PerspectiveHomePage) && SoftKeyMaskInTheStatus() == pool::RunPageSoftKeys;
            }, 60s)) << SoftKeyMaskInTheStatus() << testsupport::HistoryText(DisplayServicesHistory());
            ASSERT_NO_FATAL_FAILURE(touch("--board touch 680 360"));
            ASSERT_TRUE(testsupport::WaitFor([] { return SoftKeyMaskInTheStatus() == pool::ShortcutModeSoftKeys; },
                                             60s))
                << SoftKeyMaskInTheStatus();
            ASSERT_NO_FATAL_FAILURE(touch(kFirstSoftKey));
            ASSERT_TRUE(inFront(pool::KXCormiraMain)) << testsupport::HistoryText(DisplayServicesHistory());
        };
        ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_TRUE(TheMainPageShowsTheCompleteSetup());

        ASSERT_NO_FATAL_FAILURE(OpenTheDataManagementStep(dir, kBackup));
        ASSERT_NO_FATAL_FAILURE(touch(kNext));
        ASSERT_TRUE(popupShown(kTransferCompleteTitle)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_NO_FATAL_FAILURE(touch(popupYes));
        ASSERT_NO_FATAL_FAILURE(backToTheMainPage());

        const std::map<std::string, std::string> backedUp = FilesBelow(card);
        ASSERT_NO_FATAL_FAILURE(OpenTheDataManagementStep(dir, kBackup));
        ASSERT_NO_FATAL_FAILURE(touch(kNext));
        ASSERT_TRUE(popupShown(kBackupOverwriteTitle)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_NO_FATAL_FAILURE(touch(popupNo));
        ASSERT_TRUE(inFront(kBackup)) << testsupport::HistoryText(DisplayServicesHistory());
        EXPECT_TRUE(FilesBelow(card) == backedUp);
        ASSERT_NO_FATAL_FAILURE(touch(kFirstSoftKey));  // the wizard's cancel
        ASSERT_TRUE(inFront(pool::KXCormiraMain)) << testsupport::HistoryText(DisplayServicesHistory());

        ASSERT_NO_FATAL_FAILURE(touch(MainPageButton(1, 0)));
        ASSERT_TRUE(inFront(pool::KXImplementWidth.id)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_NO_FATAL_FAILURE(TypeAHalfTrackSpacing(dir));
        ASSERT_NO_FATAL_FAILURE(NextUntilInFront(dir, pool::PerspectiveHomePage.id));
        ASSERT_NO_FATAL_FAILURE(backToTheMainPage());

        // Import, the choice list's first entry: the list opens below itself.
        ASSERT_NO_FATAL_FAILURE(OpenTheDataManagementStep(dir, kImport, [&] {
            ASSERT_NO_FATAL_FAILURE(touch(TouchAt(170, 160 + 18)));
            ASSERT_TRUE(testsupport::WaitFor(DropDownRowsShown, 30s));
            ASSERT_EQ(RunShellbridge(dir, TouchAt(170, 160 + 36 + 18)).status, 0);
            ASSERT_TRUE(testsupport::WaitFor([&] {
                VT& vt = TheVT();
                VTHold messages(vt.MessageLock());
                const VTInputList* list = FrontList(vt, kTransferModeList);
                return list != nullptr && list->GetValue() == 0;
            }, 30s));
        }));
        ASSERT_TRUE(testsupport::WaitFor([] { return FrontListChoice(kImportList) == "Default"; }, 30s))
            << FrontListChoice(kImportList);
        ASSERT_NO_FATAL_FAILURE(touch(kNext));
        ASSERT_TRUE(popupShown(kImportOverwriteTitle)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_NO_FATAL_FAILURE(touch(popupYes));
        ASSERT_TRUE(popupShown(kTransferCompleteTitle)) << testsupport::HistoryText(DisplayServicesHistory());
        EXPECT_EQ(program.Stop(), 0) << program.Output();
    }

    RunningCabshell again(dir, root.string());
    ASSERT_TRUE(again.WaitFor("SystemManager: Boot completed")) << again.Log();
    again.Signal(SIGTERM);
    ASSERT_EQ(again.WaitExit(), 0) << again.Log();
    ImplementWidthSettings width;
    ASSERT_TRUE(SavedWidthSettings(dir.Path() / kSavedCurrentSetup, width));
    double feet = 0.0;
    ASSERT_EQ(width.trackSpacing.GetValueInUnit(&feet, "ft"), SC_SUCCESS);
    EXPECT_NEAR(feet, 30.0, 1e-6);
}

// The port settings page from the guidance settings' soft key: the GPS
// receiver chosen for port 2 is what the serial-port task stored when the
// program has stopped, read where that task resolves its file.
TEST(CabshellProgram, ThePortPageGivesTheSecondPortToTheReceiverAndItIsStored)
{
    testsupport::TempDir dir("ports");
    ASSERT_TRUE(WithoutImplementNotice(dir));
    {
        ProgramInThisProcess program(dir);
        ASSERT_TRUE(program.WaitForBoot()) << program.Output();
        const AutomatedTestMode testMode;
        namespace pool = kx3::cormira;
        const auto inFront = [](std::uint16_t mask) { return testsupport::WaitFor([&] { return InFront(mask); }, 60s); };
        ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_EQ(RunShellbridge(dir, MainPageGuidanceSettingsButton()).status, 0);
        ASSERT_TRUE(inFront(pool::KXGuidanceSettings.id)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_EQ(RunShellbridge(dir, "--board touch 760 360").status, 0);  // the ports soft key, 2446
        ASSERT_TRUE(inFront(pool::KXPortSettings.id)) << testsupport::HistoryText(DisplayServicesHistory());
        // Port 2's list, then its second entry: the GPS receiver.
        ASSERT_EQ(RunShellbridge(dir, TouchAt(335, 176)).status, 0);
        ASSERT_EQ(RunShellbridge(dir, TouchAt(335, kPortListSecondRowY)).status, 0);
        ASSERT_TRUE(testsupport::WaitFor([&] {
            VT& vt = TheVT();
            VTHold messages(vt.MessageLock());
            const VTObjectPool* front = vt.GetActivePool();
            const auto* list = front != nullptr ? dynamic_cast<const VTInputList*>(front->FindObject(2809)) : nullptr;
            return list != nullptr && list->GetValue() == 1;
        }, 30s));
        EXPECT_EQ(program.Stop(), 0) << program.Output();
    }
    FSSetDataRoot(dir.Str() + "/root");
    ScopedSettingsFile uses(
        SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_PERSISTENT, "KX3Applications", "Documentation.sdm", 0, 0));
    ASSERT_TRUE(uses);
    std::uint32_t portTwo = 0;
    ASSERT_NE(SDGetValue(uses.Get(), "PortControl", "PortTwo", SD_TYPE_UNSIGNED, &portTwo, sizeof portTwo), 0u);
    EXPECT_EQ(portTwo, 1u);
}

// The display's own pages as the operator walks them, each touch or bezel
// key in turn: the main page's buttons, the guidance settings' buttons, the
// settings soft keys and the section control settings with their help. Each
// brings a mask the terminal shows (read back from it) or a notice (the
// generic popup with its title), and the way back leads to a page whose
// buttons act again. On a fresh root the setup is not complete, so the run
// button and the quick changes explain that instead of opening their pages.
TEST(CabshellProgram, EveryButtonAndSoftKeyOfTheSettingsPagesShowsAPageOrANotice)
{
    testsupport::TempDir dir("everybutton");
    ASSERT_TRUE(WithoutImplementNotice(dir));
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    const AutomatedTestMode testMode;
    namespace pool = kx3::cormira;
    ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(pool::KXCormiraMain); }, 30s));

    constexpr std::uint16_t kNotice = pool::GenericPopupMask.id;
    const std::string popupOk = TouchAt(82, 432), stepCancel = TouchAt(240, 432), stepNext = TouchAt(82, 432);
    const std::string sectionsKey = kFirstSoftKey, guidanceKey = "--board touch 760 120",
                      mapKey = "--board touch 760 200", dataKey = "--board touch 760 280",
                      portsKey = "--board touch 760 360", homeKey = "--board touch 680 40";
    const std::vector<WalkStep> steps = {
        {"run page, refused on a fresh root", MainPageRunButton(), kNotice, 5637},
        {"its OK", popupOk, pool::KXCormiraMain},
        {"setup wizard", MainPageButton(0, 1), pool::KXModeSetup},
        {"its cancel soft key", kFirstSoftKey, pool::KXCormiraMain},
        {"implement width quick change", MainPageButton(1, 0), kNotice},
        {"its OK", popupOk, pool::KXCormiraMain},
        {"field quick change", MainPageButton(1, 1), kNotice, 5638},
        {"its OK", popupOk, pool::KXCormiraMain},
        {"guidance quick change", MainPageButton(1, 2), kNotice},
        {"its OK", popupOk, pool::KXCormiraMain},
        {"documentation quick change", MainPageButton(2, 1), kNotice},
        {"its OK", popupOk, pool::KXCormiraMain},
        {"diagnostics", MainPageButton(2, 2), pool::KXGPSDiagnostics1},
        {"its home button", TouchAt(61, 449), pool::KXCormiraMain},
        {"guidance settings", MainPageGuidanceSettingsButton(), pool::KXGuidanceSettings},
        {"curve track settings", TouchAt(360, 128), pool::KXCurveTrackSettings},
        {"bezel key F, bound to their next button", "--board key f", pool::KXGuidanceCurveTrackSettings2},
        {"their back button", TouchAt(398, 432), pool::KXCurveTrackSettings},
        {"their cancel", stepCancel, pool::KXGuidanceSettings},
        {"general settings", TouchAt(120, 248), pool::KXGuidanceGeneralSettings1},
        {"next", stepNext, pool::KXGuidanceGeneralSettings2},
        {"back", TouchAt(398, 432), pool::KXGuidanceGeneralSettings1},
        {"next", stepNext, pool::KXGuidanceGeneralSettings2},
        {"cancel", stepCancel, pool::KXGuidanceSettings},
        {"lightbar settings", TouchAt(360, 248), pool::KXLightbarSettings1},
        {"bezel key F accepts the single step", "--board key f", pool::KXGuidanceSettings},
        {"shift track", TouchAt(120, 368), pool::KXShiftTrack},
        {"its cancel", stepCancel, pool::KXGuidanceSettings},
        {"guidance soft key", guidanceKey, pool::KXGuidanceSettings},
        {"map soft key", mapKey, pool::KXMapSettings},
        {"data soft key from the map settings", dataKey, pool::KXDataCleanupSettings},
        {"ports soft key from the data settings", portsKey, pool::KXPortSettings},
        {"sections soft key from the port settings", sectionsKey, pool::KXSwathControlSettings},
        {"its help", TouchAt(440, 28), pool::KXSwathControlSettingsHelp1},
        {"the help's next", TouchAt(240, 432), pool::KXSwathControlSettingsHelp2},
        {"the help's back", TouchAt(240, 432), pool::KXSwathControlSettingsHelp1},
        {"the help's OK", popupOk, pool::KXSwathControlSettings},
        {"map soft key from the section control settings", mapKey, pool::KXMapSettings},
        {"sections soft key again", sectionsKey, pool::KXSwathControlSettings},
        {"guidance soft key from the section control settings", guidanceKey, pool::KXGuidanceSettings},
        {"sections by its bezel key", "--board key f", pool::KXSwathControlSettings},
        {"home soft key", homeKey, pool::KXCormiraMain},
        {"and the main page still acts", MainPageGuidanceSettingsButton(), pool::KXGuidanceSettings},
    };
    ExpectEachStepBringsItsMask(dir, steps);
    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

// A serial printer on the first port: the port settings give it the printer,
// the print task sets its line up and prints what a task asks of it.
TEST(CabshellProgram, APrinterOnTheFirstPortPrintsARequestInLinesOf24Bytes)
{
    testsupport::TempDir dir("printer");
    testsupport::PtyPair printer;
    ASSERT_TRUE(printer.Ok());
    ASSERT_NO_FATAL_FAILURE(PlaceTheReceiverOnTheFirstPort(dir, printer, 3));
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    ASSERT_TRUE(testsupport::WaitFor([&] {
        const termios line = printer.LineSettings();
        return ::cfgetospeed(&line) == speed_t(B4800);
    }, 60s)) << program.Output();
    const termios line = printer.LineSettings();
    EXPECT_EQ(line.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(line.c_cflag & (PARENB | CSTOPB), 0u);
    // The print task's own queue, which carries a request's text, not the
    // placeholder's.
    const std::string queues = RunShellbridge(dir, "arenaDump").out;
    EXPECT_NE(queues.find("(AcPrinterQ), depth=250, width=4136"), std::string::npos) << queues;

    const std::uint32_t requester = MsgQCreate(4, 64);
    const std::string text = "Field 12 - 25.3 ha sprayed on 2026-12-29";
    std::vector<std::uint8_t> request(40 + text.size());
    const std::uint32_t words[] = {0x0201009E, std::uint32_t(request.size()), 0, requester, 0,
                                   1, 0, std::uint32_t(text.size()), 1, 77};
    std::memcpy(request.data(), words, sizeof words);
    std::memcpy(request.data() + 40, text.data(), text.size());
    ASSERT_EQ(MsgQSend(MsgQFindByName("AcPrinterQ"), request.data(), std::uint32_t(request.size()), 5000), 0);
    std::uint8_t answer[64] = {};
    ASSERT_EQ(MsgQReceive(requester, answer, sizeof answer, 30000), 32);
    const IPCMessage status(answer, 32);
    EXPECT_EQ(status.Type(), 0x020100A0u);
    EXPECT_EQ(status.Word(20), 1u);
    EXPECT_EQ(status.Word(24), 3u) << "handed to the serial-port control";
    EXPECT_EQ(status.Word(28), 77u);
    MsgQDelete(requester);
    const std::string expected = text.substr(0, 24) + "\n\r" + text.substr(24) + "\n\r" + "\n\r\n\r\n\r";
    std::string printed;
    EXPECT_TRUE(testsupport::WaitFor([&] { return (printed += printer.Receive()) == expected; }, 30s)) << printed;
    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

namespace {

// The front pool's check box: whether it takes touches, and its value.
bool CheckBoxIs(std::uint16_t id, bool enabled, bool checked)
{
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    const VTObjectPool* front = vt.GetActivePool();
    const auto* box = front != nullptr ? dynamic_cast<const VTInputBoolean*>(front->FindObject(id)) : nullptr;
    return box != nullptr && box->GetEnabledFlag() == enabled && (box->GetValue() != 0) == checked;
}

std::string OutputStringValue(std::uint16_t id)
{
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    const VTObjectPool* front = vt.GetActivePool();
    const auto* text = front != nullptr ? dynamic_cast<const VTOutputString*>(front->FindObject(id)) : nullptr;
    return text != nullptr ? text->GetShownText() : std::string();
}

// Two products made on the display in a group made on the display, and one
// that came from an office system (a positive id), stored by the program's
// own accessor before it starts.
bool PrepareProductsToCleanUp(const std::filesystem::path& root)
{
    FSSetDataRoot(root.string());
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    if (accessor.Open() != 0 || CreateTaskDataTables(accessor) != 0)
        return false;
    accessor.EnsureElementIdCounters();
    const std::int32_t group = accessor.NewProductGroup("Seed dressings", 1);
    const bool made = group < 0 && accessor.NewProduct("Dressing A", group) < 0 &&
                      accessor.NewProduct("Dressing B", group) < 0;
    ProductElement office;
    office.SetElementTypeAndId(ProductElement::kType, 5);
    office.SetParentTypeAndId(24, 1);
    office.SetDesignator("Office dressing");
    office.SetProductGroupIdRef(ProductGroupElement::kType, group);
    TaskDataStatement insert;
    office.BuildInsertStatement(&insert);
    const bool stored = accessor.RunQuery(insert, nullptr) == 0;
    accessor.SaveElementIdCounters();
    accessor.Close();
    return made && stored;
}

}  // namespace

// The operator cleans up the products from the guidance settings' data soft
// key: the settings page lists product groups and products, the products'
// popup lists all three with the office product's box disabled, select all
// ticks the two made on the display, and delete and yes remove them; after
// the stop the file holds the office product only.
TEST(CabshellProgram, TheDataCleanUpDeletesTheDisplaysProductsAndKeepsTheOfficeOne)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    constexpr std::uint16_t kCleanupSettings = 7337, kCleanupPopup = 7367, kConfirmation = 1006;
    constexpr std::uint16_t kNames[3] = {7494, 7498, 7501}, kBoxes[3] = {7493, 7497, 7500};
    testsupport::TempDir dir("cleanup");
    ASSERT_TRUE(WithoutImplementNotice(dir));
    ASSERT_TRUE(PrepareProductsToCleanUp(dir.Path() / "root"));
    {
        ProgramInThisProcess program(dir);
        ASSERT_TRUE(program.WaitForBoot()) << program.Output();
        const AutomatedTestMode testMode;
        const auto inFront = [](std::uint16_t mask) { return testsupport::WaitFor([&] { return InFront(mask); }, 60s); };
        ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_EQ(RunShellbridge(dir, MainPageGuidanceSettingsButton()).status, 0);
        ASSERT_TRUE(inFront(kx3::cormira::KXGuidanceSettings.id)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_EQ(RunShellbridge(dir, "--board touch 760 280").status, 0);  // the data soft key, 7346
        ASSERT_TRUE(inFront(kCleanupSettings)) << testsupport::HistoryText(DisplayServicesHistory());
        // The second row: products (product groups come first).
        ASSERT_EQ(RunShellbridge(dir, TouchAt(200, 64 + 57 + 26)).status, 0);
        ASSERT_TRUE(inFront(kCleanupPopup)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_EQ(RunShellbridge(dir, TouchAt(82, 432)).status, 0);  // select all
        int office = -1;
        ASSERT_TRUE(testsupport::WaitFor([&] {
            for (int row = 0; row < 3; ++row)
                if (OutputStringValue(kNames[row]).rfind("Office dressing", 0) == 0)
                    office = row;
            if (office < 0)
                return false;
            for (int row = 0; row < 3; ++row)
                if (!CheckBoxIs(kBoxes[row], row != office, row != office))
                    return false;
            return true;
        }, 30s)) << testsupport::HistoryText(DisplayServicesHistory());
        ExpectSnapshotMatchesGolden(dir, "cleanup_products_selected.png");

        ASSERT_EQ(RunShellbridge(dir, TouchAt(240, 432)).status, 0);  // delete
        ASSERT_TRUE(inFront(kConfirmation)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_EQ(RunShellbridge(dir, TouchAt(82, 432)).status, 0);  // yes
        ASSERT_TRUE(inFront(kCleanupSettings)) << testsupport::HistoryText(DisplayServicesHistory());
        EXPECT_EQ(program.Stop(), 0) << program.Output();
    }
    EXPECT_EQ(QueryDatabase(TaskDataDatabaseFile(dir.Path() / "root"),
                            "SELECT ElementIdValue, Designator FROM TASKDATA_PDT_ELEMENT_TABLE"),
              "(5, 'Office dressing')\n");
}

// A test harness on the bus drives the terminal in its automated test mode:
// the scripted working set asks which pools are loaded, selects its input
// string (the keyboard opens on it, and reports so) and sends a command the terminal does not
// know; each answer is a test event on the program's console.
TEST(CabshellProgram, ATestHarnessOnTheBusDrivesTheTerminalThroughTestCommands)
{
    testsupport::TempDir dir("cabshell");
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> program{ports[0], ports[1]};
    const std::vector<std::uint16_t> peerPorts{ports[2], ports[3]};
    ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, peerPorts)));
    ASSERT_TRUE(WithoutImplementNotice(dir));
    AcceptTheAgreement(dir);
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    ASSERT_TRUE(cabshell.WaitForDataNoticeGone()) << cabshell.Log();

    UdpBusPeer<testsupport::ScriptedWorkingSet> peer(peerPorts, program, "WS", AtTheTestAddress);
    ASSERT_TRUE(peer.Started());
    testsupport::ScriptedWorkingSet& ws = peer.Peer();
    ASSERT_TRUE(JoinTheTerminal(ws));
    constexpr std::uint16_t kString = 2000;
    std::vector<Bytes> records = vtpoolwriter::ImplementPool({{kString, 20, 100}});
    records.push_back(vtpoolwriter::InputString(kString).Size(200, 40).Font(998).Background(1).Text("        "));
    records.push_back(vtpoolwriter::OutputString(256).Size(100, 20).Font(998).Text("Sprayer & Co"));
    const Bytes pool = vtpoolwriter::Join(records);
    Bytes transfer = {0x11};
    transfer.insert(transfer.end(), pool.begin(), pool.end());
    const std::uint32_t before = ws.SessionsDone();
    ASSERT_EQ(ws.Send(transfer), 0u);
    ASSERT_TRUE(ws.Await([&] { return ws.SessionsDone() + ws.SessionsFailed() > before; }, 10s));
    Bytes response;
    ASSERT_EQ(ws.Send({0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 0u);
    ASSERT_TRUE(ws.Await([&] { return ws.WaitForResponse(0x12, &response, 0ms); }, 10s));
    ASSERT_EQ(response, (Bytes{0x12, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF}));
    ASSERT_TRUE(ws.BringHome(1000, 18, &response)) << ::testing::PrintToString(response);
    ASSERT_TRUE(ws.Await([&] {
        const Bytes last = ws.LastStatus();
        return last.size() == 8 && last[1] == ws.Address() && last[2] == 0xE8 && last[3] == 0x03;
    }, 10s));

    // Outside automated test mode the terminal takes no test command.
    ASSERT_EQ(ws.SendTestCommand(5, 0, 0, 0), 0u);
    ASSERT_EQ(RunShellbridge(dir, "VTSetAutomatedTestMode 1").status, 0);
    ASSERT_TRUE(cabshell.WaitFor("VT: Automated Test Mode ENABLED\n")) << cabshell.Log();
    EXPECT_EQ(TestEventIn(cabshell.Log(), "DisplayPools"), "") << "a command before the mode was taken";

    std::string pools;
    ASSERT_EQ(ws.SendTestCommand(5, 0, 0, 0), 0u);
    ASSERT_TRUE(ws.Await([&] { return !(pools = TestEventIn(cabshell.Log(), "DisplayPools")).empty(); }, 30s))
        << cabshell.Log();
    ISO_NAME name{};
    ASSERT_EQ(ws.Stack().GetNodeNAME(ws.Node(), &name), 0u);
    char nameHex[17] = {};
    for (int i = 0; i < 8; ++i)
        std::snprintf(nameHex + 2 * i, 3, "%02X", name.bytes[i]);
    // The working set's pool id is its node's handle in the terminal's table.
    const std::size_t named = pools.find(std::string("<Name>") + nameHex + "</Name>");
    ASSERT_NE(named, std::string::npos) << pools;
    const std::size_t idAt = pools.rfind("<PoolId>", named) + 8;
    const std::uint16_t poolId = static_cast<std::uint16_t>(std::stoul(pools.substr(idAt)));
    EXPECT_LT(poolId, 254u);
    const std::string id = std::to_string(poolId);
    EXPECT_NE(pools.find(Replaced(Replaced(kWorkingSetPoolGolden, "{POOL}", id), "{NAME}", nameHex)), std::string::npos)
        << pools;
    EXPECT_EQ(pools.rfind("<TestEvent>\n  <EventName>DisplayPools</EventName>\n  <ObjectPools>\n", 0), 0u) << pools;
    EXPECT_NE(pools.find("    </ObjectPool>\n  </ObjectPools>\n</TestEvent>\n"), std::string::npos) << pools;
    for (std::uint16_t own = 3201; own <= 3206; ++own)
        EXPECT_EQ(pools.find("<PoolId>" + std::to_string(own) + "</PoolId>"), std::string::npos) << pools;
    EXPECT_NE(cabshell.Log().find("VT: automated test message from 0x81 on bus "), std::string::npos)
        << "the sender is on record";

    // The keyboard opens, and tells so, within the selection's Enter. The
    // terminal reports the mask active before it has drawn it; until then
    // the selection answers that the string is not shown, and is asked again.
    std::string selected, keyboard;
    std::size_t sent = cabshell.Log().size();
    ASSERT_EQ(ws.SendTestCommand(0, 0xFF, poolId, kString), 0u);
    ASSERT_TRUE(ws.Await([&] {
        const std::string log = cabshell.Log();
        selected = TestEventIn(log, "SelectObject", sent);
        if (selected.find("<Result>Failure</Result>") != std::string::npos &&
            selected.find("<ErrorCode>0x00000200</ErrorCode>") != std::string::npos) {
            sent = log.size();
            selected.clear();
            ws.SendTestCommand(0, 0xFF, poolId, kString);
            return false;
        }
        keyboard = TestEventIn(log, "DisplayKeyboard", sent);
        return !selected.empty() && !keyboard.empty();
    }, 30s)) << cabshell.Log();
    EXPECT_EQ(selected, Replaced(kSelectObjectGolden, "{POOL}", id));
    EXPECT_EQ(keyboard, kDisplayKeyboardGolden);

    std::string unsupported;
    ASSERT_EQ(ws.SendTestCommand(12, 0x05, poolId, kString), 0u);
    ASSERT_TRUE(ws.Await([&] { return !(unsupported = TestEventIn(cabshell.Log(), "UnsupportedCommand")).empty(); },
                         30s))
        << cabshell.Log();
    char poolHex[5];
    std::snprintf(poolHex, sizeof poolHex, "%02X%02X", poolId & 0xFF, poolId >> 8);
    EXPECT_EQ(unsupported, Replaced(kUnsupportedGolden, "{POOLHEX}", poolHex));

    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// The screen against a golden image but for the two places the cursor may
// be: the alarm's own button, or the side panel's Acknowledge when a notice
// of the terminal's own came first and left it there.
bool MatchesGoldenBesideTheCursor(const testsupport::PaletteImage& actual, const std::string& name)
{
    testsupport::PaletteImage golden;
    if (!testsupport::ReadPalettePng(std::string(CABSHELL_GOLDEN_DIR) + "/" + name, golden) ||
        golden.width != actual.width || golden.height != actual.height)
        return false;
    struct Box {
        int left, top, right, bottom;
    };
    const Box cursor[] = {{160, 390, 330, 466}, {640, 400, 800, 480}};
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x) {
            bool skipped = false;
            for (const Box& b : cursor)
                skipped = skipped || (x >= b.left && x < b.right && y >= b.top && y < b.bottom);
            if (!skipped && actual.At(x, y) != golden.At(x, y))
                return false;
        }
    return true;
}

// Setup data written by newer display software (the apps data's version file
// says 5.1): the setup task does not load them and the user interface tells
// the operator so after the boot, in front of the main page.
TEST(CabshellProgram, SetupDataOfNewerSoftwareAreReportedAfterTheBoot)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("newersetup");
    AcceptTheAgreement(dir);
    std::string version(1024, '\0');
    version[0] = 5;
    version[2] = 1;
    testsupport::WriteFileBytes(dir.Path() / "root/NAND Flash/apps/NRV/global.ver", version);
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    ASSERT_EQ(RunShellbridge(dir, "VTSetAutomatedTestMode 1").status, 0);
    const char* const golden = "setup_data_of_newer_software.png";
    testsupport::PaletteImage screen;
    testsupport::WaitFor([&] { return SnapshotScreen(dir, &screen) && MatchesGoldenBesideTheCursor(screen, golden); },
                         120s);
    if (!MatchesGoldenBesideTheCursor(screen, golden))
        ExpectScreenMatchesGolden(screen, golden);
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    // The file the display cannot read is left as it was.
    EXPECT_EQ(testsupport::ReadFileBytes(dir.Path() / "root/NAND Flash/apps/NRV/global.ver"), version);
}

// A setup file cut short (a power loss while it was written) is put aside
// under a dated archive name and its backup loaded instead; the alarm names
// the archive. The name holds the minute of the boot, so its box is not part
// of the golden image: it must show text, and the archive must hold the cut
// file.
TEST(CabshellProgram, ACutSetupFileIsSwappedForItsBackupAndTheAlarmNamesTheArchive)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("cutsetup");
    AcceptTheAgreement(dir);
    const std::filesystem::path apps = dir.Path() / "root/NAND Flash/apps/NRV";
    const std::string whole = testsupport::ReadFileBytes(std::filesystem::path(NRV_CONTENT_DIR) /
                                                         "NAND Flash/sys/V_VERSION/KX3Applications/setup.en.fds");
    ASSERT_GT(whole.size(), 1000u);
    const std::string cut = whole.substr(0, whole.size() / 2);
    testsupport::WriteFileBytes(apps / "setup.fds", cut);
    testsupport::WriteFileBytes(apps / "setup.fds.bak", whole);
    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    EXPECT_TRUE(DumpUntil(dir, debugFiles, [](const std::string& histories) {
        const std::size_t at = histories.find("Display Services ****");
        return at != std::string::npos && histories.find("UIPage::ShowPage() - DataMaskId: 7836", at) != std::string::npos;
    })) << AllDebugFiles(debugFiles);

    std::vector<std::string> archives;
    for (const auto& entry : std::filesystem::directory_iterator(apps))
        if (entry.path().filename().string().rfind("SETUP", 0) == 0)
            archives.push_back(entry.path().filename().string());
    ASSERT_EQ(archives.size(), 1u);
    EXPECT_EQ(testsupport::ReadFileBytes(apps / archives.front()), cut);
    EXPECT_EQ(testsupport::ReadFileBytes(apps / "setup.fds"), whole);

    ASSERT_EQ(RunShellbridge(dir, "VTSetAutomatedTestMode 1").status, 0);
    const char* const golden = "setup_backup_swapped.png";
    // Where the mask's file name is drawn (the warning area starts at x 160),
    // and where the cursor may sit: on Ok, or on the side panel's
    // Acknowledge when a notice of the terminal's own came first.
    struct Box {
        int left, top, right, bottom;
        bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    };
    const Box name{176, 300, 624, 332};
    const Box cursor[] = {{160, 390, 330, 466}, {640, 400, 800, 480}};
    const auto matches = [&](const testsupport::PaletteImage& screen) {
        testsupport::PaletteImage expected;
        if (!testsupport::ReadPalettePng(std::string(CABSHELL_GOLDEN_DIR) + "/" + golden, expected) ||
            expected.width != screen.width || expected.height != screen.height)
            return false;
        bool text = false;
        for (int y = 0; y < screen.height; ++y)
            for (int x = 0; x < screen.width; ++x) {
                if (name.Holds(x, y))
                    text = text || screen.At(x, y) != screen.At(name.left, name.top);
                else if (!cursor[0].Holds(x, y) && !cursor[1].Holds(x, y) && screen.At(x, y) != expected.At(x, y))
                    return false;
            }
        return text;
    };
    testsupport::PaletteImage screen;
    testsupport::WaitFor([&] { return SnapshotScreen(dir, &screen) && matches(screen); }, 120s);
    if (!matches(screen))
        ExpectScreenMatchesGolden(screen, golden);
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// On the basic model a card brought in while the display's page shows takes
// the applications out of use: the page that says so comes in place of it.
// On a complete setup that page is the run page the start brings, with
// nothing in front of it.
TEST(CabshellProgram, OnTheBasicModelACardBroughtInDisablesTheApplications)
{
    testsupport::TempDir dir("cardin");
    ASSERT_NO_FATAL_FAILURE(PrepareCompleteSetup(dir.Path() / "root"));
    AcceptTheAgreement(dir);
    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
    const auto shown = [&](const char* entry) {
        return DumpUntil(dir, debugFiles, [&](const std::string& histories) {
            const std::size_t at = histories.find("Display Services ****");
            return at != std::string::npos && histories.find(entry, at) != std::string::npos;
        });
    };
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    ASSERT_TRUE(shown("UIPage::ShowPage() - DataMaskId: 1338")) << AllDebugFiles(debugFiles);
    std::filesystem::create_directories(dir.Path() / "root/Hard Disk");
    EXPECT_TRUE(shown("UIPage::ShowPage() - DataMaskId: 3743")) << AllDebugFiles(debugFiles);
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}
