#pragma once

#include <cstdint>

class UIHandlerRouter;

// The soft key mask of the settings pages, not built yet.
class KXSettingsSoftKeyMask {
public:
    explicit KXSettingsSoftKeyMask(UIHandlerRouter* router);
    virtual ~KXSettingsSoftKeyMask();
    KXSettingsSoftKeyMask(const KXSettingsSoftKeyMask&) = delete;
    KXSettingsSoftKeyMask& operator=(const KXSettingsSoftKeyMask&) = delete;

private:
    UIHandlerRouter* m_router;
};
