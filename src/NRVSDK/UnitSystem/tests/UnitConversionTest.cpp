#include "TestSupport/AssertionRecorder.hpp"
#include "SmallCatalogue.hpp"
#include "UnitSystem/UnitOfMeasureComposite.hpp"

#include <gtest/gtest.h>

namespace {

struct ConversionCase {
    const char* from;
    const char* to;
    double in;
    double out;
};

} // namespace

TEST(UnitConversion, ExactFactorsBothWays)
{
    SmallCatalogue c;
    const ConversionCase cases[] = {
        {"m", "ft", 10.0, 10.0 / 0.3048},
        {"ft", "m", 10.0, 3.048},
        {"mi", "km", 1.0, 1.609344},
        {"ac", "ha", 1.0, 0.40468564224},
        {"gal", "l", 1.0, 3.785411784},
        {"prcnt", "ratio", 50.0, 0.5},
        // Composite units convert factor by factor.
        {"km1hr-1", "m1sec-1", 36.0, 10.0},
        {"mi1hr-1", "km1hr-1", 1.0, 1.609344},
        {"gal1ac-1", "l1ha-1", 1.0, 3.785411784 / 0.40468564224},
        {"l1ha-1", "gal1ac-1", 3.785411784 / 0.40468564224, 1.0},
        // Powers convert once per power.
        {"[ft2]", "[m2]", 1.0, 0.09290304},
        {"[m2]", "[ft2]", 0.09290304, 1.0},
        // Across representations of one unit type (plain area and length squared).
        {"ha", "[m2]", 1.0, 10000.0},
        {"ac", "[ft2]", 1.0, 43560.0},
        {"[ft2]", "ac", 43560.0, 1.0},
        {"floz1[ft2]-1", "l1ha-1", 1.0, 0.0295735295625 / (0.09290304 / 10000.0)},
        {"l1[m2]-1", "l1ha-1", 1.0, 10000.0},
    };
    for (const auto& k : cases) {
        UnitOfMeasure* from = c.U(k.from);
        UnitOfMeasure* to = c.U(k.to);
        ASSERT_NE(from, nullptr) << k.from;
        ASSERT_NE(to, nullptr) << k.to;
        double out = -1.0;
        ASSERT_EQ(from->Convert(to, k.in, out), SC_SUCCESS) << k.from << " -> " << k.to;
        EXPECT_NEAR(out, k.out, std::fabs(k.out) * 1e-12) << k.from << " -> " << k.to;
    }
}

TEST(UnitConversion, OffsetsApplyAfterScalingAndBeforeDividing)
{
    SmallCatalogue c;
    double out = 0.0;
    ASSERT_EQ(c.U("F")->Convert(c.U("C"), 212.0, out), SC_SUCCESS);
    EXPECT_NEAR(out, 100.0, 1e-12);
    ASSERT_EQ(c.U("C")->Convert(c.U("F"), 100.0, out), SC_SUCCESS);
    EXPECT_NEAR(out, 212.0, 1e-12);
    ASSERT_EQ(c.U("F")->Convert(c.U("C"), -40.0, out), SC_SUCCESS);
    EXPECT_NEAR(out, -40.0, 1e-12);

    // Units whose scale and offset both differ: only "multiply, add, subtract,
    // divide" gives ((3 x 2) + 10 - 2) / 4 = 3.5.
    UnitRepresentation* rep = c.AddPlain("utTest", "test");
    UnitOfMeasure* a = c.Scalar(rep, "a", "a", "a", "a", 2.0, 10.0, c.metric);
    UnitOfMeasure* b = c.Scalar(rep, "b", "b", "b", "b", 4.0, 2.0, c.metric);
    ASSERT_EQ(a->Convert(b, 3.0, out), SC_SUCCESS);
    EXPECT_EQ(out, 3.5);
    ASSERT_EQ(b->Convert(a, 3.5, out), SC_SUCCESS);
    EXPECT_EQ(out, 3.0);

    UnitOfMeasure* k = c.Scalar(rep, "k", "k", "k", "k", 1.0, 273.15, c.metric);
    UnitOfMeasure* one = c.Scalar(rep, "one", "one", "one", "one", 1.0, 0.0, c.metric);
    ASSERT_EQ(k->Convert(one, 0.0, out), SC_SUCCESS);
    EXPECT_DOUBLE_EQ(out, 273.15);
    ASSERT_EQ(one->Convert(k, 273.15, out), SC_SUCCESS);
    EXPECT_DOUBLE_EQ(out, 0.0);
}

TEST(UnitConversion, IntoItself)
{
    SmallCatalogue c;
    double out = 0.0;
    EXPECT_EQ(c.U("ft")->Convert(c.U("ft"), 1.25, out), SC_SUCCESS);
    EXPECT_DOUBLE_EQ(out, 1.25);
    UnitOfMeasure* speed = c.U("km1hr-1");
    EXPECT_EQ(speed->Convert(speed, 0.1, out), SC_SUCCESS);
    EXPECT_EQ(out, 0.1);
}

TEST(UnitConversion, RefusedConversionsLeaveTheOutputAlone)
{
    SmallCatalogue c;
    struct Case {
        const char* from;
        const char* to;
    } cases[] = {{"m", "hr"}, {"km1hr-1", "m"}, {"m", "km1hr-1"}, {"[m2]", "l1ha-1"}};
    for (const auto& k : cases) {
        double out = 42.0;
        EXPECT_EQ(c.U(k.from)->Convert(c.U(k.to), 1.0, out), SC_PARAMETER_ERROR) << k.from << " -> " << k.to;
        EXPECT_EQ(out, 42.0);
    }
    double out = 42.0;
    EXPECT_EQ(c.U("m")->Convert(nullptr, 1.0, out), SC_PARAMETER_ERROR);
    EXPECT_EQ(c.U("km1hr-1")->Convert(nullptr, 1.0, out), SC_PARAMETER_ERROR);
    EXPECT_EQ(out, 42.0);
}

TEST(UnitConversion, TwoPlainRepresentationsOfOneTypeDoNotConvert)
{
    SmallCatalogue c;
    UnitRepresentation* other = c.AddPlain("utLength", "nautical");
    UnitOfMeasure* nmi =
        c.Scalar(other, "nmi", "nmi", "nautical mile", "nautical miles", 1852.0, 0.0, c.metric);
    double out = 0.0;
    EXPECT_EQ(nmi->Convert(c.U("m"), 1.0, out), SC_PARAMETER_ERROR);
    EXPECT_EQ(c.U("m")->Convert(nmi, 1.0, out), SC_PARAMETER_ERROR);
}

TEST(UnitConversion, CompositeIntoAScalarOfItsOwnRepresentationFails)
{
    SmallCatalogue c;
    UnitOfMeasure* speed = c.U("km1hr-1");
    auto* stray =
        new UnitOfMeasureScalar(&c.manager, speed->GetRepresentation(), "x", "x", "x", "x", 1.0, 0.0);
    ASSERT_TRUE(speed->GetRepresentation()->AddUnitOfMeasure(stray));
    double out = 0.0;
    EXPECT_EQ(speed->Convert(stray, 1.0, out), SC_FAIL);
}

TEST(ConvertComponents, PairsByPositionAndConvertsDivisorsInverse)
{
    SmallCatalogue c;
    using List = UnitOfMeasureComposite::ComponentList;
    double out = 0.0;
    // (K, +1)(H, -1) into (M, +1)(S, -1): K into M once, S into H once.
    List kmPerHr{{c.U("km"), 1.0}, {c.U("hr"), -1.0}};
    List mPerSec{{c.U("m"), 1.0}, {c.U("sec"), -1.0}};
    ASSERT_EQ(UnitOfMeasureComposite::ConvertComponents(kmPerHr, mPerSec, 36.0, out), SC_SUCCESS);
    EXPECT_NEAR(out, 10.0, 1e-12);

    // Exponent 2 converts twice, exponent -2 twice in the inverse direction.
    List ft2{{c.U("ft"), 2.0}};
    List m2{{c.U("m"), 2.0}};
    ASSERT_EQ(UnitOfMeasureComposite::ConvertComponents(ft2, m2, 1.0, out), SC_SUCCESS);
    EXPECT_NEAR(out, 0.09290304, 1e-15);
    List perFt2{{c.U("ft"), -2.0}};
    List perM2{{c.U("m"), -2.0}};
    ASSERT_EQ(UnitOfMeasureComposite::ConvertComponents(perFt2, perM2, 1.0, out), SC_SUCCESS);
    EXPECT_NEAR(out, 1.0 / 0.09290304, 1e-9);
}

TEST(ConvertComponents, MismatchedLists)
{
    SmallCatalogue c;
    using List = UnitOfMeasureComposite::ComponentList;
    double out = 7.0;
    List one{{c.U("m"), 1.0}};
    List two{{c.U("m"), 1.0}, {c.U("sec"), -1.0}};
    EXPECT_EQ(UnitOfMeasureComposite::ConvertComponents(one, two, 1.0, out), SC_PARAMETER_ERROR);
    EXPECT_EQ(UnitOfMeasureComposite::ConvertComponents(List{}, List{}, 1.0, out), SC_PARAMETER_ERROR);
    EXPECT_EQ(out, 7.0);

    // Every pair skipped (types differ at each position): the input comes back.
    List swapped{{c.U("sec"), 1.0}, {c.U("m"), -1.0}};
    EXPECT_EQ(UnitOfMeasureComposite::ConvertComponents(two, swapped, 3.0, out), SC_PARAMETER_ERROR);
    EXPECT_EQ(out, 3.0);
}

TEST(ConvertComponents, AFactorThatDoesNotConvertIsNotHiddenByALaterOne)
{
    SmallCatalogue c;
    UnitRepresentation* other = c.AddPlain("utLength", "nautical");
    UnitOfMeasure* nmi =
        c.Scalar(other, "nmi", "nmi", "nautical mile", "nautical miles", 1852.0, 0.0, c.metric);
    using List = UnitOfMeasureComposite::ComponentList;
    List source{{nmi, 1.0}, {c.U("hr"), -1.0}};
    List target{{c.U("m"), 1.0}, {c.U("sec"), -1.0}};
    double out = 0.0;
    EXPECT_EQ(UnitOfMeasureComposite::ConvertComponents(source, target, 5.0, out), SC_PARAMETER_ERROR);
    EXPECT_EQ(out, 5.0);
}

TEST(UnitOfMeasureComponent, NullUnitIsReported)
{
    testsupport::AssertionRecorder recorder;
    UnitOfMeasureComponent component(nullptr, 1.0);
    EXPECT_TRUE(recorder.Saw("NULL != unitOfMeasure"));
    recorder.Clear();
    SmallCatalogue c;
    UnitOfMeasureComponent ok(c.U("m"), -2.0);
    EXPECT_TRUE(recorder.Expressions().empty());
    EXPECT_EQ(ok.GetAbsoluteExponent(), 2.0);
    EXPECT_TRUE(ok.IsNegative());
    ok.Negate();
    EXPECT_TRUE(ok.IsPositive());
    ok.Set(nullptr, 1.0);
    EXPECT_TRUE(recorder.Saw("NULL != unitOfMeasure"));
}

TEST(UnitConversion, CompositeIntoAnotherRepresentationReportsAFactorThatDoesNotConvert)
{
    SmallCatalogue c;
    UnitRepresentation* knots = c.AddPlain("utSpeed", "nautical speed");
    UnitOfMeasure* kn = c.Scalar(knots, "kn", "kn", "knot", "knots", 1852.0 / 3600.0, 0.0, c.metric);
    double out = 0.0;
    ASSERT_EQ(c.U("km1hr-1")->Convert(kn, 1.852, out), SC_SUCCESS);
    EXPECT_NEAR(out, 1.0, 1e-12);
    ASSERT_EQ(kn->Convert(c.U("km1hr-1"), 1.0, out), SC_SUCCESS);
    EXPECT_NEAR(out, 1.852, 1e-12);

    // Nautical miles live in a representation of their own: a speed built on
    // them has no value in metres per second, and says so.
    UnitRepresentation* nautical = c.AddPlain("utLength", "nautical");
    c.Scalar(nautical, "nmi", "nmi", "nautical mile", "nautical miles", 1852.0, 0.0, c.metric);
    UnitOfMeasure* nmiPerHr = c.U("nmi1hr-1");
    ASSERT_NE(nmiPerHr, nullptr);
    out = 0.0;
    EXPECT_EQ(nmiPerHr->Convert(kn, 1.0, out), SC_PARAMETER_ERROR);
}
