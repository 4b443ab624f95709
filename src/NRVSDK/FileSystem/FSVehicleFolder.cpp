#include "FileSystem/FSVehicleFolder.hpp"

#include <cstring>
#include <string>

#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "OSWrapper/DebugPrint.hpp"

namespace {

bool ReadVehicleValue(SettingsFile* file, const char* key, char (&value)[32])
{
    std::uint32_t n = SDGetValue(file, "Vehicle", key, SD_TYPE_STRING, value, sizeof value);
    return n > 1;
}

}  // namespace

bool FSInitialize(bool vehicle)
{
    if (!FSBeginInitialization())
        return false;
    if (!vehicle) {
        DebugPrintf("*** Target File System not fully initialized ***\n");
        return false;
    }
    ScopedSettingsFile info(SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_PERSISTENT, "PlatformVT",
                                             "VehicleInfo.sdm", 0, 1));
    if (!info)
        return false;
    char system[32] = "";
    char guid[32] = "";
    if (!ReadVehicleValue(info.Get(), "VehicleSystem", system) || !ReadVehicleValue(info.Get(), "GUID", guid))
        return false;
    // The two values become folder names under the persistent store; a value
    // that is not a plain name would point anywhere on the medium or beyond.
    if (!FSCheckPathPart(system, "VehicleSystem") || !FSCheckPathPart(guid, "GUID"))
        return false;
    FSSetVehiclePath(system, guid);
    return true;
}

bool FSSetVehicleFolder(const char* vehicleSystem, std::size_t systemLength, const char* guid,
                        std::size_t guidLength)
{
    if (FSHasVehiclePath() || vehicleSystem == nullptr || guid == nullptr)
        return false;
    std::string system(vehicleSystem, strnlen(vehicleSystem, systemLength));
    std::string id(guid, strnlen(guid, guidLength));
    if (system.size() > 31 || id.size() > 31) {
        DebugPrintf("FileSystem: ERROR - FSSetVehicleFolder: VehicleSystem or GUID longer than 31 characters\n");
        return false;
    }
    if (!FSCheckPathPart(system.c_str(), "VehicleSystem") || !FSCheckPathPart(id.c_str(), "GUID"))
        return false;
    FSSetVehiclePath(system.c_str(), id.c_str());

    // Without the file the folder would be forgotten at the next start, so a
    // missing VehicleInfo.sdm is created.
    SettingsFile* file =
        SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_PERSISTENT, "PlatformVT", "VehicleInfo.sdm", 1, 0);
    if (file == nullptr)
        file = SDCreateSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_PERSISTENT, "PlatformVT", "VehicleInfo.sdm", 0);
    ScopedSettingsFile info(file);
    if (!info)
        return false;
    bool stored = SDSetValue(info.Get(), "Vehicle", "VehicleSystem", SD_TYPE_STRING, system.c_str(),
                             static_cast<std::uint32_t>(system.size() + 1)) > 0;
    stored = SDSetValue(info.Get(), "Vehicle", "GUID", SD_TYPE_STRING, id.c_str(),
                        static_cast<std::uint32_t>(id.size() + 1)) > 0 &&
             stored;
    return stored;
}

