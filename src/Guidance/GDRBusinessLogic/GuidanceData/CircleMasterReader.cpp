#include "GuidanceData/CircleMasterReader.hpp"

namespace {

const Circle& EmptyCircle()
{
    static const Circle empty;
    return empty;
}

}  // namespace

CircleMasterReader::CircleMasterReader(CircleMaster* master) : IPCDataObjectAccessor(master), m_master(master) {}

CircleMasterReader::CircleMasterReader(const std::uint8_t* message)
    : IPCDataObjectAccessor(message), m_master(dynamic_cast<CircleMaster*>(m_object))
{
}

const Circle& CircleMasterReader::Data() const { return m_master != nullptr ? m_master->m_circle : EmptyCircle(); }

bool CircleMasterReader::IsCenterSet() const { return Data().IsValid(); }
bool CircleMasterReader::IsChanged() const { return m_master != nullptr && m_master->m_changed != 0; }
bool CircleMasterReader::HasMethod() const { return GetMethod() != 0; }
std::uint32_t CircleMasterReader::GetMethod() const { return m_master != nullptr ? m_master->m_method : 0; }
GPSPosition CircleMasterReader::GetCenter() const { return Data().center; }
double CircleMasterReader::GetCenterLatitude() const { return Data().centerLatitude; }
double CircleMasterReader::GetCenterLongitude() const { return Data().centerLongitude; }
double CircleMasterReader::GetRadiusOffset() const { return Data().radiusOffset; }
float CircleMasterReader::GetRadialHeading() const { return Data().radialHeading; }

bool CircleMasterReader::IsEqual(const CircleMaster& other) const
{
    const Circle& mine = Data();
    const Circle& theirs = other.m_circle;
    return GetMethod() == other.m_method && mine.centerLatitude == theirs.centerLatitude &&
           mine.centerLongitude == theirs.centerLongitude && mine.radiusOffset == theirs.radiusOffset &&
           mine.radialHeading == theirs.radialHeading;
}
