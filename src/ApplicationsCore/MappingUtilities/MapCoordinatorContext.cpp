#include "MappingUtilities/MapCoordinatorContext.hpp"

#include "IPC/IPCSerialize.hpp"

std::uint32_t MapCoordinatorContext::GetSerializedSize() const { return ContextData::GetSerializedSize() + 17; }

std::uint32_t MapCoordinatorContext::Serialize(IPCSerialize& serializer) const
{
    std::uint32_t status = ContextData::Serialize(serializer);
    if (status == 0)
        status = serializer.WriteBytes(&m_valid, 1);
    if (status == 0)
        status = serializer.WriteBytes(&m_longitude, 8);
    if (status == 0)
        status = serializer.WriteBytes(&m_latitude, 8);
    return status;
}

std::uint32_t MapCoordinatorContext::Deserialize(IPCSerialize& serializer)
{
    std::uint32_t status = ContextData::Deserialize(serializer);
    if (status == 0)
        status = serializer.ReadBytes(&m_valid, 1);
    if (status == 0)
        status = serializer.ReadBytes(&m_longitude, 8);
    if (status == 0)
        status = serializer.ReadBytes(&m_latitude, 8);
    return status;
}

void MapCoordinatorContext::Clear()
{
    m_valid = 0;
    m_longitude = 0.0;
    m_latitude = 0.0;
}

void MapCoordinatorContext::Get(double& longitude, double& latitude) const
{
    longitude = m_longitude;
    latitude = m_latitude;
}

void MapCoordinatorContext::Set(double longitude, double latitude)
{
    m_longitude = longitude;
    m_latitude = latitude;
    m_valid = 1;
}
