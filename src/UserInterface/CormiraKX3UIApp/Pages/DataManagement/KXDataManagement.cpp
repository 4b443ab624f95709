#include "CormiraKX3UIApp/Pages/DataManagement/KXDataManagement.hpp"

#include "UISupport/MaskManager.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerRouter.hpp"

KXDataManagement::KXDataManagement(UIHandlerRouter* router)
    : UIWizardPage(router, kDataMask, "KXDataManagement", ""), m_choiceList(*router, kChoiceList, 0)
{
    m_next.AddNumericValue(true, kNextPointer, kNextKey);
    m_next.AddNumericValue(false, kNextPointer, 0xFFFF);
    m_choiceHandle = router->AddHandler(this, &KXDataManagement::OnChoice, kChoiceList, UI_ANY_ID);
}

KXDataManagement::~KXDataManagement()
{
    if (GetRouter() != nullptr)
        GetRouter()->RemoveHandler(m_choiceHandle);
}

void KXDataManagement::RefreshData()
{
    m_selection = kBackup;
    m_choiceList.SetSelectedIndex(static_cast<int>(kBackup));
    m_next.SetValue(true);
    MaskManagerRemoveWizardPagesAfterCurrent();
    MaskManagerAddWizardPage("KXBackup");
    UIWizardPage::RefreshData();
}

void KXDataManagement::OnChoice(UINumberChangeEvent* event)
{
    const std::uint32_t value = event->GetValueAsByte();
    if (value == m_selection)
        return;
    m_selection = value;
    MaskManagerRemoveWizardPagesAfterCurrent();
    bool appended = true;
    if (value == kImport)
        MaskManagerAddWizardPage("KXImport");
    else if (value == kBackup)
        MaskManagerAddWizardPage("KXBackup");
    else
        appended = false;
    m_next.SetValue(appended);
}
