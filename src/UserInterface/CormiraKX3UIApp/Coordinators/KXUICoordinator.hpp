#pragma once

#include <cstdint>
#include <string>

#include "CormiraKX3UIApp/Pages/Guidance/KXSettingsSoftKeyMask.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerKey.hpp"

class UIHandlerRouter;

// Decides which top-level page the operator sees: the main page, or the
// agreement or an application-disabled page in its place, the run page, the
// easy-start wizard and the quick changes; and follows whether the display's
// own working set is the active one.
class KXUICoordinator {
public:
    explicit KXUICoordinator(UIHandlerRouter* router);
    virtual ~KXUICoordinator();
    KXUICoordinator(const KXUICoordinator&) = delete;
    KXUICoordinator& operator=(const KXUICoordinator&) = delete;

    void Initialize();
    // Needs the main coordinator's other members: run once they exist.
    void InitializeHandlers();

    void ShowMainPage();
    // 0 when a blocking page was shown instead.
    int ShowRunPage();
    void OpenSetupWizard();
    void LeaveEasyStart();
    void EndWizardAndShowMainPage();
    void ShowQuickChangeWidth();
    void ShowQuickChangeField();
    void ShowQuickChangeGuidance();
    void ShowQuickChangeDoc();
    bool IsSetupComplete() const;

    bool IsEasyStartActive() const { return m_easyStartActive; }
    // Another part asks for the help region; the main page switches it on
    // when it is shown and forgets the request when it is hidden.
    bool IsHelpPending() const { return m_helpPending; }
    void SetHelpPending(bool pending) { m_helpPending = pending; }
    bool IsOwnWorkingSetActive() const { return m_ownWorkingSetActive; }
    // Page event 121 hides the left region and 122 shows it again.
    bool IsLeftRegionHidden() const { return m_ownWorkingSetActive; }
    bool IsInitialized() const { return m_initialized; }
    void SetInitialized(bool initialized) { m_initialized = initialized; }
    void ShowPopupOrLeftRegionPage(const std::string& popup, const std::string& leftRegionPage);

    KXSettingsSoftKeyMask& GetSettingsSoftKeyMask() { return m_settingsSoftKeyMask; }

private:
    // True when nothing blocks the main and run pages; otherwise shows what
    // does.
    bool CheckBlockingPage();
    void ShowQuickChange(std::uint32_t wizardType, const char* popup);

    void OnWorkingSetActive(UIPageEvent* event);
    void OnTerminalState(UIPageEvent* event);
    void OnEasyStartCancel(UIButtonActivationEvent* event);
    void OnWorkingSetInactive(UIPageEvent* event);
    void OnWizardEnded(UIPageEvent* event);

    UIHandlerRouter* m_router;
    KXSettingsSoftKeyMask m_settingsSoftKeyMask;
    bool m_easyStartActive = false;
    bool m_helpPending = false;
    bool m_ownWorkingSetActive = false;
    bool m_initialized = false;
    std::uint32_t m_easyStartCancelHandle = UIHandlerKey::kNoHandle;
    std::uint32_t m_workingSetActiveHandle = UIHandlerKey::kNoHandle;
    std::uint32_t m_workingSetInactiveHandle = UIHandlerKey::kNoHandle;
    std::uint32_t m_terminalStateHandle = UIHandlerKey::kNoHandle;
    std::uint32_t m_wizardEndedHandle = UIHandlerKey::kNoHandle;
};
