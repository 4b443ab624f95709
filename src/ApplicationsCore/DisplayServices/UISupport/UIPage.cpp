/*
 * Runs the life of one page: it registers the page with the mask manager, then reacts to the
 * events the router delivers. A shown event leads through ShowPage, which prepares the page and
 * puts its mask on the terminal, then starts the timer and updates the help region. The flags
 * m_shown, m_active, m_needsInitialize and m_refreshPending carry state between events, so work
 * asked for before the page is shown waits for ShowPage. Without a router the page is registered
 * but gets no events and no timer.
 */
#include "UISupport/UIPage.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"
#include "TimerService/NRVTimer.hpp"
#include "TimerService/TimerService.hpp"
#include "UISupport/DisplayServicesHistory.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"
#include "UISupport/UIPageManager.hpp"

namespace {

constexpr std::uint32_t kPeriodic = 2;

// Clears the caller's handle as well, so the same handle is not given to the router twice.
void Remove(UIHandlerRouter* router, std::uint32_t& delegate)
{
    if (router != nullptr)
        router->RemoveHandler(delegate);
    delegate = UIHandlerKey::kNoHandle;
}

}  // namespace

UIPage::UIPage(UIHandlerRouter* router, std::uint16_t dataMaskId, const std::string& name,
               const std::string& helpPageName)
    : UIPage(router, dataMaskId, name, UIPageKind::FullPage, 0, helpPageName)
{
}

UIPage::UIPage(UIHandlerRouter* router, std::uint16_t dataMaskId, const std::string& name, UIPageKind kind,
               std::uint8_t priority, const std::string& helpPageName)
    : m_router(router), m_ref(dataMaskId, kind, priority, name), m_helpPageName(helpPageName)
{
    RegisterWithPageManager();
}

UIPage::~UIPage()
{
    // The handlers point at this object, so they go before it does.
    for (std::uint32_t* delegate : {&m_helpKeyDelegate, &m_hiddenDelegate, &m_shownDelegate, &m_timerDelegate,
                                    &m_reinitializeDelegate, &m_inactiveDelegate, &m_activeDelegate})
        Remove(m_router, *delegate);
    if (IsRegistered())
        MaskManagerUnregisterPage(GetPageHandle());
}

void UIPage::RegisterWithPageManager()
{
    // A page named Home with no help page given gets HomeHelp.
    if (m_helpPageName.empty())
        m_helpPageName = m_ref.GetName() + "Help";
    // The handle comes first: the help, hidden and shown handlers are registered for this page's
    // handle alone.
    m_ref.SetHandle(MaskManagerRegisterPage(m_ref));
    if (!IsRegistered() || m_router == nullptr)
        return;
    const std::uint16_t handle = GetPageHandle();
    m_helpKeyDelegate = m_router->AddPageEventHandler(this, &UIPage::OnHelpKeyEvent, UI_PAGE_HELP, handle);
    m_hiddenDelegate = m_router->AddPageEventHandler(this, &UIPage::OnHiddenEvent, UI_PAGE_HIDDEN, handle);
    m_shownDelegate = m_router->AddPageEventHandler(this, &UIPage::OnShownEvent, UI_PAGE_SHOWN, handle);
    // This handler and the next two listen with UI_ANY_ID, as settings and working set changes are
    // not tied to one page.
    m_reinitializeDelegate =
        m_router->AddPageEventHandler(this, &UIPage::OnReinitializeEvent, UI_PAGE_SETTINGS_CHANGED, UI_ANY_ID);
    m_inactiveDelegate =
        m_router->AddPageEventHandler(this, &UIPage::OnInactiveEvent, UI_PAGE_WORKING_SET_INACTIVE, UI_ANY_ID);
    m_activeDelegate =
        m_router->AddPageEventHandler(this, &UIPage::OnActiveEvent, UI_PAGE_WORKING_SET_ACTIVE, UI_ANY_ID);
}

void UIPage::ReplaceShownHiddenEvents(std::uint8_t shown, std::uint8_t hidden)
{
    if (!IsRegistered() || m_router == nullptr)
        return;
    Remove(m_router, m_hiddenDelegate);
    Remove(m_router, m_shownDelegate);
    m_hiddenDelegate = m_router->AddPageEventHandler(this, &UIPage::OnHiddenEvent, hidden, GetPageHandle());
    m_shownDelegate = m_router->AddPageEventHandler(this, &UIPage::OnShownEvent, shown, GetPageHandle());
}

void UIPage::RemoveInactiveDelegate() { Remove(m_router, m_inactiveDelegate); }

void UIPage::Show() { MaskManagerShowPageById(GetPageHandle()); }

void UIPage::Close() { MaskManagerClosePageById(GetPageHandle()); }

void UIPage::ShowPage()
{
    // Initialising and refreshing come before the mask change, so the page is prepared by the time
    // its mask is shown.
    if (m_needsInitialize)
        InitializePage();
    if (m_refreshPending)
        RefreshData();
    // Change Active Mask takes a data or an alarm mask alike.
    UIManager::ChangeActiveMask(UIManager::DataMask{GetDataMaskId()});
    if (m_inputObject != 0xFFFF)
        UIManager::SelectInputObject(m_inputObject);
    DebugHistoryLog(DisplayServicesHistory(), "UIPage::ShowPage() - DataMaskId: %d", GetDataMaskId());
}

void UIPage::HidePage()
{
    OnHide();
    DebugHistoryLog(DisplayServicesHistory(), "UIPage::HidePage() - DataMaskId: %d", GetDataMaskId());
}

void UIPage::UpdateHelpRegion()
{
    const std::uint32_t state = MaskManagerGetLeftRegionState();
    if (state == UIPageManager::kLeftRegionForced)
        return;
    // Any other state, or a page not both shown and active, passes kNoHandle instead of a help
    // page.
    if (state == UIPageManager::kLeftRegionHelp && m_shown && m_active)
        MaskManagerShowHelpPage(m_helpPageName);
    else
        MaskManagerShowHelpPageById(UIPageRef::kNoHandle);
}

bool UIPage::IsPageTimerRunning() const { return m_timer != nullptr && m_timer->IsRunning(); }

void UIPage::RequestRefresh(bool force)
{
    // For a page not shown and without force, the flag leaves the refresh to ShowPage.
    m_refreshPending = true;
    if (m_shown || force)
        RefreshData();
}

void UIPage::CreatePageTimer(std::uint32_t periodMs)
{
    if (!IsRegistered() || m_router == nullptr)
        return;
    // An earlier timer and its handler go first, so the page has at most one. The new timer is not
    // started here; that is left to StartPageTimer.
    DeletePageTimer();
    m_timer = std::make_unique<NRVTimer>(m_router->GetQueue());
    m_timerPeriod = periodMs;
    m_timerDelegate = m_router->AddTimerHandler(this, &UIPage::OnTimerEvent, GetPageHandle());
}

void UIPage::DeletePageTimer()
{
    Remove(m_router, m_timerDelegate);
    m_timer.reset();
    m_timerPeriod = 0;
}

void UIPage::SetHelpPageName(const std::string& name)
{
    m_helpPageName = name;
    if (m_shown)
        PointHelpKey();
    UpdateHelpRegion();
}

void UIPage::SetHelpKeyPointer(std::uint16_t pointer)
{
    m_helpKeyPointer = pointer;
    if (m_shown)
        PointHelpKey();
}

void UIPage::PointHelpKey()
{
    if (m_helpKeyPointer == 0xFFFF)
        return;
    // The pointer is aimed at the help key only if the help page is registered; otherwise it gets
    // 0xFFFF.
    const bool helped = MaskManagerFindPage(m_helpPageName) != UIPageRef::kNoHandle;
    UIManager::ChangeNumericValueShort(m_helpKeyPointer, helped ? kx3::cormira::HelpKey.id : std::uint16_t{0xFFFF});
}

void UIPage::StartPageTimer()
{
    // Nothing starts while the working set is inactive; OnActiveEvent calls this again for a shown
    // page.
    if (m_timer != nullptr && m_active)
        m_timer->Start(kPeriodic, m_timerPeriod, GetPageHandle());
}

void UIPage::StopPageTimer()
{
    if (m_timer != nullptr)
        m_timer->Stop();
}

void UIPage::OnShownEvent(UIPageEvent*)
{
    m_shown = true;
    // Before the page's mask comes to the front, so that no frame draws a
    // key the page cannot answer.
    PointHelpKey();
    ShowPage();
    StartPageTimer();
    UpdateHelpRegion();
}

void UIPage::OnHiddenEvent(UIPageEvent*)
{
    StopPageTimer();
    HidePage();
}

void UIPage::OnHelpKeyEvent(UIPageEvent*)
{
    // Toggled first, because UpdateHelpRegion reads the new state.
    MaskManagerToggleLeftRegion();
    UpdateHelpRegion();
}

void UIPage::OnReinitializeEvent(UIPageEvent*)
{
    // A page not shown keeps the flag and is initialised by its next ShowPage.
    m_needsInitialize = true;
    if (m_shown)
        InitializePage();
}

void UIPage::OnActiveEvent(UIPageEvent*)
{
    m_active = true;
    if (!m_shown)
        return;
    StartPageTimer();
    UpdateHelpRegion();
}

void UIPage::OnInactiveEvent(UIPageEvent*)
{
    // Cleared even when the page is not shown, so that a page shown later does not start its timer
    // until the working set is active again.
    m_active = false;
    if (m_shown)
        StopPageTimer();
}

void UIPage::OnTimerEvent(UITimerEvent*) { OnTimer(); }
