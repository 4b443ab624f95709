#pragma once

#include "ContextData/ContextKey.hpp"

#include <cstdint>

constexpr std::int32_t NUMBER_POWER_DOWN_KEY_TYPES = 11;

// Type numbers taken by the record owners; the others are free.
enum : std::int32_t {
    POWER_DOWN_KEY_GUIDANCE = 1,         // guidance business logic, turn predictor
    POWER_DOWN_KEY_CURRENT_SETUP = 2,    // in PWR_DOWN.BIN
    POWER_DOWN_KEY_RECORDING_SOURCE = 4, // in PWR_DOWN.BIN
    POWER_DOWN_KEY_ISO_DOCUMENTATION = 10,
};

// Keys records by a small type number.
class PowerDownContextKey : public ContextKey {
public:
    static constexpr std::uint32_t VERSION = 1;

    explicit PowerDownContextKey(std::int32_t powerDownType);
    ~PowerDownContextKey() override = default;

    std::uint32_t GetSerializedSize() const override;
    std::uint32_t Serialize(IPCSerialize& serializer) const override;
    std::uint32_t Deserialize(IPCSerialize& serializer) override;
    bool IsSameKey(const ContextKey& other) const override;

    std::int32_t GetPowerDownType() const { return m_powerDownType; }

private:
    std::int32_t m_powerDownType;
};
