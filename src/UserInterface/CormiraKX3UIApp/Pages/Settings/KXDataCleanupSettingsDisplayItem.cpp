#include "CormiraKX3UIApp/Pages/Settings/KXDataCleanupSettingsDisplayItem.hpp"

#include "CormiraKX3UIApp/Coordinators/KXDataCleanupManager.hpp"
#include "CormiraKX3UIApp/Coordinators/KXGeneralCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"

namespace {

using Manager = KXDataCleanupManager;

// The setup kinds go through the general coordinator's forwarders, the
// others straight to the manager.
struct CategoryCall {
    std::uint16_t category;
    void (KXGeneralCoordinator::*forwarder)();
    void (Manager::*show)();
};
constexpr CategoryCall kCalls[] = {
    {Manager::kClientsCategory, &KXGeneralCoordinator::OpenClientCleanup, nullptr},
    {Manager::kFarmsCategory, &KXGeneralCoordinator::OpenFarmCleanup, nullptr},
    {Manager::kFieldsCategory, &KXGeneralCoordinator::OpenFieldCleanup, nullptr},
    {Manager::kTasksCategory, nullptr, &Manager::ShowTasks},
    {Manager::kProductGroupsCategory, nullptr, &Manager::ShowProductGroups},
    {Manager::kProductsCategory, nullptr, &Manager::ShowAllProducts},
    {Manager::kCropTypesCategory, nullptr, &Manager::ShowCropTypes},
    {Manager::kVarietiesCategory, nullptr, &Manager::ShowAllVarieties},
    {Manager::kWorkersCategory, nullptr, &Manager::ShowWorkers},
};

}  // namespace

KXDataCleanupSettingsDisplayItem::KXDataCleanupSettingsDisplayItem(UIHandlerRouter* router, std::uint16_t row,
                                                                   std::uint16_t label, std::uint16_t button)
    : m_router(router), m_label(label), m_button(button), m_row(row)
{
    Register();
}

KXDataCleanupSettingsDisplayItem::KXDataCleanupSettingsDisplayItem(const KXDataCleanupSettingsDisplayItem& other)
    : m_router(other.m_router),
      m_label(other.m_label),
      m_button(other.m_button),
      m_row(other.m_row),
      m_showsItem(other.m_showsItem),
      m_shownCategory(other.m_shownCategory)
{
    Register();
}

KXDataCleanupSettingsDisplayItem&
KXDataCleanupSettingsDisplayItem::operator=(const KXDataCleanupSettingsDisplayItem& other)
{
    if (this == &other)
        return *this;
    if (m_router != nullptr)
        m_router->RemoveHandler(m_handle);
    m_handle = UIHandlerKey::kNoHandle;
    m_router = other.m_router;
    m_label = other.m_label;
    m_button = other.m_button;
    m_row = other.m_row;
    m_showsItem = other.m_showsItem;
    m_shownCategory = other.m_shownCategory;
    Register();
    return *this;
}

KXDataCleanupSettingsDisplayItem::~KXDataCleanupSettingsDisplayItem()
{
    if (m_router != nullptr)
        m_router->RemoveHandler(m_handle);
}

void KXDataCleanupSettingsDisplayItem::Register()
{
    if (m_router != nullptr)
        m_handle = m_router->AddHandler(this, &KXDataCleanupSettingsDisplayItem::OnButton, m_button, UI_ANY_ID);
}

void KXDataCleanupSettingsDisplayItem::ShowItem(const KXDataCleanupSettingsListItem& item)
{
    m_label.SetVariableReference(item.category);
    m_showsItem = true;
    m_shownCategory = item.category;
    UIManager::ShowHideObject(m_row, item.visible != 0);
}

void KXDataCleanupSettingsDisplayItem::SetSelected(bool selected)
{
    if (selected)
        UIManager::SelectInputObject(m_button);
}

void KXDataCleanupSettingsDisplayItem::OnButton(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() == 0 && m_showsItem)
        OpenCategory(m_shownCategory);
}

void KXDataCleanupSettingsDisplayItem::OpenCategory(std::uint16_t category)
{
    for (const CategoryCall& call : kCalls) {
        if (call.category != category)
            continue;
        if (call.forwarder != nullptr) {
            if (KXMainCoordinator* main = KXMainCoordinator::Instance())
                (main->GetGeneralCoordinator().*call.forwarder)();
        } else if (Manager::s_instance != nullptr) {
            (Manager::s_instance->*call.show)();
        }
        return;
    }
}
