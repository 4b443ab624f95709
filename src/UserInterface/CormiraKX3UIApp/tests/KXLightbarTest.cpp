/*
 * Feeds the lightbar from three sides and checks what comes out: guidance errors go straight into
 * the control, business logic reports arrive as binary IPC messages, and operator input arrives as
 * terminal events. Results are read from the lit segments, from the commands sent to the terminal
 * and from the messages on the business logic's queue. Reading the terminal or the queue consumes
 * what was there, so a check covers only what happened since the previous read, and the order of
 * reads and actions matters. Errors and step sizes are in millimetres; the 24 segments split in
 * the middle at index 12.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "DisplayServices/CormiraKX3Pool.hpp"
#include "FieldTestSupport.hpp"
#include "UIAppFixture.hpp"

using namespace uiapp_test;
using uisupport_test::Attribute;
using uisupport_test::NumberChange;

namespace {

// Attribute number found in byte 3 of a Change Attribute command (0xAF), behind the two bytes of
// the object id. It keeps fill changes apart from changes of other attributes.
constexpr std::uint8_t kFillAttributes = 5;
constexpr double kInf = std::numeric_limits<double>::infinity();
// Update() takes NaN as "no error known". Infinity is different: it counts as a known error and
// lights a full half of the bar.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class Lightbar : public UIApp {
protected:
    void SetUp() override
    {
        UIApp::SetUp();
        // Language and units are static settings that outlast one fixture, so they are set again
        // for each test rather than taken from whichever test ran before.
        UINumericField::SetGlobalLanguage("en");
        UINumericField::SetGlobalUnitOfMeasureSystem("umsMetric");
        businessLogic = NamedQueue("GdBusinessLogicQ");
        // Whatever was queued during set-up is dropped, so that it cannot turn up in the first
        // ToBusinessLogic().
        Drain(businessLogic);
    }
    KXLightbarCoordinator& Coordinator() { return Main().GetLightbarCoordinator(); }
    KXLightbarControl& Control() { return Coordinator().GetLightbarControl(); }
    // Asks the control for its state instead of looking at terminal commands, so it gives the full
    // picture even after an update that sent nothing.
    std::set<std::size_t> Lit()
    {
        std::set<std::size_t> lit;
        for (std::size_t i = 0; i < KXLightbarControl::kSegmentCount; ++i)
            if (Control().IsSegmentLit(i))
                lit.insert(i);
        return lit;
    }
    // Puts a 32-bit value at offset 20 of a 24-byte message and hands it to the application's
    // dispatcher. On a little-endian host a value below 256 has its significant byte at offset 20
    // as well, so the same layout serves one-byte settings.
    void Report(std::uint32_t type, std::uint32_t value)
    {
        Bytes bytes = Message(type, 24);
        std::memcpy(bytes.data() + 20, &value, 4);
        Main().ProcessMessage(IPCMessage(bytes.data(), bytes.size()));
    }
    // The step is a double at offset 24, which needs a 32-byte message and so cannot go through
    // Report().
    void ReportStep(double step)
    {
        Bytes bytes = Message(0x02030004, 32);
        std::memcpy(bytes.data() + 24, &step, 8);
        Main().ProcessMessage(IPCMessage(bytes.data(), bytes.size()));
    }
    // Takes the commands sent since the last read and keeps the fill changes in their order. The
    // rest of that batch is lost to later checks.
    std::vector<Bytes> Fills()
    {
        std::vector<Bytes> fills;
        for (const Bytes& c : terminal.Sent())
            if (c.size() >= 4 && c[0] == 0xAF && c[3] == kFillAttributes)
                fills.push_back(c);
        return fills;
    }
    // What reached the business logic, as {type, value} with the value read
    // where its kind puts it.
    struct Sent {
        std::uint32_t type;
        double value;
        bool operator==(const Sent&) const = default;
    };
    std::vector<Sent> ToBusinessLogic()
    {
        std::vector<Sent> out;
        for (const Bytes& m : Drain(businessLogic)) {
            std::uint32_t type = 0;
            std::memcpy(&type, m.data(), 4);
            if (type != 0x02030004 && (type < 0x0203003C || type > 0x02030042))
                continue;  // the guidance coordinator's own
            // The value's place depends on the message: the 32-byte form has a double at offset
            // 24, types 0x0203003F and 0x02030040 have a signed 32-bit integer at 20, and the
            // others have one byte at 20. Widening to double is exact for these integers, so the
            // tests can compare with ==.
            if (m.size() == 32) {
                double v = 0;
                std::memcpy(&v, m.data() + 24, 8);
                out.push_back({type, v});
            } else if (type == 0x0203003F || type == 0x02030040) {
                std::int32_t v = 0;
                std::memcpy(&v, m.data() + 20, 4);
                out.push_back({type, double(v)});
            } else {
                out.push_back({type, double(m[20])});
            }
        }
        return out;
    }
    std::uint32_t businessLogic = 0;
};

// The count of lit segments is the number of whole steps in the error, cut off at 12: 230 / 76.2 =
// 3.02 lights three, 900 / 76.2 = 11.8 lights eleven, 10000 / 76.2 = 131 lights twelve. With style
// 1 a positive error lights from 12 upwards and a negative one from 11 downwards; style 0 mirrors
// this. The range is 0 without an error, 1 below one step and 2 from exactly one step on.
TEST_F(Lightbar, TheErrorLightsOneSegmentPerStepOutFromTheMiddle)
{
    struct Case {
        const char* what;
        double step;
        std::int32_t style;
        double error;
        std::set<std::size_t> lit;
        std::int32_t range;
        std::uint32_t representation;
    };
    const std::set<std::size_t> rightHalf = {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
    const std::set<std::size_t> leftHalf = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // A representation of 0 means the number's format is not checked. The row with 1e300 and
    // 1e-300 has a quotient that overflows even a double, so the count has to be limited before it
    // becomes an integer; converting such a value first would be undefined behaviour.
    const Case cases[] = {
        {"three steps, style 1", 76.2, 1, 230.0, {12, 13, 14}, 2, 93},
        {"three steps, style 0 lights the other side", 76.2, 0, 230.0, {9, 10, 11}, 2, 93},
        {"left of the line, style 1", 76.2, 1, -230.0, {9, 10, 11}, 2, 93},
        {"left of the line, style 0", 76.2, 0, -230.0, {12, 13, 14}, 2, 93},
        {"within one step", 76.2, 1, 70.0, {}, 1, 93},
        {"just one step", 76.2, 1, 76.2, {12}, 2, 93},
        {"ten metres: half the bar, coarse number", 76.2, 1, 10000.0, rightHalf, 2, 26},
        {"under three feet stays fine", 76.2, 1, 900.0, {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}, 2, 93},
        {"step 0 lights nothing", 0.0, 1, 230.0, {}, 2, 93},
        {"an infinite error is half the bar", 76.2, 1, -kInf, leftHalf, 2, 0},
        {"a quotient beyond any int", 1e-300, 1, 1e300, rightHalf, 2, 26},
        {"no error known lights nothing", 76.2, 1, kNaN, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new control for each case, so that no lit segment or range carries over from the case
        // before.
        KXLightbarControl control;
        control.SetStepSize(c.step);
        control.SetSteerStyle(c.style == 1);
        control.Update(c.error);
        std::set<std::size_t> lit;
        for (std::size_t i = 0; i < KXLightbarControl::kSegmentCount; ++i)
            if (control.IsSegmentLit(i))
                lit.insert(i);
        EXPECT_EQ(lit, c.lit);
        EXPECT_EQ(control.GetRangeState(), c.range);
        if (c.representation != 0) {
            EXPECT_EQ(control.GetErrorField().GetDomainTag(), c.representation);
        }
    }
}

TEST_F(Lightbar, OnlySegmentsThatChangeAreSent)
{
    Create();
    // Discards what Create() sent, so that the count below covers the first update alone.
    terminal.Sent();
    Control().SetStepSize(76.2);
    Control().SetSteerStyle(true);
    Control().Update(230.0);
    // The first update sets the range and every segment.
    std::vector<Bytes> fills = Fills();
    // One command for the frame and 24 for the segments, with the frame first.
    ASSERT_EQ(fills.size(), 25u);
    EXPECT_EQ(fills[0], Attribute(1436, kFillAttributes, 3699));
    for (std::size_t i = 0; i < KXLightbarControl::kSegmentCount; ++i)
        EXPECT_EQ(fills[i + 1],
                  Attribute(KXLightbarControl::kSegments[i], kFillAttributes, i >= 12 && i <= 14 ? 4262 : 2637));

    // 231 / 76.2 is still three whole steps in the same range, so there is nothing to send.
    Control().Update(231.0);
    EXPECT_TRUE(Fills().empty());

    // One step less: segment 14 goes dark; within a step the range changes.
    Control().Update(160.0);
    // 160 / 76.2 = 2.1, so segments 12 and 13 stay lit and only 14 changes.
    EXPECT_EQ(Fills(), (std::vector<Bytes>{Attribute(1453, kFillAttributes, 2637)}));
    Control().Update(-10.0);
    // The error is now on the other side but under one step, so nothing lights there. The frame
    // changes for the new range, and then segments 12 and 13 (objects 1451 and 1452) go dark.
    EXPECT_EQ(Fills(),
              (std::vector<Bytes>{Attribute(1436, kFillAttributes, 5361), Attribute(1451, kFillAttributes, 2637),
                                  Attribute(1452, kFillAttributes, 2637)}));
    EXPECT_TRUE(Lit().empty());
}

// The readout's pointer and the frame change independently: the pointer when a number that can be
// shown appears or disappears, the frame when its fill changes. Going from 50 to 230 therefore
// sends only the frame, and so does going from unknown to infinite, because the dashes are already
// up.
TEST_F(Lightbar, WhileNoErrorIsKnownTheBarSaysSoInsteadOfKeepingTheLastOne)
{
    namespace pool = kx3::cormira;
    // What went to the readout's pointer and the frame, in order.
    const auto readoutAndFrame = [this] {
        std::vector<Bytes> out;
        for (const Bytes& c : terminal.Sent())
            if ((c[0] == 0xA8 && c[1] == (pool::LightbarErrorPointer & 0xFF) &&
                 c[2] == (pool::LightbarErrorPointer >> 8)) ||
                (c[0] == 0xAF && c[1] == (1436 & 0xFF) && c[2] == (1436 >> 8) && c[3] == kFillAttributes))
                out.push_back(c);
        return out;
    };
    // Change Numeric Value of the pointer: the number or "--".
    const auto pointTo = [](std::uint16_t object) {
        return Bytes{0xA8,
                     std::uint8_t(pool::LightbarErrorPointer & 0xFF),
                     std::uint8_t(pool::LightbarErrorPointer >> 8),
                     0xFF,
                     std::uint8_t(object & 0xFF),
                     std::uint8_t(object >> 8),
                     0,
                     0};
    };
    const Bytes number = pointTo(pool::LightbarErrorReadout);
    const Bytes dashes = pointTo(pool::LightbarErrorUnknown);
    Create();
    Control().SetStepSize(76.2);
    Control().SetSteerStyle(true);
    terminal.Sent();
    // The pool starts the bar as unknown: no guidance yet sends nothing.
    Control().Update(kNaN);
    EXPECT_TRUE(readoutAndFrame().empty());

    Control().Update(50.0);
    EXPECT_EQ(readoutAndFrame(), (std::vector<Bytes>{number, Attribute(1436, kFillAttributes, 5361)}));
    Control().Update(230.0);
    EXPECT_EQ(readoutAndFrame(), (std::vector<Bytes>{Attribute(1436, kFillAttributes, 3699)}));

    // Guidance lost: "--", a neutral frame and no segment lit.
    Control().Update(kNaN);
    EXPECT_EQ(readoutAndFrame(),
              (std::vector<Bytes>{dashes, Attribute(1436, kFillAttributes, pool::LightbarNoErrorFill)}));
    EXPECT_TRUE(Lit().empty());
    EXPECT_EQ(Control().GetRangeState(), KXLightbarControl::kNoRange);

    // An error too large for a number lights half the bar but shows no number.
    Control().Update(kInf);
    EXPECT_EQ(readoutAndFrame(), (std::vector<Bytes>{Attribute(1436, kFillAttributes, 3699)}));
    EXPECT_EQ(Lit().size(), KXLightbarControl::kCentre);
    // A small finite error after the infinite one changes both: the number comes back and the
    // frame returns to the fill for less than one step, pointer first.
    Control().Update(-20.0);
    EXPECT_EQ(readoutAndFrame(), (std::vector<Bytes>{number, Attribute(1436, kFillAttributes, 5361)}));
}

TEST_F(Lightbar, ReportsOfTheBusinessLogicAreKeptAndReachTheOnScreenBar)
{
    Create();
    const KXLightbarData defaults;
    EXPECT_EQ(defaults.stepSize, 100.0);
    EXPECT_EQ(defaults.enabled, 1);
    EXPECT_EQ(defaults.dayBalance, 100);
    // The control starts with its own step of 76.2, not with the data's default of 100, and keeps
    // it until a step is reported.
    EXPECT_EQ(Control().GetStepSize(), 76.2);

    ReportStep(50.8);
    Report(0x0203003C, 1);
    Report(0x0203003D, 0);
    Report(0x0203003F, 1);
    Report(0x02030040, 5);
    Report(0x02030041, 40);
    Report(0x02030042, 60);
    EXPECT_EQ(Coordinator().GetStepSize(), 50.8);
    EXPECT_EQ(Control().GetStepSize(), 50.8);
    EXPECT_EQ(Coordinator().GetDetected(), 1);
    EXPECT_EQ(Coordinator().GetEnabled(), 0);
    EXPECT_EQ(Coordinator().GetSteerStyle(), 1);
    EXPECT_EQ(Coordinator().GetOrientation(), 5);
    EXPECT_EQ(Coordinator().GetDayBalance(), 40);
    EXPECT_EQ(Coordinator().GetNightBalance(), 60);
    // 120 / 50.8 = 2.36 lights two segments, to the right because style 1 was reported. The old
    // step of 76.2 would light only one.
    Control().Update(120.0);
    EXPECT_EQ(Lit(), (std::set<std::size_t>{12, 13}));

    // A step report cut short keeps the step in force.
    const Bytes shortStep = Message(0x02030004, 24);
    // The result 1 says the type belongs to the coordinator, even though the content is not used:
    // 24 bytes end exactly where the double would begin. An unrelated type gives 0.
    EXPECT_EQ(Coordinator().ProcessMessage(IPCMessage(shortStep.data(), shortStep.size())), 1);
    EXPECT_EQ(Coordinator().GetStepSize(), 50.8);
    const Bytes other = Message(0x02030005, 24);
    EXPECT_EQ(Coordinator().ProcessMessage(IPCMessage(other.data(), other.size())), 0);
}

// The first Send call saves a copy of the settings, and later sends and confirmations leave that
// copy alone. The day balance goes 80, 50, 20 here, and cancel returns it to 80 rather than to the
// confirmed 50.
TEST_F(Lightbar, CancelPutsBackWhatWasInForceBeforeTheFirstChange)
{
    Create();
    ReportStep(76.2);
    Report(0x0203003F, 1);
    Report(0x02030040, 4);
    Report(0x02030041, 80);
    Report(0x02030042, 30);
    Report(0x0203003D, 1);
    EXPECT_TRUE(Coordinator().SendDayBalance(50));
    Report(0x02030041, 50);  // the business logic confirms
    EXPECT_TRUE(Coordinator().SendDayBalance(20));
    EXPECT_EQ(ToBusinessLogic(), (std::vector<Sent>{{0x02030041, 50}, {0x02030041, 20}}));

    Coordinator().RestoreSettings();
    // Cancel sends the whole saved set in this order, including the five settings that were never
    // changed.
    EXPECT_EQ(ToBusinessLogic(), (std::vector<Sent>{{0x02030004, 76.2},
                                                    {0x0203003F, 1},
                                                    {0x0203003D, 1},
                                                    {0x02030041, 80},
                                                    {0x02030042, 30},
                                                    {0x02030040, 4}}));
    EXPECT_FALSE(Coordinator().HasSavedSettings());
    // Nothing saved: a second cancel sends nothing; accept forgets the copy.
    Coordinator().RestoreSettings();
    EXPECT_TRUE(ToBusinessLogic().empty());
    // This send saves a new copy, which the commit drops. The restore after it then finds nothing,
    // and only the 10 is on the queue.
    Coordinator().SendNightBalance(10);
    Coordinator().CommitSettings();
    Coordinator().RestoreSettings();
    EXPECT_EQ(ToBusinessLogic(), (std::vector<Sent>{{0x02030042, 10}}));
}

TEST_F(Lightbar, TheBalanceSliderMovesItsMarkerAlongTheTrack)
{
    struct Case {
        std::int32_t value;
        std::uint16_t x;
    };
    // The track runs from x = 7 to x = 452, which puts the marker at 7 + 445 * value / 100 with
    // the fraction dropped: 33 gives 7 + 146 = 153, and 50 gives 7 + 222 = 229.
    for (const Case& c : {Case{0, 7}, Case{50, 229}, Case{100, 452}, Case{33, 153}})
        EXPECT_EQ(KXBargraphControl::MarkerX(c.value), c.x) << c.value;

    Create();
    terminal.Sent();
    // The operator slides the day balance to 50: the bar, the marker, and
    // the business logic are told.
    Route(NumberChange(3490, 50));
    const Bytes bar = uisupport_test::Numeric(2475, 50);
    // Change Child Position with ids and coordinates low byte first: parent 2662 (0x0A66), child
    // 2479 (0x09AF), x = 229 for the value 50, and y = 189.
    const Bytes marker = {0xB4, 0x66, 0x0A, 0xAF, 0x09, 229, 0, 189, 0};
    EXPECT_NE(std::find(sent.begin(), sent.end(), bar), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), marker), sent.end());
    EXPECT_EQ(ToBusinessLogic(), (std::vector<Sent>{{0x02030041, 50}}));
}

TEST_F(Lightbar, TheWizardGoesOnOnlyWithAnExternalLightbarAndEachChangeIsSentAtOnce)
{
    Create();
    for (std::uint8_t detected : {0, 1}) {
        SCOPED_TRACE(int(detected));
        Report(0x0203003C, detected);
        MaskManagerClearWizardPages();
        MaskManagerAddWizardPage("KXLightbarSettings1");
        MaskManagerStartWizard();
        Pump();
        // The page points to object 4025 when a lightbar was detected and to 1143 when not, and
        // only the first lets the wizard go on.
        const Bytes pointer = uisupport_test::Numeric(2438, detected ? 4025 : 1143);
        EXPECT_NE(std::find(sent.begin(), sent.end(), pointer), sent.end());
        EXPECT_EQ(MaskManagerNextWizardPage() != 0, detected == 1);
        MaskManagerEndWizard();
        Pump();
        // Otherwise commands of this round could satisfy the search in the next one.
        sent.clear();
    }

    Drain(businessLogic);
    // Touching the second steer style sends style 0; the first, style 1.
    Route(NumberChange(2465, 1));
    Route(NumberChange(2457, 1));
    Route(NumberChange(2116, 0));
    EXPECT_EQ(ToBusinessLogic(), (std::vector<Sent>{{0x0203003F, 0}, {0x0203003F, 1}, {0x0203003D, 0}}));
}

TEST_F(Lightbar, TheDetectedWarningAsksForTheMountingAndCommitsIt)
{
    Create();
    Report(0x02030040, 5);
    MaskManagerShowWarning("LightbarDetectedAlarm");
    Pump();
    EXPECT_EQ(Main().GetLightbarCoordinator().GetDetectedWarning().IsShown(), true);
    // 0x0203003E is 1 while the warning is up and returns to 0 when it is accepted.
    EXPECT_EQ(ToBusinessLogic(), (std::vector<Sent>{{0x0203003E, 1}}));
    Route(NumberChange(4197, 1));
    Coordinator().GetDetectedWarning().AcceptEvent();
    Pump();
    // The orientation comes after the 0, so it goes out on accept and not when it is picked. The
    // pick has replaced the reported 5 by 4.
    EXPECT_EQ(ToBusinessLogic(), (std::vector<Sent>{{0x0203003E, 0}, {0x02030040, 4}}));
    EXPECT_FALSE(Coordinator().HasSavedSettings());
}

}  // namespace
