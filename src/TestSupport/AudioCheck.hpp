#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// Stretches of sound in a mono 16-bit recording, found by an independent
// reading of the samples: a burst is a run of samples in which no more than
// a few milliseconds pass without a sample above the silence threshold.
struct AudioBurst {
    std::size_t start = 0;       // first sample above the threshold
    std::size_t length = 0;      // samples up to the last one above it
    std::size_t crossings = 0;   // sign changes within the burst
    std::int32_t peak = 0;       // largest magnitude
};
std::vector<AudioBurst> FindBursts(const std::int16_t* samples, std::size_t count, int sampleRate,
                                   std::int32_t threshold = 64);
inline std::vector<AudioBurst> FindBursts(const std::vector<std::int16_t>& samples, int sampleRate)
{
    return FindBursts(samples.data(), samples.size(), sampleRate);
}

// Runs a Python 3 script (given as text) with the arguments; true when it
// exited with 0.
bool RunPython(const std::string& script, const std::vector<std::string>& arguments);
// Writes a RIFF WAVE file of 16-bit PCM with Python's wave module: frames
// samples of a 440 Hz sine of amplitude 12000 on every channel.
bool WritePythonWave(const std::filesystem::path& path, int channels, int sampleRate, std::size_t frames);
// The frames of a wave file as Python's wave module reads them (raw bytes).
std::string ReadPythonWaveFrames(const std::filesystem::path& path);
// True when Debian's sox is installed.
bool HaveSox();
// Runs sox with the arguments; true on exit status 0.
bool RunSox(const std::vector<std::string>& arguments);

}  // namespace testsupport
