#include "FileServerCard.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace fstest;

using DirectoryReading = FileServerCard;

Bytes Sought(std::uint8_t tan, std::uint32_t position)
{
    return {0x21, tan, 0, 0xFF, std::uint8_t(position), std::uint8_t(position >> 8), 0, 0};
}

// One packed entry: name length, name, attributes, date 0, time 0, size.
Bytes Entry(const std::string& name, std::uint8_t attributes, std::uint32_t size)
{
    Bytes b{std::uint8_t(name.size())};
    PutText(b, name);
    b.push_back(attributes);
    b.insert(b.end(), {0, 0, 0, 0, std::uint8_t(size), std::uint8_t(size >> 8), std::uint8_t(size >> 16),
                       std::uint8_t(size >> 24)});
    return b;
}

Bytes Entries(std::uint8_t tan, const Bytes& packed)
{
    return Frame(Cat({0x22, tan, 0, std::uint8_t(packed.size()), std::uint8_t(packed.size() >> 8)}, packed));
}

TEST_F(DirectoryReading, ReadsPackedEntriesAndPositionsByIndex)
{
    Put("Folder/abc.txt", "twelve bytes");
    Put("Folder/Data/one", "1");
    Put("Folder/Data/two", "22");
    const Bytes abc = Entry("ABC.TXT", 0xA0, 12);
    const Bytes data = Entry("DATA", 0xB0, 2);
    ASSERT_EQ(abc, (Bytes{0x07, 'A', 'B', 'C', '.', 'T', 'X', 'T', 0xA0, 0, 0, 0, 0, 0x0C, 0, 0, 0}));

    EXPECT_EQ(Run(Open(1, 3, "folder")), (Bytes{0x20, 1, 0, 1, 0xB0, 0xFF, 0xFF, 0xFF}));
    // A file added after the open is not seen through the handle.
    Put("Folder/LATE.TXT", "x");
    const Bytes both = Run(Read(2, 1, 2));
    EXPECT_EQ(both, Entries(2, Cat(abc, data)));
    ASSERT_GE(both.size(), 5u);
    EXPECT_EQ(both[3], 0x1F);
    EXPECT_EQ(both[4], 0x00);
    EXPECT_EQ(Run(Read(3, 1, 1)), Error(0x22, 3, 45));
    EXPECT_EQ(Run(Seek(4, 1, 0, 0)), Sought(4, 0));
    EXPECT_EQ(Run(Read(5, 1, 1)), Entries(5, abc));
    EXPECT_EQ(Run(Read(6, 1, 2)), Error(0x22, 6, 45));
    // Nothing to deliver still fills the frame.
    EXPECT_EQ(Run(Read(7, 1, 0)), (Bytes{0x22, 7, 0, 0, 0, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Run(Seek(8, 1, 2, -1)), Sought(8, 1));
    EXPECT_EQ(Run(Read(9, 1, 1)), Entries(9, data));
    EXPECT_EQ(Run(Seek(10, 1, 1, -2)), Sought(10, 0));
    EXPECT_EQ(Run(Seek(11, 1, 1, -1)), Error(0x21, 11, 45));
    EXPECT_EQ(Run(Seek(12, 1, 2, 0)), Error(0x21, 12, 45));
    EXPECT_EQ(Run(Seek(13, 1, 0, 0)), Sought(13, 0));
    EXPECT_EQ(Run(Read(14, 1, 3)), Error(0x22, 14, 45));
}

TEST_F(DirectoryReading, AnEmptyFolderHasNothingToRead)
{
    std::filesystem::create_directories(Volume() / "EMPTY");
    EXPECT_EQ(Run(Open(1, 3, "EMPTY")), (Bytes{0x20, 1, 0, 1, 0xB0, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Run(Read(2, 1, 1)), Error(0x22, 2, 45));
    EXPECT_EQ(Run(Seek(3, 1, 0, 0)), Error(0x21, 3, 45));
}

TEST_F(DirectoryReading, TheRootListsLikeAnyFolder)
{
    Put("b.txt", "bb");
    Put("A.TXT", "a");
    EXPECT_EQ(Run(Open(1, 3, "\\\\CFCARD")), (Bytes{0x20, 1, 0, 1, 0xB8, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Run(Read(2, 1, 2)), Entries(2, Cat(Entry("A.TXT", 0xA0, 1), Entry("B.TXT", 0xA0, 2))));
}

TEST_F(DirectoryReading, AReadStopsAtTheLastWholeEntryThatFitsTheCount)
{
    // 300 entries of 10 + 250 bytes pack to 78000, past the 16-bit count.
    const std::string stem(246, 'N');
    for (int i = 0; i < 300; ++i) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "%04d", i);
        Put("BIG/" + stem + suffix, "");
    }
    ASSERT_EQ(Run(Open(1, 3, "BIG")), (Bytes{0x20, 1, 0, 1, 0xB0, 0xFF, 0xFF, 0xFF}));
    const Bytes first = Run(Read(2, 1, 300));
    ASSERT_GE(first.size(), 5u);
    const std::size_t packed = first[3] | (first[4] << 8);
    EXPECT_EQ(packed, 252u * 260u);
    EXPECT_EQ(first.size(), 5 + packed);
    // The rest follows on the next read.
    const Bytes rest = Run(Read(3, 1, 48));
    ASSERT_GE(rest.size(), 5u);
    EXPECT_EQ(std::size_t(rest[3] | (rest[4] << 8)), 48u * 260u);
    EXPECT_EQ(Run(Read(4, 1, 1)), Error(0x22, 4, 45));
}

}  // namespace
