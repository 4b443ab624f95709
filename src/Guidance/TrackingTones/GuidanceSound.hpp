#pragma once

#include <cstdint>

// The sound calls guidance makes: resident sounds, simple tones, stopping and
// asking after a sound, and the volume of a level. The program plays through
// the sound manager; a test puts a recorder in its place.
class IGuidanceSound {
public:
    virtual ~IGuidanceSound() = default;
    // The sound's serial number, -1 when the sound is not resident.
    virtual std::int32_t PlaySingleSound(std::uint16_t soundId, std::uint16_t count, std::uint16_t intervalMs,
                                         std::int32_t priority, std::int32_t volumeLevel, std::int32_t node) = 0;
    virtual std::int32_t PlaySimpleTone(std::uint16_t count, std::uint32_t frequency, std::uint16_t onTimeMs,
                                        std::uint16_t offTimeMs, std::int32_t priority, std::uint8_t volume,
                                        std::int32_t node) = 0;
    // 1 when a sound of that serial number was found and stopped, else 0.
    virtual std::int32_t StopSound(std::int32_t serial) = 0;
    // 1 while the sound of that serial number plays.
    virtual std::int32_t IsSoundPlaying(std::int32_t serial) = 0;
    virtual std::uint8_t GetVolumeLevel(std::int32_t level) = 0;
};

// The sound manager's own calls.
IGuidanceSound& GuidanceSoundManager();

// The node handle guidance sounds play on: the display's claimed address of
// its internal sound function.
std::int32_t GuidanceSoundNode();
