/*
 * Handles the four-byte version word that opens a serialised object: writing emits the current
 * version, while reading overwrites the stored one that IsSupportedVersion compares.
 */
#include "ContextData/ContextBase.hpp"

#include "IPC/IPCSerialize.hpp"

std::uint32_t ContextBase::GetSerializedSize() const
{
    return 4;
}

bool ContextBase::IsSupportedVersion() const
{
    return m_currentVersion >= m_storedVersion;
}

std::uint32_t ContextBase::Serialize(IPCSerialize& serializer) const
{
    return serializer.WriteUInt32(m_currentVersion);
}

std::uint32_t ContextBase::Deserialize(IPCSerialize& serializer)
{
    return serializer.ReadUInt32(&m_storedVersion);
}
