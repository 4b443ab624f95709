#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "UISupport/UIStringVariable.hpp"

// The run page's section widgets, one per kind of implement. Section counts
// and widths are known only once the implement is, so the sprayer, planter
// and air cart define their own objects in the terminal under run-time ids
// and send them as an extra pool transfer; later on/off changes go out as
// single attribute changes, so the page is not redrawn as a whole at every
// section change.
namespace swathcontrol {

constexpr std::size_t kMaxSections = 16;
using Edges = std::array<std::uint16_t, kMaxSections>;
using Stream = std::vector<std::uint8_t>;

// Sends the records as one transfer, then End of Object Pool; nothing for
// an empty stream.
void SendObjects(const Stream& stream);

}  // namespace swathcontrol

// One section symbol: a triangle or a rectangle, lit while it applies.
class KXSwathControlShape {
public:
    static constexpr std::uint16_t kNoFill = 0xFFFF;

    virtual ~KXSwathControlShape() = default;

    // A rectangle record only when its id or geometry changed since the
    // last one sent; otherwise it is only put out.
    void AppendRectangle(swathcontrol::Stream& stream, std::uint16_t id, std::int32_t width, std::int32_t height,
                         std::uint16_t fill, bool border);
    // A triangle pointing up, written every time.
    void AppendTriangle(swathcontrol::Stream& stream, std::uint16_t id, std::int32_t width, std::int32_t height,
                        std::uint16_t fill);
    // Sends only a change.
    void Lit(bool on);
    bool IsLit() const { return m_lit; }

private:
    enum Form : std::int32_t { kRectangleSent = 0, kNotSent = 2 };

    std::uint16_t m_id = 0xFFFF;
    std::int32_t m_width = 0;
    std::int32_t m_height = 40;
    std::uint16_t m_fill = 3769;
    bool m_lit = false;
    std::int32_t m_form = kNotSent;
    bool m_border = true;
};

// One section label: an output string showing a string variable, its text
// inverted while the section is armed.
class KXSwathControlLabel {
public:
    virtual ~KXSwathControlLabel() = default;

    // A record only for a new id or width; a new variable alone is one
    // attribute change.
    void Append(swathcontrol::Stream& stream, std::uint16_t id, std::int32_t width, std::uint16_t variable);
    // Sends only a change.
    void Highlight(bool on);
    bool IsHighlighted() const { return m_highlighted; }

private:
    std::uint16_t m_id = 0xFFFF;
    std::int32_t m_width = 0;
    std::uint16_t m_variable = 0xFFFF;
    bool m_highlighted = false;
};

class KXSwathControlImplement {
public:
    virtual void SetApplyingSections(std::uint32_t bits) = 0;
    virtual void SetArmedSections(std::uint32_t bits) = 0;
    // True when the widget could be drawn; what a and b are is the widget's.
    virtual bool Configure(std::int32_t a, std::int32_t b, const swathcontrol::Edges* edges) = 0;
    virtual void Hide() = 0;
    virtual void Show() = 0;
    virtual ~KXSwathControlImplement() = default;
};

// Shown while there is no implement whose sections can be drawn.
class KXSwathControlOff : public KXSwathControlImplement {
public:
    KXSwathControlOff();
    void SetApplyingSections(std::uint32_t) override {}
    void SetArmedSections(std::uint32_t) override {}
    bool Configure(std::int32_t, std::int32_t, const swathcontrol::Edges*) override { return true; }
    void Hide() override;
    void Show() override;

private:
    bool m_imageShown = false;
    bool m_captionSet = false;
};

// A spreader's sections are objects of the run page: only their state
// changes.
class KXSpreaderControl : public KXSwathControlImplement {
public:
    enum Flag : std::int32_t {
        kZone1 = 1,
        kZone2 = 2,
        kZone4 = 4,
        kShown = 8,
        kTwoSections = 16,
        kApplying = 32,
    };

    void SetApplyingSections(std::uint32_t bits) override;
    void SetArmedSections(std::uint32_t bits) override;
    // a: the section count, 1 or 2.
    bool Configure(std::int32_t a, std::int32_t b, const swathcontrol::Edges* edges) override;
    void Hide() override { SetFlag(kShown, false); }
    void Show() override { SetFlag(kShown, true); }
    std::int32_t GetFlags() const { return m_flags; }

private:
    void SetFlag(Flag flag, bool set);
    void DrawZone(std::uint16_t rectangle, std::uint16_t text, bool on);

    std::int32_t m_mode = 0;
    std::int32_t m_flags = 0;
};

// A row of sections in a container: a label above each symbol.
class KXSwathControlContainer : public KXSwathControlImplement {
public:
    void SetApplyingSections(std::uint32_t bits) override;
    void SetArmedSections(std::uint32_t bits) override;
    // a: the section count, 1 to 16.
    bool Configure(std::int32_t a, std::int32_t b, const swathcontrol::Edges* edges) override;
    void Hide() override;
    void Show() override;
    ~KXSwathControlContainer() override = default;
    virtual std::uint16_t GetLabelVariable(std::int32_t index) const = 0;
    virtual void AppendLabel(swathcontrol::Stream& stream, std::int32_t index) = 0;
    virtual void AppendShape(swathcontrol::Stream& stream, std::int32_t index) = 0;

    std::int32_t GetSectionCount() const { return m_count; }
    bool IsShown() const { return m_shown; }

protected:
    explicit KXSwathControlContainer(std::uint16_t container);
    // The records of every section and of the container, sent as one
    // transfer; false for a count outside 1 to 16.
    bool Build(std::int32_t count);

    std::uint16_t m_container;
    // The constructor hides the container, which the pool defines shown.
    bool m_shown = true;
    std::int32_t m_count = 0;
    std::int32_t m_width = 0;
    std::array<std::uint16_t, swathcontrol::kMaxSections> m_labelIds{};
    std::array<std::uint16_t, swathcontrol::kMaxSections> m_shapeIds{};
    std::array<KXSwathControlLabel, swathcontrol::kMaxSections> m_labels;
    std::array<KXSwathControlShape, swathcontrol::kMaxSections> m_shapes;
};

// Triangles, labelled by their place left or right of the boom's centre.
class KXSprayerControl : public KXSwathControlContainer {
public:
    KXSprayerControl();
    // Armed sections are not told apart on a sprayer.
    void SetArmedSections(std::uint32_t) override {}
    std::uint16_t GetLabelVariable(std::int32_t index) const override;
    void AppendLabel(swathcontrol::Stream& stream, std::int32_t index) override;
    void AppendShape(swathcontrol::Stream& stream, std::int32_t index) override;
};

// Bordered rectangles labelled with the approximate last row of each.
class KXPlanterControl : public KXSwathControlContainer {
public:
    // The longest label text, "~" and the row.
    static constexpr std::size_t kMaxLabelLength = 7;

    KXPlanterControl();
    ~KXPlanterControl() override;
    KXPlanterControl(const KXPlanterControl&) = delete;
    KXPlanterControl& operator=(const KXPlanterControl&) = delete;
    // a: the section count, b: the last edge, edges: each section's last row.
    bool Configure(std::int32_t a, std::int32_t b, const swathcontrol::Edges* edges) override;
    std::uint16_t GetLabelVariable(std::int32_t index) const override;
    void AppendLabel(swathcontrol::Stream& stream, std::int32_t index) override;
    void AppendShape(swathcontrol::Stream& stream, std::int32_t index) override;
    std::int32_t GetTotal() const { return m_total; }
    const UIStringVariable& GetLabelText(std::size_t index) const { return m_texts[index]; }

private:
    std::int32_t m_total = 0;
    std::array<UIStringVariable, swathcontrol::kMaxSections> m_texts;
};

// A grid of up to 3 tanks by 8 sections, each cell lit while armed, and a
// bottom row lit while any tank's section applies.
class KXAirCartControl : public KXSwathControlImplement {
public:
    static constexpr std::size_t kMaxTanks = 3;
    static constexpr std::size_t kMaxSectionsPerTank = 8;

    KXAirCartControl();
    void SetApplyingSections(std::uint32_t bits) override;
    void SetArmedSections(std::uint32_t bits) override;
    // a: the section count, b: the tank count, 2 or 3.
    bool Configure(std::int32_t a, std::int32_t b, const swathcontrol::Edges* edges) override;
    void Hide() override;
    void Show() override;
    std::int32_t GetSectionsPerTank() const { return m_perTank; }

private:
    bool Rebuild(std::int32_t perTank);

    bool m_shown = false;
    std::uint8_t m_tanks = 0;
    std::uint8_t m_perTank = 0;
    std::int32_t m_width = 0;
    std::int32_t m_tankRowHeight = 12;
    std::int32_t m_bottomRowHeight = 0;
    std::array<std::uint16_t, kMaxTanks * kMaxSectionsPerTank> m_cellIds{};
    std::array<std::uint16_t, kMaxSectionsPerTank> m_bottomIds{};
    std::array<KXSwathControlShape, kMaxTanks * kMaxSectionsPerTank> m_cells;
    std::array<KXSwathControlShape, kMaxSectionsPerTank> m_bottoms;
};
