#pragma once

#include "RS232_Implements/RS232_DeviceMessages.hpp"
#include "RS232_Implements/RS232_Implement.hpp"
#include "TimerService/NRVTimer.hpp"

#include <cstdint>

// What the three polled rate controllers share: after a start-up exchange
// and a settle wait the display polls the controller once per logging
// period. Each poll is a request/reply chain: the actual rate, a target rate
// when one waits, the working state and the working width; each reply sends
// the next request until the chain ends. A rate to send waits for the next
// poll. Each maker frames its messages its own way (RS232_DeviceMessages).
class RS232_PolledController : public RS232_Implement {
public:
    explicit RS232_PolledController(const FDSRControllerParameters& configuration);
    ~RS232_PolledController() override;

    void RestartConfiguration() override;
    void ProcessCurrentState() override;
    void OnTimer(std::uint32_t timerId) override;
    bool CreateMeters() override;
    bool CheckConfiguration() override;

    virtual void SendStartupRequest() = 0;
    virtual void RequestActualRate() = 0;
    virtual void SendTargetRate() = 0;
    virtual void RequestWorkingState() = 0;
    virtual void RequestWorkingWidth() = 0;
    virtual void Poll(bool reset) = 0;

    std::uint32_t GetSettleTimerId() const { return SettleTimerId; }
    std::uint32_t GetPollTimerId() const { return PollTimerId; }
    bool IsRatePending() const { return RatePending; }
    std::uint8_t GetPollIndex() const { return PollIndex; }

protected:
    // The replies the families decode, in the meter's and the length unit.
    void OnActualRate(double rate);
    void OnWorkingWidth(double widthCm);
    void OnWorkingState(bool on);
    // The request that opens the configuration.
    virtual void SendFirstRequest() { RequestActualRate(); }
    virtual std::uint32_t SettleMs() const { return 1000; }
    // Whether the settle wait may be cut short by the watchdog.
    virtual bool WatchdogDuringSettle() const { return true; }
    // What goes out as the settle wait begins.
    virtual void BeforeSettle() { SendStartupRequest(); }
    virtual void OnSettled();
    void StartOwnTimer(NRVTimer& timer, std::uint32_t type, std::uint32_t ms, std::uint32_t id);
    void PollInFourSteps(bool reset);
    void OnProcessCurrentState() override;
    bool SendOrLog(const RS232_MessageBase& message, const char* what);

    NRVTimer SettleTimer;
    NRVTimer PollTimer;
    std::uint32_t SettleTimerId;
    std::uint32_t PollTimerId;
    std::uint8_t ReceiveState = 0;
    std::uint8_t PollIndex = 0;
    bool RatePending = false;
    // Amatron's selector of the meter: 4 seeding, 5 granular, 6 liquid.
    std::uint8_t ChannelCode = 0;
};

// The Bogballe spreader controller (controller type 26), ASCII frames in
// braces.
class RS232_Bogballe : public RS232_PolledController {
public:
    explicit RS232_Bogballe(const FDSRControllerParameters& configuration) : RS232_PolledController(configuration) {}

    void SendPrescriptionRate(ImplementMeter* meter, double rate) override;
    void SendStartupRequest() override {}
    void RequestActualRate() override;
    void SendTargetRate() override;
    void RequestWorkingState() override;
    void RequestWorkingWidth() override;
    void Poll(bool reset) override;
    void HandleMessage();

protected:
    void OnPortData(const RS232_MessageBase& message) override;

    RS232_BogballeMessage_T Receive;
    float TargetRate = 0.0F;
};

// The Amatron controller (controller type 24), binary frames with DLE
// stuffing at 19200 baud.
class RS232_Amatron : public RS232_PolledController {
public:
    explicit RS232_Amatron(const FDSRControllerParameters& configuration) : RS232_PolledController(configuration) {}

    void SendPrescriptionRate(ImplementMeter* meter, double rate) override;
    void SendStartupRequest() override;
    void RequestActualRate() override;
    void SendTargetRate() override;
    // The width reply carries the state as well.
    void RequestWorkingState() override { RequestWorkingWidth(); }
    void RequestWorkingWidth() override;
    void Poll(bool reset) override;
    void HandleMessage();

protected:
    void OnPortData(const RS232_MessageBase& message) override;

    RS232_AmatronMessage_T Receive;
    bool Escaped = false;
    float TargetRate = 0.0F;
};

// The LH Technology controller (controller type 21), binary frames found by
// the reply patterns; a set rate is acknowledged by a single 0x00.
class RS232_LHTech : public RS232_PolledController {
public:
    explicit RS232_LHTech(const FDSRControllerParameters& configuration) : RS232_PolledController(configuration) {}

    void RestartConfiguration() override;
    void SendPrescriptionRate(ImplementMeter* meter, double rate) override;
    void SendStartupRequest() override;
    void RequestActualRate() override;
    void SendTargetRate() override;
    void RequestWorkingState() override;
    void RequestWorkingWidth() override;
    void Poll(bool reset) override;
    void HandleMessage();

    // Where a reply begins in what was collected; false when nowhere yet.
    bool FindMessageStart();
    bool IsMessageComplete() const { return Receive.IsComplete() && Receive.GetLength() > 1; }
    bool IsAcknowledgementAwaited() const { return AcknowledgementAwaited; }

protected:
    void OnPortData(const RS232_MessageBase& message) override;
    void SendFirstRequest() override { SendStartupRequest(); }
    std::uint32_t SettleMs() const override { return 7000; }
    bool WatchdogDuringSettle() const override { return false; }
    void BeforeSettle() override {}
    void OnSettled() override;

    RS232_LHTechMessage_T Receive;
    std::uint32_t TargetRate = 0; // × 1000
    bool AcknowledgementAwaited = false;
};
