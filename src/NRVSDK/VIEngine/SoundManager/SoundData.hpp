#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "SoundManager/SoundRequest.hpp"
#include "WaveOut/WaveOut.hpp"

// The data side of the sound manager: the two sound file kinds (tone
// sequences beginning with "BSQ!" and RIFF WAVE), their durations, the
// resident sounds named in Sounds.sdm and the start and end of one play.

// Bytes a wave's header is looked for in.
constexpr std::size_t SM_WAVE_HEADER_WINDOW = 1024;
// Bytes per second assumed for a wave whose header does not tell.
constexpr std::uint32_t SM_WAVE_FALLBACK_RATE = 88200;

// The kind of a file or buffer from its first bytes: SM_BUFFER_SEQUENCE,
// SM_BUFFER_WAVE or SM_BUFFER_NONE (also for fewer than 5 bytes).
std::uint32_t SMSoundKind(const std::uint8_t* data, std::size_t size);

// Reads the entries of a tone sequence file; returns the number of 32-bit
// values stored (two per entry).
std::size_t ParseSequenceFile(const std::uint8_t* data, std::size_t size, std::vector<WaveOut::ToneEntry>& entries);

// What a wave's header says, when it is a header the duration can be taken
// from: tags found within the first 1024 bytes, a whole "fmt " chunk of PCM
// or mu-law and rates that agree with each other.
struct SMWaveHeader {
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t byteRate = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint32_t dataLength = 0;
};
bool SMReadWaveHeader(const std::uint8_t* data, std::size_t size, SMWaveHeader* header);

// Sets the request's duration from its buffer: the sum of a sequence's
// entries, a wave's data length at its rate (88200 bytes a second when the
// header does not tell). Another kind leaves it unset.
void SMCalcSoundDuration(SoundRequest& request, const std::uint8_t* buffer, std::size_t size, std::uint32_t kind);

// Resident sounds: the new sound id, or -2 (LoadResidentSound) and 0
// (AddResidentSound) when the file or buffer is not a sound.
std::int32_t LoadResidentSound(const char* path);
std::int32_t AddResidentSound(const std::uint8_t* buffer, std::uint32_t size);
bool IsSoundResident(std::uint16_t soundId);

// Level defaults, then Sounds.sdm: [FixedVolumeLevels] and the files of
// [ResidentSounds], each under the id its key names.
void LoadSoundSettings();

// Starts and ends one play; called only by the sound manager's task. A play
// starts now, or at the time-base moment given.
void SendSoundMessage(const SoundRequest& request);
void SendSoundMessage(const SoundRequest& request, std::uint32_t startMs);
void StopPlayback();
