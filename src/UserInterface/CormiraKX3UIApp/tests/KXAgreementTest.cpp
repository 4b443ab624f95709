// The end-user agreement and its confirmation against the terminal's record,
// and the acceptance as the settings file keeps it across starts.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "FileSystem/SettingsFile.hpp"
#include "UIAppFixture.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIGlobals.hpp"

namespace uiapp_test {
namespace {

constexpr std::uint16_t kText1 = 7886, kViewport1 = 7885, kUp1 = 7889, kDown1 = 7890;

class Agreement : public UIApp {
protected:
    void TearDown() override
    {
        UISetGlobalLanguage("en");
        UIApp::TearDown();
    }
    KXSoftwareLicenseAgreement& Page() { return Main().GetGeneralCoordinator().GetAgreementPage(); }
    KXAgreementConfirm& Confirm() { return Main().GetGeneralCoordinator().GetAgreementConfirmPage(); }
    // The first current setup update of a start: it brings the agreement
    // when it is not accepted.
    void Start()
    {
        Create();
        const Bytes update = CurrentSetupUpdate();
        Main().ProcessMessage(IPCMessage(update.data(), update.size()));
        Pump();
        // The terminal's report of what it shows: the buttons' events carry it.
        const std::uint16_t handle = Visible();
        const std::uint16_t live = handle == UIApp::Page("KXSoftwareLicenseAgreement")
                                       ? Page().GetPageHandle()
                                       : Main().GetGeneralCoordinator().GetMainPage().GetPageHandle();
        Shown(live);
    }
    void Shown(std::uint16_t handle)
    {
        Route({UI_PAGE_SHOWN, std::uint8_t(handle), std::uint8_t(handle >> 8), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    }
    void Touch(std::uint16_t button, std::uint8_t code = 0)
    {
        Route({0x01, code, std::uint8_t(button), std::uint8_t(button >> 8), 0xFF, 0xFF, 0x01, 0xFF});
    }
    void Tick(bool ticked)
    {
        Route({0x05, std::uint8_t(KXSoftwareLicenseAgreement::kAgreeBox),
               std::uint8_t(KXSoftwareLicenseAgreement::kAgreeBox >> 8), 0xFF, std::uint8_t(ticked ? 1 : 0), 0, 0, 0});
    }
    // What the terminal was sent since the coordinator was made.
    std::vector<Bytes> Everything() const
    {
        std::vector<Bytes> all = created;
        all.insert(all.end(), sent.begin(), sent.end());
        return all;
    }
    // The last enabled state the terminal was given for an object; -1 when none.
    int Enabled(std::uint16_t id)
    {
        Pump();
        int enabled = -1;
        for (const Bytes& c : Everything())
            if (c.size() >= 4 && c[0] == 0xA1 && (c[1] | c[2] << 8) == id)
                enabled = c[3];
        return enabled;
    }
    // Where the terminal last placed the text in its window: minus the offset.
    int TextTop()
    {
        Pump();
        int top = 1;
        for (const Bytes& c : sent)
            if (c.size() >= 9 && c[0] == 0xB4 && (c[1] | c[2] << 8) == kViewport1 && (c[3] | c[4] << 8) == kText1)
                top = std::int16_t(c[7] | c[8] << 8);
        return top;
    }
    std::uint16_t TextPointer()
    {
        Pump();
        std::uint16_t value = 0;
        for (const Bytes& c : Everything())
            if (c.size() >= 6 && c[0] == 0xA8 && (c[1] | c[2] << 8) == KXSoftwareLicenseAgreement::kTextPointer)
                value = std::uint16_t(c[4] | c[5] << 8);
        return value;
    }
};

// A text's height gives its steps of 257 pixels, at most 37; the window
// then scrolls between 0 and the last step, its buttons enabled while there
// is somewhere to go.
TEST_F(Agreement, TheTextScrollsInStepsUpToItsHeight)
{
    struct Case {
        const char* what;
        int height;
        int downs, ups;
        int maximum, offset;
        bool upEnabled, downEnabled;
    };
    const Case cases[] = {
        {"100 px: nothing to scroll", 100, 1, 0, 0, 0, false, false},
        {"10000 px: capped at 37 steps", 10000, 0, 0, 9509, 0, false, true},
        {"10000 px to its end", 10000, 40, 0, 9509, 9509, true, false},
        {"one step down and back", 4164, 1, 1, 4112, 0, false, true},
        {"two steps down", 4164, 2, 0, 4112, 514, true, true},
        {"from the end one up", 514, 5, 1, 514, 257, true, true},
    };
    Start();
    ASSERT_EQ(Visible(), UIApp::Page("KXSoftwareLicenseAgreement"));
    KXScrollBarLicenseAgreement& scroller = Page().GetScroller(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scroller.SetTextHeight(c.height);
        EXPECT_EQ(scroller.GetMaximumOffset(), c.maximum);
        for (int i = 0; i < c.downs; ++i) {
            Touch(kDown1, 1);
            Touch(kDown1);
        }
        for (int i = 0; i < c.ups; ++i)
            Touch(kUp1);
        EXPECT_EQ(scroller.GetOffset(), c.offset);
        EXPECT_EQ(TextTop(), -c.offset);
        EXPECT_EQ(Enabled(kUp1), c.upEnabled ? 1 : 0);
        EXPECT_EQ(Enabled(kDown1), c.downEnabled ? 1 : 0);
    }
}

TEST(AgreementHeights, ComeFromTheDisplayLanguageAndAreLargeForAnUnknownOne)
{
    struct Case {
        const char* language;
        std::int32_t page;
        int height;
    };
    const Case cases[] = {
        {"en", 1, 4164}, {"de", 1, 4848}, {"tr", 1, 3948}, {"sv", 2, 5928},
        {"fr", 3, 5640}, {"ja", 1, 9900}, {"EN", 1, 9900}, {"", 2, 9900},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KXScrollBarLicenseAgreement::TextHeight(c.language, c.page), c.height) << c.language << c.page;
}

TEST_F(Agreement, AnUnknownLanguageScrollsTheLongestText)
{
    UISetGlobalLanguage("ja");
    Start();
    // Each showing starts the texts again at their tops, in the language.
    Page().InitializePage();
    EXPECT_EQ(Page().GetScroller(1).GetMaximumOffset(), 9509);
    UISetGlobalLanguage("de");
    Page().InitializePage();
    EXPECT_EQ(Page().GetScroller(1).GetMaximumOffset(), 4883);
}

// The settings event comes also whenever the terminal repeats its Language
// command for another node that asked for it: the operator's place in the
// text stays; a new language (other heights) or a new showing starts the
// texts again at their tops.
TEST_F(Agreement, TheOperatorsPlaceStaysUntilANewLanguageOrANewShowing)
{
    UISetGlobalLanguage("en");
    Start();
    ASSERT_EQ(Visible(), UIApp::Page("KXSoftwareLicenseAgreement"));
    const std::string units = UIGetGlobalUnitOfMeasureSystem();
    const auto settingsChanged = [&] { Route({UI_PAGE_SETTINGS_CHANGED, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}); };
    struct Case {
        const char* what;
        std::function<void()> act;
        int offset, maximum;
    };
    const Case cases[] = {
        {"the terminal's language again", settingsChanged, 514, 4112},
        {"other units",
         [&] {
             UISetGlobalUnitOfMeasureSystem(units == "umsMetric" ? "umsEnglish" : "umsMetric");
             settingsChanged();
         },
         514, 4112},
        {"a new language",
         [&] {
             UISetGlobalLanguage("de");
             settingsChanged();
         },
         0, 4883},
        {"shown again", [&] { Shown(Page().GetPageHandle()); }, 0, 4883},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        while (Page().GetScroller(1).GetOffset() > 0)
            Touch(kUp1);
        Touch(kDown1);
        Touch(kDown1);
        ASSERT_EQ(Page().GetScroller(1).GetOffset(), 514);
        c.act();
        EXPECT_EQ(Page().GetScroller(1).GetOffset(), c.offset);
        EXPECT_EQ(Page().GetScroller(1).GetMaximumOffset(), c.maximum);
        EXPECT_EQ(TextTop(), -c.offset);
        EXPECT_EQ(Enabled(kUp1), c.offset != 0 ? 1 : 0);
    }
    UISetGlobalUnitOfMeasureSystem(units);
}

TEST_F(Agreement, TheBoxChoosesWhichAcceptButtonWorks)
{
    Start();
    EXPECT_EQ(Enabled(KXSoftwareLicenseAgreement::kAcceptForGoodButton), 0);
    EXPECT_EQ(Enabled(KXSoftwareLicenseAgreement::kAcceptUntilRestartButton), 1);
    // Unticked, the accept-for-good button does nothing.
    Touch(KXSoftwareLicenseAgreement::kAcceptForGoodButton);
    EXPECT_EQ(Visible(), UIApp::Page("KXSoftwareLicenseAgreement"));

    Tick(true);
    EXPECT_EQ(Enabled(KXSoftwareLicenseAgreement::kAcceptForGoodButton), 1);
    EXPECT_EQ(Enabled(KXSoftwareLicenseAgreement::kAcceptUntilRestartButton), 0);
    // Ticked, the other does nothing.
    Touch(KXSoftwareLicenseAgreement::kAcceptUntilRestartButton);
    EXPECT_EQ(Visible(), UIApp::Page("KXSoftwareLicenseAgreement"));

    Tick(false);
    EXPECT_EQ(Enabled(KXSoftwareLicenseAgreement::kAcceptForGoodButton), 0);
    EXPECT_EQ(Enabled(KXSoftwareLicenseAgreement::kAcceptUntilRestartButton), 1);
}

TEST_F(Agreement, ThePageButtonsTurnTheTextPages)
{
    Start();
    EXPECT_EQ(TextPointer(), 7884);
    EXPECT_EQ(Enabled(KXSoftwareLicenseAgreement::kPreviousPageButton), 0);
    struct Step {
        std::uint16_t button;
        std::uint8_t code;
        std::int32_t page;
        std::uint16_t text;
        int backEnabled;
    };
    const Step steps[] = {
        {KXSoftwareLicenseAgreement::kNextPageButton, 1, 1, 7884, 0},
        {KXSoftwareLicenseAgreement::kNextPageButton, 0, 2, 7869, 1},
        {KXSoftwareLicenseAgreement::kNextPageButton, 0, 3, 7896, 1},
        {KXSoftwareLicenseAgreement::kNextPageButton, 0, 3, 7896, 1},
        {KXSoftwareLicenseAgreement::kPreviousPageButton, 0, 2, 7869, 1},
        {KXSoftwareLicenseAgreement::kPreviousPageButton, 0, 1, 7884, 0},
        {KXSoftwareLicenseAgreement::kPreviousPageButton, 0, 1, 7884, 0},
    };
    for (const Step& s : steps) {
        Touch(s.button, s.code);
        EXPECT_EQ(Page().GetTextPage(), s.page);
        EXPECT_EQ(TextPointer(), s.text);
        EXPECT_EQ(Enabled(KXSoftwareLicenseAgreement::kPreviousPageButton), s.backEnabled);
    }
    // A page change starts the text at its top.
    Touch(kDown1);
    Touch(KXSoftwareLicenseAgreement::kNextPageButton);
    EXPECT_EQ(Page().GetScroller(1).GetOffset(), 0);
}

// Accepting until the next start leaves nothing in the file, and the next
// start asks again; accepting for good stores 1, and it does not. One start
// after another in one test: pages are found by name as first made, so each
// case is a test of its own.
class AgreementAcrossStarts : public Agreement {
protected:
    struct Case {
        bool forGood;
        std::uint32_t stored;
        bool askedAgain;
    };
    void AcceptAndRestart(const Case& c)
    {
        Start();
        ASSERT_EQ(Visible(), UIApp::Page("KXSoftwareLicenseAgreement"));
        if (c.forGood) {
            Tick(true);
            Touch(KXSoftwareLicenseAgreement::kAcceptForGoodButton);
            ASSERT_EQ(Visible(), UIApp::Page("KXAgreementConfirm"));
            // No goes back to the agreement as it was; yes stores it.
            Shown(Confirm().GetPageHandle());
            Touch(KXAgreementConfirm::kBackButton);
            ASSERT_EQ(Visible(), UIApp::Page("KXSoftwareLicenseAgreement"));
            EXPECT_TRUE(Page().IsAgreeBoxTicked());
            EXPECT_EQ(LicenseAccepted(), 0u);
            Shown(Page().GetPageHandle());
            Touch(KXSoftwareLicenseAgreement::kAcceptForGoodButton);
            Shown(Confirm().GetPageHandle());
            Touch(KXAgreementConfirm::kConfirmButton);
        } else {
            Touch(KXSoftwareLicenseAgreement::kAcceptUntilRestartButton);
        }
        EXPECT_EQ(Visible(), UIApp::Page("KXCormiraMain"));
        EXPECT_EQ(LicenseAccepted(), c.stored);
        EXPECT_TRUE(Main().GetGeneralCoordinator().GetAppsSettings().IsAgreementAccepted());
        KXMainCoordinator::Delete();
        Pump();
        Start();
        // Accepted for good, the start asks for the run page instead.
        EXPECT_EQ(Visible() == UIApp::Page("KXSoftwareLicenseAgreement"), c.askedAgain);
    }
};

TEST_F(AgreementAcrossStarts, AcceptedUntilTheNextStartItIsAskedAgain) { AcceptAndRestart({false, 0, true}); }

TEST_F(AgreementAcrossStarts, AcceptedForGoodItIsStoredAndNotAskedAgain) { AcceptAndRestart({true, 1, false}); }

// What the file holds under "LicenseAccepted": only 1 is an acceptance.
TEST_F(Agreement, OnlyAStoredOneCountsAsAccepted)
{
    struct Case {
        const char* value;
        bool accepted;
    };
    const Case cases[] = {{"1", true}, {"yes", false}, {"7", false}, {"0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        std::string path;
        {
            ScopedSettingsFile file(SDCreateSharedData(1, 0, "KX3Applications", "GlobalSettings.sdm", 0));
            ASSERT_TRUE(file);
            path = SDGetPath(file.Get());
        }
        std::ofstream(path, std::ios::trunc) << "[QXAApps]\nLicenseAccepted=" << c.value << "\n";
        KXMainCoordinator::Delete();
        Pump();
        MaskManagerCloseAllPopupsAndWarnings();
        Start();
        EXPECT_EQ(Main().GetGeneralCoordinator().GetAppsSettings().IsAgreementAccepted(), c.accepted);
        EXPECT_EQ(Visible() == UIApp::Page("KXSoftwareLicenseAgreement"), !c.accepted);
    }
}

}  // namespace
}  // namespace uiapp_test
