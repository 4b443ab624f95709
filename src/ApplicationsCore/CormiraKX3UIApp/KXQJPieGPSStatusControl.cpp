/*
 * Keeps the latest GPS icon values together as one set.
 */
#include "CormiraKX3UIApp/KXQJPieGPSStatusControl.hpp"

KXQJPieGPSStatusControl::KXQJPieGPSStatusControl(UIHandlerRouter* router) : m_router(router) {}
KXQJPieGPSStatusControl::~KXQJPieGPSStatusControl() = default;

void KXQJPieGPSStatusControl::SetGPSIcons(std::int32_t differentialType, std::int32_t positionMode, bool east)
{
    // The order must follow the members of GPSIcons; the first two share a type, so swapping them
    // would still compile.
    m_icons = {differentialType, positionMode, east};
}
