/*
 * Configures a liquid rate controller through the shared step sequence and documents its totals.
 * Machine information and implement configuration each move ConfigStep on, the latter after
 * creating the meters and the total records; SendAutoRequests then sets the start point of totals
 * and asks for periodic messages. Each type 11 sequence sent arms TotalsSkipCount, which
 * HandleType11Structure counts down before it writes totals into TotalsList.
 */
#include "CAN_Implements/CAN_VRF.hpp"

#include "CAN_Implements/CAN_StepConfiguration.hpp"
#include "CAN_Messages/CAN_61Type1_MachineInfo_T.hpp"
#include "CAN_Messages/CAN_61Type2_ImplementConfig_T.hpp"
#include "CAN_Messages/T11_ID0x01_VRFTotals_T.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "ImplementModel/ImplementModel.hpp"

namespace {

constexpr std::int32_t kLiquidKind = 2;
constexpr std::int32_t kLiquidKey = 50;
constexpr const char* kLiquidUnit = "ml1ha-1";
constexpr std::uint8_t kRateCode = 3;
constexpr std::uint32_t kTimeTag = 15;
constexpr std::uint8_t kScopeAll = 254;
constexpr std::uint8_t kTotalsVersion = 1;

} // namespace

CAN_VRF::CAN_VRF()
{
    ImplementType = 6;
    ControllerAddress = CAN_ADDRESS_VRF;
    MachineType = 255;
    Model = 0;
    ImplementLogFrequency = 1;
    // The templates lend their units to the totals in HandleType11Structure, so they have to be
    // set before a structure arrives.
    VolumeTemplate.SetValueWithUnitId(69, "l", 0.0);
    AreaTemplate.SetValueWithUnitId(67, "m2", 0.0);
    TimeTemplate.SetValueWithUnitId(72, "sec", 0.0);
}

std::span<const std::uint16_t> CAN_VRF::GetExpectedMessageTable() const
{
    return CAN_STEP_CONFIGURATION_TABLE;
}

void CAN_VRF::RestartConfiguration()
{
    Reset();
    // Both steps have to be equal, or ProcessCurrentState would return without sending the first
    // request.
    ConfigStep = 0;
    RequestedStep = 0;
    ProcessCurrentState();
}

void CAN_VRF::ProcessCurrentState()
{
    CAN_StepConfigurationProcess(*this, "VRF", [this] { return SendAutoRequests(); });
}

// Returns true when each periodic request went out. On false the sequence stays at step 5, and the
// next pass runs this again, start point included.
bool CAN_VRF::SendAutoRequests()
{
    // The start point of totals: what the controller counts from here.
    SendType11Sequence(T11_ID0x01_VRFTotals_T(ControllerAddress, kTotalsVersion).GetSequence());
    bool all = CAN_StepConfigurationRequestPeriodic(*this, kScopeAll, {CAN_60_TARGET_RATE});
    // The request comes before && all, so it is sent even when an earlier one failed.
    all = CAN_StepConfigurationRequestPeriodic(*this, kScopeAll, {CAN_60_METER_RATE}) && all;
    all = CAN_StepConfigurationRequestPeriodic(*this, kScopeAll, {CAN_60_METER_MODE}) && all;
    all = CAN_StepConfigurationRequestPeriodic(*this, 0, {CAN_60_SPEED_DISTANCE}) && all;
    all = CAN_StepConfigurationRequestPeriodic(*this, 0, {}, CAN60_TYPE11_VRF_TOTALS) && all;
    return all;
}

void CAN_VRF::HANDLER_CAN61Type1(const CAN_MessageBase& message)
{
    if (Configured)
        return;
    const CAN_61Type1_MachineInfo_T info(message);
    MachineType = info.GetMachineType();
    Model = info.GetModel();
    // Another machine on this address is not a liquid controller: the
    // configuration waits (and restarts every 6 s) until one answers.
    if (MachineType == MACHINE_TYPE_VRF)
        ++ConfigStep;
}

void CAN_VRF::HANDLER_CAN61Type2(const CAN_MessageBase& message)
{
    if (Configured)
        return;
    const CAN_61Type2_ImplementConfig_T config(message);
    if (!config.IsValid()) {
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - VRF - HANDLER_CAN61Type2 - %u meters, dropped",
                        config.GetSecondMeterCount());
        return;
    }
    const std::string display = GetUnitDomainId(kLiquidKey);
    // Rates are held in ml1ha-1, the unit given to the meter, and shown in the display unit. A
    // null element is skipped.
    const auto prepare = [&](ImplementElement* element, std::uint32_t tag) {
        if (element == nullptr)
            return;
        element->Value.SetValueWithUnitId(tag, kLiquidUnit, 0.0);
        element->Value.SetTargetUnitOfMeasureById(display);
    };
    for (std::uint8_t i = 1; i <= config.GetSecondMeterCount(); ++i) {
        CAN_Meter* meter = AddMeter(i, kLiquidKind, BusType, kLiquidKey, kLiquidUnit, kRateCode);
        // ConfigStep stays where it is, so the configuration does not go on with a meter missing.
        if (meter == nullptr)
            return;
        prepare(meter->CreateControlElement(32000.0, 1.0), 50);
        prepare(meter->CreateTargetElement(32000.0, 1.0), 51);
        ImplementElement* metered = meter->CreateMeteredElement(32000.0, 1.0);
        prepare(metered, 48);
        if (metered != nullptr)
            metered->TimeValue.SetValueWithUnitId(kTimeTag, "sec", 0.0);
        // Only meter 1 gets volume, area and time records. With two meters, both have rate
        // elements but TotalsList still gains three entries.
        if (i == 1)
            for (std::int32_t kind : {3, 0, 1})
                AddTotals(kind, 0, 0, static_cast<std::int32_t>(meter->MeterId));
    }
    ++ConfigStep;
}

// All meters here are liquid, so the representation asked for makes no difference.
std::string CAN_VRF::GetUnitDomainId(std::int32_t) const
{
    return UnitSystemName == "umsMetric" ? "l1ha-1" : "gal1ac-1";
}

bool CAN_VRF::SendType11Sequence(Type11Sequence_T sequence)
{
    if (!CAN_60_61_Implement::SendType11Sequence(sequence))
        return false;
    // Armed only after a successful send. The next four good structures are then passed over and
    // the fifth is the first one documented.
    TotalsSkipCount = TOTALS_SKIP;
    return true;
}

void CAN_VRF::HandleType11Structure(const Type11Sequence_T& sequence)
{
    if (sequence.GetCommand() != CAN_60_ID || !sequence.IsComplete())
        return;
    if (sequence.GetStructId() != CAN60_TYPE11_VRF_TOTALS) {
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - VRF - HandleType11Structure() - structure %u dropped",
                        sequence.GetStructId());
        return;
    }
    // A sum that does not hold would document wrong totals.
    if (!sequence.IsChecksumGood()) {
        DebugHistoryLog(ImplementInterfacesLog(),
                        "ERROR - VRF - HandleType11Structure() - totals structure without a good checksum, dropped");
        return;
    }
    // Counted after the checksum test, so a damaged structure does not use up one of the skips.
    if (TotalsSkipCount > 0) {
        --TotalsSkipCount;
        return;
    }
    const T11_ID0x01_VRFTotals_T totals(sequence);
    for (const auto& record : TotalsList) {
        if (record == nullptr)
            continue;
        double value = 0.0;
        const VariableNumber* unit = nullptr;
        // Picks the total and its unit by the record's kind. Volume comes in tenths: a raw 1234
        // becomes 123.4 l, while area and time are taken as they are.
        switch (record->Kind) {
        case 0: value = totals.GetUnsignedTotal(0); unit = &AreaTemplate; break;
        case 1: value = totals.GetUnsignedTotal(1); unit = &TimeTemplate; break;
        case 3: value = totals.GetUnsignedTotal(2) * 0.1; unit = &VolumeTemplate; break;
        default:
            DebugHistoryLog(ImplementInterfacesLog(), "ERROR - VRF - HandleType11Structure() - totals kind %d kept",
                            record->Kind);
            // Leaves the record's value and Flag untouched, and keeps the code below from using a
            // null unit.
            continue;
        }
        record->Value.SetValueLike(value, *unit);
        record->Flag = static_cast<std::int32_t>(TotalsStamp);
    }
}
