#include "UISupport/UINavButton.hpp"

#include "UISupport/MaskManager.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerRouter.hpp"

namespace {

std::uint16_t MaskOf(int dataMaskId)
{
    return dataMaskId < 0 ? UI_ANY_ID : static_cast<std::uint16_t>(dataMaskId);
}

}  // namespace

// The router keys registrations by page handle, not by mask: the button
// listens on every page and looks at the mask the terminal reports the
// activation on.
UINavButton::UINavButton(UIHandlerRouter& router, std::uint16_t buttonId, const std::string& pageName,
                         int dataMaskId)
    : UIAppField(buttonId),
      m_router(router),
      m_buttonDelegate(router.AddHandler(this, &UINavButton::OnButton, buttonId, UI_ANY_ID)),
      m_pageName(pageName),
      m_pageHandle(0xFFFF),
      m_dataMask(MaskOf(dataMaskId))
{
}

UINavButton::UINavButton(UIHandlerRouter& router, std::uint16_t buttonId, std::uint16_t pageHandle, int dataMaskId)
    : UIAppField(buttonId),
      m_router(router),
      m_buttonDelegate(router.AddHandler(this, &UINavButton::OnButton, buttonId, UI_ANY_ID)),
      m_pageHandle(pageHandle),
      m_dataMask(MaskOf(dataMaskId))
{
}

UINavButton::~UINavButton() { m_router.RemoveHandler(m_buttonDelegate); }

void UINavButton::OnButton(UIButtonActivationEvent* event)
{
    // Press, hold and abort come before the release; only the release acts.
    if (event->GetKeyActivationCode() != 0)
        return;
    if (m_dataMask != UI_ANY_ID && event->GetParentId() != m_dataMask)
        return;
    if (m_pageHandle != 0xFFFF)
        MaskManagerShowPageById(m_pageHandle);
    else
        MaskManagerShowPage(m_pageName);
}
