/*
 * Declares a type that holds a router pointer it never deletes; the forward declaration is enough
 * because nothing here looks inside the router.
 */
#pragma once

#include <cstdint>

class UIHandlerRouter;

// The documentation warnings, not built yet.
class KXDocumentationWarningCoordinator {
public:
    explicit KXDocumentationWarningCoordinator(UIHandlerRouter* router);
    virtual ~KXDocumentationWarningCoordinator();
    KXDocumentationWarningCoordinator(const KXDocumentationWarningCoordinator&) = delete;
    KXDocumentationWarningCoordinator& operator=(const KXDocumentationWarningCoordinator&) = delete;

private:
    UIHandlerRouter* m_router;
};
