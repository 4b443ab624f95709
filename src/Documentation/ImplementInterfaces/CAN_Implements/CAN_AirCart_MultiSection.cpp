#include "CAN_Implements/CAN_AirCart_MultiSection.hpp"

#include "CAN_Messages/CAN_60Type4_MeterRate_T.hpp"
#include "CAN_Messages/CAN_61Type134_RequestMessages_T.hpp"
#include "CAN_Messages/CAN_61Type1_MachineInfo_T.hpp"
#include "CAN_Messages/T11_ID0x01_SectionConfig_T.hpp"
#include "CAN_Messages/T11_ID0x06_SectionStatus_T.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "OSWrapper/Assert.hpp"
#include "TimerService/TimerService.hpp"

#include <bit>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kSource = "Documentation\\ImplementInterfaces\\CAN_Implements\\CAN_AirCart_MultiSection";
constexpr std::uint16_t kExpected[] = {0x0000, 0x4B01, 0x4BFF, 0xFFFF};
constexpr std::uint32_t kSectionWidthTag = 26;

void Log(const char* text)
{
    DebugHistoryLog(ImplementInterfacesLog(), text);
}

} // namespace

std::span<const std::uint16_t> CAN_AirCart_MultiSection::GetExpectedMessageTable() const
{
    return kExpected;
}

void CAN_AirCart_MultiSection::ProcessCurrentState()
{
    if (RequestedStep != ConfigStep)
        return;
    StopTimer();
    switch (ConfigStep) {
    case 0:
    case 1:
        RequestedStep = ConfigStep + 1;
        break;
    case 2: {
        ExpectReplies(static_cast<std::uint8_t>(REPLIES_PER_METER * MeterCount));
        CAN_61Type134_RequestMessages_T request;
        request.SetTarget(CAN_REQUEST_ALL);
        request.AddRequest(CAN_REQUEST_ALL);
        if (SendCANMessage_Wrapper(request)) {
            ++RequestedStep;
            Log("CAN_AirCart_MultiSection::SendAllConfigInfoRequest()");
        }
        break;
    }
    case 3:
        if (!Configured)
            CompleteConfiguration();
        break;
    default:
        AssertionFailed("false", kSource, __LINE__);
        break;
    }
    StartTimer(SILENCE_MS);
    OnProcessCurrentState();
}

void CAN_AirCart_MultiSection::HANDLER_CAN61Type1(const CAN_MessageBase& message)
{
    if (ConfigStep != 1)
        return;
    CAN_AirCart::HANDLER_CAN61Type1(message);
    MeterCount = CAN_61Type1_MachineInfo_T(message).GetMeterCount();
    if (MeterCount != 2 && MeterCount != 3)
        DebugHistoryLog(ImplementInterfacesLog(),
                        "CAN_AirCart_MultiSection::HANDLER_CAN61Type1 - Controller sent an invalid number of meters: %d",
                        MeterCount);
}

void CAN_AirCart_MultiSection::HANDLER_CAN61Type2(const CAN_MessageBase&)
{
    Log("CAN_AirCart_MultiSection::HANDLER_CAN61Type2 - Message Ignored");
}

void CAN_AirCart_MultiSection::HANDLER_CAN61Type3(const CAN_MessageBase&)
{
    Log("CAN_AirCart_MultiSection::HANDLER_CAN61Type3 - Message Ignored");
}

void CAN_AirCart_MultiSection::HandleType11Structure(const Type11Sequence_T& sequence)
{
    if (sequence.GetCommand() == CAN_61_ID && sequence.GetStructId() == CAN61_TYPE11_SECTION_CONFIG)
        HandleCAN61Type11Structure01(T11_ID0x01_SectionConfig_T(sequence));
    else if (sequence.GetCommand() == CAN_60_ID && sequence.GetStructId() == CAN60_TYPE11_SECTION_STATUS)
        HandleSectionStatus(T11_ID0x06_SectionStatus_T(sequence));
}

void CAN_AirCart_MultiSection::HandleCAN61Type11Structure01(const T11_ID0x01_SectionConfig_T& structure)
{
    if (Configured)
        return;
    const std::uint8_t number = structure.GetMeterNumber();
    if (number == 0 || number > MeterCount) {
        DebugHistoryLog(ImplementInterfacesLog(),
                        "ERROR - CAN_AirCart_MultiSection::HandleCAN61Type11Structure01 - meter %u of %u dropped",
                        number, MeterCount);
        return;
    }
    if (FindMeterByNumber(number) != nullptr) {
        DebugHistoryLog(ImplementInterfacesLog(),
                        "CAN_AirCart_MultiSection::HandleCAN61Type11Structure01 - controller sent multiple section "
                        "config structures for meter %d",
                        number);
        return;
    }
    CAN_Meter* meter = AddCartMeter(number);
    if (meter == nullptr)
        return;
    const std::uint8_t count = structure.GetSectionCount();
    if (count < MIN_SECTIONS || count > MAX_SECTIONS) {
        DebugHistoryLog(ImplementInterfacesLog(),
                        "CAN_AirCart_MultiSection::HandleCAN61Type11Structure01 - controller sent invalid number of "
                        "sections %d for meter %d",
                        count, number);
        return;
    }
    if (!structure.IsValid()) {
        Log("ERROR - CAN_AirCart_MultiSection::HandleCAN61Type11Structure01 - structure shorter than its sections");
        return;
    }
    DebugHistoryLog(ImplementInterfacesLog(),
                    "CAN_AirCart_MultiSection::HandleCAN61Type11Structure01 - meter created with %d sections", count);
    double total = 0.0;
    for (std::uint8_t i = 0; i < count; ++i) {
        const std::uint16_t width = structure.GetSectionWidth(i);
        meter->AddSection()->Width.SetValueWithUnitId(kSectionWidthTag, "mm", width);
        total += width;
    }
    if (Millimetres(ImplementWidth) < total)
        ImplementWidth.SetValueWithUnitId(IMPLEMENT_REP_IMPLEMENT_WIDTH, "mm", total);
    CountReply();
}

void CAN_AirCart_MultiSection::HandleSectionStatus(const T11_ID0x06_SectionStatus_T& structure)
{
    if (!Configured || !structure.IsValid())
        return;
    ImplementMeter* meter = FindMeterByNumber(structure.GetMeterNumber());
    if (meter == nullptr || meter->Sections.size() != structure.GetSectionCount())
        return;
    bool fault = false;
    bool working = false;
    for (std::uint32_t i = 1; i <= meter->Sections.size(); ++i) {
        ImplementSection& section = *meter->Sections[i - 1];
        const std::uint8_t status = structure.GetSectionStatus(i);
        section.Requested = status == T11_ID0x06_SectionStatus_T::STATUS_ON;
        const bool enabled = status == T11_ID0x06_SectionStatus_T::STATUS_OFF || status == T11_ID0x06_SectionStatus_T::STATUS_ON;
        if (enabled != section.Enabled) {
            section.Enabled = enabled;
            SectionStateChanged = true;
        }
        fault = fault || status == T11_ID0x06_SectionStatus_T::STATUS_FAULT;
        working = working || enabled;
    }
    const std::uint32_t state = fault     ? IMPLEMENT_MEMBER_METER_FAULT
                                : working ? IMPLEMENT_MEMBER_METER_ON
                                          : IMPLEMENT_MEMBER_METER_OFF;
    meter->MeterState.SetValue(IMPLEMENT_DT_METER_STATE, state);
}

void CAN_AirCart_MultiSection::HANDLER_CAN60Type4(const CAN_MessageBase& message)
{
    const CAN_60Type4_MeterRate_T rate(message);
    ImplementMeter* meter = rate.GetMeterNumber() != 0 ? FindMeterByNumber(rate.GetMeterNumber()) : nullptr;
    if (meter == nullptr || meter->MeteredElement == nullptr)
        return;
    ImplementElement& metered = *meter->MeteredElement;
    const std::uint32_t now = TimerServiceGetTimestamp();
    // Counter is the hold (ms): how long zeros have followed the last store.
    if (rate.GetMeterRate() == 0) {
        if (metered.Counter < OffDelay) {
            if (metered.Counter < OffDelay + HOLD_MARGIN_MS)
                metered.Counter = metered.LastWriteTime != 0
                                      ? static_cast<std::uint32_t>(std::abs(TimestampDiff(now, metered.LastWriteTime)))
                                      : 0;
            return;
        }
    } else {
        metered.Counter = 0;
    }
    CAN_60_61_Implement::HANDLER_CAN60Type4(message);
    metered.LastWriteTime = now;
}

void CAN_AirCart_MultiSection::HandleSectionCommand(const std::uint8_t* command)
{
    SendSectionCommandStructure(command);
}

bool CAN_AirCart_MultiSection::IsSectionRecording(const ImplementMeter*, const ImplementSection* section) const
{
    return section != nullptr && section->Enabled;
}
