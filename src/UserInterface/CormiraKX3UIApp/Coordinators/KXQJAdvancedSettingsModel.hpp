#pragma once

#include <array>
#include <cstdint>
#include <map>

class IPCMessage;
class UIHandlerRouter;

// The six advanced settings the steering unit publishes, and the changes the
// operator asked for. One change is with the unit at a time: the next goes
// out only once the unit accepted or refused the last, so answers can be
// matched to what was asked.
class KXQJAdvancedSettingsModel {
public:
    static constexpr std::uint32_t kResetToDefaults = 256;
    static constexpr std::size_t kEntries = 6;

    struct Entry {
        std::uint32_t id = 0;
        std::uint8_t value = 0;
        std::uint8_t minimum = 0;
        std::uint8_t maximum = 0;
    };

    explicit KXQJAdvancedSettingsModel(UIHandlerRouter* router);
    virtual ~KXQJAdvancedSettingsModel();
    KXQJAdvancedSettingsModel(const KXQJAdvancedSettingsModel&) = delete;
    KXQJAdvancedSettingsModel& operator=(const KXQJAdvancedSettingsModel&) = delete;

    // True when it took the message.
    bool ProcessMessage(const IPCMessage& message);
    // False when the unit did not publish the id.
    bool GetSetting(std::uint32_t id, double& value, float& minimum, float& maximum) const;
    void RequestChange(std::uint32_t id, std::uint8_t value);
    void RequestResetToDefaults();
    // 1 when the unit has advanced settings.
    std::int32_t GetCapable() const { return m_capable; }
    bool IsCapable() const { return m_capable == 1; }
    void ResetIfCapable();
    std::uint32_t GetPendingId() const { return m_pendingId; }

private:
    bool OnUpdate(const IPCMessage& message);
    void OnTable(const IPCMessage& message);
    void OnSingleUpdate(const IPCMessage& message);
    void ForgetChanges();
    void SendNext();
    void RefreshPages();

    std::int32_t m_capable = 0;
    std::array<Entry, kEntries> m_entries{};
    std::uint32_t m_pendingId = 0;
    std::uint8_t m_pendingValue = 0;
    std::map<std::uint32_t, std::uint8_t> m_queue;
    bool m_resetRequested = false;
};
