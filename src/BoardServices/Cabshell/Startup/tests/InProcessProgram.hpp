#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "TestSupport/ImplementPeers/IsoSprayerPeer.hpp"
#include "TestSupport/ScriptedTaskControllerClient.hpp"

class BDC_TaskBaseInterface;
class BDC_SetupRoot;
#include "OSWrapper/DebugPrint.hpp"
#include "TestSupport/SystemManagerHarness.hpp"
#include "TimerService/SteppedClock.hpp"

#include "IPC/SyncComponent.hpp"
#include "SystemState/PowerManagement.hpp"
#include "TestSupport/TempDir.hpp"

class CabshellPlatform;

// The program's platform services and its real system state, system manager
// and application tasks in this process, on a hand-stepped clock and a data
// root of the test's with the shipped unit and representation catalogues. The system manager
// is spawned by the test; the end quits it as the window close does when it
// still runs and takes everything down in order.
class InProcessProgram {
public:
    InProcessProgram(const std::filesystem::path& root, IPowerManager& power);
    ~InProcessProgram();
    InProcessProgram(const InProcessProgram&) = delete;
    InProcessProgram& operator=(const InProcessProgram&) = delete;

    // False when the board or a service could not start (reported).
    bool Ready() const { return m_ready; }
    // Steps the clock 20 ms (or stepMs) at a time (real tasks take real time for what
    // they do: each step waits for those the system manager waits for) until
    // done, or until limitMs of stepped time; done's last answer.
    bool DriveUntil(const std::function<bool()>& done, std::uint32_t limitMs, std::uint32_t stepMs = 20);
    // Quits as the window close does (QuitAsTheWindowCloses) and steps the
    // clock until the system manager has stopped; false when it still runs.
    bool QuitAndDriveToTheEnd();
    // The program's clock, for simulated devices that keep time with it.
    std::uint32_t NowMs() { return m_clock.NowMs(); }
    std::string Output() const;
    CabshellPlatform& Platform();

private:
    mutable std::mutex m_outputLock;
    std::string m_output;
    DebugOutputSink m_previousSink;
    SteppedClock m_clock{1000};
    testsupport::SysMgrTaskPacer m_pacer;
    std::uint64_t m_servicesTasks = 0; // the services' own tasks, spawned before the system manager
    bool m_ready = false;
};

// For a program whose suspend, power-off and reboot do nothing: the board's
// simulated ignition stands in for them.
class NoPower final : public IPowerManager {
public:
    void Suspend() override {}
    void PowerOff() override {}
    void Reboot() override {}
};

// For a program that sleeps on the board's simulated suspend until the
// ignition wakes it.
class BoardPower final : public IPowerManager {
public:
    void Suspend() override;
    void PowerOff() override {}
    void Reboot() override {}
};

// The quit as the program's window close sends it: the application's sleep
// request first, so that the terminal tells its clients the power is going
// and each reports its stop in turn, then the quit. A bare quit leaves the
// terminal's clients running until the system manager's stop waits run out.
void QuitAsTheWindowCloses();

// Key off: the program suspends once the apps data are unloaded and every
// task's settings saved.
void KeyOff(InProcessProgram& program);
// Key on, with the card's versioned application folder in place again.
void KeyOn(InProcessProgram& program);

// The data root with the shipped content, as a new display has it.
void InstallShippedContent(const testsupport::TempDir& root);
void InstallShippedContent(const std::filesystem::path& root);
// Spawns the system manager and drives until the apps data are loaded and
// the component runs.
void BootUntilRunning(InProcessProgram& program, CompMask_T component);
// One selection of the setup pages, sent to the current setup task as they
// send it: the client, farm and field (kind 1), a machine's type, model and
// name (2) or the first implement's (3).
void SelectInCurrentSetup(std::uint32_t kind, const BDC_ERID& a, const BDC_ERID& b, const BDC_ERID& c);
// What the setup pages would have made: a client with a farm and its fields.
struct SetupFarm {
    BDC_ERID client;
    BDC_ERID farm;
    std::vector<BDC_ERID> fields;
};
SetupFarm NewSetupFarm(std::initializer_list<const char*> fields);
// A machine of the first shipped machine type and an implement of the first
// shipped implement type, which the machine type is made to allow.
struct SetupEquipment {
    BDC_ERID machineType;
    BDC_ERID machine;
    BDC_ERID implementType;
    BDC_ERID implement;
};
// With an implement type's name, the implement is of that shipped type instead.
SetupEquipment NewSetupEquipment(const char* machine, const char* implement, const std::string& implementType = {});
// Field n of the farm selected as the setup pages select it.
void SelectFieldInCurrentSetup(const SetupFarm& farm, std::size_t n = 0);
// The setup of the machine's link to its implement, sent to the current
// setup task as the machine page sends it: a member of the connection type's
// domain.
void SelectConnectionTypeInCurrentSetup(std::uint32_t member);
// The data root as the program leaves it once an operator has completed the
// setup: the client "Hansen", its farm "Home" and field "North 40", a
// machine "Tractor" of the first shipped machine type on a drawbar and an
// implement "Boom" of the first shipped implement type, all chosen in the
// current setup; the recording source stays the manual switch a new display
// starts with. Made by the program's own tasks, run on the root until the
// current setup task publishes it all, then stopped as the window close
// stops them, which stores it. They run in a fresh start of this test
// program: a process makes the program's catalogues and managers once, and
// the test's own program comes after. With an implement type's name, "Boom"
// is of that shipped implement type instead of the first.
void PrepareCompleteSetup(const std::filesystem::path& root, const std::string& implementType = {});
// A boundary page's command, sent to the recording task as the page sends
// it; the recording request (command 11) in particular.
void SendBoundaryPageCommand(const void* command, std::size_t size);
template <typename Command> void SendBoundaryPageCommand(const Command& command)
{
    SendBoundaryPageCommand(&command, sizeof command);
}
void SendBoundaryRecordingRequest(std::uint32_t request);
// The boundary pages' choice before an exterior is driven: the receiver's
// own position without offset, and an exterior boundary.
void ChooseAnExteriorAtTheReceiver();
// The task selected as the documentation pages select it.
void SelectTaskInCurrentSetup(const BDC_ERID& task);
// One operation of a kind (the member of the operation type, 5070 to 5073)
// in a task of the setup data, whose lock the caller holds.
void AddOperation(BDC_TaskBaseInterface& task, std::uint32_t kind, std::int32_t group, std::int32_t id);
// A tank mix of the setup data and a task whose one application (group 1,
// id 1) sprays it at 100 l/ac: water (95) as its carrier, glyphosate (2) and
// dicamba (3), both herbicides. The caller holds the setup data's lock.
struct BurndownSpray {
    BDC_ERID task, herbicides, glyphosate, dicamba, water, mix;
};
void NewBurndownSpray(BDC_SetupRoot& setup, BurndownSpray& made);

// A queue of the test's registered at a task for a type of its common data
// (or of its simple data). A task serves its consumers until they leave
// before it ends: the consumer leaves when told, before the program is
// stopped, or else at its own end.
class ProgramConsumer {
public:
    ProgramConsumer(std::uint32_t depth, std::uint32_t width);
    ~ProgramConsumer();
    ProgramConsumer(const ProgramConsumer&) = delete;
    ProgramConsumer& operator=(const ProgramConsumer&) = delete;

    bool Subscribe(const char* producer, std::uint32_t type, bool simpleData = false);
    void Unsubscribe();
    std::uint32_t Queue() const { return m_queue; }

private:
    bool Send(std::uint32_t what) const;

    std::uint32_t m_queue;
    std::uint32_t m_producer = 0;
    std::uint32_t m_type = 0;
    bool m_simpleData = false;
    bool m_subscribed = false;
};

// Waits (in real time, up to bound) until the named queues are empty: a
// step of the clock that waits for the tasks to take what it brought keeps
// the clock from running ahead of them on a busy machine.
bool WaitForQueuesToEmpty(std::initializer_list<const char*> queues, std::chrono::milliseconds bound);
// An empty queue says only that its task took the last message, which may
// still be under way; a task answers a question of its state only once it has
// handled what came before it. True once the named task answered on the
// given queue (up to bound); the second form asks through a queue of its own,
// for a question asked now and then (queue ids are never handed out twice).
bool TaskAnswered(const char* queueName, std::uint32_t answerQueue, std::chrono::milliseconds bound);
bool TaskHandledAll(const char* queueName, std::chrono::milliseconds bound);

// What Python's sqlite3 reads from a database file for the query: one line
// per row, or its error.
std::string QueryDatabase(const std::filesystem::path& database, const std::string& sql);
// The program's task data database under the data root.
inline std::filesystem::path TaskDataDatabaseFile(const std::filesystem::path& root)
{
    return root / "NAND Flash/sys/DATA/ISOTaskDataDatabase/ISO_TaskData_Database_1_0.db";
}

// Reading a debug history stops it for the time of the read: whatever a task
// logs meanwhile is lost, and a wait that read a history at every step would
// lose the very line it waits for. These waits ask seen (which reads the
// histories) only once the given queues have stayed empty for a second of the
// clock, when their tasks have nothing left to log.
bool DriveUntilLogged(InProcessProgram& program, std::initializer_list<const char*> queues,
                      const std::function<bool()>& seen, std::uint32_t limitMs);
// The same beside a program that runs on the wall clock: seen is asked (up to
// bound) only once the given queues have stood empty for half a second.
bool WaitUntilLogged(std::initializer_list<const char*> queues, const std::function<bool()>& seen,
                     std::chrono::milliseconds bound);

// The data root as the program leaves it after an operator chose a task and
// a note for documentation: a task data database holding the one task, and
// "CD_ISODOC.BIN" naming it with the note. The task's id, 0 when either could
// not be written.
std::int32_t PrepareDocumentedTask(const std::filesystem::path& root, const std::string& designator,
                                   const std::string& note);
// The task "CD_ISODOC.BIN" names, -1 when it cannot be read.
std::int32_t DocumentedTaskInContext(const std::filesystem::path& root);
// As QueryDatabase, but taking no lock on the file: the program's own write
// fails at once ("database is locked") while a reader holds one, so a test
// that looks again and again while the program runs looks this way. A look
// during a write may find nothing or an error, and is taken again.
std::string PeekAtDatabase(const std::filesystem::path& database, const std::string& sql);
// What Python's sqlite3 finds documented of the task of the designator: per
// time log of Type 4, its data log values of DDIs 116, 119 and 80 as one row
// "(area, time, volume)"; peeking, without a lock, while the program runs.
std::string DocumentedTotals(const std::filesystem::path& database, const std::string& designator, bool peek = false);
// Checks what Python's sqlite3 finds of an ISO implement documented in the
// task of the designator: its device with the working set of its NAME (as
// sent in its address claim, byte 0 first), the task's status 2, a device
// allocation of that device with its allocation stamp, and a comment
// allocation of the note.
void ExpectTheImplementDocumented(const std::filesystem::path& database, const std::string& designator,
                                  const std::uint8_t (&name)[8], const std::string& note);

// An ISO sprayer on the program's implement bus that keeps time with its
// stepped clock: each step brings its task message when due and its tick,
// and the clock waits for the tasks that serve it to take what a step
// brought.
class SteppedIsoSprayer {
public:
    SteppedIsoSprayer(InProcessProgram& program, testsupport::IsoSprayerPeer::Options options);
    // Connects it, the clock driven beside; the failed step's text when
    // false.
    bool Connect(std::string* failure);
    bool Drive(const std::function<bool()>& done, std::uint32_t limitMs);
    // Its task messages and ticks end: the task controller lets it go.
    void FallSilent() { m_connected = false; }
    testsupport::ScriptedTaskControllerClient& Client() { return m_client; }
    testsupport::IsoSprayerPeer& Sprayer() { return m_sprayer; }

private:
    static testsupport::ScriptedTaskControllerClient::Config Config();

    InProcessProgram& m_program;
    testsupport::ScriptedTaskControllerClient m_client;
    testsupport::IsoSprayerPeer m_sprayer;
    std::uint32_t m_lastTask = 0;
    std::atomic<bool> m_connected{false};
};
