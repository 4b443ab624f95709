#pragma once

#include <cstdint>

class IPCMessage;

// The documentation tabs of the operations. The operation pages are not
// built yet, so it keeps no tab: it takes the task's calls, and a rebuild
// ends, as every change of the tabs does, in a publication of the
// configuration.
class TabManagerClass {
public:
    explicit TabManagerClass(std::uint32_t queueId) : m_queueId(queueId) {}

    static TabManagerClass* GetInstance();
    static void SetInstance(TabManagerClass* manager);
    // The operation id of the active tab; 20 when none is.
    static std::uint32_t GetCurrentOperationId();
    static void SetCurrentOperationId(std::uint32_t operationId);

    void HandleMessage(const IPCMessage& message);
    void RefreshScreen(const IPCMessage& message);
    void RebuildTabs();
    void PushMetersToConfiguration();
    void SendHarvestLoadNumber();
    void StartTimer();
    void StopTimer();
    std::uint32_t GetQueueId() const { return m_queueId; }

private:
    std::uint32_t m_queueId;
};
