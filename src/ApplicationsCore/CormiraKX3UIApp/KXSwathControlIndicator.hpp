#pragma once

#include <array>
#include <cstdint>

// The run page's section indicator: which of its widgets is current and what
// that widget was configured with. Drawing the widgets is not built yet; the
// choice and the words each widget would show are kept here.
class KXSwathControlIndicator {
public:
    enum class Widget { Off, Sprayer, Spreader, Planter, AirCart };
    static constexpr std::size_t kMaxEdges = 16;
    using Edges = std::array<std::uint16_t, kMaxEdges>;

    KXSwathControlIndicator() = default;
    virtual ~KXSwathControlIndicator() = default;

    void SelectOff();
    void SelectSprayer(std::int32_t sections);
    void SelectSpreader(std::int32_t sections);
    void SelectPlanter(std::int32_t sections, std::int32_t total, const Edges& edges);
    void SelectAirCart(std::int32_t sections, std::int32_t tanks);

    void SetArmedSections(std::uint32_t armed) { m_armed = armed; }
    void SetApplyingSections(std::uint32_t applying) { m_applying = applying; }

    Widget GetCurrentWidget() const { return m_current; }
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

private:
    void Select(Widget widget, std::int32_t sections, std::int32_t tanks, std::int32_t total, const Edges& edges);

    Widget m_current = Widget::Off;
    std::int32_t m_sections = 0;
    std::int32_t m_tanks = 0;
    std::int32_t m_total = 0;
    Edges m_edges{};
    // A rebuilt widget shows every section off until the next report.
    std::uint32_t m_armed = 0;
    std::uint32_t m_applying = 0;
    std::uint32_t m_selections = 0;
};
