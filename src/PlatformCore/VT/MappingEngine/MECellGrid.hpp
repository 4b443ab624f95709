#pragma once

#include "MappingEngine/MEByteStream.hpp"
#include "MappingEngine/MERasterizer.hpp"

#include <cstdint>
#include <vector>

class MEView;
class VTGALWin32;

// A spatial index of recorded steps: square cells of the map frame, each
// with the runs (intervals) of step indexes that touch it. Cells and
// intervals come from pools of fixed capacity, taken in order and never freed
// one by one, so adding allocates nothing. A pool's room is reserved, not
// filled: the memory of a large, mostly empty grid is not touched.
class MECellGrid {
public:
    static constexpr std::int32_t kNoCell = 0x7FFF7FFF;
    static constexpr std::int32_t kBuckets = 2048;
    static constexpr std::int32_t kEndMarker = -999999;

    struct Cell {
        std::int32_t firstInterval = -1;
        std::int32_t lastInterval = -1;
        std::int32_t key = kNoCell;
        std::int32_t next = -1;  // the next cell of the same bucket
    };
    struct Interval {
        std::int32_t firstStep = -1;
        std::int32_t lastStep = -1;
        std::int32_t next = -1;
    };

    MECellGrid(float cellSize, std::int32_t cellCapacity, std::int32_t intervalCapacity);
    virtual ~MECellGrid() = default;
    MECellGrid(const MECellGrid&) = delete;
    MECellGrid& operator=(const MECellGrid&) = delete;

    virtual void Clear();
    virtual bool Draw(MEView& view, VTGALWin32& surface) = 0;
    virtual void Dump() const;

    // False when a pool could not be allocated: the grid then holds nothing
    // and takes nothing.
    bool IsMade() const { return m_made; }

    static std::int32_t KeyOf(MECellIndex cell);
    const Cell* FindCell(std::int32_t key) const;
    Cell* FindOrAddCell(std::int32_t key);
    // Records the step in every cell the rasterizer yields. False as soon as
    // a cell or an interval cannot be taken from its pool.
    bool AddStepToCells(MERasterizer& rasterizer, std::int32_t step, bool forceNewInterval);

    // The cell part of the coverage record.
    bool Store(MEByteSink& sink) const;
    // Fails when a count exceeds its pool, a key repeats, a step lies outside
    // 0 .. stepLimit - 1 or the bytes end early.
    bool Load(MEByteSource& source, std::int32_t stepLimit);

    // Calls visit(step) once for every step below stepLimit that a cell of
    // the clip quadrilateral (widened by a cell) indexes, skipping steps
    // whose stamp already holds this frame's and stamping those it visits: a
    // step across many cells is drawn once per frame. False when the
    // quadrilateral cannot be rasterized.
    template <typename Visit>
    bool VisitSteps(const MEPoint clip[4], std::int32_t stepLimit, std::vector<std::uint8_t>& stamps,
                    std::uint8_t frameStamp, Visit visit) const
    {
        MERasterizer rasterizer;
        if (!rasterizer.AddQuad(clip, m_cellSize, true, true))
            return false;
        MECellIndex index;
        for (bool more = rasterizer.FirstCell(index); more; more = rasterizer.NextCell(index)) {
            const Cell* cell = FindCell(KeyOf(index));
            if (cell == nullptr)
                continue;
            for (std::int32_t i = cell->firstInterval; i >= 0; i = GetInterval(i).next) {
                const Interval& interval = GetInterval(i);
                for (std::int32_t s = interval.firstStep; s <= interval.lastStep && s < stepLimit; ++s) {
                    std::uint8_t& stamp = stamps[static_cast<std::size_t>(s)];
                    if (stamp == frameStamp)
                        continue;
                    visit(s);
                    stamp = frameStamp;
                }
            }
        }
        return true;
    }

    float GetCellSize() const { return m_cellSize; }
    std::int32_t GetCellsUsed() const { return static_cast<std::int32_t>(m_cells.size()); }
    std::int32_t GetCellCapacity() const { return m_cellCapacity; }
    std::int32_t GetIntervalsUsed() const { return static_cast<std::int32_t>(m_intervals.size()); }
    std::int32_t GetIntervalCapacity() const { return m_intervalCapacity; }
    const Cell& GetCell(std::int32_t index) const { return m_cells[static_cast<std::size_t>(index)]; }
    const Interval& GetInterval(std::int32_t index) const { return m_intervals[static_cast<std::size_t>(index)]; }

protected:
    float m_cellSize;

private:
    bool WriteCells(MEByteSink& sink) const;
    std::int32_t TakeInterval(Cell& cell, std::int32_t step);

    bool m_made = false;
    std::int32_t m_buckets[kBuckets];
    std::vector<Cell> m_cells;
    std::int32_t m_cellCapacity = 0;
    std::vector<Interval> m_intervals;
    std::int32_t m_intervalCapacity = 0;
};
