/*
 * Calls the UIManager commands and compares the bytes that reach a recording client. A command
 * obtains the object pool through the two functions given to UIManagerSetPoolAccess, which here
 * are Acquire and Release working on the TestPoolLock of the running test. To show that a call
 * sends nothing, a test sends a known command after it and expects that command alone. The last
 * test covers the hand-over of the pool between two threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport/PlatformEnvironment.hpp"
#include "TestSupport/RecordingClient.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"
#include "UISupport/UIManager.hpp"
#include "VIAPI/VI.hpp"
#include "VIAPI/VIObjectPool.hpp"

namespace {

// Registered while static objects are set up, before the tests run. The framework takes ownership
// of the environment and deletes it.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);

using Bytes = std::vector<std::uint8_t>;
using kx3::PoolObject;
using kx3::VTType;

// The pool lock of the test: one holder at a time, and counts of what the
// user interface did with it.
struct TestPoolLock {
    // Guards the fields below for short moments. Possession of the pool is the held flag, so the
    // counts can be read while a thread has the pool.
    std::mutex lock;
    std::condition_variable changed;
    bool held = false;
    VIObjectPool* pool = nullptr;
    int acquires = 0;
    int releases = 0;
    // Threads that have asked for the pool and not yet got it. A test uses it to learn that
    // another thread has arrived at the lock.
    int waiting = 0;
};
// Acquire and Release are plain functions with no argument to carry the lock, so they find it
// here. The fixture sets it before it installs them.
TestPoolLock* g_lock = nullptr;

VIObjectPool* Acquire()
{
    std::unique_lock guard(g_lock->lock);
    // As the program's pool lock: no pool, nothing taken.
    if (g_lock->pool == nullptr)
        return nullptr;
    ++g_lock->waiting;
    g_lock->changed.notify_all();
    // The wait gives the mutex back while the thread sleeps; otherwise Release could not enter to
    // clear held. The condition is tested again on waking, so of several waiting threads one gets
    // the pool and the others go on waiting.
    g_lock->changed.wait(guard, [] { return !g_lock->held; });
    --g_lock->waiting;
    g_lock->held = true;
    ++g_lock->acquires;
    return g_lock->pool;
}

void Release()
{
    std::lock_guard guard(g_lock->lock);
    g_lock->held = false;
    ++g_lock->releases;
    g_lock->changed.notify_all();
}

class UIManagerCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(recorder.Ready());
        recorder.Attach(client, pool);
        // The pool and the lock pointer are in place before the access functions are installed,
        // since Acquire uses both from its first call.
        lock.pool = &pool;
        g_lock = &lock;
        UIManagerSetPoolAccess(&Acquire, &Release);
    }
    void TearDown() override
    {
        // The access functions are removed before the pointer is cleared, so that no command can
        // reach Acquire with a null g_lock.
        UIManagerSetPoolAccess(nullptr, nullptr);
        g_lock = nullptr;
    }

    // The recorder is built with the path of this directory, so the directory has to be declared
    // first; it is then also destroyed after the recorder.
    testsupport::TempDir root{"uimanager"};
    testsupport::RecordingClient recorder{root.Str().c_str()};
    VI client;
    VIObjectPool pool;
    TestPoolLock lock;
};

// The object type is part of the constant's type, which lets ChangeSoftKeyMask send 0x01 for a
// data mask and 0x02 for an alarm mask without a further argument.
constexpr PoolObject<VTType::DataMask> kMask{1006};
constexpr PoolObject<VTType::AlarmMask> kAlarm{3938};
constexpr PoolObject<VTType::SoftKeyMask> kSoftKeys{10015};
constexpr PoolObject<VTType::OutputString> kText{1031};
constexpr PoolObject<VTType::StringVariable> kVariable{1002};
constexpr PoolObject<VTType::InputList> kList{1212};

TEST_F(UIManagerCommands, EachOperationSendsItsBytes)
{
    struct Case {
        const char* what;
        std::function<void()> call;
        Bytes sent;
    };
    // Ids and numbers go low byte first: 1204 is 0x04B4 and appears as 0xB4, 0x04. Several rows
    // pass a value wider than its field to show what is kept: list value 300 (0x012C) is sent as
    // 0x2C, width 0x12345 as 0x45, 0x23, and colour 0x1FF as 0xFF. The meter angle is sent halved,
    // 180 as 90, and the second option flag alone gives 0x02. Unused bytes are 0xFF in many
    // commands but 0x00 in the value and attribute writes that carry a number.
    const Case cases[] = {
        {"SelectInputObject", [] { UIManager::SelectInputObject(1204); }, {0xA2, 0xB4, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0}},
        {"ActivateInputObject", [] { UIManager::ActivateInputObject(1204); }, {0xA2, 0xB4, 0x04, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"ChangeActiveMask", [] { UIManager::ChangeActiveMask(kMask); }, {0xAD, 0x00, 0x01, 0xEE, 0x03, 0xFF, 0xFF, 0xFF}},
        {"ChangeSoftKeyMask data", [] { UIManager::ChangeSoftKeyMask(kMask, kSoftKeys); }, {0xAE, 0x01, 0xEE, 0x03, 0x1F, 0x27, 0xFF, 0xFF}},
        {"ChangeSoftKeyMask alarm", [] { UIManager::ChangeSoftKeyMask(kAlarm, kSoftKeys); }, {0xAE, 0x02, 0x62, 0x0F, 0x1F, 0x27, 0xFF, 0xFF}},
        {"SetRegionMask empties", [] { UIManager::SetRegionMask(18, 0xFFFF); }, {0x65, 0xFF, 0xFF, 0x12, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"SetRegionMask", [] { UIManager::SetRegionMask(18, 256); }, {0x65, 0x00, 0x01, 0x12, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"ShowHideObject", [] { UIManager::ShowHideObject(1036, false); }, {0xA0, 0x0C, 0x04, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"EnableDisableObject", [] { UIManager::EnableDisableObject(1143, true); }, {0xA1, 0x77, 0x04, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"ChangeVariableReference", [] { UIManager::ChangeVariableReference(kText, kVariable); }, {0xAF, 0x07, 0x04, 0x06, 0xEA, 0x03, 0x00, 0x00}},
        {"ChangeListItem", [] { UIManager::ChangeListItem(kList, 30001, 2); }, {0xB1, 0xBC, 0x04, 0x02, 0x31, 0x75, 0xFF, 0xFF}},
        {"ChangeInputBooleanValue", [] { UIManager::ChangeInputBooleanValue(2192, true); }, {0xA8, 0x90, 0x08, 0xFF, 0x01, 0x00, 0x00, 0x00}},
        {"ChangeInputListValue 300", [] { UIManager::ChangeInputListValue(1212, 300); }, {0xA8, 0xBC, 0x04, 0xFF, 0x2C, 0x00, 0x00, 0x00}},
        {"ChangeNumericValue", [] { UIManager::ChangeNumericValue(1204, 0x12345678); }, {0xA8, 0xB4, 0x04, 0xFF, 0x78, 0x56, 0x34, 0x12}},
        {"ChangeNumericValueShort", [] { UIManager::ChangeNumericValueShort(3942, 1036); }, {0xA8, 0x66, 0x0F, 0xFF, 0x0C, 0x04, 0x00, 0x00}},
        {"ChangeFontAttributes", [] { UIManager::ChangeFontAttributes(10000, 1, 6, 0, 2); }, {0xAA, 0x10, 0x27, 0x01, 0x06, 0x00, 0x02, 0xFF}},
        {"ChangeLineAttributes", [] { UIManager::ChangeLineAttributes(10005, 1, 2, 0xAAAA); }, {0xAB, 0x15, 0x27, 0x01, 0x02, 0xAA, 0xAA, 0xFF}},
        {"ChangeFillAttributes", [] { UIManager::ChangeFillAttributes(10009, 2, 7, 0xFFFF); }, {0xAC, 0x19, 0x27, 0x02, 0x07, 0xFF, 0xFF, 0xFF}},
        {"ChangeEndPoint", [] { UIManager::ChangeEndPoint(20, 300, 10, 1); }, {0xA9, 0x14, 0x00, 0x2C, 0x01, 0x0A, 0x00, 0x01}},
        {"ChangePriority", [] { UIManager::ChangePriority(kAlarm, 1); }, {0xB0, 0x62, 0x0F, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"ControlAudioSignal", [] { UIManager::ControlAudioSignal(2, 1000, 200, 100); }, {0xA3, 0x02, 0xE8, 0x03, 0xC8, 0x00, 0x64, 0x00}},
        {"ChangeSize", [] { UIManager::ChangeSize(1036, 480, 272); }, {0xA6, 0x0C, 0x04, 0xE0, 0x01, 0x10, 0x01, 0xFF}},
        {"ChangeMaskSize", [] { UIManager::ChangeMaskSize(1006, 480, 272, 3); }, {0xA6, 0xEE, 0x03, 0xE0, 0x01, 0x10, 0x01, 0x03}},
        {"EndOfObjectPool", [] { UIManager::EndOfObjectPool(); }, {0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"SendEscape", [] { UIManager::SendEscape(); }, {0x92, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"RequestStringValue", [] { UIManager::RequestStringValue(1031); }, {0x66, 0x07, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"ChangeMaskObjectAttribute", [] { UIManager::ChangeMaskObjectAttribute(kMask, 1143, 'B'); }, {0xAF, 0xEE, 0x03, 0xCD, 'B', 0x77, 0x04, 0xFF}},
        {"ChangeAttribute203", [] { UIManager::ChangeAttribute203(1143, 1002); }, {0xAF, 0x77, 0x04, 0xCB, 0xEA, 0x03, 0xFF, 0xFF}},
        {"SetContainerFlag", [] { UIManager::SetContainerFlag(PoolObject<VTType::Container>{1036}, true); }, {0xAF, 0x0C, 0x04, 0xD1, 0x01, 0xFF, 0xFF, 0xFF}},
        {"SendContainerCommand", [] { UIManager::SendContainerCommand(PoolObject<VTType::Container>{1036}); }, {0xAF, 0x0C, 0x04, 0xD3, 0x04, 0xFF, 0xFF, 0xFF}},
        {"ChangePictureGraphicAttribute201", [] { UIManager::ChangePictureGraphicAttribute201(PoolObject<VTType::PictureGraphic>{1206}, 0x0102); }, {0xAF, 0xB6, 0x04, 0xC9, 0x02, 0x01, 0x00, 0x00}},
        {"MCAlarmShortCommand", [] { UIManager::MCAlarmShortCommand(3938); }, {0x61, 0x00, 0x62, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"EnqueueDequeueMCAlarm", [] { UIManager::EnqueueDequeueMCAlarm(1, 2, 3, 4, 5); }, {0x61, 0x09, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0x05, 0x00}},
        {"ChangeChildPosition", [] { UIManager::ChangeChildPosition(1006, 1036, 10, 300); }, {0xB4, 0xEE, 0x03, 0x0C, 0x04, 0x0A, 0x00, 0x2C, 0x01}},
        // The family: one row of the table per width.
        {"InputNumberMinValue", [] { UIManager::ChangeInputNumberMinValue(PoolObject<VTType::InputNumber>{30001}, 0x01020304); }, {0xAF, 0x31, 0x75, 0x07, 0x04, 0x03, 0x02, 0x01}},
        {"ButtonWidth", [] { UIManager::ChangeButtonWidth(PoolObject<VTType::Button>{1143}, 0x12345); }, {0xAF, 0x77, 0x04, 0x01, 0x45, 0x23, 0x00, 0x00}},
        {"DataMaskBackgroundColour", [] { UIManager::ChangeDataMaskBackgroundColour(kMask, 0x1FF); }, {0xAF, 0xEE, 0x03, 0x01, 0xFF, 0x00, 0x00, 0x00}},
        {"MeterStartAngle", [] { UIManager::ChangeMeterStartAngle(PoolObject<VTType::Meter>{30002}, 180); }, {0xAF, 0x32, 0x75, 0x07, 90, 0x00, 0x00, 0x00}},
        {"InputNumberOptions2", [] { UIManager::ChangeInputNumberOptions2(PoolObject<VTType::InputNumber>{30001}, false, true); }, {0xAF, 0x31, 0x75, 0x0F, 0x02, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.call();
        // The message is taken after each call, so the bytes are compared with the case that
        // caused them, and the trace names that case on a failure.
        EXPECT_EQ(recorder.Take(1), std::vector<Bytes>{c.sent});
    }
    // Every command took and gave the pool once.
    EXPECT_EQ(lock.acquires, lock.releases);
    EXPECT_FALSE(lock.held);
}

TEST_F(UIManagerCommands, ChangeStringValueCutsAtTwoHundredFiftySixBytesAndNeedsAText)
{
    const std::string text(300, 'x');
    UIManager::ChangeStringValue(1031, text);
    const std::vector<Bytes> sent = recorder.Take(1);
    ASSERT_EQ(sent.size(), 1u);
    // Five bytes come before the text: the command, the object id and the length. The length of
    // 256 is 0x0100 and therefore appears as 0x00, 0x01.
    ASSERT_EQ(sent[0].size(), 5u + 256u);
    EXPECT_EQ(Bytes(sent[0].begin(), sent[0].begin() + 5), (Bytes{0xB3, 0x07, 0x04, 0x00, 0x01}));
    EXPECT_EQ(std::string(sent[0].begin() + 5, sent[0].end()), text.substr(0, 256));

    // A null text is dropped even though a length of 4 is given. The call after it proves this,
    // because its message is the only one to arrive.
    UIManager::ChangeStringValue(1031, nullptr, 4);
    UIManager::ChangeStringValue(1031, "ab", 2);
    EXPECT_EQ(recorder.Take(1), (std::vector<Bytes>{{0xB3, 0x07, 0x04, 0x02, 0x00, 'a', 'b'}}));
}

TEST_F(UIManagerCommands, IfChangedOperationsSendOnlyAChange)
{
    // The first call finds 1143 different from the cached 0xFFFF, so it sends and stores it. The
    // second finds it equal and sends nothing, and the third sends 1141. The caller owns the cache
    // and passes its address each time.
    std::uint16_t cache = 0xFFFF;
    UIManager::ChangeMaskObjectAttributeIfChanged(kMask, 'A', &cache, 1143);
    UIManager::ChangeMaskObjectAttributeIfChanged(kMask, 'A', &cache, 1143);
    UIManager::ChangeMaskObjectAttributeIfChanged(kMask, 'A', &cache, 1141);
    EXPECT_EQ(cache, 1141);
    const std::vector<Bytes> expected = {{0xAF, 0xEE, 0x03, 0xCD, 'A', 0x77, 0x04, 0xFF},
                                         {0xAF, 0xEE, 0x03, 0xCD, 'A', 0x75, 0x04, 0xFF}};
    EXPECT_EQ(recorder.Take(2), expected);

    // Both caches already hold the value asked for, so the escape sent afterwards has to be the
    // only message.
    std::uint16_t shortCache = 5;
    UIManager::ChangeNumericValueShortIfChanged(3942, &shortCache, 5);
    std::uint16_t referenceCache = 1002;
    UIManager::ChangeVariableReferenceIfChanged(kText, &referenceCache, kVariable);
    UIManager::SendEscape();
    EXPECT_EQ(recorder.Take(1), (std::vector<Bytes>{{0x92, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}));
}

TEST_F(UIManagerCommands, RunTimeIdsOutsideTheirRangeNameNoObject)
{
    // 30001 and 39999 are kept, while 1031 and 40000, one past the last accepted id, turn into
    // 0xFFFF. An id from elsewhere in the pool can thus not be addressed as a run-time object.
    EXPECT_EQ(UIRunTimeObject<VTType::OutputString>(30001).id, 30001);
    EXPECT_EQ(UIRunTimeObject<VTType::OutputString>(39999).id, 39999);
    EXPECT_EQ(UIRunTimeObject<VTType::OutputString>(1031).id, 0xFFFF);
    EXPECT_EQ(UIRunTimeObject<VTType::OutputString>(40000).id, 0xFFFF);
}

TEST_F(UIManagerCommands, WithoutAPoolNothingIsSent)
{
    // Two ways to have no pool: first Acquire answers null, then no access functions are set at
    // all. The escape is dropped in both cases and is not kept for later, as the single message at
    // the end shows.
    lock.pool = nullptr;
    UIManager::SendEscape();
    UIManagerSetPoolAccess(nullptr, nullptr);
    UIManager::SendEscape();
    lock.pool = &pool;
    UIManagerSetPoolAccess(&Acquire, &Release);
    UIManager::EndOfObjectPool();
    EXPECT_EQ(recorder.Take(1), (std::vector<Bytes>{{0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}));
}

TEST_F(UIManagerCommands, ASecondThreadWaitsWhileTheFirstHoldsThePoolNested)
{
    // The same thread locks twice, yet Acquire runs once: UIManager counts the nesting itself.
    // Passing the second call on would block here, since Acquire waits until held is false.
    ASSERT_EQ(UIManager::LockPool(), &pool);
    ASSERT_EQ(UIManager::LockPool(), &pool);
    UIManager::SendEscape();  // nested use within the holder does not wait
    EXPECT_EQ(lock.acquires, 1);

    std::atomic<bool> got{false};
    std::thread second([&] {
        VIObjectPool* p = UIManager::LockPool();
        got = p == &pool;
        UIManager::UnlockPool();
    });
    // Waits until the second thread stands inside Acquire. Without this the checks below could
    // pass simply because that thread had not asked yet.
    ASSERT_TRUE(testsupport::WaitFor([&] {
        std::lock_guard guard(lock.lock);
        return lock.waiting == 1;
    }));
    UIManager::UnlockPool();
    {
        // Still held once: the second thread cannot have the pool.
        std::lock_guard guard(lock.lock);
        // The guard lives in a block of its own because the UnlockPool call after it leads to
        // Release, which takes the same mutex.
        EXPECT_EQ(lock.releases, 0);
        EXPECT_TRUE(lock.held);
    }
    EXPECT_FALSE(got.load());
    // The second unlock matches the first lock, so this one calls Release and lets the other
    // thread go on.
    UIManager::UnlockPool();
    // After the join no other thread touches the counts, so they can be read without the mutex.
    // They are 2 each, one for each thread, as the nested locks did not reach Acquire.
    second.join();
    EXPECT_TRUE(got.load());
    EXPECT_EQ(lock.acquires, 2);
    EXPECT_EQ(lock.releases, 2);
    recorder.Take(1);
}

} // namespace
