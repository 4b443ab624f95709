/*
 * Feeds typed words to the viewer and checks its menus, its dumps and the state of the histories.
 * Most tests use RunViewer, which runs the viewer to its end on the calling thread and returns
 * what it printed; Pages then reduces that text to the indexes listed under each menu. The last
 * test instead runs the viewer as a task of its own, reading from a pipe, to check starting and
 * stopping.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <streambuf>
#include <thread>

#include "DebugHistoryViewer/DebugHistoryViewer.hpp"
#include "FileSystem/FSPaths.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"
#include "ViewerTestSupport.hpp"

namespace {

// Pages also uses this text to find where each menu begins, so it has to match the viewer's output
// exactly or no page is found.
const std::string kMenu =
    "     ******      DEBUG HISTORIES      ******\n\r"
    "r: Reset and Start            a: Reset and Start All        \n\r"
    "e: End Collection             s: Stop All Collection        \n\r"
    "d: Dump                       q: Quit                       \n\r"
    "t: Toggle dump format         f: Dump All to File on CF     \n\r"
    "j: Page Down                  k: Page Up                    \n\r"
    "\r\n--------------------------------------------------------------\n\r";

// Returns once the viewer quits or the words run out, so a missing "q" does not hang a test.
std::string RunViewer(const std::string& words)
{
    std::istringstream input(words);
    OutputCapture output;
    PlowRun(input);
    return output.Text();
}

// The indexes of the listing lines of each menu shown.
std::vector<std::vector<int>> Pages(const std::string& text)
{
    std::vector<std::vector<int>> pages;
    std::size_t at = 0;
    while ((at = text.find(kMenu, at)) != std::string::npos) {
        at += kMenu.size();
        std::vector<int> page;
        // The listing ends at the first empty line, seen as two "\n\r" in a row. If there is none,
        // the length passed is huge and substr stops at the end of the text.
        std::istringstream lines(text.substr(at, text.find("\n\r\n\r", at) - at));
        std::string line;
        while (std::getline(lines, line, '\n')) {
            // Lines end in "\n\r", so splitting at '\n' leaves the '\r' at the front of the
            // following line.
            if (!line.empty() && line[0] == '\r')
                line.erase(0, 1);
            // The index fills the first three columns: " 12. History 12" has its dot at position
            // 3, and stoi skips the leading blank to give 12.
            if (line.size() > 4 && line[3] == '.')
                page.push_back(std::stoi(line.substr(0, 3)));
        }
        pages.push_back(page);
    }
    return pages;
}

// The end is exclusive: Range(0, 16) gives 0 to 15.
std::vector<int> Range(int from, int to)
{
    std::vector<int> r;
    for (int i = from; i < to; ++i)
        r.push_back(i);
    return r;
}

TEST(Plow, ShowsTheMenuAndAPageOfHistoriesUntilQuit)
{
    TestHistoryList list(3);
    list[1].Disable();
    const std::string text = RunViewer("q");
    EXPECT_EQ(text, kMenu +
                        "  0. History 0                        ON\n\r"
                        "  1. History 1                        OFF\n\r"
                        "  2. History 2                        ON\n\r"
                        "\n\r");
    // Any word beginning with q quits; other keys only show the menu again.
    EXPECT_EQ(Pages(RunViewer("z ? quit never-read")).size(), 3u);
}

TEST(Plow, PagesDownAndUpSixteenAtATime)
{
    TestHistoryList list(40);
    // One menu comes before each of the seven words, "q" included, hence seven pages.
    const auto pages = Pages(RunViewer("j j j k k k q"));
    ASSERT_EQ(pages.size(), 7u);
    EXPECT_EQ(pages[0], Range(0, 16));
    EXPECT_EQ(pages[1], Range(16, 32));
    EXPECT_EQ(pages[2], Range(32, 40));
    EXPECT_EQ(pages[3], Range(24, 40));  // past the end: the last full page
    EXPECT_EQ(pages[4], Range(8, 24));
    EXPECT_EQ(pages[5], Range(0, 16));
    EXPECT_EQ(pages[6], Range(0, 16));

    // Takes over from the list of 40 as the one the viewer sees, although that list still exists.
    TestHistoryList few(10);
    const auto short_pages = Pages(RunViewer("j q"));
    ASSERT_EQ(short_pages.size(), 2u);
    EXPECT_EQ(short_pages[1], Range(0, 10));
}

TEST(Plow, StopsStartsAndCyclesTheChosenHistory)
{
    TestHistoryList list(3);
    for (std::size_t i = 0; i < list.Size(); ++i)
        DebugHistoryLog(list[i], "kept");

    // The word after the command letter is the history index.
    RunViewer("e 1 q");
    EXPECT_FALSE(list[1].IsEnabled());
    EXPECT_TRUE(list[0].IsEnabled());

    RunViewer("r 1 q");
    EXPECT_TRUE(list[1].IsEnabled());
    EXPECT_EQ(list[1].GetCount(), 0u);
    EXPECT_EQ(list[0].GetCount(), 1u);

    // The two valid choices take history 2 from format 0 to 2; 7, -1 and x name no history and
    // must not move it further.
    const std::string text = RunViewer("t 2 t 2 t 7 t -1 t x q");
    EXPECT_EQ(list[2].GetDumpFormat(), 2u);
    EXPECT_NE(text.find("History #: \n\r"), std::string::npos);

    RunViewer("s q");
    for (std::size_t i = 0; i < list.Size(); ++i)
        EXPECT_FALSE(list[i].IsEnabled());
    RunViewer("a q");
    for (std::size_t i = 0; i < list.Size(); ++i) {
        EXPECT_TRUE(list[i].IsEnabled());
        EXPECT_EQ(list[i].GetCount(), 0u);
    }
}

TEST(Plow, DumpsOneHistoryToTheConsoleOrAppendsItToAFile)
{
    testsupport::TempDir root;
    // Sends the viewer's dump files into the temporary folder.
    FSSetDataRoot(root.Str());
    TestHistoryList list(2);
    // Format 2 prints no time of day, so the dumps can be compared exactly.
    list[1].CycleDumpFormat();
    list[1].CycleDumpFormat();
    DebugHistoryLog(list[1], "value %d", 42);

    const std::string console = RunViewer("d 1 n q");
    EXPECT_NE(console.find("History #: Dump to file (y/n)? \n\r: value 42\n\n\r"), std::string::npos) << console;

    // Both dumps go to the same name, so two lines prove that the second was appended. The test
    // does not make the DebugFiles folder; the dump has to.
    RunViewer("d 1 y one.log d 1 Y one.log q");
    const auto file = root.Path() / "NAND Flash" / "apps" / "DebugFiles" / "one.log";
    EXPECT_EQ(testsupport::ReadFileBytes(file), ": value 42\n: value 42\n");

    const std::string refused = RunViewer("d 1 y ../../escape.log d 1 y /tmp/abs.log q");
    EXPECT_NE(refused.find("Refused file name '../../escape.log'"), std::string::npos);
    EXPECT_NE(refused.find("Refused file name '/tmp/abs.log'"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(root.Path() / "escape.log"));

    // An index that does not exist dumps nothing and creates no file.
    RunViewer("d 5 y three.log q");
    EXPECT_FALSE(std::filesystem::exists(file.parent_path() / "three.log"));
}

TEST(Plow, AClosedInputEndsTheViewer)
{
    TestHistoryList list(1);
    EXPECT_EQ(Pages(RunViewer("")).size(), 1u);
    // The input ends before the question about a file is answered; the menu appears once more and
    // then the viewer ends.
    EXPECT_EQ(Pages(RunViewer("d 0")).size(), 2u);
}

// A stream over a pipe: reads block until the test writes, as a console does.
class PipeInput : public std::streambuf {
public:
    PipeInput() { EXPECT_EQ(pipe(m_fds), 0); }
    ~PipeInput() override
    {
        close(m_fds[0]);
        if (m_fds[1] >= 0)
            close(m_fds[1]);
    }
    void Type(const std::string& text) { EXPECT_EQ(write(m_fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size())); }

protected:
    // Reads a single byte, so it never waits for more than the test has typed. A closed pipe or a
    // read error counts as the end of the input.
    int_type underflow() override
    {
        const ssize_t n = read(m_fds[0], &m_byte, 1);
        if (n != 1)
            return traits_type::eof();
        // The get area holds just this byte, so the next character comes back here and blocks
        // again.
        setg(&m_byte, &m_byte, &m_byte + 1);
        return traits_type::to_int_type(m_byte);
    }

private:
    int m_fds[2] = {-1, -1};
    char m_byte = 0;
};

TEST(Plow, RunsAsItsOwnTaskAndStopWaitsForTheOperatorToQuit)
{
    TestHistoryList list(2);
    PipeInput pipe;
    std::istream input(&pipe);
    PlowSetInput(&input);
    OutputCapture output;

    ASSERT_EQ(PlowStart(), SC_SUCCESS);
    EXPECT_TRUE(PlowIsRunning());
    EXPECT_EQ(PlowStart(), SC_SUCCESS);  // already running: nothing more
    // The trailing blank ends the word; without it the reader would go on waiting for more of the
    // index.
    pipe.Type("e 0 ");
    EXPECT_TRUE(testsupport::WaitFor([&] { return output.Contains("History #: "); }));

    // PlowStop returns only after the viewer has quit, so it needs its own thread while this one
    // types the "q".
    std::thread stopper([] { PlowStop(); });
    // The message shows that the stop has been asked for, and the viewer must still be running at
    // that point.
    EXPECT_TRUE(testsupport::WaitFor([&] { return output.Contains("= Use the 'q' command to exit plow.\n"); }));
    EXPECT_TRUE(PlowIsRunning());
    pipe.Type("q\n");
    stopper.join();
    EXPECT_FALSE(PlowIsRunning());
    EXPECT_FALSE(list[0].IsEnabled());
    EXPECT_EQ(output.Text().find(kMenu), 0u);

    // Once quit, the viewer can be started again.
    output.Clear();
    ASSERT_EQ(PlowStart(), SC_SUCCESS);
    // Typed before PlowStop is called: the word waits in the pipe, so the stop on this same thread
    // can finish.
    pipe.Type("quit\n");
    PlowStop();
    EXPECT_FALSE(PlowIsRunning());
    // The stream is local to this test, so the viewer must not keep a pointer to it.
    PlowSetInput(nullptr);
}

}  // namespace
