#include "CormiraKX3UIApp/PageStandIns/KXDataCleanupManager.hpp"

KXDataCleanupManager::KXDataCleanupManager(UIHandlerRouter* router) : m_router(router) {}
KXDataCleanupManager::~KXDataCleanupManager() = default;

void KXDataCleanupManager::OpenTaskDataList(std::uint32_t kind, int pair) { m_opened = {kind, pair, true}; }
void KXDataCleanupManager::OpenSetupDataList(std::uint32_t kind, int pair) { m_opened = {kind, pair, false}; }
