/*
 * Keeps the raised alarms in a list sorted by urgency and steers which pool and layout the
 * terminal shows while they last. A push closes the menu, drops the pool's earlier alarm, inserts
 * the new one and sorts; an acknowledgement erases without disturbing the order. ShowTopAlarm then
 * brings the front entry's pool forward, and RestoreReturnPool goes back to the remembered pool
 * once the list is empty. Entries hold ids and look their mask up on demand through the object
 * services, so a mask pointer can be null at any step and is checked before use.
 */
#include "VTScreens/VTAlarmMaskManager.hpp"

#include <algorithm>
#include <iterator>

#include "OSWrapper/DebugPrint.hpp"
#include "VTObjects/VTDataMask.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTObjects/VTWorkingSet.hpp"

namespace {

VTObjectPool* PoolOf(VTObjectServices& services, std::uint16_t poolId)
{
    return poolId == VTAlarmMaskManager::kNone ? nullptr : services.GetObjectPool(poolId);
}

// Null for a null pool as well as for one without a working set, so callers can chain it onto
// PoolOf and test just the result.
VTWorkingSet* WorkingSetOf(const VTObjectPool* pool)
{
    return pool != nullptr ? dynamic_cast<VTWorkingSet*>(pool->GetWorkingSet()) : nullptr;
}

// A pool that can be shown again once the alarms are gone: a deleted pool
// keeps no working set.
bool HasWorkingSet(VTObjectServices& services, std::uint16_t poolId)
{
    return WorkingSetOf(PoolOf(services, poolId)) != nullptr;
}

}  // namespace

// --- VTAlarmMaskRef ---

VTAlarmMaskRef::VTAlarmMaskRef(std::uint16_t poolId, std::uint16_t maskId) : m_maskId(maskId), m_poolId(poolId)
{
    // Without object services the time stays 0, which sorts ahead of later activations of the same
    // priority.
    if (const VTObjectServices* services = VTGetObjectServices())
        m_activationTime = services->GetTickSeconds();
}

// Priority 0 raised at second 50 comes before priority 1 raised at second 10; of two priority 1
// alarms raised at 10 and 12, the one from 10 leads. Priorities are read from the masks at the
// moment of comparison, not stored in the entry.
bool VTAlarmMaskRef::operator<(const VTAlarmMaskRef& other) const
{
    const std::uint8_t priority = GetPriority();
    const std::uint8_t otherPriority = other.GetPriority();
    if (priority != otherPriority)
        return priority < otherPriority;
    return m_activationTime < other.m_activationTime;
}

VTAlarmMask* VTAlarmMaskRef::GetMask() const
{
    VTObjectServices* services = VTGetObjectServices();
    if (services == nullptr || m_maskId == kNone)
        return nullptr;
    const VTObjectPool* pool = PoolOf(*services, m_poolId);
    return pool != nullptr ? dynamic_cast<VTAlarmMask*>(pool->GetAlarmMask(m_maskId)) : nullptr;
}

std::uint8_t VTAlarmMaskRef::GetPriority() const
{
    const VTAlarmMask* mask = GetMask();
    return mask != nullptr ? mask->GetPriority() : kGonePriority;
}

// --- VTAlarmMaskManager ---

std::uint32_t VTAlarmMaskManager::PushActiveAlarmMask(std::uint16_t poolId, std::uint16_t maskId)
{
    VTObjectServices* services = VTGetObjectServices();
    if (services == nullptr)
        return static_cast<std::uint32_t>(m_alarms.size());
    services->CloseMenu();
    const VTAlarmMaskRef alarm(poolId, maskId);
    VTAlarmMask* mask = alarm.GetMask();
    // The same alarm raised again keeps its place; one whose mask has gone
    // is replaced.
    if (FindAlarmMask(poolId, maskId) == nullptr) {
        // The pool in front is worth returning to just while it shows no alarm itself; during an
        // alarm the pool remembered earlier is kept.
        if (!IsAlarmShown())
            RememberReturnPool(services->GetActivePoolId());
        // Each call removes the pool's first entry, so looping until kNone leaves the pool without
        // an alarm before the new one is added.
        while (AckActiveAlarmMask(poolId) != kNone) {
        }
        m_alarms.push_back(alarm);
        // Times are whole seconds, so two alarms can compare equal; the stable sort then keeps
        // them in the order they were raised.
        std::stable_sort(m_alarms.begin(), m_alarms.end());
    }
    // An alarm whose mask can't be found stays in the list but changes nothing on the screen here.
    if (mask != nullptr) {
        if (services->IsDimActive()) {
            DebugPrintf("AlarmMaskManager: Exit dim mode immediately (alarm active)\n");
            services->SetDimMode(false, true);
        }
        services->ShowAlarmLayout();
        mask->OnChange(VT_CHANGE_FULL_REDRAW);
    }
    return static_cast<std::uint32_t>(m_alarms.size());
}

std::uint16_t VTAlarmMaskManager::AckActiveAlarmMask(std::uint16_t poolId)
{
    const auto found = std::find_if(m_alarms.begin(), m_alarms.end(),
                                    [poolId](const VTAlarmMaskRef& alarm) { return alarm.GetPoolId() == poolId; });
    if (found == m_alarms.end())
        return kNone;
    // A copy, because remove moves elements while it is still comparing with this value, and the
    // mask id is needed after the erase.
    const VTAlarmMaskRef removed = *found;
    VTObjectServices* services = VTGetObjectServices();
    if (services != nullptr)
        services->Invalidate(VT_CHANGE_FULL_REDRAW);
    m_alarms.erase(std::remove(m_alarms.begin(), m_alarms.end(), removed), m_alarms.end());
    if (services == nullptr)
        return removed.GetMaskId();
    if (!m_alarms.empty()) {
        services->ShowAlarmLayout();
    } else if (VTObjectPool* active = PoolOf(*services, services->GetActivePoolId())) {
        // The next ShowTopAlarm settles the layout from what is then shown.
        services->ShowAlarmLayout();
        active->OnChange(VT_CHANGE_FULL_REDRAW);
    }
    return removed.GetMaskId();
}

std::uint16_t VTAlarmMaskManager::ShowTopAlarm()
{
    VTObjectServices* services = VTGetObjectServices();
    if (services == nullptr)
        return kNone;
    // Null both for an empty list and for a front entry whose mask has gone; in either case the
    // layout follows the mask the active pool shows.
    if (const VTAlarmMask* mask = GetTopAlarmMask()) {
        // The pool keeps its active mask, which is the alarm mask.
        services->ChangeActivePool(kReasonAlarm, m_alarms.front().GetPoolId(), kNone);
        return mask->GetPoolId();
    }
    const VTObjectPool* active = PoolOf(*services, services->GetActivePoolId());
    const VTWorkingSet* workingSet = WorkingSetOf(active);
    // The working set test also guards the active pool, since WorkingSetOf gives null for a null
    // pool.
    const VTObject* shown = workingSet != nullptr ? active->GetMaskObject(workingSet->GetActiveMaskId()) : nullptr;
    if (shown != nullptr) {
        if (shown->GetType() == VT_TYPE_ALARM_MASK)
            services->ShowAlarmLayout();
        else
            services->HideAlarmLayout();
    }
    return kNone;
}

std::uint32_t VTAlarmMaskManager::RestoreReturnPool()
{
    VTObjectServices* services = VTGetObjectServices();
    // With alarms still listed this does nothing and keeps the return pool for the last
    // acknowledgement.
    if (services == nullptr || !m_alarms.empty())
        return 0;
    std::uint16_t target = VT_POOL_USER_SETTINGS;
    // The remembered pool may have been deleted during the alarm, so it is checked again before it
    // is shown.
    if (m_returnPool != kNone && HasWorkingSet(*services, m_returnPool))
        target = m_returnPool;
    services->ChangeActivePool(kReasonAcknowledged, target, kNone);
    m_returnPool = kNone;
    return 0;
}

void VTAlarmMaskManager::RememberReturnPool(std::uint16_t poolId)
{
    VTObjectServices* services = VTGetObjectServices();
    if (services == nullptr)
        return;
    const VTWorkingSet* workingSet = WorkingSetOf(PoolOf(*services, poolId));
    // A pool that fails the test leaves the earlier return pool in place instead of clearing it.
    if (workingSet != nullptr && workingSet->GetSelectable() != 0)
        m_returnPool = poolId;
}

VTAlarmMask* VTAlarmMaskManager::FindAlarmMask(std::uint16_t poolId, std::uint16_t maskId) const
{
    const auto found = std::find_if(m_alarms.begin(), m_alarms.end(), [&](const VTAlarmMaskRef& alarm) {
        return alarm.GetPoolId() == poolId && alarm.GetMaskId() == maskId;
    });
    // Null also for a listed alarm whose mask has gone, which is what makes PushActiveAlarmMask
    // replace such an entry.
    return found != m_alarms.end() ? found->GetMask() : nullptr;
}

VTAlarmMask* VTAlarmMaskManager::GetTopAlarmMask() const
{
    return m_alarms.empty() ? nullptr : m_alarms.front().GetMask();
}

bool VTAlarmMaskManager::IsAlarmShown() const
{
    VTObjectServices* services = VTGetObjectServices();
    if (services == nullptr)
        return false;
    const VTObjectPool* active = PoolOf(*services, services->GetActivePoolId());
    const VTWorkingSet* workingSet = WorkingSetOf(active);
    return workingSet != nullptr && active->GetAlarmMask(workingSet->GetActiveMaskId()) != nullptr;
}

namespace {

struct AcousticPattern {
    std::uint16_t count;
    std::uint32_t frequency;
    std::uint16_t onTimeMs;
    std::uint16_t offTimeMs;
    std::int32_t level;  // the sound manager's soft (1), medium (2) or loud (3) level
    std::int32_t priority;
};

constexpr AcousticPattern kAcousticPatterns[] = {
    {10, 784, 100, 50, 3, 24},
    {4, 523, 150, 100, 2, 20},
    {3, 440, 250, 250, 1, 16},
};
constexpr std::uint32_t kFullVolume = 100;

}  // namespace

void VTAlarmMaskManager::PlayAcousticSignal(std::uint8_t signal)
{
    // The bound follows the table, so adding a row would make signal 3 audible.
    if (signal >= std::size(kAcousticPatterns))
        return;
    VTObjectServices* services = VTGetObjectServices();
    if (services == nullptr)
        return;
    const AcousticPattern& pattern = kAcousticPatterns[signal];
    services->PlayTone(pattern.count, pattern.frequency, pattern.onTimeMs, pattern.offTimeMs, pattern.level,
                       pattern.priority, kFullVolume);
}
