#include "TestSupport/TaskDataTestRoot.hpp"

#include <cstdio>
#include <cstdlib>

#include "FileSystem/FSPaths.hpp"
#include "ISOTaskData/TaskDataAccessorState.hpp"
#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "ISOTaskData/TaskDataEridMaps.hpp"
#include "ISOTaskData/TaskDataSchema.hpp"
#include "TestSupport/ShellQuote.hpp"

using testsupport::ShellQuoted;

void TaskDataTest::SetUp()
{
    FSSetDataRoot(m_root.Str());
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    if (accessor.GetDatabase()->IsConnected())
        accessor.Close();
    accessor.DiscardBatch();
    accessor.ResetElementIdCounters();
    GetTaskDataAccessorState().dataLogValues.clear();
    accessor.ClearSeenElementIds();
    ClearEridMaps();
}

void TaskDataTest::TearDown()
{
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    if (accessor.GetDatabase()->IsConnected())
        accessor.Close();
}

void TaskDataTest::OpenWithTables()
{
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    ASSERT_EQ(0u, accessor.Open());
    ASSERT_EQ(0u, CreateTaskDataTables(accessor));
    accessor.EnsureElementIdCounters();
}

std::string TaskDataTest::HostDatabasePath() const
{
    return FSHostPath(TaskDataDatabase::GetInstance()->GetPath());
}

std::string TaskDataTest::QueryCell(const char* sql)
{
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    TaskDataQueryResult result;
    if (accessor.RunQuery(sql, &result) != 0)
        return "ERROR";
    std::string cell = result.Cell(1, 0) != nullptr ? result.Cell(1, 0) : "";
    accessor.FreeResult(result.cells);
    return cell;
}

std::string RunPython(const std::string& script, const std::string& arguments)
{
    return RunCommand("/usr/bin/python3 -c " + ShellQuoted(script) + " " + arguments);
}

std::string RunCommand(const std::string& command)
{
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "FAILED";
    std::string output;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    return ::pclose(pipe) == 0 ? output : "FAILED";
}

bool RunSqliteShell(const std::string& database, const std::string& sqlBytes, const std::string& scratchFolder)
{
    const std::string sqlFile = scratchFolder + "/literal.sql";
    testsupport::WriteFileBytes(sqlFile, sqlBytes);
    const std::string command = "/usr/bin/sqlite3 -bail " + ShellQuoted(database) + " < " + ShellQuoted(sqlFile) + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}
