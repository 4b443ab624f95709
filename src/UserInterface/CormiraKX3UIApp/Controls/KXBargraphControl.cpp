#include "CormiraKX3UIApp/Controls/KXBargraphControl.hpp"

#include <cmath>

#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"

KXBargraphControl::KXBargraphControl(UIHandlerRouter& router, std::uint16_t input, std::uint16_t barGraph,
                                     std::uint16_t marker, std::uint16_t y, ChangeHandler onChange)
    : m_router(router),
      m_input(router, input, float(kMinimum), float(kMaximum), 0),
      m_barGraph(barGraph),
      m_marker(marker),
      m_y(y),
      m_onChange(std::move(onChange))
{
    // After the input's own delegate, so the redraw sees the operator's value.
    m_changeHandle = m_router.AddHandler(this, &KXBargraphControl::OnNumberChange, input, UI_ANY_ID);
    // Real-time editing: the marker follows while the operator slides.
    UIManager::ChangeInputNumberOptions2(kx3::PoolObject<kx3::VTType::InputNumber>{input}, true, true);
    UIManager::ChangeLinearBarGraphMinValue(kx3::PoolObject<kx3::VTType::LinearBarGraph>{barGraph},
                                            std::uint32_t(kMinimum));
    UIManager::ChangeLinearBarGraphMaxValue(kx3::PoolObject<kx3::VTType::LinearBarGraph>{barGraph},
                                            std::uint32_t(kMaximum));
}

KXBargraphControl::~KXBargraphControl() { m_router.RemoveHandler(m_changeHandle); }

std::uint16_t KXBargraphControl::MarkerX(std::int32_t value)
{
    const double share = (double(value) - kMinimum) / (kMaximum - kMinimum);
    return static_cast<std::uint16_t>(kLeftX + std::trunc(share * (kRightX - kLeftX)));
}

void KXBargraphControl::SetValue(double value)
{
    m_input.SetValue(value);
    Redraw();
}

void KXBargraphControl::Redraw()
{
    const std::int32_t value = m_input.GetValue();
    UIManager::ChangeNumericValue(m_barGraph, static_cast<std::uint32_t>(value));
    UIManager::ChangeChildPosition(kParent, m_marker, MarkerX(value), m_y);
}

void KXBargraphControl::OnNumberChange(UINumberChangeEvent*)
{
    Redraw();
    if (m_onChange)
        m_onChange(m_input.GetValue());
}
