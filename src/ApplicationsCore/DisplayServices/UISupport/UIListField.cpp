#include "UISupport/UIListField.hpp"

#include <algorithm>

#include "UISupport/MaskManager.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIItemPool.hpp"
#include "UISupport/UIListFill.hpp"
#include "UISupport/UIManager.hpp"
#include "UISupport/UIRefusalRetry.hpp"

namespace {

constexpr int kMaxItems = 252;
const char* const kFullPopup = "KXAddListItemErrorFullPopup";
const char* const kDuplicatePopup = "KXAddListItemErrorDuplicatePopup";

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

UIManager::InputList List(std::uint16_t id) { return UIManager::InputList{id}; }

}  // namespace

UIListField::UIListField(UIHandlerRouter& router, std::uint16_t listId, std::uint8_t optionFlags,
                         std::uint16_t stringObjectId, std::uint16_t inputAttributesId, std::uint16_t addButtonId)
    : UIAppField(listId),
      m_router(router),
      m_entry(router, UIInputStringPool::GetNextObject()),
      m_options(optionFlags),
      m_stringObject(stringObjectId)
{
    if (HasLeadingEntry())
        m_items.emplace_back();
    if (HasAddEntry())
        m_items.emplace_back();
    const std::uint16_t entry = m_entry.GetObjectId();
    m_delegates.push_back(router.AddHandler(this, &UIListField::OnSelectionChange, listId, UI_ANY_ID));
    // Without an entry object (the input strings used up) the list must not
    // take every input string's text as a new name.
    if (entry != 0xFFFF) {
        m_delegates.push_back(router.AddHandler(this, &UIListField::OnItemEntered, entry, UI_ANY_ID));
        m_delegates.push_back(router.AddHandler(this, &UIListField::OnEntryEscaped, entry, UI_ANY_ID));
    }
    m_delegates.push_back(router.AddHandler(this, &UIListField::OnSelectionResponse, listId, UI_ANY_ID));
    m_delegates.push_back(router.AddHandler(this, &UIListField::OnEnableDisableResponse, listId, UI_ANY_ID));
    if (stringObjectId != 0xFFFF)
        m_delegates.push_back(router.AddHandler(this, &UIListField::OnDefaultText, stringObjectId, UI_ANY_ID));
    if (inputAttributesId != 0xFFFF && entry != 0xFFFF)
        UIManager::ChangeInputStringInputAttributes(kx3::PoolObject<kx3::VTType::InputString>{entry},
                                                    inputAttributesId);
    if (addButtonId != 0xFFFF)
        m_delegates.push_back(router.AddHandler(this, &UIListField::OnAddButton, addButtonId, UI_ANY_ID));
}

UIListField::~UIListField()
{
    // Not the virtual one: a derived list is gone by now.
    UIListField::RemoveItemsFrom(0);
    for (std::uint32_t handle : m_delegates)
        m_router.RemoveHandler(handle);
    UIInputStringPool::ReturnObject(m_entry.GetObjectId());
}

int UIListField::GetOptionItemIndex() const
{
    if (!HasAddEntry())
        return -1;
    return HasLeadingEntry() ? 1 : 0;
}

int UIListField::GetMaximumItemCount() const
{
    return kMaxItems + (HasAddEntry() ? 1 : 0) + (HasLeadingEntry() ? 1 : 0);
}

int UIListField::ToListIndex(int index) const
{
    if (HasLeadingEntry() && index == 0)
        index = 1;
    if (HasAddEntry() && index == GetOptionItemIndex())
        ++index;
    return index;
}

void UIListField::SetSelectedIndex(int index)
{
    if (index == m_selected)
        return;
    m_selected = index;
    UIManager::ChangeInputListValue(GetObjectId(), static_cast<std::uint32_t>(index));
}

std::uint16_t UIListField::GetItemObjectId(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return 0xFFFF;
    return m_items[static_cast<std::size_t>(index)].GetObjectId();
}

bool UIListField::GetItemText(int index, std::string& text) const
{
    if (index < 0 || index >= GetItemCount())
        return false;
    return m_items[static_cast<std::size_t>(index)].GetValue(text);
}

int UIListField::FindItem(const std::string& text) const
{
    const std::string key = Lower(text);
    for (int i = 0; i < GetItemCount(); ++i) {
        std::string item;
        if (!GetItemText(i, item))
            item.clear();
        if (Lower(UITrimSpaces(item)) == key)
            return i;
    }
    return -1;
}

void UIListField::SelectAdded(int index)
{
    if (index < 0) {
        m_addState = ListFullOrFailed;
        return;
    }
    m_addState = AddedOrSelected;
    SetSelectedIndex(index);
}

void UIListField::AddOrSelectItem(const std::string& text)
{
    const int found = FindItem(text);
    if (found >= 0) {
        m_addState = Duplicate;
        SetSelectedIndex(found);
        return;
    }
    SelectAdded(AddItem(text));
}

void UIListField::RequestStringValue()
{
    if (m_stringObject != 0xFFFF)
        UIManager::RequestStringValue(m_stringObject);
}

void UIListField::HideAddEntry(bool hide)
{
    UIManager::ChangeListItem(List(GetObjectId()), hide ? 0xFFFF : kAddEntryObject,
                              static_cast<std::uint8_t>(GetOptionItemIndex()));
}

std::uint16_t UIListField::TakeItemObject() const
{
    return IsFull() ? 0xFFFF : UIOutputStringPool::GetNextObject();
}

int UIListField::AddItem(const std::string& text)
{
    const std::uint16_t id = TakeItemObject();
    if (id == 0xFFFF)
        return -1;
    UIStringField item(id);
    item.SetValue(text);
    return AppendItem(item);
}

int UIListField::AddItem(std::uint16_t variableId)
{
    const std::uint16_t id = TakeItemObject();
    if (id == 0xFFFF)
        return -1;
    UIStringField item(id);
    item.SetVariableReference(variableId);
    return AppendItem(item);
}

int UIListField::AppendItem(const UIStringField& item)
{
    if (IsFull())
        return -1;
    const int index = GetItemCount();
    m_items.push_back(item);
    UIManager::ChangeListItem(List(GetObjectId()), item.GetObjectId(), static_cast<std::uint8_t>(index));
    return index;
}

int UIListField::SetItem(int index, const std::string& text)
{
    if (index < 0 || index >= GetItemCount())
        return AddItem(text);
    UIStringField& item = m_items[static_cast<std::size_t>(index)];
    item.SetValue(text);
    UIManager::ChangeListItem(List(GetObjectId()), item.GetObjectId(), static_cast<std::uint8_t>(index));
    return index;
}

int UIListField::SetItem(int index, std::uint16_t variableId)
{
    if (index < 0 || index >= GetItemCount())
        return AddItem(variableId);
    m_items[static_cast<std::size_t>(index)].SetVariableReference(variableId);
    return index;
}

int UIListField::SetItems(const std::vector<std::string>& texts)
{
    return UIFillListItems(*this, ToListIndex(0), texts);
}

void UIListField::RemoveItemsFrom(int index)
{
    const int first = ToListIndex(index);
    if (first < 0 || first >= GetItemCount())
        return;
    for (int i = first; i < GetItemCount(); ++i) {
        UIStringField& item = m_items[static_cast<std::size_t>(i)];
        UIManager::ChangeListItem(List(GetObjectId()), 0xFFFF, static_cast<std::uint8_t>(i));
        if (item.GetVariableReference() != 0xFFFF)
            UIManager::ChangeOutputStringVariableReference(UIManager::OutputString{item.GetObjectId()},
                                                           UIManager::StringVariable{0xFFFF});
        UIOutputStringPool::ReturnObject(item.GetObjectId());
    }
    m_items.erase(m_items.begin() + first, m_items.end());
    if (m_selected >= first) {
        m_selected = 0;
        UIManager::ChangeInputListValue(GetObjectId(), 0);
    }
}

void UIListField::Choose(int index)
{
    m_previous = m_selected;
    m_selected = index;
    if (!HasAddEntry() || index != GetOptionItemIndex())
        return;
    if (!IsFull()) {
        m_entry.SetValue(std::string());
        UIManager::ActivateInputObject(m_entry.GetObjectId());
        return;
    }
    m_addState = ListFullOrFailed;
    MaskManagerShowPopup(kFullPopup);
    SetSelectedIndex(m_previous);
}

void UIListField::OnSelectionChange(UINumberChangeEvent* event) { Choose(event->GetValueAsByte()); }

void UIListField::OnAddButton(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() == 0)
        Choose(GetOptionItemIndex());
}

void UIListField::OnItemEntered(UIStringChangeEvent* event)
{
    const std::string text = UITrimSpaces(std::string(event->GetString(), event->GetLength()));
    if (text.empty()) {
        // The operator stays in the entry until a name comes or ESC.
        m_addState = BlankText;
        UIManager::ActivateInputObject(m_entry.GetObjectId());
        SetSelectedIndex(m_previous);
        return;
    }
    const int found = FindItem(text);
    if (found >= 0) {
        m_addState = Duplicate;
        MaskManagerShowPopup(kDuplicatePopup);
        SetSelectedIndex(found);
        return;
    }
    SelectAdded(AddItem(text));
}

void UIListField::OnEntryEscaped(UIESCEvent*) { SetSelectedIndex(m_previous); }

void UIListField::OnSelectionResponse(UINumberChangeResponseEvent* event)
{
    m_retry.OnValueResponse(GetObjectId(), *event, true);
}

void UIListField::OnEnableDisableResponse(UIEnableDisableResponseEvent* event)
{
    m_retry.OnEnableDisableResponse(GetObjectId(), *event);
}

void UIListField::OnDefaultText(UIStringValueEvent* event)
{
    m_defaultText = std::string(event->GetString(), event->GetLength()).substr(0, kMaxDefaultTextLength);
}
