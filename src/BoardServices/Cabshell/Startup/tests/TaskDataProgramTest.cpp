// The task data task in the running program: the database it opens with the
// setup data, an import on the data manager's delete command that the next
// setup data (after a key cycle) carry out, a refused file that leaves the
// task data as they were, and the totals of the task data at the stop.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "FileSystem/FSPaths.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISOTaskData/ISOTaskDataTask.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemManager/SystemManager.hpp"
#include "TestSupport/TempDir.hpp"

#include "InProcessProgram.hpp"

namespace {

namespace fs = std::filesystem;

constexpr char kFile[] =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><ISO11783_TaskData VersionMajor=\"2\" VersionMinor=\"0\" "
    "ManagementSoftwareManufacturer=\"Farm Office\" ManagementSoftwareVersion=\"1.0\" DataTransferOrigin=\"1\">"
    "<CTR A=\"CTR0\" B=\"Smith\" /><FRM A=\"FRM0\" B=\"Hill Farm\" I=\"CTR0\" />"
    "<PFD A=\"PFD0\" C=\"North\" D=\"52000\" E=\"CTR0\" F=\"FRM0\" /></ISO11783_TaskData>";
constexpr char kTwoCustomersOfOneId[] =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><ISO11783_TaskData VersionMajor=\"2\" VersionMinor=\"0\" "
    "ManagementSoftwareManufacturer=\"Farm Office\" ManagementSoftwareVersion=\"1.0\" DataTransferOrigin=\"1\"><CTR A=\"CTR0\" B=\"Jones\" /><CTR A=\"CTR0\" B=\"Brown\" /></ISO11783_TaskData>";

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// As the data manager sends it once TASKDATA.XML has been copied.
void SendDeleteCommand()
{
    auto m = IPCMakeMessage<IPCUInt32Message>(MT_ISO_TASKDATA_COMMAND);
    m.Value = TASKDATA_COMMAND_DELETE_DATABASE;
    ASSERT_EQ(MsgQSend(MsgQFindByName("ISOTaskDataQ"), &m, sizeof m, 1000), 0);
}

}  // namespace

// The import page of the data manager is not reached with touches and keys
// here: the test sends the data manager's command itself, and the key cycle
// brings the setup data that carry the import out.
TEST(TaskDataProgram, TheDeleteCommandImportsTheFileWithTheNextSetupDataAndARefusedFileKeepsIt)
{
    testsupport::TempDir root("tdprogram");
    ASSERT_NO_FATAL_FAILURE(InstallShippedContent(root));
    const fs::path database = root.Path() / "NAND Flash/sys/DATA/ISOTaskDataDatabase/ISO_TaskData_Database_1_0.db";
    const fs::path xml = root.Path() / "NAND Flash/apps/NRV/TASKDATA.XML";
    const fs::path errorLog = root.Path() / "NAND Flash/apps/NRV/ISOXMLErrorLogFile.txt";
    BoardPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());

    auto scenario = [&] {
        ASSERT_NO_FATAL_FAILURE(BootUntilRunning(program, COMP_ISOTASKDATA_TASK));
        const auto tables = [&] { return QueryDatabase(database, "SELECT count(*) FROM sqlite_master WHERE type='table'"); };
        ASSERT_TRUE(DriveUntilLogged(program, {"ISOTaskDataQ"}, [&] { return tables() == "(48,)\n"; }, 60000))
            << tables();
        EXPECT_EQ(QueryDatabase(database, "SELECT count(*) FROM TASKDATA_CTR_ELEMENT_TABLE"), "(0,)\n");

        // A file put in place is imported only after the command.
        WriteFile(xml, kFile);
        ASSERT_NO_FATAL_FAILURE(SendDeleteCommand());
        ASSERT_NO_FATAL_FAILURE(KeyOff(program));
        ASSERT_NO_FATAL_FAILURE(KeyOn(program));
        const auto customers = [&] { return QueryDatabase(database, "SELECT Designator FROM TASKDATA_CTR_ELEMENT_TABLE"); };
        ASSERT_TRUE(DriveUntilLogged(program, {"ISOTaskDataQ"}, [&] { return customers() == "('Smith',)\n"; },
                                     120000))
            << customers() << program.Output();

        // Two customers of one id: the import is refused and logged, and the
        // task data stay those of the file before.
        WriteFile(xml, kTwoCustomersOfOneId);
        ASSERT_NO_FATAL_FAILURE(SendDeleteCommand());
        ASSERT_NO_FATAL_FAILURE(KeyOff(program));
        ASSERT_NO_FATAL_FAILURE(KeyOn(program));
        ASSERT_TRUE(DriveUntilLogged(program, {"ISOTaskDataQ"}, [&] { return fs::exists(errorLog); }, 120000))
            << program.Output();
        EXPECT_NE(ReadFile(errorLog).find("\n\tCTR element\t\t\tDuplicated element id"), std::string::npos)
            << ReadFile(errorLog);
        EXPECT_EQ(customers(), "('Smith',)\n");

        SysMgrSendQuit();
        EXPECT_TRUE(program.DriveUntil([] { return !SysMgrIsRunning(); }, 600000)) << program.Output();
        EXPECT_EQ(customers(), "('Smith',)\n");
        EXPECT_EQ(QueryDatabase(database, "PRAGMA integrity_check"), "('ok',)\n");
        EXPECT_EQ(QueryDatabase(database, "SELECT Designator FROM TASKDATA_PFD_ELEMENT_TABLE"), "('North',)\n");
    };
    scenario();
    if (SysMgrIsRunning()) {
        SysMgrSendQuit();
        program.DriveUntil([] { return !SysMgrIsRunning(); }, 600000);
    }
}
