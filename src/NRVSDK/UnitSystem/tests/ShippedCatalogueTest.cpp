/*
 * Loads the shipped unit files into a real manager and checks the result from outside: ids,
 * labels, unit types, conversion factors and language changes. The fixture installs the files and
 * loads English before each test, so a test starts with a catalogue that no other test has
 * touched. Lookups go through the manager, which composes a composite unit when its id is first
 * asked for and hands out the same object afterwards. Two helpers find a unit's base and the
 * allowed rounding error for the round-trip test. The language tests depend on the order of loads,
 * because each one starts from the texts and label indexes the previous load left.
 */
#include "UnitFilesFixture.hpp"
#include "UnitSystem/CompositeUnitRepresentation.hpp"
#include "UnitSystem/UnitOfMeasureComposite.hpp"
#include "UnitSystem/UnitOfMeasureScalar.hpp"
#include "UnitSystem/UnitOfMeasureSystem.hpp"
#include "UnitSystem/UnitSystemManager.hpp"
#include "UnitSystem/UnitType.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace {

// Composite unit ids that the rest of the system names.
const char* const kNamedCompositeIds[] = {
    "ac1hr-1",    "bag1ac-1",         "bag1ha-1",   "bale1ac-1",  "bale1ha-1", "bale1hr-1",  "bu1ac-1",
    "bu1ha-1",    "bu1hr-1",          "count1ha-1", "dg1[mm2]-1", "dg1ha-1",   "dl1ha-1",    "floz1[ft2]-1",
    "floz1ac-1",  "floz1thsndSqFt-1", "ft1sec-1",   "g1ha-1",     "g1kg-1",    "gal1ac-1",   "gal1ha-1",
    "gal1hr-1",   "ha1hr-1",          "kg1ac-1",    "kg1ha-1",    "kg1hr-1",   "kl1ha-1",    "km1hr-1",
    "l1[m2]-1",   "l1ac-1",           "l1ha-1",     "l1hr-1",     "l1t-1",     "lb1ac-1",    "lb1bu-1",
    "lb1hr-1",    "m1sec-1",          "mg1ha-1",    "mi1hr-1",    "ml1ha-1",   "ml1l-1",     "ml1t-1",
    "mm1sec-1",   "ozm1ac-1",         "pt1ac-1",    "qt1ac-1",    "sack1ac-1", "seeds1ac-1", "seeds1ha-1",
    "seeds1hr-1", "t1ac-1",           "t1ha-1",     "t1hr-1",     "ton1ac-1",  "ton1ha-1",   "ton1hr-1",
    "uk_pt1ac-1", "ul1ha-1",          "cwt1ac-1",   "cwt1ha-1",   "lb1ha-1",   "m2",         "ft2",
    "lb1bale-1",
};

// Simple unit ids and unit type ids that the rest of the system names.
const char* const kNamedUnitIds[] = {"m",     "cm",     "mm",    "km",   "in",    "ft",  "mi",    "sec",
                                     "hr",    "ha",     "ac",    "kg",   "lb",    "l",   "gal",   "bu",
                                     "prcnt", "arcdeg", "seeds", "bale", "ratio", "row", "count", "F"};
const char* const kNamedUnitTypeIds[] = {
    "utMass",          "utMassPerArea", "utMassPerTime",     "utVolume", "utVolumePerArea",
    "utVolumePerTime", "utSeeds",       "utSeedsPerArea",    "utBale",   "utBalesPerArea",
    "utBalesPerTime",  "utContainer",   "utContainerPerArea"};

// GoogleTest builds a new fixture object for each test, and the manager is a member, so units
// composed or relabelled in one test do not reach the next.
class ShippedCatalogue : public UnitFilesFixture {
protected:
    void SetUp() override
    {
        // The order matters: the base fixture sets itself up first, then the files are put in
        // place, and then the manager reads them.
        UnitFilesFixture::SetUp();
        InstallShippedContent();
        manager.LoadUnitSystem("en", false);
        // The collected log is printed on failure, because the language alone would not say why
        // the load went wrong.
        ASSERT_EQ(manager.GetLanguage(), "en") << m_log;
    }
    // Not a pure read: asking for a composite id for the first time can add a unit to the manager.
    // Returns null for an unknown id.
    UnitOfMeasure* U(const char* id) { return manager.FindUnitOfMeasure(id); }

    UnitSystemManager manager;
};

// The base unit of a unit: the unit of scale 1 and no offset in a plain
// representation, else the product of the base components of its unit type's
// composite representation (square metres for areas); for a composite unit
// the product of its factors' base units.
UnitOfMeasure* BaseUnitOf(UnitSystemManager& manager, UnitOfMeasure* unit)
{
    // Works factor by factor and keeps the exponents: km1hr-1 becomes the base of km to the power
    // 1 times the base of hr to the power -1. The recursion also covers nested units such as
    // floz1[ft2]-1, whose second factor is itself composite.
    if (auto* composite = dynamic_cast<UnitOfMeasureComposite*>(unit)) {
        UnitSystemManager::ComponentList factors;
        for (const auto& component : composite->GetComponents()) {
            UnitOfMeasure* factorBase = BaseUnitOf(manager, component.GetUnitOfMeasure());
            // One factor without a base makes the whole product baseless, so the null is passed up
            // instead of leaving the factor out.
            if (!factorBase)
                return nullptr;
            factors.emplace_back(factorBase, component.GetExponent());
        }
        return manager.CreateCompositeUnitOfMeasure(factors);
    }
    for (const auto& entry : unit->GetRepresentation()->GetUnitsOfMeasure()) {
        auto* scalar = dynamic_cast<UnitOfMeasureScalar*>(entry.second);
        // The comparison is exact on purpose of meaning: a unit with a scale merely close to 1 is
        // not the base, and neither is one of scale 1 that has an offset.
        if (scalar && scalar->GetScale() == 1.0 && scalar->GetBaseOffset() == 0.0)
            return scalar;
    }
    // Reached when no scalar unit of the representation is itself the base, as with areas kept in
    // hectares and acres, whose base is a square of a length.
    UnitType::RepresentationList composites;
    unit->GetUnitType()->GetCompositeRepresentations(composites);
    for (UnitRepresentation* rep : composites) {
        // The cast is unchecked and relies on GetCompositeRepresentations filling the list with
        // composite representations only.
        auto* composite = static_cast<CompositeUnitRepresentation*>(rep);
        if (composite->GetScale() == 1.0 && composite->GetBaseOffset() == 0.0)
            return manager.CreateCompositeUnitOfMeasure(composite->GetBaseComponents());
    }
    return nullptr;
}

// How far a round trip may stray: relative to the value, or to the unit's
// offset where that is larger (a value near 32 F is near 0 C).
double Tolerance(const UnitOfMeasure* unit, double v)
{
    // With a scale of 5/9 and an offset of -160/9 the quotient is 32 in size, so a value of 1 is
    // allowed an error of 3.2e-8 instead of 1e-9. Composite units fail the cast and are judged by
    // the value alone. A value of 0 on a unit without offset leaves no tolerance at all.
    double magnitude = std::fabs(v);
    if (const auto* scalar = dynamic_cast<const UnitOfMeasureScalar*>(unit))
        magnitude = std::max(magnitude, std::fabs(scalar->GetBaseOffset() / scalar->GetScale()));
    return magnitude * 1e-9;
}

} // namespace

TEST_F(ShippedCatalogue, LoadsCleanlyWithItsVersions)
{
    // An empty log is the real check of a clean load, since LoadUnitSystem gives these tests no
    // result to look at.
    EXPECT_EQ(m_log, "");
    EXPECT_EQ(manager.GetSchemaVersionMajor(), "1");
    EXPECT_EQ(manager.GetContentVersionMajor(), "1");
    EXPECT_EQ(manager.GetContentVersionMinor(), "0");
    for (const char* id : kNamedUnitIds)
        EXPECT_TRUE(manager.IsUnitOfMeasureKnown(id)) << id;
    for (const char* id : kNamedUnitTypeIds)
        EXPECT_NE(manager.FindUnitType(id), nullptr) << id;
    for (const char* id : {"umsMetric", "umsEnglish", "umsMixed"})
        EXPECT_NE(manager.FindUnitOfMeasureSystem(id), nullptr) << id;
    // Every unit can be found by its label.
    EXPECT_EQ(manager.GetUnitOfMeasureLabelCount(), manager.GetUnitsOfMeasure().size());
    // The literal is split because a hex escape takes in all hex digits that follow: written in
    // one piece, the F would become part of the escape.
    EXPECT_EQ(manager.FindUnitOfMeasureByLabel("\xb0"
                                               "F"),
              U("F"));
    // No split is needed here, as l is not a hex digit.
    EXPECT_EQ(U("ul")->GetLabel(), "\xb5l") << "UTF-8 texts arrive in code page 28591";
}

TEST_F(ShippedCatalogue, EveryNamedCompositeIdComposesOnce)
{
    // Collects pointers, not ids, so that two ids answered with one and the same unit would make
    // the set smaller than the list.
    std::set<UnitOfMeasure*> units;
    for (const char* id : kNamedCompositeIds) {
        UnitOfMeasure* unit = U(id);
        ASSERT_NE(unit, nullptr) << id;
        // The unit must carry exactly the id it was asked for; composing may not reorder or
        // rewrite its parts.
        EXPECT_EQ(unit->GetDomainId(), id);
        EXPECT_NE(dynamic_cast<UnitOfMeasureComposite*>(unit), nullptr) << id;
        // A second lookup must return the first object, since callers compare units by pointer.
        EXPECT_EQ(U(id), unit) << id;
        EXPECT_FALSE(unit->GetLabel().empty()) << id;
        EXPECT_GT(unit->GetUnitOfMeasureSystemCount(), 0u) << id;
        units.insert(unit);
    }
    EXPECT_EQ(units.size(), std::size(kNamedCompositeIds));
    // The catalogue of rates names: the unit types the rest of the system checks.
    EXPECT_EQ(U("gal1ac-1")->GetUnitType()->GetDomainId(), "utVolumePerArea");
    EXPECT_EQ(U("kg1ha-1")->GetUnitType()->GetDomainId(), "utMassPerArea");
    EXPECT_EQ(U("seeds1ac-1")->GetUnitType()->GetDomainId(), "utSeedsPerArea");
    EXPECT_EQ(U("bale1hr-1")->GetUnitType()->GetDomainId(), "utBalesPerTime");
    EXPECT_EQ(U("bag1ha-1")->GetUnitType()->GetDomainId(), "utContainerPerArea");
    EXPECT_EQ(U("kg1hr-1")->GetUnitType()->GetDomainId(), "utMassPerTime");
    EXPECT_EQ(U("l1hr-1")->GetUnitType()->GetDomainId(), "utVolumePerTime");
}

TEST_F(ShippedCatalogue, ComponentsOfComposedIds)
{
    // The id reads as unit and exponent in turn: km 1, hr -1. The components must come in the same
    // order as in the id.
    auto* kmh = dynamic_cast<UnitOfMeasureComposite*>(U("km1hr-1"));
    ASSERT_NE(kmh, nullptr);
    ASSERT_EQ(kmh->GetComponentCount(), 2u);
    EXPECT_EQ(kmh->GetComponents()[0].GetUnitOfMeasure(), U("km"));
    EXPECT_EQ(kmh->GetComponents()[0].GetExponent(), 1.0);
    EXPECT_EQ(kmh->GetComponents()[1].GetUnitOfMeasure(), U("hr"));
    EXPECT_EQ(kmh->GetComponents()[1].GetExponent(), -1.0);
    EXPECT_EQ(kmh->GetLabel(), "km/hr");
    EXPECT_TRUE(kmh->IsInUnitOfMeasureSystem(manager.FindUnitOfMeasureSystem("umsMetric")));
    EXPECT_FALSE(kmh->IsInUnitOfMeasureSystem(manager.FindUnitOfMeasureSystem("umsEnglish")));

    // Square brackets enclose a unit that is itself composite, so this id reads as floz to the
    // power 1 and ft2 to the power -1.
    auto* perSqFt = dynamic_cast<UnitOfMeasureComposite*>(U("floz1[ft2]-1"));
    ASSERT_NE(perSqFt, nullptr);
    ASSERT_EQ(perSqFt->GetComponentCount(), 2u);
    EXPECT_EQ(perSqFt->GetComponents()[0].GetUnitOfMeasure(), U("floz"));
    EXPECT_EQ(perSqFt->GetComponents()[0].GetExponent(), 1.0);
    // The bracketed part stays one component with its own exponent of -1. It is not flattened into
    // ft to the power -2; the 2 is found one level down, inside ft2.
    auto* ft2 = dynamic_cast<UnitOfMeasureComposite*>(perSqFt->GetComponents()[1].GetUnitOfMeasure());
    ASSERT_NE(ft2, nullptr);
    EXPECT_EQ(perSqFt->GetComponents()[1].GetExponent(), -1.0);
    EXPECT_EQ(ft2->GetDomainId(), "ft2");
    EXPECT_EQ(ft2->GetUnitType()->GetDomainId(), "utArea");
    ASSERT_EQ(ft2->GetComponentCount(), 1u);
    EXPECT_EQ(ft2->GetComponents()[0].GetUnitOfMeasure(), U("ft"));
    EXPECT_EQ(ft2->GetComponents()[0].GetExponent(), 2.0);
    EXPECT_EQ(perSqFt->GetLabel(), "fl oz/ft^2");
    EXPECT_TRUE(perSqFt->IsInUnitOfMeasureSystem(manager.FindUnitOfMeasureSystem("umsEnglish")));
}

TEST_F(ShippedCatalogue, ExactFactorsBothWays)
{
    // Composite factors are written as quotients of simple ones, so the source of each number
    // stays visible. For lb1ac-1 to kg1ha-1, pound to kilogram is divided by acre to hectare:
    // 0.45359237 / 0.40468564224, about 1.1209. For dg1[mm2]-1 to kg1ha-1 the expression comes to
    // 1e6, as 1e-4 kg falls on 1e-10 ha.
    struct Case {
        const char* from;
        const char* to;
        double factor; // one "from" in "to"
    } cases[] = {
        {"ft", "m", 0.3048},
        {"in", "mm", 25.4},
        {"mi", "km", 1.609344},
        {"yd", "m", 0.9144},
        {"lb", "kg", 0.45359237},
        {"ozm", "g", 28.349523125},
        {"ton", "kg", 907.18474},
        {"cwt", "lb", 100.0},
        {"gal", "l", 3.785411784},
        {"qt", "pt", 2.0},
        {"gal", "floz", 128.0},
        {"uk_pt", "l", 0.56826125},
        {"bu", "l", 35.23907016688},
        {"ac", "ha", 0.40468564224},
        {"thsndSqFt", "[ft2]", 1000.0},
        {"ac", "[ft2]", 43560.0},
        {"ha", "[m2]", 10000.0},
        {"hr", "sec", 3600.0},
        {"prcnt", "ratio", 0.01},
        {"km1hr-1", "m1sec-1", 1.0 / 3.6},
        {"mi1hr-1", "km1hr-1", 1.609344},
        {"lb1ac-1", "kg1ha-1", 0.45359237 / 0.40468564224},
        {"gal1ac-1", "l1ha-1", 3.785411784 / 0.40468564224},
        {"floz1[ft2]-1", "l1[m2]-1", 0.0295735295625 / 0.09290304},
        {"floz1thsndSqFt-1", "floz1[ft2]-1", 0.001},
        {"dg1[mm2]-1", "kg1ha-1", 1e-4 / 1e-16 * 1e-6},
        {"lb1bu-1", "kg1l-1", 0.45359237 / 35.23907016688},
        {"g1kg-1", "ml1l-1", 0.0}, // different unit types: refused below
    };
    for (const auto& c : cases) {
        UnitOfMeasure* from = U(c.from);
        UnitOfMeasure* to = U(c.to);
        ASSERT_NE(from, nullptr) << c.from;
        ASSERT_NE(to, nullptr) << c.to;
        double there = 0.0;
        double back = 0.0;
        // A factor of 0 marks a pair that must be refused. The continue skips the way back, where
        // an expected value of 0 would mean nothing.
        if (c.factor == 0.0) {
            EXPECT_EQ(from->Convert(to, 1.0, there), SC_PARAMETER_ERROR) << c.from << " -> " << c.to;
            continue;
        }
        ASSERT_EQ(from->Convert(to, 2.5, there), SC_SUCCESS) << c.from << " -> " << c.to;
        // The tolerance is relative, so large and small factors are judged alike: 2.5 ft must give
        // 0.762 m to within 7.62e-13.
        EXPECT_NEAR(there, 2.5 * c.factor, 2.5 * c.factor * 1e-12) << c.from << " -> " << c.to;
        // The way back starts from the expected value, not from the result just computed, so a
        // wrong factor cannot cancel itself out.
        ASSERT_EQ(to->Convert(from, 2.5 * c.factor, back), SC_SUCCESS) << c.to << " -> " << c.from;
        EXPECT_NEAR(back, 2.5, 2.5 * 1e-12) << c.to << " -> " << c.from;
    }
}

TEST_F(ShippedCatalogue, TemperatureOffsets)
{
    // The pairs follow (F - 32) * 5 / 9: 212 gives 180 * 5 / 9 = 100, and 0 gives -160 / 9. At -40
    // both scales agree, which a conversion that lost its offset would miss.
    struct Case {
        double fahrenheit;
        double celsius;
    } cases[] = {{32.0, 0.0}, {212.0, 100.0}, {-40.0, -40.0}, {98.6, 37.0}, {0.0, -160.0 / 9.0}};
    for (const auto& c : cases) {
        double out = 0.0;
        ASSERT_EQ(U("F")->Convert(U("C"), c.fahrenheit, out), SC_SUCCESS);
        // An absolute tolerance is needed here, because a relative one would shrink to nothing at
        // the expected value 0.
        EXPECT_NEAR(out, c.celsius, 1e-12) << c.fahrenheit;
        ASSERT_EQ(U("C")->Convert(U("F"), c.celsius, out), SC_SUCCESS);
        EXPECT_NEAR(out, c.fahrenheit, 1e-12) << c.celsius;
    }
}

TEST_F(ShippedCatalogue, QuotientOfLengthsIsARatio)
{
    // The value goes in as the plain quotient of the numbers, 5 m by 1 km, and is rewritten by the
    // call to fit the unit returned: 5 / 1000 = 0.005.
    double value = 5.0 / 1.0;
    UnitOfMeasure* unit = manager.ResolveUnitOfProduct(value, {{U("m"), 1.0}, {U("km"), -1.0}}, false);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit, U("ratio"));
    EXPECT_DOUBLE_EQ(value, 0.005);
}

TEST_F(ShippedCatalogue, EveryUnitToItsBaseAndBack)
{
    // These lookups make sure that the named composites exist, as the loop below visits just the
    // units the manager already holds.
    for (const char* id : kNamedCompositeIds)
        ASSERT_NE(U(id), nullptr) << id;
    // A negative value, a very small one and large ones, so that a lost sign or an offset applied
    // wrongly in one direction shows up.
    const double values[] = {1.0, -3.75, 1234.5678, 1e-6, 98765.4321};
    std::size_t checked = 0;
    for (UnitOfMeasure* unit : manager.GetUnitsOfMeasure()) {
        UnitOfMeasure* base = BaseUnitOf(manager, unit);
        ASSERT_NE(base, nullptr) << unit->GetDomainId();
        for (double v : values) {
            double inBase = 0.0;
            double back = 0.0;
            ASSERT_EQ(unit->Convert(base, v, inBase), SC_SUCCESS) << unit->GetDomainId();
            ASSERT_EQ(base->Convert(unit, inBase, back), SC_SUCCESS) << unit->GetDomainId();
            EXPECT_NEAR(back, v, Tolerance(unit, v)) << unit->GetDomainId() << " via " << base->GetDomainId();
        }
        ++checked;
    }
    // Guards against a loop that passes because it had little or nothing to visit.
    EXPECT_GE(checked, std::size(kNamedCompositeIds));
}

// Switches from English to German and back, holding on to the same unit pointers throughout,
// because a language change must relabel existing units in place and not replace them.
TEST_F(ShippedCatalogue, GermanRelabelsAndKeepsIds)
{
    UnitOfMeasure* kmh = U("km1hr-1");
    UnitOfMeasure* perSqFt = U("floz1[ft2]-1");
    ASSERT_NE(kmh, nullptr);
    ASSERT_NE(perSqFt, nullptr);
    // Copies of the lists and ids are taken before the switch, so they still show the old state
    // when compared afterwards.
    const std::vector<UnitOfMeasure*> unitsBefore = manager.GetUnitsOfMeasure();
    std::vector<std::string> idsBefore;
    for (UnitOfMeasure* unit : unitsBefore)
        idsBefore.push_back(unit->GetDomainId());
    const std::vector<UnitType*> typesBefore = manager.GetUnitTypes();
    const std::vector<UnitOfMeasureSystem*> systemsBefore = manager.GetUnitOfMeasureSystems();
    const std::string kmhName = kmh->GetName();

    manager.LoadUnitSystem("de", true);
    EXPECT_EQ(m_log, "");
    EXPECT_EQ(manager.GetLanguage(), "de");
    // Compares pointers and their order, so a unit that was rebuilt, added or moved by the load
    // would fail here even with the same id.
    EXPECT_EQ(manager.GetUnitsOfMeasure(), unitsBefore);
    for (std::size_t i = 0; i < unitsBefore.size(); ++i)
        EXPECT_EQ(unitsBefore[i]->GetDomainId(), idsBefore[i]);
    EXPECT_EQ(manager.GetUnitTypes(), typesBefore);
    EXPECT_EQ(manager.GetUnitOfMeasureSystems(), systemsBefore);

    UnitOfMeasure* hr = U("hr");
    EXPECT_EQ(hr->GetName(), "Stunde");
    EXPECT_EQ(hr->GetLabel(), "h");
    EXPECT_EQ(hr->GetPlural(), "Stunden");
    EXPECT_EQ(hr->GetLanguage(), "de");
    EXPECT_EQ(U("ft")->GetLabel(), "Fu\xdf");
    // Split for the same reason as the degree sign: c is a hex digit and would be drawn into the
    // escape before it.
    EXPECT_EQ(manager.FindUnitType("utArea")->GetName(), "Fl\xe4"
                                                         "che");
    EXPECT_EQ(manager.FindUnitOfMeasureSystem("umsMetric")->GetName(), "Metrisch");
    EXPECT_EQ(manager.FindUnitOfMeasureSystemByLabel("Metrisch"),
              manager.FindUnitOfMeasureSystem("umsMetric"));
    EXPECT_EQ(manager.FindUnitOfMeasureByLabel("h"), hr);
    // The old label must stop working, or a text in one language could still find units under the
    // other.
    EXPECT_EQ(manager.FindUnitOfMeasureByLabel("hr"), nullptr);
    // Composite units get labels from their factors' new labels; their names
    // stay in the language they were built in.
    EXPECT_EQ(kmh->GetLabel(), "km/h");
    EXPECT_EQ(kmh->GetLanguage(), "de");
    EXPECT_EQ(kmh->GetName(), kmhName);
    EXPECT_EQ(perSqFt->GetLabel(), "fl oz/Fu\xdf^2");
    EXPECT_EQ(manager.FindUnitOfMeasureByLabel("km/h"), kmh);
    // Units composed from now on are built in German.
    EXPECT_EQ(U("m1sec-1")->GetName(), "Meter per Sekunde");
    // km1hr-1 was composed in English and m1sec-1 is first asked for here, so the two show both
    // cases: an old unit relabelled and a new one built in German.
    EXPECT_EQ(U("m1sec-1")->GetLanguage(), "de");
    EXPECT_EQ(manager.GetUnitOfMeasureLabelCount(), manager.GetUnitsOfMeasure().size());

    // The same language again reads nothing.
    WriteUnitFile("UnitSystem.de.xml", "<UnitSystemTranslation/>");
    manager.LoadUnitSystem("de", true);
    EXPECT_EQ(hr->GetLabel(), "h");

    // Going back to English must restore the texts on the same objects, since hr and kmh still
    // point to the units from before the switch.
    manager.LoadUnitSystem("en", true);
    EXPECT_EQ(manager.GetLanguage(), "en");
    EXPECT_EQ(hr->GetName(), "hour");
    EXPECT_EQ(hr->GetLabel(), "hr");
    EXPECT_EQ(kmh->GetLabel(), "km/hr");
    EXPECT_EQ(manager.FindUnitType("utArea")->GetName(), "Area");
    EXPECT_EQ(manager.GetUnitsOfMeasure(), manager.GetUnitsOfMeasure());
    double out = 0.0;
    // 36 km in an hour is 36000 m in 3600 s, hence 10. One unit was composed under English and the
    // other under German, which must not matter for converting.
    ASSERT_EQ(kmh->Convert(U("m1sec-1"), 36.0, out), SC_SUCCESS);
    EXPECT_NEAR(out, 10.0, 1e-12);
}

TEST_F(ShippedCatalogue, LanguageCodesAreLettersOnly)
{
    // A file that a path-like code could reach must never be read.
    WriteUnitFile("UnitSystem.x.xml", "<UnitSystemTranslation/>");
    // Covers separators, dots, a space and the empty code. The code deutschxx has nothing but
    // letters and must be refused all the same, so letters alone are not enough.
    for (const char* code : {"../en", "de/..", "..", "de.x", "d e", "", "deutschxx", "de\\x", "x.xml"}) {
        // Cleared for each code, so that the message found belongs to this code and not to an
        // earlier one.
        m_log.clear();
        manager.LoadUnitSystem(code, true);
        EXPECT_TRUE(Logged("language code refused")) << code;
        EXPECT_EQ(manager.GetLanguage(), "en") << code;
    }
    // A null code must leave the language as it is; unlike above, no log entry is asked for.
    manager.LoadUnitSystem(nullptr, true);
    EXPECT_EQ(manager.GetLanguage(), "en");
    EXPECT_EQ(U("hr")->GetLabel(), "hr");
}

TEST_F(ShippedCatalogue, MissingLanguageFileKeepsTheTexts)
{
    manager.LoadUnitSystem("fr", true);
    // A language without a file counts as no error: nothing is logged, and the language stays the
    // one whose texts are still in place.
    EXPECT_EQ(m_log, "");
    EXPECT_EQ(manager.GetLanguage(), "en");
    EXPECT_EQ(U("hr")->GetLabel(), "hr");
    // The label indexes were emptied for the load and stay so until a
    // language file is found.
    EXPECT_EQ(manager.FindUnitOfMeasureByLabel("hr"), nullptr);
    // A later load that finds its file fills the indexes again, so the gap left by the failed one
    // is not permanent.
    manager.LoadUnitSystem("de", true);
    EXPECT_EQ(manager.FindUnitOfMeasureByLabel("h"), U("hr"));
}
