#pragma once

#include "ContextData/ContextData.hpp"

#include <cstdint>

// A field's stored reference point: whether it has been fixed, and where.
class MapCoordinatorContext : public ContextData {
public:
    static constexpr std::uint32_t VERSION = 1;

    MapCoordinatorContext() : ContextData(VERSION) {}
    ~MapCoordinatorContext() override = default;

    std::uint32_t GetSerializedSize() const override;
    std::uint32_t Serialize(IPCSerialize& serializer) const override;
    std::uint32_t Deserialize(IPCSerialize& serializer) override;

    void Clear();
    bool IsValid() const { return m_valid != 0; }
    void Get(double& longitude, double& latitude) const;
    void Set(double longitude, double latitude);

private:
    std::uint8_t m_valid = 0;
    double m_longitude = 0.0;
    double m_latitude = 0.0;
};
