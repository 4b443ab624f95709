#include "FDSRDataObjects/FDSRConfigDataObjectWriter.hpp"
#include "FDSRDataObjects/FDSRLogOperationGroup.hpp"
#include "FDSRDataObjects/FDSRRepresentationTags.hpp"
#include "FDSRDataObjects/FDSRRunTimeDataObjectReader.hpp"
#include "ImplementModelFixture.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "RepresentationSystem/Representation.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr std::int32_t kApplication = FDSR_OP_TASK_TYPE_APPLICATION_1;

std::uint32_t MemberOf(const DefinedTypeValue* value)
{
    return value != nullptr && value->GetEnumerationMember() != nullptr
               ? value->GetEnumerationMember()->GetDomainTag()
               : 0;
}

VariableNumber Number(std::uint32_t tag, const char* unit, double value)
{
    VariableNumber number;
    number.SetValueWithUnitId(tag, unit, value);
    return number;
}

double ValueOf(const FDSRElement* element)
{
    return element != nullptr && element->GetNumber() != nullptr ? element->GetNumber()->GetSourceValue()
                                                                 : -1.0;
}

// An implement known to field documentation: described in an implement data
// copy, taken into a configuration and a run-time object, and handed both for
// its next publication.
class ImplementPublish : public ImplementModelFixture {
protected:
    void SetUp() override
    {
        ImplementModelFixture::SetUp();
        Renew();
    }
    // A new documentation configuration and run-time object, and an implement
    // without meters.
    void Renew()
    {
        m_runTime.reset();
        m_config.reset();
        m_config = std::make_unique<FDSRConfigDataObject>(m_configPart);
        m_runTime = std::make_unique<FDSRRunTimeDataObject>(m_runTimePart);
        m_config->SetRunTimeDataObject(m_runTime.get());
        m_implement.MeterList.clear();
        m_implement.TotalsList.clear();
    }
    void TearDown() override
    {
        m_runTime.reset();
        m_config.reset();
    }

    ImplementMeter* AddFullMeter(std::int32_t number, std::int32_t kind = 2)
    {
        ImplementMeter* meter = m_implement.AddMeter(number, kind, 3, 51, "l1ha-1");
        meter->CreateTargetElement(32000.0, 1.0)->Value = Number(51, "l1ha-1", 0);
        meter->CreateMeasuredElement(32000.0, 1.0)->Value = Number(51, "l1ha-1", 0);
        meter->CreateMeteredElement(32000.0, 1.0)->Value = Number(51, "l1ha-1", 0);
        meter->CreateControlElement(32000.0, 1.0)->Value = Number(51, "l1ha-1", 0);
        meter->CreatePresentationElement(32000.0, 1.0)->Value = Number(51, "l1ha-1", 0);
        return meter;
    }

    void MakeKnown()
    {
        ImplementInterfacesDataObject copy(nullptr, m_implementPart);
        {
            ImplementInterfacesDataObjectWriter writer(&copy);
            DescribeImplement(m_implement, writer);
        }
        ImplementInterfacesDataObjectReader reader(&copy);
        TakeImplementData(reader, *m_config, *m_runTime);
    }

    void HandOver()
    {
        m_implement.SetConfigDataObject(m_config.get());
        m_implement.SetRunTimeDataObject(m_runTime.get());
    }

    // The meter's operation group, with a prescription when asked.
    void AddOperation(const ImplementMeter& meter, bool prescribed, bool overridden)
    {
        ASSERT_NE(m_config->GetLogTask().AddLogOperationGroup(kApplication, 0), nullptr);
        FDSRConfigDataObjectWriter writer(m_config.get());
        FDSRLogOperation* operation =
            m_config->GetLogTask().GetLogOperationGroup(kApplication)->GetLogOperation(0);
        ASSERT_NE(operation, nullptr);
        operation->Meters.AddMeter(2, meter.MeterId, false);
        if (prescribed) {
            std::uint8_t bytes[16] = {};
            bytes[15] = 5;
            ASSERT_TRUE(writer.SetRxId(kApplication, BDC_ERID(bytes)));
        }
        ASSERT_TRUE(writer.SetRxOverrideFlag(kApplication, overridden));
    }

    TestImplement m_implement;
    std::unique_ptr<FDSRConfigDataObject> m_config;
    std::unique_ptr<FDSRRunTimeDataObject> m_runTime;
};

TEST_F(ImplementPublish, EveryValueIsWrittenUnderItsIdAndThePointerIsConsumed)
{
    ImplementMeter* meter = AddFullMeter(1);
    ImplementSection* left = meter->AddSection();
    ImplementSection* right = meter->AddSection();
    ImplementTotals* totals = m_implement.AddTotals(1, 0, 0, static_cast<std::int32_t>(meter->MeterId));
    totals->Value = Number(FDSR_REP_TOTAL_AREA, "ha", 0);
    MakeKnown();

    meter->TargetElement->Value = Number(51, "l1ha-1", 100);
    meter->MeasuredElement->Value = Number(51, "l1ha-1", 98);
    meter->MeasuredElement->TimeValue = Number(15, "sec", 1.5);
    meter->MeteredElement->Value = Number(51, "l1ha-1", 97);
    meter->ControlElement->Value = Number(51, "l1ha-1", 110);
    meter->PresentationElement->Value = Number(51, "l1ha-1", 99);
    left->State.SetValue(FDSR_DT_WORK_STATE, FDSR_MEMBER_WORKING);
    totals->Value = Number(FDSR_REP_TOTAL_AREA, "ha", 4.25);
    totals->Flag = 1;
    m_implement.SectionStateChanged = true;
    ASSERT_TRUE(m_runTime->SetSectionArmed(left->SectionId, 0));
    HandOver();

    m_implement.PublishRuntimeData();

    FDSRRunTimeDataObjectReader reader(m_runTime.get());
    EXPECT_EQ(ValueOf(m_runTime->FindTargetElement(meter->TargetElement->ElementId)), 100.0);
    EXPECT_EQ(ValueOf(m_runTime->FindMeasuredElement(meter->MeasuredElement->ElementId)), 98.0);
    EXPECT_EQ(ValueOf(m_runTime->FindMeteredElement(meter->MeteredElement->ElementId)), 97.0);
    EXPECT_EQ(ValueOf(m_runTime->FindControlElement(meter->ControlElement->ElementId)), 110.0);
    EXPECT_EQ(ValueOf(m_runTime->FindPresentationElement(meter->PresentationElement->ElementId)), 99.0);
    VariableNumber time;
    ASSERT_TRUE(reader.GetElementTimeValue(meter->MeasuredElement->ElementId, FDSR_LIST_MEASURED, time));
    EXPECT_EQ(time.GetSourceValue(), 1.5);
    DefinedTypeValue state;
    ASSERT_TRUE(reader.GetMeterState(meter->MeterId, state));
    EXPECT_EQ(MemberOf(&state), IMPLEMENT_MEMBER_METER_ON);
    struct SectionCase {
        const ImplementSection* section;
        std::uint32_t member;
    };
    for (const SectionCase& c :
         {SectionCase{left, FDSR_MEMBER_WORKING}, SectionCase{right, FDSR_MEMBER_NOT_WORKING}}) {
        const FDSRRecordingStateElement* recording =
            m_runTime->FindRecordingStateElement(c.section->Element.ElementId);
        ASSERT_NE(recording, nullptr);
        EXPECT_EQ(MemberOf(recording->GetDefinedValue()), c.member);
        std::uint8_t armed = 0;
        ASSERT_TRUE(reader.GetSectionArmed(c.section->SectionId, armed));
        EXPECT_EQ(armed, 1) << "the meter is on, so its sections record";
    }
    const FDSRTotalRecord* record = m_runTime->FindTotalRecord(totals->TotalsId);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Value.GetSourceValue(), 4.25);
    EXPECT_EQ(record->Flag, 1);
    EXPECT_TRUE(m_implement.SectionsOn);
    EXPECT_FALSE(m_implement.SectionStateChanged);
    EXPECT_EQ(m_implement.GetRunTimeDataObject(), nullptr);
    // A publish takes the configuration before the run-time copy: a reader
    // held across it would take the two the other way round.
    reader.Release();

    // The pointer was consumed: nothing more is written until it is handed in again.
    meter->TargetElement->Value = Number(51, "l1ha-1", 1);
    meter->MeterState.SetValue(IMPLEMENT_DT_METER_STATE, IMPLEMENT_MEMBER_METER_OFF);
    m_implement.PublishRuntimeData();
    EXPECT_EQ(ValueOf(m_runTime->FindTargetElement(meter->TargetElement->ElementId)), 100.0);
    m_implement.SetRunTimeDataObject(m_runTime.get());
    m_implement.PublishRuntimeData();
    FDSRRunTimeDataObjectReader after(m_runTime.get());
    EXPECT_EQ(ValueOf(m_runTime->FindTargetElement(meter->TargetElement->ElementId)), 1.0);
    ASSERT_TRUE(after.GetMeterState(meter->MeterId, state));
    EXPECT_EQ(MemberOf(&state), IMPLEMENT_MEMBER_METER_OFF);
    std::uint8_t armed = 1;
    ASSERT_TRUE(after.GetSectionArmed(left->SectionId, armed));
    EXPECT_EQ(armed, 0) << "an off meter does not record";
}

TEST_F(ImplementPublish, ControlSourceAndStatusFlagsFollowPrescriptionAndMapControl)
{
    struct Case {
        const char* name;
        bool operation;
        bool prescribed;
        std::int32_t mapControl;
        bool overridden;
        std::uint32_t source;
        std::uint32_t status;
    };
    const Case cases[] = {
        {"prescribed and able", true, true, IMPLEMENT_MAP_CONTROL_ABLE, false,
         FDSR_MEMBER_CONTROL_PRESCRIPTION, 0},
        {"overridden by the operator", true, true, IMPLEMENT_MAP_CONTROL_ABLE, true,
         FDSR_MEMBER_CONTROL_OVERRIDDEN, 0},
        {"prescribed but not able", true, true, IMPLEMENT_MAP_CONTROL_NOT_ABLE, false,
         FDSR_MEMBER_CONTROL_NO_PRESCRIPTION, IMPLEMENT_STATUS_PRESCRIBED_NOT_ABLE},
        {"not yet known", true, true, IMPLEMENT_MAP_CONTROL_UNKNOWN, false,
         FDSR_MEMBER_CONTROL_NO_PRESCRIPTION, 0},
        {"able without prescription", true, false, IMPLEMENT_MAP_CONTROL_ABLE, false,
         FDSR_MEMBER_CONTROL_NO_PRESCRIPTION, IMPLEMENT_STATUS_ABLE_NOT_PRESCRIBED},
        {"able without any operation", false, false, IMPLEMENT_MAP_CONTROL_ABLE, false,
         FDSR_MEMBER_CONTROL_NO_PRESCRIPTION, IMPLEMENT_STATUS_ABLE_NOT_PRESCRIBED},
    };
    for (const Case& c : cases) {
        Renew();
        ImplementMeter* meter = AddFullMeter(1);
        meter->MapControl = c.mapControl;
        MakeKnown();
        if (c.operation)
            AddOperation(*meter, c.prescribed, c.overridden);
        // Both flags set beforehand: each publication decides them afresh.
        m_implement.Status = IMPLEMENT_STATUS_PRESCRIBED_NOT_ABLE | IMPLEMENT_STATUS_ABLE_NOT_PRESCRIBED;
        HandOver();

        m_implement.PublishRuntimeData();

        const FDSRControlElement* control = m_runTime->FindControlElement(meter->ControlElement->ElementId);
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(MemberOf(&control->ControlSource), c.source) << c.name;
        EXPECT_EQ(control->GetEnabled(), c.prescribed) << c.name;
        EXPECT_EQ(m_implement.Status, c.status) << c.name;
    }
}

TEST_F(ImplementPublish, AnImplementWithoutMetersClearsBothPrescriptionFlags)
{
    MakeKnown();
    m_implement.Status = IMPLEMENT_STATUS_PRESCRIBED_NOT_ABLE | IMPLEMENT_STATUS_ABLE_NOT_PRESCRIBED |
                         IMPLEMENT_STATUS_COMMUNICATION_LOST;
    HandOver();
    m_implement.PublishRuntimeData();
    EXPECT_EQ(m_implement.Status, IMPLEMENT_STATUS_COMMUNICATION_LOST);
    EXPECT_FALSE(m_implement.SectionsOn);
}

TEST_F(ImplementPublish, WithoutConfigurationNothingIsWritten)
{
    ImplementMeter* meter = AddFullMeter(1);
    MakeKnown();
    meter->TargetElement->Value = Number(51, "l1ha-1", 55);
    m_implement.SetRunTimeDataObject(m_runTime.get());
    m_implement.PublishRuntimeData();
    EXPECT_EQ(ValueOf(m_runTime->FindTargetElement(meter->TargetElement->ElementId)), 0.0);
    EXPECT_EQ(m_implement.GetRunTimeDataObject(), m_runTime.get());
}

TEST_F(ImplementPublish, AHarvestMeterAddsTheTurnOutAsItsMeasuredPercentage)
{
    ImplementMeter* harvest = AddFullMeter(1, 4);
    ImplementMeter* other = AddFullMeter(2, 2);
    MakeKnown();
    {
        FDSRConfigDataObjectWriter writer(m_config.get());
        ASSERT_TRUE(writer.AddOperation(FDSR_OP_TASK_TYPE_HARVEST_1, 0));
        ASSERT_TRUE(writer.SetTurnOut(FDSR_OP_TASK_TYPE_HARVEST_1, 35.0f));
    }
    HandOver();
    m_implement.PublishRuntimeData();

    const FDSRMeasuredElement* measured = m_runTime->FindMeasuredElement(harvest->MeasuredElement->ElementId);
    ASSERT_NE(measured, nullptr);
    ASSERT_TRUE(measured->Percentage.IsValid());
    EXPECT_EQ(measured->Percentage.GetRepresentation()->GetDomainTag(), 129u);
    EXPECT_EQ(measured->Percentage.GetSourceUnitOfMeasure()->GetDomainId(), "prcnt");
    EXPECT_EQ(measured->Percentage.GetSourceValue(), 35.0);
    EXPECT_FALSE(m_runTime->FindMeasuredElement(other->MeasuredElement->ElementId)->Percentage.IsValid());
}

TEST_F(ImplementPublish, TheGroundSpeedGoesToTheImplementRecordInKilometresPerHour)
{
    HandOver();
    m_implement.PublishRuntimeSpeed();
    EXPECT_EQ(m_runTime->GetNavigationSet()[2].SpeedSource,
              FDSRRuntimeNavigationInformation::SPEED_SOURCE_NONE)
        << "no speed reported yet";

    m_implement.GroundSpeed = Number(65, "mi1hr-1", 5.0);
    m_implement.PublishRuntimeSpeed();
    const FDSRRuntimeNavigationInformation& record = m_runTime->GetNavigationSet()[2];
    EXPECT_NEAR(record.Speed, 8.04672f, 1e-4f);
    EXPECT_EQ(record.SpeedSource, 0u);
    EXPECT_EQ(m_runTime->GetNavigationSet()[0].Speed, 0.0f);
    EXPECT_EQ(m_implement.GetRunTimeDataObject(), m_runTime.get());
}

} // namespace
