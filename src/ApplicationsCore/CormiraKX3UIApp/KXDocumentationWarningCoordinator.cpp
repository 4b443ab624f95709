/*
 * Stores the router pointer it is given and does no other work.
 */
#include "CormiraKX3UIApp/KXDocumentationWarningCoordinator.hpp"

KXDocumentationWarningCoordinator::KXDocumentationWarningCoordinator(UIHandlerRouter* router) : m_router(router) {}
KXDocumentationWarningCoordinator::~KXDocumentationWarningCoordinator() = default;
