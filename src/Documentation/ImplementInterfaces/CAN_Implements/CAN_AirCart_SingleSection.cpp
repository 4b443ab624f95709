#include "CAN_Implements/CAN_AirCart_SingleSection.hpp"

#include "CAN_Messages/CAN_60Type6_MeterMode_T.hpp"
#include "CAN_Messages/CAN_61Type130_RequestImplementConfig_T.hpp"
#include "CAN_Messages/CAN_61Type131_RequestImplementWidth_T.hpp"
#include "CAN_Messages/CAN_61Type132_RequestMeterConfig_T.hpp"
#include "CAN_Messages/CAN_61Type133_RequestMaterialId_T.hpp"
#include "CAN_Messages/CAN_61Type2_ImplementConfig_T.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "OSWrapper/Assert.hpp"

#include <bit>
#include <cstring>

namespace {

constexpr const char* kSource = "Documentation\\ImplementInterfaces\\CAN_Implements\\CAN_AirCart_SingleSection";
constexpr std::uint16_t kExpected[] = {0x0000, 0x4B01, 0x4B02, 0x4B03, 0x4BFF, 0x4B05, 0xFFFF};
constexpr std::uint32_t kWidthTag = 20;
constexpr std::uint32_t kSectionWidthTag = 26;

void Log(const char* text)
{
    DebugHistoryLog(ImplementInterfacesLog(), text);
}

} // namespace

std::span<const std::uint16_t> CAN_AirCart_SingleSection::GetExpectedMessageTable() const
{
    return kExpected;
}

bool CAN_AirCart_SingleSection::SendToEveryMeter(std::uint8_t type, std::uint8_t repliesPerMeter)
{
    ExpectReplies(static_cast<std::uint8_t>(repliesPerMeter * MeterList.size()));
    for (const auto& meter : MeterList) {
        const auto number = static_cast<std::uint8_t>(meter->MeterNumber);
        if (type == CAN_61_REQUEST_METER_CONFIG) {
            CAN_61Type132_RequestMeterConfig_T request;
            request.SetMeterNumber(number);
            if (!SendCANMessage_Wrapper(request))
                return false;
        } else {
            CAN_61Type133_RequestMaterialId_T request;
            request.SetMeterNumber(number);
            if (!SendCANMessage_Wrapper(request))
                return false;
        }
    }
    return true;
}

void CAN_AirCart_SingleSection::ProcessCurrentState()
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
        CAN_61Type130_RequestImplementConfig_T request;
        if (SendCANMessage_Wrapper(request))
            ++RequestedStep;
        else
            Log("CAN_AirCart_SingleSection::SendImplementConfigRequest() failed");
        break;
    }
    case 3: {
        CAN_61Type131_RequestImplementWidth_T request;
        if (SendCANMessage_Wrapper(request))
            ++RequestedStep;
        else
            Log("CAN_AirCart_SingleSection::SendImplementWidthRequest() failed");
        break;
    }
    case 4:
        // Each meter answers with its configuration and its map control.
        if (SendToEveryMeter(CAN_61_REQUEST_METER_CONFIG, 2))
            ++RequestedStep;
        else
            Log("CAN_AirCart_SingleSection::SendMeterConfigRequest() failed at least one send");
        break;
    case 5:
        if (SendToEveryMeter(CAN_61_REQUEST_MATERIAL_ID, 1))
            ++RequestedStep;
        else
            Log("CAN_AirCart_SingleSection::SendMaterialIDRequest() failed");
        break;
    case 6:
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

void CAN_AirCart_SingleSection::HANDLER_CAN61Type2(const CAN_MessageBase& message)
{
    if (Configured)
        return;
    const CAN_61Type2_ImplementConfig_T config(message);
    MeterCount |= config.GetMeterMask();
    if (config.GetMessageIndex() != config.GetLastMessageIndex())
        return;
    if (!MeterList.empty()) {
        Log("ERROR - CAN_AirCart_SingleSection::HANDLE_CAN61Type2() - meters already created, dropped");
        return;
    }
    MeterCount = static_cast<std::uint8_t>(std::popcount(MeterCount));
    DebugHistoryLog(ImplementInterfacesLog(),
                    "CAN_AirCart_SingleSection::HANDLE_CAN61Type2() received all messages, creating %d meters",
                    MeterCount);
    for (std::uint8_t number = 1; number <= MeterCount; ++number)
        if (CAN_Meter* meter = AddCartMeter(number))
            meter->AddSection();
    CatchUp();
}

void CAN_AirCart_SingleSection::HANDLER_CAN61Type3(const CAN_MessageBase& message)
{
    if (Configured)
        return;
    const double width = static_cast<double>(message.GetByte(CAN_DATA_2) | message.GetByte(CAN_DATA_3) << 8);
    ImplementWidth.SetValueWithUnitId(kWidthTag, "cm", width);
    const double mm = Millimetres(ImplementWidth);
    for (const auto& meter : MeterList)
        if (!meter->Sections.empty())
            meter->Sections.front()->Width.SetValueWithUnitId(kSectionWidthTag, "mm", mm);
    DebugHistoryLog(ImplementInterfacesLog(), "CAN_AirCart_SingleSection::HANDLER_CAN61Type3() implement width is %f",
                    width);
    CatchUp();
}

void CAN_AirCart_SingleSection::HANDLER_CAN60Type6(const CAN_MessageBase& message)
{
    ImplementMeter* meter = FindMeterByNumber(message.GetByte(CAN_DATA_2));
    if (meter == nullptr)
        return;
    const bool on = message.GetByte(CAN_DATA_5) == 1;
    std::uint32_t state = IMPLEMENT_MEMBER_METER_ON;
    if (!on)
        state = message.GetByte(CAN_DATA_7) == 1 ? IMPLEMENT_MEMBER_METER_OFF : IMPLEMENT_MEMBER_METER_FAULT;
    meter->MeterState.SetValue(IMPLEMENT_DT_METER_STATE, state);
    meter->SetSectionsRequested(on);
}

void CAN_AirCart_SingleSection::HandleSectionCommand(const std::uint8_t* command)
{
    const ImplementMeter* meter = CommandedMeter(command);
    if (meter == nullptr)
        return;
    CAN_60Type6_MeterMode_T mode;
    mode.SetMeterNumber(static_cast<std::uint8_t>(meter->MeterNumber));
    mode.SetCommandedState(command[8] > 0 && command[10] != 0 ? 1 : 0);
    SendCANMessage_Wrapper(mode);
}

bool CAN_AirCart_SingleSection::IsSectionRecording(const ImplementMeter* meter, const ImplementSection*) const
{
    if (meter == nullptr)
        return false;
    const std::uint32_t state = meter->GetStateTag();
    return state == IMPLEMENT_MEMBER_METER_ON || state == IMPLEMENT_MEMBER_METER_OFF;
}
