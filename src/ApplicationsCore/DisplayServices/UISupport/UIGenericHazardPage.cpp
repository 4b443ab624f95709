#include "UISupport/UIGenericHazardPage.hpp"

#include "DisplayServices/CormiraKX3Pool.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"

namespace {

namespace pool = kx3::cormira;

constexpr std::uint8_t kHazardPriority = 254;
constexpr std::uint32_t kReleased = 0;

}  // namespace

UIGenericHazardPage::UIGenericHazardPage(UIHandlerRouter* router, const std::string& name,
                                         std::uint16_t textVariable)
    : UIWarningPage(router, pool::HazardMask, name, kHazardPriority, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 1010,
                    pool::WarningLabel, {}),
      m_textVariable(textVariable)
{
    if (!IsRegistered() || GetRouter() == nullptr)
        return;
    // Scoped to the page: the router calls it only while the hazard is in front.
    m_closeDelegate = GetRouter()->AddHandler(this, &UIGenericHazardPage::OnCloseButton, pool::HazardCloseButton,
                                              GetPageHandle());
}

UIGenericHazardPage::~UIGenericHazardPage()
{
    if (GetRouter() != nullptr)
        GetRouter()->RemoveHandler(m_closeDelegate);
}

void UIGenericHazardPage::ShowPage()
{
    UIManager::ChangeVariableReference(pool::HazardText, UIManager::StringVariable{m_textVariable});
    UIWarningPage::ShowPage();
}

void UIGenericHazardPage::OnCloseButton(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() == kReleased)
        AcceptEvent();
}
