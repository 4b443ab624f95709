#pragma once

#include <cstdint>

class IPCMessage;
class UIHandlerRouter;

// The steering unit's advanced settings table. Not built yet: the unit is
// never reported capable and the table stays empty.
class KXQJAdvancedSettingsModel {
public:
    explicit KXQJAdvancedSettingsModel(UIHandlerRouter* router);
    virtual ~KXQJAdvancedSettingsModel();
    KXQJAdvancedSettingsModel(const KXQJAdvancedSettingsModel&) = delete;
    KXQJAdvancedSettingsModel& operator=(const KXQJAdvancedSettingsModel&) = delete;

    // True when it took the message.
    bool ProcessMessage(const IPCMessage& message);
    // 1 when the unit has advanced settings.
    std::int32_t GetCapable() const { return m_capable; }
    bool IsActive() const { return m_capable == 1; }
    void Reset() { m_capable = 0; }

    // Until the model reads the unit only the tests set these.
    void SetCapable(std::int32_t capable) { m_capable = capable; }
    void SetHandledType(std::uint32_t type) { m_handledType = type; }
    std::uint32_t GetMessagesOffered() const { return m_offered; }

private:
    UIHandlerRouter* m_router;
    std::int32_t m_capable = 0;
    std::uint32_t m_handledType = 0;
    std::uint32_t m_offered = 0;
};
