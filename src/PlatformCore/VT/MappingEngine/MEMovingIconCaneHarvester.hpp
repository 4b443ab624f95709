#pragma once

#include "MappingEngine/MEMovingIconVehicle.hpp"

// A cane harvester on two tracks with its elevator to the side.
class MEMovingIconCaneHarvester : public MEMovingIconVehicle {
public:
    MEMovingIconCaneHarvester(std::uint8_t visible, float x, float y, const MEMovingIconParams& params);

    bool IsDetailed(MEView& view) const override;

protected:
    // Two tracks: the rear wheels are not drawn.
    void DrawWheel(MEView& view, VTGALWin32& surface, bool detailed, int n) override;
    void DrawExtra(MEView& view, VTGALWin32& surface, bool detailed) override;
};
