#include "CurvedTrack/RecordedTrackStorage.hpp"

#include <string>

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "FileSystem/FSFiles.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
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

bool SaveTaskGone() { return MsgQFindByName(IPCGetObjectName(kSpatialLibraryQueue)) == 0; }

}  // namespace

VariableNumber RecordedTrackNumber(std::uint32_t representation, const char* unit, double value)
{
    VariableNumber number;
    if (number.SetValueWithUnitId(representation, unit, value) != SC_SUCCESS)
        number.Reset();
    return number;
}

bool RecordedTrackValue(VariableNumber number, const char* unit, double& out)
{
    if (!number.IsValid() || number.SetTargetUnitOfMeasureById(unit) != SC_SUCCESS)
        return false;
    out = number.GetValue();
    return true;
}

void RecordedTrackLogPair(DebugHistory& log, const char* text, double a, double b)
{
    DebugHistoryLog(&log, text, DoubleIntegerPart(a), DoubleFractionE7(a), DoubleIntegerPart(b), DoubleFractionE7(b));
}

bool RecordedTrackWaitForSave(ISpatialLayer& layer, DebugHistory& log, const char* waitingText)
{
    std::uint32_t waited = 0;
    while (!layer.GetLayerAvailable()) {
        if (SaveTaskGone() || waited >= kSaveWaitLimitMs) {
            // The layer stays unavailable for good: take it back, and keep
            // its points unsaved for the next save.
            DebugHistoryLog(&log, "Background save did not end after %u ms - layer taken back", waited);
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
        if (kept.empty()) {
            DebugHistoryLog(&log, "LibrarySetup ERROR - unreadable layer file (%s) could not be set aside", extension);
            DebugPrintf("Recorded track storage: ERROR - could not set aside the unreadable %s\n", path.c_str());
        } else {
            DebugHistoryLog(&log, "LibrarySetup unreadable layer file (%s) kept under a .bad- name", extension);
            DebugPrintf("Recorded track storage: %s could not be read; kept as %s\n", path.c_str(),
                        kept.substr(kept.find_last_of('\\') + 1).c_str());
        }
    }
}
