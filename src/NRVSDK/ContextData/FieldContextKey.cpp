#include "ContextData/FieldContextKey.hpp"

#include "IPC/IPCSerialize.hpp"
#include "OSWrapper/StatusCodes.hpp"

#include <cstring>

std::uint32_t FieldContextKey::GetSerializedSize() const { return ContextKey::GetSerializedSize() + ID_SIZE; }

std::uint32_t FieldContextKey::Serialize(IPCSerialize& serializer) const
{
    if (std::uint32_t status = ContextKey::Serialize(serializer); status != 0)
        return status;
    return serializer.WriteBytes(m_fieldId, ID_SIZE);
}

std::uint32_t FieldContextKey::Deserialize(IPCSerialize& serializer)
{
    if (std::uint32_t status = ContextKey::Deserialize(serializer); status != 0)
        return status;
    // A key of another layout names no field this program knows. Taking it
    // as read would leave the previous id in place, so the record would
    // pass for that field's and a save would replace it.
    if (GetVersion() != VERSION)
        return SC_PROG_INVALID_HEADER_VERSION;
    return serializer.ReadBytes(m_fieldId, ID_SIZE);
}

bool FieldContextKey::IsSameKey(const ContextKey& other) const
{
    const auto* key = dynamic_cast<const FieldContextKey*>(&other);
    return key != nullptr && std::memcmp(key->m_fieldId, m_fieldId, ID_SIZE) == 0;
}

void FieldContextKey::SetFieldId(const std::uint8_t* id)
{
    if (id != nullptr)
        std::memcpy(m_fieldId, id, ID_SIZE);
}
