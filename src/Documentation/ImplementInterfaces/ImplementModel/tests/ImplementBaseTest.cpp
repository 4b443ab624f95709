/*
 * Exercises the implement model through TestImplement, whose Restarts, Timeouts and SentRates
 * record what the implement asked for. Time moves only where a test advances ImplementClock, so
 * delays and timers are checked to the millisecond. Cases run from delay arithmetic and section
 * switching through timers, reset and units to prescribed rates. The task queue and the producers
 * are process-wide, so the tests that set them put them back before they end.
 */
#include "DebugHistory/DebugHistory.hpp"
#include "FDSRDataObjects/FDSRRepresentationTags.hpp"
#include "IPC/IPCSimpleDataConsumerParamsList.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "ImplementModelFixture.hpp"
#include "MapBasedControl/MBCRateDataObjectReader.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "RepresentationSystem/Representation.hpp"
#include "TestSupport/AssertionRecorder.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TimerService/TimerService.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Answers 0 for an unset value, as GetStateTag does, so a missing member shows up as a failed
// comparison and not as a null access.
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

// The expected delay is the look-ahead time less latency periods of 1000 / frequency ms, and not
// below 0. At 5 Hz, 1.0 s less 2 periods is 1000 - 400 = 600 ms; with 10 periods it would be -1000
// and becomes 0. At 1 Hz, 2.5 s less 1 period is 1500 ms.
TEST(ImplementDelays, LookAheadTimesLessTheLatencyPeriods)
{
    struct Case {
        std::uint32_t frequency;
        float offTime;
        float onTime;
        std::uint8_t offLatency;
        std::uint8_t onLatency;
        std::uint32_t offDelay;
        std::uint32_t onDelay;
    };
    const Case cases[] = {
        {5, 0.0f, 1.0f, 0, 2, 0, 600},  {5, 0.0f, 1.0f, 0, 10, 0, 0},         {5, 0.75f, 0.0f, 1, 0, 550, 0},
        {1, 2.5f, 2.5f, 1, 3, 1500, 0}, {10, 1.25f, 0.375f, 0, 0, 1250, 375},
    };
    for (const Case& c : cases) {
        TestImplement implement;
        implement.ImplementControlFrequency = c.frequency;
        implement.OffLatencyPeriods = c.offLatency;
        implement.OnLatencyPeriods = c.onLatency;
        implement.SetLookAheadTimes(c.offTime, c.onTime);
        EXPECT_EQ(implement.OffDelay, c.offDelay) << c.frequency << " Hz, off " << c.offTime;
        EXPECT_EQ(implement.OnDelay, c.onDelay) << c.frequency << " Hz, on " << c.onTime;
    }
}

// A frequency of zero has no period length to work with, so the call must report it and leave the
// delays as they were.
TEST(ImplementDelays, AControlFrequencyOfZeroIsReportedAndChangesNothing)
{
    testsupport::AssertionRecorder assertions;
    TestImplement implement;
    // A value the calculation would not give for 1.0 s, so an overwritten delay is noticed.
    implement.OnDelay = 123;
    implement.ImplementControlFrequency = 0;
    implement.SetLookAheadTimes(1.0f, 1.0f);
    EXPECT_TRUE(assertions.Saw("ImplementControlFrequency > 0"));
    EXPECT_EQ(implement.OnDelay, 123u);
}

// Rounds to the nearest period, halves upwards: at 5 Hz a period is 200 ms, so 98 counts as 0, 100
// as 200, 250 as 200 and 300 as 400. At 0 Hz there is no period, and at 2000 Hz it is shorter than
// 1 ms; both cases expect the elapsed time itself.
TEST(ImplementDelays, ElapsedTimeIsRoundedToWholeControlPeriods)
{
    struct Case {
        std::uint32_t frequency;
        std::uint32_t elapsed;
        std::uint32_t counted;
    };
    const Case cases[] = {
        {5, 250, 200}, {5, 300, 400}, {5, 98, 0}, {5, 100, 200}, {1, 1400, 1000}, {0, 250, 250}, {2000, 6, 6},
    };
    for (const Case& c : cases) {
        TestImplement implement;
        implement.ImplementControlFrequency = c.frequency;
        // Without a marked pass there is no start to measure from, so the answer is 0 and not the
        // clock's reading.
        EXPECT_EQ(implement.GetElapsedProcessTime(), 0u) << "before the first pass";
        implement.MarkSectionProcessTime();
        ImplementClock().Advance(c.elapsed);
        EXPECT_EQ(implement.GetElapsedProcessTime(), c.counted)
            << c.frequency << " Hz, " << c.elapsed << " ms";
    }
}

// Every pass adds 200 ms. A 300 ms delay switches at pass 3 just like 400 ms, because the waits
// seen before the passes are 0, 200 and 400, and 200 is short of both.
TEST(ImplementSections, ARequestSwitchesOnceTheWaitBeforeThePassReachedTheDelay)
{
    struct Case {
        const char* name;
        bool startOn;
        bool requested;
        std::uint32_t onDelay;
        std::uint32_t offDelay;
        int passes;
        int switchesAtPass; // 0: never
    };
    const Case cases[] = {
        {"on after 400 ms", false, true, 400, 0, 5, 3},  {"on at once", false, true, 0, 0, 3, 1},
        {"off at once", true, false, 0, 0, 3, 1},        {"off after 400 ms", true, false, 0, 400, 5, 3},
        {"off after 300 ms", true, false, 0, 300, 5, 3}, {"already on", true, true, 400, 400, 4, 0},
        {"already off", false, false, 400, 400, 4, 0},
    };
    for (const Case& c : cases) {
        ImplementSection section;
        // Written directly into State, so the case starts on or off without running a delay first.
        section.State.SetValue(FDSR_DT_WORK_STATE, c.startOn ? FDSR_MEMBER_WORKING : FDSR_MEMBER_NOT_WORKING);
        section.Requested = c.requested;
        int switchedAt = 0;
        for (int pass = 1; pass <= c.passes; ++pass) {
            if (section.ProcessDelay(200, c.onDelay, c.offDelay)) {
                // The loop goes on after the switch; from then on state and request agree, and
                // ProcessDelay must return false.
                EXPECT_EQ(switchedAt, 0) << c.name << ": switched twice";
                switchedAt = pass;
            }
        }
        EXPECT_EQ(switchedAt, c.switchesAtPass) << c.name;
        // A case that never switches must end in the state it started in, the others in the
        // requested one.
        EXPECT_EQ(section.IsOn(), c.switchesAtPass != 0 ? c.requested : c.startOn) << c.name;
    }
}

// Runs both directions: one pass of 200 ms towards a 400 ms delay, then the request is withdrawn.
// If the wait survived, a later request would switch too early.
TEST(ImplementSections, ARequestTakenBackBeforeItsDelayZeroesBothWaits)
{
    for (const bool startOn : {false, true}) {
        ImplementSection section;
        section.State.SetValue(FDSR_DT_WORK_STATE, startOn ? FDSR_MEMBER_WORKING : FDSR_MEMBER_NOT_WORKING);
        section.Requested = !startOn;
        EXPECT_FALSE(section.ProcessDelay(200, 400, 400));
        // Only the wait of the requested direction grows, so the sum checks it without asking
        // which one it was.
        EXPECT_EQ(section.OnWait + section.OffWait, 200u);
        section.Requested = startOn;
        EXPECT_FALSE(section.ProcessDelay(200, 400, 400));
        EXPECT_EQ(section.OnWait, 0u);
        EXPECT_EQ(section.OffWait, 0u);
        EXPECT_EQ(section.IsOn(), startOn);
    }
}

// Ties the pieces together: the look-ahead time gives the delay, the clock gives the elapsed time
// and ProcessSections drives each section. With no latency periods, 0.4 s is a 400 ms on delay.
TEST(ImplementSections, PassesAtTheControlFrequencySwitchEverySectionTogether)
{
    TestImplement implement;
    implement.ImplementControlFrequency = 5;
    implement.OnLatencyPeriods = 0;
    implement.SetLookAheadTimes(0.0f, 0.4f);
    ImplementMeter* meter = implement.AddMeter(1, 2, 3, 51, "l1ha-1");
    meter->AddSection();
    meter->AddSection();
    meter->SetSectionsRequested(true);

    // Sets the start for the first pass; without it the elapsed time would be 0 and the waits
    // would begin a pass later.
    implement.MarkSectionProcessTime();
    for (int pass = 1; pass <= 2; ++pass) {
        // A late tick still counts as one period.
        ImplementClock().Advance(pass == 1 ? 200 : 230);
        implement.ProcessSections();
        EXPECT_FALSE(implement.SectionStateChanged) << pass;
    }
    // The waits before the three passes are 0, 200 and 400 ms, so this is the first pass that
    // meets the delay, for both sections at once.
    ImplementClock().Advance(200);
    implement.ProcessSections();
    EXPECT_TRUE(implement.SectionStateChanged);
    for (const auto& section : meter->Sections)
        EXPECT_TRUE(section->IsOn());
}

// Bus types 1 and 2, the COM ports, report a time-out whether configured or not; type 3, CAN, only
// once configured; type 4, no bus, does not report even when configured. The restart happens in
// every case, so it must not depend on the report.
TEST(ImplementTimer, AnExpiryReportsTheTimeOutByBusTypeAndRestarts)
{
    struct Case {
        std::int32_t busType;
        bool configured;
        bool reported;
    };
    const Case cases[] = {
        {1, false, true},  {2, false, true}, {1, true, true},
        {3, false, false}, {3, true, true},  {4, true, false},
    };
    for (const Case& c : cases) {
        TestImplement implement;
        implement.BusType = c.busType;
        implement.Configured = c.configured;
        implement.OnTimer(implement.ImplementId);
        EXPECT_EQ(implement.Restarts, 1) << c.busType;
        EXPECT_EQ(implement.Timeouts.size(), c.reported ? 1u : 0u) << c.busType << " " << c.configured;
        // The status flag has to go with the report: set when a time-out was reported, and
        // untouched otherwise.
        EXPECT_EQ(implement.Status, c.reported ? IMPLEMENT_STATUS_COMMUNICATION_LOST : 0u) << c.busType;
        if (c.reported) {
            EXPECT_EQ(implement.Timeouts[0], std::make_pair(implement.ImplementId, c.busType));
        }
    }
}

// Bus type 1 would report even unconfigured, so only the foreign timer id can be what keeps the
// implement quiet.
TEST(ImplementTimer, AnotherTimersExpiryChangesNothing)
{
    TestImplement implement;
    implement.BusType = 1;
    implement.OnTimer(implement.ImplementId + 1);
    EXPECT_EQ(implement.Restarts, 0);
    EXPECT_TRUE(implement.Timeouts.empty());
    EXPECT_EQ(implement.Status, 0u);
}

// Follows an expiry the whole way: the timer posts to the task's queue, the message carries the
// implement's id as timer id, and that id handed to OnTimer restarts the implement.
TEST(ImplementTimer, TheOneShotTimerReportsOnTheTaskQueueUnderTheImplementId)
{
    const std::uint32_t queue = MsgQCreate(8, 64);
    ASSERT_NE(queue, 0u);
    // Set before StartTimer, since timers report their expiry to this queue.
    ImplementModelSetTaskQueue(queue);
    {
        TestImplement implement;
        implement.StartTimer(6000);
        ASSERT_TRUE(implement.GetTimer().IsRunning());
        // Stops 2 ms short of the 6000 ms, to show that nothing is posted early.
        ImplementClock().Advance(5998);
        EXPECT_EQ(MsgQGetCount(queue), 0);
        ImplementClock().Advance(2);
        std::uint8_t message[64] = {};
        // The result is the message's length in bytes; the 5000 is the longest wait, so a lost
        // message fails the test and does not hang it.
        ASSERT_EQ(MsgQReceive(queue, message, sizeof(message), 5000), int(TIMER_EXPIRED_MESSAGE_SIZE));
        std::uint32_t type = 0;
        std::uint32_t timerId = 0;
        // Copied out because a byte buffer promises no alignment for a 32-bit read. The type
        // stands at offset 0.
        std::memcpy(&type, message, 4);
        std::memcpy(&timerId, message + TIMER_EXPIRED_TIMER_ID_OFFSET, 4);
        EXPECT_EQ(type, MT_TIMER_EXPIRED);
        EXPECT_EQ(timerId, implement.ImplementId);
        implement.OnTimer(timerId);
        EXPECT_EQ(implement.Restarts, 1);

        // Stopped before it expires, it reports nothing.
        implement.StartTimer(100);
        implement.StopTimer();
        ImplementClock().Advance(200);
        EXPECT_EQ(MsgQGetCount(queue), 0);
    }
    // The block above has ended, so the implement and its timer are gone before the queue is unset
    // and deleted.
    ImplementModelSetTaskQueue(0);
    MsgQDelete(queue);
}

// Runs the same reset twice. Meters, totals, flags and widths are cleared either way; the
// equipment change is marked only if the implement was configured before, as the two code checks
// compare with that flag.
TEST(ImplementReset, ForgetsMetersAndTotalsAndMarksTheChangeOnlyWhenConfigured)
{
    for (const bool configured : {false, true}) {
        TestImplement implement;
        ImplementMeter* meter = implement.AddMeter(1, 2, 3, 51, "l1ha-1");
        meter->AddSection();
        implement.AddTotals(0, 0, 0, static_cast<std::int32_t>(meter->MeterId));
        // Given in metres and not zero, so that both the value and the unit must change for the
        // checks below to hold.
        implement.ImplementWidth = Number(20, "m", 12);
        implement.SecondWidth = Number(88, "m", 6);
        implement.Configured = configured;
        implement.SectionsOn = true;
        implement.SectionStateChanged = true;

        implement.Reset();

        FDSRConfigChangeCode code;
        implement.GetChangeCode(code);
        EXPECT_EQ(code.IsMinorSet(FDSR_MINOR_CHANGE_CODE_EQUIPMENT_STATUS), configured);
        EXPECT_EQ(code.IsMajorSet(FDSR_MAJOR_CHANGE_CODE_EQUIPMENT), configured);
        EXPECT_FALSE(implement.Configured);
        EXPECT_FALSE(implement.SectionsOn);
        EXPECT_FALSE(implement.SectionStateChanged);
        EXPECT_TRUE(implement.GetMeterList().empty());
        EXPECT_TRUE(implement.GetTotalsList().empty());
        struct Width {
            const VariableNumber& number;
            std::uint32_t tag;
        };
        for (const Width& w : {Width{implement.ImplementWidth, 20}, Width{implement.SecondWidth, 88}}) {
            // Stops here if a width is unset, because the next lines follow its representation and
            // unit pointers.
            ASSERT_TRUE(w.number.IsValid());
            // A reset width is a valid 0 mm under its old representation, 20 or 88, and not an
            // unset number.
            EXPECT_EQ(w.number.GetRepresentation()->GetDomainTag(), w.tag);
            EXPECT_EQ(w.number.GetSourceUnitOfMeasure()->GetDomainId(), "mm");
            EXPECT_EQ(w.number.GetSourceValue(), 0.0);
        }
    }
}

TEST(ImplementReset, ConfigurationCompleteMarksTheChangeAndForgetsTheDataObjects)
{
    TestImplement implement;
    implement.Status = IMPLEMENT_STATUS_COMMUNICATION_LOST;
    // Stand for any non-null pointer: the test only looks for their return to null and does not
    // use what they point at.
    implement.SetRunTimeDataObject(reinterpret_cast<FDSRRunTimeDataObject*>(8));
    implement.SetConfigDataObject(reinterpret_cast<FDSRConfigDataObject*>(8));
    implement.ConfigurationComplete();
    EXPECT_TRUE(implement.Configured);
    EXPECT_TRUE(implement.ChangeCode.IsMinorSet(FDSR_MINOR_CHANGE_CODE_EQUIPMENT_STATUS));
    EXPECT_EQ(implement.GetRunTimeDataObject(), nullptr);
    EXPECT_EQ(implement.GetConfigDataObject(), nullptr);
    EXPECT_EQ(implement.Status, 0u);
}

// The longest of the elements' times counts, over all meters: 0.4 s and 1.2 s give 2 x 1200 = 2400
// ms. An implement without meters answers 0.
TEST(ImplementHoldTime, TwiceTheLongestElementDelay)
{
    TestImplement implement;
    EXPECT_EQ(implement.GetRecordingHoldTime(), 0u);
    ImplementMeter* first = implement.AddMeter(1, 2, 3, 51, "l1ha-1");
    first->CreateMeasuredElement(32000.0, 1.0)->TimeValue = Number(15, "sec", 0.4);
    first->CreateTargetElement(32000.0, 1.0);
    ImplementMeter* second = implement.AddMeter(2, 2, 3, 51, "l1ha-1");
    second->CreateControlElement(32000.0, 1.0)->TimeValue = Number(15, "sec", 1.2);
    // An unset time must be passed over and not read.
    second->CreatePresentationElement(32000.0, 1.0)->TimeValue = VariableNumber();
    EXPECT_EQ(implement.GetRecordingHoldTime(), 2400u);
}

// Setting the name already in use returns 0 and does nothing, even with notify. A new name returns
// non-zero and is kept; it restarts the implement only when notify is true, so the count reaches 1
// at the last change.
TEST(ImplementUnitSystem, OnlyANewNameIsKeptAndOnlyWithNotifyRestarts)
{
    TestImplement implement;
    EXPECT_EQ(implement.GetUnitSystemName(), "umsEnglish");
    EXPECT_EQ(implement.SetUnitSystem("umsEnglish", true), 0);
    EXPECT_EQ(implement.Restarts, 0);
    EXPECT_NE(implement.SetUnitSystem("umsMetric", false), 0);
    EXPECT_EQ(implement.GetUnitSystemName(), "umsMetric");
    EXPECT_EQ(implement.Restarts, 0);
    EXPECT_NE(implement.SetUnitSystem("umsEnglish", true), 0);
    EXPECT_EQ(implement.GetUnitSystemName(), "umsEnglish");
    EXPECT_EQ(implement.Restarts, 1);
}

// Ids are compared across kinds of object, since implement, meter, section, element, offsets and
// totals are expected to share one number range. The second half checks that asking again for an
// element leaves the first one unchanged.
TEST(ImplementMeters, ModelObjectsTakeUniqueIdsAndElementsAreCreatedOnce)
{
    TestImplement implement;
    ImplementMeter* meter = implement.AddMeter(3, 2, 3, 51, "l1ha-1");
    ImplementSection* section = meter->AddSection();
    ImplementTotals* totals = implement.AddTotals(1, 0, 0, static_cast<std::int32_t>(meter->MeterId));
    std::vector<std::uint32_t> ids{implement.ImplementId,
                                   meter->MeterId,
                                   section->SectionId,
                                   section->Element.ElementId,
                                   static_cast<std::uint32_t>(section->Offsets.Value),
                                   totals->TotalsId};
    // Sorting brings equal ids side by side, where adjacent_find would find them.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    EXPECT_EQ(implement.FindMeterById(meter->MeterId), meter);
    EXPECT_EQ(implement.FindMeterByNumber(3), meter);
    EXPECT_EQ(implement.FindMeterByNumber(4), nullptr);
    EXPECT_EQ(implement.FindTotalsById(totals->TotalsId), totals);
    EXPECT_EQ(meter->MapControl, IMPLEMENT_MAP_CONTROL_UNKNOWN);
    EXPECT_EQ(MemberOf(meter->MeterState), IMPLEMENT_MEMBER_METER_ON);
    EXPECT_EQ(MemberOf(section->State), FDSR_MEMBER_NOT_WORKING);
    EXPECT_EQ(section->Element.Maximum, 100000.0);
    EXPECT_EQ(section->Element.Resolution, 0.01);
    ASSERT_TRUE(section->Element.TimeValue.IsValid());
    EXPECT_EQ(section->Element.TimeValue.GetRepresentation()->GetDomainTag(), 15u);
    EXPECT_EQ(section->Element.TimeValue.GetSourceUnitOfMeasure()->GetDomainId(), "sec");

    ImplementElement* control = meter->CreateControlElement(32000.0, 1.0);
    EXPECT_FALSE(control->Enabled);
    // Enabled by hand, so the repeated call below would show if it disabled the element again.
    control->Enabled = true;
    testsupport::AssertionRecorder assertions;
    EXPECT_EQ(meter->CreateControlElement(1.0, 1.0), control);
    EXPECT_TRUE(assertions.Saw("ControlElement == NULL"));
    EXPECT_TRUE(control->Enabled);
    // Still the first call's maximum; the 1.0 of the second call was dropped.
    EXPECT_EQ(control->Maximum, 32000.0);
}

// Publishing fails while the producers are null and succeeds once a list with a matching consumer
// is set. The consumer's queue must then hold the message unchanged in length, type and flag.
TEST(ImplementSimpleData, GoesToTheConsumersRegisteredAtTheTask)
{
    // The controller-type message: header, then a CAN and a serial flag.
    std::uint8_t message[24] = {};
    const std::uint32_t type = 0x0201003C;
    const std::uint32_t length = sizeof(message);
    // The header begins with the type and then the length, 4 bytes each; the consumer below is
    // registered for the same type.
    std::memcpy(message, &type, 4);
    std::memcpy(message + 4, &length, 4);
    message[20] = 1;

    TestImplement implement;
    EXPECT_FALSE(implement.PublishSimpleData(message, length, 0)) << "no task producers yet";

    const std::uint32_t queue = MsgQCreate(4, 64);
    ASSERT_NE(queue, 0u);
    IPCSimpleDataConsumerParamsList producers;
    ASSERT_EQ(producers.AddConsumer(queue, type, 0), 0u);
    ImplementModelSetProducers(&producers);
    EXPECT_TRUE(implement.PublishSimpleData(message, length, 0));
    std::uint8_t received[64] = {};
    ASSERT_EQ(MsgQReceive(queue, received, sizeof(received), 5000), int(length));
    EXPECT_EQ(std::memcmp(received, &type, 4), 0);
    EXPECT_EQ(received[20], 1);
    // The list is a local of this test, so the global pointer has to be cleared before it goes out
    // of scope.
    ImplementModelSetProducers(nullptr);
    MsgQDelete(queue);
}

class ImplementRates : public ImplementModelFixture {
protected:
    // A volume meter whose control value is shown in gallons per acre.
    ImplementMeter* AddVolumeMeter(TestImplement& implement, std::int32_t number)
    {
        ImplementMeter* meter = implement.AddMeter(number, 2, 3, 51, "l1ha-1");
        // Source unit litres per hectare, shown in gallons per acre. A prescribed rate must
        // replace the value and keep this display unit.
        meter->CreateControlElement(32000.0, 1.0)->Value.SetValueWithUnitIds(51, "l1ha-1", 0.0, "gal1ac-1");
        return meter;
    }
};

// Three meters get a rate in the data object, but only the first can use it: the second has one
// filed under another section id, the third has no control element. So exactly one rate is sent.
TEST_F(ImplementRates, APrescribedRateBecomesTheControlValueAndIsSent)
{
    MBCRateDataObject rates(nullptr, m_ratePart);
    TestImplement implement;
    ImplementMeter* prescribed = AddVolumeMeter(implement, 1);
    ImplementMeter* withoutRate = AddVolumeMeter(implement, 2);
    ImplementMeter* noControl = implement.AddMeter(3, 2, 3, 51, "l1ha-1");
    {
        // The block ends the writer's life before the implement reads the rates.
        MBCRateDataObjectWriter writer(&rates);
        // The meter's own rate is filed with the meter id in both places, as meter and as section.
        ASSERT_EQ(writer.SetRate(prescribed->MeterId, prescribed->MeterId, Number(51, "l1ha-1", 120)),
                  SC_SUCCESS);
        // Another section of the meter is not the meter's own rate.
        ASSERT_EQ(writer.SetRate(withoutRate->MeterId, 1, Number(51, "l1ha-1", 80)), SC_SUCCESS);
        ASSERT_EQ(writer.SetRate(noControl->MeterId, noControl->MeterId, Number(51, "l1ha-1", 60)),
                  SC_SUCCESS);
    }

    implement.ApplyPrescriptionRates(&rates);

    EXPECT_EQ(implement.GetRateDataObject(), &rates);
    ASSERT_EQ(implement.SentRates.size(), 1u);
    EXPECT_EQ(implement.SentRates[0], std::make_pair(prescribed->MeterId, 120.0));
    const VariableNumber& value = prescribed->ControlElement->Value;
    ASSERT_TRUE(value.IsValid());
    EXPECT_EQ(value.GetSourceValue(), 120.0);
    EXPECT_EQ(value.GetSourceUnitOfMeasure()->GetDomainId(), "l1ha-1");
    EXPECT_EQ(value.GetTargetUnitOfMeasure()->GetDomainId(), "gal1ac-1");
    // 120 l/ha divided by 9.353958 l/ha per gal/ac is about 12.83 gal/ac, while the source value
    // stays 120.
    EXPECT_NEAR(value.GetValue(), 120.0 / 9.353958, 1e-4);
    EXPECT_EQ(withoutRate->ControlElement->Value.GetSourceValue(), 0.0);
}

// A rate in kg/ha cannot drive a control value kept in l/ha. The first meter must keep its value
// and unit, and the second must still get its 40, so one mismatch may not end the loop over the
// meters.
TEST_F(ImplementRates, ARateInAnotherUnitLeavesTheMeterAloneAndIsLogged)
{
    MBCRateDataObject rates(nullptr, m_ratePart);
    TestImplement implement;
    ImplementMeter* mismatched = AddVolumeMeter(implement, 1);
    ImplementMeter* matching = AddVolumeMeter(implement, 2);
    {
        MBCRateDataObjectWriter writer(&rates);
        VariableNumber mass;
        // Asserted, so a rate that was never valid cannot pass for one refused because of its
        // unit.
        ASSERT_EQ(mass.SetValueWithUnitId(56, "kg1ha-1", 150), SC_SUCCESS);
        ASSERT_EQ(writer.SetRate(mismatched->MeterId, mismatched->MeterId, mass), SC_SUCCESS);
        ASSERT_EQ(writer.SetRate(matching->MeterId, matching->MeterId, Number(51, "l1ha-1", 40)), SC_SUCCESS);
    }

    testsupport::AssertionRecorder assertions;
    implement.ApplyPrescriptionRates(&rates);

    // The mismatch goes to the log as an error and must not raise an assertion.
    EXPECT_TRUE(assertions.Empty());
    EXPECT_EQ(mismatched->ControlElement->Value.GetSourceValue(), 0.0);
    EXPECT_EQ(mismatched->ControlElement->Value.GetSourceUnitOfMeasure()->GetDomainId(), "l1ha-1");
    ASSERT_EQ(implement.SentRates.size(), 1u);
    EXPECT_EQ(implement.SentRates[0], std::make_pair(matching->MeterId, 40.0));
    EXPECT_NE(testsupport::HistoryText(ImplementInterfacesLog()).find("ERROR - ApplyPrescriptionRates()"),
              std::string::npos);
}

} // namespace
