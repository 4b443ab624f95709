/*
 * Holds one machine's identity and settings together with a fixed set of implements, which it owns
 * and hands out by number. The constructors fill every slot, and copying duplicates the
 * implements, so two objects never share one.
 */
#include "CSDR/Equipment.hpp"

#include "CSDR/CSDRIds.hpp"

Equipment::Equipment()
{
    m_connectionType.SetRepresentation(CSDR_DT_CONNECTION_TYPE);
    m_nonSteeringAxle.SetRepresentation(CSDR_DT_NON_STEERING_AXLE);
    for (auto& implement : m_implements)
        implement = std::make_unique<Implement>();
}

Equipment::~Equipment() = default;

// Members are listed by hand here and in the assignment, so a new field must be added to both.
Equipment::Equipment(const Equipment& other)
    : m_machineTypeERID(other.m_machineTypeERID), m_machineTypeValue(other.m_machineTypeValue),
      m_machineModelERID(other.m_machineModelERID), m_machineERID(other.m_machineERID),
      m_connectionType(other.m_connectionType), m_nonSteeringAxle(other.m_nonSteeringAxle),
      m_isHarvestingMachine(other.m_isHarvestingMachine), m_machineOffsets(other.m_machineOffsets)
{
    // Dereferences the source's slots unchecked, relying on their being filled.
    for (std::uint32_t i = 0; i < CSDR_IMPLEMENT_COUNT; ++i)
        m_implements[i] = std::make_unique<Implement>(*other.m_implements[i]);
}

Equipment& Equipment::operator=(const Equipment& other)
{
    if (this == &other)
        return *this;
    m_machineTypeERID = other.m_machineTypeERID;
    m_machineTypeValue = other.m_machineTypeValue;
    m_machineModelERID = other.m_machineModelERID;
    m_machineERID = other.m_machineERID;
    m_connectionType = other.m_connectionType;
    m_nonSteeringAxle = other.m_nonSteeringAxle;
    m_isHarvestingMachine = other.m_isHarvestingMachine;
    m_machineOffsets = other.m_machineOffsets;
    // Assigns into the existing implements, so pointers obtained earlier from GetImplement stay
    // valid and show the new values.
    for (std::uint32_t i = 0; i < CSDR_IMPLEMENT_COUNT; ++i)
        *m_implements[i] = *other.m_implements[i];
    return *this;
}

Implement* Equipment::GetImplement(std::uint32_t number)
{
    // Numbers start at 1, so 1 yields slot 0; 0 or a number above the count yields null.
    return number >= 1 && number <= CSDR_IMPLEMENT_COUNT ? m_implements[number - 1].get() : nullptr;
}

const Implement* Equipment::GetImplement(std::uint32_t number) const
{
    return number >= 1 && number <= CSDR_IMPLEMENT_COUNT ? m_implements[number - 1].get() : nullptr;
}
