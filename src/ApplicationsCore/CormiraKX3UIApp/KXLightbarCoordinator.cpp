/*
 * Answers each message with 1 without reading it; a refresh changes nothing.
 */
#include "CormiraKX3UIApp/KXLightbarCoordinator.hpp"

KXLightbarCoordinator::KXLightbarCoordinator(UIHandlerRouter* router) : m_router(router) {}
KXLightbarCoordinator::~KXLightbarCoordinator() = default;

int KXLightbarCoordinator::ProcessMessage(const IPCMessage&) { return 1; }
void KXLightbarCoordinator::Refresh() {}
