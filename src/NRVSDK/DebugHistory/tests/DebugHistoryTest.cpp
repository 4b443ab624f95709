/*
 * Exercises histories from the outside: entries go in through DebugHistoryLog and come back as
 * text through HistoryText, Print or a dump file, which is then compared. Many tests first switch
 * a history to dump format 2, because a time in front would make the lines differ from run to run.
 * The tests on the DebugHistoryModuleTest fixture run between DebugHistoryInit and
 * DebugHistoryShutdown, which the severe log and whole-program dumps need. The clock, the time
 * zone bias and the root folder function are shared by the process, so a test that replaces one
 * puts it back before it ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "DebugHistory/DebugHistKeepText.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/FileVersions.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"

namespace {

using testsupport::OutputCapture;

// Dump format 2: no time in front, so lines can be compared whole.
void Untimed(DebugHistory& history)
{
    // The formats cycle 0, 1, 2, 3, 0, so this ends after at most three steps, whichever format
    // the history starts in.
    while (history.GetDumpFormat() != 2)
        history.CycleDumpFormat();
}

// Calls the formatter on bare words, with no history in between. The list's storage only has to
// last for this call, since the result is copied into a string.
std::string FormatWords(const char* format, std::initializer_list<std::uint64_t> words)
{
    char buffer[512];
    DebugHistFormatMessage(buffer, sizeof(buffer), format, words.begin(), words.size());
    return buffer;
}

template <typename... Args>
std::string Printf(const char* format, Args... args)
{
    char buffer[512];
    std::snprintf(buffer, sizeof(buffer), format, args...);
    return buffer;
}

// Sends one message through a whole history, logging and dump, and cuts the frame off: ": abc\n"
// is 6 characters, and 6 - 3 = 3 characters from position 2 leave "abc".
template <typename... Args>
std::string Logged(const char* format, Args... args)
{
    DebugHistory h("formatter", 1, false, true);
    Untimed(h);
    DebugHistoryLog(h, format, args...);
    // The dump has to happen before this function returns: a %s argument is kept as an address and
    // its text is read only now.
    std::string line = testsupport::HistoryText(h);
    // ": " + message + "\n"
    return line.substr(2, line.size() - 3);
}

class DebugHistoryModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the init, so the version is known from the first entry on; the dump file test
        // looks for it in the severe log.
        DebugHistorySetVersion({1, 2, 3, "label", "Dec 17 2026 06:00:00"});
        DebugHistoryInit(0);
    }
    // Tests that shut the module down themselves reach this a second time, so a repeated shut-down
    // must do no harm.
    void TearDown() override { DebugHistoryShutdown(); }
};

}  // namespace

// With 4 slots, messages 5 and 6 overwrite 1 and 2 and the oldest entry moves on to slot 2, so the
// dump starts at message 3 although message 5 sits in the first slot.
TEST(DebugHistoryRingTest, FullRingKeepsTheNewestOldestFirst)
{
    DebugHistory h("ring", 4, false, true);
    Untimed(h);
    for (int i = 1; i <= 6; ++i)
        DebugHistoryLog(h, "message %d", i);
    EXPECT_EQ(h.GetCount(), 4u);
    EXPECT_EQ(testsupport::HistoryText(h), ": message 3\n: message 4\n: message 5\n: message 6\n");

    // A reset empties the ring but leaves the history logging, so the next entry is the only one
    // in the dump.
    h.ResetAndStart();
    EXPECT_EQ(testsupport::HistoryText(h), "");
    DebugHistoryLog(h, "again");
    EXPECT_EQ(testsupport::HistoryText(h), ": again\n");
}

// A ring builds its entries as it first reaches their slots: a reset part-way
// through the first round leaves some slots built and some bare, and the
// entries after it must still come out newest last.
TEST(DebugHistoryRingTest, ResetPartWayThroughTheFirstRoundKeepsTheOrder)
{
    struct Case {
        int before;  // entries logged before the reset
        int after;   // and after it
        const char* text;
    };
    // With 2 before and 6 after, b1 and b2 reuse the slots built for a1 and a2, b3 and b4 build
    // the last two, and b5 and b6 overwrite b1 and b2, which leaves b3 to b6. The rows with 6
    // before start from a ring that is fully built and has already wrapped.
    const Case cases[] = {
        {0, 3, ": b1\n: b2\n: b3\n"},
        {2, 3, ": b1\n: b2\n: b3\n"},
        {2, 6, ": b3\n: b4\n: b5\n: b6\n"},
        {3, 9, ": b6\n: b7\n: b8\n: b9\n"},
        {6, 2, ": b1\n: b2\n"},
        {6, 5, ": b2\n: b3\n: b4\n: b5\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " before the reset, " << c.after << " after");
        DebugHistory h("ring", 4, false, true);
        Untimed(h);
        for (int i = 1; i <= c.before; ++i)
            DebugHistoryLog(h, "a%d", i);
        h.ResetAndStart();
        for (int i = 1; i <= c.after; ++i)
            DebugHistoryLog(h, "b%d", i);
        // The count stops at the 4 slots: 9 entries after the reset still count as 4, while 2
        // count as 2.
        EXPECT_EQ(h.GetCount(), static_cast<std::uint32_t>(std::min(c.after, 4)));
        EXPECT_EQ(testsupport::HistoryText(h), c.text);
    }
}

TEST(DebugHistoryRingTest, EmptyRingAndDisabledHistoryStoreNothing)
{
    // With a capacity of 0 there is no slot to hand out, so an enabled history still stores
    // nothing.
    DebugHistory none("none", 0, false, true);
    DebugHistoryLog(none, "dropped %d", 1);
    EXPECT_EQ(none.GetCount(), 0u);
    EXPECT_EQ(testsupport::HistoryText(none), "");

    // The last constructor argument is the enabled state at the start; false drops entries until
    // Enable is called.
    DebugHistory off("off", 8, true, false);
    DebugHistoryLog(off, "dropped");
    EXPECT_EQ(off.GetCount(), 0u);
    off.Enable();
    DebugHistoryLog(off, "kept");
    off.Disable();
    DebugHistoryLog(off, "dropped");
    // Only the entry logged between Enable and Disable counts, and disabling keeps what is already
    // stored.
    EXPECT_EQ(off.GetCount(), 1u);
    EXPECT_FALSE(off.IsEnabled());

    // Logging through a null pointer has to be a no-op. There is nothing to compare: the test
    // passes when the call returns.
    DebugHistory* absent = nullptr;
    DebugHistoryLog(absent, "nothing happens");
}

// "Business logic Periodic data Log" is exactly 32 characters, so the cut falls before " Curved
// Mode". A null name reads back as the empty text, not as null.
TEST(DebugHistoryRingTest, NameIsCutAt32Characters)
{
    DebugHistory h("Business logic Periodic data Log Curved Mode", 1, false, true);
    EXPECT_STREQ(h.GetName(), "Business logic Periodic data Log");
    DebugHistory unnamed(nullptr, 1, false, true);
    EXPECT_STREQ(unnamed.GetName(), "");
}

TEST(DebugHistoryRingTest, PrintWritesOneLinePerEntryToTheDebugOutput)
{
    DebugHistory h("print", 3, true, true);
    Untimed(h);
    DebugHistoryLog(h, "first %s", "entry");
    DebugHistoryLog(h, "second %u", 2u);
    // The capture starts after the logging, so it holds what Print writes and nothing else.
    OutputCapture out;
    h.Print();
    EXPECT_EQ(out.Text(), ": first entry\n: second 2\n");
    // Printing must leave the history enabled, or the entries that follow would be dropped.
    EXPECT_TRUE(h.IsEnabled());
    EXPECT_STREQ(DebugHistoryPassFormat("as is %d", 5), "as is %d");
}

TEST(DebugHistoryRingTest, EntriesAreFormattedOnlyWhenDumped)
{
    DebugHistory h("late", 4, false, true);
    Untimed(h);
    char text[] = "before";
    int number = 1;
    DebugHistoryLog(h, "%s %d", static_cast<const char*>(text), number);
    // Both texts are six characters plus the terminator, so the new one fits the seven bytes of
    // the array.
    std::strcpy(text, "after!");
    number = 2;
    // The number was copied at the call; the text is read at the dump.
    EXPECT_EQ(testsupport::HistoryText(h), ": after! 1\n");
}

// A text built at run time goes in through its kept copy; whatever becomes of
// the caller's own text, the dump shows the text as it was at the call.
TEST(DebugHistoryKeepTextTest, DumpShowsTheTextAsItWasLogged)
{
    // The cases are lambdas without captures, which convert to a plain function pointer; all they
    // share is the history passed in.
    struct Case {
        const char* name;
        // Logs "Could not delete %s" with a text of its own making, then
        // frees or overwrites that text.
        void (*logAndLose)(DebugHistory& h);
    };
    const Case cases[] = {
        {"string freed",
         [](DebugHistory& h) {
             auto path = std::make_unique<std::string>("/data/kept/TaskData.db3");
             DebugHistoryLog(h, "Could not delete %s", DebugHistoryKeepText(*path));
             // The string object is gone from here on, so an entry that still pointed into it
             // would be read after the free.
             path.reset();
         }},
        {"string grown and reassigned",
         [](DebugHistory& h) {
             std::string path = "/data/kept/TaskData.db3";
             DebugHistoryLog(h, "Could not delete %s", DebugHistoryKeepText(path));
             // 200 characters overwrite the old text or move it to a larger buffer; either way the
             // old address no longer holds the path.
             path.assign(200, 'z');
         }},
        {"buffer overwritten",
         [](DebugHistory& h) {
             char buffer[32];
             std::snprintf(buffer, sizeof buffer, "/data/kept/%s", "TaskData.db3");
             DebugHistoryLog(h, "Could not delete %s", DebugHistoryKeepText(buffer));
             std::memset(buffer, 'q', sizeof buffer - 1);
         }},
        {"view of part of a text",
         [](DebugHistory& h) {
             auto text = std::make_unique<std::string>("/data/kept/TaskData.db3 and more");
             // The first 23 characters are exactly the path, with " and more" following directly
             // in memory. A view has no terminator, so the kept copy must add its own or the dump
             // would run on into the rest.
             DebugHistoryLog(h, "Could not delete %s",
                             DebugHistoryKeepText(std::string_view(*text).substr(0, 23)));
             text.reset();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DebugHistory h("kept", 4, false, true);
        Untimed(h);
        c.logAndLose(h);
        // Whatever happened to the source text, each case must dump the same single line.
        EXPECT_EQ(testsupport::HistoryText(h), ": Could not delete /data/kept/TaskData.db3\n");
    }
}

TEST(DebugHistoryKeepTextTest, EqualTextsShareOneCopyAndTheEmptyTextIsKept)
{
    const std::string a = "g1ha-1 (shared)";
    const std::string b = a;
    // Two const char* are compared by address here, not by content: equal texts must yield the
    // very same copy, and the next check shows that this copy is not the caller's storage.
    EXPECT_EQ(DebugHistoryKeepText(a), DebugHistoryKeepText(b));
    EXPECT_NE(DebugHistoryKeepText(a), a.c_str());
    EXPECT_STREQ(DebugHistoryKeepText(""), "");
}

// A peer that sends ever new texts cannot grow the kept copies without end:
// past the limit new texts come back as a constant, texts kept before still
// come back as themselves. Run in a child so that the texts filling the
// limit do not stay in this process for the tests that follow.
TEST(DebugHistoryKeepTextTest, KeptTextsAreBounded)
{
    // The exit code carries the result out of the child: 0 when all checks hold, 1 when a kept
    // text came back changed, 2 when the bound or one of the last lookups was wrong. The loop
    // condition stops at twice the limit, so a store without a bound ends with code 2 instead of
    // running on.
    EXPECT_EXIT(
        {
            const char* early = DebugHistoryKeepText("kept before the limit");
            std::size_t kept = 0;
            for (int i = 0; kept < 2 * DEBUG_HIST_KEPT_TEXT_LIMIT; ++i) {
                const std::string text = "designator " + std::to_string(i);
                const char* copy = DebugHistoryKeepText(text);
                // Compared by address: a refused text is answered with the constant itself, not
                // with a copy of it.
                if (copy == DEBUG_HIST_TEXT_NOT_KEPT)
                    break;
                // This one compares content, because the copy lives at another address than the
                // text.
                if (text != copy)
                    std::_Exit(1);
                // Each text costs its characters plus the terminator. The early text is not
                // counted, so the sum stays below what is really held.
                kept += text.size() + 1;
            }
            const bool bounded = kept <= DEBUG_HIST_KEPT_TEXT_LIMIT;
            const bool stillNew = DebugHistoryKeepText("one more new text") == DEBUG_HIST_TEXT_NOT_KEPT;
            const bool earlySame = DebugHistoryKeepText(std::string("kept before the limit")) == early;
            std::_Exit(bounded && stillNew && earlySame ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(DebugHistoryRingTest, DumpFormatsCycleAndTimeComesFirstInFormatsZeroAndOne)
{
    DebugHistory h("formats", 2, false, true);
    DebugHistoryLog(h, "x");
    // The time takes 12 characters, as in "08:05:07.123", and is followed by " :: " where the
    // untimed formats have just ": ".
    const std::regex timed(R"(\d\d:\d\d:\d\d\.\d\d\d :: x\n)");
    // The closing 0 checks that format 3 wraps round to the first. The entry is logged once and
    // dumped five times, so the format belongs to the dump and not to the stored entry.
    for (std::uint32_t expected : {0u, 1u, 2u, 3u, 0u}) {
        EXPECT_EQ(h.GetDumpFormat(), expected);
        const std::string line = testsupport::HistoryText(h);
        if (expected < 2)
            EXPECT_TRUE(std::regex_match(line, timed)) << line;
        else
            EXPECT_EQ(line, ": x\n");
        h.CycleDumpFormat();
    }
}

// Entries are filled in by hand, so no clock takes part. Times before six o'clock wrap into the
// day before: 03:00 less six hours is -3, plus 24 gives 21:00.
TEST(DebugHistoryRingTest, TimeTextIsSixHoursBack)
{
    struct Case {
        std::uint32_t secondsOfDay;
        const char* text;
    } cases[] = {
        {14 * 3600 + 5 * 60 + 7, "08:05:07"},
        {3 * 3600, "21:00:00"},
        {6 * 3600, "00:00:00"},
        {5 * 3600 + 59 * 60 + 59, "23:59:59"},
        {0, "18:00:00"},
    };
    DebugHistory h("time", 1, false, true);
    for (const auto& c : cases) {
        DebugHistElement e;
        e.format = "t";
        e.secondsOfDay = c.secondsOfDay;
        char line[64];
        // 12 characters of time, 4 of " :: ", 1 of message and the newline make 18; the terminator
        // is not counted.
        ASSERT_EQ(h.FormatEntry(e, line, sizeof(line)), 18u);
        EXPECT_EQ(std::string(line, 8), c.text);
        EXPECT_EQ(std::string(line + 8, 1), ".");
        // Skips the three millisecond digits, which this test does not set.
        EXPECT_EQ(std::string(line + 12), " :: t\n");
    }
}

TEST(DebugHistoryRingTest, EntryLoggedAtAGivenLocalTimeDumpsItShifted)
{
    // Kept to be put back below, since the bias holds for the whole process and not just for this
    // test.
    const std::int32_t bias = DateTime::GetTimeZoneBias();
    DateTime::SetTimeZoneBias(0, 0);
    DateTime at;
    ASSERT_TRUE(at.SetDate(2026, 12, 17));
    ASSERT_TRUE(at.SetTime(14, 5, 7));
    ASSERT_TRUE(at.SetSystemClock(2));
    DebugHistory h("clock", 2, false, true);
    // Has to come while the program's clock still stands at the time set above; the stamp is taken
    // here, at the call.
    DebugHistoryLog(h, "stamped");
    // Give the program its host time back before checking.
    std::tm local{};
    const std::time_t host = std::time(nullptr);
    localtime_r(&host, &local);
    // Adding the zone's offset turns the host's UTC seconds into local seconds, which is what the
    // program's clock was given above as well.
    DateTime(static_cast<std::uint32_t>(host + local.tm_gmtoff)).SetSystemClock(2);
    DateTime::SetTimeZoneBias(0, bias / 60);
    // The dump runs after the clock was put back and still shows 14:05:07 less six hours, because
    // the time was stored with the entry.
    const std::string line = testsupport::HistoryText(h);
    EXPECT_EQ(line.substr(0, 8), "08:05:07") << line;
    EXPECT_EQ(line.substr(12), " :: stamped\n");
}

TEST(DebugHistoryRingTest, TooLongMessageLeavesOnlyThePrefix)
{
    // A line of `size` bytes holds size - prefix - 2 message characters: the
    // newline and the terminator must fit.
    struct Case {
        bool timed;
        std::size_t length;
        // The length FormatEntry returns, without the terminator. In a line of 512 bytes the timed
        // prefix takes 16, so 512 - 16 - 2 = 494 message characters fit; the untimed prefix takes
        // 2, which leaves 508. One character more and the whole message is left out, not cut.
        std::size_t written;
    } cases[] = {
        {true, 494, 16 + 494 + 1},
        {true, 495, 16},
        {false, 508, 2 + 508 + 1},
        {false, 509, 2},
    };
    for (const auto& c : cases) {
        DebugHistory h("long", 1, false, true);
        if (!c.timed)
            Untimed(h);
        const std::string text(c.length, 'y');
        DebugHistElement e;
        e.format = text.c_str();
        char line[512];
        ASSERT_EQ(h.FormatEntry(e, line, sizeof(line)), c.written) << c.length;
        // The newline takes the place of the prefix's last space: " :: " becomes " ::" and a
        // newline, so the length stays 16, or 2 without the time.
        if (c.written == 16) {
            EXPECT_EQ(std::string(line + 12), " ::\n");
        } else if (c.written == 2) {
            EXPECT_STREQ(line, ":\n");
        }
    }
    DebugHistory h("long", 1, false, true);
    // Four bytes cannot even hold the 16 characters of the timed prefix, so nothing is written and
    // the length is 0.
    char tiny[4];
    EXPECT_EQ(h.FormatEntry(DebugHistElement{}, tiny, sizeof(tiny)), 0u);

    // A file dump formats into the rest of its 2048-byte buffer.
    const std::string huge(2100, 'x');
    // The text is read only at the dump, so it has to stay alive until HistoryText has run. At
    // 2100 characters it is longer than the whole buffer, so it fits nowhere in it.
    DebugHistoryLog(h, "%s", huge.c_str());
    const std::string dumped = testsupport::HistoryText(h);
    EXPECT_EQ(dumped.size(), 16u);
    EXPECT_EQ(dumped.substr(12), " ::\n");
}

// Where the call is well defined, snprintf gives the expected text, so the platform's own printf
// is the judge. Missing arguments and unknown conversions are undefined there, so those rows spell
// out the text a history must show.
TEST(DebugHistoryFormatTest, WordsFormatAsTheOriginalArgumentsWould)
{
    struct Case {
        // An argument travels as a 64-bit word and the format decides how much of it counts: 70000
        // under %hd shows 70000 - 65536 = 4464, 300 under %hhu shows 300 - 256 = 44, and -1 under
        // %u shows 4294967295.
        std::string logged, expected;
    } cases[] = {
        {Logged("%d|%i", -5, 42), Printf("%d|%i", -5, 42)},
        {Logged("%u|%x|%X|%o", -1, 0xBEEFu, 255u, 8u), Printf("%u|%x|%X|%o", -1, 0xBEEFu, 255u, 8u)},
        {Logged("%08X|%-6d|%+d|% d", 0xABCu, 7, 3, 4), Printf("%08X|%-6d|%+d|% d", 0xABCu, 7, 3, 4)},
        {Logged("%lld|%llu|%lx", -1LL, 18446744073709551615ULL, 0x123456789AL),
         Printf("%lld|%llu|%lx", -1LL, 18446744073709551615ULL, 0x123456789AL)},
        {Logged("%hd|%hhu", 70000, 300), Printf("%hd|%hhu", 70000, 300)},
        {Logged("%5.2f|%e|%g|%.0f", 3.14159, -2.5e-7, 1e20, 0.5f), Printf("%5.2f|%e|%g|%.0f", 3.14159, -2.5e-7, 1e20, 0.5)},
        {Logged("%s|%.3s|%8s|%-4s|", "text", "abcdef", "right", "l"),
         Printf("%s|%.3s|%8s|%-4s|", "text", "abcdef", "right", "l")},
        {Logged("%c%c%c", 'a', 'b', 'c'), "abc"},
        {Logged("%*d|%-*d|%.*f", 6, 42, 4, 1, 2, 2.71828), Printf("%*d|%-*d|%.*f", 6, 42, 4, 1, 2, 2.71828)},
        {Logged("100%% sure %d", 1), "100% sure 1"},
        {Logged("%p", reinterpret_cast<void*>(0x1234)), Printf("%p", reinterpret_cast<void*>(0x1234))},
        {Logged("bool %d enum %d", true, SC_FAIL), "bool 1 enum 81"},
        {Logged("%s", static_cast<const char*>(nullptr)), "(null)"},
        {Logged("n%n|%d", static_cast<int*>(nullptr), 5), "n|5"},   // never writes through the address
        {Logged("odd %y %d", 3), "odd %y 3"},                          // unknown conversions stay as text
        {Logged("trailing %"), "trailing %"},
        {Logged("missing %d %s"), "missing 0 (null)"},                 // absent arguments read as 0
        {Logged("%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                16),
         "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.logged, c.expected);
}

TEST(DebugHistoryFormatTest, MessageLengthIsReportedWhenCut)
{
    char small[8];
    // As with snprintf, the return value is the full length: "abcdefgh-12" has 11 characters,
    // although the buffer holds only 7 and the terminator. A text argument goes in as its address;
    // the temporary list lives until the call is done.
    EXPECT_EQ(DebugHistFormatMessage(small, sizeof(small), "%s-%d", std::initializer_list<std::uint64_t>{
        reinterpret_cast<std::uintptr_t>("abcdefgh"), 12}.begin(), 2), 11u);
    EXPECT_STREQ(small, "abcdefg");
    EXPECT_EQ(FormatWords("plain", {}), "plain");
}

TEST(LogNumbersTest, IntegerPartAndFractionPrintTheValue)
{
    // The integer column is the plain int32, which cannot show the sign of -0.5 and holds 0; the
    // text column is what a history prints, where the sign survives. Values beyond int32 stop at
    // its limits with a fraction of 0.
    struct Case {
        double x;
        std::int32_t integer;
        std::uint32_t fraction;
        const char* text;
    } cases[] = {
        {12.5, 12, 5000000, "12.5000000"},
        {-12.5, -12, 5000000, "-12.5000000"},
        {-0.5, 0, 5000000, "-0.5000000"},
        {0.5, 0, 5000000, "0.5000000"},
        {-0.0000123, 0, 123, "-0.0000123"},
        {0.99999999, 1, 0, "1.0000000"},      // the rounding carries into the integer part
        {-0.99999999, -1, 0, "-1.0000000"},
        {-0.00000001, 0, 0, "0.0000000"},     // rounds to zero: no sign
        {0.0, 0, 0, "0.0000000"},
        {45.1234567, 45, 1234567, "45.1234567"},
        {-93.0000001, -93, 1, "-93.0000001"},
        {3e9, INT32_MAX, 0, "2147483647.0000000"},
        {-3e9, INT32_MIN, 0, "-2147483648.0000000"},
        {std::nan(""), 0, 0, "0.0000000"},
        {std::numeric_limits<double>::infinity(), INT32_MAX, 0, "2147483647.0000000"},
    };
    for (const auto& c : cases) {
        const LogIntegerPart integer = DoubleIntegerPart(c.x);
        EXPECT_EQ(static_cast<std::int32_t>(integer), c.integer) << c.x;
        EXPECT_EQ(DoubleFractionE7(c.x), c.fraction) << c.x;
        // The LogIntegerPart must reach the history as itself: converted to int32 first, -0.5
        // would be logged as "0.5000000".
        EXPECT_EQ(Logged("%d.%07u", DoubleIntegerPart(c.x), DoubleFractionE7(c.x)), c.text) << c.x;
    }
    // The width applies to the sign and the zero together: "-0" takes two of the four places, so
    // two spaces come first.
    EXPECT_EQ(Logged("[%4d.%07u]", DoubleIntegerPart(-0.25), DoubleFractionE7(-0.25)), "[  -0.2500000]");
}

TEST(FileVersionsTest, PrintedInRegistrationOrder)
{
    // Static because the list keeps only the address and has no way to remove an entry; an array
    // on the stack would leave it pointing at dead memory after the test.
    static const char kFirst[] = "BoardServices\\OSWrapper 1.4";
    static const char kSecond[] = "NRVSDK\\DebugHistory 2.0";
    RegisterFileVersion(kFirst);
    RegisterFileVersion(kSecond);
    testsupport::TempDir dir;
    const auto path = dir.Path() / "versions.txt";
    EXPECT_EQ(WriteFileVersions(path.c_str()), 1);
    const std::string text = testsupport::ReadFileBytes(path);
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the text begins with the heading.
    EXPECT_EQ(text.rfind("File Versions: \n", 0), 0u);
    // The two lines are searched for together instead of comparing the whole file, since other
    // modules of the program can have registered texts as well.
    EXPECT_NE(text.find("  BoardServices\\OSWrapper 1.4\n  NRVSDK\\DebugHistory 2.0\n"), std::string::npos) << text;
    EXPECT_EQ(WriteFileVersions((dir.Path() / "no" / "such" / "folder.txt").c_str()), 0);
}

TEST_F(DebugHistoryModuleTest, SevereLogPrintsAtOnceEvenWhenDisabled)
{
    OutputCapture out;
    DebugHistory& severe = DebugHistorySevereLog();
    DebugHistoryLog(severe, "Voltage %d.%07u too low", DoubleIntegerPart(-0.5), DoubleFractionE7(-0.5));
    severe.Disable();
    // Read after disabling and before logging, so an unchanged count shows that the second message
    // was printed but not stored.
    const std::uint32_t count = severe.GetCount();
    DebugHistoryLog(severe, "still printed %d", 7);
    EXPECT_EQ(severe.GetCount(), count);
    // The severe log is not this test's own object, so it is given back enabled.
    severe.Enable();
    EXPECT_EQ(out.Text(),
              "MESSAGE ADDED TO SEVERE LOG\n   Voltage -0.5000000 too low\n"
              "MESSAGE ADDED TO SEVERE LOG\n   still printed 7\n");
}

TEST_F(DebugHistoryModuleTest, DumpFileHoldsEveryRegisteredHistorySevereLogFirst)
{
    DebugHistory mine("Unit Test Log", 8, false, true);
    DebugHistoryRegister(&mine);
    Untimed(mine);
    DebugHistoryLog(mine, "value %u", 99u);
    // A history that logs but was never registered must stay out of the dump.
    DebugHistoryLog(DebugHistoryIPCDebug(), "not registered, not dumped");

    testsupport::TempDir dir;
    const auto path = dir.Path() / "all.log";
    OutputCapture out;
    ASSERT_EQ(HistoryDumpAllToFile(path.c_str()), SC_SUCCESS);
    const std::string text = testsupport::ReadFileBytes(path);

    // The severe log takes number 0 without a call to DebugHistoryRegister in the test, and its
    // heading must be the first thing in the file.
    const auto severe = text.find("\n\n\nHistory 0: Severe Log *********************************\n");
    // The entry can be matched right behind the heading because this history is untimed.
    const auto own = text.find("\n\n\nHistory 1: Unit Test Log *********************************\n: value 99\n");
    ASSERT_EQ(severe, 0u) << text;
    ASSERT_NE(own, std::string::npos) << text;
    // Everything up to the second heading belongs to the severe log, so the version lines are
    // looked for there and not in the other history.
    const std::string severePart = text.substr(0, own);
    EXPECT_NE(severePart.find(" :: Version 1.2.3 label built on Dec 17 2026 06:00:00\n"), std::string::npos) << text;
    EXPECT_NE(severePart.find(
                  " :: DebugHistory: HistoryDumpAllToFile start (Version 1.2.3 label built on Dec 17 2026 06:00:00)\n"),
              std::string::npos);
    EXPECT_EQ(text.find("not registered"), std::string::npos);
    // Entries of the severe log are printed at once, so the end of the dump can be seen in the
    // captured output.
    EXPECT_NE(out.Text().find("DebugHistory: HistoryDumpAllToFile end\n"), std::string::npos);

    // Entries logged while a history is dumped are dropped, and it is enabled again after.
    EXPECT_TRUE(mine.IsEnabled());
}

TEST_F(DebugHistoryModuleTest, DumpToAFileThatCannotBeCreated)
{
    testsupport::TempDir dir;
    // The folder does not exist and must not be created by the dump: the failure is reported both
    // by the status and in the output.
    const std::string path = (dir.Path() / "missing" / "x.log").string();
    OutputCapture out;
    EXPECT_EQ(HistoryDumpAllToFile(path.c_str()), SC_FILE_OPEN_ERROR);
    EXPECT_NE(out.Text().find("Opening file " + path + " failed\n\r"), std::string::npos);
}

TEST_F(DebugHistoryModuleTest, DefaultFileGoesToDebugFilesUnderTheRoot)
{
    // The function given below is a lambda without captures, so it cannot see the local folder; a
    // static pointer is named without being captured.
    static testsupport::TempDir* root = nullptr;
    testsupport::TempDir dir;
    root = &dir;
    DebugHistorySetRootFolderFunction([] { return root->Str(); });
    std::string written;
    ASSERT_EQ(HistoryDumpAllToDefaultFile(&written), SC_SUCCESS);
    // Taken back before the folder goes out of scope: a later call would follow the static pointer
    // to a dead object.
    DebugHistorySetRootFolderFunction(nullptr);
    const std::filesystem::path path(written);
    EXPECT_EQ(path.parent_path(), dir.Path() / "DebugFiles");
    // The date and time in the name are matched by shape only, eight digits, a hyphen and six
    // digits, so the test does not depend on when it runs.
    EXPECT_TRUE(std::regex_match(path.filename().string(), std::regex(R"(KXDDBGHSTY_\d{8}-\d{6}\.log)")))
        << written;
    EXPECT_NE(testsupport::ReadFileBytes(path).find("History 0: Severe Log"), std::string::npos);
}

// Runs without the fixture, so no init is in effect. The registration still reports success; the
// two equal lines both come from this single call.
TEST(DebugHistoryRegisterTest, RegisteringBeforeInitSaysSoTwice)
{
    DebugHistory early("early", 2, false, true);
    OutputCapture out;
    EXPECT_EQ(DebugHistoryRegister(&early), SC_SUCCESS);
    EXPECT_EQ(out.Text(), "ERROR - DebugHistoryInit() needs to be called before using DebugHistory.\n"
                          "ERROR - DebugHistoryInit() needs to be called before using DebugHistory.\n");
}

TEST_F(DebugHistoryModuleTest, IPCDebugTakesEveryTaskAtOnceWhileDumped)
{
    DebugHistory& ipc = DebugHistoryIPCDebug();
    ASSERT_TRUE(ipc.IsThreadSafe());
    DebugHistoryRegister(&ipc);
    // The history is shared by the whole program and can hold entries of earlier tests, which
    // would not match the pattern below.
    ipc.ResetAndStart();
    Untimed(ipc);
    testsupport::TempDir dir;
    const auto path = dir.Path() / "busy.log";

    // 8 tasks of 2000 messages make 16000 entries for 1024 slots, so the ring is overwritten many
    // times over while the dumps read it.
    constexpr int kThreads = 8;
    constexpr int kEach = 2000;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < kEach; ++i)
                DebugHistoryLog(DebugHistoryIPCDebug(), "task %d message %d of %s", t, i, "IPC");
        });
    }
    std::thread dumper([&] {
        for (int i = 0; i < 5; ++i)
            HistoryDumpAllToFile(path.c_str());
    });
    for (auto& w : writers)
        w.join();
    dumper.join();

    // Entries logged while a dump runs are dropped, so the ring may not be full.
    const std::uint32_t count = ipc.GetCount();
    EXPECT_GT(count, 0u);
    EXPECT_LE(count, 1024u);
    const std::string text = testsupport::HistoryText(ipc);
    // A line mixed from two entries, or one read while half written, would not match this pattern.
    const std::regex line(R"(: task [0-7] message \d+ of IPC)");
    std::size_t lines = 0;
    for (std::size_t pos = 0, end; (end = text.find('\n', pos)) != std::string::npos; pos = end + 1, ++lines)
        ASSERT_TRUE(std::regex_match(text.substr(pos, end - pos), line)) << text.substr(pos, end - pos);
    // One line for each stored entry: none was lost, split or shown twice.
    EXPECT_EQ(lines, count);

    // Without a dump nothing is dropped: the ring ends up full.
    std::vector<std::thread> more;
    // 4 times 300 is 1200 entries, more than the 1024 slots, so the ring ends up full however many
    // entries it held before.
    for (int t = 0; t < 4; ++t)
        more.emplace_back([t] {
            for (int i = 0; i < 300; ++i)
                DebugHistoryLog(DebugHistoryIPCDebug(), "task %d message %d of %s", t, i, "IPC");
        });
    for (auto& m : more)
        m.join();
    EXPECT_EQ(ipc.GetCount(), 1024u);
}

namespace {

// The one task that logs into a history that is not thread-safe, for as long
// as it lives.
class OwnerTask {
public:
    explicit OwnerTask(DebugHistory& history)
        : m_thread([this, &history] {
              for (int i = 0; !m_stop.load(); ++i)
                  DebugHistoryLog(history, "step %d", i);
          })
    {
    }
    ~OwnerTask()
    {
        // The flag must be set before the join, or the loop would never end. The history has to
        // outlive this object, because the thread uses it up to the join.
        m_stop = true;
        m_thread.join();
    }

private:
    // Declared before the thread on purpose: members are initialised in this order, and the thread
    // reads the flag as soon as it starts.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Every line of a dump is a whole entry of the owner's.
void ExpectOnlyWholeSteps(const std::string& text)
{
    // ": step " is 7 characters; the number behind it is left unchecked, since how far the owner
    // has come differs from run to run. A failed assertion ends only this function, so a caller
    // that wants to stop has to ask for it.
    for (std::size_t pos = 0, end; (end = text.find('\n', pos)) != std::string::npos; pos = end + 1)
        ASSERT_EQ(text.compare(pos, 7, ": step "), 0) << text.substr(pos, end - pos);
}

}  // namespace

TEST(DebugHistoryConcurrencyTest, OwnerLogsWhileAnotherTaskDumps)
{
    // A history that is not thread-safe has one writer; a dump from another
    // task disables it instead of locking and must not read a half-written entry.
    DebugHistory owned("owned", 64, false, true);
    Untimed(owned);
    // Declared after the history, so it is destroyed first and its thread has ended before the
    // history goes away.
    OwnerTask owner(owned);
    for (int i = 0; i < 50; ++i) {
        // Ends the test at the first broken dump instead of repeating the failure for the
        // remaining rounds.
        ASSERT_NO_FATAL_FAILURE(ExpectOnlyWholeSteps(testsupport::HistoryText(owned)));
        // The reset comes while the owner keeps logging, so restarting the ring is put under the
        // same strain as dumping it.
        owned.ResetAndStart();
    }
}

TEST(DebugHistoryConcurrencyTest, TwoTasksDumpingTheSameHistoryWhileItsOwnerLogs)
{
    // Each dump disables the history and enables it again when done: a dump
    // that ends first must not let the owner write into entries that the
    // other dump is still reading, nor leave the history disabled.
    DebugHistory owned("owned", 64, false, true);
    Untimed(owned);
    {
        // The inner block ends the owner before the last check, so nothing touches the history any
        // more when its state is read.
        OwnerTask owner(owned);
        // Takes in what 50 prints write, which would otherwise flood the test's output.
        OutputCapture out;
        std::thread printer([&] {
            for (int i = 0; i < 50; ++i)
                owned.Print();
        });
        for (int i = 0; i < 50; ++i)
            ExpectOnlyWholeSteps(testsupport::HistoryText(owned));
        printer.join();
    }
    // If one dump had taken the other's temporary disabling for the real state, the history would
    // be left disabled here.
    EXPECT_TRUE(owned.IsEnabled());
}

namespace {

constexpr std::int64_t kDayMs = 86400000;
constexpr std::int64_t kHourMs = 3600000;

// Atomic because many tasks read it at once in the ordering test; adding one in the same step as
// reading gives each read a value of its own.
std::atomic<std::int64_t> g_now{0};
std::int64_t FixedNow() { return g_now.load(); }
// A clock that moves one millisecond each time it is read.
std::int64_t CountingNow() { return g_now.fetch_add(1); }

// Replaces the histories' clock for one scope. The destructor passes nullptr, so the tests that
// follow do not run on the test's time, even when an assertion leaves the test early.
class InjectedClock {
public:
    explicit InjectedClock(DebugHistoryClock clock) { DebugHistorySetClock(clock); }
    ~InjectedClock() { DebugHistorySetClock(nullptr); }
    // A copy would take the clock away in its own destructor while the first object is still in
    // use.
    InjectedClock(const InjectedClock&) = delete;
    InjectedClock& operator=(const InjectedClock&) = delete;
};

// The time texts ("HH:MM:SS.mmm") of a timed dump, line by line.
std::vector<std::string> TimesOf(const std::string& text)
{
    std::vector<std::string> times;
    // Lines end in a newline, so each find gives one whole line; its first 12 characters are the
    // time. This needs a history in a timed format.
    for (std::size_t pos = 0, end; (end = text.find('\n', pos)) != std::string::npos; pos = end + 1)
        times.push_back(text.substr(pos, 12));
    return times;
}

// Milliseconds since midnight: "08:00:00.005" gives (8 * 60 + 0) * 60 + 0 = 28800 seconds, times
// 1000, plus 5 = 28800005. The date is not in the text, so times are comparable only within one
// day.
std::int64_t MsOf(const std::string& time)
{
    return ((std::stoll(time.substr(0, 2)) * 60 + std::stoll(time.substr(3, 2))) * 60 + std::stoll(time.substr(6, 2))) *
               1000 +
           std::stoll(time.substr(9, 3));
}

}  // namespace

TEST(DebugHistoryClockTest, StampsAcrossSecondsAndMidnightShowTheirOwnSecondAndMillisecond)
{
    InjectedClock injected(&FixedNow);
    // A whole multiple of the day's length, so the value falls exactly on midnight.
    const std::int64_t day = 20000 * kDayMs;  // some day, local midnight
    const std::int64_t at = day + 14 * kHourMs + (5 * 60 + 50) * 1000;  // 14:05:50 local
    struct Case {
        // The rows go forward in time, from the last millisecond of a second into the next one and
        // past local midnight. A second taken over from the stamp before would show as
        // 08:05:50.000 where 08:05:51.000 is due.
        std::int64_t localMs;
        const char* text;  // six hours back
    } cases[] = {
        {at + 998, "08:05:50.998"},
        {at + 999, "08:05:50.999"},
        {at + 1000, "08:05:51.000"},
        {at + 1001, "08:05:51.001"},
        {at + 1999, "08:05:51.999"},
        {at + 2000, "08:05:52.000"},
        {day + kDayMs - 1, "17:59:59.999"},
        {day + kDayMs, "18:00:00.000"},
        {day + kDayMs + 6 * kHourMs + 7, "00:00:00.007"},
    };
    // 16 slots hold all nine stamps, and the history stays in its first format, which shows the
    // time.
    DebugHistory h("clock", 16, false, true);
    for (const Case& c : cases) {
        g_now = c.localMs;
        DebugHistoryLog(h, "t");
    }
    const std::string text = testsupport::HistoryText(h);
    const std::vector<std::string> times = TimesOf(text);
    // Must stop the test when it fails, because the loop below uses the same index for both lists.
    ASSERT_EQ(times.size(), std::size(cases)) << text;
    for (std::size_t i = 0; i < times.size(); ++i)
        EXPECT_EQ(times[i], cases[i].text) << i;
}

TEST(DebugHistoryClockTest, EntriesOfManyTasksAreInTheOrderOfTheirTimes)
{
    // Each entry reads a later time than the one before; a task that read its
    // time and then waited for the history's lock would land after an entry
    // with a later time.
    g_now = 20000 * kDayMs + 14 * kHourMs;
    // The count starts at 14:00 local time and moves one millisecond a read, so some 4000 reads
    // cover about four seconds and stay far from the midnight at which MsOf would start again.
    InjectedClock injected(&CountingNow);
    constexpr int kTasks = 8;
    constexpr int kEach = 500;
    // Room for exactly the 8 * 500 = 4000 entries, so none is overwritten and the order of all of
    // them can be checked.
    DebugHistory shared("shared", kTasks * kEach, true, true);
    std::vector<std::thread> tasks;
    for (int t = 0; t < kTasks; ++t)
        tasks.emplace_back([&shared, t] {
            for (int i = 0; i < kEach; ++i)
                DebugHistoryLog(shared, "task %d entry %d", t, i);
        });
    for (auto& task : tasks)
        task.join();
    const std::vector<std::string> times = TimesOf(testsupport::HistoryText(shared));
    ASSERT_EQ(times.size(), std::size_t(kTasks * kEach));
    // Strictly less: no two reads give the same time, so equal neighbours would be as wrong as
    // swapped ones.
    for (std::size_t i = 1; i < times.size(); ++i)
        ASSERT_LT(MsOf(times[i - 1]), MsOf(times[i])) << "line " << i << ": " << times[i - 1] << " then " << times[i];
}

TEST_F(DebugHistoryModuleTest, ADumpAfterTheShutDownFailsAndSaysSo)
{
    DebugHistory mine("Unit Test Log", 8, false, true);
    DebugHistoryRegister(&mine);
    DebugHistoryLog(mine, "entry");
    // Shut down by hand while the history is still registered and holds an entry; the dump must
    // fail even though there would be something to write.
    DebugHistoryShutdown();
    testsupport::TempDir dir;
    const auto path = dir.Path() / "late.log";
    OutputCapture out;
    EXPECT_EQ(HistoryDumpAllToFile(path.c_str()), SC_FAIL);
    EXPECT_NE(out.Text().find("nothing written to " + path.string() + "\n\r"), std::string::npos) << out.Text();
    EXPECT_FALSE(std::filesystem::exists(path)) << "no empty file that looks like a dump";
}

TEST_F(DebugHistoryModuleTest, ADumpDuringTheShutDownIsWholeOrFails)
{
    DebugHistory mine("Unit Test Log", 8, false, true);
    DebugHistoryRegister(&mine);
    Untimed(mine);
    DebugHistoryLog(mine, "last words %d", 7);
    testsupport::TempDir dir;
    OutputCapture quiet;
    // Each dump gets a file of its own, so every result can be checked against its file once the
    // task has ended.
    const auto pathOf = [&dir](int i) { return dir.Path() / ("dump" + std::to_string(i) + ".log"); };

    // One task dumps again and again until a dump fails; the shut-down comes
    // in the middle of that.
    std::vector<StatusCode> results;
    // The vector is touched only by the dumping task until the join, so it needs no lock; this
    // counter is what the main task may read meanwhile.
    std::atomic<int> done{0};
    std::thread dumper([&] {
        // No upper limit is needed: once the shut-down is through, a dump fails and ends the loop.
        for (int i = 0;; ++i) {
            const StatusCode status = HistoryDumpAllToFile(pathOf(i).c_str());
            results.push_back(status);
            done.fetch_add(1);
            if (status != SC_SUCCESS)
                return;
        }
    });
    // Waiting for two finished dumps makes sure that the shut-down meets a task that is already
    // dumping, not one that has yet to start.
    EXPECT_TRUE(testsupport::WaitFor([&] { return done.load() >= 2; }));
    DebugHistoryShutdown();
    dumper.join();

    ASSERT_FALSE(results.empty());
    // The task stops at its first failure, so the last result is the one failure, and it must be
    // the shut-down's and not a file error.
    EXPECT_EQ(results.back(), SC_FAIL);
    for (std::size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE(i);
        const auto path = pathOf(int(i));
        // The failed dump can only be the last one, and it must leave no file behind, not even a
        // partial one.
        if (results[i] != SC_SUCCESS) {
            EXPECT_EQ(i, results.size() - 1);
            EXPECT_FALSE(std::filesystem::exists(path));
            continue;
        }
        const std::string text = testsupport::ReadFileBytes(path);
        // A dump that reported success must hold both histories in full, even if the shut-down
        // began while it was running.
        EXPECT_EQ(text.find("\n\n\nHistory 0: Severe Log *********************************\n"), 0u) << text;
        EXPECT_NE(text.find("\n\n\nHistory 1: Unit Test Log *********************************\n: last words 7\n"),
                  std::string::npos)
            << text;
    }
    EXPECT_NE(quiet.Text().find("nothing written to " + pathOf(int(results.size() - 1)).string()), std::string::npos);
}

TEST_F(DebugHistoryModuleTest, ADumpThatCannotBeWrittenWholeFailsAndSaysSo)
{
    // The device that is always full: the file opens, the writes fail.
    OutputCapture out;
    // Opening succeeds, so the error shows up only when data is written or flushed; a dump that
    // looked at the opening alone would report success.
    EXPECT_EQ(HistoryDumpAllToFile("/dev/full"), SC_FILE_WRITE_ERROR);
    EXPECT_NE(out.Text().find("Writing file /dev/full failed; the dump is incomplete\n\r"), std::string::npos)
        << out.Text();
    // The end of the dump is logged after a failed write too.
    EXPECT_NE(out.Text().find("DebugHistory: HistoryDumpAllToFile end\n"), std::string::npos);
}
