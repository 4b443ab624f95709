#pragma once

#include "MappingEngine/MECellGrid.hpp"
#include "MappingEngine/MEGeometry.hpp"
#include "MappingEngineProxy/MapEngineRecords.hpp"

#include <cstdint>
#include <vector>

// How a line is drawn: width in pixels, a 32-bit dash pattern read from bit
// 31 (0xFFFFFFFF solid) and a palette index. Travels as three 32-bit words.
struct MELineStyle {
    std::int32_t width = 1;
    std::uint32_t pattern = 0xFFFFFFFFu;
    std::int32_t colour = 0;

    static MELineStyle FromRequest(const MapEngineRequest& request, std::uint32_t offset)
    {
        return {request.I32(offset), request.U32(offset + 4), request.I32(offset + 8)};
    }
};

// A polyline that grows point by point, drawn as styled lines. Every segment
// but the newest is indexed in the cells it crosses, so a drawing visits only
// what the view shows; the newest stays movable and is drawn as the live
// segment. An optional closing line joins the newest point to the first
// point of its part.
class MESegmentCellGrid : public MECellGrid {
public:
    enum StyleBits : std::uint32_t { STYLE_LINE = 0x1, STYLE_CLOSING = 0x2 };

    MESegmentCellGrid(const MELineStyle* lineStyle, const MELineStyle* closingStyle, float cellSize,
                      std::int32_t cellCapacity, std::int32_t intervalCapacity, std::int32_t pointCapacity);

    // False when the points or a pool could not be allocated.
    bool IsUsable() const { return m_usable; }

    void Clear() override;
    bool Draw(MEView& view, VTGALWin32& surface) override;
    void Dump() const override;

    void SetStyles(const MELineStyle* lineStyle, const MELineStyle* closingStyle, std::uint32_t which);
    // False when the point was dropped (full) or its segment could not be
    // indexed (the point is kept then).
    bool AddPoint(float x, float y, bool startsNewPart, bool singleCellOnly);
    void MoveLastPoint(float x, float y);
    MEPoint GetFirstPoint() const { return m_firstOfPart; }

    std::int32_t GetPointsUsed() const { return static_cast<std::int32_t>(m_points.size()); }
    std::int32_t GetPointCapacity() const { return m_pointCapacity; }
    const MEPoint& GetPoint(std::int32_t index) const { return m_points[static_cast<std::size_t>(index)]; }
    std::uint8_t GetFrameStamp() const { return m_frameStamp; }
    const MELineStyle& GetLineStyle() const { return m_lineStyle; }
    const MELineStyle& GetClosingStyle() const { return m_closingStyle; }
    bool IsClosingLineEnabled() const { return m_closingEnabled; }

private:
    void DrawSegment(MEView& view, VTGALWin32& surface, const MEPoint& a, const MEPoint& b,
                     const MELineStyle& style) const;

    bool m_usable = false;
    std::vector<MEPoint> m_points;
    bool m_lastStartsPart = false;
    MELineStyle m_lineStyle;
    MELineStyle m_closingStyle;
    bool m_closingEnabled = false;
    std::vector<std::uint8_t> m_drawStamps;
    std::int32_t m_pointCapacity = 0;
    std::uint8_t m_frameStamp = 1;
    MEPoint m_newest;
    MEPoint m_previous;
    MEPoint m_firstOfPart;
};
