#include "CSDR/CSDRFieldAndTaskChange.hpp"

#include "CSDR/CSDRDataStorage.hpp"
#include "CSDR/CSDREquipmentResolution.hpp"
#include "CSDR/CSDRLog.hpp"
#include "CSDR/CSDRTargets.hpp"
#include "CSDR/CSDRTaskHooks.hpp"
#include "CSDR/CSDR_BDCInterface.hpp"
#include "DebugHistory/DebugHistory.hpp"

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::int32_t kReasonFieldChange = 4;
constexpr std::int32_t kReasonTaskChange = 5;
constexpr std::uint32_t kResourceTask = 2;

} // namespace

CSDRFieldAndTaskChange::CSDRFieldAndTaskChange(CSDRDataStorage& storage, CSDR_BDCInterface& setupData,
                                               CSDREquipmentResolution& resolution, CSDRTaskHooks& task)
    : m_storage(storage), m_setupData(setupData), m_resolution(resolution), m_task(task)
{
}

bool CSDRFieldAndTaskChange::StoreInOrder(std::initializer_list<std::pair<std::uint32_t, BDC_ERID>> values,
                                          std::uint32_t owner)
{
    for (const auto& [target, value] : values) {
        if (!m_storage.SetValue(target, value, owner))
            return false;
    }
    return true;
}

void CSDRFieldAndTaskChange::HandleChangeFieldMessage(const BDC_ERID& field, std::uint32_t owner)
{
    DebugHistoryLog(CSDRDebugLog(), "BL::HandleChangeFieldMessage -- Received field change request");
    if (!m_setupData.IsDefined(TARGET_FIELD, field))
        return;
    BDC_ERID client;
    BDC_ERID farm;
    m_setupData.GetClientAndFarmOfField(field, client, farm);
    if (client.IsUndefined() || farm.IsUndefined())
        return;

    BDC_ERID previous;
    m_storage.GetValue(TARGET_FIELD, previous);
    const std::uint32_t farmLocks = m_task.ReleaseOwnerLocks(TARGET_FARM);
    const std::uint32_t fieldLocks = m_task.ReleaseOwnerLocks(TARGET_FIELD);
    if (!StoreInOrder({{TARGET_CLIENT, client}, {TARGET_FARM, farm}, {TARGET_FIELD, field}}, owner)) {
        m_task.RestoreOwnerLocks(TARGET_FARM, farmLocks);
        m_task.RestoreOwnerLocks(TARGET_FIELD, fieldLocks);
        return;
    }
    if (field != previous) {
        m_task.PublishCSDRDataObject(1, 0, 0, kReasonFieldChange, false);
        m_task.PendFieldChangeForSpatialCatalog();
    }
}

void CSDRFieldAndTaskChange::HandleChangeTaskMessage(const BDC_ERID& task)
{
    DebugHistoryLog(CSDRDebugLog(), "BL::HandleChangeTaskMessage - Received message");
    if (m_setupData.IsDefined(TARGET_TASK, task)) {
        DebugHistoryLog(CSDRDebugLog(), "BL::HandleChangeTaskMessage - Task was valid - setting task");
        BDC_ERID previous;
        m_storage.GetValue(TARGET_TASK, previous);
        if (m_storage.SetValue(TARGET_TASK, task, CSDR_OWNER_DOC_FIELD_CHANGE) && task != previous)
            ApplyTask(kReasonTaskChange);
    } else if (task.IsUndefined()) {
        if (m_storage.SetValue(TARGET_TASK, task, CSDR_OWNER_USER_INTERFACE))
            ApplyTask(kReasonTaskChange);
    }
}

void CSDRFieldAndTaskChange::ApplyTask(std::int32_t reason)
{
    BDC_ERID task;
    m_storage.GetValue(TARGET_TASK, task);
    bool equipmentChanged = false;
    if (m_setupData.TaskHasContent(task)) {
        equipmentChanged |= ApplyTaskMachine(task);
        equipmentChanged |= ApplyTaskImplement(task);
        ApplyTaskOperator(task);
    }
    ApplyTaskNotes(task);
    if (m_task.PublishCSDRDataObject(1, 0, equipmentChanged ? 1 : 0, reason, true))
        m_task.PendResourceChangeForRegisteredComponents(kResourceTask);
    if (equipmentChanged) {
        m_task.SendMachineImplementType();
        m_task.SendImplementWidthToBPM();
    }
}

bool CSDRFieldAndTaskChange::ApplyTaskMachine(const BDC_ERID& task)
{
    BDC_ERID machine;
    BDC_ERID type;
    BDC_ERID model;
    std::uint32_t value = 0;
    m_setupData.GetTaskMachine(task, machine);
    m_setupData.GetTypeAndModelOfMachine(machine, type, model);
    m_setupData.GetMachineTypeValue(type, value);

    BDC_ERID previousType;
    m_storage.GetValue(TARGET_MACHINE_TYPE, previousType);
    const std::uint32_t modelLocks = m_task.ReleaseOwnerLocks(TARGET_MACHINE_MODEL);
    const std::uint32_t machineLocks = m_task.ReleaseOwnerLocks(TARGET_MACHINE_NAME);
    const bool stored = m_storage.SetValue(TARGET_MACHINE_TYPE, type, CSDR_OWNER_SETUP_DATA) &&
                        m_storage.SetValue(TARGET_MACHINE_TYPE_REF, value, CSDR_OWNER_SETUP_DATA) &&
                        StoreInOrder({{TARGET_MACHINE_MODEL, model}, {TARGET_MACHINE_NAME, machine}},
                                     CSDR_OWNER_SETUP_DATA);
    if (!stored) {
        m_task.RestoreOwnerLocks(TARGET_MACHINE_MODEL, modelLocks);
        m_task.RestoreOwnerLocks(TARGET_MACHINE_NAME, machineLocks);
        return false;
    }
    m_resolution.MachineChanged(type != previousType);
    return true;
}

bool CSDRFieldAndTaskChange::ApplyTaskImplement(const BDC_ERID& task)
{
    std::vector<BDC_ERID> implements;
    m_setupData.GetTaskImplements(task, implements);
    BDC_ERID implement = implements.empty() ? BDC_ERID() : implements.front();
    BDC_ERID type;
    BDC_ERID model;
    m_setupData.GetTypeAndModelOfImplement(implement, type, model);

    BDC_ERID machineType;
    m_storage.GetValue(TARGET_MACHINE_TYPE, machineType);
    if (!m_setupData.IsImplementTypeAllowed(machineType, type)) {
        type = BDC_ERID();
        model = BDC_ERID();
        implement = BDC_ERID();
    } else {
        if (!m_setupData.IsModelOfType(TARGET_IMPLEMENT1_TYPE, type, model))
            model = BDC_ERID();
        if (!m_setupData.IsOfType(TARGET_IMPLEMENT1_TYPE, type, implement))
            implement = BDC_ERID();
    }
    std::uint32_t value = 0;
    m_setupData.GetImplementTypeValue(type, value);

    BDC_ERID previousType;
    m_storage.GetValue(TARGET_IMPLEMENT1_TYPE, previousType);
    const std::uint32_t modelLocks = m_task.ReleaseOwnerLocks(TARGET_IMPLEMENT1_MODEL);
    const std::uint32_t implementLocks = m_task.ReleaseOwnerLocks(TARGET_IMPLEMENT1_NAME);
    const bool stored = m_storage.SetValue(TARGET_IMPLEMENT1_TYPE, type, CSDR_OWNER_SETUP_DATA) &&
                        m_storage.SetValue(TARGET_IMPLEMENT1_TYPE_REF, value, CSDR_OWNER_SETUP_DATA) &&
                        StoreInOrder({{TARGET_IMPLEMENT1_MODEL, model}, {TARGET_IMPLEMENT1_NAME, implement}},
                                     CSDR_OWNER_SETUP_DATA);
    if (!stored) {
        m_task.RestoreOwnerLocks(TARGET_IMPLEMENT1_MODEL, modelLocks);
        m_task.RestoreOwnerLocks(TARGET_IMPLEMENT1_NAME, implementLocks);
        return false;
    }
    m_resolution.ImplementChanged(1, type != previousType);
    return true;
}

void CSDRFieldAndTaskChange::ApplyTaskOperator(const BDC_ERID& task)
{
    BDC_ERID anOperator;
    m_setupData.GetTaskOperator(task, anOperator);
    if (!m_storage.SetValue(TARGET_OPERATOR, anOperator, CSDR_OWNER_SETUP_DATA))
        return;
    m_task.UnlockTarget(TARGET_OPERATOR_LICENSE, CSDR_LOCK_PARENT_UNDEFINED);
    if (anOperator.IsUndefined()) {
        m_storage.SetValue(TARGET_OPERATOR_LICENSE, "", CSDR_OWNER_SETUP_DATA);
        m_task.LockTarget(TARGET_OPERATOR_LICENSE, CSDR_LOCK_PARENT_UNDEFINED);
    } else {
        std::string license;
        m_setupData.GetOperatorLicense(anOperator, license);
        m_storage.SetValue(TARGET_OPERATOR_LICENSE, license, CSDR_OWNER_SETUP_DATA);
    }
}

void CSDRFieldAndTaskChange::ApplyTaskNotes(const BDC_ERID& task)
{
    m_task.UnlockTarget(TARGET_TASK_NOTES, CSDR_LOCK_PARENT_UNDEFINED);
    if (!task.IsUndefined()) {
        std::string notes;
        if (!m_setupData.GetTaskNotes(task, notes))
            notes.clear();
        m_storage.SetValue(TARGET_TASK_NOTES, notes, CSDR_OWNER_SETUP_DATA);
    } else {
        m_storage.SetValue(TARGET_TASK_NOTES, "", CSDR_OWNER_SETUP_DATA);
        m_task.LockTarget(TARGET_TASK_NOTES, CSDR_LOCK_PARENT_UNDEFINED);
    }
}
