// Report files in the running program, in this process on the stepped
// clock: the data manager's report commands reach the documentation task,
// which writes a finished task's CSV file and PDF into "Reporting" of the
// application medium.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISODocumentation/ISODocTask.hpp"
#include "ISOTaskData/TaskDataDatabase.hpp"
#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "ISOTaskData/TaskDataSchema.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemManager/SystemManager.hpp"
#include "TestSupport/TempDir.hpp"

#include "InProcessProgram.hpp"
#include "BuildPaths.hpp"

namespace {

DateTime At(int hour, int minute)
{
    DateTime value;
    value.SetLocalDate(2024, 5, 6);
    value.SetLocalTime(hour, minute, 0);
    return value;
}

// A task the program's own task data code records and closes: its
// preliminary time from 08:00 to 11:30, an operator and a note.
bool PrepareFinishedTask(const std::filesystem::path& root)
{
    FSSetDataRoot(root.string());
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    if (accessor.Open() != 0 || CreateTaskDataTables(accessor) != 0)
        return false;
    accessor.EnsureElementIdCounters();
    const std::int32_t task = accessor.NewTask("Headland 5", 0, 0, 0);
    accessor.NewTime(task, At(8, 0), 2);
    accessor.SetPreliminaryTimeStop(task, At(11, 30));
    accessor.NewWorkerAllocation(task, accessor.NewWorker("Okafor"));
    accessor.NewCommentAllocation("Wind from the west", task);
    accessor.SaveElementIdCounters();
    accessor.Close();
    return task != 0;
}

// One command of the data management pages to the documentation task.
bool SendReportCommand(std::uint32_t command)
{
    std::uint8_t m[28] = {};
    const IPCMessageHeader header{MT_ISODOC_REPORTS, sizeof m, 0, 0, 0};
    std::memcpy(m, &header, sizeof header);
    std::memcpy(m + 20, &command, sizeof command);
    const std::uint32_t queue = MsgQFindByName("FdISODocBLQ");
    return queue != 0 && MsgQSend(queue, m, sizeof m, MSGQ_WAIT_FOREVER) == 0;
}

std::vector<std::filesystem::path> ReportFiles(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        files.push_back(entry.path());
    return files;
}

}  // namespace

// The test sends the report commands (collect, first, next) as the data
// management pages that start a backup do and finds the files on the data
// root.
TEST(ReportingProgram, TheDataManagersReportCommandsWriteTheTasksCsvAndPdf)
{
    testsupport::TempDir root("reportprogram");
    ASSERT_NO_FATAL_FAILURE(InstallShippedContent(root));
    ASSERT_TRUE(FSInstallContentAndGenerated(NRV_CONTENT_DIR, NRV_GENERATED_CONTENT_DIR));
    ASSERT_TRUE(PrepareFinishedTask(root.Path()));
    NoPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    const std::filesystem::path folder = root.Path() / "NAND Flash/apps/Reporting";

    auto scenario = [&] {
        ASSERT_NO_FATAL_FAILURE(BootUntilRunning(program, COMP_ISODOC_TASK));
        const auto settled = [&] { return WaitForQueuesToEmpty({"FdISODocBLQ"}, std::chrono::seconds(10)); };
        for (const std::uint32_t command : {ISODOC_REPORTS_COLLECT, ISODOC_REPORTS_FIRST, ISODOC_REPORTS_NEXT}) {
            ASSERT_TRUE(SendReportCommand(command));
            // Each command first waits 10 ms of the clock.
            EXPECT_TRUE(program.DriveUntil(settled, 5000)) << command;
        }
        EXPECT_TRUE(program.DriveUntil([&] { return ReportFiles(folder).size() >= 2; }, 10000)) << program.Output();
        QuitAsTheWindowCloses();
        EXPECT_TRUE(program.DriveUntil([] { return !SysMgrIsRunning(); }, 600000)) << program.Output();
    };
    scenario();
    if (SysMgrIsRunning())
        program.QuitAndDriveToTheEnd();

    const std::string base = (folder / "TSK_Headland 5_20240506_080000").string();
    const std::vector<std::filesystem::path> files = ReportFiles(folder);
    ASSERT_EQ(2u, files.size());
    ASSERT_TRUE(std::filesystem::exists(base + ".csv"));
    ASSERT_TRUE(std::filesystem::exists(base + ".pdf"));
    const std::string csv = testsupport::ReadFileBytes(base + ".csv");
    EXPECT_NE(std::string::npos, csv.find(";Headland 5;;;\n")) << csv;
    EXPECT_NE(std::string::npos, csv.find("Okafor")) << csv;
    EXPECT_NE(std::string::npos, csv.find("Wind from the west;;;;\n")) << csv;
    EXPECT_EQ(0, std::system(("qpdf --check '" + base + ".pdf' > /dev/null").c_str()));
    const std::filesystem::path text = root.Path() / "report.txt";
    ASSERT_EQ(0, std::system(("pdftotext -raw '" + base + ".pdf' '" + text.string() + "'").c_str()));
    const std::string shown = testsupport::ReadFileBytes(text);
    EXPECT_NE(std::string::npos, shown.find("Headland 5")) << shown;
    EXPECT_NE(std::string::npos, shown.find("1 / 1")) << shown;
}
