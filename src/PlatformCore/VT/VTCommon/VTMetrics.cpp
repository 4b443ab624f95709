#include "VTCommon/VTMetrics.hpp"

#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "IPC/RuntimeRegistry.hpp"
#include "MfgInfo/MfgInfo.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemState/SystemState.hpp"
#include "VTCommon/VTMakerCodes.hpp"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

constexpr const char* kFolder = "PlatformVT";
constexpr const char* kPlatformFile = "PlatformVT.sdm";
constexpr const char* kDataFile = "VTData.sdm";
constexpr const char* kSoundsFile = "Sounds.sdm";
constexpr const char* kGlobalFolder = "KX3Applications";
constexpr const char* kGlobalFile = "GlobalSettings.sdm";
constexpr const char* kSection = "VTMetrics";

// --- PlatformVT.sdm ---

// In the order the keys are read at start: the unit system before the unit
// formats so that stored formats override its presets.
enum PKey : int {
    SystemUnitFormat,
    DecimalFormat,
    TimeFormat,
    DateFormat,
    DateSeparatorFormat,
    DistanceUnitFormat,
    AreaUnitFormat,
    VolumeUnitFormat,
    MassUnitFormat,
    PressureUnitFormat,
    TemperatureUnitFormat,
    ForceUnitFormat,
    Volume,
    VolumeMute,
    DayBrightness,
    NightBrightness,
    DayNetworkBrightnessBalance,
    NightNetworkBrightnessBalance,
    SyncBrightness,
    GPSEnabled,
    DaylightSavingsTime,
    GPSHourOffset,
    GPSMinuteOffset,
    UIMAcceptGlobalMessages,
    UIMBus,
    UIMSelfConfigurable,
    UIMIndustryGroup,
    UIMVehicleSystemInstance,
    UIMVehicleSystem,
    UIMFunction,
    UIMFunctionInstance,
    UIMEcuInstance,
    UIMManufacturerCode,
    UIMIdentityNumber,
    ConfigurableVehBusFuncInst,
    PKeyCount
};

struct PlatformKey {
    const char* name;
    std::uint32_t width;  // bytes in the file
    std::int32_t low, high;
    std::int32_t fallback;
};

constexpr PlatformKey kPlatformKeys[PKeyCount] = {
    {"SystemUnitFormat", 4, 0, 3, 2},
    {"DecimalFormat", 4, 0, 1, 1},
    {"TimeFormat", 4, 0, 1, 1},
    {"DateFormat", 4, 0, 5, 3},
    {"DateSeparatorFormat", 4, 0, 1, 0},
    {"DistanceUnitFormat", 4, 0, 1, 1},
    {"AreaUnitFormat", 4, 0, 1, 1},
    {"VolumeUnitFormat", 4, 0, 2, 2},
    {"MassUnitFormat", 4, 0, 2, 2},
    {"PressureUnitFormat", 4, 0, 1, 1},
    {"TemperatureUnitFormat", 4, 0, 1, 1},
    {"ForceUnitFormat", 4, 0, 1, 1},
    {"Volume", 4, 0, 100, 50},
    {"VolumeMute", 1, 0, 1, 0},
    {"DayBrightness", 1, 0, 100, 50},
    {"NightBrightness", 1, 0, 100, 25},
    {"DayNetworkBrightnessBalance", 1, 0, 100, 100},
    {"NightNetworkBrightnessBalance", 1, 0, 100, 66},
    {"SyncBrightness", 1, 0, 1, 0},
    {"GPSEnabled", 1, 0, 1, 0},
    {"DaylightSavingsTime", 1, 0, 1, 0},
    {"GPSHourOffset", 1, -14, 14, 0},
    {"GPSMinuteOffset", 1, -45, 45, 0},
    {"UIMAcceptGlobalMessages", 1, 0, 1, 1},
    {"UIMBus", 1, 0, 255, 3},  // only 0, 1, 2 and 255, see Accepts
    {"UIMSelfConfigurable", 1, 0, 1, 1},
    {"UIMIndustryGroup", 1, 0, 7, 0},
    {"UIMVehicleSystemInstance", 1, 0, 15, 0},
    {"UIMVehicleSystem", 1, 0, 127, 0},
    {"UIMFunction", 1, 0, 255, 131},
    {"UIMFunctionInstance", 1, 0, 31, 0},
    {"UIMEcuInstance", 1, 0, 7, 0},
    {"UIMManufacturerCode", 2, 0, 2047, static_cast<std::int32_t>(kVTMakerManufacturerCodes[0])},
    {"UIMIdentityNumber", 4, 0, 0x1FFFFF, 0},
    {"ConfigurableVehBusFuncInst", 1, 0, 1, 1},
};

std::atomic<std::int32_t> g_platform[PKeyCount];

// Two letters packed into one word so readers never see half a change.
std::atomic<std::uint16_t> g_country{0};
std::atomic<std::uint16_t> g_language{0};
std::atomic<VTMetricsCodeCheck> g_countryCheck{nullptr};
std::atomic<VTMetricsCodeCheck> g_languageCheck{nullptr};

std::uint16_t Pack(const char* code) { return static_cast<std::uint16_t>(std::uint8_t(code[0]) | (std::uint8_t(code[1]) << 8)); }
std::string Unpack(std::uint16_t packed)
{
    return std::string{static_cast<char>(packed & 0xFF), static_cast<char>(packed >> 8)};
}

// --- VTData.sdm, Sounds.sdm, GlobalSettings.sdm (read at start) ---

enum FKey : int {
    FontStyleMask,
    FontTypeMask,
    SmallFontSizeMask,
    LargeFontSizeMask,
    BezelWidth,
    SupportedMaxLineWidth,
    SupportedLineArt,
    SupportedFillPattern,
    SupportedShapePattern,
    SupportedFillPolygon,
    DetectVITimeout,
    StoreVersionOnCF,
    PoolTimeOut,
    DumpFastUIMMessages,
    VTMsgsMode,
    LegalMask,
    SleepTimeout,
    MaxWarmBootsAllowed,
    CanBypassEnabled,
    EnterClickRepetitions,
    EnterClickFrequency,
    EnterClickOnTimeMs,
    EnterClickOffTimeMs,
    EnterClickVolume,
    WindViewEnabled,
    WindViewBufSize,
    WindViewStopOnHealthWarn,
    WindViewTaskEvents,
    WindViewSemaphoreEvents,
    WindViewMessageQueueEvents,
    WindViewWatchdogEvents,
    WindViewMemoryEvents,
    CANLogOn,
    FKeyCount
};

enum FileId { DataFile, SoundsFile, GlobalFile };

struct FileKey {
    FileId file;
    const char* section;
    const char* name;
    std::int32_t type;     // SD_TYPE_UNSIGNED or SD_TYPE_BINARY
    std::uint32_t width;   // bytes
    std::uint32_t low, high;
    std::uint32_t fallback;
};

constexpr std::uint32_t kAny = 0xFFFFFFFF;

constexpr FileKey kFileKeys[FKeyCount] = {
    {DataFile, kSection, "FontStyleMask", SD_TYPE_BINARY, 1, 0, kAny, 0x7F},
    {DataFile, kSection, "FontTypeMask", SD_TYPE_BINARY, 1, 0, kAny, 0},
    {DataFile, kSection, "SmallFontSizeMask", SD_TYPE_BINARY, 1, 0, kAny, 0x7F},
    {DataFile, kSection, "LargeFontSizeMask", SD_TYPE_BINARY, 1, 0, kAny, 0x7F},
    {DataFile, kSection, "BezelWidth", SD_TYPE_UNSIGNED, 2, 1, 80, 4},
    {DataFile, kSection, "SupportedMaxLineWidth", SD_TYPE_UNSIGNED, 1, 1, 255, 255},
    {DataFile, kSection, "SupportedLineArt", SD_TYPE_UNSIGNED, 1, 0, kAny, 1},
    {DataFile, kSection, "SupportedFillPattern", SD_TYPE_UNSIGNED, 1, 0, kAny, 1},
    {DataFile, kSection, "SupportedShapePattern", SD_TYPE_UNSIGNED, 1, 0, kAny, 1},
    {DataFile, kSection, "SupportedFillPolygon", SD_TYPE_UNSIGNED, 1, 0, kAny, 1},
    {DataFile, kSection, "DetectVITimeout", SD_TYPE_UNSIGNED, 1, 0, 1, 1},
    {DataFile, kSection, "StoreVersionOnCF", SD_TYPE_UNSIGNED, 1, 0, 1, 1},
    {DataFile, kSection, "PoolTimeOut", SD_TYPE_UNSIGNED, 4, 0, kAny, 3000},
    {DataFile, kSection, "DumpFastUIMMessages", SD_TYPE_UNSIGNED, 1, 0, kAny, 1},
    {DataFile, kSection, "VTMsgsMode", SD_TYPE_UNSIGNED, 4, 0, kAny, 0},
    {DataFile, kSection, "LegalMask", SD_TYPE_UNSIGNED, 4, 0, kAny, 1},
    {DataFile, kSection, "SleepTimeout", SD_TYPE_UNSIGNED, 4, 0, kAny, 360},
    {DataFile, kSection, "MaxWarmBootsAllowed", SD_TYPE_UNSIGNED, 4, 0, kAny, 0},
    {DataFile, "CanBypass", "Enabled", SD_TYPE_UNSIGNED, 1, 0, kAny, 1},
    {SoundsFile, "EnterClickTone", "EnterClickRepetitions", SD_TYPE_UNSIGNED, 1, 0, kAny, 1},
    {SoundsFile, "EnterClickTone", "EnterClickFrequency", SD_TYPE_UNSIGNED, 2, 0, kAny, 1500},
    {SoundsFile, "EnterClickTone", "EnterClickOnTimeMs", SD_TYPE_UNSIGNED, 2, 0, kAny, 1},
    {SoundsFile, "EnterClickTone", "EnterClickOffTimeMs", SD_TYPE_UNSIGNED, 2, 0, kAny, 0},
    {SoundsFile, "EnterClickTone", "EnterClickVolume", SD_TYPE_UNSIGNED, 1, 0, kAny, 100},
    {GlobalFile, "WindView", "Enabled", SD_TYPE_UNSIGNED, 1, 0, kAny, 0},
    {GlobalFile, "WindView", "WindViewBufSize", SD_TYPE_UNSIGNED, 4, 0, kAny, 0},
    {GlobalFile, "WindView", "WindViewStopOnHealthWarn", SD_TYPE_UNSIGNED, 1, 0, kAny, 0},
    {GlobalFile, "WindView", "WindViewTaskEvents", SD_TYPE_UNSIGNED, 1, 0, kAny, 0},
    {GlobalFile, "WindView", "WindViewSemaphoreEvents", SD_TYPE_UNSIGNED, 1, 0, kAny, 0},
    {GlobalFile, "WindView", "WindViewMessageQueueEvents", SD_TYPE_UNSIGNED, 1, 0, kAny, 0},
    {GlobalFile, "WindView", "WindViewWatchdogEvents", SD_TYPE_UNSIGNED, 1, 0, kAny, 0},
    {GlobalFile, "WindView", "WindViewMemoryEvents", SD_TYPE_UNSIGNED, 1, 0, kAny, 0},
    {GlobalFile, "CanLog", "CANLogOn", SD_TYPE_UNSIGNED, 1, 0, kAny, 0},
};

std::atomic<std::uint32_t> g_file[FKeyCount];

// --- Values from elsewhere ---

std::atomic<std::uint8_t> g_hardwareFlags{0x0C};
std::atomic<std::uint8_t> g_graphicType{2};
std::mutex g_otherLock;  // guards the values below
std::string g_versionsPath;
VTNodeSettings g_impNode;
VTNodeSettings g_vehNode;
bool g_impNetEnabled = false;
bool g_vehNetEnabled = false;
bool g_impBusBypassed = false;

// The start-up load publishes once at its end rather than after each key.
std::atomic<bool> g_loading{false};
// The settings files the last load did not find, still to be created.
std::atomic<bool> g_platformFileMissing{false};
std::atomic<bool> g_globalFileMissing{false};

std::uint32_t WidthMax(std::uint32_t width) { return width >= 4 ? 0xFFFFFFFF : (1u << (8 * width)) - 1; }

// --- Files ---

SettingsFile* OpenForWriting(std::int32_t kind, const char* folder, const char* file)
{
    SettingsFile* handle = SDOpenSharedData(FS_MEDIUM_SYS_FLASH, kind, folder, file, 1, 0);
    if (handle == nullptr)
        handle = SDCreateSharedData(FS_MEDIUM_SYS_FLASH, kind, folder, file, 0);
    return handle;
}

SettingsFile* OpenPlatformForWriting() { return OpenForWriting(FS_PATH_PERSISTENT, kFolder, kPlatformFile); }

bool ReadUnsigned(SettingsFile* file, const char* section, const char* key, std::uint32_t& value)
{
    std::uint32_t v = 0;
    if (SDGetValue(file, section, key, SD_TYPE_UNSIGNED, &v, sizeof v) == 0)
        return false;
    value = v;
    return true;
}

// The file's bytes of a key: signed one-byte values are kept as their byte.
std::uint32_t FileWord(PKey key, std::int32_t value)
{
    const PlatformKey& k = kPlatformKeys[key];
    if (k.low < 0)
        return static_cast<std::uint8_t>(static_cast<std::int8_t>(value));
    return static_cast<std::uint32_t>(value);
}

bool WriteKey(SettingsFile* file, PKey key)
{
    const std::uint32_t word = FileWord(key, g_platform[key].load());
    return SDSetValue(file, kSection, kPlatformKeys[key].name, SD_TYPE_UNSIGNED, &word, kPlatformKeys[key].width) != 0;
}

bool WriteCode(SettingsFile* file, const char* key, std::uint16_t packed)
{
    const std::string code = Unpack(packed);
    return SDSetValue(file, kSection, key, SD_TYPE_STRING, code.c_str(), static_cast<std::uint32_t>(code.size() + 1)) !=
           0;
}

void SaveKey(PKey key)
{
    ScopedSettingsFile file(OpenPlatformForWriting());
    if (file)
        WriteKey(file.Get(), key);
}

void SaveCode(const char* key, std::uint16_t packed)
{
    ScopedSettingsFile file(OpenPlatformForWriting());
    if (file)
        WriteCode(file.Get(), key, packed);
}

void SaveDataWord(FKey key)
{
    const FileKey& k = kFileKeys[key];
    ScopedSettingsFile file(OpenForWriting(FS_PATH_VERSIONED, kFolder, kDataFile));
    const std::uint32_t word = g_file[key].load();
    if (file)
        SDSetValue(file.Get(), k.section, k.name, k.type, &word, k.width);
}

// --- Publishing ---

void Publish()
{
    if (g_loading.load())
        return;
    VTDataForOBD record;
    std::memset(&record, 0, sizeof record);
    auto byte = [](PKey k) { return static_cast<std::uint8_t>(g_platform[k].load()); };
    auto word = [](PKey k) { return static_cast<std::uint32_t>(g_platform[k].load()); };
    record.SleepTimeout = g_file[SleepTimeout].load();
    record.MaxWarmBootsAllowed = g_file[MaxWarmBootsAllowed].load();
    record.SyncBrightness = byte(SyncBrightness);
    record.DayBrightness = byte(DayBrightness);
    record.NightBrightness = byte(NightBrightness);
    record.DayNetworkBrightnessBalance = byte(DayNetworkBrightnessBalance);
    record.NightNetworkBrightnessBalance = byte(NightNetworkBrightnessBalance);
    record.Volume = byte(Volume);
    {
        std::lock_guard<std::mutex> lock(g_otherLock);
        record.ImpBusFunctionInstance = g_impNode.functionInstance;
    }
    record.ConfigurableVehBusFuncInst = byte(ConfigurableVehBusFuncInst);
    const std::string country = Unpack(g_country.load());
    const std::string language = Unpack(g_language.load());
    record.CountryCode[0] = country[1];
    record.CountryCode[1] = country[0];
    record.ActiveLanguage[0] = language[1];
    record.ActiveLanguage[1] = language[0];
    record.DecimalFormat = word(DecimalFormat);
    record.DateFormat = word(DateFormat);
    record.TimeFormat = word(TimeFormat);
    record.DistanceUnitFormat = word(DistanceUnitFormat);
    record.AreaUnitFormat = word(AreaUnitFormat);
    record.VolumeUnitFormat = word(VolumeUnitFormat);
    record.MassUnitFormat = word(MassUnitFormat);
    record.TemperatureUnitFormat = word(TemperatureUnitFormat);
    record.PressureUnitFormat = word(PressureUnitFormat);
    record.ForceUnitFormat = word(ForceUnitFormat);
    record.GPSEnabled = byte(GPSEnabled);
    record.DaylightSavingsTime = byte(DaylightSavingsTime);
    record.GPSHourOffset = static_cast<std::int8_t>(g_platform[GPSHourOffset].load());
    record.GPSMinuteOffset = static_cast<std::int8_t>(g_platform[GPSMinuteOffset].load());
    record.UIMAcceptGlobalMessages = byte(UIMAcceptGlobalMessages);
    record.UIMBus = byte(UIMBus);
    record.UIMSelfConfigurable = byte(UIMSelfConfigurable);
    record.UIMIndustryGroup = byte(UIMIndustryGroup);
    record.UIMVehicleSystemInstance = byte(UIMVehicleSystemInstance);
    record.UIMVehicleSystem = byte(UIMVehicleSystem);
    record.UIMFunction = byte(UIMFunction);
    record.UIMFunctionInstance = byte(UIMFunctionInstance);
    record.UIMEcuInstance = byte(UIMEcuInstance);
    record.UIMManufacturerCode = static_cast<std::uint16_t>(g_platform[UIMManufacturerCode].load());
    record.UIMIdentityNumber = word(UIMIdentityNumber);
    if (!RuntimeRegistrySet(kVTDataForOBDName, &record, sizeof record))
        DebugPrintf("VT OBD Data: Unable to share.\n");
}

// --- Setters ---

bool Accepts(PKey key, std::int32_t value)
{
    if (key == UIMBus)
        return value == 0 || value == 1 || value == 2 || value == 255;
    return value >= kPlatformKeys[key].low && value <= kPlatformKeys[key].high;
}

int Set(PKey key, std::int32_t value, bool save)
{
    if (!Accepts(key, value))
        return 0;
    g_platform[key] = value;
    if (save)
        SaveKey(key);
    Publish();
    return 1;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

int SetCode(std::atomic<std::uint16_t>& store, const std::atomic<VTMetricsCodeCheck>& check, const char* key,
            const char* code, bool save)
{
    if (code == nullptr || !IsAsciiLetter(code[0]) || !IsAsciiLetter(code[1]) || code[2] != '\0')
        return 0;
    const char lower[2] = {static_cast<char>(code[0] | 0x20), static_cast<char>(code[1] | 0x20)};
    if (VTMetricsCodeCheck known = check.load(); known != nullptr && !known(lower))
        return 0;
    store = Pack(lower);
    if (save)
        SaveCode(key, store.load());
    Publish();
    return 1;
}

// --- Loading ---

void LoadFileKeys(FileId id, SettingsFile* file)
{
    for (int i = 0; i < FKeyCount; ++i) {
        const FileKey& k = kFileKeys[i];
        if (k.file != id)
            continue;
        std::uint32_t v = 0;
        bool read = false;
        if (k.type == SD_TYPE_BINARY) {
            std::uint8_t bytes[4] = {};
            read = SDGetValue(file, k.section, k.name, SD_TYPE_BINARY, bytes, k.width) == k.width;
            for (std::uint32_t b = 0; read && b < k.width; ++b)
                v |= std::uint32_t{bytes[b]} << (8 * b);
        } else {
            read = ReadUnsigned(file, k.section, k.name, v);
        }
        if (read && v <= WidthMax(k.width) && v >= k.low && v <= k.high)
            g_file[i] = v;
    }
}

void WriteFileKeys(FileId id, SettingsFile* file)
{
    for (int i = 0; i < FKeyCount; ++i) {
        const FileKey& k = kFileKeys[i];
        if (k.file != id)
            continue;
        const std::uint32_t v = g_file[i].load();
        SDSetValue(file, k.section, k.name, k.type, &v, k.width);
    }
}

void LoadHardware()
{
    std::int32_t touch = 0;
    if (MfgInfoGetTouchScreenPresentFlag(&touch) != 0) {
        DebugPrintf("MfgInfoGetTouchScreenPresentFlag failed\n");
        g_hardwareFlags = 0x0C;
    } else {
        g_hardwareFlags = touch != 0 ? 0x0D : 0x0C;
    }
    if (MfgInfoIsAdvancedPersonality()) {
        g_platform[UIMAcceptGlobalMessages] = 0;
        g_platform[ConfigurableVehBusFuncInst] = 0;
    }
}

void LoadDataAndSounds()
{
    {
        ScopedSettingsFile file(SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, kFolder, kDataFile, 0, 0));
        if (file)
            LoadFileKeys(DataFile, file.Get());
    }
    SysStateSetSleepTimeout(g_file[SleepTimeout].load());
    SysMgrSetWarmBootMaximum(g_file[MaxWarmBootsAllowed].load());
    ScopedSettingsFile sounds(SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, kFolder, kSoundsFile, 0, 0));
    if (sounds)
        LoadFileKeys(SoundsFile, sounds.Get());
}

void LoadPlatformKey(SettingsFile* file, PKey key)
{
    std::uint32_t v = 0;
    if (!ReadUnsigned(file, kSection, kPlatformKeys[key].name, v) || v > WidthMax(kPlatformKeys[key].width))
        return;
    std::int32_t value = static_cast<std::int32_t>(v);
    if (kPlatformKeys[key].low < 0)
        value = static_cast<std::int8_t>(v);
    if (key == SystemUnitFormat)
        VTMetricsSetSystemUnitFormat(value, false);
    else
        Set(key, value, false);
}

void LoadCode(SettingsFile* file, const char* key, int (*setter)(const char*, bool))
{
    char code[8] = {};
    if (SDGetValue(file, kSection, key, SD_TYPE_STRING, code, sizeof code) != 0)
        setter(code, false);
}

void LoadPlatform()
{
    ScopedSettingsFile file(SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_PERSISTENT, kFolder, kPlatformFile, 0, 0));
    if (!file) {
        g_platformFileMissing = true;
        return;
    }
    LoadCode(file.Get(), "CountryCode", &VTMetricsSetCountryCode);
    LoadCode(file.Get(), "ActiveLanguage", &VTMetricsSetActiveLanguage);
    for (int i = 0; i < PKeyCount; ++i) {
        const PKey key = static_cast<PKey>(i);
        // The index keys come first, so that a stored offset wins over them.
        std::uint32_t index = 0;
        if (key == GPSHourOffset && ReadUnsigned(file.Get(), kSection, "GPSHourOffsetIndex", index) && index <= 255)
            Set(GPSHourOffset, static_cast<std::int32_t>(index) - 12, false);
        if (key == GPSMinuteOffset && ReadUnsigned(file.Get(), kSection, "GPSMinuteOffsetIndex", index) &&
            index <= 255)
            Set(GPSMinuteOffset, static_cast<std::int32_t>(index) * 15 - 45, false);
        LoadPlatformKey(file.Get(), key);
    }
}

void BuildVersionsPath()
{
    const std::int32_t medium = g_file[StoreVersionOnCF].load() == 1 ? FS_MEDIUM_CARD : FS_MEDIUM_SYS_FLASH;
    std::string path = FSGetPath(medium, FS_PATH_PERSISTENT, "Versions", "");
    std::lock_guard<std::mutex> lock(g_otherLock);
    g_versionsPath = path;
}

void LoadGlobalSettings()
{
    SettingsFile* handle = SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, kGlobalFolder, kGlobalFile, 0, 0);
    if (handle != nullptr) {
        ScopedSettingsFile file(handle);
        LoadFileKeys(GlobalFile, file.Get());
        return;
    }
    g_globalFileMissing = true;
}

void CreateGlobalSettings()
{
    ScopedSettingsFile created(SDCreateSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, kGlobalFolder, kGlobalFile, 0));
    if (created)
        WriteFileKeys(GlobalFile, created.Get());
}

VTNodeSettings NodeOf(std::uint32_t addressing, std::uint32_t nameFields)
{
    VTNodeSettings node;
    node.bus = static_cast<std::uint8_t>(NetworkSettingsGetCanNode(addressing));
    node.preferredAddress = NetworkSettingsGetPreferredAddress(addressing);
    node.functionInstance = static_cast<std::uint8_t>(NetworkSettingsGetFunctionInstance(addressing));
    node.selfConfigurable = static_cast<std::uint8_t>(NetworkSettingsGetSelfConfigurable(nameFields));
    node.industryGroup = static_cast<std::uint8_t>(NetworkSettingsGetIndustryGroup(nameFields));
    node.vehicleSystem = static_cast<std::uint8_t>(NetworkSettingsGetVehicleSystem(nameFields));
    node.vehicleSystemInstance = static_cast<std::uint8_t>(NetworkSettingsGetVehicleSystemInstance(nameFields));
    node.function = static_cast<std::uint8_t>(NetworkSettingsGetFunction(nameFields));
    node.ecuInstance = static_cast<std::uint8_t>(NetworkSettingsGetEcuInstance(nameFields));
    node.manufacturerCode = static_cast<std::uint16_t>(NetworkSettingsGetManufacturerCode(nameFields));
    node.identityNumber = NetworkSettingsGetIdentityNumber(nameFields);
    return node;
}

void LoadNetworkNodes()
{
    NetworkSettingsInit();
    // Both nodes carry the auxiliary function's NAME; each keeps its own bus,
    // address and function instance.
    const VTNodeSettings imp = NodeOf(NS_VT_AUX_COMBINE, NS_VT_AUX_COMBINE);
    const VTNodeSettings veh = NodeOf(NS_VT, NS_VT_AUX_COMBINE);
    constexpr std::uint32_t kVTBusConfig = 0;
    std::lock_guard<std::mutex> lock(g_otherLock);
    g_impNode = imp;
    g_vehNode = veh;
    g_impNetEnabled = NetworkSettingsIsImpNetEnabled(kVTBusConfig) != 0;
    g_vehNetEnabled = NetworkSettingsIsVehNetEnabled(kVTBusConfig) != 0;
    g_impBusBypassed = NetworkSettingsIsImpBusBypassed();
}

struct Defaults {
    Defaults() { VTMetricsReset(); }
} g_defaults;

}  // namespace

// --- Start-up and saving ---

void VTMetricsReset()
{
    for (int i = 0; i < PKeyCount; ++i)
        g_platform[i] = kPlatformKeys[i].fallback;
    for (int i = 0; i < FKeyCount; ++i)
        g_file[i] = kFileKeys[i].fallback;
    g_country = Pack("us");
    g_language = Pack("en");
    g_hardwareFlags = 0x0C;
    g_graphicType = 2;
    g_platformFileMissing = false;
    g_globalFileMissing = false;
    std::lock_guard<std::mutex> lock(g_otherLock);
    g_versionsPath.clear();
    g_impNode = {};
    g_vehNode = {};
    g_impNetEnabled = g_vehNetEnabled = g_impBusBypassed = false;
}

void VTMetricsLoad(bool createMissing)
{
    g_platformFileMissing = false;
    g_globalFileMissing = false;
    g_loading = true;
    LoadHardware();
    LoadDataAndSounds();
    LoadPlatform();
    g_loading = false;
    Publish();
    BuildVersionsPath();
    LoadGlobalSettings();
    LoadNetworkNodes();
    // The implement node's function instance is part of the published record.
    Publish();
    if (createMissing)
        VTMetricsCreateMissingFiles();
}

void VTMetricsCreateMissingFiles()
{
    if (g_platformFileMissing.exchange(false))
        VTMetricsSaveAll();
    if (g_globalFileMissing.exchange(false))
        CreateGlobalSettings();
}

void VTMetricsPublishOBDData() { Publish(); }

void VTMetricsSetImpBusFunctionInstance(std::uint8_t instance)
{
    {
        std::lock_guard<std::mutex> lock(g_otherLock);
        g_impNode.functionInstance = instance;
    }
    Publish();
}

int VTMetricsSaveAll()
{
    ScopedSettingsFile file(OpenPlatformForWriting());
    if (!file)
        return 0;
    bool ok = WriteCode(file.Get(), "CountryCode", g_country.load());
    ok = WriteCode(file.Get(), "ActiveLanguage", g_language.load()) && ok;
    for (int i = 0; i < PKeyCount; ++i)
        if (i != ConfigurableVehBusFuncInst)
            ok = WriteKey(file.Get(), static_cast<PKey>(i)) && ok;
    return ok ? 1 : 0;
}

void VTMetricsSetLanguageCheck(VTMetricsCodeCheck check) { g_languageCheck = check; }
void VTMetricsSetCountryCheck(VTMetricsCodeCheck check) { g_countryCheck = check; }

// --- PlatformVT.sdm ---

int VTMetricsSetCountryCode(const char* code, bool save)
{
    return SetCode(g_country, g_countryCheck, "CountryCode", code, save);
}
int VTMetricsSetActiveLanguage(const char* code, bool save)
{
    return SetCode(g_language, g_languageCheck, "ActiveLanguage", code, save);
}
std::string VTMetricsGetCountryCode() { return Unpack(g_country.load()); }
std::string VTMetricsGetActiveLanguage() { return Unpack(g_language.load()); }

int VTMetricsSetSystemUnitFormat(std::int32_t value, bool save)
{
    if (value < 0 || value > 3)
        return 0;
    g_platform[SystemUnitFormat] = value;
    if (value == 3) {
        Publish();
        return 0;
    }
    struct Preset {
        std::int32_t distance, area, volume, mass, pressure, temperature, force;
    };
    static constexpr Preset kPresets[3] = {{0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 0, 1}, {1, 1, 2, 2, 1, 1, 1}};
    const Preset& p = kPresets[value];
    g_platform[DistanceUnitFormat] = p.distance;
    g_platform[AreaUnitFormat] = p.area;
    g_platform[VolumeUnitFormat] = p.volume;
    g_platform[MassUnitFormat] = p.mass;
    g_platform[PressureUnitFormat] = p.pressure;
    g_platform[TemperatureUnitFormat] = p.temperature;
    g_platform[ForceUnitFormat] = p.force;
    if (save)
        VTMetricsSaveAll();
    Publish();
    return 1;
}

int VTMetricsSetDecimalFormat(std::int32_t v, bool save) { return Set(DecimalFormat, v, save); }
int VTMetricsSetTimeFormat(std::int32_t v, bool save) { return Set(TimeFormat, v, save); }
int VTMetricsSetDateFormat(std::int32_t v, bool save) { return Set(DateFormat, v, save); }
int VTMetricsSetDateSeparatorFormat(std::int32_t v, bool save) { return Set(DateSeparatorFormat, v, save); }
int VTMetricsSetDistanceUnitFormat(std::int32_t v, bool save) { return Set(DistanceUnitFormat, v, save); }
int VTMetricsSetAreaUnitFormat(std::int32_t v, bool save) { return Set(AreaUnitFormat, v, save); }
int VTMetricsSetVolumeUnitFormat(std::int32_t v, bool save) { return Set(VolumeUnitFormat, v, save); }
int VTMetricsSetMassUnitFormat(std::int32_t v, bool save) { return Set(MassUnitFormat, v, save); }
int VTMetricsSetPressureUnitFormat(std::int32_t v, bool save) { return Set(PressureUnitFormat, v, save); }
int VTMetricsSetTemperatureUnitFormat(std::int32_t v, bool save) { return Set(TemperatureUnitFormat, v, save); }
int VTMetricsSetForceUnitFormat(std::int32_t v, bool save) { return Set(ForceUnitFormat, v, save); }
int VTMetricsSetVolume(std::int32_t v, bool save) { return Set(Volume, v, save); }
int VTMetricsSetVolumeMute(std::int32_t v, bool save) { return Set(VolumeMute, v, save); }
int VTMetricsSetDayBrightness(std::int32_t v, bool save) { return Set(DayBrightness, v, save); }
int VTMetricsSetNightBrightness(std::int32_t v, bool save) { return Set(NightBrightness, v, save); }
int VTMetricsSetDayNetworkBrightnessBalance(std::int32_t v, bool save)
{
    return Set(DayNetworkBrightnessBalance, v, save);
}
int VTMetricsSetNightNetworkBrightnessBalance(std::int32_t v, bool save)
{
    return Set(NightNetworkBrightnessBalance, v, save);
}
int VTMetricsSetSyncBrightness(std::int32_t v, bool save) { return Set(SyncBrightness, v, save); }
int VTMetricsSetGPSEnabled(std::int32_t v, bool save) { return Set(GPSEnabled, v, save); }
int VTMetricsSetDaylightSavingsTime(std::int32_t v, bool save) { return Set(DaylightSavingsTime, v, save); }
int VTMetricsSetGPSHourOffset(std::int32_t v, bool save) { return Set(GPSHourOffset, v, save); }
int VTMetricsSetGPSMinuteOffset(std::int32_t v, bool save) { return Set(GPSMinuteOffset, v, save); }
int VTMetricsSetUIMAcceptGlobalMessages(std::int32_t v, bool save) { return Set(UIMAcceptGlobalMessages, v, save); }
int VTMetricsSetUIMBus(std::int32_t v, bool save) { return Set(UIMBus, v, save); }
int VTMetricsSetUIMSelfConfigurable(std::int32_t v, bool save) { return Set(UIMSelfConfigurable, v, save); }
int VTMetricsSetUIMIndustryGroup(std::int32_t v, bool save) { return Set(UIMIndustryGroup, v, save); }
int VTMetricsSetUIMVehicleSystemInstance(std::int32_t v, bool save) { return Set(UIMVehicleSystemInstance, v, save); }
int VTMetricsSetUIMVehicleSystem(std::int32_t v, bool save) { return Set(UIMVehicleSystem, v, save); }
int VTMetricsSetUIMFunction(std::int32_t v, bool save) { return Set(UIMFunction, v, save); }
int VTMetricsSetUIMFunctionInstance(std::int32_t v, bool save) { return Set(UIMFunctionInstance, v, save); }
int VTMetricsSetUIMEcuInstance(std::int32_t v, bool save) { return Set(UIMEcuInstance, v, save); }
int VTMetricsSetUIMManufacturerCode(std::int32_t v, bool save) { return Set(UIMManufacturerCode, v, save); }
int VTMetricsSetUIMIdentityNumber(std::int32_t v, bool save) { return Set(UIMIdentityNumber, v, save); }
int VTMetricsSetConfigurableVehBusFuncInst(std::int32_t v, bool save)
{
    return Set(ConfigurableVehBusFuncInst, v, save);
}

std::int32_t VTMetricsGetSystemUnitFormat() { return g_platform[SystemUnitFormat]; }
std::int32_t VTMetricsGetDecimalFormat() { return g_platform[DecimalFormat]; }
std::int32_t VTMetricsGetTimeFormat() { return g_platform[TimeFormat]; }
std::int32_t VTMetricsGetDateFormat() { return g_platform[DateFormat]; }
std::int32_t VTMetricsGetDateSeparatorFormat() { return g_platform[DateSeparatorFormat]; }
std::int32_t VTMetricsGetDistanceUnitFormat() { return g_platform[DistanceUnitFormat]; }
std::int32_t VTMetricsGetAreaUnitFormat() { return g_platform[AreaUnitFormat]; }
std::int32_t VTMetricsGetVolumeUnitFormat() { return g_platform[VolumeUnitFormat]; }
std::int32_t VTMetricsGetMassUnitFormat() { return g_platform[MassUnitFormat]; }
std::int32_t VTMetricsGetPressureUnitFormat() { return g_platform[PressureUnitFormat]; }
std::int32_t VTMetricsGetTemperatureUnitFormat() { return g_platform[TemperatureUnitFormat]; }
std::int32_t VTMetricsGetForceUnitFormat() { return g_platform[ForceUnitFormat]; }
std::int32_t VTMetricsGetVolume() { return g_platform[Volume]; }
std::int32_t VTMetricsGetVolumeMute() { return g_platform[VolumeMute]; }
std::int32_t VTMetricsGetDayBrightness() { return g_platform[DayBrightness]; }
std::int32_t VTMetricsGetNightBrightness() { return g_platform[NightBrightness]; }
std::int32_t VTMetricsGetDayNetworkBrightnessBalance() { return g_platform[DayNetworkBrightnessBalance]; }
std::int32_t VTMetricsGetNightNetworkBrightnessBalance() { return g_platform[NightNetworkBrightnessBalance]; }
std::int32_t VTMetricsGetSyncBrightness() { return g_platform[SyncBrightness]; }
std::int32_t VTMetricsGetGPSEnabled() { return g_platform[GPSEnabled]; }
std::int32_t VTMetricsGetDaylightSavingsTime() { return g_platform[DaylightSavingsTime]; }
std::int32_t VTMetricsGetGPSHourOffset() { return g_platform[GPSHourOffset]; }
std::int32_t VTMetricsGetGPSMinuteOffset() { return g_platform[GPSMinuteOffset]; }
std::int32_t VTMetricsGetUIMAcceptGlobalMessages() { return g_platform[UIMAcceptGlobalMessages]; }
std::int32_t VTMetricsGetUIMBus() { return g_platform[UIMBus]; }
std::int32_t VTMetricsGetUIMSelfConfigurable() { return g_platform[UIMSelfConfigurable]; }
std::int32_t VTMetricsGetUIMIndustryGroup() { return g_platform[UIMIndustryGroup]; }
std::int32_t VTMetricsGetUIMVehicleSystemInstance() { return g_platform[UIMVehicleSystemInstance]; }
std::int32_t VTMetricsGetUIMVehicleSystem() { return g_platform[UIMVehicleSystem]; }
std::int32_t VTMetricsGetUIMFunction() { return g_platform[UIMFunction]; }
std::int32_t VTMetricsGetUIMFunctionInstance() { return g_platform[UIMFunctionInstance]; }
std::int32_t VTMetricsGetUIMEcuInstance() { return g_platform[UIMEcuInstance]; }
std::int32_t VTMetricsGetUIMManufacturerCode() { return g_platform[UIMManufacturerCode]; }
std::int32_t VTMetricsGetUIMIdentityNumber() { return g_platform[UIMIdentityNumber]; }
std::int32_t VTMetricsGetConfigurableVehBusFuncInst() { return g_platform[ConfigurableVehBusFuncInst]; }

std::int32_t VTMetricsGetCurrentUnitSystem()
{
    const std::int32_t d = g_platform[DistanceUnitFormat], a = g_platform[AreaUnitFormat],
                       v = g_platform[VolumeUnitFormat], m = g_platform[MassUnitFormat],
                       p = g_platform[PressureUnitFormat], t = g_platform[TemperatureUnitFormat],
                       f = g_platform[ForceUnitFormat];
    if (d == 0 && a == 0 && v == 0 && m == 0 && p == 0 && t == 0 && f == 0)
        return 0;
    if (d == 1 && a == 1 && v == 1 && m == 1 && p == 1 && t == 0 && f == 1)
        return 1;
    if (d == 1 && a == 1 && v == 2 && m == 2 && p == 1 && t == 1 && f == 1)
        return 2;
    return 3;
}

// --- VTData.sdm ---

int VTMetricsSetSleepTimeout(std::uint32_t value, bool save)
{
    g_file[SleepTimeout] = value;
    if (save)
        SaveDataWord(SleepTimeout);
    Publish();
    SysStateSetSleepTimeout(value);
    return 1;
}

int VTMetricsSetMaxWarmBootsAllowed(std::uint32_t value, bool save)
{
    g_file[MaxWarmBootsAllowed] = value;
    if (save)
        SaveDataWord(MaxWarmBootsAllowed);
    Publish();
    SysMgrSetWarmBootMaximum(value);
    return 1;
}

std::uint32_t VTMetricsGetSleepTimeout() { return g_file[SleepTimeout]; }
std::uint32_t VTMetricsGetMaxWarmBootsAllowed() { return g_file[MaxWarmBootsAllowed]; }

std::uint8_t VTMetricsGetFontStyleMask() { return static_cast<std::uint8_t>(g_file[FontStyleMask]); }
std::uint8_t VTMetricsGetFontTypeMask() { return static_cast<std::uint8_t>(g_file[FontTypeMask]); }
std::uint8_t VTMetricsGetSmallFontSizeMask() { return static_cast<std::uint8_t>(g_file[SmallFontSizeMask]); }
std::uint8_t VTMetricsGetLargeFontSizeMask() { return static_cast<std::uint8_t>(g_file[LargeFontSizeMask]); }
std::uint16_t VTMetricsGetBezelWidth() { return static_cast<std::uint16_t>(g_file[BezelWidth]); }
std::uint8_t VTMetricsGetSupportedMaxLineWidth() { return static_cast<std::uint8_t>(g_file[SupportedMaxLineWidth]); }
std::uint8_t VTMetricsGetSupportedLineArt() { return static_cast<std::uint8_t>(g_file[SupportedLineArt]); }
std::uint8_t VTMetricsGetSupportedFillPattern() { return static_cast<std::uint8_t>(g_file[SupportedFillPattern]); }
std::uint8_t VTMetricsGetSupportedShapePattern() { return static_cast<std::uint8_t>(g_file[SupportedShapePattern]); }
std::uint8_t VTMetricsGetSupportedFillPolygon() { return static_cast<std::uint8_t>(g_file[SupportedFillPolygon]); }
std::uint8_t VTMetricsGetDetectVITimeout() { return static_cast<std::uint8_t>(g_file[DetectVITimeout]); }
std::uint8_t VTMetricsGetStoreVersionOnCF() { return static_cast<std::uint8_t>(g_file[StoreVersionOnCF]); }
std::uint32_t VTMetricsGetPoolTimeOut() { return g_file[PoolTimeOut]; }
bool VTMetricsGetDumpFastUIMMessages() { return g_file[DumpFastUIMMessages] != 0; }
std::uint32_t VTMetricsGetVTMsgsMode() { return g_file[VTMsgsMode]; }
void VTMetricsSetVTMsgsMode(std::uint32_t mode) { g_file[VTMsgsMode] = mode; }
std::uint32_t VTMetricsGetLegalMask() { return g_file[LegalMask]; }
std::uint8_t VTMetricsGetCanBypassEnabled() { return static_cast<std::uint8_t>(g_file[CanBypassEnabled]); }

std::uint8_t VTMetricsGetEnterClickRepetitions() { return static_cast<std::uint8_t>(g_file[EnterClickRepetitions]); }
std::uint16_t VTMetricsGetEnterClickFrequency() { return static_cast<std::uint16_t>(g_file[EnterClickFrequency]); }
std::uint16_t VTMetricsGetEnterClickOnTimeMs() { return static_cast<std::uint16_t>(g_file[EnterClickOnTimeMs]); }
std::uint16_t VTMetricsGetEnterClickOffTimeMs() { return static_cast<std::uint16_t>(g_file[EnterClickOffTimeMs]); }
std::uint8_t VTMetricsGetEnterClickVolume() { return static_cast<std::uint8_t>(g_file[EnterClickVolume]); }

std::uint8_t VTMetricsGetWindViewEnabled() { return static_cast<std::uint8_t>(g_file[WindViewEnabled]); }
std::uint32_t VTMetricsGetWindViewBufSize() { return g_file[WindViewBufSize]; }
std::uint8_t VTMetricsGetWindViewStopOnHealthWarn()
{
    return static_cast<std::uint8_t>(g_file[WindViewStopOnHealthWarn]);
}
std::uint8_t VTMetricsGetWindViewTaskEvents() { return static_cast<std::uint8_t>(g_file[WindViewTaskEvents]); }
std::uint8_t VTMetricsGetWindViewSemaphoreEvents()
{
    return static_cast<std::uint8_t>(g_file[WindViewSemaphoreEvents]);
}
std::uint8_t VTMetricsGetWindViewMessageQueueEvents()
{
    return static_cast<std::uint8_t>(g_file[WindViewMessageQueueEvents]);
}
std::uint8_t VTMetricsGetWindViewWatchdogEvents() { return static_cast<std::uint8_t>(g_file[WindViewWatchdogEvents]); }
std::uint8_t VTMetricsGetWindViewMemoryEvents() { return static_cast<std::uint8_t>(g_file[WindViewMemoryEvents]); }
std::uint8_t VTMetricsGetCANLogOn() { return static_cast<std::uint8_t>(g_file[CANLogOn]); }

// --- Values from elsewhere ---

std::uint8_t VTMetricsGetHardwareFlags() { return g_hardwareFlags; }
std::uint8_t VTMetricsGetGraphicType() { return g_graphicType; }

bool VTMetricsSetGraphicType(std::uint8_t type)
{
    if (type > 2)
        return false;
    g_graphicType = type;
    return true;
}

void VTMetricsSetStoreVersionOnCFForTest(std::uint8_t value)
{
    g_file[StoreVersionOnCF] = value;
    BuildVersionsPath();
}

std::string VTMetricsGetVersionsPath()
{
    {
        std::lock_guard<std::mutex> lock(g_otherLock);
        if (!g_versionsPath.empty())
            return g_versionsPath;
    }
    // Asked before the start-up load: the folder the setting as it stands
    // chooses, so that no version lands in a folder of its own.
    BuildVersionsPath();
    std::lock_guard<std::mutex> lock(g_otherLock);
    return g_versionsPath;
}

void VTMetricsGetVersionsPath(char* out, std::size_t size)
{
    if (out != nullptr && size > 0)
        std::snprintf(out, size, "%s", VTMetricsGetVersionsPath().c_str());
}

VTNodeSettings VTMetricsGetImpBusNode()
{
    std::lock_guard<std::mutex> lock(g_otherLock);
    return g_impNode;
}
VTNodeSettings VTMetricsGetVehBusNode()
{
    std::lock_guard<std::mutex> lock(g_otherLock);
    return g_vehNode;
}
bool VTMetricsGetImpNetEnabled()
{
    std::lock_guard<std::mutex> lock(g_otherLock);
    return g_impNetEnabled;
}
bool VTMetricsGetVehNetEnabled()
{
    std::lock_guard<std::mutex> lock(g_otherLock);
    return g_vehNetEnabled;
}
bool VTMetricsGetImpBusBypassed()
{
    std::lock_guard<std::mutex> lock(g_otherLock);
    return g_impBusBypassed;
}

void VTMetricsSetImpBusBypassed(bool bypassed)
{
    std::lock_guard<std::mutex> lock(g_otherLock);
    g_impBusBypassed = bypassed;
}
