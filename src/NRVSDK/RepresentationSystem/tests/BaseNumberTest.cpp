#include "RepresentationSystem/BaseNumber.hpp"

#include "RepTestSupport.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"
#include "UnitSystem/UnitSystemManager.hpp"
#include "UnitSystem/UnitType.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

using reptest::U;

namespace {

BaseNumber Number(double value, const char* unit)
{
    BaseNumber number;
    EXPECT_EQ(number.SetValue(value, U(unit)), SC_SUCCESS) << unit;
    return number;
}

} // namespace

TEST(BaseNumber, NewNumberIsEmptyAndItsGettersReport)
{
    BaseNumber number;
    EXPECT_FALSE(number.IsValid());
    AssertionRecorder recorder;
    EXPECT_EQ(number.GetTargetValue(), 0.0);
    EXPECT_TRUE(recorder.Saw("IsValid()"));
}

TEST(BaseNumber, ComparisonsAroundTheTolerance)
{
    struct Case {
        double a;
        const char* unitA;
        double b;
        const char* unitB;
        bool equal, less, greaterOrEqual, lessOrEqual;
    };
    const Case cases[] = {
        {1.0, "m", 1.0 + 5e-9, "m", true, true, false, true},
        {1.0, "m", 1.0 + 2e-8, "m", false, true, false, true},
        {1.0, "m", 1.0 - 2e-8, "m", false, false, true, false},
        {1.0, "m", 1.0, "m", true, false, true, true},
        // In the first number's unit: 100.0000005 cm is 5e-9 m away, 100.000002 cm 2e-8 m.
        {1.0, "m", 100.0000005, "cm", true, true, false, true},
        {1.0, "m", 100.000002, "cm", false, true, false, true},
        // The same pair the other way round is 5e-7 cm apart: not equal in centimetres.
        {100.0000005, "cm", 1.0, "m", false, false, true, false},
        {1.0, "km", 1000.0, "m", true, false, true, true},
        // Different unit types cannot convert: the raw values are compared.
        {5.0, "m", 3.0, "sec", false, false, true, false},
        {2.0, "m", 3.0, "sec", false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + c.unitA + " vs " + std::to_string(c.b) + c.unitB);
        const BaseNumber a = Number(c.a, c.unitA);
        const BaseNumber b = Number(c.b, c.unitB);
        bool result = !c.equal;
        EXPECT_EQ(a.IsEqual(b, &result), SC_SUCCESS);
        EXPECT_EQ(result, c.equal);
        result = !c.less;
        EXPECT_EQ(a.IsLessThan(b, &result), SC_SUCCESS);
        EXPECT_EQ(result, c.less);
        result = !c.greaterOrEqual;
        EXPECT_EQ(a.IsGreaterThanOrEqual(b, &result), SC_SUCCESS);
        EXPECT_EQ(result, c.greaterOrEqual);
        result = !c.lessOrEqual;
        EXPECT_EQ(a.IsLessThanOrEqual(b, &result), SC_SUCCESS);
        EXPECT_EQ(result, c.lessOrEqual);
        // The second number is compared as a copy.
        EXPECT_EQ(b.GetTargetUnitOfMeasure(), nullptr);
        EXPECT_EQ(b.GetSourceValue(), c.b);
    }
}

TEST(BaseNumber, ComparisonWithoutResultPlaceIsRefused)
{
    AssertionRecorder recorder;
    EXPECT_EQ(Number(1, "m").IsEqual(Number(1, "m"), nullptr), SC_PARAMETER_ERROR);
    EXPECT_TRUE(recorder.Saw("NULL != comparisionStatus"));
}

TEST(BaseNumber, TargetUnitFollowsTheValueWhileOfTheSameType)
{
    BaseNumber number = Number(5, "m");
    EXPECT_EQ(number.GetTargetUnitOfMeasure(), nullptr);
    EXPECT_EQ(number.GetTargetValue(), 5.0);

    ASSERT_EQ(number.SetTargetUnitOfMeasure(U("cm")), SC_SUCCESS);
    EXPECT_DOUBLE_EQ(number.GetTargetValue(), 500.0);
    ASSERT_EQ(number.SetValue(7, U("km")), SC_SUCCESS);
    EXPECT_EQ(number.GetTargetUnitOfMeasure(), U("cm"));
    EXPECT_DOUBLE_EQ(number.GetTargetValue(), 700000.0);

    // Another unit type drops the target.
    ASSERT_EQ(number.SetValue(7, U("sec")), SC_SUCCESS);
    EXPECT_EQ(number.GetTargetUnitOfMeasure(), nullptr);
    EXPECT_EQ(number.GetTargetValue(), 7.0);

    ASSERT_EQ(number.SetValue(2, U("m")), SC_SUCCESS);
    ASSERT_EQ(number.SetTargetUnitOfMeasure(U("ft")), SC_SUCCESS);
    EXPECT_NEAR(number.GetTargetValue(), 2 / 0.3048, 1e-12);
    ASSERT_EQ(number.SetTargetUnitOfMeasure(nullptr), SC_SUCCESS);
    EXPECT_EQ(number.GetTargetUnitOfMeasure(), nullptr);
    EXPECT_EQ(number.GetTargetValue(), 2.0);
}

TEST(BaseNumber, TargetOfAnotherTypeIsRefusedAndCleared)
{
    BaseNumber number = Number(3, "m");
    ASSERT_EQ(number.SetTargetUnitOfMeasure(U("ft")), SC_SUCCESS);
    EXPECT_EQ(number.SetTargetUnitOfMeasure(U("sec")), SC_PARAMETER_ERROR);
    EXPECT_EQ(number.GetTargetUnitOfMeasure(), nullptr);
    EXPECT_EQ(number.GetSourceValue(), 3.0);
    EXPECT_EQ(number.GetTargetValue(), 3.0);
}

TEST(BaseNumber, UnitsByDomainId)
{
    BaseNumber number;
    ASSERT_EQ(number.SetValueWithUnitId(2.5, "km"), SC_SUCCESS);
    EXPECT_EQ(number.GetSourceUnitOfMeasure(), U("km"));

    EXPECT_EQ(number.SetValueWithUnitId(9, "furlong"), SC_PARAMETER_ERROR);
    EXPECT_EQ(number.GetSourceValue(), 2.5);
    EXPECT_EQ(number.GetSourceUnitOfMeasure(), U("km"));

    double out = -1;
    EXPECT_EQ(number.GetValueInUnit(&out, "m"), SC_SUCCESS);
    EXPECT_DOUBLE_EQ(out, 2500.0);
    EXPECT_EQ(number.GetTargetUnitOfMeasure(), nullptr);
    // An unknown id gives the value in the source unit.
    EXPECT_EQ(number.GetValueInUnit(&out, "furlong"), SC_SUCCESS);
    EXPECT_EQ(out, 2.5);
    out = -1;
    EXPECT_EQ(number.GetValueInUnit(&out, "sec"), SC_PARAMETER_ERROR);
    EXPECT_EQ(out, -1);

    ASSERT_EQ(number.SetTargetUnitOfMeasureById("mi"), SC_SUCCESS);
    EXPECT_EQ(number.GetTargetUnitOfMeasure(), U("mi"));
    EXPECT_EQ(number.SetTargetUnitOfMeasureById("furlong"), SC_SUCCESS);
    EXPECT_EQ(number.GetTargetUnitOfMeasure(), nullptr);

    // Composite ids are composed on first use.
    ASSERT_EQ(number.SetValueWithUnitId(36, "km1hr-1"), SC_SUCCESS);
    EXPECT_EQ(number.GetValueInUnit(&out, "m1sec-1"), SC_SUCCESS);
    EXPECT_NEAR(out, 10.0, 1e-12);
}

TEST(BaseNumber, AddAndSubtractConvertTheSecondNumber)
{
    BaseNumber number = Number(1, "m");
    ASSERT_EQ(number.SetTargetUnitOfMeasure(U("cm")), SC_SUCCESS);
    ASSERT_EQ(number.Add(Number(50, "cm")), SC_SUCCESS);
    EXPECT_DOUBLE_EQ(number.GetSourceValue(), 1.5);
    EXPECT_EQ(number.GetSourceUnitOfMeasure(), U("m"));
    EXPECT_DOUBLE_EQ(number.GetTargetValue(), 150.0);

    ASSERT_EQ(number.Subtract(Number(2, "km")), SC_SUCCESS);
    EXPECT_DOUBLE_EQ(number.GetSourceValue(), -1998.5);
    EXPECT_DOUBLE_EQ(number.GetTargetValue(), -199850.0);

    EXPECT_EQ(number.Add(Number(1, "sec")), SC_PARAMETER_ERROR);
    EXPECT_EQ(number.Subtract(Number(1, "sec")), SC_PARAMETER_ERROR);
    EXPECT_DOUBLE_EQ(number.GetSourceValue(), -1998.5);
    EXPECT_DOUBLE_EQ(number.GetTargetValue(), -199850.0);
}

TEST(BaseNumber, ProductsAndQuotientsCarryACompositeUnit)
{
    BaseNumber area;
    ASSERT_EQ(Number(2, "m").Multiply(Number(300, "cm"), &area, false), SC_SUCCESS);
    ASSERT_TRUE(area.IsValid());
    EXPECT_EQ(area.GetSourceUnitOfMeasure()->GetUnitType(), reptest::Units()->FindUnitType("utArea"));
    double squareMetres = 0;
    ASSERT_EQ(area.GetValueInUnit(&squareMetres, "m2"), SC_SUCCESS);
    EXPECT_NEAR(squareMetres, 6.0, 1e-9);

    BaseNumber speed;
    ASSERT_EQ(Number(10, "km").Divide(Number(2, "hr"), &speed, false), SC_SUCCESS);
    EXPECT_EQ(speed.GetSourceUnitOfMeasure()->GetUnitType(), reptest::Units()->FindUnitType("utSpeed"));
    double kmh = 0;
    ASSERT_EQ(speed.GetValueInUnit(&kmh, "km1hr-1"), SC_SUCCESS);
    EXPECT_NEAR(kmh, 5.0, 1e-9);

    BaseNumber untouched;
    EXPECT_EQ(Number(10, "km").Divide(Number(0, "hr"), &untouched, false), SC_PARAMETER_ERROR);
    EXPECT_FALSE(untouched.IsValid());
}

TEST(BaseNumber, TextIsTheDisplayValueAndLabel)
{
    std::string text = "w=";
    Number(12.5, "m").ToString(text);
    EXPECT_EQ(text, "w=12.500000m");

    // Formatted with rounding to nearest although the thread rounds toward zero.
    text.clear();
    Number(2.0000005, "m").ToString(text);
    EXPECT_EQ(text, "2.000001m");

    BaseNumber shown = Number(1, "m");
    ASSERT_EQ(shown.SetTargetUnitOfMeasure(U("cm")), SC_SUCCESS);
    text.clear();
    shown.ToString(text);
    EXPECT_EQ(text, "100.000000cm");

    // Too long for fixed notation: still a whole number text, no overflow.
    for (double huge : {1e24, -1e23, 1e300, -1e300}) {
        text.clear();
        Number(huge, "m").ToString(text);
        EXPECT_LE(text.size() - 1, 31u) << text;
        EXPECT_EQ(text.back(), 'm') << text;
        EXPECT_NEAR(std::stod(text.substr(0, text.size() - 1)) / huge, 1.0, 1e-5) << text;
    }
}
