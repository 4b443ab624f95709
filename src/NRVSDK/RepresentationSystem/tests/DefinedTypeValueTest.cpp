#include "RepresentationSystem/DefinedTypeValue.hpp"

#include "RepTestSupport.hpp"
#include "RepresentationSystem/DefinedRepresentation.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "RepresentationSystem/RepresentationManager.hpp"

#include <gtest/gtest.h>
#include <string>

// Shipped types: 1007 inline direction ("inlineDirection": 5025 none, 5026
// ahead, 5027 behind) and 1008 lateral direction (5028 centre, 5029 left,
// 5030 right).

TEST(DefinedTypeValue, NewValuesAreInvalidAndUnequal)
{
    DefinedTypeValue a, b;
    EXPECT_FALSE(a.IsValid());
    EXPECT_EQ(a.GetEnumerationMember(), nullptr);
    EXPECT_FALSE(a == b);
    std::string text = "x";
    a.ToString(text);
    EXPECT_EQ(text, "--");
}

TEST(DefinedTypeValue, SetByValueAndByNameWithItsLabelInTheCurrentLanguage)
{
    DefinedTypeValue byValue;
    ASSERT_EQ(byValue.SetValue(1007, 5026), SC_SUCCESS);
    ASSERT_TRUE(byValue.IsValid());
    ASSERT_NE(byValue.GetEnumerationMember(), nullptr);
    EXPECT_EQ(byValue.GetEnumerationMember()->GetDomainTag(), 5026u);
    EXPECT_EQ(byValue.GetRepresentation()->GetDomainTag(), 1007u);

    DefinedTypeValue byName;
    ASSERT_EQ(byName.SetValueByName("inlineDirection", "ahead"), SC_SUCCESS);
    EXPECT_TRUE(byName == byValue);
    EXPECT_EQ(byName.GetEnumerationMember()->GetName(), "Ahead");
    std::string text;
    byName.ToString(text);
    EXPECT_EQ(text, "Ahead");

    reptest::UseShippedRoot();
    RepresentationManager* manager = reptest::Representations();
    ASSERT_EQ(manager->Load(true, "de"), SC_SUCCESS);
    EXPECT_EQ(byName.GetEnumerationMember()->GetName(), "Vorne");
    byName.ToString(text);
    EXPECT_EQ(text, "Vorne");
    EXPECT_TRUE(byName == byValue);
    ASSERT_EQ(manager->Load(true, "en"), SC_SUCCESS);
    EXPECT_EQ(byName.GetEnumerationMember()->GetName(), "Ahead");
}

TEST(DefinedTypeValue, SettersAndTheirFailures)
{
    DefinedTypeValue value;
    EXPECT_EQ(value.SetRepresentation(20), SC_PARAMETER_ERROR); // a number's representation
    EXPECT_EQ(value.SetRepresentation(4242), SC_PARAMETER_ERROR);
    EXPECT_EQ(value.SetMemberByValue(5026), SC_PARAMETER_ERROR);
    EXPECT_EQ(value.SetValue(4242, 5026), SC_PARAMETER_ERROR);
    EXPECT_EQ(value.SetValueByName("nothing", "ahead"), SC_PARAMETER_ERROR);
    EXPECT_FALSE(value.IsValid());

    ASSERT_EQ(value.SetRepresentation(1007), SC_SUCCESS);
    EXPECT_TRUE(value.IsValid());
    EXPECT_EQ(value.GetEnumerationMember(), nullptr);
    ASSERT_EQ(value.SetMemberByValue(5027), SC_SUCCESS);
    EXPECT_EQ(value.SetMemberByValue(5029), SC_PARAMETER_ERROR);
    EXPECT_EQ(value.GetEnumerationMember()->GetDomainTag(), 5027u);

    // A member the type does not have: valid, without member.
    ASSERT_EQ(value.SetValue(1007, 9999), SC_SUCCESS);
    EXPECT_TRUE(value.IsValid());
    EXPECT_EQ(value.GetEnumerationMember(), nullptr);
    ASSERT_EQ(value.SetValueByName("inlineDirection", "sideways"), SC_SUCCESS);
    EXPECT_EQ(value.GetEnumerationMember(), nullptr);

    // Two valid values without member are equal when their types are.
    DefinedTypeValue other;
    ASSERT_EQ(other.SetRepresentation(1007), SC_SUCCESS);
    EXPECT_TRUE(value == other);
    DefinedTypeValue copy(value);
    const DefinedTypeValue& same = copy;
    copy = same;
    EXPECT_TRUE(copy == value);
    copy.Clear();
    EXPECT_FALSE(copy.IsValid());
    EXPECT_EQ(copy.Set(nullptr, nullptr), SC_PARAMETER_ERROR);
}

// A value that holds a member of one type, set to another type with a member
// tag it happens to share, ends in the type asked for.
TEST(DefinedTypeValue, ChangingTheTypeIsNotSkippedByAnEqualMemberTag)
{
    DefinedTypeValue value;
    ASSERT_EQ(value.SetValue(1007, 5026), SC_SUCCESS);
    ASSERT_EQ(value.SetValue(1008, 5026), SC_SUCCESS);
    EXPECT_EQ(value.GetRepresentation()->GetDomainTag(), 1008u);
    EXPECT_EQ(value.GetEnumerationMember(), nullptr);

    ASSERT_EQ(value.SetValueByName("inlineDirection", "ahead"), SC_SUCCESS);
    ASSERT_EQ(value.SetValueByName("lateralDirection", "ahead"), SC_SUCCESS);
    EXPECT_EQ(value.GetRepresentation()->GetDomainTag(), 1008u);
    EXPECT_EQ(value.GetEnumerationMember(), nullptr);
}
