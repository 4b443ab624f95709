/*
 * Exercises number representations and enumerated types through small objects built in code,
 * without loading a catalogue. The Metres fixture supplies one representation in metres. Its
 * Default and Allowed helpers wrap a unit and a unit system in a preference and offer it to that
 * representation, which takes the object over when it accepts it. The tests then read back digits,
 * decimals, ranges and preference lists, and check that refused input leaves the earlier state
 * usable. The last two tests need no fixture and cover tag clashes, ownership between types and
 * the arguments Initialize insists on.
 */
#include "RepTestSupport.hpp"
#include "RepresentationSystem/DefinedRepresentation.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "RepresentationSystem/RepresentationManager.hpp"
#include "RepresentationSystem/UnitOfMeasurePreference.hpp"
#include "RepresentationSystem/VariableRepresentation.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"
#include "UnitSystem/UnitOfMeasureSystem.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>

using reptest::U;

namespace {

UnitOfMeasureSystem* System(const char* id)
{
    return reptest::Units()->FindUnitOfMeasureSystem(id);
}

// A representation in metres, 6 digits and 2 decimals, built as the loader
// builds one.
class Metres : public ::testing::Test {
protected:
    // A failed ASSERT here makes the framework skip the test body, so the tests can rely on an
    // initialized rep.
    void SetUp() override
    {
        ASSERT_EQ(rep.Initialize(&manager, "distance", 500, false, U("m"), 6, 2), SC_SUCCESS);
        // From here on rep has a unit type, and preferences in a unit of another type, such as
        // "sec", are refused.
        rep.SetUnitType(U("m")->GetUnitType());
    }
    // Returns a raw object that the caller owns. Default and Allowed put it straight into a
    // unique_ptr.
    UnitOfMeasurePreference* Preference(const char* unit, const char* system)
    {
        return new UnitOfMeasurePreference(&rep, U(unit), System(system));
    }
    // Returns whether rep took the preference as the default of the system. On refusal the
    // unique_ptr deletes the object. On success release() gives it up, because rep is then its
    // owner and a second delete would follow otherwise.
    bool Default(const char* unit, const char* system)
    {
        std::unique_ptr<UnitOfMeasurePreference> p(Preference(unit, system));
        if (!rep.SetDefaultPreference(p.get()))
            return false;
        p.release();
        return true;
    }
    // Same ownership handling as Default, but the preference joins the units allowed beside the
    // default.
    bool Allowed(const char* unit, const char* system)
    {
        std::unique_ptr<UnitOfMeasurePreference> p(Preference(unit, system));
        if (!rep.AddPreference(p.get()))
            return false;
        p.release();
        return true;
    }

    // Declared before rep, so it is constructed first and destroyed last. rep is initialized with
    // its address, so keep this order.
    RepresentationManager manager{reptest::Units()};
    VariableRepresentation rep;
};

} // namespace

TEST_F(Metres, DigitsAndDecimalsFollowTheUnitPerSystem)
{
    // "m" is the default in two systems and "ft" in the third, so the table below covers a default
    // in the representation's own unit and one that needs conversion.
    ASSERT_TRUE(Default("m", "umsMetric"));
    ASSERT_TRUE(Allowed("cm", "umsMetric"));
    ASSERT_TRUE(Allowed("km", "umsMetric"));
    ASSERT_TRUE(Default("m", "umsMixed"));
    ASSERT_TRUE(Allowed("cm", "umsMixed"));
    ASSERT_TRUE(Allowed("km", "umsMixed"));
    ASSERT_TRUE(Allowed("ft", "umsMixed"));
    ASSERT_TRUE(Default("ft", "umsEnglish"));
    ASSERT_TRUE(Allowed("in", "umsEnglish"));
    ASSERT_TRUE(Allowed("mi", "umsEnglish"));

    struct Case {
        const char* system;
        const char* unit;
        int digits;
        int decimals;
    };
    // Expected values move by the power of ten between metre and unit: digits gain it, decimals
    // lose it. 1 m is 100 cm, so 6 and 2 become 6+2=8 and 2-2=0. 1 m is 0.001 km, so they become
    // 6-3=3 and 2+3=5.
    const Case cases[] = {
        {"umsMetric", "m", 6, 2},
        {"umsMetric", "cm", 8, 0},
        {"umsMetric", "km", 3, 5},
        {"umsMixed", "m", 6, 2},
        {"umsMixed", "cm", 8, 0},
        {"umsMixed", "km", 3, 5},
        // 1 m = 3.28 ft (one power of ten), 39.4 in (two), 0.00062 mi (minus three).
        {"umsMixed", "ft", 7, 1},
        {"umsEnglish", "ft", 7, 1},
        {"umsEnglish", "in", 8, 0},
        {"umsEnglish", "mi", 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.system) + " " + c.unit);
        // GetPreference is tried first for the allowed units. A null result sends the case to the
        // system's default.
        UnitOfMeasurePreference* p = rep.GetPreference(c.unit, c.system);
        if (p == nullptr)
            p = rep.GetDefaultPreference(c.system);
        ASSERT_NE(p, nullptr);
        // Guards the fallback: without it a missing allowed unit would be judged by the digits of
        // the default unit.
        ASSERT_EQ(p->GetUnitOfMeasure(), U(c.unit));
        EXPECT_EQ(p->GetDigits(), c.digits);
        EXPECT_EQ(p->GetDecimals(), c.decimals);
    }
}

TEST_F(Metres, StoredDigitsAndDecimalsWinAndDerivedOnesStayAtZeroOrAbove)
{
    // Derived values for cm would be 8 digits and 0 decimals, so the 3 read back below can only be
    // the stored one.
    UnitOfMeasurePreference stored(&rep, U("cm"), System("umsMetric"));
    stored.SetDecimals(0);
    stored.SetDigits(3);
    EXPECT_EQ(stored.GetDecimals(), 0);
    EXPECT_EQ(stored.GetDigits(), 3);

    // One digit and one decimal are few enough for the shift to pass zero. In mm the decimals
    // would be 1-3=-2 and are held at 0. In km the digits would be 1-3=-2 and are held at 0, while
    // the decimals grow to 1+3=4.
    VariableRepresentation oneDecimal;
    ASSERT_EQ(oneDecimal.Initialize(&manager, "d", 501, false, U("m"), 1, 1), SC_SUCCESS);
    UnitOfMeasurePreference millimetres(&oneDecimal, U("mm"), System("umsMetric"));
    EXPECT_EQ(millimetres.GetDecimals(), 0);
    UnitOfMeasurePreference kilometres(&oneDecimal, U("km"), System("umsMetric"));
    EXPECT_EQ(kilometres.GetDigits(), 0);
    EXPECT_EQ(kilometres.GetDecimals(), 4);

    // With no representation and no unit there is nothing to derive from, and -1 marks both values
    // as unknown. That keeps them apart from a real 0.
    UnitOfMeasurePreference empty;
    EXPECT_EQ(empty.GetDecimals(), -1);
    EXPECT_EQ(empty.GetDigits(), -1);
    EXPECT_FALSE(empty.UsesThousandSeparators());
}

TEST_F(Metres, PreferencesAreEqualByUnitAndSystemOnly)
{
    UnitOfMeasurePreference a(&rep, U("cm"), System("umsMetric"));
    UnitOfMeasurePreference b(&rep, U("cm"), System("umsMetric"));
    // Digits and range are set on b alone, to show that neither takes part in the comparison.
    b.SetDigits(2);
    b.SetPresentationRange(10, 5);
    EXPECT_TRUE(a == b);
    UnitOfMeasurePreference c(&rep, U("cm"), System("umsMixed"));
    EXPECT_FALSE(a == c);
    // The cast gives the null a preference pointer type for the comparison, which must answer
    // false rather than follow the pointer.
    EXPECT_FALSE(a == static_cast<const UnitOfMeasurePreference*>(nullptr));
    // A range is stored as given, even the wrong way round.
    double minimum = 0, maximum = 0;
    EXPECT_TRUE(b.GetPresentationRange(minimum, maximum));
    EXPECT_EQ(minimum, 10.0);
    EXPECT_EQ(maximum, 5.0);
    // minimum still holds 10 from the call before, so the 0 seen next shows that a preference
    // without a range also writes the output when it returns false.
    EXPECT_FALSE(a.GetPresentationRange(minimum, maximum));
    EXPECT_EQ(minimum, 0.0);
}

TEST_F(Metres, PreferenceOutsideItsSystemIsRefused)
{
    // Must exist before the refused calls, since it is asked afterwards whether an assertion was
    // seen.
    AssertionRecorder recorder;
    UnitOfMeasurePreference p;
    EXPECT_EQ(p.Initialize(&rep, U("ft"), System("umsMetric")), SC_PARAMETER_ERROR);
    EXPECT_EQ(p.Initialize(&rep, nullptr, System("umsMetric")), SC_PARAMETER_ERROR);
    EXPECT_TRUE(recorder.Saw("false"));
    // The two refusals leave the object reusable: the same p can still be initialized with a unit
    // of the system.
    EXPECT_EQ(p.Initialize(&rep, U("cm"), System("umsMetric")), SC_SUCCESS);
}

TEST_F(Metres, DefaultAndAllowedPreferencesExcludeEachOther)
{
    // A unit has one role per system. cm is allowed first and so cannot become default, then m is
    // default and so cannot be allowed. Adding cm a second time is refused as well.
    ASSERT_TRUE(Allowed("cm", "umsMetric"));
    EXPECT_FALSE(Default("cm", "umsMetric"));
    ASSERT_TRUE(Default("m", "umsMetric"));
    EXPECT_FALSE(Allowed("m", "umsMetric"));
    EXPECT_FALSE(Allowed("cm", "umsMetric"));
    // The same unit again as default is refused; another one replaces it.
    EXPECT_FALSE(Default("m", "umsMetric"));
    ASSERT_TRUE(Default("km", "umsMetric"));
    EXPECT_EQ(rep.GetUnitOfMeasureForSystem("umsMetric"), U("km"));
    // Another unit type is refused once the representation has one.
    EXPECT_FALSE(Default("sec", "umsMixed"));

    VariableRepresentation::PreferenceList list;
    // The flag asks for the default too, which comes after the allowed units. m is gone from the
    // list because km replaced it.
    rep.GetPreferences("umsMetric", true, list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->GetUnitOfMeasure(), U("cm"));
    EXPECT_EQ(list[1]->GetUnitOfMeasure(), U("km"));
    // Cleared between calls so that the next check rests on one call alone.
    list.clear();
    ASSERT_TRUE(Default("m", "umsMixed"));
    // Without the flag a system that has just a default yields nothing.
    rep.GetPreferences("umsMixed", false, list);
    EXPECT_TRUE(list.empty());
    rep.GetPreferences("umsMixed", true, list);
    ASSERT_EQ(list.size(), 1u);
    list.clear();
    rep.GetPreferences("", true, list);
    EXPECT_TRUE(list.empty());
}

TEST_F(Metres, PresentationRangeComesFromThePreferenceOrIsConverted)
{
    // Unlike a preference, the representation refuses a minimum above the maximum. The failed read
    // below shows that nothing was kept. Equal bounds are accepted.
    EXPECT_FALSE(rep.SetPresentationRange(5, 2));
    double minimum = -1, maximum = -1;
    EXPECT_FALSE(rep.GetPresentationRange(U("cm"), minimum, maximum));
    EXPECT_TRUE(rep.SetPresentationRange(2, 2));
    EXPECT_TRUE(rep.SetPresentationRange(0, 100));

    // No preference for cm exists here, so the representation's own 0 to 100 m is converted: 100 *
    // 100 = 10000 cm.
    EXPECT_TRUE(rep.GetPresentationRange(U("cm"), minimum, maximum));
    EXPECT_DOUBLE_EQ(minimum, 0.0);
    EXPECT_DOUBLE_EQ(maximum, 10000.0);

    // A preference for the unit itself answers alone, with or without a range.
    ASSERT_TRUE(Allowed("mm", "umsMetric"));
    // The mm preference has no range of its own, so the answer is false although 0 to 100 m could
    // be converted.
    EXPECT_FALSE(rep.GetPresentationRange(U("mm"), minimum, maximum));
    // A unit of another type cannot take the range.
    EXPECT_FALSE(rep.GetPresentationRange(U("sec"), minimum, maximum));
}

TEST(DefinedRepresentation, MembersAndReferencesShareTheTags)
{
    RepresentationManager manager(reptest::Units());
    auto* referenced = new DefinedRepresentation();
    ASSERT_EQ(referenced->Initialize(&manager, "ref", 900), SC_SUCCESS);
    // From here the manager owns the referenced type, and that type in turn owns its member, so
    // the test deletes neither.
    ASSERT_TRUE(manager.AddRepresentation(referenced));
    auto* referencedMember = new EnumerationMember();
    ASSERT_EQ(referencedMember->Initialize(&manager, "inner", 7001), SC_SUCCESS);
    ASSERT_TRUE(referenced->AddMember(referencedMember));
    {
        // The inner scope destroys this type before the manager, so the checks after it show that
        // a reference is not owned.
        DefinedRepresentation type;
        EXPECT_EQ(type.Initialize(nullptr, "t", 901), SC_PARAMETER_ERROR);
        ASSERT_EQ(type.Initialize(&manager, "t", 901), SC_SUCCESS);
        EXPECT_TRUE(type.IsInitialized());
        ASSERT_TRUE(type.AddReference(referenced));
        // Tag 900 is already taken by the reference, so the member is refused. Ownership stays
        // with the test, hence the delete.
        auto* clash = new EnumerationMember();
        ASSERT_EQ(clash->Initialize(&manager, "clash", 900), SC_SUCCESS);
        EXPECT_FALSE(type.AddMember(clash));
        delete clash;
        EXPECT_FALSE(type.HasMember(900));
        EXPECT_TRUE(type.HasReference(900));
        // 7001 belongs to the referenced type. FindMember looks at the type's own members and does
        // not follow references.
        EXPECT_EQ(type.FindMember(7001), nullptr);
        EXPECT_EQ(type.FindMember(0), nullptr);
        EXPECT_FALSE(type.HasMember(0));
        EXPECT_EQ(type.FindMemberById(""), nullptr);

        AssertionRecorder recorder;
        EXPECT_FALSE(type.AddMember(nullptr));
        EXPECT_TRUE(recorder.Saw("false"));
    }
    // The referenced type outlives the one that referred to it.
    EXPECT_EQ(referenced->FindMember(7001), referencedMember);
    EXPECT_EQ(manager.FindRepresentation(900), referenced);
}

TEST(Representation, InitializeNeedsAManagerAndAnId)
{
    RepresentationManager manager(reptest::Units());
    EnumerationMember member;
    EXPECT_EQ(member.Initialize(nullptr, "x", 1), SC_PARAMETER_ERROR);
    EXPECT_EQ(member.Initialize(&manager, "", 1), SC_PARAMETER_ERROR);
    ASSERT_EQ(member.Initialize(&manager, "x", 1), SC_SUCCESS);
    EXPECT_EQ(member.GetNameLanguage(), "en");
    // A successful Initialize does not make a member report itself initialized, whereas the
    // DefinedRepresentation in the test above does so at once.
    EXPECT_FALSE(member.IsInitialized());
}
