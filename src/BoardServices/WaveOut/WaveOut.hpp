#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// The display's sound output: one SDL2 audio device, opened on first use, fed
// signed 16-bit mono samples. Tone sequences are synthesised here; wave data
// is decoded by SDL's WAV loader and converted to the device format. Only the
// sound manager's task plays; the calls are serialised all the same.
//
// With no display and no SDL_AUDIODRIVER in the environment the "dummy"
// driver is used, so that a headless program keeps its sound timing; an
// explicit SDL_AUDIODRIVER (for example "disk" with SDL_DISKAUDIOFILE) is
// respected. A device that cannot be opened is reported once; the calls then
// go on without sound.
namespace WaveOut {

constexpr int kSampleRate = 22050;
constexpr std::int32_t kFullScale = 32767;

// One entry of a tone sequence, as the sound manager keeps it in memory.
struct ToneEntry {
    std::uint32_t frequency;   // Hz; 0 or above half the sample rate is silence
    std::uint32_t durationMs;
};
static_assert(sizeof(ToneEntry) == 8);

// Every sample block handed to the device, in the device format, before it
// is queued. Called on the playing task's thread.
using CaptureSink = std::function<void(const std::int16_t* samples, std::size_t count)>;
// Replaces the capture sink (an empty function removes it) and returns the
// previous one.
CaptureSink SetCaptureSink(CaptureSink sink);

// Sounds start at a moment of the time base (now, when not given): a play
// placed at the moment the previous one was meant to end follows it without
// a gap, however late the caller ran. The device hears each moment a short
// fixed lead after it.
//
// Drops what would still sound from the start on, then queues the sequence:
// each entry's frequency for its duration, at full scale x volume / 100.
// False when there was nothing to play.
bool PlayToneSequence(const ToneEntry* entries, std::size_t count, std::uint8_t volume);
bool PlayToneSequence(const ToneEntry* entries, std::size_t count, std::uint8_t volume, std::uint32_t startMs);
// The same for a whole RIFF WAVE file held in memory, scaled by volume / 100.
// False when SDL cannot decode or convert it.
bool PlayWave(const std::uint8_t* buffer, std::size_t size, std::uint8_t volume);
bool PlayWave(const std::uint8_t* buffer, std::size_t size, std::uint8_t volume, std::uint32_t startMs);
// Drops whatever would still sound from now on.
void Stop();
// Closes the device (a later play opens it again).
void Close();
// Frees what SDL keeps for the calling thread; a task that played calls it
// before its thread ends.
void ReleaseThread();
// The SDL audio driver in use ("" while none is open).
std::string DriverName();
// Samples queued and not yet read by the device (0 when none is open).
std::size_t QueuedSamples();

}  // namespace WaveOut
