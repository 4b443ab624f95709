// The equipment side of documentation: the task's own equipment 1 and 2,
// the width spread over equipment 1's sections, what the current setup data
// and the implements say, and the machine and implement type reported back.

#include <array>
#include <cstring>
#include <vector>

#include "CSDR/CSDRDataObjectReader.hpp"
#include "CSDR/CSDRIds.hpp"
#include "CSDR/MachineImplementTypeMessage.hpp"
#include "CSDR/MachineOffsetSettings.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FDSR/FDSRTask.hpp"
#include "FDSR/TabManagerClass.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectWriter.hpp"
#include "FDSRDataObjects/FDSRRunTimeDataObjectReader.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "ImplementModel/ImplementInterfacesDataObjectReader.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableRepresentation.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

namespace {

constexpr std::uint32_t kWidthTag = 26;
constexpr std::uint32_t kLateralTag = 24;
constexpr std::uint32_t kRecordingStateTag = 1003;
constexpr std::uint32_t kWorking = 5003;
constexpr std::uint32_t kNotWorking = 5004;
constexpr std::uint32_t kEquipmentStatusChange = 12;
constexpr std::uint32_t kSectionCount = 3;
constexpr const char* kMetricSystem = "umsMetric";

bool FollowsEquipmentOne(std::int32_t type) { return type == 19 || type == 23; }

// The number in the same unit, scaled.
VariableNumber Scaled(std::uint32_t tag, const VariableNumber& width, double factor)
{
    VariableNumber out;
    out.SetValueWithUnit(tag, width.GetSourceUnitOfMeasure(), width.GetSourceValue() * factor);
    return out;
}

struct Classification {
    std::uint32_t machineType = 9;
    bool hasImplement = false;
    std::uint32_t implementType = 0;
    bool rowData = false;
};

Classification Implement(std::uint32_t machine, std::uint32_t implement)
{
    return Classification{machine, true, implement, false};
}

Classification Classify(const FDSREquipmentConfiguration& equipment)
{
    const std::int32_t subtype = equipment.ControllerModel;
    switch (equipment.ImplementType) {
    case 2:
        switch (subtype) {
        case 10: return Classification{3, true, 8, true};
        case 11: return Classification{3, true, 9, true};
        case 12: return Implement(3, 12);
        case 13: return Implement(3, 10);
        default: return Classification{3, false, 0, false};
        }
    case 3: return subtype == 1 ? Implement(1, 4) : Implement(2, 3);
    case 4: return subtype == 36 ? Implement(1, 5) : Implement(2, 5);
    case 5:
    case 12: return subtype == 45 ? Implement(1, 19) : Implement(1, 1);
    case 6: return Implement(1, 5);
    case 7: return Implement(1, 19);
    case 10:
        switch (subtype) {
        case 39: return Implement(4, 13);
        case 40: return Implement(4, 14);
        case 41: return Implement(4, 15);
        case 42: return Implement(4, 12);
        default: return Classification{4, false, 0, false};
        }
    case 11: return Implement(5, 16);
    case 13: return Implement(1, 4);
    case 14: {
        const auto& meters = equipment.GetMeterList();
        const bool tank = !meters.empty() && !meters.front()->UnitDomainId.empty() &&
                          meters.front()->UnitDomainId.front() == '2';
        return Implement(1, tank ? 17 : 5);
    }
    case 15: return Implement(9, 22);
    case 16:
        switch (subtype) {
        case 30: return Implement(1, 4);
        case 31: return Implement(2, 3);
        case 32: return Implement(1, 17);
        case 33: return Implement(1, 18);
        case 34: return Implement(1, 1);
        default: return Classification{};
        }
    default: return Classification{};
    }
}

// An implement of type 5 first, else one of types 1 to 16.
FDSREquipmentConfiguration* PrimaryImplement(const FDSRConfigDataObjectReader& reader)
{
    FDSRConfigDataObject::EquipmentList list;
    if (!reader.GetEquipmentList(list))
        return nullptr;
    FDSREquipmentConfiguration* fallback = nullptr;
    for (FDSREquipmentConfiguration* equipment : list) {
        if (equipment->Virtual != 0)
            continue;
        if (equipment->ImplementType == 5)
            return equipment;
        if (fallback == nullptr && equipment->ImplementType >= 1 && equipment->ImplementType <= 16)
            fallback = equipment;
    }
    return fallback;
}

}  // namespace

void FDSRTask::CreateDefaultEquipment()
{
    if (m_runTimeData == nullptr)
        return;
    FDSRConfigDataObjectWriter writer(GetCurrentConfiguration());
    FDSRConfigDataObject* config = writer.GetConfigObject();
    if (config == nullptr)
        return;
    if (config->FindEquipment(FDSREquipmentConfiguration::VIRTUAL_EQUIPMENT_1) == nullptr) {
        FDSREquipmentConfiguration* one =
            config->AddEquipment(1, FDSREquipmentConfiguration::VIRTUAL_EQUIPMENT_1, 3, 0, 0);
        if (one != nullptr) {
            VariableNumber width;
            width.SetValueWithUnitId(kWidthTag, "in", 0.0);
            one->Settings.WorkingWidth = width;
            FDSRRunTimeDataObjectWriter runTime(m_runTimeData);
            constexpr std::array<double, kSectionCount> lateral = {0.0, -0.25, 0.25};
            for (std::uint32_t index = 0; index < kSectionCount; ++index) {
                const std::uint32_t sectionId = FDSRGetNextUniqueID();
                const std::uint32_t elementId = FDSRGetNextUniqueID();
                FDSROffsets offsets;
                if (index != 0)
                    offsets.LateralOffset = Scaled(kLateralTag, width, lateral[index]);
                FDSRSection* section = one->Settings.AddSection(
                    std::int32_t(FDSREquipmentConfiguration::VIRTUAL_EQUIPMENT_1), true, sectionId, width, offsets,
                    elementId, true);
                if (FDSRRecordingStateElement* element = m_runTimeData->CreateRecordingStateElement(elementId)) {
                    DefinedTypeValue state;
                    state.SetValue(kRecordingStateTag, kNotWorking);
                    element->SetValue(&state);
                }
                if (section != nullptr)
                    m_runTimeData->AddSection(section);
            }
        }
    }
    if (config->FindEquipment(FDSREquipmentConfiguration::VIRTUAL_EQUIPMENT_2) == nullptr)
        config->AddEquipment(1, FDSREquipmentConfiguration::VIRTUAL_EQUIPMENT_2, 2, 0, 0);
    CreateConditionElements();
}

namespace {
// Field conditions by measurement number and the set that keeps them.
struct Condition {
    std::int32_t code;
    std::int32_t set;
    std::uint32_t meterType;
};
constexpr Condition kConditions[] = {
    {63, 0, 2}, {64, 0, 2}, {65, 0, 2}, {66, 0, 2}, {1004, 0, 1}, {1006, 1, 1}, {1010, 1, 1},
};
}  // namespace

void FDSRTask::CreateConditionElements()
{
    FDSRConfigDataObjectWriter writer(GetCurrentConfiguration());
    FDSRConfigDataObject* config = writer.GetConfigObject();
    if (config == nullptr)
        return;
    for (const Condition& condition : kConditions) {
        FDSRMeter* meter = writer.AddVirtualMeter(FDSREquipmentConfiguration::VIRTUAL_EQUIPMENT_2,
                                                  condition.meterType, FDSR_OP_CATEGORY_NONE);
        if (meter == nullptr)
            continue;
        FDSRLogTaskMeasurements* set = config->GetLogTask().GetLogTaskMeasurements(condition.set);
        if (set == nullptr)
            set = config->GetLogTask().AddLogTaskMeasurements(condition.set);
        if (set != nullptr)
            set->AddMeasurement(condition.code, meter->MeterId);
    }
}

void FDSRTask::UpdateConditionElements(const CSDRDataObjectReader& reader)
{
    FDSRConfigDataObjectWriter writer(GetCurrentConfiguration());
    VariableNumber number;
    DefinedTypeValue defined;
    if (reader.GetTemperature(number))
        writer.SetMeasurementValue(number, 64);
    if (reader.GetSoilTemperature(number))
        writer.SetMeasurementValue(number, 66);
    if (reader.GetWindSpeed(number))
        writer.SetMeasurementValue(number, 65);
    if (reader.GetHumidity(number))
        writer.SetMeasurementValue(number, 63);
    if (reader.GetWindDirection(defined))
        writer.SetMeasurementValue(defined, 1004);
    if (reader.GetSkyCondition(defined))
        writer.SetMeasurementValue(defined, 1006);
    if (reader.GetSoilMoisture(defined))
        writer.SetMeasurementValue(defined, 1010);
}

void FDSRTask::UpdateOperatorERID(const CSDRDataObjectReader& reader)
{
    BDC_ERID wanted;
    if (!reader.GetOperatorERID(wanted))
        return;
    FDSRConfigDataObjectWriter writer(GetCurrentConfiguration());
    BDC_ERID stored;
    if (writer.GetOperatorERID(stored) && stored != wanted)
        writer.SetOperator(wanted);
}

void FDSRTask::UpdateEquipmentFromCSDR(const CSDRDataObjectReader& reader)
{
    {
        FDSRConfigDataObjectWriter writer(GetCurrentConfiguration());
        BDC_ERID id;
        for (std::uint32_t n = 1; n <= 3; ++n) {
            if (reader.GetImplementNameERID(id, n))
                writer.SetImplementName(n - 1, id);
        }
        std::uint32_t reference = 0;
        if (reader.GetMachineTypeRefID(reference))
            writer.SetMachineTypeRefId(reference);
        DefinedTypeValue axle;
        if (reader.GetNonSteeringAxleLocation(axle))
            writer.SetMachineDefinedValue(axle);
        if (reader.GetMachineNameERID(id))
            writer.SetMachineName(id);
    }
    VariableNumber width;
    if (reader.GetImplementWidth(width, 1)) {
        UpdateEquipmentWidth(width);
        CurrentEquipmentWidth() = width;
    }
    FDSRConfigDataObjectWriter writer(GetCurrentConfiguration());
    if (writer.GetConfigObject() == nullptr ||
        writer.GetConfigObject()->FindEquipment(FDSREquipmentConfiguration::VIRTUAL_EQUIPMENT_1) == nullptr)
        return;
    VariableNumber number;
    DefinedTypeValue type;
    MachineOffsetSettings machine;
    if (reader.GetInlineConnectionPointOffset(number) && reader.GetInlineConnectionPointOffsetType(type)) {
        writer.SetInlineConnectionPointOffset(number);
        writer.SetInlineConnectionPointOffsetType(type);
    }
    if (reader.GetImplementLength(number, 1))
        writer.SetImplementLength(number);
    if (reader.GetTotalLateralOffset(number, 1) && reader.GetTotalLateralOffsetType(type, 1)) {
        writer.SetTotalLateralOffset(number);
        writer.SetTotalLateralOffsetType(type);
    }
    if (reader.GetTotalInlineOffset(number, 1) && reader.GetTotalInlineOffsetType(type, 1)) {
        writer.SetTotalInlineOffset(number);
        writer.SetTotalInlineOffsetType(type);
    }
    if (reader.GetConnectionType(type))
        writer.SetConnectionType(type);
    if (reader.GetImplementInlineFrontOffset(number, 1) && reader.GetImplementInlineFrontOffsetType(type, 1)) {
        writer.SetInlineFrontOffset(number);
        writer.SetInlineFrontOffsetType(type);
    }
    if (reader.GetLateralReceiverOffset(number) && reader.GetLateralReceiverOffsetType(type)) {
        writer.SetLateralReceiverOffset(number);
        writer.SetLateralReceiverOffsetType(type);
    }
}

void FDSRTask::UpdateEquipmentWidth(const VariableNumber& width)
{
    if (!width.IsValid())
        return;
    FDSRConfigDataObjectWriter writer(GetCurrentConfiguration());
    FDSRConfigDataObject* config = writer.GetConfigObject();
    if (config == nullptr)
        return;
    FDSREquipmentConfiguration* one = config->FindEquipment(FDSREquipmentConfiguration::VIRTUAL_EQUIPMENT_1);
    if (one == nullptr || !one->Settings.WorkingWidth.IsValid())
        return;
    bool equal = false;
    if (one->Settings.WorkingWidth.GetBaseNumber().IsEqual(width.GetBaseNumber(), &equal) == SC_SUCCESS && equal)
        return;
    writer.MarkChange(FDSR_MINOR_CHANGE_CODE_SECTION_WIDTH);
    const VariableNumber full = Scaled(kWidthTag, width, 1.0);
    const VariableNumber half = Scaled(kWidthTag, width, 0.5);
    one->Settings.WorkingWidth = full;
    const auto& sections = one->GetSectionList();
    constexpr std::array<double, kSectionCount> lateral = {0.0, -0.25, 0.25};
    for (std::size_t index = 0; index < sections.size() && index < kSectionCount; ++index) {
        FDSRSection* section = sections[index];
        section->Width = index == 0 ? full : half;
        if (index != 0) {
            section->Offsets = FDSROffsets();
            section->Offsets.LateralOffset = Scaled(kLateralTag, width, lateral[index]);
        }
        // Readers take sections from the run-time object's own copies.
        FDSRSection* copy = nullptr;
        if (m_runTimeData != nullptr && m_runTimeData->GetSection(section->SectionId, copy) && copy != section) {
            copy->Width = section->Width;
            copy->Offsets = section->Offsets;
        }
    }
    for (FDSREquipmentConfiguration* equipment : config->GetEquipmentList()) {
        if (!FollowsEquipmentOne(equipment->ImplementType))
            continue;
        equipment->Settings.WorkingWidth = full;
        if (!equipment->GetSectionList().empty())
            equipment->GetSectionList().front()->Width = full;
    }
}

void FDSRTask::SendMachineImplementType()
{
    auto message = IPCMakeMessage<MachineImplementTypeMessage>(MT_MACHINE_IMPLEMENT_TYPE);
    message.machineType = 9;
    message.implementNumber = 1;
    VariableNumber reported;
    reported.SetValueWithUnitId(kWidthTag, "ft", 0.0);
    Classification kind;
    bool classified = false;
    VariableNumber rowWidth;
    std::uint16_t rows = 0;
    std::int32_t type = 0;
    {
        FDSRConfigDataObjectReader reader(GetCurrentConfiguration());
        FDSREquipmentConfiguration* primary = nullptr;
        FDSRConfigDataObjectReader::SectionList sections;
        // The reader stands equipment 1 in for an implement without
        // sections; such an implement still names the machine.
        if (reader.GetPrimaryEquipment(primary, sections) && primary != nullptr && primary->Virtual == 0 &&
            !FollowsEquipmentOne(primary->ImplementType))
            CurrentEquipmentWidth() = primary->Settings.WorkingWidth;
        primary = PrimaryImplement(reader);
        if (primary != nullptr && primary->ImplementType != 0) {
            type = primary->ImplementType;
            kind = Classify(*primary);
            classified = true;
            rowWidth = primary->Settings.SecondWidth;
            rows = static_cast<std::uint16_t>(primary->Settings.Count);
        }
    }
    if (CurrentEquipmentWidth().IsValid()) {
        reported = CurrentEquipmentWidth();
        UpdateEquipmentWidth(CurrentEquipmentWidth());
    }
    if (classified) {
        message.machineValid = 1;
        message.machineType = kind.machineType;
        if (kind.hasImplement) {
            message.implementValid = 1;
            message.implementType = kind.implementType;
        }
        message.implementControlled = FollowsEquipmentOne(type) ? 0 : 1;
        if (kind.rowData && rowWidth.IsValid()) {
            reported = rowWidth;
            message.widthAsRows = 1;
            message.rows = rows;
        }
    }
    message.width = reported.GetSourceValue();
    message.unit = reported.GetSourceUnitOfMeasure();
    m_setupDataClient.SendMessage(&message, 0, 0);
}

void FDSRTask::SetSectionRecordingState(std::uint8_t workState)
{
    DefinedTypeValue state;
    if (state.SetValue(kRecordingStateTag, workState != 0 ? kWorking : kNotWorking) != SC_SUCCESS)
        return;
    FDSRConfigDataObjectReader reader(GetCurrentConfiguration());
    FDSRConfigDataObjectReader::SectionList sections;
    reader.GetSectionList(FDSREquipmentConfiguration::VIRTUAL_EQUIPMENT_1, &sections);
    if (sections.empty() || m_runTimeData == nullptr)
        return;
    FDSRRunTimeDataObjectWriter runTime(m_runTimeData);
    for (const FDSRSection* section : sections) {
        if (section->Armed)
            runTime.SetRecordingState(section->RecordingStateElement, &state);
    }
}

void FDSRTask::HandleImplementUpdate(const IPCMessage& message)
{
    DebugHistoryLog(FDSRLog(), "HandleImplementUpdate");
    std::array<std::uint8_t, IPC_UPDATE_MESSAGE_BUFFER_SIZE> update{};
    std::memcpy(update.data(), message.Bytes(), std::min(message.Size(), update.size()));
    void* object = nullptr;
    std::memcpy(&object, update.data() + offsetof(IPCDataObjectUpdateMessage, DataObject), sizeof object);
    if (object == nullptr)
        return;
    ImplementInterfacesDataObjectReader implement(update.data());
    if (implement.GetImplementDataObject() == nullptr)
        return;
    const FDSRConfigChangeCode change = implement.GetChangeCode();
    {
        FDSRConfigDataObjectWriter writer(GetCurrentConfiguration());
        FDSRConfigDataObject* config = writer.GetConfigObject();
        if (config != nullptr) {
            writer.MergeChangeCode(change);
            // The implement interfaces use a configuration only once it has
            // taken over their latest equipment.
            writer.SetImplementDataRevision(implement.GetRevision());
            // Drops the implements' equipment and re-initialises the groups'
            // elements.
            writer.RebuildEquipment();
            for (const FDSREquipmentConfiguration* source : implement.GetEquipmentList()) {
                FDSREquipmentConfiguration* copy = config->AddEquipment();
                if (copy != nullptr)
                    *copy = *source;
            }
        }
    }
    if (m_runTimeData != nullptr) {
        FDSRRunTimeDataObjectWriter runTime(m_runTimeData);
        m_runTimeData->ClearImplementData();
        auto copyInto = [](auto* target, const auto* source) {
            if (target != nullptr)
                *target = *source;
        };
        for (const auto* e : implement.GetTargetElements())
            copyInto(m_runTimeData->CreateTargetElement(std::uint32_t(e->GetElementNumber())), e);
        for (const auto* e : implement.GetMeasuredElements())
            copyInto(m_runTimeData->CreateMeasuredElement(std::uint32_t(e->GetElementNumber())), e);
        for (const auto* e : implement.GetMeteredElements())
            copyInto(m_runTimeData->CreateMeteredElement(std::uint32_t(e->GetElementNumber())), e);
        for (const auto* e : implement.GetControlElements())
            copyInto(m_runTimeData->CreateControlElement(std::uint32_t(e->GetElementNumber())), e);
        for (const auto* e : implement.GetPresentationElements())
            copyInto(m_runTimeData->CreatePresentationElement(std::uint32_t(e->GetElementNumber())), e);
        for (const auto* e : implement.GetRecordingStateElements())
            copyInto(m_runTimeData->CreateRecordingStateElement(std::uint32_t(e->GetElementNumber())), e);
        for (const auto* t : implement.GetTotalRecords()) {
            if (FDSRTotalRecord* copy = m_runTimeData->CreateTotalRecord(std::uint32_t(t->TotalsId)))
                *copy = *t;
        }
        for (const auto& [meter, state] : implement.GetMeterStates())
            m_runTimeData->AddMeterState(meter, state);
        for (const auto& [id, section] : implement.GetSections())
            m_runTimeData->AddSection(section);
    }
    SendMachineImplementType();
    if (GetSetupRoot() == nullptr || !m_setupDataReady)
        return;
    if (change.IsMinorSet(kEquipmentStatusChange)) {
        if (m_tabManager != nullptr)
            m_tabManager->RebuildTabs();
    } else {
        if (m_tabManager != nullptr)
            m_tabManager->PushMetersToConfiguration();
        PublishConfiguration();
    }
}

void FDSRTask::ConvertTargetElementsToMetric()
{
    // Consumers read target values in one unit system, whatever unit the
    // implement or the operator set them in; the display unit stays.
    if (m_runTimeData == nullptr)
        return;
    FDSRRunTimeDataObjectWriter writer(m_runTimeData);
    std::vector<FDSRTargetElement*> targets;
    if (!writer.GetTargetElements(targets))
        return;
    for (FDSRTargetElement* element : targets) {
        const VariableNumber* number = element->GetNumber();
        if (number == nullptr || !number->IsValid() || number->GetVariableRepresentation() == nullptr)
            continue;
        UnitOfMeasure* metric = number->GetVariableRepresentation()->GetUnitOfMeasureForSystem(kMetricSystem);
        double value = 0.0;
        if (metric == nullptr || number->GetValueInUnit(&value, metric->GetDomainId()) != SC_SUCCESS)
            continue;
        VariableNumber converted(*number);
        if (converted.SetValueInUnit(metric, value) == SC_SUCCESS && converted.IsValid())
            element->SetValue(&converted);
    }
}
