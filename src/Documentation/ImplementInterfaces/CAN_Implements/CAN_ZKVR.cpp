/*
 * Configures a controller with seed and fertilizer meters through the shared step sequence and
 * documents separate totals for each kind. The implement configuration creates the seed meters
 * first and then the fertilizer meters as granular ones; a meter configuration frame can
 * afterwards turn a fertilizer meter liquid. Totals arrive in one structure per kind, each with
 * its own skip count and stamp. The meter's Kind decides which structure fills which records, so
 * it has to stay the same when the product form changes.
 */
#include "CAN_Implements/CAN_ZKVR.hpp"

#include "CAN_Implements/CAN_StepConfiguration.hpp"
#include "CAN_Messages/CAN_60Type5_AverageActualRate_T.hpp"
#include "CAN_Messages/CAN_61Type2_ImplementConfig_T.hpp"
#include "CAN_Messages/CAN_61Type4_MeterConfig_T.hpp"
#include "CAN_Messages/T11_ID0x01_ZKVRTotals_T.hpp"
#include "DebugHistory/DebugHistKeepText.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "ImplementModel/ImplementModel.hpp"

#include <algorithm>

namespace {

constexpr std::int32_t kGranularKey = 46;
constexpr std::int32_t kLiquidKey = 50;
constexpr std::int32_t kSeedKey = 60;
constexpr std::uint8_t kLiquidCode = 3;
constexpr std::uint8_t kLiquidRateCode = 3;
constexpr std::uint32_t kTimeTag = 15;
constexpr std::uint8_t kScopeAll = 254;
constexpr std::uint8_t kTotalsVersion = 1;

// What AddRateMeter needs to build a meter of one kind. The third tag goes to the measured element
// of a seed meter or the metered element of a granular one, and totals lists the record kinds made
// for the first meter of the kind.
struct MeterKind {
    std::int32_t kind;
    std::uint8_t rateCode;
    std::int32_t representation;
    const char* unit;
    std::int32_t controlTag;
    std::int32_t targetTag;
    std::int32_t thirdTag;
    std::int32_t totals[3];
};
constexpr MeterKind kSeed = {CAN_ZKVR::SEED_METER_KIND, 1, kSeedKey, "seeds1ha-1", 60, 61, 59, {4, 0, 1}};
constexpr MeterKind kGranular = {CAN_ZKVR::FERTILIZER_METER_KIND, 2, kGranularKey, "g1ha-1", 46, 47, 44, {2, 0, 1}};

// Sets a rate to 0 in the controller's unit and chooses the unit it is shown in. A null element is
// skipped, an empty display leaves the target unit alone, and a unit that is refused is only
// logged.
void Prepare(ImplementElement* element, std::int32_t tag, const char* unit, const std::string& display)
{
    if (element == nullptr)
        return;
    element->Value.SetValueWithUnitId(static_cast<std::uint32_t>(tag), unit, 0.0);
    if (!display.empty() && element->Value.SetTargetUnitOfMeasureById(display) != 0)
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - ZKVR - a value cannot be shown in %s",
                        DebugHistoryKeepText(display));
}

} // namespace

CAN_ZKVR::CAN_ZKVR()
{
    ImplementType = 5;
    ControllerAddress = CAN_ADDRESS_ZKVR;
    MachineType = 255;
    Model = 0;
    ImplementLogFrequency = 1;
    // One template for each kind of total; HandleType11Structure copies the unit from here. Area
    // is in acres, unlike the square metres of CAN_VRF.
    CountTemplate.SetValueWithUnitId(70, "seeds", 0.0);
    MassTemplate.SetValueWithUnitId(68, "kg", 0.0);
    VolumeTemplate.SetValueWithUnitId(69, "l", 0.0);
    AreaTemplate.SetValueWithUnitId(67, "ac", 0.0);
    TimeTemplate.SetValueWithUnitId(72, "sec", 0.0);
}

std::span<const std::uint16_t> CAN_ZKVR::GetExpectedMessageTable() const
{
    return CAN_STEP_CONFIGURATION_TABLE;
}

void CAN_ZKVR::RestartConfiguration()
{
    Reset();
    ConfigStep = 0;
    RequestedStep = 0;
    // What a planter lent it goes with the link.
    SwathCapable = false;
    // Cleared before ProcessCurrentState, so the new configuration does not begin with marks from
    // the last one.
    RatesComplete = false;
    LinkedToMaster = false;
    ProcessCurrentState();
}

void CAN_ZKVR::ProcessCurrentState()
{
    CAN_StepConfigurationProcess(*this, "ZKVR", [this] { return SendAutoRequests(); });
}

bool CAN_ZKVR::SendAutoRequests()
{
    // Liquid meters count as well, because SwitchToLiquid leaves Kind at FERTILIZER_METER_KIND.
    const bool fertilizer = std::any_of(MeterList.begin(), MeterList.end(), [](const auto& meter) {
        return meter != nullptr && meter->Kind == FERTILIZER_METER_KIND;
    });
    // The start point of totals: what the controller counts from here.
    SendType11Sequence(T11_ID0x01_ZKVRTotals_T(ControllerAddress, CAN60_TYPE11_ZKVR_SEED_TOTALS, kTotalsVersion)
                           .GetSequence());
    if (fertilizer)
        SendType11Sequence(
            T11_ID0x01_ZKVRTotals_T(ControllerAddress, CAN60_TYPE11_ZKVR_FERTILIZER_TOTALS, kTotalsVersion)
                .GetSequence());
    const auto periodic = [this](std::uint8_t scope, std::initializer_list<std::uint8_t> types,
                                 std::uint8_t structure = 0) {
        return CAN_StepConfigurationRequestPeriodic(*this, scope, types, structure);
    };
    bool all = periodic(kScopeAll, {CAN_60_TARGET_RATE, CAN_60_AVERAGE_ACTUAL_RATE});
    all = periodic(kScopeAll, {CAN_60_METER_RATE, CAN_60_METER_MODE}) && all;
    all = periodic(0, {CAN_60_SPEED_DISTANCE}) && all;
    // Seed totals are asked for with scope 1 and fertilizer totals with scope 2. The fertilizer
    // request is sent only when everything before it went out; otherwise the step fails and the
    // next pass repeats the whole set.
    all = periodic(1, {}, CAN60_TYPE11_ZKVR_SEED_TOTALS) && all;
    if (all && fertilizer)
        all = periodic(2, {}, CAN60_TYPE11_ZKVR_FERTILIZER_TOTALS);
    return all;
}

void CAN_ZKVR::HANDLER_CAN60Type5(const CAN_MessageBase& message)
{
    CAN_60_61_Implement::HANDLER_CAN60Type5(message);
    // The frame of the highest-numbered meter marks the rates as complete: with five meters, the
    // one for meter 5. Frames for lower numbers leave the mark alone.
    if (CAN_60Type5_AverageActualRate_T(message).GetMeterNumber() == MeterList.size())
        RatesComplete = true;
}

void CAN_ZKVR::AddRateMeter(std::int32_t number, bool seed, bool firstOfKind)
{
    const MeterKind& kind = seed ? kSeed : kGranular;
    CAN_Meter* meter = AddMeter(number, kind.kind, BusType, kind.representation, kind.unit, kind.rateCode);
    if (meter == nullptr)
        return;
    const std::string display = GetUnitDomainId(kind.representation);
    Prepare(meter->CreateControlElement(32000.0, 1.0), kind.controlTag, kind.unit, display);
    Prepare(meter->CreateTargetElement(32000.0, 1.0), kind.targetTag, kind.unit, display);
    // The two kinds differ in the third element, and its TimeValue gets a unit in seconds either
    // way.
    ImplementElement* third =
        seed ? meter->CreateMeasuredElement(32000.0, 1.0) : meter->CreateMeteredElement(32000.0, 1.0);
    Prepare(third, kind.thirdTag, kind.unit, display);
    if (third != nullptr)
        third->TimeValue.SetValueWithUnitId(kTimeTag, "sec", 0.0);
    // One set of totals per kind, tied to that first meter's id, by which HandleType11Structure
    // later finds the kind.
    if (firstOfKind)
        for (std::int32_t totals : kind.totals)
            AddTotals(totals, 0, 0, static_cast<std::int32_t>(meter->MeterId));
}

void CAN_ZKVR::HANDLER_CAN61Type2(const CAN_MessageBase& message)
{
    if (Configured)
        return;
    const CAN_61Type2_ImplementConfig_T config(message);
    if (!config.IsValid()) {
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - ZKVR - HANDLER_CAN61Type2 - %u fertilizer meters, dropped",
                        config.GetSecondMeterCount());
        return;
    }
    const std::uint8_t seeds = config.GetFirstMeterCount();
    const std::uint8_t fertilizers = config.GetSecondMeterCount();
    SeedMeterCount = seeds;
    // Meter numbers run on across both kinds. Four seed and two fertilizer meters give seed meters
    // 1 to 4 and granular meters 5 and 6, with totals on 1 and 5. Without seed meters, c == 0
    // meets both tests and meter 1 carries the fertilizer totals.
    for (std::uint8_t c = 0; c < seeds + fertilizers; ++c)
        AddRateMeter(c + 1, c < seeds, c == 0 || c == seeds);
    ++ConfigStep;
}

void CAN_ZKVR::HANDLER_CAN61Type4(const CAN_MessageBase& message)
{
    CAN_60_61_Implement::HANDLER_CAN61Type4(message);
    const CAN_61Type4_MeterConfig_T config(message);
    const std::uint8_t number = config.GetMeterNumber();
    // Number 0 would index before the start of the list, and a number above its size names a meter
    // that was not created.
    if (number == 0 || number > MeterList.size())
        return;
    auto* meter = dynamic_cast<CAN_Meter*>(MeterList[number - 1U].get());
    // Only the low four bits hold the code, so a byte of 0x23 counts as liquid just like 0x03.
    // Seed meters are left alone whatever the code says.
    if (meter != nullptr && meter->Kind == FERTILIZER_METER_KIND &&
        (message.GetByte(CAN_DATA_3) & 0x0F) == kLiquidCode)
        SwitchToLiquid(*meter);
}

void CAN_ZKVR::SwitchToLiquid(CAN_Meter& meter)
{
    // Checked before anything is changed, so a meter without the element stays granular throughout
    // and is not left half switched.
    if (meter.MeteredElement == nullptr) {
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - ZKVR - HANDLER_CAN61Type4 - meter %d has no metered element",
                        meter.MeterNumber);
        return;
    }
    constexpr const char* unit = "ml1ha-1";
    meter.Representation = kLiquidKey;
    meter.UnitDomainId = unit;
    meter.RateCode = kLiquidRateCode;
    const std::string display = GetUnitDomainId(kLiquidKey);
    // Gives the existing elements the liquid tags and units and sets their values back to 0.
    // Elements that do not exist are skipped by Prepare.
    Prepare(meter.ControlElement.get(), 50, unit, display);
    Prepare(meter.TargetElement.get(), 51, unit, display);
    Prepare(meter.MeteredElement.get(), 48, unit, display);
    for (const auto& totals : TotalsList) {
        // AddRateMeter creates a single mass record, for the first fertilizer meter, so the search
        // ends at the first match. As kind 3 the record takes the same raw total as litres: 250 is
        // then 25.0 l instead of 25.0 kg.
        if (totals != nullptr && totals->Kind == 2) {
            totals->Kind = 3;
            break;
        }
    }
}

// Takes a representation key, not a meter number. The key decides the product form, which is why
// SwitchToLiquid asks again with the liquid key.
std::string CAN_ZKVR::GetUnitDomainId(std::int32_t representation) const
{
    const bool metric = UnitSystemName == "umsMetric";
    switch (representation) {
    case kGranularKey: return metric ? "kg1ha-1" : "lb1ac-1";
    case kLiquidKey: return metric ? "l1ha-1" : "gal1ac-1";
    case kSeedKey: return metric ? "seeds1ha-1" : "seeds1ac-1";
    default:
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - ZKVR - GetUnitDomainId() - unknown unit key %d",
                        representation);
        return "";
    }
}

bool CAN_ZKVR::SendType11Sequence(Type11Sequence_T sequence)
{
    const std::uint8_t id = sequence.GetStructId();
    if (!CAN_60_61_Implement::SendType11Sequence(sequence))
        return false;
    // Each start point arms the skip count of its own structure, and only once it was sent, so a
    // new start point for fertilizer does not hold back seed totals.
    if (id == CAN60_TYPE11_ZKVR_SEED_TOTALS)
        SeedTotalsSkipCount = TOTALS_SKIP;
    else if (id == CAN60_TYPE11_ZKVR_FERTILIZER_TOTALS)
        FertilizerTotalsSkipCount = TOTALS_SKIP;
    else
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - ZKVR - SendType11Sequence() - structure %u has no totals",
                        id);
    return true;
}

void CAN_ZKVR::HandleType11Structure(const Type11Sequence_T& sequence)
{
    if (sequence.GetCommand() != CAN_60_ID || !sequence.IsComplete())
        return;
    const std::uint8_t id = sequence.GetStructId();
    if (id != CAN60_TYPE11_ZKVR_SEED_TOTALS && id != CAN60_TYPE11_ZKVR_FERTILIZER_TOTALS) {
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - ZKVR - HandleType11Structure() - structure %u dropped", id);
        return;
    }
    // A sum that does not hold would document wrong totals.
    if (!sequence.IsChecksumGood()) {
        DebugHistoryLog(ImplementInterfacesLog(),
                        "ERROR - ZKVR - HandleType11Structure() - totals structure without a good checksum, dropped");
        return;
    }
    const bool seed = id == CAN60_TYPE11_ZKVR_SEED_TOTALS;
    // A reference, so the countdown below changes the member itself. After a start point, four
    // good structures of that kind are dropped and the fifth is used.
    std::uint32_t& skip = seed ? SeedTotalsSkipCount : FertilizerTotalsSkipCount;
    if (skip > 0) {
        --skip;
        return;
    }
    const std::int32_t meterKind = seed ? SEED_METER_KIND : FERTILIZER_METER_KIND;
    const std::uint32_t stamp = seed ? SeedTotalsStamp : FertilizerTotalsStamp;
    const T11_ID0x01_ZKVRTotals_T totals(sequence);
    for (const auto& record : TotalsList) {
        if (record == nullptr)
            continue;
        const ImplementMeter* meter = FindMeterById(static_cast<std::uint32_t>(record->MeterId));
        // TotalsList holds records of both kinds, and area and time occur in each. Going by the
        // meter's kind keeps a fertilizer structure from overwriting the seed area. A record whose
        // meter cannot be found is left as it is.
        if (meter == nullptr || meter->Kind != meterKind)
            continue;
        double value = 0.0;
        const VariableNumber* unit = nullptr;
        // The third total serves mass, volume and seed count, told apart by the record's kind.
        // Area, mass and volume come in tenths, so a raw area of 125 becomes 12.5 ac; time and
        // seeds are whole numbers.
        switch (record->Kind) {
        case 0: value = totals.GetUnsignedTotal(0) * 0.1; unit = &AreaTemplate; break;
        case 1: value = totals.GetUnsignedTotal(1); unit = &TimeTemplate; break;
        case 2: value = totals.GetUnsignedTotal(2) * 0.1; unit = &MassTemplate; break;
        case 3: value = totals.GetUnsignedTotal(2) * 0.1; unit = &VolumeTemplate; break;
        case 4: value = totals.GetUnsignedTotal(2); unit = &CountTemplate; break;
        default:
            DebugHistoryLog(ImplementInterfacesLog(), "ERROR - ZKVR - HandleType11Structure() - totals kind %d kept",
                            record->Kind);
            continue;
        }
        record->Value.SetValueLike(value, *unit);
        // The stamp is the one for the structure's own kind, taken before the loop, so all records
        // it updates carry the same value.
        record->Flag = static_cast<std::int32_t>(stamp);
    }
}
