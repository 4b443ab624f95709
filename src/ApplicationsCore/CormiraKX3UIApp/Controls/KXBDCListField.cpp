#include "CormiraKX3UIApp/Controls/KXBDCListField.hpp"

#include <algorithm>
#include <string>

#include "UISupport/UIListFill.hpp"

KXBDCListField::KXBDCListField(UIHandlerRouter& router, std::uint16_t listId, std::uint8_t optionFlags,
                               std::uint16_t stringObjectId, std::uint16_t addButtonId)
    : UIListField(router, listId, optionFlags, stringObjectId, 0xFFFF, addButtonId)
{
}

void KXBDCListField::SetNameIdPairs(const std::vector<BDC_NameIDPair>& pairs)
{
    std::vector<std::string> names;
    names.reserve(pairs.size());
    for (const BDC_NameIDPair& pair : pairs)
        names.push_back(pair.GetName());
    if (names.empty())
        RemoveItemsFrom(0);
    else
        UIFillListItems(*this, FirstRecordIndex(), names);
    // Items the list had no room for have no pair either.
    const std::size_t shown = static_cast<std::size_t>(std::max(0, GetItemCount() - FirstRecordIndex()));
    m_pairs.assign(pairs.begin(), pairs.begin() + static_cast<std::ptrdiff_t>(std::min(shown, pairs.size())));
}

int KXBDCListField::AddItem(const std::string& text)
{
    const int index = UIListField::AddItem(text);
    if (index >= FirstRecordIndex())
        m_pairs.resize(static_cast<std::size_t>(index - FirstRecordIndex() + 1), BDC_NameIDPair(text, BDC_ERID()));
    return index;
}

void KXBDCListField::RemoveItemsFrom(int index)
{
    UIListField::RemoveItemsFrom(index);
    const int first = ToListIndex(index) - FirstRecordIndex();
    if (first >= 0 && static_cast<std::size_t>(first) < m_pairs.size())
        m_pairs.resize(static_cast<std::size_t>(first));
}

bool KXBDCListField::SelectById(const BDC_ERID& id)
{
    for (std::size_t i = 0; i < m_pairs.size(); ++i)
        if (m_pairs[i].GetID() == id) {
            SetSelectedIndex(FirstRecordIndex() + static_cast<int>(i));
            return true;
        }
    return false;
}

BDC_NameIDPair KXBDCListField::GetSelectedPair() const
{
    const int at = GetSelectedIndex() - FirstRecordIndex();
    if (at < 0 || static_cast<std::size_t>(at) >= m_pairs.size())
        return {};
    return m_pairs[static_cast<std::size_t>(at)];
}
