#pragma once

#include "MappingEngine/MEMovingIconVehicle.hpp"

// A combine harvester with a header piece in front and a grain tank.
class MEMovingIconHarvester : public MEMovingIconVehicle {
public:
    MEMovingIconHarvester(std::uint8_t visible, float x, float y, const MEMovingIconParams& params);

    bool IsDetailed(MEView& view) const override;

protected:
    void DrawHood(MEView& view, VTGALWin32& surface, bool detailed) override;
    void DrawHitchBar(MEView& view, VTGALWin32& surface, bool detailed) override;
    void DrawExtra(MEView& view, VTGALWin32& surface, bool detailed) override;
};
