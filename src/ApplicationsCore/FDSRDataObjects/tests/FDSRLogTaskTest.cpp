/*
 * Exercises the log task and the small records it is built from: group order, lookup by id,
 * merging by assignment, default values and refused input. The task tests place their objects in
 * the fixture's configuration partition, so object addresses and free bytes can show whether a
 * merge reused or replaced something. Where a test compares free bytes with the baseline, the
 * tasks sit in an inner block, because they must be destroyed before that comparison means
 * anything. The record tests at the end build their objects on the stack without the fixture.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "FDSRDataObjects/FDSRLayerData.hpp"
#include "FDSRDataObjects/FDSRLogTask.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "FDSRPartitions.hpp"
#include "TestSupport/AssertionRecorder.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

namespace {

using LogTask = FDSRPartitions;

// Goes through the list getter with its output vector, while Objects walks GetOperationGroupOrder,
// so both ways of reading the order are in use.
std::vector<std::int32_t> Order(const FDSRLogTask& task)
{
    std::vector<std::int32_t> ids;
    task.GetOperationGroupList(ids);
    return ids;
}

// Only the last of the sixteen bytes varies, so Id(1) and Id(2) are different ids and two calls
// with the same argument compare equal.
BDC_ERID Id(std::uint8_t last)
{
    std::uint8_t bytes[16] = {};
    bytes[15] = last;
    return BDC_ERID(bytes);
}

// Every group and log operation of a task by address.
std::map<std::int32_t, std::vector<const void*>> Objects(const FDSRLogTask& task)
{
    std::map<std::int32_t, std::vector<const void*>> objects;
    for (std::int32_t id : task.GetOperationGroupOrder()) {
        const FDSRLogOperationGroup* group = task.GetLogOperationGroup(id);
        // The map is keyed by operation id, so two results compare equal even if the groups stand
        // in another order; Order covers that part.
        objects[id].push_back(group);
        for (const auto& [index, operation] : group->GetLogOperations()) {
            objects[id].push_back(operation);
            // Product and load are stored even when they are null, which keeps the positions
            // aligned and makes a changed kind show up as a difference.
            objects[id].push_back(operation->GetProduct());
            objects[id].push_back(operation->GetLoad());
        }
    }
    return objects;
}

// A new task already has measurement sets 0 and 1 and three implement slots, but no groups.
TEST_F(LogTask, GroupsStandInTheirInsertOrder)
{
    {
        FDSRLogTask task(m_config);
        EXPECT_TRUE(Order(task).empty());
        EXPECT_NE(task.GetLogTaskMeasurements(0), nullptr);
        EXPECT_NE(task.GetLogTaskMeasurements(1), nullptr);
        EXPECT_EQ(task.GetLogTaskMeasurements(1)->GetMeasurementMeterId(1006), 0u);
        // The id starts out defined, so finding it undefined afterwards proves that the getter
        // wrote to it. The getter returns true even though no task id was set.
        BDC_ERID id = Id(1);
        EXPECT_TRUE(task.GetTaskERID(id));
        EXPECT_TRUE(id.IsUndefined());

        // The second argument is the insert position: 8 at 0 gives 8, then 4 at 0 pushes it back
        // to give 4, 8, and 12 at 2 equals the current size and is appended.
        task.AddLogOperationGroup(8, 0);
        task.AddLogOperationGroup(4, 0);
        task.AddLogOperationGroup(12, 2);
        EXPECT_EQ(Order(task), (std::vector<std::int32_t>{4, 8, 12}));
        task.RemoveLogOperationGroup(8);
        EXPECT_EQ(Order(task), (std::vector<std::int32_t>{4, 12}));
        EXPECT_EQ(task.GetLogOperationGroup(8), nullptr);

        FDSRLogOperationGroup* group = task.GetLogOperationGroup(12);
        ASSERT_NE(group, nullptr);
        // A new group comes with the operation for configuration 0. The dual one is null until it
        // is added explicitly.
        EXPECT_NE(group->GetLogOperation(0), nullptr);
        EXPECT_EQ(group->GetLogOperation(FDSR::FDSR_OP_CONFIG_DUAL), nullptr);

        // Implement indexes run from 0 to 2, so 3 is refused, and the loop confirms that none of
        // the valid slots was changed by the attempt.
        EXPECT_FALSE(task.SetImplementERID(3, Id(9)));
        for (std::uint32_t i = 0; i < 3; ++i) {
            BDC_ERID implement = Id(1);
            EXPECT_TRUE(task.GetImplementERID(i, implement));
            EXPECT_TRUE(implement.IsUndefined());
        }
    }
    // The task went out of scope at the brace above, so its groups, operations and measurement
    // sets must all have gone back to the partition.
    EXPECT_EQ(ConfigFree(), m_configBaseline);
}

TEST_F(LogTask, CallerErrorsAreReportedAndLeaveTheTaskConsistent)
{
    // The recorder has to exist before the faulty calls, since it is asked afterwards for the text
    // of the condition that failed. Execution carries on after a reported condition, which lets
    // one test check several.
    testsupport::AssertionRecorder asserts;
    FDSRLogTask task(m_config);
    task.AddLogOperationGroup(4, 0);
    // Operation 4 is already present, so the duplicate is reported and the order keeps a single
    // entry for it.
    task.AddLogOperationGroup(4, 1);
    EXPECT_TRUE(asserts.Saw("status.second"));
    // With one group present, position 3 lies past the end. The condition is reported, yet the
    // group is still added at the back, which is why the final order is 4, 5.
    task.AddLogOperationGroup(5, 3);
    EXPECT_TRUE(asserts.Saw("insertIndex <= OperationGroupVector.size()"));
    task.RemoveLogOperationGroup(9);
    EXPECT_TRUE(asserts.Saw("false"));
    // Asking for a measurement set that was never added is both reported and answered with null,
    // so a caller still has to check the pointer.
    EXPECT_EQ(task.GetLogTaskMeasurements(2), nullptr);
    EXPECT_TRUE(asserts.Saw("logTaskMeasurements"));
    EXPECT_EQ(Order(task), (std::vector<std::int32_t>{4, 5}));
}

TEST_F(LogTask, ProductsAndLoadsFollowTheCategory)
{
    // One row per operation, stating which concrete product and load class its category must
    // produce. Harvest and seeding share the product use class, but only harvest has a load of the
    // two; tillage and other have neither.
    struct Case {
        std::int32_t operation;
        bool productUse;
        bool productMix;
        bool harvestLoad;
        bool applicationLoad;
    };
    const Case cases[] = {
        {FDSR_OP_TASK_TYPE_HARVEST_1, true, false, true, false},
        {FDSR_OP_TASK_TYPE_SEEDING_2, true, false, false, false},
        {FDSR_OP_TASK_TYPE_APPLICATION_1, false, true, false, true},
        {FDSR_OP_TASK_TYPE_TILLAGE_1, false, false, false, false},
        {FDSR_OP_TASK_TYPE_OTHER_4, false, false, false, false},
    };
    {
        FDSRLogTask task(m_config);
        for (const Case& c : cases) {
            FDSRLogOperation* operation = task.AddLogOperationGroup(c.operation, 0)->GetLogOperation(0);
            ASSERT_NE(operation, nullptr);
            EXPECT_EQ(operation->GetCategory(), FDSRGetOperationCategory(c.operation));
            // A dynamic_cast of a null pointer yields null, so this one comparison covers both a
            // missing product and a product of the other class.
            EXPECT_EQ(dynamic_cast<FDSRLogProductUse*>(operation->GetProduct()) != nullptr, c.productUse)
                << c.operation;
            EXPECT_EQ(dynamic_cast<FDSRLogProductMix*>(operation->GetProduct()) != nullptr, c.productMix)
                << c.operation;
            EXPECT_EQ(dynamic_cast<FDSRHarvestLoad*>(operation->GetLoad()) != nullptr, c.harvestLoad) << c.operation;
            EXPECT_EQ(dynamic_cast<FDSRApplicationLoad*>(operation->GetLoad()) != nullptr, c.applicationLoad)
                << c.operation;
        }
        // A harvest operation assigned from an application one changes kind.
        FDSRLogOperation* harvest = task.GetLogOperationGroup(FDSR_OP_TASK_TYPE_HARVEST_1)->GetLogOperation(0);
        // Both groups are already in the task, so the assignment below crosses categories: the
        // target has to give up its product use and harvest load and build a mix instead.
        FDSRLogOperation* application = task.GetLogOperationGroup(FDSR_OP_TASK_TYPE_APPLICATION_1)->GetLogOperation(0);
        auto* mix = dynamic_cast<FDSRLogProductMix*>(application->GetProduct());
        mix->LockFlag = true;
        mix->GetIngredient(2)->ProductId = Id(3);
        *harvest = *application;
        EXPECT_EQ(harvest->GetCategory(), FDSR_OP_CATEGORY_PRODUCT_APPLICATION);
        // The product is fetched again after the assignment, because the object the harvest
        // operation held before was of a different class. The group itself is still found under
        // the harvest operation id.
        auto* copied = dynamic_cast<FDSRLogProductMix*>(harvest->GetProduct());
        ASSERT_NE(copied, nullptr);
        EXPECT_TRUE(copied->LockFlag);
        EXPECT_EQ(copied->GetIngredient(2)->ProductId, Id(3));
    }
    // This also covers the product and load that were replaced during the assignment, not just the
    // objects alive at the end.
    EXPECT_EQ(ConfigFree(), m_configBaseline);
}

// Fills a task the way the documentation task does.
void Fill(FDSRLogTask& task, const std::vector<std::int32_t>& operations)
{
    task.SetTaskERID(Id(1));
    task.SetImplementERID(2, Id(2));
    // The loop index doubles as insert position, which works as a plain append only when the task
    // starts without groups.
    for (std::size_t i = 0; i < operations.size(); ++i) {
        FDSRLogOperationGroup* group = task.AddLogOperationGroup(operations[i], static_cast<std::uint32_t>(i));
        // Values are derived from the operation id so that mixed-up groups are noticed: operation
        // 8 gets meter 108 and multiplier 58.0.
        group->GetLogOperation(0)->Meters.AddMeter(1, 100 + operations[i], false);
        group->GetLogOperation(0)->Prescription.SetRxMultiplier(50.0 + operations[i]);
    }
    task.GetLogTaskMeasurements(0)->AddMeasurement(63, 7);
    task.GetLogTaskMeasurements(1)->Text = "conditions";
}

TEST_F(LogTask, MergingAnIdenticalTaskKeepsEveryObjectAndTakesNoBlock)
{
    {
        FDSRLogTask source(m_config);
        FDSRLogTask target(m_config);
        Fill(source, {4, 8, 12});
        Fill(target, {4, 8, 12});
        // Fill gave both tasks 58.0 here. Changing the source to 75.0 proves that values are
        // carried over even though no object is replaced.
        source.GetLogOperationGroup(8)->GetLogOperation(0)->Prescription.SetRxMultiplier(75.0);
        const auto before = Objects(target);
        // Taken after both tasks are filled, so any block the assignment takes and keeps would
        // lower the figure.
        const std::uint32_t free = ConfigFree();

        target = source;

        // Equal addresses mean that pointers into the target obtained before the merge remain
        // usable after it.
        EXPECT_EQ(Objects(target), before);
        EXPECT_EQ(ConfigFree(), free);
        double multiplier = 0;
        target.GetLogOperationGroup(8)->GetLogOperation(0)->Prescription.GetRxMultiplier(multiplier);
        EXPECT_EQ(multiplier, 75.0);
        BDC_ERID implement;
        target.GetImplementERID(2, implement);
        EXPECT_EQ(implement, Id(2));
        EXPECT_EQ(target.GetLogTaskMeasurements(0)->GetMeasurementMeterId(63), 7u);
        EXPECT_EQ(target.GetLogTaskMeasurements(1)->Text, "conditions");
    }
    EXPECT_EQ(ConfigFree(), m_configBaseline);
}

// The target starts as 4, 0, 8, 12 and has to end as 0, 4: the two shared groups swap places and
// the other two are removed.
TEST_F(LogTask, MergingReordersAndTrimsLikeTheSource)
{
    {
        FDSRLogTask source(m_config);
        FDSRLogTask target(m_config);
        Fill(source, {0, 4});
        Fill(target, {4, 0, 8, 12});
        // Set 5 does not exist in the source, so the merge must drop it and leave the two default
        // sets that are counted below.
        target.AddLogTaskMeasurements(5);

        target = source;

        EXPECT_EQ(Order(target), (std::vector<std::int32_t>{0, 4}));
        // Looking up multiplier and meter by id shows that contents moved along with their group:
        // 50.0 and meter 100 for 0, 54.0 and meter 104 for 4.
        for (std::int32_t id : {0, 4}) {
            double multiplier = 0;
            target.GetLogOperationGroup(id)->GetLogOperation(0)->Prescription.GetRxMultiplier(multiplier);
            EXPECT_EQ(multiplier, 50.0 + id);
            EXPECT_EQ(target.GetLogOperationGroup(id)->GetMeterIds(0), (std::vector<std::uint32_t>{100u + id}));
        }
        EXPECT_EQ(target.GetLogOperationGroup(8), nullptr);
        std::vector<FDSRLogTaskMeasurements*> sets;
        target.GetLogTaskMeasurementsList(sets);
        EXPECT_EQ(sets.size(), 2u);
    }
    EXPECT_EQ(ConfigFree(), m_configBaseline);
}

TEST_F(LogTask, MergingASingleGroupIntoADualOneKeepsConfigurationZeroOnly)
{
    FDSRLogTask source(m_config);
    FDSRLogTask target(m_config);
    Fill(source, {8});
    Fill(target, {8});
    FDSRLogOperationGroup* group = target.GetLogOperationGroup(8);
    FDSRLogOperation* first = group->GetLogOperation(0);
    // Only the target gets the second configuration, so the merge has something to remove inside a
    // group that otherwise matches.
    ASSERT_NE(group->AddLogOperation(FDSR::FDSR_OP_CONFIG_DUAL), nullptr);

    target = source;

    // The checks that follow dereference the old group pointer, which is valid only because the
    // merge kept the group instead of rebuilding it.
    EXPECT_EQ(target.GetLogOperationGroup(8), group);
    EXPECT_EQ(group->GetLogOperation(0), first);
    EXPECT_EQ(group->GetLogOperation(FDSR::FDSR_OP_CONFIG_DUAL), nullptr);
    EXPECT_EQ(group->GetLogOperations().size(), 1u);
}

TEST_F(LogTask, GroupMeterQueries)
{
    FDSRLogTask task(m_config);
    FDSRLogOperationGroup* group = task.AddLogOperationGroup(8, 0);
    group->AddLogOperation(FDSR::FDSR_OP_CONFIG_DUAL);
    // The arguments are meter type, meter id and the virtual flag. Ids come back in the order they
    // were added, whatever their type.
    group->GetLogOperation(0)->Meters.AddMeter(1, 5, true);
    group->GetLogOperation(0)->Meters.AddMeter(2, 6, false);
    group->GetLogOperation(0)->Meters.AddMeter(1, 7, true);
    group->GetLogOperation(1)->Meters.AddMeter(2, 8, true);
    EXPECT_EQ(group->GetMeterIds(0), (std::vector<std::uint32_t>{5, 6, 7}));
    EXPECT_EQ(group->GetNonVirtualMeterIds(0), (std::vector<std::uint32_t>{6}));
    EXPECT_EQ(group->GetVirtualMeterIds(0), (std::vector<std::uint32_t>{5, 7}));
    // This query spans the configurations: 5 and 7 from configuration 0, followed by 8 from
    // configuration 1.
    EXPECT_EQ(group->GetAllVirtualMeterIds(), (std::vector<std::uint32_t>{5, 7, 8}));
    group->RemoveVirtualMeters();
    EXPECT_EQ(group->GetMeterIds(0), (std::vector<std::uint32_t>{6}));
    // Removal covers both configurations as well. Configuration 1 had nothing but a virtual meter,
    // so its list ends up empty.
    EXPECT_TRUE(group->GetMeterIds(1).empty());
}

TEST(LogRecords, MeterListLookups)
{
    FDSRLogValue meters;
    meters.AddMeter(3, 5, true);
    meters.AddMeter(4, 6, false);
    meters.AddMeter(3, 7, true);
    // Meters 5 and 7 both have type 3, and the first one added wins.
    EXPECT_EQ(meters.FindMeterByType(3).MeterId, 5u);
    EXPECT_EQ(meters.FindMeterByType(9).MeterId, 0u);
    const FDSRLogValue::Meter missing = meters.FindMeterById(42);
    EXPECT_EQ(missing.MeterId, 0u);
    // A failed lookup returns a placeholder with id 0 and type 7, so a caller must test the id;
    // the type alone looks like a real value.
    EXPECT_EQ(missing.MeterType, 7u);
    meters.RemoveVirtualMeters();
    ASSERT_EQ(meters.GetMeters().size(), 1u);
    EXPECT_EQ(meters.GetMeters()[0].MeterId, 6u);
}

TEST(LogRecords, PrescriptionDefaultsAndRefusals)
{
    FDSRLogPrescription prescription;
    BDC_ERID id = Id(4);
    // Unlike the task id getter, this one returns false for an undefined id, while still
    // overwriting the caller's value.
    EXPECT_FALSE(prescription.GetRxID(id));
    EXPECT_TRUE(id.IsUndefined());
    double multiplier = 0;
    prescription.GetRxMultiplier(multiplier);
    EXPECT_EQ(multiplier, 100.0);
    EXPECT_FALSE(prescription.OverrideFlag);
    EXPECT_EQ(prescription.LookAheadTime, 0.0f);
    VariableNumber rate;
    // The override rate is a valid zero with a unit from the start, so a valid rate does not tell
    // whether anyone has set one.
    ASSERT_TRUE(prescription.GetRxOverrideRate(rate));
    ASSERT_TRUE(rate.IsValid());
    EXPECT_EQ(rate.GetSourceValue(), 0.0);
    EXPECT_EQ(rate.GetSourceUnitOfMeasure()->GetDomainId(), "l1ac-1");

    VariableNumber set;
    set.SetValueWithUnitId(51, "l1ha-1", 120.0);
    EXPECT_TRUE(prescription.SetRxOverrideRate(set));
    // An invalid number is refused and the earlier 120.0 stays in place.
    EXPECT_FALSE(prescription.SetRxOverrideRate(VariableNumber()));
    prescription.GetRxOverrideRate(rate);
    EXPECT_EQ(rate.GetSourceValue(), 120.0);
    prescription.SetRxID(Id(4));
    EXPECT_TRUE(prescription.GetRxID(id));
}

TEST(LogRecords, TankMixCountsDefinedSlots)
{
    FDSRLogProductMix mix(nullptr);
    EXPECT_EQ(mix.CountDefinedIngredients(), 0);
    EXPECT_EQ(mix.GetIngredient(6), nullptr);
    FDSRLogProductMixIngredient* slot = mix.GetIngredient(2);
    // A slot counts once its ProductId is defined. The type id alone leaves the count at 0.
    slot->ProductTypeId = Id(1);
    EXPECT_EQ(mix.CountDefinedIngredients(), 0);
    slot->ProductId = Id(2);
    EXPECT_EQ(mix.CountDefinedIngredients(), 1);
    EXPECT_FALSE(mix.SetBaseSolutionRate(VariableNumber()));
    VariableNumber rate;
    // The refused rate left the default standing, so there is still a number with a unit to read.
    EXPECT_TRUE(mix.GetBaseSolutionRate(rate));
    EXPECT_EQ(rate.GetSourceUnitOfMeasure()->GetDomainId(), "l1ac-1");
    mix.ResetIngredients();
    EXPECT_EQ(mix.CountDefinedIngredients(), 0);

    FDSRLogProductUse use;
    EXPECT_EQ(use.Type, 0);
    EXPECT_TRUE(use.BrandId.IsUndefined());
    EXPECT_TRUE(use.LotNumber.empty());
}

TEST(LogRecords, Loads)
{
    FDSRHarvestLoad harvest;
    float turnOut = 7.0f;
    std::string module;
    EXPECT_FALSE(harvest.GetTurnOut(turnOut));
    EXPECT_FALSE(harvest.GetModuleId(module));
    DefinedTypeValue type;
    ASSERT_TRUE(harvest.GetLoadType(type));
    EXPECT_EQ(type.GetEnumerationMember()->GetDomainTag(), 5078u);
    harvest.SetTurnOut(33.0f);
    EXPECT_TRUE(harvest.GetTurnOut(turnOut));
    EXPECT_EQ(turnOut, 33.0f);
    harvest.SetTurnOut(0.0f);
    // Zero doubles as the unset mark for turn-out: 33.0 reads back with true, and storing 0.0
    // makes the getter return false again.
    EXPECT_FALSE(harvest.GetTurnOut(turnOut));
    DefinedTypeValue noMember;
    // The value names a representation but has no enumeration member, and that is not enough for a
    // load type.
    noMember.SetRepresentation(1015);
    EXPECT_FALSE(harvest.SetLoadType(noMember));

    FDSRApplicationLoad application;
    VariableNumber quantity;
    VariableNumber area;
    ASSERT_TRUE(application.GetQuantity(&quantity));
    ASSERT_TRUE(application.GetArea(&area));
    EXPECT_FALSE(application.GetArea(nullptr));
    EXPECT_EQ(quantity.GetSourceUnitOfMeasure()->GetDomainId(), "seeds");
    EXPECT_EQ(area.GetSourceUnitOfMeasure()->GetDomainId(), "ac");
    EXPECT_EQ(area.GetSourceValue(), 0.0);
    EXPECT_FALSE(application.SetQuantity(VariableNumber()));
}

TEST(LogRecords, LayerData)
{
    FDSRLayerData layer;
    layer.SetLayerKind(3);
    layer.SetOperationId(8);
    // Setting the operation id clears the layer kind, so the operation has to be set first and the
    // kind second, as the repeated call does.
    EXPECT_EQ(layer.GetLayerKind(), 0u);
    layer.SetLayerKind(3);
    EXPECT_EQ(layer.GetOperationId(), 8u);
    EXPECT_EQ(layer.GetLayerKind(), 3u);
    layer.SetSectionId(15, 99);
    EXPECT_EQ(layer.GetSectionId(15), 99u);
    testsupport::AssertionRecorder asserts;
    // Index 15 was accepted just above, so 16 is the first one outside the limit.
    layer.SetSectionId(16, 98);
    EXPECT_TRUE(asserts.Saw("index < FDSR_LAYER_DATA_MAX_SECTION_COUNT"));
    layer.ClearSectionIds();
    EXPECT_EQ(layer.GetSectionId(15), 0u);
}

}  // namespace
