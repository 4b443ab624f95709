/*
 * Checks how a folder is read through a handle: open it with flags 3, then read counts of entries
 * and seek by entry index. Expected answers are built with the same packing helpers throughout,
 * and the first test compares one packed entry with literal bytes. The listing is fixed at the
 * open, sorted by name and given in upper case. Error 45 marks the end, for reads with nothing
 * left and for seeks to an index that has no entry. Write times are set after the files are in
 * place, since adding a file changes its folder's time.
 */
#include "FileServerCard.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace fstest;

using DirectoryReading = FileServerCard;

// Only the low 16 bits of the position are filled in, which is enough for the small indices used
// here.
Bytes Sought(std::uint8_t tan, std::uint32_t position)
{
    return {0x21, tan, 0, 0xFF, std::uint8_t(position), std::uint8_t(position >> 8), 0, 0};
}

Bytes Opened(std::uint8_t tan, std::uint8_t handle, std::uint8_t attributes)
{
    return {0x20, tan, 0, handle, attributes, 0xFF, 0xFF, 0xFF};
}

TEST_F(DirectoryReading, EntriesCarryNameKindSizeAndWriteTime)
{
    Put("Folder/abc.txt", "twelve bytes");
    Put("Folder/Data/one", "1");
    Put("Folder/Data/two", "22");
    SetExampleWriteTime(Volume() / "Folder/abc.txt");
    // Has to follow the two Puts into this folder, which would move its time on again. Seconds are
    // packed in steps of two, so the odd last second is lost.
    SetLocalWriteTime(Volume() / "Folder/Data", 1999, 12, 31, 23, 59, 59);
    const Bytes abc = Entry("ABC.TXT", 0x20, 12, kPackedDate, kPackedTime);
    // Ties the Entry helper to fixed bytes: length 7, the name, the attributes, then date, time
    // and the size 12, each low byte first.
    ASSERT_EQ(abc, (Bytes{0x07, 'A', 'B', 'C', '.', 'T', 'X', 'T', 0x20, 0x6F, 0x58, 0xAF, 0x6D, 0x0C, 0, 0, 0}));
    // 1999 is year 19 of the count; 59 s packs as 29.
    const Bytes data = Entry("DATA", 0x30, 2, 19 << 9 | 12 << 5 | 31, 23 << 11 | 59 << 5 | 29);

    // The folder was created as Folder and is found as folder: case does not matter in a request.
    EXPECT_EQ(Run(Open(1, 3, "folder")), Opened(1, 1, 0x30));
    // A file added after the open is not seen through the handle.
    Put("Folder/LATE.TXT", "x");
    const Bytes both = Run(Read(2, 1, 2));
    EXPECT_EQ(both, Entries(2, Cat(abc, data)));
    ASSERT_GE(both.size(), 5u);
    // 0x1F is 31, the 17 bytes of ABC.TXT plus the 14 of DATA.
    EXPECT_EQ(both[3], 0x1F);
    EXPECT_EQ(both[4], 0x00);
    EXPECT_EQ(Run(Read(3, 1, 1)), Error(0x22, 3, 45));
}

TEST_F(DirectoryReading, AFileOlderThanThePackedFormIsDatedItsFirstDay)
{
    Put("OLD.TXT", "o");
    SetLocalWriteTime(Volume() / "OLD.TXT", 1975, 6, 1, 12, 0, 0);
    EXPECT_EQ(Run(Open(1, 3, "\\\\CFCARD")), Opened(1, 1, 0x38));
    // Year 0, month 1, day 1 packs as 33. The time of day becomes 0 as well, not the file's own
    // 12:00.
    EXPECT_EQ(Run(Read(2, 1, 1)), Entries(2, Entry("OLD.TXT", 0x20, 1, 1 << 5 | 1, 0)));
}

// A folder of six entries read whole, again and again from its start, in
// reads of every count from 1 to past its end: each read gives the next
// entries, as many as asked or as remain, and the end of the listing is
// told only once nothing remains.
TEST_F(DirectoryReading, AFolderReadsWholeInPiecesOfEverySize)
{
    // Deliberately not in name order, LONG NAME.DATA before E.TXT, so the expected order cannot
    // come from the order of creation.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"A.TXT", "a"}, {"B.BIN", "bbbb"}, {"C", ""}, {"LONG NAME.DATA", std::string(300, 'l')}, {"E.TXT", "ee"}};
    for (const auto& [name, bytes] : files) {
        Put("SIX/" + name, bytes);
        SetExampleWriteTime(Volume() / "SIX" / name);
    }
    Put("SIX/D/INSIDE", "");
    // Set after INSIDE was created in D, which changed the folder's time.
    SetExampleWriteTime(Volume() / "SIX/D");
    // In the order of the names: A.TXT, B.BIN, C, D, E.TXT, LONG NAME.DATA.
    const std::vector<Bytes> expected = {
        Entry("A.TXT", 0x20, 1, kPackedDate, kPackedTime),  Entry("B.BIN", 0x20, 4, kPackedDate, kPackedTime),
        Entry("C", 0x20, 0, kPackedDate, kPackedTime),      Entry("D", 0x30, 1, kPackedDate, kPackedTime),
        Entry("E.TXT", 0x20, 2, kPackedDate, kPackedTime),  Entry("LONG NAME.DATA", 0x20, 300, kPackedDate, kPackedTime),
    };
    ASSERT_EQ(Run(Open(1, 3, "SIX")), Opened(1, 1, 0x30));
    // Goes up with each request, so that an answer can match only its own request. The loop sends
    // 37, ending at 38, well within a byte.
    std::uint8_t tan = 2;
    for (std::uint16_t piece : {1, 2, 3, 4, 5, 6, 7, 255, 65535}) {
        SCOPED_TRACE(piece);
        // The pass before left the handle at the end, where a read gives only error 45.
        ASSERT_EQ(Run(Seek(tan, 1, 0, 0)), Sought(tan, 0));
        ++tan;
        std::size_t next = 0;
        while (next < expected.size()) {
            // With a piece of 4, the first read expects four entries and the second the remaining
            // two.
            const std::size_t n = std::min<std::size_t>(piece, expected.size() - next);
            Bytes packed;
            for (std::size_t i = next; i < next + n; ++i)
                packed = Cat(packed, expected[i]);
            ASSERT_EQ(Run(Read(tan, 1, piece)), Entries(tan, packed)) << "from entry " << next;
            ++tan;
            next += n;
        }
        EXPECT_EQ(Run(Read(tan, 1, piece)), Error(0x22, tan, 45));
        ++tan;
    }
}

// Mode 0 counts from the start, 1 from the current entry, 2 from the end. With two entries only
// the indices 0 and 1 can be reached.
TEST_F(DirectoryReading, SeeksPositionByEntryIndex)
{
    Put("F/A", "a");
    Put("F/B", "bb");
    SetExampleWriteTime(Volume() / "F/A");
    SetExampleWriteTime(Volume() / "F/B");
    const Bytes a = Entry("A", 0x20, 1, kPackedDate, kPackedTime);
    const Bytes b = Entry("B", 0x20, 2, kPackedDate, kPackedTime);
    ASSERT_EQ(Run(Open(1, 3, "F")), Opened(1, 1, 0x30));
    EXPECT_EQ(Run(Read(2, 1, 1)), Entries(2, a));
    // Nothing to deliver still fills the frame.
    EXPECT_EQ(Run(Read(3, 1, 0)), (Bytes{0x22, 3, 0, 0, 0, 0xFF, 0xFF, 0xFF}));
    // From the end, 2 - 1 gives index 1. The read of B then moves to 2, and -2 from there leads
    // back to 0.
    EXPECT_EQ(Run(Seek(4, 1, 2, -1)), Sought(4, 1));
    EXPECT_EQ(Run(Read(5, 1, 1)), Entries(5, b));
    EXPECT_EQ(Run(Seek(6, 1, 1, -2)), Sought(6, 0));
    // From index 0 this would be -1. The next two both aim at index 2, just behind the last entry,
    // and are refused as well.
    EXPECT_EQ(Run(Seek(7, 1, 1, -1)), Error(0x21, 7, 45));
    EXPECT_EQ(Run(Seek(8, 1, 2, 0)), Error(0x21, 8, 45));
    EXPECT_EQ(Run(Seek(9, 1, 0, 2)), Error(0x21, 9, 45));
    EXPECT_EQ(Run(Seek(10, 1, 0, 1)), Sought(10, 1));
    // Asks for three entries with one left and gets that one without an error.
    EXPECT_EQ(Run(Read(11, 1, 3)), Entries(11, b));
}

TEST_F(DirectoryReading, AnEmptyFolderHasNothingToRead)
{
    std::filesystem::create_directories(Volume() / "EMPTY");
    EXPECT_EQ(Run(Open(1, 3, "EMPTY")), Opened(1, 1, 0x30));
    EXPECT_EQ(Run(Read(2, 1, 1)), Error(0x22, 2, 45));
    // Even index 0 is refused, as there is no entry to stand on.
    EXPECT_EQ(Run(Seek(3, 1, 0, 0)), Error(0x21, 3, 45));
}

TEST_F(DirectoryReading, TheRootListsLikeAnyFolder)
{
    Put("b.txt", "bb");
    Put("A.TXT", "a");
    SetExampleWriteTime(Volume() / "b.txt");
    SetExampleWriteTime(Volume() / "A.TXT");
    // The root answers with attributes 0x38 where other folders give 0x30.
    EXPECT_EQ(Run(Open(1, 3, "\\\\CFCARD")), Opened(1, 1, 0x38));
    EXPECT_EQ(Run(Read(2, 1, 2)), Entries(2, Cat(Entry("A.TXT", 0x20, 1, kPackedDate, kPackedTime),
                                                  Entry("B.TXT", 0x20, 2, kPackedDate, kPackedTime))));
}

TEST_F(DirectoryReading, AReadStopsAtTheLastWholeEntryThatFitsTheCount)
{
    // 300 entries of 10 + 250 bytes pack to 78000, past the 16-bit count.
    const std::string stem(246, 'N');
    for (int i = 0; i < 300; ++i) {
        char suffix[8];
        // Four digits for each number keep all names at 250 characters and their sorted order
        // equal to the numeric one.
        std::snprintf(suffix, sizeof suffix, "%04d", i);
        Put("BIG/" + stem + suffix, "");
    }
    ASSERT_EQ(Run(Open(1, 3, "BIG")), Opened(1, 1, 0x30));
    const Bytes first = Run(Read(2, 1, 300));
    ASSERT_GE(first.size(), 5u);
    const std::size_t packed = first[3] | (first[4] << 8);
    // 252 entries take 65520 bytes; one more would make 65780, above the 65535 the count can hold.
    EXPECT_EQ(packed, 252u * 260u);
    EXPECT_EQ(first.size(), 5 + packed);
    // The rest follows on the next read, whatever it asks for beyond them.
    const Bytes rest = Run(Read(3, 1, 300));
    ASSERT_GE(rest.size(), 5u);
    // The 48 entries left of the 300, 12480 bytes: the entry that did not fit was neither lost nor
    // cut.
    EXPECT_EQ(std::size_t(rest[3] | (rest[4] << 8)), 48u * 260u);
    EXPECT_EQ(Run(Read(4, 1, 1)), Error(0x22, 4, 45));
}

}  // namespace
