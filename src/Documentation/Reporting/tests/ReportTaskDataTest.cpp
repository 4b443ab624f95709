#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Reporting/ReportTaskData.hpp"

namespace {

TotalValue Value(std::uint32_t kind, double value, const std::string& unit = "", double scale = 1.0,
                 std::uint8_t decimals = 0)
{
    TotalValue total;
    total.kind = kind;
    total.value = value;
    total.unit = unit;
    total.scale = scale;
    total.decimals = decimals;
    return total;
}

TotalsGroup Group(std::vector<TotalValue> totals, std::uint32_t productId = 0)
{
    TotalsGroup group;
    group.productId = productId;
    group.totals = std::move(totals);
    return group;
}

struct CombineCase {
    const char* name;
    bool sum;
    TotalsGroup a;
    TotalsGroup b;
    std::vector<TotalValue> expected;
};

}  // namespace

TEST(TotalsGroupTest, SumAndDifferenceFollowTheFirstGroupsKinds)
{
    const std::vector<CombineCase> cases = {
        // Not negated: the first interval of a product is its own total.
        {"difference with an empty group", false, Group({}), Group({Value(7, 10.0)}), {Value(7, 10.0)}},
        {"difference of an empty second group", false, Group({Value(7, 25.0)}), Group({}), {Value(7, 25.0)}},
        {"difference drops kinds only the second has", false, Group({Value(7, 25.0)}),
         Group({Value(7, 10.0), Value(9, 4.0)}), {Value(7, 15.0)}},
        {"sum keeps kinds only the second has, after the first's", true, Group({Value(7, 25.0)}),
         Group({Value(9, 4.0), Value(7, 10.0)}), {Value(7, 35.0), Value(9, 4.0)}},
        {"a kind only the first has is copied", true, Group({Value(8, 3.0), Value(7, 1.0)}),
         Group({Value(7, 2.0)}), {Value(8, 3.0), Value(7, 3.0)}},
        {"the second's presentation where the first has no unit", false, Group({Value(7, 25.0)}),
         Group({Value(7, 10.0, "ha", 0.0001, 2)}), {Value(7, 15.0, "ha", 0.0001, 2)}},
        {"the first's presentation where it has a unit", true, Group({Value(7, 25.0, "m2")}),
         Group({Value(7, 10.0, "ha", 0.0001, 2)}), {Value(7, 35.0, "m2")}},
    };
    for (const CombineCase& c : cases) {
        const TotalsGroup result = c.sum ? TotalsGroup::Sum(c.a, c.b) : TotalsGroup::Difference(c.a, c.b);
        EXPECT_EQ(c.expected, result.totals) << c.name;
    }
}

TEST(TotalsGroupTest, CombiningKeepsTheFirstGroupsAttributes)
{
    TotalsGroup a = Group({Value(7, 25.0)}, 3);
    a.productName = "Wheat";
    a.rateValues = {2.0};
    TotalsGroup b = Group({Value(7, 10.0)}, 4);
    b.productName = "Barley";
    const TotalsGroup d = TotalsGroup::Difference(a, b);
    EXPECT_EQ(3u, d.productId);
    EXPECT_EQ("Wheat", d.productName);
    EXPECT_EQ(std::vector<double>{2.0}, d.rateValues);
}

TEST(TotalsGroupTest, MergeFromKeepsTheLargerOnlyWhenAsked)
{
    struct Case {
        const char* name;
        bool keepLarger;
        std::vector<TotalValue> g;
        std::vector<TotalValue> b;
        std::vector<TotalValue> expected;
    };
    const std::vector<Case> cases = {
        {"larger kept", true, {Value(7, 10.0)}, {Value(7, 25.0)}, {Value(7, 25.0)}},
        {"own kept", false, {Value(7, 25.0)}, {Value(7, 10.0)}, {Value(7, 25.0)}},
        {"own larger kept", true, {Value(7, 30.0)}, {Value(7, 10.0)}, {Value(7, 30.0)}},
        {"empty takes all", false, {}, {Value(7, 1.0), Value(9, 2.0)}, {Value(7, 1.0), Value(9, 2.0)}},
        {"new kinds appended", false, {Value(7, 1.0)}, {Value(9, 2.0), Value(7, 5.0)}, {Value(7, 1.0), Value(9, 2.0)}},
        {"unit taken where missing", false, {Value(7, 1.0)}, {Value(7, 5.0, "ha", 0.0001, 2)},
         {Value(7, 1.0, "ha", 0.0001, 2)}},
        {"own unit stays", false, {Value(7, 1.0, "m2")}, {Value(7, 5.0, "ha", 0.0001, 2)}, {Value(7, 1.0, "m2")}},
    };
    for (const Case& c : cases) {
        TotalsGroup g = Group(c.g);
        g.MergeFrom(Group(c.b), c.keepLarger);
        EXPECT_EQ(c.expected, g.totals) << c.name;
    }
}

TEST(TotalsGroupTest, MergeRateValuesAddsOnlyNewValues)
{
    struct Case {
        std::vector<double> g, b, expected;
    };
    const std::vector<Case> cases = {
        {{1.5, 2.0}, {2.0, 3.0}, {1.5, 2.0, 3.0}},
        {{}, {2.0, 2.0}, {2.0, 2.0}},
        {{3.0}, {}, {3.0}},
    };
    for (const Case& c : cases) {
        TotalsGroup g;
        g.rateValues = c.g;
        TotalsGroup b;
        b.rateValues = c.b;
        g.MergeRateValues(b);
        EXPECT_EQ(c.expected, g.rateValues);
    }
}

TEST(TotalKindTest, OnlyTheTotalDDIsWithTheirFlagHaveAKind)
{
    struct Case {
        std::uint64_t ddi;
        bool set;
        std::uint32_t kind;
    };
    const std::vector<Case> cases = {{80, true, 1},   {91, true, 6},    {116, true, 7},  {116, false, 0},
                                     {120, true, 11}, {148, true, 12},  {1, true, 0},    {0x74ull | (1ull << 32), true, 0},
                                     {83, true, 0},   {147, true, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.kind, GetTotalKindForDDI(c.ddi, c.set)) << c.ddi << " " << c.set;
}

TEST(EquipmentEntryTest, AnEqualEntryIsAddedOnce)
{
    std::vector<EquipmentEntry> list;
    AddEquipmentEntry(list, {"Sprayer", "", ""});
    AddEquipmentEntry(list, {"Sprayer", "", ""});
    AddEquipmentEntry(list, {"Sprayer", "", "Boom"});
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ("Boom", list[1].name);
}

TEST(ReportTextsTest, LanguageIndexByTheFirstTwoLettersInEitherCase)
{
    struct Case {
        const char* code;
        std::int32_t index;
    };
    const std::vector<Case> cases = {{"DE", 2}, {"de", 2}, {"dE", 2}, {"en", 0}, {"pt-BR", 19}, {"ptx", 19},
                                     {"tr", 26}, {"fi", 11}, {"zz", -1}, {"d", -1},   {"", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.index, ReportLanguageIndex(c.code)) << c.code;
    EXPECT_EQ(-1, ReportLanguageIndex(nullptr));
}

TEST(ReportTextsTest, TextsComeFromTheTableByTheirIds)
{
    ReportTexts::TextTable table = {{5289, "Date"},  {7358, "Farm:"}, {7359, "Field::"}, {7360, "Ta:sk"},
                                    {7616, "Kind 1"}, {7635, "Kind 12"}, {7531, "unknown"}, {0, "never"}};
    const ReportTexts texts(&table, "fr");
    EXPECT_EQ("Quenby Documentation Basics", texts.texts[0]);
    EXPECT_EQ("Date", texts.texts[1]);
    EXPECT_EQ("", texts.texts[2]);  // missing from the table
    EXPECT_EQ("Farm", texts.texts[3]);
    EXPECT_EQ("Field:", texts.texts[4]);
    EXPECT_EQ("Ta:sk", texts.texts[5]);
    EXPECT_EQ("", texts.texts[17]);
    EXPECT_EQ("Kind 1", texts.texts[20]);
    EXPECT_EQ("Kind 12", texts.texts[31]);
    EXPECT_EQ("unknown", texts.texts[33]);
    EXPECT_EQ("unknown", texts.texts[35]);
    EXPECT_EQ(1, texts.languageIndex);

    ReportTexts::TextTable empties = {{7358, ""}, {7359, ":"}};
    const ReportTexts emptyTexts(&empties, nullptr);
    EXPECT_EQ("", emptyTexts.texts[3]);
    EXPECT_EQ("", emptyTexts.texts[4]);
    EXPECT_EQ(-1, emptyTexts.languageIndex);
}

TEST(ReportTextsTest, WithoutATableOnlyTheTitle)
{
    const ReportTexts texts(nullptr, "de");
    EXPECT_EQ("Quenby Documentation Basics", texts.texts[0]);
    for (std::size_t i = 1; i < ReportTexts::kCount; ++i)
        EXPECT_EQ("", texts.texts[i]) << i;
    EXPECT_EQ(2, texts.languageIndex);
}
