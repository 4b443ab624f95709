#pragma once

#include <gtest/gtest.h>

#include <string>

#include "TestSupport/TempDir.hpp"

// A test on a fresh data root with the database closed, nothing queued or
// cached, and the id counters and ERID maps as at program start.
class TaskDataTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the database and creates its tables as the task data task does.
    void OpenWithTables();
    // The host path of the database file.
    std::string HostDatabasePath() const;
    // One integer or text cell of a query (empty when there is none).
    std::string QueryCell(const char* sql);

    testsupport::TempDir m_root{"kx3taskdata"};
};

// Runs a Python script with arguments; its standard output, or "FAILED".
std::string RunPython(const std::string& script, const std::string& arguments);
// Runs a shell command; its standard output, or "FAILED".
std::string RunCommand(const std::string& command);
// Runs SQL text through the sqlite3 shell on a database file; false on error.
bool RunSqliteShell(const std::string& database, const std::string& sqlBytes, const std::string& scratchFolder);
