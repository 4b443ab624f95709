#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

// Buffer kinds of a request.
constexpr std::uint32_t SM_BUFFER_SEQUENCE = 0;
constexpr std::uint32_t SM_BUFFER_WAVE = 1;
constexpr std::uint32_t SM_BUFFER_NONE = 2;

// Request state bits.
constexpr std::uint8_t SM_STATE_PLAYING = 0x01;
constexpr std::uint8_t SM_STATE_PREEMPTED = 0x02;
constexpr std::uint8_t SM_STATE_CANCELLED = 0x04;

// Plays until stopped.
constexpr std::uint16_t SM_COUNT_FOREVER = 0xFFFF;

constexpr std::size_t SM_NAME_LENGTH = 260;

// One queued sound, or one resident sound that queued sounds are copied from.
// The task reads a queued request without the lock while other tasks only
// set state bits, so the state is atomic.
struct SoundRequest {
    std::uint16_t soundId = 0;
    std::uint16_t count = 0;
    // The minimum time from the start of one play to the start of the next.
    // Kept wider than the 16 bits callers pass, so that a tone's on-time plus
    // off-time cannot wrap.
    std::uint32_t interval = 60;
    std::int32_t priority = 0;
    std::int32_t volumeLevel = 0;
    std::int32_t serial = -1;
    // A resident request's buffer is shared with its copies and freed only at
    // shut-down; a tone owns its one-entry sequence.
    const std::uint8_t* buffer = nullptr;
    std::uint32_t size = 0;
    std::uint32_t bufferType = SM_BUFFER_NONE;
    bool resident = true;
    std::uint8_t volume = 0;
    std::atomic<std::uint8_t> state{0};
    std::int64_t durationSeconds = 0;
    std::uint32_t durationNanoseconds = 0;
    std::int32_t node = 0;
    char name[SM_NAME_LENGTH] = "INIT";
    std::vector<std::uint8_t> ownBuffer;

    SoundRequest() = default;
    SoundRequest(const SoundRequest&) = delete;
    SoundRequest& operator=(const SoundRequest&) = delete;

    std::uint64_t DurationMs() const
    {
        return std::uint64_t(durationSeconds) * 1000u + durationNanoseconds / 1000000u;
    }
};
