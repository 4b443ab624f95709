#pragma once

#include "MappingEngine/MEGeometry.hpp"

#include <cstdint>

struct MECellIndex {
    std::int16_t column = 0;
    std::int16_t row = 0;
};

// Turns a convex quadrilateral, a segment or a point of the map frame into
// the grid cells it touches: one span of columns per cell row, at most 512
// rows. A short-lived object on the stack of whoever indexes or draws; it
// allocates nothing.
class MERasterizer {
public:
    static constexpr std::int32_t kMaxRows = 512;

    MERasterizer();
    virtual ~MERasterizer() = default;

    // The cell index of a coordinate: truncated toward zero, so index 0 spans
    // from minus one to plus one cell size. {0, 0} for every point when the
    // cell size is not positive.
    static std::int16_t IndexOf(float coordinate, float cellSize);

    bool SetRows(float ya, float yb);
    bool AddSpan(float xa, float xb, float y, bool widen);
    bool AddCell(MECellIndex cell);
    bool AddPoint(float x, float y, float cellSize, bool single);
    bool AddEdge(float x0, float y0, float x1, float y1, float cellSize, bool setRows, bool widen);
    // Corners in triangle-strip order: the boundary runs P0, P1, P3, P2.
    bool AddQuad(const MEPoint corners[4], float cellSize, bool setRows, bool widen);

    // Rows upward, columns left to right within a row.
    bool FirstCell(MECellIndex& cell);
    bool NextCell(MECellIndex& cell);

    std::int32_t GetFirstRow() const { return m_firstRow; }
    std::int32_t GetLastRow() const { return m_lastRow; }

private:
    bool HoldsRows() const { return m_lastRow >= m_firstRow; }
    void DropRows();
    bool Widen(std::int32_t row, std::int32_t low, std::int32_t high);
    bool SeekRow(std::int32_t row, MECellIndex& cell);

    std::int16_t m_firstRow = 32767;
    std::int16_t m_lastRow = -32768;
    std::int16_t m_rowMin[kMaxRows];
    std::int16_t m_rowMax[kMaxRows];
    MECellIndex m_cursor{-32768, -32768};
    float m_cellSize = 0.0f;
};
