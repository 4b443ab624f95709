#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "IPC/IPCTaskBase.hpp"
#include "Reprogramming/DisplayUpdate.hpp"
#include "Reprogramming/ManifestFile.hpp"
#include "Reprogramming/RpgDevices.hpp"
#include "Reprogramming/RpgSelection.hpp"
#include "TimerService/NRVTimer.hpp"

// Messages of the reprogramming task ("PlReprog"), received from the user
// interface and the system manager.
constexpr std::uint32_t MT_RPG_USER_ACK = 0x02040010;
constexpr std::uint32_t MT_RPG_LANGUAGE = 0x02040011;
constexpr std::uint32_t MT_RPG_RESCAN = 0x02040014;
constexpr std::uint32_t MT_RPG_ROW_SELECTED = 0x0204001B;
constexpr std::uint32_t MT_RPG_VERSION_SELECTED = 0x0204001D;
constexpr std::uint32_t MT_RPG_NEW_DEVICE = 0x0204001E;
// Sent to every consumer registered for the type (the same number may mean
// another thing received).
constexpr std::uint32_t MT_RPG_SESSION_STATE = 0x02040010;
constexpr std::uint32_t MT_RPG_PROGRESS = 0x02040013;
constexpr std::uint32_t MT_RPG_LIST_ENTRY = 0x02040014;
constexpr std::uint32_t MT_RPG_LIST_DEVICE = 0x02040015;
constexpr std::uint32_t MT_RPG_DEVICE_STATUS = 0x02040016;
constexpr std::uint32_t MT_RPG_ERROR = 0x02040017;
constexpr std::uint32_t MT_RPG_AVAILABLE_VERSION = 0x0204001C;
constexpr std::uint32_t MT_RPG_SELECT_ENABLE = 0x0204001F;
constexpr std::uint32_t MT_RPG_REBOOTING = 0x02040020;
constexpr std::uint32_t MT_RPG_DISPLAY_UPDATE = 0x02040021;
constexpr std::uint32_t MT_RPG_SYSTEM_BUNDLE = 0x02040022;

// The operator's acknowledgements.
enum : std::uint16_t {
    RPG_ACK_START = 3,
    RPG_ACK_SUCCESS = 6,
    RPG_ACK_ERROR = 7,
    RPG_ACK_CANCEL = 8,
};

// Session states.
enum : std::uint32_t {
    RPG_STATE_CHECKING = 0,
    RPG_STATE_IDLE = 1,
    RPG_STATE_UPDATE_AVAILABLE = 2,
    RPG_STATE_DISPLAY_PROGRAMMING = 3,
    RPG_STATE_CONTROLLER_PROGRAMMING = 4,
    RPG_STATE_COMPLETED = 6,
    RPG_STATE_CANCELLED = 7,
    RPG_STATE_ERROR = 8,
};

// "RpgMain": decides whether the card holds a display update or files for
// the controllers on the bus (AutoCheck: 10 s after start, on a card and on
// a new device), tells the user interface, installs or switches display
// versions on the operator's word and starts and follows the controllers'
// sessions that "RpgPF" runs.
class ReprogrammingTask : public IPCTaskBase, private DisplayUpdateHost {
public:
    static constexpr const char* kQueueName = "PlReprog";
    static constexpr std::uint32_t kDevicesOnlineMs = 10000;
    static constexpr std::uint32_t kDevicesOnlineTimer = 2;
    static constexpr std::uint32_t kPowerCycleTimer = 1;
    static constexpr std::uint32_t kPowerCycleMs = 10000;
    static constexpr std::uint8_t kRestartQueries = 21;

    explicit ReprogrammingTask(void* application);
    ~ReprogrammingTask() override;

    bool ControllerReprogrammingEnabled() const { return m_controllerEnabled; }

protected:
    std::uint32_t InitializeTask() override;
    void Start() override;
    void Stop() override;
    void Quit() override;
    void ProcessMessage(const IPCMessage& message) override;
    // The claims' results are taken before the start command too.
    bool AcceptMessage(const IPCMessage* message) override;

private:
    // DisplayUpdateHost
    void SetSessionState(std::uint32_t state, std::uint32_t value) override;
    std::uint32_t SessionState() const override { return m_state; }
    void ReportError(std::uint16_t code) override { SendError(0, code, true); }
    void SendProgress(std::uint32_t percent) override;
    bool CardPresent() const override;
    bool ControllerUpdatePending() const override { return m_controllerUpdate || m_languageUpdate; }

    void AutoCheck();
    void OnUserAck(std::uint16_t code);
    void OnRowSelected(std::uint8_t row);
    void OnVersionSelected(std::uint8_t row, const std::string& version);
    void OnMediaStatus(std::uint8_t now, std::uint8_t before);
    void OnTimer(std::uint32_t id);
    void OnClaimSettled();
    void OnClaimFailed(bool reclaim);
    void HandleRemoval();
    void ResumeAutoCheck(const char* text);
    void InstallFromCard();

    void SendError(std::uint8_t address, std::uint16_t code, bool alarm);
    void SendFlag(std::uint32_t type, bool flag);
    void SendText(std::uint32_t type, const std::string& text);
    void SendListEntry(std::uint32_t row, std::uint32_t column, const std::string& text);
    void SendDisplayRow();
    void Publish(void* message, const char* failure);

    // The controllers' part.
    struct PreppedApp {
        RpgAppHeader header;
        std::string file;
    };
    struct PreppedLanguage {
        RpgLanguageHeader header;
        std::string file;
    };
    void EmptyLists();
    void QueryAll();
    void ReadControllerFiles();
    void WaitForInformation(std::uint8_t address);
    void DecideControllerNeeds();
    void OfferDevices();
    void SendDeviceList();
    void AddSpecialDevice();
    const RpgTargetEntry* TargetOf(std::uint8_t address) const;
    const RpgTargetEntry* TargetRow(std::uint8_t row) const;
    bool IncompatiblePair(std::uint8_t address);
    void OfferDeviceVersions(const RpgTargetEntry& target);
    void StartDeviceVersion(const RpgTargetEntry& target, const std::string& version);
    void StartUpdateSessions(bool operatorStart);
    void CollectLanguages(RpgDevice& device);
    void StartAppSession(const RpgDevice& device, const PreppedApp& file);
    void StartImageSession(const RpgDevice& device, const RpgProgramImage& image);
    bool StartNextLanguage(RpgDevice& device, bool countInProgress, bool select);
    void StartLanguageSession(const RpgDevice& device, std::size_t file, bool countInProgress, bool select);
    void OnDeviceStatus(std::uint8_t address, std::uint32_t status, std::uint32_t value);
    void OnPowerCycleTick();
    void OnRescan();
    void OnLanguage(const char* code);
    void SendListDevice(std::uint8_t row, const std::string& name);
    void SendRowStatus(std::uint8_t row, std::uint32_t status, std::uint32_t value, const char* failure);
    void StartPowerCycleTimer();

    std::vector<PreppedApp> m_appFiles;
    std::vector<std::size_t> m_pendingApps;
    std::vector<PreppedLanguage> m_langFiles;
    std::vector<std::size_t> m_pendingLangs;
    // (address, language file) pairs whose session was started in this run.
    std::set<std::pair<std::uint8_t, std::size_t>> m_langStarted;
    std::vector<RpgProgramImage> m_images;
    std::vector<RpgTargetEntry> m_targets;
    std::uint8_t m_awaited = 0;
    std::uint8_t m_finished = 0;
    std::uint8_t m_nextRow = 2;
    std::uint32_t m_deviceError = 0;
    std::uint16_t m_displayLanguage = 0;
    std::string m_imageName;

    void* m_application;
    std::uint32_t m_state = RPG_STATE_IDLE;
    ManifestFile m_manifest;
    DisplayUpdate m_update{*this};
    bool m_displayUpdate = false;
    bool m_controllerUpdate = false;
    bool m_languageUpdate = false;
    bool m_displayInstalled = false;
    std::unique_ptr<NRVTimer> m_timer;
    bool m_powerCycleNeeded = false;
    bool m_devicesOnline = true;
    bool m_autoCheckAllowed = true;
    bool m_removalPending = false;
    bool m_listOnBoardVersions = true;
    bool m_controllerEnabled = true;
    // The operator cancelled the offer of the card that is in: no offer again
    // until a card is put in.
    bool m_offerDeclined = false;
    // Whose claims still run on the bus: the set-up's or the start's reclaim.
    enum class Claims { None, SetUp, Reclaim };
    Claims m_claims = Claims::None;
    // A start came while the set-up's claims ran: its reclaim follows them.
    bool m_reclaimDue = false;
};

// The session state as the last state change left it, for the bus callbacks.
std::uint32_t ReprogrammingSessionState();
// The bus callback's own change of that copy (0 after a new device notice).
void ReprogrammingSetSessionStateCopy(std::uint32_t state);

// Posts the display's new language code (two letters) to "PlReprog".
void ReprogrammingTaskLanguage(const char* code);

// The keycard and download functions' claims take 250 ms of bus time each,
// side by side: begun at the message center's start, they run beside the
// terminal's claims and its status task's start instead of after them, and
// the task's set-up takes them up. End closes them when no task came to.
void ReprogrammingBeginClaims();
void ReprogrammingEndClaims();

// "RpgMain" (row 0/6000) with the message center's application object.
void ReprogrammingTaskMain(void* application);
// Sets the task's enabled bit and spawns it: 0, or 81.
std::uint32_t ReprogrammingTaskSpawn(void* application);
