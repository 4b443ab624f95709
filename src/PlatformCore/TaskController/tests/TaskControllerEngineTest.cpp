// Whole client sessions against the task controller engine: a recording
// stand-in for the system, timers fired by hand, and the working set's side
// written byte by byte as ISO 11783-10 lays it out.
#include "EngineSession.hpp"

#include "TaskController/TCE_NameFields.hpp"

#include "TestSupport/DdopWriter.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using namespace tcetest;
using testsupport::DdopWriter;

constexpr std::uint8_t kNode = 5;
constexpr std::uint8_t kMember = 9;
constexpr std::uint8_t kStranger = 40;
const Name kMemberName = DdopWriter::MakeName(1, 2, 0, 6, 130, 1, 0, 5, 77);

// "destination: bytes" of every message sent since the last call.
std::vector<std::string> Answers(FakeSystem& system)
{
    std::vector<std::string> out;
    for (const Sent& sent : system.TakeSent())
        out.push_back(std::to_string(sent.destination) + ": " + Hex(sent.bytes));
    return out;
}

std::string To(std::uint8_t node, const Bytes& bytes)
{
    return std::to_string(node) + ": " + Hex(bytes);
}

Bytes PoolWithParent5()
{
    DdopWriter w;
    w.Add(DdopWriter::Device{.name = DdopWriter::MakeName(1, 2, 0, 6, 130, 0, 0, 5, 1)});
    w.Add(DdopWriter::Element{.id = 1, .type = 1, .designator = "Device", .parent = 5, .children = {2}});
    w.Add(DdopWriter::ProcessData{.id = 2, .ddi = 0x0074, .designator = "Work state"});
    return w.GetBytes();
}

// --- Start-up and the status message -------------------------------------

TEST(TaskControllerEngineStartUp, RefusesMessagesUntilTheStartUpTimerThenRunsItsTimersAndPublishes)
{
    Session s;
    s.engine.SetSystemInterface(&s.system);
    ASSERT_TRUE(s.engine.Start());
    EXPECT_EQ(s.system.TakeTimerCalls(), (std::vector<TimerCall>{{true, 3, 6000, false}}));

    s.ProcessData(kNode, Bytes8({0x00}));
    s.Master(kNode, 1);
    EXPECT_EQ(s.system.TakeDebugCodes(), (std::vector<int>{2, 2}));
    EXPECT_TRUE(Answers(s.system).empty());
    s.engine.OnTimer(TaskControllerEngine::kStatusTimer);
    EXPECT_TRUE(Answers(s.system).empty()) << "no status before the engine runs";

    s.engine.OnTimer(TaskControllerEngine::kStartupTimer);
    // The send tick waits for something to send.
    EXPECT_EQ(s.system.TakeTimerCalls(), (std::vector<TimerCall>{{true, 1, 200, true}, {true, 2, 2000, true}}));
    EXPECT_EQ(Answers(s.system), (std::vector<std::string>{"255: FE FF FF FF 00 00 00 00"}));
    EXPECT_EQ(s.system.PublishCount(), 1);

    s.ProcessData(kNode, Bytes8({0x00}));
    EXPECT_EQ(Answers(s.system), (std::vector<std::string>{To(kNode, {0x10, 0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})}));
    EXPECT_TRUE(s.system.TakeDebugCodes().empty());
}

TEST(TaskControllerEngineStartUp, DoesNotRunWithoutSystemInterfaceOrWhenTheAgeingTimerCannotStart)
{
    {
        TaskControllerEngine bare;
        EXPECT_FALSE(bare.Start());
    }

    Session s;
    s.system.refusedTimers = {TaskControllerEngine::kAgeingTimer};
    s.engine.SetSystemInterface(&s.system);
    ASSERT_TRUE(s.engine.Start());
    s.engine.OnTimer(TaskControllerEngine::kStartupTimer);
    EXPECT_EQ(s.system.PublishCount(), 0);
    EXPECT_TRUE(Answers(s.system).empty());
    s.ProcessData(kNode, Bytes8({0x00}));
    EXPECT_EQ(s.system.TakeDebugCodes(), (std::vector<int>{2}));
}

TEST(TaskControllerEngineStatus, GoesOutEveryTenthTickAndAtTheNextTickAfterAChange)
{
    Session s;
    s.Boot();
    const std::string idle = "255: FE FF FF FF 00 00 00 00";
    for (int round = 0; round < 2; ++round) {
        for (int tick = 1; tick < 10; ++tick) {
            s.engine.OnTimer(TaskControllerEngine::kStatusTimer);
            ASSERT_TRUE(Answers(s.system).empty()) << "tick " << tick;
        }
        s.engine.OnTimer(TaskControllerEngine::kStatusTimer);
        EXPECT_EQ(Answers(s.system), (std::vector<std::string>{idle}));
    }

    s.engine.OnTimer(TaskControllerEngine::kStatusTimer);
    s.engine.OnTimer(TaskControllerEngine::kStatusTimer);
    s.engine.SetTaskActive(1);
    s.engine.OnTimer(TaskControllerEngine::kStatusTimer);
    EXPECT_EQ(Answers(s.system), (std::vector<std::string>{"255: FE FF FF FF 01 00 00 00"}));
    // The count starts again from the early send.
    for (int tick = 1; tick < 10; ++tick)
        s.engine.OnTimer(TaskControllerEngine::kStatusTimer);
    EXPECT_TRUE(Answers(s.system).empty());
    s.engine.OnTimer(TaskControllerEngine::kStatusTimer);
    EXPECT_EQ(Answers(s.system), (std::vector<std::string>{"255: FE FF FF FF 01 00 00 00"}));
}

// --- One working set from its master message to an active pool ------------

TEST(TaskControllerEngineSession, ConnectsUploadsAndActivatesAPool)
{
    Session s;
    s.Boot();
    RecordingStorage storage(s.log);
    RecordingConnectionHandler first(s.log, "first");
    RecordingConnectionHandler second(s.log, "second");
    s.engine.SetStorageInterface(&storage);
    s.engine.AddConnectionUpdateHandler(&first);
    s.engine.AddConnectionUpdateHandler(&second);
    const Name masterName = DdopWriter::MakeName(1, 2, 0, 6, 130, 0, 0, 5, 1);
    s.system.AddNode(kNode, masterName);

    s.Master(kNode, 2);
    EXPECT_EQ(s.engine.created, (std::vector<std::pair<std::uint8_t, std::uint8_t>>{{kNode, 1}}));

    s.ProcessData(kNode, Bytes8({0x00}));
    EXPECT_EQ(Answers(s.system), (std::vector<std::string>{To(kNode, Bytes8({0x10, 0x02}))}));

    // Without a device object the storage is asked, while the status shows
    // busy reading and the command being executed for the client's address.
    std::vector<std::string> statusSent;
    storage.duringRead = [&] {
        s.engine.OnTimer(TaskControllerEngine::kStatusTimer);
        statusSent = Answers(s.system);
    };
    s.ProcessData(kNode, Bytes8({0x01}));
    ASSERT_EQ(statusSent.size(), 1u);
    EXPECT_EQ(statusSent[0], "255: FE FF FF FF 0C 85 01 00") << "busy reading and executing 0x01 for address 0x85";
    EXPECT_EQ(s.log.Take(), (std::vector<std::string>{"storage read FF FF FF FF FF FF FF"}));
    EXPECT_EQ(storage.lastName.function, 130);
    EXPECT_EQ(storage.lastName.identityNumber, 1u);
    EXPECT_EQ(Answers(s.system), (std::vector<std::string>{To(kNode, Bytes8({0x11}))}));
    EXPECT_EQ(s.StatusByte4(), 0x00) << "the busy bits drop after the command";

    const Bytes pool = DdopWriter::Minimal().GetBytes();
    const auto size = static_cast<std::uint8_t>(pool.size());
    s.ProcessData(kNode, {0x41, size, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(Answers(s.system), (std::vector<std::string>{To(kNode, Bytes8({0x51, 0x00}))}));
    Bytes transfer = {0x61};
    transfer.insert(transfer.end(), pool.begin(), pool.end());
    s.ProcessData(kNode, transfer);
    EXPECT_EQ(Answers(s.system),
              (std::vector<std::string>{To(kNode, {0x71, 0x00, size, 0x00, 0x00, 0x00, 0xFF, 0xFF})}));

    storage.duringStore = [&] {
        s.engine.OnTimer(TaskControllerEngine::kStatusTimer);
        statusSent = Answers(s.system);
    };
    first.duringActivated = [&] {
        std::shared_ptr<const TCE_DeviceConfigurationDescription> seen;
        EXPECT_EQ(s.engine.GetDeviceDescription(kNode, seen), 0) << "active when the handlers hear of it";
    };
    s.ProcessData(kNode, Bytes8({0x81, 0xFF}));
    EXPECT_EQ(statusSent, (std::vector<std::string>{To(kNode, {0x91, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF}),
                                                     "255: FE FF FF FF 0A 85 81 00"}))
        << "the answer is out before the storage runs with busy saving set";
    EXPECT_EQ(Answers(s.system), (std::vector<std::string>{}));
    EXPECT_EQ(s.log.Take(), (std::vector<std::string>{"storage store DVC", "first activated 5 task 0",
                                                      "second activated 5 task 0"}));
    ASSERT_TRUE(first.lastPool);
    EXPECT_EQ(first.lastPool, second.lastPool) << "one snapshot for all";
    EXPECT_EQ(first.lastPool->GetElementList().size(), 1u) << "references resolved in the snapshot";
    EXPECT_EQ(first.lastPool->GetDeviceObject()->GetDeviceElement(), first.lastPool->FindElementByNumber(0));

    s.ProcessData(kNode, Bytes8({0x01}));
    s.ProcessData(kNode, Bytes8({0x21}));
    EXPECT_EQ(Answers(s.system),
              (std::vector<std::string>{To(kNode, {0x11, 'S', 'T', 'R', 'U', 'C', 'T', '1'}),
                                        To(kNode, {0x31, 'e', 'n', 0x50, 0x00, 0x55, 0x55, 0xFF})}));
    EXPECT_TRUE(s.log.Take().empty()) << "the storage is not asked once the pool has a device";
    EXPECT_TRUE(s.system.TakeDebugCodes().empty());
}

// --- Values and the working set's members ---------------------------------

TEST(TaskControllerEngineValues, ReachTheHandlersInOrderOnlyWhileThePoolIsActive)
{
    Session s;
    s.Boot();
    RecordingDataHandler a(s.log, "a");
    RecordingDataHandler b(s.log, "b");
    s.Master(kNode, 2);
    s.engine.AddDataUpdateHandler(kNode, &a);
    s.engine.AddDataUpdateHandler(kNode, &b);
    s.engine.AddDataUpdateHandler(kNode, nullptr);
    s.engine.AddDataUpdateHandler(kStranger, &a);

    const Bytes value = {0x53, 0x01, 0x74, 0x00, 0x10, 0x27, 0x00, 0x00};
    const Bytes nack = {0x5D, 0x01, 0x74, 0x00, 0x04, 0xFF, 0xFF, 0xFF};
    s.ProcessData(kNode, value);
    s.ProcessData(kNode, nack);
    s.Task(kNode, true);
    EXPECT_TRUE(s.log.Take().empty()) << "nothing while the pool is not active";
    EXPECT_TRUE(Answers(s.system).empty());

    s.UploadAndActivate(kNode, DdopWriter::Minimal().GetBytes());
    s.ProcessData(kNode, value);
    s.ProcessData(kNode, nack);
    s.Task(kNode, true);
    s.Task(kNode, false);
    s.Task(kNode, false);
    EXPECT_EQ(s.log.Take(), (std::vector<std::string>{"a value 21 116 10000", "b value 21 116 10000",
                                                      "a nack 21 116 4", "b nack 21 116 4", "a task 0",
                                                      "b task 0"}));

    s.engine.RemoveDataUpdateHandler(kNode, &a);
    s.ProcessData(kNode, value);
    EXPECT_EQ(s.log.Take(), (std::vector<std::string>{"b value 21 116 10000"}));

    s.ProcessData(kNode, {0x53, 0x01, 0x74});
    EXPECT_EQ(s.system.TakeDebugCodes(), (std::vector<int>{4})) << "a cut value is not passed on";
    EXPECT_TRUE(s.log.Take().empty());
    EXPECT_TRUE(Answers(s.system).empty()) << "values are never answered";
}

TEST(TaskControllerEngineValues, AMemberIsHandledAsItsMasterAndAnUnknownNameMapsNothing)
{
    Session s;
    s.Boot();
    RecordingDataHandler handler(s.log, "h");
    s.system.AddNode(kMember, kMemberName);
    s.Master(kNode, 2);
    s.engine.AddDataUpdateHandler(kNode, &handler);
    s.Task(kNode, true);
    s.UploadAndActivate(kNode, DdopWriter::Minimal().GetBytes());

    // One field off is another NAME: every field is compared.
    Name other = kMemberName;
    other[0] ^= 0x01;
    s.Member(kNode, other);
    EXPECT_EQ(s.system.TakeDebugCodes(), (std::vector<int>{3}));
    s.Member(kStranger, kMemberName);
    EXPECT_EQ(s.system.TakeDebugCodes(), (std::vector<int>{8})) << "a member message from no working set";

    s.Member(kNode, kMemberName);
    EXPECT_TRUE(s.system.TakeDebugCodes().empty());
    s.ProcessData(kMember, {0x53, 0x01, 0x74, 0x00, 0x10, 0x27, 0x00, 0x00});
    EXPECT_EQ(s.log.Take(), (std::vector<std::string>{"h value 21 116 10000"}));
    s.ProcessData(kMember, Bytes8({0x21}));
    EXPECT_EQ(Answers(s.system), (std::vector<std::string>{To(kNode, {0x31, 'e', 'n', 0x50, 0x00, 0x55, 0x55, 0xFF})}))
        << "answers go to the master";
    EXPECT_EQ(s.engine.CheckPoolActive(kMember), 0);

    // A changed member count forgets the members.
    s.Master(kNode, 3);
    EXPECT_EQ(s.system.TakeDebugCodes(), (std::vector<int>{1}));
    s.ProcessData(kMember, {0x53, 0x01, 0x74, 0x00, 0x10, 0x27, 0x00, 0x00});
    EXPECT_EQ(s.system.TakeDebugCodes(), (std::vector<int>{3}));
    s.Master(kNode, 3);
    EXPECT_TRUE(s.system.TakeDebugCodes().empty()) << "the same count again changes nothing";
}

// --- Refusals and failed activations --------------------------------------

struct FailureCase {
    const char* name;
    std::function<void(Session&)> before;
    Bytes request;
    std::uint8_t from;
    std::vector<std::string> answers;
    std::vector<int> debugCodes;
    std::vector<ActivationFailure> failures;
};

TEST(TaskControllerEngineFailures, AnswerAsTheStandardSays)
{
    const auto upload = [](Bytes pool) { return [pool](Session& s) { s.Upload(kNode, pool); }; };
    Bytes cut = DdopWriter::Minimal().GetBytes();
    cut.resize(cut.size() - 3);
    const DdopWriter::Device device{.name = DdopWriter::MakeName(1, 2, 0, 6, 130, 0, 0, 5, 1)};
    DdopWriter ownChild;
    ownChild.Add(device)
        .Add(DdopWriter::Element{.id = 1, .type = 1, .designator = "Device", .parent = 0, .children = {2, 1}})
        .Add(DdopWriter::ProcessData{.id = 2, .ddi = 0x0074, .designator = "Work state"});
    DdopWriter parentAsChild;
    parentAsChild.Add(device)
        .Add(DdopWriter::Element{.id = 1, .type = 1, .designator = "Device", .parent = 0, .children = {3}})
        .Add(DdopWriter::Element{.id = 3, .type = 2, .designator = "Boom", .number = 1, .parent = 1, .children = {1}});
    DdopWriter twoDevices;
    twoDevices.Add(device)
        .Add(DdopWriter::Device{.designator = "Other", .name = device.name})
        .Add(DdopWriter::Element{.id = 1, .type = 1, .designator = "Device", .parent = 0, .children = {2}})
        .Add(DdopWriter::ProcessData{.id = 2, .ddi = 0x0074, .designator = "Work state"});
    DdopWriter unknownKind = DdopWriter::Minimal();
    unknownKind.Raw({'D', 'X', 'Y', 0x09, 0x00, 0x01, 0x02});
    const std::vector<FailureCase> cases = {
        {"a device element that is its own child", upload(ownChild.GetBytes()), Bytes8({0x81, 0xFF}), kNode,
         {To(kNode, {0x91, 0x01, 0x00, 0x00, 0x01, 0x00, 0x04, 0xFF})}, {}, {{kNode, 4, 0, 1}}},
        {"a function that lists the device element as its child", upload(parentAsChild.GetBytes()),
         Bytes8({0x81, 0xFF}), kNode, {To(kNode, {0x91, 0x01, 0x01, 0x00, 0x03, 0x00, 0x04, 0xFF})}, {},
         {{kNode, 4, 1, 3}}},
        {"a transfer with two device objects", upload(twoDevices.GetBytes()), Bytes8({0x81, 0xFF}), kNode,
         {To(kNode, {0x91, 0x01, 0xFF, 0xFF, 0x00, 0x00, 0x04, 0xFF})}, {}, {{kNode, 4, 0xFFFF, 0}}},
        {"a valid pool followed by an object of an unknown kind", upload(unknownKind.GetBytes()),
         Bytes8({0x81, 0xFF}), kNode, {To(kNode, {0x91, 0x01, 0xFF, 0xFF, 0x09, 0x00, 0x01, 0xFF})}, {},
         {{kNode, 1, 0xFFFF, 9}}},
        {"an empty transfer", [](Session& s) { s.ProcessData(kNode, {0x41, 0x10, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF}); },
         {0x61}, kNode, {To(kNode, {0x71, 0x02, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF})}, {}, {}},
        {"a pool whose device element names a missing parent", upload(PoolWithParent5()), Bytes8({0x81, 0xFF}), kNode,
         {To(kNode, {0x91, 0x01, 0x05, 0x00, 0x01, 0x00, 0x02, 0xFF})}, {}, {{kNode, 2, 5, 1}}},
        {"activation without a pool", nullptr, Bytes8({0x81, 0xFF}), kNode,
         {To(kNode, {0x91, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x04, 0xFF})}, {11}, {{kNode, 4, 0xFFFF, 0xFFFF}}},
        {"a pool cut inside a record", upload(cut), Bytes8({0x81, 0xFF}), kNode,
         {To(kNode, {0x91, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x04, 0xFF})}, {10}, {{kNode, 4, 0xFFFF, 0xFFFF}}},
        {"a pool of bytes that are no objects", upload(Bytes{0x13, 0x57, 0x9B, 0xDF, 0x02, 0x46, 0x8A}),
         Bytes8({0x81, 0xFF}), kNode, {To(kNode, {0x91, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x04, 0xFF})}, {11},
         {{kNode, 4, 0xFFFF, 0xFFFF}}},
        {"an unknown device descriptor sub-command", nullptr, Bytes8({0xE1}), kNode,
         {To(kNode, {0xFD, 0xFF, 0xFF, 0xFF, 0x01, 0xFF, 0xFF, 0xFF})}, {5}, {}},
        {"technical capabilities other than the version request, from no working set", nullptr, Bytes8({0x10}),
         kStranger, {To(kStranger, {0xFD, 0xFF, 0xFF, 0xFF, 0x01, 0xFF, 0xFF, 0xFF})}, {5}, {}},
        {"a command a working set does not send", nullptr, Bytes8({0x04}), kNode,
         {To(kNode, {0xFD, 0xFF, 0xFF, 0xFF, 0x01, 0xFF, 0xFF, 0xFF})}, {5}, {}},
        {"a version request from no working set", nullptr, Bytes8({0x00}), kStranger,
         {To(kStranger, Bytes8({0x10, 0x02}))}, {}, {}},
        {"a value from no working set", nullptr, {0x53, 0x01, 0x74, 0x00, 0x10, 0x27, 0x00, 0x00}, kStranger, {},
         {3}, {}},
        {"a pool size above what one transfer may carry", nullptr, {0x41, 0x00, 0x00, 0x10, 0x00, 0xFF, 0xFF, 0xFF},
         kNode, {To(kNode, Bytes8({0x51, 0x01}))}, {}, {}},
        {"a transfer without an announced size", nullptr, {0x61, 'D', 'V', 'C'}, kNode,
         {To(kNode, {0x71, 0x01, 0x03, 0x00, 0x00, 0x00, 0xFF, 0xFF})}, {}, {}},
        {"a cut size announcement", nullptr, {0x41, 0x10}, kNode, {To(kNode, Bytes8({0x51, 0x01}))}, {4}, {}},
        {"a designator change of a missing object", nullptr, {0xC1, 0x07, 0x00, 0x02, 'A', 'B', 0xFF, 0xFF}, kNode,
         {To(kNode, Bytes8({0xD1, 0x07, 0x00, 0x01}))}, {}, {}},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        s.Boot();
        s.Master(kNode, 1);
        if (c.before)
            c.before(s);
        s.system.TakeSent();
        s.system.TakeDebugCodes();
        s.ProcessData(c.from, c.request);
        EXPECT_EQ(Answers(s.system), c.answers);
        EXPECT_EQ(s.system.TakeDebugCodes(), c.debugCodes);
        EXPECT_EQ(s.system.TakeFailures(), c.failures);
        EXPECT_EQ(s.engine.CheckPoolActive(kNode), TCE_RESULT_POOL_NOT_ACTIVE);
    }
}

TEST(TaskControllerEngineFailures, ARefusedPoolIsClearedAndNothingIsToldOrStored)
{
    Session s;
    s.Boot();
    RecordingStorage storage(s.log);
    RecordingConnectionHandler handler(s.log, "c");
    s.engine.SetStorageInterface(&storage);
    s.engine.AddConnectionUpdateHandler(&handler);
    s.Master(kNode, 1);
    s.UploadAndActivate(kNode, PoolWithParent5());
    EXPECT_TRUE(s.log.Take().empty());
    s.ProcessData(kNode, Bytes8({0x81, 0xFF}));
    EXPECT_EQ(Answers(s.system), (std::vector<std::string>{To(kNode, {0x91, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x04, 0xFF})}))
        << "the refused objects are gone";
}

TEST(TaskControllerEngineFailures, AMasterMessageWithByte0ZeroMakes255Members)
{
    Session s;
    s.Boot();
    s.Master(kNode, 0);
    EXPECT_EQ(s.engine.created, (std::vector<std::pair<std::uint8_t, std::uint8_t>>{{kNode, 255}}));
}

// --- Ageing ----------------------------------------------------------------

TEST(TaskControllerEngineAgeing, DropsAWorkingSetThatFellSilentAtTheThirdTick)
{
    Session s;
    s.Boot();
    RecordingConnectionHandler first(s.log, "first");
    RecordingConnectionHandler second(s.log, "second");
    s.engine.AddConnectionUpdateHandler(&first);
    s.engine.AddConnectionUpdateHandler(&second);
    s.system.AddNode(kMember, kMemberName);
    constexpr std::uint8_t kQuiet = 6;
    s.Master(kQuiet, 1);
    s.Master(kNode, 2);
    s.Member(kNode, kMemberName);

    for (int tick = 0; tick < 10; ++tick)
        s.engine.OnTimer(TaskControllerEngine::kAgeingTimer);
    EXPECT_TRUE(s.log.Take().empty()) << "no task message yet: never aged out";

    s.Task(kNode, true);
    s.engine.OnTimer(TaskControllerEngine::kAgeingTimer);
    s.Task(kNode, true);
    s.engine.OnTimer(TaskControllerEngine::kAgeingTimer);
    s.engine.OnTimer(TaskControllerEngine::kAgeingTimer);
    EXPECT_TRUE(s.log.Take().empty()) << "every task message starts the count again";
    s.engine.OnTimer(TaskControllerEngine::kAgeingTimer);
    EXPECT_EQ(s.log.Take(), (std::vector<std::string>{"first lost 5", "second lost 5"}));
    s.engine.OnTimer(TaskControllerEngine::kAgeingTimer);
    EXPECT_TRUE(s.log.Take().empty()) << "heard once";

    s.ProcessData(kNode, Bytes8({0x21}));
    s.ProcessData(kMember, Bytes8({0x21}));
    EXPECT_EQ(s.system.TakeDebugCodes(), (std::vector<int>{3, 3}));
    EXPECT_TRUE(Answers(s.system).empty());
    EXPECT_EQ(s.engine.RequestValue(kNode, 1, 2), 3);

    s.ProcessData(kQuiet, Bytes8({0x21}));
    EXPECT_EQ(Answers(s.system), (std::vector<std::string>{To(kQuiet, Bytes8({0x31}))}));
}

TEST(TaskControllerEngineAgeing, AFailedCreationSetsOutOfMemoryUntilAWorkingSetIsDropped)
{
    Session s;
    s.Boot();
    s.Master(kNode, 1);
    s.Task(kNode, true);
    s.engine.failCreation = true;
    s.Master(7, 1);
    EXPECT_EQ(s.system.TakeDebugCodes(), (std::vector<int>{1}));
    EXPECT_EQ(s.StatusByte4(), 0x80);

    s.engine.failCreation = false;
    s.Master(8, 1);
    EXPECT_EQ(s.engine.created.size(), 1u) << "no new working set while out of memory";

    for (int tick = 0; tick < 3; ++tick)
        s.engine.OnTimer(TaskControllerEngine::kAgeingTimer);
    EXPECT_EQ(s.StatusByte4(), 0x00);
    s.Master(8, 1);
    EXPECT_EQ(s.engine.created.size(), 2u);
}

// --- Deactivation, deletion, designators ----------------------------------

TEST(TaskControllerEngineDeactivation, DeactivatesDeletesAndActivatesAgain)
{
    Session s;
    s.Boot();
    RecordingStorage storage(s.log);
    RecordingConnectionHandler handler(s.log, "c");
    s.engine.SetStorageInterface(&storage);
    s.engine.AddConnectionUpdateHandler(&handler);
    s.Master(kNode, 1);
    s.UploadAndActivate(kNode, DdopWriter::Minimal().GetBytes());
    s.log.Take();
    std::shared_ptr<const TCE_DeviceConfigurationDescription> held;
    ASSERT_EQ(s.engine.GetDeviceDescription(kNode, held), 0);

    s.ProcessData(kNode, Bytes8({0x81, 0x00}));
    EXPECT_EQ(Answers(s.system), (std::vector<std::string>{To(kNode, {0x91, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF})}));
    EXPECT_EQ(s.log.Take(), (std::vector<std::string>{"c deactivated 5"}));
    std::shared_ptr<const TCE_DeviceConfigurationDescription> after = held;
    EXPECT_EQ(s.engine.GetDeviceDescription(kNode, after), 7);
    EXPECT_EQ(after, held) << "left untouched";
    s.ProcessData(kNode, Bytes8({0x81, 0x00}));
    EXPECT_EQ(Answers(s.system).size(), 1u);
    EXPECT_TRUE(s.log.Take().empty()) << "no second deactivation";

    s.ProcessData(kNode, Bytes8({0x81, 0xFF}));
    EXPECT_EQ(Answers(s.system), (std::vector<std::string>{To(kNode, {0x91, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF})}));
    EXPECT_EQ(s.log.Take(), (std::vector<std::string>{"storage store DVC", "c activated 5 task 0"}));

    s.ProcessData(kNode, Bytes8({0xA1}));
    EXPECT_EQ(Answers(s.system), (std::vector<std::string>{To(kNode, Bytes8({0xB1, 0x00}))}));
    EXPECT_EQ(s.log.Take(), (std::vector<std::string>{"c deactivated 5"}));
    EXPECT_EQ(s.engine.GetDeviceDescription(kNode, after), 7);
    EXPECT_EQ(held->GetDeviceObject()->GetDesignator(), "Sprayer") << "a held snapshot stays whole";

    s.UploadAndActivate(kNode, DdopWriter::Minimal().GetBytes());
    EXPECT_EQ(s.log.Take(), (std::vector<std::string>{"storage store DVC", "c activated 5 task 0"}));
    EXPECT_EQ(s.engine.GetDeviceDescription(kNode, after), 0);
    EXPECT_NE(after, held);
}

TEST(TaskControllerEngineDeactivation, ADesignatorChangePublishesAChangedCopy)
{
    Session s;
    s.Boot();
    RecordingDataHandler handler(s.log, "h");
    s.Master(kNode, 1);
    s.engine.AddDataUpdateHandler(kNode, &handler);
    s.UploadAndActivate(kNode, DdopWriter::Minimal().GetBytes());
    std::shared_ptr<const TCE_DeviceConfigurationDescription> before;
    ASSERT_EQ(s.engine.GetDeviceDescription(kNode, before), 0);

    s.ProcessData(kNode, {0xC1, 0x02, 0x00, 0x04, 'R', 'a', 't', 'e'});
    EXPECT_EQ(Answers(s.system), (std::vector<std::string>{To(kNode, Bytes8({0xD1, 0x02, 0x00, 0x00}))}));
    EXPECT_EQ(s.log.Take(), (std::vector<std::string>{"h designator 2 Rate"}));
    std::string designator;
    EXPECT_EQ(s.engine.GetObjectDesignator(kNode, 2, designator), 0);
    EXPECT_EQ(designator, "Rate");
    EXPECT_EQ(before->FindObject(2)->GetDesignator(), "Work state") << "the held copy does not change";
    std::shared_ptr<const TCE_DeviceConfigurationDescription> now;
    ASSERT_EQ(s.engine.GetDeviceDescription(kNode, now), 0);
    EXPECT_EQ(now->GetElementList().size(), 1u);

    // Longer than a designator may be: the pool's own check would refuse it.
    Bytes tooLong = {0xC1, 0x02, 0x00, 33};
    tooLong.insert(tooLong.end(), 33, 'x');
    s.ProcessData(kNode, tooLong);
    EXPECT_EQ(Answers(s.system), (std::vector<std::string>{To(kNode, Bytes8({0xD1, 0x02, 0x00, 0x01}))}));
    EXPECT_TRUE(s.log.Take().empty());
}

// --- Operations for other tasks -------------------------------------------

TEST(TaskControllerEngineOperations, AnUnknownNodeAnswers3AndQueuesNothing)
{
    Session s;
    s.Boot();
    s.Connect(kNode);
    TCE_NameFields name;
    std::string designator;
    std::shared_ptr<const TCE_DeviceConfigurationDescription> pool;
    const std::vector<std::pair<const char*, std::function<std::uint8_t()>>> calls = {
        {"SetChangeThreshold", [&] { return s.engine.SetChangeThreshold(kStranger, 1, 2, 3); }},
        {"SetTimeInterval", [&] { return s.engine.SetTimeInterval(kStranger, 1, 2, 3); }},
        {"SetThreshold", [&] { return s.engine.SetThreshold(kStranger, 1, 2, 3, true); }},
        {"SetDistanceInterval", [&] { return s.engine.SetDistanceInterval(kStranger, 1, 2, 3); }},
        {"RequestValue", [&] { return s.engine.RequestValue(kStranger, 1, 2); }},
        {"SetValue", [&] { return s.engine.SetValue(kStranger, 1, 2, 3); }},
        {"GetDeviceDescription", [&] { return s.engine.GetDeviceDescription(kStranger, pool); }},
        {"GetObjectDesignator", [&] { return s.engine.GetObjectDesignator(kStranger, 0, designator); }},
        {"CheckDeviceObject", [&] { return s.engine.CheckDeviceObject(kStranger); }},
        {"CheckPoolActive", [&] { return s.engine.CheckPoolActive(kStranger); }},
        {"GetDeviceNameFields", [&] { return s.engine.GetDeviceNameFields(kStranger, name); }},
    };
    for (const auto& [what, call] : calls)
        EXPECT_EQ(call(), 3) << what;
    for (int tick = 0; tick < 12; ++tick)
        s.engine.OnTimer(TaskControllerEngine::kSendTimer);
    EXPECT_TRUE(Answers(s.system).empty());
    EXPECT_FALSE(pool);
}

TEST(TaskControllerEngineOperations, QueriesReadTheActivePool)
{
    Session s;
    s.Boot();
    s.Master(kNode, 1);
    std::string designator;
    std::shared_ptr<const TCE_DeviceConfigurationDescription> pool;
    TCE_NameFields name;
    EXPECT_EQ(s.engine.CheckPoolActive(kNode), 7);
    EXPECT_EQ(s.engine.GetObjectDesignator(kNode, 0, designator), 7);
    EXPECT_EQ(s.engine.CheckDeviceObject(kNode), 7);
    EXPECT_EQ(s.engine.GetDeviceNameFields(kNode, name), 7);

    s.UploadAndActivate(kNode, DdopWriter::Sprayer().GetBytes());
    EXPECT_EQ(s.engine.CheckPoolActive(kNode), 0);
    EXPECT_EQ(s.engine.CheckDeviceObject(kNode), 0);
    EXPECT_EQ(s.engine.GetObjectDesignator(kNode, 30, designator), 0);
    EXPECT_EQ(designator, "ha");
    EXPECT_EQ(s.engine.GetObjectDesignator(kNode, 99, designator), 4);
    EXPECT_EQ(s.engine.GetDeviceNameFields(kNode, name), 0);
    EXPECT_EQ(name.manufacturerCode, 111);
    EXPECT_EQ(name.identityNumber, 4711u);
    ASSERT_EQ(s.engine.GetDeviceDescription(kNode, pool), 0);
    EXPECT_EQ(pool->GetElementList().size(), 5u);
    ASSERT_NE(pool->GetProcessDataObject(11), nullptr);
    ASSERT_NE(pool->GetProcessDataObject(11)->GetPresentation(), nullptr) << "resolved in the snapshot";
    EXPECT_EQ(pool->GetProcessDataObject(11)->GetPresentation(), pool->GetValuePresentationObject(30));
}

TEST(TaskControllerEngineOperations, MeasurementCommandsNeedTheTaskAndLeaveOnePerSendTick)
{
    Session s;
    s.Boot();
    s.Master(kNode, 1);
    s.UploadAndActivate(kNode, DdopWriter::Minimal().GetBytes());
    EXPECT_EQ(s.engine.SetChangeThreshold(kNode, 2, 67, 1), 8);
    EXPECT_EQ(s.engine.SetTimeInterval(kNode, 1, 141, 200), 8);
    EXPECT_EQ(s.engine.SetThreshold(kNode, 1, 141, 200, false), 8);
    EXPECT_EQ(s.engine.SetDistanceInterval(kNode, 1, 141, 200), 8);
    s.system.TakeTimerCalls();
    s.system.TakeWakes();
    EXPECT_EQ(s.engine.RequestValue(kNode, 0x015, 0x74), 0);
    EXPECT_EQ(s.engine.RequestValue(kNode, 0x015, 0x75), 0);
    EXPECT_TRUE(Answers(s.system).empty()) << "queued, not sent at once";
    // The first command wakes the engine, which starts the send tick; the
    // tick runs while messages wait and stops when none is left.
    EXPECT_EQ(s.system.TakeWakes(), (std::vector<std::uint8_t>{TaskControllerEngine::kSendWake}));
    s.engine.OnTimer(TaskControllerEngine::kSendWake);
    EXPECT_TRUE(Answers(s.system).empty()) << "a wake sends nothing: one message per tick";
    EXPECT_EQ(s.system.TakeTimerCalls(), (std::vector<TimerCall>{{true, 4, 10, true}}));
    s.engine.OnTimer(TaskControllerEngine::kSendTimer);
    EXPECT_EQ(Answers(s.system), (std::vector<std::string>{To(kNode, {0x52, 0x01, 0x74, 0x00, 0xFF, 0xFF, 0xFF, 0xFF})}));
    s.engine.OnTimer(TaskControllerEngine::kSendTimer);
    EXPECT_EQ(Answers(s.system), (std::vector<std::string>{To(kNode, {0x52, 0x01, 0x75, 0x00, 0xFF, 0xFF, 0xFF, 0xFF})}));
    EXPECT_EQ(s.system.TakeTimerCalls(), (std::vector<TimerCall>{{false, 4, 0, false}}));
    EXPECT_TRUE(s.system.TakeWakes().empty()) << "no wake while the tick ran";
    s.engine.OnTimer(TaskControllerEngine::kSendTimer);
    EXPECT_TRUE(Answers(s.system).empty());
    EXPECT_EQ(s.engine.RequestValue(kNode, 0x015, 0x74), 0);
    EXPECT_EQ(s.system.TakeWakes(), (std::vector<std::uint8_t>{TaskControllerEngine::kSendWake}));

    s.Task(kNode, true);
    EXPECT_EQ(s.engine.SetChangeThreshold(kNode, 2, 67, 1), 0);
}

TEST(TaskControllerEngineOperations, QueuedCommandsAreTheStandardsBytes)
{
    struct Case {
        const char* name;
        std::function<std::uint8_t(TaskControllerEngine&)> call;
        Bytes bytes;
    };
    const std::vector<Case> cases = {
        {"time interval", [](TaskControllerEngine& e) { return e.SetTimeInterval(kNode, 1, 141, 200); },
         {0x14, 0x00, 0x8D, 0x00, 0xC8, 0x00, 0x00, 0x00}},
        {"change threshold", [](TaskControllerEngine& e) { return e.SetChangeThreshold(kNode, 2, 67, 1); },
         {0x28, 0x00, 0x43, 0x00, 0x01, 0x00, 0x00, 0x00}},
        {"set value", [](TaskControllerEngine& e) { return e.SetValue(kNode, 0x015, 0x74, 10000); },
         {0x53, 0x01, 0x74, 0x00, 0x10, 0x27, 0x00, 0x00}},
        {"minimum threshold", [](TaskControllerEngine& e) { return e.SetThreshold(kNode, 0x123, 1, -1, false); },
         {0x36, 0x12, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"maximum threshold", [](TaskControllerEngine& e) { return e.SetThreshold(kNode, 0, 0x0201, 5, true); },
         {0x07, 0x00, 0x01, 0x02, 0x05, 0x00, 0x00, 0x00}},
        {"distance interval", [](TaskControllerEngine& e) { return e.SetDistanceInterval(kNode, 0xFFF, 0x10, 1000); },
         {0xF5, 0xFF, 0x10, 0x00, 0xE8, 0x03, 0x00, 0x00}},
        {"request value", [](TaskControllerEngine& e) { return e.RequestValue(kNode, 3, 0x0074); },
         {0x32, 0x00, 0x74, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    Session s;
    s.Boot();
    s.Connect(kNode);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(s.engine), 0);
        s.engine.OnTimer(TaskControllerEngine::kSendTimer);
        EXPECT_EQ(Answers(s.system), (std::vector<std::string>{To(kNode, c.bytes)}));
    }
}

TEST(TaskControllerEngineOperations, GetDeviceDescriptionDuringAnActivationAnswers7)
{
    Session s;
    s.Boot();
    RecordingStorage storage(s.log);
    s.engine.SetStorageInterface(&storage);
    s.Master(kNode, 1);
    s.UploadAndActivate(kNode, DdopWriter::Minimal().GetBytes());
    std::uint8_t during = 0;
    storage.duringStore = [&] {
        std::shared_ptr<const TCE_DeviceConfigurationDescription> pool;
        during = s.engine.GetDeviceDescription(kNode, pool);
    };
    s.ProcessData(kNode, Bytes8({0x81, 0xFF}));
    EXPECT_EQ(during, 7);
}

TEST(TaskControllerEngineOperations, SetTaskActiveNests)
{
    Session s;
    s.engine.SetSystemInterface(&s.system);
    s.engine.Start();
    s.engine.SetTaskActive(1);
    s.engine.OnTimer(TaskControllerEngine::kStartupTimer);
    s.system.TakeSent();
    EXPECT_EQ(s.StatusByte4(), -1) << "the call before running changed nothing";

    struct Step {
        std::uint8_t active;
        int statusByte4; // -1: no early status
    };
    const std::vector<Step> steps = {{0, -1}, {1, 0x01}, {1, -1}, {0, -1}, {0, 0x00}, {0, -1}, {1, 0x01}};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        s.engine.SetTaskActive(steps[i].active);
        EXPECT_EQ(s.StatusByte4(), steps[i].statusByte4) << "step " << i;
    }
}

TEST(TaskControllerEngineOperations, ClearStorageInterfaceForgetsOnlyThePresentStorage)
{
    Session s;
    s.Boot();
    RecordingStorage present(s.log);
    CallLog otherLog;
    RecordingStorage other(otherLog);
    s.engine.SetStorageInterface(&present);
    s.engine.SetStorageInterface(nullptr);
    s.engine.ClearStorageInterface(&other);
    s.Master(kNode, 1);
    s.UploadAndActivate(kNode, DdopWriter::Minimal().GetBytes());
    EXPECT_EQ(s.log.Take(), (std::vector<std::string>{"storage store DVC"}));

    s.engine.ClearStorageInterface(&present);
    s.ProcessData(kNode, Bytes8({0xA1}));
    s.UploadAndActivate(kNode, DdopWriter::Minimal().GetBytes());
    EXPECT_TRUE(s.log.Take().empty());
    EXPECT_TRUE(otherLog.Take().empty());
}

TEST(TaskControllerEngineOperations, StopForgetsWorkingSetsAndHandlersWithoutTellingThem)
{
    Session s;
    s.Boot();
    RecordingConnectionHandler handler(s.log, "c");
    s.engine.AddConnectionUpdateHandler(&handler);
    s.Master(kNode, 1);
    s.Task(kNode, true);
    s.UploadAndActivate(kNode, DdopWriter::Minimal().GetBytes());
    EXPECT_EQ(s.engine.RequestValue(kNode, 1, 2), 0);
    s.log.Take();

    s.engine.Stop();
    EXPECT_EQ(s.system.TakeTimerCalls(), (std::vector<TimerCall>{{false, 1, 0, false},
                                                                 {false, 3, 0, false},
                                                                 {false, 2, 0, false},
                                                                 {false, 4, 0, false}}));
    EXPECT_TRUE(s.log.Take().empty());
    s.ProcessData(kNode, Bytes8({0x21}));
    EXPECT_EQ(s.system.TakeDebugCodes(), (std::vector<int>{2}));

    s.Boot();
    EXPECT_EQ(s.engine.CheckPoolActive(kNode), 3) << "no working set survives a stop";
    s.Master(kNode, 1);
    s.UploadAndActivate(kNode, DdopWriter::Minimal().GetBytes());
    EXPECT_TRUE(s.log.Take().empty()) << "the handler was forgotten";
    s.engine.OnTimer(TaskControllerEngine::kSendTimer);
    EXPECT_TRUE(Answers(s.system).empty()) << "queued commands died with their working set";
}

} // namespace
