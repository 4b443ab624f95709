#include <gtest/gtest.h>

#include <string>

#include "CSDR/CSDRValues.hpp"
#include "SetupFixture.hpp"
#include "UISupport/UIEvents.hpp"

namespace uiapp_test {
namespace {

constexpr std::uint16_t kExtraButton1 = 5832;  // the popup's first shortcut pointer
constexpr std::uint16_t kExtraLabel1 = 5926;

class RunPageDisabled : public SetupApp {
protected:
    KXRunPageDisabled& Popup() { return Coordinator().GetRunPageDisabledPage(); }
    KXGuidanceDataModel& Guidance() { return Main().GetGuidanceCoordinator().GetGuidanceDataModel(); }
    void CompleteSetup(bool complete)
    {
        WriteCurrent([&](CSDRDataObjectWriter& w) {
            w.SetFieldERID(BDC_ERID::FromWords(0x51, 0x52, 0x53, 3));
            w.SetMachineNameERID(BDC_ERID::FromWords(0x51, 0x52, 0x53, 4));
            w.SetConnectionType(CSDRMakeDefined(1009, 5148));
            w.SetImplementNameERID(BDC_ERID::FromWords(0x51, 0x52, 0x53, 5), 1);
        });
        Coordinator().SetRecordingSourceA(complete ? 1 : 0);
        ASSERT_EQ(Coordinator().IsSetupComplete(), complete);
    }
    // Without a current setup the mode change looks up no stored tracks.
    void SetGuidance(std::int32_t mode, bool line)
    {
        Main().SetCSDRSetupData(nullptr);
        Offer(GuidanceUpdate(1, static_cast<std::uint32_t>(mode)));
        if (line)
            Guidance().SetSelectedTrack(BDC_NameIDPair("AB 1", BDC_ERID::FromWords(1, 2, 3, 4)));
        Main().SetCSDRSetupData(&current);
        Pump();
        ASSERT_EQ(Guidance().GetTrackingMode(), mode);
        ASSERT_EQ(Guidance().GetSelectedTrack().GetID().IsUndefined(), !line);
    }
    // The value the terminal was last told for the object (a numeric value
    // or an attribute: 16 bits at byte 4 of either command).
    int LastValue(std::uint8_t command, std::uint16_t id)
    {
        int value = -1;
        for (const Bytes& c : sent)
            if (c.size() >= 6 && c[0] == command && (c[1] | c[2] << 8) == id)
                value = c[4] | c[5] << 8;
        return value;
    }
};

// The setup first, then the line, then the tracking mode.
TEST_F(RunPageDisabled, TheRunPageNeedsTheSetupAndInSomeModesAGuidanceLine)
{
    struct Case {
        bool complete;
        bool line;
        std::int32_t mode;
        bool disabled;
    };
    std::vector<Case> cases;
    for (std::int32_t mode : {0, 1, 2, 3, 4, 5, 6, 7, 8, 40}) {
        const bool needsALine = mode == 2 || mode == 4 || mode == 5 || mode >= 8;
        cases.push_back({false, false, mode, true});
        cases.push_back({false, true, mode, true});
        cases.push_back({true, false, mode, needsALine});
        cases.push_back({true, true, mode, false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE("complete " + std::to_string(c.complete) + " line " + std::to_string(c.line) + " mode " +
                     std::to_string(c.mode));
        SetGuidance(c.mode, c.line);
        CompleteSetup(c.complete);
        EXPECT_EQ(Popup().IsRunPageDisabled(), c.disabled);
    }
}

// The one shortcut offered is the one that puts it right.
TEST_F(RunPageDisabled, ThePopupOffersTheSetupWizardOrTheGuidanceQuickChange)
{
    const struct {
        bool complete;
        std::uint16_t button;
        std::uint16_t text;
    } cases[] = {{false, 5941, 5930}, {true, 5942, 5935}, {false, 5941, 5930}};
    SetGuidance(2, false);
    for (const auto& c : cases) {
        CompleteSetup(c.complete);
        ASSERT_TRUE(Popup().IsRunPageDisabled());
        MaskManagerShowPopup("KXRunPageDisabled");
        Pump();
        ASSERT_EQ(Visible(), Popup().GetPageHandle());
        EXPECT_EQ(LastValue(0xA8, kExtraButton1), c.button);
        EXPECT_EQ(LastValue(0xAF, kExtraLabel1), c.text);
        Popup().Close();
        Pump();
    }
}

// The run page button of the main page shows the popup while the run page
// is disabled, and its shortcut opens the setup wizard.
TEST_F(RunPageDisabled, TheMainPagesRunPageButtonShowsThePopupWithItsShortcut)
{
    CompleteSetup(false);
    Main().GetUICoordinator().ShowMainPage();
    Pump();
    Release(1438);
    ASSERT_EQ(Visible(), Popup().GetPageHandle());
    Release(KXInteractivePopupPage::kSetupWizardButton);
    EXPECT_EQ(Visible(), Page("KXModeSetup"));
    EXPECT_TRUE(Main().GetUICoordinator().IsEasyStartActive());
}

// Once nothing is missing, the main page's run page button and the run page
// request bring the run page itself; once only the line is missing, the
// popup's shortcut opens the guidance quick change.
TEST_F(RunPageDisabled, TheRunPageComesOnceNothingIsMissingElseTheGuidanceShortcutPutsItRight)
{
    SetGuidance(0, false);
    CompleteSetup(true);
    Main().GetUICoordinator().ShowMainPage();
    Pump();
    Release(1438);
    EXPECT_EQ(Visible(), Page("PerspectiveHomePage"));
    Main().GetUICoordinator().ShowMainPage();
    Pump();
    EXPECT_EQ(Main().GetUICoordinator().ShowRunPage(), 1);
    Pump();
    EXPECT_EQ(Visible(), Page("PerspectiveHomePage"));

    SetGuidance(2, false);
    CompleteSetup(true);
    EXPECT_EQ(Main().GetUICoordinator().ShowRunPage(), 1);
    Pump();
    ASSERT_EQ(Visible(), Popup().GetPageHandle());
    EXPECT_EQ(LastValue(0xA8, kExtraButton1), KXInteractivePopupPage::kGuidanceQuickChangeButton);
    Release(KXInteractivePopupPage::kGuidanceQuickChangeButton);
    EXPECT_EQ(Visible(), Page("KXGuidanceTrackSelection"));
}

// A pressed or held accept button does nothing: the wizard goes on beneath.
TEST_F(RunPageDisabled, AHeldAcceptLeavesTheWizardRunning)
{
    CompleteSetup(false);
    Main().GetUICoordinator().OpenSetupWizard();
    Pump();
    MaskManagerShowPopup("KXRunPageDisabled");
    Pump();
    ASSERT_EQ(Visible(), Popup().GetPageHandle());
    for (std::uint8_t code : {1, 2})
        Route({0x01, code, std::uint8_t(KXRunPageDisabled::kAcceptButton),
               std::uint8_t(KXRunPageDisabled::kAcceptButton >> 8), 0xFF, 0xFF, 0x01, 0xFF});
    EXPECT_EQ(Visible(), Popup().GetPageHandle());
    EXPECT_TRUE(TheUIPageManager().GetWizardPages().IsActive());
    EXPECT_TRUE(Main().GetUICoordinator().IsEasyStartActive());
}

// Accept during a wizard ends it, leaves easy start and shows the main page.
TEST_F(RunPageDisabled, AcceptEndsTheWizardAndShowsTheMainPage)
{
    CompleteSetup(false);
    Main().GetUICoordinator().OpenSetupWizard();
    Pump();
    ASSERT_TRUE(Main().GetUICoordinator().IsEasyStartActive());
    MaskManagerShowPopup("KXRunPageDisabled");
    Pump();
    ASSERT_EQ(Visible(), Popup().GetPageHandle());
    // As the command router hands on the release: the button, then the
    // popup's accept.
    Release(KXRunPageDisabled::kAcceptButton);
    PageEvent(UI_PAGE_ACCEPT, "KXRunPageDisabled");
    EXPECT_FALSE(TheUIPageManager().GetWizardPages().IsActive());
    EXPECT_FALSE(Main().GetUICoordinator().IsEasyStartActive());
    EXPECT_EQ(Visible(), Page("KXCormiraMain"));
}

}  // namespace
}  // namespace uiapp_test
