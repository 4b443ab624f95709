#pragma once

#include "UISupport/UIWizardPage.hpp"

// A step of the easy-start setup wizard: whichever way the operator leaves
// it, the step first keeps what was chosen on it. Cancel leaves the wizard
// for the main page.
class KXEasyStartPage : public UIWizardPage {
public:
    using UIWizardPage::UIWizardPage;

    virtual void CommitValues() = 0;

    void NextEvent() override;
    void PreviousEvent() override;
    void CancelEvent() override;
};
