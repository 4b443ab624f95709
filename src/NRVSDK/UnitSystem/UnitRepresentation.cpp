/*
 * Holds the units of one representation in a map by domain id and deletes them with itself.
 * Readers get copies of the map or of its pointers, taken under the catalogue lock, while the
 * units stay owned here. ConvertToComposite serves scalar units whose target lies in a composite
 * representation, working through that representation's base components.
 */
#include "UnitSystem/UnitRepresentation.hpp"

#include "OSWrapper/Assert.hpp"
#include "UnitSystem/CompositeUnitRepresentation.hpp"
#include "UnitSystem/UnitCatalogueLock.hpp"
#include "UnitSystem/UnitOfMeasureComposite.hpp"
#include "UnitSystem/UnitOfMeasureScalar.hpp"

namespace {
constexpr const char* kSource = "NRVSDK\\UnitSystem\\UnitRepresentation";
}

UnitRepresentation::UnitRepresentation() = default;

UnitRepresentation::UnitRepresentation(UnitSystemManager* manager, UnitType* unitType, std::string domainId)
    : m_domainId(std::move(domainId)), m_unitType(unitType), m_manager(manager)
{
}

UnitRepresentation::~UnitRepresentation()
{
    for (auto& entry : m_units)
        delete entry.second;
    m_units.clear();
}

bool UnitRepresentation::AddUnitOfMeasure(UnitOfMeasure* unitOfMeasure)
{
    if (NULL == unitOfMeasure) {
        NRV_ASSERT(NULL != unitOfMeasure, kSource);
        return false;
    }
    if (unitOfMeasure->GetDomainId().empty())
        return false;
    UnitCatalogueLock lock;
    // An id already present makes emplace report false: the first unit stays and the second
    // remains the caller's to delete.
    return m_units.emplace(unitOfMeasure->GetDomainId(), unitOfMeasure).second;
}

UnitRepresentation::UnitMap UnitRepresentation::GetUnitsOfMeasure() const
{
    UnitCatalogueLock lock;
    return m_units;
}

StatusCode UnitRepresentation::GetUnitsOfMeasure(std::vector<UnitOfMeasure*>& outList) const
{
    UnitCatalogueLock lock;
    for (const auto& entry : m_units)
        outList.push_back(entry.second);
    return SC_SUCCESS;
}

bool UnitRepresentation::HoldsUnitOfMeasure(const UnitOfMeasure* unitOfMeasure) const
{
    // Goes by the unit's own back pointer, not by the map, so a unit that was never added can also
    // answer true.
    return unitOfMeasure && unitOfMeasure->GetRepresentation() == this;
}

StatusCode UnitRepresentation::ConvertToComposite(const UnitOfMeasureScalar* source,
                                                  const UnitOfMeasure* target, double value,
                                                  double& outValue) const
{
    if (!source || !target || source->GetRepresentation() == this)
        return SC_PARAMETER_ERROR;
    // From here on a failure can leave 0 or the intermediate base value in outValue, so callers
    // must go by the status.
    outValue = 0.0;
    const auto* compositeRep = dynamic_cast<const CompositeUnitRepresentation*>(target->GetRepresentation());
    const auto* compositeTarget = dynamic_cast<const UnitOfMeasureComposite*>(target);
    if (!compositeRep || !compositeTarget)
        return SC_PARAMETER_ERROR;

    // Brings the value to the type's base unit, then into the composite representation's base
    // components. For 5 ha (scale 10000) and base components (m, 2) with scale 1 and offset 0,
    // base is 50000; a target of (km, 2) then yields 0.05.
    double base = value * source->GetScale();
    base = base + source->GetBaseOffset();
    base = base - compositeRep->GetBaseOffset();
    base = base / compositeRep->GetScale();
    return UnitOfMeasureComposite::ConvertComponents(compositeRep->GetBaseComponents(),
                                                     compositeTarget->GetComponents(), base, outValue);
}
