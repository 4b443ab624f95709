#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerKey.hpp"
#include "UISupport/UIPageRef.hpp"

class NRVTimer;
class UIHandlerRouter;

// One screen of the operator interface: a mask of the display's pool. A page
// never shows itself: it asks the page manager, which tells it through page
// events (110 shown, 111 hidden, 112 help key, 120 re-initialise, 121/122
// working set active/inactive) that reach it in the user interface task.
// Its timer runs exactly while it is shown and its working set active.
class UIPage {
public:
    // A full page.
    UIPage(UIHandlerRouter* router, std::uint16_t dataMaskId, const std::string& name,
           const std::string& helpPageName = {});
    // The other kinds. An empty help page name becomes the name + "Help".
    UIPage(UIHandlerRouter* router, std::uint16_t dataMaskId, const std::string& name, UIPageKind kind,
           std::uint8_t priority, const std::string& helpPageName = {});
    UIPage(const UIPage&) = delete;
    UIPage& operator=(const UIPage&) = delete;
    // Removes its delegates and its timer; the page manager keeps its record.
    virtual ~UIPage();

    virtual std::uint16_t GetDataMaskId() const { return m_ref.GetDataMaskId(); }
    virtual void Show();
    virtual void Close();
    // Derived pages put their values in first, then call this last.
    virtual void ShowPage();
    virtual void HidePage();
    virtual void OnTimer() {}
    virtual void RefreshData() { m_refreshPending = false; }
    virtual void UpdateHelpRegion();
    virtual void InitializePage() { m_needsInitialize = false; }
    virtual void OnHide() { m_shown = false; }

    bool IsShown() const { return m_shown; }
    bool IsActive() const { return m_active; }
    std::uint16_t GetPageHandle() const { return m_ref.GetHandle(); }
    std::uint8_t GetPriority() const { return m_ref.GetPriority(); }
    const UIPageRef& GetPageRef() const { return m_ref; }
    const std::string& GetHelpPageName() const { return m_helpPageName; }
    bool IsPageTimerRunning() const;

    // Refreshes now when shown or forced, else at the next show.
    void RequestRefresh(bool force);
    // Replaces any timer; it starts at the next show or activation.
    void CreatePageTimer(std::uint32_t periodMs);
    void DeletePageTimer();
    void SetHelpPageName(const std::string& name);
    // The object pointer of the page's soft keys that carries the help key.
    // The key is drawn only while the page has a help page: on a page
    // without one it would empty the help region and show nothing.
    void SetHelpKeyPointer(std::uint16_t pointer);
    void SetInputObject(std::uint16_t objectId) { m_inputObject = objectId; }

protected:
    bool IsRegistered() const { return GetPageHandle() != UIPageRef::kNoHandle; }
    UIHandlerRouter* GetRouter() const { return m_router; }
    // Left-region pages take their shown and hidden events as 118 and 119.
    void ReplaceShownHiddenEvents(std::uint8_t shown, std::uint8_t hidden);
    // The reactions to the page events, for pages that replace a delegate.
    void OnShownEvent(UIPageEvent* event);
    void OnHiddenEvent(UIPageEvent* event);
    void OnInactiveEvent(UIPageEvent* event);
    void RemoveInactiveDelegate();
    void StartPageTimer();
    void StopPageTimer();

private:
    void RegisterWithPageManager();
    void OnHelpKeyEvent(UIPageEvent* event);
    void PointHelpKey();
    void OnReinitializeEvent(UIPageEvent* event);
    void OnActiveEvent(UIPageEvent* event);
    void OnTimerEvent(UITimerEvent* event);

    UIHandlerRouter* m_router;
    std::uint32_t m_helpKeyDelegate = UIHandlerKey::kNoHandle;
    std::uint32_t m_hiddenDelegate = UIHandlerKey::kNoHandle;
    std::uint32_t m_shownDelegate = UIHandlerKey::kNoHandle;
    std::uint32_t m_timerDelegate = UIHandlerKey::kNoHandle;
    std::uint32_t m_reinitializeDelegate = UIHandlerKey::kNoHandle;
    std::uint32_t m_inactiveDelegate = UIHandlerKey::kNoHandle;
    std::uint32_t m_activeDelegate = UIHandlerKey::kNoHandle;
    UIPageRef m_ref;
    std::uint32_t m_timerPeriod = 0;
    std::unique_ptr<NRVTimer> m_timer;
    bool m_shown = false;
    std::string m_helpPageName;
    bool m_refreshPending = true;
    bool m_needsInitialize = true;
    bool m_active = false;
    std::uint16_t m_inputObject = 0xFFFF;
    std::uint16_t m_helpKeyPointer = 0xFFFF;
};
