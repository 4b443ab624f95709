#include "CormiraKX3UIApp/KXDataManagerCoordinator.hpp"

KXDataManagerCoordinator::KXDataManagerCoordinator(UIHandlerRouter* router)
    : m_router(router), m_appDisabledPage(router)
{
}
KXDataManagerCoordinator::~KXDataManagerCoordinator() = default;

int KXDataManagerCoordinator::ProcessMessage(const IPCMessage&) { return 1; }
void KXDataManagerCoordinator::InitializeTransfer() {}
void KXDataManagerCoordinator::InitializeMedia(std::uint32_t) {}
void KXDataManagerCoordinator::Refresh() {}
