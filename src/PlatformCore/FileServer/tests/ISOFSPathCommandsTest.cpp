/*
 * Checks path requests by comparing whole responses, byte for byte, with expected ones built by
 * small helpers. What a test puts under Volume() is the card's content, and m_stats supplies its
 * space figures. Requests go through Run, and the client's current directory carries over from one
 * Run to the next, so the order of requests inside a test matters. MapPath and IsDirectory are
 * also called directly, to pin down how an already resolved path finds its name on the disk.
 */
#include "FileServerCard.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace fstest;

using PathCommands = FileServerCard;

// The size goes out low byte first: 5 becomes 05 00 00 00. For a folder it is the number of
// entries, not bytes.
Bytes Attributes(std::uint8_t tan, std::uint8_t attributes, std::uint32_t size)
{
    return {0x32, tan, 0, attributes, std::uint8_t(size), std::uint8_t(size >> 8), std::uint8_t(size >> 16),
            std::uint8_t(size >> 24)};
}

// Total comes before free, the reverse of their order in FSMediaStats. Both are sent low byte
// first, so 0x800 becomes 00 08 00 00, and the path follows its own 16-bit length.
Bytes CurrentDirectory(std::uint8_t tan, std::uint32_t total, std::uint32_t free, const std::string& path)
{
    Bytes b{0x10, tan, 0};
    for (std::uint32_t v : {total, free})
        for (int i = 0; i < 4; ++i)
            b.push_back(std::uint8_t(v >> (8 * i)));
    PutU16(b, path.size());
    PutText(b, path);
    return b;
}

// Byte 1 is the transaction number, 0 here; a test sets it in its own copy before comparing.
const Bytes kChanged = {0x11, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

TEST_F(PathCommands, AttributesOfTheRootFoldersAndFiles)
{
    Put("LOGS/a.txt", "12345");
    Put("LOGS/b.txt", "");
    Put("top.bin", "xyz");
    struct Case {
        const char* path;
        Bytes response;
    };
    // Relative paths start at the volume root here. LOGS\..\.. enters LOGS, returns to the root
    // and then climbs above it, so it is refused with 6 as an invalid path, while a valid path
    // that finds nothing gives 4. Both folders report 2: the root holds LOGS and top.bin, LOGS
    // holds its two files.
    const Case cases[] = {
        {"\\\\CFCARD", Attributes(1, 0x38, 2)},
        {"logs", Attributes(1, 0x30, 2)},
        {"LOGS\\A.TXT", Attributes(1, 0x20, 5)},
        {"LOGS/B.TXT", Attributes(1, 0x20, 0)},
        {"TOP.BIN", Attributes(1, 0x20, 3)},
        {"MISSING", Error(0x32, 1, 4)},
        {"LOGS\\..\\..", Error(0x32, 1, 6)},
        {"LOGS\\", Error(0x32, 1, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Run(PathRequest(0x32, 1, c.path)), c.response);
    }
}

TEST_F(PathCommands, CurrentDirectoryAndTheCardsSpace)
{
    std::filesystem::create_directories(Volume() / "LOGS");
    // Absent card statistics read 0; the service saturates a card above
    // 4 GiB at 0xFFFFFFFF bytes, which is 0x7FFFFF units.
    EXPECT_EQ(Run(GetCurrentDirectory(1)), CurrentDirectory(1, 0, 0, "\\\\CFCARD"));
    // The units are 512 bytes: 0x00100000 free bytes are 0x800 units, and the total 0xFFFFFFFF
    // rounds down to 0x7FFFFF.
    m_stats = FSMediaStats{1, 0x00100000, 0xFFFFFFFF, 0};
    EXPECT_EQ(Run(GetCurrentDirectory(2)), CurrentDirectory(2, 0x7FFFFF, 0x800, "\\\\CFCARD"));

    Bytes changed = kChanged;
    changed[1] = 3;
    EXPECT_EQ(Run(PathRequest(0x11, 3, "logs")), changed);
    EXPECT_EQ(m_client->currentDirectory, "\\\\CFCARD\\LOGS");
    EXPECT_EQ(Run(PathRequest(0x11, 4, "NOWHERE")), Error(0x11, 4, 4));
    // From LOGS the first step reaches the root and the second leaves the volume. This command
    // reports an invalid path as 7, where the attributes request uses 6.
    EXPECT_EQ(Run(PathRequest(0x11, 5, "..\\..")), Error(0x11, 5, 7));
    // Neither refused change moved the client: it is still in LOGS.
    EXPECT_EQ(Run(GetCurrentDirectory(6)), CurrentDirectory(6, 0x7FFFFF, 0x800, "\\\\CFCARD\\LOGS"));
    changed[1] = 7;
    EXPECT_EQ(Run(PathRequest(0x11, 7, "..")), changed);
    EXPECT_EQ(m_client->currentDirectory, "\\\\CFCARD");

    // One frame holds four path bytes after the 4-byte header.
    changed[1] = 8;
    EXPECT_EQ(Run({0x11, 8, 4, 0, 'L', 'O', 'G', 'S'}), changed);
    // The length field claims 5 bytes but only 4 follow, so the request is refused with 44 and the
    // directory set by the previous request stays.
    EXPECT_EQ(Run({0x11, 9, 5, 0, 'L', 'O', 'G', 'S'}), Error(0x11, 9, 44));
    EXPECT_EQ(m_client->currentDirectory, "\\\\CFCARD\\LOGS");
    // A path that names a file is accepted too.
    Put("LOGS/F.TXT", "");
    changed[1] = 10;
    EXPECT_EQ(Run(PathRequest(0x11, 10, "f.txt")), changed);
    EXPECT_EQ(m_client->currentDirectory, "\\\\CFCARD\\LOGS\\F.TXT");
}

TEST_F(PathCommands, APathTooLongForTheCardNamesNothing)
{
    // The card's paths hold 259 characters; "\Hard Disk\FileServer" takes 21.
    std::filesystem::create_directories(Volume() / "LOGS");
    // 259 less 21 leaves 238, and the separator before the path takes one more, hence 237. "LOGS\"
    // uses 5 of these, leaving 232 for the name.
    const std::string longest = "LOGS\\" + std::string(237 - 5, 'X');
    EXPECT_EQ(m_io->MapPath("\\\\CFCARD\\" + longest), "LOGS/" + std::string(232, 'X'));
    // One character more makes 260, and the mapping is empty instead of shortened.
    EXPECT_EQ(m_io->MapPath("\\\\CFCARD\\" + longest + "Y"), "");
    // Cutting the last part off would leave LOGS, which exists.
    EXPECT_EQ(Run(PathRequest(0x11, 1, "\\\\CFCARD\\LOGS\\" + std::string(300, 'X'))), Error(0x11, 1, 4));
    EXPECT_EQ(Run(PathRequest(0x32, 2, "LOGS\\" + std::string(300, 'X'))), Error(0x32, 2, 4));
    EXPECT_EQ(Run(Open(3, 3, "LOGS\\" + std::string(300, 'X'))), Error(0x20, 3, 4));
}

TEST_F(PathCommands, NamesAreFoundWhateverTheirCase)
{
    // The host's file system must tell case apart, or each second folder would be the same as the
    // first. "Logs" sorts before "logs" because 'L' is 0x4C and 'l' is 0x6C.
    std::filesystem::create_directories(Volume() / "logs");
    std::filesystem::create_directories(Volume() / "Logs");
    std::filesystem::create_directories(Volume() / "Data");
    std::filesystem::create_directories(Volume() / "DATA");
    struct Case {
        const char* resolved;
        const char* mapped;
    };
    // Parts that match nothing keep their given spelling, so a path to a new file can still be
    // mapped, below the real name of its folder. A longer name that merely starts like the volume
    // maps to nothing.
    const Case cases[] = {
        {"\\\\CFCARD", "."},
        {"\\\\CFCARD\\LOGS", "Logs"},  // no exact match: the first in byte order
        {"\\\\CFCARD\\DATA", "DATA"},  // an exact match wins
        {"\\\\CFCARD\\LOGS\\NEW.TXT", "Logs/NEW.TXT"},
        {"\\\\CFCARD\\NONE\\SUB", "NONE/SUB"},
        {"\\\\CFCARD\\DATA/X", "DATA/X"},
        {"\\\\CFCARDX", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_io->MapPath(c.resolved), c.mapped) << c.resolved;
    // The answers are 1 for a folder, 0 for a file and 2 when nothing has that name.
    EXPECT_EQ(m_io->IsDirectory("\\\\CFCARD\\LOGS"), 1);
    Put("Logs/f.txt", "");
    EXPECT_EQ(m_io->IsDirectory("\\\\CFCARD\\LOGS\\F.TXT"), 0);
    EXPECT_EQ(m_io->IsDirectory("\\\\CFCARD\\LOGS\\G.TXT"), 2);
}

TEST_F(PathCommands, UnsupportedCommandsLeaveTheCardAlone)
{
    Put("KEEP.TXT", "kept");
    struct Case {
        const char* what;
        Bytes request;
        Bytes response;
    };
    // Paths are checked before the command is turned down: an invalid one gives 6, or 7 for a
    // move's destination, and only valid ones reach 12.
    const Case cases[] = {
        {"delete", FlagPathRequest(0x31, 1, 0, "KEEP.TXT"), Error(0x31, 1, 12)},
        {"delete, invalid path", FlagPathRequest(0x31, 1, 0, ".."), Error(0x31, 1, 6)},
        {"set attributes", FlagPathRequest(0x33, 1, 0x01, "KEEP.TXT"), Error(0x33, 1, 12)},
        {"date and time", PathRequest(0x34, 1, "KEEP.TXT"), Error(0x34, 1, 12)},
        {"move", Move(1, "KEEP.TXT", "GONE.TXT"), Error(0x30, 1, 12)},
        {"move, invalid source", Move(1, "..", "GONE.TXT"), Error(0x30, 1, 6)},
        {"move, invalid destination", Move(1, "KEEP.TXT", ".."), Error(0x30, 1, 7)},
        {"move without a destination", Move(1, "KEEP.TXT", ""), Error(0x30, 1, 44)},
        {"initialise volume", InitializeVolume(1, "\\\\CFCARD"), Error(0x40, 1, 12)},
        {"initialise volume in one frame", Frame({0x40, 1, 0, 0, 0, 0, 0, 1}), Error(0x40, 1, 44)},
        {"an unknown function", Frame({0x25, 1}), Error(0x25, 1, 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Run(c.request), c.response);
        // Looked at after every case, so the trace names the very request that touched the card.
        EXPECT_EQ(Get("KEEP.TXT"), "kept");
        EXPECT_FALSE(std::filesystem::exists(Volume() / "GONE.TXT"));
    }
}

}  // namespace
