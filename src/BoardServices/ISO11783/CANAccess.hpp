#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "CANController/CANControllerService.hpp"
#include "CANController/CANFrame.hpp"

// The lowest layer of the ISO 11783 stack: the driver operation table (a null
// driver, then the driver of the board's CAN controller), per-node transmit
// state, receive frame filters and the sniff callback.

// Bus status record copied to callers (20 bytes).
struct CANBusStatus {
    std::uint16_t active;
    std::uint8_t reserved0[2];
    std::uint32_t lastReceiveTime;
    std::uint16_t state;        // controller bus information word 0
    std::uint16_t counters[4];  // words 4, 2, 3, 1
    std::uint8_t reserved1[2];
};
static_assert(sizeof(CANBusStatus) == 20);
static_assert(offsetof(CANBusStatus, lastReceiveTime) == 4);
static_assert(offsetof(CANBusStatus, state) == 8);
static_assert(offsetof(CANBusStatus, counters) == 10);

// Reading the status this long after the last frame from the bus reports the
// bus inactive.
constexpr std::uint32_t CAN_BUS_INACTIVE_MS = 5000;

class CANDriverOps {
public:
    virtual ~CANDriverOps() = default;
    virtual int CANDrvReceive(CANFrame* frame) = 0;
    virtual int CANDrvTransmitCapacity(std::uint32_t bus) = 0;
    virtual int CANDrvReserved() { return 0; }
    virtual int CANDrvClose() = 0;
    virtual int CANDrvWake() = 0;
    virtual int CANDrvTransmit(const CANFrame* frame) = 0;
    virtual int CANDrvIsNotReady() = 0;
    virtual int CANDrvSleep() = 0;
    virtual int CANDrvLoopbackOn() = 0;
    virtual int CANDrvIsLoopbackOn() = 0;
    virtual int CANDrvResetErrorCounts(std::uint32_t bus) = 0;
    virtual int CANDrvFreeTransmitSlots(std::uint32_t bus) = 0;
    virtual int CANDrvOpen() = 0;
    virtual int CANDrvLoopbackOff() = 0;
    virtual int CANDrvGetBusStatus(std::uint32_t bus, CANBusStatus* status) = 0;
    // Waits up to timeoutMs (MSGQ_WAIT_FOREVER: no limit) for a frame and
    // reads it: 0 read, 1 none came or the wait was interrupted, -1 this
    // driver cannot wait.
    virtual int CANDrvReceiveWait(CANFrame*, std::uint32_t) { return -1; }
    // Ends a CANDrvReceiveWait of another thread early.
    virtual void CANDrvInterruptWait() {}
    // Waits up to timeoutMs until the bus's transmit queue has `slots` free:
    // 0 when it has, 1 time-out, -1 this driver cannot wait.
    virtual int CANDrvWaitTransmitRoom(std::uint32_t, std::uint32_t, std::uint32_t) { return -1; }
    // True when frames are already waiting to be read.
    virtual bool CANDrvReceivePending() { return false; }
};

class CANNullDriver final : public CANDriverOps {
public:
    int CANDrvReceive(CANFrame*) override { return 1; }
    int CANDrvTransmitCapacity(std::uint32_t) override { return 32; }
    int CANDrvClose() override { return 0; }
    int CANDrvWake() override { return 0; }
    int CANDrvTransmit(const CANFrame*) override { return 1; }
    int CANDrvIsNotReady() override { return 1; }
    int CANDrvSleep() override { return 0; }
    int CANDrvLoopbackOn() override { return 1; }
    int CANDrvIsLoopbackOn() override { return 0; }
    int CANDrvResetErrorCounts(std::uint32_t bus) override { return int(bus); }
    int CANDrvFreeTransmitSlots(std::uint32_t) override { return 32; }
    int CANDrvOpen() override { return 1; }
    int CANDrvLoopbackOff() override { return 0; }
    int CANDrvGetBusStatus(std::uint32_t bus, CANBusStatus*) override { return int(bus); }
};

// Names of the controller this driver talks to (the board has one; a second
// simulated display in the same process uses names of its own).
struct CANControllerNames {
    std::string deviceName = "SPI1:";
    std::string rxQueueName = "CANRxQueueHandle";
    std::string txQueueNames[2] = {"CSPI1/CANTx1QueueHandle", "CSPI1/CANTx2QueueHandle"};
};

class CANControllerDriver final : public CANDriverOps {
public:
    explicit CANControllerDriver(CANControllerNames names = {});
    ~CANControllerDriver() override;

    int CANDrvReceive(CANFrame* frame) override;
    int CANDrvTransmitCapacity(std::uint32_t bus) override;
    int CANDrvClose() override;
    int CANDrvWake() override;
    int CANDrvTransmit(const CANFrame* frame) override;
    int CANDrvIsNotReady() override;
    int CANDrvSleep() override;
    int CANDrvLoopbackOn() override;
    int CANDrvIsLoopbackOn() override;
    int CANDrvResetErrorCounts(std::uint32_t bus) override;
    int CANDrvFreeTransmitSlots(std::uint32_t bus) override;
    int CANDrvOpen() override;
    int CANDrvLoopbackOff() override;
    int CANDrvGetBusStatus(std::uint32_t bus, CANBusStatus* status) override;
    int CANDrvReceiveWait(CANFrame* frame, std::uint32_t timeoutMs) override;
    void CANDrvInterruptWait() override;
    int CANDrvWaitTransmitRoom(std::uint32_t bus, std::uint32_t slots, std::uint32_t timeoutMs) override;
    bool CANDrvReceivePending() override;

    // The controller service functions: 0, 81 failure, 37 bad argument.
    std::uint32_t InfineonServGetSwVersion(std::uint32_t bus, std::uint32_t* major, std::uint32_t* minor);
    std::uint32_t InfineonServEnableCAN();
    std::uint32_t InfineonServDisableCAN();
    std::uint32_t InfineonServGetErrorCounts(std::uint32_t bus, std::uint16_t* errorCounts /* 5 words */);
    std::uint32_t InfineonServResetErrorCounts(std::uint32_t bus);
    std::uint32_t InfineonServCheckCANHardwareFault(std::uint32_t bus, std::uint32_t* faultActive);
    std::uint32_t InfineonServGetRawADCInput(std::uint32_t channel, std::uint16_t* adcValue);
    std::uint32_t InfineonServShowStatus();
    std::uint32_t InfineonServForceReset();
    std::uint32_t InfineonServWake();
    std::uint32_t InfineonServSleep();

private:
    int NextFrame(CANFrame* frame, bool* woken);
    bool Control(std::uint32_t code, const void* in, std::uint32_t inSize, void* out, std::uint32_t outSize,
                 std::uint32_t* returned, const char* failText);
    bool DeviceReady(const char* function);
    std::uint32_t Command(const char* function, std::uint32_t code, const char* failText);

    CANControllerNames m_names;
    std::recursive_mutex m_mutex;  // open/close and the device handle
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_loopback{false};
    CANDeviceHandle m_device = nullptr;
    std::atomic<bool> m_notReadyReported{false};
    std::uint32_t m_rxReader = 0;
    std::uint32_t m_rxWriter = 0;
    std::uint32_t m_tx[2] = {0, 0};
    // Frames read from the receive queue and not handed out yet (the stack
    // task's only).
    static constexpr std::uint32_t RX_BATCH = 64;
    CANFrame m_batch[RX_BATCH];
    std::uint32_t m_batchLengths[RX_BATCH];
    std::uint32_t m_batchNext = 0;
    std::uint32_t m_batchCount = 0;
    // Written by the stack task on receive, read by status callers.
    std::atomic<std::uint16_t> m_busActive[2];
    std::atomic<std::uint32_t> m_lastReceive[2];
};

constexpr int CAN_MAX_FRAME_FILTERS = 4;
constexpr int CAN_MAX_NODES = 15;

// A filter handler returns non-zero to end the walk for that frame.
using CANFilterHandler = int (*)(CANFrame* frame, std::uint32_t mask, std::uint32_t idMasked,
                                 std::uint32_t valueMasked, std::uintptr_t userWord);
// Receives each frame before dispatch; ownNode is true for a frame one of the
// display's own nodes sent.
using CANSniffCallback = void (*)(const CANFrame* frame, bool ownNode);

class CANAccess {
public:
    CANAccess();

    // Installs the driver (not owned); nullptr puts the null driver back.
    void InstallDriver(CANDriverOps* driver);
    CANDriverOps& Driver() { return *m_driver.load(); }

    // 1 when the frame went to the driver, 0 when the node's transmission is
    // off (silently), the node is unknown or the driver refused it.
    int Transmit(std::uint8_t node, std::uint8_t bus, std::uint32_t identifier, std::uint32_t length,
                 const std::uint8_t* data);
    void SetTransmitEnabled(std::uint8_t node, bool enabled);
    bool IsTransmitEnabled(std::uint8_t node) const;

    int AddFilter(int position, std::uint32_t mask, std::uint32_t value, CANFilterHandler handler,
                  std::uintptr_t userWord);
    int RemoveFilter(std::uint32_t mask, std::uint32_t value, CANFilterHandler handler);
    void ClearFilters();
    // Reads frames until the driver has none and passes each through the
    // filters; returns the number of frames read.
    int ReceiveLoop();
    // Waits up to timeoutMs for a frame, then reads all there are; -1 when
    // the driver cannot wait (nothing is read then).
    int WaitAndReceive(std::uint32_t timeoutMs);

    void SetSniffCallback(bool install, CANSniffCallback callback);
    bool IsSniffActive() const { return m_sniff.load() != nullptr; }
    CANSniffCallback Sniff() const { return m_sniff.load(); }

private:
    void RunFilters(CANFrame& frame);

    struct Filter {
        std::uint32_t mask;
        std::uint32_t value;
        CANFilterHandler handler;
        std::uintptr_t userWord;
    };
    CANNullDriver m_null;
    std::atomic<CANDriverOps*> m_driver;
    std::atomic<bool> m_transmitEnabled[CAN_MAX_NODES];
    std::atomic<bool> m_queueFullReported[CAN_MAX_NODES];
    std::recursive_mutex m_filterLock;
    Filter m_filters[CAN_MAX_FRAME_FILTERS];
    int m_filterCount = 0;
    std::atomic<CANSniffCallback> m_sniff{nullptr};
};
