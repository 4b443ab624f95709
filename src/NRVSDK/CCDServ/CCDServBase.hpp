#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "OSWrapper/MutualExclusionSemaphore.hpp"
#include "OSWrapper/ServiceTask.hpp"
#include "OSWrapper/TaskDB.hpp"

// Results of the CCD service's operations.
enum CCDServResult : std::uint32_t {
    CCD_OK = 0,
    CCD_NOT_INITIALIZED = 1,
    CCD_BAD_LENGTH = 2,
    CCD_NOT_QUEUED = 3,
    CCD_NO_MEMORY = 4,
    CCD_CLOSE_FAILED = 5,
    CCD_NOT_REGISTERED = 6,
    CCD_ALREADY_INITIALIZED = 7,
};

constexpr std::uint32_t CCD_MAX_MSG_LENGTH = 30;
constexpr std::uint8_t CCD_DEFAULT_TEST_MSG_ID = 63;
// The bus counts as active while its status value changed at most this long ago.
constexpr std::uint32_t CCD_BUS_ACTIVE_MS = 5000;

// The CCD bus service: sends messages of 1 to 30 bytes whose first byte is the
// message id, and delivers every received message to the queues registered
// for its id. The driver access is left to the derived class.
class CCDServBase {
public:
    CCDServBase();
    virtual ~CCDServBase();
    CCDServBase(const CCDServBase&) = delete;
    CCDServBase& operator=(const CCDServBase&) = delete;

    virtual std::uint32_t Init();
    virtual std::uint32_t Shutdown();
    virtual bool IsInitialized() const { return m_initialized.load(); }
    virtual void Dump();
    virtual std::uint32_t TxMsg(std::uint32_t length, const std::uint8_t* data);
    virtual std::uint32_t GetDriverWord();
    virtual std::uint32_t RxMsgRegister(std::uint8_t id, std::uint32_t queueId);
    virtual std::uint32_t RxMsgUnregister(std::uint8_t id, std::uint32_t queueId);
    virtual bool IsBusConnected();
    virtual void SetBusConnected(bool connected);
    virtual std::int32_t GetDriverStatus();
    virtual void ResetDriver();
    // record: byte 0 bus active, bytes 2-3, 4-5, 6-7 the driver's counters.
    virtual void GetBusStatus(std::uint8_t record[8]);
    // Messages received since the service opened or the count was reset; -1
    // while the service is not open.
    std::int32_t GetMessageCount() const;
    void ResetMessageCount();
    // The driver's three counters as counted since their last reset: the
    // driver itself cannot clear them, so the reset keeps where they stood.
    void GetCounters(std::uint16_t counters[3]);
    void ResetCounters();
    virtual void RestartDriver();
    virtual void SetSleep(bool sleep);
    virtual void SetTestMode(bool mode, std::uint8_t id);
    virtual void ReceiveLoop();

protected:
    virtual bool OpenDriver(std::uint32_t* systemError) = 0;
    virtual bool CloseDriver() = 0;
    virtual void DriverReserved1() {}
    // Bytes read (0 when none), or -1.
    virtual int ReadMessage(std::uint8_t* buffer, std::uint32_t size) = 0;
    virtual bool WriteMessage(const std::uint8_t* data, std::uint32_t length) = 0;
    virtual std::uint32_t DriverWord() = 0;
    virtual bool EnableId(std::uint8_t id) = 0;
    virtual bool DisableId(std::uint8_t id) = 0;
    // -1 when the control fails.
    virtual std::int32_t DriverStatus() = 0;
    virtual void DriverReset() = 0;
    virtual bool DriverCounter(std::uint32_t index, std::uint16_t* counter) = 0;
    virtual void DriverRestart() = 0;
    virtual void DriverReserved2() {}

private:
    struct Registration {
        std::uint32_t queueId;
        std::uint32_t errorCount;
    };
    static void ReceiveTask(void* self);

    std::atomic<bool> m_initialized{false};
    std::atomic<bool> m_busConnected{false};
    std::atomic<bool> m_sleeping{false};
    std::atomic<bool> m_testMode{false};
    std::atomic<std::uint8_t> m_testMsgId{CCD_DEFAULT_TEST_MSG_ID};
    std::atomic<bool> m_busActive{false};
    std::atomic<std::int32_t> m_messageCount{0};
    std::uint16_t m_counterBase[3] = {0, 0, 0};
    std::uint32_t m_statusTime = 0;
    std::int32_t m_lastStatus = -1;
    ServiceThread m_receiveTask;
    std::vector<Registration> m_registrations[256];
    std::unique_ptr<MutualExclusionSemaphore> m_registrationLock;
    std::unique_ptr<MutualExclusionSemaphore> m_transmitLock;
    MutualExclusionSemaphore m_statusLock;  // the bus-status bookkeeping
    // The receiving task's idle pause, cut short by the shut-down.
    std::mutex m_pauseLock;
    std::condition_variable m_pauseEnd;
};
