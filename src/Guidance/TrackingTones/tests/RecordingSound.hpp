#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "TrackingTones/GuidanceSound.hpp"

// Stands where the sound manager would: keeps every request, answers as the
// manager does (serials from 1, -1 for a sound not resident, a stop finds only
// a sound still playing).
class RecordingSound : public IGuidanceSound {
public:
    struct Play {
        std::uint16_t sound;
        std::uint16_t count;
        std::uint16_t interval;
        std::int32_t priority;
        std::int32_t volume;
        std::int32_t node;
        bool operator==(const Play&) const = default;
    };

    std::int32_t PlaySingleSound(std::uint16_t soundId, std::uint16_t count, std::uint16_t intervalMs,
                                 std::int32_t priority, std::int32_t volumeLevel, std::int32_t node) override
    {
        // The request is kept before the resident check, so a refused sound still shows in plays;
        // it takes no serial.
        plays.push_back({soundId, count, intervalMs, priority, volumeLevel, node});
        if (notResident.count(soundId) != 0)
            return -1;
        playing.insert(nextSerial);
        return nextSerial++;
    }
    std::int32_t PlaySimpleTone(std::uint16_t, std::uint32_t, std::uint16_t, std::uint16_t, std::int32_t,
                                std::uint8_t, std::int32_t) override
    {
        // Shares the serial counter but adds nothing to plays.
        playing.insert(nextSerial);
        return nextSerial++;
    }
    std::int32_t StopSound(std::int32_t serial) override
    {
        // A stop is kept even when it finds nothing: stopping serial 1 twice records two stops and
        // answers 1, then 0.
        stops.push_back(serial);
        return playing.erase(serial) != 0 ? 1 : 0;
    }
    std::int32_t IsSoundPlaying(std::int32_t serial) override { return playing.count(serial) != 0 ? 1 : 0; }
    std::uint8_t GetVolumeLevel(std::int32_t) override { return 100; }

    std::vector<Play> plays;
    std::vector<std::int32_t> stops;
    std::set<std::int32_t> playing;
    std::set<std::uint16_t> notResident;
    std::int32_t nextSerial = 1;
};
