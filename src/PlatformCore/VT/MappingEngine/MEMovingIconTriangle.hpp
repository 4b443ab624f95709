#pragma once

#include "MappingEngine/MEMovingIcon.hpp"

// A direction triangle: its tip at the position, its base length behind.
class MEMovingIconTriangle : public MEMovingIcon {
public:
    using MEMovingIcon::MEMovingIcon;

    void HandleRequest(const MapEngineRequest& request, MapEngineReply& reply) override;
    void Draw(MEView& view, VTGALWin32& surface) override;

    // The three corners in the map frame: tip, then the base corners.
    void GetCorners(MEPoint corners[3]) const;
};
