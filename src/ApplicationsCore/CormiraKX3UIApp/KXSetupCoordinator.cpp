/*
 * Passes a change of the current setup on to the main page and the maps, then opens the run page
 * if the one-time flag is set. Messages are answered with 1 unread.
 */
#include "CormiraKX3UIApp/KXSetupCoordinator.hpp"

#include "CormiraKX3UIApp/KXGeneralCoordinator.hpp"
#include "CormiraKX3UIApp/KXMainCoordinator.hpp"
#include "CormiraKX3UIApp/KXMappingCoordinator.hpp"
#include "CormiraKX3UIApp/KXUICoordinator.hpp"

KXSetupCoordinator::KXSetupCoordinator(UIHandlerRouter* router) : m_router(router), m_runPageDisabled(router) {}
KXSetupCoordinator::~KXSetupCoordinator() = default;

int KXSetupCoordinator::ProcessMessage(const IPCMessage&) { return 1; }

void KXSetupCoordinator::OnCurrentSetupChanged()
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    // Leaving here keeps the flag set, so a change that comes before the main coordinator exists
    // does not use it up.
    if (main == nullptr)
        return;
    main->GetGeneralCoordinator().GetMainPage().RequestRefresh(false);
    main->GetMappingCoordinator().OnCurrentSetupChanged();
    if (!m_showRunPageOnNextUpdate)
        return;
    // Cleared before the call, so a setup change raised while the run page opens would not open it
    // again.
    m_showRunPageOnNextUpdate = false;
    main->GetUICoordinator().ShowRunPage();
}

bool KXSetupCoordinator::IsSetupComplete() const { return false; }
void KXSetupCoordinator::RefreshWizardPages() {}
void KXSetupCoordinator::BuildWizard(std::uint32_t) {}
void KXSetupCoordinator::ClearTaskDataFlags() {}
