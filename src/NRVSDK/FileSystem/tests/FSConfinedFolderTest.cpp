/*
 * Runs FSConfinedFolder against real temporary folders to check that names leading out of the
 * opened folder can be neither read, listed nor created through it. The fixture fills one folder
 * with files, links and a FIFO and opens it before each test body, while a second folder plays the
 * outside, where a test can look for stray changes. The tests go from looking up names through
 * listing and creating to the stream modes. The last one works without the fixture and checks Open
 * itself.
 */
#include "FileSystem/FSConfinedFolder.hpp"

#include "TestSupport/TempDir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// A lent folder holding a file, a sub-folder and every kind of way out: links
// to a folder and a file outside, a link inside pointing inside, a FIFO.
class ConfinedFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteFileBytes(m_lent.Path() / "FILE.TXT", "inside");
        WriteFileBytes(m_lent.Path() / "SUB" / "DEEP.TXT", "deep");
        WriteFileBytes(m_outside.Path() / "SECRET.TXT", "secret");
        fs::create_directory_symlink(m_outside.Path(), m_lent.Path() / "OUT");
        fs::create_symlink(m_outside.Path() / "SECRET.TXT", m_lent.Path() / "SECRET.LNK");
        // The target is relative, so it resolves beside the link, to the FILE.TXT in the same
        // folder. It must still be reported as Other: a link is not followed even when it stays
        // inside.
        fs::create_symlink("FILE.TXT", m_lent.Path() / "SAME.LNK");
        ASSERT_TRUE(testsupport::MakeFifo(m_lent.Path() / "PIPE"));
        ASSERT_TRUE(m_folder.Open(m_lent.Str().c_str()));
    }

    testsupport::TempDir m_lent{"confined"};
    testsupport::TempDir m_outside{"confined-outside"};
    // Declared after the two folders, so it is destroyed before they are.
    FSConfinedFolder m_folder;
};

TEST_F(ConfinedFolder, NamesOnlyFilesAndFoldersBeneathIt)
{
    struct Case {
        const char* relative;
        HostEntryKind kind;
    };
    // The table below keeps a pointer into this string, so it has to outlive the loop.
    const std::string outside = (m_outside.Path() / "SECRET.TXT").string();
    const Case cases[] = {
        {".", HostEntryKind::Directory},
        {"FILE.TXT", HostEntryKind::File},
        {"SUB", HostEntryKind::Directory},
        {"SUB/DEEP.TXT", HostEntryKind::File},
        {"SUB/../FILE.TXT", HostEntryKind::File},
        {"MISSING", HostEntryKind::None},
        {"OUT", HostEntryKind::Other},
        {"OUT/SECRET.TXT", HostEntryKind::None},
        {"SECRET.LNK", HostEntryKind::Other},
        {"SAME.LNK", HostEntryKind::Other},
        {"PIPE", HostEntryKind::Other},
        {"../x", HostEntryKind::None},
        {"SUB/../../x", HostEntryKind::None},
        {outside.c_str(), HostEntryKind::None},
        {"/etc/passwd", HostEntryKind::None},
        {"", HostEntryKind::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative);
        EXPECT_EQ(m_folder.Stat(c.relative).kind, c.kind);
        std::FILE* stream = m_folder.OpenStream(c.relative, "rb");
        // A stream is expected for the kind File alone; folders, links, the FIFO and missing names
        // give null. A plain blocking open of the FIFO for reading would wait for a writer, so a
        // mistake there can show as a hang.
        EXPECT_EQ(stream != nullptr, c.kind == HostEntryKind::File);
        if (stream != nullptr)
            std::fclose(stream);
    }
    EXPECT_EQ(m_folder.Stat("FILE.TXT").size, 6u);
}

TEST_F(ConfinedFolder, ListsFilesAndFoldersOnly)
{
    std::vector<HostDirEntry> entries;
    ASSERT_TRUE(m_folder.List(".", entries));
    std::vector<std::string> names;
    for (const HostDirEntry& e : entries)
        names.push_back(e.name);
    // The order of a listing is not part of the contract, hence the sort. Of the six entries in
    // the folder, the three links and the FIFO must be left out.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"FILE.TXT", "SUB"}));
    EXPECT_EQ(m_folder.CountEntries("SUB"), 1);
    // A link to a folder and a plain file both give -1, which cannot be mistaken for a count.
    EXPECT_EQ(m_folder.CountEntries("OUT"), -1);
    EXPECT_EQ(m_folder.CountEntries("FILE.TXT"), -1);
}

TEST_F(ConfinedFolder, CreatesNothingThroughALinkAndNothingTwice)
{
    EXPECT_TRUE(m_folder.CreateFile("NEW.TXT"));
    EXPECT_FALSE(m_folder.CreateFile("NEW.TXT"));
    EXPECT_FALSE(m_folder.CreateFile("SECRET.LNK"));
    EXPECT_FALSE(m_folder.CreateFile("OUT/NEW.TXT"));
    EXPECT_FALSE(m_folder.CreateFile("../NEW.TXT"));
    EXPECT_TRUE(m_folder.MakeDirectory("SUB/NEWDIR"));
    EXPECT_FALSE(m_folder.MakeDirectory("OUT/NEWDIR"));
    EXPECT_FALSE(m_folder.MakeDirectory("../NEWDIR"));
    EXPECT_FALSE(m_folder.MakeDirectory("MISSING/NEWDIR"));
    EXPECT_TRUE(fs::is_directory(m_lent.Path() / "SUB" / "NEWDIR"));
    // SECRET.TXT is the one entry outside. A NEW.TXT or NEWDIR created through OUT would raise the
    // count to 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_outside.Path()), fs::directory_iterator()), 1);
    EXPECT_EQ(ReadFileBytes(m_outside.Path() / "SECRET.TXT"), "secret");
}

TEST_F(ConfinedFolder, StreamModesKeepOrAppend)
{
    std::FILE* update = m_folder.OpenStream("FILE.TXT", "r+b");
    ASSERT_NE(update, nullptr);
    // The mode r+b neither empties the file nor moves to its end, so two bytes overlay the first
    // two: "inside" becomes "INside".
    std::fputs("IN", update);
    std::fclose(update);
    EXPECT_EQ(ReadFileBytes(m_lent.Path() / "FILE.TXT"), "INside");
    std::FILE* append = m_folder.OpenStream("FILE.TXT", "a+");
    ASSERT_NE(append, nullptr);
    // In append mode a write goes to the end wherever the position was set, so the seek to the
    // start must not make "!" overwrite the "I".
    std::fseek(append, 0, SEEK_SET);
    std::fputs("!", append);
    std::fclose(append);
    EXPECT_EQ(ReadFileBytes(m_lent.Path() / "FILE.TXT"), "INside!");
    // The mode "w" would empty the file on opening; it is refused with null.
    EXPECT_EQ(m_folder.OpenStream("FILE.TXT", "w"), nullptr);
}

TEST(ConfinedFolderOpen, RefusesAFolderThatIsALink)
{
    testsupport::TempDir root{"confined-root"};
    fs::create_directories(root.Path() / "real");
    fs::create_directory_symlink(root.Path() / "real", root.Path() / "link");
    FSConfinedFolder folder;
    EXPECT_FALSE(folder.Open((root.Path() / "link").string().c_str()));
    EXPECT_FALSE(folder.IsOpen());
    // The object can still be opened after a refused Open, and the same folder is accepted under
    // its own name.
    EXPECT_TRUE(folder.Open((root.Path() / "real").string().c_str()));
}

}  // namespace
