#include "FDSRDataObjects/FDSRContextKey.hpp"

#include "IPC/IPCSerialize.hpp"
#include "OSWrapper/StatusCodes.hpp"

#include <cstring>

FDSRContextKey::FDSRContextKey() : ContextKey(VERSION) {}

std::uint32_t FDSRContextKey::GetSerializedSize() const { return SERIALIZED_SIZE; }

bool FDSRContextKey::IsSupportedVersion() const { return GetVersion() == VERSION; }

std::uint32_t FDSRContextKey::Serialize(IPCSerialize& serializer) const
{
    std::uint32_t status = ContextKey::Serialize(serializer);
    if (status == SC_SUCCESS)
        status = serializer.WriteBytes(m_fieldId.GetID(), 16);
    if (status == SC_SUCCESS)
        status = serializer.WriteBytes(m_taskId.GetID(), 16);
    return status;
}

std::uint32_t FDSRContextKey::Deserialize(IPCSerialize& serializer)
{
    std::uint32_t status = ContextKey::Deserialize(serializer);
    if (status != SC_SUCCESS || GetVersion() != VERSION)
        return status;
    std::uint8_t ids[32];
    status = serializer.ReadBytes(ids, sizeof ids);
    if (status == SC_SUCCESS) {
        m_fieldId.SetID(ids);
        m_taskId.SetID(ids + 16);
    }
    return status;
}

bool FDSRContextKey::IsSameKey(const ContextKey& other) const
{
    const auto* key = dynamic_cast<const FDSRContextKey*>(&other);
    return key != nullptr && std::memcmp(key->m_fieldId.GetID(), m_fieldId.GetID(), 16) == 0 &&
           std::memcmp(key->m_taskId.GetID(), m_taskId.GetID(), 16) == 0;
}
