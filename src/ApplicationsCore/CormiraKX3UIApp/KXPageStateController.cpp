/*
 * Stores the page mode and resets it to 0; a reset leaves the mode-text flag as it was.
 */
#include "CormiraKX3UIApp/KXPageStateController.hpp"

KXPageStateController::KXPageStateController(UIHandlerRouter* router) : m_router(router) {}
KXPageStateController::~KXPageStateController() = default;

void KXPageStateController::Reset() { m_mode = 0; }
void KXPageStateController::SetMode(std::uint32_t mode) { m_mode = mode; }
void KXPageStateController::ApplySoftKeyMasks() {}
