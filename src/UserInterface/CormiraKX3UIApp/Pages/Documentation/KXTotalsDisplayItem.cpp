#include "CormiraKX3UIApp/Pages/Documentation/KXTotalsDisplayItem.hpp"

KXTotalsDisplayItem::KXTotalsDisplayItem(std::uint16_t nameId, std::uint16_t valueId) : m_name(nameId), m_value(valueId)
{
}

void KXTotalsDisplayItem::ShowItem(const KXTotalsListItem& item)
{
    m_name.SetValue(item.name);
    m_value.SetValue(item.value);
    m_shown = item;
}
