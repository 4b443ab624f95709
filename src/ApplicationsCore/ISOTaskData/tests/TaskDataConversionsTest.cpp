#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "ISOTaskData/TaskDataConversions.hpp"
#include "ISOTaskData/TaskDataSchema.hpp"
#include "ISOTaskData/TaskDataStatement.hpp"

namespace {

struct IntegerCase {
    const char* text;
    std::int64_t elementId;  // ParseElementIdValue
    std::int64_t uint8;
    std::int64_t uint16;
    std::int64_t longValue;  // ParseLong (32-bit, saturating)
    std::int64_t ulongValue;
    std::int64_t int64;
};

TEST(TaskDataConversions, IntegerTextsReadAsTheDeviceReadsThem)
{
    const std::int64_t kMaxU32 = 4294967295LL;
    const IntegerCase cases[] = {
        {"", 0, 0, 0, 0, 0, 0},
        {"abc", 0, 0, 0, 0, 0, 0},
        {" -12x", -12, 244, 65524, -12, 4294967284LL, -12},
        {"300", 300, 44, 300, 300, 300, 300},
        {"70000", 70000, 112, 4464, 70000, 70000, 70000},
        {"\t+7", 7, 7, 7, 7, 7, 7},
        {"0x10", 0, 0, 0, 0, 0, 0},
        {"2147483647", 2147483647, 255, 65535, 2147483647, 2147483647, 2147483647},
        // Outside 32 bits: the atoi readers give 0, "%ld" and "%lu" saturate.
        {"2147483648", 0, 0, 0, 2147483647, 2147483648LL, 2147483648LL},
        {"-2147483649", 0, 0, 0, -2147483648LL, 2147483647, -2147483649LL},
        {"4294967296", 0, 0, 0, 2147483647, kMaxU32, 4294967296LL},
        // Outside 64 bits everything reads 0 but the saturating pair.
        {"99999999999999999999", 0, 0, 0, 2147483647, kMaxU32, 0},
        {"-9223372036854775808", 0, 0, 0, -2147483648LL, kMaxU32, std::numeric_limits<std::int64_t>::min()},
    };
    for (const IntegerCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.elementId, ParseElementIdValue(c.text));
        EXPECT_EQ(c.elementId, ParseElementTypeCode(c.text));
        EXPECT_EQ(c.uint8, ParseUInt8(c.text));
        EXPECT_EQ(c.uint16, ParseUInt16(c.text));
        EXPECT_EQ(c.longValue, ParseLong(c.text));
        EXPECT_EQ(c.ulongValue, ParseULong(c.text));
        EXPECT_EQ(c.int64, ParseInt64(c.text));
    }
    EXPECT_EQ(0, ParseElementIdValue(nullptr));
}

TEST(TaskDataConversions, HexadecimalAndDecimalNumbers)
{
    const struct {
        const char* text;
        std::uint64_t value;
    } hex[] = {
        {"ff", 255}, {"", 0}, {"0x1A", 26}, {" 00000000000000FF", 255}, {"FFFFFFFFFFFFFFFF", ~0ull},
        {"10000000000000000", 0}, {"g1", 0},
    };
    for (const auto& c : hex) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.value, ParseHexUInt64(c.text));
    }

    const struct {
        const char* text;
        double value;
    } decimals[] = {
        {"1.5", 1.5}, {" -2.25e2x", -225.0}, {".5", 0.5}, {"7.", 7.0}, {"3e", 3.0},
        {"nan", 0.0}, {"inf", 0.0}, {"-infinity", 0.0}, {"0x10", 0.0}, {"1e400", 0.0}, {"", 0.0}, {"-", 0.0},
    };
    for (const auto& c : decimals) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.value, ParseDouble(c.text));
    }
    // Read as the device's C library reads them, although the program's
    // threads round toward zero: a scale of 0.001 must not come back as
    // 0.000999999 after an export.
    EXPECT_EQ(0.1f, ParseFloat("0.1"));
    EXPECT_EQ(0.001, ParseDouble("0.001"));
    EXPECT_EQ(0.0f, ParseFloat("1e39"));
}

TEST(TaskDataConversions, NumbersFormatAsTheFileSpellsThem)
{
    char buffer[400];
    EXPECT_EQ(2u, FormatInt(buffer, sizeof buffer, -5));
    EXPECT_STREQ("-5", buffer);
    EXPECT_EQ(20u, FormatInt64(buffer, sizeof buffer, std::numeric_limits<std::int64_t>::min()));
    EXPECT_STREQ("-9223372036854775808", buffer);
    FormatDouble(buffer, sizeof buffer, 1.5);
    EXPECT_STREQ("1.500000000", buffer);
    EXPECT_EQ(16u, FormatHex64(buffer, sizeof buffer, 26));
    EXPECT_STREQ("000000000000001A", buffer);
    // A text longer than the buffer is cut, never written past it.
    char small[8];
    EXPECT_EQ(7u, FormatDouble(small, sizeof small, 1e300));
    EXPECT_EQ(7u, std::string(small).size());
}

// Doubles are formatted without printf; the text must stay what "%.9f"
// gives with rounding to nearest, also on a thread that rounds toward zero,
// so that cells and files keep their bytes.
TEST(TaskDataConversions, NineDecimalsAreThoseOfPrintfRoundingToNearest)
{
    const double values[] = {0.0,
                             -0.0,
                             1.5,
                             -52.123456789,
                             0.0000000005,   // a tie in decimal, not in binary
                             0.0000000015,
                             2.0000000005,
                             -0.0000000004,  // "-0.000000000"
                             52.000001,
                             5.000002,
                             123456789.123456789,
                             9007199254740993.0,
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::infinity()};
    const int previous = std::fegetround();
    std::fesetround(FE_TOWARDZERO);
    for (const double value : values) {
        SCOPED_TRACE(value);
        char expected[400];
        std::fesetround(FE_TONEAREST);
        std::snprintf(expected, sizeof expected, "%.9f", value);
        const double reread = std::strtod(expected, nullptr);
        std::fesetround(FE_TOWARDZERO);

        char formatted[400];
        EXPECT_EQ(std::string(expected).size(), FormatDouble(formatted, sizeof formatted, value));
        EXPECT_STREQ(expected, formatted);
        if (std::isfinite(value)) {
            TaskDataStatement statement;
            SQLAppendDouble(statement, value, 0);
            ASSERT_EQ(1u, statement.Values().size());
            EXPECT_EQ(TaskDataStatement::Value(reread), statement.Values()[0]);
        }
        EXPECT_EQ(FE_TOWARDZERO, std::fegetround());
    }
    std::fesetround(previous);
}

struct AppendCase {
    const char* name;
    void (*append)(TaskDataStatement&);
    const char* sql;
    TaskDataStatement::Value value;
};

TEST(TaskDataConversions, EachAppendBindsOneValueOfTheLiteralsType)
{
    const AppendCase cases[] = {
        {"int", [](TaskDataStatement& s) { SQLAppendInt(s, -5, 1); }, "?, ", std::int64_t{-5}},
        {"int64", [](TaskDataStatement& s) { SQLAppendInt64(s, -5000000000LL, 0); }, "?", std::int64_t{-5000000000LL}},
        {"double", [](TaskDataStatement& s) { SQLAppendDouble(s, 1.5, 0); }, "?", 1.5},
        // "%.9f" keeps nine decimals: the bound real is the one that text reads as.
        {"double rounded", [](TaskDataStatement& s) { SQLAppendDouble(s, 2.0000000001, 0); }, "?", 2.0},
        {"float", [](TaskDataStatement& s) { SQLAppendFloat(s, 0.5f, 1); }, "?, ", 0.5},
        {"nan", [](TaskDataStatement& s) { SQLAppendDouble(s, std::nan(""), 0); }, "?", std::string(TASKDATA_EMPTY_MARKER)},
        {"inf", [](TaskDataStatement& s) { SQLAppendFloat(s, std::numeric_limits<float>::infinity(), 0); }, "?",
         std::string(TASKDATA_EMPTY_MARKER)},
        {"hex", [](TaskDataStatement& s) { SQLAppendHex64(s, 26, 0); }, "?", std::string("000000000000001A")},
        {"quoted", [](TaskDataStatement& s) { SQLAppendQuoted(s, TASKDATA_EMPTY_MARKER, 1); }, "?, ",
         std::string(TASKDATA_EMPTY_MARKER)},
        {"escaped", [](TaskDataStatement& s) { SQLAppendEscapedText(s, "O'Brien", 0); }, "?", std::string("O'Brien")},
    };
    for (const AppendCase& c : cases) {
        SCOPED_TRACE(c.name);
        TaskDataStatement statement;
        c.append(statement);
        EXPECT_EQ(c.sql, statement.Sql());
        ASSERT_EQ(1u, statement.Values().size());
        EXPECT_EQ(c.value, statement.Values()[0]);
    }

    TaskDataStatement reference;
    SQLAppendElementRef(reference, 12, 3, 0);
    EXPECT_EQ("?, ?", reference.Sql());
    const std::vector<TaskDataStatement::Value> idThenType{std::int64_t{3}, std::int64_t{12}};
    EXPECT_EQ(idThenType, reference.Values());

    const std::string name = "O'Brien";
    TaskDataStatement text;
    SQLAppendEscapedText(text, name, 0);
    EXPECT_EQ("O'Brien", name);
}

TEST(TaskDataConversions, EscapingDoublesEveryQuote)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"", ""}, {"plain", "plain"}, {"O'Brien", "O''Brien"}, {"''", "''''"}, {"'a'", "''a''"}};
    for (const auto& c : cases) {
        std::string text = c.in;
        SQLEscapeQuotes(text);
        EXPECT_EQ(c.out, text);
    }
}

struct Counted {
    explicit Counted(int* deleted) : m_deleted(deleted) {}
    virtual ~Counted() { ++*m_deleted; }
    int* m_deleted;
};

TEST(TaskDataConversions, DeletingOwnedPointersSkipsNullsAndEmptiesTheList)
{
    int deleted = 0;
    std::vector<Counted*> list{new Counted(&deleted), nullptr, new Counted(&deleted)};
    const std::size_t capacity = list.capacity();
    DeleteOwnedPointers(list);
    EXPECT_EQ(2, deleted);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(capacity, list.capacity());
}

}  // namespace
