#include "CormiraKX3UIApp/Controls/KXInteractivePopupPage.hpp"

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIHandlerRouter.hpp"

namespace {

constexpr std::uint16_t kAccept = 1143;
constexpr std::uint16_t kNoButton = 0xFFFF;

struct Shortcut {
    std::int32_t flag;
    std::uint16_t button;
};

constexpr Shortcut kShortcuts[] = {
    {KXInteractivePopupPage::kSetupWizard, KXInteractivePopupPage::kSetupWizardButton},
    {KXInteractivePopupPage::kGuidanceQuickChange, KXInteractivePopupPage::kGuidanceQuickChangeButton},
    {KXInteractivePopupPage::kShiftTrack, KXInteractivePopupPage::kShiftTrackButton},
    {KXInteractivePopupPage::kCurveTrackSettings, KXInteractivePopupPage::kCurveTrackSettingsButton},
};

}  // namespace

KXInteractivePopupPage::KXInteractivePopupPage(UIHandlerRouter* router, const std::string& name,
                                               std::uint16_t titleVariable, std::uint16_t textVariable,
                                               std::int32_t flags, std::uint16_t extraButton, std::uint16_t extraLabel)
    : UIGenericPopupPage(router, name, titleVariable, textVariable, kAccept, kNoButton, kNoButton, extraButton,
                         extraLabel),
      m_flags(flags)
{
    m_shortcutHandles.fill(UIHandlerKey::kNoHandle);
    SetInputObject(kAccept);
    if (router == nullptr)
        return;
    for (std::size_t i = 0; i < std::size(kShortcuts); ++i)
        if ((flags & kShortcuts[i].flag) != 0)
            m_shortcutHandles[i] =
                router->AddHandler(this, &KXInteractivePopupPage::OnShortcut, kShortcuts[i].button, GetPageHandle());
}

KXInteractivePopupPage::~KXInteractivePopupPage()
{
    if (GetRouter() == nullptr)
        return;
    for (std::uint32_t handle : m_shortcutHandles)
        GetRouter()->RemoveHandler(handle);
}

void KXInteractivePopupPage::OnShortcut(UIButtonActivationEvent* event)
{
    // A popup registered but not in front (or already closed by a first
    // release) must not act on a key meant for another page.
    if (event->GetKeyActivationCode() != 0 || !IsShown())
        return;
    switch (event->GetObjectId()) {
    case kSetupWizardButton:
        OpenSetupWizard();
        break;
    case kGuidanceQuickChangeButton:
        OpenGuidanceQuickChange();
        break;
    case kShiftTrackButton:
        OpenShiftTrack();
        break;
    case kCurveTrackSettingsButton:
        OpenCurveTrackSettings();
        break;
    default:
        break;
    }
}

void KXInteractivePopupPage::OpenSetupWizard()
{
    Close();
    if (KXMainCoordinator* main = KXMainCoordinator::Instance())
        main->GetUICoordinator().OpenSetupWizard();
}

void KXInteractivePopupPage::OpenGuidanceQuickChange()
{
    Close();
    if (KXMainCoordinator* main = KXMainCoordinator::Instance())
        main->GetUICoordinator().ShowQuickChangeGuidance();
}

void KXInteractivePopupPage::OpenShiftTrack()
{
    Close();
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    if (main != nullptr && !main->GetDataManagerCoordinator().AreApplicationsDisabled())
        MaskManagerShowPopup("KXShiftTrack");
}

void KXInteractivePopupPage::OpenCurveTrackSettings()
{
    Close();
    if (KXMainCoordinator* main = KXMainCoordinator::Instance())
        main->GetGuidanceCoordinator().OpenCurveTrackSettings();
}
