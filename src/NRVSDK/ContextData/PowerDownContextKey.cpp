#include "ContextData/PowerDownContextKey.hpp"

#include "IPC/IPCSerialize.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/StatusCodes.hpp"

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
    // A key of another layout has no type this program could compare; reading
    // it as success would leave the previous type behind, and a save would take
    // the record for its own and drop it.
    if (GetVersion() != VERSION)
        return SC_PROG_INVALID_HEADER_VERSION;
    return serializer.ReadBytes(&m_powerDownType, 4);
}

bool PowerDownContextKey::IsSameKey(const ContextKey& other) const
{
    const auto* key = dynamic_cast<const PowerDownContextKey*>(&other);
    return key != nullptr && key->m_powerDownType == m_powerDownType;
}
