#pragma once

#include <cstdint>

#include "IPC/IClientAssociation.hpp"
#include "TrackingTones/GuidanceSound.hpp"

// Destinations and a sound manager that take everything and do nothing, for
// the guidance benchmarks.
class NoClient final : public IClientAssociation {
public:
    std::uint32_t SendMessage(const void*, std::int32_t, std::uint32_t) override { return 0; }
    std::uint32_t SendFloat64Message(const std::uint32_t&, const double&, DebugHistory*) override { return 0; }
    std::uint32_t SendFloat32Message(const std::uint32_t&, const float&, DebugHistory*) override { return 0; }
    std::uint32_t SendUInt32Message(const std::uint32_t&, const std::uint32_t&, DebugHistory*) override { return 0; }
    std::uint32_t SendUInt16Message(const std::uint32_t&, const std::uint16_t&, DebugHistory*) override { return 0; }
    std::uint32_t SendUInt8Message(const std::uint32_t&, const std::uint8_t&, DebugHistory*) override { return 0; }
    std::uint32_t SendBoolMessage(const std::uint32_t&, const bool&, DebugHistory*) override { return 0; }
    std::uint32_t SendEventMessage(const std::uint32_t&, DebugHistory*) override { return 0; }
};

// Every sound plays as serial 1; whether it still plays is given.
class NoSound final : public IGuidanceSound {
public:
    explicit NoSound(bool playing = true) : m_playing(playing) {}
    std::int32_t PlaySingleSound(std::uint16_t, std::uint16_t, std::uint16_t, std::int32_t, std::int32_t,
                                 std::int32_t) override
    {
        return 1;
    }
    std::int32_t PlaySimpleTone(std::uint16_t, std::uint32_t, std::uint16_t, std::uint16_t, std::int32_t, std::uint8_t,
                                std::int32_t) override
    {
        return 1;
    }
    std::int32_t StopSound(std::int32_t) override { return 1; }
    std::int32_t IsSoundPlaying(std::int32_t) override { return m_playing ? 1 : 0; }
    std::uint8_t GetVolumeLevel(std::int32_t) override { return 100; }

private:
    bool m_playing;
};
