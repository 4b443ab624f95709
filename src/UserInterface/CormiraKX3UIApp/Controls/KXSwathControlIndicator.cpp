#include "CormiraKX3UIApp/Controls/KXSwathControlIndicator.hpp"

KXSwathControlIndicator::KXSwathControlIndicator() = default;

bool KXSwathControlIndicator::SelectWidget(std::int32_t number, std::int32_t a, std::int32_t b, const Edges* edges)
{
    KXSwathControlImplement* chosen = &m_off;
    Widget widget = Widget::Off;
    switch (number) {
    case kPlanter:
        chosen = &m_planter;
        widget = Widget::Planter;
        break;
    case kSprayer:
        chosen = &m_sprayer;
        widget = Widget::Sprayer;
        break;
    case kSpreader:
        chosen = &m_spreader;
        widget = Widget::Spreader;
        break;
    case kAirCart:
        chosen = &m_airCart;
        widget = Widget::AirCart;
        break;
    default:
        break;
    }
    const bool drawn = chosen->Configure(a, b, edges);
    if (chosen == m_current) {
        m_current->Hide();
        m_current->Show();
    } else {
        m_current->Hide();
        m_current = chosen;
        m_current->Show();
    }
    m_currentWidget = widget;
    const bool off = widget == Widget::Off;
    m_sections = off ? 0 : a;
    m_tanks = widget == Widget::AirCart ? b : 0;
    m_total = widget == Widget::Planter ? b : 0;
    m_edges = widget == Widget::Planter && edges != nullptr ? *edges : Edges{};
    m_armed = 0;
    m_applying = 0;
    ++m_selections;
    return drawn;
}

void KXSwathControlIndicator::SetArmedSections(std::uint32_t armed)
{
    m_armed = armed;
    m_current->SetArmedSections(armed);
}

void KXSwathControlIndicator::SetApplyingSections(std::uint32_t applying)
{
    m_applying = applying;
    m_current->SetApplyingSections(applying);
}
