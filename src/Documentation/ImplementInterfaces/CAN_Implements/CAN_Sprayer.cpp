#include "CAN_Implements/CAN_Sprayer.hpp"

#include "CAN_Messages/CAN_60Type136_RequestMessages_T.hpp"
#include "CAN_Messages/CAN_60Type137_RequestPeriodicMessages_T.hpp"
#include "CAN_Messages/CAN_60Type1_TargetRate_T.hpp"
#include "CAN_Messages/CAN_60Type5_AverageActualRate_T.hpp"
#include "CAN_Messages/CAN_60Type6_MeterMode_T.hpp"
#include "CAN_Messages/CAN_61Type134_RequestMessages_T.hpp"
#include "CAN_Messages/CAN_61Type1_MachineInfo_T.hpp"
#include "CAN_Messages/T11_ID0x01_SprayerStructuredData_T.hpp"
#include "CAN_Messages/T11_ID0x01_SprayerTotals_T.hpp"
#include "CAN_Messages/T11_ID0x03_Sprayer_BSC_T.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FDSRDataObjects/FDSRConfigChangeCode.hpp"
#include "FDSRDataObjects/FDSRRepresentationTags.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TimerService/TimerService.hpp"

#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kSource = "Documentation\\ImplementInterfaces\\CAN_Implements\\CAN_Sprayer";

// Step 0 waits for a reply of the 0x61 set (the section structure); from
// then on everything the controller sends is taken.
constexpr std::uint16_t kExpected[] = {0x4BFF, 0xFFFF, 0xFFFF};

constexpr std::uint8_t kStepRequestAll = 0;
constexpr std::uint8_t kStepConfigurationReceived = 1;
constexpr std::uint8_t kStepRunning = 2;

constexpr std::uint8_t kScopeAll = 254;
constexpr std::uint8_t kTypeAll = 254;
constexpr std::uint8_t kScopeSprayer = 1;
constexpr std::uint8_t kPeriod = 100;
constexpr std::uint8_t kUnknownModel = 0xFF;
// The controller keeps its prescriptions this much longer than the interval.
constexpr std::uint16_t kIntervalSlackMs = 25;

constexpr std::int32_t kMeterKindProduct = 2;
constexpr std::int32_t kControlTag = 50;
constexpr std::int32_t kTargetTag = 51;
constexpr std::int32_t kMeasuredTag = 49;
constexpr std::uint8_t kRateCode = 3;
constexpr const char* kRateUnit = "ml1ha-1";
constexpr std::uint32_t kTimeTag = 15;
constexpr std::uint32_t kSectionWidthTag = 26;
constexpr std::uint32_t kInlineOffsetTag = 23;
constexpr std::uint32_t kLateralOffsetTag = 24;
constexpr std::uint32_t kLateralLeft = 5028;
constexpr std::uint32_t kLateralCentre = 5029;
constexpr std::uint32_t kLateralRight = 5030;
constexpr std::uint32_t kInlineNone = 5026;

void Log(const char* text)
{
    DebugHistoryLog(ImplementInterfacesLog(), text);
}

} // namespace

CAN_Sprayer::CAN_Sprayer()
{
    ImplementType = 3;
    ControllerAddress = CAN_ADDRESS_SPRAYER;
    ImplementControlFrequency = 1;
    VolumeTemplate.SetValueWithUnitId(69, "l", 0.0);
    AreaTemplate.SetValueWithUnitId(67, "m2", 0.0);
    TimeTemplate.SetValueWithUnitId(72, "sec", 0.0);
}

std::span<const std::uint16_t> CAN_Sprayer::GetExpectedMessageTable() const
{
    return kExpected;
}

std::string CAN_Sprayer::GetUnitDomainId(std::int32_t) const
{
    return UnitSystemName == "umsMetric" ? "l1ha-1" : "gal1ac-1";
}

void CAN_Sprayer::RestartConfiguration()
{
    Reset();
    PrescriptionInterval = INTERVAL_BEFORE_MACHINE_INFO;
    ConfigStep = kStepRequestAll;
    RequestedStep = kStepRequestAll;
    MachineType = 3;
    Model = kUnknownModel;
    ImplementLogFrequency = 1;
    ImplementControlFrequency = 1;
    ProcessCurrentState();
}

void CAN_Sprayer::ProcessCurrentState()
{
    if (RequestedStep != ConfigStep)
        return;
    StopTimer();
    switch (ConfigStep) {
    case kStepRequestAll: {
        if (IsTotalsCapable()) {
            // Totals count from here.
            T11_ID0x01_SprayerTotals_T start(ControllerAddress, CAN60_TYPE11_SPRAYER_TOTALS, 1);
            if (!SendType11Sequence(start.GetSequence()))
                Log("ERROR - SPRAYER - ProcessCurrentState() - Error sending the start point of totals.");
            CAN_60Type137_RequestPeriodicMessages_T periodic;
            periodic.SetDestinationAddress(ControllerAddress);
            periodic.SetTarget(kScopeSprayer);
            periodic.AddPeriodicStructureRequest(CAN60_TYPE11_SPRAYER_TOTALS, kPeriod);
            if (!SendCANMessage(periodic))
                Log("ERROR - SPRAYER - ProcessCurrentState() - Error sending message in CAN_SPRAYER_AUTO_REQUEST_STATE");
        }
        CAN_60Type136_RequestMessages_T all60;
        all60.SetDestinationAddress(ControllerAddress);
        all60.SetTarget(kScopeAll);
        all60.AddRequest(kTypeAll);
        CAN_61Type134_RequestMessages_T all61;
        all61.SetDestinationAddress(ControllerAddress);
        all61.SetTarget(kScopeAll);
        all61.AddRequest(kTypeAll);
        const bool sent60 = SendCANMessage(all60);
        const bool sent61 = SendCANMessage(all61);
        if (sent60 && sent61)
            ++RequestedStep;
        else
            Log("ERROR - SPRAYER - ProcessCurrentState() - Error sending message in "
                "CAN_SPRAYER_ALL_CAN61_MESSAGE_REQUEST_STATE");
        break;
    }
    case kStepConfigurationReceived:
        RequestRateMessages();
        ConfigurationComplete();
        ConfigStep = kStepRunning;
        RequestedStep = kStepRunning;
        LastPrescriptionTime = TimerServiceGetTimestamp();
        break;
    case kStepRunning:
        break;
    default:
        AssertionFailed("false", kSource, __LINE__);
        break;
    }
    StartTimer(SILENCE_MS);
    OnProcessCurrentState();
}

void CAN_Sprayer::RequestRateMessages()
{
    const std::uint8_t types[] = {CAN_60_AVERAGE_ACTUAL_RATE, CAN_60_TARGET_RATE, CAN_60_DISPLAY_RATE};
    for (std::uint8_t type : types) {
        if (type == CAN_60_DISPLAY_RATE && Model == kUnknownModel)
            continue;
        CAN_60Type136_RequestMessages_T request;
        request.SetDestinationAddress(ControllerAddress);
        request.SetTarget(kScopeSprayer);
        request.AddRequest(type);
        SendCANMessage(request);
    }
    CAN_61Type134_RequestMessages_T structure;
    structure.SetDestinationAddress(ControllerAddress);
    structure.SetTarget(kScopeSprayer);
    structure.AddStructureRequest(CAN61_TYPE11_SECTION_CONFIG);
    SendCANMessage(structure);
}

void CAN_Sprayer::ApplyPrescriptionRates(MBCRateDataObject* rateDataObject)
{
    const std::uint32_t now = TimerServiceGetTimestamp();
    const std::int32_t since = std::abs(TimestampDiff(now, LastPrescriptionTime));
    if (since < static_cast<std::int32_t>(PrescriptionInterval) - kIntervalSlackMs)
        return;
    CAN_60_61_Implement::ApplyPrescriptionRates(rateDataObject);
    RequestRateMessages();
    LastPrescriptionTime = now;
}

void CAN_Sprayer::SetElementValue(ImplementElement& element, const ImplementMeter& meter, double value,
                                  const char* handler)
{
    VariableNumber number = element.Value;
    number.SetValueInUnit(number.GetSourceUnitOfMeasure(), value);
    if (!number.IsValid()) {
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - %s invalid variable number", handler);
        return;
    }
    ShowInDisplayUnit(number, meter, handler);
    element.Value = number;
}

void CAN_Sprayer::HANDLER_CAN60Type1(const CAN_MessageBase& message)
{
    const CAN_60Type1_TargetRate_T rate(message);
    CAN_Meter* meter = MeterByPosition(rate.GetMeterNumber(), "HANDLER_CAN60Type1");
    if (meter == nullptr || meter->TargetElement == nullptr)
        return;
    // In the zero mode the controller's target is not applied: show 0.
    const std::uint8_t zeroMode = IsOlderModel() ? 4 : 0;
    const double value = ControlMode == zeroMode ? 0.0 : static_cast<double>(rate.GetTargetRate());
    SetElementValue(*meter->TargetElement, *meter, value, "HANDLER_CAN60Type1");
}

void CAN_Sprayer::HANDLER_CAN60Type5(const CAN_MessageBase& message)
{
    const CAN_60Type5_AverageActualRate_T rate(message);
    CAN_Meter* meter = MeterByPosition(rate.GetMeterNumber(), "HANDLER_CAN60Type5");
    if (meter == nullptr || meter->MeasuredElement == nullptr)
        return;
    ImplementElement& measured = *meter->MeasuredElement;
    // A single zero between running rates is the controller's sampling, not
    // a stop: the last rate stays until zeros have lasted the turn-off delay.
    // Counter holds the time zeros have lasted (ms), LastWriteTime the last
    // report.
    const std::uint32_t now = TimerServiceGetTimestamp();
    const std::uint32_t dt =
        measured.LastWriteTime != 0 ? static_cast<std::uint32_t>(std::abs(TimestampDiff(now, measured.LastWriteTime))) : 0;
    measured.LastWriteTime = now;
    double value = 0.0;
    bool apply = true;
    if (rate.GetRate() != 0) {
        value = rate.GetRate();
        measured.Counter = 0;
    } else {
        apply = measured.Counter >= OffDelay;
        if (measured.Counter < OffDelay)
            measured.Counter += dt;
    }
    if (!apply)
        return;
    SetElementValue(measured, *meter, value, "HANDLER_CAN60Type5");
    if (Model == kUnknownModel && meter->PresentationElement != nullptr)
        SetElementValue(*meter->PresentationElement, *meter, value, "HANDLER_CAN60Type5");
}

void CAN_Sprayer::HANDLER_CAN60Type6(const CAN_MessageBase& message)
{
    const CAN_60Type6_MeterMode_T mode(message);
    CAN_Meter* meter = MeterByPosition(mode.GetMeterNumber(), "HANDLER_CAN60Type6");
    if (meter == nullptr)
        return;
    meter->MeterState.SetValue(IMPLEMENT_DT_METER_STATE,
                               mode.GetMeterMode() == 1 ? IMPLEMENT_MEMBER_METER_ON : IMPLEMENT_MEMBER_METER_OFF);
}

void CAN_Sprayer::HANDLER_CAN61Type1(const CAN_MessageBase& message)
{
    const CAN_61Type1_MachineInfo_T info(message);
    if (Configured && info.GetModel() == Model)
        return;
    const bool modelChanged = Configured;
    MachineType = info.GetMachineType();
    Model = info.GetModel();
    ImplementLogFrequency = 5;
    ImplementControlFrequency = 5;
    PrescriptionInterval = INTERVAL_AFTER_MACHINE_INFO;
    SwathCapable = (info.GetCapabilities() & 3) == 1;
    TotalsCapable = (info.GetByte(CAN_DATA_6) & 3) == 1;
    if (modelChanged)
        SetChangeCodeMinor(FDSR_MINOR_CHANGE_CODE_EQUIPMENT_STATUS);
}

void CAN_Sprayer::HandleType11Structure(const Type11Sequence_T& sequence)
{
    if (sequence.GetStructId() != 1)
        return;
    if (sequence.GetCommand() == CAN_61_ID) {
        const T11_ID0x01_SprayerStructuredData_T structure(sequence);
        if (!structure.IsValid()) {
            Log("ERROR - HandleType11Structure() - section structure shorter than its unit count, dropped");
            return;
        }
        if (structure.GetRecordCount() > MAX_SECTIONS) {
            DebugHistoryLog(ImplementInterfacesLog(),
                            "ERROR - HandleType11Structure() - %u units above %u, section structure dropped",
                            structure.GetRecordCount(), static_cast<std::uint32_t>(MAX_SECTIONS));
            return;
        }
        HandleSectionConfiguration(structure);
    } else if (sequence.GetCommand() == CAN_60_ID && sequence.IsComplete()) {
        // Totals come with their header and checksum: a sum that does not
        // hold (or a structure without one) would document wrong totals.
        if (!sequence.IsChecksumGood()) {
            Log("ERROR - HandleType11Structure() - totals structure without a good checksum, dropped");
            return;
        }
        HandleTotalsStructure(sequence);
    }
}

void CAN_Sprayer::CheckSectionConfigurationChange(const T11_ID0x01_SprayerStructuredData_T& structure)
{
    const std::uint16_t count = structure.GetRecordCount();
    SectionCountChanged = count != SectionCount;
    SectionWidthsChanged = false;
    for (std::uint16_t i = 0; i < count && i < MAX_SECTIONS; ++i)
        if (structure.GetConfigurationWord(i) != SectionWidths[i])
            SectionWidthsChanged = true;
}

void CAN_Sprayer::StoreSectionConfiguration(const T11_ID0x01_SprayerStructuredData_T& structure)
{
    SectionCount = structure.GetRecordCount();
    SectionWidths.fill(0);
    for (std::uint16_t i = 0; i < SectionCount && i < MAX_SECTIONS; ++i)
        SectionWidths[i] = structure.GetConfigurationWord(i);
}

void CAN_Sprayer::HandleSectionConfiguration(const T11_ID0x01_SprayerStructuredData_T& structure)
{
    SectionCountChanged = false;
    SectionWidthsChanged = false;
    if (Configured)
        CheckSectionConfigurationChange(structure);
    // Kept also from the structure that configures: the next one is compared
    // with it.
    StoreSectionConfiguration(structure);
    if (!Configured || SectionCountChanged || SectionWidthsChanged) {
        const bool configuring = !Configured;
        CreateMetersAndSections(structure);
        if (configuring)
            ++ConfigStep;
    }
    if (SectionCountChanged)
        SetChangeCodeMinor(FDSR_MINOR_CHANGE_CODE_EQUIPMENT_STATUS);
    else if (SectionWidthsChanged)
        SetChangeCodeMinor(13);
    UpdateSectionStates(structure);
    ControlMode = structure.GetMode();
    const std::uint8_t ableMode = IsOlderModel() ? 5 : 4;
    for (const auto& meter : MeterList)
        if (meter != nullptr)
            meter->MapControl = ControlMode == ableMode ? IMPLEMENT_MAP_CONTROL_ABLE : IMPLEMENT_MAP_CONTROL_NOT_ABLE;
}

void CAN_Sprayer::PrepareElement(ImplementElement* element, std::int32_t tag, const char* unit,
                                 const ImplementMeter& meter)
{
    if (element == nullptr)
        return;
    element->Value.SetValueWithUnitId(static_cast<std::uint32_t>(tag), unit, 0.0);
    ShowInDisplayUnit(element->Value, meter, "CreateMetersAndSections");
}

CAN_Meter* CAN_Sprayer::AddRateMeter(std::int32_t number, const RateMeterKind& kind)
{
    CAN_Meter* meter = AddMeter(number, kMeterKindProduct, BusType, kind.controlTag, kind.unit, kind.rateCode);
    if (meter == nullptr)
        return nullptr;
    PrepareElement(meter->CreateControlElement(32000.0, 1.0), kind.controlTag, kind.unit, *meter);
    PrepareElement(meter->CreateTargetElement(32000.0, 1.0), kind.targetTag, kind.unit, *meter);
    PrepareElement(meter->CreateMeasuredElement(32000.0, 1.0), kind.measuredTag, kind.unit, *meter);
    ImplementElement* presentation = meter->CreatePresentationElement(32000.0, 1.0);
    PrepareElement(presentation, kind.measuredTag, kind.unit, *meter);
    if (presentation != nullptr)
        presentation->TimeValue.SetValueWithUnitId(kTimeTag, "sec", 0.0);
    if (IsTotalsCapable())
        for (std::int32_t totals : kind.totalsKinds)
            AddTotals(totals, 0, 0, static_cast<std::int32_t>(meter->MeterId));
    return meter;
}

void CAN_Sprayer::CreateMetersAndSections(const T11_ID0x01_SprayerStructuredData_T& structure)
{
    const std::uint16_t count = structure.GetRecordCount();
    if (!Configured) {
        if (AddRateMeter(1, {kControlTag, kTargetTag, kMeasuredTag, kRateUnit, kRateCode, {3, 0, 1}}) == nullptr)
            return;
    }
    if (MeterList.empty() || MeterList.front() == nullptr)
        return;
    ImplementMeter& meter = *MeterList.front();
    if (!Configured || SectionCountChanged) {
        meter.Sections.clear();
        for (std::uint16_t i = 0; i < count; ++i)
            meter.AddSection()->Width.SetValueWithUnitId(kSectionWidthTag, "mm", structure.GetConfigurationWord(i));
    } else {
        for (std::uint16_t i = 0; i < count && i < meter.Sections.size(); ++i)
            meter.Sections[i]->Width.SetValueWithUnitId(kSectionWidthTag, "mm", structure.GetConfigurationWord(i));
    }
    double total = 0.0;
    for (std::uint16_t i = 0; i < count; ++i)
        total += structure.GetConfigurationWord(i);
    ImplementWidth.SetValueWithUnitId(IMPLEMENT_REP_IMPLEMENT_WIDTH, "mm", total);
    SetSectionOffsets(meter.Sections);
}

void CAN_Sprayer::SetSectionOffsets(const ImplementMeter::SectionList& sections)
{
    std::vector<ImplementSection*> list;
    for (const auto& section : sections)
        list.push_back(section.get());
    SetSectionOffsets(list);
}

void CAN_Sprayer::SetSectionOffsets(const std::vector<ImplementSection*>& sections)
{
    // Both widths were set in "mm" here: their source values are exact,
    // where a conversion would round to the representation's resolution.
    const double width = ImplementWidth.GetSourceValue();
    double before = 0.0;
    for (const auto& section : sections) {
        const double w = section->Width.GetSourceValue();
        // The centre of the section, measured from the implement's centre.
        const double lateral = ((before + w) - (width - before)) / 2.0;
        before += w;
        section->Offsets.LateralOffset.SetValueWithUnitId(kLateralOffsetTag, "mm", lateral);
        section->Offsets.LateralOffsetType.SetValue(FDSR_DT_LATERAL_DIRECTION,
                                                    lateral < 0 ? kLateralLeft : lateral == 0 ? kLateralCentre : kLateralRight);
        section->Offsets.InlineOffset.SetValueWithUnitId(kInlineOffsetTag, "mm", 0.0);
        section->Offsets.InlineOffsetType.SetValue(FDSR_DT_INLINE_DIRECTION, kInlineNone);
    }
}

void CAN_Sprayer::UpdateSectionStates(const T11_ID0x01_SprayerStructuredData_T& structure)
{
    for (const auto& meter : MeterList) {
        if (meter == nullptr)
            continue;
        for (std::size_t j = 0; j < meter->Sections.size(); ++j)
            meter->Sections[j]->Requested = structure.IsUnitOn(static_cast<std::uint16_t>(j));
    }
}

void CAN_Sprayer::HandleTotalsStructure(const Type11Sequence_T& sequence)
{
    if (TotalsSkipCount > 0) {
        --TotalsSkipCount;
        return;
    }
    const T11_ID0x01_SprayerTotals_T totals(sequence);
    for (const auto& record : TotalsList) {
        if (record == nullptr)
            continue;
        const ImplementMeter* meter = FindMeterById(static_cast<std::uint32_t>(record->MeterId));
        if (meter == nullptr || meter->Kind != kMeterKindProduct)
            continue;
        double value = 0.0;
        const VariableNumber* unit = nullptr;
        switch (record->Kind) {
        case 0: value = static_cast<double>(totals.GetFirstTotal()) * 100.0; unit = &AreaTemplate; break;
        case 1: value = static_cast<double>(totals.GetSecondTotal()); unit = &TimeTemplate; break;
        case 2: value = static_cast<double>(totals.GetThirdTotal()) * 0.1; unit = &VolumeTemplate; break;
        case 3: value = static_cast<double>(totals.GetThirdTotal()); unit = &VolumeTemplate; break;
        default:
            DebugHistoryLog(ImplementInterfacesLog(), "ERROR - HandleTotalsStructure() - totals kind %d kept",
                            record->Kind);
            continue;
        }
        record->Value.SetValueLike(value, *unit);
        record->Flag = static_cast<std::int32_t>(TotalsStamp);
    }
}

void CAN_Sprayer::HandleSectionCommand(const std::uint8_t* command)
{
    if (command == nullptr || command[9] != 1)
        return;
    std::uint32_t meterId = 0;
    std::memcpy(&meterId, command + 4, sizeof meterId);
    if (FindMeterById(meterId) == nullptr)
        return;
    const std::uint8_t count = command[8];
    T11_ID0x03_Sprayer_BSC_T sections(ControllerAddress, count);
    if (!sections.SetSections(command + 10, count)) {
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - HandleSectionCommand() - %u sections not sent", count);
        return;
    }
    SendType11Sequence(sections.GetSequence());
}
