#pragma once

#include "CormiraKX3UIApp/Controls/KXInteractivePopupPage.hpp"

class UIHandlerRouter;

// The popup that tells the operator the documentation task in use does not
// suit the setup, with the setup wizard as the way to put it right.
class KXDocumentationWarningCoordinator {
public:
    explicit KXDocumentationWarningCoordinator(UIHandlerRouter* router);
    virtual ~KXDocumentationWarningCoordinator();
    KXDocumentationWarningCoordinator(const KXDocumentationWarningCoordinator&) = delete;
    KXDocumentationWarningCoordinator& operator=(const KXDocumentationWarningCoordinator&) = delete;

    void ShowIncorrectDocTask();
    KXInteractivePopupPage& GetIncorrectDocTaskPopup() { return m_incorrectDocTask; }

private:
    KXInteractivePopupPage m_incorrectDocTask;
};
