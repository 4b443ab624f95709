/*
 * Keeps a redraw request as a flag that a refresh clears; the other calls here leave the state as
 * it was.
 */
#include "CormiraKX3UIApp/KXMappingCoordinator.hpp"

KXMappingCoordinator::KXMappingCoordinator(UIHandlerRouter* router) : m_router(router) {}
KXMappingCoordinator::~KXMappingCoordinator() = default;

int KXMappingCoordinator::ProcessMessage(const IPCMessage&) { return 1; }
void KXMappingCoordinator::LoadMapViewSettings() {}
void KXMappingCoordinator::SaveMapViewSettings() {}
void KXMappingCoordinator::ClearViewFlag() {}
void KXMappingCoordinator::ShowRunPage() {}
// Several requests since the last refresh share one flag, so a single call clears them all.
void KXMappingCoordinator::RefreshMap() { m_redrawPending = false; }
void KXMappingCoordinator::OnCurrentSetupChanged() {}
void KXMappingCoordinator::OnWorkingSetChange(std::uint16_t) {}
void KXMappingCoordinator::UpdateLeftMapMode() {}
