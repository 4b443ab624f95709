/*
 * Checks how a device path is put together from a medium, a kind, a folder and a file, how it maps
 * to a host path under the data root, and which parts are refused. Medium 0 is apps, 1 is sys and
 * 2 is the Hard Disk; kind 0 leads to the version folder, 1 to the shared data, 2 to the vehicle's
 * folder and 3 to the top of the medium. Version and vehicle folder are library state that
 * FSInitialize fills in, and the tests use FSSetDataRoot to begin a new run. The later tests try
 * links, parent steps and drive letters.
 */
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystem/FSVehicleFolder.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/TempDir.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class FSPathsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSSetDataRoot(m_root.Str());
        FSSetVersionNumbers(2, 13, 1023);
    }

    // Works before FSInitialize, because kind 1 needs neither the version folder nor the vehicle
    // folder. That matters: the file must exist before FSInitialize(true) reads it.
    void WriteVehicleInfo(const std::string& text)
    {
        testsupport::WriteFileBytes(FSHostPath(FSGetPath(1, 1, "PlatformVT", "VehicleInfo.sdm")), text);
    }

    testsupport::TempDir m_root;
    testsupport::OutputCapture m_log;
};

TEST_F(FSPathsTest, EveryMediumAndKind)
{
    // The kind 2 rows need a vehicle folder. 31 exceeds both strings, yet they come out unpadded,
    // so the numbers are upper limits and not exact lengths.
    ASSERT_TRUE(FSSetVehicleFolder("Tractor", 31, "0A1B", 31));
    FSInitialize(false);
    struct Case {
        std::int32_t medium, kind;
        const char* folder;
        const char* file;
        const char* expected;
    };
    // Null and empty differ for the folder: with kind 3 an empty one means the top of the medium,
    // a null one is refused. For the file both mean the folder itself. Kind 2 ignores the folder
    // argument.
    const Case cases[] = {
        {1, 0, "KX3Applications", "GlobalSettings.sdm", "\\NAND Flash\\sys\\V_2.13.1023\\KX3Applications\\GlobalSettings.sdm"},
        {0, 0, "Sounds", "Beep.wav", "\\NAND Flash\\apps\\V_2.13.1023\\Sounds\\Beep.wav"},
        {2, 0, "Update", nullptr, "\\Hard Disk\\V_2.13.1023\\Update"},
        {1, 1, "PlatformVT", "PlatformVT.sdm", "\\NAND Flash\\sys\\DATA\\PlatformVT\\PlatformVT.sdm"},
        {0, 1, "StoredMaps", nullptr, "\\NAND Flash\\apps\\NRV\\StoredMaps"},
        {2, 1, "StoredMaps", "", "\\Hard Disk\\NRV\\StoredMaps"},
        {1, 2, "ignored", "PerformanceData.sdm", "\\NAND Flash\\sys\\DATA\\Tractor\\0A1B\\PerformanceData.sdm"},
        {0, 2, nullptr, "X.bin", "\\NAND Flash\\apps\\NRV\\Tractor\\0A1B\\X.bin"},
        {2, 2, nullptr, nullptr, "\\Hard Disk\\NRV\\Tractor\\0A1B"},
        {2, 3, "", "ManifestFile.sdm", "\\Hard Disk\\ManifestFile.sdm"},
        {1, 3, "Temp", "a.txt", "\\NAND Flash\\sys\\Temp\\a.txt"},
        {0, 3, "DebugFiles", nullptr, "\\NAND Flash\\apps\\DebugFiles"},
        // A required folder that is absent, an unknown medium or kind: empty.
        {2, 3, nullptr, "ManifestFile.sdm", ""},
        {1, 0, nullptr, "x", ""},
        {0, 1, nullptr, "x", ""},
        {3, 1, "PlatformVT", "x", ""},
        {-1, 3, "a", "b", ""},
        {1, 4, "a", "b", ""},
    };
    for (const auto& c : cases) {
        // The prefilled text shows that a refused path clears the buffer and does not leave old
        // content for the caller to use. The return value is then 0, otherwise the length without
        // the terminator.
        char out[kFSMaxPath] = "garbage";
        int n = FSGetPath(c.medium, c.kind, c.folder, c.file, out, sizeof out);
        EXPECT_STREQ(out, c.expected) << c.medium << "/" << c.kind;
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected))) << c.medium << "/" << c.kind;
    }
}

TEST_F(FSPathsTest, VersionFolderRule)
{
    struct Case {
        std::uint32_t major, minor, build;
        const char* folder;
    };
    // Version 0.1 drops its build number; 0.2 and 1.1 keep theirs, so neither a major of 0 nor a
    // minor of 1 is enough by itself.
    const Case cases[] = {
        {2, 13, 1023, "V_2.13.1023"}, {0, 1, 77, "V_0.1"}, {0, 2, 77, "V_0.2.77"}, {1, 1, 5, "V_1.1.5"},
    };
    char name[32];
    EXPECT_EQ(FSGetVersionFolderName(name, sizeof name), 0u) << "nothing before FSInitialize";
    for (const auto& c : cases) {
        FSSetVersionNumbers(c.major, c.minor, c.build);
        // New numbers show in the folder name once it is built again.
        FSBuildVersionFolderName();
        EXPECT_EQ(FSGetVersionFolderName(name, sizeof name), std::strlen(c.folder));
        EXPECT_STREQ(name, c.folder);
        std::string expected = std::string("\\NAND Flash\\sys\\") + c.folder + "\\KX3Applications\\a.xml";
        EXPECT_EQ(FSGetPath(1, 0, "KX3Applications", "a.xml"), expected);
    }
    // Four bytes hold three characters and the terminator, so "V_1.1.5" from the last round is cut
    // to "V_1" and 3 is returned. FSGetPath, in contrast, gives nothing when the space is short.
    EXPECT_EQ(FSGetVersionFolderName(name, 4), 3u);
    EXPECT_STREQ(name, "V_1");
}

TEST_F(FSPathsTest, DestinationLimits)
{
    FSInitialize(false);
    const std::string full = "\\NAND Flash\\sys\\DATA\\PlatformVT\\PlatformVT.sdm";
    std::vector<char> out(full.size() + 8);
    // The skipped component is charged too, so the path needs two spare bytes.
    EXPECT_EQ(FSGetPath(1, 1, "PlatformVT", "PlatformVT.sdm", out.data(), full.size()), 0);
    EXPECT_STREQ(out.data(), "");
    EXPECT_EQ(FSGetPath(1, 1, "PlatformVT", "PlatformVT.sdm", out.data(), full.size() + 2),
              static_cast<int>(full.size()));
    EXPECT_EQ(out.data(), full);

    char root[32];
    EXPECT_EQ(FSGetMediaRootPath(3, root, sizeof root, false), -1);
    EXPECT_EQ(FSGetMediaRootPath(1, root, 0, false), -1);
    EXPECT_EQ(FSGetMediaRootPath(2, root, 10, false), -1) << "\\Hard Disk needs 11 bytes";
    EXPECT_EQ(FSGetMediaRootPath(2, root, 11, false), 10);
    // "\NAND Flash\sys" has 15 characters and "\V_2.13.1023" another 12, which makes 27.
    EXPECT_EQ(FSGetMediaRootPath(1, root, sizeof root, true), 27);
    EXPECT_STREQ(root, "\\NAND Flash\\sys\\V_2.13.1023");

    char joined[64] = "\\Hard Disk";
    // The empty part is skipped without a doubled separator: 10 characters for the volume, 4 for
    // "\NRV" and 6 for "\f.txt" give 20.
    EXPECT_EQ(FSJoinPath(joined, sizeof joined, "NRV", "", "f.txt"), 20);
    EXPECT_STREQ(joined, "\\Hard Disk\\NRV\\f.txt");
    char slashes[] = "a/b/c";
    FSToBackslashes(slashes);
    EXPECT_STREQ(slashes, "a\\b\\c");
}

TEST_F(FSPathsTest, HostMappingIsUnderTheDataRoot)
{
    EXPECT_EQ(FSHostPath("\\NAND Flash\\sys\\DATA\\x.sdm"), m_root.Str() + "/NAND Flash/sys/DATA/x.sdm");
    EXPECT_EQ(FSHostPath("\\Hard Disk"), m_root.Str() + "/Hard Disk");
    EXPECT_EQ(FSHostPath("/tmp/a\\b"), "/tmp/a/b") << "host paths stay where they are";
    // A parent step makes the whole result empty, while two dots within a name, as in a..b below,
    // are ordinary characters.
    EXPECT_EQ(FSHostPath("\\NAND Flash\\sys\\..\\..\\..\\etc\\passwd"), "");
    EXPECT_EQ(FSHostPath("\\NAND Flash\\sys\\a..b"), m_root.Str() + "/NAND Flash/sys/a..b");
}

TEST_F(FSPathsTest, VehicleFolderFromVehicleInfo)
{
    // The sample mixes a trailing remark, spaces around the equals sign and quoted values, which
    // the reader has to cope with.
    WriteVehicleInfo("[Vehicle]\r\nVehicleSystem=\"Combine\" // kind\r\nGUID = \"4F2A-77\"\r\n");
    EXPECT_TRUE(FSInitialize(true));
    EXPECT_TRUE(FSIsInitialized());
    EXPECT_FALSE(FSInitialize(true)) << "runs once";
    EXPECT_EQ(FSGetPath(1, 2, nullptr, "P.sdm"), "\\NAND Flash\\sys\\DATA\\Combine\\4F2A-77\\P.sdm");
    EXPECT_FALSE(FSSetVehicleFolder("Other", 5, "1", 1)) << "the vehicle path is set once per run";
    FSResetInitialization();
    EXPECT_FALSE(FSIsInitialized());
}

TEST_F(FSPathsTest, InitializeWithoutVehicleLogs)
{
    // False reports the missing vehicle only. The library counts as initialized all the same, and
    // the version folder is in place: "V_2.13.1023" has 11 characters.
    EXPECT_FALSE(FSInitialize(false));
    EXPECT_TRUE(FSIsInitialized());
    EXPECT_NE(m_log.Text().find("*** Target File System not fully initialized ***\n"), std::string::npos);
    char name[32];
    EXPECT_EQ(FSGetVersionFolderName(name, sizeof name), 11u);
}

TEST_F(FSPathsTest, HostileVehicleValuesAreRefused)
{
    const char* hostile[] = {"..", "a\\..\\..", "../x", "C:", "a/b", "..."};
    for (const char* value : hostile) {
        // Begins a new run for each value. Without it FSInitialize would return false merely for
        // having run before, and the check would prove nothing.
        FSSetDataRoot(m_root.Str());
        std::string text = "[Vehicle]\r\nVehicleSystem=\"" + std::string(value) + "\"\r\nGUID=\"g\"\r\n";
        // Escape backslashes for the file format.
        std::string escaped;
        for (char c : text)
            escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
        WriteVehicleInfo(escaped);
        // Drops the messages of earlier rounds, so the one found below belongs to this value.
        m_log.Clear();
        EXPECT_FALSE(FSInitialize(true)) << value;
        // With the vehicle refused, kind 2 falls back to the data folder itself and no part of the
        // bad value enters the path.
        EXPECT_EQ(FSGetPath(1, 2, nullptr, "P.sdm"), "\\NAND Flash\\sys\\DATA\\P.sdm") << value;
        EXPECT_NE(m_log.Text().find("VehicleSystem"), std::string::npos) << value;
        EXPECT_FALSE(FSSetVehicleFolder(value, 31, "g", 1)) << value;
    }
}

TEST_F(FSPathsTest, SetVehicleFolderStoresItForTheNextStart)
{
    ASSERT_TRUE(FSSetVehicleFolder("Sprayer", 7, "ABCDEF", 6));
    FSSetDataRoot(m_root.Str());  // next run
    // The vehicle now has to come from what FSSetVehicleFolder stored, as the new run was given no
    // values.
    EXPECT_TRUE(FSInitialize(true));
    EXPECT_EQ(FSGetPath(0, 2, nullptr, nullptr), "\\NAND Flash\\apps\\NRV\\Sprayer\\ABCDEF");
}

TEST_F(FSPathsTest, HostilePathPartsAreRefused)
{
    FSInitialize(false);
    fs::create_directories(m_root.Path() / "NAND Flash/sys/DATA/Maps");
    fs::create_directories(m_root.Path() / "outside");
    testsupport::WriteFileBytes(m_root.Path() / "outside/secret.txt", "x");
    fs::create_symlink(m_root.Path() / "outside", m_root.Path() / "NAND Flash/sys/DATA/LinkOut");
    // This link ends within sys, the medium it lies on, so it is accepted, unlike LinkOut and
    // ToApps.
    fs::create_symlink(m_root.Path() / "NAND Flash/sys/DATA/Maps", m_root.Path() / "NAND Flash/sys/DATA/LinkIn");
    // A link from one medium into another leaves the medium as well.
    fs::create_directories(m_root.Path() / "NAND Flash/apps");
    fs::create_symlink(m_root.Path() / "NAND Flash/apps", m_root.Path() / "NAND Flash/sys/DATA/ToApps");

    struct Case {
        const char* folder;
        const char* file;
        bool subFolders;
        bool accepted;
    };
    const Case cases[] = {
        {"Maps", "a.sdm", false, true},
        {"LinkIn", "a.sdm", false, true},
        {"Maps\\Field 1", "a.sdm", true, true},
        {"..", "a.sdm", false, false},
        {"Maps", "..", false, false},
        {"a/../../b", "x", true, false},
        {"a\\..\\..\\b", "x", true, false},
        {"Maps", "..\\..\\..\\x", false, false},
        {"/etc", "passwd", true, false},
        {"\\etc", "passwd", true, false},
        {"C:\\Windows", "x", true, false},
        {"C:", "x", false, false},
        {"Maps", "a:b", false, false},
        {"Maps\\Sub", "x", false, false},  // a separator where a name is expected
        {"LinkOut", "secret.txt", false, false},
        {"ToApps", "x", false, false},
        {"Maps", "line\nbreak", false, false},
    };
    for (const auto& c : cases) {
        char out[kFSMaxPath] = "garbage";
        m_log.Clear();
        // The last argument permits separators in the folder: "Maps\Field 1" passes with it,
        // "Maps\Sub" fails without it. Parent steps, absolute paths and drive letters fail even
        // when it is set.
        int n = FSGetSafePath(1, 1, c.folder, c.file, out, sizeof out, c.subFolders);
        EXPECT_EQ(n > 0, c.accepted) << c.folder << " | " << c.file;
        if (!c.accepted) {
            EXPECT_STREQ(out, "") << c.folder << " | " << c.file;
            EXPECT_NE(m_log.Text().find("ERROR"), std::string::npos) << c.folder << " | " << c.file;
        }
    }
    // FSGetPath itself never builds a way out, whatever the caller.
    EXPECT_EQ(FSGetPath(1, 1, "..\\..", "x"), "");
    EXPECT_EQ(FSGetPath(1, 1, "Maps", "C:\\x"), "");
    // Sub-folders are accepted here without a flag, in contrast to FSGetSafePath.
    EXPECT_EQ(FSGetPath(1, 1, "Maps\\Sub", "x"), "\\NAND Flash\\sys\\DATA\\Maps\\Sub\\x");
    EXPECT_EQ(FSGetPath(1, 1, "\\Maps", "x"), "");
    EXPECT_EQ(FSGetPath(1, 1, "Maps\\..", "x"), "");

    // Neither this file nor the Hard Disk exists, so the check judges where a path leads and does
    // not ask for its presence.
    EXPECT_TRUE(FSCheckDevicePath("\\NAND Flash\\sys\\DATA\\Maps\\x", "test"));
    EXPECT_TRUE(FSCheckDevicePath("\\Hard Disk", "test"));
    EXPECT_FALSE(FSCheckDevicePath("\\NAND Flash\\sys\\..\\apps\\x", "test"));
    EXPECT_FALSE(FSCheckDevicePath("\\NAND Flash\\sys\\DATA\\LinkOut\\secret.txt", "test"));
    EXPECT_FALSE(FSCheckDevicePath("\\Other\\x", "test"));
    EXPECT_FALSE(FSCheckDevicePath("/etc/passwd", "test"));
    EXPECT_FALSE(FSCheckDevicePath("\\NAND Flash\\sys\\", "test"));
    EXPECT_EQ(FSMediumOfPath("\\NAND Flash\\apps\\x"), 0);
    // A medium's root has to end at a separator or at the end of the path, so a longer name that
    // merely begins with it is no match.
    EXPECT_EQ(FSMediumOfPath("\\NAND Flash\\appsX"), -1);

    // Settings files are opened through the same checks.
    testsupport::WriteFileBytes(m_root.Path() / "outside/Evil.sdm", "[A]\r\nk=1\r\n");
    EXPECT_EQ(SDOpenSharedData(1, 1, "LinkOut", "Evil.sdm", 0, 0), nullptr);
    EXPECT_EQ(SDOpenSharedData(1, 1, "..\\..\\..\\outside", "Evil.sdm", 0, 0), nullptr);
    EXPECT_EQ(SDCreateSharedData(1, 1, "LinkOut", "New.sdm", 0), nullptr);
    // The null result alone would not show whether a file had been created through the link before
    // the refusal.
    EXPECT_FALSE(fs::exists(m_root.Path() / "outside/New.sdm"));
}

}  // namespace
