#include "UISupport/UIWizardPage.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "UISupport/DisplayServicesHistory.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIHandlerRouter.hpp"

UIWizardPage::UIWizardPage(UIHandlerRouter* router, std::uint16_t dataMaskId, const std::string& name,
                           const std::string& helpPageName)
    : UIPage(router, dataMaskId, name, UIPageKind::WizardStep, 0, helpPageName)
{
    if (!IsRegistered() || GetRouter() == nullptr)
        return;
    UIHandlerRouter& r = *GetRouter();
    const std::uint16_t handle = GetPageHandle();
    m_acceptDelegate = r.AddPageEventHandler(this, &UIWizardPage::OnAccept, UI_PAGE_ACCEPT, handle);
    m_cancelDelegate = r.AddPageEventHandler(this, &UIWizardPage::OnCancel, UI_PAGE_CANCEL, handle);
    m_nextDelegate = r.AddPageEventHandler(this, &UIWizardPage::OnNext, UI_PAGE_NEXT, handle);
    m_previousDelegate = r.AddPageEventHandler(this, &UIWizardPage::OnPrevious, UI_PAGE_PREVIOUS, handle);
}

UIWizardPage::~UIWizardPage()
{
    if (GetRouter() == nullptr)
        return;
    for (std::uint32_t delegate : {m_acceptDelegate, m_cancelDelegate, m_nextDelegate, m_previousDelegate})
        GetRouter()->RemoveHandler(delegate);
}

void UIWizardPage::AddToWizard() { MaskManagerAddWizardPageById(GetPageHandle()); }

void UIWizardPage::RemoveFromWizard() { MaskManagerCloseWizardPageById(GetPageHandle()); }

void UIWizardPage::AcceptEvent()
{
    DebugHistoryLog(DisplayServicesHistory(), "UIWizardPage::AcceptEvent() - DataMaskId: %d", GetDataMaskId());
    MaskManagerEndWizard();
    OnHide();
}

void UIWizardPage::CancelEvent()
{
    DebugHistoryLog(DisplayServicesHistory(), "UIWizardPage::CancelEvent() - DataMaskId: %d", GetDataMaskId());
    MaskManagerEndWizard();
    OnHide();
}

void UIWizardPage::NextEvent()
{
    DebugHistoryLog(DisplayServicesHistory(), "UIWizardPage::NextEvent() - DataMaskId: %d", GetDataMaskId());
    MaskManagerNextWizardPage();
    OnHide();
}

void UIWizardPage::PreviousEvent()
{
    DebugHistoryLog(DisplayServicesHistory(), "UIWizardPage::PreviousEvent() - DataMaskId: %d", GetDataMaskId());
    MaskManagerPreviousWizardPage();
    OnHide();
}

void UIWizardPage::OnAccept(UIPageEvent*)
{
    if (IsShown())
        AcceptEvent();
}

void UIWizardPage::OnCancel(UIPageEvent*)
{
    if (IsShown())
        CancelEvent();
}

void UIWizardPage::OnNext(UIPageEvent*)
{
    if (IsShown())
        NextEvent();
}

void UIWizardPage::OnPrevious(UIPageEvent*)
{
    if (IsShown())
        PreviousEvent();
}
