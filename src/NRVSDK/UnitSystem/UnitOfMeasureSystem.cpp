/*
 * Keeps a named set of units and its texts, holding the catalogue lock while it reads or writes
 * what can change. The domain id is const and is read without the lock. The units are not owned:
 * destroying a system leaves them alone.
 */
#include "UnitSystem/UnitOfMeasureSystem.hpp"

#include "UnitSystem/UnitCatalogueLock.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

UnitOfMeasureSystem::UnitOfMeasureSystem(UnitSystemManager* manager, std::string domainId, std::string name,
                                         std::string label)
    : m_domainId(std::move(domainId)), m_name(std::move(name)), m_label(std::move(label)), m_manager(manager)
{
}

UnitOfMeasureSystem::~UnitOfMeasureSystem() = default;

std::string UnitOfMeasureSystem::GetLabel() const
{
    UnitCatalogueLock lock;
    return m_label;
}

std::string UnitOfMeasureSystem::GetName() const
{
    UnitCatalogueLock lock;
    return m_name;
}

std::string UnitOfMeasureSystem::GetLanguage() const
{
    UnitCatalogueLock lock;
    return m_language;
}

void UnitOfMeasureSystem::SetName(std::string name)
{
    UnitCatalogueLock lock;
    m_name = std::move(name);
}

void UnitOfMeasureSystem::SetLabel(std::string label)
{
    UnitCatalogueLock lock;
    m_label = std::move(label);
}

void UnitOfMeasureSystem::SetLanguage(std::string language)
{
    UnitCatalogueLock lock;
    m_language = std::move(language);
}

bool UnitOfMeasureSystem::Contains(const UnitOfMeasure* unit) const
{
    if (!unit)
        return false;
    UnitCatalogueLock lock;
    // Matches by domain id, so another unit object with the same id also counts as a member.
    return m_units.count(unit->GetDomainId()) != 0;
}

void UnitOfMeasureSystem::AddUnitOfMeasure(UnitOfMeasure* unit)
{
    if (!unit)
        return;
    UnitCatalogueLock lock;
    // One lock spans both entries, so that other holders of the lock do not see the membership on
    // one side only.
    InsertUnit(unit);
    unit->InsertSystem(this);
}

UnitOfMeasureSystem::UnitMap UnitOfMeasureSystem::GetUnitsOfMeasure() const
{
    UnitCatalogueLock lock;
    return m_units;
}

void UnitOfMeasureSystem::InsertUnit(UnitOfMeasure* unit)
{
    // Takes no lock itself, so the caller must hold it. If the id is already present, the first
    // entry stays.
    m_units.emplace(unit->GetDomainId(), unit);
}
