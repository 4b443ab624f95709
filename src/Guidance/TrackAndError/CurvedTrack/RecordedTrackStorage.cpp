/*
 * Moves points and numbers between the track storages and the spatial catalog and reports refusals
 * as results the caller can test. A point goes straight into a part through RecordedTrackAddPoint,
 * or waits in the buffer through RecordedTrackBufferPoint until RecordedTrackFlush hands it to
 * that same function. The flush does not ask whether the layer is free, so the caller has to
 * settle that first, for instance with RecordedTrackWaitForSave. No state is kept here between
 * calls; it lives in the objects passed in.
 */
#include "CurvedTrack/RecordedTrackStorage.hpp"

#include <bit>
#include <string>

#include "CurvedTrack/PointBufferClass.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "FileSystem/FSFiles.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "SpatialCatalog/SpatialItem.hpp"
#include "SpatialLibrary/LayerFileCodec.hpp"
#include "SpatialLibrary/LayerMoniker.hpp"
#include "SpatialLibrary/SpatialLayers.hpp"
#include "SystemState/TimeBaseWait.hpp"

namespace {

constexpr std::uint32_t kWaitStepMs = 50;
// A save of the largest layer takes well under a second; a wait ten times
// as long means the save task no longer serves its queue.
constexpr std::uint32_t kSaveWaitLimitMs = 10000;
constexpr std::uint32_t kSpatialLibraryQueue = 0x04010016;  // "AcSpatialLibaryQ"

// No queue under that name is taken to mean that no save task is left to release the layer.
bool SaveTaskGone() { return MsgQFindByName(IPCGetObjectName(kSpatialLibraryQueue)) == 0; }

}  // namespace

VariableNumber RecordedTrackNumber(std::uint32_t representation, const char* unit, double value)
{
    VariableNumber number;
    // A refused value leaves an invalid number, so callers need only test IsValid.
    if (number.SetValueWithUnitId(representation, unit, value) != SC_SUCCESS)
        number.Reset();
    return number;
}

bool RecordedTrackValue(VariableNumber number, const char* unit, double& out)
{
    // The number is a copy, so changing its unit here leaves the caller's number as it was.
    if (!number.IsValid() || number.SetTargetUnitOfMeasureById(unit) != SC_SUCCESS)
        return false;
    out = number.GetValue();
    return true;
}

bool RecordedTrackPosition(const VariableNumber& latitude, const VariableNumber& longitude, double& outLatitude,
                           double& outLongitude)
{
    double lat = 0.0, lon = 0.0;
    if (!RecordedTrackValue(latitude, "arcdeg", lat) || !RecordedTrackValue(longitude, "arcdeg", lon))
        return false;
    outLatitude = lat;
    outLongitude = lon;
    return true;
}

void RecordedTrackReleaseItem(SpatialItem*& item, LayerMoniker*& moniker, std::int32_t purpose)
{
    if (item == nullptr)
        return;
    if (moniker != nullptr)
        item->ReleaseLayerMoniker(moniker);
    item->Unuse(purpose);
    item = nullptr;
    moniker = nullptr;
}

void RecordedTrackLogPair(DebugHistory& log, const char* text, double a, double b)
{
    // The text needs four conversions in the order %d, %07u, %d, %07u, because each double is
    // passed as two integers.
    DebugHistoryLog(&log, text, DoubleIntegerPart(a), DoubleFractionE7(a), DoubleIntegerPart(b), DoubleFractionE7(b));
}

std::uint32_t RecordedTrackAddPoint(SpatialPart* part, double x, double y, std::uint32_t rollCosineBits)
{
    IPoint* point = nullptr;
    const std::uint32_t status = part != nullptr ? part->AddPoint(point) : std::uint32_t(SC_FAIL);
    // Success without a point counts as a failure too, so 0 is returned only after a point has
    // been filled in.
    if (status != 0 || point == nullptr)
        return status != 0 ? status : std::uint32_t(SC_FAIL);
    point->SetXY(x, y);
    point->SetValue(std::bit_cast<std::int32_t>(rollCosineBits));
    return 0;
}

bool RecordedTrackBufferPoint(PointBufferClass& buffer, std::uint32_t pointCount, DebugHistory& log, double x,
                              double y, float rollCosine)
{
    // The float's bits are kept, not its value as an integer: converting 0.98 to an integer would
    // leave 0.
    if (!buffer.Push(x, y, std::bit_cast<std::uint32_t>(rollCosine))) {
        DebugHistoryLog(&log, "AppendPoint %04u FAIL BUFFER - size %u", pointCount, buffer.GetSize());
        return false;
    }
    DebugHistoryLog(&log, "AppendPoint BUFFERED %04u, %d.%07u, %d.%07u", pointCount, DoubleIntegerPart(x),
                    DoubleFractionE7(x), DoubleIntegerPart(y), DoubleFractionE7(y));
    return true;
}

bool RecordedTrackFlush(PointBufferClass& buffer, SpatialPart* part, std::uint32_t pointCount, DebugHistory& log)
{
    while (!buffer.IsEmpty()) {
        // Tested inside the loop, so an empty buffer counts as flushed even without a part.
        if (part == nullptr) {
            DebugHistoryLog(&log, "Flush buffered %04u FAIL %d", pointCount, int(SC_FAIL));
            return false;
        }
        double x = 0.0, y = 0.0;
        std::uint32_t bits = 0;
        buffer.ExtractFront(x, y, bits);
        DebugHistoryLog(&log, "Flush buffered %04u - buffer size, %d.%07u, %d.%07u, %u", pointCount,
                        DoubleIntegerPart(x), DoubleFractionE7(x), DoubleIntegerPart(y), DoubleFractionE7(y),
                        buffer.GetSize());
        const std::uint32_t status = RecordedTrackAddPoint(part, x, y, bits);
        if (status != 0) {
            DebugHistoryLog(&log, "Flush buffered %04u FAIL %d", pointCount, int(status));
            return false;
        }
    }
    return true;
}

bool RecordedTrackWaitForSave(ISpatialLayer& layer, DebugHistory& log, const char* waitingText)
{
    std::uint32_t waited = 0;
    // The waited time adds up the requested sleeps and is not measured: the limit is reached after
    // 10000 / 50 = 200 steps. A layer that is free at once returns true without a look for the
    // task.
    while (!layer.GetLayerAvailable()) {
        if (SaveTaskGone() || waited >= kSaveWaitLimitMs) {
            // The layer stays unavailable for good: take it back, and keep
            // its points unsaved for the next save.
            DebugHistoryLog(&log, "Background save did not end after %u ms - layer taken back", waited);
            // The failed status is set before the layer is released, so that the layer does not
            // show as available with its old status.
            layer.SetLastSaveStatus(SC_FAIL);
            layer.SetLayerAvailable(true);
            return false;
        }
        DebugHistoryLog(&log, waitingText, kWaitStepMs);
        TimeBaseSleep(kWaitStepMs);
        waited += kWaitStepMs;
    }
    return true;
}

void RecordedTrackSetAsideDamagedFiles(const LayerMoniker& moniker, DebugHistory& log)
{
    // Names that could leave their medium are never touched.
    if (!LayerFileCodec::Accepts(moniker))
        return;
    for (const char* extension : {".fdShape", ".fdData"}) {
        const std::string path = moniker.GetPath(extension);
        if (FSGetFileSize(path.c_str()) <= 0)
            continue;
        const std::string kept = FSSetAsideDamagedFile(path.c_str());
        // A file that cannot be renamed is only logged; the loop still goes on to the other
        // extension.
        if (kept.empty()) {
            DebugHistoryLog(&log, "LibrarySetup ERROR - unreadable layer file (%s) could not be set aside", extension);
            DebugPrintf("Recorded track storage: ERROR - could not set aside the unreadable %s\n", path.c_str());
        } else {
            DebugHistoryLog(&log, "LibrarySetup unreadable layer file (%s) kept under a .bad- name", extension);
            // Only the file name is printed. Without a backslash find_last_of gives npos, and npos
            // + 1 wraps to 0, which keeps the whole string.
            DebugPrintf("Recorded track storage: %s could not be read; kept as %s\n", path.c_str(),
                        kept.substr(kept.find_last_of('\\') + 1).c_str());
        }
    }
}
