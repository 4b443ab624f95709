/*
 * Drives a spreader rate controller on top of the sprayer's handlers, changing what differs for
 * meters that share one width. Machine information sets MeterCount; a section structure then
 * creates the meters, and later ones refresh widths, section states and map control or restart the
 * configuration when the section count changed. Display-rate frames feed the presentation element
 * and can change a meter's entry in the unit tables that GetUnitDomainId reads. Section commands
 * come per meter and collect in SectionCommandBuffer until the last meter's arrives.
 */
#include "CAN_Implements/CAN_Spreader.hpp"

#include "CAN_Messages/CAN_60Type136_RequestMessages_T.hpp"
#include "CAN_Messages/CAN_60Type20_DisplayRate_T.hpp"
#include "CAN_Messages/CAN_61Type134_RequestMessages_T.hpp"
#include "CAN_Messages/CAN_61Type1_MachineInfo_T.hpp"
#include "CAN_Messages/T11_ID0x01_SprayerStructuredData_T.hpp"
#include "CAN_Messages/T11_ID0x03_Sprayer_BSC_T.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FDSRDataObjects/FDSRConfigChangeCode.hpp"
#include "FDSRDataObjects/FDSRRepresentationTags.hpp"
#include "ImplementModel/ImplementModel.hpp"

#include <cstring>

namespace {

constexpr std::uint8_t kScopeAll = 254;
constexpr std::int32_t kControlTag = 46;
constexpr std::int32_t kTargetTag = 47;
constexpr std::int32_t kMeasuredTag = 45;
constexpr std::uint8_t kRateCode = 2;
constexpr const char* kRateUnit = "g1ha-1";
constexpr std::uint32_t kSectionWidthTag = 26;
constexpr std::uint32_t kInlineOffsetTag = 23;
constexpr std::uint32_t kLateralOffsetTag = 24;
constexpr std::uint32_t kLateralCentre = 5029;
constexpr std::uint32_t kInlineNone = 5026;
constexpr std::size_t kCountByte = 8;
constexpr std::size_t kFirstState = 10;

} // namespace

CAN_Spreader::CAN_Spreader()
{
    ImplementType = 4;
    ControllerAddress = CAN_ADDRESS_SPREADER;
    ImplementControlFrequency = 5;
    // Its totals of product are masses.
    VolumeTemplate.SetValueWithUnitId(68, "kg", 0.0);
}

void CAN_Spreader::RestartConfiguration()
{
    // While the count is 0, HandleSectionConfiguration ignores structures, so no meters are made
    // until new machine information has come.
    MeterCount = 0;
    CAN_Sprayer::RestartConfiguration();
}

// Meters count from 1, so meter 2 reads entry 1 of the table. A number outside 1 to 2 gets
// lb1ac-1, under metric units too. The argument is a meter number here, whereas CAN_ZKVR takes a
// representation key.
std::string CAN_Spreader::GetUnitDomainId(std::int32_t meterNumber) const
{
    if (meterNumber < 1 || meterNumber > MAX_SPREADER_METERS)
        return "lb1ac-1";
    const std::size_t at = static_cast<std::size_t>(meterNumber - 1);
    return UnitSystemName == "umsMetric" ? MetricUnits[at] : EnglishUnits[at];
}

void CAN_Spreader::HANDLER_CAN61Type1(const CAN_MessageBase& message)
{
    // Read before the base handler runs, so a change it makes to Configured does not count for
    // this frame.
    const bool configured = Configured;
    CAN_Sprayer::HANDLER_CAN61Type1(message);
    if (configured)
        return;
    const CAN_61Type1_MachineInfo_T info(message);
    MeterCount = info.GetMeterCount();
    // The unit tables hold two meters: more cannot be shown.
    if (MeterCount > MAX_SPREADER_METERS) {
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - SPREADER - HANDLER_CAN61Type1 - %u meters, 2 kept",
                        MeterCount);
        MeterCount = MAX_SPREADER_METERS;
    }
}

void CAN_Spreader::RequestRateMessages()
{
    CAN_60Type136_RequestMessages_T rates;
    rates.SetDestinationAddress(ControllerAddress);
    rates.SetTarget(kScopeAll);
    for (std::uint8_t type : {CAN_60_AVERAGE_ACTUAL_RATE, CAN_60_TARGET_RATE, CAN_60_DISPLAY_RATE, CAN_60_METER_MODE})
        rates.AddRequest(type);
    SendCANMessage(rates);
    CAN_61Type134_RequestMessages_T structure;
    structure.SetDestinationAddress(ControllerAddress);
    structure.SetTarget(1);
    structure.AddStructureRequest(CAN61_TYPE11_SECTION_CONFIG);
    SendCANMessage(structure);
}

void CAN_Spreader::HANDLER_CAN60Type20(const CAN_MessageBase& message)
{
    const CAN_60Type20_DisplayRate_T rate(message);
    const std::uint8_t number = rate.GetMeterNumber();
    // The list is checked as well, since a frame can name meter 2 while only one meter exists.
    // Number 0 has to go because the index is number - 1.
    if (number < 1 || number > MAX_SPREADER_METERS || number > MeterList.size())
        return;
    ImplementMeter& meter = *MeterList[number - 1U];
    if (meter.PresentationElement == nullptr)
        return;
    // Works on a copy, so a rate that cannot be read or is not valid leaves the element's value as
    // it was.
    VariableNumber value = meter.PresentationElement->Value;
    if (rate.GetVariableNumber(value) && value.IsValid()) {
        ShowInDisplayUnit(value, meter, "HANDLER_CAN60Type20");
        meter.PresentationElement->Value = value;
    }
    const std::size_t at = number - 1U;
    const char* english = EnglishUnits[at];
    const char* metric = MetricUnits[at];
    // A code touches one unit system and leaves the other alone: 19 on a fresh meter gives
    // ton1ac-1 in EnglishUnits and keeps kg1ha-1 in MetricUnits. An unlisted code ends here, with
    // the rate already stored.
    switch (rate.GetUnitCode()) {
    case 16: english = "lb1ac-1"; break;
    case 19: english = "ton1ac-1"; break;
    case 26: metric = "kg1ha-1"; break;
    case 27: metric = "t1ha-1"; break;
    default: return;
    }
    // Compares the text, not the pointers. A frame that repeats the current unit stops here and
    // raises no change code.
    if (std::strcmp(english, EnglishUnits[at]) == 0 && std::strcmp(metric, MetricUnits[at]) == 0)
        return;
    // Stored before the loop, so GetUnitDomainId already answers with the new unit while the
    // meter's values are shown again.
    EnglishUnits[at] = english;
    MetricUnits[at] = metric;
    for (ImplementElement* element : {meter.ControlElement.get(), meter.TargetElement.get(),
                                      meter.MeasuredElement.get(), meter.PresentationElement.get()})
        if (element != nullptr && element->Value.IsValid())
            ShowInDisplayUnit(element->Value, meter, "HANDLER_CAN60Type20");
    SetChangeCodeMinor(FDSR_MINOR_CHANGE_CODE_EQUIPMENT_STATUS);
}

void CAN_Spreader::HandleSectionConfiguration(const T11_ID0x01_SprayerStructuredData_T& structure)
{
    if (MeterCount == 0)
        return;
    // Cleared for each structure, so a change found in an earlier one does not cause a second
    // restart or rebuild.
    SectionCountChanged = false;
    SectionWidthsChanged = false;
    if (Configured)
        CheckSectionConfigurationChange(structure);
    StoreSectionConfiguration(structure);
    // A different section count is not patched into the existing meters: the whole configuration
    // starts over and the rest of this structure is left unused.
    if (Configured && SectionCountChanged) {
        RestartConfiguration();
        SetChangeCodeMinor(FDSR_MINOR_CHANGE_CODE_EQUIPMENT_STATUS);
        return;
    }
    if (!Configured || SectionWidthsChanged) {
        // Kept because the same call serves a first configuration and a width change, and only the
        // first may move ConfigStep on.
        const bool configuring = !Configured;
        CreateMetersAndSections(structure);
        if (configuring)
            ++ConfigStep;
    }
    if (SectionWidthsChanged)
        SetChangeCodeMinor(13);
    UpdateSectionStates(structure);
    ControlMode = structure.GetMode();
    // The mode that lets a map control the rate depends on the model: mode 4 gives ABLE on a newer
    // one and NOT_ABLE on an older one, where 5 is needed.
    const std::uint8_t ableMode = IsOlderModel() ? 5 : 4;
    for (const auto& meter : MeterList)
        if (meter != nullptr)
            meter->MapControl = ControlMode == ableMode ? IMPLEMENT_MAP_CONTROL_ABLE : IMPLEMENT_MAP_CONTROL_NOT_ABLE;
}

void CAN_Spreader::CreateMetersAndSections(const T11_ID0x01_SprayerStructuredData_T& structure)
{
    // Meters are added only while configuring. On a configured machine the call just writes new
    // widths and offsets into the sections that exist.
    if (!Configured) {
        for (std::uint8_t number = 1; number <= MeterCount; ++number) {
            CAN_Meter* meter =
                AddRateMeter(number, {kControlTag, kTargetTag, kMeasuredTag, kRateUnit, kRateCode, {2, 0, 1}});
            if (meter == nullptr)
                return;
            meter->AddSection();
        }
    }
    // Both meters spread over the whole width.
    const double width = structure.GetConfigurationWord(0);
    // The width is not split or summed: a word of 24000 makes the implement 24000 mm wide and each
    // meter's section 24000 mm too, centred with offset 0.
    ImplementWidth.SetValueWithUnitId(IMPLEMENT_REP_IMPLEMENT_WIDTH, "mm", width);
    for (const auto& meter : MeterList) {
        if (meter == nullptr || meter->Sections.empty())
            continue;
        ImplementSection& section = *meter->Sections.front();
        section.Width.SetValueWithUnitId(kSectionWidthTag, "mm", width);
        section.Offsets.LateralOffset.SetValueWithUnitId(kLateralOffsetTag, "mm", 0.0);
        section.Offsets.LateralOffsetType.SetValue(FDSR_DT_LATERAL_DIRECTION, kLateralCentre);
        section.Offsets.InlineOffset.SetValueWithUnitId(kInlineOffsetTag, "mm", 0.0);
        section.Offsets.InlineOffsetType.SetValue(FDSR_DT_INLINE_DIRECTION, kInlineNone);
    }
}

void CAN_Spreader::HandleSectionCommand(const std::uint8_t* command)
{
    if (command == nullptr || command[9] != 1)
        return;
    std::uint32_t meterId = 0;
    std::memcpy(&meterId, command + 4, sizeof meterId);
    const ImplementMeter* meter = FindMeterById(meterId);
    if (meter == nullptr || meter->MeterNumber < 1 || meter->MeterNumber > MAX_SPREADER_METERS)
        return;
    const std::size_t meters = MeterList.size();
    // Meter 1 writes byte 10 and meter 2 byte 11. With two meters, the command for meter 1 raises
    // the count to 1 and waits; the one for meter 2 raises it to 2 and sends both states. A single
    // meter sends at once.
    SectionCommandBuffer[kFirstState - 1 + static_cast<std::size_t>(meter->MeterNumber)] = command[kFirstState];
    if (SectionCommandBuffer[kCountByte] < meters)
        ++SectionCommandBuffer[kCountByte];
    // Both meters' states go in one structure once the last meter's came.
    if (static_cast<std::size_t>(meter->MeterNumber) != meters || SectionCommandBuffer[kCountByte] != meters)
        return;
    const std::uint8_t count = SectionCommandBuffer[kCountByte];
    T11_ID0x03_Sprayer_BSC_T sections(ControllerAddress, count);
    if (sections.SetSections(SectionCommandBuffer.data() + kFirstState, count))
        SendType11Sequence(sections.GetSequence());
    // Cleared even when the structure could not be built, so the next round counts from 0.
    SectionCommandBuffer[kCountByte] = 0;
}
