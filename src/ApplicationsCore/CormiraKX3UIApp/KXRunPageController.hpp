/*
 * Counts the requests to update the shortcuts, so a caller can tell that one was made although
 * nothing is shown.
 */
#pragma once

#include <cstdint>

class UIHandlerRouter;

// The run page's shortcuts and soft keys, not built yet.
class KXRunPageController {
public:
    explicit KXRunPageController(UIHandlerRouter* router);
    virtual ~KXRunPageController();
    KXRunPageController(const KXRunPageController&) = delete;
    KXRunPageController& operator=(const KXRunPageController&) = delete;

    void UpdateShortcuts() { ++m_shortcutUpdates; }
    std::uint32_t GetShortcutUpdates() const { return m_shortcutUpdates; }

private:
    UIHandlerRouter* m_router;
    // Wraps to 0 after 4294967295, as unsigned arithmetic does.
    std::uint32_t m_shortcutUpdates = 0;
};
