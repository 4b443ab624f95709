/*
 * Forwards guidance's sound calls to the sound manager's free functions, with arguments and
 * results unchanged, and looks up the node that a caller passes along with each play call.
 */
#include "TrackingTones/GuidanceSound.hpp"

#include "NetworkSettings/NetworkSettings.hpp"
#include "SoundManager/SoundManager.hpp"

namespace {

constexpr std::int32_t kSoundNodeFunction = 8;

class SoundManagerSound final : public IGuidanceSound {
public:
    std::int32_t PlaySingleSound(std::uint16_t soundId, std::uint16_t count, std::uint16_t intervalMs,
                                 std::int32_t priority, std::int32_t volumeLevel, std::int32_t node) override
    {
        // The leading :: selects the sound manager's free function; without it the name would find
        // this member, which would call itself without end.
        return ::PlaySingleSound(soundId, count, intervalMs, priority, volumeLevel, node);
    }
    std::int32_t PlaySimpleTone(std::uint16_t count, std::uint32_t frequency, std::uint16_t onTimeMs,
                                std::uint16_t offTimeMs, std::int32_t priority, std::uint8_t volume,
                                std::int32_t node) override
    {
        return ::PlaySimpleTone(count, frequency, onTimeMs, offTimeMs, priority, volume, node);
    }
    std::int32_t StopSound(std::int32_t serial) override { return ::StopSound(serial); }
    std::int32_t IsSoundPlaying(std::int32_t serial) override { return ::IsSoundPlaying(serial); }
    std::uint8_t GetVolumeLevel(std::int32_t level) override { return ::GetVolumeLevel(level); }
};

}  // namespace

IGuidanceSound& GuidanceSoundManager()
{
    // Built at the first call and shared by later callers, which is possible because it holds no
    // data.
    static SoundManagerSound sound;
    return sound;
}

std::int32_t GuidanceSoundNode() { return NetworkSettingsGetClaimedAddress(kSoundNodeFunction); }
