#include "GDRBusinessLogic/GDRBLMissionAutomationSettings.hpp"

#include <cmath>
#include <cstring>

#include "BDC/BDC_ImplementDefinition.hpp"
#include "BDC/BDC_ImplementInterface.hpp"
#include "BDC/BDC_ImplementModel.hpp"
#include "BDC/BDC_MachineDefinition.hpp"
#include "BDC/BDC_MachineInterface.hpp"
#include "BDC/BDC_MachineModel.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "CSDR/CSDRDataObject.hpp"
#include "CSDR/CSDRDataObjectReader.hpp"
#include "CSDR/CSDRIds.hpp"
#include "CSDR/CSDRValues.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "GDRBusinessLogic/BusinessLogicHistory.hpp"
#include "GDRBusinessLogic/GuidanceRecord.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/SyncComponent.hpp"
#include "NRVUtilities/ScopedRoundToNearest.hpp"
#include "RepresentationSystem/Representation.hpp"

namespace {

constexpr std::uint32_t kMachineRadius = 160;
constexpr std::uint32_t kImplementRadius = 161;
constexpr std::uint32_t kEndTurnOffset = 193;
constexpr std::uint32_t kSkipPattern = 1026;
constexpr std::uint32_t kCoverage = 1027;
constexpr std::uint32_t kCoverageClear = 5121;
// The catalogue's "None" of the skip patterns: a value the setup data keep
// (they refuse a type without a member), read back as code 0.
constexpr std::uint32_t kSkipNone = 5033;
// Skip pattern codes 1 to 5.
constexpr std::uint32_t kSkipMembers[] = {5117, 5118, 5119, 5120, 5145};

std::uint32_t SkipCode(std::uint32_t member)
{
    for (std::uint32_t code = 0; code < std::size(kSkipMembers); ++code)
        if (kSkipMembers[code] == member)
            return code + 1;
    return 0;
}

// The member of a value of that defined type; 0 for another type or none.
std::uint32_t MemberOf(const DefinedTypeValue& value, std::uint32_t representation)
{
    return value.IsValid() && value.GetRepresentation()->GetDomainTag() == representation ? CSDRMemberOf(value) : 0;
}

// A stored length in millimetres; false when it has no value there.
bool Millimetres(const VariableNumber& number, double& out)
{
    ScopedRoundToNearest nearest;
    double value = 0.0;
    if (number.GetValueInUnit(&value, "mm") != 0 || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

// A length in millimetres as the setup data keep it: in feet. The task's
// thread rounds toward zero, which would take a whole number of feet just
// below it (9144 mm to 29.999999 ft in the file); the conversion rounds to
// nearest.
VariableNumber Feet(std::uint32_t representation, double millimetres)
{
    ScopedRoundToNearest nearest;
    VariableNumber inMillimetres = CSDRMakeNumber(representation, "mm", millimetres);
    double feet = 0.0;
    inMillimetres.GetValueInUnit(&feet, "ft");
    return CSDRMakeNumber(representation, "ft", feet);
}

bool Differ(const BDC_ERID& a, const BDC_ERID& b) { return a != b; }

template <typename T>
bool Read(const IPCMessage& m, std::size_t offset, T& out)
{
    if (offset + sizeof(T) > m.Size())
        return false;
    std::memcpy(&out, m.Bytes() + offset, sizeof(T));
    return true;
}

}  // namespace

GDRBLMissionAutomationSettings::GDRBLMissionAutomationSettings()
    : m_log(&BusinessLogicHistory("GDRBusinessLogicMASettings"))
{
}

void GDRBLMissionAutomationSettings::Initialize()
{
    const CompMask_T bits = COMP_BDC_SETUP_TASK | COMP_CSDR_BL_TASK;
    SyncComponent::WaitOnSyncFlag(CompMaskLow(bits), CompMaskHigh(bits), SYNC_FLAG_INITIALIZED, -1);
}

void GDRBLMissionAutomationSettings::SetClients(IClientAssociation* pages, IClientAssociation* trackError)
{
    m_pages = pages != nullptr ? pages : &m_ownPages;
    m_trackError = trackError != nullptr ? trackError : &m_ownTrackError;
}

void GDRBLMissionAutomationSettings::ProcessMessage(const IPCMessage& message)
{
    switch (message.Type()) {
    case MT_BDC_SETUP_DATA: HandleSetupRoot(message); break;
    case MT_COMMON_SETUP_DATA_OBJECT: HandleCurrentSetupData(message); break;
    case MT_GDR_UI_UPDATE: HandleUIEvent(message); break;
    default: break;
    }
}

void GDRBLMissionAutomationSettings::HandleUIEvent(const IPCMessage& message)
{
    std::uint32_t event = 0;
    if (!Read(message, 20, event))
        return;
    if (event == UI_MA_AUTOMATION_SETTINGS)
        HandleUIImplementSettings(message);
    else if (event == UI_MA_MACHINE_SETTINGS)
        HandleUIMachineSettings(message);
}

// ---- Context ----

void GDRBLMissionAutomationSettings::SetDefaults()
{
    m_turnRadius = DEFAULT_TURN_RADIUS;
    m_turnSensitivity = DEFAULT_TURN_SENSITIVITY;
}

void GDRBLMissionAutomationSettings::LoadContext(const GuidanceContextData& context)
{
    m_turnRadius = context.machineTurnRadius;
    m_turnSensitivity = context.machineTurnSensitivity;
}

void GDRBLMissionAutomationSettings::SaveContext(GuidanceContextData& context) const
{
    context.machineTurnRadius = m_turnRadius;
    context.machineTurnSensitivity = m_turnSensitivity;
}

// ---- Loading and storing one definition ----

bool GDRBLMissionAutomationSettings::LoadMachineSettings(BDC_MachineDefinition* definition)
{
    if (definition == nullptr) {
        DebugHistoryLog(m_log, "Could not load settings for definition since defintion was NULL");
        return false;
    }
    BDC_MachineAutomationSettings* settings = nullptr;
    if (definition->GetMachineAutomationSettings(settings) != BDC_SUCCESS || settings == nullptr)
        return false;
    VariableNumber radius;
    if (settings->GetTurnRadius(radius) == BDC_SUCCESS)
        Millimetres(radius, m_turnRadius);
    m_turnSensitivity = settings->GetTurnSensitivity();
    return true;
}

bool GDRBLMissionAutomationSettings::LoadImplementSettings(BDC_ImplementDefinition* definition)
{
    BDC_ImplementAutomationSettings* settings = nullptr;
    if (definition == nullptr || definition->GetImplementAutomationSettings(settings) != BDC_SUCCESS ||
        settings == nullptr)
        return false;
    MAImplementSettings& s = m_implementSettings;
    if (VariableNumber radius; settings->GetTurnRadius(radius) == BDC_SUCCESS)
        Millimetres(radius, s.turnRadius);
    DefinedTypeValue coverage;
    if (settings->GetHeadlandCoverageSetting(coverage) == BDC_SUCCESS) {
        const std::uint32_t member = MemberOf(coverage, kCoverage);
        if (member == kCoverageClear || member == kCoverageClear + 1)
            s.headlandCoverage = member == kCoverageClear + 1 ? 1 : 0;
    }
    if (settings->GetPassableCoverageSetting(coverage) == BDC_SUCCESS) {
        const std::uint32_t member = MemberOf(coverage, kCoverage);
        if (member == kCoverageClear || member == kCoverageClear + 1)
            s.passableCoverage = member == kCoverageClear + 1 ? 1 : 0;
    }
    s.skippedTracks = settings->GetNumberOfSkippedTracks();
    DefinedTypeValue pattern;
    s.skipPattern = settings->GetSkipPattern(pattern) == BDC_SUCCESS ? SkipCode(MemberOf(pattern, kSkipPattern)) : 0;
    if (s.skipPattern == 0)
        s.skippedTracks = 0;
    if (VariableNumber offset; settings->GetEndTurnOffset(offset) == BDC_SUCCESS)
        Millimetres(offset, s.endTurnOffset);
    return true;
}

void GDRBLMissionAutomationSettings::StoreMachineSettings(BDC_MachineDefinition* definition)
{
    if (definition == nullptr) {
        DebugHistoryLog(m_log, "Error: Tried to store machine settings but could not, since definition was NULL!");
        return;
    }
    BDC_MachineAutomationSettings* settings = nullptr;
    if (definition->GetMachineAutomationSettings(settings) != BDC_SUCCESS || settings == nullptr)
        definition->CreateMachineAutomationSettings(settings);
    if (settings == nullptr)
        return;
    settings->SetTurnRadius(Feet(kMachineRadius, m_turnRadius));
    settings->SetTurnSensitivity(m_turnSensitivity);
}

void GDRBLMissionAutomationSettings::StoreImplementSettings(BDC_ImplementDefinition* definition)
{
    if (definition == nullptr) {
        DebugHistoryLog(m_log, "Error: Tried to store implement settings to definition, but definition was NULL!");
        return;
    }
    BDC_ImplementAutomationSettings* settings = nullptr;
    if (definition->GetImplementAutomationSettings(settings) != BDC_SUCCESS || settings == nullptr)
        definition->CreateImplementAutomationSettings(settings);
    if (settings == nullptr)
        return;
    const MAImplementSettings& s = m_implementSettings;
    settings->SetNumberOfSkippedTracks(static_cast<std::uint8_t>(s.skippedTracks));
    settings->SetTurnRadius(Feet(kImplementRadius, s.turnRadius));
    const bool patterned = s.skipPattern >= 1 && s.skipPattern <= std::size(kSkipMembers);
    settings->SetSkipPattern(CSDRMakeDefined(kSkipPattern, patterned ? kSkipMembers[s.skipPattern - 1] : kSkipNone));
    settings->SetHeadlandCoverageSetting(CSDRMakeDefined(kCoverage, kCoverageClear + (s.headlandCoverage != 0 ? 1 : 0)));
    settings->SetPassableCoverageSetting(CSDRMakeDefined(kCoverage, kCoverageClear + (s.passableCoverage != 0 ? 1 : 0)));
    settings->SetEndTurnOffset(Feet(kEndTurnOffset, s.endTurnOffset));
}

// ---- By name and by model ----

bool GDRBLMissionAutomationSettings::LoadMachineSettingsByName(const BDC_ERID& id)
{
    if (m_setupRoot == nullptr) {
        DebugHistoryLog(m_log, "Tried to load settings for machine name but could not, since BDC pointer was NULL");
        return false;
    }
    BDC_SetupRootLock lock(m_setupRoot);
    BDC_MachineInterface* machine = nullptr;
    BDC_MachineDefinition* definition = nullptr;
    if (m_setupRoot->GetMachine(id, machine) != BDC_SUCCESS || machine == nullptr || !machine->HasMachineDefinition() ||
        machine->GetMachineDefinition(definition) != BDC_SUCCESS)
        return false;
    return LoadMachineSettings(definition);
}

bool GDRBLMissionAutomationSettings::LoadMachineSettingsByModel(const BDC_ERID& id)
{
    if (m_setupRoot == nullptr) {
        DebugHistoryLog(m_log, "Tried to load settings for machine model but could not, since BDC pointer was NULL");
        return false;
    }
    BDC_SetupRootLock lock(m_setupRoot);
    BDC_MachineModel* model = nullptr;
    BDC_MachineDefinition* definition = nullptr;
    if (m_setupRoot->GetMachineModel(id, model) != BDC_SUCCESS || model == nullptr || !model->HasMachineDefinition() ||
        model->GetMachineDefinition(definition) != BDC_SUCCESS)
        return false;
    return LoadMachineSettings(definition);
}

bool GDRBLMissionAutomationSettings::LoadImplementSettingsByName(const BDC_ERID& id)
{
    if (m_setupRoot == nullptr) {
        DebugHistoryLog(m_log, "Tried to load settings for implement name but could not, since BDC pointer was NULL");
        return false;
    }
    BDC_SetupRootLock lock(m_setupRoot);
    BDC_ImplementInterface* implement = nullptr;
    BDC_ImplementDefinition* definition = nullptr;
    if (m_setupRoot->GetImplement(id, implement) != BDC_SUCCESS || implement == nullptr ||
        !implement->HasImplementDefinition() || implement->GetImplementDefinition(definition) != BDC_SUCCESS)
        return false;
    return LoadImplementSettings(definition);
}

bool GDRBLMissionAutomationSettings::LoadImplementSettingsByModel(const BDC_ERID& id)
{
    if (m_setupRoot == nullptr) {
        DebugHistoryLog(m_log, "Tried to load settings for implement model but could not, since BDC pointer was NULL");
        return false;
    }
    BDC_SetupRootLock lock(m_setupRoot);
    BDC_ImplementModel* model = nullptr;
    BDC_ImplementDefinition* definition = nullptr;
    if (m_setupRoot->GetImplementModel(id, model) != BDC_SUCCESS || model == nullptr ||
        !model->HasImplementDefinition() || model->GetImplementDefinition(definition) != BDC_SUCCESS)
        return false;
    return LoadImplementSettings(definition);
}

void GDRBLMissionAutomationSettings::StoreMachineSettingsByName(const BDC_ERID& id)
{
    if (m_setupRoot == nullptr) {
        DebugHistoryLog(m_log, "Tried to store settings to machine name but could not, since BDC pointer was NULL");
        return;
    }
    BDC_SetupRootLock lock(m_setupRoot);
    BDC_MachineInterface* machine = nullptr;
    if (m_setupRoot->GetMachine(id, machine) != BDC_SUCCESS || machine == nullptr) {
        DebugHistoryLog(m_log,
                        "Tried to store settings to machine name but could not, since name was not found in BDC");
        return;
    }
    BDC_MachineDefinition* definition = nullptr;
    if (!machine->HasMachineDefinition() || machine->GetMachineDefinition(definition) != BDC_SUCCESS)
        machine->CreateMachineDefinition(definition);
    StoreMachineSettings(definition);
}

void GDRBLMissionAutomationSettings::StoreImplementSettingsByName(const BDC_ERID& id)
{
    if (m_setupRoot == nullptr) {
        DebugHistoryLog(m_log, "Tried to store settings to implement name but could not, since BDC pointer was NULL");
        return;
    }
    BDC_SetupRootLock lock(m_setupRoot);
    BDC_ImplementInterface* implement = nullptr;
    if (m_setupRoot->GetImplement(id, implement) != BDC_SUCCESS || implement == nullptr) {
        DebugHistoryLog(
            m_log, "Tried to store settings to implement name but could not, since implement name was not found in BDC");
        return;
    }
    BDC_ImplementDefinition* definition = nullptr;
    if (!implement->HasImplementDefinition() || implement->GetImplementDefinition(definition) != BDC_SUCCESS)
        implement->CreateImplementDefinition(definition);
    StoreImplementSettings(definition);
}

// ---- Reloading for the selection ----

void GDRBLMissionAutomationSettings::ReloadMachineSettings(bool reset)
{
    bool changed = false;
    if (reset && m_initialised) {
        SetDefaults();
        changed = true;
    }
    if (!m_equipment.GetMachineModelId().IsUndefined() && LoadMachineSettingsByModel(m_equipment.GetMachineModelId()))
        changed = true;
    if (const BDC_ERID& name = m_equipment.GetMachineNameId(); !name.IsUndefined()) {
        if (LoadMachineSettingsByName(name))
            changed = true;
        else
            StoreMachineSettingsByName(name);
    }
    if (changed)
        SendMachineSettings();
}

void GDRBLMissionAutomationSettings::ReloadImplementSettings(bool reset)
{
    bool changed = false;
    if (reset) {
        m_implementSettings = MAImplementSettings();
        changed = true;
    }
    if (!m_equipment.GetImplementModelId().IsUndefined() &&
        LoadImplementSettingsByModel(m_equipment.GetImplementModelId()))
        changed = true;
    if (const BDC_ERID& name = m_equipment.GetImplementNameId(); !name.IsUndefined()) {
        if (LoadImplementSettingsByName(name))
            changed = true;
        else
            StoreImplementSettingsByName(name);
    }
    if (changed)
        SendImplementSettings();
}

// ---- Updates ----

void GDRBLMissionAutomationSettings::HandleSetupRoot(const IPCMessage& message)
{
    IPCDataObject* object = nullptr;
    Read(message, 24, object);
    m_setupRoot = dynamic_cast<BDC_SetupRoot*>(object);
    DebugHistoryLog(m_log, "Received BDC Setup Root Data Object Pointer \n");
    if (m_setupRoot != nullptr) {
        ReloadMachineSettings(false);
        ReloadImplementSettings(false);
    }
}

void GDRBLMissionAutomationSettings::HandleCurrentSetupData(const IPCMessage& message)
{
    DebugHistoryLog(m_log, "CSDR setup data message received\n");
    {
        const bool whole = message.Size() >= sizeof(IPCDataObjectUpdateMessage);
        CSDRDataObjectReader reader(whole ? message.Bytes() : nullptr);
        const bool readable = dynamic_cast<CSDRDataObject*>(reader.GetObject()) != nullptr;
        if (m_equipment.ReadFromCurrentSetupData(readable ? &reader : nullptr))
            DebugHistoryLog(m_log, "CSDR data retrieved");
        else
            DebugHistoryLog(m_log, "ERROR: CSDR data NOT retrieved");
    }

    const bool machineTypeChanged = Differ(m_equipment.GetMachineTypeId(), m_lastMachineType);
    if (machineTypeChanged || Differ(m_equipment.GetMachineModelId(), m_lastMachineModel) ||
        Differ(m_equipment.GetMachineNameId(), m_lastMachineName)) {
        DebugHistoryLog(m_log, "Change in Selected Machine Type, Model, or Name");
        ReloadMachineSettings(machineTypeChanged);
        m_lastMachineType = m_equipment.GetMachineTypeId();
        m_lastMachineModel = m_equipment.GetMachineModelId();
        m_lastMachineName = m_equipment.GetMachineNameId();
    }
    const bool implementTypeChanged = Differ(m_equipment.GetImplementTypeId(), m_lastImplementType);
    if (implementTypeChanged || Differ(m_equipment.GetImplementNameId(), m_lastImplementName) ||
        Differ(m_equipment.GetImplementModelId(), m_lastImplementModel)) {
        DebugHistoryLog(m_log, "Change in Selected Implement Typ, Model, or Name");
        ReloadImplementSettings(implementTypeChanged);
        m_lastImplementType = m_equipment.GetImplementTypeId();
        m_lastImplementModel = m_equipment.GetImplementModelId();
        m_lastImplementName = m_equipment.GetImplementNameId();
        SendImplementSelection();
    }
    if (m_equipment.HasEquipmentChanged())
        SendEquipment();
    m_initialised = true;
}

void GDRBLMissionAutomationSettings::HandleUIMachineSettings(const IPCMessage& message)
{
    double radius = 0.0;
    std::uint8_t sensitivity = 0;
    if (!Read(message, 24, radius) || !Read(message, 32, sensitivity))
        return;
    // A radius that is not a length would reach track and error's turns and
    // the setup file.
    if (!std::isfinite(radius) || radius <= 0.0) {
        DebugHistoryLog(m_log, "Machine settings refused: turn radius %d.%07u", DoubleIntegerPart(radius),
                        DoubleFractionE7(radius));
        return;
    }
    m_turnRadius = radius;
    m_turnSensitivity = sensitivity;
    SendMachineUpdate();
    if (!m_equipment.GetMachineNameId().IsUndefined())
        StoreMachineSettingsByName(m_equipment.GetMachineNameId());
}

void GDRBLMissionAutomationSettings::HandleUIImplementSettings(const IPCMessage& message)
{
    MAImplementSettings settings;
    if (!Read(message, 24, settings))
        return;
    std::memset(settings.unused, 0, sizeof settings.unused);
    if (!std::isfinite(settings.turnRadius) || settings.turnRadius <= 0.0 || !std::isfinite(settings.endTurnOffset)) {
        DebugHistoryLog(m_log, "Implement settings refused: turn radius %d.%07u, end-turn offset %d.%07u",
                        DoubleIntegerPart(settings.turnRadius), DoubleFractionE7(settings.turnRadius),
                        DoubleIntegerPart(settings.endTurnOffset), DoubleFractionE7(settings.endTurnOffset));
        return;
    }
    m_implementSettings = settings;
    GuidanceRecord update(MT_MA_IMPLEMENT_UPDATE, 56);
    update.Put(24, m_implementSettings);
    m_trackError->SendMessage(update.Data(), -1, 0);
    if (!m_equipment.GetImplementNameId().IsUndefined())
        StoreImplementSettingsByName(m_equipment.GetImplementNameId());
}

// ---- Messages ----

void GDRBLMissionAutomationSettings::SendMachineUpdate()
{
    GuidanceRecord update(MT_MA_MACHINE_UPDATE, 40);
    update.Put(24, m_turnRadius).Put(32, m_turnSensitivity);
    m_trackError->SendMessage(update.Data(), -1, 0);
}

void GDRBLMissionAutomationSettings::SendMachineSettings()
{
    GuidanceRecord page(MT_GDR_UI_UPDATE, 40);
    page.Put<std::uint32_t>(20, UI_MA_MACHINE_SETTINGS).Put(24, m_turnRadius).Put(32, m_turnSensitivity);
    m_pages->SendMessage(page.Data(), -1, 0);
    SendMachineUpdate();
}

void GDRBLMissionAutomationSettings::SendImplementSettings()
{
    GuidanceRecord page(MT_GDR_UI_UPDATE, 56);
    page.Put<std::uint32_t>(20, UI_MA_AUTOMATION_SETTINGS).Put(24, m_implementSettings);
    m_pages->SendMessage(page.Data(), -1, 0);
    GuidanceRecord update(MT_MA_IMPLEMENT_UPDATE, 56);
    update.Put(24, m_implementSettings);
    m_trackError->SendMessage(update.Data(), -1, 0);
}

void GDRBLMissionAutomationSettings::SendImplementSelection()
{
    GuidanceRecord page(MT_GDR_UI_UPDATE, 28);
    page.Put<std::uint32_t>(20, UI_MA_IMPLEMENT_UPDATE)
        .Put<std::uint8_t>(24, m_equipment.GetImplementModelId().IsUndefined() ? 0 : 1)
        .Put<std::uint8_t>(25, m_equipment.GetImplementNameId().IsUndefined() ? 0 : 1);
    m_pages->SendMessage(page.Data(), -1, 0);
}

void GDRBLMissionAutomationSettings::SendEquipment()
{
    const GDRBLEquipmentData& e = m_equipment;
    GuidanceRecord connection(MT_MA_MACHINE_CONNECTION_TYPE, 24);
    connection.Put<std::uint32_t>(20, static_cast<std::uint32_t>(e.GetConnectionType()));
    m_trackError->SendMessage(connection.Data(), -1, 0);

    GuidanceRecord machine(MT_MA_MACHINE_OFFSET, 56);
    machine.Put(24, e.GetMachineLateralReceiverOffset())
        .Put(32, e.GetMachineInlineReceiverOffset())
        .Put(40, e.GetMachineInlineConnectionPointOffset())
        .Put(48, e.GetMachineLateralReceiverOffsetType())
        .Put(52, e.GetMachineInlineReceiverOffsetType());
    m_trackError->SendMessage(machine.Data(), -1, 0);

    GuidanceRecord implement(MT_MA_IMPLEMENT_OFFSET, 88);
    implement.Put(24, e.GetImplementInlineFrontOffset())
        .Put(32, e.GetImplementLength())
        .Put(40, e.GetImplementLateralControlPointOffset())
        .Put(48, e.GetImplementInlineControlPointOffset())
        .Put(56, e.GetImplementWidth())
        .Put(64, e.GetImplementPhysicalWidth())
        .Put(72, e.GetImplementLateralControlPointOffsetType())
        .Put(76, e.GetImplementInlineControlPointOffsetType())
        .Put(80, e.GetImplementInlineFrontOffsetType());
    m_trackError->SendMessage(implement.Data(), -1, 0);

    GuidanceRecord receiver(MT_MA_IMPLEMENT_RECEIVER_OFFSET, 48);
    receiver.Put(24, e.GetImplementLateralReceiverOffset())
        .Put(32, e.GetImplementInlineReceiverOffset())
        .Put(40, e.GetImplementLateralReceiverOffsetType())
        .Put(44, e.GetImplementInlineReceiverOffsetType());
    m_trackError->SendMessage(receiver.Data(), -1, 0);
}
