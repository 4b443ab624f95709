/*
 * Exercises the copy screens by calling them directly: button ids and hand-built status and media
 * messages go in. What comes out is checked in two places, the commands queued for the service and
 * the bytes sent to the fake terminal. Both are emptied as they are read, so each check sees just
 * what happened since the one before. StartCopy() brings a test to a running copy, from where it
 * plays the service's next statuses. The last test puts the button on a second thread.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "FileSystemService/FileSystemServiceMessages.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "PlatformUI/PlatformFSUI.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "VIAPIFixture.hpp"
#include "VIObjectsTestSupport.hpp"

// The debug-file copy screens against the fake terminal, with the
// file-system service stood in by a queue that takes its commands.

namespace {

using namespace viapi_test;
using viobjects_test::SentSoFar;

// The initialiser runs before main(), so the environment is registered before the first test
// starts. GoogleTest owns the object and deletes it.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);

constexpr std::uint32_t MT_SYS_MGR_EXTMEDIA_STATUS = 0x02040027;

// The id goes out low byte first and the rest is padded with 0xFF to eight bytes: mask 1334
// (0x0536) gives 0x36, 0x05.
Bytes ChangeActiveMask(std::uint16_t mask) { return {0xAD, 0x00, 0x01, std::uint8_t(mask), std::uint8_t(mask >> 8), 0xFF, 0xFF, 0xFF}; }
// Same byte order as above: button 1336 (0x0538) gives 0x38, 0x05, then 1 for on or 0 for off.
Bytes Enable(std::uint16_t id, bool on) { return {0xA1, std::uint8_t(id), std::uint8_t(id >> 8), std::uint8_t(on ? 1 : 0), 0xFF, 0xFF, 0xFF, 0xFF}; }

class PlatformFSUITest : public VIAPIFixture {
protected:
    void SetUp() override
    {
        VIAPIFixture::SetUp();
        Found(context);
        context.ownAddress = 0x2A;
        service = MsgQCreate(16, 128);
        PlatformFSUIHost host;
        host.sendCommand = [this](void* message) {
            std::uint32_t length = 0;
            std::memcpy(&length, static_cast<std::uint8_t*>(message) + 4, 4);
            MsgQSend(service, message, length, 0);
        };
        // Read at each call, not once here: a test can change media later and the screens see the
        // new state.
        host.mediaState = [this] { return media; };
        host.deleteStoredPools = [this] { ++poolDeletes; };
        ui = std::make_unique<PlatformFSUIKX3>(&context, nullptr, host);
    }
    void TearDown() override
    {
        // The screens go first, because their host callbacks still use the queue and this fixture.
        ui.reset();
        MsgQDelete(service);
        VIAPIFixture::TearDown();
    }

    // Lays the message out by hand: type at byte 0, length at byte 4, media state at byte 20, the
    // rest zero.
    void Media(std::uint8_t state)
    {
        std::uint8_t m[24] = {};
        const std::uint32_t type = MT_SYS_MGR_EXTMEDIA_STATUS, length = sizeof m;
        std::memcpy(m, &type, 4);
        std::memcpy(m + 4, &length, 4);
        m[20] = state;
        ui->HandleMessage(m, sizeof m);
    }
    void Status(std::int32_t status, std::int32_t value = 0)
    {
        FSStatusMessage m = IPCMakeMessage<FSStatusMessage>(MT_FILE_SYSTEM_STATUS);
        m.Status = status;
        m.Value1 = value;
        ui->HandleMessage(reinterpret_cast<const std::uint8_t*>(&m), sizeof m);
    }
    // The commands the service got since the last call.
    std::vector<std::vector<std::uint8_t>> Commands()
    {
        std::vector<std::vector<std::uint8_t>> got;
        std::uint8_t buffer[128];
        // Drains the queue until a receive returns nothing, so a command left unread by one check
        // would turn up in the next one's count.
        for (int n; (n = MsgQReceive(service, buffer, sizeof buffer, 0)) > 0;)
            got.emplace_back(buffer, buffer + n);
        return got;
    }
    // The command number sits at byte 20, after the message header, so the message must hold at
    // least 24 bytes.
    static std::int32_t CommandOf(const std::vector<std::uint8_t>& m)
    {
        std::int32_t command = -1;
        std::memcpy(&command, m.data() + 20, 4);
        return command;
    }
    // Needs an empty command queue, since it expects exactly one command. It leaves the queue
    // empty and the copy running. A failed ASSERT here ends this helper, not the test that called
    // it.
    void StartCopy()
    {
        ui->OnButtonReleased(PlatformFSUIKX3::kCopyButton);
        const auto commands = Commands();
        ASSERT_EQ(commands.size(), 1u);
        FSCopyFilesMessage copy{};
        std::memcpy(&copy, commands[0].data(), sizeof copy);
        EXPECT_EQ(copy.Command, FILE_SYSTEM_COPY_FILES);
        EXPECT_EQ(copy.SourceMedium, 0);
        EXPECT_EQ(copy.DestinationMedium, 2);
        EXPECT_STREQ(copy.SourceFolder, "DebugFiles");
        EXPECT_STREQ(copy.DestinationFolder, "DebugFiles");
        EXPECT_TRUE(ui->Copying());
        Status(FS_STATUS_TRANSFER_STARTED);
        EXPECT_TRUE(Contains(SentSoFar(context), ChangeActiveMask(PlatformFSUIKX3::kProgressMask)));
    }
    // For steps that may send other commands as well; tests that allow one command and no more
    // compare the whole list instead.
    static bool Contains(const std::vector<Bytes>& sent, const Bytes& command)
    {
        for (const Bytes& b : sent)
            if (b == command)
                return true;
        return false;
    }

    VIAPIContext context;
    std::uint32_t service = 0;
    // The state for which the copy button is enabled, so a test starts with usable media unless it
    // sets another.
    std::uint32_t media = 3;
    int poolDeletes = 0;
    std::unique_ptr<PlatformFSUIKX3> ui;
};

TEST_F(PlatformFSUITest, MediaStateEnablesTheCopyButtonOnAnyPage)
{
    ui->Init();
    EXPECT_EQ(SentSoFar(context), std::vector<Bytes>{Enable(1336, true)});
    // Each of these states sends its own disable, even when the button is already disabled by the
    // one before.
    for (std::uint8_t state : {0, 1, 2}) {
        Media(state);
        EXPECT_EQ(SentSoFar(context), std::vector<Bytes>{Enable(1336, false)}) << int(state);
    }
    Media(3);
    EXPECT_EQ(SentSoFar(context), std::vector<Bytes>{Enable(1336, true)});
    // A state outside 0 to 3 sends nothing, so the button keeps its last setting.
    Media(4);
    EXPECT_TRUE(SentSoFar(context).empty());
    // The last media messages left the button enabled, so a disable here shows that Init() asks
    // the host and does not reuse the remembered state.
    media = 0;
    ui->Init();
    EXPECT_EQ(SentSoFar(context), std::vector<Bytes>{Enable(1336, false)});
}

TEST_F(PlatformFSUITest, ACompletedCopyDeletesTheSourceAndShowsTheFinishedPage)
{
    StartCopy();
    // Only the low byte of the value reaches the terminal: 0x132 (306) is shown as 0x32 (50).
    Status(FS_STATUS_FILE_COPIED, 0x132);
    EXPECT_TRUE(Contains(SentSoFar(context), Bytes({0xA8, 0x4B, 0x05, 0xFF, 0x32, 0, 0, 0})));
    // The end of the transfer is not the end of the job: the source folder is deleted next, and
    // Copying() stays true until the service reports that done.
    Status(FS_STATUS_TRANSFER_FINISHED);
    const auto commands = Commands();
    ASSERT_EQ(commands.size(), 1u);
    FSDeleteDirectoryMessage del{};
    std::memcpy(&del, commands[0].data(), sizeof del);
    EXPECT_EQ(del.Command, FILE_SYSTEM_DELETE_DIRECTORY);
    EXPECT_EQ(del.Medium, 0);
    EXPECT_STREQ(del.Folder, "DebugFiles");
    EXPECT_EQ(del.RemoveFolder, 1);
    EXPECT_TRUE(ui->Copying());
    Status(FS_STATUS_FOLDER_DELETED);
    EXPECT_FALSE(ui->Copying());
    EXPECT_TRUE(Contains(SentSoFar(context), ChangeActiveMask(PlatformFSUIKX3::kFinishedMask)));

    // Statuses after the copy are not this screen's.
    Status(FS_STATUS_TRANSFER_STARTED);
    EXPECT_TRUE(SentSoFar(context).empty());
}

TEST_F(PlatformFSUITest, CancelDuringACopyReturnsToSettingsAndStatusFiveEndsIt)
{
    StartCopy();
    // The page changes at once, but the copy counts as running until the service confirms the
    // cancel.
    ui->OnButtonReleased(PlatformFSUIKX3::kCancelAndBackButton);
    const auto commands = Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(CommandOf(commands[0]), FILE_SYSTEM_CANCEL_TRANSFER);
    EXPECT_TRUE(Contains(SentSoFar(context), ChangeActiveMask(PlatformFSUIKX3::kSettingsMask)));
    EXPECT_TRUE(ui->Copying());
    Status(FS_STATUS_TRANSFER_CANCELLED);
    EXPECT_FALSE(ui->Copying());
}

TEST_F(PlatformFSUITest, ACopyThatCannotGoOnReturnsToSettings)
{
    // Each round starts a new copy, which also shows that the failure before it left nothing
    // behind that blocks the next one.
    for (std::int32_t status : {FS_STATUS_MEDIA_NOT_READY, FS_STATUS_NO_SPACE, FS_STATUS_COPY_FAILED}) {
        media = 0;  // the card went while copying
        StartCopy();
        Status(status);
        EXPECT_FALSE(ui->Copying()) << status;
        const auto sent = SentSoFar(context);
        EXPECT_TRUE(Contains(sent, ChangeActiveMask(PlatformFSUIKX3::kSettingsMask))) << status;
        // Going back to settings reads the media state again, so the button ends up disabled for
        // media 0.
        EXPECT_TRUE(Contains(sent, Enable(1336, false))) << status;
        const auto commands = Commands();
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(CommandOf(commands[0]), FILE_SYSTEM_CANCEL_TRANSFER);
    }
}

TEST_F(PlatformFSUITest, ButtonsOpenAndLeaveThePoolPage)
{
    struct Case {
        std::uint16_t button;
        std::uint16_t mask;
        int deletes;
    };
    // Button 1451 opens the pool page and the others go back to mask 1334; 1445 alone deletes the
    // pools on its way. With no copy running, none of them sends the service a command.
    for (const Case c : {Case{1451, 1439, 0}, Case{1446, 1334, 0}, Case{1445, 1334, 1}, Case{1374, 1334, 0}}) {
        poolDeletes = 0;
        ui->OnButtonReleased(c.button);
        EXPECT_EQ(SentSoFar(context), std::vector<Bytes>{ChangeActiveMask(c.mask)}) << c.button;
        EXPECT_EQ(poolDeletes, c.deletes) << c.button;
    }
    EXPECT_TRUE(Commands().empty());
}

TEST_F(PlatformFSUITest, ASuspendedCopyIsContinued)
{
    StartCopy();
    Status(FS_STATUS_TRANSFER_SUSPENDED);
    const auto commands = Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(CommandOf(commands[0]), FILE_SYSTEM_CONTINUE_TRANSFER);
}

// The service unloads the applications data before it copies or deletes,
// and waits for the start once they are gone.
TEST_F(PlatformFSUITest, TheServiceIsStartedOnceItsSessionIsReady)
{
    // A session that becomes ready without a copy asked for here gets no start command.
    Status(FS_STATUS_SESSION_READY);
    EXPECT_TRUE(Commands().empty()) << "no copy of this screen is waiting";
    ui->OnButtonReleased(PlatformFSUIKX3::kCopyButton);
    ASSERT_EQ(Commands().size(), 1u);
    Status(FS_STATUS_SESSION_READY);
    auto commands = Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(CommandOf(commands[0]), FILE_SYSTEM_START_TRANSFER);
    // The delete after the copy may wait for a session of its own.
    Status(FS_STATUS_TRANSFER_STARTED);
    // Finishing the transfer queues the delete, which is the one command expected next.
    Status(FS_STATUS_TRANSFER_FINISHED);
    ASSERT_EQ(Commands().size(), 1u);
    Status(FS_STATUS_SESSION_READY);
    commands = Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(CommandOf(commands[0]), FILE_SYSTEM_START_TRANSFER);
}

// The copy button is pressed on the terminal's message pump while the task
// takes the service's statuses on its own thread: the task sees the copy
// it was asked for and starts the service once for it.
TEST_F(PlatformFSUITest, ACopyAskedForOnThePumpIsStartedByTheTasksThread)
{
    std::thread pump([this] { ui->OnButtonReleased(PlatformFSUIKX3::kCopyButton); });
    std::vector<std::int32_t> commands;
    const auto started = [&] { return std::count(commands.begin(), commands.end(), FILE_SYSTEM_START_TRANSFER) > 0; };
    // The status is repeated because it may arrive before the button does, and is then ignored.
    // The loop ends once a start command has been seen.
    while (!started()) {
        Status(FS_STATUS_SESSION_READY);
        for (const auto& m : Commands())
            commands.push_back(CommandOf(m));
    }
    pump.join();
    // Picks up what was queued after the last look in the loop, so a second start would be found
    // too.
    for (const auto& m : Commands())
        commands.push_back(CommandOf(m));
    // Sorted so that the order in which the two threads queued their commands does not matter; a
    // duplicate would still make the lists differ.
    std::sort(commands.begin(), commands.end());
    std::vector<std::int32_t> expected = {FILE_SYSTEM_COPY_FILES, FILE_SYSTEM_START_TRANSFER};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(commands, expected);
}

}  // namespace
