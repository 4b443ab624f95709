#pragma once

#include <cstdint>

// Results of the sound manager's calls.
constexpr std::uint32_t SOUND_DONE = 0;
constexpr std::uint32_t SOUND_DEVICE_BUSY = 1024;

// Plays a tone at the node's volume scaled by the master volume.
std::uint32_t PlayToneForNode(std::uint8_t activations, std::uint16_t frequency, std::uint16_t onTimeMs,
                              std::uint16_t offTimeMs, std::uint32_t nodeHandle);
// Sets a node's volume (percent); SOUND_DEVICE_BUSY above 100.
std::uint32_t SoundManagerSetNodeVolume(std::uint32_t percent, std::uint32_t nodeHandle);
// Queues count beeps of frequency, on for onTimeMs then off for offTimeMs,
// at that priority and volume for the node. SOUND_DONE when taken.
std::uint32_t PlaySimpleTone(std::uint16_t count, std::uint16_t frequency, std::uint16_t onTimeMs,
                             std::uint16_t offTimeMs, std::uint8_t priority, std::uint8_t volume,
                             std::uint32_t nodeHandle);
// Resumes the resident sounds after the unit woke up.
void SoundManagerWake();
