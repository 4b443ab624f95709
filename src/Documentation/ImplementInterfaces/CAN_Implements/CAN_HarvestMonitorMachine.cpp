#include "CAN_Implements/CAN_HarvestMonitorMachine.hpp"

#include "CAN_Implements/CAN_ImplementMessages.hpp"
#include "CAN_Implements/HarvestCropCodes.hpp"
#include "CAN_Messages/CAN_60Type137_RequestPeriodicMessages_T.hpp"
#include "CAN_Messages/CAN_60Type20_DisplayRate_T.hpp"
#include "CAN_Messages/CAN_60Type9_MassflowMoisture_T.hpp"
#include "CAN_Messages/CAN_60Type8_SpeedDistance_T.hpp"
#include "CAN_Messages/CAN_61Type10_HarvestingUnits_T.hpp"
#include "CAN_Messages/CAN_61Type129_RequestMachineInfo_T.hpp"
#include "CAN_Messages/CAN_61Type130_RequestImplementConfig_T.hpp"
#include "CAN_Messages/CAN_61Type132_RequestMeterConfig_T.hpp"
#include "CAN_Messages/CAN_61Type134_RequestMessages_T.hpp"
#include "CAN_Messages/CAN_61Type1_MachineInfo_T.hpp"
#include "CAN_Messages/CAN_61Type2_ImplementConfig_T.hpp"
#include "CAN_Messages/CAN_61Type4_MeterConfig_T.hpp"
#include "CAN_Messages/CAN_61Type8_SelectedCrop_T.hpp"
#include "CAN_Messages/CAN_61Type9_PossibleCrops_T.hpp"
#include "CAN_Messages/T11_ID0x01_HarvestCalibrationConfig_T.hpp"
#include "CAN_Messages/T11_ID0x03_HarvestSetup_T.hpp"
#include "CAN_Messages/T11_ID0x04_HarvestHeaderConfig_T.hpp"
#include "CAN_Messages/T11_ID0x08_HarvestMinMax_T.hpp"
#include "CAN_Messages/T11_ID0x09_HarvestDisableStatus_T.hpp"
#include "CAN_Messages/T11_ID0x0B_HarvestRecordingStatus_T.hpp"
#include "CSDR/CSDRIds.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FDSRDataObjects/FDSRRepresentationTags.hpp"
#include "IPC/IPCMessage.hpp"
#include "ImplementInterfaces/PossibleCropsMessage.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "RepresentationSystem/Representation.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// MT_POSSIBLE_CROPS of the implement interfaces task.

constexpr const char* kSource = "Documentation\\ImplementInterfaces\\CAN_Implements\\CAN_HarvestMonitorMachine";

// What each step of the configuration waits for; from step 8 on every frame
// of the controller is taken.
constexpr std::uint16_t kExpected[] = {0x4B01, 0x4B02, 0x4B04, 0x4B09, 0x4B0B,
                                       0x4B0A, 0x4B0B, 0x4B0B, 0xFFFF, 0xFFFF};

constexpr const char* kStepTexts[] = {
    "Complete:REQUEST_MACHINE_INFO\n",     "Complete:REQUEST_IMPLEMENT_CONFIG\n",
    "Complete:REQUEST_METER_CONFIG\n",     "Complete:REQUEST_POSSIBLE_CROPS\n",
    "Complete:SEND_SETUP_STATE\n",         "Complete:REQUEST_UNITS_STATE\n",
    "Complete:REQUEST_DISABLE_STATE\n",    "Complete:REQUEST_CALIBRATION_STATE\n",
    "Complete:REQUEST_PERIODIC_UPDATES\n",
};

// A crop setup sent before the operator chose one.
constexpr std::uint16_t kDefaultCropCode = 4;
constexpr std::uint16_t kDefaultCropWeight = 560;
constexpr std::uint8_t kDefaultMoisture = 150;

constexpr std::uint8_t kTargetMonitor = 1;
constexpr std::uint8_t kTargetAll = 254;
constexpr std::uint8_t kPeriod = 100;

// The controller's other ECUs whose frames the combine reads: (source, first
// payload byte).
struct OtherController {
    std::uint8_t source;
    std::uint8_t first;
};
constexpr OtherController kOtherControllers[] = {{246, 9}, {23, 102}, {234, 238}, {49, 34}, {243, 69}};

constexpr std::uint32_t kDelayTag = 15;
constexpr std::uint32_t kMoistureTag = 6;
constexpr std::uint32_t kYieldTag = 41;
constexpr std::uint32_t kYieldTenthsTag = 37;
constexpr std::uint32_t kBushelYieldTag = 43;
constexpr std::uint32_t kBushelYieldTenthsTag = 39;
constexpr std::uint32_t kBaleYieldTag = 35;
constexpr std::uint32_t kRowSpacingTag = 88;
constexpr std::uint32_t kSectionWidthTag = 26;
constexpr std::uint32_t kLateralOffsetTag = 24;
constexpr std::uint32_t kInlineOffsetTag = 23;
constexpr std::uint32_t kLateralCentre = 5029;
constexpr std::uint32_t kInlineNone = 5026;

// One meter of the harvest monitor and its elements' scaling.
struct MeterRow {
    std::int32_t number;
    std::int32_t kind;
    std::uint32_t representation;
    const char* unit;
    double maximum;
    double resolution;
    std::uint32_t elementTag;
    const char* elementUnit;
};

constexpr MeterRow kMoisture{1, 5, kMoistureTag, "prcnt", 2.5, 0.01, kMoistureTag, "prcnt"};
constexpr MeterRow kForageMeters[] = {
    {3, 6, 146, "mm", 3.0, 0.001, 146, "mm"},
    {4, 7, 145, "ml1t-1", 3.0, 0.001, 145, "ml1t-1"},
    {5, 8, 99, "l1hr-1", 3.0, 0.05, 99, "l1hr-1"},
};
constexpr std::int32_t kMassFlowKind = 4;
constexpr std::uint32_t kMassFlowTag = 36;
constexpr std::uint32_t kForageMassFlowTag = 195;
constexpr std::int32_t kFuelMeter = 5;

// The cut width change: the sender's BaseNumber copied in whole from byte 24
// (one address space), the side in word 20.
constexpr std::size_t kSideOffset = 20;
constexpr std::size_t kChangeOffset = 24;

// The selected crop record: display crop id, weight, moisture.
constexpr std::size_t kCropIdOffset = 20;
constexpr std::size_t kCropWeightOffset = 22;
constexpr std::size_t kCropMoistureOffset = 24;

struct RecordStateMessage {
    IPCMessageHeader Header;
    std::uint8_t Recording;
    std::uint8_t Padding[43];
};
static_assert(sizeof(RecordStateMessage) == 64 && offsetof(RecordStateMessage, Recording) == 20);

std::atomic<std::uint32_t> g_cropListCount{0};

void Log(const char* text)
{
    DebugHistoryLog(ImplementInterfacesLog(), text);
}

// The widths are kept in mm: read as they were set, not through a
// conversion that leaves 9143.99... of 9144.
double InMillimetres(const BaseNumber& number)
{
    if (!number.IsValid())
        return 0.0;
    if (number.GetSourceUnitOfMeasure()->GetDomainId() == "mm")
        return number.GetSourceValue();
    double mm = 0.0;
    return number.GetValueInUnit(&mm, "mm") == SC_SUCCESS ? mm : 0.0;
}

ImplementSection* FirstSection(const ImplementMeter* meter)
{
    return meter != nullptr && !meter->Sections.empty() ? meter->Sections.front().get() : nullptr;
}

} // namespace

HarvestCropList::HarvestCropList() : m_lockName("cropListLock_" + std::to_string(g_cropListCount++)) {}

std::vector<std::uint16_t> HarvestCropList::Codes()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return {m_codes.begin(), m_codes.end()};
}

CAN_HarvestMonitorMachine::CAN_HarvestMonitorMachine()
{
    CutWidth.SetValueWithUnitId(0.0, "mm");
    LeftReduction.SetValueWithUnitId(0.0, "mm");
    RightReduction.SetValueWithUnitId(0.0, "mm");
}

CAN_HarvestMonitorMachine::~CAN_HarvestMonitorMachine() = default;

bool CAN_HarvestMonitorMachine::RecordEnabled()
{
    return ImplementModelGetRecordingSourceState() != 0;
}

std::span<const std::uint16_t> CAN_HarvestMonitorMachine::GetExpectedMessageTable() const
{
    return kExpected;
}

std::string CAN_HarvestMonitorMachine::GetUnitDomainId(std::int32_t) const
{
    return "kg1ha-1";
}

double CAN_HarvestMonitorMachine::GetCutWidthMm() const { return InMillimetres(CutWidth); }
double CAN_HarvestMonitorMachine::GetLeftReductionMm() const { return InMillimetres(LeftReduction); }
double CAN_HarvestMonitorMachine::GetRightReductionMm() const { return InMillimetres(RightReduction); }

void CAN_HarvestMonitorMachine::RestartConfiguration()
{
    Reset();
    Working = false;
    RecordEnableCopy = false;
    RecordStateValue = NotRecording;
    HeaderType = NO_HEADER_TYPE;
    LoadNumber = 0;
    LeftReduction.SetValueWithUnitId(0.0, "mm");
    RightReduction.SetValueWithUnitId(0.0, "mm");
    CutWidth.SetValueWithUnitId(0.0, "mm");
    RowSpacingMm = 0;
    ImplementWidth.SetValueWithUnitId(IMPLEMENT_REP_IMPLEMENT_WIDTH, "mm", 0.0);
    ConfigStep = 0;
    RequestedStep = 0;
    ProcessCurrentState();
}

void CAN_HarvestMonitorMachine::Advance()
{
    // A forage harvester runs (step 9) before it is online: its answers then
    // move no step, or the step would leave the sequence.
    if (!Configured && ConfigStep < STEP_RUNNING)
        ++ConfigStep;
}

bool CAN_HarvestMonitorMachine::RequestMessage(std::uint8_t type)
{
    CAN_61Type134_RequestMessages_T request;
    request.SetDestinationAddress(ControllerAddress);
    request.SetTarget(0);
    request.AddRequest(type);
    return SendCANMessage(request);
}

bool CAN_HarvestMonitorMachine::RequestStructure(std::uint8_t id)
{
    CAN_61Type134_RequestMessages_T request;
    request.SetDestinationAddress(ControllerAddress);
    request.SetTarget(0);
    request.AddStructureRequest(id);
    return SendCANMessage(request);
}

bool CAN_HarvestMonitorMachine::PerformStep(std::uint8_t step)
{
    switch (step) {
    case 0: {
        CAN_61Type8_SelectedCrop_T crop;
        crop.SetDestinationAddress(ControllerAddress);
        CAN_61Type129_RequestMachineInfo_T request;
        request.SetDestinationAddress(ControllerAddress);
        return SendCANMessage(crop) && SendCANMessage(request);
    }
    case 1: {
        CAN_61Type130_RequestImplementConfig_T request;
        request.SetDestinationAddress(ControllerAddress);
        return SendCANMessage(request);
    }
    case 2: {
        CAN_61Type132_RequestMeterConfig_T request;
        request.SetDestinationAddress(ControllerAddress);
        request.SetMeterNumber(0);
        return SendCANMessage(request);
    }
    case 3:
        return RequestMessage(CAN_61_POSSIBLE_CROP);
    case 4: {
        T11_ID0x03_HarvestSetup_T setup(ControllerAddress);
        if (CropCode == 0) {
            setup.SetCropCode(IsForageHarvester() ? 0 : kDefaultCropCode);
            setup.SetCropWeight(kDefaultCropWeight);
            setup.SetMoisture(kDefaultMoisture);
        } else {
            setup.SetCropCode(CropCode);
            setup.SetCropWeight(CropWeight);
            setup.SetMoisture(CropMoisture);
        }
        return SendType11Sequence(setup.GetSequence());
    }
    case 5: {
        const T11_ID0x0A_HarvestAccumulation_T accumulation(ControllerAddress, AccumulationVersion);
        if (!SendType11Sequence(accumulation.GetSequence()))
            return false;
        const T11_ID0x08_HarvestMinMax_T minMax(ControllerAddress);
        if (!SendType11Sequence(minMax.GetSequence()))
            return false;
        // The limits count from 0 until the controller reports its own.
        OnMinMax(minMax);
        return RequestMessage(CAN_61_HARVEST_UNITS);
    }
    case 6: {
        T11_ID0x0B_HarvestRecordingStatus_T status(ControllerAddress);
        status.SetRecordEnable(false);
        return SendType11Sequence(status.GetSequence()) && RequestStructure(CAN61_TYPE11_HARVEST_MONITOR_DISABLE);
    }
    case 7:
        return RequestStructure(CAN61_TYPE11_HARVEST_MONITOR_MFCALCONFIG);
    case 8: {
        auto periodic = [this](std::uint8_t target, std::uint8_t item, bool structure) {
            CAN_60Type137_RequestPeriodicMessages_T request;
            request.SetDestinationAddress(ControllerAddress);
            request.SetTarget(target);
            if (structure)
                request.AddPeriodicStructureRequest(item, kPeriod);
            else
                request.AddPeriodicRequest(item, kPeriod);
            return SendCANMessage(request);
        };
        if (!(periodic(kTargetMonitor, CAN_60_SPEED_DISTANCE, false) &&
              periodic(kTargetMonitor, CAN_60_MASSFLOW_MOISTURE, false) &&
              periodic(kTargetMonitor, CAN60_TYPE11_HARVEST_MONITOR_ACCUMULATION, true) &&
              periodic(kTargetAll, CAN_60_DISPLAY_RATE, false)))
            return false;
        SetOnline();
        SendInitialSettings();
        ConfigStep = STEP_RUNNING;
        RequestedStep = STEP_RUNNING;
        return true;
    }
    default:
        return true;
    }
}

void CAN_HarvestMonitorMachine::ProcessCurrentState()
{
    if (RequestedStep == ConfigStep) {
        StopTimer();
        const std::uint8_t step = ConfigStep;
        if (step > STEP_RUNNING) {
            AssertionFailed("false", kSource, __LINE__);
        } else if (step < STEP_RUNNING) {
            if (PerformStep(step)) {
                // The last step leaves both counters at the running step.
                if (step != STEP_RUNNING - 1)
                    ++RequestedStep;
                Log(kStepTexts[step]);
            } else {
                DebugHistoryLog(ImplementInterfacesLog(), "HMM:ProcessCurrentState() - Error in state %d", step);
            }
        }
        StartTimer(STEP_TIMEOUT_MS);
    }
    OnProcessCurrentState();
}

void CAN_HarvestMonitorMachine::SetOnline()
{
    ConfigurationComplete();
}

void CAN_HarvestMonitorMachine::HandleCANMessage(CAN_MessageBase* message)
{
    if (message == nullptr)
        return;
    if (message->GetLength() > 0) {
        const std::uint8_t source = message->GetSourceAddress();
        const std::uint8_t first = message->GetByte(CAN_COMMAND);
        for (const OtherController& other : kOtherControllers) {
            if (other.source == source && other.first == first) {
                OnOtherControllerMessage(*message);
                return;
            }
        }
    }
    CAN_60_61_Implement::HandleCANMessage(message);
}

void CAN_HarvestMonitorMachine::HandleType11Structure(const Type11Sequence_T& sequence)
{
    if (!sequence.IsComplete())
        return;
    const std::uint8_t command = sequence.GetCommand();
    const std::uint8_t id = sequence.GetStructId();
    // Ids are per message set: the limits and the totals come in the 0x60
    // set, the rest in the 0x61 set.
    if (command == CAN_60_ID) {
        if (id == CAN60_TYPE11_HARVEST_MONITOR_MIN_MAX) {
            const T11_ID0x08_HarvestMinMax_T minMax(sequence);
            if (minMax.IsValid())
                OnMinMax(minMax);
        } else if (id == CAN60_TYPE11_HARVEST_MONITOR_ACCUMULATION) {
            const T11_ID0x0A_HarvestAccumulation_T accumulation(sequence);
            if (accumulation.IsValid())
                OnAccumulation(accumulation);
        }
        return;
    }
    switch (id) {
    case CAN61_TYPE11_HARVEST_MONITOR_MFCALCONFIG: {
        const T11_ID0x01_HarvestCalibrationConfig_T calibration(sequence);
        if (calibration.IsValid())
            OnCalibrationConfig(calibration);
        break;
    }
    case CAN61_TYPE11_HARVEST_MONITOR_HEADER_CONFIG: {
        const T11_ID0x04_HarvestHeaderConfig_T header(sequence);
        if (header.IsValid())
            OnHeaderConfig(header);
        break;
    }
    case CAN61_TYPE11_HARVEST_MONITOR_DISABLE: {
        const T11_ID0x09_HarvestDisableStatus_T status(sequence);
        if (status.IsValid())
            OnDisableStatus(status);
        break;
    }
    default:
        break;
    }
}

void CAN_HarvestMonitorMachine::OnSelectedCrop(const std::uint8_t* message)
{
    IPCMessageHeader header{};
    if (message != nullptr)
        std::memcpy(&header, message, sizeof header);
    if (message == nullptr || header.MessageLength <= kCropMoistureOffset)
        return;
    std::uint16_t cropId = 0;
    std::uint16_t weight = 0;
    std::memcpy(&cropId, message + kCropIdOffset, sizeof cropId);
    std::memcpy(&weight, message + kCropWeightOffset, sizeof weight);
    const std::uint8_t moisture = message[kCropMoistureOffset];
    if (cropId == 0)
        return;
    if (cropId >= HarvestCropCodes::DISPLAY_IDS)
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - OnSelectedCrop() - crop id %u beyond the crop table sent as 0",
                        cropId);
    const std::uint16_t code = HarvestCropCodes::DisplayToController(cropId);
    if (code == CropCode && weight == CropWeight && moisture == CropMoisture)
        return;
    DebugHistoryLog(ImplementInterfacesLog(), "Rcv crop config %d %d %d", cropId, weight, moisture);
    CropCode = code;
    CropWeight = weight;
    CropMoisture = moisture;
    if (!Configured)
        return;
    T11_ID0x03_HarvestSetup_T setup(ControllerAddress);
    setup.SetCropCode(CropCode);
    setup.SetCropWeight(CropWeight);
    setup.SetMoisture(CropMoisture);
    SendType11Sequence(setup.GetSequence());
}

void CAN_HarvestMonitorMachine::OnSetupDataChange(const std::uint8_t* message)
{
    if (message == nullptr || !Configured)
        return;
    IPCMessageHeader header;
    std::memcpy(&header, message, sizeof header);
    if (header.MessageType != MT_CUT_WIDTH_CHANGE || header.MessageLength < kChangeOffset + sizeof(BaseNumber))
        return;
    std::uint32_t side = 0;
    std::memcpy(&side, message + kSideOffset, sizeof side);
    // The number was copied in whole by its sender: it is read back through
    // a copy of its bytes, aligned as the object needs.
    alignas(BaseNumber) unsigned char bytes[sizeof(BaseNumber)];
    std::memcpy(bytes, message + kChangeOffset, sizeof bytes);
    const BaseNumber change(*std::launder(reinterpret_cast<const BaseNumber*>(bytes)));
    double changeMm = 0.0;
    if (!change.IsValid() || change.GetValueInUnit(&changeMm, "mm") != SC_SUCCESS) {
        Log("ERROR - OnSetupDataChange() - cut width change without a length dropped");
        return;
    }
    OnCutWidthChange(side, changeMm);
}

void CAN_HarvestMonitorMachine::HANDLER_CAN60Type8(const CAN_MessageBase& message)
{
    CAN_60_61_Implement::HANDLER_CAN60Type8(message);
    // The distance the speed covers in one second: (word / 256) km/h is
    // word × 1000 / 9216 cm in a second.
    const CAN_60Type8_SpeedDistance_T speed(message);
    Distance.SetValueLike(speed.GetSpeed() * (1000.0 / 9216.0), DistanceTemplate);
}

void CAN_HarvestMonitorMachine::HANDLER_CAN61Type1(const CAN_MessageBase& message)
{
    const CAN_61Type1_MachineInfo_T info(message);
    if (info.GetMachineType() == MachineType)
        Advance();
}

void CAN_HarvestMonitorMachine::HANDLER_CAN61Type9(const CAN_MessageBase& message)
{
    const CAN_61Type9_PossibleCrops_T crops(message);
    std::unique_lock<std::mutex> hold(CropList.Lock());
    if (Configured)
        return;
    const int count = crops.GetCropCount();
    const int position = crops.GetPosition();
    if (position <= 1)
        CropList.Clear();
    const bool last = count - position < 2;
    auto insert = [this](std::uint16_t controllerCode) {
        const std::optional<std::uint16_t> display = HarvestCropCodes::ControllerToDisplay(controllerCode);
        if (!display) {
            DebugHistoryLog(ImplementInterfacesLog(),
                            "ERROR - HANDLER_CAN61Type9 - crop code %u beyond the crop table dropped", controllerCode);
            return;
        }
        // The forage harvester's own id for the display's crop 48.
        constexpr std::uint16_t kSharedCrop = 48;
        constexpr std::uint16_t kForageCrop = 66;
        CropList.Insert(ImplementType == 10 && *display == kSharedCrop ? kForageCrop : *display);
    };
    insert(crops.GetFirstCrop());
    if (!(last && count % 2 == 1))
        insert(crops.GetSecondCrop());
    if (!last)
        return;
    const std::set<std::uint16_t>& held = CropList.Held();
    auto published = IPCMakeMessage<PossibleCropsMessage>(MT_POSSIBLE_CROPS);
    published.Count = static_cast<std::uint32_t>(std::min<std::size_t>(held.size(), PossibleCropsMessage::MAX_CODES));
    std::copy_n(held.begin(), published.Count, published.Codes);
    published.Header.MessageLength = PossibleCropsMessageLength(published.Count);
    hold.unlock();
    if (!PublishSimpleData(&published, published.Header.MessageLength, 0))
        Log("ERROR - HANDLER_CAN61Type9 - the possible crops were not published");
    Advance();
}

// --- the implement model -------------------------------------------------

void CAN_HarvestMonitorMachine::CreateMeters(std::uint8_t measuredDelay, std::uint8_t otherDelay)
{
    auto delay = [](ImplementElement* element, double seconds) {
        if (element != nullptr)
            element->TimeValue.SetValueWithUnitId(kDelayTag, "sec", seconds);
    };
    auto make = [&](const MeterRow& row, double seconds, bool presentation) {
        CAN_Meter* meter = AddMeter(row.number, row.kind, BusType, static_cast<std::int32_t>(row.representation),
                                    row.unit, 0);
        if (meter == nullptr)
            return;
        ImplementElement* measured = meter->CreateMeasuredElement(row.maximum, row.resolution);
        measured->Value.SetValueWithUnitId(row.elementTag, row.elementUnit, 0.0);
        delay(measured, seconds);
        if (presentation) {
            ImplementElement* shown = meter->CreatePresentationElement(row.maximum, row.resolution);
            shown->Value.SetValueWithUnitId(row.elementTag, row.elementUnit, 0.0);
            shown->AuxiliaryValue.SetValueWithUnitId(row.elementTag, row.elementUnit, 0.0);
            delay(shown, otherDelay);
        }
        meter->AddSection();
    };
    make(kMoisture, measuredDelay, true);

    const std::uint32_t massTag = IsForageHarvester() ? kForageMassFlowTag : kMassFlowTag;
    CAN_Meter* massFlow = AddMeter(2, kMassFlowKind, BusType, static_cast<std::int32_t>(massTag), "prcnt", 0);
    if (massFlow != nullptr) {
        ImplementElement* measured = massFlow->CreateMeasuredElement(3.0, 0.001);
        measured->Value.SetValueWithUnitId(massTag, "kg", 0.0);
        delay(measured, otherDelay);
        for (ImplementElement* element :
             {massFlow->CreatePresentationElement(3.0, 0.001), massFlow->CreateMeteredElement(3.0, 0.001)}) {
            element->Value.SetValueWithUnitId(kYieldTag, "kg1ha-1", 0.0);
            element->AuxiliaryValue.SetValueWithUnitId(kYieldTag, "kg1ha-1", 0.0);
            delay(element, otherDelay);
        }
        massFlow->MeteredElement->SetEnabled(false);
        massFlow->AddSection();
    }
    if (IsForageHarvester()) {
        for (const MeterRow& row : kForageMeters)
            make(row, row.number == kFuelMeter ? 0.0 : otherDelay, false);
    }
}

void CAN_HarvestMonitorMachine::HANDLER_CAN61Type2(const CAN_MessageBase& message)
{
    // Built once per configuration: a forage harvester waiting for its
    // totals would otherwise add a set of meters with every repetition.
    if (Configured || !MeterList.empty())
        return;
    const CAN_61Type2_ImplementConfig_T config(message);
    CreateMeters(config.GetByte(CAN_DATA_5), config.GetByte(CAN_DATA_6));
    const ImplementMeter* first = MeterList.empty() ? nullptr : MeterList.front().get();
    for (const HarvestTotalDescriptor& row : TotalsTable) {
        AddTotals(static_cast<std::int32_t>(row.totalType), static_cast<std::int32_t>(row.subType), 0,
                  first != nullptr ? static_cast<std::int32_t>(first->MeterId) : 0);
    }
    Advance();
}

void CAN_HarvestMonitorMachine::HANDLER_CAN61Type4(const CAN_MessageBase& message)
{
    const CAN_61Type4_MeterConfig_T config(message);
    if (!Configured) {
        Advance();
        return;
    }
    if (SetWidths(config.GetMeterWidth(), 0.0, 0.0))
        SetChangeCodeMinor(FDSR_MINOR_CHANGE_CODE_SECTION_WIDTH);
}

void CAN_HarvestMonitorMachine::MarkSectionWidthChange()
{
    if (Configured)
        SetChangeCodeMinor(FDSR_MINOR_CHANGE_CODE_SECTION_WIDTH);
    SendHeaderWidth(GetCutWidthMm());
}

bool CAN_HarvestMonitorMachine::SetFullWidth(double widthMm)
{
    if (Millimetres(ImplementWidth) == widthMm)
        return false;
    ImplementWidth.SetValueWithUnitId(IMPLEMENT_REP_IMPLEMENT_WIDTH, "mm", widthMm);
    CutWidth.SetValueWithUnitId(widthMm, "mm");
    LeftReduction.SetValueWithUnitId(0.0, "mm");
    RightReduction.SetValueWithUnitId(0.0, "mm");
    ApplyWidthsToSections();
    return true;
}

bool CAN_HarvestMonitorMachine::SetWidths(double cutWidthMm, double leftMm, double rightMm)
{
    if (GetCutWidthMm() == cutWidthMm)
        return false;
    CutWidth.SetValueWithUnitId(cutWidthMm, "mm");
    LeftReduction.SetValueWithUnitId(leftMm, "mm");
    RightReduction.SetValueWithUnitId(rightMm, "mm");
    ApplyWidthsToSections();
    return true;
}

bool CAN_HarvestMonitorMachine::ApplyWidthsToSections()
{
    ImplementSection* moisture = FirstSection(Meter(1));
    ImplementSection* massFlow = FirstSection(Meter(2));
    if (moisture == nullptr || massFlow == nullptr)
        return false;
    FDSROffsets offsets;
    offsets.LateralOffset.SetValueWithUnitId(kLateralOffsetTag, "mm",
                                             (GetLeftReductionMm() - GetRightReductionMm()) * 0.5);
    offsets.LateralOffsetType.SetValue(FDSR_DT_LATERAL_DIRECTION, kLateralCentre);
    offsets.InlineOffset.SetValueWithUnitId(kInlineOffsetTag, "mm", 0.0);
    offsets.InlineOffsetType.SetValue(FDSR_DT_INLINE_DIRECTION, kInlineNone);
    std::vector<ImplementSection*> sections{massFlow, moisture};
    if (IsForageHarvester()) {
        for (const MeterRow& row : kForageMeters) {
            if (ImplementSection* section = FirstSection(Meter(row.number)))
                sections.push_back(section);
        }
    }
    for (std::size_t i = 0; i < sections.size(); ++i) {
        // The forage harvester's further meters take the width, not the
        // offsets.
        if (i < 2)
            sections[i]->Offsets = offsets;
        sections[i]->Width.SetValueWithUnitId(kSectionWidthTag, "mm", GetCutWidthMm());
    }
    return true;
}

bool CAN_HarvestMonitorMachine::SendHeaderWidth(double widthMm)
{
    T11_ID0x04_HarvestHeaderConfig_T header(ControllerAddress);
    header.SetHeaderWidth(static_cast<std::uint16_t>(std::clamp(widthMm, 0.0, 65535.0)));
    return SendType11Sequence(header.GetSequence());
}

void CAN_HarvestMonitorMachine::ResetReductions()
{
    if (SetWidths(Millimetres(ImplementWidth), 0.0, 0.0))
        MarkSectionWidthChange();
}

void CAN_HarvestMonitorMachine::OnCutWidthChange(std::uint32_t side, double changeMm)
{
    const double cut = GetCutWidthMm() + changeMm;
    double left = GetLeftReductionMm();
    double right = GetRightReductionMm();
    (side == 0 ? left : right) -= changeMm;
    if (!(std::trunc(cut) > 0.0) || std::trunc(left) < 0.0 || std::trunc(right) < 0.0)
        return;
    if (SetWidths(cut, left, right))
        MarkSectionWidthChange();
}

void CAN_HarvestMonitorMachine::OnHeaderConfig(const T11_ID0x04_HarvestHeaderConfig_T& header)
{
    bool changed = false;
    const std::uint16_t width = header.GetHeaderWidth();
    if (CropCode != 0) {
        if (header.GetHeaderType() != HeaderType) {
            HeaderType = header.GetHeaderType();
            HeaderTypeByte = header.GetHeaderType();
            changed = true;
        }
        const auto implementWidth = static_cast<std::uint16_t>(Millimetres(ImplementWidth));
        const std::uint16_t spacing = header.GetRowSpacing();
        if (HeaderType <= 1 && (spacing != RowSpacingMm || width != implementWidth)) {
            RowSpacingMm = spacing;
            SecondWidth.SetValueWithUnitId(kRowSpacingTag, "mm", spacing);
            RowCount = spacing == 0 ? 0 : static_cast<std::uint16_t>(std::lround(double(width) / spacing));
            changed = true;
        }
    }
    if ((SetFullWidth(width) || changed) && Configured)
        SetChangeCodeMinor(FDSR_MINOR_CHANGE_CODE_SECTION_WIDTH);
    Advance();
}

void CAN_HarvestMonitorMachine::OnDisableStatus(const T11_ID0x09_HarvestDisableStatus_T&)
{
    Advance();
}

void CAN_HarvestMonitorMachine::OnCalibrationConfig(const T11_ID0x01_HarvestCalibrationConfig_T& calibration)
{
    const std::uint32_t value = calibration.GetCalibrationValue();
    if (Configured && value == CalibrationValue)
        return;
    CalibrationValue = value;
    if (ImplementMeter* massFlow = Meter(2); massFlow != nullptr && massFlow->MeasuredElement != nullptr)
        massFlow->MeasuredElement->FurtherValue.SetValueWithUnitId(148, "prcnt", value);
    if (Configured)
        SetChangeCodeMinor(FDSR_MINOR_CHANGE_CODE_HARVESTER_CAL_FACTOR);
    else
        Advance();
}

void CAN_HarvestMonitorMachine::HANDLER_CAN61Type10(const CAN_MessageBase& message)
{
    const CAN_61Type10_HarvestingUnits_T units(message);
    const std::uint8_t code = units.GetMassUnitCode();
    const char* mass = "kg";
    if (MachineType == COTTON_TYPE) {
        static constexpr const char* kCotton[] = {"bale", "lb", "kg", "cwt", "t", "ton"};
        if (code < std::size(kCotton))
            mass = kCotton[code];
    } else if (MachineType == FORAGE_HARVESTER_TYPE || MachineType == COMBINE_TYPE) {
        static constexpr const char* kGrain[] = {"bu", "kg", "kg", "cwt", "lb", "kg", "t", "ton"};
        if (code < std::size(kGrain))
            mass = kGrain[code];
    }
    const std::string unit = std::string(mass) + "1" + (units.GetAreaFlag() != 0 ? "ha" : "ac") + "-1";
    std::uint32_t tag = kYieldTag;
    if (std::strcmp(mass, "bale") == 0 && MachineType == COTTON_TYPE)
        tag = kBaleYieldTag;
    else if (std::strcmp(mass, "bu") == 0)
        tag = kBushelYieldTag;
    VariableNumber shown;
    if (shown.SetValueWithUnitId(tag, unit, 0.0) != SC_SUCCESS || !shown.IsValid())
        shown.SetValueWithUnitId(kYieldTag, "kg1ha-1", 0.0);
    if (ImplementMeter* massFlow = Meter(2); massFlow != nullptr && massFlow->MeteredElement != nullptr)
        massFlow->MeteredElement->AuxiliaryValue = shown;
    if (Configured)
        SetChangeCodeMinor(FDSR_MINOR_CHANGE_CODE_IMPLEMENT_UOFM);
    else
        Advance();
}

void CAN_HarvestMonitorMachine::HANDLER_CAN60Type20(const CAN_MessageBase& message)
{
    const CAN_60Type20_DisplayRate_T rate(message);
    const std::uint8_t kind = rate.GetValueKind();
    constexpr std::uint8_t kMoistureKind = 5;
    constexpr std::uint8_t kYieldKind = 6;
    constexpr std::uint8_t kYieldTenthsKind = 10;
    if (kind == kMoistureKind) {
        ImplementMeter* moisture = Meter(1);
        if (moisture == nullptr || moisture->PresentationElement == nullptr)
            return;
        VariableNumber value = moisture->PresentationElement->Value;
        if (!rate.GetVariableNumber(value))
            value = VariableNumber();
        moisture->PresentationElement->Value = value;
        return;
    }
    if (kind != kYieldKind && kind != kYieldTenthsKind)
        return;
    ImplementMeter* massFlow = Meter(2);
    if (massFlow == nullptr || massFlow->PresentationElement == nullptr)
        return;
    VariableNumber value;
    if (!rate.GetVariableNumber(value) || !value.IsValid() || value.GetRepresentation() == nullptr)
        return;
    const std::uint32_t tag = value.GetRepresentation()->GetDomainTag();
    if (tag != kYieldTag && tag != kBushelYieldTag)
        return;
    if (kind == kYieldTenthsKind) {
        VariableNumber tenths;
        if (tenths.SetValueWithUnit(tag == kYieldTag ? kYieldTenthsTag : kBushelYieldTenthsTag,
                                    value.GetSourceUnitOfMeasure(), value.GetSourceValue()) != SC_SUCCESS)
            return;
        value = tenths;
    }
    massFlow->PresentationElement->Value = value;
}

void CAN_HarvestMonitorMachine::OnAccumulation(const T11_ID0x0A_HarvestAccumulation_T& accumulation)
{
    const std::size_t rows = std::min<std::size_t>({AccumulatedRows, TotalsTable.size(), TotalsList.size()});
    for (std::size_t j = 0; j < rows; ++j) {
        const HarvestTotalDescriptor& row = TotalsTable[j];
        ImplementTotals& total = *TotalsList[j];
        total.Value.SetValueWithUnitId(row.representation, row.unit,
                                       accumulation.GetAccumulatedValue(row.totalType, row.subType));
        total.Flag = 1;
        total.LoadNumber = LoadNumber;
    }
    for (std::size_t j = rows; j < TotalsList.size(); ++j)
        TotalsList[j]->LoadNumber = LoadNumber;
    LastAccumulation = std::make_unique<T11_ID0x0A_HarvestAccumulation_T>(accumulation);
}

void CAN_HarvestMonitorMachine::OnMinMax(const T11_ID0x08_HarvestMinMax_T& minMax)
{
    const std::size_t rows = std::min(TotalsTable.size(), TotalsList.size());
    for (std::size_t j = AccumulatedRows; j < rows; ++j) {
        const HarvestTotalDescriptor& row = TotalsTable[j];
        ImplementTotals& total = *TotalsList[j];
        total.Value.SetValueWithUnitId(row.representation, row.unit, minMax.GetMinMaxValue(row.totalType));
        total.Flag = 1;
        total.LoadNumber = LoadNumber;
    }
}

// --- recording -----------------------------------------------------------

void CAN_HarvestMonitorMachine::OnRecordEnableChanged()
{
    SendRecordingStatus(RecordEnabled());
    UpdateRecordState();
}

bool CAN_HarvestMonitorMachine::SendRecordingStatus(bool enabled)
{
    T11_ID0x0B_HarvestRecordingStatus_T status(ControllerAddress);
    status.SetRecordEnable(enabled);
    return SendType11Sequence(status.GetSequence());
}

void CAN_HarvestMonitorMachine::UpdateRecordState()
{
    const bool e = RecordEnabled();
    const bool w = Working;
    switch (RecordStateValue) {
    case NotRecording:
        if (e)
            RecordStateValue = EnabledNotWorking;
        else if (w)
            RecordStateValue = WorkingNotEnabled;
        break;
    case EnabledNotWorking:
        if (!e) {
            RecordStateValue = NotRecording;
        } else if (w) {
            RecordStateValue = Recording;
            StartRecording();
        }
        break;
    case WorkingNotEnabled:
        if (e) {
            RecordStateValue = Recording;
            StartRecording();
        } else if (!w) {
            RecordStateValue = NotRecording;
        }
        break;
    case Recording:
        if (e && !w) {
            RecordStateValue = EnabledNotWorking;
            StopRecording();
        } else if (!e) {
            RecordStateValue = WorkingNotEnabled;
            StopRecording();
        }
        break;
    default:
        AssertionFailed("0", kSource, __LINE__);
        break;
    }
}

void CAN_HarvestMonitorMachine::SetSectionsRecording(bool on)
{
    auto set = [on](ImplementSection* section) {
        section->State.SetValue(FDSR_DT_WORK_STATE, on ? FDSR_MEMBER_WORKING : FDSR_MEMBER_NOT_WORKING);
    };
    ImplementMeter* massFlow = Meter(2);
    ImplementMeter* moisture = Meter(1);
    if (massFlow == nullptr || moisture == nullptr) {
        AssertionFailed("massflowMeter && moistureMeter", kSource, __LINE__);
        return;
    }
    ImplementSection* massFlowSection = FirstSection(massFlow);
    ImplementSection* moistureSection = FirstSection(moisture);
    if (massFlowSection == nullptr || moistureSection == nullptr) {
        AssertionFailed("massflowSection && moistureSection", kSource, __LINE__);
        return;
    }
    set(massFlowSection);
    set(moistureSection);
    if (!IsForageHarvester())
        return;
    static constexpr const char* kMeterChecks[] = {"cuttingLenthMeter", "inoculantsDosingMeter",
                                                   "fuelConsumptionMeter"};
    static constexpr const char* kSectionChecks[] = {"cuttingLengthSection", "inoculantsDosingSection",
                                                     "fuelConsumptionSection"};
    for (std::size_t i = 0; i < std::size(kForageMeters); ++i) {
        ImplementMeter* meter = Meter(kForageMeters[i].number);
        if (meter == nullptr) {
            AssertionFailed(kMeterChecks[i], kSource, __LINE__);
            continue;
        }
        if (ImplementSection* section = FirstSection(meter))
            set(section);
        else
            AssertionFailed(kSectionChecks[i], kSource, __LINE__);
    }
}

void CAN_HarvestMonitorMachine::SendStateToTasks(bool recording)
{
    auto message = IPCMakeMessage<RecordStateMessage>(MT_RECORD_STATE);
    message.Recording = recording ? 1 : 0;
    if (m_ui.SendMessage(&message, STATE_SEND_TIMEOUT_MS, 0) != SC_SUCCESS)
        Log("ERROR - SendRecordState() - the record state did not reach the user interface");
    message.Header.MessageType = MT_WORK_STATUS;
    if (m_performanceMonitor.SendMessage(&message, STATE_SEND_TIMEOUT_MS, 0) != SC_SUCCESS)
        Log("ERROR - SendRecordState() - the work state did not reach the performance monitor");
    if (m_guidance.SendMessage(&message, STATE_SEND_TIMEOUT_MS, 0) != SC_SUCCESS)
        Log("ERROR - SendRecordState() - the work state did not reach guidance");
}

void CAN_HarvestMonitorMachine::StartRecording()
{
    Log(">>>IN  CAN_HarvestMonitorMachine::StartRecording\r\n");
    SetSectionsRecording(true);
    SendStateToTasks(true);
    Log(">>>OUT  CAN_HarvestMonitorMachine::StartRecording\r\n");
}

void CAN_HarvestMonitorMachine::StopRecording()
{
    SetSectionsRecording(false);
    SendStateToTasks(false);
}

// --- shared by the variants ----------------------------------------------

void CAN_HarvestMonitorMachine::SetKeepingUnit(VariableNumber& target, double value, const char* what)
{
    VariableNumber number = target;
    if (number.SetValueInUnit(number.GetSourceUnitOfMeasure(), value) != SC_SUCCESS || !number.IsValid()) {
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - %s invalid variable number", what);
        return;
    }
    target = number;
}

double CAN_HarvestMonitorMachine::AreaOfOneSecond() const
{
    double distanceCm = 0.0;
    const double widthMm = GetCutWidthMm();
    if (!CutWidth.IsValid() || !Distance.IsValid() || Distance.GetValueInUnit(&distanceCm, "cm") != SC_SUCCESS)
        return 0.0;
    // mm × cm is 1e-5 m², a hectare 1e4 m².
    return widthMm * distanceCm * 1e-9;
}

void CAN_HarvestMonitorMachine::FollowRecordSwitch(bool working)
{
    const bool enabled = RecordEnabled();
    if (enabled != RecordEnableCopy) {
        RecordEnableCopy = enabled;
        SendRecordingStatus(enabled);
        UpdateRecordState();
    }
    Working = working;
    UpdateRecordState();
}

bool CAN_HarvestMonitorMachine::MassFlowOf(const CAN_MessageBase& message, double& massFlow)
{
    static constexpr double kDivisors[] = {1.0, 10.0, 100.0, 1000.0};
    const CAN_60Type9_MassflowMoisture_T flow(message);
    const std::uint8_t exponent = flow.GetMassUnitExponent();
    if (exponent >= std::size(kDivisors)) {
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - HANDLER_CAN60Type9 - mass unit exponent %u dropped",
                        exponent);
        return false;
    }
    massFlow = flow.GetMassFlow() / kDivisors[exponent];
    return true;
}

void CAN_HarvestMonitorMachine::SetDelayedYield(const CAN_MessageBase& message, double massFlow,
                                                DelayedAreaRing& ring)
{
    ImplementMeter* moisture = Meter(1);
    ImplementMeter* flow = Meter(2);
    if (moisture == nullptr || flow == nullptr || moisture->MeasuredElement == nullptr ||
        flow->MeasuredElement == nullptr || flow->MeteredElement == nullptr) {
        AssertionFailed("meter", kSource, __LINE__);
        return;
    }
    const CAN_60Type9_MassflowMoisture_T values(message);
    SetKeepingUnit(moisture->MeasuredElement->Value, values.GetMoisture() * 0.01, "HANDLER_CAN60Type9");
    SetKeepingUnit(flow->MeasuredElement->Value, massFlow, "HANDLER_CAN60Type9");
    const double area = ring.Delayed();
    flow->MeteredElement->Value.SetValueWithUnitId(kYieldTag, "kg1ha-1", area != 0.0 ? massFlow / area : 0.0);
    ring.Store(AreaOfOneSecond());
}

std::uint8_t CAN_HarvestMonitorMachine::LatencyOf(const CAN_MessageBase& message, bool reportLimits)
{
    const std::uint8_t latency = message.GetByte(CAN_DATA_5);
    if (latency > DelayedAreaRing::MAX_LATENCY) {
        if (reportLimits)
            DebugHistoryLog(ImplementInterfacesLog(),
                            "ERROR - HANDLER_CAN61Type2 - latency %u s limited to %u s", latency,
                            DelayedAreaRing::MAX_LATENCY);
        return DelayedAreaRing::MAX_LATENCY;
    }
    if (latency == 0 && reportLimits)
        Log("ERROR - HANDLER_CAN61Type2 - latency 0 s: each flow takes the previous area");
    return latency;
}

void DelayedAreaRing::Store(double areaHa)
{
    m_areas[m_index] = areaHa;
    if (m_latency != 0)
        m_index = static_cast<std::uint8_t>((m_index + 1) % m_latency);
}

void DelayedAreaRing::Clear()
{
    m_index = 0;
    m_latency = 0;
}
