#include "RecordingSource/RecordingSourceContextData.hpp"

#include "IPC/IPCSerialize.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "RecordingSource/RecordingSourceMessages.hpp"

RecordingSourceContextData::RecordingSourceContextData() : ContextData(VERSION) {}

std::uint32_t RecordingSourceContextData::GetSerializedSize() const { return ContextData::GetSerializedSize() + 5; }

std::uint32_t RecordingSourceContextData::Serialize(IPCSerialize& serializer) const
{
    std::uint32_t rc = ContextData::Serialize(serializer);
    if (rc == SC_SUCCESS)
        rc = serializer.WriteUInt32(m_source);
    if (rc == SC_SUCCESS)
        rc = serializer.WriteBytes(&m_noGPSMonitorMode, 1);
    return rc;
}

std::uint32_t RecordingSourceContextData::Deserialize(IPCSerialize& serializer)
{
    std::uint32_t rc = ContextData::Deserialize(serializer);
    if (rc != SC_SUCCESS)
        return rc;
    switch (GetVersion()) {
    case 2:
        return serializer.ReadUInt32(&m_source);
    case 3:
        rc = serializer.ReadUInt32(&m_source);
        if (rc == SC_SUCCESS)
            rc = serializer.ReadBytes(&m_noGPSMonitorMode, 1);
        return rc;
    default:
        m_source = RECORDING_SOURCE_MANUAL;
        return SC_SUCCESS;
    }
}

bool RecordingSourceContextData::SetSource(std::uint32_t source)
{
    if (source > RECORDING_SOURCE_HIGHEST)
        return false;
    m_source = source;
    return true;
}
