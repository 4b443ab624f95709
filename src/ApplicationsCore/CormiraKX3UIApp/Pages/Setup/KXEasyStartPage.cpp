#include "CormiraKX3UIApp/Pages/Setup/KXEasyStartPage.hpp"

#include "UISupport/MaskManager.hpp"

void KXEasyStartPage::NextEvent()
{
    CommitValues();
    UIWizardPage::NextEvent();
}

void KXEasyStartPage::PreviousEvent()
{
    CommitValues();
    UIWizardPage::PreviousEvent();
}

void KXEasyStartPage::CancelEvent()
{
    CommitValues();
    UIWizardPage::CancelEvent();
    MaskManagerShowPage("KXCormiraMain");
}
