#include "VTObjects/VTInputList.hpp"

#include <algorithm>

#include "MessageLibrary/VTMessage.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTObjects/VTContainer.hpp"
#include "VTObjects/VTNumberVariable.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTObjects/VTPointer.hpp"
#include "VTObjects/VTRecordFields.hpp"
#include "VTObjects/VTScreenItem.hpp"
#include "VTObjects/VTWorkingSet.hpp"

namespace {

constexpr std::uint8_t kErrorVariable = 5;
constexpr std::uint8_t kErrorOptions = 27;
constexpr std::uint8_t kOptionEnabled = 1;
constexpr std::uint8_t kOptionRealTime = 2;
constexpr std::uint8_t kMaxOptions = 3;
constexpr std::int32_t kScreenHeight = 480;
// The scroll bar goes right of the rows unless that passes this edge.
constexpr std::int32_t kScrollBarEdge = 480;
constexpr std::int32_t kContentInset = 4;
constexpr std::uint8_t kButtonFace = 235;
constexpr std::uint8_t kArrowColour = 0;

// The one drop-down of the terminal. The open list's ids are the object
// model's drop-down record.
struct DropDown {
    std::int32_t selectedRow = 0;
    std::int32_t firstRow = 0;
    bool recentre = false;
    VTRect field;
    std::uint8_t lastReported = VTInputList::kNoValue;
    VTScreenItemList items{256};
};

// Outlives the pools, whose lists look at it when they go.
DropDown& State()
{
    static DropDown& state = *new DropDown;
    return state;
}

VTPoolObjRef SelfOf(const VTObject& object) { return VTPoolObjRef(object.GetPoolId(), object.GetObjectId()); }

} // namespace

// --- The terminal-wide drop-down ---

bool VTInputList::IsDropDownOpen() { return VTIsDropDownOpen(); }
VTScreenItemList& VTInputList::GetDropDownItems() { return State().items; }
std::int32_t VTInputList::GetSelectedRow() { return State().selectedRow; }
std::int32_t VTInputList::GetFirstShownRow() { return State().firstRow; }
const VTRect& VTInputList::GetDropDownField() { return State().field; }

void VTInputList::ResetDropDownForTest()
{
    VTOpenDropDownRecord() = VTPoolObjRef();
    DropDown& state = State();
    state.selectedRow = 0;
    state.firstRow = 0;
    state.recentre = false;
    state.field = VTRect();
    state.lastReported = kNoValue;
    state.items.Clear();
}

// --- VTInputList ---

VTInputList::VTInputList() { StoreBackgroundColour(1); }

VTInputList::~VTInputList()
{
    // Closed without reporting: the pool is going, and with it the working
    // set's macros and the address the report would go to.
    if (VTOpenDropDownRecord() == SelfOf(*this)) {
        VTOpenDropDownRecord() = VTPoolObjRef();
        State().items.Clear();
        State().recentre = true;
    }
}

bool VTInputList::IsProprietary() const
{
    const VTObjectPool* pool = GetPool();
    return pool != nullptr && pool->IsProprietaryPool();
}

std::uint32_t VTInputList::Parse(const std::uint8_t*& cursor, std::uint32_t& remaining)
{
    VTRecordReader reader(cursor, remaining);
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t macroCount = 0;
    reader.Read(width);
    reader.Read(height);
    reader.Read(m_variableId);
    reader.Read(m_value);
    reader.Read(m_itemCount);
    reader.Read(m_options);
    reader.Read(macroCount);
    SetSize(width, height);
    SetMacroCount(macroCount);
    m_enabled = (m_options & kOptionEnabled) != 0 ? 1 : 0;
    m_realTime = (m_options & kOptionRealTime) != 0 ? 1 : 0;
    for (std::uint32_t i = 0; i < m_itemCount && !reader.Failed(); ++i) {
        std::uint16_t id = kNoId;
        reader.Read(id);
        if (!reader.Failed())
            m_items.push_back(id);
    }
    if (reader.Failed())
        return reader.Result();
    return ParseMacros(cursor, remaining);
}

std::uint32_t VTInputList::GetSerializedSize() const
{
    return 12 + std::uint32_t{m_itemCount} * 2 + VTObjectWithMacros::GetSerializedSize();
}

std::uint32_t VTInputList::WriteOptions(std::uint8_t* out)
{
    *out = static_cast<std::uint8_t>((m_enabled != 0 ? kOptionEnabled : 0) | (m_realTime != 0 ? kOptionRealTime : 0));
    return 1;
}

std::uint32_t VTInputList::Emit(std::uint8_t* buffer)
{
    VTRecordWriter writer(buffer);
    writer.Write(GetWidth());
    writer.Write(GetHeight());
    writer.Write(m_variableId);
    writer.Write(m_value);
    writer.Write(m_itemCount);
    writer.Skip(WriteOptions(writer.At()));
    writer.Write(GetMacroCount());
    for (std::uint16_t id : m_items)
        writer.Write(id);
    writer.Skip(EmitMacros(writer.At()));
    return writer.Written();
}

std::uint32_t VTInputList::CheckReferences()
{
    VTObjectPool* pool = GetPool();
    if (pool == nullptr)
        return VT_RESULT_OTHER_ERROR;
    std::uint32_t result = 0;
    if (m_variableId != kNoId && pool->GetNumberVariable(m_variableId) == nullptr) {
        pool->AddError(GetObjectId(), GetType(), kErrorVariable);
        result |= VT_RESULT_BAD_REFERENCE;
    }
    if (m_options > kMaxOptions) {
        pool->AddError(GetObjectId(), GetType(), kErrorOptions);
        result |= VT_RESULT_INVALID_VALUE;
    }
    return result;
}

std::uint64_t VTInputList::GetAllowedChildTypes() const
{
    if (IsProprietary())
        return VTTypeBit(0) | VTTypeBit(3) | VTTypeBits(11, 20) | VTTypeBit(27) | VTTypeBits(31, 33);
    return VTTypeBit(11) | VTTypeBit(12) | VTTypeBit(20) | VTTypeBit(27);
}

std::uint32_t VTInputList::CheckGraph(VTGraphPath& path, std::uint64_t allowed)
{
    std::uint32_t result = VTInputOutputField::CheckGraph(path, allowed);
    VTObjectPool* pool = GetPool();
    if (result != 0 || pool == nullptr)
        return result;
    // Items may be containers in the terminal's own pools, which can hold
    // the list again: the list stands on the path like any parent.
    if (path.depth >= kVTMaxGraphDepth) {
        pool->AddError(static_cast<std::uint16_t>(path.depth), VT_TYPE_NONE, 45);
        return VT_RESULT_CIRCULAR;
    }
    path.entries[path.depth++] = GetPoolObjRef();
    for (std::uint16_t id : m_items) {
        VTObject* item = id == kNoId ? nullptr : pool->FindObject(id);
        if (item == nullptr)
            continue;
        result |= item->CheckGraph(path, GetAllowedChildTypes());
        if (result != 0)
            break;
    }
    --path.depth;
    return result;
}

bool VTInputList::UsesObject(std::uint16_t objectId) const
{
    if (objectId == kNoId || objectId != m_variableId)
        return false;
    const_cast<VTInputList*>(this)->OnChange(m_open != 0 ? VT_CHANGE_REPAINT : VT_CHANGE_NEW_AREA);
    return true;
}

bool VTInputList::IsEnabled(std::uint32_t region)
{
    if (!VTInputOutputField::IsEnabled(region))
        return false;
    for (std::uint32_t i = 0; i < m_items.size(); ++i)
        if (m_items[i] != kNoId && GetItemObject(i) != nullptr)
            return true;
    return false;
}

bool VTInputList::IsSelectable() const { return const_cast<VTInputList*>(this)->IsEnabled(0); }

// --- Items ---

VTObject* VTInputList::GetItemObject(std::uint32_t index) const
{
    const VTObjectPool* pool = GetPool();
    if (pool == nullptr || index >= m_items.size() || m_items[index] == kNoId)
        return nullptr;
    return pool->FindObject(m_items[index]);
}

VTDisplayable* VTInputList::GetShownItemObject() const
{
    const VTObjectPool* pool = GetPool();
    const std::uint8_t value = GetValue();
    if (pool == nullptr || value >= m_items.size() || m_items[value] == kNoId)
        return nullptr;
    return pool->GetDisplayableObject(m_items[value]);
}

VTObject* VTInputList::GetSelectedItemObject() const { return GetItemObject(m_value); }

VTDisplayable* VTInputList::GetItemDisplayable(std::uint32_t index) const
{
    const VTObjectPool* pool = GetPool();
    if (pool == nullptr || index >= m_items.size() || m_items[index] == kNoId)
        return nullptr;
    return pool->GetDisplayableObject(m_items[index]);
}

bool VTInputList::IsItemShowable(const VTObject* object) const
{
    if (object == nullptr)
        return false;
    if (object->GetType() == VT_TYPE_OBJECT_POINTER)
        return static_cast<const VTPointer*>(object)->GetTarget() != nullptr;
    if (object->GetType() == VT_TYPE_CONTAINER)
        return !static_cast<const VTContainer*>(object)->IsHidden();
    return true;
}

std::vector<std::uint8_t> VTInputList::ShownRows() const
{
    std::vector<std::uint8_t> rows;
    const VTObjectPool* pool = GetPool();
    // A list of height 0 has rows of height 0: it shows none.
    if (pool == nullptr || GetHeight() == 0)
        return rows;
    for (std::uint32_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i] == kNoId)
            continue;
        if (IsItemShowable(GetItemObject(i)) && GetItemDisplayable(i) != nullptr)
            rows.push_back(static_cast<std::uint8_t>(i));
    }
    return rows;
}

bool VTInputList::AddItem(std::uint16_t id)
{
    if (m_items.size() >= kMaxItems)
        return false;
    m_items.push_back(id);
    m_itemCount = static_cast<std::uint8_t>(m_items.size());
    return true;
}

bool VTInputList::AddItem(VTObject* object) { return AddItem(object != nullptr ? object->GetObjectId() : kNoId); }

void VTInputList::RemoveItem(std::uint8_t index)
{
    if (index >= m_itemCount || index >= m_items.size())
        return;
    m_items.erase(m_items.begin() + index);
    --m_itemCount;
}

void VTInputList::RemoveAllItems()
{
    m_items.clear();
    m_itemCount = 0;
}

void VTInputList::SetListItem(std::uint8_t index, std::uint16_t id)
{
    if (index >= m_itemCount || index >= m_items.size() || m_items[index] == id)
        return;
    m_items[index] = id;
    OnChange(m_open != 0 ? VT_CHANGE_REPAINT : VT_CHANGE_NEW_AREA);
}

std::uint32_t VTInputList::CheckChangeListItem(std::uint8_t index, std::uint16_t id)
{
    if (index >= m_itemCount || index >= m_items.size())
        return VT_RESULT_INVALID_VALUE;
    if (id == kNoId)
        return VT_RESULT_SECOND_STAGE;
    const VTObjectPool* pool = GetPool();
    const VTObject* object = pool != nullptr ? pool->FindObject(id) : nullptr;
    if (object == nullptr)
        return VT_RESULT_INVALID_ATTRIBUTE;
    if (object->GetType() >= 64 || ((GetAllowedChildTypes() >> object->GetType()) & 1) == 0)
        return VT_RESULT_OTHER_ERROR;
    return VT_RESULT_SECOND_STAGE;
}

std::uint32_t VTInputList::ChangeListItem(std::uint8_t index, std::uint16_t id)
{
    const std::uint32_t check = CheckChangeListItem(index, id);
    if (check != VT_RESULT_SECOND_STAGE)
        return check;
    SetListItem(index, id);
    return 0;
}

// --- Value ---

std::uint8_t VTInputList::GetValue() const
{
    if (const VTNumberVariable* variable = GetNumberVariable())
        return static_cast<std::uint8_t>(variable->GetValue());
    return m_value;
}

void VTInputList::HighlightSelectedItem(bool flag)
{
    if (auto* item = dynamic_cast<VTDisplayable*>(GetItemObject(GetValue())))
        item->SetSelected(flag);
    OnChange(VT_CHANGE_OLD_AREA | VT_CHANGE_REPAINT);
}

void VTInputList::SetValue(std::uint8_t value, bool toVariable)
{
    HighlightSelectedItem(false);
    const std::uint8_t before = GetValue();
    if (VTNumberVariable* variable = GetNumberVariable())
        variable->SetValue(value);
    else
        m_value = value;
    if (GetValue() != before)
        OnChange(VT_CHANGE_NEW_AREA);
    HighlightSelectedItem(toVariable);
}

std::uint32_t VTInputList::CheckChangeValue(std::uint32_t value)
{
    if (m_open != 0 || VTOpenDropDownRecord() == SelfOf(*this))
        return VT_RESULT_INPUT_ACTIVE;
    const std::uint8_t index = static_cast<std::uint8_t>(value);
    if (index == kNoValue)
        return VT_RESULT_SECOND_STAGE;
    if (index >= m_itemCount || index >= m_items.size())
        return VT_RESULT_INVALID_VALUE;
    if (m_items[index] != kNoId && GetItemObject(index) == nullptr)
        return VT_RESULT_INVALID_VALUE;
    return VT_RESULT_SECOND_STAGE;
}

std::uint32_t VTInputList::ChangeValue(std::uint32_t value, bool)
{
    const std::uint32_t check = CheckChangeValue(value);
    if (check != VT_RESULT_SECOND_STAGE)
        return check;
    const std::uint8_t index = static_cast<std::uint8_t>(value);
    if (index != m_value) {
        m_value = index;
        OnChange(VT_CHANGE_NEW_AREA);
    }
    OnEvent(VT_EVENT_ON_CHANGE_VALUE);
    return 0;
}

void VTInputList::SendNumericValue(std::uint8_t value)
{
    VTSmallMessage message;
    const std::uint16_t id = m_variableId != kNoId ? m_variableId : GetObjectId();
    const std::uint8_t bytes[8] = {VT_FUNC_CHANGE_NUMERIC_VALUE,
                                   static_cast<std::uint8_t>(id),
                                   static_cast<std::uint8_t>(id >> 8),
                                   0xFF,
                                   value,
                                   0,
                                   0,
                                   0};
    message.SetData(bytes, sizeof bytes, VT_MSG_KIND_VT_TO_ECU);
    SendMessage(message);
}

void VTInputList::ReportListValue(std::uint8_t value)
{
    DropDown& state = State();
    if (value == state.lastReported)
        return;
    SendNumericValue(value);
    state.lastReported = value;
}

// --- Commands ---

std::uint32_t VTInputList::CheckAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    switch (attributeId) {
    case kAttributeWidth:
    case kAttributeHeight:
        return VT_RESULT_SECOND_STAGE;
    case kAttributeVariable:
        return CheckObjectReference(m_variableId, message.GetUSHRT(4), VT_TYPE_NUMBER_VARIABLE, true);
    case kAttributeOptions:
        if (!IsProprietary())
            return VT_RESULT_INVALID_ATTRIBUTE;
        return message.GetUCHAR(4) > kMaxOptions ? VT_RESULT_INVALID_VALUE : VT_RESULT_SECOND_STAGE;
    default:
        return VTInputOutputField::CheckAttribute(attributeId, message);
    }
}

std::uint32_t VTInputList::SetAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    switch (attributeId) {
    case kAttributeWidth:
    case kAttributeHeight: {
        const std::uint16_t size = message.GetUSHRT(4);
        const std::uint16_t width = attributeId == kAttributeWidth ? size : GetWidth();
        const std::uint16_t height = attributeId == kAttributeHeight ? size : GetHeight();
        if (width == GetWidth() && height == GetHeight())
            return 0;
        if (m_open != 0) {
            SetSize(width, height);
            OnChange(VT_CHANGE_FULL_REDRAW);
        } else {
            OnChange(VT_CHANGE_OLD_AREA);
            SetSize(width, height);
            OnChange(VT_CHANGE_NEW_AREA);
        }
        return 0;
    }
    case kAttributeVariable: {
        bool changed = false;
        const std::uint32_t result =
            SetObjectReference(m_variableId, message.GetUSHRT(4), VT_TYPE_NUMBER_VARIABLE, true, changed);
        if (changed)
            OnChange(m_open != 0 ? VT_CHANGE_REPAINT : VT_CHANGE_NEW_AREA);
        return result;
    }
    case kAttributeOptions: {
        const std::uint8_t options = message.GetUCHAR(4);
        if (!IsProprietary())
            return VT_RESULT_INVALID_ATTRIBUTE;
        if (options > kMaxOptions)
            return VT_RESULT_INVALID_VALUE;
        m_options = options;
        m_enabled = (options & kOptionEnabled) != 0 ? 1 : 0;
        m_realTime = (options & kOptionRealTime) != 0 ? 1 : 0;
        OnChange(VT_CHANGE_NEW_AREA);
        return 0;
    }
    default:
        return VTInputOutputField::SetAttribute(attributeId, message);
    }
}

std::uint32_t VTInputList::PreProcessMessage(const VTMessage& message)
{
    if (message.GetKind() == VT_MSG_KIND_ECU_TO_VT) {
        switch (message.GetCommand()) {
        case VT_FUNC_ECU_CHANGE_NUMERIC_VALUE:
            return CheckChangeValue(message.GetULONG(4));
        case VT_FUNC_CHANGE_LIST_ITEM:
            return CheckChangeListItem(message.GetUCHAR(3), message.GetUSHRT(4));
        case VT_FUNC_CHANGE_BACKGROUND_COLOUR:
            return VT_RESULT_OTHER_ERROR;
        default:
            break;
        }
    }
    return VTInputOutputField::PreProcessMessage(message);
}

std::uint32_t VTInputList::ProcessMessage(const VTMessage& message)
{
    if (message.GetKind() == VT_MSG_KIND_ECU_TO_VT) {
        switch (message.GetCommand()) {
        case VT_FUNC_ECU_CHANGE_NUMERIC_VALUE:
            return ChangeValue(message.GetULONG(4), false);
        case VT_FUNC_CHANGE_LIST_ITEM:
            return ChangeListItem(message.GetUCHAR(3), message.GetUSHRT(4));
        case VT_FUNC_CHANGE_BACKGROUND_COLOUR:
            return VT_RESULT_OTHER_ERROR;
        default:
            break;
        }
    }
    return VTInputOutputField::ProcessMessage(message);
}

// --- Opening and closing ---

bool VTInputList::LayoutDropDown()
{
    const std::vector<std::uint8_t> rows = ShownRows();
    const std::uint8_t value = GetValue();
    if (!rows.empty() && std::find(rows.begin(), rows.end(), value) == rows.end())
        SetValue(rows.front(), false);
    VTObjectPool* pool = GetPool();
    auto* workingSet = pool != nullptr ? dynamic_cast<VTWorkingSet*>(pool->GetWorkingSet()) : nullptr;
    std::int32_t x = 0;
    std::int32_t y = 0;
    if (workingSet == nullptr || !workingSet->FindObjectPositionInActiveMask(GetObjectId(), x, y)) {
        OnEsc();
        return false;
    }
    return true;
}

std::uint32_t VTInputList::OnEnterRelease()
{
    if (m_open == 0) {
        if (!IsEnabled(0))
            return 0;
        VTObjectServices* services = VTGetObjectServices();
        DropDown& state = State();
        if (services != nullptr) {
            services->ReleaseHeldButton();
            state.field = services->GetFocusRect();
        }
        VTOpenDropDownRecord() = SelfOf(*this);
        state.recentre = true;
        m_valueAtOpening = GetValue();
        state.lastReported = m_valueAtOpening;
        state.selectedRow = 0;
        state.firstRow = 0;
        state.items.Clear();
        if (!LayoutDropDown())
            return 0;
        if (ShownRows().empty()) {
            // Nothing to choose from: the list stays closed, and so must the
            // terminal's drop-down, or no field would take input again.
            VTOpenDropDownRecord() = VTPoolObjRef();
            return 0;
        }
        SetSelected(false);
        m_open = 1;
        VTInputOutputField::OnEnterRelease();
        OnChange(VT_CHANGE_FULL_REDRAW);
        return 0;
    }
    Close();
    if (auto* item = dynamic_cast<VTDisplayable*>(GetItemObject(GetValue())))
        item->SetSelected(false);
    const std::uint8_t value = GetValue();
    SendNumericValue(value);
    OnEvent(VT_EVENT_ON_ENTRY_OF_A_VALUE);
    if (value != m_valueAtOpening)
        OnEvent(VT_EVENT_ON_ENTRY_OF_A_NEW_VALUE);
    if (m_pendingValue < 128)
        SetValue(m_pendingValue, true);
    VTInputOutputField::OnEnterRelease();
    OnChange(VT_CHANGE_FULL_REDRAW);
    return 0;
}

void VTInputList::TakeRow(std::uint8_t index)
{
    // The drop-down draws the value of its selected row: both must move, or
    // the next drawing puts the old row back.
    const std::vector<std::uint8_t> rows = ShownRows();
    const auto at = std::find(rows.begin(), rows.end(), index);
    if (at == rows.end())
        return;
    State().selectedRow = static_cast<std::int32_t>(at - rows.begin());
    SetValue(index, true);
}

void VTInputList::Close()
{
    VTOpenDropDownRecord() = VTPoolObjRef();
    State().recentre = true;
    m_open = 0;
}

std::uint32_t VTInputList::OnEsc()
{
    const bool open = m_open != 0 || VTOpenDropDownRecord() == SelfOf(*this);
    if (open) {
        Close();
        State().items.Clear();
        HighlightSelectedItem(false);
        if (m_realTime != 0)
            ReportListValue(m_value);
        else
            SetValue(m_valueAtOpening, false);
    }
    const std::uint32_t result = VTInputOutputField::OnEsc();
    // The rows leave the screen as after a choice, so the field takes the
    // next touch again.
    if (open)
        OnChange(VT_CHANGE_FULL_REDRAW);
    return result;
}

// --- Drawing ---

std::uint16_t VTInputList::GetDropDownButtonWidth() const
{
    const std::uint16_t height = GetHeight();
    return height < 26 ? static_cast<std::uint16_t>(height > 10 ? height - 10 : 0) : 18;
}

void VTInputList::Render(const VTRect& clip, VTScreenItemList& list, std::int32_t x, std::int32_t y,
                         bool selectableContext)
{
    // A list may show itself, directly or through another list, when a pool
    // was rejected or an item was changed at run time.
    VTWalkGuard walk;
    if (clip.IsEmpty() || walk.TooDeep())
        return;
    VTDisplayable::Render(clip, list, x, y, selectableContext);
    VTRect content(x, y, GetWidth(), GetHeight());
    if (IsProprietary())
        content = VTRect(x + kContentInset, y + kContentInset,
                         GetWidth() - GetDropDownButtonWidth() - 2 * kContentInset, GetHeight() - 2 * kContentInset);
    content.Intersect(clip);
    if (content.IsEmpty())
        return;
    const bool openHere = VTOpenDropDownRecord() == SelfOf(*this);
    VTDisplayable* shown = nullptr;
    if (openHere) {
        const VTObjectPool* pool = GetPool();
        if (pool != nullptr && m_valueAtOpening < m_items.size() && m_items[m_valueAtOpening] != kNoId)
            shown = pool->GetDisplayableObject(m_items[m_valueAtOpening]);
    } else {
        shown = GetShownItemObject();
    }
    const std::int32_t contentX = IsProprietary() ? x + kContentInset : x;
    const std::int32_t contentY = IsProprietary() ? y + kContentInset : y;
    if (shown != nullptr) {
        VTRect itemClip(contentX, contentY, shown->GetWidth(), shown->GetHeight());
        itemClip.Intersect(content);
        shown->Render(itemClip, list, contentX, contentY, false);
    }
    if (!IsEnabled(0)) {
        VTRect field(x, y, GetWidth(), GetHeight());
        field.Intersect(clip);
        AddDitherItem(field, list);
    }
}

void VTInputList::Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y)
{
    if (IsProprietary())
        DrawDropDownButton(surface, x, y);
    VTInputOutputField::Draw(surface, x, y);
}

void VTInputList::DrawDropDownButton(VTGALWin32& surface, std::int32_t x, std::int32_t y)
{
    const std::int32_t w = GetWidth();
    const std::int32_t h = GetHeight();
    const std::int32_t e = h < 26 ? h - 10 : 18;
    surface.FillRect(kButtonFace, x + w - e - 4, y + 4, e, h - 8);
    if (e / 2 < 2)
        return;
    for (std::int32_t k = 0; k <= e / 2 - 2; ++k) {
        surface.Line(kArrowColour, x + w - e - 2 + k, y + h / 2 - 2 - k, x + w - 6 - k, y + h / 2 - 2 - k, 1,
                     0xFFFFFFFFu);
        surface.Line(kArrowColour, x + w - e - 2 + k, y + h / 2 + 2 + k, x + w - 6 - k, y + h / 2 + 2 + k, 1,
                     0xFFFFFFFFu);
    }
}

namespace {

// Renders an object of the settings pool at a place, sized for it.
void RenderFrame(VTObjectPool& settings, std::uint16_t id, VTScreenItemList& list, std::int32_t x, std::int32_t y,
                 std::int32_t width, std::int32_t height)
{
    VTDisplayable* object = settings.GetDisplayableObject(id);
    if (object == nullptr)
        return;
    if (width >= 0 && height >= 0)
        object->SetRenderSize(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height));
    const VTRect clip(x, y, object->GetWidth(), object->GetHeight());
    object->Render(clip, list, x, y, false);
}

} // namespace

void VTInputList::RenderScrollBar(VTObjectPool& settings, VTScreenItemList& list, std::int32_t x, std::int32_t top,
                                  std::int32_t rows, std::int32_t fit, std::int32_t first, std::int32_t last)
{
    VTDisplayable* up = settings.GetDisplayableObject(kPageUpButtonId);
    VTDisplayable* down = settings.GetDisplayableObject(kPageDownButtonId);
    VTDisplayable* thumb = settings.GetDisplayableObject(kThumbButtonId);
    VTDisplayable* bar = settings.GetDisplayableObject(kBarButtonId);
    VTDisplayable* track = settings.GetDisplayableObject(kTrackId);
    if (up == nullptr || down == nullptr || thumb == nullptr || bar == nullptr || track == nullptr)
        return;
    const std::int32_t rowHeight = GetHeight();
    const std::int32_t width = GetWidth();
    const std::int32_t bw = up->GetWidth();
    const std::int32_t bh = up->GetHeight();
    const std::int32_t dh = down->GetHeight();
    const std::int32_t tall = (last - first + 2) * rowHeight;
    const std::int32_t barX = x + width + bw < kScrollBarEdge ? x + width : x - bw;
    RenderFrame(settings, kBarButtonId, list, barX - 4, top - 4, bw + 8, tall + 8);
    RenderFrame(settings, kPageUpButtonId, list, barX, top, -1, -1);
    RenderFrame(settings, kPageDownButtonId, list, barX, top + tall - dh, -1, -1);
    const std::int32_t trackHeight = std::max(tall - bh - dh, 0);
    RenderFrame(settings, kTrackId, list, barX, top + bh, track->GetWidth(), trackHeight);
    VTRect thumbRect;
    std::int32_t thumbTop = first;
    VTRect::GetScrollThumbRect(thumbRect, VTRect(barX, top + bh, track->GetWidth(), trackHeight), rows, fit,
                               State().selectedRow, thumbTop);
    if (thumbRect.GetHeight() > 0)
        RenderFrame(settings, kThumbButtonId, list, thumbRect.GetX(), thumbRect.GetY(), thumb->GetWidth(),
                    thumbRect.GetHeight());
}

void VTInputList::RenderDropDown(const VTRect& field, std::int32_t step)
{
    DropDown& state = State();
    VTScreenItemList& list = state.items;
    const std::vector<std::uint8_t> rows = ShownRows();
    const std::int32_t count = static_cast<std::int32_t>(rows.size());
    if (count == 0) {
        // Nothing (left) to show: close as ESC does.
        m_open = 1;
        OnEsc();
        state.recentre = false;
        return;
    }
    if (state.recentre) {
        const auto at = std::find(rows.begin(), rows.end(), GetValue());
        if (at != rows.end())
            state.selectedRow = static_cast<std::int32_t>(at - rows.begin());
    }

    const std::int32_t rowHeight = GetHeight();
    const std::int32_t fieldY = field.GetY();
    const std::int32_t spaceBelow = kScreenHeight - field.GetHeight() - fieldY;
    std::int32_t fit = std::max(spaceBelow, 0) / rowHeight;
    std::int32_t top = fieldY + field.GetHeight();
    const bool upward = fit < count && spaceBelow < fieldY;
    if (upward)
        fit = fieldY / rowHeight;
    fit = std::max(fit, 1);

    const std::int32_t page = std::max(fit - 1, 1);
    std::int32_t move = step;
    if (step > 1) {
        state.recentre = true;
        move = page;
    } else if (step < -1) {
        state.recentre = true;
        move = -page;
    }
    const std::int32_t before = state.selectedRow;
    state.selectedRow = std::clamp(state.selectedRow + move, 0, count - 1);
    if (m_realTime != 0 && (step != 0 || before != state.selectedRow))
        ReportListValue(rows[static_cast<std::size_t>(state.selectedRow)]);

    if (state.recentre)
        state.firstRow = std::max(std::min(state.selectedRow - fit / 2, count - fit), 0);
    if (state.selectedRow < state.firstRow)
        state.firstRow = state.selectedRow;
    if (state.selectedRow >= state.firstRow + fit)
        state.firstRow = state.selectedRow - fit + 1;
    state.firstRow = std::max(state.firstRow, 0);
    const std::int32_t last = std::min(state.firstRow + fit, count) - 1;
    const std::int32_t visible = last - state.firstRow + 1;
    if (upward)
        top = fieldY - visible * rowHeight;

    list.Clear();
    Render(field, list, field.GetX(), fieldY, false);

    VTObjectServices* services = VTGetObjectServices();
    VTObjectPool* settings = services != nullptr ? services->GetObjectPool(VT_POOL_USER_SETTINGS) : nullptr;
    if (settings == nullptr || settings->GetDisplayableObject(kRowsBackgroundId) == nullptr ||
        settings->GetDisplayableObject(kRowsOutlineId) == nullptr) {
        state.recentre = false;
        return;
    }
    const std::int32_t x = field.GetX();
    const std::int32_t width = GetWidth();
    if (fit < count)
        RenderScrollBar(*settings, list, x, top, count, fit, state.firstRow, last);
    RenderFrame(*settings, kRowsBackgroundId, list, x, top, width, rowHeight * visible);
    VTObjectPool* pool = GetPool();
    for (std::int32_t k = 0; k < visible && pool != nullptr; ++k) {
        const std::uint8_t index = rows[static_cast<std::size_t>(state.firstRow + k)];
        const std::int32_t rowY = top + k * rowHeight;
        const VTRect rowRect(x, rowY, width, rowHeight);
        if (VTDisplayable* item = GetItemDisplayable(index)) {
            VTRect itemClip(x, rowY, item->GetWidth(), item->GetHeight());
            itemClip.Intersect(rowRect);
            item->Render(itemClip, list, x, rowY, false);
        }
        VTScreenItem row;
        row.SetReference(SelfOf(*this));
        row.SetPosition(x, rowY);
        row.SetRect(rowRect);
        row.SetListItemIndex(index);
        list.Add(row);
    }
    SetValue(rows[static_cast<std::size_t>(state.selectedRow)], true);
    RenderFrame(*settings, kRowsOutlineId, list, x, top, width, rowHeight * visible);
    state.recentre = false;
}
