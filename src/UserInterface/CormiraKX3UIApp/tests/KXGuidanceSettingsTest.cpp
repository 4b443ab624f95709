/*
 * Drives the guidance settings page, the popups with shortcuts and the settings soft keys through
 * simulated terminal messages, and checks which page opens. Press and Release stand for the two
 * halves of a key stroke; the tests expect the press to change nothing and the release to act.
 * Reports that change the steering unit's abilities go in through ProcessMessage or the task's
 * queue. Pump and Advance then let the pages react, and the commands collected in sent show what
 * the terminal was told.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "UIAppFixture.hpp"

using namespace uiapp_test;

namespace {

class GuidanceSettings : public UIApp {
protected:
    void SetUp() override
    {
        UIApp::SetUp();
        // The pages these buttons open show distances in the operator's units.
        UINumericField::SetGlobalLanguage("en");
        UINumericField::SetGlobalUnitOfMeasureSystem("umsMetric");
    }
    KXGuidanceCoordinator& Guidance() { return Main().GetGuidanceCoordinator(); }
    void Press(std::uint16_t button)
    {
        // The second byte, 1, marks a press, and the button's number follows low byte first: 2425
        // is 0x0979 and would go out as 0x79, 0x09.
        Route({0x01, 0x01, std::uint8_t(button), std::uint8_t(button >> 8), 0xFF, 0xFF, 0x01, 0xFF});
    }
    // Whether the terminal was told to show (or hide) the object.
    bool Shown(std::uint16_t object, bool show)
    {
        const Bytes command = {
            0xA0, std::uint8_t(object), std::uint8_t(object >> 8), std::uint8_t(show ? 1 : 0), 0xFF, 0xFF, 0xFF, 0xFF};
        // The search covers everything collected in sent, so a test clears it first when it wants
        // to know about a new command. Asking for show and for hide are separate questions, and
        // both can be true.
        return std::find(sent.begin(), sent.end(), command) != sent.end();
    }
    void ShowSettings()
    {
        MaskManagerShowPage("KXGuidanceSettings");
        Pump();
    }
};

TEST_F(GuidanceSettings, AShortcutActsOnlyOnReleaseWhileItsPopupIsShown)
{
    KXMainCoordinator& main = Create();
    KXInteractivePopupPage& popup = Guidance().GetAdaptiveCurveRecordingDisabledPopup();
    EXPECT_EQ(popup.GetFlags(), 0x10);
    EXPECT_TRUE(popup.HasCurveTrackSettings());
    EXPECT_FALSE(popup.HasShiftTrack());
    const std::uint16_t mainPage = Page("KXCormiraMain");
    MaskManagerShowPage("KXCormiraMain");
    Pump();
    // Registered but hidden: a release on its shortcut does nothing.
    Release(KXInteractivePopupPage::kCurveTrackSettingsButton);
    EXPECT_EQ(Visible(), mainPage);
    popup.Show();
    Pump();
    // The shortcut acts only for a popup that is really in front, so the steps below would prove
    // nothing without this.
    ASSERT_EQ(Visible(), popup.GetPageHandle());
    Press(KXInteractivePopupPage::kCurveTrackSettingsButton);
    EXPECT_EQ(Visible(), popup.GetPageHandle());
    Release(KXInteractivePopupPage::kCurveTrackSettingsButton);
    EXPECT_EQ(Visible(), Page("KXCurveTrackSettings"));
    EXPECT_FALSE(popup.IsShown());
    // While the applications are disabled the curve settings stay shut.
    MaskManagerEndWizard();
    main.GetDataManagerCoordinator().SetTransferInProgress(true);
    popup.Show();
    Pump();
    Release(KXInteractivePopupPage::kCurveTrackSettingsButton);
    // The release still closes the popup during a transfer; only the opening of the curve settings
    // is held back.
    EXPECT_NE(Visible(), Page("KXCurveTrackSettings"));
    EXPECT_NE(Visible(), popup.GetPageHandle());
}

TEST_F(GuidanceSettings, TheRunPageDisabledPopupAndTheQuickChangePopupsOfferTheirShortcuts)
{
    KXMainCoordinator& main = Create();
    KXRunPageDisabled& runPageDisabled = main.GetSetupCoordinator().GetRunPageDisabledPage();
    EXPECT_EQ(runPageDisabled.GetFlags(), 0x06);
    // The guidance quick change: the setup is incomplete, so its popup.
    runPageDisabled.Show();
    Pump();
    // Each release depends on the page the last one opened: the disabled page leads to the quick
    // change popup, and only from there does the wizard button start easy start.
    Release(KXInteractivePopupPage::kGuidanceQuickChangeButton);
    EXPECT_EQ(Visible(), Page("QuickChangeGuidancePopup"));
    // That popup's own shortcut is the setup wizard: easy start begins.
    Release(KXInteractivePopupPage::kSetupWizardButton);
    EXPECT_NE(Visible(), Page("QuickChangeGuidancePopup"));
    EXPECT_TRUE(main.GetUICoordinator().IsEasyStartActive());
}

TEST_F(GuidanceSettings, TheSteeringButtonFollowsTheSteeringUnitAndOpensItsSettings)
{
    Create();
    struct Case {
        const char* what;
        bool qju;
        bool compQJ;
        std::int32_t advancedCapable;
        bool gainAdjust;
        const char* opens;
    };
    // The rows fix an order of precedence: the retrofit kit wins over the compatible unit, that
    // one over advanced settings, and the integrated settings are what remains. In the last row
    // everything is reported at once and KXQJUSettings1 still opens.
    const Case cases[] = {
        {"nothing: hidden, the integrated popup", false, false, 0, false, "KXHelmsureIntegratedSettings"},
        {"only gain adjust", false, false, 0, true, "KXHelmsureIntegratedSettings"},
        {"advanced settings", false, false, 1, false, "KXHelmsureAdvancedSettings1"},
        {"any non-zero capable report", false, false, 2, false, "KXHelmsureAdvancedSettings1"},
        {"the compatible unit", false, true, 1, false, "KXCompQJSettings"},
        {"both kits: the retrofit kit's wizard", true, true, 1, true, "KXQJUSettings1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Closes what the row before opened, so that the settings page can come to the front
        // again.
        MaskManagerEndWizard();
        MaskManagerCloseAllPopupsAndWarnings();
        SetSteeringUnits(c.qju, c.compQJ);
        Offer(GuidanceUpdate(138, 0, std::uint16_t(c.advancedCapable)));
        const Bytes gain =
            Message(0x02030074, 40, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, std::uint8_t(c.gainAdjust ? 1 : 0)});
        // The flag is the thirteenth payload byte. The payload starts at 20, so it lands at 20 +
        // 12 = 32. A 0 is sent as well, which takes back the ability a row before may have
        // reported.
        Main().ProcessMessage(IPCMessage(gain.data(), gain.size()));
        sent.clear();
        ShowSettings();
        ASSERT_EQ(Visible(), Page("KXGuidanceSettings"));
        // The expectation hangs on the text of the first row, so changing that text means changing
        // it here too. Even in that row a release on the button opens a page.
        const bool visible = std::string(c.what) != "nothing: hidden, the integrated popup";
        EXPECT_EQ(KXGuidanceSettings::IsSteeringConfigurable(), visible);
        Press(KXGuidanceSettings::kSteeringButton);
        EXPECT_EQ(Visible(), Page("KXGuidanceSettings"));
        Release(KXGuidanceSettings::kSteeringButton);
        EXPECT_EQ(Visible(), Page(c.opens));
    }
    // The second page of the retrofit kit's wizard follows.
    MaskManagerNextWizardPage();
    // Works on the wizard the last row left open, so the retrofit kit's row has to stay at the end
    // of the table.
    EXPECT_EQ(Visible(), Page("KXQJUSettings2"));
}

TEST_F(GuidanceSettings, TheSteeringButtonAppearsWithinOneTickOfTheGainAdjustReport)
{
    Create();
    // The page looks again only while the display's own working set is the
    // active one.
    Route({UI_PAGE_WORKING_SET_ACTIVE, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    ShowSettings();
    Advance(500);
    // The button is hidden by an explicit command, not merely left alone, as the second check
    // needs a clean answer for show.
    EXPECT_TRUE(Shown(KXGuidanceSettings::kSteeringButtonContainer, false));
    EXPECT_FALSE(Shown(KXGuidanceSettings::kSteeringButtonContainer, true));
    // The section control soft key, once, however often the page looks.
    for (std::uint16_t pointer : {2525, 3650, 2946, 3357}) {
        // The value is low byte first, 0xCB and 0x15, which is 0x15CB or 5579, and all four
        // pointers get the same one. A count of exactly 1 fails both when the command is missing
        // and when a later look repeats it.
        const Bytes command = {0xA8, std::uint8_t(pointer), std::uint8_t(pointer >> 8), 0xFF, 0xCB, 0x15, 0, 0};
        EXPECT_EQ(std::count(sent.begin(), sent.end(), command), 1) << pointer;
    }
    // As the business logic sends it, onto the task's queue.
    const Bytes gain = Message(0x02030074, 40, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    ASSERT_EQ(MsgQSend(own, gain.data(), static_cast<std::uint32_t>(gain.size()), 0), 0);
    // Cleared before Pump takes the report from the queue, so a show command found afterwards can
    // only come from this report.
    sent.clear();
    Pump();
    Advance(500);
    EXPECT_TRUE(Shown(KXGuidanceSettings::kSteeringButtonContainer, true));
    sent.clear();
    Advance(500);
    // An unchanged state is not sent again on the next tick.
    EXPECT_FALSE(Shown(KXGuidanceSettings::kSteeringButtonContainer, true));
    Release(KXGuidanceSettings::kSteeringButton);
    EXPECT_EQ(Visible(), Page("KXHelmsureIntegratedSettings"));
}

TEST_F(GuidanceSettings, TheOtherButtonsOpenTheirPagesOnRelease)
{
    Create();
    struct Case {
        std::uint16_t button;
        const char* opens;
    };
    const Case cases[] = {
        {KXGuidanceSettings::kGeneralButton, "KXGuidanceGeneralSettings1"},
        {KXGuidanceSettings::kCurveTrackButton, "KXCurveTrackSettings"},
        {KXGuidanceSettings::kShiftTrackButton, "KXShiftTrack"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opens);
        MaskManagerEndWizard();
        MaskManagerCloseAllPopupsAndWarnings();
        ShowSettings();
        Press(c.button);
        EXPECT_EQ(Visible(), Page("KXGuidanceSettings"));
        Release(c.button);
        EXPECT_EQ(Visible(), Page(c.opens));
    }
    // The curve track wizard's second page.
    MaskManagerEndWizard();
    MaskManagerCloseAllPopupsAndWarnings();
    ShowSettings();
    // Starts the wizard afresh, because the loop above ends on the shift track page.
    Release(KXGuidanceSettings::kCurveTrackButton);
    MaskManagerNextWizardPage();
    EXPECT_EQ(Visible(), Page("KXGuidanceCurveTrackSettings2"));
}

TEST_F(GuidanceSettings, TheSettingsSoftKeysOpenTheirPagesAndHomeLeavesForTheMainPage)
{
    KXMainCoordinator& main = Create();
    main.GetGeneralCoordinator().GetAppsSettings().SetAgreementAccepted(true);
    MaskManagerShowPage("KXCormiraMain");
    Pump();
    Release(2425);
    EXPECT_EQ(Visible(), Page("KXGuidanceSettings"));
    // From inside a wizard during easy start.
    main.GetUICoordinator().OpenSetupWizard();
    Guidance().OpenCurveTrackSettings();
    ASSERT_EQ(Visible(), Page("KXCurveTrackSettings"));
    Press(KXSettingsSoftKeyMask::kHomeKey);
    EXPECT_EQ(Visible(), Page("KXCurveTrackSettings"));
    // One release has to undo both layers, the curve track wizard on top and the easy start
    // beneath it.
    Release(KXSettingsSoftKeyMask::kHomeKey);
    EXPECT_EQ(Visible(), Page("KXCormiraMain"));
    EXPECT_FALSE(main.GetUICoordinator().IsEasyStartActive());
}

}  // namespace
