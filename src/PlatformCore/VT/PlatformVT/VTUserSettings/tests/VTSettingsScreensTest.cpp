#include <gtest/gtest.h>

#include <string>

#include "BuildPaths.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "TestSupport/TempDir.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"
#include "VTCommon/VTMetrics.hpp"
#include "VTGALTestSupport.hpp"
#include "VTObjects/VTFields.hpp"
#include "VTObjects/VTOutputString.hpp"
#include "VTObjects/VTWorkingSet.hpp"
#include "VTSettingsScreen.hpp"
#include "VTUserSettingsTestSupport.hpp"

namespace {

using namespace usersettings_test;

constexpr std::uint8_t kWhite = 1;

// The shipped settings and side panel pools on the screen, on a stepped
// clock, as the display shows them after its start.
class SettingsScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VTMetricsReset();
        TimerServiceSetClock(&clock);
        FSSetDataRoot(root.Str());
        FSSetVersionNumbers(2, 13, 1023);
        ASSERT_TRUE(FSInstallContent(NRV_CONTENT_DIR));
        ASSERT_TRUE(FSInstallGeneratedContent(NRV_GENERATED_CONTENT_DIR));
        ASSERT_TRUE(terminal.Load());
    }
    void TearDown() override
    {
        terminal.Unload();
        TimerServiceSetClock(nullptr);
        VTMetricsReset();
    }

    std::uint16_t Shown() { return terminal.GetActiveMaskId(); }
    // A finger on the screen and off again, the screen drawn after each as
    // the render thread would.
    void Tap(std::int32_t x, std::int32_t y)
    {
        terminal.screen.OnTouch(x, y, VTScreenManager::kTouchPressed);
        terminal.Draw();
        terminal.screen.OnTouch(x, y, VTScreenManager::kTouchReleased);
        terminal.Draw();
    }

    testsupport::TempDir root{"settingsscreens"};
    SteppedClock clock{100000};
    SettingsScreen terminal;
};

// The main page, its page-wide default soft key column in the page's white.
TEST_F(SettingsScreensTest, TheMainPage)
{
    terminal.settings.ShowMainPage();
    terminal.Draw();
    ASSERT_EQ(Shown(), 2325);
    vtgaltest::ExpectMatchesGolden(terminal.Page(), "settings_main_page.png");
    EXPECT_EQ(terminal.surface.GetPixel(720, 200), kWhite) << "the default soft keys take the page's background";
    // Brightness and volume at 5 of 10: each bar is filled from its left
    // edge to its middle.
    const auto page = terminal.Page();
    for (const int y : {108, 344}) {
        SCOPED_TRACE(y);
        EXPECT_NE(page.GetPixel(16 + 75, y), kWhite) << "filled";
        EXPECT_NE(page.GetPixel(16 + 145, y), kWhite) << "filled to the middle";
        EXPECT_EQ(page.GetPixel(16 + 155, y), kWhite) << "empty beyond it";
    }
}

// The language page, reached by its button on the main page, and German
// taken from its language list by touch: the list opens below its field with
// the language in use marked, and the second row is German.
TEST_F(SettingsScreensTest, TheLanguagePageAndGermanChosenOnIt)
{
    terminal.settings.ShowMainPage();
    terminal.Draw();
    Tap(160 + 16 + 52, 384 + 20);
    ASSERT_EQ(Shown(), 2213);
    vtgaltest::ExpectMatchesGolden(terminal.Page(), "settings_language_page.png");

    Tap(160 + 200 + 132, 56 + 16);
    ASSERT_FALSE(VTOpenDropDownRecord().IsNull()) << "the language list is open";
    // English, the language in use, is the row marked; German, present
    // before it in the terminal's table of languages, is not.
    terminal.Draw();
    vtgaltest::ExpectMatchesGolden(terminal.Page(), "settings_language_list_open.png");
    {
        RunningClock running(clock);
        Tap(160 + 200 + 132, 88 + 8);
    }
    EXPECT_TRUE(VTOpenDropDownRecord().IsNull());
    EXPECT_EQ(VTMetricsGetActiveLanguage(), "de");
    ASSERT_FALSE(terminal.languageBroadcasts.empty());
    EXPECT_EQ(terminal.languageBroadcasts.back()[0], 'd');
    EXPECT_EQ(terminal.languageBroadcasts.back()[1], 'e');
    // The side panel follows, as the terminal refreshes its own pools.
    terminal.sides.Refresh();
    terminal.Draw();
    vtgaltest::ExpectMatchesGolden(terminal.LeftPanel(), "side_panel_german.png");
}

// The notice of a lost implement connection shows what the bus's NAME says
// of the implement, each value whole: the industry, the function and the
// identity number as the node table names them.
TEST_F(SettingsScreensTest, TheConnectionNoticeShowsTheImplementsValuesWhole)
{
    // A task controller: industry group 2, device class 0, function 130,
    // identity number 23130, manufacturer code 0.
    const std::uint64_t name = (std::uint64_t{2} << 60) | (std::uint64_t{130} << 40) | 23130u;
    terminal.settings.ShowWorkingSetNotice(std::uint32_t(name), std::uint32_t(name >> 32), 0x85, 0);
    const auto shown = [&](std::uint16_t id) {
        const VTObject* object = terminal.settings.FindObject(id);
        std::string text = "(no text)";
        if (const auto* variable = dynamic_cast<const VTStringVariable*>(object))
            text = variable->GetValue();
        else if (const auto* string = dynamic_cast<const VTOutputString*>(object))
            text = string->GetShownText();
        text.erase(text.find_last_not_of(std::string(" \0", 2)) + 1);
        return text;
    };
    const struct {
        std::uint16_t id;
        const char* value;
    } rows[] = {{1854, "Agricultural and Forestry Equipment"},
                {1855, "Non-Specific System"},
                {1856, "Task Controller (Mapping Computer)"},
                {1894, "23130"},
                {3048, "0x85"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(shown(row.id), row.value);
    }
    auto* workingSet = dynamic_cast<VTWorkingSet*>(terminal.settings.GetWorkingSet());
    ASSERT_NE(workingSet, nullptr);
    ASSERT_EQ(workingSet->OnChangeActiveMask(1594), 0u);
    terminal.Draw();
    vtgaltest::ExpectMatchesGolden(terminal.Page(), "settings_connection_notice_task_controller.png");
}

// The time zone page at 10:20 on the 24-hour clock, no offset.
TEST_F(SettingsScreensTest, TheTimeZonePage)
{
    VTMetricsSetTimeFormat(0, false);
    DateTime value;
    ASSERT_TRUE(value.SetLocalDate(2024, 5, 1));
    ASSERT_TRUE(value.SetLocalTime(10, 20, 0.0f));
    ASSERT_TRUE(value.SetSystemClock(2));
    terminal.settings.OnObjectActivated(2380);
    terminal.settings.OnObjectActivated(2257);
    terminal.Draw();
    ASSERT_EQ(Shown(), 2265);
    vtgaltest::ExpectMatchesGolden(terminal.Page(), "settings_time_zone_page.png");
}

// The network page and the two notices with their texts whole: the
// network page's rows and its note on one line each, the notices' texts
// wrapped over two lines.
TEST_F(SettingsScreensTest, TheNetworkPageAndTheNoticesShowTheirTextsWhole)
{
    terminal.settings.ShowMainPage();
    terminal.settings.OnObjectActivated(2600);
    terminal.Draw();
    ASSERT_EQ(Shown(), 2282);
    vtgaltest::ExpectMatchesGolden(terminal.Page(), "settings_network_page.png");
    auto* workingSet = dynamic_cast<VTWorkingSet*>(terminal.settings.GetWorkingSet());
    ASSERT_NE(workingSet, nullptr);
    for (const auto& [mask, golden] : {std::pair<std::uint16_t, const char*>{1449, "settings_implement_notice.png"},
                                       std::pair<std::uint16_t, const char*>{1594, "settings_connection_notice.png"}}) {
        ASSERT_EQ(workingSet->OnChangeActiveMask(mask), 0u);
        terminal.Draw();
        ASSERT_EQ(Shown(), mask);
        vtgaltest::ExpectMatchesGolden(terminal.Page(), golden);
    }
}

}  // namespace
