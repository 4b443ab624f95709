#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "OBDTool/DiagnosticTables.hpp"
#include "OBDTool/OBDToolFormats.hpp"

namespace {

TEST(OBDToolFormats, TheValueTextTakesTheSmallerFontAboveFourteenCharactersAfterTrimming)
{
    struct Case {
        const char* text;
        const char* trimmed;
        std::uint16_t font;
    } const cases[] = {
        {"  123456789012345  ", "123456789012345", OBD_FONT_VALUE_SMALL},
        {"12345678901234", "12345678901234", OBD_FONT_VALUE},
        {"\t12345678901234 \r\n", "12345678901234", OBD_FONT_VALUE},
        {"   ", "", OBD_FONT_VALUE},
        {"", "", OBD_FONT_VALUE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OBDTrimmed(c.text), c.trimmed) << '"' << c.text << '"';
        EXPECT_EQ(OBDValueFont(OBDTrimmed(c.text)), c.font) << '"' << c.text << '"';
    }
}

TEST(OBDToolFormats, AnInputAddressSetsUpTheNumberInputFromItsText)
{
    struct Case {
        const char* text;
        std::uint32_t digits, decimals;
        bool formatFlag;
        std::int32_t raw;
        std::uint32_t value, maximum;
        std::int32_t offset;
        float scale;
        std::uint8_t options;
        std::uint16_t width;
        std::int16_t x;
    } const cases[] = {
        // Three digits and one decimal: -9.9 is the raw -99, the minimum.
        {"-9.9", 3, 1, false, -99, 0, 1098, -99, 0.1f, 2, 138, 171},
        {" 12.5", 3, 1, true, 125, 224, 1098, -99, 0.1f, 0, 138, 171},
        // The fraction alone, and nothing readable at all.
        {".75", 2, 2, false, 75, 84, 108, -9, 0.01f, 2, 32 * 4 + 10, (480 - 138) / 2},
        {"abc", 1, 0, false, 0, 0, 9, 0, 1.0f, 2, 42, 219},
        {"7", 0, 0, false, 7, 7, 9, 0, 1.0f, 2, 42, 219},
        {"123456", 12, 0, false, 123456, 123456 + 99999999, 1099999998, -99999999, 1.0f, 2, 32 * 12 + 10, 43},
    };
    for (const Case& c : cases) {
        const OBDNumberInput in = OBDNumberInputOf(c.text, c.digits, c.decimals, c.formatFlag);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(in.raw, c.raw);
        EXPECT_EQ(in.value, c.value);
        EXPECT_EQ(in.maximum, c.maximum);
        EXPECT_EQ(in.offset, c.offset);
        EXPECT_FLOAT_EQ(in.scale, c.scale);
        EXPECT_EQ(in.decimals, c.decimals);
        EXPECT_EQ(in.options, c.options);
        EXPECT_EQ(in.width, c.width);
        EXPECT_EQ(in.x, c.x);
        EXPECT_EQ(in.y, 197);
    }
}

TEST(OBDToolFormats, KindsNameTheirTextsAndAKindAboveEightHasNone)
{
    EXPECT_STREQ(OBDGetKindText(0).name, "Unused");
    EXPECT_EQ(OBDGetKindText(0).object, 4043);
    EXPECT_EQ(OBDGetKindText(1).object, 4043);
    EXPECT_STREQ(OBDGetKindText(7).name, "Input");
    EXPECT_EQ(OBDGetKindText(7).object, 4058);
    EXPECT_EQ(OBDGetKindText(8).object, 4059);
    EXPECT_STREQ(OBDGetKindText(9).name, "");
    EXPECT_EQ(OBDGetKindText(9).object, -1);
    // A list row refers to no text for Unused and Unknown, the unused-kind
    // text above 8.
    EXPECT_EQ(OBDRowKindVariable(0), 0xFFFF);
    EXPECT_EQ(OBDRowKindVariable(1), 0xFFFF);
    EXPECT_EQ(OBDRowKindVariable(2), 4053);
    EXPECT_EQ(OBDRowKindVariable(200), 4043);
}

TEST(OBDToolFormats, AListRowShowsTwelveCharactersWholeAndCutsLongerOnes)
{
    struct Case {
        const char* text;
        std::uint16_t variable;
        std::string shown;
    } const cases[] = {
        {"123456789012", 0xFFFF, "123456789012"},
        {"  123456789012  ", 0xFFFF, "123456789012"},
        {"12345678901234567890", 0xFFFF, "1234567890..."},
        {"1234567890123", 0xFFFF, "1234567890..."},
        {"   ", 0xFFFF, std::string(1, '\0')},
        {"(Has Codes)", 4306, ""},
        {"(No Codes)", 4301, ""},
    };
    for (const Case& c : cases) {
        const OBDRowValue row = OBDRowValueOf(c.text);
        EXPECT_EQ(row.variable, c.variable) << c.text;
        EXPECT_EQ(row.text, c.shown) << c.text;
    }
}

CDTC Code(std::uint32_t spn, std::uint8_t fmi, bool active, CNode* node = nullptr)
{
    CDTCData d;
    d.spn = spn;
    d.fmi = fmi;
    d.active = active ? 1 : 0;
    return CDTC(d, node);
}

TEST(OBDToolFormats, CodesSortActiveFirstThenBySpnAndFmiAsTextKeepingEqualKeysInOrder)
{
    OBDTE_NodeInfo info;
    std::memcpy(info.tla, "ABC", 4);
    CNode node(info, 1);
    EXPECT_EQ(OBDCodeKey(Code(520, 4, true, &node), "ABC"), "0 0000520 4 ABC");
    EXPECT_EQ(OBDCodeKey(Code(520, 12, false), nullptr), "1 0000520 12");

    std::vector<CDTC> table = {Code(900, 1, false, &node), Code(520, 5, true, &node), Code(520, 12, true, &node),
                               Code(100, 3, false, &node), Code(520, 5, true, &node)};
    std::vector<const CDTC*> rows;
    for (const CDTC& c : table)
        rows.push_back(&c);
    OBDSortCodes(rows);
    // FMI 12 before 5 (" 12" < " 5"), inactive codes last, the two equal
    // keys in table order.
    const std::vector<const CDTC*> expected = {&table[2], &table[1], &table[4], &table[3], &table[0]};
    EXPECT_EQ(rows, expected);
}

TEST(OBDToolFormats, OnlyTwoLowerCaseLettersNameALanguagePool)
{
    EXPECT_TRUE(OBDLanguageLettersValid('e', 'n'));
    EXPECT_TRUE(OBDLanguageLettersValid('d', 'e'));
    for (const char* letters : {"e1", "..", "./", "EN", "e\0", "\0\0", "e/"})
        EXPECT_FALSE(OBDLanguageLettersValid(letters[0], letters[1])) << letters;
}

TEST(OBDToolFormats, FixedTextsAreCutToTheObjectsLengthAndPaddedWithBlanks)
{
    EXPECT_EQ(OBDFixedText("abcdef", 4), "abcd");
    EXPECT_EQ(OBDFixedText("ab", 4), "ab  ");
    EXPECT_EQ(OBDFixedText("", 2), "  ");
    EXPECT_EQ(OBDNodeText("ABC", 38), "ABC.038");
    EXPECT_EQ(OBDNodeText("ABCDEFG", 1234), "ABCD.1234");
}

CDiagAddress Address(std::uint32_t number, std::uint32_t kind, const char* text)
{
    CDiagAddress a(number);
    a.SetKind(kind);
    a.SetText(text, std::uint32_t(std::strlen(text)));
    return a;
}

TEST(OBDToolLists, UnusedAddressesAreListedOnlyWithTheAllFlagAndThePositionsCloseUp)
{
    CDiagAddressTable table;
    table.Add(Address(0, DIAG_ADDRESS_DEVICE_ID, "VTi"));
    table.Add(Address(1, DIAG_ADDRESS_UNUSED, "x"));
    table.Add(Address(2, DIAG_ADDRESS_DATA, "12.5"));
    table.Add(Address(3, DIAG_ADDRESS_UNUSED, "y"));
    table.Add(Address(4, DIAG_ADDRESS_INPUT, "7"));
    const std::vector<OBDListedAddress> used = OBDListedAddresses(table, false);
    ASSERT_EQ(used.size(), 3u);
    const std::uint32_t positions[] = {0, 2, 4};
    for (std::size_t i = 0; i < used.size(); ++i) {
        EXPECT_EQ(used[i].tablePosition, positions[i]);
        EXPECT_EQ(used[i].record, table.At(positions[i]));
    }
    EXPECT_EQ(OBDListedAddresses(table, true).size(), 5u);
}

TEST(OBDToolLists, ACodeTableOfMoreThanFiveHundredListsTheFirstFiveHundredSorted)
{
    CDTCTable table;
    for (std::uint32_t i = 0; i < 520; ++i)
        table.Add(Code(1000 - i, 1, false));
    const std::vector<const CDTC*> listed = OBDListedCodes(table);
    ASSERT_EQ(listed.size(), 500u);
    // The 500 first of the table (SPN 1000 down to 501), lowest SPN first.
    EXPECT_EQ(listed.front()->GetData().spn, 501u);
    EXPECT_EQ(listed.back()->GetData().spn, 1000u);
}

TEST(OBDToolLists, AnUnchangedAddressRowSendsNothingAndAFirstShownRowAlwaysSendsItsKind)
{
    const CDiagAddress record = Address(10, DIAG_ADDRESS_DATA, "1234");
    EXPECT_FALSE(OBDAddressRowChanges(record, true, record).Any());
    // A row shown for the first time: its copy is all zero.
    const OBDAddressRowChange first = OBDAddressRowChanges(CDiagAddress(), false, record);
    EXPECT_TRUE(first.number);
    EXPECT_TRUE(first.kind);
    EXPECT_TRUE(first.value);
    // Address 0, whose number and empty text equal the zero copy's, still
    // gets them the first time.
    CDiagAddress zero(0);
    zero.SetKind(DIAG_ADDRESS_UNUSED);
    CDiagAddress blank(0);
    blank.SetKind(DIAG_ADDRESS_UNUSED);
    const OBDAddressRowChange address0 = OBDAddressRowChanges(blank, false, zero);
    EXPECT_TRUE(address0.number);
    EXPECT_TRUE(address0.kind);
    EXPECT_FALSE(OBDAddressRowChanges(zero, true, zero).Any());
    // Only the text changed.
    const OBDAddressRowChange text = OBDAddressRowChanges(record, true, Address(10, DIAG_ADDRESS_DATA, "1235"));
    EXPECT_FALSE(text.number);
    EXPECT_FALSE(text.kind);
    EXPECT_TRUE(text.value);
}

TEST(OBDToolLists, ADetailsAnswerGoesToTheFirstListedCodeOfItsNodeWithItsSpnAndFmi)
{
    OBDTE_NodeInfo info;
    info.stackIndex = 3;
    CNode asked(info, 1);
    info.stackIndex = 4;
    CNode other(info, 1);
    CDTCTable table;
    table.Add(Code(520, 4, true, &other));
    table.Add(Code(520, 4, true, &asked));
    table.Add(Code(520, 4, false, &asked));
    CDTCData answer = Code(520, 4, true).GetData();
    answer.details[0] = 77;
    answer.detailsKind = 2;
    EXPECT_EQ(OBDUpdateCodeDetails(table, answer, 3), table.At(1));
    EXPECT_EQ(table.At(1)->GetData().details[0], 77);
    EXPECT_EQ(table.At(1)->GetData().detailsKind, 2);
    EXPECT_EQ(table.At(0)->GetData().details[0], DTC_DETAILS_NOT_READ);
    EXPECT_EQ(table.At(2)->GetData().details[0], DTC_DETAILS_NOT_READ) << "later codes are not looked at";
    answer.fmi = 5;
    EXPECT_EQ(OBDUpdateCodeDetails(table, answer, 3), nullptr);

    // A code beyond the 500 listed is never updated.
    CDTCTable many;
    for (int i = 0; i < 500; ++i)
        many.Add(Code(1, 1, true, &other));
    many.Add(Code(520, 4, true, &asked));
    answer.fmi = 4;
    EXPECT_EQ(OBDUpdateCodeDetails(many, answer, 3), nullptr);
}

TEST(OBDToolLists, TheNodeSelectionHoldsThePromptAndEveryNodeUpToItsRows)
{
    CNodeTable nodes;
    OBDTE_NodeInfo info;
    std::memcpy(info.tla, "NOD", 4);
    info.address = 48;
    info.instance = 2;
    info.stackIndex = 1;
    nodes.AddOrUpdate(CNode(info, 1));
    std::memcpy(info.tla, "VTv", 4);
    info.address = 38;
    info.instance = 0;
    info.stackIndex = 2;
    nodes.AddOrUpdate(CNode(info, 0));
    std::vector<OBDNodeSelectionRow> rows;
    ASSERT_TRUE(OBDNodeSelectionRows(nodes, true, &rows));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].nameVariable, 4301);
    EXPECT_EQ(rows[1].name, "NOD.002");
    EXPECT_EQ(rows[1].busText, 4066);
    EXPECT_EQ(rows[2].name, "VTv.000");
    EXPECT_EQ(rows[2].busText, 4060);
    // Without the tool's vehicle node every node reads as the first bus.
    ASSERT_TRUE(OBDNodeSelectionRows(nodes, false, &rows));
    EXPECT_EQ(rows[1].busText, 4060);

    CNodeTable many;
    for (std::uint16_t i = 0; i < 255; ++i) {
        info.stackIndex = i;
        many.AddOrUpdate(CNode(info, 0));
    }
    rows = {{"kept", 1, 2}};
    EXPECT_FALSE(OBDNodeSelectionRows(many, true, &rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "kept");
}

}  // namespace
