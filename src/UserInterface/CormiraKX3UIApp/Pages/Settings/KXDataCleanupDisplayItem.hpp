#pragma once

#include <cstdint>

#include "CormiraKX3UIApp/Pages/Settings/KXDataCleanupListItem.hpp"
#include "UISupport/UICheckField.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerKey.hpp"
#include "UISupport/UIStringField.hpp"

class KXDataCleanup;
class UIHandlerRouter;

// One row of the clean-up popup: the candidate's name and its check box. A
// tick is written back into the popup's list by the item's position, so a
// row never holds on to an item the list has since replaced.
class KXDataCleanupDisplayItem {
public:
    using ChangeCallback = void (KXDataCleanup::*)();

    KXDataCleanupDisplayItem(UIHandlerRouter& router, ChangeCallback callback, KXDataCleanup* owner, std::uint16_t row,
                             std::uint16_t nameField, std::uint16_t checkField);
    KXDataCleanupDisplayItem(const KXDataCleanupDisplayItem& other);
    KXDataCleanupDisplayItem& operator=(const KXDataCleanupDisplayItem& other);
    virtual ~KXDataCleanupDisplayItem();

    void ShowItem(const KXDataCleanupListItem& item);
    void SetSelected(bool selected);

private:
    void Register();
    void OnCheckChange(UINumberChangeEvent* event);

    ChangeCallback m_callback;
    KXDataCleanup* m_owner;
    UIStringField m_name;
    UICheckField m_check;
    std::uint32_t m_handle = UIHandlerKey::kNoHandle;
    std::uint16_t m_row;
    bool m_showsItem = false;
    std::uint8_t m_shownIndex = 0;
};
