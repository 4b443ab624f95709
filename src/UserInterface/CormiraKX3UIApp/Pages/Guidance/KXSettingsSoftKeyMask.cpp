#include "CormiraKX3UIApp/Pages/Guidance/KXSettingsSoftKeyMask.hpp"

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIHandlerRouter.hpp"

namespace {

struct SoftKey {
    std::uint16_t key;
    const char* page;
};

constexpr SoftKey kSoftKeys[] = {
    {5579, "KXSwathControlSettings"}, {2425, "KXGuidanceSettings"}, {2437, "KXMapSettings"},
    {7346, "KXDataCleanupSettings"},  {2446, "KXPortSettings"},
};

}  // namespace

KXSettingsSoftKeyMask::KXSettingsSoftKeyMask(UIHandlerRouter* router) : m_router(router)
{
    if (router == nullptr)
        return;
    for (const SoftKey& key : kSoftKeys)
        m_keys.push_back(std::make_unique<UINavButton>(*router, key.key, key.page, -1));
    m_homeHandle = router->AddHandler(this, &KXSettingsSoftKeyMask::OnHome, kHomeKey, UI_ANY_ID);
}

KXSettingsSoftKeyMask::~KXSettingsSoftKeyMask()
{
    if (m_router != nullptr)
        m_router->RemoveHandler(m_homeHandle);
}

void KXSettingsSoftKeyMask::OnHome(UIButtonActivationEvent* event)
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    if (event->GetKeyActivationCode() != 0 || main == nullptr)
        return;
    MaskManagerEndWizard();
    main->GetUICoordinator().LeaveEasyStart();
    main->GetUICoordinator().ShowMainPage();
}
