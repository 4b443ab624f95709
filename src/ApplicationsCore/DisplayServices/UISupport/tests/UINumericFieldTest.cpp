/*
 * Checks how numbers become raw terminal values and which messages the numeric fields send for
 * them. Simple fields have fixed decimals; unit fields convert a value from the unit it is given
 * in to that of the operator's system and point a label object at the matching text. The language
 * and unit system are global to all fields, so a change of either shows up in a field at its next
 * Refresh or SetValue, and the fixture sets both anew for each test. Expected numbers are built
 * with Raw from the decimals the field reports, since those follow from the catalogues.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "BuildPaths.hpp"
#include "FieldTestSupport.hpp"
#include "RecordedTerminal.hpp"
#include "TestSupport/AssertionRecorder.hpp"
#include "TestSupport/RepresentationEnvironment.hpp"
#include "UISupport/UIGlobals.hpp"
#include "UISupport/UINumberField.hpp"
#include "UISupport/UINumberInputField.hpp"
#include "UISupport/UISimpleNumberField.hpp"
#include "UISupport/UISimpleNumberInputField.hpp"
#include "UISupport/UIStringInputField.hpp"
#include "UISupport/UIUnitLabelPool.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

namespace {

// The shipped unit and representation files.
const auto* const g_catalogues =
    ::testing::AddGlobalTestEnvironment(new testsupport::RepresentationEnvironment(NRV_CONTENT_DIR));

using namespace uisupport_test;

constexpr std::uint32_t kImplementWidth = 20;  // m, or ft in the English system
constexpr std::uint32_t kGroundSpeed = 81;     // km/h, or mi/h

std::uint32_t ScaleBits(float scale) { return std::bit_cast<std::uint32_t>(scale); }

// The floats nearest each scale, as the compiler converts them: the test's
// own threads round toward zero as the program's do.
constexpr float kScales[] = {1.0f, 0.1f, 0.01f, 0.001f, 0.0001f, 0.00001f, 0.000001f, 0.0000001f};
// Exact, unlike std::pow in that mode.
constexpr std::uint32_t kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// value shown with decimals, as a raw value (no offset).
std::uint32_t Raw(double value, std::uint32_t decimals) { return std::uint32_t(value * kPowers[decimals] + 0.5); }

// What a field sent, without the transfers that create run-time objects.
std::vector<Bytes> Commands(const std::vector<Bytes>& sent)
{
    std::vector<Bytes> commands;
    // The first byte decides, and the remaining messages keep their order. The check for an empty
    // message has to come first, as m[0] may not be read there.
    for (const Bytes& m : sent)
        if (!m.empty() && m[0] != 0x5E && m[0] != 0x5F && m[0] != 0x11 && m[0] != 0x12)
            commands.push_back(m);
    return commands;
}

TEST(NumericValues, RawValuesAsTheTerminalShowsThem)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::uint8_t decimals;
        std::int32_t offset;
        double value;
        std::uint32_t raw;
    };
    // The raw value is the number times the power of ten, less the offset, rounded: 5.0 with one
    // decimal and offset -100 gives 50 + 100 = 150, and 12.346 with two decimals gives 1234.6, so
    // 1235. Likewise -20 with offset -10 gives -10, which is below the range and becomes 0.
    // Not-a-number also becomes 0.
    const Case cases[] = {
        {2, 0, 12.346, 1235},       {2, 0, 12.344, 1234},         {1, -100, 5.0, 150},
        {0, -99999, -5.0, 99994},   {0, 0, 4294967295.0, 0xFFFFFFFF},
        // Beyond the raw range the value stops at its ends instead of
        // wrapping into a number the operator never entered.
        {0, 0, -1.0, 0},            {0, -10, -20.0, 0},           {0, 0, 1e12, 0xFFFFFFFF},
        {0, 0, nan, 0},             {3, 0, -std::numeric_limits<double>::infinity(), 0},
    };
    for (const Case& c : cases) {
        UINumericValue v(c.decimals, c.value, c.offset);
        EXPECT_EQ(v.GetRawValue(), c.raw) << c.value << " with " << int(c.decimals) << " decimals, offset " << c.offset;
    }

    const UINumericValue five(1, 5.0, -100);
    // The way back adds the offset before it scales: (150 - 100) / 10 = 5.0.
    EXPECT_DOUBLE_EQ(five.FromRawValue(150), 5.0);
    EXPECT_DOUBLE_EQ(five.GetValue(), 5.0);
    EXPECT_EQ(UINumericValue(0, -5.0, -99999).GetValue(), -5.0);

    // Decimals are limited to 7, so a request for 9 compares equal to one for 7. Another offset
    // alone makes two values differ.
    const UINumericValue nine(9, 1.0, 0);
    EXPECT_EQ(nine.GetDecimals(), 7);
    // Compared exactly: the double scale has to be the double nearest to the decimal number. The
    // float scale widened to double would not be equal to it.
    EXPECT_EQ(nine.GetScaleAsDouble(), 0.0000001);
    EXPECT_EQ(nine.GetScale(), 0.0000001f);
    EXPECT_EQ(nine, UINumericValue(7, 1.0, 0));
    EXPECT_NE(nine, UINumericValue(7, 1.0, 1));
}

class NumericFields : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(terminal.Ready());
        // These settings outlive a test, and some tests below change or empty them, so each test
        // starts again from English and metric.
        UISetGlobalLanguage("en");
        UISetGlobalUnitOfMeasureSystem("umsMetric");
    }
    RecordedTerminal terminal;
    UIHandlerRouter router;
};

TEST_F(NumericFields, RoundingHalfAwayFromZeroStopsAtTheIntRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double value;
        int rounded;
    };
    // Halves go away from zero in both directions, so -2.5 gives -3. A number too large for an int
    // stops at the nearest end, and not-a-number gives 0, because converting such values directly
    // to int is undefined.
    const Case cases[] = {{-2.5, -3}, {2.5, 3}, {-2.4, -2}, {2.4, 2}, {0.0, 0},
                          {1e12, INT_MAX}, {-1e12, INT_MIN}, {nan, 0}};
    UISimpleNumberField field(1204, 3, 0);
    for (const Case& c : cases) {
        field.SetValue(c.value);
        EXPECT_EQ(field.GetValue(), c.rounded) << c.value;
    }
}

TEST_F(NumericFields, ASimpleFieldSendsWhatChanged)
{
    UISimpleNumberField field(1204, 1, -100);
    field.SetValue(5.0);
    field.SetValue(5.0);
    field.SetValue(6.0);
    // The first value also brings decimals, offset and scale; 0xFFFFFF9C is -100 in two's
    // complement. The repeated 5.0 sends nothing, and 6.0 sends just the number, 60 + 100 = 160.
    EXPECT_EQ(terminal.Sent(),
              (std::vector<Bytes>{Numeric(1204, 150), Attribute(1204, 9, 1), Attribute(1204, 7, 0xFFFFFF9C),
                                  Attribute(1204, 8, ScaleBits(0.1f)), Numeric(1204, 160)}));
}

TEST_F(NumericFields, ASimpleInputFieldSendsItsLimitsFirstAndTakesTheOperatorsNumber)
{
    UISimpleNumberInputField field(router, 5200, 0.0f, 50.0f, 1);
    // Limits are sent on construction, before any value, and in raw form: 50.0 with one decimal is
    // 500. The offset here is 0.
    EXPECT_EQ(terminal.Sent(), (std::vector<Bytes>{Attribute(5200, 7, 0), Attribute(5200, 8, 500)}));
    field.SetValue(12.34);
    // Decimals, offset and scale use attributes 11, 9 and 10 here, against 9, 7 and 8 for the
    // output field. On an input field 7 and 8 are the limits, so the two sets must not be mixed
    // up.
    EXPECT_EQ(terminal.Sent(), (std::vector<Bytes>{Numeric(5200, 123), Attribute(5200, 11, 1), Attribute(5200, 9, 0),
                                                   Attribute(5200, 10, ScaleBits(0.1f))}));
    field.SetLimits(0.0f, 60.0f);
    // The lower limit is still 0, so the upper one is sent alone.
    EXPECT_EQ(terminal.Sent(), (std::vector<Bytes>{Attribute(5200, 8, 600)}));

    // The terminal shows the entry already: nothing goes back.
    Deliver(router, NumberChange(5200, 257));
    EXPECT_TRUE(terminal.Sent().empty());
    // The raw 257 is read back with one decimal as 25.7; the int form rounds it to 26.
    EXPECT_DOUBLE_EQ(field.GetValueAsDouble(), 25.7);
    EXPECT_EQ(field.GetValue(), 26);

    // Three refusals in a row are answered with an escape and the number again. The fourth sends
    // nothing.
    for (int i = 0; i < 4; ++i)
        Deliver(router, NumberResponse(5200, 0x08, 257));
    std::vector<Bytes> three;
    for (int i = 0; i < 3; ++i) {
        three.push_back(Escape());
        three.push_back(Numeric(5200, 257));
    }
    EXPECT_EQ(terminal.Sent(), three);
}

TEST_F(NumericFields, AUnitFieldShowsTheOperatorsUnitWithItsLabel)
{
    UINumberField width(5100, 5101);
    width.SetValue(kImplementWidth, "m", 12.5);
    const std::uint16_t metre = UIUnitLabelPool::GetLabelObjectId("m");
    ASSERT_NE(metre, 0xFFFF);
    // The number of decimals comes from the catalogue, so the test asks the field for it.
    const std::uint32_t metreDecimals = width.GetNumericValue().GetDecimals();
    EXPECT_EQ(width.GetDisplayedUnitOfMeasure()->GetLabel(), "m");
    const auto scale = [](std::uint32_t decimals) { return ScaleBits(kScales[decimals]); };
    const auto raw = Raw;
    // The order matters: the label's text is sent before the label is pointed at it, so the label
    // does not show a variable without its text. The number follows, and then the decimals, offset
    // and scale.
    EXPECT_EQ(Commands(terminal.Sent()),
              (std::vector<Bytes>{StringValue(4112, UIStringInputField::RefusedCharacters("en")),
                                  StringValue(metre, "(m)"), Attribute(5101, 6, metre),
                                  Numeric(5100, raw(12.5, metreDecimals)), Attribute(5100, 9, metreDecimals),
                                  Attribute(5100, 7, 0), Attribute(5100, 8, scale(metreDecimals))}));

    // The same number again sends nothing; a second field with the same
    // label shares its variable.
    width.SetValue(kImplementWidth, "m", 12.5);
    UINumberField other(5102, 5103);
    // The value is given in centimetres but shown in the unit of the system, so 250 cm appears as
    // 2.5 and the label reuses the variable for metres.
    other.SetValue(kImplementWidth, "cm", 250.0);
    const std::vector<Bytes> shared = Commands(terminal.Sent());
    ASSERT_GE(shared.size(), 2u);
    EXPECT_EQ(shared[1], Attribute(5103, 6, metre));
    EXPECT_EQ(shared[2], Numeric(5102, raw(2.5, metreDecimals)));

    // English units: converted with the exact foot, the label pointed at "(ft)".
    UINumericField::SetGlobalUnitOfMeasureSystem("umsEnglish");
    width.Refresh();
    const std::uint16_t foot = UIUnitLabelPool::GetLabelObjectId("ft");
    ASSERT_NE(foot, metre);
    const std::uint32_t footDecimals = width.GetNumericValue().GetDecimals();
    // 12.5 / 0.3048 is about 41.01 ft. Decimals and scale are expected only if they differ from
    // the metric ones, since a field sends just what changed; the offset stays 0 and is not
    // repeated.
    std::vector<Bytes> expected = {StringValue(foot, "(ft)"), Attribute(5101, 6, foot),
                                   Numeric(5100, raw(12.5 / 0.3048, footDecimals))};
    if (footDecimals != metreDecimals) {
        expected.push_back(Attribute(5100, 9, footDecimals));
        expected.push_back(Attribute(5100, 8, scale(footDecimals)));
    }
    EXPECT_EQ(Commands(terminal.Sent()), expected);
    double metres = 0.0;
    // The answer comes from the value as it was given and not from the rounded number shown: 41.0
    // ft would turn back into 12.4968 m and miss the tolerance.
    EXPECT_TRUE(width.GetValueInUnit("m", metres));
    EXPECT_NEAR(metres, 12.5, 1e-9);

    // A change of language: the refused characters and the label again.
    UINumericField::SetGlobalLanguage("");  // ignored
    UINumericField::SetGlobalUnitOfMeasureSystem("umsNowhere");  // ignored
    EXPECT_EQ(UINumericField::GetGlobalLanguage(), "en");
    EXPECT_EQ(UIGetGlobalUnitOfMeasureSystem(), "umsEnglish");
    UINumericField::SetGlobalLanguage("ru");
    width.Refresh();
    EXPECT_EQ(Commands(terminal.Sent()), (std::vector<Bytes>{StringValue(4112, UIStringInputField::RefusedCharacters("ru")),
                                                             Attribute(5101, 6, foot)}));
    // An empty label answers 0, which differs from the 0xFFFF that the check on the metre label
    // guards against.
    EXPECT_EQ(UIUnitLabelPool::GetLabelObjectId(""), 0);
}

TEST_F(NumericFields, MilesComeFromTheExactMile)
{
    UINumberField speed(5110, 5111);
    // 16.09344 km/h is ten times 1.609344, the exact mile in kilometres, so the shown number has
    // to be exactly 10.
    speed.SetValue(kGroundSpeed, "km1hr-1", 16.09344);
    terminal.Sent();
    UINumericField::SetGlobalUnitOfMeasureSystem("umsEnglish");
    speed.Refresh();
    const std::uint32_t decimals = speed.GetNumericValue().GetDecimals();
    const std::uint32_t tenMiles = Raw(10.0, decimals);
    EXPECT_EQ(speed.GetNumericValue().GetRawValue(), tenMiles);
    const std::string label = speed.GetDisplayedUnitOfMeasure()->GetLabel();
    const std::vector<Bytes> sent = Commands(terminal.Sent());
    // The label's text is the first command after the change of system, in parentheses. The label
    // itself is read from the field because it comes from the catalogue.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0], StringValue(UIUnitLabelPool::GetLabelObjectId(label), "(" + label + ")"));
}

TEST_F(NumericFields, AUnitInputFieldSendsItsRangeAndTakesTheOperatorsNumber)
{
    UINumberInputField width(router, 5120, 5121);
    width.SetValue(kImplementWidth, "m", 12.5);
    const std::uint32_t decimals = width.GetNumericValue().GetDecimals();
    const std::uint32_t hundredMetres = Raw(100.0, decimals);
    std::vector<Bytes> sent = Commands(terminal.Sent());
    ASSERT_GE(sent.size(), 2u);
    // On the first value the range goes out after everything else, lower limit first. It is given
    // in the displayed unit, here 0 to 100 m.
    EXPECT_EQ(sent[sent.size() - 2], Attribute(5120, 7, 0));
    EXPECT_EQ(sent.back(), Attribute(5120, 8, hundredMetres));

    // The operator's number arrives raw, so 13 m has to be multiplied by the power of ten for the
    // field's decimals. Nothing is sent back, because the terminal shows the entry already.
    Deliver(router, NumberChange(5120, 13 * kPowers[decimals]));
    EXPECT_TRUE(Commands(terminal.Sent()).empty());
    double metres = 0.0;
    EXPECT_TRUE(width.GetValueInUnit("m", metres));
    EXPECT_NEAR(metres, 13.0, 1e-9);
    EXPECT_EQ(width.GetDomainTag(), kImplementWidth);

    // The range in feet once the operator's system is English.
    UINumericField::SetGlobalUnitOfMeasureSystem("umsEnglish");
    width.Refresh();
    const std::uint32_t footDecimals = width.GetNumericValue().GetDecimals();
    sent = Commands(terminal.Sent());
    ASSERT_FALSE(sent.empty());
    // 100 m is about 328.08 ft, yet the upper limit expected is 330, so the range for feet is not
    // the bare conversion of the metric one.
    EXPECT_EQ(sent.back(), Attribute(5120, 8, Raw(330.0, footDecimals)));
}

// At the start the display services set the unit system before the
// language: a value given in between cannot be shown, and must not keep the
// field from showing its unit once the language is known, at the next value
// or at the refresh the language's arrival brings.
TEST_F(NumericFields, AValueGivenBeforeTheLanguageIsShownWithItsUnitOnceTheLanguageIsKnown)
{
    testsupport::AssertionRecorder recorder;
    // Looked up while the language is still set, so the id is known before the loop empties the
    // language.
    const std::uint16_t metre = UIUnitLabelPool::GetLabelObjectId("m");
    terminal.Sent();
    // Looks for a command anywhere in the batch, because two fields send here and the order
    // between them is not what is tested.
    const auto has = [](const std::vector<Bytes>& sent, const Bytes& command) {
        return std::find(sent.begin(), sent.end(), command) != sent.end();
    };
    for (bool refresh : {false, true}) {
        SCOPED_TRACE(refresh ? "refreshed" : "set again");
        // Empties the language for real, whereas UINumericField::SetGlobalLanguage ignores an
        // empty one. The fields are built anew in each round, so nothing they remember carries
        // over from the first round.
        UISetGlobalLanguage("");
        UINumberField output(5140, 5141);
        UINumberInputField input(router, 5142, 5143);
        output.SetValue(kImplementWidth, "m", 12.5);
        input.SetValue(kImplementWidth, "m", 12.5);
        EXPECT_TRUE(recorder.Saw("false == GlobalLanguage.empty()"));
        // The value is held back completely: neither number nor label goes out while the language
        // is unknown.
        EXPECT_TRUE(Commands(terminal.Sent()).empty());

        UISetGlobalLanguage("en");
        if (refresh) {
            output.Refresh();
            input.Refresh();
        } else {
            output.SetValue(kImplementWidth, "m", 12.5);
            input.SetValue(kImplementWidth, "m", 12.5);
        }
        const std::vector<Bytes> sent = Commands(terminal.Sent());
        const std::uint32_t decimals = output.GetNumericValue().GetDecimals();
        EXPECT_TRUE(has(sent, Attribute(5141, 6, metre)));
        EXPECT_TRUE(has(sent, Numeric(5140, Raw(12.5, decimals))));
        EXPECT_TRUE(has(sent, Attribute(5143, 6, metre)));
        // The upper limit counts as well as number and label: without it the terminal would not
        // know the range it may accept.
        EXPECT_TRUE(has(sent, Attribute(5142, 8, Raw(100.0, input.GetNumericValue().GetDecimals()))))
            << "the input field's range";
    }
}

// The display services task writes the unit system while the user
// interface task is drawing a value in the old one: the field has shown the
// old system, and the refresh that follows the write must convert to the new
// one and point the label at its unit, for output and input fields alike.
TEST_F(NumericFields, AUnitSystemWrittenWhileAValueIsDrawnIsFollowedAtTheNextRefresh)
{
    // Asking for both labels now gets their texts sent ahead of the batches examined in the loop.
    const std::uint16_t foot = UIUnitLabelPool::GetLabelObjectId("ft");
    const std::uint16_t metre = UIUnitLabelPool::GetLabelObjectId("m");
    terminal.Sent();
    const auto has = [](const std::vector<Bytes>& sent, const Bytes& command) {
        return std::find(sent.begin(), sent.end(), command) != sent.end();
    };
    UINumberField output(5150, 5151);
    UINumberInputField input(router, 5152, 5153);
    for (UINumericField* field : std::initializer_list<UINumericField*>{&output, &input}) {
        SCOPED_TRACE(field == &output ? "output" : "input");
        // The round before ended with the English system, so metric is set again before each field
        // is drawn.
        UISetGlobalUnitOfMeasureSystem("umsMetric");
        // The change runs inside SetValue, at the first message it sends, when the field has
        // already chosen the metric unit. This reproduces the other task's write in one thread and
        // at a fixed moment.
        terminal.BeforeNextSend([] { UISetGlobalUnitOfMeasureSystem("umsEnglish"); });
        field->SetValue(kImplementWidth, "m", 12.5);
        const std::uint16_t label = field->GetUnitLabelObjectId();
        // The drawing is finished in the old system, so the label points at metres although the
        // global setting is English by now.
        EXPECT_TRUE(has(Commands(terminal.Sent()), Attribute(label, 6, metre)));
        ASSERT_EQ(UIGetGlobalUnitOfMeasureSystem(), "umsEnglish");

        // No value is given again here. The refresh has to notice that the system shown differs
        // from the global one and convert the 12.5 m it holds.
        field->Refresh();
        const std::vector<Bytes> sent = Commands(terminal.Sent());
        EXPECT_TRUE(has(sent, Attribute(label, 6, foot))) << "the label still says metres";
        ASSERT_NE(field->GetDisplayedUnitOfMeasure(), nullptr);
        EXPECT_EQ(field->GetDisplayedUnitOfMeasure()->GetLabel(), "ft");
        const std::uint32_t decimals = field->GetNumericValue().GetDecimals();
        EXPECT_TRUE(has(sent, Numeric(field->GetObjectId(), Raw(12.5 / 0.3048, decimals))));
    }
}

TEST_F(NumericFields, UsingAFieldWithoutUnitsOrAValidNumberIsReported)
{
    // The recorder collects the failed assertions so that the test can look for their text. Input
    // and output field report an invalid number with different expressions, "value" and "Value".
    testsupport::AssertionRecorder recorder;
    UINumberInputField input(router, 5130, 5131);
    input.SetValue(VariableNumber());
    EXPECT_TRUE(recorder.Saw("value.IsValid()"));

    UINumberField output(5132, 5133);
    output.SetValue(VariableNumber());
    EXPECT_TRUE(recorder.Saw("Value.IsValid()"));

    // Language and unit system are emptied one after the other, with the language restored in
    // between, so that each check is reached by itself.
    UISetGlobalLanguage("");
    output.SetValue(kImplementWidth, "m", 1.0);
    EXPECT_TRUE(recorder.Saw("false == GlobalLanguage.empty()"));
    UISetGlobalLanguage("en");
    UISetGlobalUnitOfMeasureSystem("");
    output.SetValue(kImplementWidth, "m", 1.0);
    EXPECT_TRUE(recorder.Saw("NULL != GlobalUnitofMeasureSystem"));
    // None of the refused values led to a command: a field that reports a wrong use leaves the
    // terminal as it was.
    EXPECT_TRUE(Commands(terminal.Sent()).empty());
}

} // namespace
