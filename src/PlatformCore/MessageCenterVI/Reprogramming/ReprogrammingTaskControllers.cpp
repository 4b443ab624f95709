// The controllers' part of the reprogramming task: the prepped files matched
// to the devices on the bus, the device list and offers, and the sessions
// started and followed to the end of the update.
#include <cstdio>
#include <cstring>

#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "IPC/IPCMessage.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "Reprogramming/PFRecordReader.hpp"
#include "Reprogramming/ReprogrammingPFDevices.hpp"
#include "Reprogramming/ReprogrammingTask.hpp"
#include "Reprogramming/RpgCan.hpp"
#include "Reprogramming/RpgCommon.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemState/TimeBaseWait.hpp"

namespace {

constexpr std::uint32_t kCardReadyState = 3;
constexpr std::uint32_t kInformationWaitMs = 100;
constexpr int kPartNumberWaits = 50;
constexpr int kVersionWaits = 100;
constexpr std::uint8_t kPartNumberAddress = 0x1C;
constexpr std::uint8_t kNoVersionAddress = 0x92;
constexpr std::uint8_t kSpecialAddress = 0xC4;
constexpr std::uint8_t kCommandRow = 0;
constexpr std::uint32_t kWaitingStatus = 2;
constexpr std::uint32_t kRescanWaitMs = 1000;
constexpr std::size_t kNameHalf = 29;
constexpr std::size_t kListNameField = 50;
constexpr const char* kNoVersion = "------";
constexpr const char* kBootVersion = "??????";

bool CardReady() { return SysMgrGetExtMediaState() == kCardReadyState; }

std::string CardPath(const std::string& name) { return FSGetPath(FS_MEDIUM_CARD, FS_PATH_MEDIA_ROOT, "", name.c_str()); }

// The record of an address, or null. Under the list's lock.
RpgDevice* DeviceAt(std::uint8_t address)
{
    for (RpgDevice& device : RpgDevices().Devices())
        if (device.address == address)
            return &device;
    return nullptr;
}

}  // namespace

void ReprogrammingTask::EmptyLists()
{
    m_appFiles.clear();
    m_pendingApps.clear();
    m_langFiles.clear();
    m_pendingLangs.clear();
    m_langStarted.clear();
    m_images.clear();
    m_targets.clear();
    m_nextRow = 2;
}

void ReprogrammingTask::QueryAll()
{
    if (m_controllerEnabled && RpgCanReady())
        RpgCanSendQuery(0xFF);
}

void ReprogrammingTask::ReadControllerFiles()
{
    for (const std::string& name : m_manifest.AppFiles()) {
        if (!CardReady())
            return;
        PreppedApp file;
        file.file = name;
        const std::uint32_t result = RpgReadAppHeader(CardPath(name), file.header);
        if (result != RPG_OK)
            SendError(0, static_cast<std::uint16_t>(result), true);
        else
            m_appFiles.push_back(file);
    }
    for (const std::string& name : m_manifest.LangFiles()) {
        if (!CardReady())
            return;
        PreppedLanguage file;
        file.file = name;
        const std::uint32_t result = RpgReadLanguageHeader(CardPath(name), file.header);
        if (result != RPG_OK)
            SendError(0, static_cast<std::uint16_t>(result), true);
        else
            m_langFiles.push_back(file);
    }
}

void ReprogrammingTask::WaitForInformation(std::uint8_t address)
{
    auto has = [address](std::uint16_t flag, bool& boot) {
        std::lock_guard lock(RpgDevices().Lock());
        const RpgDevice* device = DeviceAt(address);
        boot = device != nullptr && device->bootMode;
        return device == nullptr || (device->flags & flag) != 0;
    };
    bool boot = false;
    if (address == kPartNumberAddress) {
        for (int i = 0; i < kPartNumberWaits && !has(RPG_INFO_PART_NUMBER, boot) && !boot; ++i)
            TimeBaseSleep(kInformationWaitMs);
    }
    if (address != kNoVersionAddress) {
        for (int i = 0; i < kVersionWaits && !has(RPG_INFO_APPLICATION_VERSION, boot) && !boot; ++i)
            TimeBaseSleep(kInformationWaitMs);
    }
}

void ReprogrammingTask::DecideControllerNeeds()
{
    std::vector<std::uint8_t> addresses;
    {
        std::lock_guard lock(RpgDevices().Lock());
        for (const RpgDevice& device : RpgDevices().Devices())
            addresses.push_back(device.address);
    }
    for (std::uint8_t address : addresses) {
        bool meant = false;
        {
            std::lock_guard lock(RpgDevices().Lock());
            const RpgDevice* device = DeviceAt(address);
            for (const PreppedApp& file : m_appFiles)
                meant = meant || (device != nullptr && RpgAppMeantFor(*device, file.header));
        }
        if (meant)
            WaitForInformation(address);
    }
    std::lock_guard lock(RpgDevices().Lock());
    for (RpgDevice& device : RpgDevices().Devices()) {
        for (std::size_t i = 0; i < m_appFiles.size(); ++i) {
            const RpgAppHeader& h = m_appFiles[i].header;
            if (!RpgAppMeantFor(device, h))
                continue;
            const std::uint32_t result = RpgMatchApplication(device, h);
            if (result != RPG_OK && result != RPG_ERR_UP_TO_DATE)
                continue;
            device.startFollowUps = h.startFollowUps != 0;
            device.dependsOnAnother = h.dependsOnAnother != 0;
            device.dependencyAddress = h.dependencyAddress;
            device.dependencyClass = h.dependencyClass;
            device.dependencyFunction = h.dependencyFunction;
            device.waitForRestart = h.powerCycle == 0 || device.address == kNoVersionAddress;
            device.newVersion = h.imageVersion.substr(0, 6);
            device.displayName = h.displayName;
            if (h.target != device.address) {
                char suffix[8];
                std::snprintf(suffix, sizeof suffix, " 0x%02X", device.address);
                device.displayName += suffix;
            }
            if (result != RPG_OK || device.needsApplication)
                continue;
            device.totalUnits = h.programSize;
            m_pendingApps.push_back(i);
            device.needsApplication = true;
            if (h.powerCycle != 0)
                m_powerCycleNeeded = true;
            m_controllerUpdate = true;
        }
    }
    for (RpgDevice& device : RpgDevices().Devices()) {
        for (std::size_t i = 0; i < m_langFiles.size(); ++i) {
            const RpgLanguageHeader& h = m_langFiles[i].header;
            if (!RpgLanguageNeeded(device, h, m_controllerUpdate, m_displayLanguage))
                continue;
            device.totalUnits += 2 * h.size;
            m_pendingLangs.push_back(i);
            device.needsLanguage = true;
            m_languageUpdate = true;
        }
    }
}

const RpgTargetEntry* ReprogrammingTask::TargetOf(std::uint8_t address) const
{
    for (const RpgTargetEntry& target : m_targets)
        if (target.address == address)
            return &target;
    return nullptr;
}

const RpgTargetEntry* ReprogrammingTask::TargetRow(std::uint8_t row) const
{
    for (const RpgTargetEntry& target : m_targets)
        if (target.row == row)
            return &target;
    return nullptr;
}

void ReprogrammingTask::SendListDevice(std::uint8_t row, const std::string& name)
{
    RpgMessage m(MT_RPG_LIST_DEVICE, 72);
    m.Put<std::uint8_t>(20, row);
    m.PutText(21, name, kListNameField);
    Publish(m.bytes, "Unable to send List Device message");
}

void ReprogrammingTask::SendRowStatus(std::uint8_t row, std::uint32_t status, std::uint32_t value,
                                      const char* failure)
{
    RpgMessage m(MT_RPG_DEVICE_STATUS, 32);
    m.Put<std::uint8_t>(20, row);
    m.Put<std::uint32_t>(24, status);
    m.Put<std::uint32_t>(28, value);
    Publish(m.bytes, failure);
}

void ReprogrammingTask::OfferDevices()
{
    std::vector<std::pair<std::uint8_t, std::string>> rows;
    {
        std::lock_guard lock(RpgDevices().Lock());
        for (const RpgDevice& device : RpgDevices().Devices()) {
            if (!device.needsApplication)
                continue;
            if (const RpgTargetEntry* target = TargetOf(device.address))
                rows.emplace_back(target->row, device.displayName);
            ++m_awaited;
        }
    }
    for (const auto& [row, name] : rows) {
        SendListDevice(row, name);
        SendRowStatus(row, kWaitingStatus, 0, "Unable to send Device Status message (initial)");
    }
}

void ReprogrammingTask::SendDeviceList()
{
    struct Row {
        const RpgTargetEntry* target;
        std::string installed;
        std::string card;
        bool device;
    };
    std::vector<Row> rows;
    {
        std::lock_guard lock(RpgDevices().Lock());
        for (const RpgTargetEntry& target : m_targets) {
            Row row{&target, kNoVersion, kNoVersion, false};
            for (const RpgDevice& device : RpgDevices().Devices()) {
                if (device.address != target.address || (target.kind != 0xFFFF && device.kind != target.kind))
                    continue;
                row.device = true;
                row.installed = device.bootMode ? kBootVersion : device.applicationVersion;
                for (const PreppedApp& file : m_appFiles)
                    if (RpgAppMeantFor(device, file.header))
                        row.card = file.header.imageVersion;
            }
            rows.push_back(row);
        }
    }
    for (const Row& row : rows) {
        if (!row.device && !row.target->first)
            continue;
        const std::string& name = row.target->name;
        const std::uint32_t id = row.target->row;
        auto entry = [&](std::uint32_t column, const std::string& text, const char* failure) {
            RpgMessage m(MT_RPG_LIST_ENTRY, 60);
            m.Put<std::uint32_t>(20, id);
            m.Put<std::uint32_t>(24, column);
            m.PutText(28, text);
            if (PublishSimpleData(m.bytes, 0, 0) != 0)
                DebugHistoryLog(&RpgHistory(), failure, static_cast<int>(id));
        };
        entry(1, name.substr(0, kNameHalf), "Unable to send List Device Message (NameStart) id:%d");
        entry(2, name.size() > kNameHalf ? name.substr(kNameHalf) : std::string(),
              "Unable to send List Device Message (NameEnd) id:%d");
        entry(3, row.installed, "Unable to send List Device Message (Version) id:%d");
        entry(5, row.card, "Unable to send List Device Message (MediaVer) id:%d");
    }
    RpgMessage update(MT_RPG_LIST_ENTRY, 60);
    update.Put<std::uint32_t>(20, kCommandRow);
    update.PutText(28, "Update");
    Publish(update.bytes, "Unable to send List Device (Update)");
}

void ReprogrammingTask::AddSpecialDevice()
{
    if (!RpgSpecialDeviceSeen())
        return;
    std::lock_guard lock(RpgDevices().Lock());
    if (DeviceAt(kSpecialAddress) == nullptr)
        RpgDevices().Find(kSpecialAddress);
}

bool ReprogrammingTask::IncompatiblePair(std::uint8_t address)
{
    std::uint32_t result = RPG_OK;
    {
        std::lock_guard lock(RpgDevices().Lock());
        result = RpgIncompatiblePair(RpgDevices().Devices(), address);
    }
    if (result == RPG_OK)
        return false;
    SendError(address, static_cast<std::uint16_t>(result), true);
    return true;
}

void ReprogrammingTask::OfferDeviceVersions(const RpgTargetEntry& target)
{
    if (IncompatiblePair(target.address))
        return;
    std::string needed;
    {
        std::lock_guard lock(RpgDevices().Lock());
        if (const RpgDevice* device = DeviceAt(target.address)) {
            for (std::size_t i : m_pendingApps)
                if (RpgAppMeantFor(*device, m_appFiles[i].header) && device->needsApplication)
                    needed = m_appFiles[i].header.imageVersion;
        }
    }
    if (!needed.empty()) {
        RpgMessage m(MT_RPG_AVAILABLE_VERSION, 52);
        m.PutText(20, needed);
        Publish(m.bytes, "Unable to send PF Version Available message (prep)");
    }
    for (const RpgProgramImage& image : m_images) {
        if (image.address != target.address)
            continue;
        RpgMessage m(MT_RPG_AVAILABLE_VERSION, 52);
        m.PutText(20, image.file);
        Publish(m.bytes, "Unable to send PF Version Available message (gst)");
    }
}

void ReprogrammingTask::StartPowerCycleTimer()
{
    if (m_timer->Start(2, kPowerCycleMs, kPowerCycleTimer) != 0)
        DebugHistoryLog(&RpgHistory(), "Failed to Start Device Power Cycle timer");
}

void ReprogrammingTask::CollectLanguages(RpgDevice& device)
{
    for (std::size_t i = 0; i < m_langFiles.size(); ++i) {
        if (!RpgLanguageNeeded(device, m_langFiles[i].header, false, m_displayLanguage))
            continue;
        device.totalUnits += 2 * m_langFiles[i].header.size;
        m_pendingLangs.push_back(i);
        device.needsLanguage = true;
    }
}

void ReprogrammingTask::StartDeviceVersion(const RpgTargetEntry& target, const std::string& version)
{
    m_controllerUpdate = true;
    m_awaited = 1;
    m_finished = 0;
    if (IncompatiblePair(target.address))
        return;
    RpgDevice device;
    const PreppedApp* chosen = nullptr;
    {
        std::lock_guard lock(RpgDevices().Lock());
        RpgDevice* found = DeviceAt(target.address);
        if (found != nullptr) {
            for (std::size_t i : m_pendingApps)
                if (found->needsApplication && RpgAppMeantFor(*found, m_appFiles[i].header) &&
                    m_appFiles[i].header.imageVersion == version)
                    chosen = &m_appFiles[i];
            if (chosen != nullptr) {
                found->totalUnits = chosen->header.programSize;
                CollectLanguages(*found);
            }
            found->needsApplication = false;
            device = *found;
        }
    }
    const RpgProgramImage* image = nullptr;
    for (const RpgProgramImage& candidate : m_images)
        if (candidate.address == target.address && candidate.file == version)
            image = &candidate;
    if (chosen != nullptr) {
        SendListDevice(target.row, chosen->header.displayName);
        m_powerCycleNeeded = chosen->header.powerCycle != 0;
        StartAppSession(device, *chosen);
    } else if (image != nullptr) {
        SendListDevice(target.row, image->file);
        m_powerCycleNeeded = true;
        device.address = target.address;
        StartImageSession(device, *image);
    } else {
        DebugHistoryLog(&RpgHistory(), "Could not find selected controller version on media");
        SendError(target.address, RPG_ERR_NOT_ON_CARD, true);
        return;
    }
    StartPowerCycleTimer();
    SetSessionState(RPG_STATE_CONTROLLER_PROGRAMMING, 0);
}

void ReprogrammingTask::StartAppSession(const RpgDevice& device, const PreppedApp& file)
{
    if (!CardReady())
        return;
    const RpgAppHeader& h = file.header;
    RpgMessage m(MT_RPG_START_APP_SESSION, kRpgStartAppLength);
    m.Put<std::uint8_t>(20, device.address);
    m.Put<std::uint32_t>(24, device.totalUnits);
    m.Put<std::uint16_t>(28, h.format);
    m.Put<std::uint16_t>(30, h.dataOffset);
    m.Put<std::uint32_t>(32, h.size);
    m.Put<std::uint8_t>(36, h.sendSize);
    m.Put<std::uint8_t>(37, h.eraseVariant);
    m.Put<const char*>(40, file.file.c_str());
    if (PublishSimpleData(m.bytes, 0, 0) != 0)
        DebugHistoryLog(&RpgHistory(), "Unable to send Start PF Session message. Address: 0x%02x", device.address);
}

void ReprogrammingTask::StartImageSession(const RpgDevice& device, const RpgProgramImage& image)
{
    if (!CardReady())
        return;
    // The start names the file from the card's root; the text stays until
    // the next image session.
    std::string& name = m_imageName;
    const std::string root = CardPath("");
    name = image.path.rfind(root, 0) == 0 ? image.path.substr(root.size()) : image.path;
    while (!name.empty() && (name[0] == '\\' || name[0] == '/'))
        name.erase(0, 1);
    std::FILE* file = FSOpenFile(image.path.c_str(), "rb");
    char first = 0;
    if (file != nullptr) {
        first = static_cast<char>(std::fgetc(file));
        std::fclose(file);
    }
    const std::int64_t length = FSGetFileSize(image.path.c_str());
    RpgMessage m(MT_RPG_START_APP_SESSION, kRpgStartAppLength);
    m.Put<std::uint8_t>(20, device.address);
    m.Put<std::uint32_t>(24, static_cast<std::uint32_t>(length > 0 ? length : 0));
    m.Put<std::uint16_t>(28, first == 'S' ? PF_FORMAT_SREC : PF_FORMAT_HEX);
    m.Put<std::uint16_t>(30, 0);
    m.Put<std::uint32_t>(32, static_cast<std::uint32_t>(length > 0 ? length : 0));
    m.Put<const char*>(40, name.c_str());
    if (PublishSimpleData(m.bytes, 0, 0) != 0)
        DebugHistoryLog(&RpgHistory(), "Unable to send Start PF Session message. Address: 0x%02x", device.address);
}

void ReprogrammingTask::StartLanguageSession(const RpgDevice& device, std::size_t file, bool countInProgress,
                                             bool select)
{
    if (!CardReady())
        return;
    const RpgLanguageHeader& h = m_langFiles[file].header;
    const std::uint16_t last =
        device.languageCount >= 1 && device.languageCount <= RpgDevice::kLanguages
            ? device.languages[device.languageCount - 1].number
            : 0;
    RpgMessage m(MT_RPG_START_LANG_SESSION, kRpgStartLanguageLength);
    m.Put<std::uint8_t>(20, device.address);
    m.Put<std::uint32_t>(24, device.totalUnits);
    m.Put<std::uint16_t>(28, h.language);
    m.Put<std::uint16_t>(30, last);
    m.Put<std::uint32_t>(32, h.size);
    m.Put<std::uint16_t>(36, h.dataOffset);
    m.Put<std::uint8_t>(38, countInProgress ? 1 : 0);
    m.Put<std::uint8_t>(39, select ? 1 : 0);
    m.Put<const char*>(40, m_langFiles[file].file.c_str());
    m_langStarted.insert({device.address, file});
    if (PublishSimpleData(m.bytes, 0, 0) != 0)
        DebugHistoryLog(&RpgHistory(), "Unable to send Start PFLang Session message. Address: 0x%02x",
                        device.address);
}

bool ReprogrammingTask::StartNextLanguage(RpgDevice& device, bool countInProgress, bool select)
{
    for (std::size_t i : m_pendingLangs) {
        if (m_langStarted.count({device.address, i}) != 0 ||
            !RpgLanguageNeeded(device, m_langFiles[i].header, false, m_displayLanguage))
            continue;
        StartLanguageSession(device, i, countInProgress, select);
        return true;
    }
    return false;
}

void ReprogrammingTask::StartUpdateSessions(bool operatorStart)
{
    struct Start {
        RpgDevice device;
        const PreppedApp* app;
    };
    std::vector<Start> starts;
    {
        std::lock_guard lock(RpgDevices().Lock());
        std::vector<RpgDevice>& devices = RpgDevices().Devices();
        for (RpgDevice& device : devices) {
            if (!device.dependsOnAnother)
                continue;
            bool other = false;
            for (const RpgDevice& d : devices)
                if (&d != &device && (d.address == device.dependencyAddress ||
                                      (d.nameClass == device.dependencyClass && d.nameFunction == device.dependencyFunction)))
                    other = other || d.needsApplication || d.needsLanguage;
            device.dependsOnAnother = other;
        }
        for (RpgDevice& device : devices) {
            if (device.dependsOnAnother)
                continue;
            const PreppedApp* app = nullptr;
            if (device.needsApplication)
                for (std::size_t i : m_pendingApps)
                    if (app == nullptr && RpgAppMeantFor(device, m_appFiles[i].header))
                        app = &m_appFiles[i];
            starts.push_back({device, app});
        }
    }
    StartPowerCycleTimer();
    for (Start& start : starts) {
        if (start.app != nullptr) {
            if (!IncompatiblePair(start.device.address))
                StartAppSession(start.device, *start.app);
            continue;
        }
        StartNextLanguage(start.device, operatorStart, false);
    }
}

void ReprogrammingTask::OnDeviceStatus(std::uint8_t address, std::uint32_t status, std::uint32_t value)
{
    if (value != 0) {
        m_deviceError = value;
        SendError(address, static_cast<std::uint16_t>(value), false);
    }
    bool languageStarted = false;
    if (status == PF_STATUS_DONE) {
        RpgDevice device;
        bool followUps = false;
        {
            std::lock_guard lock(RpgDevices().Lock());
            RpgDevice* found = DeviceAt(address);
            if (found != nullptr && found->waitForRestart && !found->waiting) {
                found->waiting = true;
                found->retries = 0;
                found->needsApplication = false;
                RpgCanSendQuery(address);
                return;
            }
            if (found != nullptr) {
                found->bootMode = false;
                found->needsApplication = false;
                device = *found;
                followUps = found->startFollowUps;
            }
        }
        if (device.address == address) {
            languageStarted = StartNextLanguage(device, true, false);
            if (!languageStarted && followUps)
                StartUpdateSessions(true);
        }
    }
    if (!languageStarted) {
        if (const RpgTargetEntry* target = TargetOf(address))
            SendRowStatus(target->row, status, value, "Unable to send Device Status message");
    }
    if ((status != PF_STATUS_DONE && status != PF_STATUS_FAILED) || languageStarted)
        return;
    ++m_finished;
    if (m_finished < m_awaited)
        return;
    if (m_deviceError != 0) {
        SendError(address, static_cast<std::uint16_t>(m_deviceError), true);
    } else {
        const bool controllers = m_controllerUpdate;
        const bool languages = m_languageUpdate;
        const bool display = m_displayUpdate;
        const bool powerCycle = m_powerCycleNeeded;
        m_state = RPG_STATE_IDLE;
        if (controllers)
            SetSessionState(RPG_STATE_COMPLETED, powerCycle ? 2 : 1);
        else if (display)
            SetSessionState(RPG_STATE_COMPLETED, 0);
        else
            SetSessionState(RPG_STATE_IDLE, 0);
        if (languages)
            RpgCanSendLanguageEnd();
    }
    m_timer->Stop();
    m_awaited = m_finished = 0;
    m_deviceError = 0;
    m_controllerUpdate = m_languageUpdate = false;
    SendFlag(MT_RPG_SELECT_ENABLE, true);
}

void ReprogrammingTask::OnPowerCycleTick()
{
    std::vector<std::uint8_t> lost;
    {
        std::lock_guard lock(RpgDevices().Lock());
        for (RpgDevice& device : RpgDevices().Devices()) {
            if (device.waiting && device.retries < kRestartQueries) {
                RpgCanSendQuery(device.address);
                ++device.retries;
            } else if (device.waiting && device.retries >= kRestartQueries) {
                lost.push_back(device.address);
            }
        }
    }
    for (std::uint8_t address : lost) {
        RpgMessage m(MT_RPG_DEVICE_STATUS, 32);
        m.Put<std::uint8_t>(21, address);
        m.Put<std::uint32_t>(24, PF_STATUS_FAILED);
        m.Put<std::uint32_t>(28, PF_ERR_TIMEOUT);
        MsgQSend(GetQueueId(), m.bytes, m.size, 0);
    }
}

void ReprogrammingTask::OnRescan()
{
    if (!CardReady())
        return;
    {
        std::lock_guard lock(RpgDevices().Lock());
        for (RpgDevice& device : RpgDevices().Devices()) {
            device.flags &= static_cast<std::uint16_t>(
                ~(RPG_INFO_SEEN_AGAIN | RPG_INFO_APPLICATION_VERSION | RPG_INFO_BOOT_VERSION | RPG_INFO_PART_NUMBER));
            device.waitForRestart = device.waiting = false;
            device.retries = 0;
        }
    }
    RpgForgetSpecialDevice();
    QueryAll();
    TimeBaseSleep(kRescanWaitMs);
    {
        std::lock_guard lock(RpgDevices().Lock());
        RpgDevices().DropStale();
    }
    SendDeviceList();
}

void ReprogrammingTask::OnLanguage(const char* code)
{
    const std::uint16_t number = RpgLanguageNumber(code);
    if (number == 0)
        return;
    m_displayLanguage = number;
    if (!m_controllerUpdate)
        m_awaited = m_finished = 0;
    std::vector<std::pair<RpgDevice, std::size_t>> starts;
    {
        std::lock_guard lock(RpgDevices().Lock());
        for (std::size_t i = 0; i < m_langFiles.size(); ++i) {
            if (m_langFiles[i].header.language != number)
                continue;
            for (const RpgDevice& device : RpgDevices().Devices()) {
                if (!RpgLanguageMeantFor(device, m_langFiles[i].header))
                    continue;
                const std::uint32_t result = RpgMatchLanguage(device, m_langFiles[i].header);
                if (result == RPG_OK || result == RPG_ERR_NO_LANGUAGE)
                    starts.emplace_back(device, i);
            }
        }
    }
    for (const auto& [device, file] : starts) {
        m_languageUpdate = true;
        ++m_awaited;
        StartLanguageSession(device, file, false, true);
    }
}
