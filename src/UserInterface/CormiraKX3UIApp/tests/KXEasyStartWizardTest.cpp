#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "SetupFixture.hpp"
#include "UISupport/UIEvents.hpp"

#include "UISupport/UINumericField.hpp"

namespace uiapp_test {
namespace {

// The wizard with real setup data behind it: the pages as the setup
// coordinator built them, the list read from the page manager.
class EasyStartWizard : public SetupApp {
protected:
    // Numbers drawn, so that the width page has values to commit.
    void SetUp() override
    {
        UINumericField::SetGlobalLanguage("en");
        UINumericField::SetGlobalUnitOfMeasureSystem("umsEnglish");
        SetupApp::SetUp();
    }
    std::vector<std::uint16_t> Steps() { return TheUIPageManager().GetWizardPages().GetHandles(); }
    std::vector<std::uint16_t> Handles(const std::vector<std::string>& names)
    {
        std::vector<std::uint16_t> handles;
        for (const std::string& name : names)
            handles.push_back(Page(name));
        return handles;
    }
    bool WizardRuns() { return TheUIPageManager().GetWizardPages().IsActive(); }
    KXUICoordinator& UI() { return Main().GetUICoordinator(); }
    // The easy start as the main page opens it, stepped on to the page:
    // the mode page, then the machine steps behind it.
    void OpenEasyStartAt(const std::string& page)
    {
        UI().OpenSetupWizard();
        Coordinator().BuildWizard(KXSetupCoordinator::kMachineSteps);
        Pump();
        while (Visible() != Page(page) && MaskManagerNextWizardPage() != 0)
            Pump();
        ASSERT_EQ(Visible(), Page(page));
    }
    void OpenQuickChangeWidth()
    {
        MaskManagerSetLeftRegionVisible(true);
        Coordinator().BuildWizard(KXSetupCoordinator::kQuickChangeWidth);
        Pump();
    }
    // How often the page committed so far, seen by what it sends to the
    // current setup (the machine its selection, the offsets the non-steering
    // axle, the width its widths); the mode setup commits nothing.
    int Commits(const std::string& name)
    {
        for (const Bytes& m : Drain(currentSetupQueue)) {
            if (WordAt(m, 0) == 0x0201002F && WordAt(m, 20) == 2)
                ++m_machineCommits;
            if (WordAt(m, 0) == 0x0201002E && WordAt(m, 20) == 5 && WordAt(m, 24) == 21)
                ++m_offsetsCommits;
            if (WordAt(m, 0) == 0x0201002E && WordAt(m, 20) == 4)
                ++m_widthCommits;
        }
        if (name == "KXMachine")
            return m_machineCommits;
        if (name == "KXMachineOffsets")
            return m_offsetsCommits;
        if (name == "KXModeSetup")
            return 0;
        return m_widthCommits;
    }
    int m_widthCommits = 0;
    std::uint16_t Shown(const char* name)
    {
        if (name == nullptr)
            return Page("KXPortSettings");
        if (std::string(name) == "run page")
            return Main().GetMappingCoordinator().CurrentMapPage().GetPageHandle();
        return Page(name);
    }
    int m_machineCommits = 0;
    int m_offsetsCommits = 0;
};

TEST_F(EasyStartWizard, EveryButtonCommitsThePageOnceAndCancelLeavesForTheMainPageOrWhatComesFirst)
{
    struct Case {
        const char* what;
        bool quickChange;  // else the easy start, stepped on to page
        const char* page;
        std::uint8_t button;
        bool agreementAccepted;
        const char* shown;  // afterwards; nullptr: the page from before the wizard
        bool wizardRuns;
    };
    const Case cases[] = {
        {"cancel in the easy start", false, "KXMachine", UI_PAGE_CANCEL, true, "KXCormiraMain", false},
        {"cancel before the agreement", false, "KXMachine", UI_PAGE_CANCEL, false, "KXSoftwareLicenseAgreement", false},
        {"cancel on a quick change", true, "KXImplementWidth", UI_PAGE_CANCEL, true, "KXCormiraMain", false},
        {"previous on the only page of a quick change", true, "KXImplementWidth", UI_PAGE_PREVIOUS, true, nullptr,
         false},
        {"previous on the first page", false, "KXModeSetup", UI_PAGE_PREVIOUS, true, nullptr, false},
        {"previous on a later page", false, "KXMachineOffsets", UI_PAGE_PREVIOUS, true, "KXMachine", true},
        // The offsets' commit appends the implement steps behind them.
        {"next on a middle page", false, "KXMachineOffsets", UI_PAGE_NEXT, true, "KXImplementSelection", true},
        // The width page's end of a wizard goes to the run page.
        {"next on the last page", true, "KXImplementWidth", UI_PAGE_NEXT, true, "run page", false},
    };
    KXAppsSettings& settings = Main().GetGeneralCoordinator().GetAppsSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MaskManagerEndWizard();
        MaskManagerCloseAllPopupsAndWarnings();
        Pump();
        settings.SetAgreementAccepted(true);
        // The page from before the wizard is one the frame never shows itself.
        MaskManagerShowPage("KXPortSettings");
        Pump();
        if (c.quickChange)
            OpenQuickChangeWidth();
        else
            OpenEasyStartAt(c.page);
        ASSERT_EQ(Visible(), Page(c.page));
        settings.SetAgreementAccepted(c.agreementAccepted);
        const int commits = Commits(c.page);
        const int once = std::string(c.page) == "KXModeSetup" ? 0 : 1;
        PageEvent(c.button, c.page);

        EXPECT_EQ(Commits(c.page), commits + once);
        EXPECT_EQ(Visible(), Shown(c.shown));
        EXPECT_EQ(WizardRuns(), c.wizardRuns);
        // Every end of a wizard leaves easy start and the help region.
        EXPECT_EQ(UI().IsEasyStartActive(), c.wizardRuns);
        if (!c.wizardRuns) {
            EXPECT_EQ(MaskManagerGetLeftRegionState(), 0u);
            // Cancel and the end of the list leave nothing to start again.
            if (c.button == UI_PAGE_CANCEL) {
                EXPECT_TRUE(Steps().empty());
            }
        }
        // The wizard-ended events have been handled by now: once more
        // leaving easy start changes nothing that shows.
        Pump();
        EXPECT_EQ(Visible(), Shown(c.shown));
        EXPECT_EQ(Commits(c.page), commits + once);
    }
}

TEST_F(EasyStartWizard, TheSetupWizardWithTheApplicationsDisabledShowsOnlyItsPopup)
{
    OpenQuickChangeWidth();
    const std::vector<std::uint16_t> before = Steps();
    ASSERT_EQ(before, Handles({"KXImplementWidth"}));
    const int refreshes = Coordinator().GetFieldPage().GetRefreshRequests();
    Main().GetDataManagerCoordinator().SetTransferInProgress(true);
    UI().OpenSetupWizard();
    Pump();
    EXPECT_EQ(Visible(), Page("SetupWizardDisabledPopup"));
    EXPECT_EQ(Steps(), before);
    EXPECT_FALSE(UI().IsEasyStartActive());
    EXPECT_EQ(Coordinator().GetFieldPage().GetRefreshRequests(), refreshes);
}

TEST_F(EasyStartWizard, EachKindRestartsTheListOrReplacesWhatFollowsTheCurrentPage)
{
    const std::vector<std::string> restart = {"KXModeSetup", "KXImplementWidth", "KXField", "KXGuidanceTrackSelection",
                                              "KXDocumentation"};
    const std::vector<std::vector<std::string>> steps = {
        {"KXImplementWidth", "KXRecordingSource", "KXGuidanceTrackSelection"},
        {"KXMachine", "KXMachineOffsets"},
        {"KXImplementSelection", "KXImplementOffsets", "KXImplementWidth", "KXRecordingSource", "KXDocumentation",
         "KXField"},
        {"KXGuidanceTrackSelection"},
        {"KXBoundaryOffsets"},
    };
    Coordinator().GetMachinePage().type = MachineType("Tractor", 1);
    for (std::uint32_t kind : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 4000000000u}) {
        SCOPED_TRACE(kind);
        // A running wizard at its second page, with a page behind it.
        MaskManagerEndWizard();
        for (const char* name : {"KXMachine", "KXMachineOffsets", "KXImplementWidth"})
            MaskManagerAddWizardPage(name);
        MaskManagerStartWizard();
        MaskManagerNextWizardPage();
        Pump();
        const int refreshes = Coordinator().GetFieldPage().GetRefreshRequests();

        Coordinator().BuildWizard(kind);
        Pump();
        std::vector<std::string> expected;
        if (kind < 5) {
            expected = {restart[kind]};
            // The field step, once shown, puts the guidance step behind itself.
            if (kind == KXSetupCoordinator::kQuickChangeField)
                expected.push_back("KXGuidanceTrackSelection");
            EXPECT_EQ(Visible(), Page(restart[kind]));
        } else {
            expected = {"KXMachine", "KXMachineOffsets"};
            // A name already in the list is not appended again.
            for (const std::string& name : steps[std::min<std::uint32_t>(kind, 9) - 5])
                if (std::find(expected.begin(), expected.end(), name) == expected.end())
                    expected.push_back(name);
            // No restart: the current page stays.
            EXPECT_EQ(Visible(), Page("KXMachineOffsets"));
        }
        EXPECT_EQ(Steps(), Handles(expected));
        EXPECT_EQ(Coordinator().GetFieldPage().GetRefreshRequests(),
                  refreshes + (kind == KXSetupCoordinator::kQuickChangeField ? 2 : 1));
    }
}

TEST_F(EasyStartWizard, TheImplementStepsLeaveOutTheOffsetsForMachinesThatCarryNoneAndAppendNoNameTwice)
{
    for (MachineType_E value : {MachineType_E(2), MachineType_E(10)}) {
        SCOPED_TRACE(value);
        Coordinator().GetMachinePage().type = MachineType("type " + std::to_string(value), value);
        MaskManagerEndWizard();
        MaskManagerAddWizardPage("KXMachineOffsets");
        MaskManagerStartWizard();
        Coordinator().BuildWizard(KXSetupCoordinator::kImplementSteps);
        EXPECT_EQ(Steps(), Handles({"KXMachineOffsets", "KXImplementSelection", "KXImplementWidth", "KXRecordingSource",
                                    "KXDocumentation", "KXField"}));
    }
    // On the width page of the basic setup, its own steps name it again.
    MaskManagerEndWizard();
    MaskManagerAddWizardPage("KXModeSetup");
    MaskManagerAddWizardPage("KXImplementWidth");
    MaskManagerStartWizard();
    MaskManagerNextWizardPage();
    Coordinator().BuildWizard(KXSetupCoordinator::kBasicSetupSteps);
    EXPECT_EQ(Steps(), Handles({"KXModeSetup", "KXImplementWidth", "KXRecordingSource", "KXGuidanceTrackSelection"}));
}

}  // namespace
}  // namespace uiapp_test
