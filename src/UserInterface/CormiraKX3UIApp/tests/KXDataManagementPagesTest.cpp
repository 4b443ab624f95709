/*
 * Drives the backup and import wizard through the events an operator would cause and checks the
 * visible page, the wizard's steps, the values sent to the terminal and the commands queued for
 * the file-system service. A test places its backups on the card first, opens the wizard, and then
 * moves on with NextFrom, which insists on the page it starts from. The service never answers, so
 * a transfer goes no further than its first commands, and reading the queue empties it. Snapshots
 * of the folder tree show that refused names and links leave the disk as it was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "FieldTestSupport.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystemService/FileSystemServiceMessages.hpp"
#include "SetupFixture.hpp"
#include "TestSupport/TempDir.hpp"
#include "UISupport/UIEvents.hpp"

namespace uiapp_test {
namespace {

using uisupport_test::NumberChange;
using uisupport_test::StringChange;

// The data management wizard as the operator drives it, on a data root
// whose card is a folder of the test's; the file-system service's queue is
// read back, never answered, so nothing is copied.
class DataManagementPages : public SetupApp {
protected:
    // The queue is drained after the start so that later reads hold only what a test caused. The
    // data root has to be set before the media path is asked for, because the card lies below that
    // root. A negative answer means that no path was written.
    void SetUp() override
    {
        SetupApp::SetUp();
        fileSystem = NamedQueue("FileSystem");
        Drain(fileSystem);
        FSSetDataRoot(root.Str());
        char usb[kFSMaxPath];
        ASSERT_GE(FSGetMediaRootPath(2, usb, sizeof usb, false), 0);
        card = usb;
        transferRoot = card + "\\KX2_7700";
        std::filesystem::create_directories(FSHostPath(card));
        ASSERT_TRUE(FSCreateDirectoryTree(transferRoot.c_str(), false));
    }
    KXDataManagerCoordinator& Data() { return Main().GetDataManagerCoordinator(); }
    KXBackup& Backup() { return Data().GetBackupPage(); }
    KXImport& Import() { return Data().GetImportPage(); }

    // These are the handles of the wizard's steps in order, meant to be compared with Handles, so
    // a missing, extra or swapped step all fail.
    std::vector<std::uint16_t> Steps() { return TheUIPageManager().GetWizardPages().GetHandles(); }
    std::vector<std::uint16_t> Handles(const std::vector<std::string>& names)
    {
        std::vector<std::uint16_t> handles;
        for (const std::string& name : names)
            handles.push_back(Page(name));
        return handles;
    }
    // A backup on the card as a backup leaves it.
    void PutBackup(const std::string& below)
    {
        // Paths use the application's backslashes and are translated for the host. The argument
        // may hold several levels, so "Farm\\Spring" puts a backup one folder deeper.
        const std::filesystem::path file = FSHostPath(transferRoot + "\\" + below + "\\NRV\\setup.fds");
        std::filesystem::create_directories(file.parent_path());
        testsupport::WriteFileBytes(file, "setup");
    }
    // The wizard opened from the main page's button, then Next to the
    // page of the choice.
    void OpenWizard()
    {
        Data().StartDataManagement();
        Pump();
        ASSERT_EQ(Visible(), Page("KXDataManagement"));
    }
    void NextFrom(const std::string& page)
    {
        // A failed ASSERT leaves only this helper. The test itself goes on, so the page check that
        // follows in it is what reports where the wizard ended up.
        ASSERT_EQ(Visible(), Page(page));
        PageEvent(UI_PAGE_NEXT, page);
    }
    // Backup is the choice the wizard opens with, so unlike the import it needs no selection
    // first.
    void OpenBackupPage()
    {
        OpenWizard();
        NextFrom("KXDataManagement");
        ASSERT_EQ(Visible(), Page("KXBackup"));
    }
    void OpenImportPage()
    {
        OpenWizard();
        Route(NumberChange(KXDataManagement::kChoiceList, KXDataManagement::kImport));
        NextFrom("KXDataManagement");
        ASSERT_EQ(Visible(), Page("KXImport"));
    }
    // The operator picks the list's "new" entry and types the name.
    void Type(const std::string& name)
    {
        // The option's index is asked for at the time of the call because it belongs to the live
        // list. The choice must come before the text, since that is what puts the list into typing
        // a new name.
        UIListField& list = Backup().GetNameList();
        Route(NumberChange(list.GetObjectId(), static_cast<std::uint32_t>(list.GetOptionItemIndex())));
        Route(StringChange(list.GetStringInputField().GetObjectId(), name));
    }
    static std::vector<std::string> Items(const UIListField& list)
    {
        std::vector<std::string> items;
        for (int i = 0; i < list.GetItemCount(); ++i) {
            // The string is made anew for each row, so an entry that yields no text, such as the
            // "new" one, appears as an empty string and not as a copy of its predecessor.
            std::string text;
            list.GetItemText(i, text);
            items.push_back(text);
        }
        return items;
    }
    // Reading takes the messages off the queue. Each call therefore reports the commands since the
    // previous one, and an unwanted command can be discarded by calling it without using the
    // result.
    std::vector<std::int32_t> FileSystemCommands()
    {
        std::vector<std::int32_t> commands;
        for (const Bytes& m : Drain(fileSystem))
            commands.push_back(static_cast<std::int32_t>(WordAt(m, 20)));
        return commands;
    }
    // The last value the terminal was told for an object, or -1.
    std::int64_t LastValue(std::uint16_t id) const
    {
        // The wider type keeps -1 apart from any 32-bit value, 0xFFFF included. The method
        // searches what has already been collected and fetches nothing itself, so the events must
        // have been handled before.
        std::int64_t value = -1;
        for (const Bytes& c : sent)
            if (c.size() >= 8 && c[0] == 0xA8 && Addresses(c, id))
                value = WordAt(c, 4);
        return value;
    }
    bool Disabled(std::uint16_t id) const
    {
        // False is also the answer when no command was sent at all, so it shows the absence of
        // disabling and not that an enabling command went out.
        bool disabled = false;
        for (const Bytes& c : sent)
            if (c.size() >= 4 && c[0] == 0xA1 && Addresses(c, id))
                disabled = c[3] == 0;
        return disabled;
    }
    // Every file and folder under the data root with its size; links
    // listed, not followed.
    std::map<std::string, std::uintmax_t> Tree() const
    {
        // A link counts with size 0, as a folder does, because asking for its size would look at
        // the target. Changes that keep a file's size stay unnoticed, so contents need a check of
        // their own.
        std::map<std::string, std::uintmax_t> tree;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root.Path()))
            tree[std::filesystem::relative(entry.path(), root.Path()).string()] =
                entry.is_regular_file() && !entry.is_symlink() ? entry.file_size() : 0;
        return tree;
    }

    testsupport::TempDir root{"kxdatamanagementpages"};
    std::string card;
    std::string transferRoot;
    std::uint32_t fileSystem = 0;
};

TEST_F(DataManagementPages, SwitchingTheChoiceLeavesExactlyOneSecondStepAndAnUnknownOneNone)
{
    OpenWizard();
    EXPECT_EQ(Steps(), Handles({"KXDataManagement", "KXBackup"}));
    EXPECT_TRUE(Data().GetManagementPage().IsBackupSelected());
    EXPECT_EQ(LastValue(KXDataManagement::kNextPointer), KXDataManagement::kNextKey);
    // The wizard opens on backup, so this row switches on every step and returns to each choice
    // once. A second step that was added without removing the former one would show up in the list
    // of steps.
    for (std::uint32_t choice : {0u, 1u, 0u, 1u}) {
        SCOPED_TRACE(choice);
        Route(NumberChange(KXDataManagement::kChoiceList, choice));
        EXPECT_EQ(Steps(), Handles({"KXDataManagement", choice == 0 ? "KXImport" : "KXBackup"}));
        EXPECT_EQ(Data().GetManagementPage().IsImportSelected(), choice == 0);
        EXPECT_EQ(LastValue(KXDataManagement::kNextPointer), KXDataManagement::kNextKey);
    }
    Route(NumberChange(KXDataManagement::kChoiceList, 7));
    EXPECT_EQ(Steps(), Handles({"KXDataManagement"}));
    // The value 0xFFFF in the pointer stands for no object, so the Next key disappears as there is
    // no page to go to.
    EXPECT_EQ(LastValue(KXDataManagement::kNextPointer), 0xFFFF);
    EXPECT_FALSE(Data().GetManagementPage().IsImportSelected());
    EXPECT_FALSE(Data().GetManagementPage().IsBackupSelected());
}

TEST_F(DataManagementPages, ABackupNamedDefaultOnTheCardIsListedOnceAndTypingItInAnyCaseSelectsIt)
{
    PutBackup("Default");
    PutBackup("Spring");
    OpenBackupPage();
    const UIListField& list = Backup().GetNameList();
    // The "new" entry first, then the names.
    const std::vector<std::string> items = Items(list);
    // Three entries: the "new" one, Default and Spring. Default is not added a second time when
    // the card already has a backup of that name.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(std::count(items.begin(), items.end(), "Default"), 1);
    EXPECT_NE(std::find(items.begin(), items.end(), "Spring"), items.end());
    EXPECT_EQ(Backup().GetSelectedName(), "Default");
    EXPECT_EQ(LastValue(KXBackup::kNextPointer), KXBackup::kNextKey);

    // Spring is selected first so that the return to Default can only come from the typed name.
    // Typing "default" differs in case alone, brings the duplicate message, and selects the
    // existing entry without adding one.
    Route(NumberChange(list.GetObjectId(), static_cast<std::uint32_t>(list.FindItem("Spring"))));
    EXPECT_EQ(Backup().GetSelectedName(), "Spring");
    Type("default");
    EXPECT_EQ(Visible(), Page("KXAddListItemErrorDuplicatePopup"));
    EXPECT_EQ(Backup().GetSelectedName(), "Default");
    EXPECT_EQ(Items(list).size(), 3u);
}

TEST_F(DataManagementPages, WithoutABackupOnTheCardDefaultLeadsTheListAndATypedNameIsAddedAndSelected)
{
    OpenBackupPage();
    EXPECT_EQ(Items(Backup().GetNameList()), (std::vector<std::string>{"", "Default"}));
    // Spaces around the name are dropped and the one inside is kept, so the result is "Harvest
    // 2026".
    Type("  Harvest 2026 ");
    EXPECT_EQ(Backup().GetSelectedName(), "Harvest 2026");
    EXPECT_EQ(Visible(), Page("KXBackup"));
}

TEST_F(DataManagementPages, AnExistingNameAsksBeforeOverwritingAndNoReturnsToTheBackupPageWithNothingCopied)
{
    PutBackup("Default");
    OpenBackupPage();
    // Default is selected when the page opens and exists on the card. With the delete check set as
    // well, both questions are due, the overwrite one first.
    Route(NumberChange(KXBackup::kDeleteCheck, 1));
    ASSERT_TRUE(Backup().IsDeleteAfterBackup());
    NextFrom("KXBackup");
    EXPECT_EQ(Visible(), Page("KXBackupOverwriteExistingDataPopup"));
    PageEvent(UI_PAGE_CANCEL, "KXBackupOverwriteExistingDataPopup");
    EXPECT_EQ(Visible(), Page("KXBackup"));
    EXPECT_EQ(Steps(), Handles({"KXDataManagement", "KXBackup"}));
    // Declining must leave nothing queued and no transfer marked as running, as well as return to
    // the right page.
    EXPECT_TRUE(FileSystemCommands().empty());
    EXPECT_FALSE(Data().IsTransferInProgress());
    // The page came back refreshed: no consent, no delete.
    EXPECT_FALSE(Backup().IsOverwriteAccepted());
    EXPECT_FALSE(Backup().IsDeleteAfterBackup());
    EXPECT_EQ(LastValue(KXBackup::kDeleteCheck), 0);

    // Yes to both questions starts the copy with both set.
    Route(NumberChange(KXBackup::kDeleteCheck, 1));
    NextFrom("KXBackup");
    PageEvent(UI_PAGE_ACCEPT, "KXBackupOverwriteExistingDataPopup");
    EXPECT_EQ(Visible(), Page("KXDeleteAfterBackupPopup"));
    // Accepting the first question alone must not start anything; the copy waits for the answer to
    // the second.
    EXPECT_TRUE(FileSystemCommands().empty());
    PageEvent(UI_PAGE_ACCEPT, "KXDeleteAfterBackupPopup");
    EXPECT_EQ(FileSystemCommands(), std::vector<std::int32_t>{FILE_SYSTEM_START_SESSION});
    EXPECT_TRUE(Data().IsTransferInProgress());
    EXPECT_TRUE(Backup().IsOverwriteAccepted());
    EXPECT_TRUE(Backup().IsDeleteAfterBackup());
    EXPECT_EQ(Visible(), Page("KXFileAccess"));

    // Another visit of the page forgets both.
    Data().ResetTransfer();
    Backup().RequestRefresh(true);
    EXPECT_FALSE(Backup().IsOverwriteAccepted());
    EXPECT_FALSE(Backup().IsDeleteAfterBackup());
}

TEST_F(DataManagementPages, DeleteAfterBackupWithANewNameAsksOnlyTheDeleteQuestion)
{
    PutBackup("Default");
    OpenBackupPage();
    Type("Season");
    Route(NumberChange(KXBackup::kDeleteCheck, 1));
    NextFrom("KXBackup");
    EXPECT_EQ(Visible(), Page("KXDeleteAfterBackupPopup"));
    PageEvent(UI_PAGE_CANCEL, "KXDeleteAfterBackupPopup");
    EXPECT_EQ(Visible(), Page("KXBackup"));
    EXPECT_TRUE(FileSystemCommands().empty());

    // Without the check a new name starts at once.
    Type("Season");
    NextFrom("KXBackup");
    EXPECT_EQ(FileSystemCommands(), std::vector<std::int32_t>{FILE_SYSTEM_START_SESSION});
    EXPECT_FALSE(Backup().IsOverwriteAccepted());
    EXPECT_FALSE(Backup().IsDeleteAfterBackup());
}

TEST_F(DataManagementPages, WithoutBackupsTheImportListIsDisabledAndOffersNoNext)
{
    OpenImportPage();
    EXPECT_TRUE(Disabled(KXImport::kBackupList));
    // With nothing to import the Next key is taken away, so the operator cannot leave the page
    // with an empty name.
    EXPECT_EQ(LastValue(KXImport::kNextPointer), 0xFFFF);
    EXPECT_EQ(Import().GetSelectedName(), "");
}

TEST_F(DataManagementPages, TheImportAlwaysAsksAndNoReturnsToTheImportPage)
{
    PutBackup("Farm\\Spring");
    PutBackup("Autumn");
    OpenImportPage();
    EXPECT_FALSE(Disabled(KXImport::kBackupList));
    EXPECT_EQ(LastValue(KXImport::kNextPointer), KXImport::kNextKey);
    const std::vector<std::string> found = Items(Import().GetBackupList());
    // One backup lies directly in the transfer folder and one a level deeper, and both are found.
    // Their order is left open; only the first being selected is checked.
    EXPECT_EQ(found.size(), 2u);
    EXPECT_EQ(Import().GetSelectedName(), found.front());

    NextFrom("KXImport");
    EXPECT_EQ(Visible(), Page("KXImportOverwriteExistingDataPopup"));
    PageEvent(UI_PAGE_CANCEL, "KXImportOverwriteExistingDataPopup");
    EXPECT_EQ(Visible(), Page("KXImport"));
    EXPECT_EQ(Steps(), Handles({"KXDataManagement", "KXImport"}));
    EXPECT_TRUE(FileSystemCommands().empty());
    EXPECT_FALSE(Import().IsOverwriteAccepted());

    NextFrom("KXImport");
    PageEvent(UI_PAGE_ACCEPT, "KXImportOverwriteExistingDataPopup");
    EXPECT_TRUE(Import().IsOverwriteAccepted());
    // An import queues two commands at once, the start of the session and the counting of bytes,
    // where a backup queues just the first.
    EXPECT_EQ(FileSystemCommands(), (std::vector<std::int32_t>{FILE_SYSTEM_START_SESSION, FILE_SYSTEM_COUNT_BYTES}));
}

// Which status text the popup shows for each transfer state: states
// without a text of their own show the copying one.
TEST_F(DataManagementPages, TheFileAccessPopupShowsOneStatusTextPerState)
{
    KXFileAccess& popup = Data().GetFileAccessPage();
    const std::vector<std::uint16_t> texts = {KXFileAccess::kPreparingText, KXFileAccess::kCopyingText,
                                              KXFileAccess::kTaskDataImportText, KXFileAccess::kReportsText};
    struct Case {
        std::uint32_t state;
        std::uint16_t shown;
    };
    for (const Case& c :
         {Case{0, 5882}, Case{5, 7538}, Case{3, 5884}, Case{7, 7668}, Case{2, 5884}, Case{0, 5882}, Case{9, 5884}}) {
        SCOPED_TRACE(c.state);
        // Only commands from this position on belong to the new state. Older ones for the same
        // texts would otherwise hide a missing command.
        const std::size_t from = sent.size();
        popup.SetState(c.state);
        Pump();
        std::map<std::uint16_t, bool> visible;
        for (std::size_t i = from; i < sent.size(); ++i)
            if (sent[i].size() >= 4 && sent[i][0] == 0xA0)
                visible[std::uint16_t(sent[i][1] | sent[i][2] << 8)] = sent[i][3] != 0;
        // This must be checked before the loop: reading a missing key from the map would insert it
        // as hidden, and a text that was never sent would then pass.
        ASSERT_EQ(visible.size(), texts.size());
        for (std::uint16_t text : texts)
            EXPECT_EQ(visible[text], text == c.shown) << text;
        EXPECT_EQ(popup.GetState(), c.state);
    }
}

TEST_F(DataManagementPages, TheBarStopsAtNinetyFiveAndCancelAsksTheServiceToCancel)
{
    // Values above 95 are held at 95, lower ones pass unchanged, as 94 does.
    EXPECT_EQ(KXFileAccess::ShownPercent(97), 95u);
    EXPECT_EQ(KXFileAccess::ShownPercent(94), 94u);
    OpenBackupPage();
    NextFrom("KXBackup");
    ASSERT_EQ(Visible(), Page("KXFileAccess"));
    // Throws away the start command, so that the last check sees the cancel command alone.
    FileSystemCommands();
    Offer(Message(MT_FILE_SYSTEM_STATUS, 40, {std::uint8_t(FS_STATUS_FILE_COPIED), 0, 0, 0, 97, 0, 0, 0}));
    EXPECT_EQ(Data().GetProgressPercent(), 97u);
    // The coordinator keeps the reported 97 while the bar gets 95, so the limit applies to the
    // display and not to the stored progress.
    EXPECT_EQ(LastValue(KXFileAccess::kProgressBar), 95);

    PageEvent(UI_PAGE_CANCEL, "KXFileAccess");
    EXPECT_EQ(FileSystemCommands(), std::vector<std::int32_t>{FILE_SYSTEM_CANCEL_TRANSFER});
    EXPECT_NE(Visible(), Page("KXFileAccess"));
}

// Names typed on the backup page reach the card only through the
// coordinator's checks: none of these may name anything but one folder of
// "KX2_7700", so each ends in the warning with nothing sent or changed.
TEST_F(DataManagementPages, TypedNamesThatAreNotOneFolderOfTheCardEndInTheBackupWarning)
{
    PutBackup("Default");
    // The folder is made before the snapshot, so it is part of both trees and any change to it
    // would show.
    std::filesystem::create_directories(root.Path() / "x");
    const std::map<std::string, std::uintmax_t> before = Tree();
    // The row covers the parent folder, a path upwards, a path below, a drive prefix, a name of
    // 300 characters and one with a control character.
    for (const std::string& typed : {std::string(".."), std::string("..\\..\\x"), std::string("a\\b"),
                                     std::string("C:x"), std::string(300, 'n'), std::string("bell\ahere")}) {
        SCOPED_TRACE(typed.substr(0, 20));
        MaskManagerCloseAllPopupsAndWarnings();
        OpenBackupPage();
        Type(typed);
        // Typing such a name is not refused by the page itself. The refusal comes with Next, from
        // the coordinator.
        ASSERT_EQ(Visible(), Page("KXBackup"));
        NextFrom("KXBackup");
        EXPECT_EQ(Visible(), Page("CannotBackupFileWarning"));
        EXPECT_TRUE(FileSystemCommands().empty());
        EXPECT_FALSE(Data().IsTransferInProgress());
        EXPECT_EQ(Tree(), before);
        // Accepting the warning ends data management.
        PageEvent(UI_PAGE_ACCEPT, "CannotBackupFileWarning");
        EXPECT_FALSE(Data().IsManagementOpen());
    }
}

// A link in "KX2_7700" that leads off the card is no backup to import, and
// a backup of its name is refused before anything is deleted.
TEST_F(DataManagementPages, ALinkOffTheCardIsNotListedAndNeverFollowedByAnOverwrite)
{
    // The target lies off the card but inside the data root, so the tree snapshot covers it as
    // well.
    const std::filesystem::path outside = root.Path() / "outside";
    testsupport::WriteFileBytes(outside / "Elsewhere" / "NRV" / "setup.fds", "not the card's");
    // Two shapes of link are tried: Away leads to a folder that contains a backup, Linked leads
    // straight to a backup folder.
    std::filesystem::create_directory_symlink(outside, FSHostPath(transferRoot + "\\Away"));
    std::filesystem::create_directory_symlink(outside / "Elsewhere", FSHostPath(transferRoot + "\\Linked"));
    PutBackup("Kept");
    EXPECT_EQ(Data().ListBackups(true), std::vector<std::string>{"Kept"});
    EXPECT_EQ(Data().ListBackups(false), std::vector<std::string>{"Kept"});

    const std::map<std::string, std::uintmax_t> before = Tree();
    OpenBackupPage();
    Type("Linked");
    NextFrom("KXBackup");
    // The link was not listed, so the name could be typed as new, yet something of that name
    // exists on the card and the overwrite question comes up. The refusal follows only after
    // consent, before anything is removed.
    ASSERT_EQ(Visible(), Page("KXBackupOverwriteExistingDataPopup"));
    PageEvent(UI_PAGE_ACCEPT, "KXBackupOverwriteExistingDataPopup");
    EXPECT_EQ(Visible(), Page("CannotBackupFileWarning"));
    EXPECT_TRUE(FileSystemCommands().empty());
    EXPECT_EQ(Tree(), before);
    // The tree holds sizes only, so the file behind the link is read to make sure that its content
    // is unchanged.
    EXPECT_EQ(testsupport::ReadFileBytes(outside / "Elsewhere" / "NRV" / "setup.fds"), "not the card's");
}

TEST_F(DataManagementPages, TheApplicationDisabledPageOpensTheWizard)
{
    MaskManagerShowPage("KXCormiraAppDisabled");
    Pump();
    ASSERT_EQ(Visible(), Page("KXCormiraAppDisabled"));
    // This is the press of the button, with its id sent low byte first. The page must stay until
    // the release, which is what opens the wizard.
    Route({0x01, 0x01, std::uint8_t(KXCormiraAppDisabled::kDataManagementButton),
           std::uint8_t(KXCormiraAppDisabled::kDataManagementButton >> 8), 0xFF, 0xFF, 0x01, 0xFF});
    EXPECT_EQ(Visible(), Page("KXCormiraAppDisabled"));  // pressed only
    Release(KXCormiraAppDisabled::kDataManagementButton);
    EXPECT_EQ(Visible(), Page("KXDataManagement"));
    EXPECT_TRUE(Data().IsManagementOpen());
    EXPECT_EQ(Steps(), Handles({"KXDataManagement", "KXBackup"}));
}

}  // namespace
}  // namespace uiapp_test
