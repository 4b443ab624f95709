/*
 * Records the easy-start flag; the other calls change nothing, and each message is answered with 1
 * without being read.
 */
#include "CormiraKX3UIApp/KXGuidanceCoordinator.hpp"

KXGuidanceCoordinator::KXGuidanceCoordinator(UIHandlerRouter* router) : m_router(router) {}
KXGuidanceCoordinator::~KXGuidanceCoordinator() = default;

void KXGuidanceCoordinator::Initialize() {}
int KXGuidanceCoordinator::ProcessMessage(const IPCMessage&) { return 1; }
void KXGuidanceCoordinator::Refresh() {}
void KXGuidanceCoordinator::NotifyEasyStart(bool active) { m_easyStart = active; }
void KXGuidanceCoordinator::StopMessageTimers() {}
