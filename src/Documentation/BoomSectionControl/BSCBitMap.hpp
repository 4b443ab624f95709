#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "BDC/BDC_ERID.hpp"
#include "BoomSectionControl/BscBoundary.hpp"
#include "BoomSectionControl/BscSection.hpp"
#include "FileSystem/FSFiles.hpp"
#include "OSWrapper/StatusCodes.hpp"

struct BoundaryCollectionHandle;
class IPoint;
class IProjection;
class LineSegment;
class MemoryPartition;
class SharedDataRegion;

// The field grid: square-foot cells, 16 x 16 cells to a block, 16 x 16
// blocks to a group, and as many whole groups as fit in ten miles.
constexpr double BSC_CELL_SIZE = 12.0;                 // inches
constexpr double BSC_CELLS_PER_INCH = 0.08333333333333333;
constexpr std::uint32_t BSC_CELLS_PER_GROUP_SIDE = 256;
constexpr std::uint32_t BSC_CELLS_PER_BLOCK_SIDE = 16;
constexpr std::uint32_t BSC_BLOCKS_PER_GROUP = 256;
constexpr std::uint32_t BSC_WORDS_PER_BLOCK = 16;
constexpr double BSC_GROUP_SIZE = 3072.0;              // inches
constexpr double BSC_LARGEST_COORDINATE = 633600.0;    // inches

// Group rows and columns: module-wide, set from the largest coordinate at
// start and again whenever section control initialises. Every walk over the
// groups and the file header use them.
extern std::uint16_t BSCGroupRows;
extern std::uint16_t BSCGroupColumns;
void BSCSetGroupCounts();

// Coverage of a group, a block: none, all, or cell by cell.
enum BSCCoverageMode : std::uint32_t {
    BSC_NOT_COVERED = 0,
    BSC_COVERED = 1,
    BSC_MIXED = 2,
};

struct BSCBlockIndexEntry {
    std::uint32_t mode;
    // 16 cell words, bit b of word w the cell (column b, row w); only for a
    // mixed block.
    std::uint16_t* blockRecordPtr;
};

struct BSCGroupEntry {
    std::uint32_t mode;
    // 256 entries, block-row-major; only for a mixed group.
    BSCBlockIndexEntry* blockIndexPtr;
};

// What DecideSection answers for a section.
enum BSCDecision : std::uint8_t {
    BSC_DECISION_OUTSIDE_FIELD = 1,
    BSC_DECISION_INSIDE_INTERIOR = 2,
    BSC_DECISION_COVERED = 4,
    BSC_DECISION_APPLY = 5,
};

// Which square-foot cells of the current field have received product, so
// that a section is switched off where it would apply a second time. Sparse:
// an untouched group costs one entry, and only partly covered blocks carry
// cell words, drawn from a partition sized for the largest field. Used by the
// section control task's thread only.
class BSCBitMap {
public:
    BSCBitMap();
    virtual ~BSCBitMap();
    BSCBitMap(const BSCBitMap&) = delete;
    BSCBitMap& operator=(const BSCBitMap&) = delete;

    StatusCode InitializeSharedMemory();
    void ReleaseSharedMemory();
    void ClearBitMap();
    bool IsEmpty() const { return m_empty; }
    // The partition block indexes and cell words come from; none when the
    // region could not be made.
    const MemoryPartition* GetPartition() const { return BSCPartition; }

    BSCGroupEntry* GetGroupEntry(std::uint32_t row, std::uint32_t column) const;
    // Ground outside the grid counts as covered, so sections stay off there.
    bool IsCellCovered(std::uint32_t x, std::uint32_t y);
    // Marks the ground an applying section swept since the previous update;
    // true when a cell of the grid was reached (or the section is not
    // applying).
    bool MarkSectionCoverage(const BscSection& section);
    // Crossings of the scan line y with the quadrilateral, ascending; the
    // horizontal guard may move corners of ys.
    bool IntersectScanline(double xs[4], double ys[4], double y, double crossings[4], int& count);
    bool CompactBlock(BSCBlockIndexEntry& entry);
    // The covered share of the field is not computed.
    std::uint32_t GetCoveredPercent() const { return 0; }

    // The field's coverage file: "<field id with braces>.bin" in the
    // "BoomSectionControl" folder.
    static std::string GetFileName(const BDC_ERID& fieldId);
    static std::string GetFilePath(const BDC_ERID& fieldId);
    void SaveBitMap(const BDC_ERID& fieldId, BoundaryCollectionHandle* holder, const IPoint* startPoint,
                    double referenceLatitude);
    // As above, with the lines after "BND" given; none leaves them out.
    void SaveBitMap(const BDC_ERID& fieldId, const std::optional<std::string>& boundaryLines,
                    const IPoint* startPoint, double referenceLatitude);
    // The lines after "BND" in the field's file: the boundary count, then
    // each boundary. None while the collection cannot be had or holds another
    // field's boundaries (the recording task empties it when the apps data
    // go, and moves to a new field on its own time).
    static std::optional<std::string> BoundaryLines(BoundaryCollectionHandle* holder, const BDC_ERID& fieldId);
    StatusCode LoadBitMapFromFile(const BDC_ERID& fieldId);
    // Where a test pretends the power went during the next saves.
    static void SetSaveFaultHook(FSSafeWriteHook hook);
    // Mode 0 or 3: the field's file; 1: every file of the folder; 2: every
    // file but the field's.
    void DeleteBitMapFiles(std::uint32_t mode, const BDC_ERID& fieldId);

    // Thresholds are percentages; any value above 100 can never be reached.
    bool DecideSection(const BscSection& section, const BscBoundaryList& boundaries, const IProjection* projection,
                       const IPoint* startPoint, std::uint32_t exteriorPercent, std::uint32_t interiorPercent,
                       std::uint32_t coveragePercent, std::uint8_t& result);
    bool ClipToBoundaries(LineSegment& line, std::uint32_t kind, const BscBoundaryList& boundaries);
    bool IsOutsideExteriorBoundaries(const IPoint* point, const BscBoundaryList& boundaries) const;
    bool IsInsideInteriorBoundary(const IPoint* point, const BscBoundaryList& boundaries) const;
    bool IsLineCovered(const LineSegment& line, std::uint32_t coveragePercent, const IPoint* startPoint);
    static bool IsOutsideShareReached(const LineSegment& line, double width, std::uint32_t threshold);

private:
    void* Allocate(std::uint32_t size);
    void Release(void* block);
    void MarkCell(std::uint32_t column, std::uint32_t row, bool& reached);
    void ReleaseGroup(BSCGroupEntry& group);
    void ReportExhaustion();
    StatusCode LoadFrom(std::FILE* file);
    StatusCode LoadBlocks(std::FILE* file, BSCGroupEntry& group, std::uint32_t groupRow, std::uint32_t groupColumn,
                          std::uint32_t counts[3]);
    std::string BuildFile(const std::optional<std::string>& boundaryLines, const IPoint* startPoint,
                          double referenceLatitude) const;

    SharedDataRegion* BSCSharedRegion = nullptr;
    MemoryPartition* BSCPartition = nullptr;
    BSCGroupEntry* GroupIndexPtr = nullptr;
    // The group counts the index was made with.
    std::uint32_t m_groupRows;
    std::uint32_t m_groupColumns;
    bool m_empty = true;
    std::uint32_t m_partitionSize;
    IPoint* m_firstEnd = nullptr;
    IPoint* m_secondEnd = nullptr;
    IPoint* m_midpoint = nullptr;
    IPoint* m_crossingPoint = nullptr;
    // The partition ran out while marking: logged once per field.
    bool m_exhaustionLogged = false;
    // The smallest request the partition refused since it last got memory back.
    std::uint32_t m_refusedSize = UINT32_MAX;
    // A file that did not load is kept aside, never overwritten, before the
    // next save of that field.
    std::string m_refusedPath;
};
