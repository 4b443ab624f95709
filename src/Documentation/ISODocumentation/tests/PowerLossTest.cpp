#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "DocumentationTestSupport.hpp"
#include "ISODocumentation/TaskDocumentationWrites.hpp"
#include "TestSupport/KillWhileSaving.hpp"

namespace {

// The machine and implement pseudo-devices made by a child process that
// dies with SIGKILL: the file the child leaves must hold both devices with
// all their rows or nothing of them.
class PowerLossTest : public DocumentationTest {
protected:
    void SetUp() override
    {
        DocumentationTest::SetUp();
        // The child opens its own connection: one is never shared across a
        // fork.
        Close();
    }

    // As the task data task opens it: ids go on below those stored.
    static void OpenInChild()
    {
        TaskDataDatabaseAccessor accessor(Database());
        if (accessor.Open() != 0)
            ::_exit(2);
        accessor.EnsureElementIdCounters();
    }

    static void MakeDevices(const std::string& suffix)
    {
        bool changed = false;
        FindOrCreateMachineDevices({3, "Tractor " + suffix}, "Tractor", {7, "Sprayer " + suffix}, "Boom", changed);
    }

    // Every device made whole: per machine and implement pair two devices,
    // two elements, two references and two process data, nothing orphaned.
    void ExpectWholeDevices()
    {
        Reopen();
        EXPECT_EQ("ok", QueryCell("PRAGMA integrity_check;"));
        const std::string devices = Count("TASKDATA_DVC_ELEMENT_TABLE");
        EXPECT_EQ(0, std::stoi(devices) % 2);
        for (const char* table : {"TASKDATA_DET_ELEMENT_TABLE", "TASKDATA_DOR_ELEMENT_TABLE",
                                  "TASKDATA_DPD_ELEMENT_TABLE"})
            EXPECT_EQ(devices, Count(table)) << table;
        EXPECT_EQ("0", Count("TASKDATA_DET_ELEMENT_TABLE",
                             "ParentIdValue NOT IN (SELECT ElementIdValue FROM TASKDATA_DVC_ELEMENT_TABLE)"));
        EXPECT_EQ("0", Count("TASKDATA_DPD_ELEMENT_TABLE",
                             "ParentIdValue NOT IN (SELECT ElementIdValue FROM TASKDATA_DVC_ELEMENT_TABLE)"));
        EXPECT_EQ("0", Count("TASKDATA_DOR_ELEMENT_TABLE",
                             "ParentIdValue NOT IN (SELECT ElementIdValue FROM TASKDATA_DET_ELEMENT_TABLE)"));
    }
};

TEST_F(PowerLossTest, DevicesNotYetCommittedLeaveNothingBehind)
{
    int ready[2];
    ASSERT_EQ(0, ::pipe(ready));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        OpenInChild();
        MakeDevices("1");
        if (::write(ready[1], "s", 1) != 1)
            ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    pollfd made{ready[0], POLLIN, 0};
    char c = 0;
    const bool reported = ::poll(&made, 1, 10000) == 1 && ::read(ready[0], &c, 1) == 1;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ASSERT_TRUE(reported) << "the child did not make its devices";

    ExpectWholeDevices();
    EXPECT_EQ("0", Count("TASKDATA_DVC_ELEMENT_TABLE"));
}

TEST_F(PowerLossTest, AChildKilledWhileMakingDevicesLeavesThemWholeOrNotAtAll)
{
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    for (int run = 0; run < 12; ++run) {
        ASSERT_TRUE(testsupport::KillWhileSaving(
            [run](unsigned i) {
                if (i == 0)
                    OpenInChild();
                MakeDevices(std::to_string(run) + "." + std::to_string(i));
                TaskDataDatabaseAccessor accessor(Database());
                accessor.CommitBatch();
            },
            random));
    }
    ExpectWholeDevices();
    EXPECT_NE("0", Count("TASKDATA_DVC_ELEMENT_TABLE")) << "no child got as far as a commit";
}

}  // namespace
