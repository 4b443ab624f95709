#pragma once

#include <cstdint>
#include <string>

#include "UISupport/UIPage.hpp"

// A popup (priority 128) with up to three buttons; the shared accept (1143,
// 4046) and cancel (1141, 4045) buttons among them close it.
class UIPopupPage : public UIPage {
public:
    UIPopupPage(UIHandlerRouter* router, std::uint16_t dataMaskId, const std::string& name, std::uint16_t button1,
                std::uint16_t button2, std::uint16_t button3);
    ~UIPopupPage() override;

    void Show() override;
    void Close() override;
    // Derived popups do their work, then call these, which close the popup.
    virtual void AcceptEvent();
    virtual void CancelEvent();

protected:
    std::uint16_t m_button1;
    std::uint16_t m_button2;
    std::uint16_t m_button3;

private:
    void OnAccept(UIPageEvent*);
    void OnCancel(UIPageEvent*);

    std::uint32_t m_acceptDelegate = UIHandlerKey::kNoHandle;
    std::uint32_t m_cancelDelegate = UIHandlerKey::kNoHandle;
};
