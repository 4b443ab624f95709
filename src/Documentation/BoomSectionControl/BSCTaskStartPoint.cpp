/*
 * Decides where the field's coverage grid lies and moves the coverage map between memory and file.
 * FindStartPoint tries one source per call, chosen by m_state: the saved bitmap file, then the
 * boundaries, then the averaged position. Grid origin and reference latitude belong together,
 * because the origin is a point in the local projection which that latitude defines. LoadCoverage
 * refuses to run until a layer status message has reported the layer as loaded, and SaveCoverage
 * refuses while the origin is still at zero.
 */
#include <cstdio>

#include "BoomSectionControl/BSCBitMap.hpp"
#include "BoomSectionControl/BSCDebugHistory.hpp"
#include "BoomSectionControl/BSCTask.hpp"
#include "BoomSectionControl/BndSpatialInterface.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSFiles.hpp"
#include "NRVUtilities/ScopedRoundToNearest.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "SpatialLibrary/IPoint.hpp"
#include "SpatialLibrary/LocalProjection.hpp"
#include "SpatialLibrary/SpatialLibraryManager.hpp"

namespace {

// The start point sits this far east and north of the grid origin, in the
// middle of the ten-mile grid.
constexpr double kStartPointOffset = 103 * BSC_GROUP_SIZE;
constexpr std::uint32_t kNoAppsData = 3;
// Samples a filter must hold before its average gives a start point.
constexpr std::uint32_t kStartPointSamples = 2;

}  // namespace

// SC_FAIL does not mean that the search is over. A failing file or boundary source moves m_state
// on, so the next call tries the next source, while the position source keeps its state and is
// tried again. Success from the file or the boundaries leads to loading boundaries, success from
// the position straight to loading coverage.
std::uint32_t BSCTask::FindStartPoint()
{
    if (m_boundaryInterface == nullptr || m_bitMap == nullptr || m_localProjection == nullptr ||
        m_gridOrigin == nullptr)
        return SC_FAIL;
    switch (m_state) {
    case BSC_STATE_START_FROM_FILE: {
        // The outcome is kept in a variable instead of being returned at once, so that both paths
        // reach RestorePriority.
        LowerPriority();
        double latitude = m_referenceLatitude;
        const bool found = ReadStartPointFromFile(m_currentFieldId, m_gridOrigin, latitude) == SC_SUCCESS;
        if (found) {
            DebugHistoryLog(BSC_DebugHistory(), "BSC: Loading field start point from bitmap file succeeded.\n");
            m_referenceLatitude = latitude;
            m_localProjection->SetReferenceLatitude(latitude);
            m_state = BSC_STATE_LOAD_BOUNDARIES;
        } else {
            m_state = BSC_STATE_START_FROM_BOUNDARIES;
        }
        RestorePriority();
        return found ? SC_SUCCESS : SC_FAIL;
    }
    case BSC_STATE_START_FROM_BOUNDARIES:
        // An undefined field has nothing to look up, so it goes straight on to the position
        // source.
        if (!m_currentFieldId.IsUndefined() &&
            m_boundaryInterface->FindStartPointFromBoundaries(m_boundaryHolder, m_currentFieldId, m_gridOrigin,
                                                              m_localProjection.get(),
                                                              m_referenceLatitude) == SC_SUCCESS) {
            DebugHistoryLog(BSC_DebugHistory(), "BSC: Reading field start point from boundary file succeeded.\n");
            m_state = BSC_STATE_LOAD_BOUNDARIES;
            return SC_SUCCESS;
        }
        m_state = BSC_STATE_START_FROM_FIX;
        return SC_FAIL;
    case BSC_STATE_START_FROM_FIX: {
        // A count of 2 is still too few: both filters need a third sample, and the implement must
        // be working as well. Until then the state does not change.
        if (m_longitudeFilter.GetCount() <= kStartPointSamples || m_latitudeFilter.GetCount() <= kStartPointSamples ||
            !m_implementWorking)
            return SC_FAIL;
        DebugHistoryLog(BSC_DebugHistory(),
                        "BSC: Waiting for valid GPS point or implement working status to have a start point.\n");
        if (!SpatialLibraryManager::IsCreated())
            return SC_FAIL;
        SpatialLibraryManager* library = SpatialLibraryManager::GetInstance();
        const double latitude = m_latitudeFilter.Average();
        m_referenceLatitude = latitude;
        // Has to precede ProjectTo below, which converts the averaged position into this
        // projection.
        m_localProjection->SetReferenceLatitude(latitude);
        IPoint* local = nullptr;
        IPoint* geographic = nullptr;
        if (library->CreatePoint(0.0, 0.0, m_localProjection.get(), local) != SC_SUCCESS ||
            library->CreatePoint(m_longitudeFilter.Average(), latitude, &m_geographicProjection, geographic) !=
                SC_SUCCESS) {
            // The local point may already exist when creating the second one fails, so it is
            // released here. The state is unchanged and the next call starts over.
            if (local != nullptr)
                library->DeletePoint(local);
            return SC_FAIL;
        }
        geographic->ProjectTo(local);
        // Moves the origin south-west of the position by the offset, so that the position itself
        // falls inside the grid and not on its corner.
        m_gridOrigin->SetXY(local->GetX() - kStartPointOffset, local->GetY() - kStartPointOffset);
        // Boundaries, if any come later, are loaded when they are announced.
        m_state = BSC_STATE_LOAD_COVERAGE;
        library->DeletePoint(local);
        library->DeletePoint(geographic);
        return SC_SUCCESS;
    }
    default: return SC_FAIL;
    }
}

std::uint32_t BSCTask::ReadStartPointFromFile(const BDC_ERID& fieldId, IPoint* gridOrigin, double& referenceLatitude)
{
    if (gridOrigin == nullptr)
        return SC_FAIL;
    std::FILE* file = FSOpenFile(BSCBitMap::GetFilePath(fieldId).c_str(), "r");
    if (file == nullptr)
        return SC_FAIL;
    int cells = 0;
    int rows = 0;
    int columns = 0;
    int blockCells = 0;
    double x = 0.0;
    double y = 0.0;
    double latitude = 0.0;
    // The nearest double to each printed number, as the file was written.
    ScopedRoundToNearest nearest;
    // The version text and the four dimensions must match this grid, since cells stored for
    // another layout could not be placed in it. The second scan continues where the first stopped,
    // so the two must stay in this order; the && also skips it once the header has been refused.
    const bool read = std::fscanf(file, "v1.3\n%d\n%d\n%d\n%d\n", &cells, &rows, &columns, &blockCells) == 4 &&
                      cells == int(BSC_CELLS_PER_GROUP_SIDE) && rows == int(BSCGroupRows) &&
                      columns == int(BSCGroupColumns) && blockCells == int(BSC_CELLS_PER_BLOCK_SIDE) &&
                      std::fscanf(file, "%lf\n%lf\n%lf\n", &x, &y, &latitude) == 3;
    std::fclose(file);
    if (!read)
        return SC_FAIL;
    // Written only after the whole header has been read, so a failure leaves the caller's origin
    // and latitude untouched.
    gridOrigin->SetXY(x, y);
    referenceLatitude = latitude;
    return SC_SUCCESS;
}

std::uint32_t BSCTask::LoadCoverage(const BDC_ERID& fieldId)
{
    if (!m_coverageLayerLoaded || std::uint32_t(GetAppsDataState()) == kNoAppsData || m_bitMap == nullptr)
        return SC_FAIL;
    DebugHistoryLog(BSC_DebugHistory(), "Attempting to load bitmap...");
    LowerPriority();
    // A map that cannot be loaded is cleared so that no earlier coverage stays in memory. The
    // function still reports success, and the field starts with an empty map.
    if (m_bitMap->LoadBitMapFromFile(fieldId) == SC_FAIL)
        m_bitMap->ClearBitMap();
    RestorePriority();
    return SC_SUCCESS;
}

std::uint32_t BSCTask::SaveCoverage()
{
    // An empty map is not written, so it cannot replace coverage saved earlier for the field.
    if (m_bitMap == nullptr || m_bitMap->IsEmpty() || std::uint32_t(GetAppsDataState()) == kNoAppsData)
        return SC_FAIL;
    // No start point yet: there is nothing the coverage could be placed by.
    if (m_gridOrigin != nullptr && m_gridOrigin->GetX() == 0.0 && m_gridOrigin->GetY() == 0.0)
        return SC_FAIL;
    LowerPriority();
    m_bitMap->SaveBitMap(m_lastFieldId, BoundaryLinesOf(m_lastFieldId), m_gridOrigin, m_referenceLatitude);
    RestorePriority();
    return SC_SUCCESS;
}

std::optional<std::string> BSCTask::BoundaryLinesOf(const BDC_ERID& fieldId)
{
    // Lines that can be read now also refresh the remembered copy. When none can be had, the
    // remembered ones serve if they belong to the same field; for any other field the result is
    // empty, so a map is not saved with the wrong boundaries.
    if (std::optional<std::string> lines = BSCBitMap::BoundaryLines(m_boundaryHolder, fieldId)) {
        m_boundaryLinesField = fieldId;
        m_boundaryLines = std::move(lines);
    }
    return m_boundaryLinesField == fieldId ? m_boundaryLines : std::nullopt;
}

void BSCTask::HandleOSMLayerStatusMessage(const IPCMessage& message)
{
    // Stored before the branch because LoadCoverage checks this flag and would refuse to load
    // while it is false.
    m_coverageLayerLoaded = message.Bytes()[BSC_LAYER_STATUS_LOADED_AT] != 0;
    if (m_coverageLayerLoaded) {
        DebugHistoryLog(BSC_DebugHistory(),
                        "HandleOSMLayerStatusMessage: OSM successfully loaded layer, attempting to load BSC bitmap\n");
        LoadCoverage(m_currentFieldId);
    } else {
        DebugHistoryLog(BSC_DebugHistory(),
                        "HandleOSMLayerStatusMessage: OSM failed to load layer, clearing BSC bitmap in memory\n");
        if (m_bitMap != nullptr)
            m_bitMap->ClearBitMap();
    }
}
