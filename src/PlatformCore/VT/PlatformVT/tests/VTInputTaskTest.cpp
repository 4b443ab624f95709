#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "FileSystem/FSPaths.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTInputEvents.hpp"
#include "PlatformVT/VTInputTask.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"
#include "VTFirstRender.hpp"
#include "VTPumpTap.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A record as the window writes it.
Bytes Record(std::uint32_t kind, std::int8_t event, std::uint32_t word, std::uint8_t keyState = 0)
{
    Bytes r(kVTInputRecordSize, 0);
    for (int i = 0; i < 4; ++i) {
        r[i] = std::uint8_t(kind >> (8 * i));
        r[8 + i] = std::uint8_t(word >> (8 * i));
    }
    r[4] = std::uint8_t(event);
    r[12] = keyState;
    return r;
}
Bytes Key(std::int8_t event, std::uint32_t code, std::uint8_t state = 0) { return Record(VT_INPUT_KEY, event, code, state); }
Bytes Touch(std::int8_t event, std::uint16_t x, std::uint16_t y)
{
    return Record(VT_INPUT_POINTER, event, std::uint32_t(y) << 16 | x);
}
Bytes PathRecord(std::uint32_t kind, const std::string& path)
{
    Bytes r = Record(kind, 0, 0);
    std::memcpy(r.data() + kVTInputPathOffset, path.data(), std::min(path.size(), r.size() - kVTInputPathOffset));
    return r;
}

// The terminal with its first-stage pump tapped, on a hand-stepped clock.
class InputTaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TimerServiceSetClock(&clock);
        FSSetDataRoot(root.Str());
        TheVT().Initialize();
        tap = std::make_unique<VTPumpTap>(TheVT().GetHandConnection());
    }
    void TearDown() override
    {
        tap.reset();
        VTSetRenderEnabled(false);
        TheVT().Destroy();
        TimerServiceSetClock(nullptr);
    }

    // The events posted so far, as bytes.
    std::vector<Bytes> Events()
    {
        std::vector<Bytes> events;
        for (const std::unique_ptr<VTMessage>& m : tap->TakeAll()) {
            if (m == nullptr) {
                ADD_FAILURE() << "the marker never came";
                break;
            }
            events.emplace_back(m->GetBuffer(), m->GetBuffer() + m->GetMessageLength());
        }
        return events;
    }

    SteppedClock clock{1000};
    testsupport::TempDir root{"vtinput"};
    testsupport::OutputCapture quiet;
    std::unique_ptr<VTPumpTap> tap;
};

const Bytes kKeyEnterDown = {0x14, 0x04, 0x00, 0x00, 0x00, 0x01, 0xFF, 0xFF};

TEST_F(InputTaskTest, RecordsWaitInTheQueueUntilTheFirstRender)
{
    const std::uint32_t queue = MsgQCreate(30, kVTInputRecordSize);
    ASSERT_NE(queue, MSGQ_NULL_ID);
    MsgQSetName(queue, "BspUserInputQ");
    std::atomic<bool> running{true};
    std::thread task([&] { VTInputTask(running); });
    const Bytes enter = Key(1, 4, 1);
    ASSERT_EQ(MsgQSend(queue, enter.data(), std::uint32_t(enter.size()), 0), 0);
    for (int step = 0; step < 200; ++step)
        clock.Advance(2);
    EXPECT_EQ(MsgQGetCount(queue), 1) << "not read before the screen is up";

    RenderFirstPass(clock);
    EXPECT_TRUE(testsupport::WaitFor([&] {
        clock.Advance(2);
        return MsgQGetCount(queue) == 0;
    }));
    // Taken off the queue is not yet posted: the marker goes behind the
    // event only once it is there.
    EXPECT_TRUE(tap->WaitForCount(1));
    EXPECT_EQ(Events(), std::vector<Bytes>{kKeyEnterDown});

    // As the terminal's stop does: the flag, then a record that ends the
    // task's wait for input.
    running = false;
    const std::uint8_t wake[kVTInputRecordSize] = {};
    ASSERT_EQ(MsgQSend(queue, wake, sizeof wake, 0), 0);
    std::atomic<bool> ended{false};
    std::thread stopper([&] {
        task.join();
        ended = true;
    });
    EXPECT_TRUE(testsupport::WaitFor([&] {
        clock.Advance(2);
        return ended.load();
    }));
    stopper.join();
    MsgQDelete(queue);
}

TEST_F(InputTaskTest, AHeldKeyOrTouchIsReportedStuckOnce)
{
    RenderFirstPass(clock);
    VTInputHandler input({3, 2});
    auto handle = [&](const Bytes& record) { input.Handle(record.data(), record.size()); };
    const Bytes right = {0x14, 0x01, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF};
    const Bytes bezelStuck = {0x14, 48, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF};
    const Bytes touchStuck = {0x14, 47, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF};

    // The right arrow held: its repeats until the limit, then the stuck code.
    handle(Key(1, 1, 1));
    for (int i = 0; i < 6; ++i)
        handle(Key(0, 1));
    EXPECT_EQ(Events(), (std::vector<Bytes>{{0x14, 0x01, 0x00, 0x00, 0x00, 0x01, 0xFF, 0xFF}, right, right, bezelStuck}));
    // Enter held counts without repeating; a new press starts the count anew.
    handle(Key(1, 4, 1));
    for (int i = 0; i < 2; ++i)
        handle(Key(0, 4));
    EXPECT_EQ(Events(), std::vector<Bytes>{kKeyEnterDown});
    handle(Key(0, 4));
    handle(Key(0, 7));  // a letter's repeat does not count
    handle(Key(0, 4));
    EXPECT_EQ(Events(), std::vector<Bytes>{bezelStuck});

    handle(Touch(1, 300, 200));
    for (int i = 0; i < 4; ++i)
        handle(Touch(0, 300, 200));
    handle(Touch(-1, 300, 200));
    EXPECT_EQ(Events(), (std::vector<Bytes>{{0x13, 0x2C, 0x01, 0xC8, 0x00, 0x01, 0xFF, 0xFF}, touchStuck,
                                            {0x13, 0x2C, 0x01, 0xC8, 0x00, 0xFF, 0xFF, 0xFF}}));
}

TEST_F(InputTaskTest, StuckLimitsComeFromTheTerminalsDataFile)
{
    VTStuckLimits limits = VTReadStuckLimits();
    EXPECT_EQ(limits.bezel, 100000u);
    EXPECT_EQ(limits.touchscreen, 100000u);
    EXPECT_TRUE(quiet.Contains("PlatformVT: ERROR - Couldn't open file 'VTData.sdm'\n"));
    testsupport::WriteFileBytes(FSHostPath(FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "PlatformVT", "VTData.sdm")),
                                "[StuckCounts]\nBezel = 40\nTouchscreen = 7\n");
    limits = VTReadStuckLimits();
    EXPECT_EQ(limits.bezel, 40u);
    EXPECT_EQ(limits.touchscreen, 7u);
}

TEST_F(InputTaskTest, RecordsNameFilesToReplay)
{
    RenderFirstPass(clock);
    VTInputHandler input({});
    const std::string recording = (root.Path() / "one.rec").string();
    testsupport::WriteFileBytes(recording, std::string("\x08\x00\x00\x00\xA8\xE8\x03\x05\x00\x00\x00\xFF", 12));
    const Bytes record = PathRecord(VT_INPUT_REPLAY_RECORDING, recording);
    input.Handle(record.data(), record.size());
    EXPECT_EQ(Events(), (std::vector<Bytes>{{0xA8, 0xE8, 0x03, 0x05, 0x00, 0x00, 0x00, 0xFF}}));
    // A path that fills the record without its zero byte is read to the
    // record's end and no further.
    const Bytes unended = PathRecord(VT_INPUT_REPLAY_RECORDING, std::string(kVTInputRecordSize, 'x'));
    input.Handle(unended.data(), unended.size());
    const Bytes unknownKind = Record(7, 1, 4, 1);
    input.Handle(unknownKind.data(), unknownKind.size());
    EXPECT_TRUE(Events().empty());
}

// Input reaches the terminal from threads of its own while the terminal's
// threads bring other pools to the front: every event names a pool that was
// in front.
TEST_F(InputTaskTest, EventsPostedWhilePoolsChangeNameAPoolThatWasInFront)
{
    constexpr unsigned kEvents = 200;
    // Each event after the first waits for another change. The counters are
    // read relaxed so that they order nothing between the two threads.
    std::atomic<unsigned> changes{0};
    std::atomic<unsigned> posted{0};
    std::atomic<bool> stalled{false};  // no change came for an event
    std::thread input([&] {
        unsigned seen = 0;
        for (unsigned event = 0; event < kEvents; ++event) {
            if (event > 0 && !testsupport::WaitFor([&] { return changes.load(std::memory_order_relaxed) > seen; },
                                                   std::chrono::seconds(5), std::chrono::milliseconds(0))) {
                stalled = true;
                return;
            }
            seen = changes.load(std::memory_order_relaxed);
            VTPostKeyEventFor(46, 1, 0x99);
            posted.fetch_add(1, std::memory_order_relaxed);
        }
    });
    const std::uint16_t shown[] = {VT_POOL_USER_SETTINGS, VT_POOL_AUX_CONTROLS};
    for (unsigned change = 0; posted.load(std::memory_order_relaxed) < kEvents && !stalled.load(); ++change) {
        TheVT().ChangeActivePool(4, shown[change % 2], 0xFFFF);
        changes.fetch_add(1, std::memory_order_relaxed);
    }
    input.join();
    ASSERT_FALSE(stalled.load());
    ASSERT_TRUE(tap->WaitForCount(kEvents));
    for (const VTPumpTap::Posted& event : tap->All())
        EXPECT_TRUE(event.source == VT_POOL_LAYOUT_MANAGER || std::count(std::begin(shown), std::end(shown), event.source))
            << event.source;
}

}  // namespace
