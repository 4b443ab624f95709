/*
 * Keeps the common state of one implement, its meters, sections, totals, status and timer, and
 * copies that state into the run-time data object that others read. Subclasses fill the meter and
 * totals lists through AddMeter and AddTotals, and the many empty methods are hooks that do
 * nothing at this level. Time drives two paths: ProcessSections applies the look-ahead delays to
 * the sections, and OnTimer turns a missing answer into a lost connection and a new configuration
 * round. PublishRuntimeData works on the current configuration and run-time object pointers and
 * drops the run-time one when it is done, so each publication needs a newly set object.
 */
#include "ImplementModel/ImplementBase.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectReader.hpp"
#include "FDSRDataObjects/FDSRRepresentationTags.hpp"
#include "FDSRDataObjects/FDSRRunTimeDataObjectReader.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "IPC/IPCSimpleDataConsumerParamsList.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "MapBasedControl/MBCRateDataObjectReader.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "TimerService/TimerService.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr const char* kSource = "Documentation\\ImplementInterfaces\\ImplementBase";

// The harvest meters publish the operation's turn-out with their measured value.
constexpr std::int32_t HARVEST_METER_KIND = 4;

// Milliseconds of a look-ahead time in seconds less the latency periods;
// 0 when nothing is left (or the time is not a number).
std::uint32_t DelayMs(float seconds, std::uint8_t latencyPeriods, double periodMs)
{
    // The latency is taken off because it passes anyway: 0.25 s with one period of 200 ms leaves
    // 50 ms, while two periods would give -150 ms and so return 0.
    const double delay = static_cast<double>(seconds) * 1000.0 - latencyPeriods * periodMs;
    // Written as a negated comparison so that NaN lands here too; "delay <= 0.0" would be false
    // for NaN and let it through to the integer cast.
    if (!(delay > 0.0))
        return 0;
    // Converting a double beyond the range of the integer type is undefined, so the limit has to
    // be applied before the cast.
    if (delay >= static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(delay);
}

DefinedTypeValue ControlSource(std::uint32_t member)
{
    DefinedTypeValue source;
    source.SetValue(FDSR_DT_CONTROL_SOURCE, member);
    return source;
}

} // namespace

ImplementBase::ImplementBase() : ImplementId(FDSRGetNextUniqueID())
{
    // A queue of 0 counts as none yet. The timer then stays without an owner, and StartTimer asks
    // for the queue again.
    if (const std::uint32_t queue = ImplementModelGetTaskQueue(); queue != 0)
        Timer.SetOwnerQueue(queue);
    // The zeros give each value its representation and unit from the start. Reset puts the two
    // widths back to this state but leaves the offsets and the percentage as they are.
    ImplementWidth.SetValueWithUnitId(IMPLEMENT_REP_IMPLEMENT_WIDTH, "mm", 0.0);
    SecondWidth.SetValueWithUnitId(FDSR_REP_SECOND_WIDTH, "mm", 0.0);
    ImplementOffsets.InlineOffset.SetValueWithUnitId(FDSR_REP_INLINE_OFFSET, "in", 0.0);
    ImplementOffsets.LateralOffset.SetValueWithUnitId(FDSR_REP_LATERAL_OFFSET, "in", 0.0);
    PercentageValue.SetValueWithUnitId(IMPLEMENT_REP_PERCENTAGE, "prcnt", 0.0);
}

ImplementBase::~ImplementBase()
{
    DeleteMetersAndTotals();
}

void ImplementBase::DeleteMetersAndTotals()
{
    // A null entry is reported but does not stop the cleanup. The lists hold smart pointers, so
    // clearing them releases the meters and totals; raw pointers obtained earlier from AddMeter,
    // AddTotals or the Find methods must not be used afterwards.
    for (const auto& meter : MeterList) {
        if (meter == nullptr)
            AssertionFailed("false", kSource, __LINE__);
    }
    for (const auto& totals : TotalsList) {
        if (totals == nullptr)
            AssertionFailed("false", kSource, __LINE__);
    }
    MeterList.clear();
    TotalsList.clear();
}

int ImplementBase::SetUnitSystem(const char* name, bool notify)
{
    // A null name counts as the empty string, since strcmp may not be given null.
    const char* text = name != nullptr ? name : "";
    // The strcmp result is also the return value: 0 means the unit system was already the current
    // one and nothing happened. On a change the new name is stored before the restart, so the
    // configuration is rebuilt with it.
    const int result = std::strcmp(text, UnitSystemName.c_str());
    if (result != 0) {
        UnitSystemName = text;
        if (notify)
            RestartConfiguration();
    }
    return result;
}

void ImplementBase::OnSelectedCrop(const std::uint8_t*)
{
}

void ImplementBase::OnDocumentationNotice(const std::uint8_t*, std::uint32_t)
{
}

void ImplementBase::OnSetupDataChange(const std::uint8_t*)
{
}

void ImplementBase::PublishRuntimeData()
{
    if (ConfigDataObject == nullptr || RunTimeDataObject == nullptr)
        return;
    // The configuration first, then its run-time copy: the order every
    // reader of a configuration takes them in. The other order deadlocks with
    // a reader that holds the configuration and waits for the run-time copy.
    FDSRConfigDataObjectReader config(ConfigDataObject);
    FDSRRunTimeDataObjectWriter writer(RunTimeDataObject);
    // This exit keeps RunTimeDataObject set, so a later call can try the same object again.
    if (!writer.IsValid())
        return;
    // Worked out afresh at each publication: one section that is on, under any meter, makes it
    // true.
    SectionsOn = false;
    bool prescribedNotAble = false;
    bool ableNotPrescribed = false;
    const bool hasGroups = config.HasOperations();

    for (const auto& meter : MeterList) {
        if (meter == nullptr)
            continue;
        std::int32_t op = FDSR_OP_TASK_TYPE_NO_OPERATION;
        // Without operations in the configuration no meter counts as prescribed. The operation
        // found here is used further down for the override flag, which is read only when this
        // lookup succeeded.
        const bool prescribed = hasGroups && config.GetPrescriptionOperation(meter->MeterId, op);
        if (prescribed && meter->MapControl == IMPLEMENT_MAP_CONTROL_NOT_ABLE)
            prescribedNotAble = true;
        if (!prescribed && meter->MapControl == IMPLEMENT_MAP_CONTROL_ABLE)
            ableNotPrescribed = true;

        writer.SetMeterState(meter->MeterId, meter->MeterState);

        if (const ImplementElement* control = meter->ControlElement.get()) {
            writer.SetControlValue(control->ElementId, &control->Value, prescribed);
            // No prescription is the default source, and it also stands for a prescribed meter
            // that is not able to follow a map. Only a meter that is both prescribed and able
            // reports prescription or, if the operation's override flag is set, overridden.
            std::uint32_t source = FDSR_MEMBER_CONTROL_NO_PRESCRIPTION;
            if (prescribed && meter->MapControl == IMPLEMENT_MAP_CONTROL_ABLE) {
                bool overridden = false;
                config.GetRxOverrideFlag(op, overridden);
                source = overridden ? FDSR_MEMBER_CONTROL_OVERRIDDEN : FDSR_MEMBER_CONTROL_PRESCRIPTION;
            }
            writer.SetControlSource(ControlSource(source), control->ElementId);
        }
        if (const ImplementElement* target = meter->TargetElement.get())
            writer.SetTargetValue(target->ElementId, &target->Value);
        if (const ImplementElement* measured = meter->MeasuredElement.get()) {
            writer.SetMeasuredValue(measured->ElementId, &measured->Value);
            if (measured->TimeValue.IsValid())
                writer.SetElementTimeValue(measured->ElementId, FDSR_LIST_MEASURED, measured->TimeValue);
            float turnOut = 0.0f;
            // The turn-out is keyed by the measured element, so a harvest meter without one
            // publishes none. If the configuration has no turn-out, the percentage is left
            // unwritten.
            if (meter->Kind == HARVEST_METER_KIND &&
                config.GetTurnOut(FDSR_OP_TASK_TYPE_HARVEST_1, turnOut)) {
                VariableNumber percentage;
                percentage.SetValueWithUnitId(IMPLEMENT_REP_PERCENTAGE, "prcnt", turnOut);
                writer.SetMeasuredPercentage(percentage, measured->ElementId);
            }
        }
        if (const ImplementElement* metered = meter->MeteredElement.get())
            writer.SetMeteredValue(metered->ElementId, &metered->Value);
        if (const ImplementElement* presentation = meter->PresentationElement.get())
            writer.SetPresentationValue(presentation->ElementId, &presentation->Value);

        for (const auto& section : meter->Sections) {
            if (section == nullptr)
                continue;
            if (section->IsOn())
                SectionsOn = true;
            // The recording state is filed under the id of the section's element, but the armed
            // flag under the section's own id; the two must not be swapped.
            writer.SetRecordingState(section->Element.ElementId, &section->State);
            writer.SetSectionArmed(section->SectionId,
                                   IsSectionRecording(meter.get(), section.get()) ? 1 : 0);
        }
    }

    for (const auto& totals : TotalsList) {
        if (totals != nullptr)
            writer.SetTotal(totals->TotalsId, totals->Value, totals->Flag);
    }

    // At most one of the two statuses stands at a time, so setting one clears the other. If one
    // meter is prescribed but not able and another able but not prescribed, the first case wins.
    // With neither, both are cleared, which removes a status left from an earlier publication.
    if (prescribedNotAble) {
        SetImplementStatus(IMPLEMENT_STATUS_PRESCRIBED_NOT_ABLE);
        ClearImplementStatus(IMPLEMENT_STATUS_ABLE_NOT_PRESCRIBED, 0);
    } else if (ableNotPrescribed) {
        SetImplementStatus(IMPLEMENT_STATUS_ABLE_NOT_PRESCRIBED);
        ClearImplementStatus(IMPLEMENT_STATUS_PRESCRIBED_NOT_ABLE, 0);
    } else {
        ClearImplementStatus(IMPLEMENT_STATUS_PRESCRIBED_NOT_ABLE, 0);
        ClearImplementStatus(IMPLEMENT_STATUS_ABLE_NOT_PRESCRIBED, 0);
    }

    // From here on both publish methods return early until a new run-time object is set. The
    // pointer is dropped, not deleted.
    RunTimeDataObject = nullptr;
    SectionStateChanged = false;
}

void ImplementBase::PublishRuntimeSpeed()
{
    // Must run before PublishRuntimeData for the same run-time object, because that method sets
    // the pointer to null and the speed would then be skipped.
    if (!GroundSpeed.IsValid() || RunTimeDataObject == nullptr)
        return;
    FDSRRunTimeDataObjectWriter writer(RunTimeDataObject);
    FDSRRuntimeNavigationSet* set = writer.GetNavigationSetPointer();
    // The conversion to km/h is checked before the record is touched, so a failure leaves the
    // record's source and speed as they were.
    double speed = 0.0;
    if (set == nullptr || GroundSpeed.GetValueInUnit(&speed, "km1hr-1") != SC_SUCCESS)
        return;
    // The implement reference point's record carries the implement's own speed.
    FDSRRuntimeNavigationInformation& record = (*set)[2];
    record.SpeedSource = 0;
    record.Speed = static_cast<float>(speed);
}

void ImplementBase::GetChangeCode(FDSRConfigChangeCode& out) const
{
    out = ChangeCode;
}

void ImplementBase::SetChangeCode(const FDSRConfigChangeCode& in)
{
    ChangeCode = in;
}

void ImplementBase::ClearChangeCode()
{
    ChangeCode.Clear();
}

ImplementMeter* ImplementBase::AddMeter(std::int32_t number, std::int32_t kind, std::int32_t busType,
                                        std::int32_t representation, const std::string& unitDomainId)
{
    // The non-throwing new returns null when memory runs out, so callers must check the result.
    // Once appended, the meter belongs to the list and the returned pointer is only borrowed.
    auto* implementMeter =
        new (std::nothrow) ImplementMeter(number, kind, busType, representation, unitDomainId, 0);
    if (implementMeter == nullptr) {
        AssertionFailed("implementMeter != NULL", kSource, __LINE__);
        return nullptr;
    }
    MeterList.emplace_back(implementMeter);
    return implementMeter;
}

void ImplementBase::ApplyPrescriptionRates(MBCRateDataObject* rateDataObject)
{
    // Stored even when null, so a null argument withdraws the current rates object; the control
    // values and what was last sent stay unchanged.
    RateDataObject = rateDataObject;
    if (rateDataObject == nullptr)
        return;
    MBCRateDataObjectReader reader(rateDataObject);
    for (const auto& meter : MeterList) {
        if (meter == nullptr || meter->ControlElement == nullptr)
            continue;
        VariableNumber rateNumber;
        // A meter without a rate is passed over and keeps its previous control value.
        if (reader.GetRate(meter->MeterId, meter->MeterId, rateNumber) != SC_SUCCESS)
            continue;
        UnitOfMeasure* sourceUnit = rateNumber.GetSourceUnitOfMeasure();
        // The rate comes from a prescription the operator chose; one in another
        // kind of unit than the meter's must not reach the controller, nor stop
        // the task.
        if (sourceUnit == nullptr || meter->GetMeterUofMDomainId() != sourceUnit->GetDomainId()) {
            DebugHistoryLog(ImplementInterfacesLog(),
                            "ERROR - ApplyPrescriptionRates() - rate unit differs from the unit of meter %u",
                            meter->MeterId);
            continue;
        }
        ImplementElement& control = *meter->ControlElement;
        VariableNumber value;
        // The number stays in the prescription's own unit but takes on the meter's representation.
        // It is built in a local value first, so a failure leaves the control element untouched.
        if (value.SetValueWithUnit(meter->Representation, sourceUnit, rateNumber.GetSourceValue()) !=
            SC_SUCCESS) {
            DebugHistoryLog(ImplementInterfacesLog(),
                            "ERROR - ApplyPrescriptionRates() - meter %u cannot hold its rate",
                            meter->MeterId);
            continue;
        }
        // The display unit is read from the old control value before the assignment below
        // overwrites it; otherwise the new rate would lose the unit chosen for display.
        if (UnitOfMeasure* display = control.Value.GetTargetUnitOfMeasure(); display != nullptr)
            value.SetTargetUnitOfMeasure(display);
        control.Value = value;
        // What goes to the controller is the number in the prescription's source unit, not in the
        // display unit.
        SendPrescriptionRate(meter.get(), value.GetSourceValue());
    }
}

void ImplementBase::HandleSectionCommand(const std::uint8_t*)
{
}

void ImplementBase::OnSectionControlStateChange()
{
}

void ImplementBase::SetLookAheadTimes(float offTime, float onTime)
{
    // Without a frequency there is no period to compute with, so the call is reported and the
    // previous delays stay in force.
    if (ImplementControlFrequency == 0) {
        AssertionFailed("ImplementControlFrequency > 0", kSource, __LINE__);
        return;
    }
    // At 5 Hz the period is 200 ms, so an on time of 1 s with two latency periods gives an OnDelay
    // of 600 ms.
    const double period = 1000.0 / ImplementControlFrequency;
    OffDelay = DelayMs(offTime, OffLatencyPeriods, period);
    OnDelay = DelayMs(onTime, OnLatencyPeriods, period);
}

void ImplementBase::MarkSectionProcessTime()
{
    LastProcessTime = TimerServiceGetTimestamp();
    m_processTimeMarked = true;
}

std::uint32_t ImplementBase::GetElapsedProcessTime()
{
    std::uint32_t elapsed = 0;
    // Before the first mark there is no start point, so the elapsed time is 0. A negative
    // difference also counts as 0 rather than becoming a huge unsigned number.
    if (m_processTimeMarked) {
        const std::int32_t diff = TimestampDiff(TimerServiceGetTimestamp(), LastProcessTime);
        elapsed = diff > 0 ? static_cast<std::uint32_t>(diff) : 0;
    }
    // Above 1000 Hz a period is less than a millisecond: nothing to round to.
    if (ImplementControlFrequency == 0 || ImplementControlFrequency > 1000)
        return elapsed;
    // The check above also keeps this integer period from being 0, which would make the next line
    // divide by zero. That line rounds to the nearest whole period: at 5 Hz, 290 ms gives 200 and
    // 310 ms gives 400.
    const std::uint32_t period = 1000 / ImplementControlFrequency;
    return period * ((elapsed + period / 2) / period);
}

void ImplementBase::HandleCANMessage(CAN_MessageBase*)
{
}

void ImplementBase::HandleRS232Message(RS232_MessageBase*)
{
}

void ImplementBase::OnTimer(std::uint32_t timerId)
{
    // StartTimer starts the timer under ImplementId, so any other id is not this implement's
    // timeout.
    if (timerId != ImplementId)
        return;
    // A serial controller that never answered is lost as well; a CAN
    // implement only once it had been configured.
    const bool serial = BusType == IMPLEMENT_BUS_COM_PORT_1 || BusType == IMPLEMENT_BUS_COM_PORT_2;
    if ((BusType == IMPLEMENT_BUS_CAN && Configured) || serial) {
        OnCommunicationTimeout(timerId, BusType);
        SetImplementStatus(IMPLEMENT_STATUS_COMMUNICATION_LOST);
    }
    // The restart follows in each case: a CAN implement not yet configured simply begins again,
    // without being reported as lost.
    RestartConfiguration();
}

void ImplementBase::ReservedHook2()
{
}

void ImplementBase::ProcessCurrentState()
{
    OnProcessCurrentState();
}

void ImplementBase::StartTimer(std::uint32_t ms)
{
    // Catches up on an owner queue that was not available when the implement was constructed.
    if (Timer.GetOwnerQueue() == 0)
        Timer.SetOwnerQueue(ImplementModelGetTaskQueue());
    // The timer fires once, so each new wait needs another call. A failed start is only logged and
    // the caller is not told, in which case no timeout will follow.
    if (const std::uint32_t status = Timer.Start(TIMER_ONE_SHOT, ms, ImplementId); status != SC_SUCCESS)
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - StartTimer() - implement %u timer not started: %u",
                        ImplementId, status);
}

void ImplementBase::StopTimer()
{
    Timer.Stop();
}

void ImplementBase::OnProcessCurrentState()
{
}

void ImplementBase::ConfigurationComplete()
{
    // Ends the wait that OnTimer watches over: from now on a timeout on CAN means a lost
    // connection, and an earlier lost status is cleared. Both data object pointers are dropped, so
    // nothing is published until new ones are set.
    Configured = true;
    SetChangeCodeMinor(FDSR_MINOR_CHANGE_CODE_EQUIPMENT_STATUS);
    RunTimeDataObject = nullptr;
    ConfigDataObject = nullptr;
    ClearImplementStatus(IMPLEMENT_STATUS_COMMUNICATION_LOST, 0);
}

void ImplementBase::Reset()
{
    // Tested before the flag is cleared below, so the status change is recorded only when a
    // configured implement is lost, not on repeated resets.
    if (Configured)
        SetChangeCodeMinor(FDSR_MINOR_CHANGE_CODE_EQUIPMENT_STATUS);
    Configured = false;
    SectionsOn = false;
    SectionStateChanged = false;
    DeleteMetersAndTotals();
    ImplementWidth.SetValueWithUnitId(IMPLEMENT_REP_IMPLEMENT_WIDTH, "mm", 0.0);
    SecondWidth.SetValueWithUnitId(FDSR_REP_SECOND_WIDTH, "mm", 0.0);
}

// Publishing, the timeout and the end of configuration report through this method and
// ClearImplementStatus; at this level both ignore the report.
void ImplementBase::SetImplementStatus(std::uint32_t)
{
}

void ImplementBase::ClearImplementStatus(std::uint32_t, std::uint32_t)
{
}

void ImplementBase::OnCommunicationTimeout(std::uint32_t, std::int32_t)
{
}

void ImplementBase::ProcessSections()
{
    // One elapsed time for the whole pass, so sections switched together
    // stay together.
    const std::uint32_t elapsed = GetElapsedProcessTime();
    for (const auto& meter : MeterList) {
        if (meter == nullptr)
            continue;
        for (const auto& section : meter->Sections) {
            // The flag is only raised here, never lowered, so a change survives later passes until
            // PublishRuntimeData or Reset clears it.
            if (section != nullptr && section->ProcessDelay(elapsed, OnDelay, OffDelay))
                SectionStateChanged = true;
        }
    }
    // Marked after the loop and after the elapsed time was read; marking first would make the
    // elapsed time about 0. In the very first pass it is 0, because nothing has been marked yet.
    MarkSectionProcessTime();
}

bool ImplementBase::IsSectionRecording(const ImplementMeter* meter, const ImplementSection*) const
{
    // The section is ignored here: all sections of a meter count as recording when the meter is
    // on. PublishRuntimeData writes this answer as the section's armed flag.
    return meter != nullptr && meter->IsOn();
}

ImplementTotals* ImplementBase::AddTotals(std::int32_t kind, std::int32_t b, std::int32_t c,
                                          std::int32_t meterId)
{
    // Ownership is as in AddMeter: the list keeps the object, the caller borrows the pointer and
    // must expect null when memory runs out.
    auto* implementTotals = new (std::nothrow) ImplementTotals(kind, b, c, meterId);
    if (implementTotals == nullptr) {
        AssertionFailed("implementTotals != NULL", kSource, __LINE__);
        return nullptr;
    }
    TotalsList.emplace_back(implementTotals);
    return implementTotals;
}

ImplementMeter* ImplementBase::FindMeterById(std::uint32_t id) const
{
    // The search goes in the order the meters were added, so the first match wins, and null means
    // no such meter. The pointer is good until the meters are deleted, as Reset does.
    for (const auto& meter : MeterList) {
        if (meter != nullptr && meter->MeterId == id)
            return meter.get();
    }
    return nullptr;
}

ImplementMeter* ImplementBase::FindMeterByNumber(std::int32_t number) const
{
    for (const auto& meter : MeterList) {
        if (meter != nullptr && meter->MeterNumber == number)
            return meter.get();
    }
    return nullptr;
}

ImplementTotals* ImplementBase::FindTotalsById(std::uint32_t id) const
{
    for (const auto& totals : TotalsList) {
        if (totals != nullptr && totals->TotalsId == id)
            return totals.get();
    }
    return nullptr;
}

void ImplementBase::SetChangeCodeMinor(std::uint32_t bit)
{
    ChangeCode.SetMinorCode(bit);
}

// Finds the longest time value among the five elements of all meters and returns twice that in
// milliseconds: with 1.5 s and 2 s the result is 4000. Elements that are absent, or whose time is
// invalid, not convertible to seconds, or not above zero, do not count; if none counts, the result
// is 0.
std::uint32_t ImplementBase::GetRecordingHoldTime() const
{
    std::uint32_t longest = 0;
    for (const auto& meter : MeterList) {
        if (meter == nullptr)
            continue;
        for (const ImplementElement* element :
             {meter->ControlElement.get(), meter->MeasuredElement.get(), meter->MeteredElement.get(),
              meter->TargetElement.get(), meter->PresentationElement.get()}) {
            double seconds = 0.0;
            if (element == nullptr || !element->TimeValue.IsValid() ||
                element->TimeValue.GetValueInUnit(&seconds, "sec") != SC_SUCCESS || !(seconds > 0.0))
                continue;
            // Twice the longest must still fit the result.
            const double ms = std::min(seconds * 1000.0, std::numeric_limits<std::uint32_t>::max() / 2.0);
            longest = std::max(longest, static_cast<std::uint32_t>(std::lround(ms)));
        }
    }
    return 2 * longest;
}

bool ImplementBase::PublishSimpleData(void* message, std::uint32_t, std::uint32_t)
{
    // False covers three cases the caller cannot tell apart: no producers list, a null message and
    // a failed send. The two numeric arguments are ignored, and zeros are passed on in their
    // place.
    IPCSimpleDataConsumerParamsList* producers = ImplementModelGetProducers();
    if (producers == nullptr || message == nullptr)
        return false;
    return producers->SendToConsumers(message, 0, 0) == SC_SUCCESS;
}
