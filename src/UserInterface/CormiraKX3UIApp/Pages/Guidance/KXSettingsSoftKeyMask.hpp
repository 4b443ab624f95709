#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "DisplayServices/CormiraKX3Pool.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerKey.hpp"
#include "UISupport/UINavButton.hpp"

class UIHandlerRouter;

// The soft keys the settings pages share: one per settings page, whatever
// mask is shown, and a home key that leaves any wizard for the main page.
class KXSettingsSoftKeyMask {
public:
    static constexpr std::uint16_t kHomeKey = kx3::cormira::SettingsHomeKey.id;

    explicit KXSettingsSoftKeyMask(UIHandlerRouter* router);
    virtual ~KXSettingsSoftKeyMask();
    KXSettingsSoftKeyMask(const KXSettingsSoftKeyMask&) = delete;
    KXSettingsSoftKeyMask& operator=(const KXSettingsSoftKeyMask&) = delete;

private:
    void OnHome(UIButtonActivationEvent* event);

    UIHandlerRouter* m_router;
    std::vector<std::unique_ptr<UINavButton>> m_keys;
    std::uint32_t m_homeHandle = UIHandlerKey::kNoHandle;
};
