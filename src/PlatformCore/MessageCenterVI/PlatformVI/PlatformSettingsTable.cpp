#include "PlatformVI/PlatformSettingsTable.hpp"

#include <iterator>

#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsDefaults.hpp"
#include "FileSystem/SettingsFile.hpp"

namespace {

using In = PlatformSettingInput;
using Map = PlatformSettingMap;
using File = PlatformSettingFile;
namespace absent = settings_default;

constexpr PlatformSetting kSettings[] = {
    {1122, In::List, File::Component, "BasicPerfMon", "BPMEnabled", Map::ThreeWay, absent::kBasicPerfMonEnabled},
    {1132, In::List, File::Component, "KXD4Emulator", "Enabled", Map::ThreeWay, absent::kEmulatorEnabled},
    {1133, In::List, File::Component, "QXAApps", "Enabled", Map::EnabledFirst, absent::kApplicationsEnabled},
    {1134, In::List, File::VTData, "LayoutManager", "Enabled", Map::EnabledFirst, absent::kLayoutManagerEnabled},
    {1143, In::List, File::VTData, "VTAuxControls", "Enabled", Map::EnabledFirst},
    {1146, In::List, File::VTData, "VTUserSettings", "ISOCertificationLogoEnabled", Map::EnabledFirst},
    {1400, In::List, File::Component, "ControllerReprog", "Enabled", Map::EnabledFirst,
     absent::kControllerReprogEnabled},
    {1181, In::List, File::Global, "WindView", "Enabled", Map::EnabledFirst},
    {1189, In::Number, File::Global, "WindView", "WindViewBufSize", Map::Plain},
    {1188, In::Boolean, File::Global, "WindView", "WindViewStopOnHealthWarn", Map::Plain},
    {1220, In::Boolean, File::Global, "WindView", "WindViewTaskEvents", Map::Plain},
    {1221, In::Boolean, File::Global, "WindView", "WindViewSemaphoreEvents", Map::Plain},
    {1222, In::Boolean, File::Global, "WindView", "WindViewMessageQueueEvents", Map::Plain},
    {1223, In::Boolean, File::Global, "WindView", "WindViewWatchdogEvents", Map::Plain},
    {1224, In::Boolean, File::Global, "WindView", "WindViewMemoryEvents", Map::Plain},
    {kPlatformCanLogSwitch, In::Boolean, File::Global, "CanLog", "CANLogOn", Map::Plain},
    {kPlatformSteeringDiagnosticsSwitch, In::Boolean, File::None, nullptr, nullptr, Map::Plain},
};

struct Location {
    std::int32_t kind;
    const char* folder;
    const char* file;
};

Location Where(File file)
{
    switch (file) {
    case File::Component: return {FS_PATH_PERSISTENT, "StartUp", "ComponentSettings.sdm"};
    case File::VTData: return {FS_PATH_VERSIONED, "PlatformVT", "VTData.sdm"};
    case File::Global: return {FS_PATH_VERSIONED, "KX3Applications", "GlobalSettings.sdm"};
    case File::None: break;
    }
    return {FS_PATH_VERSIONED, nullptr, nullptr};
}

}  // namespace

const PlatformSetting* PlatformSettings(std::size_t& count)
{
    count = std::size(kSettings);
    return kSettings;
}

const PlatformSetting* PlatformSettingFind(std::uint16_t objectId)
{
    for (const PlatformSetting& setting : kSettings)
        if (setting.objectId == objectId)
            return &setting;
    return nullptr;
}

std::uint32_t PlatformSettingShown(PlatformSettingMap map, std::uint32_t value)
{
    switch (map) {
    case Map::ThreeWay: return value == 0 ? 2 : value == 1 ? 1 : 0;
    case Map::EnabledFirst: return value == 0 ? 1 : 0;
    case Map::Plain: break;
    }
    return value;
}

std::uint32_t PlatformSettingRead(const PlatformSetting& setting)
{
    const Location at = Where(setting.file);
    if (at.file == nullptr)
        return 0;
    std::uint32_t value = 0;
    ScopedSettingsFile file(SDOpenSharedData(FS_MEDIUM_SYS_FLASH, at.kind, at.folder, at.file, 0, 0));
    if (!file || SDGetValue(file.Get(), setting.section, setting.key, SD_TYPE_UNSIGNED, &value, sizeof value) == 0)
        return setting.absent;
    return value;
}

bool PlatformSettingWrite(const PlatformSetting& setting, std::uint32_t stored)
{
    const Location at = Where(setting.file);
    if (at.file == nullptr)
        return false;
    ScopedSettingsFile file(SDOpenSharedData(FS_MEDIUM_SYS_FLASH, at.kind, at.folder, at.file, 1, 0));
    return file && SDSetValue(file.Get(), setting.section, setting.key, SD_TYPE_UNSIGNED, &stored, sizeof stored) != 0;
}
