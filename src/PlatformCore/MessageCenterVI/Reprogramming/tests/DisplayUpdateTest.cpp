#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Board/BoardSim.hpp"
#include "MfgInfo/NorFlash.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "Reprogramming/DisplayUpdate.hpp"
#include "Reprogramming/ManifestFile.hpp"
#include "Reprogramming/RpgCommon.hpp"
#include "SystemManager/SysMgrPlatform.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/OutputCapture.hpp"

#include "UpdateCard.hpp"

namespace {

using namespace rpg_test;
namespace fs = std::filesystem;

// Records what the update tells its task; the card may be pulled after a
// given number of copies.
class RecordingHost : public DisplayUpdateHost {
public:
    void SetSessionState(std::uint32_t state, std::uint32_t value) override
    {
        m_state = state;
        states.emplace_back(state, value);
    }
    std::uint32_t SessionState() const override { return m_state; }
    void ReportError(std::uint16_t code) override
    {
        errors.push_back(code);
        m_state = 8;
    }
    void SendProgress(std::uint32_t percent) override
    {
        progress.push_back(percent);
        if (pullAfter > 0 && progress.size() == static_cast<std::size_t>(pullAfter))
            card = false;
    }
    bool CardPresent() const override { return card; }
    bool ControllerUpdatePending() const override { return false; }

    std::vector<std::pair<std::uint32_t, std::uint32_t>> states;
    std::vector<std::uint16_t> errors;
    std::vector<std::uint32_t> progress;
    bool card = true;
    int pullAfter = 0;

private:
    std::uint32_t m_state = 1;
};

std::uint32_t Word(const std::string& config, std::size_t word)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(config.data() + word * 4);
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

class DisplayUpdateTest : public UpdateRoot {
protected:
    void SetUp() override
    {
        UpdateRoot::SetUp();
        // A configuration with known words, word 22 holding 10.
        std::vector<std::uint8_t> sector(NOR_SECTOR_SIZE, 0xFF);
        for (std::size_t n = 0; n < 1740; ++n)
            sector[n] = static_cast<std::uint8_t>(n * 31 + 7);
        for (int b = 0; b < 4; ++b)
            sector[88 + b] = b == 0 ? 10 : 0;
        ASSERT_EQ(norFlashSectorErase(0x1E0000), 0u);
        ASSERT_EQ(norFlashWrite(sector.data(), static_cast<int>(sector.size()), 0x1E0000), 0u);
        configBefore = NorConfig();
    }
    ManifestFile Read(const Manifest& m)
    {
        WriteManifest(m);
        ManifestFile manifest;
        EXPECT_EQ(manifest.ReadFromCard(), RPG_OK);
        return manifest;
    }
    std::vector<std::string> VersionFolders() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Sys()))
            if (entry.is_directory() && entry.path().filename().string().rfind("V_", 0) == 0)
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    RecordingHost host;
    DisplayUpdate update{host};
    std::string configBefore;
};

}  // namespace

// The update page shows the running version's upgrade date: none for a
// version that came without a card install, the install's own date once the
// installed version runs.
TEST_F(DisplayUpdateTest, TheDateAnInstallationWritesIsTheOneTheRunningVersionReports)
{
    EXPECT_EQ(ManifestFile::InstalledUpgradeDate(), "");
    update.InstallFromCard(Read(MakeCard(1)));
    ASSERT_TRUE(host.errors.empty());
    FSSetVersionNumbers(2, 2, 0);
    FSBuildVersionFolderName();
    const DateTime now = DateTime::Now();
    char date[16];
    std::snprintf(date, sizeof date, "%02d-%02d-%d", now.GetLocalDay(), now.GetLocalMonth(), now.GetLocalYear());
    EXPECT_EQ(ManifestFile::InstalledUpgradeDate(), date);
}

// Nine files after one NOR file: 20, 30, ... 100 percent; every file under the
// new folder, the installed manifest with its date, the boot file, the
// pointer and the two words of the boot loader's configuration.
TEST_F(DisplayUpdateTest, AnInstallationCopiesEveryFileAndPointsTheBootChainAtIt)
{
    const Manifest m = MakeCard(9);
    const ManifestFile manifest = Read(m);
    Write(Sys() / "V_1.9.0" / "x.dat", "old version");
    Write(Sys() / "V_1.8.0" / "SafeModeDoNotDelete", "");
    testsupport::OutputCapture output;
    update.InstallFromCard(manifest);

    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(host.progress, (std::vector<std::uint32_t>{20, 30, 40, 50, 60, 70, 80, 90, 100}));
    EXPECT_EQ(host.states, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{3, 0}, {6, 0}}));
    for (const auto& [name, crc] : m.files) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Crc(testsupport::ReadFileBytes(Host(Sys(), name))), crc);
    }
    const std::string installed = testsupport::ReadFileBytes(Sys() / "V_2.2.0" / "PlatformVI" / "ManifestFile.sdm");
    const DateTime now = DateTime::Now();
    char date[16];
    std::snprintf(date, sizeof date, "%02d-%02d-%d", now.GetLocalDay(), now.GetLocalMonth(), now.GetLocalYear());
    EXPECT_NE(installed.find(std::string("UpgradeDate=\"") + date + "\""), std::string::npos) << installed;
    EXPECT_EQ(testsupport::ReadFileBytes(Sys() / "launcher.lnk"), "new boot file");
    EXPECT_EQ(testsupport::ReadFileBytes(Sys() / "V_2.2.0" / "launcher.lnk"), "new boot file");
    EXPECT_FALSE(fs::exists(Sys() / "launcher.lnk.new"));
    EXPECT_EQ(testsupport::ReadFileBytes(root.Path() / "NAND Flash" / "TempReprogrammingFiles" / "SystemFilesPath.txt"),
              "\\NAND Flash\\sys\\V_2.2.0\\SystemFiles");
    EXPECT_EQ(VersionFolders(), (std::vector<std::string>{"V_1.8.0", "V_2.1.1", "V_2.2.0"}))
        << "the old unprotected version went";
    EXPECT_TRUE(output.Contains("RpgTask: Deleting version \\NAND Flash\\sys\\V_1.9.0"));

    const std::string config = NorConfig();
    ASSERT_EQ(config.size(), 1740u);
    EXPECT_EQ(Word(config, 17), 1u);
    EXPECT_EQ(Word(config, 22), 0u);
    for (std::size_t word = 0; word < 435; ++word)
        if (word != 17 && word != 22) {
            EXPECT_EQ(config.substr(word * 4, 4), configBefore.substr(word * 4, 4)) << "word " << word;
        }
    EXPECT_NE(testsupport::HistoryText(RpgHistory()).find("Mini-OS automatic reprogramming flag set"), std::string::npos);
}

// Word 22 is changed only from 10.
TEST_F(DisplayUpdateTest, TheResetWordChangesOnlyFromTen)
{
    for (const std::uint32_t before : {10u, 11u, 0u}) {
        SCOPED_TRACE(before);
        std::vector<std::uint8_t> sector(NOR_SECTOR_SIZE, 0);
        sector[88] = static_cast<std::uint8_t>(before);
        ASSERT_EQ(norFlashSectorErase(0x1E0000), 0u);
        ASSERT_EQ(norFlashWrite(sector.data(), static_cast<int>(sector.size()), 0x1E0000), 0u);
        ASSERT_EQ(DisplayUpdate::SetMiniOSFlag(), RPG_OK);
        EXPECT_EQ(Word(NorConfig(), 22), before == 10 ? 0u : before);
        EXPECT_EQ(Word(NorConfig(), 17), 1u);
    }
    BoardSimFailNorWrites(1);
    EXPECT_EQ(DisplayUpdate::SetMiniOSFlag(), RPG_ERR_NOR);
}

// A file whose CRC differs stops with 44 and takes the new folder away; the
// boot chain stays the running version's.
TEST_F(DisplayUpdateTest, AWrongCrcStopsTheInstallationAndRemovesTheNewFolder)
{
    Manifest m = MakeCard(4);
    m.files[2].second ^= 1;
    const ManifestFile manifest = Read(m);
    Write(Sys() / "V_1.8.0" / "SafeModeDoNotDelete", "");
    update.InstallFromCard(manifest);
    EXPECT_EQ(host.errors, (std::vector<std::uint16_t>{RPG_ERR_CRC}));
    EXPECT_EQ(host.progress, (std::vector<std::uint32_t>{40, 60})) << "one NOR file and four NAND files";
    EXPECT_EQ(VersionFolders(), (std::vector<std::string>{"V_1.8.0", "V_2.1.1"}));
    EXPECT_EQ(testsupport::ReadFileBytes(Sys() / "launcher.lnk"), "running boot file");
    EXPECT_EQ(NorConfig(), configBefore);
    EXPECT_NE(testsupport::HistoryText(RpgHistory()).find("CRC error on file just copied"), std::string::npos);
}

// A boot file that cannot be copied or does not match leaves the active one
// as it was, byte for byte.
TEST_F(DisplayUpdateTest, ABadBootFileLeavesTheActiveOne)
{
    for (const bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "missing" : "wrong CRC");
        Manifest m = MakeCard(2);
        if (missing)
            fs::remove(Host(Card(), m.bootFile));
        else
            m.bootCrc ^= 0x100;
        const ManifestFile manifest = Read(m);
        host.errors.clear();
        update.InstallFromCard(manifest);
        ASSERT_FALSE(host.errors.empty());
        EXPECT_EQ(host.errors.front(), missing ? RPG_ERR_COPY : RPG_ERR_CRC);
        EXPECT_EQ(testsupport::ReadFileBytes(Sys() / "launcher.lnk"), "running boot file");
        EXPECT_FALSE(fs::exists(Sys() / "launcher.lnk.new"));
        EXPECT_EQ(VersionFolders(), (std::vector<std::string>{"V_2.1.1"}));
        EXPECT_EQ(NorConfig(), configBefore);
    }
}

// A version installed from the card can be made the boot version again
// later from the flash alone: it kept its own boot file.
TEST_F(DisplayUpdateTest, AnInstalledVersionCanBeSwitchedBackTo)
{
    update.InstallFromCard(Read(MakeCard(2, "V_2.14.0")));
    ASSERT_TRUE(host.errors.empty());
    // The running version's boot file is the active one again, as after a
    // switch back to it; the card is out.
    Write(Sys() / "launcher.lnk", "running boot file");
    fs::remove_all(Card());
    host.card = false;
    host.states.clear();
    update.SwitchToOnBoard("V_2.14.0");
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(host.states, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{6, 0}}));
    EXPECT_EQ(testsupport::ReadFileBytes(Sys() / "launcher.lnk"), "new boot file");
}

// A failing NOR write after the boot file went in: the running version's own
// boot file comes back.
TEST_F(DisplayUpdateTest, AFailedActivationRestoresTheRunningBootFile)
{
    const ManifestFile manifest = Read(MakeCard(1));
    Write(Sys() / "launcher.lnk", "something else");
    BoardSimFailNorWrites(1);
    update.InstallFromCard(manifest);
    EXPECT_EQ(host.errors, (std::vector<std::uint16_t>{RPG_ERR_NOR}));
    EXPECT_EQ(testsupport::ReadFileBytes(Sys() / "launcher.lnk"), "running boot file");
    EXPECT_EQ(VersionFolders(), (std::vector<std::string>{"V_2.1.1"}));
}

// A pulled card ends the copying at the next file with no report here.
TEST_F(DisplayUpdateTest, APulledCardEndsTheCopying)
{
    const ManifestFile manifest = Read(MakeCard(5));
    host.pullAfter = 2;
    update.InstallFromCard(manifest);
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(host.progress.size(), 2u);
    EXPECT_EQ(host.states.back(), (std::pair<std::uint32_t, std::uint32_t>{3, 0}));
    EXPECT_EQ(testsupport::ReadFileBytes(Sys() / "launcher.lnk"), "running boot file");
    EXPECT_EQ(NorConfig(), configBefore);
}

// Switching copies only the chosen folder's boot file and sets the flag; a
// name that is no version folder is refused.
TEST_F(DisplayUpdateTest, SwitchingToAnOnBoardVersionCopiesOnlyItsBootFile)
{
    Write(Sys() / "V_2.0.900" / "launcher.lnk", "older boot file");
    Write(Sys() / "V_2.0.900" / "Bin" / "app.dat", "app");
    const auto before = fs::last_write_time(Sys() / "V_2.0.900" / "Bin" / "app.dat");
    update.SwitchToOnBoard("V_2.0.900");
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(host.states, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{6, 0}}));
    EXPECT_EQ(testsupport::ReadFileBytes(Sys() / "launcher.lnk"), "older boot file");
    EXPECT_EQ(fs::last_write_time(Sys() / "V_2.0.900" / "Bin" / "app.dat"), before);
    EXPECT_EQ(Word(NorConfig(), 17), 1u);
    EXPECT_EQ(VersionFolders(), (std::vector<std::string>{"V_2.0.900", "V_2.1.1"}));

    for (const char* name : {"..", "V_2.0.900\\..\\..", "V_9.9.9"}) {
        SCOPED_TRACE(name);
        host.errors.clear();
        update.SwitchToOnBoard(name);
        EXPECT_EQ(host.errors, (std::vector<std::uint16_t>{RPG_ERR_COPY}));
        EXPECT_EQ(testsupport::ReadFileBytes(Sys() / "launcher.lnk"), "older boot file");
    }
}
