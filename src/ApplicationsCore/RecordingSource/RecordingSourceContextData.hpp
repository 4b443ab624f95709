#pragma once

#include <cstdint>

#include "ContextData/ContextData.hpp"

// The recording source's record in "PWR_DOWN.BIN" (power-down key type 4):
// the selected source and the no-GPS monitor mode, little-endian after the
// version word, 9 bytes for version 3. A version-2 record holds the source
// only; any other version reads as the manual source.
class RecordingSourceContextData : public ContextData {
public:
    static constexpr std::uint32_t VERSION = 3;

    RecordingSourceContextData();

    std::uint32_t GetSerializedSize() const override;
    std::uint32_t Serialize(IPCSerialize& serializer) const override;
    std::uint32_t Deserialize(IPCSerialize& serializer) override;

    std::uint32_t GetSource() const { return m_source; }
    // False, keeping the stored source, for a value above the highest source
    // bit.
    bool SetSource(std::uint32_t source);
    std::uint8_t GetNoGPSMonitorMode() const { return m_noGPSMonitorMode; }
    void SetNoGPSMonitorMode(std::uint8_t mode) { m_noGPSMonitorMode = mode; }

private:
    std::uint32_t m_source = 1;
    std::uint8_t m_noGPSMonitorMode = 0;
};
