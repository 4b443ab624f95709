#include "CormiraKX3UIApp/Coordinators/KXQJAdvancedSettingsModel.hpp"

#include <cstring>

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "IPC/IPCMessage.hpp"

namespace {

constexpr std::size_t kBodyAt = 20;
constexpr std::size_t kEntrySize = 8;

KXMainCoordinator* Main() { return KXMainCoordinator::Instance(); }

}  // namespace

KXQJAdvancedSettingsModel::KXQJAdvancedSettingsModel(UIHandlerRouter*) {}
KXQJAdvancedSettingsModel::~KXQJAdvancedSettingsModel() = default;

bool KXQJAdvancedSettingsModel::ProcessMessage(const IPCMessage& message)
{
    switch (message.Type()) {
    case MT_GDR_UI_UPDATE:
        return OnUpdate(message);
    case MT_QJ_ADV_SETTINGS_STORED_DATA_AVAILABLE:
        OnTable(message);
        return true;
    case MT_QJ_ADV_SETTINGS_DATA_UPDATE:
        OnSingleUpdate(message);
        return true;
    default:
        return false;
    }
}

bool KXQJAdvancedSettingsModel::OnUpdate(const IPCMessage& message)
{
    if (message.Size() < 33 && message.Word(20) != UI_RVX_DISCONNECTED)
        return false;
    switch (message.Word(20)) {
    case UI_RVX_DISCONNECTED:
        ResetIfCapable();
        return true;
    case UI_QJ_ADV_SETTINGS_CAPABLE:
        m_capable = message.Bytes()[32] != 0 ? 1 : 0;
        if (KXMainCoordinator* main = Main())
            main->GetGuidanceCoordinator().UpdateHelmsureStatus();
        return true;
    case UI_QJ_ADV_SETTINGS_CHANGED_ACCEPTED:
        if (message.Bytes()[32] != 0) {
            for (Entry& entry : m_entries)
                if (entry.id == m_pendingId && m_pendingId != 0) {
                    entry.value = m_pendingValue;
                    break;
                }
        } else {
            // The pages show the unit's values again.
            RefreshPages();
        }
        m_pendingId = 0;
        m_pendingValue = 0;
        SendNext();
        return true;
    default:
        return false;
    }
}

void KXQJAdvancedSettingsModel::OnTable(const IPCMessage& message)
{
    // Only the entries the unit's record holds; a short record leaves the
    // rest as they were.
    for (std::size_t i = 0; i < kEntries; ++i) {
        const std::size_t at = kBodyAt + i * kEntrySize;
        if (at + 7 > message.Size())
            break;
        Entry& entry = m_entries[i];
        std::memcpy(&entry.id, message.Bytes() + at, 4);
        entry.value = message.Bytes()[at + 4];
        entry.minimum = message.Bytes()[at + 5];
        entry.maximum = message.Bytes()[at + 6];
    }
    ForgetChanges();
    RefreshPages();
}

void KXQJAdvancedSettingsModel::OnSingleUpdate(const IPCMessage& message)
{
    if (message.Size() < kBodyAt + 5)
        return;
    const std::uint32_t id = message.Word(kBodyAt);
    for (Entry& entry : m_entries) {
        if (entry.id != id)
            continue;
        entry.value = message.Bytes()[kBodyAt + 4];
        ForgetChanges();
        RefreshPages();
        return;
    }
}

void KXQJAdvancedSettingsModel::ForgetChanges()
{
    m_pendingId = 0;
    m_pendingValue = 0;
    m_queue.clear();
    m_resetRequested = false;
}

bool KXQJAdvancedSettingsModel::GetSetting(std::uint32_t id, double& value, float& minimum, float& maximum) const
{
    for (const Entry& entry : m_entries) {
        if (entry.id != id || id == 0)
            continue;
        value = entry.value;
        minimum = entry.minimum;
        maximum = entry.maximum;
        return true;
    }
    return false;
}

void KXQJAdvancedSettingsModel::RequestChange(std::uint32_t id, std::uint8_t value)
{
    m_queue[id] = value;
    if (m_pendingId == 0)
        SendNext();
}

void KXQJAdvancedSettingsModel::RequestResetToDefaults()
{
    m_queue[kResetToDefaults] = 1;
    if (m_pendingId == 0)
        SendNext();
}

void KXQJAdvancedSettingsModel::SendNext()
{
    KXMainCoordinator* main = Main();
    if (m_queue.count(kResetToDefaults) != 0) {
        // Until the unit sends its table again nothing else goes out.
        if (m_resetRequested)
            return;
        m_resetRequested = true;
        m_pendingId = kResetToDefaults;
        m_pendingValue = 0;
        if (main != nullptr)
            main->GetGuidanceCoordinator().RequestAdvancedSettingResetToDefault();
        m_entries = {};
        RefreshPages();
        return;
    }
    if (m_queue.empty())
        return;
    const auto first = m_queue.begin();
    m_pendingId = first->first;
    m_pendingValue = first->second;
    m_queue.erase(first);
    if (main != nullptr)
        main->GetGuidanceCoordinator().RequestAdvancedSettingChange(m_pendingId, m_pendingValue);
}

void KXQJAdvancedSettingsModel::ResetIfCapable()
{
    if (m_capable != 1)
        return;
    m_entries = {};
    ForgetChanges();
    m_capable = 0;
}

void KXQJAdvancedSettingsModel::RefreshPages()
{
    if (KXMainCoordinator* main = Main())
        main->GetGuidanceCoordinator().RefreshHelmsureAdvancedSettingsPages();
}
