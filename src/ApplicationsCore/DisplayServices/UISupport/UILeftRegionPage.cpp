#include "UISupport/UILeftRegionPage.hpp"

#include "DisplayServices/CormiraKX3Pool.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"

namespace {

constexpr std::uint8_t kLeftRegionPriority = 127;
constexpr std::uint32_t kReleased = 0;

}  // namespace

UILeftRegionPage::UILeftRegionPage(UIHandlerRouter* router, std::uint16_t dataMaskId, const std::string& name,
                                   std::uint16_t closeButton)
    : UIPage(router, dataMaskId, name, UIPageKind::LeftRegion, kLeftRegionPriority)
{
    if (!IsRegistered() || GetRouter() == nullptr)
        return;
    ReplaceShownHiddenEvents(UI_PAGE_LEFT_SHOWN, UI_PAGE_LEFT_HIDDEN);
    if (closeButton == kx3::cormira::LeftRegionCloseButton)
        // Scoped to the page: called only while it is in the left region or in front.
        m_closeDelegate =
            GetRouter()->AddHandler(this, &UILeftRegionPage::OnCloseButton, closeButton, GetPageHandle());
}

UILeftRegionPage::~UILeftRegionPage()
{
    if (GetRouter() != nullptr)
        GetRouter()->RemoveHandler(m_closeDelegate);
}

void UILeftRegionPage::ShowPage() { UIManager::SetRegionMask(kRegion, GetDataMaskId()); }

void UILeftRegionPage::CloseEvent() { MaskManagerCloseLeftRegionPageById(GetPageHandle()); }

void UILeftRegionPage::OnCloseButton(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() == kReleased && IsShown())
        CloseEvent();
}
