#pragma once

#include <cstdint>

#include "SoundManager/SoundData.hpp"

// The sound manager: any task asks for a tone, a resident sound or silence;
// one task, "SndMgr", plays the queued requests one after the other, highest
// priority first. A higher priority from another node pre-empts what plays
// (it resumes afterwards); a node's newer request replaces its older one.
// Each ISO 11783 node has its own volume.

// Results of the volume calls.
constexpr std::uint32_t SOUND_DONE = 0;
constexpr std::uint32_t SOUND_DEVICE_BUSY = 1024;

// Volume level indexes of PlaySingleSound.
constexpr std::int32_t SM_LEVEL_USER = 0;
constexpr std::int32_t SM_LEVEL_SOFT = 1;
constexpr std::int32_t SM_LEVEL_MEDIUM = 2;
constexpr std::int32_t SM_LEVEL_LOUD = 3;
constexpr std::int32_t SM_LEVEL_COUNT = 4;

// Priority of the terminal's tones.
constexpr std::int32_t SM_TONE_PRIORITY = 8;

// Count 0 cancels the node's queued requests of at most that priority (0 when
// one was cancelled, -1 when none); otherwise queues count tones and returns
// the request's serial number, or -2 when refused.
std::int32_t PlaySimpleTone(std::uint16_t count, std::uint32_t frequency, std::uint16_t onTimeMs,
                            std::uint16_t offTimeMs, std::int32_t priority, std::uint8_t volume, std::int32_t node);
// Queues a resident sound count + 1 times (0xFFFE and 0xFFFF: for ever) at
// the level's volume: the serial number, -1 when not resident, -2 when
// refused (also for a level index above 3).
std::int32_t PlaySingleSound(std::uint16_t soundId, std::uint16_t count, std::uint16_t intervalMs,
                             std::int32_t priority, std::int32_t volumeLevel, std::int32_t node);
// 1 when a queued request had that serial number (it is cancelled), else 0.
std::int32_t StopSound(std::int32_t serial);
// 1 while the request of that serial number plays.
std::int32_t IsSoundPlaying(std::int32_t serial);

// A tone at the node's volume scaled by the user level, priority 8; always 0.
std::uint32_t PlayToneForNode(std::uint8_t count, std::uint16_t frequency, std::uint16_t onTimeMs,
                              std::uint16_t offTimeMs, std::uint32_t node);
// SOUND_DEVICE_BUSY above 100 or when the table is busy; else SOUND_DONE.
std::uint32_t SetNodeVolume(std::uint32_t volume, std::uint32_t node);
// The caller holds the node volume table's lock (SoundManagerNameTableLock).
std::uint8_t GetNodeVolume(std::uint32_t node);
// Puts the volumes of the nodes seen on the buses back to 100; 1 (0 when the
// table is busy).
std::int32_t ResetBusNodeVolumes();
// The advanced display greets with a beep: the tone's serial number, else 0.
std::int32_t PlayStartupBeep();

std::int32_t SetVolumeLevel(std::int32_t index, std::uint8_t value);
std::uint8_t GetVolumeLevel(std::int32_t index);

// Started when the terminal creates its resources, stopped when it goes.
void InitializeSoundManager();
void ShutdownSoundManager();

class SemaphoreBase;
// The lock GetNodeVolume expects its caller to hold ("smNameTableMutex").
SemaphoreBase* SoundManagerNameTableLock();

class DebugHistory;
// "SoundManager Debug Log".
DebugHistory* SoundManagerLog();
