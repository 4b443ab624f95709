#include "WaveOut/WaveOut.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <numbers>
#include <string>
#include <vector>

#include "OSWrapper/DebugPrint.hpp"
#include "TimerService/TimerService.hpp"

namespace WaveOut {
namespace {

// Small device buffers keep the time from a play call to the first sample
// short (about 23 ms at 22050 Hz).
constexpr Uint16 kDeviceSamples = 512;
// Every sound is placed on the device's stream at the time-base moment it
// starts plus this lead: the device reads a little ahead of real time, and a
// task that wakes a little late still finds its moment unread. So the
// stream holds each sound where the time base put it, whether the device's
// thread keeps pace or not.
constexpr std::int64_t kLeadMs = 100;

std::mutex s_lock;
SDL_AudioDeviceID s_device = 0;
bool s_subsystemStarted = false;
bool s_openFailed = false;
// A terminal without a sound device works all the same: that is said once
// in the program's life, as a warning, however often the device is tried.
bool s_noDeviceWarned = false;
// Opened, still paused: the device starts once s_lock is let go.
bool s_startPending = false;
std::string s_driver;
CaptureSink s_sink;
// The device's stream: the samples from stream position s_base on, read by
// the device's callback from s_readPos; silence wherever nothing was placed.
std::uint32_t s_openMs = 0;
std::vector<std::int16_t> s_stream;
std::uint64_t s_base = 0;
std::uint64_t s_readPos = 0;
// Reused by every play, so that sequences of the usual length need no
// allocation once the buffer has grown to them.
std::vector<std::int16_t> s_samples;

bool HasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display != nullptr && *display != '\0') || (wayland != nullptr && *wayland != '\0');
}

void SDLCALL Fill(void*, Uint8* bytes, int length)
{
    std::lock_guard<std::mutex> guard(s_lock);
    const std::size_t count = std::size_t(length) / sizeof(std::int16_t);
    auto* out = reinterpret_cast<std::int16_t*>(bytes);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t at = s_readPos + i - s_base;
        out[i] = at < s_stream.size() ? s_stream[at] : 0;
    }
    s_readPos += count;
    // What was read is dropped now and then, not at every call.
    const std::uint64_t consumed = s_readPos - s_base;
    if (consumed >= std::uint64_t(kSampleRate)) {
        const std::size_t drop = std::size_t(std::min<std::uint64_t>(consumed, s_stream.size()));
        s_stream.erase(s_stream.begin(), s_stream.begin() + std::ptrdiff_t(drop));
        s_base += consumed;
        if (drop < consumed)
            s_stream.clear();
    }
}

// The stream position of a time-base moment, never one already read.
std::uint64_t PositionOf(std::uint32_t ms)
{
    const std::int64_t offset = std::int64_t(TimestampDiff(ms, s_openMs)) + kLeadMs;
    const std::uint64_t position = offset <= 0 ? 0 : std::uint64_t(offset) * kSampleRate / 1000u;
    return std::max(position, s_readPos);
}

// Cuts the stream at a position: nothing placed from there on is heard.
void CutAt(std::uint64_t position)
{
    if (position < s_base)
        position = s_base;
    if (position - s_base < s_stream.size())
        s_stream.resize(std::size_t(position - s_base));
}

// Called with s_lock held.
void WarnNoDevice(const char* what)
{
    if (s_noDeviceWarned)
        return;
    s_noDeviceWarned = true;
    DebugPrintf("WaveOut: WARNING - %s (%s); sounds are not heard\n", what, SDL_GetError());
}

// Called with s_lock held.
bool OpenDevice()
{
    if (s_device != 0)
        return true;
    if (s_openFailed)
        return false;
    // A hint of default priority yields to an SDL_AUDIODRIVER set in the
    // environment, so only the headless default is chosen here.
    if (!HasDisplay() && std::getenv("SDL_AUDIODRIVER") == nullptr)
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        WarnNoDevice("cannot start the audio system");
        s_openFailed = true;
        return false;
    }
    s_subsystemStarted = true;
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kDeviceSamples;
    want.callback = &Fill;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware takes.
    s_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (s_device == 0) {
        WarnNoDevice("cannot open the audio device");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s_subsystemStarted = false;
        s_openFailed = true;
        return false;
    }
    s_openMs = TimerServiceGetTimestamp();
    s_stream.clear();
    s_base = 0;
    s_readPos = 0;
    const char* driver = SDL_GetCurrentAudioDriver();
    s_driver = driver != nullptr ? driver : "";
    s_startPending = true;
    return true;
}

// Starting the device takes its mixer lock, under which the device's thread
// runs Fill, which takes s_lock: so it is started with s_lock let go, the
// two locks are always taken in one order.
void StartOpenedDevice()
{
    SDL_AudioDeviceID device = 0;
    {
        std::lock_guard<std::mutex> guard(s_lock);
        if (s_startPending)
            device = s_device;
        s_startPending = false;
    }
    if (device != 0)
        SDL_PauseAudioDevice(device, 0);
}

// Called with s_lock held: the samples go on the stream at the moment given.
void Queue(const std::int16_t* samples, std::size_t count, std::uint32_t startMs)
{
    if (count == 0)
        return;
    if (s_sink)
        s_sink(samples, count);
    if (!OpenDevice())
        return;
    const std::uint64_t position = PositionOf(startMs);
    CutAt(position);
    s_stream.resize(std::size_t(position - s_base), 0);
    s_stream.insert(s_stream.end(), samples, samples + count);
}

// Called with s_lock held: what would sound from that moment on is dropped.
void DropFrom(std::uint32_t ms)
{
    if (s_device != 0)
        CutAt(PositionOf(ms));
}

void Synthesise(const ToneEntry& entry, std::int32_t amplitude)
{
    const std::size_t count =
        static_cast<std::size_t>(std::uint64_t(entry.durationMs) * std::uint64_t(kSampleRate) / 1000u);
    const std::size_t start = s_samples.size();
    s_samples.resize(start + count, 0);
    if (entry.frequency == 0 || entry.frequency > std::uint32_t(kSampleRate / 2) || amplitude == 0)
        return;
    const double step = 2.0 * std::numbers::pi * double(entry.frequency) / double(kSampleRate);
    for (std::size_t i = 0; i < count; ++i)
        s_samples[start + i] = static_cast<std::int16_t>(std::lround(double(amplitude) * std::sin(step * double(i))));
}

std::int32_t AmplitudeOf(std::uint8_t volume)
{
    return kFullScale * std::int32_t(volume > 100 ? 100 : volume) / 100;
}

// Called with s_lock held.
bool QueueWave(const std::uint8_t* buffer, std::size_t size, std::uint8_t volume, std::uint32_t startMs)
{
    DropFrom(startMs);
    if (buffer == nullptr || size == 0 || size > std::size_t(INT32_MAX))
        return false;
    SDL_RWops* source = SDL_RWFromConstMem(buffer, static_cast<int>(size));
    if (source == nullptr)
        return false;
    SDL_AudioSpec fileFormat{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV_RW(source, 1, &fileFormat, &data, &length) == nullptr) {
        DebugPrintf("WaveOut: ERROR - wave data not decoded (%s)\n", SDL_GetError());
        return false;
    }
    bool played = false;
    // One whole conversion: a stream would keep the resampler's last samples.
    SDL_AudioCVT cvt;
    const int built =
        SDL_BuildAudioCVT(&cvt, fileFormat.format, fileFormat.channels, fileFormat.freq, AUDIO_S16SYS, 1, kSampleRate);
    if (built >= 0) {
        std::vector<Uint8> work(std::size_t(length) * std::size_t(cvt.len_mult > 0 ? cvt.len_mult : 1));
        std::memcpy(work.data(), data, length);
        cvt.buf = work.data();
        cvt.len = static_cast<int>(length);
        if (built == 0 || SDL_ConvertAudio(&cvt) == 0) {
            const std::size_t bytes = built == 0 ? std::size_t(length) : std::size_t(cvt.len_cvt);
            s_samples.resize(bytes / sizeof(std::int16_t));
            std::memcpy(s_samples.data(), work.data(), s_samples.size() * sizeof(std::int16_t));
            const std::int32_t scale = volume > 100 ? 100 : volume;
            if (scale != 100)
                for (std::int16_t& sample : s_samples)
                    sample = static_cast<std::int16_t>(std::int32_t(sample) * scale / 100);
            Queue(s_samples.data(), s_samples.size(), startMs);
            played = true;
        }
    }
    if (!played)
        DebugPrintf("WaveOut: ERROR - wave data not converted (%s)\n", SDL_GetError());
    SDL_FreeWAV(data);
    return played;
}

}  // namespace

CaptureSink SetCaptureSink(CaptureSink sink)
{
    std::lock_guard<std::mutex> guard(s_lock);
    CaptureSink previous = std::move(s_sink);
    s_sink = std::move(sink);
    return previous;
}

bool PlayToneSequence(const ToneEntry* entries, std::size_t count, std::uint8_t volume)
{
    return PlayToneSequence(entries, count, volume, TimerServiceGetTimestamp());
}

bool PlayToneSequence(const ToneEntry* entries, std::size_t count, std::uint8_t volume, std::uint32_t startMs)
{
    bool played = false;
    {
        std::lock_guard<std::mutex> guard(s_lock);
        DropFrom(startMs);
        if (entries == nullptr || count == 0)
            return false;
        s_samples.clear();
        const std::int32_t amplitude = AmplitudeOf(volume);
        for (std::size_t i = 0; i < count; ++i)
            Synthesise(entries[i], amplitude);
        Queue(s_samples.data(), s_samples.size(), startMs);
        played = !s_samples.empty();
    }
    StartOpenedDevice();
    return played;
}

bool PlayWave(const std::uint8_t* buffer, std::size_t size, std::uint8_t volume)
{
    return PlayWave(buffer, size, volume, TimerServiceGetTimestamp());
}

bool PlayWave(const std::uint8_t* buffer, std::size_t size, std::uint8_t volume, std::uint32_t startMs)
{
    bool played = false;
    {
        std::lock_guard<std::mutex> guard(s_lock);
        played = QueueWave(buffer, size, volume, startMs);
    }
    StartOpenedDevice();
    return played;
}

void Stop()
{
    std::lock_guard<std::mutex> guard(s_lock);
    DropFrom(TimerServiceGetTimestamp());
}

void Close()
{
    SDL_AudioDeviceID device;
    {
        std::lock_guard<std::mutex> guard(s_lock);
        device = s_device;
        s_device = 0;
    }
    // Outside the lock: closing waits for the callback, which takes it.
    if (device != 0)
        SDL_CloseAudioDevice(device);
    std::lock_guard<std::mutex> guard(s_lock);
    s_stream.clear();
    if (s_subsystemStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s_subsystemStarted = false;
    }
    s_openFailed = false;
    s_startPending = false;
    s_driver.clear();
}

void ReleaseThread() { SDL_TLSCleanup(); }

std::string DriverName()
{
    std::lock_guard<std::mutex> guard(s_lock);
    return s_device != 0 ? s_driver : std::string();
}

std::size_t QueuedSamples()
{
    std::lock_guard<std::mutex> guard(s_lock);
    const std::uint64_t end = s_base + s_stream.size();
    return s_device != 0 && end > s_readPos ? std::size_t(end - s_readPos) : 0;
}

}  // namespace WaveOut
