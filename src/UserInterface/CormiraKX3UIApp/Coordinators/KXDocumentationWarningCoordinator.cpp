#include "CormiraKX3UIApp/Coordinators/KXDocumentationWarningCoordinator.hpp"

#include "UISupport/MaskManager.hpp"

KXDocumentationWarningCoordinator::KXDocumentationWarningCoordinator(UIHandlerRouter* router)
    : m_incorrectDocTask(router, "IncorrectDocTaskPopup", 7512, 7513, KXInteractivePopupPage::kSetupWizard, 5941, 5930)
{
}

KXDocumentationWarningCoordinator::~KXDocumentationWarningCoordinator() = default;

void KXDocumentationWarningCoordinator::ShowIncorrectDocTask() { MaskManagerShowPopup("IncorrectDocTaskPopup"); }
