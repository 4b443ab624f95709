/*
 * Checks how composite units are composed from an id, named, placed in systems and stored in their
 * representation. Each test builds its own SmallCatalogue, so units composed in one test do not
 * exist in the next. Looking up an id through c.U composes the unit if needed, which means the
 * lookup itself changes the catalogue and the order of the calls matters. Several tests compare
 * pointers, because a composite unit must exist only once.
 */
#include "TestSupport/AssertionRecorder.hpp"
#include "SmallCatalogue.hpp"
#include "UnitSystem/UnitOfMeasureComposite.hpp"

#include <gtest/gtest.h>

namespace {

// Gives null when the representation is not composite. The unit itself must not be null.
CompositeUnitRepresentation* RepOf(UnitOfMeasure* unit)
{
    return dynamic_cast<CompositeUnitRepresentation*>(unit->GetRepresentation());
}

} // namespace

// The id joins each factor with its power, the label puts a slash before a divisor, and the name
// uses "per". In the plural only the numerator changes: "kilometres per hour".
TEST(CompositeTexts, ComposedFromTheFactorsTexts)
{
    SmallCatalogue c;
    UnitOfMeasure* kmh = c.U("km1hr-1");
    ASSERT_NE(kmh, nullptr);
    EXPECT_EQ(kmh->GetDomainId(), "km1hr-1");
    EXPECT_EQ(kmh->GetLabel(), "km/hr");
    EXPECT_EQ(kmh->GetName(), "kilometre per hour");
    EXPECT_EQ(kmh->GetPlural(), "kilometres per hour");
    EXPECT_EQ(kmh->GetLanguage(), c.manager.GetLanguage());

    UnitOfMeasure* ft2 = c.U("[ft2]");
    ASSERT_NE(ft2, nullptr);
    // The brackets belong to the request, not to the unit, whose own id is plain "ft2".
    EXPECT_EQ(ft2->GetDomainId(), "ft2");
    EXPECT_EQ(ft2->GetLabel(), "ft^2");
    EXPECT_EQ(ft2->GetPlural(), "feet^2");

    // A composite factor is written in square brackets.
    UnitOfMeasure* perFt2 = c.U("floz1[ft2]-1");
    ASSERT_NE(perFt2, nullptr);
    EXPECT_EQ(perFt2->GetDomainId(), "floz1[ft2]-1");
    EXPECT_EQ(perFt2->GetLabel(), "fl oz/ft^2");
    EXPECT_EQ(perFt2->GetPlural(), "US fluid ounces per foot^2");
}

TEST(CompositeTexts, SelectionsDecideTheTexts)
{
    SmallCatalogue c;
    UnitType* length = c.manager.FindUnitType("utLength");
    UnitType* time = c.manager.FindUnitType("utTime");
    CompositeUnitRepresentation* rep = RepOf(c.U("km1hr-1"));
    std::string label;

    // A divisor alone.
    rep->BuildLabel(label, {{time, -1.0, c.U("sec")}});
    // Without a numerator no slash is written; the power comes first and then the label of the
    // second.
    EXPECT_EQ(label, "^-1s");
    // The separator is empty: numerator factors follow each other directly.
    rep->BuildLabel(label, {{length, 1.0, c.U("km")}, {length, 1.0, c.U("m")}});
    // The label still held "^-1s" before this call, so the result also shows that BuildLabel
    // replaces the text and does not append.
    EXPECT_EQ(label, "kmm");
    // A divisor squared carries its power after the divisor sign.
    auto texts = rep->ComposeTexts({{length, 1.0, c.U("m")}, {time, -2.0, c.U("sec")}});
    EXPECT_EQ(texts.domainId, "m1sec-2");
    EXPECT_EQ(texts.label, "m/s^2");
    EXPECT_EQ(texts.name, "metre per second^2");
    // With a power of -2 the divisor appears in the plural too, unlike "per hour" for a power of
    // -1.
    EXPECT_EQ(texts.plural, "metres per seconds^2");
}

TEST(CompositeUnits, ComposedOnceAndFoundAgain)
{
    SmallCatalogue c;
    // Asking whether a unit is known must not compose it; only the lookup on the next line does.
    EXPECT_FALSE(c.manager.IsUnitOfMeasureKnown("km1hr-1"));
    UnitOfMeasure* first = c.U("km1hr-1");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(c.manager.IsUnitOfMeasureKnown("km1hr-1"));
    EXPECT_EQ(c.U("km1hr-1"), first);
    // Another spelling of the same factors and blanks between the parts.
    EXPECT_EQ(c.U("hr-1km1"), first);
    EXPECT_EQ(c.U(" km1 hr-1 "), first);
    // The representation stores the unit under its normal id, so the spelling "hr-1km1" adds no
    // second entry.
    EXPECT_EQ(RepOf(first)->GetUnitsOfMeasure().count("km1hr-1"), 1u);
    EXPECT_EQ(c.manager.FindUnitOfMeasureByLabel("km/hr"), first);

    // The components are in the representation's order, with their exponents.
    auto* composite = dynamic_cast<UnitOfMeasureComposite*>(first);
    ASSERT_NE(composite, nullptr);
    ASSERT_EQ(composite->GetComponentCount(), 2u);
    // Both this order and the signs come from the representation, whatever order the id was
    // written in.
    EXPECT_EQ(composite->GetComponents()[0].GetUnitOfMeasure(), c.U("km"));
    EXPECT_EQ(composite->GetComponents()[0].GetExponent(), 1.0);
    EXPECT_EQ(composite->GetComponents()[1].GetUnitOfMeasure(), c.U("hr"));
    EXPECT_EQ(composite->GetComponents()[1].GetExponent(), -1.0);
}

TEST(CompositeUnits, BracketGroupsAreOneFactor)
{
    SmallCatalogue c;
    auto* unit = dynamic_cast<UnitOfMeasureComposite*>(c.U("floz1[ft2]-1"));
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetUnitType(), c.manager.FindUnitType("utVolumePerArea"));
    ASSERT_EQ(unit->GetComponentCount(), 2u);
    EXPECT_EQ(unit->GetComponents()[0].GetUnitOfMeasure(), c.U("floz"));
    EXPECT_EQ(unit->GetComponents()[0].GetExponent(), 1.0);
    // The group is a composite unit of its own, used as a single divisor with exponent -1. Its
    // inner exponent of 2 stays inside it and is not multiplied out.
    auto* ft2 = dynamic_cast<UnitOfMeasureComposite*>(unit->GetComponents()[1].GetUnitOfMeasure());
    ASSERT_NE(ft2, nullptr);
    EXPECT_EQ(ft2->GetDomainId(), "ft2");
    EXPECT_EQ(unit->GetComponents()[1].GetExponent(), -1.0);
    ASSERT_EQ(ft2->GetComponentCount(), 1u);
    EXPECT_EQ(ft2->GetComponents()[0].GetUnitOfMeasure(), c.U("ft"));
    EXPECT_EQ(ft2->GetComponents()[0].GetExponent(), 2.0);
    // Composing the outer unit also registered the group, so asking for it alone gives the same
    // object.
    EXPECT_EQ(c.U("[ft2]"), ft2);
}

TEST(CompositeUnits, UnknownOrUnmatchedIdsComposeNothing)
{
    SmallCatalogue c;
    // Comparing the count before and after shows that a failed lookup leaves no partly composed
    // unit behind.
    const std::size_t before = c.manager.GetUnitsOfMeasure().size();
    // Some ids name an unknown unit, even inside a group. Others, such as "m1sec-2", use known
    // units but match no representation with those powers.
    for (const char* id : {"kg1xyz-1", "m1xyz-1", "xyz", "m1", "m1sec-2", "[xyz2]", "]", "[", "1-1", "ha1l1",
                           "l1[xyz1sec-1]-1", ""}) {
        EXPECT_EQ(c.U(id), nullptr) << id;
    }
    EXPECT_EQ(c.manager.GetUnitsOfMeasure().size(), before);
}

// A composite unit belongs to a system only if its factors do. The hour appears in both a metric
// and an English speed here, so the length decides.
TEST(CompositeUnits, SystemsFollowTheFactors)
{
    SmallCatalogue c;
    UnitOfMeasure* kmh = c.U("km1hr-1");
    EXPECT_TRUE(kmh->IsInUnitOfMeasureSystem(c.metric));
    EXPECT_FALSE(kmh->IsInUnitOfMeasureSystem(c.english));
    // Membership has to agree from both sides, the unit's and the system's.
    EXPECT_TRUE(c.metric->Contains(kmh));
    UnitOfMeasure* mph = c.U("mi1hr-1");
    EXPECT_TRUE(mph->IsInUnitOfMeasureSystem(c.english));
    EXPECT_FALSE(mph->IsInUnitOfMeasureSystem(c.metric));
    // A metric factor with an English one: only the mixed system.
    UnitOfMeasure* galPerHa = c.U("gal1ha-1");
    ASSERT_NE(galPerHa, nullptr);
    EXPECT_TRUE(galPerHa->IsInUnitOfMeasureSystem(c.mixed));
    EXPECT_FALSE(galPerHa->IsInUnitOfMeasureSystem(c.metric));
    EXPECT_FALSE(galPerHa->IsInUnitOfMeasureSystem(c.english));
}

TEST(CompositeRepresentation, ComponentChecks)
{
    SmallCatalogue c;
    testsupport::AssertionRecorder recorder;
    UnitType* length = c.manager.FindUnitType("utLength");
    // Lives on the stack, so it must not be added to the unit type, which deletes its
    // representations.
    CompositeUnitRepresentation rep(&c.manager, length, "r", 1.0, 0.0);
    EXPECT_EQ(rep.AddComponent({c.U("m"), 1.0}, {length, 1.0}), SC_SUCCESS);
    // The metre is already a base component, and the different exponent does not make it a new
    // one.
    EXPECT_EQ(rep.AddBaseComponent({c.U("m"), 2.0}), SC_PARAMETER_ERROR);
    EXPECT_TRUE(recorder.Saw("!bFound"));
    // The next fault reports the same expression, so without clearing the old entry would satisfy
    // the check.
    recorder.Clear();
    EXPECT_EQ(rep.AddTypeComponent({length, 1.0}), SC_PARAMETER_ERROR);
    EXPECT_TRUE(recorder.Saw("!bFound"));
    // The same unit type with another power is another factor.
    EXPECT_EQ(rep.AddTypeComponent({length, -1.0}), SC_SUCCESS);
    UnitTypeComponent found;
    EXPECT_TRUE(rep.FindTypeComponent(length, found));
    // Two components now share this unit type; the search returns the one added first, with power
    // 1 and not -1.
    EXPECT_EQ(found.GetPower(), 1.0);

    // A default-constructed representation refuses components, with a different status for each
    // kind, but already has a neutral scale of 1.
    CompositeUnitRepresentation empty;
    EXPECT_EQ(empty.AddBaseComponent({c.U("m"), 1.0}), SC_PARAMETER_ERROR);
    EXPECT_EQ(empty.AddTypeComponent({length, 1.0}), SC_FAIL);
    EXPECT_FALSE(empty.FindTypeComponent(length, found));
    EXPECT_EQ(empty.GetScale(), 1.0);
}

TEST(CompositeRepresentation, CreateUnitsForSystemBuildsEveryCombination)
{
    SmallCatalogue c;
    auto* system = new UnitOfMeasureSystem(&c.manager, "umsAll", "All", "All");
    c.manager.AddUnitOfMeasureSystem(system);
    // This lookup already stores km/hr in the representation, so it is one of the ten units
    // counted below and must not be built twice.
    CompositeUnitRepresentation* speed = RepOf(c.U("km1hr-1"));
    std::vector<CompositeUnitSelection> selections;
    ASSERT_EQ(speed->CreateUnitsForSystem(system, selections, 0), SC_SUCCESS);
    // Five lengths and two times.
    EXPECT_EQ(speed->GetUnitsOfMeasure().size(), 10u);
    // at() throws when the id is missing, so a unit that was not built fails the test here.
    UnitOfMeasure* built = speed->GetUnitsOfMeasure().at("mm1sec-1");
    EXPECT_TRUE(system->Contains(built));
    // Those units bypass the manager's index: composing one of them later is
    // reported ("added") and hands out the representation's existing unit.
    testsupport::AssertionRecorder recorder;
    EXPECT_EQ(c.U("mm1sec-1"), built);
    EXPECT_TRUE(recorder.Saw("added"));
    // The count is still ten, so the later request did not store a second unit.
    EXPECT_EQ(speed->GetUnitsOfMeasure().size(), 10u);
    EXPECT_EQ(speed->CreateUnitsForSystem(nullptr, selections, 0), SC_PARAMETER_ERROR);
}
