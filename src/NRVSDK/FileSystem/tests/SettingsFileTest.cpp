/*
 * Checks the SD* settings functions from both sides: a test writes exact bytes to a file, reads or
 * changes values through a handle, then compares return codes and the bytes left on disk. The
 * fixture points the file system at a temporary folder, and its helpers turn a bare file name into
 * both the emulated path that is opened and the host path that is inspected. A handle works on its
 * own copy of the content, and unless it was opened in direct mode its changes reach the file at
 * close. That is why many tests hold a ScopedSettingsFile in an inner block and read the file
 * after that block ends. Further tests stop a write part way, or close two handles at once, and
 * check what remains.
 */
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/TempDir.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture object for each test, so each gets its own m_root, and names
// such as P.sdm or U.sdm can be used by several tests without meeting.
class SettingsFileTest : public ::testing::Test {
protected:
    // The root has to be set before HostFile or Open is used, since both resolve the emulated path
    // below it.
    void SetUp() override { FSSetDataRoot(m_root.Str()); }

    // Settings files of these tests live in \NAND Flash\sys\DATA\Test.
    fs::path HostFile(const char* name) const { return FSHostPath(FSGetPath(1, 1, "Test", name)); }
    void Write(const char* name, const std::string& bytes) const { testsupport::WriteFileBytes(HostFile(name), bytes); }
    std::string Read(const char* name) const { return testsupport::ReadFileBytes(HostFile(name)); }
    // Returns nullptr when the file does not exist, so a test must Write it first. The caller owns
    // the handle and closes it, directly or through ScopedSettingsFile. By default it is writable
    // and keeps its changes until close.
    SettingsFile* Open(const char* name, int writable = 1, int direct = 0) const
    {
        return SDOpenSharedData(1, 1, "Test", name, writable, direct);
    }
    std::string GetString(SettingsFile* f, const char* section, const char* key) const
    {
        char buffer[5000];
        std::uint32_t n = SDGetValue(f, section, key, SD_TYPE_STRING, buffer, sizeof buffer);
        return n == 0 ? std::string("<none>") : std::string(buffer, n - 1);
    }

    testsupport::TempDir m_root;
};

TEST_F(SettingsFileTest, ReadsQuotedStringBeforeComment)
{
    Write("V.sdm", "[Vehicle]\r\nGUID = \"abc\" // the vehicle's id\r\n");
    ScopedSettingsFile f(Open("V.sdm", 0));
    ASSERT_TRUE(f);
    char value[32];
    // Three characters and the NUL make 4. A size of 0 asks for that same number, while a size of
    // 3, enough for the characters but not for the NUL, gives 0 rather than a shortened string.
    EXPECT_EQ(SDGetValue(f.Get(), "Vehicle", "GUID", SD_TYPE_STRING, value, sizeof value), 4u);
    EXPECT_STREQ(value, "abc");
    EXPECT_EQ(SDGetValue(f.Get(), "Vehicle", "GUID", SD_TYPE_STRING, value, 0), 4u) << "size needed";
    EXPECT_EQ(SDGetValue(f.Get(), "Vehicle", "GUID", SD_TYPE_STRING, value, 3), 0u) << "too small";
}

TEST_F(SettingsFileTest, MissingFileIsNeitherOpenedNorCreated)
{
    EXPECT_EQ(Open("Missing.sdm"), nullptr);
    EXPECT_FALSE(fs::exists(HostFile("Missing.sdm")));
    // A null handle is accepted by all three calls: get and set report 0 and close reports 1, so a
    // caller may carry on after a failed open.
    EXPECT_EQ(SDGetValue(nullptr, "A", "b", SD_TYPE_STRING, nullptr, 0), 0u);
    EXPECT_EQ(SDSetValue(nullptr, "A", "b", SD_TYPE_STRING, "x", 2), 0u);
    EXPECT_EQ(SDCloseSharedData(nullptr), 1);
}

TEST_F(SettingsFileTest, ValueTypesRoundTrip)
{
    // The file must exist for Open, but it may be empty: the sections used below are added by the
    // first value set in each.
    Write("T.sdm", "");
    std::string allBytes;
    // Starts at 1 because a NUL would end the string; the other 255 byte values are all covered.
    for (int b = 1; b < 256; ++b)
        allBytes.push_back(static_cast<char>(b));
    const std::string strings[] = {
        "",
        "plain text",
        "quote \" backslash \\ tab \t cr \r lf \n vt \v ff \f bs \b",
        allBytes,
        "http://example.com//x",  // "//" would otherwise end the value
        "ends with slash /",
    };
    // These sit on both sides of the limits of one, two and four bytes.
    const std::uint32_t unsignedValues[] = {0, 255, 256, 65535, 65536, 0xFFFFFFFFu};
    const float floats[] = {0.0f, 1.5f, -273.15f, 0.1f, 123456.789f, 0.001f};
    // Binary values may hold zeros, so the last one adds the NUL left out of allBytes, which makes
    // 256 bytes with each value once. The explicit length 3 fixes the size without relying on a
    // terminator.
    std::vector<std::string> binaries = {std::string(), std::string("\x01\xAB\xFF", 3), allBytes + '\0'};

    {
        ScopedSettingsFile f(Open("T.sdm"));
        ASSERT_TRUE(f);
        // Each value gets its own key (s0, s1 and so on), and the size passed counts the NUL.
        for (std::size_t i = 0; i < std::size(strings); ++i)
            EXPECT_GT(SDSetValue(f.Get(), "Strings", ("s" + std::to_string(i)).c_str(), SD_TYPE_STRING,
                                 strings[i].c_str(), static_cast<std::uint32_t>(strings[i].size() + 1)),
                      0u);
        for (std::size_t i = 0; i < std::size(unsignedValues); ++i)
            SDSetValue(f.Get(), "Numbers", ("u" + std::to_string(i)).c_str(), SD_TYPE_UNSIGNED, &unsignedValues[i], 4);
        for (std::size_t i = 0; i < std::size(floats); ++i)
            SDSetValue(f.Get(), "Numbers", ("f" + std::to_string(i)).c_str(), SD_TYPE_FLOAT, &floats[i], 4);
        for (std::size_t i = 0; i < binaries.size(); ++i)
            SDSetValue(f.Get(), "Binary", ("b" + std::to_string(i)).c_str(), SD_TYPE_BINARY, binaries[i].data(),
                       static_cast<std::uint32_t>(binaries[i].size()));
    }
    // Two of the strings contain "//", so its absence from the file shows that slashes are stored
    // in another form there. A raw pair would be taken for the start of a comment when the value
    // is read.
    EXPECT_EQ(Read("T.sdm").find("//"), std::string::npos) << "no raw \"//\" in a value";

    ScopedSettingsFile f(Open("T.sdm", 0));
    ASSERT_TRUE(f);
    for (std::size_t i = 0; i < std::size(strings); ++i)
        EXPECT_EQ(GetString(f.Get(), "Strings", ("s" + std::to_string(i)).c_str()), strings[i]) << i;
    for (std::size_t i = 0; i < std::size(unsignedValues); ++i) {
        // The starting value is not among the expected ones, so a call that reports 4 but leaves
        // the destination untouched is noticed. The -1 in the float loop serves the same end.
        std::uint32_t v = 0xDEADBEEF;
        EXPECT_EQ(SDGetValue(f.Get(), "Numbers", ("u" + std::to_string(i)).c_str(), SD_TYPE_UNSIGNED, &v, 4), 4u);
        EXPECT_EQ(v, unsignedValues[i]);
    }
    for (std::size_t i = 0; i < std::size(floats); ++i) {
        float v = -1;
        EXPECT_EQ(SDGetValue(f.Get(), "Numbers", ("f" + std::to_string(i)).c_str(), SD_TYPE_FLOAT, &v, 4), 4u);
        // "%f" keeps six decimals, enough to tell each of these from its
        // neighbours, so each comes back as the very float written, though
        // the thread computes with rounding toward zero.
        EXPECT_EQ(v, floats[i]) << i;
    }
    EXPECT_EQ(SDGetValue(f.Get(), "Numbers", "f3", SD_TYPE_FLOAT, nullptr, 0), 4u);
    for (std::size_t i = 0; i < binaries.size(); ++i) {
        // Must hold the longest value, 256 bytes.
        std::vector<char> out(300);
        std::uint32_t n = SDGetValue(f.Get(), "Binary", ("b" + std::to_string(i)).c_str(), SD_TYPE_BINARY,
                                     out.data(), static_cast<std::uint32_t>(out.size()));
        // A binary value has no terminator, so the string is built from the count and keeps
        // embedded zeros. The empty value gives n = 0, the same count as a missing key.
        EXPECT_EQ(std::string(out.data(), n), binaries[i]) << i;
    }
}

TEST_F(SettingsFileTest, EncodingsAsWritten)
{
    Write("E.sdm", "[S]\r\n");
    {
        ScopedSettingsFile f(Open("E.sdm"));
        const unsigned char bytes[] = {0x01, 0xAB, 0xFF};
        // Binary text is "0x", the byte count as eight hex digits, then two digits for each byte:
        // 00000003 and 01ABFF here. For a key that is new, the return value is the length of the
        // whole added line: 4 for "bin=", 2 + 8 + 6 for the value and 2 for the line end, 22 in
        // all.
        EXPECT_EQ(SDSetValue(f.Get(), "S", "bin", SD_TYPE_BINARY, bytes, 3), std::strlen("bin=0x0000000301ABFF\r\n"));
        std::uint16_t u = 300;
        // The size gives the width of the source variable, so a two-byte 300 is passed with 2;
        // passing 4 would read beyond it.
        SDSetValue(f.Get(), "S", "u", SD_TYPE_UNSIGNED, &u, 2);
        float x = 2.5f;
        SDSetValue(f.Get(), "S", "f", SD_TYPE_FLOAT, &x, 4);
        SDSetValue(f.Get(), "S", "s", SD_TYPE_STRING, "a\"b\x01", 5);
    }
    EXPECT_EQ(Read("E.sdm"), "[S]\r\nbin=0x0000000301ABFF\r\nu=300\r\nf=2.500000\r\ns=\"a\\\"b\\x01\"\r\n");
}

TEST_F(SettingsFileTest, UnsignedWidthDecidesTheDestination)
{
    Write("U.sdm", "[N]\r\nbig=300\r\nneg=-1\r\nbad=12a\r\nhuge=99999999999\r\n");
    ScopedSettingsFile f(Open("U.sdm", 0));
    std::uint8_t one = 0;
    // 300 needs two bytes, so a one-byte destination is refused instead of receiving the low byte.
    EXPECT_EQ(SDGetValue(f.Get(), "N", "big", SD_TYPE_UNSIGNED, &one, 1), 0u);
    unsigned char two[2] = {0, 0};
    EXPECT_EQ(SDGetValue(f.Get(), "N", "big", SD_TYPE_UNSIGNED, two, 2), 2u);
    // 300 is 0x012C, stored with the low byte first: 0x2C, then 0x01.
    EXPECT_EQ(two[0], 300 & 0xFF);
    EXPECT_EQ(two[1], 300 >> 8);
    // With size 0 the answer is the smallest width that holds the number, which is 2 for 300.
    EXPECT_EQ(SDGetValue(f.Get(), "N", "big", SD_TYPE_UNSIGNED, two, 0), 2u);
    std::uint32_t v = 0;
    // Negative text wraps, so -1 becomes 0xFFFFFFFF, and a number above 32 bits is held at that
    // same maximum. Both count as successful reads, unlike "12a", where the letter after the
    // digits makes the whole value unreadable.
    EXPECT_EQ(SDGetValue(f.Get(), "N", "neg", SD_TYPE_UNSIGNED, &v, 4), 4u);
    EXPECT_EQ(v, 0xFFFFFFFFu);
    EXPECT_EQ(SDGetValue(f.Get(), "N", "bad", SD_TYPE_UNSIGNED, &v, 4), 0u);
    EXPECT_EQ(SDGetValue(f.Get(), "N", "huge", SD_TYPE_UNSIGNED, &v, 4), 4u);
    EXPECT_EQ(v, 0xFFFFFFFFu);
}

TEST_F(SettingsFileTest, TextThatDoesNotFitTheTypeIsRefused)
{
    Write("B.sdm",
          "[X]\r\nnoquote=abc\r\nbin=0x00000003ABCD\r\nbadhex=0x0000000100ZZ\r\nfloat=1e5\r\nempty=\r\n");
    ScopedSettingsFile f(Open("B.sdm", 0));
    char buffer[16];
    EXPECT_EQ(SDGetValue(f.Get(), "X", "noquote", SD_TYPE_STRING, buffer, sizeof buffer), 0u);
    // The text announces 3 bytes but carries 2, AB and CD. In badhex the count of 1 agrees with
    // the length, but ZZ are not hex digits. Either way the result is 0, with no partial value
    // reported.
    EXPECT_EQ(SDGetValue(f.Get(), "X", "bin", SD_TYPE_BINARY, buffer, sizeof buffer), 0u);
    EXPECT_EQ(SDGetValue(f.Get(), "X", "badhex", SD_TYPE_BINARY, buffer, sizeof buffer), 0u);
    EXPECT_EQ(SDGetValue(f.Get(), "X", "float", SD_TYPE_FLOAT, buffer, sizeof buffer), 0u);
    EXPECT_EQ(SDGetValue(f.Get(), "X", "empty", SD_TYPE_UNSIGNED, buffer, sizeof buffer), 0u);
    EXPECT_EQ(SDGetValue(f.Get(), "X", "nokey", SD_TYPE_UNSIGNED, buffer, sizeof buffer), 0u);
    EXPECT_EQ(SDGetValue(f.Get(), "X", "bin", 7, buffer, sizeof buffer), 0u);
}

TEST_F(SettingsFileTest, NamesAreExactAndCaseSensitive)
{
    Write("N.sdm",
          "[Vehicle]\r\n  GUID=\"lead\"\r\nGUID\t = \"tab\"\r\nGUIDX=\"other\"\r\n// GUID = \"comment\"\r\n"
          "[vehicle]\r\nGUID=\"lower\"\r\n[Vehicle]\r\nGUID=\"second section\"\r\n[Vehicle] trailing text\r\n");
    ScopedSettingsFile f(Open("N.sdm", 0));
    // Blanks between the name and "=" are dropped, which is why the line with the tab matches. The
    // first [Vehicle] section wins over the later one of the same name.
    EXPECT_EQ(GetString(f.Get(), "Vehicle", "GUID"), "tab") << "blanks before the name are part of it";
    EXPECT_EQ(GetString(f.Get(), "vehicle", "GUID"), "lower");
    EXPECT_EQ(GetString(f.Get(), "Vehicle", "guid"), "<none>");
    EXPECT_EQ(GetString(f.Get(), "VEHICLE", "GUID"), "<none>");
    // A name that merely begins with the wanted one is a separate key: GUIDX neither answers for
    // GUID nor is hidden by it.
    EXPECT_EQ(GetString(f.Get(), "Vehicle", "GUIDX"), "other");
}

TEST_F(SettingsFileTest, WritingBackChangesOnlyTheValue)
{
    // LF-only lines, comments, odd spacing and a section with no line end: all
    // must come back byte for byte.
    const std::string before =
        "// Display settings\n[Display]\r\nBrightness  =  42   // percent\r\nName = \"Cab\" // x = y\n"
        "\r\n// trailing comment line\r\n[Other]\r\nKey=1";
    Write("W.sdm", before);
    {
        ScopedSettingsFile f(Open("W.sdm"));
        std::uint32_t v = 7;
        // For a key that exists, the return value is the length of the new value text, not of the
        // line: 1 for 7, and 7 for "Cabin" with its two quotes.
        EXPECT_EQ(SDSetValue(f.Get(), "Display", "Brightness", SD_TYPE_UNSIGNED, &v, 4), 1u);
        EXPECT_EQ(SDSetValue(f.Get(), "Display", "Name", SD_TYPE_STRING, "Cabin", 6), 7u);
    }
    // The expected text is made from the original by swapping the two values alone, so a lost
    // blank, comment or LF-only line end would show as a difference.
    std::string expected = before;
    expected.replace(expected.find("42"), 2, "7");
    expected.replace(expected.find("\"Cab\""), 5, "\"Cabin\"");
    // One byte shorter, two longer: the file grows by one.
    EXPECT_EQ(Read("W.sdm"), expected);

    // Same length: only those bytes change.
    {
        ScopedSettingsFile f(Open("W.sdm"));
        std::uint32_t v = 9;
        SDSetValue(f.Get(), "Display", "Brightness", SD_TYPE_UNSIGNED, &v, 4);
    }
    expected.replace(expected.find("=  7"), 4, "=  9");
    EXPECT_EQ(Read("W.sdm"), expected);

    // Read-only handles never write.
    {
        ScopedSettingsFile f(Open("W.sdm", 0));
        std::uint32_t v = 1234;
        SDSetValue(f.Get(), "Display", "Brightness", SD_TYPE_UNSIGNED, &v, 4);
        std::uint32_t back = 0;
        SDGetValue(f.Get(), "Display", "Brightness", SD_TYPE_UNSIGNED, &back, 4);
        EXPECT_EQ(back, 1234u) << "the handle sees its own change";
    }
    EXPECT_EQ(Read("W.sdm"), expected);
}

// The file is as long as its content: rewriting a value longer and shorter in
// turn must not make it grow.
TEST_F(SettingsFileTest, RewritesNeverGrowTheFile)
{
    const std::string before = "[S]\r\nName=\"a long value\"\r\nNext=1\r\n";
    Write("P.sdm", before);
    // Each pass opens and closes the file, so each is a complete write-back. The last index, 999,
    // is odd and stores the long value again, which is why the file must then equal its starting
    // content.
    for (int i = 0; i < 1000; ++i) {
        ScopedSettingsFile f(Open("P.sdm"));
        ASSERT_TRUE(f);
        const char* value = i % 2 == 0 ? "short" : "a long value";
        ASSERT_NE(SDSetValue(f.Get(), "S", "Name", SD_TYPE_STRING, value, std::strlen(value) + 1), 0u);
    }
    EXPECT_EQ(Read("P.sdm"), before);
    {
        ScopedSettingsFile f(Open("P.sdm"));
        SDSetValue(f.Get(), "S", "Name", SD_TYPE_STRING, "short", 6);
    }
    EXPECT_EQ(Read("P.sdm"), "[S]\r\nName=\"short\"\r\nNext=1\r\n");
    ScopedSettingsFile f(Open("P.sdm", 0));
    std::uint32_t next = 0;
    EXPECT_EQ(SDGetValue(f.Get(), "S", "Next", SD_TYPE_UNSIGNED, &next, 4), 4u);
    EXPECT_EQ(next, 1u);
    // Changes go through a temporary file next to the settings file, and a finished write must not
    // leave it behind.
    EXPECT_FALSE(fs::exists(HostFile("P.sdm.tmp")));
}

// A value longer than the read window cannot be read whole, but a change
// replaces all of it.
TEST_F(SettingsFileTest, AChangeReplacesAValueLongerThanTheReadWindow)
{
    Write("O.sdm", "[S]\r\nK=\"x\"" + std::string(5000, 'A') + " // note\r\nL=1\r\n");
    {
        ScopedSettingsFile f(Open("O.sdm"));
        // The old value runs from the quote to the blanks before the comment, including the 5000
        // characters after the closing quote. If only the part inside the window were replaced, a
        // tail of A's would stay. The 5 is "new" with its quotes.
        EXPECT_EQ(SDSetValue(f.Get(), "S", "K", SD_TYPE_STRING, "new", 4), 5u);
    }
    EXPECT_EQ(Read("O.sdm"), "[S]\r\nK=\"new\" // note\r\nL=1\r\n");
}

// A power cut while the changes are written back: the write stops at any byte
// (the process may not make the file longer than a limit there), and the file
// that remains is the old one or the new one, never a mix of both.
TEST_F(SettingsFileTest, AWriteCutAtAnyByteLeavesTheOldOrTheNewFile)
{
    const std::string before = "[Display]\r\nBrightness=42\r\nName=\"Cab\"\r\n[Other]\r\nKey=1\r\n";
    const std::string after = "[Display]\r\nBrightness=7\r\nName=\"Cabin of the tractor\"\r\n[Other]\r\nKey=1\r\n";
    struct sigaction ignore {};
    // By default, writing past the file size limit raises SIGXFSZ, which ends the process. With
    // the signal ignored, the write fails with an error instead, and the close has to deal with
    // it.
    ignore.sa_handler = SIG_IGN;
    struct sigaction previousAction {};
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previousAction), 0);
    rlimit unlimited{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);

    // A fixed seed repeats the same cuts on each run, so a failure can be reproduced.
    std::mt19937 random(22);
    // Fixed cuts for the edges: nothing written, one byte, just past the first heading (11 bytes
    // with its line end), and all but the last byte. Each cut is below after.size(), so the new
    // content can never be written whole, and the check below expects the old file.
    std::vector<std::size_t> cuts = {0, 1, 12, after.size() - 1};
    for (int i = 0; i < 40; ++i)
        cuts.push_back(std::uniform_int_distribution<std::size_t>(0, after.size() - 1)(random));
    for (std::size_t cut : cuts) {
        SCOPED_TRACE("cut at byte " + std::to_string(cut));
        Write("C.sdm", before);
        SettingsFile* f = Open("C.sdm");
        ASSERT_NE(f, nullptr);
        std::uint32_t v = 7;
        // Both changes stay in the handle for now, so the limit set afterwards strikes the write
        // made by the close.
        SDSetValue(f, "Display", "Brightness", SD_TYPE_UNSIGNED, &v, 4);
        SDSetValue(f, "Display", "Name", SD_TYPE_STRING, "Cabin of the tractor", 21);
        rlimit cutThere = unlimited;
        // Only the soft limit is lowered. The hard limit stays as it was, which lets the process
        // raise the soft one again.
        cutThere.rlim_cur = cut;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &cutThere), 0);
        // The limit holds for the whole process, test output sent to a file included, so it is in
        // force just around the close.
        SDCloseSharedData(f);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &unlimited), 0);
        EXPECT_EQ(Read("C.sdm"), before);

        // Without a cut the same change lands whole.
        f = Open("C.sdm");
        SDSetValue(f, "Display", "Brightness", SD_TYPE_UNSIGNED, &v, 4);
        SDSetValue(f, "Display", "Name", SD_TYPE_STRING, "Cabin of the tractor", 21);
        SDCloseSharedData(f);
        // This also shows that the failed close before it leaves nothing that blocks a later write
        // to the same path.
        EXPECT_EQ(Read("C.sdm"), after);
    }
    ::sigaction(SIGXFSZ, &previousAction, nullptr);
}

// The program may die at any step of the write-back: the file is the old or
// the new one, and a left-over temporary file does not stand in the way.
TEST_F(SettingsFileTest, DyingAtAnyStepOfTheWriteLeavesTheOldOrTheNewFile)
{
    const std::string before = "[S]\r\nv=100\r\n";
    // Listed in the order in which the write passes them; up to TempSynced the settings file
    // itself is still untouched.
    const FSSafeWriteStep steps[] = {FSSafeWriteStep::TempCreated, FSSafeWriteStep::TempHalfWritten,
                                     FSSafeWriteStep::TempWritten, FSSafeWriteStep::TempSynced,
                                     FSSafeWriteStep::Replaced};
    for (FSSafeWriteStep step : steps) {
        SCOPED_TRACE(static_cast<int>(step));
        Write("F.sdm", before);
        const std::string path = HostFile("F.sdm").string();
        const std::string temporary = path + ".tmp";
        const std::string after = "[S]\r\nv=5\r\n";
        // The callback is asked at each step, and returning true stops the write there as if the
        // program had died. The result is Failed even at Replaced, when the new content is already
        // in place, so Failed does not prove that the old file remains.
        EXPECT_EQ(FSWriteFileSafely(path.c_str(), temporary.c_str(), after.data(), after.size(),
                                    [step](FSSafeWriteStep at) { return at == step; }),
                  FSSafeWriteResult::Failed);
        EXPECT_EQ(Read("F.sdm"), step == FSSafeWriteStep::Replaced ? after : before);
        // Opens the file with whatever the stopped write left beside it; the end of the scope then
        // writes v=9 over the same path. The next pass starts again from the old content.
        ScopedSettingsFile f(Open("F.sdm"));
        std::uint32_t v = 9;
        SDSetValue(f.Get(), "S", "v", SD_TYPE_UNSIGNED, &v, 4);
    }
    EXPECT_EQ(Read("F.sdm"), "[S]\r\nv=9\r\n");
}

TEST_F(SettingsFileTest, AddingKeysAndSections)
{
    Write("A.sdm", "[First]\r\na=1\r\n[Second]\r\nb=2");
    {
        ScopedSettingsFile f(Open("A.sdm"));
        std::uint32_t v = 5;
        // A new key goes to the end of its section, not of the file, and the return value counts
        // the whole line.
        EXPECT_EQ(SDSetValue(f.Get(), "First", "c", SD_TYPE_UNSIGNED, &v, 4), 5u);  // "c=5\r\n"
        SDSetValue(f.Get(), "Third", "d", SD_TYPE_UNSIGNED, &v, 4);
        // Set after [Third] was appended, yet e must still land in [Second], whose last line had
        // no line end in the file. The two new lines must not run into "b=2".
        SDSetValue(f.Get(), "Second", "e", SD_TYPE_UNSIGNED, &v, 4);
    }
    EXPECT_EQ(Read("A.sdm"), "[First]\r\na=1\r\nc=5\r\n[Second]\r\nb=2\r\ne=5\r\n[Third]\r\nd=5\r\n")
        << "a line end is added before the new section; e goes to the end of Second";
}

// A section entry inside a line ("[S[Next]" and "abc[Next]" index "[Next]")
// ends the section before it at its line, not at its "[": a key added there
// must read back, and the line it went before stays as it was.
TEST_F(SettingsFileTest, KeysAddedBeforeASectionEntryInsideALineReadBack)
{
    // One file content before and after the key k is added to section A; what names the case in a
    // failure message.
    struct Case {
        const char* what;
        std::string before;
        std::string after;
    };
    // The added line belongs above the whole line that holds "[Next]". Placed at the bracket, it
    // would split that line and leave "[S" or "abc" in front of the new key. The second case also
    // shows that added lines end in CR LF even in a file that uses LF alone.
    const Case cases[] = {
        {"unclosed bracket before the entry", "[A]\r\nx=1\r\n[S[Next]\r\ny=2\r\n",
         "[A]\r\nx=1\r\nk=\"v\"\r\n[S[Next]\r\ny=2\r\n"},
        {"name before the entry", "[A]\nx=1\nabc[Next]\ny=2\n", "[A]\nx=1\nk=\"v\"\r\nabc[Next]\ny=2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("M.sdm", c.before);
        {
            ScopedSettingsFile f(Open("M.sdm"));
            // Counts k="v" as 5 characters and the line end as 2.
            EXPECT_EQ(SDSetValue(f.Get(), "A", "k", SD_TYPE_STRING, "v", 2), 7u);
        }
        EXPECT_EQ(Read("M.sdm"), c.after);
        // A new handle is used so that the key is found in the file's text, not in the memory of
        // the handle that added it.
        ScopedSettingsFile f(Open("M.sdm", 0));
        EXPECT_EQ(GetString(f.Get(), "A", "k"), "v");
    }
}

TEST_F(SettingsFileTest, NewSectionAfterALastLineWithoutLineEnd)
{
    Write("L.sdm", "[A]\r\nx=1");
    {
        ScopedSettingsFile f(Open("L.sdm"));
        SDSetValue(f.Get(), "B", "k", SD_TYPE_STRING, "v", 2);
    }
    // The unfinished last line belongs to another section, but it still has to be ended first, or
    // the heading would become part of "x=1".
    EXPECT_EQ(Read("L.sdm"), "[A]\r\nx=1\r\n[B]\r\nk=\"v\"\r\n");
}

TEST_F(SettingsFileTest, ListNames)
{
    Write("R.sdm", "[ResidentSounds]\r\n1=\"a.wav\"\r\n2 \t= \"b.wav\"\r\n// 3=\"off\"\r\n[Other]\r\nz=1\r\n");
    ScopedSettingsFile f(Open("R.sdm", 0));
    char list[32];
    // Filled with a non-zero byte so that the NULs checked below must come from the call.
    std::memset(list, 'x', sizeof list);
    // The list holds each name with its NUL and one more NUL at the end: 2 + 2 + 1 = 5. Blanks
    // after a name are left out, and the commented entry is not listed.
    EXPECT_EQ(SDListNames(f.Get(), "ResidentSounds", list, sizeof list), 5u);
    // The literal is split after the first \0, since "\02" would be read as a single octal escape.
    EXPECT_EQ(std::string(list, 5), std::string("1\0" "2\0\0", 5));
    EXPECT_EQ(SDListNames(f.Get(), "ResidentSounds", nullptr, 0), 5u);
    EXPECT_EQ(SDListNames(f.Get(), "ResidentSounds", list, 4), 0u) << "does not fit";
    // Without a section the names of the sections are listed: 15 for ResidentSounds, 6 for Other
    // and the closing NUL make 22.
    EXPECT_EQ(SDListNames(f.Get(), nullptr, list, sizeof list), 22u);
    EXPECT_EQ(std::string(list, 22), std::string("ResidentSounds\0Other\0\0", 22));
}

TEST_F(SettingsFileTest, DeleteEntries)
{
    Write("D.sdm", "[A]\r\nx=1\r\n// about y\r\ny=2\r\nz=3\r\n[B]\r\nq=1\r\n[C]\r\nr=1\r\n");
    {
        ScopedSettingsFile f(Open("D.sdm"));
        // An entry reaches up to the next entry, so lines between the two are removed along with
        // it.
        EXPECT_EQ(SDDeleteEntry(f.Get(), "A", "x"), 1);  // the comment line goes with it
        // A null key removes the section with its heading and all its keys.
        EXPECT_EQ(SDDeleteEntry(f.Get(), "B", nullptr), 1);
        // The result is 1 for a missing section and for a null handle too, so it does not tell
        // whether something was removed.
        EXPECT_EQ(SDDeleteEntry(f.Get(), "Missing", "x"), 1);
        EXPECT_EQ(SDDeleteEntry(nullptr, "A", "y"), 1);
    }
    EXPECT_EQ(Read("D.sdm"), "[A]\r\ny=2\r\nz=3\r\n[C]\r\nr=1\r\n");
}

TEST_F(SettingsFileTest, DirectModeWritesAtOnce)
{
    Write("X.sdm", "[S]\r\nv=100\r\n");
    // With the last argument set, each change goes to the file during the call, so the file is
    // read here while the handle is still open.
    SettingsFile* f = Open("X.sdm", 1, 1);
    ASSERT_NE(f, nullptr);
    std::uint32_t v = 5;
    SDSetValue(f, "S", "v", SD_TYPE_UNSIGNED, &v, 4);
    EXPECT_EQ(Read("X.sdm"), "[S]\r\nv=5\r\n") << "written before close";
    SDSetValue(f, "S", "w", SD_TYPE_UNSIGNED, &v, 4);
    EXPECT_EQ(Read("X.sdm"), "[S]\r\nv=5\r\nw=5\r\n");
    SDCloseSharedData(f);
}

// A task saving at a stop sets every value again, most as they already are:
// a save that changes nothing leaves the file as it is (the same file, not a
// rewritten copy), in either mode; a save that changes a value writes it.
TEST_F(SettingsFileTest, SettingValuesAsTheyAreLeavesTheFileAlone)
{
    // A write puts a new file in place of the old one, which changes the inode number. Comparing
    // the bytes alone could not tell an untouched file from a copy with equal content.
    const auto fileId = [this] {
        struct stat st {};
        EXPECT_EQ(::stat(HostFile("U.sdm").c_str(), &st), 0);
        return st.st_ino;
    };
    for (const int direct : {0, 1}) {
        SCOPED_TRACE(direct);
        const std::string before = "[S]\r\nv=5\r\nname=\"cab\" // note\r\n";
        Write("U.sdm", before);
        // Taken after Write, which prepares the file and is not part of what is measured.
        const auto id = fileId();
        {
            ScopedSettingsFile f(Open("U.sdm", 1, direct));
            const std::uint32_t v = 5;
            // An unchanged value still reports a non-zero length, because 0 means failure to the
            // caller.
            EXPECT_NE(SDSetValue(f.Get(), "S", "v", SD_TYPE_UNSIGNED, &v, 4), 0u);
            EXPECT_NE(SDSetValue(f.Get(), "S", "name", SD_TYPE_STRING, "cab", 4), 0u);
        }
        EXPECT_EQ(fileId(), id);
        EXPECT_EQ(Read("U.sdm"), before);
        {
            ScopedSettingsFile f(Open("U.sdm", 1, direct));
            const std::uint32_t v = 6;
            EXPECT_NE(SDSetValue(f.Get(), "S", "v", SD_TYPE_UNSIGNED, &v, 4), 0u);
        }
        EXPECT_NE(fileId(), id);
        EXPECT_EQ(Read("U.sdm"), "[S]\r\nv=6\r\nname=\"cab\" // note\r\n");
    }
}

// Two tasks keep their own sections in one file, each reading it at open and
// writing at close on its own thread: each handle's changes are made on the
// file as it is when that handle closes, so neither loses the other's.
TEST_F(SettingsFileTest, TwoHandlesOfOneFileKeepBothTheirChanges)
{
    // Written once, before the rounds: later rounds find Task and Monitor present and "gone"
    // already removed, so both adding and replacing are covered.
    Write("P.sdm", "[Mine]\r\nold=1\r\ngone=2\r\n[Other]\r\nkept=3\r\n");
    for (int round = 0; round < 20; ++round) {
        // Both handles are opened before either changes anything, so neither copy contains the
        // other's work.
        SettingsFile* a = Open("P.sdm");
        SettingsFile* b = Open("P.sdm");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        // The values differ from round to round, so one left over from the round before would be
        // noticed.
        const std::uint32_t va = 100 + round;
        const std::uint32_t vb = 200 + round;
        SDSetValue(a, "Task", "Total", SD_TYPE_UNSIGNED, &va, 4);
        SDSetValue(b, "Monitor", "Source", SD_TYPE_UNSIGNED, &vb, 4);
        SDDeleteEntry(b, "Mine", "gone");
        SDSetValue(b, "Mine", "old", SD_TYPE_UNSIGNED, &vb, 4);
        // Each handle is used by one thread at a time, but the two closes may run in either order
        // or overlap. The result must be the same in each case.
        std::thread first([a] { SDCloseSharedData(a); });
        std::thread second([b] { SDCloseSharedData(b); });
        first.join();
        second.join();

        ScopedSettingsFile f(Open("P.sdm", 0));
        std::uint32_t value = 0;
        EXPECT_EQ(SDGetValue(f.Get(), "Task", "Total", SD_TYPE_UNSIGNED, &value, 4), 4u);
        EXPECT_EQ(value, va);
        EXPECT_EQ(SDGetValue(f.Get(), "Monitor", "Source", SD_TYPE_UNSIGNED, &value, 4), 4u);
        EXPECT_EQ(value, vb);
        EXPECT_EQ(SDGetValue(f.Get(), "Mine", "old", SD_TYPE_UNSIGNED, &value, 4), 4u);
        EXPECT_EQ(value, vb);
        // In the first round, handle a still holds gone=2 and old=1 from its open. If it closes
        // last, it must not bring them back.
        EXPECT_EQ(SDGetValue(f.Get(), "Mine", "gone", SD_TYPE_UNSIGNED, &value, 4), 0u);
        EXPECT_EQ(SDGetValue(f.Get(), "Other", "kept", SD_TYPE_UNSIGNED, &value, 4), 4u);
    }
    // Unchanged keys are written back as the file has them, not as the
    // handle read them: a handle that only reads changes nothing.
    SettingsFile* late = Open("P.sdm");
    ScopedSettingsFile reader(Open("P.sdm", 0));
    {
        ScopedSettingsFile other(Open("P.sdm"));
        const std::uint32_t v = 7;
        SDSetValue(other.Get(), "Other", "kept", SD_TYPE_UNSIGNED, &v, 4);
    }
    const std::uint32_t w = 9;
    SDSetValue(late, "Late", "w", SD_TYPE_UNSIGNED, &w, 4);
    SDCloseSharedData(late);
    const std::string text = Read("P.sdm");
    EXPECT_NE(text.find("[Other]\r\nkept=7\r\n"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("[Late]\r\nw=9\r\n")) << text;
}

TEST_F(SettingsFileTest, CreateMakesFoldersAndAnEmptyFile)
{
    SettingsFile* f = SDCreateSharedData(1, 1, "New\\Deep", "C.sdm", 0);
    ASSERT_NE(f, nullptr);
    SDSetValue(f, "S", "k", SD_TYPE_STRING, "v", 2);
    SDCloseSharedData(f);
    // Both missing folder levels have been made, and the heading starts at the first byte: an
    // empty file gets no line end before it.
    EXPECT_EQ(testsupport::ReadFileBytes(FSHostPath(FSGetPath(1, 1, "New\\Deep", "C.sdm"))), "[S]\r\nk=\"v\"\r\n");
    // On a card that is not inserted nothing is created.
    EXPECT_EQ(SDCreateSharedData(2, 1, "Any", "C.sdm", 0), nullptr);
    EXPECT_FALSE(fs::exists(m_root.Path() / "Hard Disk"));
}

}  // namespace

// A damaged file opens with what can be read, and is reported once, naming the
// file and the first line that is not settings text.
TEST_F(SettingsFileTest, DamagedFileIsReportedOnceWithItsName)
{
    // Contents with NUL bytes are given an explicit length, as the string would otherwise end at
    // the first one. The damaged lines, counted from 1, are a name without "=", bytes that are not
    // text, NULs after a value, and a missing name.
    struct Case {
        const char* name;
        std::string content;
        int damagedLine;  // 0: none
    } cases[] = {
        {"Fine.sdm", "// comment\n\n[A]\r\nKey = 1 // why\n  // indented comment\n[B] // note\nOther=\"x\"\n", 0},
        {"Cut.sdm", "[QXAApps]\nEnab", 2},
        {"Binary.sdm", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10), 1},
        {"NulInside.sdm", std::string("[A]\nKey = 1\0\0\n", 14), 2},
        {"NoName.sdm", "[A]\n= 1\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.name, c.content);
        testsupport::OutputCapture capture;
        // Opened twice within one capture: the second open must add nothing, so the report is
        // remembered beyond the life of a handle.
        for (int open = 0; open < 2; ++open) {
            SettingsFile* f = Open(c.name, 0);
            ASSERT_NE(f, nullptr);
            SDCloseSharedData(f);
        }
        if (c.damagedLine == 0) {
            // Comments, indented comments, empty lines and notes after a heading or value are all
            // valid and cause no output.
            EXPECT_EQ(capture.Text(), "");
            continue;
        }
        EXPECT_EQ(capture.Text(), "Settings: ERROR - '" + HostFile(c.name).string() + "' is damaged (line " +
                                      std::to_string(c.damagedLine) +
                                      " is not a [section] or key = value line); values that cannot be read from "
                                      "it take their defaults\n");
    }
    // What can be read still is.
    Write("Half.sdm", "[A]\nKey = 7\ngarbage\n");
    // The bad line comes after the key and does not keep the file from opening or the value from
    // being read.
    SettingsFile* f = Open("Half.sdm", 0);
    std::uint32_t value = 0;
    EXPECT_EQ(SDGetValue(f, "A", "Key", SD_TYPE_UNSIGNED, &value, sizeof value), 4u);
    EXPECT_EQ(value, 7u);
    SDCloseSharedData(f);
}
