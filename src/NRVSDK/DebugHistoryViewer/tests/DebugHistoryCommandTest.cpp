/*
 * Runs DebugHistoryCommand on argument strings and checks the text it prints and the state it
 * leaves in the histories. A TestHistoryList built at the start of each test makes its own
 * histories the ones the command finds. The first two tests compare captured output; the last
 * reads the histories directly.
 */
#include <gtest/gtest.h>

#include "DebugHistoryViewer/DebugHistoryCommand.hpp"
#include "ViewerTestSupport.hpp"

namespace {

// Compared character for character, so a change to the command's help text has to be repeated
// here.
const std::string kUsage =
    "Usage: DbgHist [command] [history id]\n"
    "--commands--\n"
    "F: Dump all debug histories to a file\n"
    "L: List all debug histories\n"
    "R: Start or restart selected history\n"
    "S: Stop selected history\n"
    "D: Dump selected history to this output\n"
    "?: Show this message\n"
    "--history id--\n"
    "either index from L command, or all\n"
    "id is ignored and all is assumed for F and L commands\n";

TEST(DbgHist, AnswersBadCommandsWithTheirMessageAndTheUsage)
{
    TestHistoryList list(3);
    struct Case {
        const char* arguments;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"x", "Unknown or Missing Command\n" + kUsage},
        {"", "Unknown or Missing Command\n" + kUsage},
        {nullptr, "Unknown or Missing Command\n" + kUsage},
        {"r 1 z", "Too many parameters\n" + kUsage},
        {"s abc", "Unknown History index\n" + kUsage},
        {"d", "Unknown History index\n" + kUsage},
        {"r 0x", "Unknown History index\n" + kUsage},  // 0x reads as 0: nothing selected
        {"?", kUsage},
        // An index past the end is ignored without a word.
        {"s 99", ""},
        {"s -1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments != nullptr ? c.arguments : "(null)");
        // A fresh capture for each case, so that one answer does not run into the next comparison.
        OutputCapture output;
        DebugHistoryCommand(c.arguments);
        EXPECT_EQ(output.Text(), c.expected);
        // No case may stop a history, not even "s abc" or "s 99", which ask for a stop without
        // naming a history that exists.
        for (std::size_t i = 0; i < list.Size(); ++i)
            EXPECT_TRUE(list[i].IsEnabled());
    }
}

TEST(DbgHist, ListsAndDumpsEveryHistoryOrOne)
{
    TestHistoryList list(3);
    DebugHistoryLog(list[0], "zero %d", 0);
    DebugHistoryLog(list[2], "two %d", 2);
    // History 1 is both stopped and empty; it must still be listed, and "d all" must still print
    // its heading with no entries beneath.
    list[1].Disable();
    for (std::size_t i = 0; i < list.Size(); ++i) {
        list[i].CycleDumpFormat();
        list[i].CycleDumpFormat();  // format 2: no time of day
    }
    {
        OutputCapture output;
        DebugHistoryCommand("l");
        EXPECT_EQ(output.Text(), "  0. History 0                        ON\n\r"
                                 "  1. History 1                        OFF\n\r"
                                 "  2. History 2                        ON\n\r");
    }
    {
        OutputCapture output;
        DebugHistoryCommand("d all");
        EXPECT_EQ(output.Text(), "\nHistory 0: History 0 \n: zero 0\n"
                                 "\nHistory 1: History 1 \n"
                                 "\nHistory 2: History 2 \n: two 2\n");
    }
    {
        OutputCapture output;
        DebugHistoryCommand("D 2");
        EXPECT_EQ(output.Text(), "\nHistory 2: History 2 \n: two 2\n");
    }
    {
        OutputCapture output;
        DebugHistoryCommand("d ALL");
        // History 1 is one that "D 2" leaves out, so finding it shows that ALL was read as all and
        // not as a failed index.
        EXPECT_NE(output.Text().find("History 1: History 1"), std::string::npos);
    }
}

TEST(DbgHist, StartsAndStopsTheSelectedHistories)
{
    TestHistoryList list(3);
    for (std::size_t i = 0; i < list.Size(); ++i)
        DebugHistoryLog(list[i], "entry");

    DebugHistoryCommand("S 1");
    EXPECT_TRUE(list[0].IsEnabled());
    EXPECT_FALSE(list[1].IsEnabled());
    EXPECT_TRUE(list[2].IsEnabled());

    // History 1 is already stopped here; stopping it again must change nothing.
    DebugHistoryCommand("s all");
    for (std::size_t i = 0; i < list.Size(); ++i)
        EXPECT_FALSE(list[i].IsEnabled());

    // Starting again clears what was kept.
    DebugHistoryCommand("r 0");
    EXPECT_TRUE(list[0].IsEnabled());
    EXPECT_EQ(list[0].GetCount(), 0u);
    EXPECT_FALSE(list[1].IsEnabled());
    // The entry logged before the stop is still there: stopping keeps entries, and restarting
    // history 0 leaves the others alone.
    EXPECT_EQ(list[1].GetCount(), 1u);

    // History 0 is already running, so this covers a restart of running and stopped histories
    // together.
    DebugHistoryCommand("r all");
    for (std::size_t i = 0; i < list.Size(); ++i) {
        EXPECT_TRUE(list[i].IsEnabled());
        EXPECT_EQ(list[i].GetCount(), 0u);
    }
}

}  // namespace
