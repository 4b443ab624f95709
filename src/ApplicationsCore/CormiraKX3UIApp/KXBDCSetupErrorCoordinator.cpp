#include "CormiraKX3UIApp/KXBDCSetupErrorCoordinator.hpp"

KXBDCSetupErrorCoordinator::KXBDCSetupErrorCoordinator(UIHandlerRouter* router) : m_router(router) {}
KXBDCSetupErrorCoordinator::~KXBDCSetupErrorCoordinator() = default;

int KXBDCSetupErrorCoordinator::ProcessMessage(const IPCMessage&) { return 1; }
void KXBDCSetupErrorCoordinator::ClearStatusFlags() {}
