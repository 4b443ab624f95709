/*
 * These tests build a configuration data object and check what its reader and writer answer about
 * rates, widths, section states, layer records, tank mix amounts and the debug dump. Most share a
 * fixture whose virtual equipment answers where no implement does. A test first adds operations,
 * then implements, sections and meters, and only then asks the reader. The order matters because a
 * meter is entered in an operation's log only if that operation's group exists when the meter is
 * added. Values differ from source to source, so the number that comes back shows which source was
 * read.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "FDSRConfigFixture.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

namespace {

constexpr std::int32_t kSeeding = FDSR_OP_TASK_TYPE_SEEDING_1;
constexpr std::int32_t kApplication = FDSR_OP_TASK_TYPE_APPLICATION_1;
constexpr std::int32_t kTillage = FDSR_OP_TASK_TYPE_TILLAGE_1;
constexpr std::int32_t kOther = FDSR_OP_TASK_TYPE_OTHER_1;
constexpr std::int32_t kHarvest = FDSR_OP_TASK_TYPE_HARVEST_1;

// Values of the run-time elements of an implement meter.
struct MeterValues {
    // Null means that AddMeter creates no run-time element for this value and gives the meter
    // element number 0 in its place.
    const VariableNumber* target = nullptr;
    const VariableNumber* measured = nullptr;
    const VariableNumber* metered = nullptr;
};

class ConfigReaderValues : public FDSRConfigFixture {
protected:
    // Appends each operation at the end of the present order, using the order's size as the index,
    // so on an empty order two operations get 0 and 1. A failed ASSERT_TRUE returns from this
    // helper only; the calling test goes on.
    void AddOperations(std::initializer_list<std::int32_t> ops)
    {
        FDSRConfigDataObjectWriter writer(m_object.get());
        for (std::int32_t op : ops)
            ASSERT_TRUE(writer.AddOperation(
                op, static_cast<std::uint32_t>(m_object->GetLogTask().GetOperationGroupOrder().size())));
    }

    // Gives each implement the next id from 100 upwards, so several implements in one test stay
    // apart.
    FDSREquipmentConfiguration* AddImplement(std::int32_t implementType)
    {
        return m_object->AddEquipment(0, m_nextEquipment++, 1, implementType, 0);
    }

    // A physical meter with elements of the values given, serving the
    // operation's log operation 0 and listed on each of its sections.
    FDSRMeter* AddMeter(FDSREquipmentConfiguration& equipment, std::uint32_t meterType, const MeterValues& values,
                        std::int32_t op, const std::vector<std::uint32_t>& sections)
    {
        // Creates one run-time element and returns its number. The kind of element is chosen by
        // the member function passed in, so the same steps serve target, measured and metered
        // values.
        auto element = [this](auto create, const VariableNumber* value) -> std::uint32_t {
            if (value == nullptr)
                return 0;
            // A fresh number for each element keeps two meters from sharing a value.
            const std::uint32_t number = FDSRGetNextUniqueID();
            (m_runTime.get()->*create)(number)->SetValue(value);
            return number;
        };
        // C++ does not fix the order in which these arguments are evaluated, so the meter id may
        // be drawn before or after the element numbers. Tests must take ids from the returned
        // meter and not work them out.
        FDSRMeter* meter = equipment.Settings.AddMeter(
            equipment.EquipmentId, 0, FDSRGetNextUniqueID(), meterType,
            element(&FDSRRunTimeDataObject::CreateTargetElement, values.target),
            element(&FDSRRunTimeDataObject::CreateMeasuredElement, values.measured),
            element(&FDSRRunTimeDataObject::CreateMeteredElement, values.metered), 0, 0, 3, 0, "", 0);
        // The link is made in both directions: the meter lists the section and the run-time
        // section lists the meter. With an empty list the meter serves only the operation.
        for (std::uint32_t id : sections) {
            meter->AddSectionId(id);
            RunTimeSection(id)->AddMeterId(meter->MeterId);
        }
        // An operation without a group is passed over quietly, which lets the rate table below use
        // operation 21 although it was not added.
        if (FDSRLogOperationGroup* group = m_object->GetLogTask().GetLogOperationGroup(op))
            group->GetLogOperation(0)->Meters.AddMeter(meterType, meter->MeterId, false);
        return meter;
    }

    std::uint32_t m_nextEquipment = 100;
};

// Returns a number of representation 31 in litres per hectare, the unit the expectations on rates
// are written in.
VariableNumber Rate(double litresPerHectare)
{
    VariableNumber number;
    number.SetValueWithUnitId(31, "l1ha-1", litresPerHectare);
    return number;
}

TEST_F(ConfigReaderValues, OperationValueAveragesThePhysicalMeters)
{
    AddOperations({kApplication, kHarvest});
    FDSREquipmentConfiguration* implement = AddImplement(3);
    const VariableNumber ten = Rate(10);
    VariableNumber twenty;
    // This is 20 l/ha written per acre, about 8.09 l/ac. The mean must be taken after conversion:
    // (10 + 20) / 2 = 15, whereas averaging the bare numbers would give about 9.05.
    twenty.SetValueWithUnitId(31, "l1ac-1", 20.0 / 2.4710538146716536);
    AddMeter(*implement, 3, {nullptr, &ten, nullptr}, kApplication, {});
    AddMeter(*implement, 3, {nullptr, &twenty, nullptr}, kApplication, {});

    FDSRConfigDataObjectWriter writer(m_object.get());
    VariableNumber value;
    ASSERT_TRUE(writer.GetOperationMeasuredValue(kApplication, 0, value));
    EXPECT_EQ(value.GetSourceUnitOfMeasure()->GetDomainId(), "l1ha-1");
    EXPECT_NEAR(value.GetSourceValue(), 15.0, 1e-9);
    // Kind 0 reads the depth meter's target, which is virtual.
    EXPECT_TRUE(writer.SetTargetDepth(kApplication, 0, Number(52, "cm", 3)));
    ASSERT_TRUE(writer.GetOperationFirstValue(kApplication, 0, value));
    EXPECT_DOUBLE_EQ(value.GetSourceValue(), 3);
    // Harvest was added but given no value, so the lookup fails. The next line fails too, since
    // neither physical meter got a metered element.
    EXPECT_FALSE(writer.GetOperationFirstValue(kHarvest, 0, value));
    EXPECT_FALSE(writer.GetOperationMeteredValue(kApplication, 0, value));
    // Without physical meters the rate meter's target stands for the operation.
    EXPECT_TRUE(writer.SetOperationRate(kApplication, 0, Rate(90)));
    // The target of 90 has to be set before this, and the physical meters have to go, for the read
    // below to fall back on the virtual rate meter.
    m_object->GetLogTask().GetLogOperationGroup(kApplication)->GetLogOperation(0)->Meters.RemoveNonVirtualMeters();
    ASSERT_TRUE(writer.GetOperationTargetValue(kApplication, 0, value));
    EXPECT_NEAR(value.GetValue(), 90, 1e-9);

    // A reader constructed without a data object answers false.
    FDSRConfigDataObjectReader nothing;
    EXPECT_FALSE(nothing.GetOperationTargetValue(kApplication, 0, value));
}

// The primary equipment is asked for again after each implement is added: the virtual equipment
// with only the type 17 cart, then the sprayer of type 2, then the planter of type 5. The
// operation's equipment is checked alongside and depends on the meters.
TEST_F(ConfigReaderValues, OperationEquipmentAndPrimaryEquipment)
{
    AddOperations({kSeeding, kApplication});
    FDSRConfigDataObjectReader reader(m_object.get());
    FDSREquipmentConfiguration* equipment = nullptr;
    EXPECT_TRUE(reader.GetOperationEquipment(kSeeding, &equipment));
    EXPECT_EQ(equipment, m_virtual);
    // A null output pointer is allowed; the return value alone then tells whether the operation
    // exists.
    EXPECT_TRUE(reader.GetOperationEquipment(kSeeding, nullptr));
    EXPECT_FALSE(reader.GetOperationEquipment(kTillage, &equipment));

    // Only a type 17 implement: the virtual equipment with the first
    // seeding operation's virtual sections.
    FDSREquipmentConfiguration* cart = AddImplement(17);
    // The cart gets a section of its own so that the check below can tell it was not taken: the
    // one section returned must be the virtual one.
    AddSection(*cart, false);
    FDSRConfigDataObjectReader::SectionList sections;
    ASSERT_TRUE(reader.GetPrimaryEquipment(equipment, sections));
    EXPECT_EQ(equipment, m_virtual);
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0]->SectionId, m_sectionIds[0]);

    FDSREquipmentConfiguration* sprayer = AddImplement(2);
    const std::uint32_t spray = AddSection(*sprayer, false);
    VariableNumber zero = Rate(0);
    // The metered rate of 0 does not matter here. It is the link between this meter and the
    // application operation that makes the sprayer that operation's equipment further down.
    AddMeter(*sprayer, 4, {nullptr, nullptr, &zero}, kApplication, {spray});
    ASSERT_TRUE(reader.GetPrimaryEquipment(equipment, sections));
    EXPECT_EQ(equipment, sprayer);
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0]->SectionId, spray);
    EXPECT_TRUE(reader.GetOperationEquipment(kApplication, &equipment));
    EXPECT_EQ(equipment, sprayer);

    // The planter has a section but no meter, and was added last, yet it takes the primary place
    // from the metered sprayer. The choice therefore follows neither the order of adding nor the
    // meters.
    FDSREquipmentConfiguration* planter = AddImplement(5);
    const std::uint32_t row = AddSection(*planter, false);
    ASSERT_TRUE(reader.GetPrimaryEquipment(equipment, sections));
    EXPECT_EQ(equipment, planter);
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0]->SectionId, row);
    // Only the planter has a width set so far, and as primary equipment its 12 m is the answer.
    planter->Settings.WorkingWidth.SetValueWithUnitId(FDSR_REP_WORKING_WIDTH, "m", 12);
    VariableNumber width;
    EXPECT_TRUE(reader.GetPrimaryEquipmentWidth(width));
    EXPECT_DOUBLE_EQ(width.GetSourceValue(), 12);
    sprayer->Settings.WorkingWidth.SetValueWithUnitId(FDSR_REP_WORKING_WIDTH, "m", 24);
    // The virtual equipment is made the widest on purpose. The maximum must still come from the
    // sprayer, 24 m given as 24000 mm, which shows that virtual equipment is left out.
    m_virtual->Settings.WorkingWidth.SetValueWithUnitId(FDSR_REP_WORKING_WIDTH, "m", 36);
    EXPECT_TRUE(reader.GetMaximumEquipmentWidth(width));
    EXPECT_EQ(width.GetSourceUnitOfMeasure()->GetDomainId(), "mm");
    EXPECT_DOUBLE_EQ(width.GetSourceValue(), 24000);
}

// Runs without the fixture, because a reader that has no data object at all is the case under
// test.
TEST(ConfigReaderPrimary, NoImplementAndNoVirtualSectionIsNotAFault)
{
    FDSRConfigDataObjectReader nothing;
    FDSREquipmentConfiguration* equipment = nullptr;
    FDSRConfigDataObjectReader::SectionList sections;
    // No report: the assertion handler of the tests fails on any.
    EXPECT_FALSE(nothing.GetPrimaryEquipment(equipment, sections));
    FDSRLayerData record;
    EXPECT_EQ(nothing.GetLayerData(&record, 1), 0u);
}

TEST_F(ConfigReaderValues, LayerDataOfNothingIsEmpty)
{
    FDSRConfigDataObjectReader reader(m_object.get());
    std::vector<FDSRLayerData> records(3);
    // Taking the three sections away from the virtual equipment, with no operation added, leaves
    // nothing to describe, so the count is 0 although there is room for three records.
    m_virtual->Settings.RemoveSection(m_sectionIds[0]);
    m_virtual->Settings.RemoveSection(m_sectionIds[1]);
    m_virtual->Settings.RemoveSection(m_sectionIds[2]);
    EXPECT_EQ(reader.GetLayerData(records.data(), records.size()), 0u);
}

// A boom with more sections than a record lists: SectionCount still reports all 24, while the ids
// stored are the first FDSR_LAYER_DATA_MAX_SECTION_COUNT in the order they were added.
TEST_F(ConfigReaderValues, LayerDataOfAWideBoom)
{
    AddOperations({kApplication});
    FDSREquipmentConfiguration* sprayer = AddImplement(2);
    std::vector<std::uint32_t> boom;
    for (int i = 0; i < 24; ++i)
        boom.push_back(AddSection(*sprayer, false));
    const VariableNumber zero = Rate(0);
    AddMeter(*sprayer, 4, {nullptr, nullptr, &zero}, kApplication, boom);
    FDSRConfigDataObjectWriter writer(m_object.get());
    writer.SetRxId(kApplication, Id(3));

    // Exactly two records of room: ASan reports any write past them.
    std::vector<FDSRLayerData> records(2);
    ASSERT_EQ(writer.GetLayerData(records.data(), records.size()), 2u);
    for (const FDSRLayerData& record : records) {
        EXPECT_EQ(record.SectionCount, 24u);
        // The bound must not exceed 24, the size of boom, or boom[i] would run past its end.
        // Raising the constant above that calls for a longer boom here.
        for (std::uint32_t i = 0; i < FDSR_LAYER_DATA_MAX_SECTION_COUNT; ++i)
            EXPECT_EQ(record.GetSectionId(i), boom[i]);
    }
    EXPECT_EQ(records[0].GetOperationId(), static_cast<std::uint32_t>(kApplication));
    EXPECT_EQ(records[0].GetLayerKind(), 4u);
    EXPECT_EQ(records[0].PrescriptionId, Id(3));
    // Operation 21 was not added by the test, yet a record for it closes the list. It carries the
    // same sections but not the prescription set for the application.
    EXPECT_EQ(records[1].GetOperationId(), 21u);
    EXPECT_EQ(records[1].GetLayerKind(), 0u);
    EXPECT_TRUE(records[1].PrescriptionId.IsUndefined());
}

// With no implement the layers are built from virtual sections. Four operations are added and four
// records come back, but harvest has none and the fourth record is the one of operation 21.
TEST_F(ConfigReaderValues, LayerDataOfVirtualOperations)
{
    AddOperations({kSeeding, kApplication, kHarvest, kTillage});
    FDSRConfigDataObjectWriter writer(m_object.get());
    // Configuration 1 gives the application two sections instead of one, which is why its expected
    // row lists ids 1 and 2 of the fixture.
    ASSERT_TRUE(writer.SetOperationConfiguration(kApplication, 1));
    FDSRLayerData records[8];
    ASSERT_EQ(writer.GetLayerData(records), 4u);
    struct Expected {
        std::uint32_t op;
        std::uint32_t kind;
        std::vector<std::uint32_t> sections;
    };
    // The signed operation constants may narrow to the unsigned field inside braces only because
    // they are constexpr and not negative; an ordinary variable would not compile here.
    const Expected expected[] = {
        {kSeeding, 1, {m_sectionIds[0]}},
        {kApplication, 2, {m_sectionIds[1], m_sectionIds[2]}},
        {kTillage, 0, {m_sectionIds[0]}},
        {21, 0, {m_sectionIds[0]}},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].GetOperationId(), expected[i].op);
        EXPECT_EQ(records[i].GetLayerKind(), expected[i].kind);
        // The count has to be asserted before the loop, which indexes the expected list by the
        // record's own count.
        ASSERT_EQ(records[i].SectionCount, expected[i].sections.size());
        for (std::uint32_t s = 0; s < records[i].SectionCount; ++s)
            EXPECT_EQ(records[i].GetSectionId(s), expected[i].sections[s]);
    }
}

// Each row adds an implement with one section and one meter, then reads the section's rate twice,
// recording and not recording. The test covers which value is chosen and whether the rate drops to
// 0 when the section is off.
TEST_F(ConfigReaderValues, SectionRateFollowsImplementAndOperation)
{
    AddOperations({kSeeding, kApplication, kTillage, kOther});
    {
        FDSRConfigDataObjectWriter writer(m_object.get());
        writer.SetTargetDepth(kTillage, 0, Number(53, "cm", 6));
    }
    // The three values differ, so a result names its source: 30 is the target, 10 the measured and
    // 20 the metered value. A 6 comes from the tillage depth set above.
    const VariableNumber target = Rate(30);
    const VariableNumber measured = Rate(10);
    const VariableNumber metered = Rate(20);
    struct Case {
        std::int32_t implementType;
        std::uint32_t meterType;
        std::int32_t op;
        // When false the meter gets no measured element, and the row expects the target of 30
        // instead.
        bool hasMeasured;
        double expected;
        // True where the rate reads 0 once the section stops recording; false where the value is
        // still given as it stands.
        bool zeroedWhenOff;
    };
    // For example, type 5 with meter type 3 reads the measured 10 when seeding but the metered 20
    // when applying. Types 2 and 10 keep their rate when off in the first four rows, yet type 2 on
    // tillage reads the depth of 6 and drops to 0. Operations kOther and 21 give 1 while recording
    // and 0 otherwise.
    const Case cases[] = {
        {2, 3, kApplication, true, 10, false},  {2, 4, kApplication, true, 20, false},
        {10, 3, kApplication, true, 10, false}, {10, 4, kSeeding, true, 20, false},
        {5, 3, kSeeding, true, 10, true},       {5, 3, kApplication, true, 20, true},
        {7, 3, kApplication, true, 20, true},   {11, 3, kSeeding, true, 20, true},
        {3, 3, kApplication, true, 10, true},   {3, 3, kSeeding, false, 30, true},
        {2, 4, kTillage, true, 6, true},        {7, 3, kTillage, true, 6, true},
        {2, 4, kOther, true, 1, true},          {5, 3, 21, true, 1, true},
    };
    // Implements and meters from earlier rows stay in the object, so the rate must be found
    // through the section asked for and not through the first meter of the operation.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.implementType << " meter " << c.meterType << " op " << c.op);
        FDSREquipmentConfiguration* implement = AddImplement(c.implementType);
        const std::uint32_t section = AddSection(*implement, false);
        AddMeter(*implement, c.meterType, {&target, c.hasMeasured ? &measured : nullptr, &metered}, c.op, {section});
        FDSRConfigDataObjectReader reader(m_object.get());
        VariableNumber rate;
        SetRecording(section, true);
        ASSERT_TRUE(reader.GetSectionRate(c.op, section, rate));
        EXPECT_NEAR(rate.GetSourceValue(), c.expected, 1e-9);
        SetRecording(section, false);
        ASSERT_TRUE(reader.GetSectionRate(c.op, section, rate));
        EXPECT_NEAR(rate.GetSourceValue(), c.zeroedWhenOff ? 0.0 : c.expected, 1e-9);
    }
}

// Follows one section through its states, each step building on the last: off, recording without a
// measured value, recording with measured and metered values, then off again. The order of the
// blocks must be kept.
TEST_F(ConfigReaderValues, SectionStatesAndValues)
{
    AddOperations({kApplication});
    FDSREquipmentConfiguration* sprayer = AddImplement(2);
    const std::uint32_t section = AddSection(*sprayer, false);
    const VariableNumber five = Rate(5);
    const VariableNumber none = Rate(0);
    FDSRMeter* meter = AddMeter(*sprayer, 3, {&five, nullptr, nullptr}, kApplication, {section});
    FDSRConfigDataObjectReader reader(m_object.get());

    // Starts as true so that the check below proves the failing call wrote false.
    bool applying = true;
    EXPECT_EQ(reader.GetSectionApplyingStatus(section, applying), SC_FAIL);
    EXPECT_FALSE(applying);
    SetRecording(section, true);
    EXPECT_TRUE(reader.IsSectionRecording(section));
    // No measured value: taken as applying.
    EXPECT_EQ(reader.GetSectionApplyingStatus(section, applying), SC_SUCCESS);
    EXPECT_TRUE(applying);
    // The meter was added with only a target, so its measured and metered elements are attached
    // here by hand. Measured is 5 and metered 0, and the section must count as not applying.
    m_runTime->CreateMeasuredElement(77)->SetValue(&five);
    meter->MeasuredElement = 77;
    m_runTime->CreateMeteredElement(78)->SetValue(&none);
    meter->MeteredElement = 78;
    // The metered value, present, stands over the measured one.
    EXPECT_EQ(reader.GetSectionApplyingStatus(section, applying), SC_SUCCESS);
    EXPECT_FALSE(applying);
    // Changing the element's value is enough; the meter keeps its element number and the reader
    // sees 5 on the next call.
    m_runTime->FindMeteredElement(78)->SetValue(&five);
    EXPECT_TRUE(reader.IsSectionApplying(section));
    // A section at the same place and of the same width applies with it.
    const FDSRSection* lead = sprayer->Settings.FindSection(section);
    const std::uint32_t twin = FDSRGetNextUniqueID();
    const std::uint32_t twinState = FDSRGetNextUniqueID();
    FDSRSection* twinSection = sprayer->Settings.AddSection(static_cast<std::int32_t>(sprayer->EquipmentId), false,
                                                            twin, lead->Width, lead->Offsets, twinState, true);
    m_runTime->CreateRecordingStateElement(twinState);
    SetRecording(twin, false, twinSection);
    m_runTime->AddSection(twinSection);
    ASSERT_EQ(sprayer->Settings.GetCoincidingSections().at(section), std::vector<std::uint32_t>{twin});
    // The status call looks at the twin's own recording state, which is off, and fails.
    // IsSectionApplying also accepts the coinciding section, so it answers true.
    EXPECT_EQ(reader.GetSectionApplyingStatus(twin, applying), SC_FAIL);
    EXPECT_TRUE(reader.IsSectionApplying(twin));

    VariableNumber value;
    EXPECT_TRUE(reader.GetSectionMeasuredValue(kApplication, section, value, true));
    EXPECT_DOUBLE_EQ(value.GetSourceValue(), 5);
    // The last argument decides what a section that is off reports. With true the measured 5
    // becomes 0; with false the 5 is returned as it is.
    SetRecording(section, false);
    EXPECT_TRUE(reader.GetSectionMeasuredValue(kApplication, section, value, true));
    EXPECT_DOUBLE_EQ(value.GetSourceValue(), 0);
    EXPECT_TRUE(reader.GetSectionMeasuredValue(kApplication, section, value, false));
    EXPECT_DOUBLE_EQ(value.GetSourceValue(), 5);
    // AddMeter supplies elements for target, measured and metered values only, so there is no
    // control value to return.
    EXPECT_FALSE(reader.GetSectionControlValue(kApplication, section, value, false));
    FDSRMeter* found = nullptr;
    // With no operation named, the section's meter is found by the section alone. Naming an
    // operation the meter does not serve, as below, finds nothing.
    EXPECT_TRUE(reader.GetSectionMeter(FDSR_OP_TASK_TYPE_NO_OPERATION, section, found));
    EXPECT_EQ(found, meter);
    EXPECT_FALSE(reader.GetSectionMeter(kSeeding, section, found));

    bool armed = false;
    EXPECT_EQ(reader.GetSectionArmedStatus(section, armed), SC_SUCCESS);
    EXPECT_TRUE(armed);
    // An unknown section fails and also resets the output, which was true from the call before.
    EXPECT_EQ(reader.GetSectionArmedStatus(9999, armed), SC_FAIL);
    EXPECT_FALSE(armed);
    // Recording was switched off above, so neither the section nor the twin that depended on it
    // applies any longer.
    EXPECT_FALSE(reader.IsSectionApplying(section));
    EXPECT_FALSE(reader.IsSectionApplying(twin));

    // The failing call must overwrite this with the no-operation value, so a caller is not left
    // with a stale operation.
    std::int32_t op = 0;
    EXPECT_FALSE(reader.GetPrescriptionOperation(meter->MeterId, op));
    EXPECT_EQ(op, FDSR_OP_TASK_TYPE_NO_OPERATION);
    // The meter was linked to the application from the start. What makes the lookup succeed now is
    // a prescription id on the log operation it serves.
    m_object->GetLogTask().GetLogOperationGroup(kApplication)->GetLogOperation(0)->Prescription.SetRxID(Id(5));
    EXPECT_TRUE(reader.GetPrescriptionOperation(meter->MeterId, op));
    EXPECT_EQ(op, kApplication);
}

// An ingredient's actual amount is its rate times the operation rate over the base solution rate:
// 2 * 150 / 100 = 3. With the flag false the rate comes back as set, 2.
TEST_F(ConfigReaderValues, MixAmountsScaleWithTheActualRate)
{
    AddOperations({kApplication});
    FDSRConfigDataObjectWriter writer(m_object.get());
    writer.SetProductType(kApplication, 0, Id(1));
    writer.SetProductName(kApplication, 0, Id(2));
    writer.SetIngredientRate(kApplication, 0, Rate(2));
    writer.SetCarrierType(kApplication, Id(3));
    writer.SetOperationRate(kApplication, 0, Rate(150));

    VariableNumber amount;
    // Without a base solution rate every amount is 0.
    ASSERT_TRUE(writer.GetIngredientAmount(kApplication, 0, true, amount));
    EXPECT_DOUBLE_EQ(amount.GetSourceValue(), 0);
    writer.SetBaseSolutionRate(kApplication, Rate(100));
    ASSERT_TRUE(writer.GetIngredientAmount(kApplication, 0, true, amount));
    EXPECT_EQ(amount.GetSourceUnitOfMeasure()->GetDomainId(), "l1ha-1");
    EXPECT_NEAR(amount.GetSourceValue(), 3, 1e-9);
    ASSERT_TRUE(writer.GetIngredientAmount(kApplication, 0, false, amount));
    EXPECT_DOUBLE_EQ(amount.GetSourceValue(), 2);
    // The carrier scales in the same way and comes out at the actual rate of 150.
    ASSERT_TRUE(writer.GetCarrierAmount(kApplication, true, amount));
    EXPECT_NEAR(amount.GetSourceValue(), 150, 1e-9);
    // A base rate of 0 would be a division by zero; the call must still succeed and give 0, as it
    // does with no base rate set.
    writer.SetBaseSolutionRate(kApplication, Rate(0));
    ASSERT_TRUE(writer.GetIngredientAmount(kApplication, 0, true, amount));
    EXPECT_DOUBLE_EQ(amount.GetSourceValue(), 0);
    // Only ingredient 0 was filled in, so asking for ingredient 1 fails rather than giving 0.
    EXPECT_FALSE(writer.GetIngredientAmount(kApplication, 1, true, amount));
}

TEST_F(ConfigReaderValues, DumpOperationListsTheMetersOfADualOperation)
{
    AddOperations({kSeeding});
    FDSRConfigDataObjectWriter writer(m_object.get());
    // Configuration 1 gives seeding two log operations, and the dump has to list the meters of
    // both.
    ASSERT_TRUE(writer.SetOperationConfiguration(kSeeding, 1));

    std::string expected = "\n\n\\\\\\\\\\\\\\\\\\ FDSR DEBUG \\\\\\\\\\\\\\\\\\";
    char line[128];
    // The expected text is built from the live meter lists, because meter ids are drawn at run
    // time and cannot be written down. The fixed parts, spaces and line breaks included, must
    // match exactly.
    for (std::int32_t config : {0, 1}) {
        const auto& entries =
            m_object->GetLogTask().GetLogOperationGroup(kSeeding)->GetLogOperation(config)->Meters.GetMeters();
        std::snprintf(line, sizeof line, "\nLog Operation - %d\nNum Meters  - %zu", config, entries.size());
        expected += line;
        for (const auto& entry : entries) {
            std::snprintf(line, sizeof line, "\nMeter ID %u - Meter Type %u - Virtual 1", entry.MeterId,
                          entry.MeterType);
            expected += line;
        }
    }
    std::snprintf(line, sizeof line, "\n\nVirtual Equipment\nNum Meters  - %zu", m_virtual->GetMeterList().size());
    expected += line;
    for (const FDSRMeter* meter : m_virtual->GetMeterList()) {
        std::snprintf(line, sizeof line, "\nMeter ID %u - Meter Type %u - Virtual 1", meter->MeterId, meter->MeterType);
        expected += line;
    }

    // The console itself stays quiet; the copy gets every character.
    const DebugOutputSink previous = SetDebugOutputSink([](std::string_view) {});
    // The copy is alive only inside the braces below, so that it has ended before the text is
    // compared.
    std::string printed;
    {
        DebugOutputCopy copy(printed);
        writer.DumpOperation(kSeeding);
    }
    EXPECT_EQ(printed, expected);
    // Checks the expected text itself: after the two line breaks there must be nine backslashes,
    // which are easy to miscount in escaped form.
    EXPECT_EQ(expected.substr(2, 9), std::string(9, '\\'));
    // Guards against both texts agreeing on empty lists by demanding a count of 3 with a meter
    // line right after it.
    EXPECT_NE(printed.find("\nNum Meters  - 3\nMeter ID"), std::string::npos);

    // Harvest was not added here, so the dump prints its heading and stops.
    printed.clear();
    {
        DebugOutputCopy copy(printed);
        writer.DumpOperation(kHarvest);
    }
    // The sink outlives this test, so the former one has to be put back.
    SetDebugOutputSink(previous);
    EXPECT_EQ(printed, "\n\n\\\\\\\\\\\\\\\\\\ FDSR DEBUG \\\\\\\\\\\\\\\\\\");
}

}  // namespace
