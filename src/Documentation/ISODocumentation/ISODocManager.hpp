#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "ISODocumentation/ISODocDataUpdateHandler.hpp"
#include "ISOTaskData/ISOTaskDataTask.hpp"
#include "TimerService/NRVTimer.hpp"

class DateTime;
class DeviceAllocationElement;
class TaskConfigDataObject;
class TaskDataRunTimeObject;
class TCE_Interface;

// One total of the open time log: the implement's element and DDI, and the
// data log value its values go to.
struct ISODocTotalEntry {
    std::uint16_t ddi = 0;
    std::int32_t dataLogValueId = 0;
    std::uint16_t elementNumber = 0;

    bool operator==(const ISODocTotalEntry&) const = default;
};

// Documents the implement connected to the display's task controller: finds
// its device in the task data, allocates it to the task being documented,
// keeps a time log with one data log value per total the device offers, and
// follows the product's setpoint rate, writing a product allocation and a
// new time log on each change.
//
// Runs on the ISO documentation thread, except OnRateValue and the
// accessors the data-update handler uses, which the task controller thread
// calls. The totals and the setpoint are guarded by a lock of the manager's
// own, held only to copy them in or out, never across a record lock, the
// database lock or an engine call.
class ISODocManager {
public:
    static constexpr std::uint8_t kNoNode = 254;
    static constexpr std::uint32_t kNoDeviceClass = 26;
    static constexpr std::uint16_t kNoElement = 0xFFFF;
    static constexpr std::uint32_t kPollTimerId = 1;
    static constexpr std::uint32_t kPollPeriodMs = 1000;
    // The values NotifyUI sends.
    static constexpr std::uint32_t kTaskDropped = 3;
    static constexpr std::uint32_t kRateChanged = 5;
    // MT_ISO_DEVICE_STATUS, which OnImplementStatus reads, and the
    // notification NotifyUI sends (the value in the word at byte 20).
    static constexpr std::uint32_t kNotificationLength = 28;

    ISODocManager();
    virtual ~ISODocManager();
    ISODocManager(const ISODocManager&) = delete;
    ISODocManager& operator=(const ISODocManager&) = delete;

    // The engine once the task controller publishes it; the queue the poll
    // timer's expiries go to; the last task data state.
    void SetEngine(TCE_Interface* engine) { m_engine = engine; }
    void SetPollTimerQueue(std::uint32_t queueId) { m_pollTimer.SetOwnerQueue(queueId); }
    void SetTaskDataOpen(bool open) { m_taskDataOpen = open; }

    void Reset();
    void ClearTotals();

    // MT_ISO_DEVICE_STATUS: the implement's node at byte 20, present when
    // byte 21 is not 0. A removal always leaves no node.
    void OnImplementStatus(const std::uint8_t* message, std::size_t length);
    void OnWorkingSetConnection(bool connected);
    // taskId becomes 0 when the device dropped the task.
    void StartTaskOnDevice(std::int32_t& taskId, bool allocateProduct);
    bool CheckDeviceAllocation(std::int32_t taskId, bool allocateProduct);
    void ContinueTaskWithDevice(std::uint64_t name, std::uint64_t structureLabel, std::int32_t taskId,
                                const DeviceAllocationElement* previous, const DateTime& now);
    void AllocateDevice(std::int32_t taskId, std::int32_t deviceId, const DeviceAllocationElement* previous,
                        const DateTime& now, bool commit, bool closePrevious);
    void StartTimeLog(std::int32_t taskId, std::int32_t deviceId, const DateTime& now, bool commit);
    void RequestSupportedTotalsForISODecice(std::int32_t taskId);
    void AllocateProductForDevice(std::int32_t taskId, const DateTime& now);
    // When the implement starts working: finds the setpoint rate of the
    // device class and asks the implement for it.
    void SetupRateMeasurement();
    // A setpoint value from the implement; on the task controller thread.
    void OnRateValue(std::int32_t rawValue);
    void OnPollTimer();
    // The notification to "UIKX3Task"; true when it was sent.
    bool NotifyUI(std::uint32_t value);

    std::vector<ISODocTotalEntry> GetTotals() const;
    std::uint16_t GetSetpointDDI() const;
    std::uint16_t GetSetpointElement() const;
    bool IsSetpointActive() const;
    bool IsSetpointMeasured() const;
    std::uint8_t GetWorkingSetNode() const { return m_node; }
    std::uint32_t GetDeviceClass() const { return m_deviceClass; }
    std::int32_t GetDeviceId() const { return m_deviceId; }
    bool IsPolling() const { return m_pollTimer.IsRunning(); }
    ISODocDataUpdateHandler& GetDataUpdateHandler() { return m_handler; }

private:
    void ResetSetpoint();
    void StartPollTimer();
    void SetRatePresentation(std::uint16_t ddi);
    const std::vector<std::uint16_t>& SetpointDDIsOfClass(std::uint32_t deviceClass) const;
    // Continues the task with the device and allocates the product when asked.
    void ContinueAndAllocate(std::uint64_t name, std::uint64_t structureLabel, std::int32_t taskId,
                             const DeviceAllocationElement* previous, const DateTime& now, bool allocateProduct);

    TCE_Interface* m_engine = nullptr;
    ISODocDataUpdateHandler m_handler;
    std::uint8_t m_node = kNoNode;
    std::uint32_t m_deviceClass = kNoDeviceClass;
    std::int32_t m_deviceId = 0;
    TaskDataRunTimeObject* m_runTime = nullptr;
    TaskConfigDataObject* m_config = nullptr;
    NRVTimer m_pollTimer;
    bool m_taskDataOpen = false;
    // The last check refused the device as of another class than the task's.
    bool m_otherDeviceClass = false;

    mutable std::mutex m_lock;  // the five members below
    std::vector<ISODocTotalEntry> m_totals;
    std::uint16_t m_setpointDDI = 0;
    std::uint16_t m_setpointElement = kNoElement;
    bool m_setpointActive = false;
    bool m_setpointMeasured = true;

    std::vector<std::uint16_t> m_tillageDDIs;
    std::vector<std::uint16_t> m_seederDDIs;
    std::vector<std::uint16_t> m_fertilizerDDIs;
    std::vector<std::uint16_t> m_sprayerDDIs;
    std::vector<std::uint16_t> m_manureDDIs;
    std::vector<std::uint16_t> m_noDDIs;
};
