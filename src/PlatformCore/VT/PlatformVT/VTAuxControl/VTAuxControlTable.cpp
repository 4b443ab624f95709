#include "VTAuxControl/VTAuxControlTable.hpp"

#include <iterator>

#include "DebugHistory/DebugHistory.hpp"
#include "VTAuxControl/VTAuxControlEnvironment.hpp"
#include "VTObjects/VTAuxObjects.hpp"
#include "VTObjects/VTObjectPool.hpp"

namespace {

DebugHistory* Log() { return &VTAuxControlAssignmentMapLog(); }

std::uint16_t PoolIdOf(std::uint32_t key) { return static_cast<std::uint16_t>(key >> 16); }

bool PassesFilter(std::uint32_t key, std::uint8_t poolFilter) { return poolFilter == 0 || PoolIdOf(key) == poolFilter; }

} // namespace

// --- Registration ---

void VTAuxControlTable::AddAuxFunction(const VTAuxFunction* function)
{
    if (function == nullptr) {
        DebugHistoryLog(Log(), "\nVTAuxControlTable::AddAuxFunction() - ERROR: Passed argument [auxFunctionKey] is NULL!");
        return;
    }
    const std::uint32_t key = function->GetPoolObjRef();
    m_functions.insert(key);
    if (m_assignments.find(key) == m_assignments.end())
        m_assignments.emplace(key, std::make_unique<VTAuxControlAssignment>(key));
    DebugHistoryLog(Log(), "\nVTAuxControlTable::AddAuxFunction() - INFO: Adding Aux Function (objId=%d)",
                    function->GetObjectId());
}

void VTAuxControlTable::AddAuxInput(const VTAuxFunction* input)
{
    if (input == nullptr) {
        DebugHistoryLog(Log(), "\nVTAuxControlTable::AddAuxInput() - ERROR: Passed argument [auxInputKey] is NULL!");
        return;
    }
    m_inputs.insert(input->GetPoolObjRef());
}

void VTAuxControlTable::RemoveAuxFunction(std::uint32_t functionKey)
{
    m_functions.erase(functionKey);
    m_assignments.erase(functionKey);
    const std::uint16_t poolId = PoolIdOf(functionKey);
    for (std::uint32_t key : m_functions)
        if (PoolIdOf(key) == poolId)
            return;
    m_preferredAccepted[poolId] = 0;
}

void VTAuxControlTable::RemoveAuxInput(std::uint32_t inputKey) { m_inputs.erase(inputKey); }

void VTAuxControlTable::RemoveAuxInputsOfPool(std::uint16_t poolId)
{
    for (auto it = m_inputs.begin(); it != m_inputs.end();)
        it = PoolIdOf(*it) == poolId ? m_inputs.erase(it) : std::next(it);
}

std::vector<std::uint32_t> VTAuxControlTable::GetAuxInputKeysOfPool(std::uint16_t poolId) const
{
    std::vector<std::uint32_t> keys;
    for (std::uint32_t key : m_inputs)
        if (PoolIdOf(key) == poolId)
            keys.push_back(key);
    return keys;
}

void VTAuxControlTable::Clear()
{
    m_assignments.clear();
    m_functions.clear();
    m_inputs.clear();
    m_groups.clear();
    m_preferredAccepted.clear();
    m_faultyFunctionObjectId = 0;
}

// --- Lookups ---

VTAuxFunction* VTAuxControlTable::FindObject(std::uint32_t key, std::uint8_t type) const
{
    VTObjectPool* pool = m_environment.GetObjectPool(PoolIdOf(key));
    if (pool == nullptr)
        return nullptr;
    VTObject* object = pool->FindObject(static_cast<std::uint16_t>(key));
    if (object == nullptr || object->GetType() != type)
        return nullptr;
    return dynamic_cast<VTAuxFunction*>(object);
}

VTAuxControlAssignment* VTAuxControlTable::GetAssignment(std::uint32_t functionKey) const
{
    auto it = m_assignments.find(functionKey);
    return it != m_assignments.end() ? it->second.get() : nullptr;
}

VTAuxFunction* VTAuxControlTable::GetAuxFunction(std::uint32_t key) const
{
    return m_functions.count(key) != 0 ? FindObject(key, VT_TYPE_AUX_FUNCTION2) : nullptr;
}

VTAuxFunction* VTAuxControlTable::GetAuxInput(std::uint32_t key) const
{
    return m_inputs.count(key) != 0 ? FindObject(key, VT_TYPE_AUX_INPUT2) : nullptr;
}

std::vector<VTAuxFunction*> VTAuxControlTable::GetAuxFunctionList() const
{
    std::vector<VTAuxFunction*> list;
    for (std::uint32_t key : m_functions)
        if (VTAuxFunction* function = GetAuxFunction(key))
            list.push_back(function);
    return list;
}

VTAuxFunction* VTAuxControlTable::GetAuxFunctionAt(std::uint32_t index) const
{
    const std::vector<VTAuxFunction*> list = GetAuxFunctionList();
    if (index >= list.size()) {
        DebugHistoryLog(Log(),
                        "\nVTAuxControlTable::GetAuxFunctionAt() - ERROR: Specified index [%d] is too big, actual list "
                        "size = %d.",
                        index, static_cast<std::uint32_t>(list.size()));
        return nullptr;
    }
    return list[index];
}

VTAuxControlConflictGroup* VTAuxControlTable::GetConflictGroup(std::uint8_t number) const
{
    if (number == 0)
        return nullptr;
    auto it = m_groups.find(number);
    if (it == m_groups.end()) {
        DebugHistoryLog(Log(),
                        "VTAuxControlTable::GetConflictGroup(): Attention Conflict Group Number %d does not refer to a "
                        "valid Conflict Group\n",
                        number);
        return nullptr;
    }
    return it->second.get();
}

std::uint32_t VTAuxControlTable::CountAssignmentsOfInput(std::uint32_t inputKey) const
{
    std::uint32_t count = 0;
    for (const auto& [key, assignment] : m_assignments)
        if (assignment->GetAssignedInputKey() == inputKey)
            ++count;
    return count;
}

std::vector<std::uint32_t> VTAuxControlTable::GetFunctionKeysOfInput(std::uint32_t inputKey, std::uint32_t mode) const
{
    std::vector<std::uint32_t> keys;
    for (const auto& [key, assignment] : m_assignments) {
        const bool queued = assignment->GetQueuedInputKey() == inputKey;
        const bool assigned = assignment->GetAssignedInputKey() == inputKey;
        if ((mode == 0 && queued) || (mode == 1 && assigned) || (mode == 2 && (queued || assigned)))
            keys.push_back(key);
    }
    return keys;
}

std::uint8_t VTAuxControlTable::IsPreferredAssignmentAccepted(std::uint16_t poolId) const
{
    auto it = m_preferredAccepted.find(poolId);
    return it != m_preferredAccepted.end() ? it->second : 0;
}

// --- Checks ---

bool VTAuxControlTable::AreAssignmentPartsPresent(std::uint32_t functionKey, std::uint32_t inputKey) const
{
    return GetAuxFunction(functionKey) != nullptr && GetAuxInput(inputKey) != nullptr &&
           GetAssignment(functionKey) != nullptr;
}

bool VTAuxControlTable::IsFunctionTypeMatching(std::uint32_t functionKey, std::uint32_t inputKey) const
{
    const VTAuxFunction* function = GetAuxFunction(functionKey);
    const VTAuxFunction* input = GetAuxInput(inputKey);
    return function != nullptr && input != nullptr && function->GetFunctionType() == input->GetFunctionType();
}

bool VTAuxControlTable::IsCriticalControlMatching(std::uint32_t functionKey, std::uint32_t inputKey) const
{
    const VTAuxFunction* function = GetAuxFunction(functionKey);
    const VTAuxFunction* input = GetAuxInput(inputKey);
    return !(function != nullptr && input != nullptr && function->IsCriticalControl() && !input->IsCriticalControl());
}

bool VTAuxControlTable::CheckAssignmentLock(std::uint32_t functionKey) const
{
    const VTAuxFunction* function = GetAuxFunction(functionKey);
    if (function == nullptr) {
        DebugHistoryLog(Log(), "VTAuxControlTable::CheckAssignmentLock(): Aux Function Key %d refers to no Auxiliary Function\n",
                        functionKey);
        return false;
    }
    return function->IsAssignmentLocked();
}

bool VTAuxControlTable::IsAssignmentAllowed(std::uint32_t functionKey, std::uint32_t inputKey) const
{
    return IsPreferredAssignmentAllowed(functionKey, inputKey) && !CheckAssignmentLock(functionKey);
}

bool VTAuxControlTable::IsPreferredAssignmentAllowed(std::uint32_t functionKey, std::uint32_t inputKey) const
{
    return AreAssignmentPartsPresent(functionKey, inputKey) && IsFunctionTypeMatching(functionKey, inputKey) &&
           IsCriticalControlMatching(functionKey, inputKey);
}

bool VTAuxControlTable::IsConflictOrigin(std::uint32_t functionKey) const
{
    const VTAuxControlAssignment* assignment = GetAssignment(functionKey);
    if (assignment == nullptr) {
        DebugHistoryLog(Log(),
                        "VTAuxControlTable::IsConflictOrigin(): Attention -> Aux Function with key %02X does not refer "
                        "to an assignment\n",
                        functionKey);
        return false;
    }
    const VTAuxControlConflictGroup* group = GetConflictGroup(assignment->GetConflictGroupNumber());
    if (group == nullptr) {
        DebugHistoryLog(Log(),
                        "VTAuxControlTable::IsConflictOrigin(): Unnecessary call -> Aux Function with key %02X has no "
                        "conflicts\n",
                        functionKey);
        return false;
    }
    return group->IsOrigin(functionKey);
}

bool VTAuxControlTable::IsOriginOfItsGroup(const VTAuxControlAssignment& assignment) const
{
    auto it = m_groups.find(assignment.GetConflictGroupNumber());
    return assignment.GetConflictGroupNumber() != 0 && it != m_groups.end() &&
           it->second->IsOrigin(assignment.GetFunctionKey());
}

bool VTAuxControlTable::IsSingle(std::uint32_t key, bool input) const
{
    const VTAuxFunction* object = input ? GetAuxInput(key) : GetAuxFunction(key);
    return object != nullptr && object->IsSingleAssignment();
}

// --- Changing assignments ---

bool VTAuxControlTable::QueueInput(std::uint32_t functionKey, std::uint32_t inputKey)
{
    VTAuxControlAssignment* assignment = GetAssignment(functionKey);
    if (assignment == nullptr || GetAuxFunction(functionKey) == nullptr || GetAuxInput(inputKey) == nullptr)
        return false;
    assignment->SetQueuedInputKey(inputKey);
    return !EvaluateAssignment(assignment);
}

bool VTAuxControlTable::EvaluateAssignment(VTAuxControlAssignment* assignment)
{
    if (assignment == nullptr || assignment->GetQueuedInputKey() == 0)
        return false;
    const std::uint32_t queued = assignment->GetQueuedInputKey();
    if (assignment->GetConflictGroupNumber() != 0)
        RemoveFromConflictGroup(assignment->GetFunctionKey());
    if (queued == VTAuxControlAssignment::kRemoval)
        return false;
    return FindConflictOrigin(assignment->GetFunctionKey(), queued) != 0;
}

void VTAuxControlTable::ReleasePoolAssignments(std::uint16_t poolId)
{
    // Evaluating may renumber groups but never adds or drops records.
    for (const auto& [key, assignment] : m_assignments) {
        const VTAuxFunction* function = GetAuxFunction(key);
        if (function == nullptr || function->GetPoolId() != poolId)
            continue;
        assignment->SetReady();
        if (assignment->GetAssignedInputKey() != 0 || assignment->GetQueuedInputKey() != 0) {
            assignment->SetQueuedInputKey(VTAuxControlAssignment::kRemoval);
            EvaluateAssignment(assignment.get());
        }
    }
}

std::uint32_t VTAuxControlTable::FindConflictOrigin(std::uint32_t functionKey, std::uint32_t inputKey)
{
    VTAuxControlAssignment* own = GetAssignment(functionKey);
    if (GetAuxFunction(functionKey) == nullptr || GetAuxInput(inputKey) == nullptr || own == nullptr)
        return 0;
    const bool newSingle = IsSingle(functionKey, false) || IsSingle(inputKey, true);
    std::uint32_t result = 0;
    std::uint8_t pass = 0;
    for (const auto& [key, other] : m_assignments) {
        if (other.get() == own || other->GetEffectiveInputKey() != inputKey)
            continue;
        if (other->GetConflictGroupNumber() != 0) {
            auto it = m_groups.find(other->GetConflictGroupNumber());
            if (it == m_groups.end()) {
                DebugHistoryLog(Log(),
                                "VTAuxControlTable::FindConflictOrigin(): Conflict group number %d assigned to function "
                                "%d is NULL\n",
                                other->GetConflictGroupNumber(), key);
                continue;
            }
            VTAuxControlConflictGroup& group = *it->second;
            bool singleOrigin = false;
            for (std::uint32_t origin : group.GetOrigins())
                singleOrigin = singleOrigin || IsSingle(origin, false);
            if (newSingle || singleOrigin)
                group.AddConflicting(functionKey);
            else
                group.AddOrigin(functionKey);
            own->SetConflictGroupNumber(static_cast<std::uint8_t>(group.GetNumber()));
            continue;
        }
        ++pass;
        if (newSingle || IsSingle(key, false))
            result = key;
        if (result == 0)
            continue;
        if (pass == 1) {
            const std::uint8_t number = static_cast<std::uint8_t>(m_groups.size() + 1);
            if (number > kMaxConflictGroups) {
                DebugHistoryLog(Log(),
                                "VTAuxControlTable::FindConflictOrigin(): Maximum number of Conflicts reached. Can not "
                                "create new conflicts\n");
                continue;
            }
            m_groups.emplace(number, std::make_unique<VTAuxControlConflictGroup>(result, functionKey, number));
            other->SetConflictGroupNumber(number);
            own->SetConflictGroupNumber(number);
        } else {
            auto it = m_groups.find(static_cast<std::uint8_t>(m_groups.size()));
            if (it != m_groups.end()) {
                other->SetConflictGroupNumber(it->first);
                it->second->AddOrigin(key);
            }
        }
    }
    return result;
}

void VTAuxControlTable::RemoveFromConflictGroup(std::uint32_t functionKey)
{
    VTAuxControlAssignment* assignment = GetAssignment(functionKey);
    if (assignment == nullptr || assignment->GetConflictGroupNumber() == 0)
        return;
    auto it = m_groups.find(assignment->GetConflictGroupNumber());
    if (it != m_groups.end()) {
        VTAuxControlConflictGroup& group = *it->second;
        if (group.IsOrigin(functionKey)) {
            group.RemoveOrigin(functionKey);
            if (group.GetOrigins().empty() && group.CountConflicting() != 0) {
                const std::vector<std::uint32_t> conflicting = group.GetConflicting();
                const std::uint32_t promoted = conflicting.front();
                group.RemoveConflicting(promoted);
                group.AddOrigin(promoted);
                // A holder that shares its input lets the others share it too.
                const VTAuxControlAssignment* promotedRecord = GetAssignment(promoted);
                const VTAuxFunction* input =
                    promotedRecord != nullptr ? GetAuxInput(promotedRecord->GetQueuedInputKey()) : nullptr;
                const VTAuxFunction* function = GetAuxFunction(promoted);
                if (promotedRecord != nullptr && input != nullptr && !input->IsSingleAssignment() &&
                    function != nullptr && !function->IsSingleAssignment()) {
                    for (std::size_t i = 1; i < conflicting.size(); ++i) {
                        const VTAuxFunction* further = GetAuxFunction(conflicting[i]);
                        if (further == nullptr || further->IsSingleAssignment())
                            continue;
                        group.RemoveConflicting(conflicting[i]);
                        group.AddOrigin(conflicting[i]);
                    }
                }
            }
        } else {
            group.RemoveConflicting(functionKey);
            // A conflicting function never held the input: nothing to withdraw.
            if (assignment->GetQueuedInputKey() == VTAuxControlAssignment::kRemoval)
                assignment->SetQueuedInputKey(0);
        }
        if (group.CountConflicting() == 0) {
            for (std::uint32_t origin : group.GetOrigins())
                if (VTAuxControlAssignment* record = GetAssignment(origin))
                    record->SetConflictGroupNumber(0);
            CheckForConflicts(static_cast<std::uint32_t>(std::distance(m_groups.begin(), it)));
        }
    }
    assignment->SetConflictGroupNumber(0);
}

void VTAuxControlTable::CheckForConflicts(std::uint32_t position)
{
    if (position >= m_groups.size())
        return;
    auto slot = std::next(m_groups.begin(), position);
    for (auto next = std::next(slot); next != m_groups.end(); ++slot, ++next) {
        VTAuxControlConflictGroup& group = *next->second;
        const std::uint32_t previousNumber = group.GetNumber();
        group.SetNumber(slot->first);
        for (std::uint32_t key : group.GetOrigins()) {
            if (VTAuxControlAssignment* record = GetAssignment(key))
                record->SetConflictGroupNumber(slot->first);
            else
                DebugHistoryLog(Log(),
                                "VTAuxControlTable::CheckForConflicts(): Conflict Origin assignment for previous "
                                "Conflict Group Number %d is NULL\n",
                                previousNumber);
        }
        for (std::uint32_t key : group.GetConflicting()) {
            if (VTAuxControlAssignment* record = GetAssignment(key))
                record->SetConflictGroupNumber(slot->first);
            else
                DebugHistoryLog(Log(),
                                "VTAuxControlTable::CheckForConflicts(): Conflicting assignment key list for previous "
                                "Conflict Group Number %d is NULL\n",
                                previousNumber);
        }
        slot->second = std::move(next->second);
    }
    m_groups.erase(std::prev(m_groups.end()));
}

// --- Lists ---

bool VTAuxControlTable::IsPoolBusy(std::uint16_t poolId) const
{
    const VTObjectPool* pool = m_environment.GetObjectPool(poolId);
    return pool == nullptr || pool->IsInTransfer();
}

std::vector<VTAuxFunction*> VTAuxControlTable::GetAuxInputsForFunctionType(std::uint32_t functionType) const
{
    std::vector<VTAuxFunction*> list;
    for (std::uint32_t key : m_inputs) {
        VTAuxFunction* input = GetAuxInput(key);
        if (input == nullptr)
            continue;
        if (functionType == kAnyFunctionType ||
            (input->GetFunctionType() == functionType && m_environment.GetAuxInputUnitStatus(PoolIdOf(key)) == 1))
            list.push_back(input);
    }
    return list;
}

std::vector<VTAuxFunction*> VTAuxControlTable::GetInputChoices(std::uint16_t poolId, std::uint32_t functionKey) const
{
    std::vector<VTAuxFunction*> list;
    if (CheckAssignmentLock(functionKey)) {
        const VTAuxControlAssignment* assignment = GetAssignment(functionKey);
        if (assignment == nullptr || assignment->GetAssignedInputKey() == 0)
            return list;
        const std::uint32_t queued = assignment->GetQueuedInputKey();
        const std::uint32_t held =
            queued != 0 && queued != VTAuxControlAssignment::kRemoval ? queued : assignment->GetAssignedInputKey();
        VTAuxFunction* input = GetAuxInput(held);
        if (input != nullptr && PoolIdOf(held) == poolId)
            list.push_back(input);
        return list;
    }
    if (GetAuxFunction(functionKey) == nullptr || IsPoolBusy(PoolIdOf(functionKey)))
        return list;
    for (std::uint32_t key : m_inputs) {
        if (PoolIdOf(key) != poolId)
            continue;
        VTAuxFunction* input = GetAuxInput(key);
        if (input != nullptr && IsFunctionTypeMatching(functionKey, key) && IsCriticalControlMatching(functionKey, key))
            list.push_back(input);
    }
    return list;
}

std::vector<VTAuxControlAssignment*> VTAuxControlTable::GetUnassignedList(std::uint8_t poolFilter) const
{
    std::vector<VTAuxControlAssignment*> list;
    for (const auto& [key, a] : m_assignments) {
        if (!a->IsReady() || !PassesFilter(key, poolFilter))
            continue;
        const bool nothing = a->GetAssignedInputKey() == 0 && a->GetQueuedInputKey() == 0;
        const bool onlyConflicting = a->GetConflictGroupNumber() != 0 && !IsOriginOfItsGroup(*a);
        if (nothing || onlyConflicting)
            list.push_back(a.get());
    }
    return list;
}

std::vector<VTAuxControlAssignment*> VTAuxControlTable::GetAssignedList(std::uint8_t poolFilter) const
{
    std::vector<VTAuxControlAssignment*> list;
    for (const auto& [key, a] : m_assignments) {
        if (!a->IsReady() || !PassesFilter(key, poolFilter))
            continue;
        const std::uint32_t queued = a->GetQueuedInputKey();
        const bool held = a->GetAssignedInputKey() != 0 && queued != VTAuxControlAssignment::kRemoval;
        const bool queuedInGroup =
            queued != 0 && queued != VTAuxControlAssignment::kRemoval && a->GetConflictGroupNumber() != 0;
        if (held || queuedInGroup || IsOriginOfItsGroup(*a))
            list.push_back(a.get());
    }
    return list;
}

std::vector<VTAuxControlAssignment*> VTAuxControlTable::GetAllList(std::uint8_t poolFilter) const
{
    std::vector<VTAuxControlAssignment*> list;
    for (const auto& [key, a] : m_assignments)
        if (a->IsReady() && PassesFilter(key, poolFilter))
            list.push_back(a.get());
    return list;
}

std::vector<VTAuxControlAssignment*> VTAuxControlTable::GetConflictList() const
{
    std::vector<VTAuxControlAssignment*> list;
    for (const auto& [number, group] : m_groups) {
        for (std::uint32_t key : group->GetOrigins())
            if (VTAuxControlAssignment* a = GetAssignment(key))
                list.push_back(a);
        for (std::uint32_t key : group->GetConflicting())
            if (VTAuxControlAssignment* a = GetAssignment(key))
                list.push_back(a);
    }
    for (const auto& [key, a] : m_assignments)
        if (a->IsReady() && a->GetAssignedInputKey() == 0 && a->GetQueuedInputKey() == 0 &&
            a->GetConflictGroupNumber() == 0 && !IsOriginOfItsGroup(*a))
            list.push_back(a.get());
    return list;
}

std::vector<VTAuxControlAssignment*> VTAuxControlTable::GetAssignmentsToSend() const
{
    std::vector<VTAuxControlAssignment*> list;
    for (const auto& [key, a] : m_assignments)
        if (a->GetQueuedInputKey() != 0 && (a->GetConflictGroupNumber() == 0 || IsOriginOfItsGroup(*a)))
            list.push_back(a.get());
    return list;
}

std::vector<VTAuxControlAssignment*> VTAuxControlTable::GetAssignedAssignments() const
{
    std::vector<VTAuxControlAssignment*> list;
    for (const auto& [key, a] : m_assignments)
        if (a->GetAssignedInputKey() != 0)
            list.push_back(a.get());
    return list;
}
