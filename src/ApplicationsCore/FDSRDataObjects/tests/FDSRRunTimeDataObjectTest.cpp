/*
 * Exercises the run-time data object, which keeps numbered elements, totals, meter states,
 * sections and a navigation set, along with the reader and writer that reach it. Entries have to
 * be created or added on the object first; the writer's setters then find them by number and
 * return false when there is no such entry. Assignment and clearing are checked by which entries
 * survive, and free bytes in the run-time partition show whether blocks were reused and returned.
 * The navigation record tests need no partition.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FDSRDataObjects/FDSREquipmentSettings.hpp"
#include "FDSRDataObjects/FDSRRunTimeDataObject.hpp"
#include "FDSRDataObjects/FDSRRunTimeDataObjectReader.hpp"
#include "FDSRPartitions.hpp"
#include "IPC/IPCMessage.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "RepresentationSystem/Representation.hpp"
#include "RepresentationSystem/RepresentationManager.hpp"
#include "TestSupport/AssertionRecorder.hpp"

namespace {

using RunTime = FDSRPartitions;

// Returned by value, so a caller that needs an address either stores the number first or uses it
// within a single statement.
VariableNumber Rate(double value)
{
    VariableNumber number;
    number.SetValueWithUnitId(51, "l1ha-1", value);
    return number;
}

// Representation 1003 has member 5003 for on and 5004 for off; the checks below compare against
// these two tags.
DefinedTypeValue Working(bool on)
{
    DefinedTypeValue state;
    state.SetValue(1003, on ? 5003 : 5004);
    return state;
}

// A null value and a value without a member both give 0, so a failed expectation reports a number
// and does not crash the test run.
std::uint32_t MemberOf(const DefinedTypeValue* value)
{
    return value != nullptr && value->GetEnumerationMember() != nullptr ? value->GetEnumerationMember()->GetDomainTag()
                                                                        : 0;
}

// Keeps the order of the list, which the assignment test depends on.
std::vector<std::int32_t> Numbers(const std::vector<FDSRTargetElement*>& elements)
{
    std::vector<std::int32_t> numbers;
    for (const FDSRTargetElement* element : elements)
        numbers.push_back(element->GetElementNumber());
    return numbers;
}

TEST_F(RunTime, AssignmentKeepsEntriesWhoseKeyStays)
{
    {
        FDSRRunTimeDataObject source(m_runtime);
        FDSRRunTimeDataObject target(m_runtime);
        // The cast makes the temporary addressable, and it lives only until the end of this
        // statement. SetValue therefore has to copy the number; the 50.0 read back later relies on
        // that.
        source.CreateTargetElement(5)->SetValue(&static_cast<const VariableNumber&>(Rate(50)));
        const VariableNumber seventy = Rate(70);
        source.CreateTargetElement(7)->SetValue(&seventy);
        target.CreateTargetElement(7)->SetValue(&static_cast<const VariableNumber&>(Rate(1)));
        target.CreateTargetElement(9);
        source.CreateTotalRecord(3)->Kind = 4;
        source.AddMeterState(11, Working(true));
        FDSRFrequencyValidator validator;
        validator.SetSourceRate(5);
        validator.SetUpdateCount(10);
        source.SetFrequencyValidator(validator);
        source.SetPublishNowFlag(true);
        source.GetNavigationSet()[2].Speed = 12.5f;
        // Remembered before the assignment, to tell an element that was updated in place from one
        // that was deleted and created again.
        FDSRTargetElement* kept = target.FindTargetElement(7);

        target = source;

        // The source holds 5, 7 and the target 7, 9. Element 7 stays where it is, 9 is dropped and
        // 5 is appended, so the target ends as 7, 5 and does not take over the source's order.
        ASSERT_EQ(Numbers(target.GetTargetElements()), (std::vector<std::int32_t>{7, 5}));
        EXPECT_EQ(target.GetTargetElements()[0], kept);
        ASSERT_NE(kept->GetNumber(), nullptr);
        EXPECT_EQ(kept->GetNumber()->GetSourceValue(), 70.0);
        EXPECT_EQ(target.GetTargetElements()[1]->GetNumber()->GetSourceValue(), 50.0);
        EXPECT_EQ(target.FindTargetElement(9), nullptr);
        EXPECT_EQ(target.FindTotalRecord(3)->Kind, 4);
        DefinedTypeValue state;
        EXPECT_TRUE(target.GetMeterState(11, state));
        EXPECT_EQ(MemberOf(&state), 5003u);
        EXPECT_EQ(target.GetFrequencyValidator().GetSourceRate(), 5);
        EXPECT_EQ(target.GetFrequencyValidator().GetUpdateCount(), 10);
        EXPECT_TRUE(target.GetPublishNowFlag());
        EXPECT_EQ(target.GetNavigationSet()[2].Speed, 12.5f);

        // An unchanged object copies without placing a block.
        const std::uint32_t free = RuntimeFree();
        target = source;
        EXPECT_EQ(RuntimeFree(), free);
    }
    // Both objects are gone here, so the dropped element 9 and everything that was copied must
    // have been given back.
    EXPECT_EQ(RuntimeFree(), m_runtimeBaseline);
}

TEST_F(RunTime, ClearImplementDataKeepsWhatDocumentationMade)
{
    FDSRRunTimeDataObject object(m_runtime);
    object.CreateRecordingStateElement(20)->SetValue(&static_cast<const DefinedTypeValue&>(Working(false)));
    object.CreateTargetElement(21);
    // Retain is switched off for elements 30 and 31 only, and those two are gone after the clear.
    // Elements 20 and 21 are left as created and stay.
    object.CreateMeteredElement(30)->SetRetain(false);
    object.CreateControlElement(31)->SetRetain(false);
    object.CreateTotalRecord(40);
    object.AddMeterState(41, Working(true));
    FDSRSection own;
    own.SectionId = 50;
    // The virtual flag decides a section's fate: 50 carries it and survives, 51 does not and is
    // removed.
    own.Virtual = true;
    FDSRSection implement;
    implement.SectionId = 51;
    object.AddSection(&own);
    object.AddSection(&implement);

    FDSRRunTimeDataObjectWriter writer(&object);
    EXPECT_TRUE(writer.ClearImplementData());

    EXPECT_NE(object.FindRecordingStateElement(20), nullptr);
    EXPECT_NE(object.FindTargetElement(21), nullptr);
    EXPECT_EQ(object.FindMeteredElement(30), nullptr);
    EXPECT_EQ(object.FindControlElement(31), nullptr);
    // Totals and meter states have no such distinction in this test; both lists end up empty.
    EXPECT_TRUE(object.GetTotalRecords().empty());
    EXPECT_TRUE(object.GetMeterStates().empty());
    FDSRSection* section = nullptr;
    EXPECT_TRUE(writer.GetSection(50, section));
    // A failed lookup sets the pointer to null. It still held section 50 from the call before, so
    // the null can only come from this call.
    EXPECT_FALSE(writer.GetSection(51, section));
    EXPECT_EQ(section, nullptr);
}

TEST_F(RunTime, PrepareUpdateMessageResetsOnlyTheCycleValues)
{
    FDSRRunTimeDataObjectFactory factory(m_runtime);
    // The copy comes from the factory and has to go back through Destroy, or the free bytes at the
    // end would not match the baseline.
    IPCDataObject* copy = factory.Create(nullptr);
    ASSERT_NE(copy, nullptr);
    auto* object = static_cast<FDSRRunTimeDataObject*>(copy);
    object->CreateTargetElement(5);
    object->SetPublishNowFlag(true);
    FDSRFrequencyValidator validator;
    // Ten and three differ from the values after a reset, which are 1 and 0, so the checks cannot
    // pass by accident.
    validator.SetSourceRate(10);
    validator.SetUpdateCount(3);
    object->SetFrequencyValidator(validator);
    object->GetNavigationSet()[1].PointStatus = FDSRRuntimeNavigationInformation::POINT_STATUS_VALID;
    object->GetNavigationSet()[1].Position.SetLatitude(52.5);

    object->PrepareUpdateMessage();

    EXPECT_EQ(object->GetFrequencyValidator().GetSourceRate(), 1);
    EXPECT_EQ(object->GetFrequencyValidator().GetUpdateCount(), 0);
    EXPECT_EQ(object->GetNavigationSet()[1].PointStatus, FDSRRuntimeNavigationInformation::POINT_STATUS_INVALID);
    EXPECT_FALSE(object->GetNavigationSet()[1].Position.IsLatLonSet());
    // The publish flag and the elements are not part of the reset and carry over into the next
    // cycle.
    EXPECT_TRUE(object->GetPublishNowFlag());
    EXPECT_NE(object->FindTargetElement(5), nullptr);
    EXPECT_EQ(object->GetMessageType(), 0x02020016u);

    // A reader made from the update message reaches the copy.
    {
        FDSRRunTimeDataObjectReader reader(object->UpdateMessageBytes());
        // The same address comes back, so the message refers to the object and carries no second
        // copy of it. The reader's block closes before the copy is destroyed.
        EXPECT_EQ(reader.GetRunTimeObject(), object);
        EXPECT_TRUE(reader.GetPublishNowFlag());
    }
    factory.Destroy(copy);
    EXPECT_EQ(RuntimeFree(), m_runtimeBaseline);
}

// The implement data copy a section came from is reused while the run-time
// object still names the section.
TEST_F(RunTime, ASectionOutlivesTheRecordItWasTakenFrom)
{
    FDSRRunTimeDataObject object(m_runtime);
    {
        // The settings live in the configuration partition and the run-time object in the other
        // one, so freeing the first cannot disturb what the second holds by itself.
        auto settings = std::make_unique<FDSREquipmentSettings>(m_config);
        VariableNumber width;
        width.SetValueWithUnitId(26, "mm", 3000);
        FDSRSection* source = settings->AddSection(100, false, 60, width, FDSROffsets(), 61, true);
        source->AddMeterId(7);
        object.AddSection(source);
    }
    // The settings were destroyed at the brace above. With their bytes back in the partition, the
    // section read below must be the object's own copy, including its meter list and width.
    EXPECT_EQ(ConfigFree(), m_configBaseline);
    FDSRRunTimeDataObjectWriter writer(&object);
    FDSRSection* section = nullptr;
    ASSERT_TRUE(writer.GetSection(60, section));
    EXPECT_EQ(section->EquipmentId, 100);
    EXPECT_EQ(section->RecordingStateElement, 61u);
    EXPECT_EQ(section->GetMeterIds(), (std::vector<std::uint32_t>{7}));
    EXPECT_EQ(section->Width.GetSourceValue(), 3000.0);
    EXPECT_TRUE(writer.SetSectionArmed(60, 0));
    // Starts at 1 so that reading 0 proves the getter wrote it.
    std::uint8_t armed = 1;
    EXPECT_TRUE(writer.GetSectionArmed(60, armed));
    EXPECT_EQ(armed, 0);
    // 61 is the recording state element of section 60, not a section id, so there is nothing to
    // arm.
    EXPECT_FALSE(writer.SetSectionArmed(61, 1));
}

TEST_F(RunTime, MapsRefuseWhatWasNeverAdded)
{
    testsupport::AssertionRecorder asserts;
    FDSRRunTimeDataObject object(m_runtime);
    FDSRRunTimeDataObjectWriter writer(&object);
    // Setting does not create: without an earlier AddMeterState the call returns false and the map
    // stays empty.
    EXPECT_FALSE(writer.SetMeterState(3, Working(true)));
    EXPECT_TRUE(object.GetMeterStates().empty());
    object.AddMeterState(3, Working(true));
    // A second add for the same id is reported. Changing an existing state goes through
    // SetMeterState, as shown next.
    object.AddMeterState(3, Working(false));
    EXPECT_TRUE(asserts.Saw("status.second"));
    EXPECT_TRUE(writer.SetMeterState(3, Working(false)));
    DefinedTypeValue state;
    EXPECT_TRUE(writer.GetMeterState(3, state));
    EXPECT_EQ(MemberOf(&state), 5004u);

    FDSRSection section;
    section.SectionId = 8;
    object.AddSection(&section);
    // Sections are keyed by SectionId, so adding id 8 again is reported as a duplicate too.
    object.AddSection(&section);
    EXPECT_TRUE(asserts.Saw("success.second"));
    FDSRSection* found = &section;
    EXPECT_FALSE(writer.GetSection(9, found));
    EXPECT_EQ(found, nullptr);
}

TEST_F(RunTime, WriterSetsValuesUnderElementNumbers)
{
    FDSRRunTimeDataObject object(m_runtime);
    object.CreateControlElement(1);
    object.CreateMeasuredElement(2);
    object.CreateRecordingStateElement(3);
    object.CreateTotalRecord(4);
    FDSRRunTimeDataObjectWriter writer(&object);
    const VariableNumber rate = Rate(80);
    EXPECT_TRUE(writer.SetControlValue(1, &rate, false));
    // Number 2 exists, but as a measured element. The setter looks only among control elements, so
    // the call fails.
    EXPECT_FALSE(writer.SetControlValue(2, &rate, false));
    // The last argument of SetControlValue is the enabled flag, stored together with the value.
    EXPECT_FALSE(object.FindControlElement(1)->GetEnabled());
    DefinedTypeValue source;
    source.SetValue(1014, 5075);
    // Mind the argument order: the value comes first here and the element number second, the
    // reverse of SetControlValue.
    EXPECT_TRUE(writer.SetControlSource(source, 1));
    DefinedTypeValue read;
    EXPECT_TRUE(writer.GetControlSource(read, 1));
    EXPECT_EQ(MemberOf(&read), 5075u);

    VariableNumber percentage;
    // An existing element returns false until a percentage has been stored, so false does not
    // necessarily mean an unknown number.
    EXPECT_FALSE(writer.GetMeasuredPercentage(percentage, 2));
    percentage.SetValueWithUnitId(129, "prcnt", 97);
    EXPECT_TRUE(writer.SetMeasuredPercentage(percentage, 2));
    VariableNumber back;
    EXPECT_TRUE(writer.GetMeasuredPercentage(back, 2));
    EXPECT_EQ(back.GetSourceValue(), 97.0);

    const DefinedTypeValue on = Working(true);
    EXPECT_TRUE(writer.SetRecordingState(3, &on));
    EXPECT_EQ(MemberOf(object.FindRecordingStateElement(3)->GetDefinedValue()), 5003u);

    VariableNumber time;
    time.SetValueWithUnitId(15, "sec", 4);
    // The element exists but has no time value yet. After the set, the same call succeeds.
    EXPECT_FALSE(writer.GetElementTimeValue(3, FDSR_LIST_RECORDING_STATE, back));
    EXPECT_TRUE(writer.SetElementTimeValue(3, FDSR_LIST_RECORDING_STATE, time));
    EXPECT_TRUE(writer.GetElementTimeValue(3, FDSR_LIST_RECORDING_STATE, back));
    // Element 3 is present, so the refusal comes from the list selector 6, which matches none of
    // the accepted lists.
    EXPECT_FALSE(writer.SetElementTimeValue(3, 6, time));
    EXPECT_FALSE(writer.GetElementTimeValue(3, 6, back));

    VariableNumber total;
    total.SetValueWithUnitId(67, "ac", 12);
    // The third argument ends up in the record's Flag, checked below as 8. Total 5 was never
    // created and is refused.
    EXPECT_TRUE(writer.SetTotal(4, total, 8));
    EXPECT_FALSE(writer.SetTotal(5, total, 8));
    EXPECT_EQ(object.FindTotalRecord(4)->Flag, 8);

    std::vector<FDSRControlElement*> controls;
    EXPECT_TRUE(writer.GetControlElements(controls));
    EXPECT_EQ(controls.size(), 1u);
    EXPECT_NE(writer.GetNavigationSetPointer(), nullptr);
}

TEST(RunTimeAccessors, AReaderWithoutObjectAnswersFalse)
{
    // A default-constructed writer has no object behind it. Each accessor must notice that and
    // return false or null, not follow the missing pointer.
    FDSRRunTimeDataObjectWriter writer;
    FDSRTargetElement* element = nullptr;
    FDSRRuntimeNavigationSet set;
    DefinedTypeValue state;
    VariableNumber number;
    std::uint8_t armed = 0;
    std::vector<FDSRTargetElement*> elements;
    EXPECT_FALSE(writer.GetTargetElement(1, element));
    EXPECT_FALSE(writer.GetNavigationSet(set));
    EXPECT_FALSE(writer.GetMeterState(1, state));
    EXPECT_FALSE(writer.GetSectionArmed(1, armed));
    EXPECT_FALSE(writer.GetElementTimeValue(1, 0, number));
    EXPECT_FALSE(writer.GetTargetElements(elements));
    EXPECT_FALSE(writer.SetTargetValue(1, &number));
    EXPECT_FALSE(writer.SetNavigationSet(set));
    EXPECT_FALSE(writer.ClearImplementData());
    EXPECT_EQ(writer.GetNavigationSetPointer(), nullptr);
    // Here false is ambiguous: a missing object and a publish flag that is off give the same
    // answer.
    EXPECT_FALSE(writer.GetPublishNowFlag());
}

TEST_F(RunTime, SwitchingTheKindOfValueUsesNoPartitionBytes)
{
    {
        FDSRTargetElement element(m_runtime, 1);
        const VariableNumber number = Rate(5);
        const DefinedTypeValue defined = Working(true);
        element.SetValue(&number);
        // Measured once a number is in place. The loop ends on a number again, so a block lost at
        // any switch would add up over a thousand rounds and show as fewer free bytes.
        const std::uint32_t free = RuntimeFree();
        for (int i = 0; i < 1000; ++i) {
            element.SetValue(&defined);
            element.SetValue(&number);
        }
        EXPECT_EQ(RuntimeFree(), free);
        ASSERT_NE(element.GetNumber(), nullptr);
        EXPECT_EQ(element.GetDefinedValue(), nullptr);

        // An element without value, assigned, leaves none.
        FDSRTargetElement empty(m_runtime, 2);
        // Assignment also takes over the element number, turning 1 into 2, and removes the value
        // because the source has none.
        element = empty;
        EXPECT_EQ(element.GetValue(), nullptr);
        EXPECT_EQ(element.GetElementNumber(), 2);
    }
    EXPECT_EQ(RuntimeFree(), m_runtimeBaseline);
}

TEST_F(RunTime, NewElementsAndTotals)
{
    FDSRControlElement control(m_runtime, 1);
    // A control element starts retained and enabled but without a value. Its control source, in
    // contrast, already has a member, 5076 of representation 1014.
    EXPECT_TRUE(control.GetRetain());
    EXPECT_TRUE(control.GetEnabled());
    EXPECT_EQ(control.GetValue(), nullptr);
    ASSERT_NE(control.ControlSource.GetDefinedRepresentation(), nullptr);
    EXPECT_EQ(control.ControlSource.GetRepresentation()->GetDomainTag(), 1014u);
    EXPECT_EQ(MemberOf(&control.ControlSource), 5076u);

    FDSRRecordingStateElement state(m_runtime, 2);
    const DefinedTypeValue off = Working(false);
    state.SetValue(&off);
    EXPECT_EQ(MemberOf(state.GetDefinedValue()), 5004u);

    // Apart from the id passed in, the fields start from fixed defaults, and the value stays
    // invalid until a total is written.
    FDSRTotalRecord totals(7);
    EXPECT_EQ(totals.TotalsId, 7);
    EXPECT_EQ(totals.Kind, 18);
    EXPECT_EQ(totals.FirstAttribute, 5);
    EXPECT_EQ(totals.SecondAttribute, 0);
    EXPECT_FALSE(totals.Value.IsValid());
}

TEST(NavigationRecord, DefaultsAndReset)
{
    FDSRRuntimeNavigationInformation record;
    EXPECT_FALSE(record.Position.IsLatLonSet());
    EXPECT_EQ(record.SpeedSource, 4u);
    // The default status is 4, and Reset goes back to it. A zero-filled record would have 0 here,
    // so the defaults have to be assigned explicitly.
    EXPECT_EQ(record.PointStatus, 4u);
    EXPECT_EQ(record.VerticalAccuracy, 255);
    EXPECT_EQ(record.AccuracyClass, 255u);
    EXPECT_FALSE(record.Degraded);

    record.Position.SetLatitude(52.1);
    record.Position.SetLongitude(9.7);
    record.Speed = 11.0f;
    record.Time = DateTime(1700000000u);
    record.PointStatus = 0;
    record.HasGPSData = true;
    VariableNumber speed;
    // The record stores speed as a plain float; the getter wraps it in a number with
    // representation 81. Delta distance works the same way with 78.
    ASSERT_TRUE(record.GetSpeed(speed));
    EXPECT_EQ(speed.GetSourceValue(), 11.0);
    EXPECT_EQ(speed.GetRepresentation()->GetDomainTag(), 81u);
    VariableNumber distance;
    ASSERT_TRUE(record.GetDeltaDistance(distance));
    EXPECT_EQ(distance.GetRepresentation()->GetDomainTag(), 78u);

    FDSRRuntimeNavigationSet set;
    set[3] = record;
    // Through a second name, as a self-assignment in real code comes.
    const FDSRRuntimeNavigationSet& same = set;
    set = same;
    // An assignment that cleared its target before copying would have lost the 11.0 here.
    EXPECT_EQ(set[3].Speed, 11.0f);
    EXPECT_TRUE(set[3].HasGPSData);
    set.ResetAll();
    EXPECT_EQ(set[3].Speed, 0.0f);
    EXPECT_FALSE(set[3].Position.IsLatLonSet());
    // Only the later-than comparison is used: the reset time must not lie after a default one,
    // whereas the time set earlier would.
    EXPECT_FALSE(set[3].Time > DateTime());

    record.Reset();
    EXPECT_FALSE(record.HasGPSData);
    EXPECT_EQ(record.PointStatus, 4u);
    EXPECT_FALSE(record.Time > DateTime());

    // However many records were made, the defaults were built once.
    std::vector<FDSRRuntimeNavigationSet> many(50);
    // Each set has at least four records, as index 3 is in use, so fifty sets construct two
    // hundred or more without a second build of the defaults.
    EXPECT_EQ(FDSRRuntimeNavigationInformation::DefaultsBuildCount(), 1u);
    for (const VariableNumber* constant :
         {&FDSR_POSITION_DEFAULT_LATITUDE, &FDSR_POSITION_DEFAULT_LONGITUDE, &FDSR_POSITION_DEFAULT_HEADING,
          &FDSR_POSITION_DEFAULT_ELEVATION, &FDSR_POSITION_DEFAULT_SPEED, &FDSR_POSITION_DEFAULT_DELTA_DISTANCE,
          &FDSR_POSITION_DEFAULT_GPS_VERTICAL_ACCURACY, &FDSR_POSITION_DEFAULT_GPS_ACCURACY})
        EXPECT_TRUE(constant->IsValid());
}

// The differential type comes with the GPS storage content; until the
// shipped catalogue has it, a record carries no differential type.
TEST(NavigationRecord, DifferentialTypeDefault)
{
    // Looks up the representation at run time, so the test is skipped and not failed where the
    // catalogue lacks it, and starts checking once it is there.
    if (RepresentationManager::GetManager()->FindRepresentation(1028) == nullptr)
        GTEST_SKIP() << "defined type 1028 is not in the shipped representation files";
    FDSRRuntimeNavigationInformation record;
    EXPECT_EQ(MemberOf(&record.DifferentialType), 5123u);
}

}  // namespace
