#pragma once

#include <array>
#include <cstdint>

#include "CormiraKX3UIApp/Controls/KXSwathControlWidgets.hpp"

// The run page's section indicator: one widget per kind of implement, of
// which exactly the current one is shown.
class KXSwathControlIndicator {
public:
    enum class Widget { Off, Sprayer, Spreader, Planter, AirCart };
    // The widget numbers the coordinator chooses by; any other is off.
    enum Number : std::int32_t { kPlanter = 0, kSprayer = 1, kSpreader = 2, kAirCart = 3, kOff = 4 };
    static constexpr std::size_t kMaxEdges = swathcontrol::kMaxSections;
    using Edges = swathcontrol::Edges;

    KXSwathControlIndicator();
    virtual ~KXSwathControlIndicator() = default;
    KXSwathControlIndicator(const KXSwathControlIndicator&) = delete;
    KXSwathControlIndicator& operator=(const KXSwathControlIndicator&) = delete;

    // Configures the widget and shows it in place of the current one (hidden
    // and shown again when it is the current one). The result is whether
    // the widget could be drawn.
    bool SelectWidget(std::int32_t number, std::int32_t a, std::int32_t b, const Edges* edges);
    bool SelectOff() { return SelectWidget(kOff, 0, 0, nullptr); }
    bool SelectPlanter(std::int32_t sections, std::int32_t total, const Edges& edges)
    {
        return SelectWidget(kPlanter, sections, total, &edges);
    }
    bool SelectSprayer(std::int32_t sections) { return SelectWidget(kSprayer, sections, 0, nullptr); }
    bool SelectAirCart(std::int32_t sections, std::int32_t tanks)
    {
        return SelectWidget(kAirCart, sections, tanks, nullptr);
    }
    bool SelectSpreader(std::int32_t sections) { return SelectWidget(kSpreader, sections, 0, nullptr); }

    void SetArmedSections(std::uint32_t armed);
    void SetApplyingSections(std::uint32_t applying);

    Widget GetCurrentWidget() const { return m_currentWidget; }
    std::int32_t GetSectionCount() const { return m_sections; }
    std::int32_t GetTankCount() const { return m_tanks; }
    std::int32_t GetTotal() const { return m_total; }
    std::int32_t GetSectionsPerTank() const { return m_tanks > 0 ? m_sections / m_tanks : m_sections; }
    const Edges& GetEdges() const { return m_edges; }
    std::uint32_t GetArmedSections() const { return m_armed; }
    std::uint32_t GetApplyingSections() const { return m_applying; }
    // How often a widget was configured and shown: each is a rebuild the
    // operator sees.
    std::uint32_t GetSelections() const { return m_selections; }

    KXPlanterControl& GetPlanter() { return m_planter; }
    KXSprayerControl& GetSprayer() { return m_sprayer; }
    KXSpreaderControl& GetSpreader() { return m_spreader; }
    KXAirCartControl& GetAirCart() { return m_airCart; }

private:
    KXSwathControlOff m_off;
    KXPlanterControl m_planter;
    KXSprayerControl m_sprayer;
    KXSpreaderControl m_spreader;
    KXAirCartControl m_airCart;
    KXSwathControlImplement* m_current = &m_off;

    Widget m_currentWidget = Widget::Off;
    std::int32_t m_sections = 0;
    std::int32_t m_tanks = 0;
    std::int32_t m_total = 0;
    Edges m_edges{};
    // What the current widget was last told; a rebuilt widget shows every
    // section off until the next report.
    std::uint32_t m_armed = 0;
    std::uint32_t m_applying = 0;
    std::uint32_t m_selections = 0;
};
