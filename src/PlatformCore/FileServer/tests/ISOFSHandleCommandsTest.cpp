/*
 * Sends open, seek, read, write and close requests to a card in a directory and compares each
 * answer byte for byte, then looks at what is left on disk and in the reports. One test walks a
 * table of cases, giving each a fresh volume and restarted handle numbers. The others cover what
 * needs many requests: the limit of open handles, the wrap of their numbers and reads of every
 * length. The small builders make the expected answers, which repeat the request's tan in their
 * second byte.
 */
#include "FileServerCard.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace fstest;

// Byte 2 is the error code, 0 for success, and byte 3 the new handle; the tests that pick a handle
// out of an answer rely on these places.
Bytes Opened(std::uint8_t tan, std::uint8_t handle, std::uint8_t attributes)
{
    return {0x20, tan, 0, handle, attributes, 0xFF, 0xFF, 0xFF};
}
// The position is sent lowest byte first: 13 becomes 0x0D, 0, 0, 0.
Bytes Sought(std::uint8_t tan, std::uint32_t position)
{
    return {0x21, tan, 0, 0xFF, std::uint8_t(position), std::uint8_t(position >> 8), std::uint8_t(position >> 16),
            std::uint8_t(position >> 24)};
}
// The count is two bytes, lowest first, so 517 bytes of data are announced as 0x05, 0x02. One case
// in the table spells a one-byte answer out in full, so the filling after the data is not checked
// through this builder alone.
Bytes ReadBack(std::uint8_t tan, const std::string& data)
{
    return Frame(Cat({0x22, tan, 0, std::uint8_t(data.size()), std::uint8_t(data.size() >> 8)}, Text(data)));
}
Bytes Written(std::uint8_t tan, std::uint16_t count)
{
    return {0x23, tan, 0, std::uint8_t(count), std::uint8_t(count >> 8), 0xFF, 0xFF, 0xFF};
}
Bytes Closed(std::uint8_t tan) { return {0x24, tan, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}; }

struct Step {
    Bytes request;
    Bytes response;
};

// A card holding LOG.TXT with "0123456789", a sequence of requests with the
// answer each must get, and what the volume holds afterwards.
struct Case {
    const char* what;
    std::vector<Step> steps;
    std::string file;      // checked afterwards, beneath the volume
    std::string contents;  // of that file
    const char* folder = nullptr;  // a folder there must be afterwards
};

// The second argument of Open combines an access in its low two bits (0 read, 1 write, 2 both, 3
// folder) with 0x04 create, 0x08 append and 0x10 exclusive; 0x0A thus appends to a file open for
// both. Seek takes a mode, 0 from the start, 1 from the current position, 2 from the end, and then
// an offset. On the ten-byte LOG.TXT an offset of 11 from the start is refused, while 3 from the
// end is accepted and gives 13. Handles are written as plain numbers because each case starts
// counting at 1.
const std::vector<Case> kCases = {
    {"a missing file without the create flag",
     {{Open(1, 0, "NEW.TXT"), Error(0x20, 1, 4)}},
     "LOG.TXT",
     "0123456789"},
    {"the create flag makes an empty file, upper-case; a read of it is at its end",
     {{Open(1, 0x04, "new.txt"), Opened(1, 1, 0x20)}, {Read(2, 1, 5), Error(0x22, 2, 45)}},
     "NEW.TXT",
     ""},
    {"an existing file's name is found whatever its case",
     {{Open(1, 0, "log.txt"), Opened(1, 1, 0x20)}, {Read(2, 1, 4), ReadBack(2, "0123")}},
     "LOG.TXT",
     "0123456789"},
    {"write-only keeps the file, refuses reads and overwrites from the start",
     {{Open(1, 1, "LOG.TXT"), Opened(1, 1, 0x20)},
      {Read(2, 1, 1), Error(0x22, 2, 1)},
      {Write(3, 1, "AB"), Written(3, 2)}},
     "LOG.TXT",
     "AB23456789"},
    {"appends land at the end, even after a seek",
     {{Open(1, 0x0A, "LOG.TXT"), Opened(1, 1, 0x20)},
      {Write(2, 1, "AB"), Written(2, 2)},
      {Seek(3, 1, 0, 0), Sought(3, 0)},
      {Write(4, 1, "C"), Written(4, 1)}},
     "LOG.TXT",
     "0123456789ABC"},
    {"read-only refuses writes",
     {{Open(1, 0, "LOG.TXT"), Opened(1, 1, 0x20)}, {Write(2, 1, "AB"), Error(0x23, 2, 1)}},
     "LOG.TXT",
     "0123456789"},
    {"a write longer than one frame, then read back",
     {{Open(1, 2, "LOG.TXT"), Opened(1, 1, 0x20)},
      {Seek(2, 1, 2, 0), Sought(2, 10)},
      {Write(3, 1, "abcdefghij"), Written(3, 10)},
      {Seek(4, 1, 0, 8), Sought(4, 8)},
      {Read(5, 1, 6), ReadBack(5, "89abcd")},
      {Seek(6, 1, 0, 0), Sought(6, 0)},
      {Read(7, 1, 1), Bytes{0x22, 7, 0, 1, 0, '0', 0xFF, 0xFF}}},
     "LOG.TXT",
     "0123456789abcdefghij"},
    {"seek limits",
     {{Open(1, 0, "LOG.TXT"), Opened(1, 1, 0x20)},
      {Seek(2, 1, 0, -1), Error(0x21, 2, 44)},
      {Seek(3, 1, 1, 11), Error(0x21, 3, 45)},
      {Seek(4, 1, 0, 11), Error(0x21, 4, 45)},
      {Seek(5, 1, 2, 0), Sought(5, 10)},
      {Seek(6, 1, 2, -10), Sought(6, 0)},
      {Seek(7, 1, 1, 4), Sought(7, 4)},
      {Seek(8, 1, 1, -5), Error(0x21, 8, 45)},
      {Seek(9, 1, 2, 3), Sought(9, 13)}},
     "LOG.TXT",
     "0123456789"},
    {"a read past the end gives what is left; only a read from the end is the end",
     {{Open(1, 0, "LOG.TXT"), Opened(1, 1, 0x20)},
      {Seek(2, 1, 2, -4), Sought(2, 6)},
      {Read(3, 1, 10), ReadBack(3, "6789")},
      {Read(4, 1, 1), Error(0x22, 4, 45)},
      {Seek(5, 1, 2, 3), Sought(5, 13)},
      {Read(6, 1, 1), Error(0x22, 6, 45)},
      {Seek(7, 1, 0, 9), Sought(7, 9)},
      {Read(8, 1, 0xFFFF), ReadBack(8, "9")}},
     "LOG.TXT",
     "0123456789"},
    {"nothing read or written is a failure, at the end the end",
     {{Open(1, 2, "LOG.TXT"), Opened(1, 1, 0x20)},
      {Read(2, 1, 0), Error(0x22, 2, 11)},
      {Write(3, 1, ""), Error(0x23, 3, 9)},
      {Seek(4, 1, 2, 0), Sought(4, 10)},
      {Read(5, 1, 0), Error(0x22, 5, 45)}},
     "LOG.TXT",
     "0123456789"},
    {"an exclusive open takes no file open already, and no other open takes its file",
     {{Open(1, 0, "LOG.TXT"), Opened(1, 1, 0x20)},
      {Open(2, 0x10, "LOG.TXT"), Error(0x20, 2, 1)},
      {Close(3, 1), Closed(3)},
      {Open(4, 0x12, "log.txt"), Opened(4, 2, 0x20)},
      {Open(5, 0x00, "LOG.TXT"), Error(0x20, 5, 1)},
      {Open(6, 0x12, "LOG.TXT"), Error(0x20, 6, 1)},
      {Write(7, 2, "AB"), Written(7, 2)},
      // Other files and folders are not held by it.
      {Open(8, 0x14, "NEW.TXT"), Opened(8, 3, 0x20)},
      {Open(9, 0x13, "SUB"), Opened(9, 4, 0x30)},
      {Close(10, 2), Closed(10)},
      {Open(11, 0, "LOG.TXT"), Opened(11, 5, 0x20)}},
     "LOG.TXT",
     "AB23456789"},
    {"a single-frame write holds three bytes at most",
     {{Open(1, 2, "LOG.TXT"), Opened(1, 1, 0x20)},
      {Frame({0x23, 2, 1, 4, 0, 'a', 'b', 'c'}), Error(0x23, 2, 44)}},
     "LOG.TXT",
     "0123456789"},
    {"a second close is refused",
     {{Open(1, 0, "LOG.TXT"), Opened(1, 1, 0x20)}, {Close(2, 1), Closed(2)}, {Close(3, 1), Error(0x24, 3, 5)}},
     "LOG.TXT",
     "0123456789"},
    {"an unknown handle",
     {{Seek(1, 7, 0, 0), Error(0x21, 1, 5)}, {Read(2, 7, 1), Error(0x22, 2, 5)}, {Write(3, 7, "A"), Error(0x23, 3, 5)}},
     "LOG.TXT",
     "0123456789"},
    {"handles count from 1",
     {{Open(1, 0, "LOG.TXT"), Opened(1, 1, 0x20)},
      {Open(2, 0, "LOG.TXT"), Opened(2, 2, 0x20)},
      {Open(3, 3, "\\\\CFCARD"), Opened(3, 3, 0x38)}},
     "LOG.TXT",
     "0123456789"},
    {"a folder opened as a file is refused, a folder cannot be written",
     {{Open(1, 0, "SUB"), Error(0x20, 1, 1)},
      // The failed open used up number 1.
      {Open(2, 3, "SUB"), Opened(2, 2, 0x30)},
      {Write(3, 2, "A"), Error(0x23, 3, 1)}},
     "LOG.TXT",
     "0123456789"},
    {"a directory created on open, upper-case",
     {{Open(1, 3, "NEWDIR"), Error(0x20, 1, 4)}, {Open(2, 7, "newdir"), Opened(2, 2, 0x30)}},
     "LOG.TXT",
     "0123456789",
     "NEWDIR"},
    {"a declared path longer than the frame holds, or shorter than what follows",
     {{Frame({0x20, 1, 0, 4, 0, 'A', 'B', 'C'}), Error(0x20, 1, 44)},
      {Open(2, 0, ""), Error(0x20, 2, 44)},
      // Nine bytes of path declared as eight: not opened as "LOG.TXT\0".
      {Cat({0x20, 3, 0, 8, 0}, Text(std::string("LOG.TXT\0X", 9))), Error(0x20, 3, 44)},
      {Cat({0x20, 4, 0, 7, 0}, Text("LOG.TXTX")), Error(0x20, 4, 44)}},
     "LOG.TXT",
     "0123456789"},
    {"an invalid report-hidden flag", {{Read(1, 1, 1, 2), Error(0x22, 1, 44)}}, "LOG.TXT", "0123456789"},
};

using HandleCommands = FileServerCard;

TEST_F(HandleCommands, AnswerAsTheStandardSays)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // A case may end with handles open. They are closed before the volume is removed, and the
        // numbers are reset so that the next case's first open gets 1 again.
        m_io->CloseAllHandles();
        m_io->ResetHandleNumbers();
        std::filesystem::remove_all(Volume());
        std::filesystem::create_directories(Volume() / "SUB");
        Put("LOG.TXT", "0123456789");
        // A wrong answer does not stop the case, so a first failing step can make later ones fail
        // too; the step index shows where it began.
        for (std::size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(Run(c.steps[i].request), c.steps[i].response) << "step " << i;
        // The server lets go of its files before the contents are read straight from the disk.
        m_io->CloseAllHandles();
        // Checked apart from the contents, since one case expects an empty file and its existence
        // is the point there.
        EXPECT_TRUE(std::filesystem::is_regular_file(Volume() / c.file));
        EXPECT_EQ(Get(c.file), c.contents);
        if (c.folder != nullptr) {
            EXPECT_TRUE(std::filesystem::is_directory(Volume() / c.folder));
        }
    }
}

TEST_F(HandleCommands, TheTwentyFirstOpenIsRefusedWithoutTouchingTheCard)
{
    Put("A.TXT", "x");
    for (int i = 1; i <= 20; ++i)
        ASSERT_EQ(Run(Open(std::uint8_t(i), 0, "A.TXT")), Opened(std::uint8_t(i), std::uint8_t(i), 0x20));
    // Drops the reports of the twenty opens, so that the list stays empty only if the refused ones
    // report nothing.
    m_out.reports.clear();
    // Both refused opens carry the create flag, so one that got as far as the card would leave a
    // file or folder behind.
    EXPECT_EQ(Run(Open(21, 0x04, "B.TXT")), Error(0x20, 21, 3));
    EXPECT_EQ(Run(Open(22, 0x07, "C")), Error(0x20, 22, 3));
    EXPECT_FALSE(std::filesystem::exists(Volume() / "B.TXT"));
    EXPECT_FALSE(std::filesystem::exists(Volume() / "C"));
    EXPECT_TRUE(m_out.reports.empty());
    EXPECT_EQ(Run(Close(23, 5)), Closed(23));
    // The close made room for one more, but its number 5 is not reused. The two refused opens took
    // no number, unlike an open that fails on the card, so the count goes on from 20 to 21.
    EXPECT_EQ(Run(Open(24, 0x04, "B.TXT")), Opened(24, 21, 0x20));
}

TEST_F(HandleCommands, ANumberStillOpenIsSkippedAfterTheWrap)
{
    Put("A.TXT", "x");
    ASSERT_EQ(Run(Open(1, 0, "A.TXT")), Opened(1, 1, 0x20));
    // Uses up the numbers 2 to 254 without opening anything, which gets round the limit of twenty
    // open handles.
    for (int n = 2; n <= 254; ++n)
        ASSERT_EQ(m_io->NewHandleNumber(), n);
    // After 254 the count passes over 255 and goes on at 0. The next number, 1, is still held by
    // the first open, so the open after this one gets 2.
    EXPECT_EQ(Run(Open(2, 0, "A.TXT")), Opened(2, 0, 0x20));
    EXPECT_EQ(Run(Open(3, 0, "A.TXT")), Opened(3, 2, 0x20));
    // Handles 1, 0 and 2; numbers that were only drawn do not count as open.
    EXPECT_EQ(m_io->OpenHandleCount(), 3u);
}

// 0xFF is what a client reads as "no handle" in a refused open's answer.
TEST_F(HandleCommands, TheNoHandleValueIsNeverGiven)
{
    Put("A.TXT", "x");
    std::vector<int> given(256, 0);
    // There are 255 usable numbers, and 768 opens are three full rounds and three more, so each
    // number has to turn up at least three times.
    for (int i = 0; i < 3 * 256; ++i) {
        const Bytes opened = Run(Open(std::uint8_t(i), 0, "A.TXT"));
        ASSERT_EQ(opened.size(), 8u);
        // Checked before the handle is counted, because a refused open has 0xFF in that byte and
        // would look like a forbidden number.
        ASSERT_EQ(opened[2], 0) << "open " << i;
        ++given[opened[3]];
        // Closing at once keeps a single handle open, so neither the limit nor the skipping of
        // held numbers disturbs the count.
        ASSERT_EQ(Run(Close(std::uint8_t(i), opened[3])), Closed(std::uint8_t(i)));
    }
    EXPECT_EQ(given[0xFF], 0);
    for (int h = 0; h < 0xFF; ++h)
        EXPECT_GE(given[h], 3) << h;
}

// A file read whole, from its start each time, in reads of every count from
// 1 to past its end: each read gives the next bytes, as many as asked or as
// remain, with their count, and the end of the file is told only once no
// byte remains.
TEST_F(HandleCommands, AFileReadsWholeInPiecesOfEverySize)
{
    std::string content(517, '\0');
    // The i / 13 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, but byte 256
    // is 1811, cut to 19. A read from an offset wrong by 256 is therefore noticed.
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = char(i * 7 + i / 13);
    Put("DATA.BIN", content);
    ASSERT_EQ(Run(Open(1, 0, "DATA.BIN")), Opened(1, 1, 0x20));
    std::vector<std::uint16_t> pieces;
    // Goes to 518, the first count that asks for more than the file's 517 bytes.
    for (std::uint16_t p = 1; p <= content.size() + 1; ++p)
        pieces.push_back(p);
    pieces.insert(pieces.end(), {1780, 0xFFFF});
    // Raised by one for each request and left to wrap at 255, as every answer is compared with the
    // tan just sent.
    std::uint8_t tan = 2;
    for (const std::uint16_t piece : pieces) {
        SCOPED_TRACE(piece);
        ASSERT_EQ(Run(Seek(tan, 1, 0, 0)), Sought(tan, 0));
        std::size_t next = 0;
        while (next < content.size()) {
            // For a piece of 200 the reads give 200, 200 and 117 bytes.
            const std::size_t n = std::min<std::size_t>(piece, content.size() - next);
            ++tan;
            ASSERT_EQ(Run(Read(tan, 1, piece)), ReadBack(tan, content.substr(next, n))) << "from byte " << next;
            next += n;
        }
        ++tan;
        ASSERT_EQ(Run(Read(tan, 1, piece)), Error(0x22, tan, 45));
        ++tan;
        // Seeking by 0 from the current position only asks where it is; the answer 517 shows that
        // the refused read did not move it.
        ASSERT_EQ(Run(Seek(tan, 1, 1, 0)), Sought(tan, std::uint32_t(content.size())));
        ++tan;
    }
}

TEST_F(HandleCommands, EveryOpenAndCloseIsReported)
{
    Put("A.TXT", "x");
    m_out.reports.clear();
    Run(Open(1, 0, "A.TXT"));
    Run(Open(2, 0, "A.TXT"));
    Run(Open(3, 0, "MISSING"));
    Run(Close(4, 1));
    const std::uint8_t list[] = {2, 9};
    // The 2 is the length of the list, not a handle. Handle 9 was never opened and must add no
    // report.
    m_io->CloseHandleList(2, list);
    using R = std::pair<std::uint32_t, std::uint32_t>;
    // The first number is the count of open handles after each change: 1 and 2 for the opens,
    // nothing for the missing file, 1 after the close and 0 after the list.
    EXPECT_EQ(m_out.reports, (std::vector<R>{{1, 0}, {2, 0}, {1, 0}, {0, 0}}));
}

}  // namespace
