/*
 * Stores the router pointer; the shortcut counter is kept in the header.
 */
#include "CormiraKX3UIApp/KXRunPageController.hpp"

KXRunPageController::KXRunPageController(UIHandlerRouter* router) : m_router(router) {}
KXRunPageController::~KXRunPageController() = default;
