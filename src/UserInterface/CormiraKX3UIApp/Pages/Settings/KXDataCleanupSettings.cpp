#include "CormiraKX3UIApp/Pages/Settings/KXDataCleanupSettings.hpp"

#include <vector>

#include "CormiraKX3UIApp/Coordinators/KXDataCleanupManager.hpp"
#include "UISupport/UIManager.hpp"

KXDataCleanupSettings::KXDataCleanupSettings(UIHandlerRouter* router)
    : UIPage(router, kDataMask, "KXDataCleanupSettings"),
      m_list(router, kListContainer, kBackButton, kForwardButton, kScrollTrack, kScrollTrackLength, kScrollThumb, false)
{
    for (const Row& row : kRows)
        m_list.AddDisplayItem(KXDataCleanupSettingsDisplayItem(router, row.row, row.label, row.button));
    m_emptyDisposition.AddHideObject(true, kNothingToCleanUp);
    m_emptyDisposition.AddShowObject(true, kListContainer);
    m_emptyDisposition.AddShowObject(false, kNothingToCleanUp);
    m_emptyDisposition.AddHideObject(false, kListContainer);
}

KXDataCleanupSettings::~KXDataCleanupSettings() = default;

void KXDataCleanupSettings::ShowPage()
{
    std::vector<std::uint16_t> categories;
    if (KXDataCleanupManager::s_instance != nullptr)
        KXDataCleanupManager::s_instance->GetCleanupCategories(categories);
    for (const Row& row : kRows)
        UIManager::ShowHideObject(row.row, false);
    m_list.ClearItems();
    for (std::size_t i = 0; i < categories.size(); ++i)
        m_list.AddItem({static_cast<std::uint8_t>(i), 1, categories[i]});
    m_list.SelectItem(0);
    ApplyEmptyDisposition();
    // Its refresh stays pending, so the page redraws the rows on every
    // showing, right after they were hidden here.
    UIPage::ShowPage();
}

void KXDataCleanupSettings::RefreshData()
{
    m_list.Refresh(true);
    ApplyEmptyDisposition();
}

void KXDataCleanupSettings::ApplyEmptyDisposition() { m_emptyDisposition.SetValue(m_list.GetItemCount() > 0); }
