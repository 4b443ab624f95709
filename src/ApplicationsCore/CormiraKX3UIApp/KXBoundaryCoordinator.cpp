#include "CormiraKX3UIApp/KXBoundaryCoordinator.hpp"

KXBoundaryCoordinator::KXBoundaryCoordinator(UIHandlerRouter* router) : m_router(router) {}
KXBoundaryCoordinator::~KXBoundaryCoordinator() = default;

int KXBoundaryCoordinator::ProcessMessage(const IPCMessage&) { return 1; }
void KXBoundaryCoordinator::RefreshPage() {}
