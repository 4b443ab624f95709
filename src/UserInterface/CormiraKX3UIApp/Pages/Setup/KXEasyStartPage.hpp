#pragma once

#include "UISupport/UIWizardPage.hpp"

// A step of the easy-start setup wizard: whichever way the operator leaves
// it (next, previous or cancel), the step first keeps what was chosen on it.
// Cancel leaves easy start for the main page, or for the page that must come
// before it.
class KXEasyStartPage : public UIWizardPage {
public:
    using UIWizardPage::UIWizardPage;

    // Hands the page's values to the coordinators; may extend the wizard.
    virtual void CommitWizardValues() = 0;

    void CancelEvent() override;
    void NextEvent() override;
    void PreviousEvent() override;
};
