#include "SoundManager/SoundManager.hpp"

#include "OSWrapper/DebugPrint.hpp"

// Nothing plays until the sound manager's task lands; the terminal's answers
// already carry what it will report.
std::uint32_t PlayToneForNode(std::uint8_t, std::uint16_t, std::uint16_t, std::uint16_t, std::uint32_t)
{
    return SOUND_DONE;
}

std::uint32_t SoundManagerSetNodeVolume(std::uint32_t percent, std::uint32_t)
{
    return percent > 100 ? SOUND_DEVICE_BUSY : SOUND_DONE;
}

std::uint32_t PlaySimpleTone(std::uint16_t count, std::uint16_t frequency, std::uint16_t onTimeMs,
                             std::uint16_t offTimeMs, std::uint8_t priority, std::uint8_t volume,
                             std::uint32_t nodeHandle)
{
    DebugPrintf("SoundManager: tone %u x %u Hz, %u ms on, %u ms off, priority %u, volume %u, node %u\n", count,
                frequency, onTimeMs, offTimeMs, priority, volume, unsigned(nodeHandle));
    return SOUND_DONE;
}

// No resident sounds are loaded yet: nothing to resume.
void SoundManagerWake() {}
