#pragma once

#include "ISO11783_Devices/ISO_DeviceDataTarget.hpp"
#include "TaskController/TCE_WorkingSetDataUpdateInterface.hpp"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class ISO_DeviceOperations;
class TCE_Interface;

// One ISO device's window on its working set's process data. The device's
// objects register which (element, DDI) they need and how fast; the handler
// asks the working set through the task controller engine to report each by
// time interval or on change, polls what the working set cannot report
// itself, routes every value that arrives to the objects registered for it,
// turns a refused measurement into polling and passes the task state on.
//
// Registration and polling run on the implement interfaces thread, the
// engine's callbacks on the task controller's. One lock guards the lists and
// the target map and is held only while they are read or changed: the engine
// and the targets are called outside it, so neither side can wait on the
// other through the handler.
class ISO_DeviceDataUpdateHandler : public TCE_WorkingSetDataUpdateInterface {
public:
    struct Pair {
        std::uint16_t elementNumber;
        std::uint16_t ddi;
        bool operator==(const Pair&) const = default;
    };
    using PairList = std::vector<Pair>;
    struct TargetEntry {
        BindingKind kind;
        ISO_DeviceDataTarget* target;
        bool operator==(const TargetEntry&) const = default;
    };
    using TargetList = std::vector<TargetEntry>;

    static constexpr std::int32_t kFastIntervalMs = 200;
    static constexpr std::int32_t kMediumIntervalMs = 1000;
    static constexpr std::int32_t kSlowIntervalMs = 2000;
    static constexpr std::uint16_t kPollPeriodMs = 200;
    // Error bits of a process data negative acknowledgement that mean the
    // working set will not report the value by itself.
    static constexpr std::uint32_t kNackTriggerNotSupported = 0x08;
    static constexpr std::uint32_t kNackInvalidIntervalOrThreshold = 0x20;

    ISO_DeviceDataUpdateHandler(ISO_DeviceOperations* device, TCE_Interface* engine, std::uint8_t workingSet);
    ~ISO_DeviceDataUpdateHandler() override = default;
    ISO_DeviceDataUpdateHandler(const ISO_DeviceDataUpdateHandler&) = delete;
    ISO_DeviceDataUpdateHandler& operator=(const ISO_DeviceDataUpdateHandler&) = delete;

    std::uint8_t GetWorkingSet() const { return m_workingSet; }

    void AddTarget(std::uint16_t elementNumber, std::uint16_t ddi, BindingKind kind,
                   ISO_DeviceDataTarget* target);
    // Every 200 ms: by time interval when the working set offers it, else polled.
    void SubscribeFast(std::uint16_t elementNumber, std::uint16_t ddi, bool timeIntervalAvailable,
                       BindingKind kind, ISO_DeviceDataTarget* target);
    // On change when offered, else every 2000 ms by time interval or polled.
    void SubscribeSlow(std::uint16_t elementNumber, std::uint16_t ddi, bool timeIntervalAvailable,
                       bool onChangeAvailable, BindingKind kind, ISO_DeviceDataTarget* target);
    // Every 1000 ms: by time interval when offered, else polled.
    void SubscribeMedium(std::uint16_t elementNumber, std::uint16_t ddi, bool timeIntervalAvailable,
                         BindingKind kind, ISO_DeviceDataTarget* target);

    // The measurement commands, once the working set's task runs.
    void StartMeasurements();
    // On every expiry of the device's 200 ms timer.
    void Poll();
    void SendValue(std::uint16_t elementNumber, std::uint16_t ddi, std::int32_t value);

    void OnDesignatorChanged(std::uint16_t objectId, std::string designator) override;
    void OnValue(std::uint16_t elementNumber, std::uint16_t ddi, std::int32_t value) override;
    void OnPDNACK(std::uint16_t elementNumber, std::uint16_t ddi, std::uint32_t errorCodes) override;
    void OnTaskStateChanged(std::uint32_t taskState) override;

    // Copies, for tests and the device's dumps.
    PairList GetOnChangeList() const;
    PairList GetInterval200List() const;
    PairList GetInterval1000List() const;
    PairList GetInterval2000List() const;
    PairList GetPoll200List() const;
    PairList GetPoll1000List() const;
    PairList GetPoll2000List() const;
    TargetList GetTargets(std::uint16_t elementNumber, std::uint16_t ddi) const;

    static std::uint32_t MakeKey(std::uint16_t elementNumber, std::uint16_t ddi)
    {
        return (static_cast<std::uint32_t>(elementNumber) << 16) | ddi;
    }

private:
    void Dispatch(const TargetEntry& entry, std::int32_t value);
    // Expect the lock held.
    void AddTargetLocked(std::uint16_t elementNumber, std::uint16_t ddi, BindingKind kind,
                         ISO_DeviceDataTarget* target);
    static void Join(PairList& list, Pair pair);
    PairList Copy(const PairList& list) const;

    const std::uint8_t m_workingSet;
    ISO_DeviceOperations* const m_device;
    TCE_Interface* const m_engine;

    mutable std::mutex m_mutex;
    std::uint16_t m_accumulator1000 = 0;
    std::uint16_t m_accumulator2000 = 0;
    PairList m_onChange;
    PairList m_interval200;
    PairList m_interval2000;
    PairList m_interval1000;
    PairList m_poll200;
    PairList m_poll2000;
    PairList m_poll1000;
    std::map<std::uint32_t, TargetList> m_targets;
};
