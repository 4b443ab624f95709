/*
 * Keeps a sparse record of which cells of a field are covered, and marks new ground as sections
 * sweep it. A cell is found through up to three levels: the group index, made once per map, then a
 * block index and cell words, both drawn from the shared partition when first needed.
 * MarkSectionCoverage turns the swept quadrilateral into grid rows, takes each row's spans from
 * IntersectScanline and passes their cells to MarkCell, which compacts the block after setting a
 * bit. The tree has to be cleared while the partition still exists, because its memory goes back
 * through it.
 */
#include "BoomSectionControl/BSCBitMap.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "BoomSectionControl/BSCDebugHistory.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/MemoryPartition.hpp"
#include "OSWrapper/SharedDataRegion.hpp"
#include "OSWrapper/SharedMemory.hpp"
#include "SpatialLibrary/IPoint.hpp"
#include "SpatialLibrary/SpatialLibraryManager.hpp"

namespace {
constexpr const char* kSourcePath = "Documentation\\BoomSectionControl\\BSCBitMap";

// The largest field the partition is sized for, in acres, and what the
// partition keeps beyond its cell words.
constexpr std::uint32_t kLargestFieldAcres = 1500;
constexpr std::uint32_t kSquareFeetPerAcre = 43560;
constexpr std::uint32_t kPartitionReserve = 1000000;

// The single-precision 1e-6: how close two corners' y may come before the
// scan line treats their edge as horizontal.
constexpr double kHorizontalGuard = static_cast<double>(1e-6f);

// A cell (or row, column) index from a position already divided by the cell
// size, truncated toward zero; far-off and undefined values are held just
// outside the grid so that they convert safely and mark nothing.
std::int64_t CellIndex(double value)
{
    constexpr double kBeyond = 16777216.0;
    // Written as a negated comparison so that an undefined value, which fails every comparison,
    // also ends up at -1. Values between -1 and 0 truncate to 0 and so count as the first cell.
    if (!(value > -1.0))
        return -1;
    if (value > kBeyond)
        return static_cast<std::int64_t>(kBeyond);
    return static_cast<std::int64_t>(value);
}

// Only whole groups count: 633600 / 3072 is 206.25, which gives 206 groups, or 52736 cells, along
// each side of the grid.
std::uint32_t GroupCountFor(double largest) { return static_cast<std::uint32_t>(largest / BSC_GROUP_SIZE); }
} // namespace

std::uint16_t BSCGroupRows = static_cast<std::uint16_t>(GroupCountFor(BSC_LARGEST_COORDINATE));
std::uint16_t BSCGroupColumns = static_cast<std::uint16_t>(GroupCountFor(BSC_LARGEST_COORDINATE));

// Maps that already exist are not resized by this: each copied the counts in its constructor and
// walks its index with those copies.
void BSCSetGroupCounts()
{
    BSCGroupRows = static_cast<std::uint16_t>(GroupCountFor(BSC_LARGEST_COORDINATE));
    BSCGroupColumns = static_cast<std::uint16_t>(GroupCountFor(BSC_LARGEST_COORDINATE));
}

// The partition size works out as 1500 * 43560 / 16 + 1000000 = 5083750 bytes, and the product of
// 65340000 still fits in 32 bits.
BSCBitMap::BSCBitMap()
    : m_groupRows(BSCGroupRows), m_groupColumns(BSCGroupColumns),
      m_partitionSize(kLargestFieldAcres * kSquareFeetPerAcre / 16 + kPartitionReserve)
{
    // The trailing parentheses zero the entries, so ReleaseGroup finds null pointers rather than
    // garbage even when the region could not be created.
    GroupIndexPtr = new BSCGroupEntry[std::size_t(m_groupRows) * m_groupColumns]();
    if (InitializeSharedMemory() != SC_SUCCESS)
        DebugHistoryLog(BSC_DebugHistory(), "BSC: Memory partition failed.\n");
    ClearBitMap();
}

BSCBitMap::~BSCBitMap()
{
    // Goes before the delete[] below, since releasing the region walks the group index to hand
    // back its blocks.
    ReleaseSharedMemory();
    if (SpatialLibraryManager::IsCreated()) {
        for (IPoint* point : {m_firstEnd, m_secondEnd, m_midpoint, m_crossingPoint})
            if (point != nullptr)
                SpatialLibraryManager::GetInstance()->DeletePoint(point);
    }
    delete[] GroupIndexPtr;
}

StatusCode BSCBitMap::InitializeSharedMemory()
{
    StatusCode status = SC_FAIL;
    BSCSharedRegion = new SharedDataRegion();
    NRV_ASSERT(NULL != BSCSharedRegion, kSourcePath);
    NRV_ASSERT(NULL != GroupIndexPtr, kSourcePath);
    BSCSharedRegion->SetName("FdBSCRegion");
    // One object of the whole size: the partition is a byte budget that block
    // indexes and cell words are drawn from.
    BSCPartition = BSCSharedRegion->AddPartition(1, m_partitionSize, "FdBSCBitMapPart");
    NRV_ASSERT(BSCPartition != NULL, kSourcePath);
    status = BSCSharedRegion->Create();
    if (status == SC_SUCCESS) {
        // Pointers are dropped here without being freed, because nothing has been drawn from the
        // new partition yet.
        for (std::size_t i = 0; i < std::size_t(m_groupRows) * m_groupColumns; ++i)
            GroupIndexPtr[i] = BSCGroupEntry{BSC_NOT_COVERED, nullptr};
    }
    if (SpatialLibraryManager::IsCreated()) {
        SpatialLibraryManager* library = SpatialLibraryManager::GetInstance();
        // Points that already exist are kept, so setting the region up again does not create them
        // twice. They do not affect the returned status; DecideSection checks for missing ones
        // itself.
        for (IPoint** point : {&m_firstEnd, &m_secondEnd, &m_midpoint, &m_crossingPoint})
            if (*point == nullptr)
                library->CreatePoint(0.0, 0.0, nullptr, *point);
    }
    return status;
}

void BSCBitMap::ReleaseSharedMemory()
{
    if (BSCSharedRegion == nullptr)
        return;
    // Must come before the region is destroyed and BSCPartition is nulled: Release does nothing
    // without a partition.
    ClearBitMap();
    BSCSharedRegion->Destroy();
    delete BSCSharedRegion;
    BSCSharedRegion = nullptr;
    BSCPartition = nullptr;
}

// Returns null when there is no usable partition or the request is refused. After a refusal of
// 4096 bytes, requests of 4096 or more fail at once, while 32 bytes for cell words are still
// tried, so the limit only falls until Release resets it.
void* BSCBitMap::Allocate(std::uint32_t size)
{
    // An exhausted partition is not asked again for as much until something
    // went back to it: each refusal would print on the debug console.
    if (BSCPartition == nullptr || BSCPartition->GetPartitionId() == NULL_PARTITION_ID || size >= m_refusedSize)
        return nullptr;
    void* block = SharedData_Alloc(BSCPartition->GetPartitionId(), size);
    if (block == nullptr)
        m_refusedSize = size;
    return block;
}

void BSCBitMap::Release(void* block)
{
    if (block == nullptr || BSCPartition == nullptr)
        return;
    BSCPartition->Free(block);
    m_refusedSize = UINT32_MAX;
}

void BSCBitMap::ReleaseGroup(BSCGroupEntry& group)
{
    group.mode = BSC_NOT_COVERED;
    if (group.blockIndexPtr == nullptr)
        return;
    // Cell words are released first, because the only pointers to them lie in the block index that
    // is released after the loop.
    for (std::uint32_t b = 0; b < BSC_BLOCKS_PER_GROUP; ++b) {
        BSCBlockIndexEntry& block = group.blockIndexPtr[b];
        block.mode = BSC_NOT_COVERED;
        Release(block.blockRecordPtr);
        block.blockRecordPtr = nullptr;
    }
    Release(group.blockIndexPtr);
    group.blockIndexPtr = nullptr;
}

void BSCBitMap::ClearBitMap()
{
    if (GroupIndexPtr != nullptr) {
        for (std::size_t i = 0; i < std::size_t(m_groupRows) * m_groupColumns; ++i)
            ReleaseGroup(GroupIndexPtr[i]);
    }
    m_empty = true;
    m_exhaustionLogged = false;
}

BSCGroupEntry* BSCBitMap::GetGroupEntry(std::uint32_t row, std::uint32_t column) const
{
    if (GroupIndexPtr == nullptr || row >= m_groupRows || column >= m_groupColumns)
        return nullptr;
    return &GroupIndexPtr[std::size_t(row) * m_groupColumns + column];
}

bool BSCBitMap::IsCellCovered(std::uint32_t x, std::uint32_t y)
{
    const BSCGroupEntry* group = GetGroupEntry(y >> 8, x >> 8);
    if (group == nullptr) {
        DebugHistoryLog(BSC_DebugHistory(), "BSCBitMap::IsCellCovered() - Invalid cell lookup!\n");
        return true;
    }
    if (group->mode == BSC_NOT_COVERED)
        return false;
    // A mixed group that has no block index reads as not covered; the same rule applies to a mixed
    // block without cell words below.
    if (group->mode == BSC_COVERED || group->blockIndexPtr == nullptr)
        return group->mode == BSC_COVERED;
    // For x = 530, y = 300 the group is row 1, column 2; within it the block is row 2, column 1,
    // which is entry 33; the cell is then bit 2 of word 12.
    const BSCBlockIndexEntry& block = group->blockIndexPtr[((y >> 4) & 15) * 16 + ((x >> 4) & 15)];
    if (block.mode == BSC_NOT_COVERED)
        return false;
    if (block.mode == BSC_COVERED || block.blockRecordPtr == nullptr)
        return block.mode == BSC_COVERED;
    return (block.blockRecordPtr[y & 15] >> (x & 15) & 1u) != 0;
}

bool BSCBitMap::MarkSectionCoverage(const BscSection& section)
{
    if (section.applying == 0)
        return true;
    // The outline of the ground swept since the previous update.
    const BscPoint* corners[4] = {&section.previousLeft, &section.previousRight, &section.currentRight,
                                  &section.currentLeft};
    // The corners run around the outline, since IntersectScanline joins each entry to the one
    // before it and the first to the last. They are copied because that method may move the y
    // values, and such a move carries over to the later rows.
    double xs[4];
    double ys[4];
    for (int i = 0; i < 4; ++i) {
        xs[i] = corners[i]->x;
        ys[i] = corners[i]->y;
    }
    const double minY = std::min(std::min(ys[0], ys[1]), std::min(ys[2], ys[3]));
    const double maxY = std::max(std::max(ys[0], ys[1]), std::max(ys[2], ys[3]));
    // A row counts at the low side only if its centre is not below the outline, so an outline from
    // y = 20 to y = 22 gives first row 2 and last row 1, and nothing is marked.
    const std::int64_t firstRow = CellIndex(minY * BSC_CELLS_PER_INCH + 0.5);
    const std::int64_t lastRow = CellIndex(maxY * BSC_CELLS_PER_INCH);
    if (firstRow > lastRow)
        return false;

    const std::int64_t gridCells = std::int64_t(m_groupRows) * BSC_CELLS_PER_GROUP_SIDE;
    const std::int64_t gridColumns = std::int64_t(m_groupColumns) * BSC_CELLS_PER_GROUP_SIDE;
    bool reached = false;
    for (std::int64_t r = std::max<std::int64_t>(firstRow, 0); r <= std::min(lastRow, gridCells - 1); ++r) {
        double crossings[4];
        int count = 0;
        IntersectScanline(xs, ys, (double(r) + 0.5) * BSC_CELL_SIZE, crossings, count);
        for (int pair = 0; pair + 1 < count; pair += 2) {
            // Crossings at 40 and 90 inches give 3.83 and 7.5, so cells 3 to 7 are marked. With
            // the left crossing at 44 the sum is 4.17 and marking starts at cell 4, whose centre
            // lies inside the span.
            const std::int64_t first = CellIndex(crossings[pair] * BSC_CELLS_PER_INCH + 0.5);
            const std::int64_t last = CellIndex(crossings[pair + 1] * BSC_CELLS_PER_INCH);
            for (std::int64_t c = std::max<std::int64_t>(first, 0); c <= std::min(last, gridColumns - 1); ++c)
                MarkCell(std::uint32_t(c), std::uint32_t(r), reached);
        }
    }
    return reached;
}

void BSCBitMap::MarkCell(std::uint32_t column, std::uint32_t row, bool& reached)
{
    BSCGroupEntry* group = GetGroupEntry(row >> 8, column >> 8);
    if (group == nullptr)
        return;
    // Set before any memory is requested, so the caller's result tells whether the grid was
    // reached, not whether the cell could be stored.
    reached = true;
    // A covered group comes only from a file; it stays covered.
    if (group->mode == BSC_COVERED)
        return;
    if (group->blockIndexPtr == nullptr) {
        auto* index = static_cast<BSCBlockIndexEntry*>(Allocate(sizeof(BSCBlockIndexEntry) * BSC_BLOCKS_PER_GROUP));
        if (index == nullptr) {
            ReportExhaustion();
            return;
        }
        // Each entry has to start out not covered with a null pointer, as the null is what later
        // tells MarkCell to allocate the cell words.
        for (std::uint32_t b = 0; b < BSC_BLOCKS_PER_GROUP; ++b)
            index[b] = BSCBlockIndexEntry{BSC_NOT_COVERED, nullptr};
        group->blockIndexPtr = index;
    }
    group->mode = BSC_MIXED;
    m_empty = false;
    BSCBlockIndexEntry& block = group->blockIndexPtr[((row >> 4) & 15) * 16 + ((column >> 4) & 15)];
    if (block.mode == BSC_COVERED)
        return;
    if (block.blockRecordPtr == nullptr) {
        auto* words = static_cast<std::uint16_t*>(Allocate(sizeof(std::uint16_t) * BSC_WORDS_PER_BLOCK));
        if (words == nullptr) {
            ReportExhaustion();
            return;
        }
        std::memset(words, 0, sizeof(std::uint16_t) * BSC_WORDS_PER_BLOCK);
        block.blockRecordPtr = words;
    }
    block.mode = BSC_MIXED;
    block.blockRecordPtr[row & 15] = std::uint16_t(block.blockRecordPtr[row & 15] | (1u << (column & 15)));
    // Compacting after every mark returns the 32 bytes of cell words as soon as the sixteenth word
    // is full, and later marks in that block stop at the covered test above.
    CompactBlock(block);
}

void BSCBitMap::ReportExhaustion()
{
    if (m_exhaustionLogged)
        return;
    m_exhaustionLogged = true;
    DebugHistoryLog(BSC_DebugHistory(), "BSC: Coverage memory exhausted, cells left unmarked.\n");
}

// Each corner i is paired with the previous corner p. An edge strictly crossing the line is
// interpolated: from (0, 12) to (120, 36) at y = 18, x is 120 * 6 / 24 = 30. A corner lying on the
// line is handled only when it is corner i, so its two edges do not count it twice. The result is
// true in all cases; count tells whether there is anything to mark.
bool BSCBitMap::IntersectScanline(double xs[4], double ys[4], double y, double crossings[4], int& count)
{
    count = 0;
    const auto store = [&](double x) {
        if (count < 4)
            crossings[count++] = x;
    };
    const auto guard = [&](int fixed, int moved) {
        const double d = ys[fixed] - ys[moved];
        // Two corners both at y = 18 become 18 and 18.000001, so the edge gets a direction and the
        // division by the y difference below never meets zero.
        if (d > -kHorizontalGuard && d < kHorizontalGuard)
            ys[moved] = ys[fixed] + kHorizontalGuard;
    };
    for (int i = 0; i < 4; ++i) {
        const int p = (i + 3) % 4;
        if (!((ys[i] <= y && y <= ys[p]) || (ys[p] <= y && y <= ys[i])))
            continue;
        guard(i, p);
        // The guard may have moved a corner of this edge (a corner moved by
        // an earlier edge can be moved again): the edge counts only if it
        // still reaches the scan line.
        if (!((ys[i] <= y && y <= ys[p]) || (ys[p] <= y && y <= ys[i])))
            continue;
        if (y == ys[i]) {
            // A corner on the scan line is a crossing only where the outline
            // passes through it, not where it turns back.
            const int n = (i + 1) % 4;
            guard(i, n);
            if ((y > ys[n] && y < ys[p]) || (y > ys[p] && y < ys[n]))
                store(xs[i]);
        } else if (y != ys[p]) {
            // Held to the edge: a nearly horizontal edge divides by almost 0.
            const double x = xs[i] + (xs[p] - xs[i]) * (y - ys[i]) / (ys[p] - ys[i]);
            store(std::clamp(x, std::min(xs[i], xs[p]), std::max(xs[i], xs[p])));
        }
    }
    // Crossings are used in pairs as the start and end of a span, so an odd number cannot be
    // paired and the row is left without any.
    if (count % 2 != 0) {
        DebugHistoryLog(BSC_DebugHistory(), "BSCBitMap: The intersect to quaduple not an even number.\n");
        count = 0;
    }
    // Edges are visited in outline order, not from left to right; sorting makes each successive
    // pair a span, including the two spans of an outline crossed four times.
    for (int a = 0; a < count; ++a)
        for (int b = a + 1; b < count; ++b)
            if (crossings[b] < crossings[a])
                std::swap(crossings[a], crossings[b]);
    return true;
}

bool BSCBitMap::CompactBlock(BSCBlockIndexEntry& entry)
{
    if (entry.mode != BSC_MIXED || entry.blockRecordPtr == nullptr)
        return false;
    std::uint32_t sum = 0;
    for (std::uint32_t w = 0; w < BSC_WORDS_PER_BLOCK; ++w)
        sum += entry.blockRecordPtr[w];
    // The sum alone is enough: it is 0 only if all words are 0, and 16 * 65535 = 1048560 only if
    // all words are full. Neither case needs cell words any more.
    if (sum == 0 || sum == BSC_WORDS_PER_BLOCK * 0xFFFFu) {
        entry.mode = sum == 0 ? BSC_NOT_COVERED : BSC_COVERED;
        Release(entry.blockRecordPtr);
        entry.blockRecordPtr = nullptr;
    }
    return true;
}
