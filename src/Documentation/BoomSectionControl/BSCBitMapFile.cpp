/*
 * Turns the in-memory coverage grid into one binary file per field and back. Saving builds the
 * complete file as a string, header lines first, then a mode byte per group with nested blocks and
 * records for mixed ones, and hands it to a write that replaces the old file in one step. Loading
 * reads the same layout in the same order, so BuildFile, LoadFrom and LoadBlocks must change
 * together. A file that fails to load empties the grid and is remembered in m_refusedPath, which
 * makes the next save for that path set it aside first.
 */
#include "BoomSectionControl/BSCBitMap.hpp"

#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "BDC/BDC_UUID.hpp"
#include "BoomSectionControl/BSCDebugHistory.hpp"
#include "BoundaryRecording/BR_Boundary.hpp"
#include "BoundaryRecording/BR_BoundaryCollection.hpp"
#include "BoundaryRecording/BR_BoundaryCollectionAccess.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/DirectorySearcher.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "NRVUtilities/ScopedRoundToNearest.hpp"
#include "SpatialLibrary/IPoint.hpp"
#include "SpatialLibrary/SpatialLayers.hpp"

namespace {
constexpr const char* kFolder = "BoomSectionControl";
// LoadFrom has this same text written into its fscanf format. Changing it here alone would make
// every newly saved file fail the header check.
constexpr const char* kVersion = "v1.3";

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Guards g_hook, which SetSaveFaultHook may replace while a save on another thread is fetching it.
std::mutex g_hookLock;
FSSafeWriteHook g_hook;

FSSafeWriteHook CurrentHook()
{
    // Returns a copy, so the lock is held only for the copying and not during the file write that
    // uses the hook.
    std::lock_guard<std::mutex> guard(g_hookLock);
    return g_hook;
}

std::string FolderPath() { return FSGetPath(FS_MEDIUM_APPS_FLASH, FS_PATH_PERSISTENT, kFolder, nullptr); }

void AppendLine(std::string& out, const char* format, double value)
{
    // Large enough for any double under "%f\n": the largest has 309 digits before the point, and
    // sign, point, six decimals and newline bring it to 318 characters.
    char line[400];
    // snprintf returns the length the full text would have had, which can exceed the buffer. The
    // append is therefore capped at what was really stored, without the terminating zero.
    const int n = std::snprintf(line, sizeof line, format, value);
    if (n > 0)
        out.append(line, std::min<std::size_t>(std::size_t(n), sizeof line - 1));
}

void AppendLine(std::string& out, std::uint32_t value) { out += std::to_string(value) + "\n"; }

// The integer part and seven decimals of a value, for the history.
std::int32_t IntegerPart(double value) { return static_cast<std::int32_t>(value); }
std::uint32_t SevenDecimals(double value)
{
    // Cuts off rather than rounds: 12.25 gives 2500000, which the log prints after the point as
    // %07u, so leading zeros survive. The fabs keeps a negative fraction from being converted to
    // an unsigned type, which is undefined.
    return static_cast<std::uint32_t>(std::fabs(value - std::trunc(value)) * 10000000.0);
}
} // namespace

void BSCBitMap::SetSaveFaultHook(FSSafeWriteHook hook)
{
    // A save that has already fetched its copy keeps the former hook; the new one counts from the
    // next CurrentHook call.
    std::lock_guard<std::mutex> guard(g_hookLock);
    g_hook = std::move(hook);
}

// DeleteBitMapFiles compares directory entries with this exact name to spare a field's file, so
// saving, loading and deleting must all take the name from here.
std::string BSCBitMap::GetFileName(const BDC_ERID& fieldId) { return BDC_UUID(fieldId).ToString(true) + ".bin"; }

std::string BSCBitMap::GetFilePath(const BDC_ERID& fieldId)
{
    return FSGetPath(FS_MEDIUM_APPS_FLASH, FS_PATH_PERSISTENT, kFolder, GetFileName(fieldId).c_str());
}

std::string BSCBitMap::BuildFile(const std::optional<std::string>& boundaryLines, const IPoint* startPoint,
                                 double referenceLatitude) const
{
    // Rounded to nearest, a start point read back from the file prints the
    // same digits again; rounded toward zero, as the thread runs, every save
    // after a restart would move it by one in the last digit.
    ScopedRoundToNearest nearest;
    std::string out;
    out += kVersion;
    out += "\n";
    // These four numbers are what LoadFrom checks against the grid in memory, in this order. Any
    // change of grid dimensions makes older files incompatible instead of letting them be read
    // into the wrong cells.
    AppendLine(out, BSC_CELLS_PER_GROUP_SIDE);
    AppendLine(out, m_groupRows);
    AppendLine(out, m_groupColumns);
    AppendLine(out, BSC_CELLS_PER_BLOCK_SIDE);
    // Without a start point zeros are written, because LoadFrom insists on three numbers here
    // before the first group byte.
    AppendLine(out, "%f\n", startPoint != nullptr ? startPoint->GetX() : 0.0);
    AppendLine(out, "%f\n", startPoint != nullptr ? startPoint->GetY() : 0.0);
    AppendLine(out, "%f\n", referenceLatitude);

    // Groups go out row by row, the order in which LoadFrom's row and column loops read them back.
    for (std::size_t g = 0; g < std::size_t(m_groupRows) * m_groupColumns; ++g) {
        const BSCGroupEntry& group = GroupIndexPtr[g];
        // A group marked mixed but lacking its block index is written as not covered. Written as
        // mixed, it would make the loader take the following groups' bytes for its blocks.
        const bool mixedGroup = group.mode == BSC_MIXED && group.blockIndexPtr != nullptr;
        out += static_cast<char>(mixedGroup || group.mode == BSC_COVERED ? group.mode : BSC_NOT_COVERED);
        if (!mixedGroup)
            continue;
        for (std::uint32_t b = 0; b < BSC_BLOCKS_PER_GROUP; ++b) {
            const BSCBlockIndexEntry& block = group.blockIndexPtr[b];
            // The same rule one level down: only a block that really has a record is announced as
            // mixed, since the loader reads BSC_WORDS_PER_BLOCK words after every mixed block.
            const bool mixedBlock = block.mode == BSC_MIXED && block.blockRecordPtr != nullptr;
            out += static_cast<char>(mixedBlock || block.mode == BSC_COVERED ? block.mode : BSC_NOT_COVERED);
            if (!mixedBlock)
                continue;
            for (std::uint32_t w = 0; w < BSC_WORDS_PER_BLOCK; ++w) {
                // High byte first, whatever the processor's byte order: 0x1234 is stored as 0x12,
                // 0x34, and LoadBlocks puts it together the same way.
                out += static_cast<char>(block.blockRecordPtr[w] >> 8);
                out += static_cast<char>(block.blockRecordPtr[w] & 0xFF);
            }
        }
    }

    // The boundaries go along for whoever looks into the file; nothing reads
    // them back.
    out += "BND\n";
    if (boundaryLines.has_value())
        out += *boundaryLines;
    return out;
}

std::optional<std::string> BSCBitMap::BoundaryLines(BoundaryCollectionHandle* holder, const BDC_ERID& fieldId)
{
    // Keeps access to the collection until the function returns. The result is text of its own, so
    // the save can go on after access has ended.
    BR_BoundaryCollectionAccess access(holder, 0);
    const BR_BoundaryCollection* collection = access.GetCollection();
    // A collection of another field gives no value at all, which differs from this field having no
    // boundaries: that gives the line "0". BuildFile then leaves the part after "BND" empty.
    if (collection == nullptr || collection->GetFieldId() != fieldId)
        return std::nullopt;
    // Needed here as well as in BuildFile, because this text is finished before BuildFile sets its
    // own rounding.
    ScopedRoundToNearest nearest;
    std::string out;
    AppendLine(out, std::uint32_t(collection->GetBoundaries().size()));
    for (const BR_Boundary* boundary : collection->GetBoundaries()) {
        const IPolygonPart* part = boundary != nullptr ? boundary->GetPolygonPart() : nullptr;
        const std::uint32_t points = part != nullptr ? part->GetPointCount() : 0;
        AppendLine(out, points);
        // Type and a zero byte follow the point count without a line break, so this part is not
        // pure text and has to be handled by length, not as a C string.
        out += static_cast<char>(boundary != nullptr ? boundary->GetBoundaryType() : 0);
        out += '\0';
        for (std::uint32_t i = 0; i < points; ++i) {
            IPoint* point = nullptr;
            if (part->GetPoint(i, point) != 0 || point == nullptr)
                continue;
            AppendLine(out, "%f\n", point->GetX());
            AppendLine(out, "%f\n", point->GetY());
        }
    }
    return out;
}

void BSCBitMap::SaveBitMap(const BDC_ERID& fieldId, BoundaryCollectionHandle* holder, const IPoint* startPoint,
                           double referenceLatitude)
{
    // Checked before the boundaries are fetched, so that an empty grid costs no access to the
    // collection. An empty grid never replaces a stored file.
    if (!m_empty)
        SaveBitMap(fieldId, BoundaryLines(holder, fieldId), startPoint, referenceLatitude);
}

void BSCBitMap::SaveBitMap(const BDC_ERID& fieldId, const std::optional<std::string>& boundaryLines,
                           const IPoint* startPoint, double referenceLatitude)
{
    // Repeated because this overload can be called directly with boundary text prepared earlier.
    if (m_empty)
        return;
    const std::string folder = FolderPath();
    // Failure is only logged. The save goes on, and if the folder is really unusable the write
    // below fails and logs its own warning.
    if (!FSCreateDirectoryTree(folder.c_str(), false))
        DebugHistoryLog(BSC_DebugHistory(), "Could not create BSC folder");
    // m_refusedPath comes from GetFilePath, so the comparison below depends on this join spelling
    // the path exactly as FSGetPath does.
    const std::string path = folder + "\\" + GetFileName(fieldId);

    // A file that did not load still holds the field's coverage as far as it
    // goes: it is kept under another name, never written over.
    if (!m_refusedPath.empty() && m_refusedPath == path) {
        if (FSPathExists(path.c_str())) {
            if (FSSetAsideDamagedFile(path.c_str()).empty()) {
                DebugHistoryLog(BSC_DebugHistory(),
                                "BSCBitMap::SaveBitMap -- ERROR: file that did not load could not be set aside\n");
                // Gives up this save but leaves m_refusedPath set, so the next save tries again to
                // set the file aside before writing.
                return;
            }
            DebugHistoryLog(BSC_DebugHistory(), "BSCBitMap::SaveBitMap -- file that did not load kept as .bad-\n");
        }
        // Also reached when the refused file is no longer there; nothing is left to protect and
        // later saves write directly.
        m_refusedPath.clear();
    }

    const std::string bytes = BuildFile(boundaryLines, startPoint, referenceLatitude);
    const double x = startPoint != nullptr ? startPoint->GetX() : 0.0;
    const double y = startPoint != nullptr ? startPoint->GetY() : 0.0;
    DebugHistoryLog(BSC_DebugHistory(), "Saving start point (%d.%07u, %d.%07u, %d.%07u)\n", IntegerPart(x),
                    SevenDecimals(x), IntegerPart(y), SevenDecimals(y), IntegerPart(referenceLatitude),
                    SevenDecimals(referenceLatitude));
    // Written beside the file and renamed over it, so that a power loss
    // leaves the old coverage or the new, never a part of either.
    const std::string temporary = path + ".tmp";
    if (FSWriteFileSafely(path.c_str(), temporary.c_str(), bytes.data(), bytes.size(), CurrentHook()) !=
        FSSafeWriteResult::Written)
        DebugHistoryLog(BSC_DebugHistory(),
                        "BSCBitMap::SaveBitMap -- WARNING: Unable to save existing bitmap!!!! -- Card not present?\n");
}

// Replaces the grid in memory with the stored one. The old coverage is dropped before the file is
// even opened, so after any failure, a missing file included, the grid is empty. A missing file
// does not touch m_refusedPath, as there is nothing to keep.
StatusCode BSCBitMap::LoadBitMapFromFile(const BDC_ERID& fieldId)
{
    if (!m_empty)
        ClearBitMap();
    const std::string path = GetFilePath(fieldId);
    FileHandle file(FSOpenFile(path.c_str(), "rb"));
    if (file == nullptr) {
        DebugHistoryLog(BSC_DebugHistory(), "BSC::LoadBitMapFromFile() - Failed to get file handle\n");
        return SC_FAIL;
    }
    // LoadFrom fills the grid as it reads and can stop half way, with m_empty still true. That is
    // why the clearing after a failure does not ask m_empty first, as the one above does.
    const StatusCode status = LoadFrom(file.get());
    if (status != SC_SUCCESS) {
        // Nothing of a file that did not load stays in use.
        ClearBitMap();
        m_refusedPath = path;
    } else if (m_refusedPath == path) {
        m_refusedPath.clear();
    }
    return status;
}

StatusCode BSCBitMap::LoadFrom(std::FILE* file)
{
    int cells = 0;
    int rows = 0;
    int columns = 0;
    int blockCells = 0;
    // The file must agree with both the compiled-in grid size and the rows and columns this object
    // has. The loops below run over the members, so a mismatch would shift all following bytes.
    if (std::fscanf(file, "v1.3\n%d\n%d\n%d\n%d\n", &cells, &rows, &columns, &blockCells) != 4 ||
        cells != int(BSC_CELLS_PER_GROUP_SIDE) || rows != int(BSCGroupRows) || columns != int(BSCGroupColumns) ||
        rows != int(m_groupRows) || columns != int(m_groupColumns) || blockCells != int(BSC_CELLS_PER_BLOCK_SIDE)) {
        DebugHistoryLog(BSC_DebugHistory(), "BSC::LoadBitMapFromFile() - Incompatible header\n");
        return SC_FAIL;
    }
    double x = 0.0;
    double y = 0.0;
    double latitude = 0.0;
    // The trailing "\n" in the format skips any run of whitespace, not just one line break. The
    // first group's mode byte follows directly, so no mode may ever get a value that counts as
    // whitespace, such as 9 to 13 or 32.
    if (std::fscanf(file, "%lf\n%lf\n%lf\n", &x, &y, &latitude) != 3) {
        DebugHistoryLog(BSC_DebugHistory(),
                        "BSC::LoadBitMapFromFile() - Start point not present or not loaded correctly\n");
        return SC_FAIL;
    }

    std::uint32_t groupCounts[3] = {0, 0, 0};
    std::uint32_t blockCounts[3] = {0, 0, 0};
    for (std::uint32_t r = 0; r < m_groupRows; ++r) {
        for (std::uint32_t c = 0; c < m_groupColumns; ++c) {
            const int mode = std::getc(file);
            if (mode == EOF) {
                DebugHistoryLog(BSC_DebugHistory(), "BSC::LoadBitMapFromFile() - Failed loading group\n");
                return SC_FAIL;
            }
            // getc yields 0 to 255 here, so the upper bound is enough. It must stay ahead of the
            // count below, which uses the mode as an index into three elements.
            if (mode > int(BSC_MIXED)) {
                DebugHistoryLog(BSC_DebugHistory(), "BSC::Invalid group mode encountered in file");
                return SC_FAIL;
            }
            ++groupCounts[mode];
            BSCGroupEntry& group = *GetGroupEntry(r, c);
            group.mode = std::uint32_t(mode);
            if (mode == BSC_MIXED && LoadBlocks(file, group, r, c, blockCounts) != SC_SUCCESS)
                return SC_FAIL;
        }
    }
    // Set only once every group has been read; from here on the grid counts as worth saving.
    m_empty = false;
    DebugHistoryLog(BSC_DebugHistory(), "Loaded bitmap successfully:\n");
    DebugHistoryLog(BSC_DebugHistory(),
                    " Covered groups: %d\n Not-covered groups: %d\n Mixed groups: %d\n TOTAL groups: %d\n",
                    groupCounts[BSC_COVERED], groupCounts[BSC_NOT_COVERED], groupCounts[BSC_MIXED],
                    groupCounts[0] + groupCounts[1] + groupCounts[2]);
    DebugHistoryLog(BSC_DebugHistory(),
                    " Covered blocks: %d\n Not-covered blocks: %d\n Mixed blocks: %d\n TOTAL blocks: %d\n",
                    blockCounts[BSC_COVERED], blockCounts[BSC_NOT_COVERED], blockCounts[BSC_MIXED],
                    blockCounts[0] + blockCounts[1] + blockCounts[2]);
    return SC_SUCCESS;
}

// Reads the 256 block modes of one mixed group, with a record after each mixed block. On failure
// it leaves what it has built attached to the group, and LoadBitMapFromFile clears the whole grid.
StatusCode BSCBitMap::LoadBlocks(std::FILE* file, BSCGroupEntry& group, std::uint32_t groupRow,
                                 std::uint32_t groupColumn, std::uint32_t counts[3])
{
    auto* index = static_cast<BSCBlockIndexEntry*>(Allocate(sizeof(BSCBlockIndexEntry) * BSC_BLOCKS_PER_GROUP));
    if (index == nullptr) {
        DebugHistoryLog(BSC_DebugHistory(), "BSC::LoadBitMapFromFile() - Failed to allocate memory for block\n");
        return SC_FAIL;
    }
    // Every entry gets a valid mode and a null record before reading starts, so an early return
    // leaves no entry with an undefined pointer.
    for (std::uint32_t b = 0; b < BSC_BLOCKS_PER_GROUP; ++b)
        index[b] = BSCBlockIndexEntry{BSC_NOT_COVERED, nullptr};
    // Attached before the first read, so that a failure below leaves the index reachable through
    // its group instead of lost.
    group.blockIndexPtr = index;
    // 16 by 16 must equal BSC_BLOCKS_PER_GROUP. Row 2, column 3 lands in entry 35, the same entry
    // BuildFile wrote as its 36th.
    for (std::uint32_t row = 0; row < 16; ++row) {
        for (std::uint32_t column = 0; column < 16; ++column) {
            const int mode = std::getc(file);
            if (mode == EOF) {
                DebugHistoryLog(BSC_DebugHistory(),
                                "BSC::LoadBitMapFromFile() - Failed loading block, corrupt file!! groupRow = %d "
                                "group column = %d row %d column %d \n",
                                groupRow, groupColumn, row, column);
                return SC_FAIL;
            }
            if (mode > int(BSC_MIXED)) {
                DebugHistoryLog(BSC_DebugHistory(), "BSC::LoadBitMapFromFile() - Invalid block mode read");
                return SC_FAIL;
            }
            ++counts[mode];
            BSCBlockIndexEntry& block = index[row * 16 + column];
            block.mode = std::uint32_t(mode);
            if (mode != BSC_MIXED)
                continue;
            auto* words = static_cast<std::uint16_t*>(Allocate(sizeof(std::uint16_t) * BSC_WORDS_PER_BLOCK));
            if (words == nullptr) {
                // Takes the mixed mode back, since a mixed block without a record must not remain.
                block.mode = BSC_NOT_COVERED;
                DebugHistoryLog(BSC_DebugHistory(), "BSC::LoadBitMapFromFile() - Unable to allocate memory for a block");
                return SC_FAIL;
            }
            block.blockRecordPtr = words;
            for (std::uint32_t w = 0; w < BSC_WORDS_PER_BLOCK; ++w) {
                // Two separate statements fix the order of the reads; inside one expression the
                // compiler could fetch the low byte first.
                const int high = std::getc(file);
                const int low = std::getc(file);
                // A record cut short makes the whole file suspect.
                if (high == EOF || low == EOF) {
                    DebugHistoryLog(BSC_DebugHistory(),
                                    "BSC::LoadBitMapFromFile() - Block record cut short, corrupt file!! groupRow = "
                                    "%d group column = %d row %d column %d \n",
                                    groupRow, groupColumn, row, column);
                    return SC_FAIL;
                }
                words[w] = std::uint16_t((high << 8) | low);
            }
        }
    }
    return SC_SUCCESS;
}

// Always empties the grid in memory, then deletes by mode: 0 and 3 remove just the given field's
// file, 2 removes all files in the folder but that one, and other values remove them all.
void BSCBitMap::DeleteBitMapFiles(std::uint32_t mode, const BDC_ERID& fieldId)
{
    if (!m_empty)
        ClearBitMap();
    if (mode == 0 || mode == 3) {
        FSDeleteFile(GetFilePath(fieldId).c_str());
        return;
    }
    const std::string kept = mode == 2 ? GetFileName(fieldId) : std::string();
    const std::string folder = FolderPath();
    // Collected first: the walk is not disturbed by its own deletions.
    std::vector<std::string> doomed;
    DirectorySearcher searcher(true, 0);
    for (StatusCode found = searcher.FindFirst(folder.c_str(), "*.*"); found == SC_SUCCESS;
         found = searcher.FindNext()) {
        // Subfolders are left alone; files are taken whatever their name, a leftover .tmp
        // included.
        if (searcher.IsDirectory())
            continue;
        const char* name = searcher.GetFileName();
        if (name != nullptr && kept != name)
            doomed.emplace_back(searcher.GetFullPath());
    }
    for (const std::string& path : doomed)
        FSDeleteFile(path.c_str());
}
