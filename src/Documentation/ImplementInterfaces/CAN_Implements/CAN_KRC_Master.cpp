#include "CAN_Implements/CAN_KRC_Master.hpp"

#include "CAN_Implements/CAN_KRC_NH3_Tool.hpp"
#include "CAN_Implements/CAN_KRC_Planter.hpp"
#include "CAN_Implements/CAN_ZKVR.hpp"
#include "CAN_Messages/CAN_60Type136_RequestMessages_T.hpp"
#include "CAN_Messages/CAN_60Type137_RequestPeriodicMessages_T.hpp"
#include "CAN_Messages/CAN_61Type129_RequestMachineInfo_T.hpp"
#include "CAN_Messages/CAN_61Type134_RequestMessages_T.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FDSRDataObjects/FDSRRepresentationTags.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "ImplementModel/IImplementManager.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "OSWrapper/Assert.hpp"
#include "TimerService/TimerService.hpp"

#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kSource = "Documentation\\ImplementInterfaces\\CAN_Implements\\CAN_KRC_Master";
constexpr std::uint8_t kPeriod = 100;
// The controller's structure of the rates of every meter.
constexpr std::uint8_t kRateStructure = 2;
constexpr double kEpsilon = 1e-6;
// A planter section still fits a seed meter while it overlaps the meter's
// width by less than this share of its own width.
constexpr double kFitShare = 0.05;
constexpr double kEstimateSpeedMph = 2.0;
constexpr std::uint32_t kSeedRateTag = 59;
constexpr const char* kSeedRateUnit = "seeds1ha-1";

double Value(const ImplementElement* element)
{
    return element != nullptr ? element->Value.GetSourceValue() : 0.0;
}

void SetSeedRate(ImplementElement& element, double rate)
{
    element.Value.SetValueWithUnitId(kSeedRateTag, kSeedRateUnit, rate);
}

void CopyElement(const ImplementElement& from, ImplementElement& to)
{
    to.ElementId = from.ElementId;
    to.Value = from.Value;
    to.TimeValue = from.TimeValue;
    to.AuxiliaryValue = from.AuxiliaryValue;
    to.FurtherValue = from.FurtherValue;
    to.Maximum = from.Maximum;
    to.Resolution = from.Resolution;
    to.Enabled = from.Enabled;
    to.Counter = from.Counter;
    to.LastWriteTime = from.LastWriteTime;
}

void CopySection(const ImplementSection& from, ImplementSection& to)
{
    to.SectionId = from.SectionId;
    to.Width = from.Width;
    to.Offsets = from.Offsets;
    to.State = from.State;
    CopyElement(from.Element, to.Element);
    to.OnWait = from.OnWait;
    to.OffWait = from.OffWait;
    to.Requested = from.Requested;
    to.Enabled = from.Enabled;
}

const ImplementSection* SectionById(const ImplementMeter& meter, std::uint32_t id)
{
    for (const auto& section : meter.Sections)
        if (section != nullptr && section->SectionId == id)
            return section.get();
    return nullptr;
}

} // namespace

CAN_KRC_Master::CAN_KRC_Master() : PollTimerId(FDSRGetNextUniqueID())
{
    for (std::size_t i = 0; i < 3; ++i)
        Models[i] = std::make_unique<CAN_KRC_Sprayer>(static_cast<std::int32_t>(i));
    Models[3] = std::make_unique<CAN_KRC_NH3_Tool>();
    Models[4] = std::make_unique<CAN_KRC_Planter>();
    ControllerAddress = CAN_ADDRESS_KRC;
    ImplementType = 0;
    StartTimer(SILENCE_MS);
    PollTimer.SetOwnerQueue(ImplementModelGetTaskQueue());
    PollTimer.Start(TIMER_PERIODIC, POLL_PERIOD_MS, PollTimerId);
}

CAN_KRC_Master::~CAN_KRC_Master()
{
    PollTimer.Stop();
    StopTimer();
    for (auto& model : Models) {
        model->StopTimer();
        if (Manager != nullptr && Manager->IsImplementPresent(model.get()))
            Manager->RemoveImplement(model.get());
        model.reset();
    }
}

void CAN_KRC_Master::ApplyPrescriptionRates(MBCRateDataObject*)
{
    const std::uint32_t now = TimerServiceGetTimestamp();
    if (std::abs(TimestampDiff(now, LastRateRequestTime)) > RATE_REQUEST_GAP_MS && IsConfiguredMaster()) {
        RequestRates();
        LastRateRequestTime = now;
    }
}

void CAN_KRC_Master::HandleCANMessage(CAN_MessageBase* message)
{
    if (message == nullptr || message->GetLength() < 2 || message->GetSourceAddress() != ControllerAddress)
        return;
    if (message->GetByte(CAN_COMMAND) == CAN_61_ID && message->GetByte(CAN_TYPE) == CAN_61_MACHINE_INFO)
        HandleMachineInfo(*message);
    ProcessCurrentState();
}

void CAN_KRC_Master::HandleMachineInfo(const CAN_MessageBase& frame)
{
    if (Manager == nullptr || frame.GetByte(CAN_DATA_2) != CAN_KRC_Sprayer::KRC_MACHINE_TYPE)
        return;
    const std::uint8_t model = frame.GetByte(CAN_DATA_3);
    for (std::size_t i = 0; i < MODEL_COUNT; ++i) {
        CAN_KRC_Sprayer* object = Models[i].get();
        if (i == model) {
            if (!Manager->IsImplementPresent(object)) {
                Manager->AddImplement(object);
                DebugHistoryLog(ImplementInterfacesLog(), " KRC_Master - Add model %d\n", static_cast<int>(i));
            }
            object->RestartConfiguration();
            CAN_MessageBase copy(frame);
            object->HandleCANMessage(&copy);
        } else if (Manager->IsImplementPresent(object)) {
            object->Reset();
            Manager->CheckForImplementStatusChange(false);
            Manager->RemoveImplement(object);
            DebugHistoryLog(ImplementInterfacesLog(), " KRC_Master - remove model %d\n", static_cast<int>(i));
        }
    }
    ConfigStep = 1;
    ProcessCurrentState();
}

void CAN_KRC_Master::OnTimer(std::uint32_t timerId)
{
    if (timerId == PollTimerId) {
        if (ConfigStep == 0)
            SendMachineInfoRequest();
        return;
    }
    if (timerId != ImplementId)
        return;
    if (IsConfiguredMaster()) {
        OnCommunicationTimeout(timerId, BusType);
        SetImplementStatus(IMPLEMENT_STATUS_COMMUNICATION_LOST);
    }
    RestartConfiguration();
}

bool CAN_KRC_Master::AreModelsReady() const
{
    if (Manager == nullptr)
        return false;
    for (ImplementBase* implement : Manager->GetImplementList()) {
        const auto* model = dynamic_cast<const CAN_KRC_Sprayer*>(implement);
        if (model != nullptr && model->MachineType == CAN_KRC_Sprayer::KRC_MACHINE_TYPE && !model->IsReady())
            return false;
    }
    return true;
}

void CAN_KRC_Master::ProcessCurrentState()
{
    if (ConfigStep == 1 && RequestedStep == 2 && AreModelsReady())
        ConfigStep = 2;
    if (RequestedStep == ConfigStep) {
        StopTimer();
        switch (ConfigStep) {
        case 0:
            ++RequestedStep;
            break;
        case 1: {
            CAN_61Type134_RequestMessages_T all;
            all.SetDestinationAddress(ControllerAddress);
            all.SetTarget(CAN_REQUEST_ALL);
            all.AddRequest(CAN_REQUEST_ALL);
            if (SendCANMessage(all))
                ++RequestedStep;
            else
                DebugHistoryLog(ImplementInterfacesLog(), "ERROR - CAN_KRC_Master - ProcessCurrentState() - Error "
                                                          "sending message in CAN_61_REQUEST_ALL_MESSAGES");
            break;
        }
        case 2: {
            const auto periodic = [this](std::uint8_t type) {
                CAN_60Type137_RequestPeriodicMessages_T request;
                request.SetDestinationAddress(ControllerAddress);
                request.SetTarget(CAN_REQUEST_ALL);
                request.AddPeriodicRequest(type, kPeriod);
                return SendCANMessage(request);
            };
            const bool rates = periodic(CAN_60_DISPLAY_RATE);
            const bool modes = periodic(CAN_60_METER_MODE);
            if (rates && modes) {
                ConfigurationComplete();
                ConfigStep = RequestedStep + 1;
                RequestedStep = ConfigStep;
            } else {
                DebugHistoryLog(ImplementInterfacesLog(),
                                "ERROR - KRC - ProcessCurrentState() - Error sending message in CAN_60_DISPLAY_RATE");
            }
            break;
        }
        case STEP_CONFIGURED:
            break;
        default:
            AssertionFailed("false", kSource, __LINE__);
            break;
        }
        StartTimer(SILENCE_MS);
    }
    OnProcessCurrentState();
}

void CAN_KRC_Master::RestartConfiguration()
{
    Reset();
    ConfigStep = 0;
    RequestedStep = 0;
    for (auto& model : Models)
        model->RestartConfiguration();
    ProcessCurrentState();
}

void CAN_KRC_Master::SendMachineInfoRequest()
{
    CAN_61Type129_RequestMachineInfo_T request;
    request.SetDestinationAddress(ControllerAddress);
    if (!SendCANMessage(request))
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - CAN_KRC_Master - SendMachineInfoRequest() - Error sending "
                                                  "machine info request message.\n");
}

void CAN_KRC_Master::RequestRates()
{
    CAN_60Type136_RequestMessages_T request;
    request.SetDestinationAddress(ControllerAddress);
    request.SetTarget(CAN_REQUEST_ALL);
    request.AddRequest(CAN_60_AVERAGE_ACTUAL_RATE);
    request.AddRequest(CAN_60_TARGET_RATE);
    request.AddStructureRequest(kRateStructure);
    SendCANMessage(request);
}

void CAN_KRC_Master::FindPartners()
{
    if (Manager == nullptr || (SeedingPartner != nullptr && PlanterPartner != nullptr))
        return;
    for (ImplementBase* implement : Manager->GetImplementList()) {
        if (implement == nullptr)
            continue;
        if (implement->ImplementType == SEEDING_IMPLEMENT_TYPE) {
            if (auto* seeding = dynamic_cast<CAN_ZKVR*>(implement))
                SeedingPartner = seeding;
        } else if (implement->ImplementType == CAN_KRC_Sprayer::KRC_IMPLEMENT_TYPE &&
                   Manager->GetEquipmentModelCode(*implement) == PLANTER_MODEL_CODE) {
            if (auto* planter = dynamic_cast<CAN_KRC_Planter*>(implement))
                PlanterPartner = planter;
        }
    }
}

void CAN_KRC_Master::MergeConfiguration()
{
    FindPartners();
    CAN_ZKVR* seeding = SeedingPartner;
    CAN_KRC_Planter* planter = PlanterPartner;
    const bool joinable = seeding != nullptr && planter != nullptr && seeding->Configured && !seeding->SwathCapable &&
                          planter->Configured && planter->SwathCapable && !planter->GetMeterList().empty();
    if (!joinable) {
        if (seeding != nullptr && planter != nullptr &&
            (seeding->IsLinkedToMaster() || planter->IsJoinedWithSeedingController())) {
            RestartConfiguration();
            seeding->RestartConfiguration();
        }
        return;
    }
    const ImplementMeter& planterMeter = *planter->GetMeterList().front();
    const std::size_t planterSections = planterMeter.Sections.size();
    std::size_t next = 0;
    std::size_t ownSections = 0;
    for (const auto& meter : seeding->GetMeterList()) {
        if (meter == nullptr || meter->MeterNumber > seeding->GetSeedMeterCount())
            continue;
        double seedWidth = 0.0;
        for (const auto& section : meter->Sections)
            seedWidth += Millimetres(section->Width);
        ownSections += meter->Sections.size();
        meter->Sections.clear();
        double taken = 0.0;
        while (next < planterSections) {
            const ImplementSection& lent = *planterMeter.Sections[next];
            const double width = Millimetres(lent.Width);
            if (!(taken + width < seedWidth + kFitShare * width))
                break;
            CopySection(lent, *meter->AddSection());
            taken += width;
            ++next;
        }
        if (taken != seedWidth)
            DebugHistoryLog(ImplementInterfacesLog(),
                            "ImpManager: The total width of KRC and ZKVR mismatch! ZKVR = %f, VUMP = %f\n", seedWidth,
                            taken);
    }
    if (ownSections < planterSections)
        planter->SetPartialCoverage(1);
    seeding->SwathCapable = planter->SwathCapable;
    seeding->ImplementLogFrequency = planter->ImplementLogFrequency;
    planter->JoinWithSeedingController(seeding->GetImplementId());
    seeding->SetLinkedToMaster(true);
}

void CAN_KRC_Master::MergeSectionCommand(const std::uint8_t* record)
{
    CAN_ZKVR* seeding = SeedingPartner;
    CAN_KRC_Planter* planter = PlanterPartner;
    if (record == nullptr || seeding == nullptr || planter == nullptr || !planter->IsJoinedWithSeedingController())
        return;
    std::uint32_t implementId = 0;
    std::uint32_t meterId = 0;
    std::memcpy(&implementId, record, 4);
    std::memcpy(&meterId, record + 4, 4);
    if (implementId != seeding->GetImplementId())
        return;
    const ImplementMeter* addressed = nullptr;
    for (const auto& meter : seeding->GetMeterList()) {
        if (meter == nullptr)
            continue;
        if (meter->MeterNumber > seeding->GetSeedMeterCount())
            return;
        if (meter->MeterId == meterId) {
            addressed = meter.get();
            break;
        }
    }
    if (addressed == nullptr)
        return;
    CAN_KRC_Planter::SectionCommandBuffer& buffer = planter->GetSectionCommandBuffer();
    for (std::uint8_t i = 0; i < record[8]; ++i)
        if (!buffer.Append(record[10 + i]))
            DebugHistoryLog(ImplementInterfacesLog(),
                            "ERROR - Out of array boundary when merge ZKVR - VUMP section command.");
    if (addressed->MeterNumber != seeding->GetSeedMeterCount() || planter->GetMeterList().empty())
        return;
    const ImplementMeter& planterMeter = *planter->GetMeterList().front();
    buffer.Active = record[9];
    buffer.ControlElementId = planterMeter.ControlElement != nullptr ? planterMeter.ControlElement->ElementId : 0;
    buffer.MeterId = planterMeter.MeterId;
    const auto command = buffer.AsRecord();
    planter->HandleSectionCommand(command.data());
    buffer.Clear();
}

void CAN_KRC_Master::ForwardLookAheadTimes(const ImplementBase& implement, float offTime, float onTime)
{
    if (implement.ImplementType == SEEDING_IMPLEMENT_TYPE && PlanterPartner != nullptr)
        PlanterPartner->SetLookAheadTimes(offTime, onTime);
}

bool CAN_KRC_Master::IsDocumented(const ImplementBase& implement) const
{
    if (Manager == nullptr)
        return false;
    if (implement.ImplementType == CAN_KRC_Sprayer::KRC_IMPLEMENT_TYPE &&
        Manager->GetEquipmentModelCode(implement) == PLANTER_MODEL_CODE)
        return PlanterPartner != nullptr && !PlanterPartner->IsJoinedWithSeedingController();
    return true;
}

bool CAN_KRC_Master::ArePartnersJoined() const
{
    return SeedingPartner != nullptr && PlanterPartner != nullptr && SeedingPartner->Configured &&
           PlanterPartner->Configured && SeedingPartner->IsLinkedToMaster() &&
           PlanterPartner->IsJoinedWithSeedingController() && !PlanterPartner->GetMeterList().empty();
}

void CAN_KRC_Master::EstimateSeedRate(ImplementMeter& seedMeter)
{
    ImplementElement& measured = *seedMeter.MeasuredElement;
    const ImplementMeter& planterMeter = *PlanterPartner->GetMeterList().front();
    if (SeedingPartner->AreRatesComplete() && Value(&measured) > kEpsilon)
        measured.Counter = 0;
    double speed = 0.0;
    if (SeedingPartner->GroundSpeed.GetValueInUnit(&speed, "mi1hr-1") != 0)
        speed = 0.0;
    if (!(Value(&measured) < kEpsilon) ||
        !(Millimetres(seedMeter.MeterWidth) <= kEpsilon || measured.Counter < ESTIMATE_PASSES) ||
        speed < kEstimateSpeedMph)
        return;
    double total = 0.0;
    double on = 0.0;
    for (const auto& section : seedMeter.Sections) {
        const ImplementSection* lent = SectionById(planterMeter, section->SectionId);
        if (lent == nullptr)
            continue;
        total += Millimetres(lent->Width);
        if (lent->IsOn())
            on += Millimetres(lent->Width);
    }
    measured.Counter = on > kEpsilon ? measured.Counter + 1 : 0;
    if (on > kEpsilon && total > kEpsilon && seedMeter.TargetElement != nullptr) {
        SetSeedRate(measured, Value(seedMeter.TargetElement.get()) * on / total);
        PlanterPartner->SectionStateChanged = true;
    }
}

void CAN_KRC_Master::UpdateSeedMeter(ImplementMeter& seedMeter)
{
    const ImplementMeter& planterMeter = *PlanterPartner->GetMeterList().front();
    ImplementElement* measured = seedMeter.MeasuredElement.get();
    if (measured != nullptr)
        EstimateSeedRate(seedMeter);
    if (seedMeter.GetStateTag() == IMPLEMENT_MEMBER_METER_OFF && Value(measured) > kEpsilon)
        seedMeter.MeterState.SetValue(IMPLEMENT_DT_METER_STATE, IMPLEMENT_MEMBER_METER_ON);
    double total = 0.0;
    double on = 0.0;
    for (const auto& section : seedMeter.Sections) {
        if (const ImplementSection* lent = SectionById(planterMeter, section->SectionId))
            section->State = lent->State;
        else
            DebugHistoryLog(ImplementInterfacesLog(), "ImpManager - KRC and ZKVR section mismatch\n");
        total += Millimetres(section->Width);
        if (section->IsOn())
            on += Millimetres(section->Width);
    }
    if (on > kEpsilon && measured != nullptr && SeedingPartner->AreRatesComplete())
        SetSeedRate(*measured, Value(measured) * total / on);
    const bool off = seedMeter.GetStateTag() == IMPLEMENT_MEMBER_METER_OFF;
    if (off || !(Value(measured) > kEpsilon)) {
        for (const auto& section : seedMeter.Sections)
            section->State.SetValue(FDSR_DT_WORK_STATE, FDSR_MEMBER_NOT_WORKING);
        if (off && measured != nullptr)
            SetSeedRate(*measured, 0.0);
    }
    if (!planterMeter.IsOn())
        seedMeter.MeterState.SetValue(IMPLEMENT_DT_METER_STATE, IMPLEMENT_MEMBER_METER_OFF);
}

void CAN_KRC_Master::UpdateMergedRates()
{
    if (!ArePartnersJoined())
        return;
    if (PlanterPartner->SectionStateChanged)
        SeedingPartner->SectionStateChanged = true;
    PlanterPartner->SectionStateChanged = false;
    for (const auto& meter : SeedingPartner->GetMeterList())
        if (meter != nullptr && meter->MeterNumber <= SeedingPartner->GetSeedMeterCount())
            UpdateSeedMeter(*meter);
    SeedingPartner->ClearRatesComplete();
}
