/*
 * Answers each message with 1 unread; refreshing and clearing coverage change nothing, so the
 * on/off flag is toggled only in the header.
 */
#include "CormiraKX3UIApp/KXSwathControlCoordinator.hpp"

KXSwathControlCoordinator::KXSwathControlCoordinator(UIHandlerRouter* router) : m_router(router) {}
KXSwathControlCoordinator::~KXSwathControlCoordinator() = default;

int KXSwathControlCoordinator::ProcessMessage(const IPCMessage&) { return 1; }
void KXSwathControlCoordinator::Refresh() {}

void KXSwathControlCoordinator::ClearCoverage(std::int32_t, const BDC_ERID&) {}
