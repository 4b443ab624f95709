/*
 * Exercises the file operations and the content install on a temporary data root. A typical test
 * writes files through device paths that FSHostPath maps into that root, calls the operation with
 * the device path, and then reads the bytes back on the host side, so a wrong result shows even
 * when the return value looks right. The data root and the version numbers belong to the library
 * rather than to the fixture, so they are set before each test, and the test that switches roots
 * switches back. Install tests build a content folder whose V_VERSION part must arrive as V_3.4.5.
 */
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/TempDir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Gives each test its own data root and captures the log, so a test can check messages as well as
// files.
class FSFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSSetDataRoot(m_root.Str());
        // These numbers produce the folder name V_3.4.5 that the install tests spell out in their
        // paths.
        FSSetVersionNumbers(3, 4, 5);
    }

    fs::path Host(const char* devicePath) const { return FSHostPath(devicePath); }
    // Tests call this without creating the parent folders first, so they rely on the write to make
    // them.
    void Put(const char* devicePath, const std::string& bytes) const
    {
        testsupport::WriteFileBytes(Host(devicePath), bytes);
    }

    testsupport::TempDir m_root;
    testsupport::OutputCapture m_log;
};

TEST_F(FSFilesTest, DeleteMoveAndCopy)
{
    Put("\\NAND Flash\\apps\\a.txt", "alpha");
    Put("\\NAND Flash\\apps\\b.txt", "beta");
    EXPECT_TRUE(FSCopyFile("\\NAND Flash\\apps\\a.txt", "\\NAND Flash\\apps\\b.txt")) << "replaces";
    EXPECT_EQ(testsupport::ReadFileBytes(Host("\\NAND Flash\\apps\\b.txt")), "alpha");

    Put("\\NAND Flash\\apps\\c.txt", "gamma");
    EXPECT_FALSE(FSMoveFileNoReplace("\\NAND Flash\\apps\\c.txt", "\\NAND Flash\\apps\\b.txt"));
    EXPECT_EQ(testsupport::ReadFileBytes(Host("\\NAND Flash\\apps\\b.txt")), "alpha");
    // The destination name is free this time and lies on another medium, sys instead of apps. The
    // check that follows tells a move from a copy: the source has to be gone.
    EXPECT_TRUE(FSMoveFileNoReplace("\\NAND Flash\\apps\\c.txt", "\\NAND Flash\\sys\\c.txt"));
    EXPECT_FALSE(FSPathExists("\\NAND Flash\\apps\\c.txt"));
    // The plain move, unlike the one above, replaces an existing destination, so b.txt goes from
    // "alpha" to "gamma".
    EXPECT_TRUE(FSMoveFile("\\NAND Flash\\sys\\c.txt", "\\NAND Flash\\apps\\b.txt"));
    EXPECT_EQ(testsupport::ReadFileBytes(Host("\\NAND Flash\\apps\\b.txt")), "gamma");

    EXPECT_TRUE(FSDeleteFile("\\NAND Flash\\apps\\b.txt"));
    // The file went with the call before. Deleting something that is not there counts as a
    // failure, not as already done.
    EXPECT_FALSE(FSDeleteFile("\\NAND Flash\\apps\\b.txt"));
    EXPECT_FALSE(FSDeleteFile("\\NAND Flash\\apps")) << "not for folders";
    EXPECT_FALSE(FSCopyFile("\\NAND Flash\\apps\\missing", "\\NAND Flash\\apps\\x"));
}

TEST_F(FSFilesTest, ADamagedFileIsSetAsideUnderItsNameWithTheTime)
{
    // Eight digits, six digits, and an optional number for the case that the stamped name is
    // already taken.
    const std::regex stamped(R"(Cut\.xml\.bad-\d{8}-\d{6}(-\d+)?)");
    std::vector<std::string> kept;
    // Two rounds run back to back normally fall into the same second, which is what brings the
    // extra number into play. Without it the second file would take the place of the first.
    for (const char* bytes : {"<cut", "<cut again"}) {
        Put("\\NAND Flash\\apps\\Cut.xml", bytes);
        const std::string moved = FSSetAsideDamagedFile("\\NAND Flash\\apps\\Cut.xml");
        ASSERT_FALSE(moved.empty());
        EXPECT_FALSE(FSPathExists("\\NAND Flash\\apps\\Cut.xml"));
        // The result is a device path. It is mapped to the host first because a POSIX host does
        // not split a path at backslashes, and filename() would return the whole string.
        const std::string name = fs::path(FSHostPath(moved)).filename().string();
        EXPECT_TRUE(std::regex_match(name, stamped)) << name;
        EXPECT_EQ(testsupport::ReadFileBytes(FSHostPath(moved)), bytes);
        kept.push_back(name);
    }
    EXPECT_NE(kept[0], kept[1]) << "a second damaged file in the same second keeps the first";
    // An empty result means nothing was set aside, so callers can tell this case from a new name.
    EXPECT_EQ(FSSetAsideDamagedFile("\\NAND Flash\\apps\\Missing.xml"), "");
}

TEST_F(FSFilesTest, LinksAreNeverFollowed)
{
    fs::create_directories(m_root.Path() / "outside");
    testsupport::WriteFileBytes(m_root.Path() / "outside/secret", "secret");
    fs::create_symlink(m_root.Path() / "outside/secret", Host("\\NAND Flash\\apps\\link"));
    // A link as the source is refused outright. Following it would bring the bytes of a file
    // outside the medium into apps\copy.
    EXPECT_FALSE(FSCopyFile("\\NAND Flash\\apps\\link", "\\NAND Flash\\apps\\copy"));
    EXPECT_FALSE(FSPathExists("\\NAND Flash\\apps\\copy"));

    // Copying onto a link replaces the link; the file it pointed to is untouched.
    Put("\\NAND Flash\\apps\\new", "new");
    EXPECT_TRUE(FSCopyFile("\\NAND Flash\\apps\\new", "\\NAND Flash\\apps\\link"));
    EXPECT_EQ(testsupport::ReadFileBytes(m_root.Path() / "outside/secret"), "secret");

    // Deleting a tree removes a link to a folder without emptying that folder.
    fs::create_directories(Host("\\NAND Flash\\apps\\Tree\\Sub"));
    // The link sits two levels down, so it is met while the delete is descending, not at the path
    // the caller named.
    fs::create_directory_symlink(m_root.Path() / "outside", Host("\\NAND Flash\\apps\\Tree\\Sub\\out"));
    EXPECT_TRUE(FSDeleteDirectoryTree("\\NAND Flash\\apps\\Tree"));
    EXPECT_FALSE(FSPathExists("\\NAND Flash\\apps\\Tree"));
    EXPECT_EQ(testsupport::ReadFileBytes(m_root.Path() / "outside/secret"), "secret");
}

TEST_F(FSFilesTest, PatternsSizesAndReadOnly)
{
    // The two logs lie on either side of a multiple of 32768: 65536 bytes fill two units exactly,
    // 65537 need a third. The differing case of the extensions serves the pattern checks below.
    Put("\\NAND Flash\\sys\\Logs\\b.LOG", std::string(65537, 'x'));
    Put("\\NAND Flash\\sys\\Logs\\a.log", std::string(65536, 'x'));
    Put("\\NAND Flash\\sys\\Logs\\Sub\\c.txt", "1");
    EXPECT_TRUE(FSPathExists("\\NAND Flash\\sys\\Logs\\*.log"));
    // Patterns ignore case, and the question mark takes one character, so both a.log and b.LOG
    // fit.
    EXPECT_TRUE(FSPathExists("\\NAND Flash\\sys\\Logs\\?.LOG"));
    EXPECT_FALSE(FSPathExists("\\NAND Flash\\sys\\Logs\\*.bin"));
    EXPECT_TRUE(FSPathExists("\\NAND Flash\\sys\\Logs"));
    // Both logs match the pattern. The size is that of a.log, which comes first by name, and not a
    // sum.
    EXPECT_EQ(FSGetFileSize("\\NAND Flash\\sys\\Logs\\*.log"), 65536) << "first match in name order";
    EXPECT_EQ(FSGetFileSize("\\NAND Flash\\sys\\Logs\\b.LOG"), 65537);
    // A missing file gives -1, since 0 is a valid size.
    EXPECT_EQ(FSGetFileSize("\\NAND Flash\\sys\\Logs\\none"), -1);
    EXPECT_EQ(FSAllocatedSize(65536), 65536u);
    // Sizes round up to multiples of 32768: 65537 bytes take three units, 3 * 32768 = 98304, while
    // 65536 stays as it is and 0 takes none.
    EXPECT_EQ(FSAllocatedSize(65537), 98304u);
    EXPECT_EQ(FSAllocatedSize(0), 0u);
    // Each file is rounded up by itself before adding, and sub-folders count: a.log gives 65536,
    // b.LOG 98304 and the single byte in Sub\c.txt 32768, together 196608.
    EXPECT_EQ(FSGetFolderSize("\\NAND Flash\\sys\\Logs"), 65536u + 98304u + 32768u);

    EXPECT_TRUE(FSSetReadOnly("\\NAND Flash\\sys\\Logs\\a.log", true));
    EXPECT_TRUE(FSIsReadOnly("\\NAND Flash\\sys\\Logs\\a.log"));
    EXPECT_TRUE(FSSetReadOnly("\\NAND Flash\\sys\\Logs\\a.log", false));
    EXPECT_FALSE(FSIsReadOnly("\\NAND Flash\\sys\\Logs\\a.log"));
    EXPECT_FALSE(FSSetReadOnly("\\NAND Flash\\sys\\Logs\\none", true));

    EXPECT_TRUE(FSMatchPattern("Report.CSV", "*.csv"));
    // "*.*" matches a name without a dot too, which a literal reading of the pattern would refuse.
    EXPECT_TRUE(FSMatchPattern("noext", "*.*"));
    EXPECT_TRUE(FSMatchPattern("CD_GDR.BIN", "CD_*.BIN"));
    EXPECT_FALSE(FSMatchPattern("CD_GDR.TMP", "CD_*.BIN"));
    EXPECT_TRUE(FSMatchPattern("abc", "a?c"));
    // A question mark stands for exactly one character, so the two in the middle of "abbc" do not
    // fit.
    EXPECT_FALSE(FSMatchPattern("abbc", "a?c"));
}

TEST_F(FSFilesTest, ParentPath)
{
    struct Case {
        const char* path;
        const char* expected;
    };
    // A trailing separator is dropped before the last part is cut, so "DATA\" yields its parent
    // sys and not DATA. A volume on its own has an empty parent, and a path without any separator
    // leaves the output buffer alone.
    const Case cases[] = {
        {"\\NAND Flash\\sys\\DATA\\x.sdm", "\\NAND Flash\\sys\\DATA"},
        {"\\NAND Flash\\sys\\DATA\\", "\\NAND Flash\\sys"},
        {"a/b", "a"},
        {"\\Hard Disk", ""},
        {"plain", "untouched"},
    };
    for (const auto& c : cases) {
        // The prefilled text separates the two outcomes that could be confused: a buffer set to
        // empty and a buffer not written at all.
        char out[kFSMaxPath] = "untouched";
        FSGetParentPath(out, c.path);
        EXPECT_STREQ(out, c.expected) << c.path;
    }
}

TEST_F(FSFilesTest, CreateDirectoryTreeNeverCreatesAVolume)
{
    // The last argument says whether the path ends in a file name. With false every part becomes a
    // folder; with true, as further down, the last part is left out and only X\Y is made.
    EXPECT_TRUE(FSCreateDirectoryTree("\\NAND Flash\\sys\\DATA\\A\\B", false));
    EXPECT_TRUE(fs::is_directory(Host("\\NAND Flash\\sys\\DATA\\A\\B")));
    EXPECT_TRUE(FSCreateDirectoryTree("\\NAND Flash\\sys\\DATA\\A\\B", false)) << "already there";
    EXPECT_TRUE(FSCreateDirectoryTree("\\NAND Flash\\apps\\X\\Y\\file.txt", true));
    EXPECT_TRUE(fs::is_directory(Host("\\NAND Flash\\apps\\X\\Y")));
    EXPECT_FALSE(fs::exists(Host("\\NAND Flash\\apps\\X\\Y\\file.txt")));

    // No card inserted: its folder is not made up.
    EXPECT_FALSE(FSCreateDirectoryTree("\\Hard Disk\\NRV\\Maps", false));
    EXPECT_FALSE(fs::exists(Host("\\Hard Disk")));

    // The prefix has 17 characters, so the path is 267 long. It must be refused with a message,
    // not cut to a shorter path that would create some other folder.
    std::string tooLong = "\\NAND Flash\\apps\\" + std::string(250, 'a');
    EXPECT_FALSE(FSCreateDirectoryTree(tooLong.c_str(), false));
    EXPECT_NE(m_log.Text().find("Invalid string length"), std::string::npos);

    EXPECT_TRUE(FSCreateDirectory("\\NAND Flash\\apps\\One", false));
    EXPECT_FALSE(FSCreateDirectory("\\NAND Flash\\apps\\Two\\Three", false)) << "one level only";
    // The path that was just refused for its missing parent is created here, Two included.
    EXPECT_TRUE(FSCreateDirectoryPath("\\NAND Flash\\apps\\Two\\Three", true, false));
}

TEST_F(FSFilesTest, RemoveDirectory)
{
    Put("\\NAND Flash\\apps\\T\\a.txt", "a");
    Put("\\NAND Flash\\apps\\T\\S\\b.txt", "b");
    // The read-only file lies one level down, so the removal of the whole tree below has to get
    // past it.
    FSSetReadOnly("\\NAND Flash\\apps\\T\\S\\b.txt", true);
    // With true only an empty folder may go. The content has to survive this call, as the later
    // one with false is meant to remove it.
    EXPECT_FALSE(FSRemoveDirectory("\\NAND Flash\\apps\\T", true)) << "not empty";
    // The message is checked in two pieces, which leaves open the text between the parentheses.
    EXPECT_NE(m_log.Text().find("Remove Directory Failed ("), std::string::npos);
    EXPECT_NE(m_log.Text().find("): \\NAND Flash\\apps\\T\n"), std::string::npos);
    // An empty path is refused before a tree removal can act on whatever it might map to.
    EXPECT_FALSE(FSRemoveDirectory("", false));
    EXPECT_TRUE(FSRemoveDirectory("\\NAND Flash\\apps\\T", false));
    EXPECT_FALSE(FSPathExists("\\NAND Flash\\apps\\T"));
}

// Three files replaced together, the power lost after each step in turn:
// once what was left is settled, the three hold one generation, the new one
// exactly from the commit on.
TEST_F(FSFilesTest, FilesReplacedTogetherStayOneGeneration)
{
    const std::vector<std::string> paths = {"\\NAND Flash\\apps\\set.a", "\\NAND Flash\\apps\\set.b",
                                            "\\NAND Flash\\apps\\set.c"};
    // Every content names both its generation and its own path, so a file from the wrong
    // generation and two files swapped with each other are both noticed.
    auto generation = [&paths](const std::string& tag) {
        std::vector<std::string> contents;
        for (const std::string& path : paths)
            contents.push_back(tag + " of " + path);
        return contents;
    };
    // The members hold pointers into contents and not the bytes, so contents must stay alive and
    // unchanged until the write returns.
    auto write = [&paths](const std::vector<std::string>& contents, const FSSafeWriteHook& hook) {
        std::vector<FSFileSetMember> members;
        for (std::size_t i = 0; i < paths.size(); ++i)
            members.push_back({paths[i], contents[i].data(), contents[i].size()});
        return FSWriteFilesTogether(members, hook);
    };
    auto read = [this, &paths] {
        std::vector<std::string> contents;
        for (const std::string& path : paths)
            contents.push_back(testsupport::ReadFileBytes(Host(path.c_str())));
        return contents;
    };
    const std::vector<std::string> oldFiles = generation("old"), newFiles = generation("new");

    std::vector<FSSafeWriteStep> steps;
    // A full run whose hook only records: returning false lets the write go on. It provides the
    // list of steps that the loop below interrupts one by one.
    ASSERT_EQ(write(oldFiles,
                    [&steps](FSSafeWriteStep step) {
                        steps.push_back(step);
                        return false;
                    }),
              FSSafeWriteResult::Written);
    // Five steps for each of the three files and three for the set as a whole make 18. A step
    // added to the write changes this sum.
    ASSERT_EQ(steps.size(), 3 * 5 + 3u);
    // This is an index from 0, while stop counts calls from 1. If the commit were at index 15,
    // stop 15 would end one step before it and leave the old files, and stop 16 would end at the
    // commit itself and give the new ones.
    const auto commit = std::find(steps.begin(), steps.end(), FSSafeWriteStep::SetCommitted) - steps.begin();
    for (std::size_t stop = 1; stop <= steps.size(); ++stop) {
        SCOPED_TRACE(stop);
        // Puts the old generation back in full, since the round before may have ended with the new
        // one.
        ASSERT_EQ(write(oldFiles, {}), FSSafeWriteResult::Written);
        std::size_t calls = 0;
        // Returning true breaks the write off at that step. The result is Failed even for the last
        // step, when the new files are already due to win.
        EXPECT_EQ(write(newFiles, [&calls, stop](FSSafeWriteStep) { return ++calls == stop; }),
                  FSSafeWriteResult::Failed);
        // Recovery gets the paths alone, as a restarted program would: nothing from the
        // interrupted write is handed over.
        EXPECT_TRUE(FSRecoverFilesTogether(paths));
        EXPECT_EQ(read(), std::ptrdiff_t(stop) > commit ? newFiles : oldFiles);
        // No half of the set may linger under its temporary name once recovery is done.
        for (const std::string& path : paths)
            EXPECT_FALSE(FSPathExists((path + ".new").c_str()));
    }
}

TEST_F(FSFilesTest, InstallContentFillsOnlyWhatIsMissing)
{
    testsupport::TempDir content("kx3content");
    // V_VERSION stands in the content for the version folder; on installing it becomes V_3.4.5, as
    // the path check below shows.
    testsupport::WriteFileBytes(content.Path() / "NAND Flash/sys/V_VERSION/KX3Applications/UnitSystemBase.xml", "<u/>");
    testsupport::WriteFileBytes(content.Path() / "NAND Flash/sys/DATA/StartUp/ComponentSettings.sdm", "default");
    testsupport::WriteFileBytes(content.Path() / "NAND Flash/apps/NRV/x.bin", "x");
    fs::create_symlink("/etc/passwd", content.Path() / "NAND Flash/apps/NRV/link");
    // Already in the data root with other bytes than the shipped file, so the install has to leave
    // it alone.
    Put("\\NAND Flash\\sys\\DATA\\StartUp\\ComponentSettings.sdm", "changed by the user");

    EXPECT_TRUE(FSInstallContent(content.Str().c_str()));
    EXPECT_EQ(testsupport::ReadFileBytes(FSHostPath(FSGetPath(1, 0, "KX3Applications", "UnitSystemBase.xml"))), "<u/>");
    EXPECT_EQ(FSGetPath(1, 0, "KX3Applications", "UnitSystemBase.xml"),
              "\\NAND Flash\\sys\\V_3.4.5\\KX3Applications\\UnitSystemBase.xml");
    EXPECT_EQ(testsupport::ReadFileBytes(Host("\\NAND Flash\\sys\\DATA\\StartUp\\ComponentSettings.sdm")),
              "changed by the user");
    EXPECT_EQ(testsupport::ReadFileBytes(Host("\\NAND Flash\\apps\\NRV\\x.bin")), "x");
    // symlink_status looks at the link itself. A plain exists would follow it and miss a copied
    // link whose target is absent.
    EXPECT_FALSE(fs::exists(fs::symlink_status(Host("\\NAND Flash\\apps\\NRV\\link"))));
    // The content has no Hard Disk folder, and the install must not make that volume up.
    EXPECT_FALSE(fs::exists(Host("\\Hard Disk")));
}

// Content is read in blocks: a file of any length, one that ends on a block's
// edge or beside it among them, is installed and later replaced whole.
TEST_F(FSFilesTest, InstallContentCopiesFilesOfEveryLengthWhole)
{
    // The block is 16384 bytes: one length sits on its edge, one on each side of it. 3 * 16384 + 7
    // ends in a short block, 1 << 20 is exactly 64 blocks, and 0 must still produce a file.
    const std::size_t lengths[] = {0, 1, 16383, 16384, 16385, 3 * 16384 + 7, 1 << 20};
    testsupport::TempDir content("kx3content");
    testsupport::TempDir generated("kx3generated");
    const auto bytesOf = [](std::size_t length, char salt) {
        std::string bytes(length, '\0');
        // The pattern repeats every 251 bytes, which does not divide 16384, so neighbouring blocks
        // differ. A block that is skipped, doubled or misplaced therefore changes the result;
        // equal filler bytes would hide a swap.
        for (std::size_t i = 0; i < length; ++i)
            bytes[i] = static_cast<char>((i * 131 + salt) % 251);
        return bytes;
    };
    const auto name = [](std::size_t length) { return "f" + std::to_string(length) + ".bin"; };
    const auto installed = [&](std::size_t length) {
        return testsupport::ReadFileBytes(Host(("\\NAND Flash\\apps\\NRV\\" + name(length)).c_str()));
    };
    for (std::size_t length : lengths) {
        testsupport::WriteFileBytes(content.Path() / "NAND Flash/apps/NRV" / name(length), bytesOf(length, 1));
        // Same lengths, other bytes: the generated install must notice the change by content, as
        // the size gives no hint.
        testsupport::WriteFileBytes(generated.Path() / "NAND Flash/apps/NRV" / name(length), bytesOf(length, 2));
    }
    EXPECT_TRUE(FSInstallContent(content.Str().c_str()));
    for (std::size_t length : lengths)
        EXPECT_EQ(installed(length), bytesOf(length, 1)) << length;
    EXPECT_TRUE(FSInstallGeneratedContent(generated.Str().c_str()));
    for (std::size_t length : lengths)
        EXPECT_EQ(installed(length), bytesOf(length, 2)) << length;
}

// The program is given the content folder as a user writes it; every
// spelling of one folder installs the same files in the same places.
TEST_F(FSFilesTest, InstallContentTakesTheFolderHoweverItIsNamed)
{
    testsupport::TempDir content("kx3content");
    testsupport::WriteFileBytes(content.Path() / "NAND Flash/sys/V_VERSION/KX3Applications/Units.xml", "<u/>");
    testsupport::WriteFileBytes(content.Path() / "NAND Flash/apps/NRV/x.bin", "x");
    testsupport::TempDir links("kx3links");
    // The content folder may itself be reached through a link, although links found inside it are
    // not installed.
    fs::create_symlink(content.Path(), links.Path() / "content");
    const fs::path name = content.Path().filename();
    const std::string cases[] = {
        content.Str(),
        content.Str() + "/",
        content.Str() + "/./",
        (content.Path() / ".." / name).string(),
        (links.Path() / "content").string(),
        (links.Path() / "content/").string(),
    };
    for (const std::string& folder : cases) {
        SCOPED_TRACE(folder);
        EXPECT_TRUE(FSInstallContent(folder.c_str()));
        const fs::path units = Host("\\NAND Flash\\sys\\V_3.4.5\\KX3Applications\\Units.xml");
        const fs::path bin = Host("\\NAND Flash\\apps\\NRV\\x.bin");
        EXPECT_EQ(testsupport::ReadFileBytes(units), "<u/>");
        EXPECT_EQ(testsupport::ReadFileBytes(bin), "x");
        // Errors go into ec instead of being thrown, so one failing spelling does not end the loop
        // for the rest.
        std::error_code ec;
        // Both files are removed after each round. Otherwise the next spelling would find them in
        // place and pass without installing anything.
        fs::remove(units, ec);
        fs::remove(bin, ec);
        // A folder literally called V_VERSION would mean that the name was not replaced for this
        // spelling.
        EXPECT_FALSE(fs::exists(Host("\\NAND Flash\\sys\\V_VERSION")));
    }
}

// Generated pools follow the build into an existing data root: changed files
// are replaced, equal ones and everything else stay as they are.
TEST_F(FSFilesTest, GeneratedContentReplacesOnlyItsOwnChangedFiles)
{
    testsupport::TempDir generated("kx3generated");
    const char* pool = "NAND Flash/sys/V_VERSION/KX3Applications/Pool.iop";
    const char* same = "NAND Flash/sys/V_VERSION/KX3Applications/Pool.vtp";
    testsupport::WriteFileBytes(generated.Path() / pool, "new pool");
    testsupport::WriteFileBytes(generated.Path() / same, "vt+");
    Put("\\NAND Flash\\sys\\V_3.4.5\\KX3Applications\\Pool.iop", "old pool");
    Put("\\NAND Flash\\sys\\V_3.4.5\\KX3Applications\\Pool.vtp", "vt+");
    Put("\\NAND Flash\\sys\\V_3.4.5\\KX3Applications\\Other.iop", "the user's");
    // The bytes of Pool.vtp are equal before and after either way, so only the time of its last
    // write can show that it was not written again.
    const auto unchanged = fs::last_write_time(Host("\\NAND Flash\\sys\\V_3.4.5\\KX3Applications\\Pool.vtp"));

    EXPECT_TRUE(FSInstallGeneratedContent(generated.Str().c_str()));
    EXPECT_EQ(testsupport::ReadFileBytes(Host("\\NAND Flash\\sys\\V_3.4.5\\KX3Applications\\Pool.iop")), "new pool");
    EXPECT_EQ(fs::last_write_time(Host("\\NAND Flash\\sys\\V_3.4.5\\KX3Applications\\Pool.vtp")), unchanged);
    EXPECT_EQ(testsupport::ReadFileBytes(Host("\\NAND Flash\\sys\\V_3.4.5\\KX3Applications\\Other.iop")),
              "the user's");
    // The replaced pool must not leave a temporary file beside it.
    EXPECT_FALSE(fs::exists(Host("\\NAND Flash\\sys\\V_3.4.5\\KX3Applications\\Pool.iop.tmp")));

}

// What a first start cut short left behind (an empty file, the first part
// of a file) is mended by the next start; the
// settings files, which the program rewrites, are kept as they are.
TEST_F(FSFilesTest, InstallContentMendsCutCopiesAndKeepsSettings)
{
    testsupport::TempDir content("kx3content");
    // Longer than one block of 16384, so the cut copy below ends after the first block and lacks
    // the remaining 5798 bytes.
    const std::string units(22182, 'u');
    testsupport::WriteFileBytes(content.Path() / "NAND Flash/sys/V_VERSION/KX3Applications/UnitSystemBase.xml", units);
    testsupport::WriteFileBytes(content.Path() / "NAND Flash/sys/V_VERSION/KX3Applications/Rep.de.xml", "<r/>");
    testsupport::WriteFileBytes(content.Path() / "NAND Flash/sys/V_VERSION/KX3Applications/Offsets.sdm", "shipped");
    const char* unitsPath = "\\NAND Flash\\sys\\V_3.4.5\\KX3Applications\\UnitSystemBase.xml";
    const char* repPath = "\\NAND Flash\\sys\\V_3.4.5\\KX3Applications\\Rep.de.xml";
    const char* offsetsPath = "\\NAND Flash\\sys\\V_3.4.5\\KX3Applications\\Offsets.sdm";
    Put(unitsPath, units.substr(0, 16384));
    Put(repPath, "");
    // Leaves the empty file without read permission, so mending cannot depend on reading the old
    // copy, and the file put in its place has to be readable again.
    fs::permissions(Host(repPath), fs::perms::owner_write);
    // Differs from the shipped bytes just as a damaged file would. It has to be kept for being a
    // settings file, not for its content.
    Put(offsetsPath, "the program's");

    EXPECT_TRUE(FSInstallContent(content.Str().c_str()));
    EXPECT_EQ(testsupport::ReadFileBytes(Host(unitsPath)), units);
    EXPECT_EQ(testsupport::ReadFileBytes(Host(repPath)), "<r/>");
    EXPECT_EQ(testsupport::ReadFileBytes(Host(offsetsPath)), "the program's");
    EXPECT_FALSE(fs::exists(Host("\\NAND Flash\\sys\\V_3.4.5\\KX3Applications\\UnitSystemBase.xml.tmp")));
    // Mending is an ordinary part of starting and must not be logged as an error.
    EXPECT_EQ(m_log.Text().find("ERROR"), std::string::npos) << m_log.Text();
}

// The program installs the shipped and the generated content at once; the
// data root must come out as when the generated content follows the shipped
// one: a file both hold is the generated one's, the user's own files stay,
// and a changed pool replaces its installed copy.
TEST_F(FSFilesTest, ContentAndGeneratedTogetherGiveWhatTheyGiveOneAfterTheOther)
{
    testsupport::TempDir content("kx3content");
    testsupport::TempDir generated("kx3generated");
    const fs::path versioned = "NAND Flash/sys/V_VERSION/KX3Applications";
    // Twenty files on each side give the two installs a stretch of work in which they can overlap.
    for (int i = 0; i < 20; ++i) {
        testsupport::WriteFileBytes(content.Path() / versioned / ("Shipped" + std::to_string(i) + ".xml"), "s");
        testsupport::WriteFileBytes(generated.Path() / versioned / ("Pool" + std::to_string(i) + ".iop"), "p");
    }
    testsupport::WriteFileBytes(content.Path() / versioned / "Both.iop", "shipped copy");
    testsupport::WriteFileBytes(generated.Path() / versioned / "Both.iop", "generated copy");
    testsupport::WriteFileBytes(content.Path() / "NAND Flash/sys/DATA/StartUp/ComponentSettings.sdm", "default");
    testsupport::WriteFileBytes(content.Path() / versioned / "Link.vtp", "shipped");
    // The generated side offers only a link under this name. Links are not installed, so the
    // shipped Link.vtp must win here, in contrast to Both.iop.
    fs::create_symlink("/etc/passwd", generated.Path() / versioned / "Link.vtp");
    // Runs once for each data root, so the two ways of installing start from the same files: a
    // settings file to keep and an old pool to replace.
    const auto prepare = [&] {
        Put("\\NAND Flash\\sys\\DATA\\StartUp\\ComponentSettings.sdm", "the user's");
        Put("\\NAND Flash\\sys\\V_3.4.5\\KX3Applications\\Pool3.iop", "old pool");
    };
    // Lists the regular files as pairs of relative path and bytes. The paths are relative because
    // the roots differ, and sorted because the iteration order is unspecified.
    const auto tree = [](const fs::path& root) {
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file())
                files.emplace_back(entry.path().lexically_relative(root).string(),
                                   testsupport::ReadFileBytes(entry.path()));
        std::sort(files.begin(), files.end());
        return files;
    };

    prepare();
    EXPECT_TRUE(FSInstallContent(content.Str().c_str()));
    EXPECT_TRUE(FSInstallGeneratedContent(generated.Str().c_str()));
    const auto oneAfterTheOther = tree(m_root.Path());

    testsupport::TempDir together("kx3together");
    // From here on Put and Host work in the new root, since both go through the library's mapping.
    FSSetDataRoot(together.Str());
    prepare();
    EXPECT_TRUE(FSInstallContentAndGenerated(content.Str().c_str(), generated.Str().c_str()));
    EXPECT_EQ(tree(together.Path()), oneAfterTheOther);
    EXPECT_EQ(testsupport::ReadFileBytes(Host("\\NAND Flash\\sys\\V_3.4.5\\KX3Applications\\Both.iop")),
              "generated copy");
    EXPECT_EQ(testsupport::ReadFileBytes(Host("\\NAND Flash\\sys\\V_3.4.5\\KX3Applications\\Pool3.iop")), "p");
    EXPECT_EQ(testsupport::ReadFileBytes(Host("\\NAND Flash\\sys\\V_3.4.5\\KX3Applications\\Link.vtp")),
              "shipped");
    EXPECT_EQ(m_log.Text().find("ERROR"), std::string::npos) << m_log.Text();

    // Either folder alone installs as its own install does.
    testsupport::TempDir alone("kx3alone");
    FSSetDataRoot(alone.Str());
    // A null folder is left out and is no error.
    EXPECT_TRUE(FSInstallContentAndGenerated(nullptr, generated.Str().c_str()));
    EXPECT_EQ(testsupport::ReadFileBytes(Host("\\NAND Flash\\sys\\V_3.4.5\\KX3Applications\\Both.iop")),
              "generated copy");
    // This file comes from the shipped content alone, so it has to be absent until the second call
    // installs that side.
    EXPECT_FALSE(fs::exists(Host("\\NAND Flash\\sys\\DATA\\StartUp\\ComponentSettings.sdm")));
    EXPECT_TRUE(FSInstallContentAndGenerated(content.Str().c_str(), nullptr));
    EXPECT_EQ(testsupport::ReadFileBytes(Host("\\NAND Flash\\sys\\DATA\\StartUp\\ComponentSettings.sdm")),
              "default");
    // Points the library back at the fixture's root before the two local folders are destroyed.
    FSSetDataRoot(m_root.Str());
}

}  // namespace
