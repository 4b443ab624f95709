#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "TaskController/TCE_DeviceConfigurationDescription.hpp"

class TCE_ProcessDataMessageBase;
class TCE_SystemInterface;
class TCE_WorkingSetDataUpdateInterface;

// The engine's record of one connected working set. Messages attached to it
// go to its master node. No lock of its own: the engine's working-set lock
// guards every field.
class TCE_WorkingSet {
public:
    // A working set that has not sent a task message for this long is gone.
    static constexpr std::uint32_t kTimeoutMs = 6000;

    TCE_WorkingSet(std::uint8_t masterNodeIndex, std::uint8_t memberCount, TCE_SystemInterface* system)
        : m_masterNodeIndex(masterNodeIndex), m_memberCount(memberCount), m_system(system)
    {
    }
    virtual ~TCE_WorkingSet();
    TCE_WorkingSet(const TCE_WorkingSet&) = delete;
    TCE_WorkingSet& operator=(const TCE_WorkingSet&) = delete;

    std::uint8_t GetNodeIndex() const { return m_masterNodeIndex; }
    std::uint8_t GetMemberCount() const { return m_memberCount; }
    void SetMemberCount(std::uint8_t count) { m_memberCount = count; }
    void AddMember(std::uint8_t nodeIndex) { m_members.push_back(nodeIndex); }
    std::vector<std::uint8_t>& GetMembers() { return m_members; }
    TCE_DeviceConfigurationDescription& GetPool() { return m_pool; }
    TCE_SystemInterface* GetSystemInterface() const { return m_system; }

    // Ageing starts with the first task message: a working set that never
    // sends one is never dropped.
    void AddAge(std::uint16_t ms) { m_ageMs = static_cast<std::uint16_t>(m_ageMs + ms); }
    void ResetAge()
    {
        m_ageMs = 0;
        m_ageingEnabled = 1;
    }
    bool IsTimedOut() const { return m_ageingEnabled != 0 && m_ageMs >= kTimeoutMs; }

    std::vector<TCE_WorkingSetDataUpdateInterface*>& GetDataUpdateHandlers() { return m_dataUpdateHandlers; }
    void AddDataUpdateHandler(TCE_WorkingSetDataUpdateInterface* handler);
    void RemoveDataUpdateHandler(TCE_WorkingSetDataUpdateInterface* handler);

    // Takes ownership; a null message is ignored.
    void QueueMessage(TCE_ProcessDataMessageBase* message);
    // Sends, and then deletes, the oldest queued message.
    void SendNextMessage();
    std::size_t GetQueuedMessageCount() const { return m_outgoing.size(); }

    std::uint32_t taskState = 0;
    std::uint8_t poolActive = 0;
    // The read-only copy of the pool handed to other threads while it is
    // active; dropped here when the pool goes inactive, readers keep theirs.
    std::shared_ptr<const TCE_DeviceConfigurationDescription> activePool;

private:
    TCE_DeviceConfigurationDescription m_pool;
    std::uint8_t m_masterNodeIndex;
    std::uint8_t m_memberCount;
    std::uint16_t m_ageMs = 0;
    std::vector<std::uint8_t> m_members;
    std::uint8_t m_ageingEnabled = 0;
    std::vector<TCE_WorkingSetDataUpdateInterface*> m_dataUpdateHandlers;
    std::vector<std::unique_ptr<TCE_ProcessDataMessageBase>> m_outgoing;
    TCE_SystemInterface* m_system;
};
