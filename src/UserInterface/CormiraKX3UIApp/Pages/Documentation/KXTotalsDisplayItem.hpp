#pragma once

#include <cstdint>

#include "CormiraKX3UIApp/Pages/Documentation/KXTotalsListItem.hpp"
#include "UISupport/UIStringField.hpp"

// One of the twelve rows of the totals page: the name and value strings.
class KXTotalsDisplayItem {
public:
    KXTotalsDisplayItem(std::uint16_t nameId, std::uint16_t valueId);
    virtual ~KXTotalsDisplayItem() = default;
    KXTotalsDisplayItem(const KXTotalsDisplayItem&) = default;
    KXTotalsDisplayItem& operator=(const KXTotalsDisplayItem&) = default;

    // Each text goes only while its field shows no variable.
    void ShowItem(const KXTotalsListItem& item);
    void SetSelected(bool) {}

    const KXTotalsListItem& GetShownItem() const { return m_shown; }

private:
    UIStringField m_name;
    UIStringField m_value;
    // A copy: the list's items move when it grows.
    KXTotalsListItem m_shown;
};
