/*
 * Keeps the latest meter values in one array, whose order the header's getters rely on: error,
 * first bar, second bar.
 */
#include "CormiraKX3UIApp/KXHeadingErrorMeterControl.hpp"

KXHeadingErrorMeterControl::KXHeadingErrorMeterControl(UIHandlerRouter* router) : m_router(router) {}
KXHeadingErrorMeterControl::~KXHeadingErrorMeterControl() = default;

void KXHeadingErrorMeterControl::Update(double headingError, double firstBar, double secondBar)
{
    m_values[0] = headingError;
    m_values[1] = firstBar;
    m_values[2] = secondBar;
}
