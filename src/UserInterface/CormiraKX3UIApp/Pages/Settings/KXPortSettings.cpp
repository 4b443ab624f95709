#include "CormiraKX3UIApp/Pages/Settings/KXPortSettings.hpp"

#include "CormiraKX3UIApp/Coordinators/KXGeneralCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"

namespace {
// The serial-port task's use of a port for the GPS receiver input.
constexpr std::uint32_t kGpsReceiverUse = 1;
}  // namespace

KXPortSettings::KXPortSettings(UIHandlerRouter* router) : UIPage(router, kDataMask, "KXPortSettings")
{
    if (router == nullptr)
        return;
    for (int port = 0; port < 2; ++port)
        m_handles[port] = router->AddHandler(this, &KXPortSettings::OnPortChoice, kPortLists[port], GetPageHandle());
}

KXPortSettings::~KXPortSettings()
{
    if (GetRouter() != nullptr)
        for (std::uint32_t handle : m_handles)
            GetRouter()->RemoveHandler(handle);
}

void KXPortSettings::ShowPage()
{
    if (KXMainCoordinator* main = KXMainCoordinator::Instance())
        for (std::uint8_t port = 0; port < 2; ++port)
            UIManager::ChangeInputListValue(
                kPortLists[port], main->GetGeneralCoordinator().GetPortAssignment(port) == kGpsReceiverUse ? 1 : 0);
    UIPage::ShowPage();
}

void KXPortSettings::OnPortChoice(UINumberChangeEvent* event)
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    if (main == nullptr)
        return;
    const std::uint8_t port = event->GetObjectId() == kPortLists[0] ? 0 : 1;
    main->GetGeneralCoordinator().SendPortSetting(port, event->GetValue());
}
