/*
 * Checks the kxdiag formatting functions against tables of inputs and expected texts, then checks
 * the diagnostics pages through what they send to the display. In the page tests, messages, fixes
 * and button releases go in, and the resulting commands are gathered in a screen model, where the
 * tests read texts, variables, numbers and attributes by object number. Data reaches a page only
 * through a step such as a show, a tick or a refresh, so the order of publish, step and
 * expectation matters in each test. One test feeds a recorded receiver log through the serial
 * decoder and compares the page with gpsd's output for the same log. The last test runs on a
 * separate setup fixture and checks one stored selection.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <map>
#include <string>
#include <vector>

#include "BuildPaths.hpp"
#include "CormiraKX3UIApp/Pages/Diagnostics/KXDiagnosticsFormat.hpp"
#include "GPSDataObject/GPSDataObjectWriter.hpp"
#include "GPSDecode/GpsSerialHandler.hpp"
#include "GPSDataObject/SystemGPSDataObject.hpp"
#include "GPSDataObject/SystemGPSDataObjectWriter.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "UISupport/UINumericField.hpp"
#include "SetupFixture.hpp"
#include "UIAppFixture.hpp"
#include "DiagnosticsFixture.hpp"

using namespace uiapp_test;

namespace {

using namespace kxdiag;

// The degree sign is the single byte 0xB0, not a two-byte UTF-8 sequence. Text lengths count on
// this: "90.00" plus the sign is six bytes in the command checked further down.
const std::string kDegree = "\xB0";

// Brings an expected text to the fixed 80 characters of a satellite field by adding spaces at the
// end. A text longer than 80 would be cut by the same resize.
std::string Padded(std::string text)
{
    text.resize(80, ' ');
    return text;
}

// The program computes with round-toward-zero, so its printed decimals are
// cut, not rounded.
TEST(DiagnosticsFormat, CoordinatesCarryTheirHemisphereAfterTheDegreeSign)
{
    // The letter follows the sign of the value, not the printed digits: -0.0000001 prints as
    // 0.000000 but still gets S or W. Exact zero has no hemisphere and gets two spaces, so the
    // text keeps its length. 179.9999999 stays 179.999999 where rounding would give 180.000000.
    const struct {
        double degrees;
        std::string latitude, longitude;
    } cases[] = {
        {0.0, "0.000000" + kDegree + "  ", "0.000000" + kDegree + "  "},
        {-33.5, "33.500000" + kDegree + " S", "33.500000" + kDegree + " W"},
        {52.1234567, "52.123456" + kDegree + " N", "52.123456" + kDegree + " E"},
        {-0.0000001, "0.000000" + kDegree + " S", "0.000000" + kDegree + " W"},
        {179.9999999, "179.999999" + kDegree + " N", "179.999999" + kDegree + " E"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatLatitude(c.degrees), c.latitude) << c.degrees;
        EXPECT_EQ(FormatLongitude(c.degrees), c.longitude) << c.degrees;
    }
    // Rounding would give 247.46 here, so this value tells cutting from rounding.
    EXPECT_EQ(FormatHeading(247.456), "247.45" + kDegree);
    EXPECT_EQ(FormatDop(1.005f), "1.00");
}

// Up to twelve numbers go three to a line with a comma and a space between them. From thirteen on
// the layout tightens to four a line with a bare comma. Sixteen is the limit: the seventeenth
// number, 35, is dropped. Lines break with LF before CR, and no comma stands before a break.
TEST(DiagnosticsFormat, TheSatelliteListBreaksItsLinesAndIsAlways80Characters)
{
    const std::uint8_t numbers[17] = {3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31, 33, 35};
    const struct {
        std::size_t count;
        std::string text;
    } cases[] = {
        {0, "-----"},
        {1, "3"},
        {5, "3, 5, 7\n\r9, 11"},
        {12, "3, 5, 7\n\r9, 11, 13\n\r15, 17, 19\n\r21, 23, 25"},
        {13, "3,5,7,9\n\r11,13,15,17\n\r19,21,23,25\n\r27"},
        {16, "3,5,7,9\n\r11,13,15,17\n\r19,21,23,25\n\r27,29,31,33"},
        {17, "3,5,7,9\n\r11,13,15,17\n\r19,21,23,25\n\r27,29,31,33"},
    };
    for (const auto& c : cases) {
        const std::string text = FormatSatelliteList(numbers, c.count);
        EXPECT_EQ(text, Padded(c.text)) << c.count;
        EXPECT_EQ(text.size(), 80u);
    }
    // The widest case: sixteen three-digit numbers need 48 digits, 12 commas and three two-byte
    // breaks, 66 characters in all, so the list still fits and is padded to 80.
    const std::uint8_t wide[16] = {200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215};
    EXPECT_EQ(FormatSatelliteList(wide, 16).size(), 80u);
    // A null pointer counts as an empty list even when the count says five.
    EXPECT_EQ(FormatSatelliteList(nullptr, 5), Padded("-----"));
}

TEST(DiagnosticsFormat, TheVariablesOfTheTextTables)
{
    // Only type 3 is tried at several longitudes: -30.5 gives 4423, while -30.0 and -29.5 give
    // 4425, so the limit itself belongs to the eastern side. Types outside 0 to 7, negative ones
    // included, fall back to 1247.
    const struct {
        std::int32_t type;
        double longitude;
        std::uint16_t text;
    } differential[] = {
        {0, 0, 1691}, {1, 0, 4855}, {2, 0, 4855}, {3, -30.5, 4423}, {3, -29.5, 4425}, {3, -30.0, 4425}, {4, 0, 4419},
        {5, 0, 3799}, {6, 0, 4421}, {7, 0, 4420}, {8, 0, 1247},     {9, 0, 1247},     {-1, 0, 1247},
    };
    for (const auto& c : differential)
        EXPECT_EQ(DifferentialText(c.type, c.longitude), c.text) << c.type << " at " << c.longitude;

    // The last entry of each of these three tables is one past the highest known index and expects
    // the fallback 1247. For position modes, index 0 gives 1247 as well.
    const std::uint16_t modes[] = {1247, 1691, 4418, 3796, 1247};
    const std::uint16_t qualities[] = {4856, 4858, 4859, 1247};
    const std::uint16_t tracking[] = {1933, 1943, 1951, 1961, 1973, 1981, 4789, 1247};
    for (std::int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(PositionModeText(i), modes[i]) << i;
    for (std::int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(GPSQualityText(i), qualities[i]) << i;
    for (std::int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(TrackingModeText(i), tracking[i]) << i;

    // The source is matched as a whole value, not bit by bit: 1 and 2 have their own texts, but 3,
    // which has both bits set, gives 1247, as does 0.
    const std::pair<std::uint32_t, std::uint16_t> sources[] = {
        {1, 5468}, {2, 5469}, {16, 2888}, {8192, 4879}, {3, 1247}, {0, 1247}, {16384, 1247}, {0x80000000u, 1247}};
    for (const auto& [source, text] : sources)
        EXPECT_EQ(RecordingSourceText(source), text) << source;
}

TEST(DiagnosticsFormat, TheSignalBarsColourAndTargetFollowTheCorrection)
{
    // The two numbers of a look are the ones the pages send as attributes 3 and 11 of the bar.
    // Type 5 has the most steps: level 4 gives 12, 5 to 8 give 220, 9 and 10 give 2, and 11 goes
    // back to 220, with the second number changing from 9 to 10 at level 9. Types 3 and 4 change
    // from 12 to 220 between levels 4 and 5. Types 0, 8 and 9 give 220 even at level 100.
    const struct {
        std::uint32_t level;
        std::int32_t type;
        std::uint32_t accuracy;
        SignalBarLook look;
    } cases[] = {
        {100, 1, 0, {12, 10}},  {100, 2, 1, {214, 10}}, {100, 6, 2, {2, 10}},   {0, 7, 2, {2, 10}},
        {4, 3, 2, {12, 10}},    {5, 4, 0, {220, 10}},   {4, 5, 2, {12, 9}},     {5, 5, 2, {220, 9}},
        {8, 5, 2, {220, 9}},    {9, 5, 0, {2, 10}},     {10, 5, 0, {2, 10}},    {11, 5, 0, {220, 10}},
        {100, 0, 2, {220, 10}}, {100, 8, 2, {220, 10}}, {100, 9, 2, {220, 10}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SignalBar(c.level, c.type, c.accuracy), c.look)
            << "L " << c.level << " d " << c.type << " p " << c.accuracy;
}

TEST(DiagnosticsFormat, TheFixDateAndTimeAreTheLocalOnes)
{
    // The bias is set through a static call and outlives a test, so it is zeroed first; otherwise
    // the expected hour would depend on what ran before.
    DateTime::SetTimeZoneBias(0, 0);
    DateTime fix;
    ASSERT_TRUE(fix.SetDate(2026, 3, 7));
    ASSERT_TRUE(fix.SetTime(4, 5, 6.0f));
    EXPECT_EQ(FormatFixDate(fix), "03/07/2026");
    EXPECT_EQ(FormatFixTime(fix), "04:05:06");
    DateTime::SetTimeZoneBias(2, 0);
    EXPECT_EQ(FormatFixTime(fix), "06:05:06");
    // Puts the bias back to zero, since a leftover two hours would shift the times that later
    // tests in this process expect.
    DateTime::SetTimeZoneBias(0, 0);
}


// Construction leaves every page cleared: texts "-----", variables the
// empty one, numbers 0, and the frame's objects as each page's table says.
TEST_F(DiagnosticsPages, EveryPageStartsClearedWithItsNavigationSet)
{
    for (std::uint16_t text :
         {5100, 5105, 5110, 5115, 5120, 4880, 4882, 4929, 5031, 5041, 5155, 5244, 5259, 5290, 5295, 6734, 6737})
        EXPECT_EQ(screen.Text(text), "-----") << text;
    for (std::uint16_t variable : {5089, 5091, 5102, 5127, 6326, 4868, 4976, 5125, 5037, 5023, 5345, 5359, 5432, 5446,
                                   5444, 5466, 5172, 5179, 5186})
        EXPECT_EQ(screen.Variable(variable), 1247) << variable;
    // The satellite fields are cleared to the padded form, so a plain five-character "-----" would
    // not match here.
    EXPECT_EQ(screen.Text(5284), Padded("-----"));
    EXPECT_EQ(screen.Text(5286), Padded("-----"));
    // This number is the exception among the cleared ones: it starts at 20, not 0.
    EXPECT_EQ(screen.number.at(6325), 20u);
    EXPECT_EQ(screen.number.at(6324), 0u);
    for (std::uint16_t disabled : {5060, 5542, 5237, 5241})
        EXPECT_FALSE(screen.enabled.at(disabled)) << disabled;
    for (std::uint16_t enabled : {5062, 5486, 5488, 5541, 5239, 5240})
        EXPECT_TRUE(screen.enabled.at(enabled)) << enabled;
    EXPECT_TRUE(screen.shown.at(5128));
}

// Each navigation button shows its neighbour when released; the GPS and
// system configuration pages become the page the diagnostics button shows
// again, the recording page does not; home ends in the main page.
TEST_F(DiagnosticsPages, TheButtonsLeadToTheNeighboursAndHomeToTheMainPage)
{
    // Each step starts from the page the step before it reached, so the rows cannot be reordered.
    // The index counts from zero, which makes GPS page 1 index 0 and the first system
    // configuration page index 8.
    Show("KXGPSDiagnostics1");
    const struct {
        std::uint16_t button;
        const char* to;
        std::uint32_t index;
    } steps[] = {
        {5062, "KXGPSDiagnostics2", 1},
        {5488, "KXGPSDiagnostics3", 2},
        {5541, "KXGPSDiagnostics2", 1},
        {5486, "KXGPSDiagnostics1", 0},
    };
    for (const auto& s : steps) {
        Press(s.button);
        EXPECT_EQ(Visible(), Page(s.to)) << s.button;
        EXPECT_EQ(Diag().GetCurrentPage(), s.index) << s.button;
    }
    // A press alone does nothing.
    Route({0x01, 0x01, std::uint8_t(5062), std::uint8_t(5062 >> 8), 0xFF, 0xFF, 0x01, 0xFF});
    Update();
    EXPECT_EQ(Visible(), Page("KXGPSDiagnostics1"));

    Show("KXSystemConfigDiagnostics1");
    Press(5239);
    EXPECT_EQ(Visible(), Page("KXSystemConfigDiagnostics2"));
    EXPECT_EQ(Diag().GetCurrentPage(), 9u);
    Press(5240);
    EXPECT_EQ(Visible(), Page("KXSystemConfigDiagnostics1"));
    EXPECT_EQ(Diag().GetCurrentPage(), 8u);

    Show("KXRecordingDiagnostics");
    // Still 8, the index left by the configuration page. This is why ShowCurrentPage, called after
    // going home, brings back that page and not the recording page.
    EXPECT_EQ(Diag().GetCurrentPage(), 8u);
    Press(KXDiagnosticsFrame::kHomeButton);
    EXPECT_EQ(Visible(), Page("KXCormiraMain"));
    Diag().ShowCurrentPage();
    Update();
    EXPECT_EQ(Visible(), Page("KXSystemConfigDiagnostics1"));
    // Home from a GPS page too, and the button of another page's handle is not this page's.
    Show("KXGPSDiagnostics3");
    // Button 5239 worked on the configuration page above; released while GPS page 3 is in front,
    // it must change nothing.
    Press(5239);
    EXPECT_EQ(Visible(), Page("KXGPSDiagnostics3"));
    Press(KXDiagnosticsFrame::kHomeButton);
    EXPECT_EQ(Visible(), Page("KXCormiraMain"));
}

TEST_F(DiagnosticsPages, TheRecordingPageShowsTheBlockBitsSourceFlashAndReference)
{
    // Sends a block value with its low byte first, so 0x21 travels as 21 00 00 00.
    const auto block = [&](std::uint32_t bits) {
        Offer(
            Message(0x0201003D, 24,
                    {std::uint8_t(bits), std::uint8_t(bits >> 8), std::uint8_t(bits >> 16), std::uint8_t(bits >> 24)}));
    };
    // Fills only the two low bytes, so this helper can carry sources below 65536.
    const auto source = [&](std::uint32_t value) {
        Offer(Message(0x02010042, 24, {std::uint8_t(value), std::uint8_t(value >> 8), 0, 0}));
    };
    // 0x21 sets bits 0 and 5, and the later 0x16 sets bits 1, 2 and 4. They have no bit in common,
    // so the 2708 and 2712 fields must swap between the two rounds. Source 3 is a combination
    // without a text of its own and leaves 5466 at 1247.
    block(0x21);
    source(3);
    Show("KXRecordingDiagnostics");
    EXPECT_EQ(screen.Variable(5432), 2708);
    EXPECT_EQ(screen.Variable(5436), 2708);
    EXPECT_EQ(screen.Variable(5438), 2712);
    EXPECT_EQ(screen.Variable(5440), 2712);
    EXPECT_EQ(screen.Variable(5446), 4865);
    EXPECT_EQ(screen.Variable(5444), 4865);
    EXPECT_EQ(screen.Variable(5466), 1247);
    EXPECT_EQ(screen.number.at(6325), 50u);

    block(0x16);
    source(16);
    Tick();
    EXPECT_EQ(screen.Variable(5432), 2712);
    EXPECT_EQ(screen.Variable(5436), 2712);
    EXPECT_EQ(screen.Variable(5438), 2708);
    EXPECT_EQ(screen.Variable(5440), 2708);
    EXPECT_EQ(screen.Variable(5446), 4954);
    EXPECT_EQ(screen.Variable(5466), 2888);

    // The map reference only while the machine receiver's position is valid.
    Offer(Message(0x02010020, 40));
    Bytes reference = Message(0x02010020, 40);
    const double latitude = -33.5, longitude = 151.25;
    // Near the machine, so that no accuracy-loss popup comes in front.
    Fix fix;
    fix.latitude = -33.4;
    fix.longitude = 151.2;
    // The latitude is a raw double at offset 24 and the longitude one at offset 32, which together
    // fill the 40-byte message exactly.
    std::memcpy(reference.data() + 24, &latitude, 8);
    std::memcpy(reference.data() + 32, &longitude, 8);
    Offer(reference);
    Tick();
    EXPECT_EQ(screen.Text(6734), "-----");
    EXPECT_EQ(screen.Text(6737), "-----");
    Publish(&fix);
    ASSERT_EQ(Visible(), Page("KXRecordingDiagnostics"));
    Tick();
    // The reference was offered before the fix and is not sent again: once the machine's position
    // is valid, the next tick shows the values received earlier.
    EXPECT_EQ(screen.Text(6734), "33.500000" + kDegree + " S");
    EXPECT_EQ(screen.Text(6737), "151.250000" + kDegree + " E");

    // Nothing changed: a tick sends nothing.
    Tick();
    Advance(1000);
    Keep(terminal.Sent());
    EXPECT_TRUE(sent.empty()) << sent.size();
}

TEST_F(DiagnosticsPages, TheGPSPagesShowBothReceiversAndClearAnInvalidOne)
{
    Fix machine;
    Fix implement;
    // The implement differs from the machine in source, position, correction type and satellites,
    // so a value placed in the wrong receiver's column shows up as a mismatch.
    implement.sourceKind = GPSSource::KIND_SERIAL;
    implement.latitude = -33.5;
    implement.longitude = -60.25;
    implement.differential = 9;
    // Thirteen counted, of which the record names twelve: only those show.
    implement.satellites = {3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27};
    Publish(&machine, &implement);

    Show("KXGPSDiagnostics1");
    EXPECT_EQ(screen.Variable(4868), 4871);
    EXPECT_EQ(screen.Variable(4870), 4869);
    EXPECT_EQ(screen.Variable(4874), 4875);
    EXPECT_EQ(screen.Variable(4876), 4877);
    EXPECT_EQ(screen.Text(4880), "12345");
    EXPECT_EQ(screen.Text(4882), "-----");
    EXPECT_EQ(screen.Text(4929), "-----");
    EXPECT_EQ(screen.Variable(4976), 3796);
    EXPECT_EQ(screen.Variable(5125), 4419);
    EXPECT_EQ(screen.Variable(5037), 4419);
    EXPECT_EQ(screen.Variable(5131), 1247);
    EXPECT_EQ(screen.Variable(5023), 4859);
    EXPECT_EQ(screen.Text(5031), "5");
    EXPECT_EQ(screen.Text(5033), "13");
    EXPECT_EQ(screen.Text(5041), "1.50");
    EXPECT_EQ(screen.Text(5047), "0.87");
    EXPECT_EQ(screen.Text(5053), "2.25");
    // The machine's CAN receiver reports its figure 7, type 4: red below 5, else yellow.
    EXPECT_EQ(screen.number.at(3803), 7u);
    // Level 7 with type 4 gives the look {220, 10}, checked here as attributes 3 and 11.
    EXPECT_EQ((screen.attribute[{3803, 3}]), 220u);
    EXPECT_EQ((screen.attribute[{3803, 11}]), 10u);
    // The serial receiver counts as 100; its type 9 reads as 8.
    EXPECT_EQ(screen.number.at(4970), 100u);
    EXPECT_EQ((screen.attribute[{4970, 3}]), 220u);

    Show("KXGPSDiagnostics2");
    EXPECT_EQ(screen.Text(5155), "52.250000" + kDegree + " N");
    EXPECT_EQ(screen.Text(5233), "10.500000" + kDegree + " E");
    EXPECT_EQ(screen.Text(5160), "33.500000" + kDegree + " S");
    EXPECT_EQ(screen.Text(5244), "60.250000" + kDegree + " W");
    EXPECT_EQ(screen.Text(5259), "247.45" + kDegree);
    EXPECT_EQ(screen.Text(5284), Padded("4, 9, 17\n\r22, 31"));
    EXPECT_EQ(screen.Text(5286), Padded("3, 5, 7\n\r9, 11, 13\n\r15, 17, 19\n\r21, 23, 25"));
    EXPECT_EQ(screen.Text(5290), "12/29/2026");
    EXPECT_EQ(screen.Text(5294), "13:14:15");

    Show("KXGPSDiagnostics3");
    EXPECT_EQ(screen.Variable(5345), 2708);
    EXPECT_EQ(screen.Variable(5359), 2708);

    // The implement receiver is lost: its column is cleared, the machine's stays.
    Fix lost = implement;
    lost.latitude = 0.0;
    Publish(&machine, &lost);
    Show("KXGPSDiagnostics1");
    EXPECT_EQ(screen.Variable(4870), 1247);
    EXPECT_EQ(screen.Text(5033), "-----");
    EXPECT_EQ(screen.Text(5043), "-----");
    EXPECT_EQ(screen.number.at(4970), 0u);
    EXPECT_EQ(screen.Variable(4868), 4871);
    Show("KXGPSDiagnostics2");
    EXPECT_EQ(screen.Text(5160), "-----");
    EXPECT_EQ(screen.Text(5286), Padded("-----"));
    EXPECT_EQ(screen.Text(5155), "52.250000" + kDegree + " N");
}

// A refresh with nothing changed sends no command; a changed value sends
// only its own field.
TEST_F(DiagnosticsPages, AnUnchangedRefreshSendsNothing)
{
    // Both receivers have valid data, so the silence checked below comes from unchanged values and
    // not from empty pages.
    Fix machine;
    Fix implement;
    Publish(&machine, &implement);
    for (const char* page : {"KXGPSDiagnostics1", "KXGPSDiagnostics2", "KXGPSDiagnostics3",
                             "KXSystemConfigDiagnostics1", "KXSystemConfigDiagnostics2", "KXRecordingDiagnostics"}) {
        SCOPED_TRACE(page);
        Show(page);
        Advance(1000);
        Advance(1000);
        EXPECT_TRUE(sent.empty()) << sent.size();
        Update();
    }
    Show("KXGPSDiagnostics2");
    machine.course = 90.0f;
    Publish(&machine, &implement);
    Advance(1000);
    ASSERT_EQ(sent.size(), 1u);
    // The whole command is compared: 0xB3, the object number 5259 with its low byte first, the
    // length 6 as two bytes, then the text. The degree sign is the sixth byte.
    EXPECT_EQ(sent[0], (Bytes{0xB3, std::uint8_t(5259), std::uint8_t(5259 >> 8), 6, 0, '9', '0', '.', '0', '0', 0xB0}));
}

// The model's signal change reaches page 1's bar at once, shown or not.
TEST_F(DiagnosticsPages, ASignalChangeRedrawsTheBarAtOnce)
{
    // No page is shown and no tick is run here, so the bar can only have been redrawn by the
    // signal change itself. With type 5, going from level 9 to 8 changes the colour from 2 to 220
    // and attribute 11 from 10 to 9.
    Fix machine;
    machine.differential = 5;
    machine.gai = 9;
    Publish(&machine);
    EXPECT_EQ(screen.number.at(3803), 9u);
    EXPECT_EQ((screen.attribute[{3803, 3}]), 2u);
    EXPECT_EQ((screen.attribute[{3803, 11}]), 10u);
    machine.gai = 8;
    Publish(&machine);
    EXPECT_EQ(screen.number.at(3803), 8u);
    EXPECT_EQ((screen.attribute[{3803, 3}]), 220u);
    EXPECT_EQ((screen.attribute[{3803, 11}]), 9u);
}

TEST_F(DiagnosticsPages, TheSystemConfigurationWithNothingSelected)
{
    Show("KXSystemConfigDiagnostics1");
    EXPECT_EQ(screen.Text(5100), "-----");
    EXPECT_EQ(screen.Variable(5102), 1247);
    // With nothing selected the tracking mode still has a text: 1933 is what TrackingModeText
    // gives for mode 0, so this field does not show the empty 1247.
    EXPECT_EQ(screen.Variable(5089), 1933);
    EXPECT_EQ(screen.Variable(5091), 1247);
    EXPECT_EQ(screen.Variable(6326), 1247);
    EXPECT_EQ(screen.Variable(5127), 1247);

    // A straight line is tracking mode 2; a type 3 correction west of 30 W.
    SetGuidanceLine(10.0, -30.5);
    Fix fix;
    fix.differential = 3;
    fix.latitude = 10.0;
    fix.longitude = -30.5;
    Publish(&fix);
    Tick();
    ASSERT_EQ(Visible(), Page("KXSystemConfigDiagnostics1"));
    EXPECT_EQ(screen.Variable(5089), 1951);
    EXPECT_EQ(screen.Variable(5091), 1335);
    EXPECT_EQ(screen.Variable(6326), 4423);
    EXPECT_EQ(screen.Variable(5127), 1247);
    fix.longitude = -29.5;
    fix.differential = 3;
    Publish(&fix);
    Tick();
    EXPECT_EQ(screen.Variable(6326), 4425);
    fix.differential = 6;
    Publish(&fix);
    Tick();
    // Type 6 changes the text and also sets the marker 5127 to 1335, which type 3 had left at
    // 1247.
    EXPECT_EQ(screen.Variable(6326), 4421);
    EXPECT_EQ(screen.Variable(5127), 1335);
}

// gpsd's decode of a capture: the last report of each fix time, with the
// satellites its sky view used.
struct ReferenceFix {
    // Speed and track start at -1, which no real report holds, so a report lacking either one
    // fails the comparison instead of passing as zero.
    double latitude = 0.0, longitude = 0.0, speed = -1.0, track = -1.0;
    std::set<int> used;
};

// Reads gpsd's JSON line by line with plain text searches. A TPV line with a latitude opens or
// updates the entry for its time, and a SKY line with satellites belongs to the latest such time.
// Sky views before the first position are skipped because there is no entry to hold them.
std::map<std::string, ReferenceFix> ReferenceFixes(const std::string& chk)
{
    std::map<std::string, ReferenceFix> fixes;
    std::string last;
    std::istringstream in(chk);
    for (std::string line; std::getline(in, line);) {
        // Leaves the target unchanged when the key is absent. The 3 covers the two quotes and the
        // colon around the key: for lat, the number starts six characters after the match.
        const auto number = [&](const std::string& key, double& out) {
            const auto at = line.find("\"" + key + "\":");
            if (at != std::string::npos)
                out = std::stod(line.substr(at + key.size() + 3));
        };
        if (line.find("\"class\":\"TPV\"") != std::string::npos && line.find("\"lat\":") != std::string::npos) {
            const auto at = line.find("\"time\":\"");
            // Skips the 8 characters of the key and its opening quote, then the 11 of the date and
            // the T, so 2001-02-03T04:05:06.000Z gives 04:05:06. Fractions are dropped, so reports
            // within one second share an entry and the later values win.
            last = line.substr(at + 8 + 11, 8);  // HH:MM:SS
            ReferenceFix& fix = fixes[last];
            number("lat", fix.latitude);
            number("lon", fix.longitude);
            number("speed", fix.speed);
            number("track", fix.track);
        } else if (line.find("\"class\":\"SKY\"") != std::string::npos &&
                   line.find("\"satellites\"") != std::string::npos && !last.empty()) {
            std::set<int>& used = fixes[last].used;
            // A later sky view for the same time replaces the earlier set instead of adding to it.
            used.clear();
            // Each satellite object is taken up to its first closing brace, which relies on the
            // objects having no nested ones. The PRN digits start 7 characters in, after the
            // brace, the quoted key and the colon.
            for (auto at = line.find("{\"PRN\":"); at != std::string::npos; at = line.find("{\"PRN\":", at + 1)) {
                const auto end = line.find('}', at);
                if (line.substr(at, end - at).find("\"used\":true") != std::string::npos)
                    used.insert(std::stoi(line.substr(at + 7)));
            }
        }
    }
    return fixes;
}

// The degrees a coordinate text shows, signed by its hemisphere letter.
double ShownDegrees(const std::string& text)
{
    // The conversion stops at the degree byte, and the sign comes from the last character. A text
    // for exact zero ends in a space and stays positive; a cleared "-----" has no number and makes
    // stod throw.
    const double degrees = std::stod(text);
    const char hemisphere = text.back();
    return hemisphere == 'S' || hemisphere == 'W' ? -degrees : degrees;
}

// Anything that is not a digit ends a number, so both list layouts, the line breaks and the
// padding are read alike, and a cleared field gives an empty set. The space added at the end
// closes a number that would otherwise be the last character.
std::set<int> ShownSatellites(const std::string& text)
{
    std::set<int> numbers;
    std::string digits;
    for (char c : text + " ") {
        if (c >= '0' && c <= '9') {
            digits += c;
        } else if (!digits.empty()) {
            numbers.insert(std::stoi(digits));
            digits.clear();
        }
    }
    return numbers;
}

// A real receiver's capture through the serial decoder, each fix (its RMC,
// GGA and GSA) given to the data model as the machine receiver's: what GPS
// page 2 shows of it is what gpsd decoded, to the printed decimals (the
// program cuts its decimals, so a shown value lies within one unit of the
// last decimal below gpsd's).
TEST_F(DiagnosticsPages, TheSecondGPSPageShowsACapturesFixesAsGpsdDecodesThem)
{
    const std::string dir = std::string(NRV_NMEA_CAPTURES_DIR) + "/";
    std::ifstream logFile(dir + "garmin15x.log", std::ios::binary), chkFile(dir + "garmin15x.log.chk");
    ASSERT_TRUE(logFile && chkFile) << "missing capture";
    const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    const std::string chk((std::istreambuf_iterator<char>(chkFile)), std::istreambuf_iterator<char>());
    const std::map<std::string, ReferenceFix> reference = ReferenceFixes(chk);
    // Guards against a reference that was read but hardly parsed, which would make the final count
    // easy to meet.
    ASSERT_GT(reference.size(), 5u);

    KXGPSDiagnostics2& page = Diag().GetGPSDiagnostics2();
    GpsSerialHandler parser(0);
    GPSDataObject fix;
    GPSDataObjectWriter(&fix).Clear();
    int compared = 0;
    // Takes one finished fix along the whole path: it is set as the machine's data in a system
    // record, turned into message bytes, processed by the main object, and drawn by an explicit
    // page refresh. The time then read from the screen is the key that finds gpsd's fix.
    const auto compare = [&] {
        SystemGPSDataObject system;
        {
            SystemGPSDataObjectWriter writer(&system);
            writer.SetMachineGPSData(fix);
        }
        Bytes bytes(system.UpdateMessageBytes(), system.UpdateMessageBytes() + sizeof(IPCDataObjectUpdateMessage));
        // Writes the message type over the first four bytes, so the copied update message is
        // processed as this record's type.
        const std::uint32_t type = system.GetMessageType();
        std::memcpy(bytes.data(), &type, 4);
        Main().ProcessMessage(IPCMessage(bytes.data(), bytes.size()));
        page.Refresh();
        Update();
        const std::string time = screen.Text(5294);
        const auto it = reference.find(time);
        // A failed assertion leaves only this lambda, not the test. The fix is then not counted,
        // so the total at the end falls short as well.
        ASSERT_NE(it, reference.end()) << time;
        SCOPED_TRACE(time);
        const ReferenceFix& r = it->second;
        const double latitude = ShownDegrees(screen.Text(5155)), longitude = ShownDegrees(screen.Text(5233));
        // Cutting can only bring the value closer to zero, so the shown size must not exceed
        // gpsd's. The 1e-9 allows for floating-point error alone.
        EXPECT_LE(std::fabs(latitude), std::fabs(r.latitude) + 1e-9);
        EXPECT_NEAR(latitude, r.latitude, 1e-6 + 1e-9);
        EXPECT_NEAR(longitude, r.longitude, 1e-6 + 1e-9);
        // km/h with one decimal, cut.
        const double kmh = screen.number.at(5528) / 10.0;
        EXPECT_NEAR(kmh, r.speed * 3.6, 0.1 + 1e-6);
        EXPECT_NEAR(std::stod(screen.Text(5259)), r.track, 0.01 + 1e-6);
        EXPECT_EQ(ShownSatellites(screen.Text(5284)), r.used);
        ++compared;
    };
    // As the decode task does: each sentence into the working record, which
    // is published once its fix is whole, then started afresh.
    // The receiver's lines after the header, each ended CR LF as it sends them.
    std::string sentences;
    {
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);) {
            if (line.empty() || line[0] == '#')
                continue;
            // Removes a CR already in the log, so that each sentence ends in exactly one CR LF
            // whichever line ending the log has.
            if (line.back() == '\r')
                line.pop_back();
            sentences += line + "\r\n";
        }
    }
    // Characters go in one at a time, and the rest of the loop runs only when PushChar returns
    // true and a sentence is ready to process.
    for (char ch : sentences) {
        if (!parser.PushChar(ch))
            continue;
        bool complete = false;
        {
            GPSDataObjectWriter writer(&fix);
            writer.SetSource(GPSSource::KIND_SERIAL, 1, nullptr);
            parser.ProcessSentence(writer);
            complete = writer.AreAllValid(GPSValid::SERIAL_COMPLETE);
        }
        // A fix is spread over several sentences, so the record keeps filling across passes until
        // all the SERIAL_COMPLETE flags are valid.
        if (!complete)
            continue;
        compare();
        // Cleared only after the comparison. Without this the flags would stay valid, and the next
        // sentence alone would pass as a whole fix while still carrying older values.
        GPSDataObjectWriter(&fix).Clear();
    }
    // Every fix the decoder completed, which here is each of gpsd's fixes
    // after the capture's first.
    EXPECT_GE(compared, int(reference.size()) - 1);
}

// Adds a screen model to the setup application, so that a page can be checked against a selection
// stored in the setup.
class DiagnosticsPagesOfTheSetup : public SetupApp {
protected:
    // Replays the commands in the order they arose: those from construction, then what the
    // terminal received after pumping, then those already collected. Later values must overwrite
    // earlier ones, so the order counts. Both lists are emptied so that a second call does not
    // replay old commands.
    void Apply()
    {
        screen.Apply(created);
        created.clear();
        Pump();
        screen.Apply(terminal.Sent());
        screen.Apply(sent);
        sent.clear();
    }
    Screen screen;
};

TEST_F(DiagnosticsPagesOfTheSetup, TheSelectionsShowWithTheirMarkers)
{
    const BDC_ERID tractor = MachineType("Row crop tractor", 1);
    WriteCurrent([&](CSDRDataObjectWriter& w) { w.SetMachineTypeERID(tractor); });
    MaskManagerShowPage("KXSystemConfigDiagnostics1");
    const std::uint16_t handle = Main().GetDiagnosticsCoordinator().GetPage(8).GetPageHandle();
    // The test itself sends the notice that the page is now shown, with the page's own handle, low
    // byte first. Index 8 is the first system configuration page.
    Route({UI_PAGE_SHOWN, std::uint8_t(handle), std::uint8_t(handle >> 8), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    Apply();
    // Only the machine type was selected, so it alone shows a name and the marker 1335. The other
    // two rows must keep their dashes and the empty 1247.
    EXPECT_EQ(screen.Text(5100), "Row crop tractor");
    EXPECT_EQ(screen.Variable(5102), 1335);
    EXPECT_EQ(screen.Text(5105), "-----");
    EXPECT_EQ(screen.Variable(5107), 1247);
    EXPECT_EQ(screen.Text(5110), "-----");
    EXPECT_EQ(screen.Variable(5112), 1247);
}

}  // namespace
