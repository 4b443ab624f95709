/*
 * Drives the alarm mask manager the way the server does: a real Change Active Mask message goes to
 * a loaded pool, the working set in it reports the change to AlarmServices, and AlarmServices
 * passes it on to the manager under test. The manager acts back through the same services object,
 * so the tests read the outcome there, as the active pool, the layouts and the dim mode calls.
 * Raising an alarm means switching to an alarm mask, and acknowledging it means switching back to
 * the data mask or deleting the pool. Front() has to run before the pool in front is checked,
 * since raising an alarm does not by itself stand for the render step that brings it there.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport/OutputCapture.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTObjects/VTDataMask.hpp"
#include "VTObjects/tests/VTObjectsTestSupport.hpp"
#include "VTScreens/VTAlarmMaskManager.hpp"

namespace pw = vtpoolwriter;
using vtobjects_test::Add;
using vtobjects_test::TestDisplayable;

namespace {

constexpr std::uint16_t kPoolA = 40;
constexpr std::uint16_t kPoolB = 41;
constexpr std::uint16_t kPoolShownBefore = 42;
constexpr std::uint16_t kUserSettings = VT_POOL_USER_SETTINGS;
constexpr std::uint16_t kDataMask = 1000;
constexpr std::uint16_t kAlarm = 3000;
constexpr std::uint16_t kOtherAlarm = 3001;
constexpr std::uint16_t kChild = 10;
// The smaller number is the more urgent one, so an alarm with 0 goes ahead of one with 2.
constexpr std::uint8_t kHigh = 0;
constexpr std::uint8_t kLow = 2;

// The server as the manager sees it: the working sets' mask changes reach
// the real manager, the rest is recorded.
class AlarmServices : public vtobjects_test::FakeServices {
public:
    void PushActiveAlarmMask(std::uint16_t poolId, std::uint16_t maskId) override
    {
        manager.PushActiveAlarmMask(poolId, maskId);
    }
    std::uint16_t AckActiveAlarmMask(std::uint16_t poolId) override { return manager.AckActiveAlarmMask(poolId); }
    void RestoreReturnPool() override { manager.RestoreReturnPool(); }
    void RememberReturnPool(std::uint16_t poolId) override { manager.RememberReturnPool(poolId); }
    // The clock moves only when a test sets seconds, which makes the moment of each alarm exact.
    std::uint32_t GetTickSeconds() const override { return seconds; }
    void ShowAlarmLayout() override { layouts.push_back("alarm"); }
    void HideAlarmLayout() override { layouts.push_back("normal"); }
    bool IsDimActive() override { return dimmed; }
    // Kept as {on, immediate}, so {false, true} reads as dim mode switched off at once.
    void SetDimMode(bool on, bool immediate) override { dimModes.push_back({on, immediate}); }

    VTAlarmMaskManager manager;
    std::uint32_t seconds = 0;
    bool dimmed = false;
    std::vector<std::pair<bool, bool>> dimModes;
    std::vector<std::string> layouts;
};

class AlarmMaskManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both resets concern state that lives outside the fixture, so a test starts the same
        // whatever ran before it.
        VTMetricsReset();
        VTLastGoodObjectResetForTest();
    }
    void TearDown() override
    {
        // The working sets acknowledge their alarms as the pools go.
        pools.clear();
        // Comes after the pools are gone, so that anything counted while they go is wiped as well.
        VTMetricsReset();
    }

    // A working set showing its data mask, with two alarm masks.
    VTObjectPool& AddPool(std::uint16_t id, std::uint8_t priority, std::uint8_t otherPriority = kLow,
                          std::uint8_t selectable = 1)
    {
        auto pool = std::make_unique<VTObjectPool>(id);
        // The working set and all three masks name this child, but no record below defines it, so
        // it is put into the pool before they are loaded.
        Add(*pool, kChild, new TestDisplayable(VT_TYPE_RECTANGLE));
        const std::vector<pw::Bytes> records = {
            pw::WorkingSet(1).Selectable(selectable).ActiveMask(kDataMask).Children({{kChild, 0, 0}}),
            pw::DataMask(kDataMask).Children({{kChild, 0, 0}}),
            pw::AlarmMask(kAlarm).Priority(priority).Children({{kChild, 0, 0}}),
            pw::AlarmMask(kOtherAlarm).Priority(otherPriority).Children({{kChild, 0, 0}})};
        EXPECT_EQ(vtobjects_test::Load(*pool, records), 0u);
        // Taken before the move, which leaves the unique_ptr empty; the pool itself stays at its
        // address, so this reference and the raw pointer in services.pools remain good.
        VTObjectPool& added = *pool;
        services.pools[id] = pool.get();
        pools.push_back(std::move(pool));
        return added;
    }
    void Delete(std::uint16_t id)
    {
        // The pool leaves the lookup table first, so nothing can find it by id while it is being
        // destroyed. Its slot in the vector stays behind as null, which is why the loop tests for
        // that.
        services.pools.erase(id);
        for (auto& pool : pools)
            if (pool != nullptr && pool->GetObjectId() == id)
                pool.reset();
    }

    // Change Active Mask of the pool's working set, through both stages as
    // the server runs them.
    void ChangeActiveMask(std::uint16_t poolId, std::uint16_t maskId)
    {
        // The message names working set 1 and then the mask, both low byte first: mask 3000 is
        // 0x0BB8 and goes out as B8 0B. The pool must have been added, since at() throws for an
        // unknown id.
        const auto stages = vtobjects_test::SendBothStages(
            *services.pools.at(poolId),
            {0xAD, 1, 0, std::uint8_t(maskId), std::uint8_t(maskId >> 8), 0xFF, 0xFF, 0xFF});
        ASSERT_EQ(stages.second, VT_RESULT_RESPOND) << "mask " << maskId;
    }
    // The render loop's step before each pass.
    std::uint16_t Front()
    {
        // ShowTopAlarm switches pools through the services, so the active pool read afterwards
        // already includes its effect.
        services.manager.ShowTopAlarm();
        return services.activePool;
    }

    // Declared before pools and therefore destroyed after them, so a pool that acknowledges its
    // alarm on the way out still finds the manager.
    AlarmServices services;
    std::vector<std::unique_ptr<VTObjectPool>> pools;
};

TEST_F(AlarmMaskManagerTest, TheMostUrgentAlarmStaysInFrontAndTheLastAcknowledgementShowsThePoolShownBefore)
{
    AddPool(kPoolA, kLow);
    AddPool(kPoolB, kHigh);
    AddPool(kPoolShownBefore, kLow);
    // The pool in front when the first alarm arrives is the one to come back to; B's later alarm
    // must not replace it with A.
    services.activePool = kPoolShownBefore;

    ChangeActiveMask(kPoolA, kAlarm);
    EXPECT_EQ(Front(), kPoolA);
    services.seconds = 1;
    ChangeActiveMask(kPoolB, kAlarm);
    EXPECT_EQ(Front(), kPoolB) << "high before low, though raised later";
    EXPECT_EQ(services.manager.GetTopAlarmMask(), services.pools[kPoolB]->FindObject(kAlarm));

    // Showing another pool does not leave an active alarm.
    services.ChangeActivePool(3, kPoolShownBefore, 0xFFFF);
    EXPECT_EQ(Front(), kPoolB);

    // Switching to a data mask acknowledges the alarm. A's alarm is still active, so the active
    // pool stays put until the next render step picks A.
    ChangeActiveMask(kPoolB, kDataMask);
    EXPECT_EQ(services.activePool, kPoolB) << "nothing restored while an alarm remains";
    EXPECT_EQ(Front(), kPoolA);

    // Drops the switches made so far, so the comparison below finds exactly the one made by the
    // last acknowledgement.
    services.activePoolChanges.clear();
    ChangeActiveMask(kPoolA, kDataMask);
    EXPECT_TRUE(services.manager.GetAlarms().empty());
    EXPECT_EQ(services.activePoolChanges,
              (std::vector<std::pair<std::uint32_t, std::uint16_t>>{{VTAlarmMaskManager::kReasonAcknowledged,
                                                                     kPoolShownBefore}}));
    EXPECT_EQ(services.manager.GetReturnPool(), 0xFFFF) << "cleared once used";
    EXPECT_EQ(Front(), kPoolShownBefore) << "no alarm left to force to the front";
    EXPECT_EQ(services.layouts.back(), "normal") << "the pool shown has a data mask";
}

TEST_F(AlarmMaskManagerTest, OfEqualPrioritiesTheFirstStaysInFrontUntilRaisedAgain)
{
    struct Case {
        const char* name;
        std::vector<std::uint16_t> masksOfA;  // what A changes to after B's alarm
        std::uint16_t front;
    };
    const Case cases[] = {
        {"the same alarm sent again keeps its place", {kAlarm}, kPoolA},
        {"another alarm of the same priority goes behind", {kOtherAlarm}, kPoolB},
        {"acknowledged and raised again goes behind", {kDataMask, kAlarm}, kPoolB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddPool(kPoolA, kLow);
        AddPool(kPoolB, kLow);
        services.activePool = kPoolA;
        // Each raise gets a second of its own: A at 10, B at 11, then A's further changes at 12.
        // Only a repeat of the very same alarm keeps A's place from second 10.
        services.seconds = 10;
        ChangeActiveMask(kPoolA, kAlarm);
        services.seconds = 11;
        ChangeActiveMask(kPoolB, kAlarm);
        EXPECT_EQ(Front(), kPoolA);

        services.seconds = 12;
        for (std::uint16_t mask : c.masksOfA)
            ChangeActiveMask(kPoolA, mask);
        EXPECT_EQ(Front(), c.front);
        ASSERT_EQ(services.manager.GetAlarms().size(), 2u) << "one alarm per pool";
        // The list is in order of precedence, so A's entry is at index 0 when A is in front and at
        // 1 behind B.
        const VTAlarmMaskRef& ofA = services.manager.GetAlarms()[c.front == kPoolA ? 0 : 1];
        EXPECT_EQ(ofA.GetPoolId(), kPoolA);
        EXPECT_EQ(ofA.GetMaskId(), c.masksOfA.back());

        // The ids are used again in the next round, which has to start without pools and without
        // alarms.
        Delete(kPoolA);
        Delete(kPoolB);
        EXPECT_TRUE(services.manager.GetAlarms().empty()) << "a deleted pool's alarm goes with its working set";
    }
}

TEST_F(AlarmMaskManagerTest, WithoutAPoolToReturnToTheLastAcknowledgementShowsTheUserSettings)
{
    struct Case {
        const char* name;
        std::uint8_t selectable;     // of the pool in front at the first alarm
        bool deleteReturnPool;
        std::uint16_t shown;
    };
    const Case cases[] = {
        {"the pool shown before", 1, false, kPoolShownBefore},
        {"deleted meanwhile", 1, true, kUserSettings},
        {"not selectable", 0, false, kUserSettings},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddPool(kPoolA, kLow);
        AddPool(kPoolShownBefore, kLow, kLow, c.selectable);
        // Set anew in each round, because the round before ended on whichever pool its case
        // expected.
        services.activePool = kPoolShownBefore;
        ChangeActiveMask(kPoolA, kAlarm);
        EXPECT_EQ(Front(), kPoolA);
        if (c.deleteReturnPool)
            Delete(kPoolShownBefore);

        // The return pool is judged now, not when it was remembered: one deleted in between, or
        // one whose working set is not selectable, gives way to the user settings. The memory is
        // cleared in all three cases.
        ChangeActiveMask(kPoolA, kDataMask);
        EXPECT_EQ(services.activePool, c.shown);
        EXPECT_EQ(services.manager.GetReturnPool(), 0xFFFF);
        Delete(kPoolA);
        Delete(kPoolShownBefore);
    }
}

TEST_F(AlarmMaskManagerTest, ADeletedPoolsAlarmMakesWayForTheNext)
{
    AddPool(kPoolA, kHigh);
    AddPool(kPoolB, kLow);
    services.activePool = kPoolB;
    ChangeActiveMask(kPoolB, kAlarm);
    ChangeActiveMask(kPoolA, kAlarm);
    EXPECT_EQ(Front(), kPoolA);

    Delete(kPoolA);
    // Deleting the pool has already acknowledged its alarm, so a second acknowledgement finds no
    // entry and answers 0xFFFF instead of a mask id.
    EXPECT_EQ(services.manager.AckActiveAlarmMask(kPoolA), 0xFFFF) << "already gone with its working set";
    ASSERT_EQ(services.manager.GetAlarms().size(), 1u);
    EXPECT_EQ(Front(), kPoolB);

    // A mask deleted under its entry counts as the lowest priority and is no
    // longer forced to the front.
    services.pools[kPoolB]->RemoveObject(kAlarm);
    EXPECT_EQ(services.manager.GetAlarms().front().GetPriority(), VTAlarmMaskRef::kGonePriority);
    EXPECT_EQ(services.manager.GetTopAlarmMask(), nullptr);
    EXPECT_EQ(services.manager.ShowTopAlarm(), 0xFFFF);
    // The entry outlives its mask, since it holds the id and not the object: the first
    // acknowledgement still answers 3000 and removes it, the second finds nothing.
    EXPECT_EQ(services.manager.AckActiveAlarmMask(kPoolB), kAlarm);
    EXPECT_EQ(services.manager.AckActiveAlarmMask(kPoolB), 0xFFFF);
}

TEST_F(AlarmMaskManagerTest, AnAlarmLeavesDimModeAtOnceAndShowsTheAlarmLayout)
{
    for (bool dimmed : {false, true}) {
        SCOPED_TRACE(dimmed ? "dimmed" : "bright");
        testsupport::OutputCapture output;
        AddPool(kPoolA, kLow);
        services.activePool = kPoolA;
        services.dimmed = dimmed;
        // The records belong to the fixture and grow from round to round. They are cleared after
        // AddPool, so only what the alarm causes is compared.
        services.dimModes.clear();
        services.layouts.clear();
        services.menuCloses = 0;
        services.invalidations.clear();

        ChangeActiveMask(kPoolA, kAlarm);
        // The line is expected in the dimmed round and must be absent in the bright one.
        EXPECT_EQ(output.Contains("AlarmMaskManager: Exit dim mode immediately (alarm active)\n"), dimmed);
        using DimModes = std::vector<std::pair<bool, bool>>;
        const DimModes left = dimmed ? DimModes{{false, true}} : DimModes{};
        EXPECT_EQ(services.dimModes, left);
        // Front() has not run in this round, so raising the alarm is enough to switch the layout.
        EXPECT_EQ(services.layouts, std::vector<std::string>{"alarm"});
        EXPECT_EQ(services.menuCloses, 1) << "the working-set menu closes";
        EXPECT_TRUE(services.manager.IsAlarmShown());
        // Takes the alarm along with the pool, so the next round raises its own as the first.
        Delete(kPoolA);
    }
}

}  // namespace
