#include "UISupport/UIContainerListField.hpp"

#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIListFill.hpp"
#include "UISupport/UIManager.hpp"

UIContainerListField::UIContainerListField(UIHandlerRouter& router, std::uint16_t listId)
    : UIAppField(listId),
      m_router(router),
      m_changeDelegate(router.AddHandler(this, &UIContainerListField::OnSelectionChange, listId, UI_ANY_ID))
{
}

UIContainerListField::~UIContainerListField()
{
    m_router.RemoveHandler(m_changeDelegate);
    UIContainerListField::RemoveItemsFrom(0);
}

void UIContainerListField::SendItem(int index, std::uint16_t objectId) const
{
    UIManager::ChangeListItem(UIManager::InputList{GetObjectId()}, objectId, static_cast<std::uint8_t>(index));
}

void UIContainerListField::OnSelectionChange(UINumberChangeEvent* event) { SetSelectedIndex(event->GetValueAsByte()); }

void UIContainerListField::SetSelectedIndex(int index)
{
    if (index == m_selected)
        return;
    m_selected = index;
    UIManager::ChangeInputListValue(GetObjectId(), static_cast<std::uint32_t>(index));
}

std::uint16_t UIContainerListField::GetItemObjectId(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return 0xFFFF;
    return m_items[static_cast<std::size_t>(index)];
}

int UIContainerListField::AddItem(std::uint16_t objectId)
{
    if (GetItemCount() >= kMaxItems)
        return -1;
    m_items.push_back(objectId);
    const int index = GetItemCount() - 1;
    SendItem(index, objectId);
    return index;
}

int UIContainerListField::SetItem(int index, std::uint16_t objectId)
{
    if (index < 0 || index >= GetItemCount())
        return AddItem(objectId);
    m_items[static_cast<std::size_t>(index)] = objectId;
    SendItem(index, objectId);
    return index;
}

int UIContainerListField::SetItems(const std::vector<std::uint16_t>& objectIds)
{
    return UIFillListItems(*this, 0, objectIds);
}

void UIContainerListField::RemoveItemsFrom(int index)
{
    if (index < 0 || index >= GetItemCount())
        return;
    for (int i = index; i < GetItemCount(); ++i)
        SendItem(i, 0xFFFF);
    m_items.erase(m_items.begin() + index, m_items.end());
    if (m_selected >= index) {
        m_selected = 0;
        UIManager::ChangeInputListValue(GetObjectId(), 0);
    }
}

void UIContainerListField::RemoveItems(int first, int end)
{
    if (first < 0 || end > GetItemCount() || first > end)
        return;
    for (int i = first; i < end; ++i)
        SendItem(i, 0xFFFF);
    m_items.erase(m_items.begin() + first, m_items.begin() + end);
    SetSelectedIndex(0);
}
