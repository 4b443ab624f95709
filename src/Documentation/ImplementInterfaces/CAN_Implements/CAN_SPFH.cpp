#include "CAN_Implements/CAN_SPFH.hpp"

#include "CAN_Implements/HarvestTotals.hpp"
#include "CAN_Messages/CAN_60Type9_MassflowMoisture_T.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "IPC/IPCMessage.hpp"
#include "ImplementModel/ImplementModel.hpp"

#include <atomic>
#include <cstring>

namespace {

constexpr std::uint8_t kForageAddress = 176;
constexpr std::uint8_t kWorkingBit = 3;
// The load counter frame's lead bytes, both ways.
constexpr std::uint8_t kLoadLead[] = {242, 9, 100};
constexpr std::size_t kLoadNumberOffset = 20;

struct CloseLoadMessage {
    IPCMessageHeader Header;
    std::uint32_t LoadNumber;
};
static_assert(sizeof(CloseLoadMessage) == 24);

std::atomic<CAN_SPFH*> g_instance{nullptr};

} // namespace

CAN_SPFH::CAN_SPFH()
{
    ControllerAddress = kForageAddress;
    MachineType = FORAGE_HARVESTER_TYPE;
    ImplementType = 10;
    const HarvestTotals::Table totals = HarvestTotals::ForageHarvester();
    TotalsTable = totals.rows;
    AccumulatedRows = totals.accumulatedRows;
    AccumulationVersion = T11_ID0x0A_HarvestAccumulation_T::VERSION_131;
    CropWeight = 560;
    CropMoisture = 150;
    g_instance = this;
}

CAN_SPFH::~CAN_SPFH()
{
    CAN_SPFH* self = this;
    g_instance.compare_exchange_strong(self, nullptr);
}

CAN_SPFH* CAN_SPFH::GetInstance()
{
    return g_instance.load();
}

void CAN_SPFH::HandleCANMessage(CAN_MessageBase* message)
{
    if (message == nullptr)
        return;
    const CAN_MessageBase& frame = *message;
    switch (frame.GetPGN()) {
    case PGN_LOAD_COUNTER:
        if (frame.GetSourceAddress() == kForageAddress && frame.GetByte(0) == kLoadLead[0] &&
            frame.GetByte(1) == kLoadLead[1] && frame.GetByte(2) == kLoadLead[2] && !LoadNumberPending) {
            // The controller began a new load: documentation closes the
            // active one and answers with the new number.
            auto close = IPCMakeMessage<CloseLoadMessage>(MT_NEW_LOAD);
            if (!PublishSimpleData(&close, sizeof close, 0))
                DebugHistoryLog(ImplementInterfacesLog(), "ERROR - HandleCANMessage() - close load not published");
            LoadNumberPending = true;
        }
        break;
    case PGN_FUEL_ECONOMY:
        if (ImplementMeter* fuel = Meter(5); fuel != nullptr && fuel->MeasuredElement != nullptr)
            SetKeepingUnit(fuel->MeasuredElement->Value, (frame.GetByte(0) + 256.0 * frame.GetByte(1)) * 0.05,
                           "HandleCANMessage() fuel rate");
        else
            DebugHistoryLog(ImplementInterfacesLog(), "ERROR - HandleCANMessage() - fuel rate without meter 5");
        break;
    case PGN_CUTTING_LENGTH:
        if (ImplementMeter* length = Meter(3); length != nullptr && length->MeasuredElement != nullptr)
            SetKeepingUnit(length->MeasuredElement->Value, frame.GetByte(1), "HandleCANMessage() cutting length");
        else
            DebugHistoryLog(ImplementInterfacesLog(), "ERROR - HandleCANMessage() - cutting length without meter 3");
        break;
    default:
        break;
    }
    CAN_HarvestMonitorMachine::HandleCANMessage(message);
}

void CAN_SPFH::RestartConfiguration()
{
    AreaRing.Clear();
    HeaderType = NO_HEADER_TYPE;
    HeaderTypeByte = NO_HEADER_TYPE;
    CAN_HarvestMonitorMachine::RestartConfiguration();
}

void CAN_SPFH::SetOnline()
{
    if (!Version131Seen)
        return;
    SendLoadNumber();
    CAN_HarvestMonitorMachine::SetOnline();
}

void CAN_SPFH::HANDLER_CAN61Type2(const CAN_MessageBase& message)
{
    AreaRing.SetLatency(LatencyOf(message, false));
    CAN_HarvestMonitorMachine::HANDLER_CAN61Type2(message);
}

void CAN_SPFH::HANDLER_CAN60Type9(const CAN_MessageBase& message)
{
    double massFlow = 0.0;
    if (!MassFlowOf(message, massFlow))
        return;
    const CAN_60Type9_MassflowMoisture_T flow(message);
    FollowRecordSwitch(flow.GetStatusFlag(kWorkingBit));
    SetDelayedYield(message, massFlow, AreaRing);
}

void CAN_SPFH::OnAccumulation(const T11_ID0x0A_HarvestAccumulation_T& accumulation)
{
    if (accumulation.GetVersion() != T11_ID0x0A_HarvestAccumulation_T::VERSION_131)
        return;
    if (!Version131Seen) {
        Version131Seen = true;
        if (!IsOnline())
            SetOnline();
    }
    CAN_HarvestMonitorMachine::OnAccumulation(accumulation);
}

void CAN_SPFH::OnLoadClosed(const std::uint8_t* message)
{
    IPCMessageHeader header{};
    if (message != nullptr)
        std::memcpy(&header, message, sizeof header);
    if (message == nullptr || !LoadNumberPending || header.MessageLength < kLoadNumberOffset + sizeof(std::uint32_t))
        return;
    std::uint32_t number = 0;
    std::memcpy(&number, message + kLoadNumberOffset, sizeof number);
    ControllerLoadNumber = static_cast<std::uint16_t>(number & 0xFFFF);
    SendLoadNumber();
    LoadNumberPending = false;
}

bool CAN_SPFH::SendLoadNumber()
{
    CAN_MessageBase frame(CAN_MessageDirection::Outgoing);
    frame.Priority = 6;
    frame.SetDestinationAddress(kForageAddress);
    frame.SetLength(8);
    const std::uint8_t payload[8] = {kLoadLead[0], kLoadLead[1], kLoadLead[2], 0, 0,
                                     static_cast<std::uint8_t>(ControllerLoadNumber & 0xFF),
                                     static_cast<std::uint8_t>(ControllerLoadNumber >> 8), 0};
    for (std::uint8_t i = 0; i < 8; ++i)
        frame.SetByte(i, payload[i]);
    return SendCANMessage(frame);
}

void CAN_SPFH::SetInoculantRate(double rate)
{
    ImplementMeter* inoculant = Meter(4);
    if (inoculant == nullptr || inoculant->MeasuredElement == nullptr) {
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - SetInoculantRate() - no inoculant meter");
        return;
    }
    SetKeepingUnit(inoculant->MeasuredElement->Value, rate * 10.0, "SetInoculantRate()");
}
