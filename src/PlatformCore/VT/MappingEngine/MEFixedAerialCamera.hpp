#pragma once

#include "MappingEngine/MECamera.hpp"

// The north-up aerial view around a reference point: the view's anchor point
// (where it was last centred) or its point of interest.
class MEFixedAerialCamera : public MECamera {
public:
    MEFixedAerialCamera(MEViewParams& view, bool referToAnchor)
        : MECamera(view), m_reference(referToAnchor ? view.anchor : view.pointOfInterest)
    {
    }

    bool WorldToScreen(const MEPoint& world, VTPoint& screen) const override;
    bool ScreenToWorld(const VTPoint& screen, MEPoint& world) const override;
    float GetScaleAt(const MEPoint&) const override { return m_scale; }
    bool Update() override;

private:
    const MEPoint& m_reference;
};
