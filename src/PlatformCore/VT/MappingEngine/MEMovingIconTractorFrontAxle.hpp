#pragma once

#include "MappingEngine/MEMovingIconVehicle.hpp"

// A tractor whose reference point is its front axle, with a rear box behind
// its cab; scaled to a front or a rear hitch.
class MEMovingIconTractorFrontAxle : public MEMovingIconVehicle {
public:
    MEMovingIconTractorFrontAxle(std::uint8_t visible, float x, float y, const MEMovingIconParams& params);

    bool IsDetailed(MEView& view) const override;

    void SetScale(float hitch) override;

protected:
    void PlaceHitchBar() override;
    void DrawHood(MEView& view, VTGALWin32& surface, bool detailed) override;
    void DrawExtra(MEView& view, VTGALWin32& surface, bool detailed) override;
};
