#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "FDSRConfigFixture.hpp"
#include "RepresentationSystem/Representation.hpp"
#include "TestSupport/AssertionRecorder.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

namespace {

using ConfigWriter = FDSRConfigFixture;

constexpr std::int32_t kSeeding = FDSR_OP_TASK_TYPE_SEEDING_1;
constexpr std::int32_t kApplication = FDSR_OP_TASK_TYPE_APPLICATION_1;
constexpr std::int32_t kHarvest = FDSR_OP_TASK_TYPE_HARVEST_1;
constexpr std::int32_t kTillage = FDSR_OP_TASK_TYPE_TILLAGE_1;
constexpr std::int32_t kOther = FDSR_OP_TASK_TYPE_OTHER_1;

std::vector<std::uint32_t> MarkedCodes(const FDSRConfigChangeCode& code)
{
    std::vector<std::uint32_t> marked;
    for (std::uint32_t c = 0; c < FDSR_MINOR_CHANGE_CODE_MAX_NUM_BITS; ++c) {
        if (code.IsMinorSet(c))
            marked.push_back(c);
    }
    return marked;
}

std::uint32_t Tag(const IRepresentationValue* value)
{
    return value != nullptr && value->GetRepresentation() != nullptr ? value->GetRepresentation()->GetDomainTag() : 0;
}

std::string UnitOf(const VariableNumber& number)
{
    return number.GetTargetUnitOfMeasure() != nullptr ? number.GetTargetUnitOfMeasure()->GetDomainId() : "";
}

class ConfigWriterOperations : public ConfigWriter {
protected:
    void SetUp() override
    {
        ConfigWriter::SetUp();
        FDSRConfigDataObjectWriter writer(m_object.get());
        std::uint32_t position = 0;
        for (std::int32_t op : {kSeeding, kApplication, kHarvest, kTillage, kOther})
            ASSERT_TRUE(writer.AddOperation(op, position++));
        writer.SetChangeCode(FDSRConfigChangeCode());
    }

    // The changes one call made, starting from a clear change code.
    std::vector<std::uint32_t> Marks(const std::function<bool(FDSRConfigDataObjectWriter&)>& call)
    {
        FDSRConfigDataObjectWriter writer(m_object.get());
        writer.SetChangeCode(FDSRConfigChangeCode());
        EXPECT_TRUE(call(writer));
        FDSRConfigChangeCode code;
        writer.GetChangeCode(code);
        return MarkedCodes(code);
    }

    FDSRMeter* OperationMeter(std::int32_t op, std::int32_t config, std::uint32_t meterType) const
    {
        FDSRConfigDataObjectReader reader(m_object.get());
        const FDSRLogValue::Meter entry =
            m_object->GetLogTask().GetLogOperationGroup(op)->GetLogOperation(config)->Meters.FindMeterByType(meterType);
        FDSRMeter* meter = nullptr;
        reader.GetMeter(entry.MeterId, meter);
        return meter;
    }

    const IRepresentationValue* TargetValue(const FDSRMeter* meter) const
    {
        const FDSRTargetElement* element =
            meter != nullptr ? m_runTime->FindTargetElement(meter->TargetElement) : nullptr;
        return element != nullptr ? element->GetValue() : nullptr;
    }
};

// Each setter with two different values: the first call marks its code (or
// none), the same value again marks nothing, the other value marks again.
TEST_F(ConfigWriterOperations, SettersMarkTheirCodeOnlyWhenTheValueChanges)
{
    using Setter = std::function<bool(FDSRConfigDataObjectWriter&, int)>;
    struct Case {
        const char* name;
        Setter set;
        int code;  // -1: the setter marks nothing
    };
    const VariableNumber rates[] = {Number(31, "l1ha-1", 20), Number(31, "l1ha-1", 30)};
    const DefinedTypeValue connections[] = {Defined(FDSR_DT_CONNECTION_TYPE, FDSR_MEMBER_CONNECTION_DEFAULT),
                                            Defined(FDSR_DT_CONNECTION_TYPE, 5032)};
    const VariableNumber lengths[] = {Number(FDSR_REP_IMPLEMENT_LENGTH, "mm", 2000),
                                      Number(FDSR_REP_IMPLEMENT_LENGTH, "mm", 3000)};
    auto id = [](int v) { return Id(static_cast<std::uint8_t>(40 + v)); };
    const std::vector<Case> cases = {
        // setup values
        {"SetClient", [&](auto& w, int v) { return w.SetClient(id(v)); }, FDSR_MINOR_CHANGE_SETUP_CLIENT},
        {"SetFarm", [&](auto& w, int v) { return w.SetFarm(id(v)); }, FDSR_MINOR_CHANGE_SETUP_FARM},
        {"SetField", [&](auto& w, int v) { return w.SetField(id(v)); }, FDSR_MINOR_CHANGE_SETUP_FIELD},
        {"SetTask", [&](auto& w, int v) { return w.SetTask(id(v)); }, FDSR_MINOR_CHANGE_SETUP_TASK},
        {"SetOperator", [&](auto& w, int v) { return w.SetOperator(id(v)); }, FDSR_MINOR_CHANGE_SETUP_OPERATOR_ID},
        {"SetMachineName", [&](auto& w, int v) { return w.SetMachineName(id(v)); },
         FDSR_MINOR_CHANGE_SETUP_MACHINE_NAME},
        {"SetMachineTypeRefId", [&](auto& w, int v) { return w.SetMachineTypeRefId(7 + v); },
         FDSR_MINOR_CHANGE_SETUP_MACHINE_NAME},
        {"SetImplementName", [&](auto& w, int v) { return w.SetImplementName(2, id(v)); },
         FDSR_MINOR_CHANGE_SETUP_IMPLEMENT_NAME},
        // the virtual equipment's placement
        {"SetImplementLength", [&](auto& w, int v) { return w.SetImplementLength(lengths[v]); }, -1},
        {"SetInlineFrontOffset", [&](auto& w, int v) { return w.SetInlineFrontOffset(lengths[v]); }, -1},
        {"SetLateralReceiverOffset", [&](auto& w, int v) { return w.SetLateralReceiverOffset(lengths[v]); }, -1},
        {"SetInlineConnectionPointOffset", [&](auto& w, int v) { return w.SetInlineConnectionPointOffset(lengths[v]); },
         -1},
        {"SetTotalInlineOffset", [&](auto& w, int v) { return w.SetTotalInlineOffset(lengths[v]); }, -1},
        {"SetTotalLateralOffset", [&](auto& w, int v) { return w.SetTotalLateralOffset(lengths[v]); }, -1},
        {"SetConnectionType", [&](auto& w, int v) { return w.SetConnectionType(connections[v]); }, -1},
        {"SetInlineFrontOffsetType", [&](auto& w, int v) { return w.SetInlineFrontOffsetType(connections[v]); }, -1},
        {"SetLateralReceiverOffsetType", [&](auto& w, int v) { return w.SetLateralReceiverOffsetType(connections[v]); },
         -1},
        {"SetInlineConnectionPointOffsetType",
         [&](auto& w, int v) { return w.SetInlineConnectionPointOffsetType(connections[v]); }, -1},
        {"SetTotalInlineOffsetType", [&](auto& w, int v) { return w.SetTotalInlineOffsetType(connections[v]); }, -1},
        {"SetTotalLateralOffsetType", [&](auto& w, int v) { return w.SetTotalLateralOffsetType(connections[v]); }, -1},
        // operation values
        {"SetSeedType", [&](auto& w, int v) { return w.SetSeedType(kSeeding, 3 + v); },
         FDSR_MINOR_CHANGE_CODE_SEED_TYPE},
        {"SetTillagePractice", [&](auto& w, int v) { return w.SetTillagePractice(kTillage, id(v)); },
         FDSR_MINOR_CHANGE_CODE_TILLAGE_PRACTICE},
        {"SetSeedBrand", [&](auto& w, int v) { return w.SetSeedBrand(kSeeding, 0, id(v)); },
         FDSR_MINOR_CHANGE_CODE_SEED_BRAND},
        {"SetSeedVariety", [&](auto& w, int v) { return w.SetSeedVariety(kHarvest, 0, id(v)); },
         FDSR_MINOR_CHANGE_CODE_SEED_VARIETY},
        {"SetSeedLotNumber", [&](auto& w, int v) { return w.SetSeedLotNumber(kSeeding, 0, v ? "B-2" : "A-1"); },
         FDSR_MINOR_CHANGE_CODE_SEED_LOT_NUMBER},
        {"SetProductType", [&](auto& w, int v) { return w.SetProductType(kApplication, 5, id(v)); },
         FDSR_MINOR_CHANGE_CODE_PRODUCT_TYPE},
        {"SetProductName", [&](auto& w, int v) { return w.SetProductName(kApplication, 0, id(v)); },
         FDSR_MINOR_CHANGE_CODE_PRODUCT_NAME},
        {"SetTankMixName", [&](auto& w, int v) { return w.SetTankMixName(kApplication, id(v)); },
         FDSR_MINOR_CHANGE_CODE_TANK_MIX_NAME},
        {"SetCarrierType", [&](auto& w, int v) { return w.SetCarrierType(kApplication, id(v)); },
         FDSR_MINOR_CHANGE_CODE_TANK_MIX_CARRIER_TYPE},
        {"SetIngredientRate", [&](auto& w, int v) { return w.SetIngredientRate(kApplication, 1, rates[v]); },
         FDSR_MINOR_CHANGE_CODE_TANK_MIX_INGREDIENT_RATE},
        {"SetBaseSolutionRate", [&](auto& w, int v) { return w.SetBaseSolutionRate(kApplication, rates[v]); },
         FDSR_MINOR_CHANGE_CODE_TANK_MIX_BASE_SOLUTION_RATE},
        {"SetTankMixLock", [&](auto& w, int v) { return w.SetTankMixLock(kApplication, v == 0); },
         FDSR_MINOR_CHANGE_CODE_TANK_MIX_LOCK_FLAG},
        {"SetLoadNumber", [&](auto& w, int v) { return w.SetLoadNumber(kHarvest, 4 + v); },
         FDSR_MINOR_CHANGE_CODE_LOAD_NUMBER},
        {"SetLoadCart", [&](auto& w, int v) { return w.SetLoadCart(kHarvest, id(v)); },
         FDSR_MINOR_CHANGE_CODE_LOAD_CART},
        {"SetLoadType", [&](auto& w, int v) { return w.SetLoadType(kHarvest, Defined(FDSR_DT_LOAD_TYPE, 5079 + v)); },
         FDSR_MINOR_CHANGE_CODE_LOAD_TYPE},
        {"SetLoadDestination", [&](auto& w, int v) { return w.SetLoadDestination(kHarvest, id(v)); },
         FDSR_MINOR_CHANGE_CODE_LOAD_DESTINATION},
        {"SetResidueManagement", [&](auto& w, int v) { return w.SetResidueManagement(kHarvest, id(v)); },
         FDSR_MINOR_CHANGE_CODE_RESIDUAL_MANAGEMENT},
        {"SetTurnOut", [&](auto& w, int v) { return w.SetTurnOut(kHarvest, 0.25f + v); },
         FDSR_MINOR_CHANGE_CODE_TURN_OUT},
        {"SetHarvestControllerType", [&](auto& w, int v) { return w.SetHarvestControllerType(kHarvest, 3 + v); },
         FDSR_MINOR_CHANGE_CODE_HARVEST_CONTROLLER_TYPE},
        {"SetModuleId", [&](auto& w, int v) { return w.SetModuleId(kHarvest, v ? "M-2" : "M-1"); },
         FDSR_MINOR_CHANGE_MODULE_ID},
        {"SetTillageType", [&](auto& w, int v) { return w.SetTillageType(kTillage, id(v)); },
         FDSR_MINOR_CHANGE_TILLAGE_TYPE},
        {"SetOtherName", [&](auto& w, int v) { return w.SetOtherName(kOther, id(v)); }, FDSR_MINOR_CHANGE_OTHER_NAME},
        {"SetRxId", [&](auto& w, int v) { return w.SetRxId(kApplication, id(v)); }, FDSR_MINOR_CHANGE_CODE_RX_ID},
        {"SetRxMultiplier", [&](auto& w, int v) { return w.SetRxMultiplier(kApplication, 80.5 + v); },
         FDSR_MINOR_CHANGE_CODE_RX_MULTIPLIER},
        {"SetRxOverrideFlag", [&](auto& w, int v) { return w.SetRxOverrideFlag(kApplication, v == 0); },
         FDSR_MINOR_CHANGE_CODE_RX_OVERRIDE_FLAG},
        {"SetRxOverrideRate", [&](auto& w, int v) { return w.SetRxOverrideRate(kApplication, rates[v]); },
         FDSR_MINOR_CHANGE_CODE_RX_OVERRIDE_RATE},
        {"SetRxLookAheadTime", [&](auto& w, int v) { return w.SetRxLookAheadTime(kSeeding, 1.5f + v); },
         FDSR_MINOR_CHANGE_CODE_RX_LOOKAHEAD_TIME},
        // writes into the run-time object mark nothing
        {"SetTargetDepth", [&](auto& w, int v) { return w.SetTargetDepth(kTillage, 0, Number(53, "in", 2.0 + v)); },
         -1},
        {"SetTargetDefinedValue",
         [&](auto& w, int v) { return w.SetTargetDefinedValue(kApplication, Defined(1001, 5001 + v)); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint32_t> expected =
            c.code < 0 ? std::vector<std::uint32_t>{} : std::vector<std::uint32_t>{static_cast<std::uint32_t>(c.code)};
        EXPECT_EQ(Marks([&](auto& w) { return c.set(w, 0); }), expected);
        EXPECT_EQ(Marks([&](auto& w) { return c.set(w, 0); }), std::vector<std::uint32_t>{});
        EXPECT_EQ(Marks([&](auto& w) { return c.set(w, 1); }), expected);
    }
    // The group bit of each marked code is set with it.
    FDSRConfigDataObjectWriter writer(m_object.get());
    writer.SetChangeCode(FDSRConfigChangeCode());
    writer.SetFarm(Id(1));
    writer.SetTurnOut(kHarvest, 9.0f);
    FDSRConfigChangeCode code;
    writer.GetChangeCode(code);
    EXPECT_TRUE(code.IsMajorSet(FDSR_MAJOR_CHANGE_CODE_SETUP));
    EXPECT_TRUE(code.IsMajorSet(FDSR_MAJOR_CHANGE_CODE_OPERATION));
    EXPECT_FALSE(code.IsMajorSet(FDSR_MAJOR_CHANGE_CODE_EQUIPMENT));
}

TEST_F(ConfigWriterOperations, SettersStoreWhatTheReaderReads)
{
    FDSRConfigDataObjectWriter writer(m_object.get());
    EXPECT_TRUE(writer.SetSeedVariety(kSeeding, 0, Id(9)));
    EXPECT_TRUE(writer.SetModuleId(kHarvest, "MOD-7"));
    EXPECT_TRUE(writer.SetImplementLength(Number(FDSR_REP_IMPLEMENT_LENGTH, "mm", 4100)));
    EXPECT_TRUE(writer.SetTotalLateralOffset(Number(FDSR_REP_LATERAL_OFFSET, "in", -12)));
    EXPECT_TRUE(
        writer.SetInlineConnectionPointOffsetType(Defined(FDSR_DT_INLINE_DIRECTION, FDSR_MEMBER_INLINE_DEFAULT)));
    EXPECT_TRUE(writer.SetBaseSolutionRate(kApplication, Number(31, "l1ha-1", 100)));

    BDC_ERID id;
    EXPECT_TRUE(writer.GetProductUseVarietyERID(kSeeding, 0, id));
    EXPECT_EQ(id, Id(9));
    std::string text;
    EXPECT_TRUE(writer.GetModuleID(kHarvest, text));
    EXPECT_EQ(text, "MOD-7");
    VariableNumber number;
    EXPECT_TRUE(writer.GetImplementLength(number));
    EXPECT_DOUBLE_EQ(number.GetSourceValue(), 4100);
    EXPECT_TRUE(writer.GetImplementLateralOffset(number));
    EXPECT_DOUBLE_EQ(number.GetSourceValue(), -12);
    DefinedTypeValue defined;
    EXPECT_TRUE(writer.GetFirstInlineDistanceType(defined));
    EXPECT_EQ(defined, Defined(FDSR_DT_INLINE_DIRECTION, FDSR_MEMBER_INLINE_DEFAULT));
    // The carrier's rate follows the base solution rate.
    EXPECT_TRUE(writer.GetCarrierRate(kApplication, number));
    EXPECT_DOUBLE_EQ(number.GetSourceValue(), 100);
}

TEST_F(ConfigWriterOperations, MissingRecordsAndRefusedValuesChangeNothing)
{
    FDSRConfigDataObjectWriter writer(m_object.get());
    writer.SetChangeCode(FDSRConfigChangeCode());
    EXPECT_FALSE(writer.SetImplementName(3, Id(1)));
    EXPECT_FALSE(writer.SetSeedType(kApplication, 4));     // a tank mix, not a product use
    EXPECT_FALSE(writer.SetTankMixName(kSeeding, Id(1)));  // a product use, not a mix
    EXPECT_FALSE(writer.SetProductType(kApplication, 6, Id(1)));
    EXPECT_FALSE(writer.SetLoadNumber(kApplication, 2));    // not a harvest load
    EXPECT_FALSE(writer.SetSeedBrand(kSeeding, 1, Id(1)));  // no second operation
    EXPECT_FALSE(writer.SetRxId(FDSR_OP_TASK_TYPE_SEEDING_2, Id(1)));
    EXPECT_FALSE(writer.SetRxOverrideRate(kApplication, VariableNumber()));
    EXPECT_FALSE(writer.SetBaseSolutionRate(kApplication, VariableNumber()));
    EXPECT_FALSE(writer.SetLoadType(kHarvest, DefinedTypeValue()));
    FDSRConfigChangeCode code;
    writer.GetChangeCode(code);
    EXPECT_FALSE(code.IsAnyMinorSet());
    EXPECT_FALSE(writer.SetRunTimeDataObject(nullptr));

    FDSRConfigDataObjectWriter nothing;
    EXPECT_FALSE(nothing.SetClient(Id(1)));
    EXPECT_FALSE(nothing.SetImplementLength(Number(FDSR_REP_IMPLEMENT_LENGTH, "mm", 1)));
    EXPECT_FALSE(nothing.AddOperation(kSeeding, 0));
}

TEST_F(ConfigWriterOperations, NumbersAndDefinedValuesFollowTheirComparisonRules)
{
    // A number replacing one that is not valid marks its code, even at 0.
    EXPECT_EQ(Marks([](auto& w) {
                  FDSRControllerParameters parameters;
                  parameters.ImplementWidth = Number(FDSR_REP_WORKING_WIDTH, "mm", 0);
                  return w.SetControllerParameters(kApplication, parameters);
              }),
              (std::vector<std::uint32_t>{FDSR_MINOR_CHANGE_CODE_CONTROLLER_OP_TYPE,
                                          FDSR_MINOR_CHANGE_CODE_CONTROLLER_IMPLEMENT_WIDTH}));
    // The same quantity in another unit is no change.
    EXPECT_EQ(Marks([](auto& w) {
                  FDSRControllerParameters parameters;
                  parameters.ImplementWidth = Number(FDSR_REP_WORKING_WIDTH, "m", 0);
                  return w.SetControllerParameters(kApplication, parameters);
              }),
              std::vector<std::uint32_t>{});
    EXPECT_EQ(Marks([](auto& w) { return w.SetBaseSolutionRate(kApplication, Number(31, "l1ha-1", 10)); }),
              std::vector<std::uint32_t>{FDSR_MINOR_CHANGE_CODE_TANK_MIX_BASE_SOLUTION_RATE});
    // Every field of the controller that differs.
    EXPECT_EQ(Marks([](auto& w) {
                  FDSRControllerParameters parameters(4, 5, 2, 99, Number(FDSR_REP_WORKING_WIDTH, "mm", 0), 3, 1,
                                                      Number(FDSR_REP_WORKING_WIDTH, "mm", 50), 2);
                  return w.SetControllerParameters(kApplication, parameters);
              }),
              (std::vector<std::uint32_t>{
                  FDSR_MINOR_CHANGE_CODE_CONTROLLER_TYPE, FDSR_MINOR_CHANGE_CODE_CONTROLLER_MODEL_TYPE,
                  FDSR_MINOR_CHANGE_CODE_CONTROLLER_COM_PORT, FDSR_MINOR_CHANGE_CODE_CONTROLLER_STEP_SIZE,
                  FDSR_MINOR_CHANGE_CODE_CONTROLLER_CHANNEL, FDSR_MINOR_CHANGE_CODE_CONTROLLER_MIDPOINT,
                  FDSR_MINOR_CHANGE_CODE_CONTROLLER_MATERIAL_TYPE}));
    FDSRControllerParameters stored;
    FDSRConfigDataObjectReader(m_object.get()).GetControllerParameters(kApplication, stored);
    EXPECT_EQ(stored.OperationType, static_cast<std::uint32_t>(kApplication));
    EXPECT_EQ(stored.ComPort, 2u);
    // Back to the defaults; numbers without value change nothing.
    EXPECT_EQ(Marks([](auto& w) { return w.ResetControllerParameters(kApplication); }),
              (std::vector<std::uint32_t>{
                  FDSR_MINOR_CHANGE_CODE_CONTROLLER_TYPE, FDSR_MINOR_CHANGE_CODE_CONTROLLER_MODEL_TYPE,
                  FDSR_MINOR_CHANGE_CODE_CONTROLLER_COM_PORT, FDSR_MINOR_CHANGE_CODE_CONTROLLER_STEP_SIZE,
                  FDSR_MINOR_CHANGE_CODE_CONTROLLER_CHANNEL, FDSR_MINOR_CHANGE_CODE_CONTROLLER_MATERIAL_TYPE}));

    // The machine's defined value changes only from one member to another.
    EXPECT_EQ(Marks([](auto& w) { return w.SetMachineDefinedValue(Defined(FDSR_DT_CONNECTION_TYPE, 5031)); }),
              std::vector<std::uint32_t>{});
    EXPECT_EQ(Marks([](auto& w) { return w.SetMachineDefinedValue(Defined(FDSR_DT_CONNECTION_TYPE, 5032)); }),
              std::vector<std::uint32_t>{FDSR_MINOR_CHANGE_SETUP_MACHINE_NAME});
    EXPECT_EQ(Marks([](auto& w) {
                  DefinedTypeValue noMember;
                  noMember.SetRepresentation(FDSR_DT_CONNECTION_TYPE);
                  return w.SetMachineDefinedValue(noMember);
              }),
              std::vector<std::uint32_t>{});
}

TEST_F(ConfigWriterOperations, MixRatesKeepTheRepresentationOfTheirQuantity)
{
    struct Case {
        VariableNumber given;
        std::uint32_t storedTag;
        const char* displayUnit;
    };
    const Case cases[] = {
        {Number(47, "kg1ha-1", 2.5), 32, "kg1ha-1"},
        {Number(32, "lb1ac-1", 4), 32, "lb1ac-1"},
        {Number(51, "gal1ac-1", 3), 31, "gal1ac-1"},
        {Number(31, "l1ha-1", 40), 31, "l1ha-1"},
    };
    FDSRConfigDataObjectWriter writer(m_object.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedTag);
        EXPECT_TRUE(writer.SetIngredientRate(kApplication, 2, c.given));
        VariableNumber stored;
        EXPECT_TRUE(writer.GetIngredientRate(kApplication, 2, stored));
        EXPECT_EQ(Tag(&stored), c.storedTag);
        EXPECT_EQ(UnitOf(stored), c.displayUnit);
        EXPECT_NEAR(stored.GetValue(), c.given.GetValue(), 1e-9);
        EXPECT_TRUE(writer.SetBaseSolutionRate(kApplication, c.given));
        EXPECT_TRUE(writer.GetBaseSolutionRate(kApplication, stored));
        EXPECT_EQ(Tag(&stored), c.storedTag);
    }
}

TEST_F(ConfigWriterOperations, OperationRateMarksAChangeOfUnitOnly)
{
    const FDSRMeter* rateMeter = OperationMeter(kApplication, 0, 2);
    ASSERT_NE(rateMeter, nullptr);
    EXPECT_EQ(UnitOf(*dynamic_cast<const VariableNumber*>(TargetValue(rateMeter))), "gal1ac-1");

    EXPECT_EQ(Marks([](auto& w) { return w.SetOperationRate(kApplication, 0, Number(31, "gal1ac-1", 12)); }),
              std::vector<std::uint32_t>{});
    EXPECT_EQ(Tag(TargetValue(rateMeter)), 51u);
    EXPECT_EQ(Marks([](auto& w) { return w.SetOperationRate(kApplication, 0, Number(32, "lb1ac-1", 150)); }),
              std::vector<std::uint32_t>{FDSR_MINOR_CHANGE_CODE_OPERATION_RATE_UNITS});
    EXPECT_EQ(Tag(TargetValue(rateMeter)), 47u);
    EXPECT_EQ(Marks([](auto& w) { return w.SetOperationRate(kApplication, 0, Number(32, "lb1ac-1", 160)); }),
              std::vector<std::uint32_t>{});
    const auto* stored = dynamic_cast<const VariableNumber*>(TargetValue(rateMeter));
    ASSERT_NE(stored, nullptr);
    EXPECT_DOUBLE_EQ(stored->GetValue(), 160);
    // Seeding rates are kept as given.
    EXPECT_TRUE(
        Marks([](auto& w) { return w.SetOperationRate(kSeeding, 0, Number(61, "seeds1ha-1", 80000)); }).size() == 1);
    EXPECT_EQ(Tag(TargetValue(OperationMeter(kSeeding, 0, 2))), 61u);
}

TEST_F(ConfigWriterOperations, NewOperationsGetTheirVirtualMetersWithStartingValues)
{
    struct Case {
        std::int32_t op;
        std::uint32_t meterType;
        std::uint32_t tag;  // 0: no meter of that type
        const char* unit;
    };
    const Case cases[] = {
        {kSeeding, 2, 61, "seeds1ac-1"},
        {kSeeding, 0, 62, "in"},
        {kSeeding, 1, 1011, ""},
        {kApplication, 2, 51, "gal1ac-1"},
        {kApplication, 0, 52, "in"},
        {kApplication, 1, 1001, ""},
        {kTillage, 0, 53, "in"},
        {kTillage, 2, 0, ""},
        {kHarvest, 0, 0, ""},
        {kOther, 2, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.op << "/" << c.meterType);
        const FDSRMeter* meter = OperationMeter(c.op, 0, c.meterType);
        if (c.tag == 0) {
            EXPECT_EQ(meter, nullptr);
            continue;
        }
        ASSERT_NE(meter, nullptr);
        EXPECT_EQ(meter->Virtual, 1u);
        EXPECT_EQ(meter->EquipmentId, 1u);
        const IRepresentationValue* value = TargetValue(meter);
        EXPECT_EQ(Tag(value), c.tag);
        if (const auto* number = dynamic_cast<const VariableNumber*>(value)) {
            EXPECT_EQ(UnitOf(*number), c.unit);
            EXPECT_EQ(number->GetValue(), 0.0);
        } else {
            const auto* defined = dynamic_cast<const DefinedTypeValue*>(value);
            ASSERT_NE(defined, nullptr);
            EXPECT_EQ(defined->GetEnumerationMember(), nullptr);
        }
        // A single operation's meters cover the whole width.
        EXPECT_EQ(meter->SectionIds, std::vector<std::uint32_t>{m_sectionIds[0]});
    }
    // Only the rate meters are listed on the section they cover.
    std::vector<std::uint32_t> rateMeters = {OperationMeter(kSeeding, 0, 2)->MeterId,
                                             OperationMeter(kApplication, 0, 2)->MeterId};
    EXPECT_EQ(RunTimeSection(m_sectionIds[0])->MeterIds, rateMeters);
    EXPECT_EQ(m_virtual->Settings.FindSection(m_sectionIds[0])->MeterIds, rateMeters);
    FDSRConfigChangeCode code;
    FDSRConfigDataObjectWriter writer(m_object.get());
    writer.AddOperation(FDSR_OP_TASK_TYPE_OTHER_2, 5);
    writer.GetChangeCode(code);
    EXPECT_EQ(MarkedCodes(code), std::vector<std::uint32_t>{FDSR_MINOR_CHANGE_CODE_NEW_OPERATION_STATUS});
}

TEST_F(ConfigWriterOperations, DualConfigurationSplitsTheWidthAndSharesTheDefinedValueMeter)
{
    FDSRMeter* firstRate = OperationMeter(kSeeding, 0, 2);
    FDSRMeter* firstDepth = OperationMeter(kSeeding, 0, 0);
    FDSRMeter* shared = OperationMeter(kSeeding, 0, 1);
    const std::size_t meters = m_virtual->GetMeterList().size();
    const std::size_t targets = m_runTime->GetTargetElements().size();

    EXPECT_EQ(Marks([](auto& w) { return w.SetOperationConfiguration(kSeeding, 1); }),
              std::vector<std::uint32_t>{FDSR_MINOR_CHANGE_CODE_OPERATION_CONFIG});
    FDSRConfigDataObjectReader reader(m_object.get());
    ASSERT_TRUE(reader.IsDualOperation(kSeeding));
    FDSRMeter* secondRate = OperationMeter(kSeeding, 1, 2);
    FDSRMeter* secondDepth = OperationMeter(kSeeding, 1, 0);
    ASSERT_NE(secondRate, nullptr);
    ASSERT_NE(secondDepth, nullptr);
    EXPECT_NE(secondRate, firstRate);
    EXPECT_NE(secondDepth, firstDepth);
    EXPECT_EQ(OperationMeter(kSeeding, 1, 1), shared);
    EXPECT_EQ(m_virtual->GetMeterList().size(), meters + 2);
    EXPECT_EQ(m_runTime->GetTargetElements().size(), targets + 2);

    const std::vector<std::uint32_t> left = {m_sectionIds[1]};
    const std::vector<std::uint32_t> right = {m_sectionIds[2]};
    EXPECT_EQ(firstRate->SectionIds, left);
    EXPECT_EQ(firstDepth->SectionIds, left);
    EXPECT_EQ(secondRate->SectionIds, right);
    EXPECT_EQ(secondDepth->SectionIds, right);
    EXPECT_EQ(shared->SectionIds, (std::vector<std::uint32_t>{m_sectionIds[1], m_sectionIds[2]}));
    EXPECT_EQ(RunTimeSection(m_sectionIds[1])->MeterIds, std::vector<std::uint32_t>{firstRate->MeterId});
    EXPECT_EQ(RunTimeSection(m_sectionIds[2])->MeterIds, std::vector<std::uint32_t>{secondRate->MeterId});
    EXPECT_EQ(RunTimeSection(m_sectionIds[0])->MeterIds,
              std::vector<std::uint32_t>{OperationMeter(kApplication, 0, 2)->MeterId});
    // The second operation starts as a copy of the first.
    BDC_ERID variety;
    EXPECT_TRUE(reader.GetProductUseVarietyERID(kSeeding, 1, variety));

    const std::uint32_t secondRateId = secondRate->MeterId;
    const std::uint32_t secondTarget = secondRate->TargetElement;
    EXPECT_EQ(Marks([](auto& w) { return w.SetOperationConfiguration(kSeeding, 0); }),
              std::vector<std::uint32_t>{FDSR_MINOR_CHANGE_CODE_OPERATION_CONFIG});
    EXPECT_FALSE(reader.IsDualOperation(kSeeding));
    EXPECT_EQ(m_object->GetLogTask().GetLogOperationGroup(kSeeding)->GetLogOperation(1), nullptr);
    FDSRMeter* gone = nullptr;
    EXPECT_FALSE(reader.GetMeter(secondRateId, gone));
    EXPECT_EQ(m_runTime->FindTargetElement(secondTarget), nullptr);
    EXPECT_EQ(m_virtual->GetMeterList().size(), meters);
    EXPECT_EQ(m_runTime->GetTargetElements().size(), targets);
    for (const FDSRMeter* meter : {firstRate, firstDepth, shared})
        EXPECT_EQ(meter->SectionIds, std::vector<std::uint32_t>{m_sectionIds[0]});
    EXPECT_TRUE(RunTimeSection(m_sectionIds[1])->MeterIds.empty());
    EXPECT_TRUE(RunTimeSection(m_sectionIds[2])->MeterIds.empty());
    EXPECT_EQ(RunTimeSection(m_sectionIds[0])->MeterIds.size(), 2u);
    // The same configuration again changes nothing.
    EXPECT_EQ(Marks([](auto& w) { return w.SetOperationConfiguration(kSeeding, 0); }), std::vector<std::uint32_t>{});
}

TEST_F(ConfigWriterOperations, HarvestControllerSwitchResetsCropAndLoadData)
{
    {
        FDSRConfigDataObjectWriter writer(m_object.get());
        writer.SetHarvestControllerType(kHarvest, 2);
        writer.SetSeedType(kHarvest, 6);
        writer.SetSeedBrand(kHarvest, 0, Id(1));
        writer.SetSeedVariety(kHarvest, 0, Id(2));
        writer.SetLoadCart(kHarvest, Id(3));
        writer.SetLoadDestination(kHarvest, Id(4));
        writer.SetResidueManagement(kHarvest, Id(5));
        writer.SetTurnOut(kHarvest, 0.4f);
        writer.SetModuleId(kHarvest, "X9");
    }
    EXPECT_EQ(Marks([](auto& w) { return w.SetHarvestControllerTypeAndReset(kHarvest, 3); }),
              std::vector<std::uint32_t>{FDSR_MINOR_CHANGE_CODE_HARVEST_CONTROLLER_TYPE});
    EXPECT_EQ(Marks([](auto& w) { return w.SetHarvestControllerTypeAndReset(kHarvest, 2); }),
              std::vector<std::uint32_t>{FDSR_MINOR_CHANGE_CODE_HARVEST_CONTROLLER_TYPE});
    EXPECT_EQ(
        Marks([](auto& w) { return w.SetHarvestControllerTypeAndReset(kHarvest, 11); }),
        (std::vector<std::uint32_t>{FDSR_MINOR_CHANGE_CODE_SEED_TYPE, FDSR_MINOR_CHANGE_CODE_SEED_BRAND,
                                    FDSR_MINOR_CHANGE_CODE_SEED_VARIETY, FDSR_MINOR_CHANGE_CODE_LOAD_CART,
                                    FDSR_MINOR_CHANGE_CODE_LOAD_DESTINATION, FDSR_MINOR_CHANGE_CODE_RESIDUAL_MANAGEMENT,
                                    FDSR_MINOR_CHANGE_CODE_TURN_OUT, FDSR_MINOR_CHANGE_CODE_HARVEST_CONTROLLER_TYPE,
                                    FDSR_MINOR_CHANGE_MODULE_ID}));
    FDSRConfigDataObjectReader reader(m_object.get());
    std::int32_t value = -1;
    EXPECT_TRUE(reader.GetProductUseType(kHarvest, value));
    EXPECT_EQ(value, 0);
    BDC_ERID id = Id(1);
    EXPECT_TRUE(reader.GetProductUseBrandERID(kHarvest, 0, id));
    EXPECT_TRUE(id.IsUndefined());
    EXPECT_TRUE(reader.GetLoadCartERID(kHarvest, id));
    EXPECT_TRUE(id.IsUndefined());
    const auto* load = dynamic_cast<const FDSRHarvestLoad*>(
        m_object->GetLogTask().GetLogOperationGroup(kHarvest)->GetLogOperation(0)->GetLoad());
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->GetStoredTurnOut(), -1.0f);
    std::string module;
    EXPECT_FALSE(reader.GetModuleID(kHarvest, module));
    EXPECT_TRUE(reader.GetHarvestControllerType(kHarvest, value));
    EXPECT_EQ(value, 11);
}

TEST_F(ConfigWriterOperations, RemovingAnOperationTakesItsMetersAndElements)
{
    const std::size_t meters = m_virtual->GetMeterList().size();
    const std::size_t targets = m_runTime->GetTargetElements().size();
    EXPECT_EQ(Marks([](auto& w) { return !w.RemoveOperation(FDSR_OP_TASK_TYPE_NO_OPERATION); }),
              std::vector<std::uint32_t>{});
    EXPECT_EQ(Marks([](auto& w) { return !w.RemoveOperation(FDSR_OP_TASK_TYPE_SEEDING_3); }),
              std::vector<std::uint32_t>{});
    EXPECT_EQ(Marks([](auto& w) { return w.RemoveOperation(kApplication); }),
              std::vector<std::uint32_t>{FDSR_MINOR_CHANGE_CODE_NEW_OPERATION_STATUS});
    EXPECT_EQ(m_object->GetLogTask().GetLogOperationGroup(kApplication), nullptr);
    EXPECT_EQ(m_virtual->GetMeterList().size(), meters - 3);
    EXPECT_EQ(m_runTime->GetTargetElements().size(), targets - 3);
    EXPECT_EQ(RunTimeSection(m_sectionIds[0])->MeterIds,
              std::vector<std::uint32_t>{OperationMeter(kSeeding, 0, 2)->MeterId});
    EXPECT_EQ(Marks([](auto& w) { return w.RemoveOperation(kTillage); }),
              std::vector<std::uint32_t>{FDSR_MINOR_CHANGE_CODE_NEW_OPERATION_STATUS});
    EXPECT_EQ(m_virtual->GetMeterList().size(), meters - 4);
}

TEST_F(ConfigWriterOperations, ImplementMetersReplaceAndRebuildGivesTheVirtualOnesBack)
{
    FDSRConfigDataObjectWriter writer(m_object.get());
    FDSREquipmentConfiguration* implement = m_object->AddEquipment(0, 100, 1, 2, 0);
    const std::uint32_t left = AddSection(*implement, false);
    const std::uint32_t right = AddSection(*implement, false);
    FDSRMeter* physical = implement->Settings.AddMeter(100, 0, 101, 2, 0, 0, 0, 0, 0, 3, 51, "l1ha-1", 0);
    physical->AddSectionId(left);
    physical->AddSectionId(right);
    const std::uint32_t oldRateTarget = OperationMeter(kApplication, 0, 2)->TargetElement;

    EXPECT_TRUE(writer.ReplaceRateMeter(kApplication, 0, 101));
    const FDSRLogValue::MeterList& entries =
        m_object->GetLogTask().GetLogOperationGroup(kApplication)->GetLogOperation(0)->Meters.GetMeters();
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](const auto& e) { return e.MeterType == 2; }), 1);
    EXPECT_EQ(OperationMeter(kApplication, 0, 2), physical);
    EXPECT_EQ(m_runTime->FindTargetElement(oldRateTarget), nullptr);
    // The remaining virtual meters now document the implement's sections.
    EXPECT_EQ(OperationMeter(kApplication, 0, 0)->SectionIds, (std::vector<std::uint32_t>{left, right}));
    FDSREquipmentConfiguration* equipment = nullptr;
    EXPECT_TRUE(writer.GetOperationEquipment(kApplication, &equipment));
    EXPECT_EQ(equipment, implement);

    EXPECT_TRUE(writer.RebuildEquipment());
    EXPECT_EQ(m_object->GetEquipmentList(), FDSRConfigDataObject::EquipmentList{m_virtual});
    const FDSRMeter* rate = OperationMeter(kApplication, 0, 2);
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->Virtual, 1u);
    EXPECT_EQ(rate->SectionIds, std::vector<std::uint32_t>{m_sectionIds[0]});
    EXPECT_EQ(OperationMeter(kApplication, 0, 0)->SectionIds, std::vector<std::uint32_t>{m_sectionIds[0]});
    for (const auto& entry : entries)
        EXPECT_TRUE(entry.Virtual);
    EXPECT_TRUE(writer.GetOperationEquipment(kApplication, &equipment));
    EXPECT_EQ(equipment, m_virtual);

    testsupport::AssertionRecorder asserts;
    EXPECT_FALSE(writer.ReplaceRateMeter(kApplication, 0, 101));
    EXPECT_TRUE(asserts.Saw("false"));
}

TEST_F(ConfigWriterOperations, ElementAndMeasurementValuesGoToTheTargetElements)
{
    FDSRConfigDataObjectWriter writer(m_object.get());
    EXPECT_TRUE(writer.SetTargetDepth(kSeeding, 0, Number(62, "cm", 4)));
    VariableNumber depth;
    EXPECT_TRUE(writer.GetOperationFirstValue(kSeeding, 0, depth));
    EXPECT_DOUBLE_EQ(depth.GetSourceValue(), 4);
    EXPECT_TRUE(writer.SetTargetDefinedValue(kSeeding, Defined(1011, 5066)));
    DefinedTypeValue indicator;
    EXPECT_TRUE(writer.GetOperationIndicatorValue(kSeeding, indicator));
    EXPECT_EQ(indicator, Defined(1011, 5066));

    FDSRMeter* sky = writer.AddVirtualMeter(1, 1, FDSR_OP_CATEGORY_SEEDING);
    FDSRMeter* humidity = writer.AddVirtualMeter(1, 0, FDSR_OP_CATEGORY_TILLAGE);
    m_object->GetLogTask().GetLogTaskMeasurements(1)->AddMeasurement(1006, sky->MeterId);
    m_object->GetLogTask().GetLogTaskMeasurements(0)->AddMeasurement(63, humidity->MeterId);
    EXPECT_TRUE(writer.SetMeasurementValue(Defined(1011, 5067), 1006));
    EXPECT_EQ(*m_runTime->FindTargetElement(sky->TargetElement)->GetDefinedValue(), Defined(1011, 5067));
    EXPECT_TRUE(writer.SetMeasurementValue(Number(53, "cm", 7), 63));
    EXPECT_DOUBLE_EQ(m_runTime->FindTargetElement(humidity->TargetElement)->GetNumber()->GetSourceValue(), 7);
    EXPECT_FALSE(writer.SetMeasurementValue(Number(53, "cm", 7), 64));

    // A meter entry without its meter is the documentation's own fault.
    m_object->GetLogTask().GetLogOperationGroup(kTillage)->GetLogOperation(0)->Meters.Clear();
    m_object->GetLogTask().GetLogOperationGroup(kTillage)->GetLogOperation(0)->Meters.AddMeter(0, 9999, true);
    testsupport::AssertionRecorder asserts;
    EXPECT_FALSE(writer.SetTargetDepth(kTillage, 0, Number(53, "cm", 1)));
    EXPECT_TRUE(asserts.Saw("false"));
}

TEST_F(ConfigWriter, ChangeCodeNumberAndRevision)
{
    FDSRConfigDataObjectWriter writer(m_object.get());
    writer.MarkChange(FDSR_MINOR_CHANGE_CODE_SECTION_WIDTH);
    FDSRConfigChangeCode other;
    other.SetMinorCode(FDSR_MINOR_CHANGE_SETUP_FIELD);
    writer.MergeChangeCode(other);
    FDSRConfigChangeCode code;
    writer.GetChangeCode(code);
    EXPECT_EQ(MarkedCodes(code),
              (std::vector<std::uint32_t>{FDSR_MINOR_CHANGE_SETUP_FIELD, FDSR_MINOR_CHANGE_CODE_SECTION_WIDTH}));
    EXPECT_TRUE(code.IsMajorSet(FDSR_MAJOR_CHANGE_CODE_EQUIPMENT));
    writer.SetChangeCode(other);
    writer.GetChangeCode(code);
    EXPECT_EQ(code, other);
    writer.IncrementConfigurationNumber();
    writer.IncrementConfigurationNumber();
    std::uint32_t number = 0;
    writer.GetConfigurationNumber(number);
    EXPECT_EQ(number, 2u);
    writer.SetImplementDataRevision(17);
    EXPECT_EQ(writer.GetImplementDataRevision(), 17);
}

TEST_F(ConfigWriter, WithoutThreeVirtualSectionsTheAssignmentIsRefused)
{
    m_virtual->Settings.RemoveSection(m_sectionIds[2]);
    testsupport::AssertionRecorder asserts;
    FDSRConfigDataObjectWriter writer(m_object.get());
    EXPECT_TRUE(writer.AddOperation(kTillage, 0));
    EXPECT_TRUE(asserts.Saw("virtualSectionList.size() == 3"));
}

}  // namespace
