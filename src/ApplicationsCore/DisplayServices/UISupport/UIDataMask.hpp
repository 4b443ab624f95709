#pragma once

#include <cstdint>
#include <memory>

#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerKey.hpp"

class NRVTimer;
class UIHandlerRouter;

// A mask the terminal shows by itself (not a page): it learns from data mask
// events 230/231 when the terminal starts and stops showing it, and runs its
// timer meanwhile. Its timer id comes from the page manager's handles, so it
// differs from every page's.
class UIDataMask {
public:
    UIDataMask(UIHandlerRouter* router, std::uint16_t dataMaskId);
    UIDataMask(const UIDataMask&) = delete;
    UIDataMask& operator=(const UIDataMask&) = delete;
    virtual ~UIDataMask();

    virtual void ShowDataMask();
    virtual void HideDataMask();
    virtual void OnTimer() {}
    virtual void InitializeDataMask() { m_needsInitialize = false; }

    void CreateTimer(std::uint32_t periodMs);
    bool IsShown() const { return m_shown; }
    std::uint16_t GetHandle() const { return m_handle; }
    std::uint16_t GetDataMaskId() const { return m_dataMaskId; }
    bool IsTimerRunning() const;

private:
    void OnShownEvent(UIDataMaskEvent*) { ShowDataMask(); }
    void OnHiddenEvent(UIDataMaskEvent*) { HideDataMask(); }
    void OnTimerEvent(UITimerEvent*) { OnTimer(); }

    UIHandlerRouter* m_router;
    std::uint16_t m_dataMaskId;
    std::uint32_t m_timerPeriod = 0;
    std::unique_ptr<NRVTimer> m_timer;
    std::uint16_t m_handle;
    bool m_shown = false;
    bool m_needsInitialize = true;
    std::uint32_t m_hiddenDelegate = UIHandlerKey::kNoHandle;
    std::uint32_t m_shownDelegate = UIHandlerKey::kNoHandle;
    std::uint32_t m_timerDelegate = UIHandlerKey::kNoHandle;
};
