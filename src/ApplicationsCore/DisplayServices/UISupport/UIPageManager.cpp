#include "UISupport/UIPageManager.hpp"

#include <algorithm>
#include <vector>

#include "UISupport/UICommandRouter.hpp"
#include "UISupport/UIManager.hpp"

namespace {

constexpr std::uint8_t kLeftRegion = 129;

}  // namespace

std::uint16_t UIPageManager::RegisterPage(const UIPageRef& page)
{
    if (page.GetKind() == UIPageKind::Invalid)
        return UIPageRef::kNoHandle;
    const std::uint16_t handle = NewHandle();
    UIPageRef filed = page;
    filed.SetHandle(handle);
    m_pages.insert_or_assign(handle, filed);
    m_handlesByName.emplace(filed.GetName(), handle);
    return handle;
}

void UIPageManager::UnregisterPage(std::uint16_t handle)
{
    const auto filed = m_pages.find(handle);
    if (filed == m_pages.end())
        return;
    const std::string name = filed->second.GetName();
    m_pages.erase(filed);
    if (const auto named = m_handlesByName.find(name); named != m_handlesByName.end() && named->second == handle) {
        m_handlesByName.erase(named);
        const auto next = std::find_if(m_pages.begin(), m_pages.end(),
                                       [&](const auto& entry) { return entry.second.GetName() == name; });
        if (next != m_pages.end())
            m_handlesByName.emplace(name, next->first);
    }
    m_warnings.Remove(handle);
    m_popups.Remove(handle);
    m_wizard.Remove(handle);
    // Its region is no longer held, or nothing would ever free it again.
    if (m_leftRegionPage.GetHandle() == handle)
        m_leftRegionForced = false;
    for (UIPageRef* ref : {&m_currentPage, &m_pageBefore, &m_leftRegionPage})
        if (ref->GetHandle() == handle)
            *ref = UIPageRef();
    for (std::uint16_t* kept : {&m_defaultPage, &m_stepBefore})
        if (*kept == handle)
            *kept = UIPageRef::kNoHandle;
}

std::uint16_t UIPageManager::FindPage(const std::string& name) const
{
    const auto it = m_handlesByName.find(name);
    return it == m_handlesByName.end() ? UIPageRef::kNoHandle : it->second;
}

const UIPageRef* UIPageManager::Find(std::uint16_t handle) const
{
    const auto it = m_pages.find(handle);
    return it == m_pages.end() ? nullptr : &it->second;
}

void UIPageManager::ShowPage(std::uint16_t handle)
{
    if (const UIPageRef* page = Find(handle)) {
        switch (page->GetKind()) {
        case UIPageKind::FullPage:
        case UIPageKind::WizardStep:
            // A step shown on its own is a full page; it does not join the wizard.
            if (m_currentPage.GetHandle() != page->GetHandle())
                m_pageBefore = m_currentPage;
            m_currentPage = *page;
            break;
        case UIPageKind::Warning:
            m_warnings.Add(*page);
            m_warnings.SortByPriority();
            break;
        case UIPageKind::Popup:
            m_popups.Add(*page);
            break;
        case UIPageKind::LeftRegion:
            ValidateLeftRegionPage();
            m_leftRegionPage = *page;
            break;
        case UIPageKind::Invalid:
            break;
        }
    }
    UpdateDisplay();
}

void UIPageManager::ClosePage(std::uint16_t handle)
{
    if (const UIPageRef* page = Find(handle)) {
        switch (page->GetKind()) {
        case UIPageKind::FullPage:
            // Whichever full page closes, the default page follows: there is no history.
            if (const UIPageRef* fallback = Find(m_defaultPage))
                m_currentPage = *fallback;
            else
                m_currentPage = UIPageRef();
            break;
        case UIPageKind::Warning:
            m_warnings.Remove(handle);
            break;
        case UIPageKind::Popup:
            m_popups.Remove(handle);
            break;
        case UIPageKind::WizardStep:
            // Shown as a full page it stays the current page.
            m_wizard.Remove(handle);
            break;
        case UIPageKind::LeftRegion:
            ValidateLeftRegionPage();
            if (const UIPageRef* fallback = Find(m_defaultLeftRegionPage))
                m_leftRegionPage = *fallback;
            else
                m_leftRegionPage = UIPageRef();
            m_leftRegionForced = false;
            break;
        case UIPageKind::Invalid:
            break;
        }
    }
    UpdateDisplay();
}

std::uint32_t UIPageManager::GetLeftRegionState()
{
    ValidateLeftRegionPage();
    if (m_leftRegionForced)
        return kLeftRegionForced;
    return m_helpRegionOn ? kLeftRegionHelp : kLeftRegionOff;
}

void UIPageManager::SetLeftRegionVisible(bool visible)
{
    ValidateLeftRegionPage();
    m_helpRegionOn = m_leftRegionForced ? false : visible;
}

void UIPageManager::ToggleLeftRegion()
{
    ValidateLeftRegionPage();
    m_helpRegionOn = !(m_leftRegionForced || m_helpRegionOn);
}

void UIPageManager::CloseLeftRegionPage()
{
    if (m_leftRegionPage.GetHandle() != UIPageRef::kNoHandle)
        ClosePage(m_leftRegionPage.GetHandle());
}

void UIPageManager::ShowLeftRegionPage(std::uint16_t handle)
{
    if (handle == UIPageRef::kNoHandle) {
        CloseLeftRegionPage();
        return;
    }
    // Validated before forcing: a page the terminal dropped must not take
    // the new page's forced state with it.
    ValidateLeftRegionPage();
    m_leftRegionForced = true;
    m_helpRegionOn = false;
    ShowPage(handle);
}

void UIPageManager::ShowHelpPage(std::uint16_t handle)
{
    if (handle == UIPageRef::kNoHandle) {
        CloseLeftRegionPage();
        return;
    }
    ShowPage(handle);
}

void UIPageManager::AddWizardPage(std::uint16_t handle)
{
    const UIPageRef* page = Find(handle);
    if (page != nullptr && page->GetKind() == UIPageKind::WizardStep)
        m_wizard.Add(*page);
}

void UIPageManager::InsertWizardPageAfterCurrent(std::uint16_t handle)
{
    const UIPageRef* page = Find(handle);
    if (page != nullptr && page->GetKind() == UIPageKind::WizardStep)
        m_wizard.InsertAt(m_wizard.GetIndex() + 1, *page);
}

std::uint32_t UIPageManager::StartWizard()
{
    if (m_wizard.GetCount() == 0)
        return 0;
    m_stepBefore = m_wizard.GetCurrentHandle();
    m_wizard.Start();
    UpdateDisplay();
    return 1;
}

std::uint32_t UIPageManager::NextWizardPage()
{
    if (m_wizard.GetCount() == 0)
        return 0;
    const bool wasActive = m_wizard.IsActive();
    m_stepBefore = m_wizard.GetCurrentHandle();
    m_wizard.Next();
    if (wasActive && !m_wizard.IsActive()) {
        CommandRouterWizardEnded();
        UpdateDisplay();
        return 0;
    }
    UpdateDisplay();
    return 1;
}

std::uint32_t UIPageManager::PreviousWizardPage()
{
    if (m_wizard.GetCount() == 0)
        return 0;
    const bool wasActive = m_wizard.IsActive();
    m_stepBefore = m_wizard.GetCurrentHandle();
    m_wizard.Previous();
    if (wasActive && !m_wizard.IsActive())
        CommandRouterWizardEnded();
    UpdateDisplay();
    return 1;
}

std::uint32_t UIPageManager::GoToWizardPage(std::uint16_t handle)
{
    const std::uint16_t before = m_wizard.GetCurrentHandle();
    if (!m_wizard.GoTo(handle))
        return 0;
    m_stepBefore = before;
    UpdateDisplay();
    return 1;
}

void UIPageManager::RefuseShownPage(std::uint16_t maskId)
{
    const std::uint16_t refused = m_lastVisible;
    const UIPageRef* shown = Find(refused);
    if (shown == nullptr || shown->GetDataMaskId() != maskId)
        return;
    bool wizardEnded = false;
    if (m_warnings.GetTopHandle() == refused) {
        m_warnings.Remove(refused);
    } else if (m_popups.GetTopHandle() == refused) {
        m_popups.Remove(refused);
    } else if (m_wizard.IsActive() && m_wizard.GetCurrentHandle() == refused) {
        // A wizard that began on the refused step had not begun at all.
        if (m_stepBefore == refused || !m_wizard.GoTo(m_stepBefore)) {
            m_wizard.Clear();
            wizardEnded = true;
        }
    } else if (m_currentPage.GetHandle() == refused && m_pageBefore.GetHandle() != refused) {
        m_currentPage = m_pageBefore;
    } else {
        // The default page has nothing before it.
        return;
    }
    m_stepBefore = UIPageRef::kNoHandle;
    UpdateDisplay();
    if (wizardEnded)
        CommandRouterWizardEnded();
}

std::uint32_t UIPageManager::EndWizard()
{
    std::uint32_t result = 0;
    if (m_wizard.GetCount() != 0) {
        m_wizard.Clear();
        UpdateDisplay();
        result = 1;
    }
    CommandRouterWizardEnded();
    return result;
}

void UIPageManager::CloseAllPopupsAndWarnings()
{
    while (!m_popups.IsEmpty() || !m_warnings.IsEmpty())
        ClosePage(!m_popups.IsEmpty() ? m_popups.GetTopHandle() : m_warnings.GetTopHandle());
    ClosePage(UIPageRef::kNoHandle);
}

void UIPageManager::CloseAllPopups()
{
    while (!m_popups.IsEmpty())
        ClosePage(m_popups.GetTopHandle());
    ClosePage(UIPageRef::kNoHandle);
}

void UIPageManager::SetDefaultPage(std::uint16_t handle)
{
    if (Find(handle) != nullptr)
        m_defaultPage = handle;
}

std::uint16_t UIPageManager::GetVisiblePage() const
{
    if (!m_warnings.IsEmpty())
        return m_warnings.GetTopHandle();
    if (!m_popups.IsEmpty())
        return m_popups.GetTopHandle();
    if (m_wizard.IsActive())
        return m_wizard.GetCurrentHandle();
    if (m_currentPage.GetHandle() != UIPageRef::kNoHandle)
        return m_currentPage.GetHandle();
    return m_defaultPage;
}

void UIPageManager::UpdateDisplay()
{
    const std::uint16_t visible = GetVisiblePage();
    if (visible != m_lastVisible) {
        CommandRouterPageHidden(m_lastVisible);
        CommandRouterPageShown(visible);
        m_lastVisible = visible;
    }
    const std::uint16_t left = m_leftRegionPage.GetHandle();
    if (left == m_lastLeftRegion)
        return;
    if (left == UIPageRef::kNoHandle)
        UIManager::SetRegionMask(kLeftRegion, 0xFFFF);
    else
        // Until the terminal reports the mask, validation must not drop the page.
        UIManager::AddVisibleMask(m_leftRegionPage.GetDataMaskId());
    if (m_lastLeftRegion != UIPageRef::kNoHandle)
        CommandRouterLeftPageHidden(m_lastLeftRegion);
    if (left != UIPageRef::kNoHandle)
        CommandRouterLeftPageShown(left, m_leftRegionPage.GetDataMaskId());
    m_lastLeftRegion = left;
}

void UIPageManager::ValidateLeftRegionPage()
{
    if (m_lastLeftRegion == UIPageRef::kNoHandle)
        return;
    const UIPageRef* page = Find(m_lastLeftRegion);
    const std::vector<std::uint16_t> visible = UIManager::GetVisibleMasks();
    if (page != nullptr && std::find(visible.begin(), visible.end(), page->GetDataMaskId()) != visible.end())
        return;
    // The terminal no longer shows it; the command router has already told
    // the page (119). Its reports may also predate the region command that
    // put the page there: the region is emptied as well, or a page the
    // terminal goes on to show would be no page's to take away.
    UIManager::SetRegionMask(kLeftRegion, 0xFFFF);
    m_lastLeftRegion = UIPageRef::kNoHandle;
    m_leftRegionPage = UIPageRef();
    m_helpRegionOn = false;
    m_leftRegionForced = false;
}
