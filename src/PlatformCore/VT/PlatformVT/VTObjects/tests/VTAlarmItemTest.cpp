#include <gtest/gtest.h>

#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTObjects/VTAlarmItem.hpp"
#include "VTObjects/VTWorkingSet.hpp"
#include "VTObjectsTestSupport.hpp"

using namespace vtobjects_test;
namespace pw = vtpoolwriter;

namespace {

constexpr std::uint16_t kBusPool = 40;

class AlarmItemTest : public ObjectsTest {};

TEST(AlarmItem, HigherPriorityFirstThenTheOlder)
{
    const VTAlarmItem early(1, 2, 1000, 250, 0);
    const VTAlarmItem late(1, 3, 1200, 250, 0);
    EXPECT_TRUE(VTAlarmItem::Precedes(early, late));
    EXPECT_FALSE(VTAlarmItem::Precedes(late, early));
    EXPECT_TRUE(VTAlarmItem::Follows(late, early));
    for (std::uint32_t time : {0u, 1000u, 5000u, 0xFFFFFFFFu}) {
        const VTAlarmItem lower(1, 2, time, 230, 0);
        EXPECT_FALSE(VTAlarmItem::Precedes(lower, early)) << time;
        EXPECT_FALSE(VTAlarmItem::Precedes(lower, late)) << time;
        EXPECT_TRUE(VTAlarmItem::Follows(lower, late)) << time;
    }
    EXPECT_FALSE(VTAlarmItem::Precedes(early, early));
    EXPECT_FALSE(VTAlarmItem::Follows(early, early));

    VTAlarmItem copy(early);
    EXPECT_TRUE(VTAlarmItem::Equals(copy, early));
    copy.SetKey(9);
    EXPECT_FALSE(VTAlarmItem::Equals(copy, early));
    VTAlarmItem none;
    EXPECT_EQ(none.GetPoolId(), 0xFFFF);
    EXPECT_EQ(none.GetMaskId(), 0xFFFF);
    none = copy;
    EXPECT_TRUE(VTAlarmItem::Equals(none, copy));
}

TEST_F(AlarmItemTest, ShowsItsMaskWhileItsPoolLives)
{
    auto pool = std::make_unique<VTObjectPool>(kBusPool);
    const pw::Bytes data = pw::Join({pw::WorkingSet(1).ActiveMask(1000), pw::DataMask(1000), pw::AlarmMask(3000)});
    ASSERT_EQ(pool->ParseObjects(data.data(), static_cast<std::uint32_t>(data.size())), 0u);
    services.pools[kBusPool] = pool.get();
    auto* set = static_cast<VTWorkingSet*>(pool->FindObject(1));
    VTAlarmItem(kBusPool, 3000, 1000, 250, 7).ShowAlarmMask();
    EXPECT_EQ(set->GetActiveMaskId(), 3000);

    EXPECT_EQ(services.alarmPushes.size(), 1u);

    services.pools.erase(kBusPool);
    pool.reset();
    VTAlarmItem(kBusPool, 3000, 1000, 250, 7).ShowAlarmMask();
    VTObjectPool empty(kBusPool + 1);
    services.pools[kBusPool + 1] = &empty;
    VTAlarmItem(kBusPool + 1, 3000, 1000, 250, 7).ShowAlarmMask();
    EXPECT_EQ(services.alarmPushes.size(), 1u) << "a deleted pool, or one without a working set, shows nothing";
}

} // namespace
