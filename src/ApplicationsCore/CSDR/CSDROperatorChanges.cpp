#include "CSDR/CSDROperatorChanges.hpp"

#include "CSDR/CSDRBusinessLogic.hpp"
#include "CSDR/CSDRDataStorage.hpp"
#include "CSDR/CSDREquipmentResolution.hpp"
#include "CSDR/CSDRFieldAndTaskChange.hpp"
#include "CSDR/CSDRLog.hpp"
#include "CSDR/CSDRTargets.hpp"
#include "CSDR/CSDRTaskHooks.hpp"
#include "CSDR/CSDR_BDCInterface.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/IPCSerialize.hpp"
#include "RepresentationSystem/DefinedTypeValueIPCHelper.hpp"
#include "RepresentationSystem/VariableNumberIPCHelper.hpp"

#include <cstring>
#include <string>

namespace {

constexpr std::int32_t kReasonOperator = 7;
constexpr std::uint32_t kSelectionFields = 1;
constexpr std::uint32_t kSelectionMachine = 2;
constexpr std::uint32_t kSelectionImplement = 3;
// The longest text the pages can put in the payload; whatever they sent, the
// copy ends there.
constexpr std::size_t kLongestPayloadText = 255;

using Entry = CSDROperatorChanges::TargetEntry;
using Payload = CSDROperatorChanges::Payload;

const char* const kRefusedImplementType =
    "BL::HandleUIMessage() - UI could not change implement %d type, locked status: %s, owner: %d";
const char* const kRefusedImplementModel =
    "BL::HandleUIMessage() - UI could not change implement %d model, locked status: %s, owner: %d";
const char* const kRefusedImplementName =
    "BL::HandleUIMessage() - UI could not change implement %d name, locked status: %s, owner: %d";

} // namespace

// Event type 5 by target. Targets 17, 30, 59 and 63 (the type values) follow
// their types and are not the operator's to set.
using C = CSDROperatorChanges;
const CSDROperatorChanges::TargetEntry CSDROperatorChanges::kTargets[] = {
    {TARGET_CLIENT, 0, Payload::Id, 0, false, "BL::HandleUIMessage() - Client change requested",
     "BL::HandleUIMessage() - UI could not change client, locked status: %s, owner: %d", &C::OnClient},
    {TARGET_FARM, 0, Payload::Id, 0, false, "BL::HandleUIMessage() - Farm change",
     "BL::HandleUIMessage() - UI could not change farm, locked status: %s, owner: %d", &C::OnFarm},
    {TARGET_FIELD, 0, Payload::Id, 0, false, "BL::HandleUIMessage() - Field change",
     "BL::HandleUIMessage() - UI could not change field, locked status: %s, owner: %d", &C::OnField},
    {TARGET_TASK, 0, Payload::Id, 0, false, "BL::HandleUIMessage() - Task change",
     "BL::HandleUIMessage() - UI could not change task, locked status: %s, owner: %d", &C::OnTask},
    {TARGET_TASK_NOTES, 0, Payload::Text, 254, false, "BL::HandleUIMessage() - Task notes change", nullptr,
     &C::OnTaskNotes},
    {TARGET_OPERATOR, 0, Payload::Id, 0, false, nullptr,
     "BL::HandleUIMessage() - UI could not change operator, locked status: %s, owner: %d", &C::OnOperator},
    {TARGET_OPERATOR_LICENSE, 0, Payload::Text, 19, false, "BL::HandleUIMessage() - License change", nullptr,
     &C::OnLicense},
    {TARGET_WIND_SPEED, 0, Payload::Number, 0, false, "BL::HandleUIMessage() - Wind speed change", nullptr,
     &C::OnCondition},
    {TARGET_WIND_DIRECTION, 0, Payload::Defined, 0, false, "BL::HandleUIMessage() - Wind direction change",
     nullptr, &C::OnCondition},
    {TARGET_TEMPERATURE, 0, Payload::Number, 0, false, "BL::HandleUIMessage() - Temperature change", nullptr,
     &C::OnCondition},
    {TARGET_SKY_CONDITION, 0, Payload::Defined, 0, false, "BL::HandleUIMessage() - Sky condition change",
     nullptr, &C::OnCondition},
    {TARGET_HUMIDITY, 0, Payload::Number, 0, false, "BL::HandleUIMessage() - Humidity change", nullptr,
     &C::OnCondition},
    {TARGET_CROP_GROWTH_STAGE, 0, Payload::Text, 20, false, "BL::HandleUIMessage() - Crop Growth Stage change",
     nullptr, &C::OnCondition},
    {TARGET_SOIL_TEMPERATURE, 0, Payload::Number, 0, false, "BL::HandleUIMessage() - Soil Temperature change",
     nullptr, &C::OnCondition},
    {TARGET_SOIL_MOISTURE, 0, Payload::Defined, 0, false, "BL::HandleUIMessage() - Soil Moisture change",
     nullptr, &C::OnCondition},
    {TARGET_MACHINE_TYPE, 0, Payload::Id, 0, false, "BL::HandleUIMessage() - Machine Type change",
     "BL::HandleUIMessage() - UI could not change machine type, locked status: %s, owner: %d",
     &C::OnMachineType},
    {TARGET_MACHINE_MODEL, 0, Payload::Id, 0, false, "BL::HandleUIMessage() - Machine Model change",
     "BL::HandleUIMessage() - UI could not change machine model, locked status: %s, owner: %d", &C::OnMachine},
    {TARGET_MACHINE_NAME, 0, Payload::Id, 0, false, "BL::HandleUIMessage() - Machine Name change",
     "BL::HandleUIMessage() - UI could not change machine name, locked status: %s, owner: %d", &C::OnMachine},
    {TARGET_CONNECTION_TYPE, 0, Payload::Defined, 0, true, "BL::HandleUIMessage() - Connection Type change",
     nullptr, &C::OnConnectionType},
    {TARGET_NON_STEERING_AXLE, 0, Payload::Defined, 0, true, "BL::HandleUIMessage() - Non steering axle change",
     nullptr, &C::OnNonSteeringAxle},
    {TARGET_IMPLEMENT1_TYPE, 1, Payload::Id, 0, false, "BL::HandleUIMessage() - Implement %d Type change",
     kRefusedImplementType, &C::OnImplementType},
    {TARGET_IMPLEMENT1_MODEL, 1, Payload::Id, 0, false, "BL::HandleUIMessage() - Implement %d Model change",
     kRefusedImplementModel, &C::OnImplement},
    {TARGET_IMPLEMENT1_NAME, 1, Payload::Id, 0, false, "BL::HandleUIMessage() - Implement %d Name change",
     kRefusedImplementName, &C::OnImplement},
    {TARGET_CUT_WIDTH_INCREMENT, 0, Payload::Number, 0, false,
     "BL::HandleUIMessage() - Cut width increment changed", nullptr, &C::OnCutWidthIncrement},
    {TARGET_IMPLEMENT2_TYPE, 2, Payload::Id, 0, false, "BL::HandleUIMessage() - Implement %d Type change",
     kRefusedImplementType, &C::OnImplementType},
    {TARGET_IMPLEMENT2_MODEL, 2, Payload::Id, 0, false, "BL::HandleUIMessage() - Implement %d Model change",
     kRefusedImplementModel, &C::OnImplement},
    {TARGET_IMPLEMENT2_NAME, 2, Payload::Id, 0, false, "BL::HandleUIMessage() - Implement %d Name change",
     kRefusedImplementName, &C::OnImplement},
    {TARGET_IMPLEMENT3_TYPE, 3, Payload::Id, 0, false, "BL::HandleUIMessage() - Implement %d Type change",
     kRefusedImplementType, &C::OnImplementType},
    {TARGET_IMPLEMENT3_MODEL, 3, Payload::Id, 0, false, "BL::HandleUIMessage() - Implement %d Model change",
     kRefusedImplementModel, &C::OnImplement},
    {TARGET_IMPLEMENT3_NAME, 3, Payload::Id, 0, false, "BL::HandleUIMessage() - Implement %d Name change",
     kRefusedImplementName, &C::OnImplement},
};

namespace {

BDC_ERID IdOf(const CSDRUIEventMessage& message)
{
    BDC_ERID id;
    id.SetID(message.Payload.Bytes);
    return id;
}

// The text from byte 32: the pages terminate it, but nothing past the payload
// may be read if they did not.
std::string TextOf(const CSDRUIEventMessage& message, std::size_t limit)
{
    const auto* bytes = reinterpret_cast<const char*>(message.Payload.Bytes);
    std::string text(bytes, strnlen(bytes, kLongestPayloadText));
    if (text.size() > limit)
        text.resize(limit);
    return text;
}

VariableNumber NumberOf(const CSDRUIEventMessage& message)
{
    IPCSerialize serialize(const_cast<std::uint8_t*>(message.Payload.Bytes), sizeof message.Payload.Bytes);
    VariableNumber number;
    VariableNumberIPCHelper::DeserializeByPointer(&serialize, &number);
    return number;
}

DefinedTypeValue DefinedOf(const CSDRUIEventMessage& message)
{
    IPCSerialize serialize(const_cast<std::uint8_t*>(message.Payload.Bytes), sizeof message.Payload.Bytes);
    DefinedTypeValue value;
    DefinedTypeValueIPCHelper::DeserializeByPointer(&serialize, &value);
    return value;
}

BDC_ERID SelectionId(const IPCMessage& message, std::size_t offset)
{
    BDC_ERID id;
    if (message.Size() >= offset + 16)
        id.SetID(message.Bytes() + offset);
    return id;
}

} // namespace

CSDROperatorChanges::CSDROperatorChanges(CSDRDataStorage& storage, CSDRBusinessLogic& logic,
                                         CSDR_BDCInterface& setupData, CSDREquipmentResolution& resolution,
                                         CSDRFieldAndTaskChange& fieldAndTask, CSDRTaskHooks& task)
    : m_storage(storage), m_logic(logic), m_setupData(setupData), m_resolution(resolution),
      m_fieldAndTask(fieldAndTask), m_task(task)
{
}

// ---- MT_CSDR_UI_EVENT ----

void CSDROperatorChanges::HandleUIMessage(const IPCMessage& message)
{
    const auto event = message.As<CSDRUIEventMessage>();
    switch (event.EventType) {
    case CSDR_UI_EVENT_MACHINE_OFFSETS:
        HandleMachineOffsets(event);
        break;
    case CSDR_UI_EVENT_IMPLEMENT_OFFSETS:
        HandleImplementOffsets(event);
        break;
    case CSDR_UI_EVENT_IMPLEMENT_RECEIVER_POINT:
        HandleImplementReceiverPoint(event);
        break;
    case CSDR_UI_EVENT_IMPLEMENT_WIDTHS:
        HandleImplementWidths(event);
        break;
    case CSDR_UI_EVENT_ONE_TARGET:
        HandleOneTarget(event);
        break;
    default:
        DebugHistoryLog(CSDRDebugLog(), "WARNING: BL::HandleUIMessage() - Message contained unknown event type %d",
                        static_cast<int>(event.EventType));
        break;
    }
}

void CSDROperatorChanges::HandleMachineOffsets(const CSDRUIEventMessage& message)
{
    if (m_logic.SetMachineOffsets(m_logic.DecodeMachineOffsets(message), CSDR_OWNER_USER_INTERFACE)) {
        m_resolution.StoreMachineSettingsToBDC();
        m_task.PublishCSDRDataObject(0, 0, 1, kReasonOperator, true);
    }
}

void CSDROperatorChanges::HandleImplementOffsets(const CSDRUIEventMessage& message)
{
    if (m_logic.SetImplementOffsets(m_logic.DecodeImplementOffsets(message), CSDR_OWNER_USER_INTERFACE)) {
        m_resolution.StoreImplementSettingsToBDC();
        m_task.PublishCSDRDataObject(0, 0, 1, kReasonOperator, true);
    }
}

void CSDROperatorChanges::HandleImplementReceiverPoint(const CSDRUIEventMessage& message)
{
    if (m_logic.SetImplementReceiverPoint(m_logic.DecodeImplementReceiverPoint(message),
                                          CSDR_OWNER_USER_INTERFACE)) {
        m_resolution.StoreImplementSettingsToBDC();
        m_task.PublishCSDRDataObject(0, 0, 1, kReasonOperator, true);
    }
}

void CSDROperatorChanges::HandleImplementWidths(const CSDRUIEventMessage& message)
{
    bool storedUseRows = false;
    m_storage.GetValue(TARGET_USE_ROWS, storedUseRows);
    const ImplementWidthSettings widths = m_logic.DecodeImplementWidths(message);
    if (m_logic.SetImplementWidths(widths, CSDR_OWNER_USER_INTERFACE))
        m_resolution.UpdateImplementWidths(widths.useRows != storedUseRows, CSDR_OWNER_USER_INTERFACE);
}

void CSDROperatorChanges::HandleOneTarget(const CSDRUIEventMessage& message)
{
    const Entry* entry = nullptr;
    for (const Entry& candidate : kTargets) {
        if (candidate.target == message.Target)
            entry = &candidate;
    }
    if (entry == nullptr) {
        DebugHistoryLog(CSDRDebugLog(), "WARNING: BL::HandleUIMessage() - Message contained unknown target %d",
                        static_cast<int>(message.Target));
        return;
    }
    if (entry->changeLog != nullptr) {
        if (entry->implement != 0)
            DebugHistoryLog(CSDRDebugLog(), entry->changeLog, static_cast<int>(entry->implement));
        else
            DebugHistoryLog(CSDRDebugLog(), entry->changeLog);
    }
    if (StorePayload(*entry, message)) {
        (this->*entry->accepted)(*entry, message);
        return;
    }
    if (entry->refusedLog == nullptr)
        return;
    const char* locked = m_storage.IsLocked(entry->target) ? "true" : "false";
    const int owner = static_cast<int>(m_storage.GetOwner(entry->target));
    if (entry->implement != 0)
        DebugHistoryLog(CSDRDebugLog(), entry->refusedLog, static_cast<int>(entry->implement), locked, owner);
    else
        DebugHistoryLog(CSDRDebugLog(), entry->refusedLog, locked, owner);
}

bool CSDROperatorChanges::StorePayload(const TargetEntry& entry, const CSDRUIEventMessage& message)
{
    const std::uint32_t owner = CSDR_OWNER_USER_INTERFACE;
    switch (entry.payload) {
    case Payload::Id:
        return m_storage.SetValue(entry.target, IdOf(message), owner);
    case Payload::Text:
        return m_storage.SetValue(entry.target, TextOf(message, entry.textLimit), owner);
    case Payload::Number:
        return m_storage.SetValue(entry.target, NumberOf(message), owner);
    case Payload::Defined:
        if (entry.onlyWhenChanged)
            return m_logic.SetValueIfChanged(entry.target, DefinedOf(message), owner) != 0;
        return m_storage.SetValue(entry.target, DefinedOf(message), owner);
    }
    return false;
}

void CSDROperatorChanges::PublishResources()
{
    m_task.PublishCSDRDataObject(1, 0, 0, kReasonOperator, true);
}

// The publish waits for the spatial catalog to have the new field.
void CSDROperatorChanges::PublishFieldChange()
{
    m_task.PublishCSDRDataObject(1, 0, 0, kReasonOperator, false);
    m_task.PendFieldChangeForSpatialCatalog();
}

void CSDROperatorChanges::OnClient(const TargetEntry&, const CSDRUIEventMessage&)
{
    ClientChanged();
}

void CSDROperatorChanges::OnFarm(const TargetEntry&, const CSDRUIEventMessage&)
{
    FarmChanged();
}

void CSDROperatorChanges::OnField(const TargetEntry&, const CSDRUIEventMessage&)
{
    PublishFieldChange();
}

void CSDROperatorChanges::OnTask(const TargetEntry&, const CSDRUIEventMessage&)
{
    m_fieldAndTask.ApplyTask(kReasonOperator);
}

void CSDROperatorChanges::OnTaskNotes(const TargetEntry& entry, const CSDRUIEventMessage& message)
{
    BDC_ERID task;
    m_storage.GetValue(TARGET_TASK, task);
    m_setupData.SetTaskNotes(task, TextOf(message, entry.textLimit));
    PublishResources();
}

void CSDROperatorChanges::OnOperator(const TargetEntry&, const CSDRUIEventMessage& message)
{
    const BDC_ERID anOperator = IdOf(message);
    if (!anOperator.IsUndefined()) {
        m_task.UnlockTarget(TARGET_OPERATOR_LICENSE, CSDR_LOCK_PARENT_UNDEFINED);
        std::string license;
        m_setupData.GetOperatorLicense(anOperator, license);
        m_storage.SetValue(TARGET_OPERATOR_LICENSE, license, CSDR_OWNER_SETUP_DATA);
    } else {
        m_storage.SetValue(TARGET_OPERATOR_LICENSE, "", CSDR_OWNER_SETUP_DATA);
        m_task.LockTarget(TARGET_OPERATOR_LICENSE, CSDR_LOCK_PARENT_UNDEFINED);
    }
    PublishResources();
}

void CSDROperatorChanges::OnLicense(const TargetEntry& entry, const CSDRUIEventMessage& message)
{
    BDC_ERID anOperator;
    m_storage.GetValue(TARGET_OPERATOR, anOperator);
    m_setupData.SetOperatorLicense(anOperator, TextOf(message, entry.textLimit));
    PublishResources();
}

void CSDROperatorChanges::OnCondition(const TargetEntry&, const CSDRUIEventMessage&)
{
    m_task.PublishCSDRDataObject(0, 1, 0, kReasonOperator, true);
}

void CSDROperatorChanges::OnMachineType(const TargetEntry&, const CSDRUIEventMessage& message)
{
    std::uint32_t value = 0;
    m_setupData.GetMachineTypeValue(IdOf(message), value);
    m_storage.SetValue(TARGET_MACHINE_TYPE_REF, value, CSDR_OWNER_USER_INTERFACE);
    m_resolution.MachineChanged(true);
    m_task.PublishEquipmentChange(kReasonOperator);
}

void CSDROperatorChanges::OnMachine(const TargetEntry&, const CSDRUIEventMessage&)
{
    m_resolution.MachineChanged(false);
    m_task.PublishEquipmentChange(kReasonOperator);
}

void CSDROperatorChanges::OnConnectionType(const TargetEntry&, const CSDRUIEventMessage&)
{
    m_resolution.ApplyConnectionType();
    m_task.PublishCSDRDataObject(0, 0, 1, kReasonOperator, true);
}

void CSDROperatorChanges::OnNonSteeringAxle(const TargetEntry&, const CSDRUIEventMessage&)
{
    m_resolution.ApplyNonSteeringAxleDirection();
    m_resolution.StoreMachineSettingsToBDC();
    m_task.PublishCSDRDataObject(0, 0, 1, kReasonOperator, true);
}

void CSDROperatorChanges::OnImplementType(const TargetEntry& entry, const CSDRUIEventMessage& message)
{
    std::uint32_t value = 0;
    m_setupData.GetImplementTypeValue(IdOf(message), value);
    m_storage.SetValue(CSDR_IMPLEMENT_TARGETS[entry.implement - 1].value, value, CSDR_OWNER_USER_INTERFACE);
    m_resolution.ImplementChanged(entry.implement, true);
    m_task.PublishEquipmentChange(kReasonOperator);
}

void CSDROperatorChanges::OnImplement(const TargetEntry& entry, const CSDRUIEventMessage&)
{
    m_resolution.ImplementChanged(entry.implement, false);
    m_task.PublishEquipmentChange(kReasonOperator);
}

// ---- MT_CSDR_UI_SELECTION ----

void CSDROperatorChanges::HandleUISelectionMessage(const IPCMessage& message)
{
    const std::uint32_t kind = message.Word(20);
    const BDC_ERID first = SelectionId(message, 24);
    const BDC_ERID second = SelectionId(message, 40);
    const BDC_ERID third = SelectionId(message, 56);
    const std::uint32_t owner = CSDR_OWNER_USER_INTERFACE;
    if (kind == kSelectionFields) {
        DebugHistoryLog(CSDRDebugLog(), "BL::HandleUIMessage() - Client-Farm-Field change requested");
        int changed = m_logic.SetValueIfChanged(TARGET_CLIENT, first, owner);
        changed |= m_logic.SetValueIfChanged(TARGET_FARM, second, owner);
        changed |= m_logic.SetValueIfChanged(TARGET_FIELD, third, owner);
        if (changed != 0)
            PublishFieldChange();
    } else if (kind == kSelectionMachine) {
        DebugHistoryLog(CSDRDebugLog(), "BL::HandleUIMessage() - Machine Type-Model-Name change");
        const bool typeChanged = m_logic.SetValueIfChanged(TARGET_MACHINE_TYPE, first, owner) != 0;
        if (typeChanged) {
            std::uint32_t value = 0;
            m_setupData.GetMachineTypeValue(first, value);
            m_storage.SetValue(TARGET_MACHINE_TYPE_REF, value, owner);
        }
        int changed = m_logic.SetValueIfChanged(TARGET_MACHINE_MODEL, second, owner);
        changed |= m_logic.SetValueIfChanged(TARGET_MACHINE_NAME, third, owner);
        if (typeChanged || changed != 0) {
            m_resolution.MachineChanged(typeChanged);
            m_task.PublishEquipmentChange(kReasonOperator);
        }
    } else if (kind == kSelectionImplement) {
        DebugHistoryLog(CSDRDebugLog(), "BL::HandleUIMessage() - Implement Type-Model-Name change");
        const bool typeChanged = m_logic.SetValueIfChanged(TARGET_IMPLEMENT1_TYPE, first, owner) != 0;
        if (typeChanged) {
            std::uint32_t value = 0;
            m_setupData.GetImplementTypeValue(first, value);
            m_storage.SetValue(TARGET_IMPLEMENT1_TYPE_REF, value, owner);
        }
        int changed = m_logic.SetValueIfChanged(TARGET_IMPLEMENT1_MODEL, second, owner);
        changed |= m_logic.SetValueIfChanged(TARGET_IMPLEMENT1_NAME, third, owner);
        if (typeChanged || changed != 0) {
            m_resolution.ImplementChanged(1, typeChanged);
            m_task.PublishEquipmentChange(kReasonOperator);
        }
    }
}

// ---- Cascades ----

void CSDROperatorChanges::ClientChanged()
{
    BDC_ERID farm;
    m_storage.GetValue(TARGET_FARM, farm);
    if (!farm.IsUndefined()) {
        if (m_storage.SetValue(TARGET_FARM, BDC_ERID(), CSDR_OWNER_USER_INTERFACE))
            FarmChanged();
    } else {
        PublishResources();
    }
    BDC_ERID client;
    m_storage.GetValue(TARGET_CLIENT, client);
    if (client.IsUndefined())
        m_task.LockTarget(TARGET_FARM, CSDR_LOCK_PARENT_UNDEFINED);
    else
        m_task.UnlockTarget(TARGET_FARM, CSDR_LOCK_PARENT_UNDEFINED);
}

void CSDROperatorChanges::FarmChanged()
{
    BDC_ERID field;
    m_storage.GetValue(TARGET_FIELD, field);
    if (!field.IsUndefined()) {
        if (m_storage.SetValue(TARGET_FIELD, BDC_ERID(), CSDR_OWNER_USER_INTERFACE))
            PublishFieldChange();
        else
            PublishResources();
    } else {
        PublishResources();
    }
    BDC_ERID farm;
    m_storage.GetValue(TARGET_FARM, farm);
    if (farm.IsUndefined())
        m_task.LockTarget(TARGET_FIELD, CSDR_LOCK_PARENT_UNDEFINED);
    else
        m_task.UnlockTarget(TARGET_FIELD, CSDR_LOCK_PARENT_UNDEFINED);
}
