#include "CormiraKX3UIApp/KXTaskControllerCoordinator.hpp"

KXTaskControllerCoordinator::KXTaskControllerCoordinator(UIHandlerRouter* router) : m_router(router), m_warning(router)
{
}
KXTaskControllerCoordinator::~KXTaskControllerCoordinator() = default;

int KXTaskControllerCoordinator::ProcessMessage(const IPCMessage&) { return 1; }
