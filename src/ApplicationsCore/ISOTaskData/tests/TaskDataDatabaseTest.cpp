#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include "BuildPaths.hpp"
#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "ISOTaskData/TaskDataSchema.hpp"
#include "TaskDataTestRoot.hpp"
#include "TestSupport/AssertionRecorder.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/OutputCapture.hpp"

namespace {

using DatabaseTest = TaskDataTest;

TEST_F(DatabaseTest, StatusesOfOpenCloseAndQueriesFollowTheConnection)
{
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    EXPECT_EQ(TASKDATA_DB_NO_CONNECTION, accessor.Close());

    // Closed: the caller's result stays as the caller left it.
    TaskDataQueryResult untouched{77, nullptr, 5, 6, 7};
    EXPECT_EQ(TASKDATA_DB_NOT_OPEN, accessor.RunQuery("SELECT 1;", &untouched));
    EXPECT_EQ(77u, untouched.status);
    EXPECT_EQ(5, untouched.rowCount);
    EXPECT_EQ(6, untouched.columnCount);
    EXPECT_NE(0u, accessor.FreeResult(nullptr));

    TaskDataDatabaseHistory().Clear();
    ASSERT_EQ(TASKDATA_DB_OK, accessor.Open());
    EXPECT_EQ(TASKDATA_DB_ALREADY_OPEN, accessor.Open());
    const std::string history = testsupport::HistoryText(TaskDataDatabaseHistory());
    EXPECT_NE(std::string::npos, history.find("TaskDataDatabase::Open() - SQLite Status 0 - Return Status 0"));
    EXPECT_NE(std::string::npos, history.find("TaskDataDatabase::Open() - SQLite Status 1 - Return Status 3"));
    // Still open and usable after the refused second open.
    TaskDataQueryResult result;
    ASSERT_EQ(TASKDATA_DB_OK, accessor.RunQuery("SELECT 1 AS One, NULL AS Missing, 'x' AS Text;", &result));
    EXPECT_EQ(1, result.rowCount);
    EXPECT_EQ(3, result.columnCount);
    EXPECT_STREQ("One", result.cells[0]);
    EXPECT_STREQ("1", result.Cell(1, 0));
    EXPECT_EQ(nullptr, result.Cell(1, 1));
    EXPECT_STREQ("x", result.Cell(1, 2));
    EXPECT_EQ(TASKDATA_DB_OK, accessor.FreeResult(result.cells));

    TaskDataQueryResult empty;
    ASSERT_EQ(TASKDATA_DB_OK, accessor.RunQuery("SELECT 1 WHERE 0;", &empty));
    EXPECT_EQ(0, empty.rowCount);
    accessor.FreeResult(empty.cells);

    TaskDataQueryResult noText{9, nullptr, 9, 9, 9};
    EXPECT_EQ(TASKDATA_DB_NO_CONNECTION, accessor.RunQuery("", &noText));
    EXPECT_EQ(TASKDATA_DB_NO_CONNECTION, noText.status);
    EXPECT_EQ(0, noText.rowCount);
    EXPECT_EQ(0, noText.columnCount);

    EXPECT_EQ(TASKDATA_DB_OK, accessor.Close());
    EXPECT_EQ(TASKDATA_DB_NO_CONNECTION, accessor.Close());
    EXPECT_FALSE(accessor.IsDatabaseOpen());
}

TEST_F(DatabaseTest, TheFileLiesInThePersistentDataFolderOfTheSystemMedium)
{
    EXPECT_EQ("\\NAND Flash\\sys\\DATA\\ISOTaskDataDatabase\\ISO_TaskData_Database_1_0.db",
              TaskDataDatabase::GetInstance()->GetPath());
    OpenWithTables();
    EXPECT_TRUE(std::filesystem::exists(m_root.Path() / "NAND Flash/sys/DATA/ISOTaskDataDatabase/ISO_TaskData_Database_1_0.db"));
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    EXPECT_EQ(TaskDataDatabase::GetInstance()->GetPath(), accessor.GetDatabasePath());
    EXPECT_EQ("", TaskDataDatabaseAccessor(nullptr).GetDatabasePath());
}

TEST_F(DatabaseTest, AFailedStatementPrintsItsValuesAndLeavesTheConnectionOpen)
{
    OpenWithTables();
    testsupport::OutputCapture output;
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    TaskDataStatement statement;
    statement.Append("INSERT INTO NO_SUCH_TABLE VALUES (").AppendText("O'Brien").Append(");");
    TaskDataQueryResult result;
    EXPECT_EQ(TASKDATA_DB_SQL_ERROR, accessor.RunQuery(statement, &result));
    EXPECT_EQ(TASKDATA_DB_SQL_ERROR, result.status);
    EXPECT_EQ(nullptr, result.cells);
    EXPECT_TRUE(output.Contains("\nTaskData DB Error 1 - Status - 1 - no such table: NO_SUCH_TABLE"));
    EXPECT_TRUE(output.Contains("\nTaskData DB Error 2 - Request String - INSERT INTO NO_SUCH_TABLE VALUES (?);"))
        << output.Text();

    // A statement that prepares but fails while running shows its bound values.
    output.Clear();
    TaskDataStatement duplicate;
    duplicate.Append("INSERT INTO TASKDATA_ISO_ELEMENT_ID_TABLE (Id) VALUES (").AppendInteger(1).Append(");");
    EXPECT_EQ(TASKDATA_DB_SQL_ERROR, accessor.RunQuery(duplicate, nullptr));
    EXPECT_TRUE(output.Contains("Request String - INSERT INTO TASKDATA_ISO_ELEMENT_ID_TABLE (Id) VALUES (1);"))
        << output.Text();
    EXPECT_EQ(TASKDATA_DB_OK, accessor.RunQuery("SELECT 1;", nullptr));
}

TEST_F(DatabaseTest, AWriteWaitsForAnotherReaderOfTheFileToLetGo)
{
    OpenWithTables();
    const std::string file =
        (m_root.Path() / "NAND Flash/sys/DATA/ISOTaskDataDatabase/ISO_TaskData_Database_1_0.db").string();
    sqlite3* reader = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(file.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr));
    // An open read transaction holds the file's shared lock, as a copy or a
    // report reading the file would.
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM TASKDATA_ISO_ELEMENT_ID_TABLE;", nullptr,
                                      nullptr, nullptr));
    // Let go a moment after the write has begun: a write that does not wait
    // fails at once; one that waits succeeds as soon as the lock is free.
    std::thread release([reader] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(reader, "COMMIT;", nullptr, nullptr, nullptr);
    });

    testsupport::OutputCapture output;
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    const std::uint32_t status =
        accessor.RunQuery("INSERT INTO TASKDATA_ISO_ELEMENT_ID_TABLE (Id) VALUES (4242);", nullptr);
    release.join();
    sqlite3_close(reader);
    EXPECT_EQ(TASKDATA_DB_OK, status) << output.Text();
    EXPECT_FALSE(output.Contains("database is locked")) << output.Text();

    // The write was committed: a new reader sees it.
    TaskDataQueryResult result;
    ASSERT_EQ(TASKDATA_DB_OK,
              accessor.RunQuery("SELECT count(*) FROM TASKDATA_ISO_ELEMENT_ID_TABLE WHERE Id = 4242;", &result));
    EXPECT_STREQ("1", result.Cell(1, 0));
    accessor.FreeResult(result.cells);
}

TEST_F(DatabaseTest, ASecondAccessorOnTheHoldingThreadIsReportedAndWorksWithoutTheDatabase)
{
    OpenWithTables();
    TaskDataDatabaseAccessor outer(TaskDataDatabase::GetInstance());
    {
        testsupport::AssertionRecorder recorder;
        TaskDataDatabaseAccessor inner(TaskDataDatabase::GetInstance());
        EXPECT_FALSE(recorder.Empty());
        TaskDataQueryResult result{55, nullptr, 0, 0, 0};
        EXPECT_EQ(TASKDATA_DB_NOT_OPEN, inner.RunQuery("SELECT 1;", &result));
        EXPECT_EQ(55u, result.status);
        EXPECT_EQ(TASKDATA_DB_SQL_ERROR, inner.Close());
    }
    // The inner one neither released the lock nor closed the database.
    EXPECT_TRUE(outer.IsDatabaseOpen());
    EXPECT_EQ(TASKDATA_DB_OK, outer.RunQuery("SELECT 1;", nullptr));
}

TEST_F(DatabaseTest, TheTableStatementsAreTheFilesOwnText)
{
    const auto& statements = TaskDataCreateStatements();
    ASSERT_EQ(TASKDATA_TABLE_COUNT, statements.size());
    EXPECT_EQ("CREATE TABLE IF NOT EXISTS TASKDATA_XFR_ELEMENT_TABLE (ElementIdValue INTEGER, ElementType INTEGER, "
              "ParentIdValue INTEGER, ParentType INTEGER, Filename TEXT, Type TEXT, PRIMARY KEY (ElementIdValue) );",
              statements[44]);
    EXPECT_EQ("CREATE TABLE IF NOT EXISTS TASKDATA_XFC_ELEMENT_TABLE (ElementIdValue INTEGER, ElementType INTEGER, "
              "ParentIdValue INTEGER, ParentType INTEGER, PRIMARY KEY (ElementIdValue) );",
              statements[43]);
}

// The column table of the file format, read back by an independent SQLite
// client from the file our code created.
TEST_F(DatabaseTest, ANewFileHoldsEveryTableWithItsColumnsIndexesAndOneIdRow)
{
    OpenWithTables();
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        accessor.Close();
    }
    const std::string script =
        "import sqlite3, sys\n"
        "con = sqlite3.connect(sys.argv[1])\n"
        "for (name,) in con.execute(\"SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid\"):\n"
        "    cols = ['%s %s%s' % (r[1], r[2], ' PK' if r[5] else '') for r in con.execute('PRAGMA table_info(' + name + ')')]\n"
        "    print('|'.join([name] + cols))\n"
        "for (name, table) in con.execute(\"SELECT name, tbl_name FROM sqlite_master WHERE type='index' AND name NOT LIKE 'sqlite_%' ORDER BY name\"):\n"
        "    cols = [r[2] for r in con.execute('PRAGMA index_info(' + name + ')')]\n"
        "    print('INDEX ' + table + ' ' + ','.join(cols))\n"
        "for row in con.execute('SELECT * FROM TASKDATA_ISO_ELEMENT_ID_TABLE'):\n"
        "    print('ROW ' + ','.join('%s:%s' % (type(v).__name__, v) for v in row))\n";
    const std::string dump = RunPython(script, "'" + HostDatabasePath() + "'");
    ASSERT_NE("FAILED", dump);

    std::ifstream columns(std::string(ISOTASKDATA_TEST_DATA) + "/TaskDataColumns.txt");
    ASSERT_TRUE(columns.good());
    std::string expectedTables;
    std::vector<std::string> expectedIndexes;
    for (std::string line; std::getline(columns, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        // The first column is the key.
        const std::size_t first = line.find('|', line.find('|') + 1);
        expectedTables += line.substr(0, first) + " PK" + line.substr(first) + "\n";
        const std::string table = line.substr(0, line.find('|'));
        if (line.find("|ParentIdValue INTEGER|ParentType INTEGER") != std::string::npos)
            expectedIndexes.push_back("INDEX " + table + " ParentIdValue,ParentType");
        if (line.find("|ParentId INTEGER|ParentType INTEGER") != std::string::npos)
            expectedIndexes.push_back("INDEX " + table + " ParentId,ParentType");
    }
    std::sort(expectedIndexes.begin(), expectedIndexes.end());
    std::string expectedRow = "ROW int:1";
    for (int i = 0; i < 45; ++i)
        expectedRow += ",int:-1";

    std::istringstream lines(dump);
    std::string tables;
    std::vector<std::string> indexes;
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("INDEX ", 0) == 0)
            indexes.push_back(line);
        else if (line.rfind("ROW ", 0) == 0)
            rows.push_back(line);
        else
            tables += line + "\n";
    }
    std::sort(indexes.begin(), indexes.end());
    EXPECT_EQ(expectedTables, tables);
    EXPECT_EQ(46u, expectedIndexes.size());
    EXPECT_EQ(expectedIndexes, indexes);
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(expectedRow, rows[0]);
}

TEST_F(DatabaseTest, CreatingTheTablesAgainKeepsTheirRows)
{
    OpenWithTables();
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        TaskDataStatement insert;
        insert.Append("INSERT INTO ").Append(TASKDATA_CTP_ELEMENT_TABLE).Append(" VALUES (");
        insert.AppendInteger(-1).Append(", ").AppendInteger(9).Append(", ").AppendInteger(1).Append(", ");
        insert.AppendInteger(24).Append(", ").AppendText("Wheat").Append(");");
        ASSERT_EQ(TASKDATA_DB_OK, accessor.RunQuery(insert, nullptr));
        accessor.Close();
    }
    OpenWithTables();
    EXPECT_EQ("Wheat", QueryCell("SELECT Designator FROM TASKDATA_CTP_ELEMENT_TABLE WHERE ElementIdValue = -1;"));
    EXPECT_EQ("1", QueryCell("SELECT COUNT(*) FROM TASKDATA_ISO_ELEMENT_ID_TABLE;"));
}

}  // namespace
