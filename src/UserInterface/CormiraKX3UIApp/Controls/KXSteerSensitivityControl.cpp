#include "CormiraKX3UIApp/Controls/KXSteerSensitivityControl.hpp"

#include <algorithm>
#include <cmath>

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerRouter.hpp"

KXSteerSensitivityControl::KXSteerSensitivityControl(UIHandlerRouter* router)
    : m_router(router), m_input(*router, kInput, 50, 200, 0), m_output(kOutput, 0)
{
    // After the field's own delegate, so the field holds the operator's value.
    m_inputHandle = m_router->AddHandler(this, &KXSteerSensitivityControl::OnInputChanged, kInput, UI_ANY_ID);
}

KXSteerSensitivityControl::~KXSteerSensitivityControl() { m_router->RemoveHandler(m_inputHandle); }

void KXSteerSensitivityControl::OnInputChanged(UINumberChangeEvent*)
{
    // Within the input's own limits first: a value beyond the int range
    // cannot be rounded into one.
    const double value =
        std::clamp(m_input.GetValueAsDouble(), double(m_input.GetMinimum()), double(m_input.GetMaximum()));
    RequestValue(static_cast<std::int32_t>(std::round(value)));
}

void KXSteerSensitivityControl::RequestValue(std::int32_t value)
{
    if (value == m_requested || value < m_minimum || value > m_maximum)
        return;
    if (m_requested == m_confirmed) {
        m_awaiting = true;
        Send(static_cast<std::uint16_t>(value));
    }
    m_requested = static_cast<std::uint16_t>(value);
    Redraw();
}

void KXSteerSensitivityControl::SetConfirmedValue(std::uint16_t value)
{
    if (value == m_confirmed || value < m_minimum || value > m_maximum)
        return;
    m_confirmed = value;
    if (m_awaiting) {
        if (value == m_requested)
            m_awaiting = false;
        else
            Send(m_requested);
        return;
    }
    m_requested = value;
    Redraw();
}

void KXSteerSensitivityControl::SetLimits(std::uint16_t minimum, std::uint16_t maximum)
{
    if ((minimum == m_minimum && maximum == m_maximum) || minimum >= maximum)
        return;
    m_minimum = minimum;
    m_maximum = maximum;
    m_input.SetLimits(minimum, maximum);
    if (m_requested < minimum)
        RequestValue(minimum);
    else if (m_requested > maximum)
        RequestValue(maximum);
}

void KXSteerSensitivityControl::Reset()
{
    m_awaiting = false;
    m_confirmed = 100;
    m_requested = 100;
    SetLimits(50, 200);
    Redraw();
}

void KXSteerSensitivityControl::Send(std::uint16_t value)
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    if (main == nullptr || !main->GetGuidanceCoordinator().SendSteerValue(value))
        DebugHistoryLog(KXMainCoordinator::GetDebugHistory(),
                        "KXSteerSensitivityControl::SendSteerSensitivityToRVX(): ERROR sending UI_STEER_VALUE "
                        "message!\n");
}

void KXSteerSensitivityControl::Redraw()
{
    m_input.SetValue(m_requested);
    m_output.SetValue(m_requested);
}
