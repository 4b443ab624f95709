// Auxiliary control: inputs, assignments and learn mode.
#include "CabshellProgramFixture.hpp"

using namespace programtest;

namespace {

// aux_peer against the program: the operator opens the auxiliary screen from
// the settings page's entry (the menu key, F9 for the settings pool, the
// entry), chooses a status in its list, and OK closes the notice that comes;
// then what aux_peer's further arguments ask, and the screen at the end.
struct AuxScreenRun {
    ShellRun run;
    std::string log;
};

AuxScreenRun RunAuxPeerOnTheScreen(std::uint8_t status, const std::string& more, const std::string& golden)
{
    testsupport::TempDir dir("cabshell");
    BridgedRoot bridged;
    EXPECT_TRUE(PrepareBridgedRoot(dir, &bridged));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    EXPECT_TRUE(StartSettled(cabshell, dir)) << cabshell.Log();
    const std::filesystem::path screen = dir.Path() / "aux.bmp";
    const std::string bus = "--udp " + std::to_string(bridged.peer[0]) + " " + std::to_string(bridged.program[0]) +
                            " " + std::to_string(bridged.peer[1]) + " " + std::to_string(bridged.program[1]);
    AuxScreenRun result;
    const std::string screenArg = golden.empty() ? "" : " --screen '" + screen.string() + "'";
    // The terminal answers each test command on its console: a step that must
    // be taken waits for the answer there, and goes again while what it names
    // is not on the screen yet.
    const std::string consoleArg = " --console '" + cabshell.LogPath().string() + "'";
    result.run = RunCommand("'" + std::string(AUX_PEER_PROGRAM) +
                            "' --keys E01F --keys 01 --test 0 0 3205 1102 --test 2 " + std::to_string(status) +
                            " 3203 1159 --test 0 0 3203 1202 " + more + screenArg + consoleArg + " " + bus + " 2>&1");
    EXPECT_EQ(result.run.status, 0) << result.run.out << cabshell.Log();
    if (!golden.empty() && testsupport::PillowAvailable())
        ExpectScreenFileMatchesGolden(screen, dir, {golden});
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    result.log = cabshell.Log();
    return result;
}

const std::string kAuxUnitName = "02 5A 60 55 00 82 00 A0";

}  // namespace

// Enabling sends the preferred assignments: the input status enable to the
// unit before the first, then both assignments to the implement with the
// unit's NAME; the screen lists the implement's functions with them, and the
// side panel shows the active icon.
TEST(CabshellProgram, TheSettingsEntryOpensTheAuxiliaryScreenWhereEnablingSendsThePreferredAssignments)
{
    const AuxScreenRun r = RunAuxPeerOnTheScreen(0, "--hold-ms 2000", "aux_screen_assigned.png");
    for (const std::string& step : {std::string("Preferred Assignment: ok 22 00 FF FF FF FF FF FF"),
                                    std::string("unit received: 25 80 0C 01 FF FF FF FF"),
                                    "implement received: 24 " + kAuxUnitName + " 01 80 0C 1C 0C",
                                    "implement received: 24 " + kAuxUnitName + " 01 80 0C 1D 0C"})
        EXPECT_NE(r.run.out.find(step), std::string::npos) << step << "\n" << r.run.out << r.log;
    EXPECT_LT(r.run.out.find("unit received: 25"), r.run.out.find("implement received: 24")) << r.run.out;
}

// In both orders, the implement's Preferred Assignment while the unit's
// maintenance says initialising and ready 100 ms later, and the unit ready
// before it: the answer is no error, nothing is assigned before the unit
// says ready, and each preferred pair reaches the implement as a stored
// assignment with the unit's NAME. Implement first, the operator enabled
// before the Preferred Assignment came (the status list took the choice), so
// the pairs go with no further touch; unit first, the operator's enable after
// it sends them. Then the unit's input status reaches both functions of the
// implement that the terminal assigned its input to.
TEST(CabshellProgram, InBothOrdersThePreferredPairsAreKeptAndReachTheImplementOnceEnabled)
{
    struct Case {
        const char* what;
        const char* more;
        const char* after;
        bool enabledBefore;
    };
    const std::string answer = "Preferred Assignment: ok 22 00 FF FF FF FF FF FF";
    for (const Case& c : {Case{"implement first, enabled before it",
                               "--preferred-after-steps --taken-test 2 0 3203 1159 --unit-initialising 100 "
                               "--values 3200 --hold-ms 1500",
                               "unit maintenance ready: ok", true},
                          Case{"unit first", "--values 3200 --hold-ms 1500", answer.c_str(), false}}) {
        SCOPED_TRACE(c.what);
        const AuxScreenRun r = RunAuxPeerOnTheScreen(0, c.more, "");
        const std::string& out = r.run.out;
        const std::size_t answered = out.find(answer);
        const std::size_t after = out.find(c.after);
        ASSERT_NE(after, std::string::npos) << out << r.log;
        ASSERT_NE(answered, std::string::npos) << out << r.log;
        EXPECT_LE(answered, after) << out;
        if (c.enabledBefore) {
            EXPECT_LT(out.find("test command: ok 2 3203 1159 0x00000000"), answered)
                << "the status list took the choice before the Preferred Assignment\n"
                << out;
        }
        EXPECT_EQ(out.find("implement received: 24"), out.find("implement received: 24", after))
            << "nothing assigned before\n"
            << out;
        for (const char* function : {"1C 0C", "1D 0C"})
            EXPECT_NE(out.find("implement received: 24 " + kAuxUnitName + " 01 80 0C " + function, after),
                      std::string::npos)
                << function << "\n"
                << out << r.log;
        const std::size_t values = out.find("input values: ok 3200");
        ASSERT_NE(values, std::string::npos) << out << r.log;
        for (const char* function : {"3100", "3101"})
            for (const char* status : {"26 80 0C 80 7D FF FF 00", "26 80 0C FF FA FF FF 00"})
                EXPECT_NE(out.find(std::string("implement function ") + function + " input status: " + status, values),
                          std::string::npos)
                    << function << " " << status << "\n"
                    << out;
    }
}

// The unit's maintenance silent for 3 s: the implement hears both
// assignments taken back, not stored; once the unit is back its input is
// enabled again and the implement gets both assignments, with no touch, and
// with them the unit's input status again.
TEST(CabshellProgram, AnAuxiliaryInputUnitSilentForThreeSecondsGetsItsAssignmentsBackWithoutATouch)
{
    const AuxScreenRun r = RunAuxPeerOnTheScreen(0, "--unit-silent 3000 --values 3200 --hold-ms 1500", "");
    const std::string& out = r.run.out;
    const std::size_t silent = out.find("unit maintenance silent: ok");
    const std::size_t back = out.find("unit maintenance back: ok");
    ASSERT_NE(silent, std::string::npos) << out << r.log;
    ASSERT_NE(back, std::string::npos) << out << r.log;
    for (const char* function : {"1C 0C", "1D 0C"}) {
        const std::string assigned = "implement received: 24 " + kAuxUnitName + " 01 80 0C " + function;
        EXPECT_LT(out.find(assigned), silent) << function << "\n" << out;
        const std::size_t removed = out.find(std::string(" 9F FF FF ") + function, silent);
        EXPECT_LT(removed, back) << function << " taken back while silent\n" << out << r.log;
        EXPECT_NE(out.find(assigned, back), std::string::npos) << function << " again once back\n" << out << r.log;
    }
    EXPECT_NE(out.find("unit received: 25 80 0C 01", back), std::string::npos) << out;
    for (const char* function : {"3100", "3101"})
        EXPECT_NE(out.find(std::string("implement function ") + function + " input status: 26 80 0C FF FA", back),
                  std::string::npos)
            << function << " hears the unit once back\n"
            << out;
}

// An implement that never answers gets the assignment three times, 2 s
// apart, and the popup that it was not acknowledged shows after 6 s.
TEST(CabshellProgram, AnAuxiliaryAssignmentNeverAnsweredShowsItsPopupAfterSixSeconds)
{
    const AuxScreenRun r = RunAuxPeerOnTheScreen(0, "--silent --hold-ms 7000", "aux_assignment_not_acknowledged.png");
    const std::string first = "implement received: 24 " + kAuxUnitName + " 01 80 0C 1C 0C";
    std::size_t tries = 0;
    for (std::size_t at = r.run.out.find(first); at != std::string::npos; at = r.run.out.find(first, at + 1))
        ++tries;
    EXPECT_EQ(tries, 3u) << r.run.out;
}

// The unit whose maintenance stops is lost with its popup.
TEST(CabshellProgram, AnAuxiliaryInputUnitWhoseMaintenanceStopsShowsItsPopup)
{
    const AuxScreenRun r = RunAuxPeerOnTheScreen(1, "--stop-maintenance --hold-ms 1500", "aux_input_unit_lost.png");
    EXPECT_NE(r.run.out.find("unit maintenance stopped: ok"), std::string::npos) << r.run.out;
}

// Learn mode chosen in the status list sets the learn bit of the VT status
// (0x40 of its busy codes) while the unit's input is operated.
TEST(CabshellProgram, LearnModeSetsTheStatusLearnBit)
{
    const AuxScreenRun r = RunAuxPeerOnTheScreen(2, "--activate 3200 --hold-ms 1000", "");
    EXPECT_NE(r.run.out.find("VT status busy codes: 40"), std::string::npos) << r.run.out;
    EXPECT_NE(r.run.out.find("input activated: ok 3200"), std::string::npos) << r.run.out;
}

// On the focus row the operator chooses the unit in the row's unit list and
// then its other input: the implement hears the un-assignment of the
// function, then the new assignment; item 0 of the unit list then removes it.
TEST(CabshellProgram, ChoosingAnotherInputOnTheFocusRowReassignsItsFunction)
{
    const AuxScreenRun r = RunAuxPeerOnTheScreen(
        0, "--taken-test 2 1 3203 1291 --taken-test 2 1 3203 1122 --taken-test 2 0 3203 1291 --hold-ms 1000", "");
    const std::string removal = "implement received: 24 FF FF FF FF FF FF FF FF 1F FF FF 1C 0C";
    const std::string other = "implement received: 24 " + kAuxUnitName + " 01 82 0C 1C 0C";
    const std::size_t first = r.run.out.find(removal);
    const std::size_t assigned = r.run.out.find(other);
    ASSERT_NE(first, std::string::npos) << r.run.out << r.log;
    ASSERT_NE(assigned, std::string::npos) << r.run.out << r.log;
    EXPECT_LT(first, assigned) << r.run.out;
    EXPECT_NE(r.run.out.find(removal, assigned), std::string::npos) << "item 0 removes it again\n" << r.run.out;
}

// The filter "unassigned" leaves only the function without an assignment
// (3102): one row, the cursor on it.
TEST(CabshellProgram, TheUnassignedFilterLeavesOnlyTheFunctionWithoutAnAssignment)
{
    const AuxScreenRun r =
        RunAuxPeerOnTheScreen(0, "--taken-test 2 3 3203 1102 --hold-ms 1000", "aux_screen_unassigned.png");
    EXPECT_NE(r.run.out.find("implement received: 24 " + kAuxUnitName + " 01 80 0C 1D 0C"), std::string::npos)
        << r.run.out;
}

// In learn mode the unit's other input, operated, is queued for the
// function of the focus row (3100); enabling again sends it to the
// implement, and nothing was sent for it before.
TEST(CabshellProgram, AnInputOperatedInLearnModeIsAssignedToTheFocusRowsFunction)
{
    const AuxScreenRun r = RunAuxPeerOnTheScreen(
        2, "--activate 3202 --taken-test 2 0 3203 1159 --test 0 0 3203 1202 --hold-ms 1000", "");
    const std::string learned = "implement received: 24 " + kAuxUnitName + " 01 82 0C 1C 0C";
    const std::size_t activated = r.run.out.find("input activated: ok 3202");
    const std::size_t learnBit = r.run.out.find("VT status busy codes: 40");
    ASSERT_NE(activated, std::string::npos) << r.run.out;
    ASSERT_NE(learnBit, std::string::npos) << r.run.out;
    EXPECT_LT(learnBit, activated) << r.run.out;
    EXPECT_EQ(r.run.out.find(learned), r.run.out.rfind(learned)) << "sent once\n" << r.run.out;
    EXPECT_GT(r.run.out.find(learned), activated) << r.run.out << r.log;
}

// With the single-assignment input preferred for both functions, the
// locked function (3101) conflicts with the first: on its row, the focus
// row once scrolled to, the lock icon, the conflict marker and its group
// number show, and the row offers no unit list (the plain form).
TEST(CabshellProgram, TheLockedFunctionsRowShowsTheLockIconAndOffersNoUnitList)
{
    const AuxScreenRun r = RunAuxPeerOnTheScreen(
        0, "--single-input --taken-test 0 0 3203 1038 --hold-ms 1000", "aux_screen_locked_row.png");
    // Only the conflict's origin (3100) is assigned.
    EXPECT_NE(r.run.out.find("implement received: 24 " + kAuxUnitName + " 01 80 0C 1C 0C"), std::string::npos)
        << r.run.out;
    EXPECT_EQ(r.run.out.find("implement received: 24 " + kAuxUnitName + " 01 80 0C 1D 0C"), std::string::npos)
        << r.run.out;
}
