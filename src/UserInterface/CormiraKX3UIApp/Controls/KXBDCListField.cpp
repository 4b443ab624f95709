#include "CormiraKX3UIApp/Controls/KXBDCListField.hpp"

KXBDCListField::KXBDCListField(UIHandlerRouter& router, std::uint16_t listId, std::uint8_t optionFlags,
                               std::uint16_t stringObjectId, std::uint16_t addButtonId)
    : UIListField(router, listId, optionFlags, stringObjectId, 0xFFFF, addButtonId)
{
    if (HasLeadingEntry())
        m_pairs.emplace_back();
    if (HasAddEntry())
        m_pairs.emplace_back();
}

void KXBDCListField::RemoveItemsFrom(int index)
{
    const int first = ToListIndex(index);
    if (first < 0 || first >= GetItemCount())
        return;
    if (first < GetPairCount())
        m_pairs.erase(m_pairs.begin() + first, m_pairs.end());
    UIListField::RemoveItemsFrom(index);
}

int KXBDCListField::AddItem(const BDC_NameIDPair& pair)
{
    if (GetPairCount() < GetItemCount()) {
        // The operator's typed name: the pair is its own.
        const int index = GetPairCount();
        m_pairs.push_back(pair);
        UIListField::SetItem(index, pair.GetName());
        return index;
    }
    const int index = UIListField::AddItem(pair.GetName());
    if (index >= 0)
        m_pairs.push_back(pair);
    return index;
}

int KXBDCListField::SetItem(int index, const BDC_NameIDPair& pair)
{
    if (index < 0 || index >= GetPairCount())
        return AddItem(pair);
    m_pairs[static_cast<std::size_t>(index)] = pair;
    return UIListField::SetItem(index, pair.GetName());
}

void KXBDCListField::SetItems(const std::vector<BDC_NameIDPair>& pairs)
{
    int index = ToListIndex(0);
    auto pair = pairs.begin();
    for (; pair != pairs.end() && index < GetPairCount(); ++pair, ++index)
        SetItem(index, *pair);
    if (pair == pairs.end()) {
        RemoveItemsFrom(index);
        return;
    }
    for (; pair != pairs.end(); ++pair)
        AddItem(*pair);
}

BDC_NameIDPair KXBDCListField::GetPair(int index) const
{
    if (index < 0 || index >= GetPairCount())
        return {};
    return m_pairs[static_cast<std::size_t>(index)];
}

int KXBDCListField::FindERID(const BDC_ERID& erid) const
{
    if (erid.IsUndefined())
        return -1;
    for (int i = 0; i < GetPairCount(); ++i)
        if (m_pairs[static_cast<std::size_t>(i)].GetID() == erid)
            return i;
    return -1;
}

int KXBDCListField::SelectERID(const BDC_ERID& erid)
{
    const int found = FindERID(erid);
    if (found >= 0)
        SetSelectedIndex(found);
    else if (HasLeadingEntry())
        SetSelectedIndex(0);
    return found;
}
