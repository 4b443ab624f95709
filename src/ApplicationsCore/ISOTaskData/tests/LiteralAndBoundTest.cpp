#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ISOTaskData/TaskDataConversions.hpp"
#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "ISOTaskData/TaskDataSchema.hpp"
#include "TaskDataTestRoot.hpp"

namespace {

// Every value the element classes store went once into the statement text as
// a literal. Bound now, it must land in the cell exactly as that literal did:
// same storage class, same bytes, in INTEGER and TEXT columns alike. The
// literal statements run in the sqlite3 shell on a scratch file, and Python's
// sqlite3 reads both files back.
struct Case {
    const char* name;
    std::string literal;                         // the statement as text
    std::function<void(TaskDataStatement&)> bind;  // the same values through the appends
};

std::string Quotes(std::size_t count)
{
    return std::string(count, '\'');
}

std::vector<Case> Cases()
{
    return {
        {"marker in INTEGER", "INSERT INTO C (I, T) VALUES ('_QB_DB_N_D_', '_QB_DB_N_D_');",
         [](TaskDataStatement& s) {
             SQLAppendQuoted(s, TASKDATA_EMPTY_MARKER, 1);
             SQLAppendQuoted(s, TASKDATA_EMPTY_MARKER, 0);
         }},
        {"double 1.5", "INSERT INTO C (I, T) VALUES (1.500000000, 1.500000000);",
         [](TaskDataStatement& s) {
             SQLAppendDouble(s, 1.5, 1);
             SQLAppendDouble(s, 1.5, 0);
         }},
        {"double 0.1", "INSERT INTO C (I, T) VALUES (0.100000000, 0.100000001);",
         [](TaskDataStatement& s) {
             SQLAppendDouble(s, 0.1, 1);
             SQLAppendFloat(s, 0.1f, 0);
         }},
        {"whole double", "INSERT INTO C (I, T) VALUES (2.000000000, -7.250000000);",
         [](TaskDataStatement& s) {
             SQLAppendDouble(s, 2.0, 1);
             SQLAppendDouble(s, -7.25, 0);
         }},
        {"integers", "INSERT INTO C (I, T) VALUES (-5, 5000000000);",
         [](TaskDataStatement& s) {
             SQLAppendInt(s, -5, 1);
             SQLAppendInt64(s, 5000000000LL, 0);
         }},
        {"reference", "INSERT INTO C (I, T) VALUES (3, 12);", [](TaskDataStatement& s) { SQLAppendElementRef(s, 12, 3, 0); }},
        {"hex 26", "INSERT INTO C (I, T) VALUES ('000000000000001A', '000000000000001A');",
         [](TaskDataStatement& s) {
             SQLAppendHex64(s, 26, 1);
             SQLAppendHex64(s, 26, 0);
         }},
        {"quoted -3", "INSERT INTO C (I, T) VALUES ('-3', '-3');",
         [](TaskDataStatement& s) {
             SQLAppendEscapedText(s, "-3", 1);
             SQLAppendEscapedText(s, "-3", 0);
         }},
        {"O'Brien", "INSERT INTO C (I, T) VALUES ('O''Brien', 'O''Brien');",
         [](TaskDataStatement& s) {
             SQLAppendEscapedText(s, "O'Brien", 1);
             SQLAppendEscapedText(s, "O'Brien", 0);
         }},
        {"injection", "INSERT INTO C (I, T) VALUES (''');DROP TABLE x;--', ''');DROP TABLE x;--');",
         [](TaskDataStatement& s) {
             SQLAppendEscapedText(s, "');DROP TABLE x;--", 1);
             SQLAppendEscapedText(s, "');DROP TABLE x;--", 0);
         }},
        {"254 quotes", "INSERT INTO C (I, T) VALUES (1, '" + Quotes(508) + "');",
         [](TaskDataStatement& s) {
             SQLAppendInt(s, 1, 1);
             SQLAppendEscapedText(s, Quotes(254), 0);
         }},
        {"byte E9", "INSERT INTO C (I, T) VALUES ('caf\xE9', 'caf\xE9');",
         [](TaskDataStatement& s) {
             SQLAppendEscapedText(s, "caf\xE9", 1);
             SQLAppendEscapedText(s, "caf\xE9", 0);
         }},
    };
}

const char kDump[] =
    "import sqlite3, sys\n"
    "con = sqlite3.connect(sys.argv[1])\n"
    "print(con.execute(\"SELECT COUNT(*) FROM sqlite_master WHERE name = 'x'\").fetchone()[0])\n"
    "for row in con.execute('SELECT typeof(I), hex(I), typeof(T), hex(T) FROM C ORDER BY rowid'):\n"
    "    print(' '.join(row))\n";

using LiteralAndBoundTest = TaskDataTest;

TEST_F(LiteralAndBoundTest, BoundValuesLandInTheCellsAsTheLiteralsDid)
{
    const std::string create = "CREATE TABLE C (I INTEGER, T TEXT); CREATE TABLE x (N INTEGER);";
    std::string literals = create + "\n";
    for (const Case& c : Cases())
        literals += c.literal + "\n";
    const std::string scratch = (m_root.Path() / "literal.db").string();
    ASSERT_TRUE(RunSqliteShell(scratch, literals, m_root.Str()));

    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        ASSERT_EQ(TASKDATA_DB_OK, accessor.Open());
        ASSERT_EQ(TASKDATA_DB_OK, accessor.RunQuery(create.c_str(), nullptr));
        for (const Case& c : Cases()) {
            TaskDataStatement statement;
            statement.Append("INSERT INTO C (I, T) VALUES (");
            c.bind(statement);
            statement.Append(");");
            EXPECT_EQ(TASKDATA_DB_OK, accessor.RunQuery(statement, nullptr)) << c.name;
        }
        accessor.Close();
    }

    const std::string expected = RunPython(kDump, "'" + scratch + "'");
    const std::string actual = RunPython(kDump, "'" + HostDatabasePath() + "'");
    ASSERT_NE("FAILED", expected);
    std::istringstream e(expected), a(actual);
    std::string expectedLine, actualLine;
    std::getline(e, expectedLine);
    std::getline(a, actualLine);
    EXPECT_EQ("1", actualLine) << "the table x must survive";
    for (const Case& c : Cases()) {
        std::getline(e, expectedLine);
        std::getline(a, actualLine);
        EXPECT_EQ(expectedLine, actualLine) << c.name;
    }
    EXPECT_TRUE(a.peek() == EOF);
}

}  // namespace
