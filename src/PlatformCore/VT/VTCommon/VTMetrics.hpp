#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The terminal's configuration: one set of values read once at start from
// VTData.sdm, Sounds.sdm, PlatformVT.sdm and GlobalSettings.sdm, changed at
// run time through the setters. Setters answer 1 when the value is taken and
// 0 when it is refused; a refused value changes nothing and never reaches a
// file. Every taken change republishes VTDataForOBD in the runtime registry.
//
// Values are single bytes or words read by many threads without a lock, so
// each is kept atomically; the file writes are serialised by the settings
// access.
class VTMetrics {
public:
    virtual ~VTMetrics() = default;
};

// The operator-facing values, as the diagnostic node reads them from the
// runtime registry under "VTDataForOBD".
struct VTDataForOBD {
    std::uint32_t SleepTimeout;
    std::uint32_t MaxWarmBootsAllowed;
    std::uint8_t SyncBrightness;
    std::uint8_t DayBrightness;
    std::uint8_t NightBrightness;
    std::uint8_t DayNetworkBrightnessBalance;
    std::uint8_t NightNetworkBrightnessBalance;
    std::uint8_t Volume;
    std::uint8_t ImpBusFunctionInstance;
    std::uint8_t ConfigurableVehBusFuncInst;
    char CountryCode[2];     // second letter, then first
    char ActiveLanguage[2];  // second letter, then first
    std::uint32_t DecimalFormat;
    std::uint32_t DateFormat;
    std::uint32_t TimeFormat;
    std::uint32_t DistanceUnitFormat;
    std::uint32_t AreaUnitFormat;
    std::uint32_t VolumeUnitFormat;
    std::uint32_t MassUnitFormat;
    std::uint32_t TemperatureUnitFormat;
    std::uint32_t PressureUnitFormat;
    std::uint32_t ForceUnitFormat;
    std::uint8_t GPSEnabled;
    std::uint8_t DaylightSavingsTime;
    std::int8_t GPSHourOffset;
    std::int8_t GPSMinuteOffset;
    std::uint8_t UIMAcceptGlobalMessages;
    std::uint8_t UIMBus;
    std::uint8_t UIMSelfConfigurable;
    std::uint8_t UIMIndustryGroup;
    std::uint8_t UIMVehicleSystemInstance;
    std::uint8_t UIMVehicleSystem;
    std::uint8_t UIMFunction;
    std::uint8_t UIMFunctionInstance;
    std::uint8_t UIMEcuInstance;
    std::uint8_t Spare;
    std::uint16_t UIMManufacturerCode;
    std::uint32_t UIMIdentityNumber;
};
static_assert(sizeof(VTDataForOBD) == 80);
static_assert(offsetof(VTDataForOBD, MaxWarmBootsAllowed) == 4);
static_assert(offsetof(VTDataForOBD, SyncBrightness) == 8);
static_assert(offsetof(VTDataForOBD, Volume) == 13);
static_assert(offsetof(VTDataForOBD, ImpBusFunctionInstance) == 14);
static_assert(offsetof(VTDataForOBD, ConfigurableVehBusFuncInst) == 15);
static_assert(offsetof(VTDataForOBD, CountryCode) == 16);
static_assert(offsetof(VTDataForOBD, ActiveLanguage) == 18);
static_assert(offsetof(VTDataForOBD, DecimalFormat) == 20);
static_assert(offsetof(VTDataForOBD, DateFormat) == 24);
static_assert(offsetof(VTDataForOBD, TimeFormat) == 28);
static_assert(offsetof(VTDataForOBD, DistanceUnitFormat) == 32);
static_assert(offsetof(VTDataForOBD, ForceUnitFormat) == 56);
static_assert(offsetof(VTDataForOBD, GPSEnabled) == 60);
static_assert(offsetof(VTDataForOBD, GPSHourOffset) == 62);
static_assert(offsetof(VTDataForOBD, UIMAcceptGlobalMessages) == 64);
static_assert(offsetof(VTDataForOBD, UIMEcuInstance) == 72);
static_assert(offsetof(VTDataForOBD, Spare) == 73);
static_assert(offsetof(VTDataForOBD, UIMManufacturerCode) == 74);
static_assert(offsetof(VTDataForOBD, UIMIdentityNumber) == 76);

constexpr const char* kVTDataForOBDName = "VTDataForOBD";

// One of the terminal's two ISO 11783 nodes as the network settings give it.
struct VTNodeSettings {
    std::uint8_t bus = 0;
    std::uint8_t preferredAddress = 254;
    std::uint8_t functionInstance = 0;
    std::uint8_t selfConfigurable = 0;
    std::uint8_t industryGroup = 0;
    std::uint8_t vehicleSystem = 0;
    std::uint8_t vehicleSystemInstance = 0;
    std::uint8_t function = 0;
    std::uint8_t ecuInstance = 0;
    std::uint16_t manufacturerCode = 0;
    std::uint32_t identityNumber = 0;
};

// --- Start-up and saving ---

// Hardware flags and model defaults, VTData.sdm, Sounds.sdm, PlatformVT.sdm
// (created with every value when missing; then VTDataForOBD is published and
// the versions folder chosen), GlobalSettings.sdm (created with its defaults
// when missing), the network settings. With createMissing false the missing
// files are left for VTMetricsCreateMissingFiles: the terminal's start lets
// the bus claims, which need only the values, begin before the writes.
void VTMetricsLoad(bool createMissing = true);
// Creates the files the last load found missing, with the values current
// now; nothing when none was missing.
void VTMetricsCreateMissingFiles();
// Every PlatformVT.sdm key but ConfigurableVehBusFuncInst; 1 when written.
int VTMetricsSaveAll();
// Back to the compiled-in defaults, nothing read (tests, and before a load).
void VTMetricsReset();
// VTDataForOBD once more, also when nothing changed: the diagnostic node's
// next read must see what a write it asked for left.
void VTMetricsPublishOBDData();

// Languages and countries are known by the user settings pool; until it
// installs its check, any two ASCII letters are taken. Null uninstalls.
using VTMetricsCodeCheck = bool (*)(const char code[2]);
void VTMetricsSetLanguageCheck(VTMetricsCodeCheck check);
void VTMetricsSetCountryCheck(VTMetricsCodeCheck check);

// --- PlatformVT.sdm: one setter (value, save) and one getter per key ---

int VTMetricsSetCountryCode(const char* code, bool save);
int VTMetricsSetActiveLanguage(const char* code, bool save);
std::string VTMetricsGetCountryCode();
std::string VTMetricsGetActiveLanguage();

// 0, 1 and 2 also set the seven unit formats (saved all at once with save);
// 3 is stored only and answers 0.
int VTMetricsSetSystemUnitFormat(std::int32_t value, bool save);
int VTMetricsSetDecimalFormat(std::int32_t value, bool save);
int VTMetricsSetTimeFormat(std::int32_t value, bool save);
int VTMetricsSetDateFormat(std::int32_t value, bool save);
int VTMetricsSetDateSeparatorFormat(std::int32_t value, bool save);
int VTMetricsSetDistanceUnitFormat(std::int32_t value, bool save);
int VTMetricsSetAreaUnitFormat(std::int32_t value, bool save);
int VTMetricsSetVolumeUnitFormat(std::int32_t value, bool save);
int VTMetricsSetMassUnitFormat(std::int32_t value, bool save);
int VTMetricsSetPressureUnitFormat(std::int32_t value, bool save);
int VTMetricsSetTemperatureUnitFormat(std::int32_t value, bool save);
int VTMetricsSetForceUnitFormat(std::int32_t value, bool save);
int VTMetricsSetVolume(std::int32_t value, bool save);
int VTMetricsSetVolumeMute(std::int32_t value, bool save);
int VTMetricsSetDayBrightness(std::int32_t value, bool save);
int VTMetricsSetNightBrightness(std::int32_t value, bool save);
int VTMetricsSetDayNetworkBrightnessBalance(std::int32_t value, bool save);
int VTMetricsSetNightNetworkBrightnessBalance(std::int32_t value, bool save);
int VTMetricsSetSyncBrightness(std::int32_t value, bool save);
int VTMetricsSetGPSEnabled(std::int32_t value, bool save);
int VTMetricsSetDaylightSavingsTime(std::int32_t value, bool save);
int VTMetricsSetGPSHourOffset(std::int32_t value, bool save);
int VTMetricsSetGPSMinuteOffset(std::int32_t value, bool save);
int VTMetricsSetUIMAcceptGlobalMessages(std::int32_t value, bool save);
int VTMetricsSetUIMBus(std::int32_t value, bool save);
int VTMetricsSetUIMSelfConfigurable(std::int32_t value, bool save);
int VTMetricsSetUIMIndustryGroup(std::int32_t value, bool save);
int VTMetricsSetUIMVehicleSystemInstance(std::int32_t value, bool save);
int VTMetricsSetUIMVehicleSystem(std::int32_t value, bool save);
int VTMetricsSetUIMFunction(std::int32_t value, bool save);
int VTMetricsSetUIMFunctionInstance(std::int32_t value, bool save);
int VTMetricsSetUIMEcuInstance(std::int32_t value, bool save);
int VTMetricsSetUIMManufacturerCode(std::int32_t value, bool save);
int VTMetricsSetUIMIdentityNumber(std::int32_t value, bool save);
int VTMetricsSetConfigurableVehBusFuncInst(std::int32_t value, bool save);

std::int32_t VTMetricsGetSystemUnitFormat();
std::int32_t VTMetricsGetDecimalFormat();
std::int32_t VTMetricsGetTimeFormat();
std::int32_t VTMetricsGetDateFormat();
std::int32_t VTMetricsGetDateSeparatorFormat();
std::int32_t VTMetricsGetDistanceUnitFormat();
std::int32_t VTMetricsGetAreaUnitFormat();
std::int32_t VTMetricsGetVolumeUnitFormat();
std::int32_t VTMetricsGetMassUnitFormat();
std::int32_t VTMetricsGetPressureUnitFormat();
std::int32_t VTMetricsGetTemperatureUnitFormat();
std::int32_t VTMetricsGetForceUnitFormat();
std::int32_t VTMetricsGetVolume();
std::int32_t VTMetricsGetVolumeMute();
std::int32_t VTMetricsGetDayBrightness();
std::int32_t VTMetricsGetNightBrightness();
std::int32_t VTMetricsGetDayNetworkBrightnessBalance();
std::int32_t VTMetricsGetNightNetworkBrightnessBalance();
std::int32_t VTMetricsGetSyncBrightness();
std::int32_t VTMetricsGetGPSEnabled();
std::int32_t VTMetricsGetDaylightSavingsTime();
std::int32_t VTMetricsGetGPSHourOffset();
std::int32_t VTMetricsGetGPSMinuteOffset();
std::int32_t VTMetricsGetUIMAcceptGlobalMessages();
std::int32_t VTMetricsGetUIMBus();
std::int32_t VTMetricsGetUIMSelfConfigurable();
std::int32_t VTMetricsGetUIMIndustryGroup();
std::int32_t VTMetricsGetUIMVehicleSystemInstance();
std::int32_t VTMetricsGetUIMVehicleSystem();
std::int32_t VTMetricsGetUIMFunction();
std::int32_t VTMetricsGetUIMFunctionInstance();
std::int32_t VTMetricsGetUIMEcuInstance();
std::int32_t VTMetricsGetUIMManufacturerCode();
std::int32_t VTMetricsGetUIMIdentityNumber();
std::int32_t VTMetricsGetConfigurableVehBusFuncInst();

// The unit system the seven formats amount to: 0 metric, 1 imperial, 2 US,
// 3 any other mix.
std::int32_t VTMetricsGetCurrentUnitSystem();

// --- VTData.sdm (read at start; the two below are also written back) ---

// Stores, writes VTData.sdm with save, and hands the value to the system
// state (sleep time-out) or the system manager (warm boots).
int VTMetricsSetSleepTimeout(std::uint32_t value, bool save);
int VTMetricsSetMaxWarmBootsAllowed(std::uint32_t value, bool save);
std::uint32_t VTMetricsGetSleepTimeout();
std::uint32_t VTMetricsGetMaxWarmBootsAllowed();

std::uint8_t VTMetricsGetFontStyleMask();
std::uint8_t VTMetricsGetFontTypeMask();
std::uint8_t VTMetricsGetSmallFontSizeMask();
std::uint8_t VTMetricsGetLargeFontSizeMask();
std::uint16_t VTMetricsGetBezelWidth();
std::uint8_t VTMetricsGetSupportedMaxLineWidth();
std::uint8_t VTMetricsGetSupportedLineArt();
std::uint8_t VTMetricsGetSupportedFillPattern();
std::uint8_t VTMetricsGetSupportedShapePattern();
std::uint8_t VTMetricsGetSupportedFillPolygon();
std::uint8_t VTMetricsGetDetectVITimeout();
std::uint8_t VTMetricsGetStoreVersionOnCF();
std::uint32_t VTMetricsGetPoolTimeOut();
bool VTMetricsGetDumpFastUIMMessages();
std::uint32_t VTMetricsGetVTMsgsMode();
// The VTMsgs debug command's flags, in memory only.
void VTMetricsSetVTMsgsMode(std::uint32_t mode);
std::uint32_t VTMetricsGetLegalMask();
std::uint8_t VTMetricsGetCanBypassEnabled();

// --- Sounds.sdm, section EnterClickTone ---

std::uint8_t VTMetricsGetEnterClickRepetitions();
std::uint16_t VTMetricsGetEnterClickFrequency();
std::uint16_t VTMetricsGetEnterClickOnTimeMs();
std::uint16_t VTMetricsGetEnterClickOffTimeMs();
std::uint8_t VTMetricsGetEnterClickVolume();

// --- GlobalSettings.sdm ---

std::uint8_t VTMetricsGetWindViewEnabled();
std::uint32_t VTMetricsGetWindViewBufSize();
std::uint8_t VTMetricsGetWindViewStopOnHealthWarn();
std::uint8_t VTMetricsGetWindViewTaskEvents();
std::uint8_t VTMetricsGetWindViewSemaphoreEvents();
std::uint8_t VTMetricsGetWindViewMessageQueueEvents();
std::uint8_t VTMetricsGetWindViewWatchdogEvents();
std::uint8_t VTMetricsGetWindViewMemoryEvents();
std::uint8_t VTMetricsGetCANLogOn();

// --- Values from elsewhere ---

// Get Hardware flags: 0x0C, and 0x01 with a touch screen.
std::uint8_t VTMetricsGetHardwareFlags();
// Colour depth: 0 monochrome, 1 16 colours, 2 256 colours. This display has
// 256; the lower depths stand for the older displays whose pools the objects'
// colour checks must still judge the way those displays did.
std::uint8_t VTMetricsGetGraphicType();
bool VTMetricsSetGraphicType(std::uint8_t type);
// Folder of the stored pool versions, on the card or the internal flash as
// StoreVersionOnCF says.
std::string VTMetricsGetVersionsPath();
void VTMetricsGetVersionsPath(char* out, std::size_t size);
// StoreVersionOnCF as a read VTData.sdm would give it, and the versions
// folder built from it, without the rest of the start-up load.
void VTMetricsSetStoreVersionOnCFForTest(std::uint8_t value);
// The implement-bus node's function instance after the node took a new one;
// republishes VTDataForOBD.
void VTMetricsSetImpBusFunctionInstance(std::uint8_t instance);
// The implement-bus and vehicle-bus nodes and their enables.
VTNodeSettings VTMetricsGetImpBusNode();
VTNodeSettings VTMetricsGetVehBusNode();
bool VTMetricsGetImpNetEnabled();
bool VTMetricsGetVehNetEnabled();
bool VTMetricsGetImpBusBypassed();
// In memory only: the network settings keep the choice for the next start.
void VTMetricsSetImpBusBypassed(bool bypassed);
