#include <algorithm>

#include "FDSR/FDSRControllerClass.hpp"
#include "FDSR/tests/FDSRTaskRig.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "TimerService/TimerService.hpp"

namespace {

using fdsrtest::DocumentationObjectTest;

BDC_ERID Id(std::uint32_t n) { return BDC_ERID::FromWords(0x11, 0, 0, n); }

struct MeterSpec {
    std::uint32_t type;         // 1 seed, 2 rate
    std::uint32_t productType;  // carried as the meter's representation tag
    std::uint32_t comPort = 3;  // carried as the meter's bus type
};

class TabManagerClassTest : public DocumentationObjectTest {
protected:
    TabManagerClass& Tabs() const { return *TabManagerClass::GetInstance(); }

    // The operations the configuration holds before the rebuild, and
    // whether its log task names a task.
    void Configure(const std::vector<std::int32_t>& ids, bool withTask = false)
    {
        ASSERT_EQ(task->UpdateOperations(ids), 1);
        FDSRConfigDataObjectWriter w(Config());
        w.SetTask(withTask ? Id(7) : BDC_ERID());
    }
    // An equipment entry of that type; the ids of its meters.
    std::vector<std::uint32_t> Equip(std::int32_t type, const std::vector<MeterSpec>& meters)
    {
        FDSRConfigDataObjectWriter w(Config());
        const std::uint32_t id = FDSRGetNextUniqueID();
        FDSREquipmentConfiguration* entry = Config()->AddEquipment(0, id, 1, type, 0);
        std::vector<std::uint32_t> ids;
        for (const MeterSpec& m : meters) {
            const std::uint32_t meterId = FDSRGetNextUniqueID();
            entry->Settings.AddMeter(id, 0, meterId, m.type, 0, 0, 0, 0, 0, static_cast<std::int32_t>(m.comPort),
                                     static_cast<std::int32_t>(m.productType), "", 0);
            ids.push_back(meterId);
        }
        equipment.push_back(id);
        return ids;
    }
    std::vector<std::uint32_t> TabIds() const
    {
        std::vector<std::uint32_t> ids;
        for (const FDSRTabRecord& tab : Tabs().GetTabs())
            if (tab.operationId != FDSR_OP_TASK_TYPE_NO_OPERATION)
                ids.push_back(tab.operationId);
        return ids;
    }
    // Meter ids of the operation's log operation in the configuration.
    std::vector<std::uint32_t> LoggedMeters(std::int32_t op, std::int32_t config = 0) const
    {
        FDSRConfigDataObjectReader::MeterList meters;
        FDSRConfigDataObjectReader(Config()).GetOperationMeters(op, meters, config);
        std::vector<std::uint32_t> ids;
        for (const FDSRMeter* m : meters)
            ids.push_back(m->MeterId);
        return ids;
    }
    static bool Holds(const std::vector<std::uint32_t>& list, std::uint32_t id)
    {
        return std::find(list.begin(), list.end(), id) != list.end();
    }
    void Rebuild()
    {
        Tabs().RebuildTabs();
        EXPECT_GE(Publications(), 1u);
    }

    std::vector<std::uint32_t> equipment;
};

TEST_F(TabManagerClassTest, OfTwoHarvestEntriesOnlyTheFirstBecomesATab)
{
    Configure({});
    const auto first = Equip(2, {{2, 5}});
    Equip(11, {{2, 6}});
    Rebuild();
    ASSERT_EQ(TabIds(), (std::vector<std::uint32_t>{12}));
    const FDSRTabRecord& harvest = Tabs().GetTabs()[0];
    EXPECT_EQ(harvest.category, static_cast<std::uint32_t>(FDSR_OP_CATEGORY_HARVEST));
    EXPECT_EQ(harvest.meterIds, first);
    EXPECT_EQ(harvest.productType, 41u);
    EXPECT_EQ(harvest.controllerType, 2u);
    EXPECT_EQ(harvest.unbound, 0u);
    EXPECT_EQ(Tabs().GetHarvestType(), 11u);
    EXPECT_EQ(TabManagerClass::GetCurrentOperationId(), 12u);
}

TEST_F(TabManagerClassTest, ARefusedAttemptStillUsesUpItsConfiguredOperation)
{
    Configure({8, 9, 10});
    Equip(2, {{2, 5}});
    Equip(10, {{2, 5}});
    Equip(3, {{2, 5}});
    Rebuild();
    EXPECT_EQ(TabIds(), (std::vector<std::uint32_t>{12, 10}));
    std::vector<std::int32_t> ids;
    FDSRConfigDataObjectReader(Config()).GetOperationIds(ids);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{12, 10}));
}

TEST_F(TabManagerClassTest, APlanterWithFiveMetersGivesFourTabsEachWithItsMeter)
{
    Configure({});
    const auto meters = Equip(4, {{1, 31}, {2, 32}, {1, 33}, {2, 34}, {1, 35}});
    Rebuild();
    ASSERT_EQ(TabIds(), (std::vector<std::uint32_t>{4, 8, 5, 9}));
    for (std::uint32_t i = 0; i < 4; ++i) {
        const FDSRTabRecord& tab = Tabs().GetTabs()[i];
        EXPECT_EQ(tab.meterIds, (std::vector<std::uint32_t>{meters[i]})) << i;
        EXPECT_EQ(tab.productType, 31 + i);
        EXPECT_TRUE(Holds(LoggedMeters(static_cast<std::int32_t>(tab.operationId)), meters[i])) << i;
    }
    EXPECT_EQ(Tabs().GetTabCount(), 4u);
    EXPECT_FALSE(Tabs().AddTab(FDSR_OP_CATEGORY_OTHER, 20, 0, 0, 0, 1));
}

TEST_F(TabManagerClassTest, AProductApplicationTabKeepsItsConfiguredIdOnlyInItsOwnPlace)
{
    struct Case {
        std::vector<std::int32_t> configured;
        std::uint32_t want;
    };
    const Case cases[] = {{{9}, 9}, {{4, 9}, 8}, {{}, 8}};
    for (const Case& c : cases) {
        Configure(c.configured);
        if (equipment.empty())
            Equip(6, {{2, 5}});
        Rebuild();
        EXPECT_EQ(TabIds(), (std::vector<std::uint32_t>{c.want})) << c.configured.size();
    }
}

TEST_F(TabManagerClassTest, ADefinedTaskBringsItsOperationsBackAsUnboundTabs)
{
    Configure({0, 4, 16}, true);
    Rebuild();
    ASSERT_EQ(TabIds(), (std::vector<std::uint32_t>{0, 4, 16}));
    for (const FDSRTabRecord& tab : Tabs().GetTabs())
        if (tab.operationId != 20) {
            EXPECT_EQ(tab.unbound, 1u);
            EXPECT_EQ(tab.controllerType, 0u);
            EXPECT_EQ(tab.equipmentId, 0u);
            EXPECT_EQ(tab.operation, Tabs().OperationOf(tab.category));
        }
    // Without a task nothing comes back.
    Configure({0, 4, 16}, false);
    Rebuild();
    EXPECT_TRUE(TabIds().empty());
}

TEST_F(TabManagerClassTest, AnOperationNoControllerSupportsDoesNotComeBack)
{
    // The harvest monitor (controller type 2) documents other operations only.
    Configure({12, 0, 16}, true);
    Equip(2, {{2, 5}});
    Rebuild();
    EXPECT_EQ(TabIds(), (std::vector<std::uint32_t>{12, 16}));
}

TEST_F(TabManagerClassTest, AControllerWithoutARowCountsAsSupportingTheCategory)
{
    Configure({});
    Equip(6, {{2, 5}});
    Rebuild();
    FDSRNoOperationClass& none = Tabs().GetNoOperation();
    TabManagerClass::SetCurrentOperationId(20);
    EXPECT_FALSE(none.AllControllersSupportCategory(FDSR_OP_CATEGORY_HARVEST));
    EXPECT_TRUE(none.AllControllersSupportCategory(FDSR_OP_CATEGORY_TILLAGE));
    // With a tillage operation current the catalogue finds no row at all.
    TabManagerClass::SetCurrentOperationId(0);
    EXPECT_TRUE(none.AllControllersSupportCategory(FDSR_OP_CATEGORY_HARVEST));
}

TEST_F(TabManagerClassTest, AnActiveTabThatIsGoneMakesTheFirstActive)
{
    Configure({});
    Equip(4, {{1, 1}, {2, 2}, {1, 3}, {2, 4}});
    Rebuild();
    Tabs().SetActiveIndex(3);
    Configure({});
    Config()->DestroyEquipmentAt(Config()->GetEquipmentList().size() - 1);
    Equip(3, {{2, 5}});
    Equip(14, {{2, 6}});
    Rebuild();
    EXPECT_EQ(Tabs().GetTabCount(), 2u);
    EXPECT_EQ(Tabs().GetActiveIndex(), 0u);
    EXPECT_EQ(TabManagerClass::GetCurrentOperationId(), 20u);

    Tabs().SetActiveIndex(1);
    Rebuild();
    EXPECT_EQ(TabManagerClass::GetCurrentOperationId(), 9u);
}

TEST_F(TabManagerClassTest, ADualGroupWithOneMeterIsMadeSingleFirst)
{
    Configure({4});
    {
        FDSRConfigDataObjectWriter w(Config());
        ASSERT_TRUE(w.SetOperationConfiguration(4, 1));
        ASSERT_TRUE(w.IsDualOperation(4));
    }
    const auto meters = Equip(7, {{1, 1}});
    Rebuild();
    ASSERT_EQ(TabIds(), (std::vector<std::uint32_t>{4}));
    EXPECT_FALSE(FDSRConfigDataObjectReader(Config()).IsDualOperation(4));
    EXPECT_TRUE(Holds(LoggedMeters(4), meters[0]));
}

TEST_F(TabManagerClassTest, AKeptSerialControllerIsBoundToItsEquipmentOnItsPort)
{
    Configure({8}, true);
    {
        FDSRConfigDataObjectWriter w(Config());
        FDSRControllerParameters p;
        ASSERT_TRUE(w.GetControllerParameters(8, p));
        p.ControllerType = 19;
        p.ComPort = 2;
        ASSERT_TRUE(w.SetControllerParameters(8, p));
    }
    Equip(19, {{2, 70, 1}});
    const auto onPort2 = Equip(19, {{2, 71, 2}, {2, 72, 2}});
    Rebuild();
    ASSERT_EQ(TabIds(), (std::vector<std::uint32_t>{8}));
    const FDSRTabRecord& tab = Tabs().GetTabs()[0];
    EXPECT_EQ(tab.unbound, 0u);
    EXPECT_EQ(tab.equipmentId, equipment[1]);
    EXPECT_EQ(tab.controllerType, 19u);
    EXPECT_EQ(tab.productType, 71u);
    EXPECT_EQ(tab.meterIds, onPort2);
}

TEST_F(TabManagerClassTest, MessagesReachTheCatalogueAndTheTimerTheActiveTab)
{
    std::uint32_t words[7] = {MT_RS232_PORT_ASSIGNMENT, 28, 0, 0, 0, 1, 1};
    Process(words, sizeof words);
    EXPECT_EQ(Tabs().GetController().GetPortAssigned(1), 1u);
    words[5] = 7;  // no such port: ignored
    Process(words, sizeof words);
    EXPECT_EQ(Tabs().GetController().GetPortAssigned(1), 1u);
    EXPECT_EQ(Tabs().GetTimer().GetOwnerQueue(), task->GetQueueId());
}

} // namespace
