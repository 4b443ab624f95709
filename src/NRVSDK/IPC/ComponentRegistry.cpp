#include "IPC/ComponentRegistry.hpp"

#include <cstring>
#include <mutex>

#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/StatusCodes.hpp"

namespace {

// The terminal's start-up registers its components on its own task while the
// system manager's cold boot may already read the registry; a record is copied
// in and out whole under the lock.
std::mutex g_lock;
CompRegInfo g_registry[COMPONENT_ID_MAX + 1];

const char* const kTypeNames[COMPONENT_TYPE_COUNT] = {
    "(Unknown)",      "Boot Block",        "Boot Block Customer Configuration Data",
    "Operating System", "WinCE MiniOS",    "CAN Firmware",
    "Software Assembly", "Application",    "End of Line Data",
    "Configuration Data",
};

bool ValidId(std::uint32_t id) { return id >= 1 && id <= COMPONENT_ID_MAX; }

}  // namespace

const char* CompRegTypeName(std::uint32_t componentType)
{
    return componentType < COMPONENT_TYPE_COUNT ? kTypeNames[componentType] : "---";
}

std::uint32_t CompRegAddComponentInfo(const CompRegInfo* info)
{
    if (info == nullptr) {
        DebugPrintf("ComponentRegistry: DESIGN ERROR - invalid pCompRegInfo in CompRegAddComponentInfo\n");
        return SC_PARAMETER_ERROR;
    }
    if (!ValidId(info->ComponentId)) {
        DebugPrintf("ComponentRegistry: DESIGN ERROR - invalid enumComponentID in CompRegAddComponentInfo\n");
        return SC_PARAMETER_ERROR;
    }
    if (!ValidId(info->ParentComponentId)) {
        DebugPrintf("ComponentRegistry: DESIGN ERROR - invalid enumParentComponentID in CompRegAddComponentInfo\n");
        return SC_PARAMETER_ERROR;
    }
    if (info->ComponentType >= COMPONENT_TYPE_COUNT) {
        DebugPrintf("ComponentRegistry: DESIGN ERROR - invalid enumComponentType in CompRegAddComponentInfo\n");
        return SC_PARAMETER_ERROR;
    }
    std::lock_guard<std::mutex> guard(g_lock);
    std::memcpy(&g_registry[info->ComponentId], info, sizeof(CompRegInfo));
    return SC_SUCCESS;
}

std::uint32_t CompRegGetComponentInfo(std::uint32_t componentId, CompRegInfo* info)
{
    if (!ValidId(componentId)) {
        DebugPrintf("ComponentRegistry: DESIGN ERROR - invalid nComponentID in CompRegGetComponentInfo\n");
        return SC_PARAMETER_ERROR;
    }
    if (info == nullptr) {
        DebugPrintf("ComponentRegistry: DESIGN ERROR - invalid pCompRegInfo in CompRegGetComponentInfo\n");
        return SC_PARAMETER_ERROR;
    }
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (g_registry[componentId].ComponentId != COMPONENT_ID_NONE) {
            std::memcpy(info, &g_registry[componentId], sizeof(CompRegInfo));
            return SC_SUCCESS;
        }
    }
    DebugPrintf("ComponentRegistry: DESIGN ERROR - component %d hasn't registered yet\n", int(componentId));
    return SC_OBJECT_NOT_FOUND;
}

bool CompRegIsRegistered(std::uint32_t componentId)
{
    if (!ValidId(componentId))
        return false;
    std::lock_guard<std::mutex> guard(g_lock);
    return g_registry[componentId].ComponentId != COMPONENT_ID_NONE;
}

void CompRegShow()
{
    CompRegInfo registry[COMPONENT_ID_MAX + 1];
    {
        std::lock_guard<std::mutex> guard(g_lock);
        std::memcpy(registry, g_registry, sizeof(registry));
    }
    DebugPrintf("\n**** NRV Component Registry: ****\n");
    for (std::uint32_t id = 1; id <= COMPONENT_ID_MAX; ++id) {
        const CompRegInfo& r = registry[id];
        if (r.ComponentId == COMPONENT_ID_NONE)
            continue;
        // The texts are stored terminated, but a record copied in whole may
        // fill its field; print at most the field.
        DebugPrintf("  ID: %02d, ParentID: %02d, Type: %s\n", int(r.ComponentId), int(r.ParentComponentId),
                    CompRegTypeName(r.ComponentType));
        DebugPrintf("    PartNumber: %.*s, Version: %02d.%02d\n", int(sizeof(r.PartNumber)), r.PartNumber,
                    int(r.VersionMajor), int(r.VersionMinor));
        DebugPrintf("    Build Date/Time: %.*s %.*s\n", int(sizeof(r.BuildDate)), r.BuildDate,
                    int(sizeof(r.BuildTime)), r.BuildTime);
    }
}

void CompRegClear()
{
    std::lock_guard<std::mutex> guard(g_lock);
    std::memset(g_registry, 0, sizeof(g_registry));
}
