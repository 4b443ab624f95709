#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Board/Board.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "MfgInfo/MfgInfo.hpp"
#include "TestSupport/TempDir.hpp"
#include "UIAppFixture.hpp"

namespace uiapp_test {
namespace {

using UICoordinator = UIApp;

bool PlacedInHomeRegion(const std::vector<Bytes>& sent)
{
    for (const Bytes& c : sent)
        if (c.size() >= 4 && c[0] == 0x65 && c[1] == 0x00 && c[2] == 0x01 && c[3] == 18)
            return true;
    return false;
}

TEST_F(UICoordinator, TheFirstCurrentSetupUpdateOnAFreshRootShowsTheAgreementOnly)
{
    KXMainCoordinator& main = Create();
    EXPECT_EQ(Visible(), Page("KXCormiraMain"));  // the default page until then
    EXPECT_FALSE(PlacedInHomeRegion(created));
    main.ProcessMessage(IPCMessage(CurrentSetupUpdate().data(), CurrentSetupUpdate().size()));
    Pump();
    EXPECT_EQ(Visible(), Page("KXSoftwareLicenseAgreement"));
    // Later updates leave the page alone.
    MaskManagerCloseAllPopupsAndWarnings();
    const Bytes update = CurrentSetupUpdate();
    main.ProcessMessage(IPCMessage(update.data(), update.size()));
    EXPECT_EQ(Visible(), Page("KXCormiraMain"));
}

TEST_F(UICoordinator, TheAgreementsButtonsStoreTheAcceptanceAndShowTheMainPage)
{
    KXMainCoordinator& main = Create();
    const Bytes update = CurrentSetupUpdate();
    main.ProcessMessage(IPCMessage(update.data(), update.size()));
    Pump();
    ASSERT_EQ(Visible(), Page("KXSoftwareLicenseAgreement"));
    // Ticked, the accept button asks for the confirmation.
    Route({0x05, std::uint8_t(5749), std::uint8_t(5749 >> 8), 0xFF, 1, 0, 0, 0});
    Release(7883);
    ASSERT_EQ(Visible(), Page("KXAgreementConfirm"));
    EXPECT_EQ(LicenseAccepted(), 0u);
    terminal.Sent();
    Route({0x01, 0x00, std::uint8_t(5734), std::uint8_t(5734 >> 8), 0xFF, 0xFF, 0x01, 0xFF});
    EXPECT_EQ(Visible(), Page("KXCormiraMain"));
    EXPECT_EQ(LicenseAccepted(), 1u);
    EXPECT_TRUE(main.GetGeneralCoordinator().GetAppsSettings().IsAgreementStored());

    // The next start reads the stored acceptance: the working set goes into
    // the home page region and the run page is asked for, not the agreement.
    KXMainCoordinator::Delete();
    Pump();
    Create();
    EXPECT_TRUE(PlacedInHomeRegion(created));
    Main().ProcessMessage(IPCMessage(update.data(), update.size()));
    Pump();
    EXPECT_NE(Visible(), Page("KXSoftwareLicenseAgreement"));
}

TEST_F(UICoordinator, BlockingPagesTakePrecedenceInOrder)
{
    KXMainCoordinator& main = Create();
    KXAppsSettings& settings = main.GetGeneralCoordinator().GetAppsSettings();
    struct Case {
        const char* what;
        bool declined, accepted, disabled;
        const char* shown;
    };
    const Case cases[] = {
        {"declined before everything", true, false, true, "KXCormiraAppDisabled"},
        {"declined even when accepted", true, true, false, "KXCormiraAppDisabled"},
        {"missing agreement before disabled applications", false, false, true, "KXSoftwareLicenseAgreement"},
        {"disabled applications", false, true, true, "KXCormiraAppDisabled"},
        {"nothing blocks", false, true, false, "KXCormiraMain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MaskManagerCloseAllPopupsAndWarnings();
        if (c.declined)
            settings.SetAgreementDeclined();
        else
            settings.ClearAgreementDeclined();
        settings.SetAgreementAccepted(c.accepted);
        main.GetDataManagerCoordinator().SetTransferInProgress(c.disabled);
        main.GetUICoordinator().ShowMainPage();
        EXPECT_EQ(Visible(), Page(c.shown));
        MaskManagerCloseAllPopupsAndWarnings();
        const bool runs = std::string(c.shown) == "KXCormiraMain";
        EXPECT_EQ(main.GetUICoordinator().ShowRunPage(), runs ? 1 : 0);
        // Nothing is set up: the main page with the popup that says so.
        EXPECT_EQ(Visible(), Page(runs ? "KXRunPageDisabled" : c.shown));
    }
}

TEST_F(UICoordinator, DecliningShowsOnlyTheApplicationDisabledPageUntilTheTaskStartsAgain)
{
    KXMainCoordinator& main = Create();
    MaskManagerShowPage("KXSoftwareLicenseAgreement");
    Pump();
    sent.clear();
    // Declined by its own key: the one application-disabled page, with the
    // display's working set placed in the home page so that it is in front.
    Release(5752);
    Pump();
    EXPECT_EQ(Visible(), Page("KXCormiraAppDisabled"));
    EXPECT_NE(std::find(sent.begin(), sent.end(), Bytes{0x65, 0x00, 0x01, 0x12, 0xFF, 0xFF, 0xFF, 0xFF}), sent.end());
    main.GetUICoordinator().ShowMainPage();
    main.GetUICoordinator().ShowRunPage();
    EXPECT_EQ(Visible(), Page("KXCormiraAppDisabled"));
    EXPECT_TRUE(main.GetGeneralCoordinator().GetAppsSettings().IsAgreementDeclined());
    Create();
    EXPECT_FALSE(Main().GetGeneralCoordinator().GetAppsSettings().IsAgreementDeclined());
}

TEST_F(UICoordinator, AQuickChangeWhileTheSetupIsIncompleteShowsItsPopupAndNoWizard)
{
    KXMainCoordinator& main = Create();
    main.GetGeneralCoordinator().GetAppsSettings().SetAgreementAccepted(true);
    KXUICoordinator& ui = main.GetUICoordinator();
    struct Case {
        void (KXUICoordinator::*open)();
        const char* popup;
    };
    const Case cases[] = {
        {&KXUICoordinator::ShowQuickChangeWidth, "QuickChangeWidthPopup"},
        {&KXUICoordinator::ShowQuickChangeField, "QuickChangeFieldPopup"},
        {&KXUICoordinator::ShowQuickChangeGuidance, "QuickChangeGuidancePopup"},
        {&KXUICoordinator::ShowQuickChangeDoc, "QuickChangeDocPopup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.popup);
        MaskManagerCloseAllPopupsAndWarnings();
        (ui.*c.open)();
        EXPECT_EQ(Visible(), Page(c.popup));
        EXPECT_EQ(MaskManagerGetLeftRegionState(), 0u);
    }
    // With the applications disabled nothing is shown at all.
    MaskManagerCloseAllPopupsAndWarnings();
    main.GetDataManagerCoordinator().SetTransferInProgress(true);
    ui.ShowQuickChangeField();
    EXPECT_EQ(Visible(), Page("KXCormiraMain"));
}

TEST_F(UICoordinator, ReleasingTheEasyStartCancelKeyLeavesEasyStartEvenWithoutAWizard)
{
    KXMainCoordinator& main = Create();
    const std::uint32_t businessLogic = NamedQueue("GdBusinessLogicQ");
    Drain(businessLogic);
    MaskManagerSetLeftRegionVisible(true);
    // Pressed and held: nothing yet.
    Route({0x01, 0x01, std::uint8_t(2174), std::uint8_t(2174 >> 8), 0xFF, 0xFF, 0x01, 0xFF});
    EXPECT_TRUE(Drain(businessLogic).empty());
    Release(2174);
    // The business logic hears that easy start is over: UI_EASY_START_ACTIVE 0.
    const std::vector<Bytes> told = Drain(businessLogic);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], Message(0x0203000D, 40, {67, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(main.GetUICoordinator().IsEasyStartActive());
    EXPECT_EQ(MaskManagerGetLeftRegionState(), 0u);
}

TEST_F(UICoordinator, TheWorkingSetEventsFollowWhoseWorkingSetIsActive)
{
    KXMainCoordinator& main = Create();
    Route({UI_PAGE_WORKING_SET_ACTIVE, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_TRUE(main.GetUICoordinator().IsOwnWorkingSetActive());
    // The first activation asked for both accuracy checks; with no position
    // yet they wait.
    EXPECT_TRUE(main.GetGeneralCoordinator().IsAccuracyCheckedSinceStart());
    EXPECT_EQ(main.GetGeneralCoordinator().GetPendingAccuracyChecks(), 0x03);
    Route({UI_PAGE_WORKING_SET_INACTIVE, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_FALSE(main.GetUICoordinator().IsOwnWorkingSetActive());
}

TEST_F(OnTheBoard, TheBasicModelLeavesTheAdvancedModelsObjectsAsThePoolDefinesThem)
{
    ASSERT_TRUE(MfgInfoIsBasicPersonality());
    Create();
    for (std::uint16_t id : {7048, 7049, 3102, 3353, 2492, 3646}) {
        SCOPED_TRACE(id);
        for (const Bytes& c : created)
            EXPECT_FALSE(Addresses(c, id));
    }
    // The set-up every model gets: the left region's masks and four pointers.
    EXPECT_TRUE(AnyAddresses(created, 0xA6, 3833));
    EXPECT_TRUE(AnyAddresses(created, 0xA6, 5888));
    for (std::uint16_t pointer : {6997, 6998, 6989, 6991})
        EXPECT_TRUE(AnyAddresses(created, 0xA8, pointer)) << pointer;
}

TEST_F(OnTheBoard, TheAdvancedModelSwapsItsObjectsAndEmptiesFourPointers)
{
    MakeAdvanced();
    Create();
    EXPECT_TRUE(AnyAddresses(created, 0xA0, 7048));
    EXPECT_TRUE(AnyAddresses(created, 0xA0, 7049));
    for (std::uint16_t pointer : {3102, 3353, 2492, 3646})
        EXPECT_TRUE(AnyAddresses(created, 0xA8, pointer)) << pointer;
}

}  // namespace
}  // namespace uiapp_test
