#include "CormiraKX3UIApp/Pages/Map/KXClearMapPages.hpp"

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMappingCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXSetupCoordinator.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"

namespace pool = kx3::cormira;

namespace {

constexpr std::uint16_t kNoObject = 0xFFFF;
// The proprietary button-state letters: shown as a key, shown as the
// acknowledge key, and none.
constexpr char kKeyState = 'A';
constexpr char kAcknowledgeState = 'F';
constexpr char kNoState = ' ';
constexpr const char* kNoField = "-----";

KXMappingCoordinator* Mapping()
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    return main != nullptr ? &main->GetMappingCoordinator() : nullptr;
}

}  // namespace

KXClearCoveragePopup::KXClearCoveragePopup(UIHandlerRouter* router)
    : UIPopupPage(router, kDataMask, "ClearCoveragePopup", kNoObject, kNoObject, pool::CancelButton),
      m_allMaps(router, "ClearAllMapsPopup", 3298, 3301, pool::YesButton, pool::NoButton, kNoObject),
      m_allButCurrent(router, "ClearAllMapsExceptCurrentPopup", 3387, 3390, pool::YesButton, pool::NoButton, kNoObject)
{
    // The questions open with the focus on No, so that a stray Enter after
    // the touch that opened them clears nothing.
    m_allMaps.SetInputObject(pool::NoButton);
    m_allButCurrent.SetInputObject(pool::NoButton);
    m_handles.fill(UIHandlerKey::kNoHandle);
    if (router == nullptr)
        return;
    m_handles[0] = router->AddHandler(this, &KXClearCoveragePopup::OnChoice, kClearFieldButton, GetPageHandle());
    m_handles[1] = router->AddHandler(this, &KXClearCoveragePopup::OnChoice, kClearAllButton, GetPageHandle());
    m_handles[2] =
        router->AddHandler(this, &KXClearCoveragePopup::OnChoice, kClearAllButCurrentButton, GetPageHandle());
    m_handles[3] = router->AddPageEventHandler(this, &KXClearCoveragePopup::OnAllMapsAccepted, UI_PAGE_ACCEPT,
                                               m_allMaps.GetPageHandle());
    m_handles[4] = router->AddPageEventHandler(this, &KXClearCoveragePopup::OnAllButCurrentAccepted, UI_PAGE_ACCEPT,
                                               m_allButCurrent.GetPageHandle());
}

KXClearCoveragePopup::~KXClearCoveragePopup()
{
    if (GetRouter() == nullptr)
        return;
    for (std::uint32_t handle : m_handles)
        GetRouter()->RemoveHandler(handle);
}

void KXClearCoveragePopup::OnChoice(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    const char* next = nullptr;
    switch (event->GetObjectId()) {
    case kClearFieldButton:
        next = "KXClearFieldMap";
        break;
    case kClearAllButton:
        next = "ClearAllMapsPopup";
        break;
    case kClearAllButCurrentButton:
        next = "ClearAllMapsExceptCurrentPopup";
        break;
    default:
        return;
    }
    Close();
    MaskManagerShowPopup(next);
}

void KXClearCoveragePopup::OnAllMapsAccepted(UIPageEvent*)
{
    if (KXMappingCoordinator* mapping = Mapping())
        mapping->ClearAllFieldMaps();
}

void KXClearCoveragePopup::OnAllButCurrentAccepted(UIPageEvent*)
{
    if (KXMappingCoordinator* mapping = Mapping())
        mapping->ClearAllMapsExceptCurrent();
}

KXClearFieldMap::KXClearFieldMap(UIHandlerRouter* router)
    : UIPopupPage(router, kDataMask, "KXClearFieldMap", pool::YesButton, pool::NoButton, kNoObject),
      m_fieldName(kFieldName)
{
    SetInputObject(pool::NoButton);
}

void KXClearFieldMap::ShowPage()
{
    std::string name;
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    if (main != nullptr && main->GetSetupCoordinator().GetCurrentFieldName(name))
        m_fieldName.SetValue(name);
    else
        m_fieldName.SetValue(kNoField);
    UIPage::ShowPage();
}

void KXClearFieldMap::AcceptEvent()
{
    if (KXMappingCoordinator* mapping = Mapping())
        mapping->ClearCurrentFieldMap();
    UIPopupPage::AcceptEvent();
}

KXFieldCoverageMapWarning::KXFieldCoverageMapWarning(UIHandlerRouter* router, const std::string& name,
                                                     std::uint16_t titleVariable, std::uint16_t textVariable)
    : UIWarningPage(router, kDataMask, name, kPriority, pool::OkButton, kNoObject, kNoObject, kNoObject, 1010, 1002,
                    ""),
      m_titleVariable(titleVariable),
      m_textVariable(textVariable),
      m_title(kTitle),
      m_text(kText)
{
    if (router != nullptr)
        m_clearHandle = router->AddHandler(this, &KXFieldCoverageMapWarning::OnClear, kClearButton, GetPageHandle());
}

KXFieldCoverageMapWarning::~KXFieldCoverageMapWarning()
{
    if (GetRouter() != nullptr)
        GetRouter()->RemoveHandler(m_clearHandle);
}

void KXFieldCoverageMapWarning::ShowPage()
{
    UIManager::ChangeMaskObjectAttribute(UIManager::DataMask{kDataMask}, kClearButton, kKeyState);
    UIManager::ChangeMaskObjectAttribute(UIManager::DataMask{kDataMask}, pool::OkButton, kAcknowledgeState);
    m_title.SetVariableReference(m_titleVariable);
    m_text.SetVariableReference(m_textVariable);
    UIWarningPage::ShowPage();
}

void KXFieldCoverageMapWarning::HidePage()
{
    UIManager::ChangeMaskObjectAttribute(UIManager::DataMask{kDataMask}, kClearButton, kNoState);
    UIManager::ChangeMaskObjectAttribute(UIManager::DataMask{kDataMask}, pool::OkButton, kNoState);
    UIPage::HidePage();
}

void KXFieldCoverageMapWarning::OnClear(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    Close();
    MaskManagerShowPopup("KXClearFieldMap");
}
