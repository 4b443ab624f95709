#include "Startup/AppLaunchers.hpp"

#include <atomic>

#include "FileSystem/SettingsFile.hpp"
#include "MappingUtilities/MapCoordinates.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "SpatialLibrary/SpatialLibraryManager.hpp"
#include "Startup/Starters.hpp"

namespace {
std::atomic<bool> g_appsEnabled{true};

using StartFunction = std::uint32_t (*)();

// In start order; the user interface task is always last.
constexpr StartFunction kApplicationTasks[] = {
    &BDCFlashWriterTaskStart, &BRTaskStart,           &BDCSetupTaskStart,        &RecordingSourceTaskStart,
    &DisplayServicesTaskStart, &CSDRTaskStart,        &SpatialCatalogTaskStart,  &SpatialLibraryTaskStart,
    &PrintTaskStart,           &AppsPortControlTaskStart, &TaskDataTaskStart,    &UITaskStart,
};

constexpr StartFunction kDocumentationTasks[] = {
    &FDSRTaskStart, &ISODocTaskStart, &ImplementInterfacesTaskStart, &BSCTaskStart, &MapLoggingTaskStart, &MBCTaskStart,
};

// The guidance pages' queue "GdUILogicQ" is served by the user interface task.
constexpr StartFunction kGuidanceTasks[] = {
    &NetworkAccessTaskStart,  &DataRulesTaskStart,     &TrackAndErrorTaskStart,
    &MappingSupportTaskStart, &TurnPredictorTaskStart, &TrackingTonesTaskStart,
};

template <typename Table>
void StartAll(const Table& table)
{
    for (StartFunction start : table)
        start();
}

}  // namespace

int StartApplicationTasks()
{
    std::uint32_t enabled = 1;
    {
        ScopedSettingsFile settings(SDOpenSharedData(1, 1, "StartUp", "ComponentSettings.sdm", 0, 0));
        if (settings && SDGetValue(settings.Get(), "QXAApps", "Enabled", SD_TYPE_UNSIGNED, &enabled, sizeof enabled) != 0)
            g_appsEnabled = enabled != 0;
    }
    if (!g_appsEnabled) {
        DebugPrintf("Cormira Apps DISABLED in sdm file.\n");
        return 0;
    }
    if (TaskDBLoadTaskParams(TASKDB_GROUP_APPLICATION, TaskDBApplicationTasks) != SC_SUCCESS) {
        DebugPrintf("\n\nERROR: Couldn't load QXA Apps task parameters.\n\n");
        return 0;
    }
    // The map coordinate context comes first: every converter of the tasks
    // below shares its lock.
    MapCoordinatorLockCreate(0);
    // Every application task may make spatial points from its first message.
    SpatialLibraryManager::Create();
    StartAll(kApplicationTasks);
    return 0;
}

int StartDocumentationTasks()
{
    if (g_appsEnabled)
        StartAll(kDocumentationTasks);
    return 0;
}

int StartGuidanceTasks()
{
    if (g_appsEnabled)
        StartAll(kGuidanceTasks);
    return 0;
}

void StopApplicationServices() { SpatialLibraryManager::Destroy(); }

bool AppsEnabled() { return g_appsEnabled; }

void AppLaunchersReset() { g_appsEnabled = true; }
