#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DebugHistory/DebugHistory.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "TestSupport/HistoryEnvironment.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/ThreadState.hpp"
#include "VTAuxControl/VTAuxControls.hpp"
#include "VTObjects/VTAuxObjects.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTPoolWriter/VTPoolWriterGraphics.hpp"
#include "VTAuxFakeHost.hpp"

namespace {

const auto* const g_histories = ::testing::AddGlobalTestEnvironment(new testsupport::HistoryEnvironment);
// The task table, for the sending task one test starts.
const auto* const g_platform = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);

namespace pw = vtpoolwriter;
using auxcontrol_test::Bytes;
using auxcontrol_test::FakeHost;
using auxcontrol_test::Name;
using auxcontrol_test::Sent;

constexpr std::uint16_t kImplement = 40;
constexpr std::uint16_t kOtherImplement = 41;
constexpr std::uint16_t kUnit = 50;
constexpr std::uint16_t kFunction = 1;
constexpr std::uint16_t kLockedFunction = 2;
constexpr std::uint16_t kThirdFunction = 3;
constexpr std::uint16_t kInput = 7;
constexpr std::uint16_t kSecondInput = 8;
constexpr std::uint8_t kLocked = 0x40;
// A joystick's NAME, least significant byte first.
const Name kUnitName = {0x11, 0x22, 0x20, 0x01, 0x00, 0x1D, 0x00, 0xA0};

std::uint32_t Key(std::uint16_t pool, std::uint16_t id) { return (std::uint32_t{pool} << 16) | id; }

class AuxControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VTAuxControlLog().Clear();
        VTAuxControlAssignmentMapLog().Clear();
        host.names[kUnit] = kUnitName;
        host.unitStatus[kUnit] = 1;
        controls = std::make_unique<VTAuxControls>(host);
        const Bytes screen = pw::Join({pw::WorkingSet(0).ActiveMask(257), pw::DataMask(257)});
        ASSERT_EQ(controls->ParseObjects(screen.data(), static_cast<std::uint32_t>(screen.size())), 0u);
        controls->Initialize();
        AddObjects();
    }

    void AddObjects()
    {
        Function(kImplement, kFunction);
        Function(kImplement, kLockedFunction, kLocked);
        Function(kImplement, kThirdFunction);
        Input(kUnit, kInput);
        Input(kUnit, kSecondInput);
    }
    VTObjectPool& Pool(std::uint16_t poolId)
    {
        auto& pool = host.pools[poolId];
        if (!pool)
            pool = std::make_unique<VTObjectPool>(poolId);
        return *pool;
    }
    VTObject& Object(std::uint16_t poolId, std::uint16_t id, std::uint8_t type, std::uint8_t attributes)
    {
        VTObject* object = Pool(poolId).FindObject(id);
        if (object == nullptr) {
            const Bytes record = pw::AuxObject(id, type, 0, attributes | 1, {{0xFFFF, 0, 0}});
            EXPECT_EQ(Pool(poolId).ParseObjects(record.data(), static_cast<std::uint32_t>(record.size())), 0u);
            object = Pool(poolId).FindObject(id);
        }
        return *object;
    }
    void Function(std::uint16_t poolId, std::uint16_t id, std::uint8_t attributes = 0)
    {
        controls->AddAuxFunction(Object(poolId, id, VT_TYPE_AUX_FUNCTION2, attributes));
    }
    void Input(std::uint16_t poolId, std::uint16_t id)
    {
        controls->AddAuxInput(Object(poolId, id, VT_TYPE_AUX_INPUT2, 0));
    }

    void Receive(std::uint16_t source, const Bytes& bytes)
    {
        VTSmallMessage message;
        ASSERT_TRUE(message.SetMessageLength(static_cast<std::uint32_t>(bytes.size())));
        std::memcpy(message.GetBuffer(), bytes.data(), bytes.size());
        message.SetSource(source);
        controls->HandleMessage(message);
    }
    void At(std::uint32_t now)
    {
        host.now = now;
        controls->PollSender(now);
    }
    // Queues the input for the function and sends what is queued, as the
    // operator's choice on the screen does.
    void Assign(std::uint16_t function, std::uint16_t input)
    {
        controls->WithTable([&](VTAuxControlTable& table) { return table.QueueInput(Key(kImplement, function), Key(kUnit, input)); });
        controls->SendQueuedAssignments();
    }
    void Unassign(std::uint16_t function)
    {
        controls->WithTable([&](VTAuxControlTable& table) {
            table.GetAssignment(Key(kImplement, function))->SetQueuedInputKey(VTAuxControlAssignment::kRemoval);
            return 0;
        });
        controls->WithTable([&](VTAuxControlTable&) { return 0; });
        controls->SendQueuedAssignments();
    }
    std::uint32_t Assigned(std::uint16_t function)
    {
        return controls->WithTable(
            [&](VTAuxControlTable& table) { return table.GetAssignment(Key(kImplement, function))->GetAssignedInputKey(); });
    }
    std::uint32_t Queued(std::uint16_t function)
    {
        return controls->WithTable(
            [&](VTAuxControlTable& table) { return table.GetAssignment(Key(kImplement, function))->GetQueuedInputKey(); });
    }
    static Bytes StatusEnableResponse(std::uint16_t input, std::uint8_t status, std::uint8_t error = 0)
    {
        return {0x25, static_cast<std::uint8_t>(input), static_cast<std::uint8_t>(input >> 8), status, error, 0xFF, 0xFF,
                0xFF};
    }
    static Bytes AssignmentResponse(std::uint16_t function, std::uint8_t error = 0)
    {
        return {0x24, static_cast<std::uint8_t>(function), static_cast<std::uint8_t>(function >> 8), error, 0xFF, 0xFF,
                0xFF, 0xFF};
    }
    // Runs an assignment to its end with answering peers.
    void AssignAnswered(std::uint16_t function, std::uint16_t input)
    {
        Assign(function, input);
        At(host.now);
        if (!host.sent.empty() && host.sent.back().bytes[0] == 0x25)
            Receive(kUnit, StatusEnableResponse(input, 1));
        At(host.now);
        Receive(kImplement, AssignmentResponse(function));
        At(host.now);
    }
    static std::string Log() { return testsupport::HistoryText(VTAuxControlLog()); }

    FakeHost host;
    std::unique_ptr<VTAuxControls> controls;
};

// ISO 11783-6 Auxiliary Assignment type 2 command: the input unit's NAME
// (all 0xFF to un-assign), then the type byte: bits 0-4 the function type
// (0x1F un-assigns), bit 7 the preferred assignment flag, 0 = "store as
// preferred assignment", 1 = "do not store"; then the input object id
// (0xFFFF to un-assign) and the function object id. The operator's choices
// are stored; what the terminal takes back on its own is not.
TEST_F(AuxControlsTest, AssignmentAndRemovalCommandsCarryTheStandardsStoreFlag)
{
    const Bytes name(kUnitName.begin(), kUnitName.end());
    const Bytes none(8, 0xFF);
    struct Case {
        const char* what;
        std::function<void()> act;
        Bytes nameBytes;
        std::uint8_t typeByte;
        std::uint16_t inputId;
        bool unitThere = true;  // the unit hears its input's status switched off
    };
    const auto unitSilent = [&] {
        host.maintenance[kUnit] = host.now;
        host.now += 400;
        EXPECT_TRUE(controls->HasAuxInputDeviceTimedOut());
    };
    const std::vector<Case> cases = {
        {"the operator's assignment", [&] { Assign(kFunction, kInput); }, name, 0x01, kInput},
        {"the operator's un-assignment", [&] { Unassign(kFunction); }, none, 0x1F, 0xFFFF},
        {"disabling takes it back", [&] { controls->ApplyStatusChoice(VTAuxControls::kDisabled); }, none, 0x9F, 0xFFFF},
        {"the unit's time-out takes it back", unitSilent, none, 0x9F, 0xFFFF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.inputId == 0xFFFF && Assigned(kFunction) == 0)
            AssignAnswered(kFunction, kInput);
        host.sent.clear();
        c.act();
        At(host.now);
        if (!host.sent.empty() && host.sent.back().bytes[0] == 0x25) {
            Receive(kUnit, StatusEnableResponse(kInput, 1));
            At(host.now);
        }
        const std::vector<Sent> commands = host.SentWith(0x24);
        ASSERT_EQ(commands.size(), 1u) << Log();
        EXPECT_EQ(commands[0].pool, kImplement);
        Bytes expected = {0x24};
        expected.insert(expected.end(), c.nameBytes.begin(), c.nameBytes.end());
        expected.insert(expected.end(), {c.typeByte, static_cast<std::uint8_t>(c.inputId),
                                         static_cast<std::uint8_t>(c.inputId >> 8), kFunction, 0x00});
        EXPECT_EQ(commands[0].bytes, expected);
        Receive(kImplement, AssignmentResponse(kFunction));
        At(host.now);
        if (c.inputId == 0xFFFF && !c.unitThere) {
            EXPECT_EQ(host.sent.back().bytes[0], 0x24) << "nothing to the unit that is gone";
            EXPECT_EQ(Assigned(kFunction), 0u);
        } else if (c.inputId == 0xFFFF) {
            ASSERT_EQ(host.sent.back().bytes[0], 0x25) << "the input's last assignment went";
            Receive(kUnit, StatusEnableResponse(kInput, 0));
            At(host.now);
            EXPECT_EQ(Assigned(kFunction), 0u);
        } else {
            EXPECT_EQ(Assigned(kFunction), Key(kUnit, kInput));
        }
    }
}

TEST_F(AuxControlsTest, AnImplementThatNeverAnswersGetsThreeTriesThenPopupAndTheRowIsUnassigned)
{
    AssignAnswered(kThirdFunction, kSecondInput);  // the input has an assignment: no status enable
    host.sent.clear();
    host.own.clear();
    Assign(kFunction, kSecondInput);
    const std::uint32_t start = host.now;
    for (std::uint32_t t = start; t <= start + 9000; t += 100)
        At(t);
    const std::vector<Sent> tries = host.SentWith(0x24);
    ASSERT_EQ(tries.size(), 3u);
    EXPECT_EQ(tries[1].at - tries[0].at, 2000u);
    EXPECT_EQ(tries[2].at - tries[1].at, 2000u);
    EXPECT_EQ(host.Masks(), std::vector<std::uint16_t>{1219});
    EXPECT_EQ(Assigned(kFunction), 0u);
    EXPECT_EQ(Queued(kFunction), 0u);
    EXPECT_FALSE(controls->IsSenderBusy());
}

// A failed exchange takes the assignment back and refreshes what shows it
// outside the pool's own screen: the regions' indicator and the designators
// of the function's pool. Refused in the implement's answer, on the
// terminal's message path, that is at once; never answered, on the sending
// task, which holds none of the terminal's locks, only once the terminal
// runs the screen work the task posted.
TEST_F(AuxControlsTest, AFailedExchangeRefreshesTheIndicatorAndDesignatorsOnTheTerminalsPath)
{
    struct Case {
        const char* what;
        bool refused;
    };
    const std::vector<std::pair<std::uint16_t, std::uint16_t>> designators = {{kImplement, kFunction}};
    AssignAnswered(kThirdFunction, kSecondInput);  // the input has an assignment: no status enable
    for (const Case& c : {Case{"refused by the implement", true}, Case{"never answered", false}}) {
        SCOPED_TRACE(c.what);
        Assign(kFunction, kSecondInput);
        At(host.now);
        ASSERT_TRUE(controls->IsSenderBusy());
        host.screenWork = 0;
        host.indicatorRefreshes = 0;
        host.designatorRefreshes.clear();
        if (c.refused) {
            Receive(kImplement, AssignmentResponse(kFunction, 1));
            At(host.now);
        } else {
            const std::uint32_t start = host.now;
            for (std::uint32_t t = start; t <= start + 6000; t += 100)
                At(t);
        }
        ASSERT_FALSE(controls->IsSenderBusy());
        EXPECT_EQ(Assigned(kFunction), 0u);
        EXPECT_EQ(Queued(kFunction), 0u);
        EXPECT_EQ(host.indicatorRefreshes, c.refused ? 1 : 0);
        EXPECT_EQ(host.designatorRefreshes.size(), c.refused ? 1u : 0u);
        if (!c.refused) {
            EXPECT_GT(host.screenWork, 0);
        }
        controls->ApplyScreenWork();
        EXPECT_EQ(host.indicatorRefreshes, 1);
        EXPECT_EQ(host.designatorRefreshes, designators);
    }
}

TEST_F(AuxControlsTest, StatusEnableGoesBeforeAnInputsFirstAssignmentAndDisableAfterItsLast)
{
    AssignAnswered(kFunction, kInput);
    AssignAnswered(kThirdFunction, kInput);
    ASSERT_EQ(host.sent.size(), 3u);
    EXPECT_EQ(host.sent[0].pool, kUnit);
    EXPECT_EQ(host.sent[0].bytes, (Bytes{0x25, kInput, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(host.sent[1].bytes[0], 0x24);
    EXPECT_EQ(host.sent[2].bytes[0], 0x24) << "the second assignment of the input sends no status enable";

    host.sent.clear();
    for (std::uint16_t function : {kFunction, kThirdFunction}) {
        Unassign(function);
        At(host.now);
        Receive(kImplement, AssignmentResponse(function));
        At(host.now);
        if (!host.sent.empty() && host.sent.back().bytes[0] == 0x25)
            Receive(kUnit, StatusEnableResponse(kInput, 0));
        At(host.now);
    }
    ASSERT_EQ(host.sent.size(), 3u);
    EXPECT_EQ(host.sent[0].bytes[0], 0x24);
    EXPECT_EQ(host.sent[1].bytes[0], 0x24);
    EXPECT_EQ(host.sent[2].pool, kUnit);
    EXPECT_EQ(host.sent[2].bytes, (Bytes{0x25, kInput, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_FALSE(controls->IsSenderBusy());
}

TEST_F(AuxControlsTest, AnAssignmentResponseFromAnotherNodeDoesNotEndTheWait)
{
    Function(kOtherImplement, kFunction);
    AssignAnswered(kThirdFunction, kInput);
    host.sent.clear();
    Assign(kFunction, kInput);
    At(host.now);
    Receive(kOtherImplement, AssignmentResponse(kFunction));
    Receive(kUnit, AssignmentResponse(kFunction));
    At(host.now + 1);
    EXPECT_TRUE(controls->IsSenderBusy());
    EXPECT_NE(Log().find("Got random response..."), std::string::npos);
    At(host.now + 2000);
    EXPECT_EQ(host.SentWith(0x24).size(), 2u) << "the command is tried again";
    Receive(kImplement, AssignmentResponse(kFunction));
    At(host.now);
    EXPECT_FALSE(controls->IsSenderBusy());
    EXPECT_EQ(Assigned(kFunction), Key(kUnit, kInput));
}

TEST_F(AuxControlsTest, SleepingDuringAnExchangeSkipsTheTriesWithoutPopupAndFreesTheSender)
{
    AssignAnswered(kThirdFunction, kSecondInput);
    host.sent.clear();
    host.own.clear();
    Assign(kFunction, kSecondInput);
    At(host.now);
    ASSERT_EQ(host.SentWith(0x24).size(), 1u);
    controls->OnSleepStateChange(true);
    const std::uint32_t start = host.now;
    for (std::uint32_t t = start; t <= start + 8000; t += 500)
        At(t);
    EXPECT_EQ(host.SentWith(0x24).size(), 1u);
    EXPECT_EQ(host.Masks(), std::vector<std::uint16_t>{257}) << "no failure popup";
    EXPECT_FALSE(controls->IsSenderBusy());

    controls->OnSleepStateChange(false);
    AddObjects();
    host.sent.clear();
    AssignAnswered(kFunction, kInput);
    EXPECT_EQ(host.sent.size(), 2u);
    EXPECT_EQ(Assigned(kFunction), Key(kUnit, kInput));
}

TEST_F(AuxControlsTest, AFunctionOfATimedOutPoolIsNotQueuedAndTheQueueStaysUsable)
{
    Function(kOtherImplement, kFunction);
    controls->WithTable([&](VTAuxControlTable& table) {
        return table.QueueInput(Key(kOtherImplement, kFunction), Key(kUnit, kInput));
    });
    Pool(kOtherImplement).SetTimedOut(true);
    controls->SendQueuedAssignments();
    At(0);
    EXPECT_TRUE(host.sent.empty());
    EXPECT_NE(Log().find("Aux function object pool has timed out"), std::string::npos);

    AssignAnswered(kFunction, kInput);
    EXPECT_EQ(Assigned(kFunction), Key(kUnit, kInput));
}

TEST_F(AuxControlsTest, MessagesShorterThanTheirBytesAreIgnored)
{
    AssignAnswered(kThirdFunction, kSecondInput);
    Assign(kFunction, kSecondInput);
    At(host.now);
    host.sent.clear();
    for (const Bytes& shortMessage : {Bytes{0x22}, Bytes{0x24, kFunction, 0x00}, Bytes{0x25, kInput, 0, 1},
                                      Bytes{0x26, kInput, 0, 0, 0, 0, 0}}) {
        Receive(kImplement, shortMessage);
        Receive(kUnit, shortMessage);
    }
    At(host.now + 1);
    EXPECT_TRUE(host.sent.empty());
    EXPECT_TRUE(controls->IsSenderBusy());
    EXPECT_NE(Log().find("too short"), std::string::npos);
}

// An empty command with 200 bytes of padding is refused with "any other
// error" and changes nothing; padded to one frame it is the empty command.
TEST_F(AuxControlsTest, PreferredAssignmentPaddedPastAFrameIsRefused)
{
    Bytes padded = {0x22, 0x00};
    padded.insert(padded.end(), 200, 0xFF);
    VTLargeMessage message;
    ASSERT_TRUE(message.SetMessageLength(static_cast<std::uint32_t>(padded.size())));
    std::memcpy(message.GetBuffer(), padded.data(), padded.size());
    message.SetSource(kImplement);
    controls->HandleMessage(message);
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0].bytes, (Bytes{0x22, 0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

// --- Availability ---

TEST_F(AuxControlsTest, TwoInstanceZeroTerminalsShowTheNoticeOnceAddNothingAndAnswerNothing)
{
    host.terminals = 2;
    controls->Activate(15);
    controls->Activate(7);
    controls->CheckAvailability();
    const std::vector<std::uint16_t> masks = host.Masks();
    EXPECT_EQ(std::count(masks.begin(), masks.end(), std::uint16_t{1216}), 1);
    EXPECT_FALSE(controls->IsTaskRunning());

    Function(kImplement, 9);
    EXPECT_EQ(controls->WithTable([](VTAuxControlTable& table) { return table.GetAuxFunction(Key(kImplement, 9)); }),
              nullptr);
    Receive(kImplement, {0x22, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_TRUE(host.sent.empty());
}

// A terminal stopped and started again begins as a new one, whatever the
// last run knew of the other terminals: alone on the bus now, the
// implement functions registered before its first activation stay in the
// table; still not alone, it shows the notice again.
TEST_F(AuxControlsTest, AfterARestartTheAvailabilityIsJudgedAfresh)
{
    const auto restart = [&](std::uint32_t terminals) {
        host.terminals = 2;
        controls->Activate(15);
        controls->Terminate();
        host.terminals = terminals;
        host.own.clear();
        controls->Initialize();
        AddObjects();
        controls->Activate(15);
    };

    restart(1);
    EXPECT_NE(
        controls->WithTable([](VTAuxControlTable& table) { return table.GetAuxFunction(Key(kImplement, kFunction)); }),
        nullptr);
    EXPECT_TRUE(controls->IsTaskRunning());
    controls->Terminate();

    restart(2);
    const std::vector<std::uint16_t> masks = host.Masks();
    EXPECT_EQ(std::count(masks.begin(), masks.end(), std::uint16_t{1216}), 1);
}

// The sending task waits without limit while nothing is queued: the
// terminal's tick (five a second: the timer, the availability and the input
// units' time-outs) does not wake it; work queued later still reaches the
// implement.
TEST_F(AuxControlsTest, TheIdleSendingTaskSleepsThroughTheTerminalsTicks)
{
    controls->Activate(15);
    ASSERT_TRUE(controls->IsTaskRunning()) << Log();
    pid_t task = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        if (testsupport::ReadFileBytes(entry.path() / "comm") == "VTAuxCtl\n")
            task = static_cast<pid_t>(std::stol(entry.path().filename().string()));
    ASSERT_NE(task, 0);
    const auto switches = [task] {
        const std::string status = testsupport::ReadFileBytes("/proc/self/task/" + std::to_string(task) + "/status");
        const std::size_t at = status.find("voluntary_ctxt_switches:");
        return at == std::string::npos ? -1L : std::stol(status.substr(at + 24));
    };
    ASSERT_TRUE(testsupport::WaitUntilBlocked(task));
    const long before = switches();
    for (int tick = 0; tick < 40; ++tick) {
        controls->OnTimer();
        controls->CheckAvailability();
        EXPECT_FALSE(controls->HasAuxInputDeviceTimedOut());
        // Time for a woken task to run and wait again, so that wake-ups are
        // not merged into one.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_LT(switches() - before, 8) << "the ticks woke the idle task";

    Assign(kFunction, kInput);
    EXPECT_TRUE(testsupport::WaitFor([&] { return controls->WithTable([&](VTAuxControlTable&) { return !host.sent.empty(); }); }))
        << "queued work still wakes it";
    controls->Terminate();
}

TEST_F(AuxControlsTest, AWakeWhileASleepIsProcessedRunsOnTheNextTimer)
{
    bool woke = false;
    host.onOwnCommand = [&] {
        if (!woke) {
            woke = true;
            controls->OnSleepStateChange(false);
        }
    };
    controls->OnSleepStateChange(true);
    host.onOwnCommand = nullptr;
    EXPECT_NE(Log().find("Queuing Wakeup"), std::string::npos);
    EXPECT_EQ(Log().find("Aux Control waking up"), std::string::npos);
    controls->OnTimer();
    EXPECT_NE(Log().find("Aux Control waking up"), std::string::npos);
}

// --- Messages ---

Bytes Preferred(const Name& name, const std::vector<std::pair<std::uint16_t, std::uint16_t>>& pairs)
{
    Bytes bytes = {0x22, 1};
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.insert(bytes.end(), {0x34, 0x12, static_cast<std::uint8_t>(pairs.size())});
    for (auto [f, i] : pairs)
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(f), static_cast<std::uint8_t>(f >> 8),
                                   static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8)});
    return bytes;
}

TEST_F(AuxControlsTest, PreferredAssignmentNamingAFunctionTwiceIsRefusedWithThatFunction)
{
    Receive(kImplement, Preferred(kUnitName, {{kFunction, kInput}, {kFunction, kSecondInput}}));
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0].pool, kImplement);
    EXPECT_EQ(host.sent[0].bytes, (Bytes{0x22, 0x08, kFunction, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Queued(kFunction), 0u);
    controls->SendQueuedAssignments();
    At(0);
    EXPECT_EQ(host.sent.size(), 1u) << "nothing was queued";
}

// An implement without preferences withdraws its own assignments only: the
// status, and another implement's assignment, stay.
TEST_F(AuxControlsTest, PreferredAssignmentWithoutInputUnitsKeepsTheStatusAndOtherImplementsAssignments)
{
    Function(kOtherImplement, kFunction);
    controls->ApplyStatusChoice(VTAuxControls::kEnabled);
    controls->WithTable([](VTAuxControlTable& table) {
        table.GetAssignment(Key(kOtherImplement, kFunction))->SetAssignedInputKey(Key(kUnit, kInput));
        return 0;
    });
    host.own.clear();
    Receive(kImplement, {0x22, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0].bytes, (Bytes{0x22, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(controls->GetStatus(), VTAuxControls::kEnabled);
    EXPECT_EQ(host.Masks(), std::vector<std::uint16_t>{1310});
    At(host.now);
    EXPECT_TRUE(host.SentWith(0x24).empty()) << "nothing taken from the other implement";
    EXPECT_EQ(controls->WithTable([](VTAuxControlTable& table) {
        return table.GetAssignment(Key(kOtherImplement, kFunction))->GetAssignedInputKey();
    }),
              Key(kUnit, kInput));
    controls->ApplyStatusChoice(VTAuxControls::kDisabled);

    host.own.clear();
    Receive(kImplement, {0x22, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_TRUE(host.Masks().empty()) << "no notice when it was disabled already";
}

TEST_F(AuxControlsTest, PreferredAssignmentAcceptedIsAnsweredWithoutError)
{
    Receive(kImplement, Preferred(kUnitName, {{kFunction, kInput}}));
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0].bytes, (Bytes{0x22, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Queued(kFunction), Key(kUnit, kInput));
    EXPECT_EQ(host.Masks(), std::vector<std::uint16_t>{1309});
}

TEST_F(AuxControlsTest, LearnModeLearnsOncePerActivationAndSkipsLockedFunctions)
{
    // The implement's preferred assignment puts its functions on the list.
    controls->WithTable([](VTAuxControlTable& table) {
        table.ReleasePoolAssignments(kImplement);
        return 0;
    });
    controls->ApplyStatusChoice(VTAuxControls::kLearnMode);
    EXPECT_TRUE(host.learnMode);
    const auto status = [&](std::uint16_t input, std::uint8_t state) {
        Receive(kUnit, {0x26, static_cast<std::uint8_t>(input), 0x00, 0, 0, 0, 0, state});
    };
    status(kInput, 3);
    EXPECT_EQ(Queued(kFunction), Key(kUnit, kInput)) << Log();
    EXPECT_EQ(controls->GetScrollPos(), 2u) << "past the locked function";
    EXPECT_EQ(Queued(kLockedFunction), 0u);
    // The cursor follows the selection to its row.
    std::uint16_t cursorY = 0;
    for (const Bytes& command : host.own)
        if (command.size() >= 9 && command[0] == 0xB4 && (command[1] | command[2] << 8) == 257)
            cursorY = static_cast<std::uint16_t>(command[7] | command[8] << 8);
    EXPECT_EQ(cursorY, 92 + 76 * controls->GetFocusRow());
    EXPECT_EQ(controls->GetFocusRow(), 2);

    status(kInput, 3);
    EXPECT_EQ(Queued(kThirdFunction), 0u) << "still the same activation";
    status(kInput, 1);  // learn mode active, input released
    status(kInput, 3);
    EXPECT_EQ(Queued(kThirdFunction), Key(kUnit, kInput));

    controls->Deactivate();
    EXPECT_EQ(controls->GetStatus(), VTAuxControls::kDisabled) << "the status before learn mode";
    EXPECT_FALSE(host.learnMode);
}

TEST_F(AuxControlsTest, ACompatibleRuntimeChangeShowsTheNoticeAndKeepsTheInputQueued)
{
    controls->WithTable([&](VTAuxControlTable& table) { return table.QueueInput(Key(kImplement, kFunction), Key(kUnit, kInput)); });
    host.own.clear();
    controls->UpdateAuxFunctionAtRuntime(*Pool(kImplement).FindObject(kFunction));
    EXPECT_EQ(host.Masks(), std::vector<std::uint16_t>{1310});
    EXPECT_EQ(Queued(kFunction), Key(kUnit, kInput));
}

// --- Input units ---

TEST_F(AuxControlsTest, AUnitWhoseMaintenanceStopsIsLostOnceAfter300ms)
{
    AssignAnswered(kFunction, kInput);
    host.own.clear();
    host.maintenance[kUnit] = 1000;
    std::vector<std::uint32_t> lostAt;
    for (std::uint32_t t = 1000; t <= 2000; t += 200) {
        host.now = t;
        if (controls->HasAuxInputDeviceTimedOut())
            lostAt.push_back(t);
    }
    EXPECT_EQ(lostAt, std::vector<std::uint32_t>{1400});
    EXPECT_EQ(host.Masks(), std::vector<std::uint16_t>{1305});
    EXPECT_EQ(controls->WithTable([](VTAuxControlTable& table) { return table.GetAuxInput(Key(kUnit, kInput)); }),
              nullptr);
}

// A unit lost while an assignment of its input waits in the table: nothing
// is sent that names the input the table no longer holds.
TEST_F(AuxControlsTest, ALostUnitsQueuedInputIsNotSent)
{
    controls->WithTable([](VTAuxControlTable& table) { return table.QueueInput(Key(kImplement, kFunction), Key(kUnit, kInput)); });
    host.maintenance[kUnit] = 0;
    host.now = 400;
    ASSERT_TRUE(controls->HasAuxInputDeviceTimedOut());
    At(400);
    At(2400);
    EXPECT_TRUE(host.SentWith(0x24).empty());
    EXPECT_TRUE(host.SentWith(0x25).empty());
    EXPECT_EQ(Queued(kFunction), 0u) << "it waits for the unit, out of the table";
}

// --- Both peers as they meet on a real bus ---

// An implement and an input unit, answered as the project's aux peer answers:
// the unit each status enable, the implement each assignment. Time is
// stepped 100 ms at a time: the unit's maintenance (0x23) goes each step
// while it is on, the terminal's 200 ms tick every second step.
class AuxPeersTest : public AuxControlsTest {
protected:
    void SetUp() override
    {
        AuxControlsTest::SetUp();
        host.maintenance.clear();
        host.unitStatus[kUnit] = 0;
    }
    // The unit's maintenance status, as the terminal's connection records it.
    void Maintenance(std::uint8_t status)
    {
        host.maintenance[kUnit] = host.now;
        if (host.unitStatus[kUnit] != status)
            host.unitsChanged = true;
        host.unitStatus[kUnit] = status;
    }
    void Run(std::uint32_t ms)
    {
        for (std::uint32_t end = host.now + ms; host.now < end;) {
            host.now += 100;
            if (unitSends)
                Maintenance(unitStatus);
            if (host.now % 200 == 0) {
                controls->OnTimer();
                controls->HasAuxInputDeviceTimedOut();
            }
            Serve();
        }
    }
    void Serve()
    {
        for (;;) {
            controls->PollSender(host.now);
            if (served == host.sent.size())
                return;
            if (!implementAnswers && host.sent[served].pool == kImplement)
                return;
            const Sent s = host.sent[served++];
            if (s.pool == kUnit && s.bytes[0] == 0x25)
                Receive(kUnit, StatusEnableResponse(static_cast<std::uint16_t>(s.bytes[1] | s.bytes[2] << 8), s.bytes[3]));
            else if (s.pool == kImplement && s.bytes[0] == 0x24)
                Receive(kImplement, AssignmentResponse(static_cast<std::uint16_t>(s.bytes[12] | s.bytes[13] << 8)));
        }
    }
    // The preferred assignment the implement sends, and the terminal's answer.
    Bytes SendPreferred(const Name& name = kUnitName)
    {
        const std::size_t before = host.sent.size();
        Receive(kImplement, Preferred(name, {{kFunction, kInput}, {kLockedFunction, kSecondInput}}));
        return host.sent.size() > before ? host.sent[before].bytes : Bytes();
    }
    // The assignments (not removals) the implement got since that index, by
    // function object id.
    std::vector<std::uint16_t> AssignedFunctionsSince(std::size_t from) const
    {
        std::vector<std::uint16_t> functions;
        for (std::size_t i = from; i < host.sent.size(); ++i) {
            const Bytes& b = host.sent[i].bytes;
            if (host.sent[i].pool == kImplement && b[0] == 0x24 && b.size() == 14 && (b[9] & 0x1F) != 0x1F) {
                EXPECT_EQ(Bytes(b.begin() + 1, b.begin() + 9), Bytes(kUnitName.begin(), kUnitName.end()));
                EXPECT_EQ(b[9] & 0x80, 0) << "stored as preferred";
                functions.push_back(static_cast<std::uint16_t>(b[12] | b[13] << 8));
            }
        }
        return functions;
    }
    std::vector<std::uint32_t> ListedFunctions() const
    {
        std::vector<std::uint32_t> keys;
        for (const VTAuxControlAssignment* a : controls->GetCurrentAssignmentList())
            if (a != nullptr)
                keys.push_back(a->GetFunctionKey());
        return keys;
    }
    // When that object of the screen was last enabled, by the index of the
    // own command; npos while it is disabled.
    std::size_t EnabledAt(std::uint16_t objectId) const
    {
        for (std::size_t i = host.own.size(); i-- > 0;) {
            const Bytes& c = host.own[i];
            if (c.size() >= 4 && c[0] == 0xA1 && (c[1] | c[2] << 8) == objectId)
                return c[3] == 1 ? i : std::string::npos;
        }
        return std::string::npos;
    }
    static constexpr std::uint16_t kInputChoiceList = 1122;

    bool unitSends = true;
    bool implementAnswers = true;
    std::uint8_t unitStatus = 0;
    std::size_t served = 0;
};

// In both orders, implement first (the unit's maintenance still says
// initialising when the Preferred Assignment comes, ready 100 ms later) and
// unit first: the answer is no error; enabled, each preferred pair reaches
// the implement without the operator's touch, disabled nothing is sent; the
// implement's functions are listed either way, and the lists can be
// operated within one tick of the unit going ready.
TEST_F(AuxPeersTest, BothOrdersAssignThePreferredPairsWhileEnabledAndListTheFunctionsInAnyStatus)
{
    struct Case {
        const char* what;
        bool unitFirst;
        int status;
    };
    const std::vector<std::uint16_t> both = {kFunction, kLockedFunction};
    for (const Case c : {Case{"implement first, enabled", false, VTAuxControls::kEnabled},
                         Case{"unit first, enabled", true, VTAuxControls::kEnabled},
                         Case{"implement first, disabled", false, VTAuxControls::kDisabled},
                         Case{"unit first, disabled", true, VTAuxControls::kDisabled}}) {
        SCOPED_TRACE(c.what);
        controls.reset();
        host = FakeHost();
        served = 0;
        SetUp();
        controls->ApplyStatusChoice(c.status);
        served = host.sent.size();
        unitStatus = c.unitFirst ? 1 : 0;
        Run(200);
        const std::size_t before = host.sent.size();
        EXPECT_EQ(SendPreferred(), (Bytes{0x22, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
        if (!c.unitFirst) {
            Run(100);
            EXPECT_TRUE(AssignedFunctionsSince(before).empty()) << "not before the unit is ready";
            unitStatus = 1;
        }
        const std::uint32_t ready = host.now;
        const std::size_t ownBefore = host.own.size();
        Run(200);
        const std::size_t enabledAt = EnabledAt(kInputChoiceList);
        EXPECT_NE(enabledAt, std::string::npos) << "the lists within 200 ms of the unit going ready\n" << Log();
        if (!c.unitFirst) {
            EXPECT_GE(enabledAt, ownBefore) << "enabled by the unit going ready";
        }
        Run(1000);
        EXPECT_EQ(ListedFunctions(),
                  (std::vector<std::uint32_t>{Key(kImplement, kFunction), Key(kImplement, kLockedFunction),
                                              Key(kImplement, kThirdFunction)}));
        if (c.status == VTAuxControls::kEnabled) {
            EXPECT_EQ(AssignedFunctionsSince(before), both) << Log();
            EXPECT_EQ(Assigned(kFunction), Key(kUnit, kInput));
            EXPECT_EQ(Assigned(kLockedFunction), Key(kUnit, kSecondInput));
            const std::vector<Sent> enables = host.SentWith(0x25);
            ASSERT_EQ(enables.size(), 2u);
            EXPECT_GE(enables[0].at, ready) << "the status enable once the unit is ready";
        } else {
            EXPECT_TRUE(AssignedFunctionsSince(before).empty());
            EXPECT_EQ(Queued(kFunction), Key(kUnit, kInput));
            EXPECT_EQ(Queued(kLockedFunction), Key(kUnit, kSecondInput));
            controls->ApplyStatusChoice(VTAuxControls::kEnabled);
            Run(1000);
            EXPECT_EQ(AssignedFunctionsSince(before), both) << "the operator's enable sends them";
        }
    }
}

// The operator enables before the implement's Preferred Assignment comes,
// with the unit ready and with the unit still initialising: the status list
// can be operated while the unit lists cannot, the choice is kept, and the
// preferred pairs reach the implement without a further touch once they
// come and the unit is ready. The first notice then offers the enabled
// status, so that its OK keeps it.
TEST_F(AuxPeersTest, EnabledBeforeTheImplementsPreferredAssignmentTheStatusIsKeptAndApplied)
{
    struct Case {
        const char* what;
        std::uint8_t unitAtChoice;
    };
    const std::vector<std::uint16_t> both = {kFunction, kLockedFunction};
    for (const Case c : {Case{"unit ready", 1}, Case{"unit initialising", 0}}) {
        SCOPED_TRACE(c.what);
        controls.reset();
        host = FakeHost();
        served = 0;
        SetUp();
        unitStatus = c.unitAtChoice;
        // As the terminal does once the implement's pool is accepted.
        controls->RebuildView();
        Run(400);
        EXPECT_NE(EnabledAt(VTAuxControls::kStatusList), std::string::npos) << "the status can be chosen\n" << Log();
        EXPECT_EQ(EnabledAt(kInputChoiceList), std::string::npos) << "no function to assign yet";
        controls->OnChangeStatus(VTAuxControls::kEnabled);
        Run(400);
        EXPECT_EQ(controls->GetStatus(), VTAuxControls::kEnabled);
        const std::size_t before = host.sent.size();
        host.own.clear();
        EXPECT_EQ(SendPreferred(), (Bytes{0x22, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
        Run(200);
        if (c.unitAtChoice == 0) {
            EXPECT_TRUE(AssignedFunctionsSince(before).empty()) << "not before the unit is ready";
            unitStatus = 1;
        }
        Run(1000);
        EXPECT_EQ(AssignedFunctionsSince(before), both) << Log();
        EXPECT_EQ(controls->GetStatus(), VTAuxControls::kEnabled);
        EXPECT_NE(EnabledAt(kInputChoiceList), std::string::npos);
        const std::vector<std::uint16_t> masks = host.Masks();
        ASSERT_FALSE(masks.empty());
        EXPECT_EQ(masks.front(), 1309) << "the first notice";
        const Bytes enableTicked = {0xA8, 1175 & 0xFF, 1175 >> 8, 0xFF, 1, 0, 0, 0};
        const Bytes disableCleared = {0xA8, 1179 & 0xFF, 1179 >> 8, 0xFF, 0, 0, 0, 0};
        EXPECT_NE(std::find(host.own.begin(), host.own.end(), enableTicked), host.own.end());
        EXPECT_NE(std::find(host.own.begin(), host.own.end(), disableCleared), host.own.end());
        const std::size_t afterNotice = host.sent.size();
        controls->OnScreenObject(1202);
        Run(400);
        EXPECT_EQ(controls->GetStatus(), VTAuxControls::kEnabled) << "the notice's OK keeps it";
        for (std::size_t i = afterNotice; i < host.sent.size(); ++i) {
            const Bytes& b = host.sent[i].bytes;
            EXPECT_FALSE(b.size() == 14 && b[0] == 0x24 && (b[9] & 0x1F) == 0x1F) << "nothing taken back";
        }
    }
}

// A unit no node is: the command is refused with "input unit not valid",
// and the implement's functions are still the operator's to assign.
TEST_F(AuxPeersTest, APreferredAssignmentForAUnitNotThereIsRefusedAndTheFunctionsAreListed)
{
    unitStatus = 1;
    Run(200);
    const Name absent = {0x99, 0x22, 0x20, 0x01, 0x00, 0x1D, 0x00, 0xA0};
    EXPECT_EQ(SendPreferred(absent), (Bytes{0x22, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    Run(200);
    EXPECT_EQ(ListedFunctions().size(), 3u) << Log();
    EXPECT_TRUE(controls->AreListControlsEnabled());
    EXPECT_EQ(Queued(kFunction), 0u);
}

// The unit silent for 3 s: each assignment is taken back from the implement
// without storing it, the status stays enabled; when the unit is back, its
// inputs' status is enabled again and the implement gets both assignments,
// with no touch.
TEST_F(AuxPeersTest, AUnitSilentForThreeSecondsGetsItsAssignmentsBackWithoutATouch)
{
    controls->ApplyStatusChoice(VTAuxControls::kEnabled);
    unitStatus = 1;
    Run(200);
    const std::size_t first = host.sent.size();
    ASSERT_EQ(SendPreferred(), (Bytes{0x22, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    Run(1000);
    ASSERT_EQ(AssignedFunctionsSince(first), (std::vector<std::uint16_t>{kFunction, kLockedFunction}));

    unitSends = false;
    const std::size_t silent = host.sent.size();
    Run(3000);
    std::vector<std::uint16_t> removed;
    for (std::size_t i = silent; i < host.sent.size(); ++i) {
        const Bytes& b = host.sent[i].bytes;
        if (b[0] == 0x24) {
            EXPECT_EQ(b[9], 0x9F) << "un-assigned, not stored";
            removed.push_back(static_cast<std::uint16_t>(b[12] | b[13] << 8));
        }
    }
    EXPECT_EQ(removed, (std::vector<std::uint16_t>{kFunction, kLockedFunction}));
    EXPECT_EQ(Assigned(kFunction), 0u);
    EXPECT_EQ(controls->GetStatus(), VTAuxControls::kEnabled);
    EXPECT_EQ(host.Masks().back(), VTAuxControls::kUnitLostPopup);

    unitSends = true;
    const std::size_t back = host.sent.size();
    Run(1000);
    EXPECT_EQ(AssignedFunctionsSince(back), (std::vector<std::uint16_t>{kFunction, kLockedFunction})) << Log();
    ASSERT_GT(host.sent.size(), back);
    EXPECT_EQ(host.sent[back].bytes, (Bytes{0x25, kInput, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}))
        << "the unit's input reports again first";
    EXPECT_EQ(Assigned(kFunction), Key(kUnit, kInput));
    EXPECT_EQ(Assigned(kLockedFunction), Key(kUnit, kSecondInput));
}

// One implement going leaves the status as the operator chose it; while
// enabled, the implement that connects again with its preferred assignment
// is assigned without a touch.
TEST_F(AuxPeersTest, AnImplementThatGoesLeavesTheStatusAndIsAssignedAgainWhenItReturns)
{
    controls->ApplyStatusChoice(VTAuxControls::kEnabled);
    unitStatus = 1;
    Run(200);
    SendPreferred();
    Run(1000);
    for (std::uint16_t function : {kFunction, kLockedFunction, kThirdFunction})
        controls->OnAuxFunctionRemoved(Key(kImplement, function));
    host.pools.erase(kImplement);
    controls->RebuildView();
    Run(1000);
    EXPECT_EQ(controls->GetStatus(), VTAuxControls::kEnabled);
    EXPECT_TRUE(ListedFunctions().empty());

    for (std::uint16_t function : {kFunction, kLockedFunction, kThirdFunction})
        Function(kImplement, function, function == kLockedFunction ? kLocked : 0);
    const std::size_t returned = host.sent.size();
    EXPECT_EQ(SendPreferred(), (Bytes{0x22, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    Run(1000);
    EXPECT_EQ(AssignedFunctionsSince(returned), (std::vector<std::uint16_t>{kFunction, kLockedFunction})) << Log();
}

// The operator confirms the notice (enabling again) while the preferred
// assignments are still being sent: each function is sent once, and ends
// assigned.
TEST_F(AuxPeersTest, EnablingAgainWhileThePreferredPairsAreSentSendsEachOnce)
{
    controls->ApplyStatusChoice(VTAuxControls::kEnabled);
    unitStatus = 1;
    Run(200);
    const std::size_t before = host.sent.size();
    SendPreferred();
    controls->PollSender(host.now);
    controls->ApplyStatusChoice(VTAuxControls::kEnabled);
    Run(1000);
    EXPECT_EQ(AssignedFunctionsSince(before), (std::vector<std::uint16_t>{kFunction, kLockedFunction})) << Log();
    EXPECT_EQ(Assigned(kFunction), Key(kUnit, kInput));
    EXPECT_EQ(Assigned(kLockedFunction), Key(kUnit, kSecondInput));
}

// The unit is back and ready before the implement has answered the removal
// of what the unit lost: each function gets its input again once its
// removal is answered.
TEST_F(AuxPeersTest, AUnitBackBeforeItsLostAssignmentsAreTakenBackGetsThemOnceTheImplementAnswers)
{
    controls->ApplyStatusChoice(VTAuxControls::kEnabled);
    unitStatus = 1;
    Run(200);
    SendPreferred();
    Run(1000);
    ASSERT_EQ(Assigned(kFunction), Key(kUnit, kInput));
    implementAnswers = false;
    unitSends = false;
    Run(400);
    unitSends = true;
    Run(400);
    const std::size_t back = host.sent.size();
    implementAnswers = true;
    Run(1000);
    EXPECT_EQ(AssignedFunctionsSince(back), (std::vector<std::uint16_t>{kFunction, kLockedFunction})) << Log();
    EXPECT_EQ(Assigned(kFunction), Key(kUnit, kInput));
    EXPECT_EQ(Assigned(kLockedFunction), Key(kUnit, kSecondInput));
}

// The unit's pool deleted and loaded again (its objects go and come, as a
// unit that restarts): the implement hears the removals, not stored, and
// gets both assignments back once the pool is accepted again.
TEST_F(AuxPeersTest, AUnitWhosePoolIsLoadedAgainGetsItsAssignmentsBack)
{
    controls->ApplyStatusChoice(VTAuxControls::kEnabled);
    unitStatus = 1;
    Run(200);
    SendPreferred();
    Run(1000);
    ASSERT_EQ(Assigned(kLockedFunction), Key(kUnit, kSecondInput));
    const std::size_t gone = host.sent.size();
    controls->NotifyPoolIsDeleting(true);
    for (std::uint16_t input : {kInput, kSecondInput})
        controls->OnAuxInputRemoved(Key(kUnit, input));
    host.pools.erase(kUnit);
    controls->NotifyPoolIsDeleting(false);
    controls->RebuildView();
    Run(1000);
    std::size_t removals = 0;
    for (std::size_t i = gone; i < host.sent.size(); ++i)
        if (host.sent[i].bytes[0] == 0x24) {
            EXPECT_EQ(host.sent[i].bytes[9], 0x9F);
            ++removals;
        }
    EXPECT_EQ(removals, 2u);

    const std::size_t back = host.sent.size();
    Input(kUnit, kInput);
    Input(kUnit, kSecondInput);
    controls->RebuildView();
    Run(1000);
    EXPECT_EQ(AssignedFunctionsSince(back), (std::vector<std::uint16_t>{kFunction, kLockedFunction})) << Log();
    EXPECT_EQ(Assigned(kLockedFunction), Key(kUnit, kSecondInput));
}

} // namespace
