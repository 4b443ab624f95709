#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "UIAppFixture.hpp"

namespace uiapp_test {
namespace {

class SetupErrors : public UIApp {
protected:
    void SetUp() override
    {
        UIApp::SetUp();
        fileSystem = NamedQueue("FileSystem");
        Create();
        Main().GetGeneralCoordinator().GetAppsSettings().SetAgreementAccepted(true);
        Drain(fileSystem);
    }
    KXBDCSetupErrorCoordinator& Errors() { return Main().GetBDCSetupErrorCoordinator(); }
    void LoadReport(std::uint32_t bits, std::uint32_t status, const std::string& name = {})
    {
        Bytes m = Message(0x020100B5, 92);
        std::memcpy(m.data() + 20, &bits, 4);
        std::memcpy(m.data() + 24, &status, 4);
        std::memcpy(m.data() + 28, name.data(), std::min<std::size_t>(name.size(), 64));
        Main().ProcessMessage(IPCMessage(m.data(), m.size()));
        Pump();
    }
    void FileSystemReport(std::int32_t status, const char* text = nullptr)
    {
        FSStatusMessage report{};
        report.BasicMessage.Header.MessageType = MT_FILE_SYSTEM_STATUS;
        report.BasicMessage.Header.MessageLength = sizeof report;
        report.Status = status;
        report.Text = text;
        Main().ProcessMessage(IPCMessage(&report, sizeof report));
        Pump();
    }
    std::vector<std::uint32_t> Commands()
    {
        std::vector<std::uint32_t> commands;
        for (const Bytes& m : Drain(fileSystem))
            commands.push_back(m.size() >= 24 ? m[20] : 0xFF);
        return commands;
    }
    // The warnings in front, top first, as far as the names go.
    std::vector<std::string> Shown(const std::vector<std::string>& names)
    {
        std::vector<std::string> shown;
        for (;;) {
            const std::uint16_t visible = Visible();
            std::string found;
            for (const std::string& name : names)
                if (Page(name) == visible)
                    found = name;
            if (found.empty())
                return shown;
            shown.push_back(found);
            MaskManagerCloseWarning(found);
        }
    }

    std::uint32_t fileSystem = 0;
};

const std::vector<std::string> kAlarms = {"NoSetupDataCorruptCardAlarm",
                                          "NoSetupDataOldNRVSoftwareAlarm",
                                          "NoSetupDataOldDesktopSoftwareAlarm",
                                          "NoSetupDataBackupFileSwappedAlarm",
                                          "EncodingDoesNotMatchLanguageAlarm",
                                          "RecoveryInProgressAlarm",
                                          "RecoveryPerformedAlarm"};

TEST_F(SetupErrors, EachLoadFailureShowsItsAlarm)
{
    struct Case {
        std::uint32_t bits, status;
        std::vector<std::string> shown;  // top first
    };
    const Case cases[] = {
        {0x0, 34, {}},
        {0x1, 34, {"NoSetupDataCorruptCardAlarm"}},
        {0x1, 33, {"NoSetupDataCorruptCardAlarm"}},
        {0x1, 35, {"NoSetupDataOldNRVSoftwareAlarm"}},
        {0x1, 36, {"NoSetupDataOldDesktopSoftwareAlarm"}},
        // The later one of equal priority comes to the front.
        {0x6, 32, {"EncodingDoesNotMatchLanguageAlarm", "NoSetupDataBackupFileSwappedAlarm"}},
        {0x8, 32, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits * 100 + c.status);
        LoadReport(c.bits, c.status, "setup.fds.bak");
        EXPECT_EQ(Shown(kAlarms), c.shown);
    }
    EXPECT_EQ(Errors().GetFileName(), "setup.fds.bak");
}

TEST_F(SetupErrors, TheFileNameIsReadUpToItsSixtyFourBytes)
{
    const std::string full(64, 'x');
    LoadReport(0x2, 32, full + "IGNORED");
    EXPECT_EQ(Errors().GetFileName(), full);
    LoadReport(0x2, 32, "");
    EXPECT_EQ(Errors().GetFileName(), "");
}

TEST_F(SetupErrors, ARecoveryRunsThroughItsSessionAndNamesItsFolder)
{
    LoadReport(0x1, 33);
    ASSERT_EQ(Visible(), Page("NoSetupDataCorruptCardAlarm"));
    Release(1143);
    EXPECT_EQ(Commands(), std::vector<std::uint32_t>{0});
    EXPECT_EQ(Visible(), Page("RecoveryInProgressAlarm"));
    EXPECT_TRUE(Errors().IsRecoveryInProgress());
    // A second press, and a failed load reported meanwhile, change nothing.
    Errors().RequestRecovery();
    LoadReport(0x1, 33);
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(Visible(), Page("RecoveryInProgressAlarm"));
    FileSystemReport(FS_STATUS_SESSION_READY);
    EXPECT_EQ(Commands(), std::vector<std::uint32_t>{2});
    FileSystemReport(FS_STATUS_RECOVERY_ON_COMMAND);
    EXPECT_EQ(Commands(), std::vector<std::uint32_t>{1});
    FileSystemReport(FS_STATUS_RECOVERY_MADE, "RECOVER20261219_2107");
    EXPECT_EQ(Errors().GetFileName(), "RECOVER20261219_2107");
    const std::vector<std::string> shown = Shown(kAlarms);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "RecoveryPerformedAlarm");
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "RecoveryInProgressAlarm"), 0);
    FileSystemReport(FS_STATUS_APPS_DATA_LOADED);
    EXPECT_FALSE(Errors().IsRecoveryInProgress());
    // The service's text may be absent.
    FileSystemReport(FS_STATUS_RECOVERY_MADE, nullptr);
    EXPECT_EQ(Errors().GetFileName(), "");
}

TEST_F(SetupErrors, ARecoverPressDuringATransferStartsAfterItsSessionEndsWithoutTheInProgressAlarm)
{
    // The data transfer's session opens.
    FileSystemReport(FS_STATUS_SESSION_READY);
    EXPECT_TRUE(Errors().IsSessionBusy());
    LoadReport(0x1, 34);
    Release(1143);
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(Errors().IsRecoveryRequested());
    FileSystemReport(FS_STATUS_APPS_DATA_LOADED);
    EXPECT_EQ(Commands(), std::vector<std::uint32_t>{0});
    EXPECT_TRUE(Errors().IsRecoveryInProgress());
    EXPECT_FALSE(Errors().IsRecoveryRequested());
    EXPECT_TRUE(Shown({"RecoveryInProgressAlarm"}).empty());
    FileSystemReport(FS_STATUS_SESSION_READY);
    EXPECT_EQ(Commands(), std::vector<std::uint32_t>{2});
    // A new start forgets all of it.
    Create();
    EXPECT_FALSE(Errors().IsRecoveryInProgress());
    EXPECT_FALSE(Errors().IsSessionBusy());
}

TEST_F(SetupErrors, AnUnsuitableDocumentationTaskShowsItsPopup)
{
    Main().GetDocumentationWarningCoordinator().ShowIncorrectDocTask();
    EXPECT_EQ(Visible(), Page("IncorrectDocTaskPopup"));
    EXPECT_TRUE(Main().GetDocumentationWarningCoordinator().GetIncorrectDocTaskPopup().HasSetupWizard());
}

}  // namespace
}  // namespace uiapp_test
