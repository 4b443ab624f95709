#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "FileSystem/FSPaths.hpp"
#include "TestSupport/TempDir.hpp"
#include "TimerService/TimerService.hpp"
#include "WaveOut/WaveOut.hpp"

// What the device was handed, each block with the time base at hand-over.
class SoundCapture {
public:
    struct Block {
        std::uint32_t atMs;
        std::vector<std::int16_t> samples;
    };

    SoundCapture()
    {
        WaveOut::SetCaptureSink([this](const std::int16_t* samples, std::size_t count) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_blocks.push_back({TimerServiceGetTimestamp(), std::vector<std::int16_t>(samples, samples + count)});
        });
    }
    ~SoundCapture() { WaveOut::SetCaptureSink({}); }

    std::vector<Block> Blocks()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_blocks;
    }
    std::size_t Count()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_blocks.size();
    }

private:
    std::mutex m_lock;
    std::vector<Block> m_blocks;
};

// The host path of a file of the versioned content folder "PlatformVT".
inline std::filesystem::path ContentPath(const char* folder, const char* file)
{
    return FSHostPath(FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, folder, file));
}

inline std::string AsText(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }
