#include "FDSRDataObjects/FDSRRepresentationTags.hpp"
#include "IPC/IPCDataObjectManager.hpp"
#include "ImplementModelFixture.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "TestSupport/AssertionRecorder.hpp"
#include "TestSupport/PartitionBytes.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

#include <gtest/gtest.h>
#include <memory>

namespace {

std::uint32_t MemberOf(const DefinedTypeValue& value)
{
    return value.GetEnumerationMember() != nullptr ? value.GetEnumerationMember()->GetDomainTag() : 0;
}

VariableNumber Number(std::uint32_t tag, const char* unit, double value)
{
    VariableNumber number;
    number.SetValueWithUnitId(tag, unit, value);
    return number;
}

DefinedTypeValue Defined(std::uint32_t tag, std::uint32_t member)
{
    DefinedTypeValue value;
    value.SetValue(tag, member);
    return value;
}

// The implement interfaces task's manager of five copies.
class ImplementData : public ImplementModelFixture {
protected:
    void SetUp() override
    {
        ImplementModelFixture::SetUp();
        m_factory.SetPartition(m_implementPart);
        m_manager = std::make_unique<IPCDataObjectManager>(IPCDataObjectKey(MT_IMPLEMENT_DATA_OBJECT),
                                                           std::int32_t(IMPLEMENT_DATA_OBJECT_COPY_COUNT),
                                                           &m_factory, false);
    }
    void TearDown() override { m_manager.reset(); }

    ImplementInterfacesDataObject* Current() const
    {
        return static_cast<ImplementInterfacesDataObject*>(m_manager->GetCurrentObject());
    }

    // Two implements with elements of every kind, totals, states and sections.
    void Fill(ImplementInterfacesDataObjectWriter& writer)
    {
        const VariableNumber none;
        const VariableNumber rate = Number(51, "l1ha-1", 100);
        const VariableNumber delay = Number(15, "sec", 0.5);
        const DefinedTypeValue on = Defined(FDSR_DT_WORK_STATE, FDSR_MEMBER_WORKING);
        std::uint32_t id = 1000;
        for (std::int32_t type : {3, 4}) {
            FDSREquipmentConfiguration* equipment = writer.CreateEquipment(++id, type);
            ASSERT_NE(equipment, nullptr);
            const std::uint32_t meterId = ++id;
            equipment->Settings.AddMeter(equipment->EquipmentId, 0, meterId, 2, id + 1, id + 2, id + 3,
                                         id + 4, id + 5, 3, 51, "l1ha-1", 0);
            ASSERT_NE(writer.CreateTargetElement(++id, rate, none, true), nullptr);
            ASSERT_NE(writer.CreateMeasuredElement(++id, rate, delay, true), nullptr);
            ASSERT_NE(writer.CreateMeteredElement(++id, rate, none, true), nullptr);
            ASSERT_NE(writer.CreateControlElement(++id, rate, none, false), nullptr);
            ASSERT_NE(writer.CreatePresentationElement(++id, rate, none, true), nullptr);
            writer.AddMeterState(meterId, Defined(IMPLEMENT_DT_METER_STATE, IMPLEMENT_MEMBER_METER_ON));
            for (int s = 0; s < 2; ++s) {
                const std::uint32_t sectionId = ++id;
                const std::uint32_t element = ++id;
                FDSRSection* section = equipment->Settings.AddSection(
                    static_cast<std::int32_t>(equipment->EquipmentId), false, sectionId,
                    Number(FDSR_REP_WORKING_WIDTH, "mm", 3000), FDSROffsets(), element, true);
                ASSERT_NE(section, nullptr);
                ASSERT_NE(writer.CreateRecordingStateElement(element, on, none, true), nullptr);
                writer.AddSection(section);
            }
            FDSRTotalRecord* totals =
                writer.CreateTotalRecord(++id, 1, 5, 2, static_cast<std::int32_t>(meterId));
            ASSERT_NE(totals, nullptr);
            totals->Value = Number(FDSR_REP_TOTAL_AREA, "ha", 12.5);
        }
    }

    ImplementInterfacesDataObjectFactory m_factory;
    std::unique_ptr<IPCDataObjectManager> m_manager;
};

TEST_F(ImplementData, ACopyBecomingTheWorkingCopyAgainGivesBackEveryByte)
{
    ImplementInterfacesDataObject* first = Current();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetMessageType(), 0x02020004u);
    const std::uint32_t emptyCopies = testsupport::PartitionFreeBytes(*m_implementPart);
    {
        ImplementInterfacesDataObjectWriter writer(first);
        Fill(writer);
        FDSRConfigChangeCode code;
        code.SetMinorCode(FDSR_MINOR_CHANGE_CODE_EQUIPMENT_STATUS);
        writer.SetChangeCode(code);
        writer.SetRevision(7);
    }
    EXPECT_LT(testsupport::PartitionFreeBytes(*m_implementPart), emptyCopies);
    {
        ImplementInterfacesDataObjectReader reader(first);
        EXPECT_EQ(reader.GetEquipmentList().size(), 2u);
        EXPECT_EQ(reader.GetRecordingStateElements().size(), 4u);
        EXPECT_EQ(reader.GetSections().size(), 4u);
        EXPECT_EQ(reader.GetMeterStates().size(), 2u);
        EXPECT_EQ(reader.GetRevision(), 7);
    }

    for (std::int32_t i = 0; i < m_manager->GetCopyCount(); ++i)
        ASSERT_EQ(m_manager->Publish(Current(), 0, 0), 0u);
    ASSERT_EQ(Current(), first);

    EXPECT_EQ(testsupport::PartitionFreeBytes(*m_implementPart), emptyCopies);
    ImplementInterfacesDataObjectReader reader(first);
    EXPECT_TRUE(reader.GetEquipmentList().empty());
    EXPECT_TRUE(reader.GetTargetElements().empty());
    EXPECT_TRUE(reader.GetControlElements().empty());
    EXPECT_TRUE(reader.GetTotalRecords().empty());
    EXPECT_TRUE(reader.GetMeterStates().empty());
    EXPECT_TRUE(reader.GetSections().empty());
    EXPECT_FALSE(reader.GetChangeCode().IsAnyMinorSet());
    EXPECT_EQ(reader.GetRevision(), 0);
}

TEST_F(ImplementData, DestroyingAFilledCopyFreesItsBlockAndRecords)
{
    const std::uint32_t before = testsupport::PartitionFreeBytes(*m_implementPart);
    IPCDataObject* copy = m_factory.Create(nullptr);
    ASSERT_NE(copy, nullptr);
    {
        ImplementInterfacesDataObjectWriter writer(static_cast<ImplementInterfacesDataObject*>(copy));
        Fill(writer);
    }
    m_factory.Destroy(copy);
    EXPECT_EQ(testsupport::PartitionFreeBytes(*m_implementPart), before);
}

TEST_F(ImplementData, ElementsTakeOnlyValidValuesAndDropTheRetainFlag)
{
    ImplementInterfacesDataObjectWriter writer(Current());
    const VariableNumber none;
    FDSRControlElement* control =
        writer.CreateControlElement(5, Number(51, "l1ha-1", 80), Number(15, "sec", 1), false);
    FDSRTargetElement* empty = writer.CreateTargetElement(6, none, none, true);
    ASSERT_NE(control, nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(control->GetElementNumber(), 5);
    EXPECT_FALSE(control->GetEnabled());
    EXPECT_FALSE(control->GetRetain());
    ASSERT_NE(control->GetNumber(), nullptr);
    EXPECT_EQ(control->GetNumber()->GetSourceValue(), 80.0);
    EXPECT_TRUE(control->GetTimeValue().IsValid());
    EXPECT_EQ(empty->GetValue(), nullptr);
    EXPECT_FALSE(empty->GetTimeValue().IsValid());
    EXPECT_TRUE(empty->GetEnabled());

    FDSREquipmentConfiguration* equipment = writer.CreateEquipment(44, 16);
    ASSERT_NE(equipment, nullptr);
    EXPECT_EQ(equipment->EquipmentId, 44u);
    EXPECT_EQ(equipment->Virtual, 0u);
    EXPECT_EQ(equipment->EquipmentClass, 1);
    EXPECT_EQ(equipment->ImplementType, 16);
    EXPECT_EQ(equipment->ControllerModel, 0);
}

TEST_F(ImplementData, ASecondEntryForAMeterOrSectionKeepsTheFirst)
{
    testsupport::AssertionRecorder assertions;
    ImplementInterfacesDataObjectWriter writer(Current());
    writer.AddMeterState(9, Defined(IMPLEMENT_DT_METER_STATE, IMPLEMENT_MEMBER_METER_ON));
    writer.AddMeterState(9, Defined(IMPLEMENT_DT_METER_STATE, IMPLEMENT_MEMBER_METER_OFF));
    EXPECT_TRUE(assertions.Saw("insertStatus.second"));
    ASSERT_EQ(writer.GetMeterStates().count(9), 1u);
    EXPECT_EQ(MemberOf(writer.GetMeterStates().at(9)), IMPLEMENT_MEMBER_METER_ON);

    FDSREquipmentConfiguration* equipment = writer.CreateEquipment(1, 3);
    FDSRSection* first =
        equipment->Settings.AddSection(1, false, 30, Number(26, "mm", 1000), FDSROffsets(), 31, true);
    FDSRSection* second =
        equipment->Settings.AddSection(1, false, 30, Number(26, "mm", 2000), FDSROffsets(), 32, true);
    writer.AddSection(first);
    writer.AddSection(second);
    EXPECT_TRUE(assertions.Saw("success.second"));
    EXPECT_EQ(writer.GetSections().at(30), first);
}

TEST_F(ImplementData, AReaderWithoutObjectReturnsEmptyLists)
{
    ImplementInterfacesDataObjectReader reader;
    EXPECT_TRUE(reader.GetEquipmentList().empty());
    EXPECT_TRUE(reader.GetTargetElements().empty());
    EXPECT_TRUE(reader.GetControlElements().empty());
    EXPECT_TRUE(reader.GetMeteredElements().empty());
    EXPECT_TRUE(reader.GetMeasuredElements().empty());
    EXPECT_TRUE(reader.GetPresentationElements().empty());
    EXPECT_TRUE(reader.GetRecordingStateElements().empty());
    EXPECT_TRUE(reader.GetTotalRecords().empty());
    EXPECT_TRUE(reader.GetMeterStates().empty());
    EXPECT_TRUE(reader.GetSections().empty());
    EXPECT_EQ(reader.GetRevision(), 0);
    ImplementInterfacesDataObjectWriter writer;
    EXPECT_EQ(writer.CreateEquipment(1, 3), nullptr);
    EXPECT_EQ(writer.CreateTotalRecord(1, 0, 0, 0, 0), nullptr);
}

TEST_F(ImplementData, APartitionWithoutRoomIsReportedAndPlacesNothing)
{
    SharedDataRegion region;
    region.SetName("FdImplementTinyRegion");
    MemoryPartition* tiny = region.AddPartition(1, 64, "FdImplementTinyPart");
    ASSERT_NE(tiny, nullptr);
    ASSERT_EQ(region.Create(), SC_SUCCESS);
    testsupport::AssertionRecorder assertions;
    ImplementInterfacesDataObject object(nullptr, tiny);
    ImplementInterfacesDataObjectWriter writer(&object);
    EXPECT_EQ(writer.CreateEquipment(1, 3), nullptr);
    EXPECT_TRUE(assertions.Saw("equipment != NULL"));
    EXPECT_TRUE(writer.GetEquipmentList().empty());
}

// What field documentation relies on: every element, total, meter state and
// section reaches its configuration and run-time object under the same ids.
TEST_F(ImplementData, FieldDocumentationTakesEverythingUnderTheModelsIds)
{
    TestImplement implement;
    implement.ImplementType = 3;
    ImplementMeter* meter = implement.AddMeter(1, 2, 3, 51, "l1ha-1");
    meter->CreateTargetElement(32000.0, 1.0)->Value = Number(51, "l1ha-1", 100);
    meter->CreateMeasuredElement(32000.0, 1.0)->Value = Number(51, "l1ha-1", 98);
    meter->CreateMeteredElement(32000.0, 1.0)->Value = Number(51, "l1ha-1", 97);
    meter->CreateControlElement(32000.0, 1.0)->Value = Number(51, "l1ha-1", 110);
    meter->CreatePresentationElement(32000.0, 1.0)->Value = Number(51, "l1ha-1", 99);
    meter->AddSection()->Width = Number(26, "mm", 3000);
    meter->AddSection()->Width = Number(26, "mm", 4000);
    implement.AddTotals(1, 0, 0, static_cast<std::int32_t>(meter->MeterId))->Value = Number(67, "ha", 3.5);
    {
        ImplementInterfacesDataObjectWriter writer(Current());
        DescribeImplement(implement, writer);
        FDSRConfigChangeCode code;
        code.SetMinorCode(FDSR_MINOR_CHANGE_CODE_EQUIPMENT_STATUS);
        writer.SetChangeCode(code);
        writer.SetRevision(3);
    }
    ASSERT_NE(m_manager->Publish(Current()), nullptr);
    ImplementInterfacesDataObject* published =
        static_cast<ImplementInterfacesDataObject*>(m_manager->GetPublishedObject());

    FDSRConfigDataObject config(m_configPart);
    FDSRRunTimeDataObject runTime(m_runTimePart);
    ASSERT_NE(config.AddEquipment(1, FDSREquipmentConfiguration::VIRTUAL_EQUIPMENT_1, 3, 0, 0), nullptr);
    {
        ImplementInterfacesDataObjectReader reader(published->UpdateMessageBytes());
        ASSERT_EQ(reader.GetImplementDataObject(), published);
        TakeImplementData(reader, config, runTime);
    }

    EXPECT_EQ(config.GetImplementDataRevision(), 3);
    EXPECT_TRUE(config.GetChangeCode().IsMinorSet(FDSR_MINOR_CHANGE_CODE_EQUIPMENT_STATUS));
    ASSERT_EQ(config.GetEquipmentList().size(), 2u);
    const FDSREquipmentConfiguration* equipment = config.FindEquipment(implement.ImplementId);
    ASSERT_NE(equipment, nullptr);
    EXPECT_EQ(equipment->ImplementType, 3);
    ASSERT_EQ(equipment->GetMeterList().size(), 1u);
    const FDSRMeter& record = *equipment->GetMeterList()[0];
    EXPECT_EQ(record.MeterId, meter->MeterId);
    struct Element {
        std::uint32_t recorded;
        std::uint32_t model;
        FDSRElement* inRunTime;
        double value;
    };
    const Element elements[] = {
        {record.TargetElement, meter->TargetElement->ElementId,
         runTime.FindTargetElement(record.TargetElement), 100},
        {record.MeasuredElement, meter->MeasuredElement->ElementId,
         runTime.FindMeasuredElement(record.MeasuredElement), 98},
        {record.MeteredElement, meter->MeteredElement->ElementId,
         runTime.FindMeteredElement(record.MeteredElement), 97},
        {record.ControlElement, meter->ControlElement->ElementId,
         runTime.FindControlElement(record.ControlElement), 110},
        {record.PresentationElement, meter->PresentationElement->ElementId,
         runTime.FindPresentationElement(record.PresentationElement), 99},
    };
    for (const Element& e : elements) {
        EXPECT_EQ(e.recorded, e.model);
        ASSERT_NE(e.inRunTime, nullptr) << e.model;
        ASSERT_NE(e.inRunTime->GetNumber(), nullptr) << e.model;
        EXPECT_EQ(e.inRunTime->GetNumber()->GetSourceValue(), e.value) << e.model;
    }
    DefinedTypeValue state;
    ASSERT_TRUE(runTime.GetMeterState(meter->MeterId, state));
    EXPECT_EQ(MemberOf(state), IMPLEMENT_MEMBER_METER_ON);
    for (const auto& section : meter->Sections) {
        FDSRSection* copied = nullptr;
        ASSERT_TRUE(runTime.GetSection(section->SectionId, copied));
        EXPECT_EQ(copied->RecordingStateElement, section->Element.ElementId);
        EXPECT_EQ(copied->Width.GetSourceValue(), section->Width.GetSourceValue());
        FDSRRecordingStateElement* recording = runTime.FindRecordingStateElement(section->Element.ElementId);
        ASSERT_NE(recording, nullptr);
        ASSERT_NE(recording->GetDefinedValue(), nullptr);
        EXPECT_EQ(MemberOf(*recording->GetDefinedValue()), FDSR_MEMBER_NOT_WORKING);
    }
    const FDSRTotalRecord* totals = runTime.FindTotalRecord(implement.GetTotalsList()[0]->TotalsId);
    ASSERT_NE(totals, nullptr);
    EXPECT_EQ(totals->Value.GetSourceValue(), 3.5);
    EXPECT_EQ(totals->MeterId, static_cast<std::int32_t>(meter->MeterId));
}

} // namespace
