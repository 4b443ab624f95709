// The auxiliary assignment screen of pool 3203: the five rows over the
// current list, scrolling, the filter, the status list, the per-row unit and
// input lists and the operator's enter actions. Everything shown changes
// through commands to the pool's own objects.

#include <algorithm>
#include <array>
#include <vector>

#include "DebugHistory/DebugHistory.hpp"
#include "VTAuxControl/VTAuxControls.hpp"
#include "VTObjects/VTAuxObjects.hpp"
#include "VTObjects/VTFields.hpp"
#include "VTObjects/VTInputList.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTObjects/VTPointer.hpp"

namespace {

namespace ids = kx3::auxcontrols;

constexpr std::uint8_t kHideShow = 0xA0;
constexpr std::uint8_t kEnableDisable = 0xA1;
constexpr std::uint8_t kChangeSize = 0xA6;
constexpr std::uint8_t kChangeAttribute = 0xAF;
constexpr std::uint8_t kChangeChildPosition = 0xB4;
// Attribute ids differ by object type: a polygon's line and fill
// attributes are 3 and 4, a rectangle's 1 and 5.
constexpr std::uint8_t kLineAttributesAttribute = 3;
constexpr std::uint8_t kFillAttributesAttribute = 4;
constexpr std::uint8_t kRectangleLineAttributes = 1;
constexpr std::uint8_t kRectangleFillAttributes = 5;
constexpr std::uint8_t kRows = 5;
constexpr std::uint32_t kUnmapped = VTAuxControlAssignment::kRemoval;
constexpr std::uint32_t kListedFunctionTypes = 15;
constexpr std::uint16_t kCursorTop = 92;
constexpr std::uint16_t kRowPitch = 76;
constexpr std::uint16_t kCursorOff = 800;
constexpr std::uint16_t kWideColumn = 100;
constexpr std::uint16_t kNarrowColumn = 72;
constexpr std::uint32_t kReasonOwnPool = 7;
// The working set object's proprietary attribute that names the mask to
// come back to.
constexpr std::uint8_t kReturnMaskAttribute = 207;

constexpr std::array<std::uint16_t, kRows> kRowAssigned = {ids::RowAssigned0, ids::RowAssigned1, ids::RowAssigned2,
                                                            ids::RowAssigned3, ids::RowAssigned4};
constexpr std::array<std::uint16_t, kRows> kInputSingle = {ids::InputSingle0, ids::InputSingle1, ids::InputSingle2,
                                                            ids::InputSingle3, ids::InputSingle4};
constexpr std::array<std::uint16_t, kRows> kFunctionSingle = {ids::FunctionSingle0, ids::FunctionSingle1,
                                                               ids::FunctionSingle2, ids::FunctionSingle3,
                                                               ids::FunctionSingle4};
constexpr std::array<std::uint16_t, kRows> kFunctionLock = {ids::FunctionLock0, ids::FunctionLock1, ids::FunctionLock2,
                                                             ids::FunctionLock3, ids::FunctionLock4};
constexpr std::array<std::uint16_t, kRows> kConflictMarkerPointer = {
    ids::ConflictMarkerPointer0, ids::ConflictMarkerPointer1, ids::ConflictMarkerPointer2,
    ids::ConflictMarkerPointer3, ids::ConflictMarkerPointer4};
constexpr std::array<std::uint16_t, kRows> kConflictMarker = {ids::ConflictMarker0, ids::ConflictMarker1,
                                                               ids::ConflictMarker2, ids::ConflictMarker3,
                                                               ids::ConflictMarker4};
constexpr std::array<std::uint16_t, kRows> kConflictNumber = {ids::ConflictNumber0, ids::ConflictNumber1,
                                                               ids::ConflictNumber2, ids::ConflictNumber3,
                                                               ids::ConflictNumber4};

// The navigation keys and the user settings masks they open.
constexpr std::array<std::pair<std::uint16_t, std::uint16_t>, 7> kNavigation = {{{ids::NavSettingsKey, 2251},
                                                                                 {ids::SettingsIndicator, 2217},
                                                                                 {ids::NavLanguageKey, 2282},
                                                                                 {ids::NavDisplayKey, 2213},
                                                                                 {ids::NavSoundKey, 2161},
                                                                                 {ids::NavNetworkKey, 2300},
                                                                                 {ids::NavInfoKey, 2325}}};

std::uint16_t PoolOf(std::uint32_t key) { return static_cast<std::uint16_t>(key >> 16); }
std::uint16_t IdOf(std::uint32_t key) { return static_cast<std::uint16_t>(key & 0xFFFF); }

}  // namespace

// --- Own commands ---

void VTAuxControls::PostCommand(std::uint8_t code, std::uint16_t objectId, std::initializer_list<std::uint8_t> rest)
{
    // Eight bytes, padded with 0xFF; longer only when the command is.
    std::vector<std::uint8_t> command(std::max<std::size_t>(8, 3 + rest.size()), 0xFF);
    command[0] = code;
    command[1] = static_cast<std::uint8_t>(objectId);
    command[2] = static_cast<std::uint8_t>(objectId >> 8);
    std::copy(rest.begin(), rest.end(), command.begin() + 3);
    m_host.PostOwnCommand(kPoolId, command.data(), static_cast<std::uint32_t>(command.size()));
}

void VTAuxControls::HideShow(std::uint16_t objectId, bool show)
{
    PostCommand(kHideShow, objectId, {static_cast<std::uint8_t>(show ? 1 : 0)});
}

void VTAuxControls::EnableObject(std::uint16_t objectId, bool enable)
{
    PostCommand(kEnableDisable, objectId, {static_cast<std::uint8_t>(enable ? 1 : 0)});
}

void VTAuxControls::ChangeAttribute(std::uint16_t objectId, std::uint8_t attribute, std::uint32_t value)
{
    PostCommand(kChangeAttribute, objectId,
                {attribute, static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                 static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)});
}

void VTAuxControls::ChangeWidth(std::uint16_t objectId, std::uint16_t width)
{
    const VTDisplayable* object = GetDisplayableObject(objectId);
    const std::uint16_t height = object != nullptr ? object->GetHeight() : kNarrowColumn;
    PostCommand(kChangeSize, objectId,
                {static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(width >> 8),
                 static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(height >> 8)});
}

// A pointer whose target may lie in another pool: the pool is the object's
// own setting, the id goes through the command path.
void VTAuxControls::PointAt(std::uint16_t pointerId, VTPoolObjRef target)
{
    if (auto* pointer = dynamic_cast<VTPointer*>(FindObject(pointerId)))
        pointer->SetValuePoolId(target.GetPoolId() == kPoolId || target.IsNull() ? kNoId : target.GetPoolId());
    ChangeNumericValue(pointerId, target.IsNull() ? kNoId : target.GetObjectId());
}

void VTAuxControls::PointAtOwn(std::uint16_t pointerId, std::uint16_t objectId)
{
    PointAt(pointerId, objectId == kNoId ? VTPoolObjRef() : VTPoolObjRef(kPoolId, objectId));
}

void VTAuxControls::MoveCursor()
{
    const std::uint16_t y = m_currentAssignmentList.empty()
                                ? kCursorOff
                                : static_cast<std::uint16_t>(kCursorTop + kRowPitch * m_focusRow);
    std::uint16_t x = 0;
    if (const auto* mask = dynamic_cast<const VTParent*>(FindObject(kMainMask)))
        for (const VTObjectRef& child : mask->GetChildren())
            if (child.objectId == ids::Cursor)
                x = static_cast<std::uint16_t>(child.x);
    PostCommand(kChangeChildPosition, kMainMask,
                {static_cast<std::uint8_t>(ids::Cursor.id & 0xFF), static_cast<std::uint8_t>(ids::Cursor.id >> 8),
                 static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x >> 8), static_cast<std::uint8_t>(y),
                 static_cast<std::uint8_t>(y >> 8)});
}

// --- Availability of what the rows show ---

bool VTAuxControls::IsAnyAuxFunctionAvailable()
{
    // A function is the operator's once its working set sent its preferred
    // assignment, refused or not.
    for (VTAuxFunction* function : m_table.GetAuxFunctionList()) {
        const VTObjectPool* pool = m_host.GetObjectPool(function->GetPoolId());
        const VTAuxControlAssignment* assignment =
            m_table.GetAssignment((std::uint32_t{function->GetPoolId()} << 16) | function->GetObjectId());
        if (pool != nullptr && !pool->IsTimedOut() && !pool->IsInTransfer() && assignment != nullptr &&
            assignment->IsReady())
            return true;
    }
    return false;
}

bool VTAuxControls::IsAnyAuxInputAvailable()
{
    for (const VTAuxFunction* input : m_table.GetAuxInputsForFunctionType(VTAuxControlTable::kAnyFunctionType))
        if (m_host.GetAuxInputUnitStatus(input->GetPoolId()) == 1)
            return true;
    return false;
}

// --- The view ---

void VTAuxControls::RebuildView()
{
    std::lock_guard lock(m_lock);
    if (!m_stopping)
        ApplyWaitingAssignments();
    const bool functions = IsAnyAuxFunctionAvailable();
    const bool inputs = IsAnyAuxInputAvailable();
    DebugHistoryLog(VTAuxControlLog(),
                    "VTAuxControls::RebuildView() - INFO: IsAnyAuxFunctionAvailable(): [%d], IsAnyAuxInputAvailable(): "
                    "[%d]",
                    int(functions), int(inputs));
    for (std::uint32_t type = 0; type < kListedFunctionTypes; ++type)
        RefreshInputListOfType(type);
    // The lists can be operated only with something on both sides; the
    // status stays the operator's choice whoever comes and goes.
    EnableListControls(true);
    if (functions) {
        OnChangeFilter(m_filter);
        return;
    }
    m_currentAssignmentList.clear();
    RedrawRows();
    MoveCursor();
}

void VTAuxControls::OnChangeFilter(std::uint8_t index)
{
    std::lock_guard lock(m_lock);
    DebugHistoryLog(VTAuxControlLog(), "AuxControls::OnChangeFilter() - INFO: New list index: [%d]", int(index));
    const bool functions = IsAnyAuxFunctionAvailable();
    const bool inputs = IsAnyAuxInputAvailable();
    // The implements' functions are listed even while no unit is ready.
    if (!functions) {
        DebugHistoryLog(VTAuxControlLog(),
                        "AuxControls::OnChangeFilter() - INFO: IsAnyAuxFunctionAvailable(): [%d], "
                        "IsAnyAuxInputAvailable(): [%d]",
                        int(functions), int(inputs));
        return;
    }
    switch (index) {
    case 0:
        m_currentAssignmentList = m_table.GetAllList(0);
        break;
    case 1:
        m_currentAssignmentList = m_table.GetConflictList();
        break;
    case 2:
        m_currentAssignmentList = m_table.GetAssignedList(0);
        break;
    case 3:
        m_currentAssignmentList = m_table.GetUnassignedList(0);
        break;
    default:
        break;
    }
    if (index <= 3) {
        m_filter = index;
        m_filterActive = index != 0;
    }
    const std::uint32_t last = m_currentAssignmentList.empty() ? 0 : std::uint32_t(m_currentAssignmentList.size() - 1);
    if (m_scrollPos > last)
        m_scrollPos = last;
    if (m_focusRow > last)
        m_focusRow = static_cast<std::uint8_t>(last);
    // The cursor's row never lies above the list's top.
    if (m_focusRow > m_scrollPos)
        m_focusRow = static_cast<std::uint8_t>(m_scrollPos);
    MoveCursor();
    ChangeScrollBar(true, static_cast<std::uint16_t>(std::min<std::size_t>(m_currentAssignmentList.size(), 0xFFFF)));
    RedrawRows();
}

VTAuxControlAssignment* VTAuxControls::EntryOfRow(std::uint8_t row) const
{
    // ScrollPos - focus row + row, checked against the list on every use.
    const std::int64_t index = std::int64_t(m_scrollPos) - m_focusRow + row;
    if (index < 0 || index >= std::int64_t(m_currentAssignmentList.size()))
        return nullptr;
    return m_currentAssignmentList[std::size_t(index)];
}

void VTAuxControls::RedrawRows()
{
    std::lock_guard lock(m_lock);
    if (m_stopping)
        return;
    for (std::uint8_t r = 0; r < kRows; ++r)
        HideShow(static_cast<std::uint16_t>(ids::RowEntry0 + r), EntryOfRow(r) != nullptr);
    const bool up = m_scrollPos > 0;
    const bool down = !m_currentAssignmentList.empty() && m_scrollPos + 1 < m_currentAssignmentList.size();
    ChangeAttribute(ids::UpArrow, kFillAttributesAttribute, up ? ids::ArrowOnFill : ids::ArrowOffFill);
    ChangeAttribute(ids::UpArrow, kLineAttributesAttribute, up ? ids::ArrowLine.id : kNoId);
    ChangeAttribute(ids::DownArrow, kFillAttributesAttribute, down ? ids::ArrowOnFill : ids::ArrowOffFill);
    ChangeAttribute(ids::DownArrow, kLineAttributesAttribute, down ? ids::ArrowLine.id : kNoId);
    if (!m_currentAssignmentList.empty())
        UpdateMappingScreen();
}

void VTAuxControls::UpdateMappingScreen()
{
    std::lock_guard lock(m_lock);
    DebugHistoryLog(VTAuxControlLog(),
                    "VTAuxControls::UpdateMappingScreen() - INFO: CurrentAssignmentList.size(): [%d], ScrollPos: [%d]",
                    int(m_currentAssignmentList.size()), int(m_scrollPos));
    if (!m_currentAssignmentList.empty())
        for (std::uint8_t r = 0; r < kRows; ++r)
            ShowRow(r);
    ChangeScrollBar(false, static_cast<std::uint16_t>(m_scrollPos));
}

// The working set object of a pool, or nothing.
VTPoolObjRef VTAuxControls::WorkingSetOf(std::uint16_t poolId)
{
    const VTObjectPool* pool = m_host.GetObjectPool(poolId);
    if (pool == nullptr || pool->GetWorkingSetObjectId() == kNoId)
        return VTPoolObjRef();
    return VTPoolObjRef(poolId, pool->GetWorkingSetObjectId());
}

void VTAuxControls::ShowRow(std::uint8_t r)
{
    VTAuxControlAssignment* entry = EntryOfRow(r);
    if (entry == nullptr)
        return;
    const std::uint32_t functionKey = entry->GetFunctionKey();
    const VTAuxFunction* function = m_table.GetAuxFunction(functionKey);
    const VTObjectPool* functionPool = m_host.GetObjectPool(PoolOf(functionKey));
    const bool inGroup = entry->GetConflictGroupNumber() != 0;
    const bool member = inGroup && !m_table.IsConflictOrigin(functionKey);
    if (function != nullptr && functionPool != nullptr && !functionPool->IsTimedOut()) {
        m_rowFunction[r] = VTPoolObjRef(PoolOf(functionKey), IdOf(functionKey));
        m_rowFunctionWorkingSet[r] = WorkingSetOf(PoolOf(functionKey));
        PointAt(static_cast<std::uint16_t>(ids::FunctionPointer0 + r), m_rowFunction[r]);
        PointAt(static_cast<std::uint16_t>(ids::FunctionWorkingSet0 + r), m_rowFunctionWorkingSet[r]);
    }
    std::uint32_t input = 0;
    const std::uint32_t queued = entry->GetQueuedInputKey();
    if (m_status != kEnabled)
        input = queued != 0 && queued != kUnmapped ? queued : 0;
    else
        input = member ? (queued != kUnmapped ? queued : 0) : entry->GetAssignedInputKey();
    if (function != nullptr) {
        const std::uint32_t type = function->GetFunctionType();
        if (r == m_focusRow && !function->IsAssignmentLocked() && type < kListedFunctionTypes) {
            ShowAuxInputWithDropDownLists(functionKey, input, r, type);
        } else {
            ChangeWidth(static_cast<std::uint16_t>(ids::UnitColumn0 + r), kNarrowColumn);
            ChangeWidth(static_cast<std::uint16_t>(ids::InputColumn0 + r), kNarrowColumn);
            PointAt(static_cast<std::uint16_t>(ids::UnitPointer0 + r),
                    input != 0 ? WorkingSetOf(PoolOf(input)) : VTPoolObjRef(kPoolId, ids::Placeholder));
            PointAt(static_cast<std::uint16_t>(ids::InputPointer0 + r),
                    input != 0 ? VTPoolObjRef(PoolOf(input), IdOf(input)) : VTPoolObjRef(kPoolId, ids::Placeholder));
        }
    }
    const bool shown = entry->GetAssignedInputKey() != 0 || (queued != 0 && queued != kUnmapped);
    HideShow(kRowAssigned[r], shown);
    PointAtOwn(static_cast<std::uint16_t>(ids::RowFramePointer0 + r),
               shown ? static_cast<std::uint16_t>(ids::RowFrame0 + r) : kNoId);
    if (shown) {
        const std::uint16_t frame = static_cast<std::uint16_t>(ids::RowFrame0 + r);
        const bool disabled = m_status == kDisabled;
        const std::uint16_t line = disabled ? (member ? ids::DisabledMemberLine.id : ids::DisabledFrameLine.id)
                                            : ids::FrameLine.id;
        const std::uint16_t fill = disabled ? kNoId : (member ? ids::MemberFill.id : ids::RowFill.id);
        ChangeAttribute(frame, kRectangleLineAttributes, line);
        ChangeAttribute(frame, kRectangleFillAttributes, fill);
    }
    if (inGroup) {
        const VTAuxFunction* inputObject = input != 0 ? m_table.GetAuxInput(input) : nullptr;
        const bool lockedFunction = function != nullptr && function->IsAssignmentLocked();
        PointAtOwn(kInputSingle[r], inputObject != nullptr && inputObject->IsSingleAssignment() ? ids::SingleInputIcon.id : kNoId);
        PointAtOwn(kFunctionSingle[r],
                   function != nullptr && function->IsSingleAssignment() ? ids::SingleInputIcon.id : kNoId);
        PointAtOwn(kFunctionLock[r], lockedFunction ? ids::LockIcon.id : kNoId);
        PointAtOwn(kConflictMarkerPointer[r], kConflictMarker[r]);
        ChangeNumericValue(kConflictNumber[r], entry->GetConflictGroupNumber());
    } else {
        PointAtOwn(kInputSingle[r], kNoId);
        PointAtOwn(kFunctionSingle[r], kNoId);
        PointAtOwn(kFunctionLock[r], kNoId);
        PointAtOwn(kConflictMarkerPointer[r], kNoId);
    }
}

void VTAuxControls::ShowAuxInputWithDropDownLists(std::uint32_t functionKey, std::uint32_t input, std::uint8_t r,
                                                  std::uint32_t type)
{
    const auto listId = static_cast<std::uint16_t>(ids::UnitList0 + type);
    ChangeWidth(static_cast<std::uint16_t>(ids::UnitColumn0 + r), kWideColumn);
    PointAtOwn(static_cast<std::uint16_t>(ids::UnitPointer0 + r), listId);
    auto* list = dynamic_cast<VTInputList*>(GetInputList(listId));
    // The unit the operator chose for this function, while still listed,
    // keeps the row offering its inputs.
    if (m_unitChoice.function != 0 && m_unitChoice.function == functionKey && list != nullptr)
        for (std::uint32_t i = 1; i < list->GetItemCount(); ++i) {
            const auto* item = dynamic_cast<const VTPointer*>(list->GetItemObject(i));
            if (item != nullptr && item->GetValuePoolId() == m_unitChoice.pool) {
                ChangeNumericValue(listId, i);
                ChangeWidth(static_cast<std::uint16_t>(ids::InputColumn0 + r), kWideColumn);
                PointAtOwn(static_cast<std::uint16_t>(ids::InputPointer0 + r), ids::InputListTarget);
                return;
            }
        }
    m_unitChoice = {};
    ChangeWidth(static_cast<std::uint16_t>(ids::InputColumn0 + r), kNarrowColumn);
    if (input == 0) {
        ChangeNumericValue(listId, 0);
        PointAtOwn(static_cast<std::uint16_t>(ids::InputPointer0 + r), ids::Placeholder);
        return;
    }
    bool found = false;
    if (list != nullptr)
        for (std::uint32_t i = 0; i < list->GetItemCount() && !found; ++i) {
            const auto* item = dynamic_cast<const VTPointer*>(list->GetItemObject(i));
            if (item != nullptr && item->GetValuePoolId() == PoolOf(input)) {
                ChangeNumericValue(listId, i);
                found = true;
            }
        }
    if (!found)
        DebugHistoryLog(VTAuxControlLog(), "VTAuxControls::ShowAuxInputWithDropDownLists() - INFO: Couldn't find input WS icon.");
    ChangeWidth(static_cast<std::uint16_t>(ids::InputColumn0 + r), kWideColumn);
    PointAt(static_cast<std::uint16_t>(ids::InputPointer0 + r), VTPoolObjRef(PoolOf(input), IdOf(input)));
}

void VTAuxControls::RefreshLists()
{
    std::lock_guard lock(m_lock);
    EnableListControls(true);
    if (m_filterActive && m_filter != 1)
        OnChangeFilter(m_filter);
    UpdateMappingScreen();
}

void VTAuxControls::EnableListControls(bool enable)
{
    std::lock_guard lock(m_lock);
    const bool target = enable && IsAnyAuxFunctionAvailable() && IsAnyAuxInputAvailable();
    // The status is the operator's setting: it can be chosen before any
    // implement or unit is there, and what it says is applied when they
    // come. Only a running exchange holds it.
    const bool first = !m_listControlsApplied;
    if (first || enable != m_statusListEnabled) {
        m_statusListEnabled = enable;
        EnableObject(kStatusList, enable);
    }
    if (!first && target == m_listControlsEnabled)
        return;
    m_listControlsApplied = true;
    m_listControlsEnabled = target;
    DebugHistoryLog(VTAuxControlLog(), "VTAuxControls::EnableListControls() - INFO: %s List Controls",
                    target ? "Enabling" : "Disabling");
    for (std::uint32_t type = 0; type < kListedFunctionTypes; ++type) {
        const auto listId = static_cast<std::uint16_t>(ids::UnitList0 + type);
        if (GetInputList(listId) != nullptr)
            EnableObject(listId, target);
    }
    if (m_status == kEnabled)
        EnableObject(kFilterList, target);
    EnableObject(ids::InputChoice, target);
    EnableObject(ids::ScrollUp, target);
    EnableObject(ids::ScrollDown, target);
}

// --- The unit lists ---

void VTAuxControls::RefreshInputListOfType(std::uint32_t type)
{
    if (type >= kListedFunctionTypes)
        return;
    const auto listId = static_cast<std::uint16_t>(ids::UnitList0 + type);
    auto* list = dynamic_cast<VTInputList*>(GetInputList(listId));
    if (list == nullptr)
        return;
    for (std::uint32_t i = 0; i < list->GetItemCount(); ++i)
        if (auto* item = dynamic_cast<VTPointer*>(list->GetItemObject(i)); item != nullptr && i != 0)
            PointAt(item->GetObjectId(), VTPoolObjRef());
    BuildInputList(m_table.GetAuxInputsForFunctionType(type), listId);
}

void VTAuxControls::BuildInputList(const std::vector<VTAuxFunction*>& inputs, std::uint16_t listId)
{
    auto* list = dynamic_cast<VTInputList*>(GetInputList(listId));
    if (list == nullptr)
        return;
    for (const VTAuxFunction* input : inputs) {
        const std::uint16_t poolId = input->GetPoolId();
        if (m_host.GetAuxInputUnitStatus(poolId) != 1)
            continue;
        if (m_host.GetObjectPool(poolId) == nullptr) {
            Lock("VTAuxControls::BuildInputList() - INFO: Couldn't determine ObjectPool. Aux Control LOCKED.");
            continue;
        }
        // An item belongs to the unit whose pool it points into; one that
        // points nowhere is free.
        VTPointer* free = nullptr;
        bool listed = false;
        for (std::uint32_t i = 1; i < list->GetItemCount() && !listed; ++i) {
            auto* item = dynamic_cast<VTPointer*>(list->GetItemObject(i));
            if (item == nullptr)
                continue;
            if (item->GetValuePoolId() == poolId)
                listed = true;
            else if (item->GetValuePoolId() == kNoId && free == nullptr)
                free = item;
        }
        if (listed)
            continue;
        if (free == nullptr)
            free = NewListPointer();
        if (free == nullptr)
            continue;
        if (std::find(list->GetItems().begin(), list->GetItems().end(), free->GetObjectId()) == list->GetItems().end())
            list->AddItem(free);
        PointAt(free->GetObjectId(), WorkingSetOf(poolId));
    }
    list->SetValue(0, false);
}

// A new 72 x 72 pointer for a list item, with the first free id at or above
// the counter; none (and one line) when the pool has no free id left.
VTPointer* VTAuxControls::NewListPointer()
{
    std::uint32_t id = m_nextListPointerId;
    while (id < kNoId && FindObject(static_cast<std::uint16_t>(id)) != nullptr)
        ++id;
    if (id >= kNoId) {
        DebugHistoryLog(VTAuxControlLog(),
                        "VTAuxControls::BuildInputList() - ERROR: No free object id left for a list item.");
        return nullptr;
    }
    const std::uint8_t record[5] = {static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8), VT_TYPE_OBJECT_POINTER,
                                    0xFF, 0xFF};
    if (ParseObjects(record, sizeof record) != 0)
        return nullptr;
    m_nextListPointerId = id + 1;
    return dynamic_cast<VTPointer*>(FindObject(static_cast<std::uint16_t>(id)));
}

// --- The operator's actions ---

// From the queueing of an assignment until the lists are refreshed after the
// queue has run empty: a choice made before that refresh would be drawn over
// by it, so it is refused like one made during the exchange itself.
bool VTAuxControls::SendingAssignments() const
{
    if (m_sender.IsBusy())
        return true;
    return m_sender.IsEnabled() && m_sender.IsRunning() && !m_sender.IsSleeping() && m_sender.GetQueueSize() > 0;
}

VTAuxControlAssignment* VTAuxControls::FocusEntry() const
{
    if (m_scrollPos >= m_currentAssignmentList.size())
        return nullptr;
    return m_currentAssignmentList[m_scrollPos];
}

std::uint32_t VTAuxControls::OnSelectInputUnit(std::uint16_t listId)
{
    std::lock_guard lock(m_lock);
    VTAuxControlAssignment* entry = FocusEntry();
    auto* list = dynamic_cast<VTInputList*>(GetInputList(listId));
    if (entry == nullptr || list == nullptr || list->IsOpen())
        return 0;
    const VTObjectPool* pool = m_host.GetObjectPool(PoolOf(entry->GetFunctionKey()));
    if (pool == nullptr || pool->IsTimedOut() || pool->IsInTransfer())
        return 0;
    // The list already shows the choice; passing over it silently would let
    // the operator believe the row now offers the unit's inputs.
    if (SendingAssignments())
        return kRefusedWhileSending;
    auto* choices = dynamic_cast<VTInputList*>(GetInputList(ids::InputChoice));
    const std::uint8_t item = list->GetValue();
    const auto row = m_focusRow;
    if (item != 0) {
        const auto* unit = dynamic_cast<const VTPointer*>(list->GetItemObject(item));
        if (choices != nullptr) {
            choices->RemoveAllItems();
            m_inputChoiceKeys.clear();
            // Each input through a pointer of this pool, as the list's items
            // must be; the pointers are reused from one choice to the next.
            if (unit != nullptr)
                for (VTAuxFunction* input : m_table.GetInputChoices(unit->GetValuePoolId(), entry->GetFunctionKey())) {
                    const std::size_t n = m_inputChoiceKeys.size();
                    if (n == m_inputChoicePointers.size()) {
                        VTPointer* pointer = NewListPointer();
                        if (pointer == nullptr)
                            break;
                        m_inputChoicePointers.push_back(pointer->GetObjectId());
                    }
                    const std::uint16_t pointerId = m_inputChoicePointers[n];
                    PointAt(pointerId, VTPoolObjRef(input->GetPoolId(), input->GetObjectId()));
                    choices->AddItem(pointerId);
                    m_inputChoiceKeys.push_back((std::uint32_t{input->GetPoolId()} << 16) | input->GetObjectId());
                }
            choices->SetValue(0, false);
        }
        PointAtOwn(static_cast<std::uint16_t>(ids::InputPointer0 + row), ids::InputListTarget);
        ChangeWidth(static_cast<std::uint16_t>(ids::InputColumn0 + row), kWideColumn);
        m_unitChoice = {entry->GetFunctionKey(), unit != nullptr ? unit->GetValuePoolId() : kNoObject};
        return 0;
    }
    if (choices != nullptr)
        choices->RemoveAllItems();
    m_inputChoiceKeys.clear();
    m_unitChoice = {};
    PointAtOwn(static_cast<std::uint16_t>(ids::InputPointer0 + row), ids::Placeholder);
    OnChangeInputAssignment(true);
    HideShow(kRowAssigned[row], false);
    return 0;
}

void VTAuxControls::OnChangeInputAssignment(bool unassign)
{
    std::lock_guard lock(m_lock);
    if (!m_auxControlEnabled || m_host.IsAlarmMaskOfPoolShown(kPoolId) || m_sender.IsBusy())
        return;
    VTAuxControlAssignment* entry = FocusEntry();
    if (entry == nullptr)
        return;
    std::uint32_t input = kUnmapped;
    if (!unassign) {
        const auto* choices = dynamic_cast<const VTInputList*>(GetInputList(ids::InputChoice));
        const std::uint8_t chosen = choices != nullptr ? choices->GetValue() : 0;
        input = chosen < m_inputChoiceKeys.size() ? m_inputChoiceKeys[chosen] : 0;
    }
    m_unitChoice = {};
    const std::uint32_t functionKey = entry->GetFunctionKey();
    DebugHistoryLog(VTAuxControlLog(),
                    "VTAuxControls::OnChangeInputAssignment() - INFO: Operator has manually changed Input: Input "
                    "PoolId[%d] ObjectId[%d], Function PoolId[%d] ObjectId[%d]",
                    PoolOf(input), IdOf(input), PoolOf(functionKey), IdOf(functionKey));
    const bool member = entry->GetConflictGroupNumber() != 0 && !m_table.IsConflictOrigin(functionKey);
    const std::uint32_t current =
        (m_status != kEnabled || member) ? entry->GetQueuedInputKey() : entry->GetAssignedInputKey();
    if (input == current || (input == kUnmapped && current == 0)) {
        DebugHistoryLog(VTAuxControlLog(),
                        "VTAuxControls::OnChangeInputAssignment() - INFO: New selection equals current selection");
        return;
    }
    entry->SetQueuedInputKey(input);
    const bool conflict = m_table.EvaluateAssignment(entry);
    m_host.RefreshRegionsAuxIndicator();
    if (m_status == kEnabled) {
        if (conflict)
            m_sender.RemoveAssignment(functionKey, 1, 0);
        else
            m_sender.SendQueuedAssignments();
    }
    m_wake.notify_all();
    RedrawRows();
}

std::uint32_t VTAuxControls::OnScroll(bool down)
{
    if (m_currentAssignmentList.empty())
        return 0;
    if (SendingAssignments())
        return kRefusedWhileSending;
    if (!down && m_scrollPos > 0) {
        --m_scrollPos;
        if (m_focusRow > 0) {
            --m_focusRow;
            MoveCursor();
        }
    } else if (down && m_scrollPos + 1 < m_currentAssignmentList.size()) {
        ++m_scrollPos;
        if (m_focusRow + 1 < kRows) {
            ++m_focusRow;
            MoveCursor();
        }
    } else {
        return 0;
    }
    RedrawRows();
    return 0;
}

bool VTAuxControls::OnNavigationKey(std::uint16_t objectId)
{
    for (const auto& [key, mask] : kNavigation)
        if (key == objectId) {
            m_host.ChangeActivePool(kReasonOwnPool, VT_POOL_USER_SETTINGS, mask);
            return true;
        }
    return false;
}

std::uint32_t VTAuxControls::OnScreenObject(std::uint16_t objectId)
{
    std::lock_guard lock(m_lock);
    if (OnNavigationKey(objectId))
        return 0;
    const auto* listOf = [this](std::uint16_t id) { return dynamic_cast<const VTInputList*>(GetInputList(id)); }(objectId);
    const bool open = listOf != nullptr && listOf->IsOpen();
    switch (objectId) {
    case ids::ScrollUp:
        return OnScroll(false);
    case ids::ScrollDown:
        return OnScroll(true);
    case ids::AssignKey:
        RedrawRows();
        return 0;
    case ids::FilterList:
        if (open)
            return 0;
        if (SendingAssignments())
            return kRefusedWhileSending;
        OnChangeFilter(listOf != nullptr ? listOf->GetValue() : m_filter);
        return 0;
    case ids::InputChoice:
        if (open || listOf == nullptr)
            return 0;
        if (SendingAssignments())
            return kRefusedWhileSending;
        if (listOf->GetValue() == 0 && m_inputChoiceKeys.empty())
            OnChangeInputAssignment(true);
        else if (FocusEntry() != nullptr)
            OnChangeInputAssignment(false);
        return 0;
    case ids::StatusList:
        if (!open)
            OnChangeStatus(listOf != nullptr ? listOf->GetValue() : m_status);
        return 0;
    case ids::UnassignKey:
        if (m_host.IsAlarmMaskOfPoolShown(kPoolId))
            ChangeActiveMask(kMainMask);
        return 0;
    case ids::ChoiceEnable:
    case ids::ChoiceDisable:
        OnNoticeChoice(objectId);
        return 0;
    case ids::OkButton:
    case ids::CancelButton:
        OnNoticeDecision(false);
        ChangeActiveMask(kMainMask);
        return 0;
    case ids::BackButton:
        OnNoticeDecision(true);
        ReturnToMainMask();
        return 0;
    case ids::DownKey:
        if (m_shownMask == ids::PreferredConflict)
            OnChangeStatus(kDisabled);
        ReturnToMainMask();
        return 0;
    case ids::UpKey:
    case ids::PageUpKey:
    case ids::PageDownKey:
        ChangeActiveMask(kMainMask);
        return 0;
    default:
        break;
    }
    if (objectId >= ids::UnitList0 && objectId <= ids::UnitList14)
        return OnSelectInputUnit(objectId);
    return 0;
}

// The first notice offers to keep auxiliary control disabled; an operator who
// enabled it before the implement came finds that choice made already, so
// that the notice's OK does not undo it.
void VTAuxControls::PresetFirstNoticeChoice()
{
    m_operatorChoiceEnable = m_status == kEnabled;
    ChangeNumericValue(ids::ChoiceEnable, m_operatorChoiceEnable ? 1 : 0);
    ChangeNumericValue(ids::ChoiceDisable, m_operatorChoiceEnable ? 0 : 1);
}

// The two exclusive choices of the first preferred-assignment notice.
void VTAuxControls::OnNoticeChoice(std::uint16_t objectId)
{
    const std::uint16_t other = objectId == ids::ChoiceEnable ? ids::ChoiceDisable.id : ids::ChoiceEnable.id;
    const auto* pressed = dynamic_cast<const VTNumberField*>(FindObject(objectId));
    const auto* partner = dynamic_cast<const VTNumberField*>(FindObject(other));
    const bool set = pressed != nullptr && pressed->GetValue() != 0;
    if (set) {
        ChangeNumericValue(other, 0);
        m_operatorChoiceEnable = objectId == ids::ChoiceEnable;
    } else if (partner == nullptr || partner->GetValue() == 0) {
        ChangeNumericValue(objectId, 1);
    }
}

void VTAuxControls::OnNoticeDecision(bool back)
{
    if (m_shownMask == ids::PreferredFirst) {
        if (back && m_preferredNoticePending)
            m_preferredNoticePending = false;
        else
            OnChangeStatus(m_operatorChoiceEnable ? kEnabled : kDisabled);
    } else if (m_shownMask == ids::Changed) {
        if (m_preferredNoticePending)
            m_preferredNoticePending = false;
        else if (m_status != kDisabled)
            OnChangeStatus(kEnabled);
    }
}

void VTAuxControls::ReturnToMainMask()
{
    ChangeActiveMask(kMainMask);
    if (GetWorkingSet() != nullptr)
        ChangeAttribute(GetWorkingSetObjectId(), kReturnMaskAttribute, kMainMask);
}

void VTAuxControls::OnChangeStatus(int choice)
{
    std::lock_guard lock(m_lock);
    const int before = m_status;
    ApplyStatusChoice(choice);
    if (choice == kEnabled && (before == kDisabled || before == kLearnMode))
        ShowNotice(m_table.GetConflictGroupCount() > 0 ? ids::EnabledConflicts : ids::EnabledAgain);
}

std::uint32_t VTAuxControls::OnEnterRelease()
{
    // What the release acts on, read before the pool's own handling lets go
    // of the pressed button: a touched key of this pool, else the focus.
    const VTPoolObjRef pressed = VTPressedButtonRecord();
    const std::uint16_t focus =
        !pressed.IsNull() && pressed.GetPoolId() == kPoolId ? pressed.GetObjectId() : GetFocusObjectId();
    const std::uint32_t result = VTInternalPool::OnEnterRelease();
    std::lock_guard lock(m_lock);
    DebugHistoryLog(VTAuxControlLog(), "VTAuxControls::OnEnterRelease() - INFO: CursorObjectId: [%d]", int(focus));
    const VTObjectPool* settings = m_host.GetObjectPool(VT_POOL_USER_SETTINGS);
    if (settings == nullptr || settings->GetWorkingSet() == nullptr || !m_screenInitialised || IsSleeping() ||
        OnNavigationKey(focus))
        return result;
    if (!m_host.IsShownPool(kPoolId)) {
        // The filter list touched while another pool is in front brings the
        // screen forward; nothing else acts from behind.
        if (focus == kFilterList && m_host.IsTouchMode()) {
            SetFocusObjectId(kNoId);
            m_host.ChangeActivePool(kReasonOwnPool, kPoolId, kMainMask);
        }
        return result;
    }
    const std::uint32_t refused = OnScreenObject(focus);
    return refused != 0 ? refused : result;
}

// --- Failure popups ---

void VTAuxControls::ShowFailurePopup(std::uint16_t maskId, std::uint32_t /*functionKey*/, std::uint32_t inputKey)
{
    std::lock_guard lock(m_lock);
    VTPoolObjRef unit;
    VTPoolObjRef input;
    if (inputKey != 0 && inputKey != kUnmapped && PoolOf(inputKey) != kNoId && IdOf(inputKey) != kNoId) {
        unit = WorkingSetOf(PoolOf(inputKey));
        input = VTPoolObjRef(PoolOf(inputKey), IdOf(inputKey));
    } else if (const VTAuxControlAssignment* entry = FocusEntry()) {
        // Without an input: what the focus row's lists have selected.
        if (const VTAuxFunction* function = m_table.GetAuxFunction(entry->GetFunctionKey());
            function != nullptr && function->GetFunctionType() < kListedFunctionTypes)
            if (const auto* list = dynamic_cast<const VTInputList*>(
                    GetInputList(static_cast<std::uint16_t>(ids::UnitList0 + function->GetFunctionType()))))
                if (const auto* item = dynamic_cast<const VTPointer*>(list->GetSelectedItemObject()))
                    unit = VTPoolObjRef(item->GetValuePoolId(), item->GetValue());
        if (const auto* choices = dynamic_cast<const VTInputList*>(GetInputList(ids::InputChoice));
            choices != nullptr && choices->GetValue() < m_inputChoiceKeys.size()) {
            const std::uint32_t chosen = m_inputChoiceKeys[choices->GetValue()];
            input = VTPoolObjRef(PoolOf(chosen), IdOf(chosen));
        }
    }
    PointAt(ids::PopupUnit, unit);
    PointAt(ids::PopupInput, input);
    PointAt(ids::PopupFunction, m_rowFunction[m_focusRow % kRows]);
    PointAt(ids::PopupFunctionWorkingSet, m_rowFunctionWorkingSet[m_focusRow % kRows]);
    ShowNotice(maskId);
}
