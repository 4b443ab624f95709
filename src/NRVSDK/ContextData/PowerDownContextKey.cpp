#include "ContextData/PowerDownContextKey.hpp"

#include "IPC/IPCSerialize.hpp"
#include "OSWrapper/Assert.hpp"

namespace {
constexpr const char* kSource = "NRVSDK\\ContextData\\PowerDownContextKey";
}

PowerDownContextKey::PowerDownContextKey(std::int32_t powerDownType)
    : ContextKey(VERSION), m_powerDownType(powerDownType)
{
    const std::int32_t PowerDownType = powerDownType;
    NRV_ASSERT(PowerDownType < NUMBER_POWER_DOWN_KEY_TYPES, kSource);
    NRV_ASSERT(PowerDownType >= 0, kSource);
}

std::uint32_t PowerDownContextKey::GetSerializedSize() const
{
    return ContextKey::GetSerializedSize() + 4;
}

std::uint32_t PowerDownContextKey::Serialize(IPCSerialize& serializer) const
{
    if (std::uint32_t status = ContextKey::Serialize(serializer); status != 0)
        return status;
    return serializer.WriteBytes(&m_powerDownType, 4);
}

std::uint32_t PowerDownContextKey::Deserialize(IPCSerialize& serializer)
{
    if (std::uint32_t status = ContextKey::Deserialize(serializer); status != 0)
        return status;
    if (GetVersion() != 1)
        return 0;
    return serializer.ReadBytes(&m_powerDownType, 4);
}

bool PowerDownContextKey::IsSameKey(const ContextKey& other) const
{
    const auto* key = dynamic_cast<const PowerDownContextKey*>(&other);
    return key != nullptr && key->m_powerDownType == m_powerDownType;
}
