#pragma once

#include <cstdint>

#include "TaskController/TCE_DeviceConfigurationDescription.hpp"

class TCE_SystemInterface;

// The engine's record of one connected working set. Messages attached to it
// go to its master node.
class TCE_WorkingSet {
public:
    TCE_WorkingSet(std::uint8_t masterNodeIndex, std::uint8_t memberCount, TCE_SystemInterface* system)
        : m_masterNodeIndex(masterNodeIndex), m_memberCount(memberCount), m_system(system)
    {
    }
    virtual ~TCE_WorkingSet() = default;
    TCE_WorkingSet(const TCE_WorkingSet&) = delete;
    TCE_WorkingSet& operator=(const TCE_WorkingSet&) = delete;

    std::uint8_t GetNodeIndex() const { return m_masterNodeIndex; }
    std::uint8_t GetMemberCount() const { return m_memberCount; }
    TCE_DeviceConfigurationDescription& GetPool() { return m_pool; }
    TCE_SystemInterface* GetSystemInterface() const { return m_system; }

private:
    TCE_DeviceConfigurationDescription m_pool;
    std::uint8_t m_masterNodeIndex;
    std::uint8_t m_memberCount;
    TCE_SystemInterface* m_system;
};
