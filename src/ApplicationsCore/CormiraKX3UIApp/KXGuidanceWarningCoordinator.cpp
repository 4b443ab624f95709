/*
 * Stores the router pointer; the warning states are kept inline in the header.
 */
#include "CormiraKX3UIApp/KXGuidanceWarningCoordinator.hpp"

KXGuidanceWarningCoordinator::KXGuidanceWarningCoordinator(UIHandlerRouter* router) : m_router(router) {}
KXGuidanceWarningCoordinator::~KXGuidanceWarningCoordinator() = default;
