#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "OSWrapper/BinarySemaphore.hpp"
#include "TaskController/TCE_Interface.hpp"
#include "TaskController/TCE_ProcessDataMessages.hpp"

class TCE_SystemInterface;
class TCE_WorkingSet;

// The ISO 11783-10 task controller server: keeps one record per connected
// working set, answers its process data, broadcasts the status and sends what
// other tasks queue. It holds no thread: its owner feeds it received messages
// and timer expiries, and everything it needs of the system goes through the
// system interface, so a test drives whole client sessions by hand.
//
// Threads: received messages and timers 2 to 4 arrive on the owner's thread,
// which is also the only one that creates or deletes working sets; the status
// tick (timer 1) arrives on another; the TCE_Interface operations on the
// callers' threads. The lock guards the working sets, the status record and
// the handler lists; handlers and the storage are called without it.
class TaskControllerEngine : public TCE_Interface {
public:
    static constexpr std::uint8_t kStatusTimer = 1;
    static constexpr std::uint8_t kAgeingTimer = 2;
    static constexpr std::uint8_t kStartupTimer = 3;
    static constexpr std::uint8_t kSendTimer = 4;
    // Not a timer: the system's answer to a request for send ticks
    // (TCE_SystemInterface::WakeEngine), on the engine's own thread.
    static constexpr std::uint8_t kSendWake = 5;
    static constexpr std::uint16_t kStatusPeriodMs = 200;
    static constexpr std::uint16_t kAgeingPeriodMs = 2000;
    static constexpr std::uint16_t kStartupDelayMs = 6000;
    static constexpr std::uint16_t kSendPeriodMs = 10;
    static constexpr std::uint32_t kWorkingSetMasterPGN = 0xFE0D;
    static constexpr std::uint32_t kWorkingSetMemberPGN = 0xFE0C;

    TaskControllerEngine();
    ~TaskControllerEngine() override;
    TaskControllerEngine(const TaskControllerEngine&) = delete;
    TaskControllerEngine& operator=(const TaskControllerEngine&) = delete;

    void SetSystemInterface(TCE_SystemInterface* system);
    // Arms the start-up timer; messages are refused until it expires.
    bool Start();
    // Forgets every working set, handler and the storage without telling them.
    void Stop();
    void OnTimer(std::uint32_t timerId);
    void OnISOMessage(std::uint32_t pgn, std::uint8_t nodeIndex, std::uint32_t length, const std::uint8_t* data);

    void AddDataUpdateHandler(std::uint8_t nodeIndex, TCE_WorkingSetDataUpdateInterface* handler) override;
    void RemoveDataUpdateHandler(std::uint8_t nodeIndex, TCE_WorkingSetDataUpdateInterface* handler) override;
    void AddConnectionUpdateHandler(TCE_WorkingSetConnectionUpdateInterface* handler) override;
    void RemoveConnectionUpdateHandler(TCE_WorkingSetConnectionUpdateInterface* handler) override;
    void SetStorageInterface(TCE_DeviceConfigDescriptionStorageInterface* storage) override;
    void ClearStorageInterface(TCE_DeviceConfigDescriptionStorageInterface* storage) override;
    void SetTaskActive(std::uint8_t active) override;

    std::uint8_t SetChangeThreshold(std::uint8_t nodeIndex, std::uint16_t elementNumber, std::uint16_t ddi,
                                    std::int32_t value) override;
    std::uint8_t SetTimeInterval(std::uint8_t nodeIndex, std::uint16_t elementNumber, std::uint16_t ddi,
                                 std::int32_t intervalMs) override;
    std::uint8_t SetThreshold(std::uint8_t nodeIndex, std::uint16_t elementNumber, std::uint16_t ddi,
                              std::int32_t value, bool maximum) override;
    std::uint8_t SetDistanceInterval(std::uint8_t nodeIndex, std::uint16_t elementNumber, std::uint16_t ddi,
                                     std::int32_t distanceMm) override;
    std::uint8_t RequestValue(std::uint8_t nodeIndex, std::uint16_t elementNumber, std::uint16_t ddi) override;
    std::uint8_t SetValue(std::uint8_t nodeIndex, std::uint16_t elementNumber, std::uint16_t ddi,
                          std::int32_t value) override;

    std::uint8_t GetDeviceDescription(std::uint8_t nodeIndex,
                                      std::shared_ptr<const TCE_DeviceConfigurationDescription>& pool) override;
    std::uint8_t GetObjectDesignator(std::uint8_t nodeIndex, std::uint16_t objectId,
                                     std::string& designator) override;
    std::uint8_t CheckDeviceObject(std::uint8_t nodeIndex) override;
    std::uint8_t CheckPoolActive(std::uint8_t nodeIndex) override;
    std::uint8_t GetDeviceNameFields(std::uint8_t nodeIndex, TCE_NameFields& nameFields) override;

protected:
    // Null when the record cannot be made; the engine then reports itself out
    // of memory and takes no new working sets until one is dropped.
    virtual std::unique_ptr<TCE_WorkingSet> CreateWorkingSet(std::uint8_t nodeIndex, std::uint8_t memberCount);

private:
    using Pool = std::shared_ptr<const TCE_DeviceConfigurationDescription>;
    using Message = const std::uint8_t*;
    struct Received;
    struct CommandEntry;
    struct SubCommandEntry;
    struct PGNEntry;
    static const CommandEntry kCommands[];
    static const SubCommandEntry kSubCommands[];
    static const PGNEntry kPGNs[];

    void OnStartupTimer();
    void OnStatusTick();
    void OnAgeingTick();
    // A tick sends one queued message per working set; a wake (or the
    // start) only looks whether the tick must run.
    void OnSendTick(bool wake);

    void OnProcessData(const Received& message);
    void OnWorkingSetMaster(const Received& message);
    void OnWorkingSetMember(const Received& message);
    void OnValue(TCE_WorkingSet& workingSet, const Received& message);
    void OnPDNACK(TCE_WorkingSet& workingSet, const Received& message);
    void OnWorkingSetTask(TCE_WorkingSet& workingSet, const Received& message);
    void OnDeviceDescriptor(TCE_WorkingSet& workingSet, const Received& message);
    void OnRequestStructureLabel(TCE_WorkingSet& workingSet, const Received& message);
    void OnRequestLocalizationLabel(TCE_WorkingSet& workingSet, const Received& message);
    void OnRequestTransfer(TCE_WorkingSet& workingSet, const Received& message);
    void OnTransfer(TCE_WorkingSet& workingSet, const Received& message);
    void OnActivate(TCE_WorkingSet& workingSet, const Received& message);
    void OnDeletePool(TCE_WorkingSet& workingSet, const Received& message);
    void OnChangeDesignator(TCE_WorkingSet& workingSet, const Received& message);
    void Activate(TCE_WorkingSet& workingSet);
    void Deactivate(TCE_WorkingSet& workingSet);

    // Stores the flag and tells the connection handlers when it changes.
    // Called without the lock.
    void SetPoolActive(TCE_WorkingSet& workingSet, std::uint8_t active, Pool pool = {});
    void SendNegativeAcknowledge(std::uint8_t nodeIndex);
    void Send(TCE_ProcessDataMessageBase& message);
    void ReportDebugCode(int code);

    // The remaining helpers expect the lock held.
    TCE_WorkingSet* FindWorkingSet(std::uint8_t nodeIndex) const;
    void ForgetMembers(TCE_WorkingSet& workingSet);
    template <typename Request, typename Fill>
    std::uint8_t QueueCommand(std::uint8_t nodeIndex, bool needsTask, Fill fill);
    template <typename Read>
    std::uint8_t ReadActivePool(std::uint8_t nodeIndex, Read read);
    template <typename Call>
    void ForEachDataHandler(TCE_WorkingSet& workingSet, Call call);
    template <typename Call>
    void ForEachConnectionHandler(Call call);

    std::atomic<bool> m_running{false};
    std::map<std::uint8_t, TCE_WorkingSet*> m_nodeTable;
    std::vector<std::unique_ptr<TCE_WorkingSet>> m_workingSets;
    TCE_PDM_TaskControllerStatus m_status;
    std::uint16_t m_taskActiveCount = 0;
    std::uint8_t m_statusTickCount = 0;
    // The send tick runs only while a working set has messages queued: an
    // idle engine does not wake a hundred times a second. Both under m_lock.
    bool m_sendTicking = false;
    bool m_sendWakeAsked = false;
    TCE_SystemInterface* m_system = nullptr;
    TCE_DeviceConfigDescriptionStorageInterface* m_storage = nullptr;
    std::vector<TCE_WorkingSetConnectionUpdateInterface*> m_connectionHandlers;
    // "WorkingSetSemaphore": not re-entrant, so no code path takes it twice.
    BinarySemaphore m_lock;
};
