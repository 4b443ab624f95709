#include "UISupport/UIGenericHelpPage.hpp"

#include "DisplayServices/CormiraKX3Pool.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"

UIGenericHelpPage::UIGenericHelpPage(UIHandlerRouter* router, const std::string& name,
                                     std::uint16_t helpTextVariable)
    : UILeftRegionPage(router, kx3::cormira::HelpMask, name, kx3::cormira::LeftRegionCloseButton),
      m_helpTextVariable(helpTextVariable)
{
    if (!IsRegistered() || GetRouter() == nullptr)
        return;
    RemoveInactiveDelegate();
    m_inactiveDelegate = GetRouter()->AddPageEventHandler(this, &UIGenericHelpPage::OnInactive,
                                                          UI_PAGE_WORKING_SET_INACTIVE, UI_ANY_ID);
}

UIGenericHelpPage::~UIGenericHelpPage()
{
    if (GetRouter() != nullptr)
        GetRouter()->RemoveHandler(m_inactiveDelegate);
}

void UIGenericHelpPage::ShowPage()
{
    UIManager::ChangeVariableReference(kx3::cormira::HelpText, UIManager::StringVariable{m_helpTextVariable});
    UILeftRegionPage::ShowPage();
}

void UIGenericHelpPage::OnInactive(UIPageEvent* event)
{
    OnInactiveEvent(event);
    if (!IsShown())
        return;
    MaskManagerCloseHelpPageById(GetPageHandle());
    HidePage();
}
