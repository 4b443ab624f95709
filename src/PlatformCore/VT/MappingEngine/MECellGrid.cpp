/*
 * Records which steps touched which grid cells, as runs of consecutive steps. Cells sit in hash
 * buckets and each owns a chain of intervals; both come from pools reserved once, and the links
 * are pool indices with -1 as the end. Adding a step asks the rasterizer for its cells, then
 * extends or opens an interval in each. Loading rebuilds the same chains through the same helpers
 * that adding uses.
 */
#include "MappingEngine/MECellGrid.hpp"

#include "MappingEngine/MEArrays.hpp"
#include "OSWrapper/DebugPrint.hpp"

#include <algorithm>

namespace {

int Percent(std::int32_t used, std::int32_t capacity)
{
    // Widened before multiplying, since 30,000,000 * 100 would overflow 32 bits.
    return capacity > 0 ? static_cast<int>(static_cast<std::int64_t>(used) * 100 / capacity) : 0;
}

}  // namespace

MECellGrid::MECellGrid(float cellSize, std::int32_t cellCapacity, std::int32_t intervalCapacity)
    : m_cellSize(cellSize)
{
    // Both pools or neither: when the second cannot be reserved, the first does not count as made.
    m_made = MEReserve(m_cells, cellCapacity) && MEReserve(m_intervals, intervalCapacity);
    if (m_made) {
        m_cellCapacity = cellCapacity;
        m_intervalCapacity = intervalCapacity;
    } else {
        m_cells.clear();
        m_intervals.clear();
    }
    // Marks the buckets empty with -1; a 0 there would refer to the first cell in the pool.
    MECellGrid::Clear();
}

void MECellGrid::Clear()
{
    // Only the taken part of each pool is ever read; the room stays.
    std::fill(std::begin(m_buckets), std::end(m_buckets), -1);
    m_cells.clear();
    m_intervals.clear();
}

std::int32_t MECellGrid::KeyOf(MECellIndex cell)
{
    // Column in the high half, row in the low: column 1, row 2 gives 65538. Going through 16
    // unsigned bits keeps a negative row's sign from spreading into the column.
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(cell.column)) << 16) |
                                     static_cast<std::uint16_t>(cell.row));
}

const MECellGrid::Cell* MECellGrid::FindCell(std::int32_t key) const
{
    if (key == kNoCell)
        return nullptr;
    // The mask keeps the bucket index non-negative even when the key is negative.
    for (std::int32_t i = m_buckets[key & (kBuckets - 1)]; i >= 0; i = m_cells[static_cast<std::size_t>(i)].next)
        if (m_cells[static_cast<std::size_t>(i)].key == key)
            return &m_cells[static_cast<std::size_t>(i)];
    return nullptr;
}

MECellGrid::Cell* MECellGrid::FindOrAddCell(std::int32_t key)
{
    if (key == kNoCell)
        return nullptr;
    // Points at the slot that holds the next index, either the bucket or a cell's own link, so a
    // new cell is hung on the chain's end by one write, even when the bucket is empty.
    std::int32_t* link = &m_buckets[key & (kBuckets - 1)];
    while (*link >= 0) {
        Cell& cell = m_cells[static_cast<std::size_t>(*link)];
        if (cell.key == key)
            return &cell;
        link = &cell.next;
    }
    if (GetCellsUsed() >= m_cellCapacity)
        return nullptr;
    // Within the room reserved, so no cell moves and `link` stays valid.
    const std::int32_t index = GetCellsUsed();
    Cell& cell = m_cells.emplace_back();
    cell.key = key;
    *link = index;
    return &cell;
}

// Appends a one-step interval at the end of the cell's chain, which keeps the chain in order of
// taking. A full pool returns -1 and leaves the cell as it was.
std::int32_t MECellGrid::TakeInterval(Cell& cell, std::int32_t step)
{
    if (GetIntervalsUsed() >= m_intervalCapacity)
        return -1;
    const std::int32_t index = GetIntervalsUsed();
    m_intervals.push_back(Interval{step, step, -1});
    if (cell.lastInterval >= 0)
        m_intervals[static_cast<std::size_t>(cell.lastInterval)].next = index;
    else
        cell.firstInterval = index;
    cell.lastInterval = index;
    return index;
}

// Steps 4, 5 and 6 in one cell become the single interval 4..6; a later step 9 opens 9..9. Forcing
// a new interval breaks the run even between consecutive steps. When a pool is full the walk stops
// with false, and cells already visited keep the step.
bool MECellGrid::AddStepToCells(MERasterizer& rasterizer, std::int32_t step, bool forceNewInterval)
{
    MECellIndex index;
    for (bool more = rasterizer.FirstCell(index); more; more = rasterizer.NextCell(index)) {
        Cell* cell = FindOrAddCell(KeyOf(index));
        if (cell == nullptr)
            return false;
        if (cell->lastInterval >= 0 && !forceNewInterval) {
            Interval& last = m_intervals[static_cast<std::size_t>(cell->lastInterval)];
            if (step == last.lastStep + 1) {
                last.lastStep = step;
                continue;
            }
        }
        if (TakeInterval(*cell, step) < 0)
            return false;
    }
    return true;
}

bool MECellGrid::Store(MEByteSink& sink) const
{
    return sink.WriteF32(m_cellSize) && sink.WriteI32(GetCellsUsed()) && sink.WriteI32(GetIntervalsUsed()) &&
           WriteCells(sink);
}

// Writes cells in pool order, each as its key, its first and last step pairs and an end marker.
// The marker is what tells Load where a cell's list stops, as no count is stored per cell.
bool MECellGrid::WriteCells(MEByteSink& sink) const
{
    if (!m_made)
        return false;
    for (const Cell& cell : m_cells) {
        if (!sink.WriteI32(cell.key))
            return false;
        // Tells the log which write failed: 1 for a first step, 2 for a last step, 3 for the end
        // marker.
        int code = 0;
        for (std::int32_t i = cell.firstInterval; i >= 0 && code == 0; i = m_intervals[static_cast<std::size_t>(i)].next) {
            const Interval& interval = m_intervals[static_cast<std::size_t>(i)];
            if (!sink.WriteI32(interval.firstStep))
                code = 1;
            else if (!sink.WriteI32(interval.lastStep))
                code = 2;
        }
        if (!sink.WriteI32(kEndMarker))
            code = 3;
        if (code != 0) {
            DebugPrintf("MECellGrid::WriteCells failed to write (%d)\n", code);
            return false;
        }
    }
    return true;
}

bool MECellGrid::Load(MEByteSource& source, std::int32_t stepLimit)
{
    float cellSize;
    std::int32_t cells;
    std::int32_t intervals;
    if (!source.ReadF32(cellSize) || !source.ReadI32(cells) || !source.ReadI32(intervals))
        return false;
    m_cellSize = cellSize;
    if (cells < 0 || cells > m_cellCapacity || intervals < 0 || intervals > m_intervalCapacity)
        return false;
    // The old contents go before the new cells are read, so a failure from here on returns false
    // with a partly filled grid.
    MECellGrid::Clear();
    for (std::int32_t c = 0; c < cells; ++c) {
        std::int32_t key;
        if (!source.ReadI32(key))
            return false;
        Cell* cell = FindOrAddCell(key);
        if (cell == nullptr)
            return false;
        for (;;) {
            std::int32_t first;
            if (!source.ReadI32(first))
                return false;
            if (first == kEndMarker)
                break;
            std::int32_t last;
            if (!source.ReadI32(last))
                return false;
            // Drawing reads the step arrays by these numbers.
            if (first < 0 || last < first || last >= stepLimit)
                return false;
            // Taken as a single step first, then stretched to its stored end.
            const std::int32_t index = TakeInterval(*cell, first);
            if (index < 0)
                return false;
            m_intervals[static_cast<std::size_t>(index)].lastStep = last;
        }
    }
    // A repeated key finds the existing cell instead of adding one, so three announced cells with
    // one duplicate leave only two used and the load fails here.
    return GetCellsUsed() == cells && GetIntervalsUsed() == intervals;
}

void MECellGrid::Dump() const
{
    DebugPrintf("Cells start at %p\n", static_cast<const void*>(m_cells.data()));
    DebugPrintf("Intervals start at %p\n", static_cast<const void*>(m_intervals.data()));
    DebugPrintf("Cell Size %0.2f\n", static_cast<double>(m_cellSize));
    const std::int32_t cells = GetCellsUsed();
    // Shows fill against capacity, such as 50 of 200 as 25%.
    DebugPrintf("Cells %d of %d %d%%\n", cells, m_cellCapacity, Percent(cells, m_cellCapacity));
    DebugPrintf("Intervals %d of %d %d%%\n", GetIntervalsUsed(), m_intervalCapacity,
                Percent(GetIntervalsUsed(), m_intervalCapacity));
}
