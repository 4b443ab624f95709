#pragma once

#include <cstdint>
#include <string>

#include "UISupport/UIPage.hpp"

// One step of a wizard. Next, previous, accept and cancel move or end the
// wizard through the page manager; a step whose selections are missing
// returns without calling the base and the wizard stays on it.
class UIWizardPage : public UIPage {
public:
    UIWizardPage(UIHandlerRouter* router, std::uint16_t dataMaskId, const std::string& name,
                 const std::string& helpPageName);
    ~UIWizardPage() override;

    virtual void AcceptEvent();
    virtual void CancelEvent();
    virtual void NextEvent();
    virtual void PreviousEvent();

    void AddToWizard();
    void RemoveFromWizard();

private:
    void OnAccept(UIPageEvent*);
    void OnCancel(UIPageEvent*);
    void OnNext(UIPageEvent*);
    void OnPrevious(UIPageEvent*);

    std::uint32_t m_acceptDelegate = UIHandlerKey::kNoHandle;
    std::uint32_t m_cancelDelegate = UIHandlerKey::kNoHandle;
    std::uint32_t m_nextDelegate = UIHandlerKey::kNoHandle;
    std::uint32_t m_previousDelegate = UIHandlerKey::kNoHandle;
};
