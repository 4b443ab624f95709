/*
 * Keeps the representations of one unit type in the order they were added and answers queries by
 * walking that list from the front. The object owns what the list points to, so results are
 * borrowed pointers that stay valid only as long as the unit type lives. Name and language go
 * through UnitCatalogueLock in their getters and setters, while the list is walked here without
 * that lock. Representations therefore have to be added before other threads start to query.
 */
#include "UnitSystem/UnitType.hpp"

#include "OSWrapper/Assert.hpp"
#include "UnitSystem/CompositeUnitRepresentation.hpp"
#include "UnitSystem/UnitCatalogueLock.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

namespace {
constexpr const char* kSource = "NRVSDK\\UnitSystem\\UnitType";
}

UnitType::UnitType() = default;

UnitType::UnitType(UnitSystemManager* manager, std::string name, std::string domainId)
    : m_name(std::move(name)), m_domainId(std::move(domainId)), m_manager(manager)
{
}

UnitType::~UnitType()
{
    // Representations must come from new and belong to one unit type only, because they are
    // deleted here.
    for (UnitRepresentation* representation : m_representations)
        delete representation;
    m_representations.clear();
}

// Takes ownership on SC_SUCCESS. A null pointer gives SC_FAIL and leaves the list unchanged, so
// later loops can dereference entries without checking.
StatusCode UnitType::AddUnitRepresentation(UnitRepresentation* unitRepresentation)
{
    if (NULL == unitRepresentation) {
        NRV_ASSERT(NULL != unitRepresentation, kSource);
        return SC_FAIL;
    }
    // Representations without an id skip the duplicate check, since the lookup itself asserts that
    // its id is not empty.
    if (!unitRepresentation->GetDomainId().empty())
        NRV_ASSERT(NULL == FindUnitRepresentation(unitRepresentation->GetDomainId()), kSource);
    m_representations.push_back(unitRepresentation);
    return SC_SUCCESS;
}

std::string UnitType::GetName() const
{
    // The lock lives until the function ends, so the returned copy is complete before a writer can
    // get in.
    UnitCatalogueLock lock;
    return m_name;
}

std::string UnitType::GetLanguage() const
{
    UnitCatalogueLock lock;
    return m_language;
}

void UnitType::SetName(std::string name)
{
    // The argument was copied before the lock is taken; only the move happens under it.
    UnitCatalogueLock lock;
    m_name = std::move(name);
}

void UnitType::SetLanguage(std::string language)
{
    UnitCatalogueLock lock;
    m_language = std::move(language);
}

// Compares ids exactly and returns the first match in insertion order, or null when there is none.
UnitRepresentation* UnitType::FindUnitRepresentation(const std::string& repDomainID) const
{
    NRV_ASSERT(repDomainID.length() > 0, kSource);
    for (UnitRepresentation* representation : m_representations) {
        if (representation->GetDomainId() == repDomainID)
            return representation;
    }
    return nullptr;
}

// Appends to outList without clearing it, so a caller can collect from several unit types in one
// list.
StatusCode UnitType::GetCompositeRepresentations(RepresentationList& outList) const
{
    for (UnitRepresentation* representation : m_representations) {
        // The cast gives null for a representation that is not composite, which filters it out.
        if (dynamic_cast<CompositeUnitRepresentation*>(representation))
            outList.push_back(representation);
    }
    return SC_SUCCESS;
}

bool UnitType::HasCompositeRepresentation() const
{
    for (UnitRepresentation* representation : m_representations) {
        if (dynamic_cast<CompositeUnitRepresentation*>(representation))
            return true;
    }
    return false;
}

StatusCode UnitType::GetUnitsOfMeasure(std::vector<UnitOfMeasure*>& outList) const
{
    for (UnitRepresentation* representation : m_representations)
        representation->GetUnitsOfMeasure(outList);
    return SC_SUCCESS;
}

StatusCode UnitType::GetUnitsOfMeasureInSystem(const UnitOfMeasureSystem* system,
                                               std::vector<UnitOfMeasure*>& outList) const
{
    // A null system counts as having no units: the call succeeds and outList stays as it was.
    if (!system)
        return SC_SUCCESS;
    // Filtering a separate list keeps units that are already in outList from being tested or added
    // again.
    std::vector<UnitOfMeasure*> all;
    GetUnitsOfMeasure(all);
    for (UnitOfMeasure* unit : all) {
        if (unit->IsInUnitOfMeasureSystem(system))
            outList.push_back(unit);
    }
    return SC_SUCCESS;
}
