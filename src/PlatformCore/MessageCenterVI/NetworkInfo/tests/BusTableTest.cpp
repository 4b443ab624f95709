// The bus and node tables over a display stack on the in-process bus.
#include <gtest/gtest.h>

#include <vector>

#include "BusFixture.hpp"

namespace {

using nimtest::DisplayOnBus;

// An engine whose names table stays empty, counting the look-ups.
class NamelessEngine : public NIMEngine {
public:
    int TLAReadsCompleted() override { return 1; }
    int GetState() override { return OBDTE_STATE_NODE_LIST; }
    int GetNumNodes() override
    {
        ++lookups;
        return 0;
    }
    int lookups = 0;
};

class NIMBusTable : public ::testing::Test {
protected:
    DisplayOnBus bus;
    CNIMApp app;

    void SetUp() override
    {
        ASSERT_TRUE(bus.Start());
        app.SetStack(bus.display.stack.get());
        app.Buses().Initialize(true, true, false);
    }
    void TearDown() override { bus.Stop(); }
    CNIMNodeTable& Nodes(std::int32_t id) { return app.Buses().ByBusId(id)->Nodes(); }
};

TEST(NIMBusEntries, OnlyPresentBusesGetAnIdInTheirFixedEntry)
{
    struct Case {
        bool bus0, bus1, ccd;
        std::int32_t ids[3];
    } cases[] = {
        {false, false, true, {-1, -1, 2}},
        {true, true, true, {1, 0, 2}},
        {true, false, false, {-1, 0, -1}},
    };
    for (const Case& c : cases) {
        CNIMBusTable table;
        table.Initialize(c.bus0, c.bus1, c.ccd);
        EXPECT_EQ(table.Count(), 3u) << "every entry is used";
        for (std::uint32_t entry = 0; entry < 3; ++entry) {
            EXPECT_EQ(table.Get(entry)->BusId(), c.ids[entry]) << entry;
            EXPECT_EQ(table.Get(entry)->Info() != nullptr, c.ids[entry] != -1) << entry;
        }
        EXPECT_EQ(table.ByBusId(0) != nullptr, c.bus0);
        EXPECT_EQ(table.ByBusId(2) != nullptr, c.ccd);
    }
}

TEST_F(NIMBusTable, ABusThatNeverCarriedAFrameShowsNoCountAndNoNodes)
{
    app.Buses().UpdateStatus(1);
    EXPECT_EQ(app.Buses().ByBusId(1)->Info()->messageCount, 0u);
    EXPECT_FALSE(app.Buses().ScanNodes(1));
    EXPECT_EQ(Nodes(1).Count(), 0u);
}

TEST_F(NIMBusTable, ANodeTheEngineNeverNamesIsLookedUpThreeTimesThenKeepsAnEmptyName)
{
    NamelessEngine engine;
    app.Engine().SetEngine(&engine);
    bus.SendFrom(0x30, 2);
    std::vector<bool> changes;
    for (int scan = 0; scan < 5; ++scan)
        changes.push_back(app.Buses().ScanNodes(0));
    // The display's own node is heard too: two nodes, three look-ups each.
    ASSERT_NE(Nodes(0).Get(nimtest::kDisplay), nullptr);
    EXPECT_EQ(Nodes(0).Count(), 2u);
    EXPECT_EQ(engine.lookups, 6);
    EXPECT_EQ(changes, (std::vector<bool>{false, false, true, false, false}));
    const CNIMNode* node = Nodes(0).Get(0x30);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->messageCount, 2u);
    EXPECT_STREQ(node->name, "");
    EXPECT_EQ(node->retries, 0);
    app.Engine().SetEngine(nullptr);
}

TEST_F(NIMBusTable, CounterResetsZeroTheCountsAndTheNextFrameCountsOne)
{
    NamelessEngine engine;
    app.Engine().SetEngine(&engine);
    bus.SendFrom(0x30, 3);
    bus.SendFrom(0x31, 1);
    app.Buses().ScanNodes(0);
    ASSERT_EQ(Nodes(0).Count(), 3u) << "with the display's own";
    EXPECT_EQ(Nodes(0).Get(0x30)->messageCount, 3u);

    app.Buses().ResetNodeCounters(0);
    for (std::uint8_t address : {0x30, 0x31}) {
        EXPECT_EQ(Nodes(0).Get(address)->messageCount, 0u);
        EXPECT_EQ(bus.display.stack->GetReceiveCount(0, address), 0);
    }
    EXPECT_EQ(bus.display.stack->GetReceiveCount(0, 0x32), -1) << "a count never seen stays so";
    EXPECT_TRUE(app.ResetStamps()[1 + 3].IsValid()) << "bus 0's entry is 1";
    EXPECT_FALSE(app.ResetStamps()[1].IsValid());

    bus.SendFrom(0x30);
    EXPECT_EQ(bus.display.stack->GetReceiveCount(0, 0x30), 1);

    app.Buses().UpdateStatus(0);
    EXPECT_EQ(std::int32_t(app.Buses().ByBusId(0)->Info()->messageCount), bus.display.stack->GetReceiveCount(0, 255));
    EXPECT_GE(app.Buses().ByBusId(0)->Info()->messageCount, 5u);
    app.Buses().ResetBusCounters(0);
    app.Buses().UpdateStatus(0);
    EXPECT_EQ(app.Buses().ByBusId(0)->Info()->messageCount, 0u);
    EXPECT_TRUE(app.ResetStamps()[1].IsValid());
    app.Engine().SetEngine(nullptr);
}

// The stack's controller state, scripted.
class ScriptedStates : public CNIMBusTable {
public:
    std::uint16_t state = 0;

protected:
    std::uint32_t ReadBusStatus(std::uint32_t, CANBusStatus& status) override
    {
        status = CANBusStatus{};
        status.active = 1;
        status.state = state;
        status.counters[0] = 7;
        return 0;
    }
};

TEST(NIMBusStates, StateFlagsStayUntilAStateOtherThanOneToThree)
{
    ScriptedStates table;
    table.Initialize(true, false, false);
    struct Step {
        std::uint16_t state;
        std::uint8_t s1, s2, s3;
    } steps[] = {{1, 1, 0, 0}, {2, 1, 1, 0}, {1, 1, 1, 0}, {3, 1, 1, 1}, {0, 0, 0, 0}, {2, 0, 1, 0}};
    for (const Step& s : steps) {
        table.state = s.state;
        table.UpdateStatus(0);
        const CCANBusInfo* info = table.ByBusId(0)->CanInfo();
        SCOPED_TRACE(s.state);
        EXPECT_EQ(info->state1, s.s1);
        EXPECT_EQ(info->state2, s.s2);
        EXPECT_EQ(info->state3, s.s3);
        EXPECT_EQ(info->errors[0], 7);
        EXPECT_EQ(info->voltage1, 0) << "the analogue service is not there: a failed reading is 0";
    }
}

}  // namespace
