#include "CAN_Implements/CAN_KRC_Sprayer.hpp"

#include "CAN_Messages/CAN_61Type1_MachineInfo_T.hpp"
#include "CAN_Messages/CAN_61Type2_ImplementConfig_T.hpp"
#include "CAN_Messages/CAN_61Type3_ImplementWidth_T.hpp"
#include "CAN_Messages/CAN_61Type4_MeterConfig_T.hpp"
#include "CAN_Messages/CAN_61Type6_MeterConfigExt_T.hpp"
#include "CAN_Messages/CAN_KRC_SectionGeometry.hpp"
#include "CAN_Messages/T11_ID0x03_KRC_SectionCommand_T.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FDSRDataObjects/FDSRRepresentationTags.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TimerService/TimerService.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

#include <cstdlib>
#include <cstring>

namespace {

constexpr std::uint8_t kStepConfigured = 2;
constexpr std::uint32_t kSilenceMs = 6000;
// The controller keeps its prescriptions this much longer than the period.
constexpr std::int32_t kPeriodSlackMs = 25;
constexpr std::uint32_t kTimeTag = 15;
constexpr std::uint8_t kCapable = 1;
constexpr std::uint8_t kNotCapable = 2;
// The manager's section command record.
constexpr std::size_t kCountByte = 8;
constexpr std::size_t kFirstStateByte = 10;

} // namespace

const CAN_KRC_Sprayer::ModeConstants CAN_KRC_Sprayer::SPRAYER = {
    2, 3, 50, "ml1ha-1", "gal1ac-1", "l1ha-1", 50, 51, 49, 69, "l", 3,
};
const CAN_KRC_Sprayer::ModeConstants CAN_KRC_Sprayer::NH3_TOOL = {
    2, 2, 46, "g1ha-1", "lb1ac-1", "kg1ha-1", 46, 47, 45, 68, "kg", 2,
};
const CAN_KRC_Sprayer::ModeConstants CAN_KRC_Sprayer::PLANTER = {
    1, 1, 60, "seeds1ha-1", "seeds1ac-1", "seeds1ha-1", 60, 61, 59, 70, "seeds", 4,
};

CAN_KRC_Sprayer::CAN_KRC_Sprayer(std::int32_t mode, const ModeConstants& constants)
    : ModelNumber(mode), Constants(constants)
{
    ControllerAddress = CAN_ADDRESS_KRC;
    ImplementType = KRC_IMPLEMENT_TYPE;
    MachineType = KRC_MACHINE_TYPE;
    Model = mode;
    MachineModel = mode;
    PrescriptionInterval = RATE_UPDATE_PERIOD_MS;
    ImplementControlFrequency = KRC_CONTROL_FREQUENCY;
    VolumeTemplate.SetValueWithUnitId(static_cast<std::uint32_t>(constants.quantityRepresentation),
                                      constants.quantityUnit, 0.0);
    Parameters.meterKind = constants.meterKind;
    Parameters.meterLimit = constants.rateCode;
    Parameters.meterRepresentation = constants.meterRepresentation;
    Parameters.meterUnit = constants.meterUnit;
    Parameters.rateUnitNonMetric = constants.rateUnitNonMetric;
    Parameters.rateUnitMetric = constants.rateUnitMetric;
    Parameters.controlRepresentation = constants.controlRepresentation;
    Parameters.targetRepresentation = constants.targetRepresentation;
    Parameters.measuredRepresentation = constants.measuredRepresentation;
    Parameters.totalsType = constants.totalsType;
}

void CAN_KRC_Sprayer::Reset()
{
    CAN_Sprayer::Reset();
    ConfigStep = 0;
    RequestedStep = 0;
    WantedMeters = 0;
    ConfiguredMeters = 0;
    StopTimer();
}

void CAN_KRC_Sprayer::RestartConfiguration()
{
    Reset();
    MachineType = KRC_MACHINE_TYPE;
    Model = ModelNumber;
    PrescriptionInterval = RATE_UPDATE_PERIOD_MS;
    ImplementLogFrequency = 1;
    ImplementControlFrequency = KRC_CONTROL_FREQUENCY;
    TotalsCapable = false;
    JoinedWith = 0;
    PartialCoverage = 0;
}

void CAN_KRC_Sprayer::ProcessCurrentState()
{
    StopTimer();
    if (IsConfigured()) {
        ConfigStep = kStepConfigured;
        RequestedStep = kStepConfigured;
    }
    StartTimer(kSilenceMs);
    OnProcessCurrentState();
}

void CAN_KRC_Sprayer::OnTimer(std::uint32_t timerId)
{
    // Silence: the controller's messages configure the mode again.
    if (timerId == ImplementId)
        Reset();
}

bool CAN_KRC_Sprayer::IsConfigured() const
{
    return WantedMeters != 0 && (ConfiguredMeters & WantedMeters) == WantedMeters;
}

void CAN_KRC_Sprayer::ApplyPrescriptionRates(MBCRateDataObject* rateDataObject)
{
    const std::uint32_t now = TimerServiceGetTimestamp();
    if (std::abs(TimestampDiff(now, LastPrescriptionTime)) < RATE_UPDATE_PERIOD_MS - kPeriodSlackMs)
        return;
    CAN_60_61_Implement::ApplyPrescriptionRates(rateDataObject);
    LastPrescriptionTime = now;
}

std::string CAN_KRC_Sprayer::GetUnitDomainId(std::int32_t) const
{
    return UnitSystemName == "umsMetric" ? Constants.rateUnitMetric : Constants.rateUnitNonMetric;
}

CAN_Meter* CAN_KRC_Sprayer::FindMeterByNumber(std::uint8_t number) const
{
    for (const auto& meter : MeterList)
        if (meter != nullptr && meter->MeterNumber == number)
            return dynamic_cast<CAN_Meter*>(meter.get());
    return nullptr;
}

void CAN_KRC_Sprayer::HANDLER_CAN61Type1(const CAN_MessageBase& message)
{
    const CAN_61Type1_MachineInfo_T info(message);
    if (info.GetMachineType() != KRC_MACHINE_TYPE || info.GetModel() != ModelNumber)
        return;
    SwathCapable = (info.GetCapabilities() & 3) == 1;
    // These controllers keep no totals.
    TotalsCapable = false;
}

void CAN_KRC_Sprayer::HANDLER_CAN61Type2(const CAN_MessageBase& message)
{
    WantedMeters = CAN_61Type2_ImplementConfig_T(message).GetPairValue(static_cast<std::uint8_t>(ModelNumber));
}

void CAN_KRC_Sprayer::HANDLER_CAN61Type3(const CAN_MessageBase& message)
{
    if (Configured)
        return;
    const CAN_61Type3_ImplementWidth_T width(message);
    const char* unit = width.GetWidthUnitId();
    if (unit == nullptr) {
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - CAN_KRC_Sprayer - width unit %u dropped",
                        width.GetWidthUnit());
        return;
    }
    SecondWidth.SetValueWithUnitId(IMPLEMENT_REP_CAN_SECOND_WIDTH, unit, width.GetSecondWidth());
}

void CAN_KRC_Sprayer::HANDLER_CAN61Type4(const CAN_MessageBase& message)
{
    const std::uint8_t number = CAN_61Type4_MeterConfig_T(message).GetMeterNumber();
    if (number == 0 || number > HIGHEST_METER)
        return;
    const auto bit = static_cast<std::uint8_t>(1u << number);
    // A meter configuration that comes again builds no second meter.
    if ((WantedMeters & bit) == 0 || (ConfiguredMeters & bit) != 0)
        return;
    if (CreateKRCMeter(number) != nullptr)
        ConfiguredMeters = static_cast<std::uint8_t>(ConfiguredMeters | bit);
}

CAN_Meter* CAN_KRC_Sprayer::CreateKRCMeter(std::uint8_t meterNumber)
{
    if (Configured)
        return nullptr;
    CAN_Meter* meter = AddMeter(meterNumber, Constants.meterKind, BusType, Constants.meterRepresentation,
                                Constants.meterUnit, Constants.rateCode);
    if (meter == nullptr)
        return nullptr;
    PrepareElement(meter->CreateControlElement(Parameters.elementMaximum, Parameters.elementResolution),
                   Constants.controlRepresentation, Constants.meterUnit, *meter);
    PrepareElement(meter->CreateTargetElement(Parameters.elementMaximum, Parameters.elementResolution),
                   Constants.targetRepresentation, Constants.meterUnit, *meter);
    PrepareElement(meter->CreateMeasuredElement(Parameters.elementMaximum, Parameters.elementResolution),
                   Constants.measuredRepresentation, Constants.meterUnit, *meter);
    ImplementElement* presentation =
        meter->CreatePresentationElement(Parameters.elementMaximum, Parameters.elementResolution);
    PrepareElement(presentation, Constants.measuredRepresentation, Constants.meterUnit, *meter);
    if (presentation != nullptr)
        presentation->TimeValue.SetValueWithUnitId(kTimeTag, "sec", Parameters.presentationDelayMs * 0.001);
    return meter;
}

void CAN_KRC_Sprayer::HANDLER_CAN61Type6(const CAN_MessageBase& message)
{
    const CAN_61Type6_MeterConfigExt_T extension(message);
    const std::uint8_t number = extension.GetMeterNumber();
    const std::uint8_t capable = extension.GetMapControlCapable();
    // Both come from the bus: neither may stop the task.
    if (number == 0 || (capable != kCapable && capable != kNotCapable)) {
        DebugHistoryLog(ImplementInterfacesLog(),
                        "ERROR - CAN_KRC_Sprayer - meter configuration extension of meter %u, capability %u dropped",
                        number, capable);
        return;
    }
    CAN_Meter* meter = FindMeterByNumber(number);
    if (meter == nullptr)
        return;
    meter->MapControl = capable == kCapable ? IMPLEMENT_MAP_CONTROL_ABLE : IMPLEMENT_MAP_CONTROL_NOT_ABLE;
    DebugHistoryLog(ImplementInterfacesLog(), "CAN_KRC_Sprayer:: Meter Number = %d, Rx capability = %d\n", number,
                    capable);
}

void CAN_KRC_Sprayer::HandleType11Structure(const Type11Sequence_T& sequence)
{
    if (sequence.GetCommand() == CAN_61_ID && sequence.GetStructId() == CAN61_TYPE11_SECTION_CONFIG) {
        if (!Configured)
            OnSectionGeometry(CAN_KRC_SectionGeometry(sequence));
    } else if (sequence.GetCommand() == CAN_60_ID && sequence.GetStructId() == CAN_KRC_SectionStatus::STRUCTURE_ID) {
        OnSectionStatus(CAN_KRC_SectionStatus(sequence));
    }
}

void CAN_KRC_Sprayer::OnSectionGeometry(const CAN_KRC_SectionGeometry& geometry)
{
    CAN_Meter* meter = FindMeterByNumber(geometry.GetMeterNumber());
    if (meter == nullptr)
        return;
    const std::uint32_t present = geometry.GetPresentSectionCount();
    if (present < geometry.GetSectionCount())
        DebugHistoryLog(ImplementInterfacesLog(),
                        "ERROR - CAN_KRC_Sprayer - section layout of meter %u announces %u sections and holds %u",
                        geometry.GetMeterNumber(), geometry.GetSectionCount(), present);
    double sum = 0.0;
    for (std::uint32_t i = 0; i < present; ++i) {
        const std::uint16_t width = geometry.GetSectionWidth(i);
        meter->AddSection()->Width.SetValueWithUnitId(FDSR_REP_WORKING_WIDTH, "mm", width);
        sum += width;
    }
    // A width kept in "mm" is taken as it is: a conversion would round it to
    // its representation's resolution.
    double width = 0.0;
    const UnitOfMeasure* unit = ImplementWidth.GetSourceUnitOfMeasure();
    if (unit != nullptr && unit->GetDomainId() == "mm")
        width = ImplementWidth.GetSourceValue();
    else if (ImplementWidth.GetValueInUnit(&width, "mm") != SC_SUCCESS)
        width = -1.0;
    if (width >= 0.0)
        ImplementWidth.SetValueWithUnitId(IMPLEMENT_REP_IMPLEMENT_WIDTH, "mm", width + sum);
    if (!IsConfigured())
        return;
    std::vector<ImplementSection*> sections;
    for (const auto& m : MeterList)
        if (m != nullptr)
            for (const auto& section : m->Sections)
                sections.push_back(section.get());
    SetSectionOffsets(sections);
    ConfigurationComplete();
}

void CAN_KRC_Sprayer::OnSectionStatus(const CAN_KRC_SectionStatus& status)
{
    if (!status.IsValid()) {
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - CAN_KRC_Sprayer - section status of %u bytes dropped",
                        status.GetSequence().GetDataLength());
        return;
    }
    CAN_Meter* meter = FindMeterByNumber(status.GetMeterNumber());
    if (meter == nullptr)
        return;
    meter->MapControl = status.GetMeterState() == CAN_KRC_SectionStatus::METER_STATE_MAP_CONTROL
                            ? IMPLEMENT_MAP_CONTROL_ABLE
                            : IMPLEMENT_MAP_CONTROL_NOT_ABLE;
    const std::uint16_t bits = status.GetSectionBits();
    const bool master = status.GetMasterSwitch() != 0;
    for (std::size_t i = 0; i < meter->Sections.size() && i < CAN_KRC_SectionStatus::MASK_SECTIONS; ++i)
        meter->Sections[i]->Requested = master && ((bits >> i) & 1) != 0;
}

void CAN_KRC_Sprayer::HandleSectionCommand(const std::uint8_t* command)
{
    const ImplementMeter* meter = CommandedMeter(command);
    if (meter == nullptr)
        return;
    const std::uint8_t count = command[kCountByte];
    // The mask holds 16 sections: more are commanded as none.
    const std::uint8_t* states =
        count <= T11_ID0x03_KRC_SectionCommand_T::MASK_SECTIONS ? command + kFirstStateByte : nullptr;
    const T11_ID0x03_KRC_SectionCommand_T sections(ControllerAddress, static_cast<std::uint8_t>(meter->MeterNumber),
                                                   states, count);
    SendType11Sequence(sections.GetSequence());
}
