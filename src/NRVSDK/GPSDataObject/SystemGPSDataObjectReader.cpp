#include "GPSDataObject/SystemGPSDataObjectReader.hpp"

SystemGPSDataObjectReader::SystemGPSDataObjectReader(const std::uint8_t* updateMessage)
    : IPCDataObjectAccessor(updateMessage)
{
    m_system = dynamic_cast<SystemGPSDataObject*>(m_object);
}

SystemGPSDataObjectReader::SystemGPSDataObjectReader(const SystemGPSDataObject* object)
    : m_system(const_cast<SystemGPSDataObject*>(object))
{
}

const ImplementGPSPositions* SystemGPSDataObjectReader::Slot(std::uint32_t slot) const
{
    if (m_system == nullptr || slot >= GPS_IMPLEMENT_SLOTS)
        return nullptr;
    return &m_system->m_implements[slot];
}

bool SystemGPSDataObjectReader::IsMachineGPSDataValid() const
{
    return m_system && m_system->m_machine.IsValid();
}

const GPSDataObject* SystemGPSDataObjectReader::GetMachineGPSDataObject() const
{
    return m_system ? &m_system->m_machine.GetGPSData() : nullptr;
}
const GPSPosition* SystemGPSDataObjectReader::GetMachineControlPosition() const
{
    return m_system ? &m_system->m_machine.GetControlPosition() : nullptr;
}
const GPSPosition* SystemGPSDataObjectReader::GetMachineConnectionPosition() const
{
    return m_system ? &m_system->m_machine.GetConnectionPosition() : nullptr;
}
const GPSPosition* SystemGPSDataObjectReader::GetMachineArticulationPosition() const
{
    return m_system ? &m_system->m_machine.GetArticulationPosition() : nullptr;
}

bool SystemGPSDataObjectReader::IsImplementGPSDataValid(std::uint32_t slot) const
{
    const auto* s = Slot(slot);
    return s && s->IsValid();
}
const GPSDataObject* SystemGPSDataObjectReader::GetImplementGPSDataObject(std::uint32_t slot) const
{
    const auto* s = Slot(slot);
    return s ? &s->GetGPSData() : nullptr;
}
const GPSPosition* SystemGPSDataObjectReader::GetImplementControlPosition(std::uint32_t slot) const
{
    const auto* s = Slot(slot);
    return s ? &s->GetControlPosition() : nullptr;
}
const GPSPosition* SystemGPSDataObjectReader::GetImplementRearConnectionPosition(std::uint32_t slot) const
{
    const auto* s = Slot(slot);
    return s ? &s->GetConnectionPosition() : nullptr;
}
const GPSPosition* SystemGPSDataObjectReader::GetImplementFrontEdgePosition(std::uint32_t slot) const
{
    const auto* s = Slot(slot);
    return s ? &s->GetFrontEdgePosition() : nullptr;
}
const GPSPosition* SystemGPSDataObjectReader::GetImplementReferencePosition(std::uint32_t slot) const
{
    const auto* s = Slot(slot);
    return s ? &s->GetRearEdgePosition() : nullptr;
}
double SystemGPSDataObjectReader::GetImplementHitchAngle(std::uint32_t slot) const
{
    const auto* s = Slot(slot);
    return s ? s->GetHitchAngle() : 0.0;
}
