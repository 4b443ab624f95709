/*
 * Records the track change and the state of the exit code timer; no clock runs here.
 */
#include "CormiraKX3UIApp/KXGuidanceMessageControl.hpp"

KXGuidanceMessageControl::KXGuidanceMessageControl(UIHandlerRouter* router) : m_router(router) {}
KXGuidanceMessageControl::~KXGuidanceMessageControl() = default;

void KXGuidanceMessageControl::StartExitCodeTimer()
{
    m_exitCodeTimerRunning = true;
    // Counts a start even when the timer is already marked running, so restarts show up too.
    ++m_exitCodeTimerStarts;
}

void KXGuidanceMessageControl::SetTrackChange(std::int32_t number, std::int32_t arrowType)
{
    m_trackChange[0] = number;
    m_trackChange[1] = arrowType;
}

void KXGuidanceMessageControl::ShowTurnPredictor(double, std::int32_t, bool) {}
