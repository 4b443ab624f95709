#include "Startup/Starters.hpp"

#include "AppsPortControlUI/AppsPortControlTask.hpp"
#include "BDC/BDCFlashWriterTask.hpp"
#include "BDC/BDCMain.hpp"
#include "BoomSectionControl/BSCTask.hpp"
#include "BoundaryRecording/BR_BLTask.hpp"
#include "DisplayServices/DisplayServicesTask.hpp"
#include "FDSR/FDSRTask.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "GDRBusinessLogic/GDRBusinessLogicTask.hpp"
#include "OSWrapper/DebugPrint.hpp"

#include "IPC/SyncComponent.hpp"
#include "ISODocumentation/ISODocTask.hpp"
#include "ISOTaskData/ISOTaskDataTask.hpp"
#include "ImplementInterfaces/ImplementInterfacesTask.hpp"
#include "MapLogging/MapLoggingTask.hpp"
#include "MapBasedControl/MBCTask.hpp"
#include "MappingSupport/GuidanceMappingSupport.hpp"
#include "NetworkAccess/NetworkAccessTask.hpp"
#include "PerformanceData/PerformanceData.hpp"
#include "Printer/PrintTask.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "RS232PortControl/SerialPortControlTask.hpp"
#include "RecordingSource/RecordingSourceTask.hpp"
#include "SpatialCatalog/SpatialCatalogTask.hpp"
#include "SpatialLibrary/SpatialLibraryTask.hpp"
#include "TrackAndError/TrackAndErrorTask.hpp"
#include "TrackingTones/TrackingTones.hpp"
#include "TurnPredictor/TurnPredictorTask.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "CSDR/CSDRBusinessTask.hpp"
#include "CormiraKX3UIApp/CormiraKX3UIAppTask.hpp"
#include "Startup/MessageCenterCompanions.hpp"
#include "OBDTool/COBDToolApp.hpp"
#include "PlatformVI/CToolTask.hpp"
#include "PlatformVI/PlatformVIApp.hpp"
#include "Startup/NetworkInfoInstall.hpp"
#include "Startup/UIMessageTrace.hpp"
#include "PlatformVT/VT.hpp"
#include "VIAPI/VIAPIContext.hpp"
#include "VI/CKXD4EmulatorApp.hpp"

std::uint32_t BDCFlashWriterTaskStart() { return BDCFlashWriterInit(); }
std::uint32_t BDCSetupTaskStart() { return BDCSetupInit(); }
std::uint32_t BRTaskStart() { return BR_BLTaskSpawn(); }
std::uint32_t RecordingSourceTaskStart() { return RecordingSourceTaskSpawn(); }
std::uint32_t DisplayServicesTaskStart() { return StartDisplayServicesTask(); }
std::uint32_t CSDRTaskStart() { return CSDRBusinessTaskSpawn(); }
std::uint32_t SpatialCatalogTaskStart() { return StartSpatialCatalogTask(); }
std::uint32_t PrintTaskStart() { return PrintTaskSpawn(); }
std::uint32_t TaskDataTaskStart() { return ISOTaskDataTaskStart(); }
// The user interface task traces each message it takes in the history
// "UIKX3Task messages", which the start-up checks read.
std::uint32_t UITaskStart()
{
    CormiraKX3UIAppSetMessageTrace(&UITraceGuidanceMessage);
    return SpawnCormiraKX3UIAppTask() != nullptr ? SC_SUCCESS : SC_FAIL;
}
std::uint32_t FDSRTaskStart() { return FDSRTaskSpawn(); }
std::uint32_t ISODocTaskStart() { return ISODocTaskSpawn(); }
std::uint32_t ImplementInterfacesTaskStart() { return StartImplementInterfacesTask(); }
std::uint32_t BSCTaskStart() { return BSCTaskSpawn(); }
std::uint32_t MapLoggingTaskStart() { return MapLoggingTaskSpawn(); }
std::uint32_t MBCTaskStart() { return MBCTaskSpawn(); }
std::uint32_t NetworkAccessTaskStart() { return SpawnNetworkAccessTask(); }
std::uint32_t DataRulesTaskStart() { return StartGuidanceBusinessLogicTask(); }
std::uint32_t TrackAndErrorTaskStart() { return SpawnTrackAndErrorTask(); }
std::uint32_t MappingSupportTaskStart() { return GuidanceMappingSupportSpawn(); }
std::uint32_t TurnPredictorTaskStart() { return StartTurnPredictorTask(); }
std::uint32_t TrackingTonesTaskStart() { return StartTrackingTonesTask(); }
std::uint32_t PerformanceDataStart()
{
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_PERF_DATA), CompMaskHigh(COMP_PERF_DATA), SYNC_FLAG_ENABLED);
    TaskDBSpawnTask(TASKDB_GROUP_PLATFORM, PerformanceData::kTaskId, TASKDB_NO_INDEX, &PerformanceDataTaskEntry, 1,
                    nullptr);
    return SC_SUCCESS;
}
std::uint32_t MessageCenterStart()
{
    // The OBD tool is the message center's tool 1.
    CToolTaskSetCommandEntry(TOOL_ID_OBD, &OBDToolCommand);
    CToolTaskSetEndWait(TOOL_ID_OBD, &OBDToolWaitForEnd);
    NetworkInfoInstall();
    MessageCenterCompanionsInstall();
    return PlatformVIStart();
}
std::uint32_t KXD4EmulatorStart() { return KXD4EmulatorStartHook(); }

// The engine's stop ends every client built on it.
void VIQuitAll()
{
    KXD4EmulatorQuit();
    VIAPI_StopAll();
}

void VTQuit() { VTStop(); }

std::uint32_t SpatialLibraryTaskStart()
{
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_SPATIAL_LIBRARY_TASK), CompMaskHigh(COMP_SPATIAL_LIBRARY_TASK),
                               SYNC_FLAG_ENABLED);
    return TaskDBSpawnTask(TASKDB_GROUP_APPLICATION, 4700, TASKDB_NO_INDEX, &SpatialLibraryTaskMain, 1, nullptr) !=
                   nullptr
               ? SC_SUCCESS
               : SC_FAIL;
}

std::uint32_t AppsPortControlTaskStart()
{
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_APPS_PORT_CONTROL_UI_TASK), CompMaskHigh(COMP_APPS_PORT_CONTROL_UI_TASK),
                               SYNC_FLAG_ENABLED);
    return TaskDBSpawnTask(TASKDB_GROUP_APPLICATION, 3900, TASKDB_NO_INDEX, &AppsPortControlTaskMain, 1, nullptr) != nullptr
               ? SC_SUCCESS
               : SC_FAIL;
}

std::uint32_t SerialPortControlStart() { return SerialPortControlSpawn() != nullptr ? SC_SUCCESS : SC_FAIL; }
