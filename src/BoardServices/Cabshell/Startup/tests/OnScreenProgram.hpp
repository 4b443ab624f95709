#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "OSWrapper/DebugPrint.hpp"
#include "TestSupport/PalettePng.hpp"
#include "TestSupport/TempDir.hpp"

// The program in this process on the wall clock, driven as an operator
// drives it: the board's touches and keys through the debug-command shell,
// the screen read back from the device's own snapshot (Home+F9) by Pillow and
// held against the golden images of this folder. The data root is dir/root,
// the shell's socket in dir/run.
namespace onscreen {

// The program started on dir's root; it stops when the object goes,
// whatever happened.
class ProgramInThisProcess {
public:
    explicit ProgramInThisProcess(const testsupport::TempDir& dir);
    ~ProgramInThisProcess();
    ProgramInThisProcess(const ProgramInThisProcess&) = delete;
    ProgramInThisProcess& operator=(const ProgramInThisProcess&) = delete;

    // Closes it as the window close does; its exit status.
    int Stop();
    // As the operator's kill ends it: the program's own handler of the
    // signal closes it.
    int StopBySignal(int signal);
    std::string Output() const;
    // False when the boot has not completed within minutes.
    bool WaitForBoot() const;

private:
    mutable std::mutex m_lock;
    std::string m_output;
    DebugOutputSink m_previousSink;
    std::atomic<int> m_status{-1};
    std::thread m_thread;
};

// Automated test mode while a test runs: the clock shows its fixed face in
// the golden images.
struct AutomatedTestMode {
    AutomatedTestMode();
    ~AutomatedTestMode();
    AutomatedTestMode(const AutomatedTestMode&) = delete;
    AutomatedTestMode& operator=(const AutomatedTestMode&) = delete;
};

// shellbridge with the arguments against the program of dir: its exit
// status and its output.
struct ShellRun {
    int status = -1;
    std::string out;
};
ShellRun RunShellbridge(const testsupport::TempDir& dir, const std::string& args);
// Runs a shell command line and takes its status and output.
ShellRun RunCommand(const std::string& command);

// The shellbridge arguments of a touch at a point of a data mask, which
// stands between the side panels, and of a main page button (three rows of
// three).
std::string TouchAt(int maskX, int maskY);
std::string MainPageButton(int row, int column);

// The terminal's implement-detected notice kept off the data root, so that
// nothing comes in front of the display's own pages.
bool WithoutImplementNotice(const testsupport::TempDir& dir);

// Whether the terminal shows the working set's mask (or popup) in front.
bool InFront(std::uint16_t mask);
// Whether the front pool's button takes touches.
bool ButtonEnabled(std::uint16_t id);
// Whether the terminal has drawn all that it was asked to draw. Keys and
// buttons take a touch in the regions that a render pass hands on at its
// end, not where the objects stand: a key put on a soft key mask, or a list
// closed, an instant before still waits for its pass, and a touch before it
// meets the screen as it was.
bool TheScreenIsDrawn();
// Whether the terminal has ended its start-up: its layout manager shows its
// first home page at the first tick after rendering began, which may be
// after the agreement is drawn.
bool TerminalStartedUp();

// The agreement's box, its accept-for-good button (low on it, where the
// confirmation in front of it has no button: a touch repeated as the
// confirmation comes touches nothing there) and the confirmation's yes.
inline constexpr const char* kAgreementBox = "--board touch 188 372";
inline constexpr const char* kAgreementAccept = "--board touch 584 466";
inline constexpr const char* kConfirmationYes = "--board touch 400 428";
// The agreement at start is ready for the operator's touches: drawn in front
// once the terminal has ended its start-up, taken by the user interface from
// its first current setup update, and the terminal's state naming the
// display's working set active heard by the command router.
//
// Before its start-up has ended the terminal does not see the working set
// that the confirmation places on its home page: acknowledging the
// agreement then goes back to the layout page shown when it came, and that
// state of the terminal brings the run page over the main page. The end of
// the start-up may put the layout page in front of the agreement for a
// moment; the terminal's report of it reaches the user interface ahead of
// the touches, which come after it through the same queue.
bool TheAgreementTakesTouches();
// The agreement's accept-for-good button touched until the confirmation is
// in front: the terminal may take the first touch before it has drawn the
// button enabled.
bool AcceptTheAgreementForGood(const testsupport::TempDir& dir);
// The operator accepts the end-user agreement at start on the screen (it is
// an alarm mask, in front until then) and confirms it; true once the user
// interface has shown its main page. The terminal's state brings the
// agreement up, often before the first current setup update: taken after
// the confirmation, that update would bring the run page over the main
// page, and taken between both buttons the agreement again. So the operator
// touches only once the user interface took it (and the terminal has
// started up, see TheAgreementTakesTouches); the touches reach its queue
// behind it.
bool ConfirmTheAgreementOnTheScreen(const testsupport::TempDir& dir);
// Waits until the main page shows the field of the complete setup, which the
// current setup task publishes once its catalogue has loaded it.
bool TheMainPageShowsTheCompleteSetup();

// The device's own snapshot (Home held, then menu): in automated test mode
// the data root's xyz.bmp, else a new file of the debug folder. The one
// before goes first, so that the next is told apart.
bool TakeDeviceSnapshot(const testsupport::TempDir& dir, std::filesystem::path* snapshot);
// The device's snapshot, once a new one is complete, as Pillow reads it.
bool SnapshotScreen(const testsupport::TempDir& dir, testsupport::PaletteImage* image);
// Whether the screen equals the golden image of this folder.
bool MatchesGolden(const testsupport::PaletteImage& actual, const std::string& name);

// Takes the device's snapshots until one equals the golden image of this
// folder (the terminal draws in its own time); else fails the test and
// writes the last screen beside the build as cabshell-actual-<name>. What
// keeps the screen as it should be (a receiver's fix held) runs before each.
void ExpectSnapshotMatchesGolden(const testsupport::TempDir& dir, const std::string& name,
                                 const std::function<void()>& beforeEach = {});

struct ScreenRect {
    int left, top, right, bottom;
};
// The same with the parts of the screen that change from one second to the
// next (the message counts of a live bus) painted over in the screen: the
// golden image has them painted over too.
void ExpectSnapshotMatchesGoldenBeside(const testsupport::TempDir& dir, const std::string& name,
                                       const std::vector<ScreenRect>& changing,
                                       const std::function<void()>& beforeEach = {});

}  // namespace onscreen
