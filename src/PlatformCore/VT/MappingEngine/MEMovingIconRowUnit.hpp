#pragma once

#include "MappingEngine/MEMovingIcon.hpp"

// A planter's row units: a small triangle at each end of the width; when they
// shrink below a few pixels a marker circle stands in for them.
class MEMovingIconRowUnit : public MEMovingIcon {
public:
    static constexpr std::int32_t kMarkerRadius = 20;
    static constexpr std::uint8_t kMarkerColour = 10;

    using MEMovingIcon::MEMovingIcon;

    void HandleRequest(const MapEngineRequest& request, MapEngineReply& reply) override;
    void Draw(MEView& view, VTGALWin32& surface) override;

private:
    // The number of projected points, drawn when there are at least three.
    int DrawTriangle(MEView& view, VTGALWin32& surface, double side, VTPoint screen[6]) const;
};
