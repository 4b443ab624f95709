#include "CormiraKX3UIApp/Pages/DataManagement/KXBackup.hpp"

#include <algorithm>

#include "CormiraKX3UIApp/Coordinators/KXDataManagerCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIStringInputField.hpp"

namespace pool = kx3::cormira;

namespace {

constexpr std::uint16_t kYes = 4046;
constexpr std::uint16_t kNo = 4045;
constexpr std::uint16_t kNone = 0xFFFF;

}  // namespace

KXBackup::KXBackup(UIHandlerRouter* router, KXDataManagerCoordinator& data)
    : UIWizardPage(router, kDataMask, "KXBackup", ""),
      m_data(data),
      m_overwritePopup(router, "KXBackupOverwriteExistingDataPopup", 5413, 5414, kYes, kNo, kNone),
      m_deletePopup(router, "KXDeleteAfterBackupPopup", 2558, 2582, kYes, kNo, kNone),
      m_nameList(*router, kNameList, UIListField::kAddEntry, pool::BackupDefaultName.id, kNameInputAttributes),
      m_deleteCheck(*router, kDeleteCheck)
{
    m_next.AddNumericValue(true, kNextPointer, kNextKey);
    m_next.AddNumericValue(false, kNextPointer, 0xFFFF);
    m_handles = {
        router->AddHandler(this, &KXBackup::OnNameTyped, m_nameList.GetStringInputField().GetObjectId(), UI_ANY_ID),
        router->AddPageEventHandler(this, &KXBackup::OnOverwriteYes, UI_PAGE_ACCEPT, m_overwritePopup.GetPageHandle()),
        router->AddPageEventHandler(this, &KXBackup::OnNo, UI_PAGE_CANCEL, m_overwritePopup.GetPageHandle()),
        router->AddPageEventHandler(this, &KXBackup::OnDeleteYes, UI_PAGE_ACCEPT, m_deletePopup.GetPageHandle()),
        router->AddPageEventHandler(this, &KXBackup::OnNo, UI_PAGE_CANCEL, m_deletePopup.GetPageHandle()),
    };
    // The default name is the pool's, in the terminal's language.
    m_nameList.RequestStringValue();
}

KXBackup::~KXBackup()
{
    if (GetRouter() != nullptr)
        for (std::uint32_t handle : m_handles)
            GetRouter()->RemoveHandler(handle);
}

void KXBackup::RefreshData()
{
    m_overwriteConfirmed = false;
    m_deleteCheck.SetChecked(false);
    const std::string defaultName = m_nameList.GetDefaultText();
    std::vector<std::string> names = m_data.ListBackups(false);
    if (std::find(names.begin(), names.end(), defaultName) == names.end())
        names.insert(names.begin(), defaultName);
    m_typedNames.clear();
    m_nameList.SetItems(names);
    m_nameList.SetSelectedIndex(m_nameList.FindItem(defaultName));
    m_next.SetValue(true);
    UIWizardPage::RefreshData();
}

std::string KXBackup::GetSelectedName() const
{
    const int index = m_nameList.GetSelectedIndex();
    if (index == m_nameList.GetOptionItemIndex())
        return {};
    const auto typed = m_typedNames.find(index);
    if (typed != m_typedNames.end())
        return typed->second;
    std::string name;
    if (!m_nameList.GetItemText(index, name))
        return {};
    return name;
}

void KXBackup::OnNameTyped(UIStringChangeEvent* event)
{
    // The list has taken the name by now (its handler comes first).
    if (m_nameList.GetAddItemState() != UIListField::AddedOrSelected)
        return;
    const std::string typed = UITrimSpaces(std::string(event->GetString(), event->GetLength()));
    std::string shown;
    const int index = m_nameList.GetSelectedIndex();
    if (m_nameList.GetItemText(index, shown) && shown != typed)
        m_typedNames[index] = typed;
}

void KXBackup::NextEvent()
{
    if (m_data.BackupExists())
        MaskManagerShowPopup("KXBackupOverwriteExistingDataPopup");
    else if (m_deleteCheck.IsChecked())
        MaskManagerShowPopup("KXDeleteAfterBackupPopup");
    else
        m_data.StartTransfer();
}

void KXBackup::OnOverwriteYes(UIPageEvent*)
{
    m_overwriteConfirmed = true;
    if (m_deleteCheck.IsChecked())
        MaskManagerShowPopup("KXDeleteAfterBackupPopup");
    else
        m_data.StartTransfer();
}

void KXBackup::OnDeleteYes(UIPageEvent*) { m_data.StartTransfer(); }

void KXBackup::OnNo(UIPageEvent*)
{
    m_data.CloseDataManagementPopups();
    if (KXMainCoordinator* main = KXMainCoordinator::Instance())
        main->RefreshAllPages();
    MaskManagerClearWizardPages();
    MaskManagerAddWizardPage("KXDataManagement");
    MaskManagerAddWizardPage("KXBackup");
    MaskManagerGoToWizardPage("KXBackup");
}
