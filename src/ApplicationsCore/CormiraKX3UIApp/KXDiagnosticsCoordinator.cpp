#include "CormiraKX3UIApp/KXDiagnosticsCoordinator.hpp"

KXDiagnosticsCoordinator::KXDiagnosticsCoordinator(UIHandlerRouter* router) : m_router(router) {}
KXDiagnosticsCoordinator::~KXDiagnosticsCoordinator() = default;

int KXDiagnosticsCoordinator::ProcessMessage(const IPCMessage&) { return 0; }

void KXDiagnosticsCoordinator::SetSteeringValue(std::uint32_t subtype, std::uint32_t value)
{
    if (subtype < kSteeringValues)
        m_steering[subtype] = value;
}

std::uint32_t KXDiagnosticsCoordinator::GetSteeringValue(std::uint32_t subtype) const
{
    return subtype < kSteeringValues ? m_steering[subtype] : 0;
}
