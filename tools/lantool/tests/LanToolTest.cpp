/*
 * Takes a language source to its binary file and back, and checks the bytes, the error messages
 * and the round trip. Two tests start the built program through the shell and judge it by its exit
 * status, its redirected output and the file it leaves; the first also calls the library to
 * compare results. The other tests stay in the process: ParseSource fills a Language, BuildFile
 * turns it into bytes, and ReadFile leads back. Offsets into the file are worked out by hand here,
 * so a change of layout shows up as a failure.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "BuildPaths.hpp"
#include "LanFile.hpp"
#include "TestSupport/TempDir.hpp"

namespace {

namespace fs = std::filesystem;

// A raw literal, so backslashes reach the parser as written and the tool has to decode them. The
// numbers jump from 0 to 3, and one # stands inside quotes while another starts a comment.
constexpr char kSource[] = R"(# a test language
language 2
code de
version 1.93B
name Deutsch

text 0 kind 1      # an item list
  item 12 "Aus"
  item 14 "Ein # kein Kommentar"
text 3 kind 2
  item 16 "Seite \"12\""
text 4 kind 7
  item 16 1 2 "Metrisch"
  item 16 3 4 "Zoll\x0F\x10\x0E\xFC"
)";

// Gives the program's exit status, or -1 when it did not exit normally; a status is 0 to 255, so
// the two cannot be confused. Arguments reach the shell as they are, so callers quote their paths.
// Both output files are overwritten on each call.
int RunTool(const std::string& arguments, const fs::path& out, const fs::path& err)
{
    const std::string command =
        std::string(LANTOOL_PROGRAM) + " " + arguments + " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads width bytes as an unsigned number, low byte first, by starting at the highest byte and
// shifting: 2C 01 gives 0x01, then 0x012C = 300. The cast keeps a byte such as 0xFC from being
// sign-extended where char is signed. at + width must not pass the end of b.
std::uint32_t Get(const std::string& b, std::size_t at, int width)
{
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(b[at + static_cast<std::size_t>(i)]);
    return value;
}

TEST(LanTool, ASourceBuildsAFileWhoseHeaderPassesEveryRuleAndReadsBackToTheSameTexts)
{
    testsupport::TempDir dir;
    const fs::path source = dir.Path() / "Deutsch.lang";
    testsupport::WriteFileBytes(source, kSource);
    const fs::path file = dir.Path() / "out" / "LANG02.LAN";
    const fs::path out = dir.Path() / "out.txt";
    const fs::path err = dir.Path() / "err.txt";
    ASSERT_EQ(RunTool("build '" + source.string() + "' '" + file.string() + "'", out, err), 0)
        << testsupport::ReadFileBytes(err);

    const std::string bytes = testsupport::ReadFileBytes(file);
    ASSERT_GE(bytes.size(), 68u);
    EXPECT_EQ(Get(bytes, 0, 4), bytes.size());
    EXPECT_EQ(bytes.size() % 2, 0u);
    EXPECT_LT(bytes.size(), 32768u);
    // Get takes the low byte first, so 0x6465 means 'e' (0x65) at byte 12 and 'd' (0x64) at byte
    // 13.
    EXPECT_EQ(Get(bytes, 12, 2), 'd' * 256u + 'e') << "sent high byte first as \"de\"";
    EXPECT_EQ(Get(bytes, 14, 2), 0xFFFFu);
    EXPECT_EQ(bytes.substr(16, 5), "1.93B");
    EXPECT_EQ(std::string(bytes.c_str() + 28), "Deutsch");
    // The layout the firmware reads, by hand: five records (1 and 2 have
    // none of their own), an item list's count at +2 and items at +8, other
    // kinds' items at +10.
    const std::size_t table = Get(bytes, 4, 2);
    ASSERT_EQ(Get(bytes, 6, 2), 5u);
    // Table entries are four-byte file offsets, so text n has its entry at table + 4 * n: table +
    // 4 for text 1, table + 16 for text 4.
    const std::size_t list = Get(bytes, table, 4);
    EXPECT_EQ(Get(bytes, list, 2), 1u);
    EXPECT_EQ(Get(bytes, list + 2, 2), 2u);
    // An item takes 10 bytes, with its string's offset at +0, its code at +4 and its two values at
    // +6 and +8. The second item's code is therefore at list + 8 + 10 + 4 = list + 22.
    EXPECT_EQ(Get(bytes, list + 8 + 10 + 4, 2), 14u);
    EXPECT_EQ(std::string(bytes.c_str() + Get(bytes, list + 8 + 10, 4)), "Ein # kein Kommentar");
    const std::size_t gap = Get(bytes, table + 4, 4);
    EXPECT_EQ(Get(bytes, gap, 2), 1u);
    EXPECT_EQ(Get(bytes, gap + 2, 2), 0u) << "a number without a text is an empty item list";
    const std::size_t choice = Get(bytes, table + 16, 4);
    EXPECT_EQ(Get(bytes, choice, 2), 7u);
    EXPECT_EQ(Get(bytes, choice + 10 + 10 + 6, 2), 3u);
    EXPECT_EQ(Get(bytes, choice + 10 + 10 + 8, 2), 4u);
    EXPECT_EQ(std::string(bytes.c_str() + Get(bytes, choice + 20, 4)), "Zoll\x0F\x10\x0E\xFC");

    // Read back by the tool: the same language as the source.
    ASSERT_EQ(RunTool("dump '" + file.string() + "'", out, err), 0) << testsupport::ReadFileBytes(err);
    lan::Language expected;
    lan::Language dumped;
    std::string error;
    ASSERT_TRUE(lan::ParseSource(kSource, expected, error)) << error;
    ASSERT_TRUE(lan::ParseSource(testsupport::ReadFileBytes(out), dumped, error)) << error;
    EXPECT_EQ(dumped, expected) << testsupport::ReadFileBytes(out);
    // Three and not five: the empty records for 1 and 2 exist only in the file and do not come
    // back as texts, so records[1] is text 3.
    ASSERT_EQ(expected.records.size(), 3u);
    EXPECT_EQ(expected.records[1].items[0].text, "Seite \"12\"");
}

// With --check-code the build fails with status 1 and leaves no file when the code uses a text the
// source lacks. Numbers are found in calls and in a constant, while the tests folder does not
// count. The same command must pass once the texts are there.
TEST(LanTool, ATextTheCodeNamesThatTheSourceLacksFailsTheBuild)
{
    testsupport::TempDir dir;
    const fs::path code = dir.Path() / "code";
    fs::create_directories(code / "tests");
    testsupport::WriteFileBytes(code / "Page.cpp", "void Draw()\n{\n    Show(LangText(42));\n    LangTextAt( 3, 1);\n}\n");
    testsupport::WriteFileBytes(code / "Texts.hpp", "constexpr std::uint16_t kTxtTitle = 43;\n");
    testsupport::WriteFileBytes(code / "tests" / "PageTest.cpp", "LangText(77);\n");
    const fs::path source = dir.Path() / "English.lang";
    // Text 42 is declared without items, which counts as lacking it; text 3 has one and must not
    // be reported.
    testsupport::WriteFileBytes(source, "language 1\ncode en\ntext 3 kind 2\n  item 16 \"Three\"\ntext 42 kind 1\n");
    const fs::path file = dir.Path() / "LANG01.LAN";
    const fs::path out = dir.Path() / "out.txt";
    const fs::path err = dir.Path() / "err.txt";
    const std::string build = "build '" + source.string() + "' '" + file.string() + "' --check-code '" + code.string() + "'";
    EXPECT_EQ(RunTool(build, out, err), 1);
    const std::string errors = testsupport::ReadFileBytes(err);
    EXPECT_NE(errors.find("the firmware uses text 42 (" + (code / "Page.cpp").string() + ":3)"), std::string::npos)
        << errors;
    EXPECT_NE(errors.find("text 43 (" + (code / "Texts.hpp").string() + ":1)"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("text 3 "), std::string::npos) << errors;
    EXPECT_EQ(errors.find("77"), std::string::npos) << "tests name their own languages' texts";
    EXPECT_FALSE(fs::exists(file));

    testsupport::WriteFileBytes(source, "language 1\ncode en\ntext 3 kind 2\n  item 16 \"Three\"\ntext 42 kind 1\n"
                                        "  item 16 \"Forty-two\"\ntext 43 kind 2\n  item 12 \"Title\"\n");
    EXPECT_EQ(RunTool(build, out, err), 0) << testsupport::ReadFileBytes(err);
    EXPECT_TRUE(fs::exists(file));
}

TEST(LanTool, ASourceThatCannotBecomeAFileIsRefusedWithItsLine)
{
    struct Case {
        const char* name;
        std::string source;
        const char* error;
    };
    const std::string head = "language 3\ncode fr\n";
    // The strings with their ends take 300 * 101 = 30300 bytes, the table 300 * 4 = 1200 and the
    // records 300 * 20 = 6000, together over the limit. That holds only while equal strings are
    // stored once per item; shared, they would fit easily.
    const std::string big = [] {
        std::string s = "language 1\ncode en\n";
        for (int n = 0; n < 300; ++n)
            s += "text " + std::to_string(n) + " kind 2\n  item 16 \"" + std::string(100, 'w') + "\"\n";
        return s;
    }();
    // error is only a part of the message. The doubled backslash in \\x00 hands the parser the
    // escape itself and not a NUL byte.
    const Case kCases[] = {
        {"unknown keyword", head + "txet 1 kind 2\n", "line 3: unknown keyword 'txet'"},
        {"a text twice", head + "text 1 kind 1\ntext 1 kind 1\n", "line 4: text 1 appears twice"},
        {"an item first", head + "item 16 \"x\"\n", "line 3: an item before any text"},
        {"no closing quote", head + "text 1 kind 1\n  item 16 \"open\n", "line 4: the string has no closing quote"},
        {"a NUL in a string", head + "text 1 kind 1\n  item 16 \"a\\x00b\"\n", "line 4: a string cannot hold"},
        {"two values", head + "text 1 kind 1\n  item 16 1 \"x\"\n", "line 4: item CODE"},
        {"no code", "language 3\n", "no language code"},
        {"language 255", "language 255\n", "line 1: a language number"},
        {"a kind without items", head + "text 1 kind 2\n", "text 1 of kind 2 has no item"},
        {"too big", big, "the file must stay below 32768"},
        {"choices of an item list", head + "text 1 kind 1 choices 1 0\n  item 16 \"x\"\n",
         "line 3: an item list has no choices"},
        {"four label lines", head + "text 1 kind 2 choices 4 0\n  item 16 \"x\"\n", "line 3: text NUMBER"},
        {"choices without a type", head + "text 1 kind 2 choices 1\n  item 16 \"x\"\n", "line 3: text NUMBER"},
        {"only the label", head + "text 1 kind 2 choices 1 0\n  item 16 \"Mode\"\n",
         "text 1 has no choice after its labels"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        lan::Language language;
        std::string error;
        std::vector<std::uint8_t> file;
        // Either step may refuse. The && keeps BuildFile from running on a language that did not
        // parse, so error still holds the parser's message.
        const bool built = lan::ParseSource(c.source, language, error) && lan::BuildFile(language, file, error);
        EXPECT_FALSE(built);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(LanTool, ReadingBackRefusesAFileWhoseFieldsPointOutside)
{
    lan::Language language;
    std::string error;
    ASSERT_TRUE(lan::ParseSource(kSource, language, error)) << error;
    std::vector<std::uint8_t> good;
    ASSERT_TRUE(lan::BuildFile(language, good, error)) << error;
    struct Case {
        const char* name;
        std::size_t at;
        std::uint8_t value;
        const char* error;
    };
    const std::size_t table = good[4] | good[5] << 8;
    // Each case changes one byte of a good file. The size is even, so its low byte cannot be 1
    // already. 0x7F as the high byte of the table's offset makes it at least 32512, and as the top
    // byte of text 0's offset at least 0x7F000000, both far past this small file.
    static const Case kCases[] = {
        {"size", 0, 1, "the header's size is not the file's"},
        {"table", 5, 0x7F, "the record table runs past the end"},
        {"record", table + 3, 0x7F, "text 0 lies past the end"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bad = good;
        bad[c.at] = c.value;
        lan::Language read;
        EXPECT_FALSE(lan::ReadFile(bad, read, error));
        EXPECT_EQ(error, c.error);
    }
    // The last byte is no longer 0, and the loop below writes its offset, low byte first, over the
    // string offset of text 4's first item. That string then starts at the 'x' and meets no end.
    std::vector<std::uint8_t> unterminated = good;
    unterminated.back() = 'x';
    const std::size_t choice = good[table + 16] | good[table + 17] << 8;
    const std::uint32_t last = static_cast<std::uint32_t>(good.size() - 1);
    for (int i = 0; i < 4; ++i)
        unterminated[choice + 10 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(last >> (8 * i));
    lan::Language read;
    EXPECT_FALSE(lan::ReadFile(unterminated, read, error));
    EXPECT_EQ(error, "text 4 has a string without its end inside the file");
}

}  // namespace

// A choice list's header is what its drawing reads: the label lines, the
// type, the number of choices after the labels, and the buttons' table at
// the record's first item.
TEST(LanTool, AChoiceListGetsTheHeaderItsDrawingReads)
{
    const std::string source = "language 1\ncode en\n"
                               "text 1 kind 2 choices 1 0\n  item 16 1 0 \"Mode\"\n  item 16 \"Off\"\n"
                               "  item 16 \"Straight\"\n  item 16 \"Curve\"\n"
                               "text 2 kind 2 choices 3 5\n  item 12 \"a\"\n  item 12 \"b\"\n  item 12 \"c\"\n"
                               "  item 12 \"On\"\n  item 12 \"Off\"\n"
                               "text 3 kind 2\n  item 16 \"plain\"\n";
    lan::Language language;
    std::string error;
    std::vector<std::uint8_t> file;
    ASSERT_TRUE(lan::ParseSource(source, language, error)) << error;
    ASSERT_TRUE(lan::BuildFile(language, file, error)) << error;
    const std::size_t table = lan::Get16(file, 4);
    struct Case {
        unsigned number, labels, type, count;
    };
    // The count is the items less the labels: text 1 has 4 items and 1 label, so 3; text 2 has 5
    // and 3, so 2. Text 3 names no choices, so all three fields are 0.
    for (const Case c : {Case{1, 1, 0, 3}, Case{2, 3, 5, 2}, Case{3, 0, 0, 0}}) {
        SCOPED_TRACE(c.number);
        const std::size_t at = lan::Get32(file, table + 4 * c.number);
        EXPECT_EQ(lan::Get16(file, at), 2u);
        EXPECT_EQ(file[at + 2], c.labels);
        EXPECT_EQ(file[at + 3], c.type);
        EXPECT_EQ(file[at + 4], c.count);
        // An offset from the start of the file, not of the record. It points at the first item,
        // labels included, although the count leaves them out.
        EXPECT_EQ(lan::Get32(file, at + 6), c.count == 0 ? 0u : at + 10) << "the buttons are the record's items";
    }
    lan::Language back;
    ASSERT_TRUE(lan::ReadFile(file, back, error)) << error;
    EXPECT_EQ(back, language);
    lan::Language again;
    ASSERT_TRUE(lan::ParseSource(lan::WriteSource(back), again, error)) << error;
    EXPECT_EQ(again, language);
}
