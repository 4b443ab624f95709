// Diagnostics, the service and diagnostic tools, and network information.
#include "CabshellProgramFixture.hpp"

#include <optional>

using namespace programtest;

using onscreen::ExpectSnapshotMatchesGoldenBeside;

namespace {

// The diagnostics pages' buttons, at the bottom of each page: home on the
// left, the previous and next pages on the right.
std::string DiagnosticsHomeButton() { return TouchAt(61, 449); }

std::string DiagnosticsNextButton() { return TouchAt(419, 449); }

// The capture's fix whose values the GPS page shows in its golden image.
constexpr std::size_t kShownFix = 5;

}  // namespace

// The main page's diagnostics button on a fresh root shows the first GPS
// page, its next button the second; a receiver's capture played through a
// pseudo-terminal on the first serial port up to a fixed fix shows that
// fix's position, speed, heading and satellites there. Home leaves for the
// main page, and the diagnostics button then shows the second GPS page again.
TEST(CabshellProgram, TheDiagnosticsButtonShowsTheGPSPagesOfAReceiverOnTheFirstPort)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    std::vector<std::string> epochs;
    std::vector<std::pair<double, double>> decoded;
    ASSERT_NO_FATAL_FAILURE(ReadTheCapture("garmin15x.log", epochs, decoded));
    ASSERT_GT(epochs.size(), kShownFix);
    testsupport::TempDir dir("diagnostics");
    testsupport::PtyPair receiver;
    ASSERT_TRUE(receiver.Ok());
    ASSERT_NO_FATAL_FAILURE(PlaceTheReceiverOnTheFirstPort(dir, receiver));
    ASSERT_TRUE(WithoutImplementNotice(dir));
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    const AutomatedTestMode testMode;

    ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(kx3::cormira::KXCormiraMain); }, 30s));
    ASSERT_EQ(RunShellbridge(dir, MainPageButton(2, 2)).status, 0);
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(kx3::cormira::KXGPSDiagnostics1); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_EQ(RunShellbridge(dir, DiagnosticsNextButton()).status, 0);
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(kx3::cormira::KXGPSDiagnostics2); }, 30s));

    // The port opens some time after the boot: the first fix again until it
    // is published, then the others in order up to the one shown.
    PacedReceiver paced(receiver);
    bool published = false;
    for (int round = 0; round < 40 && !published; ++round)
        published = paced.Send(epochs[0], decoded[0].first, decoded[0].second, 5s);
    ASSERT_TRUE(published);
    for (std::size_t i = 1; i <= kShownFix; ++i)
        ASSERT_TRUE(paced.Send(epochs[i], decoded[i].first, decoded[i].second, 5s)) << i;
    // The receiver goes on sending that fix, so that it stays current while
    // the page's second passes and the screen is taken.
    const char* golden = "ui_gps_diagnostics_2.png";
    testsupport::PaletteImage screen;
    bool matched = false;
    for (int resend = 0; resend < 30 && !matched; ++resend) {
        paced.Send(epochs[kShownFix], decoded[kShownFix].first, decoded[kShownFix].second, 5s);
        matched = resend >= 8 && SnapshotScreen(dir, &screen) && MatchesGolden(screen, golden);
    }
    ExpectScreenMatchesGolden(screen, golden);

    ASSERT_EQ(RunShellbridge(dir, DiagnosticsHomeButton()).status, 0);
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(kx3::cormira::KXCormiraMain); }, 30s));
    ASSERT_EQ(RunShellbridge(dir, MainPageButton(2, 2)).status, 0);
    EXPECT_TRUE(testsupport::WaitFor([] { return InFront(kx3::cormira::KXGPSDiagnostics2); }, 30s));
    paced.Unsubscribe();
    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

namespace {

// The service tool on the far end of the implement bus, against the display's
// own node at 0x26.
ShellRun RunDiagTool(const std::vector<std::uint16_t>& tool, const std::vector<std::uint16_t>& program,
                     const std::string& command)
{
    return RunCommand("'" + std::string(DIAG_TOOL_PROGRAM) + "' --udp " + std::to_string(tool[0]) + " " +
                      std::to_string(program[0]) + " " + std::to_string(tool[1]) + " " + std::to_string(program[1]) +
                      " --bus 1 " + command + " 2>&1");
}

// The display as a diagnosable node of the implement bus, its service tool
// on the far end: the program booted until the tool reads the supply voltage
// (address 8), and at the end stopped without errors. Each test starts the
// tool afresh for every command, as a service engineer plugs it in.
class DiagnosticNodeProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
        program = {ports[0], ports[1]};
        tool = {ports[2], ports[3]};
        ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, tool)));
        cabshell = std::make_unique<RunningCabshell>(dir, dir.Str() + "/root");
        ASSERT_TRUE(cabshell->WaitFor("SystemManager: Boot completed")) << cabshell->Log();
        ASSERT_TRUE(testsupport::WaitFor([&] {
            firstRead = Tool("read 0x26 8");
            return firstRead.status == 0;
        }, 60s)) << firstRead.out << cabshell->Log();
    }
    void TearDown() override
    {
        if (cabshell != nullptr && !stopped)
            Stop();
    }
    ShellRun Tool(const std::string& command) const { return RunDiagTool(tool, program, command); }
    // SIGTERM: the program ends in order, and its console holds no error.
    void Stop()
    {
        stopped = true;
        cabshell->Signal(SIGTERM);
        EXPECT_EQ(cabshell->WaitExit(), 0) << cabshell->Log();
        const std::string log = cabshell->Log();
        // The readings page may look once before the node's first cycle.
        EXPECT_EQ(WithoutTheReadingsComplaint(log).find("ERROR"), std::string::npos) << log;
    }

    testsupport::TempDir dir{"obdnode"};
    std::vector<std::uint16_t> program;
    std::vector<std::uint16_t> tool;
    std::unique_ptr<RunningCabshell> cabshell;
    ShellRun firstRead;
    bool stopped = false;
};

}  // namespace

// A service tool reads the display's supply voltage and lists it under its
// three-letter name with its served addresses.
TEST_F(DiagnosticNodeProgram, TheServiceToolReadsTheSupplyAndListsTheServedAddresses)
{
    EXPECT_NE(firstRead.out.find("address 8: 13.8"), std::string::npos) << firstRead.out;
    ShellRun run = Tool("nodes");
    EXPECT_NE(run.out.find("node 0x26 VTi diagnostic addresses readable"), std::string::npos) << run.out;
    run = Tool("addresses 0x26");
    EXPECT_EQ(run.status, 0) << run.out;
    for (const char* served : {"address 8: ", "address 10: ", "address 58: ", "address 235: ", "address 247: "}) {
        EXPECT_NE(run.out.find(served), std::string::npos) << served << "\n" << run.out;
    }
    for (const char* unserved : {"address 20: ", "address 44: ", "address 62: "}) {
        EXPECT_EQ(run.out.find(unserved), std::string::npos) << unserved << "\n" << run.out;
    }
}

// The service tool changes the vehicle model in "OBDData.sdm" and, only in
// engineering mode, the original vehicle model in the manufacturing block.
TEST_F(DiagnosticNodeProgram, TheServiceToolWritesTheVehicleModelAndOnlyInEngineeringModeTheOriginalOne)
{
    const std::filesystem::path settings = dir.Path() / "root/NAND Flash/sys/DATA/OBDNode/OBDData.sdm";
    ShellRun run = Tool("write 0x26 247 1234");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return testsupport::ReadFileBytes(settings).find("CurVehModelNum=1234") != std::string::npos; }, 10s))
        << testsupport::ReadFileBytes(settings);

    run = Tool("write 0x26 249 55");
    EXPECT_NE(run.status, 0) << run.out;
    run = Tool("--engineering write 0x26 249 55");
    EXPECT_EQ(run.status, 0) << run.out;

    Stop();
    const std::string nor = testsupport::ReadFileBytes(dir.Path() / "root/NAND Flash/sys/NRF1.img");
    ASSERT_GE(nor.size(), 0x1C0000u + 60);
    EXPECT_EQ(static_cast<unsigned char>(nor[0x1C0000 + 52]), 55);
}

// The service tool sees the board temperature's trouble code active once the
// board runs too hot.
TEST_F(DiagnosticNodeProgram, TheServiceToolSeesTheBoardTemperaturesTroubleCode)
{
    ASSERT_EQ(RunShellbridge(dir, "adcServSetTemp 805").status, 0);
    ShellRun run;
    EXPECT_TRUE(testsupport::WaitFor([&] {
        run = Tool("dtcs 0x26");
        // Active once the code's five seconds of debounce have passed.
        const std::size_t at = run.out.find("dtc SPN 1386 FMI 0 count ");
        return at != std::string::npos && run.out.substr(at, run.out.find('\n', at) - at).ends_with(" active") &&
               run.out.substr(at, run.out.find('\n', at) - at).find("previously") == std::string::npos;
    }, 60s, 1s)) << run.out;
}

namespace {

// diag_node as the controller "NOD" at 0x30 on the bridge's implement bus,
// started once the display is there: a claim on a bridge without its far end
// is never heard.
// With input, the test can change its values and faults through its standard
// input.
constexpr const char* kControllerTable = "0 0 - 0 0 0\n10 4 - 0 0 5 1234\n";

std::unique_ptr<BackgroundProgram> StartTheController(const testsupport::TempDir& dir, const BridgedRoot& bridged,
                                                      bool input = false, const std::string& table = kControllerTable)
{
    testsupport::WriteFileBytes(dir.Path() / "table.txt", table);
    const auto p = [](std::uint16_t port) { return std::to_string(port); };
    return std::make_unique<BackgroundProgram>(
        dir.Path() / "node.log",
        std::vector<std::string>{DIAG_NODE_PROGRAM, "--udp", p(bridged.peer[0]), p(bridged.program[0]),
                                 p(bridged.peer[1]), p(bridged.program[1]), "--bus", "1", "--address", "0x30",
                                 "--table", (dir.Path() / "table.txt").string(), "--tla", "NOD"},
        input);
}

// Hides the OBD tool with the message center's key until its engine task
// has ended, so that the program's stop finds it closed.
void ExpectTheOBDToolHidden(const testsupport::TempDir& dir)
{
    const auto tasks = [&] { return RunShellbridge(dir, "i").out; };
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            RunShellbridge(dir, "--board touch 760 40");
            return tasks().find("OBDTE") == std::string::npos;
        },
        60s, 2s))
        << tasks();
}

// The message center through the working-set menu (letter H), then its OBD
// tool key (H), once its soft keys show (the settings key silver where the
// menu was).
bool TouchTheOBDToolKey(const testsupport::TempDir& dir)
{
    testsupport::PaletteImage screen;
    return RunShellbridge(dir, "--board key menu").status == 0 && AwaitSnapshot(dir, MessageCenterInMenu, &screen) &&
           RunShellbridge(dir, "--board touch 720 200").status == 0 &&
           AwaitSnapshot(dir, [](const testsupport::PaletteImage& s) {
               return s.At(680, 100) == kSilver && s.At(760, 200) == kSilver;
           }, &screen) &&
           RunShellbridge(dir, "--board touch 760 200").status == 0;
}

// The controller's answer to the display's memory read of its pointer 0: its
// three letters.
bool TheControllerToldItsLetters(BackgroundProgram& node)
{
    return testsupport::WaitFor(
        [&] { return node.Log().find("tx DM16 to 26: 06 00 0A 00 4E 4F 44 FF") != std::string::npos; }, 60s);
}

// The tool's message line: "the network changed" shows or not, as claims
// come before or after the tool opens.
const std::vector<onscreen::ScreenRect> kOBDMessageLine = {{160, 425, 640, 465}};

// The tool drops the operator's input while it is busy (reading the
// network again after a claim): each of these is repeated before every look
// until its screen shows, and does nothing once it has.

// The trouble-code key: touching it again on its own screen changes nothing.
void TouchTheTroubleCodeKey(const testsupport::TempDir& dir) { RunShellbridge(dir, "--board touch 760 280"); }

// The node selection is enabled and no addresses list is shown. A disabled
// selection is dithered (at every other pixel: 301,62 is one); an enabled one
// is white, or white under the focus highlight when the operator chose it
// last: the terminal gives the focus back to it once it is enabled again.
constexpr std::uint8_t kWhiteFocused = 147;

bool TheNodeSelectionTakesATouch(const testsupport::PaletteImage& s)
{
    const std::uint8_t field = s.At(301, 62);
    return s.At(400, 100) == kWhite && (field == kWhite || field == kWhiteFocused);
}

// The node selection opened and the controller's row (the first after the
// prompt: the nodes are sorted by name), while the selection takes a touch;
// a drop-down left open is closed first.
void ChooseTheControllerInTheNodeSelection(const testsupport::TempDir& dir)
{
    testsupport::PaletteImage screen;
    if (!AwaitSnapshot(dir, [](const testsupport::PaletteImage&) { return true; }, &screen, 5s))
        return;
    // A drop-down dims the whole screen, the title bar too.
    if (screen.At(400, 10) != kNavy) {
        RunShellbridge(dir, "--board key escape");
        return;
    }
    if (!TheNodeSelectionTakesATouch(screen) || RunShellbridge(dir, "--board touch 300 57").status != 0)
        return;
    // Open with its prompt chosen: the prompt row marked and the
    // controller's row white below it.
    if (AwaitSnapshot(dir, [](const testsupport::PaletteImage& s) {
            return s.At(400, 10) != kNavy && s.At(300, 110) != kWhite && s.At(300, 140) == kWhite;
        }, &screen, 10s))
        RunShellbridge(dir, "--board touch 300 140");
}

// The node selection opened, unless it is.
void OpenTheNodeSelection(const testsupport::TempDir& dir)
{
    testsupport::PaletteImage screen;
    if (AwaitSnapshot(dir, [](const testsupport::PaletteImage& s) { return s.At(500, 140) == kWhite; }, &screen, 5s))
        RunShellbridge(dir, "--board touch 300 57");
}

}  // namespace

// The message center's OBD tool key opens the OBD tool over a controller of
// the implement bus: its task starts, its engine reads the controller's
// three letters, the node list holds it, and the message list key hides the
// tool again, its engine closed.
TEST(CabshellProgram, TheOBDToolKeyStartsTheToolOverTheImplementBusAndTheMessageKeyHidesIt)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("obdtool");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(StartSettled(cabshell, dir)) << cabshell.Log();
    const std::unique_ptr<BackgroundProgram> node = StartTheController(dir, bridged);
    ASSERT_TRUE(testsupport::WaitFor([&] { return node->Log().find("ready: NOD") != std::string::npos; }, 30s))
        << node->Log();
    ASSERT_TRUE(TouchTheOBDToolKey(dir)) << cabshell.Log();
    const auto tasks = [&] { return RunShellbridge(dir, "i").out; };
    EXPECT_TRUE(testsupport::WaitFor([&] { return tasks().find("OBDTool") != std::string::npos; }, 30s)) << tasks();
    // The node list with the letters is on the tool's screen
    // (TheOBDToolScreensShowTheNodesAndFollowTheTerminalsLanguage).
    EXPECT_TRUE(TheControllerToldItsLetters(*node)) << node->Log();
    // The message list key, once the tool is on the screen (a busy tool
    // keeps it): the tool leaves the screen and closes its engine, its task
    // waits for the next open.
    ExpectSnapshotMatchesGoldenBeside(dir, "obdtool_addresses.png", kOBDMessageLine);
    ASSERT_EQ(RunShellbridge(dir, "--board touch 760 40").status, 0);
    EXPECT_TRUE(testsupport::WaitFor([&] { return tasks().find("OBDTE") == std::string::npos; }, 30s)) << tasks();
    EXPECT_NE(tasks().find("OBDTool"), std::string::npos) << tasks();
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// The message center brought forward through the working-set menu by the
// board's touch, before anything queued a message: its list mask with no
// row, in the display's own snapshot (Home+F9).
TEST(CabshellProgram, TheMessageCenterBroughtForwardWithoutMessagesShowsAnEmptyList)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("mcempty");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(StartSettled(cabshell, dir)) << cabshell.Log();
    testsupport::PaletteImage screen;
    ASSERT_TRUE(OpenTheMenu(dir, MessageCenterInMenu, &screen)) << cabshell.Log();
    ASSERT_EQ(RunShellbridge(dir, "--board touch 720 200").status, 0);
    const std::string golden = "message_center_empty.png";
    AwaitSnapshot(dir, [&](const testsupport::PaletteImage& s) { return MatchesGoldenBesideTheTimes(s, golden); },
                  &screen);
    ExpectScreenMatchesGoldenBesideTheTimes(screen, golden);
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// The OBD tool's screens in the display's own snapshot (Home+F9), with a
// controller on the implement bus: the OBD tool key shows the addresses
// screen with the node selection list, its prompt chosen; the trouble-code
// key shows the trouble-code screen whose node list holds the controller's
// three letters and the display's own node; with the terminal's language
// set to German on the settings page, the tool opened again speaks German.
TEST(CabshellProgram, TheOBDToolScreensShowTheNodesAndFollowTheTerminalsLanguage)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("obdscreens");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(StartSettled(cabshell, dir)) << cabshell.Log();
    testsupport::PaletteImage screen;
    // The controller stays on the bus: its leaving would change the network,
    // and the tool would come to the front again to say so.
    const std::unique_ptr<BackgroundProgram> node = StartTheController(dir, bridged);
    ASSERT_TRUE(testsupport::WaitFor([&] { return node->Log().find("ready: NOD") != std::string::npos; }, 30s))
        << node->Log();
    ASSERT_TRUE(TouchTheOBDToolKey(dir)) << cabshell.Log();
    ASSERT_TRUE(TheControllerToldItsLetters(*node)) << node->Log();
    // The node selection with its prompt chosen, then opened: it holds the
    // controller and the display's own node; the trouble-code screen's node
    // list holds them too.
    ExpectSnapshotMatchesGoldenBeside(dir, "obdtool_addresses.png", kOBDMessageLine);
    ExpectSnapshotMatchesGoldenBeside(dir, "obdtool_node_selection.png", kOBDMessageLine,
                                      [&] { OpenTheNodeSelection(dir); });
    ASSERT_EQ(RunShellbridge(dir, "--board key escape").status, 0);
    // Its node list shows once the code summary of every bus has been read.
    // The key is touched only after the emulated controller has claimed its
    // address: a claim that lands while the screen reads the summaries
    // restarts the tool on its addresses screen. Touching the key again on
    // the trouble-code screen changes nothing, so later tries come from the
    // addresses screen.
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return cabshell.Log().find("KXD4E: pool transfer completed") != std::string::npos; }, 60s))
        << cabshell.Log();
    bool again = false;
    EXPECT_TRUE(testsupport::WaitFor([&] {
        if (std::exchange(again, true))
            RunShellbridge(dir, "--board touch 760 200");
        TouchTheTroubleCodeKey(dir);
        return AwaitSnapshot(dir, [](const testsupport::PaletteImage& s) { return s.At(400, 100) != kWhite; },
                             &screen, 20s);
    }, 150s, 1s)) << cabshell.Log();
    ExpectSnapshotMatchesGolden(dir, "obdtool_trouble_codes.png", [&] { TouchTheTroubleCodeKey(dir); });
    // Back on the addresses screen and on the trouble-code screen again: the
    // node list shows again (its slot pointed at nothing in between).
    ExpectSnapshotMatchesGoldenBeside(dir, "obdtool_addresses.png", kOBDMessageLine,
                                      [&] { RunShellbridge(dir, "--board touch 760 200"); });
    ExpectSnapshotMatchesGolden(dir, "obdtool_trouble_codes.png", [&] { TouchTheTroubleCodeKey(dir); });
    // German on the terminal's language page: the working-set menu's letter
    // I is the settings pool.
    // The tool, told of each new device on the network, comes to the front
    // again: the menu is opened until it is seen.
    ASSERT_TRUE(OpenTheMenu(dir, [](const testsupport::PaletteImage& s) {
        return s.At(720, 280) == kNavy && s.At(720, 40) == kNavy;
    }, &screen)) << cabshell.Log();
    ASSERT_EQ(RunShellbridge(dir, "--board touch 720 280").status, 0);
    ASSERT_TRUE(AwaitSnapshot(dir, SettingsMainPageShown, &screen)) << cabshell.Log();
    ASSERT_EQ(RunShellbridge(dir, "--board touch 228 404").status, 0);
    ASSERT_TRUE(cabshell.WaitFor("OnChangeActiveMask 3205,  2213 success")) << cabshell.Log();
    ASSERT_TRUE(AwaitSnapshot(dir, [](const testsupport::PaletteImage& s) { return s.At(200, 60) == kWhite; }, &screen));
    ASSERT_EQ(RunShellbridge(dir, "--board touch 492 72").status, 0);
    ASSERT_TRUE(AwaitSnapshot(dir, LanguageListOpen, &screen)) << cabshell.Log();
    ASSERT_EQ(RunShellbridge(dir, "--board touch 492 96").status, 0);
    // The message center again (its cell no longer the current one), and
    // the tool's key.
    ASSERT_TRUE(OpenTheMenu(dir, [](const testsupport::PaletteImage& s) {
        return s.At(720, 40) == kNavy && s.At(720, 360) == kNavy;
    }, &screen)) << cabshell.Log();
    ASSERT_EQ(RunShellbridge(dir, "--board touch 720 200").status, 0);
    ASSERT_TRUE(AwaitSnapshot(dir, [](const testsupport::PaletteImage& s) {
        return s.At(680, 100) == kSilver && s.At(760, 200) == kSilver;
    }, &screen)) << cabshell.Log();
    ASSERT_EQ(RunShellbridge(dir, "--board touch 760 200").status, 0);
    ExpectSnapshotMatchesGoldenBeside(dir, "obdtool_addresses_german.png", kOBDMessageLine);
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// Choosing the controller in the OBD tool's node selection loads its
// addresses: the list shows the used ones with the values of its table file,
// read by the data update task, in the device's own snapshot (Home+F9). A
// value changed at the controller comes to its row with the task's next
// read of it.
TEST(CabshellProgram, ChoosingTheControllerInTheOBDToolListsItsAddressesAndFollowsItsValues)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("obdaddresses");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(StartSettled(cabshell, dir)) << cabshell.Log();
    const std::unique_ptr<BackgroundProgram> node = StartTheController(dir, bridged, true);
    ASSERT_TRUE(testsupport::WaitFor([&] { return node->Log().find("ready: NOD") != std::string::npos; }, 30s))
        << node->Log();
    ASSERT_TRUE(TouchTheOBDToolKey(dir)) << cabshell.Log();
    ASSERT_TRUE(TheControllerToldItsLetters(*node)) << node->Log();
    ExpectSnapshotMatchesGoldenBeside(dir, "obdtool_addresses.png", kOBDMessageLine);
    // Each claim on the network restarts the tool, which then forgets the
    // chosen controller: the emulated controller's claim is waited for, and
    // the controller chosen again whenever its list is gone.
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return cabshell.Log().find("KXD4E: pool transfer completed") != std::string::npos; }, 60s))
        << cabshell.Log();
    ExpectSnapshotMatchesGoldenBeside(dir, "obdtool_controller_addresses.png", kOBDMessageLine,
                                      [&] { ChooseTheControllerInTheNodeSelection(dir); });
    // The controller answers the task's reads of address 10 with the new
    // value (4321, its bytes E1 10 first); the row shows it.
    const std::size_t before = node->Log().size();
    ASSERT_TRUE(node->Send("set 10 4321"));
    ASSERT_TRUE(testsupport::WaitFor([&] { return node->Log().find("value 10 set to 4321") != std::string::npos; },
                                     10s)) << node->Log();
    ExpectSnapshotMatchesGoldenBeside(dir, "obdtool_controller_value_changed.png", kOBDMessageLine,
                                      [&] { ChooseTheControllerInTheNodeSelection(dir); });
    EXPECT_NE(node->Log().find("E1 10", before), std::string::npos) << node->Log().substr(before);
    // The tool hidden (its engine closed) before the program stops.
    ExpectTheOBDToolHidden(dir);
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

namespace {

// What the OBD tool shows, each look one snapshot: its trouble-code screen's
// node list, and the codes area of a node's codes (its Clear and Back keys).
bool TheNodeListShows(const testsupport::PaletteImage& s) { return s.At(400, 100) != kWhite; }

bool TheCodesAreaShows(const testsupport::PaletteImage& s) { return s.At(300, 430) == kSilver; }

// Snapshots until one shows what is waited for; after each other one, the
// step that its screen asks for. Each look acts on what it has seen, so a
// screen that needs time to fill is looked at again, not waited out in a
// wait for another screen.
bool StepThroughTheTool(const testsupport::TempDir& dir, testsupport::PaletteImage* screen,
                        const std::function<bool(const testsupport::PaletteImage&)>& done,
                        const std::function<void(const testsupport::PaletteImage&)>& step,
                        std::chrono::seconds limit = 120s)
{
    return testsupport::WaitFor(
        [&] {
            if (!SnapshotScreen(dir, screen))
                return false;
            if (done(*screen))
                return true;
            step(*screen);
            return false;
        },
        limit, 250ms);
}

}  // namespace

// A fault switched on at the controller: the trouble-code screen marks it,
// its codes list shows the fault's SPN and FMI, and the clear key ends it at
// the controller (its DM11) and takes the mark away. The controller lists
// address 1, where a tool reads and clears its codes.
TEST(CabshellProgram, AFaultAtTheControllerIsMarkedListedAndClearedInTheOBDTool)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("obdcodes");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(StartSettled(cabshell, dir)) << cabshell.Log();
    const std::unique_ptr<BackgroundProgram> node = StartTheController(
        dir, bridged, true, std::string(kControllerTable) + "1 0 - 0 0 0\nfault 520 4 3 2 0\n");
    ASSERT_TRUE(testsupport::WaitFor([&] { return node->Log().find("ready: NOD") != std::string::npos; }, 30s))
        << node->Log();
    ASSERT_TRUE(node->Send("on 520 4"));
    ASSERT_TRUE(TouchTheOBDToolKey(dir)) << cabshell.Log();
    ASSERT_TRUE(TheControllerToldItsLetters(*node)) << node->Log();
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return cabshell.Log().find("KXD4E: pool transfer completed") != std::string::npos; }, 60s))
        << cabshell.Log();
    // The trouble-code screen as in the screens' check, from the addresses
    // screen while a claim's restart took it away.
    testsupport::PaletteImage screen;
    bool again = false;
    EXPECT_TRUE(testsupport::WaitFor([&] {
        if (std::exchange(again, true))
            RunShellbridge(dir, "--board touch 760 200");
        TouchTheTroubleCodeKey(dir);
        return AwaitSnapshot(dir, [](const testsupport::PaletteImage& s) { return s.At(400, 100) != kWhite; },
                             &screen, 20s);
    }, 150s, 1s)) << cabshell.Log();
    // The node list just seen may already be the marked one.
    if (!MatchesGolden(screen, "obdtool_trouble_codes_marked.png"))
        ExpectSnapshotMatchesGolden(dir, "obdtool_trouble_codes_marked.png", [&] { TouchTheTroubleCodeKey(dir); });
    // Each claim's restart brings the addresses screen back: from there the
    // trouble-code key (which does nothing on its own screens but take the
    // focus) leads on until each step's screen shows. The controller's row
    // opens its codes, which are left alone while they are read, until its
    // row shows.
    const auto toTheCodes = [&](const testsupport::PaletteImage& s) {
        const bool codesRowShown = s.At(300, 130) != kWhite;
        if (TheCodesAreaShows(s) && !codesRowShown)
            return;
        TouchTheTroubleCodeKey(dir);
        if (TheNodeListShows(s) && !TheCodesAreaShows(s))
            RunShellbridge(dir, "--board touch 400 100");
    };
    StepThroughTheTool(
        dir, &screen, [](const testsupport::PaletteImage& s) { return MatchesGolden(s, "obdtool_controller_codes.png"); },
        toTheCodes);
    ExpectScreenMatchesGolden(screen, "obdtool_controller_codes.png");
    // Clear codes: the controller hears the DM11. Clear waits behind a look
    // for the node list: touched as soon as the codes show, the node list
    // after Back lacks the last two rows of its scroll bar.
    const std::size_t before = node->Log().size();
    EXPECT_TRUE(testsupport::WaitFor([&] {
        TouchTheTroubleCodeKey(dir);
        if (AwaitSnapshot(dir, TheNodeListShows, &screen, 5s))
            RunShellbridge(dir, "--board touch 400 100");
        if (AwaitSnapshot(dir, TheCodesAreaShows, &screen, 5s))
            RunShellbridge(dir, "--board touch 225 443");
        return testsupport::WaitFor(
            [&] { return node->Log().find("rx DM11 from", before) != std::string::npos; }, 10s);
    }, 90s, 1s)) << node->Log().substr(before);
    // Back on the node list the mark is gone.
    ExpectSnapshotMatchesGolden(dir, "obdtool_trouble_codes.png", [&] {
        TouchTheTroubleCodeKey(dir);
        if (AwaitSnapshot(dir, TheCodesAreaShows, &screen, 5s))
            RunShellbridge(dir, "--board touch 345 443");
    });
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

namespace {

// The controller's table with an input address 12 (its number of five
// digits, 100 at start) beside the listed ones.
const std::string kInputControllerTable = std::string(kControllerTable) + "12 5 - 0 0 5 100\n";

// The address details' first key (Back, or Cancel in a dialogue) and its
// second (Enter), the input address's row and the dialogue's number input.
const std::string kDetailsFirstKey = "225 434", kDetailsSecondKey = "345 434", kInputRow = "400 188",
                  kNumberInput = "400 296";

constexpr std::uint8_t kRed = 12;

// The terminal's number pad, by the faces of its keys 1 and 3.
bool PadOpen(const testsupport::PaletteImage& s)
{
    return s.At(265, 245) == kSilver && s.At(412, 245) == kSilver;
}

// The details of an address (its Enter key, no list beside).
bool DetailsShown(const testsupport::PaletteImage& s)
{
    return s.At(345, 434) == kSilver && s.At(300, 188) == kWhite && !PadOpen(s);
}

bool InputRowListed(const testsupport::PaletteImage& s)
{
    return s.At(300, 188) != kWhite && !PadOpen(s);
}

void TouchTheScreen(const testsupport::TempDir& dir, const std::string& place)
{
    RunShellbridge(dir, "--board touch " + place);
}

// The third row's input address of the controller, written with 4711 from
// its dialogue: true once the controller says it was written (heard). The
// dialogue with the controller's value and with the typed value are kept
// when they match their golden images (PREFIX_dialogue.png and
// PREFIX_typed.png). Without the row, rowMissing is done again.
// The tool restarts on its addresses screen, the controller forgotten,
// whenever a claim changes the network: each try starts from the node
// selection and goes on only while each step's screen shows.
bool WriteTheInputAddressRow(const testsupport::TempDir& dir, BackgroundProgram& node,
                             const std::string& heard, const std::string& prefix,
                             testsupport::PaletteImage* dialogue, testsupport::PaletteImage* typed,
                             const std::function<void()>& rowMissing)
{
    const auto written = [&] { return node.Log().find(heard) != std::string::npos; };
    return testsupport::WaitFor(
               [&] {
                   testsupport::PaletteImage screen;
                   if (!AwaitSnapshot(
                           dir,
                           [&](const testsupport::PaletteImage& s) {
                               if (InputRowListed(s))
                                   return true;
                               // A pad, details or a dialogue left open by a try before:
                               // cancelled, or their first key goes back or cancels.
                               if (PadOpen(s))
                                   TouchTheScreen(dir, "400 397");
                               else if (DetailsShown(s))
                                   TouchTheScreen(dir, kDetailsFirstKey);
                               else
                                   rowMissing();
                               return false;
                           },
                           &screen, 30s))
                       return false;
                   TouchTheScreen(dir, kInputRow);
                   if (!AwaitSnapshot(dir, DetailsShown, &screen, 10s))
                       return false;
                   TouchTheScreen(dir, kDetailsSecondKey);
                   if (!AwaitSnapshot(
                           dir,
                           [&](const testsupport::PaletteImage& s) {
                               return MatchesGolden(s, prefix + "_dialogue.png");
                           },
                           dialogue, 10s))
                       return false;
                   TouchTheScreen(dir, kNumberInput);
                   if (!AwaitSnapshot(dir, PadOpen, &screen, 10s))
                       return false;
                   // C, 4, 7, 1, 1 and the pad's Enter.
                   for (const char* key : {"513 201", "292 201", "292 135", "292 267", "292 267", "513 333"})
                       TouchTheScreen(dir, key);
                   if (!AwaitSnapshot(
                           dir,
                           [&](const testsupport::PaletteImage& s) {
                               return MatchesGolden(s, prefix + "_typed.png");
                           },
                           typed, 10s))
                       return false;
                   TouchTheScreen(dir, kDetailsSecondKey);
                   return testsupport::WaitFor(written, 10s);
               },
               240s, 1s) ||
           written();
}

// The display program in a process of its own, started from this test's code
// so that its clock can hurry through the searches of the start that end
// only on the program's own timers: the emulator's for an older display,
// whose pool then goes to the terminal, and the performance monitor's for a
// tractor controller. Each changes the network when it ends, and a change
// restarts an open OBD tool, which drops a key held on it. At four times the
// wall clock from the boot until both have ended, before the test's
// controller is on the bus; at the wall clock's pace from then on, for the
// operator's hold and the controller's answers, as its console notes.
class SearchesHurriedCabshell : public RunningCabshell {
public:
    SearchesHurriedCabshell(const testsupport::TempDir& dir, const std::filesystem::path& root)
        : RunningCabshell(dir, {}, [&] {
              CabshellOptions options;
              options.dataRoot = root.string();
              options.contentFolder = NRV_CONTENT_DIR;
              options.generatedFolder = NRV_GENERATED_CONTENT_DIR;
              std::atomic<bool> done{false};
              std::thread pacer([&] { Pace(LogPath(), done); });
              const int status = CabshellRun(options);
              done = true;
              pacer.join();
              std::fflush(nullptr);
              ::_exit(status);
          })
    {
    }

private:
    // In the child. The boot's own waits keep the wall clock, as in the
    // other hurried programs.
    static void Pace(const std::filesystem::path& console, const std::atomic<bool>& done)
    {
        const auto shows = [&](const char* text) {
            return testsupport::ReadFileBytes(console).find(text) != std::string::npos;
        };
        if (!testsupport::WaitFor([&] { return done || shows("SystemManager: Boot completed"); }, 180s, 5ms) || done)
            return;
        PacedClock clock(4);
        testsupport::WaitFor(
            [&] { return done || (shows("KXD4E: pool transfer completed") && shows("BPM: No TECU found")); }, 180s,
            5ms);
        clock.SetPace(1);
        [[maybe_unused]] const ssize_t written = ::write(2, HurriedCabshell::kAtTheWallClocksPace,
                                                         std::strlen(HurriedCabshell::kAtTheWallClocksPace));
        while (!done)
            std::this_thread::sleep_for(20ms);
    }
};

// The test's controller started with its table once the hurried program's
// searches have ended, and the OBD tool opened beside it: the controller has
// told its letters and the emulator's pool has reached the terminal.
void OpenTheToolBesideAController(SearchesHurriedCabshell& cabshell, const testsupport::TempDir& dir,
                                  const BridgedRoot& bridged, const std::string& table,
                                  std::unique_ptr<BackgroundProgram>* node)
{
    ASSERT_TRUE(StartSettled(cabshell, dir)) << cabshell.Log();
    ASSERT_TRUE(cabshell.WaitFor(HurriedCabshell::kAtTheWallClocksPace)) << cabshell.Log();
    *node = StartTheController(dir, bridged, true, table);
    BackgroundProgram& controller = **node;
    ASSERT_TRUE(
        testsupport::WaitFor([&] { return controller.Log().find("ready: NOD") != std::string::npos; }, 30s))
        << controller.Log();
    ASSERT_TRUE(TouchTheOBDToolKey(dir)) << cabshell.Log();
    ASSERT_TRUE(TheControllerToldItsLetters(controller)) << controller.Log();
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return cabshell.Log().find("KXD4E: pool transfer completed") != std::string::npos; }, 60s))
        << cabshell.Log();
}

// ChooseTheControllerInTheNodeSelection on a screen just seen, without a
// look of its own first.
void ChooseTheControllerOnTheScreenSeen(const testsupport::TempDir& dir, const testsupport::PaletteImage& screen)
{
    // A drop-down dims the whole screen, the title bar too.
    if (screen.At(400, 10) != kNavy) {
        RunShellbridge(dir, "--board key escape");
        return;
    }
    if (!TheNodeSelectionTakesATouch(screen) || RunShellbridge(dir, "--board touch 300 57").status != 0)
        return;
    testsupport::PaletteImage open;
    if (AwaitSnapshot(dir, [](const testsupport::PaletteImage& s) {
            return s.At(400, 10) != kNavy && s.At(300, 110) != kWhite && s.At(300, 140) == kWhite;
        }, &open, 10s))
        RunShellbridge(dir, "--board touch 300 140");
}

// As ExpectTheOBDToolHidden, with the task list read again soon after each
// touch of the message center's key: the engine task ends a moment after the
// touch that hides the tool. The key is touched again only after a while,
// for a touch the tool dropped while busy.
void ExpectTheOBDToolHiddenOnceTouched(const testsupport::TempDir& dir)
{
    const auto engineGone = [&] { return RunShellbridge(dir, "i").out.find("OBDTE") == std::string::npos; };
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            RunShellbridge(dir, "--board touch 760 40");
            return testsupport::WaitFor(engineGone, 2s, 200ms);
        },
        60s, 0ms))
        << RunShellbridge(dir, "i").out;
}

}  // namespace

// An input address of the controller written from the OBD tool: its row
// opens its details, Enter opens the dialogue with the number input, the
// value typed on the terminal's number pad goes to the controller with
// Enter (its DM14 write), the dialogue closes and the row shows the value
// the controller holds now.
TEST(CabshellProgram, AnInputAddressWrittenFromTheOBDToolReachesTheController)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("obdinput");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    SearchesHurriedCabshell cabshell(dir, dir.Path() / "root");
    std::unique_ptr<BackgroundProgram> node;
    ASSERT_NO_FATAL_FAILURE(OpenTheToolBesideAController(cabshell, dir, bridged, kInputControllerTable, &node));
    testsupport::PaletteImage dialogue, typed;
    const bool written = WriteTheInputAddressRow(dir, *node, "write 12 = 4711", "obdtool_input", &dialogue,
                                                 &typed, [&] { ChooseTheControllerInTheNodeSelection(dir); });
    ASSERT_TRUE(written) << node->Log();
    ExpectScreenMatchesGolden(dialogue, "obdtool_input_dialogue.png");
    ExpectScreenMatchesGolden(typed, "obdtool_input_typed.png");
    // The dialogue closes, the list is back and the row shows the value the
    // controller answers the next read with (4711, its bytes 67 12 first).
    const std::size_t before = node->Log().find("write 12 = 4711");
    // Below the message line the list's scroll bar ends with the screen,
    // drawn to its last row or not.
    ExpectSnapshotMatchesGoldenBeside(dir, "obdtool_input_written.png", {{160, 425, 640, 480}}, [&] {
        testsupport::PaletteImage screen;
        if (AwaitSnapshot(
                dir, [](const testsupport::PaletteImage&) { return true; }, &screen, 5s) &&
            !DetailsShown(screen))
            ChooseTheControllerInTheNodeSelection(dir);
    });
    EXPECT_NE(node->Log().find("67 12", before), std::string::npos) << node->Log().substr(before);
    // The tool hidden (its engine closed) before the program stops.
    ExpectTheOBDToolHidden(dir);
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// An input address the controller offers only in engineering mode: the
// addresses list holds it once the addresses-screen key has been held for
// 6.5 s (the tool's mode indicator on), and it is written from its dialogue
// as any input address.
TEST(CabshellProgram, AnEngineeringOnlyInputAddressIsListedAndWrittenAfterTheLongHoldOfTheToolsKey)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("obdengineering");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    SearchesHurriedCabshell cabshell(dir, dir.Path() / "root");
    std::unique_ptr<BackgroundProgram> node;
    ASSERT_NO_FATAL_FAILURE(OpenTheToolBesideAController(
        cabshell, dir, bridged, std::string(kControllerTable) + "14 5 2 0 0 5 300\n", &node));
    // Without the mode indicator the key is held (a hold while the mode is
    // on would switch it off); with it the controller is chosen.
    const auto engineeringOn = [](const testsupport::PaletteImage& s) { return s.At(535, 8) == kRed; };
    // The write's first look has just shown the tool as it opened, its mode
    // off and no drop-down open: the first call holds the key without a look
    // of its own.
    bool first = true;
    const auto rowMissing = [&] {
        testsupport::PaletteImage screen;
        if (!first && !AwaitSnapshot(
                          dir, [](const testsupport::PaletteImage&) { return true; }, &screen, 5s))
            return;
        if (std::exchange(first, false) || (!engineeringOn(screen) && screen.At(400, 10) == kNavy)) {
            // The gesture is a hold of more than 5 s by the tool's clock: the
            // hold's length is the operator's input itself. One too short
            // under load leaves the indicator off, and is held again.
            TouchTheScreen(dir, "760 200 down");
            std::this_thread::sleep_for(6500ms);
            TouchTheScreen(dir, "760 200 up");
            // The controller is chosen in the same go once the indicator
            // shows, rather than after another pause and look of the write's.
            if (!AwaitSnapshot(dir, engineeringOn, &screen, 5s))
                return;
        }
        ChooseTheControllerOnTheScreenSeen(dir, screen);
    };
    testsupport::PaletteImage dialogue, typed;
    ASSERT_TRUE(WriteTheInputAddressRow(dir, *node, "write 14 = 4711", "obdtool_engineering_input", &dialogue,
                                        &typed, rowMissing))
        << node->Log();
    EXPECT_NE(node->Log().find("session: engineering"), std::string::npos) << node->Log();
    EXPECT_TRUE(engineeringOn(dialogue));
    ExpectScreenMatchesGolden(dialogue, "obdtool_engineering_input_dialogue.png");
    ExpectScreenMatchesGolden(typed, "obdtool_engineering_input_typed.png");
    // The tool hidden (its engine closed) before the program stops.
    ExpectTheOBDToolHiddenOnceTouched(dir);
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// The terminal's readings page shows what the diagnostic node samples: the
// supply voltage of the board's stand-in among them, in the device's own
// snapshot (Home+F9).
TEST(CabshellProgram, TheReadingsPageShowsTheDiagnosticNodesValues)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("cabshell");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(StartSettled(cabshell, dir)) << cabshell.Log();
    SettingsOperator op(cabshell, dir, bridged.peer, bridged.program);
    ASSERT_TRUE(op.Join());
    ASSERT_TRUE(op.OpenTheSettings()) << cabshell.Log();
    ASSERT_TRUE(op.TouchForPage(160 + 240 + 52, 384 + 20, 2300)) << cabshell.Log();
    ExpectSnapshotMatchesGolden(dir, "settings_readings_page.png");
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

namespace {

// One implement bus for the program and two peers over the UDP bridge, each
// of which hears one peer only: every member sends to a port of the hub's
// own, and each frame goes on to the other two members from the port each
// of them takes frames from.
class UdpBusHub {
public:
    UdpBusHub(const std::vector<std::uint16_t>& hubPorts, const std::vector<std::uint16_t>& memberPorts)
        : m_members(memberPorts), m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        for (std::uint16_t port : hubPorts) {
            const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(port);
            if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                if (s >= 0)
                    ::close(s);
                return;
            }
            m_sockets.push_back(s);
        }
        if (m_wake >= 0 && m_sockets.size() == m_members.size())
            m_thread = std::thread([this] { Run(); });
    }
    ~UdpBusHub()
    {
        if (m_thread.joinable()) {
            const std::uint64_t one = 1;
            (void)!::write(m_wake, &one, sizeof one);
            m_thread.join();
        }
        for (int s : m_sockets)
            ::close(s);
        if (m_wake >= 0)
            ::close(m_wake);
    }
    bool Ok() const { return m_thread.joinable(); }

private:
    void Run()
    {
        std::vector<pollfd> polled;
        for (int s : m_sockets)
            polled.push_back({s, POLLIN, 0});
        polled.push_back({m_wake, POLLIN, 0});
        for (;;) {
            if (::poll(polled.data(), polled.size(), -1) < 0 && errno != EINTR)
                return;
            if (polled.back().revents != 0)
                return;
            for (std::size_t from = 0; from < m_sockets.size(); ++from) {
                if ((polled[from].revents & POLLIN) == 0)
                    continue;
                std::uint8_t frame[64];
                const ssize_t n = ::recv(m_sockets[from], frame, sizeof frame, MSG_DONTWAIT);
                if (n <= 0)
                    continue;
                for (std::size_t to = 0; to < m_sockets.size(); ++to) {
                    if (to == from)
                        continue;
                    sockaddr_in a{};
                    a.sin_family = AF_INET;
                    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                    a.sin_port = htons(m_members[to]);
                    ::sendto(m_sockets[to], frame, static_cast<std::size_t>(n), MSG_DONTWAIT,
                             reinterpret_cast<sockaddr*>(&a), sizeof a);
                }
            }
        }
    }

    std::vector<std::uint16_t> m_members;
    std::vector<int> m_sockets;
    int m_wake;
    std::thread m_thread;
};

// The stack's node of each ISO implement in use, as the task controller
// warning lists it; the devices are read under the implement model's lock.
std::vector<unsigned> IsoImplementsInUse()
{
    std::vector<unsigned> nodes;
    ImplementInterfacesTask* task = ImplementInterfacesTask::GetInstance();
    if (task == nullptr)
        return nodes;
    std::lock_guard<std::recursive_mutex> model(ImplementModelLock());
    for (ISO_Device* device : task->GetDeviceManager().GetDevices())
        if (device->IsActivated())
            nodes.push_back(device->GetNode());
    return nodes;
}

// The texts of an input list's items in the front pool, its leading entry
// first and empty items left out.
std::vector<std::string> FrontListItems(std::uint16_t list)
{
    std::vector<std::string> items;
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    const VTInputList* field = FrontList(vt, list);
    for (std::uint16_t i = 0; field != nullptr && i < field->GetItemCount(); ++i)
        if (dynamic_cast<const VTTextField*>(field->GetItemObject(i)) != nullptr)
            items.push_back(ListItemText(field->GetItemObject(i)));
    return items;
}

}  // namespace

// A sprayer of another maker is in use when a second one brings its
// description to the task controller: neither is in use any more, and the
// task controller warning asks which. The operator opens the list, chooses
// the second and accepts: that working set is the implement in use.
TEST(CabshellProgram, TwoIsoSprayersOnTheBusAskWhichIsUsedAndTheChosenOneIsTaken)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    namespace pool = kx3::cormira;
    testsupport::TempDir dir("tcwarning");
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(11);
    ASSERT_EQ(ports.size(), 11u);
    const std::vector<std::uint16_t> program{ports[0], ports[1]}, hub{ports[2], ports[3], ports[4]};
    const std::vector<std::uint16_t> first{ports[5], ports[6]}, second{ports[7], ports[8]};
    ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, {first[0], hub[0]})));
    ASSERT_TRUE(WithoutImplementNotice(dir));
    AcceptTheAgreement(dir);
    UdpBusHub bus(hub, {program[1], first[1], second[1]});
    ASSERT_TRUE(bus.Ok());
    ProgramInThisProcess running(dir);
    ASSERT_TRUE(running.WaitForBoot()) << running.Output();
    const AutomatedTestMode testMode;
    const auto sprayer = [&](const char* log, const std::vector<std::uint16_t>& own, std::uint16_t hubPort,
                             std::uint16_t vehiclePeer, const char* identity, const char* address) {
        return std::make_unique<BackgroundProgram>(
            dir.Path() / log,
            std::vector<std::string>{IMPLEMENT_SIM_PROGRAM, "--family", "iso-sprayer", "--sections", "3", "--width",
                                     "3000", "--identity", identity, "--address", address, "--udp",
                                     std::to_string(own[0]), std::to_string(vehiclePeer), std::to_string(own[1]),
                                     std::to_string(hubPort)});
    };
    // The second comes once the first is in use, so that the list's order
    // is the same every run.
    const auto one = sprayer("first.log", first, hub[1], program[0], "21571", "134");
    ASSERT_TRUE(testsupport::WaitFor([] { return IsoImplementsInUse().size() == 1; }, 90s))
        << one->Log() << running.Output();
    const auto two = sprayer("second.log", second, hub[2], ports[9], "21572", "135");

    constexpr std::uint16_t kList = 6249;
    std::vector<std::string> items;
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            items = FrontListItems(kList);
            return InFront(pool::TaskControllerWarning.id) && items.size() == 3;
        },
        90s))
        << "in front " << ActiveMask() << "\n" << one->Log() << two->Log() << running.Output();
    EXPECT_TRUE(IsoImplementsInUse().empty());

    // The list opens below itself: its rows are 36 pixels apart.
    constexpr int kListX = 16 + 224, kListY = 84 + 72;
    const auto touch = [&](const std::string& where) { ASSERT_EQ(RunShellbridge(dir, where).status, 0) << where; };
    touch(TouchAt(kListX, kListY + 18));
    ASSERT_TRUE(testsupport::WaitFor(DropDownRowsShown, 30s));
    ExpectSnapshotMatchesGolden(dir, "ui_task_controller_warning_two_sprayers.png");
    touch(TouchAt(kListX, kListY + 36 + 2 * 36 + 18));
    ASSERT_TRUE(testsupport::WaitFor([&] { return FrontListChoice(kList) == items[2]; }, 30s))
        << FrontListChoice(kList);
    // The choice reaches the page as a message of its own: an accept the
    // page takes before it has nothing chosen, does nothing and is made
    // again.
    std::vector<unsigned> inUse;
    for (int attempt = 0; attempt < 6 && inUse.empty(); ++attempt) {
        touch(TouchAt(170 + 70, 396 + 32));
        testsupport::WaitFor([&] { return !(inUse = IsoImplementsInUse()).empty(); }, 10s);
    }
    ASSERT_EQ(inUse.size(), 1u);
    // The line names the working set between its type and its maker.
    char named[8];
    std::snprintf(named, sizeof named, "  %02X  ", inUse.front());
    EXPECT_EQ(items[2].rfind(std::string("Sprayer") + named, 0), 0u) << items[2];
    EXPECT_EQ(items[1].find(named), std::string::npos) << items[1];
    EXPECT_EQ(running.Stop(), 0) << running.Output();
}

namespace {

// The diagnostics pages' list of pages, at the top of each page: it opens
// below itself, one row of its height per entry.
void ChooseDiagnosticsPage(const testsupport::TempDir& dir, int entry)
{
    ASSERT_EQ(RunShellbridge(dir, TouchAt(240, 60 + 18)).status, 0);
    ASSERT_TRUE(testsupport::WaitFor(DropDownRowsShown, 30s));
    ASSERT_EQ(RunShellbridge(dir, TouchAt(240, 60 + 36 + 36 * entry + 18)).status, 0);
}

// The basic model's list leaves out two entries (the fifth and the eighth),
// which the list then does not show.
constexpr int kSectionControlEntry = 3;

constexpr int kSteeringControllerEntry = 6;

// A text the business logic reports of the steering unit (serial number,
// software and hardware version): the sub-code at 20, six characters at 24.
bool PostSteeringUnitText(std::uint32_t subCode, const char* text)
{
    std::uint8_t m[40] = {};
    const IPCMessageHeader header{0x0201001F, sizeof m, 0, 0, 0};
    std::memcpy(m, &header, sizeof header);
    std::memcpy(m + 20, &subCode, sizeof subCode);
    std::memcpy(m + 24, text, std::min<std::size_t>(std::strlen(text), 6));
    const std::uint32_t queue = MsgQFindByName("UIKX3Task");
    return queue != 0 && MsgQSend(queue, m, sizeof m, MSGQ_WAIT_FOREVER) == 0;
}

}  // namespace

// The section control drive of a simulated six-section sprayer: from the
// main page's diagnostics button, the diagnostics list's section control
// entry shows the one controller with the six states of its sections.
TEST(CabshellProgram, TheDiagnosticsListShowsTheSimulatedSprayersSectionsOnTheSectionControlPage)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    namespace pool = kx3::cormira;
    SectionControlledSprayer run("sectiondiagnostics");
    ASSERT_NO_FATAL_FAILURE(run.Start(6));
    const testsupport::TempDir& dir = run.dir;
    ConfirmTheAgreementOnTheScreen(dir);
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(pool::KXCormiraMain); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_EQ(RunShellbridge(dir, MainPageButton(2, 2)).status, 0);
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(pool::KXGPSDiagnostics1); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_NO_FATAL_FAILURE(ChooseDiagnosticsPage(dir, kSectionControlEntry));
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(pool::KXSwathControlDiagnostics); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    // The page redraws every second from the task's latest record.
    const char* golden = "ui_section_control_diagnostics.png";
    testsupport::PaletteImage screen;
    testsupport::WaitFor([&] { return SnapshotScreen(dir, &screen) && MatchesGolden(screen, golden); }, 30s);
    ExpectScreenMatchesGolden(screen, golden);
    run.Stop();
}

// The compensated steering controller as the calibration check scripts it
// (its software type and record through the business logic), with its three
// identification texts: the diagnostics list's steering controller entry
// shows them.
TEST(CabshellProgram, TheSteeringControllerDiagnosticsShowTheScriptedControllersIdentity)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    namespace pool = kx3::cormira;
    testsupport::TempDir dir("compqjdiagnostics");
    ASSERT_TRUE(WithoutImplementNotice(dir));
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    const AutomatedTestMode testMode;
    ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(pool::KXCormiraMain); }, 30s));
    ASSERT_TRUE(PostSteeringSoftwareType(16));
    ASSERT_TRUE(PostCompatibleUnitRecord());
    ASSERT_TRUE(PostSteeringUnitText(20, "CQ1234"));
    ASSERT_TRUE(PostSteeringUnitText(21, "3.07"));
    ASSERT_TRUE(PostSteeringUnitText(22, "HW B2"));
    ASSERT_EQ(RunShellbridge(dir, MainPageButton(2, 2)).status, 0);
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(pool::KXGPSDiagnostics1); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_NO_FATAL_FAILURE(ChooseDiagnosticsPage(dir, kSteeringControllerEntry));
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(pool::KXCompQJDiagnostics); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    const char* golden = "ui_steering_controller_diagnostics.png";
    testsupport::PaletteImage screen;
    testsupport::WaitFor([&] { return SnapshotScreen(dir, &screen) && MatchesGolden(screen, golden); }, 30s);
    ExpectScreenMatchesGolden(screen, golden);
    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

namespace {

// The thread names of this process.
std::set<std::string> ThreadNames()
{
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::string name = testsupport::ReadFileBytes(entry.path() / "comm");
        while (!name.empty() && name.back() == '\n')
            name.pop_back();
        names.insert(name);
    }
    return names;
}

// What Network Info holds of a CAN bus, copied: its data updater writes it
// meanwhile.
CCANBusInfo BusInfo(int bus)
{
    CCANBusInfo can;
    CCCDBusInfo ccd;
    bool isCcd = false;
    EXPECT_TRUE(NIMApp().Buses().CopyInfo(bus, can, ccd, isCcd) && !isCcd) << bus;
    return can;
}

// The message count Network Info holds for a node of a bus, -1 while it
// does not list it.
std::int64_t ListedCount(int bus, int address)
{
    // A copy: the tool's data updater writes the record meanwhile.
    CNIMNode node;
    return NIMApp().Buses().CopyNode(bus, std::uint8_t(address), node) ? std::int64_t(node.messageCount) : -1;
}

}  // namespace

// Network Info in the running program, with diag_node's controller (a fault
// on, so that it sends its DM1 every second) on the implement bus: the
// message center's "Network" key starts the tool's task and its data
// updater, which keeps the controller's rising message count and the bus's
// status for the controllers page of bus 1; the message list key suspends
// the tool: the updater ends and the counts stay.
TEST(CabshellProgram, NetworkInfoListsTheControllersOfTheImplementBusUntilTheMessageListIsShown)
{
    constexpr std::uint16_t kMessageList = 1193;
    constexpr int kController = 0x30;
    testsupport::TempDir dir("networkinfo");
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> program{ports[0], ports[1]};
    const std::vector<std::uint16_t> peer{ports[2], ports[3]};
    ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, peer)));
    ASSERT_TRUE(WithoutImplementNotice(dir));
    testsupport::WriteFileBytes(dir.Path() / "table.txt", "1 1 - 0 0 0\n235 0 - 0 1 8 hello\nfault 520 4 3 1 0\n");
    BackgroundProgram node(dir.Path() / "diag_node.log",
                           {DIAG_NODE_PROGRAM, "--udp", std::to_string(peer[0]), std::to_string(program[0]),
                            std::to_string(peer[1]), std::to_string(program[1]), "--bus", "1", "--address", "0x30",
                            "--tla", "NOD", "--table", (dir.Path() / "table.txt").string(), "--on", "520:4"});
    ProgramInThisProcess cabshell(dir);
    ASSERT_TRUE(cabshell.WaitForBoot()) << cabshell.Output();
    const AutomatedTestMode testMode;
    ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << cabshell.Output();
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(kx3::cormira::KXCormiraMain) && TheScreenIsDrawn(); }, 30s));
    ASSERT_TRUE(testsupport::WaitFor([&] { return node.Log().find("switched on") != std::string::npos; }, 60s))
        << node.Log();

    // The working-set menu (the terminal's own, over the main page), then the
    // message center's cell (letter H).
    ASSERT_EQ(RunShellbridge(dir, "--board key menu").status, 0);
    ASSERT_TRUE(testsupport::WaitFor([] {
        bool open = false;
        {
            VTHold messages(TheVT().MessageLock());
            open = TheVT().IsMenuOpen();
        }
        return open && TheScreenIsDrawn();
    }, 30s));
    ASSERT_EQ(RunShellbridge(dir, "--board touch 720 200").status, 0);
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(kMessageList) && TheScreenIsDrawn(); }, 30s))
        << cabshell.Output();
    EXPECT_FALSE(ThreadNames().contains("NIM"));
    // "Network" (1100), the controllers page.
    ASSERT_EQ(RunShellbridge(dir, "--board touch 760 360").status, 0);
    ASSERT_TRUE(testsupport::WaitFor([] {
        const std::set<std::string> names = ThreadNames();
        return names.contains("NIM") && names.contains("NIMD");
    }, 60s)) << cabshell.Output();
    EXPECT_EQ(NIMApp().StartPage(), NIM_PAGE_CONTROLLERS);

    std::vector<std::int64_t> counts;
    EXPECT_TRUE(testsupport::WaitFor([&] {
        const std::int64_t count = ListedCount(1, kController);
        if (count >= 0 && (counts.empty() || count != counts.back()))
            counts.push_back(count);
        return counts.size() >= 3;
    }, 60s)) << node.Log();
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
    EXPECT_EQ(NIMApp().UserIM().SelectedBus(), 1);
    EXPECT_EQ(BusInfo(1).online, 1);

    // The message list key (F): the tool gives up the screen and suspends.
    ASSERT_EQ(RunShellbridge(dir, "--board touch 760 40").status, 0);
    ASSERT_TRUE(testsupport::WaitFor([] { return NIMApp().UserIM().IsSuspended() && NIMApp().Updater().IsStopped(); },
                                     30s))
        << cabshell.Output();
    EXPECT_FALSE(ThreadNames().contains("NIMD")) << "the updater has ended";
    CNIMNode controller;
    ASSERT_TRUE(NIMApp().Buses().CopyNode(1, kController, controller));
    const std::uint32_t kept = controller.messageCount;
    const std::size_t sent = node.Log().size();
    // Two more of the controller's DM1s go by unnoticed.
    ASSERT_TRUE(testsupport::WaitFor([&] {
        const std::string log = node.Log();
        std::size_t dm1 = 0;
        for (std::size_t at = log.find("tx DM1", sent); at != std::string::npos; at = log.find("tx DM1", at + 1))
            ++dm1;
        return dm1 >= 2;
    }, 30s)) << node.Log();
    ASSERT_TRUE(NIMApp().Buses().CopyNode(1, kController, controller));
    EXPECT_EQ(controller.messageCount, kept);
    EXPECT_EQ(cabshell.Stop(), 0) << cabshell.Output();
}

namespace {

// The text of a string variable of the pool shown in front.
std::string FrontText(std::uint16_t id)
{
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    const VTObjectPool* pool = vt.GetObjectPool(vt.GetActivePoolId());
    const auto* variable = pool != nullptr ? dynamic_cast<const VTStringVariable*>(pool->FindObject(id)) : nullptr;
    return variable != nullptr ? variable->GetValue() : std::string();
}

}  // namespace

// Network Info's two pages in the running program, with diag_node's
// controller on the implement bus answering the identification requests
// (three ECU identification fields, protocols 0x09, a certification of the
// functions 0x00C1): the "Network" key shows the controllers page with the
// controller under its address; after the selection delay its details show
// without any touch; the "Controllers" key shows bus 1's page, whose reset
// key sets the counters to 0; in German the pages come back with the German
// texts.
TEST(CabshellProgram, NetworkInfoShowsAControllersIdentificationAndTheBusCounters)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    constexpr std::uint16_t kMessageList = 1193;
    constexpr int kController = 0x30;
    testsupport::TempDir dir("networkpages");
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> program{ports[0], ports[1]};
    const std::vector<std::uint16_t> peer{ports[2], ports[3]};
    ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, peer)));
    ASSERT_TRUE(WithoutImplementNotice(dir));
    testsupport::WriteFileBytes(dir.Path() / "table.txt", "1 1 - 0 0 0\n235 0 - 0 1 4 PN47\n");
    // Year 12, certified functions 0x00C1, reference number 0x1234.
    BackgroundProgram node(dir.Path() / "diag_node.log",
                           {DIAG_NODE_PROGRAM, "--udp", std::to_string(peer[0]), std::to_string(program[0]),
                            std::to_string(peer[1]), std::to_string(program[1]), "--bus", "1", "--address", "0x30",
                            "--tla", "NOD", "--table", (dir.Path() / "table.txt").string(), "--ecu-id",
                            "PN-100*SER-7*Cab*", "--software-id", "A#1#2*B*", "--protocol", "9", "--certification",
                            "0C0000C100003412"});
    ProgramInThisProcess cabshell(dir);
    ASSERT_TRUE(cabshell.WaitForBoot()) << cabshell.Output();
    const AutomatedTestMode testMode;
    ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << cabshell.Output();
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(kx3::cormira::KXCormiraMain) && TheScreenIsDrawn(); }, 30s));
    ASSERT_TRUE(testsupport::WaitFor([&] { return node.Log().find("claim: ok") != std::string::npos; }, 60s))
        << node.Log();

    const auto openTheMessageCenter = [&] {
        ASSERT_EQ(RunShellbridge(dir, "--board key menu").status, 0);
        ASSERT_TRUE(testsupport::WaitFor([] {
            bool open = false;
            {
                VTHold messages(TheVT().MessageLock());
                open = TheVT().IsMenuOpen();
            }
            return open && TheScreenIsDrawn();
        }, 30s));
        ASSERT_EQ(RunShellbridge(dir, "--board touch 720 200").status, 0);
        ASSERT_TRUE(testsupport::WaitFor([] { return InFront(kMessageList) && TheScreenIsDrawn(); }, 30s))
            << cabshell.Output();
    };
    openTheMessageCenter();
    // "Network" (1100): the controllers page of bus 1.
    ASSERT_EQ(RunShellbridge(dir, "--board touch 760 360").status, 0);
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(NIM_PAGE_CONTROLLERS) && TheScreenIsDrawn(); }, 60s))
        << cabshell.Output();
    CNIMPages* pages = NIMApp().Pages();
    ASSERT_NE(pages, nullptr);
    ASSERT_TRUE(testsupport::WaitFor([&] {
        std::uint8_t address = 0;
        std::int32_t bus = -1;
        for (std::uint32_t i = 0; pages->ControllerAt(i, address, bus); ++i)
            if (address == kController && bus == 1)
                return true;
        return false;
    }, 60s)) << cabshell.Output();

    // The first controller (the display's own at 0x26) is the cursor row
    // and selected without a touch; the list's down button moves the cursor
    // on to diag_node's controller, whose identification is read after the
    // delay, and its details come in.
    auto* objects = dynamic_cast<CNIMVIObjects*>(pages);
    ASSERT_NE(objects, nullptr);
    ASSERT_TRUE(testsupport::WaitFor([] { return NIMApp().UserIM().SelectedAddress() == 0x26; }, 30s));
    for (int press = 0; press < 8 && NIMApp().UserIM().SelectedAddress() != kController; ++press) {
        const std::uint8_t before = NIMApp().UserIM().SelectedAddress();
        ASSERT_EQ(RunShellbridge(dir, TouchAt(27, 259)).status, 0);
        ASSERT_TRUE(testsupport::WaitFor([&] { return NIMApp().UserIM().SelectedAddress() != before; }, 30s));
    }
    ASSERT_EQ(NIMApp().UserIM().SelectedAddress(), kController);
    const auto readState = [] {
        CNIMNode controller;
        return NIMApp().Buses().CopyNode(1, kController, controller) ? int(controller.obd.readState) : -1;
    };
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            CNIMNode controller;
            return NIMApp().Buses().CopyNode(1, kController, controller) && controller.iso.certificationReceived &&
                   controller.obd.readState == NIM_READ_DONE && objects->DetailItemsInUse() > 40;
        },
        60s))
        << "selected " << int(NIMApp().UserIM().SelectedAddress()) << " at " << NIMApp().Updater().SelectionTime()
        << " cycle " << NIMApp().Updater().DetailState() << " read " << readState() << " lines "
        << objects->DetailItemsInUse() << "\n"
        << node.Log();
    for (const char* pgn : {"64965", "65242", "64818", "64834"})
        EXPECT_NE(node.Log().find(std::string("rx request ") + pgn + " from "), std::string::npos) << pgn;
    // All of them listed: the count holds still.
    std::uint32_t listed = 0;
    ASSERT_TRUE(testsupport::WaitFor([&] {
        const std::uint32_t now = objects->DetailItemsInUse();
        const bool still = now == listed;
        listed = now;
        return still && TheScreenIsDrawn();
    }, 30s));
    const std::vector<std::string> lines = objects->DetailTexts();
    for (const char* text : {"PN47", "- - -", "J1939-73", "ISO 11783 Level 2",
                             "Minimum ECU/TECU Class 1/VT Working Set Member", "PN-100", "SER-7", "Cab", "2012"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), text), lines.end()) << text;
    // The count column of the controller rows changes with the bus. The
    // details' down button pages on to the controller's NAME.
    ExpectSnapshotMatchesGoldenBeside(dir, "networkinfo_controller_details.png", {{530, 88, 632, 280}});
    for (int page = 0; page < 3; ++page) {
        ASSERT_EQ(RunShellbridge(dir, TouchAt(27, 453)).status, 0);
        ASSERT_TRUE(testsupport::WaitFor([&] { return objects->DetailsTopIndex() == 6 * (page + 1); }, 30s));
    }
    ExpectSnapshotMatchesGoldenBeside(dir, "networkinfo_controller_name.png", {{530, 88, 632, 280}});

    // "Controllers" (1106, key A): bus 1's page, then its reset key.
    ASSERT_EQ(RunShellbridge(dir, "--board touch 680 40").status, 0);
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(NIM_PAGE_BUS) && TheScreenIsDrawn(); }, 60s))
        << cabshell.Output();
    EXPECT_EQ(NIMApp().UserIM().SelectedBus(), 1);
    // The values of the bridge's controller state and counters change by
    // the second; the labels, voltages and the CAN block are held.
    ExpectSnapshotMatchesGoldenBeside(dir, "networkinfo_bus.png",
                                      {{490, 86, 612, 108}, {490, 118, 612, 142}, {490, 186, 612, 262},
                                       {490, 268, 612, 375}});
    const std::uint32_t before = BusInfo(1).messageCount;
    ASSERT_GT(before, 100u);
    ASSERT_EQ(RunShellbridge(dir, TouchAt(417, 60)).status, 0);
    // Counted again from 0: the display's own nodes go on sending.
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return NIMApp().ResetStamp(0).GetYear() >= 2008 && BusInfo(1).messageCount < before / 2; }, 30s))
        << cabshell.Output();

    // German: the tool's language pool follows, and the pages come back in it.
    EXPECT_EQ(FrontText(9173), "Diagnostic protocols");
    VTMetricsSetActiveLanguage("de", false);
    VTCanSendLanguageCommand();
    ASSERT_TRUE(testsupport::WaitFor([&] { return objects->Letters() == "de"; }, 30s)) << cabshell.Output();
    ASSERT_EQ(RunShellbridge(dir, "--board touch 760 40").status, 0);
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(kMessageList) && TheScreenIsDrawn(); }, 30s));
    ASSERT_EQ(RunShellbridge(dir, "--board touch 760 360").status, 0);
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(NIM_PAGE_CONTROLLERS) && TheScreenIsDrawn(); }, 60s));
    EXPECT_EQ(FrontText(9173), "Diagnoseprotokolle");
    EXPECT_EQ(FrontText(9164), "(ohne Namen)");
    EXPECT_EQ(cabshell.Stop(), 0) << cabshell.Output();
}

namespace {

constexpr std::uint16_t kMessageCenterList = 1193;

// The OBD tool's address list in the addresses screen's slot.
constexpr std::uint16_t kOBDAddressesSlot = 4101, kOBDAddressList = 4300;

constexpr std::uint8_t kImplementController = 0x30, kDisplayOnImplementBus = 0x26;

// The OBD tool holds a session with the controller of that address and bus.
bool TheOBDToolHolds(std::uint8_t address, std::uint8_t bus)
{
    const int state = OBDTE_GetState();
    const CNode node = OBDToolApp().Diagnostics().CurrentNode();
    return node.GetAddress() == address && node.GetBus() == bus && state >= OBDTE_STATE_BUSY &&
           state != OBDTE_STATE_RESULT && state != OBDTE_STATE_NOTHING;
}

// The controller's place in the OBD tool's node table, which its lists
// show in that order (sorted by name); -1 while it is not listed.
int OBDToolRow(std::uint8_t address, std::uint8_t bus)
{
    // A copy: the tool's task builds the table meanwhile.
    const std::vector<CNode> nodes = OBDToolApp().Nodes().Copy();
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].GetAddress() == address && nodes[i].GetBus() == bus)
            return int(i);
    return -1;
}

// The middle of the open drop-down's row for an item of its list, in the
// screen's pixels; false while no such row is laid out.
bool DropDownRowOf(int item, int* x, int* y)
{
    return OnTheTerminal([&](VT& vt) {
        VTScreenManager& screen = vt.GetScreenManager();
        if (!screen.IsDropDownOpen())
            return false;
        const VTScreenItemList& rows = screen.GetDropDownItemList();
        for (std::uint32_t i = 0; i < rows.GetCount(); ++i) {
            const VTScreenItem* row = rows.GetItem(i);
            if (row->GetListItemIndex() != item)
                continue;
            *x = row->GetRect().GetX() + row->GetRect().GetWidth() / 2;
            *y = row->GetRect().GetY() + row->GetRect().GetHeight() / 2;
            return true;
        }
        return false;
    });
}

// An input list opened (by a touch at open) and its item's row touched,
// until done holds: a press while the page is busy is dropped.
bool ChooseInTheList(const testsupport::TempDir& dir, const std::string& open, const std::function<int()>& item,
                     const std::function<bool()>& done)
{
    return testsupport::WaitFor(
        [&] {
            if (done())
                return true;
            if (!OnTheTerminal([](VT& vt) { return vt.GetScreenManager().IsDropDownOpen(); }))
                RunShellbridge(dir, open);
            int x = 0, y = 0;
            if (testsupport::WaitFor([&] { return item() >= 0 && DropDownRowOf(item(), &x, &y); }, 5s))
                RunShellbridge(dir, "--board touch " + std::to_string(x) + " " + std::to_string(y));
            return testsupport::WaitFor(done, 10s);
        },
        120s, 1s);
}

// The variable an output string of the front pool refers to; 0 without one.
std::uint16_t FrontReference(std::uint16_t id)
{
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    const VTObjectPool* front = vt.GetActivePool();
    const auto* text = front != nullptr ? dynamic_cast<const VTOutputString*>(front->FindObject(id)) : nullptr;
    return text != nullptr ? text->GetVariableReference() : 0;
}

// How many output strings of the front pool show the variable: the OBD
// tool's rows refer to their marks' texts, they hold none of their own.
int FrontStringsShowing(std::uint16_t variable)
{
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    const VTObjectPool* front = vt.GetActivePool();
    if (front == nullptr)
        return 0;
    int count = 0;
    VTHash::Iterator at;
    for (const VTObject* object = front->GetObjects().GetFirst(at); object != nullptr;
         object = front->GetObjects().GetNext(at))
        if (const auto* text = dynamic_cast<const VTOutputString*>(object))
            count += text->GetVariableReference() == variable;
    return count;
}

// The display in this process with diag_node's controllers on both buses:
// "NOD" at 0x30 on the implement bus, "VEH" at 0x31 on the vehicle bus
// (answering the identification requests with its part and serial
// numbers), and room on the implement bus for the service tool beside them.
class ControllersOnBothBuses {
public:
    ControllersOnBothBuses(const testsupport::TempDir& dir, const std::vector<std::string>& implementOptions)
        : m_dir(dir), m_ports(FreeLoopbackPorts(14))
    {
        if (m_ports.size() != 14 ||
            !WriteBusSettings(dir, UdpBridgeSettings({m_ports[0], m_ports[1]}, {m_ports[9], m_ports[2]})) ||
            !WithoutImplementNotice(dir))
            return;
        // Bus 1 goes through the hub to the program (1), the controller (6)
        // and the service tool (8); a peer's other bus leads nowhere (11 to
        // 13).
        m_hub = std::make_unique<UdpBusHub>(std::vector<std::uint16_t>{m_ports[2], m_ports[3], m_ports[4]},
                                            std::vector<std::uint16_t>{m_ports[1], m_ports[6], m_ports[8]});
        if (!m_hub->Ok())
            return;
        const std::string table = (dir.Path() / "table.txt").string();
        testsupport::WriteFileBytes(table, "0 0 - 0 0 0\n1 1 - 0 0 0\n10 4 - 0 0 5 1234\nfault 520 4 3 2 0\n");
        std::vector<std::string> implement = {DIAG_NODE_PROGRAM, "--udp", P(5), P(11), P(6), P(3), "--bus", "1",
                                              "--address", "0x30", "--tla", "NOD", "--table", table};
        implement.insert(implement.end(), implementOptions.begin(), implementOptions.end());
        m_implement = std::make_unique<BackgroundProgram>(dir.Path() / "implement.log", implement);
        m_vehicle = std::make_unique<BackgroundProgram>(
            dir.Path() / "vehicle.log",
            std::vector<std::string>{DIAG_NODE_PROGRAM, "--udp", P(9), P(0), P(10), P(12), "--bus", "0", "--address",
                                     "0x31", "--tla", "VEH", "--table", table, "--ecu-id", "PN-200*SER-9*Cab*"});
        m_cabshell = std::make_unique<ProgramInThisProcess>(dir);
    }
    bool Ready() const { return m_cabshell != nullptr; }
    ProgramInThisProcess& Cabshell() { return *m_cabshell; }
    BackgroundProgram& Implement() { return *m_implement; }
    BackgroundProgram& Vehicle() { return *m_vehicle; }
    // Booted, the agreement confirmed, both controllers claimed, and the
    // network settled: each claim restarts an open OBD tool, and the older
    // display's search ends with the emulator's claim.
    void Settle()
    {
        ASSERT_TRUE(m_cabshell->WaitForBoot()) << m_cabshell->Output();
        ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(m_dir)) << m_cabshell->Output();
        ASSERT_TRUE(
            testsupport::WaitFor([] { return InFront(kx3::cormira::KXCormiraMain) && TheScreenIsDrawn(); }, 30s));
        ASSERT_TRUE(testsupport::WaitFor([&] {
            return m_implement->Log().find("claim: ok") != std::string::npos &&
                   m_vehicle->Log().find("claim: ok") != std::string::npos;
        }, 60s)) << m_implement->Log() << m_vehicle->Log();
        ASSERT_TRUE(testsupport::WaitFor(
            [&] { return m_cabshell->Output().find("KXD4E: pool transfer completed") != std::string::npos; }, 90s))
            << m_cabshell->Output();
    }
    void Touch(const std::string& where) const { ASSERT_EQ(RunShellbridge(m_dir, where).status, 0) << where; }
    void OpenTheMessageCenter() const
    {
        Touch("--board key menu");
        ASSERT_TRUE(testsupport::WaitFor([] {
            bool open = false;
            {
                VTHold messages(TheVT().MessageLock());
                open = TheVT().IsMenuOpen();
            }
            return open && TheScreenIsDrawn();
        }, 30s));
        Touch("--board touch 720 200");
        ASSERT_TRUE(testsupport::WaitFor([] { return InFront(kMessageCenterList) && TheScreenIsDrawn(); }, 30s))
            << m_cabshell->Output();
    }
    // "Diag. values", then the node selection's row (the prompt first, the
    // nodes sorted by name: "NOD", "VEH", "VTi", 30 pixels apart) until the
    // tool holds that controller. The tool drops input while it reads the
    // network, so each step is tried again.
    void ChooseInTheOBDTool(int row, std::uint8_t address, std::uint8_t bus) const
    {
        Touch("--board touch 760 200");
        ASSERT_TRUE(testsupport::WaitFor([] { return InFront(OBD_MASK_ADDRESSES) && TheScreenIsDrawn(); }, 60s))
            << m_cabshell->Output();
        ASSERT_TRUE(testsupport::WaitFor(
            [&] {
                if (TheOBDToolHolds(address, bus))
                    return true;
                if (!OnTheTerminal([](VT& vt) { return vt.GetScreenManager().IsDropDownOpen(); }))
                    RunShellbridge(m_dir, "--board touch 300 57");
                if (testsupport::WaitFor(DropDownRowsShown, 5s))
                    RunShellbridge(m_dir, "--board touch 300 " + std::to_string(110 + 30 * row));
                return testsupport::WaitFor([&] { return TheOBDToolHolds(address, bus); }, 10s);
            },
            120s, 1s))
            << "holds " << int(OBDToolApp().Diagnostics().CurrentNode().GetAddress()) << " state " << OBDTE_GetState();
        EXPECT_TRUE(testsupport::WaitFor([] { return FrontPointer(kOBDAddressesSlot) == kOBDAddressList; }, 30s));
    }
    // "Diag. values" unless it shows, then the controller's row of the node
    // selection (the prompt is item 0 until a controller is loaded, and
    // gone from the open list after) until the tool holds it.
    void ChooseTheControllerInTheOBDTool(std::uint8_t address, std::uint8_t bus) const
    {
        if (!InFront(OBD_MASK_ADDRESSES))
            Touch("--board touch 760 200");
        ASSERT_TRUE(testsupport::WaitFor([] { return InFront(OBD_MASK_ADDRESSES) && TheScreenIsDrawn(); }, 60s))
            << m_cabshell->Output();
        ASSERT_TRUE(ChooseInTheList(
            m_dir, "--board touch 300 57",
            [&] {
                const int row = OBDToolRow(address, bus);
                return row < 0 ? -1 : row + 1;
            },
            [&] { return TheOBDToolHolds(address, bus); }))
            << "holds " << int(OBDToolApp().Diagnostics().CurrentNode().GetAddress()) << " state " << OBDTE_GetState();
        EXPECT_TRUE(testsupport::WaitFor([] { return FrontPointer(kOBDAddressesSlot) == kOBDAddressList; }, 30s));
    }
    // diag_tool on the implement bus through the hub (its vehicle bus leads
    // nowhere), with the command's words.
    std::vector<std::string> ServiceTool(std::vector<std::string> command) const
    {
        command.insert(command.begin(), {DIAG_TOOL_PROGRAM, "--udp", P(7), P(13), P(8), P(4), "--bus", "1"});
        return command;
    }
    // What diag_tool printed for a command it ran to its end.
    std::string RunTheServiceTool(const std::string& command) const
    {
        std::string line;
        for (const std::string& word : ServiceTool({command}))
            line += word + " ";
        return RunCommand(line + "2>&1").out;
    }
    // "Network": Network Info's controllers page.
    CNIMVIObjects* OpenNetworkInfo() const
    {
        Touch("--board touch 760 360");
        EXPECT_TRUE(testsupport::WaitFor([] { return InFront(NIM_PAGE_CONTROLLERS) && TheScreenIsDrawn(); }, 60s))
            << m_cabshell->Output();
        return dynamic_cast<CNIMVIObjects*>(NIMApp().Pages());
    }
    // A copy: the tool's data updater writes the record meanwhile.
    static std::optional<CNIMNode> ListedController(int bus, std::uint8_t address)
    {
        CNIMNode node;
        if (!NIMApp().Buses().CopyNode(bus, address, node))
            return std::nullopt;
        return node;
    }
    // Network Info's cursor moved down its controllers list until it is on
    // the controller, whose details are read (and fill the details list
    // when shown is set).
    void CursorOnto(const CNIMVIObjects& objects, int bus, std::uint8_t address, bool shown) const
    {
        ASSERT_TRUE(testsupport::WaitFor([&] { return ListedController(bus, address).has_value(); }, 60s));
        // The first row is chosen without a touch; a press while the page
        // is busy is dropped and made again.
        ASSERT_TRUE(testsupport::WaitFor([] { return NIMApp().UserIM().SelectedAddress() != 255; }, 30s));
        for (int press = 0; press < 40 && NIMApp().UserIM().SelectedAddress() != address; ++press) {
            const std::uint8_t before = NIMApp().UserIM().SelectedAddress();
            Touch(TouchAt(27, 259));
            testsupport::WaitFor([&] { return NIMApp().UserIM().SelectedAddress() != before; }, 15s);
        }
        ASSERT_EQ(NIMApp().UserIM().SelectedAddress(), address);
        ASSERT_TRUE(testsupport::WaitFor(
            [&] {
                const std::optional<CNIMNode> node = ListedController(bus, address);
                return node.has_value() && node->obd.readState == NIM_READ_DONE &&
                       (!shown || objects.DetailItemsInUse() > 10);
            },
            60s))
            << "lines " << objects.DetailItemsInUse() << " read "
            << (ListedController(bus, address) ? int(ListedController(bus, address)->obd.readState) : -1) << " capable "
            << (ListedController(bus, address) ? ListedController(bus, address)->detailsCapable : false) << " updater "
            << NIMApp().Updater().DetailState();
    }
    // The message list key: both tools give the shared engine up.
    void ShowTheMessageList() const
    {
        Touch("--board touch 760 40");
        ASSERT_TRUE(testsupport::WaitFor([] {
            return InFront(kMessageCenterList) && NIMApp().UserIM().IsSuspended() &&
                   OBDTE_GetState() == OBDTE_STATE_CLOSED;
        }, 30s)) << "engine " << OBDTE_GetState() << "\n" << m_cabshell->Output();
    }

private:
    std::string P(std::size_t i) const { return std::to_string(m_ports[i]); }

    const testsupport::TempDir& m_dir;
    std::vector<std::uint16_t> m_ports;
    std::unique_ptr<UdpBusHub> m_hub;
    std::unique_ptr<BackgroundProgram> m_implement, m_vehicle;
    std::unique_ptr<ProgramInThisProcess> m_cabshell;
};

}  // namespace

// The OBD tool and Network Info as a dealer uses them, with diag_node's
// controllers on both buses. Five times: "Diag. values", the implement
// controller chosen; "Network", the cursor moved down onto that controller,
// whose details fill (in the first round the display's own node's on the
// way, read in the process), and no leave prompt of the OBD tool comes over
// the page; the message list key: both tools have let the shared engine go
// and the program runs on.
TEST(CabshellProgram, TheOBDToolAndNetworkInfoTakeTurnsOverTheControllersOfBothBuses)
{
    testsupport::TempDir dir("diagtools");
    ControllersOnBothBuses bench(dir, {});
    ASSERT_TRUE(bench.Ready());
    const AutomatedTestMode testMode;
    ASSERT_NO_FATAL_FAILURE(bench.Settle());
    ASSERT_NO_FATAL_FAILURE(bench.OpenTheMessageCenter());
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(bench.ChooseInTheOBDTool(1, kImplementController, 1));
        // Network Info takes the engine; its cursor stops on the display's
        // own node, then on the controller.
        CNIMVIObjects* objects = bench.OpenNetworkInfo();
        ASSERT_NE(objects, nullptr);
        ASSERT_TRUE(testsupport::WaitFor([] { return NIMApp().UserIM().SelectedBus() == 1; }, 30s));
        // The display's own node read once, in the first round (Network
        // Info reads a node's addresses once).
        if (round == 0) {
            ASSERT_NO_FATAL_FAILURE(bench.CursorOnto(*objects, 1, kDisplayOnImplementBus, true));
        }
        ASSERT_NO_FATAL_FAILURE(bench.CursorOnto(*objects, 1, kImplementController, round == 0));
        EXPECT_FALSE(testsupport::WaitFor(
            [] { return InFront(OBD_MASK_LEAVE_PROMPT) || !InFront(NIM_PAGE_CONTROLLERS); }, round == 0 ? 10s : 2s))
            << "in front " << ActiveMask();
        ASSERT_NO_FATAL_FAILURE(bench.ShowTheMessageList());
    }
    // The display's own node was read in the process: no transfer to itself
    // was begun, none broken off.
    EXPECT_EQ(bench.Cabshell().Output().find("TP ABORT"), std::string::npos) << bench.Cabshell().Output();
    EXPECT_EQ(bench.Cabshell().Stop(), 0) << bench.Cabshell().Output();
}

namespace {

// The OBD tool's texts and slots that the tests below look at.
constexpr std::uint16_t kOBDHasCodesText = 4306;
constexpr std::uint16_t kOBDCodesSlot = 4039, kOBDCodesArea = 4104;
constexpr std::uint16_t kOBDMessageSlot = 4009, kOBDMessageBox = 4112, kOBDMessageText = 4116, kOBDFailureText = 4077;

bool TheOBDToolShowsItsFailure()
{
    return FrontPointer(kOBDMessageSlot) == kOBDMessageBox && FrontReference(kOBDMessageText) == kOBDFailureText;
}

// The implement controller's active code 520/4 in the OBD tool's code table.
bool TheOBDToolListsTheActiveCode()
{
    for (const CDTC& listed : OBDToolApp().Codes().Copy()) {
        const CDTCData& code = listed.GetData();
        if (code.spn == 520 && code.fmi == 4 && code.active)
            return true;
    }
    return false;
}

bool TheImplementControllerIsMarked(bool marked)
{
    const int row = OBDToolRow(kImplementController, 1);
    if (row < 0 || !InFront(OBD_MASK_CODES))
        return false;
    const std::vector<CNode> nodes = OBDToolApp().Nodes().Copy();
    const bool flagged = std::size_t(row) < nodes.size() && nodes[std::size_t(row)].GetHasCodes() != 0;
    return flagged == marked && FrontStringsShowing(kOBDHasCodesText) == (marked ? 1 : 0) && TheScreenIsDrawn();
}

// The address numbers diag_tool printed for the controller ("address N:").
std::set<int> PrintedAddresses(const std::string& out)
{
    std::set<int> numbers;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (int n = 0; std::sscanf(line.c_str(), "address %d:", &n) == 1)
            numbers.insert(n);
    return numbers;
}

}  // namespace

// diag_node's implement controller with its code 520/4 active, as the
// service tool on the bus reads it: the trouble-code screen marks the
// controller "(Has Codes)" among the controllers of both buses, its row
// lists the code, and "Clear codes" clears it at the controller (its DM11)
// and takes the mark away; the service tool then reads no code.
TEST(CabshellProgram, AnActiveCodeOfTheImplementControllerIsMarkedListedAndClearedFromTheScreen)
{
    testsupport::TempDir dir("diagcodes");
    ControllersOnBothBuses bench(dir, {"--on", "520:4"});
    ASSERT_TRUE(bench.Ready());
    const AutomatedTestMode testMode;
    ASSERT_NO_FATAL_FAILURE(bench.Settle());
    const std::string before = bench.RunTheServiceTool("dtcs 0x30");
    ASSERT_NE(before.find("dtc SPN 520 FMI 4 count 1 active\ndtcs: 1\n"), std::string::npos) << before;
    ASSERT_NO_FATAL_FAILURE(bench.OpenTheMessageCenter());
    bench.Touch("--board touch 760 280");
    ASSERT_TRUE(testsupport::WaitFor([] { return TheImplementControllerIsMarked(true); }, 120s))
        << "in front " << ActiveMask() << ", marks " << FrontStringsShowing(kOBDHasCodesText);
    // Its row of the node list (44 pixels each, below the service tool's
    // when that sorts first) opens its codes.
    const auto listed = [] {
        return TheOBDToolListsTheActiveCode() && FrontPointer(kOBDCodesSlot) == kOBDCodesArea && TheScreenIsDrawn();
    };
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            if (listed())
                return true;
            RunShellbridge(dir, "--board touch 400 " + std::to_string(100 + 44 * OBDToolRow(kImplementController, 1)));
            return testsupport::WaitFor(listed, 5s);
        },
        60s, 1s))
        << "codes slot " << FrontPointer(kOBDCodesSlot);
    const std::size_t logged = bench.Implement().Log().size();
    bench.Touch("--board touch 225 443");
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return bench.Implement().Log().find("rx DM11 from", logged) != std::string::npos; }, 30s))
        << bench.Implement().Log().substr(logged);
    // Back on the node list the mark is gone, and the service tool agrees.
    bench.Touch("--board touch 345 443");
    EXPECT_TRUE(testsupport::WaitFor([] { return TheImplementControllerIsMarked(false); }, 60s))
        << "in front " << ActiveMask() << ", marks " << FrontStringsShowing(kOBDHasCodesText);
    const std::string after = bench.RunTheServiceTool("dtcs 0x30");
    EXPECT_NE(after.find("\ndtcs: 0\n"), std::string::npos) << after;
    EXPECT_EQ(bench.Cabshell().Stop(), 0) << bench.Cabshell().Output();
}

// The display's own node in the OBD tool lists the addresses the service
// tool reads from it over the bus (and address 0, which the tool's list
// shows). Then the implement controller is chosen while diag_tool waits
// beside it; diag_tool takes the controller's session and ends it: the OBD
// tool shows its failure on the addresses screen within 5 s instead of
// asking on for rows that stay blank.
TEST(CabshellProgram, TheDisplaysOwnNodeListsItsAddressesAndASessionEndedByTheServiceToolEndsInTheFailure)
{
    testsupport::TempDir dir("diagsession");
    ControllersOnBothBuses bench(dir, {});
    ASSERT_TRUE(bench.Ready());
    const AutomatedTestMode testMode;
    ASSERT_NO_FATAL_FAILURE(bench.Settle());
    const std::string read = bench.RunTheServiceTool("addresses 0x26");
    std::set<int> served = PrintedAddresses(read);
    ASSERT_GT(served.size(), 40u) << read;
    served.insert(0);
    ASSERT_NO_FATAL_FAILURE(bench.OpenTheMessageCenter());
    ASSERT_NO_FATAL_FAILURE(bench.ChooseTheControllerInTheOBDTool(kDisplayOnImplementBus, 1));
    COBDToolVIObjects& screens = OBDToolApp().VIObjects();
    std::set<int> listed;
    for (int i = 0; i < screens.Addresses().NumberOfListItems(); ++i)
        if (const CDiagAddress* address = screens.GetListedAddress(std::uint32_t(i)))
            listed.insert(int(address->GetNumber()));
    EXPECT_EQ(listed, served);

    BackgroundProgram tool(dir.Path() / "diag_tool.log", bench.ServiceTool({"--hold", "read", "0x30", "10"}), true);
    ASSERT_TRUE(
        testsupport::WaitFor([&] { return tool.Log().find("names: read, holding\n") != std::string::npos; }, 60s))
        << tool.Log();
    ASSERT_NO_FATAL_FAILURE(bench.ChooseTheControllerInTheOBDTool(kImplementController, 1));
    ASSERT_FALSE(TheOBDToolShowsItsFailure());
    ASSERT_TRUE(tool.Send("go"));
    EXPECT_EQ(tool.WaitExit(60s), 0) << tool.Log();
    EXPECT_NE(tool.Log().find("address 10: 1234\n"), std::string::npos) << tool.Log();
    EXPECT_TRUE(testsupport::WaitFor(
        [] {
            return TheOBDToolShowsItsFailure() && InFront(OBD_MASK_ADDRESSES) &&
                   !TheOBDToolHolds(kImplementController, 1);
        },
        5s))
        << "message " << FrontPointer(kOBDMessageSlot) << "/" << FrontReference(kOBDMessageText) << ", state "
        << OBDTE_GetState() << "\n"
        << bench.Implement().Log();
    EXPECT_EQ(bench.Cabshell().Stop(), 0) << bench.Cabshell().Output();
}

// Network Info's controllers page on the vehicle bus, chosen in its bus
// list: diag_node's controller there, started with its ECU identification,
// shows its part and serial numbers and its location among its details.
TEST(CabshellProgram, NetworkInfoShowsTheVehicleBusControllersPartAndSerialNumbers)
{
    testsupport::TempDir dir("diagvehicle");
    ControllersOnBothBuses bench(dir, {});
    ASSERT_TRUE(bench.Ready());
    const AutomatedTestMode testMode;
    ASSERT_NO_FATAL_FAILURE(bench.Settle());
    ASSERT_NO_FATAL_FAILURE(bench.OpenTheMessageCenter());
    CNIMVIObjects* objects = bench.OpenNetworkInfo();
    ASSERT_NE(objects, nullptr);
    ASSERT_TRUE(testsupport::WaitFor([] { return NIMApp().UserIM().SelectedBus() == 1; }, 30s));
    // The bus list (at 10, 42 of the page) holds the implement bus first,
    // then the vehicle bus.
    ASSERT_TRUE(ChooseInTheList(
        dir, TouchAt(110, 57), [] { return 1; }, [] { return NIMApp().UserIM().SelectedBus() == 0; }));
    ASSERT_NO_FATAL_FAILURE(bench.CursorOnto(*objects, 0, 0x31, true));
    std::vector<std::string> lines;
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            lines = objects->DetailTexts();
            for (const char* text : {"PN-200", "SER-9", "Cab"})
                if (std::find(lines.begin(), lines.end(), text) == lines.end())
                    return false;
            return true;
        },
        30s))
        << ::testing::PrintToString(lines);
    EXPECT_EQ(bench.Cabshell().Stop(), 0) << bench.Cabshell().Output();
}
