/*
 * Checks KXISODocTargetRate, a value input and a unit list that together show one rate, by
 * building it on the fixture's router. The tests feed it number changes as an operator would, for
 * the list (7290) and for the value (7288), then read the rate back as a TaskDataDisplayRecord or
 * look at the attribute commands it sent. The kinds of rate go into a process-wide manager and the
 * unit system is a global setting, so SetUp registers the kinds only where they are missing and
 * TearDown puts the metric system back.
 */
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "CormiraKX3UIApp/Controls/KXISODocTargetRate.hpp"
#include "FieldTestSupport.hpp"
#include "RepresentationSystem/RepresentationManager.hpp"
#include "RepresentationSystem/UnitOfMeasurePreference.hpp"
#include "RepresentationSystem/VariableRepresentation.hpp"
#include "UIAppFixture.hpp"
#include "UISupport/UINumericField.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

namespace uiapp_test {
namespace {

// Three kinds of rate of the test's own, added to the program's catalogue:
// A in volume (metric: l, then the default ml; English: the default gal and
// qt), B in mass (kg; lb) and C in area with units in the English system
// only.
constexpr std::uint16_t kA = 9101;
constexpr std::uint16_t kB = 9102;
constexpr std::uint16_t kC = 9103;

UnitOfMeasure* Unit(const char* id) { return UnitSystemManager::GetManager()->FindUnitOfMeasure(id); }

// Registers one kind of rate under the tag. The first unit of each system becomes its default
// preference and the rest are added after it, so {"ml", "l"} makes ml the metric default. The
// function returns void because the ASSERT macros need that; a failed one leaves this function
// only, not the test that called it.
void AddRepresentation(std::uint16_t tag, const char* defaultUnit,
                       const std::vector<std::pair<const char*, std::vector<const char*>>>& systems)
{
    RepresentationManager* manager = RepresentationManager::GetManager();
    // The manager outlives a single test, so a later test in the same process finds the tag taken
    // and leaves the kind as it is.
    if (manager->GetRepresentation(tag) != nullptr)
        return;
    auto representation = std::make_unique<VariableRepresentation>();
    ASSERT_EQ(
        representation->Initialize(manager, "testRate" + std::to_string(tag), tag, false, Unit(defaultUnit), 7, 0), 0u);
    representation->SetUnitType(Unit(defaultUnit)->GetUnitType());
    for (const auto& [system, units] : systems) {
        UnitOfMeasureSystem* s = UnitSystemManager::GetManager()->FindUnitOfMeasureSystem(system);
        for (std::size_t i = 0; i < units.size(); ++i) {
            auto* preference = new UnitOfMeasurePreference(representation.get(), Unit(units[i]), s);
            // The same range, as each unit gives it.
            if (std::string(units[i]) == "l")
                preference->SetPresentationRange(0.0, 5000.0);
            if (std::string(units[i]) == "ml")
                preference->SetPresentationRange(0.0, 5000000.0);
            ASSERT_TRUE(i == 0 ? representation->SetDefaultPreference(preference)
                               : representation->AddPreference(preference));
        }
    }
    // release() ends the unique_ptr's hold, so the representation survives this function; after an
    // earlier failed assert it is still deleted on return.
    ASSERT_TRUE(manager->AddRepresentation(representation.release()));
}

class TargetRate : public UIApp {
protected:
    void SetUp() override
    {
        UIApp::SetUp();
        UINumericField::SetGlobalLanguage("en");
        UINumericField::SetGlobalUnitOfMeasureSystem("umsMetric");
        AddRepresentation(kA, "ml", {{"umsMetric", {"ml", "l"}}, {"umsEnglish", {"gal", "qt"}}});
        AddRepresentation(kB, "kg", {{"umsMetric", {"kg"}}, {"umsEnglish", {"lb"}}});
        AddRepresentation(kC, "ha", {{"umsEnglish", {"ac"}}});
        rate = std::make_unique<KXISODocTargetRate>(&router);
        // What the control sends while it is being built is pumped out and dropped, so a test sees
        // only the commands its own steps cause.
        Pump();
        sent.clear();
    }
    void TearDown() override
    {
        // The control was given a pointer to the fixture's router, so it goes before the base
        // class takes the fixture down. The metric system is set again because the global setting
        // would otherwise carry English over into later tests.
        rate.reset();
        UINumericField::SetGlobalUnitOfMeasureSystem("umsMetric");
        UIApp::TearDown();
    }
    std::vector<std::string> Entries()
    {
        std::vector<std::string> entries;
        for (int i = 0; i < rate->GetUnitList().GetItemCount(); ++i) {
            std::string text;
            rate->GetUnitList().GetItemText(i, text);
            entries.push_back(text);
        }
        return entries;
    }
    TaskDataDisplayRecord Record()
    {
        TaskDataDisplayRecord record;
        rate->GetRecord(record);
        return record;
    }
    void Choose(std::uint8_t entry) { Route(uisupport_test::NumberChange(7290, entry)); }
    // The raw number is what the input holds before its scale is applied: 10000 is 100.0 at two
    // decimals and 10.0 at three.
    void Type(std::uint32_t raw) { Route(uisupport_test::NumberChange(7288, raw)); }
    // The Change Attribute commands (0xAF) sent to the value input.
    std::vector<Bytes> Attributes()
    {
        // Pumping first brings pending commands into sent, and the clear at the end makes each
        // call return only what came since the previous one.
        Pump();
        std::vector<Bytes> attributes;
        for (const Bytes& c : sent)
            if (c.size() == 8 && c[0] == 0xAF && Addresses(c, 7288))
                attributes.push_back(c);
        sent.clear();
        return attributes;
    }

    std::unique_ptr<KXISODocTargetRate> rate;
};

// Builds the eight bytes expected for one attribute. 0x78 0x1C is 7288 with the low byte first
// (0x1C78), and the value follows in the same order: 5000000 is 0x4C4B40 and goes out as 40 4B 4C
// 00.
Bytes Attribute(std::uint8_t id, std::uint32_t value)
{
    return {0xAF,
            0x78,
            0x1C,
            id,
            std::uint8_t(value),
            std::uint8_t(value >> 8),
            std::uint8_t(value >> 16),
            std::uint8_t(value >> 24)};
}

TEST_F(TargetRate, TheListNamesEveryUnitAndTheValueFollowsTheChosenOne)
{
    rate->SetRepresentations({kA, kB});
    // The extra entry (no unit), A's a1 and a2, and B's b1.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"", "l", "ml", "kg"}));
    // RepresentationOfUnit counts units from 0 without the extra entry, so unit 2 is list entry 3,
    // and the index past the last unit gives 0.
    EXPECT_EQ(rate->RepresentationOfUnit(0), kA);
    EXPECT_EQ(rate->RepresentationOfUnit(1), kA);
    EXPECT_EQ(rate->RepresentationOfUnit(2), kB);
    EXPECT_EQ(rate->RepresentationOfUnit(3), 0u);

    struct Step {
        const char* name;
        std::uint8_t entry;  // 0xFF: the operator types raw 10000 instead
        const char* label;
        double value;
        std::uint8_t decimals;
    };
    // The steps build on each other and must stay in this order. Raw 10000 at two decimals is 100;
    // the first unit takes that number over unconverted as 100 l, which then converts to 100000 ml
    // and back. Litres cannot become kilograms, so kg starts at 0.
    const Step steps[] = {
        {"typed without a unit, two decimals", 0xFF, "-----", 100.0, 2},
        {"a1 keeps what was typed", 1, "l", 100.0, 3},
        {"a1 to a2 converts", 2, "ml", 100000.0, 0},
        {"back to a1 converts", 1, "l", 100.0, 3},
        {"a1 to b1 starts again at 0", 3, "kg", 0.0, 0},
        {"no unit", 0, "-----", 0.0, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.entry == 0xFF)
            Type(10000);
        else
            Choose(s.entry);
        const TaskDataDisplayRecord record = Record();
        EXPECT_EQ(record.label, s.label);
        EXPECT_DOUBLE_EQ(record.value, s.value);
        EXPECT_EQ(record.decimals, s.decimals);
        // The flag carries the chosen list entry, which is still 0 after the typing step.
        EXPECT_EQ(record.flag, s.entry == 0xFF ? 0 : s.entry);
        // Every other field as a fresh record has it.
        EXPECT_EQ(record.representationTag, 0);
        EXPECT_EQ(record.unitId, nullptr);
    }

    // With a unit, what the operator types becomes the rate in that unit.
    Choose(2);
    Type(2500);
    EXPECT_EQ(Record().label, "ml");
    EXPECT_DOUBLE_EQ(Record().value, 2500.0);
    Choose(1);
    EXPECT_DOUBLE_EQ(Record().value, 2.5);
}

TEST_F(TargetRate, TheValueInputTakesDecimalsOffsetScaleAndRangeAsInputNumberAttributes)
{
    rate->SetRepresentations({kA, kB});
    // A plain 0 with two decimals: decimals (11), offset (9), scale (10).
    const float hundredth = 0.01f;
    EXPECT_EQ(Attributes(), (std::vector<Bytes>{Attribute(11, 2), Attribute(9, 0),
                                                Attribute(10, std::bit_cast<std::uint32_t>(hundredth))}));
    // a1 (l) has three decimals; the range 0 to 5000000 ml is 0 to 5000 l,
    // raw 5000 / 0.001 + 0.5.
    Choose(1);
    const float thousandth = 0.001f;
    // The offset (9) is not expected again: it stays at the 0 of the first batch.
    EXPECT_EQ(Attributes(),
              (std::vector<Bytes>{Attribute(11, 3), Attribute(10, std::bit_cast<std::uint32_t>(thousandth)),
                                  Attribute(7, 0), Attribute(8, 5000000)}));
    // a2 (ml) has none: the same range is other raw values.
    Choose(2);
    EXPECT_EQ(Attributes(), (std::vector<Bytes>{Attribute(11, 0), Attribute(10, std::bit_cast<std::uint32_t>(1.0f)),
                                                Attribute(8, 5000000)}));
    // A limit that is no number sends nothing.
    rate->GetValueInput().SetRange(std::nan(""), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(Attributes().empty());
}

TEST_F(TargetRate, AStoredRateIsShownInItsUnitOrAsAPlainNumber)
{
    rate->SetRepresentations({kA, kB});
    struct Case {
        const char* label;
        double value;
        std::uint8_t decimals;
        std::uint8_t entry;
        double shown;
    };
    // A label is matched against the current list only. gal belongs to the English system, so
    // under metric it ends at entry 0 with its number kept as 4.0.
    const Case cases[] = {
        {"-----", 12.5, 2, 0, 12.5},                                                   // the default record's text
        {"ml", 250.0, 0, 2, 250.0},  {"kg", 3.0, 0, 3, 3.0}, {"gal", 4.0, 1, 0, 4.0},  // no unit of the list
        {"", 7.25, 9, 0, 7.25},                                                        // decimals past 7 are cut to 7
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TaskDataDisplayRecord record;
        record.label = c.label;
        record.value = c.value;
        record.decimals = c.decimals;
        // No case expects 9, so the check below proves that SetFromRecord writes the entry it
        // found back into the record.
        record.flag = 9;
        rate->SetFromRecord(record);
        EXPECT_EQ(record.flag, c.entry);
        EXPECT_EQ(rate->GetListIndex(), c.entry);
        EXPECT_EQ(rate->GetUnitList().GetSelectedIndex(), c.entry);
        EXPECT_NEAR(Record().value, c.shown, 1e-9);
        EXPECT_EQ(Record().label, c.entry == 0 ? "-----" : c.label);
    }
}

TEST_F(TargetRate, AChangeOfUnitSystemMovesTheRateToTheNewSystemsDefaultUnit)
{
    rate->SetRepresentations({kA, kB});
    Choose(1);
    Type(2000);  // 2 l
    UINumericField::SetGlobalUnitOfMeasureSystem("umsEnglish");
    rate->RefreshUnits();
    // The rate was in l, yet it lands in gal, the new system's default for volume, and not in qt:
    // entry 2, at about 0.528 gal.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"", "qt", "gal", "lb"}));
    EXPECT_EQ(rate->GetListIndex(), 2);
    const TaskDataDisplayRecord record = Record();
    EXPECT_EQ(record.label, "gal");
    EXPECT_NEAR(record.value, 2.0 / 3.785411784, 1e-9);
}

TEST_F(TargetRate, AKindWithoutUnitsInTheMiddleLeavesTheLaterEntriesWithTheirOwnKind)
{
    // C has no metric unit and adds no entry, so kg directly follows A's two units and is unit 2,
    // entry 3.
    rate->SetRepresentations({kA, kC, kB});
    EXPECT_EQ(Entries(), (std::vector<std::string>{"", "l", "ml", "kg"}));
    EXPECT_EQ(rate->RepresentationOfUnit(2), kB);
    Choose(3);
    EXPECT_EQ(rate->GetRepresentationTag(), kB);
    Type(7);
    EXPECT_EQ(Record().label, "kg");
    EXPECT_DOUBLE_EQ(Record().value, 7.0);

    // A number from the implement shows in the first kind's default unit.
    VariableNumber fromImplement;
    ASSERT_EQ(fromImplement.SetValueWithUnitId(kA, "l", 1.5), 0u);
    // B is chosen at this point, so the number also moves the list back to A: 1.5 l becomes 1500
    // ml at entry 2, not the l it came in.
    rate->SetValue(fromImplement);
    EXPECT_EQ(rate->GetListIndex(), 2);
    EXPECT_EQ(Record().label, "ml");
    EXPECT_DOUBLE_EQ(Record().value, 1500.0);
}

}  // namespace
}  // namespace uiapp_test
