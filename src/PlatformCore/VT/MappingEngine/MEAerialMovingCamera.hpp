#pragma once

#include "MappingEngine/MECamera.hpp"

// The aerial view that follows the point of interest and turns the heading
// up.
class MEAerialMovingCamera : public MECamera {
public:
    explicit MEAerialMovingCamera(MEViewParams& view) : MECamera(view) {}

    bool WorldToScreen(const MEPoint& world, VTPoint& screen) const override;
    bool ScreenToWorld(const VTPoint& screen, MEPoint& world) const override;
    float GetScaleAt(const MEPoint&) const override { return m_scale; }
    bool Update() override;

private:
    double m_sin = 0.0;
    double m_cos = 0.0;
    double m_sinBack = 0.0;  // sin(2 pi - h)
    double m_cosBack = 0.0;  // cos(2 pi - h)
};
