#pragma once

#include <cstdint>

#include "CormiraKX3UIApp/Pages/Settings/KXDataCleanupSettingsListItem.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerKey.hpp"
#include "UISupport/UIStringField.hpp"

class UIHandlerRouter;

// One row of the clean-up settings page: the category's text and the button
// that opens the category's list.
class KXDataCleanupSettingsDisplayItem {
public:
    KXDataCleanupSettingsDisplayItem(UIHandlerRouter* router, std::uint16_t row, std::uint16_t label,
                                     std::uint16_t button);
    KXDataCleanupSettingsDisplayItem(const KXDataCleanupSettingsDisplayItem& other);
    KXDataCleanupSettingsDisplayItem& operator=(const KXDataCleanupSettingsDisplayItem& other);
    virtual ~KXDataCleanupSettingsDisplayItem();

    void ShowItem(const KXDataCleanupSettingsListItem& item);
    void SetSelected(bool selected);

    // The list operation of a category; any other code does nothing.
    static void OpenCategory(std::uint16_t category);

private:
    void Register();
    void OnButton(UIButtonActivationEvent* event);

    UIHandlerRouter* m_router;
    UIStringField m_label;
    std::uint32_t m_handle = UIHandlerKey::kNoHandle;
    std::uint16_t m_button;
    std::uint16_t m_row;
    bool m_showsItem = false;
    std::uint16_t m_shownCategory = 0;
};
