#include "InstallLayout/InstallLayout.hpp"

#include <filesystem>
#include <gtest/gtest.h>

#include "TestSupport/TempDir.hpp"

namespace fs = std::filesystem;

TEST(InstallLayout, ThePrefixIsTheFolderAboveTheExecutablesFolder)
{
    struct Case {
        const char* executable;
        const char* prefix;
    };
    const Case cases[] = {
        {"/usr/bin/cabshell", "/usr"},
        {"/opt/kx3/bin/shellbridge", "/opt/kx3"},
        {"/usr/local/bin/../bin/cabshell", "/usr/local"},
        {"/bin/cabshell", "/"},
        // Without a folder above the executable's there is no prefix.
        {"/cabshell", ""},
        {"cabshell", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.executable);
        EXPECT_EQ(InstallPrefixOf(c.executable), c.prefix);
    }
}

TEST(InstallLayout, TheRunningProgramsPrefixHoldsItsOwnFolder)
{
    const fs::path self = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(fs::path(InstallPrefixOfThisProgram()), self.parent_path().parent_path());
}

TEST(InstallLayout, AnInstalledPathIsGivenOnlyWhereItExists)
{
    testsupport::TempDir prefix("installlayout");
    fs::create_directories(prefix.Path() / kInstalledContentFolder);
    testsupport::WriteFileBytes(prefix.Path() / kInstalledShellbridgeLibrary, "library");

    EXPECT_EQ(InstalledPath(prefix.Str(), kInstalledContentFolder), (prefix.Path() / kInstalledContentFolder).string());
    EXPECT_EQ(InstalledPath(prefix.Str(), kInstalledShellbridgeLibrary),
              (prefix.Path() / kInstalledShellbridgeLibrary).string());
    // A build tree has no share/ beside its programs' folders: the caller
    // falls back to the build's own paths.
    EXPECT_EQ(InstalledPath(prefix.Str(), kInstalledGeneratedFolder), "");
    EXPECT_EQ(InstalledPath("", kInstalledContentFolder), "");
}
