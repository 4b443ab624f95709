#include "TestSupport/AudioCheck.hpp"

#include <cstdlib>

#include "TestSupport/ShellQuote.hpp"
#include "TestSupport/TempDir.hpp"

namespace testsupport {

std::vector<AudioBurst> FindBursts(const std::int16_t* samples, std::size_t count, int sampleRate,
                                   std::int32_t threshold)
{
    // A sine's samples near its zero crossings are small: only a gap longer
    // than a few milliseconds ends a burst.
    const std::size_t gap = std::size_t(sampleRate) * 5 / 1000;
    std::vector<AudioBurst> bursts;
    std::size_t i = 0;
    while (i < count) {
        while (i < count && std::abs(std::int32_t(samples[i])) <= threshold)
            ++i;
        if (i == count)
            break;
        AudioBurst burst;
        burst.start = i;
        std::size_t last = i;
        while (i < count && i - last <= gap) {
            const std::int32_t magnitude = std::abs(std::int32_t(samples[i]));
            if (magnitude > threshold)
                last = i;
            if (magnitude > burst.peak)
                burst.peak = magnitude;
            ++i;
        }
        burst.length = last - burst.start + 1;
        for (std::size_t k = burst.start + 1; k <= last; ++k)
            if ((samples[k - 1] < 0) != (samples[k] < 0))
                ++burst.crossings;
        bursts.push_back(burst);
        i = last + 1;
    }
    return bursts;
}

bool RunPython(const std::string& script, const std::vector<std::string>& arguments)
{
    std::string command = "/usr/bin/python3 -c " + ShellQuoted(script);
    for (const std::string& argument : arguments)
        command += " " + ShellQuoted(argument);
    return std::system(command.c_str()) == 0;
}

bool WritePythonWave(const std::filesystem::path& path, int channels, int sampleRate, std::size_t frames)
{
    static const char* script = R"(
import math, struct, sys, wave
path, channels, rate, frames = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
data = bytearray()
for i in range(frames):
    v = int(round(12000 * math.sin(2 * math.pi * 440 * i / rate)))
    data += struct.pack('<h', v) * channels
with wave.open(path, 'wb') as w:
    w.setnchannels(channels)
    w.setsampwidth(2)
    w.setframerate(rate)
    w.writeframes(bytes(data))
)";
    return RunPython(script, {path.string(), std::to_string(channels), std::to_string(sampleRate),
                              std::to_string(frames)});
}

std::string ReadPythonWaveFrames(const std::filesystem::path& path)
{
    static const char* script = R"(
import sys, wave
with wave.open(sys.argv[1], 'rb') as w:
    frames = w.readframes(w.getnframes())
open(sys.argv[2], 'wb').write(frames)
)";
    const std::filesystem::path out = path.string() + ".frames";
    if (!RunPython(script, {path.string(), out.string()}))
        return {};
    return ReadFileBytes(out);
}

bool HaveSox() { return std::system("command -v sox >/dev/null 2>&1") == 0; }

bool RunSox(const std::vector<std::string>& arguments)
{
    std::string command = "sox";
    for (const std::string& argument : arguments)
        command += " " + ShellQuoted(argument);
    return std::system((command + " 2>/dev/null").c_str()) == 0;
}

}  // namespace testsupport
