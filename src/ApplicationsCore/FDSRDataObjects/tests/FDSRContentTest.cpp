/*
 * The tests ask the shipped representation catalogue whether it knows the numbers, units and
 * enumeration members that the documentation records use. The tables hold plain tags and unit ids,
 * and each test sets a value through the public calls and reads it back. Content that is not
 * shipped yet is passed over, and that test is skipped only when none of it is there.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "RepresentationSystem/DefinedRepresentation.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/RepresentationManager.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

namespace {

// The numbers the documentation records and the implements set, each in a
// unit they set it in.
struct NamedNumber {
    std::uint32_t tag;
    const char* unit;
};
// A tag stands here once for each unit it is set in, so 26 is tried in both mm and ft, and 303 in
// both m and in. A unit newly used by the code needs a row of its own.
const NamedNumber kNumbers[] = {
    {15, "sec"},        {16, "ac"},         {23, "in"},         {24, "in"},         {26, "mm"},      {26, "ft"},
    {28, "seeds"},      {31, "l1ac-1"},     {32, "kg1ha-1"},    {34, "bale"},       {44, "g1ha-1"},  {45, "g1ha-1"},
    {46, "g1ha-1"},     {47, "g1ha-1"},     {48, "ml1ha-1"},    {49, "ml1ha-1"},    {50, "ml1ha-1"}, {50, "gal1ac-1"},
    {51, "ml1ha-1"},    {51, "l1ac-1"},     {54, "g1ha-1"},     {55, "g1ha-1"},     {56, "g1ha-1"},  {57, "g1ha-1"},
    {59, "seeds1ha-1"}, {60, "seeds1ha-1"}, {60, "seeds1ac-1"}, {61, "seeds1ha-1"}, {67, "ac"},      {67, "m2"},
    {68, "kg"},         {69, "l"},          {70, "seeds"},      {71, "kg"},         {72, "sec"},     {73, "arcdeg"},
    {74, "m"},          {76, "arcdeg"},     {77, "arcdeg"},     {78, "cm"},         {81, "km1hr-1"}, {88, "mm"},
    {129, "prcnt"},     {167, "mm"},        {223, "prcnt"},     {224, "mm"},        {303, "m"},      {303, "in"},
};

struct NamedType {
    std::uint32_t tag;
    // Members the type must have. Others may exist in the catalogue without failing the test.
    std::vector<std::uint32_t> members;
};
const NamedType kTypes[] = {
    {1003, {5003, 5004}}, {1007, {5026}}, {1008, {5029}}, {1009, {5031}}, {1014, {5075, 5076, 5077}}, {1015, {5078}},
};

TEST(FDSRContent, EveryNumberTheRecordsNameTakesItsUnit)
{
    for (const NamedNumber& n : kNumbers) {
        VariableNumber number;
        EXPECT_EQ(number.SetValueWithUnitId(n.tag, n.unit, 2.5), SC_SUCCESS) << n.tag << " " << n.unit;
        EXPECT_TRUE(number.IsValid()) << n.tag << " " << n.unit;
        ASSERT_NE(number.GetSourceUnitOfMeasure(), nullptr) << n.tag;
        EXPECT_EQ(number.GetSourceUnitOfMeasure()->GetDomainId(), n.unit);
        // An exact comparison is right here: 2.5 has an exact binary form, and the source value
        // must come back without any conversion.
        EXPECT_EQ(number.GetSourceValue(), 2.5);
    }
}

TEST(FDSRContent, EveryDefinedTypeTheRecordsNameHasItsMembers)
{
    for (const NamedType& t : kTypes) {
        for (std::uint32_t member : t.members) {
            DefinedTypeValue value;
            EXPECT_EQ(value.SetValue(t.tag, member), SC_SUCCESS) << t.tag;
            EXPECT_NE(value.GetEnumerationMember(), nullptr) << t.tag << " " << member;
        }
    }
}

// These come with the GPS storage content; once shipped they must hold what
// the documentation records set in them.
TEST(FDSRContent, StorageNumbersWhenShipped)
{
    RepresentationManager* manager = RepresentationManager::GetManager();
    std::uint32_t shipped = 0;
    for (std::uint32_t tag : {164u, 165u, 173u}) {
        // A tag that is not in the catalogue is passed over without failing; one that is there
        // must accept millimetres.
        if (manager->FindRepresentation(tag) == nullptr)
            continue;
        ++shipped;
        VariableNumber number;
        EXPECT_EQ(number.SetValueWithUnitId(tag, "mm", 1.0), SC_SUCCESS) << tag;
    }
    // The cast gives null both when 1028 is absent and when it is not a defined representation, so
    // in either case it does not count as shipped.
    if (auto* differential = dynamic_cast<DefinedRepresentation*>(manager->FindRepresentation(1028))) {
        ++shipped;
        for (std::uint32_t member = 5123; member <= 5131; ++member)
            EXPECT_NE(differential->FindMember(member), nullptr) << member;
    }
    // Skipping needs all four to be absent. As soon as one is shipped its checks decide the
    // result.
    if (shipped == 0)
        GTEST_SKIP() << "representations 164, 165, 173 and 1028 are not shipped yet";
}

}  // namespace
