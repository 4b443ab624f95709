#include "VI/CKXD4EAppSettings.hpp"

#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsDefaults.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "OSWrapper/DebugPrint.hpp"

// The platform settings page shows an absent key as this same mode.
static_assert(CKXD4EAppSettings::kDetect == settings_default::kEmulatorEnabled);

void CKXD4EAppSettings::Load()
{
    ScopedSettingsFile file(SDOpenSharedData(1, FS_PATH_PERSISTENT, "StartUp", "ComponentSettings.sdm", 0, 0));
    if (file) {
        std::uint32_t enabled = kDetect;
        if (SDGetValue(file.Get(), "KXD4Emulator", "Enabled", SD_TYPE_UNSIGNED, &enabled, sizeof enabled) == 0 ||
            enabled >= 3)
            enabled = kDetect;
        enabledMode = static_cast<std::uint8_t>(enabled);
        std::uint32_t soundValue = 1;
        if (SDGetValue(file.Get(), "Sound", "Enabled", SD_TYPE_UNSIGNED, &soundValue, sizeof soundValue) == 0)
            soundValue = 1;
        sound = soundValue == 1;
    } else {
        DebugPrintf("KXD4E: Could not open startup settings file, using defaults.\n");
    }
    canChannel = NetworkSettingsGetCanNode(NS_KXD4_EMULATOR);
    preferredAddress = NetworkSettingsGetPreferredAddress(NS_KXD4_EMULATOR);
}
