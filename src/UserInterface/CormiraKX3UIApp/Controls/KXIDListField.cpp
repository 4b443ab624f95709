#include "CormiraKX3UIApp/Controls/KXIDListField.hpp"

#include <algorithm>

KXIDListField::KXIDListField(UIHandlerRouter& router, std::uint16_t listId, std::uint16_t stringObjectId,
                             std::uint32_t defaultId)
    : UIListField(router, listId, kLeadingEntry | kAddEntry, stringObjectId, 0xFFFF, 0xFFFF),
      m_defaultId(defaultId),
      m_ids(2, defaultId)
{
}

int KXIDListField::Appended(int index, std::uint32_t id)
{
    if (index >= 0)
        m_ids.push_back(id);
    return index;
}

int KXIDListField::AddItem(const std::string& text) { return Appended(UIListField::AddItem(text), m_defaultId); }

int KXIDListField::AddItem(std::uint16_t variableId) { return Appended(UIListField::AddItem(variableId), m_defaultId); }

int KXIDListField::AddItem(const std::string& text, std::uint32_t id)
{
    return Appended(UIListField::AddItem(text), id);
}

int KXIDListField::SetItem(int index, std::uint16_t variableId)
{
    if (index >= 0 && index < GetItemCount())
        return UIListField::SetItem(index, variableId);
    return AddItem(variableId);
}

int KXIDListField::SetItem(int index, const std::string& text, std::uint32_t id)
{
    if (index < 0)
        return -1;
    if (index >= GetItemCount())
        return AddItem(text, id);
    UIListField::SetItem(index, text);
    m_ids[static_cast<std::size_t>(index)] = id;
    return index;
}

int KXIDListField::SetItems(const std::vector<std::string>& texts)
{
    const int result = UIListField::SetItems(texts);
    m_ids.assign(static_cast<std::size_t>(GetItemCount()), m_defaultId);
    return result;
}

void KXIDListField::RemoveItemsFrom(int index)
{
    const int first = ToListIndex(index);
    if (first < 0 || first >= GetItemCount())
        return;
    UIListField::RemoveItemsFrom(index);
    m_ids.resize(static_cast<std::size_t>(first));
}

void KXIDListField::SetItems(const std::vector<std::string>& texts, const std::vector<std::uint32_t>& ids)
{
    if (texts.size() != ids.size())
        return;
    UIListField::SetItems(texts);
    m_ids.assign(static_cast<std::size_t>(ToListIndex(0)), m_defaultId);
    m_ids.insert(m_ids.end(), ids.begin(), ids.end());
    // A full list took fewer items than it was given.
    m_ids.resize(std::min(m_ids.size(), static_cast<std::size_t>(GetItemCount())));
}

std::uint32_t KXIDListField::GetID(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_ids.size()))
        return m_defaultId;
    return m_ids[static_cast<std::size_t>(index)];
}

int KXIDListField::SelectID(std::uint32_t id)
{
    const auto found = std::find(m_ids.begin(), m_ids.end(), id);
    if (found == m_ids.end())
        return -1;
    const int index = static_cast<int>(found - m_ids.begin());
    SetSelectedIndex(index);
    return index;
}
