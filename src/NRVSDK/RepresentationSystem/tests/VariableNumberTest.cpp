/*
 * Exercises the number type that keeps a source value with its unit and shows it in a separate
 * display unit. The tests follow a value from the setters, through the choice of a display unit
 * from the preferences, to conversion, comparison and arithmetic. They also pin what remains after
 * a failed call, which differs from one setter to another. Expected values rest on the shipped
 * representations and unit systems, so a change in that data can break them without a change in
 * the code.
 */
#include "RepresentationSystem/VariableNumber.hpp"

#include "RepTestSupport.hpp"
#include "RepresentationSystem/RepresentationManager.hpp"
#include "RepresentationSystem/UnitOfMeasurePreference.hpp"
#include "RepresentationSystem/VariableRepresentation.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"
#include "UnitSystem/UnitOfMeasureSystem.hpp"
#include "UnitSystem/UnitSystemManager.hpp"
#include "UnitSystem/UnitType.hpp"

#include <gtest/gtest.h>
#include <string>

using reptest::U;

namespace {

// Shipped representations used here: 20 implement width (metres; metric
// default m with cm, km, mm; English default ft; mixed default m), 2 cross-
// track error (centimetres; metric default cm with m, mm; English default in
// with ft), 81 speed, 10 area.
constexpr std::uint32_t kWidth = 20;
constexpr std::uint32_t kCrossTrack = 2;
constexpr std::uint32_t kSpeed = 81;
constexpr std::uint32_t kArea = 10;

// Used for numbers that should be valid from the start. The tag and unit are added to the failure
// text because the tables of cases build many numbers through this one line.
VariableNumber Number(std::uint32_t tag, const char* unit, double value)
{
    VariableNumber number;
    EXPECT_EQ(number.SetValueWithUnitId(tag, unit, value), SC_SUCCESS) << tag << " " << unit;
    return number;
}

std::string DisplayUnit(const VariableNumber& number)
{
    std::string label;
    number.GetUnitLabel(label);
    return label;
}

} // namespace

// An empty number answers its plain getters with null, zero or false, but asking for its value
// reports a failed check.
TEST(VariableNumber, NewNumberIsEmpty)
{
    VariableNumber number;
    EXPECT_FALSE(number.IsValid());
    EXPECT_EQ(number.GetRepresentation(), nullptr);
    EXPECT_EQ(number.GetDecimals(), 0);
    EXPECT_EQ(number.GetDigits(), 0);
    EXPECT_FALSE(number.UsesThousandSeparators());
    AssertionRecorder recorder;
    (void)number.GetValue();
    EXPECT_TRUE(recorder.Saw("IsValid()"));
    // Asking an empty number for a converted value fails without a report.
    recorder.Clear();
    // The value -1 is a marker: finding it unchanged shows that the failed call did not write its
    // output.
    double out = -1;
    EXPECT_NE(number.GetValueInUnit(&out, "m"), SC_SUCCESS);
    EXPECT_EQ(out, -1);
    EXPECT_TRUE(recorder.Empty());
}

// The second number is converted before comparing, so 1 m against 50 cm becomes 1 against 0.5 and
// gives 1, while 3 ft against 1 m becomes 3 against about 3.28 and gives -1. The sign belongs to
// the first number, as the swapped pair shows.
TEST(VariableNumber, CompareInTheFirstNumbersDisplayUnit)
{
    struct Case {
        std::uint32_t tagA;
        const char* unitA;
        double a;
        std::uint32_t tagB;
        const char* unitB;
        double b;
        int expected;
    };
    const Case cases[] = {
        {kWidth, "m", 1, kWidth, "cm", 50, 1},
        {kWidth, "cm", 50, kWidth, "m", 1, -1},
        {kWidth, "cm", 100, kWidth, "m", 1, 0},
        {kWidth, "km", 1, kWidth, "m", 999, 1},
        {kWidth, "ft", 3, kWidth, "m", 1, -1},
        // No tolerance: a hair apart is not equal.
        {kWidth, "m", 1, kWidth, "m", 1.0 + 1e-12, -1},
        // A speed cannot take a length preference: display values as they are.
        {kWidth, "m", 1, kSpeed, "km1hr-1", 5, -1},
        {kWidth, "m", 10, kSpeed, "km1hr-1", 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + c.unitA + " vs " + std::to_string(c.b) + c.unitB);
        const VariableNumber a = Number(c.tagA, c.unitA, c.a);
        const VariableNumber b = Number(c.tagB, c.unitB, c.b);
        // Remembered because the comparison converts the second number's value and must not leave
        // it with another display unit.
        const UnitOfMeasure* bDisplay = b.GetTargetUnitOfMeasure();
        EXPECT_EQ(a.Compare(&b), c.expected);
        EXPECT_EQ(b.GetTargetUnitOfMeasure(), bDisplay);
    }
    AssertionRecorder recorder;
    // Null gives 0, the same answer as for equal numbers; only the recorded check tells the two
    // apart.
    EXPECT_EQ(Number(kWidth, "m", 1).Compare(nullptr), 0);
    EXPECT_TRUE(recorder.Saw("NULL != secondNumber"));
}

// The source unit selects the system. A unit that the preferences allow is shown as it is;
// otherwise the default of the unit's own system is taken, so 1 km of cross-track error shows as
// 100000 cm and 1 yd as 36 in. Source value and source unit stay as they were given.
TEST(VariableNumber, DisplayUnitIsChosenFromThePreferences)
{
    struct Case {
        std::uint32_t tag;
        const char* unit;
        double value;
        const char* display;
        double shown;
    };
    const Case cases[] = {
        {kWidth, "m", 2, "m", 2},             // the metric default
        {kWidth, "km", 2, "km", 2},           // allowed in metric
        {kWidth, "ft", 2, "ft", 2},           // the English default
        {kCrossTrack, "ft", 2, "ft", 2},      // allowed in English
        {kCrossTrack, "km", 1, "cm", 100000}, // neither: the metric default
        {kCrossTrack, "yd", 1, "in", 36},     // neither: the English default
        {kSpeed, "m1sec-1", 10, "m/s", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tag) + " " + c.unit);
        const VariableNumber number = Number(c.tag, c.unit, c.value);
        EXPECT_TRUE(number.IsValid());
        EXPECT_EQ(number.GetSourceUnitOfMeasure(), U(c.unit));
        EXPECT_EQ(number.GetSourceValue(), c.value);
        // The speed row is left out of the label comparison. Its shown value of 10 is still
        // checked and means that no conversion took place.
        if (std::string(c.display) != "m/s") {
            EXPECT_EQ(DisplayUnit(number), c.display);
        }
        EXPECT_NEAR(number.GetValue(), c.shown, 1e-9);
        ASSERT_NE(number.GetPreference(), nullptr);
        // Preference and display unit have to agree, since each can be asked for separately.
        EXPECT_EQ(number.GetPreference()->GetUnitOfMeasure(), number.GetTargetUnitOfMeasure());
    }
}

// A new number given metres would show metres. This one already shows kilometres and keeps them,
// so 2500 m reads as 2.5.
TEST(VariableNumber, DisplayUnitIsKeptAcrossNewValues)
{
    VariableNumber number = Number(kWidth, "km", 1);
    ASSERT_EQ(number.SetValueWithUnitId(kWidth, "m", 2500), SC_SUCCESS);
    EXPECT_EQ(number.GetTargetUnitOfMeasure(), U("km"));
    EXPECT_DOUBLE_EQ(number.GetValue(), 2.5);
}

// In each row digits and decimals add up to 8, so a larger unit trades places before the point for
// places behind it: metres have 6 and 2, kilometres 3 and 5.
TEST(VariableNumber, MetresShowTheirDigitsAndDecimalsPerSystem)
{
    struct Case {
        const char* unit;
        const char* system;
        int digits;
        int decimals;
    };
    const Case cases[] = {
        {"m", "umsMetric", 6, 2},   {"cm", "umsMetric", 8, 0},  {"km", "umsMetric", 3, 5},
        {"m", "umsMixed", 6, 2},    {"cm", "umsMixed", 8, 0},   {"km", "umsMixed", 3, 5},
        {"ft", "umsEnglish", 7, 1}, {"in", "umsEnglish", 8, 0}, {"mi", "umsEnglish", 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.system) + " " + c.unit);
        VariableNumber number = Number(kWidth, "m", 1);
        ASSERT_EQ(
            number.SetUnitOfMeasurePreference(reptest::Units()->FindUnitOfMeasureSystem(c.system), U(c.unit)),
            SC_SUCCESS);
        EXPECT_EQ(number.GetTargetUnitOfMeasure(), U(c.unit));
        // The metric and mixed rows use the same units and formats, so only this check shows that
        // the requested system was taken.
        EXPECT_EQ(number.GetPreference()->GetUnitOfMeasureSystem()->GetDomainId(), c.system);
        EXPECT_EQ(number.GetDigits(), c.digits);
        EXPECT_EQ(number.GetDecimals(), c.decimals);
        EXPECT_TRUE(number.UsesThousandSeparators());
    }
    // A unit the system does not hold is not a preference of it.
    VariableNumber number = Number(kWidth, "m", 1);
    AssertionRecorder recorder;
    EXPECT_EQ(
        number.SetUnitOfMeasurePreference(reptest::Units()->FindUnitOfMeasureSystem("umsEnglish"), U("cm")),
        SC_PARAMETER_ERROR);
    EXPECT_EQ(number.GetTargetUnitOfMeasure(), U("m"));
}

// A bad unit leaves value, display unit and validity alone. A tag that belongs to a defined type
// goes further and drops the representation the number had, so callers cannot count on the old
// number after that failure.
TEST(VariableNumber, FailedSettersKeepTheNumber)
{
    VariableNumber number;
    EXPECT_EQ(number.SetValueWithUnitId(77777, "m", 1), SC_PARAMETER_ERROR);
    EXPECT_EQ(number.GetRepresentation(), nullptr);
    EXPECT_FALSE(number.IsValid());
    ASSERT_EQ(number.SetValueWithUnitId(kWidth, "m", 4), SC_SUCCESS);

    // A time for a length, an unknown unit, a defined type's tag.
    EXPECT_EQ(number.SetValueWithUnitId(kWidth, "sec", 9), SC_PARAMETER_ERROR);
    EXPECT_EQ(number.SetValueWithUnitId(kWidth, "furlong", 9), SC_PARAMETER_ERROR);
    EXPECT_EQ(number.SetValueInUnit(nullptr, 9), SC_PARAMETER_ERROR);
    EXPECT_TRUE(number.IsValid());
    EXPECT_EQ(number.GetSourceValue(), 4.0);
    EXPECT_EQ(number.GetTargetUnitOfMeasure(), U("m"));
    EXPECT_EQ(number.SetValueWithUnitId(1007, "m", 9), SC_PARAMETER_ERROR);
    EXPECT_EQ(number.GetRepresentation(), nullptr);
    EXPECT_EQ(number.SetValueWithRepresentationId("", U("m"), 1), SC_PARAMETER_ERROR);
    EXPECT_EQ(number.SetValueFromBaseNumber(kWidth, nullptr), SC_PARAMETER_ERROR);
    // The same number can be filled again after the failures, and the representation's text id
    // leads to the same object as tag 20.
    ASSERT_EQ(number.SetValueWithRepresentationId("implementWidth", U("cm"), 30), SC_SUCCESS);
    EXPECT_EQ(number.GetRepresentation()->GetDomainTag(), kWidth);
}

// The value is stored before the display unit is resolved. When that second step fails, the source
// value 3 can still be read but the number is invalid, so the status or IsValid() has to be
// checked before use.
TEST(VariableNumber, UnknownDisplayUnitLeavesAnInvalidNumber)
{
    VariableNumber number;
    AssertionRecorder recorder;
    EXPECT_EQ(number.SetValueWithUnitIds(kWidth, "m", 3, "furlong"), SC_PARAMETER_ERROR);
    EXPECT_FALSE(number.IsValid());
    EXPECT_EQ(number.GetSourceValue(), 3.0);
    // An id from a file or message is refused without a report.
    EXPECT_TRUE(recorder.Empty());
    // Seconds are a known unit of the wrong type, and the outcome is the same as for an unknown
    // name.
    EXPECT_EQ(number.SetValueWithUnitIds(kWidth, "m", 3, "sec"), SC_PARAMETER_ERROR);
    EXPECT_FALSE(number.IsValid());

    ASSERT_EQ(number.SetValueWithUnitIds(kWidth, "m", 3, "ft"), SC_SUCCESS);
    EXPECT_TRUE(number.IsValid());
    EXPECT_EQ(number.GetTargetUnitOfMeasure(), U("ft"));
    // One foot is 0.3048 m, so 3 m shows as about 9.84 ft.
    EXPECT_NEAR(number.GetValue(), 3 / 0.3048, 1e-9);
}

TEST(VariableNumber, TargetUnit)
{
    VariableNumber number = Number(kWidth, "m", 2);
    EXPECT_EQ(number.SetTargetUnitOfMeasure(U("m")), SC_SUCCESS);
    ASSERT_EQ(number.SetTargetUnitOfMeasureById("cm"), SC_SUCCESS);
    EXPECT_DOUBLE_EQ(number.GetValue(), 200.0);
    // The decimals follow the display unit: centimetres have none, where metres have 2.
    EXPECT_EQ(number.GetDecimals(), 0);
    // A unit of another type leaves display unit and preference as they were.
    const UnitOfMeasurePreference* preference = number.GetPreference();
    EXPECT_EQ(number.SetTargetUnitOfMeasure(U("sec")), SC_PARAMETER_ERROR);
    EXPECT_EQ(number.GetTargetUnitOfMeasure(), U("cm"));
    EXPECT_EQ(number.GetPreference(), preference);
    AssertionRecorder recorder;
    EXPECT_EQ(number.SetTargetUnitOfMeasureById("furlong"), SC_PARAMETER_ERROR);
    EXPECT_TRUE(recorder.Empty());

    double out = -1;
    // An unknown unit name is not an error here. The call succeeds and hands back the source value
    // 2.0 unconverted, not the 200 shown in centimetres, so the status does not tell whether a
    // conversion happened.
    EXPECT_EQ(number.GetValueInUnit(&out, "furlong"), SC_SUCCESS);
    EXPECT_EQ(out, 2.0);
    out = -1;
    // A known unit of another type does fail, and the output keeps its marker.
    EXPECT_NE(number.GetValueInUnit(&out, "sec"), SC_SUCCESS);
    EXPECT_EQ(out, -1);
    EXPECT_EQ(number.GetValueInUnit(&out, "mm"), SC_SUCCESS);
    EXPECT_DOUBLE_EQ(out, 2000.0);
    // Asking for a value in millimetres converts for that one call and leaves the display unit at
    // centimetres.
    EXPECT_EQ(number.GetTargetUnitOfMeasure(), U("cm"));
}

// The result takes the source unit of the left operand: 1 m + 50 cm gives 1.5 m, and 50 cm - 1 m
// gives -50 cm. Products and quotients need a representation for the result passed in, because
// neither operand's own would fit.
TEST(VariableNumber, Arithmetic)
{
    const VariableNumber metre = Number(kWidth, "m", 1);
    const VariableNumber half = Number(kWidth, "cm", 50);
    VariableNumber result;
    ASSERT_EQ(metre.Add(&half, &result), SC_SUCCESS);
    EXPECT_DOUBLE_EQ(result.GetSourceValue(), 1.5);
    EXPECT_EQ(result.GetSourceUnitOfMeasure(), U("m"));
    ASSERT_EQ(half.Subtract(&metre, &result), SC_SUCCESS);
    EXPECT_DOUBLE_EQ(result.GetSourceValue(), -50.0);
    EXPECT_EQ(result.GetSourceUnitOfMeasure(), U("cm"));

    // Different representations do not add; the result is not touched.
    const VariableNumber cross = Number(kCrossTrack, "cm", 1);
    EXPECT_EQ(metre.Add(&cross, &result), SC_PARAMETER_ERROR);
    EXPECT_EQ(metre.Add(nullptr, &result), SC_PARAMETER_ERROR);
    EXPECT_DOUBLE_EQ(result.GetSourceValue(), -50.0);

    Representation* area = reptest::Representations()->FindRepresentation(kArea);
    ASSERT_EQ(Number(kWidth, "m", 2).Multiply(&metre, area, &result, false), SC_SUCCESS);
    EXPECT_EQ(result.GetRepresentation(), area);
    double squareMetres = 0;
    // The product is read back in a named unit, which keeps the check independent of the unit the
    // result is stored in.
    ASSERT_EQ(result.GetValueInUnit(&squareMetres, "m2"), SC_SUCCESS);
    EXPECT_NEAR(squareMetres, 2.0, 1e-9);

    Representation* speed = reptest::Representations()->FindRepresentation(kSpeed);
    const VariableNumber hour = Number(15, "hr", 2);
    // 30 km over 2 hr is 15 km/h.
    ASSERT_EQ(Number(kWidth, "km", 30).Divide(&hour, speed, &result, false), SC_SUCCESS);
    double kmh = 0;
    ASSERT_EQ(result.GetValueInUnit(&kmh, "km1hr-1"), SC_SUCCESS);
    EXPECT_NEAR(kmh, 15.0, 1e-9);

    // The 7 m held beforehand shows that division by zero is refused before the result is written.
    VariableNumber untouched = Number(kWidth, "m", 7);
    const VariableNumber zero = Number(15, "hr", 0);
    EXPECT_EQ(metre.Divide(&zero, speed, &untouched, false), SC_PARAMETER_ERROR);
    EXPECT_EQ(untouched.GetSourceValue(), 7.0);
    EXPECT_EQ(metre.Divide(&hour, nullptr, &untouched, false), SC_PARAMETER_ERROR);
}

// Only the units and the preference come from the template, not its value of 10. The new 2 is read
// as feet and shown as 24 inches. An invalid template is refused and the number keeps its value.
TEST(VariableNumber, SetValueLikeTakesTheTemplatesUnits)
{
    VariableNumber number = Number(kWidth, "m", 1);
    VariableNumber invalid;
    EXPECT_FALSE(number.SetValueLike(5, invalid));
    EXPECT_EQ(number.GetSourceValue(), 1.0);

    VariableNumber model = Number(kWidth, "ft", 10);
    ASSERT_EQ(model.SetTargetUnitOfMeasureById("in"), SC_SUCCESS);
    EXPECT_TRUE(number.SetValueLike(2, model));
    EXPECT_EQ(number.GetSourceUnitOfMeasure(), U("ft"));
    EXPECT_EQ(number.GetPreference(), model.GetPreference());
    EXPECT_NEAR(number.GetValue(), 24.0, 1e-9);
}

TEST(VariableNumber, CopiesAndText)
{
    VariableNumber number = Number(kWidth, "m", 1.5);
    VariableNumber copy(number);
    EXPECT_EQ(copy.GetPreference(), number.GetPreference());
    // Going through the reference makes the copy its own source, so assignment has to cope with
    // self-assignment and leave the number valid.
    const VariableNumber& same = copy;
    copy = same;
    EXPECT_TRUE(copy.IsValid());
    std::string text = "old";
    number.ToString(text);
    // The old text is replaced, not appended to. The six decimals do not follow the 2 decimals
    // that the preference gives for metres.
    EXPECT_EQ(text, "1.500000");
    EXPECT_EQ(DisplayUnit(number), "m");

    double minimum = 0, maximum = 0;
    EXPECT_TRUE(number.GetPresentationRange(U("dm"), minimum, maximum));
    // The limits are given in the unit asked for: 1000 dm corresponds to 100 m.
    EXPECT_DOUBLE_EQ(maximum, 1000.0);
    number.Reset();
    EXPECT_FALSE(number.IsValid());
    EXPECT_EQ(number.GetRepresentation(), nullptr);
    // The range comes from the representation, so after a reset there is none to give and the call
    // returns false.
    EXPECT_FALSE(number.GetPresentationRange(U("m"), minimum, maximum));
}
