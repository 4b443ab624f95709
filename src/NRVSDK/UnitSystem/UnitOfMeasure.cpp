#include "UnitSystem/UnitOfMeasure.hpp"

#include "UnitSystem/UnitCatalogueLock.hpp"
#include "UnitSystem/UnitOfMeasureSystem.hpp"
#include "UnitSystem/UnitRepresentation.hpp"

UnitOfMeasure::UnitOfMeasure(UnitSystemManager* manager, UnitRepresentation* representation,
                             std::string label, std::string name, std::string domainId, std::string plural)
    : m_name(std::move(name)), m_label(std::move(label)), m_plural(std::move(plural)),
      m_domainId(std::move(domainId)), m_representation(representation), m_manager(manager)
{
}

UnitOfMeasure::~UnitOfMeasure() = default;

std::string UnitOfMeasure::GetName() const
{
    UnitCatalogueLock lock;
    return m_name;
}

std::string UnitOfMeasure::GetLabel() const
{
    UnitCatalogueLock lock;
    return m_label;
}

std::string UnitOfMeasure::GetPlural() const
{
    UnitCatalogueLock lock;
    return m_plural;
}

std::string UnitOfMeasure::GetLanguage() const
{
    UnitCatalogueLock lock;
    return m_language;
}

void UnitOfMeasure::SetName(std::string name)
{
    UnitCatalogueLock lock;
    m_name = std::move(name);
}

void UnitOfMeasure::SetLabel(std::string label)
{
    UnitCatalogueLock lock;
    m_label = std::move(label);
}

void UnitOfMeasure::SetPlural(std::string plural)
{
    UnitCatalogueLock lock;
    m_plural = std::move(plural);
}

void UnitOfMeasure::SetLanguage(std::string language)
{
    UnitCatalogueLock lock;
    m_language = std::move(language);
}

UnitType* UnitOfMeasure::GetUnitType() const
{
    return m_representation ? m_representation->GetUnitType() : nullptr;
}

UnitOfMeasure::SystemMap UnitOfMeasure::GetUnitOfMeasureSystems() const
{
    UnitCatalogueLock lock;
    return m_systems;
}

std::size_t UnitOfMeasure::GetUnitOfMeasureSystemCount() const
{
    UnitCatalogueLock lock;
    return m_systems.size();
}

bool UnitOfMeasure::IsInUnitOfMeasureSystem(const UnitOfMeasureSystem* system) const
{
    if (!system)
        return false;
    UnitCatalogueLock lock;
    return m_systems.count(system->GetDomainId()) != 0;
}

void UnitOfMeasure::AddUnitOfMeasureSystem(UnitOfMeasureSystem* system)
{
    if (!system)
        return;
    UnitCatalogueLock lock;
    system->InsertUnit(this);
    InsertSystem(system);
}

void UnitOfMeasure::InsertSystem(UnitOfMeasureSystem* system)
{
    m_systems.emplace(system->GetDomainId(), system);
}
