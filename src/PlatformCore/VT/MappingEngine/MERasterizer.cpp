#include "MappingEngine/MERasterizer.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr std::int16_t kEmptyMin = 32767;
constexpr std::int16_t kEmptyMax = -32768;
// An edge longer than the whole index space in cells cannot add a cell that a
// shorter one would not; walking it step by step would only hang the caller.
constexpr double kMaxEdgeSteps = 131072.0;

}  // namespace

MERasterizer::MERasterizer()
{
    std::fill(std::begin(m_rowMin), std::end(m_rowMin), kEmptyMin);
    std::fill(std::begin(m_rowMax), std::end(m_rowMax), kEmptyMax);
}

std::int16_t MERasterizer::IndexOf(float coordinate, float cellSize)
{
    if (!(cellSize > 0.0f))
        return 0;
    const float reciprocal = 1.0f / cellSize;
    const float scaled = coordinate * reciprocal;
    if (!(scaled > -32768.0f))
        return -32768;  // NaN too: no row setup accepts it
    if (scaled >= 32767.0f)
        return 32767;
    return static_cast<std::int16_t>(static_cast<std::int32_t>(scaled));
}

void MERasterizer::DropRows()
{
    m_firstRow = 32767;
    m_lastRow = -32768;
}

bool MERasterizer::SetRows(float ya, float yb)
{
    const std::int32_t first = IndexOf(std::min(ya, yb), m_cellSize);
    const std::int32_t last = IndexOf(std::max(ya, yb), m_cellSize);
    if (first < -32767 || last > 32766 || last - first + 1 > kMaxRows || ya != ya || yb != yb) {
        DropRows();
        return false;
    }
    m_firstRow = static_cast<std::int16_t>(first);
    m_lastRow = static_cast<std::int16_t>(last);
    for (std::int32_t i = 0; i <= last - first; ++i) {
        m_rowMin[i] = kEmptyMin;
        m_rowMax[i] = kEmptyMax;
    }
    return true;
}

bool MERasterizer::Widen(std::int32_t row, std::int32_t low, std::int32_t high)
{
    if (!HoldsRows())
        return false;
    if (row < m_firstRow || row > m_lastRow)
        return true;
    const std::int32_t i = row - m_firstRow;
    m_rowMin[i] = static_cast<std::int16_t>(std::clamp(std::min<std::int32_t>(m_rowMin[i], low), -32768, 32767));
    m_rowMax[i] = static_cast<std::int16_t>(std::clamp(std::max<std::int32_t>(m_rowMax[i], high), -32768, 32767));
    return true;
}

bool MERasterizer::AddSpan(float xa, float xb, float y, bool widen)
{
    const std::int32_t extra = widen ? 1 : 0;
    return Widen(IndexOf(y, m_cellSize), IndexOf(std::min(xa, xb), m_cellSize) - extra,
                 IndexOf(std::max(xa, xb), m_cellSize) + extra);
}

bool MERasterizer::AddCell(MECellIndex cell) { return Widen(cell.row, cell.column, cell.column); }

bool MERasterizer::AddPoint(float x, float y, float cellSize, bool single)
{
    if (!(cellSize > 0.0f))
        return false;
    m_cellSize = cellSize;
    const MECellIndex cell{IndexOf(x, cellSize), IndexOf(y, cellSize)};
    if (single) {
        m_firstRow = m_lastRow = cell.row;
        m_rowMin[0] = m_rowMax[0] = cell.column;
        return true;
    }
    return AddCell(cell);
}

bool MERasterizer::AddEdge(float x0, float y0, float x1, float y1, float cellSize, bool setRows, bool widen)
{
    if (!(cellSize > 0.0f))
        return false;
    m_cellSize = cellSize;
    if (setRows && !SetRows(y0, y1))
        return false;
    const MECellIndex c0{IndexOf(x0, cellSize), IndexOf(y0, cellSize)};
    const MECellIndex c1{IndexOf(x1, cellSize), IndexOf(y1, cellSize)};
    if (c0.column == c1.column && c0.row == c1.row)
        return AddPoint(x0, y0, cellSize, false);
    if (c0.column == c1.column) {
        bool ok = true;
        for (std::int32_t row = std::min(c0.row, c1.row); row <= std::max(c0.row, c1.row); ++row)
            ok = AddCell({c0.column, static_cast<std::int16_t>(row)}) && ok;
        return ok;
    }
    if (c0.row == c1.row)
        return AddSpan(x0, x1, y0, widen);

    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const double adx = std::fabs(static_cast<double>(dx));
    const double ady = std::fabs(static_cast<double>(dy));
    if (!std::isfinite(adx) || !std::isfinite(ady) || std::max(adx, ady) / cellSize > kMaxEdgeSteps)
        return false;
    float xStep;
    float yStep;
    double length;
    if (adx > ady) {
        xStep = dx < 0.0f ? -cellSize : cellSize;
        yStep = static_cast<float>(cellSize * static_cast<double>(dy) / adx);
        length = adx;
    } else {
        yStep = dy < 0.0f ? -cellSize : cellSize;
        xStep = static_cast<float>(cellSize * static_cast<double>(dx) / ady);
        length = ady;
    }
    bool ok = true;
    float x = x0;
    float y = y0;
    double travelled = 0.0;
    do {
        ok = AddSpan(x, x + xStep, y, widen) && ok;
        x += xStep;
        y += yStep;
        travelled += cellSize;
    } while (travelled < length);
    // The end point's row, from the end point back to where the last step
    // began.
    ok = AddSpan(x1, x - xStep, y1, false) && ok;
    return ok;
}

bool MERasterizer::AddQuad(const MEPoint corners[4], float cellSize, bool setRows, bool widen)
{
    if (!(cellSize > 0.0f))
        return false;
    m_cellSize = cellSize;
    if (setRows) {
        float low = corners[0].y;
        float high = corners[0].y;
        for (int i = 1; i < 4; ++i) {
            low = std::min(low, corners[i].y);
            high = std::max(high, corners[i].y);
        }
        if (!SetRows(low, high))
            return false;
    }
    static constexpr int kEdges[4][2] = {{0, 1}, {1, 3}, {2, 3}, {0, 2}};
    for (const auto& edge : kEdges) {
        const MEPoint& a = corners[edge[0]];
        const MEPoint& b = corners[edge[1]];
        if (!AddEdge(a.x, a.y, b.x, b.y, cellSize, false, widen))
            return false;
    }
    return true;
}

bool MERasterizer::SeekRow(std::int32_t row, MECellIndex& cell)
{
    for (; row <= m_lastRow; ++row) {
        const std::int32_t i = row - m_firstRow;
        if (m_rowMin[i] <= m_rowMax[i]) {
            m_cursor = {m_rowMin[i], static_cast<std::int16_t>(row)};
            cell = m_cursor;
            return true;
        }
    }
    m_cursor = {-32768, -32768};
    return false;
}

bool MERasterizer::FirstCell(MECellIndex& cell)
{
    if (!HoldsRows())
        return false;
    return SeekRow(m_firstRow, cell);
}

bool MERasterizer::NextCell(MECellIndex& cell)
{
    if (!HoldsRows() || m_cursor.row < m_firstRow || m_cursor.row > m_lastRow)
        return false;
    const std::int32_t i = m_cursor.row - m_firstRow;
    if (m_cursor.column < m_rowMax[i]) {
        ++m_cursor.column;
        cell = m_cursor;
        return true;
    }
    return SeekRow(m_cursor.row + 1, cell);
}
