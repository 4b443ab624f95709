#include "CormiraKX3UIApp/Pages/Diagnostics/KXDiagnosticsFrame.hpp"

#include "CormiraKX3UIApp/Coordinators/KXDiagnosticsCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXUICoordinator.hpp"
#include "CormiraKX3UIApp/Pages/Diagnostics/KXDiagnosticsFormat.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIGlobals.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"
#include "UISupport/UIStringField.hpp"

namespace {

constexpr std::uint16_t kNoVariable = 0xFFFF;

bool Released(const UIButtonActivationEvent* event) { return event->GetKeyActivationCode() == 0; }

}  // namespace

KXDiagnosticsFrame::KXDiagnosticsFrame(UIHandlerRouter* router, std::uint16_t dataMask, const std::string& name,
                                       const Layout& layout)
    : UIPage(router, dataMask, name), m_pageIndex(layout.pageIndex), m_navigation(layout.navigation)
{
    if (router != nullptr) {
        const std::uint16_t page = GetPageHandle();
        m_handles.push_back(router->AddHandler(this, &KXDiagnosticsFrame::OnHome, kHomeButton, page));
        for (const Navigation& navigation : m_navigation)
            m_handles.push_back(router->AddHandler(this, &KXDiagnosticsFrame::OnNavigation, navigation.button, page));
    }
    for (std::uint16_t object : layout.disabled)
        UIManager::EnableDisableObject(object, false);
    for (const Navigation& navigation : m_navigation)
        UIManager::EnableDisableObject(navigation.button, true);
    for (std::uint16_t object : layout.shown)
        UIManager::ShowHideObject(object, true);
    CreatePageTimer(layout.timerMs);
}

KXDiagnosticsFrame::~KXDiagnosticsFrame()
{
    DeletePageTimer();
    if (GetRouter() == nullptr)
        return;
    for (std::uint32_t handle : m_handles)
        GetRouter()->RemoveHandler(handle);
}

void KXDiagnosticsFrame::ShowPage()
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    if (m_pageIndex != kNoIndex && main != nullptr)
        main->GetDiagnosticsCoordinator().SetCurrentPage(static_cast<std::uint32_t>(m_pageIndex));
    Refresh();
    UIPage::ShowPage();
}

void KXDiagnosticsFrame::OnTimer()
{
    if (IsShown())
        Refresh();
}

void KXDiagnosticsFrame::OnHome(UIButtonActivationEvent* event)
{
    if (!Released(event))
        return;
    MaskManagerEndWizard();
    // Through the coordinator, so that a page that must come before the
    // main page still does.
    if (KXMainCoordinator* main = KXMainCoordinator::Instance()) {
        main->GetUICoordinator().LeaveEasyStart();
        main->GetUICoordinator().ShowMainPage();
    }
}

void KXDiagnosticsFrame::OnNavigation(UIButtonActivationEvent* event)
{
    if (!Released(event))
        return;
    for (const Navigation& navigation : m_navigation)
        if (navigation.button == event->GetObjectId())
            MaskManagerShowPage(navigation.pageName);
}

void KXDiagnosticsFrame::ClearText(UIStringField& field) { ShowText(field, kxdiag::kClearedText); }

void KXDiagnosticsFrame::ClearVariable(UIStringField& field) { field.SetVariableReference(kxdiag::kEmptyVariable); }

void KXDiagnosticsFrame::ShowText(UIStringField& field, const std::string& text)
{
    if (field.GetVariableReference() != kNoVariable)
        field.SetVariableReference(kNoVariable);
    field.SetValue(text);
}

bool KXDiagnosticsFrame::UnitsKnown()
{
    return !UIGetGlobalLanguage().empty() && !UIGetGlobalUnitOfMeasureSystem().empty();
}
