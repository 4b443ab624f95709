#include "CAN_Implements/CAN_Combine.hpp"

#include "CAN_Implements/HarvestTotals.hpp"
#include "CAN_Messages/CAN_60Type9_MassflowMoisture_T.hpp"
#include "IPC/IPCMessage.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "ImplementModel/ImplementModel.hpp"

namespace {

constexpr std::uint8_t kCombineAddress = 211;
constexpr std::uint8_t kWorkingBit = 3;

struct LoadEndMessage {
    IPCMessageHeader Header;
    std::uint8_t Body[44];
};
static_assert(sizeof(LoadEndMessage) == 64);

// The frame that tells the end of a load, by the combine's model year.
struct LoadEndRule {
    std::uint16_t fromYear;
    std::uint8_t source;
    std::uint8_t first;
};
constexpr LoadEndRule kRules[] = {{2008, 243, 69}, {2002, 234, 238}, {0, 246, 9}};

bool LoadEndOf(const LoadEndRule& rule, const CAN_MessageBase& frame)
{
    switch (rule.source) {
    case 243: return (frame.GetByte(3) & 0x03) != 0;
    case 234: return frame.GetByte(4) != 0;
    default: return (frame.GetByte(2) & 0x0C) != 0;
    }
}

} // namespace

CAN_Combine::CAN_Combine()
{
    ControllerAddress = kCombineAddress;
    MachineType = COMBINE_TYPE;
    ImplementType = 2;
    const HarvestTotals::Table totals = HarvestTotals::Combine();
    TotalsTable = totals.rows;
    AccumulatedRows = totals.accumulatedRows;
}

void CAN_Combine::RestartConfiguration()
{
    ModelYear = 0;
    LoadEnd = false;
    AreaRing.Clear();
    ReductionResetPending = false;
    HeaderType = NO_HEADER_TYPE;
    HeaderTypeByte = NO_HEADER_TYPE;
    CAN_HarvestMonitorMachine::RestartConfiguration();
}

void CAN_Combine::HANDLER_CAN61Type2(const CAN_MessageBase& message)
{
    AreaRing.SetLatency(LatencyOf(message, true));
    CAN_HarvestMonitorMachine::HANDLER_CAN61Type2(message);
}

void CAN_Combine::HANDLER_CAN60Type9(const CAN_MessageBase& message)
{
    double massFlow = 0.0;
    if (!MassFlowOf(message, massFlow))
        return;
    const CAN_60Type9_MassflowMoisture_T flow(message);
    const bool wasRecording = RecordStateValue == Recording;
    FollowRecordSwitch(flow.GetStatusFlag(kWorkingBit));
    const bool recording = RecordStateValue == Recording;
    SetDelayedYield(message, massFlow, AreaRing);
    // The reductions go back to the full header on the message after
    // recording stopped.
    if (wasRecording && !recording) {
        ReductionResetPending = true;
    } else if (ReductionResetPending) {
        ResetReductions();
        ReductionResetPending = false;
    }
}

void CAN_Combine::OnAccumulation(const T11_ID0x0A_HarvestAccumulation_T& accumulation)
{
    const std::uint8_t destination = accumulation.GetSequence().GetFrame(0).GetPDUSpecific();
    if (AccumulationDestination == 0)
        AccumulationDestination = destination;
    if (destination != AccumulationDestination)
        return;
    CAN_HarvestMonitorMachine::OnAccumulation(accumulation);
}

void CAN_Combine::OnOtherControllerMessage(const CAN_MessageBase& frame)
{
    const std::uint8_t source = frame.GetSourceAddress();
    const std::uint8_t first = frame.GetByte(0);
    if (source == 49 && first == 34) {
        ModelYear = static_cast<std::uint16_t>(frame.GetByte(2) + 2000);
        return;
    }
    if (source == 23 && first == 102) {
        ModelYear = static_cast<std::uint16_t>(frame.GetByte(1) + 2000);
        return;
    }
    const LoadEndRule* rule = nullptr;
    for (const LoadEndRule& r : kRules) {
        if (ModelYear >= r.fromYear) {
            rule = &r;
            break;
        }
    }
    if (rule == nullptr || source != rule->source || first != rule->first)
        return;
    const bool loadEnd = LoadEndOf(*rule, frame);
    if (!loadEnd && LoadEnd) {
        auto message = IPCMakeMessage<LoadEndMessage>(MT_COMBINE_STATUS_ENDED);
        if (!PublishSimpleData(&message, sizeof message, 0))
            DebugHistoryLog(ImplementInterfacesLog(), "ERROR - OnOtherControllerMessage() - load end not published");
    }
    LoadEnd = loadEnd;
}

void CAN_Combine::SendInitialSettings()
{
    SendHeaderWidth(GetCutWidthMm());
}
