#include "CormiraKX3UIApp/Pages/DataManagement/KXImport.hpp"

#include "CormiraKX3UIApp/Coordinators/KXDataManagerCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerRouter.hpp"

namespace {

constexpr std::uint16_t kYes = 4046;
constexpr std::uint16_t kNo = 4045;
constexpr std::uint16_t kNone = 0xFFFF;

}  // namespace

KXImport::KXImport(UIHandlerRouter* router, KXDataManagerCoordinator& data)
    : UIWizardPage(router, kDataMask, "KXImport", ""),
      m_data(data),
      m_overwritePopup(router, "KXImportOverwriteExistingDataPopup", 2533, 2537, kYes, kNo, kNone),
      m_backupList(*router, kBackupList, 0)
{
    m_listState.AddNumericValue(true, kNextPointer, kNextKey);
    m_listState.AddEnableObject(true, kBackupList);
    m_listState.AddNumericValue(false, kNextPointer, 0xFFFF);
    m_listState.AddDisableObject(false, kBackupList);
    m_handles = {
        router->AddPageEventHandler(this, &KXImport::OnOverwriteYes, UI_PAGE_ACCEPT, m_overwritePopup.GetPageHandle()),
        router->AddPageEventHandler(this, &KXImport::OnOverwriteNo, UI_PAGE_CANCEL, m_overwritePopup.GetPageHandle()),
    };
}

KXImport::~KXImport()
{
    if (GetRouter() != nullptr)
        for (std::uint32_t handle : m_handles)
            GetRouter()->RemoveHandler(handle);
}

void KXImport::RefreshData()
{
    m_overwriteConfirmed = false;
    m_names = m_data.ListBackups(true);
    m_backupList.SetItems(m_names);
    if (!m_names.empty()) {
        m_backupList.SetSelectedIndex(0);
        m_listState.SetValue(true);
    } else {
        m_listState.SetValue(false);
    }
    UIWizardPage::RefreshData();
}

std::string KXImport::GetSelectedName() const
{
    const int index = m_backupList.GetSelectedIndex();
    std::string shown;
    if (!m_backupList.GetItemText(index, shown))
        return {};
    const auto found = static_cast<std::size_t>(index);
    if (found < m_names.size() && m_names[found].compare(0, shown.size(), shown) == 0)
        return m_names[found];
    return shown;
}

void KXImport::NextEvent() { MaskManagerShowPopup("KXImportOverwriteExistingDataPopup"); }

void KXImport::OnOverwriteYes(UIPageEvent*)
{
    m_overwriteConfirmed = true;
    m_data.StartTransfer();
}

void KXImport::OnOverwriteNo(UIPageEvent*)
{
    m_data.CloseDataManagementPopups();
    if (KXMainCoordinator* main = KXMainCoordinator::Instance())
        main->RefreshAllPages();
    MaskManagerClearWizardPages();
    MaskManagerAddWizardPage("KXDataManagement");
    MaskManagerAddWizardPage("KXImport");
    MaskManagerGoToWizardPage("KXImport");
}
