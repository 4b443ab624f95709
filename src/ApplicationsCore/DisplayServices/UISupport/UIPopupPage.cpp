#include "UISupport/UIPopupPage.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "UISupport/DisplayServicesHistory.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UISharedButtons.hpp"

UIPopupPage::UIPopupPage(UIHandlerRouter* router, std::uint16_t dataMaskId, const std::string& name,
                         std::uint16_t button1, std::uint16_t button2, std::uint16_t button3)
    : UIPage(router, dataMaskId, name, UIPageKind::Popup, 128), m_button1(button1), m_button2(button2),
      m_button3(button3)
{
    if (!IsRegistered() || GetRouter() == nullptr)
        return;
    const std::uint16_t buttons[] = {button1, button2, button3};
    if (UIAnyOf(buttons, {kx3::cormira::OkButton, kx3::cormira::YesButton}))
        m_acceptDelegate = GetRouter()->AddPageEventHandler(this, &UIPopupPage::OnAccept, UI_PAGE_ACCEPT, GetPageHandle());
    if (UIAnyOf(buttons, {kx3::cormira::CancelButton, kx3::cormira::NoButton}))
        m_cancelDelegate = GetRouter()->AddPageEventHandler(this, &UIPopupPage::OnCancel, UI_PAGE_CANCEL, GetPageHandle());
}

UIPopupPage::~UIPopupPage()
{
    if (GetRouter() == nullptr)
        return;
    GetRouter()->RemoveHandler(m_acceptDelegate);
    GetRouter()->RemoveHandler(m_cancelDelegate);
}

void UIPopupPage::Show() { MaskManagerShowPopupById(GetPageHandle()); }

void UIPopupPage::Close() { MaskManagerClosePopupById(GetPageHandle()); }

void UIPopupPage::AcceptEvent()
{
    DebugHistoryLog(DisplayServicesHistory(), "UIPopupPage::AcceptEvent() - DataMaskId: %d", GetDataMaskId());
    Close();
    OnHide();
}

void UIPopupPage::CancelEvent()
{
    DebugHistoryLog(DisplayServicesHistory(), "UIPopupPage::CancelEvent() - DataMaskId: %d", GetDataMaskId());
    Close();
    OnHide();
}

void UIPopupPage::OnAccept(UIPageEvent*)
{
    // A second press before the manager's redraw finds the popup hidden already.
    if (IsShown())
        AcceptEvent();
}

void UIPopupPage::OnCancel(UIPageEvent*)
{
    if (IsShown())
        CancelEvent();
}
