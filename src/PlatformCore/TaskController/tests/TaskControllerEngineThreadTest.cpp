// The engine's operations and snapshots used from other threads while a
// client session runs on the task controller thread (run under TSan and ASan).
#include "EngineSession.hpp"

#include "TestSupport/DdopWriter.hpp"
#include "TestSupport/WaitFor.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tcetest;
using testsupport::DdopWriter;
using testsupport::WaitFor;
using PoolPtr = std::shared_ptr<const TCE_DeviceConfigurationDescription>;

constexpr std::uint8_t kNode = 5;

// Everything a reader of a device description looks at.
std::string ReadAll(const TCE_DeviceConfigurationDescription& pool)
{
    std::string text;
    for (const auto& [id, object] : pool.GetObjects())
        text += std::to_string(id) + "=" + object->GetDesignator() + ";";
    for (const TCE_DETObject* element : pool.GetElementList()) {
        text += "E" + std::to_string(element->GetElementNumber());
        for (const TCE_DeviceDescriptionObjectBase* child : element->GetChildObjects())
            text += "/" + child->GetDesignator();
    }
    if (const TCE_DVCObject* device = pool.GetDeviceObject())
        text += device->GetDeviceElement() != nullptr ? device->GetDeviceElement()->GetDesignator() : "?";
    return text;
}

TEST(TaskControllerEngineThreads, OperationsFromTwoThreadsDuringASession)
{
    Session s;
    s.Boot();
    RecordingConnectionHandler connection(s.log, "c");
    s.engine.AddConnectionUpdateHandler(&connection);
    std::atomic<bool> done{false};

    // The status task's thread.
    std::thread status([&] {
        while (!done)
            s.engine.OnTimer(TaskControllerEngine::kStatusTimer);
    });
    // Two users of the engine: the documentation and the implement side.
    const auto user = [&](int which) {
        CallLog log;
        RecordingDataHandler data(log, "d");
        RecordingConnectionHandler watcher(log, "w");
        RecordingStorage storage(log);
        std::string designator;
        while (!done) {
            s.engine.AddDataUpdateHandler(kNode, &data);
            s.engine.AddConnectionUpdateHandler(&watcher);
            s.engine.SetStorageInterface(&storage);
            s.engine.SetTaskActive(1);
            s.engine.RequestValue(kNode, 1, 0x74);
            s.engine.SetTimeInterval(kNode, 1, 0x74, 200 * which);
            s.engine.SetValue(kNode, 2, 0x01, which);
            PoolPtr pool;
            if (s.engine.GetDeviceDescription(kNode, pool) == 0) {
                EXPECT_FALSE(ReadAll(*pool).empty());
            }
            s.engine.GetObjectDesignator(kNode, 2, designator);
            s.engine.CheckDeviceObject(kNode);
            s.engine.SetTaskActive(0);
            s.engine.ClearStorageInterface(&storage);
            s.engine.RemoveConnectionUpdateHandler(&watcher);
            s.engine.RemoveDataUpdateHandler(kNode, &data);
        }
        // A handler removed during a walk may still get that one call: these
        // live until `done`, which is set only after the session has ended.
    };
    std::thread first(user, 1);
    std::thread second(user, 2);

    const Bytes pool = DdopWriter::Sprayer().GetBytes();
    for (int round = 0; round < 40; ++round) {
        s.Master(kNode, 1);
        s.Task(kNode, round % 2 == 0);
        s.UploadAndActivate(kNode, pool);
        s.ProcessData(kNode, {0x53, 0x01, 0x74, 0x00, 0x10, 0x27, 0x00, 0x00});
        s.ProcessData(kNode, {0xC1, 0x0B, 0x00, 0x04, 'A', 'r', 'e', 'a'});
        for (int tick = 0; tick < 5; ++tick)
            s.engine.OnTimer(TaskControllerEngine::kSendTimer);
        s.ProcessData(kNode, Bytes8({round % 3 == 0 ? std::uint8_t{0xA1} : std::uint8_t{0x81}, 0x00}));
        s.engine.OnTimer(TaskControllerEngine::kAgeingTimer);
        s.system.TakeSent();
    }
    for (int tick = 0; tick < 3; ++tick)
        s.engine.OnTimer(TaskControllerEngine::kAgeingTimer);
    EXPECT_EQ(s.engine.CheckPoolActive(kNode), 3) << "the silent working set is gone";
    done = true;
    status.join();
    first.join();
    second.join();
    EXPECT_TRUE(s.system.TakeDebugCodes().empty());
}

// A reader on another thread holds the pool it was handed while the working
// set drops it; the copy it holds stays whole and unchanged.
TEST(TaskControllerEngineThreads, AHeldSnapshotOutlivesWhatTheWorkingSetDoesWithItsPool)
{
    struct Case {
        const char* name;
        std::function<void(Session&)> change;
    };
    const std::vector<Case> cases = {
        {"deleted", [](Session& s) { s.ProcessData(kNode, Bytes8({0xA1})); }},
        {"deactivated", [](Session& s) { s.ProcessData(kNode, Bytes8({0x81, 0x00})); }},
        {"replaced",
         [](Session& s) {
             s.ProcessData(kNode, Bytes8({0xA1}));
             s.UploadAndActivate(kNode, DdopWriter::Minimal().GetBytes());
         }},
        {"renamed", [](Session& s) { s.ProcessData(kNode, {0xC1, 0x01, 0x00, 0x03, 'B', 'o', 'b', 0xFF}); }},
        {"lost",
         [](Session& s) {
             for (int tick = 0; tick < 3; ++tick)
                 s.engine.OnTimer(TaskControllerEngine::kAgeingTimer);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        s.Boot();
        s.Master(kNode, 1);
        s.Task(kNode, true);
        s.UploadAndActivate(kNode, DdopWriter::Sprayer().GetBytes());

        std::atomic<int> phase{0};
        std::string before;
        std::string after;
        std::thread reader([&] {
            PoolPtr held;
            if (s.engine.GetDeviceDescription(kNode, held) != 0) {
                phase = -1;
                return;
            }
            before = ReadAll(*held);
            phase = 1;
            WaitFor([&] { return phase == 2; });
            after = ReadAll(*held);
        });
        WaitFor([&] { return phase != 0; });
        const bool holding = phase == 1;
        if (holding)
            c.change(s);
        phase = 2;
        reader.join();
        ASSERT_TRUE(holding) << "the reader got no pool";
        EXPECT_EQ(after, before);
        EXPECT_NE(before.find("Boom"), std::string::npos);
    }
}

} // namespace
