#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "BuildPaths.hpp"
#include "MfgInfo/BuildInfo.hpp"
#include "MfgInfo/MfgInfo.hpp"
#include "Reprogramming/DisplayUpdate.hpp"
#include "OSWrapper/Crc.hpp"
#include "Reprogramming/ManifestFile.hpp"
#include "Reprogramming/RpgCommon.hpp"
#include "TestSupport/OutputCapture.hpp"

#include "UpdateCard.hpp"

namespace {

using namespace rpg_test;
namespace fs = std::filesystem;


// Python's zlib CRC-32 of a file, or -1 without Python.
long long PythonCrc(const fs::path& path)
{
    const std::string command =
        "python3 -c 'import sys, zlib; print(zlib.crc32(open(sys.argv[1], \"rb\").read()))' '" + path.string() + "'";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    long long value = -1;
    if (std::fscanf(pipe, "%lld", &value) != 1)
        value = -1;
    ::pclose(pipe);
    return value;
}

class ManifestTest : public UpdateRoot {};

}  // namespace

// The check value without final inversion, from the table-driven CRC, over a
// file read in blocks, against the bit-by-bit one and Python's zlib.
TEST_F(ManifestTest, TheCrcIsTheStandardOneWithoutFinalInversion)
{
    EXPECT_EQ(Crc32Update("123456789", 9, 0xFFFFFFFFu), 0x340BC6D9u);
    EXPECT_EQ(Crc("123456789"), 0x340BC6D9u);

    std::string bytes;
    for (int n = 0; n < 1000; ++n)
        bytes += static_cast<char>(n * 7 + n / 13);
    Write(Card() / "blob.bin", bytes);
    std::uint32_t crc = 0;
    ASSERT_TRUE(RpgFileCrc("\\Hard Disk\\blob.bin", crc));
    EXPECT_EQ(crc, Crc(bytes));
    const long long python = PythonCrc(Card() / "blob.bin");
    if (python < 0)
        GTEST_SKIP() << "no python3";
    EXPECT_EQ(crc, static_cast<std::uint32_t>(python) ^ 0xFFFFFFFFu);
    EXPECT_FALSE(RpgFileCrc("\\Hard Disk\\missing.bin", crc));
}

// A format-3 manifest with its CRC kept inside passes, and the card's file
// stays byte for byte what it was, also on a card that cannot be written.
TEST_F(ManifestTest, AStoredCrcIsCheckedWithoutWritingTheCard)
{
    Manifest m = MakeCard(2);
    WriteManifest(m);
    const std::string before = testsupport::ReadFileBytes(Card() / "ManifestFile.sdm");
    for (bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only card" : "writable card");
        if (readOnly) {
            fs::permissions(Card() / "ManifestFile.sdm", fs::perms::owner_read);
            fs::permissions(Card(), fs::perms::owner_read | fs::perms::owner_exec);
        }
        ManifestFile manifest;
        EXPECT_EQ(manifest.ReadFromCard(), RPG_OK);
        EXPECT_EQ(manifest.PayloadVersion(), "V_2.2.0");
        EXPECT_EQ(manifest.SystemBundleVersion(), "B_7.3");
        EXPECT_EQ(manifest.BootFile().name, "BOOT\\launcher.lnk");
        EXPECT_EQ(manifest.BootFile().crc, m.bootCrc);
        ASSERT_EQ(manifest.NandFiles().size(), 2u);
        EXPECT_EQ(manifest.NandFiles()[1].name, m.files[1].first);
        EXPECT_EQ(manifest.NandFiles()[1].crc, m.files[1].second);
        EXPECT_EQ(testsupport::ReadFileBytes(Card() / "ManifestFile.sdm"), before);
    }
}

// Read results by table: each failure resets the object.
TEST_F(ManifestTest, ReadResultsFollowTheFormatAndItsCrc)
{
    struct Case {
        const char* what;
        std::uint32_t version;
        std::vector<std::string> manifestKeys;
        const char* crcFile;  // null: none; "right": the right value
        bool spoil;           // one byte changed after the CRC was taken
        std::uint32_t result;
    };
    const Case cases[] = {
        {"format 3, right CRC", 3, {}, nullptr, false, RPG_OK},
        {"format 3, changed after its CRC", 3, {}, nullptr, true, RPG_ERR_CRC},
        {"format 4 with its CRC file", 4, {"IsGUI=1"}, "right", false, RPG_OK},
        {"format 4 without its CRC file", 4, {"IsGUI=1"}, nullptr, false, RPG_ERR_CRC},
        {"format 4 with a wrong CRC file", 4, {"IsGUI=1"}, "0000000001", false, RPG_ERR_CRC},
        {"format 4 not for this path", 4, {"IsGUI=0"}, "right", false, RPG_ERR_NOT_FOR_PATH},
        {"format 5", 5, {}, nullptr, false, RPG_ERR_MALFORMED},
        {"format 0", 0, {}, nullptr, false, RPG_ERR_MALFORMED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Manifest m = MakeCard(1);
        m.version = c.version;
        m.manifestKeys = c.manifestKeys;
        std::string text = m.Text();
        if (c.spoil)
            text.replace(text.find("B_7.3"), 5, "B_7.4");
        Write(Card() / "ManifestFile.sdm", text);
        fs::remove(Card() / "ManifestFile.crc");
        if (c.crcFile != nullptr) {
            char value[16];
            std::snprintf(value, sizeof value, "%010u", Crc(text));
            Write(Card() / "ManifestFile.crc", std::strcmp(c.crcFile, "right") == 0 ? value : c.crcFile);
        }
        ManifestFile manifest;
        EXPECT_EQ(manifest.ReadFromCard(), c.result);
        if (c.result != RPG_OK) {
            EXPECT_EQ(manifest.PayloadVersion(), ManifestFile::kUnset);
            EXPECT_TRUE(manifest.NandFiles().empty());
            EXPECT_EQ(manifest.FormatVersion(), 0u);
        }
    }
    fs::remove(Card() / "ManifestFile.sdm");
    ManifestFile manifest;
    EXPECT_EQ(manifest.ReadFromCard(), RPG_ERR_OPEN);
}

// Names from the card that would leave the card or the new version folder
// make the whole manifest malformed.
TEST_F(ManifestTest, UnsafeNamesAreRefused)
{
    fs::create_directories(root.Path() / "elsewhere");
    fs::create_directories(Card() / "V_2.2.0");
    fs::create_symlink(root.Path() / "elsewhere", Card() / "V_2.2.0" / "Link");
    struct Case {
        const char* what;
        const char* file;  // File1, or null to change another key
        const char* payload;
        const char* bootFile;
    };
    const Case cases[] = {
        {"a parent step", "..\\x", nullptr, nullptr},
        {"an absolute name", "\\Windows\\x", nullptr, nullptr},
        {"a drive", "C:x", nullptr, nullptr},
        {"a step out of the version folder", "V_1.0\\..\\StartUp\\ComponentSettings.sdm", nullptr, nullptr},
        {"a version folder of \"..\"", nullptr, "..", nullptr},
        {"a version that is no folder name", nullptr, "V_2/2", nullptr},
        {"a version too long", nullptr, "V_12345678901234567890123456789", nullptr},
        {"a file outside the version folder", "V_2.3.0\\x.dat", nullptr, nullptr},
        {"the version folder itself", "V_2.2.0", nullptr, nullptr},
        {"an empty part", "V_2.2.0\\\\x.dat", nullptr, nullptr},
        {"a link out of the card", "V_2.2.0\\Link\\x.dat", nullptr, nullptr},
        {"a boot file above the card", nullptr, nullptr, "..\\launcher.lnk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Manifest m = MakeCard(1);
        if (c.file != nullptr)
            m.files[0].first = c.file;
        if (c.payload != nullptr)
            m.payload = c.payload;
        if (c.bootFile != nullptr)
            m.bootFile = c.bootFile;
        WriteManifest(m);
        testsupport::OutputCapture quiet;
        ManifestFile manifest;
        EXPECT_EQ(manifest.ReadFromCard(), RPG_ERR_MALFORMED);
        EXPECT_TRUE(manifest.NandFiles().empty());
    }
    Manifest m = MakeCard(1);
    m.extra = {};
    m.displaySection = true;
    WriteManifest(m);
    ManifestFile manifest;
    EXPECT_EQ(manifest.ReadFromCard(), RPG_OK) << "the same card with safe names";
}

// Numbers, not texts, are compared; the card's version against the running
// version folder's installed manifest.
TEST_F(ManifestTest, VersionsCompareByTheirNumbers)
{
    EXPECT_TRUE(RpgIsVersionNewer("V_2.10.0", "V_2.9.5"));
    EXPECT_FALSE(RpgIsVersionNewer("V_2.1.1", "V_2.1.1"));
    EXPECT_FALSE(RpgIsVersionNewer("V_2.1", "V_2.1.0"));
    EXPECT_TRUE(RpgIsVersionNewer("V_3", "V_2.99.99"));
    EXPECT_FALSE(RpgIsVersionAcceptable("V_2.0.600"));
    EXPECT_TRUE(RpgIsVersionAcceptable("V_2.0.601"));
    EXPECT_TRUE(RpgIsVersionAcceptable("V_2.1.0"));

    for (const auto& [payload, newer] : {std::pair{"V_2.2.0", true}, {"V_2.1.1", false}, {"V_2.1.0", false}}) {
        SCOPED_TRACE(payload);
        WriteManifest(MakeCard(1, payload));
        ManifestFile manifest;
        ASSERT_EQ(manifest.ReadFromCard(), RPG_OK);
        EXPECT_EQ(manifest.IsVersionNewer(), newer);
    }
    fs::remove(Sys() / "V_2.1.1" / "PlatformVI" / "ManifestFile.sdm");
    ManifestFile manifest;
    ASSERT_EQ(manifest.ReadFromCard(), RPG_OK);
    EXPECT_FALSE(manifest.IsVersionNewer()) << "no installed manifest";
}

// The hardware text from the revision bytes, and the range check on it.
TEST_F(ManifestTest, TheHardwareVersionMustLieInTheRange)
{
    EXPECT_EQ(ManifestFile::HardwareText(3, 1), "0xa3");
    EXPECT_EQ(ManifestFile::HardwareText(0, 2), "0xb0");
    EXPECT_EQ(ManifestFile::HardwareText(3, 3), "0xz3");

    WriteManifest(MakeCard(1));
    for (const auto& [board, passes] : {std::pair{1, true}, {3, false}}) {
        SCOPED_TRACE(board);
        MFG_INFO_BLOCK block{};
        ASSERT_EQ(MfgInfoGetBlock(&block), 0u);
        block.cMinorRev = 3;
        block.cMajorRev = static_cast<std::uint8_t>(board);
        ASSERT_EQ(MfgInfoSetBlock(&block), 0u);
        std::uint8_t revision[4] = {};
        ASSERT_EQ(MfgInfoGetHardwareRevision(revision), 0u);
        EXPECT_EQ(revision[2], 3);
        EXPECT_EQ(revision[3], board);
        ManifestFile manifest;
        ASSERT_EQ(manifest.ReadFromCard(), RPG_OK);
        EXPECT_EQ(manifest.CheckHardware(), passes);
    }
    Manifest old = MakeCard(1);
    old.version = 1;
    WriteManifest(old);
    ManifestFile manifest;
    ASSERT_EQ(manifest.ReadFromCard(), RPG_OK);
    EXPECT_FALSE(manifest.CheckHardware()) << "format 1 has no hardware range";
}

// Without the display's version the manifest is valid for controllers only.
TEST_F(ManifestTest, AManifestWithoutADisplayVersionIsValid)
{
    Manifest m = MakeCard(0);
    m.payload.clear();
    WriteManifest(m);
    ManifestFile manifest;
    ASSERT_EQ(manifest.ReadFromCard(), RPG_OK);
    EXPECT_FALSE(manifest.HasDisplayPayload());
    EXPECT_EQ(manifest.MinHardwareVersion(), "000000");
    EXPECT_FALSE(manifest.IsVersionNewer());
}

// The shipped content records the build's own version for both display
// sections, so a card's version is compared with what runs.
TEST_F(ManifestTest, TheShippedInstalledManifestNamesTheBuildsVersion)
{
    FSSetVersionNumbers(GetVersionMajor(), GetVersionMinor(), GetVersionBuild());
    FSBuildVersionFolderName();
    const std::string running = DisplayUpdate::RunningVersion();
    const std::string shipped = testsupport::ReadFileBytes(std::string(NRV_CONTENT_DIR) +
                                                           "/NAND Flash/sys/V_VERSION/PlatformVI/ManifestFile.sdm");
    ASSERT_FALSE(shipped.empty());
    Write(Sys() / running / "PlatformVI" / "ManifestFile.sdm", shipped);
    EXPECT_EQ(ManifestFile::InstalledPayloadVersion(FS_PATH_VERSIONED, ManifestFile::kInstalledFolder), running);
    for (const char* section : {"[KX3B]", "[ZQDA]"})
        EXPECT_NE(shipped.find(std::string(section) + "\r\nPayloadVersion=\"" + running + "\""), std::string::npos)
            << section;
}
