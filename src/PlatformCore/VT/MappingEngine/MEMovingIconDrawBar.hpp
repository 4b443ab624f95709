#pragma once

#include "MappingEngine/MEMovingIcon.hpp"

// The bar between a vehicle's hitch (its start) and the far end of an
// implement (its end); the two icons attached to it set them as they move.
// Its width field is the line width in pixels.
class MEMovingIconDrawBar : public MEMovingIcon {
public:
    using MEMovingIcon::MEMovingIcon;

    void Draw(MEView& view, VTGALWin32& surface) override;

    void SetStart(const MEPoint& point) { m_start = point; }
    void SetEnd(const MEPoint& point) { m_end = point; }
    MEPoint GetStart() const { return m_start; }
    MEPoint GetEnd() const { return m_end; }

private:
    MEPoint m_end;
    MEPoint m_start;
};
