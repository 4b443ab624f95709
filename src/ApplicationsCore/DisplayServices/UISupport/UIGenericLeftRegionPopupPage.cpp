#include "UISupport/UIGenericLeftRegionPopupPage.hpp"

#include "DisplayServices/CormiraKX3Pool.hpp"
#include "UISupport/UIManager.hpp"

UIGenericLeftRegionPopupPage::UIGenericLeftRegionPopupPage(UIHandlerRouter* router, const std::string& name,
                                                           std::uint16_t titleVariable, std::uint16_t textVariable,
                                                           std::uint16_t closeButton)
    : UILeftRegionPage(router, kx3::cormira::LeftRegionPopupMask, name, closeButton), m_titleVariable(titleVariable),
      m_textVariable(textVariable)
{
}

void UIGenericLeftRegionPopupPage::ShowPage()
{
    UIManager::ChangeVariableReference(kx3::cormira::LeftRegionTitle, UIManager::StringVariable{m_titleVariable});
    UIManager::ChangeVariableReference(kx3::cormira::LeftRegionText, UIManager::StringVariable{m_textVariable});
    UILeftRegionPage::ShowPage();
}
