/*
 * Records which section widget is current and how it was configured. The public selections all go
 * through Select, which overwrites the whole configuration, so nothing of the former widget
 * remains.
 */
#include "CormiraKX3UIApp/KXSwathControlIndicator.hpp"

void KXSwathControlIndicator::Select(Widget widget, std::int32_t sections, std::int32_t tanks, std::int32_t total,
                                     const Edges& edges)
{
    m_current = widget;
    m_sections = sections;
    m_tanks = tanks;
    m_total = total;
    m_edges = edges;
    // Drops the section states of the former widget; new ones must therefore be set after the
    // selection, not before.
    m_armed = 0;
    m_applying = 0;
    // Choosing the same widget with the same values counts again.
    ++m_selections;
}

void KXSwathControlIndicator::SelectOff() { Select(Widget::Off, 0, 0, 0, {}); }
void KXSwathControlIndicator::SelectSprayer(std::int32_t sections) { Select(Widget::Sprayer, sections, 0, 0, {}); }
void KXSwathControlIndicator::SelectSpreader(std::int32_t sections) { Select(Widget::Spreader, sections, 0, 0, {}); }

void KXSwathControlIndicator::SelectPlanter(std::int32_t sections, std::int32_t total, const Edges& edges)
{
    Select(Widget::Planter, sections, 0, total, edges);
}

// With 12 sections and 3 tanks GetSectionsPerTank gives 4; with 0 tanks it gives 12.
void KXSwathControlIndicator::SelectAirCart(std::int32_t sections, std::int32_t tanks)
{
    Select(Widget::AirCart, sections, tanks, 0, {});
}
