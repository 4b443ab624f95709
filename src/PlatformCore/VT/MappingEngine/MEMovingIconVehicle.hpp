#pragma once

#include "MappingEngine/MEMovingIcon.hpp"

#include <array>

// A machine seen from above: wheels or tracks, body, hood, hitch bar and a
// part of its own, each a box of quads. The built-in geometry is scaled to
// the machine's hitch distance, and small far-away machines are drawn with
// plain boxes instead of chamfered ones.
class MEMovingIconVehicle : public MEMovingIcon {
public:
    // A box in the icon's frame: front > rear along, min < max across.
    struct Box {
        float front = 0.0f;
        float rear = 0.0f;
        float min = 0.0f;
        float max = 0.0f;
    };
    // Edge masks of a plain box and of the three quads of a chamfered one.
    using Masks = std::array<std::uint32_t, 4>;
    static constexpr Masks kOutlined{15, 13, 12, 14};
    static constexpr Masks kNoOutline{0, 0, 0, 0};

    using MEMovingIcon::MEMovingIcon;

    void Draw(MEView& view, VTGALWin32& surface) override;
    void Move(const MapEngineRequest& request) override;
    void SetOffsets(const MapEngineRequest& request) override;

    // Scales to the absolute hitch distance, places the hitch bar (tractors)
    // and moves the start of a linked draw bar to the hitch.
    virtual void ApplyHitchDistance();
    virtual void SetScale(float hitch);
    virtual bool IsDetailed(MEView& view) const = 0;

    float GetScale() const { return m_scale; }
    const Box& GetBody() const { return m_body; }
    const Box& GetHood() const { return m_hood; }
    const Box& GetHitchBar() const { return m_hitchBar; }
    const Box& GetWheel(int n) const { return m_wheels[static_cast<std::size_t>(n - 1)]; }
    float GetExtra(int n) const { return m_extra[static_cast<std::size_t>(n)]; }
    // The quads drawn in the last Draw.
    int GetQuadsDrawn() const { return m_quadsDrawn; }

protected:
    virtual void PlaceHitchBar() {}
    void UpdateDrawBarStart();
    virtual void DrawWheel(MEView& view, VTGALWin32& surface, bool detailed, int n);
    virtual void DrawBody(MEView& view, VTGALWin32& surface, bool detailed);
    virtual void DrawHood(MEView& view, VTGALWin32& surface, bool detailed);
    virtual void DrawHitchBar(MEView& view, VTGALWin32& surface, bool detailed);
    virtual void DrawExtra(MEView&, VTGALWin32&, bool) {}

    // A quad of four local (along, across) points.
    void Quad(MEView& view, VTGALWin32& surface, const double local[4][2], std::uint8_t colour, int mode,
              std::uint32_t mask);
    // A box, plain or with its corners cut at 45 degrees.
    void DrawBox(MEView& view, VTGALWin32& surface, const Box& box, float frontChamfer, float rearChamfer,
                 bool chamfered, const Masks& masks, std::uint8_t colour, int mode);
    // Whether two projected points lie far enough apart to show detail.
    bool FarApart(MEView& view, const MEPoint& a, const MEPoint& b, std::int32_t axisLimit, bool axisInclusive,
                  std::int32_t sumLimit) const;

    // Tractors: the width of the cab just ahead of the hitch point.
    bool TractorIsDetailed(MEView& view) const;
    // Harvesters: the rear corners of the hood.
    bool HoodIsDetailed(MEView& view) const;

    float m_bodyFrontChamfer = 0.0f;
    float m_bodyRearChamfer = 0.0f;
    Box m_body;
    float m_hoodFrontChamfer = 0.0f;
    float m_hoodRearChamfer = 0.0f;
    Box m_hood;
    float m_frontWheelChamfer = 0.0f;
    float m_rearWheelChamfer = 0.0f;
    std::array<Box, 4> m_wheels{};
    float m_hitchBarChamfer = 0.0f;
    Box m_hitchBar;
    float m_referenceLength = 0.0f;
    float m_scale = 1.0f;
    // The class's own values, scaled with the rest.
    std::array<float, 12> m_extra{};
    int m_quadsDrawn = 0;
};
