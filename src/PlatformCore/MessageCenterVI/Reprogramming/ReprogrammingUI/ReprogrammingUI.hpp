#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ReprogrammingUI/ReprogrammingVIItem.hpp"

struct VIAPIContext;

// Button ids the pool's objects post to "PlatformUI" as MT_RPG_BUTTON.
constexpr std::uint16_t RPG_BUTTON_CHANGE_VERSION = 1054;
constexpr std::uint16_t RPG_BUTTON_ACCEPT = 1073;
constexpr std::uint16_t RPG_BUTTON_CANCEL_CHOICE = 1074;
constexpr std::uint16_t RPG_BUTTON_RESCAN = 1041;

// The software update page 1042 kept in step with the reprogramming task:
// the list, the version choice, the device list and status fields, the
// progress bar and the alarms. Runs on the "PlatformUI" thread; the list is
// also read from the terminal's thread, hence the lock.
class ReprogrammingUI {
public:
    // Sends a message to the reprogramming task: (bytes, length).
    using Publish = std::function<void(const std::uint8_t*, std::uint32_t)>;

    struct DisplayRow {
        std::string name;              // the personality's name of the display
        std::string installedVersion;  // the running version folder
        std::string upgradeDate;       // "UpgradeDate" of the installed manifest, empty when none
        bool advanced = true;          // the advanced personality (else the basic one)
    };

    static constexpr std::size_t kMaxVersions = 4;
    static constexpr std::size_t kMaxDeviceText = 256;
    static constexpr std::size_t kStatusFields = 10;
    static constexpr const char* kQueueName = "PlatformUI";
    // The rows the page shows: row k is button 1600 + 10 k holding its
    // background (+1), name (+2), installed version (+3), date label (+4),
    // date (+5), media label (+6) and media version (+7).
    static constexpr std::size_t kRows = 5;
    static constexpr std::uint16_t RowButton(std::size_t row) { return static_cast<std::uint16_t>(1600 + 10 * row); }

    ReprogrammingUI(VIAPIContext* context, Publish publish, DisplayRow display);

    // The display row; called once as the task starts.
    void Initialize();
    // One message of the reprogramming tasks or of the pool's objects, as
    // received (length bytes from the header on).
    void ProcessMessage(const std::uint8_t* message, std::uint32_t length);

    // Copies for the tests and the lister's rows.
    std::vector<ReprogrammingVIItem> Items() const;
    std::string VersionText(std::size_t item) const;  // 1 to 4
    std::string DeviceText() const;

private:
    void ListEntry(const std::uint8_t* message, std::uint32_t length);
    void Button(std::uint16_t id);
    void SessionState(std::uint32_t state, std::uint32_t value);
    void Error(std::uint16_t code, bool alarm);
    void ClearDeviceFields();
    void AlarmLook(bool error);
    void AlarmButton(std::uint16_t button);
    void SoftKeys(std::uint16_t mask);
    void ActiveMask(std::uint16_t mask);
    void Reference(std::uint16_t object, std::uint16_t target);
    void String(std::uint16_t object, const std::string& text);
    void Send(std::uint32_t type, std::uint32_t length, std::uint8_t row, const std::string& text = {});
    ReprogrammingVIItem* Find(std::uint32_t rowId);
    void Sort();
    void ReformatDates();
    // Sends what changed in the shown rows; all of them after a Forget (the
    // terminal may hold the pool's own values again).
    void Refresh();
    std::int32_t DateFormat() const;
    void Forget();

    VIAPIContext* m_context;
    Publish m_publish;
    DisplayRow m_display;
    mutable std::mutex m_lock;
    std::vector<ReprogrammingVIItem> m_items;
    std::size_t m_current = 0;
    std::vector<std::uint8_t> m_deviceRows;
    std::string m_deviceText;
    std::string m_versions[kMaxVersions + 1];
    std::size_t m_versionCount = 0;
    int m_chosenIndex = -1;
    ReprogrammingRowFill m_shown[kRows];
    bool m_shownKnown[kRows] = {};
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

// The message center's active mask changed: entering 1042 from any mask
// but 5035 and 1065 posts MT_RPG_BUTTON 1041 to "PlatformUI".
void ReprogrammingUIMaskChanged(std::uint16_t newMask, std::uint16_t previousMask);

// The error text object of a code.
std::uint16_t RpgErrorText(std::uint16_t code);

// A text field of a received message: from `at` up to its terminator, at
// most field - 1 characters, never past length.
std::string RpgTextField(const std::uint8_t* message, std::uint32_t length, std::size_t at, std::size_t field);
