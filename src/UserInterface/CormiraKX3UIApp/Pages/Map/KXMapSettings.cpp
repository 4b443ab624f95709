#include "CormiraKX3UIApp/Pages/Map/KXMapSettings.hpp"

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMappingCoordinator.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"

namespace pool = kx3::cormira;

namespace {

constexpr std::uint16_t kNoObject = 0xFFFF;

KXMappingCoordinator* Mapping()
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    return main != nullptr ? &main->GetMappingCoordinator() : nullptr;
}

}  // namespace

KXMapSettings::KXMapSettings(UIHandlerRouter* router) : UIPage(router, kDataMask, "KXMapSettings", "")
{
    m_handles.fill(UIHandlerKey::kNoHandle);
    if (router != nullptr) {
        m_handles[0] = router->AddHandler(this, &KXMapSettings::OnButton, kClearCoverageButton, GetPageHandle());
        m_handles[1] = router->AddHandler(this, &KXMapSettings::OnButton, kGPSAccuracyButton, GetPageHandle());
    }
    UIManager::ShowHideObject(kSettingsObject, true);
}

KXMapSettings::~KXMapSettings()
{
    if (GetRouter() == nullptr)
        return;
    for (std::uint32_t handle : m_handles)
        GetRouter()->RemoveHandler(handle);
}

void KXMapSettings::OnButton(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    if (event->GetObjectId() == kClearCoverageButton)
        MaskManagerShowPopup("ClearCoveragePopup");
    else if (event->GetObjectId() == kGPSAccuracyButton)
        MaskManagerShowPopup("KXGPSAccuracy");
}

KXGPSAccuracy::KXGPSAccuracy(UIHandlerRouter* router)
    : UIPopupPage(router, kDataMask, "KXGPSAccuracy", pool::YesButton, kNoObject, pool::NoButton),
      m_check(*router, kCheckBox),
      m_help(router, kHelpMask, "GPSAccuracyHelp", pool::YesButton, kNoObject, kNoObject)
{
    UIManager::ChangeMaskObjectAttribute(UIManager::DataMask{kDataMask}, pool::CancelButton, 'A');
    UIManager::ChangeMaskObjectAttribute(UIManager::DataMask{kDataMask}, pool::OkButton, 'F');
    UIManager::ChangeMaskObjectAttribute(UIManager::DataMask{kHelpMask}, pool::OkButton, 'F');
    if (router != nullptr)
        m_helpHandle = router->AddHandler(this, &KXGPSAccuracy::OnHelp, kHelpButton, GetPageHandle());
}

KXGPSAccuracy::~KXGPSAccuracy()
{
    if (GetRouter() != nullptr)
        GetRouter()->RemoveHandler(m_helpHandle);
}

void KXGPSAccuracy::ShowPage()
{
    if (KXMappingCoordinator* mapping = Mapping())
        m_check.SetChecked((mapping->GetGaiEffect() & 0xFF) != 0);
    UIPage::ShowPage();
}

void KXGPSAccuracy::AcceptEvent()
{
    if (KXMappingCoordinator* mapping = Mapping()) {
        // An unchanged box hands back the byte as it was, whatever its value.
        const std::uint8_t old = mapping->GetGaiEffect();
        const bool checked = m_check.IsChecked();
        mapping->SetGaiEffect(checked == (old != 0) ? old : std::uint8_t(checked ? 1 : 0));
    }
    UIPopupPage::AcceptEvent();
}

void KXGPSAccuracy::OnHelp(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() == 0)
        MaskManagerShowPopup("GPSAccuracyHelp");
}
