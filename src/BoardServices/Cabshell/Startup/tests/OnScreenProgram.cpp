#include "OnScreenProgram.hpp"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "BuildPaths.hpp"
#include "Cabshell/Palette.hpp"
#include "ISO11783/ISOStack.hpp"
#include "MfgInfo/BuildInfo.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTDebug.hpp"
#include "PlatformVT/VTHold.hpp"
#include "Startup/CabshellApp.hpp"
#include "Startup/UIMessageTrace.hpp"
#include "TestSupport/PillowDecoder.hpp"
#include "TestSupport/WaitFor.hpp"
#include "UISupport/UICommandRouter.hpp"
#include "VTObjects/VTButton.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTOutputString.hpp"

namespace onscreen {

using namespace std::chrono_literals;

ShellRun RunCommand(const std::string& command)
{
    ShellRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.out.append(buffer, n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

namespace {

// A snapshot of the screen is at least the bitmap's header and palette and a
// bit per pixel.
constexpr std::uintmax_t kSmallestSnapshot = 1078 + 800 * 480 / 128;

// The newest complete snapshot in the folder.
std::filesystem::path NewestSnapshot(const std::filesystem::path& folder)
{
    std::filesystem::path newest;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".bmp" && entry.file_size(ec) >= kSmallestSnapshot &&
            (newest.empty() || entry.path().filename() > newest.filename()))
            newest = entry.path();
    return newest;
}

}  // namespace

// The device's own snapshot (Home held, then menu): in automated test mode
// the data root's xyz.bmp, else a new file of the debug folder. The one
// before goes first, so that the next is told apart.
bool TakeDeviceSnapshot(const testsupport::TempDir& dir, std::filesystem::path* snapshot)
{
    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
    const std::filesystem::path testMode = dir.Path() / "root/xyz.bmp";
    std::error_code ec;
    std::filesystem::remove(testMode, ec);
    std::filesystem::remove(NewestSnapshot(debugFiles), ec);
    if (RunShellbridge(dir, "--board key home+f9").status != 0)
        return false;
    return testsupport::WaitFor([&] {
        std::error_code error;
        if (std::filesystem::exists(testMode, error) && std::filesystem::file_size(testMode, error) >= kSmallestSnapshot) {
            *snapshot = testMode;
            return true;
        }
        return !(*snapshot = NewestSnapshot(debugFiles)).empty();
    }, 60s);
}

// The device's snapshot, once a new one is complete, as Pillow reads it.
bool SnapshotScreen(const testsupport::TempDir& dir, testsupport::PaletteImage* image)
{
    std::filesystem::path snapshot;
    if (!TakeDeviceSnapshot(dir, &snapshot))
        return false;
    std::string pixels, palette, mode;
    if (!testsupport::WaitFor([&] { return testsupport::DecodeWithPillow(snapshot, dir.Path(), &pixels, &palette, &mode); },
                              30s) ||
        mode != "P 800x480")
        return false;
    image->width = 800;
    image->height = 480;
    image->pixels.assign(pixels.begin(), pixels.end());
    return true;
}

bool MatchesGolden(const testsupport::PaletteImage& actual, const std::string& name)
{
    testsupport::PaletteImage golden;
    return testsupport::ReadPalettePng(std::string(CABSHELL_GOLDEN_DIR) + "/" + name, golden) &&
           golden.width == actual.width && golden.height == actual.height && golden.pixels == actual.pixels;
}

bool ButtonEnabled(std::uint16_t id)
{
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    const VTObjectPool* front = vt.GetActivePool();
    const auto* button = front != nullptr ? dynamic_cast<const VTButton*>(front->FindObject(id)) : nullptr;
    return button != nullptr && button->IsEnabledFlagSet();
}

bool TheScreenIsDrawn()
{
    VT& vt = TheVT();
    // A pass holds the message lock from taking the requests to handing on
    // the regions, and a layout built for a touch in between leaves a
    // request for the pass that hands them on.
    VTHold messages(vt.MessageLock());
    return vt.GetPendingInvalidation() == 0 && !vt.GetScreenManager().IsLayoutPending();
}

// Whether the terminal has ended its start-up: its layout manager shows its
// first home page at the first tick after rendering began, which may be
// after the agreement is drawn.
bool TerminalStartedUp()
{
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    return !vt.GetLayoutManager().IsStartupPending();
}


// The agreement at start takes the operator's touches once it is drawn in
// front after the terminal's start-up, the user interface has taken its
// first current setup update, and the command router has heard the
// display's working set is active: touched earlier, the confirmation brings
// the run page or the agreement back instead of the main page.
bool TheAgreementTakesTouches()
{
    constexpr std::uint16_t kAgreement = 5725;
    return testsupport::WaitFor([] { return TerminalStartedUp() && InFront(kAgreement); }, 60s) &&
           testsupport::WaitFor([] { return UITraceCurrentSetupUpdates() > 0 && CommandRouterIsWorkingSetActive(); },
                                60s);
}

// The accept-for-good button touched until the confirmation is in front:
// the terminal may take the first touch before it has drawn the button
// enabled.
bool AcceptTheAgreementForGood(const testsupport::TempDir& dir)
{
    constexpr std::uint16_t kConfirmation = 6729;
    for (int attempt = 0; attempt < 30; ++attempt) {
        // A touch before the render pass that draws the button enabled
        // meets it disabled.
        if (!testsupport::WaitFor([] { return TheScreenIsDrawn(); }, 30s) ||
            RunShellbridge(dir, kAgreementAccept).status != 0)
            return false;
        if (testsupport::WaitFor([] { return InFront(kConfirmation); }, 1s))
            return true;
    }
    return false;
}


ProgramInThisProcess::ProgramInThisProcess(const testsupport::TempDir& dir)
{
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("KX3_RUN_DIR", (dir.Str() + "/run").c_str(), 1);
    m_previousSink = SetDebugOutputSink([this](std::string_view t) {
        std::lock_guard guard(m_lock);
        m_output.append(t);
    });
    CabshellOptions options;
    options.dataRoot = dir.Str() + "/root";
    options.contentFolder = NRV_CONTENT_DIR;
    options.generatedFolder = NRV_GENERATED_CONTENT_DIR;
    m_thread = std::thread([this, options] { m_status = CabshellRun(options); });
}

ProgramInThisProcess::~ProgramInThisProcess()
{
    Stop();
    SetDebugOutputSink(m_previousSink);
}

int ProgramInThisProcess::Stop()
{
    if (m_thread.joinable()) {
        CabshellRequestClose();
        m_thread.join();
    }
    return m_status.load();
}

int ProgramInThisProcess::StopBySignal(int signal)
{
    if (m_thread.joinable()) {
        std::raise(signal);
        m_thread.join();
    }
    return m_status.load();
}

std::string ProgramInThisProcess::Output() const
{
    std::lock_guard guard(m_lock);
    return m_output;
}

bool ProgramInThisProcess::WaitForBoot() const
{
    return testsupport::WaitFor([&] { return Output().find("SystemManager: Boot completed") != std::string::npos; },
                                180s);
}

AutomatedTestMode::AutomatedTestMode() { VTSetAutomatedTestMode(true); }
AutomatedTestMode::~AutomatedTestMode() { VTSetAutomatedTestMode(false); }

ShellRun RunShellbridge(const testsupport::TempDir& dir, const std::string& args)
{
    return RunCommand("KX3_RUN_DIR='" + dir.Str() + "/run' '" + std::string(SHELLBRIDGE_PROGRAM) + "' " + args +
                      " 2>&1");
}

std::string TouchAt(int maskX, int maskY)
{
    constexpr int kMaskLeft = 160;
    return "--board touch " + std::to_string(kMaskLeft + maskX) + " " + std::to_string(maskY);
}

std::string MainPageButton(int row, int column) { return TouchAt(80 + 160 * column, 242 + 92 * row); }

bool WithoutImplementNotice(const testsupport::TempDir& dir)
{
    const std::string relative = "PlatformVT/VTData.sdm";
    std::string settings =
        testsupport::ReadFileBytes(std::filesystem::path(NRV_CONTENT_DIR) / "NAND Flash/sys/V_VERSION" / relative);
    const auto legal = settings.find("LegalMask = 1");
    if (legal == std::string::npos)
        return false;
    settings.replace(legal, 13, "LegalMask = 0");
    const std::string version = "V_" + std::to_string(GetVersionMajor()) + "." + std::to_string(GetVersionMinor()) +
                                "." + std::to_string(GetVersionBuild());
    testsupport::WriteFileBytes(dir.Path() / "root" / "NAND Flash/sys" / version / relative, settings);
    return true;
}

bool InFront(std::uint16_t mask)
{
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    return vt.GetActivePoolId() < ISO_NODE_TABLE_SIZE && vt.GetActiveMaskId() == mask;
}

bool ConfirmTheAgreementOnTheScreen(const testsupport::TempDir& dir)
{
    constexpr std::uint16_t kMainPage = 1251, kAcceptForGood = 7883;
    // The accept button takes a touch only once the ticked box has enabled it.
    const bool accepted = TheAgreementTakesTouches() && RunShellbridge(dir, kAgreementBox).status == 0 &&
                          testsupport::WaitFor([] { return ButtonEnabled(kAcceptForGood); }, 30s) &&
                          AcceptTheAgreementForGood(dir) && RunShellbridge(dir, kConfirmationYes).status == 0;
    // Waited for on the terminal, never on a history: a history read stops
    // the history, and a line logged meanwhile would be lost.
    return accepted && testsupport::WaitFor([] { return InFront(kMainPage); }, 30s);
}

bool TheMainPageShowsTheCompleteSetup()
{
    constexpr std::uint16_t kFieldLine = 1299;
    return testsupport::WaitFor([] {
        VT& vt = TheVT();
        VTHold messages(vt.MessageLock());
        const VTObjectPool* front = vt.GetActivePool();
        const auto* line = front != nullptr ? dynamic_cast<const VTOutputString*>(front->FindObject(kFieldLine)) : nullptr;
        return line != nullptr && line->GetShownText().rfind("North 40", 0) == 0;
    }, 60s);
}

namespace {

void ExpectMatch(const testsupport::TempDir& dir, const std::string& name, const std::function<void()>& beforeEach,
                 const std::vector<ScreenRect>& changing)
{
    testsupport::PaletteImage screen;
    testsupport::WaitFor([&] {
        if (beforeEach)
            beforeEach();
        if (!SnapshotScreen(dir, &screen))
            return false;
        for (const ScreenRect& r : changing)
            for (int y = std::max(r.top, 0); y < std::min(r.bottom, screen.height); ++y)
                for (int x = std::max(r.left, 0); x < std::min(r.right, screen.width); ++x)
                    screen.pixels[std::size_t(y) * std::size_t(screen.width) + std::size_t(x)] = 0;
        return MatchesGolden(screen, name);
    }, 120s);
    if (MatchesGolden(screen, name))
        return;
    testsupport::PngPalette palette{};
    for (int i = 0; i < 256; ++i)
        palette[i] = {DisplayPalette()[i].red, DisplayPalette()[i].green, DisplayPalette()[i].blue};
    const std::string out = std::string(NRV_BINARY_DIR) + "/cabshell-actual-" + name;
    testsupport::WritePalettePng(out, screen, palette);
    ADD_FAILURE() << name << " differs from its golden image (or has none); the screen is " << out;
}

}  // namespace

void ExpectSnapshotMatchesGolden(const testsupport::TempDir& dir, const std::string& name,
                                 const std::function<void()>& beforeEach)
{
    ExpectMatch(dir, name, beforeEach, {});
}

void ExpectSnapshotMatchesGoldenBeside(const testsupport::TempDir& dir, const std::string& name,
                                       const std::vector<ScreenRect>& changing,
                                       const std::function<void()>& beforeEach)
{
    ExpectMatch(dir, name, beforeEach, changing);
}

}  // namespace onscreen
