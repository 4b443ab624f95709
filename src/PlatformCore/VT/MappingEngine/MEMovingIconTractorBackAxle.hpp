#pragma once

#include "MappingEngine/MEMovingIconVehicle.hpp"

// A tractor whose reference point is its rear axle; it never scales.
class MEMovingIconTractorBackAxle : public MEMovingIconVehicle {
public:
    MEMovingIconTractorBackAxle(std::uint8_t visible, float x, float y, const MEMovingIconParams& params);

    bool IsDetailed(MEView& view) const override;

protected:
    void PlaceHitchBar() override;
    void DrawHood(MEView& view, VTGALWin32& surface, bool detailed) override;
};
