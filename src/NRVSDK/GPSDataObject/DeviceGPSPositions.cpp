/*
 * Implements storing, resetting and assigning a device's record and points. The machine and
 * implement versions run the base step first and then treat their own members, so a field added to
 * a class needs a line in both its assignment and its Reset.
 */
#include "GPSDataObject/DeviceGPSPositions.hpp"

DeviceGPSPositions& DeviceGPSPositions::operator=(const DeviceGPSPositions& other)
{
    if (this == &other)
        return *this;
    m_valid = other.m_valid;
    // The mark is set even when other holds no record, so a Copied record is usable only together
    // with m_valid.
    m_record.CopyFromPrevious(other.m_record);
    m_control = other.m_control;
    m_connection = other.m_connection;
    return *this;
}

void DeviceGPSPositions::Reset()
{
    m_valid = false;
    m_record.ResetToDefault();
    m_control.Invalidate();
    m_connection.Invalidate();
}

// Goes through CopyFrom, so the record keeps whatever Copied mark it came with. The computed
// points stay as they were.
void DeviceGPSPositions::SetGPSData(const GPSDataObject& record)
{
    m_valid = true;
    m_record.CopyFrom(record);
}

MachineGPSPositions& MachineGPSPositions::operator=(const MachineGPSPositions& other)
{
    DeviceGPSPositions::operator=(other);
    m_articulation = other.m_articulation;
    return *this;
}

void MachineGPSPositions::Reset()
{
    DeviceGPSPositions::Reset();
    m_articulation.Invalidate();
}

ImplementGPSPositions& ImplementGPSPositions::operator=(const ImplementGPSPositions& other)
{
    DeviceGPSPositions::operator=(other);
    m_frontEdge = other.m_frontEdge;
    m_rearEdge = other.m_rearEdge;
    m_hitchAngle = other.m_hitchAngle;
    m_offsetCalc = other.m_offsetCalc;
    m_inlineCalc = other.m_inlineCalc;
    return *this;
}

void ImplementGPSPositions::Reset()
{
    DeviceGPSPositions::Reset();
    m_frontEdge.Invalidate();
    m_rearEdge.Invalidate();
    m_hitchAngle = 0.0;
    m_offsetCalc = 0.0;
    m_inlineCalc = 0.0;
}
