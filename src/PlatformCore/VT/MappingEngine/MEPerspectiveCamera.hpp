#pragma once

#include "MappingEngine/MECamera.hpp"

// The view over the ground from an eye behind the point of interest, looking
// along the heading; the horizon is the top row and the sky band covers the
// rows above kSkyRows. Ground nearer to the eye than the near distance (the
// ground under the bottom of the surface) is behind the near line: shapes
// are clipped against it instead of projected.
class MEPerspectiveCamera : public MECamera {
public:
    // How far beyond the bottom of the surface the ground is drawn shape by
    // shape; farther ground comes from the thumbnail.
    static constexpr double kShapeDepth = 320.0;

    explicit MEPerspectiveCamera(MEViewParams& view) : MECamera(view) {}

    bool WorldToScreen(const MEPoint& world, VTPoint& screen) const override;
    bool ScreenToWorld(const VTPoint& screen, MEPoint& world) const override;
    bool SegmentToScreen(const MEPoint world[2], VTPoint screen[2]) const override;
    int QuadToScreen(const MEPoint world[4], VTPoint screen[5]) const override;
    float GetScaleAt(const MEPoint& world) const override;
    bool Update() override;
    int PolygonToScreen(const MEPoint* world, int count, VTPoint* screen) const override;

    // F x (sqrt(d / (ScreenWidth x F) + 1) - 1).
    float DepthOffset(float d) const;
    std::int32_t ComputeYonRow() const;
    double GetNearDistance() const { return m_near; }

private:
    struct Ground {
        double depth;
        double lateral;  // positive to the right of the heading
    };
    Ground ToGround(const MEPoint& world) const;
    VTPoint Project(const Ground& ground) const;
    // The point where the segment from a to b meets the near line.
    VTPoint Crossing(const Ground& a, const Ground& b) const;

    double m_sin = 0.0;
    double m_cos = 0.0;
    double m_sinBack = 0.0;  // sin(-h)
    double m_cosBack = 0.0;  // cos(-h)
    double m_eyeX = 0.0;
    double m_eyeY = 0.0;
    double m_depthScale = 0.0;  // F: where the perspective scale equals the aerial one
    double m_heightFactor = 0.0;
    double m_heightTerm = 0.0;  // K
    double m_near = 0.0;
};
