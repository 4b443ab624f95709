// Data transfers between the display and the card through the data
// management pages, driven as an operator drives them: touches on the screen
// only, the program in this process.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "BuildPaths.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"
#include "ISOTaskData/ISOTaskDataTask.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTHold.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/PillowDecoder.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"
#include "UISupport/DisplayServicesHistory.hpp"
#include "VTObjects/VTContainer.hpp"
#include "VTObjects/VTFields.hpp"
#include "VTObjects/VTInputList.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTOutputString.hpp"

#include "BackgroundProgram.hpp"
#include "InProcessProgram.hpp"
#include "OnScreenProgram.hpp"

namespace {

using namespace std::chrono_literals;
using onscreen::InFront;
using onscreen::RunShellbridge;
using onscreen::TouchAt;
namespace pool = kx3::cormira;

constexpr std::uint16_t kDataManagement = 1144, kBackup = 1269, kImport = 1242, kTransferModeList = 1212,
                        kImportList = 1249;
constexpr std::uint16_t kTransferCompleteTitle = 1282, kImportOverwriteTitle = 2533;
constexpr const char* kNext = "--board touch 760 200";
constexpr const char* kFirstSoftKey = "--board touch 760 40";

// The title the generic popup mask shows: a popup's own title text.
std::uint16_t PopupTitleShown()
{
    constexpr std::uint16_t kPopupMask = 1006, kPopupTitle = 1031;
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    const VTObjectPool* front = vt.GetActivePool();
    const auto* title = front != nullptr ? dynamic_cast<const VTOutputString*>(front->FindObject(kPopupTitle)) : nullptr;
    return vt.GetActiveMaskId() == kPopupMask && title != nullptr ? title->GetVariableReference() : 0xFFFF;
}

// The text of the item an input list of the front pool shows as chosen, and
// its index.
std::string FrontListChoice(std::uint16_t list, int* index = nullptr)
{
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    const VTObjectPool* front = vt.GetActivePool();
    const auto* field = front != nullptr ? dynamic_cast<const VTInputList*>(front->FindObject(list)) : nullptr;
    if (index != nullptr)
        *index = field != nullptr ? field->GetValue() : -1;
    const auto* item = field != nullptr ? dynamic_cast<const VTTextField*>(field->GetSelectedItemObject()) : nullptr;
    if (item == nullptr)
        return {};
    std::string text = item->GetText();
    text.erase(text.find_last_not_of(std::string(" \0", 2)) + 1);
    return text;
}

std::uint16_t SoftKeyMaskInTheStatus()
{
    VTActivePoolInfo info;
    return TheVT().GetActivePoolInfo(info) != 0 ? info.softKeyMaskId : 0;
}

bool DropDownRowsShown()
{
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    VTScreenManager& screen = vt.GetScreenManager();
    return screen.IsDropDownOpen() && screen.GetDropDownItemList().GetCount() > 1;
}

// The generic warning in front: the title it shows and the text below it.
std::uint16_t WarningTitleShown(std::string* detail = nullptr)
{
    constexpr std::uint16_t kWarningMask = 3938, kWarningTitle = 1037, kWarningDetail = 4034;
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    const VTObjectPool* front = vt.GetActivePool();
    if (front == nullptr || vt.GetActiveMaskId() != kWarningMask)
        return 0xFFFF;
    const auto* title = dynamic_cast<const VTOutputString*>(front->FindObject(kWarningTitle));
    const auto* text = dynamic_cast<const VTOutputString*>(front->FindObject(kWarningDetail));
    if (detail != nullptr && text != nullptr) {
        *detail = text->GetShownText();
        detail->erase(detail->find_last_not_of(std::string(" \0", 2)) + 1);
    }
    return title != nullptr ? title->GetVariableReference() : 0xFFFF;
}

bool ContainerShown(std::uint16_t id)
{
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    const VTObjectPool* front = vt.GetActivePool();
    const auto* container = front != nullptr ? dynamic_cast<const VTContainer*>(front->FindObject(id)) : nullptr;
    return container != nullptr && !container->IsHidden();
}

// Every table of the task data database with its rows, as one text.
std::string TaskDataTables(const std::filesystem::path& root)
{
    const std::filesystem::path database = TaskDataDatabaseFile(root);
    std::string names = QueryDatabase(database, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    std::string all;
    for (std::size_t at = 0; at < names.size();) {
        const std::size_t end = names.find('\n', at);
        std::string name = names.substr(at, end - at);
        at = end == std::string::npos ? names.size() : end + 1;
        const std::size_t quote = name.find('\'');
        if (quote == std::string::npos)
            continue;
        name = name.substr(quote + 1, name.find('\'', quote + 1) - quote - 1);
        all += name + ":\n" + QueryDatabase(database, "SELECT * FROM " + name + " ORDER BY 1, 2");
    }
    return all;
}

std::size_t Occurrences(const std::string& text, const std::string& line)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++n;
    return n;
}

// A complete setup on the advanced model, whose main page offers data
// management, with a card in: the personality is changed by the program
// itself, which then stops to restart.
void PrepareTheAdvancedModelWithACard(const testsupport::TempDir& dir, const std::filesystem::path& root)
{
    ASSERT_NO_FATAL_FAILURE(PrepareCompleteSetup(root));
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("KX3_RUN_DIR", (dir.Str() + "/run").c_str(), 1);
    BackgroundProgram cabshell(dir.Path() / "personality.log",
                               {CABSHELL_PROGRAM, "--root", root.string(), "--content", NRV_CONTENT_DIR});
    ASSERT_TRUE(testsupport::WaitFor([&] { return RunShellbridge(dir, "Personality 1").status == 0; }, 60s))
        << cabshell.Log();
    ASSERT_EQ(cabshell.WaitExit(60s), 75) << cabshell.Log();
    std::filesystem::create_directories(root / "Hard Disk");
}

// The operator on the data management pages of the program running in this
// process.
class Operator {
public:
    explicit Operator(const testsupport::TempDir& dir) : m_dir(dir) {}

    void Touch(const std::string& where)
    {
        ASSERT_TRUE(testsupport::WaitFor([] { return onscreen::TheScreenIsDrawn(); }, 30s));
        ASSERT_EQ(RunShellbridge(m_dir, where).status, 0) << where;
    }
    static bool Shows(std::uint16_t mask) { return testsupport::WaitFor([&] { return InFront(mask); }, 60s); }
    static bool ShowsPopup(std::uint16_t title)
    {
        return testsupport::WaitFor([&] { return PopupTitleShown() == title; }, 120s);
    }

    // Next on a wizard step until the mask is in front: a touch the busy
    // terminal takes before the page is ready is made again.
    void NextUntil(std::uint16_t mask)
    {
        for (int attempt = 0; attempt < 6 && !InFront(mask); ++attempt) {
            ASSERT_NO_FATAL_FAILURE(Touch(kNext));
            testsupport::WaitFor([&] { return InFront(mask); }, 10s);
        }
        ASSERT_TRUE(InFront(mask)) << testsupport::HistoryText(DisplayServicesHistory());
    }

    // From the main page: data management, then its first step's choice
    // (the list's first entry is import, the second backup) and Next.
    void OpenTheStep(bool import)
    {
        ASSERT_TRUE(testsupport::WaitFor([] { return onscreen::ButtonEnabled(pool::DataManagementButton.id); }, 30s));
        ASSERT_NO_FATAL_FAILURE(Touch(onscreen::MainPageButton(2, 0)));
        ASSERT_TRUE(Shows(kDataManagement)) << testsupport::HistoryText(DisplayServicesHistory());
        if (import) {
            // The list opens below itself.
            ASSERT_NO_FATAL_FAILURE(Touch(TouchAt(170, 160 + 18)));
            ASSERT_TRUE(testsupport::WaitFor(DropDownRowsShown, 30s));
            // The open list's row: the screen counts as drawn only once it closes.
            ASSERT_EQ(RunShellbridge(m_dir, TouchAt(170, 160 + 36 + 18)).status, 0);
            ASSERT_TRUE(testsupport::WaitFor([] {
                int index = -1;
                FrontListChoice(kTransferModeList, &index);
                return index == 0;
            }, 30s));
        }
        ASSERT_NO_FATAL_FAILURE(NextUntil(import ? kImport : kBackup));
    }

    // The completion popup's Ok leaves the run page; its shortcut key (the
    // base keys' last), then Home, bring the main page back.
    void BackToTheMainPage(const std::string& accept = TouchAt(82, 432))
    {
        ASSERT_NO_FATAL_FAILURE(Touch(accept));
        ASSERT_TRUE(testsupport::WaitFor([] {
            return InFront(pool::PerspectiveHomePage) && SoftKeyMaskInTheStatus() == pool::RunPageSoftKeys;
        }, 60s)) << SoftKeyMaskInTheStatus() << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_NO_FATAL_FAILURE(Touch("--board touch 680 360"));
        ASSERT_TRUE(testsupport::WaitFor([] { return SoftKeyMaskInTheStatus() == pool::ShortcutModeSoftKeys; }, 60s))
            << SoftKeyMaskInTheStatus();
        ASSERT_NO_FATAL_FAILURE(Touch(kFirstSoftKey));
        ASSERT_TRUE(Shows(pool::KXCormiraMain)) << testsupport::HistoryText(DisplayServicesHistory());
    }

    // A backup to "Default" through the pages, back on the main page.
    void BackUpAsDefault()
    {
        ASSERT_NO_FATAL_FAILURE(OpenTheStep(false));
        ASSERT_NO_FATAL_FAILURE(Touch(kNext));
        ASSERT_TRUE(ShowsPopup(kTransferCompleteTitle)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_NO_FATAL_FAILURE(BackToTheMainPage());
    }
    // Import, "Default", Next, and yes to replacing the display's data.
    void ImportDefault()
    {
        ASSERT_NO_FATAL_FAILURE(OpenTheStep(true));
        ASSERT_TRUE(testsupport::WaitFor([] { return FrontListChoice(kImportList) == "Default"; }, 30s))
            << FrontListChoice(kImportList);
        ASSERT_NO_FATAL_FAILURE(Touch(kNext));
        ASSERT_TRUE(ShowsPopup(kImportOverwriteTitle)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_NO_FATAL_FAILURE(Touch(TouchAt(82, 432)));
    }

private:
    const testsupport::TempDir& m_dir;
};

// The advanced model with a card, the program in this process past the
// agreement on the main page, and "Default" backed up on the card.
class ProgramWithABackup {
public:
    explicit ProgramWithABackup(const char* name) : dir(name), root(dir.Path() / "root"), op(dir) {}

    void Start()
    {
        ASSERT_NO_FATAL_FAILURE(PrepareTheAdvancedModelWithACard(dir, root));
        ASSERT_TRUE(onscreen::WithoutImplementNotice(dir));
        program.emplace(dir);
        ASSERT_TRUE(program->WaitForBoot()) << program->Output();
        ASSERT_TRUE(onscreen::ConfirmTheAgreementOnTheScreen(dir))
            << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_TRUE(onscreen::TheMainPageShowsTheCompleteSetup());
        ASSERT_NO_FATAL_FAILURE(op.BackUpAsDefault());
    }

    testsupport::TempDir dir;
    std::filesystem::path root;
    Operator op;
    std::optional<onscreen::ProgramInThisProcess> program;
    onscreen::AutomatedTestMode testMode;
};

}  // namespace

// The same set imported ten times in a row through the pages, with the card
// in: Import, the set, Next, Yes. Each ends with "The data transfer is
// complete", the task data task imports the set's TASKDATA.XML, and the
// display's setup is the set's, byte for byte. The set is the display's own
// backup, made through the pages first, with the display's setup changed
// afterwards so that each import has something to bring back.
TEST(CabshellTransfer, TheSameSetImportsTenTimesInARowThroughThePages)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("tenimports");
    const std::filesystem::path root = dir.Path() / "root";
    const std::filesystem::path nrv = root / "NAND Flash/apps/NRV";
    const std::filesystem::path set = root / "Hard Disk/KX2_7700/Default/NRV";
    ASSERT_NO_FATAL_FAILURE(PrepareTheAdvancedModelWithACard(dir, root));
    ASSERT_TRUE(onscreen::WithoutImplementNotice(dir));
    onscreen::ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    const onscreen::AutomatedTestMode testMode;
    ASSERT_TRUE(onscreen::ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_TRUE(onscreen::TheMainPageShowsTheCompleteSetup());
    Operator op(dir);
    ASSERT_NO_FATAL_FAILURE(op.BackUpAsDefault());
    const std::string setSetup = testsupport::ReadFileBytes(set / "setup.fds");
    ASSERT_FALSE(setSetup.empty());
    ASSERT_TRUE(std::filesystem::exists(set / "TASKDATA.XML"));

    // The task data task's imports so far, read once it is idle.
    const auto imports = [] {
        std::size_t n = 0;
        WaitUntilLogged({"ISOTaskDataQ"}, [&] {
            n = Occurrences(testsupport::HistoryText(ISOTaskDataLog()), "Import of TASKDATA.XML: result 6");
            return true;
        }, 60s);
        return n;
    };
    for (int import = 1; import <= 10; ++import) {
        SCOPED_TRACE(testing::Message() << "import " << import);
        // What the import must replace: a file of the display's own.
        testsupport::WriteFileBytes(nrv / "Logs" / "since-the-backup.bin", std::string(4096, 'x'));
        const std::size_t importsBefore = imports();
        ASSERT_NO_FATAL_FAILURE(op.OpenTheStep(true));
        ASSERT_TRUE(testsupport::WaitFor([] { return FrontListChoice(kImportList) == "Default"; }, 30s))
            << FrontListChoice(kImportList);
        ASSERT_NO_FATAL_FAILURE(op.Touch(kNext));
        ASSERT_TRUE(Operator::ShowsPopup(kImportOverwriteTitle)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_NO_FATAL_FAILURE(op.Touch(TouchAt(82, 432)));
        ASSERT_TRUE(Operator::ShowsPopup(kTransferCompleteTitle))
            << PopupTitleShown() << testsupport::HistoryText(DisplayServicesHistory());
        EXPECT_EQ(testsupport::ReadFileBytes(nrv / "setup.fds"), setSetup);
        EXPECT_FALSE(std::filesystem::exists(nrv / "Logs" / "since-the-backup.bin"));
        // The completion comes once the task data task has imported the set.
        EXPECT_EQ(imports(), importsBefore + 1) << testsupport::HistoryText(ISOTaskDataLog());
        ASSERT_NO_FATAL_FAILURE(op.BackToTheMainPage());
    }
    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

// A set whose task data file the reader refuses, imported through the pages:
// the warning that the task data could not be imported names the reader's
// first reason, which the error log holds too, no completion page follows,
// and the task data database is as it was. The files themselves are
// imported.
TEST(CabshellTransfer, ARefusedTaskDataFileShowsItsReasonAndLeavesTheDatabase)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    constexpr std::uint16_t kTaskDataTitle = 7536;
    struct Case {
        const char* what;
        std::function<std::string(const std::string&)> spoil;
    };
    const Case cases[] = {
        {"cut at 60 %", [](const std::string& xml) { return xml.substr(0, xml.size() * 6 / 10); }},
        {"another root",
         [](const std::string& xml) {
             std::string other = xml;
             for (std::size_t at = other.find("ISO11783_TaskData"); at != std::string::npos;
                  at = other.find("ISO11783_TaskData", at + 1))
                 other.replace(at, 17, "ISO11783_TaskDatA");
             return other;
         }},
    };
    ProgramWithABackup p("refusedtaskdata");
    ASSERT_NO_FATAL_FAILURE(p.Start());
    const std::filesystem::path set = p.root / "Hard Disk/KX2_7700/Default/NRV";
    const std::string backedUp = testsupport::ReadFileBytes(set / "TASKDATA.XML");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::WriteFileBytes(set / "TASKDATA.XML", c.spoil(backedUp));
        ASSERT_TRUE(WaitUntilLogged({"ISOTaskDataQ"}, [] { return true; }, 60s));
        const std::string before = TaskDataTables(p.root);
        ASSERT_NE(before.find("TASKDATA_PFD_ELEMENT_TABLE"), std::string::npos) << before;

        ASSERT_NO_FATAL_FAILURE(p.op.ImportDefault());
        std::string detail;
        ASSERT_TRUE(testsupport::WaitFor([&] { return WarningTitleShown(&detail) == kTaskDataTitle; }, 120s))
            << WarningTitleShown() << " " << PopupTitleShown() << testsupport::HistoryText(DisplayServicesHistory());
        // The task data task is done: nothing more comes.
        ASSERT_TRUE(WaitUntilLogged({"ISOTaskDataQ"}, [] { return true; }, 60s));
        EXPECT_EQ(WarningTitleShown(&detail), kTaskDataTitle);
        EXPECT_NE(PopupTitleShown(), kTransferCompleteTitle);
        std::string log;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(p.root))
            if (entry.path().filename() == "ISOXMLErrorLogFile.txt")
                log = testsupport::ReadFileBytes(entry.path());
        const std::size_t gap = detail.find("  ");
        ASSERT_NE(gap, std::string::npos) << detail;
        EXPECT_NE(log.find(detail.substr(gap + 2)), std::string::npos) << detail << "\n" << log;
        EXPECT_EQ(TaskDataTables(p.root), before);
        EXPECT_EQ(testsupport::ReadFileBytes(p.root / "NAND Flash/apps/NRV/TASKDATA.XML"),
                  testsupport::ReadFileBytes(set / "TASKDATA.XML"));
        // The warning's Ok leaves the run page, with no completion.
        ASSERT_NO_FATAL_FAILURE(p.op.BackToTheMainPage("--board touch 246 428"));
    }
    EXPECT_EQ(p.program->Stop(), 0) << p.program->Output();
}

// The card pulled while an import copies: the display's folder is the one it
// had, nothing of the set is left beside it, and the screen says the USB
// medium was removed, with no other warning and no completion.
TEST(CabshellTransfer, TheCardPulledDuringAnImportLeavesTheDisplaysFolder)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    constexpr std::uint16_t kFileAccess = 1339, kCopying = 5884, kUsbRemovedTitle = 1373;
    ProgramWithABackup p("cardpulled");
    ASSERT_NO_FATAL_FAILURE(p.Start());
    const std::filesystem::path nrv = p.root / "NAND Flash/apps/NRV";
    const std::filesystem::path set = p.root / "Hard Disk/KX2_7700/Default/NRV";
    // A season's logs in the set, so that the copy takes long enough.
    for (int i = 0; i < 40; ++i)
        testsupport::WriteFileBytes(set / "Logs" / ("season" + std::to_string(i) + ".bin"),
                                    std::string(1 << 20, char('a' + i % 26)));
    testsupport::WriteFileBytes(nrv / "Logs" / "own.bin", "the display's own");

    ASSERT_NO_FATAL_FAILURE(p.op.ImportDefault());
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(kFileAccess) && ContainerShown(kCopying); }, 120s, 1ms))
        << testsupport::HistoryText(DisplayServicesHistory());
    std::filesystem::rename(p.root / "Hard Disk", p.root / "Hard Disk.pulled");
    ASSERT_TRUE(testsupport::WaitFor([] { return WarningTitleShown() == kUsbRemovedTitle; }, 60s))
        << WarningTitleShown() << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_TRUE(WaitUntilLogged({"FileSystem"}, [] { return true; }, 60s));
    EXPECT_EQ(WarningTitleShown(), kUsbRemovedTitle);
    EXPECT_NE(PopupTitleShown(), kTransferCompleteTitle);
    EXPECT_EQ(testsupport::ReadFileBytes(nrv / "Logs" / "own.bin"), "the display's own");
    EXPECT_FALSE(std::filesystem::exists(nrv / "Logs" / "season0.bin"));
    EXPECT_FALSE(std::filesystem::exists(p.root / "NAND Flash/apps/NRV.new"));
    EXPECT_FALSE(std::filesystem::exists(p.root / "NAND Flash/sys/TransferMarker.txt"));
    EXPECT_EQ(p.program->Stop(), 0) << p.program->Output();
}
