#pragma once

#include <cstdint>

// A timer of the timer service whose expiry arrives on the owner's queue as
// MT_TIMER_EXPIRED (TimerService.hpp) with the timer id at byte 20.
class NRVTimer {
public:
    NRVTimer();
    // The first construction with a queue defines the expiry message header.
    explicit NRVTimer(std::uint32_t ownerQueueId);
    virtual ~NRVTimer();  // stops the timer when it runs
    NRVTimer(const NRVTimer&) = delete;
    NRVTimer& operator=(const NRVTimer&) = delete;

    // type 1 is one-shot, any other periodic. 37 without an owner queue. Waits
    // (20 ms at a time) while the service is not started yet. Starting a
    // running timer restarts it.
    std::uint32_t Start(std::uint32_t type, std::uint32_t durationMs, std::uint32_t timerId);
    // 0 when not running; else the result of removing it from the service.
    std::uint32_t Stop();

    // For owners that create their queue after the timer; set before Start.
    void SetOwnerQueue(std::uint32_t ownerQueueId);
    std::uint32_t GetOwnerQueue() const { return m_ownerQueueId; }
    bool IsRunning() const { return m_type != 0; }
    std::uint32_t GetTimerId() const { return m_timerId; }
    std::uint32_t GetDuration() const { return m_durationMs; }

private:
    std::uint32_t m_ownerQueueId = 0;
    std::uint32_t m_type = 0;  // as started; 0 = not running
    std::uint32_t m_timerId = 0;
    std::uint32_t m_durationMs = 0;
};
