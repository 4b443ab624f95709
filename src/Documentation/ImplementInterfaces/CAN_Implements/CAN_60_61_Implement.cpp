#include "CAN_Implements/CAN_60_61_Implement.hpp"

#include "CAN_Messages/CAN_60Type1_TargetRate_T.hpp"
#include "CAN_Messages/CAN_60Type20_DisplayRate_T.hpp"
#include "CAN_Messages/CAN_60Type4_MeterRate_T.hpp"
#include "CAN_Messages/CAN_60Type5_AverageActualRate_T.hpp"
#include "CAN_Messages/CAN_60Type6_MeterMode_T.hpp"
#include "CAN_Messages/CAN_60Type7_MapRate_T.hpp"
#include "CAN_Messages/CAN_60Type8_SpeedDistance_T.hpp"
#include "CAN_Messages/CAN_61Type3_ImplementWidth_T.hpp"
#include "CAN_Messages/CAN_61Type4_MeterConfig_T.hpp"
#include "CAN_Messages/CAN_61Type6_MeterConfigExt_T.hpp"
#include "CAN_Messages/T11_ID0x03_KRC_SectionCommand_T.hpp"
#include "DebugHistory/DebugHistKeepText.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FDSRDataObjects/FDSRRepresentationTags.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/StatusCodes.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr const char* kSource = "Documentation\\ImplementInterfaces\\CAN_Implements\\CAN_60_61_Implement";

constexpr std::uint32_t kSpeedTag = 81;
constexpr std::uint32_t kDistanceTag = 78;
constexpr std::uint32_t kMeterWidthTag = 26;
constexpr std::uint32_t kSecondWidthTag = 33;
constexpr std::uint32_t kInlineOffsetTag = 23;
constexpr std::uint32_t kLateralOffsetTag = 24;
constexpr std::uint32_t kLateralLeft = 5028;
// Far above the error of a unit conversion, far below a unit of any rate.
constexpr double kConversionSlack = 1e-6;
constexpr std::uint32_t kLateralCentre = 5029;
constexpr std::uint32_t kLateralRight = 5030;
constexpr std::uint32_t kInlineNone = 5026;
// The largest offset word a controller may send (offset + 32128 mm).
constexpr std::uint16_t kLargestOffsetWord = 64255;
constexpr std::int32_t kMapControlAble = IMPLEMENT_MAP_CONTROL_ABLE;
constexpr std::int32_t kMapControlNotAble = IMPLEMENT_MAP_CONTROL_NOT_ABLE;

void Log(const char* text)
{
    DebugHistoryLog(ImplementInterfacesLog(), text);
}

} // namespace

CAN_60_61_Implement::CAN_60_61_Implement()
{
    SpeedTemplate.SetValueWithUnitId(kSpeedTag, "km1hr-1", 0.0);
    DistanceTemplate.SetValueWithUnitId(kDistanceTag, "cm", 0.0);
}

bool CAN_60_61_Implement::IsExpected(std::uint16_t word, std::uint8_t command, std::uint8_t type)
{
    const auto high = static_cast<std::uint8_t>(word >> 8);
    const auto low = static_cast<std::uint8_t>(word & 0xFF);
    if (word == EXPECT_ANY)
        return true;
    if (command == high && type == low)
        return true;
    if (low == 0xFF && command == high)
        return true;
    return word >= 0xFF00 && type == low;
}

void CAN_60_61_Implement::HandleCANMessage(CAN_MessageBase* message)
{
    if (message == nullptr || message->GetLength() < 2 || message->GetSourceAddress() != ControllerAddress)
        return;
    const std::span<const std::uint16_t> table = GetExpectedMessageTable();
    if (table.empty())
        return;
    const std::uint16_t word = table[std::min<std::size_t>(ConfigStep, table.size() - 1)];
    if (!IsExpected(word, message->GetByte(CAN_COMMAND), message->GetByte(CAN_TYPE)))
        return;
    Dispatch(*message);
    // Every admitted frame keeps the controller alive.
    ProcessCurrentState();
}

void CAN_60_61_Implement::Dispatch(const CAN_MessageBase& frame)
{
    const std::uint8_t command = frame.GetByte(CAN_COMMAND);
    const std::uint8_t type = frame.GetByte(CAN_TYPE);
    if (type == CAN_61_STRUCTURE_DATA && (command == CAN_61_ID || command == CAN_60_ID)) {
        ReceiveType11(frame);
        return;
    }
    if (command == CAN_61_ID) {
        switch (type) {
        case CAN_61_MACHINE_INFO: HANDLER_CAN61Type1(frame); break;
        case CAN_61_IMPLEMENT_CONFIG: HANDLER_CAN61Type2(frame); break;
        case CAN_61_IMPLEMENT_WIDTH: HANDLER_CAN61Type3(frame); break;
        case CAN_61_METER_CONFIG: HANDLER_CAN61Type4(frame); break;
        case CAN_61_MATERIAL_ID: HANDLER_CAN61Type5(frame); break;
        case CAN_61_METER_CONFIG_EXT: HANDLER_CAN61Type6(frame); break;
        case CAN_61_POSSIBLE_CROP: HANDLER_CAN61Type9(frame); break;
        case CAN_61_HARVEST_UNITS: HANDLER_CAN61Type10(frame); break;
        default: break;
        }
    } else if (command == CAN_60_ID) {
        switch (type) {
        case CAN_60_TARGET_RATE: HANDLER_CAN60Type1(frame); break;
        case CAN_60_METER_RATE: HANDLER_CAN60Type4(frame); break;
        case CAN_60_AVERAGE_ACTUAL_RATE: HANDLER_CAN60Type5(frame); break;
        case CAN_60_METER_MODE: HANDLER_CAN60Type6(frame); break;
        case CAN_60_SPEED_DISTANCE: HANDLER_CAN60Type8(frame); break;
        case CAN_60_MASSFLOW_MOISTURE: HANDLER_CAN60Type9(frame); break;
        case CAN_60_DISPLAY_RATE: HANDLER_CAN60Type20(frame); break;
        default: break;
        }
    }
}

void CAN_60_61_Implement::ReceiveType11(const CAN_MessageBase& frame)
{
    for (Type11Sequence_T& receiver : Type11Receivers) {
        if (!receiver.IsActive() || !receiver.AddFrame(frame))
            continue;
        if (receiver.IsComplete()) {
            // The handler may receive further frames: it works on a copy.
            const Type11Sequence_T structure = receiver;
            receiver.Reset();
            HandleType11Structure(structure);
        }
        return;
    }
    for (Type11Sequence_T& receiver : Type11Receivers) {
        if (receiver.IsActive())
            continue;
        receiver.Reset();
        receiver.Begin(frame);
        if (receiver.IsComplete()) {
            const Type11Sequence_T structure = receiver;
            receiver.Reset();
            HandleType11Structure(structure);
        }
        return;
    }
    DebugHistoryLog(ImplementInterfacesLog(),
                    "ERROR - HandleCANMessage() - no free Type 11 receiver, frame from 0x%02X dropped",
                    frame.GetSourceAddress());
}

CAN_Meter* CAN_60_61_Implement::AddMeter(std::int32_t number, std::int32_t kind, std::int32_t busType,
                                         std::int32_t representation, const std::string& unitDomainId,
                                         std::uint8_t rateCode)
{
    if (MeterList.size() >= 0xFF) {
        AssertionFailed("MeterList.size() < 0xFF", kSource, __LINE__);
        return nullptr;
    }
    auto* meter = new CAN_Meter(number, kind, busType, representation, unitDomainId, rateCode);
    MeterList.emplace_back(meter);
    return meter;
}

CAN_Meter* CAN_60_61_Implement::MeterByPosition(std::uint8_t number, const char* handler) const
{
    if (number == 0) {
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - %s - meter number 0 dropped", handler);
        return nullptr;
    }
    if (number > MeterList.size())
        return nullptr;
    return dynamic_cast<CAN_Meter*>(MeterList[number - 1U].get());
}

ImplementMeter* CAN_60_61_Implement::CommandedMeter(const std::uint8_t* command) const
{
    constexpr std::size_t kMeterIdByte = 4;
    constexpr std::size_t kApplyByte = 9;
    if (command == nullptr || command[kApplyByte] != 1)
        return nullptr;
    std::uint32_t meterId = 0;
    std::memcpy(&meterId, command + kMeterIdByte, sizeof meterId);
    return FindMeterById(meterId);
}

void CAN_60_61_Implement::SendSectionCommandStructure(const std::uint8_t* command)
{
    constexpr std::size_t kCountByte = 8;
    constexpr std::size_t kFirstStateByte = 10;
    const ImplementMeter* meter = CommandedMeter(command);
    if (meter == nullptr)
        return;
    const T11_ID0x03_KRC_SectionCommand_T sections(ControllerAddress, static_cast<std::uint8_t>(meter->MeterNumber),
                                                   command + kFirstStateByte, command[kCountByte]);
    SendType11Sequence(sections.GetSequence());
}

void CAN_60_61_Implement::ShowInDisplayUnit(VariableNumber& value, const ImplementMeter& meter,
                                            const char* handler) const
{
    const std::string unit = GetMeterUnitDomainId(meter);
    if (value.SetTargetUnitOfMeasureById(unit) != SC_SUCCESS)
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - %s - value cannot be shown in %s", handler,
                        DebugHistoryKeepText(unit));
}

void CAN_60_61_Implement::SetRateElement(const char* handler, std::uint8_t meterNumber,
                                         std::unique_ptr<ImplementElement> ImplementMeter::*element,
                                         std::uint32_t rate)
{
    CAN_Meter* meter = MeterByPosition(meterNumber, handler);
    if (meter == nullptr || (meter->*element) == nullptr)
        return;
    ImplementElement& target = *(meter->*element);
    VariableNumber value = target.Value;
    value.SetValueInUnit(value.GetSourceUnitOfMeasure(), static_cast<double>(rate));
    if (!value.IsValid()) {
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - %s invalid variable number", handler);
        return;
    }
    ShowInDisplayUnit(value, *meter, handler);
    target.Value = value;
}

void CAN_60_61_Implement::HANDLER_CAN60Type1(const CAN_MessageBase& message)
{
    const CAN_60Type1_TargetRate_T rate(message);
    SetRateElement("HANDLER_CAN60Type1", rate.GetMeterNumber(), &ImplementMeter::TargetElement,
                   rate.GetTargetRate());
}

void CAN_60_61_Implement::HANDLER_CAN60Type4(const CAN_MessageBase& message)
{
    const CAN_60Type4_MeterRate_T rate(message);
    SetRateElement("HANDLER_CAN60Type4", rate.GetMeterNumber(), &ImplementMeter::MeteredElement,
                   rate.GetMeterRate());
}

void CAN_60_61_Implement::HANDLER_CAN60Type5(const CAN_MessageBase& message)
{
    const CAN_60Type5_AverageActualRate_T rate(message);
    SetRateElement("HANDLER_CAN60Type5", rate.GetMeterNumber(), &ImplementMeter::MeasuredElement,
                   rate.GetRate());
}

void CAN_60_61_Implement::HANDLER_CAN60Type20(const CAN_MessageBase& message)
{
    const CAN_60Type20_DisplayRate_T rate(message);
    CAN_Meter* meter = MeterByPosition(rate.GetMeterNumber(), "HANDLER_CAN60Type20");
    if (meter == nullptr || meter->PresentationElement == nullptr)
        return;
    VariableNumber value = meter->PresentationElement->Value;
    if (!rate.GetVariableNumber(value) || !value.IsValid()) {
        Log("ERROR - HANDLER_CAN60Type20 invalid variable number");
        return;
    }
    ShowInDisplayUnit(value, *meter, "HANDLER_CAN60Type20");
    meter->PresentationElement->Value = value;
}

void CAN_60_61_Implement::HANDLER_CAN60Type6(const CAN_MessageBase& message)
{
    const CAN_60Type6_MeterMode_T mode(message);
    for (const auto& meter : MeterList) {
        if (meter == nullptr || meter->MeterNumber != mode.GetMeterNumber())
            continue;
        const bool on = mode.GetMeterMode() == 1;
        meter->MeterState.SetValue(IMPLEMENT_DT_METER_STATE, on ? IMPLEMENT_MEMBER_METER_ON : IMPLEMENT_MEMBER_METER_OFF);
        meter->SetSectionsRequested(on);
        return;
    }
}

void CAN_60_61_Implement::HANDLER_CAN60Type8(const CAN_MessageBase& message)
{
    const CAN_60Type8_SpeedDistance_T speed(message);
    GroundSpeed.SetValueLike(speed.GetSpeed() / 256.0, SpeedTemplate);
    Distance.SetValueLike(speed.GetDistance(), DistanceTemplate);
}

void CAN_60_61_Implement::HANDLER_CAN61Type1(const CAN_MessageBase&)
{
    if (!Configured)
        ++ConfigStep;
}

void CAN_60_61_Implement::HANDLER_CAN61Type3(const CAN_MessageBase& message)
{
    if (Configured)
        return;
    const CAN_61Type3_ImplementWidth_T width(message);
    const char* unit = width.GetWidthUnitId();
    if (unit == nullptr) {
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - HANDLER_CAN61Type3 - width unit %u dropped",
                        width.GetWidthUnit());
        return;
    }
    ImplementWidth.SetValueWithUnitId(IMPLEMENT_REP_IMPLEMENT_WIDTH, unit, width.GetWidth());
    SecondWidth.SetValueWithUnitId(kSecondWidthTag, unit, width.GetSecondWidth());
    ++ConfigStep;
}

void CAN_60_61_Implement::HANDLER_CAN61Type4(const CAN_MessageBase& message)
{
    const CAN_61Type4_MeterConfig_T config(message);
    CAN_Meter* meter = MeterByPosition(config.GetMeterNumber(), "HANDLER_CAN61Type4");
    if (Configured) {
        if (meter != nullptr)
            meter->MeterWidth.SetValueWithUnitId(kMeterWidthTag, "mm", config.GetMeterWidth());
        return;
    }
    if (meter == nullptr) {
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - HANDLER_CAN61Type4 - no meter %u", config.GetMeterNumber());
        return;
    }
    if (config.GetLateralOffsetWord() > kLargestOffsetWord) {
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - HANDLER_CAN61Type4 - offset word %u out of range",
                        config.GetLateralOffsetWord());
        return;
    }
    meter->SetConfigurationCodes(config);
    if (!meter->Sections.empty()) {
        ImplementSection& first = *meter->Sections.front();
        meter->MeterWidth.SetValueWithUnitId(kMeterWidthTag, "mm", config.GetMeterWidth());
        first.Width.SetValueWithUnitId(kMeterWidthTag, "mm", config.GetMeterWidth());
        const std::int16_t offset = config.GetLateralOffset();
        first.Offsets.LateralOffset.SetValueWithUnitId(kLateralOffsetTag, "mm", offset);
        first.Offsets.LateralOffsetType.SetValue(FDSR_DT_LATERAL_DIRECTION,
                                                 offset < 0 ? kLateralLeft : offset == 0 ? kLateralCentre : kLateralRight);
        first.Offsets.InlineOffset.SetValueWithUnitId(kInlineOffsetTag, "mm", 0.0);
        first.Offsets.InlineOffsetType.SetValue(FDSR_DT_INLINE_DIRECTION, kInlineNone);
    }
    if (CAN_Meter::AreMetersConfigured(MeterList))
        ++ConfigStep;
}

void CAN_60_61_Implement::HANDLER_CAN61Type6(const CAN_MessageBase& message)
{
    const CAN_61Type6_MeterConfigExt_T extension(message);
    const std::uint8_t capable = extension.GetMapControlCapable();
    if (capable != 1 && capable != 2) {
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - HANDLER_CAN61Type6 - map control value %u dropped",
                        capable);
        return;
    }
    CAN_Meter* meter = MeterByPosition(extension.GetMeterNumber(), "HANDLER_CAN61Type6");
    if (meter == nullptr)
        return;
    meter->MapControl = capable == 1 ? kMapControlAble : kMapControlNotAble;
    const bool allKnown = std::none_of(MeterList.begin(), MeterList.end(), [](const auto& m) {
        return m != nullptr && m->MapControl == IMPLEMENT_MAP_CONTROL_UNKNOWN;
    });
    if (allKnown && !Configured)
        ++ConfigStep;
}

void CAN_60_61_Implement::SendPrescriptionRate(ImplementMeter* meter, double rate)
{
    if (meter == nullptr)
        return;
    CAN_60Type7_MapRate_T message;
    message.SetDestinationAddress(ControllerAddress);
    message.SetMeterNumber(static_cast<std::uint8_t>(meter->MeterNumber));
    // The fraction is dropped, but not a whole rate that a unit conversion
    // left a hair below itself (50 l/ha is 49999.99999... ml/ha).
    const double whole = std::floor(rate + kConversionSlack);
    message.SetRate(whole > 0.0 ? static_cast<std::uint32_t>(std::min(whole, 16777215.0)) : 0U);
    const auto* canMeter = dynamic_cast<const CAN_Meter*>(meter);
    message.SetUnitCode(canMeter != nullptr ? canMeter->GetRateCode() : 0);
    message.SetRateSource(CAN_ADDRESS_DISPLAY);
    if (!SendCANMessage(message))
        Log("ERROR - SendPrescriptionRate() - Error sending CAN 60 Type 7 prescription message");
}

bool CAN_60_61_Implement::SendType11Sequence(Type11Sequence_T sequence)
{
    sequence.ComputeChecksum();
    bool all = true;
    for (std::uint8_t slot = 0; slot < sequence.GetFrameCount() && slot < Type11Sequence_T::MAX_FRAMES; ++slot)
        all = SendCANMessage(sequence.GetFrame(slot)) && all;
    return all;
}
