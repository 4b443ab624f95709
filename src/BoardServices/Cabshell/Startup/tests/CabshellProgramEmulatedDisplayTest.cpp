// The emulated older display: its controllers, speed, steering, guidance and curves.
#include "CabshellProgramFixture.hpp"

using namespace programtest;

namespace {

// The emulator's picture (its pale background) beside its key G.
// Any of the emulator's pages: its pale ground in the picture's bottom-left
// corner (a page's header may be dark) and its keys beside it.
bool EmulatorPageShown(const testsupport::PaletteImage& s) { return s.At(178, 330) == 230 && s.At(412, 351) == kSilver; }

// The emulator's working set chosen in the working-set menu and its page
// shown. Its letter depends on which pools have joined the terminal by then,
// which a busy machine decides: each letter the menu has is tried, from F
// down and then up, until one shows the emulator's page. Every choice closes
// the menu, so the menu key opens it again for the next.
bool ChooseTheEmulator(SettingsOperator& op, const testsupport::TempDir& dir, testsupport::PaletteImage* screen)
{
    // The letters A to J as the function keys F1 to F10 send them.
    constexpr std::uint8_t kLetterKeys[] = {0x05, 0x06, 0x04, 0x0C, 0x03, 0x0B, 0x83, 0x0A, 0x01, 0x09};
    const std::string order = "FEDCBAGH";
    std::string tried;
    for (;;) {
        if (!op.OpenTheMenu(screen))
            return false;
        char letter = 0;
        for (const char candidate : order)
            if (tried.find(candidate) == std::string::npos && MenuHasLetter(*screen, candidate)) {
                letter = candidate;
                break;
            }
        if (letter == 0) {
            ADD_FAILURE() << "no letter of the menu (tried " << tried << ") chose the emulator; the screen is "
                          << KeepTheScreen(*screen, ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                                        std::string("-menu.png"));
            return false;
        }
        tried += letter;
        op.Press({kLetterKeys[letter - 'A']});
        // The pool chosen is drawn in the same pass that drops the menu.
        if (!op.Shows([](const testsupport::PaletteImage& s) { return !WorkingSetMenuShown(s); }, screen)) {
            ADD_FAILURE() << "letter " << letter << " left the menu open; the screen is "
                          << KeepTheScreen(*screen, ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                                        std::string("-chosen.png"));
            return false;
        }
        if (EmulatorPageShown(*screen))
            return testsupport::WaitFor([&] { return SnapshotScreen(dir, screen) && EmulatorPageShown(*screen); });
    }
}

// The program settled with the emulator's pool joined, and the emulator's
// page put in front through a keypad on the bridge, which then leaves the
// bridge's ports to the test's controller.
::testing::AssertionResult BringTheEmulatorToFront(RunningCabshell& cabshell, const testsupport::TempDir& dir,
                                                   const BridgedRoot& bridged, testsupport::PaletteImage* screen)
{
    if (!StartSettled(cabshell, dir) || !cabshell.WaitFor("KXD4E: pool transfer completed"))
        return ::testing::AssertionFailure() << "the program did not settle with the emulator\n" << cabshell.Log();
    SettingsOperator op(cabshell, dir, bridged.peer, bridged.program);
    if (!op.Join() || !ChooseTheEmulator(op, dir, screen))
        return ::testing::AssertionFailure() << "the emulator's page did not come in front\n" << cabshell.Log();
    return ::testing::AssertionSuccess();
}

// The maker's test controller on the bridge, in one of its modes.
std::vector<std::string> Kxd4Controller(const BridgedRoot& bridged, std::vector<std::string> options)
{
    options.insert(options.begin(), KXD4_CONTROLLER_PROGRAM);
    for (const std::string& port :
         {std::string("--udp"), std::to_string(bridged.peer[0]), std::to_string(bridged.program[0]),
          std::to_string(bridged.peer[1]), std::to_string(bridged.program[1])})
        options.push_back(port);
    return options;
}

}  // namespace

// Detection (the shipped mode) with a KXD4 answering at 128 on the bridge:
// the emulator finds it and joins the terminal with no working set of its
// own; it still ends with the program.
TEST(CabshellProgram, TheOlderDisplayEmulatorStaysAwayWhileAKXD4Answers)
{
    testsupport::TempDir dir("cabshell");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    BackgroundProgram kxd4(dir.Path() / "older_display.log",
                           {OLDER_DISPLAY_PROGRAM, "--udp", std::to_string(bridged.peer[0]),
                            std::to_string(bridged.program[0]), std::to_string(bridged.peer[1]),
                            std::to_string(bridged.program[1]), "--kxd4"});
    ASSERT_TRUE(testsupport::WaitFor([&] { return kxd4.Log().find("older display: started at 128") != std::string::npos; }))
        << kxd4.Log();
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("KXD4E: KXD4 display attached, emulation not needed.\n")) << cabshell.Log();
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    EXPECT_NE(kxd4.Log().find("older display: answered request 1\n"), std::string::npos) << kxd4.Log();
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    const std::string log = cabshell.Log();
    EXPECT_EQ(log.find("KXD4E: No KXD4 found"), std::string::npos) << log;
    EXPECT_EQ(log.find("KXD4E: pool transfer completed"), std::string::npos) << log;
    EXPECT_EQ(log.find("KXD4E: ERROR"), std::string::npos) << log;
    EXPECT_EQ(kxd4.Stop(), 0) << kxd4.Log();
    EXPECT_NE(kxd4.Log().find("older display: 1 requests, 1 answered\n"), std::string::npos) << kxd4.Log();
}

namespace {

void PrepareTheEmulatorsImage(const testsupport::TempDir& dir,
                              const std::vector<std::pair<std::size_t, std::uint8_t>>& changes);

}  // namespace

// Emulation forced on, a controller of the maker on the bridge: it registers
// with the emulated display, gets the address list, draws a rectangle and a
// text on run page 1, and the page dumps it asks for decode to exactly the
// page the same records draw. The display's own windows are switched off
// (settings image byte 456), so that the page holds the controller's
// drawing alone.
TEST(CabshellProgram, AControllerDrawsOnTheEmulatedDisplayAndReadsItBackThroughAPageDump)
{
    testsupport::TempDir dir("cabshell");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    ASSERT_NO_FATAL_FAILURE(PrepareTheEmulatorsImage(dir, {{456, 1}}));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("KXD4E: pool transfer completed")) << cabshell.Log();
    BackgroundProgram controller(dir.Path() / "kxd4_controller.log",
                                 Kxd4Controller(bridged, {}));
    EXPECT_EQ(controller.WaitExit(std::chrono::seconds(180)), 0) << controller.Log() << cabshell.Log();
    const std::string log = controller.Log();
    EXPECT_NE(log.find("kxd4 controller: registered"), std::string::npos) << log;
    EXPECT_NE(log.find("kxd4 controller: address list 112"), std::string::npos) << log;
    EXPECT_NE(log.find(" 8000 bytes, "), std::string::npos) << log;
    EXPECT_NE(log.find(", 0 bytes differ\n"), std::string::npos) << log;
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// Emulation forced on, the emulator's working set chosen in the working-set
// menu: the older display's screen (its first page with the speed window a
// fresh display has on row D, no speed heard yet) with its keys, in the
// device's own snapshot.
TEST(CabshellProgram, TheOlderDisplayEmulatorsScreenAndKeysShowWhenItsWorkingSetIsChosen)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("cabshell");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    ASSERT_TRUE(SetTheEmulatorMode(dir, '1'));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(StartSettled(cabshell, dir)) << cabshell.Log();
    ASSERT_TRUE(cabshell.WaitFor("KXD4E: pool transfer completed")) << cabshell.Log();
    SettingsOperator op(cabshell, dir, bridged.peer, bridged.program);
    ASSERT_TRUE(op.Join()) << cabshell.Log();
    testsupport::PaletteImage screen;
    ASSERT_TRUE(ChooseTheEmulator(op, dir, &screen)) << cabshell.Log();
    // The snapshot is taken again until the terminal has drawn the page.
    testsupport::WaitFor([&] {
        return SnapshotScreen(dir, &screen) && MatchesGolden(screen, "kxd4_emulator_screen.png");
    }, 60s);
    ExpectScreenMatchesGolden(screen, "kxd4_emulator_screen.png");
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// Emulation forced on, the emulator's working set chosen and a controller of
// the maker on the bridge that raises an alarm pop-up: the emulated display
// shows it over its run page, and a touch on the emulator's G button is
// forwarded to the controller, which then closes it.
TEST(CabshellProgram, AControllersAlarmPopupShowsOnTheEmulatedDisplayAndItsKeyReachesTheController)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("cabshell");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    ASSERT_TRUE(SetTheEmulatorMode(dir, '1'));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    testsupport::PaletteImage screen;
    ASSERT_TRUE(BringTheEmulatorToFront(cabshell, dir, bridged, &screen));
    // The terminal may report the keypad's leaving in front of the
    // emulator's page; its OK puts the page in front again (a touch there
    // without the report hits nothing).
    const auto acknowledge = [&] { RunShellbridge(dir, "--board touch 400 443"); };

    BackgroundProgram controller(dir.Path() / "kxd4_controller.log",
                                 Kxd4Controller(bridged, {"--popup"}));
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            acknowledge();
            return controller.Log().find("kxd4 controller: pop-up 208 shown\n") != std::string::npos;
        },
        120s))
        << controller.Log();
    testsupport::WaitFor(
        [&] {
            acknowledge();
            return SnapshotScreen(dir, &screen) && MatchesGolden(screen, "kxd4_emulator_popup.png");
        },
        60s);
    ExpectScreenMatchesGolden(screen, "kxd4_emulator_popup.png");

    // The emulator's key G.
    EXPECT_EQ(RunShellbridge(dir, "--board touch 412 351").status, 0);
    EXPECT_EQ(controller.WaitExit(std::chrono::seconds(120)), 0) << controller.Log() << cabshell.Log();
    EXPECT_NE(controller.Log().find("kxd4 controller: key G\n"), std::string::npos) << controller.Log();
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// Emulation forced on, the emulator's working set chosen and a controller of
// the maker on the bridge that offers an information page: the emulator's I
// button shows the INFO list with the controller on row A, and A gives the
// controller the screen (mode status 7, 0) and shows its page.
TEST(CabshellProgram, TheEmulatedDisplaysInfoListOpensAControllersInformationPage)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("cabshell");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    ASSERT_TRUE(SetTheEmulatorMode(dir, '1'));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    testsupport::PaletteImage screen;
    ASSERT_TRUE(BringTheEmulatorToFront(cabshell, dir, bridged, &screen));
    const auto acknowledge = [&] { RunShellbridge(dir, "--board touch 400 443"); };
    BackgroundProgram controller(dir.Path() / "kxd4_controller.log",
                                 Kxd4Controller(bridged, {"--info"}));
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            acknowledge();
            return controller.Log().find("kxd4 controller: registered") != std::string::npos;
        },
        120s))
        << controller.Log();
    // The terminal's report of the keypad's leaving may still come: the
    // keys of the emulator stand in front before I is touched.
    testsupport::PaletteImage emulator;
    ASSERT_TRUE(testsupport::ReadPalettePng(std::string(CABSHELL_GOLDEN_DIR) + "/kxd4_emulator_screen.png", emulator));
    const auto keysShown = [&](const testsupport::PaletteImage& s) {
        for (int y = 15; y < 375; ++y)
            for (int x = 380; x < 630; ++x)
                if (s.At(x, y) != emulator.At(x, y))
                    return false;
        return s.At(400, 10) == emulator.At(400, 10);
    };
    testsupport::WaitFor([&] { return SnapshotScreen(dir, &screen) && !keysShown(screen); }, 10s);
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            if (SnapshotScreen(dir, &screen) && keysShown(screen))
                return true;
            acknowledge();
            return false;
        },
        60s));

    // The emulator's I button.
    EXPECT_EQ(RunShellbridge(dir, "--board touch 476 143").status, 0);
    testsupport::WaitFor([&] { return SnapshotScreen(dir, &screen) && MatchesGolden(screen, "kxd4_info_list.png"); },
                         60s);
    ExpectScreenMatchesGolden(screen, "kxd4_info_list.png");

    // Its key B (A is the guidance map's), touched again while the
    // controller has not heard of it: on a two-core machine a touch now and
    // then never reaches it.
    auto touched = std::chrono::steady_clock::now();
    EXPECT_EQ(RunShellbridge(dir, "--board touch 412 91").status, 0);
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            if (controller.Log().find("kxd4 controller: info page requested\n") != std::string::npos)
                return true;
            if (std::chrono::steady_clock::now() - touched > 10s) {
                RunShellbridge(dir, "--board touch 412 91");
                touched = std::chrono::steady_clock::now();
            }
            return false;
        },
        60s))
        << controller.Log();
    testsupport::WaitFor([&] { return SnapshotScreen(dir, &screen) && MatchesGolden(screen, "kxd4_info_page.png"); },
                         60s);
    ExpectScreenMatchesGolden(screen, "kxd4_info_page.png");
    EXPECT_EQ(controller.Stop(), 0) << controller.Log();
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

namespace {

// The emulator forced on and the terminal in metric units (it tells the
// emulator so); the emulator starts as a display leaves the factory, with
// no settings image, and so with its speed window on row D of run page 1.
void PrepareAFreshEmulatorInMetricUnits(const testsupport::TempDir& dir)
{
    ASSERT_TRUE(SetTheEmulatorMode(dir, '1'));
    testsupport::WriteFileBytes(dir.Path() / "root/NAND Flash/sys/DATA/PlatformVT/PlatformVT.sdm",
                                "[VTMetrics]\nSystemUnitFormat = 0\n");
}

}  // namespace

// The maker's GPS receiver at 28 on the bridge sends its fix and 10 km/h of
// ground speed; the fresh emulated display, whose speed window stands on row
// D of run page 1, shows the speed there once the operator touches its R
// button.
TEST(CabshellProgram, TheEmulatedDisplayShowsTheGpsReceiversGroundSpeedInItsSpeedWindow)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("cabshell");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    ASSERT_NO_FATAL_FAILURE(PrepareAFreshEmulatorInMetricUnits(dir));

    RunningCabshell cabshell(dir, dir.Str() + "/root");
    testsupport::PaletteImage screen;
    ASSERT_TRUE(BringTheEmulatorToFront(cabshell, dir, bridged, &screen));
    BackgroundProgram gps(dir.Path() / "kxd4_gps.log",
                          Kxd4Controller(bridged, {"--gps"}));
    ASSERT_TRUE(testsupport::WaitFor([&] { return gps.Log().find("kxd4 gps: sending\n") != std::string::npos; }, 60s))
        << gps.Log();
    // The terminal may report the keypad's leaving in front of the
    // emulator's page; its OK puts the page in front again. Then the
    // emulator's R.
    testsupport::WaitFor(
        [&] {
            RunShellbridge(dir, "--board touch 400 443");
            RunShellbridge(dir, "--board touch 477 195");
            return SnapshotScreen(dir, &screen) && MatchesGolden(screen, "kxd4_emulator_speed.png");
        },
        60s);
    ExpectScreenMatchesGolden(screen, "kxd4_emulator_speed.png");
    EXPECT_EQ(gps.Stop(), 0) << gps.Log();
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// A tractor on the CCD bus, through the board's hand controls. Before a
// machine talks the bus is not wired and the emulated display sends nothing
// on it; with the tractor's engine hours but no speed it asks for one (0x72);
// the tractor's ground speed of 10 km/h (0x48) then shows in the fresh
// display's speed window after the R button.
TEST(CabshellProgram, TheEmulatedDisplayAsksATractorOnTheCcdBusForItsSpeedAndShowsIt)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("cabshell");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    ASSERT_NO_FATAL_FAILURE(PrepareAFreshEmulatorInMetricUnits(dir));

    RunningCabshell cabshell(dir, dir.Str() + "/root");
    testsupport::PaletteImage screen;
    ASSERT_TRUE(BringTheEmulatorToFront(cabshell, dir, bridged, &screen));
    const ShellRun unwired = RunShellbridge(dir, "--board ccd-sent");
    EXPECT_EQ(unwired.status, 0);
    EXPECT_EQ(unwired.out, "");
    const ShellRun hours = RunShellbridge(dir, "--board ccd-send 19 05 00 01 02");
    EXPECT_EQ(hours.status, 0);
    EXPECT_EQ(hours.out, "Board: CCD frame 19 05 00 01 02 put on the bus\n");
    std::string sent;
    EXPECT_TRUE(testsupport::WaitFor([&] {
        sent += RunShellbridge(dir, "--board ccd-sent").out;
        return sent.find("72 00 00 00 00 00\n") != std::string::npos;
    })) << sent;

    testsupport::WaitFor(
        [&] {
            RunShellbridge(dir, "--board ccd-send 48 27 10");
            RunShellbridge(dir, "--board touch 400 443");
            RunShellbridge(dir, "--board touch 477 195");
            return SnapshotScreen(dir, &screen) && MatchesGolden(screen, "kxd4_emulator_speed.png");
        },
        60s);
    ExpectScreenMatchesGolden(screen, "kxd4_emulator_speed.png");
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

namespace {

// The emulator forced on and its settings image changed between two starts:
// the first start creates the image, then each (offset, value) is written.
void PrepareTheEmulatorsImage(const testsupport::TempDir& dir,
                              const std::vector<std::pair<std::size_t, std::uint8_t>>& changes)
{
    ASSERT_TRUE(SetTheEmulatorMode(dir, '1'));
    std::filesystem::path image;
    {
        RunningCabshell first(dir, dir.Str() + "/root");
        ASSERT_TRUE(StartSettled(first, dir)) << first.Log();
        ASSERT_TRUE(testsupport::WaitFor([&] {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path() / "root"))
                if (entry.path().filename() == "KXD4EEPROM.dat" && std::filesystem::file_size(entry.path()) == 1024) {
                    image = entry.path();
                    return true;
                }
            return false;
        })) << first.Log();
        first.Signal(SIGTERM);
        ASSERT_EQ(first.WaitExit(), 0) << first.Log();
    }
    std::string bytes = testsupport::ReadFileBytes(image);
    ASSERT_EQ(bytes.size(), 1024u);
    for (const auto& [offset, value] : changes)
        bytes[offset] = static_cast<char>(value);
    testsupport::WriteFileBytes(image, bytes);
}

// Straight-line guidance on (machine type 0x30: family 3, guidance bit 4)
// and the steering controller enabled.
const std::vector<std::pair<std::size_t, std::uint8_t>> kSteeredStraightLines = {{468, 0x30}, {504, 1}};

// The CCD frames the display sent, one a line, gathered from `ccd-sent`
// until pred holds for one of them.
bool TheDisplaySentOnTheCcdBus(const testsupport::TempDir& dir, const std::function<bool(const std::string&)>& pred,
                               std::string* all, std::string* found)
{
    return testsupport::WaitFor(
        [&] {
            const std::string more = RunShellbridge(dir, "--board ccd-sent").out;
            *all += more;
            std::istringstream lines(more);
            for (std::string line; std::getline(lines, line);)
                if (pred(line)) {
                    *found = line;
                    return true;
                }
            return false;
        },
        60s);
}

std::vector<unsigned> HexBytes(const std::string& line)
{
    std::vector<unsigned> bytes;
    std::istringstream in(line);
    for (std::string token; in >> token;)
        bytes.push_back(static_cast<unsigned>(std::stoul(token, nullptr, 16)));
    return bytes;
}

// A steering command on the CCD bus: 0x64, the flags with bit 1 always set,
// the cross-track and heading words and the XOR of every other byte in
// byte 6.
bool IsSteeringCommand(const std::string& line)
{
    const std::vector<unsigned> b = HexBytes(line);
    if (b.size() != 7 || b[0] != 0x64 || (b[1] & 0x02) == 0)
        return false;
    unsigned checksum = 0;
    for (std::size_t i = 0; i < b.size(); ++i)
        if (i != 6)
            checksum ^= b[i];
    return checksum == b[6];
}

}  // namespace

// The guidance cycle runs on the scripted receiver's differential fixes, the
// steering controller on the bridge reports itself ready (state bit 2), and
// the display sends its steering command on the CCD bus once the bus is
// wired, beside the same command on CAN.
TEST(CabshellProgram, TheEmulatedDisplaySendsItsSteeringCommandOnTheCcdBusToAReadySteeringController)
{
    testsupport::TempDir dir("cabshell");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    ASSERT_NO_FATAL_FAILURE(PrepareTheEmulatorsImage(dir, kSteeredStraightLines));

    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(StartSettled(cabshell, dir) && cabshell.WaitFor("KXD4E: pool transfer completed")) << cabshell.Log();
    EXPECT_EQ(RunShellbridge(dir, "--board ccd-send 19 05 00 01 02").status, 0);
    BackgroundProgram peers(dir.Path() / "kxd4_gps.log",
                            Kxd4Controller(bridged, {"--gps", "--differential", "4", "--steering", "0x10"}));
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return peers.Log().find("kxd4 steering: state 10 reported\n") != std::string::npos; }, 90s))
        << peers.Log() << cabshell.Log();
    // Without a line the command is not ready (bit 0), but it tells of the
    // receiver's differential fix with correction type 4 (bit 2).
    std::string sent;
    std::string command;
    EXPECT_TRUE(TheDisplaySentOnTheCcdBus(
        dir, [](const std::string& line) { return IsSteeringCommand(line) && (HexBytes(line)[1] & 0x05) == 0x04; },
        &sent, &command))
        << sent << peers.Log();
    // The same command on CAN carries the cross-track word in the same two
    // bytes, low byte first.
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return peers.Log().find("kxd4 steering: command 77 ") != std::string::npos; }, 30s))
        << peers.Log();
    EXPECT_EQ(peers.Stop(), 0) << peers.Log();
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// A controller on the bridge asks for every identification text: the
// serial and part numbers, the firmware texts, the language list naming
// the display's language from LANG01.LAN, and the boot version last. Then a
// further display at 129 subscribes to CCD frame 0x99 at the primary
// display, and a 7-byte frame on the CCD bus reaches it in two relay chunks.
TEST(CabshellProgram, TheEmulatedDisplayIdentifiesItselfAndRelaysASubscribedCcdFrameToAFurtherDisplay)
{
    testsupport::TempDir dir("cabshell");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    ASSERT_TRUE(SetTheEmulatorMode(dir, '1'));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(StartSettled(cabshell, dir) && cabshell.WaitFor("KXD4E: pool transfer completed")) << cabshell.Log();

    BackgroundProgram ident(dir.Path() / "kxd4_ident.log", Kxd4Controller(bridged, {"--ident"}));
    ASSERT_EQ(ident.WaitExit(150s), 0) << ident.Log();
    const std::string log = ident.Log();
    std::vector<unsigned> types;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("kxd4 ident: type ", 0) == 0)
            types.push_back(static_cast<unsigned>(std::stoul(line.substr(17))));
    ASSERT_GE(types.size(), 10u) << log;
    EXPECT_EQ(types[0], 0u) << log;
    EXPECT_EQ(types[1], 1u) << log;
    EXPECT_TRUE(types[2] == 2 || types[2] == 3) << log;
    EXPECT_EQ((std::vector<unsigned>{types[3], types[4], types[5]}), (std::vector<unsigned>{3, 4, 9})) << log;
    // Each language: its entry (14), one to four name chunks (16-19) and its
    // version (20); the boot version (15) closes the answer.
    std::size_t at = 6;
    unsigned languages = 0;
    while (at < types.size() && types[at] == 14) {
        ++languages;
        ++at;
        std::size_t chunks = 0;
        for (; at < types.size() && types[at] == 16 + chunks && chunks < 4; ++at)
            ++chunks;
        EXPECT_GE(chunks, 1u) << log;
        ASSERT_LT(at, types.size()) << log;
        EXPECT_EQ(types[at++], 20u) << log;
    }
    EXPECT_GE(languages, 1u) << log;
    ASSERT_EQ(at + 1, types.size()) << log;
    EXPECT_EQ(types[at], 15u) << log;
    EXPECT_NE(log.find("kxd4 ident: language 1: English\n"), std::string::npos) << log;
    EXPECT_NE(log.find("kxd4 ident: type 3 5A 54 37 31 36 38\n"), std::string::npos) << log;  // "ZT7168"
    EXPECT_NE(log.find("kxd4 ident: type 9 31 2E 39 33 41 00\n"), std::string::npos) << log;  // "1.93A"

    BackgroundProgram further(dir.Path() / "kxd4_display.log", Kxd4Controller(bridged, {"--display", "0x99"}));
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return further.Log().find("kxd4 display: subscribed to 99\n") != std::string::npos; }, 90s))
        << further.Log();
    // The subscription may reach the display after a frame: the frame goes
    // on the bus again until it is relayed.
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            RunShellbridge(dir, "--board ccd-send 99 01 02 03 04 05 06");
            return further.Log().find("kxd4 display: CCD frame 99 01 02 03 04 05 06\n") != std::string::npos;
        },
        60s))
        << further.Log();
    const std::string relayed = further.Log();
    const std::size_t first = relayed.find("kxd4 display: relayed to 129: 3F 21 99 01 02 03 04 05\n");
    EXPECT_NE(first, std::string::npos) << relayed;
    EXPECT_NE(relayed.find("kxd4 display: relayed to 129: 3F 22 06\n", first), std::string::npos) << relayed;
    EXPECT_EQ(further.Stop(), 0) << further.Log();
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

namespace {

// The emulator's picture, beside its keys, differs between the two screens.
bool TheEmulatorsPictureDiffers(const testsupport::PaletteImage& a, const testsupport::PaletteImage& b)
{
    if (a.pixels.size() != b.pixels.size() || a.pixels.empty())
        return true;
    for (int y = 15; y < 336; ++y)
        for (int x = 176; x < 377; ++x)
            if (a.At(x, y) != b.At(x, y))
                return true;
    return false;
}

// One of the emulator's keys touched until the page it leads to shows as in
// its golden image. On a busy machine a touch now and then never reaches
// the emulator: the key is touched again while the picture stays as it was.
// The terminal may still report the keypad's leaving in front of the page;
// its OK puts the page in front again.
bool TouchTheEmulatorsKeyFor(const testsupport::TempDir& dir, const std::string& key, const std::string& golden,
                             testsupport::PaletteImage* screen)
{
    const testsupport::PaletteImage before = *screen;
    // The terminal's notice that the test's keypad has left the bus may come
    // up over the picture at any moment; its OK (400 443) puts it back, and a
    // key the notice took is touched again.
    const auto noticeDismissed = [&] {
        if (screen->At(412, 351) == kSilver)
            return true;
        RunShellbridge(dir, "--board touch 400 443");
        return false;
    };
    for (int attempt = 0; attempt < 6; ++attempt) {
        RunShellbridge(dir, "--board touch 400 443");
        RunShellbridge(dir, "--board touch " + key);
        if (testsupport::WaitFor(
                [&] {
                    return SnapshotScreen(dir, screen) && noticeDismissed() &&
                           (MatchesGolden(*screen, golden) || TheEmulatorsPictureDiffers(before, *screen));
                },
                15s))
            return testsupport::WaitFor(
                [&] { return SnapshotScreen(dir, screen) && noticeDismissed() && MatchesGolden(*screen, golden); },
                60s);
    }
    return false;
}

// The terminal's notice that the keypad at 0x81 has left the bus, taken away
// before the emulator's keys are worked. It comes up three seconds after
// the keypad's last maintenance, over whatever the test does then, and the
// page it leaves for has its focus on its first key: a key touched just
// before it would no longer show focused. Its OK is touched while a snapshot
// shows it, until the terminal logs it answered and the page is back.
bool DismissTheKeypadsLeaving(RunningCabshell& cabshell, const testsupport::TempDir& dir,
                              testsupport::PaletteImage* screen)
{
    const std::string shown = "OnChangeActiveMask 3205,  1594 PushActiveAlarmMask\n";
    const std::string answered = "OnChangeActiveMask 3205,  1594 ACKActiveAlarmMask\n";
    if (!testsupport::WaitFor([&] {
            const std::string log = cabshell.Log();
            const std::size_t left = log.find("sourceAddress: 0x81\n");
            return left != std::string::npos && log.find(shown, left) != std::string::npos;
        }, testsupport::kWaitBound, 20ms))
        return false;
    return testsupport::WaitFor([&] {
        if (!SnapshotScreen(dir, screen))
            return false;
        if (cabshell.Log().find(answered) != std::string::npos)
            return EmulatorPageShown(*screen);
        if (!EmulatorPageShown(*screen))
            RunShellbridge(dir, "--board touch 400 443");
        return false;
    });
}

// The emulator's keys by their place on its page.
constexpr const char* kEmulatorKeyD = "412 195";

constexpr const char* kEmulatorKeyF = "412 299";

constexpr const char* kEmulatorKeyA = "412 39";

constexpr const char* kEmulatorKeyS = "477 91";

constexpr const char* kEmulatorKeyR = "477 195";

}  // namespace

// The operator sets a display as it leaves the factory (no settings image)
// to straight-line guidance and defines a line on its own pages, by its keys
// alone: SETUP, its guidance entry, A for the mode ("Straight"), F for A
// where the machine stands, 50 m driven north and D for B there, R twice to
// the guidance page. On the line the lightbar is centred; one metre east of
// it the lightbar and the off-track readout move to the offset, and the
// steering command on the CCD bus carries it: 200 steps of 5 mm off the
// centre word 32000.
TEST(CabshellProgram, AFreshEmulatedDisplaySetToAStraightLineByItsKeysGuidesAMachineOneMetreBesideIt)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("cabshell");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    ASSERT_NO_FATAL_FAILURE(PrepareAFreshEmulatorInMetricUnits(dir));

    RunningCabshell cabshell(dir, dir.Str() + "/root");
    testsupport::PaletteImage screen;
    ASSERT_TRUE(BringTheEmulatorToFront(cabshell, dir, bridged, &screen));
    EXPECT_EQ(RunShellbridge(dir, "--board ccd-send 19 05 00 01 02").status, 0);
    // The drive at 36 km/h: the 50 m take five seconds of fixes a tenth
    // of a second apart.
    BackgroundProgram peers(dir.Path() / "kxd4_gps.log",
                            Kxd4Controller(bridged, {"--gps", "--differential", "4", "--steering", "0x10", "--drive",
                                                     "--drive-speed", "36"}),
                            true);
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return peers.Log().find("kxd4 steering: state 10 reported\n") != std::string::npos; }, 90s))
        << peers.Log();
    ASSERT_TRUE(DismissTheKeypadsLeaving(cabshell, dir, &screen))
        << KeepTheScreen(screen, "keypad_notice.png") << cabshell.Log();
    // SETUP lists the guidance entry on row A; it opens the guidance page
    // with guidance off, A there steps the mode to straight lines, and F
    // (which also applies the new mode) takes A at the machine's place.
    ASSERT_TRUE(TouchTheEmulatorsKeyFor(dir, kEmulatorKeyS, "kxd4_setup_list.png", &screen))
        << KeepTheScreen(screen, "kxd4_setup_list.png");
    ASSERT_TRUE(TouchTheEmulatorsKeyFor(dir, kEmulatorKeyA, "kxd4_guidance_setup_off.png", &screen))
        << KeepTheScreen(screen, "kxd4_guidance_setup_off.png");
    ASSERT_TRUE(TouchTheEmulatorsKeyFor(dir, kEmulatorKeyA, "kxd4_guidance_setup.png", &screen))
        << KeepTheScreen(screen, "kxd4_guidance_setup.png");
    ASSERT_TRUE(TouchTheEmulatorsKeyFor(dir, kEmulatorKeyF, "kxd4_guidance_point_a.png", &screen))
        << KeepTheScreen(screen, "kxd4_guidance_point_a.png");
    ASSERT_TRUE(peers.Send("north 50"));
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return peers.Log().find("kxd4 gps: at 50.0 m north, 0.0 m east\n") != std::string::npos; }, 90s))
        << peers.Log();
    // B 50 m north of A: the line heads 0 degrees from A at 48.1 N 11.5 E.
    ASSERT_TRUE(TouchTheEmulatorsKeyFor(dir, kEmulatorKeyD, "kxd4_guidance_line_set.png", &screen))
        << KeepTheScreen(screen, "kxd4_guidance_line_set.png");
    // Leaving the setup with guidance newly switched on brings the display's
    // own menu (its soft-key set-up) first; R there brings the guidance page,
    // the lightbar centred on the line.
    ASSERT_TRUE(TouchTheEmulatorsKeyFor(dir, kEmulatorKeyR, "kxd4_own_menu.png", &screen))
        << KeepTheScreen(screen, "kxd4_own_menu.png");
    ASSERT_TRUE(TouchTheEmulatorsKeyFor(dir, kEmulatorKeyR, "kxd4_guidance_on_line.png", &screen))
        << KeepTheScreen(screen, "kxd4_guidance_on_line.png");
    ASSERT_TRUE(peers.Send("east 1"));
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return peers.Log().find("kxd4 gps: at 50.0 m north, 1.0 m east\n") != std::string::npos; }, 30s))
        << peers.Log();
    // Steering ready (bit 0) with the line defined, 200 steps of 5 mm off
    // the centre word to the right of the line; a ten-millionth of a degree
    // of longitude, the receiver's step, is 7 mm.
    std::string sent;
    std::string command;
    EXPECT_TRUE(TheDisplaySentOnTheCcdBus(
        dir,
        [](const std::string& line) {
            if (!IsSteeringCommand(line))
                return false;
            const std::vector<unsigned> b = HexBytes(line);
            const int word = static_cast<int>(b[2] << 8 | b[3]);
            return word >= 31798 && word <= 31802 && (b[1] & 0x01) != 0;
        },
        &sent, &command))
        << sent.substr(sent.size() > 4000 ? sent.size() - 4000 : 0) << peers.Log();
    // The lightbar's cursor a metre to the right and the off-track readout
    // of 0.99 m.
    testsupport::WaitFor(
        [&] { return SnapshotScreen(dir, &screen) && MatchesGolden(screen, "kxd4_guidance_one_metre_off.png"); }, 60s);
    ExpectScreenMatchesGolden(screen, "kxd4_guidance_one_metre_off.png");
    EXPECT_EQ(peers.Stop(), 0) << peers.Log();
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    // The emulator, its tones played, stops with the program in time.
    EXPECT_EQ(cabshell.Log().find("timeout waiting for terminal clients to quit"), std::string::npos) << cabshell.Log();
}

namespace {

// The emulated display's picture on the terminal's screen, 200 x 320 left
// of its keys.
bool EmulatorPictureDiffers(const testsupport::PaletteImage& a, const testsupport::PaletteImage& b)
{
    for (int y = 15; y < 336; ++y)
        for (int x = 176; x < 376; ++x)
            if (a.At(x, y) != b.At(x, y))
                return true;
    return false;
}

// The emulator's keys in front as on its first page: the terminal may report
// the keypad's leaving over them, and its OK puts the page in front again.
bool TheEmulatorsKeysInFront(const testsupport::TempDir& dir, testsupport::PaletteImage* screen)
{
    testsupport::PaletteImage emulator;
    if (!testsupport::ReadPalettePng(std::string(CABSHELL_GOLDEN_DIR) + "/kxd4_emulator_screen.png", emulator))
        return false;
    const auto keysShown = [&](const testsupport::PaletteImage& s) {
        for (int y = 15; y < 375; ++y)
            for (int x = 380; x < 630; ++x)
                if (s.At(x, y) != emulator.At(x, y))
                    return false;
        return s.At(400, 10) == emulator.At(400, 10);
    };
    testsupport::WaitFor([&] { return SnapshotScreen(dir, screen) && !keysShown(*screen); }, 10s);
    return testsupport::WaitFor(
        [&] {
            if (SnapshotScreen(dir, screen) && keysShown(*screen))
                return true;
            RunShellbridge(dir, "--board touch 400 443");
            return false;
        },
        60s);
}

// One of the emulator's keys touched, and the picture the firmware draws for
// it, settled (two snapshots alike) and no longer the one before. A touch
// that changed nothing in 20 s is made again: on a busy machine one now and
// then does not reach the emulator.
bool TouchTheEmulatorsKey(const testsupport::TempDir& dir, int x, int y, testsupport::PaletteImage* screen)
{
    testsupport::PaletteImage before;
    if (!SnapshotScreen(dir, &before))
        return false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (RunShellbridge(dir, "--board touch " + std::to_string(x) + " " + std::to_string(y)).status != 0)
            return false;
        testsupport::PaletteImage last = before;
        if (testsupport::WaitFor(
                [&] {
                    if (!SnapshotScreen(dir, screen))
                        return false;
                    const bool settled = !EmulatorPictureDiffers(*screen, last) && EmulatorPictureDiffers(*screen, before);
                    last = *screen;
                    return settled;
                },
                20s))
            return true;
    }
    return false;
}

// The terminal's reprogramming keycard node switched off: it claims 252 at
// start, the address where the emulated display expects its data device.
void WithoutTheKeycardNode(const testsupport::TempDir& dir)
{
    const std::filesystem::path file = dir.Path() / "root/NAND Flash/sys/DATA/StartUp/ComponentSettings.sdm";
    testsupport::WriteFileBytes(file, testsupport::ReadFileBytes(file) + "\n[ControllerReprog]\nEnabled = 0\n");
}

// The maker's data device on the bridge, holding a data set of these bytes.
std::vector<std::string> DataDevice(const BridgedRoot& bridged, std::size_t bytes)
{
    return {KXD4_DATA_DEVICE_PROGRAM, "--holds", std::to_string(bytes), "--udp", std::to_string(bridged.peer[0]),
            std::to_string(bridged.program[0]), std::to_string(bridged.peer[1]), std::to_string(bridged.program[1])};
}

}  // namespace

// The operator copies a data set from the maker's data device at 252 on the
// bridge into the emulated display: S, the guidance entry A, the curve mode
// (A three times), the transfer page E, the receive choice B and its
// confirmation C. The exchange runs to its end: the display erases its
// store, takes the device's reference point and 250 bytes in three
// acknowledged blocks (its flash stand-ins log each word they are given),
// finds the device's CRC matching and shows the result page.
TEST(CabshellProgram, TheEmulatedDisplayReceivesACurveDataSetFromTheDataDeviceAndShowsTheResult)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("cabshell");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    ASSERT_TRUE(SetTheEmulatorMode(dir, '1'));
    WithoutTheKeycardNode(dir);
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    testsupport::PaletteImage screen;
    ASSERT_TRUE(BringTheEmulatorToFront(cabshell, dir, bridged, &screen));
    BackgroundProgram device(dir.Path() / "kxd4_data_device.log", DataDevice(bridged, 250));
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return device.Log().find("kxd4 data device: tracks shared\n") != std::string::npos; }, 60s))
        << device.Log();
    ASSERT_TRUE(TheEmulatorsKeysInFront(dir, &screen));

    const struct {
        const char* what;
        int x, y;
    } touches[] = {
        {"S (setup list)", 476, 91}, {"A (guidance setup)", 412, 39}, {"A (straight)", 412, 39},
        {"A (pivot)", 412, 39},      {"A (curve)", 412, 39},          {"E (transfer page)", 412, 247},
        {"B (receive)", 412, 91},    {"C (confirmed)", 412, 143},
    };
    for (const auto& touch : touches)
        ASSERT_TRUE(TouchTheEmulatorsKey(dir, touch.x, touch.y, &screen))
            << touch.what << ": the picture stayed; the screen is "
            << KeepTheScreen(screen, ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                         std::string("-touch.png"))
            << "\n"
            << device.Log();
    EXPECT_EQ(device.WaitExit(std::chrono::seconds(120)), 0) << device.Log() << cabshell.Log();
    const std::string log = device.Log();
    EXPECT_NE(log.find("kxd4 data device: the display opened data set 1\n"), std::string::npos) << log;
    std::vector<std::uint8_t> data(250);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 37 + 11);
    char crc[8];
    std::snprintf(crc, sizeof crc, "0x%04X", unsigned(testsupport::ReferenceCrc16Mcrf4xx(data.data(), data.size())));
    EXPECT_NE(log.find(std::string("kxd4 data device: sent 250 bytes, CRC ") + crc + ", the display found it matching\n"),
              std::string::npos)
        << log;

    testsupport::WaitFor(
        [&] { return SnapshotScreen(dir, &screen) && MatchesGolden(screen, "kxd4_transfer_received.png"); }, 60s);
    ExpectScreenMatchesGolden(screen, "kxd4_transfer_received.png");
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    EXPECT_EQ(cabshell.Log().find("KXD4E: ERROR"), std::string::npos) << cabshell.Log();
    // The received curve is kept in the emulator's folder for the next start.
    std::string paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path() / "root"))
        if (entry.path().filename() == "KXD4PATHS.dat")
            paths = testsupport::ReadFileBytes(entry.path());
    ASSERT_EQ(paths.size(), 0x40000u);
    EXPECT_EQ(std::vector<std::uint8_t>(paths.begin(), paths.begin() + 250), data);
    EXPECT_EQ(static_cast<std::uint8_t>(paths[250]), 0xFF);
}

namespace {

// The emulator forced on and its settings image with guidance on straight
// lines in the first sub-mode (machine type 0x31), a line north through the
// scripted receiver's fix (48.1 N and the longitude given) in the first line
// slot, so that the machine stands on the line, and the guidance view setting
// kept (dword 484), which brings the guidance page up when RUN starts: a
// first start creates the image, then the test writes them.
void PrepareTheEmulatorsGuidance(const testsupport::TempDir& dir, double longitude = -30.0)
{
    std::vector<std::pair<std::size_t, std::uint8_t>> changes = {{468, 0x31}, {484, 1}};
    const auto put = [&changes](std::size_t offset, const auto& value) {
        std::uint8_t raw[sizeof value];
        std::memcpy(raw, &value, sizeof value);
        for (std::size_t n = 0; n < sizeof value; ++n)
            changes.emplace_back(offset + n, raw[n]);
    };
    put(96, 48.1);
    put(104, longitude);
    put(112, 1.0F);
    put(116, 0.0F);
    PrepareTheEmulatorsImage(dir, changes);
}

}  // namespace

// The operator records a curve on a fresh emulated display by its keys: SETUP,
// the guidance entry A, A three times for "Curve", C (its confirmation), R
// twice to the guidance page, G switches recording on, 50 m driven north, G
// switches it off. The program stops, and the recorded paths file holds the
// pass: record 1 as zeros, its points and a separator. A second start with
// the receiver on the bus keeps it whole.
TEST(CabshellProgram, ACurveRecordedByTheEmulatedDisplaysKeysIsKeptInItsFileAcrossARestart)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("cabshell");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    ASSERT_NO_FATAL_FAILURE(PrepareAFreshEmulatorInMetricUnits(dir));
    const std::vector<std::string> peersOptions = {"--gps", "--differential", "4", "--steering", "0x10",
                                                   "--drive", "--drive-speed", "36"};
    {
        RunningCabshell cabshell(dir, dir.Str() + "/root");
        testsupport::PaletteImage screen;
        ASSERT_TRUE(BringTheEmulatorToFront(cabshell, dir, bridged, &screen));
        BackgroundProgram peers(dir.Path() / "kxd4_gps.log", Kxd4Controller(bridged, peersOptions), true);
        ASSERT_TRUE(testsupport::WaitFor(
            [&] { return peers.Log().find("kxd4 steering: state 10 reported\n") != std::string::npos; }, 90s))
            << peers.Log();
        ASSERT_TRUE(DismissTheKeypadsLeaving(cabshell, dir, &screen))
            << KeepTheScreen(screen, "keypad_notice.png") << cabshell.Log();
        const std::pair<int, int> keys[] = {{477, 91},  {412, 39},  {412, 39},  {412, 39},
                                            {412, 39},  {412, 143}, {477, 195}, {477, 195}};
        int step = 0;
        for (const auto& [x, y] : keys) {
            ++step;
            ASSERT_TRUE(TouchTheEmulatorsKey(dir, x, y, &screen))
                << KeepTheScreen(screen, "kxd4_curve_step_" + std::to_string(step) + ".png");
        }
        ASSERT_TRUE(TouchTheEmulatorsKey(dir, 412, 351, &screen)) << KeepTheScreen(screen, "kxd4_curve_recording.png");
        ASSERT_TRUE(peers.Send("north 50"));
        ASSERT_TRUE(testsupport::WaitFor(
            [&] { return peers.Log().find("kxd4 gps: at 50.0 m north, 0.0 m east\n") != std::string::npos; }, 90s))
            << peers.Log();
        ASSERT_TRUE(TouchTheEmulatorsKey(dir, 412, 351, &screen)) << KeepTheScreen(screen, "kxd4_curve_recorded.png");
        EXPECT_EQ(peers.Stop(), 0) << peers.Log();
        cabshell.Signal(SIGTERM);
        ASSERT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    }
    // The pass in the store: record 1 as zeros (the pass's start, the
    // store's reference point), then its points up to a separator.
    std::filesystem::path file;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path() / "root"))
        if (entry.path().filename() == "KXD4PATHS.dat")
            file = entry.path();
    ASSERT_FALSE(file.empty());
    const std::string store = testsupport::ReadFileBytes(file);
    ASSERT_EQ(store.size(), 262144u);
    EXPECT_EQ(store.substr(8, 8), std::string(8, '\0'));
    int points = 0;
    while (store.compare(16 + 8 * points, 2, "\xFF\xFF", 2) != 0)
        ++points;
    EXPECT_GE(points, 1) << "the pass's points";
    EXPECT_EQ(store.substr(16 + 8 * points, 6), std::string("\xFF\xFF\0\0\0\0", 6)) << "its separator";

    // A second start reads the store, scans it and keeps the pass as it was.
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(StartSettled(cabshell, dir) && cabshell.WaitFor("KXD4E: pool transfer completed")) << cabshell.Log();
    BackgroundProgram peers(dir.Path() / "kxd4_gps2.log",
                            Kxd4Controller(bridged, {"--gps", "--differential", "4", "--drive"}), true);
    ASSERT_TRUE(testsupport::WaitFor([&] { return peers.Log().find("kxd4 gps: sending\n") != std::string::npos; }, 60s))
        << peers.Log();
    EXPECT_EQ(peers.Stop(), 0) << peers.Log();
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    EXPECT_EQ(cabshell.Log().find("recorded paths file"), std::string::npos) << cabshell.Log();
    EXPECT_TRUE(testsupport::ReadFileBytes(file) == store) << "the pass kept whole";
}

namespace {

// The cross-track word of the display's steering command to the controller
// on CAN, as the steering controller prints it ("77", the flags, then the
// word low byte first); -1 for another line.
int SteeringCrossTrackWord(const std::string& line)
{
    const std::string prefix = "kxd4 steering: command ";
    if (line.rfind(prefix, 0) != 0)
        return -1;
    const std::vector<unsigned> b = HexBytes(line.substr(prefix.size()));
    return b.size() == 8 && b[0] == 0x77 ? static_cast<int>(b[3] | b[4] << 8) : -1;
}

}  // namespace

// The operator records a bending pass on a fresh emulated display by its
// keys (recording switched on with G on the guidance page, 20 m north and
// 20 m north-east driven, G off), and the program stops. Started again, the
// receiver a metre east of the pass's first leg and driven 10 m along it:
// the curve guidance takes the recorded pass up from its file, and the
// steering command to the controller carries a metre to the right of it
// (the smooth curve towards the bend moves the line by up to 10 inches),
// where it stood at the centre word, with nothing to follow, before.
TEST(CabshellProgram, ACurveRecordedByTheEmulatedDisplaysKeysGuidesAfterARestart)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("cabshell");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    ASSERT_NO_FATAL_FAILURE(PrepareAFreshEmulatorInMetricUnits(dir));
    {
        RunningCabshell cabshell(dir, dir.Str() + "/root");
        testsupport::PaletteImage screen;
        ASSERT_TRUE(BringTheEmulatorToFront(cabshell, dir, bridged, &screen));
        BackgroundProgram peers(dir.Path() / "kxd4_gps.log",
                                Kxd4Controller(bridged, {"--gps", "--differential", "4", "--steering", "0x10",
                                                         "--drive", "--drive-speed", "36"}),
                                true);
        ASSERT_TRUE(testsupport::WaitFor(
            [&] { return peers.Log().find("kxd4 steering: state 10 reported\n") != std::string::npos; }, 90s))
            << peers.Log();
        ASSERT_TRUE(DismissTheKeypadsLeaving(cabshell, dir, &screen))
            << KeepTheScreen(screen, "keypad_notice.png") << cabshell.Log();
        // S, A, A three times for "Curve", C, R twice, G.
        const std::pair<int, int> keys[] = {{477, 91},  {412, 39},  {412, 39},  {412, 39}, {412, 39},
                                            {412, 143}, {477, 195}, {477, 195}, {412, 351}};
        int step = 0;
        for (const auto& [x, y] : keys) {
            ++step;
            ASSERT_TRUE(TouchTheEmulatorsKey(dir, x, y, &screen))
                << KeepTheScreen(screen, "kxd4_bend_step_" + std::to_string(step) + ".png");
        }
        ASSERT_TRUE(peers.Send("north 20"));
        ASSERT_TRUE(peers.Send("northeast 20"));
        ASSERT_TRUE(testsupport::WaitFor(
            [&] { return peers.Log().find("kxd4 gps: at 34.1 m north, 14.1 m east\n") != std::string::npos; }, 90s))
            << peers.Log();
        ASSERT_TRUE(TouchTheEmulatorsKey(dir, 412, 351, &screen)) << KeepTheScreen(screen, "kxd4_bend_recorded.png");
        EXPECT_EQ(peers.Stop(), 0) << peers.Log();
        cabshell.Signal(SIGTERM);
        ASSERT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    }

    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(StartSettled(cabshell, dir) && cabshell.WaitFor("KXD4E: pool transfer completed")) << cabshell.Log();
    BackgroundProgram peers(dir.Path() / "kxd4_gps2.log",
                            Kxd4Controller(bridged, {"--gps", "--differential", "4", "--steering", "0x10", "--drive"}),
                            true);
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return peers.Log().find("kxd4 steering: state 10 reported\n") != std::string::npos; }, 90s))
        << peers.Log();
    ASSERT_TRUE(peers.Send("east 1"));
    ASSERT_TRUE(peers.Send("north 10"));
    const std::string there = "kxd4 gps: at 10.0 m north, 1.0 m east\n";
    ASSERT_TRUE(testsupport::WaitFor([&] { return peers.Log().find(there) != std::string::npos; }, 90s)) << peers.Log();
    // One inch is 5.08 steps of the word below its centre 32000.
    const auto commands = [&](std::size_t from) {
        std::vector<int> words;
        std::istringstream lines(peers.Log().substr(from));
        for (std::string line; std::getline(lines, line);)
            if (const int word = SteeringCrossTrackWord(line); word >= 0)
                words.push_back(word);
        return words;
    };
    EXPECT_EQ(commands(0).front(), 32000) << peers.Log();
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            const std::vector<int> words = commands(0);
            return !words.empty() && words.back() >= 31749 && words.back() <= 31851;
        },
        30s))
        << peers.Log();
    EXPECT_EQ(peers.Stop(), 0) << peers.Log();
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// With guidance on and its view kept, the emulated display shows its
// guidance page; the maker's GPS receiver on the bridge sends a 3-D fix with
// corrections of type 3: west of 30 degrees west the page shows "3D" and
// "WAAS", east of it "EGNOS" (each on a fresh root: a lost fix brings an
// alarm over the page).
TEST(CabshellProgram, TheEmulatedDisplaysGuidancePageNamesTheCorrectionByTheRegionOfTheFix)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    for (const auto& [longitude, golden] :
         {std::pair{"-31", "kxd4_guidance_waas.png"}, std::pair{"-29", "kxd4_guidance_egnos.png"}}) {
        SCOPED_TRACE(golden);
        testsupport::TempDir dir("cabshell");
        BridgedRoot bridged;
        ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
        ASSERT_NO_FATAL_FAILURE(PrepareTheEmulatorsGuidance(dir, std::stod(longitude)));

        RunningCabshell cabshell(dir, dir.Str() + "/root");
        testsupport::PaletteImage screen;
        ASSERT_TRUE(BringTheEmulatorToFront(cabshell, dir, bridged, &screen));
        BackgroundProgram gps(dir.Path() / "kxd4_gps.log",
                              Kxd4Controller(bridged, {"--gps", "--differential", "3", "--longitude", longitude}));
        ASSERT_TRUE(testsupport::WaitFor([&] { return gps.Log().find("kxd4 gps: sending\n") != std::string::npos; }, 60s))
            << gps.Log();
        // The terminal may report the keypad's leaving in front of the
        // emulator's page; its OK puts the page in front again.
        testsupport::WaitFor(
            [&, golden = golden] {
                RunShellbridge(dir, "--board touch 400 443");
                return SnapshotScreen(dir, &screen) && MatchesGolden(screen, golden);
            },
            90s);
        ExpectScreenMatchesGolden(screen, golden);
        EXPECT_EQ(gps.Stop(), 0) << gps.Log();
        cabshell.Signal(SIGTERM);
        EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    }
}
