#include "CormiraKX3UIApp/Pages/Settings/KXDataCleanup.hpp"

#include <algorithm>

#include "CormiraKX3UIApp/Coordinators/KXDataCleanupManager.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"

KXDataCleanup::KXDataCleanup(UIHandlerRouter* router)
    : UIPopupPage(router, kDataMask, "KXDataCleanupPopup", 0xFFFF, kCancelButton, 0xFFFF),
      m_deletePopup(router, "KXDeleteSelectedDataPopup", kDeleteTitle, kDeleteText, kYesButton, kNoButton, 0xFFFF),
      m_list(router, kListContainer, kBackButton, kForwardButton, kScrollTrack, kScrollTrackLength, kScrollThumb, false)
{
    if (router != nullptr) {
        for (const Row& row : kRows)
            m_list.AddDisplayItem(KXDataCleanupDisplayItem(*router, &KXDataCleanup::UpdateDeleteButton, this, row.row,
                                                           row.name, row.check));
        m_handles[0] = router->AddHandler(this, &KXDataCleanup::OnSelectAll, kSelectAllButton, GetPageHandle());
        m_handles[1] = router->AddHandler(this, &KXDataCleanup::OnDelete, kDeleteButton, GetPageHandle());
        m_handles[2] = router->AddHandler(this, &KXDataCleanup::OnConfirm, kYesButton, m_deletePopup.GetPageHandle());
        m_handles[3] = router->AddHandler(this, &KXDataCleanup::OnDecline, kNoButton, m_deletePopup.GetPageHandle());
    }
    m_list.Refresh(true);
    UpdateDeleteButton();
}

KXDataCleanup::~KXDataCleanup()
{
    if (GetRouter() != nullptr)
        for (std::uint32_t handle : m_handles)
            GetRouter()->RemoveHandler(handle);
}

void KXDataCleanup::SetItems(const std::vector<std::string>& names, const std::vector<std::int32_t>& ids,
                             std::int32_t currentId)
{
    m_list.ClearItems();
    for (const Row& row : kRows)
        UIManager::ShowHideObject(row.row, false);
    if (names.size() == ids.size()) {
        const std::size_t count = std::min(names.size(), kMaxItems);
        for (std::size_t i = 0; i < count; ++i) {
            const bool selectable = !m_recording && ids[i] < 0 && ids[i] != currentId;
            m_list.AddItem(
                {static_cast<std::uint8_t>(i), 1, 0, static_cast<std::uint8_t>(selectable ? 1 : 0), names[i], ids[i]});
        }
    }
    RefreshData();
}

void KXDataCleanup::RefreshData()
{
    m_list.Refresh(true);
    UpdateDeleteButton();
}

void KXDataCleanup::ShowPage()
{
    m_list.SelectItem(0);
    RefreshData();
    UIPage::ShowPage();
}

bool KXDataCleanup::AnySelected() const
{
    for (int i = 0; i < m_list.GetItemCount(); ++i)
        if (m_list.GetItem(i).selected != 0)
            return true;
    return false;
}

void KXDataCleanup::UpdateDeleteButton() { UIManager::EnableDisableObject(kDeleteButton, AnySelected()); }

void KXDataCleanup::SetItemSelected(std::uint8_t index, bool selected)
{
    if (index >= m_list.GetItemCount())
        return;
    KXDataCleanupListItem item = m_list.GetItem(index);
    item.selected = selected ? 1 : 0;
    m_list.SetItem(index, item);
}

void KXDataCleanup::OnSelectAll(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    for (int i = 0; i < m_list.GetItemCount(); ++i) {
        KXDataCleanupListItem item = m_list.GetItem(i);
        if (item.selectable != 0)
            item.selected = 1;
        item.visible = 1;
        item.index = static_cast<std::uint8_t>(i);
        m_list.SetItem(i, item);
    }
    RefreshData();
}

void KXDataCleanup::OnDelete(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() == 0)
        m_deletePopup.Show();
}

void KXDataCleanup::OnConfirm(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    std::vector<std::int32_t> ids;
    for (int i = 0; i < m_list.GetItemCount(); ++i)
        if (m_list.GetItem(i).selected != 0)
            ids.push_back(m_list.GetItem(i).id);
    if (KXDataCleanupManager::s_instance != nullptr)
        KXDataCleanupManager::s_instance->DeleteSelected(ids);
    MaskManagerClosePageById(GetPageHandle());
}

void KXDataCleanup::OnDecline(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() == 0)
        ShowPage();
}
