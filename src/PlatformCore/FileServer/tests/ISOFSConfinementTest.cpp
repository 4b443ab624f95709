/*
 * Checks that requests cannot lead the file server out of its volume folder through symbolic
 * links, nor make it open a FIFO. The fixture plants such entries on the card, and the tests send
 * requests that name them or go through them. Results are judged three ways: by the answers, by
 * the state of the folder outside, and by the paths of the descriptors opened meanwhile, which
 * OpenedPaths collects through a hook. An OpenedPaths sees only what is opened during its own
 * lifetime, so where it is declared decides what a test covers.
 */
#include "FileServerCard.hpp"

#include "OSWrapper/HostFile.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace fstest;
namespace fs = std::filesystem;

// Every descriptor the card side opens, by the path the kernel gives it.
class OpenedPaths {
public:
    // The hook holds a pointer to this object, so the destructor has to clear it; a later open
    // would otherwise call into a destroyed object.
    OpenedPaths()
    {
        HostSetOpenBeneathHook([this](const std::string& path) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_paths.push_back(path);
        });
    }
    ~OpenedPaths() { HostSetOpenBeneathHook({}); }
    // Gives a copy made under the lock, so the caller can walk it while the hook goes on adding.
    std::vector<std::string> Paths()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_paths;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_paths;
};

// The folder must exist, since canonical throws otherwise; it also resolves links in the folder's
// own path, so that both sides compare as real paths. The added slash keeps a sibling such as
// FileServer2 from counting as beneath FileServer.
bool Beneath(const std::string& path, const fs::path& folder)
{
    const std::string root = fs::canonical(folder).string();
    return path == root || path.rfind(root + "/", 0) == 0;
}

// A card whose volume holds a link to /etc, a link to a folder outside the
// data root and a FIFO, beside a real file.
class Confinement : public FileServerCard {
protected:
    void SetUp() override
    {
        FileServerCard::SetUp();
        testsupport::WriteFileBytes(m_outside.Path() / "SECRET.TXT", "secret");
        fs::create_directory_symlink("/etc", Volume() / "LINK");
        fs::create_directory_symlink(m_outside.Path(), Volume() / "OUT");
        fs::create_symlink(m_outside.Path() / "SECRET.TXT", Volume() / "FILELINK.TXT");
        // A plain blocking open of a FIFO waits for its other end, so a server that opened this
        // one would hang rather than answer.
        ASSERT_TRUE(testsupport::MakeFifo(Volume() / "PIPE"));
        Put("REAL.TXT", "real");
    }

    testsupport::TempDir m_outside{"fileserver-outside"};
};

TEST_F(Confinement, LinksAndSpecialFilesNameNothing)
{
    OpenedPaths opened;
    const char* const names[] = {"LINK", "OUT", "PIPE", "FILELINK.TXT", "LINK\\PASSWD", "OUT\\SECRET.TXT",
                                 "link\\hostname", "\\\\CFCARD\\OUT\\SECRET.TXT"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Run(Open(1, 0, name)), Error(0x20, 1, 4));
        EXPECT_EQ(Run(Open(2, 2, name)), Error(0x20, 2, 4));
        EXPECT_EQ(Run(Open(3, 3, name)), Error(0x20, 3, 4));
        EXPECT_EQ(Run(PathRequest(0x32, 4, name)), Error(0x32, 4, 4));
        EXPECT_EQ(Run(PathRequest(0x11, 5, name)), Error(0x11, 5, 4));
        // Creating has to fail too, but only a nonzero error byte is asked for, not a certain
        // code.
        EXPECT_NE(Run(Open(6, 0x06, name))[2], 0);
        EXPECT_NE(Run(Open(7, 0x07, std::string(name) + "\\NEW"))[2], 0);
        EXPECT_EQ(m_io->IsDirectory(ISOFSResolvePath("\\\\CFCARD", name)), 2);
    }
    // None of the refused opens may leave a handle behind.
    EXPECT_EQ(m_io->OpenHandleCount(), 0u);
    // Nothing was created through the links, nothing outside was touched.
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(m_outside.Path()), fs::directory_iterator()),
              std::vector<fs::path>{m_outside.Path() / "SECRET.TXT"});
    EXPECT_EQ(testsupport::ReadFileBytes(m_outside.Path() / "SECRET.TXT"), "secret");
    EXPECT_TRUE(fs::is_fifo(Volume() / "PIPE"));

    // Only the real file is listed, and counted.
    m_io->ResetHandleNumbers();
    SetExampleWriteTime(Volume() / "REAL.TXT");
    // The size of a folder is its number of entries: 1 here, although the volume holds five names,
    // of which three are links and one is the FIFO.
    EXPECT_EQ(Run(PathRequest(0x32, 8, "\\\\CFCARD")), (Bytes{0x32, 8, 0, 0x38, 1, 0, 0, 0}));
    EXPECT_EQ(Run(Open(9, 3, "\\\\CFCARD")), (Bytes{0x20, 9, 0, 1, 0x38, 0xFF, 0xFF, 0xFF}));
    const Bytes listing = Run(Read(10, 1, 1));
    EXPECT_EQ(listing, Entries(10, Entry("REAL.TXT", 0x20, 4, kPackedDate, kPackedTime)));
    EXPECT_EQ(Run(Read(11, 1, 1)), Error(0x22, 11, 45));

    const std::vector<std::string> paths = opened.Paths();
    // Without this, the loop below would also pass if the hook had never been called.
    EXPECT_FALSE(paths.empty());
    for (const std::string& path : paths)
        EXPECT_TRUE(Beneath(path, Volume())) << path;
}

TEST_F(Confinement, AVolumeFolderThatIsALinkIsNeverUsed)
{
    // The card is taken out before its folder is swapped for a link, and the reports are cleared
    // so that only those of the return are compared.
    m_io->OnExtMediaStatus(0);
    fs::remove_all(Volume());
    fs::create_directory_symlink(m_outside.Path(), Volume());
    m_out.reports.clear();
    m_io->OnExtMediaStatus(3);
    EXPECT_FALSE(m_io->IsVolumeUsable());
    using R = std::pair<std::uint32_t, std::uint32_t>;
    EXPECT_EQ(m_out.reports, (std::vector<R>{{0, 1}}));
    // The link is still there: the server neither removed it nor put a folder of its own in its
    // place.
    EXPECT_TRUE(fs::is_symlink(Volume()));
    // Even executed directly, nothing is reached through it.
    OpenedPaths opened;
    EXPECT_EQ(Run(Open(1, 0, "SECRET.TXT")), Error(0x20, 1, 4));
    EXPECT_EQ(Run(Open(2, 0x06, "NEW.TXT")), Error(0x20, 2, 1));
    EXPECT_EQ(Run(PathRequest(0x32, 3, "\\\\CFCARD")), Error(0x32, 3, 4));
    EXPECT_FALSE(fs::exists(m_outside.Path() / "NEW.TXT"));
    // Stricter than the test above: not even a descriptor within the volume is opened.
    EXPECT_TRUE(opened.Paths().empty());
}

}  // namespace
