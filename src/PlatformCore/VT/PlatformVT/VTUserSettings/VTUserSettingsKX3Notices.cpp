// The settings pool's notices, the keypad page, the key test and the
// network and start-up page.
#include <algorithm>
#include <cstdio>
#include <string>

#include "FileSystem/FSPaths.hpp"
#include "IPC/AppsDataAvailability.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "MfgInfo/BuildInfo.hpp"
#include "SystemManager/HealthMonitor.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "TimerService/TimerService.hpp"
#include "VTCommon/VTCanNodeIdentity.hpp"
#include "VTCommon/VTMetrics.hpp"
#include "VTKeyboard/VTPoolCommands.hpp"
#include "VTObjects/VTFields.hpp"
#include "VTObjects/VTInputList.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTObjects/VTObjectTypes.hpp"
#include "VTObjects/VTWorkingSet.hpp"
#include "VTUserSettings/VTUserSettingsKX3.hpp"

namespace {

// Given to Point when a pointer object is to show nothing, as for a key marker that goes out or a
// device that is not there.
constexpr std::uint16_t kNone = 0xFFFF;

// Notices.
constexpr std::uint16_t kFatalNotice = 1900;
constexpr std::uint16_t kConnectionNotice = 1594;
constexpr std::uint16_t kPoolRefusedNotice = 1115;
constexpr std::uint16_t kImplementNotice = 1449;
constexpr std::uint16_t kDateNotSetNotice = 3118;
constexpr std::uint16_t kSeveralUIMNotice = 1958;
constexpr std::uint16_t kUIMLostNotice = 1593;
constexpr std::uint16_t kDataNotice = 2643;
constexpr std::uint16_t kCardNotice = 2472;
constexpr std::uint16_t kSecondCardNotice = 2473;
constexpr std::uint16_t kDeviceNotice = 2474;
constexpr std::uint16_t kHealthNotice = 2471;

// The health word's conditions.
constexpr std::uint32_t kSecondCardFlag = 0x100000;
constexpr std::uint32_t kDeviceFlag = 0x200000;
constexpr std::uint32_t kMonitorFlag = 0x40000;
// A persisting input condition is announced again after this many polls
// (30 s of 200 ms polls).
constexpr std::uint32_t kHealthRepeatPolls = 150;
// The data notice stays up for at least this many polls, which is 3 s at 200 ms a poll, so that a
// quick load does not make it flash.
constexpr std::uint32_t kDataNoticePolls = 15;

// The node texts of the two node notices: manufacturer, industry group,
// vehicle system, function, identity number, NAME.
constexpr std::uint16_t kConnectedTexts[6] = {1125, 1599, 1600, 1601, 1892, 1893};
// Both node text tables follow the order of the values array in ShowWorkingSetNotice, which pairs
// them by index.
constexpr std::uint16_t kConnectionTexts[6] = {1853, 1854, 1855, 1856, 1894, 1895};

// Keypads.
constexpr std::uint16_t kUIMPage = 2217;
constexpr std::uint16_t kFormatsPage = 2213;
constexpr std::uint16_t kDeviceList = 1949;
constexpr std::uint16_t kUIMEntryPoint = 2492;
constexpr std::uint16_t kUIMButton = 2382;
constexpr std::uint16_t kFirstDeviceLabel = 1979;
constexpr std::uint16_t kFirstDeviceEntry = 2496;
constexpr std::uint16_t kLastKeysPointer = 1957;
constexpr std::uint32_t kMaxDevices = 20;
// The device list starts with two entries that stand for no device, so device n sits at list index
// n + 2.
constexpr std::uint8_t kFixedDeviceEntries = 2;

// Key test.
constexpr std::uint16_t kKeyTestStart = 2304;
constexpr std::uint16_t kKeyTestStartPage = 2303;
constexpr std::uint16_t kKeyTestPage = 2309;
constexpr std::uint16_t kKeyTestFocus = 2447;
constexpr std::uint16_t kKeyTestCounter = 2324;
constexpr std::uint16_t kUpArea = 2360;
constexpr std::uint16_t kDownArea = 2362;
constexpr std::uint16_t kCharacterPointer = 2317;
constexpr std::uint16_t kNoCharacter = 2321;
constexpr std::uint16_t kWithCharacter = 2322;
constexpr std::uint16_t kWithoutCharacter = 2323;
constexpr std::uint16_t kKeyMarker = 2165;
// Pairs a key code with the pointer object that carries the marker while that key is the last one
// pressed. Codes 0, 1, 2 and 6 have no entry: 1 and 2 are shown by the up and down areas and the
// counter instead.
struct KeyIndicator {
    std::uint32_t code;
    std::uint16_t pointer;
};
constexpr KeyIndicator kKeyIndicators[] = {{3, 2366},  {4, 2365},  {5, 2368},  {7, 2164},  {8, 2167},
                                           {9, 2216},  {10, 2242}, {11, 2333}, {12, 2349}, {13, 2351},
                                           {14, 2357}, {15, 2358}, {16, 2359}, {45, 2367}};
// The limits are passed, not met: with 25 the test ends on the 26th tick after the last key.
constexpr std::uint8_t kShortTestTicks = 25;
constexpr std::uint8_t kLongTestTicks = 100;
constexpr std::uint8_t kStepShownTicks = 10;

// Network page: the boxes and lists, the instances' order (bus 0, bus 1,
// documentation, task controller, fifth).
constexpr std::uint16_t kAppsBox = 2756;
constexpr std::uint16_t kEmulatorBox = 2821;
constexpr std::uint16_t kBypassBox = 2857;
constexpr std::uint16_t kTaskControllerBox = 3019;
// The index is shared with kBoxTexts and, after the instances, with m_savedNetworkPage, so these
// must be reordered together.
constexpr std::uint16_t kBoxes[4] = {kAppsBox, kEmulatorBox, kBypassBox, kTaskControllerBox};
constexpr std::uint16_t kBoxTexts[4] = {2938, 2941, 2944, 3012};
// The index is shared with kInstanceNumbers, m_instances and m_savedNetworkPage. OnNetworkObject
// and ApplyNetworkPage also name these lists by plain number, so a changed id must be changed
// there too.
constexpr std::uint16_t kInstanceLists[5] = {2893, 2858, 2757, 3020, 2822};
constexpr std::uint16_t kInstanceNumbers[5] = {2958, 2954, 2948, 3014, 2951};
constexpr std::uint16_t kOnText = 2969;
constexpr std::uint16_t kOffText = 2970;
constexpr std::uint16_t kApplyButton = 2744;
constexpr std::uint16_t kNetworkPage = 2282;
constexpr std::uint16_t kNetworkEditPage = 2736;
constexpr std::uint16_t kTaskControllerPage = 3016;
constexpr std::uint16_t kEqualInstancesPage = 3026;
// Highest instance as stored. The page shows instances one higher, so 30 appears as 31.
constexpr std::uint32_t kMaxInstance = 30;

constexpr const char* kComponentFolder = "StartUp";
constexpr const char* kComponentFile = "ComponentSettings.sdm";
constexpr const char* kNetworkFolder = "NetworkSettings";
constexpr const char* kNetworkFile = "NetworkSettings.sdm";

// Names one value of the persistent data by folder, file, section and key. The pointers are not
// owned; the keys below point to string literals, which live as long as the program.
struct SettingKey {
    const char* folder;
    const char* file;
    const char* section;
    const char* key;
};
constexpr SettingKey kAppsKey{kComponentFolder, kComponentFile, "QXAApps", "Enabled"};
constexpr SettingKey kReprogrammingKey{kComponentFolder, kComponentFile, "ControllerReprog", "Enabled"};
constexpr SettingKey kEmulatorKey{kComponentFolder, kComponentFile, "KXD4Emulator", "Enabled"};
constexpr SettingKey kTaskControllerKey{kComponentFolder, kComponentFile, "ISOTaskController", "Enabled"};
constexpr SettingKey kModifiedKey{kComponentFolder, kComponentFile, "CustomUserSettings", "UserSettingsModifiedByUser"};
// The stored sense is "not bypassed": 1 means the bus is in use, and VTMetricsSetImpBusBypassed
// takes the opposite.
constexpr SettingKey kBypassKey{kNetworkFolder, kNetworkFile, "Common", "ImpBusNotByPassed"};
constexpr SettingKey kDocumentationInstanceKey{kNetworkFolder, kNetworkFile, "Cormira2Pro", "FunctionInstance"};
constexpr SettingKey kTaskControllerInstanceKey{kNetworkFolder, kNetworkFile, "ISOTaskController", "FunctionInstance"};
constexpr SettingKey kNode0Key{kNetworkFolder, kNetworkFile, "Common", "FunctionInstanceNode0"};
constexpr SettingKey kNode1Key{kNetworkFolder, kNetworkFile, "Common", "FunctionInstanceNode1"};
constexpr SettingKey kNodeAllKey{kNetworkFolder, kNetworkFile, "Common", "FunctionInstanceNodeAll"};

// The value of a key of the persistent data; missing gives the fallback.
std::uint32_t ReadSetting(const SettingKey& key, std::uint32_t fallback)
{
    std::uint32_t value = fallback;
    ScopedSettingsFile file(SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_PERSISTENT, key.folder, key.file, 0, 0));
    // A result of 0 counts as a failed read. The fallback is then put back, so that nothing the
    // call may have left in value is returned.
    if (file && SDGetValue(file.Get(), key.section, key.key, SD_TYPE_UNSIGNED, &value, sizeof value) == 0)
        value = fallback;
    return value;
}

// Written at once; a file that cannot be opened is created, and when that
// fails too the value is not written.
void WriteSetting(const SettingKey& key, std::uint32_t value)
{
    ScopedSettingsFile file(VTUserSettingsBase::OpenSettingsForWriting(FS_PATH_PERSISTENT, key.folder, key.file));
    if (file)
        SDSetValue(file.Get(), key.section, key.key, SD_TYPE_UNSIGNED, &value, sizeof value);
}

VTUserSettingsKX3::SystemState ReadSystemState()
{
    // The values are matched to the members of SystemState by position, so the order here must
    // follow the order of its declaration.
    return {SysMgrGetAppsDataState(), SysMgrGetDataErrorFlag() != 0, SysMgrGetPowerState(), SysMgrIsExtMediaPresent(),
            HealthMonGetErrors()};
}

// Shared by all objects of the class and never null, which is why PollSystemState calls it without
// a check.
VTUserSettingsKX3::SystemStateReader g_systemStateReader = &ReadSystemState;

}  // namespace

void VTUserSettingsKX3::SetSystemStateReader(SystemStateReader reader)
{
    // A null reader brings back the real system state.
    g_systemStateReader = reader != nullptr ? reader : &ReadSystemState;
}

// --- Notices raised by the server ---

void VTUserSettingsKX3::ShowWorkingSetNotice(std::uint32_t nameLow, std::uint32_t nameHigh, std::uint8_t address,
                                             std::uint32_t kind)
{
    // Only kinds 0 to 2 are known. Others return before a text is touched, so a notice already up
    // keeps its contents.
    if (kind > 2)
        return;
    VTNameDescription texts;
    VTCanDescribeNAME(nameLow, nameHigh, texts, false);
    // Kind 1 fills the texts of the pool refused notice; kinds 0 and 2 share the connection notice
    // and differ only in the string chosen for variable 1668.
    const std::uint16_t* strings = kind == 1 ? kConnectedTexts : kConnectionTexts;
    const std::string* values[6] = {&texts.manufacturer, &texts.industry, &texts.vehicleSystem,
                                    &texts.function,     &texts.identity, &texts.hex};
    for (std::size_t i = 0; i < 6; ++i)
        SetStringText(strings[i], *values[i]);
    char text[8];
    // An address of 0x80 gives "0x80". Eight bits need at most four characters, so the buffer has
    // room to spare.
    std::snprintf(text, sizeof text, "%#02x", static_cast<unsigned>(address));
    SetStringText(3048, text);
    if (kind == 1) {
        QueueNotice(VTAlarmItem(VT_POOL_USER_SETTINGS, kPoolRefusedNotice, TimerServiceGetTimestamp(), 230, 0));
        return;
    }
    SelectStringVariable(1668, kind == 0 ? 1674 : 2009);
    QueueNotice(VTAlarmItem(VT_POOL_USER_SETTINGS, kConnectionNotice, TimerServiceGetTimestamp(), 250, 0));
}

void VTUserSettingsKX3::ShowPoolDetails(std::uint16_t poolId)
{
    VTObjectServices* services = VTGetObjectServices();
    const VTObjectPool* pool = services != nullptr ? services->GetObjectPool(poolId) : nullptr;
    // Checked before anything is written, so that the details are not left half old and half new
    // when the pool or a text variable is missing.
    if (pool == nullptr || GetStringVariable(30020) == nullptr || GetStringVariable(30024) == nullptr)
        return;
    // Each text is cut to what the pool file declares its variable to hold.
    auto fitted = [&](std::size_t which, std::string text) {
        // Index 0 is the length for the check word, 1 for the first errors and 2 for the further
        // ones. With a length of 8, "0x0012ABCD" would become "0x0012AB".
        if (text.size() > m_detailLengths[which])
            text.resize(m_detailLengths[which]);
        return text;
    };
    char checkWord[16];
    std::snprintf(checkWord, sizeof checkWord, "0x%08X", static_cast<unsigned>(pool->GetCheckWord() & 0xFFFFFFFFu));
    SetVariableText(30018, fitted(0, checkWord));
    std::string first;
    std::string further;
    // The error count can be higher than the number of errors that can be formatted, hence the
    // limit. With 12 errors, 0 to 9 go to the first text and 10 and 11 to the second.
    const std::uint32_t count = std::min(pool->GetErrorCount(), VTObjectPool::kMaxErrors);
    for (std::uint32_t i = 0; i < count; ++i)
        (i < 10 ? first : further) += pool->FormatError(i);
    SetVariableText(30020, fitted(1, first));
    SetVariableText(30024, fitted(2, further));
}

void VTUserSettingsKX3::ShowFatalError(std::uint32_t kind, std::uint32_t code, std::uint32_t detail)
{
    if (kind != 1)
        SelectStringVariable(1916, 1918);
    char text[32];
    // Code 0x12AB with detail 42 reads "0012AB.00042". The widest values need 19 characters, which
    // fit the buffer.
    std::snprintf(text, sizeof text, "%06X.%05u", code, detail);
    SetStringText(3006, text);
    std::snprintf(text, sizeof text, "%02u.%02u.%04u", static_cast<unsigned>(GetVersionMajor()),
                  static_cast<unsigned>(GetVersionMinor()), static_cast<unsigned>(GetVersionBuild()));
    SetStringText(3008, text);
    QueueNotice(VTAlarmItem(VT_POOL_USER_SETTINGS, kFatalNotice, TimerServiceGetTimestamp(), 251, 0));
    // Stays set until OnNoticeClosed reports that the notice was closed.
    m_fatalErrorShown = 1;
}

void VTUserSettingsKX3::ShowImplementDetected(bool flag, const std::string& /*text*/)
{
    if (flag)
        QueueNotice(VTAlarmItem(VT_POOL_USER_SETTINGS, kImplementNotice, TimerServiceGetTimestamp(), 220, 0));
    else
        RemoveNotice(kImplementNotice, VT_POOL_USER_SETTINGS);
}

void VTUserSettingsKX3::PollConnectionWarnings()
{
    VTObjectServices* services = VTGetObjectServices();
    if (services == nullptr)
        return;
    // The two requests are independent, so one poll may queue both notices.
    if (services->TakeUIMChooseRequest())
        QueueNotice(VTAlarmItem(VT_POOL_USER_SETTINGS, kSeveralUIMNotice, TimerServiceGetTimestamp(), 240, 0));
    if (services->TakeUIMLostNotice())
        QueueNotice(VTAlarmItem(VT_POOL_USER_SETTINGS, kUIMLostNotice, TimerServiceGetTimestamp(), 240, 0));
}

// --- System notices ---

void VTUserSettingsKX3::QueueSystemNotice(std::uint16_t maskId, std::uint8_t priority)
{
    // A notice whose mask the pool file lacks is not raised.
    if (GetAlarmMask(maskId) == nullptr)
        return;
    QueueNotice(VTAlarmItem(VT_POOL_USER_SETTINGS, maskId, TimerServiceGetTimestamp(), priority, VT_POOL_USER_SETTINGS));
    // Holds the one system notice the polls regard as up; -1 means none. Callers take down the old
    // notice first, because its id is overwritten here and RemoveSystemNotice could no longer find
    // it.
    m_currentSystemNotice = static_cast<std::int16_t>(maskId);
}

void VTUserSettingsKX3::RemoveSystemNotice()
{
    if (m_currentSystemNotice < 0)
        return;
    // The id is copied out so that the field can be cleared before the removal; code reached from
    // RemoveNotice then already sees no current system notice.
    const auto maskId = static_cast<std::uint16_t>(m_currentSystemNotice);
    m_currentSystemNotice = -1;
    RemoveNotice(maskId, VT_POOL_USER_SETTINGS);
}

void VTUserSettingsKX3::PollSystemState(bool reset)
{
    // Before the pool file is loaded the state is followed all the same, but
    // no notice is raised: a card in at start is not news.
    const SystemState state = g_systemStateReader();
    PollAppsData(reset, state);
    // While the data notice is up the card is not looked at, so a card notice cannot push it away.
    // m_cardPresent keeps its old value meanwhile, and a card put in during that time is still
    // found as new afterwards.
    if (reset || m_currentSystemNotice != kDataNotice)
        PollCard(reset, state);
    // Must come after PollCard, which compares the new health word with m_healthFlags from the
    // poll before; PollHealth overwrites that field.
    PollHealth(reset, state.health);
}

void VTUserSettingsKX3::PollAppsData(bool reset, const SystemState& system)
{
    // A reset does not touch m_dataMoved, m_startUpOver or m_dateChecked: start-up ends once, and
    // the date is checked once.
    if (reset) {
        m_dataCountdown = 0;
        m_savedSystemNotice = -1;
    }
    const std::uint32_t state = system.appsData;
    const bool moving = state == ADAS_UNLOADING || state == ADAS_LOADING;
    m_dataMoved = m_dataMoved || moving;
    // "No data loaded" is also the state before the first load has begun, so it ends the start-up
    // only when a load or unload has been seen. Loaded data ends it at once.
    if (state == ADAS_DATA_LOADED || (m_dataMoved && state == ADAS_NO_DATA_LOADED))
        m_startUpOver = true;
    // Raised once per move, since the notice itself blocks this branch on the next poll. A health
    // notice is not displaced.
    if (moving && !system.unloadForced && m_currentSystemNotice != kDataNotice &&
        m_currentSystemNotice != kHealthNotice) {
        // Remembered before the removal clears it, so that the notice can come back when the data
        // has settled.
        m_savedSystemNotice = m_currentSystemNotice;
        RemoveSystemNotice();
        const bool unloading = state == ADAS_UNLOADING;
        SelectStringVariable(2644, unloading ? 2646 : 2647);
        SelectStringVariable(2645, unloading ? 2648 : 2649);
        QueueSystemNotice(kDataNotice, 235);
        if (m_currentSystemNotice == kDataNotice)
            DebugPrintf("VTUserSettingsKX3: application data notice shown\n");
        // With 0 the notice goes as soon as the state settles, which is used for an unload with a
        // nonzero power state. Otherwise 15 is counted down from the next poll on and reaches 0 at
        // the 15th.
        m_dataCountdown = unloading && system.powerState != 0 ? 0 : kDataNoticePolls;
        return;
    }
    if (m_currentSystemNotice != kDataNotice)
        return;
    if (m_dataCountdown > 0)
        --m_dataCountdown;
    // Both must hold: the shortest time has passed and the data is at rest. An unload that runs
    // straight into a load therefore keeps the same notice up.
    if (m_dataCountdown != 0 || (state != ADAS_DATA_LOADED && state != ADAS_NO_DATA_LOADED))
        return;
    RemoveSystemNotice();
    DebugPrintf("VTUserSettingsKX3: application data notice removed\n");
    // Put back without asking whether its cause still holds. PollCard and PollHealth run later in
    // the same poll and take it down again if the card is out or the flag has cleared.
    if (m_savedSystemNotice >= 0)
        QueueSystemNotice(static_cast<std::uint16_t>(m_savedSystemNotice), 235);
    m_savedSystemNotice = -1;
    // Reached only when a data notice has just gone, so the date notice does not compete with it.
    // The flag is set before the clock is looked at: a good clock also uses up the one check.
    if (state == ADAS_DATA_LOADED && !m_dateChecked) {
        m_dateChecked = true;
        if (IsClockDefaulted() && !IsGPSTimeSeen())
            QueueNotice(VTAlarmItem(VT_POOL_USER_SETTINGS, kDateNotSetNotice, TimerServiceGetTimestamp(), 80, 0));
    }
}

void VTUserSettingsKX3::PollCard(bool reset, const SystemState& system)
{
    if (reset)
        m_cardPresent = false;
    // The second card taken out: a card still in counts as newly seen.
    if ((m_healthFlags & kSecondCardFlag) != 0 && (system.health & kSecondCardFlag) == 0)
        m_cardPresent = false;
    const bool present = system.cardPresent;
    // A card in while the display starts is no news: the system manager
    // reports it only once its boot looked, after this pool began polling.
    if (!m_startUpOver) {
        // The state is recorded without a notice, so a card already in when start-up ends does not
        // look new to the next poll.
        m_cardPresent = present;
        return;
    }
    // Only the change from out to in raises the notice; a card that stays in is not announced
    // again after the notice is closed.
    if (present && !m_cardPresent) {
        RemoveSystemNotice();
        QueueSystemNotice(kCardNotice, 175);

    } else if (!present && m_currentSystemNotice == kCardNotice) {
        RemoveSystemNotice();
    }
    m_cardPresent = present;
}

void VTUserSettingsKX3::PollHealth(bool reset, std::uint32_t health)
{
    if (reset) {
        m_healthFlags = 0;
        m_healthPolls = 0;
    }
    // The counter advances only while one of the two input flags is set. On the 150th such poll
    // the remembered flags are cleared, so a condition that still holds looks new below and is
    // announced again.
    if ((health & (kSecondCardFlag | kDeviceFlag)) != 0 && ++m_healthPolls >= kHealthRepeatPolls) {
        m_healthPolls = 0;
        m_healthFlags = 0;
    }
    // The bits that are set now but were not in the last poll. Health 0x300000 after 0x100000
    // gives 0x200000, so only the device flag is new.
    const std::uint32_t raised = health & ~m_healthFlags;
    // When both are new at once the device notice wins. The second card's flag is still remembered
    // as seen, so it does not follow on the next poll.
    if ((raised & kDeviceFlag) != 0) {
        RemoveSystemNotice();
        QueueSystemNotice(kDeviceNotice, 200);
    } else if ((raised & kSecondCardFlag) != 0) {
        RemoveSystemNotice();
        QueueSystemNotice(kSecondCardNotice, 200);
    }
    // A notice is withdrawn only by the end of its own condition, so a cleared device flag leaves
    // a card notice alone.
    if ((m_currentSystemNotice == kDeviceNotice && (health & kDeviceFlag) == 0) ||
        (m_currentSystemNotice == kSecondCardNotice && (health & kSecondCardFlag) == 0))
        RemoveSystemNotice();
    // Tested last, so it replaces whatever was queued above. It looks at the flag itself and not
    // at its change, so the notice is raised whenever the flag is set and the notice is not up.
    if ((health & kMonitorFlag) != 0 && m_currentSystemNotice != kHealthNotice) {
        RemoveSystemNotice();
        QueueSystemNotice(kHealthNotice, 250);
    }
    m_healthFlags = health;
}

void VTUserSettingsKX3::OnNoticeClosed(std::uint16_t maskId)
{
    switch (maskId) {
    case kFatalNotice:
        m_fatalErrorShown = 0;
        break;
    case kHealthNotice:
        // The errors must be reset on closing; a monitor flag still set would make the next poll
        // raise the notice again.
        HealthMonResetErrors();
        m_currentSystemNotice = -1;
        break;
    case kCardNotice:
    case kDataNotice:
        m_currentSystemNotice = -1;
        break;
    default:
        break;
    }
}

// --- Keypads ---

void VTUserSettingsKX3::RefreshDeviceList()
{
    VTObjectServices* services = VTGetObjectServices();
    std::uint32_t identities[kMaxDevices] = {};
    // A negative index means that no device is in use or that none has sent keys. Both are
    // compared with count before use.
    std::int32_t inUse = -1;
    std::int32_t lastKeys = -1;
    std::uint32_t count = services != nullptr ? services->GetUIMDevices(identities, kMaxDevices, inUse, lastKeys) : 0;
    count = std::min(count, kMaxDevices);
    Point(kUIMEntryPoint, count > 0 ? kUIMButton : kNone);
    if (auto* list = dynamic_cast<VTInputList*>(GetObject(kDeviceList, VT_TYPE_INPUT_LIST))) {
        // The list normally grows by appending. With 3 devices listed and 4 reported, only n = 3
        // is added; with 2 reported, the list is cut back to the two fixed entries and filled
        // again from n = 0.
        if (list->GetItemCount() < kFixedDeviceEntries || static_cast<std::uint32_t>(list->GetItemCount() - kFixedDeviceEntries) > count) {
            list->RemoveAllItems();
            list->AddItem(std::uint16_t{2516});
            list->AddItem(std::uint16_t{1951});
        }
        for (std::uint32_t n = list->GetItemCount() - kFixedDeviceEntries; n < count; ++n) {
            char label[16];
            // The mask keeps the low 21 bits, at most 2097151, so the number fits seven digits:
            // 1234 gives "SN 0001234".
            std::snprintf(label, sizeof label, "SN %07u", static_cast<unsigned>(identities[n] & 0x1FFFFF));
            SetStringText(static_cast<std::uint16_t>(kFirstDeviceLabel + n), label);
            SetStringText(static_cast<std::uint16_t>(kFirstDeviceEntry + n), label);
            list->AddItem(static_cast<std::uint16_t>(kFirstDeviceEntry + n));
        }
        // Device 3 in use selects entry 5. With no device in use, bus 255 selects entry 1 and any
        // other bus entry 0.
        const std::uint8_t shown = inUse >= 0 && static_cast<std::uint32_t>(inUse) < count
                                       ? static_cast<std::uint8_t>(inUse + kFixedDeviceEntries)
                                       : (VTMetricsGetUIMBus() == 255 ? 1 : 0);
        // An open list is left alone, so a refresh does not move the selection while the operator
        // is choosing.
        if (IsListClosed(kDeviceList))
            SetListValue(kDeviceList, shown);
    }
    Point(kLastKeysPointer, lastKeys >= 0 && static_cast<std::uint32_t>(lastKeys) < count
                                ? static_cast<std::uint16_t>(kFirstDeviceLabel + lastKeys)
                                : kNone);
    auto* workingSet = dynamic_cast<VTWorkingSet*>(GetWorkingSet());
    // The device page has nothing to show without a device, so when the last one goes the display
    // falls back to the formats page.
    if (count == 0 && workingSet != nullptr && workingSet->GetActiveMaskId() == kUIMPage) {
        workingSet->SetActiveMaskId(kFormatsPage);
        if (services != nullptr)
            services->Invalidate(0x40);
    }
}

void VTUserSettingsKX3::OnDeviceChosen()
{
    VTObjectServices* services = VTGetObjectServices();
    const std::uint8_t entry = ListValue(kDeviceList);
    if (services == nullptr || entry == kNoChoice)
        return;
    // Entries 0 and 1 are passed on as they are. Entry 5 becomes choice 2 with device index 3.
    if (entry < kFixedDeviceEntries)
        services->ChooseUIMDevice(entry, 0);
    else
        services->ChooseUIMDevice(2, entry - kFixedDeviceEntries);
    RefreshDeviceList();
}

// --- Key test ---

bool VTUserSettingsKX3::OnKeyMessage(const VTMessage& key)
{
    VTObjectServices* services = VTGetObjectServices();
    // False hands the key on to normal handling. During a test with no menu open the key is
    // consumed, so it does not also operate the page.
    if (m_keyTestActive == 0 || (services != nullptr && services->IsMenuOpen()))
        return false;
    std::uint32_t code = 0;
    std::uint8_t character = 0;
    key.GetKeyPressMessage(code);
    key.GetKeyPressKey(character);
    ShowKeyCode(code, character != 0);
    return true;
}

void VTUserSettingsKX3::ShowKeyCode(std::uint32_t code, bool character)
{
    // Read before m_keyTestKey is replaced at the end; the counter and the marker both depend on
    // it.
    const auto previous = static_cast<std::uint32_t>(m_keyTestKey);
    ShowContainer(kUpArea, code == 1);
    ShowContainer(kDownArea, code == 2);
    const bool step = code == 1 || code == 2;
    // Counts repeats of the same step: codes 1, 1, 2, 3 show 1, 2, 1, 0. After KeyTestTick has
    // cleared the counter, the same step starts at 1 again.
    SetNumber(kKeyTestCounter, step ? (code == previous ? NumberValue(kKeyTestCounter) + 1 : 1) : 0);
    // The old marker goes before the new one is set. In the other order, pressing the same key
    // twice would leave it unmarked.
    for (const KeyIndicator& indicator : kKeyIndicators)
        if (indicator.code == previous)
            Point(indicator.pointer, kNone);
    for (const KeyIndicator& indicator : kKeyIndicators)
        if (indicator.code == code)
            Point(indicator.pointer, kKeyMarker);
    Point(kCharacterPointer, code == 0 || code == 6 ? kNoCharacter : character ? kWithCharacter : kWithoutCharacter);
    // A key press restarts the time, so the test lasts as long as keys keep coming.
    m_keyTestTicks = 0;
    m_keyTestKey = static_cast<std::int32_t>(code);
}

void VTUserSettingsKX3::OnTick()
{
    VTUserSettingsBase::OnTick();
    if (m_keyTestActive != 0)
        KeyTestTick();
}

void VTUserSettingsKX3::KeyTestTick()
{
    ++m_keyTestTicks;
    const bool step = m_keyTestKey == 1 || m_keyTestKey == 2;
    // From the 11th tick a step is no longer shown, but m_keyTestKey is kept, so the short limit
    // still applies.
    if (step && m_keyTestTicks > kStepShownTicks) {
        SetNumber(kKeyTestCounter, 0);
        ShowContainer(kUpArea, false);
        ShowContainer(kDownArea, false);
        Point(kCharacterPointer, kNoCharacter);
    }
    const std::uint8_t limit = step || m_keyTestKey == 6 ? kShortTestTicks : kLongTestTicks;
    // Leaving the test page also ends the test; otherwise keys would go on being consumed on
    // another page.
    if (m_keyTestTicks > limit || ShownMask() != kKeyTestPage)
        EndKeyTest();
}

void VTUserSettingsKX3::EndKeyTest()
{
    // m_keyTestKey is left as it is, so that the next test finds the old marker and removes it.
    m_keyTestTicks = 0;
    m_keyTestActive = 0;
    GoToMask(kKeyTestStartPage);
}

// --- Network and start-up page ---

void VTUserSettingsKX3::FillNetworkPage()
{
    // A missing key counts as switched on for all four boxes.
    SetBox(kAppsBox, ReadSetting(kAppsKey, 1) != 0);
    SetBox(kEmulatorBox, ReadSetting(kEmulatorKey, 1) != 0);
    SetBox(kBypassBox, ReadSetting(kBypassKey, 1) != 0);
    SetBox(kTaskControllerBox, ReadSetting(kTaskControllerKey, 1) != 0);
    VTObjectServices* services = VTGetObjectServices();
    // The limit is applied before the value is narrowed to eight bits; otherwise 256 would turn
    // into instance 0.
    for (std::uint32_t bus = 0; bus < 2; ++bus)
        m_instances[bus] = static_cast<std::uint8_t>(
            std::min<std::uint32_t>(services != nullptr ? services->GetTerminalFunctionInstance(bus) : 0, kMaxInstance));
    m_instances[2] = static_cast<std::uint8_t>(std::min<std::uint32_t>(ReadSetting(kDocumentationInstanceKey, 1), kMaxInstance));
    m_instances[3] = static_cast<std::uint8_t>(std::min<std::uint32_t>(ReadSetting(kTaskControllerInstanceKey, 0), kMaxInstance));
    // The fifth list is not filled and is disabled below; its entry in m_instances is taken from
    // the list in ApplyNetworkPage.
    for (std::size_t i = 0; i < 4; ++i)
        SetListValue(kInstanceLists[i], m_instances[i]);
    Enable(kInstanceLists[0], VTMetricsGetConfigurableVehBusFuncInst() != 0);
    Enable(kInstanceLists[4], false);
    // Comes last because it reads the boxes and instances set above.
    ShowNetworkValues();
}

void VTUserSettingsKX3::ShowNetworkValues()
{
    // Instances count from 0 but are shown from 1: stored 0 appears as 1.
    for (std::size_t i = 0; i < kInstanceCount; ++i)
        SetNumber(kInstanceNumbers[i], m_instances[i] + 1u);
    for (std::size_t i = 0; i < 4; ++i)
        SelectStringVariable(kBoxTexts[i], BoxValue(kBoxes[i]) ? kOnText : kOffText);
}

bool VTUserSettingsKX3::OnNetworkObject(std::uint16_t objectId)
{
    switch (objectId) {
    case 2600:
        FillNetworkPage();
        GoToMask(kNetworkPage);
        return true;
    case kDeviceList:
        OnDeviceChosen();
        return true;
    case kKeyTestStart:
        m_keyTestActive = 1;
        // Code 0 clears what an earlier test left behind: the marker, the step areas, the counter
        // and the elapsed ticks.
        ShowKeyCode(0, false);
        GoToMask(kKeyTestPage);
        if (VTObjectServices* services = VTGetObjectServices())
            services->ForceFocus(VTPoolObjRef(VT_POOL_USER_SETTINGS, kKeyTestFocus));
        return true;
    case 2960:
        Enable(kApplyButton, false);
        // Saved before FillNetworkPage overwrites the lists and boxes with the stored settings.
        // The lists come first, the boxes follow from kInstanceCount on, and case 2742 reads them
        // back in the same layout.
        for (std::size_t i = 0; i < kInstanceCount; ++i)
            m_savedNetworkPage[i] = ListValue(kInstanceLists[i]);
        for (std::size_t i = 0; i < 4; ++i)
            m_savedNetworkPage[kInstanceCount + i] = BoxValue(kBoxes[i]) ? 1 : 0;
        FillNetworkPage();
        GoToMask(kNetworkEditPage);
        return true;
    case kAppsBox:
    case kEmulatorBox:
    case kBypassBox:
    case kTaskControllerBox:
        // The task controller runs only with the applications.
        if (objectId == kAppsBox && !BoxValue(kAppsBox))
            SetBox(kTaskControllerBox, false);
        if (objectId == kTaskControllerBox && BoxValue(kTaskControllerBox))
            SetBox(kAppsBox, true);
        Enable(kApplyButton, true);
        return true;
    case 2893:
    case 2858:
    case 2757:
    case 3020:
    case 2822:
        // Compared with the value the page was filled with, so confirming an unchanged instance
        // neither enables the apply button nor changes the page.
        for (std::size_t i = 0; i < kInstanceCount; ++i)
            if (kInstanceLists[i] == objectId && ListValue(objectId) != m_instances[i]) {
                Enable(kApplyButton, true);
                GoToMask(objectId == 3020 ? kTaskControllerPage : kNetworkEditPage);
            }
        return true;
    case 3022:
        GoToMask(kNetworkEditPage);
        return true;
    case 3024:
    case 3030:
        GoToMask(kTaskControllerPage);
        return true;
    // Leaves the edit page without writing: the lists and boxes get back what case 2960 saved.
    case 2742:
        Enable(kApplyButton, false);
        for (std::size_t i = 0; i < kInstanceCount; ++i)
            SetListValue(kInstanceLists[i], m_savedNetworkPage[i]);
        for (std::size_t i = 0; i < 4; ++i)
            SetBox(kBoxes[i], m_savedNetworkPage[kInstanceCount + i] != 0);
        GoToMask(kNetworkPage);
        return true;
    case kApplyButton:
        ApplyNetworkPage();
        return true;
    case 2963:
        WriteFactorySettings();
        return true;
    default:
        return false;
    }
}

void VTUserSettingsKX3::ApplyNetworkPage()
{
    const std::uint8_t documentation = ListValue(2757);
    const std::uint8_t taskController = ListValue(3020);
    // Documentation and task controller must not share an instance. The check stands before the
    // first write, so a refused page changes no setting.
    if (documentation == taskController) {
        GoToMask(kEqualInstancesPage);
        return;
    }
    const bool apps = BoxValue(kAppsBox);
    WriteSetting(kAppsKey, apps ? 1 : 0);
    // Reprogramming has no box of its own and follows the applications.
    WriteSetting(kReprogrammingKey, apps ? 1 : 0);
    // Switched on is stored as 2, not 1; FillNetworkPage takes any value other than 0 as on.
    WriteSetting(kEmulatorKey, BoxValue(kEmulatorBox) ? 2 : 0);
    WriteSetting(kTaskControllerKey, BoxValue(kTaskControllerBox) ? 1 : 0);
    WriteSetting(kBypassKey, BoxValue(kBypassBox) ? 1 : 0);
    VTMetricsSetImpBusBypassed(!BoxValue(kBypassBox));
    m_instances[4] = ListValue(2822);
    VTObjectServices* services = VTGetObjectServices();
    if (services != nullptr) {
        // List 2858 belongs to bus 1 and list 2893 to bus 0. These two go through the object
        // services, while the other two instances are written to the settings file here.
        services->SetTerminalFunctionInstance(std::min<std::uint32_t>(ListValue(2858), kMaxInstance), 1);
        services->SetTerminalFunctionInstance(std::min<std::uint32_t>(ListValue(2893), kMaxInstance), 0);
    }
    WriteSetting(kTaskControllerInstanceKey, taskController);
    WriteSetting(kDocumentationInstanceKey, documentation);
    WriteSetting(kModifiedKey, 1);
    // Requested last, when all values have been written.
    if (services != nullptr)
        services->RequestRestart();
}

void VTUserSettingsKX3::WriteFactorySettings()
{
    // These match what FillNetworkPage assumes for missing keys, apart from the emulator's 2,
    // which it also shows as on. Documentation 1 and task controller 0 differ, as ApplyNetworkPage
    // requires.
    WriteSetting(kAppsKey, 1);
    WriteSetting(kReprogrammingKey, 1);
    WriteSetting(kEmulatorKey, 2);
    WriteSetting(kBypassKey, 1);
    WriteSetting(kTaskControllerKey, 1);
    WriteSetting(kDocumentationInstanceKey, 1);
    // The node instances are written straight to the file here, for both nodes and the common key.
    WriteSetting(kNode1Key, 0);
    WriteSetting(kNode0Key, 0);
    WriteSetting(kNodeAllKey, 0);
    WriteSetting(kTaskControllerInstanceKey, 0);
    // Takes back the mark that ApplyNetworkPage sets, so the settings no longer count as changed
    // by the user.
    WriteSetting(kModifiedKey, 0);
    if (VTObjectServices* services = VTGetObjectServices())
        services->RequestRestart();
}
