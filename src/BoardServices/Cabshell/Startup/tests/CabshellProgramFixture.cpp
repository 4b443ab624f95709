/*
 * Helpers that set up, drive and inspect a running terminal program in tests. Setup functions
 * write settings into a temporary root before the program starts. Screen functions touch keys and
 * buttons through shell commands, then poll until the expected mask, soft keys or pixels appear.
 * State readers look into the active or a named object pool under the terminal's message lock, so
 * what they return is a copy of one moment. Helpers built on ASSERT macros return early on
 * failure, so a caller has to wrap them in ASSERT_NO_FATAL_FAILURE to stop as well.
 */
#include "CabshellProgramFixture.hpp"

namespace programtest {

// Joins the contents of the entries directly in the folder, in whatever order the directory yields
// them, so callers can search the text but not rely on its order. A folder that cannot be opened
// sets the error code and gives an empty string instead of an exception.
std::string AllDebugFiles(const std::filesystem::path& folder)
{
    std::string text;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        text += testsupport::ReadFileBytes(entry.path());
    return text;
}

// Finds the bursts whose crossing count lies strictly between the two bounds: with bounds 100 and
// 200, counts of 100 and 200 are both left out. More than 22050 samples must also follow a burst,
// so one starting at 10000 with length 5000 counts only when the file holds more than 37050
// samples. This leaves out a sound that may still have been going when the file ended.
std::vector<testsupport::AudioBurst> TonesInAudioFile(const std::filesystem::path& audio, std::size_t fewestCrossings,
                                                     std::size_t mostCrossings)
{
    const std::string bytes = testsupport::ReadFileBytes(audio);
    // Two bytes make one sample, so an odd last byte is dropped by the division.
    std::vector<std::int16_t> samples(bytes.size() / 2);
    // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (!samples.empty())
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    std::vector<testsupport::AudioBurst> found;
    for (const auto& burst : testsupport::FindBursts(samples, 22050))
        if (burst.crossings > fewestCrossings && burst.crossings < mostCrossings &&
            burst.start + burst.length + 22050 < samples.size())
            found.push_back(burst);
    return found;
}

// Starts from the settings in the content folder and writes the changed text under the test's
// root, so an earlier edit to the root's copy of the same settings is replaced. Returns false,
// with nothing written, when the expected text is not found.
bool SetTheEmulatorMode(const testsupport::TempDir& dir, char mode)
{
    const std::string relative = "NAND Flash/sys/DATA/StartUp/ComponentSettings.sdm";
    std::string settings = testsupport::ReadFileBytes(std::filesystem::path(NRV_CONTENT_DIR) / relative);
    // The inner search starts the outer one at the section's heading, passing over the same
    // setting in earlier sections. A missing heading gives npos, and a search from npos finds
    // nothing, so one check covers both cases.
    const auto value = settings.find("Enabled = 2", settings.find("[KXD4Emulator]\n"));
    if (value == std::string::npos)
        return false;
    // "Enabled = " is ten characters long, so offset 10 is the digit 2 itself; one character
    // replaces another and the rest of the text keeps its place.
    settings[value + 10] = mode;
    testsupport::WriteFileBytes(dir.Path() / "root" / relative, settings);
    return true;
}

// Replaces the tail of the network settings, from the backend line to the end, with the given
// lines. Those lines therefore have to carry the backend and whatever port settings the test
// needs, as UdpBridgeSettings does.
bool WriteBusSettings(const testsupport::TempDir& dir, const std::string& backendLines)
{
    const std::string relative = "NAND Flash/sys/DATA/NetworkSettings/NetworkSettings.sdm";
    std::string settings = testsupport::ReadFileBytes(std::filesystem::path(NRV_CONTENT_DIR) / relative);
    const auto backend = settings.find("Backend = 0");
    // The port settings must come after the backend line, because the erase below runs from there
    // to the end; a port line left above it would stand beside the new one.
    const auto ports0 = settings.find("UdpBus0Port");
    if (backend == std::string::npos || ports0 == std::string::npos || ports0 < backend)
        return false;
    settings.erase(backend);
    settings += backendLines;
    testsupport::WriteFileBytes(dir.Path() / "root" / relative, settings);
    return true;
}

void DisableTheEmulator(const testsupport::TempDir& dir) { SetTheEmulatorMode(dir, '0'); }

// Writes the whole settings file anew with just this section, so other application settings a test
// wants have to be written afterwards and must keep this entry.
void AcceptTheAgreement(const testsupport::TempDir& dir)
{
    testsupport::WriteFileBytes(dir.Path() / "root" / kAppsSettingsFile, "[QXAApps]\nLicenseAccepted=1\n");
}

// Both vectors need at least two ports, index 0 for bus 0 and index 1 for bus 1. Program ports
// 5001 and 5002 with peer ports 6001 and 6002 give bus 0 the pair 5001 and 6001, and bus 1 the
// pair 5002 and 6002.
std::string UdpBridgeSettings(const std::vector<std::uint16_t>& program, const std::vector<std::uint16_t>& peer)
{
    return "Backend = 1\nUdpBus0Port = " + std::to_string(program[0]) + "\nUdpBus0PeerPort = " +
           std::to_string(peer[0]) + "\nUdpBus1Port = " + std::to_string(program[1]) +
           "\nUdpBus1PeerPort = " + std::to_string(peer[1]) + "\n";
}

// Builds the simulator's command line with the program path first, then the caller's options, then
// the UDP ports. Within a bus the simulator's port comes before the program's, the reverse of the
// order in UdpBridgeSettings. Both port vectors need two entries.
std::vector<std::string> ImplementSimArgs(const std::vector<std::uint16_t>& sim,
                                          const std::vector<std::uint16_t>& program, std::vector<std::string> options)
{
    std::vector<std::string> args = {IMPLEMENT_SIM_PROGRAM};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"--udp", std::to_string(sim[0]), std::to_string(program[0]), std::to_string(sim[1]),
                             std::to_string(program[1])});
    return args;
}

// Gives the capture's sentences without blank lines and lines starting with a hash mark.
std::string NmeaCapture(const std::string& name)
{
    std::istringstream in(testsupport::ReadFileBytes(std::string(NRV_NMEA_CAPTURES_DIR) + "/" + name));
    std::string line, sentences;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        // A carriage return is stripped before the fixed line ending is added, so captures stored
        // with either kind of line ending give the same bytes. The line is known not to be empty
        // here, which back() requires.
        if (line.back() == '\r')
            line.pop_back();
        sentences += line + "\r\n";
    }
    return sentences;
}

// Picks the first name whose golden image matches. With no match it falls back to the first name,
// so a caller that then compares against the result gets a mismatch reported under that name; the
// list must not be empty.
std::string MatchedGolden(const testsupport::PaletteImage& actual, const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        if (MatchesGolden(actual, name))
            return name;
    return names.front();
}

// Fetches the screen as a bitmap over the working set's connection and decodes it into palette
// indices. The image is left untouched when printing or decoding fails, so callers that poll may
// still hold the previous one.
bool ReadScreen(testsupport::ScriptedWorkingSet& ws, const testsupport::TempDir& dir, testsupport::PaletteImage* image)
{
    Bytes bmp;
    if (!ws.PrintScreen(&bmp, 30s))
        return false;
    const std::filesystem::path file = dir.Path() / "screen.bmp";
    testsupport::WriteFileBytes(file, std::string(bmp.begin(), bmp.end()));
    std::string pixels, palette, mode;
    // The mode text has to name a palette image of exactly 800 by 480, since the size is set from
    // constants below and the pixels are taken as one byte each.
    if (!testsupport::DecodeWithPillow(file, dir.Path(), &pixels, &palette, &mode) || mode != "P 800x480")
        return false;
    image->width = 800;
    image->height = 480;
    image->pixels.assign(pixels.begin(), pixels.end());
    return image->pixels.size() == 800u * 480u;
}

// Brings the working set to the point where it can talk to the terminal. The order matters: it
// needs an address of its own before it sends, and it must know the terminal's address before the
// messages meant for it can go out.
bool JoinTheTerminal(testsupport::ScriptedWorkingSet& ws)
{
    if (!ws.Await([&] { return ws.IsClaimed(); }, 5s))
        return false;
    ws.RequestAddressClaims();
    // 254 is the null address on the bus, here meaning that no terminal has answered the claim
    // request yet. The working set master message goes out before the first maintenance message.
    if (!ws.Await([&] { return ws.FindTerminal() != 254; }, 5s) || ws.SendWorkingSetMaster() != 0 ||
        ws.SendMaintenance(true) != 0)
        return false;
    // Periodic maintenance starts once the first message has been sent without error; a terminal
    // drops a working set whose maintenance messages stop.
    ws.KeepMaintained();
    return true;
}

bool AwaitScreen(testsupport::ScriptedWorkingSet& ws, const testsupport::TempDir& dir,
                 const std::function<bool(const testsupport::PaletteImage&)>& shows,
                 testsupport::PaletteImage* image)
{
    // Each round asks for the whole screen and has Pillow read it, which
    // takes seconds under a sanitizer on a busy machine.
    return ws.Await([&] { return ReadScreen(ws, dir, image) && shows(*image); }, 90s);
}

// Saves the screen for a person to look at and returns the path for the failure message. The path
// comes back even when the image is empty or its size does not fit its pixels, in which case no
// file is written.
std::string KeepTheScreen(const testsupport::PaletteImage& actual, const std::string& name)
{
    // The image holds palette indices, so the display's 256 colours are copied in for the saved
    // picture to show what the terminal showed.
    testsupport::PngPalette palette{};
    for (int i = 0; i < 256; ++i)
        palette[i] = {DisplayPalette()[i].red, DisplayPalette()[i].green, DisplayPalette()[i].blue};
    const std::string out = std::string(NRV_BINARY_DIR) + "/cabshell-actual-" + name;
    if (actual.pixels.size() == std::size_t(actual.width) * std::size_t(actual.height) && !actual.pixels.empty())
        testsupport::WritePalettePng(out, actual, palette);
    return out;
}

// A mismatch is recorded as a non-fatal failure, so the test goes on, and the actual screen is
// saved just in that case.
void ExpectScreenMatchesGolden(const testsupport::PaletteImage& actual, const std::string& name)
{
    if (MatchesGolden(actual, name))
        return;
    ADD_FAILURE() << name << " differs from its golden image (or has none); the screen is "
                  << KeepTheScreen(actual, name);
}

// Prepares a root for a program that talks to a peer over UDP. Of the four ports, the first two
// are the program's and the last two the peer's, each pair in bus order. The ports are filled in
// even when a settings file could not be written and the result is false.
bool PrepareBridgedRoot(const testsupport::TempDir& dir, BridgedRoot* root)
{
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    root->program = {ports[0], ports[1]};
    root->peer = {ports[2], ports[3]};
    if (!WriteBusSettings(dir, UdpBridgeSettings(root->program, root->peer)) || !WithoutImplementNotice(dir))
        return false;
    AcceptTheAgreement(dir);
    return true;
}

// Tells whether a menu cell carries its letter by looking for one white pixel in the cell's top
// left corner. Letters run from A to J.
bool MenuHasLetter(const testsupport::PaletteImage& s, char letter)
{
    // Cells are 160 wide and 80 high and are counted back from J at the bottom right, five to a
    // column. J gives x 640 and y 320, F gives x 640 and y 0, and E, five from the end, starts the
    // next column at x 480 and y 320.
    const int fromEnd = 'J' - letter;
    const int x = 800 - 160 * (fromEnd / 5 + 1);
    const int y = 80 * (4 - fromEnd % 5);
    for (int dy = 2; dy < 15; ++dy)
        for (int dx = 0; dx < 19; ++dx)
            if (s.At(x + dx, y + dy) == kWhite)
                return true;
    return false;
}

bool WorkingSetMenuShown(const testsupport::PaletteImage& s)
{
    return s.At(720, 280) == kNavy && s.At(720, 380) == kNavy && MenuHasLetter(s, 'I') && MenuHasLetter(s, 'J');
}

bool SettingsMainPageShown(const testsupport::PaletteImage& s) { return s.At(600, 100) == kYellow && s.At(200, 60) == kWhite; }

// The page behind an open list is drawn dimmed while the list itself stays white, so both colours
// together tell the open list from the plain page.
bool LanguageListOpen(const testsupport::PaletteImage& s) { return s.At(200, 150) == kDimmedWhite && s.At(490, 110) == kWhite; }

// The steps run in this order and stop at the first that fails: the shell command is sent once the
// boot has completed and the data notice has gone.
bool StartSettled(RunningCabshell& cabshell, const testsupport::TempDir& dir)
{
    return cabshell.WaitFor("SystemManager: Boot completed") && cabshell.WaitForDataNoticeGone() &&
           RunShellbridge(dir, "VTSetAutomatedTestMode 1").status == 0;
}

bool MessageCenterInMenu(const testsupport::PaletteImage& s) { return s.At(720, 220) == kWhite && s.At(720, 300) == kNavy; }

// Copies the golden image's pixels over the areas where times are shown, so a later comparison
// with the same golden image cannot fail there. If the golden image cannot be read or differs in
// size, the screen comes back unchanged and the comparison decides.
testsupport::PaletteImage BesideTheTimes(const testsupport::PaletteImage& actual, const std::string& name)
{
    testsupport::PaletteImage golden;
    testsupport::PaletteImage shown = actual;
    if (!testsupport::ReadPalettePng(std::string(CABSHELL_GOLDEN_DIR) + "/" + name, golden) ||
        golden.pixels.size() != shown.pixels.size())
        return shown;
    // Right and bottom are exclusive. The row length is fixed at 800, so this holds for full-width
    // screens.
    const auto keep = [&](int left, int top, int right, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                shown.pixels[std::size_t(y) * 800 + std::size_t(x)] = golden.At(x, y);
    };
    // One area in the top bar, then one in each of four rows 100 apart: the first row covers y 59
    // to 82 and the last y 359 to 382.
    keep(420, 2, 640, 34);
    for (int row = 0; row < 4; ++row)
        keep(400, 43 + row * 100 + 16, 620, 43 + row * 100 + 40);
    return shown;
}

bool MatchesGoldenBesideTheTimes(const testsupport::PaletteImage& actual, const std::string& name)
{
    return MatchesGolden(BesideTheTimes(actual, name), name);
}

// The comparison uses the patched copy, but the saved picture is the screen as it really was,
// times included.
void ExpectScreenMatchesGoldenBesideTheTimes(const testsupport::PaletteImage& actual, const std::string& name)
{
    if (MatchesGolden(BesideTheTimes(actual, name), name))
        return;
    ADD_FAILURE() << name << " differs from its golden image beside the times (or has none); the screen is "
                  << KeepTheScreen(actual, name);
}

// Polls until the screen matches one of the names or 120 seconds pass. The last screen taken is
// then compared once more, so a timeout is reported against the first name with that screen saved.
void ExpectSnapshotMatchesGolden(const testsupport::TempDir& dir, const std::vector<std::string>& names)
{
    testsupport::PaletteImage screen;
    testsupport::WaitFor([&] { return SnapshotScreen(dir, &screen) && MatchesGolden(screen, MatchedGolden(screen, names)); },
                         120s);
    ExpectScreenMatchesGolden(screen, MatchedGolden(screen, names));
}

// Presses enter and checks that the same mask is still in front.
void ExpectEnterChangesNothing(const testsupport::TempDir& dir, std::uint16_t mask)
{
    ASSERT_TRUE(testsupport::WaitFor(TheScreenIsDrawn, 30s));
    ASSERT_EQ(RunShellbridge(dir, "--board key enter").status, 0);
    EXPECT_TRUE(testsupport::WaitFor(TheScreenIsDrawn, 30s));
    // The key may still be waiting in the user interface's queue after the screen counts as drawn;
    // looking at the mask before the queue is empty could miss a change that is on its way.
    EXPECT_TRUE(WaitForQueuesToEmpty({"UIKX3Task"}, 30s));
    EXPECT_TRUE(InFront(mask)) << TheVT().GetActiveMaskId();
}

namespace {

bool InFrontWithin(std::uint16_t mask, std::chrono::milliseconds bound)
{
    return testsupport::WaitFor([&] { return InFront(mask); }, bound);
}

// Page and soft keys are checked in the same poll, because the page can be in front while it still
// carries another set of keys.
bool RunPageWithKeysWithin(std::uint16_t keys, std::chrono::milliseconds bound)
{
    return testsupport::WaitFor(
        [keys] { return InFront(kx3::cormira::PerspectiveHomePage) && SoftKeyMaskInTheStatus() == keys; }, bound);
}

// A failed assertion returns from this helper alone; callers wrap the call in
// ASSERT_NO_FATAL_FAILURE so that they stop too.
void TouchOn(const testsupport::TempDir& dir, const std::string& where)
{
    ASSERT_EQ(RunShellbridge(dir, where).status, 0) << where;
}

// A key or button touched once a render pass has drawn it: a touch before
// meets the screen as it was.
void TouchWhenDrawn(const testsupport::TempDir& dir, const std::string& where)
{
    ASSERT_TRUE(testsupport::WaitFor(TheScreenIsDrawn, 30s));
    ASSERT_NO_FATAL_FAILURE(TouchOn(dir, where));
}

// Whether the text reached the open keyboard whole and was accepted. An
// update that changes the page under the keyboard closes it, and the keys
// left would land on the page: typing stops there.
bool TypedWhole(const testsupport::TempDir& dir, const std::string& text)
{
    VT& vt = TheVT();
    for (char c : text) {
        if (!vt.IsKeyboardOpen())
            return false;
        // A key command that fails is recorded but does not end the typing; only a closed keyboard
        // does.
        EXPECT_EQ(RunShellbridge(dir, KeyboardKey(c)).status, 0) << c;
    }
    // The last key may have been followed by an update that closed the keyboard, and the accept
    // touch would then land on the page's own key at that spot.
    if (!vt.IsKeyboardOpen())
        return false;
    EXPECT_EQ(RunShellbridge(dir, "--board touch 760 40").status, 0);  // the keyboard's accept
    return testsupport::WaitFor([&] { return !vt.IsKeyboardOpen(); });
}

// Text typed on the terminal's keyboard and accepted there.
void TypeOnTheKeyboard(const testsupport::TempDir& dir, const std::string& text)
{
    VT& vt = TheVT();
    ASSERT_TRUE(testsupport::WaitFor([&] { return vt.IsKeyboardOpen(); }, 30s));
    ASSERT_TRUE(TypedWhole(dir, text)) << text;
}

// The current setup task and the user interface have nothing left to do.
bool SetupSettled() { return WaitForQueuesToEmpty({"AcDataRulesQ", "UIKX3Task"}, testsupport::kWaitBound); }

bool FrontListSelectable(std::uint16_t list)
{
    VT& vt = TheVT();
    // The lock is held from the lookup to the last use of the field, since FrontList takes no lock
    // itself and hands out a pointer into the pool.
    VTHold messages(vt.MessageLock());
    const VTInputList* field = FrontList(vt, list);
    return field != nullptr && field->IsSelectable();
}

// A list opens below itself, one row of its height per item. Each choice
// comes back as a current setup update that enables the next list and may
// put back an entry typed before it arrived, or close the keyboard under
// the typing: a list is touched once the current setup task and the user
// interface have nothing left to do and the list takes touches, and a
// choice counts once they have nothing left to do again. A put-back or cut
// entry is made again; row 1, the new entry, selects a name already listed.
// A row of an open list is touched at once: the drop-down keeps the screen
// from counting as drawn.
void ChooseInTheList(const testsupport::TempDir& dir, int x, int listY, int row, std::uint16_t list,
                     const std::string& typed)
{
    VT& vt = TheVT();
    // The choice is read on both sides of the wait: an update still queued at the first reading
    // may put the entry back by the second.
    const auto kept = [&] {
        return FrontListChoice(list) == typed && SetupSettled() && FrontListChoice(list) == typed;
    };
    // An empty text means a plain row choice, made in one pass without checking the result. With a
    // text, up to six passes are made, and none at all if the list already holds it.
    for (int attempt = 0; attempt < 6 && (typed.empty() ? attempt == 0 : !kept()); ++attempt) {
        ASSERT_TRUE(SetupSettled());
        ASSERT_TRUE(testsupport::WaitFor([&] { return FrontListSelectable(list); })) << list;
        // Rows are 36 high, so 18 below the list's top is the middle of its closed field.
        ASSERT_NO_FATAL_FAILURE(TouchWhenDrawn(dir, TouchAt(x, listY + 18)));
        ASSERT_TRUE(testsupport::WaitFor(DropDownRowsShown)) << list;
        // Row 0 starts right under the closed field. For a list at 68, row 1 is touched at 68 + 36
        // + 36 + 18 = 158; for a list at 224, row 3 is touched at 386.
        ASSERT_NO_FATAL_FAILURE(TouchOn(dir, TouchAt(x, listY + 36 + 36 * row + 18)));
        if (typed.empty())
            break;
        // Choosing the new entry opens the keyboard; a pass that gets no further than a cut-off
        // text falls through to the next attempt.
        ASSERT_TRUE(testsupport::WaitFor([&] { return vt.IsKeyboardOpen(); })) << list;
        if (TypedWhole(dir, typed))
            testsupport::WaitFor([&] { return FrontListChoice(list) == typed; }, 10s);
    }
    // An open drop-down would take the next touch and keeps the screen from counting as drawn, so
    // the caller gets control back once it has closed.
    ASSERT_TRUE(testsupport::WaitFor(
        [] { return OnTheTerminal([](VT& terminal) { return !terminal.GetScreenManager().IsDropDownOpen(); }); }, 30s))
        << list;
    if (!typed.empty()) {
        ASSERT_EQ(FrontListChoice(list), typed);
    }
}

// A step's next, made again when the busy terminal took the touch before the
// page was ready; a touch taken late has turned the page by the time the
// current setup task and the user interface have nothing left to do.
void NextTo(const testsupport::TempDir& dir, const std::string& key, std::uint16_t to)
{
    for (int attempt = 0; attempt < 6 && !InFront(to); ++attempt) {
        ASSERT_TRUE(SetupSettled());
        // Looked at again after the wait, because an earlier touch may have turned the page
        // meanwhile; touching once more would then press next on the following page and skip it.
        if (InFront(to))
            break;
        ASSERT_NO_FATAL_FAILURE(TouchWhenDrawn(dir, key));
        testsupport::WaitFor([&] { return InFront(to); }, 10s);
    }
    // The mask in front and the display's history go into the message, to show at which page the
    // walk stopped.
    ASSERT_TRUE(InFront(to)) << ActiveMask() << "\n" << testsupport::HistoryText(DisplayServicesHistory());
}

}  // namespace

// Walks the whole setup from the main page to the run page: machine, its offsets, implement, its
// offsets, width, source, documentation, field, and guidance track. Lists on a page are filled
// from top to bottom because each choice enables the next. The names typed along the way are what
// later steps of a test will find in the setup.
void MakeTheFullSetupOnTheScreen(const testsupport::TempDir& dir)
{
    namespace pool = kx3::cormira;
    constexpr const char* kNext = "--board touch 760 200";
    // Object ids of the lists that ChooseInTheList reads back; the ids in the next group are the
    // masks that NextTo waits for.
    constexpr std::uint16_t kMachineTypes = 2820, kMachineModels = 2824, kMachineNames = 2828, kConnections = 2889,
                            kImplementTypes = 2925, kImplementModels = 2926, kImplementNames = 2927, kClients = 2806,
                            kFarms = 2807, kFields = 2811;
    constexpr std::uint16_t kMachine = 2812, kMachineOffsets = 2979, kImplement = 2875, kImplementOffsets = 2880,
                            kWidth = 2877, kSource = 2893, kDocumentation = 7213;
    const auto history = [] { return testsupport::HistoryText(DisplayServicesHistory()); };
    ASSERT_TRUE(InFrontWithin(pool::KXCormiraMain.id, 30s)) << history();
    ASSERT_NO_FATAL_FAILURE(TouchWhenDrawn(dir, MainPageButton(0, 1)));
    ASSERT_TRUE(InFrontWithin(pool::KXModeSetup.id, 30s)) << history();
    ASSERT_NO_FATAL_FAILURE(TouchWhenDrawn(dir, TouchAt(240, 282)));
    ASSERT_TRUE(InFrontWithin(kMachine, 30s)) << history();
    ASSERT_NO_FATAL_FAILURE(ChooseInTheList(dir, 332, 68, 1, kMachineTypes, ""));
    // A row choice without typed text is not checked by ChooseInTheList, so the type is confirmed
    // here before the model list that depends on it is used.
    ASSERT_TRUE(testsupport::WaitFor([] { return FrontListChoice(kMachineTypes) == "Tractor"; }, 30s));
    ASSERT_NO_FATAL_FAILURE(ChooseInTheList(dir, 332, 120, 1, kMachineModels, "ares"));
    ASSERT_NO_FATAL_FAILURE(ChooseInTheList(dir, 332, 172, 1, kMachineNames, "north"));
    // The connection is put back by the machine's commit when picked before
    // it arrives, and next refused: both made again.
    for (int attempt = 0; attempt < 6 && !InFront(kMachineOffsets); ++attempt) {
        ASSERT_NO_FATAL_FAILURE(ChooseInTheList(dir, 332, 224, 3, kConnections, ""));
        // A timeout is not a failure here: next is touched anyway, and if the page does not turn,
        // the loop makes the connection choice again.
        testsupport::WaitFor([&] { return FrontPointer(3202) == 2176; }, 30s);
        ASSERT_NO_FATAL_FAILURE(TouchWhenDrawn(dir, kNext));
        testsupport::WaitFor([&] { return InFront(kMachineOffsets); }, 10s);
    }
    ASSERT_TRUE(InFront(kMachineOffsets)) << history();
    ASSERT_NO_FATAL_FAILURE(NextTo(dir, kNext, kImplement));
    ASSERT_NO_FATAL_FAILURE(ChooseInTheList(dir, 332, 68, 1, kImplementTypes, ""));
    ASSERT_NO_FATAL_FAILURE(ChooseInTheList(dir, 332, 120, 1, kImplementModels, "boom"));
    ASSERT_NO_FATAL_FAILURE(ChooseInTheList(dir, 332, 172, 1, kImplementNames, "sprayer"));
    ASSERT_NO_FATAL_FAILURE(NextTo(dir, kNext, kImplementOffsets));
    ASSERT_NO_FATAL_FAILURE(NextTo(dir, kNext, kWidth));
    ASSERT_NO_FATAL_FAILURE(NextTo(dir, kNext, kSource));
    // The source page is left once its list shows its value, so next is not touched on a page
    // still being filled in.
    ASSERT_TRUE(testsupport::WaitFor([] { return FrontListChoice(2639) == "Manual"; }, 30s));
    ASSERT_NO_FATAL_FAILURE(NextTo(dir, kNext, kDocumentation));
    // This page's way on is a button at 388, 402 instead of the key at the right edge that the
    // other steps use.
    ASSERT_NO_FATAL_FAILURE(NextTo(dir, TouchAt(308 + 80, 380 + 22), pool::KXField.id));
    ASSERT_NO_FATAL_FAILURE(ChooseInTheList(dir, 208, 120, 1, kClients, "smith"));
    ASSERT_NO_FATAL_FAILURE(ChooseInTheList(dir, 208, 172, 1, kFarms, "home"));
    ASSERT_NO_FATAL_FAILURE(ChooseInTheList(dir, 208, 224, 1, kFields, "east"));
    ASSERT_NO_FATAL_FAILURE(NextTo(dir, kNext, pool::KXGuidanceTrackSelection.id));
    ASSERT_NO_FATAL_FAILURE(NextTo(dir, kNext, pool::PerspectiveHomePage.id));
    // Having the run page in front is not enough; its soft keys show that it has come up in its
    // normal state.
    ASSERT_TRUE(RunPageWithKeysWithin(pool::RunPageSoftKeys, 30s)) << SoftKeyMaskInTheStatus() << "\n" << history();
}

// Starts a new straight line under the given name, from the run page: the shortcut key changes the
// soft keys, and one of those opens the track selection. It returns when the name has been typed
// and accepted.
void ChooseANewStraightLineOnTheScreen(const testsupport::TempDir& dir, const std::string& name)
{
    namespace pool = kx3::cormira;
    constexpr std::uint16_t kModeList = 1925, kNewLineButton = 6747;
    constexpr const char* kLineKey = "--board touch 760 120";
    ASSERT_NO_FATAL_FAILURE(TouchWhenDrawn(dir, kShortcutKey));
    ASSERT_TRUE(RunPageWithKeysWithin(pool::ShortcutModeSoftKeys, 30s)) << SoftKeyMaskInTheStatus();
    ASSERT_NO_FATAL_FAILURE(TouchWhenDrawn(dir, kLineKey));
    ASSERT_TRUE(InFrontWithin(pool::KXGuidanceTrackSelection.id, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_NO_FATAL_FAILURE(TouchWhenDrawn(dir, TouchAt(122, 96 + 18)));
    ASSERT_TRUE(testsupport::WaitFor(DropDownRowsShown, 30s));
    // Row 1 of the mode list, whose top is at 96: 96 + 36 + 36 + 18 = 186. The row is touched at
    // once, since an open drop-down keeps the screen from counting as drawn.
    ASSERT_NO_FATAL_FAILURE(TouchOn(dir, TouchAt(122, 96 + 36 + 36 + 18)));
    // The button for a new line becoming enabled is the sign that the mode choice has been taken;
    // a touch on it before that would be lost.
    ASSERT_TRUE(testsupport::WaitFor([] { return ButtonEnabled(kNewLineButton); }, 30s)) << FrontListChoice(kModeList);
    ASSERT_NO_FATAL_FAILURE(TouchWhenDrawn(dir, TouchAt(320 + 74, 170 + 22)));
    ASSERT_NO_FATAL_FAILURE(TypeOnTheKeyboard(dir, name));
}

// Reads which direction key the given pool shows and whether it is greyed. A pool that is not
// there gives a default result.
ShownDirectionKey DirectionKeyOf(std::uint16_t poolId)
{
    namespace pool = kx3::cormira;
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    const VTObjectPool* display = vt.GetObjectPool(poolId);
    if (display == nullptr)
        return {};
    const auto* pointer = dynamic_cast<const VTPointer*>(display->FindObject(7687));
    ShownDirectionKey shown;
    shown.key = pointer != nullptr ? pointer->GetValue() : 0;
    // Each direction has its own mark for an unusable key, so the key has to be known first: 4412
    // selects the forward mark, any other value the reverse one.
    const std::uint16_t mark =
        shown.key == 4412 ? pool::VehicleForwardKeyUnusable.id : pool::VehicleReverseKeyUnusable.id;
    const auto* label = dynamic_cast<const VTContainer*>(display->FindObject(mark));
    // The key counts as greyed when its mark is visible and also when the mark cannot be found, so
    // a missing object is not taken for a usable key.
    shown.greyed = label == nullptr || !label->IsHidden();
    return shown;
}

void OpenTheBoundaryOffsetsStep(const testsupport::TempDir& dir)
{
    ASSERT_TRUE(InFrontWithin(kx3::cormira::KXField.id, 60s)) << testsupport::HistoryText(DisplayServicesHistory());
    // The page can be in front before its pointer has been switched to the object that offers this
    // step, so the pointer is awaited before the touch.
    ASSERT_TRUE(testsupport::WaitFor([] { return FrontPointer(3189) == 3198; }, 30s)) << FrontPointer(3189);
    ASSERT_NO_FATAL_FAILURE(TouchOn(dir, TouchAt(12 + 144, 300 + 22)));
    ASSERT_TRUE(InFrontWithin(kx3::cormira::KXBoundaryOffsets.id, 60s))
        << testsupport::HistoryText(DisplayServicesHistory());
}

// Records one boundary by driving round the corners, starting at the boundary step and ending back
// on the field page. The ring built from the corners must hold at least one fix, because its first
// one is used to place the machine.
void RecordABoundaryRound(const testsupport::TempDir& dir, FieldDrive& drive,
                          const std::vector<fieldtest::Metres>& corners, double step, double knots)
{
    namespace pool = kx3::cormira;
    // Next is offered once a boundary is chosen.
    ASSERT_TRUE(testsupport::WaitFor([] { return FrontPointer(2896) == 2176; }, 30s)) << FrontPointer(2896);
    for (int attempt = 0; attempt < 6 && !InFront(pool::PerspectiveHomePage); ++attempt) {
        // The key takes a touch once a render pass has drawn it offered:
        // a touch before meets the step as it was, and is lost.
        ASSERT_NO_FATAL_FAILURE(TouchWhenDrawn(dir, "--board touch 760 200"));
        testsupport::WaitFor([] { return InFront(pool::PerspectiveHomePage); }, 10s);
    }
    ASSERT_TRUE(RunPageWithKeysWithin(pool::BoundaryReadySoftKeys, 60s)) << SoftKeyMaskInTheStatus();
    // The record key asks for a valid position, and the machine may have
    // stood without fixes since the last round: it reports where it
    // stands, and the key is touched again while the ready keys are
    // still shown (its no-position notice closed), never on the
    // recording keys, where it pauses.
    const std::vector<RingFix> ring = AroundTheRing(corners, step);
    const auto readyKeys = [] {
        return InFront(pool::PerspectiveHomePage) && SoftKeyMaskInTheStatus() == pool::BoundaryReadySoftKeys;
    };
    for (int attempt = 0; attempt < 6; ++attempt) {
        // A popup left by the previous attempt covers the page, so it is closed before the ready
        // keys are awaited.
        if (InFront(pool::GenericPopupMask)) {
            ASSERT_NO_FATAL_FAILURE(TouchOn(dir, TouchAt(82, 432)));
        }
        // If the ready keys do not come back, recording may have begun after all; the loop ends
        // without another touch and the assertion after it decides.
        if (!testsupport::WaitFor(readyKeys, 10s))
            break;
        ASSERT_TRUE(drive.At(ring.front().at, ring.front().course, knots));
        ASSERT_NO_FATAL_FAILURE(TouchOn(dir, kFirstSoftKey));
        // The touch worked when the page or its keys changed and no popup is in front. A popup
        // also takes the page from the front, which is why it is ruled out separately.
        if (testsupport::WaitFor(
                [] {
                    return !InFront(pool::PerspectiveHomePage) ||
                           SoftKeyMaskInTheStatus() != pool::BoundaryReadySoftKeys;
                },
                10s) &&
            !InFront(pool::GenericPopupMask))
            break;
    }
    ASSERT_TRUE(RunPageWithKeysWithin(pool::BoundaryRecordingSoftKeys, 60s))
        << SoftKeyMaskInTheStatus() << testsupport::HistoryText(BR_DebugHistory());
    for (const RingFix& fix : ring)
        ASSERT_TRUE(drive.At(fix.at, fix.course, knots)) << "fix at " << fix.at.east << "," << fix.at.north;
    // Ends the recording; the popup that follows has to be confirmed before the field page
    // returns.
    ASSERT_NO_FATAL_FAILURE(TouchOn(dir, "--board touch 760 120"));
    ASSERT_TRUE(InFrontWithin(pool::GenericPopupMask, 60s)) << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_NO_FATAL_FAILURE(TouchOn(dir, TouchAt(82, 432)));
    ASSERT_TRUE(InFrontWithin(pool::KXField.id, 60s)) << testsupport::HistoryText(DisplayServicesHistory());
}

std::string MainPageRunButton() { return MainPageButton(0, 0); }

std::string MainPageGuidanceSettingsButton() { return MainPageButton(0, 2); }

// A container that is missing from the front pool counts as not shown. The lock is taken and given
// by hand, so a return added between the two calls would leave it held.
bool ContainerShown(std::uint16_t id)
{
    VT& vt = TheVT();
    vt.MessageLock().Take();
    const VTObjectPool* front = vt.GetActivePool();
    const auto* container = front != nullptr ? dynamic_cast<const VTContainer*>(front->FindObject(id)) : nullptr;
    const bool shown = container != nullptr && !container->IsHidden();
    vt.MessageLock().Give();
    return shown;
}

// Posts the type to the user interface's queue as a raw 48-byte message, with the event at byte
// 20, the type at byte 24 and the other bytes after the header left zero. Copying with memcpy
// avoids writing wider values through a byte buffer's pointer. Returns false if the queue does not
// exist; a full queue blocks the caller until there is room.
bool PostSteeringSoftwareType(std::uint32_t type)
{
    std::uint8_t m[48] = {};
    const IPCMessageHeader header{MT_GDR_UI_UPDATE, sizeof m, 0, 0, 0};
    std::memcpy(m, &header, sizeof header);
    const std::uint32_t event = UI_QJ_SOFTWARE_TYPE;
    std::memcpy(m + 20, &event, sizeof event);
    std::memcpy(m + 24, &type, sizeof type);
    const std::uint32_t queue = MsgQFindByName("UIKX3Task");
    return queue != 0 && MsgQSend(queue, m, sizeof m, MSGQ_WAIT_FOREVER) == 0;
}

// Posts a stored data record to the business logic queue, with the variables that matter set and
// the rest zero.
bool PostCompatibleUnitRecord()
{
    std::uint8_t m[84] = {};
    const IPCMessageHeader header{MT_COMP_QJ_STORED_DATA, sizeof m, 0, 0, 0};
    std::memcpy(m, &header, sizeof header);
    const std::pair<int, std::uint16_t> variables[] = {{2, 5}, {10, 60}, {11, 0}, {12, 100}, {17, 1}};
    // Variable k is 16 bits wide at byte 20 + 2k: variable 2 lies at byte 24 and variable 17 at
    // byte 54. The 84 bytes have room for k up to 31.
    for (const auto& [k, value] : variables)
        std::memcpy(m + 20 + 2 * k, &value, sizeof value);
    const std::uint32_t queue = MsgQFindByName("GdBusinessLogicQ");
    return queue != 0 && MsgQSend(queue, m, sizeof m, MSGQ_WAIT_FOREVER) == 0;
}

// Reads the run page's soft key mask from the given pool, whether or not that pool or page is in
// front; SoftKeyMaskInTheStatus reports the active one. Returns 0 when the pool or the page is not
// found.
std::uint16_t RunPageSoftKeys(std::uint16_t displayPool)
{
    VT& vt = TheVT();
    vt.MessageLock().Take();
    VTObjectPool* display = vt.GetObjectPool(displayPool);
    const auto* mask = display != nullptr
                           ? dynamic_cast<const VTDataMask*>(display->FindObject(kx3::cormira::PerspectiveHomePage))
                           : nullptr;
    const std::uint16_t keys = mask != nullptr ? mask->GetSoftKeyMaskId() : 0;
    vt.MessageLock().Give();
    return keys;
}

// Copies a field's state out while the lock is held, so the result stays usable after the pool
// changes. The value is filled in for number fields alone, and found stays unset when the front
// pool has no such text field.
FieldState FrontField(std::uint16_t id)
{
    VT& vt = TheVT();
    vt.MessageLock().Take();
    const VTObjectPool* front = vt.GetActivePool();
    FieldState state;
    if (const auto* field = front != nullptr ? dynamic_cast<const VTTextField*>(front->FindObject(id)) : nullptr) {
        state.found = true;
        state.enabled = field->GetEnabledFlag();
        if (const auto* number = dynamic_cast<const VTNumberField*>(field))
            state.value = number->GetValue();
        state.text = field->GetText();
        // Trims trailing spaces and NUL characters. The length 2 is needed because the literal
        // would otherwise end at its NUL. For an all-blank text the search gives npos, and npos +
        // 1 is 0, so the whole text is erased.
        state.text.erase(state.text.find_last_not_of(std::string(" \0", 2)) + 1);
    }
    vt.MessageLock().Give();
    return state;
}

// Takes the latitude and longitude pairs from the decoder's reports, one JSON object to a line.
// Other classes of report, and position reports without a latitude, are passed over.
std::vector<std::pair<double, double>> DecodedFixes(const std::string& chk)
{
    std::vector<std::pair<double, double>> fixes;
    std::string lastTime;
    std::istringstream in(chk);
    for (std::string line; std::getline(in, line);) {
        const auto value = [&](const std::string& key) {
            const auto at = line.find("\"" + key + "\":");
            // The 3 added to the key's length covers its two quotes and the colon, so for lat the
            // value starts six characters on. Up to 40 characters are taken, more than the number
            // itself, because stod stops at the first character that does not belong to it.
            return at == std::string::npos ? std::string() : line.substr(at + key.size() + 3, 40);
        };
        if (line.find("\"class\":\"TPV\"") == std::string::npos || value("lat").empty())
            continue;
        // The 25 characters are the opening quote and the 24 after it. Successive reports with the
        // same time belong to one epoch, and the first of them is kept.
        const std::string time = value("time").substr(0, 25);
        if (time == lastTime)
            continue;
        lastTime = time;
        fixes.emplace_back(std::stod(value("lat")), std::stod(value("lon")));
    }
    return fixes;
}

// Cuts the sentences into epochs, each running from one RMC sentence up to the next, the last to
// the end of the text. Whatever stands before the first RMC is dropped, and a text without one
// gives an empty list.
std::vector<std::string> CaptureFixes(const std::string& sentences)
{
    std::vector<std::string> fixes;
    for (std::size_t at = sentences.find("$GPRMC"); at != std::string::npos;) {
        const std::size_t next = sentences.find("$GPRMC", at + 1);
        fixes.push_back(sentences.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    return fixes;
}

void ReadTheCapture(const std::string& name, std::vector<std::string>& epochs,
                    std::vector<std::pair<double, double>>& decoded)
{
    epochs = CaptureFixes(NmeaCapture(name));
    decoded = DecodedFixes(testsupport::ReadFileBytes(std::string(NRV_NMEA_CAPTURES_DIR) + "/" + name + ".chk"));
    // Tests pair an epoch with its decoded position by index, so a different count would compare
    // the wrong fixes and ends the reading with a failure.
    ASSERT_EQ(decoded.size(), epochs.size());
}

// Gives the string variable that the popup's title refers to, or 0xFFFF when the popup is not in
// front or has no title. Mask and title are read under one lock, so the title belongs to the popup
// that was found.
std::uint16_t PopupTitleShown()
{
    constexpr std::uint16_t kPopupMask = 1006, kPopupTitle = 1031;
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    const VTObjectPool* front = vt.GetActivePool();
    const auto* title = front != nullptr ? dynamic_cast<const VTOutputString*>(front->FindObject(kPopupTitle)) : nullptr;
    return vt.GetActiveMaskId() == kPopupMask && title != nullptr ? title->GetVariableReference() : 0xFFFF;
}

// Performs the steps in order and stops at the first that fails, since later steps start from the
// page it should have reached. A step may leave the title open with kAnyPopupTitle; otherwise mask
// and title have to be right in the same poll.
void ExpectEachStepBringsItsMask(const testsupport::TempDir& dir, const std::vector<WalkStep>& steps)
{
    for (const WalkStep& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(testsupport::WaitFor([] { return TheScreenIsDrawn(); }, 30s));
        const ShellRun run = RunShellbridge(dir, step.action);
        ASSERT_EQ(run.status, 0) << run.out;
        ASSERT_TRUE(testsupport::WaitFor([&] {
            return InFront(step.mask) && (step.title == kAnyPopupTitle || PopupTitleShown() == step.title);
        }, 30s)) << "title " << PopupTitleShown() << "\n" << testsupport::HistoryText(DisplayServicesHistory());
    }
}

// A null object, or one that is not a text field, gives an empty string, because the cast yields
// null for both. Trailing spaces and NUL characters are trimmed as in FrontField.
std::string ListItemText(const VTObject* object)
{
    const auto* item = dynamic_cast<const VTTextField*>(object);
    if (item == nullptr)
        return {};
    std::string text = item->GetText();
    text.erase(text.find_last_not_of(std::string(" \0", 2)) + 1);
    return text;
}

// Takes no lock: the caller must hold the message lock for the call and for as long as it uses the
// returned pointer.
const VTInputList* FrontList(VT& vt, std::uint16_t list)
{
    const VTObjectPool* front = vt.GetActivePool();
    return front != nullptr ? dynamic_cast<const VTInputList*>(front->FindObject(list)) : nullptr;
}

// An empty result can mean that the list is not in front, that nothing is selected or that the
// selected item is blank, so it proves no particular one of these.
std::string FrontListChoice(std::uint16_t list)
{
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    const VTInputList* field = FrontList(vt, list);
    return field != nullptr ? ListItemText(field->GetSelectedItemObject()) : std::string();
}

// Returns 0 when the front pool has no such pointer, so a wait for a real object id simply goes on
// until the page is there.
std::uint16_t FrontPointer(std::uint16_t pointer)
{
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    const VTObjectPool* front = vt.GetActivePool();
    const auto* field = front != nullptr ? dynamic_cast<const VTPointer*>(front->FindObject(pointer)) : nullptr;
    return field != nullptr ? field->GetValue() : 0;
}

// Turns a character into the touch on its key. Keys are 48 apart and rows 50 apart, and each row
// has its own left start: q is at 43, 205 and h, the sixth key of its row, at 55 + 5 * 48 = 295,
// 255. Capitals, spaces and other characters outside the rows give an empty string.
std::string KeyboardKey(char key)
{
    const std::string rows[] = {"`1234567890-=", "qwertyuiop[]", "asdfghjkl;'", "zxcvbnm,./\\"};
    const int left[] = {31, 43, 55, 68};
    for (int row = 0; row < 4; ++row) {
        const auto at = rows[row].find(key);
        if (at != std::string::npos)
            return "--board touch " + std::to_string(left[row] + 48 * static_cast<int>(at)) + " " +
                   std::to_string(155 + 50 * row);
    }
    return {};
}

bool DropDownRowsShown()
{
    return OnTheTerminal([](VT& vt) {
        VTScreenManager& screen = vt.GetScreenManager();
        // An open list with a single item does not count, so callers keep waiting until there are
        // further rows to touch.
        return screen.IsDropDownOpen() && screen.GetDropDownItemList().GetCount() > 1;
    });
}

// Saves a straight line through the business logic queue without using the screen. The messages
// build on one another: tracking mode, new track, point A, point B, save. Point B has the same
// east value as A and lies 1000 further north, so the line runs due north.
void SaveALineNorth(const fieldtest::Metres& a)
{
    const std::uint32_t logic = MsgQFindByName("GdBusinessLogicQ");
    ASSERT_NE(logic, 0u);
    const fieldtest::Metres b{a.east, a.north + 1000.0};
    ASSERT_TRUE(
        GuidanceMessageSender::SendEventFloat64Message(logic, MT_GDR_UI_UPDATE, UI_TRACKING_MODE, 0, 2.0, -1, 0));
    ASSERT_TRUE(GuidanceMessageSender::SendEventNameIdMessage(logic, MT_GDR_UI_UPDATE_STRAIGHT_COMP, UI_ADD_TRACK, 0,
                                                              BDC_ERID(), "Test", -1, 0));
    ASSERT_TRUE(GuidanceMessageSender::SendEventTwoFloat64Message(logic, MT_GDR_UI_UPDATE_STRAIGHT_COMP, UI_A_LATLONG,
                                                                  0, fieldtest::Latitude(a), fieldtest::Longitude(a),
                                                                  -1, 0));
    ASSERT_TRUE(GuidanceMessageSender::SendEventTwoFloat64Message(logic, MT_GDR_UI_UPDATE_STRAIGHT_COMP, UI_B_LATLONG,
                                                                  0, fieldtest::Latitude(b), fieldtest::Longitude(b),
                                                                  -1, 0));
    ASSERT_TRUE(GuidanceMessageSender::SendEventValueMessage(logic, MT_GDR_UI_UPDATE_STRAIGHT_COMP, UI_SAVE_TRACK, 0,
                                                             -1, 0));
}

// Reads the field the maps follow from their history text, taking the last entry because older
// ones stay above it.
bool MapsFollowAField()
{
    const std::string text = testsupport::HistoryText(MapCoordinates::History());
    const std::string key = "CurrentFieldId: ";
    const auto at = text.rfind(key);
    if (at == std::string::npos)
        return false;
    // An id is four groups of eight digits with three dashes, 35 characters in all. Ids of all
    // zeros or all Fs count as no field.
    const std::string id = text.substr(at + key.size(), 35);
    return id != "00000000-00000000-00000000-00000000" && id != "FFFFFFFF-FFFFFFFF-FFFFFFFF-FFFFFFFF";
}

bool FixUntilTheMapsFollowAField(FieldDrive& drive, const fieldtest::Metres& at, double course)
{
    bool fixed = false;
    return testsupport::WaitFor(
        [&] {
            // The history is not trusted before this call has sent a fix of its own, so an entry
            // from earlier cannot end the wait at once. Each further poll sends the same position
            // again, since the maps may need more than one fix.
            if (fixed && MapsFollowAField())
                return true;
            drive.Fix(at, course, 0.0);
            fixed = true;
            return false;
        },
        60s, kDumpPause);
}

// Loads the map origin stored for the field, looking it up by field id alone. Longitude comes
// before latitude in the parameters, and both are left untouched when there is no valid record.
bool StoredOrigin(const BDC_ERID& field, double& longitude, double& latitude)
{
    FieldContextKey query, file;
    query.SetFieldId(field.GetID());
    MapCoordinatorContext record;
    ComponentContextData store(CONTEXT_DATA_MAPS, &query, &file, &record);
    if (store.Load(true) != SC_SUCCESS || !record.IsValid())
        return false;
    record.Get(longitude, latitude);
    return true;
}

std::uint16_t RunPageMessagePool()
{
    VT& vt = TheVT();
    vt.MessageLock().Take();
    const std::uint16_t pool = vt.GetActivePoolId();
    vt.MessageLock().Give();
    return pool;
}

std::uint16_t ActiveMask()
{
    VT& vt = TheVT();
    vt.MessageLock().Take();
    const std::uint16_t mask = vt.GetActiveMaskId();
    vt.MessageLock().Give();
    return mask;
}

// Asks the terminal for its active pool's status instead of searching the pool, so it tells which
// soft keys are active now. Returns 0 when there is no status to give.
std::uint16_t SoftKeyMaskInTheStatus()
{
    VTActivePoolInfo info;
    return TheVT().GetActivePoolInfo(info) != 0 ? info.softKeyMaskId : 0;
}

// After the agreement the program may come up on the main page or go straight to the run page.
// Both are awaited, and the run button is touched only in the first case.
void ToTheRunPageAfterTheAgreement(const testsupport::TempDir& dir)
{
    namespace pool = kx3::cormira;
    ConfirmTheAgreementOnTheScreen(dir);
    ASSERT_TRUE(testsupport::WaitFor(
        [] { return InFront(pool::KXCormiraMain) || InFront(pool::PerspectiveHomePage); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    if (InFront(pool::KXCormiraMain)) {
        ASSERT_TRUE(testsupport::WaitFor([] { return TheScreenIsDrawn(); }, 30s));
        ASSERT_EQ(RunShellbridge(dir, MainPageRunButton()).status, 0);
    }
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(pool::PerspectiveHomePage); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
}

// Returns the id of the string variable behind the guidance text, not the text itself, and 0 when
// the pool or the object is missing.
std::uint16_t RunPageMessage(std::uint16_t poolId)
{
    VT& vt = TheVT();
    vt.MessageLock().Take();
    VTObjectPool* display = vt.GetObjectPool(poolId);
    const auto* text = display != nullptr
                           ? dynamic_cast<const VTOutputString*>(display->FindObject(kx3::cormira::GuidanceStateText))
                           : nullptr;
    const std::uint16_t variable = text != nullptr ? text->GetVariableReference() : 0;
    vt.MessageLock().Give();
    return variable;
}

// Collects the word after each section command in the simulator's log, in the order sent. A log
// line ending in "command 0110 sent" adds "0110"; repeated states are kept, so the result shows
// every command and not just the changes.
std::vector<std::string> SectionCommands(const std::string& log)
{
    std::vector<std::string> states;
    const std::string key = "implement_sim: sprayer section command ";
    for (std::size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
        const std::size_t from = at + key.size();
        states.push_back(log.substr(from, log.find(' ', from) - from));
    }
    return states;
}

// Presses the menu key until the wanted screen shows, up to twelve times. After a press it waits
// for that screen or for a different one that has come to rest, so the next press does not fall
// into a redraw.
bool OpenTheMenu(const testsupport::TempDir& dir, const std::function<bool(const testsupport::PaletteImage&)>& shows,
                 testsupport::PaletteImage* screen)
{
    testsupport::PaletteImage before;
    bool beforeKnown = SnapshotScreen(dir, &before);
    for (int attempt = 0; attempt < 12; ++attempt) {
        if (RunShellbridge(dir, "--board key menu").status != 0)
            return false;
        std::vector<std::uint8_t> last;
        int unchanged = 0;
        const bool settled = AwaitSnapshot(dir, [&](const testsupport::PaletteImage& s) {
            if (shows(s))
                return true;
            // The screen from before the press says nothing about its effect, however long it
            // stands still, so it does not count towards settling.
            if (beforeKnown && s.pixels == before.pixels) {
                unchanged = 0;
                return false;
            }
            // Three equal snapshots in a row make a screen settled: the first sets the count to 0,
            // the second to 1 and the third to 2.
            unchanged = s.pixels == last ? unchanged + 1 : 0;
            last = s.pixels;
            return unchanged >= 2;
        }, screen, 20s);
        // A screen may have settled without being the wanted one, so it is tested again; if it is
        // not, it becomes the screen that the next press has to change.
        if (settled && shows(*screen))
            return true;
        before = *screen;
        beforeKnown = !screen->pixels.empty();
    }
    return false;
}

// Opens the menu, waits until the message center's cell is drawn and touches it at 720, 200,
// inside the cell that starts at 160. The two silver points then show that the message center has
// opened.
bool OpenTheMessageCenter(const testsupport::TempDir& dir)
{
    testsupport::PaletteImage screen;
    const bool open =
        RunShellbridge(dir, "--board key menu").status == 0 && AwaitSnapshot(dir, MessageCenterInMenu, &screen) &&
        RunShellbridge(dir, "--board touch 720 200").status == 0 &&
        AwaitSnapshot(dir, [](const testsupport::PaletteImage& s) {
            return s.At(680, 100) == kSilver && s.At(760, 200) == kSilver;
        }, &screen);
    // The screen it stopped at, beside the build.
    if (!open)
        ExpectScreenMatchesGolden(screen, "message_center_not_reached.png");
    return open;
}

}  // namespace programtest
