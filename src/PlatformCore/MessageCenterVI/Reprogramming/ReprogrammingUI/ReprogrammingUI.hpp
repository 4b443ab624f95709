#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ReprogrammingUI/ReprogrammingVIItem.hpp"
#include "ReprogrammingUI/ReprogrammingWidgets.hpp"
#include "VIFC/VIList.hpp"
#include "VIFC/VILister.hpp"

struct VIAPIContext;
class VIObjectPool;

// Button ids the pool's objects post to "PlatformUI" as MT_RPG_BUTTON.
constexpr std::uint16_t RPG_BUTTON_CHANGE_VERSION = 1054;
constexpr std::uint16_t RPG_BUTTON_ACCEPT = 1073;
constexpr std::uint16_t RPG_BUTTON_CANCEL_CHOICE = 1074;
constexpr std::uint16_t RPG_BUTTON_RESCAN = 1041;

// The software update page 1042 kept in step with the reprogramming task:
// the list, the version choice, the device list and status fields, the
// progress bar and the alarms. Runs on the "PlatformUI" thread; the list's
// scroll buttons move it from the terminal's thread, hence the one lock
// around every use of the lister.
class ReprogrammingUI {
public:
    // Sends a message to the reprogramming task: (bytes, length).
    using Publish = std::function<void(const std::uint8_t*, std::uint32_t)>;
    // Sends the objects made at run time to the terminal.
    using TransferPool = std::function<void()>;
    using Lister = VILister<ReprogrammingVIItem, ReprogrammingDisplayEntry, VIList, ReprogrammingListerButton,
                            ReprogrammingUI>;

    struct DisplayRow {
        std::string name;              // the personality's name of the display
        std::string installedVersion;  // the running version folder
        // Reads "UpgradeDate" of the installed manifest, "" when none; read at
        // start and again whenever the task sends the display row's date.
        std::function<std::string()> upgradeDate;
        bool advanced = true;          // the advanced personality (else the basic one)
    };

    static constexpr std::size_t kMaxVersions = 4;
    static constexpr std::size_t kMaxDeviceText = 256;
    static constexpr std::size_t kStatusFields = 10;
    static constexpr const char* kQueueName = "PlatformUI";
    // The list on page 1042: five rows, scrolled by its own up and down
    // buttons, which also move the current row.
    static constexpr int kRows = 5;
    static constexpr std::uint16_t kListObject = 1052;
    static constexpr std::uint16_t kUpFace = 1209, kDownFace = 1208;

    // Without a pool the list keeps its items but draws nothing.
    ReprogrammingUI(VIAPIContext* context, VIObjectPool* pool, Publish publish, DisplayRow display,
                    TransferPool transfer = {});
    ~ReprogrammingUI();
    ReprogrammingUI(const ReprogrammingUI&) = delete;
    ReprogrammingUI& operator=(const ReprogrammingUI&) = delete;

    // Builds the list into the pool and adds the display row; called once
    // as the task starts.
    void Initialize();
    // One message of the reprogramming tasks or of the pool's objects, as
    // received (length bytes from the header on).
    void ProcessMessage(const std::uint8_t* message, std::uint32_t length);

    // A release of one of the list's buttons, on the terminal's thread.
    void OnListerButton(std::uint16_t id);

    // Copies of the list's items in their order, and the current one's index.
    std::vector<ReprogrammingVIItem> Items() const;
    int CurrentRow() const;
    // The list's scroll buttons, null before Initialize or without a pool.
    ReprogrammingListerButton* UpButton() const;
    ReprogrammingListerButton* DownButton() const;
    std::string VersionText(std::size_t item) const;  // 1 to 4
    std::string DeviceText() const;

private:
    void ListEntry(const std::uint8_t* message, std::uint32_t length);
    void Button(std::uint16_t id);
    void SessionState(std::uint32_t state, std::uint32_t value);
    // The display's offer text and the card's version under it, or neither.
    void ShowOffer(bool display);
    // The alarm's completion text and note and its error text.
    void ResultTexts(std::uint16_t completion, std::uint16_t note, std::uint16_t error);
    void Error(std::uint16_t code, bool alarm);
    void ClearDeviceFields();
    void AlarmLook(bool error);
    void AlarmButton(std::uint16_t button);
    void SoftKeys(std::uint16_t mask);
    void ActiveMask(std::uint16_t mask);
    void Reference(std::uint16_t object, std::uint16_t target);
    void String(std::uint16_t object, const std::string& text);
    void Send(std::uint32_t type, std::uint32_t length, std::uint8_t row, const std::string& text = {});
    // Under m_lock.
    ReprogrammingVIItem* Find(std::uint32_t rowId);
    ReprogrammingVIItem* Current();
    void Clear();
    void ReformatDates();
    // Called with the lock held or before the list exists.
    void LoadUpgradeDate(ReprogrammingVIItem& row);
    std::int32_t DateFormat() const;

    VIAPIContext* m_context;
    VIObjectPool* m_pool;
    Publish m_publish;
    DisplayRow m_display;
    TransferPool m_transfer;
    mutable std::mutex m_lock;
    Lister m_lister;
    std::vector<std::uint8_t> m_deviceRows;
    std::string m_deviceText;
    std::string m_versions[kMaxVersions + 1];
    std::size_t m_versionCount = 0;
    int m_chosenIndex = -1;
    bool m_displayOffered = false;
    std::string m_cardVersion;  // the display row's version on the card
};

// The alarm masks' acknowledgement: 5035 sends its current code, 1327 code
// 8, to "PlReprog" while acknowledging is enabled. Shared by the terminal's
// thread (acknowledgements) and "PlatformUI" (the state changes).
class ReprogrammingAlarm {
public:
    static constexpr std::uint16_t kReprogrammingAlarm = 5035;
    static constexpr std::uint16_t kIncompatibleAlarm = 1327;

    explicit ReprogrammingAlarm(std::uint16_t id) : m_id(id) {}
    void SetAcknowledge(bool enabled, std::uint16_t code)
    {
        m_code = code;
        m_enabled = enabled;
    }
    bool AcknowledgeEnabled() const { return m_enabled; }
    std::uint16_t Code() const { return m_code; }
    // code 0 is an acknowledgement.
    void OnAcknowledge(std::uint8_t code);

private:
    std::uint16_t m_id;
    std::atomic<bool> m_enabled{true};
    std::atomic<std::uint16_t> m_code{1};
};

// The two alarms of the single instance.
ReprogrammingAlarm& RpgAlarm5035();
ReprogrammingAlarm& RpgAlarm1327();

// A release of a ReprogrammingListerButton: to the list of the running
// instance, if any.
void ReprogrammingListerButtonReleased(std::uint16_t id);

// The message center's active mask changed: entering 1042 from any mask
// but 5035 and 1065 posts MT_RPG_BUTTON 1041 to "PlatformUI".
void ReprogrammingUIMaskChanged(std::uint16_t newMask, std::uint16_t previousMask);

// The error text object of a code.
std::uint16_t RpgErrorText(std::uint16_t code);

// A text field of a received message: from `at` up to its terminator, at
// most field - 1 characters, never past length.
std::string RpgTextField(const std::uint8_t* message, std::uint32_t length, std::size_t at, std::size_t field);
