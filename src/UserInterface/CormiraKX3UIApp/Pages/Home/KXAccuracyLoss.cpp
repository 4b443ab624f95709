#include "CormiraKX3UIApp/Pages/Home/KXAccuracyLoss.hpp"

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXUICoordinator.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerKey.hpp"
#include "UISupport/UIHandlerRouter.hpp"

namespace pool = kx3::cormira;

KXAccuracyLoss::KXAccuracyLoss(UIHandlerRouter* router, const std::string& name, std::uint16_t title,
                               std::uint16_t text, std::uint16_t firstButton, std::uint16_t secondButton)
    : UIGenericPopupPage(router, name, title, text, firstButton, secondButton, pool::CancelButton)
{
    m_handles.fill(UIHandlerKey::kNoHandle);
    if (router == nullptr)
        return;
    const std::uint16_t buttons[] = {kClearFieldMapButton, kFieldQuickChangeButton, kGuidanceQuickChangeButton};
    for (std::size_t i = 0; i < m_handles.size(); ++i)
        m_handles[i] = router->AddHandler(this, &KXAccuracyLoss::OnButton, buttons[i], GetPageHandle());
}

KXAccuracyLoss::~KXAccuracyLoss()
{
    if (GetRouter() == nullptr)
        return;
    for (std::uint32_t handle : m_handles)
        GetRouter()->RemoveHandler(handle);
}

void KXAccuracyLoss::OnButton(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    const std::uint16_t button = event->GetObjectId();
    if (button != kClearFieldMapButton && button != kFieldQuickChangeButton && button != kGuidanceQuickChangeButton)
        return;
    Close();
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    if (button == kClearFieldMapButton)
        MaskManagerShowPopup("KXClearFieldMap");
    else if (main != nullptr && button == kFieldQuickChangeButton)
        main->GetUICoordinator().ShowQuickChangeField();
    else if (main != nullptr)
        main->GetUICoordinator().ShowQuickChangeGuidance();
}
