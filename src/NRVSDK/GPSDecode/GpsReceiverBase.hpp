#pragma once

#include "GPSDataObject/GPSDataObjectFactory.hpp"
#include "GPSDataObject/GPSDataObjectKey.hpp"
#include "GPSDecode/DirectionCoordinator.hpp"
#include "GPSDecode/LowPassFilter.hpp"
#include "IPC/IPCDataObjectManager.hpp"
#include "IPC/IPCMessage.hpp"
#include "OSWrapper/MutualExclusionSemaphore.hpp"
#include "TimerService/NRVTimer.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// What a receiver handler needs of the task that owns it.
class GpsReceiverOwner {
public:
    virtual ~GpsReceiverOwner() = default;
    // A receiver published for the first time since its reset: the roles
    // are to be chosen again. Called under that receiver's lock.
    virtual void ReceiverBecameActive() = 0;
};

// Role of a receiver, set by the decode task.
constexpr std::uint8_t GPS_ROLE_MACHINE = 0;
constexpr std::uint8_t GPS_ROLE_IMPLEMENT = 1;

// One physical GPS receiver: the pool its fixes are assembled in, the queues
// subscribed to them, the time-out that keeps them served when fixes stop,
// the direction of travel and the yaw-rate estimate. PublishObject is the one
// place a fix is completed and published.
class GpsReceiverBase {
public:
    GpsReceiverBase(std::uint32_t periodMs, std::uint32_t timerId);
    virtual ~GpsReceiverBase();
    GpsReceiverBase(const GpsReceiverBase&) = delete;
    GpsReceiverBase& operator=(const GpsReceiverBase&) = delete;

    virtual void Initialize() {}
    virtual void HandleRS232Message(const IPCMessage&) {}
    virtual void SetUpdatePeriod(std::uint32_t ms) { m_updatePeriod = ms; }
    virtual void Reset();
    virtual void Stop() {}
    virtual void ReleaseManager();
    virtual GPSDataObject* GetWorkingObjectPointer();
    // Called under the receiver lock.
    virtual void PublishObject(GPSDataObject* object, std::uint32_t timeoutMs, bool newFix);
    virtual std::uint32_t ConvertGAI(std::uint8_t) { return 0; }
    virtual std::uint32_t ConvertDifferentialType(std::uint8_t) { return 0; }
    virtual std::uint32_t ConvertPositionMode(std::uint8_t) { return 1; }

    GPSDataObject* GetLastObject();
    void SetRole(std::uint8_t role) { m_role.store(role); }
    std::uint8_t GetRole() const { return m_role.load(); }
    void Bind(std::uint32_t queueId, GpsReceiverOwner* owner);
    void SetPartition(MemoryPartition* partition) { m_factory.SetPartition(partition); }
    bool CreateManager(std::int32_t copies);
    std::uint32_t AddConsumer(const IPCMessage& registration);
    std::uint32_t RemoveConsumer(const IPCMessage& registration);
    void OnTimeout();
    void CopyObject(GPSDataObject* object, const GPSDataObject* last);
    void SetBenchmarkOffsets(double latitude, double longitude, float altitude);
    void SetReceiverHeights(double machineCm, double implementCm);
    void SetGear(std::uint32_t gear);
    void ToggleDirection();
    void SetGearAndCourse(std::uint32_t gear, float course);
    void SetDirection(std::uint32_t direction);

    // Has published since its last reset.
    bool IsActive() const { return m_lastPublication.load() != 0; }
    std::uint32_t GetTimerId() const { return m_timerId; }
    std::uint32_t GetUpdatePeriod() const { return m_updatePeriod; }
    std::uint8_t GetUpdateRateCode() const { return m_rateCode; }
    std::size_t GetConsumerCount() const { return m_consumers.size(); }
    const GPSDataObjectKey& GetKey() const { return m_key; }
    MutualExclusionSemaphore& ReceiverLock() { return m_lock; }
    DirectionCoordinator& GetDirection() { return m_direction; }

protected:
    // Empty fixes carry the last good one forward this long.
    static constexpr std::uint32_t kCopyWindowMs = 8000;

    std::uint32_t m_queueId = 0;
    GpsReceiverOwner* m_owner = nullptr;
    std::uint32_t m_updatePeriod;
    std::uint32_t m_minimumPeriod;
    // Read by the task's selection while a CAN receiver publishes on the
    // client receiver's thread.
    std::atomic<std::uint32_t> m_lastPublication{0};
    NRVTimer m_timeoutTimer;
    std::uint32_t m_timerId;
    std::vector<IPCCommonDataRegistrationMessage> m_consumers;
    bool m_publishPending = false;
    GPSDataObjectFactory m_factory;
    GPSDataObjectKey m_key;
    std::unique_ptr<IPCDataObjectManager> m_manager;
    MutualExclusionSemaphore m_lock;
    std::uint32_t m_copyWindowStart = 0;
    std::uint8_t m_binding[8] = {};
    std::atomic<std::uint8_t> m_role{GPS_ROLE_MACHINE};
    std::uint32_t m_rateWindowStart = 0;
    std::uint16_t m_fixesInWindow = 0;
    std::uint8_t m_rateCode = 5;
    std::uint8_t m_pendingRateCode = 0;
    std::uint32_t m_incompleteCount = 0;
    float m_lastCourse = -1.0f;
    float m_previousCourse = -1.0f;
    double m_latitudeOffset = 0.0;
    double m_longitudeOffset = 0.0;
    float m_altitudeOffset = 0.0f;
    float m_machineReceiverHeight = 0.0f;
    float m_implementReceiverHeight = 0.0f;
    double m_courseAccumulator = 0.0;
    Differentiator m_differentiator;
    LowPassFilter m_yawFilter;
    DirectionCoordinator m_direction;

private:
    void UpdateRate(std::uint32_t now, bool newFix);
};
