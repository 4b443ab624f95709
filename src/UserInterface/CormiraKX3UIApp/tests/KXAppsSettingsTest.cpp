/*
 * Checks that the application settings survive between memory and the settings file, with each
 * test on its own temporary data root. Expectations compare the object's getters with the file's
 * raw text and with keys read back through a separate open. Load is the step that creates a
 * missing file; a setter used before it changes only memory. A restart is played by letting one
 * settings object go and loading another from the same root.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "CormiraKX3UIApp/KXAppsSettings.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TestSupport/TempDir.hpp"

namespace {

// Registered during static initialisation, before the tests run; the framework takes ownership of
// the environment, so nothing here deletes it.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);

// The settings through the program's own settings-file reader, on a data
// root of their own.
class AppsSettings : public ::testing::Test {
protected:
    // The path helpers below resolve against this root, so it must be set before a test touches
    // the file.
    void SetUp() override { FSSetDataRoot(root.Str()); }

    std::filesystem::path File() const { return FSHostPath(FSGetPath(1, 0, "KX3Applications", "GlobalSettings.sdm")); }
    std::string Text() const
    {
        std::ifstream in(File());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // A key of "QXAApps" as the reader finds it; -1 when absent.
    long long Stored(const char* key) const
    {
        ScopedSettingsFile file(SDOpenSharedData(1, 0, "KX3Applications", "GlobalSettings.sdm", 0, 0));
        std::uint32_t value = 0;
        // A missing file and a missing key both give -1, which stays distinct from a stored 0.
        if (!file || SDGetValue(file.Get(), "QXAApps", key, SD_TYPE_UNSIGNED, &value, sizeof value) == 0)
            return -1;
        return value;
    }
    void Write(const std::string& text) const
    {
        // An output stream does not create directories, so the parent has to exist first.
        std::filesystem::create_directories(File().parent_path());
        // The temporary stream closes at the end of the statement, so the text is written out
        // before a test calls Load.
        std::ofstream(File()) << text;
    }

    testsupport::TempDir root{"appssettings"};
};

TEST_F(AppsSettings, WithoutAFileLoadCreatesItEmptyAndKeepsTheDefaults)
{
    KXAppsSettings settings;
    settings.Load();
    ASSERT_TRUE(std::filesystem::exists(File()));
    EXPECT_EQ(std::filesystem::file_size(File()), 0u);
    EXPECT_TRUE(settings.GetSelectAFieldState());
    EXPECT_FALSE(settings.GetStandardModeState());
    EXPECT_FALSE(settings.IsAgreementStored());
    EXPECT_FALSE(settings.IsAgreementAccepted());

    settings.SetSelectAFieldState(false);
    EXPECT_FALSE(settings.GetSelectAFieldState());
    EXPECT_NE(Text().find("[QXAApps]"), std::string::npos) << Text();
    EXPECT_EQ(Stored("SelectAFieldState"), 0);
    // Setting one key must not write the other's default along with it.
    EXPECT_EQ(Stored("StandardModeState"), -1);
}

TEST_F(AppsSettings, EachSetterStoresAndWritesZeroOrOne)
{
    KXAppsSettings settings;
    settings.Load();
    // 5 is stored as 1: a nonzero argument counts as on and is not kept as a number.
    settings.SetStandardModeState(5);
    EXPECT_TRUE(settings.GetStandardModeState());
    EXPECT_EQ(Stored("StandardModeState"), 1);
    settings.SetStandardModeState(false);
    EXPECT_EQ(Stored("StandardModeState"), 0);
    settings.SetSelectAFieldState(true);
    EXPECT_EQ(Stored("SelectAFieldState"), 1);
}

TEST_F(AppsSettings, LoadReadsTheThreeKeysAndLeavesOtherOwnersKeys)
{
    // The three values are the opposite of the defaults, so a key that Load ignored would show up
    // in the checks.
    Write("[MapView]\nZoom=7\n[QXAApps]\nSelectAFieldState=0\nStandardModeState=1\nLicenseAccepted=1\n");
    KXAppsSettings settings;
    settings.Load();
    EXPECT_FALSE(settings.GetSelectAFieldState());
    EXPECT_TRUE(settings.GetStandardModeState());
    EXPECT_TRUE(settings.IsAgreementStored());
    EXPECT_TRUE(settings.IsAgreementAccepted());

    settings.SetSelectAFieldState(true);
    // Rewriting one key has to keep the foreign section and the neighbouring keys.
    EXPECT_NE(Text().find("Zoom=7"), std::string::npos) << Text();
    EXPECT_EQ(Stored("SelectAFieldState"), 1);
    EXPECT_EQ(Stored("LicenseAccepted"), 1);
}

TEST_F(AppsSettings, AnAcceptanceOnlyInMemoryIsGoneAfterARestart)
{
    {
        KXAppsSettings settings;
        settings.Load();
        settings.SetAgreementAccepted(true);
        EXPECT_TRUE(settings.IsAgreementAccepted());
        EXPECT_FALSE(settings.IsAgreementStored());
    }
    // The key is absent altogether, not stored as 0.
    EXPECT_EQ(Stored("LicenseAccepted"), -1);
    {
        KXAppsSettings restarted;
        restarted.Load();
        EXPECT_FALSE(restarted.IsAgreementAccepted());
        restarted.StoreAgreementAccepted();
    }
    EXPECT_EQ(Stored("LicenseAccepted"), 1);
    // A third object, so the acceptance can only have come from the file.
    KXAppsSettings again;
    again.Load();
    EXPECT_TRUE(again.IsAgreementAccepted());
}

TEST_F(AppsSettings, AWriteWithoutTheFileCreatesNothingAndKeepsTheValueInMemory)
{
    // Load is left out on purpose, so there is no file to write to.
    KXAppsSettings settings;
    settings.SetSelectAFieldState(false);
    EXPECT_FALSE(settings.GetSelectAFieldState());
    EXPECT_FALSE(std::filesystem::exists(File()));
    // Without a file the write reports 0.
    EXPECT_EQ(settings.WriteSetting("SelectAFieldState", 0), 0);
}

}  // namespace
