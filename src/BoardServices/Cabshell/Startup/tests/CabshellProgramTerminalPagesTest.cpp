// The display's own pages: settings, messages, warnings, guidance settings, the run page and performance data.
#include "CabshellProgramFixture.hpp"

using namespace programtest;

// The operator works the display's own settings pages through a keypad on
// the implement bus: the working-set menu opens on the menu key and its
// letter I (F9) brings the settings pool to the front. German chosen in the
// language list is announced on the bus and kept in PlatformVT.sdm when the
// display goes to sleep; the older-display emulator (no KXD4 answers on the
// bridge) takes the command into its EEPROM image as region 3. Started
// again, the network page's Apply writes ComponentSettings.sdm and restarts
// the display (exit status 75).
TEST(CabshellProgram, TheSettingsPagesChooseGermanAndTheNetworkPageRestartsTheDisplay)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("cabshell");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    const std::vector<std::uint16_t>& program = bridged.program;
    const std::vector<std::uint16_t>& peerPorts = bridged.peer;
    const std::string root = dir.Str() + "/root";
    {
        RunningCabshell cabshell(dir, root);
        ASSERT_TRUE(StartSettled(cabshell, dir)) << cabshell.Log();
        ASSERT_TRUE(cabshell.WaitFor("KXD4E: No KXD4 found. Starting emulation.\n")) << cabshell.Log();
        ASSERT_TRUE(cabshell.WaitFor("KXD4E: pool transfer completed")) << cabshell.Log();
        SettingsOperator op(cabshell, dir, peerPorts, program);
        ASSERT_TRUE(op.Join());
        ASSERT_TRUE(op.OpenTheSettings()) << cabshell.Log();
        ASSERT_TRUE(op.TouchForPage(160 + 16 + 52, 384 + 20, 2213)) << cabshell.Log();  // language and formats
        op.Touch(160 + 200 + 132, 56 + 16);  // the language list
        ASSERT_TRUE(op.Shows(LanguageListOpen)) << cabshell.Log();
        op.Touch(160 + 200 + 132, 88 + 8);  // its first row: German
        const bool german = op.Ws().Await([&] {
            for (const Bytes& command : op.Ws().LanguageCommands())
                if (command.size() == 8 && command[0] == 'd' && command[1] == 'e')
                    return true;
            return false;
        }, 60s);
        ASSERT_TRUE(german) << cabshell.Log();

        const std::filesystem::path metrics = dir.Path() / "root/NAND Flash/sys/DATA/PlatformVT/PlatformVT.sdm";
        EXPECT_EQ(RunShellbridge(dir, "--board ignition off").out, "Board: ignition switched off\n");
        ASSERT_TRUE(cabshell.WaitFor("SystemState: proceed to sleep")) << cabshell.Log();
        EXPECT_NE(testsupport::ReadFileBytes(metrics).find("ActiveLanguage=\"de\""), std::string::npos)
            << testsupport::ReadFileBytes(metrics);
        // "de" is the firmware's language 2, region 3; without its language
        // file the shown language stays 1.
        std::string eeprom;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path() / "root"))
            if (entry.path().filename() == "KXD4EEPROM.dat")
                eeprom = testsupport::ReadFileBytes(entry.path());
        ASSERT_EQ(eeprom.size(), 1024u) << cabshell.Log();
        EXPECT_EQ(static_cast<std::uint8_t>(eeprom[404]), 3);
        EXPECT_EQ(static_cast<std::uint8_t>(eeprom[405]), 0);
        EXPECT_EQ(static_cast<std::uint8_t>(eeprom[406]), 1);
        // German's file is not shipped: the firmware says so in one quiet
        // line and shows English; nothing went wrong.
        const std::string log = cabshell.Log();
        EXPECT_EQ(log.find("KXD4E: ERROR"), std::string::npos) << log;
        EXPECT_NE(log.find("KXD4E: No file for language 2 ('"), std::string::npos) << log;
        EXPECT_NE(log.find("KXD4EmulatorVI\\LANGUAGE\\LANG02.LAN'); showing English.\n"), std::string::npos) << log;
        EXPECT_EQ(log.find("LANG01.LAN"), std::string::npos) << "English is shipped";
        EXPECT_EQ(RunShellbridge(dir, "--board ignition on").status, 0);
        ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed, Apps Data loaded (warm boot count = 1).\n"))
            << cabshell.Log();
        cabshell.Signal(SIGTERM);
        ASSERT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    }

    // The network page, its edit page, the emulator's box (on while its key
    // is missing) cleared, Apply.
    RunningCabshell cabshell(dir, root);
    ASSERT_TRUE(StartSettled(cabshell, dir)) << cabshell.Log();
    SettingsOperator op(cabshell, dir, peerPorts, program);
    ASSERT_TRUE(op.Join());
    ASSERT_TRUE(op.OpenTheSettings()) << cabshell.Log();
    ASSERT_TRUE(op.TouchForPage(160 + 352 + 56, 384 + 20, 2282)) << cabshell.Log();
    ASSERT_TRUE(op.TouchForPage(160 + 128 + 52, 424 + 20, 2736)) << cabshell.Log();
    ASSERT_TRUE(op.TouchAndSeeItDrawn(160 + 16 + 16, 96 + 16)) << cabshell.Log();
    op.Touch(160 + 128 + 52, 424 + 20);
    EXPECT_EQ(cabshell.WaitExit(), 75) << cabshell.Log();
    const std::string components =
        testsupport::ReadFileBytes(dir.Path() / "root/NAND Flash/sys/DATA/StartUp/ComponentSettings.sdm");
    EXPECT_NE(components.find("[CustomUserSettings]\r\nUserSettingsModifiedByUser=1\r\n"), std::string::npos)
        << components;
    // The shipped section keeps its place and comments; its value is 0 now.
    const auto section = components.find("[KXD4Emulator]");
    const auto key = components.find("\nEnabled", section);
    ASSERT_NE(section, std::string::npos) << components;
    ASSERT_NE(key, std::string::npos) << components;
    const std::string line = components.substr(key + 1, components.find('\n', key + 1) - key - 1);
    EXPECT_TRUE(line == "Enabled = 0" || line == "Enabled=0\r" || line == "Enabled = 0\r") << line << " in\n"
                                                                                         << components;
}

// Messages a working set on the implement bus queues through the terminal
// (0x61, its three string variables) reach the message center: the list
// shows them by priority (the message center brought forward through the
// working-set menu), the settings key brings the platform settings page, a
// choice there is in ComponentSettings.sdm at once, and the message list key
// brings the list back.
TEST(CabshellProgram, AWorkingSetsMessagesReachTheMessageListAndTheSettingsPageWritesItsKeys)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("cabshell");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    const std::vector<std::uint16_t>& program = bridged.program;
    const std::vector<std::uint16_t>& peerPorts = bridged.peer;
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(StartSettled(cabshell, dir)) << cabshell.Log();

    // Priorities 2, 0, 2, each naming one of the tool's string variables
    // 4001 to 4003 as its title.
    const ShellRun run =
        RunCommand("'" + std::string(VT_WORKING_SET_PROGRAM) + "' --udp " + std::to_string(peerPorts[0]) + " " +
                   std::to_string(program[0]) + " " + std::to_string(peerPorts[1]) + " " + std::to_string(program[1]) +
                   " --send-long 610A0100A10FFFFFFFFF" +
                   " --send-long 61080200A20FFFFFFFFF --send-long 610A0300A30FFFFFFFFF 2>&1");
    EXPECT_EQ(run.status, 0) << run.out << cabshell.Log();
    for (const char* step : {"send 61 0A 01 00 A1 0F FF FF FF FF: ok 61 00 ", "send 61 08 02 00 A2 0F FF FF FF FF: ok 61 00 ",
                             "send 61 0A 03 00 A3 0F FF FF FF FF: ok 61 00 "})
        EXPECT_NE(run.out.find(step), std::string::npos) << step << "\n" << run.out;

    SettingsOperator op(cabshell, dir, peerPorts, program);
    ASSERT_TRUE(op.Join());
    // The working-set menu, and in it the message center's cell (letter H).
    op.Press({0xE0, 0x1F});
    ASSERT_TRUE(op.Shows(MessageCenterInMenu)) << cabshell.Log();
    op.Touch(720, 200);
    testsupport::PaletteImage screen;
    EXPECT_TRUE(op.Shows([](const testsupport::PaletteImage& s) {
        return MatchesGoldenBesideTheTimes(s, "message_center_list.png");
    }, &screen)) << cabshell.Log();
    ExpectScreenMatchesGoldenBesideTheTimes(screen, "message_center_list.png");

    // The settings key (B), then the performance monitor's list opened and
    // its last choice, "Off": stored 0 (shipped: 2, "Automatic").
    op.Touch(680, 120);
    EXPECT_TRUE(op.Shows([](const testsupport::PaletteImage& s) {
        return MatchesGoldenBesideTheTimes(s, "message_center_settings.png");
    }, &screen)) << cabshell.Log();
    ExpectScreenMatchesGoldenBesideTheTimes(screen, "message_center_settings.png");
    const std::filesystem::path components = dir.Path() / "root/NAND Flash/sys/DATA/StartUp/ComponentSettings.sdm";
    const auto stored = [&] {
        const std::string text = testsupport::ReadFileBytes(components);
        const std::size_t section = text.find("[BasicPerfMon]");
        const std::size_t key = text.find("BPMEnabled", section);
        return section == std::string::npos || key == std::string::npos
                   ? std::string()
                   : text.substr(key, text.find('\n', key) - key);
    };
    EXPECT_EQ(stored().rfind("BPMEnabled = 2", 0), 0u) << stored();
    // The list opens below itself over the dimmed page.
    op.Touch(160 + 266 + 100, 44 + 16);
    ASSERT_TRUE(op.Shows([](const testsupport::PaletteImage& s) {
        return s.At(600, 160) == kWhite && s.At(300, 300) == kDimmedWhite;
    })) << cabshell.Log();
    op.Touch(160 + 266 + 100, 76 + 32 * 2 + 16);
    EXPECT_TRUE(op.Ws().Await([&] { return stored().find('0') != std::string::npos; }, 30s)) << stored();
    EXPECT_TRUE(stored() == "BPMEnabled=0" || stored() == "BPMEnabled=0\r" || stored() == "BPMEnabled = 0" ||
                stored() == "BPMEnabled = 0\r")
        << stored();

    // The message list key (F) brings the list back, as it was, once the
    // list has closed.
    ASSERT_TRUE(op.Shows([](const testsupport::PaletteImage& s) { return s.At(300, 300) == kWhite; })) << cabshell.Log();
    op.Touch(760, 40);
    EXPECT_TRUE(op.Shows([](const testsupport::PaletteImage& s) {
        return MatchesGoldenBesideTheTimes(s, "message_center_list.png");
    }, &screen)) << cabshell.Log();
    ExpectScreenMatchesGoldenBesideTheTimes(screen, "message_center_list.png");
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

namespace {

// The fields of the internal node at an address in "ISOShowNameTable"'s table.
std::vector<std::string> NameTableRow(const std::string& table, const std::string& address)
{
    std::istringstream lines(table);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> row;
        std::string field;
        while (fields >> field)
            row.push_back(field);
        if (row.size() > 2 && row[2] == address)
            return row;
    }
    return {};
}

}  // namespace

// On a fresh data root the display services task claims 0xD2, sends its pool
// to the display's own terminal in the terminal's language and shows its
// start screen, the end-user agreement; the board's hand reaches the screen
// and keys.
TEST(CabshellProgram, TheDisplayServicesTaskShowsItsStartScreen)
{
    testsupport::TempDir dir("cabshell");
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";

    // No older display answered: the client's NAME carries ECU instance 1.
    const ShellRun names = RunShellbridge(dir, "ISOShowNameTable");
    const std::vector<std::string> row = NameTableRow(names.out, "0xd2");
    ASSERT_GE(row.size(), 11u) << names.out;
    EXPECT_EQ(row[1], "I") << names.out;
    EXPECT_EQ(row[10], "1") << names.out;

    // The pool went in the terminal's language and the terminal accepted it.
    // The agreement is an alarm mask: it brings the working set to the front
    // by itself, and the command router passes the terminal's state on to the
    // user interface's queue (page event 'y' with mask 5725).
    // Each of these lines is logged once, and a dump drops what a history
    // logs while it is written: a dump taken just as the page event came lost
    // it for good. So the dumps wait for what logs the lines: the terminal
    // makes the agreement its active mask once the language and the pool's
    // load are logged, and the page event comes with its status a status
    // period later, while a snapshot is still being taken, decoded and found
    // to show the agreement.
    // The line names the pool by its node's number, which depends on how
    // many of the program's nodes opened before the display services' one.
    ASSERT_TRUE(cabshell.WaitFor(",  5725 success")) << cabshell.Log();

    // The device's own snapshot (Home held, then menu), as Pillow reads it:
    // the agreement over the whole screen, the side panels blanked. The
    // snapshot is taken again until the terminal has drawn it.
    ASSERT_EQ(RunShellbridge(dir, "VTSetAutomatedTestMode 1").status, 0);
    std::filesystem::path snapshot;
    const auto takeSnapshot = [&] { return TakeDeviceSnapshot(dir, &snapshot); };
    ASSERT_TRUE(takeSnapshot()) << cabshell.Log();
    if (testsupport::PillowAvailable()) {
        std::string mode;
        testsupport::PaletteImage screen;
        testsupport::WaitFor([&] {
            std::string pixels;
            std::string palette;
            if (!testsupport::WaitFor(
                    [&] { return testsupport::DecodeWithPillow(snapshot, dir.Path(), &pixels, &palette, &mode); }, 30s))
                return false;
            screen.width = 800;
            screen.height = 480;
            screen.pixels.assign(pixels.begin(), pixels.end());
            return MatchesGolden(screen, MatchedGolden(screen, kAgreementAtStart)) || !takeSnapshot();
        }, 90s);
        EXPECT_EQ(mode, "P 800x480");
        EXPECT_EQ(screen.pixels.size(), 800u * 480u) << "snapshot " << snapshot;
        ExpectScreenMatchesGolden(screen, MatchedGolden(screen, kAgreementAtStart));
    }

    const auto logged = [&](const char* history, const char* entry) {
        const std::string histories = AllDebugFiles(debugFiles);
        const std::size_t at = histories.find(history);
        return at != std::string::npos && histories.find(entry, at) != std::string::npos;
    };
    ASSERT_TRUE(testsupport::WaitFor([&] {
        RunShellbridge(dir, "HistoryDumpAllToFile");
        return logged("Display Services ****", "Startup Language set to 101 110 0") &&
               logged("TheVT Debug Log ****", "VT::AfterObjectPoolLoad()") &&
               logged("UIKX3Task messages ****", "UI support message 32: 79 5D 16 ");
    }, 60s, kDumpPause)) << AllDebugFiles(debugFiles) << cabshell.Log();
    EXPECT_EQ(cabshell.Log().find("DISP VI: ERROR"), std::string::npos) << cabshell.Log();

    // A touch and the keys the usage names; a bad one gets the usage.
    EXPECT_EQ(RunShellbridge(dir, "--board touch 400 240").status, 0);
    EXPECT_EQ(RunShellbridge(dir, "--board touch 400 240 down").out, "Board: holding 400 240\n");
    EXPECT_EQ(RunShellbridge(dir, "--board touch 400 240 up").out, "Board: released 400 240\n");
    EXPECT_NE(RunShellbridge(dir, "--board touch 400 240 sideways").status, 0);
    EXPECT_NE(RunShellbridge(dir, "--board touch 800 10").status, 0);
    EXPECT_NE(RunShellbridge(dir, "--board key shift").status, 0);

    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

namespace {

// Whether the region holds an object of a working set's.
bool RegionHoldsAnObject(std::int32_t regionId)
{
    return OnTheTerminal([regionId](VT& vt) {
        for (const auto& region : vt.GetRegions())
            if (region->GetId() == regionId && !region->GetClientObject().IsNull())
                return true;
        return false;
    });
}

// The working set into the home page region (as the user interface task puts
// it there once the agreement is accepted), then the home key once the
// terminal holds it there (it takes the region's object on its own thread). Done when a render pass has drawn the
// working set's mask.
bool BringTheWorkingSetHome(const testsupport::TempDir& dir)
{
    // The terminal's notice of the apps data loading at start comes in front
    // of whatever is shown until it is over.
    if (!testsupport::WaitFor([] {
            VT& vt = TheVT();
            vt.ResourceLock().Take();
            const bool none = vt.GetUserSettings().GetNotices().empty();
            vt.ResourceLock().Give();
            return none;
        }, 60s))
        return false;
    constexpr std::int32_t kHomePage = 18;
    UIManager::SetRegionMask(kHomePage, kx3::cormira::KX3WorkingSet);
    const bool placed = testsupport::WaitFor([] { return RegionHoldsAnObject(kHomePage); }, 30s);
    if (!placed || RunShellbridge(dir, "--board key home").status != 0)
        return false;
    // A pass holds the message lock from the mask it records to its end.
    return testsupport::WaitFor([] {
        VT& vt = TheVT();
        vt.MessageLock().Take();
        const VTObjectPool* front = vt.GetActivePool();
        const auto* set = front != nullptr ? dynamic_cast<const VTWorkingSet*>(front->GetWorkingSet()) : nullptr;
        const bool drawn = vt.GetActivePoolId() < ISO_NODE_TABLE_SIZE && set != nullptr &&
                           set->GetActiveMaskId() == vt.GetActiveMaskId();
        vt.MessageLock().Give();
        return drawn;
    }, 30s);
}

// Pages of a test's own on the display's terminal, beside the user
// interface task: it shows its start page (the agreement, on a fresh root)
// at the first current setup update and the run page at changes of the
// terminal's state, closing popups. The operator accepts the agreement on the
// screen (it is an alarm mask, in front until then), and once the user
// interface has shown its main page it is taken off the command router, so it
// hears no more page events, and the terminal is brought back to its layout
// page.
bool DetachTheUserInterfaceTask(const testsupport::TempDir& dir)
{
    const bool mainPage = ConfirmTheAgreementOnTheScreen(dir);
    CommandRouterClearSubscribers();
    // Once confirmed the main page is in front on the first home page: out of
    // the home page again, the home key finds no content and brings the
    // layout page.
    constexpr std::int32_t kHomePage = 18;
    UIManager::SetRegionMask(kHomePage, 0xFFFF);
    const bool emptied = mainPage && testsupport::WaitFor([] { return !RegionHoldsAnObject(kHomePage); }, 30s);
    // The command router has heard that the working set left the front (the
    // main page was in front since the agreement), so that bringing it home
    // again is news to the pages.
    return emptied && RunShellbridge(dir, "--board key home").status == 0 && testsupport::WaitFor([&] {
        return OnTheTerminal([](VT& vt) { return vt.GetActivePoolId() == VT_POOL_LAYOUT_MANAGER; }) &&
               !CommandRouterIsWorkingSetActive();
    }, 30s);
}

struct UISupportPayload {
    std::uint32_t length;
    Bytes bytes;
};

// The user interface support messages waiting on a queue.
std::vector<UISupportPayload> UISupportPayloads(std::uint32_t queue)
{
    std::vector<UISupportPayload> out;
    std::uint8_t b[64];
    int n;
    while ((n = MsgQReceive(queue, b, sizeof b, 0)) > 0) {
        const IPCMessage m(b, std::size_t(n));
        if (m.Type() == UISupportMessage)
            out.push_back({m.Length(), Bytes(b + 24, b + 24 + std::min<std::uint32_t>(m.Word(20), 40))});
    }
    return out;
}

}  // namespace

// A generic popup shown by name over a page, then a priority-128 generic
// warning over it, drawn by the display's own terminal; the operator's touch
// on the warning's accept button reaches the user interface's queue as the
// button's press and release and brings the popup back.
TEST(CabshellProgram, AGenericWarningOverAPopupOnTheDisplaysOwnTerminal)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    namespace pool = kx3::cormira;
    testsupport::TempDir dir("pages");
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    const AutomatedTestMode testMode;
    ASSERT_TRUE(testsupport::WaitFor([] {
        const bool sent = UIManager::GetVIClient() != nullptr;
        UIManager::ReleaseVIClient();
        return sent;
    }, 60s));

    ASSERT_TRUE(DetachTheUserInterfaceTask(dir)) << testsupport::HistoryText(DisplayServicesHistory());
    UIHandlerRouter router;
    testsupport::UITestLoop loop(router);
    ASSERT_TRUE(loop.Ready());
    const std::uint32_t raw = MsgQCreate(300, 64);
    CommandRouterSubscribe(raw);
    loop.Start();
    std::unique_ptr<UIPage> page;
    std::unique_ptr<UIGenericPopupPage> popup;
    std::unique_ptr<UIGenericWarningPage> warning;
    ASSERT_TRUE(loop.Run([&] {
        page = std::make_unique<UIPage>(&router, pool::StartMask, "KXProgramMain");
        popup = std::make_unique<UIGenericPopupPage>(&router, "KXProgramPopup", pool::WarningLabel, pool::EmptyText,
                                                     pool::OkButton, pool::CancelButton, 0xFFFF);
        warning = std::make_unique<UIGenericWarningPage>(&router, "KXProgramWarning", pool::WarningLabel,
                                                         pool::EmptyText, 128, pool::OkButton, 0xFFFF, 0xFFFF);
    }));
    const auto shown = [&](UIPage& p) {
        bool is = false;
        return testsupport::WaitFor([&] { return loop.Run([&] { is = p.IsShown(); }) && is; }, 30s);
    };

    MaskManagerSetDefaultPage("KXProgramMain");
    MaskManagerShowPage("KXProgramMain");
    ASSERT_TRUE(BringTheWorkingSetHome(dir));
    // Its working set in front: the command router tells the user
    // interface's queue so (page event 'y', with the mask the terminal's
    // status names then).
    std::vector<UISupportPayload> heard;
    EXPECT_TRUE(testsupport::WaitFor([&] {
        for (UISupportPayload& p : UISupportPayloads(raw))
            heard.push_back(std::move(p));
        return std::any_of(heard.begin(), heard.end(), [](const UISupportPayload& p) {
            return p.bytes.size() >= 3 && p.bytes[0] == UI_PAGE_WORKING_SET_ACTIVE;
        });
    }, 30s)) << [&] {
        std::string seen;
        for (const UISupportPayload& p : heard)
            seen += ::testing::PrintToString(p.bytes) + "\n";
        return seen;
    }();

    MaskManagerShowPopup("KXProgramPopup");
    ASSERT_TRUE(shown(*popup));
    ExpectSnapshotMatchesGolden(dir, "pages_generic_popup.png");

    MaskManagerShowWarning("KXProgramWarning");
    ASSERT_TRUE(shown(*warning));
    EXPECT_FALSE(popup->IsShown());
    ExpectSnapshotMatchesGolden(dir, "pages_generic_warning.png");

    // The accept button of the warning, where the terminal draws it.
    UISupportPayloads(raw);
    ASSERT_EQ(RunShellbridge(dir, "--board touch 246 428").status, 0);
    std::vector<UISupportPayload> seen;
    ASSERT_TRUE(testsupport::WaitFor([&] {
        for (UISupportPayload& p : UISupportPayloads(raw))
            seen.push_back(std::move(p));
        return seen.size() >= 3;
    }, 30s));
    const Bytes pressed = {0x01, 0x01, 0x77, 0x04, std::uint8_t(pool::GenericWarningMask),
                           std::uint8_t(pool::GenericWarningMask >> 8)};
    Bytes released = pressed;
    released[1] = 0x00;
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(seen[i].length, 32u);
        ASSERT_GE(seen[i].bytes.size(), 6u);
        EXPECT_EQ(Bytes(seen[i].bytes.begin(), seen[i].bytes.begin() + 6), i == 0 ? pressed : released);
    }
    EXPECT_EQ(seen[2].bytes,
              (Bytes{UI_PAGE_ACCEPT, std::uint8_t(warning->GetPageHandle()), 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));

    // Back on the popup, the terminal keeps the touched button selected.
    EXPECT_TRUE(shown(*popup));
    ExpectSnapshotMatchesGolden(dir, "pages_popup_after_the_warning.png");

    loop.Stop();
    warning.reset();
    popup.reset();
    page.reset();
    CommandRouterClearSubscribers();
    MsgQDelete(raw);
    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

namespace {

// Where a death test's child says why it did not end as expected: its
// standard error is what the parent shows.
[[noreturn]] void ChildFails(const std::string& why, int status = 1)
{
    std::fprintf(stderr, "%s\n", why.c_str());
    std::fflush(nullptr);
    std::_Exit(status);
}

// The terminal's own settings pool shows the fatal error notice.
bool FatalNoticeInFront()
{
    constexpr std::uint16_t kFatalNotice = 1900;
    VT& vt = TheVT();
    vt.MessageLock().Take();
    const bool front = vt.GetActivePoolId() == VT_POOL_USER_SETTINGS && vt.GetActiveMaskId() == kFatalNotice;
    vt.MessageLock().Give();
    return front;
}

// The program's run from its boot to a task failing an assertion, the
// notice it brings and the operator's touch on the notice's button: the
// program ends there, rebooting with status 75.
void FailATaskAndCloseTheNotice(const testsupport::TempDir& dir)
{
    ProgramInThisProcess program(dir);
    if (!program.WaitForBoot())
        ChildFails("no boot:\n" + program.Output());
    constexpr std::uint32_t kFailingTask = 3400;  // a platform row nothing else starts
    const AssertionHandler previous = SetAssertionHandler(&DefaultAssertionHandler);
    ThreadHandle task = TaskDBSpawnTask(TASKDB_GROUP_PLATFORM, kFailingTask, -1, [](void*) {
        AssertionFailed("false", "BoardServices\\Cabshell\\Startup\\tests", 1234);
    });
    if (task == nullptr)
        ChildFails("the failing task did not start");
    WaitForThreadExit(task);
    SetAssertionHandler(previous);
    VTUserSettingsKX3& settings = TheVT().GetUserSettings();
    if (!testsupport::WaitFor([&] { return FatalNoticeInFront(); }, 20s))
        ChildFails("the notice is not in front:\n" + program.Output());
    // The terminal restarts by itself a minute after it showed the notice;
    // closed by the touch it restarts well before.
    const auto noticed = std::chrono::steady_clock::now();
    const std::string ticks = testsupport::HistoryText(VTTickLog());
    if (ticks.find("VT::UpdateHealthMonitor -> Fatal Error!") == std::string::npos)
        ChildFails("the tick did not log the fatal error:\n" + ticks);
    // The notice's button, where the terminal draws it.
    if (RunShellbridge(dir, "--board touch 400 444").status != 0)
        ChildFails("the touch was not sent");
    if (!testsupport::WaitFor([&] {
            TheVT().MessageLock().Take();
            const bool shown = settings.IsFatalErrorShown();
            TheVT().MessageLock().Give();
            return !shown;
        }, 20s))
        ChildFails("the touch did not close the notice:\n" + program.Output());
    std::this_thread::sleep_until(noticed + 50s);
    ChildFails("no restart after the notice closed:\n" + program.Output());
}

}  // namespace

// A task of the running program fails an assertion: the terminal shows the
// fatal error notice and notes the time for the file system service; the
// operator's touch on the notice's button restarts the display, the program
// ending with the reboot's status.
TEST(CabshellProgram, AFailedTaskBringsTheNoticeAndATouchOnItsButtonRestartsTheDisplay)
{
    testsupport::TempDir dir("fatal");
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(FailATaskAndCloseTheNotice(dir), ::testing::ExitedWithCode(POWER_EXIT_STATUS_REBOOT), "");
    std::filesystem::path file;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path() / "root"))
        if (entry.path().filename() == "FatalErrorTime.sdm")
            file = entry.path();
    ASSERT_FALSE(file.empty());
    const std::string written = testsupport::ReadFileBytes(file);
    EXPECT_NE(written.find("FatalErrorTime="), std::string::npos) << written;
    EXPECT_NE(written.find("MultipleFatalErrorFlag=0"), std::string::npos) << written;
}

namespace {

// The business logic's word that a steering unit can adjust its gain, in
// its own form: the event at 20 and the flag at 32 of 40 bytes.
bool PostGainAdjustCapable(bool capable)
{
    std::uint8_t m[40] = {};
    const IPCMessageHeader header{MT_GAIN_ADJUST_CAPABLE, sizeof m, 0, 0, 0};
    std::memcpy(m, &header, sizeof header);
    const std::uint32_t event = UI_GAIN_ADJUST_CAPABLE;
    std::memcpy(m + 20, &event, sizeof event);
    m[32] = capable ? 1 : 0;
    const std::uint32_t queue = MsgQFindByName("UIKX3Task");
    return queue != 0 && MsgQSend(queue, m, sizeof m, MSGQ_WAIT_FOREVER) == 0;
}

// The program's clock held where it is until the end, or until moved on by
// hand: the timers of the whole program fall due only as it is stepped.
class HeldClock {
public:
    HeldClock()
    {
        Clock().Jump(TimerServiceGetTimestamp() - Clock().NowMs());
        TimerServiceSetClock(&Clock());
    }
    ~HeldClock()
    {
        // Time goes on from where the steps left it, never back.
        testsupport::WaitFor([&] { return SteadyTimerClock().NowMs() >= Clock().NowMs(); }, 30s);
        TimerServiceSetClock(nullptr);
    }
    HeldClock(const HeldClock&) = delete;
    HeldClock& operator=(const HeldClock&) = delete;
    void Advance(std::uint32_t ms) { Clock().Advance(ms); }

private:
    // Outlives the program: a task that took the clock just before it was
    // given back still reads it afterwards.
    static SteppedClock& Clock()
    {
        static SteppedClock clock;
        return clock;
    }
};

}  // namespace

// From the display's main page the operator opens the guidance settings: the
// steering door is not there while no steering unit can be set up; once the
// business logic says a unit can adjust its gain it shows at the page's next
// look, and opens the integrated steering settings; the settings soft keys'
// home brings the main page back.
TEST(CabshellProgram, TheGuidanceSettingsShowTheSteeringDoorOnceTheUnitCanAdjustItsGain)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    namespace pool = kx3::cormira;
    testsupport::TempDir dir("guidancesettings");
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    const AutomatedTestMode testMode;
    const auto inFront = [](std::uint16_t mask) { return testsupport::WaitFor([&] { return InFront(mask); }, 60s); };
    // On a fresh root the operator accepts the agreement and confirms it
    // (one button of both, where the terminal draws it); the main page
    // follows. Once the agreement was accepted before, the start brings the
    // run page instead.
    ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
    ExpectSnapshotMatchesGolden(dir, kMainPage);

    ASSERT_EQ(RunShellbridge(dir, MainPageGuidanceSettingsButton()).status, 0);
    ASSERT_TRUE(inFront(pool::KXGuidanceSettings.id)) << testsupport::HistoryText(DisplayServicesHistory());
    EXPECT_FALSE(ContainerShown(pool::SteeringSettingsDoor.id));
    ExpectSnapshotMatchesGolden(dir, "guidance_settings.png");

    {
        // The clock stands from before the message to one look of the page
        // (500 ms) after the user interface took it (a look before that
        // would find the unit not yet capable), then goes on in 10 ms steps
        // for at most as long again: the terminal draws the door at its own
        // next tick, which may fall after the look.
        HeldClock clock;
        ASSERT_TRUE(PostGainAdjustCapable(true));
        ASSERT_TRUE(TaskHandledAll("UIKX3Task", 30s));
        clock.Advance(500);
        int further = 0;
        EXPECT_TRUE(testsupport::WaitFor(
            [&] {
                if (ContainerShown(pool::SteeringSettingsDoor.id))
                    return true;
                if (further < 500) {
                    clock.Advance(10);
                    further += 10;
                }
                return false;
            },
            30s))
            << testsupport::HistoryText(DisplayServicesHistory());
    }
    ExpectSnapshotMatchesGolden(dir, "guidance_settings_with_steering.png");

    ASSERT_EQ(RunShellbridge(dir, TouchAt(120, 128)).status, 0);
    EXPECT_TRUE(inFront(pool::KXHelmsureIntegratedSettings.id)) << testsupport::HistoryText(DisplayServicesHistory());
    ExpectSnapshotMatchesGolden(dir, "helmsure_integrated_settings.png");
    // Its cancel button leads back.
    ASSERT_EQ(RunShellbridge(dir, TouchAt(240, 432)).status, 0);
    ASSERT_TRUE(inFront(pool::KXGuidanceSettings.id)) << testsupport::HistoryText(DisplayServicesHistory());

    // The settings soft keys' home, the first key of their column.
    ASSERT_EQ(RunShellbridge(dir, "--board touch 680 40").status, 0);
    EXPECT_TRUE(inFront(pool::KXCormiraMain.id)) << testsupport::HistoryText(DisplayServicesHistory());
    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

TEST(CabshellProgram, TheCompatibleSteeringUnitsSettingsOpenFromTheGuidanceSettingsAndLeadToItsCalibration)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    namespace pool = kx3::cormira;
    testsupport::TempDir dir("compqjsettings");
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    const AutomatedTestMode testMode;
    const auto inFront = [](std::uint16_t mask) { return testsupport::WaitFor([&] { return InFront(mask); }, 60s); };
    ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_EQ(RunShellbridge(dir, MainPageGuidanceSettingsButton()).status, 0);
    ASSERT_TRUE(inFront(pool::KXGuidanceSettings.id)) << testsupport::HistoryText(DisplayServicesHistory());

    // The unit reports itself, then its settings through the business logic.
    ASSERT_TRUE(PostSteeringSoftwareType(16));
    ASSERT_TRUE(PostCompatibleUnitRecord());
    EXPECT_TRUE(testsupport::WaitFor([] { return ContainerShown(pool::SteeringSettingsDoor.id); }, 60s))
        << testsupport::HistoryText(DisplayServicesHistory());
    // Touched once the terminal has drawn the door.
    ExpectSnapshotMatchesGolden(dir, "guidance_settings_with_steering.png");
    ASSERT_EQ(RunShellbridge(dir, TouchAt(120, 128)).status, 0);
    ASSERT_TRUE(inFront(pool::KXCompQJSettings.id)) << testsupport::HistoryText(DisplayServicesHistory());
    ExpectSnapshotMatchesGolden(dir, "compqj_settings.png");

    // Its calibration key: the status page of a unit never calibrated.
    ASSERT_EQ(RunShellbridge(dir, TouchAt(240, 288)).status, 0);
    ASSERT_TRUE(inFront(pool::KXCompQJCalibrationStatus.id)) << testsupport::HistoryText(DisplayServicesHistory());
    ExpectSnapshotMatchesGolden(dir, "compqj_calibration_status.png");
    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

namespace {

// The track shift page's choice as the terminal holds it: 0 off, 1 small,
// 2 large; -1 while not exactly one is checked.
int ShiftChoice()
{
    const std::uint32_t off = FrontField(2579).value, small = FrontField(2584).value, large = FrontField(2589).value;
    if (off + small + large != 1)
        return -1;
    return small == 1 ? 1 : large == 1 ? 2 : 0;
}

// How often the business logic's own history holds a line: read only while
// the business logic has nothing to do, since a read stops the history.
std::size_t BusinessLogicLogged(const std::string& line)
{
    const std::string text = testsupport::HistoryText(BusinessLogicHistory("Business logic Debug Log"));
    std::size_t n = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++n;
    return n;
}

}  // namespace

// Straight tracking on the display's own terminal, the business logic
// playing its part. On the run page, with the line North just added, the
// typed-A key opens the point A entry with the A of the business logic's
// record (none yet); the operator types the latitude on the terminal's
// keyboard, and with the longitude left empty the entry refuses to be
// accepted and shows the point problem warning. From the guidance settings
// the operator opens the track shift, chooses the small shift and accepts:
// the business logic hears the state with both distances and its answer is
// what the page shows when opened again.
TEST(CabshellProgram, TheTrackShiftAndATypedPointAOnTheDisplaysOwnTerminal)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    namespace pool = kx3::cormira;
    testsupport::TempDir dir("typedpoint");
    // The run page comes only on a complete setup.
    ASSERT_NO_FATAL_FAILURE(PrepareCompleteSetup(dir.Path() / "root"));
    ASSERT_TRUE(WithoutImplementNotice(dir));
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    const AutomatedTestMode testMode;
    const auto inFront = [](std::uint16_t mask) { return testsupport::WaitFor([&] { return InFront(mask); }, 60s); };
    const auto touch = [&](const std::string& where) { ASSERT_EQ(RunShellbridge(dir, where).status, 0) << where; };
    // A current setup update after the confirmation brings the run page in
    // place of the main page; else the main page's run button does.
    ConfirmTheAgreementOnTheScreen(dir);
    ASSERT_TRUE(testsupport::WaitFor(
        [] { return InFront(pool::KXCormiraMain) || InFront(pool::PerspectiveHomePage); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    VT& vt = TheVT();
    vt.MessageLock().Take();
    const std::uint16_t displayPool = vt.GetActivePoolId();
    vt.MessageLock().Give();

    // What the track selection page sends: straight tracking, the new line
    // North.
    const std::uint32_t logic = MsgQFindByName("GdBusinessLogicQ");
    ASSERT_NE(logic, 0u);
    ASSERT_TRUE(GuidanceMessageSender::SendEventFloat64Message(logic, MT_GDR_UI_UPDATE, UI_TRACKING_MODE, 0, 2.0, -1, 0));
    ASSERT_TRUE(GuidanceMessageSender::SendEventNameIdMessage(logic, MT_GDR_UI_UPDATE_STRAIGHT_COMP, UI_ADD_TRACK, 0,
                                                              BDC_ERID(), "North", -1, 0));
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return RunPageSoftKeys(displayPool) == pool::StraightLineAddedSoftKeys; }, 60s))
        << RunPageSoftKeys(displayPool);

    // The run page: the line just added offers A where the machine is, A
    // typed in and cancel.
    if (InFront(pool::KXCormiraMain))
        touch(MainPageRunButton());
    ASSERT_TRUE(testsupport::WaitFor([&] {
        return InFront(pool::PerspectiveHomePage) && SoftKeyMaskInTheStatus() == pool::StraightLineAddedSoftKeys;
    }, 60s)) << SoftKeyMaskInTheStatus();
    touch("--board touch 760 120");
    ASSERT_TRUE(inFront(pool::KXEnterALatitudeAndLongitude.id)) << testsupport::HistoryText(DisplayServicesHistory());
    // A new line's record has no A yet (0, 0): both inputs empty.
    EXPECT_EQ(FrontField(2214).text, "");
    EXPECT_EQ(FrontField(2222).text, "");
    ExpectSnapshotMatchesGolden(dir, "ui_enter_point_a.png");

    // The latitude typed on the keyboard's keys (5, 2, the point, 5) and
    // accepted there comes back in the entry's own form; the longitude left
    // empty, the entry's OK brings the warning instead of the point.
    touch(TouchAt(334, 108));
    ASSERT_TRUE(testsupport::WaitFor([&] { return vt.IsKeyboardOpen(); }, 30s));
    for (const char* key : {"271 155", "127 155", "451 305", "271 155"})
        touch(std::string("--board touch ") + key);
    touch("--board touch 760 40");
    ASSERT_TRUE(testsupport::WaitFor([&] {
        return !vt.IsKeyboardOpen() && InFront(pool::KXEnterALatitudeAndLongitude) &&
               FrontField(2214).text == "52.50000000";
    }, 30s)) << FrontField(2214).text;
    EXPECT_EQ(FrontField(2222).text, "");
    ExpectSnapshotMatchesGolden(dir, "ui_enter_point_a_latitude_typed.png");
    touch(TouchAt(82, 432));
    ASSERT_TRUE(inFront(pool::GenericWarningMask.id)) << testsupport::HistoryText(DisplayServicesHistory());
    vt.MessageLock().Take();
    const auto* warning = dynamic_cast<const VTOutputString*>(vt.GetActivePool()->FindObject(pool::WarningText));
    const std::uint16_t text = warning != nullptr ? warning->GetVariableReference() : 0;
    vt.MessageLock().Give();
    EXPECT_EQ(text, pool::PointProblemText.id);

    // The warning's OK brings the entry back, its cancel the run page, and
    // the line's cancel key the main page.
    touch("--board touch 246 428");
    ASSERT_TRUE(inFront(pool::KXEnterALatitudeAndLongitude.id)) << testsupport::HistoryText(DisplayServicesHistory());
    touch(TouchAt(240, 432));
    ASSERT_TRUE(inFront(pool::PerspectiveHomePage.id)) << testsupport::HistoryText(DisplayServicesHistory());
    touch("--board touch 760 200");
    ASSERT_TRUE(inFront(pool::KXCormiraMain.id)) << testsupport::HistoryText(DisplayServicesHistory());

    // The track shift from the guidance settings: in straight tracking all
    // three choices are offered.
    touch(MainPageGuidanceSettingsButton());
    ASSERT_TRUE(inFront(pool::KXGuidanceSettings.id)) << testsupport::HistoryText(DisplayServicesHistory());
    touch(TouchAt(120, 368));
    ASSERT_TRUE(inFront(pool::KXShiftTrack.id)) << testsupport::HistoryText(DisplayServicesHistory());
    for (std::uint16_t choice : {2579, 2584, 2589}) {
        EXPECT_TRUE(FrontField(choice).found) << choice;
        EXPECT_TRUE(FrontField(choice).enabled) << choice;
    }
    ASSERT_EQ(ShiftChoice(), 0);
    touch(TouchAt(32, 160));
    ASSERT_TRUE(testsupport::WaitFor([] { return ShiftChoice() == 1; }, 30s)) << ShiftChoice();
    const std::array<std::string, 3> heard = {"SendUI_ShiftStateMessage(SHIFT_SMALL)",
                                              "SendUI_Float64Message(UI_SMALL_SHIFT_VALUE, ", "SendUI_LargeShiftMessage("};
    std::array<std::size_t, 3> before{};
    for (std::size_t i = 0; i < heard.size(); ++i)
        before[i] = BusinessLogicLogged(heard[i]);
    touch(TouchAt(82, 432));
    ASSERT_TRUE(inFront(pool::KXGuidanceSettings.id)) << testsupport::HistoryText(DisplayServicesHistory());

    // Opened again once the business logic's answer is in: until then the
    // page shows the state it had, and the operator closes it to look again.
    const auto opensSmall = [&] {
        if (RunShellbridge(dir, TouchAt(120, 368)).status != 0 || !inFront(pool::KXShiftTrack.id))
            return false;
        if (ShiftChoice() == 1)
            return true;
        RunShellbridge(dir, TouchAt(240, 432));
        inFront(pool::KXGuidanceSettings.id);
        return false;
    };
    ASSERT_TRUE(testsupport::WaitFor(opensSmall, 60s)) << ShiftChoice();
    for (std::size_t i = 0; i < heard.size(); ++i)
        EXPECT_EQ(BusinessLogicLogged(heard[i]), before[i] + 1) << heard[i];
    touch(TouchAt(240, 432));
    ASSERT_TRUE(inFront(pool::KXGuidanceSettings.id));

    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

namespace {

// A page of the user interface's own, made at run time as the interface
// makes its list items: a list, the scroll bar beside it (a track and a
// thumb in a container) and a distance with its unit label.
struct FieldsPage {
    std::uint16_t mask, list, bar, thumb, number, unitLabel;
    static constexpr int kTrackHeight = 240;
    static constexpr std::uint16_t kListSlots = 25;

    // Every id from the program's own run-time counter; false when it ran out.
    bool Allocate()
    {
        for (std::uint16_t* id : {&mask, &list, &bar, &thumb, &number, &unitLabel, &m_track, &m_frame, &m_trackFill,
                                  &m_thumbFill})
            if ((*id = UIAllocateObjectId()) == 0xFFFF)
                return false;
        return true;
    }

    Bytes Records() const
    {
        namespace pw = vtpoolwriter;
        constexpr std::uint8_t kWhite = 1, kSilver = 7, kNavy = 15, kBlack = 0;
        constexpr std::uint16_t kTextFont = 3976;
        const std::vector<Bytes> records = {
            pw::DataMask(mask).Background(kWhite).Children({{list, 12, 40}, {bar, 408, 40}, {number, 12, 320},
                                                            {unitLabel, 220, 320}}),
            pw::InputList(list).Size(380, 40).Value(0).Items(std::vector<std::uint16_t>(kListSlots, 0xFFFF)),
            pw::Container(bar).Size(60, kTrackHeight + 1).Children({{m_track, 0, 0}, {thumb, 0, 0}}),
            pw::OutputRectangle(m_track).LineAttributes(m_frame).FillAttributes(m_trackFill).Size(60, kTrackHeight),
            pw::OutputRectangle(thumb).LineAttributes(m_frame).FillAttributes(m_thumbFill).Size(60, 1),
            pw::LineAttributes(m_frame).Colour(kBlack).Width(1),
            pw::FillAttributes(m_trackFill).Type(2).Colour(kSilver),
            pw::FillAttributes(m_thumbFill).Type(2).Colour(kNavy),
            pw::OutputNumber(number).Size(200, 40).Background(kWhite).Font(kTextFont).Justification(2),
            pw::OutputString(unitLabel).Size(120, 40).Background(kWhite).Font(kTextFont),
        };
        Bytes all;
        for (const Bytes& r : records)
            all.insert(all.end(), r.begin(), r.end());
        return all;
    }

private:
    std::uint16_t m_track = 0, m_frame = 0, m_trackFill = 0, m_thumbFill = 0;
};

// The client's pool is accepted again: the terminal answered the last End of
// Object Pool.
bool PoolAcceptedAgain()
{
    VIAPIContext* context = UIManager::GetVIClient();
    const bool accepted = context != nullptr && context->state.load() == VIAPIState::PoolAccepted;
    UIManager::ReleaseVIClient();
    return accepted;
}

}  // namespace

// The user interface's fields on the display's own terminal: a list of 25
// items on their run-time output strings, its scroll bar at the selected
// item, and a distance shown in the terminal's unit system with its "(ft)"
// label on a run-time string variable.
TEST(CabshellProgram, AListWithItsScrollBarAndADistanceInFeetOnTheDisplaysOwnTerminal)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("fields");
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    const AutomatedTestMode testMode;
    // The terminal's language and its (US) units reached the fields.
    ASSERT_TRUE(testsupport::WaitFor([] {
        return PoolAcceptedAgain() && UIGetGlobalUnitOfMeasureSystem() == "umsEnglish" &&
               UIGetGlobalLanguage() == "en";
    }, 60s)) << UIGetGlobalUnitOfMeasureSystem() << " " << UIGetGlobalLanguage();

    ASSERT_TRUE(DetachTheUserInterfaceTask(dir)) << testsupport::HistoryText(DisplayServicesHistory());
    UIHandlerRouter router;
    testsupport::UITestLoop loop(router);
    ASSERT_TRUE(loop.Ready());
    loop.Start();
    FieldsPage objects;
    std::unique_ptr<UIPage> page;
    std::unique_ptr<UIListField> list;
    std::unique_ptr<UIScrollBar> bar;
    std::unique_ptr<UINumberField> distance;
    constexpr int kSelected = 12;
    constexpr int kVisibleRows = 5;
    bool allocated = false;
    ASSERT_TRUE(loop.Run([&] {
        if (!(allocated = objects.Allocate()))
            return;
        const Bytes records = objects.Records();
        UIManager::TransferObjects(records.data(), std::uint32_t(records.size()));
        UIManager::EndOfObjectPool();
        page = std::make_unique<UIPage>(&router, objects.mask, "KXProgramFields");
        list = std::make_unique<UIListField>(router, objects.list, 0);
        std::vector<std::string> tracks;
        for (int i = 1; i <= FieldsPage::kListSlots; ++i)
            tracks.push_back("Track " + std::to_string(i));
        list->SetItems(tracks);
        list->SetSelectedIndex(kSelected);
        bar = std::make_unique<UIScrollBar>(objects.bar, FieldsPage::kTrackHeight, objects.thumb, false);
        bar->Update(kSelected, list->GetItemCount(), kVisibleRows);
        distance = std::make_unique<UINumberField>(objects.number, objects.unitLabel);
        distance->SetValue(20, "m", 12.5);  // an implement width
    }));
    ASSERT_TRUE(allocated);
    int items = 0;
    ASSERT_TRUE(loop.Run([&] { items = list->GetItemCount(); }));
    ASSERT_EQ(items, FieldsPage::kListSlots);
    // The thumb of 5 rows in 25 over a 240-pixel track, rows 8 to 12 in view.
    EXPECT_EQ(bar->GetThumbHeight(), 48);
    EXPECT_EQ(bar->GetTopRow(), 8);
    EXPECT_EQ(bar->GetThumbOffset(), 77);
    ASSERT_TRUE(testsupport::WaitFor(PoolAcceptedAgain, 60s));

    ASSERT_TRUE(BringTheWorkingSetHome(dir));
    MaskManagerSetDefaultPage("KXProgramFields");
    MaskManagerShowPage("KXProgramFields");
    bool shown = false;
    ASSERT_TRUE(testsupport::WaitFor([&] { return loop.Run([&] { shown = page->IsShown(); }) && shown; }, 30s));
    ExpectSnapshotMatchesGolden(dir, "fields_list_scroll_bar_and_feet.png");

    ASSERT_TRUE(loop.Run([&] {
        distance.reset();
        bar.reset();
        list.reset();
        page.reset();
    }));
    loop.Stop();
    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

// Nothing set up on a fresh root: the main page's run button brings, in
// place of the run page, the popup that says why, with the setup wizard as
// its shortcut; the shortcut opens the easy start on its first step. The
// basic setup asks first for the width, then for the recording source: the
// list holds what the recording source task offers, the manual source
// chosen, and next hands that choice to the task.
TEST(CabshellProgram, TheRunButtonOnAFreshRootOffersTheSetupWizard)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("runpagedisabled");
    ASSERT_TRUE(WithoutImplementNotice(dir));
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    const AutomatedTestMode testMode;

    ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(kx3::cormira::KXCormiraMain); }, 30s));
    ASSERT_EQ(RunShellbridge(dir, MainPageRunButton()).status, 0);
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(kx3::cormira::GenericPopupMask); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    ExpectSnapshotMatchesGolden(dir, kRunPageDisabled);
    // The popup's first shortcut, left in its text and buttons layout.
    const ShellRun touch = RunShellbridge(dir, TouchAt(112, 220));
    ASSERT_EQ(touch.status, 0) << touch.out;
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(kx3::cormira::KXModeSetup); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());

    // The basic setup button, then the width step's next (the third soft key).
    constexpr const char* kNextSoftKey = "--board touch 760 200";
    constexpr std::uint16_t kSourceList = 2639, kManualSource = 2643;
    ASSERT_EQ(RunShellbridge(dir, TouchAt(240, 122)).status, 0);
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(kx3::cormira::KXImplementWidth); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_EQ(RunShellbridge(dir, kNextSoftKey).status, 0);
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(kx3::cormira::KXRecordingSource); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    ExpectSnapshotMatchesGolden(dir, "ui_recording_source.png");
    const auto chosen = [&] {
        VT& vt = TheVT();
        VTHold messages(vt.MessageLock());
        const VTObjectPool* front = vt.GetActivePool();
        const auto* list = front != nullptr ? dynamic_cast<const VTInputList*>(front->FindObject(kSourceList)) : nullptr;
        const VTObject* item = list != nullptr ? list->GetSelectedItemObject() : nullptr;
        return item != nullptr ? item->GetObjectId() : std::uint16_t(0);
    };
    EXPECT_TRUE(testsupport::WaitFor([&] { return chosen() == kManualSource; }, 30s)) << chosen();
    EXPECT_EQ(FrontListChoice(kSourceList), "Manual");
    ASSERT_EQ(RunShellbridge(dir, kNextSoftKey).status, 0);
    EXPECT_TRUE(testsupport::WaitFor([] { return InFront(kx3::cormira::KXGuidanceTrackSelection); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    EXPECT_TRUE(testsupport::WaitFor([] {
        return testsupport::HistoryText(RecordingSourceLog())
                   .find("HandleNewRecordingSourceMessage() - Selected Source 1") != std::string::npos;
    }, 30s)) << testsupport::HistoryText(RecordingSourceLog());
}

// The run page on the display's own terminal: the operator confirms the
// agreement on a complete setup and touches the main page's run button, which
// brings the perspective run page (or a current setup update brings it first). Straight guidance on a line due north
// through the first fix of a receiver's capture, played through a
// pseudo-terminal on the first serial port: as the receiver drives away
// west of the line the lightbar's error number takes new values and its lit
// segments move.
TEST(CabshellProgram, TheRunButtonShowsTheRunPageWhoseLightbarFollowsAReceiversDrive)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    std::vector<std::string> epochs;
    std::vector<std::pair<double, double>> decoded;
    ASSERT_NO_FATAL_FAILURE(ReadTheCapture("garmin15x.log", epochs, decoded));
    ASSERT_GE(epochs.size(), 5u);
    testsupport::TempDir dir("runpage");
    ASSERT_NO_FATAL_FAILURE(PrepareCompleteSetup(dir.Path() / "root"));
    testsupport::PtyPair receiver;
    ASSERT_TRUE(receiver.Ok());
    ASSERT_NO_FATAL_FAILURE(PlaceTheReceiverOnTheFirstPort(dir, receiver));
    ASSERT_TRUE(WithoutImplementNotice(dir));
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    const AutomatedTestMode testMode;

    ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_TRUE(testsupport::WaitFor(
        [] { return InFront(kx3::cormira::KXCormiraMain) || InFront(kx3::cormira::PerspectiveHomePage); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    if (InFront(kx3::cormira::KXCormiraMain)) {
        ASSERT_EQ(RunShellbridge(dir, MainPageRunButton()).status, 0);
    }
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(kx3::cormira::PerspectiveHomePage); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    ExpectSnapshotMatchesGolden(dir, kRunPage);
    VT& vt = TheVT();
    vt.MessageLock().Take();
    const std::uint16_t displayPool = vt.GetActivePoolId();
    vt.MessageLock().Give();

    // What the guidance pages send: straight tracking, a new line "North"
    // from the capture's first fix due north, saved.
    const std::uint32_t logic = MsgQFindByName("GdBusinessLogicQ");
    ASSERT_NE(logic, 0u);
    GPSPosition a(GPSPosition::UNITS_MILLIMETRES);
    a.SetLatitude(decoded.front().first);
    a.SetLongitude(decoded.front().second);
    GPSPosition b(GPSPosition::UNITS_MILLIMETRES);
    ASSERT_TRUE(a.OffsetAlongHeading(b, 1000000.0, 0.0f));
    double bLatitude = 0.0, bLongitude = 0.0;
    b.GetLatitude(bLatitude);
    b.GetLongitude(bLongitude);
    ASSERT_TRUE(
        GuidanceMessageSender::SendEventFloat64Message(logic, MT_GDR_UI_UPDATE, UI_TRACKING_MODE, 0, 2.0, -1, 0));
    ASSERT_TRUE(GuidanceMessageSender::SendEventNameIdMessage(logic, MT_GDR_UI_UPDATE_STRAIGHT_COMP, UI_ADD_TRACK, 0,
                                                              BDC_ERID(), "North", -1, 0));
    ASSERT_TRUE(GuidanceMessageSender::SendEventTwoFloat64Message(logic, MT_GDR_UI_UPDATE_STRAIGHT_COMP, UI_A_LATLONG,
                                                                  0, decoded.front().first, decoded.front().second,
                                                                  -1, 0));
    ASSERT_TRUE(GuidanceMessageSender::SendEventTwoFloat64Message(logic, MT_GDR_UI_UPDATE_STRAIGHT_COMP, UI_B_LATLONG,
                                                                  0, bLatitude, bLongitude, -1, 0));
    ASSERT_TRUE(GuidanceMessageSender::SendEventValueMessage(logic, MT_GDR_UI_UPDATE_STRAIGHT_COMP, UI_SAVE_TRACK, 0,
                                                             -1, 0));

    // The capture round after round, each fix once the one before was
    // published and taken, until the page has shown three errors and two
    // patterns of lit segments (the port opens some time after the boot, and
    // the page reads the error five times a second).
    PacedReceiver paced(receiver);
    std::set<ShownLightbar> seen;
    std::set<std::uint16_t> inFront;
    std::set<std::uint32_t> numbers;
    std::set<std::string> patterns;
    const auto enough = [&] { return numbers.size() >= 3 && patterns.size() >= 2; };
    // The page sets its segments one message at a time, so a read between
    // two of them sees half the old lightbar and half the new: a lightbar
    // counts once two reads in a row find it the same.
    std::optional<ShownLightbar> previous;
    for (int round = 0; round < 40 && !enough(); ++round)
        for (std::size_t i = 0; i < epochs.size() && !enough(); ++i) {
            paced.Send(epochs[i], decoded[i].first, decoded[i].second, 5s);
            // A receiver's pace: the page's 200 ms timer shows each fix.
            testsupport::WaitFor([&] {
                vt.MessageLock().Take();
                inFront.insert(vt.GetActiveMaskId());
                vt.MessageLock().Give();
                const std::optional<ShownLightbar> shown = LightbarOfThePool(displayPool);
                const bool settled = shown && previous && *shown == *previous;
                previous = shown;
                if (settled && seen.insert(*shown).second) {
                    numbers.insert(shown->number);
                    patterns.insert(shown->segments);
                }
                return false;
            }, 300ms, 20ms);
        }
    paced.Unsubscribe();
    std::string report = "masks in front:";
    for (std::uint16_t mask : inFront)
        report += " " + std::to_string(mask);
    report += "\n";
    for (const ShownLightbar& shown : seen)
        report += std::to_string(shown.number) + " " + shown.segments + "\n";
    EXPECT_GE(numbers.size(), 3u) << report;
    EXPECT_GE(patterns.size(), 2u) << report;
    // West of a line due north: the segments light from the middle to one
    // side only, never both.
    for (const std::string& pattern : patterns)
        EXPECT_TRUE(pattern.substr(0, 12) == std::string(12, '.') || pattern.substr(12) == std::string(12, '.'))
            << pattern;
    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

namespace {

// The pool name the terminal gives the basic performance monitor: its bus,
// "_", and its NAME's eight bytes in hexadecimal, as "ISOShowNameTable" lists
// the monitor's node (address 24).
std::string MonitorPoolName(const std::string& table)
{
    const std::vector<std::string> row = NameTableRow(table, "0x18");
    if (row.size() < 13)
        return {};
    auto field = [&](std::size_t i) { return static_cast<std::uint32_t>(std::stoul(row[i])); };
    ISO_NAME name{};
    ISOBuildNAME(field(3), field(4), field(5), field(6), field(8), field(9), field(10), field(11), field(12), &name);
    std::string text = row[1] == "I" ? "1_" : "0_";
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (std::uint8_t byte : name.bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

// The work button on the monitor's page (at 8, 290 of its mask, which the
// first custom page places 160 pixels right of the screen's edge).
constexpr std::uint16_t kMonitorWorkButtonX = 160 + 8 + 70;

constexpr std::uint16_t kMonitorWorkButtonY = 290 + 20;

// Its implement width (at 150, 224, 110 by 24).
constexpr std::uint16_t kMonitorWidthX = 160 + 150 + 55;

constexpr std::uint16_t kMonitorWidthY = 224 + 12;

// The terminal's Language command, which any node may ask for.
constexpr std::uint32_t kLanguageCommandPgn = 0xFE0F;

// The monitor's node, as the VT status names the working set in front.
constexpr std::uint8_t kMonitorAddress = 0x18;

// The monitor's settings in the vehicle's folder.
std::filesystem::path PerformanceSettingsFile(const testsupport::TempDir& dir)
{
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(dir.Path() / "root/NAND Flash/sys/DATA", ec))
        if (entry.path().filename() == "PerformanceData.sdm")
            return entry.path();
    return {};
}

std::string PerformanceSettings(const testsupport::TempDir& dir)
{
    const std::filesystem::path file = PerformanceSettingsFile(dir);
    std::string text = file.empty() ? std::string() : testsupport::ReadFileBytes(file);
    std::erase(text, '\r');
    return text;
}

}  // namespace

// The basic performance monitor in the running program: with no tractor
// controller on the bus it connects about 10 s after the start, and once the
// layout manager's settings place its pool in the first custom page it is
// the home page; the work button toggles the manual source's work state, the
// width is typed on the number pad, and the operator's choices are in
// PerformanceData.sdm after the stop.
TEST(CabshellProgram, TheBasicPerformanceMonitorIsTheHomePageItsSettingsPlaceItIn)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("cabshell");
    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> program{ports[0], ports[1]};
    const std::vector<std::uint16_t> peerPorts{ports[2], ports[3]};
    ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, peerPorts)));
    DisableTheEmulator(dir);

    // A first run names the monitor's pool; its stop writes the settings.
    std::string poolName;
    {
        RunningCabshell cabshell(dir, dir.Str() + "/root");
        ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
        ASSERT_TRUE(cabshell.WaitFor("BPM: No TECU found", 90s)) << cabshell.Log();
        ASSERT_TRUE(testsupport::WaitFor([&] {
            poolName = MonitorPoolName(RunShellbridge(dir, "ISOShowNameTable").out);
            return !poolName.empty();
        }, 60s)) << cabshell.Log();
        ASSERT_TRUE(DumpUntil(dir, debugFiles, [](const std::string& histories) {
            return histories.find("The BPM is running") != std::string::npos;
        })) << AllDebugFiles(debugFiles) << cabshell.Log();
        cabshell.Signal(SIGTERM);
        ASSERT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
        EXPECT_EQ(cabshell.Log().find("BPM: ERROR"), std::string::npos) << cabshell.Log();
    }
    const std::string saved = PerformanceSettings(dir);
    for (const char* line : {"[BasicPerfMonData]", "FunctionIndex1=1\n", "FunctionIndex8=10\n", "SelectedSource=2\n",
                             "ImplementWidth=25.000000\n", "ImplementWidthUnits=\"ft\"\n"})
        EXPECT_NE(saved.find(line), std::string::npos) << line << "\n" << saved;

    // The operator chose the work button as the source meanwhile (the
    // recording source offers the implement switch, the default choice).
    std::string chosen = saved;
    chosen.replace(chosen.find("SelectedSource=2"), 16, "SelectedSource=1");
    testsupport::WriteFileBytes(PerformanceSettingsFile(dir), chosen);

    const std::filesystem::path layout = dir.Path() / "root/NAND Flash/sys/DATA/LayoutManager/LayoutManager.sdm";
    std::filesystem::create_directories(layout.parent_path());
    testsupport::WriteFileBytes(layout, "[CustomPage00]\nPane00Pool = \"" + poolName + "\"\nPane00Mask = 256\nIsIncluded = 1\n");
    AcceptTheAgreement(dir);

    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    ASSERT_EQ(RunShellbridge(dir, "VTSetAutomatedTestMode 1").status, 0);
    UdpBusPeer<testsupport::ScriptedWorkingSet> peer(peerPorts, program, "WS", AtTheTestAddress);
    ASSERT_TRUE(peer.Started());
    testsupport::ScriptedWorkingSet& ws = peer.Peer();
    ASSERT_TRUE(JoinTheTerminal(ws));

    // About 10 s after the start the monitor's page is a home page, once the
    // pool it names is there: the display's own page is the first, and the
    // home key moves on to the monitor's (it passes over pages without
    // content).
    // The focus as with the display's pages: on the side panel's Home when
    // the layout page was the first screen drawn.
    const std::vector<std::string> goldens = {"basic_performance_monitor_page.png",
                                              "basic_performance_monitor_page_home_focused.png"};
    testsupport::PaletteImage screen;
    // A screen read shows the last frame drawn, which can be from before the
    // last press, while the VT status names the mask in front as soon as the
    // press has moved it: presses follow the status, so that a second press
    // never goes out while the first is still on its way (two would move on
    // past the monitor's page and back to the display's).
    // On a fresh root the display's first screen is the main page with the
    // popup that says why the run page is not shown.
    constexpr std::uint16_t kRunPageMask = 1338, kMainPageMask = 1251, kPopupMask = 1006;
    const auto displaysOwn = [&](std::optional<std::uint16_t> mask) {
        return mask == kRunPageMask || mask == kMainPageMask || mask == kPopupMask;
    };
    const auto maskInFront = [&]() -> std::optional<std::uint16_t> {
        const Bytes status = ws.LastStatus();
        if (status.size() != 8)
            return std::nullopt;
        return static_cast<std::uint16_t>(status[2] | status[3] << 8);
    };
    // The work rate reads "---" until the performance data publish one,
    // which they do on every republish request but the first of the run: the
    // monitor asks for one when it starts and again whenever the terminal's
    // language command reaches its accepted pool, and whether such a command
    // came by then is the machine's timing. The working set asks for the
    // command (as any node may) while the monitor's page is in front until
    // the page shows the work rate, 0.0 while standing.
    ASSERT_TRUE(ws.Await([&] {
        const std::optional<std::uint16_t> mask = maskInFront();
        if (displaysOwn(mask)) {
            RunShellbridge(dir, "--board key home");
            // A press moves the status on; only one made before the
            // monitor's pool is in passes over its empty page and leaves the
            // status on the display's page, and only then is another press due.
            ws.Await([&] { return maskInFront() != mask; }, 3s);
            return false;
        }
        const Bytes status = ws.LastStatus();
        if (status.size() == 8 && status[1] == kMonitorAddress)
            ws.RequestPGN(kLanguageCommandPgn, ws.Terminal());
        return mask.has_value() && ReadScreen(ws, dir, &screen) &&
               MatchesGolden(screen, MatchedGolden(screen, goldens));
    }, 90s)) << ::testing::PrintToString(ws.LastStatus()) << KeepTheScreen(screen, goldens.front())
              << cabshell.Log();
    ExpectScreenMatchesGolden(screen, MatchedGolden(screen, goldens));

    // The work button (1962) of the manual source.
    EXPECT_EQ(ws.SendPointer(true, kMonitorWorkButtonX, kMonitorWorkButtonY), 0u);
    EXPECT_EQ(ws.SendPointer(false, kMonitorWorkButtonX, kMonitorWorkButtonY), 0u);
    EXPECT_TRUE(DumpUntil(dir, debugFiles, [](const std::string& histories) {
        const std::size_t at = histories.find("BasicPerfMonApp ****");
        return at != std::string::npos && histories.find("Source is  1, workState is 1", at) != std::string::npos;
    })) << AllDebugFiles(debugFiles);

    // The implement width (1204) typed on the terminal's number pad: 30 ft.
    const auto touch = [&](std::uint16_t x, std::uint16_t y) {
        EXPECT_EQ(ws.SendPointer(true, x, y), 0u);
        EXPECT_EQ(ws.SendPointer(false, x, y), 0u);
    };
    // The faces of the pad's keys 1 and 3, beside their digits.
    const auto padShown = [](const testsupport::PaletteImage& s) {
        return s.At(265, 245) == kSilver && s.At(412, 245) == kSilver;
    };
    touch(kMonitorWidthX, kMonitorWidthY);
    ASSERT_TRUE(AwaitScreen(ws, dir, padShown, &screen)) << cabshell.Log();
    const std::pair<std::uint16_t, std::uint16_t> k3{440, 267}, k0{329, 333}, enter{513, 333};
    for (const auto& key : {k3, k0, enter})
        touch(key.first, key.second);
    EXPECT_TRUE(AwaitScreen(ws, dir, [&](const testsupport::PaletteImage& s) { return !padShown(s); }, &screen));

    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    const std::string stored = PerformanceSettings(dir);
    EXPECT_NE(stored.find("SelectedSource=1\n"), std::string::npos) << stored;
    EXPECT_NE(stored.find("ImplementWidth=30.000000\n"), std::string::npos) << stored;
}

// A simulated tractor ECU (identity 4711) on the implement bus sends its
// wheel-based speed of 5 m/s, engine speed and fuel rate: the performance
// data task takes the wheel speed as its source, names the vehicle after the
// tractor and counts its distance and hours into that vehicle's
// PerformanceData.sdm, beside the monitor's own section.
TEST(CabshellProgram, ATractorsWheelSpeedIsCountedIntoItsVehiclesPerformanceData)
{
    testsupport::TempDir dir("cabshell");
    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> program{ports[0], ports[1]};
    const std::vector<std::uint16_t> sim{ports[2], ports[3]};
    ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, sim)));
    BackgroundProgram tractor(dir.Path() / "implement_sim.log",
                              ImplementSimArgs(sim, program, {"--family", "tractor", "--identity", "4711"}));
    ASSERT_TRUE(testsupport::WaitFor([&] { return tractor.Log().find("tractor at address 0xF0") != std::string::npos; },
                                     30s))
        << tractor.Log();

    // The seconds the program counts run from the speed source to the stop:
    // the source is set after the last dump that does not show it began (or
    // after the start) and before the one that does ended, the stop after
    // SIGTERM and before the exit.
    using Clock = std::chrono::steady_clock;
    Clock::time_point notYetSourced = Clock::now();
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    std::string histories;
    ASSERT_TRUE(testsupport::WaitFor([&] {
        const Clock::time_point asked = Clock::now();
        RunShellbridge(dir, "HistoryDumpAllToFile");
        histories = AllDebugFiles(debugFiles);
        if (histories.find("Setting the speed source from 0 to 3") != std::string::npos)
            return true;
        notYetSourced = asked;
        return false;
    }, 60s, kDumpPause)) << histories << cabshell.Log();
    const Clock::time_point sourced = Clock::now();
    EXPECT_EQ(histories.find("Setting the speed source from 0 to 3"),
              histories.rfind("Setting the speed source from 0 to 3"));
    ASSERT_TRUE(DumpUntil(dir, debugFiles, [](const std::string& dumps) {
        return dumps.find("The BPM is running") != std::string::npos;
    })) << cabshell.Log();

    // Twenty seconds of counting: the window the seconds are known in (a
    // dump pause and the stop, two or three seconds) stays a small share of
    // them, and a count one second in ten off shows.
    while (Clock::now() - sourced < 20s)
        std::this_thread::sleep_for(200ms);
    const Clock::time_point stopAsked = Clock::now();
    cabshell.Signal(SIGTERM);
    ASSERT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    const Clock::time_point exited = Clock::now();
    const double atLeast = std::chrono::duration<double>(stopAsked - sourced).count();
    const double atMost = std::chrono::duration<double>(exited - notYetSourced).count();

    const std::filesystem::path data = dir.Path() / "root/NAND Flash/sys/DATA";
    ASSERT_TRUE(std::filesystem::exists(data / "Tractor/4711/PerformanceData.sdm"))
        << PerformanceSettingsFile(dir);
    const auto value = [](const std::string& text, const std::string& key) {
        const std::size_t at = text.find("\n" + key + "=");
        return at == std::string::npos ? -1.0 : std::stod(text.substr(at + key.size() + 2));
    };
    const std::string totals = PerformanceSettings(dir);
    const double distance = value(totals, "TotalDistance");
    const double engineHours = value(totals, "TotalEngineHours");
    // 5 m/s for the seconds run, within 2 %: a busy machine delays the
    // task's one-second ticks, and the task counts the seconds it missed.
    // It counts whole seconds: the one begun before the stop is not counted.
    EXPECT_GE(distance, 5.0 * (0.98 * atLeast - 1.0)) << totals << "seconds run " << atLeast << " to " << atMost;
    EXPECT_LE(distance, 1.02 * 5.0 * atMost) << totals << "seconds run " << atLeast << " to " << atMost;
    EXPECT_GT(engineHours, 0.0) << totals;
    // Both count the same seconds: the wheels turn while the engine runs.
    EXPECT_NEAR(distance, 5.0 * engineHours * 3600.0, 5.01) << totals;
    EXPECT_NE(totals.find("[BasicPerfMonData]"), std::string::npos) << totals;
    EXPECT_NE(totals.find("[PerformanceData]"), std::string::npos) << totals;

    std::string info = testsupport::ReadFileBytes(data / "PlatformVT/VehicleInfo.sdm");
    std::erase(info, '\r');
    EXPECT_NE(info.find("VehicleSystem=\"Tractor\""), std::string::npos) << info;
    EXPECT_NE(info.find("GUID=\"4711\""), std::string::npos) << info;
}

// Without a tractor and without the CCD bus nobody sends ground-based speed:
// ten seconds after the start the performance data task says it becomes
// the source of it (the radar input is not wired, so it sends nothing).
TEST(CabshellProgram, WithoutATractorTheDisplayBecomesTheSourceOfGroundBasedSpeed)
{
    testsupport::TempDir dir("cabshell");
    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    std::string histories;
    ASSERT_TRUE(DumpUntil(dir, debugFiles, [&](const std::string& dumps) {
        histories = dumps;
        return histories.find("Becoming the source for CAN radar speed messages") != std::string::npos;
    }, 90s)) << histories << cabshell.Log();
    EXPECT_EQ(histories.find("CCD network detected"), std::string::npos) << "no CCD bus is wired";
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// A working set's alarm mask with acoustic signal 0 comes to the front and
// is heard: ten 784 Hz tones of 100 ms, started 150 ms apart, at the loud
// level, in the stream of the sound device (SDL's disk driver, real time).
TEST(CabshellProgram, AnAlarmMaskSoundsItsAcousticSignal)
{
    testsupport::TempDir dir("cabshell");
    const std::filesystem::path audio = dir.Path() / "audio.raw";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", audio.c_str(), 1);
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> program{ports[0], ports[1]};
    const std::vector<std::uint16_t> peerPorts{ports[2], ports[3]};
    ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, peerPorts)));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();

    UdpBusPeer<testsupport::ScriptedWorkingSet> peer(peerPorts, program, "WS", AtTheTestAddress);
    ASSERT_TRUE(peer.Started());
    testsupport::ScriptedWorkingSet& ws = peer.Peer();
    ASSERT_TRUE(ws.Await([&] { return ws.IsClaimed(); }, 5s));
    ws.RequestAddressClaims();
    ASSERT_TRUE(ws.Await([&] { return ws.FindTerminal() != 254; }, 5s));
    ASSERT_EQ(ws.SendWorkingSetMaster(), 0u);
    ASSERT_EQ(ws.SendMaintenance(true), 0u);
    ws.KeepMaintained();

    constexpr std::uint16_t kAlarm = 1100;
    std::vector<Bytes> records = vtpoolwriter::ImplementPool();
    records.push_back(vtpoolwriter::AlarmMask(kAlarm).Background(12).Priority(0).AcousticSignal(0).Children(
        {{999, 100, 100}}));
    const Bytes pool = vtpoolwriter::Join(records);
    Bytes transfer = {0x11};
    transfer.insert(transfer.end(), pool.begin(), pool.end());
    const std::uint32_t before = ws.SessionsDone();
    ASSERT_EQ(ws.Send(transfer), 0u);
    ASSERT_TRUE(ws.Await([&] { return ws.SessionsDone() + ws.SessionsFailed() > before; }, 10s));
    ASSERT_EQ(ws.SessionsFailed(), 0u);
    Bytes response;
    ASSERT_EQ(ws.Send({0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 0u);
    ASSERT_TRUE(ws.Await([&] { return ws.WaitForResponse(0x12, &response, 0ms); }, 10s));
    ASSERT_EQ(response, (Bytes{0x12, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF}));

    // Change Active Mask of its working set (object 0) to the alarm mask: it
    // comes to the front without the operator, and the VT status names it.
    ASSERT_EQ(ws.Send({0xAD, 0x00, 0x00, std::uint8_t(kAlarm), std::uint8_t(kAlarm >> 8), 0xFF, 0xFF, 0xFF}), 0u);
    ASSERT_TRUE(ws.Await([&] { return ws.WaitForResponse(0xAD, &response, 0ms); }, 10s));
    EXPECT_EQ(response, (Bytes{0xAD, std::uint8_t(kAlarm), std::uint8_t(kAlarm >> 8), 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE(ws.Await([&] {
        const Bytes last = ws.LastStatus();
        return last.size() == 8 && last[1] == ws.Address() && last[2] == std::uint8_t(kAlarm) &&
               last[3] == std::uint8_t(kAlarm >> 8);
    }, 10s)) << ::testing::PrintToString(ws.LastStatus());

    // The tones in the device's stream, once it has gone well past the last.
    auto tones = [&] { return TonesInAudioFile(audio, 140, 175); };
    std::vector<testsupport::AudioBurst> found;
    EXPECT_TRUE(testsupport::WaitFor([&] { return (found = tones()).size() >= 10; }, 30s)) << cabshell.Log();
    ASSERT_EQ(found.size(), 10u);
    // Each play is placed on the stream at the moment the one before was
    // meant to end, so the tones sit on a 150 ms grid however late the sound
    // task woke. Only a wake later than the device's lead can push one tone
    // behind its moment (never ahead of it), and such a rare push must not
    // carry over to the tones after it.
    std::vector<double> offsetsMs;
    for (std::size_t i = 0; i < found.size(); ++i)
        offsetsMs.push_back(double(found[i].start) * 1000.0 / 22050.0 - 150.0 * double(i));
    std::vector<double> sorted = offsetsMs;
    std::nth_element(sorted.begin(), sorted.begin() + 4, sorted.end());
    const double gridMs = sorted[4];
    int onTheGrid = 0;
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(double(found[i].length), 2205, 2);     // 100 ms
        EXPECT_NEAR(double(found[i].crossings), 157, 2);   // of 784 Hz
        EXPECT_NEAR(found[i].peak, 32767, 2);              // the loud level, 100 %
        EXPECT_GE(offsetsMs[i], gridMs - 5) << "a tone ahead of its moment";
        onTheGrid += std::abs(offsetsMs[i] - gridMs) <= 5 ? 1 : 0;
    }
    EXPECT_GE(onTheGrid, 8) << ::testing::PrintToString(offsetsMs);

    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
    ASSERT_EQ(RunShellbridge(dir, "HistoryDumpAllToFile").status, 0);
    const std::string histories = AllDebugFiles(debugFiles);
    EXPECT_NE(histories.find("PlayTone: cnt=10 frq=784 onT=100 ofT=50 pri=24"), std::string::npos) << histories;
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}
