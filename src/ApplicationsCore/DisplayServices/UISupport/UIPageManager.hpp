#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "UISupport/UIManagedPopupList.hpp"
#include "UISupport/UIManagedWizardPageList.hpp"
#include "UISupport/UIPageRef.hpp"

// Decides which page the operator sees: the top warning, else the top popup,
// else the current wizard step, else the current page, else the default page.
// Whenever that changes it tells the old and new page through page events
// 111 and 110 (119 and 118 for the page in the left region 129), which the
// command router posts to the user interface's queue. It keeps no history of
// full pages: closing one goes back to the default page.
//
// Not locked itself: the program's one manager is reached only through the
// MaskManager functions, which serialise every caller.
class UIPageManager {
public:
    // Left-region states as pages are told them.
    static constexpr std::uint32_t kLeftRegionOff = 0;
    static constexpr std::uint32_t kLeftRegionHelp = 1;
    static constexpr std::uint32_t kLeftRegionForced = 2;

    UIPageManager() = default;
    UIPageManager(const UIPageManager&) = delete;
    UIPageManager& operator=(const UIPageManager&) = delete;
    virtual ~UIPageManager() = default;

    // 0xFFFF for a record of the invalid kind. A name registered twice keeps
    // finding the first page.
    std::uint16_t RegisterPage(const UIPageRef& page);
    // A page going away leaves every list and its name; the name then finds
    // the oldest page still registered under it. Nothing is redrawn: the
    // page can take no events any more.
    void UnregisterPage(std::uint16_t handle);
    // Never "no page": a counter that went round must not hand that out.
    std::uint16_t NewHandle()
    {
        if (m_nextHandle == UIPageRef::kNoHandle)
            m_nextHandle = 0;
        return m_nextHandle++;
    }
    std::uint16_t FindPage(const std::string& name) const;

    // An unknown handle only redraws.
    void ShowPage(std::uint16_t handle);
    void ClosePage(std::uint16_t handle);

    std::uint32_t GetLeftRegionState();
    void SetLeftRegionVisible(bool visible);
    void ToggleLeftRegion();
    // 0xFFFF closes the left-region page.
    void ShowLeftRegionPage(std::uint16_t handle);
    void ShowHelpPage(std::uint16_t handle);
    void CloseLeftRegionPage();

    // Only pages of the wizard-step kind join the wizard.
    void AddWizardPage(std::uint16_t handle);
    void InsertWizardPageAfterCurrent(std::uint16_t handle);
    void ClearWizardPages() { m_wizard.Clear(); }
    void RemoveWizardPagesAfterCurrent() { m_wizard.RemoveAfter(m_wizard.GetIndex()); }
    std::uint32_t StartWizard();
    std::uint32_t NextWizardPage();
    std::uint32_t PreviousWizardPage();
    std::uint32_t GoToWizardPage(std::uint16_t handle);
    std::uint32_t EndWizard();
    const UIManagedWizardPageList& GetWizardPages() const { return m_wizard; }

    void CloseAllPopupsAndWarnings();
    void CloseAllPopups();
    void SetDefaultPage(std::uint16_t handle);

    std::uint16_t GetVisiblePage() const;
    // The terminal refused the visible page's mask (an older page's mask
    // changes nothing): the page is taken back as if it had never been
    // shown, and the page before it is visible again.
    void RefuseShownPage(std::uint16_t maskId);
    std::uint16_t GetLastVisibleHandle() const { return m_lastVisible; }
    std::uint16_t GetLastLeftRegionHandle() const { return m_lastLeftRegion; }

private:
    const UIPageRef* Find(std::uint16_t handle) const;
    void UpdateDisplay();
    void ValidateLeftRegionPage();

    std::uint16_t m_lastVisible = UIPageRef::kNoHandle;
    std::uint16_t m_lastLeftRegion = UIPageRef::kNoHandle;
    std::uint16_t m_defaultPage = UIPageRef::kNoHandle;
    // Nothing sets it: closing the left-region page leaves the region empty.
    std::uint16_t m_defaultLeftRegionPage = UIPageRef::kNoHandle;
    UIPageRef m_currentPage;
    // What the last full page and the last wizard move replaced, for a page
    // the terminal refuses.
    UIPageRef m_pageBefore;
    std::uint16_t m_stepBefore = UIPageRef::kNoHandle;
    UIPageRef m_leftRegionPage;
    UIManagedPopupList m_warnings;
    UIManagedPopupList m_popups;
    UIManagedWizardPageList m_wizard;
    std::map<std::uint16_t, UIPageRef> m_pages;
    std::map<std::string, std::uint16_t> m_handlesByName;
    std::uint16_t m_nextHandle = 0;
    bool m_helpRegionOn = false;
    bool m_leftRegionForced = false;
};
