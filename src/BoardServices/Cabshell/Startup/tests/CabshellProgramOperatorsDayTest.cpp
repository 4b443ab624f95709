// An operator's day from the screen, software updates and the debug files.
#include "CabshellProgramFixture.hpp"

using namespace programtest;

namespace {

// The run page's GPS status on the terminal: the no-signal mark hidden and
// the position mode label naming a fix (not "None").
bool GpsStatusShowsAFix(std::uint16_t poolId)
{
    constexpr std::uint16_t kNoSignalMark = 3810, kModeLabel = 3794, kNoneText = 1247;
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    const VTObjectPool* display = vt.GetObjectPool(poolId);
    if (display == nullptr)
        return false;
    const auto* mark = dynamic_cast<const VTContainer*>(display->FindObject(kNoSignalMark));
    const auto* mode = dynamic_cast<const VTOutputString*>(display->FindObject(kModeLabel));
    return mark != nullptr && mark->IsHidden() && mode != nullptr && mode->GetVariableReference() != kNoneText &&
           mode->GetVariableReference() != 0xFFFF;
}

}  // namespace

// The operator's day on a fresh data root with a card in, only through the
// screen's touches and a receiver's capture on the first serial port: the
// agreement; the full setup wizard (a new machine, a new implement, a new
// client, farm and field, the guidance step); from the run page's
// shortcuts the guidance line's quick change, where straight tracking and a
// new line typed on the keyboard are chosen; A and B set from the run page's
// keys as the capture drives; the capture played again, the lightbar's
// number and lit segments follow the cross-track error and the GPS status
// shows the fix; home, into the guidance settings and out; and back on the
// run page, a simulated sprayer joining over the implement bus leaves it in
// front with its keys.
TEST(CabshellProgram, TheOperatorsDayRunsFromTheScreenFromTheAgreementToASprayerJoining)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    namespace pool = kx3::cormira;
    std::vector<std::string> epochs;
    std::vector<std::pair<double, double>> decoded;
    ASSERT_NO_FATAL_FAILURE(ReadTheCapture("garmin15x.log", epochs, decoded));
    ASSERT_GE(epochs.size(), 7u);
    testsupport::TempDir dir("operatorsday");
    // The advanced model, as the dealer sets it before the day: on the basic
    // model a card disables the applications.
    {
        RunningCabshell cabshell(dir, (dir.Path() / "root").string());
        ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
        ASSERT_EQ(RunShellbridge(dir, "Personality 1").status, 0);
        ASSERT_EQ(cabshell.WaitExit(), 75) << cabshell.Log();
    }
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> bus{ports[0], ports[1]};
    const std::vector<std::uint16_t> sim{ports[2], ports[3]};
    ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(bus, sim)));
    testsupport::PtyPair receiver;
    ASSERT_TRUE(receiver.Ok());
    ASSERT_NO_FATAL_FAILURE(PlaceTheReceiverOnTheFirstPort(dir, receiver));
    std::filesystem::create_directories(dir.Path() / "root/Hard Disk");
    ASSERT_TRUE(WithoutImplementNotice(dir));
    // Section control on, so that its model of the sprayer tells when the
    // sprayer has joined.
    testsupport::WriteFileBytes(dir.Path() / "root/NAND Flash/sys/DATA/KX3Applications/BoomSectionControl.sdm",
                                "[BscSettings]\nControlMode=1\n");
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    const AutomatedTestMode testMode;
    VT& vt = TheVT();

    const auto touch = [&](const std::string& where) {
        ASSERT_TRUE(testsupport::WaitFor([] { return TheScreenIsDrawn(); }, 30s));
        ASSERT_EQ(RunShellbridge(dir, where).status, 0) << where;
    };
    // A row of an open list: the drop-down keeps the screen from counting
    // as drawn.
    const auto touchRow = [&](const std::string& where) { ASSERT_EQ(RunShellbridge(dir, where).status, 0) << where; };
    const auto inFront = [](std::uint16_t mask) {
        return testsupport::WaitFor([&] { return InFront(mask); }, 30s);
    };
    const auto runPageWithKeys = [](std::uint16_t keys) {
        return testsupport::WaitFor(
            [keys] { return InFront(pool::PerspectiveHomePage) && SoftKeyMaskInTheStatus() == keys; }, 30s);
    };
    const auto history = [] { return testsupport::HistoryText(DisplayServicesHistory()); };
    constexpr const char* kNext = "--board touch 760 200";
    const std::string shortcutKey = "--board touch 680 360", homeKey = kFirstSoftKey,
                      lineKey = "--board touch 760 120", settingsHomeKey = "--board touch 680 40";

    // Text typed on the terminal's keyboard and accepted there.
    const auto type = [&](const std::string& text) {
        ASSERT_TRUE(testsupport::WaitFor([&] { return vt.IsKeyboardOpen(); }, 30s));
        for (char c : text)
            ASSERT_NO_FATAL_FAILURE(touchRow(KeyboardKey(c)));
        ASSERT_NO_FATAL_FAILURE(touchRow("--board touch 760 40"));
        ASSERT_TRUE(testsupport::WaitFor([&] { return !vt.IsKeyboardOpen(); }, 30s));
    };
    // A list opens below itself, one row of its height per item. Each
    // choice comes back as a current setup update that enables the next
    // list: a touch before it meets the list still disabled and is made
    // again, as is a new entry the update has put back.
    const auto choose = [&](int x, int listY, int row, std::uint16_t list, const std::string& typed) {
        for (int attempt = 0; attempt < 6 && (typed.empty() || FrontListChoice(list) != typed); ++attempt) {
            ASSERT_TRUE(testsupport::WaitFor(TheScreenIsDrawn, 30s));
            ASSERT_NO_FATAL_FAILURE(touchRow(TouchAt(x, listY + 18)));
            if (!testsupport::WaitFor(DropDownRowsShown, 10s))
                continue;
            ASSERT_NO_FATAL_FAILURE(touchRow(TouchAt(x, listY + 36 + 36 * row + 18)));
            if (typed.empty())
                break;
            if (!testsupport::WaitFor([&] { return vt.IsKeyboardOpen(); }, 10s))
                continue;
            ASSERT_NO_FATAL_FAILURE(type(typed));
            testsupport::WaitFor([&] { return FrontListChoice(list) == typed; }, 10s);
        }
        ASSERT_TRUE(testsupport::WaitFor([] {
            return OnTheTerminal([](VT& terminal) { return !terminal.GetScreenManager().IsDropDownOpen(); });
        }, 30s)) << list;
        if (!typed.empty()) {
            ASSERT_EQ(FrontListChoice(list), typed);
        }
    };
    const auto mask = [&] {
        VTHold messages(vt.MessageLock());
        return vt.GetActiveMaskId();
    };
    // Next, made again when the busy terminal took the touch before the
    // page was ready.
    const auto next = [&](const std::string& key, std::uint16_t to) {
        for (int attempt = 0; attempt < 6 && !InFront(to); ++attempt) {
            ASSERT_TRUE(testsupport::WaitFor(TheScreenIsDrawn, 30s));
            ASSERT_NO_FATAL_FAILURE(touchRow(key));
            testsupport::WaitFor([&] { return InFront(to); }, 10s);
        }
        ASSERT_TRUE(InFront(to)) << mask() << "\n" << history();
    };

    // The agreement, then the full setup wizard from the main page: a new
    // tractor on its drawbar, a new implement, its offsets, width,
    // recording source and documentation as they come, and a new client,
    // farm and field; the guidance step's next brings the run page.
    constexpr std::uint16_t kMachineTypes = 2820, kMachineModels = 2824, kMachineNames = 2828,
                            kConnections = 2889, kImplementTypes = 2925, kImplementModels = 2926,
                            kImplementNames = 2927, kClients = 2806, kFarms = 2807, kFields = 2811;
    constexpr std::uint16_t kMachine = 2812, kMachineOffsets = 2979, kImplement = 2875, kImplementOffsets = 2880,
                            kWidth = 2877, kSource = 2893, kDocumentation = 7213;
    ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << history();
    ASSERT_TRUE(inFront(pool::KXCormiraMain.id)) << history();
    ASSERT_NO_FATAL_FAILURE(touch(MainPageButton(0, 1)));
    ASSERT_TRUE(inFront(pool::KXModeSetup.id)) << history();
    ASSERT_NO_FATAL_FAILURE(touch(TouchAt(240, 282)));
    ASSERT_TRUE(inFront(kMachine)) << history();
    ASSERT_NO_FATAL_FAILURE(choose(332, 68, 1, kMachineTypes, ""));
    ASSERT_TRUE(testsupport::WaitFor([] { return FrontListChoice(kMachineTypes) == "Tractor"; }, 30s));
    ASSERT_NO_FATAL_FAILURE(choose(332, 120, 1, kMachineModels, "ares"));
    // The wizard's Cancel took the keyboard's Accept's place, and the step
    // gives the focus to the first list left to choose, the names: Enter
    // opens that list and cancels nothing; ESC closes it with the step and
    // its model as they were.
    ASSERT_TRUE(testsupport::WaitFor(TheScreenIsDrawn, 30s));
    ASSERT_EQ(RunShellbridge(dir, "--board key enter").status, 0);
    EXPECT_TRUE(testsupport::WaitFor(
        [] {
            return DropDownRowsShown() &&
                   OnTheTerminal([](VT&) { return VTOpenDropDownRecord().GetObjectId() == kMachineNames; });
        },
        30s));
    ASSERT_EQ(RunShellbridge(dir, "--board key escape").status, 0);
    EXPECT_TRUE(testsupport::WaitFor(TheScreenIsDrawn, 30s));
    EXPECT_TRUE(InFront(kMachine)) << history();
    EXPECT_EQ(FrontListChoice(kMachineModels), "ares");
    ASSERT_NO_FATAL_FAILURE(choose(332, 172, 1, kMachineNames, "north"));
    // The connection is put back by the machine's commit when picked before
    // it arrives, and next refused: both made again.
    for (int attempt = 0; attempt < 6 && !InFront(kMachineOffsets); ++attempt) {
        ASSERT_NO_FATAL_FAILURE(choose(332, 224, 3, kConnections, ""));
        testsupport::WaitFor([&] { return FrontPointer(3202) == 2176; }, 30s);
        ASSERT_TRUE(testsupport::WaitFor(TheScreenIsDrawn, 30s));
        ASSERT_NO_FATAL_FAILURE(touchRow(kNext));
        testsupport::WaitFor([&] { return InFront(kMachineOffsets); }, 10s);
    }
    ASSERT_TRUE(InFront(kMachineOffsets)) << history();
    ASSERT_NO_FATAL_FAILURE(next(kNext, kImplement));
    ASSERT_NO_FATAL_FAILURE(choose(332, 68, 1, kImplementTypes, ""));
    ASSERT_NO_FATAL_FAILURE(choose(332, 120, 1, kImplementModels, "boom"));
    ASSERT_NO_FATAL_FAILURE(choose(332, 172, 1, kImplementNames, "sprayer"));
    ASSERT_NO_FATAL_FAILURE(next(kNext, kImplementOffsets));
    ASSERT_NO_FATAL_FAILURE(next(kNext, kWidth));
    ASSERT_NO_FATAL_FAILURE(next(kNext, kSource));
    ASSERT_TRUE(testsupport::WaitFor([] { return FrontListChoice(2639) == "Manual"; }, 30s));
    ASSERT_NO_FATAL_FAILURE(next(kNext, kDocumentation));
    ASSERT_NO_FATAL_FAILURE(next(TouchAt(308 + 80, 380 + 22), pool::KXField.id));
    ASSERT_NO_FATAL_FAILURE(choose(208, 120, 1, kClients, "smith"));
    ASSERT_NO_FATAL_FAILURE(choose(208, 172, 1, kFarms, "home"));
    ASSERT_NO_FATAL_FAILURE(choose(208, 224, 1, kFields, "east"));
    ASSERT_NO_FATAL_FAILURE(next(kNext, pool::KXGuidanceTrackSelection.id));
    ASSERT_NO_FATAL_FAILURE(next(kNext, pool::PerspectiveHomePage.id));
    ASSERT_TRUE(runPageWithKeys(pool::RunPageSoftKeys)) << SoftKeyMaskInTheStatus() << "\n" << history();
    vt.MessageLock().Take();
    const std::uint16_t displayPool = vt.GetActivePoolId();
    vt.MessageLock().Give();

    // The guidance line's quick change from the run page's shortcuts:
    // straight tracking (the mode list's second row), and a new line named
    // on the keyboard, which goes on to the run page with the line's keys.
    ASSERT_NO_FATAL_FAILURE(touch(shortcutKey));
    ASSERT_TRUE(runPageWithKeys(pool::ShortcutModeSoftKeys)) << SoftKeyMaskInTheStatus();
    ASSERT_NO_FATAL_FAILURE(touch(lineKey));
    ASSERT_TRUE(inFront(pool::KXGuidanceTrackSelection.id)) << history();
    constexpr std::uint16_t kModeList = 1925, kNewLineButton = 6747;
    ASSERT_NO_FATAL_FAILURE(touch(TouchAt(122, 96 + 18)));
    ASSERT_TRUE(testsupport::WaitFor(DropDownRowsShown, 30s));
    ASSERT_NO_FATAL_FAILURE(touchRow(TouchAt(122, 96 + 36 + 36 + 18)));
    ASSERT_TRUE(testsupport::WaitFor([] { return ButtonEnabled(kNewLineButton); }, 30s))
        << FrontListChoice(kModeList);
    ASSERT_NO_FATAL_FAILURE(touch(TouchAt(320 + 74, 170 + 22)));
    ASSERT_TRUE(testsupport::WaitFor([&] { return vt.IsKeyboardOpen(); }, 30s)) << history();
    for (char c : std::string("north"))
        ASSERT_NO_FATAL_FAILURE(touch(KeyboardKey(c)));
    ASSERT_NO_FATAL_FAILURE(touch("--board touch 760 40"));
    ASSERT_TRUE(testsupport::WaitFor([&] { return !vt.IsKeyboardOpen(); }, 30s));

    // The capture round after round until the line's keys are in front and
    // the message says the line is being made (the port opens some time
    // after the boot); A at the first fix, B at the last.
    PacedReceiver paced(receiver);
    const auto drive = [&](std::size_t from, std::size_t to, const std::function<bool()>& until, int rounds) {
        return DriveUntil(paced, epochs, decoded, from, to, until, rounds);
    };
    const std::size_t last = epochs.size() - 1;
    // Until the port is open a fix goes nowhere: the next comes after a
    // second rather than after the five a taken fix is given.
    ASSERT_TRUE(DriveUntil(paced, epochs, decoded, 0, last, [&] {
        return InFront(pool::PerspectiveHomePage) && SoftKeyMaskInTheStatus() == pool::StraightLineAddedSoftKeys &&
               RunPageMessage(displayPool) == pool::RunPageMessage2226;
    }, 200, 1s)) << SoftKeyMaskInTheStatus() << " " << RunPageMessage(displayPool) << "\n" << history();
    ASSERT_TRUE(paced.Send(epochs[0], decoded[0].first, decoded[0].second, 5s));
    ASSERT_NO_FATAL_FAILURE(touch(kFirstSoftKey));
    ASSERT_TRUE(drive(0, 0, [&] { return SoftKeyMaskInTheStatus() == pool::StraightASetSoftKeys; }, 100))
        << SoftKeyMaskInTheStatus();
    for (std::size_t i = 1; i <= last; ++i)
        paced.Send(epochs[i], decoded[i].first, decoded[i].second, 5s);
    ASSERT_NO_FATAL_FAILURE(touch(kFirstSoftKey));
    ASSERT_TRUE(drive(last, last, [&] { return SoftKeyMaskInTheStatus() == pool::RunPageSoftKeys; }, 100))
        << SoftKeyMaskInTheStatus() << " " << RunPageMessage(displayPool);

    // The capture again along the line: the machine held at two of its fixes,
    // about 10 and 3 inches off the line, the lightbar shows two errors and
    // two patterns of lit segments, each in its snapshot.
    std::vector<ShownLightbar> held;
    for (const auto& [fix, golden] : {std::pair<std::size_t, const char*>{2, "day_lightbar_far_off.png"},
                                      std::pair<std::size_t, const char*>{5, "day_lightbar_near.png"}}) {
        SCOPED_TRACE(golden);
        for (std::size_t i = 0; i <= fix; ++i)
            paced.Send(epochs[i], decoded[i].first, decoded[i].second, 5s);
        std::optional<ShownLightbar> shown;
        // The page reads the error five times a second: the fix held until
        // the lightbar shows it twice the same.
        ASSERT_TRUE(drive(fix, fix, [&] {
            const std::optional<ShownLightbar> now = LightbarOfThePool(displayPool);
            const bool settled = now && shown && now->number == shown->number && now->segments == shown->segments;
            shown = now;
            return settled && GpsStatusShowsAFix(displayPool);
        }, 50)) << GpsStatusShowsAFix(displayPool);
        // Held there while the screen is taken: without fixes the position
        // goes stale and guidance with it. The held fix repeats its time, and
        // where the snapshots are slow (a sanitizer's build) the business
        // logic finds the receiver's rate invalid and raises the steering
        // warning over the run page: the operator's OK closes it, and the
        // held fix comes again.
        const auto hold = [&, fix = fix] {
            if (InFront(pool::GenericWarningMask))
                RunShellbridge(dir, "--board touch 246 428");
            paced.Send(epochs[fix], decoded[fix].first, decoded[fix].second, 5s);
        };
        // The lightbar as the snapshot shows it: its frame and segments and
        // the number, without the number's unit label, which is at times
        // drawn empty (a fault of the run page left open). The rest of the
        // screen is not compared: the GPS status's signal bars follow the
        // capture's signal, and the focus frame sits where the last touch
        // left it (after the steering warning's OK on zoom in).
        testsupport::PaletteImage expected, screen;
        ASSERT_TRUE(testsupport::ReadPalettePng(std::string(CABSHELL_GOLDEN_DIR) + "/" + golden, expected));
        const auto theLightbarMatches = [&] {
            if (screen.width != expected.width || screen.height != expected.height)
                return false;
            const auto same = [&](int left, int top, int right, int bottom) {
                for (int y = top; y < bottom; ++y)
                    for (int x = left; x < right; ++x)
                        if (screen.At(x, y) != expected.At(x, y))
                            return false;
                return true;
            };
            return same(164, 0, 632, 52) && same(340, 56, 424, 76);
        };
        std::optional<ShownLightbar> taken;
        EXPECT_TRUE(testsupport::WaitFor(
            [&] {
                hold();
                const bool matches = SnapshotScreen(dir, &screen) && theLightbarMatches();
                taken = LightbarOfThePool(displayPool);
                return matches;
            },
            120s))
            << "the lightbar differs from " << golden << ": mask " << mask() << " in front, the lightbar "
            << (taken ? std::to_string(taken->number) + " " + taken->segments : std::string("none")) << "\n"
            << history();
        ASSERT_TRUE(taken);
        held.push_back(*taken);
    }
    ASSERT_EQ(held.size(), 2u);
    EXPECT_NE(held[0].number, held[1].number);
    EXPECT_NE(held[0].segments, held[1].segments) << held[0].segments;
    paced.Unsubscribe();

    // Home through the shortcuts, into the guidance settings and out again
    // by their home key, and the run page back with its keys.
    ASSERT_NO_FATAL_FAILURE(touch(shortcutKey));
    ASSERT_TRUE(runPageWithKeys(pool::ShortcutModeSoftKeys)) << SoftKeyMaskInTheStatus();
    ASSERT_NO_FATAL_FAILURE(touch(homeKey));
    ASSERT_TRUE(inFront(pool::KXCormiraMain.id)) << history();
    ASSERT_NO_FATAL_FAILURE(touch(MainPageGuidanceSettingsButton()));
    ASSERT_TRUE(inFront(pool::KXGuidanceSettings.id)) << history();
    ASSERT_NO_FATAL_FAILURE(touch(settingsHomeKey));
    ASSERT_TRUE(inFront(pool::KXCormiraMain.id)) << history();
    ASSERT_NO_FATAL_FAILURE(touch(MainPageRunButton()));
    ASSERT_TRUE(runPageWithKeys(pool::RunPageSoftKeys)) << SoftKeyMaskInTheStatus() << "\n" << history();

    // The sprayer joins; once field documentation has modelled it, the run
    // page is still in front with its keys.
    BackgroundProgram sprayer(dir.Path() / "implement_sim.log",
                              ImplementSimArgs(sim, bus, {"--family", "sprayer", "--sections", "5", "--width", "3000"}));
    const std::string modelled = " BSC: Implement info: num of section 5\n";
    EXPECT_TRUE(WaitUntilLogged(
        {"FdFDSRQ", "FdBSCQ"},
        [&] { return testsupport::HistoryText(BSC_DebugHistory()).find(modelled) != std::string::npos; }, 90s))
        << testsupport::HistoryText(BSC_DebugHistory()) << sprayer.Log();
    EXPECT_TRUE(WaitForQueuesToEmpty({"UIKX3Task"}, 30s));
    EXPECT_TRUE(InFront(pool::PerspectiveHomePage)) << history();
    EXPECT_EQ(SoftKeyMaskInTheStatus(), pool::RunPageSoftKeys.id);
    EXPECT_EQ(program.Stop(), 0) << program.Output();
    EXPECT_EQ(sprayer.Stop(), 0) << sprayer.Log();
}

namespace {

// Waits for the screen of one of the golden images (the message center's
// clock aside) and holds it against that image, or the first.
void ExpectMessageCenterScreenOneOf(const testsupport::TempDir& dir, const std::vector<std::string>& names)
{
    const auto matched = [&](const testsupport::PaletteImage& s) {
        for (const std::string& name : names)
            if (MatchesGoldenBesideTheTimes(s, name))
                return name;
        return std::string();
    };
    testsupport::PaletteImage screen;
    EXPECT_TRUE(AwaitSnapshot(dir, [&](const testsupport::PaletteImage& s) { return !matched(s).empty(); }, &screen))
        << names.front();
    const std::string name = matched(screen);
    ExpectScreenMatchesGoldenBesideTheTimes(screen, name.empty() ? names.front() : name);
}

void ExpectMessageCenterScreen(const testsupport::TempDir& dir, const std::string& name)
{
    ExpectMessageCenterScreenOneOf(dir, {name});
}

// The software update alarm and page show no time: the whole screen is held
// against the image (the first of several it may be drawn as), the card's
// versions in the rows and the bar too. Returns the screen held.
testsupport::PaletteImage ExpectWholeScreenOneOf(const testsupport::TempDir& dir, const std::vector<std::string>& names)
{
    const auto matched = [&](const testsupport::PaletteImage& s) {
        for (const std::string& name : names)
            if (MatchesGolden(s, name))
                return name;
        return std::string();
    };
    testsupport::PaletteImage screen;
    EXPECT_TRUE(AwaitSnapshot(dir, [&](const testsupport::PaletteImage& s) { return !matched(s).empty(); }, &screen))
        << names.front();
    const std::string name = matched(screen);
    ExpectScreenMatchesGolden(screen, name.empty() ? names.front() : name);
    return screen;
}

testsupport::PaletteImage ExpectWholeScreen(const testsupport::TempDir& dir, const std::string& name)
{
    return ExpectWholeScreenOneOf(dir, {name});
}

// No alarm title bar over the page in front (the menu key waits for that).
bool AlarmGone(const testsupport::PaletteImage& s) { return s.At(400, 20) == kWhite; }

// The reprogramming alarm's right-hand button (start, or the success
// acknowledgement), and the message center's keys.
constexpr const char* kAlarmRightButton = "--board touch 524 446";

constexpr const char* kUpdateKey = "--board touch 760 120";

constexpr const char* kSettingsKey = "--board touch 680 120";

// The software list's down button on the update page.
constexpr const char* kSoftwareListDown = "--board touch 188 322";

}  // namespace

// With a card holding a newer display version the reprogramming alarm
// offers it, and the software update key shows the display's row with its
// installed and the card's version. Started again, the operator's start on
// the alarm installs it: the success alarm shows the bar full, and its
// acknowledgement restarts the display on the new version.
TEST(CabshellProgram, TheSoftwareUpdateAlarmOffersTheCardsVersionAndItsStartInstallsIt)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("swupdate");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    const std::filesystem::path root = dir.Path() / "root";
    WriteDisplayUpdateCard(root / "Hard Disk");
    {
        RunningCabshell cabshell(dir, root.string());
        ASSERT_TRUE(StartSettled(cabshell, dir)) << cabshell.Log();
        ExpectWholeScreen(dir, "software_update_offer.png");
        // The alarm stands over the page in front: the key changes the
        // message center's own mask, which the menu then brings forward.
        ASSERT_EQ(RunShellbridge(dir, kUpdateKey).status, 0);
        testsupport::PaletteImage screen;
        ASSERT_TRUE(AwaitSnapshot(dir, AlarmGone, &screen)) << cabshell.Log();
        ASSERT_TRUE(OpenTheMessageCenter(dir)) << cabshell.Log();
        ExpectWholeScreen(dir, "software_update_page.png");
        cabshell.Signal(SIGTERM);
        ASSERT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    }
    RunningCabshell cabshell(dir, root.string());
    ASSERT_TRUE(StartSettled(cabshell, dir)) << cabshell.Log();
    ExpectWholeScreen(dir, "software_update_offer.png");
    ASSERT_EQ(RunShellbridge(dir, kAlarmRightButton).status, 0);
    // The focus goes to the success's OK, or to the soft key mask's first
    // key when the terminal moves it off the pressed start first, or nowhere
    // when the OK that took the pressed start's place is what it would find.
    ExpectWholeScreenOneOf(dir, {"software_update_success.png", "software_update_success_messages_focused.png",
                                 "software_update_success_unfocused.png"});
    ASSERT_EQ(RunShellbridge(dir, kAlarmRightButton).status, 0);
    EXPECT_EQ(cabshell.WaitExit(120s), 75) << cabshell.Log();
    const std::filesystem::path sys = root / "NAND Flash/sys";
    for (int n = 1; n <= 9; ++n)
        EXPECT_TRUE(std::filesystem::exists(sys / "V_2.14.0/Bin" / ("part" + std::to_string(n) + ".dat"))) << n;
    EXPECT_EQ(testsupport::ReadFileBytes(sys / "launcher.lnk"), "boot file of V_2.14.0");
    const std::string nor = testsupport::ReadFileBytes(sys / "NRF1.img");
    ASSERT_GE(nor.size(), 0x1E0000u + 1740u);
    EXPECT_EQ(nor.substr(0x1E0000 + 68, 4), std::string("\x01\x00\x00\x00", 4));
}

namespace {

// The display's page in place of its home page while a card is in: white,
// its "Data management" button in the middle below the text.
bool AppsDisabledPageShown(const testsupport::PaletteImage& s)
{
    return s.At(400, 150) == kWhite && s.At(400, 300) == kWhite && s.At(200, 350) == kWhite &&
           s.At(300, 340) != kWhite && s.At(400, 400) == kWhite;
}

}  // namespace

// The platform settings page copies the program's debug files to the card:
// "DebugFiles" appears there with them, the finished page shows, and the
// display's own folder is gone.
TEST(CabshellProgram, TheSettingsPageCopiesTheDebugFilesToTheCard)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("debugcopy");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    std::filesystem::create_directories(dir.Path() / "root/Hard Disk");
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(StartSettled(cabshell, dir)) << cabshell.Log();
    // The first home page comes on the terminal's tick after the screen is
    // first drawn; its pool change closes a menu opened before it.
    testsupport::PaletteImage home;
    ASSERT_TRUE(AwaitSnapshot(dir, AppsDisabledPageShown, &home))
        << KeepTheScreen(home, "apps_disabled_not_reached.png") << "\n" << cabshell.Log();
    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
    ASSERT_EQ(RunShellbridge(dir, "HistoryDumpAllToFile").status, 0);
    ASSERT_TRUE(testsupport::WaitFor([&] { return !AllDebugFiles(debugFiles).empty(); }, 30s));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(debugFiles))
        names.push_back(entry.path().filename().string());
    ASSERT_FALSE(names.empty());

    ASSERT_TRUE(OpenTheMessageCenter(dir)) << cabshell.Log();
    ASSERT_EQ(RunShellbridge(dir, kSettingsKey).status, 0);
    ExpectMessageCenterScreen(dir, "message_center_settings_with_card.png");
    ASSERT_EQ(RunShellbridge(dir, "--board touch 276 452").status, 0);
    // The focus is on its OK, or nowhere when the OK took the touched copy
    // button's place before the terminal looked.
    ExpectMessageCenterScreenOneOf(dir, {"debug_files_copied.png", "debug_files_copied_unfocused.png"});
    const std::filesystem::path copied = dir.Path() / "root/Hard Disk/DebugFiles";
    const auto card = [&] {
        std::string files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path() / "root/Hard Disk"))
            files += entry.path().string() + "\n";
        return files;
    };
    for (const std::string& name : names)
        EXPECT_TRUE(std::filesystem::exists(copied / name)) << name << " in\n" << card();
    EXPECT_FALSE(std::filesystem::exists(debugFiles));
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

namespace {

// The card with a controller's newer software (5 KiB of fixed bytes as Intel
// HEX from objcopy), and that controller, the pf_controller tool at 0x1C on
// bus 1 with an older application; its further options after.
struct ControllerOnCard {
    std::string image;
    std::filesystem::path stored;
    std::unique_ptr<BackgroundProgram> controller;
};

void PrepareControllerOnCard(const testsupport::TempDir& dir, const BridgedRoot& bridged,
                             const std::vector<std::string>& options, ControllerOnCard* out)
{
    std::string binary(5 * 1024, '\0');
    for (std::size_t n = 0; n < binary.size(); ++n)
        binary[n] = static_cast<char>((n * 131 + 7) & 0xFF);
    testsupport::WriteFileBytes(dir.Path() / "source.bin", binary);
    const std::string objcopy = "objcopy -I binary -O ihex " + (dir.Path() / "source.bin").string() + " " +
                                (dir.Path() / "image.hex").string();
    ASSERT_EQ(std::system(objcopy.c_str()), 0);
    out->image = testsupport::ReadFileBytes(dir.Path() / "image.hex");
    WriteControllerUpdateCard(dir.Path() / "root/Hard Disk", out->image);
    out->stored = dir.Path() / "stored.hex";
    const auto p = [](std::uint16_t port) { return std::to_string(port); };
    std::vector<std::string> args = {PF_CONTROLLER_PROGRAM, "--udp", p(bridged.peer[0]), p(bridged.program[0]),
                                     p(bridged.peer[1]), p(bridged.program[1]), "--address", "0x1C", "--name",
                                     "A00A8200012C3A5", "--app-version", "02.00", "--boot-version", "01.50",
                                     "--part", "00042", "--kind", "8", "--store", out->stored.string()};
    args.insert(args.end(), options.begin(), options.end());
    out->controller = std::make_unique<BackgroundProgram>(dir.Path() / "pf_controller.log", args);
    BackgroundProgram& controller = *out->controller;
    ASSERT_TRUE(testsupport::WaitFor([&] { return controller.Log().find("pf controller: started") != std::string::npos; },
                                     30s))
        << controller.Log();
}

}  // namespace

// A controller on bus 1 whose newer software the card holds is offered on
// the reprogramming alarm, its device in the alarm's list; the operator's
// start programs it, and its acknowledgement leaves the display running.
// The software update page then lists the controller below the display,
// its row reached by the list's down button.
TEST(CabshellProgram, TheSoftwareUpdateAlarmOffersAControllerAndItsStartProgramsIt)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("ctlupdate");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    ControllerOnCard card;
    ASSERT_NO_FATAL_FAILURE(PrepareControllerOnCard(dir, bridged, {}, &card));
    const std::string& image = card.image;
    const std::filesystem::path& stored = card.stored;
    BackgroundProgram& controller = *card.controller;
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(StartSettled(cabshell, dir)) << cabshell.Log();
    ExpectWholeScreen(dir, "software_update_controller_offer.png");
    ASSERT_EQ(RunShellbridge(dir, kAlarmRightButton).status, 0);
    ExpectWholeScreen(dir, "software_update_controller_success.png");
    EXPECT_EQ(testsupport::ReadFileBytes(stored), image) << controller.Log();
    // The acknowledgement takes the alarm away: the page in front before it
    // shows again, without the alarm's title bar.
    ASSERT_EQ(RunShellbridge(dir, kAlarmRightButton).status, 0);
    testsupport::PaletteImage screen;
    EXPECT_TRUE(AwaitSnapshot(dir, AlarmGone, &screen)) << cabshell.Log();
    ASSERT_TRUE(OpenTheMessageCenter(dir)) << cabshell.Log();
    ASSERT_EQ(RunShellbridge(dir, kUpdateKey).status, 0);
    ExpectWholeScreen(dir, "software_update_controller_page.png");
    ASSERT_EQ(RunShellbridge(dir, kSoftwareListDown).status, 0);
    ExpectWholeScreen(dir, "software_update_controller_row_chosen.png");
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    EXPECT_EQ(controller.Stop(), 0) << controller.Log();
}

// A controller that refuses a record half way through its programming: the
// alarm says the update failed with the controller's error code, and its
// bar stands filled from its left end to where the programming came.
TEST(CabshellProgram, AFailingControllersAlarmShowsItsErrorAndTheBarFilledFromTheLeft)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("ctlfailed");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    ControllerOnCard card;
    // The image's 320 data records: the 160th is refused.
    ASSERT_NO_FATAL_FAILURE(PrepareControllerOnCard(dir, bridged, {"--fail-at", "160"}, &card));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(StartSettled(cabshell, dir)) << cabshell.Log();
    ExpectWholeScreen(dir, "software_update_controller_offer.png");
    ASSERT_EQ(RunShellbridge(dir, kAlarmRightButton).status, 0);
    // The bar's middle row, inside its two edges: blue from the left, then
    // white to the right.
    const testsupport::PaletteImage screen = ExpectWholeScreen(dir, "software_update_controller_failed.png");
    constexpr std::uint8_t kBarBlue = 9;
    constexpr int kBarLeft = 172, kBarRight = 628, kBarMiddle = 356 + 16;
    int filled = 0;
    while (kBarLeft + 1 + filled < kBarRight - 1 && screen.At(kBarLeft + 1 + filled, kBarMiddle) == kBarBlue)
        ++filled;
    EXPECT_GT(filled, 0);
    EXPECT_LT(filled, kBarRight - kBarLeft - 2);
    for (int x = kBarLeft + 1 + filled; x < kBarRight - 1; ++x)
        ASSERT_EQ(screen.At(x, kBarMiddle), kWhite) << x;
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    EXPECT_EQ(card.controller->Stop(), 0) << card.controller->Log();
}

namespace {

// Whether the simulated sprayer's log shows a command that switches a
// section on, after the first commands it had.
bool ASectionSwitchedOn(const BackgroundProgram& sprayer, std::size_t after = 0)
{
    const std::vector<std::string> sent = SectionCommands(sprayer.Log());
    for (std::size_t i = after; i < sent.size(); ++i)
        if (sent[i].find('1') != std::string::npos)
            return true;
    return false;
}

// The field step's area of the recorded boundary, in hundredths of its
// unit, and the unit's label; -1 and empty while the step is not in front.
struct ShownArea {
    std::int64_t hundredths = -1;
    std::string unit;
};

ShownArea FieldStepArea()
{
    constexpr std::uint16_t kArea = 2769, kAreaUnit = 2770;
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    ShownArea shown;
    const VTObjectPool* front = vt.GetActivePool();
    if (front == nullptr)
        return shown;
    if (const auto* area = dynamic_cast<const VTNumberField*>(front->FindObject(kArea)))
        shown.hundredths = area->GetValue();
    if (const auto* unit = dynamic_cast<const VTOutputString*>(front->FindObject(kAreaUnit)))
        shown.unit = unit->GetShownText();
    return shown;
}

}  // namespace

// The whole day on a fresh data root, the operator's part only on the
// screen's touches and the terminal's keyboard, a receiver on the first
// port and the simulated sprayer on the implement bus (its controller
// powered with the display): the agreement; the full setup wizard; a new
// straight line whose A and B are set from the run page's keys as the
// machine drives east, section control switching the sprayer's sections on
// over bare ground; the field's exterior recorded from the field step round
// a 100 x 60 m field, whose area the field step then shows; reverse forced
// on the shortcuts while backing to the tender and the key turned off there.
// Started again on the same root, the run page says "Reverse" kept from the
// context, the shortcuts' direction key is offered whole and one press gives
// forward; driving on, the sprayer's sections are switched on again.
TEST(CabshellProgram, TheWholeDayIsWorkedOnTheScreenThroughAKeyOffAndTheRestartThatKeptReverse)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    namespace pool = kx3::cormira;
    testsupport::TempDir dir("wholeday");
    testsupport::PtyPair receiver;
    ASSERT_TRUE(receiver.Ok());
    ASSERT_NO_FATAL_FAILURE(PrepareReceiverRoot(dir.Path() / "root", receiver));
    ASSERT_TRUE(WithoutImplementNotice(dir));
    testsupport::WriteFileBytes(dir.Path() / "root/NAND Flash/sys/DATA/KX3Applications/BoomSectionControl.sdm",
                                "[BscSettings]\nControlMode=1\n");
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> bus{ports[0], ports[1]};
    const std::vector<std::uint16_t> sim{ports[2], ports[3]};
    ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(bus, sim)));
    const auto sprayerPoweredUp = [&](const char* log) {
        return std::make_unique<BackgroundProgram>(
            dir.Path() / log,
            ImplementSimArgs(sim, bus, {"--family", "sprayer", "--sections", "3", "--width", "3000"}));
    };
    const auto history = [] { return testsupport::HistoryText(DisplayServicesHistory()); };
    const auto press = [&](const std::string& where) {
        ASSERT_TRUE(testsupport::WaitFor(TheScreenIsDrawn, 30s));
        ASSERT_EQ(RunShellbridge(dir, where).status, 0) << where;
    };
    const auto inFront = [](std::uint16_t mask) { return testsupport::WaitFor([&] { return InFront(mask); }, 60s); };
    const auto runPageWithKeys = [](std::uint16_t keys) {
        return testsupport::WaitFor(
            [keys] { return InFront(pool::PerspectiveHomePage) && SoftKeyMaskInTheStatus() == keys; }, 60s);
    };
    // The machine goes on a fix at a time, 2 m each on the course, until
    // what is waited for shows. What follows a key alone (the keys and texts
    // follow the receiver's records) is waited for rolling on the spot, so
    // that the ground the drive has left stays the same on a busy machine.
    constexpr double kKnots = 10.0 / 0.514444;
    fieldtest::Metres here{0.0, 0.0};
    std::unique_ptr<FieldDrive> drive;
    const auto fixesUntil = [&](double course, double metres, const std::function<bool()>& shown, int fixes) {
        for (int fix = 0; fix < fixes; ++fix) {
            here.east += metres * std::sin(course * M_PI / 180.0);
            here.north += metres * std::cos(course * M_PI / 180.0);
            if (!drive->At(here, course, kKnots))
                return false;
            if (shown && shown())
                return true;
        }
        return !shown || shown();
    };
    const auto driveOn = [&](double course, const std::function<bool()>& shown, int fixes) {
        return fixesUntil(course, 2.0, shown, fixes);
    };
    const auto rollUntil = [&](double course, const std::function<bool()>& shown) {
        return fixesUntil(course, 0.0, shown, 60);
    };

    // The direction key offered whole, showing forward (4412) or reverse
    // (4413).
    const auto directionKeyWhole = [](std::uint16_t displayPool, std::uint16_t key) {
        return [=] { return DirectionKeyOf(displayPool) == ShownDirectionKey{key, false}; };
    };
    std::unique_ptr<BackgroundProgram> sprayer;
    const auto sectionOn = [&] { return ASectionSwitchedOn(*sprayer); };
    const auto atTheFieldsEastEdge = [&] { return here.east >= 100.0 - 1e-6; };

    auto program = std::make_unique<ProgramInThisProcess>(dir);
    ASSERT_TRUE(program->WaitForBoot()) << program->Output();
    sprayer = sprayerPoweredUp("implement_sim_morning.log");
    auto testMode = std::make_unique<AutomatedTestMode>();

    // The agreement, the setup, and a new straight line.
    ASSERT_TRUE(ConfirmTheAgreementOnTheScreen(dir)) << history();
    ASSERT_NO_FATAL_FAILURE(MakeTheFullSetupOnTheScreen(dir));
    const std::uint16_t displayPool = RunPageMessagePool();
    ASSERT_NO_FATAL_FAILURE(ChooseANewStraightLineOnTheScreen(dir, "north"));

    // On the field: the machine stands until the recording task names the
    // field and the maps follow it, then rolls until the sprayer's points are
    // mapped; A where it stands, B 50 m east.
    ASSERT_TRUE(WaitUntilLogged(
        {"AcDataRulesQ", "AcBoundRecordQ"},
        [] {
            const std::string recording = testsupport::HistoryText(BR_DebugHistory());
            return recording.find("Using field: ") != std::string::npos ||
                   recording.find("SetField() : Assigning default values") != std::string::npos;
        },
        60s))
        << testsupport::HistoryText(BR_DebugHistory());
    drive = std::make_unique<FieldDrive>(receiver, "AcBoundRecordQ", true, 10);
    ASSERT_TRUE(drive->Stand(here)) << program->Output();
    ASSERT_TRUE(FixUntilTheMapsFollowAField(*drive, here, 90.0)) << testsupport::HistoryText(MapCoordinates::History());
    ASSERT_TRUE(drive->RollUntilMapped(here, 90.0, kKnots))
        << testsupport::HistoryText(ImplementInterfacesLog()) << testsupport::HistoryText(MapLoggingLog())
        << sprayer->Log();
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            return drive->At(here, 90.0, kKnots) && SoftKeyMaskInTheStatus() == pool::StraightLineAddedSoftKeys &&
                   RunPageMessage(displayPool) == pool::RunPageMessage2226;
        },
        60s))
        << SoftKeyMaskInTheStatus() << " " << RunPageMessage(displayPool) << "\n"
        << history();
    ASSERT_NO_FATAL_FAILURE(press(kFirstSoftKey));
    ASSERT_TRUE(rollUntil(90.0, [] { return SoftKeyMaskInTheStatus() == pool::StraightASetSoftKeys; }))
        << SoftKeyMaskInTheStatus();
    ASSERT_TRUE(driveOn(90.0, {}, 25));
    ASSERT_NO_FATAL_FAILURE(press(kFirstSoftKey));
    ASSERT_TRUE(rollUntil(90.0, [] { return SoftKeyMaskInTheStatus() == pool::RunPageSoftKeys; }))
        << SoftKeyMaskInTheStatus() << " " << RunPageMessage(displayPool);
    EXPECT_TRUE(driveOn(90.0, sectionOn, 10)) << sprayer->Log();
    ASSERT_TRUE(driveOn(90.0, atTheFieldsEastEdge, 30));

    // The exterior from the field step, round the field from where the
    // machine is; the field step then shows its area.
    const std::vector<fieldtest::Metres> field = {{100, 0}, {100, 60}, {0, 60}, {0, 0}};
    ASSERT_NO_FATAL_FAILURE(press(kShortcutKey));
    ASSERT_TRUE(runPageWithKeys(pool::ShortcutModeSoftKeys)) << SoftKeyMaskInTheStatus();
    ASSERT_NO_FATAL_FAILURE(press(kFirstSoftKey));
    ASSERT_TRUE(inFront(pool::KXCormiraMain)) << history();
    ASSERT_NO_FATAL_FAILURE(press(MainPageButton(1, 1)));
    ASSERT_NO_FATAL_FAILURE(OpenTheBoundaryOffsetsStep(dir));
    ASSERT_NO_FATAL_FAILURE(RecordABoundaryRound(dir, *drive, field, 10.0, kKnots));
    here = AroundTheRing(field, 10.0).back().at;
    ShownArea area;
    EXPECT_TRUE(testsupport::WaitFor([&] { return (area = FieldStepArea()).hundredths > 0; }, 30s));
    // Between the area inside the receiver's path (its corners cut) and
    // that of the path widened by half the sprayer's 30 m on each side.
    EXPECT_GE(area.hundredths, 143) << area.unit;
    EXPECT_LE(area.hundredths, 289) << area.unit;
    EXPECT_NE(area.unit.find("(ac)"), std::string::npos) << area.unit;

    // Back on the run page, the machine turns north and then west across
    // the field; reverse forced on the shortcuts while it backs to the
    // tender, and the key turned off. The step's cancel is offered once the
    // coverage question is settled.
    ASSERT_TRUE(testsupport::WaitFor(
        [] { return FrontPointer(pool::FieldCancelPointer.id) == pool::EasyStartCancelKey.id; }, 30s))
        << FrontPointer(pool::FieldCancelPointer.id);
    ASSERT_NO_FATAL_FAILURE(press(kFirstSoftKey));
    ASSERT_TRUE(inFront(pool::KXCormiraMain)) << history();
    ASSERT_NO_FATAL_FAILURE(press(MainPageRunButton()));
    ASSERT_TRUE(runPageWithKeys(pool::RunPageSoftKeys)) << SoftKeyMaskInTheStatus();
    ASSERT_TRUE(driveOn(45.0, {}, 2));
    ASSERT_TRUE(driveOn(0.0, {}, 12));
    ASSERT_TRUE(driveOn(315.0, {}, 2));
    ASSERT_NO_FATAL_FAILURE(press(kShortcutKey));
    ASSERT_TRUE(runPageWithKeys(pool::ShortcutModeSoftKeys)) << SoftKeyMaskInTheStatus();
    ASSERT_TRUE(rollUntil(270.0, directionKeyWhole(displayPool, 4412)))
        << DirectionKeyOf(displayPool).key << " " << DirectionKeyOf(displayPool).greyed;
    ASSERT_NO_FATAL_FAILURE(press(kDirectionKey));
    ASSERT_TRUE(rollUntil(270.0, directionKeyWhole(displayPool, 4413)))
        << DirectionKeyOf(displayPool).key << " " << DirectionKeyOf(displayPool).greyed;
    ASSERT_NO_FATAL_FAILURE(press(kShortcutsBackKey));
    ASSERT_TRUE(runPageWithKeys(pool::RunPageSoftKeys)) << SoftKeyMaskInTheStatus();
    ASSERT_TRUE(rollUntil(270.0, [&] { return RunPageMessage(displayPool) == pool::TransmissionReverse.id; }))
        << RunPageMessage(displayPool);
    const unsigned nextTenth = drive->NextTenth();
    drive.reset();
    testMode.reset();
    EXPECT_EQ(program->Stop(), 0) << program->Output();
    program.reset();
    EXPECT_EQ(sprayer->Stop(), 0) << sprayer->Log();

    // The key on again: the program on the same root, the sprayer's
    // controller with it, the machine where it stood.
    program = std::make_unique<ProgramInThisProcess>(dir);
    ASSERT_TRUE(program->WaitForBoot()) << program->Output();
    sprayer = sprayerPoweredUp("implement_sim_afternoon.log");
    testMode = std::make_unique<AutomatedTestMode>();
    // The first current setup update brings the run page. On a busy machine
    // it may come before the stored setup and line are loaded: the run page
    // is then refused with its notice, whose OK leads to the main page, and
    // the main page's run button brings it once the setup is shown there.
    const auto mainPageShowsTheField = [] {
        constexpr std::uint16_t kFieldLine = 1299;
        return OnTheTerminal([](VT& vt) {
            const VTObjectPool* front = vt.GetActivePool();
            const auto* line =
                front != nullptr ? dynamic_cast<const VTOutputString*>(front->FindObject(kFieldLine)) : nullptr;
            return vt.GetActiveMaskId() == pool::KXCormiraMain.id && line != nullptr &&
                   line->GetShownText().rfind("east", 0) == 0;
        });
    };
    for (int attempt = 0; attempt < 6 && !InFront(pool::PerspectiveHomePage); ++attempt) {
        ASSERT_TRUE(testsupport::WaitFor(
            [] {
                return InFront(pool::PerspectiveHomePage) || InFront(pool::KXCormiraMain) ||
                       InFront(pool::GenericPopupMask);
            },
            60s))
            << history();
        if (InFront(pool::GenericPopupMask)) {
            ASSERT_NO_FATAL_FAILURE(press(TouchAt(82, 432)));
            ASSERT_TRUE(inFront(pool::KXCormiraMain)) << history();
        }
        if (InFront(pool::KXCormiraMain)) {
            ASSERT_TRUE(testsupport::WaitFor(mainPageShowsTheField, 60s)) << history();
            ASSERT_NO_FATAL_FAILURE(press(MainPageRunButton()));
            testsupport::WaitFor([] { return !InFront(pool::KXCormiraMain); }, 30s);
        }
    }
    ASSERT_TRUE(runPageWithKeys(pool::RunPageSoftKeys)) << SoftKeyMaskInTheStatus() << "\n" << history();
    const std::uint16_t againPool = RunPageMessagePool();
    drive = std::make_unique<FieldDrive>(receiver, "AcBoundRecordQ", false, 10, nextTenth);
    ASSERT_TRUE(drive->Stand(here)) << program->Output();
    ASSERT_TRUE(rollUntil(270.0, [&] { return RunPageMessage(againPool) == pool::TransmissionReverse.id; }))
        << RunPageMessage(againPool);
    EXPECT_NE(testsupport::HistoryText(GpsDMainLog()).find("Gear (1)and Course Info"), std::string::npos)
        << testsupport::HistoryText(GpsDMainLog());
    ASSERT_NO_FATAL_FAILURE(press(kShortcutKey));
    ASSERT_TRUE(runPageWithKeys(pool::ShortcutModeSoftKeys)) << SoftKeyMaskInTheStatus();
    ASSERT_TRUE(rollUntil(270.0, directionKeyWhole(againPool, 4413)))
        << DirectionKeyOf(againPool).key << " " << DirectionKeyOf(againPool).greyed;
    ASSERT_NO_FATAL_FAILURE(press(kDirectionKey));
    ASSERT_TRUE(rollUntil(270.0, directionKeyWhole(againPool, 4412)))
        << DirectionKeyOf(againPool).key << " " << DirectionKeyOf(againPool).greyed << "\n"
        << testsupport::HistoryText(GpsDMainLog());
    ASSERT_NO_FATAL_FAILURE(press(kShortcutsBackKey));
    ASSERT_TRUE(runPageWithKeys(pool::RunPageSoftKeys)) << SoftKeyMaskInTheStatus();
    // Work resumes: once the sprayer is found again, the machine rolling
    // where it is, its points are mapped and section control switches its
    // sections on over the bare ground ahead.
    const unsigned resumedTenth = drive->NextTenth();
    drive.reset();
    drive = std::make_unique<FieldDrive>(receiver, "AcBoundRecordQ", true, 10, resumedTenth);
    ASSERT_TRUE(drive->RollUntilMapped(here, 270.0, kKnots))
        << testsupport::HistoryText(ImplementInterfacesLog()) << sprayer->Log();
    EXPECT_TRUE(driveOn(270.0, sectionOn, 20)) << sprayer->Log();
    drive.reset();
    testMode.reset();
    EXPECT_EQ(program->Stop(), 0) << program->Output();
    EXPECT_EQ(sprayer->Stop(), 0) << sprayer->Log();
}
