// An import of a large TASKDATA.XML killed at moments spread over its run:
// the database must always be whole and hold the task data of before or all
// of the file, never a part of either.
#include "ElementTestSupport.hpp"
#include "FileSystem/FSPaths.hpp"
#include "ISOTaskData/XMLManager/TaskDataXMLReader.hpp"
#include "TestSupport/TaskDataXml.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

using namespace elementtest;
namespace fs = std::filesystem;

// Opens the file as any later user would (SQLite rolls a hot journal back
// then), checks it and prints "ok", then the element rows of every table,
// then the rows themselves when there are few.
constexpr char kInspectScript[] =
    "import sqlite3,sys\n"
    "c=sqlite3.connect(sys.argv[1]); c.text_factory=bytes\n"
    "print(c.execute('PRAGMA integrity_check').fetchone()[0].decode())\n"
    "tables=[t for (t,) in c.execute(\"SELECT name FROM sqlite_master WHERE type='table' ORDER BY name\")]\n"
    "elements=[t for t in tables if t.endswith(b'_ELEMENT_TABLE')]\n"
    "print(sum(c.execute('SELECT COUNT(*) FROM \"%s\"' % t.decode()).fetchone()[0] for t in elements))\n"
    "if sum(c.execute('SELECT COUNT(*) FROM \"%s\"' % t.decode()).fetchone()[0] for t in tables) < 1000:\n"
    "  for t in tables: print(t, sorted(c.execute('SELECT * FROM \"%s\"' % t.decode()).fetchall()))\n";

class TaskDataXMLReaderCrashTest : public ElementTest {
protected:
    std::string Inspect() { return RunPython(kInspectScript, testsupport::ShellQuoted(HostDatabasePath())); }

    void CloseDatabase()
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        accessor.Close();
    }

    // A child that opens the database as the task data task does, says so on
    // the pipe and imports TASKDATA.XML; its exit status is 0 for a loaded
    // file. -1 when it could not be started.
    pid_t StartImport(int& started)
    {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0)
            return -1;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeEnds[0]);
            {
                TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
                if (accessor.Open() != 0)
                    ::_exit(2);
                accessor.EnsureElementIdCounters();
            }
            if (::write(pipeEnds[1], "s", 1) != 1)
                ::_exit(3);
            ::_exit(TaskDataXMLReader().Load() == TASKDATA_XML_LOADED ? 0 : 1);
        }
        ::close(pipeEnds[1]);
        started = pipeEnds[0];
        return child;
    }

    // Waits (at most 60 s) for the child to have the database open.
    static bool AwaitStart(int started)
    {
        pollfd ready{started, POLLIN, 0};
        char c = 0;
        const bool ok = ::poll(&ready, 1, 60000) == 1 && ::read(started, &c, 1) == 1;
        ::close(started);
        return ok;
    }
};

TEST_F(TaskDataXMLReaderCrashTest, AnImportKilledAnywhereLeavesTheTaskDataOfBeforeOrTheWholeFile)
{
    TaskDataXMLReader reader;
    const std::string xml = FSHostPath(reader.XmlPath());
    fs::create_directories(fs::path(xml).parent_path());
    std::ofstream(xml, std::ios::binary | std::ios::trunc)
        << Document("<CTR A=\"CTR0\" B=\"Old\" Z=\"kept\"/><FRM A=\"FRM0\" B=\"Old farm\" I=\"CTR0\"/><XFC/>");
    ASSERT_EQ(reader.Load(), TASKDATA_XML_LOADED);
    CloseDatabase();
    const std::string before = Inspect();
    ASSERT_EQ(before.substr(0, 5), "ok\n4\n") << before;
    const std::string saved = HostDatabasePath() + ".before";
    fs::copy_file(HostDatabasePath(), saved);

    const testsupport::GeneratedTaskData generated = testsupport::GenerateTaskDataXml();
    std::ofstream(xml, std::ios::binary | std::ios::trunc) << generated.xml;
    const std::string whole = "ok\n" + std::to_string(generated.elements) + "\n";

    // One import run to its end gives the state a finished import leaves and
    // when its write transaction had a journal on the disk: from its first
    // write to its commit.
    const std::string journal = HostDatabasePath() + "-journal";
    int started = -1;
    pid_t child = StartImport(started);
    ASSERT_GT(child, 0);
    ASSERT_TRUE(AwaitStart(started));
    using Clock = std::chrono::steady_clock;
    const auto begin = Clock::now();
    std::optional<Clock::duration> firstWrite, commit;
    int status = 0;
    for (;;) {
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        ASSERT_NE(ended, -1);
        const bool inTransaction = fs::exists(journal);
        const auto now = Clock::now() - begin;
        if (inTransaction && !firstWrite)
            firstWrite = now;
        if (inTransaction || !commit)
            commit = now;
        if (ended == child)
            break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(Inspect(), whole);
    ASSERT_TRUE(firstWrite.has_value()) << "the import wrote without a journal";

    // The moments are chosen, not waited for: one in the parse before the
    // first write, one at that write, then through the transaction to just
    // before its commit. Under load a run takes longer, which only moves the
    // kills earlier into it.
    const Clock::duration writing = *commit - *firstWrite;
    const Clock::duration kills[] = {*firstWrite / 2, *firstWrite, *firstWrite + writing / 3,
                                     *firstWrite + writing * 2 / 3, *firstWrite + writing * 19 / 20};
    int sawBefore = 0;
    for (const Clock::duration& at : kills) {
        SCOPED_TRACE("kill at " + std::to_string(std::chrono::duration<double>(at).count()) + " s");
        fs::copy_file(saved, HostDatabasePath(), fs::copy_options::overwrite_existing);
        fs::remove(journal);
        child = StartImport(started);
        ASSERT_GT(child, 0);
        ASSERT_TRUE(AwaitStart(started));
        std::this_thread::sleep_for(at);
        ::kill(child, SIGKILL);
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const std::string after = Inspect();
        EXPECT_TRUE(after == before || after == whole) << after.substr(0, 400);
        sawBefore += after == before ? 1 : 0;
    }
    // Most kills land inside the run, before its commit.
    EXPECT_GT(sawBefore, 0);
    fs::remove(saved);
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    ASSERT_EQ(accessor.Open(), 0u);
}

}  // namespace
