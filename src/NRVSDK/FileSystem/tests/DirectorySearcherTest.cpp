#include "FileSystem/DirectorySearcher.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystem/FileCopier.hpp"
#include "TestSupport/TempDir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kTree = "\\NAND Flash\\apps\\Tree";

class WalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSSetDataRoot(m_root.Str());
        Put("\\NAND Flash\\apps\\Tree\\a.txt", "a");
        Put("\\NAND Flash\\apps\\Tree\\notes\\b.txt", "bb");
        Put("\\NAND Flash\\apps\\Tree\\notes\\deep\\c.txt", "ccc");
        Put("\\NAND Flash\\apps\\Tree\\z.bin", "z");
    }
    void Put(const char* devicePath, const std::string& bytes) const
    {
        testsupport::WriteFileBytes(FSHostPath(devicePath), bytes);
    }
    testsupport::TempDir m_root;
};

// Records every entry and every folder the walk leaves.
class RecordingSearcher : public DirectorySearcher {
public:
    using DirectorySearcher::DirectorySearcher;
    void OnDirectoryDone(const char* folder, bool isLast) override
    {
        events.push_back(std::string("done ") + folder + (isLast ? " last" : ""));
    }
    std::vector<std::string> Walk(const char* folder, const char* pattern = nullptr)
    {
        for (StatusCode rc = FindFirst(folder, pattern); rc == SC_SUCCESS; rc = FindNext())
            events.push_back(GetFullPath());
        return events;
    }
    std::vector<std::string> events;
};

TEST_F(WalkTest, DepthLimitAndOrder)
{
    RecordingSearcher flat;
    EXPECT_EQ(flat.Walk(kTree), (std::vector<std::string>{
                                    "\\NAND Flash\\apps\\Tree\\a.txt",
                                    "\\NAND Flash\\apps\\Tree\\notes",
                                    "\\NAND Flash\\apps\\Tree\\z.bin",
                                    "done \\NAND Flash\\apps\\Tree last",
                                }));
    RecordingSearcher one(true, 1);
    EXPECT_EQ(one.Walk(kTree), (std::vector<std::string>{
                                   "\\NAND Flash\\apps\\Tree\\a.txt",
                                   "\\NAND Flash\\apps\\Tree\\notes",
                                   "\\NAND Flash\\apps\\Tree\\notes\\b.txt",
                                   "\\NAND Flash\\apps\\Tree\\notes\\deep",
                                   "done \\NAND Flash\\apps\\Tree\\notes",
                                   "\\NAND Flash\\apps\\Tree\\z.bin",
                                   "done \\NAND Flash\\apps\\Tree last",
                               }));
    RecordingSearcher limitedOff(false, 9);
    EXPECT_EQ(limitedOff.Walk(kTree).size(), 4u) << "unlimited flag clear means depth 0";
}

TEST_F(WalkTest, PatternAlsoSelectsTheFoldersEntered)
{
    RecordingSearcher txt(true, 5);
    EXPECT_EQ(txt.Walk(kTree, "*.txt"), (std::vector<std::string>{
                                            "\\NAND Flash\\apps\\Tree\\a.txt",
                                            "done \\NAND Flash\\apps\\Tree last",
                                        }));
}

TEST_F(WalkTest, EmptyAndMissingFolders)
{
    fs::create_directories(FSHostPath("\\NAND Flash\\apps\\Empty"));
    RecordingSearcher empty;
    EXPECT_EQ(empty.Walk("\\NAND Flash\\apps\\Empty"),
              (std::vector<std::string>{"done \\NAND Flash\\apps\\Empty"}));
    RecordingSearcher missing;
    EXPECT_EQ(missing.FindFirst("\\NAND Flash\\apps\\Missing"), SC_FAIL);
    EXPECT_EQ(missing.GetFileName(), nullptr);
    EXPECT_FALSE(missing.IsDirectory());
    NonRecursiveDirectorySearcher none;
    EXPECT_EQ(none.FindFirst(nullptr), SC_FAIL);
}

TEST_F(WalkTest, LevelsAndLists)
{
    DirectorySearcher walker(true, 3);
    ASSERT_EQ(walker.FindFirst(kTree), SC_SUCCESS);
    while (std::string(walker.GetFileName()) != "c.txt")
        ASSERT_EQ(walker.FindNext(), SC_SUCCESS);
    EXPECT_STREQ(walker.GetNameAtLevel(0), "c.txt");
    EXPECT_STREQ(walker.GetNameAtLevel(1), "deep");
    EXPECT_STREQ(walker.GetNameAtLevel(2), "notes");
    EXPECT_FALSE(walker.HasLevel(3));
    EXPECT_EQ(walker.GetAllocatedSize(), 32768u);

    std::list<std::string> names;
    EXPECT_TRUE(walker.ListDirectories(kTree, names));
    EXPECT_EQ(names, (std::list<std::string>{"notes"}));
    NonRecursiveDirectorySearcher one;
    EXPECT_TRUE(one.ListNames(kTree, names, "*.bin"));
    EXPECT_EQ(names, (std::list<std::string>{"z.bin"}));
    EXPECT_FALSE(one.ListNames(kTree, names, "*.none"));
}

TEST_F(WalkTest, CopyReportsProgressByAllocatedSize)
{
    // Three files totalling 40000 bytes, each below one 32768-byte cluster.
    Put("\\NAND Flash\\apps\\Src\\one.dat", std::string(20000, '1'));
    Put("\\NAND Flash\\apps\\Src\\Sub\\two.dat", std::string(10000, '2'));
    Put("\\NAND Flash\\apps\\Src\\Sub\\three.dat", std::string(10000, '3'));
    fs::create_directories(FSHostPath("\\Hard Disk"));

    FileCopier copier;
    ASSERT_EQ(copier.Begin("\\NAND Flash\\apps\\Src", "\\Hard Disk\\Backup", nullptr, true), SC_SUCCESS);
    EXPECT_EQ(copier.GetTotalBytes(), 3u * 32768u);
    EXPECT_EQ(copier.GetTotalFiles(), 3u);
    std::vector<std::uint32_t> progress;
    do {
        ASSERT_EQ(copier.CopyCurrent(), FC_DONE) << copier.GetFullPath();
        if (!copier.IsDirectory())
            progress.push_back(copier.GetPercentComplete());
    } while (copier.FindNext() == SC_SUCCESS);
    EXPECT_EQ(progress, (std::vector<std::uint32_t>{33, 66, 100}));
    EXPECT_EQ(testsupport::ReadFileBytes(FSHostPath("\\Hard Disk\\Backup\\Sub\\two.dat")), std::string(10000, '2'));
    EXPECT_EQ(copier.CopyCurrent(), FC_NO_ENTRY);
    copier.Reset();
    EXPECT_EQ(copier.CopyCurrent(), FC_NOT_ACTIVE);

    // Counted by files when the sizes are not known.
    FileCopier byFiles;
    ASSERT_EQ(byFiles.Begin("\\NAND Flash\\apps\\Src", "\\NAND Flash\\sys\\Copy", nullptr, false), SC_SUCCESS);
    byFiles.SetTotalFiles(4);
    while (byFiles.IsDirectory()) {  // "Sub" comes first
        ASSERT_EQ(byFiles.CopyCurrent(), FC_DONE);
        ASSERT_EQ(byFiles.FindNext(), SC_SUCCESS);
    }
    ASSERT_EQ(byFiles.CopyCurrent(), FC_DONE);
    EXPECT_EQ(byFiles.GetPercentComplete(), 25u);
}

TEST_F(WalkTest, ExistingTargets)
{
    Put("\\NAND Flash\\apps\\Src\\f.txt", "new");
    struct Case {
        std::uint16_t options;
        int result;
        const char* targetAfter;
    };
    const Case cases[] = {
        {FC_KEEP, FC_TARGET_KEPT, "old"},
        {FC_STOP, FC_TARGET_STOPPED, "old"},
        {FC_REPLACE, FC_DONE, "new"},
        {0, FC_DONE, "new"},
    };
    for (const auto& c : cases) {
        Put("\\NAND Flash\\sys\\Dst\\f.txt", "old");
        FSSetReadOnly("\\NAND Flash\\sys\\Dst\\f.txt", true);
        FileCopier copier(c.options);
        ASSERT_EQ(copier.Begin("\\NAND Flash\\apps\\Src", "\\NAND Flash\\sys\\Dst"), SC_SUCCESS);
        EXPECT_EQ(copier.CopyCurrent(), c.result) << c.options;
        EXPECT_EQ(testsupport::ReadFileBytes(FSHostPath("\\NAND Flash\\sys\\Dst\\f.txt")), c.targetAfter) << c.options;
        EXPECT_STREQ(copier.GetLastDestinationFile(), "\\NAND Flash\\sys\\Dst\\f.txt");
        FSSetReadOnly("\\NAND Flash\\sys\\Dst\\f.txt", false);
    }
    // A new name replaces the last part of the destination.
    FileCopier renamer;
    ASSERT_EQ(renamer.Begin("\\NAND Flash\\apps\\Src", "\\NAND Flash\\sys\\Dst"), SC_SUCCESS);
    EXPECT_EQ(renamer.CopyCurrent("g.txt"), FC_DONE);
    EXPECT_EQ(testsupport::ReadFileBytes(FSHostPath("\\NAND Flash\\sys\\Dst\\g.txt")), "new");
}

TEST_F(WalkTest, MoveRemovesEmptiedFolders)
{
    struct Case {
        std::uint16_t options;
        bool startFolderKept;
    };
    for (const Case c : {Case{FC_MOVE, true}, Case{FC_MOVE | FC_MOVE_START, false}}) {
        fs::remove_all(FSHostPath("\\NAND Flash\\sys\\Moved"));
        Put("\\NAND Flash\\apps\\Mv\\x.txt", "x");
        Put("\\NAND Flash\\apps\\Mv\\Sub\\y.txt", "y");
        fs::create_directories(FSHostPath("\\NAND Flash\\apps\\Mv\\Empty"));
        FileCopier mover(c.options);
        ASSERT_EQ(mover.Begin("\\NAND Flash\\apps\\Mv", "\\NAND Flash\\sys\\Moved"), SC_SUCCESS);
        do
            ASSERT_EQ(mover.CopyCurrent(), FC_DONE);
        while (mover.FindNext() == SC_SUCCESS);
        EXPECT_EQ(testsupport::ReadFileBytes(FSHostPath("\\NAND Flash\\sys\\Moved\\Sub\\y.txt")), "y");
        EXPECT_TRUE(fs::is_directory(FSHostPath("\\NAND Flash\\sys\\Moved\\Empty")));
        EXPECT_FALSE(FSPathExists("\\NAND Flash\\apps\\Mv\\Sub"));
        EXPECT_FALSE(FSPathExists("\\NAND Flash\\apps\\Mv\\Empty"));
        EXPECT_EQ(FSPathExists("\\NAND Flash\\apps\\Mv"), c.startFolderKept);
        fs::remove_all(FSHostPath("\\NAND Flash\\apps\\Mv"));
    }
}

TEST_F(WalkTest, RemovedCardEndsTheCopyWithAFailure)
{
    fs::create_directories(FSHostPath("\\Hard Disk"));
    Put("\\NAND Flash\\apps\\Src\\1.dat", "1");
    Put("\\NAND Flash\\apps\\Src\\2.dat", "2");
    FileCopier copier;
    ASSERT_EQ(copier.Begin("\\NAND Flash\\apps\\Src", "\\Hard Disk\\Out"), SC_SUCCESS);
    ASSERT_EQ(copier.CopyCurrent(), FC_DONE);
    fs::remove_all(FSHostPath("\\Hard Disk"));  // the card is pulled
    ASSERT_EQ(copier.FindNext(), SC_SUCCESS);
    EXPECT_EQ(copier.CopyCurrent(), FC_COPY_FAILED);
    EXPECT_FALSE(fs::exists(FSHostPath("\\Hard Disk")));
}

TEST_F(WalkTest, LinksAreNotWalkedOrCopied)
{
    fs::create_directories(m_root.Path() / "outside/deep");
    testsupport::WriteFileBytes(m_root.Path() / "outside/deep/secret", "s");
    fs::create_directory_symlink(m_root.Path() / "outside", FSHostPath("\\NAND Flash\\apps\\Tree\\out"));
    RecordingSearcher walker(true, 5);
    for (const std::string& e : walker.Walk(kTree))
        EXPECT_EQ(e.find("secret"), std::string::npos) << e;

    FileCopier copier;
    ASSERT_EQ(copier.Begin(kTree, "\\NAND Flash\\sys\\Copy"), SC_SUCCESS);
    std::vector<int> results;
    do
        results.push_back(copier.CopyCurrent());
    while (copier.FindNext() == SC_SUCCESS);
    EXPECT_FALSE(fs::exists(FSHostPath("\\NAND Flash\\sys\\Copy\\out")));
    EXPECT_FALSE(fs::exists(FSHostPath("\\NAND Flash\\sys\\Copy\\out\\deep\\secret")));
    EXPECT_EQ(std::count(results.begin(), results.end(), FC_COPY_FAILED), 1);
}

}  // namespace
