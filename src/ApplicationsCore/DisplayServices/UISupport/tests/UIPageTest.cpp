#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "RecordedTerminal.hpp"
#include "TestSupport/UITestLoop.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UICommandRouter.hpp"
#include "UISupport/UIDataMask.hpp"
#include "UISupport/UIGenericHelpPage.hpp"
#include "UISupport/UIGenericPopupPage.hpp"
#include "UISupport/UIGenericWarningPage.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UILeftRegionPage.hpp"
#include "UISupport/UIPage.hpp"
#include "UISupport/UIPageManager.hpp"
#include "UISupport/UIPopupPage.hpp"
#include "UISupport/UIWarningPage.hpp"
#include "UISupport/UIWizardPage.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A page that writes down what the base calls on it.
class LoggingPage : public UIPage {
public:
    LoggingPage(UIHandlerRouter* router, const std::string& name, std::vector<std::string>& log)
        : UIPage(router, 100, name), m_log(log)
    {
    }
    void InitializePage() override
    {
        m_log.push_back(GetPageRef().GetName() + " initialise");
        UIPage::InitializePage();
    }
    void RefreshData() override
    {
        m_log.push_back(GetPageRef().GetName() + " refresh");
        UIPage::RefreshData();
    }
    void OnTimer() override { m_log.push_back(GetPageRef().GetName() + " timer"); }

private:
    std::vector<std::string>& m_log;
};

// Pages on the program's page manager, their events pumped through a
// handler router of the test's, the terminal a recorder, the timer service
// on the recorder's hand-stepped clock.
class Pages : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(terminal.Ready());
        ASSERT_EQ(TimerServiceInit(), 0u);
        loop = std::make_unique<testsupport::UITestLoop>(router);
        ASSERT_TRUE(loop->Ready());
        // Whatever earlier tests left in front goes.
        MaskManagerCloseAllPopupsAndWarnings();
        MaskManagerEndWizard();
        MaskManagerShowLeftRegionPageById(0xFFFF);
        MaskManagerSetLeftRegionVisible(false);
        Pump();
    }
    void TearDown() override
    {
        loop.reset();
        TimerServiceExit();
    }

    void Pump()
    {
        loop->Pump();
        terminal.Sent();
    }
    // A page event as the display services send it.
    void Event(std::uint8_t code, std::uint16_t id)
    {
        TheUICommandRouter().SendPageEvent(code, id);
        Pump();
    }
    void Active() { Event(UI_PAGE_WORKING_SET_ACTIVE, 256); }
    std::uint16_t Visible() { return TheUIPageManager().GetVisiblePage(); }

    uisupport_test::RecordedTerminal terminal;
    UIHandlerRouter router;
    std::unique_ptr<testsupport::UITestLoop> loop;
};

TEST_F(Pages, HelpPageNames)
{
    UIPage field(&router, 100, "KXField", "");
    UIWizardPage step(&router, 200, "KXEasyStartStep", "KXEasyStartHelp");
    UIPopupPage popup(&router, 1006, "KXDeletePopup", 1143, 1141, 0xFFFF);
    EXPECT_EQ(field.GetHelpPageName(), "KXFieldHelp");
    EXPECT_EQ(step.GetHelpPageName(), "KXEasyStartHelp");
    EXPECT_EQ(popup.GetHelpPageName(), "KXDeletePopupHelp");
    // Registered with the manager under their names, in order.
    EXPECT_EQ(MaskManagerFindPage("KXField"), field.GetPageHandle());
    EXPECT_EQ(step.GetPageHandle(), field.GetPageHandle() + 1);
}

TEST_F(Pages, RefreshAndInitialiseRunWhenThePageIsShown)
{
    std::vector<std::string> log;
    LoggingPage a(&router, "KXPageA", log);
    LoggingPage b(&router, "KXPageB", log);
    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"the first show initialises, then refreshes", [&] { a.Show(); }, {"KXPageA initialise", "KXPageA refresh"}},
        {"a refresh while shown runs at once", [&] { a.RequestRefresh(false); }, {"KXPageA refresh"}},
        {"hidden by another page", [&] { b.Show(); }, {"KXPageB initialise", "KXPageB refresh"}},
        {"a refresh while hidden waits", [&] { a.RequestRefresh(false); }, {}},
        {"and runs once at the next show", [&] { a.Show(); }, {"KXPageA refresh"}},
        {"a forced refresh of a hidden page runs at once", [&] { b.RequestRefresh(true); }, {"KXPageB refresh"}},
        {"re-initialise while shown runs at once", [&] { Event(UI_PAGE_SETTINGS_CHANGED, 0xFFFF); },
         {"KXPageA initialise"}},
        {"while hidden: initialise before the refresh at the next show",
         [&] { b.RequestRefresh(false); Event(UI_PAGE_SETTINGS_CHANGED, 0xFFFF); log.clear(); b.Show(); },
         {"KXPageB initialise", "KXPageB refresh"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        c.act();
        Pump();
        EXPECT_EQ(log, c.log);
    }
    EXPECT_TRUE(b.IsShown());
    EXPECT_FALSE(a.IsShown());
}

TEST_F(Pages, TheTimerRunsWhileShownAndActive)
{
    std::vector<std::string> log;
    LoggingPage page(&router, "KXPollingPage", log);
    page.CreatePageTimer(500);
    page.Show();
    Pump();
    ASSERT_TRUE(page.IsShown());
    EXPECT_FALSE(page.IsPageTimerRunning()) << "no timer before the working set is active";
    Active();
    EXPECT_TRUE(page.IsPageTimerRunning());

    // The expiry reaches the page.
    terminal.Clock().Advance(500);
    ASSERT_TRUE(testsupport::WaitFor([&] {
        loop->Pump();
        return !log.empty();
    }));
    EXPECT_EQ(log.back(), "KXPollingPage timer");

    // Created anew while shown and active: it starts at the next 121 or 110.
    page.CreatePageTimer(250);
    EXPECT_FALSE(page.IsPageTimerRunning());
    Active();
    EXPECT_TRUE(page.IsPageTimerRunning());
    Event(UI_PAGE_WORKING_SET_INACTIVE, 256);
    EXPECT_FALSE(page.IsPageTimerRunning());
    Active();
    EXPECT_TRUE(page.IsPageTimerRunning());
    page.Close();  // a full page: the default page, here none, follows
    Pump();
    EXPECT_FALSE(page.IsPageTimerRunning());
    EXPECT_FALSE(page.IsShown());
}

TEST_F(Pages, TheLeftRegionFollowsTheTerminal)
{
    UIPage field(&router, 100, "KXField");
    UIGenericHelpPage help(&router, "KXFieldHelp", 1247);
    help.CreatePageTimer(100);
    Active();
    field.Show();
    Pump();

    // The help key: the help page goes into region 129 as a left-region page.
    Event(UI_PAGE_HELP, field.GetPageHandle());
    EXPECT_EQ(MaskManagerGetLeftRegionState(), UIPageManager::kLeftRegionHelp);
    EXPECT_TRUE(help.IsShown());
    EXPECT_TRUE(help.IsPageTimerRunning()) << "started on 118";
    EXPECT_EQ(router.GetLeftPageHandle(), help.GetPageHandle());

    // 110 and 111 are not a left-region page's events.
    Event(UI_PAGE_HIDDEN, help.GetPageHandle());
    EXPECT_TRUE(help.IsShown());

    // The terminal lists it in its reports, then stops showing it: two
    // status messages of another master with no report of the masks between
    // them.
    terminal.Client().OnVTStatusMessage(255, help.GetDataMaskId(), 0xFFFF, 0, 0x11);
    terminal.Client().OnVTStatusMessage(0x26, 1000, 0xFFFF, 0, 0xFE);
    EXPECT_EQ(MaskManagerGetLeftRegionState(), UIPageManager::kLeftRegionHelp);
    terminal.Client().OnVTStatusMessage(0x26, 1000, 0xFFFF, 0, 0xFE);
    EXPECT_EQ(MaskManagerGetLeftRegionState(), UIPageManager::kLeftRegionOff);
    Event(UI_PAGE_LEFT_HIDDEN, help.GetPageHandle());
    EXPECT_FALSE(help.IsShown());
    EXPECT_FALSE(help.IsPageTimerRunning()) << "stopped on 119";
}

// On a busy terminal the reports that follow the help page's announcement
// may still show the region as it was, in lists and in statuses with no
// list between them: the help is kept until the terminal first lists it,
// and only a later report without it takes it away.
TEST_F(Pages, AHelpPageIsKeptUntilTheTerminalFirstListsIt)
{
    UIPage field(&router, 100, "KXField");
    UIGenericHelpPage help(&router, "KXFieldHelp", 1247);
    Active();
    MaskManagerSetLeftRegionVisible(true);
    field.Show();
    Pump();
    ASSERT_TRUE(help.IsShown());
    const std::uint16_t other = help.GetDataMaskId() + 1;
    for (int report = 0; report < 3; ++report) {
        terminal.Client().OnVTStatusMessage(0x26, 1000, 0xFFFF, 0, 0xFE);
        terminal.Client().OnVTStatusMessage(0x26, 1000, 0xFFFF, 0, 0xFE);
        terminal.Client().OnVTStatusMessage(255, other, 0xFFFF, 0, 0x11);
        terminal.Client().OnVTStatusMessage(255, other, 0xFFFF, 0, 0x11);
        EXPECT_EQ(MaskManagerGetLeftRegionState(), UIPageManager::kLeftRegionHelp) << "report " << report;
    }
    terminal.Client().OnVTStatusMessage(255, help.GetDataMaskId(), 0xFFFF, 0, 0x11);
    terminal.Client().OnVTStatusMessage(255, other, 0xFFFF, 0, 0x11);
    terminal.Client().OnVTStatusMessage(255, other, 0xFFFF, 0, 0x11);
    EXPECT_EQ(MaskManagerGetLeftRegionState(), UIPageManager::kLeftRegionOff);
}

// Gone while it holds the region, a left-region page leaves the region to
// the help as its close would: the user interface started again finds the
// help region free.
TEST_F(Pages, ALeftRegionPageThatGoesAwayGivesTheRegionBack)
{
    UIPage field(&router, 100, "KXField");
    Active();
    field.Show();
    Pump();
    {
        UILeftRegionPage left(&router, 1300, "KXLeftPanel", 0xFFFF);
        MaskManagerShowLeftRegionPageById(left.GetPageHandle());
        Pump();
        ASSERT_EQ(MaskManagerGetLeftRegionState(), UIPageManager::kLeftRegionForced);
    }
    // The next page shown updates the terminal before anything asks.
    UIPage other(&router, 101, "KXOther");
    other.Show();
    Pump();
    MaskManagerShowLeftRegionPageById(0xFFFF);
    MaskManagerSetLeftRegionVisible(true);
    EXPECT_EQ(MaskManagerGetLeftRegionState(), UIPageManager::kLeftRegionHelp);
}

TEST_F(Pages, AHelpPageClosesItselfWhenTheWorkingSetIsInactive)
{
    UIPage page(&router, 100, "KXSettings");
    UIGenericHelpPage help(&router, "KXSettingsHelp", 1247);
    Active();
    MaskManagerSetLeftRegionVisible(true);
    page.Show();
    Pump();
    ASSERT_TRUE(help.IsShown());
    const std::vector<Bytes> region = {{0x65, 0xFF, 0xFF, 129, 0xFF, 0xFF, 0xFF, 0xFF}};
    TheUICommandRouter().SendPageEvent(UI_PAGE_WORKING_SET_INACTIVE, 256);
    loop->Pump();
    EXPECT_FALSE(help.IsShown());
    EXPECT_EQ(terminal.Sent(), region) << "the region is emptied";
    Pump();
    // Without a help page of its name the region stays empty.
    UIPage other(&router, 101, "KXNoHelpHere");
    Active();
    other.Show();
    Pump();
    EXPECT_EQ(TheUIPageManager().GetLastLeftRegionHandle(), 0xFFFF);
}

TEST_F(Pages, AcceptAndCancelReachOnlyTheButtonsAPageHas)
{
    UIPage field(&router, 100, "KXField");
    UIPopupPage cancelOnly(&router, 1006, "KXCancelOnlyPopup", 1141, 0xFFFF, 0xFFFF);
    UIWarningPage yesWarning(&router, 3938, "KXYesWarning", 128, 4046, 0xFFFF, 0xFFFF, 0xFFFF, 1010, 1002, "");
    field.Show();
    cancelOnly.Show();
    Pump();
    ASSERT_EQ(Visible(), cancelOnly.GetPageHandle());
    Event(UI_PAGE_ACCEPT, cancelOnly.GetPageHandle());
    EXPECT_EQ(Visible(), cancelOnly.GetPageHandle()) << "no accept delegate";
    Event(UI_PAGE_CANCEL, cancelOnly.GetPageHandle());
    EXPECT_EQ(Visible(), field.GetPageHandle());

    yesWarning.Show();
    Pump();
    ASSERT_EQ(Visible(), yesWarning.GetPageHandle());
    Event(UI_PAGE_ACCEPT, yesWarning.GetPageHandle());
    EXPECT_EQ(Visible(), yesWarning.GetPageHandle()) << "4046 does not accept a warning";
    Event(UI_PAGE_ALARM_KEY, yesWarning.GetPageHandle());
    EXPECT_EQ(Visible(), field.GetPageHandle());
}

TEST_F(Pages, WizardStepsMoveThroughThePageManager)
{
    UIPage main(&router, 100, "KXCormiraMain");
    MaskManagerSetDefaultPage("KXCormiraMain");
    main.Show();
    UIWizardPage first(&router, 200, "KXStepOne", "");
    UIWizardPage second(&router, 201, "KXStepTwo", "");
    first.AddToWizard();
    second.AddToWizard();
    ASSERT_EQ(MaskManagerStartWizard(), 1u);
    Pump();
    EXPECT_TRUE(first.IsShown());
    Event(UI_PAGE_NEXT, first.GetPageHandle());
    EXPECT_TRUE(second.IsShown());
    Event(UI_PAGE_PREVIOUS, second.GetPageHandle());
    EXPECT_TRUE(first.IsShown());
    Event(UI_PAGE_ACCEPT, first.GetPageHandle());
    EXPECT_TRUE(main.IsShown());
    EXPECT_EQ(MaskManagerStartWizard(), 0u) << "accept ended the wizard";
}

// The terminal's answers to Change Active Mask come in the order the masks
// were asked for; a refused one takes its page back, and the page before it
// shows itself again and takes the operator's keys.
TEST_F(Pages, AStepWhoseMaskTheTerminalRefusesLeavesThePageBeforeInFront)
{
    const auto answer = [this](std::uint16_t active, std::uint8_t error) {
        const std::uint8_t response[8] = {0xAD, std::uint8_t(active), std::uint8_t(active >> 8), error, 0xFF, 0xFF, 0xFF,
                                          0xFF};
        router.Decode(response, sizeof response);
        Pump();
    };
    // The answers to the masks earlier tests asked for, none of them these.
    for (int i = 0; i < 16; ++i)
        answer(0xFFFF, 0);
    UIPage settings(&router, 100, "KXSettingsPage");
    UIWizardPage missing(&router, 2517, "KXMissingStep", "");
    settings.Show();
    Pump();
    ASSERT_TRUE(settings.IsShown());
    answer(100, 0);
    MaskManagerClearWizardPages();
    missing.AddToWizard();
    ASSERT_EQ(MaskManagerStartWizard(), 1u);
    Pump();
    ASSERT_TRUE(missing.IsShown());
    // Refused: the terminal still shows the page before.
    answer(100, 0x02);
    EXPECT_EQ(Visible(), settings.GetPageHandle());
    EXPECT_TRUE(settings.IsShown());
    EXPECT_FALSE(missing.IsShown());
    EXPECT_EQ(MaskManagerNextWizardPage(), 0u) << "the wizard ended";
    EXPECT_EQ(router.GetShownPageHandle(), settings.GetPageHandle());

    // An answer that accepts changes nothing.
    UIPage other(&router, 101, "KXOtherPage");
    other.Show();
    Pump();
    answer(101, 0);
    EXPECT_EQ(Visible(), other.GetPageHandle());
}

TEST_F(Pages, WarningIconsFollowThePriority)
{
    struct Case {
        std::uint8_t priority;
        std::uint16_t icon;
    };
    for (const Case& c : {Case{0, 1399}, Case{64, 1399}, Case{65, 1206}, Case{128, 1206}, Case{253, 1206},
                          Case{254, 2689}, Case{255, 2689}}) {
        SCOPED_TRACE(int(c.priority));
        UIWarningPage w(&router, 3938, "KXIconWarning", c.priority, 1143, 0xFFFF, 0xFFFF, 0xFFFF, 1010, 1002, "");
        EXPECT_EQ(w.GetIconObject(), c.icon);
    }
    UIWarningPage given(&router, 3938, "KXGivenIconWarning", 255, 1143, 0xFFFF, 0xFFFF, 1206, 1010, 1002, "");
    EXPECT_EQ(given.GetIconObject(), 1206);
}

Bytes Attribute(std::uint16_t id, std::uint8_t attribute, std::uint16_t value)
{
    return {0xAF, std::uint8_t(id), std::uint8_t(id >> 8), attribute, std::uint8_t(value), std::uint8_t(value >> 8),
            0x00, 0x00};
}
Bytes Number(std::uint16_t id, std::uint16_t value)
{
    return {0xA8, std::uint8_t(id), std::uint8_t(id >> 8), 0xFF, std::uint8_t(value), std::uint8_t(value >> 8), 0, 0};
}
Bytes Key(std::uint16_t mask, char letter, std::uint16_t object)
{
    return {0xAF, std::uint8_t(mask), std::uint8_t(mask >> 8), 0xCD, std::uint8_t(letter), std::uint8_t(object),
            std::uint8_t(object >> 8), 0xFF};
}
Bytes ActiveMask(std::uint16_t mask)
{
    return {0xAD, 0x00, 0x01, std::uint8_t(mask), std::uint8_t(mask >> 8), 0xFF, 0xFF, 0xFF};
}

TEST_F(Pages, GenericWarningsSendTheirAlarmOnlyOnChange)
{
    UIGenericWarningPage low(&router, "KXLowWarning", 1002, 1247, 0, 1143, 0xFFFF, 0xFFFF);
    UIGenericWarningPage medium(&router, "KXMediumWarning", 1002, 1247, 65, 1143, 0xFFFF, 0xFFFF);
    UIGenericWarningPage high(&router, "KXHighAlarm", 1002, 1247, 129, 1143, 0xFFFF, 0xFFFF);
    UIGenericWarningPage high2(&router, "KXOtherHighAlarm", 1002, 1247, 255, 1143, 0xFFFF, 0xFFFF);
    struct Case {
        UIGenericWarningPage* page;
        std::vector<Bytes> alarm;  // what goes before the rest of the show
    };
    const Case cases[] = {
        {&low, {Attribute(3938, 3, 2), Attribute(3938, 4, 3), Number(3942, 1394)}},
        {&medium, {Attribute(3938, 3, 1), Attribute(3938, 4, 1), Number(3942, 1036)}},
        {&high, {Attribute(3938, 3, 0), Attribute(3938, 4, 0), Number(3942, 3943)}},
        {&high2, {}},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page->GetPageRef().GetName());
        c.page->ShowPage();
        std::vector<Bytes> sent = terminal.Sent();
        ASSERT_GE(sent.size(), c.alarm.size() + 1);
        EXPECT_EQ(std::vector<Bytes>(sent.begin(), sent.begin() + long(c.alarm.size())), c.alarm);
        EXPECT_EQ(sent.back(), ActiveMask(3938));
        if (first) {
            // The rest of the first show: buttons, texts, keys, then the
            // warning's icon (its number and label are those every warning sends).
            const std::vector<Bytes> rest = {Number(4031, 1143), Attribute(1037, 6, 1002), Attribute(1110, 6, 1247),
                                             Key(3938, 'F', 1143), Number(3945, 1399)};
            ASSERT_GE(sent.size(), 3 + rest.size());
            EXPECT_EQ(std::vector<Bytes>(sent.begin() + 3, sent.begin() + 3 + long(rest.size())), rest);
            first = false;
        }
    }
    // The icon of priority 255 differs: only it changes.
    high2.ShowPage();
    EXPECT_EQ(terminal.Sent(), std::vector<Bytes>{ActiveMask(3938)});
}

TEST_F(Pages, TheFirstOneButtonNoticeTakesAwayThePoolsCancelAndACancelShownCloses)
{
    UIPage field(&router, 100, "KXField");
    UIGenericPopupPage notice(&router, "KXNotice", 1002, 1247, 1143, 0xFFFF, 0xFFFF);
    UIGenericPopupPage question(&router, "KXQuestion", 1002, 1247, 1143, 1141, 0xFFFF);
    field.Show();
    Pump();
    // The pool starts the mask with Ok and Cancel and the text layout: the
    // notice has no Cancel, so that one goes.
    notice.ShowPage();
    EXPECT_EQ(terminal.Sent(), (std::vector<Bytes>{Attribute(1031, 6, 1002), Attribute(1032, 6, 1247),
                                                   Number(4022, 0xFFFF), Key(1006, 'F', 1143), ActiveMask(1006)}));
    notice.Show();
    Pump();
    ASSERT_EQ(Visible(), notice.GetPageHandle());
    Event(UI_PAGE_ACCEPT, notice.GetPageHandle());
    EXPECT_EQ(Visible(), field.GetPageHandle());

    question.Show();
    loop->Pump();
    const std::vector<Bytes> sent = terminal.Sent();
    ASSERT_EQ(Visible(), question.GetPageHandle());
    EXPECT_NE(std::find(sent.begin(), sent.end(), Number(4022, 1141)), sent.end()) << "Cancel is back";
    Event(UI_PAGE_CANCEL, question.GetPageHandle());
    EXPECT_EQ(Visible(), field.GetPageHandle()) << "the Cancel it shows closes it";
}

TEST_F(Pages, AGenericPopupShownTwiceSendsOnlyTheMaskTheSecondTime)
{
    UIGenericPopupPage popup(&router, "KXGenericPopup", 1002, 1247, 1143, 1141, 0xFFFF);
    popup.ShowPage();
    // Ok, Cancel and the text layout are what the pool starts the mask with.
    const std::vector<Bytes> first = {Attribute(1031, 6, 1002), Attribute(1032, 6, 1247), Key(1006, 'F', 1143),
                                      Key(1006, 'J', 1141), ActiveMask(1006)};
    EXPECT_EQ(terminal.Sent(), first);
    popup.ShowPage();
    EXPECT_EQ(terminal.Sent(), std::vector<Bytes>{ActiveMask(1006)});

    // With extra buttons the other layout and its objects.
    UIGenericPopupPage choice(&router, "KXChoicePopup", 1002, 1247, 0xFFFF, 1141, 0xFFFF, 4046, 1002);
    choice.ShowPage();
    const std::vector<Bytes> extras = {
        Number(5832, 4046),   Attribute(5926, 6, 1002), Attribute(5946, 6, 1247), Number(5947, 5945),
        Number(4023, 0xFFFF), Key(1006, 'B', 4046),     Key(1006, 'F', 0xFFFF),   ActiveMask(1006)};
    EXPECT_EQ(terminal.Sent(), extras);
}

TEST_F(Pages, AnUnregisteredPageNeverReacts)
{
    class Invalid : public UIPage {
    public:
        explicit Invalid(UIHandlerRouter* r) : UIPage(r, 100, "KXInvalid", UIPageKind::Invalid, 0) {}
    };
    const std::size_t before = router.GetRegistrationCount();
    Invalid page(&router);
    EXPECT_EQ(page.GetPageHandle(), 0xFFFF);
    EXPECT_EQ(router.GetRegistrationCount(), before);
    page.CreatePageTimer(100);
    EXPECT_FALSE(page.IsPageTimerRunning());
}

TEST_F(Pages, ADataMaskRunsItsTimerWhileTheTerminalShowsIt)
{
    class Counted : public UIDataMask {
    public:
        using UIDataMask::UIDataMask;
        void InitializeDataMask() override
        {
            ++initialised;
            UIDataMask::InitializeDataMask();
        }
        int initialised = 0;
    };
    Counted mask(&router, 4321);
    UIPage page(&router, 100, "KXAfterTheMask");
    EXPECT_EQ(page.GetPageHandle(), mask.GetHandle() + 1) << "one counter for both";
    mask.CreateTimer(200);
    TheUICommandRouter().SendDataMaskEvent(UI_DATA_MASK_VISIBLE, 4321);
    Pump();
    EXPECT_TRUE(mask.IsShown());
    EXPECT_TRUE(mask.IsTimerRunning());
    TheUICommandRouter().SendDataMaskEvent(UI_DATA_MASK_NOT_VISIBLE, 4321);
    TheUICommandRouter().SendDataMaskEvent(UI_DATA_MASK_VISIBLE, 4321);
    Pump();
    EXPECT_EQ(mask.initialised, 1);
    TheUICommandRouter().SendDataMaskEvent(UI_DATA_MASK_NOT_VISIBLE, 4321);
    Pump();
    EXPECT_FALSE(mask.IsTimerRunning());
}

// The terminal's reports may predate the region command that put a help
// page in the left region: two status messages with no report of the masks
// between them make the page manager forget the page while the terminal goes
// on to show it. A page without help shown next must still empty the region,
// or the help stays beside it for good.
TEST_F(Pages, AHelpPageTheTerminalsReportsMissedIsStillTakenAway)
{
    UIPage field(&router, 100, "KXField");
    UIGenericHelpPage help(&router, "KXFieldHelp", 1247);
    UIPage other(&router, 101, "KXNoHelpHere");
    Active();
    MaskManagerSetLeftRegionVisible(true);
    field.Show();
    Pump();
    ASSERT_TRUE(help.IsShown());
    terminal.Client().OnVTStatusMessage(0x26, 1000, 0xFFFF, 0, 0xFE);
    terminal.Client().OnVTStatusMessage(0x26, 1000, 0xFFFF, 0, 0xFE);
    other.Show();
    loop->Pump();
    const std::vector<Bytes> sent = terminal.Sent();
    const Bytes empty = {0x65, 0xFF, 0xFF, 129, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_NE(std::find(sent.begin(), sent.end(), empty), sent.end()) << "the region is emptied";
    EXPECT_EQ(TheUIPageManager().GetLastLeftRegionHandle(), 0xFFFF);
}

} // namespace
