/*
 * Checks the shipped catalogue against tables of the tags, units and members that callers depend
 * on. The first three tests read the manager returned by reptest::Representations() and leave its
 * texts alone. The ShippedTranslations tests load a private unit system and manager instead,
 * because a language change rewrites names inside the live objects. They compare a textual
 * snapshot of the catalogue from before and after such a change, look for names left untranslated,
 * and read a name from a second thread while the language switches.
 */
#include "RepTestSupport.hpp"
#include "RepresentationSystem/DefinedRepresentation.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "RepresentationSystem/RepresentationManager.hpp"
#include "RepresentationSystem/UnitOfMeasurePreference.hpp"
#include "RepresentationSystem/VariableRepresentation.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"
#include "UnitSystem/UnitSystemManager.hpp"
#include "UnitSystem/UnitType.hpp"

#include <atomic>
#include <cfenv>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Variable representations other parts of the system select by tag, with a
// unit they set values in.
struct NamedNumber {
    std::uint32_t tag;
    const char* unit;
};
// A tag may have several rows, one for each unit used with it: 31 is listed with l1ha-1, gal1ac-1
// and l1ac-1. Every row is checked against the representation's unit type, so all units of one tag
// must share that type.
const NamedNumber kNamedNumbers[] = {
    {2, "mm"},       {3, "arcdeg"},      {6, "prcnt"},       {10, "ac"},         {11, "ac"},
    {14, "ft"},      {15, "sec"},        {20, "m"},          {21, "ft"},         {23, "in"},
    {24, "in"},      {26, "mm"},         {31, "l1ha-1"},     {31, "gal1ac-1"},   {31, "l1ac-1"},
    {33, "m"},       {37, "t1ha-1"},     {41, "kg1ha-1"},    {43, "bu1ac-1"},
    {44, "g1ha-1"},  {45, "g1ha-1"},     {46, "g1ha-1"},     {47, "g1ha-1"},     {49, "ml1ha-1"},
    {50, "ml1ha-1"}, {51, "gal1ac-1"},   {52, "in"},         {53, "in"},         {56, "g1ha-1"},
    {57, "g1ha-1"},  {59, "seeds1ha-1"}, {60, "seeds1ac-1"}, {61, "seeds1ac-1"}, {62, "in"},
    {63, "prcnt"},   {64, "F"},          {65, "km1hr-1"},    {66, "F"},          {67, "ha"},
    {67, "m2"},      {68, "kg"},         {70, "seeds"},      {73, "arcdeg"},     {74, "m"},
    {76, "arcdeg"},  {77, "arcdeg"},     {78, "m"},          {78, "ft"},         {81, "km1hr-1"},
    {81, "mi1hr-1"}, {81, "m1sec-1"},    {81, "ft1sec-1"},   {82, "sec"},        {88, "mm"},
    {89, "mm"},      {90, "mm"},         {92, "mm"},         {93, "mm"},         {94, "mm"},
    {96, "row"},     {97, "row"},        {99, "l1hr-1"},     {100, "l"},         {127, "mm"},
    {127, "cm"},     {128, "mm"},        {128, "cm"},        {131, "ft"},        {133, "ha1hr-1"},
    {138, "cm"},     {139, "arcdeg"},    {140, "cm"},        {142, "in"},        {144, "cm"},
    {151, "in"},     {152, "row"},       {157, "ft"},        {158, "ft"},        {159, "mi1hr-1"},
    {160, "ft"},     {161, "ft"},        {163, "m"},         {166, "m"},         {167, "m"},
    {169, "m"},      {193, "ft"},        {207, "ratio"},     {211, "ft"},
    // The harvest monitors' values and totals.
    {35, "bale1ac-1"}, {35, "bale1ha-1"},
    {36, "kg"},      {39, "bu1ac-1"},    {40, "kg"},         {103, "kg"},        {106, "prcnt"},
    {107, "prcnt"},  {110, "lb1ac-1"},   {111, "lb1ac-1"},   {121, "lb1ac-1"},   {122, "lb1ac-1"},
    {145, "ml1t-1"}, {146, "mm"},        {148, "prcnt"},     {149, "prcnt"},     {150, "points"},
    {195, "kg"},     {196, "kg"},        {205, "ml"},
};

// Defined types other parts select by tag, with the members they name.
struct NamedType {
    std::uint32_t tag;
    // May be empty. The type must then still exist and have at least one member, but no particular
    // tag is required.
    std::vector<std::uint32_t> members;
};
// Both ends are included: Range(5078, 5085) gives eight tags. A first above last gives an empty
// list. last must stay below the largest 32-bit value, or t would wrap to 0 and the loop would not
// end.
std::vector<std::uint32_t> Range(std::uint32_t first, std::uint32_t last)
{
    std::vector<std::uint32_t> tags;
    for (std::uint32_t t = first; t <= last; ++t)
        tags.push_back(t);
    return tags;
}
const std::vector<NamedType>& NamedTypes()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const std::vector<NamedType> types = {
        {1001, {}},
        {1003, {5003, 5004}},
        {1004, {}},
        {1005, {5013, 5014, 5015, 5016, 5017, 5088}},
        {1006, {}},
        {1007, {5025, 5026, 5027}},
        {1008, {5028, 5029, 5030}},
        {1009, {5031, 5032, 5146, 5147, 5148}},
        {1010, {}},
        {1011, {}},
        {1012, {5070, 5071, 5072, 5073}},
        {1013, {5067, 5069}},
        {1015, {}},
        {1016, {}},
        {1017, {5086, 5087}},
        {1019, {5091}},
        {1020, {5102}},
        {1021, {}},
        {1022, {}},
        {1023, {}},
        {1024, {}},
        {1026, {5117, 5118, 5119, 5120, 5145}},
        {1027, {5121, 5122}},
        {1028, {5123, 5124, 5125, 5126, 5127, 5128, 5129, 5130, 5131}},
        {1029, {}},
        {1031, {5143, 5144}},
        {1032, {}},
    };
    return types;
}

} // namespace

TEST(ShippedContent, EveryNamedNumberResolvesAndTakesItsUnit)
{
    RepresentationManager* manager = reptest::Representations();
    // These versions are tied to the installed content, so a content update has to change them
    // here too.
    EXPECT_EQ(manager->GetSchemaVersion(), "3.1");
    EXPECT_EQ(manager->GetContentVersion(), "4.131");
    for (const NamedNumber& named : kNamedNumbers) {
        SCOPED_TRACE(std::to_string(named.tag) + " " + named.unit);
        // The cast yields null both for an unknown tag and for a tag that belongs to another kind
        // of representation, so one check covers both.
        auto* representation = dynamic_cast<VariableRepresentation*>(manager->FindRepresentation(named.tag));
        ASSERT_NE(representation, nullptr);
        EXPECT_FALSE(representation->GetName().empty());
        UnitOfMeasure* unit = reptest::U(named.unit);
        ASSERT_NE(unit, nullptr);
        // Checked for null first, since two missing unit types would otherwise compare as equal.
        ASSERT_NE(representation->GetUnitType(), nullptr);
        // Compares addresses, not names. It holds because the units and the representations come
        // from the same loaded unit system.
        EXPECT_EQ(unit->GetUnitType(), representation->GetUnitType());
    }
}

TEST(ShippedContent, EveryNumberHasADisplayUnitInEachSystem)
{
    for (const auto& entry : reptest::Representations()->GetCatalogue()) {
        auto* representation = dynamic_cast<VariableRepresentation*>(entry.second);
        // Enumerated types have no unit and are skipped.
        if (representation == nullptr)
            continue;
        SCOPED_TRACE(representation->GetDomainId());
        EXPECT_TRUE(representation->IsInitialized());
        for (const char* system : {"umsMetric", "umsEnglish", "umsMixed"}) {
            UnitOfMeasurePreference* preference = representation->GetDefaultPreference(system);
            // Fatal, because the pointer is used right below. The system is added to the message,
            // as the trace names just the representation.
            ASSERT_NE(preference, nullptr) << system;
            EXPECT_EQ(preference->GetRepresentation(), representation);
            // Stricter than the derivation itself, which can fall to 0 digits: 3 digits shown in a
            // unit 1000 times larger give 3-3=0. Shipped content must leave at least one digit in
            // each of the three systems.
            EXPECT_GE(preference->GetDigits(), 1);
            EXPECT_GE(preference->GetDecimals(), 0);
        }
    }
}

TEST(ShippedContent, EveryNamedTypeAndMemberResolves)
{
    RepresentationManager* manager = reptest::Representations();
    for (const NamedType& named : NamedTypes()) {
        SCOPED_TRACE(named.tag);
        auto* type = dynamic_cast<DefinedRepresentation*>(manager->FindRepresentation(named.tag));
        ASSERT_NE(type, nullptr);
        EXPECT_FALSE(type->GetName().empty());
        // Applies to every listed type, including those whose row names no members.
        EXPECT_FALSE(type->GetMembers().empty());
        for (std::uint32_t member : named.members) {
            ASSERT_NE(type->FindMember(member), nullptr) << member;
            EXPECT_FALSE(type->FindMember(member)->GetName().empty());
        }
    }
    // The headland function types and values together hold members 5091 to
    // 5149 that are not claimed by the connection and axle types. Each type
    // numbers its own members, so a number may recur in another type (the
    // differential types reuse some of the headland triggers' numbers).
    std::map<std::uint32_t, std::set<std::uint32_t>> owners;
    for (const auto& entry : manager->GetCatalogue()) {
        auto* type = dynamic_cast<DefinedRepresentation*>(entry.second);
        if (type == nullptr)
            continue;
        for (const auto& member : type->GetMembers())
            owners[member.first].insert(type->GetDomainTag());
    }
    // True if at least one of the given types has the member; further owners do not matter. The
    // lookup adds an empty set for an unknown number, which then counts as not owned.
    const auto ownedBy = [&owners](std::uint32_t member, std::initializer_list<std::uint32_t> types) {
        for (std::uint32_t type : types)
            if (owners[member].count(type) != 0)
                return true;
        return false;
    };
    // Walks the whole range without gaps, so a single number missing from all the listed types
    // fails and is printed.
    for (std::uint32_t tag : Range(5091, 5149))
        EXPECT_TRUE(ownedBy(tag, {1019, 1020, 1021, 1022, 1023, 1024, 1029, 1009, 1031})) << tag;
    for (std::uint32_t tag : Range(5078, 5085))
        EXPECT_TRUE(ownedBy(tag, {1015, 1016})) << tag;
    EXPECT_TRUE(ownedBy(5150, {1032}));
}

class ShippedTranslations : public RepFilesFixture {
protected:
    void SetUp() override
    {
        // The base fixture has to be set up before the content is installed, and the content
        // before anything is loaded from it.
        RepFilesFixture::SetUp();
        InstallShippedContent();
        // Units come before the catalogue, because its preferences refer to them.
        units.LoadUnitSystem("en", false);
        manager = std::make_unique<RepresentationManager>(&units);
        // With false the catalogue is built. The tests later pass true, which changes the texts of
        // the objects already there.
        ASSERT_EQ(manager->Load(false, "en"), SC_SUCCESS);
    }

    // Everything but the texts, to show a language change leaves it alone.
    std::string Shape() const
    {
        std::ostringstream shape;
        for (const auto& entry : manager->GetCatalogue()) {
            const Representation* r = entry.second;
            // The address is part of the snapshot, so an object replaced by an identical copy
            // shows up as a change. Snapshots can therefore be compared only within one run and
            // for one manager.
            shape << entry.first << "@" << r << ":" << r->GetDomainId() << ";";
            if (auto* v = dynamic_cast<const VariableRepresentation*>(r)) {
                shape << v->GetDigits() << "," << v->GetDecimals() << ","
                      << v->GetDefaultUnit()->GetDomainId();
                for (const char* system : {"umsEnglish", "umsMetric", "umsMixed"}) {
                    VariableRepresentation::PreferenceList list;
                    // Includes the default, so a changed default unit or a changed order of
                    // preferences alters the snapshot.
                    v->GetPreferences(system, true, list);
                    for (const UnitOfMeasurePreference* p : list)
                        shape << "|" << p << p->GetUnitOfMeasure()->GetDomainId() << p->GetDigits()
                              << p->GetDecimals();
                }
            }
            if (auto* d = dynamic_cast<const DefinedRepresentation*>(r)) {
                // Members are recorded by tag, address and domain id. Their names are left out
                // because they are expected to change.
                for (const auto& m : d->GetMembers())
                    shape << "|" << m.first << "@" << m.second << m.second->GetDomainId();
            }
            shape << "\n";
        }
        return shape.str();
    }

    // Declared before manager, which is given its address, so it is destroyed after it.
    UnitSystemManager units;
    std::unique_ptr<RepresentationManager> manager;
};

TEST_F(ShippedTranslations, LanguageChangeRelabelsOnly)
{
    const std::string before = Shape();
    // Both pointers are taken before the language change and used after it. They stay valid
    // because loading with true keeps the objects.
    auto* area = manager->FindRepresentation(10);
    auto* inline_ = dynamic_cast<DefinedRepresentation*>(manager->FindRepresentation(1007));
    ASSERT_NE(area, nullptr);
    ASSERT_NE(inline_, nullptr);
    EXPECT_EQ(area->GetName(), "Field area");
    EXPECT_EQ(inline_->FindMember(5026)->GetName(), "Ahead");

    ASSERT_EQ(manager->Load(true, "de"), SC_SUCCESS);
    // The German file is UTF-8; texts are kept in the language's code page.
    EXPECT_EQ(area->GetName(), "Feldfl\xe4"
                               "che");
    EXPECT_EQ(area->GetNameLanguage(), "de");
    // \xe4 is the single byte for the umlaut, where UTF-8 would need two. The letter n cannot
    // continue a hexadecimal escape, so this literal stays whole. In the field name above, the c
    // would be read as part of the escape, which is why that literal is split.
    EXPECT_EQ(inline_->GetName(), "L\xe4ngsrichtung");
    EXPECT_EQ(inline_->FindMember(5026)->GetName(), "Vorne");
    EXPECT_EQ(inline_->FindMember(5026)->GetNameLanguage(), "de");
    // The manager goes on reporting the language of the full load. The language of a text is asked
    // from the representation or member itself.
    EXPECT_EQ(manager->GetLanguage(), "en");
    EXPECT_EQ(Shape(), before);

    // Going back shows that a relabelled catalogue can be relabelled again and that the English
    // texts return in full.
    ASSERT_EQ(manager->Load(true, "en"), SC_SUCCESS);
    EXPECT_EQ(area->GetName(), "Field area");
    EXPECT_EQ(inline_->FindMember(5026)->GetName(), "Ahead");
    EXPECT_EQ(Shape(), before);
}

TEST_F(ShippedTranslations, EveryNameIsTranslated)
{
    ASSERT_EQ(manager->Load(true, "de"), SC_SUCCESS);
    for (const auto& entry : manager->GetCatalogue()) {
        // The language mark is compared rather than the text, since a translation may be spelled
        // the same as the English name.
        EXPECT_EQ(entry.second->GetNameLanguage(), "de") << entry.first;
        if (auto* d = dynamic_cast<DefinedRepresentation*>(entry.second)) {
            // Members carry their own language mark, so a translated type says nothing about its
            // members.
            for (const auto& m : d->GetMembers()) {
                EXPECT_EQ(m.second->GetNameLanguage(), "de") << m.first;
            }
        }
    }
}

// Texts are rewritten by a language change while other tasks read them.
TEST_F(ShippedTranslations, NamesStayReadableDuringALanguageChange)
{
    Representation* area = manager->FindRepresentation(10);
    // Atomic because the main thread writes it while the reader polls it.
    std::atomic<bool> done{false};
    std::thread reader([&] {
        // The rounding mode belongs to the calling thread, so this affects the reader and not the
        // thread that loads.
        std::fesetround(FE_TOWARDZERO);
        while (!done.load()) {
            // Read once into a local, so both comparisons and the message use the same text.
            // Separate calls could fall on either side of a language change. A half-written name
            // would match neither text and fail.
            const std::string name = area->GetName();
            EXPECT_TRUE(name == "Field area" || name == "Feldfl\xe4"
                                                        "che")
                << name;
        }
    });
    // Even passes load German and odd ones English, so the names change on each of the five
    // passes, starting from English and ending in German.
    for (int i = 0; i < 5; ++i) {
        // EXPECT rather than ASSERT: an early return would destroy a thread that is still
        // joinable, which ends the program.
        EXPECT_EQ(manager->Load(true, i % 2 == 0 ? "de" : "en"), SC_SUCCESS);
    }
    // Must come before the join, or the reader would never leave its loop. The join in turn must
    // come before the end of the test, since the reader uses locals and an object of the fixture's
    // manager.
    done = true;
    reader.join();
}
