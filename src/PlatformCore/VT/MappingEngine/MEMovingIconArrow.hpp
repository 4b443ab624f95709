#pragma once

#include "MappingEngine/MEMovingIconTriangle.hpp"

// A heading arrow: a head a tenth of the length long and a thin shaft back
// to the position.
class MEMovingIconArrow : public MEMovingIconTriangle {
public:
    using MEMovingIconTriangle::MEMovingIconTriangle;

    void Draw(MEView& view, VTGALWin32& surface) override;
};
