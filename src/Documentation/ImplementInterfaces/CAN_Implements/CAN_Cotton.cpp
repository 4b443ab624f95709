#include "CAN_Implements/CAN_Cotton.hpp"

#include "CAN_Implements/CAN_ImplementMessages.hpp"
#include "CAN_Implements/HarvestTotals.hpp"
#include "CAN_Messages/CAN_60Type9_MassflowMoisture_T.hpp"
#include "CAN_Messages/T11_ID0x01_HarvestCalibrationConfig_T.hpp"
#include "IPC/IPCMessage.hpp"
#include "OSWrapper/Assert.hpp"

#include <cmath>
#include <cstring>

namespace {

constexpr const char* kSource = "Documentation\\ImplementInterfaces\\CAN_Implements\\CAN_Cotton";
constexpr std::uint8_t kCottonAddress = 211;
constexpr std::uint8_t kPickingBit = 3;
constexpr std::uint8_t kHeadsDownBit = 4;
// Set: the picking bit alone tells the work state.
constexpr std::uint8_t kPickingOnlyBit = 7;
constexpr std::size_t kTurnoutOffset = 20;
// MT_SELECTED_TURNOUT of field documentation.

} // namespace

CAN_Cotton::CAN_Cotton()
{
    ControllerAddress = kCottonAddress;
    MachineType = COTTON_TYPE;
    ImplementType = 11;
    const HarvestTotals::Table totals = HarvestTotals::Cotton();
    TotalsTable = totals.rows;
    AccumulatedRows = totals.accumulatedRows;
    CropCode = 48;
    CropWeight = 4800;
    CropMoisture = 10;
}

void CAN_Cotton::HANDLER_CAN60Type9(const CAN_MessageBase& message)
{
    double massFlow = 0.0;
    if (!MassFlowOf(message, massFlow))
        return;
    const CAN_60Type9_MassflowMoisture_T flow(message);
    const bool working = flow.GetStatusFlag(kPickingOnlyBit)
                             ? flow.GetStatusFlag(kPickingBit)
                             : flow.GetStatusFlag(kPickingBit) || flow.GetStatusFlag(kHeadsDownBit);
    FollowRecordSwitch(working);
    ImplementMeter* moisture = Meter(1);
    ImplementMeter* seedCotton = Meter(2);
    if (moisture == nullptr || seedCotton == nullptr || moisture->MeasuredElement == nullptr ||
        seedCotton->MeasuredElement == nullptr || seedCotton->MeteredElement == nullptr) {
        AssertionFailed("meter", kSource, __LINE__);
        return;
    }
    // Not measured: documented as 1 %.
    moisture->MeasuredElement->Value.SetValueWithUnitId(6, "prcnt", 1.0);
    seedCotton->MeasuredElement->Value.SetValueWithUnitId(40, "kg", massFlow);
    const double area = AreaOfOneSecond();
    const double yield = area != 0.0 ? Turnout * 0.01 * massFlow / area : 0.0;
    seedCotton->MeteredElement->Value.SetValueWithUnitId(41, "kg1ha-1", yield);
}

void CAN_Cotton::SendInitialSettings()
{
    SendCalibrationConfig();
}

void CAN_Cotton::OnDocumentationNotice(const std::uint8_t* message, std::uint32_t type)
{
    IPCMessageHeader header{};
    if (message != nullptr)
        std::memcpy(&header, message, sizeof header);
    if (message == nullptr || type != MT_SELECTED_TURNOUT || header.MessageLength < kTurnoutOffset + sizeof(float))
        return;
    float turnout = 0.0f;
    std::memcpy(&turnout, message + kTurnoutOffset, sizeof turnout);
    HandleTurnout(turnout);
}

std::uint8_t CAN_Cotton::HandleTurnout(float turnout)
{
    const float rounded = turnout + 0.5f;
    // A turnout no byte holds is not a turnout.
    if (!(rounded >= 0.0f && rounded < 256.0f))
        return Turnout;
    Turnout = static_cast<std::uint8_t>(rounded);
    if (!IsOnline())
        return Turnout;
    SendCalibrationConfig();
    return 0;
}

void CAN_Cotton::SendCalibrationConfig()
{
    T11_ID0x01_HarvestCalibrationConfig_T calibration(ControllerAddress);
    calibration.SetCalibrationValue(CalibrationValue);
    calibration.SetTurnout(Turnout);
    SendType11Sequence(calibration.GetSequence());
}
