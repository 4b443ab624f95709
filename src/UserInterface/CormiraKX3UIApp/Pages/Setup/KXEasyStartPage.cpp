#include "CormiraKX3UIApp/Pages/Setup/KXEasyStartPage.hpp"

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXUICoordinator.hpp"
#include "UISupport/MaskManager.hpp"

void KXEasyStartPage::NextEvent()
{
    CommitWizardValues();
    UIWizardPage::NextEvent();
}

void KXEasyStartPage::PreviousEvent()
{
    CommitWizardValues();
    UIWizardPage::PreviousEvent();
}

void KXEasyStartPage::CancelEvent()
{
    CommitWizardValues();
    MaskManagerEndWizard();
    // Through the coordinator, so that the agreement or an
    // application-disabled page still comes before the main page.
    if (KXMainCoordinator* main = KXMainCoordinator::Instance()) {
        main->GetUICoordinator().LeaveEasyStart();
        main->GetUICoordinator().ShowMainPage();
    }
    UIWizardPage::CancelEvent();
}
