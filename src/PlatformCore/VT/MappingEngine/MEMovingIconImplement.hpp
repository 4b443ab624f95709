#pragma once

#include "MappingEngine/MEMovingIcon.hpp"

// An implement: a blended rectangle width across and length deep, behind the
// position on hitch side 1 and ahead of it otherwise; far out it gets a
// marker circle so that it can still be found.
class MEMovingIconImplement : public MEMovingIcon {
public:
    static constexpr std::int32_t kMarkerRadius = 15;

    using MEMovingIcon::MEMovingIcon;

    void HandleRequest(const MapEngineRequest& request, MapEngineReply& reply) override;
    void Draw(MEView& view, VTGALWin32& surface) override;
};
