#include "SoundManager/SoundManager.hpp"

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
